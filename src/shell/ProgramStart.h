// The program's start: the program block up to the message loop, and the loop.
#pragma once

#include "ApplicationContext.h"
#include "shell/gui/CommandLine.h"
#include "shell/gui/FormMain.h"

#include <QStringList>

#include <memory>
#include <optional>

class TForm_About;
class TForm_BubbleHint;
class TForm_DebugOnly;
class TForm_UnitAddressChange;
class TForm_VTQConfigure;
class TForm_VTQPulsedOut;

// The program block in its fixed order: the application context (settings, PC network monitor), the picture
// folder and COM port map, then, without a display, only the command-line action (the definition build
// mode); with one, the main window (its FormCreate) and the program's other windows, the location dialog as
// the project upgrade's country question, and the main window published as the scripts' and lookups'
// component. The windows go before the context.
class TProgram {
public:
    explicit TProgram(TCommandLine commandLine);
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // Everything before the message loop; the exit code when the program ends before it.
    std::optional<int> Start();
    // Shows the main window and runs the message loop until it closes; the exit code, 0.
    int Run();

    TForm_Main* MainForm() const { return FMain.get(); }
    TForm_About* About() const { return FAbout.get(); }
    TForm_VTQConfigure* VTQConfigure() const { return FVTQConfigure.get(); }

private:
    void CreateForms();

    TCommandLine FCommandLine;
    TApplicationContext FContext;
    std::unique_ptr<TForm_Main> FMain;
    std::unique_ptr<TForm_BubbleHint> FBubbleHint;
    std::unique_ptr<TForm_UnitAddressChange> FUnitAddressChange;
    std::unique_ptr<TForm_About> FAbout;
    std::unique_ptr<TForm_VTQConfigure> FVTQConfigure;
    std::unique_ptr<TForm_VTQPulsedOut> FVTQPulsedOut;
    std::unique_ptr<TForm_DebugOnly> FDebugOnly;
};

// The whole program: Start, then Run. Returns the exit code.
int RunProgram(const TCommandLine& commandLine);
// RunProgram of the parsed arguments (as QCoreApplication::arguments()).
int RunProgram(const QStringList& arguments);

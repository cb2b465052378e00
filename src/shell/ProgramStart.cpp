/*
 * Runs the program from start to exit code. Start loads the settings and then either carries out a
 * command-line action or builds the main window, its helper forms and the program-wide hooks that
 * point to them. An exit code from Start ends the run; an empty result means that the window is
 * ready for the event loop. The destructor withdraws the hooks and releases the forms in reverse
 * order of creation.
 */
#include "ProgramStart.h"

#include "definitions/XMLReferenceScriptInterface.h"
#include "expansion/gui/FormVTQConfigure.h"
#include "expansion/gui/FormVTQPulsedOut.h"
#include "foundation/IniUnit.h"
#include "foundation/gui/ComPorts.h"
#include "foundation/gui/GuiUtilities.h"
#include "objectmodel/FieldLookupManager.h"
#include "project/UnitViewInterfaces.h"
#include "project/UpgradeController.h"
#include "shell/gui/FormAbout.h"
#include "shell/gui/FormViewProjectLocationSelection.h"
#include "views/FormBubbleHint.h"
#include "views/FormDebugOnly.h"
#include "views/FormUnitAddressChange.h"

#include <QApplication>

namespace {

bool HasDisplay() {
    // The cast fails for a plain QCoreApplication and when no application object exists, so both
    // count as having no display.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

TProgram::TProgram(TCommandLine commandLine) : FCommandLine(std::move(commandLine)) {}

TProgram::~TProgram() {
    if (FMain)
        TUpgradeProjectCntrlr::SetLocationQuestion({});
    // The hook is cleared only if it still points to this program's form, so one set by someone
    // else survives.
    if (TScriptInterface::MainForm() == FMain.get())
        TScriptInterface::SetMainForm(nullptr);
    if (LookupQueryContext() == FMain.get())
        SetLookupQueryContext(nullptr);
    if (FBubbleHint)
        TForm_BubbleHint::SetShared(nullptr);
    FDebugOnly.reset();
    // This form was constructed with FVTQConfigure as its argument, so it goes before that one.
    FVTQPulsedOut.reset();
    FVTQConfigure.reset();
    FAbout.reset();
    if (UnitAddressDialog() == FUnitAddressChange.get())
        SetUnitAddressDialog(nullptr);
    FUnitAddressChange.reset();
    FBubbleHint.reset();
    FMain.reset();
}

std::optional<int> TProgram::Start() {
    // Settings come first because the mapped COM ports are read from them below.
    if (const std::optional<int> exitCode = FContext.LoadSettings())
        return exitCode;
    InitImageFolder();
    TComPortResolver::Instance().SetMappedPorts(TessoraINI()->GetComPorts());
    if (FCommandLine.WithoutGui() || !HasDisplay())
        return RunCommandLineAction(FCommandLine).value_or(0);
    FMain.reset(TForm_View::Build<TForm_Main>(nullptr));
    // If this ends the program, the helper forms and hooks do not exist yet, and the destructor
    // copes with their null pointers.
    if (const std::optional<int> exitCode = FMain->FormCreate(FCommandLine))
        return exitCode;
    CreateForms();
    TUpgradeProjectCntrlr::SetLocationQuestion(&ShowProjectLocationDialog);
    TScriptInterface::SetMainForm(FMain.get());
    SetLookupQueryContext(FMain.get());
    return std::nullopt;
}

void TProgram::CreateForms() {
    FBubbleHint = std::make_unique<TForm_BubbleHint>(nullptr);
    TForm_BubbleHint::SetShared(FBubbleHint.get());
    FUnitAddressChange = std::make_unique<TForm_UnitAddressChange>(nullptr);
    SetUnitAddressDialog(FUnitAddressChange.get());
    FAbout = std::make_unique<TForm_About>(nullptr);
    FMain->SetAboutForm(FAbout.get());
    FVTQConfigure = std::make_unique<TForm_VTQConfigure>(nullptr);
    FMain->SetVTQConfigureForm(FVTQConfigure.get());
    // Needs FVTQConfigure to exist already, both as its constructor argument and to receive the
    // pointer on the next line.
    FVTQPulsedOut = std::make_unique<TForm_VTQPulsedOut>(FVTQConfigure.get());
    FVTQConfigure->SetPulsedOutForm(FVTQPulsedOut.get());
    FDebugOnly = std::make_unique<TForm_DebugOnly>(nullptr);
}

int TProgram::Run() {
    if (const std::optional<int> exitCode = Start())
        return *exitCode;
    FMain->show();
    QApplication::exec();
    return 0;
}

int RunProgram(const TCommandLine& commandLine) {
    TProgram program(commandLine);
    return program.Run();
}

int RunProgram(const QStringList& arguments) {
    return RunProgram(ParseCommandLine(arguments));
}

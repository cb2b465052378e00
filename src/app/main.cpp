// The program's entry: the definition build mode without a display, or the GUI.
#include "foundation/ExceptionGuard.h"
#include "platform/UiServices.h"
#include "shell/ProgramStart.h"
#include "shell/gui/FormSpinEdit.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const TCommandLine commandLine = ParseCommandLine(arguments);
    // The definition build mode runs without a display; its messages go to stderr.
    if (commandLine.WithoutGui()) {
        TGuardedApplication<QCoreApplication> application(argc, argv);
        return RunProgram(commandLine);
    }
    // No exception leaves an event handler: it is shown in an error box. Passwords are asked with the
    // program's password dialog, whole numbers with its spin-edit dialog.
    TGuardedApplication<QApplication> application(argc, argv);
    TShellUiServices dialogs;
    const TUiServicesScope dialogsScope(dialogs);
    return RunProgram(commandLine);
}

#include "foundation/ExceptionGuard.h"
#include "platform/UiServices.h"
#include "platform/gui/QtUiServices.h"
#include "shell/ProgramStart.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstring>

int main(int argc, char* argv[]) {
    // The definition build mode runs without a display; its messages go to stderr.
    const bool buildMode = argc > 1 && std::strcmp(argv[1], "--AppCfg") == 0;
    if (buildMode) {
        TGuardedApplication<QCoreApplication> application(argc, argv);
        return RunProgram(QCoreApplication::arguments());
    }
    // No exception leaves an event handler: it is shown in an error box.
    TGuardedApplication<QApplication> application(argc, argv);
    TQtUiServices dialogs;
    const TUiServicesScope dialogsScope(dialogs);
    return RunProgram(QCoreApplication::arguments());
}

// The program of a benchmark: started in a sandbox, shown, with a new project of the first country.
#pragma once

#include "shell/support/ShellTestSupport.h"

#include "definitions/XMLApp.h"
#include "project/ProjectObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/ProjectFiles.h"

#include <QApplication>

#include <cstdio>
#include <memory>

// The main window at the size, shown; nil (with a message) when the program did not start.
inline TForm_Main* StartBenchProgram(TProgramSandbox& sandbox, int width, int height) {
    TForm_Main* main = sandbox.Ready() ? sandbox.Start() : nullptr;
    if (!main) {
        std::printf("the program did not start\n");
        return nullptr;
    }
    main->resize(width, height);
    main->show();
    QApplication::processEvents();
    return main;
}

// A new project saved as "bench.cdb" in the sandbox's work folder, not yet in the navigator.
inline std::unique_ptr<TProject> NewBenchProject(TProgramSandbox& sandbox, TForm_Main& main) {
    const TNextModal location(QStringLiteral("Form_ViewProjectLocationSelection"), [](TModalWindow& window) {
        window.Choose(QStringLiteral("ComboBox_CountryLocation"), 0);
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    sandbox.Ui.QueueFileName(true, sandbox.WorkPath(QStringLiteral("bench.cdb")));
    return CreateNewProject(main.Definitions()->ObjectDefinitions(), main.Definitions()->ViewDefinitions(),
                            main.SaveDialog_Project, &main, QString());
}

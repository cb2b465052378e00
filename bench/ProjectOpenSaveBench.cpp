// Times the main window over a 250-unit D8M project: opening it and showing its navigator, and the save
// that follows one committed change. Goals: open 1 s, save 50 ms.
#include "BenchSupport.h"
#include "shell/support/ShellTestSupport.h"

#include "definitions/XMLApp.h"
#include "project/ProjectObject.h"
#include "project/UnitsObject.h"
#include "project/XMLProject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/ProjectFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int UnitCount = BenchUnitCount();
constexpr int OpenRounds = 5;
constexpr int SaveRounds = 20;
constexpr double OpenGoalMs = 1000;
constexpr double SaveGoalMs = 50;

// Writes the project through the model: a new project as File/New makes it, the units added, saved.
bool GenerateProject(TProgramSandbox& sandbox, const QString& path) {
    TForm_Main& main = *sandbox.Main();
    const TNextModal location(QStringLiteral("Form_ViewProjectLocationSelection"), [](TModalWindow& window) {
        window.Choose(QStringLiteral("ComboBox_CountryLocation"), 0);
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    sandbox.Ui.QueueFileName(true, path);
    std::unique_ptr<TProject> project =
        CreateNewProject(main.Definitions()->ObjectDefinitions(), main.Definitions()->ViewDefinitions(),
                         main.SaveDialog_Project, &main, QString());
    if (!project)
        return false;
    for (int i = 0; i < UnitCount; ++i)
        if (!project->Units()->AddNewUnit(QStringLiteral("D8M")))
            return false;
    project->SaveToXML(true, false);
    project->GetXMLProject()->Save();
    return project->Units()->Count() == UnitCount;
}

int CountNodes(const QTreeWidgetItem* node) {
    int count = 1;
    for (int i = 0; i < node->childCount(); ++i)
        count += CountNodes(node->child(i));
    return count;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TProgramSandbox sandbox;
    TForm_Main* main = sandbox.Ready() ? sandbox.Start() : nullptr;
    if (!main) {
        std::printf("the program did not start\n");
        return 1;
    }
    main->resize(1280, 800);
    main->show();
    QApplication::processEvents();
    const QString path = sandbox.WorkPath(QStringLiteral("bench.cdb"));
    QElapsedTimer clock;
    clock.start();
    if (!GenerateProject(sandbox, path)) {
        std::printf("the project could not be generated\n");
        return 1;
    }
    std::printf("generated %d D8M units in %.0f ms, %lld bytes\n", UnitCount, MsSince(clock),
                qlonglong(QFileInfo(path).size()));

    TFrame_ViewConfigNavigator& navigator = *main->Navigator();
    std::vector<double> opens, adds, paints, totals;
    int nodes = 0;
    for (int round = 0; round < OpenRounds; ++round) {
        clock.restart();
        std::unique_ptr<TProject> project = OpenProject(main->Definitions()->ObjectDefinitions(),
                                                        main->Definitions()->ViewDefinitions(), path, main);
        const double opened = MsSince(clock);
        if (!project || project->Units()->Count() != UnitCount) {
            std::printf("the project did not open with its units (%d)\n",
                        project ? project->Units()->Count() : -1);
            for (const auto& request : sandbox.Ui.Requests())
                std::printf("asked: %s\n", qPrintable(request.Text));
            return 1;
        }
        TTreeNode* root = navigator.AddProject(project.release());
        navigator.TreeView->setCurrentItem(root);
        const double added = MsSince(clock);
        main->repaint();
        const double painted = MsSince(clock);
        opens.push_back(opened);
        adds.push_back(added - opened);
        paints.push_back(painted - added);
        totals.push_back(painted);
        nodes = CountNodes(navigator.TreeView->topLevelItem(0));
        if (round + 1 < OpenRounds) {
            main->M_ProjectCloseClick();
            QApplication::processEvents();
        }
    }
    std::printf("open x%d: OpenProject %.1f ms + AddProject %.1f ms + first paint %.1f ms = median %.1f ms, "
                "worst %.1f ms (goal %.0f ms); tree nodes %d\n",
                OpenRounds, Median(opens), Median(adds), Median(paints), Median(totals),
                *std::max_element(totals.begin(), totals.end()), OpenGoalMs, nodes);

    TProject* project = navigator.GetSelectedProject();
    std::vector<double> saves;
    for (int round = 0; round < SaveRounds; ++round) {
        const QDateTime before = QFileInfo(path).lastModified();
        clock.restart();
        project->SetNote(QStringLiteral("change %1").arg(round), nullptr);
        QApplication::sendPostedEvents();
        saves.push_back(MsSince(clock));
        if (project->GetXMLProject()->Modified() ||
            !Utf16FileText(path).contains(QStringLiteral("change %1").arg(round))) {
            std::printf("the change was not written (%s)\n", qPrintable(before.toString()));
            return 1;
        }
    }
    std::printf("save after one commit x%d: median %.1f ms, worst %.1f ms (goal %.0f ms)\n", SaveRounds,
                Median(saves), *std::max_element(saves.begin(), saves.end()), SaveGoalMs);
    return 0;
}

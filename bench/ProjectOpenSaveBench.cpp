// Times D8M projects of 50, 250 and 1,000 units the way a user meets them: the first open in a fresh
// process, the warm re-open, the save after one committed change (the GUI thread's part and until the file
// is on disk) and adding one unit (the GUI thread's part), with the memory the open project holds.
// BENCH_UNITS overrides the sizes (a comma list); BENCH_DIR keeps the generated projects there and reuses
// them. Goals: at 250 units the first open under 1 s and the save under 20 ms; at 1,000 units the save under
// 40 ms; under 250 KB per unit.
#include "BenchProjects.h"
#include "BenchSteps.h"
#include "BenchSupport.h"
#include "shell/support/ShellTestSupport.h"

#include "definitions/XMLApp.h"
#include "foundation/Variant.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldDynamic.h"
#include "platform/Exception.h"
#include "project/NetworkObject.h"
#include "project/ProjectObject.h"
#include "project/UnitsObject.h"
#include "project/XMLProject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/ProjectFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int UnitsPerNetwork = 200;
constexpr int FirstOpenRounds = 3;
constexpr int OpenRounds = 3;
constexpr int SaveRounds = 20;
constexpr int AddRounds = 5;
const QString FirstOpenSwitch = QStringLiteral("--first-open");

// A line of /proc/self/status in KB ("VmRSS", "VmHWM").
double StatusKB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}

QList<int> UnitCounts() {
    QList<int> counts;
    for (const QString& part : qEnvironmentVariable("BENCH_UNITS").split(u',', Qt::SkipEmptyParts))
        if (part.trimmed().toInt() > 0)
            counts.append(part.trimmed().toInt());
    return counts.isEmpty() ? QList<int>{50, 250, 1000} : counts;
}

bool GenerateProject(TProgramSandbox& sandbox, const QString& path, int units, QString& error) {
    return GenerateBenchProject(sandbox, path, units, UnitsPerNetwork, error);
}

int CountNodes(const QTreeWidgetItem* node) {
    int count = 1;
    for (int i = 0; i < node->childCount(); ++i)
        count += CountNodes(node->child(i));
    return count;
}

TForm_Main* StartProgram(TProgramSandbox& sandbox) {
    TForm_Main* main = sandbox.Ready() ? sandbox.Start() : nullptr;
    if (!main)
        return nullptr;
    main->resize(1280, 800);
    main->show();
    QApplication::processEvents();
    return main;
}

// The child: a fresh program that opens the file from its main window as File/Open does, then prints
// "opened <ms> <KB before> <KB after> <peak KB> <processor ms>".
int FirstOpen(const QString& path, int units) {
    TProgramSandbox sandbox(TDefinitionsFrom::Bin);
    TForm_Main* main = StartProgram(sandbox);
    if (!main) {
        std::printf("the program did not start\n");
        return 1;
    }
    const double before = StatusKB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = ProcessCpuMs();
    main->OpenProjectFile(path);
    main->repaint();
    const double opened = MsSince(clock);
    const double cpu = ProcessCpuMs() - cpuBefore;
    TProject* project = main->Navigator()->GetSelectedProject();
    if (!project || project->Units()->Count() != units) {
        std::printf("the project did not open with its %d units\n", units);
        return 1;
    }
    std::printf("opened %.1f %.0f %.0f %.0f %.1f\n", opened, before, StatusKB("VmRSS:"), StatusKB("VmHWM:"),
                cpu);
    std::fflush(stdout);
    // The process ends without freeing the project: a user's close is no part of the open.
    std::_Exit(0);
}

struct TFigures {
    double FileMB = 0;
    double GenerateS = 0;
    double FirstOpenMs = 0;
    double FirstOpenCpuMs = 0;
    double WarmOpenMs = 0;
    double SaveMs = 0;
    double SaveOnDiskMs = 0;
    double AddUnitMs = 0;
    double KBPerUnit = 0;
    double PeakMB = 0;
    QString Failure;
};

// Runs the child FirstOpenRounds times; false with the reason when one fails.
bool MeasureFirstOpen(const QString& path, int units, TFigures& figures) {
    std::vector<double> opens, perUnit, peaks, cpu;
    for (int round = 0; round < FirstOpenRounds; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {FirstOpenSwitch, path, QString::number(units)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            figures.Failure = QStringLiteral("first open: ") +
                              QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
            return false;
        }
        const QStringList fields = QString::fromLocal8Bit(child.readAllStandardOutput())
                                       .section(QStringLiteral("opened "), 1)
                                       .split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 5) {
            figures.Failure = QStringLiteral("first open: no figures");
            return false;
        }
        opens.push_back(fields[0].toDouble());
        perUnit.push_back((fields[2].toDouble() - fields[1].toDouble()) / units);
        peaks.push_back(fields[3].toDouble() / 1024);
        cpu.push_back(fields[4].toDouble());
    }
    figures.FirstOpenMs = Median(opens);
    figures.FirstOpenCpuMs = Median(cpu);
    figures.KBPerUnit = Median(perUnit);
    figures.PeakMB = Median(peaks);
    return true;
}

// Opens, shows and closes the project OpenRounds times in this process; the last stays open.
TProject* MeasureWarmOpen(TForm_Main& main, const QString& path, int units, TFigures& figures) {
    TFrame_ViewConfigNavigator& navigator = *main.Navigator();
    std::vector<double> totals;
    for (int round = 0; round < OpenRounds; ++round) {
        const TBenchOpened opened = OpenAndPaintBenchProject(main, path);
        if (!opened.Project || opened.Project->Units()->Count() != units) {
            figures.Failure = QStringLiteral("warm open: the project did not open with its units");
            return nullptr;
        }
        totals.push_back(opened.Ms);
        if (round + 1 < OpenRounds) {
            main.M_ProjectCloseClick();
            QApplication::processEvents();
        }
    }
    figures.WarmOpenMs = Median(totals);
    std::printf("  tree nodes %d\n", CountNodes(navigator.TreeView->topLevelItem(0)));
    return navigator.GetSelectedProject();
}

// The save that one committed change causes: the note set, the posted save run.
bool MeasureSave(TProject& project, const QString& path, TFigures& figures) {
    std::vector<double> saves, onDisk;
    for (int round = 0; round < SaveRounds; ++round) {
        const TBenchSaveTimes save =
            TimeBenchSaveAfterCommit(project, path, QStringLiteral("change %1").arg(round));
        if (save.GuiMs < 0) {
            figures.Failure = QStringLiteral("save: the change was not written");
            return false;
        }
        saves.push_back(save.GuiMs);
        onDisk.push_back(save.OnDiskMs);
    }
    figures.SaveMs = Median(saves);
    figures.SaveOnDiskMs = Median(onDisk);
    return true;
}

// One unit added as the unit type dialog adds it, the file written.
bool MeasureAddUnit(TProject& project, TFigures& figures) {
    std::vector<double> adds;
    for (int round = 0; round < AddRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        try {
            if (!project.Units()->AddNewUnit(QStringLiteral("D8M"))) {
                figures.Failure = QStringLiteral("add unit: no unit");
                return false;
            }
        } catch (const std::exception& e) {
            figures.Failure = QStringLiteral("add unit: ") + ExceptionMessage(e);
            return false;
        }
        QApplication::sendPostedEvents();
        adds.push_back(MsSince(clock));
        project.WaitForSave();
    }
    figures.AddUnitMs = Median(adds);
    return true;
}

TFigures Measure(TProgramSandbox& sandbox, const QString& folder, int units) {
    TFigures figures;
    TForm_Main& main = *sandbox.Main();
    const QString stored = QDir(folder).filePath(QStringLiteral("bench-%1.cdb").arg(units));
    if (!QFileInfo::exists(stored)) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        if (!GenerateProject(sandbox, stored, units, error)) {
            figures.Failure = QStringLiteral("generator: ") + error;
            QFile::remove(stored);
            return figures;
        }
        figures.GenerateS = MsSince(clock) / 1000;
    }
    figures.FileMB = double(QFileInfo(stored).size()) / (1024 * 1024);
    std::printf("%d units: %.1f MB\n", units, figures.FileMB);
    std::fflush(stdout);
    // Every measurement works on a copy, so the stored project stays as generated.
    const QString path = sandbox.WorkPath(QStringLiteral("open-%1.cdb").arg(units));
    QFile::remove(path);
    if (!QFile::copy(stored, path)) {
        figures.Failure = QStringLiteral("the project could not be copied");
        return figures;
    }
    if (!MeasureFirstOpen(path, units, figures))
        return figures;
    TProject* project = MeasureWarmOpen(main, path, units, figures);
    if (project && MeasureSave(*project, path, figures))
        MeasureAddUnit(*project, figures);
    main.M_ProjectCloseClick();
    QApplication::processEvents();
    QFile::remove(path);
    return figures;
}

void PrintRow(const char* caption, const std::map<int, TFigures>& all, double TFigures::*value,
              const char* format) {
    std::printf("%-34s", caption);
    for (const auto& [units, figures] : all)
        if (figures.Failure.isEmpty())
            std::printf(format, figures.*value);
        else
            std::printf("%12s", "-");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc >= 4 && QString::fromLocal8Bit(argv[1]) == FirstOpenSwitch)
        return FirstOpen(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    TProgramSandbox sandbox;
    if (!StartProgram(sandbox)) {
        std::printf("the program did not start\n");
        return 1;
    }
    const QString folder = qEnvironmentVariableIsEmpty("BENCH_DIR") ? sandbox.WorkPath(QString())
                                                                    : qEnvironmentVariable("BENCH_DIR");
    std::map<int, TFigures> all;
    for (int units : UnitCounts()) {
        all[units] = Measure(sandbox, folder, units);
        if (!all[units].Failure.isEmpty())
            std::printf("%d units: %s\n", units, qPrintable(all[units].Failure));
    }
    std::printf("%-34s", "units");
    for (const auto& entry : all)
        std::printf("%12d", entry.first);
    std::printf("\n");
    PrintRow("project file (MB)", all, &TFigures::FileMB, "%12.1f");
    PrintRow("generated in (s, 0 = reused)", all, &TFigures::GenerateS, "%12.1f");
    PrintRow("first open, fresh process (ms)", all, &TFigures::FirstOpenMs, "%12.0f");
    PrintRow("  of it processor time (ms)", all, &TFigures::FirstOpenCpuMs, "%12.0f");
    PrintRow("warm re-open (ms)", all, &TFigures::WarmOpenMs, "%12.0f");
    PrintRow("save after one commit (ms)", all, &TFigures::SaveMs, "%12.1f");
    PrintRow("  until the file is on disk (ms)", all, &TFigures::SaveOnDiskMs, "%12.1f");
    PrintRow("add one unit (ms)", all, &TFigures::AddUnitMs, "%12.1f");
    PrintRow("memory per unit (KB)", all, &TFigures::KBPerUnit, "%12.0f");
    PrintRow("peak memory, first open (MB)", all, &TFigures::PeakMB, "%12.0f");
    const bool failed =
        std::any_of(all.begin(), all.end(), [](const auto& e) { return !e.second.Failure.isEmpty(); });
    return failed ? 1 : 0;
}

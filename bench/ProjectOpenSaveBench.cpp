// Times D8M projects of 50, 250 and 1,000 units the way a user meets them: the first open in a fresh
// process, the warm re-open, the save after one committed change (the GUI thread's part and until the file
// is on disk), adding one unit (the GUI thread's part) and the commit right after an add, with the memory the
// open project holds; then the same steps for the project protected by a password. BENCH_UNITS overrides
// the sizes (a comma list); BENCH_DIR keeps the generated projects there and reuses them. Goals, for both:
// at 250 units the first open under 1 s and the save under 20 ms; at 1,000 units the save under 40 ms; one
// add under 100 ms; under 250 KB per unit.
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
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int UnitsPerNetwork = 200;
constexpr int FirstOpenRounds = 3;
constexpr int OpenRounds = 3;
constexpr int SaveRounds = 20;
constexpr int AddRounds = 5;
const QString FirstOpenSwitch = QStringLiteral("--first-open");
const QString BenchPassword = QStringLiteral("Bench 1234");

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

// The child: a fresh program that opens the file from its main window as File/Open does, the password
// (if any) entered, then prints "opened <ms> <KB before> <KB after> <peak KB> <processor ms>".
int FirstOpen(const QString& path, int units, const QString& password) {
    TProgramSandbox sandbox(TDefinitionsFrom::Bin);
    TForm_Main* main = StartProgram(sandbox);
    if (!main) {
        std::printf("the program did not start\n");
        return 1;
    }
    if (!password.isEmpty())
        sandbox.Ui.QueuePassword(true, password);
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
    // The process ends without freeing the project: a user's close is no part of the open. Its sandbox
    // folder goes first, as the sandbox's destructor never runs.
    QDir folder(sandbox.ConfigPath());
    folder.cdUp();
    folder.removeRecursively();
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
    double CommitAfterAddMs = 0;
    double KBPerUnit = 0;
    double PeakMB = 0;
    QString Failure;
};

// Runs the child FirstOpenRounds times; false with the reason when one fails.
bool MeasureFirstOpen(const QString& path, int units, const QString& password, TFigures& figures) {
    std::vector<double> opens, perUnit, peaks, cpu;
    for (int round = 0; round < FirstOpenRounds; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {FirstOpenSwitch, path, QString::number(units), password});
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

// Opens, shows and closes the project OpenRounds times in this process, the password (if any) entered; the
// last stays open.
TProject* MeasureWarmOpen(TProgramSandbox& sandbox, const QString& path, int units, const QString& password,
                          TFigures& figures) {
    TForm_Main& main = *sandbox.Main();
    TFrame_ViewConfigNavigator& navigator = *main.Navigator();
    std::vector<double> totals;
    for (int round = 0; round < OpenRounds; ++round) {
        if (!password.isEmpty())
            sandbox.Ui.QueuePassword(true, password);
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

// A unit added, then at once one committed change: the change's GUI part while the add's save may still be
// writing.
bool MeasureCommitAfterAdd(TProject& project, const QString& path, TFigures& figures) {
    std::vector<double> commits;
    for (int round = 0; round < AddRounds; ++round) {
        try {
            if (!project.Units()->AddNewUnit(QStringLiteral("D8M"))) {
                figures.Failure = QStringLiteral("commit after an add: no unit");
                return false;
            }
        } catch (const std::exception& e) {
            figures.Failure = QStringLiteral("commit after an add: ") + ExceptionMessage(e);
            return false;
        }
        QApplication::sendPostedEvents();
        const TBenchSaveTimes save =
            TimeBenchSaveAfterCommit(project, path, QStringLiteral("after an add %1").arg(round));
        if (save.GuiMs < 0) {
            figures.Failure = QStringLiteral("commit after an add: the change was not written");
            return false;
        }
        commits.push_back(save.GuiMs);
    }
    figures.CommitAfterAddMs = Median(commits);
    return true;
}

// The generated project protected by the password, written beside it once; false when that failed.
bool EncryptBenchProject(TForm_Main& main, const QString& plain, const QString& encrypted) {
    if (QFileInfo::exists(encrypted))
        return true;
    try {
        std::unique_ptr<TProject> project = OpenProject(main.Definitions()->ObjectDefinitions(),
                                                        main.Definitions()->ViewDefinitions(), plain, &main);
        if (!project)
            return false;
        TXMLProject& document = *project->GetXMLProject();
        document.SetPassword(BenchPassword);
        document.SetFileName(encrypted);
        document.Save();
        return true;
    } catch (const std::exception& e) {
        std::printf("the project was not encrypted: %s\n", qPrintable(ExceptionMessage(e)));
        QFile::remove(encrypted);
        return false;
    }
}

// The work copy of the stored project; empty when it could not be made.
QString WorkCopy(TProgramSandbox& sandbox, const QString& stored, const QString& name) {
    const QString path = sandbox.WorkPath(name);
    QFile::remove(path);
    return QFile::copy(stored, path) ? path : QString();
}

// The steps in a fresh process and in this one on the work copy, the password (if any) entered.
void MeasureSteps(TProgramSandbox& sandbox, const QString& path, int units, const QString& password,
                  TFigures& figures) {
    TForm_Main& main = *sandbox.Main();
    if (!MeasureFirstOpen(path, units, password, figures))
        return;
    TProject* project = MeasureWarmOpen(sandbox, path, units, password, figures);
    if (project && MeasureSave(*project, path, figures) && MeasureAddUnit(*project, figures))
        MeasureCommitAfterAdd(*project, path, figures);
    main.M_ProjectCloseClick();
    QApplication::processEvents();
    QFile::remove(path);
}

// The figures of the plain and of the encrypted project.
std::pair<TFigures, TFigures> Measure(TProgramSandbox& sandbox, const QString& folder, int units) {
    TFigures figures;
    TFigures encrypted;
    TForm_Main& main = *sandbox.Main();
    const QString stored = QDir(folder).filePath(QStringLiteral("bench-%1.cdb").arg(units));
    if (!QFileInfo::exists(stored)) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        if (!GenerateProject(sandbox, stored, units, error)) {
            figures.Failure = QStringLiteral("generator: ") + error;
            encrypted.Failure = figures.Failure;
            QFile::remove(stored);
            return {figures, encrypted};
        }
        figures.GenerateS = MsSince(clock) / 1000;
    }
    figures.FileMB = double(QFileInfo(stored).size()) / (1024 * 1024);
    std::printf("%d units: %.1f MB\n", units, figures.FileMB);
    std::fflush(stdout);
    // Every measurement works on a copy, so the stored projects stay as generated.
    const QString path = WorkCopy(sandbox, stored, QStringLiteral("open-%1.cdb").arg(units));
    if (path.isEmpty())
        figures.Failure = QStringLiteral("the project could not be copied");
    else
        MeasureSteps(sandbox, path, units, QString(), figures);
    const QString storedEncrypted =
        QDir(folder).filePath(QStringLiteral("bench-%1-encrypted.cdb").arg(units));
    const QString encryptedPath =
        EncryptBenchProject(main, stored, storedEncrypted)
            ? WorkCopy(sandbox, storedEncrypted, QStringLiteral("open-%1-encrypted.cdb").arg(units))
            : QString();
    if (encryptedPath.isEmpty()) {
        encrypted.Failure = QStringLiteral("the encrypted project could not be made");
        return {figures, encrypted};
    }
    encrypted.FileMB = double(QFileInfo(storedEncrypted).size()) / (1024 * 1024);
    MeasureSteps(sandbox, encryptedPath, units, BenchPassword, encrypted);
    return {figures, encrypted};
}

void PrintRow(const char* caption, const std::map<int, TFigures>& all, double TFigures::*value,
              const char* format) {
    std::printf("%-44s", caption);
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
        return FirstOpen(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt(),
                         argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString());
    TProgramSandbox sandbox;
    if (!StartProgram(sandbox)) {
        std::printf("the program did not start\n");
        return 1;
    }
    const QString folder = qEnvironmentVariableIsEmpty("BENCH_DIR") ? sandbox.WorkPath(QString())
                                                                    : qEnvironmentVariable("BENCH_DIR");
    std::map<int, TFigures> all;
    std::map<int, TFigures> encrypted;
    for (int units : UnitCounts()) {
        std::tie(all[units], encrypted[units]) = Measure(sandbox, folder, units);
        if (!all[units].Failure.isEmpty())
            std::printf("%d units: %s\n", units, qPrintable(all[units].Failure));
        if (!encrypted[units].Failure.isEmpty())
            std::printf("%d units, encrypted: %s\n", units, qPrintable(encrypted[units].Failure));
    }
    std::printf("%-44s", "units");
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
    PrintRow("commit right after an add (ms)", all, &TFigures::CommitAfterAddMs, "%12.1f");
    PrintRow("memory per unit (KB)", all, &TFigures::KBPerUnit, "%12.0f");
    PrintRow("peak memory, first open (MB)", all, &TFigures::PeakMB, "%12.0f");
    PrintRow("encrypted project file (MB)", encrypted, &TFigures::FileMB, "%12.1f");
    PrintRow("encrypted: first open, fresh process (ms)", encrypted, &TFigures::FirstOpenMs, "%12.0f");
    PrintRow("encrypted: save after one commit (ms)", encrypted, &TFigures::SaveMs, "%12.1f");
    PrintRow("encrypted:   until the file is on disk (ms)", encrypted, &TFigures::SaveOnDiskMs, "%12.1f");
    PrintRow("encrypted: add one unit (ms)", encrypted, &TFigures::AddUnitMs, "%12.1f");
    PrintRow("encrypted: commit right after an add (ms)", encrypted, &TFigures::CommitAfterAddMs, "%12.1f");
    const auto anyFailed = [](const std::map<int, TFigures>& figures) {
        return std::any_of(figures.begin(), figures.end(),
                           [](const auto& e) { return !e.second.Failure.isEmpty(); });
    };
    return anyFailed(all) || anyFailed(encrypted) ? 1 : 0;
}

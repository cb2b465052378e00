// The user's steps the benchmarks time in the main window: a project opened until the window is painted,
// nodes selected, the save after a commit, a report command until its preview and its PDF.
#pragma once

#include "BenchSupport.h"
#include "shell/support/ShellTestSupport.h"

#include "definitions/XMLApp.h"
#include "project/ProjectObject.h"
#include "project/XMLProject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/ProjectFiles.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>

#include <memory>
#include <vector>

// The project the navigator shows after an open, its node, and the time from the open until the window
// was painted, with the processor time of it.
struct TBenchOpened {
    TProject* Project = nullptr;
    TTreeNode* Node = nullptr;
    double Ms = 0;
    double CpuMs = 0;
};

// Opens the file as File/Open does, hands the project to the navigator with its node selected and paints
// the window; no project when the open failed.
inline TBenchOpened OpenAndPaintBenchProject(TForm_Main& main, const QString& path) {
    QElapsedTimer clock;
    clock.start();
    const double cpu = ProcessCpuMs();
    std::unique_ptr<TProject> project = OpenProject(main.Definitions()->ObjectDefinitions(),
                                                    main.Definitions()->ViewDefinitions(), path, &main);
    if (!project)
        return {};
    TBenchOpened opened;
    opened.Project = project.get();
    TFrame_ViewConfigNavigator& navigator = *main.Navigator();
    opened.Node = navigator.AddProject(project.release());
    navigator.TreeView->setCurrentItem(opened.Node);
    main.repaint();
    opened.Ms = MsSince(clock);
    opened.CpuMs = ProcessCpuMs() - cpu;
    return opened;
}

// Selects children of the node spread over it, each until the window is painted; the times.
inline std::vector<double> TimeBenchNodeSelections(TForm_Main& main, QTreeWidgetItem& parent, int rounds) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        main.Navigator()->TreeView->setCurrentItem(parent.child(round * (parent.childCount() - 1) / rounds));
        main.repaint();
        times.push_back(MsSince(clock));
    }
    return times;
}

// The times of the save one committed change causes: the GUI thread's part (the project's note set to the
// text and the posted save run, which writes the file in the background) and until the file is on disk.
struct TBenchSaveTimes {
    double GuiMs = -1;
    double OnDiskMs = -1;
};

// Both times; negative when the text did not reach the file.
inline TBenchSaveTimes TimeBenchSaveAfterCommit(TProject& project, const QString& path, const QString& note) {
    QElapsedTimer clock;
    clock.start();
    project.SetNote(note, nullptr);
    QApplication::sendPostedEvents();
    const double gui = MsSince(clock);
    project.WaitForSave();
    const double onDisk = MsSince(clock);
    // An encrypted project's file shows only its encrypted data element.
    const TXMLProject& document = *project.GetXMLProject();
    const QString written = document.GetEncryptionMode() != 0 ? QStringLiteral("<DBE>") : note;
    if (document.Modified() || !Utf16FileText(path).contains(written))
        return {};
    return {gui, onDisk};
}

// The times of a report command: until its preview showed and until its PDF was written.
struct TBenchReportTimes {
    std::vector<double> Preview;
    std::vector<double> Pdf;
    int Pages = 0;
};

// Runs the report command, saves the preview as the PDF and closes it; false without a preview or a PDF.
inline bool TimeBenchReport(TProgramSandbox& sandbox, QAction& command, const QString& pdf,
                            TBenchReportTimes& times) {
    QElapsedTimer clock;
    bool written = false;
    const TNextModal preview(QStringLiteral("Form_ReportPreview"), [&](TModalWindow& window) {
        times.Preview.push_back(MsSince(clock));
        sandbox.Ui.QueueFileName(true, pdf);
        window.Click(QStringLiteral("BitBtn_SavePDF"));
        times.Pdf.push_back(MsSince(clock));
        written = QFileInfo(pdf).size() > 0;
        if (const auto* label = window.Find<QLabel>(QStringLiteral("Label_Page")))
            times.Pages = label->text().section(QLatin1Char(' '), -1).toInt();
        window.Click(QStringLiteral("BitBtn_Close"));
    });
    clock.start();
    command.trigger();
    QApplication::processEvents();
    return preview.Acted() && written;
}

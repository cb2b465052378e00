// The program's main window: navigator, node views or start page, status bar, menus and project files.
#pragma once

#include "CommandLine.h"
#include "FormAbout.h"
#include "FrameViewConfigNavigator.h"
#include "FrameViewStartUp.h"
#include "expansion/gui/FormVTQConfigure.h"
#include "platform/UiServices.h"
#include "views/FormView.h"
#include "views/FrameViewVSTErrors.h"

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QMimeData;
class QScrollArea;
class QTimer;
class TApplicationDefinitions;
class TIdleTick;
class TProject;
class TProjectAnalyser;
class TSplitter;
class TSystemObject;
class TTessoraRegEntries;
class TTreeViewProjectNode;
class TXMLProject;

// The files of one drop: count, names by index and the drop point.
class TFileCatcher {
public:
    TFileCatcher(const QMimeData* data, const QPoint& point);

    int GetFileCount() const { return int(FFiles.size()); }
    QString GetFile(int index) const { return FFiles.value(index); }
    QPoint GetPoint() const { return FPoint; }

private:
    QStringList FFiles;
    QPoint FPoint;
};

// The index of the first work area that passes every test, else -1: it intersects the window's bounds;
// with checkVertical the window's top is not above the area's top and at least minHeight lies between the
// window's top and the area's bottom; with checkHorizontal at least minWidth lies between the area's left
// and the window's right and between the window's left and the area's right.
int FindMonitorForForm(const QRect& bounds, const QList<QRect>& workAreas, bool checkVertical,
                       bool checkHorizontal, int minWidth, int minHeight);

// The system object, made the script interface's error-list owner.
std::unique_ptr<TSystemObject> CreateSystemObject();

// TForm_Main: the navigator on the left, the selected node's frame (or the start page) on the right, the
// status bar below. It owns the registry settings, the application definitions and the system object from
// its creation (FormCreate) to its destruction, and the open projects through the navigator.
class TForm_Main : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_Main)
public:
    static constexpr int StatusBarHeight = 36;
    static constexpr int SaveInfoDelay = 1000;
    static constexpr int FlasherInterval = 400;
    static inline const QString NoProjectSelected = QStringLiteral("No Project Selected");

    TForm_Main();
    // Saves what is pending, then frees the views and projects before the definitions they use.
    ~TForm_Main() override;

    // ---- start ----
    // The window's creation in its fixed order; the exit code when the program must end here.
    std::optional<int> FormCreate(const TCommandLine& commandLine);
    // Version, command-line files, idle handler, errors window, drops; runs on the first show.
    void FormShow();
    void ShowVersion();
    void OpenCommandLineFiles();
    void ShowErrorsWindow();
    void SetAboutForm(TForm_About* about) { FAbout = about; }
    // The expansion module configurator that "Modbus Serial I/O Module" opens.
    void SetVTQConfigureForm(TForm_VTQConfigure* form) { FVTQConfigure = form; }

    // ---- projects ----
    void NewProject();
    // Where File/New's save dialog starts: the folder of the last project, else the documents folder.
    QString NewProjectFolder() const;
    // Opens the file unless it is open already or the shown view may not be left.
    void OpenProjectFile(const QString& fileName);
    // The file at the entry's index of the recent list.
    void OpenRecentProject(QAction* entry);
    // Whether an open project has this file (canonical paths, exact).
    bool IsProjectFileOpen(const QString& fileName) const;
    // The may-leave check: the frame of the focused control commits its pending edit.
    bool CanLeaveActiveView();
    bool CommitFocusedFrame() override { return CanLeaveActiveView(); }
    void UpdateStartPage();
    void ShowStartPage();

    // ---- menus ----
    void M_FileClick();
    void M_NewClick();
    void M_ProjectOpenClick();
    void M_ProjectSaveAsClick();
    void M_ProjectCloseClick();
    void M_CloseAllProjectsClick();
    void Debug1Click();
    void MenuItem_ProjRadStatsClick();
    // Opens the configurator unrestricted for any module on the port chosen in its own list.
    void MenuItem_ModbusSerialIOClick();
    void MenuItem_AutoRouteClick();
    void MenuItem_SelectCountryCodeClick();
    void MenuItem_WindowsClick();
    void M_HelpAboutClick();

    // ---- navigator callbacks, idle and notifications ----
    // With the project's traffic warning: Yes closes, Cancel keeps the project open.
    void ConfirmCloseProject(TTreeViewItem* item, bool& allow);
    void ProjectClosed();
    void ViewChanged();
    void BroadcastUpdate();
    void ViewNotify(const TViewNotification& record) override;
    void ProjectSaveStateChanged(TXMLProject* document);
    void Timer_SaveInfoDelayTimer();
    void Timer_FlasherTimer();

    // ---- status bar ----
    void StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect);
    void StatusBarClick(const QPoint& point);
    void StatusBarMouseMove(const QPoint& point);
    void StatusBarDblClick(const QPoint& point);
    const QString& StatusText() const { return FStatusText; }
    // Whether the last paint had to elide the status text.
    bool StatusTextElided() const { return FStatusTextElided; }
    const QPixmap& StatusImage() const { return FStatusImage; }
    const QString& VersionText() const { return FVersionText; }
    QList<int> StatusPanelWidths() const { return FPanelWidths; }
    // The selected project's traffic analyser while the window is its viewer.
    TProjectAnalyser* BoundAnalyser() const;
    // Where the analyser's part of panel 0 ends, and the image it showed last (-1: none).
    int AnalyserWidth() const { return FAnalyserWidth; }
    int AnalyserImage() const { return FAnalyserImage; }
    bool FlashPhase() const { return FFlashPhase; }

    // ---- placement and drops ----
    // The stored restored bounds (the frame's corner) and maximised state, kept on a work area.
    void RestoreWindowPlacement();
    // The restored bounds even while maximised, and whether the window is maximised.
    void SaveWindowPlacement();
    // The frame's top-left corner at the bounds' corner, the window of the bounds' size.
    void PlaceFrame(const QRect& bounds);
    // The window with its frame fills the work area: again once the shown window knows its frame.
    void FillWorkArea(const QRect& area);
    void DropFiles(const TFileCatcher& catcher);

    TFrame_ViewConfigNavigator* Navigator() const { return FNavigator; }
    TFrame_ViewStartUp* StartPage() const { return FStartPage; }
    TTessoraRegEntries* Registry() const { return FRegistry.get(); }
    TApplicationDefinitions* Definitions() const { return FDefinitions.get(); }
    TSystemObject* SystemObject() const { return FSystemObject.get(); }
    TForm_ViewVSTErrors* ErrorsWindow() const { return FErrorsWindow; }
    const QString& ApplicationTitle() const { return FApplicationTitle; }
    const QString& OpenFolder() const { return FOpenFolder; }
    const QStringList& CommandLineFiles() const { return FCommandLineFiles; }

    QMenuBar* MainMenu = nullptr;
    QWidget* StatusBar = nullptr;
    QFrame* Panel_Navigate = nullptr;
    TSplitter* Splitter = nullptr;
    QScrollArea* ScrollBox_View = nullptr;
    QFrame* Panel_Blank = nullptr;
    QTimer* Timer_SaveInfoDelay = nullptr;
    QTimer* Timer_Flasher = nullptr;
    QMenu* PopupMenu_ControlPopup = nullptr;
    QAction* MenuItem_Copy = nullptr;
    QMenu* M_File = nullptr;
    QAction* M_New = nullptr;
    QAction* M_ProjectOpen = nullptr;
    QAction* M_ProjectSaveAs = nullptr;
    QAction* M_ProjectClose = nullptr;
    QAction* M_CloseAllProjects = nullptr;
    QAction* M_RecentProjectss = nullptr;
    QAction* MenuItem_BeforeRecentFiles = nullptr;
    QAction* M_AppExit = nullptr;
    QMenu* M_Test = nullptr;
    QAction* Debug1 = nullptr;
    QMenu* M_View = nullptr;
    QMenu* M_Utilities = nullptr;
    QAction* MenuItem_ModbusSerialIO = nullptr;
    QAction* MenuItem_ProjRadStats = nullptr;
    QAction* MenuItem_AutoRoute = nullptr;
    QAction* MenuItem_SelectCountryCode = nullptr;
    QMenu* M_ExperimentalReports = nullptr;
    QAction* MenuItem_ExperimentalReports = nullptr;
    QAction* MenuItem_ReportUnits = nullptr;
    QAction* MenuItem_ReportEditUnits = nullptr;
    QAction* MenuItem_ReportProjectMappingSummary1 = nullptr;
    QAction* MenuItem_ReportProjectMappingSummary1Edit = nullptr;
    QAction* MenuItem_ReportProjectMappingSummary2 = nullptr;
    QAction* MenuItem_ReportProjectMappingSummary2Edit = nullptr;
    QAction* MenuItem_ReportProjectMappingSummary = nullptr;
    QAction* MenuItem_ReportDesignTest = nullptr;
    QAction* MenuItem_ExportBin = nullptr;
    QMenu* MenuItem_Windows = nullptr;
    QMenu* M_Help = nullptr;
    QAction* M_HelpAbout = nullptr;
    TFileDialogRequest OpenDialog_Project;
    TFileDialogRequest SaveDialog_Project;
    TFileDialogRequest OpenDialog_Cfg;
    TFileDialogRequest SaveDialog_Cfg;
    QList<QIcon> ImageList_IOType;
    QList<QIcon> ImageList_RadioMessages;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void BuildFileMenu();
    void BuildOtherMenus();
    void BuildReportsMenu();
    // A command of the reports menu over the selected project.
    QAction* AddReportItem(const QString& name, const QString& caption,
                           std::function<void(TProject&)> command);
    // Runs the report command over the selected project; "No Project Selected" without one.
    void RunReportCommand(const std::function<void(TProject&)>& command);
    QAction* AddMenuItem(QMenu* menu, const QString& name, const QString& caption,
                         void (TForm_Main::*click)());
    void BuildImageLists();
    std::optional<int> CreateRegistrySettings();
    void BuildRecentFilesMenu();
    void CreateNavigator();
    std::optional<int> LoadDefinitions();
    void CreateTheSystemObject();
    void PublishDialogs();
    void SetTitles(const QString& title);
    // The open road after the file is chosen: open, add, remember, select; the start page in every case.
    void OpenAndShowProject(const QString& fileName);
    void AddAndSelectProject(std::unique_ptr<TProject> project);
    // Runs the command with the busy cursor when the shown view may be left.
    void RunLeavingView(const std::function<void()>& command);
    void SetStatusPanel1(const QString& text, const QPixmap& image);
    void UpdateStatusPanelWidths();
    TTreeViewProjectNode* SelectedProjectNode() const;
    void BindAnalyser(TProjectAnalyser* analyser);
    void UnbindAnalyser();
    int DrawAnalyserStatus(QPainter& painter, int x, const QRect& rect);
    int DrawErrorCount(QPainter& painter, int x, const QRect& rect);
    // Whether the point lies on the analyser's part of panel 0 while an analyser is bound.
    bool OverAnalyser(const QPoint& point) const;
    void ShowAnalyserReport();
    bool KeyToShownView(QObject* sender, QKeyEvent* event);
    void FormClose();
    void FreeOwnedParts();

    std::unique_ptr<TTessoraRegEntries> FRegistry;
    std::unique_ptr<TApplicationDefinitions> FDefinitions;
    std::unique_ptr<TSystemObject> FSystemObject;
    std::unique_ptr<TIdleTick> FIdleTick;
    QPointer<TFrame_ViewConfigNavigator> FNavigator;
    QPointer<TFrame_ViewStartUp> FStartPage;
    QPointer<TForm_ViewVSTErrors> FErrorsWindow;
    QPointer<TForm_About> FAbout;
    QPointer<TForm_VTQConfigure> FVTQConfigure;
    QPointer<TTreeViewItem> FBoundItem;
    TObjectRef FBoundAnalyser;
    int FAnalyserWidth = 0;
    int FAnalyserImage = -1;
    QString FApplicationTitle;
    QString FProjectFileExt;
    QString FOpenFolder;
    QStringList FCommandLineFiles;
    QString FStatusText;
    bool FStatusTextElided = false;
    QPixmap FStatusImage;
    QString FVersionText;
    QList<int> FPanelWidths;
    bool FFlashPhase = false;
    bool FFlashActive = false;
    bool FErrorCountsShown = false;
    bool FShown = false;
    // The work area the frame is to fill until the shown window's frame is known; empty when none.
    QRect FFillArea;
};

/*
 * Runs the main window, from its start steps to the saving of its placement at close. The
 * constructor only makes controls; FormCreate then loads settings, navigator and definitions in an
 * order where later steps use earlier ones, and the first show opens the command line's files.
 * FNavigator holds the open projects, and commands that open, save or close one go through
 * RunLeavingView, which commits the active edit first. The status bar is painted in eventFilter
 * from fields that notifications, timers and the bound analyser change, so those changes end in a
 * repaint request.
 */
#include "FormMain.h"

#include "FRXReports.h"
#include "FormAbout.h"
#include "FormViewProjectLocationSelection.h"
#include "FrameViewConfigNavigator.h"
#include "FrameViewStartUp.h"
#include "ProjectFiles.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "expansion/gui/FormVTQConfigure.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/IniUnit.h"
#include "foundation/TessoraRegistryUnit.h"
#include "foundation/VersionObj.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/gui/GuiUtilities.h"
#include "objectmodel/SystemObject.h"
#include "platform/ProgramFile.h"
#include "platform/WindowMessage.h"
#include "project/ProjectAnalyser.h"
#include "project/ProjectAutoRouter.h"
#include "project/ProjectObject.h"
#include "project/XMLProject.h"
#include "views/AlignControls.h"
#include "views/FrameViewVSTErrors.h"
#include "views/ProgramResources.h"
#include "views/ScreenScale.h"
#include "views/Splitter.h"
#include "views/TreeViewItemObject.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>

T_DEFINE_FORM_VIEW_CLASS(TForm_Main, TForm_View)

namespace {

// The design of the window.
constexpr int kMainClientWidth = 753;
constexpr int kMainClientHeight = 586;
constexpr int kNavigatorWidth = 250;
// Room for the navigator and a table frame's buttons; the frames scroll below their own size.
constexpr int kMinClientWidth = 640;
constexpr int kMinClientHeight = 400;
constexpr int kPanel0Width = 210;
constexpr int kPanel1Width = 430;
constexpr int kPanel2Width = 50;
constexpr int kPanelSpace = 20;
// The least part of a restored window that must be on a screen, in design units. With less in
// view, RestoreWindowPlacement fills a work area instead.
constexpr int kMinVisibleWidth = 200;
constexpr int kMinVisibleHeight = 400;
constexpr int kMinSplitter = 10;
constexpr int kDebugRounds = 501;
constexpr int kDebugPause = 10;
constexpr int kRadioImageSize = 32;
constexpr int kHeavyFontReduction = 4;

const QString ConfigFilter = QStringLiteral("Config Files (*.xml)|*.xml|All Files (*.*)|*.*");
const QString DoubleClickHint = QStringLiteral("Double click to view error");
const QString ContinueToClose = QStringLiteral("\r\n\r\nContinue to Close!");

// The error list codes before 1751 that also change the counts in the status bar.
constexpr int kFirstErrorListCode = 1701;
constexpr int kLastErrorListCode = 1703;

// True for the closed range 1701 to 1703 and for vnErrorListChanged. ViewNotify repaints the error
// counts for these codes.
bool IsErrorListCode(int kind) {
    return (kind >= kFirstErrorListCode && kind <= kLastErrorListCode) || kind == vnErrorListChanged;
}

// Draws rising bars from the bottom edge, or a centred dot for 0 bars. With size 32 the step is 8:
// bar 0 is 6 wide and 8 high at x = 1, bar 3 is 32 high at x = 25, so four bars fill the width.
QIcon ShapeIcon(int size, const QColor& colour, int bars) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const int step = size / 4;
    for (int i = 0; i < bars; ++i)
        painter.drawRect(i * step + 1, size - (i + 1) * step, step - 2, (i + 1) * step);
    if (bars == 0)
        painter.drawEllipse(size / 4, size / 4, size / 2, size / 2);
    return QIcon(pixmap);
}

// A register kind's picture: a dot for bits, a square for values; a used register's carries a dark corner.
QIcon IOTypeIcon(const QColor& colour, bool bit, bool used) {
    constexpr int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    if (bit)
        painter.drawEllipse(3, 3, 10, 10);
    else
        painter.drawRect(3, 3, 10, 10);
    // Drawn after the shape so that the dark dot covers its lower right corner.
    if (used) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(9, 9, 7, 7);
    }
    return QIcon(pixmap);
}

// The I/O image list as the register kinds index it: 1 digital inputs, 2 digital outputs, 3 pulse counts,
// 4 pulse rates, 5 set-point bits, 6 and 7 status bits, 9 counter bits, 10 analogue inputs, 11 analogue
// outputs, 12 pulsed outputs, 16 module bits; 21, 22 and 23 the used analogue, pulsed and digital outputs.
QList<QIcon> IOTypeImages() {
    struct TKind {
        int Index;
        QColor Colour;
        bool Bit;
        bool Used;
    };
    // A used output repeats the colour of its plain kind and differs only by the dark corner: 21
    // matches 11, 22 matches 12 and 23 matches 2.
    const TKind kinds[] = {{1, QColor(0, 128, 0), true, false},    {2, QColor(192, 0, 0), true, false},
                           {3, QColor(128, 0, 128), false, false}, {4, QColor(160, 64, 160), false, false},
                           {5, QColor(0, 128, 128), true, false},  {6, QColor(96, 128, 0), true, false},
                           {7, QColor(128, 128, 0), true, false},  {9, QColor(64, 0, 128), true, false},
                           {10, QColor(0, 96, 192), false, false}, {11, QColor(192, 96, 0), false, false},
                           {12, QColor(128, 0, 64), false, false}, {16, QColor(96, 96, 96), true, false},
                           {21, QColor(192, 96, 0), false, true},  {22, QColor(128, 0, 64), false, true},
                           {23, QColor(192, 0, 0), true, true}};
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    // The list needs 24 entries for index 23 to exist. Numbers without a kind, such as 0 and 8,
    // keep the transparent picture, so an index still finds an image of the usual size.
    QList<QIcon> images(24, QIcon(blank));
    for (const TKind& kind : kinds)
        images[kind.Index] = IOTypeIcon(kind.Colour, kind.Bit, kind.Used);
    return images;
}

// One image per traffic level, 0 to 3.
QList<QIcon> RadioMessageImages() {
    // The position is the traffic level: level 0 gets one grey bar, level 3 four red ones.
    // DrawAnalyserStatus indexes the list by level and borrows image 0 as the dark phase of the
    // flashing.
    const QColor colours[] = {Qt::gray, QColor(0, 160, 0), QColor(230, 160, 0), Qt::red};
    QList<QIcon> images;
    for (int level = 0; level < 4; ++level)
        images.append(ShapeIcon(32, colours[level], level + 1));
    return images;
}

QMenu* AddMenu(QWidget* owner, QMenuBar* bar, const QString& name, const QString& caption) {
    auto* menu = new QMenu(caption, owner);
    menu->setObjectName(name);
    bar->addMenu(menu);
    return menu;
}

// The top that centres one line of text: in a panel 20 high with a font 14 high it lies 3 below
// the panel's top. Callers add the ascent because drawText at a point expects the baseline.
int TextTop(const QRect& rect, const QFontMetrics& metrics) {
    return rect.top() + (rect.height() - metrics.height()) / 2;
}

// The traffic warning's font: bold and 4 pixels smaller.
QFont HeavyFont(const QFont& font) {
    QFont heavy = font;
    heavy.setBold(true);
    // QFontInfo gives the size in pixels also for a font set in points, whose own pixelSize() is
    // -1. The lower bound keeps the size valid: 13 becomes 9, and 4 or less becomes 1.
    heavy.setPixelSize(std::max(1, QFontInfo(font).pixelSize() - kHeavyFontReduction));
    return heavy;
}

// The areas keep the order of the screens and leave out task bars; the index from
// FindMonitorForForm points into this list.
QList<QRect> WorkAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

// ---- helpers ----

TFileCatcher::TFileCatcher(const QMimeData* data, const QPoint& point) : FPoint(point) {
    // Without data the catcher is simply empty. Links that are not local files are left out of the
    // list.
    if (!data)
        return;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            FFiles.append(url.toLocalFile());
}

// Returns the first work area that holds enough of the window, or -1. Vertically the top edge must
// lie inside the area with minHeight left below it; horizontally minWidth must show. In an area
// 1920 by 1040 with minimums 200 and 400, a window at x = -700 and 800 wide shows only 100 and is
// refused, as is one at y = 700, which leaves 340.
int FindMonitorForForm(const QRect& bounds, const QList<QRect>& workAreas, bool checkVertical,
                       bool checkHorizontal, int minWidth, int minHeight) {
    // Computed from position and width because QRect::right() is one less than the true edge.
    const int right = bounds.x() + bounds.width();
    for (int i = 0; i < workAreas.size(); ++i) {
        const QRect& area = workAreas[i];
        const int areaRight = area.x() + area.width();
        const int areaBottom = area.y() + area.height();
        if (!area.intersects(bounds))
            continue;
        if (checkVertical && (bounds.y() < area.y() || areaBottom - bounds.y() < minHeight))
            continue;
        if (checkHorizontal && (right - area.x() < minWidth || areaRight - bounds.x() < minWidth))
            continue;
        return i;
    }
    return -1;
}

// Built without a parent, so the caller owns the result. Errors from scripts go to this object's
// list from here on.
std::unique_ptr<TSystemObject> CreateSystemObject() {
    auto systemObject = TObjectBasic::BuildWithParent<TSystemObject>(nullptr);
    TScriptInterface::SetErrorListOwner(systemObject.get());
    return systemObject;
}

// ---- construction ----

TForm_Main::TForm_Main() {
    BuildControls();
}

TForm_Main::~TForm_Main() {
    FreeOwnedParts();
}

// Takes the parts down against the order of their making. The tick and the application filter stop
// first, so no event reaches half-freed parts; pending projects are saved while the navigator
// still has them; the errors window goes before the system object it shows, and the navigator with
// its projects before the definitions they were opened with.
void TForm_Main::FreeOwnedParts() {
    FIdleTick.reset();
    qApp->removeEventFilter(this);
    delete FErrorsWindow;
    delete FStartPage;
    if (FNavigator) {
        FNavigator->SavePendingProjects();
        delete FNavigator;
    }
    if (FSystemObject) {
        RegistrationManager().Unwatch(FSystemObject.get());
        FSystemObject.reset();
    }
    FDefinitions.reset();
    CountryTable().clear();
    UnitTypeTable().clear();
    // The global pointer is cleared only when it still names this window's settings, so settings
    // published by someone else stay in place.
    if (TessoraRegistry() == FRegistry.get())
        SetTessoraRegistry(nullptr);
    FRegistry.reset();
    // The shared resources hold this window's popup menu and its Copy item, which are about to go.
    ClearProgramResources();
}

// Makes the controls and docks only the menu and the status bar. The navigator panel, splitter and
// view area get their alignment in CreateNavigator.
void TForm_Main::BuildControls() {
    setObjectName(QStringLiteral("Form_Main"));
    MakeApplicationWindow();
    setMinimumSize(ScaleValue(kMinClientWidth), ScaleValue(kMinClientHeight));
    SetClientSize(ScaleValue(kMainClientWidth), ScaleValue(kMainClientHeight));
    BuildMenus();
    StatusBar = new QWidget(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Without tracking, move events come only while a button is held, and StatusBarMouseMove could
    // not show its hints.
    StatusBar->setMouseTracking(true);
    // Qt does not erase the background first, which avoids flicker but obliges the painting to
    // cover the whole bar. StatusBarDrawPanel therefore fills each panel before it draws.
    StatusBar->setAttribute(Qt::WA_OpaquePaintEvent);
    StatusBar->resize(width(), ScaleValue(StatusBarHeight));
    StatusBar->installEventFilter(this);
    SetAlign(StatusBar, TAlign::alBottom);
    // Starting values. UpdateStatusPanelWidths keeps panel 0 and computes the other two from the
    // window's width and the version text.
    FPanelWidths = {ScaleValue(kPanel0Width), ScaleValue(kPanel1Width), ScaleValue(kPanel2Width)};
    Panel_Navigate = new QFrame(this);
    Panel_Navigate->setObjectName(QStringLiteral("Panel_Navigate"));
    Panel_Navigate->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_Navigate->setMinimumSize(10, 10);
    Panel_Navigate->resize(ScaleValue(kNavigatorWidth), height());
    Splitter = TSplitter::CreateVertical(this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    ScrollBox_View = new QScrollArea(this);
    ScrollBox_View->setObjectName(QStringLiteral("ScrollBox_View"));
    ScrollBox_View->setFrameShape(QFrame::NoFrame);
    ScrollBox_View->setWidgetResizable(true);
    ScrollBox_View->setWidget(new QWidget);
    Panel_Blank = new QFrame(ScrollBox_View->widget());
    Panel_Blank->setObjectName(QStringLiteral("Panel_Blank"));
    Timer_SaveInfoDelay = new QTimer(this);
    Timer_SaveInfoDelay->setObjectName(QStringLiteral("Timer_SaveInfoDelay"));
    Timer_SaveInfoDelay->setInterval(SaveInfoDelay);
    connect(Timer_SaveInfoDelay, &QTimer::timeout, this, Guarded([this] { Timer_SaveInfoDelayTimer(); }));
    Timer_Flasher = new QTimer(this);
    Timer_Flasher->setObjectName(QStringLiteral("Timer_Flasher"));
    Timer_Flasher->setInterval(FlasherInterval);
    connect(Timer_Flasher, &QTimer::timeout, this, Guarded([this] { Timer_FlasherTimer(); }));
    PopupMenu_ControlPopup = new QMenu(this);
    PopupMenu_ControlPopup->setObjectName(QStringLiteral("PopupMenu_ControlPopup"));
    MenuItem_Copy = PopupMenu_ControlPopup->addAction(QStringLiteral("Copy"));
    MenuItem_Copy->setObjectName(QStringLiteral("MenuItem_Copy"));
    connect(MenuItem_Copy, &QAction::triggered, this, Guarded([] { CopySharedPopupSource(); }));
    OpenDialog_Project = {QString(), QStringLiteral("Tessora Database|*.cdb|All Files|*.*"),
                          1,         QString(),
                          QString(), QStringLiteral(".cdb"),
                          true,      false};
    // The save request differs from the open request only in that the file need not exist yet.
    SaveDialog_Project = OpenDialog_Project;
    SaveDialog_Project.MustExist = false;
    OpenDialog_Cfg = {QString(), QStringLiteral("XML Files|*.XML|All Files|*.*"),
                      1,         QString(),
                      QString(), QStringLiteral("*.XML"),
                      true,      false};
    SaveDialog_Cfg = OpenDialog_Cfg;
    SaveDialog_Cfg.MustExist = false;
    BuildImageLists();
}

QAction* TForm_Main::AddMenuItem(QMenu* menu, const QString& name, const QString& caption,
                                 void (TForm_Main::*click)()) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    // An item without a click method is either a caption without a command or, like Exit,
    // connected by its caller.
    if (click)
        connect(item, &QAction::triggered, this, Guarded([this, click] { (this->*click)(); }));
    return item;
}

void TForm_Main::BuildMenus() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    BuildFileMenu();
    BuildOtherMenus();
    MainMenu->resize(width(), MainMenu->sizeHint().height());
    SetAlign(MainMenu, TAlign::alTop);
}

void TForm_Main::BuildFileMenu() {
    M_File = AddMenu(this, MainMenu, QStringLiteral("M_File"), QStringLiteral("&File"));
    connect(M_File, &QMenu::aboutToShow, this, Guarded([this] { M_FileClick(); }));
    M_New = AddMenuItem(M_File, QStringLiteral("M_New"), QStringLiteral("&New"), &TForm_Main::M_NewClick);
    M_ProjectOpen = AddMenuItem(M_File, QStringLiteral("M_ProjectOpen"), QStringLiteral("&Open"),
                                &TForm_Main::M_ProjectOpenClick);
    M_ProjectSaveAs = AddMenuItem(M_File, QStringLiteral("M_ProjectSaveAs"), QStringLiteral("Save &As"),
                                  &TForm_Main::M_ProjectSaveAsClick);
    M_ProjectClose = AddMenuItem(M_File, QStringLiteral("M_ProjectClose"), QStringLiteral("&Close"),
                                 &TForm_Main::M_ProjectCloseClick);
    M_CloseAllProjects = AddMenuItem(M_File, QStringLiteral("M_CloseAllProjects"),
                                     QStringLiteral("Close All"), &TForm_Main::M_CloseAllProjectsClick);
    M_CloseAllProjects->setVisible(false);
    M_RecentProjectss =
        AddMenuItem(M_File, QStringLiteral("M_RecentProjectss"), QStringLiteral("Recent Projects"), nullptr);
    M_RecentProjectss->setVisible(false);
    M_File->addSeparator();
    // The anchor for the recent files: their entries are inserted before it, so they stand between
    // the two separators.
    MenuItem_BeforeRecentFiles = M_File->addSeparator();
    MenuItem_BeforeRecentFiles->setObjectName(QStringLiteral("MenuItem_BeforeRecentFiles"));
    M_AppExit = AddMenuItem(M_File, QStringLiteral("M_AppExit"), QStringLiteral("E&xit"), nullptr);
    // Goes through close() and so through closeEvent, with the same checks as the window's close
    // button.
    connect(M_AppExit, &QAction::triggered, this, &QWidget::close);
}

void TForm_Main::BuildOtherMenus() {
    M_Test = AddMenu(this, MainMenu, QStringLiteral("M_Test"), QStringLiteral("Test"));
    M_Test->menuAction()->setVisible(false);
    Debug1 = AddMenuItem(M_Test, QStringLiteral("Debug1"), QStringLiteral("Debug"), &TForm_Main::Debug1Click);
    Debug1->setVisible(false);
    M_View = AddMenu(this, MainMenu, QStringLiteral("M_View"), QStringLiteral("View"));
    M_View->menuAction()->setVisible(false);
    M_Utilities = AddMenu(this, MainMenu, QStringLiteral("M_Utilities"), QStringLiteral("&Utilities"));
    MenuItem_ModbusSerialIO =
        AddMenuItem(M_Utilities, QStringLiteral("MenuItem_ModbusSerialIO"),
                    QStringLiteral("Modbus Serial I/O Module"), &TForm_Main::MenuItem_ModbusSerialIOClick);
    MenuItem_ProjRadStats = AddMenuItem(M_Utilities, QStringLiteral("MenuItem_ProjRadStats"),
                                        QStringLiteral("Project Radio Message Statistics"),
                                        &TForm_Main::MenuItem_ProjRadStatsClick);
    MenuItem_AutoRoute =
        AddMenuItem(M_Utilities, QStringLiteral("MenuItem_AutoRoute"),
                    QStringLiteral("Auto Route - Radio Interfaces"), &TForm_Main::MenuItem_AutoRouteClick);
    MenuItem_SelectCountryCode = AddMenuItem(M_Utilities, QStringLiteral("MenuItem_SelectCountryCode"),
                                             QStringLiteral("Select Default Country Code"),
                                             &TForm_Main::MenuItem_SelectCountryCodeClick);
    BuildReportsMenu();
    MenuItem_ExportBin =
        AddMenuItem(M_Utilities, QStringLiteral("MenuItem_ExportBin"), QStringLiteral("Export Bin"), nullptr);
    MenuItem_ExportBin->setVisible(false);
    MenuItem_Windows = AddMenu(this, MainMenu, QStringLiteral("MenuItem_Windows"), QStringLiteral("Window"));
    connect(MenuItem_Windows, &QMenu::aboutToShow, this, Guarded([this] { MenuItem_WindowsClick(); }));
    M_Help = AddMenu(this, MainMenu, QStringLiteral("M_Help"), QStringLiteral("&Help"));
    M_HelpAbout = AddMenuItem(M_Help, QStringLiteral("M_HelpAbout"), QStringLiteral("About"),
                              &TForm_Main::M_HelpAboutClick);
}

void TForm_Main::BuildReportsMenu() {
    M_ExperimentalReports = new QMenu(QStringLiteral("Experimental Reports"), this);
    M_ExperimentalReports->setObjectName(QStringLiteral("M_ExperimentalReports"));
    MenuItem_ExperimentalReports = M_Utilities->addMenu(M_ExperimentalReports);
    MenuItem_ExperimentalReports->setObjectName(QStringLiteral("MenuItem_ExperimentalReports"));
    // Report captions without a command stay hidden.
    QMenu* unitReport = M_ExperimentalReports->addMenu(QStringLiteral("Unit Report"));
    unitReport->menuAction()->setObjectName(QStringLiteral("MenuItem_UnitReport"));
    for (const auto& [name, caption] :
         {std::pair{"MenuItem_UnitWriteMappingReport", "Write Mapping Report X"},
          std::pair{"MenuItem_UnitReadMappingReport", "Read Mapping Report X"},
          std::pair{"MenuItem_UnitGSMappingReport", "G/S Mapping Report X"},
          std::pair{"MenuItem_UnitFullReport", "Full Report X"}})
        AddMenuItem(unitReport, QLatin1String(name), QLatin1String(caption), nullptr);
    unitReport->menuAction()->setVisible(false);
    QMenu* systemReport = M_ExperimentalReports->addMenu(QStringLiteral("System Report"));
    systemReport->menuAction()->setObjectName(QStringLiteral("MenuItem_SystemReport"));
    AddMenuItem(systemReport, QStringLiteral("MenuItem_SystemFullReport"), QStringLiteral("Full Report X"),
                nullptr);
    systemReport->menuAction()->setVisible(false);
    // Makes a report command out of a template and a mode. The inner function copies both, because
    // it runs on a later click, when the parameters are long gone.
    const auto summary = [this](const QString& templateFile, bool design) {
        return [this, templateFile, design](TProject& project) {
            ReportCommands::BlockMappingSummary(this, project, templateFile, design);
        };
    };
    MenuItem_ReportUnits =
        AddReportItem(QStringLiteral("MenuItem_ReportUnits"), QStringLiteral("Units Report"),
                      [this](TProject& project) { ReportCommands::UnitsReport(this, project, false); });
    MenuItem_ReportEditUnits =
        AddReportItem(QStringLiteral("MenuItem_ReportEditUnits"), QStringLiteral("Units Report Edit"),
                      [this](TProject& project) { ReportCommands::UnitsReport(this, project, true); });
    MenuItem_ReportProjectMappingSummary1 =
        AddReportItem(QStringLiteral("MenuItem_ReportProjectMappingSummary1"),
                      QStringLiteral("Project Block Mapping Summary Report 1"),
                      summary(ReportTemplates::BlockWriteMappings, false));
    MenuItem_ReportProjectMappingSummary1Edit =
        AddReportItem(QStringLiteral("MenuItem_ReportProjectMappingSummary1Edit"),
                      QStringLiteral("Project Block Mapping Summary Report 1 Edit"),
                      summary(ReportTemplates::BlockWriteMappings, true));
    MenuItem_ReportProjectMappingSummary2 =
        AddReportItem(QStringLiteral("MenuItem_ReportProjectMappingSummary2"),
                      QStringLiteral("Project Block Mapping Summary Report 2"),
                      summary(ReportTemplates::BlockWriteMappings2, false));
    MenuItem_ReportProjectMappingSummary2Edit =
        AddReportItem(QStringLiteral("MenuItem_ReportProjectMappingSummary2Edit"),
                      QStringLiteral("Project Block Mapping Summary Report 2 Edit"),
                      summary(ReportTemplates::BlockWriteMappings2, true));
    MenuItem_ReportProjectMappingSummary =
        AddReportItem(QStringLiteral("MenuItem_ReportProjectMappingSummary"),
                      QStringLiteral("Project Mapping Summary Report - Work In Progress"),
                      [this](TProject& project) { DesignMappingSummaryComplete(this, project); });
    MenuItem_ReportDesignTest =
        AddReportItem(QStringLiteral("MenuItem_ReportDesignTest"), QStringLiteral("Design Report Test"),
                      [this](TProject&) { DesignReportTest(this); });
}

void TForm_Main::BuildImageLists() {
    ImageList_IOType = IOTypeImages();
    ImageList_RadioMessages = RadioMessageImages();
}

// ---- start ----

std::optional<int> TForm_Main::FormCreate(const TCommandLine& commandLine) {
    const QString iconPath = AppFilePath(QStringLiteral(".ICO"));
    if (QFileInfo(iconPath).isFile())
        QGuiApplication::setWindowIcon(QIcon(iconPath));
    // The settings must already be loaded when this runs; the titles, the file extension and the
    // dialogs' filters come from them.
    TTessoraINI* ini = TessoraINI();
    SetTitles(ini->GetTitle());
    FProjectFileExt = ini->GetProjectFileExt();
    for (TFileDialogRequest* dialog : {&OpenDialog_Project, &SaveDialog_Project}) {
        dialog->DefaultExt = FProjectFileExt;
        dialog->Filter = ini->GetProjectFileFilter();
    }
    FCommandLineFiles = commandLine.Files;
    // Help and the build mode end the start at this point, before the registry settings, the
    // navigator and the definitions are made. No value means that the start goes on.
    if (const std::optional<int> exitCode = RunCommandLineAction(commandLine))
        return exitCode;
    InitScreenScale();
    if (const std::optional<int> exitCode = CreateRegistrySettings())
        return exitCode;
    BuildRecentFilesMenu();
    // The dialogs begin in the folder of the first recent file until a project is opened or made.
    if (FRegistry->RecentFileCount() > 0)
        FOpenFolder = QFileInfo(FRegistry->RecentFiles().first()).path();
    CreateNavigator();
    ProgramResources().ImageList_IOType = ImageList_IOType;
    if (const std::optional<int> exitCode = LoadDefinitions())
        return exitCode;
    CreateTheSystemObject();
    ProgramResources().ImageList_RadioMessages = ImageList_RadioMessages;
    LoadCountryAndUnitTypeTables();
    PublishDialogs();
    return std::nullopt;
}

void TForm_Main::SetTitles(const QString& title) {
    FApplicationTitle = title;
    setWindowTitle(title);
}

std::optional<int> TForm_Main::CreateRegistrySettings() {
    FRegistry = std::make_unique<TTessoraRegEntries>();
    const QString key = TessoraINI()->GetRegistryKey();
    // Without a key there is no place for the recent files and the window placement. The start
    // ends after the message with exit code 0, which is still a value and so stops FormCreate.
    if (key.isEmpty()) {
        TUiServices::Instance().ShowError(
            QStringLiteral("Application INI 'REGISTRY_KEY' entry missing\r\n\r\nApplication is terminating"));
        return 0;
    }
    FRegistry->SetProgramKey(key);
    // Asked with the file name of a recent entry, so a project that is open now can be left out of
    // the menu. The navigator does not exist yet, which IsProjectFileOpen allows for.
    FRegistry->SetHideFilter([this](const QString& fileName) { return IsProjectFileOpen(fileName); });
    SetTessoraRegistry(FRegistry.get());
    return std::nullopt;
}

void TForm_Main::BuildRecentFilesMenu() {
    // The registry settings build the entries, and this window supplies the two parts that concern
    // it: where an entry is inserted and what a click on it does.
    FRegistry->BuildRecentFilesMenu(
        M_File, MenuItem_BeforeRecentFiles,
        [this](QAction* anchor, QAction* entry) { M_File->insertAction(anchor, entry); },
        [this](QAction* entry) { GuardedCall([&] { OpenRecentProject(entry); }); },
        TessoraINI()->GetRecentProjectsMax());
}

void TForm_Main::CreateNavigator() {
    // The panel and the splitter take the left side, and the view area gets what they leave.
    SetAlign(Panel_Navigate, TAlign::alLeft);
    SetAlign(Splitter, TAlign::alLeft);
    SetAlign(ScrollBox_View, TAlign::alClient);
    FNavigator = TFrame_ViewConfigNavigator::Build(Panel_Navigate, ScrollBox_View);
    SetAlign(FNavigator, TAlign::alClient);
    FNavigator->SetOnCloseQuery(
        [this](TTreeViewItem* item, bool& allow) { ConfirmCloseProject(item, allow); });
    FNavigator->SetOnProjectClosed([this] { ProjectClosed(); });
    FNavigator->SetOnSelectionChanged([this] { ViewChanged(); });
    RegistrationManager().Watch(FNavigator);
    SetOnIdleMessage([this](QObject*) { BroadcastUpdate(); });
    Panel_Blank->setFrameShape(QFrame::NoFrame);
    SetAlign(Panel_Blank, TAlign::alClient);
    // Comes last because it changes the navigator panel's width and aligns the controls again,
    // which needs the alignments set above.
    RestoreWindowPlacement();
}

std::optional<int> TForm_Main::LoadDefinitions() {
    FDefinitions = std::make_unique<TApplicationDefinitions>();
    TTessoraDevINI* dev = TessoraDevINI();
    // A failed load shows its message and ends the start with exit code 0. Projects are opened
    // with these definitions, so the program does not go on without them.
    try {
        FDefinitions->Load(dev->GetAppBinConfig(), dev->GetXMLObjectFileNames(), dev->GetXMLViewFileNames());
    } catch (const std::exception& e) {
        TUiServices::Instance().ShowError(ExceptionMessage(e));
        return 0;
    }
    return std::nullopt;
}

void TForm_Main::CreateTheSystemObject() {
    FSystemObject = CreateSystemObject();
    RegistrationManager().Watch(FSystemObject.get());
}

void TForm_Main::PublishDialogs() {
    // Replaces the filter given in BuildControls before the requests are published.
    OpenDialog_Cfg.Filter = ConfigFilter;
    SaveDialog_Cfg.Filter = ConfigFilter;
    TProgramResources& resources = ProgramResources();
    resources.OpenDialog_Project = OpenDialog_Project;
    resources.SaveDialog_Project = SaveDialog_Project;
    resources.OpenDialog_Cfg = OpenDialog_Cfg;
    resources.SaveDialog_Cfg = SaveDialog_Cfg;
    resources.PopupMenu_ControlPopup = PopupMenu_ControlPopup;
    resources.MenuItem_Copy = MenuItem_Copy;
}

void TForm_Main::showEvent(QShowEvent* event) {
    TForm_View::showEvent(event);
    // The area was filled before the window system had made a frame, so its size could not be
    // subtracted; the fit is repeated now that the window shows. A maximised window is left alone.
    if (FFillArea.isValid() && !isMaximized())
        FillWorkArea(FFillArea);
    if (FShown)
        return;
    // Set before the call, because opening files can show message boxes and bring another show
    // event while FormShow is still running.
    FShown = true;
    GuardedCall([this] { FormShow(); });
}

// The work that needs a visible window, done once. Drops are accepted at the very end, so no
// dropped file arrives while the command line's files are being opened.
void TForm_Main::FormShow() {
    ShowVersion();
    OpenCommandLineFiles();
    FIdleTick = std::make_unique<TIdleTick>([] { SendMessageToForms(WM_IDLE_TICK, 0, 0, nullptr); });
    // Installed on the application to see key presses that go to controls inside the views;
    // eventFilter picks out those of this window.
    qApp->installEventFilter(this);
    if (TessoraDevINI() && TessoraDevINI()->GetDebugLevel() > 0)
        ShowErrorsWindow();
    FErrorCountsShown = true;
    setAcceptDrops(true);
}

void TForm_Main::ShowVersion() {
    // The eight spaces are part of the width that UpdateStatusPanelWidths measures, and so keep
    // some room in the version panel.
    FVersionText = QStringLiteral("Version ") + GetAppVersionText() + QString(8, u' ');
    UpdateStatusPanelWidths();
    StatusBar->update();
}

void TForm_Main::OpenCommandLineFiles() {
    // Each file has its own guard, so a file that fails to open does not keep the next ones from
    // being tried.
    for (const QString& fileName : FCommandLineFiles)
        GuardedCall([&] { OpenProjectFile(fileName); });
    UpdateStartPage();
}

void TForm_Main::ShowErrorsWindow() {
    // Made once and kept. It is built over the system object, which must therefore exist before.
    if (!FErrorsWindow)
        FErrorsWindow = TForm_View::BuildForObject<TForm_ViewVSTErrors>(this, FSystemObject.get());
}

// ---- projects ----

void TForm_Main::RunLeavingView(const std::function<void()>& command) {
    // The focused control's pending edit is committed before the command can replace or close the
    // project it belongs to. When the edit cannot be committed, the command is dropped.
    if (!CanLeaveActiveView())
        return;
    RunWithCursor(Qt::WaitCursor, command);
}

bool TForm_Main::CanLeaveActiveView() {
    return CommitFrameOfFocusedControl();
}

bool TForm_Main::IsProjectFileOpen(const QString& fileName) const {
    // The navigator is tested because the recent files menu can ask before CreateNavigator has
    // run; no project is open then.
    return FNavigator && FNavigator->FindOpenProjectFile(fileName) != nullptr;
}

void TForm_Main::AddAndSelectProject(std::unique_ptr<TProject> project) {
    // The name is read before release() gives the project to the navigator. Selecting the new root
    // last makes it the current project.
    const QString fileName = project->GetFileName();
    TTreeNode* root = FNavigator->AddProject(project.release());
    FRegistry->AddRecentFile(fileName);
    FNavigator->TreeView->setCurrentItem(root);
}

void TForm_Main::OpenAndShowProject(const QString& fileName) {
    // The start page is brought up to date on each way out. After an exception no project was
    // added, so the page may have to show again before the error travels on. A null project
    // without an exception adds nothing either.
    std::unique_ptr<TProject> project;
    try {
        project =
            OpenProject(FDefinitions->ObjectDefinitions(), FDefinitions->ViewDefinitions(), fileName, this);
    } catch (...) {
        UpdateStartPage();
        throw;
    }
    if (project) {
        FOpenFolder = QFileInfo(project->GetFileName()).path();
        AddAndSelectProject(std::move(project));
    }
    UpdateStartPage();
}

void TForm_Main::OpenProjectFile(const QString& fileName) {
    // Opening a file that is already open does nothing, and the test comes before the active edit
    // is touched.
    if (IsProjectFileOpen(fileName))
        return;
    RunLeavingView([&] { OpenAndShowProject(fileName); });
}

void TForm_Main::OpenRecentProject(QAction* entry) {
    // An entry carries its index in the recent list. The index is checked against the list as it
    // is now, which may have become shorter since the menu was built.
    const int index = entry ? entry->data().toInt() : -1;
    if (index >= 0 && index < FRegistry->RecentFileCount())
        OpenProjectFile(FRegistry->RecentFiles().at(index));
}

QString TForm_Main::NewProjectFolder() const {
    // The last used folder may have been removed or be on a drive that is gone, so it is checked
    // each time. Then come the documents folder and, where the system names none, the home folder.
    if (!FOpenFolder.isEmpty() && QFileInfo(FOpenFolder).isDir())
        return FOpenFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void TForm_Main::NewProject() {
    // Works on a copy so that the starting folder of this one dialog does not stay in the shared
    // request.
    TFileDialogRequest dialog = SaveDialog_Project;
    dialog.InitialDir = NewProjectFolder();
    std::unique_ptr<TProject> project = CreateNewProject(
        FDefinitions->ObjectDefinitions(), FDefinitions->ViewDefinitions(), dialog, this, QString());
    if (project) {
        FOpenFolder = QFileInfo(project->GetFileName()).path();
        AddAndSelectProject(std::move(project));
    }
}

void TForm_Main::UpdateStartPage() {
    if (FNavigator && FNavigator->GetProjectCount() > 0) {
        // The page may be running one of its own button handlers.
        if (FStartPage) {
            FStartPage->hide();
            FStartPage->deleteLater();
            // Cleared at once although the page is deleted later, so that a following
            // ShowStartPage makes a new page and does not reuse the dying one.
            FStartPage = nullptr;
        }
        return;
    }
    ShowStartPage();
}

void TForm_Main::ShowStartPage() {
    // The page and its handlers are made once, while the previous project's name below is
    // refreshed on each call.
    if (!FStartPage) {
        FStartPage = TFrame_View::Build<TFrame_ViewStartUp>(this);
        FStartPage->setParent(Panel_Blank);
        SetAlign(FStartPage, TAlign::alClient);
        FStartPage->SetOnNewProject([this] { M_NewClick(); });
        FStartPage->SetOnOpenProject([this] { M_ProjectOpenClick(); });
        FStartPage->SetOnReopenProject([this] {
            // Copied first: opening the project can take the start page away, and FStartPage may
            // be null when OpenProjectFile returns.
            const QString previous = FStartPage->PreviousProject();
            OpenProjectFile(previous);
            UpdateStartPage();
        });
        FStartPage->show();
    }
    FStartPage->SetPreviousProject(FRegistry ? FRegistry->GetMostRecentFile() : QString());
}

// ---- menus ----

void TForm_Main::M_FileClick() {
    if (FRegistry)
        FRegistry->RefreshMenu();
}

void TForm_Main::M_NewClick() {
    RunLeavingView([this] { NewProject(); });
    UpdateStartPage();
}

void TForm_Main::M_ProjectOpenClick() {
    RunLeavingView([this] {
        repaint();
        // A copy again, started in the last folder and without a file name left over from the
        // template request.
        TFileDialogRequest dialog = OpenDialog_Project;
        dialog.InitialDir = FOpenFolder;
        dialog.FileName.clear();
        QString fileName;
        // A cancelled dialog and a file that is already open end the same way: no project is
        // loaded and only the start page is brought up to date.
        if (!TUiServices::Instance().OpenFileDialog(dialog, fileName) || IsProjectFileOpen(fileName)) {
            UpdateStartPage();
            return;
        }
        OpenAndShowProject(fileName);
    });
}

void TForm_Main::M_ProjectSaveAsClick() {
    RunLeavingView([this] {
        TProject* project = FNavigator->GetSelectedProject();
        if (!project) {
            TUiServices::Instance().ShowError(NoProjectSelected);
            return;
        }
        // Only a successful save puts the file into the recent list, and the name is read
        // afterwards, when the project has its new one.
        if (SaveProjectAs(this, SaveDialog_Project, project))
            FRegistry->AddRecentFile(project->GetFileName());
        UpdateStartPage();
    });
}

void TForm_Main::M_ProjectCloseClick() {
    RunLeavingView([this] {
        if (!FNavigator->CloseSelectedProject())
            TUiServices::Instance().ShowError(NoProjectSelected);
        UpdateStartPage();
    });
}

void TForm_Main::M_CloseAllProjectsClick() {
    UpdateStartPage();
}

void TForm_Main::Debug1Click() {
    RunWithCursor(Qt::WaitCursor, [] {
        // 501 rounds of 10 ms keep the program busy for at least 5 seconds, while processEvents
        // lets the window go on painting.
        for (int i = 0; i < kDebugRounds; ++i) {
            QThread::msleep(kDebugPause);
            QCoreApplication::processEvents();
        }
    });
}

void TForm_Main::MenuItem_ModbusSerialIOClick() {
    if (FVTQConfigure)
        FVTQConfigure->ShowConfigurator(true, 0, FVTQConfigure->SelectedPort());
}

void TForm_Main::MenuItem_ProjRadStatsClick() {
    // The selected item itself must be a project node, because the analyser is reached through it.
    // With another kind of item selected, the cast gives null and the message appears.
    // MenuItem_AutoRouteClick follows the same rule.
    const TTreeViewProjectNode* node = SelectedProjectNode();
    if (!node) {
        TUiServices::Instance().ShowError(NoProjectSelected);
        return;
    }
    if (const TProjectAnalyser* analyser = node->Analyser())
        TUiServices::Instance().ShowInformation(analyser->ReportText());
}

void TForm_Main::MenuItem_AutoRouteClick() {
    const TTreeViewProjectNode* node = SelectedProjectNode();
    if (!node) {
        TUiServices::Instance().ShowError(NoProjectSelected);
        return;
    }
    if (TProjectAutoRouter* router = node->AutoRouter())
        router->Execute();
}

QAction* TForm_Main::AddReportItem(const QString& name, const QString& caption,
                                   std::function<void(TProject&)> command) {
    // The item's connection keeps the command and passes it to RunReportCommand on each click, so
    // report commands need not look for a project themselves.
    QAction* item = M_ExperimentalReports->addAction(caption);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this,
            Guarded([this, command = std::move(command)] { RunReportCommand(command); }));
    return item;
}

void TForm_Main::RunReportCommand(const std::function<void(TProject&)>& command) {
    // Looked up at the click and not when the menu was made, so the report covers the project
    // selected now. Commands receive a reference and can rely on a project being there.
    TProject* project = FNavigator->GetSelectedProject();
    if (!project) {
        TUiServices::Instance().ShowError(NoProjectSelected);
        return;
    }
    command(*project);
}

void TForm_Main::MenuItem_SelectCountryCodeClick() {
    RunLeavingView([this] {
        ShowProjectLocationDialog(this, FNavigator->GetSelectedProject(),
                                  QStringLiteral("CountryChangeDefaultText"), true);
        UpdateStartPage();
    });
}

void TForm_Main::MenuItem_WindowsClick() {
    // Built anew each time the menu opens, so it lists the windows that exist at that moment.
    BuildWindowMenu(
        MenuItem_Windows, nullptr, nullptr, [this](QAction* item) { ShowWindowFromMenu(item); },
        WindowList());
}

void TForm_Main::M_HelpAboutClick() {
    // Uses the program's shared box when it has been set. Otherwise a box made for this call is
    // shown and destroyed on return.
    if (FAbout) {
        FAbout->ShowModal();
        return;
    }
    TForm_About about(this);
    about.ShowModal();
}

// ---- navigator callbacks, idle and notifications ----

TTreeViewProjectNode* TForm_Main::SelectedProjectNode() const {
    return FNavigator ? qobject_cast<TTreeViewProjectNode*>(FNavigator->GetSelectedItem()) : nullptr;
}

void TForm_Main::ConfirmCloseProject(TTreeViewItem* item, bool& allow) {
    const auto* node = qobject_cast<TTreeViewProjectNode*>(item);
    const TProjectAnalyser* analyser = node ? node->Analyser() : nullptr;
    // Without a warning allow keeps the caller's value, so callers must set it beforehand;
    // closeEvent comes here with true.
    if (!analyser || !analyser->WarnFlag())
        return;
    // Only Yes lets the project close; Cancel turns allow to false.
    allow = TUiServices::Instance().MessageBox(TMsgDlgType::Error,
                                               analyser->ProgramWarningText() + ContinueToClose,
                                               mbYes | mbCancel, mrYes) == mrYes;
}

void TForm_Main::ProjectClosed() {
    SetTitles(TessoraINI() ? TessoraINI()->GetTitle() : FApplicationTitle);
    UpdateStartPage();
    // The closed project's node goes later; its traffic goes now.
    FBoundItem = nullptr;
    UnbindAnalyser();
    // The saved notice belonged to the closed project. Its timer has nothing left to clear once
    // the text is emptied below.
    Timer_SaveInfoDelay->stop();
    SetStatusPanel1(QString(), QPixmap());
    StatusBar->update();
}

void TForm_Main::ViewChanged() {
    TTreeViewItem* item = FNavigator->GetSelectedItem();
    // The analyser is bound again only when another item is selected. The title is set on each
    // call, so a changed project name appears even when the selection stays.
    if (item != FBoundItem) {
        FBoundItem = item;
        UnbindAnalyser();
        if (const auto* node = qobject_cast<TTreeViewProjectNode*>(item); node && node->Analyser())
            BindAnalyser(node->Analyser());
        StatusBar->update();
    }
    const QString title = TessoraINI() ? TessoraINI()->GetTitle() : FApplicationTitle;
    TProject* project = FNavigator->GetSelectedProject();
    SetTitles(project ? title + QStringLiteral(": ") + project->Name() : title);
}

TProjectAnalyser* TForm_Main::BoundAnalyser() const {
    return AsProjectAnalyser(FBoundAnalyser.Get());
}

void TForm_Main::BindAnalyser(TProjectAnalyser* analyser) {
    // Does not stop watching an analyser bound earlier, so UnbindAnalyser has to run first, as
    // ViewChanged does.
    FBoundAnalyser = TObjectRef(analyser);
    RegistrationManager().Watch(analyser);
}

void TForm_Main::UnbindAnalyser() {
    RegistrationManager().Unwatch(FBoundAnalyser.Address());
    FBoundAnalyser = TObjectRef();
    // With a width of 0 OverAnalyser is false at once, without waiting for the next painting to
    // remove the picture.
    FAnalyserWidth = 0;
}

void TForm_Main::BroadcastUpdate() {
    if (FNavigator)
        SendWindowMessage(FNavigator, WM_IDLE_TICK);
    SendMessageToForms(WM_IDLE_TICK, 0, 0, this);
}

void TForm_Main::ViewNotify(const TViewNotification& record) {
    // A document's notices lead to the save state, except name changes and those whose extra
    // object is something other than a project.
    if (TXMLProject* document = AsXMLProject(record.Obj);
        document && record.Kind != vnNameChanged && (!record.Extra || AsProject(record.Extra))) {
        ProjectSaveStateChanged(document);
        return;
    }
    // The object is tested for null first, since a null object would equal a system object or an
    // analyser that is not there.
    if (record.Obj && record.Obj == FSystemObject.get() && IsErrorListCode(record.Kind))
        StatusBar->update();
    if (record.Obj && record.Obj == BoundAnalyser()) {
        // Dropped before the analyser is gone, so the repaint asked for below no longer reads from
        // it.
        if (record.Kind == vnObjectDiscarding)
            UnbindAnalyser();
        StatusBar->update();
    }
}

void TForm_Main::SetStatusPanel1(const QString& text, const QPixmap& image) {
    // Only stores the new contents; callers ask for the repaint.
    FStatusText = text;
    FStatusImage = image;
}

void TForm_Main::ProjectSaveStateChanged(TXMLProject* document) {
    // There are three states. An edited document shows "Changed" until it is saved, and the timer
    // of an earlier save is stopped so that it cannot wipe this text. A document saved after
    // changes shows "Saved" until the timer clears it. One unchanged since loading shows nothing.
    if (document->Modified()) {
        Timer_SaveInfoDelay->stop();
        SetStatusPanel1(document->FileName() + QStringLiteral(" - Changed"), QPixmap());
    } else if (document->ChangedSinceLoad()) {
        SetStatusPanel1(document->FileName() + QStringLiteral(" - Saved"),
                        FNavigator ? FNavigator->Image_Save16x16->pixmap() : QPixmap());
        // Starting a running QTimer begins its interval again, so a second save gets the full
        // time.
        Timer_SaveInfoDelay->start();
    } else {
        SetStatusPanel1(QString(), QPixmap());
    }
    StatusBar->update();
    update();
}

void TForm_Main::Timer_SaveInfoDelayTimer() {
    SetStatusPanel1(QString(), QPixmap());
    StatusBar->update();
    // The timer repeats by default; stopping it here makes it fire once for each saved notice.
    Timer_SaveInfoDelay->stop();
}

void TForm_Main::Timer_FlasherTimer() {
    // Each tick swaps the phase that DrawAnalyserStatus reads for image and text colour. Once the
    // painting has cleared FFlashActive, the next tick stops the timer, and a later heavy level
    // starts it again.
    FFlashPhase = !FFlashPhase;
    if (!FFlashActive)
        Timer_Flasher->stop();
    else
        StatusBar->update();
}

// ---- status bar ----

void TForm_Main::UpdateStatusPanelWidths() {
    // Panel 0 keeps its width, the version gets its text plus a space, and panel 1 takes the rest.
    // For a bar of 753 with 210, a text of 100 and a space of 20, panel 1 is 423 and panel 2 is
    // 120. In a bar of 300 panel 1 would be -30, so it becomes 0 and panel 2 gets 90.
    const int versionWidth = StatusBar->fontMetrics().horizontalAdvance(FVersionText);
    FPanelWidths[1] =
        std::max(0, StatusBar->width() - FPanelWidths[0] - versionWidth - ScaleValue(kPanelSpace));
    FPanelWidths[2] = std::max(StatusBar->width() - FPanelWidths[0] - FPanelWidths[1], 0);
}

// Draws the traffic picture and its text and returns the x where the error counts may begin. It
// also records how wide the drawn part is, which OverAnalyser uses to decide whether the mouse is
// over it.
int TForm_Main::DrawAnalyserStatus(QPainter& painter, int x, const QRect& rect) {
    FAnalyserWidth = 0;
    FAnalyserImage = -1;
    TProjectAnalyser* analyser = BoundAnalyser();
    // The analysis is made when its result is first needed for painting, so that first painting
    // takes longer.
    if (analyser && !analyser->IsAnalysed())
        analyser->Analyse();
    const int level = analyser ? analyser->Level() : TProjectAnalyser::NotAnalysed;
    const bool heavy = level == TProjectAnalyser::TooHeavy;
    // Nothing is drawn for level 0 or without an analyser. NotAnalysed has to stay at or below 0,
    // because the code after this return uses the analyser without a test.
    if (level <= 0) {
        FFlashActive = false;
        return x;
    }
    // FFlashActive still has the value of the previous painting here, so the first painting of a
    // heavy level shows the level's own image. Later ones switch between it and image 0 with the
    // phase.
    FAnalyserImage = heavy && analyser->HeavyFlag() && FFlashActive && FFlashPhase ? 0 : level;
    const QPixmap pixmap =
        ImageList_RadioMessages.value(FAnalyserImage).pixmap(kRadioImageSize, kRadioImageSize);
    painter.drawPixmap(x, rect.top() + (rect.height() - pixmap.height()) / 2, pixmap);
    x += pixmap.width() + 2;
    // The heavy font and pen must not carry over to the error counts, which are drawn with the
    // same painter.
    painter.save();
    FFlashActive = heavy;
    if (heavy) {
        if (!Timer_Flasher->isActive())
            Timer_Flasher->start();
        painter.setFont(HeavyFont(painter.font()));
        painter.setPen(FFlashPhase ? QColor(Qt::red) : palette().windowText().color());
    }
    const QString text = u' ' + analyser->ShortText();
    // Taken after the font may have changed, so that width and baseline fit the font in use.
    const QFontMetrics metrics = painter.fontMetrics();
    painter.drawText(x, TextTop(rect, metrics) + metrics.ascent(), text);
    x += metrics.horizontalAdvance(text) + 8;
    painter.restore();
    // Measured from the panel's left edge and including the gap: with a picture 32 wide and a text
    // of 60 it is 2 + 32 + 2 + 60 + 8 = 104.
    FAnalyserWidth = x - rect.left();
    return x;
}

int TForm_Main::DrawErrorCount(QPainter& painter, int x, const QRect& rect) {
    const TForm_ViewVSTErrors* errors = FErrorsWindow;
    // Pairs each count with its message image, in drawing order. Counts of 0 take no room. The
    // errors window must exist, which StatusBarDrawPanel tests before the call.
    const std::pair<int, int> counts[] = {{errors->ExceptionCount(), 0},
                                          {errors->DebugCount(), 2},
                                          {errors->ErrorCount(), 3},
                                          {errors->WarningCount(), 4},
                                          {errors->HintCount(), 5}};
    const QFontMetrics metrics = painter.fontMetrics();
    for (const auto& [count, image] : counts) {
        if (count <= 0)
            continue;
        const QPixmap pixmap = TFrame_ViewVSTErrors::MessageImage(image).pixmap(16, 16);
        painter.drawPixmap(x, rect.top() + (rect.height() - pixmap.height()) / 2, pixmap);
        x += pixmap.width() + 2;
        const QString text = QString::number(count);
        painter.drawText(x, TextTop(rect, metrics) + metrics.ascent(), text);
        x += metrics.horizontalAdvance(text) + 8;
    }
    return x;
}

void TForm_Main::StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect) {
    const QPalette& colours = palette();
    const QFontMetrics metrics = painter.fontMetrics();
    painter.fillRect(rect, colours.button());
    painter.setPen(colours.windowText().color());
    if (panel == 0) {
        const int x = DrawAnalyserStatus(painter, rect.left() + 2, rect);
        if (FErrorsWindow && FErrorCountsShown)
            DrawErrorCount(painter, x, rect);
    } else if (panel == 1) {
        int x = rect.left() + 1;
        if (!FStatusImage.isNull()) {
            painter.drawPixmap(x, rect.top() + (rect.height() - FStatusImage.height()) / 2, FStatusImage);
            x += FStatusImage.width() + 2 - 1;
        }
        // A long path loses its middle, never the save state at its end.
        const QString shown = metrics.elidedText(FStatusText, Qt::ElideMiddle, rect.right() - x);
        painter.drawText(x, TextTop(rect, metrics) + metrics.ascent(), shown);
        // Remembered so that StatusBarMouseMove offers the full text as a hint only when part of
        // it is not shown.
        FStatusTextElided = shown != FStatusText;
    } else {
        painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, FVersionText);
    }
}

bool TForm_Main::OverAnalyser(const QPoint& point) const {
    // The point is compared with FAnalyserWidth, which counts from the left edge of panel 0. A
    // true result also promises a bound analyser, and callers then use it without a test of their
    // own.
    QPoint panelPoint;
    return GetStatusPanelAt(StatusBar, FPanelWidths, point, panelPoint) == 0 &&
           panelPoint.x() < FAnalyserWidth && BoundAnalyser();
}

void TForm_Main::ShowAnalyserReport() {
    TUiServices::Instance().MessageBox(TMsgDlgType::Custom, BoundAnalyser()->ReportText(), mbOK, mrOk);
}

void TForm_Main::StatusBarClick(const QPoint& point) {
    if (OverAnalyser(point))
        ShowAnalyserReport();
}

void TForm_Main::StatusBarMouseMove(const QPoint& point) {
    QPoint panelPoint;
    const bool overPanel = GetStatusPanelAt(StatusBar, FPanelWidths, point, panelPoint) == 0;
    // The first hint that applies wins: the traffic report over the picture, the errors hint
    // elsewhere in panel 0 when there are errors, then the full text of a shortened panel 1.
    // Otherwise cursor and hint are reset.
    QString hint;
    if (OverAnalyser(point))
        hint = BoundAnalyser()->ReportText();
    else if (overPanel && FErrorsWindow && FErrorsWindow->ErrorCount() > 0)
        hint = DoubleClickHint;
    if (hint.isEmpty() && FStatusTextElided &&
        GetStatusPanelAt(StatusBar, FPanelWidths, point, panelPoint) == 1) {
        // This text only informs and cannot be clicked, so the pointing hand is taken away.
        StatusBar->unsetCursor();
        StatusBar->setToolTip(FStatusText);
        QToolTip::showText(StatusBar->mapToGlobal(point), FStatusText, StatusBar);
        return;
    }
    if (hint.isEmpty()) {
        StatusBar->unsetCursor();
        StatusBar->setToolTip(QString());
        QToolTip::hideText();
        return;
    }
    StatusBar->setToolTip(hint);
    StatusBar->setCursor(Qt::PointingHandCursor);
    QToolTip::showText(StatusBar->mapToGlobal(point), hint, StatusBar);
}

void TForm_Main::StatusBarDblClick(const QPoint& point) {
    if (OverAnalyser(point)) {
        ShowAnalyserReport();
        return;
    }
    QPoint panelPoint;
    if (GetStatusPanelAt(StatusBar, FPanelWidths, point, panelPoint) != 0 || !FErrorsWindow)
        return;
    // Showing alone would leave a window that is already open behind the others, so it is also
    // raised and activated.
    FErrorsWindow->show();
    FErrorsWindow->raise();
    FErrorsWindow->activateWindow();
}

// ---- placement and drops ----

void TForm_Main::RestoreWindowPlacement() {
    try {
        // On a first start nothing is stored, and the window is fitted to the first screen.
        if (!FRegistry->ReadWindowPlacement()) {
            FitFormToMonitor(this, QGuiApplication::screens().value(0));
            return;
        }
        const TWindowPlacement& placement = FRegistry->GetWindowPlacement();
        // Left and Top are the frame's corner, so that the title bar lands where it was.
        PlaceFrame({placement.Left, placement.Top, placement.Width, placement.Height});
        const QList<QRect> areas = WorkAreas();
        // The frame must show its minimum on one screen. If it does not, a second search with
        // minimums of 0 looks for a screen it still reaches, and that work area is filled. A
        // window stored at x = 3000 for a screen since removed meets no area and goes to the
        // current one.
        if (FindMonitorForForm(frameGeometry(), areas, true, true, ScaleValue(kMinVisibleWidth),
                               ScaleValue(kMinVisibleHeight)) < 0) {
            const int touched = FindMonitorForForm(frameGeometry(), areas, true, true, 0, 0);
            const QScreen* current = screen() ? screen() : QGuiApplication::primaryScreen();
            FillWorkArea(touched >= 0 ? areas[touched] : current->availableGeometry());
        }
        // A stored width of 0 becomes 10 design units, so a strip of the navigator remains.
        Panel_Navigate->resize(placement.Splitter == 0 ? ScaleValue(kMinSplitter) : placement.Splitter,
                               Panel_Navigate->height());
        AlignChildControls(this);
        // Maximised last, so that the placement set above is the one the window returns to.
        if (placement.Maximized != 0)
            setWindowState(windowState() | Qt::WindowMaximized);
    } catch (const std::exception&) {
        // A placement that cannot be restored leaves the window where it is.
    }
}

void TForm_Main::PlaceFrame(const QRect& bounds) {
    // move() places the frame's corner while resize() sets the size without the frame. The width
    // and height passed in are therefore those of the client area, as SaveWindowPlacement stores
    // them.
    move(bounds.topLeft());
    resize(bounds.size());
}

void TForm_Main::FillWorkArea(const QRect& area) {
    // Kept so that showEvent and moveEvent can repeat the fit until the frame's size is known.
    FFillArea = area;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // The frame's share is taken off the area: with 8 at the left, right and bottom and 30 at the
    // top, 1920 by 1040 leaves a client size of 1904 by 1002.
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    PlaceFrame({area.topLeft(), area.size().shrunkBy(margins)});
    // The frame of a window not yet shown is not known: the window system tells it once it shows.
    if (isVisible() && !margins.isNull())
        FFillArea = QRect();
}

void TForm_Main::SaveWindowPlacement() {
    try {
        // A maximised window keeps the size and place it is restored to.
        const bool maximized = isMaximized();
        const QRect restored = maximized && normalGeometry().isValid() ? normalGeometry() : geometry();
        // The restored position is that of the client area, while the frame's corner is stored.
        // With an offset of (8, 30), a client area at (108, 130) is stored as (100, 100), which
        // PlaceFrame puts back in the same place.
        const QPoint frameOffset = geometry().topLeft() - pos();
        FRegistry->SetWindowPlacement({restored.width(), restored.height(), restored.x() - frameOffset.x(),
                                       restored.y() - frameOffset.y(), Panel_Navigate->width(),
                                       maximized ? 1 : 0});
        FRegistry->WriteWindowPlacement();
    } catch (const std::exception&) {
        // A placement that cannot be stored is not worth a message.
    }
}

void TForm_Main::DropFiles(const TFileCatcher& catcher) {
    for (int i = 0; i < catcher.GetFileCount(); ++i) {
        const QString fileName = catcher.GetFile(i);
        const QFileInfo info(fileName);
        // suffix() is the part after the last dot and comes without it, so the dot is put back to
        // match the setting: "a.b.cdb" gives ".cdb". The comparison is exact, and without a
        // configured extension no file is opened.
        const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
        if (!FProjectFileExt.isEmpty() && extension == FProjectFileExt)
            GuardedCall([&] { OpenProjectFile(fileName); });
    }
    UpdateStartPage();
}

void TForm_Main::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends the drop only when the drag was accepted on entering. Whether the files are
    // projects is decided later, in DropFiles.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm_Main::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    const TFileCatcher catcher(event->mimeData(), event->position().toPoint());
    GuardedCall([&] { DropFiles(catcher); });
}

// ---- window events ----

void TForm_Main::closeEvent(QCloseEvent* event) {
    // Starts as false, so the window stays open if the checks below do not run to their end.
    bool canClose = false;
    GuardedCall([&] {
        // The active edit is committed before the traffic warning is asked for. With no warning
        // canClose keeps the true it got here; an answer of Cancel makes it false.
        canClose = CanLeaveActiveView();
        if (canClose)
            if (TTreeViewProjectNode* node = SelectedProjectNode())
                ConfirmCloseProject(node, canClose);
    });
    if (!canClose) {
        event->ignore();
        return;
    }
    GuardedCall([this] { FormClose(); });
    TForm_View::closeEvent(event);
}

void TForm_Main::FormClose() {
    // New files are refused first. The placement is then read while the window is still in place,
    // and pending projects are saved.
    setAcceptDrops(false);
    SaveWindowPlacement();
    if (FNavigator)
        FNavigator->SavePendingProjects();
}

void TForm_Main::resizeEvent(QResizeEvent* event) {
    TForm_View::resizeEvent(event);
    // The widths use ScaleValue, so they wait until the screen scale has been set.
    if (ScreenScale::IsSet())
        UpdateStatusPanelWidths();
}

void TForm_Main::moveEvent(QMoveEvent* event) {
    TForm_View::moveEvent(event);
    // A move can be the first event after showing at which the frame's size is known, so a fit
    // still pending is finished here.
    if (FFillArea.isValid() && isVisible() && !isMaximized())
        FillWorkArea(FFillArea);
}

bool TForm_Main::KeyToShownView(QObject* sender, QKeyEvent* event) {
    TFrame_View* frame = FNavigator ? FNavigator->ShownFrame() : nullptr;
    if (!frame)
        return false;
    // The key is passed so that the view can change it: a view that has used the key sets it to 0,
    // which counts as consumed.
    int key = event->key();
    frame->MainFormKeyDown(sender, key, event->modifiers());
    return key == 0;
}

// Handles two kinds of event: those of the status bar, which is a plain widget drawn and operated
// from here, and key presses on their way to controls of this window.
bool TForm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StatusBar) {
        switch (event->type()) {
        case QEvent::Paint: {
            QPainter painter(StatusBar);
            int left = 0;
            for (int panel = 0; panel < FPanelWidths.size(); ++panel) {
                const QRect rect(left, 0, FPanelWidths[panel], StatusBar->height());
                GuardedCall([&] { StatusBarDrawPanel(painter, panel, rect); });
                left += FPanelWidths[panel];
            }
            // The panels cover the whole bar, so the widget's own painting is skipped.
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                GuardedCall([&] { StatusBarClick(static_cast<QMouseEvent*>(event)->position().toPoint()); });
            return false;
        case QEvent::MouseMove:
            GuardedCall([&] { StatusBarMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint()); });
            return false;
        case QEvent::MouseButtonDblClick:
            GuardedCall([&] { StatusBarDblClick(static_cast<QMouseEvent*>(event)->position().toPoint()); });
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // An unused key press travels from the focused control up through its parents and passes
        // this filter at each of them. Accepting it only at the focused control, or at the form
        // when nothing has the focus, gives the view each key once. The window test keeps keys of
        // dialogs and other windows out.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (widget && widget == target && widget->window() == this) {
            bool consumed = false;
            GuardedCall([&] { consumed = KeyToShownView(watched, static_cast<QKeyEvent*>(event)); });
            if (consumed)
                return true;
        }
    }
    return TForm_View::eventFilter(watched, event);
}

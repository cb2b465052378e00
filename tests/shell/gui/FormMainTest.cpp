/*
 * Drives the application's main window with GoogleTest, with scripted answers in place of its
 * dialogs. A typical test calls Start(), queues the answers a command will need, runs the command
 * through its handler or menu action, and then reads the recorded requests, the project count, the
 * status text and the files on disk. Answers have to be queued before the command that consumes
 * them, and a window placement has to be in the registry before Start(). Saving after an edit is
 * posted work, so tests that depend on it call RunPosted() first. Small helper forms, frames and
 * tree items record the ticks and keys that the window passes on.
 */
#include "MainWindowTestSupport.h"
#include "common/Fixtures.h"

#include "foundation/TessoraRegistryUnit.h"
#include "foundation/VersionObj.h"
#include "objectmodel/ErrorListObject.h"
#include "objectmodel/SystemObject.h"
#include "platform/WindowMessage.h"
#include "project/XMLProject.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewStartUp.h"
#include "shell/support/MainWindowSteps.h"
#include "shell/support/Screenshots.h"
#include "shell/support/TableCaptions.h"
#include "views/FormBase.h"
#include "views/Splitter.h"
#include "views/TreeViewItemObject.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <stdexcept>

namespace {

using TRequestKind = TScriptedUiServices::TRequestKind;

// Filters the recorded requests down to the save dialogs and returns the file names they proposed,
// in the order they were asked. An empty list means that no save dialog was reached.
QStringList SaveDialogNames(const TScriptedUiServices& ui) {
    QStringList names;
    for (const auto& request : ui.Requests())
        if (request.Kind == TRequestKind::SaveFile)
            names.append(request.FileRequest.FileName);
    return names;
}

// A form that counts the idle ticks it receives.
class TTickCounter : public TForm_Base {
public:
    TTickCounter() : TForm_Base(nullptr) {}
    int Ticks = 0;

protected:
    // Counts before handing the event on, and hands on every event, so that the base form still
    // reacts as it would without the counter.
    bool event(QEvent* event) override {
        if (const TWindowMessageEvent* message = AsWindowMessage(event);
            message && message->Msg() == WM_IDLE_TICK)
            ++Ticks;
        return TForm_Base::event(event);
    }
};

// A node frame that takes F5 and lets every other key pass.
class TKeyFrame : public TFrame_View {
public:
    QList<int> Keys;
    // The key arrives by reference, and setting it to 0 is how the frame reports that it has taken
    // the key. It is appended first, so Keys holds F5 itself and not the 0.
    void MainFormKeyDown(QObject* /*sender*/, int& key, Qt::KeyboardModifiers /*shift*/) override {
        Keys.append(key);
        if (key == Qt::Key_F5)
            key = 0;
    }
};

// Connects a tree node to TKeyFrame: when the navigator shows the node, the frame it gets is one
// that records keys.
class TKeyItem : public TTreeViewItem {
public:
    QObject* CreateFrameView(QWidget* parent) override {
        auto* frame = TFrame_View::Build<TKeyFrame>(parent);
        frame->setParent(parent);
        return frame;
    }
};

} // namespace

TEST_F(MainWindowTest, TheWindowCarriesItsControlsAndMenus) {
    TForm_Main& main = Start();
    // findChild looks objects up by their object name, so these strings must match the names set
    // in the window letter for letter, odd spellings included. Streaming the name into the
    // expectation tells which one was not found.
    for (const char* name : {"MainMenu",
                             "StatusBar",
                             "Panel_Navigate",
                             "Splitter",
                             "ScrollBox_View",
                             "Panel_Blank",
                             "Timer_SaveInfoDelay",
                             "Timer_Flasher",
                             "PopupMenu_ControlPopup",
                             "MenuItem_Copy",
                             "M_File",
                             "M_New",
                             "M_ProjectOpen",
                             "M_ProjectSaveAs",
                             "M_ProjectClose",
                             "M_CloseAllProjects",
                             "M_RecentProjectss",
                             "MenuItem_BeforeRecentFiles",
                             "M_AppExit",
                             "M_Test",
                             "Debug1",
                             "M_View",
                             "MenuItem_ModbusSerialIO",
                             "MenuItem_ProjRadStats",
                             "MenuItem_AutoRoute",
                             "MenuItem_SelectCountryCode",
                             "MenuItem_ExperimentalReports",
                             "MenuItem_ExportBin",
                             "MenuItem_Windows",
                             "M_HelpAbout"})
        EXPECT_NE(main.findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(main.StatusBar->height(), TForm_Main::StatusBarHeight);
    EXPECT_GT(main.MainMenu->height(), 0);
    // Positions are compared with the neighbouring control's size instead of fixed pixels, because
    // the height of the menu depends on the style and font.
    EXPECT_EQ(main.Panel_Navigate->y(), main.MainMenu->height()) << "the menu above the navigator";
    EXPECT_EQ(main.Splitter->x(), main.Panel_Navigate->width());
    EXPECT_EQ(main.StatusPanelWidths().value(0), 210);
    EXPECT_EQ(main.windowTitle(), "Tessora");
    EXPECT_EQ(main.OpenDialog_Project.DefaultExt, ".cdb");
    EXPECT_EQ(main.SaveDialog_Project.Filter, "Tessora Database|*.cdb|All Files|*.*");
    EXPECT_FALSE(main.SaveDialog_Project.ConfirmOverwrite) << "the program asks itself";
    EXPECT_EQ(main.OpenDialog_Cfg.Filter, "Config Files (*.xml)|*.xml|All Files (*.*)|*.*");
    // RECENT_PROJECTS_MAX hidden entries just before the anchor.
    const QList<QAction*> items = main.M_File->actions();
    // The entries for recent files are found by position, as the six actions in front of the
    // anchor. With the anchor at index 9, for example, the loop looks at 3 to 8. The assertion
    // keeps anchor - 6 from going negative.
    const int anchor = items.indexOf(main.MenuItem_BeforeRecentFiles);
    ASSERT_GE(anchor, 6);
    for (int i = anchor - 6; i < anchor; ++i)
        EXPECT_FALSE(items[i]->isVisible());
    EXPECT_TRUE(main.MenuItem_ModbusSerialIO->isEnabled());
    EXPECT_TRUE(main.MenuItem_ProjRadStats->isEnabled());
    EXPECT_TRUE(main.MenuItem_AutoRoute->isEnabled());
    EXPECT_FALSE(main.M_CloseAllProjects->isVisible());
    // The global accessor and the window must hand out the same registry object, or a change made
    // through one would not be seen through the other.
    EXPECT_EQ(TessoraRegistry(), main.Registry());
}

// Walks the new-project command through its exits in order: location cancelled, file name
// cancelled, overwrite refused, and finally accepted. The steps share one window, so the numbering
// of the proposed names carries over from one to the next.
TEST_F(MainWindowTest, NewProjectOffersTheNextNameAndStopsAtEveryCancel) {
    TForm_Main& main = Start();
    AnswerLocation(false);
    main.M_NewClick();
    EXPECT_TRUE(SaveDialogNames(Ui).isEmpty()) << "a cancelled location asks for no file";
    AnswerLocation(true);
    Ui.QueueFileName(false);
    main.M_NewClick();
    AnswerLocation(true);
    Ui.QueueFileName(false);
    main.M_NewClick();
    // The names show when the counter moves. The run that stopped at the location used up no
    // number, since the first save dialog still offers Project0, while a cancelled save dialog
    // does use one up, so the next offers Project1.
    EXPECT_EQ(SaveDialogNames(Ui), QStringList({"Project0", "Project1"}));
    QFile existing(PathOf("Old.cdb"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    WriteAll(existing, "kept");
    existing.close();
    // Answers the question about replacing the file. Its known content, "kept", is read back
    // afterwards to prove that a refusal leaves the file untouched and creates no project.
    Ui.QueueResult(mrCancel);
    NewProject(PathOf("Old.cdb"));
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Warning),
              QStringList{"The file '" + PathOf("Old.cdb") + "' already exist\r\n\r\nReplace this file?"});
    EXPECT_EQ(ProjectCount(), 0);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "kept");
    existing.close();

    Ui.QueueResult(mrYes);
    // The second argument picks the location answer; with 2 the project ends up with "US" as its
    // default country, which is checked below.
    NewProject(PathOf("Old.cdb"), 2);
    ASSERT_EQ(ProjectCount(), 1);
    TProject* project = main.Navigator()->GetSelectedProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Name(), "Old");
    EXPECT_EQ(project->GetCountryCodeDefault(), "US");
    EXPECT_TRUE(FileText(PathOf("Old.cdb")).contains("Old"));
    EXPECT_EQ(main.Registry()->GetMostRecentFile(), PathOf("Old.cdb"));
    EXPECT_EQ(main.windowTitle(), "Tessora: Old");
    EXPECT_EQ(main.StartPage(), nullptr) << "the start page goes with the first project";
}

// The same file is offered by drop and by the open dialog, next to a copy whose extension differs
// only in case. A skipped file is no error, so the error list must stay empty.
TEST_F(MainWindowTest, OpeningAFileTwiceOrADifferentCaseOfTheExtensionOpensNothing) {
    TForm_Main& main = Start();
    NewProject(PathOf("Site.cdb"));
    ASSERT_EQ(ProjectCount(), 1);
    main.M_ProjectCloseClick();
    EXPECT_EQ(ProjectCount(), 0);
    ASSERT_NE(main.StartPage(), nullptr);
    EXPECT_EQ(main.windowTitle(), "Tessora");
    ASSERT_TRUE(QFile::copy(PathOf("Site.cdb"), PathOf("Upper.CDB")));

    QMimeData drop;
    // Three files are dropped but one project is expected: Upper.CDB is passed over for its
    // extension, the first Site.cdb opens, and the second finds it already open. The refused file
    // comes first to show that it does not stop the rest of the drop.
    drop.setUrls({QUrl::fromLocalFile(PathOf("Upper.CDB")), QUrl::fromLocalFile(PathOf("Site.cdb")),
                  QUrl::fromLocalFile(PathOf("Site.cdb"))});
    main.DropFiles(TFileCatcher(&drop, QPoint(5, 5)));
    EXPECT_EQ(ProjectCount(), 1) << "only the exact extension, and the open file not again";
    EXPECT_EQ(main.Navigator()->GetSelectedProject()->GetFileName(), PathOf("Site.cdb"));
    EXPECT_EQ(main.OpenFolder(), Dir.path());
    Ui.QueueFileName(true, PathOf("Site.cdb"));
    main.M_ProjectOpenClick();
    EXPECT_EQ(ProjectCount(), 1);
    EXPECT_TRUE(Ui.Texts(TMsgDlgType::Error).isEmpty());
}

TEST_F(MainWindowTest, ACancelledPasswordPromptOpensNothingAndSaysNothing) {
    TForm_Main& main = Start();
    NewProject(PathOf("Secret.cdb"));
    TXMLProject* document = main.Navigator()->GetSelectedProject()->GetXMLProject();
    document->SetPassword("password1");
    document->Save();
    main.M_ProjectCloseClick();
    // Taken after the project is closed, so that the save made on the way out is already part of
    // the text that is compared later.
    const QString before = FileText(PathOf("Secret.cdb"));
    // Drops the requests recorded while the project was being made, so that the count of two below
    // covers only the open command. The password prompt gets no scripted answer, which stands here
    // for a cancel.
    Ui.Clear();
    Ui.QueueFileName(true, PathOf("Secret.cdb"));
    main.M_ProjectOpenClick();
    EXPECT_EQ(ProjectCount(), 0);
    ASSERT_EQ(Ui.Requests().size(), 2) << "the file dialog and the password prompt, no message";
    EXPECT_EQ(Ui.Requests().last().Kind, TRequestKind::Password);
    EXPECT_EQ(FileText(PathOf("Secret.cdb")), before);
    EXPECT_NE(main.StartPage(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor is restored";
}

TEST_F(MainWindowTest, AFileThatCannotBeReadShowsItsMessageAndRestoresTheCursor) {
    TForm_Main& main = Start();
    QFile broken(PathOf("Broken.cdb"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    WriteAll(broken, "not a project");
    broken.close();
    Ui.QueueFileName(true, PathOf("Broken.cdb"));
    // Triggers the menu action instead of calling the handler, so the connection between the two
    // is tested as well.
    main.M_ProjectOpen->trigger();
    EXPECT_EQ(ProjectCount(), 0);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error).size(), 1);
    // Override cursors form a stack in Qt, and null means that the stack is empty. One left behind
    // by the failed open would keep the busy cursor over the whole application.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, CommandsWithoutAProjectSayNoProjectSelected) {
    TForm_Main& main = Start();
    for (QAction* command :
         {main.M_ProjectSaveAs, main.M_ProjectClose, main.MenuItem_ProjRadStats, main.MenuItem_AutoRoute})
        command->trigger();
    // The list constructor makes four copies of the text, one for each command. The request count
    // of four then shows that no command went on to open a file dialog after its message.
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList(4, "No Project Selected"));
    EXPECT_EQ(Ui.Requests().size(), 4);
}

TEST_F(MainWindowTest, SaveAsMovesTheProjectAndPutsItOnTopOfTheRecentList) {
    TForm_Main& main = Start();
    NewProject(PathOf("First.cdb"));
    Ui.QueueFileName(true, PathOf("Second.cdb"));
    main.M_ProjectSaveAs->trigger();
    EXPECT_EQ(main.Navigator()->GetSelectedProject()->GetFileName(), PathOf("Second.cdb"));
    EXPECT_TRUE(QFileInfo::exists(PathOf("Second.cdb")));
    EXPECT_EQ(main.Registry()->RecentFiles().value(0), PathOf("Second.cdb"));
}

// Follows one edit through its stages: "Changed" at once, "Saved" with an image after the posted
// save has run, and an empty panel when the delay timer fires.
TEST_F(MainWindowTest, TheStatusBarFollowsTheSaveState) {
    TForm_Main& main = Start();
    NewProject(PathOf("State.cdb"));
    TProject* project = main.Navigator()->GetSelectedProject();
    project->SetNote("changed", nullptr);
    EXPECT_EQ(main.StatusText(), PathOf("State.cdb") + " - Changed");
    EXPECT_TRUE(main.StatusImage().isNull());
    // Lets the posted save run. Until this call the edit exists only in memory, which is why the
    // status still says "Changed" above.
    RunPosted();
    EXPECT_EQ(main.StatusText(), PathOf("State.cdb") + " - Saved");
    EXPECT_FALSE(main.StatusImage().isNull());
    EXPECT_FALSE(main.StatusBar->grab().isNull()) << "the panels paint";
    EXPECT_TRUE(main.Timer_SaveInfoDelay->isActive());
    EXPECT_EQ(main.Timer_SaveInfoDelay->interval(), 1000);
    // Calls the timer's handler directly instead of waiting out the 1000 ms. The handler must also
    // stop the timer, or it would fire again every second.
    main.Timer_SaveInfoDelayTimer();
    EXPECT_TRUE(main.StatusText().isEmpty());
    EXPECT_TRUE(main.StatusImage().isNull());
    EXPECT_FALSE(main.Timer_SaveInfoDelay->isActive());
    EXPECT_TRUE(FileText(PathOf("State.cdb")).contains("changed"));
}

TEST_F(MainWindowTest, ClosingRightAfterACommittedEditWritesItFirst) {
    TForm_Main& main = Start();
    NewProject(PathOf("Late.cdb"));
    main.Navigator()->GetSelectedProject()->SetNote("last words", nullptr);
    // There is deliberately no RunPosted() between the edit and the close: the save is still
    // waiting, so close() itself has to write the note.
    EXPECT_TRUE(main.close());
    EXPECT_TRUE(FileText(PathOf("Late.cdb")).contains("last words"));
    // Posted work may outlive the window. Running the queue after the program is gone shows that
    // nothing left in it reports an error. The reference to the window is not used beyond this
    // point.
    Program.reset();
    RunPosted();
    EXPECT_TRUE(Ui.Texts(TMsgDlgType::Error).isEmpty());
}

TEST_F(MainWindowTest, ShowingOpensTheCommandLineFilesAndShowsTheVersion) {
    {
        Start();
        NewProject(PathOf("A.cdb"));
        NewProject(PathOf("B.cdb"));
        Program.reset();
    }
    // Mixes two real projects with a switch and a file that does not exist. The latter two must
    // drop out, and the remaining files must keep their order.
    TForm_Main& main = Start({PathOf("A.cdb"), "/x", PathOf("missing.cdb"), PathOf("B.cdb")});
    EXPECT_EQ(main.CommandLineFiles(), QStringList({PathOf("A.cdb"), PathOf("B.cdb")}));
    // Clears what was recorded before show(), so the empty request list below speaks only for
    // opening the files.
    Ui.Clear();
    main.show();
    EXPECT_EQ(ProjectCount(), 2);
    EXPECT_TRUE(Ui.Requests().isEmpty());
    EXPECT_EQ(main.VersionText(), "Version " + GetAppVersionText() + "        ");
    EXPECT_EQ(main.StartPage(), nullptr);
    EXPECT_TRUE(main.acceptDrops());
}

TEST_F(MainWindowTest, TheStartPageOffersTheRegistrysPreviousProject) {
    TForm_Main& main = Start();
    // The window has not been shown in this test, so the start page is asked for explicitly.
    main.UpdateStartPage();
    TFrame_ViewStartUp* page = main.StartPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), main.Panel_Blank);
    EXPECT_FALSE(page->BitBtn_OpenPreviousProject->isEnabled()) << "no previous project";
    EXPECT_FALSE(page->Label_PreviousProject->isEnabled());
    EXPECT_FALSE(page->Label_PreviousProjectLabel->isEnabled());
    EXPECT_EQ(page->Label_Title->text(), "Tessora");
    NewProject(PathOf("Again.cdb"));
    main.M_ProjectCloseClick();
    // The page has to be fetched again. StartPage() is null while a project is open, so the
    // pointer from before NewProject() no longer refers to the current page.
    page = main.StartPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->BitBtn_OpenPreviousProject->isEnabled());
    EXPECT_EQ(page->Label_PreviousProject->text(), PathOf("Again.cdb"));
    page->BitBtn_OpenPreviousProject->click();
    EXPECT_EQ(ProjectCount(), 1);
    EXPECT_EQ(main.StartPage(), nullptr);
}

// The counter form has no parent, so the main window has to reach it as another open form and not
// as its child. One tick comes from the window's reaction to the message and one from the direct
// broadcast.
TEST_F(MainWindowTest, TheIdleTickReachesTheOtherFormsTwice) {
    TForm_Main& main = Start();
    TTickCounter other;
    SendWindowMessage(&main, WM_IDLE_TICK);
    EXPECT_EQ(other.Ticks, 1) << "from the main window's own reaction";
    main.BroadcastUpdate();
    EXPECT_EQ(other.Ticks, 2);
}

TEST(FindMonitorForForm, TheFirstAreaThatPassesEveryTest) {
    const QList<QRect> areas = {QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800)};
    struct TCase {
        QRect Bounds;
        bool Vertical;
        bool Horizontal;
        int MinWidth;
        int MinHeight;
        int Expected;
    };
    // Two 1000 by 800 areas lie side by side. At x = 900 a form 500 wide shows 100 columns in the
    // first, under the minimum of 200, and 400 in the second, so the answer is 1. At y = 500 only
    // 300 of its 400 rows fit, which gives -1 unless the vertical test is off. The last row is
    // refused with no minimum at all, because its top lies 10 above the area.
    const TCase cases[] = {
        {QRect(100, 100, 500, 400), true, true, 200, 400, 0},
        {QRect(1100, 100, 500, 400), true, true, 200, 400, 1},
        {QRect(-5000, -5000, 300, 200), true, true, 0, 0, -1},
        {QRect(100, 500, 500, 400), true, true, 200, 400, -1},
        {QRect(100, 500, 500, 400), false, true, 200, 400, 0},
        {QRect(900, 100, 500, 400), true, true, 200, 400, 1},
        {QRect(850, 100, 500, 400), true, true, 200, 400, 1},
        {QRect(100, -10, 500, 400), true, false, 0, 0, -1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FindMonitorForForm(c.Bounds, areas, c.Vertical, c.Horizontal, c.MinWidth, c.MinHeight),
                  c.Expected)
            << c.Bounds.x() << "," << c.Bounds.y();
}

TEST_F(MainWindowTest, APlacementOffEveryScreenLandsOnAWorkArea) {
    {
        TTessoraRegEntries registry;
        // The values are width, height, left, top and splitter. The block ends before Start(), so
        // the window meets a placement that has already been written.
        registry.SetWindowPlacement({300, 250, -5000, -5000, 0});
        registry.WriteWindowPlacement();
    }
    TForm_Main& main = Start();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(main.geometry(), area);
    EXPECT_EQ(main.Panel_Navigate->width(), 10) << "a stored splitter of 0";
    // Changes the navigator's width so that close() has a value to store that differs from both
    // the stored 0 and the 10 used in its place.
    main.Panel_Navigate->resize(180, main.Panel_Navigate->height());
    main.close();
    // A fresh registry object reads the placement back, so the check covers what was stored and
    // not what the window still holds in memory.
    TTessoraRegEntries registry;
    ASSERT_TRUE(registry.ReadWindowPlacement());
    EXPECT_EQ(registry.GetWindowPlacement().Splitter, 180);
    EXPECT_EQ(registry.GetWindowPlacement().Width, area.width());
}

TEST_F(MainWindowTest, AWindowClosedPartlyOffTheScreenComesBackWithItsFrameFillingTheWorkArea) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TTessoraRegEntries registry;
        // The top edge is 150 above the last row of the work area, so at most 151 of the 586 rows
        // are on the screen.
        registry.SetWindowPlacement({753, 586, area.x() + 100, area.bottom() - 150, 200});
        registry.WriteWindowPlacement();
    }
    TForm_Main& main = Start();
    main.show();
    RunMainWindowEvents();
    // Guards the comparison that follows. The frame is known only once the window has been shown
    // and its events have run; without one, frameGeometry() would equal geometry() and the check
    // would say nothing about the frame.
    ASSERT_NE(main.frameGeometry(), main.geometry()) << "the window shows a frame";
    EXPECT_FALSE(main.isMaximized());
    EXPECT_EQ(main.frameGeometry(), area) << "the frame, status bar and all, on the work area";
    SaveScreenshot(main, QStringLiteral("MainWindowPartlyOffTheScreen"));
}

TEST_F(MainWindowTest, AWindowClosedMaximisedStartsMaximisedAndKeepsItsRestoredPlace) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TTessoraRegEntries registry;
        registry.SetWindowPlacement({640, 480, area.x() + 30, area.y() + 40, 200});
        registry.WriteWindowPlacement();
    }
    TForm_Main& main = Start();
    EXPECT_FALSE(main.isMaximized());
    // In Qt, pos() includes the window frame while size() leaves it out, so the stored left and
    // top belong to the frame and the stored width and height to the area inside it.
    EXPECT_EQ(main.pos(), QPoint(area.x() + 30, area.y() + 40)) << "the frame where it was";
    EXPECT_EQ(main.size(), QSize(640, 480));
    main.show();
    // Adds the maximised flag to the current state, leaving the other flags as they are.
    main.setWindowState(main.windowState() | Qt::WindowMaximized);
    RunMainWindowEvents();
    main.close();
    TTessoraRegEntries registry;
    ASSERT_TRUE(registry.ReadWindowPlacement());
    const TWindowPlacement& stored = registry.GetWindowPlacement();
    EXPECT_EQ(stored.Maximized, 1);
    EXPECT_EQ(QRect(stored.Left, stored.Top, stored.Width, stored.Height),
              QRect(area.x() + 30, area.y() + 40, 640, 480))
        << "the restored place, not the maximised one";

    // The next start: maximised, with the same restored place beneath.
    Program.reset();
    // Objects released with deleteLater() are normally destroyed only when control returns to the
    // event loop. Flushing them here finishes off the first window before the second one starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TForm_Main& again = Start();
    EXPECT_TRUE(again.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(again.pos(), QPoint(area.x() + 30, area.y() + 40));
}

namespace {

// Runs the window with a debug level of 1 in its developer settings; the tests of the errors
// window are built on this fixture.
class DebugMainWindowTest : public MainWindowTest {
protected:
    QByteArray DevIni() const override { return "[Dev]\r\nAppBinConfig=no\r\n[Debug]\r\nDebugLevel=1\r\n"; }
};

} // namespace

TEST_F(DebugMainWindowTest, TheErrorCountsLeadToTheErrorsWindow) {
    TForm_Main& main = Start();
    main.show();
    TForm_ViewVSTErrors* errors = main.ErrorsWindow();
    ASSERT_NE(errors, nullptr);
    EXPECT_FALSE(errors->isVisible()) << "made, not shown";
    // A point within the first status panel, the one that holds the error counts. The later double
    // click at that panel's width plus 5 falls just past it and must do nothing.
    const QPoint overCounts(20, 10);
    main.StatusBarMouseMove(overCounts);
    EXPECT_TRUE(main.StatusBar->toolTip().isEmpty()) << "no error yet";
    TErrorListObject* list = main.SystemObject()->ErrorList();
    list->AddMessage(TErrorMessageObject::CreateMessage(list, emkError, "broken", QString(), nullptr), false);
    EXPECT_EQ(errors->ErrorCount(), 1);
    // The tool tip is worked out when the mouse moves, so the move has to be repeated after the
    // error has been added.
    main.StatusBarMouseMove(overCounts);
    EXPECT_EQ(main.StatusBar->toolTip(), "Double click to view error");
    EXPECT_FALSE(main.StatusBar->grab().isNull());
    main.StatusBarDblClick(QPoint(main.StatusPanelWidths().value(0) + 5, 10));
    EXPECT_FALSE(errors->isVisible()) << "only the counts' panel reacts";
    main.StatusBarDblClick(overCounts);
    EXPECT_TRUE(errors->isVisible());
}

TEST_F(DebugMainWindowTest, TheErrorsWindowShowsItsColumnCaptionsWholeOverShortRows) {
    TForm_Main& main = Start();
    main.show();
    TForm_ViewVSTErrors* errors = main.ErrorsWindow();
    ASSERT_NE(errors, nullptr);
    // Very short texts, one of them empty, keep the cells from widening the columns, so the
    // captions have to get their room by themselves. The empty text must still produce a row,
    // which makes three.
    for (const char* text : {"1", "0", ""})
        main.SystemObject()->AddError(std::runtime_error(text), QString::fromLatin1(text));
    ASSERT_EQ(errors->Frame()->RowCount(), 3);
    errors->resize(900, 300);
    errors->show();
    // Lets the pending layout and resize events run before the captions are measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(CutCaptionsBelow(*errors), QStringList());
    SaveScreenshot(*errors, QStringLiteral("errors-window-columns"));
}

TEST_F(MainWindowTest, KeysGoFirstToTheShownNodeFrame) {
    TForm_Main& main = Start();
    main.show();
    NewProject(PathOf("Keys.cdb"));
    TNavigatorTree tree(*main.Navigator()->TreeView, main.Navigator());
    TTreeNode* node =
        tree.InsertNode(AsTreeNode(main.Navigator()->TreeView->topLevelItem(0)), nullptr, "Keys");
    auto* item = new TKeyItem;
    item->Create(main.Navigator(), nullptr, node);
    // The item has to be attached before the node becomes current, because selecting the node is
    // what makes the navigator ask the item for its frame.
    node->SetItem(item);
    main.Navigator()->TreeView->setCurrentItem(node);
    auto* frame = dynamic_cast<TKeyFrame*>(main.Navigator()->ShownFrame());
    ASSERT_NE(frame, nullptr);
    // Keys are sent to the widget that has the focus, as in real use, or to the window when
    // nothing has it.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
    for (const int key : {int(Qt::Key_F5), int(Qt::Key_A)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    // Each key must arrive exactly once: F5, which the frame takes, and A, which it lets pass. A
    // second entry for A would mean that the passed key had been offered to the frame again.
    EXPECT_EQ(frame->Keys, QList<int>({Qt::Key_F5, Qt::Key_A}));
}

namespace {

// Stamps the project file with an older program version.
void StampVersion(const QString& path, const QString& version) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The project file is UTF-16. The decoder uses the byte order mark to find the byte order and
    // drops it from the text, so the encoder below has to write a new one.
    QStringDecoder decoder(QStringDecoder::Utf16);
    QString text = decoder.decode(file.readAll());
    file.close();
    const qsizetype start = text.indexOf("SWV=\"");
    ASSERT_GE(start, 0);
    // The marker is five characters long, so the search for the closing quote begins at the first
    // character of the value. For SWV="2.0" at position 0 the quote is found at 8, and nine
    // characters are replaced, both quotes included.
    const qsizetype end = text.indexOf(u'"', start + 5);
    text.replace(start, end + 1 - start, "SWV=\"" + version + "\"");
    QStringEncoder encoder(QStringEncoder::Utf16, QStringEncoder::Flag::WriteBom);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    WriteAll(file, encoder.encode(text));
}

} // namespace

TEST_F(MainWindowTest, AnOlderProjectIsUpgradedWhenOpenedUnlessItsCountryIsRefused) {
    TForm_Main& main = Start();
    NewProject(PathOf("Old.cdb"));
    main.M_ProjectCloseClick();
    StampVersion(PathOf("Old.cdb"), "1.2.0.0");
    const QByteArray before = FileBytesOf(PathOf("Old.cdb"));
    Ui.Clear();
    Ui.QueueResult(mrYes); // the older version's warning
    AnswerLocation(false);
    main.OpenProjectFile(PathOf("Old.cdb"));
    EXPECT_EQ(ProjectCount(), 0) << "a declined upgrade opens nothing";
    // Runs the posted work before the bytes are compared, so that a save left waiting by the
    // declined upgrade would show up as a difference.
    RunPosted();
    EXPECT_EQ(FileBytesOf(PathOf("Old.cdb")), before) << "and leaves the file alone";
    // The location dialog is answered through AnswerLocation() and does not appear among these
    // requests, which leaves the version warning as the only one.
    ASSERT_EQ(Ui.Requests().size(), 1) << "the version warning and no other message";
    EXPECT_NE(Ui.Requests().first().Type, TMsgDlgType::Error);

    Ui.QueueResult(mrYes);
    // Accepts the location with choice 1, which gives the project "NZ"; this differs from the "US"
    // seen with choice 2, so the expectation below shows that the answer was used.
    AnswerLocation(true, 1);
    main.OpenProjectFile(PathOf("Old.cdb"));
    ASSERT_EQ(ProjectCount(), 1);
    TProject* project = main.Navigator()->GetSelectedProject();
    EXPECT_EQ(project->GetCountryCodeDefault(), "NZ");
    EXPECT_FALSE(project->GetXMLProject()->Modified()) << "the upgrade wrote its file";
    EXPECT_FALSE(FileText(PathOf("Old.cdb")).contains("SWV=\"1.2.0.0\""));
    EXPECT_TRUE(Ui.Texts(TMsgDlgType::Error).isEmpty());
}

TEST_F(MainWindowTest, ReturnTakesTheCountryInEveryLocationDialog) {
    Start();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QString focused;
        bool closed = false;
        // The callback runs while M_NewClick() is still inside the modal dialog. It can therefore
        // fill the two local variables by reference, and they are read once the command has
        // returned.
        OnModal([&](QWidget* modal) {
            (void)QTest::qWaitFor([modal] { return QApplication::focusWidget() && modal->isActiveWindow(); },
                                  5000);
            // Kept for the failure message, since a Return that does not close the dialog is best
            // explained by the control that had the focus.
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // A country chosen (the registry's after the first dialog); the focus stays where it was.
            qobject_cast<TForm_ViewProjectLocationSelection*>(modal)
                ->ComboBox_CountryLocation->setCurrentIndex(0);
            // Return as the window system delivers it, to whatever has the focus.
            QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
            closed = QTest::qWaitFor([modal] { return !modal->isVisible(); }, 5000);
            // Without this way out, a dialog that ignored Return would keep its modal loop
            // running, and the test would hang instead of failing.
            if (!closed)
                qobject_cast<TForm_ViewProjectLocationSelection*>(modal)->BitBtn_Cancel->click();
        });
        Ui.QueueFileName(true, PathOf(QStringLiteral("return%1.cdb").arg(i)));
        Main().M_NewClick();
        RunPosted();
        EXPECT_TRUE(closed) << "the focus was on " << focused.toStdString();
        // The project from the first pass stays open, so the count is 1 after the first dialog and
        // 2 after the second.
        EXPECT_EQ(ProjectCount(), i + 1);
    }
}

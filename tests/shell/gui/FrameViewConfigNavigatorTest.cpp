/*
 * Tests the configuration navigator: its tree, the frames it makes for selected nodes, and the
 * saving, closing and replacing of what a project holds. The fixture opens a project "P" in a
 * navigator built without a main window. A commit only posts a save; RunPosted delivers it, and
 * WaitForSaves waits for the background write before a test reads the file. Frames go by deferred
 * deletion, so DeleteLaterNow has to run before they are counted. The queries attached to the
 * project are cleared before the project is closed.
 */
#include "project/ProjectFixtures.h"

#include "common/FileSizeLimit.h"

#include "definitions/QueryView.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/ViewRegisterObject.h"
#include "platform/WindowMessage.h"
#include "project/ProjectAnalyser.h"
#include "project/ProjectAutoRouter.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/XMLProject.h"
#include "shell/gui/FrameViewConfigNavigator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QTimeZone>
#include <QTimer>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// One counter for the whole process. A frame left over from one test would spoil the counts of the
// next, so the fixture's destructor also runs the deferred deletions.
int& FramesAlive() {
    static int count = 0;
    return count;
}

// A node frame that counts the living instances.
class TCountedFrame : public TFrame_View {
public:
    TCountedFrame() { ++FramesAlive(); }
    ~TCountedFrame() override { --FramesAlive(); }
    bool Refuse = false;
    // Setting Refuse stands for an edit field whose content cannot be committed, which has to stop
    // the navigator from leaving the node.
    bool CommitFieldEdit() override { return !Refuse; }
};

// An item whose frame is a counted frame of 200 x 100 pixels.
class TCountedItem : public TTreeViewItem {
public:
    // The size is smaller than the fixture's 400 x 300 scroll box, so showing such a frame needs
    // no scrolling.
    QObject* CreateFrameView(QWidget* parent) override {
        auto* frame = TFrame_View::Build<TCountedFrame>(parent);
        frame->setParent(parent);
        frame->resize(200, 100);
        return frame;
    }
};

// FKeepView exempts the item's frame from the limit on recently used frames.
class TKeptItem : public TCountedItem {
public:
    void Create(QObject* navigator, TObject* object, TTreeNode* node) override {
        TCountedItem::Create(navigator, object, node);
        FKeepView = true;
    }
};

// A navigator in a panel beside a scroll box, with the project "P" open in it.
class Navigator : public ProjectTest {
protected:
    // Builds the navigator first and adds the project afterwards, with its queries already
    // attached. The project's unique_ptr is released because the navigator frees a project when it
    // closes it.
    Navigator() {
        FScrollBox.setWidget(new QWidget);
        FScrollBox.setWidgetResizable(true);
        FScrollBox.resize(400, 300);
        FNavigator = TFrame_ViewConfigNavigator::Build(&FPanel, &FScrollBox);
        auto* persistentViews = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
            QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
        auto project = NewProject("P");
        FQueries = AttachDefinitionQueries(project.get(), persistentViews);
        FProject = project.release();
        FRoot = FNavigator->AddProject(FProject);
        FTree = std::make_unique<TNavigatorTree>(*FNavigator->TreeView, FNavigator);
    }
    // The order matters: the queries go while the project they are attached to still exists, then
    // the navigator, and last whatever these have left to deferred deletion.
    ~Navigator() override {
        FQueries.clear();
        delete FNavigator;
        DeleteLaterNow();
    }
    // "Units" comes last, after "IP Address List" and the definitions' nodes.
    TTreeNode* UnitsNode() const { return AsTreeNode(FRoot->child(FRoot->childCount() - 1)); }
    // Puts a node with the given item below the project. The item gets its frame only when the
    // node is first selected. Tests that add items do not use UnitsNode, which goes by the
    // position of the last child.
    TTreeNode* AddItem(TTreeViewItem* item, const QString& text) {
        TTreeNode* node = FTree->InsertNode(FRoot, nullptr, text);
        item->Create(FNavigator, nullptr, node);
        node->SetItem(item);
        return node;
    }
    void Select(QTreeWidgetItem* node) { FNavigator->TreeView->setCurrentItem(node); }
    // With no event loop running, Qt carries out a deferred deletion only when its event type is
    // asked for by name. The call in RunPosted leaves such deletions waiting.
    static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void RunPosted() { QCoreApplication::sendPostedEvents(); }

    QWidget FPanel;
    QScrollArea FScrollBox;
    TFrame_ViewConfigNavigator* FNavigator = nullptr;
    TProject* FProject = nullptr;
    TTreeNode* FRoot = nullptr;
    std::unique_ptr<TNavigatorTree> FTree;
    std::vector<std::unique_ptr<TQueryViewBase>> FQueries;
};

} // namespace

TEST_F(Navigator, AProjectShowsItsTreeExpanded) {
    EXPECT_EQ(FNavigator->GetProjectCount(), 1);
    EXPECT_EQ(FRoot->text(0), "P");
    EXPECT_TRUE(FRoot->isExpanded());
    EXPECT_TRUE(UnitsNode()->isExpanded());
    EXPECT_EQ(UnitsNode()->text(0), "Units");
    Select(UnitsNode());
    EXPECT_EQ(FNavigator->GetSelectedProject(), FProject);
    // With "Units" selected, the selected item is still that of the project node above it.
    EXPECT_EQ(FNavigator->GetSelectedItem(), FRoot->Item());
    // Equal cache keys mean that both icons share the same image data, so no pixels need
    // comparing.
    EXPECT_EQ(FNavigator->NodeIcon(FRoot, false).cacheKey(), FNavigator->ImageList_TreeView[0].cacheKey());
    EXPECT_EQ(FNavigator->NodeIcon(UnitsNode(), true).cacheKey(),
              FNavigator->ImageList_TreeView[1].cacheKey());
    for (const char* name : {"TreeView", "Image_Save16x16", "PopupMenu"})
        EXPECT_NE(FNavigator->findChild<QObject*>(name), nullptr) << name;
}

TEST_F(Navigator, TheLeastRecentlyUsedFrameGoesAfterTen) {
    TTreeNode* kept = AddItem(new TKeptItem, "Kept");
    // Selected first, the kept frame is the oldest of all and would be the first to go if it
    // counted towards the ten.
    Select(kept);
    QList<TTreeNode*> nodes;
    for (int i = 0; i < 11; ++i)
        nodes.append(AddItem(new TCountedItem, QString::number(i)));
    for (TTreeNode* node : nodes)
        Select(node);
    // Eleven ordinary frames have been made by now. Selecting node 10 pushed out that of node 0,
    // which leaves ten and the kept one, but the count drops only when the deferred deletion runs.
    DeleteLaterNow();
    EXPECT_EQ(FramesAlive(), 11) << "ten recent frames and the kept one";
    EXPECT_EQ(nodes[0]->Item()->View(), nullptr);
    EXPECT_NE(kept->Item()->View(), nullptr);
    EXPECT_EQ(FNavigator->ShownFrame(), nodes[10]->Item()->View());
    EXPECT_FALSE(FNavigator->AutoScroll()) << "the frame fits the scroll box";
    // Node 0 gets a new frame and becomes the most recent. Nodes 1 to 10 were the ten in use, so
    // node 1 now loses its frame.
    Select(nodes[0]);
    DeleteLaterNow();
    EXPECT_NE(nodes[0]->Item()->View(), nullptr) << "made again";
    EXPECT_EQ(nodes[1]->Item()->View(), nullptr);
    EXPECT_EQ(FramesAlive(), 11);
}

TEST_F(Navigator, ARefusedCommitKeepsTheSelection) {
    TTreeNode* first = AddItem(new TCountedItem, "A");
    TTreeNode* second = AddItem(new TCountedItem, "B");
    Select(first);
    // Possible only after the selection, which creates the frame. The cast holds because
    // TCountedItem makes no other kind of frame.
    static_cast<TCountedFrame*>(first->Item()->View())->Refuse = true;
    Select(second);
    EXPECT_EQ(FNavigator->TreeView->currentItem(), first);
    // The commit is asked for before the new node's frame is made, so a refusal leaves no frame
    // behind for it.
    EXPECT_EQ(second->Item()->View(), nullptr);
}

TEST_F(Navigator, DeletingAUnitNodeSelectsANeighbour) {
    TUnits* units = FProject->Units();
    struct TCase {
        int Units;
        int Deleted;
        int Selected; // -1: the units node, -2: the project node
        // The expected name is relative to the units of its own case. The cases cover the next
        // unit, the previous one after deleting the last, the units node when no unit is left, and
        // a selection elsewhere that must not move.
        const char* Expected;
    } cases[] = {
        {3, 1, 1, "U2"},
        {3, 2, 2, "U1"},
        {1, 0, 0, "Units"},
        {3, 1, -2, "P"},
    };
    int made = 0;
    for (const TCase& c : cases) {
        // Deleting a tree item takes it out of its parent, so child(0) is the next one each time
        // and the loop ends.
        while (UnitsNode()->childCount() > 0)
            delete UnitsNode()->child(0);
        for (int i = 0; i < c.Units; ++i)
            units->AddNewUnit("D8B")->SetUnitName(nullptr, QStringLiteral("U%1").arg(made++));
        ASSERT_EQ(UnitsNode()->childCount(), c.Units);
        Select(c.Selected == -2 ? static_cast<QTreeWidgetItem*>(FRoot) : UnitsNode()->child(c.Selected));
        TTreeViewItem* item = AsTreeNode(UnitsNode()->child(c.Deleted))->Item();
        // Sends the notice by hand: the navigator has to remove the node and move the selection on
        // the notice alone.
        FNavigator->ItemNotify(item, MakeViewNotification(vnObjectDiscarding, item->Object(), 0));
        EXPECT_EQ(UnitsNode()->childCount(), c.Units - 1);
        // Names count on through the cases. In the second case made is 6 and first is 3, so "U1"
        // stands for "U4".
        const int first = made - c.Units;
        // "Units" starts with U as well. The check for more than one unit keeps the third case
        // from reading it as a unit number and expecting "U6".
        const QString expected =
            QString::fromUtf8(c.Expected).startsWith('U') && c.Units > 1
                ? QStringLiteral("U%1").arg(first + QString::fromUtf8(c.Expected).mid(1).toInt())
                : QString::fromUtf8(c.Expected);
        EXPECT_EQ(FNavigator->TreeView->currentItem()->text(0), expected) << c.Deleted << " " << c.Selected;
        DeleteLaterNow();
    }
}

TEST_F(Navigator, SeveralCommitsSaveOnce) {
    TUnitBase* unit = FProject->Units()->AddNewUnit("D8B");
    // Delivers the save posted for adding the unit, so only the two renamings are pending below.
    RunPosted();
    unit->SetUnitName(nullptr, "First");
    unit->SetUnitName(nullptr, "Second");
    EXPECT_EQ(FNavigator->PendingSave(), FProject);
    EXPECT_TRUE(FProject->SavePending());
    RunPosted();
    EXPECT_FALSE(FProject->SavePending());
    EXPECT_EQ(FNavigator->PendingSave(), nullptr);
    // The pending state is cleared when the save is handed over, which may be before the file is
    // written. The file can be read only after this wait.
    FNavigator->WaitForSaves();
    EXPECT_TRUE(FileText(FProject->GetFileName()).contains("Second"));
}

TEST_F(Navigator, ARefusedCloseKeepsEverything) {
    Select(UnitsNode());
    // Starts from a known state, since a refused close has to leave the updating flag as it was.
    FNavigator->SetUpdating(false);
    FNavigator->SetOnCloseQuery([](TTreeViewItem*, bool& allow) { allow = false; });
    EXPECT_FALSE(FNavigator->CloseProject(UnitsNode()));
    EXPECT_EQ(FNavigator->GetProjectCount(), 1);
    EXPECT_EQ(FNavigator->TreeView->currentItem(), UnitsNode());
    EXPECT_FALSE(FNavigator->IsUpdating());
}

TEST_F(Navigator, CloseRightAfterACommitWritesItFirst) {
    bool closed = false;
    FNavigator->SetOnProjectClosed([&] { closed = true; });
    // Copied now, because the project is gone when the file is read.
    const QString path = FProject->GetFileName();
    // The posted save is deliberately not delivered before the close, so the close itself has to
    // write the new name.
    FProject->Units()->AddNewUnit("D8B")->SetUnitName(nullptr, "Latest");
    Select(UnitsNode());
    FQueries.clear();
    // The returned pointer is only compared. The project it points to has been closed and must not
    // be used any more.
    EXPECT_EQ(FNavigator->CloseSelectedProject(), FProject);
    EXPECT_TRUE(closed);
    EXPECT_EQ(FNavigator->GetProjectCount(), 0);
    // The save posted before the close may still be queued, so this also checks that delivering it
    // after the project is gone does no harm.
    RunPosted();
    EXPECT_TRUE(FileText(path).contains("Latest"));
    EXPECT_TRUE(FUi.Requests().isEmpty());
}

TEST_F(Navigator, AFailingSaveShowsItsTextStaysPendingAndStillCloses) {
    TUnitBase* unit = FProject->Units()->AddNewUnit("D8B");
    RunPosted();
    // The folder exists while the document is moved to its new name and is removed afterwards. The
    // next save is then the one to fail, with ENOENT.
    QDir(FDir.path()).mkdir("gone");
    FProject->GetXMLProject()->CloseFile();
    FProject->GetXMLProject()->SetFileName(PathOf("gone/P.cdb"));
    FProject->GetXMLProject()->CloseFile();
    QDir(PathOf("gone")).removeRecursively();
    unit->SetUnitName(nullptr, "Lost");
    RunPosted();
    FNavigator->WaitForSaves();
    EXPECT_EQ(FUi.Texts(TMsgDlgType::Error),
              QStringList{QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(PathOf("gone/P.cdb"), QString::fromLocal8Bit(std::strerror(ENOENT)))});
    // A failed save leaves both the project and its document marked as unsaved, so the change is
    // not taken for written.
    EXPECT_TRUE(FProject->SavePending());
    EXPECT_TRUE(FProject->GetXMLProject()->Modified());
    // Drops the first error, so that a request found after the close can only come from the close.
    FUi.Clear();
    FQueries.clear();
    EXPECT_TRUE(FNavigator->CloseProject(FRoot));
    EXPECT_FALSE(FUi.Requests().isEmpty()) << "the close shows the failing save";
    EXPECT_EQ(FNavigator->GetProjectCount(), 0);
    RunPosted();
}

TEST_F(Navigator, ACommitWhoseBackgroundSaveFailsIsShownKeptInTheDocumentAndWrittenByTheClose) {
    TUnitBase* unit = FProject->Units()->AddNewUnit("D8B");
    RunPosted();
    FNavigator->WaitForSaves();
    const QString path = FProject->GetFileName();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    unit->SetUnitName(nullptr, "Kept");
    {
        // Room for half the file, as a full disk.
        const TFileSizeLimit limit(rlim_t(before.size() / 2));
        if (!limit.Set())
            GTEST_SKIP() << "The file size limit cannot be set here: " << std::strerror(errno);
        RunPosted();
        // The wait belongs inside the block. The write runs in the background and has to fail
        // while the limit still holds.
        FNavigator->WaitForSaves();
    }
    EXPECT_EQ(FUi.Texts(TMsgDlgType::Error),
              QStringList{QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG)))});
    EXPECT_TRUE(FProject->GetXMLProject()->Modified());
    EXPECT_TRUE(FProject->SavePending());
    // Opened again by its path, because a handle from before the save would go on reading the old
    // file even if another had taken its place.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the old file is whole";
    FQueries.clear();
    EXPECT_TRUE(FNavigator->CloseProject(FRoot));
    EXPECT_TRUE(FileText(path).contains("Kept"));
    // Still the one error from the limited save: the close wrote the document without a further
    // message.
    EXPECT_EQ(FUi.Texts(TMsgDlgType::Error).size(), 1);
}

TEST_F(Navigator, OnlyTheSameFileCountsAsOpen) {
    const QString path = FProject->GetFileName();
    EXPECT_EQ(FNavigator->FindOpenProjectFile(path), FRoot->Item());
    // The same folder with a lower-case name. Names that differ only in case have to count as
    // different files.
    EXPECT_EQ(FNavigator->FindOpenProjectFile(QFileInfo(path).path() + "/p.cdb"), nullptr);
}

TEST_F(Navigator, ThePopupOffersDeleteOnUnitNodesOnly) {
    FProject->Units()->AddNewUnit("D8B");
    FNavigator->ShowPopupFor(UnitsNode(), QPoint());
    EXPECT_TRUE(FNavigator->pum_CloseProject->isVisible());
    EXPECT_FALSE(FNavigator->Pum_DeleteUnit->isVisible());
    FNavigator->PopupMenu->hide();
    FNavigator->ShowPopupFor(AsTreeNode(UnitsNode()->child(0)), QPoint());
    EXPECT_TRUE(FNavigator->Pum_DeleteUnit->isVisible());
    FNavigator->PopupMenu->hide();
    // The row's rectangle is in viewport coordinates while the popup point is in the navigator's,
    // hence the mapping. The point lies 10 pixels into the row at half its height: left 20, top 40
    // and height 18 give (30, 49) before mapping.
    const QRect rect = FNavigator->TreeView->visualItemRect(UnitsNode());
    EXPECT_EQ(FNavigator->KeyboardPopupPoint(UnitsNode()),
              FNavigator->TreeView->viewport()->mapTo(
                  FNavigator, QPoint(rect.left() + 10, rect.top() + rect.height() / 2)));
}

TEST_F(Navigator, TheSaveIconShowsForTheRestOfTheInterval) {
    QDateTime now = QDateTime::fromMSecsSinceEpoch(5000000, QTimeZone::utc());
    // A clock set by the test makes the interval exact without waiting. It is shared by all
    // project nodes and refers to a local variable, so it is reset at the end.
    TTreeViewProjectNode::SetClock([&] { return now; });
    TTreeViewItem* item = FRoot->Item();
    TXMLProject* document = FProject->GetXMLProject();
    const TViewNotification record =
        MakeViewNotificationEx(vnValueChanged, document, 0, nullptr, -1, FProject);
    // The node is told twice with the same record, once while the document is modified and once
    // after the save. It reads the document's state itself, and the second notice starts the
    // icon's interval.
    document->SetModified();
    item->ViewNotify(record);
    document->Save();
    item->ViewNotify(record);
    QPixmap canvas(100, 100);
    QPainter painter(&canvas);
    const QRect text(40, 10, 50, 16);
    now = now.addMSecs(400);
    EXPECT_TRUE(FNavigator->DrawSaveIcon(painter, FRoot, text));
    auto* timer = qobject_cast<QTimer*>(item->SaveIconTimer());
    ASSERT_NE(timer, nullptr);
    // The icon shows for 1000 ms. After 400 of them, drawing it sets the timer to the remaining
    // 600.
    EXPECT_EQ(timer->interval(), 600);
    // Exactly 1000 ms after the save the interval is over, and this draw also clears the stored
    // end time.
    now = now.addMSecs(600);
    EXPECT_FALSE(FNavigator->DrawSaveIcon(painter, FRoot, text));
    EXPECT_FALSE(item->SaveIconEnd().isValid());
    EXPECT_FALSE(FNavigator->DrawSaveIcon(painter, UnitsNode(), text));
    TTreeViewProjectNode::SetClock({});
}

TEST_F(Navigator, TheIdleTickReachesEveryLivingNodeFrame) {
    TTreeNode* first = AddItem(new TCountedItem, "A");
    TTreeNode* second = AddItem(new TCountedItem, "B");
    Select(first);
    Select(second);
    int ticks = 0;
    // Selecting B has hidden A's frame but not destroyed it, so both frames can receive the tick.
    for (TTreeNode* node : {first, second})
        node->Item()->View()->SetOnIdleMessage([&](QObject*) { ++ticks; });
    SendWindowMessage(FNavigator, WM_IDLE_TICK);
    EXPECT_EQ(ticks, 2) << "shown or not";
}

TEST_F(Navigator, TheProjectNodeKeepsTheProjectsTrafficAnalyserAndRouter) {
    auto* item = qobject_cast<TTreeViewProjectNode*>(FRoot->Item());
    ASSERT_NE(item, nullptr);
    TProjectAnalyser* analyser = item->Analyser();
    ASSERT_NE(analyser, nullptr);
    EXPECT_EQ(analyser->Project(), FProject);
    EXPECT_EQ(analyser->FrameView(), FNavigator);
    EXPECT_TRUE(FProject->GetViews("ProjectAnalyser").contains(analyser));
    ASSERT_EQ(analyser->ViewRegister()->Count(), 1);
    EXPECT_EQ(analyser->ViewRegister()->Items(0), item) << "the node is the analyser's viewer";
    ASSERT_NE(item->AutoRouter(), nullptr);
    EXPECT_EQ(item->AutoRouter()->Project(), FProject);

    FQueries.clear();
    FNavigator->CloseProject(FRoot);
    // Destroys what the close has put off, now that the project no longer exists, so a late use of
    // the project would show up inside this test.
    DeleteLaterNow();
    EXPECT_EQ(FNavigator->GetProjectCount(), 0) << "closing frees the project before the node's analyser";
}

TEST_F(Navigator, AReplacedUnitsNodeTakesTheOldPlaceAndIsSelected) {
    TUnits* units = FProject->Units();
    for (const char* name : {"U0", "U1", "U2"})
        units->AddNewUnit("D8B")->SetUnitName(nullptr, name);
    TUnitBase* old = units->FindUnitByName("U1");
    std::unique_ptr<TUnitBase> replacement = units->CreateUnit("D8B");
    replacement->StoreUnitName("New");
    // Taken before the call, because ReplaceUnit receives the unique_ptr by reference and moves
    // the unit into the list. The old unit comes back in the result, owned by the caller.
    TUnitBase* added = replacement.get();
    std::unique_ptr<TUnitBase> returned = units->ReplaceUnit(old, replacement);
    ASSERT_EQ(returned.get(), old);
    QStringList texts;
    for (int i = 0; i < UnitsNode()->childCount(); ++i)
        texts.append(UnitsNode()->child(i)->text(0));
    EXPECT_EQ(texts, QStringList({"U0", "New", "U2"}));
    auto* current = AsTreeNode(FNavigator->TreeView->currentItem());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Item()->Object(), added);
    // Frees the old unit while the navigator is still alive, then runs the deferred deletions,
    // which must not need the unit any more.
    returned.reset();
    DeleteLaterNow();
}

TEST_F(Navigator, DeleteUnitAsksDeletesAndSaves) {
    TUnits* units = FProject->Units();
    for (const char* name : {"U0", "U1", "U2"})
        units->AddNewUnit("D8B")->SetUnitName(nullptr, name);
    RunPosted();
    const QString path = FProject->GetXMLProject()->FileName();
    // Opening the popup tells the navigator which node the delete command is for. The choice
    // outlasts the hiding and the first, refused click.
    FNavigator->ShowPopupFor(AsTreeNode(UnitsNode()->child(1)), QPoint());
    FNavigator->PopupMenu->hide();

    // Queued before the click, because the question is answered while the click is being handled.
    FUi.QueueResult(mrNo);
    FNavigator->Pum_DeleteUnitClick();
    EXPECT_EQ(UnitsNode()->childCount(), 3);
    EXPECT_EQ(FUi.Texts(TMsgDlgType::Confirmation),
              QStringList({"Are you sure you want to delete unit 'U1' from this project?"}));

    FUi.QueueResult(mrYes);
    FNavigator->Pum_DeleteUnitClick();
    EXPECT_EQ(units->Count(), 2);
    ASSERT_EQ(UnitsNode()->childCount(), 2);
    EXPECT_EQ(UnitsNode()->child(1)->text(0), "U2");
    RunPosted();
    DeleteLaterNow();
    FNavigator->WaitForSaves();
    const QString text = FileText(path);
    // Searched with its quotes, so only the whole name matches and not a part of some longer text.
    EXPECT_TRUE(text.contains("\"U2\""));
    EXPECT_FALSE(text.contains("\"U1\""));
}

TEST_F(Navigator, ProjectsOfOneNameAreToldApartByTheirFiles) {
    std::unique_ptr<TProject> other = NewProject("Q");
    other->SetName(QStringLiteral("P"));
    // The test still owns the second project here, so an early end at the next check frees it.
    // Ownership is given up only just before the close.
    TTreeNode* otherRoot = FNavigator->AddProject(other.get());
    ASSERT_NE(otherRoot, nullptr);
    EXPECT_EQ(otherRoot->text(0), FRoot->text(0));
    EXPECT_EQ(FRoot->toolTip(0), QDir::toNativeSeparators(FProject->GetFileName()));
    EXPECT_EQ(otherRoot->toolTip(0), QDir::toNativeSeparators(other->GetFileName()));
    EXPECT_NE(FRoot->toolTip(0), otherRoot->toolTip(0));
    EXPECT_TRUE(UnitsNode()->toolTip(0).isEmpty()) << "only the projects' nodes";
    // The navigator frees a project it closes.
    other.release();
    EXPECT_TRUE(FNavigator->CloseProject(otherRoot));
    DeleteLaterNow();
}

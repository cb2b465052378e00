/*
 * Checks the table manager frame over a list of records: its controls, adding, deleting, the
 * default record, moving and copying. Build makes the frame from a named definition over FRows,
 * Put fills the list and Select marks grid rows, after which the tests call the frame's commands
 * directly. Results are read from the list, from the grid and from the messages recorded in Ui, so
 * that the three can be seen to agree. Grid rows are one higher than list indexes because row 0
 * holds the heading. The last test uses a parameter list frame with its own row classes instead.
 */
#include "TableTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/ConfigObjectTableView.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "objectmodel/BooleanField.h"
#include "platform/WindowMessage.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameViewParameterListEdit.h"
#include "views/FrameViewTableManager.h"
#include "views/GridViewItemObject.h"
#include "views/GridsOverride.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// The heading and data rows of the record list: one column, the record's name.
class TRecordHeading : public TListViewItem {
    T_DECLARE_CLASS(TRecordHeading)
public:
    void BuildFieldIDs() override {
        TListViewItem::BuildFieldIDs();
        AddFieldID(0, 0, "Name");
    }
    QString GetColumnTitle(int, int) override { return QStringLiteral("Name"); }
};
// Derives from the heading to share its field IDs and column title; InitItem clears the heading
// flag and GetCellText reads the name from the viewed record.
class TRecordRow : public TRecordHeading {
    T_DECLARE_CLASS(TRecordRow)
public:
    void InitItem() override { SetHeading(false); }
    QString GetCellText(int, int) override {
        TObjectBasic* record = AsObjectBasic(ViewedObject());
        return record ? record->FindField("Name")->GetValueStr() : QString();
    }
};
T_DEFINE_LIST_ITEM_CLASS(TRecordHeading, TListViewItem)
T_DEFINE_LIST_ITEM_CLASS(TRecordRow, TRecordHeading)

// A parameter list whose notifications go to the table base, as the list frames built on it do.
class TFrame_ViewParameterProbe : public TFrame_ViewParamterListEdit {
    T_DECLARE_CLASS(TFrame_ViewParameterProbe)
public:
    void ViewNotify(const TViewNotification& record) override {
        HandleListNotification(record, FrameTable());
    }
};
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewParameterProbe, TFrame_ViewParamterListEdit)

class TableManager : public TableTest {
protected:
    // Tests that put the result in a unique_ptr destroy the frame when the test body ends, while
    // FHost still exists.
    TFrame_ViewTableManager* Build(const QString& id) {
        return TFrame_View::BuildForDefinition<TFrame_ViewTableManager>(&FHost, nullptr, FRows,
                                                                        View("FrameView", id));
    }
    // Selects the grid rows of the records (multi-select in the result table).
    static void Select(TFrame_ViewTableManager* table, const QList<int>& rows) {
        // Rows are grid rows counted from 1, and the list must not be empty because first() is
        // taken. Multi-select is set before the further rows are toggled, so that they join the
        // first one instead of replacing it.
        TGridViewItem* item = table->GridItem();
        item->SetSelectable(true);
        item->ResultTable()->SetMultiSelect(true);
        item->SelectRow(rows.first());
        for (int row : rows.mid(1))
            item->ToggleRowSelection(row);
    }
    static bool IsDefault(TObject* record) {
        return AsFieldBoolean(AsObjectBasic(record)->FindField("IsDefault"))->GetAsBoolean();
    }
    QStringList Information() const { return Ui.Texts(TMsgDlgType::Information); }
    QStringList Errors() const { return Ui.Texts(TMsgDlgType::Error); }
    static QStringList RowTexts(TFrame_ViewTableManager* table, int column) {
        QStringList texts;
        for (int row = 1; row < table->GridItem()->GetRowCount(); ++row)
            texts.append(table->GridItem()->GetLineCellText(row, 0, column));
        return texts;
    }

    QWidget FHost;
};

} // namespace

TEST_F(TableManager, ControlsAndTheGridFollowTheDefinition) {
    Put("b");
    Put("a");
    TFrame_ViewTableManager* table = Build("Manager");
    const struct {
        const char* name;
        const char* caption;
        bool visible;
    } buttons[] = {{"BitBtn_Add", "&Add", true},
                   {"BitBtn_Edit", "&Edit", true},
                   {"BitBtn_Delete", "&Delete", true},
                   {"BitBtn_MoveUp", "Move U&p", true},
                   {"BitBtn_MoveDown", "Move Do&wn", true},
                   {"BitBtn_Default", "Set as Default", true}};
    for (const auto& b : buttons) {
        const auto* button = table->findChild<QPushButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.caption);
        // The table is never shown, so isVisible would be false here. isVisibleTo asks whether the
        // button would appear if the table did.
        EXPECT_EQ(button->isVisibleTo(table), b.visible) << b.name;
    }
    const QStringList items = {"pum_Default", "pum_Add",    "pum_Edit",
                               "pum_Delete",  "pum_MoveUp", "pum_MoveDown"};
    const QStringList captions = {"Set as De&fault", "&Add", "&Edit", "&Delete", "Move U&p", "Move Do&wn"};
    ASSERT_NE(table->findChild<QMenu*>("PopupMenu_DrawGrid"), nullptr);
    for (int i = 0; i < items.size(); ++i) {
        const auto* item = table->findChild<QAction*>(items[i]);
        ASSERT_NE(item, nullptr) << items[i].toStdString();
        EXPECT_EQ(item->text(), captions[i]);
    }
    EXPECT_EQ(table->findChild<QLabel*>("Label_Caption")->text(), "Records");
    EXPECT_TRUE(table->findChild<QFrame*>("Panel_Heading")->isVisibleTo(table));
    EXPECT_NE(table->findChild<TFrame_DrawGrid*>("Frame_Table"), nullptr);
    EXPECT_NE(table->findChild<QFrame*>("Panel_ForceScrollBars"), nullptr);

    EXPECT_TRUE(table->MoveResorts());
    EXPECT_TRUE(table->FrameTable()->SortOnHeadingClick());
    // Two records and the heading make three rows. The one fixed column is column 0, which is why
    // the names are read from column 1.
    EXPECT_EQ(table->FrameTable()->DrawGrid()->RowCount(), 3);
    EXPECT_EQ(table->FrameTable()->DrawGrid()->FixedCols(), 1);
    EXPECT_EQ(RowTexts(table, 1), QStringList({"b", "a"}));
    // The definition's sort runs on the first idle tick.
    SendWindowMessage(table, WM_IDLE_TICK);
    EXPECT_EQ(RowTexts(table, 1), QStringList({"a", "b"}));
}

TEST_F(TableManager, TheFirstRecordAddedBecomesTheDefault) {
    TFrame_ViewTableManager* table = Build("Manager");
    // The name is static and is taken by the form that Add opens, so it must be set before the
    // call.
    TForm_ViewAddOne::NextName = "first";
    table->Add();
    ASSERT_EQ(FRows->Count(), 1);
    EXPECT_TRUE(IsDefault(FRows->GetItem(0)));
    // The result table counts records alone, while the grid's row count includes the heading: 1
    // against 2.
    EXPECT_EQ(table->GridItem()->ResultTable()->Count(), 1);
    EXPECT_EQ(table->FrameTable()->DrawGrid()->RowCount(), 2);

    TForm_ViewAddOne::NextName = "second";
    table->Add();
    ASSERT_EQ(FRows->Count(), 2);
    EXPECT_TRUE(IsDefault(FRows->GetItem(0)));
    EXPECT_FALSE(IsDefault(FRows->GetItem(1)));
    EXPECT_EQ(RowTexts(table, 1), QStringList({"first", "second"}));
}

TEST_F(TableManager, LockedRecordsAreCountedAndTheOthersDeletedAfterConfirmation) {
    // The wording depends on how many of the selected records are locked: a single one, all of
    // them (no number given), or several among others, as in the third case with 3 of 4.
    const struct {
        QList<bool> locked;
        QString message;
        QStringList left;
    } cases[] = {
        {{false, true, false}, "1 selected record is locked and may not be deleted.", {"r1"}},
        {{true, true}, "Selected records are locked and may not be deleted.", {"r0", "r1"}},
        {{true, false, true, true},
         "3 selected records are locked and can not be deleted.",
         {"r0", "r2", "r3"}},
    };
    for (const auto& c : cases) {
        while (FRows->Count() > 0)
            FRows->FreeItemAt(0, false, nullptr, false);
        QList<int> rows;
        for (int i = 0; i < c.locked.size(); ++i) {
            Put("r" + QString::number(i), false, c.locked[i]);
            rows.append(i + 1);
        }
        Ui.Clear();
        // Created inside the loop, so that the table is gone before the next round empties the
        // list it views.
        std::unique_ptr<TFrame_ViewTableManager> table(Build("Manager"));
        Select(table.get(), rows);
        // No answer is queued, yet the unlocked records are expected to go, so a confirmation
        // without a queued answer counts as agreed. In the third case one confirmation and one
        // locked message make 2 requests.
        table->Delete();
        EXPECT_EQ(Information(), QStringList({c.message}));
        EXPECT_EQ(Names(), c.left);
        const int unlocked = int(c.locked.count(false));
        EXPECT_EQ(Ui.Requests().size(), unlocked + 1); // one confirmation per deleted record
        EXPECT_EQ(table->GridItem()->ResultTable()->Count(), c.left.size());
    }
}

TEST_F(TableManager, AMissingLockFieldIsReportedAndTheRecordDeletedAsUnlocked) {
    Put("a");
    std::unique_ptr<TFrame_ViewTableManager> table(Build("MissingLock"));
    Select(table.get(), {1});
    // The definition names a lock field that the records do not have. That gives one error, and
    // the delete still goes ahead.
    table->Delete();
    EXPECT_EQ(Errors(), QStringList({"Error: Lock field not found 'Nowhere'"}));
    EXPECT_TRUE(Information().isEmpty());
    EXPECT_TRUE(Names().isEmpty());
}

TEST_F(TableManager, TheDeleteScriptDecidesButNeverForTheDefaultRecord) {
    Put("default", true);
    Put("plain");
    std::unique_ptr<TFrame_ViewTableManager> table(Build("Scripted"));
    // The test changes the script's decision through its function "Answer". The first flag allows
    // the delete outright; the second asks for a confirmation when the first is false. Until
    // "Answer" is called, the script allows without asking.
    TScriptInterface* script = View("FrameView", "Scripted")->Script()->ScriptInterface();

    // The script allows without confirmation: the default record stays, the other goes at once.
    Select(table.get(), {1, 2});
    table->Delete();
    EXPECT_EQ(Information(), QStringList({"Default record may not be deleted"}));
    EXPECT_EQ(Names(), QStringList({"default"}));
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Confirmation).size(), 0);

    // Neither allowed nor confirmed: the record stays without a word.
    Put("kept");
    // "kept" was put in the list after the table was built, so the rows are reloaded before grid
    // row 2 is selected.
    table->GridItem()->ReloadRows();
    script->RunFunction(nullptr, "Answer", {false, false});
    Ui.Clear();
    Select(table.get(), {2});
    table->Delete();
    EXPECT_TRUE(Ui.Requests().isEmpty());
    EXPECT_EQ(Names(), QStringList({"default", "kept"}));

    // Confirmation asked for: the list's own question decides.
    script->RunFunction(nullptr, "Answer", {false, true});
    Ui.QueueResult(mrCancel);
    // Row 2 is still selected, as the refused delete removed nothing. The queued mrCancel must
    // therefore keep the record.
    table->Delete();
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Confirmation), QStringList({"Delete the selected item?"}));
    EXPECT_EQ(Names(), QStringList({"default", "kept"}));
}

TEST_F(TableManager, SetAsDefaultMovesTheDefaultAndAMoveKeepsTheRecordSelected) {
    Put("a", true);
    Put("b");
    Put("c");
    std::unique_ptr<TFrame_ViewTableManager> table(Build("Manager"));
    TFrame_DrawGrid* grid = table->FrameTable();
    grid->SelectObjectRow(FRows->GetItem(1));
    table->SetAsDefault();
    EXPECT_FALSE(IsDefault(FRows->GetItem(0)));
    EXPECT_TRUE(IsDefault(FRows->GetItem(1)));

    // The pointer is kept because the record's index changes with the move.
    TObject* moved = FRows->GetItem(1);
    table->MoveDown();
    EXPECT_EQ(Names(), QStringList({"a", "c", "b"}));
    EXPECT_EQ(RowTexts(table.get(), 1), QStringList({"a", "c", "b"}));
    // "b" is now at index 2, which is grid row 3.
    EXPECT_EQ(grid->DrawGrid()->Row(), 3);
    EXPECT_EQ(grid->CurrentObject(), moved);
    table->MoveUp();
    // The second move works on the same record only because the selection followed the first: a,
    // c, b becomes a, b, c and then b, a, c.
    table->MoveUp();
    EXPECT_EQ(Names(), QStringList({"b", "a", "c"}));
    EXPECT_EQ(grid->DrawGrid()->Row(), 1);
}

TEST_F(TableManager, TwoDoubleClicksOnTheButtonPanelWithinFourSecondsCopyTheTable) {
    Put("a");
    Put("b");
    std::unique_ptr<TFrame_ViewTableManager> table(Build("Manager"));
    qint64 now = 1000000;
    // The test supplies the time in milliseconds. The clicks come at 1000000, 1005000 and 1009000:
    // the first gap of 5000 is too long, but the late click starts a new pair, and a gap of
    // exactly 4000 still counts.
    table->SetClock([&now] { return now; });
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    auto* panel = table->findChild<QFrame*>("Panel_Control");
    QTest::mouseDClick(panel, Qt::LeftButton);
    EXPECT_EQ(clipboard->text(), "before");
    now += 5000;
    table->PanelControlDblClick();
    EXPECT_EQ(clipboard->text(), "before"); // the first one was too long ago
    now += 4000;
    QTest::mouseDClick(panel, Qt::LeftButton);
    // Lines are joined by CR LF with none at the end. The fixed column has the heading "#" and
    // empty cells, hence the leading commas.
    EXPECT_EQ(clipboard->text(), "#,Name\r\n,a\r\n,b");
}

TEST_F(TableManager, TheFrameIsRegisteredAndBuiltByItsDefinitionType) {
    EXPECT_EQ(FindViewClass("TFrame_ViewTableManager"), &TFrame_ViewTableManager::ClassRef());
    EXPECT_EQ(FindViewClass("TGridViewItem"), &TGridViewItem::ClassRef());
    // Declared before the items, so it is still alive when their unique_ptrs delete them.
    QObject owner;
    std::unique_ptr<QObject> item(FRows->CreateListViewDataItem(&owner, 4));
    EXPECT_EQ(item, nullptr); // the records name no row class
    FRows->SetListViewItemClass(&TGridViewItem::ClassRef());
    std::unique_ptr<QObject> grid(FRows->CreateListViewItem(&owner, 0));
    ASSERT_NE(AsGridViewItem(grid.get()), nullptr);
    EXPECT_EQ(AsGridViewItem(grid.get())->Owner(), &owner);
}

TEST_F(TableManager, ARowListFollowsTheListsNotifications) {
    // The list names the class for the heading, and each record names the class for its own row.
    FRows->SetListViewItemClass(&TRecordHeading::ClassRef());
    for (const char* name : {"a", "b"})
        Put(name)->SetListViewDataItemClass(&TRecordRow::ClassRef());
    std::unique_ptr<TFrame_ViewParamterListEdit> table(
        TFrame_View::BuildForObject<TFrame_ViewParameterProbe>(&FHost, FRows));
    ASSERT_NE(table->findChild<QPushButton*>("BitBtn_Edit"), nullptr);
    TFrame_DrawGrid* grid = table->FrameTable();
    // This makes rows for the records already in the list. Registering then connects the frame to
    // the list, so the add and delete below reach the grid without another build.
    table->BuildFromList(grid);
    table->RegisterViewedObject();
    ASSERT_EQ(grid->Rows().Count(), 3);
    EXPECT_TRUE(grid->GetRowItem(0)->IsHeading());
    EXPECT_EQ(grid->GetRowItem(2)->Index(), 1);
    EXPECT_EQ(grid->DrawGrid()->RowCount(), 3);

    std::unique_ptr<TObjectBase> item = FRows->CreateItem();
    item->FindField("Name")->SetValueStr("c");
    // Set before the record is added, because the grid makes its row during AddObject and needs
    // the class by then.
    item->SetListViewDataItemClass(&TRecordRow::ClassRef());
    // The list takes ownership here, leaving item empty. The returned pointer is what identifies
    // the record from now on.
    TObject* added = FRows->AddObject(std::move(item), false);
    ASSERT_EQ(grid->Rows().Count(), 4);
    EXPECT_EQ(grid->GetRowItem(3)->ViewedObject(), added);
    EXPECT_EQ(grid->DrawGrid()->RowCount(), 4);

    FRows->DeleteItem(nullptr, FRows->GetItem(0), false);
    ASSERT_EQ(grid->Rows().Count(), 3);
    // Removing "a" moves the rows up by one: "c" goes from row 3 to 2 and "b" to row 1.
    EXPECT_EQ(grid->RowOfObject(added), 2);
    EXPECT_EQ(grid->GetRowItem(1)->GetCellText(1, 0), "b");
}

// The "Mapping" dialog's address cells through the program's own "I/O Selector": Write, Read and
// Gather/Scatter mappings to another unit and to this unit, as a user makes them.
#include "MappingEditorsTestSupport.h"

#include "shell/support/MappingSteps.h"

#include "definitions/ClassListRegisterer.h"
#include "mappings/Mappings2Object.h"
#include "mappings/gui/FormViewMapping.h"
#include "mappings/gui/FrameViewIOAssociation.h"
#include "mappings/gui/FrameViewMappingsEdit.h"
#include "mappings/gui/GridViewIOAssociation.h"
#include "shell/gui/FormViewUnitIOSelector.h"
#include "views/GridsOverride.h"

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

class MappingAddressCells : public MappingEditors {
protected:
    void SetUp() override {
        // The base set-up runs first, so that the selector registration below comes after whatever
        // the base has registered.
        MappingEditors::SetUp();
        // The program's selector in place of the editors' stand-in.
        TMappingsIOSelector::Uninstall();
        RegisterViewClass(TForm_ViewUnitIOSelector::ClassRef());
    }
};

// Gives the test the dialog's own type, and so its frames and buttons as members. The check is
// EXPECT_NE because gtest's fatal assertions return without a value and don't compile in a
// function that returns a reference.
TForm_ViewMapping& AddressCellsDialog(TModalWindow& window) {
    auto* form = qobject_cast<TForm_ViewMapping*>(&window.Widget());
    EXPECT_NE(form, nullptr);
    return *form;
}

// Row 1 of the grid holds the first register pair, the one that a saved mapping gives back under
// index 0.
QString AddressCell(TForm_ViewMapping& form, int field) {
    return form.Frame_IOAssociation->AssociationItem()->GetCellText(1, field);
}

// One mapping to make in the dialog. Local and Remote are the numbers applied in the selector and
// later expected in the cell, in the mapping object and in the project file.
struct TAddressCase {
    const char* Name;
    int TypeIndex;   // of "Write", "Gather/Scatter", "Read"
    bool ToThisUnit; // else B's radio
    std::int32_t Local;
    std::int32_t Remote;
};

} // namespace

// Adds six mappings through the same table, one dialog after the other, and compares the objects
// and the files once the last dialog has closed.
TEST_F(MappingAddressCells, EachKindTakesItsRegistersFromTheAddressCellsSelectorIntoTheFiles) {
    // The source side takes a number above 10000 and the sink side a small one: a write sends
    // local 10001 to remote 1, a read brings remote 10003 into local 3. No number occurs twice, so
    // swapped sides or rows show up in the checks.
    const QList<TAddressCase> cases = {
        {"write to B", 0, false, 10001, 1},          {"write to this unit", 0, true, 10002, 2},
        {"read from B", 2, false, 3, 10003},         {"read from this unit", 2, true, 4, 10004},
        {"gather/scatter to B", 1, false, 10005, 5}, {"gather/scatter to this unit", 1, true, 10006, 6},
    };
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    for (const TAddressCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList localPages;
        QStringList remotePages;
        // The handler has to be in place before BitBtn_Add is pressed further down, because it
        // does its work while the dialog is open. Acted() then tells whether it ran.
        const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
            TForm_ViewMapping& form = AddressCellsDialog(window);
            // Type and destination come before the registers: the type decides which side is the
            // source and so which pages are offered, and the remote cell needs a destination unit
            // to pick from.
            window.Choose(QStringLiteral("ComboBox_MappingType"), c.TypeIndex);
            // Entry 0 is this unit. B's radio is looked up by the unit's name instead of by a
            // fixed position.
            window.Choose(QStringLiteral("ComboBox_Destination"),
                          c.ToThisUnit ? 0 : MappingDialogRadioEntry(form, QStringLiteral("B")));
            // The dialog takes names of up to 31 characters. The longest one here, "gather/scatter
            // to this unit", has 27 and goes in uncut; the expected name below is cut the same
            // way.
            window.Enter(QStringLiteral("Edit_MappingName"), QString::fromLatin1(c.Name).left(31));
            // Row 1, column 1 is the local address and column 4 the remote one. The page names
            // that come back are kept outside the handler, to be compared when the dialog is gone.
            localPages = MappingDialogSelectRegister(
                form, 1, 1, c.Local,
                c.TypeIndex == 0 && !c.ToThisUnit ? QStringLiteral("IOSelectorMappingSource") : QString());
            remotePages = MappingDialogSelectRegister(form, 1, 4, c.Remote);
            EXPECT_EQ(AddressCell(form, TIOAssociationBaseView::fidLocalAddress), QString::number(c.Local));
            EXPECT_EQ(AddressCell(form, TIOAssociationBaseView::fidRemoteAddress), QString::number(c.Remote));
            EXPECT_TRUE(form.BitBtn_OK->isEnabled());
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        Press(*table, QStringLiteral("BitBtn_Add"));
        // If the handler did not run, both page lists are empty and the comparisons below would
        // fail for a misleading reason, so the test ends here.
        ASSERT_TRUE(dialog.Acted());
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
        // The source side offers the inputs besides the outputs that the sink side offers.
        const QStringList& source = c.TypeIndex == 2 ? remotePages : localPages;
        // For Read (index 2) the data comes from the remote register, so the remote pages are the
        // source and the local ones the sink. For the other two types it is the other way round.
        const QStringList& sink = c.TypeIndex == 2 ? localPages : remotePages;
        EXPECT_FALSE(sink.isEmpty());
        EXPECT_GT(source.size(), sink.size()) << source.join('|').toStdString();
        for (const QString& page : sink)
            EXPECT_TRUE(source.contains(page)) << page.toStdString();
        qDebug() << source << sink;
    }
    TMappings2* lists = UnitA->Mappings();
    // Compares one mapping in memory and in A's project file. The file's texts are taken in row
    // order, and value(index) gives an empty string for a missing row, which fails the comparison
    // instead of reading past the end. ASSERT_NE leaves just this call, so the remaining mappings
    // are still checked.
    const auto expectMapping = [&](TMappingList* list, int index, const TAddressCase& c,
                                   const QString& element, const QString& localTag,
                                   const QString& remoteTag) {
        SCOPED_TRACE(c.Name);
        TMapping2* mapping = list->Mapping(index);
        ASSERT_NE(mapping, nullptr);
        EXPECT_EQ(mapping->GetName(), QString::fromLatin1(c.Name).left(31));
        EXPECT_EQ(mapping->GetLocalRegister(0), c.Local);
        EXPECT_EQ(mapping->GetRemoteRegister(0), c.Remote);
        EXPECT_EQ(
            ProjectFileTexts(QStringLiteral("A"), "KAVROMesh/" + element + "/tr/" + localTag).value(index),
            QString::number(c.Local));
        EXPECT_EQ(
            ProjectFileTexts(QStringLiteral("A"), "KAVROMesh/" + element + "/tr/" + remoteTag).value(index),
            QString::number(c.Remote));
    };
    // Each kind has its own list, so the index starts again at 0 per kind: cases[2], the third
    // mapping made, is entry 0 of the read list.
    expectMapping(lists->BlockWriteMeshList(), 0, cases[0], "WriteMapping", "FirstLocalReg",
                  "FirstRemoteReg");
    expectMapping(lists->BlockWriteMeshList(), 1, cases[1], "WriteMapping", "FirstLocalReg",
                  "FirstRemoteReg");
    expectMapping(lists->BlockReadMeshList(), 0, cases[2], "ReadMapping", "FirstLocalReg", "FirstRemoteReg");
    expectMapping(lists->BlockReadMeshList(), 1, cases[3], "ReadMapping", "FirstLocalReg", "FirstRemoteReg");
    // Gather/scatter rows number their register tags from 1, so pair 0 of the mapping is found
    // under LReg1 and RReg1.
    expectMapping(lists->GatherScatterMeshList(), 0, cases[4], "ScatterMapping", "LReg1", "RReg1");
    expectMapping(lists->GatherScatterMeshList(), 1, cases[5], "ScatterMapping", "LReg1", "RReg1");
    // Printed for the reader of the test log; no expectation depends on this output.
    for (int column = 0; column < 10; ++column)
        qDebug() << column << Column(*table, column);
    qDebug().noquote() << ModuleFile(*UnitA);
}

// Picks a local register for the first type, changes the type while that cell is still the current
// one, and picks again in the same cell. The second pick must open one selector that offers what
// the new type allows.
TEST_F(MappingAddressCells, AfterATypeChangeTheCurrentCellOpensOneSelectorWithTheNewTypesRegisters) {
    struct TTypeChange {
        const char* Name;
        int FirstType;
        int SecondType;
        std::int32_t Local;
        std::int32_t Remote;
    };
    // The numbers fit the second type. After the change to Read, local 3 is the sink and remote
    // 10002 the source; after the change to Write, local 10003 is the source and remote 4 the
    // sink.
    const QList<TTypeChange> changes = {{"write, then read", 0, 2, 3, 10002},
                                        {"read, then write", 2, 0, 10003, 4}};
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    for (const TTypeChange& change : changes) {
        SCOPED_TRACE(change.Name);
        const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
            TForm_ViewMapping& form = AddressCellsDialog(window);
            window.Choose(QStringLiteral("ComboBox_MappingType"), change.FirstType);
            window.Choose(QStringLiteral("ComboBox_Destination"),
                          MappingDialogRadioEntry(form, QStringLiteral("B")));
            window.Enter(QStringLiteral("Edit_MappingName"), QString::fromLatin1(change.Name));
            // A number that fits the first type: 10001 as the source of a write, 1 as the sink of
            // a read.
            MappingDialogSelectRegister(form, 1, 1, change.FirstType == 0 ? 10001 : 1);
            window.Choose(QStringLiteral("ComboBox_MappingType"), change.SecondType);
            // A selector opened a second time would keep the dialog waiting: end it and fail.
            QTimer guard;
            guard.setSingleShot(true);
            // The form is captured by reference, which holds because the guard is local to the
            // handler: it is destroyed, and its connection with it, before the handler returns and
            // the dialog can go away.
            QObject::connect(&guard, &QTimer::timeout, [&form] {
                for (auto* selector :
                     form.findChildren<QDialog*>(QStringLiteral("Form_ViewUnitIOSelector"))) {
                    ADD_FAILURE() << "the selector opened a second time";
                    selector->reject();
                }
            });
            // Fires five seconds after the default wait for a modal window would have run out, so
            // a selector that is merely slow to appear is not taken for a second one.
            guard.start(TNextModal::DefaultTimeoutMs + 5000);
            EXPECT_FALSE(MappingDialogSelectRegister(form, 1, 1, change.Local).isEmpty());
            EXPECT_FALSE(MappingDialogSelectRegister(form, 1, 4, change.Remote).isEmpty());
            EXPECT_EQ(AddressCell(form, TIOAssociationBaseView::fidLocalAddress),
                      QString::number(change.Local));
            EXPECT_EQ(AddressCell(form, TIOAssociationBaseView::fidRemoteAddress),
                      QString::number(change.Remote));
            SaveScreenshot(window.Widget(), QStringLiteral("MappingDialogAddressCells"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        Press(*table, QStringLiteral("BitBtn_Add"));
        ASSERT_TRUE(dialog.Acted());
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    }
    // Each mapping must be in the list of its second type. With two dialogs confirmed, a count of
    // 1 in both lists also shows that the first type left nothing behind.
    TMappingList* reads = UnitA->Mappings()->BlockReadMeshList();
    TMappingList* writes = UnitA->Mappings()->BlockWriteMeshList();
    ASSERT_EQ(reads->Count(), 1);
    ASSERT_EQ(writes->Count(), 1);
    EXPECT_EQ(reads->Mapping(0)->GetLocalRegister(0), changes[0].Local);
    EXPECT_EQ(reads->Mapping(0)->GetRemoteRegister(0), changes[0].Remote);
    EXPECT_EQ(writes->Mapping(0)->GetLocalRegister(0), changes[1].Local);
    EXPECT_EQ(writes->Mapping(0)->GetRemoteRegister(0), changes[1].Remote);
}

namespace {

// Counts the "I/O Selector" windows that show: the first is answered as told (a register applied, or
// Cancel), every later one is counted and cancelled.
class TSelectorCounter {
public:
    // Polls every 5 ms with a timer, because a timer also fires inside the event loop of a modal
    // selector. The timer is a member, so the connection that captures this ends together with the
    // object.
    explicit TSelectorCounter(std::int32_t applied) : FApplied(applied) {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    int Count() const { return FCount; }

private:
    // The first window found sets FCount to 1 and gets the answer; later ticks that still see it
    // return early. A different window raises the count to 2 and is rejected at once, so it can't
    // hold up the mapping dialog.
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(ShownModalWindow(QStringLiteral("Form_ViewUnitIOSelector")));
        if (!dialog || dialog == FLast)
            return;
        // Remembered before it is answered: the clicks below may let events run, and a nested Poll
        // must not count or answer the same window again.
        FLast = dialog;
        if (++FCount > 1) {
            dialog->reject();
            return;
        }
        const TModalWindow window(*dialog);
        if (FApplied < 0) {
            window.Click(QStringLiteral("BitBtn_Cancel"));
            return;
        }
        window.Enter(QStringLiteral("Edit_Address"), QString::number(FApplied));
        window.Click(QStringLiteral("BitBtn_OK"));
    }

    std::int32_t FApplied;
    QTimer FTimer;
    // A QPointer turns null when its dialog is destroyed, so a later selector created at the same
    // memory address still counts as a new one.
    QPointer<QDialog> FLast;
    int FCount = 0;
};

// Double-clicks the association grid's cell (grid row and column) as the window system delivers it:
// press, release, press with the double click, release.
void DoubleClickAssociationCell(TForm_ViewMapping& form, int row, int column) {
    TDrawGrid* grid = form.Frame_IOAssociation->DrawGrid();
    // CellRect takes the column first, unlike this function's own parameters, and its result is in
    // viewport coordinates, hence the mapping to the top-level window below.
    const QPoint inViewport = grid->CellRect(column, row).center();
    QWidget* top = form.window();
    // Goes to the native window instead of the grid, so Qt itself picks the widget under the
    // pointer for each press, including an editor that the first press may have put over the cell.
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, grid->viewport()->mapTo(top, inViewport));
    RunMainWindowEvents();
}

} // namespace

TEST_F(MappingAddressCells, ADoubleClickOnAnAddressCellOpensOneSelector) {
    struct TDoubleClickCase {
        const char* Name;
        int TypeIndex;        // of "Write", "Gather/Scatter", "Read"
        int Column;           // 1 local address, 4 remote address
        std::int32_t Applied; // -1: Cancel
    };
    // Each of the three types is tried on both address columns, once with a register applied and
    // once with Cancel.
    const QList<TDoubleClickCase> cases = {
        {"write, local, applied", 0, 1, 10001},
        {"write, remote, cancelled", 0, 4, -1},
        {"gather/scatter, local, cancelled", 1, 1, -1},
        {"gather/scatter, remote, applied", 1, 4, 5},
        {"read, local, applied", 2, 1, 3},
        {"read, remote, cancelled", 2, 4, -1},
    };
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    for (const TDoubleClickCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int opened = 0;
        QString cell;
        const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
            TForm_ViewMapping& form = AddressCellsDialog(window);
            window.Choose(QStringLiteral("ComboBox_MappingType"), c.TypeIndex);
            window.Choose(QStringLiteral("ComboBox_Destination"),
                          MappingDialogRadioEntry(form, QStringLiteral("B")));
            // Has to exist before the double click: a selector that opens modally within the click
            // is answered by this object's timer.
            const TSelectorCounter selectors(c.Applied);
            DoubleClickAssociationCell(form, 1, c.Column);
            // On a timeout the macro returns from the handler, opened stays 0 and the comparison
            // after the dialog fails.
            QTRY_VERIFY_WITH_TIMEOUT(selectors.Count() > 0, TNextModal::DefaultTimeoutMs);
            // A second selector would open once the first has closed.
            RunMainWindowEvents();
            opened = selectors.Count();
            cell = AddressCell(form, c.Column == 1 ? TIOAssociationBaseView::fidLocalAddress
                                                   : TIOAssociationBaseView::fidRemoteAddress);
            window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        Press(*table, QStringLiteral("BitBtn_Add"));
        ASSERT_TRUE(dialog.Acted());
        // 0 would mean that the double click opened nothing, 2 that both of its presses opened a
        // selector.
        EXPECT_EQ(opened, 1);
        if (c.Applied >= 0) {
            EXPECT_EQ(cell, QString::number(c.Applied));
        }
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    }
}

/*
 * Tests how the register selectors turn typed text, picks and assigned numbers into a register,
 * and how address ranges decide what is valid. The Selector fixture feeds a combo box with named
 * registers and ranges and logs its callbacks in Events, so a test can compare the resulting
 * register and the order of notifications. An optional link to a spin box covers the count rules,
 * where either control can change the other. Further tests cover the edit variant, the drop-down
 * over a grid cell and the text a cell shows for a register.
 */
#include "TableTestSupport.h"

#include "foundation/gui/SpinEdit.h"
#include "project/UnitClassD8.h"
#include "shell/ApplicationContext.h"
#include "views/CanvasFunctionsIO.h"
#include "views/GridsOverride.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TIORegisterDescription Described(std::int32_t registerNumber, const QString& name) {
    TIORegisterDescription description;
    description.Register = registerNumber;
    description.Name = name;
    description.RegType = 4;
    description.RegsPerValue = 1;
    return description;
}

// A selector over three named registers and a few ranges: 40001-40010 plain words, 40011-40100 words that
// want an even start and an even count, 1-100 bits, 30001-30010 double words that want an odd start.
class Selector : public testing::Test {
protected:
    Selector()
        : FSelector(new TComboBox_IOSelector(&FHost)), FCount(new TSpinEdit(&FHost)), FRanges(nullptr) {
        // Of the three flags after the direction, the first asks for an odd start; the other two
        // ask for an even start and an even count.
        FRanges.AddRange(40001, 40010, DT_Word, IODirOut, false, false, false, {}, {});
        FRanges.AddRange(40011, 40100, DT_Word, IODirOut, false, true, true, {}, {});
        FRanges.AddRange(1, 100, DT_Bit, IODirOut, false, false, false, {}, {});
        FRanges.AddRange(30001, 30010, DT_DWord, IODirIn, true, false, false, {}, {});
        // The order matters to the tests: AO1 is item 0, AO2 item 1 and DO5 item 2.
        FSelector->SetRegisterList({Described(40001, "AO1"), Described(40002, "AO2"), Described(5, "DO5")});
        FSelector->SetRestrictionRanges(FRanges.GetRanges());
        FSelector->OnRegisterCommitted = [this](QObject*) { Events.append("committed"); };
        FSelector->OnTimerCommitted = [this](QObject*) { Events.append("timer"); };
        FSelector->OnSelect = [this](QObject*) { Events.append("select"); };
        FHost.show();
        FSelector->setFocus();
    }
    // Links the count editor as the dialogs do: every change goes to the selector.
    void LinkCount() {
        // The link works both ways: through the editor the selector can step the shown count, and
        // through the signal it learns of each change.
        FSelector->SetCountEditor(FCount);
        QObject::connect(FCount, &QSpinBox::valueChanged, [this](int value) { FSelector->SetCount(value); });
    }
    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < FSelector->count(); ++i)
            items.append(FSelector->itemText(i));
        return items;
    }

    QWidget FHost;
    TComboBox_IOSelector* FSelector;
    TSpinEdit* FCount;
    TIOAddressRestrictionRangeList FRanges;
    QStringList Events;
};

} // namespace

TEST_F(Selector, ATypedRegisterCommitsAfterTheTimerWithoutEnter) {
    QTest::keyClicks(FSelector, "40010");
    // Checked before any events run, so the commit timer has had no chance to fire.
    EXPECT_EQ(FSelector->GetRegister(), 0) << "not yet committed";
    EXPECT_TRUE(Events.isEmpty());
    // Waiting for "timer" is enough for both entries, because "committed" is logged before it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Events.contains("timer"); }, 2000));
    EXPECT_EQ(Events, QStringList({"committed", "timer"})) << "five keys, one commit";
    EXPECT_EQ(FSelector->GetRegister(), 40010);
    EXPECT_EQ(FSelector->currentText(), "40010");
    EXPECT_TRUE(FSelector->Validate());
    EXPECT_EQ(FSelector->LastCommittedText(), "40010");
}

TEST_F(Selector, TextThatIsNoRegisterCommitsAsMinusOneOnEnter) {
    // The second text shows that a negative number is not taken as it stands: -5 commits as -1,
    // just as letters do.
    for (const char* typed : {"abc", "-5"}) {
        // Without this the second text would be typed behind the first, and the first round's
        // events would be counted again.
        FSelector->setEditText({});
        Events.clear();
        QTest::keyClicks(FSelector, typed);
        QTest::keyClick(FSelector, Qt::Key_Return);
        EXPECT_EQ(Events, QStringList({"committed"})) << typed;
        EXPECT_EQ(FSelector->GetRegister(), -1) << typed;
        EXPECT_FALSE(FSelector->Validate());
        EXPECT_EQ(FSelector->Message(), "Invalid selection");
        EXPECT_FALSE(FSelector->CommitTimer()->isActive()) << "Enter stopped the timer";
    }
    FSelector->setEditText(QStringLiteral("AO2"));
    FSelector->CommitText();
    EXPECT_EQ(FSelector->currentIndex(), 1) << "an item's name selects it";
    EXPECT_EQ(FSelector->GetRegister(), 40002);
    // The leading blank is ignored, so the text still matches register 40001.
    FSelector->setEditText(QStringLiteral(" 40001"));
    FSelector->CommitText();
    EXPECT_EQ(FSelector->currentIndex(), 0) << "so does the number of a listed register";
    EXPECT_EQ(FSelector->currentText(), "AO1");
    // Committing does not depend on the ranges: 55555 lies in none of them and still becomes the
    // register. Judging it is left to Validate.
    FSelector->setEditText(QStringLiteral("55555"));
    FSelector->CommitText();
    EXPECT_EQ(FSelector->currentIndex(), -1);
    EXPECT_EQ(FSelector->currentText(), "55555") << "the typed text stays";
    EXPECT_EQ(FSelector->GetRegister(), 55555);
}

TEST_F(Selector, LeavingWithChangedTextCommits) {
    // The focus events go straight to the control, so the test does not depend on the platform
    // activating the window.
    const auto focus = [this](QEvent::Type type) {
        QFocusEvent event(type, Qt::TabFocusReason);
        QApplication::sendEvent(FSelector, &event);
    };
    focus(QEvent::FocusIn);
    QTest::keyClicks(FSelector, "40003");
    focus(QEvent::FocusOut);
    EXPECT_EQ(Events, QStringList({"committed"}));
    EXPECT_EQ(FSelector->GetRegister(), 40003);
    // A second visit without typing: the text equals what was committed last, so Events keeps its
    // single entry.
    focus(QEvent::FocusIn);
    focus(QEvent::FocusOut);
    EXPECT_EQ(Events, QStringList({"committed"})) << "unchanged text is not committed again";
}

TEST_F(Selector, TheRulesFailInTheirOrderAndNeverRaise) {
    LinkCount();
    // The last register is start + count - 1: 40008 x 3 ends at 40010 and fits, while 40008 x 5
    // ends at 40012 and does not. 40099 x 4 also has an odd start in an even-start block, but only
    // the block end is reported, so that rule comes before the parity rules. The two parity rules
    // do not hide each other: 40011 x 3 breaks both and gives both messages, start first. Register
    // 101 lies just past the bit block and belongs to no range.
    struct TCase {
        std::int32_t Start;
        int Count;
        bool Valid;
        const char* Message;
    } cases[] = {
        {0, 1, false, "Invalid selection"},
        {40008, 3, true, ""},
        {40008, 5, false, "Past end of block"},
        {40099, 4, false, "Past end of block"},
        {40012, 4, true, ""},
        {40011, 3, false, "Even Start Address Required\r\nEven Count Required"},
        {40011, 4, false, "Even Start Address Required"},
        {40012, 3, false, "Even Count Required"},
        {100, 1, true, ""},
        {101, 1, false, "Invalid selection"},
        {30001, 2, true, ""},
        {30002, 2, false, "Odd Start Address Required"},
    };
    for (const TCase& c : cases) {
        FSelector->SetRegister(c.Start);
        // While the count is being typed, the selector leaves odd counts alone. Otherwise it would
        // step the 3 at 40012 to an even count, and "Even Count Required" could never be seen.
        FSelector->SetCountTyping(true);
        FCount->SetValue(c.Count);
        // Passed on directly as well, because the spin box sends no signal when its value stays
        // the same, as between registers 100 and 101, which both use 1.
        FSelector->SetCount(c.Count);
        FSelector->SetCountTyping(false);
        EXPECT_EQ(FSelector->Validate(), c.Valid) << c.Start << " x " << c.Count;
        EXPECT_EQ(FSelector->Message(), c.Message) << c.Start << " x " << c.Count;
    }
}

TEST_F(Selector, AnOddCountInAnEvenCountBlockStepsTheCountEditor) {
    LinkCount();
    FSelector->SetRegister(40012);
    // The step follows the direction of the change: 2 to 3 goes on to 4, 6 to 5 goes on to 4, and
    // 8 to 7 goes on to 6. From 2 down to 1 the count stays at 2 instead of reaching 0. With
    // Typing set, the odd number stays as entered.
    struct TCase {
        int From;
        int To;
        bool Typing;
        int Shown;
    } cases[] = {{2, 3, false, 4}, {6, 5, false, 4}, {2, 1, false, 2}, {8, 7, false, 6},
                 {4, 4, false, 4}, {2, 3, true, 3},  {6, 5, true, 5}};
    for (const TCase& c : cases) {
        FCount->SetValue(c.From);
        // The direction is judged from the previous count, so a wrong start value would make the
        // rest of the case meaningless.
        ASSERT_EQ(FSelector->GetCount(), c.From);
        FSelector->SetCountTyping(c.Typing);
        FCount->SetValue(c.To);
        FSelector->SetCountTyping(false);
        EXPECT_EQ(FCount->Value(), c.Shown) << c.From << " to " << c.To;
        EXPECT_EQ(FSelector->GetCount(), c.Shown) << c.From << " to " << c.To;
    }
    FSelector->SetRegister(40002);
    FCount->SetValue(3);
    EXPECT_EQ(FCount->Value(), 3) << "a plain block keeps an odd count";
    // No count is entered here: the change of block alone turns the 3 into 2.
    FSelector->SetRegister(40012);
    EXPECT_EQ(FCount->Value(), 2) << "moving into an even-count block lowers it";
}

TEST_F(Selector, TheListKeepsTheRegisterAndShowsTheNumberOfAnUnlistedOne) {
    FSelector->SetRegister(40002);
    EXPECT_EQ(FSelector->currentText(), "AO2");
    // The register survives the new list, but its place and name come from the new entries: 40002
    // is now item 1, "Second".
    FSelector->SetRegisterList({Described(40009, "X"), Described(40002, "Second")});
    EXPECT_EQ(FSelector->currentIndex(), 1);
    EXPECT_EQ(FSelector->currentText(), "Second");
    // 40005 lies inside the first range but is not in the list, so its number is shown and no item
    // is selected.
    FSelector->SetRegister(40005);
    EXPECT_EQ(FSelector->currentIndex(), -1);
    EXPECT_EQ(FSelector->currentText(), "40005");
    EXPECT_EQ(FSelector->GetRegister(), 40005);
    FSelector->SetRegister(0);
    EXPECT_EQ(FSelector->currentText(), "");
    EXPECT_TRUE(FSelector->IsUnset());
    // 30011 is one past the block 30001-30010. A register set from code shows no text in that
    // case, whereas text typed by the user, such as 55555, stays.
    FSelector->SetRegister(30011);
    EXPECT_EQ(FSelector->currentText(), "") << "out of every range, no number";
}

TEST_F(Selector, RebuildingKeepsTheRegistersOfTheRanges) {
    // 30011 lies in no range, so the rebuild drops AI1; 40001 and 5 each lie in one and keep their
    // order.
    FSelector->SetRegisterList({Described(40001, "AO1"), Described(30011, "AI1"), Described(5, "DO5")});
    FSelector->RebuildRegisterList();
    EXPECT_EQ(Items(), QStringList({"AO1", "DO5"}));
}

TEST_F(Selector, PickingAnItemTakesItsRegisterAndDescriptionsFollowTheItems) {
    FSelector->setCurrentIndex(0);
    // Changing the index from code does not send activated, so the test sends it as a user's pick
    // would. A pick logs "select" and no "committed".
    Q_EMIT FSelector->activated(0);
    EXPECT_EQ(Events, QStringList({"select"}));
    EXPECT_EQ(FSelector->GetRegister(), 40001);
    EXPECT_EQ(FSelector->GetRegisterDescription(1).Name, "AO2");
    EXPECT_FALSE(FSelector->StartsInBitRange(true));
    // Index 5 is past the three items, so it is counted from the start of the first range: 40001 +
    // 5 = 40006.
    const TIORegisterDescription beyond = FSelector->GetRegisterDescription(5);
    EXPECT_EQ(beyond.Register, 40006) << "past the items, built from the ranges";
    EXPECT_TRUE(beyond.Name.isEmpty());
    FSelector->setCurrentIndex(2);
    Q_EMIT FSelector->activated(2);
    // Item 2 is register 5, inside the bit range 1-100.
    EXPECT_TRUE(FSelector->StartsInBitRange(true));
}

TEST_F(Selector, AlignsToTheRightOfItsLabel) {
    QLabel label(QStringLiteral("Register"), &FHost);
    label.setGeometry(10, 40, 60, 15);
    FSelector->AlignToLabel(&label, 5);
    // The label ends at 10 + 60 = 70; with the gap of 5 the selector starts at 75, at the label's
    // top of 40.
    EXPECT_EQ(FSelector->pos(), QPoint(75, 40));
}

TEST(EditSelector, ZeroIsUnsetAndTheTextFollowsTheSelection) {
    QWidget host;
    TIOAddressRestrictionRangeList ranges(nullptr);
    ranges.AddRange(40001, 40010, DT_Word, IODirOut, false, false, false, {}, {});
    auto* edit = new TEdit_IOSelector(&host);
    edit->SetRestrictionRanges(ranges.GetRanges());
    edit->SetRegisterList({Described(40001, "AO1"), Described(40002, "AO2")});
    EXPECT_TRUE(edit->IsUnset());
    EXPECT_EQ(edit->text(), "");
    edit->SetRegister(-1);
    // Unlike a combo box commit, where -1 stands for text that is no register, a -1 set here
    // simply counts as a value.
    EXPECT_FALSE(edit->IsUnset()) << "only 0 is unset here";
    edit->SetRegister(40002);
    EXPECT_EQ(edit->text(), "AO2");
    EXPECT_EQ(edit->GetSelectedIndex(), 1);
    // Unlisted but within 40001-40010: the number is shown and the register is valid.
    edit->SetRegister(40007);
    EXPECT_EQ(edit->text(), "40007");
    EXPECT_TRUE(edit->Validate());
    // The opposite direction: choosing an item sets both the register and the text.
    edit->SetSelectedIndex(0);
    EXPECT_EQ(edit->GetRegister(), 40001);
    EXPECT_EQ(edit->text(), "AO1");
}

TEST(IODropDown, MadeOverTheCellItKeepsItsRegister) {
    QWidget host;
    host.resize(400, 300);
    host.show();
    auto* grid = new TDrawGrid(&host);
    grid->setGeometry(10, 20, 380, 270);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    TDisplayProperties properties;
    properties.HasRect = true;
    properties.Rect = QRect(5, 5, 100, 26);
    // The arguments carry row 2 and column 1, which the getters below must give back; the line
    // starts at 0.
    TComboBoxIODropDown* drop = CreateIODropDownEditor(grid, nullptr, 2, properties, 1);
    EXPECT_EQ(AsComboBoxIODropDown(drop), drop);
    EXPECT_EQ(drop->GetRow(), 2);
    EXPECT_EQ(drop->GetCol(), 1);
    EXPECT_EQ(drop->GetLine(), 0);
    EXPECT_EQ(drop->GetGrid(), grid);
    EXPECT_EQ(drop->ItemHeight(), 21);
    EXPECT_FALSE(drop->isVisible());
    // Set before there is a list, so the register has to be kept until SetRegisterList can match
    // it to "AO2".
    drop->SetRegister(40002);
    EXPECT_EQ(drop->GetRegister(), 40002) << "kept without items";
    drop->SetRegisterList({Described(40001, "AO1"), Described(40002, "AO2")});
    EXPECT_EQ(drop->currentText(), "AO2");
    drop->SetRegister(40001);
    EXPECT_EQ(drop->currentIndex(), 0);
    drop->SetRegister(40009);
    EXPECT_EQ(drop->currentIndex(), -1);
    EXPECT_EQ(drop->GetRegister(), 40009);
    ShowComboEditor(1, grid, drop, properties);
    EXPECT_TRUE(drop->isVisible());
    // Showing the editor replaces the unlisted 40009 with 40002, the register of item 1.
    EXPECT_EQ(drop->GetRegister(), 40002);
}

TEST(RegisterCellText, TheUnitNamesItsRegisters) {
    const TApplicationContext context;
    auto unit = TUnitBase::BuildForType<TUnitD8M>(nullptr, QStringLiteral("D8M"));
    TIORegisterDescription ai;
    // The expected names are read from the unit instead of being written out, so the cases follow
    // the unit's own definitions.
    unit->GetRegisterDescription(30001, ai);
    ASSERT_FALSE(ai.Name.isEmpty());
    TIORegisterDescription pulse;
    unit->GetRegisterDescription(36001, pulse);
    // The "Low" and "High" endings depend on a value that fills two registers: 36001 is its first
    // half and 36002 its second.
    ASSERT_EQ(pulse.RegsPerValue, 2);
    TIORegisterDescription high;
    unit->GetRegisterDescription(36002, high);
    TObject* block = unit.get();
    // Zero and negative registers read "Disabled" only when that is asked for; otherwise 0 is
    // shown as a number. A register the unit does not name, such as 30600, shows its number, and
    // so does 30001 when there is no object to ask.
    struct TCase {
        TObject* Object;
        std::int32_t Register;
        bool ShowDisabled;
        QString Text;
    } cases[] = {
        {block, 0, true, "Disabled"},
        {block, -3, true, "Disabled"},
        {block, 0, false, "0"},
        {block, 30001, true, ai.Name},
        {block, 36001, false, pulse.Name + " - Low"},
        {block, 36002, false, high.Name + " - High"},
        {block, 30600, false, "30600"},
        {block, 55555, false, "55555"},
        {nullptr, 30001, false, "30001"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IORegisterCellText(c.Object, c.Register, c.ShowDisabled), c.Text) << c.Register;
    // Without an object the result is marked as undefined by register -1 rather than by an error.
    const TIORegisterDescription none = GetOwnerUnitRegisterDescription(nullptr, 30001);
    EXPECT_EQ(none.Register, -1);
    EXPECT_EQ(none.RegType, IORegTypeNotDefined);
    EXPECT_EQ(GetOwnerUnitRegisterDescription(block, 30001).Name, ai.Name);
}

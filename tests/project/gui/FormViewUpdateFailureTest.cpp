// A D8M unit's fail-safe blocks, added and edited from its navigator node.
#include "UnitBlockTablesTestSupport.h"

#include "foundation/gui/SpinEdit.h"
#include "platform/XmlDom.h"
#include "project/UpdateFailureObject.h"
#include "project/gui/FrameViewUpdateFailures.h"
#include "views/CanvasFunctionsIO.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// The dialog's controls.
struct TFailSafeForm {
    // Looks up each control by its object name, so the strings must match the form's spelling
    // exactly, including "Label_StatupValRaw". The struct holds a reference and plain pointers
    // into the window, so use it only while the dialog is open.
    explicit TFailSafeForm(TModalWindow& window)
        : Window(window), Selector(window.Find<TComboBox_IOSelector>(QStringLiteral("ComboBox_IOSelector"))),
          Count(window.Find<TSpinEdit>(QStringLiteral("SpinEdit_Count"))),
          TimeOut(window.Find<TSpinEdit>(QStringLiteral("SpinEdit_TimeOut"))),
          Start(window.Find<QComboBox>(QStringLiteral("ComboBox_StartValue"))),
          Fail(window.Find<QComboBox>(QStringLiteral("ComboBox_FailValue"))),
          StartUnits(window.Find<QLabel>(QStringLiteral("Label_StartupUnits"))),
          StartRaw(window.Find<QLabel>(QStringLiteral("Label_StatupValRaw"))),
          FailRaw(window.Find<QLabel>(QStringLiteral("Label_FailValRaw"))),
          Apply(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))) {}
    // Clears the field first, because a second call would otherwise add its digits to the register
    // typed before. Return then ends the entry, and the tests read the value lists and units after
    // it.
    void TypeRegister(const QString& text) const {
        Selector->lineEdit()->clear();
        QTest::keyClicks(Selector, text);
        QTest::keyClick(Selector, Qt::Key_Return);
    }
    // Sends no Return, so the raw labels and the OK state checked afterwards must follow the
    // typing itself. It needs an editable combo: lineEdit() is null on one that is not, which is
    // the state a coil register puts both value lists in.
    static void Type(QComboBox* combo, const QString& text) {
        combo->lineEdit()->clear();
        QTest::keyClicks(combo, text);
    }

    TModalWindow& Window;
    TComboBox_IOSelector* Selector;
    TSpinEdit* Count;
    TSpinEdit* TimeOut;
    QComboBox* Start;
    QComboBox* Fail;
    QLabel* StartUnits;
    QLabel* StartRaw;
    QLabel* FailRaw;
    QPushButton* Apply;
};

class FailSafeBlocks : public UnitBlockTables {
protected:
    TUpdateFailures& Blocks() const { return *Unit->UpdateFailures(); }
    // Runs the action inside the dialog that Add opens and returns whether that dialog ever
    // appeared. False therefore means that Add was refused before a dialog was shown, which the
    // fifty-first block relies on.
    bool AddWith(TFrame_ViewTableManager& table, const std::function<void(TFailSafeForm&)>& action) {
        // The handler has to be in place before the button is pressed, because the modal dialog
        // runs within Press. Both lambda captures are by reference and last until Press has
        // returned.
        const TNextModal dialog(QStringLiteral("Form_ViewUpdateFailure"), [&](TModalWindow& window) {
            TFailSafeForm form(window);
            action(form);
        });
        Press(table, QStringLiteral("BitBtn_Add"));
        return dialog.Acted();
    }
    // The cells of the block's row in the module file's "ConfigTable".
    QStringList ModuleRow(int row) const {
        // Reads the module file again on each call. XPath counts positions from 1, so row 1 is the
        // first block, and a row that does not exist gives an empty list rather than an error.
        TXmlDocument document;
        document.LoadFromText(ModuleFile());
        QStringList cells;
        for (const TXmlNode& cell : document.DocumentElement().SelectNodes(
                 QStringLiteral("group[@name='FailSafe']/table[@name='ConfigTable']/tr[%1]/val").arg(row)))
            cells.append(cell.NodeValue());
        return cells;
    }
};

} // namespace

// Covers the dialog before a register is chosen, the fixed choices a coil brings, and how the
// chosen positions are stored: OFF is index 0 and state 0, ON is index 1 and state 1.
TEST_F(FailSafeBlocks, CoilsChooseOnOffOrInvalid) {
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Fail Safe Blocks"));
    ASSERT_NE(table, nullptr);
    EXPECT_NE(dynamic_cast<TFrame_ViewUpdateFailures*>(table), nullptr);
    EXPECT_TRUE(Column(*table, 0).isEmpty());
    QString caption;
    EXPECT_TRUE(AddWith(*table, [&caption](TFailSafeForm& form) {
        caption = form.Window.Caption();
        // With no register yet, the lists offer the free-entry prompt and "Invalid", the text is
        // empty and OK is disabled.
        EXPECT_EQ(Items(form.Start), QStringList({"Enter Value ...", "Invalid"}));
        EXPECT_EQ(form.Start->currentText(), "");
        EXPECT_FALSE(form.Apply->isEnabled());
        EXPECT_EQ(form.TimeOut->Value(), 0);
        // The limit is in seconds, as the column title says: 172800 / 3600 = 48 hours.
        EXPECT_EQ(form.TimeOut->MaxValue(), 172800);
        form.TypeRegister(QStringLiteral("1"));
        for (QComboBox* combo : {form.Start, form.Fail}) {
            EXPECT_EQ(Items(combo), QStringList({"OFF", "ON", "Invalid"}));
            EXPECT_EQ(combo->currentIndex(), 0);
            EXPECT_FALSE(combo->isEditable());
        }
        // Moves the fail value off its default before the register changes. If the change from
        // coil 1 to coil 2 rebuilt the lists, the index would fall back to 0 and the check below
        // would show it.
        form.Fail->setCurrentIndex(1);
        form.TypeRegister(QStringLiteral("2"));
        EXPECT_EQ(Items(form.Start), QStringList({"OFF", "ON", "Invalid"})) << "another coil keeps them";
        EXPECT_EQ(form.Fail->currentIndex(), 1);
        EXPECT_EQ(form.StartUnits->text(), "");
        form.Count->SetValue(4);
        form.TimeOut->SetValue(30);
        EXPECT_TRUE(form.Apply->isEnabled());
        SaveScreenshot(form.Window.Widget(), QStringLiteral("fail-safe-block-coil"));
        form.Window.Click(QStringLiteral("BitBtn_OK"));
    }));
    // The caption was copied out inside the action, since the form belongs to the open dialog.
    EXPECT_EQ(caption, "Fail Safe Block");
    ASSERT_EQ(Blocks().Count(), 1);
    const TUpdateFailure* block = Blocks().BlockAt(0);
    EXPECT_EQ(block->GetAddress(), 2);
    EXPECT_EQ(block->GetCount(), 4);
    EXPECT_EQ(block->GetTimeOut(), 30);
    // The two flags come from the choices: a startup value other than "Invalid" sets
    // InitialiseAtStartup, and a fail value other than "Invalid" leaves Invalidate false.
    EXPECT_TRUE(block->GetInitialiseAtStartup());
    EXPECT_EQ(block->GetStateStartup(), 0);
    EXPECT_FALSE(block->GetInvalidate());
    EXPECT_EQ(block->GetStateFail(), 1);
    // These indexes are not those of UpdateFailureColumnTitle. The startup and fail values are
    // read here from columns 4 and 5, while their titles have the numbers 8 and 9.
    EXPECT_EQ(Column(*table, 3), QStringList({"30"}));
    EXPECT_EQ(Column(*table, 4), QStringList({"OFF"}));
    EXPECT_EQ(Column(*table, 5), QStringList({"ON"}));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(FailSafeBlocks, AnAnalogueOutputTakesPercentOrInvalid) {
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Fail Safe Blocks"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(AddWith(*table, [](TFailSafeForm& form) {
        // Fills both values for one analogue register first, so that the move to 40010 has
        // something to empty. Coils behave differently: there the choices survive a change to
        // another coil.
        form.TypeRegister(QStringLiteral("40011"));
        TFailSafeForm::Type(form.Start, QStringLiteral("25"));
        TFailSafeForm::Type(form.Fail, QStringLiteral("10"));
        form.TypeRegister(QStringLiteral("40010"));
        EXPECT_EQ(form.Start->currentText(), "") << "another analogue register empties the values";
        EXPECT_EQ(form.Fail->currentText(), "");
        EXPECT_EQ(form.StartUnits->text(), "%");
        TFailSafeForm::Type(form.Start, QStringLiteral("50"));
        EXPECT_EQ(form.StartRaw->text(), "32768");
        // One valid value is not enough; OK stays disabled until both the startup and the fail
        // value are settled.
        EXPECT_FALSE(form.Apply->isEnabled()) << "no fail value yet";
        // Index 0 is the entry prompt and index 1 is "Invalid". Choosing it counts as a complete
        // fail value, although it has no raw number to show.
        form.Fail->setCurrentIndex(1);
        EXPECT_EQ(form.Fail->currentText(), "Invalid");
        EXPECT_EQ(form.FailRaw->text(), "");
        EXPECT_TRUE(form.Apply->isEnabled());
        SaveScreenshot(form.Window.Widget(), QStringLiteral("fail-safe-block-analogue"));
        form.Window.Click(QStringLiteral("BitBtn_OK"));
    }));
    ASSERT_EQ(Blocks().Count(), 1);
    const TUpdateFailure* block = Blocks().BlockAt(0);
    EXPECT_EQ(block->GetStateStartup(), 32768);
    EXPECT_TRUE(block->GetInitialiseAtStartup());
    // "Invalid" is stored as the Invalidate flag together with a fail state of 0, so a 0 in the
    // state alone does not tell whether a real value was chosen.
    EXPECT_TRUE(block->GetInvalidate());
    EXPECT_EQ(block->GetStateFail(), 0);
    EXPECT_EQ(Column(*table, 4), QStringList({"50.000%  (32768)"}));
    EXPECT_EQ(Column(*table, 5), QStringList({"Invalid"}));
    const QStringList cells = ModuleRow(1);
    // Asserted rather than expected, because the at() calls below need the cells to exist.
    ASSERT_EQ(cells.size(), 7);
    EXPECT_EQ(cells.at(0), "40010");
    EXPECT_EQ(cells.at(5), "1");
    EXPECT_EQ(cells.at(6), "0");
    // Lets pending main window events run before the project file's texts are read.
    RunMainWindowEvents();
    EXPECT_EQ(ProjectFileTexts("UpdateFailures/tr/FirstRegister"), QStringList({"40010"}));
    EXPECT_EQ(ProjectFileTexts("UpdateFailures/tr/InvalidateOnFail"), QStringList({"1"}));
}

TEST_F(FailSafeBlocks, EditingShowsTheStoredValuesAndRefusesValuesOutOfRange) {
    // The fail state comes before the startup state in this call: 16384 is the fail value and
    // 49152 the startup value. The flags follow in the same order, false for invalidate and true
    // for initialise at startup, so the dialog shows numbers for both.
    Blocks().AddFailure(nullptr, 40001, 2, 60, 16384, 49152, false, true);
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Fail Safe Blocks"));
    ASSERT_NE(table, nullptr);
    TIORegisterDescription output;
    Unit->GetRegisterDescription(40001, output);
    // The expected texts are in engineering units, so the register needs a real range. With equal
    // ends there would be nothing to scale the raw value to.
    ASSERT_NE(output.EngLow, output.EngHigh);
    EXPECT_EQ(Column(*table, 4).first(), "20.000" + output.Units + "  (49152)");
    SaveScreenshot(*table, QStringLiteral("fail-safe-blocks-table"));
    // Edit works on the selected row, so the block is selected before the button is pressed.
    table->FrameTable()->SelectObjectRow(Blocks().BlockAt(0));
    const TNextModal dialog(QStringLiteral("Form_ViewUpdateFailure"), [&output](TModalWindow& window) {
        const TFailSafeForm form(window);
        EXPECT_EQ(form.Selector->GetRegister(), 40001);
        EXPECT_EQ(form.Count->Value(), 2);
        EXPECT_EQ(form.TimeOut->Value(), 60);
        EXPECT_EQ(form.Start->currentText(), "20.000");
        EXPECT_EQ(form.Fail->currentText(), "4.000");
        EXPECT_EQ(form.StartUnits->text(), output.Units);
        EXPECT_EQ(form.StartRaw->text(), "49152");
        EXPECT_TRUE(form.Apply->isEnabled());
        TFailSafeForm::Type(form.Start, QStringLiteral("1e12"));
        EXPECT_FALSE(form.Apply->isEnabled()) << "outside the stored range";
        // Above the register's own range: refused with the range named.
        const auto* message = window.Find<QLabel>(QStringLiteral("Label_AddressDescription"));
        // 25 is a well-formed number that lies above the register's 4 to 20, so the refusal comes
        // with a message and not just a disabled button.
        TFailSafeForm::Type(form.Start, QStringLiteral("25"));
        EXPECT_FALSE(form.Apply->isEnabled());
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->text(), "Startup Value must lie between 4 and 20 " + output.Units);
        SaveScreenshot(window.Widget(), QStringLiteral("fail-safe-block-out-of-range"));
        // Text that is not a number must also empty the raw label, or it would go on showing the
        // value of an earlier entry.
        TFailSafeForm::Type(form.Start, QStringLiteral("x"));
        EXPECT_FALSE(form.Apply->isEnabled());
        EXPECT_EQ(form.StartRaw->text(), "");
        // 12 is halfway between 4 and 20, so its raw value is halfway between 16384 and 49152:
        // 16384 + 8 / 16 * 32768 = 32768, which is the state expected after OK.
        TFailSafeForm::Type(form.Start, QStringLiteral("12"));
        EXPECT_TRUE(form.Apply->isEnabled());
        EXPECT_FALSE(message->isVisible());
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    Press(*table, QStringLiteral("BitBtn_Edit"));
    EXPECT_TRUE(dialog.Acted());
    EXPECT_EQ(Blocks().BlockAt(0)->GetStateStartup(), 32768);
    // The fail value was shown as "4.000" and not touched, so saving must turn it back into the
    // same raw number.
    EXPECT_EQ(Blocks().BlockAt(0)->GetStateFail(), 16384);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(FailSafeBlocks, AnOverlapKeepsTheDialogOpenAndTheFiftyFirstIsRefused) {
    // Starts at register 1 with a count of 8 and so covers 1 to 8. The new block at 8 meets it on
    // its last register.
    Blocks().AddFailure(nullptr, 1, 8, 600, 0, 0, true, false);
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Fail Safe Blocks"));
    ASSERT_NE(table, nullptr);
    bool open = false;
    EXPECT_TRUE(AddWith(*table, [&open](TFailSafeForm& form) {
        form.TypeRegister(QStringLiteral("8"));
        form.Window.Click(QStringLiteral("BitBtn_OK"));
        // Noted between the refused OK and the Cancel, the one moment at which it shows that the
        // error left the dialog open.
        open = form.Window.Widget().isVisible();
        form.Window.Click(QStringLiteral("BitBtn_Cancel"));
    }));
    EXPECT_TRUE(open);
    EXPECT_EQ(Errors(), QStringList({"This Fail Safe block overlaps with block number 1"}));
    EXPECT_EQ(Blocks().Count(), 1);

    // Adds 49 blocks to the one already there. Each takes a single register from 101 to 149, so
    // they overlap neither each other nor registers 1 to 8.
    for (int i = 1; Blocks().Count() < TUpdateFailures::MaxBlocks; ++i)
        Blocks().AddFailure(nullptr, 100 + i, 1, 600, 0, 0, true, false);
    // Drops the overlap message, so that the next check sees nothing but the error for the full
    // list.
    Sandbox.Ui.Clear();
    // No dialog is expected here. The Cancel click matters if one does open: it closes it, and the
    // test then fails on the return value instead of waiting.
    EXPECT_FALSE(
        AddWith(*table, [](TFailSafeForm& form) { form.Window.Click(QStringLiteral("BitBtn_Cancel")); }));
    EXPECT_EQ(Errors(), QStringList({"Maximum of (50) items reached."}));
    EXPECT_EQ(Column(*table, 0).size(), 50);
}

TEST(UpdateFailureTexts, ColumnTitlesAndValueForms) {
    const QStringList titles{UpdateFailureColumnTitle(0), UpdateFailureColumnTitle(1),
                             UpdateFailureColumnTitle(2), UpdateFailureColumnTitle(3),
                             UpdateFailureColumnTitle(8), UpdateFailureColumnTitle(9)};
    EXPECT_EQ(titles, QStringList({"#", "First Register", "Count", "Fail Time Out (Sec)", "Startup Value",
                                   "Fail Value"}));
    // A field number without a title of its own gives an empty string.
    EXPECT_EQ(UpdateFailureColumnTitle(4), "");
    TIORegisterDescription description;
    InitIORegisterDescription(description);
    description.RegType = 4;
    description.RegsPerValue = 1;
    // With the range left by InitIORegisterDescription, a single-register value of type 4 is
    // written as a percentage with three decimals, followed by the raw number.
    EXPECT_EQ(UpdateFailureValueText(32768, description), "50.000%  (32768)");
    description.EngLow = 4;
    description.EngHigh = 20;
    description.Units = QStringLiteral("mA");
    // With a range set, the units replace the percent sign. 32768 is the middle of the raw span,
    // so the text shows the middle of 4 to 20, which is 4 + 16 / 2 = 12.
    EXPECT_EQ(UpdateFailureValueText(32768, description), "12.000mA  (32768)");
    description.RegsPerValue = 2;
    // A value that takes two registers is not scaled: it is printed as it stands with the units
    // and no raw number, even though the range is still set.
    EXPECT_EQ(UpdateFailureValueText(1234.5, description), "1234.5mA");
    description.RegsPerValue = 1;
    description.RegType = 5;
    // Type 5 is written unscaled too, this time with one register per value, so either condition
    // is enough to skip the scaling.
    EXPECT_EQ(UpdateFailureValueText(2.5, description), "2.5mA");
}

// A D8M unit's sensitivity blocks, added and edited from its navigator node.
#include "UnitBlockTablesTestSupport.h"

#include "foundation/gui/SpinEdit.h"
#include "project/SensitivityBlockObject.h"
#include "project/UpdateFailureObject.h"
#include "project/gui/FrameViewSensitivityBlocks.h"
#include "views/CanvasFunctionsIO.h"
#include "views/GridsOverride.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The dialog's controls.
struct TSensitivityForm {
    // The pointers refer to controls inside the open dialog, so the struct is made within the
    // modal callback and must not outlive it.
    explicit TSensitivityForm(TModalWindow& window)
        : Window(window), Selector(window.Find<TComboBox_IOSelector>(QStringLiteral("ComboBox_IOSelector"))),
          Count(window.Find<TSpinEdit>(QStringLiteral("SpinEdit_Count"))),
          Sensitivity(window.Find<QLineEdit>(QStringLiteral("Edit_Sensitivity"))),
          Units(window.Find<QLabel>(QStringLiteral("Label_Units"))),
          Raw(window.Find<QLabel>(QStringLiteral("Label_Sensitivity"))),
          Description(window.Find<QLabel>(QStringLiteral("Label_AddressDescription"))),
          Apply(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))) {}
    // Types the register and presses Enter.
    void TypeRegister(const QString& text) const {
        // Old text is cleared first, or the typed digits would be added to it. The keys go to the
        // combo box, which passes them to its line edit, and Return commits the number as a chosen
        // register.
        Selector->lineEdit()->clear();
        QTest::keyClicks(Selector, text);
        QTest::keyClick(Selector, Qt::Key_Return);
    }
    // The register goes in first because it decides how the other two fields are treated: with
    // 38025 a count of 3 becomes 4, and the sensitivity is in the register's own units instead of
    // percent.
    void Fill(const QString& start, int count, const QString& sensitivity) const {
        TypeRegister(start);
        Count->SetValue(count);
        Sensitivity->setText(sensitivity);
    }

    TModalWindow& Window;
    TComboBox_IOSelector* Selector;
    TSpinEdit* Count;
    QLineEdit* Sensitivity;
    QLabel* Units;
    QLabel* Raw;
    QLabel* Description;
    QPushButton* Apply;
};

// The strongly red pixels of the table's cell as it paints.
int RedPixels(TFrame_ViewTableManager& table, int column, int row) {
    // Paints the whole frame into an image and counts matching pixels inside one cell. Row 0 is
    // the heading, so the first block is at row 1.
    TDrawGrid* grid = table.FrameTable()->DrawGrid();
    const QImage image = table.grab().toImage();
    // CellRect is relative to the grid's viewport while the image covers the whole frame, so the
    // rectangle is moved into the frame's coordinates.
    const QRect cell = grid->CellRect(column, row).translated(grid->viewport()->mapTo(&table, QPoint(0, 0)));
    // On a scaled display the image has more pixels than the widget has units: at ratio 2,
    // position 10 is image pixel 20. Without the factor the wrong area would be sampled.
    const qreal ratio = image.devicePixelRatio();
    int red = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor colour = image.pixelColor(QPoint(int(x * ratio), int(y * ratio)));
            // Black text fails the red limit, and white or grey background fails the green and
            // blue limits, so only clearly red drawing is counted.
            red += colour.red() > 180 && colour.green() < 90 && colour.blue() < 90 ? 1 : 0;
        }
    return red;
}

// Adds access to the unit's block list and to the Add dialog on top of the shared table fixture.
// Tests change the list directly or through the dialog and then read the table columns back.
class SensitivityBlocks : public UnitBlockTables {
protected:
    // This is the unit's own list, not a copy, so changes made through it show up in an open
    // table.
    TSensitivityBlocks& Blocks() const { return *Unit->SensitivityBlocks(); }
    // Add, the action on the dialog; whether it showed.
    bool AddWith(TFrame_ViewTableManager& table, const std::function<void(TSensitivityForm&)>& action) {
        // Has to exist before the button is pressed, since Press does not return until the modal
        // dialog closes. For the same reason the action must end by closing the dialog, with OK or
        // Cancel.
        const TNextModal dialog(QStringLiteral("Form_ViewSensitivityBlock"), [&](TModalWindow& window) {
            TSensitivityForm form(window);
            action(form);
        });
        Press(table, QStringLiteral("BitBtn_Add"));
        // False means that no dialog came up, which is how a refused Add is recognised.
        return dialog.Acted();
    }
};

} // namespace

TEST_F(SensitivityBlocks, TheNodeShowsTheDefaultBlocksAndAddStartsEmpty) {
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Sensitivity Blocks"));
    ASSERT_NE(table, nullptr);
    EXPECT_NE(dynamic_cast<TFrame_ViewSensitivityBlocks*>(table), nullptr);
    TListViewItem* heading = table->FrameTable()->GetRowItem(0);
    ASSERT_NE(heading, nullptr);
    QStringList titles;
    for (int column = 0; column < 4; ++column)
        titles.append(heading->GetColumnTitle(column, column));
    EXPECT_EQ(titles, QStringList({"#", "First Register", "Count", "Sensitivity"}));
    // A new unit starts with two blocks: 12 registers from 30001 and 24 from 38001. The tests
    // below count on both.
    EXPECT_EQ(Column(*table, 0), QStringList({"1", "2"}));
    EXPECT_EQ(Column(*table, 2), QStringList({"12", "24"}));
    // The raw value is shown as a share of 32768: 1000 / 32768 is 3.052 %.
    EXPECT_EQ(Column(*table, 3).first(), "3.052% (1000)");
    EXPECT_EQ(Column(*table, 1).first(), IORegisterCellText(Unit, 30001, false));
    SaveScreenshot(*table, QStringLiteral("sensitivity-blocks-table"));

    QString caption;
    // The caption is copied out of the callback because the dialog is closed by the time AddWith
    // returns.
    EXPECT_TRUE(AddWith(*table, [&caption](TSensitivityForm& form) {
        caption = form.Window.Caption();
        EXPECT_EQ(form.Count->Value(), 1);
        EXPECT_EQ(form.Sensitivity->text(), "0");
        // Apply stays disabled until a register is chosen; the description label asks for one
        // meanwhile.
        EXPECT_FALSE(form.Apply->isEnabled());
        EXPECT_EQ(form.Description->text(), "Choose a register");
        EXPECT_EQ(form.Selector->currentText(), "");
        EXPECT_FALSE(form.Window.Find<QWidget>(QStringLiteral("CheckBox_RawValue"))->isVisible());
        SaveScreenshot(form.Window.Widget(), QStringLiteral("sensitivity-block-new"));
        form.Window.Click(QStringLiteral("BitBtn_Cancel"));
    }));
    EXPECT_EQ(caption, "Create New Sensitivity Block");
    EXPECT_EQ(Blocks().Count(), 2);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();

    // Adds to a different list of the same unit while the table is open, to show that the table
    // reacts only to its own kind of object.
    Unit->UpdateFailures()->AddFailure(nullptr, 1, 1, 600, 0, 0, true, false);
    EXPECT_EQ(Column(*table, 0), QStringList({"1", "2"})) << "another list's additions are not its rows";
    // Removing the first block renumbers the rest: the block with 24 registers was number 2 and is
    // now number 1.
    Blocks().DeleteItem(nullptr, Blocks().BlockAt(0), true);
    EXPECT_EQ(Column(*table, 0), QStringList({"1"}));
    EXPECT_EQ(Column(*table, 2), QStringList({"24"}));
    // Register 30001 is free again after the deletion, so this block overlaps nothing and is
    // appended as number 2.
    Blocks().AddBlockAndSave(nullptr, 30001, 4, 10);
    EXPECT_EQ(Column(*table, 0), QStringList({"1", "2"}));
    EXPECT_EQ(Column(*table, 1).last(), IORegisterCellText(Unit, 30001, false));

    // The unit has no description for 55555, so the cell falls back to the bare number.
    Blocks().AddBlockAndSave(nullptr, 55555, 1, 10);
    EXPECT_EQ(Column(*table, 1).last(), "55555");
    // Three blocks exist now, so row 3 is the unknown register. Row 2 holds 30001, which the unit
    // does describe, and serves as the counter-check.
    EXPECT_GT(RedPixels(*table, 1, 3), 0) << "a register the unit does not describe is drawn red";
    EXPECT_EQ(RedPixels(*table, 1, 2), 0);
}

TEST_F(SensitivityBlocks, EditingTheFirstBlockShowsItsPercentage) {
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Sensitivity Blocks"));
    ASSERT_NE(table, nullptr);
    // Edit works on the selected row, so the block is selected before the button is pressed.
    table->FrameTable()->SelectObjectRow(Blocks().BlockAt(0));
    QString caption;
    const TNextModal dialog(QStringLiteral("Form_ViewSensitivityBlock"), [&caption](TModalWindow& window) {
        const TSensitivityForm form(window);
        caption = window.Caption();
        EXPECT_EQ(form.Selector->GetRegister(), 30001);
        EXPECT_EQ(form.Count->Value(), 12);
        EXPECT_EQ(form.Sensitivity->text(), "3.052");
        EXPECT_EQ(form.Units->text(), "%");
        EXPECT_EQ(form.Raw->text(), "Sensitivity: 1000");
        EXPECT_TRUE(form.Apply->isEnabled());
        SaveScreenshot(window.Widget(), QStringLiteral("sensitivity-block-edit"));
        // 6.1035 % of 32768 is 1999.995. Cutting gives 1999, where rounding would give 2000, so
        // this input tells the two apart.
        form.Sensitivity->setText(QStringLiteral("6.1035"));
        EXPECT_EQ(form.Raw->text(), "Sensitivity: 1999");
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    Press(*table, QStringLiteral("BitBtn_Edit"));
    EXPECT_TRUE(dialog.Acted());
    EXPECT_EQ(caption, "Edit Sensitivity Block");
    EXPECT_EQ(Blocks().BlockAt(0)->GetSensitivity(), 1999) << "cut toward zero";
    // The table works back from the stored number, not the typed one: 1999 / 32768 is 6.100 %.
    EXPECT_EQ(Column(*table, 3).first(), "6.100% (1999)");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(SensitivityBlocks, ANewBlockLandsInTheTableTheProjectAndTheModuleFile) {
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Sensitivity Blocks"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(AddWith(*table, [](TSensitivityForm& form) {
        // 3.052 % of 32768 is 1000.08, which is cut to 1000, the same raw value that the first
        // default block holds.
        form.Fill(QStringLiteral("30501"), 1, QStringLiteral("3.052"));
        EXPECT_EQ(form.Units->text(), "%");
        EXPECT_EQ(form.Raw->text(), "Sensitivity: 1000");
        EXPECT_TRUE(form.Apply->isEnabled());
        form.Window.Click(QStringLiteral("BitBtn_OK"));
    }));
    ASSERT_EQ(Blocks().Count(), 3);
    EXPECT_EQ(Blocks().BlockAt(2)->GetFirstRegister(), 30501);
    EXPECT_EQ(Blocks().BlockAt(2)->GetSensitivity(), 1000);
    EXPECT_EQ(Column(*table, 0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Column(*table, 1).last(), "30501");
    EXPECT_EQ(Column(*table, 3).last(), "3.052% (1000)");
    // Lets the main window finish its pending events before the project and module files are read.
    RunMainWindowEvents();
    // Rows are counted from 1 in this path, so tr[3] is the block just added behind the two
    // defaults.
    EXPECT_EQ(ProjectFileTexts("KAVROMesh/Sensitivity/tr[3]/*"), QStringList({"30501", "1", "1000"}));
    // Compares the entire table, so the order of rows and their indentation matter too. The 38001
    // row keeps 0.5 as it is, because a float register's sensitivity is not scaled to a raw
    // number.
    EXPECT_TRUE(ModuleFile().contains("    <table name=\"Sensitivity\" lock=\"replace\" ncols=\"3\" "
                                      "maxrows=\"50\">\n"
                                      "      <tr>\n        <val>30001</val>\n        <val>12</val>\n"
                                      "        <val>1000</val>\n      </tr>\n"
                                      "      <tr>\n        <val>38001</val>\n        <val>24</val>\n"
                                      "        <val>0.5</val>\n      </tr>\n"
                                      "      <tr>\n        <val>30501</val>\n        <val>1</val>\n"
                                      "        <val>1000</val>\n      </tr>\n    </table>\n"))
        << ModuleFile().toStdString();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(SensitivityBlocks, AFloatRegisterKeepsItsNumberInItsUnits) {
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Sensitivity Blocks"));
    ASSERT_NE(table, nullptr);
    TIORegisterDescription rate;
    Unit->GetRegisterDescription(38025, rate);
    // The units come from the unit's own description. Were they empty, the label and column checks
    // below would pass without showing anything.
    ASSERT_FALSE(rate.Units.isEmpty());
    EXPECT_TRUE(AddWith(*table, [&rate](TSensitivityForm& form) {
        form.Fill(QStringLiteral("38025"), 3, QStringLiteral("0.25"));
        EXPECT_EQ(form.Count->Value(), 4) << "a float block steps to an even count";
        EXPECT_EQ(form.Units->text(), rate.Units);
        // No raw number is shown, as a float register stores the typed value itself.
        EXPECT_EQ(form.Raw->text(), "");
        form.Window.Click(QStringLiteral("BitBtn_OK"));
    }));
    ASSERT_EQ(Blocks().Count(), 3);
    // 0.25 has an exact binary form, so comparing for equality is reliable here.
    EXPECT_EQ(Blocks().BlockAt(2)->GetSensitivity(), 0.25);
    EXPECT_EQ(Blocks().BlockAt(2)->GetCount(), 4);
    EXPECT_EQ(Column(*table, 3).last(), "0.25" + rate.Units);
}

TEST_F(SensitivityBlocks, RefusedBlocksKeepTheDialogOpen) {
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Sensitivity Blocks"));
    ASSERT_NE(table, nullptr);
    // An overlap is refused on Apply; a sensitivity that cannot be stored as it is typed, with the reason
    // below the register and Apply disabled.
    struct TCase {
        const char* Start;
        int Count;
        const char* Sensitivity;
        const char* Error;
        bool AsTyped;
    } cases[] = {
        {"38001", 24, "0.5", "This Sensitivity block overlaps with block number 2", false},
        {"30005", 1, "1", "This Sensitivity block overlaps with block number 1", false},
        {"30501", 1, "400", "Sensitivity must lie between 0.000 and 305.176 %", true},
        {"30501", 1, "-5", "Sensitivity must lie between 0.000 and 305.176 %", true},
        {"30501", 1, "abc", "Invalid 'Sensitivity Value' value", true},
        {"38033", 2, "100001", "Sensitivity must lie between 0 and 100000 ", true},
    };
    for (const TCase& c : cases) {
        Sandbox.Ui.Clear();
        // Stays false if the callback never runs, so a dialog that fails to appear cannot pass as
        // one kept open.
        bool open = false;
        EXPECT_TRUE(AddWith(*table, [&](TSensitivityForm& form) {
            form.Fill(QString::fromLatin1(c.Start), c.Count, QString::fromLatin1(c.Sensitivity));
            if (c.AsTyped) {
                EXPECT_FALSE(form.Apply->isEnabled()) << c.Sensitivity;
                EXPECT_TRUE(form.Description->isVisible()) << c.Sensitivity;
                // Only the beginning is compared because the text can go on after the limits; the
                // message for 38033 ends in a space where more text follows.
                EXPECT_TRUE(form.Description->text().startsWith(QString::fromLatin1(c.Error)))
                    << form.Description->text().toStdString();
                if (QString::fromLatin1(c.Sensitivity) == u"abc")
                    SaveScreenshot(form.Window.Widget(), QStringLiteral("sensitivity-block-not-a-number"));
            } else {
                form.Window.Click(QStringLiteral("BitBtn_OK"));
            }
            // Visibility is read before Cancel is clicked, since that click closes the dialog in
            // either case and lets Press return.
            open = form.Window.Widget().isVisible();
            form.Window.Click(QStringLiteral("BitBtn_Cancel"));
        }));
        EXPECT_TRUE(open) << c.Start;
        // Refusals shown while typing raise no error box; an overlap raises exactly one.
        EXPECT_EQ(Errors(), c.AsTyped ? QStringList() : QStringList({c.Error})) << c.Start;
        EXPECT_EQ(Blocks().Count(), 2) << c.Start;
    }
    EXPECT_EQ(Blocks().BlockAt(1)->GetFirstRegister(), 38001);
}

TEST_F(SensitivityBlocks, TheRegisterButtonOpensTheUnitsSelectionWithinTheRanges) {
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Sensitivity Blocks"));
    ASSERT_NE(table, nullptr);
    // The selection form takes its result and register from static members, so they are set before
    // the dialog's button opens it.
    TForm_ViewUnitIOSelector::Result = 1;
    TForm_ViewUnitIOSelector::Selected = 30601;
    EXPECT_TRUE(AddWith(*table, [](TSensitivityForm& form) {
        form.Window.Click(QStringLiteral("BitBtn_RegSelect"));
        EXPECT_EQ(form.Selector->GetRegister(), 30601);
        EXPECT_EQ(form.Selector->currentText(), "30601");
        EXPECT_TRUE(form.Apply->isEnabled());
        form.Window.Click(QStringLiteral("BitBtn_Cancel"));
    }));
    // The number of ranges is asked from the unit, so the expected call follows the unit's
    // definition instead of a fixed number.
    const int ranges = int(Unit->SensitivityRangeGetter()().size());
    EXPECT_EQ(TForm_ViewUnitIOSelector::Calls,
              QStringList({QStringLiteral("%1 ranges").arg(ranges), "count 1", "select 1 from 0"}));
}

TEST_F(SensitivityBlocks, TheFiftyFirstBlockIsRefusedBeforeAnyDialog) {
    // Starting from the two defaults, this adds 48 blocks at 31001 to 31048. Each is one register
    // long and clear of both defaults, so none overlap and the count reaches the limit.
    for (int i = 0; Blocks().Count() < TSensitivityBlocks::MaxBlocks; ++i)
        Blocks().AddBlockAndSave(nullptr, 31001 + i, 1, 100);
    TFrame_ViewTableManager* table = ShowTable(QStringLiteral("Sensitivity Blocks"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Column(*table, 0).size(), 50);
    // Discards what the setup may have reported, leaving only the refusal to be compared.
    Sandbox.Ui.Clear();
    // Cancel is still supplied as the action, so if a dialog did open it would be closed and the
    // test would fail instead of hanging.
    EXPECT_FALSE(
        AddWith(*table, [](TSensitivityForm& form) { form.Window.Click(QStringLiteral("BitBtn_Cancel")); }));
    EXPECT_EQ(Errors(), QStringList({"No more than '50' Sensitivity Blocks maybe created"}));
    EXPECT_EQ(Blocks().Count(), 50);
}

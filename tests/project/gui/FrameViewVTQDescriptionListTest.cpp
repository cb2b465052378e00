// A D8M unit's expansion modules, added, edited and deleted from its "Expansion" node, with the DNP3
// points that follow them and the serial-port tip.
#include "UnitBlockTablesTestSupport.h"

#include "foundation/gui/SpinEdit.h"
#include "mappings/DNP3Objects.h"
#include "mappings/SerialObject.h"
#include "objectmodel/DataBaseCommon.h"
#include "platform/XmlDom.h"
#include "project/IOsObject.h"
#include "project/UnitsObject.h"
#include "project/UserIOsInfo.h"
#include "project/VTQDeviceDescriptionObject.h"
#include "project/gui/FrameViewVTQDescriptionList.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/support/MainWindowSteps.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTreeWidget>

namespace {

// The dialog's controls.
struct TExpansionForm {
    // Finds the controls by object name; the pointers belong to the window and are good while the
    // dialog is open.
    explicit TExpansionForm(TModalWindow& window)
        : Window(window), Name(window.Find<QLineEdit>(QStringLiteral("Edit_Name"))),
          DeviceID(window.Find<TSpinEdit>(QStringLiteral("SpinEdit_DeviceID"))),
          Type(window.Find<QComboBox>(QStringLiteral("ComboBox_VTQType"))),
          Message(window.Find<QLabel>(QStringLiteral("Label_Message"))),
          Apply(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))) {}
    // The message shown, empty while hidden.
    QString Shown() const { return Message->isVisible() ? Message->text() : QString(); }

    TModalWindow& Window;
    QLineEdit* Name;
    TSpinEdit* DeviceID;
    QComboBox* Type;
    QLabel* Message;
    QPushButton* Apply;
};

// Keeps the order of the list, so comparisons with it check where points were inserted as well as
// which ones exist.
QList<std::int32_t> Registers(const TDNP3PointCfgList* list) {
    QList<std::int32_t> registers;
    for (int i = 0; i < list->Count(); ++i)
        registers.append(AsDNP3PointCfg(list->GetItem(i))->GetRegister());
    return registers;
}

// Both ends are included, and a last below first gives an empty list.
QList<std::int32_t> Span(std::int32_t first, std::int32_t last) {
    QList<std::int32_t> registers;
    for (std::int32_t r = first; r <= last; ++r)
        registers.append(r);
    return registers;
}

class ExpansionModules : public UnitBlockTables {
protected:
    TVTQDeviceDescriptionList& Modules() const { return *Unit->ExpansionModules(); }
    // Looks the outstation up by its path at each call and uses the result unchecked, so the unit
    // must have a "DNP3_1/Outstation" object.
    TDNP3Outstation& Outstation() const {
        return *AsDNP3Outstation(Unit->FindObjectBase(QStringLiteral("DNP3_1/Outstation")));
    }
    // Selects the "Expansion" node as a user would and returns the table that then shows, or null
    // after recording a failure. Callers assert on the result before using it.
    TFrame_ViewVTQDescriptionList* ShowExpansion() {
        QTreeWidget* tree = Main().Navigator()->TreeView;
        const QList<QTreeWidgetItem*> found =
            tree->findItems(QStringLiteral("Expansion"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1);
        // EXPECT_EQ records the failure but carries on, and ASSERT_EQ cannot be used in a function
        // that returns a value, so the early return is written out.
        if (found.size() != 1)
            return nullptr;
        EXPECT_EQ(found.first()->parent()->text(0), "IO");
        tree->setCurrentItem(found.first());
        // The view follows the selected node once the events have run, so the search for the table
        // comes after this.
        RunMainWindowEvents();
        // The scroll box can hold tables that are hidden, so being a child of the right type is
        // not enough; the visible one is wanted.
        for (auto* table : Main().ScrollBox_View->findChildren<TFrame_ViewVTQDescriptionList*>())
            if (table->isVisible())
                return table;
        ADD_FAILURE() << "no expansion table shows";
        return nullptr;
    }
    // Returns whether Add opened the dialog at all. The action runs inside the modal dialog, so it
    // has to be registered before the button is pressed, and it is the action that closes the
    // dialog.
    bool AddWith(TFrame_ViewTableManager& table, const std::function<void(TExpansionForm&)>& action) {
        const TNextModal dialog(QStringLiteral("Form_ViewVTQDecriptionEdit"), [&](TModalWindow& window) {
            EXPECT_EQ(window.Caption(), "Serial Expansion Unit");
            TExpansionForm form(window);
            action(form);
        });
        Press(table, QStringLiteral("BitBtn_Add"));
        return dialog.Acted();
    }
    // Checks that OK is enabled before clicking it, since a click on a disabled button does
    // nothing. On failure the output carries the message that the dialog shows.
    static void Apply(TExpansionForm& form) {
        ASSERT_TRUE(form.Apply->isEnabled()) << form.Shown().toStdString();
        form.Apply->click();
    }
    // The module file's rows of a DNP3 table, each row's cells joined with ",".
    QStringList ModuleRows(const QString& table) const {
        // Rows come back in file order and include the register as their first cell, so a test can
        // check position and content in one comparison. An unknown table name gives an empty list.
        TXmlDocument document;
        document.LoadFromText(UnitModuleFile(*Unit, 259));
        QStringList rows;
        for (const TXmlNode& row : document.DocumentElement().SelectNodes(
                 "group[@name='DNP3']/group[@name='Outstation']/table[@name='" + table + "']/tr")) {
            QStringList cells;
            for (const TXmlNode& cell : row.SelectNodes(QStringLiteral("val")))
                cells.append(cell.NodeValue());
            rows.append(cells.join(QLatin1Char(',')));
        }
        return rows;
    }
    // Sets both ports, so no test depends on a mode left from before, and then runs the events so
    // that a visible table can react.
    void SetModes(int rs232, int rs485) {
        Unit->RS232()->SetOperatingModeNotify(nullptr, rs232);
        Unit->RS485()->SetOperatingModeNotify(nullptr, rs485);
        RunMainWindowEvents();
    }
};

TEST_F(ExpansionModules, TheAddDialogProposesTheFirstFreeIDItsNameAndTheFirstType) {
    // The second argument is the device ID and the third the type. IDs 1 and 2 are taken here, so
    // 3 is the first free one, and the proposed name "EXP_IO_3" is built from it.
    Modules().AddDescription(QStringLiteral("A"), 1, 1, nullptr);
    Modules().AddDescription(QStringLiteral("B"), 2, 3, nullptr);
    TFrame_ViewVTQDescriptionList* table = ShowExpansion();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Column(*table, 0), QStringList({"A", "B"}));
    // The type as the dialog names it, not the bare model code.
    EXPECT_EQ(Column(*table, 2), QStringList({ExpansionTypeDisplayName(QStringLiteral("VTQ11")),
                                              ExpansionTypeDisplayName(QStringLiteral("VTQ13"))}));
    EXPECT_NE(Column(*table, 2).first(), "427T-11");
    EXPECT_TRUE(AddWith(*table, [](TExpansionForm& form) {
        EXPECT_EQ(form.Name->text(), "EXP_IO_3");
        EXPECT_EQ(form.DeviceID->Value(), 3);
        EXPECT_TRUE(form.DeviceID->isEnabled());
        // Types count from 1 and the list from 0: index 0 stands for type 1, which is what the new
        // module stores, and index 2 holds the name of type 3.
        EXPECT_EQ(form.Type->currentIndex(), 0);
        EXPECT_EQ(form.Type->currentText(), ExpansionTypeDisplayName(QStringLiteral("VTQ11")));
        EXPECT_EQ(form.Type->itemText(2), ExpansionTypeDisplayName(QStringLiteral("VTQ13")));
        EXPECT_EQ(form.Type->count(), 3);
        SaveScreenshot(form.Window.Widget(), QStringLiteral("expansion-module-new"));
        // Accepts every proposed value unchanged, which shows that the proposals form a valid
        // module by themselves.
        Apply(form);
    }));
    ASSERT_EQ(Modules().Count(), 3);
    EXPECT_EQ(Modules().DescriptionAt(2)->GetName(), "EXP_IO_3");
    EXPECT_EQ(Modules().DescriptionAt(2)->GetDeviceType(), 1);
    EXPECT_EQ(Column(*table, 0), QStringList({"A", "B", "EXP_IO_3"}));
    EXPECT_EQ(ProjectFileTexts(QStringLiteral("VTQs/tr/Name")), QStringList({"A", "B", "EXP_IO_3"}));
}

// Walks one open dialog through a list of entries and checks the message, its colour and the OK
// button for each, ending with an entry that has no fault.
TEST_F(ExpansionModules, EachRuleNamesTheFirstProblemAndKeepsApplyDisabled) {
    Modules().AddDescription(QStringLiteral("Exp"), 1, 1, nullptr);
    // A register name that begins with "EXP_IO_3." rules out a module called EXP_IO_3, because the
    // names under that module would start the same way.
    Unit->IOs()->UserNames()->SetNameOfRegister(21, QStringLiteral("EXP_IO_3.DO3"), true);
    // Makes sure the register name was really taken; otherwise the clash expected below could not
    // arise.
    ASSERT_EQ(Unit->IOs()->UserNames()->IndexOfName(QStringLiteral("EXP_IO_3.DO3")) >= 0, true);
    TFrame_ViewVTQDescriptionList* table = ShowExpansion();
    ASSERT_NE(table, nullptr);
    // Error tells the two kinds of message apart: red for an entry that breaks a rule, blue for
    // one that is still missing.
    struct TCase {
        QString Name;
        int DeviceID;
        int Type;
        QString Message;
        bool Error;
    };
    // The existing module is "Exp" with ID 1. "exp" is refused like "Exp", so names are compared
    // without regard to case, and ID 1 is refused even with a free name. The last case clears
    // every rule.
    const QList<TCase> cases = {
        {"  ", 2, 0, "Please enter a name", false},
        {"EXP_IO_3", 2, 0, "VTQ name 'EXP_IO_3.' can not be used because of an existing named IO Register.",
         true},
        {"Pump.1", 2, 0, "Name may not contain '.'", true},
        {"Pump", 2, -1, "Please choose a device type", false},
        {"Exp", 2, 0, "This name is already in use", true},
        {"exp", 2, 0, "This name is already in use", true},
        {"Pump", 1, 0, "This DeviceID is already in use", true},
        {"Pump", 2, 0, "", false},
    };
    EXPECT_TRUE(AddWith(*table, [&](TExpansionForm& form) {
        // Sets all three fields for every case, so nothing is carried over from the case before.
        for (const TCase& c : cases) {
            form.Type->setCurrentIndex(c.Type);
            form.DeviceID->SetValue(c.DeviceID);
            form.Name->setText(c.Name);
            EXPECT_EQ(form.Shown(), c.Message) << c.Name.toStdString();
            EXPECT_EQ(form.Apply->isEnabled(), c.Message.isEmpty()) << c.Name.toStdString();
            // The colour means something only while a message shows, so the final case skips this
            // check.
            if (!c.Message.isEmpty()) {
                EXPECT_EQ(form.Message->palette().color(QPalette::WindowText),
                          c.Error ? QColor(Qt::red) : QColor(Qt::blue))
                    << c.Name.toStdString();
            }
        }
        form.Name->setText(QStringLiteral("Pump"));
        Apply(form);
    }));
    ASSERT_EQ(Modules().Count(), 2);
    EXPECT_EQ(Modules().DescriptionAt(1)->GetName(), "Pump");
}

TEST_F(ExpansionModules, EditingKeepsIDAndTypeAndChecksTheNameAgainstTheOthers) {
    Modules().AddDescription(QStringLiteral("Exp"), 1, 1, nullptr);
    Modules().AddDescription(QStringLiteral("Other"), 2, 2, nullptr);
    TFrame_ViewVTQDescriptionList* table = ShowExpansion();
    ASSERT_NE(table, nullptr);
    table->FrameTable()->SelectObjectRow(Modules().DescriptionAt(1));
    const TNextModal dialog(QStringLiteral("Form_ViewVTQDecriptionEdit"), [&](TModalWindow& window) {
        TExpansionForm form(window);
        EXPECT_EQ(form.Name->text(), "Other");
        EXPECT_EQ(form.DeviceID->Value(), 2);
        // Type 2 appears at index 1, since the list counts from 0.
        EXPECT_EQ(form.Type->currentIndex(), 1);
        EXPECT_FALSE(form.DeviceID->isEnabled());
        EXPECT_FALSE(form.Type->isEnabled());
        // The module's own name does not count as already in use, or an unchanged module could not
        // be saved.
        EXPECT_TRUE(form.Apply->isEnabled());
        // Differs from the other module's "Exp" in case alone and is still refused, as it is when
        // adding.
        form.Name->setText(QStringLiteral("EXP"));
        EXPECT_EQ(form.Shown(), "This name is already in use");
        form.Name->setText(QStringLiteral("Mixer"));
        Apply(form);
    });
    Press(*table, QStringLiteral("BitBtn_Edit"));
    EXPECT_TRUE(dialog.Acted());
    EXPECT_EQ(Modules().DescriptionAt(1)->GetName(), "Mixer");
    EXPECT_EQ(Column(*table, 0), QStringList({"Exp", "Mixer"}));
}

TEST_F(ExpansionModules, TheTwentyFifthModuleIsRefused) {
    // Fills IDs 1 to 24, which is also the highest number of modules allowed.
    for (int id = 1; id <= 24; ++id)
        Modules().AddDescription(QStringLiteral("M%1").arg(id), id, 1, nullptr);
    TFrame_ViewVTQDescriptionList* table = ShowExpansion();
    ASSERT_NE(table, nullptr);
    // The refusal comes before a dialog opens, so the action is never called and can be empty.
    EXPECT_FALSE(AddWith(*table, [](TExpansionForm&) {}));
    EXPECT_EQ(Errors(), QStringList({"Maximum of (24) items reached."}));
    EXPECT_EQ(Modules().Count(), 24);
}

TEST_F(ExpansionModules, AnIDOutsideOneToTwentyFourIsShownInRed) {
    // Both entries are added directly to the list, which takes ID 30 although it lies above 24.
    // The table then marks the row instead of leaving it out.
    Modules().AddDescription(QStringLiteral("Far"), 30, 1, nullptr);
    Modules().AddDescription(QStringLiteral("Near"), 3, 1, nullptr);
    TFrame_ViewVTQDescriptionList* table = ShowExpansion();
    ASSERT_NE(table, nullptr);
    // Rows with modules are counted from 1 here, so item 1 is "Far" and item 2 is "Near".
    auto* far = dynamic_cast<TListViewVTQDescription*>(table->FrameTable()->GetRowItem(1));
    auto* near = dynamic_cast<TListViewVTQDescription*>(table->FrameTable()->GetRowItem(2));
    ASSERT_NE(far, nullptr);
    ASSERT_NE(near, nullptr);
    EXPECT_TRUE(far->IsHighlighted());
    EXPECT_FALSE(near->IsHighlighted());
    EXPECT_EQ(Column(*table, 1), QStringList({"30", "3"}));
}

// Follows one module through its life: adding it creates points in four of the outstation's lists,
// and deleting it empties them again.
TEST_F(ExpansionModules, AnAnalogueInputModuleBringsItsDNP3PointsAndTakesThemAway) {
    // A point that is already there stays as it is.
    TFieldValueArray present;
    // Sets a polling class and dead band that differ from the module's defaults of 1 and 1000, so
    // an overwritten point would be noticed. The other fields are left out and take their
    // defaults.
    AddFieldValue(present, QStringLiteral("Register"), Variant(30043), {});
    AddFieldValue(present, QStringLiteral("PollingClass"), Variant(3), {});
    AddFieldValue(present, QStringLiteral("DeadBand"), Variant(7), {});
    Outstation().AnalogInputs()->AddItemWithValues(nullptr, present, true);
    TFrame_ViewVTQDescriptionList* table = ShowExpansion();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(AddWith(*table, [](TExpansionForm& form) {
        form.Type->setCurrentIndex(1);
        // ID 2 puts the module's registers 40 above its local ones: local 30001 becomes 30041, and
        // local 30017 becomes 30057.
        form.DeviceID->SetValue(2);
        form.Name->setText(QStringLiteral("AIN"));
        Apply(form);
    }));
    ASSERT_EQ(Modules().Count(), 1);
    EXPECT_EQ(Registers(Outstation().BinaryInputs()),
              Span(10041, 10048) + QList<std::int32_t>({10059, 10060}));
    EXPECT_EQ(Registers(Outstation().BinaryOutputs()), Span(41, 48));
    // 30043 stays first because it was there before the module. The module adds the rest around it
    // and does not add 30043 twice.
    EXPECT_EQ(Registers(Outstation().AnalogInputs()),
              QList<std::int32_t>({30043}) + Span(30041, 30042) + Span(30044, 30048) + Span(30057, 30060));
    EXPECT_EQ(Registers(Outstation().AnalogOutputs()), Span(40049, 40056));
    EXPECT_EQ(Outstation().Counters()->Count(), 0);

    const QStringList inputs = ModuleRows(QStringLiteral("AnalogInput"));
    // One point from before plus 2 + 5 + 4 new ones makes 12.
    ASSERT_EQ(inputs.size(), 12);
    // Class 3 and dead band 7 are the values set above, and the ranges are the full 0 to 65535. A
    // point made by the module would have the scaled ranges of the next row.
    EXPECT_EQ(inputs[0], "30043,3,7,0,65535,0,65535");
    EXPECT_EQ(inputs[1], "30041,1,1000,16384,49152,4000,20000");
    // Index 8 follows the first point and the seven others up to 30048, so it is the first of the
    // 30057 group. Its dead band is 1 where the analogue inputs have 1000.
    EXPECT_EQ(inputs[8], "30057,1,1,0,65535,0,65535");
    const QStringList outputs = ModuleRows(QStringLiteral("AnalogOutput"));
    ASSERT_EQ(outputs.size(), 8);
    EXPECT_EQ(outputs[0], "40049,1,0,65535,0,65535");
    EXPECT_EQ(ModuleRows(QStringLiteral("BinaryInput")).first(), "10041,1");
    EXPECT_EQ(ModuleRows(QStringLiteral("BinaryOutput")).last(), "48,1");

    table->FrameTable()->SelectObjectRow(Modules().DescriptionAt(0));
    // The answer to the delete question is queued first, because the question comes up while Press
    // is running.
    Sandbox.Ui.QueueResult(mrOk);
    Press(*table, QStringLiteral("BitBtn_Delete"));
    EXPECT_EQ(Modules().Count(), 0);
    EXPECT_EQ(Outstation().BinaryInputs()->Count(), 0);
    EXPECT_EQ(Outstation().BinaryOutputs()->Count(), 0);
    // The list ends up empty, so 30043 goes with the module too, although it was there before the
    // module was added.
    EXPECT_EQ(Registers(Outstation().AnalogInputs()), QList<std::int32_t>{});
    EXPECT_EQ(Outstation().AnalogOutputs()->Count(), 0);
}

// Calls the default functions directly, without a dialog, at registers on both sides of the points
// where the defaults change.
TEST_F(ExpansionModules, TheDefaultsOfTheAnaloguePointsFollowTheModuleRegister) {
    struct TCase {
        void (*Defaults)(const TIORegisterDescription&, TFieldValueArray&);
        std::int32_t ModuleRegister;
        QString Values;
    };
    // Values lists the raw low and high, the scaled low and high and, for inputs, the dead band.
    // The plain input function gives the full range at 30005, while the AIN one still scales 30008
    // to 4000 to 20000 and changes at 30009. Both treat 30016 as a case of its own, and from 30017
    // the dead band is 1.
    const QList<TCase> cases = {
        {&VTQAnalogInputPointDefaults, 30001, "16384,49152,0,1000,1000"},
        {&VTQAnalogInputPointDefaults, 30005, "0,65535,0,65535,1000"},
        {&VTQAnalogInputPointDefaults, 30017, "0,65535,0,65535,1"},
        {&VTQAnalogInputPointDefaults, 30016, "8192,49152,0,20000,1000"},
        {&VTQAnalogInputPointDefaultsAIN, 30008, "16384,49152,4000,20000,1000"},
        {&VTQAnalogInputPointDefaultsAIN, 30009, "0,65535,0,65535,1000"},
        {&VTQAnalogInputPointDefaultsAIN, 30020, "0,65535,0,65535,1"},
        {&VTQAnalogInputPointDefaultsAIN, 30016, "8192,49152,0,20000,1000"},
        {&VTQAnalogOutputPointDefaults, 40009, "0,65535,0,65535"},
        {&VTQAnalogOutputPointDefaults, 40001, "16384,49152,4000,20000"},
    };
    for (const TCase& c : cases) {
        TIORegisterDescription description;
        // The two registers differ by 40, as for a module with ID 2. The defaults must follow the
        // local register, while the point itself gets the full one.
        description.Register = c.ModuleRegister + 40;
        description.LocalRegister = c.ModuleRegister;
        TFieldValueArray values;
        c.Defaults(description, values);
        // Skips the first two fields, the register and the polling class, which are checked
        // separately below because they follow the same rule in every case.
        QStringList texts;
        for (const TFieldValueRec& value : values.mid(2))
            texts.append(value.Value.ToString());
        EXPECT_EQ(values.value(0).Value.ToInteger(), c.ModuleRegister + 40);
        EXPECT_EQ(values.value(1).Value.ToInteger(), 1);
        EXPECT_EQ(texts.join(QLatin1Char(',')), c.Values) << c.ModuleRegister;
    }
}

// The tip depends on two things, whether there are modules and whether a port runs in mode 2, so
// the test changes one at a time.
TEST_F(ExpansionModules, TheTipShowsWhileNeitherPortRunsTheExpansionProtocol) {
    SetModes(0, 1);
    TFrame_ViewVTQDescriptionList* table = ShowExpansion();
    ASSERT_NE(table, nullptr);
    // Neither port is in mode 2 here, yet the tip stays hidden, because there is no module that
    // would need one.
    EXPECT_FALSE(table->TipLabel()->isVisible());
    // Adding the first module brings up the tip with the port modes unchanged.
    EXPECT_TRUE(AddWith(*table, [](TExpansionForm& form) { Apply(form); }));
    EXPECT_TRUE(table->TipLabel()->isVisible());
    EXPECT_EQ(table->TipLabel()->text(),
              "Expansion I/O requires RS485 (or RS232) Operating Mode to be 'KAVRO I/O'");
    SaveScreenshot(*table, QStringLiteral("expansion-modules-table"));
    // Mode 2 on RS485 alone is enough to hide the tip.
    SetModes(0, 2);
    EXPECT_FALSE(table->TipLabel()->isVisible());
    // Takes RS485 out of mode 2 again, so the tip must return; the last step then shows that RS232
    // alone can hide it as well.
    SetModes(1, 0);
    EXPECT_TRUE(table->TipLabel()->isVisible());
    SetModes(2, 0);
    EXPECT_FALSE(table->TipLabel()->isVisible());
}

} // namespace

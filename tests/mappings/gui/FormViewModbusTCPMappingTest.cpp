// The Modbus mapping dialog as the grids of a D8M unit open it.
#include "ModbusFramesTestSupport.h"

#include "foundation/gui/SpinEdit.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "mappings/gui/FrameViewModbusTCP.h"
#include "mappings/gui/FrameViewModbusTCPMappings.h"
#include "mappings/gui/FrameViewSerial.h"
#include "views/CanvasFunctionsIO.h"
#include "views/FieldFrameControls.h"
#include "views/FrameIPAddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class ModbusMappingDialog : public ModbusFrames {
protected:
    // Ticks the client box only when it is clear, since a click on a ticked box would clear it
    // again. The events run before the mappings frame is fetched, so the grid is asked for after
    // the click has been handled. Null when the Modbus frame does not show.
    TFrame_ViewModbusTCPMappings* ClientTable() {
        TFrame_ViewModbusTCP* frame = ShowModbus();
        if (!frame)
            return nullptr;
        if (!frame->CheckBox_Client->isChecked())
            frame->CheckBox_Client->click();
        RunMainWindowEvents();
        return frame->ClientMappingsFrame();
    }
    // Adds through the client grid's Add with the action on the dialog.
    bool AddWith(const std::function<void(TModbusMappingForm&)>& action) {
        // The action runs against the open dialog and has to close it itself, which is why the
        // actions here end in a Cancel click. False also covers the case where no table was found.
        TFrame_ViewModbusTCPMappings* table = ClientTable();
        return table && PressWithDialog(*table, QStringLiteral("BitBtn_Add"), action);
    }
    // The index counts the dialog's type buttons: 1 is the input bits and 3 the input registers,
    // while 0 and 2 are the output types that remain usable for a write.
    static bool Checked(TModbusMappingForm& form, int button) {
        return form.Dialog->RadioButtons.at(std::size_t(button))->isChecked();
    }
    static bool Enabled(TModbusMappingForm& form, int button) {
        return form.Dialog->RadioButtons.at(std::size_t(button))->isEnabled();
    }
};

} // namespace

TEST_F(ModbusMappingDialog, ApplyWaitsForADirectionATypeAndBothRegisterChecks) {
    EXPECT_TRUE(AddWith([](TModbusMappingForm& form) {
        TForm_ViewModbusTCPMapping& dialog = *form.Dialog;
        EXPECT_FALSE(dialog.BitBtn_OK->isEnabled());
        EXPECT_FALSE(dialog.SpinEdit_Register->isEnabled());
        // isVisibleTo asks whether the label would show if the dialog did, so the answer does not
        // depend on the dialog being on screen.
        EXPECT_FALSE(dialog.Label_DirectionSign->isVisibleTo(&dialog));
        // Direction 0 reads from the slave ("<") and direction 1 writes to it (">"). Choosing one
        // is the first step, because the register entry is disabled until then.
        form.ChooseDirection(0);
        EXPECT_EQ(dialog.Label_DirectionSign->text(), "<");
        // The Register value 10001 picks its group's button.
        EXPECT_TRUE(Checked(form, 1));
        EXPECT_EQ(dialog.Label_RegisterDescription->text(), "Input Bits  1 XXXXX");
        EXPECT_FALSE(dialog.BitBtn_OK->isEnabled()) << "no local register yet";
        EXPECT_TRUE(dialog.Label_LocalDescription->isVisibleTo(&dialog));

        // The local register is searched for instead of fixed, since which ones are valid depends
        // on the unit. The second argument is the size of the block that has to fit, here a single
        // register.
        const std::int32_t local = FirstValidRegister(*dialog.ComboBox_LocalRegister, 1);
        ASSERT_GT(local, 0);
        TModbusMappingForm::TypeRegister(dialog.ComboBox_LocalRegister, QString::number(local));
        EXPECT_TRUE(dialog.BitBtn_OK->isEnabled());
        EXPECT_FALSE(dialog.Label_LocalDescription->isVisibleTo(&dialog));
        EXPECT_EQ(TextColour(dialog.Label_LocalRegister), QColor(Qt::blue));

        // The local register is still valid at this point, so the disabled OK button can be put
        // down to the fail register alone.
        TModbusMappingForm::TypeRegister(dialog.ComboBox_FailRegister, QStringLiteral("65000"));
        EXPECT_FALSE(dialog.BitBtn_OK->isEnabled()) << "a fail register outside its ranges";
        EXPECT_EQ(TextColour(dialog.Label_FailRegister), ErrorTextColour());
        SaveScreenshot(dialog, QStringLiteral("modbus-mapping-dialog"));
        form.Window.Click(QStringLiteral("BitBtn_Cancel"));
    }));
    // Cancel must leave the list as it was, even though a complete mapping had been entered along
    // the way.
    EXPECT_EQ(Modbus().ClientMappings()->Count(), 0);
}

TEST_F(ModbusMappingDialog, WriteDisablesAndUnchecksTheInputTypes) {
    EXPECT_TRUE(AddWith([](TModbusMappingForm& form) {
        // Reading comes first because the input types can be chosen only in that direction; the
        // switch to writing then meets a type it cannot keep.
        form.ChooseDirection(0);
        form.ClickType(QStringLiteral("RegisterInputs"));
        EXPECT_TRUE(Checked(form, 3));
        EXPECT_FALSE(Checked(form, 1));
        form.ChooseDirection(1);
        EXPECT_EQ(form.Dialog->Label_DirectionSign->text(), ">");
        EXPECT_FALSE(Enabled(form, 1));
        EXPECT_FALSE(Enabled(form, 3));
        EXPECT_TRUE(Enabled(form, 0));
        EXPECT_TRUE(Enabled(form, 2));
        // Disabling the button would not be enough: a type left checked would carry an input
        // register into a write mapping.
        EXPECT_FALSE(Checked(form, 3));
        form.Window.Click(QStringLiteral("BitBtn_Cancel"));
    }));
}

TEST_F(ModbusMappingDialog, ARegisterOutsideTheNewTypeBecomesItsFirst) {
    EXPECT_TRUE(AddWith([](TModbusMappingForm& form) {
        form.ChooseDirection(0);
        form.ClickType(QStringLiteral("RegisterInputs"));
        // 30001 lies in the input registers' range. The output registers run from 40001 to 49999,
        // so the change of type has to replace it with 40001, whereas 40500 further down is inside
        // and survives.
        form.Dialog->SpinEdit_Register->SetValue(30001);
        form.ClickType(QStringLiteral("RegisterOutputs"));
        EXPECT_EQ(form.Dialog->SpinEdit_Register->Value(), 40001);
        EXPECT_EQ(form.Dialog->Label_RegisterDescription->text(), "Output Registers  4 XXXXX");
        // The whole text inside the group and the dialog.
        const QLabel* description = form.Dialog->Label_RegisterDescription;
        // A width below the size hint would cut the text off, and a right edge beyond the group
        // would push it out of view.
        EXPECT_GE(description->width(), description->sizeHint().width());
        EXPECT_LE(description->geometry().right(), form.Dialog->GroupBox_Slave->width());
        form.Dialog->SpinEdit_Register->SetValue(40500);
        // Clicking the type that is already chosen runs the same range check again without
        // changing the group.
        form.ClickType(QStringLiteral("RegisterOutputs"));
        EXPECT_EQ(form.Dialog->SpinEdit_Register->Value(), 40500) << "a register inside stays";
        form.Window.Click(QStringLiteral("BitBtn_Cancel"));
    }));
}

TEST_F(ModbusMappingDialog, ABlockLeavingTheGroupOrACountOutsideItsLimitsIsRefused) {
    EXPECT_TRUE(AddWith([](TModbusMappingForm& form) {
        TForm_ViewModbusTCPMapping& dialog = *form.Dialog;
        form.ChooseDirection(0);
        form.ClickType(QStringLiteral("RegisterOutputs"));
        TModbusMappingForm::TypeRegister(
            dialog.ComboBox_LocalRegister,
            QString::number(FirstValidRegister(*dialog.ComboBox_LocalRegister, 1)));
        // Count and register are each within their own limits, but the block would end at 49900 +
        // 125 - 1 = 50024, past 49999. That is not caught while typing, so OK stays enabled and
        // the click has to refuse it.
        dialog.SpinEdit_IOCount->SetValue(125);
        dialog.SpinEdit_Register->SetValue(49900);
        if (!dialog.BitBtn_OK->isEnabled()) {
            // The local block of 125 may not fit; the count is checked against the slave range regardless.
            dialog.SpinEdit_IOCount->SetValue(1);
            // With the count at 1 a local register is looked up that has room for 125, and only
            // then is the count raised again.
            TModbusMappingForm::TypeRegister(
                dialog.ComboBox_LocalRegister,
                QString::number(FirstValidRegister(*dialog.ComboBox_LocalRegister, 125)));
            dialog.SpinEdit_IOCount->SetValue(125);
        }
        ASSERT_TRUE(dialog.BitBtn_OK->isEnabled());
        // The refusal leaves the dialog open, so the steps below go on with the same form.
        form.Window.Click(QStringLiteral("BitBtn_OK"));
        // A count or a register typed outside its limits is named as it is typed, not clamped unseen.
        dialog.SpinEdit_IOCount->selectAll();
        // Keystrokes are used instead of SetValue to follow the path of a user's typing; selectAll
        // makes them replace the old text instead of adding to it.
        QTest::keyClicks(dialog.SpinEdit_IOCount, QStringLiteral("5000"));
        EXPECT_EQ(dialog.SpinEdit_IOCount->Value(), 5000);
        EXPECT_FALSE(dialog.BitBtn_OK->isEnabled());
        EXPECT_TRUE(dialog.Label_LocalDescription->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.Label_LocalDescription->text(), "IO Count must be within the range 1 to 125");
        EXPECT_TRUE(LabelShowsWholeText(*dialog.Label_LocalDescription));
        SaveScreenshot(dialog, QStringLiteral("modbus-mapping-count-out-of-range"));
        dialog.SpinEdit_IOCount->selectAll();
        // The count goes back to a valid 1 first, so that the message that follows is about the
        // register and nothing else.
        QTest::keyClicks(dialog.SpinEdit_IOCount, QStringLiteral("1"));
        dialog.SpinEdit_Register->selectAll();
        QTest::keyClicks(dialog.SpinEdit_Register, QStringLiteral("99999"));
        EXPECT_EQ(dialog.SpinEdit_Register->Value(), 99999);
        EXPECT_FALSE(dialog.BitBtn_OK->isEnabled());
        EXPECT_TRUE(dialog.Label_RegisterMessage->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.Label_RegisterMessage->text(), "Register must be within the range 40001 to 49999");
        SaveScreenshot(dialog, QStringLiteral("modbus-mapping-out-of-range"));
        dialog.SpinEdit_Register->selectAll();
        QTest::keyClicks(dialog.SpinEdit_Register, QStringLiteral("40001"));
        EXPECT_FALSE(dialog.Label_RegisterMessage->isVisibleTo(&dialog));
        form.Window.Click(QStringLiteral("BitBtn_Cancel"));
    }));
    // Just the refused OK click raises an error box. The two values typed out of range are
    // reported by labels inside the dialog and add nothing to this list.
    EXPECT_EQ(
        Errors(),
        (QStringList{"Slave register range is not valid!\r\n\r\nAdjust slave register address or IOCount."}));
    EXPECT_EQ(Modbus().ClientMappings()->Count(), 0);
}

TEST_F(ModbusMappingDialog, APortDialogShowsNeitherAddressNorTimeout) {
    TFrame_ViewSerial* port = ShowPort(QStringLiteral("RS232"));
    ASSERT_NE(port, nullptr);
    // Operating mode 1 is the one in which the test expects the port to have a mappings frame, and
    // the events have to run before that frame is asked for.
    port->ComboBox_OperatingMode->setCurrentIndex(1);
    RunMainWindowEvents();
    ASSERT_NE(port->MappingsFrame(), nullptr);
    EXPECT_TRUE(
        PressWithDialog(*port->MappingsFrame(), QStringLiteral("BitBtn_Add"), [](TModbusMappingForm& form) {
            // The same dialog class serves the port, so the caption and the hidden address and
            // timeout controls are what tell the RTU form from the TCP one.
            EXPECT_EQ(form.Window.Caption(), "Modbus RTU Mapping");
            EXPECT_FALSE(form.Dialog->GroupBox_IPAddress->isVisibleTo(form.Dialog));
            EXPECT_FALSE(form.Dialog->SpinEdit_ResponseTimeout->isVisibleTo(form.Dialog));
            EXPECT_FALSE(form.Dialog->Label_ResponseTimeout->isVisibleTo(form.Dialog));
            form.Window.Click(QStringLiteral("BitBtn_Cancel"));
        }));
}

TEST_F(ModbusMappingDialog, AFullListIsRefusedBeforeTheDialog) {
    TModbusTCPMappings& list = *Modbus().ClientMappings();
    // Fills the list to its limit directly, without the dialog. The registers run from 40001 to
    // 40100, so no two entries share one.
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(list.AddMapping(nullptr, 1, 0, 1000, 502, 0x0A000001, 1, 40001 + i, 4, true, 1), nullptr);
    // The Cancel click matters only if the dialog opens after all: it would then close instead of
    // blocking the test. The expected false means that the action was not run.
    EXPECT_FALSE(
        AddWith([](TModbusMappingForm& form) { form.Window.Click(QStringLiteral("BitBtn_Cancel")); }));
    EXPECT_EQ(Errors(), QStringList{"Maximum of 100 mappings reached"});
    EXPECT_EQ(list.Count(), 100);
}

TEST_F(ModbusMappingDialog, TheLocalSelectDialogSetsTheLocalRegister) {
    EXPECT_TRUE(AddWith([](TModbusMappingForm& form) {
        form.ChooseDirection(1);
        // The register value 10001 belongs to the input bits, which a write cannot use, so no
        // group is checked and -1 comes back until a type is clicked.
        EXPECT_EQ(form.Dialog->CheckedGroup(), -1) << "10001 is no output type";
        form.ClickType(QStringLiteral("RegisterOutputs"));
        const std::int32_t local = FirstValidRegister(*form.Dialog->ComboBox_LocalRegister, 2);
        // These statics supply the select dialog's answer, so they have to be set before the
        // button is clicked.
        TMappingsIOSelector::Result = 1;
        TMappingsIOSelector::Selected = local;
        form.Dialog->SpinEdit_IOCount->SetValue(2);
        form.Window.Click(QStringLiteral("BitBtn_LocalRegister"));
        EXPECT_EQ(form.Dialog->ComboBox_LocalRegister->GetRegister(), local);
        EXPECT_TRUE(form.Dialog->BitBtn_OK->isEnabled());
        form.Window.Click(QStringLiteral("BitBtn_Cancel"));
    }));
    // Shows that the IO count of 2 entered in the dialog was handed on to the selector.
    EXPECT_TRUE(TMappingsIOSelector::Calls.contains(QStringLiteral("count 2")));
}

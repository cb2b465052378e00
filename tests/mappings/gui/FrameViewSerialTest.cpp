// A D8M unit's serial ports, edited from their "RS232" and "RS485" nodes and inside the Modbus frame.
#include "ModbusFramesTestSupport.h"

#include "foundation/gui/SpinEdit.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "mappings/gui/FrameViewModbusTCP.h"
#include "mappings/gui/FrameViewModbusTCPMappings.h"
#include "mappings/gui/FrameViewSerial.h"
#include "mappings/gui/FrameViewSerialModbus.h"
#include "objectmodel/ConfigObjects.h"
#include "views/FrameBase.h"
#include "views/ScreenScale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// The names of the frame's spin edits that show.
QStringList ShownSpinEdits(const TFrame_ViewSerialModbusTCPBase& frame) {
    // isVisibleTo tells whether a control would show if the frame did, so the result also holds
    // for a frame on a page that is not on screen. The names keep the order findChildren gives,
    // which the list comparisons rely on.
    QStringList names;
    for (const TSpinEdit* spin : frame.findChildren<TSpinEdit*>())
        if (spin->isVisibleTo(&frame))
            names.append(spin->objectName());
    return names;
}

// Adds nothing to the base fixture; the separate type gives these tests a suite name of their own.
class SerialFrames : public ModbusFrames {};

} // namespace

// Follows the port from None to RTU master, checking before and after the change which controls
// are enabled and which panels show, then checks that settings travel both ways between frame and
// model.
TEST_F(SerialFrames, TheRTUMasterModeEnablesTheSettingsAndShowsItsSettingsAndGrid) {
    TFrame_ViewSerial* frame = ShowPort(QStringLiteral("RS232"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ComboBox_OperatingMode->currentText(), "None");
    EXPECT_EQ(frame->ComboBox_BaudRate->currentText(), "9600");
    EXPECT_EQ(frame->ComboBox_BaudRate->count(), 13);
    EXPECT_EQ(frame->ComboBox_DataFormat->count(), 18);
    // With the mode at None the line settings cannot be edited, though they still show their
    // values.
    for (QComboBox* combo :
         {frame->ComboBox_BaudRate, frame->ComboBox_DataFormat, frame->ComboBox_FlowControl})
        EXPECT_FALSE(combo->isEnabled()) << combo->objectName().toStdString();
    EXPECT_FALSE(frame->Panel_Protocol->isVisibleTo(frame));
    EXPECT_FALSE(frame->MappingsFrame()->isVisibleTo(frame));
    EXPECT_FALSE(frame->Panel_Slave->isVisibleTo(frame));

    // The index in the box is the stored mode, so entry 1 has to be RTU master.
    frame->ComboBox_OperatingMode->setCurrentIndex(1);
    RunMainWindowEvents();
    EXPECT_EQ(RS232().GetOperatingMode(), TSerial::ModeRTUMaster);
    for (QComboBox* combo :
         {frame->ComboBox_BaudRate, frame->ComboBox_DataFormat, frame->ComboBox_FlowControl})
        EXPECT_TRUE(combo->isEnabled()) << combo->objectName().toStdString();
    EXPECT_TRUE(frame->RTUMasterFrame()->isVisibleTo(frame));
    EXPECT_FALSE(frame->ExpansionIOFrame()->isVisibleTo(frame));
    EXPECT_TRUE(frame->MappingsFrame()->isVisibleTo(frame));
    EXPECT_FALSE(frame->Panel_Slave->isVisibleTo(frame));

    frame->ComboBox_BaudRate->setCurrentIndex(11);
    // The model holds the position in the list of 13 rates, not the rate itself.
    EXPECT_EQ(RS232().GetBaudRate(), 11);
    // A change made in the model shows in the box at once; format 5 is the entry "8N2".
    RS232().SetDataFormatNotify(nullptr, 5);
    EXPECT_EQ(frame->ComboBox_DataFormat->currentText(), "8N2");
    frame->RTUMasterFrame()->CheckBoxAdvanced()->click();
    SaveScreenshot(*frame, QStringLiteral("serial-port-rtu-master"));
}

// One device ID is held by the Modbus object and shown in three places: the port's own frame, the
// Modbus frame and the port frame inside it. An edit in one must reach the others.
TEST_F(SerialFrames, TheSlaveModeShowsOnlyTheDeviceIDWhichTheModbusFrameShares) {
    TFrame_ViewSerial* frame = ShowPort(QStringLiteral("RS232"));
    ASSERT_NE(frame, nullptr);
    frame->ComboBox_OperatingMode->setCurrentIndex(3);
    RunMainWindowEvents();
    EXPECT_TRUE(frame->Panel_Slave->isVisibleTo(frame));
    EXPECT_FALSE(frame->RTUMasterFrame()->isVisibleTo(frame));
    EXPECT_FALSE(frame->ExpansionIOFrame()->isVisibleTo(frame));
    EXPECT_FALSE(frame->MappingsFrame()->isVisibleTo(frame));
    EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("Label_DeviceIDNote"))->text(),
              "This Device ID parameter is shared by Modbus TCP and RTU configurations ");
    frame->SpinEdit_DeviceID->SetValue(42);
    // SetValue changes the control alone; the exit event commits it to the model.
    FireControlExit(frame->SpinEdit_DeviceID);
    EXPECT_EQ(Modbus().GetServerDeviceID(), 42);
    SaveScreenshot(*frame, QStringLiteral("serial-port-rtu-slave"));

    // The port's frame is still used after this call, at the end of the test, so showing the
    // Modbus frame must not destroy it.
    TFrame_ViewModbusTCP* modbus = ShowModbus();
    ASSERT_NE(modbus, nullptr);
    EXPECT_EQ(modbus->SpinEdit_DeviceID->Value(), 42);
    // Port 0 is RS232, and its embedded frame has to pick up mode 3, which was chosen in the other
    // frame.
    ASSERT_NE(modbus->PortFrame(0), nullptr);
    EXPECT_EQ(modbus->PortFrame(0)->ComboBox_OperatingMode->currentIndex(), 3);
    EXPECT_EQ(modbus->PortFrame(0)->SpinEdit_DeviceID->Value(), 42);
    modbus->SpinEdit_DeviceID->SetValue(7);
    FireControlExit(modbus->SpinEdit_DeviceID);
    // The exit from one control has to refresh both port frames, the embedded one and the one
    // opened first.
    EXPECT_EQ(modbus->PortFrame(0)->SpinEdit_DeviceID->Value(), 7);
    EXPECT_EQ(frame->SpinEdit_DeviceID->Value(), 7);
}

TEST_F(SerialFrames, EachPortOffersItsOwnFlowControls) {
    TFrame_ViewSerial* rs232 = ShowPort(QStringLiteral("RS232"));
    ASSERT_NE(rs232, nullptr);
    EXPECT_EQ(rs232->ComboBox_FlowControl->count(), 2);
    TFrame_ViewSerial* rs485 = ShowPort(QStringLiteral("RS485"));
    ASSERT_NE(rs485, nullptr);
    // Asserted rather than expected, because the next lines read and select the third entry, which
    // RS232 does not have.
    ASSERT_EQ(rs485->ComboBox_FlowControl->count(), 3);
    EXPECT_EQ(rs485->ComboBox_FlowControl->itemText(2), "XON/XOFF");
    rs485->ComboBox_FlowControl->setCurrentIndex(2);
    EXPECT_EQ(RS485().GetFlowControl(), 2);
}

TEST_F(SerialFrames, ThePortNumberShowsWithAdvancedOnTheProductsThatHaveIt) {
    // The mode is set before the frame is opened, so this covers a frame built for a port that is
    // already a master, not one switched while open.
    RS232().SetOperatingModeNotify(nullptr, TSerial::ModeRTUMaster);
    TFrame_ViewSerial* frame = ShowPort(QStringLiteral("RS232"));
    ASSERT_NE(frame, nullptr);
    TFrame_ViewSerialModbusTCPBase& settings = *frame->RTUMasterFrame();
    EXPECT_EQ(settings.GroupBox()->title(), "Modbus RTU Master");
    // Without Advanced just these three spin edits show, which makes the scan rate row the lowest
    // one.
    EXPECT_EQ(ShownSpinEdits(settings),
              (QStringList{"SpinEdit_ConnectionTimeout", "SpinEdit_ResponseTimeout", "SpinEdit_ScanRate"}));
    // The group box should end 20 scaled units below its lowest visible control. The position y()
    // is relative to the control's parent, and the name must exist because the result of findChild
    // is used unchecked.
    const auto bottomOf = [&](const QString& name) {
        const QWidget* control = settings.findChild<QWidget*>(name);
        return control->y() + control->height() + ScaleValue(20);
    };
    EXPECT_EQ(settings.GroupBox()->height(), bottomOf(QStringLiteral("Label_ScanRate")));
    settings.CheckBoxAdvanced()->click();
    EXPECT_TRUE(ShownSpinEdits(settings).contains(QStringLiteral("SpinEdit_PortNumber")));
    EXPECT_TRUE(settings.findChild<QLabel*>(QStringLiteral("Label_PortNumberNote"))->isVisibleTo(&settings));
    // With Advanced on, the port number is the lowest control, so the box grows to end below it.
    EXPECT_EQ(settings.GroupBox()->height(), bottomOf(QStringLiteral("SpinEdit_PortNumber")));

    // The product is changed before the Modbus frame is opened, so the embedded port frame is
    // built for a unit that has no port number setting.
    Unit->SetProductNameID(QStringLiteral("Z8UZ"));
    TFrame_ViewModbusTCP* modbus = ShowModbus();
    ASSERT_NE(modbus, nullptr);
    TFrame_ViewSerialModbusTCPBase& other = *modbus->PortFrame(0)->RTUMasterFrame();
    for (const bool advanced : {false, true}) {
        other.CheckBoxAdvanced()->setChecked(advanced);
        // setChecked does not emit clicked, and it emits nothing when the state stays the same, so
        // the layout is refreshed by a direct call in both rounds.
        other.ApplyAdvancedState();
        EXPECT_FALSE(ShownSpinEdits(other).contains(QStringLiteral("SpinEdit_PortNumber"))) << advanced;
    }
    // The loop ends with Advanced on. With no port number row, the maximum tries are the lowest
    // control, and the box must end there without leaving a gap.
    EXPECT_EQ(other.GroupBox()->height(),
              other.findChild<QWidget*>(QStringLiteral("SpinEdit_MaximumTries"))->y() +
                  other.findChild<QWidget*>(QStringLiteral("SpinEdit_MaximumTries"))->height() +
                  ScaleValue(20));
}

// The RS485 port starts in expansion mode, so the settings are visible without choosing a mode
// first.
TEST_F(SerialFrames, TheExpansionSettingsShowOnlyThePollCountWithoutAdvanced) {
    TFrame_ViewSerial* frame = ShowPort(QStringLiteral("RS485"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ComboBox_OperatingMode->currentText(), "Expansion I/O");
    TFrame_ViewSerialModbusTCPBase& settings = *frame->ExpansionIOFrame();
    ASSERT_TRUE(settings.isVisibleTo(frame));
    EXPECT_EQ(settings.GroupBox()->title(), "Expansion IO - Modbus Configuration");
    // This is the same kind of settings frame as the RTU master one, but without Advanced it
    // leaves one spin edit here instead of three.
    EXPECT_EQ(ShownSpinEdits(settings), QStringList{"SpinEdit_ConnectionsPollMax"});
    EXPECT_TRUE(settings.CheckBoxAdvanced()->isVisibleTo(&settings));
    EXPECT_FALSE(settings.CheckBoxAdvanced()->isChecked());

    auto* poll = settings.findChild<TSpinEdit*>(QStringLiteral("SpinEdit_ConnectionsPollMax"));
    // The control starts from the stored default of 3, so the 5 read back below can only come from
    // the edit.
    EXPECT_EQ(poll->Value(), 3);
    poll->SetValue(5);
    FireControlExit(poll);
    EXPECT_EQ(RS485().ExpansionIOSettings()->GetConnectionsPollMax(), 5);

    settings.CheckBoxAdvanced()->click();
    // Advanced adds four spin edits to the poll count.
    EXPECT_EQ(ShownSpinEdits(settings).size(), 5);
    auto* pause = settings.findChild<TSpinEdit*>(QStringLiteral("SpinEdit_RequestPause"));
    pause->SetValue(25);
    FireControlExit(pause);
    EXPECT_EQ(RS485().ExpansionIOSettings()->GetRequestPause(), 25);
    SaveScreenshot(*frame, QStringLiteral("serial-port-expansion-io"));
}

// Checks one mapping from the port's dialog through the model and grid to the module file.
TEST_F(SerialFrames, AnRTUMappingAddedInThePortGridLandsInThePortTable) {
    TFrame_ViewSerial* frame = ShowPort(QStringLiteral("RS232"));
    ASSERT_NE(frame, nullptr);
    frame->ComboBox_OperatingMode->setCurrentIndex(1);
    RunMainWindowEvents();
    // Filled in by the callback, which captures it by reference, and used again at the end to
    // build the expected file text.
    std::int32_t local = -1;
    EXPECT_TRUE(
        PressWithDialog(*frame->MappingsFrame(), QStringLiteral("BitBtn_Add"), [&](TModbusMappingForm& form) {
            form.ChooseDirection(0);
            form.ClickType(QStringLiteral("RegisterOutputs"));
            form.Dialog->SpinEdit_Register->SetValue(40010);
            form.Dialog->SpinEdit_DeviceID->SetValue(3);
            // The local register is taken from what the dialog offers instead of being fixed here.
            // It is looked up after direction and type are chosen and before it is typed into the
            // same box.
            local = FirstValidRegister(*form.Dialog->ComboBox_LocalRegister, 2);
            TModbusMappingForm::TypeRegister(form.Dialog->ComboBox_LocalRegister, QString::number(local));
            form.Dialog->SpinEdit_IOCount->SetValue(2);
            form.Window.Click(QStringLiteral("BitBtn_OK"));
        }));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    ASSERT_EQ(RS232().RTUMappings()->Count(), 1);
    // Named as the TCP grid names the function under the same heading.
    EXPECT_EQ(Column(*frame->MappingsFrame(), 3), QStringList{"03: Read Registers"});
    EXPECT_EQ(Column(*frame->MappingsFrame(), 4), QStringList{"40010"});

    // The pattern starts at the ttyS0 group because the table's name alone does not say which port
    // it belongs to. The lazy parts stop at the first such table after the group's start.
    const QRegularExpression port(R"re(<group name="ttyS0">.*?<table name="RTUMappings"[^>]*>.*?</table>)re",
                                  QRegularExpression::DotMatchesEverythingOption);
    const QString table = port.match(ModuleFile(259)).captured(0);
    // The match begins at the group, so only its end is compared with the table. The register
    // 40010 is stored as 10, followed by device 3, and the first value is the local register
    // chosen above.
    EXPECT_TRUE(table.endsWith(
        QStringLiteral("<table name=\"RTUMappings\" lock=\"replace\" ncols=\"6\" maxrows=\"100\">\n"
                       "          <tr>\n            <val>%1</val>\n            <val>2</val>\n"
                       "            <val>2</val>\n            <val>10</val>\n"
                       "            <val>3</val>\n            <val>0</val>\n          </tr>\n"
                       "        </table>")
            .arg(local)))
        << table.toStdString();
}

TEST_F(SerialFrames, AUnitWithoutAnRS485PortHasNoRS485Page) {
    // The port is taken out before the Modbus frame is opened, so the frame is built for a unit
    // without it. Removing it does not destroy it, as the last line still gets it from RS485().
    Unit->Children()->RemoveAll(Unit->RS485());
    TFrame_ViewModbusTCP* modbus = ShowModbus();
    ASSERT_NE(modbus, nullptr);
    EXPECT_FALSE(modbus->PageControl_Client->isTabVisible(
        modbus->PageControl_Client->indexOf(modbus->TabSheet_RS485)));
    EXPECT_TRUE(modbus->PageControl_Client->isTabVisible(
        modbus->PageControl_Client->indexOf(modbus->TabSheet_RS232)));
    // A missing port has no frame at all, so code that asks for port 1 must check for null.
    EXPECT_EQ(modbus->PortFrame(1), nullptr);
    // Puts the port back among the unit's children, where it was when the test began.
    Unit->Children()->Add(Unit->RS485());
}

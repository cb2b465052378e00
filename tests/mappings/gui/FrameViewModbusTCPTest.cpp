// A D8M unit's Modbus settings and client mappings, edited from its "Modbus" node.
#include "ModbusFramesTestSupport.h"

#include "foundation/gui/SpinEdit.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/gui/FrameViewModbusTCP.h"
#include "mappings/gui/FrameViewModbusTCPMappings.h"
#include "mappings/gui/ModbusMappingRows.h"
#include "shell/gui/FormMain.h"
#include "views/CanvasFunctionsIO.h"
#include "views/FrameBase.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameIPAddress.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// indexOf gives -1 for a page that is not in the widget, and isTabVisible(-1) is false, so a
// missing page reads as hidden. The tab's own flag is read, so the answer does not depend on the
// page being the current one.
bool TabShown(QTabWidget* pages, QWidget* page) {
    return pages->isTabVisible(pages->indexOf(page));
}

// The table element of that name in the module file, as written.
QString ModbusTableText(const QString& file, const QString& name) {
    // The name goes into the pattern unescaped, so it must hold no regular expression characters.
    // The lazy match ends at the first closing tag, and the dot has to match line breaks because
    // the element is written over several lines.
    const QRegularExpression table("<table name=\"" + name + "\"[^>]*>.*?</table>",
                                   QRegularExpression::DotMatchesEverythingOption);
    // Without a match this is an empty string, so a missing table fails the caller's comparison.
    return table.match(file).captured(0);
}

// Lets a test start with the client page already open, and reaches the client mappings through the
// Modbus object of the base fixture.
class ModbusTCPFrame : public ModbusFrames {
protected:
    // The box is clicked only while it is clear, since a second click would switch the client off
    // again. A null frame is passed on, so callers assert on the result before using it.
    TFrame_ViewModbusTCP* ShowWithClient() {
        TFrame_ViewModbusTCP* frame = ShowModbus();
        if (frame && !frame->CheckBox_Client->isChecked()) {
            frame->CheckBox_Client->click();
            RunMainWindowEvents();
        }
        return frame;
    }
    // Dereferences the pointer unchecked, so it needs a Modbus object that has client mappings.
    TModbusTCPMappings& Client() const { return *Modbus().ClientMappings(); }
    // Dividing the remote register by 10000 leaves its leading digit: 40001 gives 4. A failed
    // ASSERT_NE returns from this helper only, and the calling test runs on.
    void AddClientMapping(std::uint32_t address, int port, int remote, int count) {
        ASSERT_NE(Client().AddMapping(nullptr, 10001, 0, 1000, port, address, 1, remote, remote / 10000, true,
                                      count),
                  nullptr);
    }
};

} // namespace

// The box is clicked twice, so both directions are checked on one frame: the page showing up and
// becoming current, then hiding again.
TEST_F(ModbusTCPFrame, ClearingTheMasterBoxHidesTheClientPageAndShowsTheServerPage) {
    TFrame_ViewModbusTCP* frame = ShowModbus();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->CheckBox_Client->isChecked());
    EXPECT_FALSE(TabShown(frame->PageControl_Modbus, frame->TabSheet_Client));
    EXPECT_FALSE(TabShown(frame->PageControl_Modbus, frame->TabSheet_Scaling));
    // The doubled ampersand is Qt's escape for a literal one; a single one would mark a shortcut
    // key.
    EXPECT_EQ(frame->CheckBox_Client->text(), "Modbus Master TCP Client && RTU Master");

    frame->CheckBox_Client->click();
    RunMainWindowEvents();
    EXPECT_TRUE(Modbus().GetClientEnabled());
    EXPECT_TRUE(TabShown(frame->PageControl_Modbus, frame->TabSheet_Client));
    EXPECT_EQ(frame->PageControl_Modbus->currentWidget(), frame->TabSheet_Client);
    // Inside the client page the two ports have tabs of their own, while the RTU master tab stays
    // hidden even with the client enabled.
    EXPECT_FALSE(TabShown(frame->PageControl_Client, frame->TabSheet_RTUMaster));
    EXPECT_TRUE(TabShown(frame->PageControl_Client, frame->TabSheet_RS232));
    EXPECT_TRUE(TabShown(frame->PageControl_Client, frame->TabSheet_RS485));
    SaveScreenshot(*frame, QStringLiteral("modbus-settings-client"));

    frame->CheckBox_Client->click();
    RunMainWindowEvents();
    EXPECT_FALSE(Modbus().GetClientEnabled());
    EXPECT_FALSE(TabShown(frame->PageControl_Modbus, frame->TabSheet_Client));
    // The page that was current has just been hidden, so the server page must take its place.
    EXPECT_EQ(frame->PageControl_Modbus->currentWidget(), frame->TabSheet_Server);
    EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("Label_DeviceIDNote"))->text(),
              "This Device ID parameter is shared by Modbus TCP and RTU configurations ");
    SaveScreenshot(*frame, QStringLiteral("modbus-settings-server"));
}

TEST_F(ModbusTCPFrame, TheServerSettingsAndTheScanRateCommitOnExitAndFollowTheModel) {
    TFrame_ViewModbusTCP* frame = ShowWithClient();
    ASSERT_NE(frame, nullptr);
    frame->SpinEdit_ScanRate->SetValue(250);
    // Setting the value in the control leaves the model at its default of 1000. Leaving the
    // control is what writes the 250.
    EXPECT_EQ(Modbus().GetScanRate(), 1000);
    FireControlExit(frame->SpinEdit_ScanRate);
    EXPECT_EQ(Modbus().GetScanRate(), 250);

    // Enabling the client made its page the current one, so the server page is brought forward
    // before its controls are used.
    frame->PageControl_Modbus->setCurrentWidget(frame->TabSheet_Server);
    frame->CheckBox_Server->click();
    EXPECT_FALSE(Modbus().GetServerEnabled());
    // Qt gives focusWidget() a value only within an active window, so the main window is activated
    // before the spin edit asks for focus.
    QApplication::setActiveWindow(&Main());
    frame->SpinEdit_DeviceID->setFocus();
    frame->SpinEdit_DeviceID->SetValue(17);
    ASSERT_EQ(QApplication::focusWidget(), frame->SpinEdit_DeviceID);
    // Here the edit is committed while the control still has the focus, without the exit event
    // used for the scan rate above.
    EXPECT_TRUE(frame->CommitPendingEdit());
    EXPECT_EQ(Modbus().GetServerDeviceID(), 17);

    // The opposite direction: a change made in the model reaches the open frame with no action on
    // the control.
    Modbus().SetServerDeviceID(nullptr, 9);
    EXPECT_EQ(frame->SpinEdit_DeviceID->Value(), 9);
}

TEST_F(ModbusTCPFrame, AnAddedClientMappingLandsInTheGridAndTheModuleFileAndEditShowsIt) {
    TFrame_ViewModbusTCP* frame = ShowWithClient();
    ASSERT_NE(frame, nullptr);
    TFrame_ViewModbusTCPMappings* table = frame->ClientMappingsFrame();
    ASSERT_NE(table, nullptr);
    // Row 0 holds the headings, so a count of 1 means there are no mappings.
    EXPECT_EQ(table->FrameTable()->Rows().Count(), 1);

    // The callback fills in the dialog while it is open. Direction and type are chosen before the
    // registers are entered, and OK ends it.
    EXPECT_TRUE(PressWithDialog(*table, QStringLiteral("BitBtn_Add"), [](TModbusMappingForm& form) {
        EXPECT_EQ(form.Window.Caption(), "Modbus TCP Mapping");
        EXPECT_EQ(form.Dialog->SpinEdit_TCPPort->Value(), 502);
        form.ChooseDirection(1);
        form.ClickType(QStringLiteral("RegisterOutputs"));
        form.Dialog->SpinEdit_Register->SetValue(40001);
        TModbusMappingForm::TypeRegister(form.Dialog->ComboBox_LocalRegister, QStringLiteral("10001"));
        form.Dialog->SpinEdit_IOCount->SetValue(4);
        // The address is one number with the first octet highest: C0, A8, 01, 32 are 192, 168, 1
        // and 50, the text expected in column 6.
        form.Dialog->Frame_IPAddress->SetAddress(0xC0A80132);
        form.Dialog->SpinEdit_TCPPort->SetValue(502);
        form.Window.Click(QStringLiteral("BitBtn_OK"));
    }));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    ASSERT_EQ(Client().Count(), 1);
    // Four holding registers are written, so the grid names the Modbus function for several
    // registers, 16.
    EXPECT_EQ(Column(*table, 3), QStringList{"16: Write Registers"});
    EXPECT_EQ(Column(*table, 4), QStringList{"40001"});
    EXPECT_EQ(Column(*table, 6), QStringList{"192.168.1.50"});
    EXPECT_EQ(Column(*table, 9), QStringList{"Disabled"});

    const QString file = ModuleFile(259);
    // The text is compared whole, so indentation and value order count as well. The destination
    // register 40001 is stored as 1, without its leading digit, and the nine values match ncols.
    EXPECT_EQ(ModbusTableText(file, QStringLiteral("Mappings")).toStdString(),
              "<table name=\"Mappings\" lock=\"replace\" ncols=\"9\" maxrows=\"100\">\n"
              "        <tr>\n          <val>10001</val>\n          <val>4</val>\n          <val>5</val>\n"
              "          <val>1</val>\n          <val>1</val>\n          <val>192.168.1.50</val>\n"
              "          <val>502</val>\n          <val>1000</val>\n          <val>0</val>\n        </tr>\n"
              "      </table>");

    // Reopening the mapping checks the way back from model to dialog, including the direction and
    // type that the file does not store as text. Cancel closes the dialog without applying
    // anything.
    EXPECT_TRUE(PressWithDialog(*table, QStringLiteral("BitBtn_Edit"), [](TModbusMappingForm& form) {
        EXPECT_EQ(form.Dialog->ComboBox_Direction->currentText(), "Write");
        EXPECT_TRUE(form.Dialog->RadioButtons.at(2)->isChecked());
        EXPECT_EQ(form.Dialog->ComboBox_LocalRegister->GetRegister(), 10001);
        EXPECT_EQ(form.Dialog->SpinEdit_IOCount->Value(), 4);
        EXPECT_EQ(form.Dialog->SpinEdit_Register->Value(), 40001);
        EXPECT_EQ(form.Dialog->Frame_IPAddress->GetAddress(), 0xC0A80132u);
        EXPECT_EQ(form.Dialog->SpinEdit_TCPPort->Value(), 502);
        EXPECT_TRUE(form.Dialog->BitBtn_OK->isEnabled());
        form.Window.Click(QStringLiteral("BitBtn_Cancel"));
    }));
}

TEST_F(ModbusTCPFrame, ALocalSerialMappingShowsLocalHostAndItsPortWhileItsTextStaysTheNumber) {
    AddClientMapping(0x7F000001, 503, 40001, 1);
    AddClientMapping(0x7F000001, 504, 40002, 1);
    AddClientMapping(0x0A000005, 503, 40003, 1);
    TFrame_ViewModbusTCP* frame = ShowWithClient();
    ASSERT_NE(frame, nullptr);
    TFrame_ViewModbusTCPMappings& table = *frame->ClientMappingsFrame();
    EXPECT_EQ(Column(table, 6), (QStringList{"Local Host", "Local Host", "10.0.0.5"}));
    EXPECT_EQ(Column(table, 7), (QStringList{"503", "504", "503"}));
    QStringList drawn;
    // Starts at 1 to pass over the heading row. The drawn text differs from the column text
    // checked above: 503 is drawn as RS232 on the local host but stays 503 for 10.0.0.5.
    for (int row = 1; row < table.FrameTable()->Rows().Count(); ++row)
        drawn.append(
            dynamic_cast<TListViewModbusMappingData*>(table.FrameTable()->GetRowItem(row))->DrawnPortText());
    EXPECT_EQ(drawn, (QStringList{"RS232", "RS485", "503"}));
    EXPECT_EQ(Column(table, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(table, 1), (QStringList{"DI1", "DI1", "DI1"}));
    SaveScreenshot(table, QStringLiteral("modbus-client-mappings"));
}

TEST_F(ModbusTCPFrame, NumericColumnsSortAsNumbersAndMovesResortByPosition) {
    // The ids are chosen so that text order and number order differ: as text, 10 would come before
    // 2 and 9.
    for (const int device : {10, 9, 2}) {
        ASSERT_NE(Client().AddMapping(nullptr, 10001, 0, 1000, 502, 0x0A000001, device, 40001, 4, true, 1),
                  nullptr);
    }
    TFrame_ViewModbusTCP* frame = ShowWithClient();
    ASSERT_NE(frame, nullptr);
    TFrame_ViewModbusTCPMappings& table = *frame->ClientMappingsFrame();
    table.FrameTable()->SortByColumn(5, true);
    EXPECT_EQ(Column(table, 5), (QStringList{"2", "9", "10"}));
    table.FrameTable()->SortByColumn(5, false);
    EXPECT_EQ(Column(table, 5), (QStringList{"10", "9", "2"}));
    // The three mappings share one function code, so this sort leaves only ties, and the rows then
    // follow their positions in the list.
    table.FrameTable()->SortByColumn(3, true);

    TModbusTCPMappingBase* last = Client().MappingAt(2);
    // The button acts on the selected row, so the mapping has to be selected before the click.
    table.FrameTable()->SelectObjectRow(last);
    table.findChild<QPushButton*>(QStringLiteral("BitBtn_MoveUp"))->click();
    RunMainWindowEvents();
    EXPECT_EQ(Client().MappingAt(1), last);
    EXPECT_EQ(Column(table, 0), (QStringList{"1", "2", "3"}));
    // Device 2 moved from the third position to the second, so 10, 9, 2 became 10, 2, 9. The
    // numbers in column 0 are given out afresh and the selection stays with the moved mapping.
    EXPECT_EQ(Column(table, 5), (QStringList{"10", "2", "9"}));
    EXPECT_EQ(table.FrameTable()->CurrentObject(), last);

    Client().DeleteItem(nullptr, last, true);
    EXPECT_EQ(Column(table, 5), (QStringList{"10", "9"}));
}

TEST_F(ModbusTCPFrame, AnEmptyListShowsTheHeadingOnly) {
    TFrame_ViewModbusTCP* frame = ShowWithClient();
    ASSERT_NE(frame, nullptr);
    TFrame_ViewModbusTCPMappings& table = *frame->ClientMappingsFrame();
    EXPECT_EQ(table.FrameTable()->Rows().Count(), 1);
    TListViewItem* heading = table.FrameTable()->GetRowItem(0);
    QStringList titles;
    for (int column = 0; column < heading->GetColumnCount(); ++column)
        titles.append(heading->GetColumnTitle(heading->GetFieldID(0, column), column));
    // The positions here are the column numbers the other tests pass to Column and SortByColumn,
    // such as 3 for the function code and 5 for the device id. Moving a column means changing
    // those too.
    EXPECT_EQ(titles, (QStringList{"#", "Local Register", "IO Count", "Function Code", "Destination Register",
                                   "Device Id", "Server IP Address", "Server Port", "Response Timeout",
                                   "Comm Fail Register"}));
}

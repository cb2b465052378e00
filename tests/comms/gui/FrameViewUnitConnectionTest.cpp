/*
 * Drives the connection frame, in which a user picks Ethernet, USB, a file or the radio as the way
 * to a unit, through its widgets and public methods. The base fixture builds a project with two
 * gateway units and a remote one, and puts the PC network monitor over in-memory tables that tests
 * edit through the Backend pointer. Derived fixtures add USB links and fake sysfs entries, or
 * change the settings before they are loaded. A test usually fills the unit's history or the
 * tables, makes a frame with MakeFrame, acts on its controls and compares texts, colours, message
 * boxes and tables. Route states arrive with a delay, so those tests wait for them.
 */
#include "comms/gui/FrameViewUnitConnection.h"

#include "ProjectFixtures.h"
#include "UnitTestSupport.h"
#include "common/Printers.h"
#include "common/Raised.h"
#include "comms/PCNetworkTools.h"
#include "comms/PcNetTestSupport.h"
#include "comms/support/FakeSysfs.h"
#include "definitions/QueryView.h"
#include "definitions/XMLReferenceQuery.h"
#include "platform/MemoryPcNetBackend.h"
#include "project/ConnectionHistoryObject.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "shell/support/ModalWindow.h"
#include "shell/support/Screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Colours are compared by name, here "#ff0000", so a failed check prints something readable.
// TextColour returns the same form.
const QString Red = QColor(Qt::red).name();

QString TextColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText).name();
}

// The frame of a unit of a project made from the shipped definitions and settings, in a host window, over
// the program's PC network monitor on the in-memory tables. The PC: eth0 (index 2) 192.168.0.5/24 with a
// default route via 192.168.0.1. Gateway units G1 (192.168.0.10) and G2 (192.168.0.11); the unit "Remote"
// has the radio address 10.20.0.5/16 and the Ethernet address 192.168.0.20.
class ConnectionFrameTest : public ProjectTest {
protected:
    void SetUp() override {
        Settings.emplace(SettingsText());
        ASSERT_TRUE(Settings->Loaded);
        FProject = NewProject(QStringLiteral("Frames"));
        // The persistent queries come from the definitions and are attached to the new project.
        // The returned objects are kept in Queries so that they live as long as the test does.
        auto* persistent = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
            QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
        Queries = AttachDefinitionQueries(FProject.get(), persistent);
        auto backend = std::make_unique<TMemoryPcNetBackend>();
        // The raw pointer is taken before ownership moves into the monitor scope below. Tests go
        // on changing the tables through it while the frame reads them through the monitor.
        Backend = backend.get();
        Backend->Interfaces = {{1, "lo", 65536, {}}, {2, "eth0", 1500, {}}};
        Backend->Addresses = {NetAddress("127.0.0.1", "255.0.0.0", 1),
                              NetAddress("192.168.0.5", "255.255.255.0", 2)};
        Backend->Routes = {NetRoute("0.0.0.0", "0.0.0.0", "192.168.0.1", 2, 100),
                           NetRoute("192.168.0.0", "255.255.255.0", "192.168.0.5", 2, 100, 3)};
        Monitor = std::make_unique<TPCNetworkMonitorScope>(std::move(backend));
        G1 = AddUnit(QStringLiteral("G1"), "192.168.0.10", true);
        G2 = AddUnit(QStringLiteral("G2"), "192.168.0.11", true);
        // Plain is no gateway, so it must be missing from the gateway list. It is there to show
        // that the list filters units by their gateway mode.
        AddUnit(QStringLiteral("Plain"), "192.168.0.12", false);
        Remote = AddUnit(QStringLiteral("Remote"), "192.168.0.20", false);
        Device(Remote, "IPRadio0")->SetIPAddressValue(Ip("10.20.0.5"));
        Device(Remote, "IPRadio0")->SetIPNetworkMaskValue(Ip("255.255.0.0"));
        // The last login is shared by all frames and outlives a test, so it is saved here and put
        // back in TearDown. Otherwise a name typed in one test would appear in the next.
        SavedUser = LastUserName();
        SavedPassword = LastPassword();
        Host.resize(560, 260);
    }
    void TearDown() override {
        LastUserName() = SavedUser;
        LastPassword() = SavedPassword;
    }

    // The shipped settings.
    virtual QByteArray SettingsText() const { return FileBytes(QStringLiteral(TESSORA_DATA "/Tessora.INI")); }

    // The project owns the unit and the caller gets a plain pointer. The address goes to the
    // unit's first Ethernet device, and a radio address has to be set separately, as SetUp does
    // for Remote.
    TUnitBase* AddUnit(const QString& name, const char* address, bool gateway) {
        TUnitBase* unit = FProject->Units()->AddNewUnit(QStringLiteral("D8M"));
        unit->SetUnitName(nullptr, name);
        unit->SetGatewayMode(gateway);
        unit->Interfaces()->FindDeviceByKind(NetworkDeviceEthernet, 0)->SetIPAddressValue(Ip(address));
        return unit;
    }
    static TNetworkDevice* Device(TUnitBase* unit, const char* id) {
        return unit->Interfaces()->FindDeviceByID(QString::fromLatin1(id));
    }
    // Tests write the history before they call MakeFrame, because the frame fills its lists from
    // it. A later change is checked with a new frame.
    TConnectionHistory& History() const { return *Remote->ConnectionHistory(); }

    // A frame of the unit as a dialog makes it: units, kind, load, shown.
    TFrame_ViewUnitConnection* MakeFrame(bool transfer = true, std::uint8_t methods = 0) {
        // The host widget owns the frame, so a test may leave it or delete it early. Units, dialog
        // kind and allowed methods are set before LoadFromObject, which builds the lists and the
        // selection from them.
        auto* frame = TFrame_View::BuildForObject<TFrame_ViewUnitConnection>(&Host, Remote);
        frame->Units = FProject->Units();
        frame->TransferDialog = transfer;
        frame->OnInputChanged = [this](TFrame_ViewUnitConnection*) { ++InputChanges; };
        // Zero means that the frame keeps its own default, which the tests expect to be 27.
        if (methods != 0)
            frame->SetAllowedMethods(methods);
        frame->LoadFromObject();
        frame->move(0, 0);
        // isVisible is true only if the parents are shown as well, so without this each visibility
        // check on the frame's controls would fail.
        Host.show();
        frame->show();
        return frame;
    }
    static QStringList Items(const QComboBox* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->itemText(i));
        return items;
    }
    // The radio page shown and its status lines drawn.
    void ShowRadio(TFrame_ViewUnitConnection& frame) {
        // Checking the button switches the page, but the route labels follow later from a timed
        // check, so returning at once would let tests read an unfinished page.
        frame.rbRadio->setChecked(true);
        ASSERT_TRUE(WaitUntil([&] { return frame.Label_RadioRoute->isVisible(); }, 3000));
    }
    std::vector<TMibIpForwardRow> RoutesTo(const char* destination) const {
        std::vector<TMibIpForwardRow> rows;
        for (const TMibIpForwardRow& row : Backend->Routes)
            if (row.Dest == NetIp(destination))
                rows.push_back(row);
        return rows;
    }

    // The order of these members matters, as they are destroyed from last to first: Host goes
    // first and takes the frames with it, then the monitor, the queries, the project and the
    // settings. A frame therefore does not outlive the unit or the monitor it uses.
    std::optional<TSettingsFile> Settings;
    std::unique_ptr<TProject> FProject;
    std::vector<std::unique_ptr<TQueryViewBase>> Queries;
    TMemoryPcNetBackend* Backend = nullptr;
    std::unique_ptr<TPCNetworkMonitorScope> Monitor;
    TUnitBase* G1 = nullptr;
    TUnitBase* G2 = nullptr;
    TUnitBase* Remote = nullptr;
    QWidget Host;
    int InputChanges = 0;
    QString SavedUser;
    QString SavedPassword;
};

class UsbConnectionFrameTest : public ConnectionFrameTest {
protected:
    void SetUp() override {
        ConnectionFrameTest::SetUp();
        // The links start without addresses. The names and indexes 7 and 8 must agree with those
        // the tests give to Sysfs, and both links stay last in the vector so that a test can
        // remove them with pop_back.
        Backend->Interfaces.push_back({7, "usb0", 1500, {}});
        Backend->Interfaces.push_back({8, "usb1", 1500, {}});
    }
    // Refresh on the USB page with the any-adapter answer; the boxes shown meanwhile.
    QStringList Refresh(TFrame_ViewUnitConnection& frame, bool anyAllowed) {
        // The answer is captured by value because the callback stays on the frame after this
        // function has returned.
        frame.OnAnyAdapterAllowed = [anyAllowed] { return anyAllowed; };
        // Earlier boxes remain in the request list, so the count taken here limits the result to
        // those caused by this click.
        const qsizetype before = FUi.Requests().size();
        frame.btnUsbRefresh->click();
        QStringList boxes;
        for (const auto& request : FUi.Requests().mid(before))
            boxes.append(request.Text);
        return boxes;
    }
    std::vector<TMibIpAddrRow> AddressesOf(std::uint32_t index) const {
        std::vector<TMibIpAddrRow> rows;
        for (const TMibIpAddrRow& row : Backend->Addresses)
            if (row.Index == index)
                rows.push_back(row);
        return rows;
    }

    TFakeSysfs Sysfs;
};

// The unit type's own product list names another product than the adapter's; the common list names it.
class SiblingConnectionFrameTest : public UsbConnectionFrameTest {
protected:
    // SetUp calls this virtual method before the settings are loaded, so the changed text is what
    // the whole project is built with.
    QByteArray SettingsText() const override {
        QByteArray text = ConnectionFrameTest::SettingsText();
        const QByteArray own = "USB_DEV_PIDs=0104";
        // The inner search finds the section header at the start of a line, and the outer one
        // starts from there, so the same entry in an earlier section is left alone.
        const qsizetype at = text.indexOf(own, text.indexOf("\n[D8M]"));
        return text.replace(at, own.size(), "USB_DEV_PIDs=0A0A");
    }
};

} // namespace

TEST_F(ConnectionFrameTest, TheAllowedMethodsDecideWhichButtonsAreOfferedAndShown) {
    struct TCase {
        std::uint8_t Bits;
        bool UsbExternal, UsbBootShown, FileShown, Radio;
    };
    // Comparing the cases shows the bits: 27 and 11 differ by 16, which enables the radio button,
    // and 11 and 3 differ by 8, which brings the file button. A file method that is not allowed is
    // hidden, whereas the radio button stays and is only disabled.
    for (const TCase& c : {TCase{0, true, false, true, true}, TCase{11, true, false, true, false},
                           TCase{3, true, false, false, false}, TCase{19, true, false, false, true}}) {
        // The cast makes the trace print a number. A std::uint8_t would come out as a character.
        SCOPED_TRACE(int(c.Bits));
        TFrame_ViewUnitConnection* frame = MakeFrame(true, c.Bits);
        EXPECT_EQ(frame->AllowedMethods(), c.Bits == 0 ? 27 : c.Bits);
        EXPECT_TRUE(frame->rbEthernet->isEnabled());
        EXPECT_EQ(frame->rbUSB_External->isEnabled(), c.UsbExternal);
        EXPECT_EQ(frame->rbUSB_Boot->isVisible(), c.UsbBootShown);
        EXPECT_EQ(frame->rbFile->isVisible(), c.FileShown);
        EXPECT_EQ(frame->rbRadio->isEnabled(), c.Radio);
        EXPECT_TRUE(frame->rbEthernet->isChecked());
        EXPECT_EQ(frame->Method(), cmEthernet);
        EXPECT_TRUE(frame->pcMethod->tabBar()->isHidden());
        EXPECT_TRUE(frame->btnFind->isVisible());
        // Deleting the frame also takes it out of the host, so the next case does not pile up on
        // it.
        delete frame;
    }
}

TEST_F(ConnectionFrameTest, MethodsAreChosenByTheirNamesWithRadioFallingBackToEthernet) {
    TFrame_ViewUnitConnection* frame = MakeFrame(true, 11);
    EXPECT_EQ(frame->windowTitle(), " [Remote]");
    // Names match regardless of case.
    frame->SelectMethodByName("ASFILE");
    EXPECT_EQ(frame->Method(), cmFile);
    EXPECT_EQ(frame->pcMethod->currentWidget(), frame->tsFile);
    EXPECT_FALSE(frame->Edit_UserName->isVisible()) << "no login for a file";
    for (const char* name : {"asUnknown", "no such method", ""}) {
        // A name that gives no method leaves the selection alone, so the file page chosen above
        // stays.
        frame->SelectMethodByName(name);
        EXPECT_EQ(frame->Method(), cmFile) << name;
    }
    frame->SelectMethodByName("ASRADIO");
    EXPECT_EQ(frame->Method(), cmEthernet) << "radio is not allowed";
    EXPECT_TRUE(frame->Edit_UserName->isVisible());
    // Changing the mask after loading takes effect at once: 19 has the bit for radio but not the
    // one for files, so the same name now selects the radio page.
    frame->SetAllowedMethods(19);
    frame->SelectMethodByName("asradio");
    EXPECT_EQ(frame->Method(), cmRadio);
    EXPECT_EQ(frame->pcMethod->currentWidget(), frame->tsRadio);
    frame->SelectMethodByName("asUSB_Ext");
    // Over USB the target is a fixed address and is not taken from the unit.
    EXPECT_EQ(frame->GetTargetAddress(), "1.1.1.1");
    EXPECT_EQ(ConnectionMethodNames[cmUnknown], "asUnknown");

    frame->SetInputsEnabled(false);
    EXPECT_FALSE(frame->rbEthernet->isEnabled());
    EXPECT_FALSE(frame->Edit_Password->isEnabled());
    // Enabling the inputs again must not simply enable every button. The allowed methods still
    // apply, so the file button stays off.
    frame->SetInputsEnabled(true);
    EXPECT_TRUE(frame->rbRadio->isEnabled());
    EXPECT_FALSE(frame->rbFile->isEnabled()) << "not allowed";
}

TEST_F(ConnectionFrameTest, EachMethodHasItsOwnCompleteInput) {
    TFrame_ViewUnitConnection* frame = MakeFrame();
    // Ethernet is complete from the start because the address list has an entry selected.
    EXPECT_TRUE(frame->IsInputComplete());
    frame->rbUSB_External->setChecked(true);
    EXPECT_FALSE(frame->IsInputComplete()) << "no USB check yet";
    frame->rbFile->setChecked(true);
    EXPECT_FALSE(frame->IsInputComplete());
    // Counted after the switch to the file page, so only the two text changes below add to it. The
    // blank name is reported as a change too, though it doesn't complete the input.
    const int changes = InputChanges;
    frame->edEthernetFileName->setText("   ");
    EXPECT_FALSE(frame->IsInputComplete());
    frame->edEthernetFileName->setText("unit.xml");
    EXPECT_TRUE(frame->IsInputComplete());
    EXPECT_EQ(frame->GetTargetAddress(), "unit.xml");
    EXPECT_EQ(InputChanges, changes + 2);
}

TEST_F(ConnectionFrameTest, TheLoginTypedInOneFrameIsShownByTheNextAndTheFileDialogAsksForXml) {
    TFrame_ViewUnitConnection* first = MakeFrame();
    EXPECT_EQ(first->Edit_UserName->text(), LastUserName());
    EXPECT_EQ(first->Edit_Password->echoMode(), QLineEdit::Password);
    first->CheckBox_PasswordShow->setChecked(true);
    EXPECT_EQ(first->Edit_Password->echoMode(), QLineEdit::Normal);
    first->Edit_UserName->setText("operator");
    first->Edit_Password->setText("s3cret");
    TFrame_ViewUnitConnection* second = MakeFrame();
    EXPECT_EQ(second->UserName(), "operator");
    EXPECT_EQ(second->Password(), "s3cret");
    // The login carries over to the next frame but the choice to show the password does not, so
    // each frame starts with it masked.
    EXPECT_EQ(second->Edit_Password->echoMode(), QLineEdit::Password);

    second->FileForWrite = true;
    // The file name is queued before the click because the dialog is answered inside it. With
    // FileForWrite set, a save dialog is asked for.
    FUi.QueueFileName(true, QStringLiteral("/tmp/chosen.xml"));
    second->btnSelectFile->click();
    EXPECT_EQ(second->edEthernetFileName->text(), "/tmp/chosen.xml");
    ASSERT_EQ(FUi.Requests().last().Kind, TScriptedUiServices::TRequestKind::SaveFile);
    const TFileDialogRequest& request = FUi.Requests().last().FileRequest;
    EXPECT_EQ(request.Title, "Select Config Filename");
    EXPECT_EQ(request.Filter, "Config Files (*.xml)|*.xml|All Files (*.*)|*.*");
    EXPECT_EQ(request.DefaultExt, ".xml");
}

TEST_F(ConnectionFrameTest, TheAddressListFollowsTheDialogKindWithoutZeroesOrRepeats) {
    History().SetEthernetIPAddressLastSuccessful(Ip("192.168.0.20"));
    History().SetEthernetIPAddressLastProgrammed(Ip("192.168.0.21"));
    TFrame_ViewUnitConnection* transfer = MakeFrame(true);
    EXPECT_EQ(Items(transfer->ComboEthernetAddr), QStringList({"10.20.0.5", "192.168.0.20", "192.168.0.21"}));
    EXPECT_EQ(transfer->GetTargetAddress(), "192.168.0.21") << "the last entry is selected";
    TFrame_ViewUnitConnection* connect = MakeFrame(false);
    EXPECT_EQ(Items(connect->ComboEthernetAddr), QStringList({"10.20.0.5", "192.168.0.21", "192.168.0.20"}));
    History().SetEthernetIPAddressLastProgrammed(0);
    Device(Remote, "IPRadio0")->SetIPAddressValue(0);
    EXPECT_EQ(Items(MakeFrame(true)->ComboEthernetAddr), QStringList({"192.168.0.20"}));
}

TEST_F(ConnectionFrameTest, WithoutAUnitLoadingRaises) {
    // Build gives a frame without a unit, unlike BuildForObject in MakeFrame. The default mask is
    // there already, but loading and asking for the gateway raise.
    auto* frame = TFrame_View::Build<TFrame_ViewUnitConnection>(&Host);
    const QString text = RaisedText([&] { frame->LoadFromObject(); });
    EXPECT_EQ(text, "Exception: fUnit not defined in TFrame_ViewUnitConnection");
    EXPECT_EQ(frame->AllowedMethods(), 27);
    EXPECT_EQ(RaisedText([&] { frame->GetGatewayUnitID(); }), "Exception: No radio connection configuration");
    delete frame;
}

// ---- USB ----

TEST_F(UsbConnectionFrameTest, OneListedAdapterIsConnectedKeepingAnAddressOfTheModulesNetwork) {
    Sysfs.AddUsbInterface("usb0", 7, "1d6b", "0104", "RNDIS Gadget");
    Backend->Addresses.push_back(NetAddress("1.1.1.77", "255.255.255.0", 7));
    TFrame_ViewUnitConnection* frame = MakeFrame();
    frame->rbUSB_External->setChecked(true);
    EXPECT_EQ(frame->edUSB_Status->text(), "");
    const auto before = Backend->Addresses;
    EXPECT_TRUE(Refresh(*frame, false).isEmpty());
    EXPECT_EQ(frame->edUSB_Status->text(), "Connected");
    EXPECT_TRUE(frame->UsbConnected());
    EXPECT_TRUE(frame->IsInputComplete());
    EXPECT_EQ(Backend->Addresses, before) << "1.1.1.77 is kept";
}

TEST_F(UsbConnectionFrameTest, AnAdapterOutsideTheRangeGetsTheStaticAddress) {
    // The vendor ID is in capitals here and in small letters in the other tests, so the match must
    // ignore case.
    Sysfs.AddUsbInterface("usb0", 7, "1D6B", "0104", "RNDIS Gadget");
    Backend->Addresses.push_back(NetAddress("1.1.1.1", "255.255.255.0", 7));
    TFrame_ViewUnitConnection* frame = MakeFrame();
    frame->rbUSB_External->setChecked(true);
    EXPECT_TRUE(Refresh(*frame, false).isEmpty());
    EXPECT_EQ(frame->edUSB_Status->text(), "Connected");
    EXPECT_EQ(AddressesOf(7), std::vector<TMibIpAddrRow>({NetAddress("1.1.1.2", "255.255.255.0", 7)}));
}

TEST_F(SiblingConnectionFrameTest, ASiblingProductCountsOnlyWhenAnyAdapterIsAllowed) {
    Sysfs.AddUsbInterface("usb0", 7, "1d6b", "0104", "Sibling Gadget");
    // Confirms that the edited settings reached the unit. Otherwise the adapter would match the
    // unit's own list and the first refresh would prove nothing.
    ASSERT_EQ(Remote->UsbProductIDs()[0], TStringArray({"0A0A"}));
    TFrame_ViewUnitConnection* frame = MakeFrame();
    EXPECT_TRUE(Refresh(*frame, false).isEmpty());
    EXPECT_EQ(frame->edUSB_Status->text(), "Not Connected");
    EXPECT_FALSE(frame->UsbConnected());
    // The same frame is asked again with only the answer changed, so a refresh must replace the
    // earlier status.
    EXPECT_TRUE(Refresh(*frame, true).isEmpty());
    EXPECT_EQ(frame->edUSB_Status->text(), "Connected");
    EXPECT_TRUE(frame->UsbConnected());
}

TEST_F(UsbConnectionFrameTest, TwoAdaptersDisableTheMethod) {
    Sysfs.AddUsbInterface("usb0", 7, "1d6b", "0104", "RNDIS Gadget");
    Sysfs.AddUsbInterface("usb1", 8, "1d6b", "0104", "RNDIS Gadget");
    TFrame_ViewUnitConnection* frame = MakeFrame();
    const QString tail = QStringLiteral("has been detected on the USB Bus.\r\n\r\n"
                                        "USB Connectivity is not available when more than one of these "
                                        "devices is connected.");
    // Two matching adapters rule the method out whether or not any adapter is allowed. The answer
    // only changes the wording, which then names similar devices as well.
    EXPECT_EQ(Refresh(*frame, false), QStringList({"More than one of these devices " + tail}));
    EXPECT_EQ(frame->edUSB_Status->text(), "Disabled (Multiple Devices Detected)");
    EXPECT_EQ(Refresh(*frame, true),
              QStringList({"More than one of these devices (D8M or similar) " + tail}));
    EXPECT_FALSE(frame->UsbConnected());
}

TEST_F(UsbConnectionFrameTest, AFailedAddressChangeShowsTheSettingsToMakeByHand) {
    Sysfs.AddUsbInterface("usb0", 7, "1d6b", "0104", "RNDIS Gadget");
    TFrame_ViewUnitConnection* frame = MakeFrame();
    const QString head =
        QStringLiteral("Failed to set the device configuration for \r\n  'RNDIS Gadget (usb0)'\r\n");
    const QString tail =
        QStringLiteral("Manually configuring this network device may resolve the issue.\r\n\r\n"
                       "The required settings are:\r\n  IP Address  = '1.1.1.2'\r\n"
                       "  Subnet Mask = '255.255.255.0'\r\n  Gateway Address = ''");
    // The backend refuses the change with code 1, which must reach the user's message along with
    // the values to enter by hand.
    Backend->AddressChangeResult = 1;
    EXPECT_EQ(Refresh(*frame, false), QStringList({head + "ErrorCode = 1\r\n\r\n" + tail}));
    EXPECT_FALSE(frame->UsbConnected());
    EXPECT_EQ(frame->edUSB_Status->text(), "");
    Backend->AddressChangeResult = 0;
    // Removes both USB links while Sysfs still reports the adapter at index 7. The adapter is
    // found but its link is not, and the message then has no error code line.
    Backend->Interfaces.pop_back();
    Backend->Interfaces.pop_back();
    EXPECT_EQ(Refresh(*frame, false), QStringList({head + "\r\n" + tail})) << "no such link: -1";
    EXPECT_FALSE(frame->UsbConnected());
}

// ---- radio ----

TEST_F(ConnectionFrameTest, TheGatewayPreferredIsTheOneWithARouteThenTheRememberedOneThenTheFirst) {
    History().SetRadioIPGateLastProg(Ip("192.168.0.99"));
    History().SetRadioIPAddrLastProg(Ip("10.20.0.6"));
    History().SetRadioGatewayIDLastProg(G2->GetCaption());
    TFrame_ViewUnitConnection* transfer = MakeFrame(true);
    // The gateway and radio lists are not ready when the frame loads, only once the radio page has
    // been shown.
    EXPECT_FALSE(transfer->RadioPageReady());
    ShowRadio(*transfer);
    EXPECT_TRUE(transfer->RadioPageReady());
    EXPECT_EQ(Items(transfer->ComboBox_RadioGateway), QStringList({"G1", "G2", "192.168.0.99"}));
    EXPECT_EQ(transfer->ComboBox_RadioGateway->currentText(), "G2") << "remembered for a transfer";
    EXPECT_EQ(transfer->GetGatewayUnitID(), G2->GetCaption());
    EXPECT_EQ(transfer->GetGatewayAddress(), Ip("192.168.0.11"));
    EXPECT_EQ(transfer->Label_GatewayUnitIPAddress->text(), "192.168.0.11");
    EXPECT_EQ(Items(transfer->ComboBox_RadioIP), QStringList({"10.20.0.5", "10.20.0.6"}));
    EXPECT_EQ(transfer->GetTargetAddress(), "10.20.0.5");
    EXPECT_TRUE(transfer->IsInputComplete());

    TFrame_ViewUnitConnection* connect = MakeFrame(false);
    ShowRadio(*connect);
    EXPECT_EQ(connect->ComboBox_RadioGateway->currentText(), "G1") << "nothing remembered: the first";

    ASSERT_EQ(Backend->CreateIpForwardEntry(NetRoute("10.20.0.0", "255.255.0.0", "192.168.0.10", 2, 21)), 0);
    // Waits until the monitor has noticed the new route and dropped its tables. A frame made
    // sooner could still choose its gateway from the old ones.
    ASSERT_TRUE(WaitUntil([] { return !PCNetworkMonitor()->TablesValid(); }));
    TFrame_ViewUnitConnection* routed = MakeFrame(true);
    ShowRadio(*routed);
    // The history still names G2, so G1 being selected shows that an existing route outranks what
    // was remembered.
    EXPECT_EQ(routed->ComboBox_RadioGateway->currentText(), "G1") << "the PC routes the radio network via G1";
    EXPECT_EQ(routed->Label_RadioRoute->text(), "Route via selected gateway.");
}

TEST_F(ConnectionFrameTest, AddressesThatDoNotParseAreMarkedAndLeaveTheInputIncomplete) {
    TFrame_ViewUnitConnection* frame = MakeFrame();
    ShowRadio(*frame);
    ASSERT_TRUE(frame->IsInputComplete());
    // Editing the text marks the label at once, so no wait is needed. A valid address must clear
    // both the colour and the tool tip again.
    frame->ComboBox_RadioIP->setEditText("10.20.x.5");
    EXPECT_EQ(TextColour(frame->Label_RadioIPAddress), Red);
    EXPECT_EQ(frame->Label_RadioIPAddress->toolTip(), "Invalid IP Address");
    EXPECT_FALSE(frame->IsInputComplete());
    frame->ComboBox_RadioIP->setEditText("10.20.0.7");
    EXPECT_NE(TextColour(frame->Label_RadioIPAddress), Red);
    EXPECT_EQ(frame->Label_RadioIPAddress->toolTip(), "");
    EXPECT_TRUE(frame->IsInputComplete());

    // The text is neither a unit's name nor an address, so there is no gateway address to show and
    // its label is hidden.
    frame->ComboBox_RadioGateway->setEditText("gateway");
    EXPECT_EQ(TextColour(frame->Label_RadioGateway), Red);
    EXPECT_EQ(frame->Label_RadioGateway->toolTip(), "Invalid IP Address");
    EXPECT_FALSE(frame->Label_GatewayUnitIPAddress->isVisible());
    EXPECT_FALSE(frame->IsInputComplete());
    // A typed address needs no unit behind it. The input is then complete, but the gateway ID is
    // empty, so callers have to work with the address.
    frame->ComboBox_RadioGateway->setEditText("192.168.0.50");
    EXPECT_TRUE(frame->IsInputComplete()) << "a typed address that is no unit";
    EXPECT_EQ(frame->GetGatewayUnitID(), "");
    EXPECT_EQ(frame->GetGatewayAddress(), Ip("192.168.0.50"));
}

TEST_F(ConnectionFrameTest, TheRouteStatusShowsEachCaseAndARouteNoticeChecksAgain) {
    TFrame_ViewUnitConnection* frame = MakeFrame();
    ShowRadio(*frame);
    EXPECT_EQ(frame->Label_GatewayRoute->text(), "Connection via : 192.168.0.5 on eth0");
    EXPECT_EQ(frame->Label_RadioRoute->text(), "Alternate route set via 192.168.0.1 on eth0");
    EXPECT_EQ(TextColour(frame->Label_RadioRoute), QColor(255, 128, 0).name());
    EXPECT_TRUE(frame->Label_RouteRadioInstruction->isVisible());
    EXPECT_FALSE(frame->Timer_RoutesCheck->isActive()) << "off once a status is shown";
    const QImage orange = frame->Image_RadioRoute->pixmap().toImage();
    EXPECT_EQ(orange, frame->Image_TickOrange->pixmap().toImage());

    // The check timer is off by now, so the status can change only if the monitor's notice of this
    // new route starts the check again.
    Backend->CreateIpForwardEntry(NetRoute("10.20.0.0", "255.255.0.0", "192.168.0.10", 2, 21));
    ASSERT_TRUE(
        WaitUntil([&] { return frame->Label_RadioRoute->text() == "Route via selected gateway."; }, 3000))
        << "the route notice restarts the check";
    EXPECT_FALSE(frame->Label_RouteRadioInstruction->isVisible());
    EXPECT_EQ(frame->Image_RadioRoute->pixmap().toImage(), frame->Image_Tick->pixmap().toImage());

    frame->UseConnectInstruction();
    frame->ComboBox_RadioGateway->setEditText("192.168.0.5");
    frame->ComboBox_RadioIP->setEditText("10.30.0.5");
    Backend->DeleteIpForwardEntry(NetRoute("0.0.0.0", "0.0.0.0", "192.168.0.1", 2, 100));
    ASSERT_TRUE(WaitUntil([&] { return frame->Label_RadioRoute->text() == "No route set"; }, 3000));
    EXPECT_EQ(frame->Label_GatewayRoute->text(), "Address conflict");
    EXPECT_EQ(TextColour(frame->Label_GatewayRoute), Red);
    EXPECT_EQ(TextColour(frame->Label_RadioRoute), Red);
    EXPECT_EQ(frame->Image_GateRoute->pixmap().toImage(), frame->Image_Cross->pixmap().toImage());
    EXPECT_TRUE(frame->Label_RouteRadioInstruction->isVisible());
    EXPECT_EQ(frame->Label_RouteRadioInstruction->text(),
              "Press Connect for options to automatically configure Routes");
    // With no way to the gateway, a message box is shown and the call fails without offering the
    // route options.
    EXPECT_FALSE(frame->ConfigureRadioRoute()) << "no way to the gateway";
    EXPECT_EQ(FUi.Requests().last().Text, "Unable to determine a route to the gateway module");
}

TEST_F(ConnectionFrameTest, TheRouteDialogsChoiceDecidesWhatChangesInTheRouteTable) {
    struct TCase {
        const char* Button;
        bool Answer;
        bool Added;
    };
    // The case that changes the table comes last: its route would otherwise be present for the
    // other cases, and it is what the checks after the loop look at.
    for (const TCase& c :
         {TCase{"BitBtn_Cancel", false, false}, TCase{"BitBtn_UseExistingRoute", true, false},
          TCase{"BitBtn_ModifyRoutes", true, true}}) {
        SCOPED_TRACE(c.Button);
        TFrame_ViewUnitConnection* frame = MakeFrame();
        ShowRadio(*frame);
        // Index 1 is G2, so the added route has to go through 192.168.0.11. Picking an entry other
        // than the first shows that the user's selection is what counts.
        frame->ComboBox_RadioGateway->setCurrentIndex(1);
        // The new selection makes the frame check its routes again, and the route monitor must be
        // valid before the configuration is asked for.
        ASSERT_TRUE(WaitUntil(
            [&] { return frame->Label_RadioRoute->isVisible() && frame->RouteMonitor()->Valid(); }));
        TNextModal dialog(QStringLiteral("Form_RouteOption"), [&](TModalWindow& window) {
            EXPECT_FALSE(window.Find<QPushButton>("BitBtn_UseExistingRoute")->isHidden());
            SaveScreenshot(window.Widget(), QStringLiteral("route-options-from-frame"));
            window.Click(QString::fromLatin1(c.Button));
        });
        EXPECT_EQ(frame->ConfigureRadioRoute(), c.Answer);
        EXPECT_TRUE(dialog.Acted());
        EXPECT_EQ(RoutesTo("10.20.0.0").size(), c.Added ? 1u : 0u);
        EXPECT_EQ(RoutesTo("0.0.0.0").size(), 1u) << "the default route stays";
        delete frame;
    }
    const std::vector<TMibIpForwardRow> added = RoutesTo("10.20.0.0");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], NetRoute("10.20.0.0", "255.255.0.0", "192.168.0.11", 2, 21));
}

TEST_F(ConnectionFrameTest, ScreenshotsOfTheOfferedPages) {
    History().SetEthernetIPAddressLastSuccessful(Ip("192.168.0.20"));
    Host.resize(540, 250);
    TFrame_ViewUnitConnection* frame = MakeFrame();
    SaveScreenshot(Host, QStringLiteral("connection-frame-ethernet"));
    frame->rbUSB_External->setChecked(true);
    // The text is set by hand because no refresh is run in this test.
    frame->edUSB_Status->setText("Not Connected");
    SaveScreenshot(Host, QStringLiteral("connection-frame-usb"));
    frame->rbFile->setChecked(true);
    frame->edEthernetFileName->setText("/home/engineer/units/Remote.xml");
    SaveScreenshot(Host, QStringLiteral("connection-frame-file"));
    ShowRadio(*frame);
    // Only the last picture is checked, and only for not being one flat colour, which catches a
    // page that was not drawn.
    EXPECT_FALSE(IsOneFlatColour(SaveScreenshot(Host, QStringLiteral("connection-frame-radio"))));
}

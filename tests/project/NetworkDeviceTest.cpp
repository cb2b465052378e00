/*
 * Checks the network interface objects of a unit: their fields and defaults, the module
 * configuration file, the project XML, the notifications sent by their setters, lookups in the
 * interface list, and the tree nodes and views made for them. One fixture builds a unit, an
 * interface list below it, and a radio and an Ethernet interface which it adds to that list.
 * Notifications become short text lines in a shared Log, so a test compares who was told what, and
 * in which order. Round trips read the written XML into fresh interfaces that belong to no list.
 */
#include "common/IPAddressText.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectNavigator.h"
#include "project/UnitObject.h"

#include "ProjectTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/ModelRegistrations.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/FieldListDynamic.h"
#include "project/XMLConfig.h"

#include "common/Raised.h"

#include <gtest/gtest.h>

namespace {

// A unit that owns the interface list, is the project class of these tests and logs what it handles.
class TLoggingUnit : public TUnit {
    T_DECLARE_CLASS(TLoggingUnit)
public:
    // Builds one line from the kind, the name of the object and, where present, the name of the
    // data object and the mark for an excluded view. An address change of eth0 gives
    // "unit:1130:EthDevs:eth0:except", a save gives "unit:1901:eth0". The object's name is read
    // without a check, so a record must carry an object; its data may be missing.
    void HandleNotification(const TViewNotification& record, TObject* except) override {
        const auto* data = AsObjectBasic(record.Data);
        Log->append("unit:" + QString::number(record.Kind) + ":" + AsObjectBasic(record.Obj)->Name() +
                    (data ? ":" + data->Name() : QString()) + (except ? ":except" : QString()));
    }
    // Borrowed from the fixture and null until the fixture's constructor body sets it. The handler
    // writes through it unchecked, so a unit built elsewhere needs its own list before the first
    // notification.
    QStringList* Log = nullptr;
};
T_DEFINE_CLASS(TLoggingUnit, TUnit)

// A unit's interface list with the radio interface first, then "eth0", as the D8 units hold them.
class NetworkDeviceTest : public testing::Test {
protected:
    // Runs after the members below are built. The order of the two AddDevice calls fixes the
    // positions the lookups expect: radio at 0, eth0 at 1.
    NetworkDeviceTest() {
        TObjectBasic::SetProjectClass(&TLoggingUnit::ClassRef());
        Unit->Log = &Log;
        List->AddDevice(Radio.get());
        List->AddDevice(Eth.get());
    }
    // The project class is set through a static call and would outlive this fixture, so it is
    // taken back here, before the members are destroyed.
    ~NetworkDeviceTest() override { TObjectBasic::SetProjectClass(nullptr); }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. Both interfaces go before their list, the list before its unit, and the unit before
    // the Log it points to.
    QStringList Log;
    std::unique_ptr<TLoggingUnit> Unit = TUnitBase::BuildForType<TLoggingUnit>(nullptr, "D8B");
    std::unique_ptr<TIPAddressInformation> List =
        TObjectBasic::BuildWithParent<TIPAddressInformation>(Unit.get());
    std::unique_ptr<TNetworkRadio> Radio =
        TNetworkDevice::BuildForList<TNetworkRadio>(List.get(), "IPRadio0");
    std::unique_ptr<TNetworkDevice> Eth = TNetworkDevice::BuildForList(List.get(), "eth0");
};

// Lists the names in field order, so the comparisons below fail on a changed order as well as on a
// missing field.
QStringList FieldNames(const TNetworkDevice& device) {
    QStringList names;
    for (int i = 0; i < device.FieldList()->Count(); ++i)
        names.append(device.FieldList()->GetField(i)->FieldName());
    return names;
}

} // namespace

// ---- fields and defaults ----

TEST_F(NetworkDeviceTest, IdentityKindsAndFieldLists) {
    EXPECT_EQ(Eth->Name(), "eth0");
    EXPECT_EQ(Eth->GetCaption(), "eth0");
    EXPECT_EQ(Radio->GetCaption(), "IPRadio0");
    EXPECT_EQ(Eth->GetKind(), NetworkDeviceEthernet);
    EXPECT_EQ(Radio->GetKind(), NetworkDeviceRadio);
    EXPECT_EQ(Eth->GetIndex(), 0);
    EXPECT_EQ(Eth->Parent(), List.get());
    EXPECT_EQ(Eth->GetInterfaceList(), List.get());
    EXPECT_EQ(Eth->GetUnit(), Unit.get());
    // The radio has neither a DHCP, a gateway nor a network address field. Its getters for these
    // must therefore manage without a field, which the tests of the defaults and the gateway look
    // at.
    EXPECT_EQ(FieldNames(*Eth), QStringList({"IPEnabled", "DHCPServiceUse", "GateWayIP", "IPAddress",
                                             "IPNetworkMask", "IPNetworkAddress"}));
    EXPECT_EQ(FieldNames(*Radio), QStringList({"IPEnabled", "IPAddress", "IPNetworkMask"}));
    // The host name is reachable through GetHostName and SetHostName but is no field, so a search
    // by field name does not find it.
    EXPECT_EQ(Eth->FindField("HostName"), nullptr);
    EXPECT_EQ(Eth->FindField("IPNetworkMask")->ClassName(), "TFieldIPAddressMask");
    EXPECT_FALSE(Eth->FieldsFormRecord());
    EXPECT_EQ(AsNetworkRadio(Radio.get()), Radio.get());
    // The cast functions give null for an object of another class instead of raising, so callers
    // can use them as a type test.
    EXPECT_EQ(AsNetworkRadio(Eth.get()), nullptr);
    EXPECT_EQ(AsNetworkDevice(List.get()), nullptr);
}

TEST_F(NetworkDeviceTest, Defaults) {
    struct TCase {
        TNetworkDevice* Device;
        const char* Address;
        const char* Mask;
        const char* Network;
    };
    for (const TCase& c : {TCase{Eth.get(), "192.168.0.99", "255.255.255.0", "192.168.0.0"},
                           TCase{Radio.get(), "192.168.2.1", "255.255.255.0", "192.168.2.0"}}) {
        SCOPED_TRACE(c.Device->Name().toStdString());
        EXPECT_EQ(c.Device->GetIPAddressStr(), c.Address);
        EXPECT_EQ(IPAddressToStr(c.Device->GetIPNetworkMask()), c.Mask);
        EXPECT_EQ(IPAddressToStr(c.Device->GetIPNetworkAddress()), c.Network);
        EXPECT_TRUE(c.Device->GetIPEnabled());
        EXPECT_FALSE(c.Device->GetDHCPServiceUse());
        EXPECT_TRUE(c.Device->IsGatewayNull());
        EXPECT_EQ(c.Device->GetHostName(), "");
    }
    EXPECT_EQ(Eth->FindField("IPNetworkAddress")->GetValueStr(), "192.168.0.0");
    EXPECT_EQ(Eth->FindField("GateWayIP")->GetValueStr(), "");
    // Reading an empty gateway raises on an interface that has the field, so callers ask
    // IsGatewayNull first. The field's own text is simply empty.
    EXPECT_TRUE(RaisedText([&] { Eth->GetGateWayIP(); }).startsWith("ExceptionFieldIsNull:"));
    EXPECT_EQ(AsFieldIPAddress(Eth->FindField("IPAddress"))->CfgReadValue(), Ip("192.168.0.123"));
    EXPECT_EQ(AsFieldIPAddress(Radio->FindField("IPAddress"))->CfgReadValue(), Ip("192.168.2.1"));
}

TEST_F(NetworkDeviceTest, TheNetworkAddressFollowsEveryReadAndIsStoredNowhere) {
    Eth->SetIPAddressValue(Ip("10.1.2.3"));
    EXPECT_EQ(Eth->FindField("IPNetworkAddress")->GetValueStr(), "10.1.2.0");
    Eth->SetIPNetworkMaskValue(Ip("255.0.0.0"));
    EXPECT_EQ(Eth->FindField("IPNetworkAddress")->GetValueStr(), "10.0.0.0");
    const TFieldDynamic* network = Eth->FindField("IPNetworkAddress");
    // Being in neither file keeps a computed value from being stored beside the address and mask
    // it comes from, where it could disagree with them.
    EXPECT_FALSE(network->IsInCfg());
    EXPECT_FALSE(network->IsInXMLDB());
    EXPECT_EQ(Log, QStringList()) << "a computed value tells nobody";
}

TEST_F(NetworkDeviceTest, GatewayEmptySetCleared) {
    // The first argument is the view to leave out of the notification; null leaves out nobody.
    Eth->SetGateWayIP(nullptr, Ip("192.168.0.1"));
    EXPECT_FALSE(Eth->IsGatewayNull());
    EXPECT_EQ(IPAddressToStr(Eth->GetGateWayIP()), "192.168.0.1");
    Eth->ClearGateWayIP(nullptr);
    EXPECT_TRUE(Eth->IsGatewayNull());
    EXPECT_EQ(Eth->FindField("GateWayIP")->GetValueStr(), "");
    // The radio has no gateway: nothing happens.
    Radio->SetGateWayIP(nullptr, Ip("192.168.0.1"));
    EXPECT_TRUE(Radio->IsGatewayNull());
    // Without a gateway field the getter returns 0 instead of raising as it does for an empty
    // gateway on eth0.
    EXPECT_EQ(Radio->GetGateWayIP(), 0u);
}

TEST_F(NetworkDeviceTest, EthernetTakesAnyAddress) {
    for (const char* address : {"192.168.2.1", "192.168.0.99", "0.0.0.0"})
        EXPECT_TRUE(Eth->IsAddressAcceptable(Ip(address))) << address;
}

// ---- module configuration file ----

TEST_F(NetworkDeviceTest, ModuleConfigurationGolden) {
    TXMLConfig document(nullptr);
    // An empty indent puts the whole XML on one line, so it can be compared as a single string.
    document.SetIndent({});
    const TXmlNode root =
        document.SetDocumentElement(document.CreateNamedElement(QStringLiteral("group"), "D8Config"));
    const TXMLConfigFormat format;
    // Both interfaces write below the same root, and the result must hold a single "networking"
    // group: the radio's write has to find the group made for eth0 and extend it.
    Eth->WriteCfgItems(&document, root, true, format);
    Radio->WriteCfgContent(&document, root, true, format);
    // The DHCP and gateway entries stand beside the "eth0" group, not inside it. The radio's group
    // is called "er0" although the object's name is "IPRadio0", and no entry carries the network
    // address.
    EXPECT_EQ(root.Xml(), "<group name=\"D8Config\">"
                          "<group name=\"networking\">"
                          "<group name=\"eth0\">"
                          "<item name=\"Enabled\"><val>1</val></item>"
                          "<item name=\"IP_Address\"><val>192.168.0.99</val></item>"
                          "<item name=\"IP_Netmask\"><val>255.255.255.0</val></item>"
                          "</group>"
                          "<group name=\"DHCPClient\"><item name=\"Enabled\"><val>0</val></item></group>"
                          "<item name=\"Gateway_IP\"><val></val></item>"
                          "<group name=\"er0\">"
                          "<item name=\"Enabled\"><val>1</val></item>"
                          "<item name=\"IP_Address\"><val>192.168.2.1</val></item>"
                          "<item name=\"IP_Netmask\"><val>255.255.255.0</val></item>"
                          "</group>"
                          "</group>"
                          "</group>");
}

TEST_F(NetworkDeviceTest, ModuleConfigurationReadsBack) {
    TXMLConfig document(nullptr);
    const TXmlNode root =
        document.SetDocumentElement(document.CreateNamedElement(QStringLiteral("group"), "D8Config"));
    const TXMLConfigFormat format;
    // These values differ from the defaults, so a reader that skipped an entry would be noticed.
    Eth->SetIPAddressValue(Ip("10.0.0.7"));
    Eth->SetGateWayIP(nullptr, Ip("10.0.0.1"));
    Eth->SetDHCPServiceUse(nullptr, true);
    Radio->SetIPAddressValue(Ip("172.16.0.9"));
    Eth->WriteCfgItems(&document, root, true, format);
    Radio->WriteCfgItems(&document, root, true, format);

    TIPAddressInformation* none = nullptr;
    // The readers are new objects without a list or unit. What they hold after reading can come
    // from nothing but the document or their own defaults.
    auto eth = TNetworkDevice::BuildForList(none, "eth0");
    auto radio = TNetworkDevice::BuildForList<TNetworkRadio>(none, "IPRadio0");
    eth->ReadFromCfg(&document, root, true, format);
    radio->ReadFromCfg(&document, root, true, format);
    EXPECT_EQ(eth->GetIPAddressStr(), "10.0.0.7");
    EXPECT_EQ(IPAddressToStr(eth->GetGateWayIP()), "10.0.0.1");
    EXPECT_TRUE(eth->GetDHCPServiceUse());
    EXPECT_EQ(radio->GetIPAddressStr(), "172.16.0.9");
}

TEST_F(NetworkDeviceTest, AFileWithoutAnAddressLeavesTheValueBeforeRead) {
    TXMLConfig document(nullptr);
    // The eth0 group holds "Enabled" but no address, the gateway value is empty, and there is no
    // "er0" group for the radio.
    document.LoadFromText("<group name=\"D8Config\"><group name=\"networking\"><group name=\"eth0\">"
                          "<item name=\"Enabled\"><val>0</val></item></group>"
                          "<item name=\"Gateway_IP\"><val/></item></group></group>");
    const TXMLConfigFormat format;
    Eth->ReadFromCfg(&document, document.DocumentElement(), true, format);
    Radio->ReadFromCfg(&document, document.DocumentElement(), true, format);
    EXPECT_EQ(Eth->GetIPAddressStr(), "192.168.0.123");
    EXPECT_FALSE(Eth->GetIPEnabled());
    EXPECT_TRUE(Eth->IsGatewayNull());
    EXPECT_EQ(Radio->GetIPAddressStr(), "192.168.2.1");
}

// ---- project file ----

TEST_F(NetworkDeviceTest, ProjectElementsOfBothInterfaces) {
    TTextDocument document("<Unit><networking/></Unit>");
    const TXmlNode networking = document.Root().ChildAt(0);
    // Both interfaces attach to the same "networking" element. Each must be attached before it
    // saves, since this is how it learns where its elements go.
    Eth->AttachXML(&document, networking);
    Radio->AttachXML(&document, networking);
    Eth->SaveToProject(true, false);
    Radio->SaveToProject(true, false);
    // The project file uses plain elements where the module file has named groups and items, and
    // the DHCP flag is one "DHCPServiceEnabled" element. The gateway element is written even when
    // it is empty.
    EXPECT_EQ(networking.Xml(), "<networking>"
                                "<eth0><Enabled>1</Enabled><IP_Address>192.168.0.99</IP_Address>"
                                "<IP_Netmask>255.255.255.0</IP_Netmask></eth0>"
                                "<DHCPServiceEnabled>0</DHCPServiceEnabled>"
                                "<Gateway_IP></Gateway_IP>"
                                "<er0><Enabled>1</Enabled><IP_Address>192.168.2.1</IP_Address>"
                                "<IP_Netmask>255.255.255.0</IP_Netmask></er0>"
                                "</networking>");

    // No SaveToProject follows these calls: on an attached interface the editing setters write to
    // the XML themselves, which the second pair of interfaces proves by loading the new values.
    Eth->SetGateWayIP(nullptr, Ip("192.168.0.254"));
    Radio->SetIPAddress(nullptr, Ip("192.168.2.7"));
    TIPAddressInformation* none = nullptr;
    auto eth = TNetworkDevice::BuildForList(none, "eth0");
    auto radio = TNetworkDevice::BuildForList<TNetworkRadio>(none, "IPRadio0");
    eth->AttachXML(&document, networking);
    radio->AttachXML(&document, networking);
    eth->LoadFromProject(true);
    radio->LoadFromProject(true);
    EXPECT_EQ(IPAddressToStr(eth->GetGateWayIP()), "192.168.0.254");
    EXPECT_EQ(radio->GetIPAddressStr(), "192.168.2.7");
    EXPECT_EQ(eth->GetIPAddressStr(), "192.168.0.99");
}

// ---- editing setters ----

TEST_F(NetworkDeviceTest, EditingSettersSaveThenNotifyAllButTheControl) {
    TTextDocument document("<Unit><networking/></Unit>");
    Eth->AttachXML(&document, document.Root().ChildAt(0));
    // The view "control" is passed to each setter as the one that made the change, so no "control"
    // line may appear in an expected list. "address" and "mask" watch single fields, the other two
    // the whole interface.
    TLoggingView view("view", Log);
    TLoggingView control("control", Log);
    TLoggingView address("address", Log);
    TLoggingView mask("mask", Log);
    Eth->RegisterView(&view);
    Eth->RegisterView(&control);
    Eth->FindField("IPAddress")->RegisterView(&address);
    Eth->FindField("IPNetworkMask")->RegisterView(&mask);

    struct TCase {
        const char* Setter;
        std::function<void()> Run;
        QStringList Expected;
    };
    // Kind 1901 reaches the unit first in each case, so the save comes before the views are told.
    const QStringList saved = {"unit:1901:eth0"};
    const std::vector<TCase> cases = {
        {"SetDHCPServiceUse", [&] { Eth->SetDHCPServiceUse(&control, true); },
         saved + QStringList{"view:1101:eth0"}},
        {"SetIPEnabled", [&] { Eth->SetIPEnabled(&control, false); }, saved + QStringList{"view:1101:eth0"}},
        {"SetGateWayIP", [&] { Eth->SetGateWayIP(&control, Ip("1.2.3.4")); },
         saved + QStringList{"view:1101:eth0"}},
        {"ClearGateWayIP", [&] { Eth->ClearGateWayIP(&control); }, saved + QStringList{"view:1101:eth0"}},
        {"SetIPNetworkMask", [&] { Eth->SetIPNetworkMask(&control, Ip("255.255.0.0")); },
         saved + QStringList{"view:1101:eth0"}},
        {"SetHostName", [&] { Eth->SetHostName(&control, "pump"); }, saved + QStringList{"view:1103:eth0"}},
        {"SetIPAddress", [&] { Eth->SetIPAddress(&control, Ip("10.0.0.1")); },
         saved + QStringList{"view:1101:eth0", "unit:1130:EthDevs:eth0:except"}},
        {"SetIPAddressAndMask", [&] { Eth->SetIPAddressAndMask(&control, Ip("10.0.0.2"), Ip("255.0.0.0")); },
         saved + QStringList{"view:1101:eth0", "address:1101:IPAddress", "mask:1101:IPNetworkMask",
                             "unit:1130:EthDevs:eth0:except"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Setter);
        Log.clear();
        c.Run();
        // Each field change also tells the ancestors' views 1100 (the object model's rule).
        Log.removeIf([](const QString& entry) { return entry.contains(":1100:"); });
        EXPECT_EQ(Log, c.Expected);
    }
    // The host name is kept by the object, yet the document below has no element for it.
    EXPECT_EQ(Eth->GetHostName(), "pump");
    // The text shows the final state after the last case. Elements whose value was changed carry
    // the attribute d="C", and this includes the gateway, which was set and then emptied again.
    EXPECT_EQ(document.Text(), "<Unit><networking>"
                               "<eth0><Enabled d=\"C\">0</Enabled><IP_Address d=\"C\">10.0.0.2</IP_Address>"
                               "<IP_Netmask d=\"C\">255.0.0.0</IP_Netmask></eth0>"
                               "<DHCPServiceEnabled d=\"C\">1</DHCPServiceEnabled>"
                               "<Gateway_IP d=\"C\"></Gateway_IP>"
                               "</networking></Unit>");
}

TEST_F(NetworkDeviceTest, AnAddressChangeReachesOnlyAUnit) {
    TIPAddressInformation* none = nullptr;
    auto loose = TNetworkDevice::BuildForList(none, "eth0");
    // An interface without a list has nobody to pass the change to, and the setter must still
    // finish.
    loose->SetIPAddress(nullptr, Ip("10.0.0.1"));
    // This owner is no unit. The list exists and receives the interface's change, but finds no
    // unit to hand it on to.
    auto owner = TObjectBasic::Build<TObjectBase>();
    auto list = TObjectBasic::BuildWithParent<TIPAddressInformation>(owner.get());
    auto device = TNetworkDevice::BuildForList(list.get(), "eth0");
    list->AddDevice(device.get());
    device->SetIPAddress(nullptr, Ip("10.0.0.1"));
    EXPECT_EQ(list->GetOwnerUnit(), nullptr);
    EXPECT_EQ(device->GetUnit(), nullptr);
    // Other records are not passed on.
    List->HandleNotification(MakeViewNotification(vnValueChanged, Eth.get(), -1), nullptr);
    // Still empty: the two changes above had no way to this fixture's unit, and the list kept the
    // value change record to itself.
    EXPECT_EQ(Log, QStringList());
}

// ---- the interface list ----

TEST_F(NetworkDeviceTest, InterfaceListLookups) {
    EXPECT_EQ(List->Name(), "EthDevs");
    EXPECT_EQ(List->GetDeviceCount(), 2);
    EXPECT_EQ(List->GetDevice(0), Radio.get());
    EXPECT_EQ(List->GetDevice(1), Eth.get());
    // Two ways to ask by position: GetDevice raises when the position is outside the list,
    // GetDeviceChecked returns null, also for negative positions.
    EXPECT_TRUE(RaisedText([&] { List->GetDevice(2); }).startsWith("EListError:"));
    EXPECT_EQ(List->GetDeviceChecked(2), nullptr);
    EXPECT_EQ(List->GetDeviceChecked(-1), nullptr);
    EXPECT_EQ(List->FindDeviceByID("eth0"), Eth.get());
    EXPECT_EQ(List->FindDeviceByID("IPRadio0"), Radio.get());
    // Names are compared with their case, so "ETH0" does not find "eth0".
    EXPECT_EQ(List->FindDeviceByID("ETH0"), nullptr);
    EXPECT_EQ(List->FindDeviceByKind(NetworkDeviceEthernet, 0), Eth.get());
    EXPECT_EQ(List->FindDeviceByKind(NetworkDeviceRadio, 0), Radio.get());
    // The number counts within the kind and not within the list: eth0 stands at list position 1
    // but is Ethernet interface 0, so asking for Ethernet 1 finds nothing.
    EXPECT_EQ(List->FindDeviceByKind(NetworkDeviceEthernet, 1), nullptr);
    EXPECT_EQ(List->GetDeviceAddress("IPRadio0"), Ip("192.168.2.1"));
    EXPECT_EQ(RaisedText([&] { List->GetDeviceAddress("eth1"); }),
              "ENetworkDestinationIPAddressNotFound: IP Address Not Found");
    EXPECT_EQ(List->GetSelectedDeviceCount(), 2);
    // Paths reach the interfaces' fields through the list.
    EXPECT_EQ(List->FindField("IPRadio0/IPAddress"), Radio->FindField("IPAddress"));
}

TEST_F(NetworkDeviceTest, AFreedInterfaceLeavesItsList) {
    // The list does not own its interfaces. One that is freed takes itself out, and those behind
    // it move up, so eth0 goes from position 1 to 0.
    Radio.reset();
    EXPECT_EQ(List->GetDeviceCount(), 1);
    EXPECT_EQ(List->GetDevice(0), Eth.get());
    // The other order must work too: a freed list clears the interfaces' link to it, so that
    // freeing eth0 afterwards does not reach for a list that is gone.
    List.reset();
    EXPECT_EQ(Eth->GetInterfaceList(), nullptr);
    Eth.reset();
}

TEST(NetworkDeviceListTest, FindDeviceByAddressFromTheStart) {
    TIPAddressInformation* none = nullptr;
    auto a = TNetworkDevice::BuildForList(none, "eth0");
    auto b = TNetworkDevice::BuildForList<TNetworkRadio>(none, "IPRadio0");
    auto c = TNetworkDevice::BuildForList(none, "eth0");
    // Gives the last interface the radio's default address, so that the search has two matches and
    // the start position decides between them.
    c->SetIPAddressValue(Ip("192.168.2.1"));
    TNetworkDeviceList list;
    list.Add(a.get());
    // An empty entry is allowed. It keeps its position, so the radio is at 2, and the search
    // passes over it.
    list.Add(nullptr);
    list.Add(b.get());
    list.Add(c.get());
    EXPECT_EQ(list.GetDevice(1), nullptr);
    EXPECT_EQ(AsNetworkDeviceList(&list), &list);
    EXPECT_EQ(AsNetworkDeviceList(a.get()), nullptr);
    // The search returns the first match at or after the start: from 0 it is the radio at 2, from
    // 3 the interface at 3.
    EXPECT_EQ(FindDeviceByAddress(list, 0, Ip("192.168.2.1")), 2);
    EXPECT_EQ(FindDeviceByAddress(list, 3, Ip("192.168.2.1")), 3);
    // A negative start counts as the beginning. A start behind the last entry, 4 in a list of
    // four, gives -1 just like an address that is not there.
    EXPECT_EQ(FindDeviceByAddress(list, -5, Ip("192.168.0.99")), 0);
    EXPECT_EQ(FindDeviceByAddress(list, 4, Ip("192.168.2.1")), -1);
    EXPECT_EQ(FindDeviceByAddress(list, 0, Ip("10.0.0.1")), -1);
}

// ---- views ----

namespace {

// A navigator that logs the nodes added through the project model's interface.
class TLoggingNavigator : public TProjectNavigator {
public:
    TTreeNode* AddChildNode(TTreeNode*) override { return Made(); }
    void AttachItem(TTreeNode*, QObject*) override {}
    QObject* NodeItem(TTreeNode*) const override { return nullptr; }
    int ChildIndex(TTreeNode*, TTreeNode*) const override { return -1; }
    void SetNodeDefinition(TTreeNode*, TXMLReferenceTreeView*) override {}
    void ClearNode(TTreeNode*) override {}
    void SetNodeText(TTreeNode*, const QString&) override {}
    QObject* SetNodeItem(TTreeNode*, TObjectBase*, const QString&) override { return nullptr; }
    // Writes down the parent, position, caption, object name and item class of a new node, which
    // is all the test needs to judge the call.
    TTreeNode* InsertChildItem(TTreeNode* parent, int index, const QString& caption, TObjectBase* object,
                               const QString& itemClassName) override {
        Log.append(QStringLiteral("%1 %2 \"%3\" %4 %5")
                       .arg(parent == Root ? "root" : "?")
                       .arg(index)
                       .arg(caption, AsObjectBasic(object)->Name(), itemClassName));
        return Made();
    }
    // The model passes node pointers on without looking inside, so two different addresses serve
    // as handles. Root and the result of Made differ, which keeps parent and new node apart;
    // neither may be dereferenced.
    TTreeNode* Made() { return reinterpret_cast<TTreeNode*>(&Log); }
    TTreeNode* Root = reinterpret_cast<TTreeNode*>(this);
    QStringList Log;
};

// A tree that is no project navigator.
class TPlainTree : public TObjectTree {
public:
    // Counts calls, so a test can prove that a tree which is no navigator was left alone.
    TTreeNode* AddChildNode(TTreeNode*) override {
        ++Added;
        return nullptr;
    }
    void AttachItem(TTreeNode*, QObject*) override {}
    QObject* NodeItem(TTreeNode*) const override { return nullptr; }
    int Added = 0;
};

// The view classes as the view layer would register them.
class TFrame_ViewNetworkSettings : public TObject {
    T_DECLARE_CLASS(TFrame_ViewNetworkSettings)
};
T_DEFINE_CLASS(TFrame_ViewNetworkSettings, TObject)
class TForm_ViewNetworkUnitRadio : public TObject {
    T_DECLARE_CLASS(TForm_ViewNetworkUnitRadio)
};
T_DEFINE_CLASS(TForm_ViewNetworkUnitRadio, TObject)

} // namespace

TEST_F(NetworkDeviceTest, TheNavigatorNodeIsCaptionedEthernet) {
    TLoggingNavigator navigator;
    // The node's caption is "Ethernet" and not the interface's name, and the position -1 is passed
    // on as it is.
    EXPECT_EQ(Eth->AddTreeNode(nullptr, navigator, navigator.Root), navigator.Made());
    EXPECT_EQ(navigator.Log, QStringList({"root -1 \"Ethernet\" eth0 TTreeViewUnitEthernet"}));
    TPlainTree plain;
    // On a tree that is no navigator the call returns null and adds nothing; it does not fall back
    // to AddChildNode.
    EXPECT_EQ(Eth->AddTreeNode(nullptr, plain, nullptr), nullptr);
    EXPECT_EQ(plain.Added, 0);
}

TEST_F(NetworkDeviceTest, ViewsComeOnlyFromTheViewLayer) {
    TModelRegistrations registrations;
    QObject owner;
    // Without a registered view class there is no frame, and the dialog's result is 0, so the
    // model works without a user interface.
    EXPECT_EQ(Eth->CreateSettingsFrame(&owner), nullptr);
    EXPECT_EQ(ShowRadioIPDialog(Radio.get(), &owner), 0);

    TObjectBasic* framed = nullptr;
    // Keeps the object the frame was asked for. The request's owner becomes the Qt parent, which
    // then frees the frame.
    TFrame_ViewNetworkSettings::ClassRef().SetFactory<TFrameViewMaker>([&](const TFrameViewRequest& request) {
        framed = request.Object;
        return new QObject(request.Owner);
    });
    RegisterViewClass(TFrame_ViewNetworkSettings::ClassRef());
    TObjectBasic* shown = nullptr;
    TForm_ViewNetworkUnitRadio::ClassRef().SetFactory<TFormViewMaker>([&](const TFormViewRequest& request) {
        shown = request.Object;
        return new QObject(request.Owner);
    });
    // Takes the place of the modal run. Its 2 must come back unchanged from ShowRadioIPDialog.
    TForm_ViewNetworkUnitRadio::ClassRef().SetFactory<TFormModalRunner>([](QObject*) { return 2; });
    RegisterViewClass(TForm_ViewNetworkUnitRadio::ClassRef());

    QObject* frame = Eth->CreateSettingsFrame(&owner);
    EXPECT_NE(frame, nullptr);
    EXPECT_EQ(frame->parent(), &owner);
    EXPECT_EQ(framed, Eth.get());
    EXPECT_EQ(ShowRadioIPDialog(Radio.get(), &owner), 2);
    EXPECT_EQ(shown, Radio.get());
    EXPECT_EQ(owner.children().size(), 1) << "the dialog is freed after it was shown";
    EXPECT_EQ(ShowRadioIPDialog(nullptr, &owner), 0);
    // The two makers hold references to the locals "framed" and "shown", so they are taken out
    // before these go out of scope.
    TFrame_ViewNetworkSettings::ClassRef().SetFactory<TFrameViewMaker>({});
    TForm_ViewNetworkUnitRadio::ClassRef().SetFactory<TFormViewMaker>({});
}

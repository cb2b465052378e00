/*
 * Models a unit's Ethernet and radio interfaces as configuration objects whose fields are built in
 * code. CreateForList attaches the object to its interface list and then calls the virtual
 * CreateFields and DeclareCfgFields, in that order, because the second dereferences the pointers
 * the first has filled. Those field pointers are the shared state, and the getters tolerate a null
 * one since the radio variant creates just three fields. Edits end in CommitEdit, which saves and
 * then notifies; address edits also tell the parent.
 */
#include "NetworkDeviceObject.h"

#include "IPAddressInformationObject.h"
#include "ProjectNavigator.h"
#include "UnitObject.h"
#include "UnitsObject.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/AppStrings.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/TextFields.h"

T_DEFINE_OBJECT_CLASS(TNetworkDevice, TObjectBase)
T_DEFINE_OBJECT_CLASS(TNetworkRadio, TNetworkDevice)
T_DEFINE_CLASS(TNetworkDeviceList, TListFilterBase)

namespace {

// The first octet is in the highest byte: 0xC0 is 192, 0xA8 is 168 and 0x63 is 99.
constexpr std::uint32_t EthernetAddress = 0xC0A80063;           // 192.168.0.99
constexpr std::uint32_t EthernetAddressBeforeRead = 0xC0A8007B; // 192.168.0.123
constexpr std::uint32_t RadioAddress = 0xC0A80201;              // 192.168.2.1

// A field named in code, appended to the list; the reference follows the field's life in the list.
template <class T> void AddListField(TFieldListDynamic& list, const QString& name, T*& reference) {
    // The class to build is deduced from the member's pointer type: FIPNetworkMask, declared as
    // TFieldIPAddressMask*, yields a mask field.
    auto field = TFieldDynamic::BuildNamed<T>(&list, name);
    list.AddField(field, reference);
}

// The module configuration item and the project-file tag of a field.
void Place(TFieldDynamic& field, const QString& item, const QString& tag) {
    // In the module file a field is an item told apart by its name attribute, in the project file
    // by its tag, so the two texts may differ, as they do for FDHCPServiceUse.
    field.SetCfgItem(ItemTag, NameAttribute, item);
    field.SetXMLDBTag(tag);
}

// Both parent paths of the other field.
void CopyParentPaths(TFieldDynamic& field, const TFieldDynamic& other) {
    // The steps are copied once, so the other field's paths must be complete before the call;
    // later additions to them do not carry over.
    for (const TXMLTagDescription& step : other.CfgParentPath())
        field.AddCfgParent(step);
    for (const TXMLTagDescription& step : other.DBParentPath())
        field.AddXMLDBParent(step);
}

} // namespace

// ---- TNetworkDevice ----

TNetworkDevice::TNetworkDevice() = default;

TNetworkDevice::~TNetworkDevice() {
    // Leaving the list's children keeps a dead interface from staying behind there as an entry.
    // The list or its children collection may be gone already, so both are tested.
    if (TIPAddressInformation* list = GetInterfaceList(); list && list->Children())
        list->Children()->Remove(this);
}

// BuildForList calls this on a finished object. From a constructor the virtual calls below would
// reach the base versions, and a TNetworkRadio would get the Ethernet fields.
void TNetworkDevice::CreateForList(TIPAddressInformation* list, const QString& id) {
    CreateWithParent(list);
    FInterfaceList = TObjectRef(list);
    SetName(id);
    SetCfgItem(GroupTag, NameAttribute, QStringLiteral("networking"));
    SetFieldsAsItems(true);
    CreateFields();
    DeclareCfgFields();
    SetListViewDataItemClass(FindRegisteredClass(QStringLiteral("TListViewNetworkDevice")));
}

void TNetworkDevice::CreateFields() {
    TFieldListDynamic& list = *FieldList();
    AddListField(list, QStringLiteral("IPEnabled"), FIPEnabled);
    // The member owns this field instead of the list, so operations over the whole list, such as
    // LoadFromProject and WriteCfgItems, pass it by.
    FHostName = TFieldDynamic::BuildNamed<TFieldString>(&list, QStringLiteral("HostName"));
    AddListField(list, QStringLiteral("DHCPServiceUse"), FDHCPServiceUse);
    AddListField(list, QStringLiteral("GateWayIP"), FGateWayIP);
    AddListField(list, QStringLiteral("IPAddress"), FIPAddress);
    AddListField(list, QStringLiteral("IPNetworkMask"), FIPNetworkMask);
    AddListField(list, QStringLiteral("IPNetworkAddress"), FIPNetworkAddress);
}

void TNetworkDevice::DeclareCfgFields() {
    Place(*FIPEnabled, QStringLiteral("Enabled"), QStringLiteral("Enabled"));
    // FIPEnabled gets its parent step first because the address and the mask copy it further down;
    // all three end up below "eth0" in both files.
    FIPEnabled->AddCfgParentItem(GroupTag, NameAttribute, QStringLiteral("eth0"));
    FIPEnabled->AddXMLDBParentItem(QStringLiteral("eth0"), {}, {});
    FIPEnabled->SetDefault(true);
    FIPEnabled->ResetToDefault();

    // The item name equals that of FIPEnabled; the group "DHCPClient" keeps the two apart in the
    // module file.
    Place(*FDHCPServiceUse, QStringLiteral("Enabled"), QStringLiteral("DHCPServiceEnabled"));
    FDHCPServiceUse->AddCfgParentItem(GroupTag, NameAttribute, QStringLiteral("DHCPClient"));

    Place(*FGateWayIP, QStringLiteral("Gateway_IP"), QStringLiteral("Gateway_IP"));
    // Nullable so that ClearGateWayIP can empty it. Code that reads the address asks IsGatewayNull
    // first, as GetGateWayIP raises on an empty field.
    FGateWayIP->SetNullable(true);
    FGateWayIP->SetDefaultText({});
    FGateWayIP->ResetToDefault();

    Place(*FIPAddress, QStringLiteral("IP_Address"), QStringLiteral("IP_Address"));
    CopyParentPaths(*FIPAddress, *FIPEnabled);
    FIPAddress->SetDefault(EthernetAddress);
    FIPAddress->SetCfgReadValue(EthernetAddressBeforeRead);
    FIPAddress->ResetToDefault();

    Place(*FIPNetworkMask, QStringLiteral("IP_Netmask"), QStringLiteral("IP_Netmask"));
    CopyParentPaths(*FIPNetworkMask, *FIPEnabled);

    FIPNetworkAddress->SetInCfg(false);
    FIPNetworkAddress->SetInXMLDB(false);
    // Computed on reading: the handler stores the address combined with the mask, so a change to
    // either shows without an update call. The lambda captures this, so the field must not outlive
    // the interface.
    FIPNetworkAddress->Handlers().OnGetValue = [this](TFieldDynamic*) {
        FIPNetworkAddress->StoreAddress(GetIPNetworkAddress());
    };

    FHostName->SetInCfg(false);
    FHostName->SetInXMLDB(false);
}

TIPAddressInformation* TNetworkDevice::GetInterfaceList() const {
    return AsIPAddressInformation(FInterfaceList.Get());
}

TObjectBase* TNetworkDevice::GetUnit() const {
    const TIPAddressInformation* list = GetInterfaceList();
    return list ? list->GetOwnerUnit() : nullptr;
}

std::uint32_t TNetworkDevice::GetIPAddress() const {
    return FIPAddress ? FIPAddress->GetAsAddress() : 0;
}

QString TNetworkDevice::GetIPAddressStr() const {
    return IPAddressToStr(GetIPAddress());
}

std::uint32_t TNetworkDevice::GetIPNetworkMask() const {
    return FIPNetworkMask ? FIPNetworkMask->GetAsAddress() : 0;
}

std::uint32_t TNetworkDevice::GetIPNetworkAddress() const {
    return IPAddressAnd(GetIPAddress(), GetIPNetworkMask());
}

bool TNetworkDevice::GetIPEnabled() const {
    return FIPEnabled && FIPEnabled->GetAsBoolean();
}

bool TNetworkDevice::GetDHCPServiceUse() const {
    return FDHCPServiceUse && FDHCPServiceUse->GetAsBoolean();
}

std::uint32_t TNetworkDevice::GetGateWayIP() const {
    return FGateWayIP ? FGateWayIP->GetAsAddress() : 0;
}

bool TNetworkDevice::IsGatewayNull() const {
    return !FGateWayIP || FGateWayIP->IsNull();
}

QString TNetworkDevice::GetHostName() const {
    return FHostName ? FHostName->GetAsString() : QString();
}

void TNetworkDevice::SetIPAddressValue(std::uint32_t address) {
    if (FIPAddress)
        FIPAddress->SetAsAddress(address);
}

void TNetworkDevice::SetIPNetworkMaskValue(std::uint32_t mask) {
    if (FIPNetworkMask)
        FIPNetworkMask->SetAsAddress(mask);
}

void TNetworkDevice::CommitEdit(TObject* control, std::int32_t code) {
    // Saving comes first, so a view that rereads the project on the message finds the new value
    // there.
    SaveToProject(false, true);
    Notify(this, code, control);
}

void TNetworkDevice::SetDHCPServiceUse(TObject* control, bool value) {
    if (!FDHCPServiceUse)
        return;
    FDHCPServiceUse->SetAsBoolean(value);
    CommitEdit(control, vnValueChanged);
}

void TNetworkDevice::SetIPEnabled(TObject* control, bool value) {
    if (!FIPEnabled)
        return;
    FIPEnabled->SetAsBoolean(value);
    CommitEdit(control, vnValueChanged);
}

void TNetworkDevice::SetGateWayIP(TObject* control, std::uint32_t address) {
    if (!FGateWayIP)
        return;
    FGateWayIP->SetAsAddress(address);
    CommitEdit(control, vnValueChanged);
}

void TNetworkDevice::ClearGateWayIP(TObject* control) {
    if (!FGateWayIP)
        return;
    // Sets the null state instead of the address 0, because null is what IsGatewayNull tests.
    FGateWayIP->SetIsNull(true);
    CommitEdit(control, vnValueChanged);
}

void TNetworkDevice::SetIPNetworkMask(TObject* control, std::uint32_t mask) {
    if (!FIPNetworkMask)
        return;
    FIPNetworkMask->SetAsAddress(mask);
    CommitEdit(control, vnValueChanged);
}

void TNetworkDevice::SetHostName(TObject* control, const QString& name) {
    if (!FHostName)
        return;
    FHostName->SetAsString(name);
    CommitEdit(control, vnNameChanged);
}

void TNetworkDevice::SetIPAddress(TObject* control, std::uint32_t address) {
    if (!FIPAddress)
        return;
    FIPAddress->SetAsAddress(address);
    CommitEdit(control, vnValueChanged);
    // The parent hears of the address too, after the save; a change of the mask alone through
    // SetIPNetworkMask sends nothing upwards.
    PassNotificationToParent(MakeViewNotification(vnDeviceAddressChanged, this, -1), control);
}

void TNetworkDevice::SetIPAddressAndMask(TObject* dialog, std::uint32_t address, std::uint32_t mask) {
    // Both fields are tested before either is changed, so a missing one leaves the pair as it was.
    if (!FIPAddress || !FIPNetworkMask)
        return;
    // Both values are in place before the single commit, so the views it tells do not meet the new
    // address with the old mask.
    FIPAddress->SetAsAddress(address);
    FIPNetworkMask->SetAsAddress(mask);
    CommitEdit(dialog, vnValueChanged);
    FIPAddress->Notify(FIPAddress, vnValueChanged, dialog);
    FIPNetworkMask->Notify(FIPNetworkMask, vnValueChanged, dialog);
    PassNotificationToParent(MakeViewNotification(vnDeviceAddressChanged, this, -1), dialog);
}

bool TNetworkDevice::IsAddressAcceptable(std::uint32_t) {
    return true;
}

QObject* TNetworkDevice::CreateSettingsFrame(QObject* owner) {
    return CreateFrameViewOfClass(owner, FindRegisteredClass(QStringLiteral("TFrame_ViewNetworkSettings")));
}

TTreeNode* TNetworkDevice::AddTreeNode(QObject*, TObjectTree& tree, TTreeNode* node) {
    auto* navigator = dynamic_cast<TProjectNavigator*>(&tree);
    return navigator ? navigator->AddChildItem(node, AppStrings().Interfaces.Ethernet, this,
                                               QStringLiteral("TTreeViewUnitEthernet"))
                     : nullptr;
}

TXmlNode TNetworkDevice::WriteCfgItems(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                       const TXMLConfigFormat& format) {
    // Without a node for the group no field is written, and the caller gets the empty node back.
    const TXmlNode node = ProvideCfgNode(document, parentNode);
    if (node)
        FieldList()->WriteCfgContent(document, node, recursive, format);
    return node;
}

TXmlNode TNetworkDevice::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                         const TXMLConfigFormat& format) {
    return WriteCfgItems(document, parentNode, recursive, format);
}

void TNetworkDevice::LoadFromProject(bool recursive) {
    // Without a project node there is nothing to read, and the fields keep their values, at first
    // the defaults from DeclareCfgFields.
    if (HasProjectNode())
        FieldList()->ReadFromProjectNode(GetXMLDatabase(), XMLNode(), recursive);
}

// ---- TNetworkRadio ----

void TNetworkRadio::CreateForList(TIPAddressInformation* list, const QString& id) {
    TNetworkDevice::CreateForList(list, id);
    // FKind starts as Ethernet, so code that runs during the base step still sees that kind.
    SetKind(NetworkDeviceRadio);
}

bool TNetworkRadio::IsAddressAcceptable(std::uint32_t address) {
    TUnitBase* unit = AsUnitBase(GetUnit());
    const TUnits* units = unit ? unit->OwnerUnits() : nullptr;
    // The order of the tests counts: IndexOf needs a collection, and a unit that is not in its
    // collection is not compared with the others. Passing the unit to DevicesWithAddress leaves
    // out its own interfaces, so it may keep the address it has.
    return !units || units->IndexOf(unit) < 0 || units->DevicesWithAddress(address, unit)->Count() == 0;
}

void TNetworkRadio::CreateFields() {
    // The DHCP, gateway, network address and host name pointers stay null here; the inherited
    // getters and editing setters test for that.
    TFieldListDynamic& list = *FieldList();
    AddListField(list, QStringLiteral("IPEnabled"), FIPEnabled);
    AddListField(list, QStringLiteral("IPAddress"), FIPAddress);
    AddListField(list, QStringLiteral("IPNetworkMask"), FIPNetworkMask);
}

void TNetworkRadio::DeclareCfgFields() {
    // The casts give the braced list one element type; with the differing pointer types the loop
    // would not compile.
    for (TFieldDynamic* field :
         {static_cast<TFieldDynamic*>(FIPEnabled), static_cast<TFieldDynamic*>(FIPAddress),
          static_cast<TFieldDynamic*>(FIPNetworkMask)}) {
        field->AddCfgParentItem(GroupTag, NameAttribute, QStringLiteral("er0"));
        field->AddXMLDBParentItem(QStringLiteral("er0"), {}, {});
    }
    Place(*FIPEnabled, QStringLiteral("Enabled"), QStringLiteral("Enabled"));
    FIPEnabled->SetDefault(true);
    FIPEnabled->ResetToDefault();
    Place(*FIPAddress, QStringLiteral("IP_Address"), QStringLiteral("IP_Address"));
    FIPAddress->SetDefault(RadioAddress);
    FIPAddress->ResetToDefault();
    Place(*FIPNetworkMask, QStringLiteral("IP_Netmask"), QStringLiteral("IP_Netmask"));
}

// ---- TNetworkDeviceList ----

TNetworkDevice* TNetworkDeviceList::GetDevice(int index) const {
    return AsNetworkDevice(Items(index));
}

int FindDeviceByAddress(const TNetworkDeviceList& devices, int start, std::uint32_t address) {
    // A negative start counts as 0. To collect all matches, go on from the last result plus 1:
    // with matches at 1 and 4, the starts 0, 2 and 5 give 1, 4 and -1.
    for (int i = qMax(start, 0); i < devices.Count(); ++i)
        if (const TNetworkDevice* device = devices.GetDevice(i); device && device->GetIPAddress() == address)
            return i;
    return -1;
}

// ---- routines ----

int ShowRadioIPDialog(TNetworkDevice* device, QObject* owner) {
    const TClassRef* formClass = FindRegisteredClass(QStringLiteral("TForm_ViewNetworkUnitRadio"));
    if (!device || !formClass)
        return 0;
    // The pointer deletes the form when the routine ends, after the runner has returned. A deleted
    // QObject leaves its parent's child list by itself, so a parent does not delete it a second
    // time.
    const std::unique_ptr<QObject> form(device->CreateFormViewOfClass(owner, formClass));
    // The form is known here as a plain QObject, so the function that runs it modally is fetched
    // through its class reference.
    const auto* runner = form ? formClass->InheritedFactory<TFormModalRunner>() : nullptr;
    return runner && *runner ? (*runner)(form.get()) : 0;
}

TNetworkDevice* AsNetworkDevice(TObject* object) {
    return dynamic_cast<TNetworkDevice*>(object);
}

TNetworkRadio* AsNetworkRadio(TObject* object) {
    return dynamic_cast<TNetworkRadio*>(object);
}

TNetworkDeviceList* AsNetworkDeviceList(TObject* object) {
    return dynamic_cast<TNetworkDeviceList*>(object);
}

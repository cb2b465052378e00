#include "ModbusTCPObject.h"

#include "foundation/AppStrings.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "project/ProjectNavigator.h"

T_DEFINE_OBJECT_CLASS(TModbusTCP, TObjectBase)

namespace {

const QString ServerGroup = QStringLiteral("Server");
const QString ClientGroup = QStringLiteral("Client");

// The field as the item of that name in the group, under the same tag below the group's project element.
template <class T>
T* AddGroupItem(TFieldListDynamic* fields, const QString& name, const QString& group, const QString& item) {
    auto field = TFieldDynamic::BuildNamed<T>(fields, name);
    field->SetCfgItem(QStringLiteral("item"), QStringLiteral("name"), item);
    field->AddCfgParentItem(QStringLiteral("group"), QStringLiteral("name"), group);
    field->SetXMLDBTag(item);
    field->AddXMLDBParentItem(group, {}, {});
    T* added = field.get();
    fields->AddField(field);
    return added;
}

} // namespace

void TModbusTCP::CreateForUnit(TObject* unit) {
    CreateWithParent(unit);
    SetName(QStringLiteral("ModbusTCP"));
    SetXMLDBTag(QStringLiteral("modbus"));
    SetFieldsAsItems(true);
    CreateFields();
    FClientMappings = BuildWithParent<TModbusTCPMappings>(this);
    EnsureChildObjects().Add(FClientMappings.get());
}

TXmlNode TModbusTCP::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                     const TXMLConfigFormat& format) {
    if (!document || !parentNode || !DecideCfgWrite(document, parentNode, format))
        return {};
    const TXmlNode node = ProvideCfgNode(document, parentNode);
    FieldList()->WriteCfgContent(document, node, recursive, format);
    if (!recursive)
        return node;
    FClientMappings->WriteCfgContent(document, node, recursive, format);
    const TXmlNode client =
        TXMLBase::FindNamedChild(node, QStringLiteral("group"), true, true, 0, ClientGroup);
    TXmlNode legacy = TXMLBase::FindNamedChild(client, QStringLiteral("table"), true, true, 0,
                                               QStringLiteral("RTUMappings"));
    if (legacy)
        TXMLBase::RemoveNode(legacy);
    return node;
}

void TModbusTCP::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                const TXMLConfigFormat& format) {
    if (!document || !node)
        return;
    FieldList()->ReadCfgContent(document, node, recursive, format);
    if (recursive)
        FClientMappings->ReadFromCfg(document, node, recursive, format);
}

TModbusTCP::TModbusTCP() = default;

TModbusTCP::~TModbusTCP() {
    if (Children() && FClientMappings)
        Children()->RemoveAll(FClientMappings.get());
}

void TModbusTCP::AttachXML(TXMLBase* document, const TXmlNode& node) {
    TObjectBase::AttachXML(document, node);
    FClientMappings->AttachChildXML(document, node);
}

void TModbusTCP::CreateFields() {
    FServer = AddGroupItem<TFieldBoolean>(FieldList(), QStringLiteral("Server"), ServerGroup,
                                          QStringLiteral("Enabled"));
    FServer->SetDefault(true);
    FServerDeviceID = AddGroupItem<TFieldByte>(FieldList(), QStringLiteral("ServerDeviceID"), ServerGroup,
                                               QStringLiteral("DeviceId"));
    FServerDeviceID->SetRange(1, 255, 1);
    FClient = AddGroupItem<TFieldBoolean>(FieldList(), QStringLiteral("Client"), ClientGroup,
                                          QStringLiteral("Enabled"));
    FClient->SetDefault(false);
    FScanRate = AddGroupItem<TFieldInteger>(FieldList(), QStringLiteral("ScanRate"), ClientGroup,
                                            QStringLiteral("ScanRate"));
    FScanRate->SetRange(1, 65535, 1000);
    FServer->ResetToDefault();
    FServerDeviceID->ResetToDefault();
    FClient->ResetToDefault();
    FScanRate->ResetToDefault();
}

bool TModbusTCP::GetServerEnabled() const {
    return FServer->GetAsBoolean();
}

std::uint8_t TModbusTCP::GetServerDeviceID() const {
    return FServerDeviceID->GetAsByte();
}

bool TModbusTCP::GetClientEnabled() const {
    return FClient->GetAsBoolean();
}

std::int32_t TModbusTCP::GetScanRate() const {
    return FScanRate->GetAsInteger();
}

void TModbusTCP::Commit(TObject* sender) {
    SaveToProject(false, false);
    MarkModified();
    NotifyChange(this, vnValueChanged, sender, true);
}

void TModbusTCP::SetServerEnabled(TObject* sender, bool value) {
    FServer->SetAsBoolean(value);
    Commit(sender);
}

void TModbusTCP::SetServerDeviceID(TObject* sender, std::uint8_t value) {
    FServerDeviceID->SetAsByte(value);
    Commit(sender);
}

void TModbusTCP::SetClientEnabled(TObject* sender, bool value) {
    FClient->SetAsBoolean(value);
    Commit(sender);
}

void TModbusTCP::SetScanRate(TObject* sender, std::int32_t value) {
    FScanRate->SetAsInteger(value);
    Commit(sender);
}

TTreeNode* TModbusTCP::AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return tree.AddChildItem(parentNode, QStringLiteral("Modbus"), this,
                             QStringLiteral("TTreeViewUnitModbusTCP"));
}

TModbusTCP* AsModbusTCP(TObject* object) {
    return dynamic_cast<TModbusTCP*>(object);
}

// ---- Modbus mappings ----

T_DEFINE_OBJECT_CLASS(TModbusTCPMappingBase, TObjectBase)
T_DEFINE_OBJECT_CLASS(TModbusTCPMapping, TModbusTCPMappingBase)
T_DEFINE_OBJECT_CLASS(TModbusRTUMapping, TModbusTCPMappingBase)
T_DEFINE_OBJECT_CLASS(TModbusRTUMapping2, TModbusTCPMappingBase)

namespace {

constexpr std::int32_t GroupSize = 10000;
constexpr std::uint32_t LocalHost = 0x7F000001;

// The register within its group: the function code implies the group.
void WriteRegisterInGroup(TFieldDynamic*, const QString& valueText, QString& out, const TXMLConfigFormat&) {
    out = QString::number(valueText.toInt() % GroupSize);
}

} // namespace

void TModbusTCPMappingBase::CreateWithParent(TObject* parent) {
    InitClassRefs();
    TObjectBase::CreateWithParent(parent);
    SetXMLDBTag(QStringLiteral("tr"));
    SetFieldsFormRecord(true);
    CreateFields();
}

std::int32_t TModbusTCPMappingBase::GetResponseTimeout() const {
    return FResponseTimeout->GetAsInteger();
}

void TModbusTCPMappingBase::SetResponseTimeout(std::int32_t value) {
    FResponseTimeout->SetAsInteger(value);
}

void TModbusTCPMappingBase::InitClassRefs() {}

TFieldInteger* TModbusTCPMappingBase::AddIntegerColumn(const QString& name, const QString& tag,
                                                       std::int32_t minimum, std::int32_t maximum,
                                                       std::int32_t defaultValue) {
    auto field = TFieldDynamic::BuildNamed<TFieldInteger>(FieldList(), name);
    field->SetXMLDBTag(tag);
    field->SetRange(minimum, maximum, defaultValue);
    field->ResetToDefault();
    TFieldInteger* added = field.get();
    FieldList()->AddField(field);
    return added;
}

void TModbusTCPMappingBase::CreateFields() {
    FRegLocal =
        AddIntegerColumn(QStringLiteral("RegLocal"), QStringLiteral("LocalRegister"), 1, 65535, 10001);
    FCount = AddIntegerColumn(QStringLiteral("Count"), QStringLiteral("IOCount"), 1, 125, 1);
    FFunctionCode = AddIntegerColumn(QStringLiteral("FunctionCode"), QStringLiteral("FunctionCode"), 0, 5, 5);
    FRegRemote =
        AddIntegerColumn(QStringLiteral("RegRemote"), QStringLiteral("DestinationRegister"), 1, 65535, 10001);
    FRegRemote->OnFormatCfgInteger = WriteRegisterInGroup;
    FDeviceID = AddIntegerColumn(QStringLiteral("DeviceID"), QStringLiteral("DeviceId"), 1, 255, 1);
    CreateAddressFields();
    CreateResponseTimeoutField();
    FRegCommFail =
        AddIntegerColumn(QStringLiteral("RegCommFail"), QStringLiteral("CommFailRegister"), 0, 49999, 0);
}

void TModbusTCPMappingBase::CreateResponseTimeoutField() {
    FResponseTimeout = AddIntegerColumn(QStringLiteral("ResponseTimeout"), QStringLiteral("ResponseTimeout"),
                                        50, 65535, 1000);
    FResponseTimeout->SetDeprecated(true);
}

void TModbusTCPMappingBase::CreateAddressFields() {}

void TModbusTCPMappingBase::AssignAddress(const TModbusMappingValues&) {}

void TModbusTCPMappingBase::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                           const TXMLConfigFormat& format) {
    TObjectBase::ReadCfgContent(document, node, recursive, format);
    const std::int32_t reg = GetRegRemote();
    if (reg >= GroupSize || !IsValidModbusFunctionIndex(GetFunctionCode()))
        return;
    FRegRemote->SetAsInteger(reg + ModbusFunctionAddressType(GetFunctionCode()) * GroupSize);
}

std::int32_t TModbusTCPMappingBase::CheckValues(const TModbusMappingValues& values) {
    if (values.Count < 1)
        throw EModbusTCPMapping(QStringLiteral("Register count must be greater or equal to 1"));
    const int group = ModbusAddressType(values.RegRemote);
    if (group != ModbusAddressType(values.RegRemote + values.Count - 1))
        throw EModbusTCPMapping(QStringLiteral("The address range is to large"));
    if (group != values.Group)
        throw EModbusTCPMapping(QStringLiteral("The register value does not match the selected IO type"));
    if (!values.IsRead && group != 0 && group != 4)
        throw EModbusTCPMapping(QStringLiteral("Can not write to input registers"));
    return ModbusFunctionFromAddressType(values.IsRead, group);
}

void TModbusTCPMappingBase::SetValuesChecked(TObject* sender, const TModbusMappingValues& values) {
    const std::int32_t function = CheckValues(values);
    FFunctionCode->SetAsInteger(function);
    FRegLocal->SetAsInteger(values.RegLocal);
    FCount->SetAsInteger(values.Count);
    FRegRemote->SetAsInteger(values.RegRemote);
    FDeviceID->SetAsInteger(values.DeviceID);
    AssignAddress(values);
    SetResponseTimeout(values.ResponseTimeout);
    FRegCommFail->SetAsInteger(values.RegCommFail);
    if (GetIndexInList() >= 0)
        CommitChanges(false, true, sender);
}

std::int32_t TModbusTCPMappingBase::GetRegLocal() const {
    return FRegLocal->GetAsInteger();
}

std::int32_t TModbusTCPMappingBase::GetCount() const {
    return FCount->GetAsInteger();
}

std::int32_t TModbusTCPMappingBase::GetFunctionCode() const {
    return FFunctionCode->GetAsInteger();
}

std::int32_t TModbusTCPMappingBase::GetRegRemote() const {
    return FRegRemote->GetAsInteger();
}

std::int32_t TModbusTCPMappingBase::GetDeviceID() const {
    return FDeviceID->GetAsInteger();
}

std::int32_t TModbusTCPMappingBase::GetRegCommFail() const {
    return FRegCommFail->GetAsInteger();
}

void TModbusTCPMapping::CreateAddressFields() {
    auto address = TFieldDynamic::BuildNamed<TFieldIPAddress>(FieldList(), QStringLiteral("ServerIP"));
    address->SetXMLDBTag(QStringLiteral("ServerIPAddress"));
    FServerIP = address.get();
    FieldList()->AddField(address);
    FServerPort = AddIntegerColumn(QStringLiteral("ServerPort"), QStringLiteral("ServerPort"), 0, 65535, 502);
}

void TModbusTCPMapping::AssignAddress(const TModbusMappingValues& values) {
    FServerIP->SetAsAddress(values.ServerIP);
    FServerPort->SetAsInteger(values.ServerPort);
}

std::uint32_t TModbusTCPMapping::GetServerIP() const {
    return FServerIP->GetAsAddress();
}

std::int32_t TModbusTCPMapping::GetServerPort() const {
    return FServerPort->GetAsInteger();
}

bool TModbusTCPMapping::IsLocalRS232Mapping() const {
    return GetServerIP() == LocalHost && GetServerPort() == 503;
}

bool TModbusTCPMapping::IsLocalRS485Mapping() const {
    return GetServerIP() == LocalHost && GetServerPort() == 504;
}

void TModbusRTUMapping::CreateAddressFields() {
    FSerialPort = AddIntegerColumn(QStringLiteral("SerialPort"), QStringLiteral("SerialPort"), 0, 1, 1);
}

std::int32_t TModbusRTUMapping::GetSerialPort() const {
    return FSerialPort->GetAsInteger();
}

void TModbusRTUMapping::SetSerialPort(std::int32_t port) {
    FSerialPort->SetAsInteger(port);
}

std::int32_t TModbusRTUMapping2::GetResponseTimeout() const {
    return 0;
}

void TModbusRTUMapping2::SetResponseTimeout(std::int32_t) {}

void TModbusRTUMapping2::CreateResponseTimeoutField() {}

// ---- mapping lists ----

T_DEFINE_OBJECT_CLASS(TModbusTCPMappings, TObjectListBase)

void TModbusTCPMappings::CreateWithParent(TObject* parent) {
    InitClassRefs();
    TObjectListBase::CreateWithParent(parent);
    InitCfgPath();
    SetMaxCount(100);
}

void TModbusTCPMappings::InitClassRefs() {
    SetItemClass(&TModbusTCPMapping::ClassRef());
}

void TModbusTCPMappings::InitCfgPath() {
    SetName(QStringLiteral("ClientMappings"));
    SetXMLDBTag(QStringLiteral("ClientMappings"));
    AddXMLDBParentItem(ClientGroup, {}, {});
    AddCfgParentItem(QStringLiteral("group"), QStringLiteral("name"), ClientGroup);
    SetCfgTableDescription(QStringLiteral("table"), QStringLiteral("name"), QStringLiteral("Mappings"));
}

int TModbusTCPMappings::GetCfgColumnCount() const {
    return 9;
}

int TModbusTCPMappings::GetColumnCount(const TXMLConfigFormat&) {
    return GetCfgColumnCount();
}

void TModbusTCPMappings::CheckNotFull() {
    if (IsFull())
        throw EModbusTCPLimit::Create(MaxCount());
}

TModbusTCPMappingBase* TModbusTCPMappings::AddMapping(TObject* sender, const TModbusMappingValues& values) {
    CheckNotFull();
    std::unique_ptr<TObjectBase> item = CreateItem();
    auto* mapping = dynamic_cast<TModbusTCPMappingBase*>(item.get());
    if (!mapping)
        return nullptr;
    mapping->SetValuesChecked(sender, values);
    AddNewItem(std::move(item), QStringLiteral("tr"), true, sender, false);
    return mapping;
}

TModbusTCPMappings* AsModbusTCPMappings(TObject* object) {
    return dynamic_cast<TModbusTCPMappings*>(object);
}

/*
 * Holds a unit's Modbus settings and mapping lists and carries them through several generations of
 * project and configuration formats. TModbusTCP owns a client list and a unit-level RTU list,
 * whose items each form one table row. New mappings pass a check that derives the function code
 * before they enter a list. Serial mappings have three forms: client rows aimed at the local host,
 * a unit-level list with a port column, and one list per port. Conversions move them towards the
 * last form, and the per-port list writes the earlier forms for older formats.
 */
#include "ModbusTCPObject.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/AppStrings.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "platform/UiServices.h"
#include "project/ProjectNavigator.h"

#include <algorithm>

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
    // The object's members keep this bare pointer, so the field has to stay in the field list for
    // as long as they are used.
    T* added = field.get();
    fields->AddField(field);
    return added;
}

} // namespace

// The list classes must be chosen before this call, because CreateLists reads them. Fields and
// lists come after the name and project tag, and the scaling hook runs last, when both exist.
void TModbusTCP::CreateForUnit(TObject* unit) {
    CreateWithParent(unit);
    SetName(QStringLiteral("ModbusTCP"));
    SetXMLDBTag(QStringLiteral("modbus"));
    SetFieldsAsItems(true);
    CreateFields();
    CreateLists();
    CreateScalingList();
}

// Null for either class means the plain list class. The choice counts only until CreateLists has
// run.
void TModbusTCP::SetListClasses(const TClassRef* clientClass, const TClassRef* rtuClass) {
    FClientMappingsClass = clientClass;
    FRTUMappingsClass = rtuClass;
}

namespace {

template <class T> std::unique_ptr<T> BuildList(const TClassRef* listClass, TObject* parent) {
    std::unique_ptr<TObjectBasic> built = TObjectBasic::BuildOfClassWithParent(*listClass, parent);
    auto* typed = dynamic_cast<T*>(built.get());
    if (!typed)
        throw Exception("Class '" + listClass->ClassName() + "' is no " + T::ClassRef().ClassName());
    // Ownership moves only after the cast has succeeded; on the throw above, the first pointer
    // still frees the object.
    built.release();
    return std::unique_ptr<T>(typed);
}

} // namespace

void TModbusTCP::CreateLists() {
    FClientMappings = BuildList<TModbusTCPMappings>(
        FClientMappingsClass ? FClientMappingsClass : &TModbusTCPMappings::ClassRef(), this);
    // FClientMappings stays the owner and the child list gets the bare pointer, which is why the
    // destructor has to take it out again.
    EnsureChildObjects().Add(FClientMappings.get());
    FRTUMappings = BuildList<TModbusRTUMappings>(
        FRTUMappingsClass ? FRTUMappingsClass : &TModbusRTUMappings::ClassRef(), this);
    EnsureChildObjects().Add(FRTUMappings.get());
}

// Does nothing here; CreateForUnit calls it as its last step.
void TModbusTCP::CreateScalingList() {}

void TModbusTCP::DoResetToDefaults(bool markModified, TObject* view) {
    FClientMappings->ResetToDefaults(markModified, view);
    FRTUMappings->ResetToDefaults(markModified, view);
    TObjectBase::DoResetToDefaults(markModified, view);
}

void TModbusTCP::DoResetCfgToDefaults(bool markModified, TObject* view) {
    FClientMappings->ResetCfgToDefaults(markModified, view);
    FRTUMappings->ResetCfgToDefaults(markModified, view);
    TObjectBase::DoResetCfgToDefaults(markModified, view);
}

void TModbusTCP::LoadFromProject(bool recursive) {
    // Not recursive, because the two lists are loaded by the explicit calls below.
    TObjectBase::LoadFromProject(false);
    if (!recursive)
        return;
    FClientMappings->LoadFromProject(true);
    FRTUMappings->LoadFromProject(true);
}

void TModbusTCP::SaveToProject(bool recursive, bool markModified) {
    // Saves the object's own fields without marking; the mark is set once at the end, after the
    // lists are done.
    TObjectBase::SaveToProject(false, false);
    if (recursive) {
        FClientMappings->SaveToProject(true, false);
        // The unit-level RTU list is not saved. Its project element is removed instead, while its
        // items stay in memory, so a recursive save leaves no such rows in the project.
        FRTUMappings->DeleteProjectElement();
    }
    if (markModified)
        MarkModified();
}

TXmlNode TModbusTCP::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                     const TXMLConfigFormat& format) {
    // An empty result tells the caller that nothing was written, whether for lack of a document or
    // parent or because the format rules this object out.
    if (!document || !parentNode || !DecideCfgWrite(document, parentNode, format))
        return {};
    const TXmlNode node = ProvideCfgNode(document, parentNode);
    FieldList()->WriteCfgContent(document, node, recursive, format);
    if (!recursive)
        return node;
    FClientMappings->WriteCfgContent(document, node, recursive, format);
    // The unit-level RTU list is never written from here, so a table left by an earlier write has
    // to go. Per-port lists put their rows for formats 257 and 258 into a table of this name in
    // the "modbus" group; where that group is this object's element, they must write after this
    // call or their rows are removed too.
    TXmlNode legacy = FRTUMappings->FindCfgTableNode(document, node);
    if (legacy)
        TXMLBase::RemoveNode(legacy);
    return node;
}

void TModbusTCP::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                const TXMLConfigFormat& format) {
    if (!document || !node)
        return;
    FieldList()->ReadCfgContent(document, node, recursive, format);
    if (!recursive)
        return;
    FClientMappings->ReadFromCfg(document, node, recursive, format);
    FRTUMappings->ReadFromCfg(document, node, recursive, format);
}

TModbusTCP::TModbusTCP() = default;

TModbusTCP::~TModbusTCP() {
    // The lists must leave the child list before the members free them, or it would keep dangling
    // pointers. The null tests cover an object destroyed before its lists or child list were made.
    for (TObjectBase* list :
         {static_cast<TObjectBase*>(FClientMappings.get()), static_cast<TObjectBase*>(FRTUMappings.get())})
        if (Children() && list)
            Children()->RemoveAll(list);
}

void TModbusTCP::AttachXML(TXMLBase* document, const TXmlNode& node) {
    TObjectBase::AttachXML(document, node);
    // Both lists start from this object's own element; the "Client" part of the path comes from
    // the parent items they set in InitCfgPath.
    FClientMappings->AttachChildXML(document, node);
    FRTUMappings->AttachChildXML(document, node);
}

void TModbusTCP::CreateFields() {
    // The two switches share the item name "Enabled" and differ only by group, so their field
    // names have to tell them apart.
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
    // Done after the defaults and ranges are in place: a new object starts with the server on,
    // device ID 1, the client off and a scan rate of 1000.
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

// Common end of the four setters: saves the object's own fields without touching the lists, marks
// the project modified and tells the views, naming the sender. The setters do not compare with the
// old value, so setting an equal value also marks and notifies.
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

// A full register number is group times 10000 plus the register within the group: 40001 is
// register 1 of group 4.
constexpr std::int32_t GroupSize = 10000;
constexpr std::uint32_t LocalHost = 0x7F000001;

// A row cell outside its field's range is written as the default.
std::int32_t CellValue(TFieldDynamic* field, std::int32_t value) {
    // The cast result is used unchecked, so this handler belongs on integer fields only. The value
    // is not clamped: for IOCount, with range 1 to 125 and default 1, a value of 200 gives 1 and
    // not 125.
    const TFieldInteger* integer = AsFieldInteger(field);
    return value < integer->Minimum() || value > integer->Maximum() ? integer->Default() : value;
}

// The register within its group: the function code implies the group.
void WriteRegisterInGroup(TFieldDynamic* field, const QString& valueText, QString& out,
                          const TXMLConfigFormat&) {
    // The range is applied first and the group removed after it: 40001 becomes 1. Text that is no
    // number counts as 0, falls below the minimum of 1, takes the default 10001 and also ends as
    // 1. ReadCfgContent puts the group back.
    out = QString::number(CellValue(field, valueText.toInt()) % GroupSize);
}

} // namespace

// Derived mappings keep this sequence and vary it through InitClassRefs, CreateAddressFields and
// CreateResponseTimeoutField.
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

void TModbusTCPMappingBase::InitClassRefs() {
    SetFormViewClass(FindRegisteredClass(QStringLiteral("TForm_ViewModbusTCPMapping")));
    SetRowClasses(QStringLiteral("TListViewModbusMapping"));
}

// The class for the row data is found by name: "TListViewModbusMapping" leads to
// "TListViewModbusMappingData", so the two must be registered under matching names.
void TModbusTCPMappingBase::SetRowClasses(const QString& headingClassName) {
    FRowClass = FindRegisteredClass(headingClassName);
    SetListViewItemClass(FRowClass);
    SetListViewDataItemClass(FindRegisteredClass(headingClassName + QStringLiteral("Data")));
}

TFieldInteger* TModbusTCPMappingBase::AddIntegerColumn(const QString& name, const QString& tag,
                                                       std::int32_t minimum, std::int32_t maximum,
                                                       std::int32_t defaultValue) {
    auto field = TFieldDynamic::BuildNamed<TFieldInteger>(FieldList(), name);
    field->SetXMLDBTag(tag);
    field->SetRange(minimum, maximum, defaultValue);
    field->ResetToDefault();
    // Puts the range rule of CellValue on the column for the module configuration file.
    field->OnMapCfgInteger = CellValue;
    TFieldInteger* added = field.get();
    FieldList()->AddField(field);
    return added;
}

// The order of these calls is the order of the cells in a row. The client mapping gets nine: five
// here, address and port, time-out and fail register. The unit-level RTU mapping gets eight, with
// one serial port in place of address and port, and the per-port mapping six, with neither address
// nor time-out. The lists' column counts and WriteLegacyRow depend on this, so change them
// together.
void TModbusTCPMappingBase::CreateFields() {
    FRegLocal =
        AddIntegerColumn(QStringLiteral("RegLocal"), QStringLiteral("LocalRegister"), 1, 65535, 10001);
    FCount = AddIntegerColumn(QStringLiteral("Count"), QStringLiteral("IOCount"), 1, 125, 1);
    // Holds the result of CheckValues, an index from 0 to 5 from which ReadCfgContent finds the
    // register group again.
    FFunctionCode = AddIntegerColumn(QStringLiteral("FunctionCode"), QStringLiteral("FunctionCode"), 0, 5, 5);
    FRegRemote =
        AddIntegerColumn(QStringLiteral("RegRemote"), QStringLiteral("DestinationRegister"), 1, 65535, 10001);
    // Only the remote register loses its group in the file; the local register is written with its
    // full number.
    FRegRemote->Handlers().OnFormatCfgInteger = WriteRegisterInGroup;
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

// Stays empty for the per-port mapping, whose port is known from its list. Overrides add their
// columns between device ID and time-out.
void TModbusTCPMappingBase::CreateAddressFields() {}

// Takes no address by default; TModbusTCPMapping stores the server address and port here.
void TModbusTCPMappingBase::AssignAddress(const TModbusMappingValues&) {}

void TModbusTCPMappingBase::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                           const TXMLConfigFormat& format) {
    TObjectBase::ReadCfgContent(document, node, recursive, format);
    // Undoes WriteRegisterInGroup: a cell of 1 with a function of group 4 becomes 40001. A number
    // of 10000 or more already carries its group and is kept, as is any number whose function
    // index is not valid. The base has to read the cells first, since both values come from them.
    const std::int32_t reg = GetRegRemote();
    if (reg >= GroupSize || !IsValidModbusFunctionIndex(GetFunctionCode()))
        return;
    FRegRemote->SetAsInteger(reg + ModbusFunctionAddressType(GetFunctionCode()) * GroupSize);
}

// Throws on the first rule broken and changes no field; on success the function index follows from
// direction and group, so callers never supply it.
std::int32_t TModbusTCPMappingBase::CheckValues(const TModbusMappingValues& values) {
    if (values.Count < 1)
        throw EModbusTCPMapping(QStringLiteral("Register count must be greater or equal to 1"));
    // First and last register must lie in one group, because the row holds a single function. The
    // last one is start plus count less one: 40001 with a count of 10 ends at 40010.
    const int group = ModbusAddressType(values.RegRemote);
    if (group != ModbusAddressType(values.RegRemote + values.Count - 1))
        throw EModbusTCPMapping(QStringLiteral("The address range is to large"));
    if (group != values.Group)
        throw EModbusTCPMapping(QStringLiteral("The register value does not match the selected IO type"));
    // In Modbus numbering only coils (group 0) and holding registers (group 4) can be written;
    // groups 1 and 3 are inputs.
    if (!values.IsRead && group != 0 && group != 4)
        throw EModbusTCPMapping(QStringLiteral("Can not write to input registers"));
    return ModbusFunctionFromAddressType(values.IsRead, group);
}

void TModbusTCPMappingBase::SetValuesChecked(TObject* sender, const TModbusMappingValues& values) {
    // Checked before the first assignment, so a refused set of values leaves the mapping as it
    // was.
    const std::int32_t function = CheckValues(values);
    FFunctionCode->SetAsInteger(function);
    FRegLocal->SetAsInteger(values.RegLocal);
    FCount->SetAsInteger(values.Count);
    FRegRemote->SetAsInteger(values.RegRemote);
    FDeviceID->SetAsInteger(values.DeviceID);
    AssignAddress(values);
    SetResponseTimeout(values.ResponseTimeout);
    FRegCommFail->SetAsInteger(values.RegCommFail);
    // A mapping still being added has no index yet and is not committed here; AddChecked puts it
    // into the list afterwards. One already in the list is committed at once.
    if (GetIndexInList() >= 0)
        CommitChanges(false, true, sender);
}

// Copies without a check and leaves out the address or serial port, which the caller has to set
// where the target has one. The time-out is lost when the target is a per-port mapping, whose
// setter ignores it.
void TModbusTCPMappingBase::CopyValuesFrom(const TModbusTCPMappingBase& source) {
    FRegLocal->SetAsInteger(source.GetRegLocal());
    FCount->SetAsInteger(source.GetCount());
    FFunctionCode->SetAsInteger(source.GetFunctionCode());
    FRegRemote->SetAsInteger(source.GetRegRemote());
    FDeviceID->SetAsInteger(source.GetDeviceID());
    SetResponseTimeout(source.GetResponseTimeout());
    FRegCommFail->SetAsInteger(source.GetRegCommFail());
}

// Writes a per-port mapping in the shape of an older row. The given cells fill the place between
// device ID and fail register: three of them make the nine cells of a client row, two the eight of
// a unit-level RTU row.
void TModbusTCPMappingBase::WriteLegacyRow(TXMLBase* document, const TXmlNode& table,
                                           const QStringList& cells, const TXMLConfigFormat& format) {
    const TXmlNode row = document->AddChild(table, QStringLiteral("tr"), -1);
    for (TFieldInteger* field : {FRegLocal, FCount, FFunctionCode, FRegRemote, FDeviceID})
        field->WriteCfgCell(document, row, format);
    for (const QString& text : cells)
        document->WriteText(document->AddChild(row, QStringLiteral("val"), -1), text);
    FRegCommFail->WriteCfgCell(document, row, format);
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

void TModbusTCPMapping::InitClassRefs() {
    TModbusTCPMappingBase::InitClassRefs();
    // Default for the conversion to RTU; a derived class replaces it after calling this version.
    FRTUClass = &TModbusRTUMapping::ClassRef();
}

void TModbusTCPMapping::CreateAddressFields() {
    // The address is no integer column and so gets neither a range nor the CellValue rule. It must
    // be added before the port, as the row has them in that order.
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

// Port 503 at the local host stands for RS232 and port 504 for RS485. The conversion turns them
// into serial ports 0 and 1, and AppendLegacyRows writes the same numbers back.
bool TModbusTCPMapping::IsLocalRS232Mapping() const {
    return GetServerIP() == LocalHost && GetServerPort() == 503;
}

bool TModbusTCPMapping::IsLocalRS485Mapping() const {
    return GetServerIP() == LocalHost && GetServerPort() == 504;
}

void TModbusRTUMapping::CreateAddressFields() {
    // 0 is RS232 and 1 is RS485; a cell outside that range is taken as the default, RS485.
    FSerialPort = AddIntegerColumn(QStringLiteral("SerialPort"), QStringLiteral("SerialPort"), 0, 1, 1);
}

std::int32_t TModbusRTUMapping::GetSerialPort() const {
    return FSerialPort->GetAsInteger();
}

void TModbusRTUMapping::SetSerialPort(std::int32_t port) {
    FSerialPort->SetAsInteger(port);
}

// This class creates no time-out field, so the base accessors have nothing to work on. The pair
// here lets shared code such as SetValuesChecked and CopyValuesFrom treat it like the other
// mappings.
std::int32_t TModbusRTUMapping2::GetResponseTimeout() const {
    return 0;
}

void TModbusRTUMapping2::SetResponseTimeout(std::int32_t) {}

void TModbusRTUMapping2::InitClassRefs() {
    TModbusTCPMappingBase::InitClassRefs();
    // Replaces the row classes the base call has just set, so it must come second.
    SetRowClasses(QStringLiteral("TListViewModbusRTUMapping2"));
}

// Leaves the column out; for these mappings the time-out is one value per list, asked through
// GetPortResponseTimeout.
void TModbusRTUMapping2::CreateResponseTimeoutField() {}

// ---- mapping lists ----

T_DEFINE_OBJECT_CLASS(TModbusTCPMappings, TObjectListBase)
T_DEFINE_OBJECT_CLASS(TModbusRTUMappings, TModbusTCPMappings)
T_DEFINE_OBJECT_CLASS(TModbusRTUMappings2, TModbusTCPMappings)

namespace {

// Limit for the client list and both kinds of RTU list, also written into the attributes of the
// older tables.
constexpr int MaxMappings = 100;
const QString RTUMappingsTag = QStringLiteral("RTUMappings");
// Ends the version window of the unit-level RTU list and opens that of the per-port list.
const QString PortsProjectVersion = QStringLiteral("1.7.0.170");
constexpr std::int32_t FirstFormatWithRTUTable = 257;

// The named group below the node, made when missing.
TXmlNode ProvideGroup(TXMLBase* document, const TXmlNode& node, const QString& name) {
    return document->FindOrAddChildByTagDescription(
        node, {QStringLiteral("group"), QStringLiteral("name"), name}, true, true, 0);
}

// The list loads from a project within its version window only.
bool InProjectVersion(TObjectBasic& list) {
    // A list without a document has no version to test and passes.
    return !list.GetXMLDatabase() || list.InDatabaseVersion();
}

} // namespace

// TModbusRTUMappings and TModbusRTUMappings2 replace InitClassRefs and InitCfgPath without calling
// the versions below, so a setting added to those has to be repeated there. The limit set here
// holds for all three.
void TModbusTCPMappings::CreateWithParent(TObject* parent) {
    InitClassRefs();
    TObjectListBase::CreateWithParent(parent);
    InitCfgPath();
    SetMaxCount(MaxMappings);
}

void TModbusTCPMappings::InitClassRefs() {
    SetItemClass(&TModbusTCPMapping::ClassRef());
    SetListViewItemClass(FindRegisteredClass(QStringLiteral("TListViewModbusMapping")));
    SetFrameItemClass(TModbusTCPMapping::ClassRef());
}

// The project and the module configuration file name the list differently: element
// "ClientMappings" below "Client" in the first, table "Mappings" in the group "Client" in the
// second.
void TModbusTCPMappings::InitCfgPath() {
    SetName(QStringLiteral("ClientMappings"));
    SetXMLDBTag(QStringLiteral("ClientMappings"));
    AddXMLDBParentItem(ClientGroup, {}, {});
    AddCfgParentItem(QStringLiteral("group"), QStringLiteral("name"), ClientGroup);
    SetCfgTableDescription(QStringLiteral("table"), QStringLiteral("name"), QStringLiteral("Mappings"));
}

QObject* TModbusTCPMappings::CreateMappingsFrame(QObject* groupBox) {
    const TClassRef* frameClass = FindRegisteredClass(QStringLiteral("TFrame_ViewModbusTCPMappings"));
    const auto* maker = frameClass ? frameClass->InheritedFactory<TFrameViewObjectsMaker>() : nullptr;
    // The class may be unregistered, may have no maker, or its maker may be empty; callers get
    // null in these cases and must expect it.
    if (!maker || !*maker)
        return nullptr;
    return (*maker)(
        TFrameViewObjectsRequest{{*frameClass, groupBox, GetItemsOfClass(*FFrameItemClass), this, nullptr}});
}

int TModbusTCPMappings::GetCfgColumnCount() const {
    // Has to equal the number of fields a client mapping creates.
    return 9;
}

int TModbusTCPMappings::GetColumnCount(const TXMLConfigFormat&) {
    return GetCfgColumnCount();
}

void TModbusTCPMappings::CheckNotFull() {
    if (IsFull())
        throw EModbusTCPLimit::Create(MaxCount());
}

// Only follows the group path and gives an empty node when a group is missing. TModbusTCP uses it
// to look for the old RTU table while writing.
TXmlNode TModbusTCPMappings::FindCfgTableNode(TXMLBase* document, const TXmlNode& element) {
    const TXmlNode parent = FollowCfgParentPath(document, element);
    return parent ? TObjectListBase::FindCfgTableNode(document, parent) : TXmlNode();
}

TXmlNode TModbusTCPMappings::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                             const TXMLConfigFormat& format) {
    // The version window is tested before the group path is provided, so a format outside it
    // leaves the document untouched.
    if (!document || !parentNode || !InCfgVersionWindow(format))
        return {};
    return TObjectListBase::WriteCfgContent(document, ProvideCfgParentPath(document, parentNode), recursive,
                                            format);
}

TModbusTCPMappingBase* TModbusTCPMappings::AddChecked(TObject* sender, const TModbusMappingValues& values) {
    // Tested before an item is made, so a full list raises its limit error whatever the values
    // are.
    CheckNotFull();
    std::unique_ptr<TObjectBase> item = CreateItem();
    auto* mapping = dynamic_cast<TModbusTCPMappingBase*>(item.get());
    if (!mapping)
        return nullptr;
    // Comes before the item enters the list: if the check throws, the item is freed and the list
    // is unchanged. After the move the returned pointer belongs to the list.
    mapping->SetValuesChecked(sender, values);
    AddNewItem(std::move(item), QStringLiteral("tr"), true, sender, false);
    return mapping;
}

TModbusTCPMapping* TModbusTCPMappings::AddMapping(TObject* sender, const TModbusMappingValues& values) {
    // The RTU lists inherit this method but hold other items. Without this test AddChecked would
    // add such an item and the cast would still return null, hiding the addition. A full list
    // raises its limit error here as well.
    if (!ItemClass() || !ItemClass()->InheritsFrom(TModbusTCPMapping::ClassRef())) {
        CheckNotFull();
        return nullptr;
    }
    return dynamic_cast<TModbusTCPMapping*>(AddChecked(sender, values));
}

TModbusTCPMapping* TModbusTCPMappings::AddMapping(TObject* sender, std::int32_t regLocal,
                                                  std::int32_t regCommFail, std::int32_t responseTimeout,
                                                  std::int32_t serverPort, std::uint32_t serverIP,
                                                  std::int32_t deviceID, std::int32_t regRemote,
                                                  std::int32_t group, bool isRead, std::int32_t count) {
    // Filled by position: swapping two neighbouring integers still compiles, so keep parameters
    // and struct members in step.
    return AddMapping(sender, TModbusMappingValues{regLocal, regCommFail, responseTimeout, serverPort,
                                                   serverIP, deviceID, regRemote, group, isRead, count});
}

TModbusTCPMappingBase* TModbusTCPMappings::AddViaForm(QObject* owner) {
    TObjectArray objects;
    // A cancelled dialog and one that gives no object both return null; of several objects only
    // the first is returned.
    if (AddViaForm(owner, objects) != mrOk || objects.isEmpty())
        return nullptr;
    return dynamic_cast<TModbusTCPMappingBase*>(objects.first());
}

TModbusTCPMappingBase* TModbusTCPMappings::MappingAt(int index) const {
    return dynamic_cast<TModbusTCPMappingBase*>(GetItem(index));
}

// Takes the item out, removes its project element and frees it on return. The element has to go as
// well, or the next load of the project would find the mapping again.
void TModbusTCPMappings::DiscardQuietly(int index) {
    std::unique_ptr<TObject> item = DetachAt(index);
    if (TObjectBase* object = AsObjectBase(item.get()))
        object->DeleteXMLNode();
}

void TModbusTCPMappings::ConvertLegacySerialMappings(TModbusRTUMappings& target) {
    int index = 0;
    while (index < Count()) {
        const auto* tcp = dynamic_cast<TModbusTCPMapping*>(GetItem(index));
        // An item that is no client mapping, or one that points elsewhere, gives -1 and is
        // skipped.
        const std::int32_t port = !tcp                         ? -1
                                  : tcp->IsLocalRS232Mapping() ? 0
                                  : tcp->IsLocalRS485Mapping() ? 1
                                                               : -1;
        if (port < 0) {
            ++index;
            continue;
        }
        // The mapping itself names the class to build, so a derived client mapping yields its
        // matching RTU mapping.
        std::unique_ptr<TObjectBasic> built = BuildOfClassWithParent(tcp->RTUClass(), &target);
        auto* rtu = dynamic_cast<TModbusRTUMapping*>(built.get());
        if (!rtu)
            throw Exception("Class '" + tcp->RTUClass().ClassName() + "' is no RTU mapping class");
        built.release();
        std::unique_ptr<TObjectBase> item(rtu);
        // The address is not copied; the port number found above takes its place in the next line.
        rtu->CopyValuesFrom(*tcp);
        rtu->SetSerialPort(port);
        target.AddNewItem(std::move(item), QStringLiteral("tr"), false, nullptr, false);
        // The source is freed last, after its values are copied and the new item is in the target.
        // The index stays, because the next item moves into this slot: with item 0 converted, the
        // former item 1 is now at 0.
        DiscardQuietly(index);
    }
}

// ---- unit-level RTU list ----

void TModbusRTUMappings::InitClassRefs() {
    SetItemClass(&TModbusRTUMapping::ClassRef());
    SetFrameItemClass(TModbusRTUMapping::ClassRef());
}

void TModbusRTUMappings::InitCfgPath() {
    SetName(RTUMappingsTag);
    SetXMLDBTag(RTUMappingsTag);
    AddXMLDBParentItem(ClientGroup, {}, {});
    // No lower bound; the list loads only from projects older than the per-port lists.
    SetDBVersions({}, PortsProjectVersion);
    AddCfgParentItem(QStringLiteral("group"), QStringLiteral("name"), ClientGroup);
    SetCfgTableDescription(QStringLiteral("table"), QStringLiteral("name"), RTUMappingsTag);
    // Covers formats 257 and 258: the upper bound is the first format with port tables, 259, and
    // no longer belongs to the window.
    SetCfgVersions(FirstFormatWithRTUTable, FirstFormatWithPortTables);
}

int TModbusRTUMappings::GetCfgColumnCount() const {
    return 8;
}

void TModbusRTUMappings::AttachChildXML(TXMLBase* document, const TXmlNode& parentNode) {
    // The element may be missing from the project; LoadFromProject then leaves the list alone.
    AttachXML(document, FindProjectNode(document, parentNode));
}

void TModbusRTUMappings::LoadFromProject(bool recursive) {
    if (HasProjectNode() && InProjectVersion(*this))
        TModbusTCPMappings::LoadFromProject(recursive);
}

TXmlNode TModbusRTUMappings::ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                         const TXMLConfigFormat& format) {
    return InCfgVersionWindow(format)
               ? TModbusTCPMappings::ReadFromCfg(document, parentNode, recursive, format)
               : TXmlNode();
}

// Gives 0 when no mapping uses the port, which cannot be mistaken for a time-out because that
// field's range starts at 50. MoveToPortList drops the time-outs and removes the items, so ask for
// the maximum before moving.
std::int32_t TModbusRTUMappings::MaxResponseTimeout(std::int32_t port) const {
    std::int32_t largest = 0;
    for (TObject* item : Items())
        if (const auto* rtu = dynamic_cast<const TModbusRTUMapping*>(item);
            rtu && rtu->GetSerialPort() == port)
            largest = std::max(largest, rtu->GetResponseTimeout());
    return largest;
}

std::int32_t TModbusRTUMappings::GetMaxResponseTimeoutRS232() const {
    return MaxResponseTimeout(0);
}

std::int32_t TModbusRTUMappings::GetMaxResponseTimeoutRS485() const {
    return MaxResponseTimeout(1);
}

// Moves the mappings of one port and leaves those of the other in place. Port and time-out are not
// carried over, since the target list stands for the port.
void TModbusRTUMappings::MoveToPortList(TModbusRTUMappings2& target, bool isRS232) {
    const std::int32_t port = isRS232 ? 0 : 1;
    int index = 0;
    while (index < Count()) {
        const auto* rtu = dynamic_cast<TModbusRTUMapping*>(GetItem(index));
        if (!rtu || rtu->GetSerialPort() != port) {
            ++index;
            continue;
        }
        std::unique_ptr<TObjectBase> item = target.CreateItem();
        auto* mapping = dynamic_cast<TModbusTCPMappingBase*>(item.get());
        // A target that makes items of another class ends the move at once; this mapping and those
        // behind it stay here.
        if (!mapping)
            return;
        mapping->CopyValuesFrom(*rtu);
        target.AddNewItem(std::move(item), QStringLiteral("tr"), false, nullptr, false);
        // Removed only after the copy has been added; the index stays, as the next item takes this
        // slot.
        DiscardQuietly(index);
    }
}

void TModbusRTUMappings::DeleteProjectElement() {
    TXMLBase* document = GetXMLDatabase();
    if (!document || !XMLNode())
        return;
    DeleteXMLNode();
    // The list and its items would still refer to the deleted element, so they are attached to an
    // empty node. They keep their document and values.
    AttachXML(document, {});
    for (TObject* item : Items())
        if (TObjectBase* object = AsObjectBase(item))
            object->AttachXML(document, {});
}

// ---- per-port RTU list ----

void TModbusRTUMappings2::InitClassRefs() {
    SetItemClass(&TModbusRTUMapping2::ClassRef());
    SetListViewItemClass(FindRegisteredClass(QStringLiteral("TListViewModbusRTUMapping2")));
    SetFrameItemClass(TModbusRTUMapping2::ClassRef());
}

void TModbusRTUMappings2::InitCfgPath() {
    SetName(RTUMappingsTag);
    SetXMLDBTag(RTUMappingsTag);
    // Unlike the unit-level list, the path goes through "modbus" alone, without a "Client" part.
    AddXMLDBParentItem(QStringLiteral("modbus"), {}, {});
    SetDBVersions(PortsProjectVersion, {});
    AddCfgParentItem(QStringLiteral("group"), QStringLiteral("name"), QStringLiteral("modbus"));
    SetCfgTableDescription(QStringLiteral("table"), QStringLiteral("name"), RTUMappingsTag);
    // Open at the top: from format 259 on the list has a table of its own.
    SetCfgVersions(FirstFormatWithPortTables, -1);
}

int TModbusRTUMappings2::GetCfgColumnCount() const {
    // The eight cells of the unit-level row less serial port and time-out.
    return 6;
}

TModbusRTUMapping2* TModbusRTUMappings2::AddRTUMapping(TObject* sender, const TModbusMappingValues& values) {
    return dynamic_cast<TModbusRTUMapping2*>(AddChecked(sender, values));
}

TModbusRTUMapping2* TModbusRTUMappings2::AddRTUMapping(TObject* sender, std::int32_t regLocal,
                                                       std::int32_t regCommFail, std::int32_t deviceID,
                                                       std::int32_t regRemote, std::int32_t group,
                                                       bool isRead, std::int32_t count) {
    // Set by name, leaving server address, port and time-out at their initial values, since this
    // mapping class has no fields for them.
    TModbusMappingValues values;
    values.RegLocal = regLocal;
    values.RegCommFail = regCommFail;
    values.DeviceID = deviceID;
    values.RegRemote = regRemote;
    values.Group = group;
    values.IsRead = isRead;
    values.Count = count;
    return AddRTUMapping(sender, values);
}

void TModbusRTUMappings2::LoadFromProject(bool recursive) {
    if (InProjectVersion(*this))
        TModbusTCPMappings::LoadFromProject(recursive);
}

TXmlNode TModbusRTUMappings2::ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                          const TXMLConfigFormat& format) {
    return InCfgVersionWindow(format)
               ? TModbusTCPMappings::ReadFromCfg(document, parentNode, recursive, format)
               : TXmlNode();
}

TXmlNode TModbusRTUMappings2::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                              const TXMLConfigFormat& format) {
    if (format.Version >= FirstFormatWithPortTables)
        return TModbusTCPMappings::WriteCfgContent(document, parentNode, recursive, format);
    // Older formats have no table per port, so the rows go into a table shared by the ports, found
    // from the document's root and not from the given parent. That is done only for a module
    // configuration document, and the empty result says that no table of its own was written.
    if (recursive && document && document->IsModuleConfigDocument())
        AppendLegacyRows(document, format);
    return {};
}

void TModbusRTUMappings2::AppendLegacyRows(TXMLBase* document, const TXMLConfigFormat& format) {
    const TXmlNode root = document->DocumentElement();
    if (!root)
        return;
    // Below format 257 the rows join the client table "Mappings"; for 257 and 258 they go to
    // "RTUMappings".
    const bool clientRows = format.Version < FirstFormatWithRTUTable;
    const TXmlNode client =
        ProvideGroup(document, ProvideGroup(document, root, QStringLiteral("modbus")), ClientGroup);
    // Found or added, never replaced, so the second port's list appends to the rows of the first.
    const TXmlNode table =
        document->FindOrAddChildByTagDescription(client,
                                                 {QStringLiteral("table"), QStringLiteral("name"),
                                                  clientRows ? QStringLiteral("Mappings") : RTUMappingsTag},
                                                 true, true, 0);
    TXMLBase::WriteTableAttributes(table, clientRows ? 9 : 8, MaxMappings);
    const std::int32_t port = GetPortIndex();
    const QString timeout = QString::number(GetPortResponseTimeout());
    const QStringList cells =
        clientRows ? QStringList{QStringLiteral("127.0.0.1"),
                                 port == 0 ? QStringLiteral("503") : QStringLiteral("504"), timeout}
                   : QStringList{QString::number(port), timeout};
    for (TObject* item : Items())
        if (auto* mapping = dynamic_cast<TModbusTCPMappingBase*>(item))
            mapping->WriteLegacyRow(document, table, cells, format);
}

std::int32_t TModbusRTUMappings2::GetPortIndex() const {
    // Without a callback the list counts as RS485, matching the default of the SerialPort column.
    return FGetPortIndex ? FGetPortIndex() : 1;
}

std::int32_t TModbusRTUMappings2::GetPortResponseTimeout() const {
    // The fallback equals the default of the ResponseTimeout column.
    return FGetResponseTimeout ? FGetResponseTimeout() : 1000;
}

// The callbacks are asked anew at each call and not stored as values, so rows are written with the
// port's settings of that moment. Whatever they capture must live as long as the list can call
// them.
void TModbusRTUMappings2::SetCallbacks(TIntegerCallback portIndex, TIntegerCallback responseTimeout) {
    FGetPortIndex = std::move(portIndex);
    FGetResponseTimeout = std::move(responseTimeout);
}

TModbusTCPMappings* AsModbusTCPMappings(TObject* object) {
    // Also answers for both RTU lists, which derive from the client list class; test for those
    // first where the difference matters.
    return dynamic_cast<TModbusTCPMappings*>(object);
}

TModbusRTUMappings* AsModbusRTUMappings(TObject* object) {
    return dynamic_cast<TModbusRTUMappings*>(object);
}

TModbusRTUMappings2* AsModbusRTUMappings2(TObject* object) {
    return dynamic_cast<TModbusRTUMappings2*>(object);
}

/*
 * Builds a unit's serial ports with their Modbus settings and moves them between fields,
 * configuration document and project. A port is built in two stages: its four index fields first,
 * then the sub-objects for RTU master, mapping list and expansion I/O, which it owns and also
 * enters in its child list. The operating mode field steers the rest, since CurrentModeSettings
 * picks from it the settings object that configuration reads, writes and modification tags go to.
 * Setters ending in Notify store, save, mark the project modified and then tell the views, while
 * the plain setters do less.
 */
#include "SerialObject.h"

#include "definitions/ClassListRegisterer.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "project/ProjectNavigator.h"

#include <algorithm>

T_DEFINE_OBJECT_CLASS(TSerialModbus, TObjectBase)
T_DEFINE_OBJECT_CLASS(TSerialModbusTCPBase, TSerialModbus)
T_DEFINE_OBJECT_CLASS(TSerialModbusTCP, TSerialModbusTCPBase)
T_DEFINE_OBJECT_CLASS(TSerialModbusProprietary, TSerialModbusTCPBase)
T_DEFINE_OBJECT_CLASS(TSerial, TObjectBase)
T_DEFINE_OBJECT_CLASS(TRS232, TSerial)
T_DEFINE_OBJECT_CLASS(TRS485, TSerial)

namespace {

const QString ModbusName = QStringLiteral("modbus");
// Equals ModeRTUSlave, the highest operating mode, and has to grow together with
// SerialOperatingModeNames.
constexpr std::int32_t LastMode = 3;
// An index into SerialBaudRateNames, not a rate: entry 6 is "9600".
constexpr std::int32_t DefaultBaudRate = 6;

// Turns a list of texts into the upper bound of its index field: the 13 baud rates give 12. An
// empty list would give -1, below the minimum of 0 that SetFieldRanges uses.
std::int32_t LastIndex(const TStringArray& texts) {
    return static_cast<std::int32_t>(texts.size()) - 1;
}

} // namespace

const TStringArray& SerialOperatingModeNames() {
    // The position in the list is the mode number, so the order must match the Mode constants of
    // TSerial, for example "KAVRO I/O" at 2 for ModeExpansionIO.
    static const TStringArray names{QStringLiteral("None"), QStringLiteral("Modbus RTU Master"),
                                    QStringLiteral("KAVRO I/O"), QStringLiteral("Modbus RTU Slave")};
    return names;
}

const TStringArray& SerialBaudRateNames() {
    // The field holds the index and not the rate, so index 9 means "38400". Inserting or
    // reordering entries would change the meaning of stored values and of DefaultBaudRate;
    // SetFieldRanges takes the upper bound from the list's size.
    static const TStringArray names{
        QStringLiteral("110"),   QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),
        QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("19200"),
        QStringLiteral("28800"), QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200"),
        QStringLiteral("230400")};
    return names;
}

const TStringArray& SerialDataFormatNames() {
    // The 7-bit formats do not follow the order of the 8-bit ones: mark comes before space at 3
    // and 4 ("8M1", "8S1"), but space before mark at 12 and 13 ("7S1", "7M1"). An index therefore
    // can't be worked out from the data bits, parity and stop bits; it has to be looked up here.
    static const TStringArray names{QStringLiteral("8N1"), QStringLiteral("8E1"), QStringLiteral("8O1"),
                                    QStringLiteral("8M1"), QStringLiteral("8S1"), QStringLiteral("8N2"),
                                    QStringLiteral("8E2"), QStringLiteral("8O2"), QStringLiteral("8M2"),
                                    QStringLiteral("8S2"), QStringLiteral("7E1"), QStringLiteral("7O1"),
                                    QStringLiteral("7S1"), QStringLiteral("7M1"), QStringLiteral("7E2"),
                                    QStringLiteral("7O2"), QStringLiteral("7S2"), QStringLiteral("7M2")};
    return names;
}

// ---- TSerialModbus ----

void TSerialModbus::CreateWithParent(TObject* port) {
    TObjectBase::CreateWithParent(port);
    SetName(ModbusName);
    SetXMLDBTag(ModbusName);
    // Both protocol settings classes keep this group name in the configuration, as
    // TSerialModbusProprietary replaces just the project tag.
    SetCfgItem(GroupTag, NameAttribute, ModbusName);
    SetFieldsAsItems(true);
    // Virtual call: the object is fully constructed by now, so a subclass's CreateFields runs and
    // adds its own items after the four common ones.
    CreateFields();
}

// Configuration item and project tag share one text, while the field name may differ from it, as
// with "RequestPause" and "RqstPause". The returned pointer does not own the field and is good
// only while the field stays in FieldList().
TFieldInteger* TSerialModbus::AddIntegerItem(const QString& name, const QString& item, const TRange& range) {
    auto field = TFieldDynamic::BuildNamed<TFieldInteger>(FieldList(), name);
    field->SetCfgItem(ItemTag, NameAttribute, item);
    field->SetXMLDBTag(item);
    field->SetRange(range.Minimum, range.Maximum, range.Default);
    // Needs the range set just before, because that call supplies the default: RespWait starts at
    // 1000.
    field->ResetToDefault();
    TFieldInteger* added = field.get();
    FieldList()->AddField(field);
    return added;
}

void TSerialModbus::CreateFields() {
    FRequestPause =
        AddIntegerItem(QStringLiteral("RequestPause"), QStringLiteral("RqstPause"), GetRequestPauseRange());
    FResponseTimeout = AddIntegerItem(QStringLiteral("ResponseTimeout"), QStringLiteral("RespWait"),
                                      GetResponseTimeoutRange());
    FScanRate = AddIntegerItem(QStringLiteral("ScanRate"), QStringLiteral("ScanRate"), GetScanRateRange());
    FMaximumTries =
        AddIntegerItem(QStringLiteral("MaximumTries"), QStringLiteral("MaxTry"), GetMaximumTriesRange());
}

// Not called by the common CreateFields, so the field pointer stays null in a class that doesn't
// ask for the item. The range comes from a virtual method, which lets a subclass narrow it without
// adding the item itself.
void TSerialModbus::AddConnectionTimeout() {
    FConnectionTimeout = AddIntegerItem(QStringLiteral("ConnectionTimeout"), QStringLiteral("ConnTimeout"),
                                        GetConnectionTimeoutRange());
}

// Does nothing, so callers can use it on any settings object; TSerialModbusTCP overrides it
// because it has a port number field. The connection time-out setter below works the same way.
void TSerialModbus::SetPortNumberNotify(TObject*, std::int32_t) {}

void TSerialModbus::SetConnectionTimeoutNotify(TObject*, std::int32_t) {}

TSerialModbus::TRange TSerialModbus::GetConnectionTimeoutRange() const {
    return {0, 1000, 60};
}

TSerialModbus::TRange TSerialModbus::GetRequestPauseRange() const {
    return {1, 10000, 10};
}

TSerialModbus::TRange TSerialModbus::GetResponseTimeoutRange() const {
    return {1, 10000, 1000};
}

TSerialModbus::TRange TSerialModbus::GetMaximumTriesRange() const {
    return {0, 15, 1};
}

TSerialModbus::TRange TSerialModbus::GetScanRateRange() const {
    return {1, 65535, 1000};
}

QObject* TSerialModbus::CreateSettingsFrame(QObject*) {
    return nullptr;
}

std::int32_t TSerialModbus::GetConnectionTimeout() const {
    // Without a connection time-out item the default of the range is reported, 60 here. The
    // getters that follow have no such fallback and need CreateFields to have run.
    return FConnectionTimeout ? FConnectionTimeout->GetAsInteger() : GetConnectionTimeoutRange().Default;
}

std::int32_t TSerialModbus::GetRequestPause() const {
    return FRequestPause->GetAsInteger();
}

std::int32_t TSerialModbus::GetResponseTimeout() const {
    return FResponseTimeout->GetAsInteger();
}

std::int32_t TSerialModbus::GetMaximumTries() const {
    return FMaximumTries->GetAsInteger();
}

std::int32_t TSerialModbus::GetScanRate() const {
    return FScanRate->GetAsInteger();
}

void TSerialModbus::SetScanRate(std::int32_t value) {
    // Changes the field alone: no save, no modified mark and no notification, unlike
    // SetScanRateNotify.
    FScanRate->SetAsInteger(value);
}

void TSerialModbus::SetResponseTimeout(std::int32_t value) {
    FResponseTimeout->SetAsInteger(value);
    SaveToProject(false, false);
}

// Shared path of the Notify setters. Views are told last, so a view that reads the settings back
// in response finds the new value already stored. The field must not be null.
void TSerialModbus::SetNotify(TFieldInteger* field, TObject* sender, std::int32_t value) {
    field->SetAsInteger(value);
    SaveToProject(false, false);
    MarkModified();
    NotifyChange(this, vnValueChanged, sender, true);
}

void TSerialModbus::SetRequestPauseNotify(TObject* sender, std::int32_t value) {
    SetNotify(FRequestPause, sender, value);
}

void TSerialModbus::RaiseResponseTimeout(std::int32_t value) {
    // Only ever raises. With the current value at 1000, a request for 500 changes nothing, 3000 is
    // stored as it is, and 12000 is cut to 10000. Comparing after the cut also avoids a needless
    // save when the field already stands at its maximum.
    const std::int32_t kept = std::min(value, GetResponseTimeoutRange().Maximum);
    if (kept > GetResponseTimeout())
        SetResponseTimeout(kept);
}

void TSerialModbus::SetResponseTimeoutNotify(TObject* sender, std::int32_t value) {
    SetNotify(FResponseTimeout, sender, value);
}

void TSerialModbus::SetMaximumTriesNotify(TObject* sender, std::int32_t value) {
    SetNotify(FMaximumTries, sender, value);
}

void TSerialModbus::SetScanRateNotify(TObject* sender, std::int32_t value) {
    SetNotify(FScanRate, sender, value);
}

// ---- TSerialModbusTCPBase ----

TSerialModbusTCPBase::TPortRange TSerialModbusTCPBase::GetPortNumberRange() const {
    return {0, 65535, 502};
}

bool TSerialModbusTCPBase::ShowsPortNumber() {
    return false;
}

// ---- TSerialModbusTCP ----

void TSerialModbusTCP::CreateFields() {
    TSerialModbusTCPBase::CreateFields();
    // Must come before any use of SetConnectionTimeoutNotify, which passes this field on without a
    // null check. The two calls here also put ConnTimeout and port behind the four common items.
    AddConnectionTimeout();
    FPortNumber = AddIntegerItem(QStringLiteral("PortNumber"), QStringLiteral("port"), GetPortNumberRange());
}

TSerialModbusTCPBase::TPortRange TSerialModbusTCP::GetPortNumberRange() const {
    return {0, 65535, 502};
}

void TSerialModbusTCP::SetPortNumberNotify(TObject* sender, std::int32_t value) {
    SetNotify(FPortNumber, sender, value);
}

void TSerialModbusTCP::SetConnectionTimeoutNotify(TObject* sender, std::int32_t value) {
    SetNotify(ConnectionTimeoutField(), sender, value);
}

QObject* TSerialModbusTCP::CreateSettingsFrame(QObject* owner) {
    // The frame class is found by its registered name, so this text has to change together with
    // the name the frame is registered under.
    return CreateFrameViewOfClass(owner,
                                  FindRegisteredClass(QStringLiteral("TFrame_ViewSerialModbusRTUMaster")));
}

std::int32_t TSerialModbusTCP::GetPortNumber() const {
    return FPortNumber->GetAsInteger();
}

void TSerialModbusTCP::SetPortNumber(std::int32_t value) {
    // Stores without saving or notifying; SetPortNumberNotify is the path for an edit that the
    // views and the project must follow.
    FPortNumber->SetAsInteger(value);
}

// ---- TSerialModbusProprietary ----

void TSerialModbusProprietary::CreateWithParent(TObject* port) {
    TSerialModbusTCPBase::CreateWithParent(port);
    // Has to follow the base call, which sets the tag to "modbus". The separate tag tells these
    // settings apart from the RTU master's below the same port in the project. Its spelling is
    // part of the stored format, so correcting it would keep existing entries from being found.
    SetXMLDBTag(QStringLiteral("modbusProprietory"));
}

void TSerialModbusProprietary::CreateFields() {
    TSerialModbusTCPBase::CreateFields();
    FConnectionsPollMax =
        AddIntegerItem(QStringLiteral("ConnectionsPollMax"), QStringLiteral("MaxUnitsToPoll"), {1, 24, 3});
    AddConnectionTimeout();
    // The item was added just above, so the pointer is set. Its range permits the value 60 alone,
    // so leaving it out of the project loses no user setting.
    ConnectionTimeoutField()->SetInXMLDB(false);
}

TSerialModbus::TRange TSerialModbusProprietary::GetConnectionTimeoutRange() const {
    return {60, 60, 60};
}

QObject* TSerialModbusProprietary::CreateSettingsFrame(QObject* owner) {
    return CreateFrameViewOfClass(owner,
                                  FindRegisteredClass(QStringLiteral("TFrame_ViewSerialModbusTCPKavro")));
}

std::int32_t TSerialModbusProprietary::GetConnectionsPollMax() const {
    return FConnectionsPollMax->GetAsInteger();
}

void TSerialModbusProprietary::SetConnectionsPollMaxNotify(TObject* sender, std::int32_t value) {
    SetNotify(FConnectionsPollMax, sender, value);
}

// ---- TSerial ----

TSerial::TSerial() = default;

TSerial::~TSerial() {
    // Inside a destructor the call resolves to TSerial's own version, even for a derived port, so
    // an override of FreeSubObjects is not reached from here.
    FreeSubObjects();
}

const TStringArray& TSerial::GetFlowControlTexts() const {
    static const TStringArray texts{QStringLiteral("None"), QStringLiteral("CTS/RTS")};
    return texts;
}

void TSerial::InitClassRefs() {
    // Leaves the mapping list class null, so a port that keeps this version gets no list. An
    // override has to set the master class, because CreateSubObjects dereferences it unchecked.
    FRTUMasterClass = &TSerialModbusTCP::ClassRef();
}

void TSerial::SetFieldRanges() {
    // Default mode and flow control texts come from virtual methods, so one body serves both
    // ports: RS232 gets default mode 0 and flow control 0..1, RS485 default mode 2 and flow
    // control 0..2.
    FOperatingMode->SetRange(0, LastMode, DefaultOperatingMode());
    FBaudRate->SetRange(0, LastIndex(SerialBaudRateNames()), DefaultBaudRate);
    FDataFormat->SetRange(0, LastIndex(SerialDataFormatNames()), 0);
    FFlowControl->SetRange(0, LastIndex(GetFlowControlTexts()), 0);
}

void TSerial::CreateRTUMappings() {
    if (!FRTUMappingsClass)
        return;
    // The first pointer keeps ownership until the type is confirmed, so the object is freed if the
    // exception is thrown. After the release, ownership passes at once to the typed pointer.
    std::unique_ptr<TObjectBasic> list = BuildOfClassWithParent(*FRTUMappingsClass, this);
    auto* typed = AsModbusRTUMappings2(list.get());
    if (!typed)
        throw Exception("Class '" + FRTUMappingsClass->ClassName() + "' is no port mapping list class");
    list.release();
    SetRTUMappings(std::unique_ptr<TModbusRTUMappings2>(typed));
}

void TSerial::SetRTUMappings(std::unique_ptr<TModbusRTUMappings2> list) {
    FRTUMappings = std::move(list);
    // Both callbacks capture the port and read the values when called, so a later change of the
    // response time-out is seen without telling the list. The list must therefore not be used
    // after the port or its RTU master settings are gone.
    FRTUMappings->SetCallbacks([this] { return GetPortIndex(); },
                               [this] { return FRTUMaster->GetResponseTimeout(); });
    EnsureChildObjects().Add(FRTUMappings.get());
}

int TSerial::GetPortIndex() const {
    return 0;
}

TTreeNode* TSerial::AddNavigatorNode(TProjectNavigator&, TTreeNode*) {
    return nullptr;
}

void TSerial::CreateSubObjects() {
    std::unique_ptr<TObjectBasic> settings = BuildOfClassWithParent(*FRTUMasterClass, this);
    // For a moment two smart pointers hold the same object; the release below ends that. If the
    // cast fails, FRTUMaster is null and the first pointer frees the object as the exception
    // leaves.
    FRTUMaster.reset(dynamic_cast<TSerialModbusTCPBase*>(settings.get()));
    if (!FRTUMaster)
        throw Exception("Class '" + FRTUMasterClass->ClassName() + "' is no serial settings class");
    settings.release();
    EnsureChildObjects().Add(FRTUMaster.get());
    // Comes after the RTU master settings exist, since the list's time-out callback reads them.
    CreateRTUMappings();
    FExpansionIO = BuildWithParent<TSerialModbusProprietary>(this);
    EnsureChildObjects().Add(FExpansionIO.get());
}

void TSerial::FreeSubObjects() {
    // The child list holds plain pointers and belongs to the base part, which outlives these
    // members, so each entry is taken out before its object is freed. Null entries are skipped,
    // which makes a second call harmless.
    for (TObjectBase* child :
         {static_cast<TObjectBase*>(FExpansionIO.get()), static_cast<TObjectBase*>(FRTUMappings.get()),
          static_cast<TObjectBase*>(FRTUMaster.get())})
        if (Children() && child)
            Children()->RemoveAll(child);
    FExpansionIO.reset();
    // Freed before the RTU master settings, which its time-out callback dereferences.
    FRTUMappings.reset();
    FRTUMaster.reset();
}

std::int32_t TSerial::DefaultOperatingMode() const {
    return ModeNone;
}

const TStringArray& TRS232::GetFlowControlTexts() const {
    return TSerial::GetFlowControlTexts();
}

QObject* TRS232::CreateFrameView(QObject* owner) {
    return CreateFrameViewOfClass(owner, FindRegisteredClass(QStringLiteral("TFrame_ViewRS232")));
}

void TRS232::CreateSubObjects() {
    TSerial::CreateSubObjects();
    // The expansion settings exist only after the base call. They were created with a default of
    // 3, so the new default of 1 also has to be applied as the value.
    TFieldInteger* pollMax = ExpansionIOSettings()->ConnectionsPollMaxField();
    pollMax->SetRange(1, 24, 1);
    pollMax->ResetToDefault();
}

TTreeNode* TRS232::AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return tree.AddChildItem(parentNode, QStringLiteral("RS232"), this, QStringLiteral("TTreeViewUnitRS232"));
}

const TStringArray& TRS485::GetFlowControlTexts() const {
    // Entries 0 and 1 agree with the base list; index 2 is valid on this port kind alone.
    static const TStringArray texts{QStringLiteral("None"), QStringLiteral("CTS/RTS"),
                                    QStringLiteral("XON/XOFF")};
    return texts;
}

QObject* TRS485::CreateFrameView(QObject* owner) {
    return CreateFrameViewOfClass(owner, FindRegisteredClass(QStringLiteral("TFrame_ViewRS485")));
}

TTreeNode* TRS485::AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return tree.AddChildItem(parentNode, QStringLiteral("RS485"), this, QStringLiteral("TTreeViewUnitRS485"));
}

void TSerial::CreateForUnit(TObject* unit) {
    // BuildForUnit calls this after construction, so the virtual steps reach the concrete port
    // class. The order matters: class references are needed to build the sub-objects, and the
    // parent link is made before fields and sub-objects are added.
    InitClassRefs();
    CreateWithParent(unit);
    FOwnerUnit = unit;
    SetFieldsAsItems(true);
    CreateFields();
    CreateSubObjects();
}

// Sets no range, unlike AddIntegerItem; SetFieldRanges does that once all four fields exist.
TFieldInteger* TSerial::AddIndexField(const QString& name, const QString& item) {
    auto field = TFieldDynamic::BuildNamed<TFieldInteger>(FieldList(), name);
    field->SetCfgItem(ItemTag, NameAttribute, item);
    field->SetXMLDBTag(item);
    TFieldInteger* added = field.get();
    FieldList()->AddField(field);
    return added;
}

void TSerial::CreateFields() {
    FOperatingMode = AddIndexField(QStringLiteral("OpperatingMode"), QStringLiteral("Mode"));
    FBaudRate = AddIndexField(QStringLiteral("BaudRate"), QStringLiteral("DataRate"));
    FDataFormat = AddIndexField(QStringLiteral("DataFormat"), QStringLiteral("DataParityStop"));
    FFlowControl = AddIndexField(QStringLiteral("FlowControl"), QStringLiteral("FlowCtrl"));
    // Ranges go first because they carry the defaults that the loop then applies. An RS485 port so
    // starts in mode 2 with "9600", "8N1" and no flow control.
    SetFieldRanges();
    for (TFieldInteger* field : {FOperatingMode, FBaudRate, FDataFormat, FFlowControl})
        field->ResetToDefault();
}

std::int32_t TSerial::GetOperatingMode() const {
    return FOperatingMode->GetAsInteger();
}

void TSerial::SetOperatingMode(std::int32_t mode) {
    FOperatingMode->SetAsInteger(mode);
}

std::int32_t TSerial::GetBaudRate() const {
    return FBaudRate->GetAsInteger();
}

std::int32_t TSerial::GetDataFormat() const {
    return FDataFormat->GetAsInteger();
}

std::int32_t TSerial::GetFlowControl() const {
    return FFlowControl->GetAsInteger();
}

// Same order as TSerialModbus::SetNotify, but with a separate code per setting so that views can
// tell which one changed.
void TSerial::SetIndexNotify(TFieldInteger* field, TObject* sender, std::int32_t index, std::int32_t code) {
    field->SetAsInteger(index);
    SaveToProject(false, false);
    MarkModified();
    NotifyChange(this, code, sender, true);
}

void TSerial::SetBaudRateNotify(TObject* sender, std::int32_t index) {
    SetIndexNotify(FBaudRate, sender, index, vnSerialSetting1);
}

void TSerial::SetDataFormatNotify(TObject* sender, std::int32_t index) {
    SetIndexNotify(FDataFormat, sender, index, vnSerialSetting4);
}

void TSerial::SetFlowControlNotify(TObject* sender, std::int32_t index) {
    SetIndexNotify(FFlowControl, sender, index, vnSerialSetting5);
}

void TSerial::SetOperatingModeNotify(TObject* sender, std::int32_t index) {
    SetIndexNotify(FOperatingMode, sender, index, vnSerialSetting3);
}

TSerialModbus* TSerial::CurrentModeSettings() const {
    // RTU slave mode falls under the default like None, so callers must be ready for null.
    switch (GetOperatingMode()) {
    case ModeRTUMaster:
        return FRTUMaster.get();
    case ModeExpansionIO:
        return FExpansionIO.get();
    default:
        return nullptr;
    }
}

TXmlNode TSerial::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                  const TXMLConfigFormat& format) {
    // When the write is declined, an empty node is returned and neither the settings nor the
    // mapping list is written.
    if (!document || !parentNode || !DecideCfgWrite(document, parentNode, format))
        return {};
    const TXmlNode node = ProvideCfgNode(document, parentNode);
    FieldList()->WriteCfgContent(document, node, recursive, format);
    // Just one protocol's settings are written, as both use the group name "modbus" and would
    // otherwise meet in the same group.
    if (TSerialModbus* settings = CurrentModeSettings())
        settings->WriteCfgContent(document, node, recursive, format);
    // Written whatever the mode: the module relies on the table.
    if (FRTUMappings)
        FRTUMappings->WriteCfgContent(document, node, recursive, format);
    return node;
}

void TSerial::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                             const TXMLConfigFormat& format) {
    if (!document || !node)
        return;
    // The fields must be read first: they bring in the mode that decides which settings object
    // receives the "modbus" group. If the document holds mode 2, the expansion I/O settings are
    // read even if the port was in mode 1 before.
    FieldList()->ReadCfgContent(document, node, recursive, format);
    if (TSerialModbus* settings = CurrentModeSettings())
        settings->ReadFromCfg(document, node, recursive, format);
    if (FRTUMappings)
        FRTUMappings->ReadFromCfg(document, node, recursive, format);
}

void TSerial::ClearModTags(bool recursive, bool markModified) {
    TObjectBase::ClearModTags(recursive, markModified);
    if (TSerialModbus* settings = CurrentModeSettings())
        settings->ClearModTags(recursive, markModified);
    if (FRTUMappings)
        FRTUMappings->ClearModTags(recursive, markModified);
}

TStringArray TSerial::CollectModTags() {
    TStringArray tags = TObjectBase::CollectModTags();
    TSerialModbus* settings = CurrentModeSettings();
    // A tag on the mode itself stands for the change of protocol, so the tags of the settings
    // below are then left out.
    if (settings && FOperatingMode->ModTags().isEmpty())
        tags.append(settings->CollectModTags());
    return tags;
}

void TSerial::AttachXML(TXMLBase* document, const TXmlNode& node) {
    TObjectBase::AttachXML(document, node);
    // Both protocol settings are attached whatever the mode, unlike in the configuration, so the
    // project keeps the values of the inactive one too. CreateSubObjects must have run, since the
    // two settings pointers are not checked.
    FRTUMaster->AttachChildXML(document, node);
    if (FRTUMappings)
        FRTUMappings->AttachChildXML(document, node);
    FExpansionIO->AttachChildXML(document, node);
}

TSerial* AsSerial(TObject* object) {
    // Gives null for a null pointer or an object of another class, as do the three casts below.
    return dynamic_cast<TSerial*>(object);
}

TSerialModbus* AsSerialModbus(TObject* object) {
    return dynamic_cast<TSerialModbus*>(object);
}

TSerialModbusTCP* AsSerialModbusTCP(TObject* object) {
    // Rejects the expansion I/O settings, which are a sibling class; AsSerialModbus accepts both.
    return dynamic_cast<TSerialModbusTCP*>(object);
}

TSerialModbusProprietary* AsSerialModbusProprietary(TObject* object) {
    return dynamic_cast<TSerialModbusProprietary*>(object);
}

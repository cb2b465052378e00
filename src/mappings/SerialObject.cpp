#include "SerialObject.h"

#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "project/ProjectNavigator.h"

T_DEFINE_OBJECT_CLASS(TSerialModbus, TObjectBase)
T_DEFINE_OBJECT_CLASS(TSerialModbusTCPBase, TSerialModbus)
T_DEFINE_OBJECT_CLASS(TSerialModbusTCP, TSerialModbusTCPBase)
T_DEFINE_OBJECT_CLASS(TSerial, TObjectBase)
T_DEFINE_OBJECT_CLASS(TRS232, TSerial)
T_DEFINE_OBJECT_CLASS(TRS485, TSerial)

namespace {

const QString GroupTag = QStringLiteral("group");
const QString ItemTag = QStringLiteral("item");
const QString NameAttribute = QStringLiteral("name");
const QString ModbusName = QStringLiteral("modbus");
constexpr std::int32_t LastMode = 3;

} // namespace

const TStringArray& SerialOperatingModeNames() {
    static const TStringArray names{QStringLiteral("None"), QStringLiteral("Modbus RTU Master"),
                                    QStringLiteral("KAVRO I/O"), QStringLiteral("Modbus RTU Slave")};
    return names;
}

// ---- TSerialModbus ----

void TSerialModbus::CreateWithParent(TObject* port) {
    TObjectBase::CreateWithParent(port);
    SetName(ModbusName);
    SetXMLDBTag(ModbusName);
    SetCfgItem(GroupTag, NameAttribute, ModbusName);
    SetFieldsAsItems(true);
    CreateFields();
}

TFieldInteger* TSerialModbus::AddIntegerItem(const QString& name, const QString& item, std::int32_t minimum,
                                             std::int32_t maximum, std::int32_t defaultValue) {
    auto field = TFieldDynamic::BuildNamed<TFieldInteger>(FieldList(), name);
    field->SetCfgItem(ItemTag, NameAttribute, item);
    field->SetXMLDBTag(item);
    field->SetRange(minimum, maximum, defaultValue);
    field->ResetToDefault();
    TFieldInteger* added = field.get();
    FieldList()->AddField(field);
    return added;
}

void TSerialModbus::CreateFields() {
    FScanRate = AddIntegerItem(QStringLiteral("ScanRate"), QStringLiteral("ScanRate"), 1, 65535, 1000);
}

std::int32_t TSerialModbus::GetScanRate() const {
    return FScanRate->GetAsInteger();
}

void TSerialModbus::SetScanRate(std::int32_t value) {
    FScanRate->SetAsInteger(value);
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
    const TPortRange range = GetPortNumberRange();
    FPortNumber = AddIntegerItem(QStringLiteral("PortNumber"), QStringLiteral("port"), range.Minimum,
                                 range.Maximum, range.Default);
}

TSerialModbusTCPBase::TPortRange TSerialModbusTCP::GetPortNumberRange() const {
    return {0, 65535, 502};
}

std::int32_t TSerialModbusTCP::GetPortNumber() const {
    return FPortNumber->GetAsInteger();
}

void TSerialModbusTCP::SetPortNumber(std::int32_t value) {
    FPortNumber->SetAsInteger(value);
}

// ---- TSerial ----

TSerial::TSerial() = default;

TSerial::~TSerial() {
    if (Children() && FRTUMaster)
        Children()->RemoveAll(FRTUMaster.get());
}

void TSerial::InitClassRefs() {
    FRTUMasterClass = &TSerialModbusTCP::ClassRef();
}

std::int32_t TSerial::DefaultOperatingMode() const {
    return ModeNone;
}

int TSerial::GetPortIndex() const {
    return 0;
}

TTreeNode* TSerial::AddNavigatorNode(TProjectNavigator&, TTreeNode*) {
    return nullptr;
}

TTreeNode* TRS232::AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return tree.AddChildItem(parentNode, QStringLiteral("RS232"), this, QStringLiteral("TTreeViewUnitRS232"));
}

TTreeNode* TRS485::AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return tree.AddChildItem(parentNode, QStringLiteral("RS485"), this, QStringLiteral("TTreeViewUnitRS485"));
}

void TSerial::CreateForUnit(TObject* unit) {
    InitClassRefs();
    CreateWithParent(unit);
    FOwnerUnit = unit;
    SetFieldsAsItems(true);
    CreateFields();
    std::unique_ptr<TObjectBasic> settings = BuildOfClassWithParent(*FRTUMasterClass, this);
    FRTUMaster.reset(dynamic_cast<TSerialModbusTCPBase*>(settings.get()));
    if (FRTUMaster)
        settings.release();
    else
        throw Exception("Class '" + FRTUMasterClass->ClassName() + "' is no serial settings class");
    EnsureChildObjects().Add(FRTUMaster.get());
}

void TSerial::CreateFields() {
    auto mode = TFieldDynamic::BuildNamed<TFieldInteger>(FieldList(), QStringLiteral("OpperatingMode"));
    mode->SetCfgItem(ItemTag, NameAttribute, QStringLiteral("Mode"));
    mode->SetXMLDBTag(QStringLiteral("Mode"));
    mode->SetRange(0, LastMode, DefaultOperatingMode());
    mode->ResetToDefault();
    FieldList()->AddField(mode, FOperatingMode);
}

std::int32_t TSerial::GetOperatingMode() const {
    return FOperatingMode->GetAsInteger();
}

void TSerial::SetOperatingMode(std::int32_t mode) {
    FOperatingMode->SetAsInteger(mode);
}

TXmlNode TSerial::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                  const TXMLConfigFormat& format) {
    if (!document || !parentNode || !DecideCfgWrite(document, parentNode, format))
        return {};
    const TXmlNode node = ProvideCfgNode(document, parentNode);
    FieldList()->WriteCfgContent(document, node, recursive, format);
    if (GetOperatingMode() == ModeRTUMaster)
        FRTUMaster->WriteCfgContent(document, node, recursive, format);
    return node;
}

void TSerial::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                             const TXMLConfigFormat& format) {
    if (!document || !node)
        return;
    FieldList()->ReadCfgContent(document, node, recursive, format);
    if (GetOperatingMode() == ModeRTUMaster)
        FRTUMaster->ReadFromCfg(document, node, recursive, format);
}

void TSerial::AttachXML(TXMLBase* document, const TXmlNode& node) {
    TObjectBase::AttachXML(document, node);
    FRTUMaster->AttachChildXML(document, node);
}

TSerial* AsSerial(TObject* object) {
    return dynamic_cast<TSerial*>(object);
}

TSerialModbus* AsSerialModbus(TObject* object) {
    return dynamic_cast<TSerialModbus*>(object);
}

TSerialModbusTCP* AsSerialModbusTCP(TObject* object) {
    return dynamic_cast<TSerialModbusTCP*>(object);
}

/*
 * Adapts the general mapping containers, serial ports and RTU master settings to the D8 family.
 * The containers fill their list slots when they are created for a unit; the two ports name the
 * master class and the mapping class to use and take their place inside "serial". Differences
 * between file formats are expressed as version limits on the fields and as a filter on the
 * operating mode. To decide on the port number's display, the master settings look up through
 * their port to the unit, so they depend on that chain of parents.
 */
#include "UnitClassD8Parts.h"

#include "UnitClassD8.h"
#include "mappings/ModbusTCPD8Object.h"
#include "objectmodel/IntegerFields.h"

T_DEFINE_OBJECT_CLASS(TMappingsD8, TMappings2)
T_DEFINE_OBJECT_CLASS(TMappingsD8M, TMappings2)
T_DEFINE_OBJECT_CLASS(TSerialModbusTCPD8RSXXX, TSerialModbusTCP)
T_DEFINE_OBJECT_CLASS(TSerialModbusTCPD8RS232, TSerialModbusTCPD8RSXXX)
T_DEFINE_OBJECT_CLASS(TSerialModbusTCPD8RS485, TSerialModbusTCPD8RSXXX)
T_DEFINE_OBJECT_CLASS(TRS232D8, TRS232)
T_DEFINE_OBJECT_CLASS(TRS485D8, TRS485)

namespace {

// First format number that has the slave mode and the port number; 256 and below count as older.
constexpr std::int32_t FirstFormatWithModes = 257;
constexpr std::int32_t FirstFormatWithPortLists = 259;

// The port's group inside "serial", in both files.
void PlacePort(TSerial& port, const QString& name) {
    // One name serves as the tag in the project and as the name attribute of the group in the
    // module file, so both files place the port alike.
    port.SetXMLDBTag(name);
    port.AddXMLDBParentItem(QStringLiteral("serial"), {}, {});
    port.SetCfgItem(GroupTag, NameAttribute, name);
    port.AddCfgParentItem(GroupTag, NameAttribute, QStringLiteral("serial"));
}

} // namespace

// ---- mapping containers ----

void TMappingsD8::CreateForUnit(TObject* unit) {
    // The base class prepares the container first; the slots are filled afterwards, with the
    // container as parent of its lists.
    TMappings2::CreateForUnit(unit);
    SetXMLDBTag(QStringLiteral("KAVROProtocol"));
    SetList(BlockWrite, BuildWithParent<TMappingsBlockWrite>(this));
    SetList(BlockRead, BuildWithParent<TMappingsBlockRead>(this));
    SetList(GatherScatter, BuildWithParent<TMappingsGatherScatter>(this));
}

void TMappingsD8M::CreateForUnit(TObject* unit) {
    constexpr int MeshListMaximum = 200;
    TMappings2::CreateForUnit(unit);
    SetXMLDBTag(QStringLiteral("KAVROMesh"));
    SetCfgItem(GroupTag, NameAttribute, QStringLiteral("KAVROMesh"));
    SetList(BlockWriteMesh, BuildWithParent<TMappingsBlockWriteMesh>(this));
    SetList(BlockReadMesh, BuildWithParent<TMappingsBlockReadMesh>(this));
    SetList(GatherScatterMesh, BuildWithParent<TMappingsGatherScatterMesh>(this));
    // The limit is set through the slots, so this loop has to follow the three SetList calls.
    for (int index : {BlockWriteMesh, BlockReadMesh, GatherScatterMesh})
        List(index)->SetMaxCount(MeshListMaximum);
}

// ---- serial ports ----

void FilterSerialModeForFormat(TFieldDynamic*, const QString& valueText, QString& out,
                               const TXMLConfigFormat& format) {
    // With the slave value 3, format 256 gets "0" and format 257 gets "3". Other values pass
    // unchanged in either format, as does text that is no number, since toInt makes it 0.
    const bool slave = valueText.toInt() == TSerial::ModeRTUSlave;
    out = format.Version < FirstFormatWithModes && slave ? QStringLiteral("0") : valueText;
}

bool TSerialModbusTCPD8RSXXX::ShowsPortNumber() {
    return IsD8FamilyProduct();
}

// Goes from the settings to the port and on to its unit. The product text is also empty when the
// unit has no product field, and that counts as the family.
bool TSerialModbusTCPD8RSXXX::IsD8FamilyProduct() const {
    const TSerial* port = AsSerial(Parent());
    const TUnitD8Base* unit = port ? AsUnitD8Base(port->OwnerUnit()) : nullptr;
    if (!unit)
        return false;
    const QString product = unit->ProductNameID();
    return product.isEmpty() || product == QLatin1String("D8") || product == QLatin1String("D8M");
}

void TSerialModbusTCPD8RSXXX::CreateFields() {
    TSerialModbusTCP::CreateFields();
    // The upper limit is exclusive: 257 and 258 carry the port number, and at 259 the scan rate
    // takes over. The -1 leaves the scan rate without an upper limit.
    PortNumberField()->SetCfgVersions(FirstFormatWithModes, FirstFormatWithPortLists);
    PortNumberField()->SetDBVersions(QStringLiteral("1.2.0.49"), {});
    ScanRateField()->SetCfgVersions(FirstFormatWithPortLists, -1);
    ScanRateField()->SetDBVersions(QStringLiteral("1.7.0.170"), {});
}

TSerialModbusTCPBase::TPortRange TSerialModbusTCPD8RS232::GetPortNumberRange() const {
    return {1, 65535, 503};
}

TSerialModbusTCPBase::TPortRange TSerialModbusTCPD8RS485::GetPortNumberRange() const {
    return {1, 65535, 504};
}

// The two ports differ in the master class, and through it in the default port number 503 or 504;
// the mapping class is the same.
void TRS232D8::InitClassRefs() {
    SetRTUMasterClass(&TSerialModbusTCPD8RS232::ClassRef());
    SetRTUMappingsClass(&TModbusRTUMappings2D8::ClassRef());
}

void TRS232D8::CreateForUnit(TObject* unit) {
    TRS232::CreateForUnit(unit);
    PlacePort(*this, QStringLiteral("ttyS0"));
}

void TRS232D8::CreateFields() {
    TRS232::CreateFields();
    // The field exists once the base class has created its fields, so the filter is attached after
    // that call.
    OperatingModeField()->Handlers().OnFormatCfgInteger = FilterSerialModeForFormat;
}

void TRS485D8::InitClassRefs() {
    SetRTUMasterClass(&TSerialModbusTCPD8RS485::ClassRef());
    SetRTUMappingsClass(&TModbusRTUMappings2D8::ClassRef());
}

void TRS485D8::CreateForUnit(TObject* unit) {
    TRS485::CreateForUnit(unit);
    PlacePort(*this, QStringLiteral("ttyS1"));
}

void TRS485D8::CreateFields() {
    TRS485::CreateFields();
    OperatingModeField()->Handlers().OnFormatCfgInteger = FilterSerialModeForFormat;
}

TMappingsD8M* AsMappingsD8M(TObject* object) {
    return dynamic_cast<TMappingsD8M*>(object);
}

TSerialModbusTCPD8RSXXX* AsSerialModbusTCPD8RSXXX(TObject* object) {
    return dynamic_cast<TSerialModbusTCPD8RSXXX*>(object);
}

/*
 * Fits the Modbus object, its mappings and its lists to the D8 classes and moves serial mappings
 * out of older data after a load. The unit's object names the D8 list classes before the base
 * creation builds the lists; a list then names its D8 item class, and an item its edit dialog.
 * Both load paths end in the same conversion, which takes client mappings aimed at the local host
 * and turns them into entries of the unit-level RTU list.
 */
#include "ModbusTCPD8Object.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/VersionObj.h"
#include "foundation/XMLBase.h"
#include "objectmodel/IntegerFields.h"

T_DEFINE_OBJECT_CLASS(TModbusTCPD8, TModbusTCP)
T_DEFINE_OBJECT_CLASS(TModbusTCPMappingD8, TModbusTCPMapping)
T_DEFINE_OBJECT_CLASS(TModbusRTUMappingD8, TModbusRTUMapping)
T_DEFINE_OBJECT_CLASS(TModbusRTUMapping2D8, TModbusRTUMapping2)
T_DEFINE_OBJECT_CLASS(TModbusTCPMappingsD8, TModbusTCPMappings)
T_DEFINE_OBJECT_CLASS(TModbusRTUMappingsD8, TModbusRTUMappings)
T_DEFINE_OBJECT_CLASS(TModbusRTUMappings2D8, TModbusRTUMappings2)

namespace {

// Inclusive bound: the unit-level RTU table starts with format 257, so a file of format 256 can
// hold serial mappings only as client rows.
constexpr std::int32_t LastFormatWithLocalMappings = 256;
const QString FirstProjectWithRTUList = QStringLiteral("1.2.0.49");

const TClassRef* EditDialogClass() {
    return FindRegisteredClass(QStringLiteral("TForm_ViewModbusTCPMappingD8"));
}

} // namespace

void TModbusTCPD8::CreateForUnit(TObject* unit) {
    // Must come before the base call, which builds the lists from these classes; set afterwards
    // they would not change the lists already made.
    SetListClasses(&TModbusTCPMappingsD8::ClassRef(), &TModbusRTUMappingsD8::ClassRef());
    TModbusTCP::CreateForUnit(unit);
    SetCfgItem(QStringLiteral("group"), QStringLiteral("name"), QStringLiteral("modbus"));
}

QObject* TModbusTCPD8::CreateFrameView(QObject* owner) {
    return CreateFrameViewOfClass(owner, FindRegisteredClass(QStringLiteral("TFrame_ViewModbusTCP")));
}

void TModbusTCPD8::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                  const TXMLConfigFormat& format) {
    TModbusTCP::ReadCfgContent(document, node, recursive, format);
    // Runs after the base has read the client list, since the rows to convert come from there.
    if (document && node && recursive && format.Version <= LastFormatWithLocalMappings)
        ClientMappings()->ConvertLegacySerialMappings(*RTUMappings());
}

void TModbusTCPD8::LoadFromProject(bool recursive) {
    TModbusTCP::LoadFromProject(recursive);
    const TXMLBase* document = GetXMLDatabase();
    const TVersionObj* version = document ? document->AppVersion() : nullptr;
    if (recursive && version && version->CompareWithText(FirstProjectWithRTUList) < 0)
        ClientMappings()->ConvertLegacySerialMappings(*RTUMappings());
}

void TModbusTCPMappingD8::InitClassRefs() {
    TModbusTCPMapping::InitClassRefs();
    SetFormViewClass(EditDialogClass());
    // Has to follow the base call, which sets the plain RTU class; ConvertLegacySerialMappings
    // builds its new items from this reference.
    SetRTUClass(TModbusRTUMappingD8::ClassRef());
}

void TModbusRTUMappingD8::InitClassRefs() {
    TModbusRTUMapping::InitClassRefs();
    SetFormViewClass(EditDialogClass());
}

void TModbusRTUMappingD8::CreateResponseTimeoutField() {
    TModbusRTUMapping::CreateResponseTimeoutField();
    ResponseTimeoutField()->SetCfgVersions(-1, FirstFormatWithPortTables);
}

void TModbusRTUMapping2D8::InitClassRefs() {
    TModbusRTUMapping2::InitClassRefs();
    SetFormViewClass(EditDialogClass());
}

void TModbusTCPMappingsD8::InitClassRefs() {
    TModbusTCPMappings::InitClassRefs();
    // Replaces the plain item class the base call has just set, so the order matters; the row and
    // frame classes stay those of the base.
    SetItemClass(&TModbusTCPMappingD8::ClassRef());
    SetAddFormClass(EditDialogClass());
}

void TModbusRTUMappingsD8::InitClassRefs() {
    TModbusRTUMappings::InitClassRefs();
    SetItemClass(&TModbusRTUMappingD8::ClassRef());
    SetAddFormClass(EditDialogClass());
}

void TModbusRTUMappings2D8::InitClassRefs() {
    TModbusRTUMappings2::InitClassRefs();
    SetItemClass(&TModbusRTUMapping2D8::ClassRef());
    SetAddFormClass(EditDialogClass());
}

TModbusTCPD8* AsModbusTCPD8(TObject* object) {
    return dynamic_cast<TModbusTCPD8*>(object);
}

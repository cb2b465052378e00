#include "ModbusTCPObject.h"

#include "objectmodel/BooleanField.h"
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

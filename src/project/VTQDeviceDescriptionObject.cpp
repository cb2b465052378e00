#include "VTQDeviceDescriptionObject.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/ListBaseObject.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/TextFields.h"

#include <array>

T_DEFINE_OBJECT_CLASS(TVTQDeviceDescription, TObjectBase)
T_DEFINE_OBJECT_CLASS(TVTQDeviceDescriptionList, TObjectListBase)

namespace {

struct TVTQType {
    const char* Text;
    const char* ExpansionCode;
};

constexpr std::array<TVTQType, VTQTypeCount> VTQTypes{{
    {"", ""},
    {"427T-11", "VTQ11"},
    {"427T-12", "VTQ12"},
    {"427T-13", "VTQ13"},
}};

constexpr std::int32_t RegistersPerModule = 20;
constexpr std::int32_t MaxDeviceID = 255;

// The class the view layer registered under the name; nil without it.
const TClassRef* ViewClass(const char* name) {
    return FindRegisteredClass(QString::fromLatin1(name));
}

} // namespace

QString VTQDeviceTypeText(std::int32_t deviceType) {
    return deviceType >= 0 && deviceType < VTQTypeCount ? QString::fromLatin1(VTQTypes[deviceType].Text)
                                                        : QString();
}

QString VTQExpansionTypeCode(std::int32_t deviceType) {
    return deviceType >= 0 && deviceType < VTQTypeCount
               ? QString::fromLatin1(VTQTypes[deviceType].ExpansionCode)
               : QString();
}

std::int32_t VTQDeviceIDOfRegister(std::int32_t unitRegister) {
    if (unitRegister < 0)
        return 0;
    switch (unitRegister / 10000) {
    case 0:
    case 1:
    case 3:
    case 4: {
        const std::int32_t id = (unitRegister % 10000 - 1) / RegistersPerModule;
        return id >= 1 && id <= MaxDeviceID ? id : 0;
    }
    default:
        return 0;
    }
}

// ---- TVTQDeviceDescription ----

void TVTQDeviceDescription::CreateWithParent(TObject* parent) {
    TObjectBase::CreateWithParent(parent);
    CreateFields();
    SetFormViewClass(ViewClass("TForm_ViewVTQDecriptionEdit"));
    SetListViewItemClass(ViewClass("TListViewVTQDescription"));
}

void TVTQDeviceDescription::CreateFields() {
    auto name = TFieldDynamic::BuildNamed<TFieldString>(FieldList(), QStringLiteral("VTQ_Name"));
    name->SetXMLDBTag(QStringLiteral("Name"));
    name->SetInCfg(false);
    FieldList()->AddField(name, FName);
    auto deviceID = TFieldDynamic::BuildNamed<TFieldInteger>(FieldList(), QStringLiteral("VTQ_DeviceID"));
    deviceID->SetXMLDBTag(QStringLiteral("DeviceID"));
    deviceID->SetInCfg(false);
    deviceID->SetRange(1, MaxDeviceID, 1);
    deviceID->ResetToDefault();
    FieldList()->AddField(deviceID, FDeviceID);
    auto deviceType = TFieldDynamic::BuildNamed<TFieldInteger>(FieldList(), QStringLiteral("VTQ_DeviceType"));
    deviceType->SetXMLDBTag(QStringLiteral("DeviceType"));
    deviceType->SetInCfg(false);
    deviceType->SetRange(0, VTQTypeCount - 1, 0);
    deviceType->ResetToDefault();
    FieldList()->AddField(deviceType, FDeviceType);
}

QString TVTQDeviceDescription::GetName() const {
    return FName ? FName->GetAsString() : QString();
}

std::int32_t TVTQDeviceDescription::GetDeviceID() const {
    return FDeviceID ? FDeviceID->GetAsInteger() : 0;
}

std::int32_t TVTQDeviceDescription::GetDeviceType() const {
    return FDeviceType ? FDeviceType->GetAsInteger() : 0;
}

QString TVTQDeviceDescription::GetDeviceTypeText() const {
    return VTQDeviceTypeText(GetDeviceType());
}

void TVTQDeviceDescription::SetValues(const QString& name, std::int32_t deviceID, std::int32_t deviceType,
                                      TObject* sender) {
    FName->SetAsString(name);
    FDeviceID->SetAsInteger(deviceID);
    FDeviceType->SetAsInteger(deviceType);
    SaveToProject(true, false);
    if (GetXMLDatabase())
        MarkModified();
    const TViewNotification record =
        MakeViewNotificationEx(vnValueChanged, this, -1, nullptr, GetIndexInList(), nullptr);
    NotifyRecord(record, sender);
    PassNotificationToParent(record, sender);
}

bool TVTQDeviceDescription::IsNameFree(const QString& name) {
    const TVTQDeviceDescriptionList* list = AsVTQDeviceDescriptionList(Parent());
    return !list || list->IsNameFree(name, this);
}

bool TVTQDeviceDescription::IsDeviceIDFree(std::int32_t deviceID) {
    const TVTQDeviceDescriptionList* list = AsVTQDeviceDescriptionList(Parent());
    return !list || list->IsDeviceIDFree(deviceID, this);
}

std::int32_t TVTQDeviceDescription::ToUnitRegister(std::int32_t moduleRegister) const {
    return moduleRegister + RegistersPerModule * GetDeviceID();
}

std::int32_t TVTQDeviceDescription::ToModuleRegister(std::int32_t unitRegister) const {
    return unitRegister - RegistersPerModule * GetDeviceID();
}

TVTQDeviceDescription* TVTQDeviceDescription::CloneInto(TVTQDeviceDescriptionList& list) const {
    std::unique_ptr<TObjectBasic> clone = BuildOfClassWithParent(ClassType(), &list);
    auto* description = AsVTQDeviceDescription(clone.get());
    description->FName->SetAsString(GetName());
    description->FDeviceID->SetAsInteger(GetDeviceID());
    description->FDeviceType->SetAsInteger(GetDeviceType());
    return AsVTQDeviceDescription(list.AddNewItem(std::unique_ptr<TObjectBase>(AsObjectBase(clone.release())),
                                                  QStringLiteral("tr"), false, nullptr, true));
}

// ---- TVTQDeviceDescriptionList ----

void TVTQDeviceDescriptionList::CreateWithParent(TObject* parent) {
    TObjectListBase::CreateWithParent(parent);
    SetXMLDBTag(QStringLiteral("VTQs"));
    SetItemClass(&TVTQDeviceDescription::ClassRef());
    SetMaxCount(MaxModules);
    SetAddFormClass(ViewClass("TForm_ViewVTQDecriptionEdit"));
    SetListViewItemClass(ViewClass("TListViewVTQDescriptionHeading"));
    SetListFrameViewClass(ViewClass("TFrame_ViewVTQDescriptionManager"));
    SetTreeItemClass(ViewClass("TTreeViewUnitVTQDescriptions"));
}

QString TVTQDeviceDescriptionList::DefaultNamePrefix() {
    return QStringLiteral("EXP_IO_");
}

TVTQDeviceDescription* TVTQDeviceDescriptionList::AddDescription(const QString& name, std::int32_t deviceID,
                                                                 std::int32_t deviceType, TObject* sender) {
    std::unique_ptr<TObjectBase> item = CreateItem();
    auto* description = AsVTQDeviceDescription(item.get());
    if (!description)
        return nullptr;
    description->SetValues(name, deviceID, deviceType, sender);
    return AsVTQDeviceDescription(AddNewItem(std::move(item), QStringLiteral("tr"), false, sender, true));
}

TVTQDeviceDescription* TVTQDeviceDescriptionList::DescriptionAt(int index) const {
    return index >= 0 && index < Count() ? AsVTQDeviceDescription(GetItem(index)) : nullptr;
}

TVTQDeviceDescription* TVTQDeviceDescriptionList::DescriptionByID(std::int32_t deviceID) const {
    for (int i = 0; i < Count(); ++i)
        if (TVTQDeviceDescription* description = DescriptionAt(i);
            description && description->GetDeviceID() == deviceID)
            return description;
    return nullptr;
}

TIntegerArray TVTQDeviceDescriptionList::DeviceIDs() const {
    TIntegerArray ids;
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i))
            ids.append(description->GetDeviceID());
    return ids;
}

std::int32_t TVTQDeviceDescriptionList::FreeDeviceID() const {
    const TIntegerArray used = DeviceIDs();
    for (std::int32_t id = 1; id <= MaxModules; ++id)
        if (!used.contains(id))
            return id;
    return -1;
}

std::int32_t TVTQDeviceDescriptionList::DeviceIDOfRegister(std::int32_t unitRegister) {
    return VTQDeviceIDOfRegister(unitRegister);
}

TVTQDeviceDescription* TVTQDeviceDescriptionList::DescriptionOfRegister(std::int32_t unitRegister) const {
    const std::int32_t id = DeviceIDOfRegister(unitRegister);
    return id > 0 ? DescriptionByID(id) : nullptr;
}

bool TVTQDeviceDescriptionList::IsNameFree(const QString& name, const TObject* except) const {
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i);
            description && description != except && description->GetName() == name)
            return false;
    return true;
}

bool TVTQDeviceDescriptionList::IsDeviceIDFree(std::int32_t deviceID, const TObject* except) const {
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i);
            description && description != except && description->GetDeviceID() == deviceID)
            return false;
    return true;
}

void TVTQDeviceDescriptionList::CopyTo(TVTQDeviceDescriptionList& other) const {
    other.ClearItems(false, true, nullptr);
    for (int i = 0; i < Count(); ++i)
        if (const TVTQDeviceDescription* description = DescriptionAt(i))
            description->CloneInto(other);
}

void TVTQDeviceDescriptionList::HandleNotification(const TViewNotification& record, TObject* except) {
    TObjectListBase::HandleNotification(record, except);
    if (record.Kind != vnValueChanged || IndexOf(record.Obj) < 0)
        return;
    NotifyRecord(MakeViewNotificationEx(vnListItemChanged, this, -1, record.Obj, record.Index, nullptr),
                 except);
    PassNotificationToParent(
        MakeViewNotificationEx(vnIODescriptionChanged, this, -1, record.Obj, record.Index, nullptr), except);
}

void TVTQDeviceDescriptionList::SaveToProject(bool, bool markModified) {
    RewriteItems(true, false, QStringLiteral("tr"));
    TObjectListBase::SaveToProject(false, markModified);
}

TVTQDeviceDescription* AsVTQDeviceDescription(TObject* object) {
    return AsClassOrNull<TVTQDeviceDescription>(object);
}

TVTQDeviceDescriptionList* AsVTQDeviceDescriptionList(TObject* object) {
    return AsClassOrNull<TVTQDeviceDescriptionList>(object);
}

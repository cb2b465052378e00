/*
 * Implements the mappings that carry registers between units: block write, block read and
 * gather/scatter, each in a plain and a mesh variant. TMapping2 builds the fields in code when the
 * object is created and calls virtual hooks for what a variant adds. New values enter through
 * SetValues or SetValuesMesh, which check first, then fill the fields and commit last. A mesh
 * mapping refers to its destination by unit and interface, which the Resolve methods can find from
 * a bare IP address. Mesh mappings also report the registers they occupy to the unit holding them.
 */
#include "Mapping2Object.h"

#include "Mappings2Object.h"
#include "definitions/ClassListRegisterer.h"
#include "foundation/Exceptions.h"
#include "foundation/MappingKindCaption.h"
#include "foundation/XMLBase.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/TextFields.h"
#include "project/IPAddressInformationObject.h"
#include "project/IPAddressTranslation.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"

T_DEFINE_OBJECT_CLASS(TMapping2, TObjectBase)
T_DEFINE_OBJECT_CLASS(TMappingOut, TMapping2)
T_DEFINE_OBJECT_CLASS(TMappingRequest, TMapping2)
T_DEFINE_OBJECT_CLASS(TMappingBlockWrite, TMappingOut)
T_DEFINE_OBJECT_CLASS(TMappingBlockRead, TMappingRequest)
T_DEFINE_OBJECT_CLASS(TMappingGatherScatter, TMappingOut)
T_DEFINE_OBJECT_CLASS(TMappingBlockWriteMesh, TMappingBlockWrite)
T_DEFINE_OBJECT_CLASS(TMappingBlockReadMesh, TMappingBlockRead)
T_DEFINE_OBJECT_CLASS(TMappingGatherScatterMesh, TMappingGatherScatter)

namespace {

// The kind of a bare TMapping2; NameViewClasses has no row classes for it.
constexpr int BaseKind = 255;
// Also the upper limit of the update period and offset, the COS delay and the response timeout, so
// a change here reaches those fields too.
constexpr std::int32_t RegisterMaximum = 65535;
constexpr int MaxBlockRegisters = 1024;
const QString UnitIDTag = QStringLiteral("UnitID");
const QString LookupFailure = QStringLiteral("Mapping destination IP Address lookup failure.\r\n");

QString MappingLines(const QString& unitName, const QString& mappingName) {
    return "Unit name    = '" + unitName + "'\r\nMapping name = '" + mappingName + "'\r\n";
}

// One loop serves adding and removing, so both skip the same entries, those without a unit, and a
// list that is added and later removed balances out.
void ApplyUses(const TMappingRegisterUses& uses, bool add) {
    for (const TMappingRegisterUse& use : uses) {
        if (!use.Unit)
            continue;
        if (add)
            use.Unit->AddRegisterUse(use.Register, use.Count);
        else
            use.Unit->RemoveRegisterUse(use.Register, use.Count);
    }
}

} // namespace

// Takes a list collected earlier. A caller can therefore keep the uses from before an edit and
// remove exactly those afterwards, which the member RemoveRegisterUses cannot do once the fields
// have changed.
void AddMappingRegisterUses(const TMappingRegisterUses& uses) {
    ApplyUses(uses, true);
}

void RemoveMappingRegisterUses(const TMappingRegisterUses& uses) {
    ApplyUses(uses, false);
}

// Kinds 3 and 6 are the plain and the mesh block read. Every other number counts as writing, also
// 255 of the base class.
bool IsWritingMappingKind(int kind) {
    return kind != 3 && kind != 6;
}

QString MappingKindText(int kind) {
    QString text;
    MappingKindCaption(kind, text);
    return text;
}

bool FindUnitElementNodes(TXMLBase* document, const TXmlNode& unitElement, TXmlNode& type, TXmlNode& name,
                          TXmlNode& id, TXmlNode& note) {
    // On false the four nodes are left as the caller passed them. True says only that the lookups
    // ran; the nodes themselves are not tested here, so the caller has to check them.
    if (!document || !unitElement)
        return false;
    type = TXMLBase::FindOrAddAttribute(unitElement, QStringLiteral("Type"), false);
    name = TXMLBase::FindOrAddAttribute(unitElement, QStringLiteral("name"), false);
    id = TXMLBase::FindOrAddAttribute(unitElement, QStringLiteral("ID"), false);
    note = document->FindOrAddChild(unitElement, QStringLiteral("Note"), false, 0);
    return true;
}

// ---- TMapping2: construction ----

void TMapping2::CreateWithParent(TObject* parent) {
    // The fields are built here and not in a constructor because CreateFields and NameViewClasses
    // call virtual methods such as IsMesh and GetKind, which in a base constructor would not reach
    // the variant's overrides. ResetToDefault has to follow CreateFields, which sets
    // FUpdatePeriod.
    TObjectBase::CreateWithParent(parent);
    SetFieldsFormRecord(true);
    CreateFields();
    FUpdatePeriod->ResetToDefault();
    NameViewClasses();
}

void TMapping2::NameViewClasses() {
    SetFormViewClass(FindRegisteredClass(QStringLiteral("TForm_ViewMapping")));
    QString rowClass;
    // A mesh kind is the plain kind plus 3 and shares its row classes: 2 and 5, 3 and 6, 4 and 7.
    // Any other kind leaves with only the form class set.
    switch (GetKind()) {
    case 2:
    case 5:
        rowClass = QStringLiteral("TListViewMappingBlockWrite");
        break;
    case 3:
    case 6:
        rowClass = QStringLiteral("TListViewMappingBlockRead");
        break;
    case 4:
    case 7:
        rowClass = QStringLiteral("TListViewMappingGatherScatter");
        break;
    default:
        return;
    }
    SetListViewItemClass(FindRegisteredClass(rowClass));
    SetListViewDataItemClass(FindRegisteredClass(rowClass + QStringLiteral("Data")));
}

// Returns a plain pointer for the member variables while the field list takes the ownership. The
// pointer is read before AddField, since AddField empties the unique_ptr.
TFieldBoolean* TMapping2::AddBooleanField(const QString& name, bool defaultValue) {
    auto field = TFieldDynamic::BuildNamed<TFieldBoolean>(FieldList(), name);
    field->SetXMLDBTag(name);
    field->SetDefault(defaultValue);
    TFieldBoolean* added = field.get();
    FieldList()->AddField(field);
    return added;
}

// The tag is the name used in storage and may differ from the field name, as with "RegLocal" and
// "FirstLocalReg". The default may lie outside the range; the gather/scatter registers use this to
// mark an unused pair.
TFieldInteger* TMapping2::AddIntegerField(const QString& name, const QString& tag, std::int32_t minimum,
                                          std::int32_t maximum, std::int32_t defaultValue) {
    auto field = TFieldDynamic::BuildNamed<TFieldInteger>(FieldList(), name);
    field->SetXMLDBTag(tag);
    field->SetRange(minimum, maximum, defaultValue);
    TFieldInteger* added = field.get();
    FieldList()->AddField(field);
    return added;
}

void TMapping2::CreateFields() {
    constexpr std::int32_t FirstFormatWithNames = 257;
    FEnabled = AddBooleanField(QStringLiteral("Enabled"), true);
    FEnabled->SetCfgVersions(FirstFormatWithNames, -1);
    auto name = TFieldDynamic::BuildNamed<TFieldString>(FieldList(), QStringLiteral("Name"));
    name->SetXMLDBTag(QStringLiteral("Name"));
    name->SetLengthRange(0, MaxNameLength);
    name->SetCfgVersions(FirstFormatWithNames, -1);
    FName = name.get();
    FieldList()->AddField(name);

    // Both destinations sit at the destination column; the variant's own one is the column.
    auto mesh = TFieldDynamic::BuildNamed<TFieldIPAddressID>(FieldList(), QStringLiteral("DestinationMesh"));
    mesh->SetDefault(0);
    FDestinationMesh = mesh.get();
    auto plain = TFieldDynamic::BuildNamed<TFieldIntegerID>(FieldList(), QStringLiteral("Destination"));
    FDestination = plain.get();
    auto deviceID =
        TFieldDynamic::BuildNamed<TFieldString>(FieldList(), QStringLiteral("DestinationIPDeviceID"));
    deviceID->SetInCfg(false);
    FDestinationIPDeviceID = deviceID.get();
    // Both destination fields exist in both variants, so the accessors of either one find a field.
    // Only the variant's own field gets a tag and a reference tag; the other is kept out of the
    // configuration.
    if (IsMesh()) {
        mesh->SetXMLDBTag(QStringLiteral("DstIPAddress"));
        mesh->SetReferenceTag(UnitIDTag);
        deviceID->SetXMLDBTag(QStringLiteral("IPDeviceID"));
        plain->SetInCfg(false);
        FieldList()->AddField(mesh);
    } else {
        plain->SetXMLDBTag(QStringLiteral("DstAddress"));
        plain->SetReferenceTag(UnitIDTag);
        mesh->SetInCfg(false);
        FieldList()->AddField(plain);
    }
    // Reached through the member because in a mesh mapping the local unique_ptr is already empty.
    // The handlers capture this, so they may only be called while the mapping lives.
    FDestinationMesh->SetLookup(QStringLiteral("/Units"), UnitIDTag);
    FDestinationMesh->Handlers().OnIPAddressIDLookup = [this](const QString& unitID) {
        return LookupDestinationIPAddress(unitID);
    };
    FDestinationMesh->Handlers().OnLookupChanged = [this](TFieldDynamic* field,
                                                          const TViewNotification& record) {
        return IsDestinationDeviceChange(field, record);
    };

    // The hooks sit at fixed places in the field order: Ack comes before Invert, the COS fields or
    // the response timeout follow UpdateOffset, and the registers come after FailReg. Moving a
    // call moves the variant's fields.
    CreateAckField();
    FInvert = AddBooleanField(QStringLiteral("Invert"), false);
    FUpdatePeriod = AddIntegerField(QStringLiteral("UpdatePeriod"), QStringLiteral("UpdatePeriod"), 0,
                                    RegisterMaximum, 600);
    FUpdateOffset = AddIntegerField(QStringLiteral("UpdateOffset"), QStringLiteral("UpdateOffset"), 0,
                                    RegisterMaximum, 0);
    CreateTimingFields();
    FForceReg =
        AddIntegerField(QStringLiteral("ForceReg"), QStringLiteral("ForceReg"), 0, RegisterMaximum, 0);
    FFailReg = AddIntegerField(QStringLiteral("FailReg"), QStringLiteral("FailReg"), 0, RegisterMaximum, 0);
    CreateRegisterFields();
    // Never columns; unique_ptrs that were added above are empty now.
    FieldList()->AddField(deviceID);
    if (mesh)
        FieldList()->AddField(mesh);
    if (plain)
        FieldList()->AddField(plain);
}

// Shared by block write and block read. Registers and count start at 1, so a new mapping covers
// register 1 on both sides.
TMappingBlockFields TMapping2::AddBlockFields() {
    TMappingBlockFields block;
    block.RegLocal =
        AddIntegerField(QStringLiteral("RegLocal"), QStringLiteral("FirstLocalReg"), 1, RegisterMaximum, 1);
    block.RegRemote =
        AddIntegerField(QStringLiteral("RegRemote"), QStringLiteral("FirstRemoteReg"), 1, RegisterMaximum, 1);
    block.Count = AddIntegerField(QStringLiteral("Count"), QStringLiteral("RegCount"), 1, RegisterMaximum, 1);
    return block;
}

// Empty hooks for variants that add nothing at that place. TMappingRequest, for one, leaves
// CreateAckField alone, so a read has no Ack field.
void TMapping2::CreateAckField() {}
void TMapping2::CreateTimingFields() {}
void TMapping2::CreateRegisterFields() {}

// ---- TMapping2: virtual operations ----

bool TMapping2::IsMesh() const {
    return false;
}

int TMapping2::GetKind() const {
    return BaseKind;
}

double TMapping2::BaseMessagesPerMinute() const {
    // The period is in seconds: the default of 600 gives 60.0 / 600 = 0.1 messages a minute, and
    // 0.2 for a mesh mapping, which counts double. Zero or a missing field gives 0 and avoids the
    // division.
    const std::int32_t period = FUpdatePeriod ? FUpdatePeriod->GetAsInteger() : 0;
    if (period <= 0)
        return 0;
    const double rate = 60.0 / period;
    return IsMesh() ? 2 * rate : rate;
}

double TMapping2::GetMessagesPerMinute() {
    return 0;
}

// The plain variants keep this empty list, so adding or removing their uses does nothing; the
// three mesh variants override it.
TMappingRegisterUses TMapping2::CollectRegisterUses() {
    return {};
}

void TMapping2::AddRegisterUses() {
    AddMappingRegisterUses(CollectRegisterUses());
}

// Collects from the present field values. Call it before changing the destination, the registers
// or the count, otherwise it removes other uses than AddRegisterUses added.
void TMapping2::RemoveRegisterUses() {
    RemoveMappingRegisterUses(CollectRegisterUses());
}

// In this and the next methods -1 means that the class has no registers of its own; the concrete
// variants override them.
std::int32_t TMapping2::GetLocalRegister(int) {
    return -1;
}

std::int32_t TMapping2::GetRemoteRegister(int) {
    return -1;
}

int TMapping2::GetMaxRegisterCount() const {
    return -1;
}

int TMapping2::GetRegisterCount() {
    return -1;
}

// ---- TMapping2: accessors ----

bool TMapping2::GetEnabled() const {
    return FEnabled->GetAsBoolean();
}

void TMapping2::SetEnabled(bool value) {
    FEnabled->SetAsBoolean(value);
}

QString TMapping2::GetName() const {
    return FName->GetAsString();
}

void TMapping2::SetName(const QString& value) {
    FName->SetAsString(value);
}

bool TMapping2::GetInvert() const {
    return FInvert->GetAsBoolean();
}

void TMapping2::SetInvert(bool value) {
    FInvert->SetAsBoolean(value);
}

std::int32_t TMapping2::GetUpdatePeriod() const {
    return FUpdatePeriod->GetAsInteger();
}

void TMapping2::SetUpdatePeriod(std::int32_t value) {
    FUpdatePeriod->SetAsInteger(value);
}

std::int32_t TMapping2::GetUpdateOffset() const {
    return FUpdateOffset->GetAsInteger();
}

void TMapping2::SetUpdateOffset(std::int32_t value) {
    FUpdateOffset->SetAsInteger(value);
}

std::int32_t TMapping2::GetFailReg() const {
    return FFailReg->GetAsInteger();
}

void TMapping2::SetFailReg(std::int32_t value) {
    FFailReg->SetAsInteger(value);
}

std::int32_t TMapping2::GetForceReg() const {
    return FForceReg->GetAsInteger();
}

void TMapping2::SetForceReg(std::int32_t value) {
    FForceReg->SetAsInteger(value);
}

QString TMapping2::GetDestinationReference() const {
    return IsMesh() ? FDestinationMesh->ReferenceText() : FDestination->ReferenceText();
}

void TMapping2::SetDestinationReference(const QString& unitID) {
    if (IsMesh())
        FDestinationMesh->SetDisplayText(unitID);
    else
        FDestination->SetDisplayText(unitID);
}

// Reads the mesh field in both variants. In a plain mapping that field exists but stays out of the
// configuration, and its default is 0.
std::uint32_t TMapping2::GetDestinationIPAddress() const {
    return FDestinationMesh->GetAsAddress();
}

void TMapping2::SetDestinationIPAddress(std::uint32_t address) {
    FDestinationMesh->SetAsAddress(address);
}

QString TMapping2::GetDestinationIPDeviceID() const {
    return FDestinationIPDeviceID->GetAsString();
}

void TMapping2::SetDestinationIPDeviceID(const QString& deviceID) {
    FDestinationIPDeviceID->SetAsString(deviceID);
}

std::int32_t TMapping2::GetDestinationAddress() const {
    return FDestination->GetAsInteger();
}

void TMapping2::SetDestinationAddress(std::int32_t address) {
    FDestination->SetAsInteger(address);
}

// ---- TMapping2: navigation ----

TMappings2* TMapping2::GetMappings() const {
    // The chain upwards is mapping, list, TMappings2, unit, units. A mapping that is not yet in a
    // list has no parent here, and this method, GetUnit and GetUnits all answer nullptr.
    const TObjectBasic* list = ParentObject();
    return list ? AsMappings2(list->Parent()) : nullptr;
}

TUnitBase* TMapping2::GetUnit() const {
    const TMappings2* mappings = GetMappings();
    return mappings ? AsUnitBase(mappings->Parent()) : nullptr;
}

TUnits* TMapping2::GetUnits() const {
    const TUnitBase* unit = GetUnit();
    return unit ? unit->OwnerUnits() : nullptr;
}

// ---- TMapping2: destination ----

bool TMapping2::HasDestinationReference() const {
    return !GetDestinationReference().isEmpty();
}

bool TMapping2::IsLocalDestination() const {
    return !HasDestinationReference() && GetDestinationIPAddress() == LocalHost;
}

TUnitBase* TMapping2::GetDestinationUnit() const {
    // Tested first because a local destination has no reference, so the lookup by ID below would
    // miss it. A bare address other than LocalHost gives nullptr until one of the Resolve methods
    // has set a reference.
    if (IsLocalDestination())
        return GetUnit();
    const TUnits* units = GetUnits();
    return units && HasDestinationReference() ? units->FindUnitByID(GetDestinationReference()) : nullptr;
}

// Called by the mesh field to turn a unit ID into an address. The unit comes from the argument,
// but the interface comes from the stored device ID, so that must already be the right one when
// the lookup runs.
std::uint32_t TMapping2::LookupDestinationIPAddress(const QString& unitID) const {
    const TUnitBase* own = GetUnit();
    const QString lines = MappingLines(own ? own->GetUnitName() : QString(), GetName());
    const TUnits* units = GetUnits();
    TUnitBase* remote = units ? units->FindUnitByID(unitID) : nullptr;
    // Thrown outside the try, so the handler below does not wrap this text a second time.
    if (!remote)
        throw Exception(LookupFailure + "Remote unit not found\r\n\r\n" + lines);
    try {
        if (!remote->Interfaces())
            throw ENetworkDestinationIPAddressNotFound::Create();
        return remote->Interfaces()->GetDeviceAddress(GetDestinationIPDeviceID());
    } catch (const Exception& e) {
        // Keeps the inner message and adds the mapping, its unit and the remote unit, since the
        // inner message alone would not tell which mapping failed.
        throw Exception(LookupFailure + e.Message() + "\r\n\r\n" + lines + "Remote unit    '" +
                        remote->GetUnitName() + "'\r\n");
    }
}

// True only when the notification is about the very interface this mapping points to: the unit's
// caption must equal the reference text and the device's caption the stored device ID. Changes to
// other interfaces of the same unit are ignored.
bool TMapping2::IsDestinationDeviceChange(TFieldDynamic* field, const TViewNotification& record) const {
    if (field != FDestinationMesh || !FDestinationMesh->HasReferenceText())
        return false;
    const TObjectBase* object = AsObjectBase(record.Obj);
    const TNetworkDevice* device = AsNetworkDevice(record.Data);
    return object && device && object->GetCaption() == FDestinationMesh->ReferenceText() &&
           device->GetCaption() == GetDestinationIPDeviceID();
}

void TMapping2::ApplyResolvedDestination(TObjectBase* unit, const QString& deviceID, bool notify) {
    // The device ID is stored before the unit, because the address lookup reads it. The project is
    // then saved before the commit, and the document is marked modified only on request, so a
    // silent resolution leaves no mark.
    SetDestinationIPDeviceID(deviceID);
    FDestinationMesh->SetDisplayText(unit->GetCaption());
    SaveToProject(true, false);
    CommitChangesEx(false, GetIndexInList() >= 0, nullptr, false);
    if (notify)
        MarkModified();
}

bool TMapping2::ResolveFromDeviceList(const TNetworkDeviceList& devices, bool notify) {
    // A mapping that already has a reference is left as it is; only a bare address needs
    // resolving.
    if (!IsMesh() || HasDestinationReference())
        return false;
    const std::uint32_t address = GetDestinationIPAddress();
    const int first = FindDeviceByAddress(devices, 0, address);
    // Exactly one device may have the address. If a second is found behind the first, the unit
    // cannot be told and the mapping stays unresolved: with matches at 2 and 5 the result is
    // false.
    if (first < 0 || FindDeviceByAddress(devices, first + 1, address) >= 0)
        return false;
    const TNetworkDevice* device = devices.GetDevice(first);
    TObjectBase* unit = device ? device->GetUnit() : nullptr;
    if (!unit)
        return false;
    ApplyResolvedDestination(unit, device->GetCaption(), notify);
    // Has to follow ApplyResolvedDestination: the writing variants find their destination unit
    // through the reference that it sets.
    AddRegisterUses();
    return true;
}

bool TMapping2::ResolveFromTranslation(const TIPAddressToNetworkDeviceTranslation& translation, bool notify) {
    if (!IsMesh() || HasDestinationReference())
        return false;
    // Here the translation names the device for the address, so there is no search for a second
    // match as in ResolveFromDeviceList.
    const TNetworkDevice* device = translation.DeviceForAddress(GetDestinationIPAddress());
    TObjectBase* unit = device ? device->GetUnit() : nullptr;
    if (!unit)
        return false;
    ApplyResolvedDestination(unit, device->GetCaption(), notify);
    // The destination unit is known now: its registers are used, as after a silent resolution.
    AddRegisterUses();
    return true;
}

// ---- TMapping2: assigning ----

void TMapping2::RequireMesh() const {
    if (!IsMesh())
        throw EMapping2NotMesh::Create();
}

void TMapping2::RequirePlain() const {
    if (IsMesh())
        throw EMapping2NotKavro::Create();
}

void TMapping2::CheckName(const QString& name) const {
    // A name of exactly the maximum length passes. The check throws, so it belongs before the
    // first field is changed.
    if (name.size() > FName->LengthRange().Max)
        throw EMappingName::Create();
}

// Sets what all variants share. The enabled flag is missing on purpose of order: FinishAssign sets
// it last, just before the commit.
void TMapping2::AssignCommon(bool invert, std::int32_t failReg, std::int32_t forceReg, const QString& name,
                             std::int32_t updateOffset, std::int32_t updatePeriod) {
    SetInvert(invert);
    SetFailReg(failReg);
    SetForceReg(forceReg);
    SetName(name);
    SetUpdateOffset(updateOffset);
    SetUpdatePeriod(updatePeriod);
}

void TMapping2::AssignMeshDestination(const TIPDeviceDestination& destination) {
    FDestinationMesh->SetDisplayText(destination.UnitID);
    // Set after the unit ID, so the address given by the caller is the last one written. With an
    // empty unit ID it is what identifies the destination.
    FDestinationMesh->SetAsAddress(destination.IPAddress);
    SetDestinationIPDeviceID(destination.DeviceID);
}

void TMapping2::AssignPlainDestination(TFieldIntegerID* destination) {
    // Without a source field the mapping keeps the destination it has.
    if (!destination)
        return;
    FDestination->SetDisplayText(destination->GetDisplayText());
    FDestination->SetAsInteger(destination->GetAsInteger());
}

// Must come last, since it commits the values assigned before it. The index test tells the commit
// whether the mapping is in its list yet; a new one passes false.
void TMapping2::FinishAssign(TObject* view, bool enabled) {
    SetEnabled(enabled);
    CommitChanges(false, GetIndexInList() >= 0, view);
}

// ---- TMappingOut ----

void TMappingOut::CreateAckField() {
    FAck = AddBooleanField(QStringLiteral("Ack"), false);
}

void TMappingOut::CreateTimingFields() {
    FCOSDelay =
        AddIntegerField(QStringLiteral("COSDelay"), QStringLiteral("COSDelay"), 0, RegisterMaximum, 1);
    FCOSEnabled = AddBooleanField(QStringLiteral("COSEnabled"), false);
    FCOSResetsUpdateTimer = AddBooleanField(QStringLiteral("COSResetsUpdateTimer"), false);
}

double TMappingOut::GetMessagesPerMinute() {
    const double rate = BaseMessagesPerMinute();
    // An acknowledged mesh mapping doubles the rate again: with a period of 60 the base is 1, mesh
    // makes it 2 and Ack 4. In a plain mapping Ack changes nothing.
    return IsMesh() && GetAck() ? 2 * rate : rate;
}

void TMappingOut::AssignOut(std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled, bool ack) {
    SetCOSDelay(cosDelay);
    SetCOSResetsUpdateTimer(cosResetsUpdateTimer);
    SetCOSEnabled(cosEnabled);
    SetAck(ack);
}

std::int32_t TMappingOut::GetCOSDelay() const {
    return FCOSDelay->GetAsInteger();
}

void TMappingOut::SetCOSDelay(std::int32_t value) {
    FCOSDelay->SetAsInteger(value);
}

bool TMappingOut::GetCOSEnabled() const {
    return FCOSEnabled->GetAsBoolean();
}

void TMappingOut::SetCOSEnabled(bool value) {
    FCOSEnabled->SetAsBoolean(value);
}

bool TMappingOut::GetCOSResetsUpdateTimer() const {
    return FCOSResetsUpdateTimer->GetAsBoolean();
}

void TMappingOut::SetCOSResetsUpdateTimer(bool value) {
    FCOSResetsUpdateTimer->SetAsBoolean(value);
}

bool TMappingOut::GetAck() const {
    return FAck->GetAsBoolean();
}

void TMappingOut::SetAck(bool value) {
    FAck->SetAsBoolean(value);
}

// ---- TMappingRequest ----

void TMappingRequest::CreateTimingFields() {
    // Takes the place of the COS fields of an outgoing mapping. The minimum of 1 rules out a
    // timeout of zero.
    FResponseTimeout = AddIntegerField(QStringLiteral("ResponseTimeout"), QStringLiteral("ResponseTimeout"),
                                       1, RegisterMaximum, 15);
}

double TMappingRequest::GetMessagesPerMinute() {
    return BaseMessagesPerMinute();
}

std::int32_t TMappingRequest::GetResponseTimeout() const {
    return FResponseTimeout->GetAsInteger();
}

void TMappingRequest::SetResponseTimeout(std::int32_t value) {
    FResponseTimeout->SetAsInteger(value);
}

// ---- block fields ----

namespace {

// A block is stored as a first register and a count, so only index 0 has a number of its own.
// Other indexes give -1, not the first register plus the index.
std::int32_t FirstRegister(int index, TFieldInteger* field) {
    return index == 0 ? field->GetAsInteger() : -1;
}

} // namespace

// ---- TMappingBlock ----

std::int32_t TMappingBlock::GetRegRemote() const {
    // The FBlock pointers are set when CreateRegisterFields of the block write or block read runs;
    // before that these accessors have no field to use.
    return FBlock.RegRemote->GetAsInteger();
}

void TMappingBlock::SetRegRemote(std::int32_t value) {
    FBlock.RegRemote->SetAsInteger(value);
}

std::int32_t TMappingBlock::GetRegLocal() const {
    return FBlock.RegLocal->GetAsInteger();
}

void TMappingBlock::SetRegLocal(std::int32_t value) {
    FBlock.RegLocal->SetAsInteger(value);
}

std::int32_t TMappingBlock::GetCount() const {
    return FBlock.Count->GetAsInteger();
}

void TMappingBlock::SetCount(std::int32_t value) {
    FBlock.Count->SetAsInteger(value);
}

// ---- TMappingBlockWrite ----

int TMappingBlockWrite::GetKind() const {
    return 2;
}

void TMappingBlockWrite::CreateRegisterFields() {
    FBlock = AddBlockFields();
}

std::int32_t TMappingBlockWrite::GetLocalRegister(int index) {
    return FirstRegister(index, FBlock.RegLocal);
}

std::int32_t TMappingBlockWrite::GetRemoteRegister(int index) {
    return FirstRegister(index, FBlock.RegRemote);
}

int TMappingBlockWrite::GetMaxRegisterCount() const {
    // This is the limit reported to callers. The Count field itself accepts up to RegisterMaximum.
    return MaxBlockRegisters;
}

int TMappingBlockWrite::GetRegisterCount() {
    return GetCount();
}

// The remote register comes before the local one in the parameters. Both are plain integers, so
// swapped arguments would compile and reverse the mapping without notice.
void TMappingBlockWrite::AssignValues(bool invert, std::int32_t failReg, std::int32_t forceReg,
                                      std::int32_t count, std::int32_t regRemote, std::int32_t regLocal,
                                      const QString& name, std::int32_t cosDelay, bool cosResetsUpdateTimer,
                                      bool cosEnabled, std::int32_t updateOffset, std::int32_t updatePeriod,
                                      bool ack) {
    AssignCommon(invert, failReg, forceReg, name, updateOffset, updatePeriod);
    SetCount(count);
    SetRegRemote(regRemote);
    SetRegLocal(regLocal);
    AssignOut(cosDelay, cosResetsUpdateTimer, cosEnabled, ack);
}

void TMappingBlockWrite::SetValues(TObject* view, bool invert, bool enabled, TFieldIntegerID* destination,
                                   std::int32_t failReg, std::int32_t forceReg, std::int32_t count,
                                   std::int32_t regRemote, std::int32_t regLocal, const QString& name,
                                   std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
                                   std::int32_t updateOffset, std::int32_t updatePeriod, bool ack) {
    // The order matters: the variant and the values are checked before the first assignment, so an
    // exception from these checks leaves the mapping unchanged. The destination follows the plain
    // values, and FinishAssign commits everything at once.
    RequirePlain();
    CheckValues(view, invert, enabled, destination, failReg, forceReg, count, regRemote, regLocal, name,
                cosDelay, cosResetsUpdateTimer, cosEnabled, updateOffset, updatePeriod, ack);
    AssignValues(invert, failReg, forceReg, count, regRemote, regLocal, name, cosDelay, cosResetsUpdateTimer,
                 cosEnabled, updateOffset, updatePeriod, ack);
    AssignPlainDestination(destination);
    FinishAssign(view, enabled);
}

void TMappingBlockWrite::SetValuesMesh(TObject* view, bool invert, bool enabled,
                                       const TIPDeviceDestination& destination, std::int32_t failReg,
                                       std::int32_t forceReg, std::int32_t count, std::int32_t regRemote,
                                       std::int32_t regLocal, const QString& name, std::int32_t cosDelay,
                                       bool cosResetsUpdateTimer, bool cosEnabled, std::int32_t updateOffset,
                                       std::int32_t updatePeriod, bool ack) {
    RequireMesh();
    CheckValuesMesh(view, invert, enabled, destination, failReg, forceReg, count, regRemote, regLocal, name,
                    cosDelay, cosResetsUpdateTimer, cosEnabled, updateOffset, updatePeriod, ack);
    AssignValues(invert, failReg, forceReg, count, regRemote, regLocal, name, cosDelay, cosResetsUpdateTimer,
                 cosEnabled, updateOffset, updatePeriod, ack);
    AssignMeshDestination(destination);
    FinishAssign(view, enabled);
}

// Receives all values but looks only at the name; limits on registers, counts and periods are not
// tested here.
void TMappingBlockWrite::CheckValues(TObject*, bool, bool, TFieldIntegerID*, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t, std::int32_t, const QString& name,
                                     std::int32_t, bool, bool, std::int32_t, std::int32_t, bool) {
    CheckName(name);
}

void TMappingBlockWrite::CheckValuesMesh(TObject*, bool, bool, const TIPDeviceDestination&, std::int32_t,
                                         std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                         const QString& name, std::int32_t, bool, bool, std::int32_t,
                                         std::int32_t, bool) {
    CheckName(name);
}

// ---- TMappingBlockRead ----

int TMappingBlockRead::GetKind() const {
    return 3;
}

void TMappingBlockRead::CreateRegisterFields() {
    FBlock = AddBlockFields();
}

std::int32_t TMappingBlockRead::GetLocalRegister(int index) {
    return FirstRegister(index, FBlock.RegLocal);
}

std::int32_t TMappingBlockRead::GetRemoteRegister(int index) {
    return FirstRegister(index, FBlock.RegRemote);
}

int TMappingBlockRead::GetMaxRegisterCount() const {
    return MaxBlockRegisters;
}

int TMappingBlockRead::GetRegisterCount() {
    return GetCount();
}

// Like the block write, but with the response timeout in place of the COS values and Ack. The
// remote register again precedes the local one.
void TMappingBlockRead::AssignValues(bool invert, std::int32_t failReg, std::int32_t forceReg,
                                     std::int32_t count, std::int32_t regRemote, std::int32_t regLocal,
                                     const QString& name, std::int32_t responseTimeout,
                                     std::int32_t updateOffset, std::int32_t updatePeriod) {
    AssignCommon(invert, failReg, forceReg, name, updateOffset, updatePeriod);
    SetCount(count);
    SetRegRemote(regRemote);
    SetRegLocal(regLocal);
    SetResponseTimeout(responseTimeout);
}

void TMappingBlockRead::SetValues(TObject* view, bool invert, bool enabled, TFieldIntegerID* destination,
                                  std::int32_t failReg, std::int32_t forceReg, std::int32_t count,
                                  std::int32_t regRemote, std::int32_t regLocal, const QString& name,
                                  std::int32_t responseTimeout, std::int32_t updateOffset,
                                  std::int32_t updatePeriod) {
    RequirePlain();
    CheckValues(view, invert, enabled, destination, failReg, forceReg, count, regRemote, regLocal, name,
                responseTimeout, updateOffset, updatePeriod);
    AssignValues(invert, failReg, forceReg, count, regRemote, regLocal, name, responseTimeout, updateOffset,
                 updatePeriod);
    AssignPlainDestination(destination);
    FinishAssign(view, enabled);
}

void TMappingBlockRead::SetValuesMesh(TObject* view, bool invert, bool enabled,
                                      const TIPDeviceDestination& destination, std::int32_t failReg,
                                      std::int32_t forceReg, std::int32_t count, std::int32_t regRemote,
                                      std::int32_t regLocal, const QString& name,
                                      std::int32_t responseTimeout, std::int32_t updateOffset,
                                      std::int32_t updatePeriod) {
    RequireMesh();
    CheckValuesMesh(view, invert, enabled, destination, failReg, forceReg, count, regRemote, regLocal, name,
                    responseTimeout, updateOffset, updatePeriod);
    AssignValues(invert, failReg, forceReg, count, regRemote, regLocal, name, responseTimeout, updateOffset,
                 updatePeriod);
    AssignMeshDestination(destination);
    FinishAssign(view, enabled);
}

void TMappingBlockRead::CheckValues(TObject*, bool, bool, TFieldIntegerID*, std::int32_t, std::int32_t,
                                    std::int32_t, std::int32_t, std::int32_t, const QString& name,
                                    std::int32_t, std::int32_t, std::int32_t) {
    CheckName(name);
}

void TMappingBlockRead::CheckValuesMesh(TObject*, bool, bool, const TIPDeviceDestination&, std::int32_t,
                                        std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                        const QString& name, std::int32_t, std::int32_t, std::int32_t) {
    CheckName(name);
}

// ---- TMappingGatherScatter ----

int TMappingGatherScatter::GetKind() const {
    return 4;
}

void TMappingGatherScatter::CreateRegisterFields() {
    // An unused pair holds numbers below the ranges: the remote register -1, the local one 0 (or -1 in
    // files of older versions); they read back as an unused pair.
    for (int i = 0; i < PairCount; ++i) {
        // Field names count from 1 while the arrays count from 0: index 0 holds LReg1 and RReg1.
        const QString number = QString::number(i + 1);
        // The defaults lie just below the ranges, so a new mapping starts with all pairs unused. A
        // remote register of 0 is a valid number, while a local 0 means unused; that is why the
        // local register decides whether a pair is used.
        FLocal[i] = AddIntegerField("LReg" + number, "LReg" + number, 1, 49999, 0);
        FRemote[i] = AddIntegerField("RReg" + number, "RReg" + number, 0, 49999, -1);
        FLocal[i]->SetEmptyBelowMinimum(true);
        FRemote[i]->SetEmptyBelowMinimum(true);
    }
}

std::int32_t TMappingGatherScatter::GetLocalRegister(int index) {
    // Callers count from 0, pairs from 1, so index 0 reads pair 1. An index outside the pairs
    // gives -1 through the range check in GetLocalReg.
    return GetLocalReg(index + 1);
}

std::int32_t TMappingGatherScatter::GetRemoteRegister(int index) {
    return GetRemoteReg(index + 1);
}

int TMappingGatherScatter::GetMaxRegisterCount() const {
    return PairCount;
}

int TMappingGatherScatter::GetRegisterCount() {
    int count = 0;
    // The used pairs are those before the first one without a local register. Local registers 10,
    // 20, 0, 40 give a count of 2; the 40 is not reached.
    while (count < PairCount && FLocal[count]->GetAsInteger() >= 1)
        ++count;
    return count;
}

// The pair number counts from 1. PairCount + 1 is allowed and clears nothing, which SetPairs
// relies on when all pairs are used.
void TMappingGatherScatter::ClearPairsFrom(int pair) {
    // The local register takes its default: the project file reads a value outside the range as the
    // default, so only the default survives a reload unchanged.
    for (int i = pair - 1; i < PairCount; ++i) {
        FLocal[i]->SetAsInteger(FLocal[i]->Default());
        FRemote[i]->SetAsInteger(-1);
    }
}

void TMappingGatherScatter::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                           const TXMLConfigFormat& format) {
    TMappingOut::ReadCfgContent(document, node, recursive, format);
    // Brings the loaded pairs into the form the other methods expect, used pairs first and unused
    // ones after. With local registers 5, 0, 7 in the file, pairs 2 and later are cleared, so the
    // 7 does not remain behind the gap.
    for (int i = 0; i < PairCount; ++i)
        if (FLocal[i]->GetAsInteger() <= 0) {
            ClearPairsFrom(i + 1);
            // ClearPairsFrom has already dealt with all later pairs.
            return;
        }
}

std::int32_t TMappingGatherScatter::GetLocalReg(int pair) const {
    // Pairs count from 1, and -1 answers a number outside 1..PairCount. The setters ignore such a
    // number without an error.
    return pair >= 1 && pair <= PairCount ? FLocal[pair - 1]->GetAsInteger() : -1;
}

void TMappingGatherScatter::SetLocalReg(int pair, std::int32_t value) {
    if (pair >= 1 && pair <= PairCount)
        FLocal[pair - 1]->SetAsInteger(value);
}

std::int32_t TMappingGatherScatter::GetRemoteReg(int pair) const {
    return pair >= 1 && pair <= PairCount ? FRemote[pair - 1]->GetAsInteger() : -1;
}

void TMappingGatherScatter::SetRemoteReg(int pair, std::int32_t value) {
    if (pair >= 1 && pair <= PairCount)
        FRemote[pair - 1]->SetAsInteger(value);
}

TIORegs TMappingGatherScatter::GetPairs() const {
    TIORegs pairs;
    // Stops at the first unused pair, as GetRegisterCount does, so both agree on the number of
    // pairs. Only the register numbers are filled in; the ID texts stay empty.
    for (int i = 0; i < PairCount && FLocal[i]->GetAsInteger() >= 1; ++i) {
        TIntegerIDFieldPair pair;
        pair.Local.Value = FLocal[i]->GetAsInteger();
        pair.Remote.Value = FRemote[i]->GetAsInteger();
        pairs.append(pair);
    }
    return pairs;
}

void TMappingGatherScatter::SetPairs(const TIORegs& pairs) {
    // Pairs beyond PairCount are dropped without an error.
    const int count = std::min<int>(int(pairs.size()), PairCount);
    for (int i = 0; i < count; ++i) {
        FLocal[i]->SetAsInteger(pairs.at(i).Local.Value);
        FRemote[i]->SetAsInteger(pairs.at(i).Remote.Value);
    }
    // Removes what a longer earlier list left behind: after three new pairs, clearing starts at
    // pair 4. An empty list starts at pair 1 and so clears everything.
    ClearPairsFrom(count + 1);
}

void TMappingGatherScatter::AssignValues(bool invert, std::int32_t failReg, std::int32_t forceReg,
                                         const TIORegs& pairs, const QString& name, std::int32_t cosDelay,
                                         bool cosResetsUpdateTimer, bool cosEnabled,
                                         std::int32_t updateOffset, std::int32_t updatePeriod, bool ack) {
    AssignCommon(invert, failReg, forceReg, name, updateOffset, updatePeriod);
    SetPairs(pairs);
    AssignOut(cosDelay, cosResetsUpdateTimer, cosEnabled, ack);
}

void TMappingGatherScatter::SetValues(TObject* view, bool invert, bool enabled, TFieldIntegerID* destination,
                                      std::int32_t failReg, std::int32_t forceReg, const TIORegs& pairs,
                                      const QString& name, std::int32_t cosDelay, bool cosResetsUpdateTimer,
                                      bool cosEnabled, std::int32_t updateOffset, std::int32_t updatePeriod,
                                      bool ack) {
    // Same sequence as in the block mappings: checks first, then the values, the destination and
    // the commit.
    RequirePlain();
    CheckValues(view, invert, enabled, destination, failReg, forceReg, pairs, name, cosDelay,
                cosResetsUpdateTimer, cosEnabled, updateOffset, updatePeriod, ack);
    AssignValues(invert, failReg, forceReg, pairs, name, cosDelay, cosResetsUpdateTimer, cosEnabled,
                 updateOffset, updatePeriod, ack);
    AssignPlainDestination(destination);
    FinishAssign(view, enabled);
}

void TMappingGatherScatter::SetValuesMesh(TObject* view, bool invert, bool enabled,
                                          const TIPDeviceDestination& destination, std::int32_t failReg,
                                          std::int32_t forceReg, const TIORegs& pairs, const QString& name,
                                          std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
                                          std::int32_t updateOffset, std::int32_t updatePeriod, bool ack) {
    RequireMesh();
    CheckValuesMesh(view, invert, enabled, destination, failReg, forceReg, pairs, name, cosDelay,
                    cosResetsUpdateTimer, cosEnabled, updateOffset, updatePeriod, ack);
    AssignValues(invert, failReg, forceReg, pairs, name, cosDelay, cosResetsUpdateTimer, cosEnabled,
                 updateOffset, updatePeriod, ack);
    AssignMeshDestination(destination);
    FinishAssign(view, enabled);
}

void TMappingGatherScatter::CheckValues(TObject*, bool, bool, TFieldIntegerID*, std::int32_t, std::int32_t,
                                        const TIORegs&, const QString& name, std::int32_t, bool, bool,
                                        std::int32_t, std::int32_t, bool) {
    CheckName(name);
}

void TMappingGatherScatter::CheckValuesMesh(TObject*, bool, bool, const TIPDeviceDestination&, std::int32_t,
                                            std::int32_t, const TIORegs&, const QString& name, std::int32_t,
                                            bool, bool, std::int32_t, std::int32_t, bool) {
    CheckName(name);
}

// ---- mesh variants ----

bool TMappingBlockWriteMesh::IsMesh() const {
    return true;
}

int TMappingBlockWriteMesh::GetKind() const {
    return 5;
}

TMappingRegisterUses TMappingBlockWriteMesh::CollectRegisterUses() {
    // A write fills registers of the destination, so the use belongs to that unit and names the
    // remote register. While the destination unit is unknown there is nothing to report.
    TUnitBase* unit = GetDestinationUnit();
    if (!unit)
        return {};
    return {{unit, GetRegRemote(), GetCount()}};
}

bool TMappingBlockReadMesh::IsMesh() const {
    return true;
}

int TMappingBlockReadMesh::GetKind() const {
    return 6;
}

TMappingRegisterUses TMappingBlockReadMesh::CollectRegisterUses() {
    // A read stores its result in the mapping's own unit, so here the local registers are in use
    // and the destination need not be known.
    TUnitBase* unit = GetUnit();
    if (!unit)
        return {};
    return {{unit, GetRegLocal(), GetCount()}};
}

bool TMappingGatherScatterMesh::IsMesh() const {
    return true;
}

int TMappingGatherScatterMesh::GetKind() const {
    return 7;
}

TMappingRegisterUses TMappingGatherScatterMesh::CollectRegisterUses() {
    TUnitBase* unit = GetDestinationUnit();
    if (!unit)
        return {};
    TMappingRegisterUses uses;
    // Each remote register gets an entry of its own with count 1, because the pairs need not be
    // consecutive. Pairs (1, 10), (2, -1), (3, 30) report registers 10 and 30: a missing remote
    // register is skipped, whereas a missing local one ends the loop.
    for (int pair = 1; pair <= PairCount && GetLocalReg(pair) >= 1; ++pair)
        if (const std::int32_t remote = GetRemoteReg(pair); remote >= 0)
            uses.append({unit, remote, 1});
    return uses;
}

// Gives nullptr for a null pointer as well as for an object of another class.
TMapping2* AsMapping2(TObject* object) {
    return dynamic_cast<TMapping2*>(object);
}

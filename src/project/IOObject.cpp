/*
 * Builds the points of a unit's I/O list, keeps their names and settings in dynamic fields, and
 * writes those fields to the project XML and to configuration rows. The base class runs a fixed
 * creation sequence, and the digital output, pulsed output and digital input kinds take part by
 * overriding its virtual steps for fields, edit flags, icons and defaults. A name comes from the
 * user's field first, then from the bound register catalogue, then from the text given at
 * creation. The catalogue is bound after creation, so each name lookup must also work without one.
 */
#include "IOObject.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/ViewInterface.h"
#include "foundation/XMLBase.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/TextFields.h"
#include "platform/SysUtils.h"

#include <QObject>

T_DEFINE_CLASS(TIO, TObjectBase)
T_DEFINE_OBJECT_CLASS(TIODot, TIO)
T_DEFINE_OBJECT_CLASS(TIOPot, TIO)
T_DEFINE_OBJECT_CLASS(TIODin, TIO)

namespace {

constexpr int NameLength = 30;

} // namespace

// ---- TIO: construction ----

void TIO::CreatePoint(TObject* owner, const QString& defaultName, const QString& caption,
                      std::int32_t registerNumber) {
    // The order matters: ResetFieldDefaults dereferences field pointers that CreateFields sets,
    // and the kinds' InitEditFlags builds on the base flags. The virtual calls reach the kind's
    // overrides because BuildPoint calls this on a finished object, not from a C++ constructor.
    CreateWithParent(owner);
    CreateFields();
    FOwner = owner;
    FDefaultName = defaultName;
    FRegister = registerNumber;
    InitEditFlags();
    InitIcons();
    InitLimits();
    ResetFieldDefaults();
    SetTypeKey(GetItemID());
    SetCaption(caption);
}

void TIO::CreateFields() {
    FIONameUser = AddPointField<TFieldString>(QStringLiteral("IONameUser"), QStringLiteral("Name"));
    FIONameUser->SetDisplayName(QStringLiteral("Name"));
    FIONameUser->SetLengthRange(0, NameLength);
    // The module configuration file shows the default name for a point without user name.
    FIONameUser->Handlers().OnFormatCfgText = [this](TFieldDynamic*, const QString& text, QString& out) {
        // The default name is looked up when the row is formatted, so a catalogue bound or rebuilt
        // after creation is taken into account.
        out = text.isEmpty() ? GetDefaultName() : text;
    };
}

TObject* TIO::FieldParent() const {
    return FieldList();
}

void TIO::AddFieldToList(std::unique_ptr<TFieldDynamic> field) {
    FieldList()->AddField(field);
}

void TIO::InitEditFlags() {
    FEditFlags = IOEditFlags::Description | IOEditFlags::Name;
}

void TIO::InitIcons() {
    SetIcons(0, 0);
}

void TIO::SetIcons(int icon, int selectedIcon) {
    FIcon = icon;
    FSelectedIcon = selectedIcon;
}

void TIO::InitLimits() {}
// The user name is not reset here, and the overrides below leave it alone too; they reset just the
// fields their own kind adds.
void TIO::ResetFieldDefaults() {}

std::uint32_t TIO::GetEditFlags() {
    return FEditFlags;
}

QObject* TIO::CreateIOListItem(QObject*, int) {
    return nullptr;
}

QObject* TIO::CreateListItemNamed(QObject* owner, int index, const QString& itemClassName) {
    const TClassRef* itemClass = FindRegisteredClass(itemClassName);
    const auto* maker = itemClass ? itemClass->InheritedFactory<TListItemMaker>() : nullptr;
    // An unregistered class, a class without a maker and an empty maker all give nullptr, so
    // callers must expect no item.
    return maker && *maker ? (*maker)(TListItemRequest{*itemClass, owner, this, index}) : nullptr;
}

int TIO::EditModal(QObject* owner) {
    const TClassRef* formClass = FindRegisteredClass(QStringLiteral("TForm_ViewIOEdit"));
    // The unique_ptr deletes the form on return even though it was created with an owner; deleting
    // a QObject also detaches it from its parent.
    const std::unique_ptr<QObject> form(CreateFormViewOfClass(owner, formClass));
    const auto* runner = form ? formClass->InheritedFactory<TFormModalRunner>() : nullptr;
    return runner && *runner ? (*runner)(form.get()) : 0;
}

QString TIO::GetItemID() {
    return QStringLiteral("IO");
}

QString TIO::GetCaption() const {
    return FCaption;
}

void TIO::SetCaption(const QString& caption) {
    FCaption = caption;
}

// ---- TIO: resets ----

void TIO::DoResetToDefaults(bool markModified, TObject* view) {
    TObjectBase::DoResetToDefaults(markModified, view);
    ResetFieldDefaults();
}

void TIO::DoResetCfgToDefaults(bool markModified, TObject* view) {
    TObjectBase::DoResetCfgToDefaults(markModified, view);
    ResetFieldDefaults();
}

bool TIO::LoadInitialData() {
    DoResetToDefaults(false, nullptr);
    return true;
}

// ---- TIO: naming ----

QString TIO::GetDefaultName() {
    // An index of -1, from no catalogue or an unlisted register, falls back to the creation name.
    const int index = GetCatalogueIndex();
    return index >= 0 ? FCatalogue->AllRegisters.at(index).Name : FDefaultName;
}

QString TIO::GetUserName() {
    return FIONameUser->GetAsString();
}

QString TIO::GetName() {
    const QString name = Trim(GetUserName());
    return name.isEmpty() ? GetDefaultName() : name;
}

bool TIO::HasDefaultName() {
    const QString name = GetUserName();
    // The comparison uses the creation name, not GetDefaultName, and the untrimmed text. A stored
    // name that matches only the catalogue's name therefore counts as a user name.
    return Trim(name).isEmpty() || name == FDefaultName;
}

void TIO::SetUserName(const QString& text) {
    // Storing an empty text keeps the point following its default: if the catalogue later renames
    // the register, GetName returns the new name instead of a frozen copy of the old one.
    FIONameUser->SetAsString(text == GetDefaultName() ? QString() : text);
}

void TIO::SetUserNameAndCommit(TObject* control, const QString& text) {
    SetUserName(text);
    // Saving comes before the notification, so views that react to it find the project already
    // updated. Without a project node the save does nothing, but the views are still notified.
    SaveToProject(true, true);
    Notify(this, vnValueChanged, control);
}

bool TIO::ValidateName(const QString& text, QString& message) {
    const QString name = Trim(text);
    // A blank text returns before the message is cleared, so the caller's message stays as it was.
    if (name.isEmpty())
        return true;
    message.clear();
    auto* list = dynamic_cast<IIOList*>(FOwner);
    if (!list)
        return true;
    const bool unique = list->IsNameUnique(name, this);
    if (!unique)
        message = QStringLiteral("IO Name is not Unique");
    // The length check runs even after a duplicate was found, and on the trimmed name: 30
    // characters plus a trailing space pass.
    FIONameUser->CheckValueText(name);
    return unique;
}

// ---- TIO: catalogue ----

void TIO::SetCatalogue(const TIODescListsRecord* catalogue) {
    FCatalogue = catalogue;
    FCachedIndex = -1;
    // An empty optional differs from every Version, 0 included, so the next GetCatalogueIndex must
    // search again.
    FCachedVersion.reset();
}

int TIO::GetCatalogueIndex() {
    if (!FCatalogue || FCatalogue->AllRegisters.isEmpty())
        return -1;
    if (FCachedVersion != FCatalogue->Version) {
        // A miss is cached as well: -1 stands until Version changes. Whoever rebuilds AllRegisters
        // must raise Version, for example from 3 to 4, or the old index would be applied to the
        // new list.
        FCachedIndex = FindIORegisterDescription(FCatalogue->AllRegisters, FRegister, 0);
        FCachedVersion = FCatalogue->Version;
    }
    return FCachedIndex;
}

// ---- TIO: files ----

void TIO::AttachXML(TXMLBase* document, const TXmlNode& node) {
    TObjectBase::AttachXML(document, node);
    if (!document || !node)
        return;
    FIDAttribute = TXMLBase::FindOrAddAttribute(node, QStringLiteral("ID"), true);
    FNameElement = document->FindOrAddChild(node, QStringLiteral("Name"), true, 0);
}

void TIO::DetachXMLNode() {
    TObjectBase::DetachXMLNode();
    FIDAttribute = {};
    FNameElement = {};
}

void TIO::SaveToProject(bool recursive, bool markModified) {
    if (!HasProjectNode())
        return;
    // The caption is written even when recursive is false; the user name and the kind's settings
    // are fields and are written only when it is true.
    if (FIDAttribute)
        GetXMLDatabase()->WriteText(FIDAttribute, FCaption);
    if (recursive)
        FieldList()->WriteToProjectNode(GetXMLDatabase(), XMLNode(), false, true);
    if (markModified)
        MarkModified();
}

TXmlNode TIO::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                              const TXMLConfigFormat& format) {
    if (!document || !parentNode)
        return {};
    return FieldList()->WriteRowValues(document, parentNode, recursive, format);
}

// ---- TIODot ----

QObject* TIODot::CreateIOListItem(QObject* owner, int index) {
    return CreateListItemNamed(owner, index, QStringLiteral("TListViewDigitalOutputData"));
}

void TIODot::InitEditFlags() {
    TIO::InitEditFlags();
    // Adds to the base bits instead of replacing them: 0x3 with 0x400 and 0x1000 gives 0x1403.
    SetEditFlags(TIO::GetEditFlags() | IOEditFlags::FailSafeTime | IOEditFlags::FailSafeState);
}

void TIODot::InitIcons() {
    SetIcons(2, 23);
}

void TIODot::CreateFields() {
    // The base call goes first so that the name leads the field order, which also sets the cell
    // order of the configuration row.
    TIO::CreateFields();
    FFailSafeTime =
        AddPointField<TFieldInteger>(QStringLiteral("FailSafeTime"), QStringLiteral("FailSafeTime"));
    FFailSafeTime->SetRange(0, 65535, 0);
    FFailSafeTime->SetUnits(QStringLiteral("Sec"));
    FFailSafeState =
        AddPointField<TFieldBoolean>(QStringLiteral("FailSafeState"), QStringLiteral("FailSafeState"));
}

void TIODot::ResetFieldDefaults() {
    FFailSafeState->ResetToDefault();
    FFailSafeTime->ResetToDefault();
}

bool TIODot::GetFailSafeState() {
    return FFailSafeState->GetAsBoolean();
}

std::int32_t TIODot::GetFailSafeTime() {
    return FFailSafeTime->GetAsInteger();
}

void TIODot::SetFailSafeState(bool value) {
    FFailSafeState->SetAsBoolean(value);
}

void TIODot::SetFailSafeTime(std::int32_t value) {
    FFailSafeTime->SetAsInteger(value);
}

QString TIODot::GetFailSafeTimeUnits() const {
    return FFailSafeTime->GetUnits();
}

TIntRange TIODot::GetFailSafeLimits() const {
    return FFailSafeTime->Limits();
}

// ---- TIOPot ----

QObject* TIOPot::CreateIOListItem(QObject* owner, int index) {
    return CreateListItemNamed(owner, index, QStringLiteral("TListViewPulsedOutputData"));
}

void TIOPot::InitEditFlags() {
    TIO::InitEditFlags();
    // The result is 0x80003: description, name and update time.
    SetEditFlags(TIO::GetEditFlags() | IOEditFlags::UpdateTime);
}

void TIOPot::InitIcons() {
    SetIcons(12, 22);
}

void TIOPot::CreateFields() {
    TIO::CreateFields();
    FUpdateTime = AddPointField<TFieldInteger>(QStringLiteral("UpdateTime"), QStringLiteral("UpdateTime"));
    FUpdateTime->SetRange(0, 65535, 5);
}

void TIOPot::ResetFieldDefaults() {
    FUpdateTime->ResetToDefault();
}

std::int32_t TIOPot::GetUpdateTime() {
    return FUpdateTime->GetAsInteger();
}

void TIOPot::SetUpdateTime(std::int32_t value) {
    FUpdateTime->SetAsInteger(value);
}

TIntRange TIOPot::GetUpdateTimeLimits() const {
    return FUpdateTime->Limits();
}

// ---- TIODin ----

QObject* TIODin::CreateIOListItem(QObject* owner, int index) {
    return CreateListItemNamed(owner, index, QStringLiteral("TListViewDigitalInputData"));
}

void TIODin::InitEditFlags() {
    TIO::InitEditFlags();
    SetEditFlags(TIO::GetEditFlags() | IOEditFlags::DebounceTime);
}

void TIODin::InitIcons() {
    SetIcons(1, 1);
}

void TIODin::CreateFields() {
    TIO::CreateFields();
    FDebounceTime =
        AddPointField<TFieldDouble>(QStringLiteral("DebounceTime"), QStringLiteral("DebounceTime"));
    // Debounce accepts fractions, from 0 to 60 with 0.5 as the default, hence a double field where
    // the other kinds use integers.
    FDebounceTime->SetRange(0, 60, 0.5);
}

void TIODin::ResetFieldDefaults() {
    FDebounceTime->ResetToDefault();
}

double TIODin::GetDebounceTime() {
    return FDebounceTime->GetAsFloat();
}

void TIODin::SetDebounceTime(double value) {
    FDebounceTime->SetAsFloat(value);
}

TDoubleRange TIODin::GetDebounceLimits() const {
    return {FDebounceTime->Minimum(), FDebounceTime->Maximum(), FDebounceTime->Default()};
}

TIO* AsIO(TObject* object) {
    // The cast checks the real type, so null or an unrelated object gives nullptr. A TIODot passes
    // here and in AsIODot, but not in AsIOPot or AsIODin.
    return dynamic_cast<TIO*>(object);
}

TIODot* AsIODot(TObject* object) {
    return dynamic_cast<TIODot*>(object);
}

TIOPot* AsIOPot(TObject* object) {
    return dynamic_cast<TIOPot*>(object);
}

TIODin* AsIODin(TObject* object) {
    return dynamic_cast<TIODin*>(object);
}

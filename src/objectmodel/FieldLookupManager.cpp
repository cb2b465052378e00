/*
 * Fills a field from another field that its definition points at, and offers the candidates it
 * could point at instead. Resolve clears the last result and takes one path: a column, a
 * companion's lookup, a record found by ID in a referenced list, or a local source; Copy then
 * writes the source's text into the field. LoadCandidates fills one list per kind, and one running
 * index addresses the candidates across these lists. Notifications from the fields and records
 * involved only mark the lookup unresolved, which puts it into the pending list that
 * ResolvePendingWithin works off.
 */
#include "FieldLookupManager.h"

#include "FieldDynamic.h"
#include "FieldInfo.h"
#include "FieldListDynamic.h"
#include "definitions/QueryView.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/Exceptions.h"
#include "platform/SysUtils.h"

T_DEFINE_CLASS(TFieldLookupManager, TObject)
T_DEFINE_CLASS(TFieldLookupRegistration, TObjectViewNotificationManager)
T_DEFINE_CLASS(TCentralFieldListLookupRegistration, TObjectViewNotificationManager)

namespace {

// Shared by the whole program and not owned: whoever sets it has to replace it before the object
// goes.
TObject* GLookupQueryContext = nullptr;
// Null stands for TFieldLookupRegistration itself, see RegistrationClass.
const TClassRef* GRegistrationClass = nullptr;

const QString QueryFailedText = QStringLiteral("ERROR: query failed");

TFieldDynamic* FieldOf(const TObjectRef& ref) {
    // An empty reference gives null here, as does an object that is no field, so callers need a
    // single check.
    return dynamic_cast<TFieldDynamic*>(ref.Get());
}

void NotifyValueChanged(TObjectBasic* object) {
    // Null is accepted so that callers can pass optional fields, such as a missing kind or ID
    // field, without a check.
    if (object)
        object->Notify(object, vnValueChanged, nullptr);
}

// The object that holds the field: its config object, else its parent.
TObjectBasic* OwnerOf(TFieldDynamic* field) {
    if (TObjectBase* object = field->GetParentConfigObject())
        return object;
    return AsObjectBasic(field->Parent());
}

} // namespace

void SetLookupQueryContext(TObject* context) {
    GLookupQueryContext = context;
}

TObject* LookupQueryContext() {
    return GLookupQueryContext;
}

// ---- TFieldLookup ----

TFieldLookup::TFieldLookup(TXMLRefLookupField* definition, TFieldDynamic* watcher, TObjectBasic* object)
    : FDefinition(definition), FWatcher(watcher) {
    // The companion is searched once, at construction, starting from the object that holds the
    // field.
    if (object && !Companion().isEmpty())
        FCompanion = TObjectRef(object->FindField(Companion()));
}

QString TFieldLookup::Companion() const {
    return FDefinition ? FDefinition->Companion() : QString();
}

TFieldDynamic* TFieldLookup::ValueField() const {
    // A definition without a field name points at nothing in the record; the companion field then
    // supplies the value itself.
    if (FDefinition && FDefinition->FieldName().isEmpty())
        return CompanionField();
    return Bound();
}

TFieldDynamic* TFieldLookup::Bound() const {
    return FieldOf(FBound);
}

TFieldDynamic* TFieldLookup::Previous() const {
    return FieldOf(FPrevious);
}

TFieldDynamic* TFieldLookup::CompanionField() const {
    return FieldOf(FCompanion);
}

void TFieldLookup::SetBound(TFieldDynamic* field) {
    // Binding the same field again changes nothing, so Previous and the registration survive
    // repeated resolutions.
    if (field == Bound())
        return;
    // The old field is remembered because its notifications may still matter: IsBoundSource
    // accepts Previous as well as Bound.
    FPrevious = FBound;
    FRegistration.Reset();
    FBound = TObjectRef(field);
    // The watcher, not the lookup, is registered with the bound field, so without a watcher
    // changes go unnoticed.
    if (field && FWatcher)
        FRegistration = TViewRegistration(field->ViewRegister(), FWatcher);
}

void TFieldLookup::Bind(TObjectBasic* record) {
    const QString name = FDefinition ? FDefinition->FieldName() : QString();
    // A null record or an empty field name binds nothing and thereby releases the field bound
    // before.
    SetBound(record && !name.isEmpty() ? record->FindField(name) : nullptr);
}

void TFieldLookup::Unbind() {
    // Previous is replaced only if something is bound, so a second Unbind does not lose it. After
    // binding A and unbinding, Previous is A; binding B next empties it, since nothing was bound
    // in between.
    if (Bound())
        FPrevious = FBound;
    FBound = TObjectRef();
    FRegistration.Reset();
}

void TFieldLookup::ResetCompanion(bool notify) {
    TFieldDynamic* companion = CompanionField();
    if (!companion)
        return;
    // Marking the companion's manager unresolved comes before the notification, so a receiver that
    // asks for the value finds the lookup due for resolution.
    if (TFieldLookupManager* manager = companion->LookupManager())
        manager->SetUnresolved();
    if (notify)
        NotifyValueChanged(companion);
}

// ---- TFieldLookupList ----

TFieldLookupList::TFieldLookupList(TXMLRefIDRefType* kind, TFieldDynamic* field, TObjectBasic* object)
    : FKind(kind), FField(field), FObject(object) {
    // A manager of a field passes the field, a column manager passes the object. Whichever is
    // given is the starting point for the query and for the path of the referenced list.
    TObjectBasic* base = field ? static_cast<TObjectBasic*>(field) : object;
    // Only the first query of a kind is used. Without a query, Load offers a single candidate
    // instead of rows.
    if (TXMLReferenceQueryList* queries = kind->ObjQueries(); queries && !queries->Queries().isEmpty())
        FQuery =
            CreateQueryFromDefinition(base, dynamic_cast<TXMLReferenceQuery*>(queries->Queries().first()));
    // Companions are searched from the object that holds the field, not from the field itself as
    // the query and list path are.
    TObjectBasic* owner = field ? OwnerOf(field) : object;
    for (TXMLReferenceObject* item : kind->LookupFields())
        if (auto* lookup = dynamic_cast<TXMLRefLookupField*>(item))
            FLookups.push_back(std::make_unique<TFieldLookup>(lookup, field, owner));
    if (base && !kind->StructRefID().isEmpty())
        FListObject = base->FindObject(kind->StructRefID());
}

TFieldLookupList::~TFieldLookupList() = default;

QString TFieldLookupList::KindID() const {
    return FKind->ID();
}

TObjectBasic* TFieldLookupList::Record(int index) const {
    // Null covers two cases: an index outside the list, and a candidate that has no record, such
    // as a failed query row.
    return index >= 0 && index < Count() ? AsObjectBasic(FRecords[std::size_t(index)].Get()) : nullptr;
}

TFieldDynamic* TFieldLookupList::IDField(int index) const {
    return index >= 0 && index < Count() ? FieldOf(FIDFields[std::size_t(index)]) : nullptr;
}

TFieldDynamic* TFieldLookupList::ValueField(int index) const {
    return index >= 0 && index < Count() ? FieldOf(FValueFields[std::size_t(index)]) : nullptr;
}

TFieldDynamic* TFieldLookupList::DisplayField(int index) const {
    return index >= 0 && index < Count() ? FieldOf(FDisplayFields[std::size_t(index)]) : nullptr;
}

TFieldLookup* TFieldLookupList::FindLookupByCompanion(const QString& name) const {
    // If several lookups name the same companion, the first in definition order is used.
    for (const auto& lookup : FLookups)
        if (lookup->Companion() == name)
            return lookup.get();
    return nullptr;
}

void TFieldLookupList::Clear() {
    FRecords.clear();
    FIDFields.clear();
    FValueFields.clear();
    FDisplayFields.clear();
    FTexts.clear();
}

void TFieldLookupList::AddCandidate(TObjectBasic* record, const QString& text, TFieldDynamic* id,
                                    TFieldDynamic* value, TFieldDynamic* display) {
    // The five containers run in parallel: position i in each describes the same candidate. An
    // entry must therefore be added to all of them together, with null where a part is missing,
    // and Clear must empty them together.
    FRecords.emplace_back(record);
    FIDFields.emplace_back(id);
    FValueFields.emplace_back(value);
    FDisplayFields.emplace_back(display);
    FTexts.append(text);
}

void TFieldLookupList::AddRow(TObject* rowObject) {
    auto* record = AsObjectBasic(rowObject);
    TFieldDynamic* value = record ? record->FindField(FKind->LookupField()) : nullptr;
    // A row without a selected value field still becomes a candidate, with the error text and no
    // record, so that candidate positions stay equal to row numbers. SelectByValue skips such
    // entries because they have no record.
    if (!value || !value->IsSelected()) {
        AddCandidate(nullptr, QueryFailedText, nullptr, nullptr, nullptr);
        return;
    }
    // The caption is a format for the display value: caption "Unit %s" with value "A1" gives "Unit
    // A1", and no caption gives the value alone. A missing display field only puts an error into
    // the text; the candidate keeps its record and value.
    TFieldDynamic* display = record->FindField(FKind->DisplayField());
    const QString text = display
                             ? Format(FKind->Caption().isEmpty() ? QStringLiteral("%s") : FKind->Caption(),
                                      {display->GetValueStr()})
                             : "ERROR: '" + FKind->DisplayField() + "' not found!";
    AddCandidate(record, text, record->FindField(FKind->LookupIDField()), value, display);
}

void TFieldLookupList::Load(bool force, TObject* context) {
    if (FLoaded && !force)
        return;
    Clear();
    if (FQuery) {
        FQuery->Execute(context, nullptr, nullptr);
        for (int row = 0; row < FQuery->Count(); ++row)
            AddRow(FQuery->Item(row));
    } else {
        // Without a query there is exactly one candidate, a field found from the looking field
        // itself. In a column there is no such field, so the value is null while the caption still
        // shows.
        TFieldDynamic* value = FField ? FField->FindField(FKind->LookupField()) : nullptr;
        AddCandidate(nullptr, FKind->Caption(), nullptr, value, nullptr);
    }
    // Set last, so a query that throws on the first load leaves the list unloaded and the next
    // call tries again.
    FLoaded = true;
}

void TFieldLookupList::UnbindItems() {
    for (const auto& lookup : FLookups)
        lookup->Unbind();
}

void TFieldLookupList::ResetCompanions(bool notify) {
    for (const auto& lookup : FLookups)
        lookup->ResetCompanion(notify);
}

// ---- TFieldLookupListList ----

TFieldLookupListList::TFieldLookupListList(TXMLRefIDRefTypes* kinds, TFieldDynamic* field,
                                           TObjectBasic* object)
    : FKinds(kinds) {
    for (TXMLReferenceObject* item : kinds->Types())
        if (auto* kind = dynamic_cast<TXMLRefIDRefType*>(item))
            FLists.push_back(std::make_unique<TFieldLookupList>(kind, field, object));
}

void TFieldLookupListList::SetKind(const QString& kindText) {
    // The same text with a list already chosen keeps its bound lookups. Text that matched no list
    // is searched again each time.
    if (FKindTextSet && kindText == FKindText && FCurrent)
        return;
    // The lookups of the list being left must let go of their fields, or changes there would keep
    // reaching the watching field.
    if (FCurrent)
        FCurrent->UnbindItems();
    FKindText = kindText;
    FKindTextSet = true;
    FCurrent = nullptr;
    for (const auto& list : FLists)
        if (list->KindID() == kindText) {
            // The new list also starts without bound lookups, as earlier ones may belong to
            // another record. If no list matches, the current list stays null.
            FCurrent = list.get();
            FCurrent->UnbindItems();
            return;
        }
}

int TFieldLookupListList::TotalCount() const {
    int count = 0;
    for (const auto& list : FLists)
        count += list->Count();
    return count;
}

// The running index of the list's first candidate. Lists with 3, 0 and 2 candidates start at 0, 3
// and 3, so an empty list shares its start with the next one. A list that is not among them, null
// included, gives -1.
int TFieldLookupListList::StartOf(const TFieldLookupList* list) const {
    int start = 0;
    for (const auto& item : FLists) {
        if (item.get() == list)
            return start;
        start += item->Count();
    }
    return -1;
}

// The reverse of StartOf. With lists of 3, 0 and 2 candidates, index 4 becomes 1 after the first
// list and stays 1 after the empty one, giving position 1 in the third. The position is left
// untouched when null is returned.
TFieldLookupList* TFieldLookupListList::Locate(int index, int& position) const {
    if (index < 0)
        return nullptr;
    for (const auto& list : FLists) {
        if (index < list->Count()) {
            position = index;
            return list.get();
        }
        index -= list->Count();
    }
    return nullptr;
}

// ---- TFieldLookupManager ----

TFieldLookupManager::TFieldLookupManager(TObject* context, bool watch) : FContext(context), FWatch(watch) {}

// ---- pending lookups ----

namespace {

// The field lookups that are not resolved, in no order; each manager keeps its slot.
std::vector<TFieldLookupManager*>& PendingManagers() {
    // Created on first use, so it is ready for a manager made at any point of the program's start.
    static std::vector<TFieldLookupManager*> pending;
    return pending;
}

// Counts the attempts made by ResolvePendingWithin, whether or not they succeed.
std::uint64_t GPendingResolutions = 0;

// Whether the object is the root or lies below it.
bool LiesWithin(const TObject* object, const TObject* root) {
    // The walk goes up through the parents and compares before it casts, so a root that is no
    // TObjectBasic is still found. Null for either argument gives false.
    for (const TObject* each = object; each;) {
        if (each == root)
            return true;
        const auto* basic = dynamic_cast<const TObjectBasic*>(each);
        each = basic ? basic->Parent() : nullptr;
    }
    return false;
}
} // namespace

void TFieldLookupManager::SetResolved(bool value) {
    FResolved = value;
    std::vector<TFieldLookupManager*>& pending = PendingManagers();
    // Only managers of a field enter the pending list; a column manager just carries the flag. A
    // slot of 0 or more means the manager is listed already, which prevents a second entry.
    if (!value && FField && FPendingSlot < 0) {
        FPendingSlot = int(pending.size());
        pending.push_back(this);
    } else if (value && FPendingSlot >= 0) {
        LeavePending();
    }
}

// Removes the entry in constant time by moving the last one into its place. With A, B, C, D
// pending and B leaving, D takes slot 1 and three entries remain. The caller must have checked
// that the slot is not negative.
void TFieldLookupManager::LeavePending() {
    std::vector<TFieldLookupManager*>& pending = PendingManagers();
    TFieldLookupManager* last = pending.back();
    pending[std::size_t(FPendingSlot)] = last;
    last->FPendingSlot = FPendingSlot;
    pending.pop_back();
    // Written last, because when this manager is itself the last entry, the lines above have just
    // given it its old slot again.
    FPendingSlot = -1;
}

int TFieldLookupManager::PendingCount() {
    return int(PendingManagers().size());
}

std::uint64_t TFieldLookupManager::PendingResolutions() {
    return GPendingResolutions;
}

bool TFieldLookupManager::ResolvePendingWithin(const TObject* root) {
    // The matching managers are collected first, since the pending list is reordered while lookups
    // are resolved. A lookup that becomes pending during the loop waits for the next call.
    std::vector<TObjectRef> within;
    for (TFieldLookupManager* manager : PendingManagers())
        if (LiesWithin(manager->FField, root))
            within.emplace_back(manager);
    bool resolved = false;
    // Resolving one lookup may resolve, unresolve or free others.
    for (const TObjectRef& ref : within)
        if (auto* manager = static_cast<TFieldLookupManager*>(ref.Get());
            manager && manager->FPendingSlot >= 0) {
            ++GPendingResolutions;
            // The call stands left of the "or" so that one success does not keep the remaining
            // lookups from being tried.
            resolved = manager->FField->ResolvePendingLookups() || resolved;
        }
    return resolved;
}

std::unique_ptr<TFieldLookupManager> TFieldLookupManager::Create(TObject* context, bool watch,
                                                                 TFieldDynamic* field) {
    std::unique_ptr<TFieldLookupManager> manager(new TFieldLookupManager(context, watch));
    // The field must be set before SetResolved(false), which lists only managers that have one. A
    // new field lookup is thus pending from its creation.
    manager->FField = field;
    manager->SetResolved(false);
    manager->FFieldDefinition = field->FieldDefinition();
    manager->FLookupDefinition =
        manager->FFieldDefinition ? manager->FFieldDefinition->IDRefLookup() : nullptr;
    manager->FParentObject = OwnerOf(field);
    if (manager->FParentObject)
        manager->FParentList = AsObjectListBase(manager->FParentObject->Parent());
    return manager;
}

std::unique_ptr<TFieldLookupManager>
TFieldLookupManager::CreateForColumn(TObject* context, bool watch, TXMLReferenceObjectField* definition,
                                     TObjectBasic* object) {
    std::unique_ptr<TFieldLookupManager> manager(new TFieldLookupManager(context, watch));
    // Resolve checks this flag before the companion mode, so a column never copies a value into a
    // field. Having no field, the manager also stays out of the pending list.
    manager->FColumnMode = true;
    manager->FFieldDefinition = definition;
    manager->FLookupDefinition = definition ? definition->IDRefLookup() : nullptr;
    manager->FParentObject = object;
    manager->FParentList = object;
    return manager;
}

TFieldLookupManager::~TFieldLookupManager() {
    // The pending list holds plain pointers, so a manager that stayed in it would be used after
    // its end.
    if (FPendingSlot >= 0)
        LeavePending();
    UnregisterAll();
    FListWatcher.reset();
    FLists.reset();
}

QString TFieldLookupManager::FieldName() const {
    if (FField)
        return FField->FieldName();
    return FFieldDefinition ? FFieldDefinition->ID() : QString();
}

TObjectBasic* TFieldLookupManager::ReferencedRecord() const {
    return AsObjectBasic(FRecord.Get());
}

TFieldDynamic* TFieldLookupManager::SourceField() const {
    return FieldOf(FSource);
}

TFieldDynamic* TFieldLookupManager::FindLocalField(const QString& path) const {
    // Optional paths of the definition may be empty; they count as no field and are not passed to
    // the search.
    if (path.isEmpty())
        return nullptr;
    if (FField)
        return FField->FindField(path);
    return FParentObject ? FParentObject->FindField(path) : nullptr;
}

void TFieldLookupManager::RaiseMissing(const QString& what, const QString& path) const {
    // Control does not come back from here, so callers use the pointer they have just checked
    // without a further test.
    throw Exception("Lookup field Error: Field '" + FieldName() + "'. " + what + " '" + path + "' not found");
}

bool TFieldLookupManager::ChooseKinds() {
    FKinds = nullptr;
    if (!FLookupDefinition)
        return false;
    const TXMLReferenceObjectArray& lists = FLookupDefinition->TypeLists();
    // A single type list is taken without evaluating its selector.
    if (lists.size() == 1) {
        FKinds = dynamic_cast<TXMLRefIDRefTypes*>(lists.first());
        return FKinds;
    }
    // Among several lists the first whose selector holds for the field, or in a column for the
    // object, is taken. The order in the definition decides when more than one would fit.
    for (TXMLReferenceObject* item : lists) {
        auto* kinds = dynamic_cast<TXMLRefIDRefTypes*>(item);
        TObjectBasic* evaluator = FField ? static_cast<TObjectBasic*>(FField) : FParentObject;
        if (kinds && (!evaluator || evaluator->EvaluateSelectors(kinds->Selector()))) {
            FKinds = kinds;
            return true;
        }
    }
    return false;
}

void TFieldLookupManager::PrepareLists() {
    if (FPrepared)
        return;
    // Set before the choice, so a definition with no fitting type list is not evaluated again at
    // each resolution.
    FPrepared = true;
    if (!ChooseKinds())
        return;
    FCompanionMode = !FKinds->CompanionManager().isEmpty();
    // In companion mode there are no candidate lists here; the candidate queries go to the
    // companion's manager instead.
    if (!FCompanionMode)
        FLists = std::make_unique<TFieldLookupListList>(FKinds, FField, FField ? nullptr : FParentObject);
}

// The list watcher is not covered; ClearResolution and the destructor drop it themselves.
void TFieldLookupManager::UnregisterAll() {
    FKindFieldRegistration.Reset();
    FLocalIDRegistration.Reset();
    FRecordRegistration.Reset();
    FSourceRegistration.Reset();
    FCompanionRegistration.Reset();
}

// Resets what one resolution found, but keeps the kind field and its registration, which
// ResolveKinds reuses, and the candidate lists.
void TFieldLookupManager::ClearResolution() {
    FCurrentIndex = -1;
    FKind = nullptr;
    FErrorText.clear();
    SetResolved(false);
    FLocalIDRegistration.Reset();
    FRecordRegistration.Reset();
    FSourceRegistration.Reset();
    FLocalIDField = nullptr;
    FRecord = TObjectRef();
    FSource = TObjectRef();
    FReferencedList = nullptr;
    // ResolveRecord alone clears this flag again, and Detach acts only while it is cleared.
    FRecordLookupFlag = true;
    FListWatcher.reset();
    // Has to happen before Resolve picks its path, as the kinds and the companion mode are
    // determined here on the first call.
    PrepareLists();
}

// Makes the field its own source, which means it keeps its value. This also ends lookups that
// failed with an error text: they count as resolved and are not tried again until something marks
// them unresolved.
void TFieldLookupManager::SelfSourced() {
    FSource = TObjectRef(FField);
    SetResolved(true);
}

bool TFieldLookupManager::Resolve(bool force) {
    if (!force && FResolved)
        return true;
    const bool busy = FBusy;
    FBusy = true;
    // Puts the flag back when the function is left, also by an exception. A nested call restores
    // true, so the outer call still counts as busy.
    struct TRestore {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FBusy, busy};
    // The lookup is unresolved from here on. If a path below throws over a missing field, it stays
    // that way and a field's manager stays pending.
    ClearResolution();
    if (!FLookupDefinition)
        SelfSourced();
    else if (FColumnMode)
        ResolveColumn();
    else if (FCompanionMode)
        ResolveCompanion();
    else if (FKinds && FKinds->GetFirstType())
        ResolveKinds();
    else
        SelfSourced();
    return FResolved;
}

void TFieldLookupManager::ResolveColumn() {
    FCurrentIndex = 0;
    // A column copies nothing. It only links to the manager of the companion's column, so that its
    // candidates can be taken from there.
    if (FKinds && !FKinds->CompanionManager().isEmpty() && FColumn)
        if (TFieldInfo* sibling = FColumn->FindSibling(FKinds->CompanionManager()))
            if ((FCompanionManager = sibling->LookupManager()))
                FCompanionItem = FCompanionManager->FindLookupItem(FieldName());
    SetResolved(true);
    // After this, LoadCandidates returns at once unless it is forced.
    FCandidatesLoaded = true;
}

TFieldLookup* TFieldLookupManager::FindLookupItem(const QString& companion) const {
    if (!FLists)
        return nullptr;
    // The list of the current kind goes first, since several kinds may have a lookup for the same
    // companion; the others follow in definition order.
    if (TFieldLookupList* current = FLists->Current())
        if (TFieldLookup* item = current->FindLookupByCompanion(companion))
            return item;
    for (int i = 0; i < FLists->Count(); ++i)
        if (TFieldLookup* item = FLists->List(i)->FindLookupByCompanion(companion))
            return item;
    return nullptr;
}

void TFieldLookupManager::ResolveCompanion() {
    FCompanionManager = nullptr;
    FCompanionItem = nullptr;
    FCompanionField = FindLocalField(FKinds->CompanionManager());
    if (FCompanionField && FWatch)
        FCompanionRegistration = TViewRegistration(FCompanionField->ViewRegister(), this);
    if (FCompanionField)
        FCompanionManager = FCompanionField->LookupManager();
    if (FCompanionManager) {
        // The companion has to be resolved first, because its kind and record decide which lookup
        // applies and what it is bound to. Nothing is repeated if it is resolved already.
        FCompanionManager->Resolve(false);
        FCompanionItem = FCompanionManager->FindLookupItem(FieldName());
    }
    // A missing companion, manager or lookup is no exception: the field keeps its value and the
    // error text tells why.
    if (!FCompanionItem) {
        SelfSourced();
        FErrorText = "Companion Lookup Failed for field '" + FieldName() + "'";
        return;
    }
    TObjectBasic* record = FCompanionManager->RecordLookup() ? FCompanionManager->ReferencedRecord()
                                                             : FCompanionManager->ParentObject();
    // Binding also registers the lookup's watcher with the new field, and ValueField below depends
    // on it unless the definition names no field.
    FCompanionItem->Bind(record);
    TFieldDynamic* source = FCompanionItem->ValueField();
    if (!source) {
        SelfSourced();
        FErrorText = "Companion Lookup Failed for field '" + FieldName() + "'";
        return;
    }
    FSource = TObjectRef(source);
    Copy();
}

void TFieldLookupManager::ResolveKinds() {
    // The kind field is searched once and kept until ForgetSender drops it. Its absence is an
    // error of the definition and throws.
    if (!FKindField) {
        const QString path = FKinds->IDRefTypeField();
        FKindField = FindLocalField(path);
        if (!FKindField)
            throw Exception("Lookup field Error: Field \"" + FieldName() + "\". IDRefTypeField \"" + path +
                            "\" not found");
        if (FWatch)
            FKindFieldRegistration = TViewRegistration(FKindField->ViewRegister(), this);
    }
    const QString kindText = FKindField->GetValueStr();
    if (FLists)
        FLists->SetKind(kindText);
    FKind = FKinds->FindType(kindText);
    // Text that names no kind falls back to the first kind, while SetKind above leaves the
    // candidate lists without a current one. FKind and the current list can therefore differ.
    if (!FKind)
        FKind = FKinds->GetFirstType();
    if (!FKind) {
        SelfSourced();
        return;
    }
    FLocalIDField = FindLocalField(FKind->LocalIDField());
    if (FKind->LookupField().isEmpty()) {
        SelfSourced();
        return;
    }
    // A reference to a record needs the local ID field, the key field and the list together. If
    // one is missing, the lookup field is a path from this field and is copied directly.
    if (!FKind->LocalIDField().isEmpty() && !FKind->LookupIDField().isEmpty() &&
        !FKind->StructRefID().isEmpty()) {
        ResolveRecord();
        return;
    }
    TFieldDynamic* source = FindLocalField(FKind->LookupField());
    if (!source)
        RaiseMissing(QStringLiteral("LookupField"), FKind->LookupField());
    FSource = TObjectRef(source);
    Copy();
}

void TFieldLookupManager::ResolveRecord() {
    FRecordLookupFlag = false;
    if (!FLocalIDField)
        RaiseMissing(QStringLiteral("LocalIDField"), FKind->LocalIDField());
    if (FWatch)
        FLocalIDRegistration = TViewRegistration(FLocalIDField->ViewRegister(), this);
    TObjectBasic* origin = FField ? static_cast<TObjectBasic*>(FField) : FParentObject;
    // The list is searched from the field, or from the parent object when there is no field.
    FReferencedList = AsObjectListBase(origin->FindObject(FKind->StructRefID()));
    if (!FReferencedList)
        RaiseMissing(QStringLiteral("StructRefID"), FKind->StructRefID());
    const QString id = FLocalIDField->GetValueStr();
    TObjectBasic* record = nullptr;
    // The search stops at the first item whose key text equals the ID, so with duplicate IDs the
    // first in list order is used.
    for (int i = 0; i < FReferencedList->Count() && !record; ++i)
        if (auto* item = AsObjectBasic(FReferencedList->GetItem(i)))
            if (TFieldDynamic* key = item->FindField(FKind->LookupIDField()); key && key->GetValueStr() == id)
                record = item;
    // An unknown ID keeps the field's present value. The registration with the local ID field made
    // above stays, so a new ID leads to another attempt.
    if (!record) {
        FErrorText = "Record ID '" + id + "'not found!";
        SelfSourced();
        return;
    }
    FRecord = TObjectRef(record);
    if (FWatch)
        FRecordRegistration = TViewRegistration(record->ViewRegister(), this);
    TFieldDynamic* source = record->FindField(FKind->LookupField());
    if (!source)
        RaiseMissing(QStringLiteral("LookupField"), FKind->LookupField());
    FSource = TObjectRef(source);
    Copy();
    if (FField) {
        // Watches the referenced list under the ID just resolved. ClearResolution drops this
        // watcher, so each resolution brings its own key.
        FListWatcher = TFieldLookupRegistration::Make(this, id, FReferencedList, FField);
        FListWatcher->Register();
    }
}

void TFieldLookupManager::Copy() {
    // Set before the value is written, so whatever the write sets off already finds the lookup
    // resolved.
    SetResolved(true);
    TFieldDynamic* source = SourceField();
    // A column has no field to fill, and a field that is its own source must not be written over
    // itself.
    if (!FField || !source || source == FField)
        return;
    // Here the field is the receiver, unlike the other registrations of the manager, where the
    // manager itself is.
    if (FWatch)
        FSourceRegistration = TViewRegistration(source->ViewRegister(), FField);
    const QString caption = FCompanionMode && FCompanionItem && FCompanionItem->Definition()
                                ? FCompanionItem->Definition()->Caption()
                                : QString();
    // Only a companion's lookup has a caption for the value. Caption "%s V" with source text "24"
    // writes "24 V"; without a caption the text is copied unchanged.
    const QString text = caption.isEmpty() ? source->GetValueStr() : Format(caption, {source->GetValueStr()});
    FField->SetValueStr(text);
    FCopied = true;
}

// ---- candidates ----

void TFieldLookupManager::SetCurrentIndexAfterLoad() {
    // Stays -1 if the ID matches no candidate of the current kind.
    FCurrentIndex = -1;
    TFieldLookupList* current = FLists->Current();
    if (FLocalIDField) {
        const QString id = FLocalIDField->GetValueStr();
        if (current)
            for (int i = 0; i < current->Count(); ++i)
                if (TFieldDynamic* key = current->IDField(i); key && key->GetValueStr() == id) {
                    // The index runs over all kinds: if the current list starts at 3 and its
                    // second candidate matches, the result is 4.
                    FCurrentIndex = FLists->StartOf(current) + i;
                    return;
                }
        // An empty ID without a match selects the first candidate of all, whichever kind it
        // belongs to.
        if (id.isEmpty())
            FCurrentIndex = 0;
    } else if (current && current->IsDirect()) {
        FCurrentIndex = FLists->StartOf(current);
    }
}

bool TFieldLookupManager::LoadCandidates(bool force) {
    if (!force && FCandidatesLoaded)
        return false;
    // The flag is dropped so that the unforced Resolve really runs. The current kind and the local
    // ID field are then up to date when the index is determined below.
    SetResolved(false);
    Resolve(false);
    if (!FCompanionMode && FLists) {
        for (int i = 0; i < FLists->Count(); ++i)
            FLists->List(i)->Load(force, FContext);
        FLists->SetLoaded(true);
        // A column keeps the index 0 that ResolveColumn gave it.
        if (!FColumnMode)
            SetCurrentIndexAfterLoad();
    }
    FCandidatesLoaded = true;
    return true;
}

TFieldLookupManager* TFieldLookupManager::CompanionAccessor() const {
    return FCompanionMode ? FCompanionManager : nullptr;
}

TFieldLookupList* TFieldLookupManager::LocateCandidate(int index, int& position) {
    return FLists ? FLists->Locate(index, position) : nullptr;
}

int TFieldLookupManager::GetCandidateCount() {
    // As in the other candidate queries, the companion's manager answers, so one index means the
    // same candidate for both fields. Without that manager the result is that of an empty list.
    if (FCompanionMode)
        return FCompanionManager ? FCompanionManager->GetCandidateCount() : 0;
    return FLists ? FLists->TotalCount() : 0;
}

QString TFieldLookupManager::GetCandidateTexts() {
    if (FCompanionMode)
        return FCompanionManager ? FCompanionManager->GetCandidateTexts() : QString();
    QStringList texts;
    // A list without candidates is left out, as joining it would put an extra line break into the
    // text.
    for (int i = 0; FLists && i < FLists->Count(); ++i)
        if (FLists->List(i)->Count() > 0)
            texts.append(FLists->List(i)->Text());
    return texts.join(QStringLiteral("\r\n"));
}

QString TFieldLookupManager::GetCandidateID(int index) {
    if (FCompanionMode)
        return FCompanionManager ? FCompanionManager->GetCandidateID(index) : QString();
    int position = 0;
    TFieldLookupList* list = LocateCandidate(index, position);
    // A direct candidate is a local field and has no record, hence no ID.
    TFieldDynamic* id = list && !list->IsDirect() ? list->IDField(position) : nullptr;
    return id ? id->GetValueStr() : QString();
}

QString TFieldLookupManager::GetCandidateKindID(int index) {
    TXMLRefIDRefType* kind = GetCandidateKind(index);
    return kind ? kind->ID() : QString();
}

TXMLRefIDRefType* TFieldLookupManager::GetCandidateKind(int index) {
    if (FCompanionMode)
        return FCompanionManager ? FCompanionManager->GetCandidateKind(index) : nullptr;
    int position = 0;
    TFieldLookupList* list = LocateCandidate(index, position);
    return list ? list->Kind() : nullptr;
}

QString TFieldLookupManager::GetCandidateIDFieldName(int index) {
    TXMLRefIDRefType* kind = GetCandidateKind(index);
    return kind ? kind->LocalIDField() : QString();
}

QString TFieldLookupManager::GetCandidateValueFieldName(int index) {
    if (FCompanionMode)
        return FCompanionManager ? FCompanionManager->GetCandidateValueFieldName(index) : QString();
    int position = 0;
    TFieldLookupList* list = LocateCandidate(index, position);
    if (!list)
        return {};
    // For a direct candidate this is the path of the source field; for one from a record it is the
    // local field that takes the copy.
    return list->IsDirect() ? list->Kind()->LookupField() : list->Kind()->LocalLookupField();
}

bool TFieldLookupManager::IsDirectCandidate(int index) {
    if (FCompanionMode)
        return FCompanionManager ? FCompanionManager->IsDirectCandidate(index) : true;
    int position = 0;
    TFieldLookupList* list = LocateCandidate(index, position);
    // An index that belongs to no list counts as direct, so callers do not look for a record
    // behind it.
    return !list || list->IsDirect();
}

TFieldDynamic* TFieldLookupManager::GetCandidate(int index) {
    if (FCompanionMode) {
        if (!FCompanionManager)
            return nullptr;
        int position = 0;
        TFieldLookupList* list = FCompanionManager->LocateCandidate(index, position);
        TFieldLookup* item = list ? list->FindLookupByCompanion(FieldName()) : nullptr;
        // Asking for a candidate is not free of effects in companion mode: it binds the
        // companion's lookup to that candidate's record, replacing the earlier binding. Without a
        // record the old binding stays.
        if (item && list->Record(position))
            item->Bind(list->Record(position));
        return item ? item->ValueField() : nullptr;
    }
    int position = 0;
    TFieldLookupList* list = LocateCandidate(index, position);
    return list ? list->ValueField(position) : nullptr;
}

QString TFieldLookupManager::GetKindFieldName() const {
    return FKinds ? FKinds->IDRefTypeField() : QString();
}

QString TFieldLookupManager::GetReferencedID() const {
    return FLocalIDField ? FLocalIDField->GetValueStr() : QString();
}

int TFieldLookupManager::FindCandidateOfKind(const QString& kindID) {
    if (FCompanionMode)
        return FCompanionManager ? FCompanionManager->FindCandidateOfKind(kindID) : -1;
    for (int i = 0; FLists && i < FLists->Count(); ++i) {
        TFieldLookupList* list = FLists->List(i);
        // An empty list must not answer, because its start is also the start of the next list and
        // would point at a candidate of another kind.
        if (list->KindID() == kindID && list->Count() > 0)
            return FLists->StartOf(list);
    }
    return -1;
}

QString TFieldLookupManager::GetLookupItemFieldName(int index, const QString& name) {
    if (FCompanionMode)
        return FCompanionManager ? FCompanionManager->GetLookupItemFieldName(index, name) : QString();
    int position = 0;
    TFieldLookupList* list = LocateCandidate(index, position);
    if (!list || !list->IsDirect())
        return {};
    TFieldLookup* item = list->FindLookupByCompanion(name);
    if (!item)
        return {};
    // The same rule as in ValueField: a lookup without a field name stands for its companion.
    return item->Definition()->FieldName().isEmpty() ? item->Companion() : item->Definition()->FieldName();
}

// ---- changing the reference ----

TFieldDynamic* TFieldLookupManager::RevertTarget(TXMLRefIDRefType* kind) const {
    // The field that keeps the plain value once the reference is gone. A named local field that
    // cannot be found gives null here, not the field itself, so callers have to check.
    if (kind && !kind->LocalLookupField().isEmpty())
        return FindLocalField(kind->LocalLookupField());
    return FField;
}

void TFieldLookupManager::SelectCandidate(int index) {
    TXMLRefIDRefType* kind = FKinds ? FKinds->FindType(GetCandidateKindID(index)) : nullptr;
    if (!kind)
        return;
    TFieldDynamic* localID = FindLocalField(kind->LocalIDField());
    // Read before the kind field is written, since that write can lead to the candidate lists
    // being changed.
    const QString id = GetCandidateID(index);
    if (!FKindField)
        FKindField = FindLocalField(FKinds->IDRefTypeField());
    if (FKindField) {
        FKindField->SetValueStr(kind->ID());
        FKindField->SaveToProject(false, false);
    }
    if (localID) {
        localID->SetValueStr(id);
        localID->SaveToProject(false, false);
    }
    // Forced, because the lookup may still count as resolved with the former reference.
    Resolve(true);
    TFieldDynamic* target = RevertTarget(kind);
    // Copies the value itself, not its text as Copy does, and only if the target is not already
    // the source.
    if (TFieldDynamic* source = SourceField(); target && source && source != target)
        target->SetAsVariant(source->GetAsVariant());
    // Has to follow Resolve, which sets the index back to -1.
    FCurrentIndex = index;
    // Receivers are told only when reference, value and index agree. Where the manager is
    // registered with the kind or ID field, the last two calls also reach its own
    // HandleNotification, which marks the lookup for another resolution.
    NotifyValueChanged(FField);
    NotifyValueChanged(FKindField);
    NotifyValueChanged(localID);
}

bool TFieldLookupManager::SelectByValue(TObject* list, bool force) {
    const bool wasLoaded = FCandidatesLoaded;
    LoadCandidates(false);
    if (FCompanionMode || !FLists || !FField)
        return false;
    // A current kind that is not direct already refers to a record, and that choice is not
    // overridden by a matching value.
    if (FLists->Current() && !FLists->Current()->IsDirect())
        return false;
    // The force counts only for candidates loaded before this call; those loaded just above are
    // fresh and are not loaded twice.
    if (wasLoaded)
        LoadCandidates(force);
    const Variant value = FField->GetAsVariant();
    for (int i = 0; i < FLists->Count(); ++i) {
        TFieldLookupList* kindList = FLists->List(i);
        // Direct kinds have no record to refer to. With a list given, only kinds over that list
        // are searched.
        if (kindList->IsDirect() || (list && kindList->ListObject() != list))
            continue;
        int match = -1;
        bool unique = true;
        for (int c = 0; c < kindList->Count(); ++c) {
            TFieldDynamic* candidate = kindList->ValueField(c);
            if (!candidate || !kindList->Record(c) || candidate->ValueDiffers(value) != 0)
                continue;
            // A second match makes the value ambiguous. If candidates 0 and 2 both hold it, match
            // stays 0, unique becomes false, and the call returns false without trying later
            // kinds.
            if (match >= 0)
                unique = false;
            else
                match = c;
        }
        if (match < 0)
            continue;
        if (!unique)
            return false;
        SelectCandidate(FLists->StartOf(kindList) + match);
        return true;
    }
    return false;
}

bool TFieldLookupManager::DiffersFromReference(const QString& fieldName, const QString& id) const {
    // The comparison makes sense only for the key field of the current kind; another field name,
    // or a lookup without a kind, gives false.
    return FKind && fieldName == FKind->LookupIDField() && id != GetReferencedID();
}

void TFieldLookupManager::Detach() {
    Resolve(false);
    // Only a reference to a record can be detached. Direct, companion and self-sourced lookups
    // leave here unchanged.
    if (!FResolved || FRecordLookupFlag || !FKind)
        return;
    TFieldDynamic* target = RevertTarget(FKind);
    if (!target)
        throw Exception("Can not revert field '" + FieldName());
    // The value is taken over while the source is still known; clearing the kind and ID below
    // gives the reference up.
    if (TFieldDynamic* source = SourceField(); source && source != target)
        target->SetAsVariant(source->GetAsVariant());
    target->SaveToProject(false, false);
    // Kept in a local variable because resolving sets the member back to null, and notifications
    // can do so too.
    TFieldDynamic* localID = FLocalIDField;
    if (FKindField) {
        FKindField->SetValueStr(QString());
        FKindField->SaveToProject(false, false);
    }
    if (localID) {
        localID->SetValueStr(QString());
        localID->SaveToProject(false, false);
    }
    NotifyValueChanged(localID);
    // Determines the state without the reference before the target and the kind field are
    // announced.
    Resolve(true);
    NotifyValueChanged(target);
    NotifyValueChanged(FKindField);
}

void TFieldLookupManager::SeedLocalCopy() {
    PrepareLists();
    TXMLRefIDRefType* first = FKinds ? FKinds->GetFirstType() : nullptr;
    if (!FCompanionMode && first && FField) {
        // Works against the direction of Copy: the field's present value goes into the local field
        // of the first kind, or into its lookup field if there is no local one.
        TFieldDynamic* target = FindLocalField(first->LocalLookupField());
        if (!target)
            target = FindLocalField(first->LookupField());
        if (target && target != FField)
            target->SetValueStr(FField->GetValueStr());
    }
    // Cleared outright, not put back to an earlier value as in Resolve.
    FBusy = false;
}

// ---- notifications ----

TNotificationHandler TFieldLookupManager::GetNotificationHandler() {
    return [](TObject* receiver, const TViewNotification& record, TObject* except) {
        // The cast holds only for a manager as receiver, so the handler must not be registered for
        // another type.
        static_cast<TFieldLookupManager*>(receiver)->HandleNotification(record, except);
    };
}

void TFieldLookupManager::MarkChanged(TObject* sender) {
    SetResolved(false);
    // A change that came from the field itself is not announced by it again, which would send the
    // notification round in a circle.
    if (FField && sender != FField)
        NotifyValueChanged(FField);
}

void TFieldLookupManager::ForgetSender(TObject* sender) {
    // The checks are independent because one object can have several roles, for instance as local
    // ID field and as source. Plain pointers left in place would outlive the object they point at.
    if (sender == FKindField) {
        FKindFieldRegistration.Reset();
        FKindField = nullptr;
    }
    if (sender == FLocalIDField) {
        FLocalIDRegistration.Reset();
        FLocalIDField = nullptr;
    }
    if (sender == FSource.Get()) {
        FSourceRegistration.Reset();
        FSource = TObjectRef();
    }
    if (sender == FRecord.Get()) {
        FRecordRegistration.Reset();
        FRecord = TObjectRef();
    }
}

void TFieldLookupManager::HandleCompanionNotification(const TViewNotification& record) {
    // Once the companion field goes, its manager and lookup must not be used any more, so all
    // three pointers are dropped together.
    if (record.Kind == vnObjectDestroying && record.Obj == FCompanionField) {
        FCompanionRegistration.Reset();
        FCompanionField = nullptr;
        FCompanionManager = nullptr;
        FCompanionItem = nullptr;
        SetResolved(false);
    } else if (record.Kind == vnObjectDestroying) {
        // Another object is going, possibly the source or the field itself, so all links are cut
        // and the next resolution starts afresh. The field is told unless it is the one being
        // destroyed.
        SetResolved(false);
        UnregisterAll();
        FCompanionField = nullptr;
        FCompanionManager = nullptr;
        FCompanionItem = nullptr;
        FSource = TObjectRef();
        if (record.Obj != FField)
            NotifyValueChanged(FField);
    } else if (record.Obj == FCompanionField) {
        MarkChanged(record.Obj);
    }
}

bool TFieldLookupManager::IsBoundSource(const TObject* sender) const {
    TFieldLookupList* current = FLists ? FLists->Current() : nullptr;
    if (!current)
        return false;
    // Previous is included so that a field released a moment ago still counts. The check for a
    // null sender matters, since either of the two can be null and would match it.
    for (const auto& item : current->Lookups())
        if (sender && (item->Bound() == sender || item->Previous() == sender))
            return true;
    return false;
}

void TFieldLookupManager::HandleNotification(const TViewNotification& record, TObject*) {
    if (!record.Obj || !FWatch)
        return;
    if (FCompanionMode) {
        HandleCompanionNotification(record);
        return;
    }
    TObject* sender = record.Obj;
    // The sender's role is determined before ForgetSender clears the pointers it is compared with.
    const bool fromLocal = sender == FKindField || sender == FLocalIDField;
    const bool fromOwn = fromLocal || sender == FSource.Get() || sender == FRecord.Get();
    if (fromOwn) {
        // Another kind or ID makes the bound lookups and loaded candidates outdated. The lookups
        // let go of their fields and the companions become unresolved, as their values came from
        // the old reference.
        if (fromLocal && FLists) {
            if (TFieldLookupList* current = FLists->Current()) {
                current->UnbindItems();
                current->ResetCompanions(true);
            }
            FLists->SetLoaded(false);
            FCandidatesLoaded = false;
        }
        // An object that is going is forgotten first; the lookup is still marked changed
        // afterwards, so the field learns of the loss.
        if (record.Kind == vnObjectDiscarding || record.Kind == vnObjectDestroying)
            ForgetSender(sender);
        MarkChanged(sender);
        return;
    }
    // The candidate lists exist whenever IsBoundSource returns true, so the current list can be
    // used unchecked. Only value changes count here.
    if (record.Kind == vnValueChanged && IsBoundSource(sender)) {
        FLists->Current()->ResetCompanions(true);
        FLists->SetLoaded(false);
        FCandidatesLoaded = false;
        MarkChanged(sender);
    }
}

// ---- TFieldLookupRegistration ----

TFieldLookupRegistration::TFieldLookupRegistration(TFieldLookupManager* manager, const QString& key,
                                                   TObjectListBase* list, TFieldDynamic* field)
    : TObjectViewNotificationManager(manager, field), FKey(key), FList(list), FField(field) {
    Active = true;
    if (field) {
        FFieldObject = field->GetParentConfigObject();
        FFieldObjectList = FFieldObject ? AsObjectListBase(FFieldObject->Parent()) : nullptr;
    }
}

TFieldLookupRegistration::~TFieldLookupRegistration() = default;

std::unique_ptr<TFieldLookupRegistration> TFieldLookupRegistration::Make(TFieldLookupManager* manager,
                                                                         const QString& key,
                                                                         TObjectListBase* list,
                                                                         TFieldDynamic* field) {
    // A registered class without a maker of its own uses the one it inherits; if there is none at
    // all, the plain registration is made.
    if (const auto* maker = RegistrationClass().InheritedFactory<TMaker>())
        return (*maker)(manager, key, list, field);
    return std::make_unique<TFieldLookupRegistration>(manager, key, list, field);
}

void TFieldLookupRegistration::SetRegistrationClass(const TClassRef* classRef) {
    GRegistrationClass = classRef;
}

const TClassRef& TFieldLookupRegistration::RegistrationClass() {
    return GRegistrationClass ? *GRegistrationClass : ClassRef();
}

void TFieldLookupRegistration::Register() {
    // Creating a registration does not connect it; this call does, and without a list it has no
    // effect.
    if (FList)
        FRegistration = TViewRegistration(AsObjectBasic(FList)->ViewRegister(), this);
}

void TFieldLookupRegistration::Unregister() {
    FRegistration.Reset();
}

void TFieldLookupRegistration::Notify(const TViewNotification& record, TObject*) {
    // With the flag off, the registration stays in place but passes nothing on to the field.
    if (FCallsField && FField)
        FField->LookupRegistrationNotify(this, record);
}

QString TFieldLookupRegistration::GetDebugText() const {
    return {};
}

bool TFieldLookupRegistration::HandleRecord(const TViewNotification& record) {
    return FField && FField->HandleLookupChange(record, true);
}

bool TFieldLookupRegistration::RefersTo(const QString& keyFieldName, const QString& value) const {
    return FField && FField->ResolveReference(keyFieldName, value);
}

void TFieldLookupRegistration::Refresh(bool markModified) {
    if (FField)
        FField->RefreshReference(markModified);
}

// ---- TCentralFieldListLookupRegistration ----

TCentralFieldListLookupRegistration::TCentralFieldListLookupRegistration(TObjectBase* object,
                                                                         TObjectBasic* root,
                                                                         TFieldListDynamic* list)
    : TObjectViewNotificationManager(nullptr, object), FFieldList(list), FRoot(root) {
    // Being registered with the root is what makes the list reachable for ReselectFieldLookups,
    // which searches the root's views.
    if (root)
        FRegistration = TViewRegistration(root->ViewRegister(), this);
}

bool TCentralFieldListLookupRegistration::SelectAllByValue(TObject* list, bool force) {
    bool selected = false;
    // A field's selection is attempted even after an earlier one succeeded, as the call stands
    // left of the "or".
    for (int i = 0; FFieldList && i < FFieldList->Count(); ++i)
        if (TFieldDynamic* field = FFieldList->GetField(i))
            if (TFieldLookupManager* manager = field->LookupManager())
                selected = manager->SelectByValue(list, force) || selected;
    return selected;
}

bool ReselectFieldLookups(TObjectBasic* root, const TViewNotification& record, TObject* unitsList) {
    if (!root || (record.Kind != vnUnitAddressChanged && record.Kind != vnUnitsUpgraded &&
                  record.Kind != vnListItemAdded))
        return false;
    // Loaded candidates are read again only when the item was added to the units list itself; for
    // the other notifications they are used as they are.
    const bool force = record.Kind == vnListItemAdded && unitsList && record.Obj == unitsList;
    // Collected before anything is selected, because a selection can add or remove views while the
    // loop runs. The references are checked again below, in case a registration has gone
    // meanwhile.
    std::vector<TObjectRef> registrations;
    TViewRegisterObject& views = root->ViewRegister();
    for (int i = 0; i < views.Count(); ++i)
        if (dynamic_cast<TCentralFieldListLookupRegistration*>(views.Items(i)))
            registrations.emplace_back(views.Items(i));
    for (const TObjectRef& ref : registrations)
        if (auto* registration = dynamic_cast<TCentralFieldListLookupRegistration*>(ref.Get()))
            registration->SelectAllByValue(nullptr, force);
    // Tells whether there was a registration to ask, not whether a lookup was actually selected.
    return !registrations.empty();
}

// ---- TFieldLookupManagerLegacy ----

TFieldLookupManagerLegacy::TFieldLookupManagerLegacy(TFieldDynamic* field, const QString& listPath,
                                                     const QString& keyFieldPath, const QString& overridePath,
                                                     const QString& selectorPath, const QString& selectionID,
                                                     bool invert, bool callsChangeHandler)
    : FField(field), FListPath(listPath), FKeyFieldPath(keyFieldPath), FOverridePath(overridePath),
      FSelectorPath(selectorPath), FSelectionID(selectionID), FInvert(invert),
      FCallsChangeHandler(callsChangeHandler) {}

QString TFieldLookupManagerLegacy::KeyText() const {
    // The selector field takes precedence over the field's own reference text, even when it is
    // empty.
    return FSelectorField ? FSelectorField->GetValueStr() : FField->ReferenceText();
}

void TFieldLookupManagerLegacy::Refresh() {
    // The list is searched only once, and a failed search is not repeated either. The override and
    // selector fields are searched anew at each call.
    if (!FListResolved) {
        FListResolved = true;
        FList = AsObjectListBase(FField->FindObject(FListPath));
    }
    FOverrideField = FOverridePath.isEmpty() ? nullptr : FField->FindField(FOverridePath);
    FSelectorField = FSelectorPath.isEmpty() ? nullptr : FField->FindField(FSelectorPath);
    // Must follow the assignment of the selector field, which KeyText reads.
    const QString key = KeyText();
    // The old registration is dropped before the check, so an empty key leaves the field without
    // one.
    FRegistration.reset();
    if (!FList || key.isEmpty())
        return;
    // Made without a manager, so its notifications can reach the field only, and only if the
    // change handler is wanted.
    FRegistration = TFieldLookupRegistration::Make(nullptr, key, FList, FField);
    FRegistration->SetCallsField(FCallsChangeHandler);
    FRegistration->Register();
}

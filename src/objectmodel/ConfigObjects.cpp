/*
 * Manages lists of configuration objects: which entries an operation visits, who frees them, and
 * how children are loaded, saved, read and written. TConfigObjects copies its usable or selected
 * entries into a temporary list, and bulk operations forward their call to those objects.
 * TConfigObjectsAutoFree empties itself on destruction through an exchangeable disposal function,
 * and TChildObjects uses this to spare children that were not created from a definition.
 * Configuration input and output pass through ReadChild and WriteChild, where the controller of
 * the format can take over a child.
 */
#include "ConfigObjects.h"

#include "FieldDynamic.h"
#include "ProgrammingController.h"

T_DEFINE_CLASS(TConfigObjects, TListBase)
T_DEFINE_CLASS(TConfigObjectsAutoFree, TConfigObjects)
T_DEFINE_CLASS(TChildObjects, TConfigObjectsAutoFree)
T_DEFINE_CLASS(TListItems, TConfigObjectsAutoFree)
T_DEFINE_CLASS(TShortListItems, TConfigObjects)

namespace {

// The list a selection reads: a list itself, or the items of an object list; nil for anything else.
const TList* SelectionSource(TObject* object) {
    if (const auto* list = dynamic_cast<const TList*>(object))
        return list;
    const TObjectListBase* objectList = AsObjectListBase(object);
    return objectList ? &objectList->Items() : nullptr;
}

// A selected child in the format reads itself; so does one without own element, which reads from its
// parent's element in the format's version window.
bool InReadFormat(TObjectBasic& child, const TXMLConfigFormat& format) {
    if (child.InCfgFormat(format))
        return true;
    return !child.HasCfgDescription() && child.IsSelected() && child.InCfgVersionWindow(format);
}

} // namespace

// ---- TConfigObjects ----

int TConfigObjects::InsertItem(int index, TObject* item) {
    // Keeps entries unique. An item already in the list is not moved, and its present index is
    // returned: inserting the item at index 3 again at index 0 changes nothing and gives 3.
    const int present = IndexOf(item);
    return present >= 0 ? present : TListBase::InsertItem(index, item);
}

QList<TObjectBasic*> TConfigObjects::ConfigEntries() const {
    // A separate copy lets callers loop on while a called object changes this list. It holds plain
    // pointers, so the objects must outlive the loop. Items that are not TObjectBasic drop out, so
    // positions here can differ from list indexes.
    QList<TObjectBasic*> entries;
    for (TObject* item : *this)
        if (TObjectBasic* object = AsObjectBasic(item))
            entries.append(object);
    return entries;
}

QList<TObjectBasic*> TConfigObjects::SelectedEntries() const {
    QList<TObjectBasic*> entries;
    // Selection is tested once, up front. An object deselected while a caller works through the
    // result is still visited.
    for (TObjectBasic* object : ConfigEntries())
        if (object->IsSelected())
            entries.append(object);
    return entries;
}

void TConfigObjects::ClearModTags(bool recursive) {
    for (TObjectBasic* object : ConfigEntries())
        object->ClearModTags(recursive, false);
}

void TConfigObjects::AddModTagToAll(const QString& tag, bool recursive) {
    for (TObjectBasic* object : ConfigEntries())
        object->AddModTag(tag, recursive, false);
}

TStringArray TConfigObjects::CollectModTags() const {
    TStringArray tags;
    for (TObjectBasic* object : ConfigEntries())
        AppendStringsUnique(tags, object->CollectModTags());
    return tags;
}

void TConfigObjects::SaveAllModTags() const {
    for (TObjectBasic* object : ConfigEntries())
        object->SaveAllModTags();
}

TObjectBase* TConfigObjects::FindByName(int start, const QString& name, int& index) const {
    // A negative start counts as 0. To find the next entry of the same name, call again with index
    // + 1; after a failed search index is -1, so that sum would start over at the beginning.
    for (index = qMax(start, 0); index < Count(); ++index)
        if (TObjectBase* object = AsObjectBase(Items(index)); object && object->Name() == name)
            return object;
    index = -1;
    return nullptr;
}

TObjectBase* TConfigObjects::FindByPath(const QString& path) const {
    QString first;
    QString rest;
    SplitObjectPath(path, first, rest);
    int index = -1;
    // The search follows the first entry that bears the leading name. If the rest of the path is
    // not found below it, a later entry with the same name is not tried.
    TObjectBase* entry = FindByName(0, first, index);
    return entry ? entry->FindObjectBase(rest) : nullptr;
}

TFieldDynamicArray TConfigObjects::AllOverrideFields() const {
    TFieldDynamicArray fields;
    for (TObject* item : *this)
        if (TObjectBase* object = AsObjectBase(item))
            fields.append(object->AllOverrideFields());
    return fields;
}

void TConfigObjects::NotifyDestroyingSelected() const {
    for (TObjectBasic* object : SelectedEntries())
        object->NotifyDestroying(nullptr);
}

void TConfigObjects::ApplySelectorsSelected() const {
    for (TObjectBasic* object : SelectedEntries())
        object->ApplySelectors(false);
}

std::unique_ptr<TShortListItems> TConfigObjects::SelectByFieldNameAndValue(const QString& fieldName,
                                                                           const QString& value, bool invert,
                                                                           TObject* source) {
    // The leading :: is needed, because inside the class the bare name finds this member instead
    // of the free function.
    return ::SelectByFieldNameAndValue(this, fieldName, value, invert, source);
}

std::unique_ptr<TShortListItems> SelectByFieldNameAndValue(TObject* target, const QString& fieldName,
                                                           const QString& value, bool invert,
                                                           TObject* source) {
    // TShortListItems does not derive from TConfigObjectsAutoFree, so no disposal function runs
    // over the picked objects when the result is destroyed.
    auto result = std::make_unique<TShortListItems>(target);
    const TList* entries = SelectionSource(source);
    // The target is searched when the source yields no list. If neither does, the result is empty,
    // not null.
    if (!entries)
        entries = SelectionSource(target);
    if (!entries)
        return result;
    for (TObject* item : *entries) {
        TObjectBasic* object = AsObjectBasic(item);
        TFieldDynamic* field = object ? object->FindField(fieldName) : nullptr;
        // With invert the objects whose text differs are picked. An object without the field is
        // left out in both cases, so the two selections need not add up to the whole list.
        if (field && (field->GetValueStr() == value) != invert)
            result->Add(object);
    }
    return result;
}

// ---- TConfigObjectsAutoFree ----

TConfigObjectsAutoFree::TConfigObjectsAutoFree(TObject* owner) : TConfigObjects(owner) {}

TConfigObjectsAutoFree::~TConfigObjectsAutoFree() {
    // Runs while the entries are still in the list. The derived part of the object is already
    // gone, and a virtual call would not reach it, hence a stored function.
    FDisposal(*this);
}

void TConfigObjectsAutoFree::DisposeEntries(TConfigObjectsAutoFree& list,
                                            const std::function<bool(TObject* entry)>& free) {
    // Taking the first entry anew in each round avoids an index that would go wrong if a
    // destructor changed the list. Entries that the predicate declines are taken off the list but
    // stay alive, so the list ends up empty either way.
    while (list.Count() > 0) {
        TObject* entry = list.First();
        if (free(entry))
            delete entry;
        list.Remove(entry);
    }
}

void TConfigObjectsAutoFree::FreeEveryEntry(TConfigObjectsAutoFree& list) {
    DisposeEntries(list, [](TObject*) { return true; });
}

bool TConfigObjectsAutoFree::ResolvePendingLookups() const {
    bool resolved = false;
    // The call stands left of ||, so it runs for every selected object; the other way round, the
    // first success would skip the rest.
    for (TObjectBasic* object : SelectedEntries())
        resolved = object->ResolvePendingLookups() || resolved;
    return resolved;
}

void TConfigObjectsAutoFree::RefreshLookups() const {
    for (TObjectBasic* object : SelectedEntries())
        object->RefreshLookups();
}

bool TConfigObjectsAutoFree::LookupsResolved() const {
    // An empty selection counts as resolved.
    for (TObjectBasic* object : SelectedEntries())
        if (!object->LookupsResolved())
            return false;
    return true;
}

// ---- TChildObjects ----

TChildObjects::TChildObjects(TObject* owner) : TConfigObjectsAutoFree(owner) {
    SetDisposal(&FreeCreatedEntries);
}

void TChildObjects::FreeAllOnDestroy() {
    // Exchanges the disposal function and frees nothing yet; the entries go when the list is
    // destroyed.
    SetDisposal(&FreeEveryEntry);
}

void TChildObjects::FreeCreatedEntries(TConfigObjectsAutoFree& list) {
    DisposeEntries(list, [](TObject* entry) {
        const TObjectBasic* object = AsObjectBasic(entry);
        // Objects not created from a definition survive the list, so their owner must free them.
        // An entry that is no TObjectBasic has no such mark and is freed here.
        return !object || object->CreatedFromDefinition();
    });
}

QList<TObjectBasic*> TChildObjects::CreatedEntries() const {
    QList<TObjectBasic*> entries;
    for (TObjectBasic* object : ConfigEntries())
        if (object->CreatedFromDefinition())
            entries.append(object);
    return entries;
}

int TChildObjects::CountSelected() const {
    int count = 0;
    // Selected entries that are not TObjectBase are left out, so the count can be smaller than the
    // number of selected entries.
    for (TObjectBasic* object : SelectedEntries())
        count += AsObjectBase(object) ? 1 : 0;
    return count;
}

void TChildObjects::NotifyVariantSelectors(bool recursive) const {
    for (TObjectBasic* object : SelectedEntries())
        if (TObjectBase* child = AsObjectBase(object))
            child->NotifyVariantSelectors(recursive);
}

bool TChildObjects::LoadInitialData() const {
    bool loaded = false;
    for (TObjectBasic* object : SelectedEntries())
        if (AsObjectBase(object))
            loaded = object->LoadInitialData() || loaded;
    // As with the lookups, the call comes first so that one success does not keep later children
    // from loading.
    return loaded;
}

void TChildObjects::AttachXML(TXMLBase* document, const TXmlNode& element) const {
    for (TObjectBasic* object : CreatedEntries())
        object->AttachChildXML(document, element);
}

void TChildObjects::LoadFromProject(bool recursive) const {
    for (TObjectBasic* object : CreatedEntries())
        object->LoadFromProject(recursive);
}

void TChildObjects::SaveCreatedToProject(bool recursive) const {
    for (TObjectBasic* object : CreatedEntries())
        object->SaveToProject(recursive, false);
}

void TChildObjects::LoadAllFromProject(bool recursive) const {
    // Loading ignores selection, unlike SaveAllToProject, so children that are not selected at the
    // moment receive their stored data too.
    for (TObjectBasic* object : ConfigEntries())
        object->LoadFromProject(recursive);
}

void TChildObjects::SaveAllToProject(bool recursive) const {
    for (TObjectBasic* object : ConfigEntries()) {
        // Selection is asked at the child's turn, so a change caused by an earlier child counts.
        // An unselected child is not saved, but its selectors are still applied.
        if (object->IsSelected())
            object->SaveToProject(recursive, false);
        else
            object->ApplySelectors(false);
    }
}

void TChildObjects::ReadChild(TObjectBasic* child, TXMLBase* document, const TXmlNode& element,
                              const TXMLConfigFormat& format, bool tested) {
    TProgrammingController* controller = format.Controller;
    // The controller is asked before the format test, so a child it handles is read even if the
    // format would exclude it. With tested false, the remaining children are read without that
    // test.
    if (controller && controller->HandlesReadItem(child))
        controller->ReadItem(child, document, true, format, element);
    else if (!tested || InReadFormat(*child, format))
        child->ReadFromCfg(document, element, true, format);
}

void TChildObjects::WriteChild(TObjectBasic* child, TXMLBase* document, const TXmlNode& element,
                               const TXMLConfigFormat& format, bool tested) {
    TProgrammingController* controller = format.Controller;
    // Mirrors ReadChild with two differences: the controller is asked through HandlesItem, and the
    // test is selection alone, without the version window.
    if (controller && controller->HandlesItem(child))
        controller->WriteItem(child, document, true, format, element);
    else if (!tested || child->IsSelected())
        child->WriteCfgContent(document, element, true, format);
}

void TChildObjects::ReadDefinedChildren(TXMLBase* document, const TXmlNode& element,
                                        const TXMLConfigFormat& format) const {
    // The entries are copied first, but ReadChild tests them one at a time, so a selection changed
    // by reading an earlier child decides about the later ones. List order therefore matters.
    for (TObjectBasic* child : ConfigEntries())
        ReadChild(child, document, element, format, true);
}

void TChildObjects::ReadCreatedChildren(TXMLBase* document, const TXmlNode& element,
                                        const TXMLConfigFormat& format) const {
    // Children created from a definition are read without the format test, so the caller must have
    // settled that they belong in this format.
    for (TObjectBasic* child : CreatedEntries())
        ReadChild(child, document, element, format, false);
}

void TChildObjects::WriteDefinedChildren(TXMLBase* document, const TXmlNode& element,
                                         const TXMLConfigFormat& format) const {
    for (TObjectBasic* child : ConfigEntries())
        WriteChild(child, document, element, format, true);
}

void TChildObjects::WriteCreatedChildren(TXMLBase* document, const TXmlNode& element,
                                         const TXMLConfigFormat& format) const {
    // Selection is not tested here either: a created child is written even when it is not
    // selected.
    for (TObjectBasic* child : CreatedEntries())
        WriteChild(child, document, element, format, false);
}

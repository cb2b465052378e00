// The object list TObjectListBase (declared with the object chain in BaseObject.h).
#include "BaseObject.h"

#include "ConfigObjects.h"
#include "FieldInfo.h"
#include "FieldListDynamic.h"
#include "IntegerFields.h"
#include "ProgrammingController.h"
#include "TextFields.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "definitions/XMLReferenceField.h"
#include "foundation/MessageObject.h"
#include "foundation/Utilities.h"
#include "foundation/XMLBase.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

#include <limits>

namespace {

// The counter plus one, the largest integer wrapping to the smallest; a counter that does not read as an
// integer becomes the smallest.
void IncreaseCounter(TFieldInteger& counter) {
    // The limit is tested before the addition, so the sum can't overflow: 41 becomes 42,
    // 2147483647 becomes -2147483648, and a text such as "abc" also becomes -2147483648.
    std::int32_t value = 0;
    const bool counts = TryStrToInt(counter.GetValueStr(), value);
    counter.SetAsInteger(counts && value < std::numeric_limits<std::int32_t>::max()
                             ? value + 1
                             : std::numeric_limits<std::int32_t>::min());
}

// The item's field of that name, looked up at the column first; the column becomes the field's index.
TFieldDynamic* FieldOf(TObject* item, const QString& fieldName, int& column) {
    // An item that is no TObjectBase, or that has no field list, gives null, which the searches
    // below treat as no match. A loop passes the same column variable for each item, so a field
    // found in one item is tried at the same position in the next.
    const TObjectBase* object = AsObjectBase(item);
    const TFieldListDynamic* fields = object ? object->FieldList() : nullptr;
    return fields ? fields->FieldByNameHint(fieldName, column) : nullptr;
}

// A table's or object list's item definition: its record definition, else its class definition.
TXMLReferenceBaseObject* ItemDefinitionOf(const TXMLReferenceObject* definition) {
    // The cast of a null definition is null too, so a list without a definition ends here and
    // CreateItem can fall back on ItemClass.
    const auto* collection = dynamic_cast<const TXMLReferenceObjectCollection*>(definition);
    if (!collection)
        return nullptr;
    return collection->RecordDef() ? static_cast<TXMLReferenceBaseObject*>(collection->RecordDef())
                                   : collection->ClassDef();
}

void RemoveChildren(const TXmlNode& node) {
    // The first child is fetched anew each round, because a removed node can't be used to step to
    // its sibling.
    for (TXmlNode child = node.FirstChild(); child; child = node.FirstChild())
        TXMLBase::RemoveNode(child);
}

} // namespace

// ---- construction ----

TObjectListBase::TObjectListBase() = default;

TObjectListBase::~TObjectListBase() {
    FreeQuietly(FItems);
}

// The accessors dereference FItems unchecked, so none of them may be called before this has run.
// FItems is also made before the limits are read, since SetMaxCount passes its value straight on
// to it.
void TObjectListBase::Create() {
    TObjectBase::Create();
    FItems = std::make_unique<TListItems>(this);
    if (const TXMLReferenceObjectTable* table = TableDefinition()) {
        SetMaxCount(table->MaxRows());
        // Kept as the column count that GetColumnCount returns when it finds no field definition
        // to count.
        FDefinitionColumns = table->NCols();
    } else if (const TXMLReferenceObjectObjectList* list = ObjectListDefinition()) {
        SetMaxCount(list->MaxItems());
        FDefinitionColumns = list->NCols();
    } else if (!Definition())
        SetFieldsFormRecord(false);
}

TXMLReferenceObjectTable* TObjectListBase::TableDefinition() const {
    return AsXMLReferenceObjectTable(Definition());
}

TXMLReferenceObjectObjectList* TObjectListBase::ObjectListDefinition() const {
    return AsXMLReferenceObjectObjectList(Definition());
}

// ---- access ----

int TObjectListBase::Count() const {
    return FItems->Count();
}

int TObjectListBase::MaxCount() const {
    return FItems->MaxCount();
}

void TObjectListBase::SetMaxCount(int maxCount) {
    FItems->SetMaxCount(maxCount);
}

QString TObjectListBase::GetCfgTableTag() const {
    return CfgTableDescription().Tag;
}

QString TObjectListBase::GetItemTag() const {
    return ItemTag().isEmpty() ? QStringLiteral("tr") : ItemTag();
}

TObject* TObjectListBase::GetItem(int index) const {
    return FItems->Items(index);
}

int TObjectListBase::IndexOf(const TObject* item) const {
    return FItems->IndexOf(item);
}

// The returned array only borrows the items: the list still owns them, and the pointers are good
// only as long as the items stay in it.
TObjectArray TObjectListBase::GetItemsOfClass(const TClassRef& classRef) const {
    TObjectArray items;
    for (TObject* item : *FItems)
        if (item && item->InheritsFrom(classRef))
            items.append(item);
    return items;
}

// Ownership passes to the caller, who destroys the item by dropping the result. Nobody is notified
// and the item's project element stays, unlike in DiscardEntry; ReloadItems depends on that. The
// index is not checked here.
std::unique_ptr<TObject> TObjectListBase::DetachAt(int index) {
    std::unique_ptr<TObject> item(FItems->Items(index));
    FItems->Delete(index);
    return item;
}

// The new object takes over the old one's position, so the count and the other indexes stay as
// they are. The list owns the new object afterwards and the caller owns the returned one.
std::unique_ptr<TObject> TObjectListBase::PutItem(int index, std::unique_ptr<TObject> object) {
    std::unique_ptr<TObject> old(FItems->Items(index));
    FItems->SetItems(index, object.release());
    return old;
}

void TObjectListBase::SetCfgTableDescription(const QString& tag, const QString& attributeName,
                                             const QString& attributeValue) {
    EditDescription().CfgTableDescription = {tag, attributeName, attributeValue};
}

std::unique_ptr<TRecordInfo> TObjectListBase::CreateRowInfo(TObject* context) {
    return std::make_unique<TRecordInfo>(-1, nullptr, this, context);
}

void TObjectListBase::BuildRowFieldInfos(TObject* context, TRecordFieldInfoList& owner) {
    const TXMLReferenceBaseObject* rows = ItemDefinitionOf(Definition());
    if (!rows || !rows->Fields())
        return;
    // Only field definitions give an info; other entries of the record are passed over. The list
    // handed in as owner takes each info, and nothing is added when the item definition has no
    // fields.
    for (TXMLReferenceObject* item : rows->Fields()->Items())
        if (auto* definition = AsXMLReferenceObjectField(item))
            owner.Add(std::make_unique<TRecordFieldInfo>(&owner, context, definition, this));
}

std::unique_ptr<TObjectBase> TObjectListBase::CreateItem(const TXmlNode&) {
    // The definition decides first, and ItemClass counts only when the definition names neither a
    // record nor a class. With neither source the result is null, which callers must test. The
    // element passed in is not used here.
    std::unique_ptr<TObjectBasic> item;
    if (TXMLReferenceBaseObject* itemDefinition = ItemDefinitionOf(Definition()))
        item = BuildOfClassFromDefinition(DefinedObjectClass(itemDefinition, TObjectBase::ClassRef()), this,
                                          itemDefinition, ViewDefinitions(), ObjectDefinitions());
    else if (const TClassRef* itemClass = AsObjectBaseClass(ItemClass()))
        item = BuildOfClassWithParent(*itemClass, this);
    return std::unique_ptr<TObjectBase>(AsObjectBase(item.release()));
}

// ---- adding ----

void TObjectListBase::ItemAdded(TObject*) {}
void TObjectListBase::ItemsReordered() {}

// The plain pointer is taken before release() empties the owner, as both the hook and the result
// need it. ItemAdded runs when the item is already in the list. Project file, modification tags
// and views are left to AddNewItem.
TObject* TObjectListBase::AddItem(std::unique_ptr<TObject> item) {
    TObject* added = item.get();
    FItems->Add(item.release());
    ItemAdded(added);
    return added;
}

// A TObjectBase goes the full way through AddNewItem, with its project element and notification.
// Other objects have no such support and are only put in the list, and markModified has no effect
// for them.
TObject* TObjectListBase::AddObject(std::unique_ptr<TObject> object, bool markModified) {
    if (AsObjectBase(object.get()))
        return AddNewItem(std::unique_ptr<TObjectBase>(AsObjectBase(object.release())), QStringLiteral("tr"),
                          markModified, nullptr, true);
    return AddItem(std::move(object));
}

TObjectBase* TObjectListBase::AddNewItem(std::unique_ptr<TObjectBase> item, const QString& tag,
                                         bool markModified, TObject* view, bool recursiveSave) {
    if (!item)
        return nullptr;
    // The element has to exist and be attached before the item saves, because the item writes into
    // the node it is attached to. Without a project node the item lives in memory only. The
    // document is set modified here whatever markModified says; that flag goes on to the item's
    // own save.
    if (HasProjectNode()) {
        GetXMLDatabase()->SetModified();
        const TXmlNode element = GetXMLDatabase()->AddChild(XMLNode(), tag, -1);
        item->AttachXML(GetXMLDatabase(), element);
        item->SaveToProject(recursiveSave, markModified);
    }
    TObjectBase* added = item.get();
    AddItem(std::move(item));
    if (InCfg())
        added->AddModTagRecursive(QStringLiteral("N"), false, false);
    // The item is the last entry by now, so Count() - 1 is its index. Views hear of it only after
    // it has been saved, listed and tagged.
    NotifyItem(added, view, Count() - 1, vnListItemAdded);
    if (InCfg())
        NotifyParents(this, vnObjectChanged);
    return added;
}

// With a maximum of 8, the eighth item is still accepted and the check before the ninth throws.
// AddItem and the loading methods don't call this, so the limit is tested only on the paths
// through AddCheckedItem and AddViaForm.
void TObjectListBase::CheckNotFull() {
    if (Count() >= MaxCount())
        throw Exception("Maximum of (" + QString::number(MaxCount()) + ") items reached.");
}

TObjectBase* TObjectListBase::AddCheckedItem(const std::function<void(TObjectBase& item)>& setValues,
                                             bool markModified) {
    CheckNotFull();
    std::unique_ptr<TObjectBase> item = CreateItem();
    if (!item)
        return nullptr;
    // The order matters. The caller's values come first, since UniqueIDs keeps a given identifier
    // that is still free and reads the prefix from the item's fields. Both unique steps come
    // before AddNewItem, which writes the values to the project.
    setValues(*item);
    UniqueIDs(item.get());
    MakeValuesUnique(item.get());
    return AddNewItem(std::move(item), QStringLiteral("tr"), markModified, nullptr, false);
}

TObjectBase* TObjectListBase::AddItemWithValues(TObject* view, const TFieldValueArray& values,
                                                bool markModified) {
    // The lambda holds references to the arguments, which is sound because AddCheckedItem calls it
    // before returning and doesn't store it.
    return AddCheckedItem([&](TObjectBase& item) { item.SetFieldValues(view, values); }, markModified);
}

TObjectBase* TObjectListBase::AddItemWithValueList(TObject* view, const TFieldValueList& values,
                                                   bool markModified) {
    return AddCheckedItem([&](TObjectBase& item) { item.SetFieldValuesByPath(view, values); }, markModified);
}

std::unique_ptr<QObject> TObjectListBase::CreateAddForm(QObject* owner) {
    // The form class supplies its own maker function, so the list needs no knowledge of the
    // concrete form. A missing class or an empty maker gives null, which AddViaForm answers with
    // 0.
    const TClassRef* formClass = AddFormClass();
    const auto* maker = formClass ? formClass->InheritedFactory<TAddFormMaker>() : nullptr;
    return std::unique_ptr<QObject>(maker && *maker ? (*maker)(TAddFormRequest{*formClass, owner, this})
                                                    : nullptr);
}

int TObjectListBase::AddViaForm(QObject* owner, TObjectArray& objects) {
    // Cleared first, so that the caller finds an empty array after every outcome but an accepted
    // form. A full list throws in the next step, before any form is built.
    objects.clear();
    CheckNotFull();
    const std::unique_ptr<QObject> form = CreateAddForm(owner);
    const auto* runner = form ? AddFormClass()->InheritedFactory<TFormModalRunner>() : nullptr;
    if (!runner || !*runner)
        return 0;
    const int result = (*runner)(form.get());
    const auto* created = AddFormClass()->InheritedFactory<TAddFormObjects>();
    // The objects are fetched while the form still exists, as it is destroyed on return. This
    // method only hands them over and doesn't put them in the list itself.
    if (result == mrOk && created && *created)
        objects = (*created)(form.get());
    return result;
}

QObject* TObjectListBase::CreateListFrameView(QObject* owner) {
    return CreateFrameViewOfClass(owner, ListFrameViewClass());
}

// ---- deleting ----

void TObjectListBase::DiscardEntry(int index) {
    // The pointer takes ownership, then the entry leaves the list, then the project element is
    // deleted, and the item itself is destroyed on return. The index must be valid; the callers
    // check it.
    std::unique_ptr<TObjectBase> item(AsObjectBase(FItems->Items(index)));
    FItems->Delete(index);
    if (item)
        item->DeleteXMLNode();
}

void TObjectListBase::DeleteAt(TObject* view, int index, bool markModified) {
    if (index < 0 || index >= Count() || !FItems->Items(index))
        return;
    // Receivers are told before the removal, while the item is alive and the index still points at
    // it.
    NotifyItem(FItems->Items(index), view, index, vnListItemDeleted);
    DiscardEntry(index);
    // The tag goes on the list itself, because the item that could have carried it is gone.
    if (InCfg())
        AddModTagRecursive(QStringLiteral("D"), false, false);
    SaveToProject(false, false);
    if (markModified)
        MarkModified();
    if (InCfg())
        NotifyParents(this, vnObjectChanged);
}

void TObjectListBase::DeleteIndexes(TObject* view, const TIntegerArray& indexes, bool markModified) {
    const TIntegerArray sorted = SortIntegerArray(indexes, true, true);
    // The highest index goes first, so that a removal doesn't shift the ones still to come: for 1
    // and 3, entry 3 goes and 1 still means the same item. From the front, removing 1 would turn
    // the old 3 into 2. Indexes outside the list are skipped.
    for (auto index = sorted.crbegin(); index != sorted.crend(); ++index) {
        if (*index < 0 || *index >= Count())
            continue;
        NotifyItem(AsObjectBase(FItems->Items(*index)), view, *index, vnListItemDeleted);
        DiscardEntry(*index);
    }
    // Saving and marking happen once for the whole batch, not for each removed item.
    SaveToProject(false, false);
    if (markModified)
        MarkModified();
    if (InCfg())
        NotifyParents(this, vnObjectChanged);
}

void TObjectListBase::DeleteItem(TObject* view, TObject* item, bool markModified) {
    // An item that is not in the list has a negative index, which DeleteAt ignores.
    DeleteAt(view, IndexOf(item), markModified);
}

bool TObjectListBase::DeleteWithConfirmation(TObject* view, TObject* item) {
    const int index = IndexOf(item);
    // The user is asked only when the item is really in the list. The result is true only after a
    // confirmed deletion.
    if (index < 0 || !TUiServices::Instance().AskOkCancel(QStringLiteral("Delete the selected item?")))
        return false;
    DeleteAt(nullptr, index, true);
    return true;
}

void TObjectListBase::FreeItemAt(int index, bool markModified, TObject* view, bool notify) {
    if (index < 0 || index >= Count())
        return;
    // Runs on both ways out: when the notification or the removal throws, the list is still saved
    // and marked before the exception goes on to the caller.
    const auto save = [&] {
        SaveToProject(false, false);
        if (markModified)
            MarkModified();
    };
    try {
        if (notify)
            NotifyItem(FItems->Items(index), view, index, vnListItemDeleted);
        DiscardEntry(index);
    } catch (...) {
        save();
        throw;
    }
    save();
}

void TObjectListBase::ClearItems(bool markModified, bool notify, TObject* view) {
    // Noted before the loop, because the count is zero afterwards. The items are freed with
    // marking off, so the document is marked once at the end, and not at all when the list was
    // empty already.
    const bool any = Count() > 0;
    while (Count() > 0)
        FreeItemAt(0, false, view, notify);
    if (any && GetXMLDatabase() && markModified)
        MarkModified();
}

// ---- moving ----

bool TObjectListBase::MoveItems(int from, int count, int to) {
    // MoveRange comes last in the condition, so it changes the list only after the cheaper tests
    // pass. A count equal to the number of items is refused too, as a block of all items has
    // nowhere to go.
    if (from < 0 || from >= Count() || count >= Count() || to < 0 || to >= Count() || from == to ||
        !FItems->MoveRange(from, count, to))
        return false;
    if (GetXMLDatabase() && XMLNode())
        ReorderItemElements();
    ItemsReordered();
    return true;
}

// Puts the item elements in list order while foreign children keep their places. With children A,
// x, B, C and the list now C, A, B, the slots are 0, 2 and 3, and the result is C, x, A, B.
void TObjectListBase::ReorderItemElements() {
    const TXmlNode element = XMLNode();
    std::vector<TXmlNode> children = element.ChildNodes();
    QList<std::size_t> slots;
    for (std::size_t i = 0; i < children.size(); ++i)
        for (TObject* item : *FItems)
            if (const TObjectBasic* object = AsObjectBasic(item); object && object->XMLNode() == children[i])
                slots.append(i);
    int slot = 0;
    // Only items whose element lies directly under this list's element take a slot. Those are the
    // ones that gave a slot above, so the slots suffice as long as no two items share an element.
    for (TObject* item : *FItems)
        if (const TObjectBasic* object = AsObjectBasic(item);
            object && object->XMLNode().ParentNode() == element)
            children[slots.at(slot++)] = object->XMLNode();
    // Appending a node that is already a child moves it to the end, so appending all of them in
    // turn leaves them in the order of the array.
    for (const TXmlNode& child : children)
        element.AppendChild(child);
    TXMLBase::RemoveNonElementChildren(element);
}

// ---- unique values ----

void TObjectListBase::UniqueIDs(TObjectBase* item) {
    for (TFieldDynamic* field : item->FieldList()->AutoSequentialIDFields()) {
        // An identifier the caller gave, which no other item has, stays.
        if (const QString given = field->GetValueStr();
            !given.isEmpty() && IsValueUnique(field->FieldName(), given, item))
            continue;
        // The unchecked cast requires that each automatic identifier field has a
        // TXMLReferenceTFieldID definition, the class registered together with TFieldID.
        const auto* definition = static_cast<const TXMLReferenceTFieldID*>(field->FieldDefinition());
        // The counter is a field of the list, shared by its items, while the prefix below comes
        // from the new item. A counter that is missing or no TFieldInteger stops the adding with
        // an exception.
        auto* counter = dynamic_cast<TFieldInteger*>(FindField(definition->CounterFieldID()));
        if (!counter)
            throw Exception(QStringLiteral("Failed to Create Unique ID"));
        TFieldDynamic* prefixField = item->FindField(definition->PrefixFieldID());
        const QString prefix = prefixField ? prefixField->GetValueStr() + "_" : QString();
        // Reads the counter anew at each call. Base "P", prefix field "A" and counter 7 give
        // "PA_7"; without a prefix field it is "P7".
        const auto candidate = [&] { return definition->BaseString() + prefix + counter->GetValueStr(); };
        while (!IsValueUnique(field->FieldName(), candidate(), nullptr))
            IncreaseCounter(*counter);
        // The identifier is set before the counter moves on, as candidate() would otherwise give
        // the next one. The extra step lets the next item start beyond the number just used, and
        // the saved counter keeps that across a reload.
        field->SetValueStr(candidate());
        IncreaseCounter(*counter);
        counter->SaveToProject(false, false);
        counter->NotifyChange(this, vnValueChanged, nullptr, true);
    }
}

void TObjectListBase::MakeValuesUnique(TObjectBase* item) {
    for (int i = 0; i < item->FieldList()->Count(); ++i) {
        TFieldDynamic* field = item->FieldList()->GetField(i);
        if (!field || !field->IsInXMLDB() || !field->RequiresUniqueValue())
            continue;
        // The number is always put after the original text, not after the last attempt: if "Pump"
        // and "Pump (1)" are taken, the result is "Pump (2)" and not "Pump (1) (1)".
        const QString base = field->GetValueStr();
        QString candidate = base;
        // The field's own position is the first guess for the other items, which tend to have the
        // same field layout.
        int column = i;
        for (int n = 1; FindOtherItemWithValue(item, field->FieldName(), column, Variant(candidate)); ++n)
            candidate = base + " (" + QString::number(n) + ")";
        field->SetValueStr(candidate);
    }
}

// Compares variants, whereas IsValueUnique compares texts. The item itself is left out, so its own
// value never counts as a clash even if it is already in the list.
TObjectBase* TObjectListBase::FindOtherItemWithValue(const TObjectBase* item, const QString& fieldName,
                                                     int& column, const Variant& value) const {
    for (TObject* other : *FItems) {
        if (other == item)
            continue;
        if (TFieldDynamic* field = FieldOf(other, fieldName, column); field && field->GetAsVariant() == value)
            return AsObjectBase(other);
    }
    return nullptr;
}

bool TObjectListBase::IsValueUnique(const QString& fieldName, const QString& valueText,
                                    const TObject* except) const {
    // The comparison is of the exact text, upper and lower case included. An empty list, or items
    // without such a field, make every value unique.
    int column = 0;
    for (TObject* item : *FItems) {
        if (item == except)
            continue;
        if (TFieldDynamic* field = FieldOf(item, fieldName, column);
            field && field->GetValueStr() == valueText)
            return false;
    }
    return true;
}

TObjectBase* TObjectListBase::FindItemByFieldValue(const QString& fieldName, const Variant& value, int start,
                                                   int& index) const {
    int column = 0;
    // The index is both loop variable and result: it stays at the match, so a caller can go on
    // with start set to index + 1. A negative start searches from 0, and a failed search leaves
    // -1.
    for (index = std::max(start, 0); index < Count(); ++index)
        if (TFieldDynamic* field = FieldOf(FItems->Items(index), fieldName, column);
            field && field->ValueDiffers(value) == 0)
            return AsObjectBase(FItems->Items(index));
    index = -1;
    return nullptr;
}

// ---- initial items and resets ----

bool TObjectListBase::LoadInitialItems() {
    const TXMLReferenceObjectTable* table = TableDefinition();
    if (!table)
        return false;
    // The table is emptied before any data is looked for, so a false result can leave a table that
    // had items with none. The project is not marked as modified by this.
    ClearItems(false, true, nullptr);
    const auto firstEntry = [](const TXMLReferenceObjectDataList* list) {
        return list && !list->Entries().isEmpty() ? list->Entries().first()->Node() : TXmlNode();
    };
    // Rows go straight into FItems, without unique identifiers, project elements, limit check or
    // notification for the added item. Each item is in the list before its values are read.
    const auto addRows = [this](const TXmlNode& entry,
                                const std::function<void(TObjectBase&, const TXmlNode&)>& init) {
        for (const TXmlNode& row : TXMLBase::GetChildElementsByName(entry, QStringLiteral("tr"), true, 0))
            if (std::unique_ptr<TObjectBase> item = CreateItem()) {
                TObjectBase& added = *item;
                FItems->Add(item.release());
                init(added, row);
            }
    };
    // Project data comes first; the configuration data is used only when there is no first entry
    // here. An entry without rows still counts as found and gives an empty table.
    if (const TXmlNode entry = firstEntry(table->DBInitDataList())) {
        addRows(entry, [this](TObjectBase& item, const TXmlNode& row) {
            item.InitFromDBData(ObjectDefinitions(), row);
        });
        return true;
    }
    if (const TXmlNode entry = firstEntry(table->CfgInitDataList())) {
        TXMLConfigFormat format;
        format.Valid = true;
        addRows(entry, [&](TObjectBase& item, const TXmlNode& row) {
            item.InitFromCfgData(ObjectDefinitions(), row, format);
        });
        return true;
    }
    return false;
}

bool TObjectListBase::LoadOwnInitialData() {
    return LoadInitialItems();
}

void TObjectListBase::ReloadItemsInitialData(bool markModified, TObject*) {
    // The call stands left of the "||" below, so each item loads its data even after an earlier
    // one has reported true. Swapped round, the loop would stop loading at the first success.
    bool any = false;
    for (TObject* item : *FItems)
        if (TObjectBase* object = AsObjectBase(item))
            any = object->LoadInitialData() || any;
    if (any && GetXMLDatabase() && markModified)
        MarkModified();
}

void TObjectListBase::ResetItems(bool markModified, TObject* view) {
    // Fixed items stay as objects and only take their initial values again; other lists lose their
    // items. The commit below follows in both cases.
    if (FFixedItems)
        ReloadItemsInitialData(markModified, view);
    else
        ClearItems(markModified, true, view);
    CommitChangesEx(false, true, view, markModified);
}

void TObjectListBase::DoResetToDefaults(bool markModified, TObject* view) {
    if (FieldList())
        FieldList()->ResetFieldsToDefaults();
    ResetItems(markModified, view);
}

void TObjectListBase::DoResetCfgToDefaults(bool markModified, TObject* view) {
    if (FieldList())
        FieldList()->ResetCfgFieldsToDefaults();
    ResetItems(markModified, view);
}

// ---- the parts ----

void TObjectListBase::PassNotificationToChildren(const TViewNotification& record, TObject* sender) {
    ForwardNotificationToItems(record, sender);
}

void TObjectListBase::ForwardNotificationToItems(const TViewNotification& record, TObject* sender) {
    // Walking by index and asking Count() each round keeps the loop valid when a handler adds or
    // removes items, which an iterator might not survive. The sender is skipped so that it doesn't
    // get its own message back.
    for (int i = 0; i < Count(); ++i) {
        TObject* item = FItems->Items(i);
        auto* receiver = dynamic_cast<INotificationReceiver*>(item);
        if (item == sender || !receiver)
            continue;
        // The guard is inside the loop, so one failing receiver doesn't keep the message from
        // those after it.
        try {
            if (const TNotificationHandler handler = receiver->GetNotificationHandler())
                handler(item, record, sender);
        } catch (const Exception& e) {
            TUiServices::Instance().ShowError(e.Message());
        } catch (...) {
            // Other failures of a receiver do not reach the sender.
        }
    }
}

void TObjectListBase::NotifyDiscardingItems(TObject* except) {
    for (TObject* item : *FItems)
        if (TObjectBase* object = AsObjectBase(item))
            object->NotifyDiscarding(except);
}

void TObjectListBase::RefreshLookups() {
    TObjectBase::RefreshLookups();
    FItems->RefreshLookups();
}

bool TObjectListBase::LookupsResolved() {
    return TObjectBase::LookupsResolved() && FItems->LookupsResolved();
}

bool TObjectListBase::ResolvePendingLookups() {
    // Resolved into a variable first, so that both the list's own fields and the items get their
    // turn whatever the other reports.
    const bool own = TObjectBase::ResolvePendingLookups();
    return FItems->ResolvePendingLookups() || own;
}

void TObjectListBase::ClearModTags(bool recursive, bool markModified) {
    // The inner calls get false for markModified, so a deep clearing marks the document once, at
    // the end of the outermost call.
    TObjectBase::ClearModTags(recursive, false);
    if (recursive)
        for (TObject* item : *FItems)
            if (TObjectBasic* object = AsObjectBasic(item))
                object->ClearModTags(recursive, false);
    if (markModified)
        MarkModified();
}

void TObjectListBase::AddModTagRecursive(const QString& tag, bool recursive, bool markModified) {
    TObjectBase::AddModTagRecursive(tag, recursive, false);
    if (recursive)
        for (TObject* item : *FItems)
            if (TObjectBase* object = AsObjectBase(item))
                object->AddModTagRecursive(tag, recursive, false);
    if (markModified)
        MarkModified();
}

TStringArray TObjectListBase::CollectModTags() {
    TStringArray tags = TObjectBase::CollectModTags();
    for (TObject* item : *FItems)
        if (TObjectBasic* object = AsObjectBasic(item))
            AppendStringsUnique(tags, object->CollectModTags());
    return tags;
}

void TObjectListBase::SaveAllModTags() {
    TObjectBase::SaveAllModTags();
    for (TObject* item : *FItems)
        if (TObjectBasic* object = AsObjectBasic(item))
            object->SaveAllModTags();
}

// ---- project file ----

void TObjectListBase::SaveToProject(bool recursive, bool markModified) {
    // The items are rewritten before the list's own values are saved. A list with neither a
    // definition nor FRewriteItemsOnSave leaves the item elements as they are, even in a recursive
    // save.
    if (recursive && (Definition() || FRewriteItemsOnSave))
        RewriteItems(true, false, QStringLiteral("tr"));
    TObjectBase::SaveToProject(recursive, markModified);
}

void TObjectListBase::RewriteItems(bool flag, bool markModified, const QString& tag) {
    TXMLBase* document = GetXMLDatabase();
    if (!flag || !document || !XMLNode())
        return;
    // The old elements are dropped and new ones added in list order, so the file follows the list
    // without any matching. Children with another tag are not touched.
    for (TXmlNode element : TXMLBase::GetChildElementsByName(XMLNode(), tag, true, 0))
        TXMLBase::RemoveNode(element);
    for (TObject* item : *FItems)
        if (TObjectBasic* object = AsObjectBasic(item)) {
            // The item's former element may just have been removed, so it is attached to the new
            // one before it writes. Its modification tags are saved again because the new element
            // starts without them.
            object->AttachXML(document, document->AddChild(XMLNode(), tag, -1));
            object->SaveToProject(true, false);
            object->SaveAllModTags();
        }
    if (markModified)
        MarkModified();
}

void TObjectListBase::LoadFromProject(bool recursive) {
    TObjectBase::LoadFromProject(recursive);
    if (!recursive)
        return;
    // Fixed items are read in place and keep their identity; otherwise the items are destroyed and
    // built again from the elements, so pointers to them become invalid.
    if (FFixedItems)
        LoadItemsFromProject(true);
    else
        ReloadItems(true, QStringLiteral("tr"));
}

void TObjectListBase::ReloadItems(bool recursive, const QString& tag) {
    if (!recursive || !GetXMLDatabase() || !XMLNode())
        return;
    // Holders of references are told while the items still exist. The loop then uses DetachAt and
    // not ClearItems, which would delete the very project elements that are about to be read.
    NotifyDiscardingItems(nullptr);
    while (Count() > 0)
        DetachAt(Count() - 1).reset();
    for (const TXmlNode& element : TXMLBase::GetChildElementsByName(XMLNode(), tag, true, 0))
        LoadItemFromNode(GetXMLDatabase(), element, recursive);
}

void TObjectListBase::LoadItemFromNode(TXMLBase* document, const TXmlNode& element, bool) {
    std::unique_ptr<TObjectBase> item = CreateItem(element);
    if (!item)
        return;
    TObjectBase* added = item.get();
    // The item is listed and attached before it loads, and views are told last, when its values
    // are there. The elements decide the number of items; MaxCount is not tested.
    FItems->Add(item.release());
    added->AttachXML(document, element);
    added->LoadFromProject(true);
    NotifyItem(added, nullptr, Count() - 1, vnListItemAdded);
}

void TObjectListBase::LoadItemsFromProject(bool recursive) {
    if (!GetXMLDatabase() || !XMLNode())
        return;
    // Each item reads from the node it is already attached to; no item is created or removed,
    // which is what fixed items need.
    for (TObject* item : *FItems)
        if (TObjectBasic* object = AsObjectBasic(item))
            object->LoadFromProject(recursive);
}

void TObjectListBase::SaveItemsToProject(bool recursive, bool markModified) {
    if (!GetXMLDatabase() || !XMLNode())
        return;
    for (TObject* item : *FItems)
        if (TObjectBasic* object = AsObjectBasic(item))
            object->SaveToProject(recursive, false);
    if (markModified)
        MarkModified();
}

void TObjectListBase::WriteIDList(TXMLBase* document, const TXmlNode& parentElement) {
    if (!document || !parentElement)
        return;
    for (TObject* item : *FItems) {
        TObjectBase* object = AsObjectBase(item);
        const QString id = object ? object->GetItemID() : QString();
        if (id.isEmpty())
            continue;
        // The item's identifier picks the element, and an existing one is used again, so a second
        // run adds no duplicates. The item is attached to that element from then on. Items without
        // an identifier are left out.
        object->AttachXML(document,
                          document->FindOrAddChildWithAttribute(parentElement, id, false, false, 0,
                                                                QStringLiteral("ID"), object->GetCaption()));
    }
}

// ---- module configuration file ----

TXmlNode TObjectListBase::FindCfgTableNode(TXMLBase* document, const TXmlNode& element) {
    // An empty tag means that the rows lie directly in the list's own element. Otherwise a missing
    // table gives an empty node, and the reader then leaves the items alone.
    if (CfgTableDescription().Tag.isEmpty())
        return element;
    return document && element
               ? TXMLBase::FindChildByTagDescription(element, CfgTableDescription(), true, true, 0)
               : TXmlNode();
}

void TObjectListBase::ReadCfgRow(TXMLBase* document, const TXmlNode& row, bool recursive,
                                 const TXMLConfigFormat& format) {
    std::unique_ptr<TObjectBase> item = CreateItem(row);
    if (!item)
        return;
    TObjectBase* added = item.get();
    FItems->Add(item.release());
    added->ReadCfgContent(document, row, recursive, format);
}

TXmlNode TObjectListBase::ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                      const TXMLConfigFormat& format) {
    const TXmlNode node = TObjectBase::ReadFromCfg(document, parentNode, recursive, format);
    // A module configuration without this list falls back on the initial data, which only lists
    // defined as tables have.
    if (!node)
        LoadInitialItems();
    return node;
}

void TObjectListBase::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                     const TXMLConfigFormat& format) {
    TObjectBase::ReadCfgContent(document, node, recursive, format);
    if (!recursive || FSkipCfgTable)
        return;
    const TXmlNode table = FindCfgTableNode(document, node);
    if (!table)
        return;
    // The items already present take their initial data first; ReadCfgRow then adds a new item for
    // each row. Neither step marks the project as modified.
    ReloadItemsInitialData(false, nullptr);
    for (const TXmlNode& row : TXMLBase::GetChildElementsByName(table, GetItemTag(), true, 0))
        ReadCfgRow(document, row, recursive, format);
}

TXmlNode TObjectListBase::ProvideCfgTable(TXMLBase* document, const TXmlNode& parentNode,
                                          const TXmlNode& listElement, const TXMLConfigFormat& format) {
    // An empty result means that no rows are to be written, and WriteCfgContent stops there.
    // Otherwise the table element is created if it doesn't exist yet.
    if (!DecideCfgWrite(document, parentNode, format) || !listElement)
        return {};
    return CfgTableDescription().Tag.isEmpty()
               ? listElement
               : document->FindOrAddChildByTagDescription(listElement, CfgTableDescription(), true, true, 0);
}

TXmlNode TObjectListBase::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                          const TXMLConfigFormat& format) {
    const TXmlNode node = TObjectBase::WriteCfgContent(document, parentNode, recursive, format);
    if (!recursive || !document || !parentNode || !document->IsModuleConfigDocument())
        return node;
    const TXmlNode table =
        ProvideCfgTable(document, parentNode, HasCfgDescription() ? node : parentNode, format);
    if (!table)
        return node;
    TXMLBase::WriteTableAttributes(table, GetColumnCount(format), MaxCount());
    // The old rows go before the new ones are written, or each further write would add the same
    // items again.
    RemoveChildren(table);
    TProgrammingController* controller = format.Controller;
    for (TObject* item : *FItems) {
        auto* object = AsObjectBasic(item);
        if (!object)
            continue;
        // The controller may take over single items and write them in its own way; the others
        // write themselves into the table. The items come out in list order either way.
        if (controller && controller->HandlesItem(object))
            controller->WriteItem(object, document, recursive, format, table);
        else
            object->WriteCfgContent(document, table, recursive, format);
    }
    return node;
}

int TObjectListBase::GetColumnCount(const TXMLConfigFormat&) {
    const TXMLReferenceObjectTable* table = TableDefinition();
    const TXMLReferenceRecordDef* record = table ? table->RecordDef() : nullptr;
    int count = 0;
    if (record && record->Fields() && FieldList())
        for (TXMLReferenceObject* item : record->Fields()->Items()) {
            const auto* field = AsXMLReferenceObjectField(item);
            // An entry that is no field gets the empty description only so that the reference can
            // be bound; the test below then skips it.
            const TXMLTagDescription& value = field ? field->ValueDescription() : EmptyTagDescription;
            if (!field || !value.Tag.isEmpty() || !value.AttributeName.isEmpty() ||
                !value.AttributeValue.isEmpty())
                continue;
            // A field counts when it has no value description and its selector, if any, holds. Of
            // five fields, one with a value tag and one with a failing selector leave 3. A total
            // of 0 gives way to the number from the definition.
            if (!field->Selector() || EvaluateSelectors(field->Selector()))
                ++count;
        }
    return count > 0 ? count : FDefinitionColumns;
}

// ---- notifications ----

void TObjectListBase::NotifyItem(TObject* item, TObject* view, int index, std::int32_t code) {
    NotifyRecord(MakeViewNotificationEx(code, this, -1, item, index, nullptr), view);
}

void TObjectListBase::NotifyItemChanged(TObject* item, TObject* view, int index, std::int32_t code,
                                        TObject* change) {
    NotifyRecord(MakeViewNotificationEx(code, this, -1, item, index, change), view);
}

void TObjectListBase::NotifyCode(TObject* object, std::int32_t code, TObject* view) {
    NotifyRecord(MakeViewNotification(code, object, -1), view);
}

bool TObjectListBase::WantsChangeRecords() const {
    return false;
}

std::unique_ptr<TMessageRecordChanged> TObjectListBase::MakeChangeRecord(TObjectBase* item,
                                                                         const TFieldDynamicArray& fields) {
    return std::make_unique<TMessageRecordChanged>(vnValueChanged, item->GetCaption(), GetFieldNames(fields));
}

void TObjectListBase::SendChangeRecords(TObjectBase* item, const TFieldDynamicArray& fields, TObject* view) {
    try {
        // The record is destroyed at the end of this block, so receivers may use it during the
        // call but must not keep the pointer.
        const std::unique_ptr<TMessageRecordChanged> change = MakeChangeRecord(item, fields);
        NotifyItemChanged(item, view, IndexOf(item), vnListItemOverrideChanged, change.get());
    } catch (const Exception& e) {
        TUiServices::Instance().ShowError("Override list change notification error! \r\n\r\n" + e.Message());
    }
}

/*
 * Implements an object list that can own its items, with range edits, filtered copying and
 * sorting. Ownership is not a separate flag: the list owns its items while FreeDeletedItem is the
 * installed handler, and Notify passes each change to that handler. Code that writes to RawItems
 * directly, as the sorts and MoveRange do, therefore bypasses freeing. AssignFiltered drives the
 * BeginAssign, Accepts, AcceptItem and RejectItem hooks, which descendants can override.
 */
#include "ListBaseObject.h"

#include <algorithm>

T_DEFINE_CLASS(TListBase, TList)
T_DEFINE_CLASS(TListFilterBase, TListBase)

TPointerArray ListToPointerArray(const TList& list) {
    return TPointerArray(list.begin(), list.end());
}

void InsertPointerArray(TList& list, int index, const TPointerArray& items) {
    // The index advances with each insertion; with a fixed index the items would end up reversed.
    // Each pointer must have been stored as a TObject*, since the cast from void* cannot adjust an
    // address.
    for (void* item : items)
        list.Insert(index++, static_cast<TObject*>(item));
}

TListBase::~TListBase() {
    // Must happen in this destructor: once it ends, FOnNotify is gone and a virtual Notify call no
    // longer reaches this class, so owned items would not be freed.
    Clear();
}

void TListBase::InitList() {}

void TListBase::Notify(TObject* item, TListNotification action) {
    if (FOnNotify)
        (*FOnNotify)(item, action);
}

const TListNotifyEvent& TListBase::OnNotify() const {
    static const TListNotifyEvent none;
    return FOnNotify ? *FOnNotify : none;
}

void TListBase::SetOnNotify(TListNotifyEvent handler) {
    // An empty handler is kept as a null pointer, because Notify calls whatever FOnNotify points
    // to without testing it.
    FOnNotify = handler ? std::make_unique<TListNotifyEvent>(std::move(handler)) : nullptr;
}

void TListBase::FreeDeletedItem(TObject* item, TListNotification action) {
    if (action == TListNotification::Deleted)
        delete item;
}

void TListBase::SetOwnsObjects(bool owns) {
    // The list has a single handler, so either value replaces one set earlier through SetOnNotify.
    SetOnNotify(owns ? TListNotifyEvent(&TListBase::FreeDeletedItem) : TListNotifyEvent());
}

bool TListBase::IsOwnsObjects() const {
    // target() yields a pointer only when the handler holds a plain function pointer of exactly
    // this type. A lambda that frees items is thus not recognised as ownership.
    const auto* handler = FOnNotify ? FOnNotify->target<void (*)(TObject*, TListNotification)>() : nullptr;
    return handler && *handler == &TListBase::FreeDeletedItem;
}

int TListBase::InsertItem(int index, TObject* item) {
    if (index < 0 || index >= Count())
        return Add(item);
    Insert(index, item);
    return index;
}

void TListBase::ItemHook(TObject*, int) {}

void TListBase::BeginAssign() {
    Clear();
}

void TListBase::AcceptItem(TObject* item) {
    Add(item);
}

void TListBase::RejectItem(TObject*) {}

bool TListBase::Accepts(TObject*) {
    return true;
}

void TListBase::DeleteAndFree(int index) {
    if (IsOwnsObjects())
        Delete(index);
    else
        DeleteAndFreeIfClass(index, TObject::ClassRef());
}

void TListBase::DeleteAndFreeIfClass(int index, const TClassRef& itemClass) {
    if (index < 0 || index >= Count())
        return;
    TObject* const item = Items(index);
    // Decided before Delete, because in owns-objects mode the handler has freed the item by the
    // time Delete returns.
    const bool freeHere = !IsOwnsObjects() && item && item->InheritsFrom(itemClass);
    Delete(index);
    if (freeHere)
        delete item;
}

void TListBase::DeleteAllOfClass(const TClassRef& itemClass) {
    // Every entry leaves the list; the class only selects which items are freed here. Each pass
    // removes entry 0, so the loop ends.
    while (Count() > 0)
        DeleteAndFreeIfClass(0, itemClass);
}

void TListBase::ClearAndFree() {
    DeleteAllOfClass(TObject::ClassRef());
}

void TListBase::DeleteRange(int index, int count) {
    // Later items move down after each deletion, so the index stays put: index 2 with count 3
    // removes the former entries 2, 3 and 4.
    for (int i = 0; i < count; ++i)
        Delete(index);
}

void TListBase::RemoveAll(TObject* item) {
    if (IsOwnsObjects()) {
        // Leave one entry, so that the handler frees the item once.
        auto& items = RawItems();
        // Erasing from the raw items sends no notification. With three entries, two vanish
        // silently and the Remove below deletes the third, which triggers the single freeing.
        for (auto n = std::count(items.begin(), items.end(), item); n > 1; --n)
            items.erase(std::find(items.begin(), items.end(), item));
    }
    while (Remove(item) >= 0) {
    }
}

void TListBase::InsertArray(int index, const TPointerArray& items) {
    InsertPointerArray(*this, index, items);
}

TPointerArray TListBase::GetRange(int index, int count) const {
    TPointerArray result;
    // The sum is taken in 64 bits, so a very large count cannot overflow and simply means up to
    // the end. A count of zero or less gives an empty array.
    const qint64 end = std::min<qint64>(Count(), qint64(index) + count);
    for (int i = index; i < end; ++i)
        result.append(Items(i));
    return result;
}

TPointerArray TListBase::ToPointerArray() const {
    return ListToPointerArray(*this);
}

bool TListBase::MoveRange(int from, int count, int to) {
    const int n = Count();
    // Moving the whole list is refused too, as no other item would remain to place it against.
    if (from < 0 || from >= n || count >= n || from + count > n || to < 0 || to >= n || from == to)
        return false;
    if (count <= 0)
        return true;
    auto& items = RawItems();
    const std::vector<TObject*> moved(items.begin() + from, items.begin() + from + count);
    items.erase(items.begin() + from, items.begin() + from + count);
    // The target counts positions after the removal. In A B C D E, moving 2 items from 1 to 3
    // leaves A D E and gives A D E B C; a target of 4 is cut to 3, the remaining size.
    items.insert(items.begin() + std::min<std::ptrdiff_t>(to, std::ssize(items)), moved.begin(), moved.end());
    return true;
}

void TListBase::AssignFiltered(const TList& source) {
    // The source must be a different list, since the default BeginAssign empties this one before
    // anything is read.
    BeginAssign();
    for (int i = 0; i < source.Count(); ++i) {
        TObject* const item = source.Items(i);
        if (Accepts(item))
            AcceptItem(item);
        else
            RejectItem(item);
    }
}

int TListBase::AddIfAbsent(TObject* item) {
    const int index = IndexOf(item);
    return index >= 0 ? index : Add(item);
}

template <class SortIndex> void TListBase::SortFrom(int start, const SortIndex& sortIndex) {
    if (Count() < 2)
        return;
    start = std::max(start, 0);
    // Sorting works on a copy, because the loop below overwrites the stored items while still
    // reading the old order. With X C A B and start 1 the copy is C A B; the order 1, 2, 0 then
    // gives X A B C.
    const TPointerArray items = GetRange(start, Count() - start);
    const TLongIntArray order = sortIndex(items);
    auto& stored = RawItems();
    for (qsizetype i = 0; i < order.size(); ++i)
        stored[static_cast<std::size_t>(start + i)] = static_cast<TObject*>(items[order[i]]);
}

void TListBase::SortByFunction(int start, bool ascending, TSortCompareFunction compare, TSortUserValue user1,
                               TSortUserValue user2) {
    // SortFrom runs the lambda before it returns, so capturing the arguments by reference is
    // enough. The four sorts differ only in the index function they call.
    SortFrom(start, [&](const TPointerArray& items) {
        return SortIndexByFunction(items, ascending, compare, user1, user2);
    });
}

void TListBase::SortByCompareInterface(int start, bool ascending, IItemCompare& compare) {
    SortFrom(start, [&](const TPointerArray& items) {
        return SortIndexByCompareInterface(items, ascending, compare);
    });
}

void TListBase::SortByCompareObject(int start, bool ascending, TCallBackCompareObject& compare) {
    SortFrom(start,
             [&](const TPointerArray& items) { return SortIndexByCompareObject(items, ascending, compare); });
}

void TListBase::SortByMethod(int start, bool ascending, const TSortCompareMethod& compare,
                             TSortUserValue user1, TSortUserValue user2) {
    SortFrom(start, [&](const TPointerArray& items) {
        return SortIndexByMethod(items, ascending, compare, user1, user2);
    });
}

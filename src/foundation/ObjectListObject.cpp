/*
 * Keeps two kinds of list on top of TList: one that only refers to its objects and forwards
 * changes to a handler, and one that counts uses per address and owns its entries. The counting
 * list stays sorted by address, because every lookup is a binary search through LowerBound. The
 * public methods check the kind first, then AddRefFrom or ReleaseFrom finds, changes, inserts or
 * deletes one entry. Range calls carry the returned index from one address to the next, so each
 * search starts where the previous one ended.
 */
#include "ObjectListObject.h"

#include "ListBaseObject.h"

#include <algorithm>
#include <limits>
#include <memory>

T_DEFINE_CLASS(TObjectList, TList)
T_DEFINE_CLASS(TAddressIntegerObject, TObject)
T_DEFINE_CLASS(TAddressIntegerList, TList)

namespace {

// The kind indexes the two-element FCount array without a bounds check, so the public methods test
// it here before they go further.
bool IsKind(int kind) {
    return kind == 0 || kind == 1;
}

// The addresses first, first+1, ... that a range of count covers, stopping at the largest address.
template <class Step> void ForEachAddress(std::int32_t first, int count, Step step) {
    // The end is computed in 64 bits and capped one past the largest address. With first
    // 2147483646 and count 5 the end is 2147483648, so two addresses are visited. A count of 0 or
    // less visits none.
    const std::int64_t end = std::min<std::int64_t>(
        std::int64_t(first) + count, std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1);
    // The counter is 64-bit too, so stepping past the largest 32-bit address does not overflow.
    for (std::int64_t address = first; address < end; ++address)
        step(static_cast<std::int32_t>(address));
}

} // namespace

TObject* TObjectList::Last() const {
    return Count() == 0 ? nullptr : TList::Last();
}

TPointerArray TObjectList::ToPointerArray() const {
    return ListToPointerArray(*this);
}

void TObjectList::InsertArray(int index, const TPointerArray& items) {
    InsertPointerArray(*this, index, items);
}

TObjectArray TObjectList::GetObjectsOfClass(const TClassRef& itemClass) const {
    TObjectArray result;
    for (TObject* item : *this)
        if (item && item->InheritsFrom(itemClass))
            result.append(item);
    return result;
}

void TObjectList::RemoveAll(TObject* object) {
    // Remove gives a negative result once the object is no longer in the list, which ends the
    // loop.
    while (Remove(object) >= 0) {
    }
}

void TObjectList::MoveToFront(TObject* object) {
    // Removing every occurrence before the insert is what keeps the object from standing in the
    // list twice.
    RemoveAll(object);
    Insert(0, object);
}

void TObjectList::Notify(TObject* item, TListNotification action) {
    if (FOnNotify)
        FOnNotify(item, action);
}

TAddressIntegerList::~TAddressIntegerList() {
    // Clear has to run here: once the base destructor runs, a virtual call no longer reaches this
    // class's Notify, which is what deletes the entries.
    Clear();
}

void TAddressIntegerList::Notify(TObject* item, TListNotification action) {
    if (action == TListNotification::Deleted)
        delete item;
}

int TAddressIntegerList::LowerBound(int start, std::int32_t address) const {
    // Only entries from start on are searched, so start must not lie beyond the address's own
    // place. A result equal to Count() means that all the searched entries are smaller.
    const auto first = begin() + std::clamp(start, 0, Count());
    const auto it = std::lower_bound(first, end(), address, [](const TObject* entry, std::int32_t value) {
        return static_cast<const TAddressIntegerObject*>(entry)->Address() < value;
    });
    return static_cast<int>(it - begin());
}

int TAddressIntegerList::AddRefFrom(int start, std::int32_t address, int kind) {
    const int index = LowerBound(start, address);
    // LowerBound gives either the entry of this address or the place where it belongs, so
    // inserting at that index keeps the order and the single entry per address.
    if (index < Count() && Entry(index)->Address() == address) {
        ++Entry(index)->FCount[static_cast<std::size_t>(kind)];
        return index;
    }
    auto entry = std::make_unique<TAddressIntegerObject>(address);
    entry->FCount[static_cast<std::size_t>(kind)] = 1;
    // From here the list owns the entry; Notify deletes it when it is removed.
    Insert(index, entry.release());
    return index;
}

int TAddressIntegerList::ReleaseFrom(int start, std::int32_t address, int kind) {
    const int index = LowerBound(start, address);
    if (index >= Count() || Entry(index)->Address() != address)
        return index;
    auto& count = Entry(index)->FCount[static_cast<std::size_t>(kind)];
    // A count that is already 0 is not lowered, so uses of one kind cannot cancel uses of the
    // other in the total.
    if (count <= 0)
        return index;
    --count;
    // Counts of 1 and 1 become 0 and 1 and the entry stays; counts of 1 and 0 become 0 and 0 and
    // it goes. After the deletion the same index holds the next larger address, so a range can
    // continue from it.
    if (Entry(index)->Total() < 1)
        Delete(index);
    return index;
}

void TAddressIntegerList::AddRef(std::int32_t address, int kind) {
    if (IsKind(kind))
        AddRefFrom(0, address, kind);
}

void TAddressIntegerList::AddRefRange(std::int32_t first, int count, int kind) {
    if (!IsKind(kind))
        return;
    // Addresses rise, so the place of the next one is never before the last index. With entries 10
    // and 12, a range of 3 from 10 raises entry 10 at index 0, inserts 11 at index 1 and raises 12
    // at index 2.
    int position = 0;
    ForEachAddress(first, count,
                   [&](std::int32_t address) { position = AddRefFrom(position, address, kind); });
}

void TAddressIntegerList::Release(std::int32_t address, int kind) {
    if (IsKind(kind))
        ReleaseFrom(0, address, kind);
}

void TAddressIntegerList::ReleaseRange(std::int32_t first, int count, int kind) {
    if (!IsKind(kind))
        return;
    int position = 0;
    ForEachAddress(first, count,
                   [&](std::int32_t address) { position = ReleaseFrom(position, address, kind); });
}

int TAddressIntegerList::IndexOfAddress(std::int32_t address) const {
    const int index = LowerBound(0, address);
    return index < Count() && Entry(index)->Address() == address ? index : -1;
}

std::int32_t TAddressIntegerList::TotalAt(int index) const {
    return index < 0 || index >= Count() ? -1 : Entry(index)->Total();
}

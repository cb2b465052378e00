/*
 * Keeps object pointers in a vector and reports changes through the virtual Notify, called after
 * the vector is updated, so a handler sees the new state. Index checks throw before anything
 * changes. Remove and Clear work through Delete, which sends their notices.
 */
#include "PointerList.h"

#include "SysUtils.h"

#include <algorithm>

T_DEFINE_CLASS(EListError, Exception)
T_DEFINE_CLASS(TList, TObject)

TList::~TList() {
    TList::Clear();
}

void TList::Error(int index) {
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
}

void TList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        Error(index);
}

TObject* TList::Items(int index) const {
    CheckIndex(index);
    return FItems[static_cast<std::size_t>(index)];
}

void TList::SetItems(int index, TObject* item) {
    CheckIndex(index);
    TObject* const old = FItems[static_cast<std::size_t>(index)];
    if (old == item)
        return;
    // Stored before either notice, so the handler told of the old item's deletion already finds
    // the new one at this index.
    FItems[static_cast<std::size_t>(index)] = item;
    if (old)
        Notify(old, TListNotification::Deleted);
    if (item)
        Notify(item, TListNotification::Added);
}

int TList::Add(TObject* item) {
    FItems.push_back(item);
    if (item)
        Notify(item, TListNotification::Added);
    return Count() - 1;
}

void TList::Insert(int index, TObject* item) {
    // CheckIndex would refuse Count, which is valid here and appends.
    if (index < 0 || index > Count())
        Error(index);
    FItems.insert(FItems.begin() + index, item);
    if (item)
        Notify(item, TListNotification::Added);
}

void TList::Delete(int index) {
    TObject* const item = Items(index);
    FItems.erase(FItems.begin() + index);
    if (item)
        Notify(item, TListNotification::Deleted);
}

TObject* TList::Extract(TObject* item) {
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    FItems.erase(FItems.begin() + index);
    if (item)
        Notify(item, TListNotification::Extracted);
    return item;
}

int TList::Remove(TObject* item) {
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

int TList::IndexOf(const TObject* item) const {
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TList::Clear() {
    // Deleting from the end moves no other item, so the indexes still to come stay right.
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
    FItems.shrink_to_fit();
}

void TList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex)
        return;
    CheckIndex(newIndex);
    TObject* const item = Items(curIndex);
    FItems.erase(FItems.begin() + curIndex);
    // newIndex counts in the list without the item, so it is the final position: Move(0, 2) on A B
    // C D gives B C A D.
    FItems.insert(FItems.begin() + newIndex, item);
}

void TList::Notify(TObject*, TListNotification) {}

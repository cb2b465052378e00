// The owned, sortable list base of the program's typed lists.
#pragma once

#include "CommonTypesAndConstants.h"
#include "platform/PointerList.h"

#include <memory>

// Filtered assignment: each item of a source passes Accepts into AcceptItem or RejectItem.
// Not reference-counted: the implementing list's lifetime is its owner's business.
class IListFilter {
public:
    virtual void BeginAssign() = 0;
    virtual void AcceptItem(TObject* item) = 0;
    virtual void RejectItem(TObject* item) = 0;
    virtual bool Accepts(TObject* item) = 0;

protected:
    ~IListFilter() = default;
};

// The base of the program's typed lists: an owner it never frees, a change handler, an owns-objects mode
// in which every deleted item is freed, range operations, filtered assignment and sorting.
// Reordering (the sorts, MoveRange) sends no notification and frees nothing.
class TListBase : public TList, public IListFilter {
    T_DECLARE_CLASS(TListBase)
public:
    TListBase() = default;
    explicit TListBase(TObject* owner) : FOwner(owner) {}
    // Clears the list, freeing the items in owns-objects mode.
    ~TListBase() override;

    // Virtual constructors: make the list, then run its InitList hook.
    template <class L = TListBase> static std::unique_ptr<L> Create() {
        auto list = std::make_unique<L>();
        static_cast<TListBase&>(*list).InitList();
        return list;
    }
    template <class L = TListBase> static std::unique_ptr<L> CreateOwned(TObject* owner) {
        auto list = std::make_unique<L>(owner);
        static_cast<TListBase&>(*list).InitList();
        return list;
    }

    TObject* Owner() const { return FOwner; }
    // An empty handler while none is set.
    const TListNotifyEvent& OnNotify() const;
    void SetOnNotify(TListNotifyEvent handler);
    // Installs or clears the freeing handler; the list owns its items exactly while that is its handler.
    void SetOwnsObjects(bool owns);
    bool IsOwnsObjects() const;

    // Inserts at 0 <= index < Count, else appends; the index the item took.
    virtual int InsertItem(int index, TObject* item);
    virtual void ItemHook(TObject* item, int index);
    void BeginAssign() override;
    void AcceptItem(TObject* item) override;
    void RejectItem(TObject* item) override;
    bool Accepts(TObject* item) override;

    void DeleteAndFree(int index);
    // Frees the item when it is of the class, then deletes the entry; an index out of range does nothing.
    // In owns-objects mode only the entry is deleted: the list's handler frees the item.
    void DeleteAndFreeIfClass(int index, const TClassRef& itemClass);
    void DeleteAllOfClass(const TClassRef& itemClass);
    void ClearAndFree();
    void DeleteRange(int index, int count);
    // Deletes every entry of the item; in owns-objects mode the item is freed once.
    void RemoveAll(TObject* item);
    void InsertArray(int index, const TPointerArray& items);
    TPointerArray GetRange(int index, int count) const;
    TPointerArray ToPointerArray() const;
    // Moves count items from index from to index to of the list without them; false when out of range.
    bool MoveRange(int from, int count, int to);
    void AssignFiltered(const TList& source);
    int AddIfAbsent(TObject* item);

    // Sort the items from start to the end.
    void SortByFunction(int start, bool ascending, TSortCompareFunction compare, TSortUserValue user1,
                        TSortUserValue user2);
    void SortByCompareInterface(int start, bool ascending, IItemCompare& compare);
    void SortByCompareObject(int start, bool ascending, TCallBackCompareObject& compare);
    void SortByMethod(int start, bool ascending, const TSortCompareMethod& compare, TSortUserValue user1,
                      TSortUserValue user2);

protected:
    virtual void InitList();
    void Notify(TObject* item, TListNotification action) override;

private:
    static void FreeDeletedItem(TObject* item, TListNotification action);
    template <class SortIndex> void SortFrom(int start, const SortIndex& sortIndex);

    TObject* FOwner = nullptr;
    // Made when a handler is set: the many small lists of a project have none.
    std::unique_ptr<TListNotifyEvent> FOnNotify;
};

// The base of filtered lists.
class TListFilterBase : public TListBase {
    T_DECLARE_CLASS(TListFilterBase)
public:
    using TListBase::TListBase;
};

// The items of any pointer list, in order.
TPointerArray ListToPointerArray(const TList& list);
// Inserts the items at index, index+1, ...; raises EListError for an index outside 0..Count.
void InsertPointerArray(TList& list, int index, const TPointerArray& items);

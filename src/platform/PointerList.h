// A plain pointer list with change notices.
#pragma once

#include "Exception.h"

#include <functional>
#include <vector>

// What happened to an item of a pointer list.
enum class TListNotification { Added, Extracted, Deleted };

// A change handler of a list, called with the item and what happened to it.
using TListNotifyEvent = std::function<void(TObject* item, TListNotification action)>;

// An index outside a list's bounds.
T_DECLARE_EXCEPTION(EListError, Exception)

// An ordered, growable list of object references that tells Notify about every item added, extracted or
// deleted. Nil items are stored but never notified. The list never frees its items itself.
// The destructor clears the list with this class's Notify: a descendant whose Notify does work clears
// the list in its own destructor.
class TList : public TObject {
    T_DECLARE_CLASS(TList)
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raise EListError for an index outside 0..Count-1.
    TObject* Items(int index) const;
    void SetItems(int index, TObject* item);
    TObject* First() const { return Items(0); }
    TObject* Last() const { return Items(Count() - 1); }

    int Add(TObject* item);
    // An index from 0 to Count.
    void Insert(int index, TObject* item);
    void Delete(int index);
    // Takes the first occurrence out without deleting it; nil when absent.
    TObject* Extract(TObject* item);
    // Deletes the first occurrence; its former index or -1.
    int Remove(TObject* item);
    int IndexOf(const TObject* item) const;
    // Deletes every item, the last first.
    virtual void Clear();
    // Reordering sends no notification.
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);

    std::vector<TObject*>::const_iterator begin() const { return FItems.begin(); }
    std::vector<TObject*>::const_iterator end() const { return FItems.end(); }

protected:
    virtual void Notify(TObject* item, TListNotification action);
    // The storage itself, for reordering without notifications.
    std::vector<TObject*>& RawItems() { return FItems; }
    [[noreturn]] static void Error(int index);
    void CheckIndex(int index) const;

private:
    std::vector<TObject*> FItems;
};

// A non-owning object list with a size limit and most-recently-used order.
#pragma once

#include "CommonTypesAndConstants.h"
#include "platform/PointerList.h"

#include <array>
#include <cstdint>

// A list of objects it never owns, with a size limit that its owner enforces and most-recently-used order.
class TObjectList : public TList {
    T_DECLARE_CLASS(TObjectList)
public:
    TObjectList() = default;

    // 0 or less: unlimited.
    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int maxCount) { FMaxCount = maxCount; }
    const TListNotifyEvent& OnNotify() const { return FOnNotify; }
    void SetOnNotify(TListNotifyEvent handler) { FOnNotify = std::move(handler); }

    // Nil when empty.
    TObject* Last() const;
    TPointerArray ToPointerArray() const;
    void InsertArray(int index, const TPointerArray& items);
    // The items of the class or a descendant, in list order.
    TObjectArray GetObjectsOfClass(const TClassRef& itemClass) const;
    void RemoveAll(TObject* object);
    // Leaves the object once, at index 0.
    void MoveToFront(TObject* object);
    bool IsOverMaxCount() const { return FMaxCount > 0 && Count() > FMaxCount; }

protected:
    void Notify(TObject* item, TListNotification action) override;

private:
    int FMaxCount = 10;
    TListNotifyEvent FOnNotify;
};

// One address with its use counts of kind 0 and 1.
class TAddressIntegerObject : public TObject {
    T_DECLARE_CLASS(TAddressIntegerObject)
public:
    explicit TAddressIntegerObject(std::int32_t address) : FAddress(address) {}

    std::int32_t Address() const { return FAddress; }
    std::int32_t Count(int kind) const { return FCount.at(static_cast<std::size_t>(kind)); }
    std::int32_t Total() const { return FCount[0] + FCount[1]; }

private:
    friend class TAddressIntegerList;
    std::int32_t FAddress;
    std::array<std::int32_t, 2> FCount{};
};

// Use counts per address, in ascending address order, one entry per address. The list owns its entries.
// Kind is 0 or 1; any other kind leaves the list unchanged.
class TAddressIntegerList : public TList {
    T_DECLARE_CLASS(TAddressIntegerList)
public:
    TAddressIntegerList() = default;
    ~TAddressIntegerList() override;

    TAddressIntegerObject* Entry(int index) const {
        return static_cast<TAddressIntegerObject*>(Items(index));
    }

    void AddRef(std::int32_t address, int kind);
    void AddRefRange(std::int32_t first, int count, int kind);
    // Takes one use of the kind away; an entry whose total falls below 1 is removed. A kind whose count
    // is already 0 leaves the entry as it is.
    void Release(std::int32_t address, int kind);
    void ReleaseRange(std::int32_t first, int count, int kind);
    // -1 when absent.
    int IndexOfAddress(std::int32_t address) const;
    // -1 for an index outside 0..Count-1.
    std::int32_t TotalAt(int index) const;

protected:
    void Notify(TObject* item, TListNotification action) override;

private:
    // The first index from start whose address is not smaller.
    int LowerBound(int start, std::int32_t address) const;
    // Each returns the index at which the next address's search continues.
    int AddRefFrom(int start, std::int32_t address, int kind);
    int ReleaseFrom(int start, std::int32_t address, int kind);
};

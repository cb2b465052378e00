// The shared dynamic-array types and constants.
#pragma once

#include "platform/ClassRef.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

// The shared dynamic-array types. They are Qt value types: a helper that must change the caller's array
// takes it by reference.
using TPointerArray = QList<void*>;
using TObjectArray = QList<TObject*>;
using TLongIntArray = QList<std::int32_t>;
using TIntegerArray = QList<std::int32_t>;
using TIntegerArrayArray = QList<TIntegerArray>;
using TStringArray = QStringList;
using TStringArrayArray = QList<TStringArray>;
// IPv4 addresses in host order (first octet in the most significant byte).
using TIPAddressArray = QList<std::uint32_t>;
using TClassArray = QList<const TClassRef*>;
using TBooleanArray = QList<bool>;

// Defined by the GUI layer.
struct TTreeNode;
struct TControlDetails;
using TTreeNodeArray = QList<TTreeNode*>;
using TControlDetailsArray = QList<TControlDetails*>;

// An address of a radio network with its mask and the network's identifier.
struct TNetworkAddressAndID {
    std::uint32_t Address = 0;
    std::uint32_t Mask = 0;
    QString ID;

    bool operator==(const TNetworkAddressAndID&) const = default;
};
using TNetworkAddressAndIDArray = QList<TNetworkAddressAndID>;

// Size constraints of a control; 0 means no constraint.
struct TSizeConstraints {
    std::int32_t MaxHeight = 0;
    std::int32_t MaxWidth = 0;
    std::int32_t MinHeight = 0;
    std::int32_t MinWidth = 0;
};

// Names of the control characters 0..31, index = character code.
inline constexpr std::array<const char*, 32> ControlCharNames = {
    "<nul>", "<soh>", "<stx>", "<etx>", "<eot>", "<enq>", "<ack>", "<bel>", "<bs>",  "<ht>",  "<lf>",
    "<vt>",  "<np>",  "<cr>",  "<so>",  "<si>",  "<dle>", "<dc1>", "<dc2>", "<dc3>", "<dc4>", "<nak>",
    "<syn>", "<etb>", "<can>", "<em>",  "<sub>", "<esc>", "<fs>",  "<gs>",  "<rs>",  "<us>"};

// Compares two items: negative when A sorts before B in ascending order, 0 when equal, positive after.
class TCallBackCompareObject : public TObject {
    T_DECLARE_CLASS(TCallBackCompareObject)
public:
    virtual int Compare(void* A, void* B) = 0;
};

// A sortable source that owns its items and knows its own order.
class TSortCallBackObject : public TCallBackCompareObject {
    T_DECLARE_CLASS(TSortCallBackObject)
public:
    virtual void* GetItem(int index) = 0;
    virtual bool Ascending() = 0;
    virtual int Count() = 0;
};

// The same comparison as an interface; not reference-counted.
class IItemCompare {
public:
    virtual ~IItemCompare() = default;
    virtual int Compare(void* A, void* B) = 0;
};

// User values handed unchanged to every call of a compare function or method.
using TSortUserValue = std::intptr_t;
using TSortCompareFunction = int (*)(void* A, void* B, TSortUserValue user1, TSortUserValue user2);
// A method bound to its object.
using TSortCompareMethod = std::function<int(void* A, void* B, TSortUserValue user1, TSortUserValue user2)>;

// Natural merge sorts. Each returns the index order (entry k = input position of the k-th item) and
// leaves the items where they are.
TLongIntArray SortIndexOfIntegers(const TIntegerArray& values, bool ascending);
TLongIntArray SortIndexByFunction(const TPointerArray& items, bool ascending, TSortCompareFunction compare,
                                  TSortUserValue user1, TSortUserValue user2);
TLongIntArray SortIndexByMethod(const TPointerArray& items, bool ascending, const TSortCompareMethod& compare,
                                TSortUserValue user1, TSortUserValue user2);
TLongIntArray SortIndexByCompareObject(const TPointerArray& items, bool ascending,
                                       TCallBackCompareObject& compare);
TLongIntArray SortIndexByCompareInterface(const TPointerArray& items, bool ascending, IItemCompare& compare);
TLongIntArray SortIndexBySortObject(TSortCallBackObject& sortObject);

// The method variant for a member function of an object.
template <class T>
TLongIntArray SortIndexByMethod(const TPointerArray& items, bool ascending, T& object,
                                int (T::*method)(void*, void*, TSortUserValue, TSortUserValue),
                                TSortUserValue user1, TSortUserValue user2) {
    return SortIndexByMethod(
        items, ascending,
        [&object, method](void* a, void* b, TSortUserValue u1, TSortUserValue u2) {
            return (object.*method)(a, b, u1, u2);
        },
        user1, user2);
}

// Entries base+0 .. base+count-1 (bytes); with a null base the numbers 0..count-1.
TPointerArray MakeOffsetPointerArray(int count, void* base = nullptr);

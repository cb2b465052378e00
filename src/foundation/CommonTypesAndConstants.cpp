/*
 * Sorts without moving the items: the sort functions return input positions in sorted order. They
 * differ in where the comparison comes from and share one natural merge sort, which grows a sorted
 * prefix by merging in one run after another. MakeOffsetPointerArray stands apart and builds a
 * list of consecutive addresses.
 */
#include "CommonTypesAndConstants.h"

#include <algorithm>
#include <utility>

T_DEFINE_CLASS(TCallBackCompareObject, TObject)
T_DEFINE_CLASS(TSortCallBackObject, TCallBackCompareObject)

namespace {

enum class TRunDirection { None, Rising, Falling };

// The natural merge sort over input positions. compare(a, b) compares the items at input positions a and
// b; length() gives the current item count (bounded by the buffers), ascending() the wanted order (asked
// once per run).
template <class Compare, class Length, class Ascending>
TLongIntArray NaturalMergeSortIndex(Compare compare, Length length, Ascending ascending) {
    const int size = std::max(length(), 0);
    // The count may change while a sort object is being asked, so it is clamped to the size the
    // buffers were made with.
    const auto count = [&] { return std::clamp(length(), 0, size); };
    TLongIntArray source(size);
    for (int k = 0; k < size; ++k)
        source[k] = k;
    // Must start as a full copy: a merge writes only up to runEnd, and after the swap the
    // positions behind it are read from this buffer.
    TLongIntArray dest = source;
    TLongIntArray* s = &source;
    TLongIntArray* d = &dest;

    int i = 0;
    while (i < count()) {
        const int runStart = i;
        int runEnd = i;
        TRunDirection direction = TRunDirection::None;
        while (i < count() - 1) {
            // Equal neighbours extend a run without giving it a direction. In a reversed run they
            // come out in reverse input order: ascending {2, 1, 1} gives 2, 1, 0.
            const int c = compare((*s)[i + 1], (*s)[i]);
            if (c < 0) {
                if (direction == TRunDirection::Rising)
                    break;
                direction = TRunDirection::Falling;
            } else if (c > 0) {
                if (direction == TRunDirection::Falling)
                    break;
                direction = TRunDirection::Rising;
            }
            ++i;
            runEnd = i;
        }
        i = runEnd + 1;

        const bool up = ascending();
        // The run's element r comes strictly before the prefix element p.
        const auto runFirst = [&](int p, int r) {
            // A tie is not "before", so the prefix element goes first.
            const int c = compare((*s)[p], (*s)[r]);
            return up ? c > 0 : c < 0;
        };
        // A run already in the wanted order is read forwards, an opposite one backwards. Ascending
        // {3, 1, 2} has the falling run 3, 1, read backwards as positions 1, 0; merging in the 2
        // gives 1, 2, 0.
        const bool forward = direction == TRunDirection::None || (direction == TRunDirection::Rising) == up;
        int k = 0;
        int p = 0;
        if (forward) {
            int r = runStart;
            while (p < runStart && r <= runEnd)
                (*d)[k++] = runFirst(p, r) ? (*s)[r++] : (*s)[p++];
            while (p < runStart)
                (*d)[k++] = (*s)[p++];
            while (r <= runEnd)
                (*d)[k++] = (*s)[r++];
        } else {
            int r = runEnd;
            while (p < runStart && r >= runStart)
                (*d)[k++] = runFirst(p, r) ? (*s)[r--] : (*s)[p++];
            while (p < runStart)
                (*d)[k++] = (*s)[p++];
            while (r >= runStart)
                (*d)[k++] = (*s)[r--];
        }
        // The merged prefix becomes the source of the next pass, so s holds the result when the
        // loop ends.
        std::swap(s, d);
    }
    return *s;
}

template <class Compare> TLongIntArray SortIndexOf(int n, bool ascending, Compare compare) {
    return NaturalMergeSortIndex(
        compare, [n] { return n; }, [ascending] { return ascending; });
}

} // namespace

TLongIntArray SortIndexOfIntegers(const TIntegerArray& values, bool ascending) {
    return SortIndexOf(int(values.size()), ascending, [&values](int a, int b) {
        // Comparing instead of subtracting avoids overflow for values far apart.
        return values[a] < values[b] ? -1 : (values[a] > values[b] ? 1 : 0);
    });
}

TLongIntArray SortIndexByFunction(const TPointerArray& items, bool ascending, TSortCompareFunction compare,
                                  TSortUserValue user1, TSortUserValue user2) {
    return SortIndexOf(int(items.size()), ascending,
                       [&](int a, int b) { return compare(items[a], items[b], user1, user2); });
}

TLongIntArray SortIndexByMethod(const TPointerArray& items, bool ascending, const TSortCompareMethod& compare,
                                TSortUserValue user1, TSortUserValue user2) {
    return SortIndexOf(int(items.size()), ascending,
                       [&](int a, int b) { return compare(items[a], items[b], user1, user2); });
}

TLongIntArray SortIndexByCompareObject(const TPointerArray& items, bool ascending,
                                       TCallBackCompareObject& compare) {
    return SortIndexOf(int(items.size()), ascending,
                       [&](int a, int b) { return compare.Compare(items[a], items[b]); });
}

TLongIntArray SortIndexByCompareInterface(const TPointerArray& items, bool ascending, IItemCompare& compare) {
    return SortIndexOf(int(items.size()), ascending,
                       [&](int a, int b) { return compare.Compare(items[a], items[b]); });
}

TLongIntArray SortIndexBySortObject(TSortCallBackObject& sortObject) {
    return NaturalMergeSortIndex(
        [&](int a, int b) {
            // Fetched in its own statement so that item a is requested before item b.
            void* itemA = sortObject.GetItem(a);
            return sortObject.Compare(itemA, sortObject.GetItem(b));
        },
        [&] { return sortObject.Count(); }, [&] { return sortObject.Ascending(); });
}

// Entries are one byte apart whatever base points to, so entry k less base gives k back. A
// negative count gives an empty list.
TPointerArray MakeOffsetPointerArray(int count, void* base) {
    const auto origin = reinterpret_cast<std::uintptr_t>(base);
    TPointerArray result(std::max(count, 0));
    for (int k = 0; k < result.size(); ++k)
        result[k] = reinterpret_cast<void*>(origin + std::uintptr_t(k));
    return result;
}

/*
 * Checks the index sorts, which return positions in sorted order and leave the values where they
 * are. One table of integers feeds six entry points: the direct one and those taking a function, a
 * method, a compare object, an interface or a sort object. Item pointers carry positions, so each
 * callback ends in Table::Compare, which looks up the values and logs the pair. Later tests use
 * that log to pin down the number and order of comparisons.
 */
#include "foundation/CommonTypesAndConstants.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The order holds positions: 3, 1, 2 ascending gives 1, 2, 0, because the smallest value stands at
// position 1.
struct IntCase {
    TIntegerArray values;
    bool ascending;
    TLongIntArray order;
};

// Items are positions into a shared value table (MakeOffsetPointerArray with a null base).
struct Table {
    TIntegerArray values;
    std::vector<std::pair<int, int>> calls;

    // The pointers are never dereferenced, only cast back to indexes. The sign of the difference
    // decides, so the difference must fit an int.
    int Compare(void* a, void* b) {
        const auto ia = int(reinterpret_cast<std::intptr_t>(a));
        const auto ib = int(reinterpret_cast<std::intptr_t>(b));
        calls.emplace_back(ia, ib);
        return values[ia] - values[ib];
    }
    // The checks prove that both user values arrive unswapped on each comparison.
    int CompareWithUser(void* a, void* b, TSortUserValue u1, TSortUserValue u2) {
        EXPECT_EQ(u1, 7);
        EXPECT_EQ(u2, -3);
        return Compare(a, b);
    }
};

class TableCompareObject : public TCallBackCompareObject {
public:
    explicit TableCompareObject(Table& t) : FTable(t) {}
    int Compare(void* a, void* b) override { return FTable.Compare(a, b); }

private:
    Table& FTable;
};

class TableCompareInterface : public IItemCompare {
public:
    explicit TableCompareInterface(Table& t) : FTable(t) {}
    int Compare(void* a, void* b) override { return FTable.Compare(a, b); }

private:
    Table& FTable;
};

class TableSortObject : public TSortCallBackObject {
public:
    TableSortObject(Table& t, bool ascending) : FTable(t), FAscending(ascending) {}
    int Compare(void* a, void* b) override { return FTable.Compare(a, b); }
    void* GetItem(int index) override { return reinterpret_cast<void*>(std::intptr_t(index)); }
    bool Ascending() override { return FAscending; }
    int Count() override { return int(FTable.values.size()); }

private:
    Table& FTable;
    bool FAscending;
};

// A plain function has no object through which to reach the table, so AllVariants must set this
// before it sorts.
Table* GTable = nullptr;
int CompareFunction(void* a, void* b, TSortUserValue u1, TSortUserValue u2) {
    return GTable->CompareWithUser(a, b, u1, u2);
}

// Every variant over the same values; each must give the integer variant's order.
std::vector<TLongIntArray> AllVariants(const TIntegerArray& values, bool ascending) {
    Table t{values, {}};
    GTable = &t;
    const TPointerArray items = MakeOffsetPointerArray(int(values.size()));
    TableCompareObject object(t);
    TableCompareInterface itf(t);
    TableSortObject sortObject(t, ascending);
    return {SortIndexOfIntegers(values, ascending),
            SortIndexByFunction(items, ascending, CompareFunction, 7, -3),
            SortIndexByMethod(items, ascending, t, &Table::CompareWithUser, 7, -3),
            SortIndexByCompareObject(items, ascending, object),
            SortIndexByCompareInterface(items, ascending, itf),
            SortIndexBySortObject(sortObject)};
}

} // namespace

TEST(Sorting, IndexOrderOfEveryVariant) {
    // Ties need care. Equal values keep their positions in 1, 3, 3, but 5, 3, 3, 1 ascending is
    // one falling run that is reversed whole, so the two 3s swap and the order is 3, 2, 1, 0.
    const IntCase cases[] = {
        {{}, true, {}},
        {{4}, false, {0}},
        {{3, 1, 2}, true, {1, 2, 0}},
        {{3, 1, 2}, false, {0, 2, 1}},
        {{2, 2, 2}, true, {0, 1, 2}},
        {{2, 2, 2}, false, {0, 1, 2}},
        {{5, 3, 3, 1}, true, {3, 2, 1, 0}},
        {{1, 3, 3, 5}, false, {3, 2, 1, 0}},
        {{1, 3, 3}, true, {0, 1, 2}},
        {{1, 4, 2, 5, 3}, true, {0, 2, 4, 1, 3}},
        {{3, 9, 3, 1}, true, {3, 0, 2, 1}},
    };
    for (const auto& c : cases) {
        for (const auto& order : AllVariants(c.values, c.ascending))
            EXPECT_EQ(order, c.order) << c.values.size() << " items, ascending " << c.ascending;
    }
}

TEST(Sorting, SortedInputCostsOneComparisonPerStep) {
    for (const bool ascending : {true, false}) {
        Table t{ascending ? TIntegerArray{1, 2, 2, 5, 8, 9} : TIntegerArray{9, 8, 5, 2, 2, 1}, {}};
        TableCompareObject object(t);
        const auto order = SortIndexByCompareObject(MakeOffsetPointerArray(6), ascending, object);
        EXPECT_EQ(order, (TLongIntArray{0, 1, 2, 3, 4, 5}));
        // Equal neighbours do not break the run, so six items need five comparisons and no merge.
        EXPECT_EQ(t.calls.size(), 5u);
    }
}

TEST(Sorting, ComparisonArgumentOrder) {
    // Cutting compares (later, earlier); merging compares (prefix element, run element).
    Table t{{2, 1, 3}, {}};
    TableCompareObject object(t);
    SortIndexByCompareObject(MakeOffsetPointerArray(3), true, object);
    // Value 1 is below 2, so positions 1 and 0 form a falling run, and the 3 at position 2 starts
    // another. The merge then checks 1 and 0 against 2, which makes four calls.
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 1}, {1, 2}, {0, 2}};
    EXPECT_EQ(t.calls, expected);
}

TEST(Sorting, SortObjectTakesItsOwnDirection) {
    Table t{{1, 3, 2}, {}};
    TableSortObject descending(t, false);
    EXPECT_EQ(SortIndexBySortObject(descending), (TLongIntArray{1, 2, 0}));
}

TEST(Sorting, OffsetPointerArray) {
    char buffer[4];
    const TPointerArray items = MakeOffsetPointerArray(3, buffer);
    EXPECT_EQ(items, (TPointerArray{buffer, buffer + 1, buffer + 2}));
    // A negative count yields an empty array.
    EXPECT_TRUE(MakeOffsetPointerArray(-2).isEmpty());
}

/*
 * Checks two lists: TObjectList, which keeps recently used objects in front and reports when a
 * limit is passed, and TAddressIntegerList, which keeps two use counts per address in ascending
 * order. TObjectList leaves its items to the caller here, so the tests declare them before the
 * list. TAddressIntegerList creates its entries itself and frees an entry as soon as both counts
 * are 0.
 */
#include "foundation/ObjectListObject.h"

#include "CountedItem.h"

#include <gtest/gtest.h>

#include <functional>

TEST(ObjectList, MostRecentlyUsedOrderAndLimit) {
    TCountedItem::Alive = 0;
    const auto items = MakeItems(QStringLiteral("abcdefghijk"));
    {
        TObjectList list;
        EXPECT_EQ(list.MaxCount(), 10);
        EXPECT_EQ(list.Last(), nullptr);
        for (const auto& item : items)
            list.Add(item.get());
        // Eleven items exceed the default limit of 10, yet none was dropped: the list only reports
        // the excess.
        EXPECT_TRUE(list.IsOverMaxCount());
        list.Delete(0);
        EXPECT_FALSE(list.IsOverMaxCount());
        // A limit of 0 means no limit, so the eleventh item added next is not reported.
        list.SetMaxCount(0);
        list.Add(items[0].get());
        EXPECT_FALSE(list.IsOverMaxCount());

        list.Insert(3, items[4].get());
        // 'e' is listed twice by now, at 3 and 4. Moving it to the front merges both entries into
        // one.
        list.MoveToFront(items[4].get());
        EXPECT_EQ(ItemNames(list), QStringLiteral("ebcdfghijka"));
        EXPECT_EQ(list.Last(), items[0].get());
        list.RemoveAll(items[4].get());
        EXPECT_EQ(list.IndexOf(items[4].get()), -1);
        list.Clear();
    }
    EXPECT_EQ(TCountedItem::Alive, 11);
}

TEST(ObjectList, ArraysAndClassSelection) {
    TCountedItem a(QLatin1Char('a')), c(QLatin1Char('c'));
    TCountedOther b(QLatin1Char('b')), d(QLatin1Char('d'));
    TObjectList list;
    int added = 0;
    list.SetOnNotify(
        [&added](TObject*, TListNotification action) { added += action == TListNotification::Added; });
    list.InsertArray(0, {&a, &d});
    // Goes between 'a' and 'd' in the given order, with one Added notice per item.
    list.InsertArray(1, {&b, &c});
    EXPECT_EQ(ItemNames(list), QStringLiteral("abcd"));
    EXPECT_EQ(added, 4);
    EXPECT_EQ(list.ToPointerArray(), TPointerArray({&a, &b, &c, &d}));
    EXPECT_EQ(list.GetObjectsOfClass(TCountedOther::ClassRef()), TObjectArray({&b, &d}));
    // Objects of derived classes are selected too, so all four match.
    EXPECT_EQ(list.GetObjectsOfClass(TCountedItem::ClassRef()).size(), 4);
}

TEST(AddressIntegerList, CountsUsesPerAddress) {
    using Step = std::function<void(TAddressIntegerList&)>;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* entries; // "address:count0/count1" in list order
    };
    const auto add = [](int address, int kind) {
        // Captures by value, because the returned step runs after address and kind are gone.
        return [=](TAddressIntegerList& l) { l.AddRef(address, kind); };
    };
    const auto release = [](int address, int kind) {
        return [=](TAddressIntegerList& l) { l.Release(address, kind); };
    };
    // Ranges are given as first address and length: ReleaseRange(9, 4, 1) covers 9 to 12. It skips
    // the absent 9, removes 10 and 11, whose only use ends, and leaves 12 its use of kind 0. Only
    // kinds 0 and 1 have an effect, and a count at 0 stays there. A range starting at 2147483646
    // stops after two addresses instead of overflowing.
    const Case cases[] = {
        {"two uses, one release", {add(40001, 1), add(40001, 1), release(40001, 1)}, "40001:0/1"},
        {"second release removes", {add(40001, 1), add(40001, 1), release(40001, 1), release(40001, 1)}, ""},
        {"range on empty list", {[](auto& l) { l.AddRefRange(10, 3, 1); }}, "10:0/1 11:0/1 12:0/1"},
        {"ascending order", {add(30, 0), add(10, 1), add(20, 0), add(10, 0)}, "10:1/1 20:1/0 30:1/0"},
        {"range over existing entries",
         {add(11, 0), add(14, 0), [](auto& l) { l.AddRefRange(10, 3, 1); }},
         "10:0/1 11:1/1 12:0/1 14:1/0"},
        {"release range",
         {[](auto& l) { l.AddRefRange(10, 4, 1); }, add(12, 0), [](auto& l) { l.ReleaseRange(9, 4, 1); }},
         "12:1/0 13:0/1"},
        {"release of an absent address", {add(5, 0), release(6, 0)}, "5:1/0"},
        {"other kinds do nothing",
         {add(5, 2), add(6, 0), release(6, -1), [](auto& l) { l.AddRefRange(1, 2, 3); },
          [](auto& l) { l.ReleaseRange(6, 1, 2); }},
         "6:1/0"},
        {"release of a kind at 0 keeps the other count", {add(7, 1), release(7, 0), release(7, 0)}, "7:0/1"},
        {"release of a kind at 0 does not go negative", {add(7, 1), release(7, 0), add(7, 0)}, "7:1/1"},
        {"range ends at the largest address",
         {[](auto& l) { l.AddRefRange(2147483646, 5, 0); }},
         "2147483646:1/0 2147483647:1/0"},
    };
    for (const Case& c : cases) {
        TAddressIntegerList list;
        for (const Step& step : c.steps)
            step(list);
        QStringList entries;
        for (int i = 0; i < list.Count(); ++i) {
            const TAddressIntegerObject* e = list.Entry(i);
            entries << QStringLiteral("%1:%2/%3").arg(e->Address()).arg(e->Count(0)).arg(e->Count(1));
            EXPECT_EQ(list.TotalAt(i), e->Count(0) + e->Count(1)) << c.name;
        }
        EXPECT_EQ(entries.join(QLatin1Char(' ')), QLatin1String(c.entries)) << c.name;
    }
}

TEST(AddressIntegerList, LookupAndOwnership) {
    auto list = std::make_unique<TAddressIntegerList>();
    list->AddRefRange(10, 3, 0);
    list->AddRef(20, 1);
    EXPECT_EQ(list->IndexOfAddress(11), 1);
    EXPECT_EQ(list->IndexOfAddress(15), -1);
    EXPECT_EQ(list->IndexOfAddress(99), -1);
    // An index outside the 4 entries gives -1, which no sum of counts can be.
    EXPECT_EQ(list->TotalAt(-1), -1);
    EXPECT_EQ(list->TotalAt(4), -1);

    const TAddressIntegerObject* released = list->Entry(0);
    const TAddressIntegerObject* kept = list->Entry(3);
    // Ends the only use of address 10, so its entry is freed at once; the others live until the
    // list goes.
    list->Release(10, 0);
    EXPECT_FALSE(LiveInstances::IsAlive(released));
    EXPECT_TRUE(LiveInstances::IsAlive(kept));
    list.reset();
    EXPECT_FALSE(LiveInstances::IsAlive(kept));
}

/*
 * Exercises TListBase, a pointer list that frees its items only while the mode set by
 * SetOwnsObjects(true) is on. Tests fill a list with one-letter TCountedItem objects, act on it,
 * then compare the order through ItemNames and the live objects through the shared static counter
 * TCountedItem::Alive, which the fixture resets before each test. FillOwned needs a list that
 * already owns its items, while Fill lends items from a vector declared before the list. The sort
 * tests run the same cases through every entry of SortVariants.
 */
#include "foundation/ListBaseObject.h"

#include "CountedItem.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ListBase : public testing::Test {
protected:
    void SetUp() override { TCountedItem::Alive = 0; }

    // Hands new items to a list that owns them.
    static void FillOwned(TListBase& list, const QString& names) {
        // release() makes the list the sole holder of each item, so without owns mode switched on
        // beforehand the items would leak.
        for (auto& item : MakeItems(names))
            list.Add(item.release());
    }
    static void Fill(TListBase& list, const std::vector<std::unique_ptr<TCountedItem>>& items) {
        for (const auto& item : items)
            list.Add(item.get());
    }
};

int CompareNames(void* a, void* b) {
    // QChar codes are 16 bits wide, so the int difference cannot overflow: 'a' against 'c' gives
    // 97 - 99 = -2, which sorts 'a' first.
    return static_cast<TCountedItem*>(a)->Name.unicode() - static_cast<TCountedItem*>(b)->Name.unicode();
}

int CompareNamesWithUserValues(void* a, void* b, TSortUserValue user1, TSortUserValue user2) {
    // Both user values must reach each comparison unchanged and in this order; 7 and -9 are what
    // SortVariants passes in.
    EXPECT_EQ(user1, 7);
    EXPECT_EQ(user2, -9);
    return CompareNames(a, b);
}

class TNameCompareObject : public TCallBackCompareObject {
public:
    int Compare(void* a, void* b) override { return CompareNames(a, b); }
};

class TNameCompareInterface : public IItemCompare {
public:
    int Compare(void* a, void* b) override { return CompareNames(a, b); }
};

using SortCall = std::function<void(TListBase&, int start, bool ascending)>;

struct SortVariant {
    const char* name;
    SortCall sort;
};

const SortVariant SortVariants[] = {
    {"function", [](TListBase& l, int start,
                    bool asc) { l.SortByFunction(start, asc, CompareNamesWithUserValues, 7, -9); }},
    {"method", [](TListBase& l, int start,
                  bool asc) { l.SortByMethod(start, asc, CompareNamesWithUserValues, 7, -9); }},
    {"compare object",
     [](TListBase& l, int start, bool asc) {
         TNameCompareObject compare;
         l.SortByCompareObject(start, asc, compare);
     }},
    {"compare interface",
     [](TListBase& l, int start, bool asc) {
         TNameCompareInterface compare;
         l.SortByCompareInterface(start, asc, compare);
     }},
};

// Accepts the vowels and keeps the names of the rejected items.
class TVowelList : public TListBase {
public:
    QString Rejected;
    bool Accepts(TObject* item) override { return QStringLiteral("aeiou").contains(Name(item)); }
    void RejectItem(TObject* item) override { Rejected += Name(item); }

private:
    static QChar Name(TObject* item) { return static_cast<TCountedItem*>(item)->Name; }
};

class THookedList : public TListBase {
public:
    using TListBase::TListBase;
    // A virtual call made inside the base constructor cannot reach the override below, so a count
    // of 1 means InitList ran after the object was fully built.
    int InitCalls = 0;

protected:
    void InitList() override { ++InitCalls; }
};

} // namespace

TEST_F(ListBase, MoveRange) {
    struct Case {
        int from, count, to;
        bool moved;
        const char* result;
    };
    // The target index counts with the block taken out: {0, 2, 3} lifts "ab" from "cde" and
    // inserts it at 3. {0, 2, 4} gives the same result, because only 3 items remain and the block
    // lands at the end. The move is refused and the order kept when the target equals the start,
    // when the block is the whole list, or when an index or 4 + 2 = 6 leaves the 5 items.
    const Case cases[] = {
        {0, 2, 3, true, "cdeab"},  {3, 2, 0, true, "deabc"},  {1, 1, 4, true, "acdeb"},
        {0, 2, 4, true, "cdeab"},  {4, 1, 0, true, "eabcd"},  {0, 5, 1, false, "abcde"},
        {2, 2, 2, false, "abcde"}, {4, 2, 0, false, "abcde"}, {-1, 1, 0, false, "abcde"},
        {5, 1, 0, false, "abcde"}, {0, 1, 5, false, "abcde"}, {0, 1, -1, false, "abcde"},
    };
    for (const Case& c : cases) {
        const auto items = MakeItems(QStringLiteral("abcde"));
        TListBase list;
        Fill(list, items);
        EXPECT_EQ(list.MoveRange(c.from, c.count, c.to), c.moved) << c.from << "," << c.count << "," << c.to;
        EXPECT_EQ(ItemNames(list), QLatin1String(c.result)) << c.from << "," << c.count << "," << c.to;
    }
}

TEST_F(ListBase, OwnsObjectsFreesDeletedItemsOnly) {
    auto list = std::make_unique<TListBase>();
    list->SetOwnsObjects(true);
    FillOwned(*list, QStringLiteral("ecadbfg"));
    ASSERT_EQ(TCountedItem::Alive, 7);

    list->Delete(0);
    EXPECT_EQ(TCountedItem::Alive, 6);
    // Extract gives 'c' back unfreed, so the count stays at 6 and the unique_ptr becomes its
    // owner.
    const std::unique_ptr<TObject> extracted(list->Extract(list->Items(0)));
    EXPECT_EQ(TCountedItem::Alive, 6);
    list->Remove(list->Items(0));
    EXPECT_EQ(TCountedItem::Alive, 5);
    EXPECT_EQ(ItemNames(*list), QStringLiteral("dbfg"));

    for (const SortVariant& v : SortVariants)
        v.sort(*list, 0, false);
    // The four descending sorts left "gfdb"; lifting 'g' out and inserting it at 2 makes "fdgb",
    // with nothing freed.
    EXPECT_TRUE(list->MoveRange(0, 1, 2));
    EXPECT_EQ(ItemNames(*list), QStringLiteral("fdgb"));
    EXPECT_EQ(TCountedItem::Alive, 5);

    // Frees 'd' and 'g'. The 3 left are 'f', 'b' and the extracted 'c', which alone survives the
    // list.
    list->DeleteRange(1, 2);
    EXPECT_EQ(TCountedItem::Alive, 3);
    list.reset();
    EXPECT_EQ(TCountedItem::Alive, 1);
}

TEST_F(ListBase, FreeingOperationsInOwnsModeFreeEachItemOnce) {
    struct Case {
        const char* name;
        std::function<void(TListBase&)> act;
        int count;
    };
    // In owns mode the class argument does not spare an item: 'b' is freed on removal even when
    // TCountedOther is asked for. Freeing it twice would push Alive below Count.
    const Case cases[] = {
        {"DeleteAndFreeIfClass", [](TListBase& l) { l.DeleteAndFreeIfClass(1, TCountedItem::ClassRef()); },
         2},
        {"DeleteAndFreeIfClass of another class",
         [](TListBase& l) { l.DeleteAndFreeIfClass(1, TCountedOther::ClassRef()); }, 2},
        {"DeleteAndFree", [](TListBase& l) { l.DeleteAndFree(0); }, 2},
        {"DeleteAllOfClass", [](TListBase& l) { l.DeleteAllOfClass(TCountedItem::ClassRef()); }, 0},
        {"ClearAndFree", [](TListBase& l) { l.ClearAndFree(); }, 0},
        {"Clear", [](TListBase& l) { l.Clear(); }, 0},
    };
    for (const Case& c : cases) {
        {
            TListBase list;
            list.SetOwnsObjects(true);
            FillOwned(list, QStringLiteral("abc"));
            c.act(list);
            EXPECT_EQ(list.Count(), c.count) << c.name;
            EXPECT_EQ(TCountedItem::Alive, c.count) << c.name;
        }
        EXPECT_EQ(TCountedItem::Alive, 0) << c.name;
    }
}

TEST_F(ListBase, FreeingOperationsWithoutOwnsModeFreeByClass) {
    TListBase list;
    list.Add(new TCountedItem(QLatin1Char('a')));
    list.Add(new TCountedOther(QLatin1Char('b')));
    list.Add(new TCountedItem(QLatin1Char('c')));
    list.Add(nullptr);

    list.DeleteAndFreeIfClass(list.Count(), TObject::ClassRef());
    list.DeleteAndFreeIfClass(-1, TObject::ClassRef());
    EXPECT_EQ(list.Count(), 4);

    list.DeleteAndFreeIfClass(3, TObject::ClassRef());
    EXPECT_EQ(list.Count(), 3);

    // DeleteAllOfClass empties the whole list but frees only 'b', the one TCountedOther. 'a' and
    // 'c' would leak unless the test took them over first.
    const std::unique_ptr<TObject> keptA(list.Items(0)), keptC(list.Items(2));
    list.DeleteAllOfClass(TCountedOther::ClassRef());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(TCountedItem::Alive, 2);

    list.Add(new TCountedItem(QLatin1Char('d')));
    list.Add(new TCountedItem(QLatin1Char('e')));
    list.DeleteAndFree(0);
    EXPECT_EQ(TCountedItem::Alive, 3);
    list.ClearAndFree();
    EXPECT_EQ(TCountedItem::Alive, 2);
}

TEST_F(ListBase, RemoveAllInOwnsModeFreesAnItemListedTwiceOnce) {
    TListBase list;
    list.SetOwnsObjects(true);
    FillOwned(list, QStringLiteral("ab"));
    TObject* const a = list.Items(0);
    list.Add(a);
    list.Insert(1, a);
    // The list is "aaba" here, three entries for one object. All of them must go, yet 'a' may be
    // freed only once.
    list.RemoveAll(a);
    EXPECT_EQ(ItemNames(list), QStringLiteral("b"));
    EXPECT_EQ(TCountedItem::Alive, 1);
}

TEST_F(ListBase, RemoveAllDeletesEveryEntryWithoutFreeing) {
    const auto items = MakeItems(QStringLiteral("ab"));
    // Outlives the list, whose destruction notifies too.
    int deleted = 0;
    TListBase list;
    list.SetOnNotify(
        [&deleted](TObject*, TListNotification action) { deleted += action == TListNotification::Deleted; });
    Fill(list, items);
    list.Add(items[0].get());
    list.Insert(1, items[0].get());
    // Drops entries 0, 1 and 3 of "aaba" with one Deleted notice each; the vector still owns both
    // objects.
    list.RemoveAll(items[0].get());
    EXPECT_EQ(ItemNames(list), QStringLiteral("b"));
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(TCountedItem::Alive, 2);
}

TEST_F(ListBase, SortsOrderFromTheStartIndexWithoutNotifying) {
    struct Case {
        int start;
        bool ascending;
        const char* result;
    };
    // Items before the start keep their places: with start 3, "ecadb" has only "db" sorted, giving
    // "ecabd". A negative start works as 0, and a start at the last index or beyond changes
    // nothing.
    const Case cases[] = {
        {0, true, "abcde"},  {0, false, "edcba"}, {3, true, "ecabd"}, {3, false, "ecadb"},
        {-4, true, "abcde"}, {4, true, "ecadb"},  {9, true, "ecadb"},
    };
    for (const SortVariant& v : SortVariants)
        for (const Case& c : cases) {
            TListBase list;
            list.SetOwnsObjects(true);
            FillOwned(list, QStringLiteral("ecadb"));
            // A new handler switches freeing off, so the wrapper counts each notice and forwards
            // it to this saved one, which keeps the list behaving as an owner during the sort.
            const TListNotifyEvent owner = list.OnNotify();
            int notified = 0;
            list.SetOnNotify([&](TObject* item, TListNotification action) {
                ++notified;
                owner(item, action);
            });
            v.sort(list, c.start, c.ascending);
            EXPECT_EQ(ItemNames(list), QLatin1String(c.result))
                << v.name << " " << c.start << " " << c.ascending;
            EXPECT_EQ(notified, 0) << v.name;
            EXPECT_EQ(TCountedItem::Alive, 5) << v.name;
            // Puts the freeing handler back before the list goes. The wrapper refers to locals
            // declared after the list, which die before it, while the list's destruction still
            // notifies.
            list.SetOwnsObjects(true);
        }
    EXPECT_EQ(TCountedItem::Alive, 0);
}

TEST_F(ListBase, SortsOfShortListsDoNothing) {
    for (const SortVariant& v : SortVariants) {
        TListBase list;
        v.sort(list, 0, true);
        list.SetOwnsObjects(true);
        FillOwned(list, QStringLiteral("a"));
        v.sort(list, 0, true);
        EXPECT_EQ(ItemNames(list), QStringLiteral("a")) << v.name;
    }
}

TEST_F(ListBase, InsertAndRangeOperations) {
    const auto items = MakeItems(QStringLiteral("abcdexy"));
    TCountedItem* const x = items[5].get();
    TCountedItem* const y = items[6].get();
    struct Case {
        const char* name;
        std::function<QString(TListBase&)> act;
        const char* result;
        const char* answer;
    };
    // Every case starts from a fresh "abcde" without x and y. Calls that return nothing yield an
    // empty QString through the comma operator, so all fit one signature.
    const Case cases[] = {
        {"InsertItem inside", [&](TListBase& l) { return QString::number(l.InsertItem(1, x)); }, "axbcde",
         "1"},
        {"InsertItem at Count appends", [&](TListBase& l) { return QString::number(l.InsertItem(5, x)); },
         "abcdex", "5"},
        {"InsertItem below 0 appends", [&](TListBase& l) { return QString::number(l.InsertItem(-1, x)); },
         "abcdex", "5"},
        {"AddIfAbsent present", [&](TListBase& l) { return QString::number(l.AddIfAbsent(l.Items(3))); },
         "abcde", "3"},
        {"AddIfAbsent absent", [&](TListBase& l) { return QString::number(l.AddIfAbsent(y)); }, "abcdey",
         "5"},
        {"GetRange clipped",
         [&](TListBase& l) {
             // Five items are asked for from index 3 but only 'd' and 'e' are left, hence "2e".
             return QString::number(l.GetRange(3, 5).size()) +
                    (l.GetRange(3, 5)[1] == l.Items(4) ? "e" : "?");
         },
         "abcde", "2e"},
        {"GetRange past the end", [&](TListBase& l) { return QString::number(l.GetRange(5, 2).size()); },
         "abcde", "0"},
        {"InsertArray",
         [&](TListBase& l) {
             return l.InsertArray(1, {x, y}), QString();
         },
         "axybcde", ""},
        {"InsertArray at Count", [&](TListBase& l) { return l.InsertArray(5, {x}), QString(); }, "abcdex",
         ""},
        {"DeleteRange", [&](TListBase& l) { return l.DeleteRange(1, 3), QString(); }, "ae", ""},
        {"ToPointerArray",
         [&](TListBase& l) { return QString::number(l.ToPointerArray() == l.GetRange(0, l.Count())); },
         "abcde", "1"},
    };
    for (const Case& c : cases) {
        TListBase list;
        for (int i = 0; i < 5; ++i)
            list.Add(items[static_cast<std::size_t>(i)].get());
        EXPECT_EQ(c.act(list), QLatin1String(c.answer)) << c.name;
        EXPECT_EQ(ItemNames(list), QLatin1String(c.result)) << c.name;
    }
}

TEST_F(ListBase, RangeOperationsOutsideTheListRaiseListError) {
    const auto items = MakeItems(QStringLiteral("ab"));
    TListBase list;
    Fill(list, items);
    // With 2 items, 1 + 2 = 3 runs past the end, and DeleteRange throws where GetRange would clip.
    // Inserting is allowed up to index Count, so 3 is one too far. A negative start is not clipped
    // either.
    EXPECT_THROW(list.DeleteRange(1, 2), EListError);
    EXPECT_THROW(list.InsertArray(3, {items[0].get()}), EListError);
    EXPECT_THROW(list.GetRange(-1, 2), EListError);
}

TEST_F(ListBase, AssignFilteredClearsThenAcceptsOrRejects) {
    const auto items = MakeItems(QStringLiteral("abcdex"));
    TListBase source;
    for (int i = 0; i < 5; ++i)
        source.Add(items[static_cast<std::size_t>(i)].get());
    TVowelList target;
    // 'x' must vanish without showing up in Rejected: clearing does not pass old items through the
    // filter.
    target.Add(items[5].get());
    target.AssignFiltered(source);
    EXPECT_EQ(ItemNames(target), QStringLiteral("ae"));
    EXPECT_EQ(target.Rejected, QStringLiteral("bcd"));

    TListBase all;
    IListFilter& filter = all;
    filter.BeginAssign();
    all.AssignFiltered(source);
    EXPECT_EQ(ItemNames(all), QStringLiteral("abcde"));
}

TEST_F(ListBase, ConstructorsKeepTheOwnerAndRunInitList) {
    TCountedItem owner(QLatin1Char('o'));
    {
        const auto owned = TListBase::CreateOwned<THookedList>(&owner);
        EXPECT_EQ(owned->Owner(), &owner);
        EXPECT_EQ(owned->InitCalls, 1);
        owned->SetOwnsObjects(true);
    }
    // Only 'o' is left to count: owns mode covers the items of a list, not its owner.
    EXPECT_EQ(TCountedItem::Alive, 1);
    const auto plain = TListBase::Create();
    EXPECT_EQ(plain->Owner(), nullptr);
    EXPECT_FALSE(plain->IsOwnsObjects());
}

TEST_F(ListBase, OwnsObjectsLastsWhileItsHandlerIsInstalled) {
    TListBase list;
    list.SetOwnsObjects(true);
    EXPECT_TRUE(list.IsOwnsObjects());
    EXPECT_TRUE(static_cast<bool>(list.OnNotify()));
    // The mode is tied to this handler: installing another one ends it, and putting the saved copy
    // back restores it.
    const TListNotifyEvent freeing = list.OnNotify();
    list.SetOnNotify([](TObject*, TListNotification) {});
    EXPECT_FALSE(list.IsOwnsObjects());
    list.SetOnNotify(freeing);
    EXPECT_TRUE(list.IsOwnsObjects());
    list.SetOwnsObjects(true);
    list.SetOwnsObjects(false);
    EXPECT_FALSE(list.IsOwnsObjects());
    EXPECT_FALSE(static_cast<bool>(list.OnNotify()));
}

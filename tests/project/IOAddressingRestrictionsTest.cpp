/*
 * Checks the tables that say which register addresses allow which data type, direction and
 * alignment. The built-in lists exist as one process-wide set, owned by a TBuiltInRestrictionLists
 * object or by the application context, and free getter functions hand out arrays from it, so a
 * set must be alive before a getter is called. Searches, filters and sorts then work on those
 * arrays, and row order matters because ranges overlap and the first match wins. The last group of
 * tests builds the same kind of list from an XML definition and checks its defaults and errors.
 */
#include "project/IOAddressingRestrictions.h"

#include "definitions/XMLReferenceClassRegistry.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "shell/ApplicationContext.h"

#include "common/Fixtures.h"
#include "common/Raised.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A range as the tests expect it: type and direction as numbers, flags as "O", "E", "C" letters.
struct TExpectedRange {
    int First;
    int Last;
    TDataType Type;
    // 0 stands for both directions, 1 for input and 2 for output.
    int Direction;
    const char* Flags; // O odd, E even, C even count
    const char* Description;
    const char* Hint;
};

// The two overloads write a real and an expected range in the same layout, so that one text
// comparison covers seven properties and a failure prints both rows. A change to one format has to
// be made in the other.
std::string Describe(const TIOAddressRestrictionRange& r) {
    QString flags;
    if (r.OddReq())
        flags += 'O';
    if (r.EvenReq())
        flags += 'E';
    if (r.EvenCountReq())
        flags += 'C';
    return QStringLiteral("%1-%2 t%3 d%4 [%5] \"%6\" \"%7\"")
        .arg(r.First())
        .arg(r.Last())
        .arg(int(r.Type()))
        .arg(int(r.Direction()))
        .arg(flags, r.Description(), r.Hint())
        .toStdString();
}

std::string Describe(const TExpectedRange& e) {
    return QStringLiteral("%1-%2 t%3 d%4 [%5] \"%6\" \"%7\"")
        .arg(e.First)
        .arg(e.Last)
        .arg(int(e.Type))
        .arg(e.Direction)
        .arg(QString::fromLatin1(e.Flags), QString::fromUtf8(e.Description), QString::fromUtf8(e.Hint))
        .toStdString();
}

class BuiltInRangesTest : public testing::Test {
protected:
    // Built anew before each test and destroyed after it. The getters raise without it, even in
    // tests that never name this member.
    TBuiltInRestrictionLists Lists;
};

} // namespace

TEST_F(BuiltInRangesTest, EveryListHasItsRowsInTheStartUpOrder) {
    struct TCase {
        // Kept as a reference because the test compares addresses: a class is identified by its
        // one class object, not by its name.
        const TClassRef& Class;
        int Count;
        // Two rows of each list are compared in full, picked by position; the remaining rows are
        // covered only by the count.
        int FirstIndex;
        TExpectedRange First;
        int SecondIndex;
        TExpectedRange Second;
    };
    // The cases stand in the order in which the set builds its lists, since the loop pairs them by
    // index. Some neighbouring rows share their addresses: in the fail-safe list rows 3 and 4 both
    // span 36017 to 36040, once as words in both directions and once as 32-bit inputs. Swapping
    // such rows would change what a search finds first.
    const std::vector<TCase> cases = {
        {TBlockRestrictions0List::ClassRef(),
         1,
         0,
         {0, 65535, DT_NotDefined, 0, "", "General IO", ""},
         0,
         {0, 65535, DT_NotDefined, 0, "", "General IO", ""}},
        {TBlockRestrictionsModbusList::ClassRef(),
         4,
         0,
         {1, 9999, DT_Bit, 2, "", "Output Coils", ""},
         2,
         {30001, 39999, DT_Word, 1, "", "Input Registers", ""}},
        {TBlockRestrictionsModbusReadList::ClassRef(),
         4,
         1,
         {10501, 19999, DT_Bit, 1, "", "Input Bits", ""},
         3,
         {40001, 49999, DT_Word, 2, "", "Output Registers", ""}},
        {TD8BlockRestrictionsModbusTCPWriteList::ClassRef(),
         12,
         1,
         {501, 3000, DT_Bit, 2, "", "Gen Digital O/P", "Output coils and bits storage"},
         6,
         {36001, 36040, DT_DWord, 1, "OC", "Analogue Inputs (32 Bit)",
          "Local pulsed inputs and 32 bit word spare"}},
        {TD8BlockRestrictionsModbusTCPReadList::ClassRef(),
         10,
         4,
         {36009, 36040, DT_DWord, 1, "OC", "Gen Analogue I/P (32 Bit)",
          "Local pulsed inputs and 32 bit word spare"},
         5,
         {38033, 38040, DT_DFloat, 1, "OC", "Gen Analogue I/P (Floating Point)",
          "Floating point values for local analogue inputs and spares"}},
        {TD8BlockRestrictions1List::ClassRef(),
         10,
         2,
         {10501, 12500, DT_Bit, 0, "", "Gen Digital I/P", "Input bits, signals bits storage"},
         8,
         {46001, 46040, DT_DWord, 2, "O", "Analogue Outputs (32 Bit)",
          "Local Pulsed Output and 32 bit word spares"}},
        {TD8BlockRestrictions1Type1List::ClassRef(),
         8,
         5,
         {36001, 36040, DT_DWord, 1, "O", "Analogue Inputs (32 Bit)",
          "Local pulsed inputs and 32 bit word spare"},
         6,
         {40001, 42500, DT_Word, 2, "", "Analogue Outputs",
          "Holding Registers (analogue/word outputs) and word storage"}},
        {TD8BlockRestrictions2List::ClassRef(),
         9,
         1,
         {10001, 12500, DT_Bit, 1, "", "Digital Inputs", "Input bits, signals bits storage"},
         8,
         {48001, 48040, DT_DFloat, 2, "OC", "Analogue Outputs (Floating Point)",
          "Local Analogue outputs and spare floating point values"}},
        {TD8BlockRestrictions2FailSafeList::ClassRef(),
         9,
         3,
         {36017, 36040, DT_Word, 0, "", "Gen Analogue I/P", "Analogue inputs and word storage"},
         4,
         {36017, 36040, DT_DWord, 1, "OC", "Gen Analogue I/P (32 Bit)",
          "Local pulsed inputs and 32 bit word spare"}},
        {TD8BlockRestrictions3List::ClassRef(),
         7,
         0,
         {30001, 32500, DT_Word, 1, "", "Analogue Inputs", "Analogue inputs and word storage"},
         3,
         {38001, 38040, DT_DFloat, 1, "OC", "Analogue Inputs (Floating Point)",
          "Floating point values for local analogue inputs and spares"}},
        {TD8BlockRestrictionsForceMappingMeshList::ClassRef(),
         2,
         0,
         {1, 3000, DT_Bit, 2, "", "Digital Outputs", "Output coils and bits storage"},
         1,
         {10501, 12500, DT_Bit, 1, "", "Gen Digital I/P", "Input bits, signals bits storage"}},
        {TD8BlockRestrictionsModbusTCPFailRegisterList::ClassRef(),
         4,
         2,
         {30501, 32500, DT_Word, 0, "", "Gen Analogue I/P", "Analogue inputs and word storage"},
         3,
         {40001, 42500, DT_Word, 2, "", "Analogue Outputs",
          "Holding Registers (analogue/word outputs) and word storage"}},
    };
    // The sizes must agree before the loop, which uses one index for both.
    ASSERT_EQ(Lists.Lists().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Class.ClassName().toStdString());
        const TIOAddressRestrictionRangeList& list = *Lists.Lists()[i];
        EXPECT_EQ(&list.ClassType(), &c.Class);
        // Finding by class must return the very object held in the set, not an equal one.
        EXPECT_EQ(&TBuiltInRestrictionLists::Find(c.Class), &list);
        const TIOAddressRestrictionRangeArray ranges = list.GetRanges();
        // Stops the test on a wrong count, because the positions used below might otherwise lie
        // outside the array.
        ASSERT_EQ(ranges.size(), c.Count);
        EXPECT_EQ(Describe(*ranges.at(c.FirstIndex)), Describe(c.First));
        EXPECT_EQ(Describe(*ranges.at(c.SecondIndex)), Describe(c.Second));
        // No built-in range asks for an even start address; where alignment is demanded, it is an
        // odd one.
        for (const TIOAddressRestrictionRange* range : ranges)
            EXPECT_FALSE(range->EvenReq());
    }
}

TEST_F(BuiltInRangesTest, GettersHandOutCopiesOfTheSharedArrays) {
    struct TCase {
        TIOAddressRestrictionRangeArray (*Getter)();
        const TClassRef& Class;
    };
    // Nine of the twelve lists are covered here. The Modbus read list, the Type1 variant and
    // TD8BlockRestrictions2List are not in this table.
    const std::vector<TCase> cases = {
        {GetBlockRestrictions0Ranges, TBlockRestrictions0List::ClassRef()},
        {GetBlockRestrictionsModbusRanges, TBlockRestrictionsModbusList::ClassRef()},
        {GetD8ModbusTCPWriteRanges, TD8BlockRestrictionsModbusTCPWriteList::ClassRef()},
        {GetD8ModbusTCPReadRanges, TD8BlockRestrictionsModbusTCPReadList::ClassRef()},
        {GetD8BlockRestrictions1Ranges, TD8BlockRestrictions1List::ClassRef()},
        {GetD8FailSafeRanges, TD8BlockRestrictions2FailSafeList::ClassRef()},
        {GetD8BlockRestrictions3Ranges, TD8BlockRestrictions3List::ClassRef()},
        {GetD8ForceMappingMeshRanges, TD8BlockRestrictionsForceMappingMeshList::ClassRef()},
        {GetD8ModbusTCPFailRegisterRanges, TD8BlockRestrictionsModbusTCPFailRegisterList::ClassRef()},
    };
    for (const TCase& c : cases) {
        TIOAddressRestrictionRangeArray copy = c.Getter();
        // The arrays hold pointers, so equality means the same range objects in the same order.
        // What is copied is the array, not the ranges, which stay with the set.
        EXPECT_EQ(copy, TBuiltInRestrictionLists::Find(c.Class).GetRanges())
            << c.Class.ClassName().toStdString();
        copy.clear();
        // A second call must still deliver the rows after the first copy was emptied.
        EXPECT_FALSE(c.Getter().isEmpty());
    }
}

TEST_F(BuiltInRangesTest, SearchesFindTheFirstRangeInOrder) {
    const TIOAddressRestrictionRangeArray failSafe = GetD8FailSafeRanges();
    // Address 36020 lies in rows 3 and 4. A search from 0 stops at the word row; to reach the
    // 32-bit row it has to start behind that, at 4.
    EXPECT_EQ(IndexOfRestrictionRange(failSafe, 36020, 0), 3);
    EXPECT_EQ(failSafe.at(3)->Type(), DT_Word);
    EXPECT_EQ(IndexOfRestrictionRange(failSafe, 36020, 4), 4);

    const TIOAddressRestrictionRangeArray read = GetD8ModbusTCPReadRanges();
    // The read list leaves out 10001 to 10500 and 30001 to 30500, sampled here at both ends and in
    // between. The very next address, 10501, is found.
    for (int address : {10001, 10250, 10500, 30001, 30250, 30500})
        EXPECT_EQ(IndexOfRestrictionRange(read, address, 0), -1) << address;
    EXPECT_EQ(IndexOfRestrictionRange(read, 10501, 0), 2);

    const TIOAddressRestrictionRangeArray d8 = GetD8BlockRestrictions1Ranges();
    // Starts with a value no search yields, so the checks below show that the index is really
    // written.
    int index = -7;
    // A negative start position works like 0. Address 3000 is the last of the first range and
    // still belongs to it.
    EXPECT_TRUE(FindRestrictionRange(d8, 3000, index, -5));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(FindRestrictionRangeInVar(d8, 10001, index, 0));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(FindRestrictionRange(d8, 3001, index, 0));
    // A miss sets the index to the size of the array, while IndexOfRestrictionRange returns -1.
    // The index may therefore be used only after the result was true.
    EXPECT_EQ(index, d8.size());
    EXPECT_FALSE(FindRestrictionRange({}, 1, index, 0));
    // The size of an empty array is 0, so after a miss the index can look like that of a first
    // row.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(IndexOfRestrictionRange({}, 1, 0), -1);
}

TEST(RestrictionRangeTest, BoundsAndUnsetBounds) {
    // A list without a parent and outside the built-in set, filled by hand.
    TIOAddressRestrictionRangeList list(nullptr);
    list.AddRange(100, 200, DT_Word, IODirIn, true, false, true, "d", "h");
    list.AddRange(-1, -1, DT_NotDefined, IODirInOut, false, false, false, {}, {});
    const TIOAddressRestrictionRangeArray ranges = list.GetRanges();
    EXPECT_TRUE(RestrictionRangeContains(*ranges[0], 100));
    EXPECT_TRUE(RestrictionRangeContains(*ranges[0], 200));
    EXPECT_FALSE(RestrictionRangeContains(*ranges[0], 99));
    EXPECT_FALSE(RestrictionRangeContains(*ranges[0], 201));
    // Unset bounds get no special treatment: -1 to -1 is compared like any other range, so it
    // contains -1 and nothing else. It does not mean "any address".
    EXPECT_TRUE(RestrictionRangeContains(*ranges[1], -1));
    EXPECT_FALSE(RestrictionRangeContains(*ranges[1], 0));
    // AddRange takes OddReq before EvenReq.
    EXPECT_TRUE(ranges[0]->OddReq());
    EXPECT_FALSE(ranges[0]->EvenReq());
    EXPECT_TRUE(ranges[0]->EvenCountReq());
    // The general list class has no built-in rows of its own and raises when asked to create them.
    // The first 15 characters are the exception name with its colon.
    EXPECT_EQ(RaisedText([&] { list.CreateBuiltIn(); }).left(15), "EAbstractError:");
}

TEST_F(BuiltInRangesTest, FilterByTypeAndDirection) {
    const TIOAddressRestrictionRangeArray d8 = GetD8BlockRestrictions1Ranges();
    // The first addresses in this list are all different, so they are enough to tell which rows
    // came through and in which order.
    const auto firsts = [](const TIOAddressRestrictionRangeArray& ranges) {
        QList<int> result;
        for (const TIOAddressRestrictionRange* r : ranges)
            result.append(r->First());
        return result;
    };
    // Asking for both directions restricts nothing, so the three bit ranges all pass. With output
    // alone, 10001 drops out as a pure input, while 10501 stays because it serves both directions.
    EXPECT_EQ(firsts(FilterRestrictionRanges(d8, BitDataTypes(), IODirInOut)), QList<int>({1, 10001, 10501}));
    EXPECT_EQ(firsts(FilterRestrictionRanges(d8, BitDataTypes(), IODirOut)), QList<int>({1, 10501}));
    EXPECT_EQ(firsts(FilterRestrictionRanges(d8, {DT_Word}, IODirIn)), QList<int>({30001, 30501}));
    EXPECT_EQ(firsts(FilterRestrictionRanges(d8, AllDataTypes(), IODirOut)),
              QList<int>({1, 10501, 30501, 40001, 46001, 48001}));
    // An empty set of types lets nothing through; it is not a way to ask for every type.
    EXPECT_TRUE(FilterRestrictionRanges(d8, {}, IODirInOut).isEmpty());
    // The test works both ways round: two directions match if they are equal or if either of them
    // is the combined one.
    EXPECT_TRUE(DirectionsMatch(IODirIn, IODirInOut));
    EXPECT_TRUE(DirectionsMatch(IODirInOut, IODirOut));
    EXPECT_FALSE(DirectionsMatch(IODirIn, IODirOut));
    EXPECT_TRUE(DataTypeInSet(DT_Bit, BitDataTypes()));
    EXPECT_FALSE(DataTypeInSet(DT_Word, BitDataTypes()));
}

TEST_F(BuiltInRangesTest, SortKeepsTheOrderWithinEachGroup) {
    const TIOAddressRestrictionRangeArray d8 = GetD8BlockRestrictions1Ranges();
    const auto firsts = [](const TIOAddressRestrictionRangeArray& ranges) {
        QList<int> result;
        for (const TIOAddressRestrictionRange* r : ranges)
            result.append(r->First());
        return result;
    };
    // The sort makes two groups: pure outputs, and the rest. Ranges for both directions, such as
    // 10501 and 30501, go with the inputs in either order. Inside a group the table order is kept,
    // which the first-match searches depend on.
    EXPECT_EQ(firsts(SortRestrictionRangesByDirection(d8, true)),
              QList<int>({10001, 10501, 30001, 30501, 36001, 38001, 1, 40001, 46001, 48001}));
    EXPECT_EQ(firsts(SortRestrictionRangesByDirection(d8, false)),
              QList<int>({1, 40001, 46001, 48001, 10001, 10501, 30001, 30501, 36001, 38001}));
    const TIOAddressRestrictionRangeArray outputs = FilterRestrictionRanges(d8, AllDataTypes(), IODirOut);
    // Picks 1, 40001 and 46001 from the filtered outputs 1, 10501, 30501, 40001, 46001 and 48001.
    // These are pure outputs, so one group is empty and the array must come back unchanged.
    const TIOAddressRestrictionRangeArray onlyOut = {outputs[0], outputs[3], outputs[4]};
    EXPECT_EQ(SortRestrictionRangesByDirection(onlyOut, true), onlyOut);
}

TEST(BuiltInRangesLifetime, TheStartUpBuildsTheTwelveListsAndRegistersTheListClass) {
    {
        // The context creates the built-in set and registers the list class, and its end removes
        // the set again, as the check after the block shows.
        const TApplicationContext context;
        ASSERT_TRUE(TBuiltInRestrictionLists::Exist());
        EXPECT_EQ(GetD8BlockRestrictions1Ranges().size(), 10);
        EXPECT_EQ(TBuiltInRestrictionLists::Find(TD8BlockRestrictionsModbusTCPFailRegisterList::ClassRef())
                      .RangeCount(),
                  4);
        // Definitions name the class as text, so it has to be registered under exactly this name.
        EXPECT_EQ(FindReferenceClass(QStringLiteral("TIOAddressRestrictionRangeList")),
                  &TIOAddressRestrictionRangeList::ClassRef());
    }
    EXPECT_FALSE(TBuiltInRestrictionLists::Exist());
}

TEST(BuiltInRangesLifetime, OneSetAtATimeAndGettersNeedIt) {
    // Fails if an earlier test left a set behind, in which case the next check could not raise.
    EXPECT_FALSE(TBuiltInRestrictionLists::Exist());
    // Without a set a getter raises instead of returning an empty array, which a caller could
    // mistake for "no restrictions".
    EXPECT_EQ(RaisedText([] { GetD8FailSafeRanges(); }),
              "Exception: The built-in register ranges do not exist");
    {
        TBuiltInRestrictionLists lists;
        EXPECT_TRUE(TBuiltInRestrictionLists::Exist());
        EXPECT_EQ(RaisedText([] { TBuiltInRestrictionLists second; }),
                  "Exception: The built-in register ranges exist already");
        // The failed second constructor must not clear the shared state of the first set, which is
        // still alive here.
        EXPECT_TRUE(TBuiltInRestrictionLists::Exist());
    }
    EXPECT_FALSE(TBuiltInRestrictionLists::Exist());
}

namespace {

// Builds reference objects from a definition file. The members are created from top to bottom and
// destroyed in reverse: the context comes first because it registers the list class, and the root
// comes last because it works on the document and so has to go before it.
class DefinedRangesTest : public testing::Test {
protected:
    DefinedRangesTest() {
        FDocument.LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/RestrictionRanges.xml"));
        FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
    }
    TXMLReferenceObject* Build(const TClassRef& expected, const QString& path) {
        // Finds the object at the path or creates it from the definition. The rows are read during
        // creation, so a bad row raises out of this call.
        return FRoot->FindOrCreateByPath(expected, path, true);
    }
    TIOAddressRestrictionRangeList* List(const QString& path) {
        // The dynamic cast gives null if nothing was built or the object has another class, so a
        // test has to check the result before using it.
        return dynamic_cast<TIOAddressRestrictionRangeList*>(Build(
            TIOAddressRestrictionRangeList::ClassRef(), path + QStringLiteral("/IOAddrRestrictionList")));
    }

    TApplicationContext FContext;
    TXmlDocument FDocument;
    std::unique_ptr<TXMLReferenceObjectManager> FRoot;
};

} // namespace

TEST_F(DefinedRangesTest, RowsReadTheirWordsAndDefaults) {
    const TIOAddressRestrictionRangeList* list = List(QStringLiteral("FieldView"));
    ASSERT_NE(list, nullptr);
    const TIOAddressRestrictionRangeArray ranges = list->GetRanges();
    ASSERT_EQ(ranges.size(), 3);
    // Type and direction are trimmed; the Boolean words are not (" yes" keeps the default).
    EXPECT_EQ(Describe(*ranges[0]),
              Describe({10001, 10016, DT_Bit, 1, "EC", "First inputs", "The first sixteen input bits"}));
    // A row without a type ends up as DT_NotDefined, with no flags and empty texts.
    EXPECT_EQ(Describe(*ranges[1]), Describe({40001, 40010, DT_NotDefined, 0, "", "", ""}));
    // Bounds that are not given become -1, the same unset range that RestrictionRangeTest examines
    // above.
    EXPECT_EQ(Describe(*ranges[2]), Describe({-1, -1, DT_DFloat, 2, "", "", ""}));
}

TEST_F(DefinedRangesTest, RefClassNamesTheListClass) {
    // The general base class is asked for, yet a list comes back, because the definition itself
    // names the class to create. The lookup by name relies on the registration done by the
    // context.
    TXMLReferenceObject* named = Build(TXMLReferenceObject::ClassRef(), QStringLiteral("Named/Ranges"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->ClassName(), "TIOAddressRestrictionRangeList");
    // The static cast checks nothing itself; it relies on the class name compared just before.
    EXPECT_EQ(static_cast<TIOAddressRestrictionRangeList*>(named)->RangeCount(), 1);
    EXPECT_EQ(FindReferenceClass(QStringLiteral("TIOAddressRestrictionRangeList")),
              &TIOAddressRestrictionRangeList::ClassRef());
}

TEST_F(DefinedRangesTest, BadRowsRaise) {
    EXPECT_EQ(RaisedText([&] { List(QStringLiteral("SidewaysDirection")); }),
              "EXMLReference: Invalid Direction");
    // A missing direction raises the same error as an unknown word, so unlike the type it has no
    // default.
    EXPECT_EQ(RaisedText([&] { List(QStringLiteral("NoDirection")); }), "EXMLReference: Invalid Direction");
    // An address that is no number is not replaced by the unset value -1; the conversion error
    // reaches the caller.
    EXPECT_EQ(RaisedText([&] { List(QStringLiteral("WordFirst")); }),
              "EConvertError: 'ten' is not a valid integer value");
}

/*
 * Pins down how register blocks become single register descriptions and how those are typed,
 * looked up and filtered. A block is added to an array, expansion turns it into one description
 * per register, and the catalogue build joins four block lists into AllBlocks and AllRegisters, on
 * which the searches run. The type and address tests compare plain functions with tables of
 * expected values, and the range tests derive or select descriptions from address ranges. The
 * tests share no state, since the arrays and lists are built inside the test that uses them.
 */
#include "project/IOCommon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Packs number, name and part index into one string, such as "36002=Count LO (Hz)/1", so that one
// list comparison checks three fields and the order.
QStringList Names(const TIORegisterDescriptionArray& descriptions) {
    QStringList names;
    for (const TIORegisterDescription& d : descriptions)
        names.append(QString::number(d.Register) + "=" + d.Name + "/" + QString::number(d.PartIndex));
    return names;
}

QList<int> Registers(const TIORegisterDescriptionArray& descriptions) {
    QList<int> registers;
    for (const TIORegisterDescription& d : descriptions)
        registers.append(d.Register);
    return registers;
}

} // namespace

// The four cases are one value in one register, one value in a pair, several numbered values and
// several numbered pairs. A lone value takes no number, so the 7 given for "Count" is dropped, and
// a count of 0 behaves like 1. The part name goes before the suffix, as in "Count LO (Hz)".
TEST(IOCommonTest, BlocksExpandByTheirFourCases) {
    struct TCase {
        const char* Name;
        TRegBlockDescription Block;
        QStringList Expected;
    };
    // Returns a copy of the entry, because the array that holds it is gone when the lambda ends.
    const auto block = [](int first, int count, const char* prefix, int regsPerValue, const char* suffix,
                          int firstNumber, const char* firstPart, const char* secondPart) {
        TRegBlockDescriptionArray blocks;
        AddRegBlockDescription(blocks, first, count, prefix, 4, regsPerValue, suffix, firstNumber, firstPart,
                               secondPart);
        return blocks.first();
    };
    // The count is in values, not registers: 4 pairs from 36001 fill 36001 to 36008, and the
    // second value sits in 36003 and 36004. Number 0 is left out of a name, so a block numbered
    // from 0 reads DO, DO1, DO2.
    const std::vector<TCase> cases = {
        {"one register", block(30001, 1, "Supply", 1, " V", 1, "", ""), {"30001=Supply V/0"}},
        {"no count", block(30001, 0, "Supply", 1, "", 1, "", ""), {"30001=Supply/0"}},
        {"one pair",
         block(36001, 1, "Count", 2, " (Hz)", 7, "", " LO"),
         {"36001=Count (Hz)/0", "36002=Count LO (Hz)/1"}},
        {"numbered",
         block(30011, 2, "AI", 1, " (0-5V)", 3, "", ""),
         {"30011=AI3 (0-5V)/0", "30012=AI4 (0-5V)/0"}},
        {"from zero", block(1, 3, "DO", 1, "", 0, "", ""), {"1=DO/0", "2=DO1/0", "3=DO2/0"}},
        {"pairs",
         block(36001, 4, "PinCount", 2, "", 1, "", " LO"),
         {"36001=PinCount1/0", "36002=PinCount1 LO/1", "36003=PinCount2/0", "36004=PinCount2 LO/1",
          "36005=PinCount3/0", "36006=PinCount3 LO/1", "36007=PinCount4/0", "36008=PinCount4 LO/1"}},
    };
    for (const TCase& c : cases) {
        TIORegisterDescriptionArray descriptions;
        ExpandRegBlockDescriptions({c.Block}, descriptions);
        EXPECT_EQ(Names(descriptions), c.Expected) << c.Name;
        for (const TIORegisterDescription& d : descriptions) {
            EXPECT_EQ(d.LocalRegister, d.Register);
            EXPECT_EQ(d.DefaultName, d.Name);
            // Both halves of a pair report 2 registers per value; the part index is what tells
            // them apart.
            EXPECT_EQ(d.RegsPerValue, c.Block.RegsPerValue > 1 ? 2 : 1);
        }
    }
}

TEST(IOCommonTest, ExpansionAppendsAndCarriesUnitsAndRange) {
    TRegBlockDescriptionArray blocks;
    const int index = AddRegBlockDescriptionWithUnits(blocks, 30001, 2, "AI", 4, "mA", 1, "", 1, "", "");
    // EngLow and EngHigh are not arguments of the add, so they are set through the returned index,
    // before expansion copies them into the descriptions.
    blocks[index].EngLow = 4;
    blocks[index].EngHigh = 20;
    TIORegisterDescriptionArray descriptions;
    // A cleared description has register -1 and type 29. Placed first, it shows that expansion
    // appends: 1 existing entry and 2 registers make 3, and index 2 is register 30002.
    TIORegisterDescription cleared;
    InitIORegisterDescription(cleared);
    descriptions.append(cleared);
    ExpandRegBlockDescription(descriptions, blocks[index]);
    ASSERT_EQ(descriptions.size(), 3);
    EXPECT_EQ(descriptions[0].Register, -1);
    EXPECT_EQ(descriptions[0].RegType, 29);
    EXPECT_EQ(descriptions[2].Units, "mA");
    EXPECT_EQ(descriptions[2].EngLow, 4);
    EXPECT_EQ(descriptions[2].EngHigh, 20);
    EXPECT_EQ(descriptions[2].RegType, 4);
    // The array already holds one block, so this one gets index 1. The variant without a units
    // argument leaves the units empty.
    EXPECT_EQ(AddRegBlockDescription(blocks, 1, 1, "DO", 3, 1, "", 1, "", ""), 1);
    EXPECT_EQ(blocks[1].Units, "");
}

// The position of a row is the register type it describes, so a row inserted in the middle shifts
// the types after it. The 32 rows cover types 0 to 31. Type 29, the one a cleared description
// carries, has icon 0, while the undefined types 30 and 31 have -1.
TEST(IOCommonTest, TypeTableForEveryType) {
    struct TRow {
        int Icon;
        int Selected;
        bool Bit;
        bool Float;
        TIOTypeBroad Broad;
    };
    constexpr auto DI = tIOB_DigIn;
    constexpr auto DO = tIOB_DigOut;
    constexpr auto AI = tIOB_AnalogueIn;
    constexpr auto AO = tIOB_AnalogueOut;
    const std::vector<TRow> rows = {
        {1, 1, true, false, DI},
        {1, 1, true, false, DI},
        {1, 1, true, false, DI},
        {2, 23, true, false, DO},
        {10, 10, false, false, AI},
        {10, 10, false, true, AI},
        {11, 21, false, false, AO},
        {11, 21, false, true, AO},
        {3, 3, false, false, AI},
        {3, 3, false, false, AI},
        {4, 4, false, false, AI},
        {4, 4, false, true, AI},
        {12, 22, false, false, AO},
        {9, 9, true, false, DI},
        {9, 9, true, false, DI},
        {6, 6, true, false, DI},
        {6, 6, true, false, DI},
        {9, 9, false, false, AI},
        {7, 7, false, false, DI},
        {5, 5, true, false, DI},
        {5, 5, true, false, DI},
        {16, 16, true, false, DI},
        {16, 16, true, false, DI},
        {1, 1, true, false, DI},
        {1, 1, false, false, DI},
        {10, 10, false, false, AI},
        {10, 10, false, false, AI},
        {10, 10, false, false, AI},
        {10, 10, false, false, AI},
        {0, 0, false, false, tIOB_NotDefined},
        {-1, -1, false, false, tIOB_NotDefined},
        {-1, -1, false, false, tIOB_NotDefined},
    };
    for (int type = 0; type < int(rows.size()); ++type) {
        const TRow& row = rows[type];
        const auto t = std::uint8_t(type);
        EXPECT_EQ(IORegisterTypeImageIndex(t, false), row.Icon) << type;
        EXPECT_EQ(IORegisterTypeImageIndex(t, true), row.Selected) << type;
        EXPECT_EQ(IsBitRegisterType(t), row.Bit) << type;
        EXPECT_EQ(IsFloatRegisterType(t), row.Float) << type;
        EXPECT_EQ(IOTypeBroadFromRegisterType(t), row.Broad) << type;
    }
    // Bit 7 is masked for the icons and the broad kind only.
    EXPECT_EQ(IORegisterTypeImageIndex(131, false), 2);
    // 131 is 128 + 3, so it gets the icons of type 3, 2 and 23 when selected.
    EXPECT_EQ(IORegisterTypeImageIndex(131, true), 23);
    EXPECT_EQ(IOTypeBroadFromRegisterType(131), tIOB_DigOut);
    // The bit and float checks compare the whole value: 131 is no bit type although 3 is, and 133
    // is no float type although 5 is.
    EXPECT_FALSE(IsBitRegisterType(131));
    EXPECT_FALSE(IsFloatRegisterType(133));
    // 127 has bit 7 clear and lies past the table, hence -1. 255 is masked to 127 and is undefined
    // for the same reason.
    EXPECT_EQ(IORegisterTypeImageIndex(127, false), -1);
    EXPECT_EQ(IOTypeBroadFromRegisterType(255), tIOB_NotDefined);
}

TEST(IOCommonTest, BroadKindByAddress) {
    // The addresses sit on both sides of the limits. Multiples of 10000 belong to no kind: 9999 is
    // still a digital output, 10000 is undefined and 10001 is a digital input.
    const std::vector<std::pair<int, TIOTypeBroad>> cases = {
        {-1, tIOB_NotDefined},     {0, tIOB_NotDefined},      {1, tIOB_DigOut},
        {9999, tIOB_DigOut},       {10000, tIOB_NotDefined},  {10001, tIOB_DigIn},
        {19999, tIOB_DigIn},       {20000, tIOB_NotDefined},  {30000, tIOB_NotDefined},
        {30001, tIOB_AnalogueIn},  {39999, tIOB_AnalogueIn},  {40000, tIOB_NotDefined},
        {40001, tIOB_AnalogueOut}, {49999, tIOB_AnalogueOut}, {50000, tIOB_NotDefined},
    };
    for (const auto& [address, kind] : cases)
        EXPECT_EQ(IOTypeBroadFromAddress(address), kind) << address;
    EXPECT_TRUE(IOTypeBroadInSet(tIOB_DigIn, IOTypesDigital()));
    EXPECT_FALSE(IOTypeBroadInSet(tIOB_AnalogueIn, IOTypesDigital()));
    EXPECT_EQ(MakeIOTypeBroadSet(tIOB_AnalogueOut), TIOTypeBroadArray({tIOB_AnalogueOut}));
}

TEST(IOCommonTest, DescriptionsFromRanges) {
    // The first two ranges cover the same registers with different data types, and the expected 2
    // registers per value at 36001 means that the DT_DWord range wins over the DT_Word one.
    TIOAddressRestrictionRangeList list(nullptr);
    list.AddRange(36001, 36040, DT_DWord, IODirIn, true, false, true, {}, {});
    list.AddRange(36001, 36040, DT_Word, IODirIn, false, false, false, {}, {});
    list.AddRange(1, 100, DT_Bit, IODirInOut, false, false, false, {}, {});
    list.AddRange(48001, 48040, DT_DFloat, IODirOut, true, false, true, {}, {});
    list.AddRange(40001, 40010, DT_Word, IODirIn, false, false, false, {}, {});
    list.AddRange(50001, 50010, DT_NotDefined, IODirIn, false, false, false, {}, {});
    const TIOAddressRestrictionRangeArray ranges = list.GetRanges();
    struct TCase {
        int Register;
        int RegType;
        int RegsPerValue;
        int PartIndex;
    };
    // The type follows the data type and direction of the range, not the address: 40005 lies in an
    // input word range and gets type 4. 36002 and 48040 are at the odd offsets 1 and 39 from the
    // start of their range, so they are second halves. An undefined data type (50005) and a
    // register in no range (200) both give type 29 with one register per value.
    const std::vector<TCase> cases = {
        {36001, 4, 2, 0}, {36002, 4, 2, 1}, {50, 3, 1, 0},     {48001, 7, 2, 0},
        {48040, 7, 2, 1}, {40005, 4, 1, 0}, {50005, 29, 1, 0}, {200, 29, 1, 0},
    };
    for (const TCase& c : cases) {
        const TIORegisterDescription d = IORegisterDescriptionFromRanges(ranges, c.Register);
        EXPECT_EQ(d.Register, c.Register);
        EXPECT_EQ(d.LocalRegister, c.Register);
        EXPECT_EQ(int(d.RegType), c.RegType) << c.Register;
        EXPECT_EQ(d.RegsPerValue, c.RegsPerValue) << c.Register;
        EXPECT_EQ(d.PartIndex, c.PartIndex) << c.Register;
        EXPECT_TRUE(d.Name.isEmpty());
    }
}

TEST(IOCommonTest, CatalogueOrdersCoilsFirstAndHoldingRegistersLast) {
    TIODescListsRecord lists;
    // The lists are filled in the reverse of the expected order, so the order checked below can
    // come only from BuildIODescLists.
    AddRegBlockDescription(lists.AnalogueOutBlocks, 40001, 2, "AO", 6, 1, "", 1, "", "");
    AddRegBlockDescription(lists.AnalogueInBlocks, 30001, 1, "Supply", 4, 1, "", 0, "", "");
    AddRegBlockDescription(lists.AnalogueInBlocks, 36001, 2, "PinCount", 8, 2, "", 1, "", " LO");
    AddRegBlockDescription(lists.DigitalInBlocks, 10001, 2, "DI", 0, 1, "", 1, "", "");
    AddRegBlockDescription(lists.DigitalOutBlocks, 1, 2, "DO", 3, 1, "", 1, "", "");
    BuildIODescLists(lists);
    EXPECT_EQ(Registers(lists.AllRegisters),
              QList<int>({1, 2, 10001, 10002, 30001, 36001, 36002, 36003, 36004, 40001, 40002}));
    ASSERT_EQ(lists.AllBlocks.size(), 5);
    EXPECT_EQ(lists.AllBlocks[0].Prefix, "DO");
    EXPECT_EQ(lists.AllBlocks[1].Prefix, "DI");
    EXPECT_EQ(lists.AllBlocks[2].Prefix, "Supply");
    EXPECT_EQ(lists.AllBlocks[4].Prefix, "AO");
    EXPECT_EQ(lists.AnalogueInBlocks.size(), 2);
    EXPECT_EQ(Registers(lists.AnalogueInRegisters), QList<int>({30001, 36001, 36002, 36003, 36004}));

    // The third argument is the index to start from. A negative one still finds 36002 at index 6,
    // while starting at 7 passes it, and the search does not wrap round.
    EXPECT_EQ(FindIORegisterDescription(lists.AllRegisters, 36002, -3), 6);
    EXPECT_EQ(FindIORegisterDescription(lists.AllRegisters, 36002, 7), -1);
    // Names match without regard to case: "pincount2 lo" finds "PinCount2 LO" of register 36004 at
    // index 8.
    EXPECT_EQ(FindIORegisterDescriptionByName(lists.AllRegisters, "pincount2 lo", 0), 8);
    EXPECT_EQ(FindIORegisterDescriptionByName(lists.AllRegisters, "PinCount3", 0), -1);
    EXPECT_EQ(Registers(RemoveSecondRegisterHalves(lists.AnalogueInRegisters)),
              QList<int>({30001, 36001, 36003}));
    // Nothing is dropped here, because the pairs have type 8, which is not a float type.
    EXPECT_EQ(RemoveFloatSecondHalves(lists.AnalogueInRegisters).size(), 5);

    int block = -1;
    int position = 0;
    EXPECT_TRUE(FindRegBlock(lists.AllBlocks, 36004, block, position));
    // The position counts registers from 1: 36004 - 36001 + 1 = 4. A block of a single register
    // reports -1 instead, as 30001 does, and 36005 is one past the 2 * 2 registers of its block.
    EXPECT_EQ(block, 3);
    EXPECT_EQ(position, 4);
    EXPECT_TRUE(FindRegBlock(lists.AllBlocks, 30001, block, position));
    EXPECT_EQ(position, -1);
    EXPECT_FALSE(FindRegBlock(lists.AllBlocks, 36005, block, position));
}

TEST(IOCommonTest, SelectingBlocksTakesCountRegistersAsTheExtent) {
    TRegBlockDescriptionArray blocks;
    AddRegBlockDescription(blocks, 36001, 4, "PinCount", 8, 2, "", 1, "", " LO");
    AddRegBlockDescription(blocks, 30001, 8, "AI", 4, 1, "", 1, "", "");
    // A block is selected when it fits wholly inside the limits, and its end is taken as first +
    // count - 1 = 36004, although its 4 pairs expand up to 36008. A limit of 36003 therefore
    // leaves it out.
    EXPECT_EQ(SelectRegBlocksWithin(blocks, 36001, 36004).size(), 1);
    EXPECT_TRUE(SelectRegBlocksWithin(blocks, 36001, 36003).isEmpty());
    EXPECT_EQ(SelectRegBlocksWithin(blocks, 30001, 36008).size(), 2);
}

TEST(IOCommonTest, FilterAndFloatHalves) {
    TRegBlockDescriptionArray blocks;
    // Type 5 is a float type and type 4 is not, so removing float halves drops 38002 and 38004 but
    // keeps 36002.
    AddRegBlockDescription(blocks, 38001, 2, "AIF", 5, 2, "", 1, "", " LO");
    AddRegBlockDescription(blocks, 36001, 1, "Count", 4, 2, "", 1, "", " LO");
    TIORegisterDescriptionArray descriptions;
    ExpandRegBlockDescriptions(blocks, descriptions);
    EXPECT_EQ(Registers(RemoveFloatSecondHalves(descriptions)), QList<int>({38001, 38003, 36001, 36002}));
    TIOAddressRestrictionRangeList list(nullptr);
    // The filter looks at single registers and may split pairs: 38002 is kept without 38001, and
    // 38003 without 38004.
    list.AddRange(38002, 38003, DT_DFloat, IODirIn, false, false, false, {}, {});
    list.AddRange(36002, 36002, DT_Word, IODirIn, false, false, false, {}, {});
    EXPECT_EQ(Registers(FilterIORegisterDescriptionsByRanges(descriptions, list.GetRanges())),
              QList<int>({38002, 38003, 36002}));
    TIORegisterDescriptionArray target = {descriptions[0]};
    // Appending does not look for duplicates: 1 + 6 gives 7, with 38001 present twice.
    AppendIORegisterDescriptions(target, descriptions);
    EXPECT_EQ(target.size(), 7);
}

/*
 * Checks the shared text table and the Modbus address helpers against literal values. The text
 * tests view one record two ways, as a flat list whose order is fixed by index and as named
 * fields, and a record filled from scratch must give the same list. The address tests follow one
 * scheme: the ten-thousands digit of a register number picks its group, and function indexes,
 * table rows, ranges and labels are derived from that group. An invalid register number raises in
 * one helper, while the lookups by index or digit answer -1.
 */
#include "foundation/AppStrings.h"
#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

TEST(AppStrings, AllTextsInRecordOrder) {
    const TStringArray texts = AppStrings().Texts();
    // Index 222 is the last one in the table below, so the list holds 222 + 1 = 223 texts. The
    // assertion stops the test on another size, because the loop indexes the list without a check
    // of its own. A text added to or removed from a group shifts the bounds after it.
    ASSERT_EQ(texts.size(), 223);
    // First and last text of every group.
    const std::pair<int, const char*> bounds[] = {
        {0, ""},
        {1, "..."},
        {9, " (New)"},
        {10, " Error: "},
        {12, "Invalid Value"},
        {13, "ON"},
        {24, "Write"},
        {25, "#"},
        {28, "Device Type"},
        {29, " Float"},
        {32, " LO"},
        {33, ""},
        {55, "Alarm Msg Buff Latch"},
        {56, "DO"},
        {68, "ModuleType"},
        {69, "Expansion"},
        {72, "427T-13"},
        {73, "Are you sure you want to replace this '%s' configuration with a configuration in a connected "
             "module?"},
        {74, "Name"},
        {81, "Eth0"},
        {82, "Address"},
        {84, "Ethernet"},
        {85, "Project"},
        {86, "Mappings"},
        {87, "#"},
        {106, "Remot Reg"},
        {107, "Read Failed register"},
        {108, "Acknowledge Failed register"},
        {109, "Ethernet"},
        {110, "Sensitivity Blocks"},
        {114, "Sensitivity"},
        {115, "#"},
        {124, "Fail Value"},
        {125, "IO"},
        {133, "Setpoints"},
        {134, "#"},
        {154, "Address"},
        {155, ""},
        {159, "VTQ Address"},
        {160, ""},
        {164, ""},
        {167, "Remote Name"},
        {168, "Digital Outputs"},
        {175, "Analogue Outputs (Floating Point)"},
        {176, "Gen Digital O/P"},
        {183, "Gen Analogue O/P (Floating Point)"},
        {184, "Output coils and bits storage"},
        {191, "Local Analogue outputs and spare floating point values"},
        {192, "Fail Safe Blocks"},
        {193, "Modbus"},
        {194, "#"},
        {205, "Comm Fail Register"},
        {206, "Tx Radio Packet Information"},
        {215, "End"},
        {216, "Normal"},
        {222, "Invalid Value - "},
    };
    // The index is printed on failure because neighbouring groups share texts such as "#" and "",
    // which would not tell where the order broke.
    for (const auto& [index, text] : bounds)
        EXPECT_EQ(texts[index], QString::fromLatin1(text)) << index;
}

TEST(AppStrings, NamedFields) {
    const TAppStrings& s = AppStrings();
    // These fields sit inside groups, where a swap of two neighbours would not show in the first
    // and last texts checked above.
    EXPECT_EQ(s.General.EditSuffix, QStringLiteral(" (Edit)"));
    EXPECT_EQ(s.UnitColumns.DeviceID, QStringLiteral("Device ID"));
    EXPECT_EQ(s.IOColumns.FailSafeValue, QStringLiteral("Fail-Safe Value (mA)"));
    EXPECT_EQ(s.RegisterGroupNames.AnalogueInputs32Bit, QStringLiteral("Analogue Inputs (32 Bit)"));
    EXPECT_EQ(s.ModbusColumns.FunctionCode2, QStringLiteral("Function Code"));
    EXPECT_EQ(s.Selection.TypeK, QStringLiteral("Type K"));
    TAppStrings fresh;
    // A new record starts without texts; InitAppStrings fills it. Comparing the whole lists
    // afterwards proves that the shared record holds nothing beyond what that call sets.
    EXPECT_TRUE(fresh.Common.On.isEmpty());
    InitAppStrings(fresh);
    EXPECT_EQ(fresh.Texts(), s.Texts());
}

TEST(ModbusAddress, AddressType) {
    // The group is the number divided by 10000: 40001 gives 4, and 9999 gives 0. Group 2 is
    // accepted here although the group tables further down have no row for it.
    const std::pair<int, int> valid[] = {{40001, 4}, {20001, 2}, {1, 0}, {9999, 0}, {10001, 1}, {49999, 4}};
    for (const auto& [number, group] : valid)
        EXPECT_EQ(ModbusAddressType(number), group) << number;
    // 10000 and 40000 have a valid digit but a remainder of 0, and registers count from 1. 50001
    // and 59999 fall in group 5, which is refused, as are zero and negative numbers.
    for (const int number : {10000, 40000, 0, 59999, 50001, -1, -40001}) {
        try {
            ModbusAddressType(number);
            // Reached when the call returns instead of raising. An exception of another type is
            // not caught here and fails the whole test.
            ADD_FAILURE() << number;
        } catch (const EModbusAddressError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid modbus Address")) << number;
        }
    }
    // Groups 0 and 1 hold bits, so 5 and 10005 qualify. The number 0 answers false here, whereas
    // ModbusAddressType raises for it.
    const std::pair<int, bool> bits[] = {
        {10005, true}, {5, true}, {30001, false}, {0, false}, {20001, false}};
    for (const auto& [number, isBit] : bits)
        EXPECT_EQ(IsModbusBitAddress(number), isBit) << number;
}

TEST(ModbusAddress, Functions) {
    EXPECT_EQ(GetModbusFunctionTexts(),
              (TStringArray{"01: Read Coils", "02: Read Discretes", "03: Read Registers", "04: Read Inputs",
                            "15: Write Coils", "16: Write Registers"}));
    EXPECT_EQ(ModbusFunctionTexts(), GetModbusFunctionTexts());
    // Both arrays run parallel to the six function texts. Index 4, "15: Write Coils", addresses
    // group 0 and has code 15, so an index must not be taken for a function code.
    const int groups[] = {0, 1, 4, 3, 0, 4};
    const int codes[] = {1, 2, 3, 4, 15, 16};
    for (int index = 0; index < 6; ++index) {
        EXPECT_TRUE(IsValidModbusFunctionIndex(index));
        EXPECT_EQ(ModbusFunctionAddressType(index), groups[index]);
        EXPECT_EQ(ModbusFunctionCode(index), codes[index]);
    }
    // One step outside either end of 0 to 5: the lookups answer -1 and do not raise.
    for (const int index : {-1, 6}) {
        EXPECT_FALSE(IsValidModbusFunctionIndex(index));
        EXPECT_EQ(ModbusFunctionAddressType(index), -1);
        EXPECT_EQ(ModbusFunctionCode(index), -1);
    }
    struct Case {
        bool isRead;
        int group, index;
    };
    // The reverse lookup needs the direction as well as the group, since group 4 is read by index
    // 2 and written by index 5. Groups 1 and 3 can be read but not written, so writing them gives
    // -1.
    const Case cases[] = {{true, 0, 0},  {true, 1, 1},  {true, 3, 3},   {true, 4, 2},   {true, 2, -1},
                          {false, 0, 4}, {false, 4, 5}, {false, 3, -1}, {false, 1, -1}, {false, 5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ModbusFunctionFromAddressType(c.isRead, c.group), c.index) << c.isRead << " " << c.group;
}

TEST(ModbusAddress, GroupTables) {
    // Rows are packed without group 2, so digits 3 and 4 move up to rows 2 and 3. A digit must go
    // through this lookup before it indexes the tables below.
    const std::pair<int, int> rows[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {2, -1}, {5, -1}, {-1, -1}};
    for (const auto& [digit, row] : rows)
        EXPECT_EQ(ModbusAddressTypeIndex(digit), row) << digit;
    // Group 3 spans 3 * 10000 + 1 to 3 * 10000 + 9999, and the third number repeats the lower end.
    EXPECT_EQ(MakeModbusRange(3), (TIntRange{30001, 39999, 30001}));
    EXPECT_EQ(
        GetModbusAddressRanges(),
        (TIntRangeArray{{1, 9999, 1}, {10001, 19999, 10001}, {30001, 39999, 30001}, {40001, 49999, 40001}}));
    EXPECT_EQ(GetModbusAddressRangeTexts(),
              (TStringArray{"1-9999 = Output Coils", "10001-19999 = Input Bits",
                            "30001-39999 = Input Registers", "40001-49999 = Output Registers"}));
    EXPECT_EQ(GetModbusAddressGroupNames(),
              (TStringArray{"Output Coils", "Input Bits", "Input Registers", "Output Registers"}));
    EXPECT_EQ(GetModbusAddressGroupLabels(),
              (TStringArray{"Output Coils  0 XXXXX", "Input Bits  1 XXXXX", "Input Registers  3 XXXXX",
                            "Output Registers  4 XXXXX"}));
}

/*
 * Classifies I/O registers by type or by number, and expands compact block descriptions into one
 * description per register. Blocks are added to the lists for each kind, then BuildIODescLists
 * expands them and joins the results; the search and filter functions work on the arrays this
 * produces. The only data held here is a constant table, and everything else lives in arrays owned
 * by the caller. Searches by number or name report a position, or -1 when nothing matches.
 */
#include "IOCommon.h"

#include "platform/SysUtils.h"

#include <array>

namespace {

// The classification of register types 0..29.
struct TRegTypeInfo {
    TIOTypeBroad Broad;
    int Icon;
    // Differs from Icon only for the output types 3, 6, 7 and 12.
    int SelectedIcon;
};

// The position in the table is the register type, so entries cannot be reordered or removed
// without changing the meaning of the types after them.
constexpr std::array<TRegTypeInfo, 30> RegTypeTable{{
    {tIOB_DigIn, 1, 1},         // 0 digital inputs
    {tIOB_DigIn, 1, 1},         // 1
    {tIOB_DigIn, 1, 1},         // 2
    {tIOB_DigOut, 2, 23},       // 3 digital outputs and coils
    {tIOB_AnalogueIn, 10, 10},  // 4 input-register words
    {tIOB_AnalogueIn, 10, 10},  // 5 floating-point inputs
    {tIOB_AnalogueOut, 11, 21}, // 6 holding-register words
    {tIOB_AnalogueOut, 11, 21}, // 7 floating-point outputs
    {tIOB_AnalogueIn, 3, 3},    // 8 32-bit pulse counts
    {tIOB_AnalogueIn, 3, 3},    // 9
    {tIOB_AnalogueIn, 4, 4},    // 10 pulse rates
    {tIOB_AnalogueIn, 4, 4},    // 11 pulse rates (float)
    {tIOB_AnalogueOut, 12, 22}, // 12 pulsed outputs
    {tIOB_DigIn, 9, 9},         // 13
    {tIOB_DigIn, 9, 9},         // 14
    {tIOB_DigIn, 6, 6},         // 15
    {tIOB_DigIn, 6, 6},         // 16
    {tIOB_AnalogueIn, 9, 9},    // 17
    {tIOB_DigIn, 7, 7},         // 18
    {tIOB_DigIn, 5, 5},         // 19 set-point and supply-state bits
    {tIOB_DigIn, 5, 5},         // 20
    {tIOB_DigIn, 16, 16},       // 21
    {tIOB_DigIn, 16, 16},       // 22
    {tIOB_DigIn, 1, 1},         // 23 expansion-module error bit
    {tIOB_DigIn, 1, 1},         // 24 expansion-module detect bit
    {tIOB_AnalogueIn, 10, 10},  // 25 expansion-module error count
    {tIOB_AnalogueIn, 10, 10},  // 26 expansion-module error code
    {tIOB_AnalogueIn, 10, 10},  // 27 expansion-module type
    {tIOB_AnalogueIn, 10, 10},  // 28 expansion-module lost-link count
    {tIOB_NotDefined, 0, 0},    // 29 not described
}};

// Drops the top bit before the lookup, so 132 is treated as type 4. Types 30 to 127 have no entry
// and give null, which callers must handle.
const TRegTypeInfo* InfoOf(std::uint8_t regType) {
    const std::uint8_t masked = regType & 127;
    return masked < RegTypeTable.size() ? &RegTypeTable[masked] : nullptr;
}

// The register type of a register in a range of that data type and direction.
std::uint8_t RegTypeOfRange(TDataType type, std::uint8_t direction) {
    // Any direction other than IODirIn counts as output.
    const bool input = direction == IODirIn;
    switch (type) {
    case DT_Bit:
        return input ? 0 : 3;
    // Single and double words share a type here; the two-register layout of a double word is
    // recorded separately, in RegsPerValue and PartIndex.
    case DT_Word:
    case DT_DWord:
        return input ? 4 : 6;
    case DT_DFloat:
        return input ? 5 : 7;
    case DT_NotDefined:
        break;
    }
    return IORegTypeNotDefined;
}

// The offset counts registers and not values, so the second half of value i in a two-register
// block is 2 * i + 1. Units and engineering range are copied to each register of the block.
TIORegisterDescription DescriptionOfBlock(const TRegBlockDescription& block, int offset, const QString& name,
                                          int regsPerValue, int partIndex) {
    TIORegisterDescription d;
    d.Register = d.LocalRegister = block.FirstRegister + offset;
    d.Name = d.DefaultName = name;
    d.RegType = block.RegType;
    d.RegsPerValue = regsPerValue;
    d.PartIndex = partIndex;
    d.Units = block.Units;
    d.EngLow = block.EngLow;
    d.EngHigh = block.EngHigh;
    return d;
}

// The number of a block's value in its names; none at 0 or less.
QString ValueNumber(std::int32_t number) {
    return number > 0 ? IntToStr(number) : QString();
}

} // namespace

// Gives -1 for a type outside the table, while type 29 is inside it and gives 0.
int IORegisterTypeImageIndex(std::uint8_t regType, bool selected) {
    const TRegTypeInfo* info = InfoOf(regType);
    if (!info)
        return -1;
    return selected ? info->SelectedIcon : info->Icon;
}

// Compares the whole byte, without the masking that InfoOf does.
bool IsFloatRegisterType(std::uint8_t regType) {
    return regType == 5 || regType == 7 || regType == 11;
}

bool IsBitRegisterType(std::uint8_t regType) {
    return regType <= 3 || (regType >= 13 && regType <= 16) || (regType >= 19 && regType <= 23);
}

TIOTypeBroad IOTypeBroadFromRegisterType(std::uint8_t regType) {
    const TRegTypeInfo* info = InfoOf(regType);
    return info ? info->Broad : tIOB_NotDefined;
}

// The numbers between the ranges belong to no kind: 0, 10000, 20000 to 30000, 40000 and anything
// from 50000 up give tIOB_NotDefined.
TIOTypeBroad IOTypeBroadFromAddress(std::int32_t registerNumber) {
    if (registerNumber >= 1 && registerNumber <= 9999)
        return tIOB_DigOut;
    if (registerNumber >= 10001 && registerNumber <= 19999)
        return tIOB_DigIn;
    if (registerNumber >= 30001 && registerNumber <= 39999)
        return tIOB_AnalogueIn;
    if (registerNumber >= 40001 && registerNumber <= 49999)
        return tIOB_AnalogueOut;
    return tIOB_NotDefined;
}

bool IOTypeBroadInSet(TIOTypeBroad kind, const TIOTypeBroadArray& kinds) {
    return kinds.contains(kind);
}

TIOTypeBroadArray MakeIOTypeBroadSet(TIOTypeBroad kind) {
    return {kind};
}

void InitIORegisterDescription(TIORegisterDescription& description) {
    description = TIORegisterDescription{};
}

void AppendIORegisterDescriptions(TIORegisterDescriptionArray& target,
                                  const TIORegisterDescriptionArray& source) {
    target.append(source);
}

// Forwards with empty units. Mind the argument order when changing between the two functions:
// units sit before regsPerValue in the other one.
int AddRegBlockDescription(TRegBlockDescriptionArray& blocks, std::int32_t firstRegister, std::int32_t count,
                           const QString& prefix, std::uint8_t regType, std::int32_t regsPerValue,
                           const QString& suffix, std::int32_t firstNumber, const QString& firstPartSuffix,
                           const QString& secondPartSuffix) {
    return AddRegBlockDescriptionWithUnits(blocks, firstRegister, count, prefix, regType, {}, regsPerValue,
                                           suffix, firstNumber, firstPartSuffix, secondPartSuffix);
}

// The engineering range of the block is not set here; a caller that needs one can reach the new
// block through the returned index. That index holds only while no earlier block is inserted or
// removed.
int AddRegBlockDescriptionWithUnits(TRegBlockDescriptionArray& blocks, std::int32_t firstRegister,
                                    std::int32_t count, const QString& prefix, std::uint8_t regType,
                                    const QString& units, std::int32_t regsPerValue, const QString& suffix,
                                    std::int32_t firstNumber, const QString& firstPartSuffix,
                                    const QString& secondPartSuffix) {
    TRegBlockDescription block;
    block.FirstRegister = firstRegister;
    block.Count = count;
    block.Prefix = prefix;
    block.Suffix = suffix;
    block.FirstPartSuffix = firstPartSuffix;
    block.SecondPartSuffix = secondPartSuffix;
    block.RegType = regType;
    block.RegsPerValue = regsPerValue;
    block.FirstNumber = firstNumber;
    block.Units = units;
    blocks.append(block);
    return int(blocks.size()) - 1;
}

// Extends AllBlocks alone. BuildIODescLists assigns that list afresh, so blocks appended before it
// runs are dropped unless they are also in one of the four lists by kind.
void AppendRegBlockDescriptions(TIODescListsRecord& lists, const TRegBlockDescriptionArray& blocks) {
    lists.AllBlocks.append(blocks);
}

// Count is a number of values. Two values of two registers from 30001 with numbers from 1 give
// 30001 and 30002 for value 1, then 30003 and 30004 for value 2, each pair told apart by the part
// suffixes. Results are appended, so the caller clears the array if needed.
void ExpandRegBlockDescription(TIORegisterDescriptionArray& descriptions, const TRegBlockDescription& block) {
    // Anything above 1 is laid out as exactly two registers per value.
    const bool twoRegisters = block.RegsPerValue > 1;
    // A count of 0 or less still describes one value, and a single value carries no number in its
    // name.
    const int values = std::max(block.Count, 1);
    for (int i = 0; i < values; ++i) {
        const QString stem =
            block.Prefix + (block.Count > 1 ? ValueNumber(block.FirstNumber + i) : QString());
        if (!twoRegisters) {
            descriptions.append(DescriptionOfBlock(block, i, stem + block.Suffix, 1, 0));
            continue;
        }
        descriptions.append(
            DescriptionOfBlock(block, 2 * i, stem + block.FirstPartSuffix + block.Suffix, 2, 0));
        descriptions.append(
            DescriptionOfBlock(block, 2 * i + 1, stem + block.SecondPartSuffix + block.Suffix, 2, 1));
    }
}

void ExpandRegBlockDescriptions(const TRegBlockDescriptionArray& blocks,
                                TIORegisterDescriptionArray& descriptions) {
    // Replaces the earlier contents, which lets BuildIODescLists run again without doubling the
    // entries.
    descriptions.clear();
    for (const TRegBlockDescription& block : blocks)
        ExpandRegBlockDescription(descriptions, block);
}

// The first block that holds the register wins. If none does, blockIndex ends up equal to the size
// of the list and position is not written, so use them only after a true result.
bool FindRegBlock(const TRegBlockDescriptionArray& blocks, std::int32_t registerNumber, int& blockIndex,
                  int& position) {
    for (blockIndex = 0; blockIndex < blocks.size(); ++blockIndex) {
        const TRegBlockDescription& block = blocks.at(blockIndex);
        // Widened to 64 bits so that a block near the top of the 32-bit range cannot overflow.
        const std::int64_t end =
            std::int64_t(block.FirstRegister) + std::int64_t(block.Count) * block.RegsPerValue;
        if (block.FirstRegister <= registerNumber && registerNumber < end) {
            // Counts registers from 1, not values: in a block of two double-register values from
            // 30001, register 30004 has position 4. A block with a single value reports -1.
            position = block.Count >= 2 ? registerNumber - block.FirstRegister + 1 : -1;
            return true;
        }
    }
    return false;
}

// Blocks are taken whole or left out, never cut at a bound, and keep their order.
TRegBlockDescriptionArray SelectRegBlocksWithin(const TRegBlockDescriptionArray& blocks, std::int32_t low,
                                                std::int32_t high) {
    TRegBlockDescriptionArray result;
    for (const TRegBlockDescription& block : blocks)
        if (block.FirstRegister >= low && std::int64_t(block.FirstRegister) + block.Count - 1 <= high)
            result.append(block);
    return result;
}

// A negative start is treated as 0. To find further entries with the same number, call again with
// the last result plus one.
int FindIORegisterDescription(const TIORegisterDescriptionArray& descriptions, std::int32_t registerNumber,
                              int start) {
    for (int i = std::max(start, 0); i < descriptions.size(); ++i)
        if (descriptions.at(i).Register == registerNumber)
            return i;
    return -1;
}

// SameText ignores case, so names that differ only in case count as equal.
int FindIORegisterDescriptionByName(const TIORegisterDescriptionArray& descriptions, const QString& name,
                                    int start) {
    for (int i = std::max(start, 0); i < descriptions.size(); ++i)
        if (SameText(descriptions.at(i).Name, name))
            return i;
    return -1;
}

// Drops the second register of every pair, whatever its type, leaving one row per value.
TIORegisterDescriptionArray RemoveSecondRegisterHalves(const TIORegisterDescriptionArray& descriptions) {
    TIORegisterDescriptionArray result;
    for (const TIORegisterDescription& d : descriptions)
        if (d.PartIndex == 0)
            result.append(d);
    return result;
}

// Milder than RemoveSecondRegisterHalves: only floating-point types lose their second register,
// while 32-bit integers such as type 8 keep both rows.
TIORegisterDescriptionArray RemoveFloatSecondHalves(const TIORegisterDescriptionArray& descriptions) {
    TIORegisterDescriptionArray result;
    for (const TIORegisterDescription& d : descriptions)
        if (!IsFloatRegisterType(d.RegType) || d.PartIndex == 0)
            result.append(d);
    return result;
}

TIORegisterDescriptionArray
FilterIORegisterDescriptionsByRanges(const TIORegisterDescriptionArray& descriptions,
                                     const TIOAddressRestrictionRangeArray& ranges) {
    TIORegisterDescriptionArray result;
    // Tests membership only, so a register covered by several ranges still appears once.
    for (const TIORegisterDescription& d : descriptions)
        if (IndexOfRestrictionRange(ranges, d.Register, 0) >= 0)
            result.append(d);
    return result;
}

TIORegisterDescription IORegisterDescriptionFromRanges(const TIOAddressRestrictionRangeArray& ranges,
                                                       std::int32_t registerNumber) {
    TIORegisterDescription d;
    d.Register = d.LocalRegister = registerNumber;
    d.RegsPerValue = 1;
    const int index = IndexOfRestrictionRange(ranges, registerNumber, 0);
    // A register outside the ranges still gets a usable description with its number and one
    // register per value, but no type is assigned.
    if (index < 0)
        return d;
    const TIOAddressRestrictionRange& range = *ranges.at(index);
    d.RegType = RegTypeOfRange(range.Type(), range.Direction());
    if (range.Type() == DT_DWord || range.Type() == DT_DFloat) {
        d.RegsPerValue = 2;
        // Pairs are taken to start on odd numbers, wherever the range itself begins: 30001 is the
        // first half and 30002 the second.
        d.PartIndex = registerNumber % 2 == 0 ? 1 : 0;
    }
    return d;
}

// Needs the four block lists filled beforehand. Both joined lists use the order digital out,
// digital in, analogue in, analogue out, which follows the number ranges of
// IOTypeBroadFromAddress. The first copy is an assignment, so a repeated call starts afresh.
void BuildIODescLists(TIODescListsRecord& lists) {
    lists.AllBlocks = lists.DigitalOutBlocks;
    AppendRegBlockDescriptions(lists, lists.DigitalInBlocks);
    AppendRegBlockDescriptions(lists, lists.AnalogueInBlocks);
    AppendRegBlockDescriptions(lists, lists.AnalogueOutBlocks);
    ExpandRegBlockDescriptions(lists.DigitalOutBlocks, lists.DigitalOutRegisters);
    ExpandRegBlockDescriptions(lists.DigitalInBlocks, lists.DigitalInRegisters);
    ExpandRegBlockDescriptions(lists.AnalogueInBlocks, lists.AnalogueInRegisters);
    ExpandRegBlockDescriptions(lists.AnalogueOutBlocks, lists.AnalogueOutRegisters);
    // The register lists are joined only after all four have been expanded; earlier, stale or
    // empty lists would be copied.
    lists.AllRegisters = lists.DigitalOutRegisters;
    AppendIORegisterDescriptions(lists.AllRegisters, lists.DigitalInRegisters);
    AppendIORegisterDescriptions(lists.AllRegisters, lists.AnalogueInRegisters);
    AppendIORegisterDescriptions(lists.AllRegisters, lists.AnalogueOutRegisters);
}

// Both ends are inclusive: 100 with count 10 covers 100 to 109, so a block at 109 overlaps and one
// at 110 does not. From below, 95 with count 5 ends at 99 and stays clear, while count 6 reaches
// 100. An empty block overlaps nothing, and the sums are 64-bit to avoid overflow.
bool RegisterBlocksOverlap(std::int32_t first, std::int32_t count, std::int32_t otherFirst,
                           std::int32_t otherCount) {
    if (count <= 0 || otherCount <= 0)
        return false;
    if (otherFirst == first)
        return true;
    if (otherFirst > first)
        return std::int64_t(otherFirst) <= std::int64_t(first) + count - 1;
    return std::int64_t(otherFirst) + otherCount - 1 >= first;
}

// The register catalogue: register and block descriptions, register type numbers and their
// classification, the broad I/O kinds, block expansion and the lookup and filter helpers.
#pragma once

#include "IOAddressingRestrictions.h"
#include "definitions/IOTypeTables.h"

#include <QList>
#include <QString>

#include <cstdint>

// The register type number of a register that is not described.
constexpr std::uint8_t IORegTypeNotDefined = 29;
// The highest register number a module has.
constexpr std::int32_t MaxRegisterNumber = 65535;

// One register of a unit's address space.
struct TIORegisterDescription {
    std::int32_t Register = -1;     // -1 when cleared
    std::int32_t LocalRegister = 0; // the number inside the device that owns it
    QString DefaultName;            // the catalogue's name
    QString Name;                   // the catalogue's name, or the user's where one applies
    std::uint8_t RegType = IORegTypeNotDefined;
    std::int32_t RegsPerValue = 0; // 1, or 2 for a value in two consecutive registers
    std::int32_t PartIndex = 0;    // 1 for the second register of a two-register value
    std::int32_t Reserved = 0;
    std::int32_t UseCount = 0;
    QString Units;
    double EngLow = 0; // EngLow != EngHigh: the register has an engineering range
    double EngHigh = 0;
};
using TIORegisterDescriptionArray = QList<TIORegisterDescription>;

// A user's name for a register.
struct TIORegisterUserDescription {
    std::int32_t Register = 0;
    QString Name;
};
using TIORegisterUserDescriptionArray = QList<TIORegisterUserDescription>;

// A block of like registers, named Prefix + number + part suffix + Suffix.
struct TRegBlockDescription {
    std::int32_t FirstRegister = 0;
    std::int32_t Count = 0; // number of values
    QString Prefix;
    QString Suffix;
    QString FirstPartSuffix;
    QString SecondPartSuffix;
    std::uint8_t RegType = IORegTypeNotDefined;
    std::int32_t RegsPerValue = 1; // above 1: two registers per value
    std::int32_t FirstNumber = 0;  // number of the first value; no number at 0 or less
    QString Units;
    double EngLow = 0;
    double EngHigh = 0;
};
using TRegBlockDescriptionArray = QList<TRegBlockDescription>;

// The catalogue of one unit type: the four kind lists filled by the unit type, the lists derived from
// them, the allowed ranges, and a version raised after every rebuild.
struct TIODescListsRecord {
    TRegBlockDescriptionArray AllBlocks;
    TRegBlockDescriptionArray DigitalInBlocks;
    TRegBlockDescriptionArray DigitalOutBlocks;
    TRegBlockDescriptionArray AnalogueOutBlocks;
    TRegBlockDescriptionArray AnalogueInBlocks;
    TIORegisterDescriptionArray AllRegisters;
    TIORegisterDescriptionArray AnalogueInRegisters;
    TIORegisterDescriptionArray AnalogueOutRegisters;
    TIORegisterDescriptionArray DigitalInRegisters;
    TIORegisterDescriptionArray DigitalOutRegisters;
    TIOAddressRestrictionRangeArray Ranges;
    std::int32_t Version = 0;
};
using TIODescListsRecordPArray = QList<TIODescListsRecord*>;

// A register value as a live read returns it: State 0 a valid Value; 1 to 4 no value; 5 the read failed.
struct TRegReadValueState {
    std::uint8_t State = 0;
    double Value = 0;
};
using TRegReadValueStateArray = QList<TRegReadValueState>;

// A run of registers shown as one block of the I/O diagnostics grid.
struct TIOBlockRecord {
    QString Description;
    std::int32_t Address = 0; // the first register
    std::int32_t Count = 0;   // the number of values
    bool Custom = false;      // address and count may be edited
    TRegReadValueStateArray Values;
};
using TIOBlockRecords = QList<TIOBlockRecord>;

// Icon index in the main window's I/O type image list; -1 for types 30 and above. Bit 7 is ignored.
int IORegisterTypeImageIndex(std::uint8_t regType, bool selected);
// 5, 7 and 11 (the whole byte).
bool IsFloatRegisterType(std::uint8_t regType);
// 0..3, 13..16 and 19..23 (the whole byte).
bool IsBitRegisterType(std::uint8_t regType);
// Bit 7 is ignored; 29 and above are not defined.
TIOTypeBroad IOTypeBroadFromRegisterType(std::uint8_t regType);
// 1..9999 digital out, 10001..19999 digital in, 30001..39999 analogue in, 40001..49999 analogue out.
TIOTypeBroad IOTypeBroadFromAddress(std::int32_t registerNumber);
bool IOTypeBroadInSet(TIOTypeBroad kind, const TIOTypeBroadArray& kinds);
TIOTypeBroadArray MakeIOTypeBroadSet(TIOTypeBroad kind);

void InitIORegisterDescription(TIORegisterDescription& description);
void AppendIORegisterDescriptions(TIORegisterDescriptionArray& target,
                                  const TIORegisterDescriptionArray& source);
// Appends a block without units or engineering range; its index.
int AddRegBlockDescription(TRegBlockDescriptionArray& blocks, std::int32_t firstRegister, std::int32_t count,
                           const QString& prefix, std::uint8_t regType, std::int32_t regsPerValue,
                           const QString& suffix, std::int32_t firstNumber, const QString& firstPartSuffix,
                           const QString& secondPartSuffix);
// The same with units; the caller may set the entry's EngLow and EngHigh afterwards.
int AddRegBlockDescriptionWithUnits(TRegBlockDescriptionArray& blocks, std::int32_t firstRegister,
                                    std::int32_t count, const QString& prefix, std::uint8_t regType,
                                    const QString& units, std::int32_t regsPerValue, const QString& suffix,
                                    std::int32_t firstNumber, const QString& firstPartSuffix,
                                    const QString& secondPartSuffix);
// Appends copies of the blocks to AllBlocks.
void AppendRegBlockDescriptions(TIODescListsRecord& lists, const TRegBlockDescriptionArray& blocks);
// Appends the block's registers to the array.
void ExpandRegBlockDescription(TIORegisterDescriptionArray& descriptions, const TRegBlockDescription& block);
// Clears the array, then expands every block in order.
void ExpandRegBlockDescriptions(const TRegBlockDescriptionArray& blocks,
                                TIORegisterDescriptionArray& descriptions);
// The first block from the start holding the register; the position is register - FirstRegister + 1
// for a block of two or more values, else -1.
bool FindRegBlock(const TRegBlockDescriptionArray& blocks, std::int32_t registerNumber, int& blockIndex,
                  int& position);
// The blocks with FirstRegister >= low and FirstRegister + Count - 1 <= high, in order (a block's extent is
// taken as Count registers, whatever its registers per value).
TRegBlockDescriptionArray SelectRegBlocksWithin(const TRegBlockDescriptionArray& blocks, std::int32_t low,
                                                std::int32_t high);
// The first description from start (0 when negative) with that register; -1 when none.
int FindIORegisterDescription(const TIORegisterDescriptionArray& descriptions, std::int32_t registerNumber,
                              int start);
// The first description from start whose Name equals the text ignoring case; -1 when none.
int FindIORegisterDescriptionByName(const TIORegisterDescriptionArray& descriptions, const QString& name,
                                    int start);
// Without the second registers of two-register values.
TIORegisterDescriptionArray RemoveSecondRegisterHalves(const TIORegisterDescriptionArray& descriptions);
// Without the second registers of floating-point values.
TIORegisterDescriptionArray RemoveFloatSecondHalves(const TIORegisterDescriptionArray& descriptions);
// The descriptions whose register lies in at least one range.
TIORegisterDescriptionArray
FilterIORegisterDescriptionsByRanges(const TIORegisterDescriptionArray& descriptions,
                                     const TIOAddressRestrictionRangeArray& ranges);
// A register the catalogue does not list, described from the first range holding it (type 29 when none).
TIORegisterDescription IORegisterDescriptionFromRanges(const TIOAddressRestrictionRangeArray& ranges,
                                                       std::int32_t registerNumber);
// AllBlocks and the expanded lists from the four kind lists, coils first and holding registers last; the
// caller then raises Version.
void BuildIODescLists(TIODescListsRecord& lists);
// Whether two register blocks (first register, count) share a register: a block of count 0 or less
// covers nothing; equal first registers overlap.
bool RegisterBlocksOverlap(std::int32_t first, std::int32_t count, std::int32_t otherFirst,
                           std::int32_t otherCount);

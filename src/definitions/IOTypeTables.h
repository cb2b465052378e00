// The program-wide tables of register data types and I/O type orders.
#pragma once

#include <QList>

#include <cstdint>

// The data type of a register range.
enum TDataType : std::uint8_t { DT_NotDefined, DT_Bit, DT_Word, DT_DWord, DT_DFloat };
using TDataTypeArray = QList<TDataType>;

// The broad kind of a register.
enum TIOTypeBroad : std::uint8_t {
    tIOB_NotDefined,
    tIOB_DigIn,
    tIOB_DigOut,
    tIOB_AnalogueIn,
    tIOB_AnalogueOut
};
using TIOTypeBroadArray = QList<TIOTypeBroad>;

// The program-wide type sets; constant for the whole run.
const TDataTypeArray& AllDataTypes();
const TDataTypeArray& BitDataTypes();

const TIOTypeBroadArray& IOTypesInputsFirst();
const TIOTypeBroadArray& IOTypesOutputsFirst();
const TIOTypeBroadArray& IOTypesOutputs();
const TIOTypeBroadArray& IOTypesDigital();
const TIOTypeBroadArray& IOTypesMappingOutputsFirst();
const TIOTypeBroadArray& IOTypesAnalogue();

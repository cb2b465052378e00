/*
 * Holds fixed, ordered lists of data types and I/O types, each built on first use and then shared
 * by reference. In the mixed lists the order carries the meaning.
 */
#include "IOTypeTables.h"

// Includes DT_NotDefined and follows the enum, so position and value agree: position 2 holds
// DT_Word, which is 2.
const TDataTypeArray& AllDataTypes() {
    static const TDataTypeArray types{DT_NotDefined, DT_Bit, DT_Word, DT_DWord, DT_DFloat};
    return types;
}

const TDataTypeArray& BitDataTypes() {
    static const TDataTypeArray types{DT_Bit};
    return types;
}

const TIOTypeBroadArray& IOTypesInputsFirst() {
    static const TIOTypeBroadArray types{tIOB_DigIn, tIOB_AnalogueIn, tIOB_DigOut, tIOB_AnalogueOut};
    return types;
}

const TIOTypeBroadArray& IOTypesOutputsFirst() {
    static const TIOTypeBroadArray types{tIOB_DigOut, tIOB_AnalogueOut, tIOB_DigIn, tIOB_AnalogueIn};
    return types;
}

const TIOTypeBroadArray& IOTypesOutputs() {
    static const TIOTypeBroadArray types{tIOB_DigOut, tIOB_AnalogueOut};
    return types;
}

const TIOTypeBroadArray& IOTypesDigital() {
    static const TIOTypeBroadArray types{tIOB_DigIn, tIOB_DigOut};
    return types;
}

// Equal in content to IOTypesOutputsFirst but a separate list, so changing one leaves the other as
// it is.
const TIOTypeBroadArray& IOTypesMappingOutputsFirst() {
    static const TIOTypeBroadArray types{tIOB_DigOut, tIOB_AnalogueOut, tIOB_DigIn, tIOB_AnalogueIn};
    return types;
}

const TIOTypeBroadArray& IOTypesAnalogue() {
    static const TIOTypeBroadArray types{tIOB_AnalogueIn, tIOB_AnalogueOut};
    return types;
}

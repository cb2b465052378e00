/*
 * Holds the application's fixed texts and the rules that tie register numbers and Modbus functions
 * to address groups. The text lists are expanded twice, once to fill a struct and once to return
 * its members in list order, so both follow the same list. AppStrings builds the whole set at its
 * first call and then hands out that one object. The Modbus functions work on two constant tables
 * joined by the group digit, and their row order is what the returned indexes and lists refer to.
 */
#include "AppStrings.h"

#include "foundation/Exceptions.h"

#include <array>

namespace {

// A row's position is the function index that callers pass around; it differs from Code.
struct ModbusFunction {
    const char* Text;
    int Code;
    // Matches ModbusGroup::Digit, not a row number in ModbusGroups.
    int Group;
    bool Read;
};

// Row order is part of the interface: index 4 means code 15. Groups 1 and 3 have read rows only,
// so no write function is found for them.
constexpr std::array<ModbusFunction, 6> ModbusFunctions = {{
    {"01: Read Coils", 1, 0, true},
    {"02: Read Discretes", 2, 1, true},
    {"03: Read Registers", 3, 4, true},
    {"04: Read Inputs", 4, 3, true},
    {"15: Write Coils", 15, 0, false},
    {"16: Write Registers", 16, 4, false},
}};

// Digit is the ten-thousands digit of a register number, while the row is its place in lists:
// digit 3 stands in row 2.
struct ModbusGroup {
    int Digit;
    const char* Name;
    const char* RangeText;
};

// The range texts repeat what MakeModbusRange calculates, so a change to one needs the other.
constexpr std::array<ModbusGroup, 4> ModbusGroups = {{
    {0, "Output Coils", "1-9999 = Output Coils"},
    {1, "Input Bits", "10001-19999 = Input Bits"},
    {3, "Input Registers", "30001-39999 = Input Registers"},
    {4, "Output Registers", "40001-49999 = Output Registers"},
}};

// The group digit of a register number; -1 when the number is invalid.
int ModbusGroupOf(int registerNumber) {
    // 40001 gives 4 with remainder 1 and is accepted. 40000 and 0 have remainder 0, a negative
    // number has a remainder below 1, and 50001 gives 5; these yield -1.
    const int group = registerNumber / 10000;
    return registerNumber % 10000 < 1 || group < 0 || group > 4 ? -1 : group;
}

// The texts are assigned by position, so they must come in the order in which the struct declares
// its members. Eight are needed, as a shorter list would leave null pointers at the end.
TIOAddressGroupsTexts MakeGroupsTexts(const std::array<const char*, 8>& t) {
    return {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]};
}

// Relies on the parameter of Fill being called group. QStringLiteral accepts literals only, so the
// lists cannot hold computed texts.
#define T_APP_ASSIGN(name, text) group.name = QStringLiteral(text);
#define T_APP_FILL(Type, LIST)                                                                               \
    void Fill(Type& group) {                                                                                 \
        LIST(T_APP_ASSIGN)                                                                                   \
    }

// Each line creates an overload of Fill, chosen by the struct's type. A new text struct needs a
// line here, one in the T_APP_TEXTS block and a call in InitAppStrings.
T_APP_FILL(TAppGeneralTexts, T_APP_GENERAL_TEXTS)
T_APP_FILL(TAppErrorTexts, T_APP_ERROR_TEXTS)
T_APP_FILL(TAppCommonTexts, T_APP_COMMON_TEXTS)
T_APP_FILL(TAppUnitColumns, T_APP_UNIT_COLUMNS)
T_APP_FILL(TAppIOPointTexts, T_APP_IO_POINT_TEXTS)
T_APP_FILL(TAppExpansionIOTexts, T_APP_EXPANSION_IO_TEXTS)
T_APP_FILL(TAppExpansionModuleTexts, T_APP_EXPANSION_MODULE_TEXTS)
T_APP_FILL(TAppConfirmationTexts, T_APP_CONFIRMATION_TEXTS)
T_APP_FILL(TAppNetworkColumns, T_APP_NETWORK_COLUMNS)
T_APP_FILL(TAppInterfaceTexts, T_APP_INTERFACE_TEXTS)
T_APP_FILL(TAppSectionTexts, T_APP_SECTION_TEXTS)
T_APP_FILL(TAppMappingColumns, T_APP_MAPPING_COLUMNS)
T_APP_FILL(TAppMappingStatusTexts, T_APP_MAPPING_STATUS_TEXTS)
T_APP_FILL(TAppPortTexts, T_APP_PORT_TEXTS)
T_APP_FILL(TAppSensitivityColumns, T_APP_SENSITIVITY_COLUMNS)
T_APP_FILL(TAppUpdateFailureColumns, T_APP_UPDATE_FAILURE_COLUMNS)
T_APP_FILL(TAppIOGroupNames, T_APP_IO_GROUP_NAMES)
T_APP_FILL(TAppIOColumns, T_APP_IO_COLUMNS)
T_APP_FILL(TAppExpansionColumns, T_APP_EXPANSION_COLUMNS)
T_APP_FILL(TAppMappingEndTexts, T_APP_MAPPING_END_TEXTS)
T_APP_FILL(TAppTableTexts, T_APP_TABLE_TEXTS)
T_APP_FILL(TAppModbusColumns, T_APP_MODBUS_COLUMNS)
T_APP_FILL(TAppMonitorTexts, T_APP_MONITOR_TEXTS)
T_APP_FILL(TAppSelectionTexts, T_APP_SELECTION_TEXTS)

#undef T_APP_FILL
#undef T_APP_ASSIGN

} // namespace

// Expands the same lists again but drops the text and keeps the member name. The comma after the
// last name is allowed in a braced list.
#define T_APP_NAME(name, text) name,
#define T_APP_TEXTS(Type, LIST)                                                                              \
    TStringArray Type::Texts() const {                                                                       \
        return {LIST(T_APP_NAME)};                                                                           \
    }

// These define members declared in the header and therefore stand outside the unnamed namespace.
T_APP_TEXTS(TAppGeneralTexts, T_APP_GENERAL_TEXTS)
T_APP_TEXTS(TAppErrorTexts, T_APP_ERROR_TEXTS)
T_APP_TEXTS(TAppCommonTexts, T_APP_COMMON_TEXTS)
T_APP_TEXTS(TAppUnitColumns, T_APP_UNIT_COLUMNS)
T_APP_TEXTS(TAppIOPointTexts, T_APP_IO_POINT_TEXTS)
T_APP_TEXTS(TAppExpansionIOTexts, T_APP_EXPANSION_IO_TEXTS)
T_APP_TEXTS(TAppExpansionModuleTexts, T_APP_EXPANSION_MODULE_TEXTS)
T_APP_TEXTS(TAppConfirmationTexts, T_APP_CONFIRMATION_TEXTS)
T_APP_TEXTS(TAppNetworkColumns, T_APP_NETWORK_COLUMNS)
T_APP_TEXTS(TAppInterfaceTexts, T_APP_INTERFACE_TEXTS)
T_APP_TEXTS(TAppSectionTexts, T_APP_SECTION_TEXTS)
T_APP_TEXTS(TAppMappingColumns, T_APP_MAPPING_COLUMNS)
T_APP_TEXTS(TAppMappingStatusTexts, T_APP_MAPPING_STATUS_TEXTS)
T_APP_TEXTS(TAppPortTexts, T_APP_PORT_TEXTS)
T_APP_TEXTS(TAppSensitivityColumns, T_APP_SENSITIVITY_COLUMNS)
T_APP_TEXTS(TAppUpdateFailureColumns, T_APP_UPDATE_FAILURE_COLUMNS)
T_APP_TEXTS(TAppIOGroupNames, T_APP_IO_GROUP_NAMES)
T_APP_TEXTS(TAppIOColumns, T_APP_IO_COLUMNS)
T_APP_TEXTS(TAppExpansionColumns, T_APP_EXPANSION_COLUMNS)
T_APP_TEXTS(TAppMappingEndTexts, T_APP_MAPPING_END_TEXTS)
T_APP_TEXTS(TAppTableTexts, T_APP_TABLE_TEXTS)
T_APP_TEXTS(TAppModbusColumns, T_APP_MODBUS_COLUMNS)
T_APP_TEXTS(TAppMonitorTexts, T_APP_MONITOR_TEXTS)
T_APP_TEXTS(TAppSelectionTexts, T_APP_SELECTION_TEXTS)

#undef T_APP_TEXTS
#undef T_APP_NAME

TStringArray TIOAddressGroupsTexts::Texts() const {
    // Listed by hand, since this struct has no list macro; a new member must be added here and to
    // MakeGroupsTexts.
    return {DigitalOutputs,      DigitalInputs,   AnalogueInputs,       AnalogueInputs32Bit,
            AnalogueInputsFloat, AnalogueOutputs, AnalogueOutputs32Bit, AnalogueOutputsFloat};
}

// Joins the groups into one flat array. A text's position depends on this order and on the sizes
// of the groups before it, so an insertion shifts what follows.
TStringArray TAppStrings::Texts() const {
    return General.Texts() + Errors.Texts() + Common.Texts() + UnitColumns.Texts() + IOPoints.Texts() +
           ExpansionIO.Texts() + ExpansionModules.Texts() + Confirmation.Texts() + NetworkColumns.Texts() +
           Interfaces.Texts() + Sections.Texts() + MappingColumns.Texts() + MappingStatus.Texts() +
           Port.Texts() + SensitivityColumns.Texts() + UpdateFailureColumns.Texts() + IOGroups.Texts() +
           IOColumns.Texts() + ExpansionColumns.Texts() + MappingEnds.Texts() + RegisterGroupNames.Texts() +
           GenRegisterGroupNames.Texts() + RegisterGroupDescriptions.Texts() + Tables.Texts() +
           ModbusColumns.Texts() + Monitor.Texts() + Selection.Texts();
}

// Each call fills its own member, so the order of the calls does not matter; a member left out
// would keep its default value.
void InitAppStrings(TAppStrings& strings) {
    Fill(strings.General);
    Fill(strings.Errors);
    Fill(strings.Common);
    Fill(strings.UnitColumns);
    Fill(strings.IOPoints);
    Fill(strings.ExpansionIO);
    Fill(strings.ExpansionModules);
    Fill(strings.Confirmation);
    Fill(strings.NetworkColumns);
    Fill(strings.Interfaces);
    Fill(strings.Sections);
    Fill(strings.MappingColumns);
    Fill(strings.MappingStatus);
    Fill(strings.Port);
    Fill(strings.SensitivityColumns);
    Fill(strings.UpdateFailureColumns);
    Fill(strings.IOGroups);
    Fill(strings.IOColumns);
    Fill(strings.ExpansionColumns);
    Fill(strings.MappingEnds);
    // This and the next two assignments give different texts to members of one struct type. A Fill
    // overload, which is chosen by type alone, could not tell them apart.
    strings.RegisterGroupNames =
        MakeGroupsTexts({"Digital Outputs", "Digital Inputs", "Analogue Inputs", "Analogue Inputs (32 Bit)",
                         "Analogue Inputs (Floating Point)", "Analogue Outputs", "Analogue Outputs (32 Bit)",
                         "Analogue Outputs (Floating Point)"});
    strings.GenRegisterGroupNames =
        MakeGroupsTexts({"Gen Digital O/P", "Gen Digital I/P", "Gen Analogue I/P",
                         "Gen Analogue I/P (32 Bit)", "Gen Analogue I/P (Floating Point)", "Gen Analogue O/P",
                         "Gen Analogue O/P (32 Bit)", "Gen Analogue O/P (Floating Point)"});
    strings.RegisterGroupDescriptions =
        MakeGroupsTexts({"Output coils and bits storage", "Input bits, signals bits storage",
                         "Analogue inputs and word storage", "Local pulsed inputs and 32 bit word spare",
                         "Floating point values for local analogue inputs and spares",
                         "Holding Registers (analogue/word outputs) and word storage",
                         "Local Pulsed Output and 32 bit word spares",
                         "Local Analogue outputs and spare floating point values"});
    Fill(strings.Tables);
    Fill(strings.ModbusColumns);
    Fill(strings.Monitor);
    Fill(strings.Selection);
}

const TAppStrings& AppStrings() {
    // The static is initialised once, even with several threads calling, and building it in a
    // lambda lets it be const. The returned reference stays valid until the program ends.
    static const TAppStrings strings = [] {
        TAppStrings s;
        InitAppStrings(s);
        return s;
    }();
    return strings;
}

// Guards the table lookups below; a negative index and one of 6 or more are refused.
bool IsValidModbusFunctionIndex(int index) {
    return index >= 0 && index < int(ModbusFunctions.size());
}

// Throws on an invalid number, where IsModbusBitAddress just answers false: 30005 returns 3, 30000
// throws.
int ModbusAddressType(int registerNumber) {
    const int group = ModbusGroupOf(registerNumber);
    if (group < 0)
        throw EModbusAddressError::Create();
    return group;
}

// Groups 0 and 1 hold single bits: 10001 is true, 40001 false. An invalid number has group -1 and
// is false as well.
bool IsModbusBitAddress(int registerNumber) {
    const int group = ModbusGroupOf(registerNumber);
    return group == 0 || group == 1;
}

// Index 3 gives group 3, but index 2 gives group 4. An invalid index gives -1, which matches no
// group digit.
int ModbusFunctionAddressType(int functionIndex) {
    return IsValidModbusFunctionIndex(functionIndex) ? ModbusFunctions[functionIndex].Group : -1;
}

int ModbusFunctionCode(int functionIndex) {
    return IsValidModbusFunctionIndex(functionIndex) ? ModbusFunctions[functionIndex].Code : -1;
}

// Searches by direction and group: reading group 4 gives index 2, writing it gives index 5.
// Writing group 1 or 3 finds nothing and gives -1, so callers must check before using the result
// as an index.
int ModbusFunctionFromAddressType(bool isRead, int groupDigit) {
    for (int index = 0; index < int(ModbusFunctions.size()); ++index) {
        if (ModbusFunctions[index].Read == isRead && ModbusFunctions[index].Group == groupDigit)
            return index;
    }
    return -1;
}

// Turns a group digit into a list row: 3 gives 2 and 4 gives 3. Digit 2 has no row and gives -1.
int ModbusAddressTypeIndex(int groupDigit) {
    for (int row = 0; row < int(ModbusGroups.size()); ++row) {
        if (ModbusGroups[row].Digit == groupDigit)
            return row;
    }
    return -1;
}

// Digit 4 gives 40001 to 49999, and digit 0 gives 1 to 9999. The third value repeats the lower
// bound. The digit itself is not checked.
TIntRange MakeModbusRange(int groupDigit) {
    const int base = groupDigit * 10000;
    return {base + 1, base + 9999, base + 1};
}

// Ranges, range texts, names and labels are built in table order, so one index from
// ModbusAddressTypeIndex fits all four lists.
TIntRangeArray GetModbusAddressRanges() {
    TIntRangeArray ranges;
    for (const ModbusGroup& group : ModbusGroups)
        ranges.append(MakeModbusRange(group.Digit));
    return ranges;
}

TStringArray GetModbusAddressRangeTexts() {
    TStringArray texts;
    for (const ModbusGroup& group : ModbusGroups)
        texts.append(QString::fromLatin1(group.RangeText));
    return texts;
}

TStringArray GetModbusAddressGroupNames() {
    TStringArray texts;
    for (const ModbusGroup& group : ModbusGroups)
        texts.append(QString::fromLatin1(group.Name));
    return texts;
}

// Joins name and digit, for example "Output Registers  4 XXXXX".
TStringArray GetModbusAddressGroupLabels() {
    TStringArray texts;
    for (const ModbusGroup& group : ModbusGroups)
        texts.append(QString::fromLatin1(group.Name) + "  " + QString::number(group.Digit) + " XXXXX");
    return texts;
}

// Entry i is the text of function index i, so a position in this list can go straight to
// ModbusFunctionCode.
TStringArray GetModbusFunctionTexts() {
    TStringArray texts;
    for (const ModbusFunction& function : ModbusFunctions)
        texts.append(QString::fromLatin1(function.Text));
    return texts;
}

// Keeps one list built at the first call, while GetModbusFunctionTexts makes a new one each time.
const TStringArray& ModbusFunctionTexts() {
    static const TStringArray texts = GetModbusFunctionTexts();
    return texts;
}

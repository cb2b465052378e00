// The program-wide captions, column titles and Modbus register number helpers.
#pragma once

#include "foundation/CommonTypesAndConstants.h"
#include "foundation/Globals.h"

#include <QString>

// The program-wide captions and column titles, and the Modbus register number helpers.

// Each list names the fields of one group of texts in record order: X(field, text).
// clang-format off
#define T_APP_GENERAL_TEXTS(X) \
    X(Empty0, "") \
    X(Ellipsis1, "...") \
    X(Ellipsis2, "...") \
    X(Empty3, "") \
    X(NotApplicable, "N/A") \
    X(Invalid, "Invalid") \
    X(Invalidated, "Invalidated") \
    X(ThisUnit, "This Unit") \
    X(EditSuffix, " (Edit)") \
    X(NewSuffix, " (New)")
// The spaces around " Error: " belong to the text, so it joins two pieces directly: "Unit 3", the
// prefix and "Invalid Value" read "Unit 3 Error: Invalid Value".
#define T_APP_ERROR_TEXTS(X) \
    X(ErrorPrefix, " Error: ") \
    X(FieldNotFound, "Field not found") \
    X(InvalidValue, "Invalid Value")
// On and Off spell the same words as BoolToOnOff, but that function has its own literals, so a
// change here does not reach it.
#define T_APP_COMMON_TEXTS(X) \
    X(On, "ON") \
    X(Off, "OFF") \
    X(Disabled, "Disabled") \
    X(Units, "Units") \
    X(IPAddressList, "IP Address List") \
    X(Address, "Address") \
    X(IPAddress, "IP Address") \
    X(LocalHost, "Local Host") \
    X(RS232, "RS232") \
    X(RS485, "RS485") \
    X(Read, "Read") \
    X(Write, "Write")
#define T_APP_UNIT_COLUMNS(X) \
    X(Number, "#") \
    X(Name, "Name") \
    X(DeviceID, "Device ID") \
    X(DeviceType, "Device Type")
// Three fields hold the same " Float" because a struct cannot declare one name twice while the
// record keeps a place for each; merging them would move the later texts. The suffixes begin with
// a space, so "AI" and " (0-5V)" join to "AI (0-5V)".
#define T_APP_IO_POINT_TEXTS(X) \
    X(FloatSuffix1, " Float") \
    X(FloatSuffix2, " Float") \
    X(FloatSuffix3, " Float") \
    X(LOSuffix, " LO") \
    X(Empty, "") \
    X(AO, "AO") \
    X(PO, "PO") \
    X(DO, "DO") \
    X(DI, "DI") \
    X(PinRate, "PinRate") \
    X(PinCount, "PinCount") \
    X(AI, "AI") \
    X(HzSuffix, " (Hz)") \
    X(Range0To5V, " (0-5V)") \
    X(Range0To20V, " (0-20V)") \
    X(Range0To20mA, " (0-20mA)") \
    X(SupplyVoltage, "Supply Voltage") \
    X(LoopSupplyVoltage24V, "24V Loop Supply Voltage") \
    X(BatteryVoltage, "Battery Voltage") \
    X(ExpansionVoltage, "Expansion Voltage") \
    X(Setpoint, "Setpoint") \
    X(SupplyVoltageOK, "Supply Voltage OK") \
    X(LoopSupplyVoltage24VOK, "24V Loop Supply Voltage OK") \
    X(BatteryVoltageOK, "Battery Voltage OK") \
    X(ExpansionVoltageOK, "Expansion Voltage OK") \
    X(AlarmMsgBuff, "Alarm Msg Buff") \
    X(AlarmMsgBuffLatch, "Alarm Msg Buff Latch")
// DO, PO, DI, AI and AO also occur in the IO point list but in another order, so an index into one
// group does not fit the other.
#define T_APP_EXPANSION_IO_TEXTS(X) \
    X(DO, "DO") \
    X(PO, "PO") \
    X(DI, "DI") \
    X(AI, "AI") \
    X(AO, "AO") \
    X(Detect, "Detect") \
    X(PinRate, "PinRate") \
    X(PinCount, "PinCount") \
    X(LostLinkCount, "LostLinkCount") \
    X(Error, "Error") \
    X(ErrorCount, "ErrorCount") \
    X(ErrorCode, "ErrorCode") \
    X(ModuleType, "ModuleType")
// A C++ name cannot start with a digit or hold a hyphen, hence Module427T11 for "427T-11".
#define T_APP_EXPANSION_MODULE_TEXTS(X) \
    X(Expansion, "Expansion") \
    X(Module427T11, "427T-11") \
    X(Module427T12, "427T-12") \
    X(Module427T13, "427T-13")
// "%s" is the unit's name.
#define T_APP_CONFIRMATION_TEXTS(X) \
    X(ReplaceConfiguration, "Are you sure you want to replace this '%s' configuration with a configuration in a connected module?")
#define T_APP_NETWORK_COLUMNS(X) \
    X(Name, "Name") \
    X(DeviceType, "Device Type") \
    X(Address, "Address") \
    X(IPAddress, "IP Address") \
    X(SubnetMask, "Subnet Mask") \
    X(NetworkAddress, "Network Address") \
    X(RadioIP, "RadioIP") \
    X(Eth0, "Eth0")
#define T_APP_INTERFACE_TEXTS(X) \
    X(Address, "Address") \
    X(Radio, "Radio") \
    X(Ethernet, "Ethernet")
#define T_APP_SECTION_TEXTS(X) \
    X(Project, "Project") \
    X(Mappings, "Mappings")
#define T_APP_MAPPING_COLUMNS(X) \
    X(Number, "#") \
    X(Type, "Type") \
    X(Enabled, "Enabled") \
    X(Name, "Name") \
    X(Destination, "Destination") \
    X(Ack, "Ack") \
    X(Inv, "Inv") \
    X(UpdateTime, "Update Time") \
    X(UpdateOffset, "Update Offset") \
    X(ResponseTimeout, "Response Timeout") \
    X(COSDelay, "COS Delay") \
    X(COSEnabled, "COS Enabled") \
    X(COSResetsUpdateTimer, "COS Resets Update Timer") \
    X(ForceReg, "Force Reg") \
    X(FailReg, "Fail Reg") \
    X(FirstLocalReg, "First Local Reg") \
    X(FirstRemoteReg, "First Remote Reg") \
    X(RegCount, "Reg Count") \
    X(LocalReg, "Local Reg") \
    X(RemoteReg, "Remot Reg")
#define T_APP_MAPPING_STATUS_TEXTS(X) \
    X(ReadFailedRegister, "Read Failed register") \
    X(AcknowledgeFailedRegister, "Acknowledge Failed register")
#define T_APP_PORT_TEXTS(X) \
    X(Ethernet, "Ethernet")
// Title stands ahead of the columns, so the column captions start at index 1 of this group: "#" is
// 1 and "Sensitivity" is 4.
#define T_APP_SENSITIVITY_COLUMNS(X) \
    X(Title, "Sensitivity Blocks") \
    X(Number, "#") \
    X(FirstRegister, "First Register") \
    X(Count, "Count") \
    X(Sensitivity, "Sensitivity")
#define T_APP_UPDATE_FAILURE_COLUMNS(X) \
    X(Number, "#") \
    X(FirstRegister, "First Register") \
    X(Count, "Count") \
    X(UpdateTime, "Update Time") \
    X(InitialState, "Initial State") \
    X(InitialiseAtStartup, "Initialise At Startup") \
    X(TimeoutState, "Timeout State") \
    X(Invalidate, "Invalidate") \
    X(StartupValue, "Startup Value") \
    X(FailValue, "Fail Value")
#define T_APP_IO_GROUP_NAMES(X) \
    X(IO, "IO") \
    X(OutputResets, "Output Resets") \
    X(DigitalInputs, "Digital Inputs") \
    X(DigitalOutputs, "Digital Outputs") \
    X(PulsedOutputs, "Pulsed Outputs") \
    X(PulsedInputs, "Pulsed Inputs") \
    X(AnalogueInputs, "Analogue Inputs") \
    X(AnalogueOutputs, "Analogue Outputs") \
    X(Setpoints, "Setpoints")
// Low2 and High2 repeat the captions of Low and High. A search by caption stops at the first pair,
// at 4 and 5, and misses the second at 6 and 7, so tell them apart by field.
#define T_APP_IO_COLUMNS(X) \
    X(Number, "#") \
    X(Name, "Name") \
    X(Offset, "Offset") \
    X(Multiplier, "Multiplier") \
    X(Low, "Low") \
    X(High, "High") \
    X(Low2, "Low") \
    X(High2, "High") \
    X(RegLow, "Reg Low") \
    X(RegHigh, "Reg High") \
    X(FailSafeTime, "Fail-Safe Time (Sec)") \
    X(FailSafeValue, "Fail-Safe Value (mA)") \
    X(FailSafeState, "Fail-Safe State") \
    X(Filter, "Filter (Sec)") \
    X(LowerSetpoint, "Lower Setpoint") \
    X(UpperSetpoint, "Upper Setpoint") \
    X(Invert, "Invert") \
    X(Window, "Window") \
    X(DebounceTime, "Debounce Time (Sec)") \
    X(UpdateTime, "Update Time (Sec)") \
    X(Address, "Address")
#define T_APP_EXPANSION_COLUMNS(X) \
    X(Empty, "") \
    X(DefaultName, "Default Name") \
    X(Name, "Name") \
    X(Address, "Address") \
    X(VTQAddress, "VTQ Address")
// Two runs of four in the same order, local then remote, so a remote text stands four places after
// its local partner: LocalName is 3 and RemoteName 7.
#define T_APP_MAPPING_END_TEXTS(X) \
    X(LocalEmpty, "") \
    X(LocalAddress, "Local Address") \
    X(LocalInternalName, "Local Internal Name") \
    X(LocalName, "Local Name") \
    X(RemoteEmpty, "") \
    X(RemoteAddress, "Remote Address") \
    X(RemoteInternalName, "Remote Internal Name") \
    X(RemoteName, "Remote Name")
#define T_APP_TABLE_TEXTS(X) \
    X(FailSafeBlocks, "Fail Safe Blocks") \
    X(Modbus, "Modbus")
#define T_APP_MODBUS_COLUMNS(X) \
    X(Number, "#") \
    X(LocalRegister, "Local Register") \
    X(IOCount, "IO Count") \
    X(FunctionCode, "Function Code") \
    X(FunctionCode2, "Function Code") \
    X(DestinationRegister, "Destination Register") \
    X(DeviceId, "Device Id") \
    X(ServerIPAddress, "Server IP Address") \
    X(ServerPort, "Server Port") \
    X(SerialPort, "Serial Port") \
    X(ResponseTimeout, "Response Timeout") \
    X(CommFailRegister, "Comm Fail Register")
#define T_APP_MONITOR_TEXTS(X) \
    X(TxRadioPacket, "Tx Radio Packet Information") \
    X(RxRadioPacket, "Rx Radio Packet Information") \
    X(TxAckRadioPacket, "Tx Ack Radio Packet Information") \
    X(RxAckRadioPacket, "Rx Ack Radio Packet Information") \
    X(MonitorStart, "Monitor Start") \
    X(MonitorStop, "Monitor Stop") \
    X(LogToFileStart, "Log to File Start.") \
    X(LogToFileStop, "Log to File Stop.") \
    X(LoadFromFile, "Load From File.") \
    X(End, "End")
// The prefix ends in " - ", so a value is appended as it is: "Invalid Value - 9".
#define T_APP_SELECTION_TEXTS(X) \
    X(Normal, "Normal") \
    X(Reverse, "Reverse") \
    X(None, "None") \
    X(TypeT, "Type T") \
    X(TypeK, "Type K") \
    X(TypeJ, "Type J") \
    X(InvalidValuePrefix, "Invalid Value - ")
// clang-format on

#define T_APP_STRING_FIELD(name, text) QString name;
// Turns a list into a struct by handing it T_APP_STRING_FIELD as X: X(Invalid, "Invalid") becomes
// the field "QString Invalid;" and the text is dropped. The fields therefore start empty and need
// filling before use. Texts() is only declared here, so a new group also needs a definition of it.
// The list macros stay defined after this header, which lets an including file expand them again
// with another X.
#define T_APP_STRING_GROUP(Type, LIST)                                                                       \
    struct Type {                                                                                            \
        LIST(T_APP_STRING_FIELD)                                                                             \
        TStringArray Texts() const;                                                                          \
    };

// A new group takes a list above, a line here and a member in TAppStrings. These lines must come
// before TAppStrings, which holds the structs by value and so needs their complete types.
T_APP_STRING_GROUP(TAppGeneralTexts, T_APP_GENERAL_TEXTS)
T_APP_STRING_GROUP(TAppErrorTexts, T_APP_ERROR_TEXTS)
T_APP_STRING_GROUP(TAppCommonTexts, T_APP_COMMON_TEXTS)
T_APP_STRING_GROUP(TAppUnitColumns, T_APP_UNIT_COLUMNS)
T_APP_STRING_GROUP(TAppIOPointTexts, T_APP_IO_POINT_TEXTS)
T_APP_STRING_GROUP(TAppExpansionIOTexts, T_APP_EXPANSION_IO_TEXTS)
T_APP_STRING_GROUP(TAppExpansionModuleTexts, T_APP_EXPANSION_MODULE_TEXTS)
T_APP_STRING_GROUP(TAppConfirmationTexts, T_APP_CONFIRMATION_TEXTS)
T_APP_STRING_GROUP(TAppNetworkColumns, T_APP_NETWORK_COLUMNS)
T_APP_STRING_GROUP(TAppInterfaceTexts, T_APP_INTERFACE_TEXTS)
T_APP_STRING_GROUP(TAppSectionTexts, T_APP_SECTION_TEXTS)
T_APP_STRING_GROUP(TAppMappingColumns, T_APP_MAPPING_COLUMNS)
T_APP_STRING_GROUP(TAppMappingStatusTexts, T_APP_MAPPING_STATUS_TEXTS)
T_APP_STRING_GROUP(TAppPortTexts, T_APP_PORT_TEXTS)
T_APP_STRING_GROUP(TAppSensitivityColumns, T_APP_SENSITIVITY_COLUMNS)
T_APP_STRING_GROUP(TAppUpdateFailureColumns, T_APP_UPDATE_FAILURE_COLUMNS)
T_APP_STRING_GROUP(TAppIOGroupNames, T_APP_IO_GROUP_NAMES)
T_APP_STRING_GROUP(TAppIOColumns, T_APP_IO_COLUMNS)
T_APP_STRING_GROUP(TAppExpansionColumns, T_APP_EXPANSION_COLUMNS)
T_APP_STRING_GROUP(TAppMappingEndTexts, T_APP_MAPPING_END_TEXTS)
T_APP_STRING_GROUP(TAppTableTexts, T_APP_TABLE_TEXTS)
T_APP_STRING_GROUP(TAppModbusColumns, T_APP_MODBUS_COLUMNS)
T_APP_STRING_GROUP(TAppMonitorTexts, T_APP_MONITOR_TEXTS)
T_APP_STRING_GROUP(TAppSelectionTexts, T_APP_SELECTION_TEXTS)

#undef T_APP_STRING_GROUP
#undef T_APP_STRING_FIELD

// One text per register data group.
struct TIOAddressGroupsTexts {
    // The order follows the Modbus group digits 0, 1, 3 and 4 described below, with three fields
    // for each analogue group: plain, 32-bit and float. That makes eight texts.
    QString DigitalOutputs;
    QString DigitalInputs;
    QString AnalogueInputs;
    QString AnalogueInputs32Bit;
    QString AnalogueInputsFloat;
    QString AnalogueOutputs;
    QString AnalogueOutputs32Bit;
    QString AnalogueOutputsFloat;

    // No X list stands behind this struct, so a field added here must also be added by hand
    // wherever the fields are filled or read in order.
    TStringArray Texts() const;
};

// The 223 shared texts, in record order.
struct TAppStrings {
    // Member order is record order. Counting from 0, General holds texts 0 to 9, Errors 10 to 12,
    // and Common starts at 13, so moving a member or adding a text renumbers what follows.
    TAppGeneralTexts General;
    TAppErrorTexts Errors;
    TAppCommonTexts Common;
    TAppUnitColumns UnitColumns;
    TAppIOPointTexts IOPoints;
    TAppExpansionIOTexts ExpansionIO;
    TAppExpansionModuleTexts ExpansionModules;
    TAppConfirmationTexts Confirmation;
    TAppNetworkColumns NetworkColumns;
    TAppInterfaceTexts Interfaces;
    TAppSectionTexts Sections;
    TAppMappingColumns MappingColumns;
    TAppMappingStatusTexts MappingStatus;
    TAppPortTexts Port;
    TAppSensitivityColumns SensitivityColumns;
    TAppUpdateFailureColumns UpdateFailureColumns;
    TAppIOGroupNames IOGroups;
    TAppIOColumns IOColumns;
    TAppExpansionColumns ExpansionColumns;
    TAppMappingEndTexts MappingEnds;
    // This type is used three times in a row, eight texts each, at 168 to 175, 176 to 183 and 184
    // to 191. These 24 and the 199 from the lists make up the 223.
    TIOAddressGroupsTexts RegisterGroupNames;
    TIOAddressGroupsTexts GenRegisterGroupNames;
    TIOAddressGroupsTexts RegisterGroupDescriptions;
    TAppTableTexts Tables;
    TAppModbusColumns ModbusColumns;
    TAppMonitorTexts Monitor;
    // The last seven texts, 216 to 222; one appended to the end of this group moves no other.
    TAppSelectionTexts Selection;

    // Every text in record order.
    TStringArray Texts() const;
};

// Works on the caller's own record, while AppStrings hands out the shared one as const.
void InitAppStrings(TAppStrings& strings);
// The program-wide record, filled on first use and never changed.
const TAppStrings& AppStrings();

// Modbus register numbers: group digit × 10000 + register 1..9999. Groups: 0 output coils, 1 input bits,
// 3 input registers, 4 output registers. Functions are numbered 0..5 (01, 02, 03, 04, 15, 16).
bool IsValidModbusFunctionIndex(int index);
// Raises EModbusAddressError unless the register is 1..9999 and the group 0..4.
int ModbusAddressType(int registerNumber);
// Group 0 or 1; false also for an invalid number.
bool IsModbusBitAddress(int registerNumber);
// The register group a function works on; -1 for another index.
int ModbusFunctionAddressType(int functionIndex);
// The Modbus function code (1, 2, 3, 4, 15, 16); -1 for another index.
int ModbusFunctionCode(int functionIndex);
// The function index reading or writing a group; -1 when there is none.
int ModbusFunctionFromAddressType(bool isRead, int groupDigit);
// Row of a group in the group tables (0, 1, 3, 4 -> 0..3); -1 for another digit.
int ModbusAddressTypeIndex(int groupDigit);
// By the numbering above, group 4 spans 40001 to 49999 and group 0 spans 1 to 9999. Multiples of
// 10000 fall in no range, because register 0 is not valid.
TIntRange MakeModbusRange(int groupDigit);
// A group digit is not a row, since the groups skip 2: ModbusAddressTypeIndex turns 3 into 2 and 4
// into 3. Check its result for -1 before indexing with it.
TIntRangeArray GetModbusAddressRanges();
TStringArray GetModbusAddressRangeTexts();
TStringArray GetModbusAddressGroupNames();
TStringArray GetModbusAddressGroupLabels();
// Returned by value, so repeated readers are better served by ModbusFunctionTexts. Keep function
// index and function code apart: code 15 has index 4.
TStringArray GetModbusFunctionTexts();
// The program-wide copy of GetModbusFunctionTexts.
const TStringArray& ModbusFunctionTexts();

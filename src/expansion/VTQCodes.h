// The VTQ module's register map, code tables, value display and the configurator's arithmetic.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace VTQ {

// Module types (input register 195).
inline constexpr std::uint16_t DigitalIO = 257;
inline constexpr std::uint16_t AnalogueInput = 513;
inline constexpr std::uint16_t AnalogueOutput = 769;
inline constexpr std::uint16_t NoModule = 0xFFFF;
// A scale code or register value that selects nothing.
inline constexpr std::uint16_t NoCode = 0xFFFF;

// Registers, numbered from 1.
namespace Reg {
inline constexpr int Coils = 1;
inline constexpr int DiscreteInputs = 1;
inline constexpr int PulseInputRates = 1;
inline constexpr int ScaledInputs = 1;
inline constexpr int AnalogueOutputs = 1;
inline constexpr int PulseOutputCounts = 9;
inline constexpr int PulseOutputTargets = 9;
inline constexpr int PulseInputCounts = 17;
inline constexpr int InputLiveRaw = 17;
inline constexpr int OutputLiveRaw = 25;
inline constexpr int ScaleCodes = 101;
inline constexpr int MaximumRates = 101;
inline constexpr int UpdateTimes = 109;
inline constexpr int CalibrationOffsets = 117;
inline constexpr int CalibrationSpans = 125;
inline constexpr int HardwareCodes = 133;
inline constexpr int SwitchCodes = 141;
inline constexpr int SaveScales = 191;
inline constexpr int SaveCalibration = 192;
inline constexpr int SaveHardware = 193;
inline constexpr int SaveUpdateTimes = 194;
inline constexpr int ModuleType = 195;
inline constexpr int BaudRate = 202;
inline constexpr int ParityStopBits = 203;
inline constexpr int OutputTimeout = 204;
inline constexpr int Identity = 801;
} // namespace Reg

// Hardware configuration codes (registers 133-140).
inline constexpr std::uint16_t CurrentSingleEnded = 257;
inline constexpr std::uint16_t CurrentDifferential = 258;
inline constexpr std::uint16_t VoltageSingleEnded = 4353;
inline constexpr std::uint16_t VoltageDifferential = 4354;

// The name key ("VTQ11" ...) and type text of a module type; empty for other types.
QString ModuleNameKey(std::uint16_t moduleType);
QString ModuleTypeText(std::uint16_t moduleType);
// The two texts of a hardware configuration code and of a scale code.
QString HardwareText1(std::uint16_t code);
QString HardwareText2(std::uint16_t code);
QString ScaleText1(std::uint16_t code);
QString ScaleText2(std::uint16_t code);

// Firmware "01.23", PCB revision "1.0A" and serial number "00123456" from registers 801-804. The
// revision's letter shows only when its byte is a printable character ("0.0" for 0x0000).
QString FirmwareText(std::uint16_t value);
QString PcbRevisionText(std::uint16_t value);
QString PcbSerialText(std::uint16_t high, std::uint16_t low);

// A value in decimal, or as "$" and at least digits upper-case hexadecimal digits; a negative value shows
// the eight digits of its 32-bit two's complement.
QString ValueText(std::int64_t value, bool hex, int digits = 4);
// A typed number in decimal or as "$" hexadecimal; none when the text is not one.
std::optional<std::int64_t> ReadValue(const QString& text);
// The same; 0 when the text is not a number.
std::int64_t ValueOrZero(const QString& text);
// A typed number as ReadValue reads it, where "$" and eight hexadecimal digits from $80000000 are a
// negative 32-bit value, as ValueText shows negative values.
std::optional<std::int64_t> ReadSignedValue(const QString& text);
// A real number with "." as decimal separator; none when the text is not one.
std::optional<double> ReadReal(const QString& text);

// The poll timer's interval for a rate: 3000 / baud seconds, at least one second.
int PollInterval(int baud);
// Register 203 from the parity position (0 None, 1 Odd, 2 Even) and the stop bits (1 or 2).
std::uint16_t ParityStopBitsWord(int parity, int stopBits);
// A time in seconds as a count of 32 ms, 65535 at most; and back to whole seconds.
std::uint16_t UpdateTimeValue(double seconds);
int UpdateTimeSeconds(std::uint16_t value);
// The latest time a count of 32 ms can hold: 34 min 57 s.
inline constexpr int MaximumUpdateSeconds = 34 * 60 + 57;

// Maximum pulse rate registers: the edit's text and "Div 10" as a register value, and back.
std::uint16_t MaximumRateValue(const QString& text, bool div10);
struct TMaximumRate {
    QString Text;
    bool Div10 = false;
};
TMaximumRate MaximumRateOf(std::uint16_t value);

// One calibration channel from two reference points.
struct TCalibration {
    bool Valid = false;
    std::int64_t Span = 65535;
    std::int64_t Offset = 0;
};
TCalibration Calibrate(std::int64_t rawLow, double readingLow, std::int64_t rawHigh, double readingHigh);

} // namespace VTQ

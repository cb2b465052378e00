/*
 * Converts between the module's 16-bit register words and the texts and numbers a user sees or
 * types. The functions share no state and can be called in any order. The text tables map a code
 * to fixed wording, and a code they don't know gives an empty or "not set" text rather than an
 * error. The typed-text readers build on ReadValue and ReadReal, which answer nothing for
 * unreadable input. The register builders limit their results before narrowing them to 16 bits.
 * The update time and maximum rate functions come in pairs that must keep the same encoding in
 * both directions.
 */
#include "VTQCodes.h"

#include "platform/FormatSettings.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace VTQ {

QString ModuleNameKey(std::uint16_t moduleType) {
    switch (moduleType) {
    case DigitalIO:
        return QStringLiteral("VTQ11");
    case AnalogueInput:
        return QStringLiteral("VTQ12");
    case AnalogueOutput:
        return QStringLiteral("VTQ13");
    default:
        return {};
    }
}

QString ModuleTypeText(std::uint16_t moduleType) {
    switch (moduleType) {
    case DigitalIO:
        return QStringLiteral("Digital I/O module");
    case AnalogueInput:
        return QStringLiteral("Analog input module");
    case AnalogueOutput:
        return QStringLiteral("Analog output module");
    default:
        return {};
    }
}

QString HardwareText1(std::uint16_t code) {
    switch (code) {
    case CurrentSingleEnded:
    case CurrentDifferential:
        return QStringLiteral("Current");
    case VoltageSingleEnded:
    case VoltageDifferential:
        return QStringLiteral("Voltage");
    default:
        return QStringLiteral("Hardware configuration not set.");
    }
}

// The texts begin with a comma so that they can follow HardwareText1 directly: 258 gives "Current"
// and ", differential". An unknown code adds nothing to "Hardware configuration not set."
QString HardwareText2(std::uint16_t code) {
    switch (code) {
    case CurrentSingleEnded:
    case VoltageSingleEnded:
        return QStringLiteral(", single-ended");
    case CurrentDifferential:
    case VoltageDifferential:
        return QStringLiteral(", differential");
    default:
        return {};
    }
}

// Scale codes overlap hardware codes in number, so a code must go to the right table: 0x0101 is "0
// to 10mA, source" here but "Current, single-ended" as hardware.
QString ScaleText1(std::uint16_t code) {
    switch (code) {
    case 0x0101:
    case 0x0201:
        return QStringLiteral("0 to 10mA");
    case 0x0102:
    case 0x0202:
        return QStringLiteral("0 to 20mA");
    case 0x0103:
    case 0x0203:
        return QStringLiteral("4 to 20mA");
    case 0x1101:
        return QStringLiteral("0 to 5V");
    case 0x1102:
        return QStringLiteral("0 to 10V");
    case 0x1103:
        return QStringLiteral("1 to 5V");
    default:
        return QStringLiteral("Scale not set");
    }
}

// Only current scales have a direction, told by the high byte; voltage scales and unknown codes
// stay without a second text.
QString ScaleText2(std::uint16_t code) {
    switch (code) {
    case 0x0101:
    case 0x0102:
    case 0x0103:
        return QStringLiteral(", source");
    case 0x0201:
    case 0x0202:
    case 0x0203:
        return QStringLiteral(", sink");
    default:
        return {};
    }
}

QString FirmwareText(std::uint16_t value) {
    const QString digits = IntToHex(value, 4);
    return digits.left(2) + u'.' + digits.mid(2);
}

// The two high hexadecimal digits form the number and the low byte is the letter: 0x1041 gives
// "1.0A".
QString PcbRevisionText(std::uint16_t value) {
    const QString digits = IntToHex(value, 4);
    const char letter = char(value & 0xFF);
    // Bytes from 0x80 fail this test whether char is signed (they are negative) or unsigned (they
    // exceed 0x7E). A space counts as no letter.
    const bool printable = letter > ' ' && letter < 0x7F;
    return digits.left(1) + u'.' + digits.mid(1, 1) + (printable ? QString(QChar(letter)) : QString());
}

QString PcbSerialText(std::uint16_t high, std::uint16_t low) {
    return IntToHex(high, 4) + IntToHex(low, 4);
}

QString ValueText(std::int64_t value, bool hex, int digits) {
    if (!hex)
        return IntToStr(value);
    // Narrowing to 32 bits first keeps the result at eight digits whatever digits asks for: -1
    // gives "$FFFFFFFF".
    if (value < 0)
        return u'$' + IntToHex(std::uint32_t(value), 8);
    return u'$' + IntToHex(std::uint64_t(value), digits);
}

std::optional<std::int64_t> ReadValue(const QString& text) {
    std::int64_t value = 0;
    if (!TryStrToInt64(Trim(text), value))
        return std::nullopt;
    return value;
}

std::int64_t ValueOrZero(const QString& text) {
    return ReadValue(text).value_or(0);
}

std::optional<std::int64_t> ReadSignedValue(const QString& text) {
    const std::optional<std::int64_t> value = ReadValue(text);
    // The "$" test keeps decimal input as typed: "$FFFFFFFF" becomes 4294967295 - 4294967296 = -1,
    // while "4294967295" stays positive.
    if (value && Trim(text).startsWith(u'$') && *value >= 0x80000000LL && *value <= 0xFFFFFFFFLL)
        return *value - 0x100000000LL;
    return value;
}

std::optional<double> ReadReal(const QString& text) {
    double value = 0;
    // Infinities and NaN are turned away here, so MaximumRateValue can clamp and round the result.
    if (!TryStrToFloat(text, value, TFormatSettings{}) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int PollInterval(int baud) {
    if (baud <= 0)
        return 1000;
    // At 1200 baud this gives 2500 ms; from 3000 baud up the one second minimum applies.
    return int(std::max<std::int64_t>(1000, Round(3000.0 / baud * 1000)));
}

std::uint16_t ParityStopBitsWord(int parity, int stopBits) {
    // Each setting is written twice, parity in the high byte and stop bits in the low byte: parity
    // 2 with 1 stop bit gives 0x2211.
    return std::uint16_t(parity << 12 | parity << 8 | stopBits << 4 | stopBits);
}

std::uint16_t UpdateTimeValue(double seconds) {
    // Seconds are rounded to whole ones first, so 1.4 s counts as 1 s: 31.25, stored as 31.
    // UpdateTimeSeconds turns 31 into 0.992 and so back into 1.
    const std::int64_t value = Round(double(Round(seconds)) * 1000 / 32);
    // The clamp must come before the cast, or longer times would wrap round to short ones.
    return std::uint16_t(std::clamp<std::int64_t>(value, 0, 65535));
}

int UpdateTimeSeconds(std::uint16_t value) {
    return int(Round(value * 32.0 / 1000));
}

std::uint16_t MaximumRateValue(const QString& text, bool div10) {
    // Unreadable text counts as the maximum, 1000.
    const double rate = std::clamp(ReadReal(text).value_or(1000.0), 0.0, 1000.0);
    // The two encodings share one register without overlap: "Div 10" rates take 60001 to 61000,
    // the others 0 to 60000. The minimum of 1 keeps a "Div 10" rate of 0 from becoming 60000,
    // which means 1000 without it. A rate of 2.5 is stored as 150, or as 60250 for 250 with "Div
    // 10".
    if (div10)
        return std::uint16_t(Round(std::max(rate, 1.0)) + 60000);
    return std::uint16_t(Round(rate * 60));
}

TMaximumRate MaximumRateOf(std::uint16_t value) {
    if (value >= 60001)
        return {IntToStr(value - 60000), true};
    if (value == 60000)
        return {QStringLiteral("1000"), false};
    return {Format(QStringLiteral("%.2f"), {value / 60.0}), false};
}

TCalibration Calibrate(std::int64_t rawLow, double readingLow, std::int64_t rawHigh, double readingHigh) {
    const auto rawValid = [](std::int64_t raw) { return raw >= -32768 && raw <= 32767; };
    const auto readingValid = [](double reading) { return reading >= -128 && reading <= 127; };
    // NaN readings fail as well, since their comparisons are false. The answer is then a default
    // result with Valid false.
    if (!rawValid(rawLow) || !rawValid(rawHigh) || !readingValid(readingLow) || !readingValid(readingHigh))
        return {};
    TCalibration result;
    result.Valid = true;
    // Equal readings would divide by zero, so they take the fixed span 65535.
    result.Span =
        readingHigh == readingLow ? 65535 : Round(double(rawHigh - rawLow) / (readingHigh - readingLow));
    // The offset needs the signed slope, so it comes before abs. Raw 2000 at 10 and 5000 at 20
    // give span 300 and offset 2000 - 3000 = -1000; with the raw values swapped the slope is -300
    // and the offset 5000 + 3000 = 8000.
    result.Offset = rawLow - Round(double(result.Span) * readingLow);
    result.Span = std::abs(result.Span);
    return result;
}

} // namespace VTQ

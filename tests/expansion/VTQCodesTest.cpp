/*
 * Checks the conversions between the module's register words and the texts or numbers shown to the
 * user, without a port or a module. Some are taken both ways, so that rounding and limits show up
 * as a value that differs from the one entered.
 */
#include "expansion/VTQCodes.h"

#include <gtest/gtest.h>

TEST(VTQCodes, ValuesShowInDecimalOrDollarHexAndReadBackInBoth) {
    const struct {
        std::int64_t Value;
        bool Hex;
        // A least width, not a limit: 0x12345 with 4 gives $12345. A negative value shows its
        // 32-bit two's complement, so -5 becomes $FFFFFFFB even with 4.
        int Digits;
        const char* Text;
    } cases[] = {{300, false, 4, "300"},     {300, true, 4, "$012C"},        {-5, false, 4, "-5"},
                 {-5, true, 4, "$FFFFFFFB"}, {100000, true, 8, "$000186A0"}, {0x12345, true, 4, "$12345"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(VTQ::ValueText(c.Value, c.Hex, c.Digits), c.Text);
    }
    EXPECT_EQ(VTQ::ReadValue("$012C"), 300);
    EXPECT_EQ(VTQ::ReadValue(" 42 "), 42);
    EXPECT_EQ(VTQ::ReadValue("12a"), std::nullopt);
    EXPECT_EQ(VTQ::ValueOrZero(""), 0);
    EXPECT_EQ(VTQ::ReadReal("16.5"), 16.5);
    EXPECT_EQ(VTQ::ReadReal("16,5"), std::nullopt);
}

TEST(VTQCodes, IdentityTextsAndCodeTables) {
    EXPECT_EQ(VTQ::FirmwareText(0x0210), "02.10");
    EXPECT_EQ(VTQ::FirmwareText(0x0123), "01.23");
    EXPECT_EQ(VTQ::PcbRevisionText(0x1041), "1.0A");
    // The low byte is the revision letter, 0x41 for A. A control code, a space, 0x7F or a byte
    // above it is left out, so 0x1020 gives 1.0.
    for (const std::uint16_t unprintable : {0x0000, 0x1001, 0x101F, 0x1020, 0x107F, 0x10C4})
        EXPECT_EQ(VTQ::PcbRevisionText(unprintable), unprintable < 0x1000 ? "0.0" : "1.0") << unprintable;
    EXPECT_EQ(VTQ::PcbSerialText(0x0012, 0x3456), "00123456");
    EXPECT_EQ(VTQ::HardwareText1(4354) + VTQ::HardwareText2(4354), "Voltage, differential");
    EXPECT_EQ(VTQ::HardwareText1(7), "Hardware configuration not set.");
    EXPECT_EQ(VTQ::ScaleText1(0x0103) + VTQ::ScaleText2(0x0103), "4 to 20mA, source");
    EXPECT_EQ(VTQ::ScaleText1(0x1103), "1 to 5V");
    EXPECT_EQ(VTQ::ScaleText1(0xFFFF), "Scale not set");
    EXPECT_EQ(VTQ::ModuleTypeText(513), "Analog input module");
    EXPECT_EQ(VTQ::ModuleNameKey(769), "VTQ13");
}

TEST(VTQCodes, PollIntervalCommsWordAndUpdateTimes) {
    // The values fit 3000000 / baud with a floor of 1000: 1200 gives 2500, while 4800 would give
    // 625.
    EXPECT_EQ(VTQ::PollInterval(1200), 2500);
    EXPECT_EQ(VTQ::PollInterval(2400), 1250);
    EXPECT_EQ(VTQ::PollInterval(4800), 1000);
    EXPECT_EQ(VTQ::ParityStopBitsWord(0, 1), 0x0011);
    EXPECT_EQ(VTQ::ParityStopBitsWord(1, 1), 0x1111);
    EXPECT_EQ(VTQ::ParityStopBitsWord(2, 2), 0x2222);
    // One step is 32 ms: 1 s is 31.25 steps, stored as 31, and 3600 s would be 112500, so it is
    // held at 65535.
    EXPECT_EQ(VTQ::UpdateTimeValue(1), 31) << "31.25";
    EXPECT_EQ(VTQ::UpdateTimeValue(2097), 65531);
    EXPECT_EQ(VTQ::UpdateTimeValue(3600), 65535);
    EXPECT_EQ(VTQ::UpdateTimeSeconds(65535), 2097);
    EXPECT_EQ(VTQ::UpdateTimeSeconds(15), 0) << "0.48 s";
    EXPECT_EQ(VTQ::UpdateTimeSeconds(16), 1) << "0.512 s";
}

TEST(VTQCodes, MaximumRatesRoundTrip) {
    // Without Div10 the value is the rate times 60, so 16.5 gives 990. With it the value is 60000
    // plus a whole rate of at least 1: 0.3 gives 60001 and comes back as 1.
    const struct {
        const char* Text;
        bool Div10;
        std::uint16_t Value;
        const char* Shown;
        bool ShownDiv10;
    } cases[] = {{"16.5", false, 990, "16.50", false},  {"0.004", false, 0, "0.00", false},
                 {"0.3", true, 60001, "1", true},       {"1000", true, 61000, "1000", true},
                 {"", false, 60000, "1000", false},     {"-3", false, 0, "0.00", false},
                 {"5000", false, 60000, "1000", false}, {"2.5", true, 60002, "2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(VTQ::MaximumRateValue(c.Text, c.Div10), c.Value);
        const VTQ::TMaximumRate shown = VTQ::MaximumRateOf(c.Value);
        EXPECT_EQ(shown.Text, c.Shown);
        EXPECT_EQ(shown.Div10, c.ShownDiv10);
    }
}

TEST(VTQCodes, CalibrationFromTwoPoints) {
    const struct {
        std::int64_t RawLow;
        double ReadingLow;
        std::int64_t RawHigh;
        double ReadingHigh;
        bool Valid;
        std::int64_t Span;
        std::int64_t Offset;
    } cases[] = {{800, 4, 4000, 20, true, 200, 0},
                 {4000, 20, 800, 4, true, 200, 0},
                 {800, 20, 4000, 4, true, 200, 4800},
                 {800, 200, 4000, 20, false, 65535, 0},
                 {0, 0, 32768, 1, false, 65535, 0},
                 {0, 0, 5, 2, true, 2, 0},
                 {0, 0, 7, 2, true, 4, 0},
                 {-32768, -128, 32767, 127, true, 257, 128}};
    // Span is the raw difference over the reading difference, without its sign: 3200 / 16 = 200.
    // Offset is the raw value at reading 0, so the falling third row gives 800 + 20 * 200 = 4800.
    // Halves go to the even number, 2.5 to 2 and 3.5 to 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.RawLow);
        const VTQ::TCalibration result = VTQ::Calibrate(c.RawLow, c.ReadingLow, c.RawHigh, c.ReadingHigh);
        EXPECT_EQ(result.Valid, c.Valid);
        EXPECT_EQ(result.Span, c.Span);
        EXPECT_EQ(result.Offset, c.Offset);
    }
}

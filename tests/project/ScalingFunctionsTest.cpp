/*
 * Checks the arithmetic that turns percent and engineering values into register numbers and back,
 * and the zero and span pair behind a linear scaling. Level registers put 0 % at 16384 and 100 %
 * at 49152, a width of 32768; sensitivity registers have the same width but start at 0. Expected
 * results are literals, so a change in cutting, rounding or printing fails a row.
 */
#include "project/ScalingFunctions.h"

#include "common/Raised.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

// The offset is cut before the base is added. For -0.01 % it is -3.2768, cut to -3, giving 16381;
// cutting the sum 16380.7232 would give 16380. For 0.02 % it is 6.5536, cut to 6, so rounding
// would show as 16391.
TEST(ScalingFunctionsTest, ExactValues) {
    struct TCase {
        const char* Name;
        std::function<QString()> Result;
        const char* Expected;
    };
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    // Texts carry at most five significant digits and then three decimals: register 40000 on
    // 0..20000 is 14414.0625 and prints as 14,414.000. In the zero and span rows, the plain form
    // is zero + span * x, 8192 + 2048 * 20 = 49152, while the divide form adds zero first, (49152
    // - 8192) / 2048 = 20.
    const std::vector<TCase> cases = {
        {"level 0 %", [&] { return number(PercentToLevelRegister(0)); }, "16384"},
        {"level 100 %", [&] { return number(PercentToLevelRegister(100)); }, "49152"},
        {"level 50 %", [&] { return number(PercentToLevelRegister(50)); }, "32768"},
        {"level 0.01 %", [&] { return number(PercentToLevelRegister(0.01L)); }, "16387"},
        {"level 0.02 % is cut", [&] { return number(PercentToLevelRegister(0.02L)); }, "16390"},
        {"level -0.01 % is cut toward zero", [&] { return number(PercentToLevelRegister(-0.01L)); }, "16381"},
        {"sensitivity 0.02 is cut", [&] { return QString::number(PercentTextToSensitivityRegister("0.02")); },
         "6"},
        {"sensitivity 100", [&] { return QString::number(PercentTextToSensitivityRegister("100")); },
         "32768"},
        {"level text 49152", [&] { return LevelRegisterToPercentText(49152); }, "100.000"},
        {"level text 16384", [&] { return LevelRegisterToPercentText(16384); }, "0.000"},
        {"level text 32768", [&] { return LevelRegisterToPercentText(32768); }, "50.000"},
        {"level text 16387", [&] { return LevelRegisterToPercentText(16387); }, "0.009"},
        {"engineering 12 of 4..20", [&] { return number(EngineeringToLevelRegister(12, 4, 20)); }, "32768"},
        {"engineering text", [&] { return LevelRegisterToEngineeringText(32768, 4, 20); }, "12.000"},
        {"engineering text, five digits", [&] { return LevelRegisterToEngineeringText(16385, 0, 100000); },
         "3.052"},
        {"engineering text, thousands", [&] { return LevelRegisterToEngineeringText(40000, 0, 20000); },
         "14,414.000"},
        {"sensitivity text 328", [&] { return SensitivityRegisterToPercentText(328); }, "1.001"},
        {"sensitivity text 32768", [&] { return SensitivityRegisterToPercentText(32768); }, "100.000"},
        {"more integer digits than precision",
         [&] { return LevelRegisterToEngineeringText(49152, 0, 1234567); }, "1.2346E6"},
        {"apply plain", [&] { return number(ApplyZeroSpan(8192, false, 2048, 20)); }, "49152"},
        {"apply divide", [&] { return number(ApplyZeroSpan(-8192, true, 1.0f / 2048, 49152)); }, "20"},
        {"invert plain", [&] { return number(InvertZeroSpan(8192, false, 2048, 49152)); }, "20"},
        {"invert divide", [&] { return number(InvertZeroSpan(-8192, true, 1.0f / 2048, 4)); }, "16384"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Result(), QString::fromUtf8(c.Expected)) << c.Name;
}

TEST(ScalingFunctionsTest, TwoPointScalingRoundsHalvesToEven) {
    struct TCase {
        bool Divide;
        float X1, X2, Y1, Y2;
        std::int32_t Zero;
        float Span;
    };
    // Halves tell the rounding rules apart: 8191.5 and 8192.5 both become 8192, while rounding
    // halves up would turn the second into 8193.
    const std::vector<TCase> cases = {
        {false, 0, 20, 8192, 49152, 8192, 2048},  {true, 8192, 49152, 0, 20, -8192, 1.0f / 2048},
        {false, 0, 1, 8191.5f, 8192.5f, 8192, 1}, // zero 8191.5
        {false, 0, 1, 8192.5f, 8193.5f, 8192, 1}, // zero 8192.5
        {false, 1, 2, 8193.5f, 8194.5f, 8192, 1}, // zero 8192.5 after the span
        {false, 0, 20, 0, 255, 0, 12.75f},
    };
    for (const TCase& c : cases) {
        std::int32_t zero = 0;
        float span = 0;
        EXPECT_EQ(ScalingFromTwoPoints(zero, span, c.Divide, c.X1, c.X2, c.Y1, c.Y2), c.Zero);
        EXPECT_EQ(zero, c.Zero);
        EXPECT_EQ(span, c.Span);
    }
    std::int32_t zero = 5;
    float span = 0;
    // Equal x values leave no width to divide by; the raise must come before the zero is stored,
    // so 5 survives.
    EXPECT_EQ(RaisedText([&] { ScalingFromTwoPoints(zero, span, false, 3, 3, 1, 2); }),
              "EInvalidOp: Invalid floating point operation");
    EXPECT_EQ(zero, 5);
}

TEST(ScalingFunctionsTest, ExtendedRoundingAndCutting) {
    EXPECT_EQ(RoundExtended(2.5L), 2);
    EXPECT_EQ(RoundExtended(3.5L), 4);
    EXPECT_EQ(RoundExtended(-2.5L), -2);
    EXPECT_EQ(TruncExtended(-3.9L), -3);
    EXPECT_EQ(RaisedText([] { TruncExtended(std::numeric_limits<long double>::infinity()); }),
              "EInvalidOp: Invalid floating point operation");
    EXPECT_EQ(RaisedText([] { EngineeringToLevelRegister(1, 4, 4); }),
              "EInvalidOp: Invalid floating point operation");
    // Only the 14 characters of the class name and colon are compared, which leaves the message
    // wording free.
    EXPECT_EQ(RaisedText([] { PercentTextToSensitivityRegister("ten"); }).left(14), "EConvertError:");
}

/*
 * Pins down the exact results of the text, number and formatting helpers, and of the Windows-1252
 * conversion, mostly through tables of input and expected output. The edge cases are the point:
 * which characters count as blanks or letters, where integers overflow, how ties are rounded and
 * when a number switches to exponent form. Failures differ by function: TryStrToInt returns false,
 * StrToInt and Format raise EConvertError, and Round and Trunc raise EInvalidOp.
 */
#include "platform/SysUtils.h"
#include "platform/AnsiCodec.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SysUtils, TrimRemovesCodesUpTo32) {
    EXPECT_EQ(Trim(QString::fromUtf16(u"\x01 \tab c\r\n\x20")), QStringLiteral("ab c"));
    // The no-break space has code 160, above 32, so it is not trimmed.
    EXPECT_EQ(Trim(QStringLiteral("\u00A0x")), QStringLiteral("\u00A0x"));
}

TEST(SysUtils, UpperCaseIsAsciiOnly) {
    EXPECT_EQ(UpperCase(QStringLiteral("abz\u00e9")), QStringLiteral("ABZ\u00e9"));
    EXPECT_EQ(LowerCase(QStringLiteral("ABZ\u00c9")), QStringLiteral("abz\u00c9"));
}

TEST(SysUtils, TryStrToInt) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Hexadecimal input may fill all 32 bits, so $FFFFFFFF wraps to -1, while decimal input must
    // lie in the signed range and 2147483648 fails. $100000000 needs a 33rd bit and fails too.
    // Leading blanks are accepted, trailing ones are not.
    const Case cases[] = {
        {"42", true, 42},
        {"  -7", true, -7},
        {"+5", true, 5},
        {"$FF", true, 255},
        {"0x1a", true, 26},
        {"x10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {"12 ", false, 0},
        {"1.5", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"abc", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SysUtils, StrToIntRaisesConvertError) {
    try {
        StrToInt(QStringLiteral("abc"));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
    }
}

TEST(SysUtils, RoundTiesToEven) {
    // Only an exact half is a tie: 1.5 and 2.5 both give 2, while 2.49 and 2.51 go to the nearest
    // integer.
    const std::pair<double, std::int64_t> cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},  {-0.5, 0},
                                                     {-1.5, -2}, {-2.5, -2}, {2.49, 2}, {2.51, 3}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Round(in), out) << in;
    EXPECT_EQ(Trunc(-2.7), -2);
}

TEST(SysUtils, RoundAndTruncRejectValuesWithoutAnInteger) {
    // 9223372036854775808.0 is 2^63, one more than the largest 64-bit integer. Its negative is the
    // smallest one and must still be accepted below.
    const double cases[] = {std::nan(""), INFINITY, -INFINITY, 9223372036854775808.0, -1e19};
    for (const double value : cases) {
        EXPECT_THROW(Round(value), EInvalidOp) << value;
        EXPECT_THROW(Trunc(value), EInvalidOp) << value;
    }
    EXPECT_EQ(Round(-9223372036854775808.0), INT64_MIN);
    // This is 2^63 - 1024, the largest double below 2^63, so it is the upper edge of what can be
    // converted.
    EXPECT_EQ(Trunc(9223372036854774784.0), 9223372036854774784);
}

TEST(SysUtils, FloatToStrGeneral) {
    // With the default precision, 123456789012345 has 15 digits and is written out, while 1e15
    // needs 16 and gets an exponent. At the small end, 0.00001 is written out and 1.5E-6 is not.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},           {1.0, "1"},
        {-2.5, "-2.5"},       {0.1, "0.1"},
        {1e20, "1E20"},       {1.5e-6, "1.5E-6"},
        {1.5e-5, "0.000015"}, {1e-5, "0.00001"},
        {0.0001, "0.0001"},   {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},       {1234.5678, "1234.5678"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(FloatToStrGeneral(in), QString::fromLatin1(out)) << in;
    EXPECT_EQ(FloatToStrGeneral(1234.4, 4), QStringLiteral("1234"));
    // Five integer digits do not fit a precision of 4, so an exponent is used, and the tie in
    // 1.2345 goes up to 1.235.
    EXPECT_EQ(FloatToStrGeneral(12345.0, 4), QStringLiteral("1.235E4"));
    EXPECT_EQ(FloatToStrGeneral(1e20, 15, 3), QStringLiteral("1E020"));
    // The third argument is the least number of exponent digits. A request for 9 yields 4, and
    // 0.25 below ignores it because it has no exponent.
    EXPECT_EQ(FloatToStrGeneral(-1.5e-6, 15, 9), QStringLiteral("-1.5E-0006"));
    EXPECT_EQ(FloatToStrGeneral(0.25, 15, 4), QStringLiteral("0.25"));
}

TEST(SysUtils, Format) {
    EXPECT_EQ(Format("%d-%s", {12, QStringLiteral("ab")}), QStringLiteral("12-ab"));
    // The precision pads with zeros, so 10 becomes 000A, and -1 is shown as its 32-bit pattern.
    EXPECT_EQ(Format("%x %.4x %X", {255, 10, -1}), QStringLiteral("FF 000A FFFFFFFF"));
    EXPECT_EQ(Format("[%5d][%-5d][%.3d]", {42, 42, 7}), QStringLiteral("[   42][42   ][007]"));
    EXPECT_EQ(Format("%.2f %n %m", {3.14159, 1234567.5, -2.0}), QStringLiteral("3.14 1,234,567.50 -$2.00"));
    EXPECT_EQ(Format("%e", {1000.0}), QStringLiteral("1.00000000000000E+003"));
    EXPECT_EQ(Format("%1:s %0:d %2:g", {5, QStringLiteral("z"), 0.25}), QStringLiteral("z 5 0.25"));
}

TEST(SysUtils, FormatErrors) {
    EXPECT_THROW(Format("%d", {QStringLiteral("x")}), EConvertError);
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
}

TEST(AnsiCodec, Windows1252RoundTrip) {
    // Byte 0x81 has no character in Windows-1252 and is carried as U+0081, so it survives both
    // directions. A character outside the code page becomes "?".
    const QByteArray bytes("\x80\x81\x9f\xa0\xe9\x41", 6);
    const QString text = FromAnsi(bytes);
    EXPECT_EQ(text, QString::fromUtf16(u"\u20AC\u0081\u0178\u00A0\u00E9A"));
    EXPECT_EQ(ToAnsi(text), bytes);
    EXPECT_EQ(ToAnsi(QStringLiteral("\u4e2d")), QByteArray("?"));
}

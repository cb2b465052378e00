/*
 * Checks the conversion of booleans, floating point numbers and dates to and from text, mostly in
 * a fixed format that does not follow the PC, with a few results compared to QLocale::system().
 * Most tests run a table of inputs and expected results through one function and stream the input
 * or expected text, so a failing row can be told apart. Errors are compared as one string from
 * RaisedText, which pins both the exception class and the wording of its message.
 */
#include "foundation/FixedFormats.h"
#include "common/Raised.h"
#include "foundation/BooleanUtils.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds the expected dates from their parts. A part that cannot be encoded is reported as a
// failed expectation, but the helper still returns a value and the test goes on.
TDateTime DateTime(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    TDateTime date = 0;
    TDateTime time = 0;
    EXPECT_TRUE(TryEncodeDate(y, m, d, date));
    EXPECT_TRUE(TryEncodeTime(h, n, s, 0, time));
    return CombineDateTime(date, time);
}

} // namespace

TEST(BooleanUtils, Texts) {
    EXPECT_EQ(BoolToOnOff(true), QStringLiteral("ON"));
    EXPECT_EQ(BoolToOnOff(false), QStringLiteral("OFF"));
    EXPECT_EQ(BoolToYN(true), QStringLiteral("Y"));
    EXPECT_EQ(BoolToYN(false), QStringLiteral("N"));
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("Yes"));
    EXPECT_EQ(BoolToYesNo(false), QStringLiteral("No"));
}

TEST(BooleanUtils, StrToBoolean) {
    // Case and surrounding blanks do not matter, and an empty or blank text counts as false
    // instead of raising.
    const std::pair<const char*, bool> cases[] = {
        {"0", false},   {"f", false},  {"FALSE", false}, {" off ", false}, {"No", false},
        {"", false},    {"  ", false}, {"1", true},      {"-1", true},     {"T", true},
        {"true", true}, {"On", true},  {" YES ", true},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(StrToBoolean(QString::fromLatin1(text)), value) << text;

    // The message quotes the text trimmed and in lower case, so " Maybe " is reported as 'maybe'.
    // "y" is refused, so the output of BoolToYN cannot be read back here.
    const std::pair<const char*, const char*> bad[] = {
        {"2", "'2'  is not valid boolean value"},
        {" Maybe ", "'maybe'  is not valid boolean value"},
        {"y", "'y'  is not valid boolean value"},
    };
    // C++17 does not let a lambda capture a structured binding, so the init capture gives it a
    // reference of its own.
    for (const auto& [text, message] : bad)
        EXPECT_EQ(RaisedText([&t = text] { StrToBoolean(QString::fromLatin1(t)); }),
                  "EBooleanValue: " + QString::fromLatin1(message))
            << text;
}

TEST(FixedFormats, IntDigitCount) {
    // The sign of x is ignored. From 10 upwards the result is the number of digits before the
    // point, so 999 gives 3; from 1 to below 10 it is 0. Below 1 it is negative: 0.5 gives -1 and
    // 0.05 gives -2. Zero, NaN and infinity give 0.
    const std::pair<double, int> cases[] = {{0, 0},    {5, 0},     {9.99, 0}, {10, 2},
                                            {50, 2},   {-50, 2},   {999, 3},  {0.05, -2},
                                            {0.5, -1}, {1e20, 21}, {NAN, 0},  {INFINITY, 0}};
    for (const auto& [x, count] : cases)
        EXPECT_EQ(IntDigitCount(x), count) << x;
}

TEST(FixedFormats, FloatToStrPrecisionFixed) {
    struct Case {
        int precision;
        double x;
        const char* text;
    };
    // Precision counts significant digits, and trailing zeros are dropped. A number with more
    // integer digits than that takes an exponent: 99999 at 4 digits rounds up and becomes "1E5".
    // Small numbers stay plain at 0.00001 and switch to an exponent at 0.000001, padded here to as
    // many digits as the precision: "E-0006" at 4, "E-06" at 2. The double nearest 0.1 is about
    // 0.10000000000000000555, hence the final 6 at precision 20.
    const Case cases[] = {
        {4, 1234.4, "1234"},
        {4, 0.5, "0.5"},
        {3, 12345, "1.23E4"},
        {4, 0.00001234, "0.00001234"},
        {4, 0.000001234, "1.234E-0006"},
        {8, 0.25, "0.25"},
        {16, 0.1, "0.1"},
        {20, 0.1, "0.100000000000000006"},
        {8, 1e20, "1E20"},
        {16, -2.5, "-2.5"},
        {16, 0, "0"},
        {4, 99999, "1E5"},
        {2, 1e-5, "0.00001"},
        {2, 1e-6, "1E-06"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrPrecisionFixed(c.precision, c.x), QString::fromLatin1(c.text)) << c.x;
    // The float nearest 0.1 is about 0.10000000149, and rounding to eight digits removes the
    // excess.
    EXPECT_EQ(SingleToStrPrecisionFixed(8, 0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(DoubleToStrPrecisionFixed(16, 1.25), QStringLiteral("1.25"));
}

TEST(FixedFormats, FloatToStrPrecisionUsesThePCSeparator) {
    // The separator is read at run time, so the test holds under any regional setting; the Fixed
    // form below must give a point regardless.
    const QString separator = QLocale::system().decimalPoint();
    EXPECT_EQ(FloatToStrPrecision(4, 0.5), "0" + separator + "5");
    EXPECT_EQ(DoubleToStrPrecision(4, 1234.4), QStringLiteral("1234"));
    EXPECT_EQ(SingleToStrPrecision(8, 2.5f), "2" + separator + "5");
    EXPECT_EQ(FloatToStrPrecisionFixed(4, 0.5), QStringLiteral("0.5"));
}

TEST(FixedFormats, FixedStrToFloat) {
    // The reader takes more than the writer produces: outer blanks, a plus sign, a bare point on
    // either side and padded exponents. A number too small for a double, such as 1e-400, becomes 0
    // without an error.
    const std::pair<const char*, double> cases[] = {
        {"1.5", 1.5},
        {" -2.5e3 ", -2500},
        {"+7", 7},
        {".5", 0.5},
        {"1.", 1},
        {"1E-5", 1e-5},
        {"1e-400", 0},
        {"4.9E-324", 4.9e-324},
        {"0.100000000000000006", 0.1},
        {"1.234E-0005", 0.00001234},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(FixedStrToFloat(QString::fromLatin1(text)), value) << text;
    // NaN is not equal to itself, so EXPECT_EQ cannot check it.
    EXPECT_TRUE(std::isnan(FixedStrToFloat(QStringLiteral("NAN"))));
    EXPECT_EQ(FixedStrToFloat(QStringLiteral("-INF")), -INFINITY);

    // A comma is refused as a decimal and as a thousands separator, so "1,000" is not misread as 1
    // or 1000. Overflow (1e400) raises, unlike underflow.
    for (const char* text : {"1,5", "1,000", "", "abc", "1e", "e5", ".", "1.5x", "1e400", "--1", "0x10"})
        EXPECT_EQ(RaisedText([&] { FixedStrToFloat(QString::fromLatin1(text)); }),
                  "EConvertError: '" + QString::fromLatin1(text) + "' is not a valid floating point value")
            << text;
}

TEST(FixedFormats, DateRoundTrip) {
    struct Case {
        TDateTime value;
        const char* text;
    };
    // The day and hour have no leading zero, but the month does: 3/02/2001. At exactly midnight
    // the time is left out, while one second later it shows as 12:00:01 AM.
    const Case cases[] = {
        {DateTime(2026, 12, 16, 15, 4, 5), "16/12/2026 3:04:05 PM"},
        {DateTime(2026, 12, 16), "16/12/2026"},
        {DateTime(2001, 2, 3, 0, 0, 1), "3/02/2001 12:00:01 AM"},
        {DateTime(2001, 2, 3, 12, 30, 0), "3/02/2001 12:30:00 PM"},
        {DateTime(1899, 12, 30), "30/12/1899"},
        {DateTime(1899, 12, 29, 6), "29/12/1899 6:00:00 AM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FixedDateTimeToStr(c.value), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(FixedStrToDateTime(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    // Before day zero (30/12/1899) the time still counts away from zero: day -1 and 6 hours, a
    // quarter of a day, give -1.25. Adding the two would give -0.75.
    EXPECT_EQ(DateTime(1899, 12, 29, 6), -1.25);
}

TEST(FixedFormats, DateReadForms) {
    // The day comes first, so 1/2/2026 is 1 February. Reading also takes a 24-hour clock, a time
    // without seconds and a two-digit year; a time alone falls on day zero.
    const std::pair<const char*, TDateTime> cases[] = {
        {"1/2/2026", DateTime(2026, 2, 1)},
        {" 1 / 2 / 2026 ", DateTime(2026, 2, 1)},
        {"16/12/2026 15:04", DateTime(2026, 12, 16, 15, 4)},
        {"16/12/2026 3:04:05 pm", DateTime(2026, 12, 16, 15, 4, 5)},
        {"16/12/2026 12:00:00 AM", DateTime(2026, 12, 16)},
        {"1/2/26", DateTime(2026, 2, 1)},
        {"6:00", DateTime(1899, 12, 30, 6)},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(FixedStrToDateTime(QString::fromLatin1(text)), value) << text;

    // An hour of 13 together with PM is refused, although 13:00 alone would fit the 24-hour form.
    for (const char* text : {"", "31/2/2026", "16-12-2026", "16/12/2026 25:00", "16/12/2026 3:04 XM",
                             "16/12/2026 13:00 PM", "2026/12/16x", "abc"})
        EXPECT_EQ(RaisedText([&] { FixedStrToDateTime(QString::fromLatin1(text)); }),
                  "EConvertError: '" + QString::fromLatin1(text) + "' is not a valid date and time")
            << text;
}

TEST(FixedFormats, DateFormatSettings) {
    const TFormatSettings settings = GetDateFormatSettings();
    EXPECT_EQ(settings.DateSeparator, QLatin1Char('-'));
    EXPECT_EQ(settings.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(settings.ThousandSeparator, QLatin1Char(','));
    const TDateTime value = DateTime(2026, 3, 5, 9, 7, 2);
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), value, settings), QStringLiteral("5-Mar-2026"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd"), value, settings),
              QStringLiteral("Thursday, 5 March 2026"));
    EXPECT_EQ(DateTimeToStr(value, settings), QStringLiteral("5-Mar-2026 9:07:02 AM"));
    // A slash in the pattern stands for DateSeparator, which is '-' here. The same "mm" is the
    // month after the year but would be minutes after an hour, as in the next pattern. Quoted
    // letters are copied as they are.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss.zzz 'h' \"m\""), value, settings),
              QStringLiteral("2026-03-05 09:07:02.000 h m"));
    // An a/p or am/pm mark switches the hour to the 12-hour clock, so five past midnight becomes
    // 12:05.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:mm a/p ddd yy"), value, settings),
              QStringLiteral("9:07 a Thu 26"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:mm am/pm"), DateTime(2026, 3, 5, 0, 5), settings),
              QStringLiteral("12:05 am"));
}

TEST(FixedFormats, ExtendedKeepsTwentyDigits) {
    // These 18 digits need a long double wider than a double; where both types are the same size,
    // this test cannot hold.
    const long double value = 1.23456789012345678L;
    EXPECT_EQ(ExtendedToStrPrecisionFixed(20, value), "1.23456789012345678");
    EXPECT_EQ(FixedStrToExtended(QStringLiteral("1.23456789012345678")), value);
    EXPECT_EQ(ExtendedToStrPrecisionFixed(20, 0.1L), "0.1");
    EXPECT_EQ(ExtendedToStrPrecisionFixed(20, 12345678901234567890.0L), "12345678901234567890");
    EXPECT_EQ(ExtendedToStrPrecision(4, 0.5L), "0" + QLocale::system().decimalPoint() + "5");
    // This value lies far below the smallest double, so it shows that the text is not read through
    // one.
    EXPECT_EQ(FixedStrToExtended(QStringLiteral("1e-4000")), 1e-4000L);
    EXPECT_EQ(RaisedText([] { FixedStrToExtended(QStringLiteral("1,5")); }),
              "EConvertError: '1,5' is not a valid floating point value");
}

TEST(FixedFormats, LocalFormatSettingsFollowThePC) {
    const QLocale locale = QLocale::system();
    const TFormatSettings& local = LocalFormatSettings();
    EXPECT_EQ(QString(local.DecimalSeparator), locale.decimalPoint());
    const TDateTime value = DateTime(2024, 2, 3, 13, 4, 5);
    EXPECT_EQ(FormatDateTime(local.ShortDateFormat, value, local),
              locale.toString(QDate(2024, 2, 3), QLocale::ShortFormat));
    // Seven characters cover the hour, the minutes and at least part of the seconds; any AM/PM or
    // zone text after them is not compared.
    EXPECT_EQ(FormatDateTime(local.LongTimeFormat, value, local).left(7),
              locale.toString(QTime(13, 4, 5), QLocale::LongFormat).left(7));
}

TEST(FixedFormats, FloatToStrFFixedAndNumberForms) {
    struct TCase {
        long double Value;
        TFloatFormat Format;
        int Precision;
        int Digits;
        const char* Text;
    };
    // The number is first rounded to Precision significant digits, then written with Digits
    // decimals: 12345.678 at 5 becomes 12346, then "12,346.000". If the rounded integer part needs
    // more digits than Precision, an exponent is used: 99999.7 becomes 100000, six digits, hence
    // "1E5". A negative number that rounds to zero loses its sign.
    const TCase cases[] = {
        {12345.678L, TFloatFormat::Number, 5, 3, "12,346.000"},
        {12345.678L, TFloatFormat::Fixed, 5, 3, "12346.000"},
        {1234567.25L, TFloatFormat::Number, 9, 2, "1,234,567.25"},
        {123456.7L, TFloatFormat::Number, 5, 3, "1.2346E5"},
        {99999.7L, TFloatFormat::Number, 5, 3, "1E5"},
        {1.0009765625L, TFloatFormat::Number, 6, 3, "1.001"},
        {0.0006L, TFloatFormat::Fixed, 6, 3, "0.001"},
        {0.0004L, TFloatFormat::Fixed, 6, 3, "0.000"},
        {-0.0004L, TFloatFormat::Fixed, 6, 3, "0.000"},
        {-12.25L, TFloatFormat::Number, 6, 1, "-12.3"},
        {0, TFloatFormat::Number, 5, 3, "0.000"},
        {999.9996L, TFloatFormat::Number, 6, 3, "1,000.000"},
        {7, TFloatFormat::Fixed, 5, 0, "7"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits, FixedFormatSettings()), c.Text)
            << c.Text;
    // Both separators are swapped in a local copy, which shows that grouping and decimals follow
    // the settings passed in.
    TFormatSettings comma = FixedFormatSettings();
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(FloatToStrF(12345.678L, TFloatFormat::Number, 5, 3, comma), "12.346,000");
}

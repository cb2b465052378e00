/*
 * Checks how Variant converts between types, which conversions raise and with what text, and how
 * it keeps types, nulls, arrays and dates apart. Two tables drive the conversions: each row holds
 * a value and a conversion, and the As functions wrap the result in a Variant again so that rows
 * with different result types compare alike. Unassigned and null are different states: the first
 * converts to zero, empty text or false, while the second raises in the same conversions.
 */
#include "foundation/Variant.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TConversionCase {
    const char* Name;
    Variant Value;
    std::function<Variant(const Variant&)> Convert;
    Variant Expected;
};

Variant AsInteger(const Variant& v) {
    return v.ToInteger();
}
Variant AsSmallint(const Variant& v) {
    return v.ToSmallint();
}
Variant AsInt64(const Variant& v) {
    // The cast gives the same long long as the LL literals in the table, whatever type ToInt64
    // returns.
    return Variant(static_cast<long long>(v.ToInt64()));
}
Variant AsDouble(const Variant& v) {
    return v.ToDouble();
}
Variant AsBoolean(const Variant& v) {
    return v.ToBoolean();
}
Variant AsString(const Variant& v) {
    return v.ToString();
}
Variant AsAnsi(const Variant& v) {
    return v.ToAnsiString();
}

TEST(VariantTest, ConvertsByTable) {
    // Halves round to the even neighbour, also for real text: 2.5 and "1.5" both give 2. True
    // becomes -1, while 0.1 and "2" both count as true. Integer text may carry a leading space or
    // a $ for hexadecimal. The 8-bit strings follow Windows-1252, with E9 for the accented e and
    // 80 for the euro sign. Dates count days, so 2.0 is 1 January 1900, and the time is left out
    // at midnight.
    const TConversionCase cases[] = {
        {"empty to integer", Variant(), AsInteger, 0},
        {"empty to string", Variant(), AsString, QString()},
        {"empty to boolean", Variant(), AsBoolean, false},
        {"smallint to integer", std::int16_t(-7), AsInteger, -7},
        {"int64 to integer", 2147483647LL, AsInteger, 2147483647},
        {"double rounds half to even", 2.5, AsInteger, 2},
        {"double rounds half to even up", 3.5, AsInteger, 4},
        {"negative double rounds", -1.5, AsInteger, -2},
        {"true is minus one", true, AsInteger, -1},
        {"false is zero", false, AsSmallint, std::int16_t(0)},
        {"integer text", " 42", AsInteger, 42},
        {"hex text", "$FF", AsInteger, 255},
        {"real text rounds", "1.5", AsInteger, 2},
        {"boolean text to integer", "true", AsInteger, -1},
        {"ansi text to integer", QByteArray("17"), AsInteger, 17},
        {"large text to int64", "9000000000", AsInt64, 9000000000LL},
        {"integer to double", 3, AsDouble, 3.0},
        {"fixed real text", "1.25", AsDouble, 1.25},
        {"exponent text", "-2.5E-3", AsDouble, -0.0025},
        {"text False", "FALSE", AsBoolean, false},
        {"number text true", "2", AsBoolean, true},
        {"zero text false", "0", AsBoolean, false},
        {"double nonzero true", 0.1, AsBoolean, true},
        {"boolean text", true, AsString, "True"},
        {"integer text form", -12, AsString, "-12"},
        {"double uses dot", 1.5, AsString, "1.5"},
        {"double general exponent", 1e20, AsString, "1E20"},
        {"int64 text", 9000000000LL, AsString, "9000000000"},
        {"ansi to unicode", QByteArray("caf\xE9"), AsString, QString::fromUtf8("caf\u00E9")},
        {"unicode to ansi", QString::fromUtf8("\u20AC"), AsAnsi, QByteArray("\x80")},
        {"date text", Variant::FromDate(45000.5), AsString, "15/03/2023 12:00:00 PM"},
        {"date at midnight", Variant::FromDate(2.0), AsString, "1/01/1900"},
        {"date to double", Variant::FromDate(1.25), AsDouble, 1.25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Convert(c.Value), c.Expected) << c.Name;
}

struct TRaiseCase {
    const char* Name;
    Variant Value;
    std::function<void(const Variant&)> Convert;
    const char* Message;
    // Chooses which of the two exception types is expected; the message must match in either case.
    bool Overflow;
};

TEST(VariantTest, RaisesWhereConversionIsImpossible) {
    // Numbers that miss the target range raise the overflow error, as 40000 does for a Smallint
    // limit of 32767. Real text beyond the double range, such as 1e999, is treated as
    // unconvertible instead. Empty text and a decimal comma are refused too. Messages call 8-bit
    // text String and 16-bit text UnicodeString.
    const TRaiseCase cases[] = {
        {"null to integer", Variant::Null(), AsInteger,
         "Could not convert variant of type (Null) into type (Integer)", false},
        {"null to string", Variant::Null(), AsString,
         "Could not convert variant of type (Null) into type (UnicodeString)", false},
        {"null to boolean", Variant::Null(), AsBoolean,
         "Could not convert variant of type (Null) into type (Boolean)", false},
        {"word to integer", "abc", AsInteger,
         "Could not convert variant of type (UnicodeString) into type (Integer)", false},
        {"word to double", QByteArray("x1"), AsDouble,
         "Could not convert variant of type (String) into type (Double)", false},
        {"empty text to integer", "", AsInteger,
         "Could not convert variant of type (UnicodeString) into type (Integer)", false},
        {"comma decimal", "1,5", AsDouble,
         "Could not convert variant of type (UnicodeString) into type (Double)", false},
        {"real text too large", "1e999", AsDouble,
         "Could not convert variant of type (UnicodeString) into type (Double)", false},
        {"real text too large for an integer", "-1e400", AsInt64,
         "Could not convert variant of type (UnicodeString) into type (Int64)", false},
        {"word to boolean", "yes", AsBoolean,
         "Could not convert variant of type (UnicodeString) into type (Boolean)", false},
        {"array to integer", Variant::Array({1, 2}), AsInteger,
         "Could not convert variant of type (Array Variant) into type (Integer)", false},
        {"int64 overflow", 2147483648LL, AsInteger,
         "Overflow while converting variant of type (Int64) into type (Integer)", true},
        {"smallint overflow", 40000, AsSmallint,
         "Overflow while converting variant of type (Integer) into type (Smallint)", true},
        {"double overflow", 1e300, AsInt64,
         "Overflow while converting variant of type (Double) into type (Int64)", true},
        {"text overflow", "99999999999", AsInteger,
         "Overflow while converting variant of type (UnicodeString) into type (Integer)", true},
    };
    for (const auto& c : cases) {
        try {
            c.Convert(c.Value);
            // Reached only when nothing was raised. An exception of another type is not caught
            // here and fails the test.
            ADD_FAILURE() << c.Name << ": no exception";
        } catch (const EVariantOverflowError& e) {
            EXPECT_TRUE(c.Overflow) << c.Name;
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Name;
        } catch (const EVariantTypeCastError& e) {
            EXPECT_FALSE(c.Overflow) << c.Name;
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Name;
        }
    }
}

TEST(VariantTest, KeepsUnassignedApartFromNull) {
    EXPECT_TRUE(Variant().IsEmpty());
    EXPECT_FALSE(Variant().IsNull());
    EXPECT_TRUE(Variant::Null().IsNull());
    EXPECT_NE(Variant(), Variant::Null());
    // VarToStr turns null into empty text, where ToString raises.
    EXPECT_EQ(VarToStr(Variant::Null()), QString());
}

TEST(VariantTest, KeepsEightAndSixteenBitStringsApart) {
    EXPECT_EQ(Variant(QByteArray("a")).VarType(), varString);
    EXPECT_EQ(Variant(QStringLiteral("a")).VarType(), varUString);
    // The same letter in both widths is unequal, since the type takes part in the comparison.
    EXPECT_NE(Variant(QByteArray("a")), Variant(QStringLiteral("a")));
}

TEST(VariantTest, KeepsIntegerWidths) {
    // The C++ type of the argument decides the stored type, so 1 and 1LL differ although the value
    // is the same.
    EXPECT_EQ(Variant(std::int16_t(1)).VarType(), varSmallint);
    EXPECT_EQ(Variant(1).VarType(), varInteger);
    EXPECT_EQ(Variant(1LL).VarType(), varInt64);
    EXPECT_EQ(Variant(true).VarType(), varBoolean);
    EXPECT_EQ(Variant::FromDate(1).VarType(), varDate);
}

TEST(VariantTest, ArraysHoldVariants) {
    Variant a = Variant::Array({1, "two", Variant::Null()});
    EXPECT_TRUE(a.IsArray());
    EXPECT_EQ(a.ArrayCount(), 3);
    EXPECT_EQ(a.Element(1), Variant("two"));
    // Replacing an element may change its type, here from null to a double.
    a.SetElement(2, 3.5);
    EXPECT_EQ(a.Element(2).ToDouble(), 3.5);
    // Three elements occupy 0 to 2, so 3 is just past the end.
    EXPECT_THROW(a.Element(3), EVariantBadIndexError);
    EXPECT_THROW(Variant(1).ArrayCount(), EVariantTypeCastError);
    EXPECT_EQ(VarTypeAsText(a.VarType()), QStringLiteral("Array Variant"));
}

TEST(VariantTest, DateTextRoundTrips) {
    const Variant text("15/03/2023 6:30:15 PM");
    const TDateTime date = text.ToDate();
    EXPECT_EQ(Variant::FromDate(date).ToString(), QStringLiteral("15/03/2023 6:30:15 PM"));
    // The day comes first, and a day the month lacks is refused, not carried into March.
    EXPECT_THROW(Variant("31/02/2023").ToDate(), EVariantTypeCastError);
}

} // namespace

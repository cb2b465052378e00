/*
 * Pins down the text, array, hex and number helpers, mostly through tables of input and expected
 * result. Several helpers change an argument in place, such as the text a token is cut from, so
 * tests check the argument as well as the return value, and some steps build on the state the
 * previous one left. Text positions count from 1 with 0 for no match; array indexes count from 0
 * with -1 for none.
 */
#include "foundation/Utilities.h"

#include "common/Raised.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct SplitCase {
    const char* name;
    std::function<TStringArray()> split;
    TStringArray expected;
};

const QChar Apostrophe = QLatin1Char('\'');
const QChar Comma = QLatin1Char(',');

} // namespace

TEST(Utilities, Splitting) {
    // A quote opens a quoted field only at its start, so a'b stays as it is; a doubled quote
    // inside stands for one, and a missing closing quote takes the rest. The CSV splitter drops
    // the empty field after a trailing separator, while SplitAtChar keeps it but merges runs and
    // skips leading separators. In SplitAtWhitespace a backspace separates and a leading tab does
    // not. SplitLines treats CR LF as one break but LF CR as two.
    const SplitCase cases[] = {
        {"csv quoted separator",
         [] { return SplitCSVLine("a,'b,c',d", Comma, Apostrophe); },
         {"a", "b,c", "d"}},
        {"csv doubled quote", [] { return SplitCSVLine("'x''y'", Comma, Apostrophe); }, {"x'y"}},
        {"csv one-char last", [] { return SplitCSVLine("1,2,3", Comma, Apostrophe); }, {"1", "2", "3"}},
        {"csv trailing separator", [] { return SplitCSVLine("a,", Comma, Apostrophe); }, {"a"}},
        {"csv empty middle", [] { return SplitCSVLine("a,,b", Comma, Apostrophe); }, {"a", "", "b"}},
        {"csv text after quote", [] { return SplitCSVLine("'ab'cd,e", Comma, Apostrophe); }, {"abcd", "e"}},
        {"csv quote inside field", [] { return SplitCSVLine("a'b,c", Comma, Apostrophe); }, {"a'b", "c"}},
        {"csv unterminated", [] { return SplitCSVLine("'a,b", Comma, Apostrophe); }, {"a,b"}},
        {"csv empty", [] { return SplitCSVLine("", Comma, Apostrophe); }, {}},
        {"comma separated", [] { return SplitCommaSeparated("\"p,q\",r"); }, {"p,q", "r"}},
        {"char trailing", [] { return SplitAtChar("a;;b;", QLatin1Char(';')); }, {"a", "b", ""}},
        {"char leading", [] { return SplitAtChar(";;a", QLatin1Char(';')); }, {"a"}},
        {"char empty", [] { return SplitAtChar("", QLatin1Char(';')); }, {""}},
        {"whitespace", [] { return SplitAtWhitespace("\ta b\bc\r\nd "); }, {"\ta", "b", "c", "d", ""}},
        {"delimiter trailing", [] { return SplitByDelimiter("a::b::", "::"); }, {"a", "b", ""}},
        {"delimiter empty text", [] { return SplitByDelimiter("", "::"); }, {""}},
        {"lines crlf", [] { return SplitLines("a\r\nb"); }, {"a", "b"}},
        {"lines trailing lf", [] { return SplitLines("a\n"); }, {"a", ""}},
        {"lines empty", [] { return SplitLines(""); }, {""}},
        {"lines mixed", [] { return SplitLines("a\rb\n\nc\n\rd"); }, {"a", "b", "", "c", "", "d"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.split(), c.expected) << c.name;
}

TEST(Utilities, ParseCSVTextTrimsAfterSplitting) {
    const TStringArrayArray expected = {{"a", "'b c'"}, {"1", "2"}};
    // The field starts with a space and not with the quote, so the quotes remain as text, and the
    // later trimming does not change that. The blank first line gives no row.
    EXPECT_EQ(ParseCSVText("\n  a, 'b c' \r\n1,2\n", Comma, Apostrophe), expected);
}

TEST(Utilities, TextHelpers) {
    // LF alone becomes CR LF, and a CR without LF is dropped, which joins c and d.
    EXPECT_EQ(NormalizeLineBreaks("a\nb\r\nc\rd"), "a\r\nb\r\ncd");

    QString text = "k=v=w";
    EXPECT_EQ(CutAtDelimiter(text, "="), "k");
    EXPECT_EQ(text, "v=w");
    text = "plain";
    EXPECT_EQ(CutAtDelimiter(text, "="), "plain");
    EXPECT_TRUE(text.isEmpty());

    QString left = "L", right = "R";
    // A failed split must leave both outputs as they were.
    EXPECT_FALSE(SplitAtDelimiter("abc", "-", left, right));
    EXPECT_EQ(left + right, "LR");
    EXPECT_TRUE(SplitAtDelimiter("a--b--c", "--", left, right));
    EXPECT_EQ(left, "a");
    EXPECT_EQ(right, "b--c");

    EXPECT_TRUE(StrEndsWith("abc", ""));
    EXPECT_TRUE(StrEndsWith("abc", "bc"));
    EXPECT_FALSE(StrEndsWith("c", "bc"));
    EXPECT_FALSE(StrEndsWith("abc", "BC"));

    EXPECT_EQ(JoinStrings({"a", "", "b"}, ", "), "a, , b");
    EXPECT_EQ(JoinStrings({}, ","), "");
}

TEST(Utilities, Positions) {
    struct Case {
        int (*find)(int, const QString&, const QString&);
        int start;
        const char* sub;
        const char* text;
        int expected;
    };
    // In xabab the text ab stands at 2 and 4. A bound of 3 makes LastPosBefore pass over 4 and
    // give 2, and a bound beyond the end is accepted.
    const Case cases[] = {
        {PosFrom, 1, "ab", "xabab", 2},       {PosFrom, 3, "ab", "xabab", 4},
        {PosFrom, 5, "ab", "xabab", 0},       {PosFrom, 1, "abc", "ab", 0},
        {LastPosBefore, 9, "ab", "xabab", 4}, {LastPosBefore, 3, "ab", "xabab", 2},
        {LastPosBefore, 0, "x", "x", 0},      {LastPosBefore, 1, "x", "x", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.find(c.start, c.sub, c.text), c.expected) << c.start << " " << c.sub << " " << c.text;
}

TEST(Utilities, IndexOfContainedTextIgnoresCase) {
    EXPECT_EQ(IndexOfContainedText("Welcome\r\nLOGIN: ", {"password:", "login:"}), 1);
    // An empty search text never counts as contained.
    EXPECT_EQ(IndexOfContainedText("nothing", {"", "x"}), -1);
}

TEST(Utilities, Tokens) {
    const TCharSet comma{Comma};
    QString text = "ab,cd";
    QString token;
    EXPECT_TRUE(ExtractToken(text, comma, token));
    EXPECT_EQ(token, "ab");
    EXPECT_EQ(text, "cd");
    text = "abc";
    // The last token has no delimiter and empties the text, so the next call fails and clears the
    // token.
    EXPECT_TRUE(ExtractToken(text, comma, token));
    EXPECT_EQ(token, "abc");
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(ExtractToken(text, comma, token));
    EXPECT_TRUE(token.isEmpty());

    struct Case {
        QString text;
        int n;
        bool found;
        QString token;
    };
    // U+2028 is in the set, yet the last case expects it to stay inside the token. Empty tokens
    // between delimiters count, but a trailing delimiter opens no further one.
    const TCharSet delimiters(QStringLiteral(",;\u2028"));
    const Case cases[] = {
        {"a,b;c", 0, true, "a"},
        {"a,b;c", 2, true, "c"},
        {"a,b;c", 3, false, ""},
        {"a,b,", 2, false, ""},
        {"a,,b", 1, true, ""},
        {"", 0, false, ""},
        {"x\u2028y", 0, true, "x\u2028y"},
    };
    for (const auto& c : cases) {
        token = "stale";
        EXPECT_EQ(ExtractNthToken(c.text, delimiters, c.n, token), c.found) << c.text.toStdString() << c.n;
        EXPECT_EQ(token, c.token) << c.text.toStdString() << c.n;
    }
}

TEST(Utilities, StringArrays) {
    TStringArray items = {"a", "b"};
    // Index -1 is ignored. Index 5 in a list of three first pads with two empty strings.
    InsertStringAt(items, -1, "x");
    InsertStringAt(items, 1, "m");
    InsertStringAt(items, 5, "z");
    EXPECT_EQ(items, (TStringArray{"a", "m", "b", "", "", "z"}));

    EXPECT_EQ(AppendStringIfAbsent(items, "m"), -1);
    EXPECT_EQ(AppendStringIfAbsent(items, "M"), 6);
    EXPECT_EQ(IndexOfStringFrom(items, "", 4), 4);
    EXPECT_EQ(IndexOfStringFrom(items, "a", 1), -1);
    EXPECT_EQ(IndexOfStr(items, "a", -3), 0);

    TStringArray target = {"x"};
    // Incoming strings are checked against what target held before the call, so y is added twice.
    EXPECT_EQ(AppendUniqueStrings(target, {"x", "y", "y"}), 2);
    EXPECT_EQ(target, (TStringArray{"x", "y", "y"}));

    // The conversion trims the strings in place, and a leading $ means hexadecimal: $10 is 16.
    TStringArray numbers = {" 1", "$10 ", "-7"};
    EXPECT_EQ(StringsToIntegers(numbers), (TIntegerArray{1, 16, -7}));
    EXPECT_EQ(numbers, (TStringArray{"1", "$10", "-7"}));
    EXPECT_THROW(StringsToIntegers(MakeStringArray({"1", "x"})), EConvertError);
}

TEST(Utilities, IntegerArrays) {
    struct Case {
        TIntegerArray items;
        int start;
        int value;
        TIntegerArray after;
        int index;
    };
    // Items before start are not looked at: with start 1, value 0 goes in after the 1. A start
    // past the end appends, and a value already present returns its index without an insert.
    const Case cases[] = {
        {{1, 3}, 0, 3, {1, 3}, 1}, {{1, 3}, 0, 2, {1, 2, 3}, 1}, {{1, 3}, 0, 9, {1, 3, 9}, 2},
        {{}, 0, 4, {4}, 0},        {{1, 3}, 7, 0, {1, 3, 0}, 2}, {{1, 3}, 1, 0, {1, 0, 3}, 1},
    };
    for (auto c : cases) {
        EXPECT_EQ(InsertSortedIntegerUnique(c.items, c.start, c.value), c.index) << c.value;
        EXPECT_EQ(c.items, c.after) << c.value;
    }

    // The lowest int is written as a difference because 2147483648 does not fit an int.
    EXPECT_EQ(MaxIntegerOfArray({}), -2147483647 - 1);
    EXPECT_EQ(MaxIntegerOfArray({-5, 2, -1}), 2);

    TIntegerArray items = {4, 5};
    // From 4, 5 the insert pads to 4, 5, 0, 9; deleting index 4 is out of range and ignored, and
    // deleting 0 leaves 5, 0, 9.
    InsertIntegerAt(items, 3, 9);
    DeleteIntegerAt(items, 4);
    DeleteIntegerAt(items, 0);
    EXPECT_EQ(items, (TIntegerArray{5, 0, 9}));
    EXPECT_EQ(IndexOfInteger(items, 9, -2), 2);
    EXPECT_EQ(IndexOfInteger(items, 5, 1), -1);

    EXPECT_EQ(SortIntegerArray({3, 1, 3, 2, 1}, true, true), (TIntegerArray{1, 2, 3}));
    EXPECT_EQ(SortIntegerArray({3, 1, 3, 2, 1}, false, false), (TIntegerArray{3, 3, 2, 1, 1}));
}

TEST(Utilities, HexCodecs) {
    // The explicit length keeps the zero byte, and the split literal stops the letter a from being
    // read as part of the hex escape.
    EXPECT_EQ(AnsiStrToHex(QByteArray("\x00\xff"
                                      "a",
                                      3)),
              "00FF61");
    EXPECT_EQ(HexToAnsiStr("00ff61"), QByteArray("\x00\xff"
                                                 "a",
                                                 3));
    // An odd last digit forms a byte of its own: 41 and 4 give A and 0x04.
    EXPECT_EQ(HexToAnsiStr("414"), QByteArray("A\x04"));
    EXPECT_EQ(RaisedText([] { HexToAnsiStr("4G"); }), "EConvertError: '0x4G' is not a valid integer value");

    EXPECT_EQ(UnicodeStrToHex4(QString(QChar(0xE9)) + QChar(0x20AC)), "00E920AC");
    EXPECT_EQ(Hex4ToWideStr("0041"), "A");
    EXPECT_EQ(Hex4ToWideStr("00e920ac"), QString(QChar(0xE9)) + QChar(0x20AC));
    EXPECT_EQ(Hex4ToWideStr("004100"), QString("A") + QChar(0));
    EXPECT_EQ(RaisedText([] { Hex4ToWideStr("00G1"); }), "Exception: Invalid Hexidecimal Value 'G'");
}

TEST(Utilities, Numbers) {
    // Rounds towards positive infinity, so -2.5 gives -2.
    const std::pair<double, int> roundUp[] = {{2.5, 3}, {-2.5, -2}, {2.0, 2}, {0.1, 1}, {-0.1, 0}, {3.5, 4}};
    for (const auto& [value, expected] : roundUp)
        EXPECT_EQ(RoundUpToInt(value), expected) << value;

    struct Case {
        double a, b;
        bool same;
    };
    // The tolerance scales with large values and is absolute near zero: -100.000005 differs by
    // 5e-6 yet passes, while 2e-7 against 0 fails.
    const Case cases[] = {{-2.0, -2.0, true},         {0.0, 0.0, true},        {5e-8, 0.0, true},
                          {2e-7, 0.0, false},         {1.00000005, 1.0, true}, {1.0000002, 1.0, false},
                          {-100.000005, -100.0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(SameValueRelative(c.a, c.b, 1e-7), c.same) << c.a << " " << c.b;

    // The comparison must be unsigned; read as signed, 0xFFFFFFFF would be -1 and sort below 1.
    EXPECT_EQ(CompareCardinal(0xFFFFFFFFu, 1u), 1);
    EXPECT_EQ(CompareCardinal(1u, 0xFFFFFFFFu), -1);
    EXPECT_EQ(CompareCardinal(7u, 7u), 0);
    EXPECT_EQ(IntToAnsiChar(0x141), 'A');
}

TEST(Utilities, ObjectsClassesAndTables) {
    TObject plain;
    Exception error;
    EXPECT_EQ(AsClassOrNil(TObject::ClassRef(), &error), &error);
    EXPECT_EQ(AsClassOrNil(Exception::ClassRef(), &plain), nullptr);
    EXPECT_EQ(AsClassOrNil(Exception::ClassRef(), nullptr), nullptr);
    // Order and repeats are kept, and the empty array adds nothing.
    EXPECT_EQ(ConcatObjectArrays({{&plain}, {}, {&error, &plain}}), (TObjectArray{&plain, &error, &plain}));

    // The index is the character code.
    EXPECT_STREQ(ControlCharNames[0], "<nul>");
    EXPECT_STREQ(ControlCharNames[12], "<np>");
    EXPECT_STREQ(ControlCharNames[31], "<us>");
}

/*
 * Checks version numbers in two forms: a word with the major number in the high byte and the minor
 * in the low byte, and a list of up to four parts parsed from dotted text. Tables of text go
 * through the parsers, and each result is compared together with the 1-based position of the
 * error, 0 meaning none. Comparison and the application version's text follow.
 */
#include "foundation/VersionObj.h"

#include <gtest/gtest.h>

TEST(VersionObj, VersionWord) {
    EXPECT_EQ(VersionWordMajor(0x0102), 1);
    EXPECT_EQ(VersionWordMinor(0x0102), 2);
    EXPECT_EQ(VersionWordToStr(0xFF0A), QStringLiteral("255.10"));

    struct Case {
        const char* text;
        int errorPos, value;
    };
    // A major number that was read survives a later error, so "1.256" leaves 1 * 256 = 256, while
    // a bad major gives -1. The position is that of the offending character, or just past a number
    // that is too big: "256.1" fails at 4.
    const Case cases[] = {
        {"1.2", 0, 258}, {"5", 0, 1280},        {"1.2.3", 6, 258}, {"256.1", 4, -1},
        {".1", 1, -1},   {"1.", 3, 256},        {"", 1, -1},       {"1.256", 6, 256},
        {"1a", 2, -1},   {"255.255", 0, 65535}, {"1..2", 3, 256},  {"1.2x", 4, 256},
    };
    for (const Case& c : cases) {
        int value = 99;
        EXPECT_EQ(StrToVersionWord(QString::fromLatin1(c.text), value), c.errorPos) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(VersionObj, Parse) {
    struct Case {
        const char* text;
        bool ok;
        int errorPos;
        TIntegerArray parts;
    };
    // Parts read before an error stay in the list. A missing or overflowing number at the end of
    // the text is stored as 0, but one broken off by a wrong character, as in "1.2a", adds
    // nothing.
    const Case cases[] = {
        {"1.2.3.4", true, 0, {1, 2, 3, 4}},
        {"1.2.3.4.5", false, 10, {1, 2, 3, 4}},
        {"1..2", false, 3, {1}},
        {"1.2a", false, 4, {1}},
        {"1.99999999999", false, 14, {1, 0}},
        {"1.", false, 3, {1, 0}},
        {"", false, 1, {0}},
        {"10", true, 0, {10}},
    };
    for (const Case& c : cases) {
        TVersionObj version;
        EXPECT_EQ(version.Parse(QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(version.ErrorPos(), c.errorPos) << c.text;
        EXPECT_EQ(version.Parts(), c.parts) << c.text;
    }
}

TEST(VersionObj, ErrorPosSurvivesLaterSuccess) {
    TVersionObj version;
    EXPECT_FALSE(version.Parse(QStringLiteral("1.x")));
    EXPECT_TRUE(version.Parse(QStringLiteral("1.6.0.160")));
    EXPECT_EQ(version.ErrorPos(), 3);
    EXPECT_EQ(version.GetText(), QStringLiteral("1.6.0.160"));
    EXPECT_EQ(TVersionObj().GetText(), QString());
}

TEST(VersionObj, Compare) {
    const auto version = [](const char* text) {
        TVersionObj v;
        v.Parse(QString::fromLatin1(text));
        return v;
    };
    struct Case {
        const char *a, *b;
        int result;
    };
    // Parts compare as numbers, so 1.10 is above 1.9. When one list is the start of the other, the
    // shorter is less, even if the extra part is 0.
    const Case cases[] = {
        {"1.10", "1.9", 1}, {"1.9", "1.10", -1}, {"1.2", "1.2.0", -1},           {"1.2.0", "1.2", 1},
        {"2.0", "2.0", 0},  {"3", "2.9.9", 1},   {"1.6.0.160", "1.6.0.161", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(version(c.a).Compare(version(c.b)), c.result) << c.a << " " << c.b;
        EXPECT_EQ(version(c.a).CompareWithText(QString::fromLatin1(c.b)), c.result) << c.a << " " << c.b;
    }
    EXPECT_EQ(version("1.0").CompareWithText(QStringLiteral("x")), -1);
    EXPECT_EQ(version("0").CompareWithText(QStringLiteral("1.2.3.4.5")), -1);
}

TEST(VersionObj, AppVersion) {
    EXPECT_EQ(AppVersionText(1, 9, 0, 190), QStringLiteral("1.9 build 190"));
    EXPECT_EQ(AppVersionText(1, 9, 1, 0), QStringLiteral("1.9.1"));
    EXPECT_EQ(AppVersionText(2, 0, 3, 4), QStringLiteral("2.0.3 build 4"));
    // Every number of the project version is kept, the build included; missing ones are 0.
    QString full = QStringLiteral(TESSORA_VERSION);
    // A version of 1.9 becomes 1.9.0 and then 1.9.0.0.
    while (full.count(QLatin1Char('.')) < 3)
        full += QStringLiteral(".0");
    EXPECT_EQ(GetAppVersionFull(), full);
    EXPECT_TRUE(GetAppVersionFull().startsWith(GetAppVersionText().section(QLatin1Char(' '), 0, 0)));
}

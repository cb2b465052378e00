/*
 * Checks how TIniFile reads sections, keys, integers and encodings. Each test writes raw bytes to
 * a file in a temporary folder and opens a TIniFile on it, so line ends and byte order marks reach
 * the reader exactly as given. Expected values show both what is parsed and when the caller's
 * default is used instead.
 */
#include "platform/IniFile.h"
#include "common/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public testing::Test {
protected:
    // Reuses one path and truncates it, so a second call in a test replaces the first file. The
    // local QFile closes on return, which flushes the bytes before a reader opens the path.
    QString Write(const QByteArray& bytes) {
        const QString path = FDir.filePath(QStringLiteral("Test.INI"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        WriteAll(file, bytes);
        return path;
    }

    QTemporaryDir FDir;
};

} // namespace

// Blanks around keys and values are trimmed. A repeated section is not merged into the first, so
// Other yields the default.
TEST_F(IniFileTest, NamesCompareInAnyCaseAndFirstOccurrenceWins) {
    const TIniFile ini(Write("[Main]\n"
                             "  Key = first  \n"
                             "KEY=second\n"
                             "[main]\n"
                             "Other=hidden\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("key"), QStringLiteral("d")),
              QStringLiteral("first"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("main"), QStringLiteral("Other"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("mAiN")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("kEy")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Absent")));
}

// A semicolon starts a comment only at the beginning of a line, leading blanks aside. After a
// value it is part of the value.
TEST_F(IniFileTest, CommentsAndLinesWithoutEqualsAreSkipped) {
    const TIniFile ini(Write("; a comment\r\n"
                             "[S]\r\n"
                             "   ;Hidden=1\r\n"
                             "no equals sign\r\n"
                             "A=1 ; stays\r\n"
                             "Empty=\r\n"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("S")),
              QStringList({QStringLiteral("A"), QStringLiteral("Empty")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), QString()),
              QStringLiteral("1 ; stays"));
    // A key that is present but empty gives an empty string, not the default "d".
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
}

// Unlike a lookup by key, this returns both B and b, with blanks around the equals sign and
// matching quotes removed.
TEST_F(IniFileTest, SectionValuesKeepEveryLineInOrder) {
    const TIniFile ini(Write("[T]\nB = 2\nA=\"quoted\"\nb=3\n[U]\nC=4\n"));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("t")),
              QStringList({QStringLiteral("B=2"), QStringLiteral("A=quoted"), QStringLiteral("b=3")}));
    EXPECT_TRUE(ini.ReadSectionValues(QStringLiteral("None")).isEmpty());
}

// A quote without a partner stays, and the lone one in D cannot serve as both opening and closing
// quote.
TEST_F(IniFileTest, MatchingQuotesAroundAValueAreDropped) {
    const TIniFile ini(Write("[Q]\nA=\"x y\"\nB='z'\nC=\"open\nD=\"\n"));
    const QString q = QStringLiteral("Q");
    EXPECT_EQ(ini.ReadString(q, QStringLiteral("A"), QString()), QStringLiteral("x y"));
    EXPECT_EQ(ini.ReadString(q, QStringLiteral("B"), QString()), QStringLiteral("z"));
    EXPECT_EQ(ini.ReadString(q, QStringLiteral("C"), QString()), QStringLiteral("\"open"));
    EXPECT_EQ(ini.ReadString(q, QStringLiteral("D"), QString()), QStringLiteral("\""));
}

// Both 0x and $ mark hexadecimal, so 0x1F is 31 and $10 is 16. Text that is not wholly a number,
// such as "12 ; c", gives the default and not its leading 12.
TEST_F(IniFileTest, ReadInteger) {
    const TIniFile ini(Write("[N]\nDec=42\nHex=0x1F\nDollar=$10\nBad=12 ; c\nNeg=-3\n"));
    const QString n = QStringLiteral("N");
    EXPECT_EQ(ini.ReadInteger(n, QStringLiteral("Dec"), 7), 42);
    EXPECT_EQ(ini.ReadInteger(n, QStringLiteral("Hex"), 7), 31);
    EXPECT_EQ(ini.ReadInteger(n, QStringLiteral("Dollar"), 7), 16);
    EXPECT_EQ(ini.ReadInteger(n, QStringLiteral("Bad"), 7), 7);
    EXPECT_EQ(ini.ReadInteger(n, QStringLiteral("Neg"), 7), -3);
    EXPECT_EQ(ini.ReadInteger(n, QStringLiteral("Absent"), 7), 7);
}

// Without a mark, bytes are read as Windows-1252, where 0x80 is the euro sign. The marks EF BB BF
// and FF FE select UTF-8 and UTF-16.
TEST_F(IniFileTest, TextIsAnsiUnlessMarkedAsUnicode) {
    const QString s = QStringLiteral("S");
    const QString k = QStringLiteral("K");
    EXPECT_EQ(TIniFile(Write("[S]\nK=\x80\xE9\n")).ReadString(s, k, QString()),
              QStringLiteral("\u20AC\u00E9"));
    EXPECT_EQ(TIniFile(Write("\xEF\xBB\xBF[S]\nK=\xE2\x82\xAC\n")).ReadString(s, k, QString()),
              QStringLiteral("\u20AC"));
    const QString utf16 = QStringLiteral("[S]\nK=\u20AC\n");
    QByteArray bytes("\xFF\xFE");
    // Two bytes per unit, copied in the machine's own order, which agrees with the FF FE mark on a
    // little-endian machine.
    bytes.append(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    EXPECT_EQ(TIniFile(Write(bytes)).ReadString(s, k, QString()), QStringLiteral("\u20AC"));
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndUnreadableOneRaises) {
    const TIniFile missing(FDir.filePath(QStringLiteral("None.INI")));
    EXPECT_EQ(missing.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
              QStringLiteral("d"));
    // The folder must exist for the next check: a missing path would read as empty and raise
    // nothing, whereas a folder is there but cannot be read as a file.
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("Folder.INI")));
    EXPECT_THROW(TIniFile(FDir.filePath(QStringLiteral("Folder.INI"))), EIniFileError);
}

/*
 * Loads a code table from an INI section and checks lookups in both directions. The fixture writes
 * a small file and fills the translator from it, so each test starts with the same five entries,
 * among them two codes repeated in another case. Lookups trim and ignore case; Translate returns
 * upper case text, while GetAllTexts keeps the file's spelling.
 */
#include "common/Fixtures.h"
#include "foundation/TranslatorObject.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TranslatorTest : public testing::Test {
protected:
    void SetUp() override {
        const QString path = FDir.filePath(QStringLiteral("T.INI"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteAll(file, "[MODULE_TYPES]\n"
                       "D8M = Radio Modem \n"
                       "d8m=Second\n"
                       "D8E=\n"
                       "d8e=Late\n"
                       "VTQ-AI=analogue in\n");
        // Closing flushes the text to disk before the INI object reads it.
        file.close();
        FIni = std::make_unique<TIniFile>(path);
        ASSERT_TRUE(FTranslator.LoadFromIni(FIni.get(), QStringLiteral("module_types")));
    }

    // Declared first so that it is destroyed last, after the INI object whose file it holds.
    QTemporaryDir FDir;
    std::unique_ptr<TIniFile> FIni;
    TTranslator FTranslator;
};

} // namespace

TEST_F(TranslatorTest, Translate) {
    // The first match wins, so Radio Modem hides Second. The empty D8E entry counts as not found,
    // although Late follows it, and the code comes back with its spaces.
    const struct {
        const char* code;
        const char* text;
        bool found;
    } cases[] = {{" d8m ", "RADIO MODEM", true},
                 {"D8M", "RADIO MODEM", true},
                 {"vtq-ai", "ANALOGUE IN", true},
                 {" D8E", " D8E", false},
                 {"none ", "none ", false}};
    for (const auto& c : cases) {
        bool found = !c.found;
        EXPECT_EQ(FTranslator.Translate(QString::fromUtf8(c.code), found), QString::fromUtf8(c.text))
            << c.code;
        EXPECT_EQ(found, c.found) << c.code;
    }
}

TEST_F(TranslatorTest, FindCode) {
    EXPECT_EQ(FTranslator.FindCode(QStringLiteral("  radio modem ")), QStringLiteral("D8M"));
    EXPECT_EQ(FTranslator.FindCode(QStringLiteral("Analogue In")), QStringLiteral("VTQ-AI"));
    EXPECT_EQ(FTranslator.FindCode(QStringLiteral("late")), QStringLiteral("D8E"));
    EXPECT_EQ(FTranslator.FindCode(QStringLiteral("unknown")), QString());
}

TEST_F(TranslatorTest, AllTextsInTableOrder) {
    EXPECT_EQ(FTranslator.GetAllTexts(), QStringLiteral("Radio Modem\r\nSecond\r\n\r\nLate\r\nanalogue in"));
    EXPECT_EQ(TTranslator().GetAllTexts(), QString());
}

TEST_F(TranslatorTest, LoadingNeedsAFileAndASection) {
    EXPECT_FALSE(FTranslator.LoadFromIni(nullptr, QStringLiteral("MODULE_TYPES")));
    EXPECT_FALSE(FTranslator.LoadFromIni(FIni.get(), QString()));
    EXPECT_EQ(FTranslator.Entries().size(), 5u);
    // A missing section still counts as loaded and empties the table, whereas the refused calls
    // above keep it.
    EXPECT_TRUE(FTranslator.LoadFromIni(FIni.get(), QStringLiteral("OTHER")));
    EXPECT_TRUE(FTranslator.Entries().empty());
}

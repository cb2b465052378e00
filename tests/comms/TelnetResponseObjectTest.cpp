/*
 * Checks the buffer that gathers telnet text in chunks and finds lines, answers and prompts in it.
 * AddText appends and records where lines start; GetAnswer then leaves out the echo before the
 * first start and the prompt in the last line. The processed mark and the line starts are
 * positions in the text, so they must move whenever leading text is dropped.
 */
#include "comms/TelnetResponseObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

struct BufferCase {
    const char* name;
    QStringList chunks;
    TIntegerArray lineStarts;
    QString answer;
    QString fromFirstLine;
    QStringList lines;
};

} // namespace

TEST(TelnetResponseObject, LineStartsAndAnswers) {
    // A line starts two places after each CR, even when the LF comes in a later chunk: in
    // "abc\r\nvalue" the CR is at 3 and the start at 5. GetTextFromFirstLine keeps the prompt but
    // trims both ends, so the prompt's trailing space goes.
    const BufferCase cases[] = {
        {"three letters CR LF", {"abc\r\n"}, {5}, "", "", {"", ""}},
        {"echo, value, prompt", {"abc\r\nvalue\r\n# "}, {5, 12}, "value", "value\r\n#", {"value", "#"}},
        {"split after the CR",
         {"abc\r", "\nvalue\r", "\n# "},
         {5, 12},
         "value",
         "value\r\n#",
         {"value", "#"}},
        {"CR alone in a chunk",
         {"abc", "\r", "\n", "value\r\n# "},
         {5, 12},
         "value",
         "value\r\n#",
         {"value", "#"}},
        {"echo and prompt only", {"cmd\r\n\r\n# "}, {5, 7}, "", "#", {"", "#"}},
        {"no CR", {"login: "}, {}, "", "", {"", ""}},
        {"three lines",
         {"ls\r\none\r\ntwo\r\n# "},
         {4, 9, 14},
         "one\r\ntwo",
         "one\r\ntwo\r\n#",
         {"one", "two", "#"}},
    };
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTelnetResponseObject buffer;
        for (const QString& chunk : c.chunks)
            buffer.AddText(chunk);
        EXPECT_EQ(buffer.LineStarts(), c.lineStarts);
        EXPECT_EQ(buffer.GetAnswer(), c.answer);
        EXPECT_EQ(buffer.GetTextFromFirstLine(), c.fromFirstLine);
        for (int i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(buffer.GetLine(i), c.lines.at(i)) << i;
        // An index outside the line starts gives an empty string, not an error.
        EXPECT_EQ(buffer.GetLine(-1), "");
        EXPECT_EQ(buffer.GetLine(int(c.lineStarts.size())), "");
    }
}

TEST(TelnetResponseObject, BytesAboveAsciiAreCharactersOfTheirCode) {
    TTelnetResponseObject buffer;
    buffer.AddText(QString::fromLatin1("x\r\n\xb0\xe9\r\n# "));
    EXPECT_EQ(buffer.GetAnswer(), QString(QChar(0xB0)) + QChar(0xE9));
}

TEST(TelnetResponseObject, ProcessedMarkAndClear) {
    TTelnetResponseObject buffer;
    buffer.AddText("abc\r\n");
    EXPECT_EQ(buffer.GetUnprocessedText(), "abc\r\n");
    buffer.MarkProcessed();
    buffer.AddText("# ");
    // The mark is the length of the text when MarkProcessed was called, here 5, so text added
    // later counts as unprocessed.
    EXPECT_EQ(buffer.ProcessedMark(), 5);
    EXPECT_EQ(buffer.GetUnprocessedText(), "# ");
    buffer.Clear();
    EXPECT_EQ(buffer.Text(), "");
    EXPECT_EQ(buffer.ProcessedMark(), 0);
    EXPECT_TRUE(buffer.LineStarts().isEmpty());
}

TEST(TelnetResponseObject, LongTextDropsWhatLiesBeforeTheFirstLineStart) {
    TTelnetResponseObject buffer;
    const QString head = QString(39, QLatin1Char('h')) + QLatin1Char('\r');
    buffer.AddText(head + QString(15001 - 80, QLatin1Char('x')) + QLatin1Char('\r') +
                   QString(39, QLatin1Char('y')));
    ASSERT_EQ(buffer.Text().size(), 15001);
    // The CR at 39 gives 41 although an x, not an LF, follows it. The next AddText drops up to one
    // place before that start, 40 characters, so the first start becomes 1 and the mark goes from
    // 15001 to 14961.
    ASSERT_EQ(buffer.LineStarts(), (TIntegerArray{41, 14963}));
    buffer.MarkProcessed();
    buffer.AddText("\r\n");
    EXPECT_EQ(buffer.Text().size(), 15003 - 40);
    EXPECT_TRUE(buffer.Text().startsWith(QLatin1Char('x')));
    EXPECT_EQ(buffer.ProcessedMark(), 15001 - 40);
    EXPECT_EQ(buffer.LineStarts(), (TIntegerArray{1, 14923, 14963}));
}

TEST(TelnetResponseObject, AnswerSurvivesTheDrop) {
    TTelnetResponseObject buffer;
    buffer.AddText(QString(15000, QLatin1Char('e')) + QStringLiteral("\r\nfirst\r\nsecond\r\n"));
    buffer.AddText("# ");
    // The first chunk's 15017 characters stay until the next AddText, which drops 15001 of them:
    // 16 are left and the prompt adds 2.
    ASSERT_EQ(buffer.Text().size(), 18);
    EXPECT_EQ(buffer.GetAnswer(), "first\r\nsecond");
}

// After a drop the first line starts at 1; the next long texts must still drop, up to the line after it.
TEST(TelnetResponseObject, TheTextStaysBoundedAfterADrop) {
    TTelnetResponseObject buffer;
    buffer.AddText(QString(15000, QLatin1Char('e')) + QStringLiteral("\r\nfirst\r\n"));
    buffer.AddText("x");
    ASSERT_EQ(buffer.LineStarts().first(), 1);
    // Twenty chunks of 1002 characters on top of the 9 kept would make 20049, so the bound below
    // holds only if dropping goes on.
    for (int i = 0; i < 20; ++i)
        buffer.AddText(QString(1000, QLatin1Char('a')) + QStringLiteral("\r\n"));
    EXPECT_LT(buffer.Text().size(), 17100);
}

TEST(TelnetResponseObject, LongTextWithoutLineStartDropsOneHundred) {
    TTelnetResponseObject buffer;
    buffer.AddText(QString(15001, QLatin1Char('x')));
    buffer.AddText("y");
    // With no line start to cut at, a fixed 100 characters go; the mark was 0 and must not turn
    // negative.
    EXPECT_EQ(buffer.Text().size(), 15002 - 100);
    EXPECT_EQ(buffer.ProcessedMark(), 0);
}

TEST(TelnetResponseObject, DropLeading) {
    TTelnetResponseObject buffer;
    buffer.AddText("ab\r\ncd\r\n");
    buffer.MarkProcessed();
    buffer.DropLeading(0);
    EXPECT_EQ(buffer.Text(), "ab\r\ncd\r\n");
    // The starts 4 and 8 and the mark 8 all move back by 3. Dropping 6 from the 5 characters left
    // then empties the text and stops the mark at 0.
    buffer.DropLeading(3);
    EXPECT_EQ(buffer.Text(), "\ncd\r\n");
    EXPECT_EQ(buffer.ProcessedMark(), 5);
    EXPECT_EQ(buffer.LineStarts(), (TIntegerArray{1, 5}));
    buffer.DropLeading(6);
    EXPECT_EQ(buffer.Text(), "");
    EXPECT_EQ(buffer.ProcessedMark(), 0);
}

TEST(TelnetResponseObject, PromptSetsIgnoreLetterCase) {
    TTelnetResponseObject buffer;
    buffer.AddText("\r\nD8 LOGIN: ");
    // The result is the place of the matching prompt in its set, not a position in the text, where
    // LOGIN stands at 5.
    EXPECT_EQ(buffer.IndexOfLoginPrompt(), 0);
    EXPECT_EQ(buffer.IndexOfPasswordPrompt(), -1);
    buffer.AddText("PASSWORD:\r\nlogin incorrect\r\n$ ");
    EXPECT_EQ(buffer.IndexOfPasswordPrompt(), 0);
    EXPECT_EQ(buffer.IndexOfLoginFailure(), 0);
    EXPECT_EQ(buffer.IndexOfShellPrompt(), 0);
    buffer.Clear();
    buffer.AddText("x\r\n# ");
    EXPECT_EQ(buffer.IndexOfShellPrompt(), 1);
}

TEST(TelnetResponseObject, QuietTimerOnTheGivenClock) {
    auto now = std::make_shared<std::int64_t>(1000);
    // The lambda and the test share one number, so the test moves time by changing it. The
    // deadline is 1000 + 400: at 1399 the quiet time still runs, at 1400 it is over.
    TTelnetResponseObject buffer([now] { return *now; });
    EXPECT_EQ(buffer.QuietTime(), 400);
    EXPECT_FALSE(buffer.IsQuietTimeRunning());
    buffer.StartQuietTimer();
    EXPECT_TRUE(buffer.IsQuietTimerStarted());
    *now += 399;
    EXPECT_TRUE(buffer.IsQuietTimeRunning());
    buffer.StopQuietTimer();
    EXPECT_FALSE(buffer.IsQuietTimerStarted());
    EXPECT_TRUE(buffer.IsQuietTimeRunning()) << "the deadline stays after a stop";
    *now += 1;
    EXPECT_FALSE(buffer.IsQuietTimeRunning());

    buffer.SetQuietTime(0);
    buffer.StartQuietTimer();
    EXPECT_FALSE(buffer.IsQuietTimeRunning());
}

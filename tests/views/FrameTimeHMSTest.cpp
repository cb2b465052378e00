/*
 * Checks a frame that shows a number of seconds as hours, minutes and seconds, with 65535 or
 * 18:12:15 as its upper limit. Values set from code are clamped to the limit, whereas typed values
 * are kept as typed and marked red where they exceed it. Once its disable box is shown, a value of
 * zero counts as switched off. The text helpers are tested first, without a frame.
 */
#include "views/FrameTimeHMS.h"
#include "ViewsTestSupport.h"
#include "views/FieldFrameControls.h"
#include "views/FormBase.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// The shown text "hh:mm:ss".
QString Shown(const TFrame_TimeHMS& frame) {
    return frame.Edit_Hours->text() + ":" + frame.Edit_Minutes->text() + ":" + frame.Edit_Seconds->text();
}

// The parts in error, hours first: "x" red, "." not.
QString Marks(const TFrame_TimeHMS& frame) {
    QString marks;
    for (const QLineEdit* edit : {frame.Edit_Hours, frame.Edit_Minutes, frame.Edit_Seconds})
        marks += IsRed(edit) ? u'x' : u'.';
    return marks;
}

class TimeFrame : public ScaleStateTest {
protected:
    TFrame_TimeHMS* Make() { return TFrame_Base::MakeFrame<TFrame_TimeHMS>(&FForm, &FForm); }
    TForm_Base FForm{nullptr};
};

} // namespace

TEST(TimeHMSText, PadsAndSplits) {
    EXPECT_EQ(PadTwoDigits("5"), "05");
    // An empty text gets a single "0" and not "00", and a text longer than two digits passes
    // unchanged.
    EXPECT_EQ(PadTwoDigits(""), "0");
    EXPECT_EQ(PadTwoDigits("123"), "123");
    int h = 0, m = 0, s = 0;
    // 3725 is 1 * 3600 + 2 * 60 + 5.
    SplitSeconds(3725, h, m, s);
    EXPECT_EQ((std::array{h, m, s}), (std::array{1, 2, 5}));
    EXPECT_EQ(SecondsToHMSText(3725), "01:02:05");
    // Hours are not wrapped at a day or cut to two digits: 360000 / 3600 is 100.
    EXPECT_EQ(SecondsToHMSText(360000), "100:00:00");
    EXPECT_EQ(SecondsToHMSText(0), "00:00:00");
}

TEST_F(TimeFrame, ValuesAreShownClampedToTheLimit) {
    TFrame_TimeHMS* frame = Make();
    // The limit is 18 * 3600 + 12 * 60 + 15 = 65535. 70000 is brought down to it and -5 up to
    // zero, and both then count as valid.
    const struct {
        int set;
        const char* shown;
        int seconds;
    } cases[] = {
        {3725, "01:02:05", 3725}, {70000, "18:12:15", 65535}, {-5, "00:00:00", 0}, {59, "00:00:59", 59}};
    for (const auto& c : cases) {
        frame->SetSeconds(c.set);
        EXPECT_EQ(Shown(*frame), QString::fromLatin1(c.shown)) << c.set;
        EXPECT_EQ(frame->GetSeconds(), c.seconds);
        EXPECT_TRUE(frame->IsValid());
    }
    EXPECT_EQ(frame->size(), frame->Panel->size());
}

TEST_F(TimeFrame, TypedPartsAreCheckedFromTheHoursDown) {
    // The first part that exceeds the limit marks itself and those after it. 19 hours are too many
    // alone, so all three turn red; 18 hours fit, but 13 minutes make 65580, so minutes and
    // seconds do. An empty part counts as zero: 1 hour and 5 seconds are 3605.
    const struct {
        const char* hours;
        const char* minutes;
        const char* seconds;
        const char* marks;
        int total;
    } cases[] = {
        {"19", "00", "00", "xxx", 68400}, {"18", "13", "00", ".xx", 65580}, {"18", "12", "15", "...", 65535},
        {"18", "12", "16", "..x", 65536}, {"01", "", "05", "...", 3605},
    };
    TFrame_TimeHMS* frame = Make();
    int changes = 0;
    frame->SetOnChange([&](QObject* sender) {
        EXPECT_EQ(sender, frame);
        ++changes;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marks);
        frame->SetSeconds(0);
        // Reset after SetSeconds, so that a report caused by preparing the case is not counted.
        changes = 0;
        frame->Edit_Hours->setText(QString::fromLatin1(c.hours));
        frame->Edit_Minutes->setText(QString::fromLatin1(c.minutes));
        frame->Edit_Seconds->setText(QString::fromLatin1(c.seconds));
        EXPECT_EQ(Marks(*frame), QString::fromLatin1(c.marks));
        EXPECT_EQ(frame->IsValid(), QString::fromLatin1(c.marks) == "...");
        EXPECT_EQ(frame->GetSeconds(), c.total);
        // Only a lower bound is given, since setting "00" over "00" changes no text and the number
        // of reports differs between the cases.
        EXPECT_GE(changes, 1);
    }
}

TEST_F(TimeFrame, TheDisableBoxSwitchesTheTimeOff) {
    TFrame_TimeHMS* frame = Make();
    int exits = 0;
    frame->SetOnExit([&](QObject*) { ++exits; });
    frame->ShowDisableBox(true);
    EXPECT_EQ(frame->CheckBox_Enable->text(), "Disable");
    EXPECT_EQ(frame->width(), frame->CheckBox_Enable->x() + frame->CheckBox_Enable->width());
    // With the box shown, setting zero checks it and disables the edits, so zero and switched off
    // are one state.
    frame->SetSeconds(0);
    EXPECT_TRUE(frame->CheckBox_Enable->isChecked());
    EXPECT_TRUE(frame->IsSwitchedOff());
    EXPECT_FALSE(frame->Edit_Minutes->isEnabled());
    EXPECT_EQ(frame->GetSeconds(), 0);

    frame->SetSeconds(90);
    EXPECT_FALSE(frame->CheckBox_Enable->isChecked());
    EXPECT_TRUE(frame->Edit_Minutes->isEnabled());
    // Switching off shows and returns zero, but the 90 set before is remembered for the next
    // click.
    frame->CheckBox_Enable->click();
    EXPECT_TRUE(frame->IsSwitchedOff());
    EXPECT_EQ(Shown(*frame), "00:00:00");
    EXPECT_EQ(frame->GetSeconds(), 0);
    // Unchecking shows the last value set again.
    frame->CheckBox_Enable->click();
    EXPECT_EQ(Shown(*frame), "00:01:30");
    EXPECT_EQ(frame->GetSeconds(), 90);
    FireControlExit(frame->Edit_Seconds);
    EXPECT_EQ(exits, 1);
}

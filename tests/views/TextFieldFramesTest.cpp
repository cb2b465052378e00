/*
 * Drives the spin, combo, string, check box and MAC address field frames over the fixture's units.
 * A test opens a frame by the id of its field view, acts on the widget inside it through setters,
 * signals, keys or a simulated exit, and compares the frame with the value held by the object.
 * Immediate-edit views pass a committed edit on to the field, while working-copy views keep it in
 * the frame, so many checks look at both sides.
 */
#include "FieldKindsTestSupport.h"

#include "foundation/FixedFormats.h"
#include "foundation/gui/SpinEdit.h"
#include "objectmodel/BooleanField.h"
#include "views/FieldViews.h"
#include "views/FormBubbleHint.h"
#include "views/FrameBase.h"
#include "views/FrameMACAddress.h"
#include "views/FrameViewFieldCheckBox.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldMACAddress.h"
#include "views/FrameViewFieldSpinEdit.h"
#include "views/FrameViewFieldString.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

using TextFieldFrames = FieldKindsTest;

// Types the text into the edit as the user would.
void Type(QLineEdit* edit, const QString& text) {
    // QLineEdit::setText emits textChanged but not textEdited, which Qt reserves for user edits,
    // so that signal is sent by hand. The text arrives in one step, not key by key.
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

} // namespace

TEST_F(TextFieldFrames, ImmediateEditWritesBeforeOnChangedAndWorkingCopyWritesNothing) {
    // Each kind: the two field views, the field, the user's edit of the frame and the field's text after it.
    // The string frame's write reports nothing; its working copy reports every keystroke.
    const struct {
        const char* immediate;
        const char* working;
        const char* field;
        std::function<void(TFrame_ViewFieldDynamic*)> edit;
        const char* written;
        bool immediateReports;
    } cases[] = {
        {"SpinImmediate", "SpinWorking", "Address",
         [](TFrame_ViewFieldDynamic* f) {
             static_cast<TFrame_ViewFieldSpinEdit*>(f)->SpinEdit->setValue(12);
         },
         "12", true},
        {"Combo", "ComboWorking", "Kind",
         [](TFrame_ViewFieldDynamic* f) {
             QComboBox* combo = static_cast<TFrame_ViewFieldComboBox*>(f)->ComboBox;
             // Changing the index from code does not emit activated, so the signal a user's pick
             // would cause follows explicitly. Index 2 is the third entry, whose stored value is
             // 9.
             combo->setCurrentIndex(2);
             Q_EMIT combo->activated(2);
         },
         "9", true},
        {"NameImmediate", "Name", "Name",
         [](TFrame_ViewFieldDynamic* f) {
             QLineEdit* edit = static_cast<TFrame_ViewFieldString*>(f)->Edit_FieldValue;
             Type(edit, "Renamed");
             QTest::keyClick(edit, Qt::Key_Return);
         },
         "Renamed", false},
        {"OnImmediate", "OnWorking", "On",
         [](TFrame_ViewFieldDynamic* f) { static_cast<TFrame_ViewFieldCheckBox*>(f)->CheckBox->click(); },
         "1", true},
    };
    for (const auto& c : cases) {
        // The working copy goes first because it leaves the field alone. In the opposite order the
        // spin box would already show 12, setting 12 again would signal nothing, and the check for
        // a report would fail.
        for (const bool immediate : {false, true}) {
            const QString before = Value(1, c.field);
            auto* frame = Frame(immediate ? c.immediate : c.working, Unit(1));
            QStringList seen;
            // The callback reads the field at the moment of the report. A frame that reported
            // first and wrote afterwards would pass the check of the final value but leave the old
            // value as the first entry here.
            frame->SetOnChange([&](QObject*) { seen.append(Value(1, c.field)); });
            c.edit(frame);
            const std::string row = std::string(c.field) + (immediate ? " immediate" : " working copy");
            EXPECT_EQ(Value(1, c.field), immediate ? QString::fromLatin1(c.written) : before) << row;
            if (immediate && !c.immediateReports) {
                EXPECT_TRUE(seen.isEmpty()) << row;
            } else {
                // This has to end the test on failure, since first() may not be called on an empty
                // list.
                ASSERT_FALSE(seen.isEmpty()) << row;
                EXPECT_EQ(seen.first(), immediate ? QString::fromLatin1(c.written) : before) << row;
            }
            // Deleted inside the pass because the callback refers to the local list, which ends
            // with the pass.
            delete frame;
        }
    }
}

// Two characters miss the minimum of three, so Return leaves the field empty and brings up the
// hint. After Esc, exactly three characters are accepted, which shows that the bound is inclusive.
TEST_F(TextFieldFrames, ARefusedTextShowsTheFieldsMessageAndKeepsTheField) {
    FHost->show();
    auto* frame = FrameOf<TFrame_ViewFieldString>("Code", Unit(0));
    Type(frame->Edit_FieldValue, "ab");
    QTest::keyClick(frame->Edit_FieldValue, Qt::Key_Return);
    EXPECT_EQ(Value(0, "Code"), "");
    TForm_BubbleHint* bubble = TForm_BubbleHint::Shared();
    EXPECT_EQ(bubble->findChild<QLabel*>("Label_Hint")->text(),
              "Code: Minimum length is 3\n\nPress ESC to revert to the current value.");
    delete bubble;
    // Esc shows the field's text again.
    QTest::keyClick(frame->Edit_FieldValue, Qt::Key_Escape);
    EXPECT_EQ(frame->Text(), "");
    Type(frame->Edit_FieldValue, "abc");
    QTest::keyClick(frame->Edit_FieldValue, Qt::Key_Return);
    EXPECT_EQ(Value(0, "Code"), "abc");
}

TEST_F(TextFieldFrames, TheLengthLimitStopsTypingOnly) {
    EXPECT_EQ(FrameOf<TFrame_ViewFieldString>("Note", Unit(0))->Edit_FieldValue->maxLength(), 50)
        << "neither the definition nor the field limits the length";
    EXPECT_EQ(FrameOf<TFrame_ViewFieldString>("NameLimited", Unit(0))->Edit_FieldValue->maxLength(), 10);
    EXPECT_EQ(FrameOf<TFrame_ViewFieldString>("NameImmediate", Unit(0))->Edit_FieldValue->maxLength(), 32);

    // Sixty characters exceed the limit of 50 seen above, and QLineEdit cuts text set beyond its
    // maxLength. A frame that kept 50 would show a shortened text and could write it back on exit.
    const QString stored(60, QLatin1Char('x'));
    SetValue(0, "Note", stored);
    FHost->show();
    auto* frame = FrameOf<TFrame_ViewFieldString>("Note", Unit(0));
    // This logs change reports, not writes as such, so the stored value is compared separately
    // after the exit.
    QStringList written;
    frame->SetOnChange([&](QObject*) { written.append(Value(0, "Note")); });
    EXPECT_EQ(frame->Text(), stored);
    frame->Edit_FieldValue->setFocus();
    QTest::keyClick(frame->Edit_FieldValue, Qt::Key_Y);
    EXPECT_EQ(frame->Text(), stored) << "no typing beyond the stored text";
    FireControlExit(frame->Edit_FieldValue);
    EXPECT_EQ(Value(0, "Note"), stored);
    EXPECT_TRUE(written.isEmpty()) << "an unchanged text writes nothing";
}

// No object is passed, only the new-object mode. Unit2 is refused as taken and Unit3 is offered as
// the next free name, while Unit4 shows that a name other than the offered one is accepted. Spaces
// alone count as blank.
TEST_F(TextFieldFrames, ANewObjectIsOfferedTheNextFreeNameAndBlanksOrDuplicatesAreRefused) {
    auto* frame = FrameOf<TFrame_ViewFieldString>("Name", nullptr, bmNewObject);
    EXPECT_EQ(frame->Text(), "Unit3");
    EXPECT_TRUE(frame->IsValid());
    const struct {
        const char* text;
        bool valid;
        const char* error;
    } cases[] = {{"   ", false, "Field may not be blank"},
                 {"Unit2", false, "Value must be unique"},
                 {"Unit4", true, ""}};
    for (const auto& c : cases) {
        Type(frame->Edit_FieldValue, c.text);
        EXPECT_EQ(frame->IsValid(), c.valid) << c.text;
        if (!c.valid) {
            EXPECT_EQ(frame->ErrorText, c.error) << c.text;
        }
    }
    // Editing Unit2 itself: its own name is no duplicate.
    auto* own = FrameOf<TFrame_ViewFieldString>("Name", Unit(1));
    // The label shows a caption, which differs from the id "Name" that opens the view.
    EXPECT_EQ(own->Label_FieldName->text(), "Unit name");
    EXPECT_TRUE(own->IsValid());
}

TEST_F(TextFieldFrames, NumberTextsAreReadInTheUsersFormatAndCheckedAgainstTheRange) {
    auto* frame = FrameOf<TFrame_ViewFieldString>("Ratio", Unit(0));
    // Built with the user's own separator, so the text is 1.5 under one locale and 1,5 under
    // another. Both mean a value inside the range 0 to 10.
    const QString half = QStringLiteral("1") + LocalFormatSettings().DecimalSeparator + QStringLiteral("5");
    const struct {
        QString text;
        bool valid;
        QString error;
    } cases[] = {
        {half, true, {}},
        {"11", false, "Value is larger than maximum value of '10'"},
        {"-1", false, "Value is smaller than minimum value of '0'"},
        {"x", false, "'x' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        Type(frame->Edit_FieldValue, c.text);
        EXPECT_EQ(frame->IsValid(), c.valid) << c.text.toStdString();
        if (!c.valid) {
            EXPECT_EQ(frame->ErrorText, c.error) << c.text.toStdString();
        }
    }
}

TEST_F(TextFieldFrames, MACByteEditsTakeHexDigitsAndACommittedByteWritesInImmediateEditOnly) {
    auto* frame = FrameOf<TFrame_ViewFieldMACAddress>("MacImmediate", Unit(0));
    QLineEdit* byte0 = frame->Frame_MACAddress->Edit_Byte0;
    // With the whole text selected, an accepted key replaces the 00 instead of being added to it.
    byte0->selectAll();
    QTest::keyClick(byte0, Qt::Key_G, Qt::NoModifier);
    EXPECT_EQ(byte0->text(), "00") << "g is dropped";
    byte0->selectAll();
    QTest::keyClicks(byte0, "a");
    EXPECT_EQ(byte0->text(), "A");
    byte0->setText("FF");
    // Leaving the edit commits the byte. Byte 0 is the last pair of the printed address, hence FF
    // at the end.
    FireControlExit(byte0);
    EXPECT_EQ(Value(0, "Hardware"), "00:00:00:00:00:FF");
    EXPECT_EQ(frame->GetValue().ToString(), "00:00:00:00:00:FF");

    auto* working = FrameOf<TFrame_ViewFieldMACAddress>("MacWorking", Unit(1));
    working->Frame_MACAddress->Edit_Byte5->setText("12");
    FireControlExit(working->Frame_MACAddress->Edit_Byte5);
    // The digits are read as hexadecimal, so "12" is 18 in decimal.
    EXPECT_EQ(working->Frame_MACAddress->GetMACAddress().Bytes[5], 0x12);
    EXPECT_EQ(Value(1, "Hardware"), "00:00:00:00:00:00");

    // An invalid byte shows the stored bytes again.
    working->Frame_MACAddress->Edit_Byte4->setText("1");
    working->Frame_MACAddress->Edit_Byte4->setText("ZZ");
    // Byte 4 falls back to 00 and not to "1", because the "1" was never committed. Byte 5 keeps
    // its 12 although the field still holds zeros, so the bytes shown come from the frame's
    // working address.
    working->Frame_MACAddress->CommitByte(4);
    EXPECT_EQ(working->Frame_MACAddress->Edit_Byte4->text(), "00");
    EXPECT_EQ(working->Frame_MACAddress->Edit_Byte5->text(), "12");
}

TEST_F(TextFieldFrames, AnIntegerCheckBoxIsGrayedAtOtherValuesAndClicksNeverGrayIt) {
    SetValue(0, "Mode", "7");
    auto* frame = FrameOf<TFrame_ViewFieldCheckBox>("ModeBox", Unit(0));
    EXPECT_TRUE(frame->IsGrayed());
    EXPECT_TRUE(frame->Panel_FieldName->isHidden());
    EXPECT_EQ(frame->CheckBox->text(), "Mode");
    // Writing while gray must not turn the 7 into 0 or 1.
    frame->WriteValue();
    EXPECT_EQ(Value(0, "Mode"), "7");
    // The third click matters most: a QCheckBox in its normal tristate cycle goes from gray to
    // checked to unchecked and then back to gray, while here it has to return to checked.
    for (const char* expected : {"1", "0", "1"}) {
        frame->CheckBox->click();
        EXPECT_FALSE(frame->IsGrayed());
        EXPECT_EQ(Value(0, "Mode"), expected);
    }
    // A read-only Boolean reverts.
    auto* fixed = FrameOf<TFrame_ViewFieldCheckBox>("FixedBox", Unit(0));
    fixed->CheckBox->click();
    EXPECT_FALSE(fixed->CheckBox->isChecked());
    EXPECT_EQ(Value(0, "Fixed"), "0");
}

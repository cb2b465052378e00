// The configurator never writes or copies a value it neither read nor was given.
#include "VTQConfiguratorFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

using TFault = SimulatedVtqModule::TFault;

// Each register is read under its own lock, so the list is a consistent picture only while no
// request is being served, as after a click has returned. Configuration writes to 101-142 are
// mirrored into the input registers, so this also shows what was written to them.
QList<std::uint16_t> InputWords(const SimulatedVtqModule& module, int first, int count) {
    QList<std::uint16_t> words;
    for (int i = 0; i < count; ++i)
        words.append(module.InputRegister(first + i));
    return words;
}

} // namespace

// A failed read marks all eight rows as not read, even though the connect before it had read them.
// A row loses its mark when the user picks a range for it or a later read succeeds, and a save is
// refused as a whole while one marked row is left.
TEST_F(VTQConfiguratorTest, AfterAFailedScaleReadOnlyRowsReadOrChosenAreSaved) {
    Start(SimulatedVtqModule::AnalogueOutput);
    for (int i = 0; i < 8; ++i) {
        // The two blocks get different words, 4353 being 0x1101, so the check that 101-108 still
        // hold 0x1102 would fail if the refused save had put the words of 133-140 there.
        Module->SetInputRegister(133 + i, 4353);
        Module->SetInputRegister(101 + i, 0x1102);
    }
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_VO");
        w.Check("CheckBox_VODIPSet", true);
        // The fault stays on only for the click that reads. It is lifted before the save, so the
        // refusal below comes from the marks and not from a dead line.
        Module->SetFault({TFault::BadReplyCrc, 0, 0, 101});
        w.Click("Button_VOReadScales");
        Module->SetFault({});
        EXPECT_EQ(Errors().last(),
                  "The scales (input registers 101-108) could not be read: Invalid or no response.");
        w.Check("RadioButton_VO_1_1", true);
        SaveScreenshot(w.Widget(), "vtq-scales-not-read");
        Module->ClearFrames();
        w.Click("Button_VOSaveScales");
        EXPECT_TRUE(WritesTo(101).isEmpty()) << "no row the user neither read nor chose is written";
        EXPECT_TRUE(WritesTo(191).isEmpty());
        EXPECT_EQ(Errors().last(),
                  "The scales could not be read from the module. Read them again, or choose the ranges, "
                  "before saving. Nothing written to module\r\nNeither read nor chosen: AOT2, AOT3, AOT4, "
                  "AOT5, AOT6, AOT7, AOT8");
        EXPECT_EQ(InputWords(*Module, 101, 8), QList<std::uint16_t>(8, 0x1102));
        for (int row = 2; row <= 8; ++row)
            w.Check(QStringLiteral("RadioButton_VO_%1_3").arg(row), true);
        w.Click("Button_VOSaveScales");
        // Button n of a row stands for the word 0x1100 + n: row 1 was given button 1 before the
        // refused save and still has it, rows 2 and 3 were given button 3.
        EXPECT_EQ(InputWords(*Module, 101, 3), (QList<std::uint16_t>{0x1101, 0x1103, 0x1103}));
        EXPECT_EQ(Module->SaveCount(191), 1);
        // This time the failure is a Modbus exception on the last register of the block. It has to
        // bring the marks back on all rows just as the bad CRC on the first register did.
        Module->SetFault({TFault::ExceptionReply, 0, 4, 108});
        w.Click("Button_VOReadScales");
        Module->SetFault({});
        w.Check("RadioButton_VO_ALL_2", true);
        w.Click("Button_VOSaveScales");
        EXPECT_EQ(InputWords(*Module, 101, 8), QList<std::uint16_t>(8, 0x1102))
            << "the ALL row chooses every row";
        w.Click("Button_VOReadScales");
        w.Click("Button_VOSaveScales");
        // The three saves counted are the one with chosen rows, the one after the ALL row and this
        // one after a good read. The refused save added none.
        EXPECT_EQ(Module->SaveCount(191), 3) << "rows read from the module are saved as read";
    });
}

// The fault is set before the window connects, so the first read of the scales fails. The failure
// must be reported in one box that names the block once.
TEST_F(VTQConfiguratorTest, AScaleReadFailingAtConnectRefusesTheSaveAndShowsOneBox) {
    Start(SimulatedVtqModule::AnalogueOutput);
    for (int i = 0; i < 8; ++i)
        Module->SetInputRegister(133 + i, 4353);
    Module->SetFault({TFault::BadReplyCrc, 0, 0, 104});
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        Module->SetFault({});
        ASSERT_EQ(Errors().size(), 1) << Errors().join("|").toStdString();
        EXPECT_EQ(Errors().first().count("The scales (input registers 101-108) could not be read"), 1)
            << Errors().first().toStdString();
        ShowPage(w, "TabSheet_VO");
        w.Check("CheckBox_VODIPSet", true);
        // Choosing row 8 clears the mark of that row alone, so the refusal must list the other
        // seven.
        w.Check("RadioButton_VO_8_1", true);
        Module->ClearFrames();
        w.Click("Button_VOSaveScales");
        EXPECT_TRUE(WritesTo(101).isEmpty());
        EXPECT_TRUE(
            Errors().last().endsWith("Neither read nor chosen: AOT1, AOT2, AOT3, AOT4, AOT5, AOT6, AOT7"));
    });
}

// Channels without two different readings get 65535 as their span, and a number produced that way
// must not count as read or entered. The save therefore stays refused although no field is empty
// after the calculation.
TEST_F(VTQConfiguratorTest, EqualReadingsAreNamedAndKeepTheNotReadMarks) {
    Start(SimulatedVtqModule::AnalogueOutput, true);
    Module->SetFault({TFault::BadReplyCrc, 0, 0, 125});
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        Module->SetFault({});
        ShowPage(w, "TabSheet_AOTCal");
        EXPECT_EQ(TextOf(w, "Edit_AOTCalSpan2"), "") << "showing the page gives no unread span a value";
        // Channel 1 is the only one with usable points: (4000 - 800) / (20.0 - 4.0) = 3200 / 16 =
        // 200.
        w.Enter("Edit_AOTCalRawLow1", "800");
        w.Enter("Edit_AOTCalReadingLow1", "4.0");
        w.Enter("Edit_AOTCalRawHigh1", "4000");
        w.Enter("Edit_AOTCalReadingHigh1", "20.0");
        w.Click("Button_AOTCalCalculate");
        EXPECT_EQ(TextOf(w, "Edit_AOTCalSpan1"), "200");
        EXPECT_EQ(TextOf(w, "Edit_AOTCalSpan2"), "65535");
        EXPECT_EQ(Informations().last(), "Equal readings, no span calculated: Channel  2 3 4 5 6 7 8");
        SaveScreenshot(w.Widget(), "vtq-calibration-equal-readings");
        // Switching the number base and back rewrites the texts of the fields. That must not pass
        // for the user entering values, which would lift the marks.
        w.Find<QAction>("MenuItem_Hex")->trigger();
        w.Find<QAction>("MenuItem_Dec")->trigger();
        Module->ClearFrames();
        w.Click("Button_AOTCalSaveCal");
        EXPECT_EQ(Errors().last(), "The spans and offsets could not all be read from the module. Read them "
                                   "again, or enter every one, before saving. Nothing written to module");
        EXPECT_TRUE(WritesTo(125).isEmpty()) << "65535 from no readings is not stored";
        // With the fault gone the read succeeds and clears the marks, so the same calculation can
        // now be saved. The points typed for channel 1 are still in the grid and give 200 again.
        w.Click("Button_AOTCalReadCal");
        w.Click("Button_AOTCalCalculate");
        w.Click("Button_AOTCalSaveCal");
        EXPECT_EQ(Module->HoldingRegister(125), 200);
        EXPECT_EQ(Module->HoldingRegister(126), 65535) << "equal readings of a read channel keep the value";
    });
}

// The type seen at connect is not enough: it has to be checked again at the save, because the
// module at the address can be exchanged while the window is open.
TEST_F(VTQConfiguratorTest, CalibrationIsNotSavedToAModuleOfAnotherType) {
    Start(SimulatedVtqModule::AnalogueOutput, true);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_AOTCal");
        // Filling in the defaults gives every field a value, so the save cannot be refused for
        // unread values and the type check is what stops it.
        w.Click("Button_AOTCalDefaults");
        Module->SetModuleType(SimulatedVtqModule::AnalogueInput);
        Module->ClearFrames();
        w.Click("Button_AOTCalSaveCal");
        // Neither the calibration values nor the save command in register 192 may reach the other
        // module.
        EXPECT_TRUE(WritesTo(125).isEmpty());
        EXPECT_TRUE(WritesTo(117).isEmpty());
        EXPECT_TRUE(WritesTo(192).isEmpty());
        EXPECT_EQ(Errors().last(), "Wrong module type.\r\nThe module at this address is no longer the analog "
                                   "output module this calibration is for.\r\nNothing written to module");
        EXPECT_EQ(TextOf(w, "Label_ModuleTypeInfo"), "Wrong module type!");
        Module->SetModuleType(SimulatedVtqModule::AnalogueOutput);
        // The refusal leaves the values in the form, so once the right type answers the same click
        // saves them without a new entry.
        w.Click("Button_AOTCalSaveCal");
        EXPECT_EQ(Module->SaveCount(192), 1);
    });
}

// A live raw value may be copied only while the latest poll has read it. An earlier good value
// must not be used after a failed one.
TEST_F(VTQConfiguratorTest, ALiveRawValueThatFailedIsMarkedAndNotCopied) {
    Start(SimulatedVtqModule::AnalogueInput, true);
    Module->SetInputRegister(17, 123);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_AINCal");
        w.Enter("Edit_AINCalRawLow1", "7");
        w.Click("Button_AINCalCopyLow1");
        EXPECT_EQ(TextOf(w, "Edit_AINCalRawLow1"), "7") << "nothing read yet, nothing copied";
        EXPECT_EQ(Errors().last(), "No live raw value of AIN1 has been read from the module. Nothing copied "
                                   "to the grid");
        Form().PollTimerTick();
        EXPECT_EQ(TextOf(w, "Label_AINCalLiveRaw1"), "123");
        w.Click("Button_AINCalCopyLow1");
        EXPECT_EQ(TextOf(w, "Edit_AINCalRawLow1"), "123");
        // Two ways to lose the value: the live register 17 itself gives a bad CRC, or the type
        // register 195 answers with an exception. After the second, the raw value counts as not
        // read as well.
        const struct {
            TFault Kind;
            int Register;
        } failures[] = {{TFault::BadReplyCrc, 17}, {TFault::ExceptionReply, 195}};
        for (const auto& failure : failures) {
            SCOPED_TRACE(failure.Register);
            Module->SetFault({failure.Kind, 0, 4, failure.Register});
            Form().PollTimerTick();
            Module->SetFault({});
            EXPECT_EQ(TextOf(w, "Label_AINCalLiveRaw1"), "not read");
            // The number of boxes is compared because the text may equal that of the previous
            // refusal, which would hide a missing one.
            const int errors = int(Errors().size());
            w.Click("Button_AINCalCopyHigh1");
            EXPECT_EQ(TextOf(w, "Edit_AINCalRawHigh1"), "");
            EXPECT_EQ(Errors().size(), errors + 1);
        }
        SaveScreenshot(w.Widget(), "vtq-live-raw-not-read");
        // One good poll is enough to make the value usable again.
        Form().PollTimerTick();
        w.Click("Button_AINCalCopyHigh1");
        EXPECT_EQ(TextOf(w, "Edit_AINCalRawHigh1"), "123");
    });
}

// The field judges each keystroke: a character that would make the text invalid is dropped and
// typing goes on. So 123456789 stops at 12345, as 123456 is beyond 32767, and x1 leaves 1.
TEST_F(VTQConfiguratorTest, ARawValueOutsideItsRegisterIsRefusedAsTyped) {
    Start(SimulatedVtqModule::AnalogueInput, true);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_AINCal");
        auto* rawHigh = w.Find<QLineEdit>("Edit_AINCalRawHigh1");
        const struct {
            const char* Typed;
            const char* Kept;
        } cases[] = {{"123456789", "12345"}, {"-40000", "-4000"}, {"$FFFFFFFB", "$FFFFFFFB"},
                     {"$12345", "$1234"},    {"x1", "1"},         {"32767", "32767"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Typed);
            rawHigh->clear();
            // Real key events are needed here, since QLineEdit does not hold text set by setText
            // to its validator.
            QTest::keyClicks(rawHigh, QString::fromLatin1(c.Typed));
            EXPECT_EQ(rawHigh->text(), c.Kept);
        }
        // In hex a negative value shows as 32 bits, so -5 becomes $FFFFFFFB. Read back with its
        // sign, the span is (5 - (-5)) / (1 - 0) = 10, which is $000A.
        QTest::keyClicks(w.Find<QLineEdit>("Edit_AINCalRawLow2"), "-5");
        w.Find<QAction>("MenuItem_Hex")->trigger();
        EXPECT_EQ(TextOf(w, "Edit_AINCalRawLow2"), "$FFFFFFFB");
        w.Enter("Edit_AINCalReadingLow2", "0");
        w.Enter("Edit_AINCalRawHigh2", "$0005");
        w.Enter("Edit_AINCalReadingHigh2", "1");
        w.Click("Button_AINCalCalculate");
        EXPECT_EQ(TextOf(w, "Edit_AINCalSpan2"), "$000A") << "a negative raw value in hex is read as shown";
        // This text is too large for the field, so changing the base must leave it as it stands
        // instead of converting it.
        w.Enter("Edit_AINCalRawLow3", "123456789");
        w.Find<QAction>("MenuItem_Dec")->trigger();
        EXPECT_EQ(TextOf(w, "Edit_AINCalRawLow3"), "123456789") << "never shown as another number";
    });
}

TEST_F(VTQConfiguratorTest, AWrongTypeMarkDoesNotOutliveTheWindow) {
    Start(SimulatedVtqModule::AnalogueOutput);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        Module->SetModuleType(SimulatedVtqModule::AnalogueInput);
        w.Click("Button_UpdateStatusPanel");
        EXPECT_EQ(TextOf(w, "Label_ModuleTypeInfo"), "Wrong module type!");
    });
    // With the module gone, the second window cannot learn a type. An empty label therefore shows
    // that the mark of the first window was not carried over.
    Module.reset();
    FromMenu([&](TModalWindow& w) { EXPECT_EQ(TextOf(w, "Label_ModuleTypeInfo"), ""); });
}

// The configurator with a module that damages replies, stops answering or does not confirm a save.
#include "VTQConfiguratorFixture.h"

#include "shell/support/ModuleSteps.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

namespace {

using TFault = SimulatedVtqModule::TFault;

// Ticks every 10 ms on the GUI thread and keeps the longest gap between two ticks.
class TGuiTickProbe {
public:
    // The timer fires only while the GUI thread handles events, so a blocked thread shows up as a
    // long gap at the next tick: a block of 1500 ms gives at least 1500, far above kLongestGap.
    // The label to watch may be null; otherwise it must outlive the probe. Capturing this is sound
    // because the connection ends with FTimer, a member.
    explicit TGuiTickProbe(const QLabel* waiting) {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this, waiting] {
            // restart returns the milliseconds since the previous tick and begins the next
            // measurement in the same step.
            FLongest = std::max(FLongest, FSinceLast.restart());
            // Once seen, the label counts as seen, even if it is hidden again before the test
            // asks.
            FSawWaiting = FSawWaiting || (waiting && waiting->isVisible());
        });
        // The clock must run before the first tick, since restart needs a started timer to give a
        // meaningful time.
        FSinceLast.start();
        FTimer.start();
    }
    qint64 Longest() const { return FLongest; }
    bool SawWaiting() const { return FSawWaiting; }

private:
    QTimer FTimer;
    QElapsedTimer FSinceLast;
    qint64 FLongest = 0;
    bool FSawWaiting = false;
};

// Blocked, the window would stand still for the whole reply time (over 1.5 s). The window's own work
// between two waits (repainting pages and tabs) takes a share of this on a loaded machine.
constexpr qint64 kLongestGap = 250;

// Looks straight into the simulated module without any traffic on the line, so it shows what the
// module really holds and adds nothing to the recorded requests.
QList<std::uint16_t> HoldingWords(const SimulatedVtqModule& module, int first, int count) {
    QList<std::uint16_t> words;
    for (int i = 0; i < count; ++i)
        words.append(module.HoldingRegister(first + i));
    return words;
}

} // namespace

TEST_F(VTQConfiguratorTest, AFailedCalibrationReadLeavesNoStaleValueToSave) {
    const struct {
        TFault Kind;
        const char* Reason;
    } cases[] = {{TFault::BadReplyCrc, "Invalid or no response."},
                 {TFault::ExceptionReply, "Modbus Exception Response = 04."},
                 {TFault::NoReply, "the module does not answer."}};
    // Factory pages are switched on because the test works on the calibration page.
    Start(SimulatedVtqModule::AnalogueOutput, true);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_AOTCal");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Reason);
            // Spans occupy registers 125-132 and offsets 117-124. They are filled anew for each
            // case, because the previous one left 400 in register 125.
            for (int i = 0; i < 8; ++i) {
                Module->SetInputRegister(125 + i, 300);
                Module->SetInputRegister(117 + i, 20);
            }
            w.Click("Button_AOTCalReadCal");
            EXPECT_EQ(TextOf(w, "Edit_AOTCalSpan3"), "300");
            const int errors = int(Errors().size());
            // Function 4 reads input registers, and 128 lies in the span block but not in the
            // offset block. The span read therefore fails as a whole, while the offsets can still
            // arrive.
            Module->SetFault({c.Kind, 0, 4, 128});
            // The module now differs from the 300 on the screen, so a span left over from the
            // first read could not pass for a fresh one.
            Module->SetInputRegister(125, 400);
            w.Click("Button_AOTCalReadCal");
            Module->SetFault({});
            // Exactly one box per failed read, even though eight fields stay empty.
            ASSERT_EQ(Errors().size(), errors + 1);
            // A module that does not answer is not asked again within the same action.
            const bool silent = c.Kind == TFault::NoReply;
            EXPECT_TRUE(Errors().last().startsWith(
                QStringLiteral("The calibration spans (input registers 125-132) could not be read: ") +
                c.Reason));
            for (int i = 1; i <= 8; ++i) {
                EXPECT_EQ(TextOf(w, QStringLiteral("Edit_AOTCalSpan%1").arg(i)), "") << i;
                EXPECT_EQ(TextOf(w, QStringLiteral("Edit_AOTCalOffset%1").arg(i)), silent ? "" : "20")
                    << "read whole";
            }
            // c refers to the array element itself, so comparing addresses picks out the first
            // case and the picture is taken once.
            if (&c == &cases[0])
                SaveScreenshot(w.Widget(), "vtq-calibration-not-read");
            // Forgets the earlier requests, so that the checks below see only what the save click
            // sends.
            Module->ClearFrames();
            w.Click("Button_AOTCalSaveCal");
            EXPECT_EQ(Errors().last(),
                      "The spans and offsets could not all be read from the module. Read them "
                      "again, or enter every one, before saving. Nothing written to module");
            EXPECT_TRUE(WritesTo(125).isEmpty()) << "nothing unread is written";
            EXPECT_TRUE(WritesTo(117).isEmpty());
        }
        // With the fault gone, the values of the last round are read: 400 in register 125 and 300
        // in the other spans.
        w.Click("Button_AOTCalReadCal");
        EXPECT_EQ(TextOf(w, "Edit_AOTCalSpan1"), "400");
        w.Click("Button_AOTCalSaveCal");
        EXPECT_EQ(HoldingWords(*Module, 125, 2), (QList<std::uint16_t>{400, 300}));
        // A count of one shows that the three refused saves sent no accepted save command to
        // register 192.
        EXPECT_EQ(Module->SaveCount(192), 1);
    });
    EXPECT_EQ(Informations(), QStringList());
}

TEST_F(VTQConfiguratorTest, AFailedScaleReadClearsTheGridAndSavesNothingUntilAChoice) {
    Start(SimulatedVtqModule::AnalogueOutput);
    // All eight scale registers get 0x1102, which the window shows for the first output as
    // RadioButton_VO_1_2; the choice made further down turns the value into 0x1103.
    for (int i = 0; i < 8; ++i)
        Module->SetInputRegister(101 + i, 0x1102);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_VO");
        w.Check("CheckBox_VODIPSet", true);
        w.Click("Button_VOReadScales");
        EXPECT_TRUE(w.Find<QRadioButton>("RadioButton_VO_1_2")->isChecked());
        // Register 105 is in the middle of the block 101-108. The scales are read together, so the
        // first output loses its choice too, although its own register is 101.
        Module->SetFault({TFault::BadReplyCrc, 0, 0, 105});
        w.Click("Button_VOReadScales");
        Module->SetFault({});
        EXPECT_EQ(Errors().last(),
                  "The scales (input registers 101-108) could not be read: Invalid or no response.");
        EXPECT_FALSE(w.Find<QRadioButton>("RadioButton_VO_1_2")->isChecked()) << "no stale choice stays";
        // Drops the read requests, leaving the refused save as the only possible source of a
        // write.
        Module->ClearFrames();
        w.Click("Button_VOSaveScales");
        EXPECT_EQ(Errors().last(),
                  "The scales could not be read from the module. Read them again, or choose the "
                  "ranges, before saving. Nothing written to module\r\nNeither read nor chosen: AOT1, AOT2, "
                  "AOT3, AOT4, AOT5, AOT6, AOT7, AOT8");
        EXPECT_TRUE(WritesTo(101).isEmpty());
        // One choice for all outputs settles the eight that were listed as missing, so the save
        // goes through without another read.
        w.Check("RadioButton_VO_ALL_3", true);
        w.Click("Button_VOSaveScales");
        EXPECT_EQ(Module->HoldingRegister(101), 0x1103) << "a choice made by hand is saved";
    });
}

TEST_F(VTQConfiguratorTest, DetectionNamesWhatItCouldNotReadAndTheRevisionShowsItsDigits) {
    Start(SimulatedVtqModule::AnalogueInput);
    // Set before connecting, so that detection itself meets the fault. The module type is read
    // from register 195, outside the damaged block, and the model name still appears.
    Module->SetFault({TFault::BadReplyCrc, 0, 0, 802});
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        EXPECT_EQ(TextOf(w, "Label_ModelName"), "ANALOGUE INPUT MODULE");
        EXPECT_EQ(Errors(),
                  QStringList{"The firmware version, PCB revision and serial number (input registers "
                              "801-804) could not be read: Invalid or no response."});
        for (const char* label : {"Label_Firmware", "Label_PCBRevision", "Label_PCBSerial"})
            EXPECT_EQ(TextOf(w, label), "not read") << label;
        // Moves the fault from the version block to the scales. The firmware now reads correctly
        // and the channel does not, which shows that each block is reported separately.
        Module->SetFault({TFault::BadReplyCrc, 0, 0, 104});
        w.Click("Button_UpdateStatusPanel");
        EXPECT_EQ(Errors().last(),
                  "The scales (input registers 101-108) could not be read: Invalid or no response.");
        EXPECT_EQ(TextOf(w, "Label_Channel1"), "AIN1: not read");
        EXPECT_EQ(TextOf(w, "Label_Firmware"), "02.10");
        Module->SetFault({});
        // Zero is a valid reading and must appear as digits, not as "not read". In the same way a
        // scale that was read but holds no known range says "Scale not set".
        Module->SetInputRegister(802, 0x0000);
        w.Click("Button_UpdateStatusPanel");
        EXPECT_EQ(TextOf(w, "Label_PCBRevision"), "0.0");
        EXPECT_EQ(TextOf(w, "Label_Channel1"), "AIN1: Scale not set");
        SaveScreenshot(w.Widget(), "vtq-status-panel");
    });
}

TEST_F(VTQConfiguratorTest, AnUnconfirmedSaveSaysTheValuesWereNotStored) {
    Start(SimulatedVtqModule::AnalogueOutput, true);
    // Saving takes two steps: the values are written first, then a save command that the module
    // must confirm. Here the second step fails, so the registers hold the new values while the
    // save count stays at 0.
    Module->SetSaveRefused(true);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_AOTCal");
        w.Click("Button_AOTCalDefaults");
        w.Click("Button_AOTCalSaveCal");
        EXPECT_EQ(HoldingWords(*Module, 125, 2), (QList<std::uint16_t>{160, 160}))
            << "the values reached the module";
        EXPECT_EQ(Module->SaveCount(192), 0);
        EXPECT_EQ(Errors().last(),
                  "Error saving calibration data to VTQ\r\n\r\nThe values reached the module, but it did not "
                  "confirm the save command (holding register 192), so they are not stored and are lost when "
                  "the module restarts. Check the save keys [VTQ] SaveKey1 and SaveKey2 in the settings.");
        // Update times use a save register of their own, 194 instead of 192, so the message has to
        // name the right one.
        ShowPage(w, "TabSheet_PulsedOutputsSetup");
        w.Click("Button_SaveUpdateTimes");
        EXPECT_TRUE(
            Errors().last().startsWith("Error saving update times\r\n\r\nThe values reached the module"));
        EXPECT_TRUE(Errors().last().contains("holding register 194"));
    });
    // No message of success may appear beside the errors.
    EXPECT_EQ(Informations(), QStringList());
}

TEST_F(VTQConfiguratorTest, AMuteModuleLeavesTheWindowFreeAndIsReportedLost) {
    Start(SimulatedVtqModule::AnalogueOutput, true);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_AOTCal");
        // The poll has to be running, since it and not a click is what discovers the loss below.
        ASSERT_TRUE(Form().PollTimerActive());
        const auto* lost = w.Find<QLabel>("Label_ModuleLost");
        const auto* reconnect = w.Find<QPushButton>("Button_Reconnect");
        EXPECT_FALSE(lost->isVisible());
        EXPECT_FALSE(reconnect->isVisible());
        {
            // The inner block limits the probe to the time in which the poll waits, so connecting
            // and changing pages do not count towards the longest gap.
            const TGuiTickProbe probe(w.Find<QLabel>("Label_Waiting"));
            // Unlike the faults tied to one register, this one also silences the module type in
            // register 195, as the failed reconnect below shows.
            Module->SetFault({TFault::NoReply});
            EXPECT_TRUE(WaitWithEvents([&] { return lost->isVisible(); }, 15000));
            EXPECT_LT(probe.Longest(), kLongestGap) << "the GUI thread stays free while the poll waits";
            EXPECT_TRUE(probe.SawWaiting());
        }
        EXPECT_EQ(lost->text(), "The module does not answer");
        EXPECT_TRUE(reconnect->isVisible());
        EXPECT_FALSE(Form().PollTimerActive()) << "polling stops";
        EXPECT_EQ(TextOf(w, "Label_ModelName"), "");
        EXPECT_EQ(Errors(), QStringList()) << "the poll says it in the window, not in a box";
        SaveScreenshot(w.Widget(), "vtq-module-lost");
        {
            // A fresh probe measures the reconnect by itself; no label is watched this time.
            const TGuiTickProbe probe(nullptr);
            w.Click("Button_Reconnect");
            EXPECT_LT(probe.Longest(), kLongestGap) << "connecting on a silent line leaves the window free";
        }
        EXPECT_EQ(Errors().last(), "Error connecting to module! Check slave address and Modbus connection. "
                                   "\r\nThe module type (input register 195) could not be read: the module "
                                   "does not answer.");
        EXPECT_TRUE(reconnect->isVisible()) << "still lost";
        // Once the module answers again, one click must undo every sign of the loss: the label and
        // button go, polling resumes and the model name returns.
        Module->SetFault({});
        w.Click("Button_Reconnect");
        EXPECT_FALSE(lost->isVisible());
        EXPECT_FALSE(reconnect->isVisible());
        EXPECT_TRUE(Form().PollTimerActive());
        EXPECT_EQ(TextOf(w, "Label_ModelName"), "ANALOGUE OUTPUT MODULE");
    });
}

TEST_F(VTQConfiguratorTest, TheMainWindowStaysFreeWhileAButtonWaitsForAMuteModule) {
    Start(SimulatedVtqModule::AnalogueOutput);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_PulsedOutputsSetup");
        Module->SetFault({TFault::NoReply});
        // Started after connecting, so the gap measured belongs to the button click.
        const TGuiTickProbe probe(nullptr);
        w.Click("Button_ReadUpdateTimes");
        EXPECT_LT(probe.Longest(), kLongestGap);
        // The loss is found by a button here, so it is reported in a box as well as in the window.
        // The text names register 195, the module type, and not the update times that were asked
        // for.
        EXPECT_EQ(Errors().last(),
                  "Modbus communications lost!\r\nThe module type (input register 195) could not "
                  "be read: the module does not answer.");
        EXPECT_TRUE(w.Find<QLabel>("Label_ModuleLost")->isVisible());
        EXPECT_FALSE(Form().PollTimerActive());
    });
}

/*
 * Drives the module configurator window the way a user does and checks what reaches a simulated
 * module and what the window then shows. A test starts the fixture with a module type, opens the
 * window from the main menu or through Show, and acts on widgets by object name inside the
 * callback. Results are read from the module's registers, its recorded writes and the collected
 * messages. Polling is stepped by calling PollTimerTick, so values that depend on a poll are
 * checked after it. Messages gather over the whole test, which is why several tests compare the
 * full list at the end.
 */
#include "VTQConfiguratorFixture.h"

#include "expansion/gui/FormVTQPulsedOut.h"
#include "foundation/gui/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

const QString CommsSet =
    QStringLiteral("Module comms set. \r\nYou must reset the module for the new settings to take effect.");

QList<std::uint16_t> Holding(const SimulatedVtqModule& module, int first, int count) {
    QList<std::uint16_t> words;
    for (int i = 0; i < count; ++i)
        words.append(module.HoldingRegister(first + i));
    return words;
}

bool Checked(TModalWindow& window, const QString& name) {
    // A missing button counts as unchecked, so only a true result also proves that the name
    // exists.
    const auto* button = window.Find<QAbstractButton>(name);
    return button && button->isChecked();
}

} // namespace

TEST_F(VTQConfiguratorTest, AnOutputModuleFromTheMainMenuIsDetectedConfiguredAndSaved) {
    Start(SimulatedVtqModule::AnalogueOutput);
    FromMenu([&](TModalWindow& w) {
        EXPECT_EQ(VisiblePages(), QStringList{"Connect"});
        Connect(w);
        // The pages follow the detected type. AOT Calibration and AOT Results stay out here; the
        // calibration tests get such pages through a second argument to Start.
        EXPECT_EQ(VisiblePages(), (QStringList{"Connect", "Comms", "Pulsed Outputs Setup", "Voltage Output",
                                               "Current Output", "AOT Check"}));
        EXPECT_EQ(TextOf(w, "Label_ModelName"), "ANALOGUE OUTPUT MODULE");
        const auto* modelName = w.Find<QLabel>("Label_ModelName");
        // The text is measured in the label's own font, which is bold and so usually wider than
        // the plain one.
        EXPECT_LE(modelName->fontMetrics().horizontalAdvance(modelName->text()),
                  modelName->contentsRect().width())
            << "the model name is shown whole";
        EXPECT_TRUE(modelName->font().bold());
        EXPECT_EQ(TextOf(w, "Label_ModuleType"), "Analog output module");
        EXPECT_EQ(TextOf(w, "Label_Hardware"), "Hardware configuration not set.");
        EXPECT_EQ(TextOf(w, "Label_Channel1"), "AOT1: Scale not set");
        EXPECT_EQ(TextOf(w, "Label_Firmware"), "02.10");
        EXPECT_EQ(TextOf(w, "Label_PCBRevision"), "1.0A");
        EXPECT_EQ(TextOf(w, "Label_PCBSerial"), "00123456");
        EXPECT_TRUE(w.Find<QPushButton>("Button_UpdateStatusPanel")->isVisible());
        EXPECT_TRUE(Form().PollTimerActive());
        EXPECT_EQ(Form().PollTimerInterval(), 1000);

        ShowPage(w, "TabSheet_Comms");
        // Choose takes an index, not a value: parity 2 and the second stop bit entry, for two stop
        // bits, give 0x2222, with parity in the high byte and stop bits in the low one. The
        // timeout counts steps of 32 ms, so 1 s becomes 31.
        w.Choose("ComboBox_CommsBaudRate", 7);
        w.Choose("ComboBox_CommsParity", 2);
        w.Choose("ComboBox_CommsStopBits", 1);
        w.Find<QTimeEdit>("TimeEdit_ModbusTimeout")->setTime(QTime(0, 0, 1));
        w.Click("Button_SetComms");
        EXPECT_EQ(Module->HoldingRegister(202), 384);
        EXPECT_EQ(Module->HoldingRegister(203), 0x2222);
        EXPECT_EQ(Module->HoldingRegister(204), 31);
        EXPECT_EQ(Informations().last(), CommsSet);

        ShowPage(w, "TabSheet_PulsedOutputsSetup");
        auto* first = w.Find<QTimeEdit>("TimeEdit_UpdateTime1");
        first->setTime(QTime(0, 40, 0));
        // 65535 steps of 32 ms last 2097 s, which is 34:57, so the edit holds an entry of 40
        // minutes at that limit.
        EXPECT_EQ(first->time(), QTime(0, 34, 57));
        first->setTime(QTime(0, 0, 1));
        w.Click("Button_SaveUpdateTimes");
        EXPECT_EQ(Module->HoldingRegister(109), 31);
        EXPECT_EQ(Module->SaveCount(194), 1);

        ShowPage(w, "TabSheet_CO");
        // The ranges stay disabled until the page's DIP switch box is ticked, so the box has to
        // come before the choices below.
        EXPECT_FALSE(w.Find<QRadioButton>("RadioButton_CO_1_3")->isEnabled());
        w.Check("CheckBox_CODIPSet", true);
        EXPECT_TRUE(w.Find<QRadioButton>("RadioButton_CO_1_3")->isEnabled());
        w.Check("RadioButton_CO_1_3", true);
        w.Check("RadioButton_COSS_1_2", true);
        w.Check("RadioButton_CO_2_1", true);
        // Clears the record so that the writes to 191 examined below belong to this save alone.
        Module->ClearFrames();
        SaveScreenshot(w.Widget(), "vtq-current-output");
        w.Click("Button_COSaveScales");
        // The low byte is the range column and the high byte is 1 for source or 2 for sink. Row 1
        // gives 0x0203 = 515; row 2 has only a range, falls back to source and gives 0x0101 = 257.
        // Row 3 has no range and is stored as 0xFFFF, which reads as a scale that is not set.
        EXPECT_EQ(Holding(*Module, 101, 3), (QList<std::uint16_t>{515, 257, 0xFFFF}));
        EXPECT_TRUE(Checked(w, "RadioButton_COSS_2_1")) << "a row without a choice becomes Source";
        EXPECT_EQ(Module->SaveCount(191), 1);
        // One save is two writes to 191, the first key and then the second, and the module counts
        // the pair once.
        const QList<TRegisterWrite> keys = WritesTo(191);
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[0].Words, QList<std::uint16_t>{kSaveKey1});
        EXPECT_EQ(keys[1].Words, QList<std::uint16_t>{kSaveKey2});
        EXPECT_EQ(TextOf(w, "Label_Channel1"), "AOT1: 4 to 20mA, sink");

        // The type changes behind an open connection, so the window can notice it only by reading
        // the type again.
        Module->SetModuleType(SimulatedVtqModule::AnalogueInput);
        w.Click("Button_UpdateStatusPanel");
        EXPECT_EQ(Errors().last(), "Wrong module type.");
        EXPECT_EQ(TextOf(w, "Label_ModuleTypeInfo"), "Wrong module type!");
    });
    // Compared after the window has closed: the whole session may raise this one error and no
    // other.
    EXPECT_EQ(Errors(), QStringList{"Wrong module type."});
}

TEST_F(VTQConfiguratorTest, TheOutputCheckDrivesTheOutputsOnlyWithNumbers) {
    Start(SimulatedVtqModule::AnalogueOutput);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        Module->SetHoldingRegister(3, 0x0100);
        ShowPage(w, "TabSheet_AOTCheck");
        EXPECT_EQ(TextOf(w, "Edit_AOTOutput3"), "256") << "showing the page reads the outputs";
        w.Enter("Edit_AOTCopy", "$0200");
        w.Click("Button_AOTCopy");
        // The tick after the copy sends the edits, and the eight output registers must then hold
        // the copied value.
        Form().PollTimerTick();
        EXPECT_EQ(Holding(*Module, 1, 8), QList<std::uint16_t>(8, 0x0200));
        w.Enter("Edit_AOTOutput5", "abc");
        // Drops the writes of the tick above. The one unreadable edit, number 5, also holds back
        // output 1, whose own edit is still a number.
        Module->ClearFrames();
        Form().PollTimerTick();
        EXPECT_TRUE(WritesTo(1).isEmpty()) << "an edit that is no number writes nothing";
        SaveScreenshot(w.Widget(), "vtq-aot-check");
    });
}

TEST_F(VTQConfiguratorTest, TheDigitalModulesRatesCountsOutputsAndTargets) {
    Start(SimulatedVtqModule::DigitalIO);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        EXPECT_EQ(VisiblePages(), (QStringList{"Connect", "Comms", "Pulse Inputs Setup",
                                               "Pulsed Outputs Setup", "DIO Check"}));
        ShowPage(w, "TabSheet_PulseInputsSetup");
        // Without Div10 a rate is stored times 60, 16.5 as 990; with it, as 60000 plus a whole
        // number of at least 1, so 0.3 becomes 60001. ReadBack is what the edit shows after
        // saving, which is the stored value and not the entry.
        const struct {
            const char* Text;
            bool Div10;
            std::uint16_t Written;
            const char* ReadBack;
        } rates[] = {{"16.5", false, 990, "16.50"},
                     {"0.3", true, 60001, "1"},
                     {"", false, 60000, "1000"},
                     {"1000", true, 61000, "1000"}};
        for (int i = 0; i < 4; ++i) {
            w.Enter(QStringLiteral("Edit_MaxRate%1").arg(i + 1), rates[i].Text);
            w.Check(QStringLiteral("CheckBox_Div10_%1").arg(i + 1), rates[i].Div10);
        }
        w.Click("Button_SaveMaxRates");
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(rates[i].Text);
            EXPECT_EQ(Module->HoldingRegister(101 + i), rates[i].Written);
            EXPECT_EQ(TextOf(w, QStringLiteral("Edit_MaxRate%1").arg(i + 1)), rates[i].ReadBack);
            EXPECT_EQ(Checked(w, QStringLiteral("CheckBox_Div10_%1").arg(i + 1)), rates[i].Div10);
        }
        EXPECT_EQ(Module->SaveCount(191), 1);

        // The count spans two registers, high word first: 0x0001 and 0x86A0 make 0x000186A0 =
        // 100000.
        Module->SetInputRegister(17, 0x0001);
        Module->SetInputRegister(18, 0x86A0);
        Module->SetHoldingRegister(9, 300);
        Module->SetDiscreteInput(2, true);
        Module->SetCoil(3, true);
        ShowPage(w, "TabSheet_DIOCheck");
        Form().PollTimerTick();
        EXPECT_EQ(TextOf(w, "Label_DIOPulseInCount1"), "100000");
        EXPECT_TRUE(w.Find<QLabel>("Label_DIOInput2")->isEnabled());
        EXPECT_FALSE(w.Find<QLabel>("Label_DIOInput1")->isEnabled());
        EXPECT_TRUE(Checked(w, "RadioButton_DIOOn3"));
        // After the switch the tick shows the labels in hex: a 32-bit count gets eight digits and
        // a 16-bit target four, so 300 becomes $012C.
        w.Find<QAction>("MenuItem_Hex")->trigger();
        Form().PollTimerTick();
        EXPECT_EQ(TextOf(w, "Label_DIOPulseInCount1"), "$000186A0");
        EXPECT_EQ(TextOf(w, "Label_DIOPulseOutTarget1"), "$012C");

        // Goes round twice so that unticking and ticking the box again is covered as well as the
        // first time.
        for (int round = 0; round < 2; ++round) {
            w.Check("CheckBox_DIOEdit", false);
            EXPECT_FALSE(w.Find<QPushButton>("Button_DIOSend")->isEnabled());
            w.Check("CheckBox_DIOEdit", true);
            EXPECT_TRUE(w.Find<QPushButton>("Button_DIOSend")->isEnabled());
        }
        // Coils 1 and 16 are the two ends of the range, and coil 3, set in the module above, must
        // be cleared by the same send.
        w.Check("RadioButton_DIOOn1", true);
        w.Check("RadioButton_DIOOn16", true);
        w.Check("RadioButton_DIOOff3", true);
        w.Click("Button_DIOSend");
        EXPECT_TRUE(Module->Coil(1));
        EXPECT_TRUE(Module->Coil(16));
        EXPECT_FALSE(Module->Coil(3));

        QStringList shown;
        // Must exist before the click that opens the window, because it waits for the next modal
        // window of that name. The checks after the click rely on the window having been closed by
        // then.
        TNextModal targets("Form_VTQPulsedOut", [&](TModalWindow& t) {
            // Taken before the edits are changed, so the first entry is the module's own target.
            for (int i = 1; i <= 8; ++i)
                shown.append(t.Find<QLineEdit>(QStringLiteral("Edit_Target%1").arg(i))->text());
            t.Enter("Edit_Target1", "$0010");
            t.Enter("Edit_Target2", "20");
            t.Enter("Edit_Target3", "not a number");
            SaveScreenshot(t.Widget(), "vtq-edit-targets");
            t.Click("BitBtn_OK");
        });
        SaveScreenshot(w.Widget(), "vtq-dio-check");
        w.Click("Button_DIOEditTargets");
        EXPECT_TRUE(targets.Acted());
        EXPECT_EQ(targets.Caption(), "Edit Targets");
        EXPECT_EQ(shown.first(), "$012C");
        // The dollar sign decides the base, not the hex switch: $0010 is 16, while 20 stays
        // decimal. A text that is no number is sent as 0 here, unlike on the output check page,
        // where it stops the write.
        EXPECT_EQ(Holding(*Module, 9, 3), (QList<std::uint16_t>{16, 20, 0}));
        EXPECT_EQ(TextOf(w, "Label_DIOPulseOutTarget2"), "$0014");
    });
}

TEST_F(VTQConfiguratorTest, AnInputModulesScalesFillItsGridAndZeroTo20mAIsRefused) {
    Start(SimulatedVtqModule::AnalogueInput);
    // The low byte of a code is the range column, so 0x0201 is column 1. A differential input
    // takes two channels, so the codes come in pairs and the four rows read 1, 2, 3, 1.
    const std::uint16_t codes[] = {513, 513, 514, 514, 515, 515, 513, 513};
    for (int i = 0; i < 8; ++i) {
        // The starting values go into input registers; what the window saves is checked in the
        // holding registers of the same numbers.
        Module->SetInputRegister(133 + i, 258);
        Module->SetInputRegister(101 + i, codes[i]);
    }
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        EXPECT_EQ(VisiblePages(),
                  (QStringList{"Connect", "Comms", "Pulsed Outputs Setup", "Single-ended Voltage input",
                               "Differential Voltage input", "Single-ended Current Input",
                               "Differential Current Input", "AIN Check"}));
        EXPECT_EQ(TextOf(w, "Label_Hardware"), "Current, differential");
        EXPECT_EQ(TextOf(w, "Label_Channel3"), "AIN3: 0 to 20mA");
        const int columns[] = {1, 2, 3, 1};
        for (int pair = 0; pair < 4; ++pair)
            for (int column = 1; column <= 3; ++column)
                EXPECT_EQ(Checked(w, QStringLiteral("RadioButton_DC_%1_%2").arg(pair + 1).arg(column)),
                          columns[pair] == column)
                    << "pair " << pair + 1 << " column " << column;
        for (const char* page : {"TabSheet_SEC", "TabSheet_DC"}) {
            ShowPage(w, page);
            // Drops the nine characters of TabSheet_ and leaves SEC or DC, the part that the
            // widget names share.
            const QString prefix = QString::fromLatin1(page).mid(9);
            EXPECT_FALSE(w.Find<QLabel>("RadioButton_" + prefix + "_Heading2")->isVisible());
            EXPECT_TRUE(w.Find<QLabel>("RadioButton_" + prefix + "_Heading3")->isVisible());
            // Column 2 is the 0 to 20mA range. Its buttons are hidden but still there, so a module
            // already set to that range can be read and recognised below.
            for (const QString row : {"1", "2", "ALL"})
                EXPECT_FALSE(w.Find<QRadioButton>("RadioButton_" + prefix + "_" + row + "_2")->isVisible());
        }

        ShowPage(w, "TabSheet_SEC");
        w.Check("CheckBox_DCDIPSet", true);
        // Ticking one page's DIP box unticks the other's and disables its save button, so of these
        // two pages only one can be saved at a time.
        w.Check("CheckBox_SECDIPSet", true);
        EXPECT_FALSE(Checked(w, "CheckBox_DCDIPSet"));
        EXPECT_FALSE(w.Find<QPushButton>("Button_DCSaveConfig")->isEnabled());
        EXPECT_TRUE(w.Find<QPushButton>("Button_SECSaveConfig")->isEnabled());
        w.Click("Button_SECReadScales");
        EXPECT_TRUE(Checked(w, "RadioButton_SEC_3_2")) << "read from the module, hidden";
        Module->ClearFrames();
        // Inputs 3 and 4 carry code 514, the hidden column. The save names the first of them and
        // stops before writing, so the valid scales of the other inputs are not sent either.
        w.Click("Button_SECSaveScales");
        EXPECT_EQ(Errors(), QStringList{"Please make a current range selection for analogue input 3"});
        EXPECT_TRUE(WritesTo(101).isEmpty());

        ShowPage(w, "TabSheet_SEV");
        w.Check("CheckBox_SEVDIPSet", true);
        // The module still holds current codes, with 0x02 as their high byte, while voltage codes
        // have 0x11. Comparing the low byte alone would wrongly tick a column here.
        w.Click("Button_SEVReadScales");
        for (int row = 1; row <= 8; ++row)
            EXPECT_FALSE(Checked(w, QStringLiteral("RadioButton_SEV_%1_1").arg(row)) ||
                         Checked(w, QStringLiteral("RadioButton_SEV_%1_2").arg(row)) ||
                         Checked(w, QStringLiteral("RadioButton_SEV_%1_3").arg(row)))
                << "a current code selects nothing on a voltage page";
        // The ALL row sets column 2 in the eight rows, which is saved as 0x1102, 0 to 10V. The
        // configuration goes to registers 133 to 140; 141 is checked so that a write one register
        // too long is caught.
        w.Check("RadioButton_SEV_ALL_2", true);
        w.Click("Button_SEVSaveConfig");
        w.Click("Button_SEVSaveScales");
        EXPECT_EQ(Holding(*Module, 133, 8), QList<std::uint16_t>(8, 4353));
        EXPECT_EQ(Module->HoldingRegister(141), 0);
        EXPECT_EQ(Module->SaveCount(193), 1);
        EXPECT_EQ(Holding(*Module, 101, 8), QList<std::uint16_t>(8, 0x1102));
        EXPECT_EQ(TextOf(w, "Label_Hardware"), "Voltage, single-ended");
        EXPECT_EQ(TextOf(w, "Label_Channel8"), "AIN8: 0 to 10V");
    });
}

TEST_F(VTQConfiguratorTest, CalibrationIsCalculatedCheckedConvertedAndSaved) {
    Start(SimulatedVtqModule::AnalogueInput, true);
    // The register holds 0xFFFB, which the live value must show as -5, since raw readings are
    // signed 16-bit numbers.
    Module->SetInputRegister(17, std::uint16_t(-5));
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        EXPECT_TRUE(VisiblePages().contains("AIN Calibration"));
        EXPECT_TRUE(VisiblePages().contains("AIN Results"));
        ShowPage(w, "TabSheet_AINCal");
        Form().PollTimerTick();
        EXPECT_EQ(TextOf(w, "Label_AINCalLiveRaw1"), "-5");
        // Row 1 gives span (4000 - 800) / (20 - 4) = 200 and offset 800 - 4 * 200 = 0; row 2
        // falls, so its offset is 800 + 20 * 200 = 4800. A reading of 200 and a raw value of 32768
        // are out of range and give 65535 and 0. Equal readings in row 5 also give 65535, but the
        // offset is still worked out from it: 100 - 5 * 65535 = -327575.
        const struct {
            const char *RawLow, *ReadingLow, *RawHigh, *ReadingHigh, *Span, *Offset;
        } rows[] = {
            {"800", "4.0", "4000", "20.0", "200", "0"},   {"800", "20.0", "4000", "4.0", "200", "4800"},
            {"800", "200", "4000", "20.0", "65535", "0"}, {"4000", "20.0", "800", "4.0", "200", "0"},
            {"100", "5", "900", "5", "65535", "-327575"}, {"x", "0", "0", "1", "0", "0"},
            {"0", "0", "32768", "1", "65535", "0"},       {"$10", "0", "$20", "1", "16", "16"}};
        for (int i = 0; i < 8; ++i) {
            const QString n = QString::number(i + 1);
            w.Enter("Edit_AINCalRawLow" + n, rows[i].RawLow);
            w.Enter("Edit_AINCalReadingLow" + n, rows[i].ReadingLow);
            w.Enter("Edit_AINCalRawHigh" + n, rows[i].RawHigh);
            w.Enter("Edit_AINCalReadingHigh" + n, rows[i].ReadingHigh);
        }
        w.Click("Button_AINCalCalculate");
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(TextOf(w, QStringLiteral("Edit_AINCalSpan%1").arg(i + 1)), rows[i].Span);
            EXPECT_EQ(TextOf(w, QStringLiteral("Edit_AINCalOffset%1").arg(i + 1)), rows[i].Offset);
        }
        EXPECT_EQ(TextOf(w, "Edit_AINCalRawLow6"), "0") << "unreadable entries become 0";
        // The message groups the channels by kind: rows 3 and 7 share the range line, and row 5
        // gets a line of its own. Row 6 is not listed, as its unreadable entry was taken as 0.
        EXPECT_EQ(Informations().last(),
                  "Data out of range: Channel  3 7\r\nEqual readings, no span calculated: Channel  5");

        // 70000 does not fit a 16-bit register. One bad span stops the whole save: neither the
        // spans from 125 nor the save key at 192 are written.
        w.Enter("Edit_AINCalSpan1", "70000");
        Module->ClearFrames();
        w.Click("Button_AINCalSaveCal");
        EXPECT_EQ(Informations().last(), "Span data invalid. Nothing written to module");
        EXPECT_TRUE(WritesTo(125).isEmpty());
        EXPECT_TRUE(WritesTo(192).isEmpty());

        for (int i = 1; i <= 8; ++i) {
            w.Enter(QStringLiteral("Edit_AINCalSpan%1").arg(i), "2304");
            w.Enter(QStringLiteral("Edit_AINCalOffset%1").arg(i), "32");
        }
        w.Click("Button_AINCalConvert");
        // The first span and the last offset are looked at, so the conversion has to reach both
        // ends of the eight channels.
        EXPECT_EQ(TextOf(w, "Edit_AINCalSpan1"), "1152");
        EXPECT_EQ(TextOf(w, "Edit_AINCalOffset8"), "13856");
        w.Enter("Edit_AINCalOffset2", "-7");
        w.Click("Button_AINCalSaveCal");
        EXPECT_EQ(Holding(*Module, 125, 2), (QList<std::uint16_t>{1152, 1152}));
        // A negative offset is stored as its 16-bit two's complement, -7 as 0xFFF9, while the edit
        // shows it in 32 bits as $FFFFFFF9.
        EXPECT_EQ(Holding(*Module, 117, 2), (QList<std::uint16_t>{13856, std::uint16_t(-7)}));
        // Exactly 1, because the save that was refused above must not have counted.
        EXPECT_EQ(Module->SaveCount(192), 1);
        w.Find<QAction>("MenuItem_Hex")->trigger();
        EXPECT_EQ(TextOf(w, "Edit_AINCalOffset2"), "$FFFFFFF9");
        EXPECT_EQ(TextOf(w, "Edit_AINCalSpan2"), "$0480");
        w.Click("Button_AINCalDefaults");
        // The default is 2304, shown in hex because the switch is still on.
        EXPECT_EQ(TextOf(w, "Edit_AINCalSpan4"), "$0900");
        SaveScreenshot(w.Widget(), "vtq-ain-calibration");
    });
}

TEST_F(VTQConfiguratorTest, TheAnalogueResultsGridShowsItsRowTitlesWhole) {
    Start(SimulatedVtqModule::AnalogueInput, true);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_AINResults");
        auto* grid = w.Find<QTableWidget>("StringGrid_AINResults");
        ASSERT_NE(grid, nullptr);
        // Makes sure that column 0 really holds the titles before their widths are compared.
        ASSERT_EQ(grid->item(2, 0)->text(), "Stimulus");
        // Each title's size as the item view's delegate gives it, with the grid line.
        QStyleOptionViewItem option;
        // Gives the option the grid's own font and state, on which the size hint depends.
        option.initFrom(grid);
        for (int row = 1; row <= 10; ++row) {
            const QModelIndex title = grid->model()->index(row, 0);
            EXPECT_GE(grid->columnWidth(0), grid->itemDelegate()->sizeHint(option, title).width() + 1)
                << title.data().toString().toStdString();
        }
        // Only the title column is widened to its text; the first value column keeps the header's
        // default width.
        EXPECT_EQ(grid->columnWidth(1), grid->horizontalHeader()->defaultSectionSize())
            << "the value columns";
        SaveScreenshot(w.Widget(), QStringLiteral("vtq-ain-results"));
    });
}

TEST_F(VTQConfiguratorTest, TheOutputCalibrationDrivesEveryOutputAtEachTick) {
    Start(SimulatedVtqModule::AnalogueOutput, true);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_AOTCal");
        w.Check("RadioButton_AOTCalLow", true);
        for (int tick = 0; tick < 2; ++tick) {
            // Zeroed before each tick, so the second pass shows that the outputs are written again
            // at a later tick and not just once after the choice.
            Module->SetHoldingRegister(1, 0);
            Form().PollTimerTick();
            EXPECT_EQ(Holding(*Module, 1, 8), QList<std::uint16_t>(8, 16384));
        }
        EXPECT_EQ(TextOf(w, "Label_AOTCalLiveRaw8"), "16384");
        w.Check("RadioButton_AOTCalHigh", true);
        Form().PollTimerTick();
        // The low and high points are 0x4000 and 0xC000, one quarter and three quarters of the
        // 16-bit range.
        EXPECT_EQ(Module->HoldingRegister(4), 49152);
        w.Click("Button_AOTCalDefaults");
        EXPECT_EQ(TextOf(w, "Edit_AOTCalSpan1"), "160");
        EXPECT_EQ(TextOf(w, "Edit_AOTCalOffset1"), "2048");
    });
}

TEST_F(VTQConfiguratorTest, WithoutAPortNothingConnects) {
    // With the last argument false the window finds no serial port: its list is empty, and the
    // click must end in the message without a request being sent.
    Start(SimulatedVtqModule::DigitalIO, false, false);
    FromMenu([&](TModalWindow& w) {
        EXPECT_EQ(w.Find<QComboBox>("ComboBox_Port")->count(), 0);
        w.Click("Button_Connect");
    });
    EXPECT_EQ(Errors(), QStringList{"A serial port is required to configure these modules"});
    EXPECT_TRUE(Module->Requests().isEmpty());
}

TEST_F(VTQConfiguratorTest, ARestrictedWindowShowsOnlyTheCheckPageOfItsType) {
    Start(SimulatedVtqModule::DigitalIO);
    bool shown = false;
    // A restricted window needs a module type. With type 0 Show returns false and the callback is
    // not run.
    EXPECT_FALSE(Show(false, 0, [&](TModalWindow&) { shown = true; }));
    EXPECT_FALSE(shown);
    // Leaves another rate and address behind, so the next window has to set its own values and
    // cannot pass by showing what was already there.
    EXPECT_TRUE(Show(true, 0, [&](TModalWindow& w) {
        w.Choose("ComboBox_BaudRate", 0);
        w.Find<TSpinEdit>("SpinEdit_SlaveAddress")->SetValue(7);
    }));
    // Type 257 is the digital module simulated here, so the connection succeeds and goes straight
    // to its check page. The line settings and the address are fixed in this mode, which is why
    // their fields are disabled.
    EXPECT_TRUE(Show(false, 257, [&](TModalWindow& w) {
        EXPECT_EQ(w.Find<QComboBox>("ComboBox_Port")->currentText(), "COM250 (" + Pty.SlavePath() + ")");
        for (const char* name : {"ComboBox_BaudRate", "ComboBox_Parity", "ComboBox_StopBits"})
            EXPECT_FALSE(w.Find<QComboBox>(name)->isEnabled()) << name;
        EXPECT_EQ(w.Find<QComboBox>("ComboBox_BaudRate")->currentText(), "9600");
        EXPECT_EQ(w.Find<QComboBox>("ComboBox_Parity")->currentText(), "None");
        EXPECT_EQ(w.Find<QComboBox>("ComboBox_StopBits")->currentText(), "1");
        EXPECT_EQ(w.Find<TSpinEdit>("SpinEdit_SlaveAddress")->Value(), 100);
        EXPECT_FALSE(w.Find<TSpinEdit>("SpinEdit_SlaveAddress")->isEnabled());
        w.Click("Button_Connect");
        EXPECT_EQ(VisiblePages(), (QStringList{"Connect", "DIO Check"}));
        EXPECT_EQ(w.Find<QTabWidget>("PageControl")->currentWidget()->objectName(), "TabSheet_DIOCheck");
    }));
    // 769 is not the type of the connected module, so the connection ends in the error and no
    // check page appears.
    EXPECT_TRUE(Show(false, 769, [&](TModalWindow& w) {
        w.Click("Button_Connect");
        EXPECT_EQ(VisiblePages(), QStringList{"Connect"});
    }));
    EXPECT_EQ(Errors(), QStringList{"Incorrect device type connected"});
}

TEST_F(VTQConfiguratorTest, ASilentModuleIsReportedAtConnect) {
    Start(SimulatedVtqModule::DigitalIO);
    // Set before connecting, so already the read of the module type goes unanswered. The window
    // must then stay on its first page and must not start polling a module it has not recognised.
    Module->SetFault({SimulatedVtqModule::TFault::NoReply});
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        EXPECT_EQ(VisiblePages(), QStringList{"Connect"});
        EXPECT_FALSE(Form().PollTimerActive());
    });
    EXPECT_EQ(Errors(),
              QStringList{"Error connecting to module! Check slave address and Modbus connection. \r\nThe "
                          "module type (input register 195) could not be read: the module does not "
                          "answer."});
    EXPECT_EQ(Informations(), QStringList());
}

TEST_F(VTQConfiguratorTest, TheWindowIsMadeAtStartWithItsPagesAndFollowsResizes) {
    Start(SimulatedVtqModule::DigitalIO);
    TForm_VTQConfigure& form = Form();
    EXPECT_EQ(form.windowTitle(), "Serial Expansion Module Configuration");
    EXPECT_EQ(form.minimumSize(), QSize(764, 569));
    const auto* pages = form.findChild<QTabWidget*>("PageControl");
    // An ASSERT, because captions is indexed up to the page count below. Hidden pages count as
    // well: 18 exist although only one is visible at this point.
    ASSERT_EQ(pages->count(), 18);
    const QStringList captions = {"Connect",
                                  "Comms",
                                  "Pulse Inputs Setup",
                                  "Pulsed Outputs Setup",
                                  "DIO Check",
                                  "DIO Results",
                                  "Single-ended Voltage input",
                                  "Differential Voltage input",
                                  "Single-ended Current Input",
                                  "Differential Current Input",
                                  "AIN Calibration",
                                  "AIN Check",
                                  "AIN Results",
                                  "Voltage Output",
                                  "Current Output",
                                  "AOT Calibration",
                                  "AOT Check",
                                  "AOT Results"};
    for (int i = 0; i < pages->count(); ++i) {
        EXPECT_EQ(pages->tabText(i), captions[i]);
        const bool check = captions[i] == "Connect" || captions[i].endsWith("Check");
        // Tag 0 goes with the connection page and the check pages, the same kinds that a
        // restricted window shows; the remaining pages carry 1.
        EXPECT_EQ(pages->widget(i)->property("Tag").toInt(), check ? 0 : 1) << captions[i].toStdString();
    }
    EXPECT_EQ(VisiblePages(), QStringList{"Connect"});
    EXPECT_FALSE(form.FactoryPagesEnabled);
    EXPECT_FALSE(form.PollTimerActive());
    auto* panel = form.findChild<QWidget*>("GroupBox_ModuleDetected");
    // QRect::right is x + width - 1, so the extra 1 makes this the true gap of 10 pixels to the
    // window's edge.
    EXPECT_EQ(form.width() - panel->geometry().right() - 1, 10);
    EXPECT_TRUE(Show(true, 0, [&](TModalWindow& w) {
        const QRect pagesBefore = pages->geometry();
        const int panelBefore = panel->x();
        // The added width goes to the pages, which keep their left edge, while the panel moves
        // right by the same 100 pixels and so keeps its distance from the edge.
        w.Widget().resize(w.Widget().width() + 100, w.Widget().height() + 40);
        EXPECT_EQ(panel->x(), panelBefore + 100);
        EXPECT_EQ(pages->width(), pagesBefore.width() + 100);
        EXPECT_EQ(pages->x(), pagesBefore.x());
    }));
}

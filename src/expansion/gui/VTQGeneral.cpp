// The configurator's connection, status panel, module settings, display format and writers.
#include "FormVTQConfigure.h"

#include "expansion/VTQCodes.h"
#include "foundation/IniUnit.h"
#include "foundation/gui/ComPorts.h"
#include "foundation/gui/SpinEdit.h"
#include "platform/UiServices.h"
#include "project/UnitsObject.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace {

const QString CommsLost = QStringLiteral("Modbus communications lost!");
// A status panel value that could not be read.
const QString NotRead = QStringLiteral("not read");
// Set on an edit whose value could not be read from the module.
constexpr const char* UnreadProperty = "Unread";
const QString UnreadStyle = QStringLiteral("background-color: #FFE0E0;");

// Tries the enumerators from br1200 to br115200 in turn, which needs their values to be
// consecutive. A number that matches none, such as the 0 that toInt gives for unreadable text,
// falls back to 9600.
TBaudRate BaudRateOf(int baud) {
    for (int rate = int(TBaudRate::br1200); rate <= int(TBaudRate::br115200); ++rate)
        if (BaudRateValue(TBaudRate(rate)) == baud)
            return TBaudRate(rate);
    return TBaudRate::br9600;
}

// Keeps the fraction: 00:00:01.500 is 1500 ms and gives 1.5.
double SecondsOf(const QTime& time) {
    return time.msecsSinceStartOfDay() / 1000.0;
}

} // namespace

// Qt stacks override cursors, so nested calls are fine as long as each one restores its own. The
// guard does that on an early return and on an exception too.
void TForm_VTQConfigure::Busy(const std::function<void()>& procedure) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    procedure();
}

// Uses the format in force at the time of the call; numbers already on screen stay as they are
// until their page is redisplayed.
QString TForm_VTQConfigure::Text(std::int64_t value, int digits) const {
    return VTQ::ValueText(value, DisplayHex, digits);
}

void TForm_VTQConfigure::ShowInformation(const QString& text) const {
    if (isVisible())
        TUiServices::Instance().ShowInformation(text);
}

// Takes one of three ways: a hidden form drops the text, an open collection stores it once, and
// otherwise a box appears at once. Collecting lets several steps that fail for the same reason
// give a single line.
void TForm_VTQConfigure::ShowError(const QString& text) {
    if (!isVisible())
        return;
    if (!FCollectedErrors) {
        TUiServices::Instance().ShowError(text);
        return;
    }
    if (!FCollectedErrors->contains(text))
        FCollectedErrors->append(text);
}

// Only the outermost call opens the collection and shows it. A nested call just runs its
// procedure, so its errors join the outer box.
void TForm_VTQConfigure::WithOneErrorBox(const std::function<void()>& procedure) {
    if (FCollectedErrors) {
        procedure();
        return;
    }
    FCollectedErrors.emplace();
    const auto show = qScopeGuard([this] {
        // The collection is copied and closed before ShowError runs; while it was still open,
        // ShowError would append the joined text to it instead of showing a box.
        const QStringList texts = *FCollectedErrors;
        FCollectedErrors.reset();
        if (!texts.isEmpty())
            ShowError(texts.join(QStringLiteral("\r\n")));
    });
    procedure();
}

bool TForm_VTQConfigure::ReadInputs(int first, int count, TWordArray& words) {
    return Connection.VTQReadInputRegisters(first, count, words);
}

// Describes the connection's state at this moment, so call it directly after the failed read,
// before another transfer can change NoAnswer or LastError.
QString TForm_VTQConfigure::ReadFailure(const QString& what) const {
    return what + QStringLiteral(" could not be read: ") +
           (Connection.NoAnswer() ? QStringLiteral("the module does not answer.") : Connection.LastError());
}

// Line edits lose their text and show the placeholder instead. Other controls, such as time
// pickers, keep their old value on screen, and only the property and the colour tell that it did
// not come from the module.
void TForm_VTQConfigure::MarkUnread(const QList<QWidget*>& controls) {
    for (QWidget* control : controls) {
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->clear();
            edit->setPlaceholderText(NotRead);
        }
        control->setProperty(UnreadProperty, true);
        control->setStyleSheet(UnreadStyle);
    }
}

void TForm_VTQConfigure::ClearUnread(QWidget* control) {
    // Controls that were not marked are left alone, so a style sheet set for another reason is not
    // wiped.
    if (!control->property(UnreadProperty).toBool())
        return;
    control->setProperty(UnreadProperty, false);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setPlaceholderText(QString());
    control->setStyleSheet(QString());
}

// Sets the mark again without clearing the text, unlike MarkUnread, so what the control holds
// stays visible.
void TForm_VTQConfigure::KeepUnread(QWidget* control) {
    control->setProperty(UnreadProperty, true);
    control->setStyleSheet(UnreadStyle);
}

QString TForm_VTQConfigure::NotReadText() {
    return NotRead;
}

// A control that was never marked has no such property; its invalid variant converts to false and
// counts as read. An empty list gives false.
bool TForm_VTQConfigure::AnyUnread(const QList<QWidget*>& controls) {
    return std::any_of(controls.begin(), controls.end(),
                       [](const QWidget* control) { return control->property(UnreadProperty).toBool(); });
}

// While errors are being collected each failure is passed singly, so ShowError can drop repeats.
// Otherwise they are joined first, to give one box instead of one per failure.
void TForm_VTQConfigure::ShowReadFailures(const QStringList& failures) {
    if (FCollectedErrors) {
        for (const QString& failure : failures)
            ShowError(failure);
    } else if (!failures.isEmpty()) {
        ShowError(failures.join(QStringLiteral("\r\n")));
    }
}

QString TForm_VTQConfigure::WriteFailure(const QString& text) const {
    return text + QStringLiteral("\r\n") +
           (Connection.NoAnswer() ? QStringLiteral("The module does not answer.") : Connection.LastError());
}

// Tells two failures of VTQSaveSettings apart by LastError. A text there means the transfer itself
// failed; an empty one means the transfers worked but the value read back was not the expected
// one, which points to the keys.
QString TForm_VTQConfigure::SaveFailure(const QString& text, int commandRegister) const {
    const QString reg = QString::number(commandRegister);
    if (!Connection.LastError().isEmpty())
        return text + QStringLiteral("\r\n\r\nThe save command (holding register ") + reg +
               QStringLiteral(") failed: ") +
               (Connection.NoAnswer() ? QStringLiteral("the module does not answer.")
                                      : Connection.LastError());
    return text +
           QStringLiteral("\r\n\r\nThe values reached the module, but it did not confirm the save "
                          "command (holding register ") +
           reg +
           QStringLiteral("), so they are not stored and are lost when the module restarts. Check the save "
                          "keys [VTQ] SaveKey1 and SaveKey2 in the settings.");
}

// Stops polling when the module is lost, but passing false does not start it again; ConnectSteps
// does that once the module is set up.
void TForm_VTQConfigure::ShowModuleLost(bool lost) {
    if (lost)
        PollTimer->stop();
    Label_ModuleLost->setText(lost ? QStringLiteral("The module does not answer") : QString());
    Label_ModuleLost->setVisible(lost);
    Button_Reconnect->setVisible(lost);
}

void TForm_VTQConfigure::SetModuleInfo(const QString& text) {
    Label_ModuleTypeInfo->setText(text);
}

bool TForm_VTQConfigure::PollTimerActive() const {
    return PollTimer->isActive();
}

int TForm_VTQConfigure::PollTimerInterval() const {
    return PollTimer->interval();
}

// Relies on the TPage values matching the tab order; moving a tab means moving its enumerator.
TForm_VTQConfigure::TPage TForm_VTQConfigure::ActivePage() const {
    return TPage(PageControl->currentIndex());
}

// Walks forward from the current tab and wraps at the end: from the last index, step 1 gives index
// 0. The current tab is not tried again, so with no other visible tab the selection stays.
void TForm_VTQConfigure::SelectNextVisiblePage() {
    for (int step = 1; step < PageCount; ++step) {
        const int index = (PageControl->currentIndex() + step) % PageCount;
        if (PageControl->isTabVisible(index)) {
            PageControl->setCurrentIndex(index);
            return;
        }
    }
}

// The connect steps call other methods that report errors of their own; the shared box gathers
// them into one message at the end.
void TForm_VTQConfigure::VTQConnect() {
    Busy([this] { WithOneErrorBox([this] { ConnectSteps(); }); });
}

void TForm_VTQConfigure::ConnectSteps() {
    const int baud = ComboBox_BaudRate->currentText().toInt();
    auto port = std::make_unique<TVVComm2>();
    // SelectedPort and currentIndex can be negative when nothing is selected; the clamp avoids
    // turning -1 into a huge port number or an invalid parity. The parity index is cast directly,
    // so the combo box must list its items in TParity order.
    port->CommPort = std::uint32_t(std::max(SelectedPort(), 0));
    port->Parity = TParity(std::max(ComboBox_Parity->currentIndex(), 0));
    port->StopBits =
        ComboBox_StopBits->currentText() == QStringLiteral("2") ? TStopBits::sb2 : TStopBits::sb1;
    port->DataBits = TDataBits::db8;
    port->BaudRate = BaudRateOf(baud);
    Connection.ModbusPort = std::move(port);
    Connection.SlaveAddress = std::uint8_t(SpinEdit_SlaveAddress->Value());
    // The old module's details, pages and type go before the first read, so that a failed
    // connection leaves nothing of them on screen.
    ClearStatusPanel();
    for (const TModuleSet set : {msDigital, msInput, msOutput})
        ShowPageSet(set, false);
    ModuleType = VTQ::NoModule;
    SetModuleInfo(QString());
    ShowModuleLost(false);
    TWordArray type;
    if (!ReadInputs(VTQ::Reg::ModuleType, 1, type)) {
        ShowError(QStringLiteral("Error connecting to module! Check slave address and Modbus connection. ") +
                  QStringLiteral("\r\n") +
                  ReadFailure(QStringLiteral("The module type (input register 195)")));
        // Reconnect is offered only when the module stayed silent. After an answer with an error
        // this call hides it.
        ShowModuleLost(Connection.NoAnswer());
        return;
    }
    ModuleType = type.first();
    // Unrestricted mode sets up pages for whatever module answered. Otherwise the type must equal
    // ExpectedModuleType, and a different module ends the connection steps here with no page set
    // shown.
    std::uint16_t setUpType = ModuleType;
    if (!Unrestricted) {
        if (ModuleType != ExpectedModuleType) {
            ShowError(QStringLiteral("Incorrect device type connected"));
            return;
        }
        setUpType = ExpectedModuleType;
    }
    switch (setUpType) {
    case VTQ::DigitalIO:
        SetUpDigitalPages();
        break;
    case VTQ::AnalogueInput:
        SetUpInputPages();
        break;
    case VTQ::AnalogueOutput:
        SetUpOutputPages();
        break;
    default:
        break;
    }
    RefreshStatusPanel();
    Button_UpdateStatusPanel->setVisible(true);
    // Starts the module's comms settings from those that just worked. Indexes are copied, not
    // texts, so each pair of combo boxes must list the same items in the same order.
    ComboBox_CommsBaudRate->setCurrentIndex(ComboBox_BaudRate->currentIndex());
    ComboBox_CommsParity->setCurrentIndex(ComboBox_Parity->currentIndex());
    ComboBox_CommsStopBits->setCurrentIndex(ComboBox_StopBits->currentIndex());
    // The interval follows the line speed chosen for this connection. The set-up and status reads
    // above may have called ShowModuleLost(true), and the Reconnect button is what records that,
    // so it decides whether polling may begin.
    PollTimer->setInterval(VTQ::PollInterval(baud));
    // A module found silent meanwhile waits for Reconnect.
    if (Button_Reconnect->isHidden())
        PollTimer->start();
    if (!Unrestricted)
        SelectNextVisiblePage();
}

// Reads the type register again and compares it with the type found on connecting, so it notices
// both a dead line and a swapped module. The verbose flag controls only the error boxes; the info
// label, the status panel and the lost state are updated either way. The write methods call it
// first, so nothing is sent to a module of another type.
bool TForm_VTQConfigure::IsConnectedModule(bool verbose) {
    SetModuleInfo(QString());
    TWordArray type;
    if (!ReadInputs(VTQ::Reg::ModuleType, 1, type)) {
        // Taken before the error box and the clearing below, so that it belongs to the read that
        // failed.
        const bool lost = Connection.NoAnswer();
        if (verbose)
            ShowError(CommsLost + QStringLiteral("\r\n") +
                      ReadFailure(QStringLiteral("The module type (input register 195)")));
        ClearStatusPanel();
        if (lost)
            ShowModuleLost(true);
        return false;
    }
    // The module does answer here, so polling goes on and the status panel keeps its contents.
    if (type.first() != ModuleType) {
        SetModuleInfo(QStringLiteral("Wrong module type!"));
        if (verbose)
            ShowError(QStringLiteral("Wrong module type."));
        return false;
    }
    return true;
}

// Saving is a handshake on one command register. The first key must read back unchanged before the
// second is sent, and after the second the register must read 0, which is taken as the module's
// confirmation. Any other value gives false with the transfers themselves intact, the case
// SaveFailure explains by the keys. Without settings the default keys are used.
bool TForm_VTQConfigure::VTQSaveSettings(int commandRegister) {
    TTessoraINI* ini = TessoraINI();
    const std::uint16_t first = ini ? ini->GetVTQSaveKey1() : DefaultVTQSaveKey1;
    const std::uint16_t second = ini ? ini->GetVTQSaveKey2() : DefaultVTQSaveKey2;
    TWordArray readBack;
    Connection.VTQWriteSingleRegister(commandRegister, first);
    if (!Connection.VTQReadHoldingRegisters(commandRegister, 1, readBack) || readBack.first() != first)
        return false;
    Connection.VTQWriteSingleRegister(commandRegister, second);
    return Connection.VTQReadHoldingRegisters(commandRegister, 1, readBack) && readBack.first() == 0;
}

// Each step runs only if the one before it succeeded, and the save command comes last, so a
// half-written configuration is not saved from here. hardwareWords must hold eight words, while
// the number of switch words follows the list. The result stays false on each early return.
bool TForm_VTQConfigure::WriteSwitchAndHardwareCodes(const TWordArray& switchWords,
                                                     const TWordArray& hardwareWords) {
    bool result = false;
    Busy([&] {
        if (!IsConnectedModule(true))
            return;
        if (!Connection.VTQWriteRegisters(VTQ::Reg::SwitchCodes, int(switchWords.size()), switchWords)) {
            ShowError(WriteFailure(QStringLiteral("Error writing switch configuration")));
            return;
        }
        if (!Connection.VTQWriteRegisters(VTQ::Reg::HardwareCodes, 8, hardwareWords)) {
            ShowError(WriteFailure(QStringLiteral("Error writing hardware configuration")));
            return;
        }
        if (!VTQSaveSettings(VTQ::Reg::SaveHardware)) {
            ShowError(SaveFailure(QStringLiteral("Error saving hardware and switch configuration"),
                                  VTQ::Reg::SaveHardware));
            return;
        }
        result = true;
    });
    return result;
}

// Works like WriteSwitchAndHardwareCodes but with its own save register, so scales are stored
// separately from the hardware configuration.
bool TForm_VTQConfigure::WriteScaleCodes(const TWordArray& codes) {
    bool result = false;
    Busy([&] {
        if (!IsConnectedModule(true))
            return;
        if (!Connection.VTQWriteRegisters(VTQ::Reg::ScaleCodes, 8, codes)) {
            ShowError(
                WriteFailure(QStringLiteral("Error writing scales!\r\nCheck DIP switches.\r\nClick Save "
                                            "Configuration.\r\nCheck scales are valid.")));
            return;
        }
        if (!VTQSaveSettings(VTQ::Reg::SaveScales)) {
            ShowError(SaveFailure(QStringLiteral("Error saving scales"), VTQ::Reg::SaveScales));
            return;
        }
        result = true;
    });
    return result;
}

// Loads hardware codes, scales and calibration into the caches and pages, going on after a failed
// read so that the failures are reported together. The hardware code then decides which grid
// receives the scales.
void TForm_VTQConfigure::ReadChannelSetup(std::uint16_t moduleType) {
    TWordArray words;
    // Stays 0 when the read fails or the eight channels differ: eight equal codes give that code,
    // while seven equal and one different give 0. The page set is chosen for the module as a
    // whole, so a mixed set has no single answer.
    std::uint16_t hardware = 0;
    QStringList failures;
    if (!ReadInputs(VTQ::Reg::HardwareCodes, 8, words))
        failures.append(ReadFailure(QStringLiteral("The hardware configuration (input registers 133-140)")));
    else if (std::all_of(words.begin(), words.end(), [&](std::uint16_t w) { return w == words.first(); }))
        hardware = words.first();
    HardwareCodeCache.fill(hardware);
    const bool scalesRead = ReadInputs(VTQ::Reg::ScaleCodes, 8, words);
    if (scalesRead) {
        std::copy_n(words.begin(), 8, ScaleCodeCache.begin());
    } else {
        failures.append(ReadFailure(QStringLiteral("The scales (input registers 101-108)")));
        // Replaces scales left from an earlier read, which would otherwise be shown as this
        // module's.
        ScaleCodeCache.fill(VTQ::NoCode);
    }
    // Runs after a good read as well, because that is when earlier unread marks have to go.
    for (const TConfigPage* page :
         moduleType == VTQ::AnalogueOutput ? OutputConfigPages() : InputConfigPages())
        MarkScalesUnread(*page, !scalesRead);
    // Copied from the cache and not from words, so after a failed read the grids get NoCode for
    // each channel.
    const TWordArray codes(ScaleCodeCache.begin(), ScaleCodeCache.end());
    const bool input = moduleType == VTQ::AnalogueInput;
    const bool output = moduleType == VTQ::AnalogueOutput;
    if (input || output)
        failures += ReadCalibrationFrom(CalibrationOf(output));
    ShowReadFailures(failures);
    // The same code can serve both directions: a single-ended code fills an input grid or an
    // output grid depending on the module type. The differential codes are handled for input
    // modules alone, and their grids are filled with the last argument true.
    switch (hardware) {
    case VTQ::CurrentSingleEnded:
        if (input)
            SetGridFromCodes(FSECurrent.Grid, codes, false);
        if (output) {
            SetGridFromCodes(FCurrentOutput.Grid, codes, false);
            SetSourceSinkFromCodes(FCurrentOutput.SourceSink, codes);
        }
        break;
    case VTQ::CurrentDifferential:
        if (input)
            SetGridFromCodes(FDiffCurrent.Grid, codes, true);
        break;
    case VTQ::VoltageSingleEnded:
        if (input)
            SetGridFromCodes(FSEVoltage.Grid, codes, false);
        if (output)
            SetGridFromCodes(FVoltageOutput.Grid, codes, false);
        break;
    case VTQ::VoltageDifferential:
        if (input)
            SetGridFromCodes(FDiffVoltage.Grid, codes, true);
        break;
    default:
        break;
    }
}

void TForm_VTQConfigure::ClearStatusPanel() {
    for (QLabel* label : {Label_ModelName, Label_ModuleType, Label_Hardware, Label_Firmware,
                          Label_PCBRevision, Label_PCBSerial})
        label->clear();
    for (QLabel* label : FChannelLabels)
        label->clear();
}

// A failed type read needs no handling here, since IsConnectedModule clears the panel itself.
void TForm_VTQConfigure::RefreshStatusPanel() {
    Busy([this] {
        if (IsConnectedModule(true))
            ShowModuleDetails();
    });
}

namespace {

// The bold model name keeps its size where it fits its label and shrinks where a long name would be cut.
void VtqFitModelNameFont(QLabel& label) {
    constexpr qreal kSmallestPointSize = 6;
    // Starts from the parent's font because the label's own may have been shrunk for an earlier,
    // longer name, and would then never grow back.
    QFont font = label.parentWidget() ? label.parentWidget()->font() : label.font();
    font.setBold(true);
    // Shrinks in half-point steps down to 6 points, where a name that is still too long is cut. A
    // font sized in pixels reports -1 points and skips the loop.
    while (font.pointSizeF() > kSmallestPointSize &&
           QFontMetrics(font).horizontalAdvance(label.text()) > label.contentsRect().width())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label.setFont(font);
}

} // namespace

// Fills the panel from several independent reads. One that fails puts "not read" in its own labels
// and the rest still run, so true means the type was recognised, not that each value was read.
bool TForm_VTQConfigure::ShowModuleDetails() {
    const QString key = VTQ::ModuleNameKey(ModuleType);
    if (key.isEmpty()) {
        ClearStatusPanel();
        Label_ModuleType->setText(QStringLiteral("Error: Module not detected"));
        return false;
    }
    Label_ModelName->setText(ExpansionTypeDisplayName(key));
    VtqFitModelNameFont(*Label_ModelName);
    Label_ModuleType->setText(VTQ::ModuleTypeText(ModuleType));
    TWordArray words;
    QStringList failures;
    // Digital modules have no hardware or scale texts here, so these reads are left out for them.
    if (ModuleType != VTQ::DigitalIO) {
        const bool output = ModuleType == VTQ::AnalogueOutput;
        // One code stands for the whole module here, whereas ReadChannelSetup compares all eight.
        if (ReadInputs(VTQ::Reg::HardwareCodes, 1, words)) {
            Label_Hardware->setText(VTQ::HardwareText1(words.first()) +
                                    (output ? QString() : VTQ::HardwareText2(words.first())));
        } else {
            Label_Hardware->setText(NotRead);
            failures.append(ReadFailure(QStringLiteral("The hardware configuration (input register 133)")));
        }
        const bool scales = ReadInputs(VTQ::Reg::ScaleCodes, 8, words);
        if (!scales)
            failures.append(ReadFailure(QStringLiteral("The scales (input registers 101-108)")));
        // Labels are numbered from 1, so words[0] appears as "AIN1: " or "AOT1: " followed by its
        // scale. The short circuit on scales keeps words from being indexed after a failed read.
        for (int i = 0; i < 8; ++i)
            FChannelLabels[i]->setText(
                (output ? QStringLiteral("AOT") : QStringLiteral("AIN")) + QString::number(i + 1) +
                QStringLiteral(": ") +
                (scales ? VTQ::ScaleText1(words[i]) + (output ? VTQ::ScaleText2(words[i]) : QString())
                        : NotRead));
    }
    if (ReadInputs(VTQ::Reg::Identity, 4, words)) {
        Label_Firmware->setText(VTQ::FirmwareText(words[0]));
        Label_PCBRevision->setText(VTQ::PcbRevisionText(words[1]));
        // The serial number spans two registers, so both words are needed to form it.
        Label_PCBSerial->setText(VTQ::PcbSerialText(words[2], words[3]));
    } else {
        for (QLabel* label : {Label_Firmware, Label_PCBRevision, Label_PCBSerial})
            label->setText(NotRead);
        failures.append(ReadFailure(QStringLiteral("The firmware version, PCB revision and serial number "
                                                   "(input registers 801-804)")));
    }
    ShowReadFailures(failures);
    return true;
}

// Sends the settings one register at a time and reports success only if all writes worked. The
// current connection keeps its own settings, since the module takes the new ones after a reset.
void TForm_VTQConfigure::SetModuleComms() {
    Busy([this] {
        if (!IsConnectedModule(true))
            return;
        bool written = true;
        // The timeout is written only while its control is visible, so for a module without that
        // setting the register is left alone.
        if (TimeEdit_ModbusTimeout->isVisible())
            written = Connection.VTQWriteSingleRegister(
                VTQ::Reg::OutputTimeout, VTQ::UpdateTimeValue(SecondsOf(TimeEdit_ModbusTimeout->time())));
        const QString baud = ComboBox_CommsBaudRate->currentText();
        // The register takes the rate in hundreds, made by cutting the last two digits: "9600"
        // gives 96 and "115200" gives 1152, which fits in 16 bits where 115200 would not. The
        // write stands before "&& written" so that it is still tried after an earlier one failed.
        written = Connection.VTQWriteSingleRegister(VTQ::Reg::BaudRate,
                                                    std::uint16_t(baud.left(baud.size() - 2).toInt())) &&
                  written;
        const std::uint16_t format = VTQ::ParityStopBitsWord(
            std::max(ComboBox_CommsParity->currentIndex(), 0), ComboBox_CommsStopBits->currentText().toInt());
        written = Connection.VTQWriteSingleRegister(VTQ::Reg::ParityStopBits, format) && written;
        if (written) {
            ShowInformation(QStringLiteral(
                "Module comms set. \r\nYou must reset the module for the new settings to take effect."));
        } else {
            ShowError(CommsLost + QStringLiteral("\r\n") +
                      WriteFailure(QStringLiteral("The comms settings were not all written.")));
            ClearStatusPanel();
        }
    });
}

// On either failure the pickers are marked unread, which makes SaveUpdateTimes refuse to write
// their old values back.
void TForm_VTQConfigure::ReadUpdateTimes() {
    Busy([this] {
        TWordArray words;
        if (!IsConnectedModule(true)) {
            MarkUnread(Controls(FUpdateTimes));
            return;
        }
        if (!Connection.VTQReadHoldingRegisters(VTQ::Reg::UpdateTimes, 8, words)) {
            ShowError(
                ReadFailure(QStringLiteral("The pulse output update times (holding registers 109-116)")));
            MarkUnread(Controls(FUpdateTimes));
            return;
        }
        for (int i = 0; i < 8; ++i) {
            // Seconds are added to midnight because the picker holds a time of day: 90 seconds
            // shows as 00:01:30. QTime wraps after 24 hours.
            FUpdateTimes[i]->setTime(QTime(0, 0).addSecs(VTQ::UpdateTimeSeconds(words[i])));
            ClearUnread(FUpdateTimes[i]);
        }
    });
}

void TForm_VTQConfigure::SaveUpdateTimes() {
    // All eight times go out in one write, so a single picker that does not show a known value
    // blocks the whole save.
    if (AnyUnread(Controls(FUpdateTimes))) {
        ShowError(
            QStringLiteral("The update times could not be read from the module. Read them again, or set "
                           "every one, before saving. Nothing written to module"));
        return;
    }
    TWordArray words;
    for (QTimeEdit* picker : FUpdateTimes)
        words.append(VTQ::UpdateTimeValue(SecondsOf(picker->time())));
    Busy([&] {
        if (!IsConnectedModule(true))
            return;
        // The save command is sent only after the registers were written; otherwise the module
        // would store its previous times.
        if (!Connection.VTQWriteRegisters(VTQ::Reg::UpdateTimes, 8, words))
            ShowError(WriteFailure(QStringLiteral("Error saving update times")));
        else if (!VTQSaveSettings(VTQ::Reg::SaveUpdateTimes))
            ShowError(SaveFailure(QStringLiteral("Error saving update times"), VTQ::Reg::SaveUpdateTimes));
    });
}

// Only a time beyond the limit is changed. At the limit the test is false, so a change signal
// raised by setTime cannot lead to another correction.
void TForm_VTQConfigure::ClampUpdateTime(QTimeEdit* picker) {
    const QTime latest = QTime(0, 0).addSecs(VTQ::MaximumUpdateSeconds);
    if (picker->time() > latest)
        picker->setTime(latest);
}

// A failed read is silent and leaves the old counts in place. The list needs eight labels.
void TForm_VTQConfigure::ShowPulseOutputCounts(const QList<QLabel*>& texts) {
    TWordArray words;
    if (ReadInputs(VTQ::Reg::PulseOutputCounts, 8, words))
        for (int i = 0; i < 8; ++i)
            texts[i]->setText(Text(words[i]));
}

// Like ShowPulseOutputCounts, but targets can be written and are therefore read from holding
// registers.
void TForm_VTQConfigure::ShowPulseOutputTargets(const QList<QLabel*>& texts) {
    TWordArray words;
    if (Connection.VTQReadHoldingRegisters(VTQ::Reg::PulseOutputTargets, 8, words))
        for (int i = 0; i < 8; ++i)
            texts[i]->setText(Text(words[i]));
}

// Converts the label texts themselves without asking the module, so DisplayHex must already hold
// the new format while the texts are still in the old one. The cast keeps the low 16 bits.
void TForm_VTQConfigure::RedisplayTargets(const QList<QLabel*>& texts) {
    for (QLabel* text : texts)
        text->setText(Text(std::uint16_t(VTQ::ValueOrZero(text->text()))));
}

void TForm_VTQConfigure::PollTimerTick() {
    try {
        // Taken from the spin box on each tick, so a changed address is used without connecting
        // again.
        Connection.SlaveAddress = std::uint8_t(SpinEdit_SlaveAddress->Value());
        // A tick while the module still works on an operation would only queue behind it.
        if (Connection.Busy())
            return;
        // Pages without live values end the tick here, before anything is sent on the line.
        const TPage page = ActivePage();
        if (page != pgDIOCheck && page != pgAINCalibration && page != pgAINCheck &&
            page != pgAOTCalibration && page != pgAOTCheck)
            return;
        // Stays in scope to the end of the tick and so covers both the type check and the page
        // refresh.
        const TVTQConnection::TSequence sequence(Connection);
        if (!IsConnectedModule(false)) {
            // Calibration pages mark their live values as unread and give the reason.
            // IsConnectedModule empties the info label first and fills it only for a wrong type,
            // so an empty label means that the read itself failed.
            if (page == pgAINCalibration || page == pgAOTCalibration)
                MarkLiveUnread(CalibrationOf(page == pgAOTCalibration),
                               Label_ModuleTypeInfo->text().isEmpty()
                                   ? ReadFailure(QStringLiteral("The module type (input register 195)"))
                                   : Label_ModuleTypeInfo->text());
            return;
        }
        // The page test above leaves only pgAOTCheck for the default branch; a page added to that
        // test needs its own case here.
        switch (page) {
        case pgDIOCheck:
            RefreshDigitalCheck();
            break;
        case pgAINCalibration:
            RefreshInputCalibration();
            break;
        case pgAINCheck:
            RefreshInputCheck();
            break;
        case pgAOTCalibration:
            RefreshOutputCalibration();
            break;
        default:
            RefreshOutputCheck();
            break;
        }
    } catch (const std::exception&) {
        // Qt does not support exceptions leaving a slot, so they end here. The timer stops before
        // the box opens; otherwise ticks would go on behind it and could raise the same error
        // again.
        PollTimer->stop();
        ShowError(QStringLiteral("Modbus error! Try connecting again."));
    }
}

// Changing the format redisplays the active page, so it is refused while an operation is running.
void TForm_VTQConfigure::FormatClicked(bool hex) {
    if (!Connection.Busy()) {
        const TVTQConnection::TSequence sequence(Connection);
        SetDisplayFormat(hex);
        return;
    }
    // The click may already have moved the check marks, so they are put back to the format still
    // in force, which DisplayHex holds.
    QApplication::beep();
    MenuItem_Hex->setChecked(DisplayHex);
    MenuItem_Dec->setChecked(!DisplayHex);
    (DisplayHex ? SpeedButton_Hex : SpeedButton_Dec)->setChecked(true);
}

void TForm_VTQConfigure::SetDisplayFormat(bool hex) {
    MenuItem_Hex->setChecked(hex);
    MenuItem_Dec->setChecked(!hex);
    (hex ? SpeedButton_Hex : SpeedButton_Dec)->setChecked(true);
    // Must be set before the redisplay, because Text reads it for each number.
    DisplayHex = hex;
    RedisplayPage(ActivePage(), false);
}

// The analogue output pages and the calibration of both analogue modules.
#include "FormVTQConfigure.h"

#include "expansion/VTQCodes.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

// The eight edits as 16-bit words; none when one does not read as a number.
std::optional<TWordArray> WordsOf(const QList<QLineEdit*>& edits) {
    // The cast keeps the low 16 bits: -1 becomes 65535 and 70000 becomes 4464. One unreadable edit
    // rejects the whole set, so a caller never gets fewer words than edits.
    TWordArray words;
    for (const QLineEdit* edit : edits) {
        const std::optional<std::int64_t> value = VTQ::ReadValue(edit->text());
        if (!value)
            return std::nullopt;
        words.append(std::uint16_t(*value));
    }
    return words;
}

// Each edit read within the range; none when one is not.
std::optional<TWordArray> WordsInRange(const QList<QLineEdit*>& edits, std::int64_t minimum,
                                       std::int64_t maximum) {
    // The range is tested on the 64-bit value before the cast. With limits 0 to 65535, 70000 is
    // refused here where WordsOf would wrap it to 4464.
    TWordArray words;
    for (const QLineEdit* edit : edits) {
        const std::optional<std::int64_t> value = VTQ::ReadValue(edit->text());
        if (!value || *value < minimum || *value > maximum)
            return std::nullopt;
        words.append(std::uint16_t(*value));
    }
    return words;
}

// Text that cannot be read and numbers outside the range both count as 0, so callers can calculate
// without a further check.
std::int64_t InRangeOrZero(const QString& text, std::int64_t minimum, std::int64_t maximum) {
    const std::optional<std::int64_t> value = VTQ::ReadValue(text);
    return value && *value >= minimum && *value <= maximum ? *value : 0;
}

} // namespace

// Leaves both configuration pages unticked and disabled, as SetUpInputPages does for its four,
// until DipSetClicked enables one.
void TForm_VTQConfigure::SetUpOutputPages() {
    ShowPageSet(msDigital, false);
    ShowPageSet(msInput, false);
    ShowPageSet(msOutput, true);
    for (TConfigPage* page : OutputConfigPages()) {
        page->DipSet->setChecked(false);
        SetScaleGroupEnabled(*page, false);
    }
    ReadChannelSetup(VTQ::AnalogueOutput);
    ReadUpdateTimes();
}

QList<TForm_VTQConfigure::TConfigPage*> TForm_VTQConfigure::OutputConfigPages() {
    return {&FVoltageOutput, &FCurrentOutput};
}

// Builds one code per output from the range column and, for current, the source/sink column. The
// range check comes before anything is changed in the grids or written.
void TForm_VTQConfigure::SaveOutputScales(TConfigPage& page) {
    if (!page.Voltage && HideZeroTo20mA)
        for (int row = 0; row < 8; ++row)
            if (page.Grid->Selected(row) == 2) {
                ShowError(QStringLiteral("Please make a current range selection for analogue output ") +
                          QString::number(row + 1));
                return;
            }
    TWordArray codes;
    for (int row = 0; row < 8; ++row) {
        const int column = page.Grid->Selected(row);
        if (page.Voltage) {
            codes.append(column == 0 ? VTQ::NoCode : std::uint16_t(0x1100 + column));
            continue;
        }
        // A row with neither side chosen counts as source, and the grid is set to show that
        // choice. This also happens for rows without a range.
        const bool sink = page.SourceSink->Selected(row) == 2;
        if (!sink)
            page.SourceSink->Select(row, 1);
        // Source column 1 gives 0x0101 and sink column 3 gives 0x0203. Column 0 gives NoCode
        // whichever side is selected.
        codes.append(column == 0 ? VTQ::NoCode : std::uint16_t((sink ? 0x0200 : 0x0100) + column));
    }
    if (WriteScaleCodes(codes))
        ShowModuleDetails();
}

// Unlike the other check pages, a refresh here also writes: the eight edits go to the outputs each
// time. If one of them is unreadable, none is written.
void TForm_VTQConfigure::RefreshOutputCheck() {
    RefreshChecks(FAOTCheck, 8);
    if (const std::optional<TWordArray> outputs = WordsOf(FAOTCheck.Outputs))
        Connection.VTQWriteRegisters(VTQ::Reg::AnalogueOutputs, 8, *outputs);
    ShowPulseOutputCounts(FAOTCheck.PulseOutCounts);
    ShowPulseOutputTargets(FAOTCheck.PulseOutTargets);
}

// RefreshOutputCheck sends whatever these edits hold, so they are first filled from the holding
// registers; the next refresh then repeats the module's own values. If the read fails, the
// existing entries are kept and merely shown afresh.
void TForm_VTQConfigure::ShowOutputCheckPage() {
    TWordArray words;
    if (Connection.VTQReadHoldingRegisters(VTQ::Reg::AnalogueOutputs, 8, words))
        for (int i = 0; i < 8; ++i)
            FAOTCheck.Outputs[i]->setText(Text(words[i]));
    else
        RedisplayOutputCheck();
    RedisplayTargets(FAOTCheck.PulseOutTargets);
}

// Rewrites each readable edit through Text and leaves unreadable ones as typed. Values wrap as in
// WordsOf, so 70000 is shown as 4464, the word that a refresh would send.
void TForm_VTQConfigure::RedisplayOutputCheck() {
    for (QLineEdit* edit : FAOTCheck.Outputs)
        if (const std::optional<std::int64_t> value = VTQ::ReadValue(edit->text()))
            edit->setText(Text(std::uint16_t(*value)));
    RedisplayTargets(FAOTCheck.PulseOutTargets);
}

// Copies the text without reading it as a number; that happens at the next refresh.
void TForm_VTQConfigure::CopyOutputs() {
    for (QLineEdit* edit : FAOTCheck.Outputs)
        edit->setText(FAOTCheck.CopyEdit->text());
}

// Success also removes the tooltip and the mark left by an earlier failure, so CopyLiveRaw accepts
// the values again.
void TForm_VTQConfigure::RefreshInputCalibration() {
    TWordArray words;
    if (!ReadInputs(VTQ::Reg::InputLiveRaw, 8, words)) {
        MarkLiveUnread(FAINCalibration,
                       ReadFailure(QStringLiteral("The live raw values (input registers 17-24)")));
        return;
    }
    for (int i = 0; i < 8; ++i) {
        // Raw values are signed: the word 0xFFFF is shown as -1.
        FAINCalibration.LiveRaw[i]->setText(Text(std::int16_t(words[i])));
        FAINCalibration.LiveRaw[i]->setToolTip(QString());
        ClearUnread(FAINCalibration.LiveRaw[i]);
    }
}

// Works like RefreshInputCalibration for the display, then drives the outputs.
void TForm_VTQConfigure::RefreshOutputCalibration() {
    TWordArray words;
    if (ReadInputs(VTQ::Reg::OutputLiveRaw, 8, words)) {
        for (int i = 0; i < 8; ++i) {
            FAOTCalibration.LiveRaw[i]->setText(Text(std::int16_t(words[i])));
            FAOTCalibration.LiveRaw[i]->setToolTip(QString());
            ClearUnread(FAOTCalibration.LiveRaw[i]);
        }
    } else {
        MarkLiveUnread(FAOTCalibration,
                       ReadFailure(QStringLiteral("The live raw values (input registers 25-32)")));
    }
    // One value goes to all eight outputs, even when the live values could not be read. An
    // unreadable entry writes nothing.
    if (const std::optional<std::int64_t> all = VTQ::ReadValue(FAOTCalibration.All->text()))
        Connection.VTQWriteRegisters(VTQ::Reg::AnalogueOutputs, 8, TWordArray(8, std::uint16_t(*all)));
}

// The label shows the not-read text and carries the reason as its tooltip. The mark is what
// CopyLiveRaw tests, so the text cannot end up in the grid as a value.
void TForm_VTQConfigure::MarkLiveUnread(TCalibrationPage& page, const QString& reason) {
    for (QLabel* live : page.LiveRaw) {
        live->setText(NotReadText());
        live->setToolTip(reason);
    }
    MarkUnread(Controls(page.LiveRaw));
}

// An empty label has not been filled yet and a marked one failed its last read; neither is copied.
// The flag picks the high or the low raw column.
void TForm_VTQConfigure::CopyLiveRaw(TCalibrationPage& page, int row, bool high) {
    QLabel* live = page.LiveRaw[row];
    if (live->text().isEmpty() || AnyUnread({live})) {
        ShowError(QStringLiteral("No live raw value of ") +
                  (page.Output ? QStringLiteral("AOT") : QStringLiteral("AIN")) + QString::number(row + 1) +
                  QStringLiteral(" has been read from the module. Nothing copied to the grid"));
        return;
    }
    (high ? page.RawHigh : page.RawLow)[row]->setText(live->text());
}

// Works out span and offset per channel from two raw/reading pairs. Results go to the edits only;
// SaveCalibration writes them to the module. Channels without a usable result are gathered and
// reported together at the end.
void TForm_VTQConfigure::CalculateCalibration(TCalibrationPage& page) {
    QStringList noted;
    QStringList equal;
    for (int i = 0; i < 8; ++i) {
        // An unreadable edit is set to "0" and calculated as 0, so the display agrees with the
        // numbers used.
        const auto integer = [](QLineEdit* edit) {
            const std::optional<std::int64_t> value = VTQ::ReadSignedValue(edit->text());
            if (!value)
                edit->setText(QStringLiteral("0"));
            return value.value_or(0);
        };
        const auto real = [](QLineEdit* edit) {
            const std::optional<double> value = VTQ::ReadReal(edit->text());
            if (!value)
                edit->setText(QStringLiteral("0"));
            return value.value_or(0);
        };
        const std::int64_t rawLow = integer(page.RawLow[i]);
        const double readingLow = real(page.ReadingLow[i]);
        const std::int64_t rawHigh = integer(page.RawHigh[i]);
        const double readingHigh = real(page.ReadingHigh[i]);
        const VTQ::TCalibration result = VTQ::Calibrate(rawLow, readingLow, rawHigh, readingHigh);
        // Equal readings give no slope to work from. That includes the zeros left by
        // ClearCalibrationGrid, so a channel the user has not filled in never counts as computed.
        const bool computed = result.Valid && readingLow != readingHigh;
        if (!result.Valid)
            noted.append(QString::number(i + 1));
        else if (!computed)
            equal.append(QString::number(i + 1));
        // Both results are shown whether or not they were computed from readings; the unread mark
        // is what keeps the two cases apart.
        for (const auto& [edit, value] :
             {std::pair{page.Span[i], result.Span}, {page.Offset[i], result.Offset}}) {
            // A value not computed from readings does not stand for one the module could not give.
            const bool unread = AnyUnread({edit});
            // The mark is noted before the text is set and put back afterwards, so SaveCalibration
            // still refuses an edit whose value was not computed.
            edit->setText(Text(value));
            if (unread && !computed)
                KeepUnread(edit);
        }
    }
    // A channel appears in one list at most, since the equal-readings test applies to valid
    // results only.
    QStringList lines;
    if (!noted.isEmpty())
        lines.append(QStringLiteral("Data out of range: Channel ") + u' ' + noted.join(u' '));
    if (!equal.isEmpty())
        lines.append(QStringLiteral("Equal readings, no span calculated: Channel ") + u' ' +
                     equal.join(u' '));
    if (!lines.isEmpty())
        ShowInformation(lines.join(QStringLiteral("\r\n")));
}

void TForm_VTQConfigure::ReadCalibration(TCalibrationPage& page) {
    ShowReadFailures(ReadCalibrationFrom(page));
}

// Returns the failures instead of showing them, which leaves the display to the caller. Spans and
// offsets are read independently, so one failing still lets the other be shown.
QStringList TForm_VTQConfigure::ReadCalibrationFrom(TCalibrationPage& page) {
    QStringList failures;
    TWordArray words;
    // Spans are unsigned and offsets signed: the word 0xFF00 is shown as 65280 for a span and -256
    // for an offset.
    if (ReadInputs(VTQ::Reg::CalibrationSpans, 8, words)) {
        for (int i = 0; i < 8; ++i)
            page.Span[i]->setText(Text(words[i]));
    } else {
        failures.append(ReadFailure(QStringLiteral("The calibration spans (input registers 125-132)")));
        MarkUnread(Controls(page.Span));
    }
    if (ReadInputs(VTQ::Reg::CalibrationOffsets, 8, words)) {
        for (int i = 0; i < 8; ++i)
            page.Offset[i]->setText(Text(std::int16_t(words[i])));
    } else {
        failures.append(ReadFailure(QStringLiteral("The calibration offsets (input registers 117-124)")));
        MarkUnread(Controls(page.Offset));
    }
    return failures;
}

// Makes sure that the module is still of the type this page calibrates before anything is written
// to it.
bool TForm_VTQConfigure::CalibrationModuleConnected(const TCalibrationPage& page) {
    const std::uint16_t type = page.Output ? VTQ::AnalogueOutput : VTQ::AnalogueInput;
    bool connected = false;
    WithOneErrorBox([&] {
        // The known type is compared first, so a mismatch skips the connection check.
        connected = ModuleType == type && IsConnectedModule(true);
        if (connected)
            return;
        // The type is tested again because the connection check has run in between. Both messages
        // are raised inside one WithOneErrorBox call.
        if (ModuleType != type || !Label_ModuleTypeInfo->text().isEmpty())
            ShowError(QStringLiteral("The module at this address is no longer the ") +
                      VTQ::ModuleTypeText(type).toLower() + QStringLiteral(" this calibration is for."));
        ShowError(QStringLiteral("Nothing written to module"));
    });
    return connected;
}

// The local checks come before the module is contacted: unread marks, then span range, then offset
// range. Each later step runs only if the one before succeeded, so the save command is not sent
// after a failed write.
void TForm_VTQConfigure::SaveCalibration(TCalibrationPage& page) {
    Busy([&] {
        if (AnyUnread(Controls(page.Span)) || AnyUnread(Controls(page.Offset))) {
            ShowError(QStringLiteral("The spans and offsets could not all be read from the module. Read them "
                                     "again, or enter every one, before saving. Nothing written to module"));
            return;
        }
        // The limits are those of an unsigned 16-bit word for spans and a signed one for offsets.
        // An offset of -1 goes out as 65535.
        const std::optional<TWordArray> spans = WordsInRange(page.Span, 0, 65535);
        if (!spans) {
            ShowInformation(QStringLiteral("Span data invalid. Nothing written to module"));
            return;
        }
        const std::optional<TWordArray> offsets = WordsInRange(page.Offset, -32768, 32767);
        if (!offsets) {
            ShowInformation(QStringLiteral("Offset data invalid. Nothing written to module"));
            return;
        }
        if (!CalibrationModuleConnected(page))
            return;
        if (!Connection.VTQWriteRegisters(VTQ::Reg::CalibrationSpans, 8, *spans)) {
            ShowError(WriteFailure(QStringLiteral("Error writing span to module")));
            return;
        }
        if (!Connection.VTQWriteRegisters(VTQ::Reg::CalibrationOffsets, 8, *offsets)) {
            ShowError(WriteFailure(page.Output ? QStringLiteral("Error writing offset to VTQ")
                                               : QStringLiteral("Error writing offset to module")));
            return;
        }
        if (!VTQSaveSettings(VTQ::Reg::SaveCalibration))
            ShowError(SaveFailure(page.Output ? QStringLiteral("Error saving calibration data to VTQ")
                                              : QStringLiteral("Error saving calibration data to module"),
                                  VTQ::Reg::SaveCalibration));
    });
}

// Puts fixed starting values in the edits and writes nothing to the module. The status panel is
// refreshed first because the choice rests on the hardware label's text.
void TForm_VTQConfigure::DefaultCalibration(TCalibrationPage& page) {
    RefreshStatusPanel();
    const QString hardware = Label_Hardware->text();
    int span = 0;
    int offset = 0;
    if (page.Output) {
        // The comparison needs the exact label text. Other text, an empty label included, takes
        // the second pair of numbers.
        const bool current = hardware == QStringLiteral("Current");
        span = current ? 80 : 160;
        offset = current ? 2304 : 2048;
    } else {
        // Input modules have two current texts, and the offset is 32 for either kind of input.
        const bool current = hardware == QStringLiteral("Current, single-ended") ||
                             hardware == QStringLiteral("Current, differential");
        span = current ? 232 : 2304;
        offset = 32;
    }
    for (int i = 0; i < 8; ++i) {
        page.Span[i]->setText(Text(span));
        page.Offset[i]->setText(Text(offset));
    }
}

// Zeroes the raw values and readings; spans and offsets stay as they are.
void TForm_VTQConfigure::ClearCalibrationGrid(TCalibrationPage& page) {
    for (int i = 0; i < 8; ++i) {
        page.RawLow[i]->setText(Text(0));
        page.RawHigh[i]->setText(Text(0));
        page.ReadingLow[i]->setText(QStringLiteral("0"));
        page.ReadingHigh[i]->setText(QStringLiteral("0"));
    }
}

// Halves the span and adds twelve times the new span to the offset. Span 232 with offset 32
// becomes 116 and 32 + 1392 = 1424. A second call starts from these results and halves again.
void TForm_VTQConfigure::ConvertInputCalibration() {
    TCalibrationPage& page = FAINCalibration;
    for (int i = 0; i < 8; ++i) {
        const std::int64_t span = Round(InRangeOrZero(page.Span[i]->text(), 0, 65535) / 2.0);
        // The sum is not limited here. One above 32767 is still shown, and SaveCalibration then
        // refuses it.
        const std::int64_t offset = InRangeOrZero(page.Offset[i]->text(), -32768, 32767) + 12 * span;
        page.Span[i]->setText(Text(span));
        page.Offset[i]->setText(Text(offset));
    }
}

// One channel label containing "4 to 20mA" is enough to disable the conversion for the whole page,
// so the wording of the labels matters.
void TForm_VTQConfigure::UpdateConvertButton() {
    const bool fourTo20 = std::any_of(FChannelLabels.begin(), FChannelLabels.end(), [](const QLabel* label) {
        return label->text().contains(QStringLiteral("4 to 20mA"));
    });
    FAINCalibration.Convert->setEnabled(!fourTo20);
}

// Shows the entries again in the current number format without changing their value or their
// unread marks.
void TForm_VTQConfigure::RedisplayCalibration(TCalibrationPage& page) {
    // A value outside its register's range stays as it is: wrapped, it would show another number.
    const auto redisplay = [this](const QList<QLineEdit*>& edits, bool isSigned) {
        for (QLineEdit* edit : edits) {
            // An empty edit stays empty; without this test it would turn into 0 like other
            // unreadable text.
            if (edit->text().isEmpty())
                continue;
            const std::int64_t value =
                (isSigned ? VTQ::ReadSignedValue(edit->text()) : VTQ::ReadValue(edit->text())).value_or(0);
            // Raw values and offsets use the signed limits, spans the unsigned ones: 40000 is
            // redisplayed as a span but left as typed as an offset.
            const bool inRange = isSigned ? value >= -32768 && value <= 32767 : value >= 0 && value <= 65535;
            if (!inRange)
                continue;
            // A change of format is not a new value, so the mark is restored after the text is
            // set.
            const bool unread = AnyUnread({edit});
            edit->setText(Text(value));
            if (unread)
                KeepUnread(edit);
        }
    };
    redisplay(page.RawLow, true);
    redisplay(page.RawHigh, true);
    redisplay(page.Span, false);
    redisplay(page.Offset, true);
    if (!page.Output)
        UpdateConvertButton();
}

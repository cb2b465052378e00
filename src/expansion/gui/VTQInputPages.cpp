// The digital I/O and analogue input pages: pulse rates, check pages and input configuration pages.
#include "FormVTQConfigure.h"

#include "expansion/VTQCodes.h"
#include "platform/UiServices.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

// Current inputs use the sink codes; voltage columns have their own.
std::uint16_t CodeOfColumn(bool voltage, int column) {
    // Column 0 means that no range is chosen and has no arithmetic code. Other columns are added
    // to a base: voltage column 3 gives 0x1103, current column 2 gives 0x0202.
    if (column == 0)
        return VTQ::NoCode;
    return std::uint16_t((voltage ? 0x1100 : 0x0200) + column);
}

} // namespace

// Hides the other two page sets before showing its own, then fills the pages from the module. The
// two buttons are enabled first, so a failed read still leaves the user a way to try again.
void TForm_VTQConfigure::SetUpDigitalPages() {
    ShowPageSet(msInput, false);
    ShowPageSet(msOutput, false);
    ShowPageSet(msDigital, true);
    Button_ReadMaxRates->setEnabled(true);
    Button_SaveMaxRates->setEnabled(true);
    ReadMaximumRates();
    ReadUpdateTimes();
}

// Clears each page's DIP tick and disables its scale group, so a configuration has to be confirmed
// through DipSetClicked before ranges can be chosen.
void TForm_VTQConfigure::SetUpInputPages() {
    ShowPageSet(msDigital, false);
    ShowPageSet(msOutput, false);
    ShowPageSet(msInput, true);
    for (TConfigPage* page : InputConfigPages()) {
        page->DipSet->setChecked(false);
        SetScaleGroupEnabled(*page, false);
    }
    ReadChannelSetup(VTQ::AnalogueInput);
    ReadUpdateTimes();
    const QStringList titles = {"Type", "Stimulus", "AIN1", "AIN2", "AIN3",
                                "AIN4", "AIN5",     "AIN6", "AIN7", "AIN8"};
    // Titles start at row 1, so "Type" stands in row 1 and "AIN8" in row 10. The table owns its
    // items and deletes the one it replaces, so a repeated set-up does not pile them up.
    for (int i = 0; i < titles.size(); ++i)
        StringGrid_AINResults->setItem(i + 1, 0, new QTableWidgetItem(titles[i]));
    // The titles' column as wide as its widest title, never narrower than the value columns.
    const int valueWidth = StringGrid_AINResults->columnWidth(0);
    // Resizing overwrites the column's width, which is why the earlier width was taken first.
    StringGrid_AINResults->resizeColumnToContents(0);
    StringGrid_AINResults->setColumnWidth(0, std::max(StringGrid_AINResults->columnWidth(0), valueWidth));
}

// Returns the addresses of the members themselves, because DipSetClicked compares them with the
// clicked page's address.
QList<TForm_VTQConfigure::TConfigPage*> TForm_VTQConfigure::InputConfigPages() {
    return {&FSEVoltage, &FDiffVoltage, &FSECurrent, &FDiffCurrent};
}

// Both failure paths mark the four edits unread, and SaveMaximumRates refuses to write while such
// a mark stands.
void TForm_VTQConfigure::ReadMaximumRates() {
    Busy([this] {
        TWordArray words;
        if (!IsConnectedModule(true)) {
            MarkUnread(Controls(FMaxRates));
            return;
        }
        if (!ReadInputs(VTQ::Reg::MaximumRates, 4, words)) {
            ShowError(ReadFailure(QStringLiteral("The maximum pulse rates (input registers 101-104)")));
            MarkUnread(Controls(FMaxRates));
            return;
        }
        // One word carries both the rate text and the divide-by-10 tick; SaveMaximumRates joins
        // the two again.
        for (int i = 0; i < 4; ++i) {
            const VTQ::TMaximumRate rate = VTQ::MaximumRateOf(words[i]);
            FMaxRates[i]->setText(rate.Text);
            FDiv10[i]->setChecked(rate.Div10);
        }
    });
}

// Checks for unread edits first, so that values never obtained from the module cannot be written
// back to it. After that come the write, the save command and a fresh read.
void TForm_VTQConfigure::SaveMaximumRates() {
    if (AnyUnread(Controls(FMaxRates))) {
        ShowError(
            QStringLiteral("The maximum rates could not be read from the module. Read them again, or enter "
                           "every one, before saving. Nothing written to module"));
        return;
    }
    Busy([this] {
        TWordArray words;
        for (int i = 0; i < 4; ++i)
            words.append(VTQ::MaximumRateValue(FMaxRates[i]->text(), FDiv10[i]->isChecked()));
        if (!IsConnectedModule(true))
            return;
        if (!Connection.VTQWriteRegisters(VTQ::Reg::MaximumRates, 4, words)) {
            ShowError(WriteFailure(QStringLiteral("Error writing maximum rates")));
            return;
        }
        // The registers are already written at this point; a failure here concerns the save
        // command alone, hence its own message.
        if (!VTQSaveSettings(VTQ::Reg::SaveScales)) {
            ShowError(SaveFailure(QStringLiteral("Error saving maximum rates"), VTQ::Reg::SaveScales));
            return;
        }
        // Reading back shows the rates as the module now reports them, not as they were typed.
        ReadMaximumRates();
    });
}

// Shows inputs by enabling or disabling their indicators and coils by their On/Off buttons. A
// failed read leaves the last display in place. The page's lists must hold at least as many
// entries as the requested bits.
void TForm_VTQConfigure::RefreshChecks(TCheckPage& page, int bits) {
    TBooleanArray values;
    if (Connection.VTQReadDiscreteInputs(VTQ::Reg::DiscreteInputs, bits, values))
        for (int i = 0; i < bits; ++i)
            page.Inputs[i]->setEnabled(values[i]);
    // While Edit is ticked the coils are not even read, so a refresh cannot overwrite choices the
    // user has yet to send.
    if (!page.Edit->isChecked() && Connection.VTQReadCoils(VTQ::Reg::Coils, bits, values))
        for (int i = 0; i < bits; ++i)
            (values[i] ? page.On[i] : page.Off[i])->setChecked(true);
}

void TForm_VTQConfigure::RefreshDigitalCheck() {
    RefreshChecks(FDIOCheck, 16);
    TWordArray words;
    // Two words make one count, high word first: 1 and 2 give 65538. The widening to 32 unsigned
    // bits must come before the shift, and the result is then taken as signed, so 0xFFFF 0xFFFF
    // gives -1.
    if (ReadInputs(VTQ::Reg::PulseInputCounts, 8, words))
        for (int i = 0; i < 4; ++i)
            FDIOCheck.PulseInCounts[i]->setText(
                Text(std::int32_t(std::uint32_t(words[2 * i]) << 16 | words[2 * i + 1]), 8));
    if (ReadInputs(VTQ::Reg::PulseInputRates, 4, words))
        for (int i = 0; i < 4; ++i)
            FDIOCheck.PulseInRates[i]->setText(Text(words[i]));
    ShowPulseOutputCounts(FDIOCheck.PulseOutCounts);
    ShowPulseOutputTargets(FDIOCheck.PulseOutTargets);
}

void TForm_VTQConfigure::RefreshInputCheck() {
    RefreshChecks(FAINCheck, 8);
    TWordArray words;
    if (ReadInputs(VTQ::Reg::ScaledInputs, 8, words))
        for (int i = 0; i < 8; ++i)
            FAINCheck.Scaled[i]->setText(Text(words[i]));
    ShowPulseOutputCounts(FAINCheck.PulseOutCounts);
    ShowPulseOutputTargets(FAINCheck.PulseOutTargets);
}

// The buttons follow the Edit tick. Once it is cleared, the next RefreshChecks sets them from the
// coils again and unsent choices are lost.
void TForm_VTQConfigure::EditClicked(const TCheckPage& page) {
    const bool editing = page.Edit->isChecked();
    for (int i = 0; i < page.On.size(); ++i) {
        page.On[i]->setEnabled(editing);
        page.Off[i]->setEnabled(editing);
    }
    page.Send->setEnabled(editing);
}

// Reads the On buttons alone; an Off is sent as false. The number of coils follows the list, so
// pages of different sizes share this method.
void TForm_VTQConfigure::SendDigitalOutputs(const TCheckPage& page) {
    TBooleanArray coils;
    for (const QRadioButton* on : page.On)
        coils.append(on->isChecked());
    Connection.VTQWriteCoils(VTQ::Reg::Coils, int(coils.size()), coils);
}

// With pairs, a row stands for two channels and shows the first one's code: row 3 reads entry 6.
// The low two bits are the column, so 0x1103 selects 3. A missing entry counts as NoCode and
// selects column 0.
void TForm_VTQConfigure::SetGridFromCodes(TRadioGrid* grid, const TWordArray& codes, bool pairs) {
    for (int row = 0; row < grid->RowCount(); ++row) {
        const std::uint16_t code = codes.value(pairs ? 2 * row : row, VTQ::NoCode);
        grid->Select(row, code == 0 || code == VTQ::NoCode ? 0 : code & 3);
    }
}

// The high byte tells the kind: 0x0102 selects column 1 and 0x0203 column 2, matching what
// SaveOutputScales writes. Other kinds fall back to column 0.
void TForm_VTQConfigure::SetSourceSinkFromCodes(TRadioGrid* grid, const TWordArray& codes) {
    for (int row = 0; row < grid->RowCount(); ++row) {
        const std::uint16_t code = codes.value(row, VTQ::NoCode);
        const int kind = code == 0 || code == VTQ::NoCode ? 0 : (code >> 8) & 3;
        grid->Select(row, kind == 1 || kind == 2 ? kind : 0);
    }
}

// Direct children are switched one by one and the radio grids through their own SetEnabled.
// SourceSink may be null. The save button is touched on input pages only.
void TForm_VTQConfigure::SetScaleGroupEnabled(TConfigPage& page, bool enabled) {
    page.Scale->setEnabled(enabled);
    for (QWidget* control : page.Scale->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->setEnabled(enabled);
    page.Grid->SetEnabled(enabled);
    if (page.SourceSink)
        page.SourceSink->SetEnabled(enabled);
    if (!page.Output)
        page.SaveConfig->setEnabled(enabled);
}

// Keeps at most one page of a family ticked: ticking one clears and disables the others. Clearing
// a tick disables just its own page.
void TForm_VTQConfigure::DipSetClicked(TConfigPage& page) {
    const bool set = page.DipSet->isChecked();
    SetScaleGroupEnabled(page, set);
    if (!set)
        return;
    for (TConfigPage* other : page.Output ? OutputConfigPages() : InputConfigPages())
        if (other != &page) {
            other->DipSet->setChecked(false);
            SetScaleGroupEnabled(*other, false);
        }
}

// Sends the page's hardware code eight times, once per channel. The calibration grid is zeroed
// only after a successful write.
void TForm_VTQConfigure::SaveConfigurationClicked(TConfigPage& page) {
    if (!WriteSwitchAndHardwareCodes(page.SwitchWords, TWordArray(8, page.Hardware)))
        return;
    ClearCalibrationGrid(CalibrationOf(page.Output));
    ShowModuleDetails();
}

void TForm_VTQConfigure::ReadScalesClicked(TConfigPage& page) {
    TWordArray codes;
    const bool connected = IsConnectedModule(true);
    const bool read = connected && ReadInputs(VTQ::Reg::ScaleCodes, 8, codes);
    if (!read) {
        if (connected)
            ShowError(ReadFailure(QStringLiteral("The scales (input registers 101-108)")));
        // Eight NoCode entries stand in for the failed read, so that first() below has an element
        // and the grids fall back to column 0.
        codes = TWordArray(8, VTQ::NoCode);
    }
    const int kind = codes.first() >> 8;
    // The first channel's high byte decides for the whole page. 0x1102 gives 0x11, which a voltage
    // page accepts and a current page refuses; 0x0203 gives 2, which a voltage page refuses.
    const bool refused = page.Voltage ? kind != 0x11 : (page.Output ? kind == 0x11 : kind > 15);
    if (refused)
        codes = TWordArray(8, VTQ::NoCode);
    SetGridFromCodes(page.Grid, codes, page.Differential);
    page.Grid->ClearAllRow();
    if (page.SourceSink) {
        SetSourceSinkFromCodes(page.SourceSink, codes);
        page.SourceSink->ClearAllRow();
    }
    // Codes refused as another kind were still read, so they leave no unread mark; just a failed
    // read does.
    MarkScalesUnread(page, !read);
}

void TForm_VTQConfigure::MarkScalesUnread(const TConfigPage& page, bool unread) {
    for (int row = 0; row < page.Grid->RowCount(); ++row)
        if (unread)
            MarkUnread({page.Grid->Title(row)});
        else
            ClearUnread(page.Grid->Title(row));
}

// Names the rows still marked by MarkScalesUnread, using their title labels, and blocks the save
// until none is left.
bool TForm_VTQConfigure::ScalesChosenOrRead(const TConfigPage& page) {
    QStringList unread;
    for (int row = 0; row < page.Grid->RowCount(); ++row)
        if (AnyUnread({page.Grid->Title(row)}))
            unread.append(page.Grid->Title(row)->text());
    if (unread.isEmpty())
        return true;
    ShowError(
        QStringLiteral("The scales could not be read from the module. Read them again, or choose the "
                       "ranges, before saving. Nothing written to module\r\nNeither read nor chosen: ") +
        unread.join(QStringLiteral(", ")));
    return false;
}

void TForm_VTQConfigure::SaveScalesClicked(TConfigPage& page) {
    if (!ScalesChosenOrRead(page))
        return;
    if (page.Output) {
        SaveOutputScales(page);
        return;
    }
    // With the 0 to 20 mA range hidden, column 2 is not accepted. The first such row stops the
    // whole save, and the message counts from 1.
    if (!page.Voltage && HideZeroTo20mA)
        for (int row = 0; row < page.Grid->RowCount(); ++row)
            if (page.Grid->Selected(row) == 2) {
                ShowError(
                    (page.Differential
                         ? QStringLiteral("Please make a current range selection for differential input ")
                         : QStringLiteral("Please make a current range selection for analogue input ")) +
                    QString::number(row + 1));
                return;
            }
    TWordArray codes;
    // Eight codes go out in either case. On a differential page channels 0 and 1 take row 0, and
    // channels 6 and 7 take row 3.
    for (int channel = 0; channel < 8; ++channel)
        codes.append(
            CodeOfColumn(page.Voltage, page.Grid->Selected(page.Differential ? channel / 2 : channel)));
    if (WriteScaleCodes(codes))
        ShowModuleDetails();
}

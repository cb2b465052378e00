// The entry of a duration as hours, minutes and seconds: TFrame_TimeHMS, and the "hh:mm:ss" helpers.
#pragma once

#include "FrameBase.h"

#include <array>

class QCheckBox;
class QLineEdit;

// A text of two or more characters as it is, else "0" + text.
QString PadTwoDigits(const QString& text);
// Truncating division into hours, minutes and seconds.
void SplitSeconds(int totalSeconds, int& hours, int& minutes, int& seconds);
// "hh:mm:ss"; hours may have more digits.
QString SecondsToHMSText(int totalSeconds);

// Three two-digit edits (hours, minutes, seconds) holding a duration of 0..65535 seconds. A part that
// cannot be read, or that takes the running total above the maximum, is shown red and makes the entry
// invalid. An optional "Disable" box switches the time off (its value is then the off value, 0).
class TFrame_TimeHMS : public TFrame_Base {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_TimeHMS)
public:
    TFrame_TimeHMS(QObject* owner, QWidget* parent);

    bool SizeControlHeightChanged() override { return true; }

    // Clamped to the limits; the box, when shown, follows whether the value is the off value.
    void SetSeconds(int value);
    int GetSeconds() const;
    bool IsValid() const;
    // Shows or hides the box, always as "Disable".
    void ShowDisableBox(bool visible);
    bool IsSwitchedOff() const;
    void LayoutPanel();

    int Minimum() const { return FMinimum; }
    int Maximum() const { return FMaximum; }
    // Sender: the frame; fired on every edit change.
    void SetOnChange(TFrameNotifyEvent handler) { FOnChange = std::move(handler); }
    // Sender: the frame; fired when an edit is left.
    void SetOnExit(TFrameNotifyEvent handler) { FOnExit = std::move(handler); }
    // The edit of part 0 seconds, 1 minutes, 2 hours.
    QLineEdit* PartEdit(int part) const { return FEdits.at(std::size_t(part)); }
    bool IsPartInError(int part) const { return FInError.at(std::size_t(part)); }

    QFrame* Panel;
    QLineEdit* Edit_Hours;
    QLineEdit* Edit_Minutes;
    QLineEdit* Edit_Seconds;
    QCheckBox* CheckBox_Enable;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* MakePartEdit(const char* name, int left);
    void ShowValue(int value);
    void ReadPart(int part);
    void CheckParts();
    void CheckBox_EnableClick();
    void Edit_TimeNChange(QLineEdit* edit);

    std::array<QLineEdit*, 3> FEdits{};
    std::array<int, 3> FParts{0, 0, 0};
    std::array<bool, 3> FInError{false, false, false};
    int FMinimum = 0;
    int FMaximum = 65535;
    int FLastValue = 0;
    int FValue = 0;
    int FOffValue = 0;
    bool FInverted = false;
    TFrameNotifyEvent FOnChange;
    TFrameNotifyEvent FOnExit;
};

// "IO Edit": one I/O point's name and, by its kind, its times, fail-safe settings, scaling and set points;
// and the range-checked number entry it shares with its panes.
#pragma once

#include "project/IOObject.h"
#include "views/FormView.h"

#include <QList>
#include <QString>

#include <cstdint>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFrame_ViewIOScalingEdit3;
class TFrame_ViewIOSetpointParamEdit;
class TIOAin;
class TIOAnalogue;
class TIOAot;
class TIODin;
class TIODot;
class TIOPot;

// The trimmed text as an integer within the limits (both inclusive). Otherwise false with the invalid
// message (no integer) or the range message, shown in an error box when asked.
bool StrToIntChecked(const QString& text, const QString& invalidMessage, const QString& rangeMessage,
                     bool showMessage, QString& message, std::int32_t& value, const TIntRange& limits);
// The same for a real number in the user's number format.
bool StrToFloatChecked(const QString& text, const QString& invalidMessage, const QString& rangeMessage,
                       bool showMessage, QString& message, double& value, const TDoubleRange& limits);
// The range message naming the range: "<message> (<minimum> to <maximum> <units>)", in the user's number
// format.
QString WithRange(const QString& message, const TDoubleRange& limits, const QString& units);
QString WithRange(const QString& message, const TIntRange& limits, const QString& units);

// Over one point (or several, which hide the name); the panels shown follow the point's edit flags. Apply
// checks every panel and the name first; only then are the values written, the name set through the unit's
// I/O list and the point committed. A write that still fails puts the point's values back, and the dialog
// stays open.
class TForm_ViewIOEdit : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewIOEdit)
public:
    TForm_ViewIOEdit();

    // Stores the flags and shows each panel by its bits; (re)creates the scaling and set-point panes.
    void SetPanelFlags(std::uint32_t flags);
    std::uint32_t PanelFlags() const { return FPanelFlags; }

    void ObjectAssigned() override;
    // The typed references, then the refresh with the form's updating flag set.
    void LoadFromObject() override;
    void RefreshForm() override;
    bool ValidateInput(bool showMessages) override;
    bool ApplyInput() override;
    // Apply is enabled unless the scaling pane holds invalid input.
    void UpdateApply();

    void FormShow();
    void CheckBox_FailSafeDisableClick();
    void BitBtn_OKClick();

    TIO* Point() const { return FIO; }
    TFrame_ViewIOScalingEdit3* ScalingEditor() const { return FScalingEditor; }
    TFrame_ViewIOSetpointParamEdit* SetpointEditor() const { return FSetpointEditor; }
    // The panels stacked from the top, in order (button panel last).
    QList<QFrame*> Panels() const;

    QFrame* Panel_Description = nullptr;
    QLabel* Label_Decription = nullptr;
    QFrame* Panel_Name = nullptr;
    QLabel* Label_Name = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QFrame* Panel_UpdateTime = nullptr;
    QLabel* Label_UpdateTime = nullptr;
    QLineEdit* Edit_UpdateTime = nullptr;
    QLabel* Label_UpdateTimeUnits = nullptr;
    QFrame* Panel_DebounceTime = nullptr;
    QLabel* Label_DebounceTime = nullptr;
    QLineEdit* Edit_DebounceTime = nullptr;
    QLabel* Label_DebounceTimeUnits = nullptr;
    QFrame* Panel_FilterTime = nullptr;
    QLabel* Label_FilterTime = nullptr;
    QLineEdit* Edit_FilterTime = nullptr;
    QLabel* Label_FilterTimeUnits = nullptr;
    QFrame* Panel_FailSafeTime = nullptr;
    QLabel* Label_FailSafeTime = nullptr;
    QLineEdit* Edit_FailSafeTime = nullptr;
    QLabel* Label_FailSafeTimeUnits = nullptr;
    QCheckBox* CheckBox_FailSafeDisable = nullptr;
    QFrame* Panel_FailSafeValue = nullptr;
    QLabel* Label_FailSafeValue = nullptr;
    QLineEdit* Edit_FailSafeValue = nullptr;
    QLabel* Label_FailSafeValueUnits = nullptr;
    QFrame* Panel_FailSafeState = nullptr;
    QGroupBox* RadioGroup_FailSafeState = nullptr;
    QRadioButton* RadioButton_FailSafeOn = nullptr;
    QRadioButton* RadioButton_FailSafeOff = nullptr;
    QFrame* Panel_Scaling = nullptr;
    QGroupBox* GroupBox_Scaling = nullptr;
    QFrame* Panel_SetPoint = nullptr;
    QGroupBox* GroupBox_Setpoint = nullptr;
    QFrame* Panel_Bottom = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object,
                          TObject* container) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BuildTimePanels();
    void BuildFailSafePanels();
    void BuildPanePanels();
    void BuildButtons();
    // The point's own flags.
    void TakePointFlags();
    void ShowScalingEditor(bool show);
    void ShowSetpointEditor(bool show);
    // Stacks the shown panels from the top and ends the client area at the button panel.
    void LayoutPanels();
    void RefreshFailSafe();
    void EnableFailSafeTime(bool enabled);
    bool ValidateName();
    bool ValidateFailSafe(bool showMessages);
    // The checks of the panes' values against the point's fields; an error box on a refusal.
    bool CheckPaneWrites();
    void WriteValues();
    // The panel is not hidden (whether or not the form shows yet).
    static bool Shown(const QFrame* panel);

    TIO* FIO = nullptr;
    TIODin* FIODin = nullptr;
    TIODot* FIODot = nullptr;
    TIOAot* FIOAot = nullptr;
    TIOAin* FIOAin = nullptr;
    TIOAnalogue* FIOAnalogue = nullptr;
    TIOPot* FIOPot = nullptr;
    std::uint32_t FPanelFlags = 0;
    std::int32_t FUpdateTime = -1;
    std::int32_t FFailSafeTime = -1;
    double FDebounceTime = -1.0;
    double FFilterTime = -1.0;
    double FFailSafeValue = -1.0;
    TFrame_ViewIOScalingEdit3* FScalingEditor = nullptr;
    TFrame_ViewIOSetpointParamEdit* FSetpointEditor = nullptr;
};

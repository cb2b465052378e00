// The scaling pane of the "IO Edit" dialog: the scale type, the engineering and register ends of an
// analogue point's scaling, its chart and the check of every change.
#pragma once

#include "views/FrameView.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>

class QChartView;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QLineSeries;
class TIOAnalogue;
class TSpinEdit;

// Edits Zero, Span and the two points that define them (register and engineering low and high) of an
// analogue point. The edits stay in the pane until Apply; every change is checked, the errors shown in
// red and the notes in blue below, and the chart shows the line while the input is valid.
class TFrame_ViewIOScalingEdit3 : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewIOScalingEdit3)
public:
    // The items of ComboBox_ScaleType.
    enum TScaleChoice { scDefault, sc8Bit, sc12Bit, sc16BitSigned, sc16BitUnsigned, scCustom };

    TFrame_ViewIOScalingEdit3();

    void ObjectAssigned() override;
    void LoadFromObject() override;
    void RefreshAll() override;
    // The refresh, then one evaluation.
    void RefreshAllUpdating() override;
    // The pane's own checks show inside it; always true.
    bool ValidateInput(bool showMessages) override;
    // Writes Zero, Span, RegLow, RegHigh, EngLow and EngHigh; false (nothing written) while the input is
    // invalid.
    bool ApplyInput() override;
    // Whether the point's fields take the values Apply would write; the refusal in the message.
    bool CheckWrite(QString& message) const;

    void Edit_LowHighChange();
    void SpinEdit_RegisterLowChange();
    void SpinEdit_RegisterHighChange();
    void ComboBox_ScaleTypeChange();
    // The check of the four values in its fixed order; sets the valid flag, the message and the chart.
    void Evaluate();

    TIOAnalogue* Point() const { return FPoint; }
    bool IsInput() const { return FIsInput; }
    bool IsValid() const { return FValid; }
    bool IsInverted() const { return FInverted; }
    std::int32_t Zero() const { return FZero; }
    float Span() const { return FSpan; }
    double EngLow() const { return FEngLow; }
    double EngHigh() const { return FEngHigh; }
    // Called after every evaluation and scale-type change.
    void SetOnChange(std::function<void()> handler) { FOnChange = std::move(handler); }
    // The two points of a chart series (0 "FullRange", 1 "Scaling").
    QList<QPointF> SeriesPoints(int series) const;

    QComboBox* ComboBox_ScaleType = nullptr;
    QLabel* Label_EngineeringValue = nullptr;
    QFrame* Panel_AnalogueLowHigh = nullptr;
    QLabel* Label_AnalogueLow = nullptr;
    QLineEdit* Edit_AnalogueLow = nullptr;
    QLabel* Label_AnalogueLowUnits = nullptr;
    QLabel* Label_AnalogueHigh = nullptr;
    QLineEdit* Edit_AnalogueHigh = nullptr;
    QLabel* Label_AnalogueHighUnits = nullptr;
    QLabel* Label_RegisterValue = nullptr;
    QFrame* Panel_RegisterLowHigh = nullptr;
    TSpinEdit* SpinEdit_RegisterLow = nullptr;
    QLabel* Label_RegisterLowUnits = nullptr;
    TSpinEdit* SpinEdit_RegisterHigh = nullptr;
    QLabel* Label_RegisterHighUnits = nullptr;
    QChartView* Chart_Scale = nullptr;
    QLineSeries* Series1 = nullptr;
    QLineSeries* Scaling = nullptr;
    QFrame* Panel_Bottom = nullptr;
    QLabel* Label_Message = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object) override;

private:
    void BuildControls();
    void BuildChart();
    void Load();
    void RefreshHexLabels();
    void EnableValueControls(bool enabled);
    // The preset of a fixed scale type: zero, span and the four values, valid.
    void ApplyPreset(std::int32_t zero, float span, double engLow, double engHigh, std::int32_t regLow,
                     std::int32_t regHigh);
    void ShowEngineeringValues(double low, double high);
    void ResetColours();
    void ShowMessage(const QStringList& lines, bool error);
    // Steps 2 to 11 of the evaluation; the error lines, or the notes when valid.
    QStringList EvaluateValues(bool& error);
    void UpdateChart(std::int32_t regLow, std::int32_t regHigh);
    void SetSeries(QLineSeries* series, const QPointF& first, const QPointF& second);
    void Changed();

    TIOAnalogue* FPoint = nullptr;
    bool FIsInput = false;
    std::int32_t FZero = 0;
    float FSpan = 0;
    double FEngLow = 0;
    double FEngHigh = 0;
    bool FValid = false;
    bool FInverted = false;
    std::function<void()> FOnChange;
};

// The scaling field frames TFrame_ViewFieldsScalingInput and TFrame_ViewFieldsScalingOutput, their base and
// their definition classes.
#pragma once

#include "FrameViewFields.h"
#include "ScalingCommon.h"
#include "definitions/XMLReferenceFieldView.h"

#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class TScalingChart;
class TSpinEdit;

// Finds its nested field views by @ID ("RegAddr", "PolCls", "RegLow", "RegHigh", "EngLow", "EngHigh"); an
// absent one is recorded as "FieldMissing:" + ID.
class TXMLRefFrameViewFieldsScaling : public TXMLReferenceFieldsView {
    T_DECLARE_CLASS(TXMLRefFrameViewFieldsScaling)
public:
    using TXMLReferenceFieldsView::TXMLReferenceFieldsView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    // The nested field view of that ID; nil when the definition has none.
    TXMLReferenceFieldView* FieldViewOf(const QString& id) const { return FFound.value(id); }

private:
    QHash<QString, TXMLReferenceFieldView*> FFound;
};

class TXMLRefFrameViewFieldsScalingInput : public TXMLRefFrameViewFieldsScaling {
    T_DECLARE_CLASS(TXMLRefFrameViewFieldsScalingInput)
public:
    using TXMLRefFrameViewFieldsScaling::TXMLRefFrameViewFieldsScaling;
};

class TXMLRefFrameViewFieldsScalingOutput : public TXMLRefFrameViewFieldsScaling {
    T_DECLARE_CLASS(TXMLRefFrameViewFieldsScalingOutput)
public:
    using TXMLRefFrameViewFieldsScaling::TXMLRefFrameViewFieldsScaling;
};

// A point's scaling inside another view: the engineering and register ranges, each register with its
// value in hexadecimal beside it, the scale types and the chart of the dialogs.
class TFrame_ViewFieldsScaling : public TFrame_ViewFields {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFieldsScaling)
public:
    TFrame_ViewFieldsScaling();
    ~TFrame_ViewFieldsScaling() override;

    // The shown values, once the frame is bound.
    void AfterConstruction() override;
    void RefreshAll() override;
    Variant NestedValue(const TXMLReferenceFieldView* nested) override;
    bool IsValid() override;
    void SetEditorEnabled(bool enabled) override;

    // The line of the chart from the shown values; no chart while an engineering text does not parse.
    void UpdateChart();
    // The line as the input dialog draws it.
    virtual TScalingLine ComputeLine(std::int32_t regLow, std::int32_t regHigh, float engLow,
                                     float engHigh) const;

    QLabel* Label_EngLow;
    QLineEdit* Edit_EngLow;
    QLabel* Label_EngHigh;
    QLineEdit* Edit_EngHigh;
    QLabel* Label_RegLow;
    TSpinEdit* SpinEdit_RegLow;
    QLabel* Label_RegLowHex;
    QLabel* Label_RegHigh;
    TSpinEdit* SpinEdit_RegHigh;
    QLabel* Label_RegHighHex;
    QComboBox* ComboBox_ScaleType;
    TScalingChart* Chart_Scale;

protected:
    // The spin edit's range from the nested field, its value shown.
    static void ShowIntField(TSpinEdit* spinEdit, TFieldDynamic* field);
    // The nested field view that the control shows; nil when none.
    TXMLReferenceFieldView* NestedFor(const QString& id) const;
    void SpinEditChanged(const TSpinEdit* spinEdit, QLabel* hexLabel);
};

// The input variant adds the dead band with its hexadecimal label.
class TFrame_ViewFieldsScalingInput : public TFrame_ViewFieldsScaling {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFieldsScalingInput)
public:
    TFrame_ViewFieldsScalingInput();

    // Also the dead band, when the definition has a nested "DeadBand".
    void RefreshAll() override;
    Variant NestedValue(const TXMLReferenceFieldView* nested) override;

    QLabel* Label_DeadBand;
    TSpinEdit* SpinEdit_DeadBand;
    QLabel* Label_DeadBandHex;
};

// The output variant swaps the chart's axes as the output dialog does.
class TFrame_ViewFieldsScalingOutput : public TFrame_ViewFieldsScaling {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFieldsScalingOutput)
public:
    TFrame_ViewFieldsScalingOutput();

    TScalingLine ComputeLine(std::int32_t regLow, std::int32_t regHigh, float engLow,
                             float engHigh) const override;
};

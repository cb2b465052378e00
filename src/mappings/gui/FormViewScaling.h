// The scaling dialog base TForm_ViewScaling and its definition class.
#pragma once

#include "ScalingCommon.h"
#include "views/FormViewCustom.h"
#include "views/FrameViewFieldDynamic.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QLabel;
class TFrame_ViewFieldDynamic;
class TFrame_ViewFieldSpinEdit;
class TFrame_ViewFieldString;
class TScalingChart;

// Finds its field views by @ID ("RegLow", "RegHigh", "EngLow", "EngHigh"); an absent one is recorded as
// "FieldMissing:" + ID. Descendants look for more IDs the same way.
class TXMLRefFormViewScaling : public TXMLReferenceFormCustomView {
    T_DECLARE_CLASS(TXMLRefFormViewScaling)
public:
    using TXMLReferenceFormCustomView::TXMLReferenceFormCustomView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // The field view of that ID; nil when the definition has none.
    TXMLReferenceFieldView* FieldViewOf(const QString& id) const { return FFound.value(id); }

protected:
    // Looks the IDs up among the child field views and checks each for presence.
    void FindFieldViews(const QStringList& ids);

private:
    QHash<QString, TXMLReferenceFieldView*> FFound;
};

// A two-point scaling of a register range (Reg Low, Reg High) to an engineering range (Engineering Low,
// Engineering High) with a choice of predefined scale types and a line chart. The fields are edited as a
// working copy: nothing reaches the object before the dialog applies. Used as a base only.
class TForm_ViewScaling : public TForm_ViewCustom {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewScaling)
public:
    enum : int { FullRangeSeries = 0, ScalingSeries = 1 };

    TForm_ViewScaling();
    ~TForm_ViewScaling() override;

    // ---- overrides ----
    bool AllowChildRescale(QObject* child) override;
    // The controls are placed at scaled distances already.
    void RescaleOnShow() override {}
    // Selects the scale type that the current values match.
    void RefreshForm() override;
    void BuildFromDefinition() override;
    void AfterCreate() override;
    void LoadFromObject() override;
    void BindDesignFrames() override;
    bool AllFieldsValid() override { return CheckInput(); }
    // The frames' values, the engineering values as parsed.
    void GetFieldValues(TFieldValueArray& values) override;

    // ---- virtual operations added here ----
    virtual void CollectFieldFrames();
    virtual bool CheckInput();
    virtual void FieldChanged(QObject* sender);
    virtual void UpdateChart();
    virtual void ComputeChartPoints() {}
    virtual void ApplyScaleType(int index);

    // ---- other operations ----
    bool ScalingDefined() const { return FRegSpan != 0 && FEngSpan != 0.0F; }
    // Both engineering texts parsed in the user's number format; false leaves a value as it was.
    void ParseEngineeringValues();
    // The range frames, their editors and captions enabled.
    void SetRangeFieldsEnabled(bool enabled);
    // Refresh with updates suppressed, then the check.
    virtual void FormShow();
    void ComboBox_ScaleTypeChange();

    int CustomIndex() const { return int(FScaleTypes.size()); }
    const TScalingRecordArray& ScaleTypes() const { return FScaleTypes; }
    const QList<TFrame_ViewFieldDynamic*>& FieldFrames() const { return FFieldFrames; }
    std::int32_t RegLow() const { return FRegLow; }
    std::int32_t RegHigh() const { return FRegHigh; }
    float EngLow() const { return FEngLow; }
    float EngHigh() const { return FEngHigh; }
    float EngSpan() const { return FEngSpan; }
    std::int32_t RegSpan() const { return FRegSpan; }
    bool EngineeringParsed() const { return FEngLowParsed && FEngHighParsed; }
    const TScalingLine& Line() const { return FLine; }

    QLabel* Label_ScalingSelection;
    QComboBox* ComboBox_ScaleType;
    TFrame_ViewFieldSpinEdit* Frame_ViewFieldRegLow;
    TFrame_ViewFieldSpinEdit* Frame_ViewFieldRegHigh;
    TFrame_ViewFieldString* Frame_ViewFieldEngLow;
    TFrame_ViewFieldString* Frame_ViewFieldEngHigh;
    QLabel* Label_Units;
    TScalingChart* Chart_Scale;

protected:
    void showEvent(QShowEvent* event) override;
    // Binds the frame to the field view of that ID in working-copy mode, keeping the frame's name.
    void BindScalingFrame(TFrame_ViewFieldDynamic* frame, const QString& id);
    void SetLine(const TScalingLine& line) { FLine = line; }
    // Lines the scale type and the engineering edits up with the field frames' editors at that x.
    virtual void PlaceEditorColumn(int left);
    void LayOutEditorColumn();
    // The width the frames' caption column needs for captions beside it that are no frames'.
    virtual int RequiredLabelWidth() const { return 0; }

    QList<TFrame_ViewFieldDynamic*> FFieldFrames;

private:
    TScalingRecordArray FScaleTypes;
    float FEngLow = 0.0F;
    float FEngHigh = 0.0F;
    bool FEngLowParsed = false;
    bool FEngHighParsed = false;
    std::int32_t FRegLow = 0;
    std::int32_t FRegHigh = 0;
    float FEngSpan = 0.0F;
    std::int32_t FRegSpan = 0;
    TScalingLine FLine;
};

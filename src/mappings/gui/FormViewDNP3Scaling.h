// The scaling dialogs of a unit's DNP3 analogue points: TForm_ViewDNP3AINScaling for analogue inputs (and
// counters) with their dead band, TForm_ViewDNP3AOTScaling for analogue outputs, their base and their
// definition classes.
#pragma once

#include "FormViewScaling.h"

#include <memory>

class QLineEdit;
class QPushButton;
class TControlEvents;
class TFrame_ViewFieldComboBox;
class TFrame_ViewFieldIOSelector;

// Also finds "RegAddr" and "PolCls".
class TXMLRefFormViewDNP3Scaling : public TXMLRefFormViewScaling {
    T_DECLARE_CLASS(TXMLRefFormViewDNP3Scaling)
public:
    using TXMLRefFormViewScaling::TXMLRefFormViewScaling;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
};

// Also finds "DeadBand".
class TXMLRefFormViewDNP3ScalingAIN : public TXMLRefFormViewDNP3Scaling {
    T_DECLARE_CLASS(TXMLRefFormViewDNP3ScalingAIN)
public:
    using TXMLRefFormViewDNP3Scaling::TXMLRefFormViewDNP3Scaling;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
};

class TXMLRefFormViewDNP3ScalingAOT : public TXMLRefFormViewDNP3Scaling {
    T_DECLARE_CLASS(TXMLRefFormViewDNP3ScalingAOT)
public:
    using TXMLRefFormViewDNP3Scaling::TXMLRefFormViewDNP3Scaling;
};

// Adds the point's register and polling class, the range error and "Apply"/"Cancel". "Apply" is enabled
// exactly while the input checks; it writes the values into the edited point, or adds a new point to the
// list, and closes with the OK result. Used as a base only.
class TForm_ViewDNP3AnalogueScaling : public TForm_ViewScaling {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewDNP3AnalogueScaling)
public:
    TForm_ViewDNP3AnalogueScaling();
    ~TForm_ViewDNP3AnalogueScaling() override;

    // With a list of objects the first is the one edited.
    void ObjectAssigned() override;
    void BindDesignFrames() override;
    void CollectFieldFrames() override;
    // Also the polling class, the register and low below high; "Apply" follows the result.
    bool CheckInput() override;
    // Low register below high register, engineering low and high apart: empty when they hold, else the
    // error.
    QString RegisterRangeError() const;
    // The message line under the fields: the register's refusal or warning first, then the range error.
    void ShowMessage(const QString& text);
    void BitBtn_OKClick();

    QLabel* Label_Errors;
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Cancel;
    TFrame_ViewFieldComboBox* Frame_ViewFieldComboBox_PollingClass;
    TFrame_ViewFieldIOSelector* Frame_ViewFieldIOSelector;

protected:
    // Places the buttons and the error label below the lowest control.
    void PlaceButtons(int top);
};

// An analogue input or counter point with its dead band, edited both in register counts and in
// engineering units and drawn as a band around the middle of the register range.
class TForm_ViewDNP3AINScaling : public TForm_ViewDNP3AnalogueScaling {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewDNP3AINScaling)
public:
    enum : int { DeadbandTopSeries = 2, DeadbandBottomSeries, DeadbandLeftSeries, DeadbandRightSeries };

    TForm_ViewDNP3AINScaling();
    ~TForm_ViewDNP3AINScaling() override;

    void BindDesignFrames() override;
    void CollectFieldFrames() override;
    void FormShow() override;
    bool CheckInput() override;
    void FieldChanged(QObject* sender) override;
    void ComputeChartPoints() override;
    void ApplyScaleType(int index) override;

    // The engineering dead band from the register dead band.
    void UpdateDeadbandEngText();
    // The register dead band from the typed engineering dead band.
    void Edit_DeadbandEngChange();
    // Valid when neither flag is set; the label and edit red on an error; the band drawn.
    bool CheckDeadband();
    void DrawDeadband();
    void IdleUpdate();

    bool DeadbandError() const { return FDeadbandError; }
    bool NoScaling() const { return FNoScaling; }
    bool DeadbandStale() const { return FDeadbandStale; }

    TFrame_ViewFieldSpinEdit* Frame_ViewFieldDeadBand;
    QLabel* Label_DeadbandEng;
    QLineEdit* Edit_DeadbandEng;

protected:
    void PlaceEditorColumn(int left) override;
    int RequiredLabelWidth() const override;

private:
    std::unique_ptr<TControlEvents> FDeadbandEvents;
    float FEngDeadband = 0.0F;
    bool FDeadbandError = false;
    bool FNoScaling = false;
    bool FDeadbandStale = true;
};

// An analogue output point: the register value on the bottom axis, the engineering value on the left.
class TForm_ViewDNP3AOTScaling : public TForm_ViewDNP3AnalogueScaling {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewDNP3AOTScaling)
public:
    TForm_ViewDNP3AOTScaling();

    void ComputeChartPoints() override;
};

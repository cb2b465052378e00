// The tables of a unit's I/O points, one frame per point kind: a row per point with its settings as
// text, edited from the row in the point's own dialog.
#pragma once

#include "views/FrameViewParameterListEdit.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class TIOs;
class TListViewItem;

// Over the points of one kind (the viewed objects) of an I/O list (the viewed object). A change of the
// list or a point repaints at once and leaves the column sizing to the next idle tick.
class TFrame_ViewIOsBase : public TFrame_ViewParamterListEdit {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewIOsBase)
public:
    // ---- virtual operations added, in slot order ----
    // The kind's column count and heading row; nothing here.
    virtual void SetupColumns(TFrame_DrawGrid* grid);
    // The columns, then a row per viewed point, each on the grid's line.
    virtual void BuildTable();
    // The group box caption of the kind.
    virtual QString TableCaption() const { return {}; }

    void SetCaptions() override;
    // Watches the I/O list and every shown point.
    void RegisterViewedObject() override;
    void ViewNotify(const TViewNotification& record) override;
    // Enter edits the current row, as F2 does.
    void Frame_TableDrawGridKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    // The idle tick's work after a change: the columns sized (when the table sizes them on a change),
    // then the frame up to date.
    void DeferredUpdate();
    TIOs* IOs() const;
    QGroupBox* GroupBoxTable() const;

protected:
    void CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object) override;
    // The column count, two rows, the heading at row 0, one fixed row and one fixed column.
    void InsertKindHeading(TFrame_DrawGrid* grid, int columns, std::unique_ptr<TListViewItem> heading);
};

class TFrame_ViewDigitalInputs : public TFrame_ViewIOsBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewDigitalInputs)
public:
    void SetupColumns(TFrame_DrawGrid* grid) override;
    QString TableCaption() const override;
};

class TFrame_ViewDigitalOutputs : public TFrame_ViewIOsBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewDigitalOutputs)
public:
    void SetupColumns(TFrame_DrawGrid* grid) override;
    QString TableCaption() const override;
};

class TFrame_ViewPulsedOutputs : public TFrame_ViewIOsBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewPulsedOutputs)
public:
    void SetupColumns(TFrame_DrawGrid* grid) override;
    QString TableCaption() const override;
};

// The analogue tables show one of three lines, chosen in "Scaling": "Low and High Values",
// "Offset and Multiplier" or "Register Values", the last at start.
class TFrame_ViewAnalogue : public TFrame_ViewIOsBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewAnalogue)
public:
    static constexpr int RegisterValuesLine = 2;

    void SetupColumns(TFrame_DrawGrid* grid) override;
    // Shows the line of the combo's item and sizes the columns.
    void ComboBox_DisplayFormatChange();

    QLabel* Label_Scaling = nullptr;
    QComboBox* ComboBox_DisplayFormat = nullptr;

protected:
    void Create(QObject* owner) override;
};

class TFrame_ViewAnalogueInputs : public TFrame_ViewAnalogue {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewAnalogueInputs)
public:
    void SetupColumns(TFrame_DrawGrid* grid) override;
    QString TableCaption() const override;
};

// Shows the scaling columns when the settings' DisplayAOTScaling was on as the columns were set up.
class TFrame_ViewAnalogueOutputs : public TFrame_ViewAnalogue {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewAnalogueOutputs)
public:
    void SetupColumns(TFrame_DrawGrid* grid) override;
    QString TableCaption() const override;

    bool ShowsScaling() const { return FShowsScaling; }

private:
    bool FShowsScaling = false;
};

// The I/O list tables and their rows in the view class registry, under the names the I/O lists and the
// points ask for.
void RegisterIOListViewClasses();

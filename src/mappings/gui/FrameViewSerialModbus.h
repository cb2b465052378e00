// The settings frames of a serial port's protocols: Modbus RTU master and expansion I/O.
#pragma once

#include "views/FrameView.h"

#include <QList>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class TControlEvents;
class TModbusTCP;
class TSerialModbus;
class TSerialModbusTCPBase;
class TSpinEdit;

// Events that run the commit when the control is left or Enter goes down in it.
std::unique_ptr<TControlEvents> CommitOnExitOrEnter(QWidget* control, const std::function<void()>& commit);
// A spin edit with its name, at the design bounds, whose value stays within minimum..maximum also while
// it is typed.
TSpinEdit* MakeRangeSpinEdit(QWidget* parent, const QString& name, const QRect& bounds, std::int32_t minimum,
                             std::int32_t maximum);

// One setting: its caption, spin edit and units, shown always or with "Advanced"; the spin edit commits on
// exit or Enter when its value differs from the field.
struct TSerialSettingRow {
    QLabel* Label = nullptr;
    TSpinEdit* SpinEdit = nullptr;
    QLabel* Units = nullptr;
    QLabel* Note = nullptr;
    bool Advanced = false;
    std::function<bool()> Shown;
    std::function<std::int32_t()> Value;
    std::function<void(std::int32_t)> Commit;
    std::shared_ptr<TControlEvents> Events;
};

// The group box of the settings with its rows and the "Advanced" check box (not stored). The group box
// ends 20 pixels below the lowest shown row; any notification of the settings refreshes the spin edits.
class TFrame_ViewSerialModbusTCPBase : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewSerialModbusTCPBase)
public:
    TFrame_ViewSerialModbusTCPBase();
    ~TFrame_ViewSerialModbusTCPBase() override;

    TSerialModbusTCPBase* Settings() const { return FSettings; }
    TObject* Unit() const { return FUnit; }
    TModbusTCP* Modbus() const { return FModbus; }
    QGroupBox* GroupBox() const { return FGroupBox; }
    QCheckBox* CheckBoxAdvanced() const { return FCheckBoxAdvanced; }

    void ObjectAssigned() override;
    // The limits, the values (change events suppressed) and the advanced state.
    void LoadFromObject() override;
    void RefreshAll() override;
    void ViewNotify(const TViewNotification& record) override;
    // The first focused spin edit of the commit order fires its exit.
    bool CommitPendingEdit() override;
    // Shows the rows of the state, then fits the group box and the frame.
    void ApplyAdvancedState();

    // Told when the frame's height changed.
    std::function<void()> OnHeightChanged;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    // The rows in their order; Build makes their controls.
    TSerialSettingRow& AddRow(const QString& name, const QString& caption, const QString& units,
                              bool advanced);
    void SetCaption(const QString& caption);
    // The spin edits in the order a pending edit is committed.
    virtual QList<TSpinEdit*> CommitOrder() const = 0;
    // The row whose bottom ends the group box in the current state.
    virtual QWidget* LowestControl() const = 0;
    void SetLimits(TSerialSettingRow& row, std::int32_t minimum, std::int32_t maximum);
    const QList<TSerialSettingRow>& Rows() const { return FRows; }
    TSerialSettingRow* FindRow(const QString& name);

private:
    void CommitRow(TSerialSettingRow& row);

    TSerialModbusTCPBase* FSettings = nullptr;
    TObject* FUnit = nullptr;
    TModbusTCP* FModbus = nullptr;
    QGroupBox* FGroupBox = nullptr;
    QCheckBox* FCheckBoxAdvanced = nullptr;
    QList<TSerialSettingRow> FRows;
};

// "Modbus RTU Master": time-outs, pause, tries, scan rate and, on the products that have it, the port number.
class TFrame_ViewSerialModbusRTUMaster : public TFrame_ViewSerialModbusTCPBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewSerialModbusRTUMaster)
public:
    TFrame_ViewSerialModbusRTUMaster();
    void LoadFromObject() override;
    void BeforeCreate() override;
    bool ShowsPortNumber() const { return FShowsPortNumber; }

protected:
    QList<TSpinEdit*> CommitOrder() const override;
    QWidget* LowestControl() const override;

private:
    bool FShowsPortNumber = false;
};

// "Expansion IO - Modbus Configuration": how many modules are polled, the timing with "Advanced".
class TFrame_ViewSerialModbusTCPKavro : public TFrame_ViewSerialModbusTCPBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewSerialModbusTCPKavro)
public:
    TFrame_ViewSerialModbusTCPKavro();
    void LoadFromObject() override;
    void BeforeCreate() override;

protected:
    QList<TSpinEdit*> CommitOrder() const override;
    QWidget* LowestControl() const override;
};

// The frames of the units that carry a unit address: TFrame_ViewUnit (a broadcast group's, without the
// module commands) and TFrame_ViewUnitD8.
#pragma once

#include "FrameViewUnitBase.h"

// Adds the unit address and the broadcast address, each with its "..." entry.
class TFrame_ViewUnit : public TFrame_ViewUnitBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnit)
public:
    TFrame_ViewUnit();

    void ObjectAssigned() override;
    void RefreshAll() override;

    void BitBtn_UnitAddressClick();
    void BitBtn_BroadcastAddressClick();
    void RefreshAddresses();

    QLabel* Panel_UnitAddressLabel = nullptr;
    QPushButton* BitBtn_UnitAddress = nullptr;
    QLabel* Label_UnitAddress = nullptr;
    QLabel* Panel_BroadcastAddressLabel = nullptr;
    QPushButton* BitBtn_BroadcastAddress = nullptr;
    QLabel* Label_BroadcastAddress = nullptr;

protected:
    // 1150 and 1151 refresh the addresses.
    void UnitNotify(int kind) override;
};

// "Write Configuration" and "Read Configuration"; reading, monitoring and the summary are hidden.
class TFrame_ViewUnitD8 : public TFrame_ViewUnit {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnitD8)
public:
    TFrame_ViewUnitD8();
};

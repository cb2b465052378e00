/*
 * Puts the unit address and broadcast address rows into the details box that the base frame built.
 * A click only asks the unit to edit a value; the labels change when the unit's notification comes
 * back through UnitNotify and RefreshAddresses reads the unit again. The D8 variant merely
 * relabels and hides controls the base constructors made.
 */
#include "FrameViewUnit.h"

#include "foundation/ExceptionGuard.h"
#include "project/UnitClassD8.h"
#include "project/UnitObject.h"
#include "views/DialogControls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnit, TFrame_ViewUnitBase)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnitD8, TFrame_ViewUnit)

namespace {

// Two rows at the box's 28 pitch: the base rows sit at 24 and 52, these at 80 and 108.
constexpr int kAddressRowsHeight = 56;

QPushButton* MakeEllipsisButton(QWidget* parent, const QString& name, int top) {
    return MakeButton(parent, name, QStringLiteral("..."), {140, top, 25, 21});
}

} // namespace

TFrame_ViewUnit::TFrame_ViewUnit() {
    UnitDetails_GroupBox->setTitle(QStringLiteral("Device Name"));
    // Must follow the base constructor, which places the boxes that this moves down.
    GrowDetailsBox(kAddressRowsHeight);
    QGroupBox* box = UnitDetails_GroupBox;
    Panel_UnitAddressLabel = MakeCaptionPanel(box, QStringLiteral("Panel_UnitAddressLabel"),
                                              QStringLiteral("Unit Address"), {16, 80, 120, 21});
    BitBtn_UnitAddress = MakeEllipsisButton(box, QStringLiteral("BitBtn_UnitAddress"), 80);
    Label_UnitAddress = MakeLabel(box, QStringLiteral("Label_UnitAddress"), QString(), 176, 84);
    Panel_BroadcastAddressLabel = MakeCaptionPanel(box, QStringLiteral("Panel_BroadcastAddressLabel"),
                                                   QStringLiteral("Broadcast Address"), {16, 108, 120, 21});
    BitBtn_BroadcastAddress = MakeEllipsisButton(box, QStringLiteral("BitBtn_BroadcastAddress"), 108);
    Label_BroadcastAddress = MakeLabel(box, QStringLiteral("Label_BroadcastAddress"), QString(), 176, 112);
    connect(BitBtn_UnitAddress, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { BitBtn_UnitAddressClick(); }); });
    connect(BitBtn_BroadcastAddress, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { BitBtn_BroadcastAddressClick(); }); });
}

void TFrame_ViewUnit::ObjectAssigned() {
    TFrame_ViewUnitBase::ObjectAssigned();
    // A broadcast group is no module: it has nothing to program, read or talk to.
    if (AsUnitD8BroadcastGroup(Unit()) && UnitCommunication_GroupBox->isVisibleTo(this)) {
        // The visibility test makes this happen once, so a second assignment can't shrink the
        // frame again. Unscaled, the notes move from 381 to 253 and the height falls from 657 to
        // 529.
        UnitCommunication_GroupBox->hide();
        GroupBox_Notes->move(GroupBox_Notes->x(), UnitCommunication_GroupBox->y());
        resize(width(), height() - UnitCommunication_GroupBox->height() - ScaleValue(8));
    }
}

// Needs a unit: RefreshAll tests for one, and ViewNotify does so before UnitNotify runs. A
// broadcast address of 0 or below reads "Disabled".
void TFrame_ViewUnit::RefreshAddresses() {
    SetLabelText(Label_UnitAddress, QString::number(Unit()->UnitAddress()));
    const std::int32_t broadcast = Unit()->BroadcastAddress();
    SetLabelText(Label_BroadcastAddress,
                 broadcast > 0 ? QString::number(broadcast) : QStringLiteral("Disabled"));
}

void TFrame_ViewUnit::RefreshAll() {
    if (!Unit())
        return;
    RefreshAddresses();
    TFrame_ViewUnitBase::RefreshAll();
}

void TFrame_ViewUnit::UnitNotify(int kind) {
    switch (kind) {
    case vnUnitSetting1:
    case vnUnitSetting2:
        RunUpdating([this] { RefreshAddresses(); });
        break;
    default:
        TFrame_ViewUnitBase::UnitNotify(kind);
    }
}

void TFrame_ViewUnit::BitBtn_UnitAddressClick() {
    if (Unit())
        Unit()->EditUnitAddress(this);
}

void TFrame_ViewUnit::BitBtn_BroadcastAddressClick() {
    if (Unit())
        Unit()->EditBroadcastAddress(this);
}

TFrame_ViewUnitD8::TFrame_ViewUnitD8() {
    ProgramUnit_BitBtn->setText(QStringLiteral("Write Configuration"));
    LoadUnit_BitBtn->setText(QStringLiteral("Read Configuration"));
    // Hidden buttons keep their caption and click connection.
    LoadUnit_BitBtn->hide();
    MonitorSerialComms_BitBtn->hide();
    BitBtn_UnitSummary->hide();
}

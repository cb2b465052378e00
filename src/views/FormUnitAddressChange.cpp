/*
 * Lets the user pick or type a new address for a unit and accepts only one from the offered list.
 * Each change of the selector's edit runs a check that enables or disables OK by comparing the
 * text with the items. The caller's address is written only after the dialog closes with OK.
 */
#include "FormUnitAddressChange.h"

#include "DialogControls.h"
#include "FrameListItemSelector.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

T_DEFINE_CLASS(TForm_UnitAddressChange, TForm_Base)

TForm_UnitAddressChange::TForm_UnitAddressChange(QObject* owner)
    : TForm_Base(owner), FUnitName(nullptr), FSelector(nullptr),
      FButtonOK(new QPushButton(QStringLiteral("OK"), this)),
      FButtonCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("Form_UnitAddressChange"));
    setWindowTitle(QStringLiteral("Change Unit Address"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Unit Name:"), 16, 16);
    FUnitName = MakeLabel(this, QStringLiteral("Label_Unit"), QStringLiteral("Unit"), 100, 16);
    MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("Address"), 16, 48);
    FSelector = TFrame_Base::MakeFrame<TFrame_ListItemSelector>(this, this);
    FSelector->setObjectName(QStringLiteral("Frame_ListItemSelectorAddress"));
    FSelector->move(ScaleValue(100), ScaleValue(44));
    FSelector->Init();
    FButtonOK->setObjectName(QStringLiteral("BitBtn_OK"));
    FButtonOK->setDefault(true);
    FButtonCancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    FButtonOK->setGeometry(ScaleValue(60), ScaleValue(84), ScaleValue(75), ScaleValue(25));
    FButtonCancel->setGeometry(ScaleValue(146), ScaleValue(84), ScaleValue(75), ScaleValue(25));
    SetButtonModalResult(FButtonOK, mrOk);
    SetButtonModalResult(FButtonCancel, mrCancel);
    SetCancelButton(FButtonCancel);
    SetClientSize(ScaleValue(240), ScaleValue(124));
    connect(FSelector->Edit(), &QLineEdit::textChanged, this,
            Guarded([this] { Frame_ListItemSelectorAddressEditChange(); }));
    // Connecting runs no check by itself, so this call gives OK its first state.
    Frame_ListItemSelectorAddressEditChange();
    Loaded();
}

std::int32_t TForm_UnitAddressChange::GetAddress() const {
    return StrToInt(FSelector->Edit()->text());
}

// The match is on text, not on the number: with "5" offered, "05" leaves OK disabled.
void TForm_UnitAddressChange::Frame_ListItemSelectorAddressEditChange() {
    FSelector->EditChange();
    FButtonOK->setEnabled(FSelector->Items().contains(FSelector->Edit()->text()));
}

bool TForm_UnitAddressChange::ChooseUnitAddress(const QString& unitName, const QString& addresses,
                                                std::int32_t& address) {
    // The whole name: the label fits it and the dialog widens for it.
    SetLabelText(FUnitName, unitName);
    // Widens only for a long name. Before scaling, a label 200 wide at 100 needs 100 + 200 + 16 =
    // 316, while one 50 wide needs 166 and keeps the 240.
    SetClientSize(std::max(ScaleValue(240), FUnitName->x() + FUnitName->width() + ScaleValue(16)),
                  ScaleValue(124));
    // Skipping empty parts keeps a trailing line break from adding a blank item that an empty edit
    // would match.
    FSelector->Items() = addresses.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    FSelector->SetItemIndex(0);
    // Checks against the new items even if selecting the first one left the text as it was, in
    // which case no change signal comes.
    Frame_ListItemSelectorAddressEditChange();
    // What the user types replaces the offered address.
    FSelector->Edit()->setFocus();
    FSelector->Edit()->selectAll();
    if (ShowModal() != mrOk)
        return false;
    // Reached only after OK, so a cancelled dialog leaves the caller's address untouched.
    address = GetAddress();
    return true;
}

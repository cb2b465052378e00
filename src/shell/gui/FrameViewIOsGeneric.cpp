/*
 * Shows a unit's I/O list by embedding a table of its user names. ObjectAssigned finds the list
 * and the unit above it, and CreateForObject builds the table from them after the base class has
 * done its part. The table is held through a guarded pointer, so its earlier destruction is
 * noticed.
 */
#include "FrameViewIOsGeneric.h"

#include "FrameViewUserIOsConfig.h"
#include "foundation/ExceptionGuard.h"
#include "project/IOsObject.h"
#include "project/UnitObject.h"
#include "project/UserIOsInfo.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"

#include <QPushButton>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewIOsGeneric, TFrame_View)

TFrame_ViewIOsGeneric::TFrame_ViewIOsGeneric() {
    resize(ScaleValue(560), ScaleValue(380));
    BitBtn_EditIONames =
        MakeControl<QPushButton>(this, QStringLiteral("BitBtn_EditIONames"), {8, 8, 105, 25});
    BitBtn_EditIONames->setText(QStringLiteral("Edit IO Names"));
    BitBtn_EditIONames->hide();
    connect(BitBtn_EditIONames, &QPushButton::clicked, this, Guarded([this] { BitBtn_EditIONamesClick(); }));
}

TFrame_ViewIOsGeneric::~TFrame_ViewIOsGeneric() {
    // The QPointer is null if the table has already been destroyed, and deleting null does
    // nothing.
    delete FUserIOsConfig.data();
}

void TFrame_ViewIOsGeneric::CreateForObject(QObject* parent, TObject* object) {
    TFrame_View::CreateForObject(parent, object);
    // Without a list, a unit or user names the frame stays empty and UserIOsConfig() returns null.
    if (!FIOs || !FUnit || !FIOs->UserNames())
        return;
    FUserIOsConfig = TFrame_View::BuildForObject<TFrame_ViewUserIOsConfig>(this, FIOs->UserNames());
    FUserIOsConfig->setObjectName(QStringLiteral("Frame_ViewUserIOsConfig"));
    FUserIOsConfig->setGeometry(rect());
    SetAlign(FUserIOsConfig, TAlign::alClient);
}

TFrame_ViewUserIOsConfig* TFrame_ViewIOsGeneric::UserIOsConfig() const {
    return FUserIOsConfig;
}

void TFrame_ViewIOsGeneric::ObjectAssigned() {
    TFrame_View::ObjectAssigned();
    FIOs = AsIOs(Obj());
    // An object that is not an I/O list clears both pointers, so no unit from an earlier object
    // remains.
    FUnit = FIOs ? AsUnitBase(FIOs->Parent()) : nullptr;
}

void TFrame_ViewIOsGeneric::BitBtn_EditIONamesClick() {
    if (FUnit)
        FUnit->ShowIONamesEditor(this);
}

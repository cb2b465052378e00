/*
 * Offers two buttons that add units to the project's unit list. CreateForObject() keeps the list
 * and looks up the configured unit frame view definition once. The add button leaves the work to
 * the list, while the load button takes the form for the device dialog from that definition.
 * Without a unit list both clicks do nothing.
 */
#include "FrameViewUnits.h"

#include "comms/gui/FormViewUnitLoad.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceProg.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/IniUnit.h"
#include "project/UnitsObject.h"
#include "views/DialogControls.h"

#include <QGroupBox>
#include <QPushButton>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnits, TFrame_View)

TFrame_ViewUnits::TFrame_ViewUnits() {
    BuildControls();
}

void TFrame_ViewUnits::CreateForObject(QObject* parent, TObject* object) {
    TFrame_View::CreateForObject(parent, object);
    // Must be set before FindUnitFrameView(), which starts its search from the list.
    FUnits = AsUnits(object);
    FindUnitFrameView();
}

void TFrame_ViewUnits::BuildControls() {
    resize(ScaleValue(400), ScaleValue(120));
    GroupBox_CreateUnits =
        MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_CreateUnits"), {8, 8, 329, 73});
    GroupBox_CreateUnits->setTitle(QStringLiteral("Create Units"));
    BitBtn_AddUnit =
        MakeControl<QPushButton>(GroupBox_CreateUnits, QStringLiteral("BitBtn_AddUnit"), {16, 28, 137, 29});
    BitBtn_AddUnit->setText(QStringLiteral("Add a New Unit"));
    BitBtn_UnitsLoadUnit = MakeControl<QPushButton>(
        GroupBox_CreateUnits, QStringLiteral("BitBtn_UnitsLoadUnit"), {172, 28, 137, 29});
    BitBtn_UnitsLoadUnit->setText(QStringLiteral("Load a New Unit"));
    connect(BitBtn_AddUnit, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { BitBtn_AddUnitClick(); }); });
    connect(BitBtn_UnitsLoadUnit, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { BitBtn_UnitsLoadUnitClick(); }); });
}

void TFrame_ViewUnits::FindUnitFrameView() {
    TObjectBasic* source = FUnits ? static_cast<TObjectBasic*>(FUnits) : nullptr;
    TXMLApp* definitions = source ? source->ViewDefinitions() : nullptr;
    // The list's own definitions come first; the project's are the fallback when the list has
    // none.
    if (!definitions && source && source->GetProject())
        definitions = source->GetProject()->ViewDefinitions();
    TXMLReferenceBase* root = definitions ? AsReferenceBase(definitions->ReferenceManager()) : nullptr;
    const TTessoraINI* ini = TessoraINI();
    // FUnitFrameView then stays null, which BitBtn_UnitsLoadUnitClick() allows for.
    if (!root || !ini || ini->GetUnitListFrameViewPath().isEmpty())
        return;
    FUnitFrameView =
        root->FindOrCreateByPath<TXMLReferenceUnitFrameView>(ini->GetUnitListFrameViewPath(), true);
}

void TFrame_ViewUnits::BitBtn_AddUnitClick() {
    if (FUnits)
        FUnits->NewUnitFromTypeSelection(this);
}

void TFrame_ViewUnits::BitBtn_UnitsLoadUnitClick() {
    if (!FUnits)
        return;
    // The definition is held as a general reference object, so its kind is checked here. If the
    // definition, its kind or its Prog() is missing, the load still runs, with a null form.
    const auto* frameView = dynamic_cast<const TXMLReferenceUnitFrameView*>(FUnitFrameView);
    TXMLRefProg* prog = frameView ? frameView->Prog() : nullptr;
    CreateD8MUnitFromDevice(this, FUnits, prog ? prog->ReadForm() : nullptr);
    RefreshAllUpdating();
}

void TFrame_ViewUnits::ViewNotify(const TViewNotification&) {
    // The record is not examined, so each notification asks for the same refresh.
    RefreshAllUpdating();
}

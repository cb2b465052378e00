/*
 * Shows a project object's frame in its own window and ties the window's life to the project and
 * unit above the object. LoadFromObject drives the setup: ObjectAssigned finds the item's unit,
 * units and project, the headings and caption are made from them, and the objects are then
 * watched. Notifications come back through ViewNotify, which either refreshes the names or closes
 * the window. FFreeing marks a window that is going away, so that later notifications and close
 * requests do nothing.
 */
#include "FormViewProjectObject.h"

#include "AlignControls.h"
#include "DialogControls.h"
#include "FrameBase.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/ViewRegisterObject.h"
#include "platform/WindowMessage.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewProjectObject, TForm_ViewProjectBase)

namespace {

// The design of the form.
constexpr int kFormWidth = 500;
constexpr int kFormHeight = 400;
constexpr int kProjectPanelHeight = 21;
constexpr int kProjectLabelLeft = 8;
constexpr int kValueLeft = 100;
constexpr int kProjectLabelTop = 4;

const QString kSeparator = QStringLiteral(" : ");

QFrame* MakePanel(QWidget* parent, const QString& name, int top) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(0, top, kFormWidth, kProjectPanelHeight);
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, kProjectLabelTop);
    label->adjustSize();
    return label;
}

} // namespace

// Members are initialised in the order the header declares them, so each panel must stay declared
// before the labels that take it as parent.
TForm_ViewProjectObject::TForm_ViewProjectObject()
    : Panel_Project(MakePanel(this, QStringLiteral("Panel_Project"), 0)),
      Label_ProjectLabel(MakeLabel(Panel_Project, QStringLiteral("Label_ProjectLabel"),
                                   QStringLiteral("Project Name:"), kProjectLabelLeft)),
      Label_Project(MakeLabel(Panel_Project, QStringLiteral("Label_Project"), QString(), kValueLeft)),
      Panel_Unit(MakePanel(this, QStringLiteral("Panel_Unit"), kProjectPanelHeight)),
      Label_UnitLabel(MakeLabel(Panel_Unit, QStringLiteral("Label_UnitLabel"), QStringLiteral("Unit Name:"),
                                kProjectLabelLeft)),
      Label_Unit(MakeLabel(Panel_Unit, QStringLiteral("Label_Unit"), QString(), kValueLeft)),
      Panel_ItemHeading(MakePanel(this, QStringLiteral("Panel_ItemHeading"), 2 * kProjectPanelHeight)),
      Label_ItemLabel(MakeLabel(Panel_ItemHeading, QStringLiteral("Label_ItemLabel"), QStringLiteral("Item:"),
                                kProjectLabelLeft)),
      Label_Item(MakeLabel(Panel_ItemHeading, QStringLiteral("Label_Item"), QString(), kValueLeft)),
      Panel_Item(new QScrollArea(this)) {
    resize(kFormWidth, kFormHeight);
    Panel_Item->setObjectName(QStringLiteral("Panel_Item"));
    // The three heading panels of 21 take the top 63, which leaves 337 of the 400 for the item.
    Panel_Item->setGeometry(0, 3 * kProjectPanelHeight, kFormWidth, kFormHeight - 3 * kProjectPanelHeight);
    // The scroll area resizes the hosted frame along with itself.
    Panel_Item->setWidgetResizable(true);
    SetOnIdleMessage([this](QObject*) {
        // The QPointer turns null when the frame is destroyed, so the tick is then no longer sent.
        if (FHostedFrame)
            SendWindowMessage(FHostedFrame, WM_IDLE_TICK, 0, 0);
    });
}

TForm_ViewProjectObject::~TForm_ViewProjectObject() {
    // An exception leaving a destructor would end the program, so it is stopped here. After
    // FormClose this is the second time the unregistering runs.
    try {
        UnregisterViewedObjects();
    } catch (...) {
        // The window goes all the same.
    }
}

void TForm_ViewProjectObject::CreateForObject(QObject* parent, TObject* object) {
    TForm_ViewProjectBase::CreateForObject(parent, object);
    for (QFrame* panel : {Panel_Project, Panel_Unit, Panel_ItemHeading}) {
        panel->setFrameShape(QFrame::NoFrame);
        SetAlign(panel, TAlign::alTop);
    }
    Panel_Item->setFrameShape(QFrame::Panel);
    Panel_Item->setFrameShadow(QFrame::Sunken);
    SetAlign(Panel_Item, TAlign::alClient);
}

void TForm_ViewProjectObject::AfterConstruction() {
    TForm_ViewProjectBase::AfterConstruction();
    // This runs ObjectAssigned once more, so the whole state is derived from Obj again before
    // anything is shown.
    LoadFromObject();
}

// ---- the objects ----

void TForm_ViewProjectObject::ObjectAssigned() {
    // The inherited step treats Obj itself as the project. Here Obj may lie anywhere below it, so
    // that result is cleared and the search starts afresh from the item.
    TForm_ViewProjectBase::ObjectAssigned();
    FItem = AsObjectBase(Obj());
    FUnit = nullptr;
    SetProject(nullptr);
    SetUnits(nullptr);
    // Climbs the parents until a project is known or no parent is left. For an item directly below
    // a unit, the first round matches nothing and moves up; the second finds the unit, takes the
    // units and project from it, and ends the loop.
    for (TObject* object = FItem; object && !Project();) {
        auto* basic = AsObjectBasic(object);
        if (TProject* project = AsProject(object)) {
            SetProject(project);
        } else if (TUnits* units = AsUnits(object)) {
            SetUnits(units);
            SetProject(AsProject(units->GetProject()));
        } else if (TUnitBase* unit = AsUnitBase(object)) {
            FUnit = unit;
            SetUnits(unit->OwnerUnits());
            SetProject(AsProject(unit->GetProject()));
        }
        // An object that is not a basic object has no parent to follow, which ends the climb.
        object = basic ? basic->Parent() : nullptr;
    }
}

void TForm_ViewProjectObject::ShowHeadingPanels() {
    if (!FUnit) {
        Panel_Unit->setVisible(false);
        // Without a unit the item gets a heading unless it is the project itself, whose name the
        // top panel already shows.
        Panel_ItemHeading->setVisible(FItem != Project());
    } else if (FItem == FUnit) {
        // The item is the unit here, and the window caption carries its name.
        Panel_Unit->setVisible(false);
        Panel_ItemHeading->setVisible(false);
    } else {
        Panel_Unit->setVisible(true);
        Panel_ItemHeading->setVisible(true);
    }
    // Aligning has to wait until the visibility is settled, since hidden panels change the space
    // left for the item.
    AlignChildControls(this);
}

void TForm_ViewProjectObject::LoadFromObject() {
    // The order matters: the headings, the names and the registrations all read the pointers found
    // here.
    ObjectAssigned();
    ShowHeadingPanels();
    RefreshForm();
    RegisterViewedObjects();
}

QString TForm_ViewProjectObject::UnitName() const {
    return FUnit ? FUnit->GetUnitName() : QString();
}

void TForm_ViewProjectObject::RefreshForm() {
    SetLabelText(Label_Project, Project() ? Project()->GetCaption() : QString());
    SetLabelText(Label_Unit, UnitName());
    SetLabelText(Label_Item, FItemText);
    QString caption = Label_Project->text();
    // With project "P", unit "U" and item text "I", the caption is "P : U : I", or "P : U" when
    // the item is the unit itself. Without a unit name it is "P : I".
    if (UnitName().isEmpty())
        caption += kSeparator + FItemText;
    else if (FItem == FUnit)
        caption += kSeparator + UnitName();
    else
        caption += kSeparator + UnitName() + kSeparator + FItemText;
    setWindowTitle(caption);
}

// ---- registrations ----

void TForm_ViewProjectObject::RegisterViewedObjects() {
    // The casts give the list one element type. Objects that were not found are null and are
    // skipped.
    for (TObject* object : {static_cast<TObject*>(Project()), static_cast<TObject*>(Units()),
                            static_cast<TObject*>(FUnit), static_cast<TObject*>(FItem)})
        if (object)
            RegistrationManager().Watch(object);
}

void TForm_ViewProjectObject::UnregisterViewedObjects() {
    TForm_ViewProjectBase::UnregisterViewedObjects();
    RegistrationManager().UnwatchAll();
}

void TForm_ViewProjectObject::ViewNotify(const TViewNotification& record) {
    // The null test also keeps a record without an object from matching a project or unit that is
    // itself null.
    if (FFreeing || !record.Obj)
        return;
    const bool names = record.Kind == vnValueChanged || record.Kind == vnNameChanged;
    // The units and the item are watched too, but a record for them changes nothing here unless
    // the item is also the project or the unit.
    if (record.Obj == Project()) {
        if (names)
            RefreshFormUpdating();
        else if (record.Kind == vnObjectDestroying)
            FormClose();
    } else if (record.Obj == FUnit) {
        if (names)
            RefreshFormUpdating();
        else if (record.Kind == vnObjectDiscarding || record.Kind == vnUnitReplaced)
            FormClose();
    }
}

// ---- what the creator sets ----

void TForm_ViewProjectObject::SetHostedFrame(TFrame_Base* frame) {
    FHostedFrame = frame;
    // The scroll area takes ownership of the frame and deletes the one it held before. A null
    // frame stops the idle tick but leaves the scroll area's content alone.
    if (frame)
        Panel_Item->setWidget(frame);
}

TFrame_Base* TForm_ViewProjectObject::HostedFrame() const {
    return FHostedFrame;
}

void TForm_ViewProjectObject::SetItemText(const QString& text) {
    FItemText = text;
    RefreshFormUpdating();
}

// ---- events ----

void TForm_ViewProjectObject::FormClose() {
    if (FFreeing)
        return;
    // Set before the rest, so that a notification or a second close arriving during these steps
    // returns at once.
    FFreeing = true;
    UnregisterViewedObjects();
    hide();
    // The deletion is deferred because ViewNotify or closeEvent may still be running on this
    // object.
    deleteLater();
}

void TForm_ViewProjectObject::FormDeactivate() {
    FireControlExit(focusWidget());
}

bool TForm_ViewProjectObject::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate)
        GuardedCall([this] { FormDeactivate(); });
    return TForm_ViewProjectBase::event(event);
}

void TForm_ViewProjectObject::closeEvent(QCloseEvent* event) {
    TForm_ViewProjectBase::closeEvent(event);
    // The inherited handler may refuse the close; the window then stays open and registered.
    if (event->isAccepted())
        GuardedCall([this] { FormClose(); });
}

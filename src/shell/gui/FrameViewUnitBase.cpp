/*
 * Shows one unit's name, type, programmed state, notes and reset countdown, and starts the
 * commands that program, load or delete it. Values flow from the unit through the Refresh methods,
 * which run on loading and on the notifications that ViewNotify sorts; edits flow back when a
 * field loses focus or Enter is pressed in the name. Loading and deleting make the navigator drop
 * the frame, so their buttons only post a window message that carries a pair of one-time cookies,
 * and event passes it to HandleAction. The updating state keeps a refresh from being taken for a
 * user's edit.
 */
#include "FrameViewUnitBase.h"

#include "comms/gui/FormViewD8CommsStateMachine.h"
#include "comms/gui/FormViewUnitLoad.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceProg.h"
#include "definitions/XMLReferenceTranslation.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/SafeFree.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/FieldDynamic.h"
#include "platform/DateTime.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"
#include "platform/WindowMessage.h"
#include "project/ConnectionHistoryObject.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectAnalyser.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/VTQDeviceDescriptionObject.h"
#include "views/DialogControls.h"
#include "views/Form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnitBase, TFrame_View)

namespace {

constexpr int kUnitFrameWidth = 562;
constexpr int kUnitFrameHeight = 601;
constexpr int kUnitNameLimit = 50;
constexpr int kUnitBubbleHeight = 100;
constexpr int kUnitBubbleWidth = 200;
constexpr int kResetTimerInterval = 1000;
constexpr double kUnitSecondsPerDay = 86400.0;
// One below the 32-bit maximum, because NewCookie adds 1 to it for the exclusive upper bound and
// the sum must still fit.
constexpr std::int32_t kHighestCookie = 2147483646;

bool IsEnterKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// Gives 1 to kHighestCookie and never 0, which marks a cookie that isn't armed.
std::int32_t NewCookie() {
    return std::int32_t(QRandomGenerator::global()->bounded(1, kHighestCookie + 1));
}

// The form of the unit frame view's programming entry that the view shows: its WRITE or READ form; nil
// (the unit's own dialog) without one.
TXMLRefProgForm* UnitViewProgForm(QObject* view, bool write) {
    // A null view or one of another class casts to null, and so ends in a null form like a missing
    // definition.
    const auto* frame = qobject_cast<TFrame_ViewUnitBase*>(view);
    const TXMLReferenceUnitFrameView* definition = frame ? frame->UnitFrameView() : nullptr;
    TXMLRefProg* prog = definition ? definition->Prog() : nullptr;
    if (!prog)
        return nullptr;
    return write ? prog->WriteForm() : prog->ReadForm();
}

int DefaultProgramUnit(QObject* view, TUnitBase& unit) {
    return ProgramUnitFromView(view, &unit, UnitViewProgForm(view, true));
}

std::unique_ptr<TUnitBase> DefaultLoadIntoNewUnit(QObject* view, TUnitBase& unit) {
    TLoadedUnit loaded;
    // Any result but mrOk, such as a cancelled dialog, comes back as null, which LoadUnit takes as
    // "leave the project alone".
    if (LoadUnitIntoNewUnit(view, &unit, loaded, UnitViewProgForm(view, false), false) != mrOk)
        return nullptr;
    // A member of a local isn't moved implicitly on return, so the move has to be spelled out.
    return std::move(loaded.Owned);
}

} // namespace

// The table is created on first use and returned by reference, so a caller can put its own
// functions in place of the defaults; ResetUnitModuleOperations restores both.
TUnitModuleOperations& UnitModuleOperations() {
    static TUnitModuleOperations operations{DefaultProgramUnit, DefaultLoadIntoNewUnit};
    return operations;
}

void ResetUnitModuleOperations() {
    UnitModuleOperations() = TUnitModuleOperations{DefaultProgramUnit, DefaultLoadIntoNewUnit};
}

QLabel* TFrame_ViewUnitBase::MakeCaptionPanel(QWidget* parent, const QString& name, const QString& caption,
                                              const QRect& bounds) {
    auto* panel = MakeControl<QLabel>(parent, name, bounds);
    panel->setText(caption);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setContentsMargins(ScaleValue(4), 0, 0, 0);
    return panel;
}

// ---- cookies ----

void TUnitActionCookies::Arm() {
    // A cookie that is still set is kept. Two quick clicks therefore post the same pair: the first
    // message takes and clears it, and the second no longer matches, so the action runs once.
    if (First == 0)
        First = NewCookie();
    if (Second == 0)
        Second = NewCookie();
}

// The order is crossed to match PostAction, which sends Second as wParam and First as lParam.
// Zeros are refused outright, since a cleared pair would otherwise match a message without
// parameters. A mismatch leaves the pair armed.
bool TUnitActionCookies::Take(std::intptr_t wParam, std::intptr_t lParam) {
    if (wParam == 0 || lParam == 0 || wParam != Second || lParam != First)
        return false;
    First = 0;
    Second = 0;
    return true;
}

// ---- construction ----

TFrame_ViewUnitBase::TFrame_ViewUnitBase() {
    BuildControls();
}

TFrame_ViewUnitBase::~TFrame_ViewUnitBase() {
    // The class is named because virtual calls in a destructor don't reach derived overrides. An
    // exception must not leave a destructor, hence the Quietly wrapper.
    Quietly([this] { TFrame_ViewUnitBase::UnregisterViewedObjects(); });
    delete FTestWindow.data();
}

// The boxes are stacked with gaps of 8 in design units: details 36 to 124, options 132 to 189,
// communications 197 to 317, notes 325 to 593, in a frame 601 high. A change of one height means
// moving those below it.
void TFrame_ViewUnitBase::BuildControls() {
    resize(ScaleValue(kUnitFrameWidth), ScaleValue(kUnitFrameHeight));
    Label15 = MakeLabel(this, QStringLiteral("Label15"), QStringLiteral("Unit Name:"), 16, 12);
    Label_Unit = MakeControl<QLabel>(this, QStringLiteral("Label_Unit"), {96, 12, 449, 17});
    QFont bold = Label_Unit->font();
    bold.setBold(true);
    Label_Unit->setFont(bold);
    BuildDetails();
    GroupBox2 = MakeControl<QGroupBox>(this, QStringLiteral("GroupBox2"), {8, 132, 545, 57});
    GroupBox2->setTitle(QStringLiteral("Unit Options"));
    DeleteUnit_BitBtn = MakeButton(GroupBox2, QStringLiteral("DeleteUnit_BitBtn"),
                                   QStringLiteral("Delete Unit"), {16, 22, 105, 25});
    BitBtn_UnitSummary = MakeButton(GroupBox2, QStringLiteral("BitBtn_UnitSummary"),
                                    QStringLiteral("Unit Summary"), {132, 22, 105, 25});
    BitBtn_UnitSummary->hide();
    BuildCommunications();
    GroupBox_Notes = MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_Notes"), {8, 325, 545, 268});
    GroupBox_Notes->setTitle(QStringLiteral("Notes"));
    GroupBox_Notes->setMinimumSize(ScaleValue(517), ScaleValue(125));
    Memo_Notes =
        MakeControl<QPlainTextEdit>(GroupBox_Notes, QStringLiteral("Memo_Notes"), {16, 24, 513, 228});
    Memo_Notes->setMinimumSize(ScaleValue(485), ScaleValue(93));
    Memo_Notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Notes->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The filter is how the notes are saved on leaving the box and restored on Escape; see
    // eventFilter.
    Memo_Notes->installEventFilter(this);
    // Created stopped. RefreshResetCountDown starts it when there is a countdown to show and stops
    // it at the end.
    Timer_ModuleReset = new QTimer(this);
    Timer_ModuleReset->setObjectName(QStringLiteral("Timer_ModuleReset"));
    Timer_ModuleReset->setInterval(kResetTimerInterval);
    connect(Timer_ModuleReset, &QTimer::timeout, this,
            [this] { GuardedCall([this] { RunUpdating([this] { RefreshResetCountDown(); }); }); });
    ConnectClick(DeleteUnit_BitBtn, &TFrame_ViewUnitBase::DeleteUnit_BitBtnClick);
}

void TFrame_ViewUnitBase::BuildDetails() {
    UnitDetails_GroupBox =
        MakeControl<QGroupBox>(this, QStringLiteral("UnitDetails_GroupBox"), {8, 36, 545, 88});
    UnitDetails_GroupBox->setTitle(QStringLiteral("Unit Details"));
    Panel_UnitTypeLabel = MakeCaptionPanel(UnitDetails_GroupBox, QStringLiteral("Panel_UnitTypeLabel"),
                                           QStringLiteral("Unit Type"), {16, 24, 120, 21});
    Panel_UnitType =
        MakeControl<QFrame>(UnitDetails_GroupBox, QStringLiteral("Panel_UnitType"), {140, 24, 389, 21});
    Panel_UnitType->setFrameShape(QFrame::Panel);
    Panel_UnitType->setFrameShadow(QFrame::Sunken);
    Label_UnitType = MakeControl<QLabel>(Panel_UnitType, QStringLiteral("Label_UnitType"), {6, 2, 377, 17});
    Panel_UnitNameLabel = MakeCaptionPanel(UnitDetails_GroupBox, QStringLiteral("Panel_UnitNameLabel"),
                                           QStringLiteral("Device Name"), {16, 52, 120, 21});
    Edit_UnitName =
        MakeControl<QLineEdit>(UnitDetails_GroupBox, QStringLiteral("Edit_UnitName"), {140, 52, 249, 21});
    Edit_UnitName->setMaxLength(kUnitNameLimit);
    Edit_UnitName->installEventFilter(this);
    Label_Warning = MakeLabel(UnitDetails_GroupBox, QStringLiteral("Label_Warning"), QString(), 400, 56);
    Label_Warning->setStyleSheet(QStringLiteral("color: red"));
    Label_Warning->hide();
}

void TFrame_ViewUnitBase::BuildCommunications() {
    UnitCommunication_GroupBox =
        MakeControl<QGroupBox>(this, QStringLiteral("UnitCommunication_GroupBox"), {8, 197, 545, 120});
    UnitCommunication_GroupBox->setTitle(QStringLiteral("Communications"));
    QGroupBox* box = UnitCommunication_GroupBox;
    ProgramUnit_BitBtn = MakeButton(box, QStringLiteral("ProgramUnit_BitBtn"),
                                    QStringLiteral("&Program Unit"), {16, 24, 120, 25});
    ProgramUnit_BitBtn->setToolTip(QStringLiteral("Write Configuration To Unit"));
    CheckBox_UnitProgrammed = MakeCheckBox(box, QStringLiteral("CheckBox_UnitProgrammed"),
                                           QStringLiteral("Programmed"), {148, 28, 97, 17});
    Label_ResetCountDown = MakeLabel(box, QStringLiteral("Label_ResetCountDown"), QString(), 260, 28);
    Label_ResetCountDown->hide();
    LoadUnit_BitBtn =
        MakeButton(box, QStringLiteral("LoadUnit_BitBtn"), QStringLiteral("&Load Unit"), {16, 56, 120, 25});
    LoadUnit_BitBtn->setToolTip(QStringLiteral("Read Configuration From Unit"));
    MonitorSerialComms_BitBtn = MakeButton(box, QStringLiteral("MonitorSerialComms_BitBtn"),
                                           QStringLiteral("Monitor Comms"), {16, 88, 120, 25});
    BitBtn_IODiagnostics = MakeButton(box, QStringLiteral("BitBtn_IODiagnostics"),
                                      QStringLiteral("IO Diagnostics"), {148, 88, 120, 25});
    BitBtn_Terminal =
        MakeButton(box, QStringLiteral("BitBtn_Terminal"), QStringLiteral("Terminal"), {280, 88, 120, 25});
    BitBtn_TerminalNonModal = MakeButton(box, QStringLiteral("BitBtn_TerminalNonModal"),
                                         QStringLiteral("Terminal Test"), {412, 88, 120, 25});
    BitBtn_TerminalNonModal->hide();
    ConnectClick(ProgramUnit_BitBtn, &TFrame_ViewUnitBase::ProgramUnit_BitBtnClick);
    ConnectClick(LoadUnit_BitBtn, &TFrame_ViewUnitBase::LoadUnit_BitBtnClick);
    ConnectClick(BitBtn_Terminal, &TFrame_ViewUnitBase::BitBtn_TerminalClick);
    ConnectClick(BitBtn_TerminalNonModal, &TFrame_ViewUnitBase::BitBtn_TerminalNonModalClick);
    // Uses clicked rather than toggled, because setChecked in RefreshProgrammedBox emits toggled
    // too and would write the state straight back to the unit.
    connect(CheckBox_UnitProgrammed, &QCheckBox::clicked, this,
            [this] { GuardedCall([this] { CheckBox_UnitProgrammedClick(); }); });
}

// The member pointer is captured by value, and passing this as context ends the connection with
// the frame.
void TFrame_ViewUnitBase::ConnectClick(QPushButton* button, void (TFrame_ViewUnitBase::*action)()) {
    connect(button, &QPushButton::clicked, this,
            [this, action] { GuardedCall([this, action] { (this->*action)(); }); });
}

void TFrame_ViewUnitBase::BeforeCreate() {
    SetSizeControl(Label15);
}

void TFrame_ViewUnitBase::AfterConstruction() {
    TFrame_View::AfterConstruction();
    // The parts have to exist before LoadFromObject fills the controls.
    BuildUnitParts();
    LoadFromObject();
}

// Makes room at the foot of the details box. The old bottom edge is read before anything moves,
// and only direct child widgets starting below it shift. Unscaled, with 56: the bottom is 36 + 88
// - 1 = 123, so the boxes at 132, 197 and 325 go to 188, 253 and 381, while the labels at 12 stay;
// the box grows to 144 and the frame to 657.
void TFrame_ViewUnitBase::GrowDetailsBox(int designDistance) {
    const int distance = ScaleValue(designDistance);
    const int bottom = UnitDetails_GroupBox->geometry().bottom();
    for (QObject* child : children())
        if (auto* control = qobject_cast<QWidget*>(child); control && control->y() > bottom)
            control->move(control->x(), control->y() + distance);
    UnitDetails_GroupBox->resize(UnitDetails_GroupBox->width(), UnitDetails_GroupBox->height() + distance);
    resize(width(), height() + distance);
}

// ---- the viewed unit ----

void TFrame_ViewUnitBase::ObjectAssigned() {
    // An object of another class leaves FUnit null, which the handlers test before they use it.
    FUnit = dynamic_cast<TUnitBase*>(Obj());
    FUnits = FUnit ? FUnit->OwnerUnits() : nullptr;
    TNetworkDevice* radio = nullptr;
    // Keeps the first device whose kind is 1. The list is freed at the end of this statement, so
    // only a reference to the device itself is held.
    if (FUnit)
        if (const std::unique_ptr<TNetworkDeviceList> devices = FUnit->GetNetworkDevices())
            for (int i = 0; i < devices->Count() && !radio; ++i)
                if (TNetworkDevice* device = devices->GetDevice(i); device && device->GetKind() == 1)
                    radio = device;
    FRadioDevice = TObjectRef(radio);
}

TNetworkDevice* TFrame_ViewUnitBase::RadioDevice() const {
    return AsNetworkDevice(FRadioDevice.Get());
}

void TFrame_ViewUnitBase::BuildFromDefinition() {
    TFrame_View::BuildFromDefinition();
    // Stays null for a definition of another class; UnitTypeText then shows the plain type name.
    FUnitFrameView = dynamic_cast<TXMLReferenceUnitFrameView*>(Definition());
}

void TFrame_ViewUnitBase::RegisterViewedObject() {
    TFrame_View::RegisterViewedObject();
    // Watching the radio device as well is what brings its changes to ViewNotify.
    if (TNetworkDevice* radio = RadioDevice())
        RegistrationManager().Watch(radio);
}

void TFrame_ViewUnitBase::UnregisterViewedObjects() {
    // Stops the ticks before the unit is let go, so that no countdown refresh follows. The pointer
    // is tested because the timer is made only in BuildControls.
    if (Timer_ModuleReset)
        Timer_ModuleReset->stop();
    TFrame_View::UnregisterViewedObjects();
}

void TFrame_ViewUnitBase::LoadFromObject() {
    if (FUnit)
        RefreshAllUpdating();
}

// ---- refresh ----

QString TFrame_ViewUnitBase::UnitTypeText() const {
    // Needs a unit. With a display name "A" and a field value that translates to "B" the result is
    // "A (B)".
    QString text = FUnit->GetTypeDisplayName();
    const TXMLReferenceTranslationList* list = FUnitFrameView ? FUnitFrameView->SubClassTrans() : nullptr;
    if (!list || !FUnitFrameView->HasSubClassFieldRef())
        return text;
    // The suffix is appended as the last step, so a missing field or an empty value leaves the
    // plain display name.
    Quietly([&] {
        TFieldDynamic* field = FUnit->FindField(FUnitFrameView->SubClassFieldRef());
        if (!field)
            return;
        QString suffix = field->GetValueStr();
        list->Translate(suffix, suffix);
        if (!suffix.isEmpty())
            text += " (" + suffix + ")";
    });
    return text;
}

void TFrame_ViewUnitBase::RefreshName() {
    // The two texts differ: the edit box holds the device name, which may be empty, and the
    // heading holds the unit name.
    Edit_UnitName->setText(FUnit->GetDeviceName());
    Label_Unit->setText(FUnit->GetUnitName());
}

void TFrame_ViewUnitBase::RefreshNameAndType() {
    RefreshName();
    Label_UnitType->setText(UnitTypeText());
    Label_Warning->clear();
}

void TFrame_ViewUnitBase::RefreshProgrammedBox() {
    CheckBox_UnitProgrammed->setChecked(FUnit->IsProgrammed());
    // Marks the box as current, so further vnObjectChanged messages still in the queue do nothing.
    FProgrammedUpToDate = true;
}

void TFrame_ViewUnitBase::RefreshAll() {
    if (!FUnit)
        return;
    RefreshNameAndType();
    RefreshProgrammedBox();
    Memo_Notes->setPlainText(FUnit->GetNote());
    RefreshResetCountDown();
}

void TFrame_ViewUnitBase::RefreshResetCountDown() {
    // Stays false on each early return, so a missing unit, a zero ready time or an elapsed one all
    // hide the label and stop the timer.
    bool running = false;
    Quietly([&] {
        if (!FUnit || FUnit->ReadyTime() == 0)
            return;
        // Times are in days: 0.0001 of a day ahead is 8.64 seconds and shows as 9s. Less than half
        // a second rounds to 0 and counts as finished.
        const std::int64_t seconds = Round((FUnit->ReadyTime() - Now()) * kUnitSecondsPerDay);
        if (seconds <= 0)
            return;
        Label_ResetCountDown->setText("Reset countdown: " + QString::number(seconds) + "s");
        Label_ResetCountDown->adjustSize();
        running = true;
    });
    Label_ResetCountDown->setVisible(running);
    // A running timer is left alone, because calling start again would restart its interval.
    if (!running)
        Timer_ModuleReset->stop();
    else if (!Timer_ModuleReset->isActive())
        Timer_ModuleReset->start();
}

void TFrame_ViewUnitBase::ViewNotify(const TViewNotification& record) {
    if (!FUnit)
        return;
    // Only the kind counts here, not the object. The programmed state is marked stale and re-read
    // later from the posted message, so a burst of changes costs one refresh. The record still
    // goes on to the tests below.
    if (record.Kind == vnObjectChanged) {
        FProgrammedUpToDate = false;
        PostWindowMessage(this, vnObjectChanged);
    }
    if (record.Obj == FUnit) {
        UnitNotify(record.Kind);
        return;
    }
    // The null test matters: without a radio device the reference is null too, and a record
    // without an object would match it.
    if (record.Obj && record.Obj == FRadioDevice.Get()) {
        RunUpdating([this] { RefreshRadioAddress(); });
        return;
    }
    // A changed value in anything beneath the unit may alter what is shown, so the whole frame is
    // refreshed.
    if (const auto* object = dynamic_cast<const TObjectBasic*>(record.Obj);
        record.Kind == vnValueChanged && object && object->IsChildOf(FUnit))
        RefreshAllUpdating();
}

void TFrame_ViewUnitBase::UnitNotify(int kind) {
    // Kinds not listed are ignored; TFrame_ViewUnit handles its address kinds first and passes the
    // others here.
    switch (kind) {
    case vnValueChanged:
        RefreshAllUpdating();
        break;
    case vnNameChanged:
        RunUpdating([this] { RefreshName(); });
        break;
    case vnUnitTimedPeriod:
        RunUpdating([this] { RefreshResetCountDown(); });
        break;
    default:
        break;
    }
}

bool TFrame_ViewUnitBase::event(QEvent* event) {
    const TWindowMessageEvent* message = AsWindowMessage(event);
    if (!message)
        return TFrame_View::event(event);
    switch (message->Msg()) {
    case vnObjectChanged:
        GuardedCall([this] {
            RunUpdating([this] {
                if (FUnit && !FProgrammedUpToDate)
                    RefreshProgrammedBox();
            });
        });
        return true;
    case WM_UNIT_LOAD:
    case WM_UNIT_DELETE: {
        // The values are copied out first, since the action may drop the frame; after the call
        // nothing of the frame or the message is read.
        const int msg = message->Msg();
        const std::intptr_t wParam = message->WParam();
        const std::intptr_t lParam = message->LParam();
        GuardedCall([this, msg, wParam, lParam] { HandleAction(msg, wParam, lParam); });
        return true;
    }
    default:
        return TFrame_View::event(event);
    }
}

// ---- name and notes ----

bool TFrame_ViewUnitBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit_UnitName && watched != Memo_Notes)
        return TFrame_View::eventFilter(watched, event);
    const bool name = watched == Edit_UnitName;
    // Leaving a field commits it, except during a refresh. The event then goes on to the base
    // class, so the widget still sees its loss of focus.
    if (event->type() == QEvent::FocusOut && !IsUpdating()) {
        GuardedCall([this, name] { name ? (void)ApplyName() : ApplyNote(); });
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Escape discards the typed text by reading the unit's value again, and the key is
            // consumed.
            GuardedCall([this, name] {
                RunUpdating([this, name] {
                    if (FUnit && name)
                        RefreshName();
                    else if (FUnit)
                        Memo_Notes->setPlainText(FUnit->GetNote());
                });
            });
            return true;
        }
        // Only the name treats Enter as a commit; in the notes it passes through and starts a new
        // line.
        if (name && IsEnterKey(*key)) {
            GuardedCall([this] { (void)ApplyName(); });
            return true;
        }
    }
    return TFrame_View::eventFilter(watched, event);
}

bool TFrame_ViewUnitBase::ApplyName() {
    // True means that nothing was refused, so having no unit or being in a refresh also counts as
    // success.
    if (!FUnit || IsUpdating())
        return true;
    try {
        // Worked out before the rename, because it compares with the name the unit had so far.
        // Text of blanks only counts as emptied.
        const bool emptied = Trim(Edit_UnitName->text()).isEmpty() && !FUnit->GetUnitName().isEmpty();
        FUnit->SetUnitName(this, Edit_UnitName->text());
        // The unit tells its views but the one that renamed it.
        RunUpdating([this] { RefreshName(); });
        // An emptied name is taken as "no device name": say so rather than leave an empty box unexplained.
        if (emptied)
            ShowBubbleHint("No device name will be programmed into the module; the unit keeps the name \"" +
                               FUnit->GetUnitName() + "\".",
                           false, kUnitBubbleHeight, kUnitBubbleWidth, Edit_UnitName);
        return true;
    } catch (const EProject& error) {
        // A refused name stays in the box for correction, and false tells the caller. Exceptions
        // of other types pass on to the caller.
        ShowBubbleHint(error.Message(), true, kUnitBubbleHeight, kUnitBubbleWidth, Edit_UnitName);
        return false;
    }
}

void TFrame_ViewUnitBase::ApplyNote() {
    // Unchanged text isn't written, so merely passing through the notes never calls SetNote.
    if (FUnit && !IsUpdating() && Memo_Notes->toPlainText() != FUnit->GetNote())
        FUnit->SetNote(Memo_Notes->toPlainText());
}

bool TFrame_ViewUnitBase::CommitFieldEdit() {
    // A false result means the unit refused the name being typed.
    if (Edit_UnitName->hasFocus())
        return ApplyName();
    return true;
}

// ---- module commands ----

void TFrame_ViewUnitBase::CheckBox_UnitProgrammedClick() {
    if (FUnit && !IsUpdating())
        FUnit->SetProgrammed(this, CheckBox_UnitProgrammed->isChecked());
}

void TFrame_ViewUnitBase::ProgramUnit_BitBtnClick() {
    // The unit is tested first because the traffic check needs its project; a failed check ends
    // the command before anything is sent to programming.
    if (!FUnit || !CheckTrafficBeforeProgram(this, FUnit->GetProject()))
        return;
    UnitModuleOperations().ProgramUnit(this, *FUnit);
}

void TFrame_ViewUnitBase::PostAction(TUnitActionCookies& cookies, int msg) {
    cookies.Arm();
    // Posting lets the button's click handler return before the action can drop the frame that
    // owns the button.
    PostWindowMessage(this, msg, cookies.Second, cookies.First);
}

void TFrame_ViewUnitBase::LoadUnit_BitBtnClick() {
    PostAction(FLoadCookies, WM_UNIT_LOAD);
}

void TFrame_ViewUnitBase::DeleteUnit_BitBtnClick() {
    PostAction(FDeleteCookies, WM_UNIT_DELETE);
}

void TFrame_ViewUnitBase::HandleAction(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    // Each action has its own pair, so cookies armed for a load can't set off a delete.
    TUnitActionCookies& cookies = msg == WM_UNIT_LOAD ? FLoadCookies : FDeleteCookies;
    if (!cookies.Take(wParam, lParam))
        return;
    if (msg == WM_UNIT_LOAD) {
        LoadUnit();
    } else if (TUnitBase* unit = FUnit) {
        // The unit's 1102 makes the navigator drop this frame: nothing of it is touched afterwards.
        unit->DeleteFromProject();
    }
}

void TFrame_ViewUnitBase::LoadUnit() {
    // Both pointers are copied to locals because the members go with the frame once the unit is
    // replaced. Any answer but mrYes ends the load.
    TUnitBase* unit = FUnit;
    TUnits* units = FUnits;
    if (!unit || !units || unit->ConfirmOverwriteUnitConfig() != mrYes)
        return;
    std::unique_ptr<TUnitBase> fresh = UnitModuleOperations().LoadIntoNewUnit(this, *unit);
    if (!fresh)
        return;
    // The copy runs from the old unit to the fresh one, and must come before ReplaceUnit while the
    // old unit is still in place. It needs a module list on both sides.
    if (TVTQDeviceDescriptionList* modules = fresh->ExpansionModules(); modules && unit->ExpansionModules())
        unit->ExpansionModules()->CopyTo(*modules);
    // Taken now because ReplaceUnit receives the owning pointer by reference and may empty it.
    TUnitBase* added = fresh.get();
    // The unit's 1104 makes the navigator drop this frame: from here on only the locals are used.
    std::unique_ptr<TUnitBase> old = units->ReplaceUnit(unit, fresh);
    if (!old)
        return;
    // The old unit is destroyed first, so the mappings are refreshed with only its replacement
    // present.
    old.reset();
    added->RefreshMappings();
}

void TFrame_ViewUnitBase::BitBtn_TerminalClick() {
    if (FUnit)
        FUnit->ShowTerminal(this);
}

void TFrame_ViewUnitBase::BitBtn_TerminalNonModalClick() {
    if (!FUnit)
        return;
    auto* window = new TForm_ViewD8CommsStateMachine(this);
    window->SetUnit(FUnit);
    // Closing the window deletes it; the destructor deals with one that is open when the frame
    // goes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    FTestWindow = window;
    window->show();
}

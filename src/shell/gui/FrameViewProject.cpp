/*
 * Shows a project's name, file location, notes and password protection, and writes edits back to
 * it. Two objects are watched: the project, whose notifications reload the fields, and its XML
 * document, whose name change reloads the location through a posted message. Name and note edits
 * arrive through eventFilter or CommitFieldEdit and end in ApplyName and ApplyNote, which do
 * nothing while IsUpdating() is true. The password handlers prompt first, change the document's
 * password next and commit the project last, so a cancelled prompt changes neither.
 */
#include "FrameViewProject.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/gui/SpinEdit.h"
#include "platform/UiServices.h"
#include "platform/WindowMessage.h"
#include "project/ProjectObject.h"
#include "project/UnitsObject.h"
#include "project/XMLProject.h"
#include "project/gui/FrameViewProjectAnalyser.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"
#include "views/ProgramResources.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewProject, TFrame_View)

namespace {

// Sizes in design units; they pass through ScaleValue before they reach a widget.
constexpr int kProjectFrameWidth = 614;
constexpr int kProjectFrameHeight = 525;
constexpr int kProjectNameLimit = 50;
constexpr int kBubbleHeight = 100;
constexpr int kBubbleWidth = 200;
constexpr int kAnalyserGap = 20;

// One counter serves all project frames of the running program. It is returned by reference so
// that GetUniqueName can raise it, and it is not lowered when a frame goes.
int& ProjectViewCounter() {
    static int counter = 0;
    return counter;
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are tested.
bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

TFrame_ViewProject::TFrame_ViewProject() {
    BuildControls();
}

TFrame_ViewProject::~TFrame_ViewProject() {
    // The call names its class because virtual dispatch in a destructor goes no further than this
    // class anyway. An exception leaving a destructor would end the program, hence the catch-all.
    try {
        TFrame_ViewProject::UnregisterViewedObjects();
    } catch (...) {
        // The frame goes all the same.
    }
    // The pointer is null if the frame was never given a project. Deleting the panel here comes
    // before the base class destroys the child widgets.
    delete FAnalyser;
}

void TFrame_ViewProject::BuildControls() {
    resize(ScaleValue(kProjectFrameWidth), ScaleValue(kProjectFrameHeight));
    Panel_ProjectInfoTop = MakeControl<QFrame>(this, QStringLiteral("Panel_ProjectInfoTop"), {0, 0, 614, 41});
    Image_ProjectInfoLogoTop =
        MakeControl<QLabel>(Panel_ProjectInfoTop, QStringLiteral("Image_ProjectInfoLogoTop"), {8, 4, 33, 33});
    Panel_InfoBottom = MakeControl<QFrame>(this, QStringLiteral("Panel_InfoBottom"), {0, 0, 614, 525});
    Image_ProjectInfoLogoBottom = MakeControl<QLabel>(
        Panel_InfoBottom, QStringLiteral("Image_ProjectInfoLogoBottom"), {8, 480, 33, 33});
    BuildInformation(Panel_InfoBottom);
    BuildSystemConfiguration(Panel_InfoBottom);
}

void TFrame_ViewProject::BuildInformation(QWidget* parent) {
    GroupBox_ProjectInfo =
        MakeControl<QGroupBox>(parent, QStringLiteral("GroupBox_ProjectInfo"), {8, 8, 598, 201});
    GroupBox_ProjectInfo->setTitle(QStringLiteral("Project Information"));
    GroupBox_ProjectInfo->setMinimumWidth(ScaleValue(333));
    Label_Name =
        MakeLabel(GroupBox_ProjectInfo, QStringLiteral("Label_Name"), QStringLiteral("Name"), 16, 32);
    Edit_ProjectName =
        MakeControl<QLineEdit>(GroupBox_ProjectInfo, QStringLiteral("Edit_ProjectName"), {80, 28, 217, 21});
    Edit_ProjectName->setMaxLength(kProjectNameLimit);
    Label7 = MakeLabel(GroupBox_ProjectInfo, QStringLiteral("Label7"), QStringLiteral("Location"), 16, 64);
    Label_ProjectLocation =
        MakeControl<QLabel>(GroupBox_ProjectInfo, QStringLiteral("Label_ProjectLocation"), {80, 64, 500, 17});
    Label_ProjectLocation->setContextMenuPolicy(Qt::CustomContextMenu);
    GroupBox_PasswordProtection = MakeControl<QGroupBox>(
        GroupBox_ProjectInfo, QStringLiteral("GroupBox_PasswordProtection"), {16, 96, 297, 89});
    GroupBox_PasswordProtection->setTitle(QStringLiteral("Password Protection"));
    GroupBox_PasswordProtection->setToolTip(
        QStringLiteral("WARNING: Password protection encrypts the project data.  If the password is lost the "
                       "project may not be recoverable."));
    CheckBox_PasswordProtectionEnable =
        MakeCheckBox(GroupBox_PasswordProtection, QStringLiteral("CheckBox_PasswordProtectionEnable"),
                     "Enabled", {16, 24, 97, 17});
    BitBtn_ChangePassword = MakeButton(GroupBox_PasswordProtection, QStringLiteral("BitBtn_ChangePassword"),
                                       QStringLiteral("Change Password"), {16, 52, 129, 25});
    BitBtn_ProjectPassword = MakeButton(GroupBox_PasswordProtection, QStringLiteral("BitBtn_ProjectPassword"),
                                        QStringLiteral("Project Password"), {156, 52, 129, 25});
    BitBtn_ProjectPassword->hide();

    // The filter catches the keys and the loss of focus of the name edit; the memo gets the same
    // filter below.
    Edit_ProjectName->installEventFilter(this);
    // The signal gives a point relative to the label, while the menu is opened at a screen
    // position.
    connect(Label_ProjectLocation, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupSharedLabelMenu(Label_ProjectLocation, Label_ProjectLocation->mapToGlobal(at));
    });
    connect(CheckBox_PasswordProtectionEnable, &QCheckBox::clicked, this,
            [this] { GuardedCall([this] { CheckBox_PasswordProtectionEnableClick(); }); });
    connect(BitBtn_ChangePassword, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { BitBtn_ChangePasswordClick(); }); });
}

void TFrame_ViewProject::BuildSystemConfiguration(QWidget* parent) {
    GroupBox10 = MakeControl<QGroupBox>(parent, QStringLiteral("GroupBox10"), {8, 216, 598, 249});
    GroupBox10->setTitle(QStringLiteral("System Configuration"));
    GroupBox10->setMinimumSize(ScaleValue(540), ScaleValue(208));
    Label1 = MakeLabel(GroupBox10, QStringLiteral("Label1"), QStringLiteral("Notes"), 16, 24);
    Memo_ProjectNote =
        MakeControl<QPlainTextEdit>(GroupBox10, QStringLiteral("Memo_ProjectNote"), {16, 44, 566, 189});
    Memo_ProjectNote->setMinimumSize(ScaleValue(500), ScaleValue(70));
    Memo_ProjectNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_ProjectNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines are not wrapped, so they are reached with the horizontal scroll bar.
    Memo_ProjectNote->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_ProjectNote->installEventFilter(this);
    CheckBox_EnableSecurity =
        MakeCheckBox(GroupBox10, QStringLiteral("CheckBox_EnableSecurity"),
                     QStringLiteral("Enable Radio Communication Security"), {16, 180, 233, 17});
    BitBtn_EditSystemAddress = MakeButton(GroupBox10, QStringLiteral("BitBtn_EditSystemAddress"),
                                          QStringLiteral("Edit"), {200, 150, 75, 25});
    BitBtn_EditSecKey = MakeButton(GroupBox10, QStringLiteral("BitBtn_EditSecKey"),
                                   QStringLiteral("Edit Security Key"), {260, 176, 113, 25});
    Label5 = MakeLabel(GroupBox10, QStringLiteral("Label5"), QStringLiteral("System Address"), 16, 154);
    Edit_SpinEdit = MakeControl<TSpinEdit>(GroupBox10, QStringLiteral("Edit_SpinEdit"), {112, 150, 81, 22});
    // These controls share the memo's area: the memo covers 44 to 233 from the top and they lie
    // between 150 and 201. Shown, they would sit over the notes.
    for (QWidget* hidden : std::initializer_list<QWidget*>{CheckBox_EnableSecurity, BitBtn_EditSystemAddress,
                                                           BitBtn_EditSecKey, Label5, Edit_SpinEdit})
        hidden->hide();
}

void TFrame_ViewProject::BeforeCreate() {
    SetSizeControl(Label_Name);
}

QString TFrame_ViewProject::GetUniqueName() {
    // The number is used before it is raised, so the first frame is "ProjectView_0" and the next
    // "ProjectView_1".
    return QStringLiteral("ProjectView_") + QString::number(ProjectViewCounter()++);
}

void TFrame_ViewProject::CreateForObject(QObject* parent, TObject* object) {
    TFrame_View::CreateForObject(parent, object);
    // FProject has to be set before the analyser panel is created and the fields are refreshed, as
    // both steps return early without it.
    FProject = AsProject(object);
    Panel_ProjectInfoTop->hide();
    Panel_InfoBottom->setFrameShape(QFrame::NoFrame);
    // The size from BuildControls becomes the minimum before the panel is aligned, so filling a
    // smaller frame cannot squeeze the controls together.
    Panel_InfoBottom->setMinimumSize(Panel_InfoBottom->size());
    SetAlign(Panel_InfoBottom, TAlign::alClient);
    CreateAnalyserPanel();
    LoadFromObject();
    RefreshAllUpdating();
}

void TFrame_ViewProject::CreateAnalyserPanel() {
    if (!FProject)
        return;
    // Builds the panel inside the project information box, to the right of the name edit.
    FAnalyser = TFrame_View::BuildForObject<TFrame_ViewProjectAnalyserBasic>(GroupBox_ProjectInfo, FProject);
    const QLabel* message = FAnalyser->Label_AbrevMsg;
    // Subtracting the message's own offset puts it level with the "Name" label. With the label at
    // 32 and the message at 6 inside the panel, the panel's top is 26.
    const int messageTop = message ? message->y() : 0;
    // QRect::right() is the last pixel inside, so one is added to get the edge. Unscaled, an edit
    // at 80 with width 217 has right() 296, and the panel starts at 296 + 1 + 20 = 317.
    FAnalyser->move(Edit_ProjectName->geometry().right() + 1 + ScaleValue(kAnalyserGap),
                    Label_Name->y() - messageTop);
    // Qt keeps a child hidden when it is added to a parent that is already visible, until show()
    // is called.
    FAnalyser->show();
}

TXMLProject* TFrame_ViewProject::Document() const {
    return FProject ? FProject->GetXMLProject() : nullptr;
}

void TFrame_ViewProject::RegisterViewedObject() {
    TFrame_View::RegisterViewedObject();
    // The flag keeps a repeated call from registering the frame with the document twice. The
    // document is remembered in FDocument, so that the same object can be found again for
    // unregistering.
    if (TXMLProject* document = Document(); document && !FDocumentWatched) {
        document->ViewRegister().ViewRegister(this);
        FDocument = TObjectRef(document);
        FDocumentWatched = true;
    }
}

void TFrame_ViewProject::UnregisterViewedObjects() {
    if (FDocumentWatched) {
        // Cleared first, so a second call, such as the destructor's after an earlier one, skips
        // the document.
        FDocumentWatched = false;
        // Uses the remembered reference and not Document(), which would ask the project again. A
        // null reference makes the cast give null, and the step is skipped.
        if (auto* document = dynamic_cast<TXMLBase*>(FDocument.Get()))
            document->ViewRegister().ViewUnRegister(this);
    }
    TFrame_View::UnregisterViewedObjects();
}

// ---- refresh ----

void TFrame_ViewProject::RefreshAll() {
    // Depends on a check box alone, so it is set even without a project.
    BitBtn_EditSecKey->setEnabled(CheckBox_EnableSecurity->isChecked());
    if (!FProject)
        return;
    Edit_ProjectName->setText(FProject->Name());
    Memo_ProjectNote->setPlainText(FProject->GetNote());
    RefreshLocation();
    const TXMLProject* document = Document();
    // An encryption mode of 0 counts as unprotected and any other value as protected. A missing
    // document also leaves the box clear.
    CheckBox_PasswordProtectionEnable->setChecked(document && document->GetEncryptionMode() != 0);
    BitBtn_ChangePassword->setEnabled(CheckBox_PasswordProtectionEnable->isChecked());
}

void TFrame_ViewProject::RefreshLocation() {
    const QString fileName = FProject ? FProject->GetFileName() : QString();
    Label_ProjectLocation->setText(fileName);
    // The tool tip repeats the path, so a long one can be read in full when the label is too
    // narrow for it.
    Label_ProjectLocation->setToolTip(fileName);
}

void TFrame_ViewProject::ViewNotify(const TViewNotification& record) {
    if (!FProject)
        return;
    // The second test matters when the reference is empty: a notification without an object would
    // otherwise match null against null.
    if (record.Obj == FDocument.Get() && record.Obj) {
        // The location is not read here but when the posted message reaches event(), after this
        // notification has returned. Other document notifications are dropped.
        if (record.Kind == vnNameChanged)
            PostWindowMessage(this, vnNameChanged);
        return;
    }
    if (record.Obj != FProject)
        return;
    switch (record.Kind) {
    // Reloads all fields, whereas the two cases below touch a single field, so a new name does not
    // overwrite a note still being typed, nor the reverse.
    case vnValueChanged:
        RefreshAllUpdating();
        break;
    case vnNameChanged:
        RunUpdating([this] { Edit_ProjectName->setText(FProject->Name()); });
        break;
    case vnProjectNoteChanged:
        RunUpdating([this] { Memo_ProjectNote->setPlainText(FProject->GetNote()); });
        break;
    default:
        break;
    }
}

bool TFrame_ViewProject::event(QEvent* event) {
    // Receives the message posted by ViewNotify. Returning true marks it as handled; all other
    // events go to the base class.
    if (const TWindowMessageEvent* message = AsWindowMessage(event);
        message && message->Msg() == vnNameChanged) {
        GuardedCall([this] { RunUpdating([this] { RefreshLocation(); }); });
        return true;
    }
    return TFrame_View::event(event);
}

// ---- name and note ----

bool TFrame_ViewProject::eventFilter(QObject* watched, QEvent* event) {
    // For both fields, leaving stores the text and Escape puts the project's value back. Enter
    // stores the name only, so in the memo it still starts a new line.
    if (watched == Edit_ProjectName || watched == Memo_ProjectNote) {
        const bool name = watched == Edit_ProjectName;
        if (event->type() == QEvent::FocusOut && !IsUpdating()) {
            // ApplyName returns a bool and ApplyNote nothing; the cast makes both branches void,
            // as the conditional operator needs. A refused name has already been reported in the
            // bubble hint.
            GuardedCall([this, name] { name ? (void)ApplyName() : ApplyNote(); });
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                // The old text is set under RunUpdating, so restoring it does not count as an
                // edit.
                RunUpdating([this, name] {
                    if (!FProject)
                        return;
                    if (name)
                        Edit_ProjectName->setText(FProject->Name());
                    else
                        Memo_ProjectNote->setPlainText(FProject->GetNote());
                });
                // Returning true swallows the key, so neither the edit nor the base class sees it.
                // The loss of focus, by contrast, is passed on.
                return true;
            }
            if (name && IsEnter(*key)) {
                GuardedCall([this] { (void)ApplyName(); });
                return true;
            }
        }
    }
    return TFrame_View::eventFilter(watched, event);
}

bool TFrame_ViewProject::ApplyName() {
    // True means that nothing stands in the way of leaving the field, which includes having no
    // project or being in a refresh.
    if (!FProject || IsUpdating())
        return true;
    try {
        FProject->Rename(this, Edit_ProjectName->text());
        return true;
    } catch (const EProject& error) {
        // The refused text stays in the edit for correction. Only EProject is handled here; other
        // exceptions go on to the caller.
        ShowBubbleHint(error.Message(), true, kBubbleHeight, kBubbleWidth, Edit_ProjectName);
        return false;
    }
}

void TFrame_ViewProject::ApplyNote() {
    // An unchanged note is not written, so just visiting the memo leaves the project as it was.
    if (FProject && !IsUpdating() && Memo_ProjectNote->toPlainText() != FProject->GetNote())
        FProject->SetNote(Memo_ProjectNote->toPlainText(), this);
}

bool TFrame_ViewProject::CommitFieldEdit() {
    // Only a refused name can give false. The note has no such check, so leaving the memo does not
    // hold the user back.
    if (Edit_ProjectName->hasFocus())
        return ApplyName();
    if (Memo_ProjectNote->hasFocus())
        ApplyNote();
    return true;
}

// ---- password protection ----

void TFrame_ViewProject::SetProtectionBox(bool checked) {
    // The click has already flipped the box when its handler runs, so this puts it into the state
    // that really holds. The blocker silences the box until the lambda ends, and the button is
    // therefore updated by hand afterwards.
    RunUpdating([this, checked] {
        const QSignalBlocker blocker(CheckBox_PasswordProtectionEnable);
        CheckBox_PasswordProtectionEnable->setChecked(checked);
    });
    BitBtn_ChangePassword->setEnabled(CheckBox_PasswordProtectionEnable->isChecked());
}

void TFrame_ViewProject::CommitProtectionChange() {
    // Needs a project; its caller makes sure of that by returning early when Document() is null.
    // The units go into the XML before the commit, which would otherwise be made without their
    // newly saved data.
    if (TUnits* units = FProject->Units())
        units->SaveToXML(true, false);
    FProject->CommitChanges(false, false, this);
}

void TFrame_ViewProject::CheckBox_PasswordProtectionEnableClick() {
    TXMLProject* document = Document();
    if (IsUpdating() || !document)
        return;
    QString password;
    // The box already shows the state the user wants: ticked asks for a new password, cleared asks
    // for the current one.
    if (CheckBox_PasswordProtectionEnable->isChecked()) {
        if (TUiServices::Instance().PasswordPrompt(QStringLiteral("Enter New Password"), PasswordMinLength,
                                                   PasswordMaxLength, true, password) != mrOk) {
            // Cancelled, so the tick is taken back and the document stays unprotected.
            SetProtectionBox(false);
            return;
        }
        document->SetPassword(password);
    } else {
        // The password is compared only after the prompt was confirmed. Cancelling and entering a
        // wrong password both end here with the box ticked again and the protection kept.
        if (TUiServices::Instance().PasswordPrompt(QStringLiteral("Enter Current Password"),
                                                   PasswordMinLength, PasswordMaxLength, false,
                                                   password) != mrOk ||
            password != document->GetPassword()) {
            SetProtectionBox(true);
            return;
        }
        document->ClearPassword();
    }
    // The box is set from the document's mode and not from the click, so it shows what the change
    // actually led to.
    SetProtectionBox(document->GetEncryptionMode() != 0);
    CommitProtectionChange();
}

void TFrame_ViewProject::BitBtn_ChangePasswordClick() {
    TXMLProject* document = Document();
    if (!document)
        return;
    QString password;
    if (TUiServices::Instance().PasswordPrompt(QStringLiteral("Enter Current Password"), PasswordMinLength,
                                               PasswordMaxLength, false, password) != mrOk)
        return;
    // The current password must match before a new one is asked for. A mismatch is reported and
    // ends the change, with the old password still in force.
    if (password != document->GetPassword()) {
        TUiServices::Instance().ShowError(QStringLiteral("Password Incorrect"));
        return;
    }
    if (TUiServices::Instance().PasswordPrompt(QStringLiteral("Enter New Password"), PasswordMinLength,
                                               PasswordMaxLength, true, password) != mrOk)
        return;
    document->SetPassword(password);
    // Protection itself is not switched here, so the units are not saved again as in
    // CommitProtectionChange.
    FProject->CommitChanges(false, false, this);
}

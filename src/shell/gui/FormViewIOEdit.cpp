/*
 * Edits the settings of an I/O point in a dialog whose panels depend on the kind of point.
 * Creating the form for an object takes the point's edit flags, which show or hide the panels and
 * build the scaling and setpoint editors; showing the form then loads the values. Apply first
 * reads the entries into members and checks them, and only then writes them, lets the two editors
 * write theirs and commits the point. A snapshot taken before the first write puts the fields back
 * when a later step fails. The typed pointers set by ObjectAssigned all refer to one object, and a
 * null one means that the object is not of that kind.
 */
#include "FormViewIOEdit.h"

#include "FrameViewIOScalingEdit3.h"
#include "FrameViewIOSetpointParamEdit.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/FixedFormats.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/FieldListDynamic.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"
#include "project/IOAnalogueObject.h"
#include "project/IOsObject.h"
#include "views/DialogControls.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewIOEdit, TForm_View)

namespace {

constexpr int kIOEditClientWidth = 321;
constexpr int kIOEditRowHeight = 33;
constexpr int kIOEditButtonHeight = 25;
constexpr int kIOEditButtonWidth = 75;
constexpr int kIOEditGroupMargin = 8;
constexpr int kIOEditGroupTitle = 18;
// Seconds put in the edit when Disable is cleared and the point has no positive time of its own.
constexpr std::int32_t kIOEditFailSafeEnableTime = 120;
constexpr std::uint32_t kIOEditNameBit = 0x2;
// A mask of four bits, 0x4 to 0x20; one of them is enough to show the scaling pane.
constexpr std::uint32_t kIOEditScalingBits = 0x3C;
constexpr std::uint32_t kIOEditFailSafeTimeBit = 0x400;
constexpr std::uint32_t kIOEditFailSafeValueBit = 0x800;
constexpr std::uint32_t kIOEditFailSafeStateBit = 0x1000;
constexpr std::uint32_t kIOEditFilterTimeBit = 0x2000;
// Four bits again, 0x4000 to 0x20000; the next one, 0x40000, belongs to the debounce time.
constexpr std::uint32_t kIOEditSetPointBits = 0x3C000;
constexpr std::uint32_t kIOEditDebounceTimeBit = 0x40000;
constexpr std::uint32_t kIOEditUpdateTimeBit = 0x80000;

QFrame* MakeIOEditPanel(QWidget* parent, const QString& name, int height) {
    auto* panel = MakeControl<QFrame>(parent, name, {0, 0, kIOEditClientWidth, height});
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

// A row of caption, edit and units label on its own panel.
QFrame* MakeIOEditRow(QWidget* parent, const QString& key, const QString& caption, QLabel*& label,
                      QLineEdit*& edit, QLabel*& units) {
    // The key names the controls: "FilterTime" gives Panel_FilterTime, Label_FilterTime,
    // Edit_FilterTime and Label_FilterTimeUnits. The three references are the form's own members,
    // set here.
    QFrame* panel = MakeIOEditPanel(parent, "Panel_" + key, kIOEditRowHeight);
    label = MakeLabel(panel, "Label_" + key, caption, 8, 12);
    edit = MakeControl<QLineEdit>(panel, "Edit_" + key, {112, 8, 73, 21});
    units = MakeLabel(panel, "Label_" + key + "Units", QString(), 192, 12);
    return panel;
}

// The values of a point's fields with their change tags, put back when a write fails halfway.
class TIOEditFieldSnapshot {
public:
    // Has to be made before the first write, since it records what the fields hold at this moment.
    // A point without a field list gives a snapshot of its own tags only.
    explicit TIOEditFieldSnapshot(TIO& point) : FPoint(point), FPointTags(point.ModTags()) {
        TFieldListDynamic* fields = point.FieldList();
        for (int i = 0; fields && i < fields->Count(); ++i)
            if (TFieldDynamic* field = fields->GetField(i))
                FFields.append({field, field->GetAsVariant(), field->ModTags()});
    }
    // The values and tags back in the fields, the point and its project element.
    void Restore() noexcept {
        // Nothing may escape from here: the function is noexcept, and ApplyInput calls it while
        // handling an exception that it then throws on.
        GuardedCall([this] {
            for (const TFieldState& state : FFields) {
                // The value goes back before the tags, so that a tag set by this very write does
                // not stay behind.
                state.Field->SetAsVariant(state.Value);
                RestoreTags(*state.Field, state.Tags);
            }
            // The point's own tags follow those of the fields, which undoes whatever the field
            // writes did to them. Saving to the project comes last, when values and tags are back.
            RestoreTags(FPoint, FPointTags);
            FPoint.SaveToProject(true, false);
        });
    }

private:
    // The field pointer is borrowed, like the reference to the point, so a snapshot must not
    // outlive its point.
    struct TFieldState {
        TFieldDynamic* Field;
        Variant Value;
        TStringArray Tags;
    };
    static void RestoreTags(TObjectBasic& object, const TStringArray& tags) {
        if (object.ModTags() == tags)
            return;
        // Clearing first drops the tags added since the snapshot; adding the old ones alone would
        // leave those in place.
        object.ClearModTags(false, false);
        for (const QString& tag : tags)
            object.AddModTag(tag, false, false);
    }

    TIO& FPoint;
    TStringArray FPointTags;
    QList<TFieldState> FFields;
};

} // namespace

// ---- range-checked number entry ----

bool StrToIntChecked(const QString& text, const QString& invalidMessage, const QString& rangeMessage,
                     bool showMessage, QString& message, std::int32_t& value, const TIntRange& limits) {
    // The message is also the result: empty means valid. With limits 1 to 60, "abc" gives the
    // invalid message, "75" the range message, and " 15 " is trimmed and accepted. After a range
    // error value already holds the 75, so callers must go by the returned bool.
    message.clear();
    if (!TryStrToInt(Trim(text), value))
        message = invalidMessage;
    else if (value < limits.Min || value > limits.Max)
        message = rangeMessage;
    if (!message.isEmpty() && showMessage)
        ShowErrorBox(message);
    return message.isEmpty();
}

bool StrToFloatChecked(const QString& text, const QString& invalidMessage, const QString& rangeMessage,
                       bool showMessage, QString& message, double& value, const TDoubleRange& limits) {
    message.clear();
    // Read with the local format settings, as the user types it. The lower limit is tested as a
    // negated comparison because each comparison with NaN is false; NaN is thereby refused as out
    // of range.
    if (!TryStrToFloat(Trim(text), value, LocalFormatSettings()))
        message = invalidMessage;
    else if (!(limits.Min <= value) || value > limits.Max)
        message = rangeMessage;
    if (!message.isEmpty() && showMessage)
        ShowErrorBox(message);
    return message.isEmpty();
}

// Limits of 0 and 60 with the units "Sec" add " (0 to 60 Sec)" to the message; without units the
// last blank is left out too.
QString WithRange(const QString& message, const TDoubleRange& limits, const QString& units) {
    return message + " (" + FloatToStrPrecision(15, limits.Min) + " to " +
           FloatToStrPrecision(15, limits.Max) + (units.isEmpty() ? QString() : " " + units) + ")";
}

QString WithRange(const QString& message, const TIntRange& limits, const QString& units) {
    // A double holds each 32-bit integer exactly, so the limits read the same after the
    // conversion.
    return WithRange(message, TDoubleRange{double(limits.Min), double(limits.Max), double(limits.Default)},
                     units);
}

// ---- construction ----

TForm_ViewIOEdit::TForm_ViewIOEdit() {
    // No object is known yet: the form is built with its controls, and CreateForObject or
    // CreateForObjects chooses the panels later.
    BuildControls();
}

void TForm_ViewIOEdit::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewIOEdit"));
    setWindowTitle(QStringLiteral("IO Edit"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Panel_Description = MakeIOEditPanel(this, QStringLiteral("Panel_Description"), 25);
    Label_Decription = MakeLabel(Panel_Description, QStringLiteral("Label_Decription"), QString(), 8, 6);
    Panel_Description->hide();
    Panel_Name = MakeIOEditPanel(this, QStringLiteral("Panel_Name"), kIOEditRowHeight);
    Label_Name = MakeLabel(Panel_Name, QStringLiteral("Label_Name"), QStringLiteral("Name"), 8, 12);
    Edit_Name = MakeControl<QLineEdit>(Panel_Name, QStringLiteral("Edit_Name"), {112, 8, 193, 21});
    Edit_Name->setMaxLength(30);
    BuildTimePanels();
    BuildFailSafePanels();
    BuildPanePanels();
    BuildButtons();
    // Needs the panels, the group boxes and the buttons, so it comes after the four build steps.
    LayoutPanels();
    Loaded();
}

void TForm_ViewIOEdit::BuildTimePanels() {
    // The units labels start empty and get their text in RefreshForm.
    Panel_UpdateTime = MakeIOEditRow(this, QStringLiteral("UpdateTime"), QStringLiteral("Update Time"),
                                     Label_UpdateTime, Edit_UpdateTime, Label_UpdateTimeUnits);
    Panel_DebounceTime = MakeIOEditRow(this, QStringLiteral("DebounceTime"), QStringLiteral("Debounce Time"),
                                       Label_DebounceTime, Edit_DebounceTime, Label_DebounceTimeUnits);
    Panel_FilterTime = MakeIOEditRow(this, QStringLiteral("FilterTime"), QStringLiteral("Filter Time"),
                                     Label_FilterTime, Edit_FilterTime, Label_FilterTimeUnits);
}

void TForm_ViewIOEdit::BuildFailSafePanels() {
    Panel_FailSafeTime = MakeIOEditRow(this, QStringLiteral("FailSafeTime"), QStringLiteral("Fail-safe Time"),
                                       Label_FailSafeTime, Edit_FailSafeTime, Label_FailSafeTimeUnits);
    CheckBox_FailSafeDisable = MakeCheckBox(Panel_FailSafeTime, QStringLiteral("CheckBox_FailSafeDisable"),
                                            QStringLiteral("Disable"), {232, 10, 73, 17});
    Panel_FailSafeValue =
        MakeIOEditRow(this, QStringLiteral("FailSafeValue"), QStringLiteral("Fail-safe Value"),
                      Label_FailSafeValue, Edit_FailSafeValue, Label_FailSafeValueUnits);
    Panel_FailSafeState = MakeIOEditPanel(this, QStringLiteral("Panel_FailSafeState"), 49);
    RadioGroup_FailSafeState = MakeControl<QGroupBox>(
        Panel_FailSafeState, QStringLiteral("RadioGroup_FailSafeState"), {8, 2, 297, 43});
    RadioGroup_FailSafeState->setTitle(QStringLiteral("Fail-Safe State"));
    // Both buttons have the group box as parent, which makes them exclude each other.
    RadioButton_FailSafeOn = MakeControl<QRadioButton>(
        RadioGroup_FailSafeState, QStringLiteral("RadioButton_FailSafeOn"), {16, 18, 120, 17});
    RadioButton_FailSafeOn->setText(QStringLiteral("On"));
    RadioButton_FailSafeOff = MakeControl<QRadioButton>(
        RadioGroup_FailSafeState, QStringLiteral("RadioButton_FailSafeOff"), {160, 18, 120, 17});
    RadioButton_FailSafeOff->setText(QStringLiteral("Off"));
    // toggled is also sent when the code sets the box, as RefreshFailSafe does; the handler sorts
    // that out with IsUpdating.
    connect(CheckBox_FailSafeDisable, &QCheckBox::toggled, this,
            Guarded([this] { CheckBox_FailSafeDisableClick(); }));
}

// Both panes start with no height. ShowScalingEditor and ShowSetpointEditor give the panels the
// height of the editor they build.
void TForm_ViewIOEdit::BuildPanePanels() {
    Panel_Scaling = MakeIOEditPanel(this, QStringLiteral("Panel_Scaling"), 0);
    GroupBox_Scaling =
        MakeControl<QGroupBox>(Panel_Scaling, QStringLiteral("GroupBox_Scaling"), {8, 0, 305, 0});
    GroupBox_Scaling->setTitle(QStringLiteral("Scaling"));
    Panel_SetPoint = MakeIOEditPanel(this, QStringLiteral("Panel_SetPoint"), 0);
    GroupBox_Setpoint =
        MakeControl<QGroupBox>(Panel_SetPoint, QStringLiteral("GroupBox_Setpoint"), {8, 0, 305, 0});
    GroupBox_Setpoint->setTitle(QStringLiteral("Setpoint"));
}

void TForm_ViewIOEdit::BuildButtons() {
    Panel_Bottom = MakeIOEditPanel(this, QStringLiteral("Panel_Bottom"), 2 * kIOEditButtonHeight);
    // The left edge is 0 for now; LayoutPanels places both buttons once the width is known.
    BitBtn_OK = MakeControl<QPushButton>(Panel_Bottom, QStringLiteral("BitBtn_OK"),
                                         {0, 12, kIOEditButtonWidth, kIOEditButtonHeight});
    BitBtn_OK->setText(QStringLiteral("Apply"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = MakeControl<QPushButton>(Panel_Bottom, QStringLiteral("BitBtn_Cancel"),
                                             {0, 12, kIOEditButtonWidth, kIOEditButtonHeight});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    // Only Cancel closes the form by itself. Apply gets no modal result, because BitBtn_OKClick
    // may close the form only after the input has been written.
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
}

void TForm_ViewIOEdit::CreateForObject(QObject* parent, TObject* object) {
    // The base class goes first: TakePointFlags reads the object that it stores.
    TForm_View::CreateForObject(parent, object);
    setWindowTitle(QStringLiteral("IO Edit"));
    TakePointFlags();
}

void TForm_ViewIOEdit::CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object,
                                        TObject* container) {
    TForm_View::CreateForObjects(parent, objects, object, container);
    setWindowTitle(QStringLiteral("IO Edit"));
    TakePointFlags();
}

void TForm_ViewIOEdit::TakePointFlags() {
    // Called here so that FIO belongs to the new object before its flags are read. Without a point
    // the panels stay as they were.
    ObjectAssigned();
    if (FIO)
        SetPanelFlags(FIO->GetEditFlags());
}

// The order is the order on the form from top to bottom, so the button panel has to stay last. A
// new panel must be listed here to be placed.
QList<QFrame*> TForm_ViewIOEdit::Panels() const {
    return {Panel_Description, Panel_Name,         Panel_UpdateTime,    Panel_DebounceTime,
            Panel_FilterTime,  Panel_FailSafeTime, Panel_FailSafeValue, Panel_FailSafeState,
            Panel_Scaling,     Panel_SetPoint,     Panel_Bottom};
}

// ---- panels ----

void TForm_ViewIOEdit::SetPanelFlags(std::uint32_t flags) {
    FPanelFlags = flags;
    Panel_Description->hide();
    // A name belongs to one point, so it is not offered for two or more. The test also passes for
    // an empty list, where the form has a single object or none.
    Panel_Name->setVisible((flags & kIOEditNameBit) != 0 && Objs().size() < 2);
    Panel_UpdateTime->setVisible((flags & kIOEditUpdateTimeBit) != 0);
    Panel_DebounceTime->setVisible((flags & kIOEditDebounceTimeBit) != 0);
    Panel_FilterTime->setVisible((flags & kIOEditFilterTimeBit) != 0);
    Panel_FailSafeTime->setVisible((flags & kIOEditFailSafeTimeBit) != 0);
    Panel_FailSafeValue->setVisible((flags & kIOEditFailSafeValueBit) != 0);
    Panel_FailSafeState->setVisible((flags & kIOEditFailSafeStateBit) != 0);
    // The editors come before the layout, which takes its width and the pane heights from them.
    ShowScalingEditor((flags & kIOEditScalingBits) != 0);
    ShowSetpointEditor((flags & kIOEditSetPointBits) != 0);
    LayoutPanels();
}

// Builds a new editor on each call, for the objects the form has now. Other methods take a null
// FScalingEditor to mean that there is no scaling to edit, so the pointer is cleared as soon as
// the old editor is deleted.
void TForm_ViewIOEdit::ShowScalingEditor(bool show) {
    Panel_Scaling->setVisible(show);
    delete FScalingEditor;
    FScalingEditor = nullptr;
    if (!show)
        return;
    FScalingEditor = TFrame_View::BuildForObjects<TFrame_ViewIOScalingEdit3>(GroupBox_Scaling, Objs(), Obj());
    FScalingEditor->move(ScaleValue(4), ScaleValue(kIOEditGroupTitle));
    // Each change in the editor decides anew whether Apply is enabled.
    FScalingEditor->SetOnChange([this] { UpdateApply(); });
    // Room for the box's title above the editor and a margin below: at a scale of 1, an editor 200
    // high gives a panel of 226.
    Panel_Scaling->resize(Panel_Scaling->width(),
                          FScalingEditor->height() + ScaleValue(kIOEditGroupTitle + kIOEditGroupMargin));
}

// Works like ShowScalingEditor but sets no change handler: setpoint input is checked when Apply is
// pressed and does not disable the button.
void TForm_ViewIOEdit::ShowSetpointEditor(bool show) {
    Panel_SetPoint->setVisible(show);
    delete FSetpointEditor;
    FSetpointEditor = nullptr;
    if (!show)
        return;
    FSetpointEditor =
        TFrame_View::BuildForObjects<TFrame_ViewIOSetpointParamEdit>(GroupBox_Setpoint, Objs(), Obj());
    FSetpointEditor->move(ScaleValue(4), ScaleValue(kIOEditGroupTitle));
    Panel_SetPoint->resize(Panel_SetPoint->width(),
                           FSetpointEditor->height() + ScaleValue(kIOEditGroupTitle + kIOEditGroupMargin));
}

void TForm_ViewIOEdit::LayoutPanels() {
    // The form is widened for an editor that does not fit. At a scale of 1 an editor 320 wide
    // needs 320 + 24 = 344, which is more than 321; one of 290 needs 314 and leaves the width at
    // 321.
    int width = ScaleValue(kIOEditClientWidth);
    for (const QWidget* pane :
         {static_cast<QWidget*>(FScalingEditor), static_cast<QWidget*>(FSetpointEditor)})
        if (pane)
            width = std::max(width, pane->width() + ScaleValue(2 * kIOEditGroupMargin + 8));
    int top = 0;
    // Hidden panels take no room. With the name, the filter time and the buttons shown, the
    // heights 33, 33 and 50 put the tops at 0, 33 and 66 and make the form 116 high at a scale of
    // 1.
    for (QFrame* panel : Panels()) {
        if (!Shown(panel))
            continue;
        panel->setGeometry(0, top, width, panel->height());
        top += panel->height();
    }
    // Follows the loop because the boxes take their height from the panels around them.
    for (QGroupBox* box : {GroupBox_Scaling, GroupBox_Setpoint})
        box->setGeometry(ScaleValue(kIOEditGroupMargin), 0, width - ScaleValue(2 * kIOEditGroupMargin),
                         box->parentWidget()->height() - ScaleValue(4));
    // Placed from the right edge, Cancel first since the other button is measured from it: for a
    // width of 321 at a scale of 1, Cancel is at 230 and Apply at 147.
    BitBtn_Cancel->move(width - ScaleValue(kIOEditButtonWidth + 16), BitBtn_Cancel->y());
    BitBtn_OK->move(BitBtn_Cancel->x() - ScaleValue(kIOEditButtonWidth + 8), BitBtn_OK->y());
    SetClientSize(width, top);
    // The user cannot resize the form; only another layout changes its size.
    setFixedSize(width, top);
}

bool TForm_ViewIOEdit::Shown(const QFrame* panel) {
    // isHidden tells whether the panel itself was hidden. isVisible would be false for each panel
    // until the form is on the screen, and the layout already runs in the constructor.
    return !panel->isHidden();
}

// ---- loading ----

void TForm_ViewIOEdit::showEvent(QShowEvent* event) {
    TForm_View::showEvent(event);
    GuardedCall([this] { FormShow(); });
}

// Loads from the object on each show, so input left from an earlier show without being applied is
// replaced.
void TForm_ViewIOEdit::FormShow() {
    SetLabelText(Label_FailSafeTimeUnits, QString());
    LoadFromObject();
    // Typing replaces the name rather than adding to it.
    if (Shown(Panel_Name)) {
        Edit_Name->setFocus();
        Edit_Name->selectAll();
    }
}

void TForm_ViewIOEdit::ObjectAssigned() {
    TForm_View::ObjectAssigned();
    // The current object, else the first of the list, else null, in which case the form has no
    // point to load or write.
    TObject* object = Obj() ? Obj() : (Objs().isEmpty() ? nullptr : Objs().first());
    FIO = AsIO(object);
    FIODin = AsIODin(object);
    FIODot = AsIODot(object);
    FIOAot = AsIOAot(object);
    FIOAin = AsIOAin(object);
    FIOAnalogue = AsIOAnalogue(object);
    FIOPot = AsIOPot(object);
}

void TForm_ViewIOEdit::LoadFromObject() {
    TForm_View::LoadFromObject();
    ObjectAssigned();
    // While this runs IsUpdating is true, which keeps the Disable box's handler from overwriting
    // the time being loaded.
    RunUpdating([this] { RefreshForm(); });
}

// A value is loaded only when its panel is shown and the point is of the kind that has it.
// WriteValues tests the same pairs for the times, so an edit that was not filled is not written
// back.
void TForm_ViewIOEdit::RefreshForm() {
    if (Shown(Panel_Name) && FIO)
        Edit_Name->setText(FIO->GetName());
    if (Shown(Panel_DebounceTime) && FIODin) {
        Edit_DebounceTime->setText(FloatToStrPrecision(15, FIODin->GetDebounceTime()));
        SetLabelText(Label_DebounceTimeUnits, QStringLiteral("Sec"));
    }
    if (Shown(Panel_UpdateTime) && FIOPot) {
        Edit_UpdateTime->setText(IntToStr(FIOPot->GetUpdateTime()));
        SetLabelText(Label_UpdateTimeUnits, QStringLiteral("Sec"));
    }
    if (Shown(Panel_FilterTime) && FIOAin) {
        Edit_FilterTime->setText(FloatToStrPrecision(15, FIOAin->GetFilterTime()));
        SetLabelText(Label_FilterTimeUnits, QStringLiteral("Sec"));
    }
    RefreshFailSafe();
    if (FScalingEditor)
        FScalingEditor->RefreshAllUpdating();
    if (FSetpointEditor)
        FSetpointEditor->RefreshAllUpdating();
    // Last, because it asks the scaling editor whether the values just loaded are valid.
    UpdateApply();
}

void TForm_ViewIOEdit::RefreshFailSafe() {
    if (Shown(Panel_FailSafeTime) && (FIODot || FIOAot)) {
        const std::int32_t time = FIODot ? FIODot->GetFailSafeTime() : FIOAot->GetFailSafeTime();
        // A time below 1 stands for a disabled fail-safe: 0 and -1 both show "0" with the box
        // checked, while 45 shows "45" with the edit enabled.
        const bool disabled = time < 1;
        Edit_FailSafeTime->setText(disabled ? QStringLiteral("0") : IntToStr(time));
        EnableFailSafeTime(!disabled);
        CheckBox_FailSafeDisable->setChecked(disabled);
        SetLabelText(Label_FailSafeTimeUnits, QStringLiteral("Sec"));
        // The state of a digital output is loaded along with its time, just as WriteValues writes
        // the two together.
        if (FIODot) {
            RadioButton_FailSafeOn->setChecked(FIODot->GetFailSafeState());
            RadioButton_FailSafeOff->setChecked(!FIODot->GetFailSafeState());
        }
    }
    if (Shown(Panel_FailSafeValue) && FIOAot) {
        Edit_FailSafeValue->setText(FloatToStrPrecision(15, FIOAot->GetFailSafeValue()));
        SetLabelText(Label_FailSafeValueUnits, FIOAot->Units());
    }
}

// Leaves the Disable box itself alone, so that it can still be cleared.
void TForm_ViewIOEdit::EnableFailSafeTime(bool enabled) {
    Edit_FailSafeTime->setEnabled(enabled);
    Label_FailSafeTime->setEnabled(enabled);
    Label_FailSafeTimeUnits->setEnabled(enabled);
}

void TForm_ViewIOEdit::UpdateApply() {
    // Without a scaling editor the button is enabled; the other entries are checked only when it
    // is pressed.
    BitBtn_OK->setEnabled(!FScalingEditor || FScalingEditor->IsValid());
}

void TForm_ViewIOEdit::CheckBox_FailSafeDisableClick() {
    // The box was set by the code while loading, and the time shown is already the right one.
    if (IsUpdating())
        return;
    if (CheckBox_FailSafeDisable->isChecked()) {
        Edit_FailSafeTime->setText(QStringLiteral("0"));
        EnableFailSafeTime(false);
        return;
    }
    // Goes back to the point's stored time and not to what was typed before the box was checked: a
    // stored 45 shows 45 again, a stored 0 gives 120.
    const std::int32_t stored = FIODot ? FIODot->GetFailSafeTime() : FIOAot ? FIOAot->GetFailSafeTime() : 0;
    Edit_FailSafeTime->setText(IntToStr(stored > 0 ? stored : kIOEditFailSafeEnableTime));
    EnableFailSafeTime(true);
}

// ---- validation ----

bool TForm_ViewIOEdit::ValidateName() {
    QString message;
    bool valid = false;
    try {
        // Relies on FIO being set, which ValidateInput tests first. An exception counts as a
        // refused name, and its text becomes the message.
        valid = FIO->ValidateName(Edit_Name->text(), message);
    } catch (const std::exception& e) {
        message = ExceptionMessage(e);
    }
    if (!valid)
        ShowErrorBox(message);
    return valid;
}

// Parses into FFailSafeTime and FFailSafeValue, which WriteValues uses afterwards. The limits come
// from the point, so they can differ from one point to another.
bool TForm_ViewIOEdit::ValidateFailSafe(bool showMessages) {
    const QString invalidTime = QStringLiteral("Invalid Fail-Safe Time");
    const QString timeRange = QStringLiteral("The fail-safe time is outside the valid range");
    const QString seconds = QStringLiteral("Sec");
    QString message;
    if (FIOAot) {
        const TIntRange timeLimits = FIOAot->GetFailSafeTimeLimits();
        const TDoubleRange valueRange = FIOAot->GetFailSafeValueRange();
        // An analogue output needs both a time and a value. The second is not looked at when the
        // first fails, so the user gets one message at a time.
        return StrToIntChecked(Edit_FailSafeTime->text(), invalidTime,
                               WithRange(timeRange, timeLimits, seconds), showMessages, message,
                               FFailSafeTime, timeLimits) &&
               StrToFloatChecked(Edit_FailSafeValue->text(), QStringLiteral("Invalid Fail-Safe Value"),
                                 WithRange(QStringLiteral("The Fail-Safe Value is outside the valid range"),
                                           valueRange, FIOAot->Units()),
                                 showMessages, message, FFailSafeValue, valueRange);
    }
    if (FIODot) {
        const TIntRange timeLimits = FIODot->GetFailSafeLimits();
        return StrToIntChecked(Edit_FailSafeTime->text(), invalidTime,
                               WithRange(timeRange, timeLimits, seconds), showMessages, message,
                               FFailSafeTime, timeLimits);
    }
    // Neither kind of output, so there is nothing to check.
    return true;
}

// Stops at the first entry that fails, in the order of the panels from name to setpoint, with
// scaling at the end. True means that the members hold checked values and that FIO is not null,
// which ApplyInput depends on.
bool TForm_ViewIOEdit::ValidateInput(bool showMessages) {
    // For the times, -1 stands for "not read" and WriteValues passes over it, so a time left from
    // an earlier attempt is not written.
    FUpdateTime = -1;
    FFailSafeTime = -1;
    FDebounceTime = -1.0;
    FFilterTime = -1.0;
    FFailSafeValue = -1.0;
    if (!FIO)
        return false;
    if (Shown(Panel_Name) && !ValidateName())
        return false;
    QString message;
    const QString seconds = QStringLiteral("Sec");
    if (Shown(Panel_UpdateTime) && FIOPot &&
        !StrToIntChecked(Edit_UpdateTime->text(), QStringLiteral("Invalid Update Time"),
                         WithRange(QStringLiteral("The update time is outside the valid range"),
                                   FIOPot->GetUpdateTimeLimits(), seconds),
                         showMessages, message, FUpdateTime, FIOPot->GetUpdateTimeLimits()))
        return false;
    if (Shown(Panel_DebounceTime) && FIODin &&
        !StrToFloatChecked(Edit_DebounceTime->text(), QStringLiteral("Invalid Debounce Time"),
                           WithRange(QStringLiteral("The debounce time is outside the valid range"),
                                     FIODin->GetDebounceLimits(), seconds),
                           showMessages, message, FDebounceTime, FIODin->GetDebounceLimits()))
        return false;
    if (Shown(Panel_FilterTime) && FIOAin &&
        !StrToFloatChecked(Edit_FilterTime->text(), QStringLiteral("Invalid Filter Time"),
                           WithRange(QStringLiteral("The filter time is outside the valid range"),
                                     FIOAin->GetFilterTimeLimits(), seconds),
                           showMessages, message, FFilterTime, FIOAin->GetFilterTimeLimits()))
        return false;
    if (Shown(Panel_FailSafeTime) && !ValidateFailSafe(showMessages))
        return false;
    if (Shown(Panel_SetPoint) && FIOAin && FSetpointEditor && !FSetpointEditor->ValidateInput(showMessages))
        return false;
    // Negated as a whole: without a scaling pane to check the input is valid.
    return !(Shown(Panel_Scaling) && FIOAnalogue && FScalingEditor &&
             !FScalingEditor->ValidateInput(showMessages));
}

// Asks the scaling editor whether its write would be accepted. ApplyInput does this before it
// writes, so a refusal needs nothing put back.
bool TForm_ViewIOEdit::CheckPaneWrites() {
    if (!Shown(Panel_Scaling) || !FIOAnalogue || !FScalingEditor)
        return true;
    QString message;
    if (FScalingEditor->CheckWrite(message))
        return true;
    // The editor may refuse without a text, and then no box is shown.
    if (!message.isEmpty())
        ShowErrorBox(message);
    return false;
}

// ---- applying ----

void TForm_ViewIOEdit::WriteValues() {
    // Zero passes as a real time; only the -1 from ValidateInput is left out. A setter that throws
    // leaves the earlier ones written, which ApplyInput's snapshot undoes.
    if (Shown(Panel_UpdateTime) && FIOPot && FUpdateTime >= 0)
        FIOPot->SetUpdateTime(FUpdateTime);
    if (Shown(Panel_DebounceTime) && FIODin && FDebounceTime > -1)
        FIODin->SetDebounceTime(FDebounceTime);
    if (Shown(Panel_FilterTime) && FIOAin && FFilterTime > -1)
        FIOAin->SetFilterTime(FFilterTime);
    if (Shown(Panel_FailSafeTime) && FIOAot) {
        if (FFailSafeTime >= 0)
            FIOAot->SetFailSafeTime(FFailSafeTime);
        if (FFailSafeValue > -1)
            FIOAot->SetFailSafeValue(FFailSafeValue);
    }
    if (Shown(Panel_FailSafeTime) && FIODot && FFailSafeTime >= 0) {
        FIODot->SetFailSafeTime(FFailSafeTime);
        // Any choice other than On is written as off.
        FIODot->SetFailSafeState(RadioButton_FailSafeOn->isChecked());
    }
}

// Either the whole input reaches the point or its fields are put back. False leaves the form open
// with the input as typed; an exception is passed on after the restore.
bool TForm_ViewIOEdit::ApplyInput() {
    if (!ValidateInput(true) || !CheckPaneWrites())
        return false;
    // FIO can be dereferenced because ValidateInput refuses a null one. The snapshot stands
    // outside the try block so that the handler can reach it.
    TIOEditFieldSnapshot snapshot(*FIO);
    try {
        WriteValues();
        // The setpoint goes before the scaling, and a failure of the first keeps the second from
        // being applied.
        if ((Shown(Panel_SetPoint) && FIOAin && FSetpointEditor && !FSetpointEditor->ApplyInput()) ||
            (Shown(Panel_Scaling) && FIOAnalogue && FScalingEditor && !FScalingEditor->ApplyInput())) {
            snapshot.Restore();
            return false;
        }
        // The name is set through the list that owns the point, by the point's register; a point
        // whose owner is no such list keeps its name.
        if (Shown(Panel_Name))
            if (TIOs* list = AsIOs(FIO->Owner()))
                list->SetRegisterName(FIO->GetRegister(), Edit_Name->text());
        // Committed only after the values, the two editors and the name have been written, so a
        // failed step before it commits nothing from here.
        FIO->CommitChangesEx(true, true, nullptr, true);
    } catch (...) {
        snapshot.Restore();
        // Goes on to the guard around the click handler, so the modal result is not set and the
        // form stays open.
        throw;
    }
    return true;
}

void TForm_ViewIOEdit::BitBtn_OKClick() {
    // A disabled button sends no clicks, so this test matters when the method is called directly.
    if (BitBtn_OK->isEnabled() && ApplyInput())
        SetModalResult(mrOk);
}

/*
 * Builds a dialog's controls from its view definition, stacks them and answers questions about
 * them. BuildFromDefinition settles the objects and the build mode first, then BuildViewControls
 * fills the three control arrays inherited from TForm_ViewCustom, and the layout, validation,
 * value collection, focus and name lookups all work on those arrays. The create overrides empty
 * the arrays before the inherited creation, so that a build running inside it starts from empty
 * arrays and its controls are kept.
 */
#include "FormViewGeneric.h"

#include "FrameViewFieldDynamic.h"
#include "FrameViewGeneric.h"
#include "ScreenScale.h"
#include "ViewBuilder.h"
#include "ViewCommon.h"
#include "foundation/AppStrings.h"

#include <QTabWidget>

#include <algorithm>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewGeneric, TForm_ViewCustom)

namespace {

constexpr int kFormLeft = 20;
constexpr int kFormGap = 10;
constexpr int kFormFirstTop = 20;
constexpr int kExtraWidth = 40;

} // namespace

TForm_ViewGeneric::TForm_ViewGeneric() {
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

TForm_ViewGeneric::~TForm_ViewGeneric() {
    FreeControls(FFieldControls);
    FreeControls(FSubFrames);
    // The QPointer turns null if the page control has already been destroyed, and deleting null
    // does nothing.
    delete FPageControl.data();
}

void TForm_ViewGeneric::ClearControlArrays() {
    // This drops the entries without destroying the controls; freeing them is left to the
    // destructor.
    FFieldControls.clear();
    FTopLevelControls.clear();
    FSubFrames.clear();
}

void TForm_ViewGeneric::CreateForObject(QObject* parent, TObject* object) {
    ClearControlArrays();
    TForm_ViewCustom::CreateForObject(parent, object);
}

void TForm_ViewGeneric::CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object,
                                         TObject* container) {
    ClearControlArrays();
    TForm_ViewCustom::CreateForObjects(parent, objects, object, container);
}

void TForm_ViewGeneric::CreateOwned(QObject* owner, TObject* object, TObject* container) {
    ClearControlArrays();
    TForm_ViewCustom::CreateOwned(owner, object, container);
}

void TForm_ViewGeneric::BuildFromDefinition() {
    // The inherited build is not called, so BindDesignFrames does not run for this form.
    TXMLReferenceFormView* definition = AsXMLReferenceFormView(EffectiveDefinition());
    if (!definition)
        return;
    CreateRecordInfo();
    BindQueryViews();
    // One object edits that object; several are edited together.
    if (!Obj() && Objs().size() == 1) {
        // The lone entry moves into Obj because the build mode below and BuildViewControls both
        // look at Obj. It has to be read before Objs is emptied.
        SetObj(Objs().first());
        SetObjs({});
    }
    // The mode must be set before the caption, since EditNew reads it to choose the suffix.
    SetBuildMode(Obj() ? bmOneObject : Objs().isEmpty() ? bmNewObject : bmSeveralObjects);
    setWindowTitle(definition->Caption() +
                   (EditNew() ? AppStrings().General.NewSuffix : AppStrings().General.EditSuffix));
    for (TXMLReferenceObject* piece : definition->Views())
        BuildViewControls(BuildMode(), false, FPageControl, FSubFrames, FTopLevelControls, FFieldControls,
                          this, this, this, piece, Obj(), List());
    AlignFieldFrameLabels(FTopLevelControls);
    // The form does not get narrower than it is: at a scale of 1, a width of 300 and a widest
    // control reaching 320 give 360, while a width of 500 stays.
    SetClientWidth(std::max(width(), MaxControlWidth(FTopLevelControls) + ScaleValue(kExtraWidth)));
    if (!FTopLevelControls.isEmpty())
        if (QWidget* first = FFieldControls.value(0))
            first->move(first->x(), ScaleValue(kFormFirstTop));
    StackControlsBelow(FTopLevelControls, ScaleValue(kFormLeft), ScaleValue(kFormGap), nullptr);
    // The result is dropped here. The call matters for overrides that act on it, as
    // TForm_ViewGenericEdit does with its "Apply" button.
    SetFieldFramesOnChange(FFieldControls, [this](QObject*) { AllFieldsValid(); });
}

bool TForm_ViewGeneric::AllFieldsValid() {
    // Hidden frames and controls that are not field frames do not count, so a form without field
    // frames is valid.
    for (const QPointer<QWidget>& control : FFieldControls)
        if (TFrame_ViewFieldDynamic* frame = AsFieldFrame(control);
            frame && frame->IsShown() && !frame->IsValid())
            return false;
    return true;
}

void TForm_ViewGeneric::GetFieldValues(TFieldValueArray& values) {
    values = CollectFieldFrameValues(FFieldControls);
}

void TForm_ViewGeneric::ReLayout() {
    UpdateControlsVisibility(FTopLevelControls);
    StackControlsBelow(FTopLevelControls, ScaleValue(kFormLeft), ScaleValue(kFormGap), nullptr);
}

void TForm_ViewGeneric::FocusFirstEditor() {
    for (const QPointer<QWidget>& control : FFieldControls) {
        if (!control)
            continue;
        auto* frame = qobject_cast<TFrame_View*>(control);
        // isVisibleTo asks whether the control would show together with the form, so it also works
        // before the form itself is on screen.
        const bool takesFocus =
            frame ? frame->CanFocusEditor() : control->isEnabled() && control->isVisibleTo(this);
        if (!takesFocus)
            continue;
        try {
            if (frame)
                frame->FocusEditor();
            else
                control->setFocus();
        } catch (...) {
            // A control that cannot take the focus leaves it where it is.
        }
        // The search ends here after a failed attempt too; later controls are not tried.
        return;
    }
}

QWidget* TForm_ViewGeneric::FindTopLevelControl(const QString& name) const {
    return FindControlByName(FTopLevelControls, name);
}

QWidget* TForm_ViewGeneric::FindFieldComponent(const QString& name) const {
    return FindControlByName(FFieldControls, name);
}

QWidget* TForm_ViewGeneric::LastTopLevelControl() const {
    return LastControl(FTopLevelControls);
}

QWidget* TForm_ViewGeneric::WidestTopLevelControl() const {
    return WidestControl(FTopLevelControls);
}

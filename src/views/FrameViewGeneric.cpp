/*
 * Builds and refreshes a frame whose content is listed in its view definition, and adds helpers
 * for arrays of controls and for finding query rows. BuildLayout settles the object, hands each
 * definition piece to BuildViewControls with the frame's control arrays, then stacks and sizes the
 * controls in them and registers the object. The array entries are guarded pointers that turn null
 * when Qt destroys a control, and the helpers pass over those. A notification triggers a refresh,
 * where the refreshed flag decides whether visibility and layout are redone before the values.
 */
#include "FrameViewGeneric.h"

#include "AlignControls.h"
#include "DialogControls.h"
#include "FormViewProjectObject.h"
#include "FrameViewFieldDynamic.h"
#include "ScreenScale.h"
#include "ViewBuilder.h"
#include "ViewCommon.h"
#include "definitions/QueryConfigObjList.h"
#include "foundation/SafeFree.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/FieldDynamic.h"

#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

T_DEFINE_REFERENCE_CLASS(TXMLReferenceFrameViewGeneric, TXMLReferenceFrameView)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewGeneric, TFrame_ViewCustom)

namespace {

// The design of the frame's form.
constexpr int kGenericFrameWidth = 400;
constexpr int kGenericFrameHeight = 300;
constexpr int kTopHeight = 33;
constexpr int kInformationHeight = 25;
constexpr int kGenericLabelLeft = 20;
constexpr int kCaptionTop = 8;
constexpr int kInformationTop = 5;
constexpr int kCaptionPointSize = 12;
// The layout distances.
constexpr int kGenericLeft = 20;
// These distances are unscaled and go through ScaleValue at each use, unlike the form sizes above,
// which the constructor applies as they are.
constexpr int kGenericGap = 10;
constexpr int kGenericFirstTop = 20;
constexpr int kFieldsBottom = 20;

const QColor kBlue(0, 0, 255);

QFrame* MakePanel(QWidget* parent, const QString& name, const QRect& bounds) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(bounds);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

QLabel* MakeBlueLabel(QWidget* parent, const QString& name, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->move(left, top);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kBlue);
    label->setPalette(palette);
    return label;
}

// Casts across to the interface at run time. A null control, or one without the interface, gives
// null, so callers need to test only the result.
IFieldValueControl* AsFieldValueControl(QWidget* control) {
    return dynamic_cast<IFieldValueControl*>(control);
}

// Escapes the characters that would break the query text, including the double quote, because a
// field name is also placed inside a quoted attribute. A name A&B becomes A&amp;B.
QString XmlText(const QString& text) {
    return text.toHtmlEscaped();
}

// The first field of each row from the row on, compared with the wanted value by the function (0 equal,
// positive when the field is greater).
template <class Compare> int FindRow(const TQueryViewBase* query, int firstRow, Compare compare) {
    // A missing query counts as nothing found, and a negative first row starts at 0.
    if (!query)
        return -1;
    for (int row = std::max(firstRow, 0); row < query->GetCount(); ++row) {
        TFieldDynamic* field = query->ItemFieldByIndex(row, 0);
        if (!field)
            continue;
        const int order = compare(*field);
        if (order == 0)
            return row;
        // Stopping here is right only while the rows ascend. Looking for 6 in rows 2, 5, 9 passes
        // 2 and 5, then ends at 9 with -1; in rows 9, 6 it would end at 9 and miss the match.
        if (order > 0)
            return -1;
    }
    return -1;
}

} // namespace

// Members are initialized in the order the header declares them, so each panel must stay declared
// before the label that takes it as parent. The panels are laid end to end: Panel_Fields starts at
// 33 + 25 = 58 and Panel_Body at 58 + 300 / 2 = 208.
TFrame_ViewGeneric::TFrame_ViewGeneric()
    : Panel_Top(MakePanel(this, QStringLiteral("Panel_Top"), QRect(0, 0, kGenericFrameWidth, kTopHeight))),
      Label_Caption(
          MakeBlueLabel(Panel_Top, QStringLiteral("Label_Caption"), kGenericLabelLeft, kCaptionTop)),
      Panel_Information(MakePanel(this, QStringLiteral("Panel_Information"),
                                  QRect(0, kTopHeight, kGenericFrameWidth, kInformationHeight))),
      Label_Information(MakeBlueLabel(Panel_Information, QStringLiteral("Label_Information"),
                                      kGenericLabelLeft, kInformationTop)),
      Panel_Fields(
          MakePanel(this, QStringLiteral("Panel_Fields"),
                    QRect(0, kTopHeight + kInformationHeight, kGenericFrameWidth, kGenericFrameHeight / 2))),
      Panel_Body(MakePanel(this, QStringLiteral("Panel_Body"),
                           QRect(0, kTopHeight + kInformationHeight + kGenericFrameHeight / 2,
                                 kGenericFrameWidth, kGenericFrameHeight / 2))) {
    resize(kGenericFrameWidth, kGenericFrameHeight);
    QFont font(QStringLiteral("Tahoma"), kCaptionPointSize);
    font.setBold(true);
    Label_Caption->setFont(font);
    SetLabelText(Label_Caption, QStringLiteral("Label_Caption"));
    SetLabelText(Label_Information, QStringLiteral("Label_Information"));
    // These three panels stay hidden until the layout has something for them; Panel_Top starts the
    // other way round and is hidden by ShowHeading when there is no heading.
    Panel_Information->setVisible(false);
    Panel_Fields->setVisible(false);
    Panel_Body->setVisible(false);
}

TFrame_ViewGeneric::~TFrame_ViewGeneric() {
    FreeControls(FFieldControls);
    FreeControls(FSubFrames);
    // The guarded pointer reads null if no page control was built or Qt has already destroyed it,
    // and deleting null does nothing.
    delete FPageControl.data();
}

void TFrame_ViewGeneric::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewCustom::CreateForObject(parent, object);
    // Panel_Information and Panel_Fields are aligned later, in BuildLayout, and only when they are
    // shown.
    SetAlign(Panel_Top, TAlign::alTop);
    SetAlign(Panel_Body, TAlign::alClient);
}

void TFrame_ViewGeneric::SetDefinition(TXMLReferenceGUIViewBaseWithOverride* definition) {
    SetEffectiveDefinition(definition);
}

// ---- building ----

void TFrame_ViewGeneric::BuildFromDefinition() {
    TFrame_ViewCustom::BuildFromDefinition();
    BuildLayout();
}

// The heading needs an object as well as a caption, so a frame for a new object hides Panel_Top
// even when its definition has a caption.
void TFrame_ViewGeneric::ShowHeading(const TXMLReferenceFrameView& definition) {
    const bool inProjectWindow = qobject_cast<TForm_ViewProjectObject*>(GetParentForm()) != nullptr;
    if (AsObjectBase(Obj()) && !definition.Caption().isEmpty() && !inProjectWindow)
        SetLabelText(Label_Caption, definition.Caption());
    else
        Panel_Top->setVisible(false);
}

void TFrame_ViewGeneric::BuildLayout() {
    // An object already set wins over the list; otherwise the first entry is taken. The list is
    // emptied either way, so a later build keeps the object chosen here.
    if (!Objects().isEmpty()) {
        if (!Obj())
            SetObj(Objects().first());
        SetObjects({});
    }
    TXMLReferenceFrameView* definition = AsXMLReferenceFrameView(EffectiveDefinition());
    // Without a frame view definition nothing is built or registered, though an object taken from
    // the list above stays set.
    if (!definition)
        return;
    TObjectBase* object = AsObjectBase(Obj());
    TObjectListBase* list = AsObjectListBase(Container());
    ShowHeading(*definition);
    FPageControlsOn = definition->UsesPageControls();
    // The object decides the mode: with none, the pieces are built for a new object, and the
    // container is passed along as its list.
    SetBuildMode(object ? bmOneObject : bmNewObject);
    for (TXMLReferenceObject* piece : definition->Views())
        BuildViewControls(BuildMode(), FPageControlsOn, FPageControl, FSubFrames, FTopLevelControls,
                          FFieldControls, Panel_Body, Panel_Fields, this, piece, object, list);
    AlignFieldFrameLabels(FTopLevelControls);
    // The control moved is the first field control, not the first top-level one. Taking it with
    // value(0) gives null for an empty array, so nothing moves in that case.
    if (!FTopLevelControls.isEmpty())
        if (QWidget* first = FFieldControls.value(0))
            first->move(first->x(), ScaleValue(kGenericFirstTop));
    SetLabelText(Label_Information, definition->InfoText());
    if (!definition->InfoText().isEmpty()) {
        Panel_Information->setVisible(true);
        SetAlign(Panel_Information, TAlign::alTop);
    }
    // Stacking must come before FitPanelFields, which reads the position of the last control to
    // find the panel's height.
    StackControls(FTopLevelControls, ScaleValue(kGenericLeft), ScaleValue(kGenericGap));
    if (!FTopLevelControls.isEmpty()) {
        FitPanelFields();
        Panel_Fields->setVisible(true);
        SetAlign(Panel_Fields, TAlign::alTop);
    }
    PlaceSubFrames();
    // The frame becomes as wide as the right edge of the widest top-level control plus a margin:
    // at x 20 and width 300, unscaled, that is 20 + 20 + 300 = 340. With no such control the width
    // is left alone.
    if (QWidget* widest = WidestControl(FTopLevelControls))
        resize(ScaleValue(kGenericLeft) + widest->x() + widest->width(), height());
    resize(width(), ScaleValue(kGenericGap) + Panel_Body->y() + Panel_Body->height());
    // Registration comes after the object has been settled at the top of this method, since the
    // NotifyOnObj paths are followed from it.
    RegisterViewedObject();
    RunOnRefreshPost();
}

// The height is the bottom edge of the last top-level control plus a margin: a control at y 120
// with height 24 gives 120 + 24 + 20 = 164, unscaled. Call it again whenever the controls have
// been restacked.
void TFrame_ViewGeneric::FitPanelFields() {
    if (QWidget* last = LastControl(FTopLevelControls))
        Panel_Fields->resize(Panel_Fields->width(), ScaleValue(kFieldsBottom) + last->y() + last->height());
}

// Pages are used only if the definition asks for them and a page control was really made.
// Otherwise the sub-frames are stacked below the last field control and aligned with splitters.
void TFrame_ViewGeneric::PlaceSubFrames() {
    if (FPageControlsOn && FPageControl) {
        Panel_Body->setVisible(true);
        SetAlign(FPageControl, TAlign::alClient);
        // QTabWidget ignores a request for the tab that is already current. Going to the last
        // visible tab first makes the second call a real change when several tabs are visible, and
        // leaves the first one selected.
        FPageControl->setCurrentIndex(LastVisibleTab(FPageControl));
        FPageControl->setCurrentIndex(FirstVisibleTab(FPageControl));
        return;
    }
    StackControlsBelow(FSubFrames, ScaleValue(kGenericLeft), ScaleValue(kGenericGap),
                       LastControl(FFieldControls));
    AlignControlsWithSplitters(FSubFrames, this, this, false);
    FitClientToChildren(false);
}

// ---- refreshing ----

void TFrame_ViewGeneric::StackTopLevelControls() {
    StackControlsBelow(FTopLevelControls, ScaleValue(kGenericLeft), ScaleValue(kGenericGap), nullptr);
}

void TFrame_ViewGeneric::RefreshAll() {
    // Visibility is settled before stacking and stacking before fitting, as each step works from
    // the result of the one before. Later refreshes skip this block until ClearRefreshed is
    // called.
    if (!RefreshedOnce()) {
        UpdateControlsVisibility(FFieldControls);
        StackTopLevelControls();
        FitPanelFields();
        UpdateSubFramesVisibility(FSubFrames);
    }
    ExecuteDefinitionQuery();
    ExecuteTableQuery();
    RefreshControls(FFieldControls);
    // Set before the post-refresh step, which therefore already finds the frame marked as
    // refreshed.
    SetRefreshed();
    RunOnRefreshPost();
}

void TFrame_ViewGeneric::ViewNotify(const TViewNotification& record) {
    // Clearing the flag makes the refresh below redo visibility and layout; for other kinds of
    // notification only the queries and values are renewed.
    if (record.Kind == vnChildStructureChanged)
        ClearRefreshed();
    RefreshAllUpdating();
    update();
}

void TFrame_ViewGeneric::ParentNotify(TObject* /*sender*/, const TViewNotification& record) {
    ViewNotify(record);
}

// Stops at the first invalid frame, so later ones are not asked. Controls that are not field
// frames never make the result false, and frames that are not shown are asked too, although
// CollectFieldFrameValues leaves their values out.
bool TFrame_ViewGeneric::AllFieldFramesValid() {
    for (const QPointer<QWidget>& control : FFieldControls)
        if (TFrame_ViewFieldDynamic* frame = AsFieldFrame(control); frame && !frame->IsValid())
            return false;
    return true;
}

// ---- registrations ----

void TFrame_ViewGeneric::RegisterViewedObject() {
    TFrame_ViewCustom::RegisterViewedObject();
    const TXMLReferenceGUIViewBaseWithOverride* definition = EffectiveDefinition();
    TObjectBasic* object = AsObjectBasic(Obj());
    if (!definition || !object)
        return;
    for (const QString& path : definition->NotifyOnObj()) {
        TObjectBasic* found = object->FindObject(path.trimmed());
        if (!found)
            continue;
        // Two paths may lead to the same object; it is listed once.
        if (!NotifyObjects().contains(found))
            FNotifyObjects.append(TObjectRef(found));
        RegistrationManager().Watch(found);
    }
}

void TFrame_ViewGeneric::UnregisterViewedObjects() {
    TFrame_ViewCustom::UnregisterViewedObjects();
    for (const TObjectRef& reference : FNotifyObjects)
        Quietly([&] { RegistrationManager().Unwatch(reference.Get()); });
    // Emptied so that the next registration gathers the objects afresh, as the paths may then lead
    // to others.
    FNotifyObjects.clear();
}

// Objects that are gone are left out of the result but not removed from FNotifyObjects, so the two
// can differ in length.
TObjectBasicArray TFrame_ViewGeneric::NotifyObjects() const {
    TObjectBasicArray objects;
    for (const TObjectRef& reference : FNotifyObjects)
        if (TObjectBasic* object = AsObjectBasic(reference.Get()))
            objects.append(object);
    return objects;
}

QTabWidget* TFrame_ViewGeneric::PageControl() const {
    return FPageControl;
}

QWidget* TFrame_ViewGeneric::FindFieldComponent(const QString& name) const {
    return FindControlByName(FFieldControls, name);
}

// If several names match, the first in array order wins.
QWidget* FindControlByName(const TWinControlArray& controls, const QString& name) {
    for (const QPointer<QWidget>& control : controls)
        if (control && control->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return control;
    return nullptr;
}

TFieldValueArray CollectFieldFrameValues(const TWinControlArray& controls) {
    TFieldValueArray values;
    for (const QPointer<QWidget>& control : controls) {
        if (!control)
            continue;
        // A field frame is judged by IsShown alone. One that is not shown adds nothing, and it
        // does not fall through to the interface branch below.
        if (TFrame_ViewFieldDynamic* frame = AsFieldFrame(control)) {
            if (frame->IsShown())
                AppendFieldValueArray(values, frame->GetFieldValues());
        } else if (IFieldValueControl* field = AsFieldValueControl(control); field && !control->isHidden()) {
            AppendFieldValueArray(values, field->GetFieldValues());
        }
    }
    return values;
}

// The frame test comes first, so a control that is both a frame and a field value control is
// refreshed once, as a frame.
void RefreshControls(const TWinControlArray& controls) {
    for (const QPointer<QWidget>& control : controls) {
        if (TFrame_View* frame = qobject_cast<TFrame_View*>(control))
            frame->RefreshAllUpdating();
        else if (IFieldValueControl* field = AsFieldValueControl(control))
            field->RefreshValue();
    }
}

void LoadControls(const TWinControlArray& controls) {
    for (const QPointer<QWidget>& control : controls)
        if (IConfigObjView* view = dynamic_cast<IConfigObjView*>(control.data()))
            view->LoadFromObject();
}

// A frame that also implements IConfigObjView is registered only as a frame, whereas LoadControls
// loads every control with that interface, frame or not.
void RegisterControls(const TWinControlArray& controls) {
    for (const QPointer<QWidget>& control : controls) {
        if (TFrame_View* frame = qobject_cast<TFrame_View*>(control))
            frame->RegisterViewedObject();
        else if (IConfigObjView* view = dynamic_cast<IConfigObjView*>(control.data()))
            view->RegisterViewedObjects();
    }
}

void UpdateControlsVisibility(const TWinControlArray& controls) {
    for (const QPointer<QWidget>& control : controls) {
        if (TFrame_View* frame = qobject_cast<TFrame_View*>(control))
            frame->UpdateVisibility();
        else if (IFieldValueControl* field = AsFieldValueControl(control))
            field->UpdateVisibility();
    }
}

void UpdateSubFramesVisibility(const TWinControlArray& controls) {
    for (const QPointer<QWidget>& control : controls) {
        TFrame_View* frame = qobject_cast<TFrame_View*>(control);
        if (!frame)
            continue;
        frame->UpdateVisibility();
        QWidget* sheet = frame->parentWidget();
        // The test is isHidden, not isVisible: a frame on an unselected page is not visible but is
        // not hidden itself, so its tab stays. With isVisible, the tabs of unselected pages would
        // vanish.
        if (QTabWidget* pageControl = PageControlOfSheet(sheet))
            pageControl->setTabVisible(pageControl->indexOf(sheet), !frame->isHidden());
    }
}

void SetFieldFramesOnChange(const TWinControlArray& controls, const TFieldChangeEvent& handler) {
    for (const QPointer<QWidget>& control : controls)
        if (TFrame_ViewFieldDynamic* frame = AsFieldFrame(control))
            frame->SetOnChange(handler);
}

// The field is both the sort key and the only listed field, so it is the field at index 0 that the
// row searches compare.
std::unique_ptr<TConfigObjListQuery> CreateOrderedListQuery(TObject* owner, TObject* list,
                                                            const QString& fieldName) {
    const QString name = XmlText(fieldName);
    return TQueryViewBase::BuildFromXML<TConfigObjListQuery>(owner, list,
                                                             "<ObjQuery><OrderBy><Field Name=\"" + name +
                                                                 "\"/></OrderBy><ListFields>" + name +
                                                                 "</ListFields></ObjQuery>");
}

// The names are joined with commas, so the first one given is what the row searches compare. No
// order is requested here, so those searches fit only if the rows ascend by that field anyway.
std::unique_ptr<TConfigObjListQuery> CreateListQuery(TObject* owner, TObject* list,
                                                     const TStringArray& fieldNames) {
    return TQueryViewBase::BuildFromXML<TConfigObjListQuery>(
        owner, list, "<ObjQuery><ListFields>" + XmlText(fieldNames.join(',')) + "</ListFields></ObjQuery>");
}

// To find further rows with the same text, call again with the row after the last match.
int FindRowByText(const TQueryViewBase* query, const QString& text, int firstRow) {
    return FindRow(query, firstRow,
                   [&text](TFieldDynamic& field) { return field.ValueDiffers(Variant(text)); });
}

// The rows must ascend as numbers, not as text. Text order puts 10 before 9, and a search for 9
// would then end at 10 with -1.
int FindRowByInteger(const TQueryViewBase* query, int value, int firstRow) {
    return FindRow(query, firstRow, [value](TFieldDynamic& field) {
        const std::int32_t own = field.GetAsVariant().ToInteger();
        // Compared rather than subtracted, because a difference such as 2147483647 minus -1 would
        // overflow.
        return own == value ? 0 : own > value ? 1 : -1;
    });
}

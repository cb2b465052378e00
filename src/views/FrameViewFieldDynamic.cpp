/*
 * Supplies what the single-field frames share: a name label in a panel, a units label, an override
 * check box, and the rules for editing, hints and layout, while the editor itself comes from a
 * derived class. ResolveDefinition has to precede BeforeBuild and BindQueryViews, which look up
 * names through the definition it stores. An edit enters at ValueChanged, is put to AllowChange
 * and is then written, reported or undone according to the edit mode. Changes in the watched
 * objects come back through ViewNotify as a refresh. The functions at the end line up the label
 * columns of several frames.
 */
#include "FrameViewFieldDynamic.h"

#include "ChildViewHandler.h"
#include "ScreenScale.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceFieldView.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/ExceptionGuard.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/FieldInfo.h"
#include "platform/Exception.h"
#include "project/UnitObject.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>

namespace {

// The design of the frame's form.
constexpr int kFieldFrameWidth = 320;
constexpr int kFieldFrameHeight = 25;
constexpr int kFieldPanelWidth = 120;
constexpr int kFieldLabelLeft = 4;
constexpr int kFieldLabelTop = 5;
constexpr int kOverrideWidth = 65;
constexpr int kOverrideHeight = 17;
constexpr int kUnitsLeft = 280;
// The narrowest label column.
constexpr int kMinLabelWidth = 10;

// A non-null result implies a non-null definition. The callers rely on this when they test only
// the script and then read the definition's procedure names.
TScriptInterface* ScriptOf(const TXMLReferenceGUIViewBaseWithOverride* definition) {
    TXMLRefScriptObjectView* script = definition ? definition->Script() : nullptr;
    return script ? script->ScriptInterface() : nullptr;
}

TObject* AsTObject(QObject* object) {
    return dynamic_cast<TObject*>(object);
}

TFrame_ViewFieldDynamic* BuildFieldFrameFromRequest(const TFrameViewRequest& request) {
    // The container is derived from the field and is null when the object is not a dynamic field.
    // No definition is passed, so the labels come from the field itself.
    TFieldDynamic* field = AsFieldDynamic(request.Object);
    TObject* container = field ? field->GetParentConfigObject() : nullptr;
    return TFrame_ViewFieldDynamic::BuildOfClassForField(request.ViewClass, request.Owner, container,
                                                         request.Object, nullptr, request.Owner);
}

} // namespace

const TClassRef& TFrame_ViewFieldDynamic::ClassRef() {
    static const TClassRef ref(QStringLiteral("TFrame_ViewFieldDynamic"), &TFrame_View::ClassRef());
    // A static initialiser runs once, so the factories are registered on the first call only and
    // are in place before any caller gets the reference.
    static const bool hasMakers = [] {
        ref.SetFactory<TFrameViewInstanceMaker>(std::function<TFrameViewInstanceMaker>(
            []() -> TFrame_View* { return new TFrame_ViewFieldDynamic; }));
        ref.SetFactory<TFrameViewMaker>(
            std::function<TFrameViewMaker>([](const TFrameViewRequest& request) -> QObject* {
                return BuildFieldFrameFromRequest(request);
            }));
        return true;
    }();
    (void)hasMakers;
    return ref;
}

TFrame_ViewFieldDynamic::TFrame_ViewFieldDynamic()
    : Label_Units(new QLabel(this)), Panel_FieldName(new QFrame(this)),
      Label_FieldName(new QLabel(Panel_FieldName)), CheckBox_Override(new QCheckBox(this)) {
    resize(kFieldFrameWidth, kFieldFrameHeight);
    Panel_FieldName->setObjectName(QStringLiteral("Panel_FieldName"));
    Panel_FieldName->setGeometry(0, 0, kFieldPanelWidth, kFieldFrameHeight);
    Label_FieldName->setObjectName(QStringLiteral("Label_FieldName"));
    Label_FieldName->move(kFieldLabelLeft, kFieldLabelTop);
    SetLabelText(Label_FieldName, QStringLiteral("Field Name"));
    Label_Units->setObjectName(QStringLiteral("Label_Units"));
    Label_Units->move(kUnitsLeft, kFieldLabelTop);
    SetLabelText(Label_Units, QStringLiteral("Label_Units"));
    CheckBox_Override->setObjectName(QStringLiteral("CheckBox_Override"));
    CheckBox_Override->setText(QStringLiteral("Override"));
    // Wide enough for its caption already, so that fitting the buttons when the frame shows moves nothing.
    CheckBox_Override->setGeometry(0, 0, std::max(kOverrideWidth, CheckBox_Override->sizeHint().width()),
                                   kOverrideHeight);
    // Hidden until SetOverrideVisible decides, which also moves the name panel aside for it.
    CheckBox_Override->setVisible(false);
    // The clicked signal follows the user's clicks and not setChecked, so a refresh that sets the
    // box does not come back as an edit.
    connect(CheckBox_Override, &QCheckBox::clicked, this, Guarded([this] { CheckBox_OverrideClick(); }));
}

// ---- construction ----

TFrame_ViewFieldDynamic* TFrame_ViewFieldDynamic::BuildOfClassForField(
    const TClassRef& classRef, QObject* ownerComponent, TObject* container, TObject* field,
    TXMLReferenceGUIViewBaseWithOverride* definition, QObject* parent) {
    // The static casts below are valid only for this class and its descendants, so any other class
    // is refused before an instance is made.
    if (!classRef.InheritsFrom(TFrame_ViewFieldDynamic::ClassRef()))
        throw Exception("Frame class '" + classRef.ClassName() + "' cannot be created");
    return static_cast<TFrame_ViewFieldDynamic*>(Construct(NewOfClass(classRef), [&](TFrame_View& f) {
        static_cast<TFrame_ViewFieldDynamic&>(f).CreateForField(ownerComponent, container, field, definition,
                                                                parent);
    }));
}

void TFrame_ViewFieldDynamic::CreateForField(QObject* ownerComponent, TObject* container, TObject* field,
                                             TXMLReferenceGUIViewBaseWithOverride* definition,
                                             QObject* parent) {
    // The owner is set before the build because BindRecordInfo asks it for the record info.
    SetOwnerComponent(ownerComponent);
    CreateForDefinition(parent, container, field, definition);
}

void TFrame_ViewFieldDynamic::AfterConstruction() {
    TFrame_View::AfterConstruction();
    // With a definition, the captions come from BuildFromDefinition and must not be replaced by
    // the field's own.
    if (!FFieldViewDefinition)
        ShowFieldCaption();
}

void TFrame_ViewFieldDynamic::ObjectAssigned() {
    TFrame_View::ObjectAssigned();
    FFieldDynamic = AsFieldDynamic(Obj());
    // The container is tried in both roles. IsLocked needs the config object, so a frame whose
    // container is only a list is never locked.
    FConfigObject = AsObjectBase(Container());
    FObjectList = AsObjectListBase(Container());
}

void TFrame_ViewFieldDynamic::ResolveDefinition() {
    TFrame_View::ResolveDefinition();
    // A field frame's definition is its field view definition as it stands.
    SetEffectiveDefinition(Definition());
    FFieldViewDefinition = AsXMLReferenceFieldView(EffectiveDefinition());
    // Emptied first, so that resolving again does not add the children a second time.
    FChildDefinitions.clear();
    if (FFieldViewDefinition)
        for (TXMLReferenceObject* child : FFieldViewDefinition->FieldViews())
            if (auto* childView = AsXMLReferenceFieldView(child))
                FChildDefinitions.append(childView);
}

void TFrame_ViewFieldDynamic::BeforeBuild() {
    BindRecordInfo();
    AfterBindDefinition();
}

void TFrame_ViewFieldDynamic::BindRecordInfo() {
    auto* provider = GetInterfaceVia<IRecordInfoProvider>(AsTObject(OwnerComponent()));
    // All three results are reset before the early return, so nothing from an earlier record
    // remains when the owner provides none.
    FRecordInfo = provider ? provider->GetRecordInfo() : nullptr;
    FRecordFieldInfo = nullptr;
    FChildRecordFieldInfos.clear();
    if (!FRecordInfo)
        return;
    FRecordFieldInfo = FRecordInfo->Find(GetFieldName());
    // Appended without a test of the result, which keeps entry i here in step with entry i of
    // FChildDefinitions.
    for (const TXMLReferenceFieldView* child : FChildDefinitions)
        FChildRecordFieldInfos.append(FRecordInfo->Find(child->StructRefID()));
}

std::optional<QString> TFrame_ViewFieldDynamic::DefinitionDefault(const QString& fieldName) const {
    // An empty name stands for the frame's own field; any other name is looked up in the record.
    // No range or a null default gives no value at all, which differs from a default that is an
    // empty text.
    const TFieldInfo* info = fieldName.isEmpty() ? FRecordFieldInfo
                             : FRecordInfo       ? FRecordInfo->Find(fieldName)
                                                 : nullptr;
    const TXMLReferenceObjectField* definition = info ? info->Definition() : nullptr;
    const TXMLReferenceFieldRange* range = definition ? definition->Range() : nullptr;
    if (!range)
        return std::nullopt;
    const Variant value = range->GetRangeValues().Dflt;
    if (value.IsNull())
        return std::nullopt;
    return value.ToString().trimmed();
}

void TFrame_ViewFieldDynamic::BuildFromDefinition() {
    // The inherited step binds the queries (this class's BindQueryViews) and names the frame.
    TFrame_View::BuildFromDefinition();
    if (!FFieldViewDefinition)
        return;
    SetLabelText(Label_FieldName, FFieldViewDefinition->Caption());
    SetLabelText(Label_Units, FFieldViewDefinition->GetUnits());
    // The inherit setting leaves the edit mode that the frame already has.
    if (FFieldViewDefinition->EditMode() != emInherit)
        SetEditMode(FFieldViewDefinition->EditMode());
}

// ---- queries ----

void TFrame_ViewFieldDynamic::BindQueryViews() {
    // Cleared first, so that binding again without an override leaves no flag field behind.
    FOverrideFlagField = nullptr;
    TFrame_View::BindQueryViews();
    const TXMLReferenceGUIViewBaseOverride* override =
        FFieldViewDefinition ? FFieldViewDefinition->ViewOverride() : nullptr;
    if (!override || !FFieldDynamic)
        return;
    FOverrideFlagField = AsFieldBoolean(FFieldDynamic->FindField(override->OverrideOnFieldID()));
    // Watching the flag makes its changes arrive in ViewNotify, which then switches the display
    // between own and source value.
    if (FOverrideFlagField)
        RegistrationManager().Watch(FOverrideFlagField);
}

TQueryViewBase* TFrame_ViewFieldDynamic::LookupQuery() const {
    // The first query present wins: project, then named, then the definition's own.
    if (TQueryViewBase* project = ProjectQuery())
        return project;
    if (TQueryViewBase* named = NamedQuery())
        return named;
    return DefinitionQuery();
}

bool TFrame_ViewFieldDynamic::HasTableQuery() const {
    // All three parts are needed. A table query without a flag field counts as no override,
    // because nothing could record the user's decision.
    return TableQuery() && FFieldDynamic && FOverrideFlagField;
}

void TFrame_ViewFieldDynamic::ViewNotify(const TViewNotification& record) {
    const TObject* sender = record.Obj;
    // A field that is being destroyed can no longer be read.
    if (!sender || record.Kind == vnObjectDestroying)
        return;
    // A null sender has been turned away above; otherwise it would equal any unset pointer here,
    // such as a missing flag field, and cause a needless refresh.
    const bool mine = sender == FFieldDynamic || sender == NamedQuery() || sender == ProjectQuery() ||
                      sender == TableQuery() || sender == FOverrideFlagField;
    if (mine)
        RefreshAllUpdating();
}

// ---- the edit flow ----

bool TFrame_ViewFieldDynamic::AllowChange() {
    bool allow = true;
    // The handler is asked before the script, and the script is called even when the handler has
    // already refused.
    if (FOnValidate)
        FOnValidate(this, allow);
    TScriptInterface* script = ScriptOf(FFieldViewDefinition);
    if (script && !FFieldViewDefinition->OnChangeAllow().isEmpty())
        script->CallAllowChange(AsTObject(OwnerComponent()), FFieldViewDefinition->OnChangeAllow(), this,
                                allow);
    return allow;
}

void TFrame_ViewFieldDynamic::ValueChanged() {
    if (AllowChange()) {
        // Only a read-only frame leaves the switch by break and reaches the refresh below, which
        // puts the old value back, just as a refusal does. The default case keeps the user's entry
        // on screen without writing or reporting it.
        switch (GetEditMode()) {
        case emReadOnly:
            break;
        case emImmediateEdit:
            // No FireChanged here: the report is left to WriteValue, as the combo box does at its
            // end.
            WriteValue();
            return;
        case emWorkingCopy:
            // The field stays untouched in this mode; the owner only learns that the editor now
            // holds another value.
            FireChanged();
            return;
        default:
            return;
        }
    }
    RefreshAllUpdating();
}

void TFrame_ViewFieldDynamic::FireChanged() {
    if (FOnChange)
        FOnChange(this);
    TScriptInterface* script = ScriptOf(FFieldViewDefinition);
    if (script && !FFieldViewDefinition->OnChanged().isEmpty())
        script->CallProcedure(AsTObject(OwnerComponent()), FFieldViewDefinition->OnChanged(), this);
}

void TFrame_ViewFieldDynamic::RunOnRefreshPost() {
    TScriptInterface* script = ScriptOf(FFieldViewDefinition);
    if (script && !FFieldViewDefinition->OnRefreshPost().isEmpty())
        script->CallProcedure(AsTObject(OwnerComponent()), FFieldViewDefinition->OnRefreshPost(), this);
}

// ---- the override ----

TObjectBase* TFrame_ViewFieldDynamic::GetConfigObject() const {
    return AsObjectBase(GetTableQueryFirstObject());
}

TFieldDynamic* TFrame_ViewFieldDynamic::GetSelectionField() const {
    const TXMLReferenceGUIViewBaseOverride* override =
        FFieldViewDefinition ? FFieldViewDefinition->ViewOverride() : nullptr;
    // Null until the table query has a first object, so the query must have been executed before
    // this is called.
    TObjectBase* source = GetConfigObject();
    return override && source ? source->FindField(override->SelectionFieldID()) : nullptr;
}

bool TFrame_ViewFieldDynamic::IsOverrideActive() const {
    const TXMLReferenceGUIViewBaseOverride* override =
        FFieldViewDefinition ? FFieldViewDefinition->ViewOverride() : nullptr;
    const bool flag = FOverrideFlagField && FOverrideFlagField->GetAsBoolean();
    // The comparison flips the flag when the override is inverted: flag true with inversion gives
    // inactive, flag false with inversion gives active. A missing flag field counts as false.
    return flag != (override && override->OverrideInvert());
}

void TFrame_ViewFieldDynamic::CheckBox_OverrideClick() {
    if (!IsUpdating())
        OverrideClicked();
}

void TFrame_ViewFieldDynamic::OverrideClicked() {
    // Other edit modes neither write nor report the click, but the hint is brought up to date in
    // every mode.
    if (GetEditMode() == emImmediateEdit)
        WriteOverrideFlag();
    else if (GetEditMode() == emWorkingCopy)
        FireChanged();
    UpdateOverrideHint();
}

void TFrame_ViewFieldDynamic::WriteOverrideFlag() {
    if (!FOverrideFlagField)
        return;
    try {
        FOverrideFlagField->SetAsBoolean(CheckBox_Override->isChecked());
        FOverrideFlagField->CommitChange(this);
    } catch (...) {
        // After a failed write the check box shows a state that the field may not have. The
        // refresh corrects it before the exception travels on.
        RefreshAllUpdating();
        throw;
    }
}

QString TFrame_ViewFieldDynamic::GetOverrideSourceName() const {
    TQueryViewBase* query = TableQuery();
    // The first column of the first row names the source. The count is tested first, so an empty
    // query gives an empty name, and GetOverrideHint then gives no hint.
    TFieldDynamic* name = query && query->GetCount() > 0 ? query->ItemFieldByIndex(0, 0) : nullptr;
    return name ? name->GetValueStr() : QString();
}

QString TFrame_ViewFieldDynamic::GetOverrideHint() const {
    if (!HasTableQuery())
        return {};
    const QString source = GetOverrideSourceName();
    if (source.isEmpty())
        return {};
    // For a source named Default and the caption Gain, an active override reads: Uncheck to use
    // 'Default' / 'Gain'.
    const QString place = "'" + source + "' / '" + GetFieldCaption() + "'";
    return IsOverrideActive() ? "Uncheck to use " + place : "Check to override " + place;
}

void TFrame_ViewFieldDynamic::UpdateOverrideHint() {
    const QString hint = GetOverrideHint();
    // An empty hint leaves the tool tips alone, so one set earlier stays.
    if (!hint.isEmpty())
        SetHintText(hint);
}

void TFrame_ViewFieldDynamic::SetOverrideVisible(bool visible) {
    CheckBox_Override->setVisible(visible);
    if (visible) {
        CheckBox_Override->move(0, Panel_FieldName->y());
        // With a check box 65 wide and no scaling the panel starts at 69. The editor takes its
        // position from the panel, so AdjustLayout has to follow this move.
        Panel_FieldName->move(CheckBox_Override->width() + ScaleValue(4), Panel_FieldName->y());
    } else {
        CheckBox_Override->move(0, CheckBox_Override->y());
    }
    AdjustLayout();
}

// ---- captions and hints ----

void TFrame_ViewFieldDynamic::SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    // The label has to be as wide as its text, because GetRequiredLabelWidth and the layout code
    // read its width.
    label->adjustSize();
}

void TFrame_ViewFieldDynamic::ShowFieldCaption() {
    if (!FFieldDynamic) {
        // Without a field there are no units, and the text set in the constructor must not remain
        // visible. The name label keeps its text.
        SetLabelText(Label_Units, QString());
        return;
    }
    SetLabelText(Label_FieldName, FFieldDynamic->GetDisplayName());
    SetLabelText(Label_Units, FFieldDynamic->GetUnits());
}

QString TFrame_ViewFieldDynamic::GetFieldCaption() const {
    return Label_FieldName->text();
}

QString TFrame_ViewFieldDynamic::GetFieldName() const {
    return FFieldViewDefinition ? FFieldViewDefinition->StructRefID() : QString();
}

QList<QWidget*> TFrame_ViewFieldDynamic::HintControls() {
    return {this, Label_Units, CheckBox_Override, Panel_FieldName, Label_FieldName};
}

void TFrame_ViewFieldDynamic::SetHintText(const QString& text) {
    for (QWidget* control : HintControls())
        control->setToolTip(text);
}

void TFrame_ViewFieldDynamic::ClearHint() {
    for (QWidget* control : HintControls())
        control->setToolTip(QString());
}

void TFrame_ViewFieldDynamic::ShowStatusHint(bool isError) {
    const QString hint = FFieldViewDefinition ? FFieldViewDefinition->Hint() : QString();
    QString status;
    // An error outranks a warning, and only one of them is shown. With the hint Range 0 to 10 and
    // the warning Rounded, the tool tip has two lines, the hint first.
    if (isError)
        status = "Error: " + ErrorText;
    else if (!WarningText.isEmpty())
        status = WarningText;
    if (status.isEmpty()) {
        if (hint.isEmpty())
            ClearHint();
        else
            SetHintText(hint);
        return;
    }
    SetHintText(hint.isEmpty() ? status : hint + "\n" + status);
}

void TFrame_ViewFieldDynamic::ShowNotUsedHint() {
    const bool deprecated = FFieldDynamic && FFieldDynamic->Deprecated();
    // The unit is searched only for a deprecated field; in all other cases it is null and the hint
    // is cleared.
    const TUnitBase* unit =
        deprecated ? AsUnitBase(FFieldDynamic->FindParentOfClass(TUnit::ClassRef())) : nullptr;
    if (!unit) {
        ClearHint();
        return;
    }
    const int index = unit->IndexOfConfigVersionValue(FFieldDynamic->CfgVerFinal());
    // The index is checked against the options as well, since QList::at requires a valid position.
    if (index >= 0 && index < unit->ConfigVersionOptions().size())
        SetHintText("Not used in " + unit->ConfigVersionOptions().at(index));
}

// ---- container, parameters and state ----

void TFrame_ViewFieldDynamic::SetContainer(TObject* list, std::uint8_t mode) {
    SetContainerObject(list);
    SetBuildMode(mode);
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    // A field marked as not changeable can still be filled in while its object is new; after that
    // the whole frame is disabled.
    if (mode != bmNewObject && params && params->NoChange())
        setEnabled(false);
    // The order decides which hint wins: an override hint, if there is one, replaces the text
    // about the unused field.
    ShowNotUsedHint();
    UpdateOverrideHint();
}

TFieldValueArray TFrame_ViewFieldDynamic::GetFieldValues() {
    return {TFieldValueRec{GetFieldName(), GetValue(), GetValueText()}};
}

TXMLReferenceFieldViewParams* TFrame_ViewFieldDynamic::GetFieldParams() {
    if (!FFieldViewDefinition)
        return nullptr;
    const TXMLReferenceFieldViewParamsList* list = FFieldViewDefinition->ParamsList();
    // The single Params count only when the definition has no list. Once a list exists they are
    // ignored here, even if none of its sets matches.
    if (!list)
        return FFieldViewDefinition->Params();
    for (TXMLReferenceObject* item : list->ParamsItems()) {
        auto* params = dynamic_cast<TXMLReferenceFieldViewParams*>(item);
        // The first match wins, and a set without a selector matches everything, so any set listed
        // after it is never reached.
        if (params && (!params->Selector() || MatchesSelector(params->Selector())))
            return params;
    }
    return nullptr;
}

bool TFrame_ViewFieldDynamic::IsReadOnly() {
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    return (params && params->ReadOnly()) || IsLocked();
}

bool TFrame_ViewFieldDynamic::IsLocked() {
    if (!FFieldViewDefinition || !FFieldDynamic || !FConfigObject)
        return false;
    TFieldBoolean* lock = AsFieldBoolean(FConfigObject->FindField(FFieldViewDefinition->LockFieldRef()));
    // A lock field that cannot be found leaves the frame unlocked.
    return lock && lock->GetAsBoolean();
}

bool TFrame_ViewFieldDynamic::IsSelected() {
    const TXMLReferenceSelector* selector = FFieldViewDefinition ? FFieldViewDefinition->Selector() : nullptr;
    return !selector || MatchesSelector(selector);
}

bool TFrame_ViewFieldDynamic::UpdateVisibility() {
    TFrame_View::UpdateVisibility();
    // Qt's isHidden tells whether this widget itself was hidden. A test with isVisible would also
    // fail while a parent is not yet shown.
    return !isHidden();
}

TObject* TFrame_ViewFieldDynamic::GetSelectorExtraObject() const {
    return FRecordInfo ? FRecordInfo->Object() : nullptr;
}

bool TFrame_ViewFieldDynamic::GetCustomValue(QString& text) {
    IChildViewHandler* handler = ParentHandler();
    // Presets apply only to a new object, so a frame that already views one gives false. The text
    // may be used only when the result is true.
    return !GetViewedObject() && handler && handler->GetPresetValue(GetFieldName(), text);
}

// ---- focus and layout ----

void TFrame_ViewFieldDynamic::FocusEditor() {
    try {
        if (FEditorControl)
            FEditorControl->setFocus();
    } catch (...) {
        // Focus is a courtesy.
    }
}

bool TFrame_ViewFieldDynamic::CanFocusEditor() {
    return !isHidden() && isEnabled() && FEditorControl && !FEditorControl->isHidden() &&
           FEditorControl->isEnabled();
}

void TFrame_ViewFieldDynamic::FitToEditor(const QWidget* editor) {
    const int right = editor->x() + editor->width();
    // The frame never gets lower than its name panel. An editor at y 2 and 21 high ends at 23, but
    // a panel 25 high makes the frame 25.
    const int bottom =
        std::max(editor->y() + editor->height(), Panel_FieldName->y() + Panel_FieldName->height());
    resize(right, bottom);
}

int TFrame_ViewFieldDynamic::GetRequiredLabelWidth() const {
    // The label's left margin is counted on both sides: a label 60 wide at x 4 in a panel without
    // a border needs 68. With an override box 65 wide and no scaling it becomes 143, measured from
    // the left edge of the frame.
    int width = 2 * Label_FieldName->x() + Label_FieldName->width() + 2 * Panel_FieldName->frameWidth();
    if (HasTableQuery())
        width += ScaleValue(10) + CheckBox_Override->width();
    return width;
}

TFrame_ViewFieldDynamic* AsFieldFrame(QObject* object) {
    return dynamic_cast<TFrame_ViewFieldDynamic*>(object);
}

void AlignFieldFrameLabels(const TWinControlArray& controls) {
    int width = kMinLabelWidth;
    // The first pass finds the widest need and the second applies it, since no panel can be sized
    // before all frames are measured. Deleted controls and those that are not field frames are
    // skipped.
    for (const QPointer<QWidget>& control : controls)
        if (const TFrame_ViewFieldDynamic* frame = AsFieldFrame(control))
            width = std::max(width, frame->GetRequiredLabelWidth());
    for (const QPointer<QWidget>& control : controls)
        if (TFrame_ViewFieldDynamic* frame = AsFieldFrame(control)) {
            QFrame* panel = frame->Panel_FieldName;
            // The common width runs from the frame's edge, so the panel's own offset is taken off.
            // At 143, a panel moved to 69 becomes 74 wide and one at 0 becomes 143, and both end
            // at the same place.
            panel->resize(width - panel->x(), panel->height());
            frame->AdjustLayout();
        }
}

int MaxControlWidth(const TWinControlArray& controls) {
    int width = kMinLabelWidth;
    // A deleted control reads as null and is skipped. An empty array gives the minimum width of
    // 10.
    for (const QPointer<QWidget>& control : controls)
        if (control)
            width = std::max(width, control->width());
    return width;
}

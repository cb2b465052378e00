/*
 * Connects configuration fields to a check box, to non-visual views that look for an override
 * source, and to grid cells drawn from that source. The check box loads its state from the field
 * and, depending on the edit mode, writes a click back or only reports it. A view refresh runs the
 * override query, takes the selection field from the first object and announces it through
 * SourceFieldFound. The address cells own such a view and refresh it lazily, when they are
 * painted, measured or compared while their flag is down.
 */
#include "FieldViews.h"

#include "ScreenScale.h"
#include "ViewBuilder.h"
#include "ViewSelectionObject.h"
#include "definitions/XMLReferenceFieldView.h"
#include "foundation/ExceptionGuard.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/IntegerFields.h"

#include <QFontMetrics>

#include <algorithm>

#define T_DEFINE_VIEW_FIELD_CLASS(Class, Parent)                                                             \
    T_DEFINE_CLASS_WITH_MAKER(Class, Parent, TViewObjectMaker,                                               \
                              [](TObject* owner, TObject* object, TObject* definition) {                     \
                                  return std::unique_ptr<TViewObjectBasic>(                                  \
                                      TViewObjectBasic::Build<Class>(owner, object, definition));            \
                              })

T_DEFINE_CLASS_WITH_MAKER(TCheckBoxConfigField, TObject, TWinControlMaker,
                          [](QWidget* owner) -> QWidget* { return new TCheckBoxConfigField(owner); })
T_DEFINE_VIEW_FIELD_CLASS(TViewFieldDynamic, TViewObjectBasic)
T_DEFINE_VIEW_FIELD_CLASS(TViewFieldInteger, TViewFieldDynamic)
T_DEFINE_VIEW_FIELD_CLASS(TViewFieldIPAddress, TViewFieldDynamic)
T_DEFINE_VIEW_FIELD_CLASS(TViewFieldSubnetMask, TViewFieldIPAddress)
T_DEFINE_TABLE_ITEM_CLASS(TTableOverrideView, TConfigObjTableItemView)
T_DEFINE_TABLE_ITEM_CLASS(TTableIPAddressOverrideView, TTableOverrideView)
T_DEFINE_TABLE_ITEM_CLASS(TTableSubnetMaskOverrideView, TTableIPAddressOverrideView)

namespace {

// The text whose width the design width of the check box leaves for its caption.
const QString kMeasureText = QStringLiteral("0123456789012");

} // namespace

// ---- TCheckBoxConfigField ----

TCheckBoxConfigField::TCheckBoxConfigField(QWidget* owner)
    : QCheckBox(owner), FSelection(std::make_unique<TViewSelectionObject>(this)), FDesignWidth(width()) {
    // Qt emits clicked for a click but not for setChecked, so loading a value does not come back
    // here as an edit.
    connect(this, &QCheckBox::clicked, this, Guarded([this] { HandleClick(); }));
}

TCheckBoxConfigField::~TCheckBoxConfigField() = default;

// The field is loaded last, so a bound field's value overrides the preset. Without a definition
// the edit mode, caption and width stay as they were.
void TCheckBoxConfigField::BindField(QObject* ownerView, TObject* field, TObject* definition) {
    FOwnerView = ownerView;
    FObject = field;
    FFieldBoolean = AsFieldBoolean(field);
    FDefinition = AsXMLReferenceFieldView(definition);
    NameControlFromDefinition(this, FDefinition);
    // Qt hides a widget whose parent changes, so the box has to be shown again afterwards, for
    // instance through UpdateVisibility.
    if (auto* owner = qobject_cast<QWidget*>(ownerView))
        setParent(owner);
    if (FDefinition) {
        const auto mode = TViewEditMode(FDefinition->EditMode());
        FEditMode = mode == emInherit ? TViewEditMode(emImmediateEdit) : mode;
        setText(FDefinition->Caption());
        FitWidthToCaption();
        Variant minimum;
        Variant maximum;
        Variant preset;
        if (const TXMLReferenceFieldViewParams* params = FDefinition->Params())
            params->GetLimits(minimum, maximum, preset);
        // Only the text 1, with or without surrounding blanks, checks the box; another preset
        // leaves the state alone rather than unchecking it.
        if (!preset.IsNull() && preset.ToString().trimmed() == QStringLiteral("1"))
            setChecked(true);
    }
    LoadFromField();
}

void TCheckBoxConfigField::LoadFromField() {
    if (!FFieldBoolean)
        return;
    // The previous flag is put back instead of false, so a nested load does not end the update of
    // an outer one.
    const bool saved = std::exchange(FUpdating, true);
    setChecked(FFieldBoolean->GetAsBoolean());
    FUpdating = saved;
}

// Qt has already toggled the box when this runs. A refused click on a bound box is therefore
// undone by loading the field's value again.
void TCheckBoxConfigField::HandleClick() {
    if (FUpdating)
        return;
    if ((FFieldBoolean && FFieldBoolean->ReadOnly()) || FEditMode == emReadOnly) {
        LoadFromField();
        return;
    }
    if (FEditMode == emImmediateEdit)
        WriteToField();
    else if (FEditMode == emWorkingCopy && FOnChange)
        FOnChange(this);
}

void TCheckBoxConfigField::WriteToField() {
    if (FFieldBoolean) {
        FFieldBoolean->SetAsBoolean(isChecked());
        FFieldBoolean->CommitChange(this);
    }
    if (FOnChange)
        FOnChange(this);
}

// Reports the state of the box, not of the field: in working copy mode the two can differ until
// WriteToField is called.
TFieldValueArray TCheckBoxConfigField::GetFieldValues() {
    return {TFieldValueRec{GetFieldName(), Variant(isChecked()), QString()}};
}

QString TCheckBoxConfigField::GetFieldName() const {
    return FDefinition ? FDefinition->StructRefID() : QString();
}

bool TCheckBoxConfigField::IsSelected() {
    const TXMLReferenceSelector* selector = FDefinition ? FDefinition->Selector() : nullptr;
    return !selector || FSelection->Matches(selector);
}

bool TCheckBoxConfigField::UpdateVisibility() {
    setVisible(IsSelected());
    // isHidden tells only whether the box itself was hidden; isVisible would also be false while a
    // parent window is not yet shown.
    return !isHidden();
}

// Keeps the room the design width leaves beside the measure text, but at least 10 scaled units.
// With scale factor 1, design width 100 and a measure text of 80, spare is 20 and a caption of 50
// gives 70; a measure text of 95 leaves 5, so 10 is used and the result is 60. FDesignWidth dates
// from construction, so repeated calls do not accumulate.
void TCheckBoxConfigField::FitWidthToCaption() {
    const QFontMetrics metrics(font());
    const int spare = FDesignWidth - metrics.horizontalAdvance(kMeasureText);
    resize(ScaleValue(metrics.horizontalAdvance(text())) + std::max(ScaleValue(10), spare), height());
}

// ---- TViewFieldDynamic ----

void TViewFieldDynamic::Initialize() {
    TViewObjectBasic::Initialize();
    FFieldViewDefinition = AsXMLReferenceFieldView(ViewDefinition());
}

void TViewFieldDynamic::ResolveObject() {
    TViewObjectBasic::ResolveObject();
    FField = AsFieldDynamic(Object());
}

TObjectBase* TViewFieldDynamic::GetSourceObject() const {
    return AsObjectBase(GetFirstObject());
}

Variant TViewFieldDynamic::GetValue() {
    return FField ? FField->GetAsVariant() : Variant(1);
}

bool TViewFieldDynamic::HasOverride() const {
    return ViewDefinition() && ViewDefinition()->ViewOverride();
}

// Call only when HasOverride is true: ViewOverride is dereferenced unchecked as soon as there is a
// source object. Without a source object the result is null.
TFieldDynamic* TViewFieldDynamic::FindSelectionField() const {
    TObjectBase* source = GetSourceObject();
    return source ? source->FindField(ViewDefinition()->ViewOverride()->SelectionFieldID()) : nullptr;
}

// The old source is dropped before the lookup, so a view without an override ends with none.
// SourceFieldFound runs even then, so that the typed views replace their own pointers too.
void TViewFieldDynamic::Refresh() {
    TViewObjectBasic::Refresh();
    FSourceField = nullptr;
    if (HasOverride()) {
        ExecuteTableQuery();
        FSourceField = FindSelectionField();
    }
    SourceFieldFound();
}

void TViewFieldDynamic::BindField(QObject* ownerView, TObject* field, TObject* definition) {
    FSourceField = nullptr;
    Create(dynamic_cast<TObject*>(ownerView), field, definition);
}

void TViewFieldInteger::ResolveObject() {
    TViewFieldDynamic::ResolveObject();
    FFieldInteger = AsFieldInteger(Object());
}

void TViewFieldInteger::SourceFieldFound() {
    FSourceInteger = AsFieldInteger(SourceField());
}

void TViewFieldIPAddress::ResolveObject() {
    TViewFieldDynamic::ResolveObject();
    FFieldIPAddress = AsFieldIPAddress(Object());
}

void TViewFieldIPAddress::SourceFieldFound() {
    FSourceIPAddress = AsFieldIPAddress(SourceField());
}

// ---- cells ----

TTableOverrideView::TTableOverrideView(TConfigObjRowView* row, TXMLReferenceFieldDef* column)
    : TConfigObjTableItemView(row, column) {}

TTableOverrideView::TTableOverrideView(TConfigObjRowView* row, TXMLReferenceFieldDef* column,
                                       const TClassRef& viewFieldClass)
    : TConfigObjTableItemView(row, column) {
    // The class reference may build some other kind of view. Ownership moves to FViewField only
    // when the cast succeeds; otherwise the local pointer destroys the view and the cell works
    // without one.
    std::unique_ptr<TViewObjectBasic> view = BuildViewObjectOfClass(&viewFieldClass, this, Field(), column);
    if (dynamic_cast<TViewFieldDynamic*>(view.get()))
        FViewField.reset(static_cast<TViewFieldDynamic*>(view.release()));
}

TTableOverrideView::~TTableOverrideView() = default;

bool TTableOverrideView::GetFlag() const {
    return TConfigObjTableItemView::GetFlag() && (!FViewField || FViewField->Updated());
}

void TTableOverrideView::ClearFlag() {
    TConfigObjTableItemView::ClearFlag();
    if (FViewField)
        FViewField->ClearUpdated();
}

void TTableOverrideView::Validate() {
    if (FViewField)
        FViewField->Refresh();
    SetFlag();
}

TTableIPAddressOverrideView::TTableIPAddressOverrideView(TConfigObjRowView* row,
                                                         TXMLReferenceFieldDef* column)
    : TTableIPAddressOverrideView(row, column, TViewFieldIPAddress::ClassRef()) {}

TTableIPAddressOverrideView::TTableIPAddressOverrideView(TConfigObjRowView* row,
                                                         TXMLReferenceFieldDef* column,
                                                         const TClassRef& viewFieldClass)
    : TTableOverrideView(row, column, viewFieldClass) {}

TTableSubnetMaskOverrideView::TTableSubnetMaskOverrideView(TConfigObjRowView* row,
                                                           TXMLReferenceFieldDef* column)
    : TTableIPAddressOverrideView(row, column, TViewFieldSubnetMask::ClassRef()) {}

// Validation may run the override query, so it is done only while the flag is down. The result is
// null when the cell has neither a source nor a field of its own.
TFieldDynamic* TTableIPAddressOverrideView::GetEffectiveField() {
    if (!GetFlag())
        Validate();
    TFieldDynamic* source = ViewField() ? ViewField()->GetSourceField() : nullptr;
    return source ? source : Field();
}

void TTableIPAddressOverrideView::PaintCell(QPainter& painter, const QRect& rect,
                                            const TDisplayProperties& state, bool option) {
    TFieldDynamic* field = GetEffectiveField();
    if (field)
        field->PaintCell(painter, rect, Column(), state, option);
}

int TTableIPAddressOverrideView::GetCellTextWidth(QPainter& painter) {
    TFieldDynamic* field = GetEffectiveField();
    return field ? field->GetCellTextWidth(painter) : 0;
}

// Subnet mask cells pass this cast too, as their class derives from this one. Another cell kind,
// or a missing field on either side, gives 0, which a sort takes as equal. Comparing can validate
// both cells.
int TTableIPAddressOverrideView::CompareTo(TConfigObjTableItemView* other) {
    auto* cell = dynamic_cast<TTableIPAddressOverrideView*>(other);
    if (!cell)
        return 0;
    TFieldDynamic* own = GetEffectiveField();
    TFieldDynamic* theirs = cell->GetEffectiveField();
    return own && theirs ? own->CompareTo(theirs) : 0;
}

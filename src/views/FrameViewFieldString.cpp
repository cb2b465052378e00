/*
 * Edits or displays a field as a line of text, whether it holds a string, an integer, a float or
 * an enumeration, or is known just by its definition. ObjectAssigned finds out the kind of field,
 * and SetupEditor derives caption, length limit, read-only state and numeric range from it and
 * from the parameters. LoadEditorValue then picks the text to show. Input is reported through
 * ValueChanged on leaving the box or pressing Enter, and on each edit in a working copy.
 * ValidateValue judges the text and WriteValue stores it.
 */
#include "FrameViewFieldString.h"

#include "FieldFrameControls.h"
#include "FrameViewGeneric.h"
#include "ScreenScale.h"
#include "definitions/QueryConfigObjList.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceFieldView.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/FixedFormats.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/FieldInfo.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/TextFields.h"
#include "platform/FormatSettings.h"
#include "platform/SysUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldString, TFrame_ViewFieldDynamic)

namespace {

const QRect kEditBounds(125, 2, 222, 21);
// Length limit of the edit while neither the parameters nor the field sets one, which FLimit
// expresses as -1.
constexpr int kDesignLimit = 50;
// The bubble hint's text area of a refused text.
constexpr int kBubbleWidth = 200;
constexpr int kBubbleHeight = 100;

// Indexes into FRange, whose three values are filled in this same order.
enum { kMin, kMax, kDflt };

// Whether a length range of a text field limits the length.
bool LimitsLength(const TTextLengthRange& range) {
    // A range of 0 to 0 means no limit, while 0 to 20 and 5 to 5 both limit the length. A negative
    // minimum switches the limit off whatever the maximum is.
    return (range.Min >= 0 && range.Min < range.Max) || (range.Min >= 1 && range.Min <= range.Max);
}

// The record field info's definition when it describes a floating-point field.
const TXMLReferenceObjectField* FloatDefinitionOf(const TFieldInfo* info) {
    const TXMLReferenceObjectField* definition = info ? info->Definition() : nullptr;
    const TClassRef* type = definition ? definition->TypeClass() : nullptr;
    return type && type->InheritsFrom(TFieldFloat::ClassRef()) ? definition : nullptr;
}

double NumberOf(const Variant& value) {
    // Null becomes 0, which could also be a real limit, so callers test for null before they
    // compare.
    return value.IsNull() ? 0 : value.ToDouble();
}

} // namespace

TFrame_ViewFieldString::TFrame_ViewFieldString()
    : Edit_FieldValue(new QLineEdit(this)), FEditEvents(std::make_unique<TControlEvents>(Edit_FieldValue)) {
    Edit_FieldValue->setObjectName(QStringLiteral("Edit_FieldValue"));
    Edit_FieldValue->setGeometry(kEditBounds);
    Edit_FieldValue->setMaxLength(kDesignLimit);
    // textEdited fires for the user's typing and not for setText, so loading a value does not
    // arrive here. Outside a working copy, reporting waits for the exit or for Enter.
    connect(Edit_FieldValue, &QLineEdit::textEdited, this, Guarded([this] {
                if (!IsUpdating() && GetEditMode() == emWorkingCopy)
                    ValueChanged();
            }));
    FEditEvents->OnExit = [this] { Edit_FieldValueExit(); };
    FEditEvents->OnKeyDown = [this](QKeyEvent* event) { return Edit_FieldValueKeyDown(event->key()); };
}

void TFrame_ViewFieldString::ObjectAssigned() {
    TFrame_ViewFieldDynamic::ObjectAssigned();
    // These pointers record the kind of the field and steer the rest of the class; one is null
    // when the object is not of its kind.
    FFieldString = AsFieldString(Obj());
    FFieldAnsiString = AsFieldAnsiString(Obj());
    FFieldEnum = AsFieldEnum(Obj());
    FFieldInteger = AsFieldInteger(Obj());
    FFieldFloat = AsFieldFloat(Obj());
}

void TFrame_ViewFieldString::AfterConstruction() {
    TFrame_ViewFieldDynamic::AfterConstruction();
    SetupEditor();
    FitToEditor(Edit_FieldValue);
    RefreshAllUpdating();
}

void TFrame_ViewFieldString::LoadFromObject() {
    SetupEditor();
    RefreshAllUpdating();
}

// ---- set-up ----

void TFrame_ViewFieldString::SetupEditor() {
    ShowNotUsedHint();
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    std::int32_t limit = -1;
    if (params && params->MaxNode() &&
        !TryStrToInt(TXMLReferenceBase::NodeValueText(params->MaxNode()), limit))
        limit = -1;
    // Remembers whether the parameters gave a usable limit. A text that is no number, like a
    // missing or negative one, counts as none.
    const bool definitionLimit = limit >= 0;

    QString caption = FieldViewDefinition() ? FieldViewDefinition()->Caption() : QString();
    if (caption.isEmpty() && FieldDynamic())
        caption = FieldDynamic()->GetDisplayName();
    Label_FieldName->setText(caption);
    Label_FieldName->adjustSize();

    bool readOnly = IsReadOnly();
    // An enumeration is shown by its caption, which could not be stored back as text, so it is
    // read-only in any case. Strings and integers are read-only if either the view or the field
    // says so.
    if (FFieldEnum)
        readOnly = true;
    else if (FFieldString || FFieldAnsiString || FFieldInteger)
        readOnly = FieldDynamic()->ReadOnly() || readOnly;

    const TTextLengthRange* range = FFieldString       ? &FFieldString->LengthRange()
                                    : FFieldAnsiString ? &FFieldAnsiString->LengthRange()
                                                       : nullptr;
    // The stricter limit wins: a parameter maximum of 30 and a field range of 1 to 20 give 20.
    // Without a parameter maximum the field's 20 is taken as it is.
    if (range && LimitsLength(*range))
        limit = definitionLimit ? std::min(limit, range->Max) : range->Max;
    FLimit = limit;
    Edit_FieldValue->setMaxLength(FLimit >= 0 ? FLimit : kDesignLimit);
    Edit_FieldValue->setReadOnly(readOnly);
    SetReadOnlyColour(Edit_FieldValue, readOnly);
    SetEditorControl(Edit_FieldValue);
    // Has to run before the parameters are applied, since it resets the range that they narrow.
    LoadNumericRange();
    ApplyParamsNumericRange();
    RegisterViewedObject();
}

void TFrame_ViewFieldString::LoadNumericRange() {
    FRange = {Variant::Null(), Variant::Null(), Variant::Null()};
    if (FFieldFloat) {
        FRange = FFieldFloat->GetRangeVariants();
        return;
    }
    // A bound field that is no float gets no numeric range; the record definition is consulted
    // just when there is no field at all.
    if (FieldDynamic())
        return;
    const TXMLReferenceObjectField* definition = FloatDefinitionOf(RecordFieldInfo());
    if (definition && definition->Range()) {
        const TFieldRangeValues values = definition->Range()->GetRangeValues();
        FRange = {values.Min, values.Max, values.Dflt};
    }
}

// The parameters can tighten the limits but not widen them: a field range of 0 to 100 with
// parameters 10 to 200 ends as 10 to 100. The default, in contrast, simply replaces the field's.
void TFrame_ViewFieldString::ApplyParamsNumericRange() {
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    if (!params)
        return;
    Variant minimum;
    Variant maximum;
    Variant preset;
    params->GetLimits(minimum, maximum, preset);
    if (!minimum.IsNull() && (FRange[kMin].IsNull() || NumberOf(FRange[kMin]) < NumberOf(minimum)))
        FRange[kMin] = minimum;
    if (!maximum.IsNull() && (FRange[kMax].IsNull() || NumberOf(FRange[kMax]) > NumberOf(maximum)))
        FRange[kMax] = maximum;
    if (!preset.IsNull())
        FRange[kDflt] = preset;
}

void TFrame_ViewFieldString::BuildFromDefinition() {
    TFrame_ViewFieldDynamic::BuildFromDefinition();
    const TXMLReferenceGUIViewBaseOverride* override =
        FieldViewDefinition() ? FieldViewDefinition()->ViewOverride() : nullptr;
    // LoadEditorValue may fill such an editor from the table query, so the user must not type over
    // it.
    if (override && override->DisplayField()) {
        Edit_FieldValue->setReadOnly(true);
        SetReadOnlyColour(Edit_FieldValue, true);
    }
}

void TFrame_ViewFieldString::AdjustLayout() {
    Edit_FieldValue->move(Panel_FieldName->x() + Panel_FieldName->width() + ScaleValue(6),
                          Edit_FieldValue->y());
    resize(Edit_FieldValue->x() + Edit_FieldValue->width() + ScaleValue(2), height());
}

// ---- hints and validity ----

void TFrame_ViewFieldString::SetHintText(const QString& text) {
    TFrame_ViewFieldDynamic::SetHintText(text);
    Edit_FieldValue->setToolTip(text);
}

void TFrame_ViewFieldString::ClearHint() {
    TFrame_ViewFieldDynamic::ClearHint();
    Edit_FieldValue->setToolTip(QString());
}

void TFrame_ViewFieldString::ShowValidity(bool invalid) {
    const QColor& colour = invalid ? ErrorTextColour() : WindowTextColour();
    SetTextColour(Label_FieldName, colour);
    SetTextColour(Edit_FieldValue, colour);
    ShowStatusHint(invalid);
}

// Decides whether ValidateValue parses the text as a number, using the same two sources that
// LoadNumericRange takes its limits from.
bool TFrame_ViewFieldString::IsFloatValued() const {
    return FFieldFloat || (!FieldDynamic() && FloatDefinitionOf(RecordFieldInfo()));
}

// Runs a fresh query on every call, so the answer reflects the list as it is now. Rows of the
// edited object itself are passed over, otherwise its own unchanged name would count as taken.
bool TFrame_ViewFieldString::IsNameTaken(TObjectListBase* list, const QString& name) {
    auto query = CreateOrderedListQuery(this, list, GetFieldName());
    query->Execute(this, list, nullptr);
    TObject* own = FieldDynamic() ? FieldDynamic()->GetParentConfigObject() : nullptr;
    int row = FindRowByText(query.get(), name, 0);
    while (row >= 0 && query->Item(row) == own)
        row = FindRowByText(query.get(), name, row + 1);
    return row >= 0;
}

bool TFrame_ViewFieldString::ValidateValue() {
    bool result = true;
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    TObjectListBase* list = AsObjectListBase(Container());
    // A blank text is refused before the list is queried, and the number is checked only if both
    // earlier checks passed, so the first error text is the one that stays.
    if (params && params->NoBlanks() && Trim(Text()).isEmpty()) {
        ErrorText = QStringLiteral("Field may not be blank");
        result = false;
    } else if (params && params->Unique() && list && IsNameTaken(list, Text())) {
        ErrorText = QStringLiteral("Value must be unique");
        result = false;
    }
    if (result && IsFloatValued())
        result = CheckNumericRange();
    ShowValidity(!result);
    return result;
}

bool TFrame_ViewFieldString::CheckNumericRange() {
    long double value = 0;
    try {
        // The number is read in the user's local format. A text that cannot be parsed is refused
        // with the parser's own message.
        value = StrToExtended(Text(), LocalFormatSettings());
    } catch (const Exception& e) {
        ErrorText = e.Message();
        return false;
    }
    // Both limits are inclusive: with a minimum of 10, the value 10 passes. A null limit is not
    // checked.
    if (!FRange[kMin].IsNull() && value < NumberOf(FRange[kMin])) {
        ErrorText = "Value is smaller than minimum value of '" + FRange[kMin].ToString() + "'";
        return false;
    }
    if (!FRange[kMax].IsNull() && value > NumberOf(FRange[kMax])) {
        ErrorText = "Value is larger than maximum value of '" + FRange[kMax].ToString() + "'";
        return false;
    }
    return true;
}

// ---- values ----

QString TFrame_ViewFieldString::Text() const {
    return Edit_FieldValue->text();
}

void TFrame_ViewFieldString::SetText(const QString& text) {
    // A disabled editor ignores the new text; ShowText has no such check and is what the loading
    // code uses.
    if (isEnabled() && Edit_FieldValue->isEnabled())
        Edit_FieldValue->setText(text);
}

void TFrame_ViewFieldString::ShowText(const QString& text) {
    // QLineEdit cuts a text to its maximum length, so the maximum is raised for longer stored
    // values. With a limit of 20, a stored text of 26 characters is shown whole; the next shorter
    // text brings the limit back to 20.
    Edit_FieldValue->setMaxLength(std::max<int>(FLimit >= 0 ? FLimit : kDesignLimit, int(text.size())));
    Edit_FieldValue->setText(text);
}

void TFrame_ViewFieldString::ShowPresetValue() {
    QString text;
    if (GetCustomValue(text))
        ShowText(text);
}

void TFrame_ViewFieldString::RefreshAll() {
    LoadEditorValue();
}

void TFrame_ViewFieldString::LoadEditorValue() {
    // Enumerations are tested first, since their caption must win over the plain field text.
    // Without a type view there is no caption and the box stays empty.
    if (FFieldEnum) {
        const TXMLReferenceFieldViewParams* params = GetFieldParams();
        const TXMLReferenceEnumTypeView* view = params ? params->EnumTypeView() : nullptr;
        ShowText(view ? view->GetCaptionByID(FFieldEnum->GetIDText()) : QString());
    } else if (FFieldInteger || FFieldString || FFieldAnsiString || FFieldFloat) {
        ShowText(FieldDynamic()->GetValueUsrStr());
    } else if (FieldViewDefinition() && FieldViewDefinition()->ViewOverride() &&
               FieldViewDefinition()->ViewOverride()->DisplayField()) {
        // The query has to run before the selection field is asked for; if there is no such field,
        // the preset value is shown instead.
        ExecuteTableQuery();
        if (TFieldDynamic* source = GetSelectionField())
            ShowText(source->GetValueUsrStr());
        else
            ShowPresetValue();
    } else {
        ShowPresetValue();
    }
}

// Chooses the field to write by kind and returns false when there is none, as for read-only
// strings or enumerations.
bool TFrame_ViewFieldString::WriteValue() {
    TFieldDynamic* field = nullptr;
    if (FFieldString && !FFieldString->ReadOnly())
        field = FFieldString;
    else if (FFieldAnsiString && !FFieldAnsiString->ReadOnly())
        field = FFieldAnsiString;
    else if (FFieldInteger && !FFieldEnum)
        field = FFieldInteger;
    else if (FFieldFloat)
        field = FFieldFloat;
    if (!field)
        return false;
    const QString text = Text();
    // An unchanged text counts as success without touching the field, so merely leaving the box
    // causes no change.
    if (text == field->GetValueUsrStr())
        return true;
    try {
        field->SetValueUsrStrChecked(this, text);
    } catch (const EField& e) {
        // A value refused by the field is explained in a bubble at the edit, and the typed text
        // stays there for correction.
        ShowBubbleHint(e.Message(), true, kBubbleHeight, kBubbleWidth, Edit_FieldValue);
        return false;
    }
    return true;
}

bool TFrame_ViewFieldString::CommitFieldEdit() {
    // While the edit still has the focus, its exit event has not come yet and the typed text may
    // be pending, so it is written here. The caller gets false if the field refuses it.
    if (QApplication::focusWidget() == Edit_FieldValue && !Edit_FieldValue->isReadOnly() &&
        GetEditMode() == emImmediateEdit)
        return WriteValue();
    return true;
}

Variant TFrame_ViewFieldString::GetValue() {
    // For an enumeration the value is its number, since the box shows just a caption; GetValueText
    // supplies the matching identifier and is empty for other kinds.
    return FFieldEnum ? Variant(FFieldEnum->GetAsInteger()) : Variant(Text());
}

QString TFrame_ViewFieldString::GetValueText() {
    return FFieldEnum ? FFieldEnum->GetIDText() : QString();
}

// ---- a new object ----

QString TFrame_ViewFieldString::NewObjectText(TObjectListBase* list) {
    // The parameters must not be null, which SetContainer checks. The sources are tried in this
    // order: a numbered name from init, the parameters' default, and the default of the record
    // field's range.
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    if (params->InitNew()) {
        const QString init =
            params->InitNode() ? TXMLReferenceBase::NodeValueText(params->InitNode()) : QString();
        const bool unique = (params->Unique() || params->UniqueWarn()) && list;
        int counter = 1;
        // Counts up until a name is free: with init "Net" and Net1 and Net2 in the list, the
        // result is "Net3". If uniqueness is not asked for or there is no list, the number is 1.
        while (unique && IsNameTaken(list, init + QString::number(counter)))
            ++counter;
        return init + QString::number(counter);
    }
    if (params->DefaultNode())
        return TXMLReferenceBase::NodeValueText(params->DefaultNode());
    const TFieldInfo* info = RecordFieldInfo();
    const TXMLReferenceObjectField* definition = info ? info->Definition() : nullptr;
    if (definition && definition->Range()) {
        const Variant preset = definition->Range()->GetRangeValues().Dflt;
        return preset.IsNull() ? QString() : preset.ToString();
    }
    return QString();
}

void TFrame_ViewFieldString::SetContainer(TObject* list, std::uint8_t mode) {
    TFrame_ViewFieldDynamic::SetContainer(list, mode);
    // The proposed text is set under the updating flag, so that it is not taken for the user's
    // input.
    if (mode == bmNewObject && GetFieldParams())
        RunUpdating([&] { ShowText(NewObjectText(AsObjectListBase(list))); });
}

// ---- events ----

void TFrame_ViewFieldString::Edit_FieldValueExit() {
    // Reports even if the text is the same as before; WriteValue is what filters out an unchanged
    // text.
    if (!IsUpdating())
        ValueChanged();
}

// Returns true for a key that is used up here. Enter reports the text without leaving the box, and
// Escape drops the typed text by loading the value again.
bool TFrame_ViewFieldString::Edit_FieldValueKeyDown(int key) {
    if (IsUpdating())
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ValueChanged();
        return true;
    }
    if (key == Qt::Key_Escape) {
        RefreshAllUpdating();
        return true;
    }
    return false;
}

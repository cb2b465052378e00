/*
 * Shows one field as a drop-down list and turns the chosen item index into a stored value by one
 * of several routes: the dialog's choices, the keys of a look-up query, an enumeration view, or
 * the index itself. ObjectAssigned casts the object once; display, reading and writing then branch
 * on those pointers and on FChoices, so their branches have to agree. A user's pick goes through
 * ComboBoxChange to the inherited ValueChanged, which may call WriteValue. FRememberedIndex is the
 * shared baseline that tells a real change from a refresh.
 */
#include "FrameViewFieldComboBox.h"

#include "FieldFrameControls.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/TextFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>

#include <algorithm>

T_DEFINE_REFERENCE_CLASS(TXMLRefFrameViewFieldComboBox, TXMLReferenceFieldView)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldComboBox, TFrame_ViewFieldDynamicInt)

namespace {

const QRect kComboBounds(125, 2, 145, 21);
const QString kSelectionRequired = QStringLiteral("A selection is required");

} // namespace

// A null view gives an empty list, because the loop tests the pointer before the count. Item i
// comes from entry i, which is what lets WriteValue pass the item index straight to the view's
// GetValue.
QStringList EnumTypeViewCaptions(const TXMLReferenceEnumTypeView* view) {
    QStringList captions;
    for (int i = 0; view && i < view->GetCount(); ++i)
        captions.append(view->GetEntry(i)->DisplayText());
    return captions;
}

TFrame_ViewFieldComboBox::TFrame_ViewFieldComboBox()
    : ComboBox(new QComboBox(this)), FComboEvents(std::make_unique<TControlEvents>(ComboBox)) {
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    ComboBox->setGeometry(kComboBounds);
    // Only the user's choices, never the frame's own settings.
    connect(ComboBox, &QComboBox::activated, this, Guarded([this] { ComboBoxChange(); }));
    // Each visit to the box starts from a fresh baseline, so the exit handler compares with the
    // index at the moment of entry.
    FComboEvents->OnEnter = [this] { FRememberedIndex = ItemIndex(); };
    FComboEvents->OnExit = [this] { ComboBoxExit(); };
}

void TFrame_ViewFieldComboBox::ObjectAssigned() {
    TFrame_ViewFieldDynamicInt::ObjectAssigned();
    FFieldEnum = AsFieldEnum(Obj());
    FFieldEnumVariant = dynamic_cast<TFieldEnumVariant*>(Obj());
    FFieldIDReference = AsFieldIDReference(Obj());
    SetEditorControl(ComboBox);
}

void TFrame_ViewFieldComboBox::AfterConstruction() {
    TFrame_ViewFieldDynamicInt::AfterConstruction();
    FitToEditor(ComboBox);
    // This ends in AdjustLayout, which replaces the width set by FitToEditor but keeps the height.
    // The value is shown last, once the layout stands.
    SetOverrideVisible(HasTableQuery());
    RefreshAllUpdating();
}

void TFrame_ViewFieldComboBox::BuildFromDefinition() {
    TFrame_ViewFieldDynamicInt::BuildFromDefinition();
    if (!FieldViewDefinition())
        return;
    if (FieldViewDefinition()->FieldWidth() > 0)
        resize(ScaleValue(FieldViewDefinition()->FieldWidth()), height());
    // A variant takes its items only from a parameter set whose selector matches; without one the
    // view is null and the list stays empty.
    const TXMLReferenceEnumTypeView* view = FFieldEnumVariant ? GetEnumTypeView() : ParamsEnumTypeView();
    // The items must be in place before a value is shown: QComboBox answers an index beyond its
    // item count by selecting nothing.
    RunUpdating([&] {
        ComboBox->clear();
        ComboBox->addItems(EnumTypeViewCaptions(view));
    });
}

void TFrame_ViewFieldComboBox::AdjustLayout() {
    // Works from left to right, each position read from the control just placed, so the order
    // matters. With a panel 120 wide at 0, a box 145 wide and no scaling, the box lands at 126 and
    // the units at 277.
    ComboBox->move(Panel_FieldName->x() + Panel_FieldName->width() + ScaleValue(6), ComboBox->y());
    Label_Units->move(ComboBox->x() + ComboBox->width() + ScaleValue(6), Label_Units->y());
    resize(Label_Units->x() + Label_Units->width() + ScaleValue(2), height());
}

// ---- enumeration views ----

TXMLReferenceEnumTypeView* TFrame_ViewFieldComboBox::ParamsEnumTypeView() {
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    return params ? params->EnumTypeView() : nullptr;
}

TXMLReferenceEnumTypeView* TFrame_ViewFieldComboBox::GetEnumTypeView() {
    if (!FFieldEnumVariant || !FieldViewDefinition() || !FieldViewDefinition()->ParamsList())
        return nullptr;
    TXMLReferenceFieldViewParams* params = GetFieldParams();
    // GetFieldParams also returns a set that has no selector. A variant needs one that really
    // matches, so the selector is tested again here.
    return params && params->Selector() && MatchesSelector(params->Selector()) ? params->EnumTypeView()
                                                                               : nullptr;
}

int TFrame_ViewFieldComboBox::EnumIndexOf(TFieldDynamic* field, std::int32_t value) {
    // The field passed in may be the override source's rather than this frame's, so its own type
    // picks the view. A result of -1 clears the selection.
    if (dynamic_cast<TFieldEnumVariant*>(field)) {
        const TXMLReferenceEnumTypeView* view = GetEnumTypeView();
        return view ? view->IndexOfValue(value) : -1;
    }
    const TXMLReferenceEnumTypeView* view = ParamsEnumTypeView();
    return AsFieldEnum(field) && view ? view->IndexOfValue(value) : -1;
}

// ---- display ----

void TFrame_ViewFieldComboBox::RefreshAll() {
    TFieldBoolean* flag = OverrideFlagField();
    if (!HasTableQuery() || !flag || flag->GetAsBoolean())
        ShowOwnValue();
    else
        ShowSourceValue();
    // Taken after the value is shown, so that a refresh does not look like a user's change when
    // the focus leaves the box.
    FRememberedIndex = ItemIndex();
    RunOnRefreshPost();
}

void TFrame_ViewFieldComboBox::ShowOwnValue() {
    CheckBox_Override->setChecked(true);
    SetEditorEnabled(true);
    // Choices take precedence over every other source, as in WriteValue and GetValue. SetChoices
    // has already filled the items, so only the selection moves here, and without a field a preset
    // stays selected.
    if (!FChoices.isEmpty()) {
        if (FieldDynamic())
            ComboBox->setCurrentIndex(ChoiceIndexOf(FieldDynamic()->GetValueStr()));
        return;
    }
    TQueryViewBase* lookup = LookupQuery();
    if (FFieldIDReference && lookup) {
        if (!lookup->Executed())
            lookup->Execute(this, nullptr, nullptr);
        ComboBox->clear();
        // Splitting an empty text would yield one blank item, so an empty query must not get that
        // far.
        if (lookup->GetCount() > 0)
            ComboBox->addItems(lookup->GetListText().split(QStringLiteral("\r\n")));
        ComboBox->setCurrentIndex(lookup->IndexOfKey(FFieldIDReference->GetValueStr()));
        return;
    }
    const std::optional<std::int32_t> value = ByteOrIntegerValue(FieldDynamic());
    // With no enumeration involved the number is the index: 3 selects the fourth item, and a
    // missing value selects none. A variant never takes this path, even when its selector fails.
    if (!ParamsEnumTypeView() && !FFieldEnumVariant)
        ComboBox->setCurrentIndex(value.value_or(-1));
    else
        ComboBox->setCurrentIndex(value ? EnumIndexOf(FieldDynamic(), *value) : -1);
}

void TFrame_ViewFieldComboBox::ShowSourceValue() {
    CheckBox_Override->setChecked(false);
    SetEditorEnabled(false);
    // The query has to run first, since GetSelectionField reads from its first object.
    ExecuteTableQuery();
    TFieldDynamic* source = GetSelectionField();
    const std::optional<std::int32_t> value = ByteOrIntegerValue(source);
    if (!value)
        return;
    if (ParamsEnumTypeView())
        ComboBox->setCurrentIndex(EnumIndexOf(source, *value));
    else
        ComboBox->setCurrentIndex(*value);
}

bool TFrame_ViewFieldComboBox::ValidateValue() {
    QString reason = ItemIndex() >= 0 ? QString() : kSelectionRequired;
    // The callback is asked only when an item is selected, so it need not handle an empty choice.
    // Its reason also appears under the list, while the missing selection shows only in the colour
    // and the tool tips.
    if (reason.isEmpty() && OnCheckChoice) {
        reason = OnCheckChoice();
        ShowChoiceMessage(reason);
    }
    const bool valid = reason.isEmpty();
    SetTextColour(Label_FieldName, valid ? WindowTextColour() : ErrorTextColour());
    ComboBox->setToolTip(reason);
    setToolTip(reason);
    return valid;
}

void TFrame_ViewFieldComboBox::ShowChoiceMessage(const QString& text) {
    if (!Label_Message) {
        if (text.isEmpty())
            return;
        // Read before the first resize below, because this height is both restored when the
        // message goes and used as the minimum while it shows.
        FHeightWithoutMessage = height();
        Label_Message = new QLabel(this);
        Label_Message->setObjectName(QStringLiteral("Label_Message"));
        Label_Message->setWordWrap(true);
        Label_Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetTextColour(Label_Message, ErrorTextColour());
    }
    Label_Message->setText(text);
    Label_Message->setVisible(!text.isEmpty());
    if (text.isEmpty()) {
        resize(width(), FHeightWithoutMessage);
        return;
    }
    const int left = ComboBox->x();
    const int messageWidth = std::max(ComboBox->width(), width() - left - ScaleValue(2));
    // With the box at y 2, 21 high, and no scaling, the message starts at 25; if it is 30 high,
    // the frame grows to 57.
    Label_Message->setGeometry(left, ComboBox->y() + ComboBox->height() + ScaleValue(2), messageWidth,
                               Label_Message->heightForWidth(messageWidth));
    resize(width(),
           std::max(FHeightWithoutMessage, Label_Message->y() + Label_Message->height() + ScaleValue(2)));
}

void TFrame_ViewFieldComboBox::SetEditorEnabled(bool enabled) {
    // A read-only field locks the box but keeps the normal label colour; gray is left for a frame
    // disabled by its caller.
    ComboBox->setEnabled(enabled && !IsReadOnly());
    const QColor& colour = enabled ? WindowTextColour() : GrayTextColour();
    SetTextColour(Label_FieldName, colour);
    SetTextColour(Label_Units, colour);
}

// ---- values ----

int TFrame_ViewFieldComboBox::ItemIndex() const {
    return ComboBox->currentIndex();
}

void TFrame_ViewFieldComboBox::SetItemIndex(int index) {
    if (isEnabled() && ComboBox->isEnabled())
        ComboBox->setCurrentIndex(index);
}

void TFrame_ViewFieldComboBox::SetChoices(const QList<TComboBoxChoice>& choices) {
    FChoices = choices;
    RunUpdating([this] {
        ComboBox->clear();
        for (const TComboBoxChoice& choice : FChoices)
            ComboBox->addItem(choice.Caption);
        QString preset;
        // An existing field's value wins over the preset. With neither, the first choice remains
        // selected, because Qt selects the first item added to an empty box.
        if (FieldDynamic())
            ComboBox->setCurrentIndex(ChoiceIndexOf(FieldDynamic()->GetValueStr()));
        else if (GetCustomValue(preset))
            ComboBox->setCurrentIndex(ChoiceIndexOf(preset));
    });
    FRememberedIndex = ItemIndex();
}

int TFrame_ViewFieldComboBox::ChoiceIndexOf(const QString& valueText) const {
    // Values are compared as text, and the first of several equal ones wins.
    for (int i = 0; i < FChoices.size(); ++i)
        if (FChoices[i].Value.ToString() == valueText)
            return i;
    return -1;
}

Variant TFrame_ViewFieldComboBox::ChosenValue() const {
    const int index = ItemIndex();
    return index >= 0 && index < FChoices.size() ? FChoices[index].Value : Variant::Null();
}

void TFrame_ViewFieldComboBox::SetIntValue(std::int32_t value) {
    ComboBox->setCurrentIndex(value);
}

bool TFrame_ViewFieldComboBox::WriteValue() {
    const int index = ItemIndex();
    TQueryViewBase* lookup = LookupQuery();
    if (!FChoices.isEmpty()) {
        if (FieldDynamic() && index >= 0) {
            FieldDynamic()->SetValueStr(ChosenValue().ToString());
            FieldDynamic()->CommitChange(this);
        }
    } else if (FFieldIDReference) {
        // A reference without a look-up query writes nothing; it must not fall through to the
        // branches that store the bare index.
        if (lookup) {
            FFieldIDReference->SetValueStr(lookup->GetKeyText(index));
            FFieldIDReference->CommitChange(this);
        }
    } else if (const TXMLReferenceEnumTypeView* params = ParamsEnumTypeView()) {
        if (FFieldEnumVariant) {
            const TXMLReferenceEnumTypeView* view = GetEnumTypeView();
            FFieldEnumVariant->SetAsInteger(view ? view->GetValue(index) : -1);
            FFieldEnumVariant->CommitChange(this);
        } else if (FFieldEnum) {
            FFieldEnum->SetAsInteger(params->GetValue(index));
            FFieldEnum->CommitChange(this);
        }
    } else if (TFieldByte* byte = FieldByte()) {
        byte->SetAsByte(std::uint8_t(index));
        byte->CommitChange(this);
    } else if (TFieldInteger* integer = FieldInteger()) {
        integer->SetAsInteger(index);
        integer->CommitChange(this);
    }
    // Reported after the commit, so handlers find the new value in the field, and also when no
    // branch had anything to write.
    FireChanged();
    return true;
}

Variant TFrame_ViewFieldComboBox::GetValue() {
    if (!FChoices.isEmpty())
        return ChosenValue();
    const int index = ItemIndex();
    if (TQueryViewBase* lookup = FFieldIDReference ? LookupQuery() : nullptr)
        return Variant(lookup->GetKeyText(index));
    if (FFieldEnumVariant) {
        if (const TXMLReferenceEnumTypeView* view = GetEnumTypeView())
            return Variant(view->GetValue(index));
    }
    const TXMLReferenceEnumTypeView* params = ParamsEnumTypeView();
    // If a parameter list exists but no set in it matches, GetFieldParams gives null; the
    // definition's single Params then serve as the fallback.
    if (!params && FieldViewDefinition() && FieldViewDefinition()->Params())
        params = FieldViewDefinition()->Params()->EnumTypeView();
    return params ? Variant(params->GetValue(index)) : Variant(index);
}

bool TFrame_ViewFieldComboBox::ApplyPresetValue() {
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    QString text;
    if (!params || !params->EnumTypeView() || !GetCustomValue(text))
        return false;
    // The preset names an entry by its ID, not by its stored value. The result is true whenever a
    // preset text was supplied.
    ComboBox->setCurrentIndex(params->EnumTypeView()->IndexOfID(text));
    return true;
}

// ---- events ----

void TFrame_ViewFieldComboBox::ComboBoxChange() {
    // Handlers run by ValueChanged may take the focus away from the box; the flag keeps
    // ComboBoxExit from reporting the same change twice. The guard resets it even on an exception
    // and takes the index as it then stands, which a refusal may have put back.
    FChanging = true;
    const auto done = qScopeGuard([this] {
        FRememberedIndex = ItemIndex();
        FChanging = false;
    });
    // The signal also arrives when the user picks the current item again; that is not a change.
    if (ItemIndex() != FRememberedIndex)
        ValueChanged();
}

void TFrame_ViewFieldComboBox::ComboBoxExit() {
    if (!FChanging && ItemIndex() != FRememberedIndex)
        FireChanged();
}

/*
 * Adds a check box for a companion boolean field to the address look-up frame. The boolean comes
 * from the first child definition, whose record field info has a look-up of its own. Each time the
 * base applies a kind, AfterKindChanged loads the boolean belonging to that kind, and
 * GetExtraFieldValues hands the box's state back when the base collects the values.
 */
#include "FrameViewFieldIPAddressLookupAndBoolean.h"

#include "FrameIPAddress.h"
#include "ScreenScale.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldInfo.h"
#include "objectmodel/FieldLookupManager.h"

#include <QCheckBox>
#include <QComboBox>

T_DEFINE_REFERENCE_CLASS(TXMLRefFieldIPAddressLookupAndBooleanView, TXMLRefFieldIPAddressLookupView)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldIPAddressLookupAndBoolean, TFrame_ViewFieldIPAddressLookup)

void TXMLRefFieldIPAddressLookupAndBooleanView::Create(TXmlDocument* document, const TXmlNode& node,
                                                       const QString& xpath) {
    TXMLRefFieldIPAddressLookupView::Create(document, node, xpath);
    LoadFieldViews();
}

TFrame_ViewFieldIPAddressLookupAndBoolean::TFrame_ViewFieldIPAddressLookupAndBoolean()
    : CheckBox_Boolean(new QCheckBox(this)) {
    CheckBox_Boolean->setObjectName(QStringLiteral("CheckBox_Boolean"));
    CheckBox_Boolean->setGeometry(296, 10, 97, 17);
}

void TFrame_ViewFieldIPAddressLookupAndBoolean::AfterBindDefinition() {
    TFrame_ViewFieldIPAddressLookup::AfterBindDefinition();
    if (ChildDefinitions().isEmpty())
        return;
    // Asking an empty list for value(0) gives null instead of failing, and the boolean field is
    // then null as well.
    FChildInfo = ChildRecordFieldInfos().value(0);
    FBooleanField = FChildInfo ? AsFieldBoolean(FChildInfo->Field()) : nullptr;
    CheckBox_Boolean->setText(ChildDefinitions().first()->Caption());
}

void TFrame_ViewFieldIPAddressLookupAndBoolean::AfterKindChanged() {
    // For a checked Use box, ApplyKind sets the entry's lock just before this call, so the boolean
    // of a looked-up kind cannot be edited.
    CheckBox_Boolean->setEnabled(!Frame_IPAddress->IsLocked());
    TFieldLookupManager* lookup = FChildInfo ? FChildInfo->LookupManager() : nullptr;
    // The index comes from the address look-up's list, so both look-ups must hold their kinds in
    // the same order. Without a boolean candidate the box keeps its state.
    if (auto* value = lookup ? AsFieldBoolean(lookup->GetCandidate(ComboBox->currentIndex())) : nullptr)
        CheckBox_Boolean->setChecked(value->GetAsBoolean());
}

TFieldValueArray TFrame_ViewFieldIPAddressLookupAndBoolean::GetExtraFieldValues(bool includeValue) {
    TFieldLookupManager* lookup = Lookup();
    const QString name = lookup && FChildInfo
                             ? lookup->GetLookupItemFieldName(ComboBox->currentIndex(), FChildInfo->Name())
                             : QString();
    TFieldValueArray values;
    // The base passes true only for a direct kind, so a looked-up or empty kind adds no boolean.
    if (!name.isEmpty() && includeValue)
        AddFieldValue(values, name, Variant(CheckBox_Boolean->isChecked()), QString());
    return values;
}

void TFrame_ViewFieldIPAddressLookupAndBoolean::SetEditorEnabled(bool enabled) {
    TFrame_ViewFieldIPAddressLookup::SetEditorEnabled(enabled);
    CheckBox_Boolean->setEnabled(enabled);
}

void TFrame_ViewFieldIPAddressLookupAndBoolean::AdjustLayout() {
    TFrame_ViewFieldIPAddressLookup::AdjustLayout();
    // The box goes beyond the wider of the two controls: ends at 350 and 298 put it at 350 plus
    // the scaled gap.
    const int right =
        std::max(Frame_IPAddress->x() + Frame_IPAddress->width(), ComboBox->x() + ComboBox->width());
    CheckBox_Boolean->move(right + ScaleValue(6), CheckBox_Boolean->y());
    resize(CheckBox_Boolean->x() + CheckBox_Boolean->width() + ScaleValue(2), height());
}

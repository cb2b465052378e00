/*
 * Lets the user choose where an address comes from: typed directly or taken from another object,
 * with the choices supplied by a look-up manager. The combo box index doubles as the candidate
 * index, and ApplyKind points the inherited address field at the chosen candidate, so the
 * inherited writing code works on that one. RefreshAll must load the candidates before it applies
 * a kind. GetFieldValues turns the choice into named values for the kind, the key and the address.
 */
#include "FrameViewFieldIPAddressLookup.h"

#include "FieldFrameControls.h"
#include "FrameIPAddress.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldInfo.h"
#include "objectmodel/FieldLookupManager.h"
#include "platform/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

T_DEFINE_REFERENCE_CLASS(TXMLRefFieldIPAddressLookupView, TXMLRefFrameViewFieldIPAddress)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldIPAddressLookup, TFrame_ViewFieldIPAddress)

TFrame_ViewFieldIPAddressLookup::TFrame_ViewFieldIPAddressLookup() : ComboBox(new QComboBox(this)) {
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    ComboBox->addItems({QStringLiteral("Unit"), QStringLiteral("Address")});
    ComboBox->setGeometry(Frame_IPAddress->x(), Frame_IPAddress->height() + 2, 129, 21);
    // Qt emits activated only when the user picks an item, so setting the index in code does not
    // run this handler.
    connect(ComboBox, &QComboBox::activated, this, Guarded([this] { ComboBoxChange(); }));
    resize(width(), ComboBox->y() + ComboBox->height() + 2);
}

TFieldLookupManager* TFrame_ViewFieldIPAddressLookup::Lookup() const {
    return RecordFieldInfo() ? RecordFieldInfo()->LookupManager() : nullptr;
}

void TFrame_ViewFieldIPAddressLookup::RefreshAll() {
    TFieldLookupManager* lookup = Lookup();
    if (!lookup)
        return;
    lookup->LoadCandidates(true);
    ComboBox->clear();
    // The lines must stay in candidate order, because their positions are passed back to the
    // look-up as candidate indexes.
    ComboBox->addItems(lookup->GetCandidateTexts().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    ComboBox->setCurrentIndex(lookup->CurrentIndex());
    // The base refresh sets the Use box and a lock based on read-only alone; ApplyKind then reads
    // the box and refines the lock for the chosen kind, so it has to come second.
    TFrame_ViewFieldIPAddress::RefreshAll();
    ApplyKind();
}

void TFrame_ViewFieldIPAddressLookup::ApplyKind() {
    TFieldLookupManager* lookup = Lookup();
    if (CheckBox_NotNull->isChecked()) {
        const int kind = ComboBox->currentIndex();
        TFieldIPAddress* candidate = lookup ? AsFieldIPAddress(lookup->GetCandidate(kind)) : nullptr;
        // A kind without an address field sets this to null, and the inherited WriteValue then
        // writes nothing.
        SetIPField(candidate);
        if (candidate && !candidate->IsNull())
            Frame_IPAddress->SetAddress(candidate->GetAsAddress());
        // Typing is possible only for a direct kind in a frame that is not read-only; a looked-up
        // address belongs to the chosen object.
        Frame_IPAddress->SetLocked(IsReadOnly() || (lookup && !lookup->IsDirectCandidate(kind)));
    } else {
        Frame_IPAddress->SetEmpty(true);
    }
    AfterKindChanged();
}

void TFrame_ViewFieldIPAddressLookup::ComboBoxChange() {
    if (IsUpdating())
        return;
    // The kind is applied first so that validation and writing work on the newly chosen candidate.
    ApplyKind();
    ValidateValue();
    if (GetEditMode() == emImmediateEdit)
        WriteValue();
    else if (GetEditMode() == emWorkingCopy)
        ValueChanged();
}

void TFrame_ViewFieldIPAddressLookup::EnsureKindSelected() {
    if (ComboBox->currentIndex() >= 0)
        return;
    TFieldLookupManager* lookup = Lookup();
    // When the look-up offers no current kind with an address, the first kind is chosen as an
    // update, without reporting a change. Otherwise a full refresh brings back the look-up's own
    // selection.
    if (!lookup || lookup->CurrentIndex() < 0 || !IPField() || IPField()->IsNull()) {
        RunUpdating([this] {
            ComboBox->setCurrentIndex(0);
            ApplyKind();
        });
        return;
    }
    RefreshAllUpdating();
}

void TFrame_ViewFieldIPAddressLookup::SetStateMustBeNull() {
    TFrame_ViewFieldIPAddress::SetStateMustBeNull();
    RunUpdating([this] {
        // Index -1 with an unchecked, disabled Use box is the state in which GetFieldValues
        // reports an empty kind instead of raising.
        ComboBox->setCurrentIndex(-1);
        ComboBox->setEnabled(false);
    });
}

void TFrame_ViewFieldIPAddressLookup::SetStateMustBeSet() {
    TFrame_ViewFieldIPAddress::SetStateMustBeSet();
    ComboBox->setEnabled(true);
    EnsureKindSelected();
}

void TFrame_ViewFieldIPAddressLookup::SetEditorEnabled(bool enabled) {
    // A read-only frame keeps the kind list disabled even when the editor is enabled.
    ComboBox->setEnabled(enabled && !IsReadOnly());
    TFrame_ViewFieldIPAddress::SetEditorEnabled(enabled);
}

void TFrame_ViewFieldIPAddressLookup::AdjustLayout() {
    TFrame_ViewFieldIPAddress::AdjustLayout();
    ComboBox->move(Frame_IPAddress->x(), ComboBox->y());
    // The base put the units label beside the entry alone, so it is placed again beyond the wider
    // control: an entry ending at 280 and a combo box ending at 298 give 298.
    const int right =
        std::max(Frame_IPAddress->x() + Frame_IPAddress->width(), ComboBox->x() + ComboBox->width());
    Label_Units->move(right + ScaleValue(6), Label_Units->y());
    resize(Label_Units->x() + Label_Units->width() + ScaleValue(2), height());
}

TFieldValueArray TFrame_ViewFieldIPAddressLookup::GetFieldValues() {
    TFieldLookupManager* lookup = Lookup();
    const int kind = ComboBox->currentIndex();
    TFieldValueArray values;
    if (lookup && IsMustBeNull() && kind < 0) {
        AddFieldValue(values, lookup->GetKindFieldName(), Variant(QString()), QString());
        const int empty = lookup->FindCandidateOfKind(QString());
        if (empty >= 0 && lookup->IsDirectCandidate(empty))
            AddFieldValue(values, lookup->GetCandidateValueFieldName(0), Variant::Null(), QString());
        AppendFieldValueArray(values, GetExtraFieldValues(false));
        return values;
    }
    // With three candidates the valid indexes are 0 to 2. Anything else raises, so no values are
    // returned without a valid kind.
    if (!lookup || kind < 0 || kind >= lookup->GetCandidateCount())
        throw Exception("Invalid selection for '" + GetFieldCaption() + "'");
    AddFieldValue(values, lookup->GetKindFieldName(), Variant(lookup->GetCandidateKindID(kind)), QString());
    const QString target = lookup->GetCandidateValueFieldName(kind);
    const QString address = IPAddressToStr(Frame_IPAddress->GetAddress());
    // A direct kind gives the typed address, or null for an empty entry, and asks for the
    // companion values too.
    if (lookup->IsDirectCandidate(kind)) {
        AddFieldValue(values, target, Frame_IPAddress->IsEmpty() ? Variant::Null() : Variant(address),
                      QString());
        AppendFieldValueArray(values, GetExtraFieldValues(true));
        return values;
    }
    // A looked-up kind is identified by the key of its object; the address goes along only if the
    // kind names a field for it.
    AddFieldValue(values, lookup->GetCandidateIDFieldName(kind), Variant(lookup->GetCandidateID(kind)),
                  QString());
    if (!target.isEmpty())
        AddFieldValue(values, target, Variant(address), QString());
    AppendFieldValueArray(values, GetExtraFieldValues(false));
    return values;
}

// The field editor of an address chosen by kind: TFrame_ViewFieldIPAddressLookup and its definition.
#pragma once

#include "FrameViewFieldIPAddress.h"

class QComboBox;
class TFieldLookupManager;

// The definition of the look-up frame; it adds nothing.
class TXMLRefFieldIPAddressLookupView : public TXMLRefFrameViewFieldIPAddress {
    T_DECLARE_CLASS(TXMLRefFieldIPAddressLookupView)
public:
    using TXMLRefFrameViewFieldIPAddress::TXMLRefFrameViewFieldIPAddress;
};

// An address chosen by kind in dialogs that create an object: the kinds are the candidates of the
// look-up of the frame's record field info. A looked-up kind shows the address of the chosen object
// read-only; a direct kind lets the user type it. GetFieldValues gives the kind, its key or the typed
// address, and raises when no valid kind is selected.
class TFrame_ViewFieldIPAddressLookup : public TFrame_ViewFieldIPAddress {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFieldIPAddressLookup)
public:
    TFrame_ViewFieldIPAddressLookup();

    // ---- virtual operations introduced, in slot order ----
    virtual void AfterKindChanged() {}
    // The values of companion fields for the chosen kind; none here.
    virtual TFieldValueArray GetExtraFieldValues(bool /*includeValue*/) { return {}; }

    // ---- overrides ----
    void AdjustLayout() override;
    void SetEditorEnabled(bool enabled) override;
    TFieldValueArray GetFieldValues() override;
    void RefreshAll() override;
    void SetStateMustBeNull() override;
    void SetStateMustBeSet() override;

    // The look-up of the record field info; nil without one.
    TFieldLookupManager* Lookup() const;
    void ApplyKind();

    QComboBox* ComboBox;

private:
    void ComboBoxChange();
    void EnsureKindSelected();
};

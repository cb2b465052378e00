// The look-up address editor with a companion Boolean box: TFrame_ViewFieldIPAddressLookupAndBoolean.
#pragma once

#include "FrameViewFieldIPAddressLookup.h"

class TFieldBoolean;
class TFieldInfo;

// The definition of the frame: its first child field view names the Boolean companion.
class TXMLRefFieldIPAddressLookupAndBooleanView : public TXMLRefFieldIPAddressLookupView {
    T_DECLARE_CLASS(TXMLRefFieldIPAddressLookupAndBooleanView)
public:
    using TXMLRefFieldIPAddressLookupView::TXMLRefFieldIPAddressLookupView;
    // Also reads the child field views.
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
};

// The look-up frame with a check box for a Boolean that the chosen kind looks up along with the address.
class TFrame_ViewFieldIPAddressLookupAndBoolean : public TFrame_ViewFieldIPAddressLookup {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFieldIPAddressLookupAndBoolean)
public:
    TFrame_ViewFieldIPAddressLookupAndBoolean();

    void AdjustLayout() override;
    void AfterKindChanged() override;
    void SetEditorEnabled(bool enabled) override;
    TFieldValueArray GetExtraFieldValues(bool includeValue) override;
    void AfterBindDefinition() override;

    QCheckBox* CheckBox_Boolean;

private:
    TFieldInfo* FChildInfo = nullptr;
    TFieldBoolean* FBooleanField = nullptr;
};

// The field editor of one IPv4 address or mask: TFrame_ViewFieldIPAddress and its definition.
#pragma once

#include "FrameViewFieldDynamic.h"
#include "definitions/XMLReferenceFieldView.h"

class QCheckBox;
class TFieldIPAddress;
class TFieldIPAddressMask;
class TFrame_IPAddress;

// A field view with "IPAddrMask" (the field is a mask) and "UseCheckBox" (offer the "Use" box).
class TXMLRefFrameViewFieldIPAddress : public TXMLReferenceFieldView {
    T_DECLARE_CLASS(TXMLRefFrameViewFieldIPAddress)
public:
    using TXMLReferenceFieldView::TXMLReferenceFieldView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    bool IPAddrMask() const { return FIPAddrMask; }
    bool UseCheckBox() const { return FUseCheckBox; }

private:
    bool FIPAddrMask = false;
    bool FUseCheckBox = false;
};

TXMLRefFrameViewFieldIPAddress* AsXMLRefFrameViewFieldIPAddress(TObject* object);

// An address entry frame over an IP address or mask field. A nullable field is switched on and off with
// the "Use" box (unchecked writes null). A committed byte is written at once in ImmediateEdit when the
// address is valid, and reported through ValueChanged in WorkingCopy. With an override the frame shows
// the source's address while the override is off.
class TFrame_ViewFieldIPAddress : public TFrame_ViewFieldDynamic {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFieldIPAddress)
public:
    TFrame_ViewFieldIPAddress();

    // ---- virtual operations introduced, in slot order ----
    // The Use box unchecked and disabled.
    virtual bool IsMustBeNull() const;
    // The Use box checked and disabled.
    virtual bool IsMustBeSet() const;
    virtual void SetStateNotSetable() { SetStateMustBeNull(); }
    virtual void SetStateMustBeNull();
    virtual void SetStateMustBeSet();

    // ---- overrides ----
    void AfterConstruction() override;
    void AdjustLayout() override;
    bool ValidateValue() override;
    void SetEditorEnabled(bool enabled) override;
    void ResolveDefinition() override;
    void ObjectAssigned() override;
    void RefreshAll() override;
    bool WriteValue() override;
    void BuildFromDefinition() override;
    bool CommitFieldEdit() override { return true; }
    Variant GetValue() override;
    QString GetValueText() override;
    // A new object's address is the definition's default; an empty default unchecks the Use box.
    void SetContainer(TObject* list, std::uint8_t mode) override;

    // Sets the Use box as a click would, unless the frame is updating.
    void SetUseChecked(bool checked);

    TFieldIPAddress* IPField() const { return FIPField; }
    TFieldIPAddressMask* MaskField() const { return FMaskField; }
    TXMLRefFrameViewFieldIPAddress* IPDefinition() const { return FIPDefinition; }

    QCheckBox* CheckBox_NotNull;
    TFrame_IPAddress* Frame_IPAddress;

protected:
    void SetIPField(TFieldIPAddress* field) { FIPField = field; }
    void ShowSourceAddress();
    void ShowOwnAddress();
    void IPAddressChanged();
    void CheckBox_NotNullClick();

private:
    TFieldIPAddress* FIPField = nullptr;
    TFieldIPAddressMask* FMaskField = nullptr;
    TXMLRefFrameViewFieldIPAddress* FIPDefinition = nullptr;
};

TFrame_ViewFieldIPAddress* AsFrameViewFieldIPAddress(QObject* object);

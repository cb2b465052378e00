// The DNP3 settings frame of a unit, TFrame_ViewDNP3_1, and its definition class.
#pragma once

#include "views/FrameViewCustom.h"

#include <QList>

class QGroupBox;
class QTabWidget;
class QWidget;
class TFieldDynamic;
class TFrame_ViewFieldCheckBox;
class TFrame_ViewFieldComboBox;
class TFrame_ViewFieldDynamic;
class TFrame_ViewFieldIPAddress;
class TFrame_ViewFieldSpinEdit;

// Finds its nine field views by @ID; an absent one is recorded as "FieldMissing:" + ID in its error list.
class TXMLReferenceFrameDNP3_1 : public TXMLReferenceFrameCustomView {
    T_DECLARE_CLASS(TXMLReferenceFrameDNP3_1)
public:
    using TXMLReferenceFrameCustomView::TXMLReferenceFrameCustomView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // The IDs in the order they are found and bound.
    static const QStringList& FieldIDs();
    // The field view of that ID; nil when the definition has none.
    TXMLReferenceFieldView* FieldViewOf(const QString& id) const;

private:
    QList<TXMLReferenceFieldView*> FFound;
};

// Whether DNP3 is on, the connection type, the outstation and master addresses, the master IP address, the
// ports and the keep-alive time, each written at once. The connection type decides which ports show and
// whether the master IP address may be left unused; an unknown type hides the pages.
class TFrame_ViewDNP3_1 : public TFrame_ViewCustom {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewDNP3_1)
public:
    TFrame_ViewDNP3_1();

    void AfterBuild() override;
    void ViewNotify(const TViewNotification& record) override;
    void RegisterViewedObject() override;
    void LoadFromObject() override;
    void BindDesignFrames() override;
    void RefreshAll() override;

    // The layout of the connection type's current value.
    void ApplyConnectionTypeLayout();
    void ConnectionTypeChanged(QObject* sender);

    const QList<TFrame_ViewFieldDynamic*>& FieldFrames() const { return FFieldFrames; }

    TFrame_ViewFieldCheckBox* Frame_ViewFieldCheckBoxDNP3Enabled;
    TFrame_ViewFieldComboBox* Frame_ViewFieldComboBoxConType;
    QTabWidget* PageControl_DNP3;
    QWidget* TabSheet_Outstation;
    QWidget* TabSheet_OutstationAdvanced;
    TFrame_ViewFieldSpinEdit* Frame_ViewFieldSpinEditOSDNP3Addr;
    TFrame_ViewFieldSpinEdit* Frame_ViewFieldSpinEditKeepAlive;
    QGroupBox* GroupBox_Master;
    TFrame_ViewFieldSpinEdit* Frame_ViewFieldSpinEditMDNP3Addr;
    TFrame_ViewFieldIPAddress* Frame_ViewFieldIPAddrDNP3Master;
    TFrame_ViewFieldSpinEdit* Frame_ViewFieldSpinEditOSPort;
    TFrame_ViewFieldSpinEdit* Frame_ViewFieldSpinEditMasterPort;
    TFrame_ViewFieldSpinEdit* Frame_ViewFieldSpinEditInitUDPPort;

private:
    TFieldDynamic* ConnectionTypeField() const;

    QList<TFrame_ViewFieldDynamic*> FFieldFrames;
};

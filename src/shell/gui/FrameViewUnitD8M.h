// The frame of a D8M unit: identification, Ethernet address, radio network selection and addresses,
// gateway mode and the module commands.
#pragma once

#include "FrameViewUnitBase.h"
#include "views/FrameViewFieldDynamic.h"

#include <QList>
#include <QPointer>

class QLineEdit;
class TFieldValueList;
class TUnitD8Base;
class TUnitD8M;

// The identification fields shown, in their order.
QStringList UnitIdentificationFieldNames();

// The product, radio type and locale that a radio network of the type and locale gives its units:
// type 1 empties product and radio type; a type some country row carries gives "D8M" with the radio type
// of the locale's row (no row empties the locale too); types 5 to 7 do the same; other types set neither.
// True when a country row gave the radio type.
bool AddRadioNetworkTypeValues(TFieldValueList& values, int networkType, const QString& locale);

// A D8M unit's radio network is chosen in the "RadioNetworkSelection" editor of the definition: a change
// is asked for (refused when the network has no free address) and moves the unit's radio address, mask,
// locale, product and radio type to the network in one step.
class TFrame_ViewUnitD8M : public TFrame_ViewUnitBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnitD8M)
public:
    TFrame_ViewUnitD8M();
    ~TFrame_ViewUnitD8M() override;

    void ObjectAssigned() override;
    void BuildFromDefinition() override;
    void LoadFromObject() override;
    void RefreshAll() override;
    void RefreshRadioAddress() override;
    bool CommitFieldEdit() override;
    void ViewNotify(const TViewNotification& record) override;
    void RegisterViewedObject() override;
    void UnregisterViewedObjects() override;
    void MainFormKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift) override;

    // OnValidate of the selection editor: asks, or refuses a network without a free radio address.
    void ConfirmRadioNetworkChange(QObject* sender, bool& allow);
    // OnChange of the selection editor: the unit's address, mask, locale, product and radio type.
    void ApplyRadioNetwork(QObject* sender);
    void BitBtn_RadioIPEditClick();
    void BitBtn_IODiagnosticsClick();
    void MonitorSerialComms_BitBtnClick();
    void CheckBox_RadioGatewayEnabledClick();
    void RefreshEthernetLabel();
    // The link's address for the Ethernet label; empty when it is no link.
    QString EthernetLinkAddress() const;

    TUnitD8Base* UnitD8Base() const { return FUnitD8Base; }
    TUnitD8M* UnitD8M() const { return FUnitD8M; }
    TFrame_ViewFieldDynamic* NetworkSelectionEditor() const { return FNetworkSelection; }
    const QList<QPointer<TFrame_ViewFieldDynamic>>& IdentificationEditors() const { return FIdentEditors; }

    QLabel* Label_EthernetAddress = nullptr;
    QGroupBox* GroupBox_RadioNetwork = nullptr;
    QFrame* Panel_RadioNetworkSelection = nullptr;
    QLabel* Label_RadioIPAddress = nullptr;
    QLineEdit* Edit_IPAddress = nullptr;
    QLabel* Label_RadioNetworkMask = nullptr;
    QLineEdit* Edit_NetworkMask = nullptr;
    QPushButton* BitBtn_RadioIPEdit = nullptr;
    QLabel* Label_RadioIPNote = nullptr;
    QCheckBox* CheckBox_RadioGatewayEnabled = nullptr;

protected:
    void BuildUnitParts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildRadioGroup();
    void BuildIdentificationEditors();
    void BuildNetworkSelectionEditor();
    bool HasSelectedRadio() const;
    // Shows or hides the radio group; the controls below it close up or make room.
    void ShowRadioGroup(bool shown);
    // The identification editors and the network selection editor that are alive.
    QList<TFrame_ViewFieldDynamic*> Editors() const;
    TNetworkDevice* EthernetDevice() const;
    // Underlined and blue while hovered.
    static void ShowAsLink(QWidget* control, bool hovered);

    TUnitD8Base* FUnitD8Base = nullptr;
    TUnitD8M* FUnitD8M = nullptr;
    TObjectRef FEthernetDevice;
    QList<QPointer<TFrame_ViewFieldDynamic>> FIdentEditors;
    QPointer<TFrame_ViewFieldDynamic> FNetworkSelection;
    TObjectRef FNetworkSelectionField;
    bool FRadioGroupShown = true;
};

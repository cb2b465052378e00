// The dialogs over a network interface: TForm_ViewNetworkObject and "Radio IP Configuration".
#pragma once

#include "views/FormView.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class TFrame_IPAddressAndSubnet;
class TNetworkDevice;
class TObjectBase;
class TUnitBase;

// A dialog over one network interface with OK and Cancel.
class TForm_ViewNetworkObject : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewNetworkObject)
public:
    TNetworkDevice* Device() const { return FDevice; }
    void ObjectAssigned() override;

    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

protected:
    void MakeButtons(int top);

private:
    TNetworkDevice* FDevice = nullptr;
};

// The radio address and mask of a unit's radio interface, checked against the unit's radio network and
// the addresses the other units on it use. OK writes both.
class TForm_ViewNetworkUnitRadio : public TForm_ViewNetworkObject {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewNetworkUnitRadio)
public:
    TForm_ViewNetworkUnitRadio();

    // The check of the entered pair; the reason in Label_Message, OK enabled when it passes.
    bool CheckEntries();
    void BitBtn_OKClick();

    TUnitBase* Unit() const { return FUnit; }
    // The unit's radio network; nil when the unit names none that exists.
    TObjectBase* Network() const { return FNetwork; }

    QLabel* Label1 = nullptr;
    QLineEdit* Edit_NetworkName = nullptr;
    TFrame_IPAddressAndSubnet* Frame_IPConfig = nullptr;
    QLabel* Label_Message = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void BuildControls();
    void FindNetwork();
    QString CheckMessage();
    // The message of the network rules; empty when they pass.
    QString NetworkMessage(std::uint32_t address, int maskBits);
    // The unit on the network whose radio has the address: 1 with its name, 2 without a unit, 0 none.
    int AddressUser(std::uint32_t address, QString& unitName);

    TUnitBase* FUnit = nullptr;
    TObjectBase* FNetwork = nullptr;
    QString FNetworkID;
};

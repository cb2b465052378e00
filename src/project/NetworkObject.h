// The project's system radio networks: the group, the list and one network.
#pragma once

#include "objectmodel/BaseObject.h"

#include <QStringList>

class TFieldInteger;

// The definitions' group "SystemNetworks" that holds the list "NetworkList".
class TNetworkGroup : public TObjectListBase {
    T_DECLARE_CLASS(TNetworkGroup)
};

// The list of radio networks; asks for change records when values are set in bulk.
class TNetworkList : public TObjectListBase {
    T_DECLARE_CLASS(TNetworkList)
public:
    bool WantsChangeRecords() const override { return true; }
    // A network that units of the project belong to is not deleted: the message names those units.
    // Otherwise the list's question decides.
    bool DeleteWithConfirmation(TObject* view, TObject* item) override;

private:
    // The names of the project's units whose "RadioNetworkID" names the network, in the units' order.
    QStringList UnitsOnNetwork(TObject* network);
};

// One radio network; its fields come from the definitions, "SystemAddress" is bound by name.
class TNetwork : public TObjectBase {
    T_DECLARE_CLASS(TNetwork)
public:
    void AfterInitialise() override;
    void BindFields();
    // Makes the network's system address the project's: written into the project file's
    // "Details/SystemAddress" and kept by the project, when the field is selected and the network lives in
    // a project document.
    void SetAsDefault();

    TFieldInteger* SystemAddressField() const { return FSystemAddress; }

private:
    TFieldInteger* FSystemAddress = nullptr;
};

TNetworkGroup* AsNetworkGroup(TObject* object);
TNetworkList* AsNetworkList(TObject* object);
TNetwork* AsNetwork(TObject* object);

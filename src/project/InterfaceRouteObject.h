// A unit's IP route table, TInterfaceRouteTable, and its routes, TInterfaceRouteEntry.
#pragma once

#include "objectmodel/BaseObject.h"

class TFieldBoolean;
class TFieldEnum;
class TFieldIDReference;
class TFieldIPAddress;
class TFieldIPAddressMask;
class TFieldString;

// The route table of one unit ("Networking/Routing"); its items come from the definitions.
class TInterfaceRouteTable : public TObjectListBase {
    T_DECLARE_CLASS(TInterfaceRouteTable)
};

// One route: a destination network sent over one of the unit's interfaces, optionally through a gateway.
// Its fields come from the definitions; each is bound by name and kind, and stays nil when the definition
// lacks it or gives it another kind.
class TInterfaceRouteEntry : public TObjectBase {
    T_DECLARE_CLASS(TInterfaceRouteEntry)
public:
    void AfterInitialise() override;
    void BindFields();
    // The parent when it is a route table, remembered once found; nil under a list of another class.
    TInterfaceRouteTable* GetRouteTable();

    TFieldString* NameField() const { return FName; }
    TFieldIPAddress* DestinationField() const { return FDestination; }
    // Its ID text "Radio" marks a route over the radio interface.
    TFieldEnum* InterfaceField() const { return FInterface; }
    TFieldIPAddressMask* NetmaskField() const { return FNetmask; }
    // The "NetworkID" of the radio network the route belongs to.
    TFieldIDReference* NetworkIDField() const { return FNetworkID; }
    // Set on the routes the automatic routing made.
    TFieldBoolean* AutoCreatedField() const { return FAutoCreated; }
    // The gateway.
    TFieldIPAddress* GWIPLookupField() const { return FGWIPLookup; }
    TFieldBoolean* EnabledField() const { return FEnabled; }

private:
    TFieldString* FName = nullptr;
    TFieldIPAddress* FDestination = nullptr;
    TFieldEnum* FInterface = nullptr;
    TFieldIPAddressMask* FNetmask = nullptr;
    TFieldIDReference* FNetworkID = nullptr;
    TFieldBoolean* FAutoCreated = nullptr;
    TFieldIPAddress* FGWIPLookup = nullptr;
    TFieldBoolean* FEnabled = nullptr;
    // The table once found; a freed table is not handed out.
    TObjectRef FRouteTable;
};

TInterfaceRouteTable* AsInterfaceRouteTable(TObject* object);
TInterfaceRouteEntry* AsInterfaceRouteEntry(TObject* object);

/*
 * Binds a route entry's fields to typed pointers after the base class has initialised the object,
 * and finds the table the route sits in. The field accessors only return what BindFields stored,
 * so they give nil until it has run.
 */
#include "InterfaceRouteObject.h"

#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/TextFields.h"

T_DEFINE_OBJECT_CLASS(TInterfaceRouteTable, TObjectListBase)
T_DEFINE_OBJECT_CLASS(TInterfaceRouteEntry, TObjectBase)

void TInterfaceRouteEntry::AfterInitialise() {
    TObjectBase::AfterInitialise();
    BindFields();
}

void TInterfaceRouteEntry::BindFields() {
    FName = AsFieldString(FindField(QStringLiteral("Name")));
    FDestination = AsFieldIPAddress(FindField(QStringLiteral("Destination")));
    FInterface = AsFieldEnum(FindField(QStringLiteral("Interface")));
    FNetmask = AsFieldIPAddressMask(FindField(QStringLiteral("Netmask")));
    FNetworkID = AsFieldIDReference(FindField(QStringLiteral("NetworkID")));
    FAutoCreated = AsFieldBoolean(FindField(QStringLiteral("AutoCreated")));
    FGWIPLookup = AsFieldIPAddress(FindField(QStringLiteral("GWIPLookup")));
    FEnabled = AsFieldBoolean(FindField(QStringLiteral("Enabled")));
}

TInterfaceRouteTable* TInterfaceRouteEntry::GetRouteTable() {
    // A table that is still alive is returned without asking for the parent again. Otherwise the
    // current parent is cast afresh, so a freed table gives way to the one the entry now sits
    // under.
    if (!FRouteTable.IsAlive())
        FRouteTable = TObjectRef(AsInterfaceRouteTable(Parent()));
    return AsInterfaceRouteTable(FRouteTable.Get());
}

TInterfaceRouteTable* AsInterfaceRouteTable(TObject* object) {
    return dynamic_cast<TInterfaceRouteTable*>(object);
}

TInterfaceRouteEntry* AsInterfaceRouteEntry(TObject* object) {
    return dynamic_cast<TInterfaceRouteEntry*>(object);
}

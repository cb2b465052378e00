// Gateway and radio network routines over the built-in queries, and the country and unit type tables.
#pragma once

#include "foundation/CommonTypesAndConstants.h"

#include <QList>
#include <QString>

#include <cstdint>

class TObject;
class TObjectBase;

// Country rows: code, network type number, radio type. Unit type rows: locale, unit type, -, radio type.
TStringArrayArray& CountryTable();
TStringArrayArray& UnitTypeTable();
// Reads both tables from the object definitions' constants "CountryTable" and "UnitTypeTable"; a missing
// constant leaves its table empty.
void LoadCountryAndUnitTypeTables();

// The gateway units' Ethernet networks in order; a network that overlaps one kept earlier on the same
// radio network is left out.
TNetworkAddressAndIDArray CollectGatewayNetworks(TObject* owner, TObject* units);
// The network with that ID; nil unless exactly one network has it.
TObjectBase* FindRadioNetworkByID(TObject* owner, TObject* unit, const QString& networkID);
// ID_Locale, IDRadioType and ID_ProductName of the unit from the country row of the locale, together.
void SetUnitLocaleFields(TObject* owner, const QString& locale, TObjectBase* unit);
// Fills an empty "Locale" of the network from the project's default country; true when it did.
bool UpgradeNetworkLocale(TObject* owner, TObject* controller, TObject* project, TObjectBase* network);
// The locale fields of every D8M unit on the network whose locale or radio type differs.
void ApplyNetworkLocaleToUnits(TObject* owner, TObject* sender, TObjectBase* network);
void UpgradeNetworkAndUnitsLocale(TObject* owner, TObject* controller, TObject* project,
                                  TObjectBase* network);
void UpgradeNetworksLocale(TObject* owner, TObject* controller, TObject* project,
                           const QList<TObjectBase*>& networks);
// The code of the project's default country row; empty when there is none.
QString GetDefaultLocale(TObject* mainForm, TObject* project);
// Adds the default radio network to the project's "/SystemNetworks/NetworkList" when that list exists and
// makes it the project's default (its system address the project's).
void CreateDefaultRadioNetwork(TObject* mainForm, TObjectBase* project);
// Puts a radio D8M unit on the project's default radio network (created when the project has none) with
// a free radio address; raises the plain exceptions of the missing project, queries and default network.
void AssignUnitToDefaultRadioNetwork(TObject* mainForm, TObjectBase* unit);

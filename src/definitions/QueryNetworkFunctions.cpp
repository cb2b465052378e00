#include "QueryNetworkFunctions.h"

#include "ClassListRegisterer.h"
#include "ProjectModelFunctions.h"
#include "QueryUnit.h"
#include "XMLReferenceObjectManagerObject.h"
#include "XMLReferenceValueObject.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/StringTableLookup.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/TextFields.h"

#include <QRandomGenerator>

namespace {

TStringArrayArray ConstantRows(TXMLReferenceBase* root, const QString& name) {
    const auto* constant =
        root ? dynamic_cast<TXMLReferenceConstantCSVData*>(root->FindConstant(name)) : nullptr;
    return constant ? constant->Rows() : TStringArrayArray();
}

QString FieldText(TObject* object, const QString& path) {
    auto* base = dynamic_cast<TObjectBasic*>(object);
    TFieldDynamic* field = base ? base->FindField(path) : nullptr;
    return field ? field->GetValueStr() : QString();
}

QString Column(const TStringArray& row, int index) {
    return row.value(index).trimmed();
}

// The network's "Locale" when it is a string field; nil otherwise.
TFieldString* LocaleField(TObjectBase* network) {
    return network ? dynamic_cast<TFieldString*>(network->FindField(QStringLiteral("Locale"))) : nullptr;
}

int DefaultCountryRow(TObject* project) {
    return FindTableRowByCode(CountryTable(), ProjectModel().DefaultCountryCode(project));
}

} // namespace

TStringArrayArray& CountryTable() {
    static TStringArrayArray table;
    return table;
}

TStringArrayArray& UnitTypeTable() {
    static TStringArrayArray table;
    return table;
}

void LoadCountryAndUnitTypeTables() {
    TXMLReferenceBase* root = GetObjectDefinitions();
    CountryTable() = ConstantRows(root, QStringLiteral("CountryTable"));
    UnitTypeTable() = ConstantRows(root, QStringLiteral("UnitTypeTable"));
}

TNetworkAddressAndIDArray CollectGatewayNetworks(TObject* owner, TObject* units) {
    const std::unique_ptr<TUnitsGatewayQuery> query = CreateUnitsGatewayQuery(owner, units);
    query->Execute(owner, owner, nullptr);
    TNetworkAddressAndIDArray kept;
    for (int row = 0; row < query->Count(); ++row) {
        TFieldDynamic* address = query->ItemFieldByIndex(row, 0);
        TFieldDynamic* mask = query->ItemFieldByIndex(row, 1);
        TNetworkAddressAndID candidate;
        candidate.Address = address ? ParseIPAddress(address->GetValueStr()) : 0;
        candidate.Mask = mask ? ParseIPAddress(mask->GetValueStr()) : 0;
        candidate.ID = FieldText(query->Item(row), QStringLiteral("RadioNetworkID"));
        const bool overlapped = std::any_of(kept.begin(), kept.end(), [&](const TNetworkAddressAndID& k) {
            return k.ID == candidate.ID &&
                   IPNetworksOverlap(k.Address, k.Mask, candidate.Address, candidate.Mask);
        });
        if (!overlapped)
            kept.append(candidate);
    }
    return kept;
}

TObjectBase* FindRadioNetworkByID(TObject* owner, TObject* unit, const QString& networkID) {
    const std::unique_ptr<TConfigObjListQuery> query = CreateRadioNetworkByIDQuery(owner, unit, networkID);
    query->Execute(owner, nullptr, nullptr);
    return query->Count() == 1 ? ProjectModel().AsNetwork(query->Item(0)) : nullptr;
}

void SetUnitLocaleFields(TObject*, const QString& locale, TObjectBase* unit) {
    const int row = FindTableRowByCode(CountryTable(), locale);
    if (!unit || row < 0)
        return;
    TFieldValueList values;
    values.AddValue(QStringLiteral("ID_Locale"), Variant(locale));
    values.AddValue(QStringLiteral("IDRadioType"), Variant(Column(CountryTable()[row], 2)));
    values.AddValue(QStringLiteral("ID_ProductName"), Variant(QStringLiteral("D8M")));
    unit->SetFieldValuesByPath(nullptr, values);
}

bool UpgradeNetworkLocale(TObject*, TObject*, TObject* project, TObjectBase* network) {
    TFieldString* locale = LocaleField(network);
    if (!locale || !locale->GetValueStr().isEmpty())
        return false;
    const int row = DefaultCountryRow(project);
    if (row < 0)
        return false;
    TFieldValueList values;
    values.AddValue(QStringLiteral("NetworkType"), Variant(Column(CountryTable()[row], 1)));
    values.AddValue(QStringLiteral("Locale"), Variant(Column(CountryTable()[row], 0)));
    network->SetFieldValuesByPath(nullptr, values);
    return true;
}

void ApplyNetworkLocaleToUnits(TObject* owner, TObject* sender, TObjectBase* network) {
    TFieldString* locale = LocaleField(network);
    if (!locale)
        return;
    const std::unique_ptr<TConfigObjListQuery> query = CreateRadioListOnNetworkQuery(owner, network);
    query->Execute(owner, sender, nullptr);
    for (int row = 0; row < query->Count(); ++row)
        if (TObjectBase* unit = ProjectModel().AsUnitD8M(query->Item(row)))
            SetUnitLocaleFields(owner, locale->GetValueStr(), unit);
}

void UpgradeNetworkAndUnitsLocale(TObject* owner, TObject* controller, TObject* project,
                                  TObjectBase* network) {
    UpgradeNetworkLocale(owner, controller, project, network);
    ApplyNetworkLocaleToUnits(owner, controller, network);
}

void UpgradeNetworksLocale(TObject* owner, TObject* controller, TObject* project,
                           const QList<TObjectBase*>& networks) {
    for (TObjectBase* network : networks)
        UpgradeNetworkAndUnitsLocale(owner, controller, project, network);
}

QString GetDefaultLocale(TObject*, TObject* project) {
    const int row = DefaultCountryRow(project);
    return row < 0 ? QString() : Column(CountryTable()[row], 0);
}

void CreateDefaultRadioNetwork(TObject*, TObjectBase* project) {
    const int row = DefaultCountryRow(project);
    TFieldValueList values;
    values.AddValue(QStringLiteral("NetworkName"), Variant(QStringLiteral("RadioNetwork")));
    values.AddValue(QStringLiteral("NetworkType"),
                    row < 0 ? Variant(1) : Variant(Column(CountryTable()[row], 1)));
    if (row >= 0)
        values.AddValue(QStringLiteral("Locale"), Variant(Column(CountryTable()[row], 0)));
    values.AddValue(QStringLiteral("NetworkID"), Variant(QStringLiteral("default")));
    values.AddValue(QStringLiteral("default"), Variant(1));
    values.AddValue(QStringLiteral("NetworkAddress"), Variant(QStringLiteral("192.168.50.0")));
    values.AddValue(QStringLiteral("NetworkAddressMask"), Variant(QStringLiteral("255.255.255.0")));
    values.AddValue(QStringLiteral("SystemAddress"),
                    Variant(static_cast<int>(QRandomGenerator::global()->bounded(1, 35535))));
    TObjectListBase* list =
        project ? AsObjectListBase(project->FindObject(QStringLiteral("/SystemNetworks/NetworkList")))
                : nullptr;
    if (list)
        list->AddItemWithValueList(nullptr, values, true);
}

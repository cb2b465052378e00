/*
 * Fills in the locale, radio type and addressing of networks and units, with two cached tables as
 * the source of the codes. LoadCountryAndUnitTypeTables has to run before the locale routines,
 * since an empty table yields no row and they then change nothing or use a fallback. Locale data
 * flows from the project's default country to a network and from there to the units on it.
 * AssignUnitToDefaultRadioNetwork joins these steps: it finds or creates the default network,
 * copies its ID and locale to the unit and picks a free address. Other routines run a built-in
 * query and reduce its rows.
 */
#include "QueryNetworkFunctions.h"

#include "ClassListRegisterer.h"
#include "ProjectModelFunctions.h"
#include "QueryUnit.h"
#include "XMLReferenceObjectManagerObject.h"
#include "XMLReferenceValueObject.h"
#include "foundation/Exceptions.h"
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

// A column that the row lacks reads as an empty string, so a short table row gives empty text
// instead of failing.
QString Column(const TStringArray& row, int index) {
    return row.value(index).trimmed();
}

// The network's "Locale" when it is a string field; nil otherwise.
TFieldString* LocaleField(TObjectBase* network) {
    return network ? dynamic_cast<TFieldString*>(network->FindField(QStringLiteral("Locale"))) : nullptr;
}

// A negative result means that the table has no row for the project's default country; callers
// test for it before they index the table.
int DefaultCountryRow(TObject* project) {
    return FindTableRowByCode(CountryTable(), ProjectModel().DefaultCountryCode(project));
}

} // namespace

// The table is created on first use and handed out by reference, so loading replaces the contents
// that later callers see.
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

// Rows are compared with the networks kept so far, not with dropped ones. If B overlaps A and C
// overlaps only B, all on one radio network, A and C are kept. The same address range under two
// radio network IDs stays twice.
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

// Duplicate IDs give nil just like no match, so a caller never gets an arbitrary one of several
// networks.
TObjectBase* FindRadioNetworkByID(TObject* owner, TObject* unit, const QString& networkID) {
    const std::unique_ptr<TConfigObjListQuery> query = CreateRadioNetworkByIDQuery(owner, unit, networkID);
    query->Execute(owner, nullptr, nullptr);
    return query->Count() == 1 ? ProjectModel().AsNetwork(query->Item(0)) : nullptr;
}

void SetUnitLocaleFields(TObject*, const QString& locale, TObjectBase* unit) {
    // A locale without a country row leaves the unit untouched, so it does not get a new locale
    // next to an old radio type.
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
    // A locale that is already set is not overwritten, so a second call changes nothing; false
    // also covers a missing field or country row.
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
    // The network goes first because its units copy the locale it has just received. The result is
    // ignored, since units are also brought in line with a network that already had a locale.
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
    // Without a default country row the type falls back to 1 and Locale is not set.
    values.AddValue(QStringLiteral("NetworkType"),
                    row < 0 ? Variant(1) : Variant(Column(CountryTable()[row], 1)));
    if (row >= 0)
        values.AddValue(QStringLiteral("Locale"), Variant(Column(CountryTable()[row], 0)));
    values.AddValue(QStringLiteral("NetworkID"), Variant(QStringLiteral("default")));
    values.AddValue(QStringLiteral("default"), Variant(1));
    values.AddValue(QStringLiteral("NetworkAddress"), Variant(QStringLiteral("192.168.50.0")));
    values.AddValue(QStringLiteral("NetworkAddressMask"), Variant(QStringLiteral("255.255.255.0")));
    // The upper bound of bounded is exclusive, so the address lies between 1 and 35534.
    values.AddValue(QStringLiteral("SystemAddress"),
                    Variant(static_cast<int>(QRandomGenerator::global()->bounded(1, 35535))));
    TObjectListBase* list =
        project ? AsObjectListBase(project->FindObject(QStringLiteral("/SystemNetworks/NetworkList")))
                : nullptr;
    // Nothing is reported when the project or its network list is missing, so
    // AssignUnitToDefaultRadioNetwork counts the default networks again afterwards.
    if (!list)
        return;
    // The project's first network: its system address becomes the project's.
    ProjectModel().SetAsDefaultAction(list->AddItemWithValueList(nullptr, values, true));
}

namespace {

// An empty view list and a first view of another type both raise the given message, so the result
// is never nil.
TConfigObjListQuery* ProjectQuery(TObjectBasic& project, const QString& name, const QString& message) {
    const TObjectArray views = project.GetViews(name);
    auto* query = dynamic_cast<TConfigObjListQuery*>(views.value(0));
    if (!query)
        throw Exception(message);
    return query;
}

QString RowText(TQueryViewBase& query, int row, int field) {
    TFieldDynamic* f = query.ItemFieldByIndex(row, field);
    return f ? f->GetValueStr() : QString();
}

// A path the object lacks is skipped silently, so callers may name fields that some units do not
// have.
void SetFieldText(TObjectBase& object, const QString& path, const QString& text) {
    if (TFieldDynamic* field = object.FindField(path))
        field->SetValueStr(text);
}

constexpr const char* RadioListExcludeUnitPath =
    "/TessoraDef/Views[@ID=\"Global\"]/ProjectViews/ObjQueries[@ID=\"temporary\"]/"
    "ObjQuery[@ID=\"RadioListExcludeUnit\"]";

// The first free radio address of the network that no unit listed by the exclusion query uses.
QString FreeRadioAddress(TObject* mainForm, TObjectBase& unit, const QString& name, std::uint32_t network,
                         std::uint32_t mask) {
    TXMLReferenceBase* views = GetViewDefinitions();
    const std::unique_ptr<TConfigObjListQuery> query =
        views ? TQueryViewBase::BuildFromPath<TConfigObjListQuery>(
                    &unit, views, views->Node(), QString::fromLatin1(RadioListExcludeUnitPath))
              : nullptr;
    if (query)
        query->Execute(mainForm, &unit, nullptr);
    // Only the lack of a free address is turned into a message with the network's name; other
    // exceptions pass unchanged.
    try {
        return ProjectModel().FindFreeIPAddressInNetwork(query.get(), network, mask);
    } catch (const ENoFreeIPAddress&) {
        throw Exception("No more available Radio IP Addresses for Network '" + name + "'");
    }
}

} // namespace

void AssignUnitToDefaultRadioNetwork(TObject* mainForm, TObjectBase* unit) {
    if (!unit || !ProjectModel().AsUnitD8M(unit) || !ProjectModel().IsRadioUnit(unit))
        return;
    TObjectBasic* project = unit->GetProject();
    if (!project)
        throw Exception(QStringLiteral("Internal Error - Project not found"));
    TConfigObjListQuery* radio =
        ProjectQuery(*project, QStringLiteral("GlobalRadioNetworkQuery"),
                     QStringLiteral("Internal Error - Could not find Radio Network query"));
    TConfigObjListQuery* fallback =
        ProjectQuery(*project, QStringLiteral("DefaultRadioNetworkQuery"),
                     QStringLiteral("Internal Error - Could not find Default Radio Network Query"));
    radio->Execute(mainForm, unit, nullptr);
    fallback->Execute(mainForm, unit, nullptr);
    // Networks without a default need the user's choice, so the assignment stops here. With no
    // networks at all, both counts are 0 and a default is created below.
    if (radio->Count() > 0 && fallback->Count() == 0)
        throw Exception(
            QStringLiteral("No Default System Radio Network selected !\r\n\r\nSelect or create a new "
                           "default Radio Network on the System Radio Networks page"));
    // Field 4 of the row is the network's locale. With no default network yet, the project's
    // default locale stands in, the same one CreateDefaultRadioNetwork gives the new network.
    const QString locale =
        fallback->Count() == 0 ? GetDefaultLocale(mainForm, project) : RowText(*fallback, 0, 4);
    const int typeRow = FindTableRowByColumns(UnitTypeTable(), ProjectModel().UnitType(unit), locale);
    if (radio->Count() == 0) {
        CreateDefaultRadioNetwork(mainForm, dynamic_cast<TObjectBase*>(project));
        // The earlier result predates the new network, so the query runs again to pick it up.
        fallback->Execute(mainForm, unit, nullptr);
    }
    if (fallback->Count() == 0)
        return;
    // The row is read whole first: a change of the unit makes the project's queries stale.
    TFieldDynamic* id = fallback->ItemFieldByIndex(0, 0);
    const QString networkID = id ? id->GetValueStr() : QString();
    const QString name = RowText(*fallback, 0, 1);
    const QString address = RowText(*fallback, 0, 2);
    const QString mask = RowText(*fallback, 0, 3);
    const QString networkLocale = RowText(*fallback, 0, 4);
    if (id && unit->FindField(QStringLiteral("RadioNetworkID"))) {
        SetFieldText(*unit, QStringLiteral("RadioNetworkID"), networkID);
        SetFieldText(*unit, QStringLiteral("ID_Locale"), networkLocale);
        // The locale is read back from the unit, so a unit without that field, or with an empty
        // locale, keeps its radio type and product name; so does one whose type and locale match
        // no table row.
        if (!FieldText(unit, QStringLiteral("ID_Locale")).isEmpty() && typeRow >= 0) {
            SetFieldText(*unit, QStringLiteral("IDRadioType"), Column(UnitTypeTable()[typeRow], 3));
            SetFieldText(*unit, QStringLiteral("ID_ProductName"), QStringLiteral("D8M"));
        }
    }
    // The parsed numbers serve the search, while the mask is written to the unit as the network's
    // own text.
    SetFieldText(*unit, QStringLiteral("EthDevs/IPRadio0/IPAddress"),
                 FreeRadioAddress(mainForm, *unit, name, ParseIPAddress(address), ParseIPAddress(mask)));
    SetFieldText(*unit, QStringLiteral("EthDevs/IPRadio0/IPNetworkMask"), mask);
}

/*
 * Builds fixed ObjQuery XML texts and turns them into query objects. Each Create function takes
 * its XML from the matching text function and hands it through Build to
 * TQueryViewBase::BuildFromXML, which parses it and binds the query to the given base object.
 * Where a text depends on the caller's values, these are filled in before parsing, and strings
 * pass through XmlAttributeText first so that they cannot end the attribute they stand in.
 */
#include "QueryUnit.h"

#include "foundation/IPAddressUtils.h"

// Both classes get a maker along with their metaclass, so BuildOfClassFromDefinition and
// BuildOfClassForComponent can create them from a class reference. The parent must be named
// correctly here, because those builders check InheritsFrom.
T_DEFINE_QUERY_CLASS(TQueryUnits, TConfigObjListQuery)
T_DEFINE_QUERY_CLASS(TUnitsGatewayQuery, TQueryUnits)

namespace {

// Takes the text by value because replace changes it in place. The locale is the one free text
// among the three values, so it is the one that is escaped. With networkType 3 the marker {type}
// becomes 3.
QString WithPlaceholders(QString text, int networkType, const QString& locale, std::uint32_t address) {
    return text.replace(QStringLiteral("{type}"), QString::number(networkType))
        .replace(QStringLiteral("{locale}"), XmlAttributeText(locale))
        .replace(QStringLiteral("{address}"), IPAddressToStr(address));
}

// T must derive from TQueryViewBase. If the text yields no definition, CreateFromDefinition raises
// and the half-built query is freed, so a caller gets either a complete query or an exception.
template <class T> std::unique_ptr<T> Build(TObject* owner, TObject* base, const QString& text) {
    return TQueryViewBase::BuildFromXML<T>(owner, base, text);
}

} // namespace

// Works in one pass over the input, so the ampersands it writes itself are not escaped a second
// time: R&D becomes R&amp;D and nothing more. An empty text stays empty.
QString XmlAttributeText(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        // Needed as well as the double quote, because RadioNetworkByIDQueryText puts its value
        // between single quotes while the other texts use double ones.
        case '\'':
            escaped += QStringLiteral("&apos;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Names no StructRefID; the units to search come in as the base object of CreateUnitsGatewayQuery.
// The order is by mask first and address second, and the same two fields are the selected ones.
QString UnitsGatewayQueryText() {
    return QStringLiteral(
        "<ObjQuery>\r\n<OrderBy>\r\n<Field Name=\"EthDevs/eth0/IPNetworkMask\"></Field><Field "
        "Name=\"EthDevs/eth0/IPNetworkAddress\"></Field></OrderBy>\r\n<Where>\r\n<Cond "
        "Field1=\"GatewayMode\" "
        "Value=\"1\">\r\n</Cond>\r\n</Where>\r\n<SelectFields>EthDevs/eth0/IPNetworkAddress,EthDevs/eth0/"
        "IPNetworkMask</SelectFields>\r\n</ObjQuery>");
}

// Sorting by mask before address keeps units with equal masks together, in address order within
// each group. There is no Where part, so the text filters out no unit.
QString UnitsByRadioAddressQueryText() {
    return QStringLiteral("<ObjQuery StructRefID=\"/Units\">\r\n<OrderBy>\r\n<Field "
                          "Name=\"EthDevs/IPRadio0/IPNetworkMask\"></Field>\r\n<Field "
                          "Name=\"EthDevs/IPRadio0/IPAddress\"></Field>\r\n</OrderBy>\r\n</ObjQuery>");
}

// The conditions compare Field1 with Field2 instead of a fixed Value, so nothing has to be
// inserted: the network to compare with is the base object. The two Not conditions stand inside
// the one on the network ID, and that nesting is part of the query.
QString RadioListOnNetworkQueryText() {
    return QStringLiteral(
        "<ObjQuery ID=\"RadioListOnNetwork\" StructRefID=\"/Units\" "
        "Type=\"TConfigObjListQuery\">\r\n<OrderBy>\r\n"
        "<Field Name=\"EthDevs/IPRadio0/IPAddress\"></Field>\r\n</OrderBy>\r\n<Where>\r\n<Cond "
        "Field1=\"RadioNetworkID\" Field2=\"NetworkID\">\r\n<Cond Field1=\"ID_Locale\" Field2=\"Locale\" "
        "Not=\"1\"/>\r\n<Cond Field1=\"RadioNetworkType\" Field2=\"NetworkType\" "
        "Not=\"1\"/>\r\n</Cond>\r\n</Where>\r\n</ObjQuery>");
}

// The address to test is named as a field in Field3, so it is read when the query is evaluated.
// The Matching texts below insert an address as a value instead, which lets a caller test one that
// the unit does not hold.
QString RadioNetworkOfUnitQueryText() {
    return QStringLiteral(
        "<ObjQuery StructRefID=\"/SystemNetworks/NetworkList\">\r\n<Where>\r\n<Cond Field1=\"NetworkType\" "
        "Value=\"1\">\r\n<Cond Func=\"IPAddressInSubNet\" Field1=\"NetworkAddress\" "
        "Field2=\"NetworkAddressMask\" Field3=\"EthDevs/IPRadio0/IPAddress\"/>\r\n</Cond>\r\n</Where>\r\n"
        "<SelectFields>NetworkID</SelectFields>\r\n</ObjQuery>");
}

QString MatchingRadioNetworksQueryText(int networkType, const QString& locale, std::uint32_t address) {
    return WithPlaceholders(
        QStringLiteral(
            "<ObjQuery StructRefID=\"/SystemNetworks/NetworkList\">\r\n<OrderBy><Field "
            "Name=\"NetworkType\"></Field></OrderBy><Where><Cond Field1=\"NetworkType\" "
            "Value=\"{type}\"><Cond "
            "Field1=\"Locale\" Value=\"{locale}\"><Cond Func=\"IPAddressInSubNet\" Field1=\"NetworkAddress\" "
            "Field2=\"NetworkAddressMask\" Value=\"{address}\"><Cond Field1=\"SystemAddress\" "
            "Field2=\"SystemAddress\"/></Cond></Cond></Cond></Where><SelectFields>NetworkID</SelectFields>"
            "<ListFields>NetworkName,NetworkAddress,NetworkAddressMask,Locale</ListFields></ObjQuery>"),
        networkType, locale, address);
}

// Repeats the conditions of MatchingRadioNetworksQueryText and nests the mesh radio settings
// inside them, so a change to the shared outer part belongs in both texts. Within the condition on
// the encryption mode stand two side by side, one for mode 0 and one for equal keys.
QString MatchingMeshNetworksQueryText(int networkType, const QString& locale, std::uint32_t address) {
    return WithPlaceholders(
        QStringLiteral(
            "<ObjQuery StructRefID=\"/SystemNetworks/NetworkList\"><OrderBy><Field "
            "Name=\"NetworkType\"></Field></OrderBy><Where><Cond Field1=\"NetworkType\" "
            "Value=\"{type}\"><Cond "
            "Field1=\"Locale\" Value=\"{locale}\"><Cond Func=\"IPAddressInSubNet\" Field1=\"NetworkAddress\" "
            "Field2=\"NetworkAddressMask\" Value=\"{address}\"><Cond Field1=\"SystemAddress\" "
            "Field2=\"SystemAddress\"><Cond Field1=\"ZEPPreamble\" Field2=\"MeshRadio/Preamble\"><Cond "
            "Field1=\"ZEPMRFBand\" Field2=\"MeshRadio/Transmit/Hopset\"><Cond Field1=\"ZEPMEncMode\" "
            "Field2=\"MeshRadio/Encryption\"><Cond Field1=\"ZEPMEncMode\" Value=\"0\"/><Cond "
            "Field1=\"ZEPMEncKey\" Field2=\"MeshRadio/EncryptionKey\"/></Cond></Cond></Cond></Cond></Cond></"
            "Cond></Cond></Where><SelectFields>NetworkID</"
            "SelectFields><ListFields>NetworkName,NetworkAddress,"
            "NetworkAddressMask,Locale</ListFields></ObjQuery>"),
        networkType, locale, address);
}

// The ID is inserted with arg, so %1 has to stay the only such marker in the text. Without the
// escaping an ID such as A'1 would end the quoted value after the A.
QString RadioNetworkByIDQueryText(const QString& networkID) {
    return QStringLiteral("<ObjQuery StructRefID=\"/SystemNetworks/NetworkList\" "
                          "Type=\"TConfigObjListQuery\"><Where><Cond Field1='NetworkID' "
                          "Value='%1'></Cond></Where><SelectFields>NetworkID</SelectFields><ListFields>"
                          "NetworkName,NetworkAddress,NetworkAddressMask</ListFields></ObjQuery>")
        .arg(XmlAttributeText(networkID));
}

std::unique_ptr<TUnitsGatewayQuery> CreateUnitsGatewayQuery(TObject* owner, TObject* units) {
    return Build<TUnitsGatewayQuery>(owner, units, UnitsGatewayQueryText());
}

std::unique_ptr<TConfigObjListQuery> CreateUnitsByRadioAddressQuery(TObject* owner, TObject* units) {
    return Build<TConfigObjListQuery>(owner, units, UnitsByRadioAddressQueryText());
}

// Takes the network as base object, unlike its neighbours, which take units or a unit.
std::unique_ptr<TConfigObjListQuery> CreateRadioListOnNetworkQuery(TObject* owner, TObject* network) {
    return Build<TConfigObjListQuery>(owner, network, RadioListOnNetworkQueryText());
}

std::unique_ptr<TConfigObjListQuery> CreateRadioNetworkOfUnitQuery(TObject* owner, TObject* unit) {
    return Build<TConfigObjListQuery>(owner, unit, RadioNetworkOfUnitQueryText());
}

std::unique_ptr<TConfigObjListQuery> CreateMatchingRadioNetworksQuery(TObject* owner, TObject* unit,
                                                                      int networkType, const QString& locale,
                                                                      std::uint32_t address) {
    return Build<TConfigObjListQuery>(owner, unit,
                                      MatchingRadioNetworksQueryText(networkType, locale, address));
}

std::unique_ptr<TConfigObjListQuery> CreateMatchingMeshNetworksQuery(TObject* owner, TObject* unit,
                                                                     int networkType, const QString& locale,
                                                                     std::uint32_t address) {
    return Build<TConfigObjListQuery>(owner, unit,
                                      MatchingMeshNetworksQueryText(networkType, locale, address));
}

std::unique_ptr<TConfigObjListQuery> CreateRadioNetworkByIDQuery(TObject* owner, TObject* unit,
                                                                 const QString& networkID) {
    return Build<TConfigObjListQuery>(owner, unit, RadioNetworkByIDQueryText(networkID));
}

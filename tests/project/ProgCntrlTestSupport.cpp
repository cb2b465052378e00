/*
 * Sets up the project that the programming tests share: one D8M unit, a default radio network with
 * known values, test definitions and fixed clocks. The constructor fills process-wide clocks and
 * tables, and the destructor empties them again, so one test does not leave them set for the next.
 * The helpers turn a unit into a module file, read a device record from such a file, and look up
 * fields, items and groups in the results.
 */
#include "ProgCntrlTestSupport.h"

#include "common/Fixtures.h"
#include "foundation/IPAddressUtils.h"

T_DEFINE_OBJECT_REF_CLASS(TTestCellRef, ObjectRefs::TObjectRef)

namespace {

constexpr const char* Settings =
    "[D8M]\r\nConfigVersionOptions=A,B,C,D\r\nConfigVersionValues=256,257,258,259\r\n"
    "[Z8UZ]\r\nConfigVersionOptions=A,B,C,D\r\nConfigVersionValues=256,257,258,259\r\n";

} // namespace

ProgCntrlTest::ProgCntrlTest() : FSettings(Settings) {
    // Fixed clocks make text that carries a date, such as the note about the original system
    // address, comparable with a constant.
    TUnitD8Base::ConfigClock = &FixedTime;
    TProgCntrlNetOverride::NoteClock = &FixedTime;
    RegisterBaseClass(TTestCellRef::ClassRef());
    LoadCountryAndUnitTypeTables();
    FFixture.LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/ProgCntrlD8M.xml"));
    FFixture.CreateReferenceManager();
    FProject = NewProject(QStringLiteral("Prog"));
    auto* list = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
        QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
    FQueries = AttachDefinitionQueries(FProject.get(), list);
    // This pointer and FDefault refer to objects in the project and are valid until the destructor
    // resets it.
    FExisting = AsUnitD8M(FProject->Units()->AddNewUnit(QStringLiteral("D8M")));
    FDefault = FProject->GetDefaultRadioNetwork();
    SetText(FDefault, QStringLiteral("SystemAddress"), QStringLiteral("4321"));
    SetText(FDefault, QStringLiteral("ZEPPreamble"), QStringLiteral("9"));
    SetText(FDefault, QStringLiteral("ZEPMRFBand"), QStringLiteral("1"));
}

ProgCntrlTest::~ProgCntrlTest() {
    // The queries go before the project they are attached to. Members of a derived test class,
    // such as its controller, are already destroyed when this body runs.
    FQueries.clear();
    FProject.reset();
    CountryTable().clear();
    UnitTypeTable().clear();
    TProgCntrlNetOverride::NoteClock = nullptr;
    TUnitD8Base::ConfigClock = nullptr;
}

TXMLRefProgCntrl* ProgCntrlTest::ShippedDefinition() const {
    auto* prog = FViews.Definitions()->FindOrCreateByPath<TXMLRefProg>(
        QStringLiteral(R"(Views[@ID="D8M"]/TVNView/UnitFrameView/Prog)"), true);
    return prog ? prog->ProgCntrl() : nullptr;
}

TXMLRefProgCntrl* ProgCntrlTest::FixtureDefinition(const QString& id) const {
    return FFixture.Definitions()->FindOrCreateByPath<TXMLRefProgCntrl>(
        QStringLiteral(R"(ProgCntrl[@ID="%1"])").arg(id), true);
}

std::unique_ptr<TUnitD8M> ProgCntrlTest::FreshUnit() {
    // The caller owns the unit. It is not added to the project's units, so creating one leaves the
    // saved project as it was.
    return std::unique_ptr<TUnitD8M>(
        AsUnitD8M(FProject->Units()->CreateUnit(QStringLiteral("D8M")).release()));
}

std::unique_ptr<TUnitD8M> ProgCntrlTest::ModuleUnit(const QString& address, std::int32_t systemAddress) {
    auto unit = FreshUnit();
    unit->StoreUnitName(QStringLiteral("Module"));
    unit->SetProductNameID(QStringLiteral("D8M"));
    unit->SetRadioType(QStringLiteral("AU915"));
    unit->SetLocale(QStringLiteral("AU"));
    unit->SetSystemAddress(systemAddress);
    unit->Radio()->SetIPAddressValue(ParseIPAddress(address));
    unit->Radio()->SetIPNetworkMaskValue(ParseIPAddress(QStringLiteral("255.255.255.0")));
    // Read from the default network at the time of the call, 9 and 1 unless a test has changed
    // them, so the module's radio values agree with that network.
    SetText(unit.get(), QStringLiteral("MeshRadio/Preamble"), Text(FDefault, QStringLiteral("ZEPPreamble")));
    SetText(unit.get(), QStringLiteral("MeshRadio/Transmit/Hopset"),
            Text(FDefault, QStringLiteral("ZEPMRFBand")));
    return unit;
}

QByteArray ProgCntrlTest::WriteModule(TUnitBase& unit, std::int32_t version) {
    TXMLConfig document(nullptr);
    // The tests search the bytes for text with line breaks and indentation, which depends on this
    // setting.
    document.EnableAutoIndent();
    unit.WriteCfgContent(&document, {}, true, Format(version, nullptr));
    return document.SaveToBytes();
}

TDeviceInfoRec ProgCntrlTest::InfoOf(const QByteArray& bytes) {
    TXMLConfig document(nullptr);
    document.LoadFromBytes(bytes);
    TDeviceInfoRec info = DefaultDeviceInfo();
    ReadDeviceInfo(document, info, 256);
    return info;
}

TDeviceInfoRec ProgCntrlTest::Info(const QString& type, const QString& product, std::int32_t version) {
    TDeviceInfoRec info = DefaultDeviceInfo();
    info.ConfigTypeText = type;
    info.ProductName = product;
    info.ConfigVersion = version;
    info.ConfigVersionValid = true;
    return info;
}

TXMLConfigFormat ProgCntrlTest::Format(std::int32_t version, TProgrammingController* controller) {
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    format.Valid = true;
    format.Version = version;
    format.Controller = controller;
    return format;
}

TObjectListBase* ProgCntrlTest::Networks() const {
    return AsObjectListBase(FProject->FindObject(QStringLiteral("/SystemNetworks/NetworkList")));
}

TObjectBase* ProgCntrlTest::AddNetwork(const QString& name, int type, const QString& locale,
                                       const QString& address, std::int32_t systemAddress) {
    TFieldValueList values;
    values.AddValue(QStringLiteral("NetworkName"), Variant(name));
    values.AddValue(QStringLiteral("NetworkID"), Variant(name));
    values.AddValue(QStringLiteral("NetworkType"), Variant(type));
    values.AddValue(QStringLiteral("Locale"), Variant(locale));
    values.AddValue(QStringLiteral("NetworkAddress"), Variant(address));
    values.AddValue(QStringLiteral("NetworkAddressMask"), Variant(QStringLiteral("255.255.255.0")));
    values.AddValue(QStringLiteral("SystemAddress"), Variant(systemAddress));
    return Networks()->AddItemWithValueList(nullptr, values, true);
}

void ProgCntrlTest::SetText(TObjectBasic* object, const QString& path, const QString& text) {
    TFieldDynamic* field = object ? object->FindField(path) : nullptr;
    // A failed ASSERT leaves SetText alone; the calling test records the failure and goes on.
    ASSERT_TRUE(field) << path.toStdString();
    field->SetValueStr(text);
}

QString ProgCntrlTest::Text(TObjectBasic* object, const QString& path) {
    TFieldDynamic* field = object ? object->FindField(path) : nullptr;
    // The marker keeps a missing object or field apart from a field that is there but empty.
    return field ? field->GetValueStr() : QStringLiteral("<none>");
}

QString ProgCntrlTest::ItemText(const QByteArray& bytes, const QStringList& groups, const QString& item) {
    TXMLConfig document(nullptr);
    document.LoadFromBytes(bytes);
    TXmlNode node = document.DocumentElement();
    // Each name leads one level down: networking, then er0, and after the loop the item, such as
    // IP_Netmask, with its val element.
    for (const QString& group : groups)
        node = TXMLBase::FindNamedChild(node, QStringLiteral("group"), true, true, 0, group);
    node = TXMLBase::FindNamedChild(node, QStringLiteral("item"), true, true, 0, item);
    const TXmlNode value = TXMLBase::FindChildByName(node, QStringLiteral("val"), true, 0);
    return value ? TXMLBase::ReadCDataText(value) : QStringLiteral("<none>");
}

QByteArray ProgCntrlTest::GroupBytes(const QByteArray& bytes, const QString& group) {
    const QByteArray start = "<group name=\"" + group.toUtf8() + "\">";
    const int from = bytes.indexOf(start);
    if (from < 0)
        return {};
    // The scan starts on the wanted group's own opening tag, which takes the depth from 0 to 1. A
    // nested group raises it to 2 and its closing tag brings it back to 1, so the result ends with
    // the closing tag that reaches 0; that tag's 8 characters are included. A group that is absent
    // or not closed gives an empty array.
    int depth = 0;
    for (int at = from; at < bytes.size(); ++at) {
        if (bytes.mid(at, 7) == "<group ")
            ++depth;
        else if (bytes.mid(at, 8) == "</group>" && --depth == 0)
            return bytes.mid(from, at + 8 - from);
    }
    return {};
}

/*
 * Builds units inside real projects and checks what they keep, store and tell: fields and XML
 * elements, settings by type name, program state, notifications, register use and the lookups that
 * refer to a unit. A D8B group serves as the unit without mappings, registers or radio fields,
 * while D8M gives a test unit whose recording container logs the calls it gets. Views append kind
 * numbers to a string list, and several views can share one list to show who was told first. Clear
 * these logs just before the step under test, because setting up units can write to them too.
 */
#include "UnitTestSupport.h"

#include "definitions/ClassListRegistererCommon.h"
#include "definitions/ProjectModelFunctions.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/ObjectListObject.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/CalculatedFields.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldListDynamic.h"
#include "project/ConnectionHistoryObject.h"
#include "project/NetworkObject.h"

#include "common/Raised.h"

#include <QFile>
#include <QObject>

#include <QRegularExpression>
#include <memory>

namespace {

// Index order is kept, so a comparison fixes the position of a field as well as its presence.
QStringList FieldNames(const TObjectBase& object) {
    QStringList names;
    for (int i = 0; i < object.FieldList()->Count(); ++i)
        names.append(object.FieldList()->GetField(i)->FieldName());
    return names;
}

// The D8M section is part of the text, so this fits just errors raised for that type name.
QString IniErrorText(const QString& path, const QString& cause) {
    return "ETessoraGeneral: Application INI file error!\r\n\r\n  File: '" + path +
           "'\r\n    [D8M]  ConfigVersion...\r\n      " + cause;
}

// Helpers for networks, references and scripts on top of the shared unit fixture. What AddNetwork
// and AddReference return lives in the project or unit it was added to, so do not hold it any
// longer than that.
class UnitObjectTest : public UnitTest {
protected:
    // The name is derived from the ID, N1 giving Net N1, and the system address is the value that
    // a unit takes over when it selects the network.
    static TObjectBase* AddNetwork(TProject& project, const QString& id, int systemAddress) {
        TFieldValueList values;
        values.AddValue(QStringLiteral("NetworkID"), Variant(id));
        values.AddValue(QStringLiteral("NetworkName"), Variant("Net " + id));
        values.AddValue(QStringLiteral("SystemAddress"), Variant(systemAddress));
        return project.GetNetworkList()->AddItemWithValueList(nullptr, values, true);
    }
    // A field of the unit that refers to the unit with the ID through "/Units" by "UnitID".
    static TFieldIPAddressID* AddReference(TUnitBase& unit, const QString& name, const QString& id) {
        // Lookup target and ID text are set before the field joins the unit. From then on the
        // field is reached through the plain pointer that comes back in added, and RefreshLookups
        // resolves the ID against the list.
        auto field = TFieldDynamic::BuildNamed<TFieldIPAddressID>(unit.FieldList(), name);
        field->SetLookup(QStringLiteral("/Units"), QStringLiteral("UnitID"));
        field->SetDisplayText(id);
        TFieldIPAddressID* added = nullptr;
        unit.FieldList()->AddField(field, added);
        added->RefreshLookups();
        return added;
    }
    TScriptValue RunUnitScript(const char* function, TObject* unit) {
        // The script belongs to the TST definition and not to the unit, which goes in as the one
        // argument. Another object, such as the unit list, can be passed as well to see how a
        // function takes a non-unit.
        TScriptInterface* script = TTestUnit::Definitions->Definitions()
                                       ->FindOrCreateByPath<TXMLReferenceUnitObject>(
                                           QStringLiteral(R"(ConfigTypes/ConfigType[@ID="TST"])"), true)
                                       ->GetScript()
                                       ->ScriptInterface();
        return script->RunFunction(&FMainForm, QLatin1String(function), {TScriptValue::Object(unit)});
    }
};

} // namespace

// ---- construction and the project file ----

TEST_F(UnitObjectTest, ABroadcastGroupHasTheBaseFieldsAndNoParts) {
    auto project = NewProject("Fields");
    TUnitBase* unit = project->Units()->AddNewUnit("D8B");
    EXPECT_TRUE(AsUnit(unit));
    EXPECT_TRUE(AsUnitD8Class(unit));
    // The six base fields come first, and four text fields close the list. A unit with a
    // definition gets its own fields in between, which is why a later test skips six names.
    EXPECT_EQ(
        FieldNames(*unit),
        QStringList({"UnitName", "UnitID", "DeviceNameProg", "SystemAddress", "Config Version", "Unit Note",
                     "UnitTypeText", "EthernetAddressText", "RadioAddressText", "RadioNetworkName"}));
    EXPECT_EQ(unit->TypeName(), "D8B");
    EXPECT_EQ(unit->GetUnitName(), "D8B");
    EXPECT_EQ(unit->GetCaption(), "UID1");
    EXPECT_EQ(unit->FindField("UnitID")->GetValueStr(), "UID1");
    EXPECT_TRUE(unit->GetDeviceNameProg());
    EXPECT_EQ(unit->GetDeviceName(), "D8B");
    EXPECT_EQ(unit->Interfaces()->Name(), "EthDevs");
    EXPECT_EQ(unit->Children()->First(), unit->Interfaces());
    EXPECT_EQ(unit->FindObject("EthDevs"), unit->Interfaces());
    EXPECT_EQ(unit->Interfaces()->GetDeviceCount(), 0);
    EXPECT_NE(unit->ConnectionHistory(), nullptr);
    EXPECT_EQ(unit->Mappings(), nullptr);
    // 1 is the answer without a mapping container. A unit that has one can pass on the container's
    // answer, which is 7 in the mapping test.
    EXPECT_EQ(unit->CheckMappingDevices(nullptr, true), 1);
    EXPECT_EQ(unit->UnitDefinition(), nullptr);
    EXPECT_EQ(unit->GetResetBootTime(), 0);
    EXPECT_FALSE(unit->IsRadioUnit());
    EXPECT_EQ(unit->ShowTerminal(nullptr), 1);
    {
        const std::unique_ptr<QObject> frame(unit->CreateUnitFrame(nullptr, nullptr, nullptr));
        ASSERT_NE(frame, nullptr);
        EXPECT_STREQ(frame->metaObject()->className(), "TFrame_ViewUnit") << "a group's frame";
    }
    TXmlNode root;
    // A group has no configuration root and its format has version 0, so reading a configuration
    // into it ends in the error checked last in this test.
    EXPECT_FALSE(unit->GetConfigRootNode(project->GetXMLProject(), root));
    EXPECT_EQ(unit->GetConfigFormat().Version, 0);
    // Getters are compared as function pointers and not by what they return, so another function
    // with equal ranges would fail. The first pair is spelled out to fix the element type for the
    // rest.
    for (const auto& [getter, expected] :
         {std::pair{unit->LocalRangeGetter(), &GetBlockRestrictions0Ranges},
          {unit->ModbusTCPWriteRangeGetter(), &GetBlockRestrictionsModbusRanges},
          {unit->ModbusTCPReadRangeGetter(), &GetBlockRestrictionsModbusRanges},
          {unit->SensitivityRangeGetter(), &GetBlockRestrictions0Ranges},
          {unit->FailSafeRangeGetter(), &GetBlockRestrictions0Ranges},
          {unit->WordRangeGetter(), &GetBlockRestrictions0Ranges}})
        EXPECT_EQ(getter, expected);
    ASSERT_EQ(unit->LocalRangeGetter()().size(), 1);
    EXPECT_EQ(unit->LocalRangeGetter()().first()->Description(), "General IO");
    EXPECT_EQ(unit->ModbusTCPReadRangeGetter()().size(), 4);
    // -1 stands for no radio network type, even when product and radio are passed in. The unit
    // with a definition answers 1, 2 or 3 in the binding test.
    EXPECT_EQ(unit->RadioNetworkType(), -1);
    EXPECT_EQ(unit->RadioNetworkTypeCalculate("D8M", "AU915"), -1);
    EXPECT_EQ(unit->ConfigurationType(), "");
    EXPECT_EQ(RaisedText([&] { unit->ReadCfgContent(nullptr, {}, true, TXMLConfigFormat{}); }),
              "EUnitXMLConfigReadError: Error reading configuration file");
}

TEST_F(UnitObjectTest, BroadcastGroupsSaveReloadAndReplaceWithExactElements) {
    const QString history =
        "<ConnectionHistory><PWProg/><PWLast/><USBLast/><FilePathLast/>"
        "<EthProg>0.0.0.0</EthProg><EthLast>0.0.0.0</EthLast>"
        "<RadioIPAddrLastProg>0.0.0.0</RadioIPAddrLastProg>"
        "<RadioIPAddrLastConnected>0.0.0.0</RadioIPAddrLastConnected>"
        "<RadioIPAGateLastProg>0.0.0.0</RadioIPAGateLastProg>"
        "<RadioIPGateLastConnected>0.0.0.0</RadioIPGateLastConnected>"
        "<RadioGatewayIDLastProg/><RadioGatewayIDLastConnected/><OpDiagLast/><OpProgLast/>"
        "</ConnectionHistory>";
    // Text of one unit element in the order it is saved. The note is passed as a complete element
    // because it is filled for one unit and self-closed for the other.
    const auto unitElement = [&](const QString& name, const QString& id, const QString& note) {
        return "<Unit Type=\"D8B\" name=\"" + name + "\" ID=\"" + id + "\">" + note + history +
               "<DeviceNameProg>1</DeviceNameProg><CfgVersion/></Unit>";
    };
    const QString network = "<DefRadIPNetAddr>192.168.50.0</DefRadIPNetAddr>"
                            "<DefRadIPNetMask>255.255.255.0</DefRadIPNetMask>";
    const auto unitsText = [](TProject& project) { return project.GetXMLProject()->UnitsNode().Xml(); };

    auto project = NewProject("Broadcast");
    TUnits& units = *project->Units();
    // The line break goes in as CR LF, is stored as LF and comes back as CR LF.
    units.AddNewUnit("D8B")->SetNote("first\r\nline");
    units.AddNewUnit("D8B")->SetUnitName(nullptr, "Group \"2\"");
    project->SaveIfPending();
    // The path has to be taken before the reset, which destroys the project.
    const QString path = project->GetFileName();
    project.reset();

    auto opened = OpenProject(path);
    // IDNumb is 2 after the units UID1 and UID2. The quotes in the second name are escaped in the
    // attribute and come back plain.
    EXPECT_EQ(unitsText(*opened), "<Units><IDNumb>2</IDNumb>" + network +
                                      unitElement("D8B", "UID1", "<Note>first\nline</Note>") +
                                      unitElement("Group &quot;2&quot;", "UID2", "<Note/>") + "</Units>");
    EXPECT_EQ(UnitNames(*opened->Units()), QStringList({"D8B", "Group \"2\""}));
    EXPECT_EQ(UnitIDs(*opened->Units()), QStringList({"UID1", "UID2"}));
    EXPECT_EQ(opened->Units()->GetUnit(0)->GetNote(), "first\r\nline");
    EXPECT_TRUE(AsUnitD8BroadcastGroup(opened->Units()->GetUnit(1)));
    const QByteArray saved = FileBytes(path);
    opened->SaveToXML(true, true);
    EXPECT_EQ(FileBytes(path), saved) << "a reopened project saves byte-identical";

    // Outside the list the unit shows the next ID, UID3. Replacing gives it UID1 instead, and
    // IDNumb is still 2 afterwards, so creating a unit alone does not use up a number.
    std::unique_ptr<TUnitBase> fresh = opened->Units()->CreateUnit("D8B");
    EXPECT_EQ(fresh->GetCaption(), "UID3");
    fresh->StoreUnitName("Replacement");
    // The replaced unit is handed back to the caller and is freed here while the project still
    // exists. No save is called before the project closes, yet the reopened file must hold the
    // replacement.
    std::unique_ptr<TUnitBase> old = opened->Units()->ReplaceUnit(opened->Units()->GetUnit(0), fresh);
    ASSERT_TRUE(old);
    old.reset();
    opened.reset();

    auto replaced = OpenProject(path);
    EXPECT_EQ(unitsText(*replaced), "<Units><IDNumb>2</IDNumb>" + network +
                                        unitElement("Replacement", "UID1", "<Note>first\nline</Note>") +
                                        unitElement("Group &quot;2&quot;", "UID2", "<Note/>") + "</Units>")
        << "the new unit's element takes the old one's place and ID";
    EXPECT_TRUE(AsUnitD8BroadcastGroup(replaced->Units()->GetUnit(0)));
}

TEST_F(UnitObjectTest, DefinitionFieldsAreBoundByName) {
    auto project = NewProject("Bound");
    TUnitBase* unit = AddUnit(*project, "D8M", "Test");
    // Both sides have to be the same object: the unit points into the shared definitions and has
    // no copy of its own.
    EXPECT_EQ(unit->UnitDefinition(),
              TTestUnit::Definitions->Definitions()->FindOrCreateByPath<TXMLReferenceUnitObject>(
                  QStringLiteral(R"(ConfigTypes/ConfigType[@ID="TST"])"), true));
    // Skips the base fields listed in the broadcast test, from UnitName to Unit Note.
    EXPECT_EQ(FieldNames(*unit).mid(6),
              QStringList({"ID_ProductName", "IDRadioType", "ID_Locale", "RadioNetworkType", "RadioNetworkID",
                           "RadioTxAckCount", "RadioTxAckTimeout", "RadioTxUnAckCount", "ConfigType",
                           "UnitTypeText", "EthernetAddressText", "RadioAddressText", "RadioNetworkName"}));
    unit->SetProductNameID("D8M");
    unit->SetRadioType("AU915");
    unit->SetLocale("AU");
    unit->SetRadioNetworkID("N1");
    unit->FindField("ConfigType")->SetValueStr("D8");
    EXPECT_EQ(unit->ProductNameID(), "D8M");
    EXPECT_EQ(unit->RadioType(), "AU915");
    EXPECT_EQ(unit->Locale(), "AU");
    EXPECT_EQ(unit->RadioNetworkID(), "N1");
    EXPECT_EQ(unit->ConfigurationType(), "D8");
    EXPECT_EQ(unit->RadioNetworkType(), 3);
    // The two calculations differ in the radio alone: for Z8UZ, NR gives 1 and AU915 gives 2. The
    // arguments decide, as the unit itself is set to D8M.
    EXPECT_EQ(unit->RadioNetworkTypeCalculate("Z8UZ", "NR"), 1);
    EXPECT_EQ(unit->RadioNetworkTypeCalculate("Z8UZ", "AU915"), 2);

    // Published to scripts through the "UnitObject" module.
    EXPECT_EQ(RunUnitScript("Describe", unit).AsVariant().ToString(), "D8|D8M|AU915|AU|N1|3|2|false");
    // The script changes the unit itself, so the second Describe shows a new radio, locale and
    // network while the other parts stay as they were.
    RunUnitScript("Edit", unit);
    EXPECT_EQ(RunUnitScript("Describe", unit).AsVariant().ToString(), "D8|D8M|US915|US|N2|3|2|false");
    EXPECT_EQ(RunUnitScript("ProjectOf", unit).AsObject(), project.get());
    EXPECT_EQ(RunUnitScript("UnitsOf", unit).AsObject(), project->Units());
    // A unit list is not a unit, so the function yields null and raises nothing.
    EXPECT_TRUE(RunUnitScript("ProjectOf", project->Units()).IsNull());
}

TEST_F(UnitObjectTest, SystemAddressFollowsTheRadioNetwork) {
    auto project = NewProject("System");
    AddNetwork(*project, "N1", 123);
    AddNetwork(*project, "N2", 456);
    TUnitBase* unit = AddUnit(*project, "D8M", "Radio");
    // Setting the network ID brings the address along: 456 with N2, then 123 with N1. N9 is in no
    // list, so the 123 left by N1 remains.
    unit->SetRadioNetworkID("N2");
    EXPECT_EQ(unit->GetSystemAddress(), 456);
    unit->SetRadioNetworkID("N1");
    EXPECT_EQ(unit->GetSystemAddress(), 123);
    unit->SetRadioNetworkID("N9");
    EXPECT_EQ(unit->GetSystemAddress(), 123) << "no such network: the value stays";
    EXPECT_EQ(project->Units()->AddNewUnit("D8B")->GetSystemAddress(), 0) << "no lookup without the field";
}

// ---- settings ----

TEST_F(UnitObjectTest, SettingsOfTheTypeSection) {
    // Has to be built before the settings object below, since that one makes its section lines
    // available to the units built after it.
    auto bare = TUnitBase::BuildForType<TTestUnit>(nullptr, "D8M");
    EXPECT_TRUE(bare->ConfigVersionOptions().isEmpty()) << "nothing is read without settings";
    EXPECT_EQ(bare->ConfigVersionDefaultIndex(), -1);

    const TSettingsFile settings("[D8M]\r\nUSB_DEV_VID=1D6B\r\nUSB_DEV_PID=0104\r\n"
                                 "USB_DEV_PIDs=0104,\"01,05\"\r\nDEVICE_INFO_Product_Name=D8M\r\n"
                                 "ConfigVersionOptions= A , B ,C\r\nConfigVersionValues=256, 257 ,259\r\n"
                                 "ConfigVersionDefaultIndex=0\r\n"
                                 "[D8MCommon]\r\nUSB_DEV_PIDs=0200\r\n"
                                 "[Z8UZ]\r\nConfigVersionValues=259\r\nConfigVersionOptions=Z\r\n");
    ASSERT_TRUE(settings.Loaded);
    auto unit = TUnitBase::BuildForType<TTestUnit>(nullptr, "D8M");
    EXPECT_EQ(unit->UsbVendorID(), "1D6B");
    EXPECT_EQ(unit->UsbProductID(), "0104");
    // Two separate lists: the first comes from the type's own section, the second from the section
    // whose name has Common added. The quoted entry 01,05 stays one value in spite of its comma.
    EXPECT_EQ(unit->UsbProductIDs()[0], TStringArray({"0104", "01,05"}));
    EXPECT_EQ(unit->UsbProductIDs()[1], TStringArray({"0200"}));
    EXPECT_EQ(unit->DeviceInfoProductName(), "D8M");
    // The spaces around the commas in the file are trimmed from options and values alike, so they
    // do not end up in a name or spoil a number.
    EXPECT_EQ(unit->ConfigVersionOptions(), TStringArray({"A", "B", "C"}));
    EXPECT_EQ(unit->ConfigVersionValues(), TIntegerArray({256, 257, 259}));
    // Read from the key; the last index of these three options would be 2.
    EXPECT_EQ(unit->ConfigVersionDefaultIndex(), 0);
    EXPECT_EQ(unit->GetMaxConfigVersionValue(), 259);
    EXPECT_EQ(unit->IndexOfConfigVersionValue(257), 1);
    QString message;
    EXPECT_TRUE(unit->CheckConfigVersion(259, message));
    EXPECT_EQ(message, "");
    // 258 is 1 * 256 + 2 and is shown as 1.2. It lies below the maximum of 259 and between listed
    // values, so being in the list is what counts, not the range.
    EXPECT_FALSE(unit->CheckConfigVersion(258, message));
    EXPECT_EQ(message, "This configuration file version (1.2) is not supported!\r\n\r\n"
                       "There may be another version of this software which will support it.");
    EXPECT_TRUE(unit->IsConfigVersionInSection("Z8UZ", 259));
    // The named section is asked and not the unit's own: 257 is fine for D8M but refused for Z8UZ,
    // which lists 259 alone.
    EXPECT_FALSE(unit->CheckConfigVersionForSection("Z8UZ", 257, message));
    EXPECT_TRUE(message.startsWith("This configuration file version (1.1) is not supported!"));
    EXPECT_TRUE(unit->IsConfigVersionInSection("OTHER", 257)) << "the class's values without the key";

    // A new type name reads the settings again, and nothing of the former type is left: the vendor
    // ID turns empty because this section has none.
    unit->SetTypeName("Z8UZ");
    EXPECT_EQ(unit->ConfigVersionOptions(), TStringArray({"Z"}));
    EXPECT_EQ(unit->ConfigVersionDefaultIndex(), 0);
    EXPECT_EQ(unit->UsbVendorID(), "");

    // Missing keys give the class's defaults and its last index.
    unit->SetTypeName("OTHER");
    EXPECT_EQ(unit->ConfigVersionOptions(), TStringArray({"Old", "New"}));
    EXPECT_EQ(unit->ConfigVersionValues(), TIntegerArray({256, 257}));
    EXPECT_EQ(unit->ConfigVersionDefaultIndex(), 1);
    EXPECT_TRUE(unit->UsbProductIDs()[0].isEmpty());

    // A file that has gone is not read and raises nothing.
    ASSERT_TRUE(QFile::remove(settings.Path()));
    unit->SetTypeName("D8M");
    EXPECT_EQ(unit->ConfigVersionOptions(), TStringArray({"Old", "New"}));
    // A change of type puts up with the lost file and falls back to defaults, but a direct
    // question about a section raises. Callers of the section check have to expect that error.
    EXPECT_EQ(RaisedText([&] { unit->IsConfigVersionInSection("D8M", 256); }),
              "ETessoraGeneral: Unable to open applications INI file!");
}

TEST_F(UnitObjectTest, VersionSettingsThatDoNotFitRaiseTheINIError) {
    // In the third case a single option meets the class's two default values, 256 and 257, so the
    // lengths are 1 and 2.
    const struct {
        const char* Lines;
        const char* Cause;
    } cases[] = {
        {"ConfigVersionOptions=A,B,C\r\nConfigVersionValues=256,257\r\n", "lists are different lengths"},
        {"ConfigVersionOptions=A,B\r\nConfigVersionValues=256,x\r\n", "'x' is not a valid integer value"},
        {"ConfigVersionOptions=A\r\n", "lists are different lengths"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lines);
        const TSettingsFile settings("[D8M]\r\n" + QByteArray(c.Lines));
        ASSERT_TRUE(settings.Loaded);
        EXPECT_EQ(RaisedText([] { TUnitBase::BuildForType<TTestUnit>(nullptr, "D8M"); }),
                  IniErrorText(settings.Path(), QLatin1String(c.Cause)));
        // D8MX has no section, so the lines of D8M do not concern it. Its name begins with D8M,
        // which shows that section names are matched whole.
        EXPECT_NO_THROW(TUnitBase::BuildForType<TTestUnit>(nullptr, "D8MX"));
    }
}

// ---- names, notes and addresses ----

TEST_F(UnitObjectTest, RenamingRefusesBlankAndTakenNames) {
    // This project's document counts its saves, which tells a value stored in the element from one
    // written to the file.
    auto project = NewProject<TSeamProject>("Rename");
    TUnitBase* unit = AddUnit(*project, "D8B", "A");
    AddUnit(*project, "D8B", "B");
    QStringList log;
    TRecordsView view("unit", log);
    unit->RegisterView(&view);
    // The unit's own name passes, since it clashes with no other unit. Names are trimmed before
    // the comparison, so B with spaces around it still counts as taken, and blanks alone count as
    // too short.
    const struct {
        const char* Text;
        const char* Raised;
        const char* Name;
    } cases[] = {{"A", "no exception", "A"},
                 {"   ", "EUnit_Name: Unit name is too short", "A"},
                 {"B", "EUnit_Name: There is already a unit with this name!", "A"},
                 {" B ", "EUnit_Name: There is already a unit with this name!", "A"}};
    for (const auto& c : cases) {
        EXPECT_EQ(RaisedText([&] { unit->SetUnitName(nullptr, QLatin1String(c.Text)); }), c.Raised) << c.Text;
        EXPECT_EQ(unit->GetUnitName(), c.Name);
    }
    EXPECT_EQ(log, QStringList()) << "nothing changed, nothing told";

    // Besides the field's own 1100, 1101 and 1103 are told, but not to the control that renamed.
    const int saves = project->Document()->Saves;
    unit->SetUnitName(&view, " New ");
    EXPECT_EQ(unit->GetUnitName(), "New");
    EXPECT_EQ(log, QStringList({"unit:1100"}));
    log.clear();
    unit->SetUnitName(nullptr, "Newer");
    EXPECT_EQ(log, QStringList({"unit:1100", "unit:1101", "unit:1103"}));
    EXPECT_EQ(unit->UnitElement().AttributeValue("name"), "Newer");
    EXPECT_EQ(project->Document()->Saves, saves) << "stored, not written";
    EXPECT_TRUE(project->SavePending());

    // Leaves two units named B in the project, which SetUnitName would refuse. Whoever stores a
    // name this way has to keep names distinct.
    unit->StoreUnitName("B");
    EXPECT_EQ(unit->GetUnitName(), "B") << "stored without checks";
}

TEST_F(UnitObjectTest, AddressesAndVersionTextAreWrittenAtOnce) {
    auto project = NewProject<TSeamProject>("Addresses");
    TUnitBase* unit = AddUnit(*project, "D8B", "A");
    QStringList log;
    TRecordsView view("unit", log);
    unit->RegisterView(&view);
    const int saves = project->Document()->Saves;

    // Four calls give four saves but uneven notices: 17 tells 1150, 18 tells 1151, 19 tells
    // nothing because the view is the sender, and the version text tells 1100 and 1101.
    unit->SetUnitAddress(nullptr, 17);
    unit->SetBroadcastAddress(nullptr, 18);
    unit->SetUnitAddress(&view, 19);
    unit->SetConfigVersionText(nullptr, "5-Mar-2024 14:30:00");
    EXPECT_EQ(unit->UnitAddress(), 19);
    EXPECT_EQ(unit->BroadcastAddress(), 18);
    EXPECT_EQ(log, QStringList({"unit:1150", "unit:1151", "unit:1100", "unit:1101"}));
    EXPECT_EQ(project->Document()->Saves, saves + 4);
    EXPECT_EQ(TXMLBase::ReadText(TXMLBase::FindChildByName(unit->UnitElement(), "CfgVersion", true, 0)),
              "5-Mar-2024 14:30:00");

    TUnitBase* b = AddUnit(*project, "D8B", "B");
    b->SetUnitAddress(nullptr, 3);
    // The result is the difference, 19 - 3 = 16, and not just a sign.
    EXPECT_EQ(TUnitBase::CompareUnitAddress(unit, b), 16);
    EXPECT_LT(TUnitBase::CompareUnitName(unit, b), 0);
    // A project is not a unit, and the comparison then gives 0 instead of failing. It stands
    // second here and first in the next line.
    EXPECT_EQ(TUnitBase::CompareUnitName(unit, project.get()), 0);
    EXPECT_EQ(TUnitBase::CompareUnitAddress(project.get(), b), 0);
    // The search begins at the object itself, so a unit is its own owner. From the unit list
    // upwards there is no unit to find, which gives null.
    EXPECT_EQ(FindOwnerUnit(unit->FindField("UnitName")), unit);
    EXPECT_EQ(FindOwnerUnit(unit), unit);
    EXPECT_EQ(FindOwnerUnit(project->Units()), nullptr);
}

// ---- program state ----

TEST_F(UnitObjectTest, UnprogrammedTagsEveryPart) {
    auto project = NewProject("Tags");
    auto* unit = TestUnit(AddUnit(*project, "D8M", "Tagged"));
    // Starts from the programmed state, so the tags checked below come from the one call under
    // test.
    unit->SetProgrammed(nullptr, true);
    ASSERT_TRUE(unit->IsProgrammed());
    QStringList log;
    TRecordsView view("unit", log);
    unit->RegisterView(&view);

    // One call tags the unit, its fields, the interface list and the mapping container with U, and
    // the element shows it in d and nd. Passing the view as sender keeps it out of the log.
    unit->SetProgrammed(&view, false);
    EXPECT_FALSE(unit->IsProgrammed());
    EXPECT_EQ(unit->ModTags(), TStringArray({"U"}));
    for (int i = 0; i < unit->FieldList()->Count(); ++i)
        EXPECT_EQ(unit->FieldList()->GetField(i)->ModTags(), TStringArray({"U"}))
            << unit->FieldList()->GetField(i)->FieldName().toStdString();
    EXPECT_EQ(unit->Interfaces()->ModTags(), TStringArray({"U"}));
    EXPECT_EQ(unit->Probe()->ModTags(), TStringArray({"U"}));
    EXPECT_EQ(unit->UnitElement().AttributeValue("d"), "U");
    EXPECT_EQ(unit->UnitElement().AttributeValue("nd"), "U");
    EXPECT_EQ(log, QStringList()) << "the control is left out";

    unit->SetProgrammed(nullptr, true);
    EXPECT_TRUE(unit->IsProgrammed());
    // Going back to programmed has to clear the attribute in the XML too, or a reopened project
    // could show the unit as unprogrammed again.
    EXPECT_EQ(unit->UnitElement().AttributeValue("d"), "");
    EXPECT_EQ(log, QStringList({"unit:1101"}));

    unit->SetProgrammed(nullptr, false);
    log.clear();
    // Reaches the same programmed state by another way and tells 1100, where SetProgrammed told
    // 1101.
    unit->MarkUnchanged();
    EXPECT_TRUE(unit->IsProgrammed());
    EXPECT_EQ(log, QStringList({"unit:1100"}));
}

TEST_F(UnitObjectTest, ResetWaitTakesTheTypesBootTime) {
    auto project = NewProject("Reset");
    TUnitBase* unit = AddUnit(*project, "D8M", "Timed");
    QStringList log;
    // Three views share one log, so its entries show the order: the unit first, then its list,
    // then the project.
    TRecordsView unitView("unit", log);
    TRecordsView unitsView("units", log);
    TRecordsView projectView("project", log);
    unit->RegisterView(&unitView);
    project->Units()->RegisterView(&unitsView);
    project->RegisterView(&projectView);

    EXPECT_EQ(unit->GetResetBootTime(), 45);
    // Taken before the call as a lower bound for ResetTime, since the clock runs on.
    const TDateTime before = Now();
    unit->StartResetWait();
    EXPECT_GE(unit->ResetTime(), before);
    // Times are in days, so the factors 24, 60 and 60 turn the span into seconds. The tolerance
    // takes up the rounding of floating-point dates.
    EXPECT_NEAR((unit->ReadyTime() - unit->ResetTime()) * 24 * 60 * 60, 45.0, 1e-6);
    EXPECT_EQ(log, QStringList({"unit:1154", "units:1154", "project:1154"})) << "the unit's page counts down";

    log.clear();
    TUnitBase* broadcast = project->Units()->AddNewUnit("D8B");
    // The list and project views can hear of the added group, and such entries must not be counted
    // against the wait.
    log.clear();
    broadcast->StartResetWait();
    EXPECT_EQ(broadcast->ResetTime(), 0);
    EXPECT_EQ(broadcast->ReadyTime(), 0);
    EXPECT_EQ(log, QStringList()) << "no boot time, no wait";

    unit->SetTypeName("Z8UZ");
    EXPECT_EQ(unit->GetResetBootTime(), 0) << "no constant list for the type";
}

// ---- radio parameters ----

TEST_F(UnitObjectTest, RadioParametersNeedTheirFields) {
    auto project = NewProject("Radio");
    // The getters raise when their field is missing and put the unit's name into the text, while
    // the setter passes over it in silence. Code that serves groups as well has to expect the
    // error when it reads these values.
    TUnitBase* broadcast = AddUnit(*project, "D8B", "Group");
    EXPECT_EQ(
        RaisedText([&] { broadcast->GetRadioTxAckCount(); }),
        "ETessoraGeneral: Unit 'Group' - Mappings Tx Acknowledge message Count not defined for this unit!");
    EXPECT_EQ(
        RaisedText([&] { broadcast->GetRadioTxAckTimeout(); }),
        "ETessoraGeneral: Unit 'Group' - Mappings Tx Acknowledge message Timeout not defined for this unit!");
    EXPECT_EQ(
        RaisedText([&] { broadcast->GetRadioTxUnAckCount(); }),
        "ETessoraGeneral: Unit 'Group' - Mappings Tx Unacknowledge message Count not defined for this unit!");
    EXPECT_NO_THROW(broadcast->SetRadioTxAckCount(5));

    TUnitBase* unit = AddUnit(*project, "D8M", "Radio");
    EXPECT_EQ(unit->GetRadioTxAckCount(), 3);
    EXPECT_EQ(unit->GetRadioTxAckTimeout(), 2000);
    EXPECT_EQ(unit->GetRadioTxUnAckCount(), 1);
    unit->SetRadioTxAckCount(5);
    unit->SetRadioTxAckTimeout(500);
    unit->SetRadioTxUnAckCount(2);
    EXPECT_EQ(unit->GetRadioTxAckCount(), 5);
    // Read from the element and not through the getter, to show that the setter also stores the
    // value in the project's XML.
    EXPECT_EQ(
        TXMLBase::ReadText(TXMLBase::FindChildByName(unit->UnitElement(), "RadioTxAckTimeout", true, 0)),
        "500");
}

// ---- notifications ----

TEST_F(UnitObjectTest, InterfaceChangesReachTheUnitItsListAndItsContainer) {
    auto project = NewProject("Changes");
    auto* unit = TestUnit(AddUnit(*project, "D8M", "Changed"));
    auto* other = TestUnit(AddUnit(*project, "D8M", "Other"));
    QStringList log;
    TRecordsView unitView("unit", log);
    TRecordsView unitsView("units", log);
    unit->RegisterView(&unitView);
    project->Units()->RegisterView(&unitsView);
    // Setting up two units can leave entries in both containers, so both logs are emptied before
    // the first notice is sent.
    unit->Probe()->Log.clear();
    other->Probe()->Log.clear();

    // A 1130 whose sender is the unit itself goes no further.
    unit->HandleNotification(MakeViewNotification(vnUnitAddressChanged, unit, 0), nullptr);
    EXPECT_EQ(log, QStringList());

    unit->Radio()->SetIPAddress(nullptr, ParseIPAddress("10.1.1.1"));
    // The pattern keeps kinds 113x and 118x and drops others such as 1100, so the result does not
    // depend on the field notices that come along with a new address.
    EXPECT_EQ(log.filter(QRegularExpression(":11[38]")),
              QStringList({"unit:1181", "units:1181", "unit:1130"}))
        << "the parent's relay first, then the unit's own views";
    // This notice names two objects: the unit in Obj, and the interface that changed in Data.
    const TViewNotification& changed = unitView.Records.at(unitView.Kinds().indexOf(vnUnitAddressChanged));
    EXPECT_EQ(changed.Obj, unit);
    EXPECT_EQ(changed.Data, unit->Radio());
    // Passed on by the list, the notice has the list as Obj, the unit as Data and 0, the unit's
    // place in the list, as Index.
    const TViewNotification& relayed = unitsView.Records.last();
    EXPECT_EQ(relayed.Obj, project->Units());
    EXPECT_EQ(relayed.Data, unit);
    EXPECT_EQ(relayed.Index, 0);
    EXPECT_EQ(unit->Probe()->Log, QStringList({"1181"}));
    EXPECT_EQ(other->Probe()->Log, QStringList({"1181"})) << "every unit's container hears of it";

    log.clear();
    unit->Probe()->Log.clear();
    // Here the notice starts at the unit itself, so the unit's own view sees just 1181, whereas
    // the change of the radio address brought it 1130 as well.
    unit->NotifyInterfacesChanged();
    EXPECT_EQ(log, QStringList({"unit:1181", "units:1181"})) << "1130 goes to the parent only";

    unit->Probe()->Log.clear();
    // The container is told of the new unit although nothing in its own unit has changed.
    project->Units()->AddNewUnit("D8B");
    EXPECT_EQ(unit->Probe()->Log, QStringList({"1501"}));

    // 1550 reaches the container's views unchanged.
    QStringList containerLog;
    TRecordsView containerView("container", containerLog);
    unit->Probe()->RegisterView(&containerView);
    unit->Probe()->HandleNotification(MakeViewNotification(vnIODescriptionChanged, unit, 0), nullptr);
    // A value notice is not passed on, so the container's log holds the 1550 of the line before
    // and nothing else.
    unit->Probe()->HandleNotification(MakeViewNotification(vnValueChanged, unit, 0), nullptr);
    EXPECT_EQ(containerLog, QStringList({"container:1550"}));
}

TEST_F(UnitObjectTest, MappingDevicesAreResolvedThroughTheContainer) {
    auto project = NewProject("Mappings");
    auto* unit = TestUnit(AddUnit(*project, "D8M", "Mapped"));
    TRecordingMappings& probe = *unit->Probe();
    EXPECT_EQ(probe.Name(), "Mappings2");
    EXPECT_EQ(probe.Parent(), unit);

    probe.Log.clear();
    // Earlier changes are written first; otherwise a pending save below could have another cause
    // than the resolve.
    project->SaveIfPending();
    unit->ResolveMappingDevices();
    // The order is part of the test: the unit's devices, then the project's, then the translation.
    // The number behind the colon is 0 when resolving and 1 when checking.
    EXPECT_EQ(probe.Log, QStringList({"unit devices:0", "project devices:0", "translate"}));
    EXPECT_FALSE(project->SavePending()) << "nothing changed";
    // The container now reports a change in the project devices, and this report is what marks the
    // project for saving.
    probe.ProjectDevicesChange = true;
    unit->ResolveMappingDevices();
    EXPECT_TRUE(project->SavePending());

    probe.Log.clear();
    // With true the container's check runs and its 7 is returned. With false both device steps
    // still run, but the check is left out and the answer is 1.
    EXPECT_EQ(unit->CheckMappingDevices(nullptr, true), 7);
    EXPECT_EQ(unit->CheckMappingDevices(nullptr, false), 1);
    EXPECT_EQ(probe.Log, QStringList({"unit devices:1", "project devices:1", "check", "unit devices:1",
                                      "project devices:1"}));

    QStringList log;
    TRecordsView unitsView("units", log);
    project->Units()->RegisterView(&unitsView);
    probe.Log.clear();
    // A resolve followed by a 1181, which reaches the list's view and also comes back to the
    // container behind translate.
    unit->RefreshMappings();
    EXPECT_EQ(probe.Log, QStringList({"unit devices:0", "project devices:0", "translate", "1181"}));
    EXPECT_EQ(log, QStringList({"units:1181"}));
}

// ---- registers through the I/O list ----

TEST_F(UnitObjectTest, RegistersGoThroughTheIOList) {
    auto project = NewProject("Registers");
    auto* unit = TestUnit(AddUnit(*project, "D8M", "IO"));
    EXPECT_EQ(unit->IOs()->Parent(), unit);
    EXPECT_EQ(unit->GetRegisterName(30001), "AI1");
    EXPECT_EQ(unit->GetDefaultRegisterName(30001), "AI1");
    EXPECT_EQ(unit->GetRegisterDisplayName(10002), "DI2");
    // A register without a name falls back to Reg and its number.
    EXPECT_EQ(unit->GetRegisterDisplayName(39999), "Reg 39999");
    EXPECT_EQ(unit->GetRegisterImageIndex(30001), unit->IOs()->GetRegisterIcon(30001));
    TIORegisterDescription description;
    EXPECT_TRUE(unit->FindRegisterDescription(30001, description));
    EXPECT_EQ(description.Name, "AI1");
    unit->GetRegisterDescription(40009, description);
    EXPECT_EQ(description.Name, "PO1");
    EXPECT_FALSE(unit->FindRegisterDescription(55555, description));
    EXPECT_FALSE(unit->GetRegisterDescriptions({tIOB_AnalogueOut}, false).isEmpty());

    // The second argument is the number of registers counted from the address on. 2 from 30001
    // marks 30001 and 30002, and 1 more at 30001 gives the totals 2 and 1.
    unit->AddRegisterUse(30001, 2);
    unit->AddRegisterUse(30001, 1);
    const auto uses = [&](std::int32_t reg) {
        return unit->IOs()->RegisterUses().TotalAt(unit->IOs()->RegisterUses().IndexOfAddress(reg));
    };
    EXPECT_EQ(uses(30001), 2);
    EXPECT_EQ(uses(30002), 1);
    // Taking 2 back lowers 30001 from 2 to 1, while 30002 is used no more and shows as -1 instead
    // of 0.
    unit->RemoveRegisterUse(30001, 2);
    EXPECT_EQ(uses(30001), 1);
    EXPECT_EQ(uses(30002), -1);

    // The I/O list's bit ranges: 1-100 in-out and 10001-10100 in.
    const auto firsts = [](const TIOAddressRestrictionRangeArray& ranges) {
        QList<std::int32_t> values;
        for (const TIOAddressRestrictionRange* range : ranges)
            values.append(range->First());
        return values;
    };
    // Both fail ranges hold just the in-out range that starts at 1. Forcing takes the input range
    // from 10001 as well.
    EXPECT_EQ(firsts(unit->GetModbusTCPFailRegisterRanges()), QList<std::int32_t>({1}));
    EXPECT_EQ(firsts(unit->GetMappingFailRegisterRanges()), QList<std::int32_t>({1}));
    EXPECT_EQ(firsts(unit->GetForceMappingRanges()), QList<std::int32_t>({1, 10001}));

    // Owned by a unit, the I/O list's digital tests take the unit's Modbus TCP ranges.
    EXPECT_TRUE(unit->IOs()->IsDigitalInputRegister(15000));
    EXPECT_FALSE(unit->IOs()->IsDigitalInputRegister(5));
    EXPECT_TRUE(unit->IOs()->IsDigitalOutputRegister(5000));
    EXPECT_EQ(unit->IOs()->GetExpansionModules(), unit->ExpansionModules());

    // The register access of the calculated I/O fields.
    EXPECT_EQ(UnitRegisterAccess().IOList(unit), unit->IOs());
    EXPECT_EQ(UnitRegisterAccess().RegisterName(unit, 40001), "AO1");

    // A group has no I/O list: marking a register does nothing, its name is empty, its icon is -1
    // and the ranges are empty. The display name still works, as the fallback needs just the
    // number.
    TUnitBase* broadcast = AddUnit(*project, "D8B", "Group");
    broadcast->AddRegisterUse(30001, 1);
    EXPECT_EQ(broadcast->GetRegisterName(30001), "");
    EXPECT_EQ(broadcast->GetRegisterDisplayName(30001), "Reg 30001");
    EXPECT_EQ(broadcast->GetRegisterImageIndex(30001), -1);
    EXPECT_FALSE(broadcast->FindRegisterDescription(30001, description));
    // A register that is not found leaves the caller's record untouched, so old contents survive
    // the call. Use FindRegisterDescription when the caller has to know whether there was a hit.
    description.Name = "kept";
    broadcast->GetRegisterDescription(30001, description);
    EXPECT_EQ(description.Name, "kept");
    EXPECT_TRUE(broadcast->GetRegisterDescriptions({}, true).isEmpty());
    EXPECT_TRUE(broadcast->GetModbusTCPFailRegisterRanges().isEmpty());
    EXPECT_TRUE(broadcast->GetForceMappingRanges().isEmpty());
    EXPECT_EQ(UnitRegisterAccess().IOList(broadcast), nullptr);
}

TEST_F(UnitObjectTest, ExpansionModuleChangesGoOnlyToTheContainer) {
    auto project = NewProject("Modules");
    auto* unit = TestUnit(AddUnit(*project, "D8M", "Host"));
    QStringList log;
    TRecordsView view("unit", log);
    unit->RegisterView(&view);
    unit->Probe()->Log.clear();

    TVTQDeviceDescription* module = unit->ExpansionModules()->AddDescription("Pump", 1, 1, nullptr);
    ASSERT_NE(module, nullptr);
    // Adding the module can send notices of its own, so both logs are emptied to leave SetValues
    // alone in them.
    unit->Probe()->Log.clear();
    log.clear();
    module->SetValues("Pumps", 1, 1, nullptr);
    EXPECT_EQ(unit->Probe()->Log, QStringList({"1550"}));
    EXPECT_EQ(log.filter(":1550"), QStringList()) << "not the unit's own views";

    unit->Probe()->Log.clear();
    // The kind is the same, but the sender is the I/O list, so the unit does not hand it to its
    // container.
    unit->HandleNotification(MakeViewNotification(vnIODescriptionChanged, unit->IOs(), -1), nullptr);
    EXPECT_EQ(unit->Probe()->Log, QStringList()) << "only from the unit's expansion-module list";
}

// ---- lookups that refer to a unit ----

TEST_F(UnitObjectTest, ReferringLookupsAreFoundAndTold) {
    auto project = NewProject("Lookups");
    TUnitBase* a = AddUnit(*project, "D8B", "A");
    TUnitBase* b = AddUnit(*project, "D8B", "B");
    TUnitBase* c = AddUnit(*project, "D8B", "C");
    // B and C refer to A, C also refers to B, and A refers to itself. A search for A therefore has
    // two hits, with the self-reference left out.
    TFieldIPAddressID* fromB = AddReference(*b, "ToA", a->GetCaption());
    TFieldIPAddressID* fromC = AddReference(*c, "ToA", a->GetCaption());
    AddReference(*c, "ToB", b->GetCaption());
    AddReference(*a, "ToSelf", a->GetCaption());

    std::unique_ptr<TUnitFieldLookupRegistrationList> referring = project->Units()->FindReferringUnits(a);
    ASSERT_EQ(referring->Count(), 2);
    EXPECT_EQ(referring->GetItem(0)->Field(), fromC) << "the newest registration first";
    EXPECT_EQ(referring->GetItem(1)->Field(), fromB);
    // The names follow the order of the hits, so C stands before B.
    EXPECT_EQ(referring->Owners().UnitNamesString(), "'C', 'B'");
    EXPECT_EQ(project->Units()->FindReferringUnits(b)->Count(), 1);
    EXPECT_EQ(project->Units()->FindReferringUnits(c)->Count(), 0);

    // A unit's 1130 reaches only the fields that refer to it.
    a->NotifyInterfacesChanged();
    // The L tag shows which lookup fields got the notice. ToB refers to another unit and ToSelf
    // sits in the sender, so both stay without it.
    EXPECT_TRUE(fromB->ModTags().contains("L"));
    EXPECT_TRUE(fromC->ModTags().contains("L"));
    EXPECT_FALSE(c->FindField("ToB")->ModTags().contains("L"));
    EXPECT_FALSE(a->FindField("ToSelf")->ModTags().contains("L"));

    // Refreshing re-resolves every reference (freeing the registrations) and clears every slot.
    referring->RefreshAll(true);
    // The count remains 2 because slots are emptied and not removed. After a refresh, test an item
    // for null before using it.
    EXPECT_EQ(referring->Count(), 2);
    EXPECT_EQ(referring->Items(0), nullptr);
    EXPECT_EQ(referring->Items(1), nullptr);
}

TEST_F(UnitObjectTest, RegistrationDebugTextNamesEachPart) {
    auto project = NewProject("Debug");
    TUnitBase* a = AddUnit(*project, "D8B", "A");
    TUnitBase* b = AddUnit(*project, "D8B", "B");
    AddReference(*b, "ToA", a->GetCaption());
    // FindReferringUnits returns a temporary that is gone after this statement, while the
    // registration is used further on. The test thus relies on the list not owning its items.
    TUnitFieldLookupRegistration* registration = project->Units()->FindReferringUnits(a)->GetItem(0);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->GetOwningUnit(), b);
    // The address is cut to its low 32 bits and written as eight upper-case hex digits with
    // leading zeros, so 0x1A2B3C would read 001A2B3C.
    const QString address =
        QStringLiteral("%1").arg(quintptr(registration) & 0xFFFFFFFFu, 8, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(registration->GetDebugText(),
              " Addr = '" + address + "';  ID = 'UID1';  Unit = 'B'(UID2);  Field = 'ToA'; ");

    auto loose = TFieldDynamic::BuildNamed<TFieldString>(nullptr, "Loose");
    // The field belongs to no unit, so the unit part of the text reads ERROR, while ID and field
    // are still named.
    TUnitFieldLookupRegistration outside(nullptr, "UID1", project->Units(), loose.get());
    const QString outsideAddress =
        QStringLiteral("%1").arg(quintptr(&outside) & 0xFFFFFFFFu, 8, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(outside.GetDebugText(),
              " Addr = '" + outsideAddress + "';  ID = 'UID1'; ERROR;  Field = 'Loose'; ");
    // Without a list and a field the text and both queries still have to work. An empty ID matches
    // nothing here, not even another empty ID.
    TUnitFieldLookupRegistration empty(nullptr, "", nullptr, nullptr);
    EXPECT_TRUE(empty.GetDebugText().endsWith("ERROR; ERROR; "));
    EXPECT_FALSE(empty.HandleRecord(MakeViewNotification(vnUnitAddressChanged, a, 0)));
    EXPECT_FALSE(empty.RefersTo("UnitID", ""));
}

// ---- start-up ----

TEST_F(UnitObjectTest, StartUpInstallsTheUnitClassesAndExports) {
    // Addresses are compared, so the registered class has to be the very same class object.
    EXPECT_EQ(&TFieldLookupRegistration::RegistrationClass(), &TUnitFieldLookupRegistration::ClassRef());
    EXPECT_EQ(&UnitClassFromKind(2), &TUnitD8BroadcastGroup::ClassRef());
    EXPECT_EQ(UnitRegisterAccess().UnitClass, &TUnit::ClassRef());
    TClassExport* unitExport = FContext.ScriptExports().FindClassExport("UnitObject", TUnit::ClassRef());
    ASSERT_NE(unitExport, nullptr);
    EXPECT_EQ(unitExport->AncestorName(), "TObjectBase");

    auto project = NewProject("StartUp");
    TUnitBase* unit = AddUnit(*project, "D8M", "Typed");
    EXPECT_EQ(ProjectModel().UnitType(unit), "D8M");
    EXPECT_FALSE(ProjectModel().IsRadioUnit(unit));
    // A project is not a unit, and the model functions answer false and an empty type for it
    // instead of raising.
    EXPECT_FALSE(ProjectModel().IsRadioUnit(project.get()));
    EXPECT_EQ(ProjectModel().UnitType(project.get()), "");
}

/*
 * Runs D8 units through their whole life: creation from the shipped definitions, writing and
 * reading module configuration files, merging, renaming, and saving and reopening the project. The
 * fixture owns one project and pins the configuration clock, which lets written files be compared
 * byte for byte with stored ones. Helpers write a unit into a document, read it back, or pick a
 * single item's text out of the bytes. Tests that reopen a project first copy what they need, then
 * destroy the old project, because the units it owned go with it. The remaining tests cover
 * navigator nodes, view frames, script exports and the register map.
 */
#include "ConfigFixtures.h"
#include "ProjectFixtures.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/QueryView.h"
#include "definitions/ScriptExports.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/IniUnit.h"
#include "mappings/ModbusTCPD8Object.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/ProgrammingController.h"
#include "project/DeviceInfoRec.h"
#include "project/IOAnalogueObject.h"
#include "project/IPAddressInformationObject.h"
#include "project/InterfaceRouteObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectNavigator.h"
#include "project/SensitivityBlockObject.h"
#include "project/ThermoCoupleObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitClassD8IOs.h"
#include "project/UnitClassD8Parts.h"
#include "project/UnitsObject.h"
#include "project/UpdateFailureObject.h"
#include "project/XMLConfig.h"

#include "common/Raised.h"

#include <QDir>
#include <QFile>
#include <QObject>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, so a missing golden file shows up as a text
// mismatch in the comparing test.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "val" text of the item at the path of group names below the root; "<none>" when a step is missing.
QString ItemText(const QByteArray& bytes, const QStringList& groups, const QString& item) {
    TXMLConfig document(nullptr);
    document.LoadFromBytes(bytes);
    // With the groups "serial" and "ttyS1" and the item "Mode", the node moves from the root to
    // serial, to ttyS1, to the Mode item, and then its val child is read. A step that finds
    // nothing leaves an empty node, from which the later searches find nothing either.
    TXmlNode node = document.DocumentElement();
    for (const QString& group : groups)
        node = TXMLBase::FindNamedChild(node, QStringLiteral("group"), true, true, 0, group);
    node = TXMLBase::FindNamedChild(node, QStringLiteral("item"), true, true, 0, item);
    const TXmlNode value = TXMLBase::FindChildByName(node, QStringLiteral("val"), true, 0);
    // An existing but empty val gives an empty text, which keeps it apart from a missing one.
    return value ? TXMLBase::ReadCDataText(value) : QStringLiteral("<none>");
}

// A controller that only names the unit it reads.
class TNamingController : public TProgrammingController {
public:
    QString GetDescription() const override { return QStringLiteral("Tank 7"); }
    bool HandlesReadItem(TObjectBasic*) override { return false; }
    bool HandlesItem(TObjectBasic*) override { return false; }
};

// A navigator that logs each node made through the project model's interface, indented by its depth.
class TDepthNavigator : public TProjectNavigator {
public:
    // A node added without a caption is logged with a placeholder, so it still shows its place and
    // depth in the log.
    TTreeNode* AddChildNode(TTreeNode* parent) override { return Make(parent, QStringLiteral("(node)")); }
    void AttachItem(TTreeNode*, QObject*) override {}
    QObject* NodeItem(TTreeNode*) const override { return nullptr; }
    int ChildIndex(TTreeNode*, TTreeNode*) const override { return -1; }
    void SetNodeDefinition(TTreeNode*, TXMLReferenceTreeView*) override {}
    void ClearNode(TTreeNode*) override {}
    void SetNodeText(TTreeNode*, const QString&) override {}
    QObject* SetNodeItem(TTreeNode*, TObjectBase*, const QString&) override { return nullptr; }
    // The requested index is ignored: the log shows the order in which nodes are made, not where
    // they are inserted.
    TTreeNode* InsertChildItem(TTreeNode* parent, int, const QString& caption, TObjectBase*,
                               const QString& itemClassName) override {
        return Make(parent, caption + " " + itemClassName);
    }
    // The root handle points at depth 0, so nodes placed directly below it get depth 1 and no
    // indent.
    TTreeNode* Root() { return reinterpret_cast<TTreeNode*>(&FRootDepth); }
    QStringList Log;

private:
    // No tree node object exists here. A handle is the address of an int with the node's depth, so
    // it may be passed back to this class but not used as a real node. The parent must be a handle
    // from Root or from an earlier call.
    TTreeNode* Make(TTreeNode* parent, const QString& text) {
        const int depth = *reinterpret_cast<int*>(parent) + 1;
        // Depth 1 gives 2 * (1 - 1) = 0 spaces and depth 2 gives two, as for "  Digital Inputs"
        // below the IO node.
        Log.append(QString(2 * (depth - 1), QLatin1Char(' ')) + text);
        // The int is allocated on its own, so its address stays valid as a handle when the vector
        // grows and moves its pointers.
        FDepths.push_back(std::make_unique<int>(depth));
        return reinterpret_cast<TTreeNode*>(FDepths.back().get());
    }
    int FRootDepth = 0;
    std::vector<std::unique_ptr<int>> FDepths;
};

} // namespace

// D8 units of a project made from the shipped definitions, with a fixed configuration clock.
class D8UnitTest : public ProjectTest {
protected:
    D8UnitTest() {
        // The clock is a static shared by the D8 units. A fixed time keeps the written bytes equal
        // from run to run, which the golden files depend on.
        TUnitD8Base::ConfigClock = &FixedTime;
        FProject = NewProject(QStringLiteral("D8"));
    }
    // The static outlives the fixture, so it is put back to null for whatever test runs next in
    // the same process.
    ~D8UnitTest() override { TUnitD8Base::ConfigClock = nullptr; }

    // A unit of the type as the collection creates it; a "D8M" carries its product name, as a new unit
    // that joined the default network does.
    std::unique_ptr<TUnitD8M> NewUnit(const QString& type) {
        std::unique_ptr<TUnitBase> unit = FProject->Units()->CreateUnit(type);
        if (type == QLatin1String("D8M"))
            unit->SetProductNameID(type);
        // Ownership moves from the base pointer to the returned one through the cast. Both D8M and
        // Z8UZ are TUnitD8M units; the older D8 type is built in the tests with BuildForType
        // instead.
        return std::unique_ptr<TUnitD8M>(AsUnitD8M(unit.release()));
    }
    // The unit written into a new document, or merged into the given text, as the file's bytes.
    static QByteArray Write(TUnitBase& unit, std::int32_t version, const QByteArray& start = {}) {
        TXMLConfig document(nullptr);
        // With no starting text the document stays empty and the unit makes the D8Config root
        // itself; with one, the unit writes into the loaded tree.
        if (!start.isEmpty())
            document.LoadFromBytes(start);
        // The indentation is part of the compared bytes. The golden files and the tests that
        // search for text across line breaks rely on it.
        document.EnableAutoIndent();
        unit.WriteCfgContent(&document, {}, true, Format(version));
        return document.SaveToBytes();
    }
    static void Read(TUnitBase& unit, const QByteArray& bytes, std::int32_t version) {
        TXMLConfig document(nullptr);
        document.LoadFromBytes(bytes);
        unit.ReadCfgContent(&document, document.DocumentElement(), true, Format(version));
    }

    // Tests reset this to close the project before they open its file again; pointers to its units
    // are dead from then on.
    std::unique_ptr<TProject> FProject;
};

// A new unit of the type written at the version; the file it gives, and the type's fixture name.
struct TGoldenCase {
    const char* Type;
    std::int32_t Version;
    const char* File;
};
const TGoldenCase GoldenCases[] = {
    {"D8M", 256, "d8m-new-256.xml"},   {"D8M", 257, "d8m-new-257.xml"},   {"D8M", 259, "d8m-new-259.xml"},
    {"Z8UZ", 257, "z8uz-new-257.xml"}, {"Z8UZ", 259, "z8uz-new-259.xml"},
};

TEST_F(D8UnitTest, NewUnitsWriteTheGoldenFilesReadThemBackAndRewriteThemUnchanged) {
    for (const TGoldenCase& c : GoldenCases) {
        SCOPED_TRACE(c.File);
        auto unit = NewUnit(QString::fromLatin1(c.Type));
        const QByteArray written = Write(*unit, c.Version);
        EXPECT_EQ(written.toStdString(), ReadBytes(ConfigFixture(c.File)).toStdString());
        // Starting from its own output, the unit must find its groups, items and tables again
        // instead of adding second ones.
        EXPECT_EQ(Write(*unit, c.Version, written).toStdString(), written.toStdString())
            << "rewriting duplicates nothing";

        // The reading unit starts as a D8M even for the Z8UZ files, so the type can match
        // afterwards only if reading the product changes it.
        auto reread = NewUnit(QStringLiteral("D8M"));
        Read(*reread, written, c.Version);
        EXPECT_EQ(reread->TypeName(), QString::fromLatin1(c.Type)) << "the type follows the product";
        EXPECT_EQ(Write(*reread, c.Version).toStdString(), written.toStdString()) << "reads back equal";
    }
}

TEST_F(D8UnitTest, ConfigurationTypeFollowsProductAndFormat) {
    const struct {
        const char* Type;
        std::int32_t Version;
        // Z8UZ appears under its own name at 259, while at 257 the same unit is written as a D8.
        const char* ConfigType;
        // In these cases the minor number is the format version less 256: 256 gives 0, 257 gives 1
        // and 259 gives 3, with the major number staying 1.
        const char* Minor;
    } cases[] = {{"Z8UZ", 257, "D8", "1"},
                 {"Z8UZ", 259, "Z8UZ", "3"},
                 {"D8M", 259, "D8", "3"},
                 {"D8M", 256, "D8", "0"}};
    for (const auto& c : cases) {
        auto unit = NewUnit(QString::fromLatin1(c.Type));
        const QByteArray bytes = Write(*unit, c.Version);
        const QStringList group{QStringLiteral("Configuration")};
        EXPECT_EQ(ItemText(bytes, group, "Type"), QString::fromLatin1(c.ConfigType)) << c.Type << c.Version;
        EXPECT_EQ(ItemText(bytes, group, "Version_major"), "1");
        EXPECT_EQ(ItemText(bytes, group, "Version_minor"), QString::fromLatin1(c.Minor));
    }
    auto z8uz = NewUnit(QStringLiteral("Z8UZ"));
    EXPECT_EQ(z8uz->ProductNameID(), "Z8UZ");
    EXPECT_EQ(z8uz->RadioType(), "NR");
    EXPECT_FALSE(z8uz->IsRadioUnit());
    EXPECT_TRUE(NewUnit(QStringLiteral("D8M"))->IsRadioUnit());
    const QByteArray bytes = Write(*z8uz, 259);
    EXPECT_FALSE(bytes.contains("<group name=\"Radio\"")) << "a unit without radio writes no radio group";
    // The item that is looked for here is the system address in the er0 group, which a unit
    // without radio leaves out as well.
    EXPECT_EQ(ItemText(bytes, {QStringLiteral("networking"), QStringLiteral("er0")}, "SystemAddress"),
              "<none>");
}

TEST_F(D8UnitTest, AMergeKeepsWhatTheUnitDoesNotWriteInPlace) {
    // The text mixes what the unit does not write (Serial, the Firmware group) with what it does
    // (DeviceName, the ReadMapping table), so one merge shows both keeping and replacing.
    const QByteArray module =
        "<group name=\"D8Config\">"
        "<group name=\"identification\"><item name=\"Serial\"><val>S-1</val></item>"
        "<item name=\"DeviceName\"><val><![CDATA[Old]]></val></item></group>"
        "<group name=\"Firmware\"><item name=\"Build\"><val>77</val></item></group>"
        "<group name=\"KAVROMesh\"><table name=\"ReadMapping\"><tr><val>1</val></tr></table>"
        "</group></group>";
    auto unit = NewUnit(QStringLiteral("D8M"));
    // The stored name gives the unit a device name to write over the module's old one.
    unit->StoreUnitName(QStringLiteral("Pump 4"));
    const QByteArray merged = Write(*unit, 257, module);
    TXMLConfig document(nullptr);
    document.LoadFromBytes(merged);
    const TXmlNode root = document.DocumentElement();
    const TXmlNode identification = TXMLBase::FindNamedChild(root, "group", true, true, 0, "identification");
    // Serial stays ahead of DeviceName, so the name was changed inside the existing item and the
    // group was not rebuilt.
    EXPECT_EQ(identification.FirstChild().AttributeValue(QStringLiteral("name")), "Serial") << "kept first";
    EXPECT_EQ(ItemText(merged, {QStringLiteral("identification")}, "DeviceName"), "Pump 4");
    EXPECT_FALSE(merged.contains("CDATA")) << "the old name's CDATA is gone";
    EXPECT_EQ(root.FirstChild().NextSibling().AttributeValue(QStringLiteral("name")), "Firmware")
        << "kept in place";
    EXPECT_EQ(ItemText(merged, {QStringLiteral("Firmware")}, "Build"), "77");
    // The new unit has no mappings, so its table is written empty and the module's row with the
    // value 1 is gone.
    EXPECT_TRUE(
        merged.contains("<table name=\"ReadMapping\" lock=\"replace\" ncols=\"12\" maxrows=\"200\" />"))
        << "the unit's mapping tables replace the module's rows";
    // Merging the result once more must change nothing, neither the order nor the number of
    // elements.
    EXPECT_EQ(Write(*unit, 257, merged).toStdString(), merged.toStdString());
}

TEST_F(D8UnitTest, SerialModesAndTheRTUMasterSettingsFollowTheFormat) {
    const struct {
        std::int32_t Mode;
        std::int32_t Version;
        // Mode 3 can be written from 257 on; at 256 it goes out as 0. Modes 0 to 2 are written as
        // they are at both versions.
        const char* Written;
    } modes[] = {{0, 256, "0"}, {1, 256, "1"}, {2, 256, "2"}, {3, 256, "0"},
                 {0, 257, "0"}, {1, 257, "1"}, {2, 257, "2"}, {3, 257, "3"}};
    auto unit = NewUnit(QStringLiteral("D8M"));
    EXPECT_EQ(unit->RS232()->GetOperatingMode(), 0);
    EXPECT_EQ(unit->RS485()->GetOperatingMode(), 2);
    // The RS485 port is written under ttyS1 and the RS232 port under ttyS0.
    const QStringList rs485{QStringLiteral("serial"), QStringLiteral("ttyS1")};
    for (const auto& c : modes) {
        // One unit serves all cases, so the mode is set again for each; a mode that was written as
        // 0 does not carry over.
        unit->RS485()->SetOperatingMode(c.Mode);
        EXPECT_EQ(ItemText(Write(*unit, c.Version), rs485, "Mode"), QString::fromLatin1(c.Written))
            << c.Mode << " at " << c.Version;
    }

    const QStringList modbus{QStringLiteral("serial"), QStringLiteral("ttyS0"), QStringLiteral("modbus")};
    const struct {
        std::int32_t Mode;
        std::int32_t Version;
        // The port is written for mode 1 at 257 and 258. Version 256 has neither value, and at 259
        // the port gives way to the scan rate.
        const char* Port;
        // At 259 the scan rate is written for mode 1 and for mode 2 alike; mode 0, tried at 257,
        // writes neither value.
        const char* ScanRate;
    } settings[] = {{1, 256, "<none>", "<none>"}, {1, 257, "503", "<none>"},    {1, 258, "503", "<none>"},
                    {1, 259, "<none>", "1000"},   {0, 257, "<none>", "<none>"}, {2, 259, "<none>", "1000"}};
    for (const auto& c : settings) {
        unit->RS232()->SetOperatingMode(c.Mode);
        const QByteArray bytes = Write(*unit, c.Version);
        EXPECT_EQ(ItemText(bytes, modbus, "port"), QString::fromLatin1(c.Port))
            << c.Mode << " at " << c.Version;
        EXPECT_EQ(ItemText(bytes, modbus, "ScanRate"), QString::fromLatin1(c.ScanRate));
    }
    auto* rs485Settings = AsSerialModbusTCP(unit->RS485()->RTUMasterSettings());
    // The two serial ports have different default port numbers: 504 here, against 503 in the RS232
    // files above.
    EXPECT_EQ(rs485Settings->GetPortNumber(), 504);
    EXPECT_TRUE(AsSerialModbusTCPD8RSXXX(rs485Settings)->IsD8FamilyProduct());
    unit->SetProductNameID(QStringLiteral("Z8UZ"));
    // The same settings object answers differently once the unit's product has changed, so the
    // answer follows the unit and is not fixed when the settings are made.
    EXPECT_FALSE(AsSerialModbusTCPD8RSXXX(rs485Settings)->IsD8FamilyProduct());
    // One name for each of the operating modes 0 to 3.
    EXPECT_EQ(SerialOperatingModeNames().size(), 4);
}

TEST_F(D8UnitTest, TheDeviceNameComesFromItsValueOrTheFallback) {
    // Wraps the identification content in a minimal module file, so the cases differ in nothing
    // but the name item.
    const auto file = [](const char* identification) {
        return QByteArray("<group name=\"D8Config\"><group name=\"identification\">") + identification +
               "</group></group>";
    };
    TNamingController controller;
    // The name is taken from the item's trimmed text if that is not blank, then from the
    // controller's description, then from "Device". So " Pump <3> " in CDATA gives "Pump <3>",
    // "Well" wins over the controller's "Tank 7", and three spaces count as no name.
    const struct {
        const char* Identification;
        TProgrammingController* Controller;
        const char* Name;
        // True when the name came from the file itself; a fallback name does not count as
        // programmed into the device.
        bool Programmed;
    } cases[] = {
        {"<item name=\"DeviceName\"/>", nullptr, "Device", false},
        {"<item name=\"DeviceName\"><val>   </val></item>", nullptr, "Device", false},
        {"<item name=\"DeviceName\"><val><![CDATA[ Pump <3> ]]></val></item>", nullptr, "Pump <3>", true},
        {"<item name=\"DeviceName\"><val>Well</val></item>", &controller, "Well", true},
        {"", &controller, "Tank 7", false},
    };
    for (const auto& c : cases) {
        auto unit = NewUnit(QStringLiteral("D8M"));
        TXMLConfig document(nullptr);
        document.LoadFromBytes(file(c.Identification));
        TXMLConfigFormat format = Format(257);
        format.Controller = c.Controller;
        unit->ReadCfgContent(&document, document.DocumentElement(), false, format);
        EXPECT_EQ(unit->GetUnitName(), QString::fromUtf8(c.Name)) << c.Identification;
        EXPECT_EQ(unit->GetDeviceNameProg(), c.Programmed) << c.Identification;
        // The unit is written over the same text it was read from. For a name that is not
        // programmed no value may remain, even where the file had a blank one.
        const QByteArray written = Write(*unit, 257, file(c.Identification));
        EXPECT_EQ(ItemText(written, {QStringLiteral("identification")}, "DeviceName"),
                  c.Programmed ? QString::fromUtf8(c.Name) : QStringLiteral("<none>"));
        // The unit name and the device name differ here: a unit that shows as "Device" or "Tank 7"
        // has an empty device name.
        EXPECT_EQ(unit->GetDeviceName(), c.Programmed ? QString::fromUtf8(c.Name) : QString());
    }
}

TEST_F(D8UnitTest, WrongDocumentsAreRefusedWithTheUnitUnchanged) {
    auto unit = NewUnit(QStringLiteral("D8M"));
    unit->StoreUnitName(QStringLiteral("Kept"));
    // A missing document has its own message, apart from the one for a document of the wrong kind.
    // RaisedText puts the exception's class name in front of the message.
    EXPECT_EQ(RaisedText([&] { unit->ReadCfgContent(nullptr, {}, true, Format(257)); }),
              "EUnitXMLConfigReadError: File load error");
    // Both the tag and the name must match in letter case. The four texts have a wrong name case,
    // a wrong tag case, no name, and the right name on an item.
    for (const char* text : {"<group name=\"d8config\"/>", "<Group name=\"D8Config\"/>", "<group/>",
                             "<item name=\"D8Config\"/>"}) {
        TXMLConfig document(nullptr);
        document.LoadFromBytes(text);
        // The file name is set because the message quotes it.
        document.SetFileName(QStringLiteral("/tmp/other.xml"));
        EXPECT_EQ(RaisedText([&] {
                      unit->ReadCfgContent(&document, document.DocumentElement(), true, Format(257));
                  }),
                  "EUnitXMLConfigReadError: '/tmp/other.xml\r\n is not an " + unit->GetTypeDisplayName() +
                      " Configuration File")
            << text;
        // Write loads the text from bytes and sets no file name, so the name part of the message
        // is empty.
        EXPECT_EQ(RaisedText([&] { Write(*unit, 257, text); }), "EUnitXMLConfigReadError: '\r\n is not an " +
                                                                    unit->GetTypeDisplayName() +
                                                                    " Configuration File")
            << "writing into another kind of file is refused too";
    }
    TXMLConfig empty(nullptr);
    EXPECT_EQ(RaisedText([&] { unit->ReadCfgContent(&empty, {}, true, Format(257)); }),
              "EUnitXMLConfigReadError: '\r\n is not an " + unit->GetTypeDisplayName() +
                  " Configuration File")
        << "a document without root";
    // The name and its programmed flag are checked after all the refused reads and writes, so none
    // of them may have touched the unit.
    EXPECT_EQ(unit->GetUnitName(), "Kept");
    EXPECT_TRUE(unit->GetDeviceNameProg());
}

TEST_F(D8UnitTest, RenamingChecksTheNameBeforeAnythingChanges) {
    // The collection takes ownership and returns a plain pointer. Both units must be in the same
    // collection, since a name is checked against the other units there.
    TUnitBase* first = FProject->Units()->AddUnit(FProject->Units()->CreateUnit(QStringLiteral("D8M")));
    TUnitBase* second = FProject->Units()->AddUnit(FProject->Units()->CreateUnit(QStringLiteral("D8M")));
    first->StoreUnitName(QStringLiteral("North"));
    second->StoreUnitName(QStringLiteral("South"));
    // Clears the flag while the unit name stays, which is the state of a unit whose device name
    // was emptied.
    second->SetDeviceNameProg(false);

    // The unit's own name typed into the emptied device name programs the device name again.
    second->SetUnitName(nullptr, QStringLiteral("South"));
    EXPECT_TRUE(second->GetDeviceNameProg());
    EXPECT_EQ(second->GetUnitName(), "South");
    second->SetDeviceNameProg(false);
    // The spaces are trimmed before the comparison, so " North " collides with the first unit's
    // name.
    EXPECT_EQ(RaisedText([&] { second->SetUnitName(nullptr, QStringLiteral(" North ")); }),
              "EUnit_Name: There is already a unit with this name!");
    EXPECT_EQ(second->GetUnitName(), "South");
    EXPECT_FALSE(second->GetDeviceNameProg()) << "a refused rename changes nothing";
    // Blank text is ignored altogether, unlike the empty text further down, which clears the
    // device name.
    second->SetUnitName(nullptr, QStringLiteral("  "));
    EXPECT_EQ(second->GetUnitName(), "South");
    EXPECT_FALSE(second->GetDeviceNameProg());
    second->SetUnitName(nullptr, QStringLiteral(" West "));
    EXPECT_EQ(second->GetUnitName(), "West");
    EXPECT_TRUE(second->GetDeviceNameProg());
    // An empty text keeps the unit name "West" and clears the programmed flag, so the device name
    // reads as empty.
    second->SetUnitName(nullptr, QString());
    EXPECT_EQ(second->GetUnitName(), "West");
    EXPECT_FALSE(second->GetDeviceNameProg()) << "the next program removes the device name";
    EXPECT_EQ(second->GetDeviceName(), QString());
}

TEST_F(D8UnitTest, OutputChannelsOfTheLocalRanges) {
    const struct {
        std::int32_t Register;
        bool Found;
        const char* Kind;
        // The channel is the register's offset in its range, not the number of the output: 40002
        // gives 1, and 46003 gives 2 although it belongs to the second pulsed output, because
        // those outputs take two registers each.
        std::int32_t Channel;
    } cases[] = {{1, true, "dot", 0},          {40002, true, "aot", 1}, {46003, true, "pot", 2},
                 {48001, true, "real_aot", 0}, {10001, false, "", 0},   {30001, false, "", 0}};
    auto unit = NewUnit(QStringLiteral("D8M"));
    for (const auto& c : cases) {
        QString kind;
        // Starting at -1 keeps a channel that was not set from passing as channel 0.
        std::int32_t channel = -1;
        EXPECT_EQ(unit->GetOutputChannel(c.Register, kind, channel), c.Found) << c.Register;
        // For input registers the call returns false, and the two results are not looked at.
        if (c.Found) {
            EXPECT_EQ(kind, QString::fromLatin1(c.Kind)) << c.Register;
            EXPECT_EQ(channel, c.Channel) << c.Register;
        }
    }
}

TEST_F(D8UnitTest, NewUnitsCarryTheFamilyDefaults) {
    auto unit = NewUnit(QStringLiteral("D8M"));
    EXPECT_EQ(unit->DefaultConfigVersion(), 256);
    // A new unit works with format 257 although the default version of its class is 256.
    EXPECT_EQ(unit->GetConfigFormat().Version, 257);
    EXPECT_EQ(unit->DefaultResetBootTime(), 90);
    EXPECT_EQ(unit->GetCommonINISection(), "D8MCommon");
    EXPECT_EQ(unit->Name(), "Unit");
    EXPECT_EQ(unit->TypeKey(), "Unit");
    EXPECT_EQ(unit->FindField(QStringLiteral("Username"))->GetValueStr(), DefaultDeviceLogin());
    EXPECT_EQ(unit->FindField(QStringLiteral("Password"))->GetValueStr(), DefaultDeviceLogin());
    EXPECT_EQ(unit->GetSystemAddress(), 11930);
    EXPECT_EQ(unit->ConfigVerMajor(), -1);
    // Device 0 is the radio and device 1 the Ethernet port. The cast gives both pointers the same
    // base type for the comparison.
    EXPECT_EQ(unit->Interfaces()->GetDevice(0), static_cast<TNetworkDevice*>(unit->Radio()));
    EXPECT_EQ(unit->Interfaces()->GetDevice(1), unit->Ethernet());
    EXPECT_TRUE(AsMappingsD8M(unit->Mappings()));
    EXPECT_EQ(unit->Mappings()->GetCounts().ModbusTCP, 0);
    EXPECT_TRUE(AsModbusTCPD8(unit->ModbusTCP()));
    // The serial port refers to the unit's own Modbus TCP object and has no separate one.
    EXPECT_EQ(unit->RS232()->ModbusTCP(), unit->ModbusTCP());

    // The older class shares the default version but has no gateway field, so code that looks the
    // field up by name must allow for null.
    auto older = TUnitBase::BuildForType<TUnitD8>(FProject->Units(), QStringLiteral("D8"));
    EXPECT_EQ(older->DefaultConfigVersion(), 256);
    EXPECT_FALSE(older->FindField(QStringLiteral("GatewayMode")));
    // Class references are compared by address: each class has one reference object, and the
    // lookups must return that very object.
    EXPECT_EQ(&UnitClassFromKind(1), &TUnitD8::ClassRef());
    EXPECT_EQ(&UnitClassFromTypeName(QStringLiteral("Z8UZ")), &TUnitD8M::ClassRef());
}

TEST_F(D8UnitTest, TheIOListHoldsTheModulesPointsOnTheSharedMap) {
    auto unit = NewUnit(QStringLiteral("D8M"));
    const TIOArray points = unit->IOs()->Points();
    // An assertion that stops the test, because the indexes below reach up to 37.
    ASSERT_EQ(points.size(), 38);
    const struct {
        int Index;
        const char* Class;
        std::int32_t Register;
        const char* Caption;
        const char* DefaultName;
        // Compared when the point is a TIOAnalogue; for points of other classes the entry in the
        // table is not used.
        double EngMax;
    } cases[] = {{0, "TIOAin", 30001, "Ain1", "AI1 (0-20mA)", 24.0},
                 {4, "TIOAinV", 30005, "VSupply", "Supply Voltage", 40.0},
                 {7, "TIOAinV", 30008, "VExt", "Expansion Voltage", 40.0},
                 {9, "TIOAinV", 30010, "Ain6", "AI2 (0-20V)", 25.0},
                 {10, "TIOAinV", 30011, "Ain7", "AI3 (0-5V)", 6.0},
                 {12, "TIOPin", 30013, "Pin1", "PinRate1", 50000.0},
                 {15, "TIOPin", 30016, "Pin4", "PinRate4", 1000.0},
                 {17, "TIOAot", 40002, "Aot2", "AO2", 24.0},
                 {18, "TIODin", 10001, "Din1", "DI1", 0},
                 {26, "TIODot", 1, "Dot1", "DO1", 0},
                 {35, "TIOPot", 46003, "Pot2", "PO2", 0},
                 {37, "TIOPot", 46007, "Pot4", "PO4", 0}};
    // The indexes follow the list's order: inputs on 30001 and up, analogue outputs, digital
    // inputs, digital outputs, then pulsed outputs. Pot2 at 46003 and Pot4 at 46007 show the step
    // of two registers for a pulsed output.
    for (const auto& c : cases) {
        TIO* point = points[c.Index];
        EXPECT_EQ(point->ClassName(), QString::fromLatin1(c.Class)) << c.Index;
        EXPECT_EQ(point->GetRegister(), c.Register) << c.Index;
        EXPECT_EQ(point->GetCaption(), QString::fromLatin1(c.Caption)) << c.Index;
        EXPECT_EQ(point->CreationName(), QString::fromLatin1(c.DefaultName)) << c.Index;
        if (auto* analogue = dynamic_cast<TIOAnalogue*>(point)) {
            EXPECT_DOUBLE_EQ(analogue->GetEngMax(), c.EngMax) << c.Index;
        }
    }
    EXPECT_DOUBLE_EQ(AsIOAin(points[4])->GetSetPointLow(), 16.0);
    EXPECT_DOUBLE_EQ(AsIOAin(points[6])->GetSetPointHigh(), 12.5);
    // Comparing addresses shows that the unit uses the one shared map and not a copy of it.
    EXPECT_EQ(AsIOsD8(unit->IOs())->Catalogue()->Catalogue(), &D8RegisterMap());
}

TEST_F(D8UnitTest, TheRegisterMapNamesEveryRegisterOfTheModule) {
    const TIODescListsRecord& map = D8RegisterMap();
    EXPECT_EQ(map.AllBlocks.size(), 29);
    EXPECT_EQ(map.AllRegisters.size(), 98);
    // The search returns an index. Taking the entry with value() gives a default record for an
    // index out of range, so a missing register fails the comparison of names instead of reading
    // past the list.
    const auto find = [&](std::int32_t registerNumber) {
        return map.AllRegisters.value(FindIORegisterDescription(map.AllRegisters, registerNumber, 0));
    };
    EXPECT_EQ(find(10019).Name, "Setpoint3 (0-5V)");
    EXPECT_EQ(find(30011).Name, "AI3 (0-5V)");
    EXPECT_EQ(find(36002).Name, "PinCount1 LO");
    EXPECT_EQ(find(38009).Name, "Supply Voltage Float");
    // A float covers two registers, and both carry the same name.
    EXPECT_EQ(find(38010).Name, "Supply Voltage Float");
    for (std::int32_t registerNumber : {40001, 40002}) {
        EXPECT_DOUBLE_EQ(find(registerNumber).EngLow, 4.0);
        EXPECT_DOUBLE_EQ(find(registerNumber).EngHigh, 20.0);
        EXPECT_EQ(find(registerNumber).Units, "mA");
    }
    EXPECT_GT(map.Version, 0);
    EXPECT_FALSE(map.Ranges.isEmpty());
}

TEST_F(D8UnitTest, AnAnalogueTableOfTwelveRowsChangesNothing) {
    auto unit = NewUnit(QStringLiteral("D8M"));
    QByteArray bytes = Write(*unit, 257);
    const int first = bytes.indexOf("<table name=\"AIn\"");
    // The position starts at the table and moves past one closing row tag per pass; the 5 is the
    // length of "</tr>". After twelve passes it stands right behind the twelfth row.
    int row = first;
    for (int i = 0; i < 12; ++i)
        row = bytes.indexOf("</tr>", row) + 5;
    const int end = bytes.indexOf("</table>", first);
    // Removes the rows after the twelfth and leaves the closing table tag in place.
    bytes.remove(row, end - row);
    // Plants a different value in the rows that remain. The search text spans a line break and
    // eight spaces, so it depends on the indentation that Write turns on.
    bytes.replace("<val>8192</val>\n        <val>2048</val>", "<val>9000</val>\n        <val>2048</val>");
    auto reread = NewUnit(QStringLiteral("D8M"));
    Read(*reread, bytes, 257);
    // A table that had been read would give 9000 here. The default 8192 shows that the short table
    // was skipped as a whole, not applied row by row.
    EXPECT_EQ(AsIOAin(reread->IOs()->Points()[0])->GetZero(), 8192);
}

TEST_F(D8UnitTest, NavigatorNodesAndTheUnitFrameComeThroughTheViewHooks) {
    auto unit = NewUnit(QStringLiteral("D8M"));
    TDepthNavigator tree;
    unit->AddMappingNavigatorNodes(nullptr, tree, tree.Root());
    EXPECT_EQ(tree.Log, QStringList({"Mappings TTreeViewUnitMappings", "RS232 TTreeViewUnitRS232",
                                     "RS485 TTreeViewUnitRS485", "Modbus TTreeViewUnitModbusTCP",
                                     "IO TTreeViewUnitIOs", "  Digital Inputs TTreeViewUnitDigitalInputs",
                                     "  Digital Outputs TTreeViewUnitDigitalOutputs",
                                     "  Pulsed Outputs TTreeViewUnitPulsedOutputs",
                                     "  Analogue Inputs TTreeViewUnitAnalogueInputs",
                                     "  Analogue Outputs TTreeViewUnitAnalogueOutputs", "  (node)",
                                     "Fail Safe Blocks TTreeViewUnitUpdateFailures",
                                     "Sensitivity Blocks TTreeViewUnitSensitivityBlocks"}))
        << "the expansion modules' node goes below the I/O node, the tables come last";

    // These references carry the names of the program's own frame classes, so registering them
    // later puts the recording factory in place of the real frames.
    const TClassRef frame(QStringLiteral("TFrame_ViewUnitD8M"), &TObject::ClassRef());
    const TClassRef inputs(QStringLiteral("TFrame_ViewAnalogueInputs"), &TObject::ClassRef());
    QObject made;
    TObjectArray objects;
    TObject* definition = nullptr;
    QObject* parent = nullptr;
    // Stores what the frame was asked to show and returns a marker object. The locals are captured
    // by reference, so the checks below see the values of the latest request.
    const auto record = [&](const TFrameViewObjectsRequest& request) {
        objects = request.Objects;
        definition = request.Definition;
        parent = request.Owner;
        return &made;
    };
    frame.SetFactory<TFrameViewObjectsMaker>(std::function<TFrameViewObjectsMaker>(record));
    inputs.SetFactory<TFrameViewObjectsMaker>(std::function<TFrameViewObjectsMaker>(record));
    QObject groupBox;
    {
        // Runs before the test classes are registered, so the program's real frame is made. It has
        // no parent, which is why the unique pointer must own it.
        const std::unique_ptr<QObject> programFrame(unit->CreateUnitFrame(nullptr, nullptr, nullptr));
        ASSERT_NE(programFrame, nullptr) << "the program's frame class is registered";
        EXPECT_STREQ(programFrame->metaObject()->className(), "TFrame_ViewUnitD8M");
    }
    RegisterViewClass(frame);
    RegisterViewClass(inputs);

    // The definition for the unit's view is created when it is not there yet, so the frame call
    // below has a place to take its unit frame view from.
    auto* views = GetViewDefinitions()->FindOrCreateByPath<TXMLReferenceObject>(
        QStringLiteral("Views[@ID='D8M']/TVNView"), true);
    ASSERT_TRUE(views);
    EXPECT_EQ(unit->CreateUnitFrame(&groupBox, nullptr, views), &made);
    EXPECT_EQ(objects, TObjectArray{unit.get()});
    // The group box given by the caller reaches the factory as the owner of the frame.
    EXPECT_EQ(parent, &groupBox);
    auto* unitView = AsXMLReferenceUnitFrameView(definition);
    ASSERT_TRUE(unitView);
    EXPECT_EQ(unitView->ID(), "Default");

    EXPECT_EQ(unit->IOs()->CreateAnalogueInputsFrame(nullptr, &groupBox), &made);
    // The request now comes from the inputs frame. Its 16 objects match the points 0 to 15 of the
    // I/O list, twelve analogue inputs and four pulse inputs.
    EXPECT_EQ(objects.size(), 16) << "current, voltage and pulse-rate inputs";
    // No test class was registered under this name, so the real table is made, again without a
    // parent to own it.
    const std::unique_ptr<QObject> digitalInputs(unit->IOs()->CreateDigitalInputsFrame(nullptr, nullptr));
    ASSERT_NE(digitalInputs, nullptr) << "the program's table class is registered";
    EXPECT_STREQ(digitalInputs->metaObject()->className(), "TFrame_ViewDigitalInputs");
}

TEST_F(D8UnitTest, TheProjectElementReloadsEqual) {
    TUnitBase* added = FProject->Units()->AddUnit(NewUnit(QStringLiteral("D8M")));
    auto* unit = AsUnitD8M(added);
    ASSERT_TRUE(unit);
    // The values set here differ from the defaults, for example port 600 instead of 503, so a
    // reload that lost them would not pass.
    unit->RS232()->SetOperatingMode(1);
    AsSerialModbusTCP(unit->RS232()->RTUMasterSettings())->SetPortNumber(600);
    unit->SetGatewayMode(true);
    unit->FindField(QStringLiteral("Description"))->SetValueStr(QStringLiteral("Lift pumps"));
    unit->FindField(QStringLiteral("Password"))->SetValueStr(QStringLiteral("s3cret"));
    unit->SaveToProject(true, true);
    EXPECT_FALSE(FileText(FProject->GetFileName()).contains(QStringLiteral("s3cret")))
        << "a plain project file holds no module password";
    const QString element = unit->UnitElement().Xml();
    // Compares with the stored element text, which fixes the order and form of the saved elements
    // as well as their values.
    EXPECT_EQ(element.toStdString(),
              QString::fromUtf8(ReadBytes(FixturesFolder() + "/project/d8m-unit.xml")).toStdString());

    // The path is copied first, because resetting the project destroys it along with the unit that
    // the earlier pointers refer to.
    const QString path = FProject->GetFileName();
    FProject.reset();
    auto opened = OpenProject(path);
    auto* reloaded = AsUnitD8M(opened->Units()->GetUnit(0));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(opened->GetXMLProject()->GetAppVersionText(), QString::fromLatin1(ProgramVersionText))
        << "the version that wrote the file";
    EXPECT_EQ(reloaded->RS232()->GetOperatingMode(), 1);
    EXPECT_EQ(AsSerialModbusTCP(reloaded->RS232()->RTUMasterSettings())->GetPortNumber(), 600);
    EXPECT_TRUE(reloaded->GetGatewayMode());
    EXPECT_EQ(reloaded->FindField(QStringLiteral("Description"))->GetValueStr(), "Lift pumps");
    // The password was not saved in the plain file, so the reloaded unit falls back to the default
    // login.
    EXPECT_EQ(reloaded->FindField(QStringLiteral("Password"))->GetValueStr(), DefaultDeviceLogin());
    reloaded->SaveToProject(true, false);
    // Saving the reloaded unit gives the same element text, so nothing was lost or added by the
    // trip through the file.
    EXPECT_EQ(reloaded->UnitElement().Xml().toStdString(), element.toStdString());
    // The tables are shared by the whole process and outlive the project, so they are emptied
    // before another test runs.
    CountryTable().clear();
    UnitTypeTable().clear();
}

TEST_F(D8UnitTest, ANewUnitJoinsTheDefaultNetworkWithTheNextFreeRadioAddress) {
    // The locale and radio type checked below depend on these tables, so they are loaded before
    // the units are added.
    LoadCountryAndUnitTypeTables();
    auto* list = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
        QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
    // The queries are attached to the project before the first unit is added and are kept alive
    // while the units are made.
    std::vector<std::unique_ptr<TQueryViewBase>> queries = AttachDefinitionQueries(FProject.get(), list);
    // AddNewUnit does more than the CreateUnit and AddUnit pair of the other tests: it also joins
    // the unit to the default network and gives it a radio address.
    auto* first = AsUnitD8M(FProject->Units()->AddNewUnit(QStringLiteral("D8M")));
    auto* second = AsUnitD8M(FProject->Units()->AddNewUnit(QStringLiteral("D8M")));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->RadioNetworkID().isEmpty()) << "the default network made for the first unit";
    // The second unit joins the network that the first one caused to be made, and no second
    // network appears.
    EXPECT_EQ(second->RadioNetworkID(), first->RadioNetworkID());
    EXPECT_EQ(first->Locale(), "AU");
    EXPECT_EQ(first->RadioType(), "AU915");
    EXPECT_EQ(first->ProductNameID(), "D8M");
    EXPECT_EQ(first->Radio()->GetIPAddressStr(), "192.168.50.1");
    EXPECT_EQ(second->Radio()->GetIPAddressStr(), "192.168.50.2") << "the next free radio address";
    ASSERT_TRUE(second->RouteTable());
    // The route table exists from the start, with no routes in it and room for 16.
    EXPECT_EQ(second->RouteTable()->Count(), 0);
    EXPECT_EQ(second->RouteTable()->MaxCount(), 16);

    second->SaveToProject(true, true);
    const QString element = second->UnitElement().Xml();
    EXPECT_EQ(element.toStdString(),
              QString::fromUtf8(ReadBytes(FixturesFolder() + "/project/d8m-new-unit.xml")).toStdString());
    const QString path = FProject->GetFileName();
    // The queries were attached to the project, so they are destroyed before it.
    queries.clear();
    FProject.reset();
    auto opened = OpenProject(path);
    // Index 1 is the second unit, the one whose element was compared and whose address is not the
    // first in the network.
    auto* reloaded = AsUnitD8M(opened->Units()->GetUnit(1));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->Radio()->GetIPAddressStr(), "192.168.50.2");
    EXPECT_TRUE(reloaded->RouteTable());
    reloaded->SaveToProject(true, false);
    EXPECT_EQ(reloaded->UnitElement().Xml().toStdString(), element.toStdString());
    CountryTable().clear();
    UnitTypeTable().clear();
}

TEST_F(D8UnitTest, TheGatewayCheckBoxAndTheScriptModule) {
    auto* unit = AsUnitD8M(FProject->Units()->AddUnit(NewUnit(QStringLiteral("D8M"))));
    ASSERT_TRUE(unit);
    // The change goes straight into the project element, with no SaveToProject call in between.
    // There is no sending view, hence the null.
    unit->SetGatewayModeFromView(nullptr, true);
    EXPECT_TRUE(unit->GetGatewayMode());
    EXPECT_TRUE(unit->UnitElement().Xml().contains(QStringLiteral(">1</GatewayMode>")))
        << "committed into the project element";
    EXPECT_EQ(unit->GetResetBootTime(), 90);

    for (const TClassRef* unitClass :
         {&TUnitD8Base::ClassRef(), &TUnitD8::ClassRef(), &TUnitD8M::ClassRef()}) {
        const TClassExport* entry = FContext.ScriptExports().FindClassExport("UnitClassD8", *unitClass);
        ASSERT_TRUE(entry) << unitClass->ClassName().toStdString();
        // The base class is exported below TUnit, and both unit classes below TUnitD8Base.
        EXPECT_EQ(entry->AncestorName(), unitClass == &TUnitD8Base::ClassRef() ? "TUnit" : "TUnitD8Base");
    }
}

TEST_F(D8UnitTest, TablesAndThermocoupleTravelThroughBothFiles) {
    auto* unit = AsUnitD8M(FProject->Units()->AddUnit(NewUnit(QStringLiteral("D8M"))));
    ASSERT_TRUE(unit);
    // The first argument is read back as the first register and the last one as the sensitivity.
    unit->SensitivityBlocks()->AddBlockAndSave(nullptr, 40001, 2, 5);
    // The 4 comes back as the failure's count, and the closing true as its setting to initialise
    // at startup.
    unit->UpdateFailures()->AddFailure(nullptr, 1, 4, 30, 1, 0, false, true);
    unit->ThermoCouple()->SetAll(nullptr, 2, 500, 0);
    unit->SaveToProject(true, true);

    // The first route is the module file: another unit, outside the project, reads the written
    // bytes and must hold the same tables and thermocouple values.
    const QByteArray written = Write(*unit, 257);
    auto reread = NewUnit(QStringLiteral("D8M"));
    Read(*reread, written, 257);
    EXPECT_EQ(reread->SensitivityBlocks()->Count(), unit->SensitivityBlocks()->Count());
    EXPECT_EQ(reread->SensitivityBlocks()->BlockAt(0)->GetFirstRegister(), 40001);
    ASSERT_EQ(reread->UpdateFailures()->Count(), 1);
    EXPECT_EQ(reread->UpdateFailures()->BlockAt(0)->GetCount(), 4);
    EXPECT_EQ(reread->ThermoCouple()->GetErrorValue(), 500);

    // The second route is the project file, saved above and opened again after the first project
    // is gone.
    const QString path = FProject->GetFileName();
    FProject.reset();
    auto opened = OpenProject(path);
    auto* reloaded = AsUnitD8M(opened->Units()->GetUnit(0));
    ASSERT_TRUE(reloaded);
    ASSERT_GE(reloaded->SensitivityBlocks()->Count(), 1);
    // The added block is taken as the last of the list, so the check also holds if other blocks
    // come before it.
    EXPECT_EQ(
        reloaded->SensitivityBlocks()->BlockAt(reloaded->SensitivityBlocks()->Count() - 1)->GetSensitivity(),
        5.0);
    ASSERT_EQ(reloaded->UpdateFailures()->Count(), 1);
    EXPECT_TRUE(reloaded->UpdateFailures()->BlockAt(0)->GetInitialiseAtStartup());
    EXPECT_EQ(reloaded->ThermoCouple()->GetType(), 2);
    EXPECT_EQ(reloaded->ThermoCouple()->GetPolarity(), 0);
    EXPECT_EQ(reloaded->ThermoCouple()->GetErrorValue(), 500);
    CountryTable().clear();
    UnitTypeTable().clear();
}

TEST_F(D8UnitTest, TheOlderClassKeepsItsSensitivityBlocksInTheProtocolGroup) {
    auto unit = TUnitBase::BuildForType<TUnitD8>(FProject->Units(), QStringLiteral("D8"));
    unit->SensitivityBlocks()->AddBlock(30001, 2, 7);
    // The search text spans the line break, so it proves that the table is the first child of the
    // protocol group and not just present somewhere in the file.
    EXPECT_TRUE(
        Write(*unit, 257).contains("<group name=\"KAVROProtocol\">\n    <table name=\"Sensitivity\""));
    // A bare Unit element is enough here. The unit must be attached to it before its blocks are
    // saved, as that gives them a place to write to.
    TXMLProject document(nullptr);
    document.LoadFromText(QStringLiteral("<Unit/>"));
    unit->AttachProjectNode(&document, document.DocumentElement());
    unit->SensitivityBlocks()->SaveToProject(true, false);
    // In the project the blocks follow the three mapping elements, which are empty for this unit.
    EXPECT_TRUE(document.DocumentElement().Xml().contains(
        "<KAVROProtocol><WriteMapping/><ReadMapping/><ScatterMapping/><SensitivityBlocks><tr>"));
}

// What modules and the program write is read without a refused value. Only the fixtures made for the
// device record's integer rule hold values out of their fields' limits (the radio's "Hopset" item is read
// there up to 65535, its field takes 0 to 255): these are refused, each named with the text the file holds.
TEST_F(D8UnitTest, TheFixturesModuleFilesAreReadWithoutARefusedValue) {
    // Files that are not listed must give no refused value, because value() returns an empty list
    // for an unknown name. The texts are listed in the order in which they are refused.
    const QMap<QString, QStringList> expected = {
        {QStringLiteral("radio-bad-numbers.xml"),
         {QStringLiteral("'x'"), QStringLiteral("'70000'"), QStringLiteral("'-1'")}},
        {QStringLiteral("radio-trimmed.xml"), {QStringLiteral("'65535'")}},
    };
    // Counts the files that were read to the end, so that the test cannot pass with the folders
    // empty or their files skipped.
    int readFiles = 0;
    for (const QString& folder : {QStringLiteral("config"), QStringLiteral("scenario")}) {
        const QDir fixtures(FixturesFolder() + u'/' + folder);
        for (const QFileInfo& file : fixtures.entryInfoList({QStringLiteral("*.xml")}, QDir::Files)) {
            SCOPED_TRACE(file.fileName().toStdString());
            TXMLConfig document(nullptr);
            document.LoadFromBytes(ReadBytes(file.filePath()));
            // The folders also hold other XML files; those whose root is not named D8Config are
            // passed over.
            const TXmlNode root = document.DocumentElement();
            if (!root || root.AttributeValue(QStringLiteral("name")) != QLatin1String("D8Config"))
                continue;
            TDeviceInfoRec info;
            // The device information is read first, because its product name selects the unit type
            // and its configuration version selects the format for the full read.
            ReadDeviceInfo(document, info, 259);
            // Z8UZ files get a unit of their own type; files of other products are read by a D8M.
            auto unit =
                NewUnit(info.ProductName == QLatin1String("Z8UZ") ? info.ProductName : QStringLiteral("D8M"));
            QStringList refused;
            try {
                // Must exist before the read starts, as it gathers the refused values while it is
                // alive; they are copied out before it goes at the end of the block.
                const TRefusedStoredValues values;
                unit->ReadCfgContent(&document, root, true, Format(info.ConfigVersion));
                for (const TRefusedStoredValue& value : values.Values())
                    refused.append(u'\'' + value.StoredText + u'\'');
            } catch (const EUnitXMLConfigReadError&) {
                // Not a module file of the unit (a root in another letter case, say).
                continue;
            }
            ++readFiles;
            // Compares the whole list, so one refused value too many fails just as a missing one
            // does.
            EXPECT_EQ(refused, expected.value(file.fileName()));
        }
    }
    EXPECT_GE(readFiles, 15);
}

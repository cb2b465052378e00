/*
 * Programs a unit into a module's file through the controller's WriteDocument and checks where the
 * written values come from: the radio network, the unit, or the module's file as it was. Module()
 * builds a file that includes a group the program does not know. Program loads it, writes the unit
 * over it and returns the bytes, which ItemText and GroupBytes then take apart. Tests in which the
 * module's device record matters call CheckForWrite before Program, since its outcome affects how
 * the radio part is handled.
 */
#include "ProgCntrlTestSupport.h"

#include "common/Raised.h"
#include "project/InterfaceRouteObject.h"

#include <gtest/gtest.h>

namespace {

const QStringList Radio{QStringLiteral("Radio")};
const QStringList Er0{QStringLiteral("networking"), QStringLiteral("er0")};
const QStringList Identification{QStringLiteral("identification")};
const QByteArray Unknown = "<group name=\"Firmware\"><item name=\"Build\"><val>77</val></item></group>";

// The module's file with a group the program does not know, first below the root.
QByteArray WithUnknownGroup(const QByteArray& bytes) {
    // The group goes right behind the opening tag of the D8Config root, which has to be present in
    // exactly this spelling.
    QByteArray text = bytes;
    const QByteArray root = "<group name=\"D8Config\">";
    return text.insert(text.indexOf(root) + root.size(), Unknown);
}

} // namespace

class ProgCntrlProgramTest : public ProgCntrlTest {
protected:
    // The unit programmed through the controller into the module's file (empty: a new file) at 257.
    QByteArray Program(TProgrammingController& controller, TUnitBase& unit, const QByteArray& module) {
        TXMLConfig document(nullptr);
        // With empty bytes the document stays empty and WriteDocument builds the root itself; the
        // tests pair this with SetNewFile(true).
        if (!module.isEmpty())
            document.LoadFromBytes(module);
        const TXmlNode root = controller.WriteDocument(&unit, &document, true, Format(257, &controller));
        EXPECT_TRUE(root);
        return document.SaveToBytes();
    }
    QByteArray Module() {
        auto module = ModuleUnit(QStringLiteral("192.168.50.7"), 4321);
        // Key MK and encryption 2 are given to the module's unit, so the tests can tell values
        // kept from its file from those of the network, such as key NK.
        SetText(module.get(), QStringLiteral("MeshRadio/EncryptionKey"), QStringLiteral("MK"));
        SetText(module.get(), QStringLiteral("MeshRadio/Encryption"), QStringLiteral("2"));
        return WithUnknownGroup(WriteModule(*module, 257));
    }
};

TEST_F(ProgCntrlProgramTest, AnExistingFileKeepsItsUnknownGroupsAndTakesTheNetworksValues) {
    const QByteArray module = Module();
    SetText(FExisting, QStringLiteral("MeshRadio/Preamble"), QStringLiteral("5"));
    SetText(FDefault, QStringLiteral("NetworkAddressMask"), QStringLiteral("255.255.0.0"));
    auto controller = Controller(FExisting, nullptr);
    EXPECT_EQ(controller->CheckForWrite(nullptr, Format(257, nullptr), InfoOf(module)), mrOk);
    const QByteArray programmed = Program(*controller, *FExisting, module);
    EXPECT_EQ(ItemText(programmed, {QStringLiteral("Firmware")}, "Build"), "77") << "unknown elements stay";
    EXPECT_EQ(ItemText(programmed, Radio, "PreamblePeriod"), "9") << "the network's preamble";
    EXPECT_EQ(ItemText(programmed, Er0, "SystemAddress"), "4321");
    EXPECT_EQ(ItemText(programmed, Er0, "IP_Netmask"), "255.255.0.0")
        << "the radio mask comes from the network";
    EXPECT_EQ(FExisting->Radio()->GetIPNetworkMask(), ParseIPAddress(QStringLiteral("255.255.255.0")));
    EXPECT_EQ(ItemText(programmed, Er0, "IP_Address"), FExisting->Radio()->GetIPAddressStr());
    EXPECT_EQ(ItemText(programmed, Identification, "DeviceName"), FExisting->GetUnitName());
}

TEST_F(ProgCntrlProgramTest, OverrideFlagsAndProgWhenDecideWhatIsWritten) {
    const QByteArray module = Module();
    SetText(FExisting, QStringLiteral("MeshRadio/Preamble"), QStringLiteral("5"));
    SetText(FDefault, QStringLiteral("ZEPMEncKey"), QStringLiteral("NK"));
    // With the flag clear, the network's preamble 9 is written; with it set, the unit's own 5
    // wins. An existing file keeps its key MK, and a new file takes the network's NK. Encryption
    // is not written in these cases, so it stays 2 in the existing file and is absent from the new
    // one.
    const struct {
        bool Flag;
        bool NewFile;
        const char* Preamble;
        const char* Key;
        const char* Encryption;
    } cases[] = {
        {false, false, "9", "MK", "2"},
        {true, false, "5", "MK", "2"},
        {false, true, "9", "NK", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Preamble);
        SetText(FExisting, QStringLiteral("MeshRadio/NeighbourRSSIEnable"), c.Flag ? "1" : "0");
        auto controller = Controller(FExisting, nullptr, FixtureDefinition(QStringLiteral("Flags")));
        // Has to agree with the bytes passed to Program: true goes with an empty module.
        controller->SetNewFile(c.NewFile);
        const QByteArray programmed = Program(*controller, *FExisting, c.NewFile ? QByteArray() : module);
        EXPECT_EQ(ItemText(programmed, Radio, "PreamblePeriod"), QString::fromLatin1(c.Preamble));
        EXPECT_EQ(ItemText(programmed, Radio, "EncryptionKey"), QString::fromLatin1(c.Key)) << "ProgWhen new";
        EXPECT_EQ(ItemText(programmed, Radio, "Encryption"), QString::fromLatin1(c.Encryption))
            << "ProgWhen never";
    }
    auto controller = Controller(FExisting, nullptr, FixtureDefinition(QStringLiteral("Flags")));
    const QByteArray programmed = Program(*controller, *FExisting, module);
    const QByteArray item = "<item name=\"Encryption\">\n      <val>2</val>\n    </item>";
    // Makes sure that the module holds the item in exactly this layout, since the next check
    // depends on the same line breaks and indentation.
    EXPECT_TRUE(module.contains(item));
    EXPECT_TRUE(programmed.contains(item)) << "a never-written item stays byte-identical";
}

TEST_F(ProgCntrlProgramTest, ADisabledProductSpecificRootLeavesTheModulesRadioGroup) {
    const QByteArray module = Module();
    SetText(FExisting, QStringLiteral("MeshRadio/Preamble"), QStringLiteral("5"));
    TDeviceInfoRec info = InfoOf(module);
    // Just the record says US; the file itself still says AU. CheckForWrite still answers mrOk but
    // leaves the product-specific part disabled, so the Radio group must come out byte for byte as
    // it went in.
    info.Locale = QStringLiteral("US");
    auto controller = Controller(FExisting, nullptr);
    EXPECT_EQ(controller->CheckForWrite(nullptr, Format(257, nullptr), info), mrOk);
    ASSERT_FALSE(controller->ProductSpecific()->Enabled());
    const QByteArray programmed = Program(*controller, *FExisting, module);
    EXPECT_EQ(GroupBytes(programmed, "Radio").toStdString(), GroupBytes(module, "Radio").toStdString());
    EXPECT_EQ(ItemText(programmed, Identification, "Locale"), "AU") << "the module keeps its locale";

    FExisting->SetLocale(QString());
    auto fresh = Controller(FExisting, nullptr);
    // Disabled by hand, as no CheckForWrite runs for this controller. The unit's locale was
    // emptied above, so the Locale item is left out of the new file instead of being written
    // empty.
    fresh->ProductSpecific()->SetEnabled(false);
    fresh->SetNewFile(true);
    const QByteArray created = Program(*fresh, *FExisting, {});
    EXPECT_EQ(ItemText(created, Identification, "ProductName"), "D8M")
        << "a new file gets the non-empty fields";
    EXPECT_EQ(ItemText(created, Identification, "Radio"), "AU915");
    EXPECT_EQ(ItemText(created, Identification, "Locale"), "<none>");
    EXPECT_TRUE(GroupBytes(created, "Radio").isEmpty()) << "the radio group is no field";
}

// The cell's reference writes its own text "claimed" in place of the route's name. Two routes
// therefore give a count of 2, and the name Up does not appear.
TEST_F(ProgCntrlProgramTest, ACellClaimedByAListReferenceGoesThroughWriteCell) {
    TInterfaceRouteTable* routes = FExisting->RouteTable();
    for (const char* name : {"Up", "Down"}) {
        TFieldValueList values;
        values.AddValue(QStringLiteral("Name"), Variant(QString::fromLatin1(name)));
        routes->AddItemWithValueList(nullptr, values, false);
    }
    auto controller = Controller(FExisting, nullptr, FixtureDefinition(QStringLiteral("Flags")));
    controller->SetNewFile(true);
    const QByteArray programmed = Program(*controller, *FExisting, {});
    EXPECT_EQ(programmed.count("<tr>\n        <val>claimed</val>"), 2) << programmed.toStdString();
    EXPECT_FALSE(programmed.contains("<val>Up</val>"));
    EXPECT_EQ(controller->ObjRefList()->ActiveDescendant(), controller->ObjRefList()) << "the marks ended";
}

TEST_F(ProgCntrlProgramTest, AWriteThatRaisesStillEndsTheActiveMarks) {
    TFieldValueList values;
    values.AddValue(QStringLiteral("Name"), Variant(QStringLiteral("Up")));
    FExisting->RouteTable()->AddItemWithValueList(nullptr, values, false);
    auto controller = Controller(FExisting, nullptr, FixtureDefinition(QStringLiteral("Flags")));
    // The flag is static and outlives this test, so it is put back to false as soon as the
    // exception has been caught.
    TTestCellRef::Raise = true;
    TXMLConfig document(nullptr);
    EXPECT_EQ(RaisedText([&] {
                  controller->WriteDocument(FExisting, &document, true, Format(257, controller.get()));
              }),
              "Exception: cell refused");
    TTestCellRef::Raise = false;
    // Child(0) is the list's reference, and its own Child(0) the cell's. An inactive reference
    // below the root returns null, while the root returns itself, so the three checks show the
    // marks taken back on each level although the write was cut short.
    ObjectRefs::TObjectRef* list = controller->ObjRefList()->Child(0);
    EXPECT_EQ(list->ActiveDescendant(), nullptr);
    EXPECT_EQ(list->Child(0)->ActiveDescendant(), nullptr);
    EXPECT_EQ(controller->ObjRefList()->ActiveDescendant(), controller->ObjRefList());
}

// FreshUnit sets no product, unlike ModuleUnit. CheckForWrite then warns and reports the radio as
// uninitialised, and WriteDocument works both ways: the unit takes product, radio type and key MK
// from the module, and the type 1 network becomes type 2 with the same key.
TEST_F(ProgCntrlProgramTest, AUnitWithoutProductTakesTheModulesRadioAndConvertsALegacyNetwork) {
    TObjectBase* legacy =
        AddNetwork(QStringLiteral("Legacy"), 1, QString(), QStringLiteral("192.168.50.0"), 4321);
    auto unit = FreshUnit();
    unit->SetRadioNetworkID(Text(legacy, QStringLiteral("NetworkID")));
    unit->Radio()->SetIPAddressValue(ParseIPAddress(QStringLiteral("192.168.50.9")));
    const QByteArray module = Module();
    auto controller = Controller(unit.get(), nullptr);
    ASSERT_EQ(controller->Network(), legacy);
    EXPECT_EQ(controller->CheckForWrite(nullptr, Format(257, nullptr), InfoOf(module)), mrOk);
    EXPECT_FALSE(controller->RadioProgrammed());
    EXPECT_TRUE(controller->RadioUninitialised());
    // Stops the test when there is no warning, because at(0) below needs an entry.
    ASSERT_FALSE(FUi.Texts(TMsgDlgType::Warning).isEmpty());
    EXPECT_TRUE(
        FUi.Texts(TMsgDlgType::Warning)
            .at(0)
            .startsWith(controller->ProductSpecific()->Definition()->ProgUninitWarning() + "\r\n\r\n"));
    const QByteArray programmed = Program(*controller, *unit, module);
    EXPECT_EQ(unit->ProductNameID(), "D8M") << "read back from the module";
    EXPECT_EQ(unit->RadioType(), "AU915");
    EXPECT_EQ(Text(unit.get(), QStringLiteral("MeshRadio/EncryptionKey")), "MK");
    EXPECT_EQ(ItemText(programmed, Radio, "EncryptionKey"), "MK");
    EXPECT_EQ(Text(legacy, QStringLiteral("NetworkType")), "2") << "the network takes the unit's radio type";
    EXPECT_EQ(Text(legacy, QStringLiteral("ZEPMEncKey")), "MK");
}

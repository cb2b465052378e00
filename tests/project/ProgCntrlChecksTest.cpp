/*
 * Checks how a programming controller is built from its definition and what it refuses, asks or
 * warns about before a configuration is loaded or written. A test builds a controller for a unit,
 * with or without an existing unit to compare with, then calls CheckForRead or CheckForWrite with
 * a description of the file or module. The result is compared together with the messages recorded
 * by FUi, which also supplies queued answers. The write tests set the new-file mark where the
 * comparisons with the module, and the question that closes them, would get in the way.
 */
#include "ProgCntrlTestSupport.h"

#include "common/Raised.h"
#include "mappings/Mapping2Common.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "project/InterfaceRouteObject.h"

#include <gtest/gtest.h>

namespace {

// Compared character by character with the message shown, so the spelling here has to stay the
// same as in the text the controller produces.
const QString Aborted = QStringLiteral("\r\n\r\nOpperation Aborted.");
const QString WrongType = QStringLiteral("This configuration file is for another device type.");

} // namespace

// ---- construction ----

TEST_F(ProgCntrlTest, ConstructionRefusesWhatTheDefinitionNamesButTheUnitLacks) {
    // The definitions in the table each name something that this unit lacks or leave something
    // out, and building the controller must raise at once instead of failing later during a check.
    auto unit = FreshUnit();
    const struct {
        const char* Definition;
        const char* Raised;
    } cases[] = {
        {"NoOverride", "EProgrammingController: Programming control definition error"},
        {"MissingField", "EProgrammingController: Field not found: 'MeshRadio/Nothing'"},
        {"MissingFlag", "EProgrammingController: Field not found: 'NoFlag'"},
        {"MissingObject", "EProgrammingController: Object reference not found: 'EthDevs/IPRadio9'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RaisedText([&] { Controller(unit.get(), FExisting, FixtureDefinition(c.Definition)); }),
                  QString::fromLatin1(c.Raised))
            << c.Definition;
    // The unit itself is checked too: first that there is one, then that it belongs to a project.
    // The loose unit below is built without a parent to reach the second text.
    EXPECT_EQ(RaisedText([&] { Controller(nullptr, nullptr); }),
              "EProgCntrlNetOverride: TProgCntrlNetOverride: Create without unit");
    auto loose = TUnitBase::BuildForType<TUnitD8M>(nullptr, QStringLiteral("D8M"));
    EXPECT_EQ(RaisedText([&] { Controller(loose.get(), nullptr); }),
              "EProgCntrlNetOverride: TProgCntrlNetOverride: Create without parent Project");
}

TEST_F(ProgCntrlTest, TheShippedDefinitionBuildsTheD8MController) {
    TXMLRefProgCntrl* definition = ShippedDefinition();
    // These are ASSERTs because the following lines use the pointers; a missing definition should
    // end the test and not crash it.
    ASSERT_TRUE(definition);
    ASSERT_TRUE(AsXMLRefProgCntrlNetOverride(definition));
    ASSERT_TRUE(definition->ControllerClass());
    EXPECT_EQ(definition->ControllerClass()->ClassName(), "TProgCntrlD8M");
    auto unit = FreshUnit();
    // Builds the class named by the definition instead of a fixed one, so this covers the way from
    // the shipped definition to the concrete controller.
    auto controller = TProgrammingController::BuildOfClass(*definition->ControllerClass(), nullptr, FExisting,
                                                           1, definition, unit.get());
    auto* built = AsProgCntrlNetOverride(controller.get());
    ASSERT_TRUE(built);
    EXPECT_EQ(built->ClassName(), "TProgCntrlD8M");
    EXPECT_EQ(built->Network(), FDefault) << "the existing unit's network";
    EXPECT_EQ(built->Overrides().Count(), 8);
    EXPECT_EQ(built->GetDescription(), FExisting->GetUnitName());
    ASSERT_TRUE(built->ProductSpecific());
    EXPECT_EQ(built->ProductSpecific()->Count(), 4);
    ASSERT_TRUE(built->ObjRefList() && built->ObjRefList()->Count() == 1);
    ObjectRefs::TObjectRef* radio = built->ObjRefList()->Child(0);
    EXPECT_EQ(radio->ClassName(), "TObjectBaseRef");
    // A reference ties two objects together: the one in the new unit and its counterpart in the
    // existing unit.
    EXPECT_EQ(radio->Object(), unit->Radio());
    EXPECT_EQ(radio->ExistingObject(), FExisting->Radio());
    ASSERT_EQ(radio->Count(), 2);
    EXPECT_EQ(radio->Child(1)->ClassName(), "TFieldSubnetMaskRef");
    EXPECT_TRUE(radio->Child(1)->View()) << "made through the registered factory";
}

TEST_F(ProgCntrlTest, ThreeListItemsGiveThreeRecordReferencesInOrder) {
    TInterfaceRouteTable* routes = FExisting->RouteTable();
    ASSERT_TRUE(routes);
    // Adds the routes R0, R1 and R2 so that the number and the order of the references can be
    // checked.
    for (int i = 0; i < 3; ++i) {
        TFieldValueList values;
        values.AddValue(QStringLiteral("Name"), Variant(QStringLiteral("R%1").arg(i)));
        routes->AddItemWithValueList(nullptr, values, false);
    }
    auto controller = Controller(FExisting, nullptr, FixtureDefinition(QStringLiteral("Flags")));
    ObjectRefs::TObjectRef* list = controller->ObjRefList()->Child(0);
    EXPECT_TRUE(list->ListMode());
    // In list mode the children come from the table's items, one for each of the three routes.
    // ASSERT is needed since the loop below reads by position.
    ASSERT_EQ(list->Count(), 3) << "the ordinary child beside the record definition is not built";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->Child(i)->Object(), routes->GetItem(i));
        EXPECT_EQ(list->Child(i)->ClassName(), "TObjectBaseRef");
        EXPECT_TRUE(list->Child(i)->Definition()->IsRecordRef());
        ASSERT_EQ(list->Child(i)->Count(), 1);
        EXPECT_EQ(list->Child(i)->Child(0)->ClassName(), "TTestCellRef");
    }
}

// ---- the checks ----

struct TCheckCase {
    const char* Name;
    const char* Type;
    const char* Product;
    bool Existing;
    bool Valid;
    const char* Error; // empty: the check passes
};

TEST_F(ProgCntrlTest, TheLoadCheckRefusesWithWholeTexts) {
    const QString versionError =
        QStringLiteral("There is an error in the configuration/format version information. "
                       "\r\n\r\nThis configuration can not be loaded");
    // The product counts only against an existing unit: "Z8UZ" passes for a new unit and is
    // refused for an existing one. The row with the bad version is otherwise acceptable, so
    // nothing but the version mark can cause its refusal.
    const TCheckCase cases[] = {
        {"Z8UZ file from a D8M module", "Z8UZ", "D8M", true, true, "wrong"},
        {"unknown type", "X9", "D8M", true, true, "This is not a recognised configuration file type."},
        {"Z8UZ module into a new unit", "D8", "Z8UZ", false, true, ""},
        {"Z8UZ module into an existing unit without product", "D8", "Z8UZ", true, true, "wrong"},
        {"D8M module into an existing unit", "D8", "D8M", true, true, ""},
        {"bad version", "D8", "D8M", true, false, "version"},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Messages pile up in FUi, so without this a row would also see those of the rows before
        // it.
        FUi.Clear();
        auto unit = FreshUnit();
        auto controller = Controller(unit.get(), c.Existing ? FExisting : nullptr);
        TDeviceInfoRec info = Info(QString::fromLatin1(c.Type), QString::fromLatin1(c.Product));
        info.ConfigVersionValid = c.Valid;
        const QString error = QString::fromLatin1(c.Error);
        // Replaces the two keys by their whole texts and leaves other entries as they are, so an
        // empty one stays empty and stands for a passing check.
        const QString expected = error == u"wrong"     ? WrongType + Aborted
                                 : error == u"version" ? versionError
                                                       : error;
        EXPECT_EQ(controller->CheckForRead(nullptr, info), expected.isEmpty() ? mrOk : mrCancel);
        // A passing row must also show no error at all, not just return mrOk.
        EXPECT_EQ(FUi.Texts(TMsgDlgType::Error), expected.isEmpty() ? QStringList() : QStringList{expected});
        EXPECT_EQ(controller->GetStatusFlag(), !c.Existing) << "the new-unit flag";
    }
}

TEST_F(ProgCntrlTest, AnUnsupportedVersionIsTheUnitsError) {
    auto unit = FreshUnit();
    auto controller = Controller(unit.get(), FExisting);
    // 0x0105 is 261, above the formats 256 to 259 used by the write tests. The expected text comes
    // from the unit class, so its wording is not repeated here.
    const TDeviceInfoRec info = Info(QStringLiteral("D8"), QStringLiteral("D8M"), 0x0105);
    EXPECT_EQ(controller->CheckForRead(nullptr, info), mrCancel);
    EXPECT_EQ(FUi.Texts(TMsgDlgType::Error), QStringList{TUnitBase::UnsupportedVersionMessage(0x0105)});
}

TEST_F(ProgCntrlTest, ALoadWhoseOnlyChangeIsTheNameAsksOnce) {
    FExisting->StoreUnitName(QStringLiteral("Pump 1"));
    TDeviceInfoRec info = Info(QStringLiteral("D8"), QStringLiteral("D8M"));
    info.DeviceName = QStringLiteral("Pump 7");
    // The question's answer is the check's result, so both answers are tried with a new unit and
    // controller each time. In a load the value on the left is the project's own, "Pump 1", and
    // the one on the right comes from the file.
    for (const int answer : {mrOk, mrCancel}) {
        FUi.Clear();
        FUi.QueueResult(answer);
        auto unit = FreshUnit();
        auto controller = Controller(unit.get(), FExisting);
        EXPECT_EQ(controller->CheckForRead(nullptr, info), answer);
        EXPECT_EQ(
            FUi.Texts(TMsgDlgType::Warning),
            QStringList{"The configuration being loaded will change the following configuration value(s)."
                        "\r\n\r\n              Name:  Pump 1               => Pump 7\r\n\r\n\r\n"
                        "Continue with configuration load?"});
    }
    FUi.Clear();
    auto unit = FreshUnit();
    EXPECT_EQ(Controller(unit.get(), nullptr)->CheckForRead(nullptr, info), mrOk);
    EXPECT_TRUE(FUi.Requests().isEmpty()) << "a new unit has nothing to compare with";
}

TEST_F(ProgCntrlTest, MappingLimitsFollowTheFormat) {
    // Up to format 256 both kinds share one limit of 100: 60 + 41 = 101 is refused, 60 + 40 = 100
    // passes. Formats 257 and 258 look at the RTU count by itself, so 60 and 41 pass but 101 RTU
    // mappings do not. Format 259 takes 300 of both.
    const struct {
        std::int32_t Version;
        int RS232;
        int ModbusTCP;
        const char* Error;
    } cases[] = {
        {256, 60, 41,
         "Maximum number of 100 Modbus TCP and RTU mappings exceeded for this firmware version.\r\n\r\n"},
        {256, 60, 40, ""},
        {257, 60, 41, ""},
        {257, 101, 0,
         "Maximum number of 100 Modbus RTU mappings exceeded for this firmware version.\r\n\r\n"},
        {258, 101, 0,
         "Maximum number of 100 Modbus RTU mappings exceeded for this firmware version.\r\n\r\n"},
        {259, 300, 300, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        FUi.Clear();
        auto controller = Controller<TCountingController>(FExisting, nullptr);
        // The counts are set by hand, so the limits are tested without filling the unit's lists.
        controller->Counts.RS232 = c.RS232;
        controller->Counts.ModbusTCP = c.ModbusTCP;
        // A new file leaves out the comparison with the module, so mrOk means that the limits were
        // met and no question got in between.
        controller->SetNewFile(true);
        const QString error = QString::fromLatin1(c.Error);
        EXPECT_EQ(
            controller->CheckForWrite(nullptr, Format(c.Version, nullptr), Info("D8", "D8M", c.Version)),
            error.isEmpty() ? mrOk : mrCancel);
        EXPECT_EQ(FUi.Texts(TMsgDlgType::Error), error.isEmpty() ? QStringList() : QStringList{error});
    }
}

TEST_F(ProgCntrlTest, LongNamesRaiseFromFormat257DisabledMappingsWarnBefore) {
    auto controller = Controller<TCountingController>(FExisting, nullptr);
    // One long name is enough to raise at format 257, while 256 lets the same unit pass.
    controller->Counts.LongNames = 1;
    controller->Counts.Disabled = 2;
    controller->SetNewFile(true);
    EXPECT_EQ(
        RaisedText([&] { controller->CheckForWrite(nullptr, Format(257, nullptr), Info("D8", "D8M", 257)); }),
        "EMappingsNames: A mapping has a name that is to long!");
    EXPECT_EQ(controller->CheckForWrite(nullptr, Format(256, nullptr), Info("D8", "D8M", 256)), mrOk);
    // FUi is not cleared between the two calls, so this single text is what both have shown
    // together.
    EXPECT_EQ(
        FUi.Texts(TMsgDlgType::Warning),
        QStringList{"Mappings that are marked as disabled will not be disabled in this module!\r\n\r\n"})
        << "a new file ends the check before the closing question";
}

TEST_F(ProgCntrlTest, AnRTUSlaveWarnsUpToFormat256) {
    // Mode 3 is the one the warning calls "Modbus RTU Slave". The warning informs without
    // stopping, so the check still returns mrOk.
    FExisting->RS485()->SetOperatingMode(3);
    auto controller = Controller(FExisting, nullptr);
    controller->SetNewFile(true);
    EXPECT_EQ(controller->CheckForWrite(nullptr, Format(256, nullptr), Info("D8", "D8M", 256)), mrOk);
    EXPECT_EQ(
        FUi.Texts(TMsgDlgType::Warning),
        QStringList{"RS485 Opperating Mode can not be set to 'Modbus RTU Slave' in this version of firmware!"
                    "\r\n  It will be set to None\r\n\r\n"});
}

TEST_F(ProgCntrlTest, ANewFileSkipsTheComparisons) {
    // Name and locale are made to differ from the unit, which would lead to a question if the two
    // were compared.
    TDeviceInfoRec info = Info(QStringLiteral("D8"), QStringLiteral("D8M"));
    info.DeviceName = QStringLiteral("Elsewhere");
    info.Locale = QStringLiteral("US");
    auto controller = Controller(FExisting, nullptr);
    controller->SetNewFile(true);
    EXPECT_EQ(controller->CheckForWrite(nullptr, Format(257, nullptr), info), mrOk);
    EXPECT_TRUE(FUi.Requests().isEmpty());
    // The same unit and module without the new-file mark: now the differences are shown and the
    // queued Cancel becomes the result.
    auto existing = Controller(FExisting, nullptr);
    FUi.QueueResult(mrCancel);
    EXPECT_EQ(existing->CheckForWrite(nullptr, Format(257, nullptr), info), mrCancel) << "Cancel gives 2";
    ASSERT_EQ(FUi.Texts(TMsgDlgType::Warning).size(), 1);
    // Just the beginning is compared, because the list of changes follows it in the same message.
    EXPECT_TRUE(FUi.Texts(TMsgDlgType::Warning)
                    .at(0)
                    .startsWith("The radio type is not identical to that in this Radio Network so radio "
                                "configuration items will not be "
                                "programmed!\r\n\r\n"));
    // A different radio type does not end the check. It turns off the radio part and the
    // product-specific part, so the rest could still be written.
    EXPECT_FALSE(existing->RadioProgrammed());
    EXPECT_FALSE(existing->ProductSpecific()->Enabled());
}

TEST_F(ProgCntrlTest, TheBlankKeyWarningStandsAloneWhenNothingElseChanges) {
    // The unit gets an encryption mode but no key in this test. The module's mode, locale, radio
    // and system address are set to match, so that no change line appears and the key warning is
    // all that stands between the opening and closing texts.
    SetText(FDefault, QStringLiteral("ZEPMEncMode"), QStringLiteral("1"));
    TDeviceInfoRec info = Info(QStringLiteral("D8"), QStringLiteral("D8M"));
    info.Locale = QStringLiteral("AU");
    info.Radio = QStringLiteral("AU915");
    info.SystemAddressText = Text(FDefault, QStringLiteral("SystemAddress"));
    info.Encryption = 1;
    auto controller = Controller(FExisting, nullptr);
    EXPECT_EQ(controller->CheckForWrite(nullptr, Format(257, nullptr), info), mrOk);
    EXPECT_EQ(FUi.Texts(TMsgDlgType::Warning),
              QStringList{"This device configuration update will change the following configuration value(s)."
                          "\r\n\r\n\r\nWARNING!!!: Radio Encryption Key is BLANK!\r\n\r\n\r\n"
                          "Continue with device configuration update?"});
    EXPECT_TRUE(controller->RadioProgrammed());
    EXPECT_FALSE(controller->ProductMismatch());
}

TEST_F(ProgCntrlTest, RadioChangesAreListedWithTheCurrentVersion) {
    // Mode and key are set on the network and differ from those of the module below, while locale
    // and radio type agree; a different radio type would keep the radio items from being
    // programmed.
    SetText(FDefault, QStringLiteral("ZEPMEncMode"), QStringLiteral("2"));
    SetText(FDefault, QStringLiteral("ZEPMEncKey"), QStringLiteral("K2"));
    TDeviceInfoRec info = Info(QStringLiteral("D8"), QStringLiteral("D8M"));
    info.Locale = QStringLiteral("AU");
    info.Radio = QStringLiteral("AU915");
    info.IPAddress = QStringLiteral("10.0.0.1");
    info.SystemAddressText = QStringLiteral("77");
    info.Hopset = 2;
    info.PreamblePeriod = 4;
    info.Encryption = 1;
    info.EncryptionKey = QStringLiteral("K1");
    info.CfgVersion = QStringLiteral("v9");
    auto controller = Controller(FExisting, nullptr);
    FUi.QueueResult(mrOk);
    EXPECT_EQ(controller->CheckForWrite(nullptr, Format(257, nullptr), info), mrOk);
    const QString address = FExisting->Radio()->GetIPAddressStr();
    // When writing, the left value is the module's and the right one the project's, the reverse of
    // a load. Numbers are shown as words where there are some: mode 1 against 2 reads "AES 128"
    // and "AES 256". For the key the message says that it changes but shows neither value.
    EXPECT_EQ(
        FUi.Texts(TMsgDlgType::Warning),
        QStringList{
            "This device configuration update will change the following configuration value(s).\r\n\r\n" +
            FormatChangeLine("Radio IP Address: ", "10.0.0.1", address) + "\r\n" +
            FormatChangeLine("System Address: ", "77", "4321") + "\r\n" +
            FormatChangeLine("Radio Hopset: ", "902-928 MHz", "915-928 MHz") + "\r\n" +
            FormatChangeLine("Radio Message Signature: ", "4", "9") + "\r\n" +
            FormatChangeLine("Radio Encryption mode is changing: ", "AES 128", "AES 256") + "\r\n" +
            "Radio Encryption Key is changing!\r\n\r\nCurrent configuration version: v9\r\n\r\n\r\n"
            "Continue with device configuration update?"});
}

TEST_F(ProgCntrlTest, AProductMismatchLeavesTheFilesElementsOfAnExistingFile) {
    // One controller is used for both calls, which shows that the mismatch mark is set anew by
    // each check and does not stick after a refusal.
    auto controller = Controller(FExisting, nullptr);
    controller->CheckForWrite(nullptr, Format(257, nullptr), Info("D8", "Z8UZ"));
    EXPECT_TRUE(controller->ProductMismatch());
    EXPECT_EQ(FUi.Texts(TMsgDlgType::Error), QStringList{WrongType + Aborted});
    controller->CheckForWrite(nullptr, Format(257, nullptr), Info("D8", "D8M"));
    EXPECT_FALSE(controller->ProductMismatch()) << "a passing device check leaves it false";
}

TEST(ProgCntrlFormat, ChangeLinesPadLabelAndOldValue) {
    // The label is padded on the left to 20 characters and the old value on the right to 20, so
    // the arrows line up. "Name: " has 6 characters and gets 14 spaces. Longer texts are not cut,
    // they just push the rest along.
    EXPECT_EQ(FormatChangeLine("Name: ", "a", "b"), "              Name:  a                    => b");
    EXPECT_EQ(FormatChangeLine("A label longer than twenty", "an old value longer than twenty", "n"),
              "A label longer than twenty an old value longer than twenty => n");
}

TEST_F(ProgCntrlTest, TheLimitsCountTheUnitsMappingLists) {
    TModbusMappingValues values;
    values.Group = 1;
    // Fills the unit's real lists with 60 RTU and 41 TCP mappings, the numbers used with set
    // counts above, to show that the controller adds up these lists.
    for (int i = 0; i < 60; ++i)
        FExisting->RS232()->RTUMappings()->AddRTUMapping(nullptr, values);
    for (int i = 0; i < 41; ++i)
        FExisting->ModbusTCP()->ClientMappings()->AddMapping(nullptr, values);
    // Uses a new controller for each version and marks the file as new, so that the limits and the
    // name check decide the outcome and no question is asked.
    const auto check = [this](std::int32_t version) {
        auto controller = Controller(FExisting, nullptr);
        controller->SetNewFile(true);
        return controller->CheckForWrite(nullptr, Format(version, nullptr), Info("D8", "D8M", version));
    };
    EXPECT_EQ(check(256), mrCancel);
    EXPECT_EQ(
        FUi.Texts(TMsgDlgType::Error),
        QStringList{
            "Maximum number of 100 Modbus TCP and RTU mappings exceeded for this firmware version.\r\n\r\n"});
    EXPECT_EQ(check(257), mrOk) << "60 RTU mappings are within 100";

    TMapping2* read = FExisting->Mappings()->BlockReadMeshList()->AddMapping(
        nullptr, false, true, TIPDeviceDestination{QString(), 1, QString()}, 0, 0, 1, 1, 40001, "R", 15, 0,
        600);
    // 32 characters are too long from format 257 on. The name sits in a mesh mapping list, so the
    // check looks further than the Modbus lists.
    read->SetName(QString(32, QLatin1Char('n')));
    EXPECT_EQ(RaisedText([&] { check(257); }), "EMappingsNames: A mapping has a name that is to long!");
    // At 256 the name is no reason to raise. This line asks just for that and does not look at the
    // result, since the 101 Modbus mappings are still in place.
    EXPECT_EQ(RaisedText([&] { check(256); }), "no exception");
}

/*
 * Reads module configuration files into fresh D8M units through a programming controller and
 * checks which radio network the unit joins: its own, the default, another matching one or a newly
 * created one. A test first changes the shared project, then hands the module's bytes and the
 * queued answers to Load, which checks the device record before it reads the document. The outcome
 * is read from the unit, the network's fields, the recorded questions and, for a new network, the
 * controller. The last test follows a serial time-out through such a read and into a second file.
 */
#include "ProgCntrlTestSupport.h"

#include "common/Raised.h"
#include "foundation/FixedFormats.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"

#include <gtest/gtest.h>

namespace {

const QString MatchingQuestion =
    QStringLiteral("Associate this configuration with the radio network '%1' or cancel "
                   "configuration load?");
const QString DefaultQuestion =
    QStringLiteral("Associate this configuration with the default radio network '%1' "
                   "or cancel configuration load?");
const QString CreateQuestion =
    QStringLiteral("Create a new radio network for this configuration or cancel configuration load?");

} // namespace

// Adds the loading step to the shared fixture. The controller is a member, so what it holds, such
// as CreatedNetwork, can still be read after Load returns; a second Load replaces it.
class ProgCntrlLoadTest : public ProgCntrlTest {
protected:
    // The module's file read into the fresh unit through a controller that replaces the existing unit (or
    // none); its answer. The questions are answered from the queue; the check's own boxes are cleared.
    bool Load(TUnitD8M& fresh, TUnitBase* existing, const QByteArray& module,
              std::initializer_list<int> answers) {
        FController = Controller(&fresh, existing);
        const TDeviceInfoRec info = InfoOf(module);
        EXPECT_EQ(FController->CheckForRead(nullptr, info), mrOk);
        // Clearing here also drops the boxes of an earlier Load in the same test, so Questions()
        // shows what the latest ReadDocument asked.
        FUi.Clear();
        for (int answer : answers)
            FUi.QueueResult(answer);
        TXMLConfig document(nullptr);
        document.LoadFromBytes(module);
        return FController->ReadDocument(&fresh, &document, true,
                                         Format(info.ConfigVersion, FController.get()),
                                         document.DocumentElement());
    }
    QByteArray Module(std::int32_t systemAddress = 4321) {
        return WriteModule(*ModuleUnit(QStringLiteral("192.168.50.7"), systemAddress), 257);
    }
    QStringList Questions() const { return FUi.Texts(TMsgDlgType::Confirmation); }
    // The default network no longer matches the module.
    void MoveDefaultAway() {
        SetText(FDefault, QStringLiteral("NetworkAddress"), QStringLiteral("10.0.0.0"));
    }

    std::unique_ptr<TProgCntrlD8M> FController;
};

TEST_F(ProgCntrlLoadTest, AModuleOfItsOwnNetworkJoinsItSilently) {
    SetText(FExisting, QStringLiteral("RadioTxAckCount"), QStringLiteral("7"));
    // The count gets its override flag by hand, the time-out below does not, yet both are expected
    // to end with flag 1.
    SetText(FExisting, QStringLiteral("RadioTxAckCountOverride"), QStringLiteral("1"));
    SetText(FExisting, QStringLiteral("RadioTxAckTimeout"), QStringLiteral("2500"));
    auto fresh = FreshUnit();
    EXPECT_TRUE(Load(*fresh, FExisting, Module(), {}));
    EXPECT_TRUE(FUi.Requests().isEmpty());
    EXPECT_EQ(fresh->RadioNetworkID(), Text(FDefault, QStringLiteral("NetworkID")));
    EXPECT_TRUE(fresh->GetNote().isEmpty());
    const struct {
        const char* Field;
        const char* Value;
        const char* Flag;
    } preserved[] = {
        {"RadioTxAckCount", "7", "1"},      // the existing unit's flag stays set
        {"RadioTxAckTimeout", "2500", "1"}, // differs from the network's 2000
        {"RadioTxUnAckCount", "1", "0"},    // the network's value
    };
    for (const auto& p : preserved) {
        const QString field = QString::fromLatin1(p.Field);
        EXPECT_EQ(Text(fresh.get(), field), QString::fromLatin1(p.Value)) << p.Field;
        EXPECT_EQ(Text(fresh.get(), field + "Override"), QString::fromLatin1(p.Flag)) << p.Field;
    }
}

// The answer to the warning decides the load: Cancel makes Load return false and leaves the note
// at "Tank", while OK adds the module's address 4000 and the time on a new line.
TEST_F(ProgCntrlLoadTest, AnotherSystemAddressWarnsAndGoesIntoTheNote) {
    const QByteArray module = Module(4000);
    const QString warning =
        QStringLiteral("This modules system address (4000) is different to the system address "
                       "for the associate network (4321).\r\n\r\n          The orginal system "
                       "address information will be added to the units notes.");
    for (const int answer : {mrCancel, mrOk}) {
        auto fresh = FreshUnit();
        fresh->SetRadioNetworkID(Text(FDefault, QStringLiteral("NetworkID")));
        fresh->SetNote(QStringLiteral("Tank"));
        EXPECT_EQ(Load(*fresh, FExisting, module, {answer}), answer == mrOk);
        EXPECT_EQ(FUi.Texts(TMsgDlgType::Warning), QStringList{warning});
        // The time is predictable because the fixture points NoteClock at FixedTime.
        EXPECT_EQ(fresh->GetNote(), answer == mrOk ? "Tank\r\nOriginal System Address = 4000  (" +
                                                         FixedDateTimeToStr(FixedTime()) + ")"
                                                   : QStringLiteral("Tank"));
    }
}

TEST_F(ProgCntrlLoadTest, TheDefaultNetworkIsOfferedWhenTheUnitsOwnDoesNotMatch) {
    TObjectBase* other =
        AddNetwork(QStringLiteral("Other"), 2, QStringLiteral("NZ"), QStringLiteral("10.1.1.0"), 4321);
    FExisting->SetRadioNetworkID(Text(other, QStringLiteral("NetworkID")));
    // Taken after the test's own edits and before the refused load, so the network added above
    // does not count as a change.
    const QByteArray project = FProject->GetXMLProject()->SaveToBytes();
    auto refused = FreshUnit();
    EXPECT_FALSE(Load(*refused, FExisting, Module(), {mrCancel}));
    EXPECT_EQ(Questions(), QStringList{DefaultQuestion.arg("RadioNetwork")});
    EXPECT_EQ(FProject->GetXMLProject()->SaveToBytes(), project) << "Cancel leaves the project unchanged";
    auto fresh = FreshUnit();
    EXPECT_TRUE(Load(*fresh, FExisting, Module(), {mrOk}));
    EXPECT_EQ(fresh->RadioNetworkID(), Text(FDefault, QStringLiteral("NetworkID")));
}

TEST_F(ProgCntrlLoadTest, AnotherMatchingNetworkIsOfferedByName) {
    // ModuleUnit writes locale AU, so NZ rules the default out although its address still fits the
    // module.
    SetText(FDefault, QStringLiteral("Locale"), QStringLiteral("NZ"));
    TObjectBase* second =
        AddNetwork(QStringLiteral("Second"), 2, QStringLiteral("AU"), QStringLiteral("192.168.50.0"), 4321);
    // Second gets the radio values the module carries, preamble 9 and hopset 1, which ModuleUnit
    // copies from the default network.
    SetText(second, QStringLiteral("ZEPPreamble"), QStringLiteral("9"));
    SetText(second, QStringLiteral("ZEPMRFBand"), QStringLiteral("1"));
    auto fresh = FreshUnit();
    EXPECT_TRUE(Load(*fresh, nullptr, Module(), {mrOk}));
    EXPECT_EQ(Questions(), QStringList{MatchingQuestion.arg("Second")});
    EXPECT_EQ(fresh->RadioNetworkID(), Text(second, QStringLiteral("NetworkID")));
}

// A network of type 1 with an empty locale is the legacy kind here. When it is the existing unit's
// own network and its addresses fit, the load asks nothing, turns it into type 2 and fills in its
// radio fields.
TEST_F(ProgCntrlLoadTest, TheUnitsLegacyNetworkIsConvertedSilentlyAndCommitted) {
    MoveDefaultAway();
    TObjectBase* legacy =
        AddNetwork(QStringLiteral("Legacy"), 1, QString(), QStringLiteral("192.168.50.0"), 4321);
    FExisting->SetRadioNetworkID(Text(legacy, QStringLiteral("NetworkID")));
    auto fresh = FreshUnit();
    EXPECT_TRUE(Load(*fresh, FExisting, Module(), {}));
    EXPECT_TRUE(FUi.Requests().isEmpty());
    EXPECT_EQ(fresh->RadioNetworkID(), Text(legacy, QStringLiteral("NetworkID")));
    EXPECT_EQ(Text(legacy, QStringLiteral("NetworkType")), "2");
    EXPECT_EQ(Text(legacy, QStringLiteral("ZEPPreamble")), "9") << "the unit's radio values";
    EXPECT_EQ(Text(legacy, QStringLiteral("ZEPMRFBand")), "1");
    // The project is saved as UTF-16, so its bytes are decoded before the search. Finding the
    // element there shows that the change reached the project's XML and not merely the network
    // object.
    QStringDecoder decoder(QStringDecoder::Utf16);
    const QString saved = decoder.decode(FProject->GetXMLProject()->SaveToBytes());
    EXPECT_TRUE(saved.contains("<ZEPPreamble>9</ZEPPreamble>")) << "committed";
}

// The existing unit's network fails on its address and no type 2 network fits, so the load turns
// to type 1 networks. Legacy is offered by name at first; once the default fits as type 1 as well,
// the default is the one offered.
TEST_F(ProgCntrlLoadTest, LegacyNetworksAreOfferedDefaultFirst) {
    MoveDefaultAway();
    TObjectBase* other =
        AddNetwork(QStringLiteral("Other"), 2, QStringLiteral("NZ"), QStringLiteral("10.1.1.0"), 4321);
    FExisting->SetRadioNetworkID(Text(other, QStringLiteral("NetworkID")));
    TObjectBase* legacy =
        AddNetwork(QStringLiteral("Legacy"), 1, QString(), QStringLiteral("192.168.50.0"), 4321);
    auto fresh = FreshUnit();
    EXPECT_TRUE(Load(*fresh, FExisting, Module(), {mrOk}));
    EXPECT_EQ(Questions(), QStringList{MatchingQuestion.arg("Legacy")});
    EXPECT_EQ(fresh->RadioNetworkID(), Text(legacy, QStringLiteral("NetworkID")));

    SetText(FDefault, QStringLiteral("NetworkAddress"), QStringLiteral("192.168.50.0"));
    SetText(FDefault, QStringLiteral("NetworkType"), QStringLiteral("1"));
    SetText(FDefault, QStringLiteral("Locale"), QString());
    auto second = FreshUnit();
    EXPECT_FALSE(Load(*second, FExisting, Module(), {mrCancel}));
    EXPECT_EQ(Questions(), QStringList{DefaultQuestion.arg("RadioNetwork")}) << "without the note";
}

TEST_F(ProgCntrlLoadTest, WithoutAMatchANewNetworkIsCreated) {
    MoveDefaultAway();
    auto refused = FreshUnit();
    EXPECT_FALSE(Load(*refused, FExisting, Module(), {mrCancel}));
    EXPECT_EQ(Questions(), QStringList{CreateQuestion});
    EXPECT_EQ(Networks()->Count(), 1);
    auto fresh = FreshUnit();
    EXPECT_TRUE(Load(*fresh, FExisting, Module(), {mrOk}));
    TObjectBase* created = FController->CreatedNetwork();
    ASSERT_TRUE(created);
    EXPECT_EQ(Text(created, QStringLiteral("NetworkName")), "RadioNetwork1");
    EXPECT_EQ(Text(created, QStringLiteral("NetworkType")), "2");
    EXPECT_EQ(Text(created, QStringLiteral("NetworkAddress")), "192.168.50.0");
    EXPECT_EQ(Text(created, QStringLiteral("NetworkAddressMask")), "255.255.255.0");
    EXPECT_EQ(Text(created, QStringLiteral("default")), "0") << "the list had a network";
    EXPECT_EQ(fresh->RadioNetworkID(), Text(created, QStringLiteral("NetworkID")));
}

TEST_F(ProgCntrlLoadTest, TheFirstNetworkOfAnEmptyListIsTheDefault) {
    auto project = NewProject(QStringLiteral("Empty"));
    auto* list = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
        QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
    // Declared after the project so that it is destroyed before it, the same order the fixture's
    // destructor keeps.
    const auto queries = AttachDefinitionQueries(project.get(), list);
    auto fresh =
        std::unique_ptr<TUnitD8M>(AsUnitD8M(project->Units()->CreateUnit(QStringLiteral("D8M")).release()));
    const QByteArray module = Module();
    auto controller = Controller(fresh.get(), nullptr);
    TXMLConfig document(nullptr);
    document.LoadFromBytes(module);
    const TDeviceInfoRec info = InfoOf(module);
    EXPECT_EQ(controller->CheckForRead(nullptr, info), mrOk);
    // No answer is queued, so the create question gets whatever FUi returns from an empty queue;
    // the true result shows that this lets the load go on.
    EXPECT_TRUE(controller->ReadDocument(fresh.get(), &document, true, Format(257, controller.get()),
                                         document.DocumentElement()));
    EXPECT_EQ(FUi.Texts(TMsgDlgType::Confirmation), QStringList{CreateQuestion});
    TObjectBase* created = controller->CreatedNetwork();
    ASSERT_TRUE(created);
    EXPECT_EQ(Text(created, QStringLiteral("NetworkName")), "RadioNetwork");
    EXPECT_EQ(Text(created, QStringLiteral("default")), "1");
}

TEST_F(ProgCntrlLoadTest, AProductTheRecordDoesNotNameNeedsAFactoryReset) {
    const QByteArray module = Module();
    auto fresh = FreshUnit();
    auto controller = Controller(fresh.get(), FExisting);
    TXMLConfig document(nullptr);
    document.LoadFromBytes(module);
    // CheckForRead is not called first, so this controller has not been given the module's device
    // record, and ReadDocument raises instead of reading.
    EXPECT_EQ(
        RaisedText([&] {
            controller->ReadDocument(fresh.get(), &document, true, Format(257, controller.get()),
                                     document.DocumentElement());
        }),
        "Exception: The connected module has a configuration error which requires a Factory Default Reset");
}

// A module file below format 259 whose RS232 row waits 20000 ms (its field takes up to 65535) while the
// port waits 1500: the port takes the largest time-out its own field holds, and that value comes back from
// the next module file.
TEST_F(ProgCntrlLoadTest, AnOldFormatPortTimeoutStaysInsideItsFieldAndReadsBackAsWritten) {
    auto module = ModuleUnit(QStringLiteral("192.168.50.7"), 4321);
    module->RS232()->SetOperatingMode(TSerial::ModeRTUMaster);
    module->RS232()->RTUMasterSettings()->SetResponseTimeout(1500);
    TModbusMappingValues values;
    values.RegRemote = 30005;
    values.Count = 1;
    values.Group = 3;
    values.IsRead = true;
    values.RegLocal = 40010;
    values.DeviceID = 7;
    module->RS232()->RTUMappings()->AddRTUMapping(nullptr, values);
    QByteArray old = WriteModule(*module, 257);
    // The search starts at the RTUMappings table because the port's own time-out is 1500 as well.
    // A text that is not found gives -1, and the ASSERT then stops the test before the bytes are
    // changed.
    const qsizetype table = old.indexOf("<table name=\"RTUMappings\"");
    const qsizetype rowTimeout = old.indexOf("<val>1500</val>", table);
    ASSERT_TRUE(table > 0 && rowTimeout > table);
    // 15 is the length of the old val element: 5 for the opening tag, 4 digits and 6 for the
    // closing tag.
    old.replace(rowTimeout, 15, "<val>20000</val>");

    auto fresh = FreshUnit();
    ASSERT_TRUE(Load(*fresh, FExisting, old, {}));
    TSerialModbus* settings = fresh->RS232()->RTUMasterSettings();
    EXPECT_EQ(settings->GetResponseTimeout(), 10000) << "the field's maximum";

    const QByteArray current = WriteModule(*fresh, 259);
    auto reread = FreshUnit();
    TXMLConfig document(nullptr);
    document.LoadFromBytes(current);
    reread->ReadCfgContent(&document, document.DocumentElement(), true, Format(259, nullptr));
    EXPECT_EQ(reread->RS232()->RTUMasterSettings()->GetResponseTimeout(), 10000);
}

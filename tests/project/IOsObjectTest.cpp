/*
 * Checks how a unit's register list gives out names, descriptions, icons and orderings for its
 * input and output registers. Most tests use the fixture's list FList: a name set through it lands
 * in the table behind UserNames(), and the test reads it back through the list, the table and the
 * notifications recorded by FView. Registers without a point of their own are answered from the
 * unit's address ranges or its expansion modules. Some tests build a second list without a unit to
 * pin the answers given then.
 */
#include "project/IOsObject.h"

#include "IOListTestSupport.h"

#include "foundation/ObjectListObject.h"
#include "objectmodel/ConfigObjects.h"
#include "project/IOAnalogueObject.h"
#include "project/UserIOsInfo.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using IOListTest = IOListFixture;

TEST_F(IOListTest, ConstructionMakesTheHolderTheCountersAndTheNamesTable) {
    EXPECT_TRUE(FList->FixedItems());
    ASSERT_NE(FList->Catalogue(), nullptr);
    EXPECT_EQ(FList->Catalogue()->Owner(), FList.get());
    EXPECT_EQ(FList->Catalogue()->CatalogueLists().size(), 1);
    ASSERT_NE(FList->UserNames(), nullptr);
    EXPECT_EQ(FList->UserNames()->XMLDBTag(), QStringLiteral("UserIOsInfo"));
    EXPECT_EQ(FList->UserNames()->GetCfgDescription().AttributeValue, QStringLiteral("IOUsrCfg"));
    EXPECT_EQ(FList->UserNames()->CfgTableDescription().AttributeValue, QStringLiteral("IOUsrCfgTable"));
    EXPECT_EQ(FList->Children()->IndexOf(FList->UserNames()), 0);
    EXPECT_EQ(FList->GetUserNamesInterface(), static_cast<IUserIONames*>(FList->UserNames()));
    EXPECT_EQ(AsIOs(FList.get()), FList.get());
    EXPECT_EQ(AsIOs(FUnit.get()), nullptr);
}

TEST_F(IOListTest, RenamingToTheDefaultNameExactlyClearsAndInAnotherCaseStores) {
    struct TCase {
        std::int32_t Register;
        const char* Text;
        const char* Name;  // GetRegisterName afterwards
        const char* Entry; // the names table's entry; empty: none
    };
    // The rows run in sequence on one list, so each starts from what the row before left. Pump
    // makes an entry for 10001; DI1 equals the default exactly, so the entry goes away; di1
    // differs in case and is stored; blanks trim to nothing and bring DI1 back. For 30021 the text
    // is trimmed before it is compared, so Temp with spaces around it removes the TEMP entry.
    const TCase cases[] = {
        {10001, "Pump", "Pump", "Pump"}, {10001, "DI1", "DI1", ""},       {10001, "di1", "di1", "di1"},
        {10001, "  ", "DI1", ""},        {30021, "TEMP", "TEMP", "TEMP"}, {30021, " Temp ", "Temp", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        FList->SetRegisterName(c.Register, c.Text);
        EXPECT_EQ(FList->GetRegisterName(c.Register), QString::fromLatin1(c.Name));
        EXPECT_EQ(FList->UserNames()->GetRegisterUserName(c.Register), QString::fromLatin1(c.Entry));
        const std::vector<TViewNotification> changes = FView.OfKind(vnIORegisterNameChanged);
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back().Value, c.Register);
        EXPECT_EQ(changes.back().Obj, FList.get());
    }
    EXPECT_EQ(Point(10001)->GetDefaultName(), QStringLiteral("DI1"));
}

TEST_F(IOListTest, ANameThatAnotherPointCarriesChangesNothing) {
    FList->SetRegisterName(30002, "Level");
    FView.Records.clear();
    // 30002 now carries Level, yet its default AI2 stays reserved as well. Case is ignored, so dO1
    // clashes with the DO1 of register 1.
    for (const char* taken : {"AI2", "ai2", "Level", "LEVEL", "dO1"}) {
        SCOPED_TRACE(taken);
        EXPECT_FALSE(FList->IsNameUnique(taken, Point(30001), 30001));
        FList->SetRegisterName(30001, taken);
        EXPECT_EQ(FList->GetRegisterName(30001), QStringLiteral("AI1"));
        EXPECT_EQ(FList->UserNames()->IndexOfAddress(30001), -1);
    }
    EXPECT_TRUE(FView.Records.empty());
    // A point may keep its own name, and either argument is enough to identify it: first the
    // register 30002 without a point, then the point with an unrelated register number.
    EXPECT_TRUE(FList->IsNameUnique("Level", nullptr, 30002));
    EXPECT_TRUE(FList->IsNameUnique("Level", Point(30002), 1));
}

TEST_F(IOListTest, NamesAndRegistersAreFoundBothWays) {
    FList->SetRegisterName(30021, "Tank");
    FList->SetRegisterName(30002, "Level");
    // A renamed register is found under both its names, ignoring case, so level and AI2 both give
    // 30002. An unknown name gives -1. FindIOByName below does distinguish case.
    const struct {
        const char* Name;
        std::int32_t Register;
    } cases[] = {{"Level", 30002},    {"level", 30002}, {"AI1", 30001}, {"tank", 30021},
                 {"count lo", 30012}, {"Nothing", -1},  {"AI2", 30002}, {"Temp", 30021}};
    for (const auto& c : cases)
        EXPECT_EQ(FList->RegisterOfName(c.Name), c.Register) << c.Name;
    EXPECT_EQ(FList->FindIOByName("Level"), Point(30002));
    EXPECT_EQ(FList->FindIOByName("level"), nullptr);
    EXPECT_EQ(FList->GetDefaultRegisterName(30002), QStringLiteral("AI2"));
    EXPECT_EQ(FList->GetDefaultRegisterName(30021), QStringLiteral("Temp"));
    EXPECT_EQ(FList->GetRegisterName(30021), QStringLiteral("Tank"));
    EXPECT_EQ(FList->GetRegisterName(30099), QString());
}

TEST_F(IOListTest, DescriptionsCarryUserNamesAndUseCounts) {
    FList->SetRegisterName(30021, "Tank");
    FList->SetRegisterName(30001, "Flow");
    // The second argument is not an amount: one call with 4 counts as one use, while two calls
    // with 1 for 30021 count as two.
    FList->AddRegisterUse(30001, 4);
    FList->AddRegisterUse(30021, 1);
    FList->AddRegisterUse(30021, 1);
    FList->RemoveRegisterUse(30002, 1);
    const TIORegisterDescription flow = FList->GetRegisterDescription(30001);
    EXPECT_EQ(flow.Name, QStringLiteral("Flow"));
    EXPECT_EQ(flow.DefaultName, QStringLiteral("AI1"));
    EXPECT_EQ(flow.UseCount, 1);
    EXPECT_EQ(FList->GetRegisterDescription(30021).Name, QStringLiteral("Tank"));
    EXPECT_EQ(FList->GetRegisterDescription(30021).UseCount, 2);
    EXPECT_EQ(FList->GetRegisterDescription(30002).UseCount, 0);
    EXPECT_EQ(FList->GetRegisterDescription(30005).UseCount, 0);
    // 30061 has no point, so its description comes from the address range: values there take two
    // registers, and 30061 is the first of its pair, hence part 0 and an empty name.
    const TIORegisterDescription fromRange = FList->GetRegisterDescription(30061);
    EXPECT_EQ(fromRange.RegsPerValue, 2);
    EXPECT_EQ(fromRange.PartIndex, 0);
    EXPECT_EQ(fromRange.Name, QString());
}

TEST_F(IOListTest, AnEmptyKindOrderGivesEveryRegisterWithTheUserOnesSorted) {
    // 30060 is the second half of a two-register value, so the name lands on 30059 as well and the
    // expected list shows High twice.
    FList->SetRegisterName(30060, "High");
    FList->SetRegisterName(10050, "Alarm");
    const QStringList all = Registers(FList->GetRegisterDescriptions({}, false, false));
    // An empty order sorts by register number across the kinds and takes in named registers
    // without a point, such as 10050, even though the last argument is false.
    EXPECT_EQ(all,
              (QStringList{"1:DO1", "2:DO2", "10001:DI1", "10002:DI2", "10050:Alarm", "30001:AI1",
                           "30002:AI2", "30003:VIn", "30004:Rate", "30011:Count", "30012:Count LO",
                           "30021:Temp", "30059:High", "30060:High", "40001:AO1", "40002:AO2", "40009:PO1"}));
    EXPECT_EQ(Registers(FList->GetRegisterDescriptionsInRanges({}, FCatalogue.RangeObjects.Array().mid(1, 1),
                                                               false, true)),
              (QStringList{"10001:DI1", "10002:DI2", "10050:Alarm"}));
}

TEST_F(IOListTest, KindOrdersListTheKindsInTurnAndSortOnlyWithUserRegisters) {
    FList->SetRegisterName(10050, "Alarm");
    EXPECT_EQ(Registers(FList->GetRegisterDescriptions(IOTypesOutputs(), false, false)),
              (QStringList{"1:DO1", "2:DO2", "40001:AO1", "40002:AO2", "40009:PO1"}));
    // The order of kinds comes before the register number, so the inputs from 10001 on precede
    // outputs 1 and 2. With the last argument true, the named register 10050 takes its sorted
    // place among the inputs.
    EXPECT_EQ(Registers(FList->GetRegisterDescriptions(IOTypesDigital(), false, true)),
              (QStringList{"10001:DI1", "10002:DI2", "10050:Alarm", "1:DO1", "2:DO2"}));
    EXPECT_EQ(Registers(FList->GetRegisterDescriptionsOfType(tIOB_DigIn, false, true)),
              (QStringList{"10001:DI1", "10002:DI2", "10050:Alarm"}));
    EXPECT_EQ(Registers(FList->GetRegisterDescriptionsOfTypeInRanges(
                  tIOB_AnalogueIn, FCatalogue.RangeObjects.Array().mid(3, 1), true, false)),
              QStringList());
    EXPECT_EQ(FList->GetRegisterDescriptionsOfTypesInList(0, IOTypesAnalogue(), false, false).size(), 10);
    EXPECT_TRUE(FList->GetRegisterDescriptionsOfTypesInList(1, IOTypesAnalogue(), false, false).isEmpty());
    EXPECT_EQ(FList->GetUnitRanges(2).size(), 5);
    EXPECT_TRUE(FList->GetUnitRanges(0).isEmpty());
}

TEST(IOsCompare, KindOrders) {
    const auto description = [](std::uint8_t regType, std::int32_t registerNumber) {
        TIORegisterDescription d;
        d.RegType = regType;
        d.Register = registerNumber;
        return d;
    };
    const TIORegisterDescription di = description(0, 10005);
    const TIORegisterDescription doo = description(3, 5);
    const TIORegisterDescription ai = description(4, 30001);
    const TIORegisterDescription ao = description(6, 40001);
    const TIORegisterDescription ai2 = description(10, 30000);
    const TIORegisterDescription none = description(29, 20000);
    // A and B are references, so the descriptions above must outlive this table. A kind's place in
    // the order decides first: with inputs first, 10005 precedes 5. Otherwise the register number
    // does: an order of outputs alone does not list ai, and ao comes after it because 40001 is
    // greater than 30001.
    const struct {
        TIOTypeBroadArray Order;
        const TIORegisterDescription& A;
        const TIORegisterDescription& B;
        int Sign;
    } cases[] = {
        {IOTypesInputsFirst(), di, doo, -1},  {IOTypesInputsFirst(), doo, di, 1},
        {IOTypesInputsFirst(), ai, doo, -1},  {IOTypesInputsFirst(), ao, doo, 1},
        {IOTypesOutputsFirst(), doo, di, -1}, {IOTypesOutputsFirst(), ai, di, 1},
        {IOTypesOutputsFirst(), ai, none, 1}, {IOTypesOutputsFirst(), none, ai, -1},
        {IOTypesOutputsFirst(), ai2, ai, -1}, {IOTypesOutputsFirst(), ai, ai, 0},
        {IOTypesDigital(), doo, di, 1},       {IOTypesDigital(), di, doo, -1},
        {IOTypesDigital(), ai, doo, 1},       {IOTypesOutputs(), ai, di, 1},
        {IOTypesOutputs(), ao, ai, 1},        {TIOTypeBroadArray{}, ao, doo, 1},
        {TIOTypeBroadArray{}, doo, ao, -1},   {TIOTypeBroadArray{tIOB_DigOut}, ao, doo, 1},
    };
    for (const auto& c : cases) {
        TIOsCompareTIORegisterDescription compare(c.Order);
        const int result = compare.Compare(const_cast<TIORegisterDescription*>(&c.A),
                                           const_cast<TIORegisterDescription*>(&c.B));
        EXPECT_EQ((result > 0) - (result < 0), c.Sign) << c.A.Register << " " << c.B.Register;
    }
}

TEST_F(IOListTest, TheFirstNameCountSynchronisesOnlyOnce) {
    // These names go straight to the points and bypass the list, so the table does not know them
    // until a count is asked for.
    Point(1)->SetUserName("Valve");
    Point(10002)->SetUserName("Door");
    EXPECT_FALSE(FList->UserNamesSynchronised());
    EXPECT_EQ(FList->GetUserNameCount(), 2);
    EXPECT_TRUE(FList->UserNamesSynchronised());
    EXPECT_EQ(FList->UserNames()->GetRegisterUserName(1), QStringLiteral("Valve"));
    // After the first count, changes on the points go unnoticed and an unforced sync returns
    // false; the forced one brings the table up to date. The count is 2 before and after, so the
    // entries themselves have to be checked.
    Point(2)->SetUserName("Fan");
    Point(1)->SetUserName({});
    EXPECT_EQ(FList->GetUserNameCount(), 2);
    EXPECT_FALSE(FList->SyncUserNames(false));
    EXPECT_TRUE(FList->SyncUserNames(true));
    EXPECT_EQ(FList->GetUserNameCount(), 2);
    EXPECT_EQ(FList->UserNames()->GetRegisterUserName(1), QString());
    EXPECT_EQ(FList->UserNames()->GetRegisterUserName(2), QStringLiteral("Fan"));
}

TEST_F(IOListTest, DigitalTestsUseTheUnitsModbusRangesElseThePoints) {
    TTestRanges ranges;
    ranges.Add(1, 10, DT_Bit, IODirOut);
    ranges.Add(10001, 10010, DT_Bit, IODirIn);
    ranges.Add(11, 20, DT_Bit, IODirInOut);
    ranges.Add(30001, 30010, DT_Word, IODirIn);
    // Both lists get the same ranges, so the direction stored in a range decides, not the list
    // holding it. Register 15 lies in 11 to 20, which goes both ways, and passes both tests; 30001
    // lies in a word range and passes neither.
    FUnit->WriteRanges = ranges.Array();
    FUnit->ReadRanges = ranges.Array();
    const struct {
        std::int32_t Register;
        bool Input;
        bool Output;
    } cases[] = {
        {1, false, true}, {10001, true, false}, {15, true, true}, {30001, false, false}, {50, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(FList->IsDigitalInputRegister(c.Register), c.Input) << c.Register;
        EXPECT_EQ(FList->IsDigitalOutputRegister(c.Register), c.Output) << c.Register;
    }
    // Without a unit there are no ranges and the points decide. Register 15 has no point, so the
    // answer that was true above is now false.
    auto plain = TObjectBasic::BuildWithParent<TIOs>(nullptr);
    AddTestPoints(*plain, FCatalogue.Record);
    EXPECT_TRUE(plain->IsDigitalInputRegister(10001));
    EXPECT_FALSE(plain->IsDigitalInputRegister(1));
    EXPECT_TRUE(plain->IsDigitalOutputRegister(2));
    EXPECT_FALSE(plain->IsDigitalOutputRegister(30001));
    EXPECT_FALSE(plain->IsDigitalOutputRegister(15));
}

TEST_F(IOListTest, IconsRangesAndKinds) {
    FUnit->Modules->AddDescription("EXP", 1, 1, nullptr);
    EXPECT_EQ(FList->GetRegisterIcon(1), 2);
    EXPECT_EQ(FList->GetRegisterIcon(30004), 4);
    EXPECT_EQ(FList->GetRegisterIcon(30025), 3);
    EXPECT_EQ(FList->GetRegisterIcon(30099), 0);
    EXPECT_TRUE(FList->IsInUnitRanges(30099));
    EXPECT_FALSE(FList->IsInUnitRanges(20001));
    const TIOAddressRestrictionRange* range = nullptr;
    ASSERT_TRUE(FList->FindUnitRange(30060, range));
    EXPECT_EQ(range->First(), 30051);
    EXPECT_FALSE(FList->FindUnitRange(50001, range));
    // Same kind is narrower than same direction: 30001 and 30003 are both analogue inputs and
    // still differ. An empty selection gives false, and so does one with a point that was not
    // added to this list.
    EXPECT_TRUE(FList->AreAllSameKind({Point(1), Point(2)}));
    EXPECT_FALSE(FList->AreAllSameKind({Point(1), Point(10001)}));
    EXPECT_FALSE(FList->AreAllSameKind({Point(30001), Point(30003)}));
    EXPECT_FALSE(FList->AreAllSameKind({}));
    auto stranger = TIO::BuildPoint<TIODot>(FUnit.get(), "X", "X", 3);
    EXPECT_FALSE(FList->AreAllSameKind({Point(1), stranger.get()}));
}

TEST_F(IOListTest, ExpansionModuleRegistersJoinTheListWithFullOrUserNames) {
    FUnit->Modules->AddDescription("EXP_IO_1", 1, 1, nullptr);
    EXPECT_EQ(FList->GetExpansionModules(), FUnit->Modules.get());
    EXPECT_EQ(FList->GetRegisterName(23), QStringLiteral("EXP_IO_1.DO3"));
    EXPECT_EQ(FList->GetDefaultRegisterName(23), QStringLiteral("EXP_IO_1.DO3"));
    EXPECT_EQ(FList->RegisterOfName("exp_io_1.do3"), 23);
    EXPECT_EQ(FList->GetRegisterDescription(23).Name, QStringLiteral("EXP_IO_1.DO3"));
    EXPECT_FALSE(FList->IsNameUnique("EXP_IO_1.DO4", nullptr, 23));
    EXPECT_TRUE(FList->IsNameUnique("EXP_IO_1.DO3", nullptr, 23));

    FList->SetRegisterName(23, "Valve");
    EXPECT_EQ(FList->GetRegisterName(23), QStringLiteral("Valve"));
    EXPECT_EQ(FList->GetDefaultRegisterName(23), QStringLiteral("EXP_IO_1.DO3"));
    EXPECT_EQ(FList->GetRegisterDescription(23).Name, QStringLiteral("Valve"));
    const TIORegisterDescriptionArray outputs =
        FList->GetRegisterDescriptionsOfType(tIOB_DigOut, true, false);
    // The unit's own two outputs come first and the module adds sixteen, which makes 18. Index 4
    // is therefore the module's third output, register 23. The description's default is the bare
    // DO3, whereas GetDefaultRegisterName puts the module name in front.
    ASSERT_EQ(outputs.size(), 18);
    EXPECT_EQ(outputs.at(4).Register, 23);
    EXPECT_EQ(outputs.at(4).Name, QStringLiteral("Valve"));
    EXPECT_EQ(outputs.at(4).DefaultName, QStringLiteral("DO3"));
    EXPECT_EQ(outputs.at(5).Name, QStringLiteral("EXP_IO_1.DO4"));
    FList->SetRegisterName(23, "EXP_IO_1.DO3");
    EXPECT_EQ(FList->UserNames()->Count(), 0);
    EXPECT_EQ(FList->GetAllRegisterDescriptions(true, false).size(), 14 + 58);
}

TEST_F(IOListTest, ModuleChangesReachTheListsViewsAsDescriptionsChanged) {
    FList->GetExpansionModules();
    TVTQDeviceDescription* module = FUnit->Modules->AddDescription("EXP", 1, 1, nullptr);
    module->SetValues("EXP2", 2, 2, nullptr);
    FUnit->Modules->DeleteItem(nullptr, module, false);
    const std::vector<TViewNotification> changes = FView.OfKind(vnIODescriptionChanged);
    ASSERT_EQ(changes.size(), 3u);
    for (const TViewNotification& change : changes)
        EXPECT_EQ(change.Obj, FList.get());
    // The second record is the one from SetValues. The module has been deleted from its list by
    // now, so its address is compared and not followed.
    EXPECT_EQ(changes.at(1).Data, module);
    FList->NotifyModulesChanged();
    EXPECT_EQ(FView.OfKind(vnIODescriptionChanged).size(), 4u);
}

TEST_F(IOListTest, TheModuleNamePrefixCheckAsksTheTable) {
    // The name Pump.Error rules out pump as a module prefix when the second argument is 1,
    // ignoring case, while 4 meets no such clash.
    FList->SetRegisterName(30021, "Pump.Error");
    EXPECT_FALSE(FList->CheckModuleNamePrefix("pump", 1));
    EXPECT_TRUE(FList->CheckModuleNamePrefix("pump", 3 + 1));
    auto loose = TObjectBasic::BuildWithParent<TIOs>(nullptr);
    EXPECT_TRUE(loose->CheckModuleNamePrefix("pump", 1));
}

TEST_F(IOListTest, TheProjectFileKeepsPointsByCaptionThenTheNames) {
    FList->SetRegisterName(30021, "Tank");
    FList->SetRegisterName(1, "Valve");
    FList->SaveToProject(true, false);
    const std::string saved = FDocument.UnitXml();
    const std::size_t names = saved.find("<UserIOsInfo>");
    ASSERT_NE(names, std::string::npos);
    EXPECT_LT(saved.find("<IO ID=\"PO1\">"), names);
    // The rows keep the order in which the names were set, 30021 before 1, and stand after the
    // points.
    EXPECT_NE(saved.find("<UserIOsInfo><tr><Addr>30021</Addr><Name>Tank</Name></tr>"
                         "<tr><Addr>1</Addr><Name>Valve</Name></tr></UserIOsInfo>"),
              std::string::npos);

    auto unit = TObjectBasic::Build<TIOTestUnit>();
    auto reloaded = TObjectBasic::BuildWithParent<TIOs>(unit.get());
    // Catalogue and points are set up before the load, so that the entry read for register 1 has a
    // point to link to. The entry for 30021 links to none and still supplies its name.
    BindCatalogue(*reloaded, FCatalogue.Record);
    AddTestPoints(*reloaded, FCatalogue.Record);
    reloaded->AttachXML(&FDocument, TXMLBase::FindChildByName(FDocument.Unit(), "IOs", true, 0));
    reloaded->LoadFromProject(true);
    EXPECT_TRUE(reloaded->UserNamesSynchronised());
    EXPECT_EQ(reloaded->GetRegisterName(1), QStringLiteral("Valve"));
    EXPECT_EQ(reloaded->GetRegisterName(30021), QStringLiteral("Tank"));
    EXPECT_EQ(reloaded->UserNames()->Count(), 2);
    EXPECT_EQ(reloaded->UserNames()->GetEntry(0)->LinkedIO(), nullptr);
    EXPECT_EQ(reloaded->UserNames()->GetEntry(1)->LinkedIO(), reloaded->FindIOByRegister(1));
    reloaded->SaveToProject(true, false);
    EXPECT_EQ(FDocument.UnitXml(), saved);
}

TEST_F(IOListTest, OnlyOldProjectFilesUpgradeTheAnaloguePoints) {
    EXPECT_TRUE(FList->NeedsUpgrade());
    FDocument.CreateAppVersion();
    FDocument.SetAppVersion("1.6.0.160");
    EXPECT_FALSE(FList->NeedsUpgrade());
    FDocument.SetAppVersion("1.5.9.999");
    EXPECT_TRUE(FList->NeedsUpgrade());
    auto loose = TObjectBasic::BuildWithParent<TIOs>(nullptr);
    EXPECT_FALSE(loose->NeedsUpgrade());
}

/*
 * Exercises the list of expansion module descriptions and the register numbering built on it. A
 * module's ID shifts the registers of its type by 20 per ID, and the static tables for each type
 * supply the blocks, short names and kinds from which the descriptions are made. Those tables are
 * shared by the whole process, so they have to be built before registers are asked for and
 * released afterwards; the fixture does this around each of its tests. The list also mirrors its
 * items into the project document and passes changes on to its views and to the parent unit.
 */
#include "project/VTQDeviceDescriptionObject.h"

#include "IOListTestSupport.h"

#include "project/UserIONames.h"

#include "objectmodel/IntegerFields.h"
#include "objectmodel/TextFields.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test an empty list under a unit, attached to a fresh document, with the type tables
// built.
class VTQListTest : public testing::Test {
protected:
    VTQListTest()
        : FUnit(TObjectBasic::Build<TIOTestParent>()),
          FList(TObjectBasic::BuildWithParent<TVTQDeviceDescriptionList>(FUnit.get())) {
        BuildVTQRegisterTables();
        // Once attached, added descriptions show up in the document without a separate save.
        FList->AttachChildXML(&FDocument, FDocument.Unit());
    }
    ~VTQListTest() override { ReleaseVTQRegisterTables(); }

    // Descriptions named after their IDs, of type 1.
    void AddModules(std::initializer_list<int> ids) {
        for (const int id : ids)
            FList->AddDescription(TVTQDeviceDescriptionList::DefaultNamePrefix() + QString::number(id), id, 1,
                                  nullptr);
    }

    // Members are destroyed in reverse order, so the list goes before the unit it has as parent
    // and before the document it is attached to. Keep this order.
    TIOTestDocument FDocument;
    std::unique_ptr<TIOTestParent> FUnit;
    std::unique_ptr<TVTQDeviceDescriptionList> FList;
};

// User names from a map.
class TNameSource : public IUserIONames {
public:
    // A register missing from the map yields an empty string, which leaves the default full name
    // in force.
    QString GetRegisterUserName(std::int32_t registerNumber) override { return Names.value(registerNumber); }
    TIORegisterUserDescriptionArray GetUserDescriptionsInRange(std::int32_t, std::int32_t) override {
        return {};
    }
    QMap<std::int32_t, QString> Names;
};

// "<unit register>/<module register>:<default name>|<name>" of each description.
QStringList Described(const TIORegisterDescriptionArray& descriptions) {
    QStringList texts;
    for (const TIORegisterDescription& d : descriptions)
        texts.append(
            QStringLiteral("%1/%2:%3|%4").arg(d.Register).arg(d.LocalRegister).arg(d.DefaultName, d.Name));
    return texts;
}

// The descriptions a block of a module with ID 1 named "M" gives: unit registers from first, short names
// stem + number (or the stem alone for one value), two registers per value with " LO" on the second.
void AppendBlock(QStringList& texts, int first, int count, const QString& stem, int registersPerValue = 1) {
    for (int i = 0; i < count; ++i) {
        // The number is left out when the block holds a single value: "Error", but "DO1" to
        // "DO16".
        const QString name = count == 1 ? stem : stem + QString::number(i + 1);
        for (int part = 0; part < registersPerValue; ++part) {
            const QString shortName = part == 0 ? name : name + " LO";
            // For PinCount with first 30025 and two registers per value, i = 1 and part = 1 give
            // 30025 + 2 + 1 = 30028, named "PinCount2 LO".
            const int unit = first + i * registersPerValue + part;
            // Module ID 1 is shifted by 20, so subtracting 20 gives the module's own number. %3
            // appears twice and both places take the short name.
            texts.append(QStringLiteral("%1/%2:%3|M.%3").arg(unit).arg(unit - 20).arg(shortName));
        }
    }
}

} // namespace

// The expected IDs follow (n - 1) / 20 in whole numbers, where n is the register within its group
// of 10000: 481 gives 480 / 20 = 24 and 35120 gives 5119 / 20 = 255. Zero means no module, which
// covers the first 20 registers, IDs above 255 such as 5121, negative numbers, and the groups
// starting at 20000 and 50000.
TEST(VTQNumbering, DeviceIDOfRegister) {
    const struct {
        int Register;
        int ID;
    } cases[] = {{21, 1},    {40, 1},     {481, 24},  {500, 24},  {501, 25},  {20, 0},     {1, 0},
                 {0, 0},     {-21, 0},    {10000, 0}, {10021, 1}, {20001, 0}, {20041, 0},  {30040, 1},
                 {40029, 1}, {5120, 255}, {5121, 0},  {9999, 0},  {50021, 0}, {35120, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(VTQDeviceIDOfRegister(c.Register), c.ID) << c.Register;
        EXPECT_EQ(TVTQDeviceDescriptionList::DeviceIDOfRegister(c.Register), c.ID) << c.Register;
    }
}

TEST(VTQNumbering, TypeTextsAndCodes) {
    const char* texts[] = {"", "427T-11", "427T-12", "427T-13"};
    const char* codes[] = {"", "VTQ11", "VTQ12", "VTQ13"};
    // Type 0 is a valid type without text or code, so an empty result does not tell it apart from
    // an out-of-range type.
    for (int type = 0; type < VTQTypeCount; ++type) {
        EXPECT_EQ(VTQDeviceTypeText(type), QString::fromLatin1(texts[type]));
        EXPECT_EQ(VTQExpansionTypeCode(type), QString::fromLatin1(codes[type]));
    }
    EXPECT_EQ(VTQDeviceTypeText(4), QString());
    EXPECT_EQ(VTQExpansionTypeCode(-1), QString());
}

TEST_F(VTQListTest, ANewListHoldsNothingAndOffersIDOne) {
    EXPECT_EQ(FList->Count(), 0);
    EXPECT_EQ(FList->MaxCount(), 24);
    EXPECT_EQ(FList->FreeDeviceID(), 1);
    EXPECT_EQ(TVTQDeviceDescriptionList::DefaultNamePrefix(), QStringLiteral("EXP_IO_"));
}

TEST_F(VTQListTest, ADescriptionStartsWithItsDefaults) {
    // Built with the list as parent but never added to it, so only the defaults of the object
    // itself show.
    auto description = TObjectBasic::BuildWithParent<TVTQDeviceDescription>(FList.get());
    EXPECT_EQ(description->GetName(), QString());
    EXPECT_EQ(description->GetDeviceID(), 1);
    EXPECT_EQ(description->GetDeviceType(), 0);
    EXPECT_EQ(description->GetDeviceTypeText(), QString());
    EXPECT_EQ(description->DeviceIDField()->Maximum(), 255);
    EXPECT_EQ(description->DeviceTypeField()->Maximum(), 3);
    // The casts bring the three field types to one base pointer so that a single loop can check
    // them.
    for (TFieldDynamic* field : {static_cast<TFieldDynamic*>(description->NameField()),
                                 static_cast<TFieldDynamic*>(description->DeviceIDField()),
                                 static_cast<TFieldDynamic*>(description->DeviceTypeField())})
        EXPECT_FALSE(field->IsInCfg()) << field->FieldName().toStdString();
}

TEST_F(VTQListTest, FreeDeviceIDIsTheSmallestUnusedUpToTwentyFour) {
    AddModules({1, 2, 4});
    EXPECT_EQ(FList->FreeDeviceID(), 3);
    EXPECT_EQ(FList->DeviceIDs(), (TIntegerArray{1, 2, 4}));
    // IDs 1, 2 and 4 are taken, so this adds 3 and 5 to 24. That fills the list to its limit of
    // 24, and -1 then reports that no ID is left.
    for (int id = 3; id <= 24; ++id)
        if (id != 4)
            AddModules({id});
    EXPECT_EQ(FList->Count(), 24);
    EXPECT_EQ(FList->FreeDeviceID(), -1);
}

TEST_F(VTQListTest, NamesAreComparedExactlyAndIDsByValue) {
    FList->AddDescription("Exp", 1, 1, nullptr);
    TVTQDeviceDescription* lower = FList->AddDescription("exp", 2, 2, nullptr);
    EXPECT_FALSE(FList->IsNameFree("Exp", nullptr));
    EXPECT_FALSE(FList->IsNameFree("exp", nullptr));
    // Only an exact match counts, so "EXP" is still free beside "Exp" and "exp".
    EXPECT_TRUE(FList->IsNameFree("EXP", nullptr));
    // Asked through a description, the check leaves that description out, so it may keep its own
    // name and ID. Asked through the list with nullptr, nothing is left out.
    EXPECT_TRUE(lower->IsNameFree("exp"));
    EXPECT_FALSE(lower->IsNameFree("Exp"));
    EXPECT_FALSE(FList->IsDeviceIDFree(2, nullptr));
    EXPECT_TRUE(lower->IsDeviceIDFree(2));
    EXPECT_FALSE(lower->IsDeviceIDFree(1));
    // Without a parent list there is nothing to compare with, so every name and ID tried here is
    // free.
    auto loose = TObjectBasic::Build<TVTQDeviceDescription>();
    EXPECT_TRUE(loose->IsNameFree("Exp"));
    EXPECT_TRUE(loose->IsDeviceIDFree(1));
}

TEST_F(VTQListTest, ModulesAreFoundByIDAndRegister) {
    AddModules({2, 24});
    EXPECT_EQ(FList->DescriptionByID(24), FList->DescriptionAt(1));
    EXPECT_EQ(FList->DescriptionByID(3), nullptr);
    // An index past the end gives nullptr, as an unknown ID does.
    EXPECT_EQ(FList->DescriptionAt(2), nullptr);
    EXPECT_EQ(FList->DescriptionOfRegister(481), FList->DescriptionAt(1));
    // 30041 belongs to ID 2, which is item 0. Register 21 belongs to ID 1, which was not added,
    // and register 20 lies below the first module.
    EXPECT_EQ(FList->DescriptionOfRegister(30041), FList->DescriptionAt(0));
    EXPECT_EQ(FList->DescriptionOfRegister(21), nullptr);
    EXPECT_EQ(FList->DescriptionOfRegister(20), nullptr);
    const TVTQDeviceDescription* module = FList->DescriptionAt(1);
    // ID 24 shifts by 24 * 20 = 480, and the two conversions undo each other.
    EXPECT_EQ(module->ToUnitRegister(30001), 30481);
    EXPECT_EQ(module->ToModuleRegister(30481), 30001);
}

TEST_F(VTQListTest, DescriptionsLiveInTheProjectFileAndComeBack) {
    AddModules({1});
    // An ID above 24 is accepted when given explicitly; the limit of 24 applies to the IDs the
    // list offers by itself.
    FList->AddDescription("Pumps", 30, 3, nullptr);
    EXPECT_EQ(FDocument.UnitXml(), "<Unit><VTQs>"
                                   "<tr d=\"N\"><Name>EXP_IO_1</Name><DeviceID>1</DeviceID>"
                                   "<DeviceType>1</DeviceType></tr>"
                                   "<tr d=\"N\"><Name>Pumps</Name><DeviceID>30</DeviceID>"
                                   "<DeviceType>3</DeviceType></tr></VTQs></Unit>");

    auto reloaded = TObjectBasic::BuildWithParent<TVTQDeviceDescriptionList>(FUnit.get());
    // Added before the document is attached, so this item exists only in memory. Loading must
    // replace it and not append to it.
    reloaded->AddDescription("Gone", 5, 2, nullptr);
    reloaded->AttachChildXML(&FDocument, FDocument.Unit());
    reloaded->LoadFromProject(true);
    ASSERT_EQ(reloaded->Count(), 2);
    EXPECT_EQ(reloaded->DescriptionAt(1)->GetName(), QStringLiteral("Pumps"));
    EXPECT_EQ(reloaded->DescriptionAt(1)->GetDeviceID(), 30);
    EXPECT_EQ(reloaded->DescriptionAt(1)->GetDeviceType(), 3);
    EXPECT_EQ(reloaded->DescriptionAt(1)->GetDeviceTypeText(), QStringLiteral("427T-13"));
}

TEST_F(VTQListTest, SavingRewritesTheRowsInListOrder) {
    AddModules({1, 2});
    // Moves the second module to the front, so the row that reads "First" is the former EXP_IO_2.
    FList->MoveItems(1, 1, 0);
    FList->DescriptionAt(0)->NameField()->SetAsString("First");
    // The save must bring the document rows into the new list order as well as update their
    // contents.
    FList->SaveToProject(true, false);
    const TXmlNode vtqs = TXMLBase::FindChildByName(FDocument.Unit(), "VTQs", true, 0);
    QStringList rows;
    for (const TXmlNode& row : TXMLBase::GetChildElementsByName(vtqs, "tr", true, 0))
        rows.append(TXMLBase::ReadText(TXMLBase::FindChildByName(row, "Name", true, 0)));
    EXPECT_EQ(rows, (QStringList{"First", "EXP_IO_1"}));
}

TEST_F(VTQListTest, SetValuesReachesTheListAsChangedItemAndTheUnitAsModulesChanged) {
    AddModules({1, 2});
    TVTQDeviceDescription* second = FList->DescriptionAt(1);
    TRecordingIOView listView;
    TRecordingIOView itemView;
    TRecordingIOView sender;
    FList->RegisterView(&listView);
    second->RegisterView(&itemView);
    // The sender is registered like the other view, so its missing record shows that it was
    // skipped and not merely unknown.
    second->RegisterView(&sender);
    // Dropped so that the size check below counts only what SetValues sends, not what adding the
    // modules caused.
    FUnit->Handled.clear();

    second->SetValues("Tank", 7, 2, &sender);

    EXPECT_EQ(second->GetName(), QStringLiteral("Tank"));
    EXPECT_EQ(second->GetDeviceID(), 7);
    EXPECT_EQ(second->GetDeviceType(), 2);
    EXPECT_NE(FDocument.UnitXml().find("<Name>Tank</Name><DeviceID>7</DeviceID><DeviceType>2</DeviceType>"),
              std::string::npos);
    ASSERT_FALSE(itemView.Records.empty());
    EXPECT_EQ(itemView.Records.back().Kind, vnValueChanged);
    EXPECT_EQ(itemView.Records.back().Obj, second);
    EXPECT_EQ(itemView.Records.back().Index, 1);
    // The view that made the change must not be told of its own new values.
    for (const TViewNotification& record : sender.Records)
        EXPECT_NE(record.Kind, vnValueChanged);
    ASSERT_FALSE(listView.Records.empty());
    // The list turns the item's change into one of its own: it names itself as the object, carries
    // the item as data and gives the item's position.
    const TViewNotification& changed = listView.Records.back();
    EXPECT_EQ(changed.Kind, vnListItemChanged);
    EXPECT_EQ(changed.Obj, FList.get());
    EXPECT_EQ(changed.Data, second);
    EXPECT_EQ(changed.Index, 1);
    EXPECT_EQ(changed.Value, -1);
    ASSERT_EQ(FUnit->Handled.size(), 1u);
    // The unit receives a different kind, so it can react to changed modules without looking at
    // list notifications.
    EXPECT_EQ(FUnit->Handled[0].Kind, vnIODescriptionChanged);
    EXPECT_EQ(FUnit->Handled[0].Obj, FList.get());
    EXPECT_EQ(FUnit->Handled[0].Data, second);
    // The views are locals and end with this function, while the list and its items live on in the
    // fixture. They have to be unregistered first or the list would keep dangling pointers.
    FList->UnregisterView(&listView);
    second->UnregisterView(&itemView);
    second->UnregisterView(&sender);
}

TEST_F(VTQListTest, AddingNotifiesAddedAndTheAncestors) {
    TRecordingIOView listView;
    TRecordingIOView unitView;
    FList->RegisterView(&listView);
    FUnit->RegisterView(&unitView);
    TVTQDeviceDescription* added = FList->AddDescription("A", 1, 1, nullptr);
    ASSERT_FALSE(listView.Records.empty());
    EXPECT_EQ(listView.Records.back().Kind, vnListItemAdded);
    EXPECT_EQ(listView.Records.back().Data, added);
    EXPECT_EQ(listView.Records.back().Index, 0);
    // The unit's own views hear of the addition too, as a general object change and not as a list
    // event.
    EXPECT_EQ(unitView.Kinds().back(), vnObjectChanged);
    FList->UnregisterView(&listView);
    FUnit->UnregisterView(&unitView);
}

TEST_F(VTQListTest, CopyToReplacesTheOtherListWithClones) {
    AddModules({1});
    FList->AddDescription("Tank", 3, 2, nullptr);
    TIOTestDocument otherDocument;
    auto otherUnit = TObjectBasic::Build<TIOTestParent>();
    auto other = TObjectBasic::BuildWithParent<TVTQDeviceDescriptionList>(otherUnit.get());
    other->AttachChildXML(&otherDocument, otherDocument.Unit());
    // Must vanish from both the target list and its document when the copy replaces the contents.
    other->AddDescription("Old", 9, 3, nullptr);

    FList->CopyTo(*other);

    ASSERT_EQ(other->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        // The target gets objects of its own with itself as parent, so either list can be changed
        // or destroyed without touching the other.
        EXPECT_NE(other->DescriptionAt(i), FList->DescriptionAt(i));
        EXPECT_EQ(other->DescriptionAt(i)->Parent(), other.get());
        EXPECT_EQ(other->DescriptionAt(i)->GetName(), FList->DescriptionAt(i)->GetName());
        EXPECT_EQ(other->DescriptionAt(i)->GetDeviceID(), FList->DescriptionAt(i)->GetDeviceID());
        EXPECT_EQ(other->DescriptionAt(i)->GetDeviceType(), FList->DescriptionAt(i)->GetDeviceType());
    }
    const std::string xml = otherDocument.UnitXml();
    EXPECT_EQ(xml.find("Old"), std::string::npos);
    EXPECT_NE(xml.find("<Name>Tank</Name><DeviceID>3</DeviceID><DeviceType>2</DeviceType>"),
              std::string::npos);
}

TEST(VTQTables, SizesAndLifetime) {
    // Relies on no earlier test having left the tables built, so each test that builds them has to
    // release them again.
    EXPECT_EQ(TVTQDeviceDescriptionList::GetTypeRegisterTable(1), nullptr);
    BuildVTQRegisterTables();
    // Element 0 only pads the arrays so that the type can be the index. Type 1 adds up to 16 + 16
    // + 2 + 4 + 8 + 4 + 8 = 58 registers in 11 blocks.
    const int sizes[] = {0, 58, 38, 38};
    const int blocks[] = {0, 11, 10, 10};
    for (int type = 1; type < VTQTypeCount; ++type) {
        ASSERT_NE(TVTQDeviceDescriptionList::GetTypeRegisterTable(type), nullptr);
        EXPECT_EQ(TVTQDeviceDescriptionList::GetTypeRegisterTable(type)->size(), sizes[type]) << type;
        EXPECT_EQ(TVTQDeviceDescriptionList::GetTypeBlockTable(type)->size(), blocks[type]) << type;
    }
    // Type 0 and types outside the range have no table even while the others are built.
    for (const int type : {0, 4, -1}) {
        EXPECT_EQ(TVTQDeviceDescriptionList::GetTypeRegisterTable(type), nullptr);
        EXPECT_EQ(TVTQDeviceDescriptionList::GetTypeBlockTable(type), nullptr);
    }
    ReleaseVTQRegisterTables();
    EXPECT_EQ(TVTQDeviceDescriptionList::GetTypeBlockTable(1), nullptr);
}

TEST_F(VTQListTest, ADigitalModuleWithIDOneHasExactlyItsRegisters) {
    const TVTQDeviceDescription* module = FList->AddDescription("M", 1, 1, nullptr);
    QStringList expected;
    // The comparison is exact, so these calls must follow the order of the type's blocks. The gaps
    // in the numbers, such as 10037 and 10038, must yield no description.
    AppendBlock(expected, 21, 16, "DO");
    AppendBlock(expected, 10021, 16, "DI");
    AppendBlock(expected, 10039, 1, "Error");
    AppendBlock(expected, 10040, 1, "Detect");
    AppendBlock(expected, 30021, 4, "PinRate");
    AppendBlock(expected, 30025, 4, "PinCount", 2);
    AppendBlock(expected, 30037, 1, "ErrorCount");
    AppendBlock(expected, 30038, 1, "ErrorCode");
    AppendBlock(expected, 30039, 1, "LostLinkCount");
    AppendBlock(expected, 30040, 1, "ModuleType");
    AppendBlock(expected, 40029, 8, "PO");
    const TIORegisterDescriptionArray registers = module->GetRegisterDescriptions(nullptr);
    EXPECT_EQ(Described(registers), expected);
    // Index 39 skips 32 inputs and outputs, 2 status bits, 4 pin rates and the first half of
    // PinCount1, which lands on "PinCount1 LO". Parts count from 0.
    EXPECT_EQ(registers.at(32 + 2 + 4 + 1).RegsPerValue, 2);
    EXPECT_EQ(registers.at(32 + 2 + 4 + 1).PartIndex, 1);
    EXPECT_EQ(registers.at(32 + 2 + 4 + 1).RegType, 8);
    EXPECT_EQ(FList->GetRegisterDescriptions(nullptr).size(), 58);
}

TEST_F(VTQListTest, TheKindAndRangeFormsFilterTheModulesRegisters) {
    const TVTQDeviceDescription* module = FList->AddDescription("M", 1, 1, nullptr);
    FList->AddDescription("N", 2, 3, nullptr);
    TTestRanges ranges;
    ranges.Add(30021, 30030, DT_Word, IODirIn);
    ranges.Add(1, 100, DT_Bit, IODirInOut);
    // Takes the first range alone, the ten word registers 30021 to 30030.
    const TIOAddressRestrictionRangeArray words = ranges.Array().mid(0, 1);
    // The 16 inputs plus Error and Detect, which count as digital inputs too.
    EXPECT_EQ(module->GetRegisterDescriptionsOfBroadType(tIOB_DigIn, nullptr).size(), 18);
    // An empty set of kinds means no filter, not an empty result.
    EXPECT_EQ(module->GetRegisterDescriptionsOfBroadTypes({}, nullptr).size(), 58);
    EXPECT_EQ(module->GetRegisterDescriptionsOfBroadTypes({tIOB_DigOut, tIOB_AnalogueOut}, nullptr).size(),
              24);
    // Four PinRate registers and the first six of PinCount. A range cuts registers one by one, so
    // it may end inside a block.
    EXPECT_EQ(module->GetRegisterDescriptionsInRanges(words, nullptr).size(), 10);
    EXPECT_EQ(
        module->GetRegisterDescriptionsOfBroadTypeInRanges(tIOB_AnalogueIn, ranges.Array(), nullptr).size(),
        10);
    // The bit range covers 1 to 100 but the digital inputs start at 10021, so nothing is left.
    EXPECT_EQ(
        module->GetRegisterDescriptionsOfBroadTypesInRanges({tIOB_DigIn}, ranges.Array(), nullptr).size(), 0);
    // Module M has 8 PO registers, while N has 8 AO and 8 PO.
    EXPECT_EQ(FList->GetRegisterDescriptionsOfBroadType(tIOB_AnalogueOut, nullptr).size(), 8 + 16);
    EXPECT_EQ(FList->GetRegisterDescriptionsOfBroadTypes({tIOB_DigOut}, nullptr).size(), 16 + 8);
    EXPECT_EQ(FList->GetRegisterDescriptionsOfBroadTypeInRanges(tIOB_DigOut, ranges.Array(), nullptr).size(),
              16 + 8);
    EXPECT_EQ(Described(FList->GetRegisterDescriptionsOfBroadTypesInRanges({}, words, nullptr)).first(),
              QStringLiteral("30021/30001:PinRate1|M.PinRate1"));
}

TEST_F(VTQListTest, FullNamesAndTheUserNameOverride) {
    const TVTQDeviceDescription* module = FList->AddDescription("EXP_IO_1", 1, 1, nullptr);
    TNameSource names;
    names.Names.insert(23, "Valve");
    const TIORegisterDescriptionArray outputs =
        module->GetRegisterDescriptionsOfBroadType(tIOB_DigOut, &names);
    // Only register 23 has a user name, and it replaces the whole "EXP_IO_1.DO3". The default name
    // stays the short "DO3".
    EXPECT_EQ(Described(outputs.mid(1, 3)),
              (QStringList{"22/2:DO2|EXP_IO_1.DO2", "23/3:DO3|Valve", "24/4:DO4|EXP_IO_1.DO4"}));
    EXPECT_EQ(module->GetRegisterFullName(23), QStringLiteral("EXP_IO_1.DO3"));
    // 41 belongs to the next module. 37 is within this module's span, but its outputs end at 36.
    EXPECT_EQ(module->GetRegisterFullName(41), QString());
    EXPECT_EQ(module->GetRegisterFullName(37), QString());
    const TIORegisterDescription single = module->GetRegisterDescription(23);
    EXPECT_EQ(single.Register, 23);
    EXPECT_EQ(single.LocalRegister, 3);
    EXPECT_EQ(single.Name, QStringLiteral("EXP_IO_1.DO3"));
    // A single description carries the full name as its default name, unlike the array forms,
    // which give the short one.
    EXPECT_EQ(single.DefaultName, QStringLiteral("EXP_IO_1.DO3"));
    EXPECT_EQ(module->GetRegisterDescription(45).Register, -1);
    EXPECT_EQ(module->GetRegisterDescription(45).Name, QString());
    EXPECT_EQ(FList->GetRegisterDescription(23).Name, QStringLiteral("EXP_IO_1.DO3"));
    // Register 43 belongs to ID 2, and no such module is in the list, so the result has register
    // -1.
    EXPECT_EQ(FList->GetRegisterDescription(43).Register, -1);
    EXPECT_EQ(module->GetModuleRegisterType(30005), 8);
    // Takes the module's own numbers. 30013 lies in the gap after PinCount, which ends at 30012,
    // and still gets a type code.
    EXPECT_EQ(module->GetModuleRegisterType(30013), 29);
    EXPECT_EQ(module->RegisterImageIndex(30025), 3);
    EXPECT_EQ(module->RegisterImageIndex(21), 2);
}

TEST_F(VTQListTest, NamesAreCaseSensitiveButFullNameLookupsAreNot) {
    TVTQDeviceDescription* upper = FList->AddDescription("Exp", 1, 1, nullptr);
    TVTQDeviceDescription* lower = FList->AddDescription("exp", 2, 2, nullptr);
    const struct {
        const char* Name;
        int Register;
    } cases[] = {{"exp.do1", 21},  {"EXP.DO1", 21}, {"exp.AI1", 30041}, {"exp.", -1},
                 {"exp.DO17", -1}, {"Exp", -1},     {"other.DO1", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FList->UnitRegisterOfName(c.Name), c.Register) << c.Name;
    // Asked directly, a module searches only its own registers, so the answer is 41 and not 21.
    EXPECT_EQ(lower->UnitRegisterOfName("exp.do1"), 41);
    // A register may keep its own name, but another register of the module may not take it.
    EXPECT_TRUE(upper->IsRegisterNameFree("Exp.DO1", 21));
    EXPECT_FALSE(upper->IsRegisterNameFree("exp.do1", 22));
    EXPECT_TRUE(upper->IsRegisterNameFree("Exp.Nothing", 22));
    EXPECT_TRUE(upper->IsRegisterNameFree("Other", 22));
    // The list also checks the other modules: DO1 of the second module has the same full name when
    // case is ignored, so 21 is refused. PinRate1 exists only in the first module and passes.
    EXPECT_FALSE(FList->IsRegisterNameFree("exp.do1", 21));
    EXPECT_TRUE(FList->IsRegisterNameFree("exp.PinRate1", 30021));
    EXPECT_FALSE(FList->IsRegisterNameFree("exp.PO1", 40029));
}

TEST(VTQTables, ModuleRegistersOfATypeByName) {
    BuildVTQRegisterTables();
    // Needs the tables but no list or module. The result is in the module's own numbering, before
    // any shift by ID.
    EXPECT_EQ(TVTQDeviceDescriptionList::ModuleRegisterOfTypeName("pincount1 lo", 1), 30006);
    EXPECT_EQ(TVTQDeviceDescriptionList::ModuleRegisterOfTypeName("AI3", 2), 30003);
    EXPECT_EQ(TVTQDeviceDescriptionList::ModuleRegisterOfTypeName("AI3", 1), -1);
    EXPECT_EQ(TVTQDeviceDescriptionList::ModuleRegisterOfTypeName("DO1", 0), -1);
    EXPECT_EQ(TVTQDeviceDescriptionList::ModuleRegisterOfTypeName("ao8", 3), 40008);
    ReleaseVTQRegisterTables();
}

TEST(VTQTables, RegistersInASpanTakeWholeBlocksWithShortNames) {
    BuildVTQRegisterTables();
    // The arguments are ID 2, type 1 and the span in module numbers. Four PinRate and eight
    // PinCount registers fit, and the unit numbers are 40 higher. No module is involved, so the
    // name has no prefix.
    const QStringList registers =
        Described(TVTQDeviceDescriptionList::GetTypeRegistersInSpan(2, 1, 30001, 30012));
    ASSERT_EQ(registers.size(), 12);
    EXPECT_EQ(registers.first(), QStringLiteral("30041/30001:PinRate1|PinRate1"));
    EXPECT_EQ(registers.last(), QStringLiteral("30052/30012:PinCount4 LO|PinCount4 LO"));
    // The span lies inside the PinRate block 30001 to 30004 but does not cover it, so the block is
    // left out altogether.
    EXPECT_TRUE(TVTQDeviceDescriptionList::GetTypeRegistersInSpan(2, 1, 30002, 30004).isEmpty());
    EXPECT_TRUE(TVTQDeviceDescriptionList::GetTypeRegistersInSpan(2, 0, 1, 50000).isEmpty());
    ReleaseVTQRegisterTables();
}

TEST_F(VTQListTest, IOBlocksFollowTheTypesBlocksInUnitNumbering) {
    const TVTQDeviceDescription* module = FList->AddDescription("AO", 2, 3, nullptr);
    QStringList blocks;
    for (const TIOBlockRecord& block : module->GetIOBlockRecords()) {
        EXPECT_FALSE(block.Custom);
        EXPECT_TRUE(block.Values.isEmpty());
        blocks.append(QStringLiteral("%1 %2 %3").arg(block.Description).arg(block.Address).arg(block.Count));
    }
    // ID 2 shifts each address by 40. The AO entry is the type's own block and only happens to
    // share the module's name.
    EXPECT_EQ(blocks, (QStringList{"DO 41 8", "DI 10041 8", "Error 10059 1", "Detect 10060 1",
                                   "ErrorCount 30057 1", "ErrorCode 30058 1", "LostLinkCount 30059 1",
                                   "ModuleType 30060 1", "AO 40041 8", "PO 40049 8"}));
    EXPECT_EQ(module->GetBlockDescriptions().size(), 10);
    // A module of type 0 may be in the list, but it has no blocks.
    EXPECT_TRUE(FList->AddDescription("None", 3, 0, nullptr)->GetIOBlockRecords().isEmpty());
}

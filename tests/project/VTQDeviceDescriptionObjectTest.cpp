#include "project/VTQDeviceDescriptionObject.h"

#include "IOListTestSupport.h"

#include "objectmodel/IntegerFields.h"
#include "objectmodel/TextFields.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

class VTQListTest : public testing::Test {
protected:
    VTQListTest()
        : FUnit(TObjectBasic::Build<TIOTestParent>()),
          FList(TObjectBasic::BuildWithParent<TVTQDeviceDescriptionList>(FUnit.get())) {
        FList->AttachChildXML(&FDocument, FDocument.Unit());
    }

    // Descriptions named after their IDs, of type 1.
    void AddModules(std::initializer_list<int> ids) {
        for (const int id : ids)
            FList->AddDescription(TVTQDeviceDescriptionList::DefaultNamePrefix() + QString::number(id), id, 1,
                                  nullptr);
    }

    TIOTestDocument FDocument;
    std::unique_ptr<TIOTestParent> FUnit;
    std::unique_ptr<TVTQDeviceDescriptionList> FList;
};

} // namespace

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
    auto description = TObjectBasic::BuildWithParent<TVTQDeviceDescription>(FList.get());
    EXPECT_EQ(description->GetName(), QString());
    EXPECT_EQ(description->GetDeviceID(), 1);
    EXPECT_EQ(description->GetDeviceType(), 0);
    EXPECT_EQ(description->GetDeviceTypeText(), QString());
    EXPECT_EQ(description->DeviceIDField()->Maximum(), 255);
    EXPECT_EQ(description->DeviceTypeField()->Maximum(), 3);
    for (TFieldDynamic* field : {static_cast<TFieldDynamic*>(description->NameField()),
                                 static_cast<TFieldDynamic*>(description->DeviceIDField()),
                                 static_cast<TFieldDynamic*>(description->DeviceTypeField())})
        EXPECT_FALSE(field->IsInCfg()) << field->FieldName().toStdString();
}

TEST_F(VTQListTest, FreeDeviceIDIsTheSmallestUnusedUpToTwentyFour) {
    AddModules({1, 2, 4});
    EXPECT_EQ(FList->FreeDeviceID(), 3);
    EXPECT_EQ(FList->DeviceIDs(), (TIntegerArray{1, 2, 4}));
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
    EXPECT_TRUE(FList->IsNameFree("EXP", nullptr));
    EXPECT_TRUE(lower->IsNameFree("exp"));
    EXPECT_FALSE(lower->IsNameFree("Exp"));
    EXPECT_FALSE(FList->IsDeviceIDFree(2, nullptr));
    EXPECT_TRUE(lower->IsDeviceIDFree(2));
    EXPECT_FALSE(lower->IsDeviceIDFree(1));
    auto loose = TObjectBasic::Build<TVTQDeviceDescription>();
    EXPECT_TRUE(loose->IsNameFree("Exp"));
    EXPECT_TRUE(loose->IsDeviceIDFree(1));
}

TEST_F(VTQListTest, ModulesAreFoundByIDAndRegister) {
    AddModules({2, 24});
    EXPECT_EQ(FList->DescriptionByID(24), FList->DescriptionAt(1));
    EXPECT_EQ(FList->DescriptionByID(3), nullptr);
    EXPECT_EQ(FList->DescriptionAt(2), nullptr);
    EXPECT_EQ(FList->DescriptionOfRegister(481), FList->DescriptionAt(1));
    EXPECT_EQ(FList->DescriptionOfRegister(30041), FList->DescriptionAt(0));
    EXPECT_EQ(FList->DescriptionOfRegister(21), nullptr);
    EXPECT_EQ(FList->DescriptionOfRegister(20), nullptr);
    const TVTQDeviceDescription* module = FList->DescriptionAt(1);
    EXPECT_EQ(module->ToUnitRegister(30001), 30481);
    EXPECT_EQ(module->ToModuleRegister(30481), 30001);
}

TEST_F(VTQListTest, DescriptionsLiveInTheProjectFileAndComeBack) {
    AddModules({1});
    FList->AddDescription("Pumps", 30, 3, nullptr);
    EXPECT_EQ(FDocument.UnitXml(), "<Unit><VTQs>"
                                   "<tr d=\"N\"><Name>EXP_IO_1</Name><DeviceID>1</DeviceID>"
                                   "<DeviceType>1</DeviceType></tr>"
                                   "<tr d=\"N\"><Name>Pumps</Name><DeviceID>30</DeviceID>"
                                   "<DeviceType>3</DeviceType></tr></VTQs></Unit>");

    auto reloaded = TObjectBasic::BuildWithParent<TVTQDeviceDescriptionList>(FUnit.get());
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
    FList->MoveItems(1, 1, 0);
    FList->DescriptionAt(0)->NameField()->SetAsString("First");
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
    second->RegisterView(&sender);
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
    for (const TViewNotification& record : sender.Records)
        EXPECT_NE(record.Kind, vnValueChanged);
    ASSERT_FALSE(listView.Records.empty());
    const TViewNotification& changed = listView.Records.back();
    EXPECT_EQ(changed.Kind, vnListItemChanged);
    EXPECT_EQ(changed.Obj, FList.get());
    EXPECT_EQ(changed.Data, second);
    EXPECT_EQ(changed.Index, 1);
    EXPECT_EQ(changed.Value, -1);
    ASSERT_EQ(FUnit->Handled.size(), 1u);
    EXPECT_EQ(FUnit->Handled[0].Kind, vnIODescriptionChanged);
    EXPECT_EQ(FUnit->Handled[0].Obj, FList.get());
    EXPECT_EQ(FUnit->Handled[0].Data, second);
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
    other->AddDescription("Old", 9, 3, nullptr);

    FList->CopyTo(*other);

    ASSERT_EQ(other->Count(), 2);
    for (int i = 0; i < 2; ++i) {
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

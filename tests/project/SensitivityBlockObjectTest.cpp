/*
 * Exercises the list of sensitivity blocks, each a first register, a count and a sensitivity, from
 * the overlap rule up to storage. Blocks enter the list through defaults, direct adds, a form, the
 * project document or the module's configuration table, and the tests compare the list as short
 * texts after each route. The fixture ties one list to a document and a recording view, so a test
 * can see what was stored and who was told. Tests that need a second list build it on the same
 * unit.
 */
#include "project/SensitivityBlockObject.h"

#include "UnitTablesTestSupport.h"

#include "foundation/Exceptions.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"
#include "project/IOCommon.h"
#include "project/UpdateFailureObject.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SensitivityBlocksTest : public UnitTablesTest {
protected:
    SensitivityBlocksTest() : FList(TObjectBasic::BuildWithParent<TSensitivityBlocks>(FUnit.get())) {
        FList->AttachChildXML(&FDocument, FDocument.Unit());
        FList->RegisterView(&FView);
    }
    // The view is taken off in the destructor body, while FList still exists; the members are
    // destroyed only after the body ends.
    ~SensitivityBlocksTest() override { FList->UnregisterView(&FView); }

    // "<first>x<count>=<sensitivity>" of each block.
    static QStringList Blocks(const TSensitivityBlocks& list) {
        QStringList texts;
        for (int i = 0; i < list.Count(); ++i) {
            const TSensitivityBlock* block = list.BlockAt(i);
            texts.append(QStringLiteral("%1x%2=%3")
                             .arg(block->GetFirstRegister())
                             .arg(block->GetCount())
                             .arg(block->GetSensitivity()));
        }
        return texts;
    }
    std::unique_ptr<TSensitivityBlocks> FList;
};

const QString DefaultTable =
    QStringLiteral("<table name=\"Sensitivity\" lock=\"replace\" ncols=\"3\" maxrows=\"50\">"
                   "<tr><val>30001</val><val>12</val><val>1000</val></tr>"
                   "<tr><val>38001</val><val>24</val><val>0.5</val></tr></table>");

} // namespace

// One rule for both tables: the block (first, count) against the other block.
TEST(RegisterBlockOverlap, OneRuleForBothTables) {
    // A block covers first up to first + count - 1. So 30001x12 ends at 30012: a block at 30013
    // only touches it, one at 30012 shares a register, and 29990x12 reaches 30001 while 29990x11
    // stops at 30000. A count of 0 or less covers nothing, on whichever side it stands.
    const struct {
        int First, Count, OtherFirst, OtherCount;
        bool Overlap;
    } cases[] = {
        {30001, 12, 30013, 5, false},  {30001, 12, 30012, 1, true},  {30001, 12, 29990, 12, true},
        {30001, 12, 29990, 11, false}, {30001, 12, 30001, 0, false}, {30001, 0, 30001, 12, false},
        {30001, 12, 30001, -1, false}, {1, 8, 9, 8, false},          {1, 8, 8, 1, true},
        {9, 8, 1, 8, false},           {8, 1, 1, 8, true},           {40001, 2, 40001, 2, true},
    };
    auto sensitivity = TObjectBasic::BuildWithParent<TSensitivityBlock>(nullptr);
    auto failure = TObjectBasic::BuildWithParent<TUpdateFailure>(nullptr);
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.First) + "x" + std::to_string(c.Count) + " against " +
                                  std::to_string(c.OtherFirst) + "x" + std::to_string(c.OtherCount);
        EXPECT_EQ(RegisterBlocksOverlap(c.First, c.Count, c.OtherFirst, c.OtherCount), c.Overlap) << label;
        sensitivity->SetFirstRegister(c.First);
        sensitivity->SetCount(c.Count);
        EXPECT_EQ(sensitivity->NoOverlap(c.OtherFirst, c.OtherCount), !c.Overlap) << label;
        // The row whose own count is 0 is tried only on the function and the sensitivity block.
        // Rows where the other count is 0 or -1 still come through here.
        if (c.Count > 0) {
            failure->SetAddress(c.First);
            failure->SetCount(c.Count);
            EXPECT_EQ(failure->NoOverlap(c.OtherFirst, c.OtherCount), !c.Overlap) << label;
        }
    }
}

TEST_F(SensitivityBlocksTest, ANewListIsEmptyAndItsBlocksStartAtZero) {
    EXPECT_EQ(FList->Count(), 0);
    EXPECT_EQ(FList->MaxCount(), 50);
    // Building a block with the list as its parent sets the owner but does not insert it, so the
    // list still reads as empty below.
    auto block = TObjectBasic::BuildWithParent<TSensitivityBlock>(FList.get());
    EXPECT_EQ(block->GetOwnerList(), FList.get());
    EXPECT_EQ(block->FirstRegisterField()->FieldName(), "RegLocal");
    EXPECT_EQ(block->FirstRegisterField()->Maximum(), 65535);
    EXPECT_EQ(block->SensitivityField()->Maximum(), 100000);
    EXPECT_EQ(Blocks(*FList), QStringList());
    EXPECT_EQ(block->GetFirstRegister() + block->GetCount(), 0);
    EXPECT_EQ(block->GetSensitivity(), 0.0);
}

TEST_F(SensitivityBlocksTest, DefaultsGoOnlyIntoAnEmptyList) {
    // The result tells whether the defaults went in: true for the empty list, false for the second
    // call, which finds two blocks and leaves them alone.
    EXPECT_TRUE(FList->LoadInitialData());
    EXPECT_EQ(Blocks(*FList), QStringList({"30001x12=1000", "38001x24=0.5"}));
    EXPECT_FALSE(FList->LoadInitialData());
    FList->EnsureDefaults();
    EXPECT_EQ(FList->Count(), 2);

    auto other = TObjectBasic::BuildWithParent<TSensitivityBlocks>(FUnit.get());
    // One block of its own is enough to keep the defaults out, both through InitNew and through
    // EnsureDefaults.
    other->AddBlock(30005, 2, 7);
    other->InitNew();
    other->EnsureDefaults();
    EXPECT_EQ(Blocks(*other), QStringList({"30005x2=7"}));
}

TEST_F(SensitivityBlocksTest, CountZeroNeverOverlapsAndABlockIsNotCheckedAgainstItself) {
    FList->EnsureDefaults();
    // Accepted although 30001 already belongs to the first default block, because a count of 0
    // takes no register.
    TSensitivityBlock* zero = FList->AddBlock(30001, 0, 5);
    EXPECT_EQ(FList->Count(), 3);
    TSensitivityBlock* first = FList->BlockAt(0);
    // The block passed first is left out of the search, and the zero-count block at the same
    // register does not count either, hence -1. Without that exclusion the SetBlock call below,
    // which keeps the range and changes only the sensitivity, would collide with itself.
    EXPECT_EQ(FList->FindOverlap(first, 30001, 12), -1);
    first->SetBlock(nullptr, 30001, 12, 2000);
    EXPECT_EQ(first->GetSensitivity(), 2000.0);
    // With no block to leave out, every block is a candidate: 30005 lies in 30001..30012, so the
    // index is 0.
    EXPECT_EQ(FList->FindOverlap(nullptr, 30005, 1), 0);
    // 38001x24 ends at 38024, so the search hits its very last register.
    EXPECT_EQ(FList->FindOverlap(zero, 38024, 5), 1);
}

TEST_F(SensitivityBlocksTest, RefusalsChangeNothingAndFreeTheNewBlock) {
    FList->EnsureDefaults();
    // Records left from filling the list are dropped, so that any record found at the end must
    // come from a refused call.
    FView.Records.clear();
    const QByteArray before = FDocument.SaveToBytes();
    TSensitivityBlock* first = FList->BlockAt(0);
    try {
        // 38010 lies in the second block, 38001..38024. FindOverlap counts from 0 but the message
        // counts from 1, so index 1 is reported as number 2.
        first->SetBlock(nullptr, 38010, 2, 5);
        FAIL() << "no overlap reported";
    } catch (const ESensOverlap& e) {
        EXPECT_EQ(QString(e.Message()), "This Sensitivity block overlaps with block number 2");
    }
    EXPECT_THROW(FList->AddBlock(30005, 1, 5), ESensOverlap);
    try {
        // The range 29999..30001 starts below the first block and meets it only in its last
        // register.
        FList->AddBlockAndSave(nullptr, 29999, 3, 5);
        FAIL() << "no overlap reported";
    } catch (const ESensOverlap& e) {
        EXPECT_EQ(QString(e.Message()), "This Sensitivity block overlaps with block number 1");
    }
    EXPECT_EQ(Blocks(*FList), QStringList({"30001x12=1000", "38001x24=0.5"}));
    EXPECT_EQ(FDocument.SaveToBytes(), before);
    EXPECT_TRUE(FView.Records.empty());
}

TEST_F(SensitivityBlocksTest, TheFiftyFirstBlockIsRefusedBeforeAnyForm) {
    FList->SetAddFormClass(&TCountedFormProbe::ClassRef());
    FList->EnsureDefaults();
    // Two defaults and 48 more make the full 50. The starts are ten registers apart and each block
    // takes two, so none of these adds can be refused for an overlap.
    for (int i = 0; i < 48; ++i)
        FList->AddBlock(40001 + 10 * i, 2, 1);
    TObjectArray objects;
    try {
        FList->AddViaForm(nullptr, objects);
        FAIL() << "the full list accepted a form";
    } catch (const ESensBLimit& e) {
        EXPECT_EQ(QString(e.Message()), "No more than '50' Sensitivity Blocks maybe created");
    }
    EXPECT_EQ(TCountedFormProbe::Requests, 0);
    // Index 49 is the last of the 50 blocks; removing it makes room, and the next request gets as
    // far as the form.
    FList->DeleteAt(nullptr, 49, false);
    EXPECT_EQ(FList->AddViaForm(nullptr, objects), 0);
    EXPECT_EQ(TCountedFormProbe::Requests, 1);
}

TEST_F(SensitivityBlocksTest, AddingAndSettingSaveAndTellTheViews) {
    FList->EnsureDefaults();
    // Writes the default rows first; this plain save is not counted as a modification, as the
    // counts further down show.
    FList->SaveToProject(true, false);
    TSensitivityBlock* added = FList->AddBlockAndSave(nullptr, 40001, 4, 12.5);
    EXPECT_EQ(WithoutModTags(FDocument.UnitXml()),
              "<Unit><KAVROMesh><Sensitivity>"
              "<tr><FirstRegister>30001</FirstRegister><Count>12</Count><Sensitivity>1000</Sensitivity></tr>"
              "<tr><FirstRegister>38001</FirstRegister><Count>24</Count><Sensitivity>0.5</Sensitivity></tr>"
              "<tr><FirstRegister>40001</FirstRegister><Count>4</Count><Sensitivity>12.5</Sensitivity></tr>"
              "</Sensitivity></KAVROMesh></Unit>");
    EXPECT_EQ(Modifications(), 1);
    // An ASSERT, because the lines below index the first record and must not run when there is
    // none.
    ASSERT_EQ(FView.OfKind(vnListItemAdded).size(), 1u);
    EXPECT_EQ(FView.OfKind(vnListItemAdded)[0].Data, added);
    EXPECT_EQ(FView.OfKind(vnListItemAdded)[0].Index, 2);
    // Passing the view as the sender keeps it from being told of its own change, while the block
    // is still added and saved.
    FList->AddBlockAndSave(&FView, 40011, 1, 1);
    EXPECT_EQ(FView.OfKind(vnListItemAdded).size(), 1u) << "the sender is not told";

    TRecordingIOView blockView;
    added->RegisterView(&blockView);
    added->SetBlock(&blockView, 40005, 2, 3);
    EXPECT_TRUE(blockView.OfKind(vnValueChanged).empty());
    // Same values as the call before, yet the view is told this time: the notice depends on the
    // sender, not on whether a value differs.
    added->SetBlock(nullptr, 40005, 2, 3);
    // The view is a local and the ASSERT below can leave the test early, so it has to come off the
    // block before that.
    added->UnregisterView(&blockView);
    ASSERT_EQ(blockView.OfKind(vnValueChanged).size(), 1u);
    // The record names the list as its object, although the view was registered on the block.
    EXPECT_EQ(blockView.OfKind(vnValueChanged)[0].Obj, FList.get());
    // Two adds and two SetBlock calls, each counted once, including the SetBlock that changed
    // nothing.
    EXPECT_EQ(Modifications(), 4);
    EXPECT_NE(WithoutModTags(FDocument.UnitXml())
                  .find("<FirstRegister>40005</FirstRegister><Count>2</Count>"
                        "<Sensitivity>3</Sensitivity>"),
              std::string::npos);
}

TEST_F(SensitivityBlocksTest, ProjectRoundTripsInBothLayouts) {
    const struct {
        const char* Group;
        const char* Tag;
    } layouts[] = {{"KAVROMesh", "Sensitivity"}, {"KAVROProtocol", "SensitivityBlocks"}};
    for (const auto& layout : layouts) {
        TIOTestDocument document;
        auto list = TObjectBasic::BuildWithParent<TSensitivityBlocks>(FUnit.get());
        list->SetPlacement(layout.Group, layout.Tag);
        list->AttachChildXML(&document, document.Unit());
        list->EnsureDefaults();
        list->AddBlock(40001, 3, 0.125);
        list->SaveToProject(true, false);
        const std::string xml = document.UnitXml();
        // rfind with position 0 can match only at the very start, so this is a prefix test and 0
        // means it holds.
        EXPECT_EQ(xml.rfind(std::string("<Unit><") + layout.Group + "><" + layout.Tag + "><tr>", 0), 0u)
            << xml;

        auto loaded = TObjectBasic::BuildWithParent<TSensitivityBlocks>(FUnit.get());
        loaded->SetPlacement(layout.Group, layout.Tag);
        // A block that is not in the document; it must be gone after loading, which shows that
        // loading replaces the list instead of adding to it.
        loaded->AddBlock(1, 1, 1);
        loaded->AttachChildXML(&document, document.Unit());
        loaded->LoadFromProject(true);
        EXPECT_EQ(Blocks(*loaded), QStringList({"30001x12=1000", "38001x24=0.5", "40001x3=0.125"}));
        loaded->SaveToProject(true, false);
        EXPECT_EQ(document.UnitXml(), xml) << "saving again rewrites the same rows";
    }
}

TEST_F(SensitivityBlocksTest, TheModuleTableIsRewrittenWholeBesideUnknownSiblings) {
    FList->EnsureDefaults();
    // The group already holds a table and an item that the list does not know. Both must stay,
    // with the new table placed after them.
    TTablesConfigDocument config(
        QStringLiteral("<group name=\"D8Config\"><group name=\"KAVROMesh\">"
                       "<table name=\"ReadMapping\"/><item name=\"x\"><val>1</val></item>"
                       "</group></group>"));
    FList->WriteCfgContent(&config, config.Root(), true, FFormat);
    const std::string once = config.RootXml();
    EXPECT_EQ(once, ("<group name=\"D8Config\"><group name=\"KAVROMesh\"><table name=\"ReadMapping\"/>"
                     "<item name=\"x\"><val>1</val></item>" +
                     DefaultTable + "</group></group>")
                        .toStdString());
    // A second write has to replace the table of the first one, not append another beside it.
    FList->WriteCfgContent(&config, config.Root(), true, FFormat);
    EXPECT_EQ(config.RootXml(), once);

    TTablesConfigDocument fresh;
    auto older = TObjectBasic::BuildWithParent<TSensitivityBlocks>(FUnit.get());
    // The placement moves the table to another group, which is created here because the document
    // has none. The tag does not reach this format: the table is still named Sensitivity, while
    // the project file uses SensitivityBlocks.
    older->SetPlacement("KAVROProtocol", "SensitivityBlocks");
    older->AddBlock(30001, 1, 0.001);
    older->WriteCfgContent(&fresh, fresh.Root(), true, FFormat);
    EXPECT_EQ(fresh.RootXml(),
              "<group name=\"D8Config\"><group name=\"KAVROProtocol\">"
              "<table name=\"Sensitivity\" lock=\"replace\" ncols=\"3\" maxrows=\"50\">"
              "<tr><val>30001</val><val>1</val><val>0.001</val></tr></table></group></group>");
}

TEST_F(SensitivityBlocksTest, ReadingTakesTheTableOrKeepsWhatIsThere) {
    TTablesConfigDocument none;
    FList->ReadFromCfg(&none, none.Root(), true, FFormat);
    EXPECT_EQ(Blocks(*FList), QStringList({"30001x12=1000", "38001x24=0.5"}))
        << "an empty list gets the defaults";

    // With blocks present, a missing table is neither an error nor a reason to load defaults.
    auto holding = TObjectBasic::BuildWithParent<TSensitivityBlocks>(FUnit.get());
    holding->AddBlock(30005, 2, 9);
    EXPECT_NO_THROW(holding->ReadFromCfg(&none, none.Root(), true, FFormat));
    EXPECT_EQ(Blocks(*holding), QStringList({"30005x2=9"}));

    // A table that is there replaces the held block. Its second row has two values instead of
    // three, and nothing of it is taken: the block reads 0x0=0, not 30009x1.
    TTablesConfigDocument table(QStringLiteral("<group name=\"D8Config\"><group name=\"KAVROMesh\">"
                                               "<table name=\"Sensitivity\"><tr><val>30003</val><val>4</val>"
                                               "<val>250.5</val></tr><tr><val>30009</val><val>1</val></tr>"
                                               "</table></group></group>"));
    holding->ReadFromCfg(&table, table.Root(), true, FFormat);
    EXPECT_EQ(Blocks(*holding), QStringList({"30003x4=250.5", "0x0=0"}))
        << "a short row stays at the defaults";
}

// An empty table differs from a missing one: it clears the list, and the defaults do not come back
// in its place.
TEST_F(SensitivityBlocksTest, AnEmptyTableReadsAsAnEmptyList) {
    FList->EnsureDefaults();
    TTablesConfigDocument table(QStringLiteral("<group name=\"D8Config\"><group name=\"KAVROMesh\">"
                                               "<table name=\"Sensitivity\"/></group></group>"));
    FList->ReadFromCfg(&table, table.Root(), true, FFormat);
    EXPECT_EQ(FList->Count(), 0);
}

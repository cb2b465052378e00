/*
 * Exercises a unit's list of fail-safe blocks against an in-memory project document and a
 * recording view. Blocks are added through the list, and their effect is then checked in the
 * unit's XML, in the view's records and in a compact text form of each block. Other tests pass the
 * same list through the module configuration, as a table of positional cells, and through a
 * project save and load. The last test uses a logging navigator to check the tree nodes requested
 * by this list and by the sensitivity list.
 */
#include "project/UpdateFailureObject.h"

#include "UnitTablesTestSupport.h"

#include "foundation/Exceptions.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"
#include "project/ProjectNavigator.h"
#include "project/SensitivityBlockObject.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets an empty list already bound to the unit's XML and watched by the view, so an add
// shows up in both without further setup.
class UpdateFailuresTest : public UnitTablesTest {
protected:
    UpdateFailuresTest() : FList(TObjectBasic::BuildWithParent<TUpdateFailures>(FUnit.get())) {
        FList->AttachChildXML(&FDocument, FDocument.Unit());
        FList->RegisterView(&FView);
    }
    // The destructor body runs before members are destroyed, so FList is still alive here and the
    // view is detached before the list goes away.
    ~UpdateFailuresTest() override { FList->UnregisterView(&FView); }

    // "<address>x<count> t<timeout> s<startup><i|-> f<fail><v|->" of each block.
    static QStringList Blocks(const TUpdateFailures& list) {
        QStringList texts;
        for (int i = 0; i < list.Count(); ++i) {
            const TUpdateFailure* b = list.BlockAt(i);
            // The numbers are filled in from left to right. A block at 10001 with count 3, timeout
            // 20, startup state 1 with initialisation on, and fail state 0 without invalidation
            // gives "10001x3 t20 s1i f0-". Floating-point states use Qt's default format of six
            // significant digits, so larger test values would lose digits here.
            texts.append(QStringLiteral("%1x%2 t%3 s%4%5 f%6%7")
                             .arg(b->GetAddress())
                             .arg(b->GetCount())
                             .arg(b->GetTimeOut())
                             .arg(b->GetStateStartup())
                             .arg(b->GetInitialiseAtStartup() ? "i" : "-")
                             .arg(b->GetStateFail())
                             .arg(b->GetInvalidate() ? "v" : "-"));
        }
        return texts;
    }
    std::unique_ptr<TUpdateFailures> FList;
};

} // namespace

TEST_F(UpdateFailuresTest, ABlockStartsAtItsDefaultsInRowOrder) {
    // Naming the list as parent sets the block's owner but does not insert it, which is why the
    // count is still 0 at the end of this test.
    auto block = TObjectBasic::BuildWithParent<TUpdateFailure>(FList.get());
    EXPECT_EQ(block->GetOwnerList(), FList.get());
    EXPECT_EQ(block->GetAddress(), 1);
    EXPECT_EQ(block->GetCount(), 1);
    EXPECT_EQ(block->GetTimeOut(), 600);
    EXPECT_EQ(block->GetStateFail(), 0.0);
    EXPECT_FALSE(block->GetInvalidate());
    EXPECT_FALSE(block->GetInitialiseAtStartup());
    EXPECT_EQ(block->TimeOutField()->Maximum(), 172800);
    EXPECT_EQ(block->StateFailField()->Minimum(), -2147483648.0);
    QStringList names;
    QStringList tags;
    for (int i = 0; i < block->FieldList()->Count(); ++i) {
        names.append(block->FieldList()->GetField(i)->FieldName());
        tags.append(block->FieldList()->GetField(i)->XMLDBTag());
    }
    // Field order matters beyond display: the module table stores its cells without names, in this
    // same sequence. The XML tags are checked separately because some differ from the field names,
    // such as Address and FirstRegister.
    EXPECT_EQ(names, QStringList({"Address", "Count", "TimeOut", "InitialiseAtStartup", "StateStartup",
                                  "Invalidate", "StateFail"}));
    EXPECT_EQ(tags, QStringList({"FirstRegister", "Count", "TimeOut", "InitialiseAtStart", "StateStartup",
                                 "InvalidateOnFail", "StateFail"}));
    // The kind of block follows from its current address, so it changes as soon as the address
    // does: 1 and 10001 count as bit blocks, 40001 does not.
    EXPECT_TRUE(block->IsBitBlock());
    block->SetAddress(10001);
    EXPECT_TRUE(block->IsBitBlock());
    block->SetAddress(40001);
    EXPECT_FALSE(block->IsBitBlock());
    EXPECT_EQ(FList->Count(), 0) << "no default blocks";
}

TEST_F(UpdateFailuresTest, AddingWritesOneRowAndTellsTheIndex) {
    // The arguments after the timeout are fail state, startup state, invalidate, initialise. That
    // is not the row order, so the 1 passed here ends up in StateFail, the last cell, and the 0 in
    // StateStartup.
    FList->AddFailure(nullptr, 1, 8, 30, 1, 0, false, true);
    const TUpdateFailure* added = FList->AddFailure(&FView, 40001, 2, 60, 16384, 32768, false, true);
    EXPECT_EQ(WithoutModTags(FDocument.UnitXml()),
              "<Unit><UpdateFailures>"
              "<tr><FirstRegister>1</FirstRegister><Count>8</Count><TimeOut>30</TimeOut>"
              "<InitialiseAtStart>1</InitialiseAtStart><StateStartup>0</StateStartup>"
              "<InvalidateOnFail>0</InvalidateOnFail><StateFail>1</StateFail></tr>"
              "<tr><FirstRegister>40001</FirstRegister><Count>2</Count><TimeOut>60</TimeOut>"
              "<InitialiseAtStart>1</InitialiseAtStart><StateStartup>32768</StateStartup>"
              "<InvalidateOnFail>0</InvalidateOnFail><StateFail>16384</StateFail></tr>"
              "</UpdateFailures></Unit>");
    EXPECT_EQ(Modifications(), 2);
    // Both adds modify the document, but the second passes FView as its sender, so only the first
    // produces a record.
    ASSERT_EQ(FView.OfKind(vnListItemAdded).size(), 1u) << "the sender of the second is not told";
    EXPECT_EQ(FView.OfKind(vnListItemAdded)[0].Data, FList->BlockAt(0));
    EXPECT_EQ(FView.OfKind(vnListItemAdded)[0].Index, 0);
    EXPECT_EQ(added, FList->BlockAt(1));
}

// The two blocks cover 1 to 8 and 9 to 16. They touch without overlapping, so both are accepted,
// and any address from 1 to 16 is then taken.
TEST_F(UpdateFailuresTest, RefusalsChangeNothingAndFreeTheNewBlock) {
    FList->AddFailure(nullptr, 1, 8, 30, 1, 0, false, false);
    TUpdateFailure* second = FList->AddFailure(nullptr, 9, 8, 30, 0, 0, true, false);
    const QByteArray before = FDocument.SaveToBytes();
    // The setup adds have already been recorded, so the records are cleared to let the later check
    // for emptiness cover only the refused calls.
    FView.Records.clear();
    try {
        // Address 8 is the last one of the first block, so this tests the inclusive end of the
        // range. The message counts blocks from 1, so number 1 is the block at index 0.
        FList->AddFailure(nullptr, 8, 1, 5, 0, 0, false, false);
        FAIL() << "no overlap reported";
    } catch (const EUFOverlap& e) {
        EXPECT_EQ(QString(e.Message()), "This Fail Safe block overlaps with block number 1");
    }
    try {
        // Moving the second block to 5 and 6 lands inside the first. The overlap must be found
        // before any value is stored, or the block would keep part of the refused edit.
        second->SetValuesAndSave(nullptr, 5, 2, 1, 1, 1, false, true);
        FAIL() << "no overlap reported";
    } catch (const EUFOverlap& e) {
        EXPECT_EQ(QString(e.Message()), "This Fail Safe block overlaps with block number 1");
    }
    EXPECT_EQ(Blocks(*FList), QStringList({"1x8 t30 s0- f1-", "9x8 t30 s0- f0v"}));
    EXPECT_EQ(FDocument.SaveToBytes(), before);
    EXPECT_TRUE(FView.Records.empty());

    // The range stays 9 to 16, which would collide with the block's own stored range if the check
    // did not leave it out.
    second->SetValuesAndSave(nullptr, 9, 8, 45, 0, 1, true, true);
    EXPECT_EQ(Blocks(*FList)[1], "9x8 t45 s1i f0v") << "a block is not checked against itself";
}

TEST_F(UpdateFailuresTest, AFullListRefusesTheAddForm) {
    FList->SetAddFormClass(&TCountedFormProbe::ClassRef());
    // A step of 2 with a count of 2 keeps the ranges adjacent, from 40001 to 40100, so the 50 adds
    // fill the list without an overlap error.
    for (int i = 0; i < 50; ++i)
        FList->AddFailure(nullptr, 40001 + 2 * i, 2, 600, 0, 0, false, false);
    TObjectArray objects;
    try {
        FList->AddViaForm(nullptr, objects);
        FAIL() << "the full list accepted a form";
    } catch (const Exception& e) {
        EXPECT_EQ(QString(e.Message()), "Maximum of (50) items reached.");
    }
    // No form was requested, so the limit is tested before the form is created and not after the
    // user has filled it in.
    EXPECT_EQ(TCountedFormProbe::Requests, 0);
}

TEST_F(UpdateFailuresTest, TheModuleGroupIsRewrittenWhole) {
    FList->AddFailure(nullptr, 40001, 2, 30, 0, 0, true, false);
    FList->AddFailure(nullptr, 1, 4, 600, 1, 1, false, true);
    // The group starts with an unrelated Enable item and a stale one-cell row. Enable must survive
    // the write, while the old row must disappear and not be merged with the new ones.
    TTablesConfigDocument config(QStringLiteral("<group name=\"D8Config\"><group name=\"FailSafe\">"
                                                "<item name=\"Enable\"><val>1</val></item>"
                                                "<table name=\"ConfigTable\"><tr><val>7</val></tr></table>"
                                                "</group></group>"));
    FList->WriteCfgContent(&config, config.Root(), true, FFormat);
    const std::string once = config.RootXml();
    EXPECT_EQ(once,
              "<group name=\"D8Config\"><group name=\"FailSafe\"><item name=\"Enable\"><val>1</val></item>"
              "<table name=\"ConfigTable\" lock=\"replace\" ncols=\"7\" maxrows=\"50\">"
              "<tr><val>40001</val><val>2</val><val>30</val><val>0</val><val>0</val><val>1</val>"
              "<val>0</val></tr>"
              "<tr><val>1</val><val>4</val><val>600</val><val>1</val><val>1</val><val>0</val><val>1</val>"
              "</tr></table></group></group>");
    // Writing again over its own output must give identical text, with no repeated rows or
    // attributes.
    FList->WriteCfgContent(&config, config.Root(), true, FFormat);
    EXPECT_EQ(config.RootXml(), once);
}

TEST_F(UpdateFailuresTest, ReadingSkipsShortRowsAndKeepsTheListWithoutTheGroup) {
    TTablesConfigDocument none;
    FList->ReadFromCfg(&none, none.Root(), true, FFormat);
    EXPECT_EQ(FList->Count(), 0) << "a new unit's table stays empty";
    FList->AddFailure(nullptr, 40001, 1, 10, 0, 0, false, false);
    // Without the group there is nothing to read, so the existing block is kept and the list is
    // not emptied.
    FList->ReadFromCfg(&none, none.Root(), true, FFormat);
    EXPECT_EQ(Blocks(*FList), QStringList({"40001x1 t10 s0- f0-"}));

    TTablesConfigDocument table(
        QStringLiteral("<group name=\"D8Config\"><group name=\"FailSafe\"><table name=\"ConfigTable\">"
                       "<tr><val>10001</val><val>3</val><val>20</val><val>1</val><val>1</val><val>0</val>"
                       "<val>0</val></tr>"
                       "<tr><val>30001</val><val>3</val><val>20</val></tr>"
                       "<tr><val>40011</val><val>2</val><val>5</val><val>0</val><val>0</val><val>1</val>"
                       "<val>-2.5</val></tr></table></group></group>"));
    // A table that is present replaces the list, so the earlier block at 40001 goes. The 30001 row
    // has three cells out of seven and is skipped without stopping the read, so the row after it
    // still loads.
    FList->ReadFromCfg(&table, table.Root(), true, FFormat);
    EXPECT_EQ(Blocks(*FList), QStringList({"10001x3 t20 s1i f0-", "40011x2 t5 s0- f-2.5v"}));
}

TEST_F(UpdateFailuresTest, ProjectRoundTrip) {
    // Fractional and negative states, a timeout of 0 and both settings of each flag are used so
    // that a value lost or rounded on the way shows up.
    FList->AddFailure(nullptr, 40001, 2, 30, -1.5, 2.25, true, true);
    FList->AddFailure(nullptr, 1, 1, 0, 1, 0, false, false);
    const std::string xml = FDocument.UnitXml();
    auto loaded = TObjectBasic::BuildWithParent<TUpdateFailures>(FUnit.get());
    loaded->AttachChildXML(&FDocument, FDocument.Unit());
    loaded->LoadFromProject(true);
    EXPECT_EQ(Blocks(*loaded), Blocks(*FList));
    // The second list is attached to the same unit element as the first, so saving must reproduce
    // the existing rows exactly and not append a second set.
    loaded->SaveToProject(true, false);
    EXPECT_EQ(FDocument.UnitXml(), xml);
}

namespace {

// A navigator that logs the children added through the project model's interface.
class TTablesNavigator : public TProjectNavigator {
public:
    TTreeNode* AddChildNode(TTreeNode*) override { return nullptr; }
    void AttachItem(TTreeNode*, QObject*) override {}
    QObject* NodeItem(TTreeNode*) const override { return nullptr; }
    int ChildIndex(TTreeNode*, TTreeNode*) const override { return -1; }
    void SetNodeDefinition(TTreeNode*, TXMLReferenceTreeView*) override {}
    void ClearNode(TTreeNode*) override {}
    void SetNodeText(TTreeNode*, const QString&) override {}
    QObject* SetNodeItem(TTreeNode*, TObjectBase*, const QString&) override { return nullptr; }
    TTreeNode* InsertChildItem(TTreeNode*, int index, const QString& caption, TObjectBase* object,
                               const QString& itemClassName) override {
        // The three strings go into one arg call, so a percent sign in a caption would not be
        // taken as a placeholder. The index is logged as received.
        Log.append(
            QStringLiteral("%1 \"%2\" %3 %4").arg(index).arg(caption, object->ClassName(), itemClassName));
        return nullptr;
    }
    QStringList Log;
};

} // namespace

// Both lists log to one navigator, so the expected text also fixes the order of the calls. The
// null node returned by the navigator must be acceptable to both lists.
TEST_F(UpdateFailuresTest, BothTablesAddTheirNavigatorNodes) {
    TTablesNavigator navigator;
    auto sensitivity = TObjectBasic::BuildWithParent<TSensitivityBlocks>(FUnit.get());
    FList->AddNavigatorNode(nullptr, navigator, nullptr);
    sensitivity->AddNavigatorNode(nullptr, navigator, nullptr);
    EXPECT_EQ(navigator.Log,
              QStringList({"-1 \"Fail Safe Blocks\" TUpdateFailures TTreeViewUnitUpdateFailures",
                           "-1 \"Sensitivity Blocks\" TSensitivityBlocks TTreeViewUnitSensitivityBlocks"}));
}

/*
 * Checks how register associations between two units are edited as rows of a grid. A block
 * association holds a start register on each side and a count, while a gather/scatter one holds a
 * list of register pairs; each creates a grid item that turns row edits into changes of those
 * registers. The recurring rule is that one row is one value, which can take two registers, so row
 * counts and register counts differ. The last two tests put such an item into the frame, which
 * picks popup actions and opens the register selector. The frame is given a plain pointer, so it
 * has to let go of the item before the item is destroyed.
 */
#include "MappingEditorsTestSupport.h"

#include "mappings/gui/FrameViewIOAssociation.h"
#include "mappings/gui/GridViewIOAssociation.h"

#include <QAction>
#include <QMenu>

namespace {

// A block association of a writing mapping from A to B over the grid item that edits it.
struct TBlockCase {
    // Declared before Item so that it is destroyed after it, since the item edits this block.
    TIOAssociationBlock Block;
    std::unique_ptr<TIOAssociationBaseView> Item;

    // The kind and both units are set before the grid item is created from the block. Either unit
    // may be null, as the last case in this document's selector test uses.
    TBlockCase(TUnitBase* local, TUnitBase* remote) {
        Block.SetMappingKind(5);
        Block.SetLocalUnit(local);
        Block.SetRemoteUnit(remote);
        Item = Block.CreateGridItem(nullptr);
    }
};

} // namespace

TEST_F(MappingEditors, ABlockFitsByTheRegistersOfItsFirstValue) {
    // A block holds up to 64 registers here. At 40001 a value takes one, so 64 values fit and 65
    // do not; at 48001 it takes two, so 32 values fit and 33 would need 66. At 1 even 1000 values
    // fit.
    const struct {
        std::int32_t First;
        int Values;
        bool Fits;
        bool InRange; // the catalogue's floating-point range holds 20 values
    } cases[] = {{40001, 64, true, true}, {40001, 65, false, true}, {1, 1000, true, true},
                 {48001, 20, true, true}, {48001, 32, true, false}, {48001, 33, false, false}};
    for (const auto& each : cases) {
        TBlockCase block(UnitA, UnitB);
        block.Item->SetLocalRegister(0, each.First);
        block.Item->SetRemoteRegister(0, each.First);
        // Set after the registers, because the first register decides how many registers a row
        // takes.
        block.Item->SetRowCount(each.Values);
        EXPECT_EQ(block.Item->RowCount(), each.Values) << each.First;
        // GetCount is in registers, not rows, so the limit it is compared with is a number of
        // registers too.
        EXPECT_EQ(block.Item->MaxRows() >= block.Block.GetCount(), each.Fits)
            << each.First << " x " << each.Values;
        // Validity and size are separate questions: 65 values from 40001 are valid but too many,
        // while 32 floats fit in size but run past the range.
        EXPECT_EQ(block.Item->IsValid(), each.InRange) << each.First << " x " << each.Values;
    }
    TBlockCase floats(UnitA, UnitB);
    floats.Item->SetLocalRegister(0, 48001);
    floats.Item->SetRowCount(32);
    EXPECT_EQ(floats.Block.GetCount(), 64);
    // Row 31 counted from 0 starts 62 registers after the first: 48001 + 62 = 48063.
    EXPECT_EQ(floats.Item->LocalRegisterAt(31), 48063);
}

TEST_F(MappingEditors, AFloatsSecondRegisterMovesTheBlockStartBack) {
    TBlockCase block(UnitA, UnitB);
    block.Item->SetRemoteRegister(0, 48011);
    // 48002 is the second half of the float at 48001, so the start moves back by one. The two rows
    // then take four registers, and the second begins at 48003.
    block.Item->SetLocalRegister(0, 48002);
    block.Item->SetRowCount(2);
    EXPECT_EQ(block.Block.LocalRegister(), 48001);
    EXPECT_EQ(block.Block.GetCount(), 4);
    EXPECT_EQ(block.Item->LocalRegisterAt(1), 48003);
}

TEST_F(MappingEditors, ABlockOutsideTheCatalogueReportsItsRowsWithTheTypos) {
    TBlockCase block(UnitA, UnitB);
    block.Item->SetLocalRegister(0, 5000);
    block.Item->SetRemoteRegister(0, 40001);
    block.Item->SetRowCount(2);
    EXPECT_FALSE(block.Item->IsValid());
    // Hints count rows from 1, below the heading, while the register setters count from 0. The
    // first row reports its own address; the second points to the start it was derived from.
    EXPECT_EQ(block.Item->GetCellHint(1, TIOAssociationBaseView::fidLocalAddress),
              "Error:   Invalid addresss");
    EXPECT_EQ(block.Item->GetCellHint(2, TIOAssociationBaseView::fidLocalAddress),
              "Error:   Invalid start addresss");
    EXPECT_EQ(block.Item->GetCellHint(1, TIOAssociationBaseView::fidRemoteAddress), "");
    TBlockCase crossing(UnitA, UnitB);
    // The rows are 42499, 42500 and 42501. Each side starts at a valid register, yet the third row
    // may not belong to the same mapping, so the block as a whole is invalid.
    crossing.Item->SetLocalRegister(0, 42499);
    crossing.Item->SetRemoteRegister(0, 40001);
    crossing.Item->SetRowCount(3);
    EXPECT_FALSE(crossing.Item->IsValid());
    EXPECT_EQ(crossing.Item->GetCellHint(3, TIOAssociationBaseView::fidLocalName),
              "Error:   This address may not be included in this mapping");
}

TEST_F(MappingEditors, GatherScatterPairsAlignToWholeValues) {
    // Returns the association first and its item second, because a pair destroys its second member
    // first and the item must go before the association it edits.
    const auto load = [this](const TRegisterPairs& pairs) {
        auto random = std::make_unique<TIOAssociationRandom>();
        random->SetLocalUnit(UnitA);
        random->SetPairs(pairs);
        std::unique_ptr<TIOAssociationBaseView> item = random->CreateGridItem(nullptr);
        item->SetRemoteUnit(UnitB);
        return std::make_pair(std::move(random), std::move(item));
    };
    {
        auto [random, item] = load({{46001, 46011}});
        // A value at 46001 takes two registers, so the missing second pair is added, and both
        // pairs together make one row.
        EXPECT_EQ(random->Pairs(), (TRegisterPairs{{46001, 46011}, {46002, 46012}}));
        EXPECT_EQ(item->RowCount(), 1);
        EXPECT_TRUE(item->IsValid());
    }
    {
        auto [random, item] = load({{40001, 40010}, {40001, 40010}});
        // A repeated pair is kept once.
        EXPECT_EQ(random->Pairs(), (TRegisterPairs{{40001, 40010}}));
        EXPECT_EQ(item->RowCount(), 1);
    }
    {
        // The second register of a float starts its value; the pair that storing gives follows it.
        auto [random, item] = load({{48002, 40020}});
        EXPECT_EQ(random->Pairs(), (TRegisterPairs{{48001, 40019}, {48002, 40020}}));
    }
    {
        auto [random, item] = load({});
        item->SetRowCount(40);
        // The request for 40 is cut to 32. The new pairs are still unset, so the item is invalid
        // until Cleanup drops them and leaves the one pair that was filled in.
        EXPECT_EQ(random->GetCount(), 32);
        EXPECT_EQ(item->RowCount(), 32);
        EXPECT_TRUE(item->MaxRows() >= random->GetCount());
        EXPECT_FALSE(item->IsValid());
        item->SetLocalRegister(0, 40001);
        item->SetRemoteRegister(0, 40002);
        item->Cleanup();
        EXPECT_EQ(random->Pairs(), (TRegisterPairs{{40001, 40002}}));
        EXPECT_TRUE(item->IsValid());
    }
    {
        auto [random, item] = load({});
        for (int value = 0; value < 16; ++value) {
            item->AddRow();
            // Values are two registers apart, from 46001 to 46031, so 16 rows use up all 32 pairs.
            item->SetLocalRegister(value, 46001 + 2 * value);
            item->SetRemoteRegister(value, 46001 + 2 * value);
        }
        item->Cleanup();
        EXPECT_EQ(random->GetCount(), 32);
        EXPECT_EQ(item->RowCount(), 16);
    }
}

TEST_F(MappingEditors, TheAssociationsSayWhatIsNotSet) {
    TIOAssociationSingle single;
    QString message;
    // The local side is checked first, so its message comes up although neither side is set.
    EXPECT_FALSE(single.IsValid(&message));
    EXPECT_EQ(message, "Local Register Not set");
    single.SetLocalRegister(40001);
    EXPECT_FALSE(single.IsValid(&message));
    EXPECT_EQ(message, "Remote Register Not set");
    // Register 0 counts as set, so an unset register must be told apart from zero. The message
    // argument may also be left out.
    single.SetRemoteRegister(0);
    EXPECT_TRUE(single.IsValid());
}

TEST_F(MappingEditors, ThePopupFollowsTheItemAndTheCell) {
    QWidget host;
    auto* frame = TFrame_Base::MakeFrame<TFrame_ViewIOAssociation>(&host, &host);
    TBlockCase block(UnitA, UnitB);
    block.Item->SetLocalRegister(0, 40001);
    block.Item->SetRemoteRegister(0, 40001);
    block.Item->SetRowCount(3);
    frame->SetGridItem(block.Item.get());
    QMenu* popup = frame->PopupMenu_DrawGrid();
    const auto visible = [popup](const char* name) {
        return popup->findChild<QAction*>(QString::fromLatin1(name))->isVisible();
    };
    // PreparePopup takes the column first and then the row, the reverse of EditCell.
    ASSERT_TRUE(frame->PreparePopup(1, 1));
    EXPECT_TRUE(visible("Popup_Edit"));
    EXPECT_FALSE(visible("Popup_Add"));
    EXPECT_FALSE(visible("Popup_Delete"));
    // In a block only the first row's address can be edited, since the other rows follow from it.
    // Row 2 and the columns 0 and 3 therefore give no popup.
    EXPECT_FALSE(frame->PreparePopup(1, 2));
    EXPECT_FALSE(frame->PreparePopup(0, 1));
    EXPECT_FALSE(frame->PreparePopup(3, 1));

    TIOAssociationRandom random;
    random.SetLocalUnit(UnitA);
    std::unique_ptr<TIOAssociationBaseView> item = random.CreateGridItem(frame);
    frame->SetGridItem(item.get());
    // A list of pairs can grow, so it offers Add, even in a cell where there is nothing to edit.
    ASSERT_TRUE(frame->PreparePopup(0, 3));
    EXPECT_FALSE(visible("Popup_Edit"));
    EXPECT_TRUE(visible("Popup_Add"));
    EXPECT_FALSE(frame->PreparePopup(4, 1)) << "no remote unit";
    frame->AddRow();
    EXPECT_EQ(random.GetCount(), 2);
    // The item is destroyed before the host widget, so the frame must drop its pointer here.
    frame->ClearGridItem();
}

TEST_F(MappingEditors, TheFirstBlockRowEditsThroughTheSelectorWithTheSidesDirections) {
    QWidget host;
    auto* frame = TFrame_Base::MakeFrame<TFrame_ViewIOAssociation>(&host, &host);
    const struct {
        int Kind;
        int Column;
        const char* Direction;
    } cases[] = {{5, 1, "direction 0"}, {5, 4, "direction 2"}, {6, 1, "direction 2"}, {6, 4, "direction 0"}};
    for (const auto& each : cases) {
        TBlockCase block(UnitA, UnitB);
        block.Block.SetMappingKind(each.Kind);
        block.Item->SetLocalRegister(0, 40001);
        block.Item->SetRemoteRegister(0, 40001);
        block.Item->SetRowCount(2);
        frame->SetGridItem(block.Item.get());
        frame->Invalidate();
        // These members are static and outlast a case, so the recorded calls are cleared and the
        // answer is set before each edit.
        TMappingsIOSelector::Calls.clear();
        TMappingsIOSelector::Result = 1;
        TMappingsIOSelector::Selected = 30001;
        frame->EditCell(1, each.Column);
        // The selector is told the size of the block as well, 2 for two rows of one register each.
        EXPECT_EQ(TMappingsIOSelector::Calls, (QStringList{each.Direction, "count 2"})) << each.Kind;
        const bool local = each.Column == 1;
        EXPECT_EQ(local ? block.Block.LocalRegister() : block.Block.RemoteRegister(), 30001) << each.Kind;
        EXPECT_EQ(block.Item->GetFieldPrompt(1, TIOAssociationBaseView::fidLocalAddress),
                  "Press F2 to edit ...");
        EXPECT_EQ(block.Item->GetFieldPrompt(2, TIOAssociationBaseView::fidLocalAddress), "");
        // The block and its item end with this round of the loop, so the frame lets go of the item
        // first.
        frame->ClearGridItem();
    }
    // Without a remote unit the address can still be entered, but the name offers no edit prompt.
    TBlockCase alone(UnitA, nullptr);
    EXPECT_EQ(alone.Item->GetFieldPrompt(1, TIOAssociationBaseView::fidRemoteAddress),
              "Press F2 to edit ...");
    EXPECT_EQ(alone.Item->GetFieldPrompt(1, TIOAssociationBaseView::fidRemoteName), "");
}

/*
 * Checks how the I/O block grid turns register blocks into rows, cell texts, limits and editors.
 * The earlier tests need no window: they hand block records to a grid item of their own and ask it
 * for texts and positions, while a listener collects the notifications it sends. The last three
 * open the diagnostics window over the simulated module and work on the item inside it, which
 * starts with the built-in blocks. Row 0 is the header, so the first block begins at row 1.
 */
#include "comms/gui/GridViewUnitIOBlocks.h"

#include "IODiagnosticsTestSupport.h"
#include "foundation/FixedFormats.h"

#include <QApplication>
#include <QLineEdit>

namespace {

TRegReadValueState Valid(double value) {
    return {0, value};
}

// The -1 is there to be noticed: a cell that ignored a non-zero state would show a number instead
// of a mark.
TRegReadValueState NoValue(std::uint8_t state) {
    return {state, -1};
}

class IOBlockGridTest : public IODiagnosticsTest {
protected:
    void SetUp() override {
        IODiagnosticsTest::SetUp();
        // The base set-up must come first, because it creates the unit in Remote that the item is
        // built for.
        Blocks = TListViewItem::BuildForObject<TGridViewUnitZ8UZ>(nullptr, nullptr, Remote);
        Blocks->SetNotifyGridView(&Listener);
    }
    QString Text(int column, int row) const { return Blocks->CellText(column, row); }
    // One block at the address with the values.
    void OneBlock(std::int32_t address, const TRegReadValueStateArray& values, int count = -1) {
        // A negative count means as many values as were passed. An explicit count with an empty
        // array gives a block whose cells exist but have no entry yet.
        Blocks->SetBlocks(
            {{QStringLiteral("B"), address, count < 0 ? int(values.size()) : count, true, values}});
    }

    // Counts the row notifications the grid sends to its frame.
    class TListener : public QObject, public TObject, public IConfigObjView {
    public:
        // The routine receives the view as a TObject, so the cast back is valid only while the
        // item notifies this very listener. Only the kind is kept.
        TViewNotifyRoutine GetNotifyRoutine() override {
            return [](TObject* view, const TViewNotification& record) {
                static_cast<TListener*>(view)->Kinds.append(record.Kind);
            };
        }
        void NoOperation() override {}
        TViewEditMode GetEditMode() const override { return emReadOnly; }
        bool CommitFieldEdit() override { return true; }
        // Left empty, so Kinds holds just what came through the notify routine.
        void ViewNotify(const TViewNotification&) override {}
        void ParentNotify(TObject*, const TViewNotification&) override {}
        void RegisterViewedObjects() override {}
        void UnregisterViewedObjects() override {}
        void RefreshUpdating() override {}
        void LoadFromObject() override {}
        QString GetViewName() const override { return {}; }
        IConfigObjView* GetParentView() const override { return nullptr; }
        QList<std::int32_t> Kinds;
    };

    // Declared before Blocks: members are destroyed in reverse order, so the listener outlives the
    // item that points to it.
    TListener Listener;
    std::unique_ptr<TGridViewUnitZ8UZ> Blocks;
};

TEST_F(IOBlockGridTest, BlocksTakeRowsOfEightValuesBehindTheHeader) {
    // Nine values at eight a row take two rows. The layout is therefore header 0, Empty 1, Bits 2
    // and 3, Wide 4 and 5.
    Blocks->SetBlocks({{QStringLiteral("Empty"), 10001, 0, false, {}},
                       {QStringLiteral("Bits"), 1, 9, false, {}},
                       {QStringLiteral("Wide"), 46001, 9, false, {}}});
    EXPECT_EQ(Blocks->ValuesPerRow(), 8);
    EXPECT_EQ(Blocks->RowsOfBlock(0), 1) << "Count 0 still takes a row";
    EXPECT_EQ(Blocks->RowsOfBlock(1), 2);
    EXPECT_EQ(Blocks->GetRowCount(), 1 + 1 + 2 + 2);
    int kind = -1;
    int index = -1;
    int block = -1;
    EXPECT_FALSE(Blocks->CellOf(3, 0, kind, index, block)) << "the header row has no cell";
    EXPECT_FALSE(Blocks->CellOf(3, 1, kind, index, block)) << "Count 0 has no value cells";
    ASSERT_TRUE(Blocks->CellOf(2, 1, kind, index, block));
    EXPECT_EQ(kind, ckCount);
    // Row 3 is the second row of Bits and column 3 the first value column, so the cell is value 8,
    // counted from 0. Column 4 would be value 9, which a block of nine does not have.
    ASSERT_TRUE(Blocks->CellOf(3, 3, kind, index, block));
    EXPECT_EQ(std::tuple(kind, index, block), std::tuple(int(ckValue), 8, 1));
    EXPECT_FALSE(Blocks->CellOf(4, 3, kind, index, block)) << "past the ninth value";
    EXPECT_FALSE(Blocks->CellOf(3, 6, kind, index, block)) << "past the blocks";
    // A continuation row leaves the description blank and shows the address and count from its own
    // first value: 1 + 8 = 9 with 9 - 8 = 1 left, and 46001 + 8 * 2 = 46017 because a 32-bit value
    // takes two addresses.
    const QStringList secondRows{Text(0, 3), Text(1, 3), Text(2, 3), Text(1, 5), Text(2, 5)};
    EXPECT_EQ(secondRows, (QStringList{"", "9", "1", "46017", "1"})) << "+ 8, or + 16 for 32-bit values";
    QStringList captions;
    for (int column = 0; column < 11; ++column)
        captions.append(Blocks->GetColumnTitle(column, column));
    EXPECT_EQ(captions,
              (QStringList{"Description", "Address", "Count", "1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(IOBlockGridTest, TheGeneralTabHoldsTheBuiltInBlocksThenCustom) {
    QStringList blocks;
    // The order matters as well as the content: the window tests reach blocks by fixed indexes,
    // such as 1 for the digital outputs and 12 for Custom.
    for (const TIOBlockRecord& block : TGridViewUnitZ8UZ::BuiltInBlocks())
        blocks.append(QStringLiteral("%1 %2 %3%4")
                          .arg(block.Description)
                          .arg(block.Address)
                          .arg(block.Count)
                          .arg(block.Custom ? " custom" : ""));
    EXPECT_EQ(blocks, (QStringList{"Digital Inputs 10001 8", "Digital Outputs 1 8", "Pulsed Outputs 46001 4",
                                   "Pulsed Inputs 36001 4", "Analogue Inputs (mA) 38001 4",
                                   "Analogue Setpoint States (mA) 10009 4", "Analogue Inputs (V) 38017 4",
                                   "Analogue Setpoint States (V) 10017 4", "Supply Voltages (V) 38009 4",
                                   "Supply Setpoint States 10013 4", "Pulsed Input Rates (Hz) 38025 4",
                                   "Analogue Outputs 48001 2", "Custom 1 0 custom"}));
}

TEST_F(IOBlockGridTest, CellsShowValuesByTheirRangeTypeAndState) {
    struct TCase {
        const char* Name;
        std::int32_t Address;
        TRegReadValueStateArray Values;
        QStringList Texts;
    };
    // A bit register shows OFF for 0, ON for 1 and 2, and a dash for 3. Of the states without a
    // value, 1 to 4 give a dash and 5 an x. Floats get two decimals with the user's separator, and
    // -0.125 rounds away from zero to -0.13. An address without a range is shown like a float.
    const TCase cases[] = {
        {"bits", 1, {Valid(0), Valid(1), Valid(2), Valid(3)}, {"OFF", "ON", "ON", "-"}},
        {"states",
         40001,
         {NoValue(1), NoValue(2), NoValue(3), NoValue(4), NoValue(5)},
         {"-", "-", "-", "-", "x"}},
        {"words", 40001, {Valid(65535), Valid(0)}, {"65535", "0"}},
        {"dwords", 46001, {Valid(2147483647)}, {"2147483647"}},
        {"dfloats", 48001, {Valid(12.5), Valid(-0.125)}, {LocalNumber("12.50"), LocalNumber("-0.13")}},
        {"no range", 20001, {Valid(3.14159)}, {LocalNumber("3.14")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        OneBlock(c.Address, c.Values);
        QStringList texts;
        // The single block starts at row 1 and no case has more than eight values, so value i is
        // in column 3 + i.
        for (int i = 0; i < c.Values.size(); ++i)
            texts.append(Text(3 + i, 1));
        EXPECT_EQ(texts, c.Texts);
    }
    OneBlock(20001, {Valid(123456.7)});
    EXPECT_TRUE(Text(3, 1).contains('E')) << "more than 4 integer digits: scientific";
    OneBlock(1, {}, 2);
    EXPECT_EQ(Text(3, 1), "-") << "no entry before the first read";
}

TEST_F(IOBlockGridTest, AnAddressWithoutRangeIsRed) {
    bool red = false;
    OneBlock(20001, {}, 1);
    EXPECT_EQ(Blocks->CellText(1, 1, &red), "20001");
    EXPECT_TRUE(red);
    OneBlock(40001, {}, 1);
    // The flag is still true from the call before, so this also proves that CellText clears it for
    // an address with a range.
    EXPECT_EQ(Blocks->CellText(1, 1, &red), "40001");
    EXPECT_FALSE(red);
}

TEST_F(IOBlockGridTest, ValueEditorsExistOnlyForOutputRangesWithinTheirEnd) {
    struct TCase {
        const char* Name;
        std::int32_t Address;
        int Count;
        int Index;
        bool Editable;
        bool Text;
        int Max;
    };
    // An editor needs an output range and a value that lies wholly inside it. From 2999, index 1
    // is address 3000, the last one, and index 2 is 3001, outside. From 46037, index 2 would start
    // at 46037 + 2 * 2 = 46041, past 46040.
    const TCase cases[] = {
        {"bit out", 1, 8, 0, true, false, 1},
        {"word out", 40001, 8, 7, true, false, 65535},
        {"dword out", 46001, 4, 3, true, false, 2147483647},
        {"dfloat out", 48001, 2, 1, true, true, 0},
        {"bit in", 10001, 8, 0, false, false, 0},
        {"word in", 30001, 8, 0, false, false, 0},
        {"no range", 20001, 8, 0, false, false, 0},
        {"bit past Last", 2999, 4, 2, false, false, 0},
        {"bit at Last", 2999, 4, 1, true, false, 1},
        {"dword past Last", 46037, 4, 2, false, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        OneBlock(c.Address, {}, c.Count);
        bool text = false;
        // Starting at -1 makes the later check for 0 show that the call really wrote the limit.
        int minValue = -1;
        int maxValue = -1;
        const bool editable = Blocks->ValueEditable(0, c.Index, text, minValue, maxValue);
        EXPECT_EQ(editable, c.Editable);
        if (!editable)
            continue;
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(minValue, 0);
        // A text editor is not held to a whole-number maximum, so Max is not compared for it.
        if (!c.Text) {
            EXPECT_EQ(maxValue, c.Max);
        }
    }
}

TEST_F(IOBlockGridTest, TheCustomBlockFollowsItsRange) {
    Blocks->SetBlocks({TGridViewUnitZ8UZ::CustomBlock()});
    Blocks->SetCustomAddress(0, 46004);
    EXPECT_EQ(Blocks->Blocks()[0].Address, 46003) << "an even address of a 32-bit range moves down one";
    EXPECT_TRUE(Listener.Kinds.isEmpty()) << "Count 0 runs past nothing";
    // Nine values need a second row, so the row count goes from 2 to 3 and the frame is told once.
    Blocks->SetCustomCount(0, 9);
    EXPECT_EQ(Listener.Kinds, QList<std::int32_t>{vnIOGridRowCount});
    EXPECT_EQ(Blocks->GetRowCount(), 3);
    // Moving the block keeps its count only as far as the range reaches: 46035, 46037 and 46039
    // are the last three places for a 32-bit value.
    Blocks->SetCustomAddress(0, 46035);
    EXPECT_EQ(Blocks->Blocks()[0].Count, 3) << "cut at Last: (46040 - 46035) div 2 + 1";
    EXPECT_EQ(Blocks->GetRowCount(), 2);
    Blocks->SetCustomAddress(0, 2995);
    EXPECT_EQ(Blocks->Blocks()[0].Count, 3) << "fits 2995..2997";
    // The count is read only after the address has been set again, so what is checked is the
    // result of both calls together.
    Blocks->SetCustomCount(0, 9);
    Blocks->SetCustomAddress(0, 2995);
    EXPECT_EQ(Blocks->Blocks()[0].Count, 6) << "cut at Last: 3000 - 2995 + 1";
    EXPECT_EQ(Blocks->CountMaximum(0, 0), 6);
    Blocks->SetCustomAddress(0, 20001);
    EXPECT_EQ(Blocks->CountMaximum(0, 0), 200) << "no range";
    Blocks->SetCustomAddress(0, 46001);
    EXPECT_EQ(Blocks->CountMaximum(0, 0), 20);
    // The second argument is the row within the block. Row 1 starts eight values later, so its
    // maximum is 20 - 8 = 12.
    EXPECT_EQ(Blocks->CountMaximum(0, 1), 12) << "(46040 - 16 - 46001) div 2 + 1";
}

TEST_F(IOBlockGridTest, LoweringTheCountFromNineToEightRemovesARow) {
    OpenWindow();
    TGridViewUnitZ8UZ& item = Item();
    TDrawGrid& grid = Grid();
    // Custom starts with Count 0 and one row. Nine values add a second row and eight fit in one
    // again, so the grid must return to this number.
    const int rows = grid.RowCount();
    item.SetCustomCount(CustomBlockIndex, 9);
    EXPECT_EQ(grid.RowCount(), rows + 1);
    item.SetCustomCount(CustomBlockIndex, 8);
    EXPECT_EQ(grid.RowCount(), rows) << "1802 sets the grid's rows";
}

TEST_F(IOBlockGridTest, AValueEditorCoversTheRightHalfOfItsCellWithItsHint) {
    OpenWindow();
    Window->show();
    int col = 0;
    int row = 0;
    // Value 2 of the digital outputs is in column 3 + 2 = 5. Being a bit, it gets a spin editor
    // with a maximum of 1.
    ValueCell(DigitalOutputsBlock, 2, col, row);
    Frame().Frame_Table->DrawGridEditCell(col, row);
    auto* editor = Frame().findChild<TSpinEditTempZ8UZDiagnostics*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toolTip(), "Press Enter to Send");
    EXPECT_EQ(editor->MaxValue(), 1);
    const QRect cell = Grid().CellRect(col, row);
    // The cell rectangle is in viewport coordinates and the editor's geometry in those of its
    // parent, so the corner is mapped before the two are compared.
    const QPoint cellMiddle =
        Grid().viewport()->mapTo(editor->parentWidget(), cell.topLeft()) + QPoint(cell.width() / 2, 0);
    EXPECT_EQ(editor->geometry().topLeft(), cellMiddle);
    EXPECT_EQ(editor->width(), cell.width() / 2);
}

TEST_F(IOBlockGridTest, ADoubleClickOnTheCustomBlocksAddressOpensItsEditor) {
    OpenWindow();
    Window->show();
    EXPECT_TRUE(WaitUntil([this] { return CommandsStartingWith("reg-read").size() >= 12; }, 10000))
        << "the first activation reads the general tab";
    // Reading must have ended before the clicks, so that no update is still running when an editor
    // opens.
    Settle();
    const auto doubleClick = [this](int column, int row) {
        const QRect cell = Grid().CellRect(column, row);
        // The double-click handler is given only the sender, so the cell has to come from the
        // mouse press before it.
        Frame().Frame_Table->DrawGridMouseDown(Qt::LeftButton, {}, cell.center().x(), cell.center().y());
        Grid().OnDblClick(&Grid());
    };
    doubleClick(ckAddress, Item().FirstRowOfBlock(DigitalOutputsBlock));
    // This check has to precede the second double click, since findChild would find an editor
    // opened by either.
    EXPECT_EQ(Frame().findChild<TSpinEditTemp*>(), nullptr) << "a built-in block keeps its address";
    doubleClick(ckAddress, Item().FirstRowOfBlock(CustomBlockIndex));
    auto* editor = Frame().findChild<TSpinEditTemp*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(std::pair(editor->MinValue(), editor->MaxValue()), std::pair(1, 65535));
    // A value set in the editor obeys the same rule as SetCustomAddress: the even address 46004
    // becomes 46003.
    editor->SetValue(46004);
    EXPECT_EQ(Item().Blocks()[CustomBlockIndex].Address, 46003);
}

} // namespace

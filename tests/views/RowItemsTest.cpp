/*
 * Checks how row and grid items look up field ids, compare, select, sort, number and export their
 * rows, and how a self-destroying timer ends. Tests over real objects fill the list with Put and
 * then call GridItem, which loads the rows; the others use probes or a text item with fixed cells.
 * Grid rows count the heading as row 0, while result table rows start at the first object, so the
 * two differ by one. ResultNames and Numbers turn a grid into lists that can be compared after
 * each sort.
 */
#include "TableTestSupport.h"

#include "definitions/ConfigObjectTableView.h"
#include "definitions/XMLReferenceFieldView.h"
#include "views/GridViewItemObject.h"
#include "views/TimerObjects.h"

#include <QPointer>
#include <QTest>

namespace {

// A grid item without field sets whose cells are given texts.
class TTextGridItem : public TGridViewItem {
public:
    // The field id serves as the column index. QList::value returns a default for an index out of
    // range, so a missing row or column reads as empty text.
    QString GetCellText(int gridRow, int fieldId) override { return Cells.value(gridRow).value(fieldId); }
    QList<QStringList> Cells;
};

class RowItems : public TableTest {
protected:
    // The rows are loaded from FRows here. The one fixed row is the heading, which is why three
    // objects give a row count of 4.
    std::unique_ptr<TGridViewItem> GridItem(const QString& id) {
        auto item = TListViewItem::BuildForObject<TGridViewItem>(
            nullptr, View<TXMLRefGridViewDesc>("GridView", id), FRows);
        item->ReloadRows();
        item->SetFixedRowCount(1);
        return item;
    }
    // The names of the result rows in order.
    static QStringList ResultNames(const TGridViewItem& item) {
        // These are result table indexes without a heading: index 0 here is grid row 1.
        QStringList names;
        for (int i = 0; i < item.ResultTable()->Count(); ++i)
            names.append(AsObjectBase(item.ResultTable()->GetRowObject(i))->FindField("Name")->GetValueStr());
        return names;
    }
    // The texts a numbering column shows in the data rows.
    static QStringList Numbers(const TGridViewItem& item, int column) {
        QStringList numbers;
        // The definition comes from field set 0, and the column must be a numbering one, or
        // GetNumberCellText returns false and the expectation fails.
        const TXMLReferenceFieldDef* definition = item.FieldSets()->GetFieldDef(0, column);
        for (int row = 1; row < item.GetRowCount(); ++row) {
            QString text;
            EXPECT_TRUE(item.GetNumberCellText(row, definition, text));
            numbers.append(text);
        }
        return numbers;
    }
};

} // namespace

TEST_F(RowItems, ConstructionAndTheFieldIdFallbacks) {
    auto row = TRowProbe::Make({});
    EXPECT_EQ(row->TextMargin(), 5);
    EXPECT_FALSE(row->IsHeading());
    // The margin of 5 is taken off every side: 40 - 10 = 30 wide and 24 - 10 = 14 high, starting
    // at 5,5.
    EXPECT_EQ(row->GetTextRect(QRect(0, 0, 40, 24)), QRect(5, 5, 30, 14));
    // An empty table: the column is the field id, whatever the line.
    EXPECT_EQ(row->GetFieldID(0, 3), 3);
    EXPECT_EQ(row->GetFieldID(9, 2), 2);
    EXPECT_EQ(row->GetColumnCount(), 0);

    row->AddFieldID(0, 10, "a");
    row->AddFieldID(0, 11, "b");
    row->AddFieldID(2, 30, "c");
    const struct {
        int currentLine;
        int line;
        int column;
        int fieldId;
    } cases[] = {
        {0, 0, 1, 11}, {0, 2, 0, 30},  {0, 1, 0, -1}, // line 1 was made empty by line 2
        {0, 7, 0, 10}, {2, 7, 0, 30},  {5, 7, 1, 1},  // a missing line: the current one, else the column
        {0, 0, 2, -1}, {0, 0, -1, -1}, {0, -1, 1, 11},
    };
    for (const auto& c : cases) {
        row->SetLine(c.currentLine);
        EXPECT_EQ(row->GetFieldID(c.line, c.column), c.fieldId)
            << c.currentLine << ":" << c.line << ":" << c.column;
    }
    row->SetLine(0);
    EXPECT_EQ(row->GetColumnCount(), 2);
    EXPECT_EQ(row->GetLineColumnCount(2), 1);
    EXPECT_EQ(row->GetFieldIDText(2, 0), "c");
    EXPECT_EQ(row->GetFieldIDText(2, 1), "");

    // -1 means that no width is stored. The ids go in as 20, 5, 12 and must come out sorted, and
    // the second width for 20 replaces the first and adds no record.
    EXPECT_EQ(row->GetFieldColumnWidth(20), -1);
    row->SetFieldColumnWidth(20, 70);
    row->SetFieldColumnWidth(5, 30);
    row->SetFieldColumnWidth(12, 50);
    row->SetFieldColumnWidth(20, 80);
    QList<int> order;
    for (const TFieldPropertyRecord& record : row->FieldProperties())
        order.append(record.FieldID);
    EXPECT_EQ(order, QList<int>({5, 12, 20}));
    EXPECT_EQ(row->GetFieldColumnWidth(20), 80);
}

TEST_F(RowItems, HeadingsCompareEqualAndDataRowsOrdinally) {
    auto upper = TRowProbe::Make({"B"});
    auto lower = TRowProbe::Make({"a"});
    auto heading = TRowProbe::Make({"Z"}, true);
    auto otherHeading = TRowProbe::Make({"A"}, true);
    EXPECT_TRUE(heading->IsHeading());
    // By character code "B" (66) comes before "a" (97); a comparison that ignores case would
    // reverse this.
    EXPECT_LT(upper->CompareColumn(lower.get(), 0), 0);
    EXPECT_GT(lower->CompareCell(upper.get(), 0, 0), 0);
    // A heading compares equal from either side, whatever the texts, so a comparison gives no
    // reason to move it.
    EXPECT_EQ(heading->CompareColumn(lower.get(), 0), 0);
    EXPECT_EQ(lower->CompareColumn(heading.get(), 0), 0);
    EXPECT_EQ(heading->CompareColumn(otherHeading.get(), 0), 0);
}

TEST_F(RowItems, ListSelectionFollowsTheMultiSelectRules) {
    TListOfViews list;
    // Row 0 is the heading, rows 1 to 7 can be selected and row 8 cannot. release gives up the
    // unique_ptr's hold, as the list takes a plain pointer.
    list.Add(TRowProbe::Make({"h"}, true).release());
    for (int i = 1; i <= 8; ++i) {
        auto row = TRowProbe::Make({QString::number(i)});
        row->SetSelectable(i != 8);
        list.Add(row.release());
    }
    auto selected = [&list] {
        QList<int> rows;
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i)->IsSelected())
                rows.append(i);
        return rows;
    };
    EXPECT_FALSE(list.SelectOnly(0));  // the heading
    EXPECT_FALSE(list.SelectOnly(8));  // not selectable
    EXPECT_FALSE(list.SelectOnly(99)); // out of range
    EXPECT_TRUE(list.SelectOnly(7));
    // Without multi-select a range shrinks to its target and drops the earlier selection of row 7.
    EXPECT_TRUE(list.SelectRange(5)); // single select: only this one
    EXPECT_EQ(selected(), QList<int>({5}));

    list.SetMultiSelect(true);
    list.SelectOnly(7);
    // The start of a range is searched only above the target. Row 7 lies below 5, so just 5 is
    // added and 6 stays unselected.
    EXPECT_TRUE(list.SelectRange(5)); // nothing selected above: row 7 keeps its state
    EXPECT_EQ(selected(), QList<int>({5, 7}));
    EXPECT_TRUE(list.SelectRange(7)); // from the nearest selected above down to it
    EXPECT_EQ(selected(), QList<int>({5, 6, 7}));
    EXPECT_TRUE(list.ToggleSelected(6));
    EXPECT_EQ(selected(), QList<int>({5, 7}));
    // Nine items less the heading; the row that cannot be selected still counts.
    EXPECT_EQ(list.DataItemCount(), 8);
}

TEST_F(RowItems, TableTextJoinsCellsWithCommasAndRowsWithLineBreaks) {
    auto item = TListViewItem::BuildWithIndex<TTextGridItem>(nullptr, nullptr, -1, nullptr);
    item->Cells = {{"a", "b"}, {"c", "d"}};
    // The counts are set by hand because this item has no field sets to derive them from. They,
    // and not Cells, bound the output: with zero rows the text is empty although Cells is still
    // filled.
    item->SetRowCount(2);
    item->SetColumnCount(2);
    EXPECT_FALSE(item->IsHeading());
    EXPECT_EQ(item->GetTableText(0), "a,b\r\nc,d");
    item->SetRowCount(0);
    EXPECT_EQ(item->GetTableText(0), "");
}

TEST_F(RowItems, NumberedColumnsCountRowsAndRecordIndexSortRestoresListOrder) {
    // The order of insertion gives b, c and a the record indexes 1, 2 and 3.
    for (const char* name : {"b", "c", "a"})
        Put(name);
    auto item = GridItem("Numbered");
    EXPECT_TRUE(item->IsNumbered());
    EXPECT_EQ(item->FixedColCount(), 1);
    EXPECT_EQ(item->GetRowCount(), 4);
    EXPECT_EQ(item->GetColumnCount(), 3);
    EXPECT_EQ(item->GetLineCellText(0, 0, 2), "Name");
    EXPECT_EQ(item->GetLineCellText(1, 0, 2), "b");

    // Column 0 numbers the visible positions and stays 1, 2, 3 after any sort. Column 1 travels
    // with its object, so the order a, b, c shows 3, 1, 2.
    item->SortRows(0, 2, true);
    EXPECT_EQ(ResultNames(*item), QStringList({"a", "b", "c"}));
    EXPECT_EQ(Numbers(*item, 0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Numbers(*item, 1), QStringList({"3", "1", "2"}));
    item->SortRows(0, 2, false);
    EXPECT_EQ(ResultNames(*item), QStringList({"c", "b", "a"}));
    EXPECT_EQ(Numbers(*item, 0), QStringList({"1", "2", "3"}));
    item->SortRows(0, 0, true); // "RowNumber" does not sort
    EXPECT_EQ(ResultNames(*item), QStringList({"c", "b", "a"}));
    // Sorting by record index gives back the list's own order, which no sort by name could do
    // here.
    item->SortRows(0, 1, true);
    EXPECT_EQ(ResultNames(*item), QStringList({"b", "c", "a"}));
    EXPECT_EQ(Numbers(*item, 1), QStringList({"1", "2", "3"}));
    item->SortRows(5, 2, true); // no such field set
    EXPECT_EQ(ResultNames(*item), QStringList({"b", "c", "a"}));

    auto plain = GridItem("Plain");
    EXPECT_FALSE(plain->IsNumbered());
    EXPECT_EQ(plain->FixedColCount(), 0);
}

TEST_F(RowItems, TheRowScriptFiltersAndSelectionLivesInTheTableOrTheGrid) {
    for (const char* name : {"a", "b", "c"})
        Put(name);
    auto filtered = GridItem("Filtered");
    // The definition's row script leaves out "b", and the order of the others is kept.
    EXPECT_EQ(ResultNames(*filtered), QStringList({"a", "c"}));

    auto item = GridItem("Plain");
    // The object gets a second row at index 1, so the removal that follows has to take away both
    // of its rows, not just the first one found.
    EXPECT_EQ(item->AddRow(FRows->GetItem(0), 1), 1);
    item->RemoveObjectRows(FRows->GetItem(0));
    EXPECT_EQ(ResultNames(*item), QStringList({"b", "c"}));
    EXPECT_EQ(item->GetSelectedObject(), nullptr); // no grid attached, not selectable

    item->SetSelectable(true);
    // Multi-select belongs to the result table, but rows are addressed by grid row: with b and c
    // left, grid row 1 is b, the list's item 1, and grid row 2 is c.
    item->ResultTable()->SetMultiSelect(true);
    item->SelectRow(1);
    item->ToggleRowSelection(2);
    EXPECT_TRUE(item->IsRowSelected(1));
    EXPECT_TRUE(item->IsRowSelected(2));
    EXPECT_FALSE(item->IsRowSelected(0));
    EXPECT_EQ(item->GetSelectedObjects(), TObjectArray({FRows->GetItem(1), FRows->GetItem(2)}));
    item->ToggleRowSelection(1);
    EXPECT_EQ(item->GetSelectedObject(), FRows->GetItem(2));
}

TEST_F(RowItems, ASelfDestructTimerWhoseCallbackRaisesFiresOnceAndFreesItself) {
    QObject owner;
    int calls = 0;
    int data = 7;
    void* seen = nullptr;
    // QPointer turns null when its object is deleted, which lets the test see the timer free
    // itself.
    QPointer<TSelfDestructTimer> timer = TSelfDestructTimer::Create(
        &owner, true, &data,
        [&](void* d) {
            ++calls;
            seen = d;
            // The exception must not leave the timer: it is reported as one error message, and the
            // timer is still deleted.
            throw std::runtime_error("callback failed");
        },
        5);
    EXPECT_TRUE(QTest::qWaitFor([&timer] { return timer.isNull(); }, 2000));
    // Waits on after the deletion, so that a second call of the callback would show up in the
    // count.
    QTest::qWait(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &data);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error).size(), 1);

    QPointer<TSelfDestructTimer> idle = TSelfDestructTimer::Create(&owner, false, nullptr, {}, 5);
    QTest::qWait(30);
    EXPECT_FALSE(idle.isNull()); // not enabled: it waits, owned by its owner
}

#include "ViewBasesTestSupport.h"

#include "views/FrameViewGeneric.h"

namespace {

class ListQueries : public ViewBasesTest {};

} // namespace

TEST_F(ListQueries, OrderedQueriesAndTheRowSearchThatStopsAtTheFirstGreaterRow) {
    auto ordered = CreateOrderedListQuery(nullptr, FUnits, "A");
    ordered->Execute(nullptr, nullptr, nullptr);
    ASSERT_EQ(ordered->GetCount(), 3);
    EXPECT_EQ(ordered->Item(0), FUnits->Item(2));
    EXPECT_EQ(ordered->ItemFieldByIndex(0, 0)->GetValueStr(), "1");

    const struct {
        int value;
        int first;
        int row;
    } cases[] = {{1, 0, 0}, {3, 0, 2}, {2, 1, 1}, {2, 2, -1}, {0, 0, -1}, {4, 0, -1}, {3, -5, 2}, {1, 3, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(FindRowByText(ordered.get(), QString::number(c.value), c.first), c.row) << c.value;
        EXPECT_EQ(FindRowByInteger(ordered.get(), c.value, c.first), c.row) << c.value;
    }
    // Rows ascend, so a value between two rows is not looked for further.
    FUnits->Item(0)->FindField("A")->SetValueStr("2");
    ordered->Execute(nullptr, nullptr, nullptr);
    EXPECT_EQ(FindRowByInteger(ordered.get(), 2, 0), 1);
    EXPECT_EQ(FindRowByText(nullptr, "1", 0), -1);

    auto listed = CreateListQuery(nullptr, FUnits, {"A"});
    listed->Execute(nullptr, nullptr, nullptr);
    ASSERT_EQ(listed->GetCount(), 3);
    EXPECT_EQ(listed->Item(0), FUnits->Item(0));
    // Unordered, the search ends at the first row above the value.
    EXPECT_EQ(FindRowByInteger(listed.get(), 1, 0), -1);
}

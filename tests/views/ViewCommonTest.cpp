/*
 * Checks the layout helpers with plain widgets: stacking, splitters, the arrays of controls, the
 * visible tabs and the size of a group box. The widgets are never shown on screen, so what counts
 * as hidden here is a control's own hidden state. The stack tests share three controls owned by
 * one parent, and their expected positions follow from the heights 20, 30 and 40.
 */
#include "views/ViewCommon.h"
#include "views/AlignControls.h"
#include "views/ObjectViewGroupBox.h"
#include "views/Splitter.h"

#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Three controls of heights 20, 30 and 40 in a parent.
class ControlStack : public testing::Test {
protected:
    ControlStack() {
        for (int height : {20, 30, 40}) {
            auto* control = new QWidget(&FParent);
            // The widths are 70, 80 and 90.
            control->resize(50 + height, height);
            FControls.append(control);
        }
    }
    QWidget FParent;
    TWinControlArray FControls;
};

} // namespace

TEST_F(ControlStack, HiddenControlsArePlacedButTakeNoRoom) {
    FControls[1]->hide();
    // The last number is both the top margin and the gap: 3 + 20 + 3 = 26. The hidden second
    // control gets that place but does not move the third one on.
    StackControls(FControls, 7, 3);
    EXPECT_EQ(FControls[0]->pos(), QPoint(7, 3));
    EXPECT_EQ(FControls[1]->pos(), QPoint(7, 26));
    EXPECT_EQ(FControls[2]->pos(), QPoint(7, 26));

    // Before the first visible control every control takes the first place.
    FControls[0]->hide();
    FControls[1]->show();
    StackControls(FControls, 0, 5);
    EXPECT_EQ(FControls[0]->y(), 5);
    EXPECT_EQ(FControls[1]->y(), 5);
    // The first visible control starts at 5 and is 30 high, so the next place is 5 + 30 + 5 = 40.
    EXPECT_EQ(FControls[2]->y(), 40);

    QWidget anchor(&FParent);
    anchor.setGeometry(0, 100, 10, 10);
    // The anchor ends at 110, and the gap of 4 gives 114; the third control follows at 114 + 30 +
    // 4 = 148.
    StackControlsBelow(FControls, 2, 4, &anchor);
    EXPECT_EQ(FControls[1]->pos(), QPoint(2, 114));
    EXPECT_EQ(FControls[2]->y(), 148);
}

TEST_F(ControlStack, WidestControlSplittersAndArrayHelpers) {
    FControls[0]->move(100, 0);
    // The right edge decides, not the width: 100 + 70 = 170 beats the wider controls at the left.
    EXPECT_EQ(WidestControl(FControls), FControls[0]);
    EXPECT_EQ(WidestControl({}), nullptr);
    FControls[2]->move(80, 0);
    // Now both reach 170, since 80 + 90 is the same, and the earlier control wins the tie.
    EXPECT_EQ(WidestControl(FControls), FControls[0]);

    FParent.resize(200, 300);
    AlignControlsWithSplitters(FControls, &FParent, &FParent, true);
    const QList<TSplitter*> splitters = FParent.findChildren<TSplitter*>();
    // One splitter between each two neighbours; the last control fills what is left.
    ASSERT_EQ(splitters.size(), 2);
    EXPECT_EQ(GetAlign(FControls[0]), TAlign::alTop);
    EXPECT_EQ(GetAlign(FControls[1]), TAlign::alTop);
    EXPECT_EQ(GetAlign(FControls[2]), TAlign::alClient);
    EXPECT_EQ(FControls[0]->geometry(), QRect(0, 0, 200, 20));
    EXPECT_EQ(splitters[0]->y(), 20);
    EXPECT_EQ(FControls[1]->y(), 20 + splitters[0]->height());
    EXPECT_EQ(FControls[2]->y() + FControls[2]->height(), 300);

    TWinControlArray array;
    auto* extra = new QWidget(&FParent);
    AppendControl(array, FControls[0]);
    InsertControl(array, FControls[1], 0);
    // An index of -1 or one beyond the end appends.
    InsertControl(array, FControls[2], -1);
    InsertControl(array, extra, 9);
    EXPECT_EQ(array, TWinControlArray({FControls[1], FControls[0], FControls[2], extra}));
    EXPECT_EQ(LastControl(array), extra);
    extra->hide();
    EXPECT_EQ(VisibleControls(array).size(), 3);
    FreeControls(array);
    EXPECT_TRUE(array.isEmpty());
    // The array entries follow their controls, so the fixture's entry turns null when the control
    // is freed through the other array.
    EXPECT_TRUE(FControls[0].isNull());
}

TEST(TabVisibility, FirstAndLastVisibleTabs) {
    QTabWidget pages;
    EXPECT_EQ(FirstVisibleTab(&pages), -1);
    for (int i = 0; i < 4; ++i)
        pages.addTab(new QWidget, QString::number(i));
    pages.setTabVisible(0, false);
    pages.setTabVisible(3, false);
    EXPECT_EQ(FirstVisibleTab(&pages), 1);
    EXPECT_EQ(LastVisibleTab(&pages), 2);
    for (int i = 0; i < 4; ++i)
        pages.setTabVisible(i, false);
    EXPECT_EQ(LastVisibleTab(&pages), -1);
}

TEST(GroupBox, AnEmptyBoxIsItsGapsAndTheCaptionHigh) {
    QWidget parent;
    TObjectViewGroupBox box(&parent, nullptr);
    box.AddControl(nullptr);
    box.StackChildren();
    // Without a definition the gaps are 0, which leaves the caption; the null control added before
    // is ignored.
    EXPECT_EQ(box.height(), box.CaptionHeight());
    auto* hidden = new QWidget;
    hidden->resize(90, 30);
    hidden->hide();
    box.AddControl(hidden);
    EXPECT_EQ(hidden->parentWidget(), &box);
    EXPECT_TRUE(hidden->isHidden());
    box.StackChildren();
    EXPECT_EQ(box.height(), box.CaptionHeight());
    // A hidden child adds no height, but its width still counts.
    EXPECT_EQ(box.width(), 90);
    // Acts on the children and leaves the box itself enabled.
    box.SetEnabled(false);
    EXPECT_FALSE(hidden->isEnabled());
    EXPECT_TRUE(box.isEnabled());
}

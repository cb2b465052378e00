/*
 * Checks how control trees are collected, their bounds stored and then scaled by a factor, for
 * ordinary children, frames that rescale themselves and whole forms. The usual order is collect,
 * store, scale, free: scaling starts from the stored bounds, and the entries have to be released
 * by the caller. Expected bounds are worked out by hand, so rounding, anchors and size limits show
 * up as exact numbers. The last test covers children that follow their parent's size through
 * anchors instead of a factor.
 */
#include "foundation/gui/ControlDetails.h"

#include "foundation/Utilities.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Bounds {
    int Left, Top, Width, Height;
};

Bounds BoundsOf(const QWidget* w) {
    return {w->x(), w->y(), w->width(), w->height()};
}

bool operator==(const Bounds& a, const Bounds& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
}

// The parent owns the new widget, so tests delete it themselves just when it must be gone earlier.
QWidget* Place(QWidget* parent, const QString& name, Bounds b) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setGeometry(b.Left, b.Top, b.Width, b.Height);
    return w;
}

// Anchors of a control and its bounds after a change.
struct AnchorCase {
    TAnchors anchors;
    Bounds expected;
};

// Scales the children of the parent by the factor, the way a form base does.
void ScaleChildren(QWidget* parent, double factor, bool keepHeight = false, bool moveVertically = true) {
    TControlDetailsArray tree = CollectControlDetails(parent, {}, {}, false);
    // Has to come before scaling, which computes from the stored bounds.
    StoreControlBounds(tree);
    ScaleControlDetails(tree, keepHeight, moveVertically, factor);
    FreeControlDetails(tree);
    EXPECT_TRUE(tree.isEmpty());
}

// A frame that rescales itself.
class SelfScaling : public QWidget, public IRescaleControl {
public:
    using QWidget::QWidget;
    bool NeedsRescale() override { return needs; }
    void Rescale(TControlDetails* details) override { rescaled = details; }
    bool SizeControlTopChanged() override { return false; }
    bool needs = true;
    TControlDetails* rescaled = nullptr;
};

} // namespace

TEST(ControlDetails, AnchorsDecideWhetherTheSizeScales) {
    QWidget parent;
    parent.resize(800, 600);
    // A control tied to both sides of an axis keeps its size on that axis. With factor 1.5 the
    // width 100 becomes 150, but stays 100 when left and right are both anchored; the position
    // scales either way.
    const AnchorCase cases[] = {
        {akLeft | akTop, {15, 30, 150, 60}},
        {akLeft | akRight | akTop, {15, 30, 100, 60}},
        {akLeft | akTop | akBottom, {15, 30, 150, 40}},
    };
    for (const AnchorCase& c : cases) {
        QWidget* w = Place(&parent, QStringLiteral("w"), {10, 20, 100, 40});
        SetAnchors(w, c.anchors);
        ScaleChildren(&parent, 1.5);
        EXPECT_EQ(BoundsOf(w), c.expected) << c.anchors.toInt();
        // Removes the widget so that the next case scales a parent with a single child.
        delete w;
    }
}

TEST(ControlDetails, FactorOneChangesNothingAndTiesRoundToEven) {
    QWidget parent;
    QWidget* w = Place(&parent, QStringLiteral("w"), {5, 7, 101, 33});
    ScaleChildren(&parent, 1.0);
    EXPECT_EQ(BoundsOf(w), (Bounds{5, 7, 101, 33}));

    // 5 * 0.5 = 2.5 -> 2, 7 * 0.5 = 3.5 -> 4
    QWidget* tie = Place(&parent, QStringLiteral("tie"), {5, 7, 5, 7});
    ScaleChildren(&parent, 0.5);
    EXPECT_EQ(BoundsOf(tie), (Bounds{2, 4, 2, 4}));
    // The other rounding rule: here 2.5 goes up to 3, while the scaling above made it 2.
    EXPECT_EQ(RoundUpToInt(2.5), 3);
}

TEST(ControlDetails, KeepHeightMovesOnlyWhenAsked) {
    QWidget parent;
    QWidget* w = Place(&parent, QStringLiteral("w"), {10, 20, 100, 40});
    // Neither height nor top changes here; left and width double. The second call allows the
    // vertical move, so top goes from 20 to 10 while the height stays 40.
    ScaleChildren(&parent, 2.0, true, false);
    EXPECT_EQ(BoundsOf(w), (Bounds{20, 20, 200, 40}));
    ScaleChildren(&parent, 0.5, true, true);
    EXPECT_EQ(BoundsOf(w), (Bounds{10, 10, 100, 40}));
}

TEST(ControlDetails, ConstraintsScaleAfterTheSizeAndZeroStaysNone) {
    QWidget parent;
    QWidget* w = Place(&parent, QStringLiteral("w"), {0, 0, 100, 40});
    // Sets a maximum width of 120. Scaling asks for 100 * 1.5 = 150 and is cut to 120; after that
    // the maximum itself becomes 180. Zero means no limit and stays zero.
    SetSizeConstraints(w, {0, 120, 0, 0});
    ScaleChildren(&parent, 1.5);
    // The width is applied while the old maximum still holds.
    EXPECT_EQ(w->width(), 120);
    const TSizeConstraints c = GetSizeConstraints(w);
    EXPECT_EQ(c.MaxWidth, 180);
    EXPECT_EQ(c.MaxHeight, 0);
    EXPECT_EQ(c.MinWidth, 0);
}

TEST(ControlDetails, NestedChildrenAndPartsOfControls) {
    QWidget parent;
    auto* box = new QGroupBox(&parent);
    box->setGeometry(0, 0, 200, 100);
    QWidget* inner = Place(box, QStringLiteral("inner"), {10, 10, 20, 20});
    auto* spin = new QSpinBox(box);
    spin->setGeometry(40, 10, 60, 20);
    TControlDetailsArray tree = CollectControlDetails(&parent, {}, {}, false);
    ASSERT_EQ(tree.size(), 1);
    ASSERT_EQ(tree[0]->Children.size(), 2);
    // The spin box has child widgets of its own, but they are parts of the control and are not
    // collected.
    EXPECT_TRUE(tree[0]->Children[1]->Children.isEmpty());
    StoreControlBounds(tree);
    ScaleControlDetails(tree, false, true, 2.0);
    EXPECT_TRUE(tree[0]->ChildrenScaled);
    FreeControlDetails(tree);
    EXPECT_EQ(BoundsOf(inner), (Bounds{20, 20, 40, 40}));
}

TEST(ControlDetails, FiltersDecideWhoseChildrenAreEntered) {
    QWidget parent;
    auto* box = new QGroupBox(&parent);
    Place(box, QStringLiteral("inner"), {1, 1, 2, 2});
    const TWidgetClassArray groupBoxes = {&QGroupBox::staticMetaObject};
    const TWidgetClassArray labels = {&QLabel::staticMetaObject};
    struct Case {
        const QWidget* root;
        TWidgetClassArray include, exclude;
        bool includeAll;
        qsizetype entries, grandchildren;
    } cases[] = {
        {&parent, {}, groupBoxes, false, 1, 0}, {&parent, {}, {}, false, 1, 1},
        {box, {}, groupBoxes, false, 0, 0},     {box, labels, {}, false, 0, 0},
        {box, labels, {}, true, 1, 0},          {nullptr, {}, {}, true, 0, 0},
    };
    for (const Case& c : cases) {
        TControlDetailsArray tree = CollectControlDetails(c.root, c.include, c.exclude, c.includeAll);
        EXPECT_EQ(tree.size(), c.entries);
        if (!tree.isEmpty()) {
            EXPECT_EQ(tree[0]->Children.size(), c.grandchildren);
        }
        FreeControlDetails(tree);
    }
}

TEST(ControlDetails, SelfRescalingControlsScaleTheirOwnChildren) {
    QWidget parent;
    auto* frame = new SelfScaling(&parent);
    frame->setGeometry(10, 20, 100, 100);
    QWidget* inner = Place(frame, QStringLiteral("inner"), {10, 10, 10, 10});
    TControlDetailsArray tree = CollectControlDetails(&parent, {}, {}, false);
    StoreControlBounds(tree);
    ScaleControlDetails(tree, false, true, 2.0);
    EXPECT_EQ(frame->rescaled, tree[0]);
    EXPECT_FALSE(tree[0]->ChildrenScaled);
    // The position is scaled from outside, 10 and 20 becoming 20 and 40. Size and children are
    // left to the frame.
    EXPECT_EQ(BoundsOf(frame), (Bounds{20, 40, 100, 100}));
    EXPECT_EQ(BoundsOf(inner), (Bounds{10, 10, 10, 10}));
    FreeControlDetails(tree);
}

TEST(ControlDetails, FrameRescaleScalesItselfWithRoundUp) {
    SelfScaling frame;
    frame.setGeometry(3, 5, 101, 51);
    QWidget* inner = Place(&frame, QStringLiteral("inner"), {10, 10, 10, 10});
    RescaleFrameControls(&frame, {}, {}, false, false, false, nullptr, 1.5);
    // Halves go up: 3 * 1.5 = 4.5 gives 5, and 51 * 1.5 = 76.5 gives 77. Rounding ties to even
    // would give 4 and 76.
    EXPECT_EQ(BoundsOf(&frame), (Bounds{5, 8, 152, 77}));
    EXPECT_EQ(BoundsOf(inner), (Bounds{15, 15, 15, 15}));
    // A frame that says it needs no rescale is left as it is.
    frame.needs = false;
    RescaleFrameControls(&frame, {}, {}, false, false, false, nullptr, 1.5);
    EXPECT_EQ(BoundsOf(&frame), (Bounds{5, 8, 152, 77}));
}

TEST(ControlDetails, FrameRescaleFromItsStoredDetails) {
    QWidget frame;
    frame.setGeometry(2, 4, 100, 50);
    QWidget* inner = Place(&frame, QStringLiteral("inner"), {10, 10, 10, 10});
    TControlDetails stored;
    stored.Control = &frame;
    stored.Children = CollectControlDetails(&frame, {}, {}, true);
    StoreControlBounds({&stored});
    // Moves both widgets away from the stored bounds. The results below, such as 100 * 1.5 = 150,
    // show that the stored values are used and not the current ones.
    frame.setGeometry(0, 0, 10, 10);
    inner->setGeometry(0, 0, 1, 1);
    RescaleFrameControls(&frame, {}, {}, false, false, false, &stored, 1.5);
    EXPECT_EQ(BoundsOf(&frame), (Bounds{3, 6, 150, 75}));
    EXPECT_EQ(BoundsOf(inner), (Bounds{15, 15, 15, 15}));
    // The frame keeps its details.
    ASSERT_EQ(stored.Children.size(), 1);
    // The top entry is a local variable, so just its children are released here.
    FreeControlDetails(stored.Children);
}

TEST(ControlDetails, FormClientAreaAndControls) {
    QWidget form;
    form.resize(400, 200);
    // The order is maximum height, maximum width, minimum height, minimum width, as the checks
    // below show.
    SetSizeConstraints(&form, {0, 0, 100, 300});
    QWidget* w = Place(&form, QStringLiteral("w"), {10, 10, 100, 20});
    RescaleFormClientArea(&form, 1.0);
    EXPECT_EQ(form.size(), QSize(400, 200));

    // A plain widget has no design client height but the default 206, which is above 200.
    SetFormScaled(&form, false);
    RescaleFormControls(&form, {}, {}, 1.5);
    EXPECT_EQ(form.size(), QSize(600, 300));
    EXPECT_EQ(GetSizeConstraints(&form).MinWidth, 450);
    EXPECT_EQ(GetSizeConstraints(&form).MinHeight, 150);
    // Left, top and width scale, but the height stays 20 instead of becoming 30.
    EXPECT_EQ(BoundsOf(w), (Bounds{15, 15, 150, 20}));

    // Scaled and not self-rescaling: the controls stay.
    SetFormScaled(&form, true);
    RescaleFormControls(&form, {}, {}, 0.5);
    EXPECT_EQ(BoundsOf(w), (Bounds{15, 15, 150, 20}));
    // 600 * 0.5 = 300, but the minimum width of 450 still holds while the size is applied.
    EXPECT_EQ(form.width(), 450);
}

TEST(ControlDetails, FactorComesFromLogicalDpi) {
    QWidget w;
    // 96 dpi is the base: 144 dpi would give 1.5. Without a widget the factor is 1.
    EXPECT_DOUBLE_EQ(RescaleFactor(&w), w.logicalDpiY() / 96.0);
    EXPECT_DOUBLE_EQ(RescaleFactor(), 1.0);
}

TEST(ControlDetails, AnchoredChildrenFollowTheParentsSize) {
    QWidget parent;
    parent.resize(200, 100);
    // The parent grows by 50 and 20. A right anchor alone moves the child, 10 to 60; both sides
    // stretch it, 50 to 100; a bottom anchor alone moves it down, 10 to 30.
    const AnchorCase cases[] = {
        {akLeft | akTop, {10, 10, 50, 20}},
        {akRight | akTop, {60, 10, 50, 20}},
        {akLeft | akRight | akTop | akBottom, {10, 10, 100, 40}},
        {akLeft | akBottom, {10, 30, 50, 20}},
    };
    QList<QWidget*> children;
    for (const AnchorCase& c : cases) {
        children.append(Place(&parent, QStringLiteral("c"), {10, 10, 50, 20}));
        SetAnchors(children.last(), c.anchors);
    }
    FollowAnchors(&parent);
    // Called twice on purpose: the change must not be applied twice.
    FollowAnchors(&parent);
    // Shown before the resize, because Qt holds back the resize event of a hidden widget until it
    // is shown.
    parent.show();
    parent.resize(250, 120);
    QCoreApplication::processEvents();
    for (int i = 0; i < children.size(); ++i)
        EXPECT_EQ(BoundsOf(children[i]), cases[i].expected) << i;
}

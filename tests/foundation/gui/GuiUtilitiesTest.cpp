/*
 * Exercises free helper functions that place widgets, hit-test panels and tree rows, keep spin
 * edits within ranges, fill combo boxes, pack file times and locate the image folder. Tests with
 * several inputs hold them in small tables together with results worked out by hand, so borders
 * and rounding show in the numbers. Widgets live on the test's stack and own the children
 * allocated inside them. The override cursor and the program file path belong to the whole
 * process, so the tests that change them set them back before they end.
 */
#include "foundation/gui/GuiUtilities.h"

#include "foundation/gui/SpinEdit.h"
#include "platform/ProgramFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

TEST(GuiUtilities, FitFormToMonitor) {
    // A form larger than the work area is cut to it, then centred in it. For 1000 x 800 in 1280 x
    // 720 the height becomes 720 and x = (1280 - 1000) / 2 = 140. The work area's origin is added
    // as well: y = 50 + (720 - 500) / 2 = 160 in the second case.
    struct Case {
        QSize size;
        QRect work;
        QRect expected;
    } cases[] = {
        {{1000, 800}, {0, 0, 1280, 720}, {140, 0, 1000, 720}},
        {{2000, 500}, {100, 50, 1280, 720}, {100, 160, 1280, 500}},
        {{301, 201}, {0, 0, 1000, 600}, {350, 200, 301, 201}}, // 349.5 -> 350, 199.5 -> 200
    };
    for (const Case& c : cases) {
        QWidget form;
        form.resize(c.size);
        FitFormToMonitor(&form, c.work);
        EXPECT_EQ(QRect(form.pos(), form.size()), c.expected);
    }
}

TEST(GuiUtilities, StatusPanelAtBorders) {
    QWidget bar;
    bar.resize(300, 20);
    // The panels cover x from 0 to 99 and from 100 to 149, so 100 already belongs to panel 1 and
    // 150 to none. Vertically, y = 20 still hits although it equals the height of the bar.
    const QList<int> widths = {100, 50};
    struct Case {
        QPoint point;
        int panel;
        QPoint inPanel;
    } cases[] = {
        {{0, 0}, 0, {0, 0}}, {{99, 5}, 0, {99, 5}}, {{100, 5}, 1, {0, 5}}, {{149, 20}, 1, {49, 20}},
        {{150, 5}, -1, {}},  {{10, -1}, -1, {}},    {{10, 21}, -1, {}},
    };
    for (const Case& c : cases) {
        QPoint inPanel;
        EXPECT_EQ(GetStatusPanelAt(&bar, widths, c.point, inPanel), c.panel)
            << c.point.x() << "," << c.point.y();
        if (c.panel >= 0) {
            EXPECT_EQ(inPanel, c.inPanel);
        }
    }
}

TEST(GuiUtilities, RectanglesIncludeTheirEdges) {
    // QRect::right() is 39 and bottom() is 59 here, but the helper takes the far edges as 10 + 30
    // = 40 and 20 + 40 = 60 and counts them as inside.
    const QRect r(10, 20, 30, 40);
    EXPECT_TRUE(PointInRect(10, 20, r));
    EXPECT_TRUE(PointInRect(40, 60, r));
    EXPECT_FALSE(PointInRect(41, 60, r));
    EXPECT_FALSE(PointInRect(9, 30, r));
    // The insets act on left, right, bottom and top in that order: x = 10 + 1, width = 30 - 1 - 2
    // = 27, y = 20 + 4, height = 40 - 3 - 4 = 33.
    EXPECT_EQ(InsetRect(r, 1, 2, 3, 4), QRect(11, 24, 27, 33));
    EXPECT_EQ(ShrinkRect(r, 5), QRect(15, 25, 20, 30));
}

TEST(GuiUtilities, PlacementOnTheParent) {
    QWidget parent;
    parent.resize(300, 200);
    auto* a = new QWidget(&parent);
    a->setGeometry(10, 10, 50, 100);
    auto* hidden = new QWidget(&parent);
    hidden->setGeometry(0, 0, 500, 20);
    hidden->hide();
    // The parent is never shown, so neither child is visible on screen; what sets them apart is
    // the explicit hide(). The extent takes the largest right and bottom edge on their own: 10 +
    // 50 = 60 and 10 + 100 = 110, or 500 once the hidden child counts.
    EXPECT_EQ(GetChildControlsExtent(&parent, false), QPoint(60, 110));
    EXPECT_EQ(GetChildControlsExtent(&parent, true), QPoint(500, 110));
    EXPECT_EQ(GetChildControlsExtent(a, true), QPoint(0, 0));

    FitMemoToParent(a, 4);
    // The margin of 4 applies to the last pixel: right() is 300 - 4 = 296 and bottom() is 196,
    // which makes each size one more than 300 - 8 and 200 - 8.
    EXPECT_EQ(a->geometry(), QRect(4, 4, 293, 193));
    FitGroupBoxToParent(a, 400, 5, 6, 7, 100, 8);
    EXPECT_EQ(a->size(), QSize(387, 187));

    // A stack child must be declared after its parent: it is then destroyed first and leaves the
    // parent's child list, so the parent does not delete it.
    QFrame panel(&parent);
    panel.setFrameStyle(QFrame::Box);
    AlignPanelToControl(&panel, a, 2, true, 3);
    EXPECT_EQ(panel.frameStyle(), int(QFrame::NoFrame));
    // The panel comes out 2 wider and 3 higher than the control: 387 + 2 = 389 and 187 + 3 = 190.
    EXPECT_EQ(panel.geometry(), QRect(4, 4, 389, 190));
}

TEST(GuiUtilities, ParentsAndOwners) {
    QWidget form;
    auto* box = new QGroupBox(&form);
    auto* inner = new QWidget(box);
    auto* leaf = new QWidget(inner);
    EXPECT_EQ(FindParentOfClass(leaf, &QGroupBox::staticMetaObject), box);
    // The search begins at the parent, so an object of the wanted class does not find itself,
    // whereas FindOwnerForm below accepts the object it is given.
    EXPECT_EQ(FindParentOfClass(box, &QGroupBox::staticMetaObject), nullptr);
    EXPECT_EQ(FindOwnerForm(leaf), &form);
    EXPECT_EQ(FindOwnerForm(&form), &form);
    QObject loose;
    EXPECT_EQ(FindOwnerForm(&loose), nullptr);
}

TEST(GuiUtilities, TreeNodeIndexCountsCollapsedNodes) {
    QStandardItemModel model;
    auto* first = new QStandardItem(QStringLiteral("a"));
    first->appendRow(new QStandardItem(QStringLiteral("a1")));
    first->appendRow(new QStandardItem(QStringLiteral("a2")));
    model.appendRow(first);
    model.appendRow(new QStandardItem(QStringLiteral("b")));
    QTreeView tree;
    tree.setModel(&model);
    tree.resize(200, 200);
    tree.show();
    // Nodes are numbered depth first, collapsed ones included: a = 0, a1 = 1, a2 = 2, b = 3. While
    // "a" is collapsed, b is drawn on the second row and still has index 3.
    const QRect b = tree.visualRect(model.index(1, 0));
    EXPECT_EQ(TreeNodeIndexAt(&tree, 150, b.center().y()), 3);
    EXPECT_EQ(TreeNodeIndexAt(&tree, 5, 190), -1);
    tree.expandAll();
    // visualRect() is empty for a row under a collapsed parent, so the tree has to be expanded
    // before it is asked.
    const QRect a2 = tree.visualRect(model.index(1, 0, model.index(0, 0)));
    EXPECT_EQ(TreeNodeIndexAt(&tree, 0, a2.center().y()), 2);
}

TEST(GuiUtilities, SpinEditRanges) {
    TSpinEdit spin;
    SetSpinEditFromRange(&spin, {10, 20, 15});
    EXPECT_TRUE(spin.isEnabled());
    EXPECT_EQ(spin.Value(), 15);
    spin.SetValue(25); // typed text may leave the range
    EXPECT_FALSE(IsSpinEditValueInRange(&spin));
    EXPECT_EQ(GetSpinEditClampedValue(&spin), 20);
    spin.SetValue(3);
    EXPECT_EQ(GetSpinEditClampedValue(&spin), 10);
    // The value is still 3, because reading the clamped value does not write it back. The step
    // gives 4, which is raised to the minimum of 10.
    spin.stepBy(1);
    EXPECT_EQ(spin.Value(), 10);
    ResetSpinEditToMin(&spin);
    EXPECT_TRUE(IsSpinEditValueInRange(&spin));
    SetSpinEditLimits(&spin, {5, 5, 5});
    EXPECT_FALSE(spin.isEnabled());
    SetSpinEditLimits(&spin, {9, 3, 0}); // an empty range brings a low stepped value to its minimum
    spin.SetValue(5);
    // 5 + 1 = 6 is above the maximum of 3 and below the minimum of 9, and the minimum wins.
    spin.stepBy(1);
    EXPECT_EQ(spin.Value(), 9);
    const TIntRange range{1, 9, 1};
    EXPECT_EQ(CompareToRange(0, range), -1);
    EXPECT_EQ(CompareToRange(1, range), 0);
    EXPECT_EQ(CompareToRange(9, range), 0);
    EXPECT_EQ(CompareToRange(10, range), 1);
}

TEST(GuiUtilities, ComboHelpers) {
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    FillComboWithIntegers(&combo, {5, 7, 6}, MappingKindCaptionAdapter);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "Write");
    EXPECT_EQ(combo.itemText(1), "Gather/Scatter");
    EXPECT_EQ(combo.itemText(2), "Read");
    EXPECT_EQ(MappingKindCaptionAdapter(0x80 | 3), "Read Block");
    EXPECT_EQ(MappingKindCaptionAdapter(9), "");

    combo.setEditable(true);
    combo.setCurrentIndex(0);
    // setEditText() changes the text and leaves the current index at 0, so the helper has to
    // search the items itself. A failed search below returns -1 and keeps the earlier selection.
    combo.setEditText(QStringLiteral("Read"));
    EXPECT_EQ(SelectComboItemByText(&combo), 2);
    combo.setEditText(QStringLiteral("none"));
    EXPECT_EQ(SelectComboItemByText(&combo), -1);
    EXPECT_EQ(combo.currentIndex(), 2);
}

TEST(GuiUtilities, CurrentCursorIsTheOverrideOrTheArrow) {
    EXPECT_EQ(GetCurrentCursor(), Qt::ArrowCursor);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EXPECT_EQ(GetCurrentCursor(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(GetCurrentCursor(), Qt::ArrowCursor);
}

TEST(GuiUtilities, FileDateStampOfTheFirstMatch) {
    QTemporaryDir dir;
    EXPECT_EQ(GetFileDateStamp(dir.path() + "/*.txt"), 0);
    QFile file(dir.path() + "/a.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime stamp(QDate(2021, 3, 4), QTime(5, 6, 8));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    // The stamp packs years since 1980, month, day, hour, minute and half seconds: 2021 - 1980 =
    // 41 and 8 / 2 = 4. Odd seconds cannot be told from the even one before.
    const std::int32_t expected = (41 << 25) | (3 << 21) | (4 << 16) | (5 << 11) | (6 << 5) | 4;
    EXPECT_EQ(GetFileDateStamp(dir.path() + "/*.txt"), expected);
    EXPECT_EQ(GetFileDateStamp(dir.path() + "/a.txt"), expected);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_NE(GetFileDateStamp(dir.path() + "/sub"), 0);
    // Times the packed stamp cannot hold take the nearest end of its range.
    const struct {
        // 1970 comes out as 1 January 1980 and 2200 as the end of 2107, since 1980 + 127 = 2107.
        // The second value is built unsigned because 127 << 25 reaches the sign bit.
        QDateTime time;
        std::int32_t stamp;
    } outside[] = {
        {QDateTime(QDate(1970, 6, 1), QTime(12, 0)), (1 << 21) | (1 << 16)},
        {QDateTime(QDate(2200, 1, 1), QTime(0, 0)),
         std::int32_t((127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u)},
    };
    for (const auto& [time, stamp] : outside) {
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        file.close();
        EXPECT_EQ(GetFileDateStamp(dir.path() + "/a.txt"), stamp) << time.toString(Qt::ISODate).toStdString();
    }
}

TEST(GuiUtilities, ImageFolderBesideTheProgram) {
    InitImageFolder();
    EXPECT_EQ(ImageFolder(), QCoreApplication::applicationDirPath() + "/IMG/");
    SetProgramFilePath(QStringLiteral("/opt/tessora/Tessora"));
    // The folder is worked out when this is called, so it has to run again after the path has
    // changed.
    InitImageFolder();
    EXPECT_EQ(ImageFolder(), "/opt/tessora/IMG/");
    SetProgramFilePath(QString());
}

/*
 * Checks the route options dialog as a widget: its texts, which panels and buttons are hidden,
 * where the buttons land and which number exec() returns. Controls are reached by object name, so
 * these tests depend on the names as much as on the texts. Most tests share the fixture's form and
 * lead it through several states, so the order of calls inside a test matters. The last one builds
 * separate forms, because each result needs a modal run of its own.
 */
#include "comms/gui/FormRouteOptions.h"
#include "common/Printers.h"
#include "comms/PcNetTestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FormRouteOptionTest : public testing::Test {
protected:
    // Uses EXPECT because a fatal assertion needs a function returning void. A missing child is
    // therefore reported by its name and null is returned.
    template <class T> T* Find(const char* name) const {
        T* const child = Form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // The first row below the panel, in its parent's coordinates. QRect::bottom() would be one
    // less, so this value compares directly with the y of the widget underneath.
    int Bottom(const char* panel) const {
        const QFrame* const frame = Find<QFrame>(panel);
        return frame->y() + frame->height();
    }

    TForm_RouteOption Form;
    const TMibIpForwardRow First = HostRoute("10.20.0.0", "255.255.0.0", "192.168.100.200", 2, 30);
    const TMibIpForwardRow Second = HostRoute("10.20.0.0", "255.255.255.0", "192.168.0.99", 2, 40);
};

} // namespace

TEST_F(FormRouteOptionTest, CarriesTheControlsAndTexts) {
    EXPECT_EQ(Form.windowTitle(), "Route Options");
    EXPECT_EQ(
        Find<QLabel>("Label_Why")->text(),
        "It is neccessary to configure the PC Routing table to connect to the remote module over the radio.");
    EXPECT_EQ(Find<QLabel>("Label_Instruction")->text(),
              "Click Modify Routes to automatically configure the necessary routes.");
    EXPECT_EQ(Find<QLabel>("Label_RoutesToDelete")->text(), "These Routes will be deleted:");
    EXPECT_EQ(Find<QLabel>("Label_RouteToAdd")->text(), "This Route will be added:");
    EXPECT_EQ(Find<QLabel>("Label_RouteExisting")->text(),
              "If you know the following route is correct click Use Existing Route.");
    EXPECT_EQ(Find<QPushButton>("BitBtn_ModifyRoutes")->text(), "Modify Routes");
    EXPECT_TRUE(Find<QPushButton>("BitBtn_ModifyRoutes")->isDefault());
    EXPECT_EQ(Find<QPushButton>("BitBtn_UseExistingRoute")->text(), "Use Existing Route");
    // isHidden() reports an explicit hide even though the form was never shown; isVisible() would
    // be false for its other children too.
    EXPECT_TRUE(Find<QPushButton>("BitBtn_UseExistingRoute")->isHidden());
    EXPECT_EQ(Find<QPushButton>("BitBtn_Cancel")->text(), "Cancel");
}

TEST_F(FormRouteOptionTest, OneRouteToDeleteIsSingularTwoArePlural) {
    Form.ShowRoutesToDelete({First});
    EXPECT_EQ(Find<QLabel>("Label_RoutesToDelete")->text(),
              "This Route will be deleted:\r\n        10.20.0.0     (255.255.0.0) via 192.168.100.200");
    // A second call replaces the text of the first, and the number of routes picks the heading.
    Form.ShowRoutesToDelete({First, Second});
    EXPECT_EQ(Find<QLabel>("Label_RoutesToDelete")->text(),
              "These Routes will be deleted:\r\n        10.20.0.0     (255.255.0.0) via 192.168.100.200\r\n"
              "        10.20.0.0   (255.255.255.0) via 192.168.0.99");
    // The label's y counts from the top of the panel, so this bound means the taller two-route
    // text still fits inside it.
    const QLabel* const label = Find<QLabel>("Label_RoutesToDelete");
    EXPECT_LE(label->y() + label->height(), Find<QFrame>("Panel_RoutesToDelete")->height());
    Form.ShowRoutesToDelete({});
    EXPECT_TRUE(Find<QFrame>("Panel_RoutesToDelete")->isHidden());
}

TEST_F(FormRouteOptionTest, RouteTextsFollowTheirHeadings) {
    Form.ShowRouteToAdd(First);
    EXPECT_EQ(Find<QLabel>("Label_RouteToAdd")->text(),
              "This Route will be added:\r\n        10.20.0.0     (255.255.0.0) via 192.168.100.200");
    // Showing a route also rewrites the heading: the sentence now ends in "instead."
    Form.ShowExistingRoute(Second);
    EXPECT_EQ(Find<QLabel>("Label_RouteExisting")->text(),
              "If you know the following route is correct click Use Existing Route instead.\r\n"
              "        10.20.0.0   (255.255.255.0) via 192.168.0.99");
}

TEST_F(FormRouteOptionTest, UseExistingRouteOnlyAfterShowExistingRoute) {
    Form.HideExistingRoute();
    EXPECT_TRUE(Find<QPushButton>("BitBtn_UseExistingRoute")->isHidden());
    Form.ShowExistingRoute(First);
    EXPECT_FALSE(Find<QPushButton>("BitBtn_UseExistingRoute")->isHidden());
    EXPECT_FALSE(Find<QFrame>("Panel_RouteExisting")->isHidden());
    Form.HideExistingRoute();
    EXPECT_TRUE(Find<QPushButton>("BitBtn_UseExistingRoute")->isHidden());
    EXPECT_TRUE(Find<QFrame>("Panel_RouteExisting")->isHidden());
}

TEST_F(FormRouteOptionTest, ButtonsSitOneButtonHeightBelowTheLastVisiblePanel) {
    Form.ShowRoutesToDelete({First, Second});
    Form.HideRouteToAdd();
    Form.HideExistingRoute();
    // No ArrangeButtons call comes before the next checks, so showing the form has to place the
    // buttons itself.
    Form.show();
    const QPushButton* const modify = Find<QPushButton>("BitBtn_ModifyRoutes");
    // Measured from the top of the buttons to the bottom of the form, hence at least one button
    // height. It is read once and must still hold after the later rearrangements.
    const int margin = Form.BottomMargin();
    EXPECT_GE(margin, modify->height());
    EXPECT_EQ(modify->y(), Bottom("Panel_RoutesToDelete") + modify->height());
    EXPECT_EQ(Find<QPushButton>("BitBtn_Cancel")->y(), modify->y());
    EXPECT_EQ(Form.height(), modify->y() + margin);

    Form.ShowRouteToAdd(First);
    Form.ShowExistingRoute(Second);
    // The form is already visible, so the changed panels are laid out on request.
    Form.ArrangeButtons();
    EXPECT_EQ(Find<QFrame>("Panel_RouteToAdd")->y(), Bottom("Panel_RoutesToDelete"));
    EXPECT_EQ(modify->y(), Bottom("Panel_RouteExisting") + modify->height());
    EXPECT_EQ(Find<QPushButton>("BitBtn_UseExistingRoute")->y(), modify->y());

    // With the three optional panels gone, Panel_Why is the last visible one and the form shrinks
    // to it.
    Form.ShowRoutesToDelete({});
    Form.HideRouteToAdd();
    Form.HideExistingRoute();
    Form.ArrangeButtons();
    EXPECT_EQ(modify->y(), Bottom("Panel_Why") + modify->height());
    EXPECT_EQ(Form.height(), modify->y() + margin);
}

TEST_F(FormRouteOptionTest, ButtonsGiveTheirResults) {
    const struct {
        const char* button;
        int result;
    } cases[] = {{"BitBtn_ModifyRoutes", 1}, {"BitBtn_UseExistingRoute", 5}, {"BitBtn_Cancel", 2}};
    for (const auto& c : cases) {
        TForm_RouteOption form;
        form.ShowExistingRoute(First);
        // The zero timer fires only once exec() runs its event loop. A click before that would be
        // lost, since exec() clears the result when it starts.
        QTimer::singleShot(0, &form,
                           [&] { form.findChild<QPushButton*>(QString::fromLatin1(c.button))->click(); });
        EXPECT_EQ(form.exec(), c.result) << c.button;
    }
    TForm_RouteOption form;
    // Qt calls reject() for the Escape key; it must give the same 2 as Cancel, not QDialog's own
    // 0.
    QTimer::singleShot(0, &form, [&] { form.reject(); });
    EXPECT_EQ(form.exec(), 2);
}

// The program's unit address dialog driven by a unit's address entry.
#include "project/ProjectFixtures.h"

#include "project/UnitObject.h"
#include "project/UnitViewInterfaces.h"
#include "project/UnitsObject.h"
#include "views/FormUnitAddressChange.h"
#include "views/FrameListItemSelector.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Counts the unit's 1150 notices.
class TAddressView : public TObject, public IConfigObjView {
public:
    // The routine captures this, so a view has to be unregistered before it is destroyed. Other
    // kinds of notification pass uncounted.
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) {
            if (record.Kind == vnUnitSetting1)
                ++Notices;
        };
    }
    QString GetViewName() const override { return QStringLiteral("address"); }
    int Notices = 0;
};

class UnitAddressDialog : public ProjectTest {
protected:
    // Both calls sit in the bodies, so the pointer is set once FForm has been constructed and
    // cleared before FForm is destroyed.
    UnitAddressDialog() : FProject(NewProject("Addresses")) { SetUnitAddressDialog(&FForm); }
    ~UnitAddressDialog() override { SetUnitAddressDialog(nullptr); }

    // Runs the action on the dialog once it shows modally.
    static void OnModal(std::function<void(QWidget*)> action) {
        // A zero timer fires only when an event loop runs, here that of the modal dialog. So
        // OnModal has to come before EditUnitAddress, and the action has to close the dialog or
        // that call does not return.
        QTimer::singleShot(0, [action] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            action(modal);
        });
    }

    std::unique_ptr<TProject> FProject;
    TForm_UnitAddressChange FForm{nullptr};
};

TEST_F(UnitAddressDialog, ShowsALongUnitNameWhole) {
    TUnitBase* unit = FProject->Units()->AddNewUnit("D8B");
    const QString name = QStringLiteral("D8 Booster Pump Station North");
    unit->SetUnitName(nullptr, name);
    bool whole = false;
    OnModal([&](QWidget* modal) {
        const auto* label = modal->findChild<QLabel*>("Label_Unit");
        // The label must be as wide as its text asks for and end inside the dialog. right() is x +
        // width - 1, so a label ending in the last pixel column still passes.
        whole = label->text() == name && label->width() >= label->sizeHint().width() &&
                label->geometry().right() < modal->width();
        modal->findChild<QPushButton*>("BitBtn_Cancel")->click();
    });
    unit->EditUnitAddress(nullptr);
    EXPECT_TRUE(whole);
}

TEST_F(UnitAddressDialog, OffersTheFirstFreeAddressAndSetsTheChosenOne) {
    TUnits& units = *FProject->Units();
    TUnitBase* unit = nullptr;
    // The gap at 3 is the lowest free address. After the loop, unit points to the last one added,
    // U4 at address 4.
    for (const int address : {1, 2, 4}) {
        unit = units.AddNewUnit("D8B");
        unit->SetUnitName(nullptr, QStringLiteral("U%1").arg(address));
        unit->SetUnitAddress(nullptr, address);
    }
    // Registered only after address 4 was set, so the one expected notice comes from choosing 5.
    TAddressView view;
    unit->RegisterView(&view);

    QString offered;
    QString label;
    OnModal([&](QWidget* modal) {
        label = modal->findChild<QLabel*>("Label_Unit")->text();
        offered = modal->findChild<TFrame_ListItemSelector*>("Frame_ListItemSelectorAddress")->Edit()->text();
        modal->findChild<TFrame_ListItemSelector*>()->Edit()->setText("5");
        modal->findChild<QPushButton*>("BitBtn_OK")->click();
    });
    unit->EditUnitAddress(nullptr);
    EXPECT_EQ(label, "U4");
    EXPECT_EQ(offered, "3");
    EXPECT_EQ(unit->UnitAddress(), 5);
    EXPECT_EQ(view.Notices, 1);

    OnModal([](QWidget* modal) { modal->findChild<QPushButton*>("BitBtn_Cancel")->click(); });
    unit->EditUnitAddress(nullptr);
    EXPECT_EQ(unit->UnitAddress(), 5);
    EXPECT_EQ(view.Notices, 1);
    // The view is a local while the unit lives on in the fixture's project, so it must leave the
    // unit before it goes out of scope.
    unit->UnregisterView(&view);
}

} // namespace

namespace {

TEST_F(UnitAddressDialog, TypingGoesToTheAddressAtOnce) {
    TUnits& units = *FProject->Units();
    TUnitBase* unit = units.AddNewUnit("D8B");
    unit->SetUnitName(nullptr, QStringLiteral("U1"));
    unit->SetUnitAddress(nullptr, 1);
    QWidget* focused = nullptr;
    OnModal([&](QWidget* modal) {
        QLineEdit* edit = modal->findChild<TFrame_ListItemSelector*>()->Edit();
        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, 5000);
        focused = QApplication::focusWidget();
        // Keys as the window system delivers them, to whatever has the focus.
        QTest::keyClick(modal->windowHandle(), '7');
        QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
        // If Return does not close the dialog, Cancel ends the modal loop, so the test fails on
        // its checks instead of hanging.
        if (!QTest::qWaitFor([modal] { return !modal->isVisible(); }, 5000))
            modal->findChild<QPushButton*>("BitBtn_Cancel")->click();
    });
    unit->EditUnitAddress(nullptr);
    EXPECT_EQ(focused, FForm.findChild<TFrame_ListItemSelector*>()->Edit());
    // The key has to replace any text already in the field: appended to a 1, it would give 17.
    EXPECT_EQ(unit->UnitAddress(), 7);
}

} // namespace

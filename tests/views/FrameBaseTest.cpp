/*
 * Checks how frames rescale, name themselves, tell owner from parent, fit their children and treat
 * focus and the mouse wheel. The rescaling tests set a global factor first, because MakeFrame
 * already rescales a frame unless the frame or its owner forbids it. Such a frame can be rescaled
 * later by RescaleNow, where a size control that changed in the meantime decides how much of the
 * layout is scaled. The remaining tests use plain frames and forms and need no factor.
 */
#include "views/FrameBase.h"
#include "ViewsTestSupport.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "views/FormBase.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>

#include <memory>

namespace {

// A frame with a name label as size control and a second child to watch.
class TFrame_RescaleTest : public TFrame_Base {
    T_DECLARE_CLASS(TFrame_RescaleTest)
public:
    TFrame_RescaleTest(QObject* owner, QWidget* parent, bool disable)
        : TFrame_Base(owner, parent), label(new QLabel(this)), other(new QWidget(this)) {
        setGeometry(0, 0, 100, 50);
        label->setGeometry(10, 10, 40, 20);
        other->setGeometry(10, 30, 40, 10);
        SetRescaleDisable(disable);
    }
    // A change in the label's size is what later tells the frame how far its other children still
    // have to be scaled.
    void BeforeCreate() override { SetSizeControl(label); }
    QLabel* label;
    QWidget* other;
};
T_DEFINE_CLASS(TFrame_RescaleTest, TFrame_Base)

class NoTFrame : public TFrame_Base {
    T_DECLARE_CLASS(NoTFrame)
public:
    using TFrame_Base::TFrame_Base;
};
T_DEFINE_CLASS(NoTFrame, TFrame_Base)

// An owner that lets no child rescale itself.
class RefusingForm : public TForm_Base {
public:
    using TForm_Base::TForm_Base;
    bool AllowChildRescale(QObject*) override { return false; }
};

class FrameBase : public ScaleStateTest {};

} // namespace

TEST_F(FrameBase, RescaleOnceByModeAndSizeControl) {
    // With rescaleLater set, the two size changes are added to the label and RescaleNow is called
    // by hand. The last three fields are the expected outcome.
    struct Case {
        const char* name;
        bool disable;
        bool ownerAllows;
        bool rescaleLater;
        bool keepSize;
        int heightChange;
        int widthChange;
        bool rescaled;
        bool full;
        QRect other;
    };
    const QRect unscaled(10, 30, 40, 10);
    // At a factor of 1.5, x 10, y 30 and width 40 become 15, 45 and 60, while the height stays 10.
    // Only the full rescale also takes the height to 15.
    const QRect horizontal(15, 45, 60, 10);
    // A label that changed only in height gives the horizontal result with or without keeping the
    // size. Once its width has changed, the other child stays unscaled, yet the frame still counts
    // as rescaled.
    const Case cases[] = {
        {"RescaleDisable", true, true, false, false, 0, 0, false, false, unscaled},
        {"owner refuses", false, false, false, false, 0, 0, false, false, unscaled},
        {"keep size, height changed", false, false, true, true, 5, 0, true, false, horizontal},
        {"keep size, height and width changed", false, false, true, true, 5, 5, true, false, unscaled},
        {"width changed", false, false, true, false, 0, 5, true, false, unscaled},
        {"height changed", false, false, true, false, 5, 0, true, false, horizontal},
        {"full", false, true, false, false, 0, 0, true, true, QRect(15, 45, 60, 15)},
    };
    ScreenScale::SetFactor(1.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh owner, which is also the parent and so deletes the frame at the
        // end of the pass.
        const auto owner =
            c.ownerAllows ? std::make_unique<TForm_Base>(nullptr) : std::make_unique<RefusingForm>(nullptr);
        auto* frame = TFrame_Base::MakeFrame<TFrame_RescaleTest>(owner.get(), owner.get(), c.disable);
        EXPECT_EQ(frame->GetDesignWidth(), 100);
        // The owner has refused so far, so the frame is still at its design size. RescaleNow goes
        // ahead in spite of the refusal.
        if (c.rescaleLater) {
            EXPECT_FALSE(frame->IsRescaled());
            frame->SetKeepSizeMode(c.keepSize);
            frame->label->resize(frame->label->width() + c.widthChange,
                                 frame->label->height() + c.heightChange);
            frame->RescaleNow();
        }
        EXPECT_EQ(frame->IsRescaled(), c.rescaled);
        EXPECT_EQ(frame->IsFullRescaleDone(), c.full);
        EXPECT_EQ(frame->other->geometry(), c.other);
        // Never twice.
        if (c.rescaled) {
            // A second pass would multiply again and move x from 15 to about 22, so the geometry
            // must not change.
            frame->Rescale(nullptr);
            EXPECT_EQ(frame->other->geometry(), c.other);
        }
    }
}

TEST_F(FrameBase, FrameRescalingSwitchOffOnlySetsTheFlag) {
    ScreenScale::SetFactor(1.5);
    ScreenScale::SetFrameRescaling(false);
    TForm_Base owner(nullptr);
    auto* frame = TFrame_Base::MakeFrame<TFrame_RescaleTest>(&owner, &owner, false);
    // The frame counts as rescaled although nothing moved, so code that asks for the flag sees a
    // finished frame.
    EXPECT_TRUE(frame->IsRescaled());
    EXPECT_EQ(frame->other->geometry(), QRect(10, 30, 40, 10));
}

TEST_F(FrameBase, FramesOfOneClassGetConsecutiveNames) {
    TForm_Base owner(nullptr);
    auto* first = TFrame_Base::MakeFrame<TFrame_RescaleTest>(&owner, &owner, false);
    auto* second = TFrame_Base::MakeFrame<TFrame_RescaleTest>(&owner, &owner, false);
    const QString prefix = "Frame_RescaleTest";
    ASSERT_TRUE(first->objectName().startsWith(prefix));
    // Other frames may have been made before, so the starting number is read from the first name
    // instead of being assumed. If that is 7, the next two frames get 8 and 9.
    const int n = first->objectName().mid(prefix.size()).toInt();
    EXPECT_EQ(second->objectName(), prefix + QString::number(n + 1));
    auto* plain = TFrame_Base::MakeFrame<NoTFrame>(&owner, &owner);
    // The count is shared between classes, so this frame continues it. Its class name has no
    // leading T to drop and is used whole.
    EXPECT_EQ(plain->objectName(), "NoTFrame" + QString::number(n + 2));
}

TEST_F(FrameBase, OwnerKeptApartFromParent) {
    TForm_Base ownerForm(nullptr);
    TForm_Base hostForm(nullptr);
    auto* frame = TFrame_Base::MakeFrame<TFrame_Base>(&ownerForm, &hostForm);
    EXPECT_EQ(frame->parentWidget(), &hostForm);
    EXPECT_EQ(frame->Owner(), &ownerForm);
    // FindOwnerForm follows the owner and GetParentForm follows the parent widget, so they differ
    // when a frame is hosted in another form.
    EXPECT_EQ(FindOwnerForm(frame), &ownerForm);
    EXPECT_EQ(frame->GetParentForm(), &hostForm);
}

TEST_F(FrameBase, FitClientToChildrenAddsTheExtraSize) {
    TFrame_Base frame(nullptr, nullptr);
    auto* child = new QWidget(&frame);
    child->setGeometry(5, 6, 50, 20);
    frame.SetExtraClientSize(3, 4);
    frame.FitClientToChildren(true);
    // The child ends at 5 + 50 = 55 and 6 + 20 = 26, and the extra 3 and 4 make that 58 by 30.
    EXPECT_EQ(frame.size(), QSize(58, 30));
}

TEST_F(FrameBase, FocusedEditsFireTheirExitAndTheWheelStaysOffAFocusedCombo) {
    TForm_Base form(nullptr);
    auto* frame = TFrame_Base::MakeFrame<TFrame_Base>(&form, &form);
    auto* spin = new TSpinEdit(frame);
    spin->SetMinValue(0);
    spin->SetMaxValue(10);
    auto* edit = new QLineEdit(frame);
    auto* combo = new QComboBox(frame);
    combo->addItems({"a", "b", "c"});
    frame->SetSwallowWheelOnCombo(true);
    form.show();
    // A widget has the application's focus only in an active window, and the checks below depend
    // on that.
    QApplication::setActiveWindow(&form);
    // The edit does not have the focus, so there is no exit to fire.
    EXPECT_FALSE(FireActiveEditExit(edit));

    spin->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), spin);
    spin->setValue(50);
    EXPECT_TRUE(FireActiveSpinEditExit(spin));
    // The exit brings the 50 back to the maximum of 10. The focus stays where it was, so the
    // handler runs without the user leaving the field.
    EXPECT_EQ(spin->Value(), 10);
    EXPECT_EQ(QApplication::focusWidget(), spin);
    EXPECT_TRUE(CommitFrameOfFocusedControl());

    combo->setFocus();
    combo->setCurrentIndex(1);
    // A delta of -120 is one wheel notch down, which would normally take the combo to its next
    // item. With swallowing on it stays at 1, and after the switch the same notch moves it to 2.
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(combo, &wheel);
    EXPECT_EQ(combo->currentIndex(), 1);
    frame->SetSwallowWheelOnCombo(false);
    QWheelEvent again(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(combo, &again);
    EXPECT_EQ(combo->currentIndex(), 2);
}

/*
 * Checks the form base class and the helpers around it: screen scaling, the updating state,
 * messages, window lists and menus, modal results, and the placing of controls by Align, anchors
 * and caption width. The scale factor and the rescaling switch are static state, so tests that
 * depend on them set them first. Forms are driven directly, by events sent by hand or by timers
 * that fire inside the modal loop, and the outcome is read from geometry, logs and return values.
 */
#include "views/FormBase.h"
#include "ViewsTestSupport.h"
#include "foundation/gui/ControlDetails.h"
#include "platform/UiServices.h"
#include "platform/WindowMessage.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"
#include "views/FrameBase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <stdexcept>

namespace {

class TForm_ScaleTest : public TForm_Base {
    T_DECLARE_CLASS(TForm_ScaleTest)
public:
    using TForm_Base::TForm_Base;
};
T_DEFINE_CLASS(TForm_ScaleTest, TForm_Base)

class FormBase : public ScaleStateTest {};

} // namespace

TEST_F(FormBase, ScaleValueFollowsFactorAndSwitch) {
    struct Case {
        double factor;
        bool formRescaling;
        int expected;
    };
    const Case cases[] = {{1.0, true, 20}, {1.5, true, 30}, {1.5, false, 20}};
    for (const Case& c : cases) {
        ScreenScale::SetFactor(c.factor);
        ScreenScale::SetFormRescaling(c.formRescaling);
        EXPECT_EQ(ScaleValue(20), c.expected) << c.factor << " " << c.formRescaling;
    }
    // Half to even.
    ScreenScale::SetFormRescaling(true);
    // 5 x 0.5 = 2.5 goes to 2 and 7 x 0.5 = 3.5 to 4; rounding halves up would give 3 for the
    // first. The switch had to be turned on again because the last case left it off.
    ScreenScale::SetFactor(0.5);
    EXPECT_EQ(ScaleValue(5), 2);
    EXPECT_EQ(ScaleValue(7), 4);
}

TEST_F(FormBase, InitScreenScaleOnceFromTheScreen) {
    EXPECT_FALSE(TForm_Base::IsScreenScaleSet());
    TForm_Base main(nullptr);
    // The first call takes the screen's logical DPI over 96, so 144 DPI would give 1.5, and marks
    // the scale as set. A later call then leaves the factor alone, which is why the 2.0 set by
    // hand survives.
    main.InitScreenScale();
    EXPECT_TRUE(TForm_Base::IsScreenScaleSet());
    EXPECT_DOUBLE_EQ(ScreenScale::Factor(), main.screen()->logicalDotsPerInchY() / 96.0);
    ScreenScale::SetFactor(2.0);
    main.InitScreenScale();
    EXPECT_DOUBLE_EQ(ScreenScale::Factor(), 2.0);
}

TEST_F(FormBase, ConstraintsScaledTwiceAreCorrectedOnLoad) {
    ScreenScale::SetFactor(1.5);
    TForm_ScaleTest form(nullptr);
    // Design MinWidth 200 streamed as 451 (above 200 x 2.25); design MaxWidth 400 streamed as 1000.
    form.setMinimumWidth(451);
    form.setMaximumWidth(1000);
    // A constraint counts as scaled twice when it exceeds design x factor x factor: 200 x 2.25 =
    // 450 and 400 x 2.25 = 900. Both values are above that, so Loaded replaces them with the
    // design value scaled once, 300 and 600.
    form.Loaded();
    EXPECT_EQ(form.minimumWidth(), 300);
    EXPECT_EQ(form.maximumWidth(), 600);

    TForm_ScaleTest kept(nullptr);
    // 400 is more than the once-scaled 300 but below the limit of 450, so it stays.
    kept.setMinimumWidth(400);
    kept.Loaded();
    EXPECT_EQ(kept.minimumWidth(), 400);

    ScreenScale::SetFactor(1.0);
    TForm_ScaleTest unscaled(nullptr);
    unscaled.setMinimumWidth(451);
    unscaled.Loaded();
    EXPECT_EQ(unscaled.minimumWidth(), 451);
}

TEST_F(FormBase, LoadedRecordsTheInitialBoundsOnce) {
    TForm_Base form(nullptr);
    form.setGeometry(10, 20, 300, 200);
    EXPECT_FALSE(form.SizeControlWidthChanged());
    form.Loaded();
    form.resize(310, 200);
    // This second call must not record again: with 310 as the initial width the change would be
    // lost. The height is still 200, so only the width counts as changed.
    form.Loaded();
    EXPECT_EQ(form.GetInitialBounds().Width, 300);
    EXPECT_TRUE(form.SizeControlWidthChanged());
    EXPECT_FALSE(form.SizeControlHeightChanged());
}

TEST_F(FormBase, RescaleOnShowWholeFormOnceAndDialogsNever) {
    ScreenScale::SetFactor(1.5);
    TForm_Base form(nullptr);
    form.resize(200, 100);
    auto* child = new QWidget(&form);
    child->setGeometry(10, 10, 40, 20);
    ASSERT_TRUE(form.NeedsRescale());
    // Position and size both grow by 1.5: 10 to 15, 40 to 60, 20 to 30, and the form's width from
    // 200 to 300. A second pass must do nothing, or the child's width would go on to 90.
    form.Rescale(nullptr);
    EXPECT_EQ(child->geometry(), QRect(15, 15, 60, 30));
    EXPECT_EQ(form.width(), 300);
    EXPECT_TRUE(form.IsRescaled());
    form.Rescale(nullptr);
    EXPECT_EQ(child->geometry(), QRect(15, 15, 60, 30));

    TForm_Base dialog(nullptr);
    dialog.SetBorderStyle(TFormBorderStyle::bsDialog);
    dialog.resize(200, 100);
    dialog.Rescale(nullptr);
    EXPECT_EQ(dialog.width(), 200);
    EXPECT_FALSE(dialog.IsRescaled());
}

TEST_F(FormBase, RunUpdatingAndRunWithCursorRestoreAfterAThrow) {
    TForm_Base form(nullptr);
    EXPECT_THROW(form.RunUpdating([&] {
        EXPECT_TRUE(form.IsUpdating());
        throw std::runtime_error("x");
    }),
                 std::runtime_error);
    EXPECT_FALSE(form.IsUpdating());
    // RunUpdating puts back the state it found, false after the throw above and true here.
    // EndUpdating instead sets the state it is given, so false ends updating even though it was on
    // before BeginUpdating.
    form.SetUpdating(true);
    form.RunUpdating([] {});
    EXPECT_TRUE(form.IsUpdating());
    EXPECT_TRUE(form.BeginUpdating());
    form.EndUpdating(false);
    EXPECT_FALSE(form.IsUpdating());
    form.SetUpdating(true);
    form.ClearUpdating();
    EXPECT_FALSE(form.IsUpdating());

    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Qt keeps override cursors on a stack for the whole application, so a missing restore after
    // the throw would leave the wait cursor showing everywhere.
    EXPECT_THROW(TForm_Base::RunWithCursor(Qt::WaitCursor,
                                           [] {
                                               EXPECT_EQ(QGuiApplication::overrideCursor()->shape(),
                                                         Qt::WaitCursor);
                                               throw std::runtime_error("x");
                                           }),
                 std::runtime_error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FormBase, IdleTickReachesOnlyTheFirstFrameAndDeferredUpdateRunsFirst) {
    QStringList log;
    TForm_Base form(nullptr);
    form.SetOnIdleMessage([&](QObject*) { log << "form"; });
    auto* panel = new QFrame(&form);
    panel->setObjectName("Panel1");
    TFrame_Base* frames[2] = {TFrame_Base::MakeFrame<TFrame_Base>(&form, &form),
                              TFrame_Base::MakeFrame<TFrame_Base>(&form, &form)};
    for (int i = 0; i < 2; ++i) {
        const QString name = QString::number(i + 1);
        frames[i]->SetOnIdleMessage([&log, name](QObject*) { log << "idle" + name; });
        frames[i]->SetOnDeferredUpdate([&log, name](QObject* sender) {
            log << "deferred" + name;
            // The handler itself marks the frame up to date, so the following tick logs idle1
            // without a second deferred1.
            static_cast<TFrame_Base*>(sender)->SetUpToDate(true);
        });
    }
    EXPECT_EQ(SendWindowMessage(&form, WM_IDLE_TICK), 0);
    EXPECT_EQ(log, QStringList({"form", "idle1"}));
    log.clear();
    // Both frames are out of date, but the form passes its tick to the first one only, so
    // deferred2 does not appear in the log.
    frames[0]->SetUpToDate(false);
    frames[1]->SetUpToDate(false);
    SendWindowMessage(&form, WM_IDLE_TICK);
    EXPECT_EQ(log, QStringList({"form", "deferred1", "idle1"}));
    log.clear();
    SendWindowMessage(&form, WM_IDLE_TICK);
    EXPECT_EQ(log, QStringList({"form", "idle1"}));
    EXPECT_EQ(SendWindowMessage(frames[1], WM_IDLE_TICK), -1);

    std::intptr_t seen = 0;
    // The sum tells the two parameters apart: 4 and 2 give 42, while swapped they would give 24.
    frames[1]->SetOnUserMessage5000([&](QObject*, std::intptr_t w, std::intptr_t l) { seen = w * 10 + l; });
    SendWindowMessage(frames[1], WM_MESSAGE_QUEUE, 4, 2);
    EXPECT_EQ(seen, 42);
}

TEST_F(FormBase, WindowListsAreCrossRegisteredAndEmptiedOnDestruction) {
    auto owner = std::make_unique<TForm_Base>(nullptr);
    QPointer<TForm_Base> a = new TForm_Base(owner.get());
    auto* panel = new QWidget(owner.get());
    // Owned through a control of the owner: the nearest owning form is the owner.
    QPointer<TForm_Base> b = new TForm_Base(panel);
    ASSERT_EQ(owner->WindowList().Count(), 2);
    EXPECT_EQ(a->WindowList().Count(), 1);
    EXPECT_EQ(a->WindowList().Items(0), owner.get());
    // Registers and scripts hold forms through checked references.
    const TObjectRef held(a.data());
    EXPECT_TRUE(held.IsAlive());
    // Deleting a form has to remove it from its owner's list and end the checked reference, or
    // both would point to freed memory.
    delete a;
    EXPECT_FALSE(held.IsAlive());
    EXPECT_EQ(owner->WindowList().Count(), 1);
    EXPECT_EQ(owner->WindowList().Items(0), b.data());
    // The owner goes first; the form it frees finds no dead entry.
    owner.reset();
    EXPECT_TRUE(b.isNull());

    // An owner form freed while its window lives on elsewhere.
    auto first = std::make_unique<TForm_Base>(nullptr);
    auto second = std::make_unique<TForm_Base>(nullptr);
    first->WindowList().AddIfAbsent(second.get());
    second->WindowList().AddIfAbsent(first.get());
    first.reset();
    EXPECT_EQ(second->WindowList().Count(), 0);
}

TEST_F(FormBase, BuildWindowMenuReusesHidesAndAdds) {
    TWindowList list;
    std::vector<std::unique_ptr<TForm_Base>> forms;
    for (const char* caption : {"One", "Two", "Three"}) {
        forms.push_back(std::make_unique<TForm_Base>(nullptr));
        forms.back()->setWindowTitle(caption);
    }
    TObject other;
    list.Add(forms[0].get());
    // An entry that is no form gets no menu item but still counts, because the tags are list
    // indexes: One, Two and Three carry 0, 2 and 3. Triggering the second item therefore reports
    // 2.
    list.Add(&other);
    list.Add(forms[1].get());
    list.Add(forms[2].get());
    QMenu menu;
    // Five items meet three forms; the two left over are hidden rather than removed, so the menu
    // still has five.
    for (int i = 0; i < 5; ++i)
        menu.addAction(QString("Item%1").arg(i));
    QList<int> clicked;
    const auto onClick = [&](QAction* item) { clicked << item->data().toInt(); };
    TForm_Base::BuildWindowMenu(&menu, nullptr, nullptr, onClick, list);
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 5);
    QStringList shown;
    QList<int> tags;
    for (QAction* item : items)
        if (item->isVisible()) {
            shown << item->text();
            tags << item->data().toInt();
        }
    EXPECT_EQ(shown, QStringList({"One", "Two", "Three"}));
    EXPECT_EQ(tags, QList<int>({0, 2, 3}));
    items[1]->trigger();
    EXPECT_EQ(clicked, QList<int>({2}));

    // Between markers: from the first marker's index - 1 to the last marker's index - 1; more forms than
    // items add items before the last marker.
    QMenu marked;
    QAction* head = marked.addAction("Head");
    QAction* first = marked.addAction("First");
    marked.addAction("Reuse");
    QAction* last = marked.addAction("Last");
    list.Add(forms[0].get());
    // The markers sit at indexes 1 and 3, so the reused slots run from 0 to 2 and even Head and
    // First get new texts. The list now holds four entries, the first form twice; the fourth gets
    // a new item before Last, which keeps its own text.
    TForm_Base::BuildWindowMenu(&marked, first, last, onClick, list);
    QStringList texts;
    for (QAction* item : marked.actions())
        texts << item->text();
    EXPECT_EQ(texts, QStringList({"One", "Two", "Three", "One", "Last"}));
    EXPECT_EQ(head->text(), "One");
}

TEST_F(FormBase, SendMessageToFormsFrontMostFirstLeavingOneOut) {
    QStringList log;
    TForm_Base a(nullptr), b(nullptr), c(nullptr);
    a.SetOnIdleMessage([&](QObject*) { log << "a"; });
    b.SetOnIdleMessage([&](QObject*) { log << "b"; });
    c.SetOnIdleMessage([&](QObject*) { log << "c"; });
    QEvent activate(QEvent::WindowActivate);
    // The activation is sent by hand, so the order does not depend on the window system. It brings
    // c to the front, and b is the form to leave out.
    QCoreApplication::sendEvent(&c, &activate);
    SendMessageToForms(WM_IDLE_TICK, 0, 0, &b);
    EXPECT_EQ(log, QStringList({"c", "a"}));
}

TEST_F(FormBase, ModalResultsAndTheCloseButton) {
    TForm_Base form(nullptr);
    // ShowModal blocks in an event loop of its own, so a zero timer started beforehand acts on the
    // open form. The form is shown twice, and the first mrAbort must not carry over to the run
    // that ends by closing.
    QTimer::singleShot(0, &form, [&] { form.SetModalResult(mrAbort); });
    EXPECT_EQ(form.ShowModal(), mrAbort);
    QTimer::singleShot(0, &form, [&] { form.close(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST_F(FormBase, AlignPlacesTopBottomLeftRightThenClient) {
    QWidget parent;
    parent.resize(200, 100);
    auto make = [&](TAlign align, QSize size) {
        auto* w = new QWidget(&parent);
        w->resize(size);
        SetAlign(w, align);
        return w;
    };
    // The children are made in the reverse of the placing order, so the result has to come from
    // the Align kind and not from creation. Top and bottom take the full width; left and right get
    // the height 100 - 10 - 15 = 75; the client keeps 200 - 20 - 30 = 150 in width.
    QWidget* client = make(TAlign::alClient, {1, 1});
    QWidget* right = make(TAlign::alRight, {30, 1});
    QWidget* left = make(TAlign::alLeft, {20, 1});
    QWidget* bottom = make(TAlign::alBottom, {1, 15});
    QWidget* top = make(TAlign::alTop, {1, 10});
    parent.show();
    EXPECT_EQ(top->geometry(), QRect(0, 0, 200, 10));
    EXPECT_EQ(bottom->geometry(), QRect(0, 85, 200, 15));
    EXPECT_EQ(left->geometry(), QRect(0, 10, 20, 75));
    EXPECT_EQ(right->geometry(), QRect(170, 10, 30, 75));
    EXPECT_EQ(client->geometry(), QRect(20, 10, 150, 75));
    parent.resize(300, 100);
    EXPECT_EQ(client->geometry(), QRect(20, 10, 250, 75));
}

TEST_F(FormBase, AlignFollowsShowHideChildResizeAndAMoveToAnotherParent) {
    QWidget parent, other;
    parent.resize(200, 100);
    other.resize(300, 50);
    other.show();
    auto* top = new QWidget(&parent);
    top->resize(1, 10);
    SetAlign(top, TAlign::alTop);
    auto* client = new QWidget(&parent);
    SetAlign(client, TAlign::alClient);
    parent.show();
    EXPECT_EQ(client->geometry(), QRect(0, 10, 200, 90));
    // From here the children change while the parent keeps its size, so the layout has to react to
    // them as well.
    top->hide();
    EXPECT_EQ(client->geometry(), QRect(0, 0, 200, 100)) << "a hidden strip gives its room back";
    top->show();
    top->resize(200, 30);
    EXPECT_EQ(client->geometry(), QRect(0, 30, 200, 70)) << "a strip that grows pushes the client";
    client->setParent(&other);
    // Qt hides a widget when its parent is set, so the client must be shown again.
    client->show();
    EXPECT_EQ(client->geometry(), QRect(0, 0, 300, 50)) << "the Align moves along";
    other.resize(400, 60);
    EXPECT_EQ(client->geometry(), QRect(0, 0, 400, 60));
}

TEST_F(FormBase, ButtonsWidenToTheirCaptionsAndPushTheirRow) {
    QWidget parent;
    parent.resize(600, 100);
    auto make = [&](const QString& caption, int left, TAnchors anchors) {
        auto* button = new QPushButton(caption, &parent);
        button->setGeometry(left, 10, 40, 25);
        SetAnchors(button, anchors);
        return button;
    };
    // The first button ends at 10 + 40 = 50 and the second starts at 55, so widening the first
    // would cover the second unless it moves along. The right one has to keep its right edge at
    // 590. The button named below shares the left of 55 but sits in another row.
    QPushButton* first = make(QStringLiteral("Set as Default with a long caption"), 10, akLeft | akTop);
    QPushButton* second = make(QStringLiteral("OK"), 55, akLeft | akTop);
    QPushButton* right = make(QStringLiteral("Cancel the whole thing"), 550, akRight | akTop);
    auto* below = new QPushButton(QStringLiteral("x"), &parent);
    below->setGeometry(55, 60, 40, 25);
    const int rightEdge = right->x() + right->width();
    FitButtonsToText(&parent);
    for (const QPushButton* button : {first, second, right})
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
            << button->text().toStdString();
    EXPECT_GE(second->x(), first->x() + first->width()) << "moved along its row";
    EXPECT_EQ(right->x() + right->width(), rightEdge) << "anchored right: grows to the left";
    EXPECT_EQ(below->pos(), QPoint(55, 60)) << "another row stays";
}

TEST_F(FormBase, AHiddenButtonWidensButTakesNoRoomInItsRow) {
    QWidget parent;
    parent.resize(300, 100);
    auto* box = new QCheckBox(QStringLiteral("Override with a long caption"), &parent);
    box->setGeometry(0, 0, 20, 17);
    box->hide();
    auto* edit = new QLineEdit(&parent);
    // The edit covers y 2 to 23 and the box 0 to 17, so they share a row, in which a visible box
    // could push the edit aside as it widens.
    edit->setGeometry(40, 2, 100, 21);
    FitButtonsToText(&parent);
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text())) << "fits when shown later";
    EXPECT_EQ(edit->pos(), QPoint(40, 2)) << "the row stays where it is";
}

TEST_F(FormBase, ADialogAppliesOnReturnAndCancelsOnEscapeFromAFieldThatTakesThem) {
    TForm_Base form(nullptr);
    auto* edit = new QLineEdit(&form);
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &form);
    ok->move(0, 40);
    cancel->move(100, 40);
    ok->setDefault(true);
    form.SetButtonModalResult(ok, mrOk);
    form.SetButtonModalResult(cancel, mrCancel);
    // Escape works through the button named here and Return through the default button; the result
    // of ShowModal is the one assigned to that button.
    form.SetCancelButton(cancel);
    // The field commits on Return and reverts on Escape, taking both keys as field editors do.
    QStringList seen;
    struct TTaker : QObject {
        QStringList* Seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::KeyPress)
                return false;
            Seen->append(QString::number(static_cast<QKeyEvent*>(event)->key()));
            // Returning true stops the key before the edit handles it, so the form must act on a
            // key its field has already taken.
            return true;
        }
    } taker;
    taker.Seen = &seen;
    edit->installEventFilter(&taker);
    const auto press = [&](int key) {
        // ShowModal blocks, so the key is sent from a zero timer. The two-second timer is the way
        // out: if the key closes nothing, the run ends with mrAbort instead of hanging.
        QTimer::singleShot(0, &form, [&, key] {
            edit->setFocus();
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &event);
        });
        QTimer::singleShot(2000, &form, [&] { form.SetModalResult(mrAbort); });
        return form.ShowModal();
    };
    EXPECT_EQ(press(Qt::Key_Return), mrOk);
    EXPECT_EQ(seen, QStringList{QString::number(Qt::Key_Return)}) << "the field saw Return first";
    EXPECT_EQ(press(Qt::Key_Escape), mrCancel);
    ok->setEnabled(false);
    // Here mrAbort is the wanted result: it comes from the fallback timer, so Return did not close
    // the form.
    EXPECT_EQ(press(Qt::Key_Return), mrAbort) << "a disabled default button does nothing";
}

TEST_F(FormBase, TheApplicationWindowIsNoDialogAndParentlessDialogsBelongToIt) {
    TForm_Base main(nullptr);
    main.MakeApplicationWindow();
    EXPECT_EQ(main.windowType(), Qt::Window);
    EXPECT_TRUE(main.windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    main.show();
    TForm_Base dialog(nullptr);
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    dialog.show();
    // A widget gets its window handle when its native window is created, here by show, so both
    // forms are shown before the handles are compared. The transient parent ties the windows
    // together for the window system only; the dialog's lifetime stays its own.
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), main.windowHandle());
    EXPECT_EQ(dialog.parentWidget(), nullptr) << "no ownership";
}

TEST_F(FormBase, AnElidedLabelKeepsItsTextAndShowsTheWholeAsTooltip) {
    TElidedLabel label;
    label.resize(120, 20);
    label.show();
    const QString path = QStringLiteral("/home/engineer/projects/a-long-folder/pump-station-north.cdb");
    label.SetText(path);
    EXPECT_EQ(label.text(), path);
    EXPECT_NE(label.ShownText(), path);
    EXPECT_TRUE(label.ShownText().endsWith(QStringLiteral(".cdb"))) << "elided in the middle";
    EXPECT_EQ(label.toolTip(), path);
    // Ten pixels more than the path needs, so nothing is elided and the tooltip, which would only
    // repeat the visible text, is emptied.
    label.resize(label.fontMetrics().horizontalAdvance(path) + 10, 20);
    EXPECT_EQ(label.ShownText(), path);
    EXPECT_EQ(label.toolTip(), QString());
}

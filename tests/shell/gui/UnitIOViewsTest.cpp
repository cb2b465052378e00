// The register selection dialog, the thermocouple frame and the user register names over a D8M unit of a
// project from the shipped definitions.
#include "shell/support/ShellTestSupport.h"

#include "project/ProjectFixtures.h"

#include "foundation/gui/SpinEdit.h"
#include "project/IOAddressingRestrictions.h"
#include "project/IOsObject.h"
#include "project/ThermoCoupleObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "project/UserIOsInfo.h"
#include "shell/gui/FormViewUnitIOSelector.h"
#include "shell/gui/FormViewUserIOConfig.h"
#include "shell/gui/FrameViewIOsD8.h"
#include "shell/gui/FrameViewUnitIOSelector.h"
#include "shell/gui/FrameViewUnitIOSelectors.h"
#include "shell/gui/FrameViewUnitThermocouple.h"
#include "shell/gui/FrameViewUserIOsConfig.h"
#include "views/FieldFrameControls.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"
#include "views/ScreenScale.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtMath>

#include <memory>

namespace {

// The loop gives follow-up events, posted while others are handled, a few passes of at most 20 ms
// each. Deferred deletions are sent separately, since processEvents alone does not deliver them
// here, where no event loop is running.
void RunIOViewEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts the value changes an object tells its views.
class TChangeCounter : public TObject, public IConfigObjView {
public:
    // The counter is registered for exactly as long as it exists. It holds a reference, so the
    // observed object must outlive it.
    explicit TChangeCounter(TObjectBasic& object) : FObject(object) { FObject.RegisterView(this); }
    ~TChangeCounter() override { FObject.UnregisterView(this); }
    // The returned routine captures this counter, which is why the destructor has to unregister it
    // before the object can notify it again.
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) {
            // Other kinds of notification are ignored, so Changes is the number of value changes
            // since the counter was made or last set.
            if (record.Kind == vnValueChanged)
                ++Changes;
        };
    }
    QString GetViewName() const override { return QStringLiteral("ChangeCounter"); }
    int Changes = 0;

private:
    TObjectBasic& FObject;
};

// Every test starts with a fresh project "IO" that holds one D8M unit named "U". Unit is a plain
// pointer into that project and is valid only while FProject exists.
class UnitIOViews : public ProjectTest {
protected:
    UnitIOViews() : FProject(NewProject(QStringLiteral("IO"))) {
        TUnits& units = *FProject->Units();
        Unit = AsUnitD8M(units.AddUnit(units.CreateUnit(QStringLiteral("D8M"))));
        Unit->SetUnitName(nullptr, QStringLiteral("U"));
        Unit->SaveToProject(true, false);
    }
    // The destructor's body runs before the members are destroyed, so widgets waiting for deletion
    // go while the project they show still exists.
    ~UnitIOViews() override { RunIOViewEvents(); }

    TIOs& IOs() const { return *Unit->IOs(); }
    // LocalRangeGetter() returns a function, and the second pair of parentheses calls it, so the
    // ranges are fetched anew on each use.
    TIOAddressRestrictionRangeArray LocalRanges() const { return Unit->LocalRangeGetter()(); }
    // A range of the fixture's own, 40001-40010.
    TIOAddressRestrictionRange& FixtureRange() {
        // The range is made on first use and then reused, so all selectors of a test share it. The
        // fixture owns it because the pages are given only its address; it is destroyed after the
        // selectors, which are locals of the tests.
        if (!FRange) {
            FRange = std::make_unique<TIOAddressRestrictionRange>(nullptr);
            FRange->Assign(40001, 40010, DT_Word, IODirInOut, false, false, false, QStringLiteral("Fixture"),
                           {});
        }
        return *FRange;
    }
    // The form is built without a parent widget, so the returned pointer is its only owner.
    std::unique_ptr<TForm_ViewUnitIOSelector> NewSelector() {
        return std::unique_ptr<TForm_ViewUnitIOSelector>(
            TForm_View::BuildForObject<TForm_ViewUnitIOSelector>(nullptr, Unit));
    }
    // A selector over the fixture range choosing runs of two, with 40006 and 40007 selected.
    std::unique_ptr<TForm_ViewUnitIOSelector> SelectorWithARunAt40006() {
        // The order matters: the page must be there and the run length set before the run is
        // selected on it.
        auto selector = NewSelector();
        selector->AddRangePages({&FixtureRange()});
        selector->SetSelectionCount(2);
        selector->SelectRange(2, 40006);
        return selector;
    }
    // A point of the unit whose register lies in a local range, with a name no other register has.
    TIO* NamedPoint() {
        // The first point that fits is returned. The result is null when none does, so callers
        // have to check it before use.
        for (TIO* point : IOs().Points())
            for (const TIOAddressRestrictionRange* range : LocalRanges())
                if (RestrictionRangeContains(*range, point->GetRegister()) && !point->GetName().isEmpty())
                    return point;
        return nullptr;
    }

    std::unique_ptr<TProject> FProject;
    TUnitD8M* Unit = nullptr;
    std::unique_ptr<TIOAddressRestrictionRange> FRange;
};

// ---- the selection of a page ----

TEST_F(UnitIOViews, TheSelectionStateDecidesTheMessageAndApply) {
    // This is the one register in use for all cases; each row below is built around it or around
    // the end of the range at 40010.
    Unit->AddRegisterUse(40004, 1);
    // One row of the table: the inputs for a selector, then the state, message, colour and Apply
    // setting expected from them. A Current of -1 means that no register belongs to the edited
    // item.
    struct TCase {
        const char* Name;
        std::int32_t Start;
        int Count;
        bool Ignore;
        bool Allow;
        std::int32_t Current;
        int State;
        QString Message;
        QColor Colour;
        bool Apply;
    };
    const QString notEnough =
        QStringLiteral("There are not enough free registers starting at this address location");
    const QString inUse = QStringLiteral("One or more selected registers are already in use.");
    const QString none = QStringLiteral("Please select a register.");
    // Three registers from 40009 would need 40011, one past the end. Three from 40002 cover 40002
    // to 40004 and so touch the used one. Eight from 40004 reach 40011, so both states are set.
    // The InUse state stays set when use is allowed, ignored or the item's own; only the message
    // and Apply change. A run that is too long is refused even then.
    const QList<TCase> cases = {
        {"free", 40001, 1, false, false, -1, 0, {}, {}, true},
        {"past the end", 40009, 3, false, false, -1, TGridViewUnitIOSelection::NotEnough, notEnough,
         ErrorTextColour(), false},
        {"used", 40004, 1, false, false, -1, TGridViewUnitIOSelection::InUse, inUse, ErrorTextColour(),
         false},
        {"used in the run", 40002, 3, false, false, -1, TGridViewUnitIOSelection::InUse, inUse,
         ErrorTextColour(), false},
        {"used, allowed", 40004, 1, false, true, -1, TGridViewUnitIOSelection::InUse, {}, {}, true},
        {"used, its own", 40004, 1, false, false, 40004, TGridViewUnitIOSelection::InUse, {}, {}, true},
        {"used, ignored", 40004, 2, true, false, -1, TGridViewUnitIOSelection::InUse, {}, {}, true},
        {"used and past the end, allowed", 40004, 8, false, true, -1,
         TGridViewUnitIOSelection::InUse | TGridViewUnitIOSelection::NotEnough, notEnough, ErrorTextColour(),
         false},
        {"outside", 30001, 1, false, false, -1, TGridViewUnitIOSelection::NothingSelected, none,
         NoteTextColour(), false},
    };
    for (const TCase& c : cases) {
        auto selector = NewSelector();
        // A new selector is built for each case and its rules are set before the page is added, so
        // nothing carries over from the row before.
        selector->SetAllowUsedRegisters(c.Allow);
        selector->SetIgnoreUsedRegisters(c.Ignore);
        selector->AddRangePages({&FixtureRange()});
        selector->SetSelectionCount(c.Count);
        selector->SetCurrentRegister(c.Current);
        selector->SelectRange(c.Count, c.Start);
        // The checks run while the dialog is open, because the label's isVisible() is true only
        // inside a shown window.
        const TNextModal dialog(QStringLiteral("Form_ViewUnitIOSelector"), [&](TModalWindow& window) {
            TFrame_ViewUnitIOSelector* page = selector->Frame_ViewUnitIOSelectors->CurrentPage();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GridItem()->State(), c.State) << c.Name;
            EXPECT_EQ(page->Label_ErrorMsg->isVisible(), !c.Message.isEmpty()) << c.Name;
            // Rows without a message have no colour to compare either, so both checks are skipped
            // for them.
            if (!c.Message.isEmpty()) {
                EXPECT_EQ(page->Label_ErrorMsg->text(), c.Message) << c.Name;
                EXPECT_EQ(TextColour(page->Label_ErrorMsg), c.Colour) << c.Name;
            }
            EXPECT_EQ(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))->isEnabled(), c.Apply) << c.Name;
            // Apply cannot be clicked while it is disabled, so refused cases leave through Cancel.
            // Either way the dialog closes and ShowModal returns.
            window.Click(c.Apply ? QStringLiteral("BitBtn_OK") : QStringLiteral("BitBtn_Cancel"));
        });
        EXPECT_EQ(selector->ShowModal(), c.Apply ? mrOk : mrCancel) << c.Name;
        EXPECT_TRUE(dialog.Acted()) << c.Name;
        // The start is reported even when the run is refused: 40009 with three registers still
        // gives 40009. Only a start outside 40001 to 40010, such as 30001, gives -1.
        const bool inRange = c.Start >= 40001 && c.Start <= 40010;
        EXPECT_EQ(selector->GetSelectedRegister(), inRange ? c.Start : -1) << c.Name;
    }
}

TEST_F(UnitIOViews, AClickSelectsTheRunFromItsRowAndTheRowScrollsToTheTop) {
    auto selector = SelectorWithARunAt40006();
    TFrame_ViewUnitIOSelector* page = selector->Frame_ViewUnitIOSelectors->CurrentPage();
    ASSERT_NE(page, nullptr);
    TDrawGrid* grid = page->Frame_DrawGrid->DrawGrid();
    // Row 0 holds the headings, so row n shows 40000 + n: 40006 is in row 6, and the ten registers
    // make 11 rows.
    EXPECT_EQ(grid->Row(), 6);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->RowCount(), 11);
    EXPECT_EQ(page->GridItem()->GetCellText(6, TGridViewUnitIOSelection::colAddress), "40006");
    EXPECT_EQ(page->GridItem()->GetColumnTitle(TGridViewUnitIOSelection::colName, 1), "Name");
    const TNextModal dialog(QStringLiteral("Form_ViewUnitIOSelector"), [&](TModalWindow& window) {
        // Row 3 is register 40003, and a run of two then covers 40003 and 40004 in place of 40006
        // and 40007.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 3).center());
        RunIOViewEvents();
        EXPECT_EQ(selector->GetSelectedRegister(), 40003);
        // Entries count from 0 without the heading row, so entry 3 is 40004, the second register
        // of the new run. Entry 5 is 40006, the start of the old run, which must be cleared.
        EXPECT_TRUE(page->GridItem()->Entry(3).Selected);
        EXPECT_FALSE(page->GridItem()->Entry(5).Selected);
        EXPECT_EQ(selector->Edit_Address->text(), "40003");
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    EXPECT_EQ(selector->ShowModal(), mrOk);
    EXPECT_EQ(selector->GetSelectedRegister(), 40003);
}

TEST_F(UnitIOViews, ReturnEnterAndSpaceSelectTheRunFromTheCurrentRow) {
    // The letter A is the counter-check: a key that does not select must leave the run at 40006.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_A}) {
        auto selector = SelectorWithARunAt40006();
        TFrame_ViewUnitIOSelector* page = selector->Frame_ViewUnitIOSelectors->CurrentPage();
        ASSERT_NE(page, nullptr);
        TCellInputRecord input;
        // The selection is made when the key is released, so the record describes a key-up.
        input.Kind = ciKeyUp;
        input.Key = key;
        // The input goes to row 4, which is register 40004, although the selected run starts in
        // another row.
        page->GridItem()->HandleCellInput(nullptr, 4, input, TDisplayProperties(), 0);
        const bool selects = key != Qt::Key_A;
        EXPECT_EQ(selector->GetSelectedRegister(), selects ? 40004 : 40006) << key;
        // Entry 4 is 40005, the second register of a run from 40004. Entry 5 is 40006, selected
        // only if the old run was kept, so exactly one of the two is selected in each round.
        EXPECT_EQ(page->GridItem()->Entry(4).Selected, selects) << key;
        EXPECT_EQ(page->GridItem()->Entry(5).Selected, !selects) << key;
    }
}

TEST_F(UnitIOViews, APageRescalesItsRowHeightAndColumnWidthsOnce) {
    // The factor has to be set before the page is built, since the page takes its sizes from it
    // then.
    ScreenScale::SetFactor(1.5);
    auto selector = NewSelector();
    selector->AddRangePages({&FixtureRange()});
    TFrame_ViewUnitIOSelector* page = selector->Frame_ViewUnitIOSelectors->CurrentPage();
    // The factor is shared by the whole program. It is put back before the first check, so a
    // failure that ends the test cannot leave it set for the tests that follow.
    ScreenScale::Reset();
    ASSERT_NE(page, nullptr);
    const TDrawGrid* grid = page->Frame_DrawGrid->DrawGrid();
    // At a factor of 1.5 the row height of 36 is 1.5 times 24, and the address column's 96 is 1.5
    // times 64. The name column is rounded up to a whole pixel.
    EXPECT_EQ(grid->DefaultRowHeight(), 36);
    EXPECT_EQ(grid->ColWidth(TGridViewUnitIOSelection::colIcon), 33);
    EXPECT_EQ(grid->ColWidth(TGridViewUnitIOSelection::colName),
              qCeil(1.5 * TFrame_ViewUnitIOSelector::NameColumnWidth));
    EXPECT_EQ(grid->ColWidth(TGridViewUnitIOSelection::colAddress), 96);
    // A further call must not scale sizes that are already scaled. Applying 1.5 again would turn
    // 96 into 144.
    page->Rescale(nullptr);
    EXPECT_EQ(grid->ColWidth(TGridViewUnitIOSelection::colAddress), 96) << "once";
}

TEST_F(UnitIOViews, APageShowsItsColumnCaptionsWholeOverItsRows) {
    auto selector = NewSelector();
    selector->AddRangePages({&FixtureRange()});
    TFrame_ViewUnitIOSelector* page = selector->Frame_ViewUnitIOSelectors->CurrentPage();
    ASSERT_NE(page, nullptr);
    // The page must have rows, or the caption check would say nothing about a filled table.
    ASSERT_GT(page->GridItem()->EntryCount(), 0);
    EXPECT_EQ(CutCaptions(*page->Frame_DrawGrid), QStringList());
}

// ---- find ----

TEST_F(UnitIOViews, FindTakesANumberOrANameAndKeepsTheTypedTextWhileFocused) {
    TIO* point = NamedPoint();
    ASSERT_NE(point, nullptr);
    const TIOAddressRestrictionRangeArray ranges = LocalRanges();
    // At least two pages are needed, otherwise bringing the last page to the front would not be a
    // visible change.
    ASSERT_GE(ranges.size(), 2);
    auto selector = NewSelector();
    selector->SetAllowUsedRegisters(true);
    selector->AddRangePages(ranges);
    selector->SetCurrentRegister(1);
    selector->SelectRange(1, 1);
    TFrame_ViewUnitIOSelectors& pages = *selector->Frame_ViewUnitIOSelectors;
    // There is one page for each range, in the same order, so the last index serves for both the
    // pages and the ranges below.
    ASSERT_EQ(pages.PageCount(), ranges.size());
    QLineEdit* find = selector->Edit_Address;
    const int last = pages.PageCount() - 1;
    const std::int32_t lastStart = ranges[last]->First();

    // A number selects it on every page; its page comes to the front.
    find->setText(QString::number(lastStart));
    EXPECT_EQ(pages.PageControl->ActivePageIndex(), last);
    EXPECT_EQ(selector->GetSelectedRegister(), lastStart);
    // The plain text colour is the sign that the entry was understood, in contrast to the warning
    // colour checked below.
    EXPECT_EQ(TextColour(find), WindowTextColour());

    // A point's name selects its register on its page.
    find->setText(point->GetName());
    EXPECT_EQ(selector->GetSelectedRegister(), point->GetRegister());
    EXPECT_TRUE(pages.CurrentPage()->GridItem()->RangeHolds(point->GetRegister()));
    EXPECT_EQ(TextColour(find), WindowTextColour());

    // Unknown text turns orange and changes nothing.
    find->setText(QStringLiteral("zz"));
    EXPECT_EQ(TextColour(find), WarningTextColour());
    // The second comparison fixes the actual colour, so a change to WarningTextColour itself is
    // noticed too.
    EXPECT_EQ(TextColour(find), QColor(255, 128, 0));
    EXPECT_EQ(selector->GetSelectedRegister(), point->GetRegister());

    // A number of no range clears every page.
    find->setText(QStringLiteral("65000"));
    // Every page is checked, not just the front one, because a selection left on a page behind
    // would still count as a choice.
    for (int i = 0; i < pages.PageCount(); ++i)
        EXPECT_EQ(pages.Page(i)->GetSelectedRegister(), -1) << i;
    EXPECT_EQ(pages.CurrentPage()->Label_ErrorMsg->text(), "Please select a register.");
    EXPECT_FALSE(selector->BitBtn_OK->isEnabled());

    const TNextModal dialog(QStringLiteral("Form_ViewUnitIOSelector"), [&](TModalWindow& window) {
        selector->activateWindow();
        find->setFocus();
        // Focus depends on the window system, so it is waited for up to two seconds instead of
        // being taken for granted. Without it the callback selects lastStart + 1 directly, the
        // same register the full path ends with, so the checks after ShowModal hold on both paths.
        if (!QTest::qWaitFor([&] { return find->hasFocus(); }, 2000)) {
            // The window system gave the dialog no focus: the focused typing cannot be shown here.
            selector->Frame_ViewUnitIOSelectors->ShowRegister(lastStart + 1);
            window.Click(QStringLiteral("BitBtn_OK"));
            return;
        }
        find->clear();
        // The digits arrive one at a time, and each partial number is searched for. If the field
        // were refilled from the selection in between, the typed number would be broken up.
        QTest::keyClicks(find, QString::number(lastStart));
        RunIOViewEvents();
        EXPECT_EQ(find->text(), QString::number(lastStart)) << "typed text stays while focused";
        EXPECT_EQ(selector->GetSelectedRegister(), lastStart);
        // The focus leaves; the next change shows the selected number.
        TDrawGrid* grid = pages.CurrentPage()->Frame_DrawGrid->DrawGrid();
        grid->setFocus();
        // The selection is changed through the grid, not the field. The field no longer has the
        // focus, so it now has to follow.
        pages.CurrentPage()->GridItem()->SelectRegister(lastStart + 1);
        EXPECT_EQ(find->text(), QString::number(lastStart + 1));
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    EXPECT_EQ(selector->ShowModal(), mrOk);
    EXPECT_EQ(selector->GetSelectedRegister(), lastStart + 1);
}

TEST_F(UnitIOViews, TheLaunchersOpenTheRealDialogWithTheStartSelected) {
    const TIOAddressRestrictionRangeArray ranges = LocalRanges();
    const std::int32_t start = ranges[0]->First() + 1;
    // The start is marked as used on purpose. Apply can then be enabled only if the dialog treats
    // this register as the edited item's own, as in the case "used, its own" above.
    Unit->AddRegisterUse(start, 1);
    // The launcher writes the chosen register here. It starts as -1 so that a call that wrote
    // nothing would be noticed.
    std::int32_t chosen = -1;
    const TNextModal dialog(QStringLiteral("Form_ViewUnitIOSelector"), [&](TModalWindow& window) {
        EXPECT_EQ(window.Caption(), "I/O Selector");
        EXPECT_EQ(window.Find<QLineEdit>(QStringLiteral("Edit_Address"))->text(), QString::number(start));
        EXPECT_TRUE(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))->isEnabled())
            << "the start is the edited item's own register";
        SaveScreenshot(window.Widget(), QStringLiteral("io-selector"));
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    EXPECT_EQ(Unit->SelectIORegisterInRanges(nullptr, 1, ranges, chosen, start), mrOk);
    EXPECT_TRUE(dialog.Acted());
    EXPECT_EQ(chosen, start);
}

// ---- thermocouple ----

class ThermocoupleFrame : public UnitIOViews {
protected:
    // The frame is a child of FHost and is destroyed with it. FHost belongs to this derived class,
    // so it goes before the project in the base class. The host is shown because focus and
    // visibility checks need a shown window.
    ThermocoupleFrame() {
        FHost.resize(400, 300);
        FFrame = TFrame_View::BuildForObject<TFrame_ViewUnitThermocouple>(&FHost, Unit->ThermoCouple());
        FHost.show();
        RunIOViewEvents();
    }
    // Events are processed during the wait, so timers can fire. Plain sleeping would hold up the
    // very commit the test waits for.
    static void WaitFor(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    TThermoCoupleDevice& Option() const { return *Unit->ThermoCouple(); }

    QWidget FHost;
    TFrame_ViewUnitThermocouple* FFrame = nullptr;
};

TEST_F(ThermocoupleFrame, TypedDigitsCommitOnceAfterThePauseOrOnLeaving) {
    // The counter is made after the frame is built, so changes made during set-up are not counted.
    TChangeCounter commits(Option());
    TSpinEdit* edit = FFrame->SpinEdit_ErrorValue;
    FHost.activateWindow();
    edit->setFocus();
    // Selecting everything makes the typed digits replace the old value instead of being added to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("123"));
    EXPECT_EQ(Option().GetErrorValue(), 0) << "nothing before the pause";
    // The extra 150 ms give the timer room to fire on a slow machine.
    WaitFor(TFrame_ViewUnitThermocouple::ErrorValueDelayMs + 150);
    EXPECT_EQ(Option().GetErrorValue(), 123);
    // Three keystrokes give one change with the final value 123; the partial values 1 and 12 never
    // reach the device.
    EXPECT_EQ(commits.Changes, 1);

    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("45"));
    // Moving the focus commits the value without waiting for the pause.
    FFrame->ComboBox_Type->setFocus();
    EXPECT_EQ(Option().GetErrorValue(), 45) << "leaving commits at once";
    EXPECT_EQ(commits.Changes, 2);
    // The wait goes past the time at which a timer left running would have fired, so a second
    // commit of 45 would show in the count.
    WaitFor(TFrame_ViewUnitThermocouple::ErrorValueDelayMs + 100);
    EXPECT_EQ(commits.Changes, 2) << "the timer was stopped";
}

TEST_F(ThermocoupleFrame, ListsWriteAtOnceAndChangesElsewhereShowAtOnce) {
    EXPECT_EQ(FFrame->ComboBox_Type->currentText(), "None");
    EXPECT_EQ(FFrame->ComboBox_Polarity->currentText(), "Reverse");
    FFrame->ComboBox_Type->setCurrentIndex(2);
    FFrame->ComboBox_Polarity->setCurrentIndex(0);
    EXPECT_EQ(Option().GetType(), 2);
    EXPECT_EQ(Option().GetPolarity(), 0);
    // The values are the type, the error value and the polarity. The type goes from 2 to 3, shown
    // as "Type J", and the polarity from 0 back to 1, shown as "Reverse". No control is touched,
    // so the frame must learn of the change from the device.
    Option().SetAll(nullptr, 3, 777, 1);
    EXPECT_EQ(FFrame->ComboBox_Type->currentText(), "Type J");
    EXPECT_EQ(FFrame->ComboBox_Polarity->currentText(), "Reverse");
    EXPECT_EQ(FFrame->SpinEdit_ErrorValue->Value(), 777);
    EXPECT_EQ(FFrame->GroupBox_Thermocouple->title(), "Thermocouple");
}

TEST_F(ThermocoupleFrame, TheHeadingMovesTheGroupBoxAndTheFrameFollows) {
    const int top = FFrame->GroupBox_Thermocouple->y();
    const int height = FFrame->height();
    // The heading pushes the group box down by its own height and the frame grows by the same
    // amount, so nothing is cut off at the bottom. Hiding it must restore both numbers exactly.
    FFrame->ShowHeading(true);
    EXPECT_TRUE(FFrame->Panel_Heading->isVisible());
    EXPECT_EQ(FFrame->Label_Caption->text(), "Thermocouple Configuration");
    EXPECT_EQ(FFrame->GroupBox_Thermocouple->y(), top + FFrame->Panel_Heading->height());
    EXPECT_EQ(FFrame->height(), height + FFrame->Panel_Heading->height());
    FFrame->ShowHeading(false);
    EXPECT_EQ(FFrame->GroupBox_Thermocouple->y(), top);
    EXPECT_EQ(FFrame->height(), height);
}

TEST_F(UnitIOViews, WithoutAThermocoupleOptionTheFrameIsEmptyAndIgnoresEdits) {
    QWidget host;
    // The frame is given the list of units, which has no thermocouple, so Device() is null and the
    // controls start empty.
    auto* frame = TFrame_View::BuildForObject<TFrame_ViewUnitThermocouple>(&host, FProject->Units());
    EXPECT_EQ(frame->Device(), nullptr);
    EXPECT_EQ(frame->ComboBox_Type->currentIndex(), -1);
    EXPECT_EQ(frame->ComboBox_Polarity->currentIndex(), -1);
    EXPECT_EQ(frame->SpinEdit_ErrorValue->Value(), 0);
    frame->ComboBox_Type->setCurrentIndex(1);
    frame->SpinEdit_ErrorValue->SetValue(5);
    // The commit is called directly, so the test need not wait for the pause. With no device it
    // must do nothing, and the unit's own option keeps its zeros.
    frame->CommitErrorValue();
    EXPECT_EQ(Unit->ThermoCouple()->GetType(), 0);
    EXPECT_EQ(Unit->ThermoCouple()->GetErrorValue(), 0);
}

// ---- user register names ----

class UserIONames : public UnitIOViews {
protected:
    UserIONames() {
        FHost.resize(700, 500);
        FFrame = TFrame_View::BuildForObject<TFrame_ViewIOsD8>(&FHost, Unit->IOs());
        FHost.show();
        RunIOViewEvents();
    }
    TFrame_ViewUserIOsConfig& Table() const { return *FFrame->UserIOsConfig(); }
    // The texts of the column of that kind, data rows only.
    QStringList Cells(int kind) const {
        // The column is searched for by its field ID, so the tests do not depend on the order of
        // the columns. Row 0 is the heading, which is why the texts start at row 1.
        QStringList texts;
        TGridViewUnitIOUserConfig* item = Table().RowItem();
        int column = 0;
        while (column < item->GetColumnCount() && item->GetFieldID(0, column) != kind)
            ++column;
        for (int row = 1; row < item->GetRowCount(); ++row)
            texts.append(item->GetLineCellText(row, 0, column));
        return texts;
    }
    // Two points of the unit with their default names.
    std::pair<TIO*, TIO*> TwoPoints() {
        // The second point has a default name and is not a direct neighbour of the first: with the
        // first at 40005, both 40004 and 40006 are passed over. If no first point exists the
        // condition fails for every point and both results are null, so callers check both.
        TIO* first = NamedPoint();
        for (TIO* point : IOs().Points())
            if (point != first && !point->GetDefaultName().isEmpty() && first &&
                point->GetRegister() != first->GetRegister() + 1 &&
                point->GetRegister() != first->GetRegister() - 1)
                return {first, point};
        return {first, nullptr};
    }

    QWidget FHost;
    TFrame_ViewIOsD8* FFrame = nullptr;
};

TEST_F(UserIONames, TheDialogChecksTheAddressAndTheName) {
    const std::pair<TIO*, TIO*> points = TwoPoints();
    TIO* const point = points.first;
    TIO* const other = points.second;
    ASSERT_NE(point, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(FFrame->UserIOsConfig(), nullptr);
    EXPECT_FALSE(FFrame->BitBtn_EditIONames->isVisible()) << "a button that does nothing stays hidden";
    EXPECT_EQ(Table().findChild<QLabel*>(QStringLiteral("Label_Caption"))->text(),
              "I/O Register  Name Configuration");

    const TNextModal dialog(QStringLiteral("Form_ViewUserIOConfig"), [&](TModalWindow& window) {
        EXPECT_EQ(window.Caption(), "Edit IO Register configuration");
        auto* address = window.Find<TSpinEdit>(QStringLiteral("SpinEdit_Addr"));
        auto* name = window.Find<QLineEdit>(QStringLiteral("Edit_NewName"));
        auto* addressError = window.Find<QLabel>(QStringLiteral("Label_RegAddressError"));
        auto* nameHint = window.Find<QLabel>(QStringLiteral("Label_NameHintOrError"));
        auto* apply = window.Find<QPushButton>(QStringLiteral("BitBtn_OK"));
        EXPECT_TRUE(address->isEnabled()) << "a new entry";

        address->SetValue(65000);
        EXPECT_TRUE(addressError->isVisible());
        EXPECT_EQ(addressError->text(), "Invalid address selection!");
        EXPECT_EQ(TextColour(addressError), ErrorTextColour());
        // A name is entered so that only the bad address can be what keeps Apply disabled.
        name->setText(QStringLiteral("Anything"));
        EXPECT_FALSE(apply->isEnabled());

        address->SetValue(point->GetRegister());
        EXPECT_FALSE(addressError->isVisible());
        EXPECT_EQ(window.Find<QLineEdit>(QStringLiteral("Edit_DefaultName"))->text(),
                  point->GetDefaultName());
        // The other register's default name counts as taken even though nobody has given that
        // register a name of its own.
        name->setText(other->GetDefaultName());
        EXPECT_TRUE(nameHint->isVisible());
        EXPECT_EQ(nameHint->text(),
                  "Name is not Unique! \r\nIt is being used or it is a default name for another register.");
        EXPECT_EQ(TextColour(nameHint), ErrorTextColour());
        EXPECT_FALSE(apply->isEnabled());

        // The register's own default name is allowed and means that the user name is removed. It
        // is shown as a note, not an error, and Apply stays enabled.
        name->setText(point->GetDefaultName());
        EXPECT_EQ(nameHint->text(), "Name will be set to default/cleared");
        EXPECT_EQ(TextColour(nameHint), NoteTextColour());
        EXPECT_TRUE(apply->isEnabled());

        // A text of 40 characters is longer than the field takes, and the rest is dropped on entry
        // instead of being refused.
        name->setText(QString(40, QLatin1Char('x')));
        EXPECT_EQ(name->text().size(), TForm_ViewUserIOConfig::MaxNameLength);
        name->setText(QStringLiteral("Pump Run"));
        EXPECT_FALSE(nameHint->isVisible());
        EXPECT_TRUE(apply->isEnabled());
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    Table().Edit();
    EXPECT_TRUE(dialog.Acted()) << "Edit without a row adds";
    EXPECT_EQ(IOs().GetRegisterName(point->GetRegister()), "Pump Run");
    // The table lists only registers with a user name, so exactly one row is expected, numbered 1.
    EXPECT_EQ(Cells(TGridViewUnitIOUserConfig::colName), QStringList{"Pump Run"});
    EXPECT_EQ(Cells(TGridViewUnitIOUserConfig::colDefaultName), QStringList{point->GetDefaultName()});
    EXPECT_EQ(Cells(TGridViewUnitIOUserConfig::colAddress),
              QStringList{QString::number(point->GetRegister())});
    EXPECT_EQ(Cells(TGridViewUnitIOUserConfig::colNumber), QStringList{"1"});

    // Edit keeps the address; the default name clears the user name.
    const TNextModal edit(QStringLiteral("Form_ViewUserIOConfig"), [&](TModalWindow& window) {
        EXPECT_FALSE(window.Find<TSpinEdit>(QStringLiteral("SpinEdit_Addr"))->isEnabled());
        EXPECT_FALSE(window.Find<QPushButton>(QStringLiteral("BitBtn_SelectIORegister"))->isEnabled());
        EXPECT_EQ(window.Find<QLineEdit>(QStringLiteral("Edit_NewName"))->text(), "Pump Run");
        // An empty name has the same effect as typing the default name: the user name is cleared.
        window.Find<QLineEdit>(QStringLiteral("Edit_NewName"))->clear();
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    // Row 1 is the first row below the heading. With a row selected, the same Edit() call changes
    // that entry instead of adding one.
    Table().FrameTable()->DrawGrid()->SetRow(1);
    Table().Edit();
    EXPECT_TRUE(edit.Acted());
    EXPECT_EQ(IOs().GetRegisterName(point->GetRegister()), point->GetDefaultName());
    // The row disappears along with the user name, since the register is back to its default.
    EXPECT_TRUE(Cells(TGridViewUnitIOUserConfig::colName).isEmpty());
}

TEST_F(UserIONames, EditIONamesOpensTheSelectorOverTheLocalRanges) {
    const TNextModal dialog(QStringLiteral("Form_ViewUnitIOSelector"), [&](TModalWindow& window) {
        auto* pages = window.Find<TFrame_ViewUnitIOSelectors>(QStringLiteral("Frame_ViewUnitIOSelectors"));
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->PageCount(), LocalRanges().size());
        // Registers in use can be chosen here, which the selector allows through AllowUsed; the
        // separate IgnoreUsed setting stays off.
        EXPECT_TRUE(pages->AllowUsed());
        EXPECT_FALSE(pages->IgnoreUsed());
        window.Click(QStringLiteral("BitBtn_Cancel"));
    });
    // The button is hidden on the page, but click() still works on a hidden button as long as it
    // is enabled.
    FFrame->BitBtn_EditIONames->click();
    EXPECT_TRUE(dialog.Acted());
}

TEST_F(UserIONames, TheIconColumnIsAsWideAsItsIconAndSortsByAddress) {
    TIOArray points = IOs().Points();
    ASSERT_GE(points.size(), 3);
    // The names are set in the reverse of their alphabetical order, so the sorted result below
    // cannot come from the order of entry.
    IOs().SetRegisterName(points[2]->GetRegister(), QStringLiteral("Zeta"));
    IOs().SetRegisterName(points[0]->GetRegister(), QStringLiteral("Alpha"));
    RunIOViewEvents();
    TFrame_DrawGrid* grid = Table().FrameTable();
    grid->AutoSizeColumns();
    TGridViewUnitIOUserConfig* item = Table().RowItem();
    // The width is the icon plus the text margin on both sides. The heading "Addr" does not widen
    // the column.
    EXPECT_EQ(grid->DrawGrid()->ColWidth(1), 2 * item->TextMargin() + TGridViewUnitIOUserConfig::IconSize);
    EXPECT_EQ(item->GetFieldIDText(0, 1), "Addr");
    // The second argument gives the direction: true sorts the names upwards, and false in the next
    // call sorts the addresses downwards.
    grid->SortByColumn(2, true);
    EXPECT_EQ(Cells(TGridViewUnitIOUserConfig::colName), QStringList({"Alpha", "Zeta"}));
    grid->SortByColumn(1, false);
    const QStringList addresses = Cells(TGridViewUnitIOUserConfig::colAddress);
    // Exactly two rows are needed, because the lines below use the indexes 0 and 1 of both lists.
    ASSERT_EQ(addresses.size(), 2);
    EXPECT_GT(addresses[0].toInt(), addresses[1].toInt());

    // Delete asks, then clears the selected register's name everywhere.
    const QStringList names = Cells(TGridViewUnitIOUserConfig::colName);
    grid->DrawGrid()->SetRow(1);
    // The answer to the question is queued before the click, because the click does not return
    // until the question has been answered.
    FUi.QueueResult(mrOk);
    ButtonOf(Table(), QStringLiteral("BitBtn_Delete"))->click();
    EXPECT_EQ(Cells(TGridViewUnitIOUserConfig::colName), QStringList{names[1]});
    EXPECT_EQ(IOs().GetRegisterName(addresses[0].toInt()),
              IOs().GetDefaultRegisterName(addresses[0].toInt()));
}

} // namespace

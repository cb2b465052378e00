/*
 * Opens spin, text and combo editors over the cells of a drawing grid and checks what the row they
 * edit hears from them. A value travels from the editor to the row's Edited list, while a closing
 * reaches the callback given at creation. The fixture does not show its host window, so focus loss
 * is sent as an event by hand, and deferred deletes are flushed by hand because no event loop runs
 * between those steps. Tests that free an editor hold it in a QPointer, which turns null when the
 * editor is deleted.
 */
#include "TableTestSupport.h"

#include "views/CellEditors.h"
#include "views/GridsOverride.h"

#include <QElapsedTimer>
#include <QFocusEvent>
#include <QPointer>
#include <QTest>

namespace {

// Counts the drop-downs instead of opening the list.
class TComboProbe : public TComboBoxTemp {
public:
    using TComboBoxTemp::TComboBoxTemp;
    void showPopup() override { ++DropDowns; }
    int DropDowns = 0;
};

class CellEditors : public testing::Test {
protected:
    // The grid is a child of FHost, which deletes it, so FGrid is a borrowed pointer.
    CellEditors() : FGrid(new TDrawGrid(&FHost)), FRow(TRowProbe::Make({"start"})) {
        FHost.resize(400, 300);
        FGrid->setGeometry(10, 20, 380, 270);
        FGrid->SetColCount(4);
        FGrid->SetRowCount(6);
    }
    TEditorClosedEvent CountClosed() {
        return [this](QObject*) { ++FClosed; };
    }
    static void LoseFocus(QWidget* editor) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(editor, &out);
    }

    QWidget FHost;
    TDrawGrid* FGrid;
    std::unique_ptr<TRowProbe> FRow;
    int FClosed = 0;
};

} // namespace

TEST_F(CellEditors, OpeningReportsNothingAndEveryLiveChangeIsReported) {
    TSpinEditTemp* spin =
        CreateSpinEditorWithRange(nullptr, FRow.get(), 5, FGrid, 2, 1, 0, {}, CountClosed(), 0, 100);
    EXPECT_EQ(spin->Value(), 5);
    EXPECT_TRUE(spin->GetLive());
    EXPECT_TRUE(FRow->Edited.isEmpty());
    EXPECT_EQ(FRow->ActiveEditor(), spin);
    EXPECT_EQ(spin->parentWidget(), &FHost);
    spin->SetValue(7);
    EXPECT_EQ(FRow->Edited, QStringList({"7"}));
    EXPECT_EQ(AsSpinEditTemp(spin), spin);
    EXPECT_EQ(AsEditTemp(spin), nullptr);
}

TEST_F(CellEditors, EscAfterTypingKeepsTheLastLiveValueAndReportsNothingMore) {
    QPointer<TEditTemp> edit =
        CreateTextEditor(nullptr, FRow.get(), "start", FGrid, 1, 0, 0, {}, CountClosed());
    EXPECT_EQ(edit->text(), "start");
    EXPECT_TRUE(FRow->Edited.isEmpty());
    edit->clear();
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(FRow->Edited.last(), "ab");
    // The clearing and each key may add an entry of their own, so the count is taken after the
    // typing and compared with itself later.
    const qsizetype reported = FRow->Edited.size();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->GetLive());
    // Live went off with Esc, so this change stays in the editor and must not reach the row.
    edit->setText("later");
    EXPECT_EQ(FRow->Edited.size(), reported);
    EXPECT_EQ(FRow->Edited.last(), "ab");
    // The grid cannot take the focus here: the editor closed itself at once.
    EXPECT_EQ(FClosed, 1);
    // The delete is only a posted event; without this flush the QPointer would still hold the
    // editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(edit.isNull());
    EXPECT_EQ(FRow->ActiveEditor(), nullptr);
}

TEST_F(CellEditors, LosingTheFocusClosesAndFreesTheEditorOnce) {
    QPointer<TSpinEditTemp> spin =
        CreateSpinEditor(nullptr, FRow.get(), 3, FGrid, 1, 0, 0, {}, [this](QObject*) {
            ++FClosed;
            FRow->EditorClosed();
        });
    bool ended = false;
    FRow->OnEndChange = [&ended](TListViewItem*) { ended = true; };
    LoseFocus(spin);
    LoseFocus(spin);
    EXPECT_EQ(FClosed, 1);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(spin->isVisible());
    EXPECT_FALSE(spin.isNull()); // freed later, not inside its own handler
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(spin.isNull());
}

TEST_F(CellEditors, AnEditorWithARectangleOpensOverThatCell) {
    // Row 1 becomes the current row, which the second editor below falls back to because its
    // properties carry no rectangle: column 0, row 1.
    FGrid->SetRow(1);
    TDisplayProperties properties;
    properties.HasRect = true;
    properties.Rect = FGrid->CellRect(2, 3);
    TEditTemp* over = CreateTextEditor(nullptr, FRow.get(), "x", FGrid, 3, 2, 0, properties, {});
    const QPoint origin = FGrid->viewport()->mapTo(&FHost, properties.Rect.topLeft());
    EXPECT_EQ(over->geometry(), QRect(origin, properties.Rect.size()));
    TEditTemp* current = CreateTextEditor(nullptr, FRow.get(), "y", FGrid, 1, 0, 0, {}, {});
    const QRect cell = FGrid->CellRect(0, 1);
    EXPECT_EQ(current->geometry(), QRect(FGrid->viewport()->mapTo(&FHost, cell.topLeft()), cell.size()));
}

TEST_F(CellEditors, ADelayedDropDownOpensOnce200MillisecondsLater) {
    auto* combo = new TComboProbe(&FHost);
    EXPECT_FALSE(combo->isVisible());
    combo->addItems({"one", "two"});
    combo->SetRowItem(FRow.get());
    ShowComboEditor(1, FGrid, combo, {});
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(FRow->Edited.isEmpty());
    QElapsedTimer clock;
    clock.start();
    // Both requests fall within the same 200 ms and have to end in a single drop-down.
    combo->DropDownDelayed();
    combo->DropDownDelayed();
    EXPECT_EQ(combo->DropDowns, 0);
    EXPECT_TRUE(QTest::qWaitFor([combo] { return combo->DropDowns > 0; }, 10000));
    // Five percent of 200 is 10, which leaves 190; the last 5 ms are room for the rounding.
    EXPECT_GE(clock.elapsed(), 185)
        << "200 ms, less the 5 % a coarse timer may fire early and Qt's rounding to whole milliseconds";
    // Nothing more comes.
    QTest::qWait(300);
    EXPECT_EQ(combo->DropDowns, 1);
}

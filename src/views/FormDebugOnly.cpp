/*
 * Builds a log window entirely in code and searches the log in its lower memo. The Down and Up
 * buttons and the Enter key in the combo box all end in Search, which takes the start of the
 * memo's selection as its origin and selects what it finds, so repeated searches walk from hit to
 * hit. The combo box doubles as the list of texts searched so far. Key releases of the memo and
 * the combo box reach their handlers through eventFilter.
 */
#include "FormDebugOnly.h"

#include "DialogControls.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/gui/ControlDetails.h"
#include "foundation/gui/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <limits>

namespace {

// Top and height are fixed, so the buttons made here form one row and callers give only the left
// edge and the width.
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, int left, int width) {
    auto* button = MakeControl<QPushButton>(parent, name, QRect(left, 150, width, 25));
    button->setText(caption);
    return button;
}

} // namespace

int FindTextDown(const QString& text, const QString& needle, int from) {
    return int(text.indexOf(needle, from));
}

// The guard is needed because QString::lastIndexOf counts a negative start from the end of the
// text; without it, a search up from the top would wrap round to the last hit.
int FindTextUp(const QString& text, const QString& needle, int upTo) {
    return upTo < 0 ? -1 : int(text.lastIndexOf(needle, upTo));
}

TForm_DebugOnly::TForm_DebugOnly(QObject* owner)
    : TForm(owner), FLabel1(MakeControl<QLabel>(this, QStringLiteral("Label1"), QRect(8, 8, 600, 16))),
      FLabel2(MakeControl<QLabel>(this, QStringLiteral("Label2"), QRect(8, 26, 600, 16))),
      FMemo1(MakeControl<QPlainTextEdit>(this, QStringLiteral("Memo1"), QRect(8, 46, 921, 96))),
      FMemo2(MakeControl<QPlainTextEdit>(this, QStringLiteral("Memo2"), QRect(8, 184, 921, 500))),
      FSpinCount(MakeControl<TSpinEdit>(this, QStringLiteral("SpinEdit_Count"), QRect(8, 150, 73, 22))),
      FComboFind(
          MakeControl<QComboBox>(this, QStringLiteral("ComboBox_FindText"), QRect(480, 150, 200, 22))) {
    setObjectName(QStringLiteral("Form_DebugOnly"));
    setWindowTitle(QStringLiteral("Form for debugging only"));
    SetClientSize(ScaleValue(939), ScaleValue(692));
    connect(Button(this, QStringLiteral("BitBtn_ResetCount"), QStringLiteral("Reset Count"), 90, 85),
            &QPushButton::clicked, this, Guarded([this] { BitBtn_ResetCountClick(); }));
    connect(Button(this, QStringLiteral("BitBtn_Reset"), QStringLiteral("Reset"), 182, 75),
            &QPushButton::clicked, this, Guarded([this] { BitBtn_ResetClick(); }));
    connect(Button(this, QStringLiteral("BitBtn_SelectAll"), QStringLiteral("Select All"), 264, 75),
            &QPushButton::clicked, this, Guarded([this] { BitBtn_SelectAllClick(); }));
    MakeControl<QLabel>(this, QStringLiteral("Label3"), QRect(420, 154, 56, 16))
        ->setText(QStringLiteral("Find Text:"));
    connect(Button(this, QStringLiteral("BitBtn_SearchDown"), QStringLiteral("&Down"), 688, 60),
            &QPushButton::clicked, this, Guarded([this] { BitBtn_SearchDownClick(); }));
    connect(Button(this, QStringLiteral("BitBtn_SearchUp"), QStringLiteral("&Up"), 752, 60),
            &QPushButton::clicked, this, Guarded([this] { BitBtn_SearchUpClick(); }));
    connect(Button(this, QStringLiteral("BitBtn_RemoveSearchText"), QStringLiteral("Remove"), 816, 70),
            &QPushButton::clicked, this, Guarded([this] { BitBtn_RemoveSearchTextClick(); }));
    // Kept from the design; no code uses them.
    MakeControl<QCheckBox>(this, QStringLiteral("CheckBox1"), QRect(346, 150, 20, 20))->hide();
    MakeControl<QCheckBox>(this, QStringLiteral("CheckBox2"), QRect(370, 150, 20, 20))->hide();
    MakeControl<QPlainTextEdit>(this, QStringLiteral("Memo_StatusBarFix"), QRect(600, 8, 40, 20))->hide();

    FComboFind->setEditable(true);
    // Search adds the texts itself after looking for duplicates, so the combo box must not insert
    // them on Enter.
    FComboFind->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box is the only kind with a line edit; setEditable(true) has to come first
    // or lineEdit() is null.
    FComboFind->lineEdit()->setPlaceholderText(QStringLiteral("Enter Search Text"));
    FComboFind->installEventFilter(this);
    FMemo2->installEventFilter(this);
    // FormCreate.
    FSpinCount->SetMinValue(0);
    FSpinCount->SetMaxValue(0);
    // Opens the whole int range after the two zero limits and before the value 1 is set, which
    // lies outside 0 to 0.
    FSpinCount->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    FSpinCount->SetValue(1);
    FLabel1->clear();
    FLabel2->clear();
    FMemo1->clear();
    FMemo2->clear();
    SetAnchors(FMemo1, akLeft | akTop | akRight);
    // Tied to all four sides, the log takes up changes in height, while the upper memo follows
    // only the width.
    SetAnchors(FMemo2, akLeft | akTop | akRight | akBottom);
    FollowAnchors(this);
}

int TForm_DebugOnly::Count() const {
    return FSpinCount->Value();
}

// Keeps the log text and marks the restart of the count with an empty line.
void TForm_DebugOnly::BitBtn_ResetCountClick() {
    FSpinCount->SetValue(1);
    FMemo2->appendPlainText(QString());
}

// Discards the whole log, unlike the count reset; the single newline leaves two empty lines.
void TForm_DebugOnly::BitBtn_ResetClick() {
    FSpinCount->SetValue(1);
    FMemo2->setPlainText(QStringLiteral("\n"));
}

void TForm_DebugOnly::BitBtn_SelectAllClick() {
    FMemo2->selectAll();
    // The click has moved the focus to the button; giving it back lets the copy key act on the
    // selection.
    FMemo2->setFocus();
}

void TForm_DebugOnly::BitBtn_SearchDownClick() {
    Search(true);
}

void TForm_DebugOnly::BitBtn_SearchUpClick() {
    Search(false);
}

void TForm_DebugOnly::BitBtn_RemoveSearchTextClick() {
    const int index =
        FComboFind->findText(FComboFind->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The index is -1 when the text was typed but never searched, and then nothing is removed.
    // Case matters, so "Error" and "error" are separate entries.
    if (index >= 0)
        FComboFind->removeItem(index);
}

void TForm_DebugOnly::Search(bool down) {
    const QString needle = FComboFind->currentText();
    if (FComboFind->findText(needle, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        FComboFind->addItem(needle);
    // Puts the searched text back into the edit line, whatever adding an item did to it.
    FComboFind->setCurrentText(needle);
    QTextCursor cursor = FMemo2->textCursor();
    const int caret = cursor.selectionStart();
    const int length = int(needle.size());
    // In the plain text each line break is one character, just as it is one position in the
    // document, so an index found here can be used directly as a cursor position.
    const QString text = FMemo2->toPlainText();
    // With "err" selected at 10, Down looks from 11, which keeps it from finding the same hit
    // again, and Up accepts starts up to 10 - 3 - 1 = 6. Near the top this limit turns negative,
    // which FindTextUp answers with -1.
    const int found =
        down ? FindTextDown(text, needle, caret + 1) : FindTextUp(text, needle, caret - length - 1);
    if (found >= 0) {
        cursor.setPosition(found);
        // The caret ends behind the hit, but the next search reads selectionStart and so still
        // counts from the hit's first character.
        cursor.setPosition(found + length, QTextCursor::KeepAnchor);
        FMemo2->setTextCursor(cursor);
    }
    FMemo2->setFocus();
}

void TForm_DebugOnly::Memo2KeyUp(QKeyEvent* event) {
    // The modifiers are those at the release and must be Ctrl alone, so letting go of Ctrl before
    // the letter does nothing.
    if (event->modifiers() != Qt::ControlModifier)
        return;
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        FMemo2->moveCursor(event->key() == Qt::Key_PageUp ? QTextCursor::Start : QTextCursor::End);
    } else if (event->key() == Qt::Key_F) {
        const QString selected = FMemo2->textCursor().selectedText();
        // Without a selection the previous search text stays.
        if (!selected.isEmpty())
            FComboFind->setCurrentText(selected);
        FComboFind->setFocus();
    }
}

void TForm_DebugOnly::ComboBox_FindTextKeyUp(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    // Enter on the number pad carries the keypad modifier; masking it out makes both Enter keys
    // work alike. Other combinations, such as Ctrl+Enter, start no search.
    const Qt::KeyboardModifiers shift = event->modifiers() & ~Qt::KeypadModifier;
    if (shift == Qt::NoModifier)
        BitBtn_SearchDownClick();
    else if (shift == Qt::ShiftModifier)
        BitBtn_SearchUpClick();
}

bool TForm_DebugOnly::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == FMemo2)
            GuardedCall([&] { Memo2KeyUp(key); });
        else if (watched == FComboFind)
            GuardedCall([&] { ComboBox_FindTextKeyUp(key); });
    }
    // The key event is passed on and not consumed, so the widgets still handle it themselves.
    return TForm::eventFilter(watched, event);
}

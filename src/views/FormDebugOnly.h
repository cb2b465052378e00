// The debugging window with its log and the log-search tools.
#pragma once

#include "Form.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TSpinEdit;

// The start of the first occurrence of the needle that starts at from or later; -1 when none.
int FindTextDown(const QString& text, const QString& needle, int from);
// The start of the last occurrence of the needle that starts at most at upTo (0 included); -1 when none.
int FindTextUp(const QString& text, const QString& needle, int upTo);

// "Form for debugging only": a log memo with counters and a case-sensitive search.
class TForm_DebugOnly : public TForm {
    Q_OBJECT
public:
    explicit TForm_DebugOnly(QObject* owner);

    QPlainTextEdit* Log() const { return FMemo2; }
    QComboBox* FindText() const { return FComboFind; }
    int Count() const;

    void BitBtn_ResetCountClick();
    void BitBtn_ResetClick();
    void BitBtn_SelectAllClick();
    // Down: the first occurrence starting after the start of the selection. Up: the last one starting at
    // most the search text's length + 1 before it. Nothing is selected when there is none.
    void BitBtn_SearchDownClick();
    void BitBtn_SearchUpClick();
    void BitBtn_RemoveSearchTextClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Search(bool down);
    void Memo2KeyUp(QKeyEvent* event);
    void ComboBox_FindTextKeyUp(QKeyEvent* event);

    QLabel* FLabel1;
    QLabel* FLabel2;
    QPlainTextEdit* FMemo1;
    QPlainTextEdit* FMemo2;
    TSpinEdit* FSpinCount;
    QComboBox* FComboFind;
};

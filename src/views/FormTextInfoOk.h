// The information box with a scrolling text.
#pragma once

#include "Form.h"

class QPlainTextEdit;
class QPushButton;

// A sizeable box with a read-only text that grows with the window, and OK and Cancel.
class TForm_InfoOK : public TForm {
    Q_OBJECT
public:
    explicit TForm_InfoOK(QObject* owner);

    QPlainTextEdit* Memo() const { return FMemo; }

private:
    QPlainTextEdit* FMemo;
    QPushButton* FButtonOK;
    QPushButton* FButtonCancel;
};

// Shows the text modally under the caption and returns the modal result.
int ShowInfoText(QObject* owner, const QString& caption, const QString& text);

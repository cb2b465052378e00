// The expression window that evaluates expressions with the current script of its script window.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// "Evaluate": Enter in ExpressionE evaluates the expression with the owner's current script and shows
// the result in ResultM; Escape in either field closes the window.
class TForm_ScriptEval : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ScriptEval(QWidget* owner);

    QLineEdit* ExpressionE() const { return FExpressionE; }
    QPlainTextEdit* ResultM() const { return FResultM; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ExpressionEKeyPress();

    QWidget* FOwner;
    QLineEdit* FExpressionE;
    QPlainTextEdit* FResultM;
};

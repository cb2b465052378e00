// The password dialog and the routines that ask for an existing or a new password.
#pragma once

#include "Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Advanced Access": one password edit, or for a new password two that must match and reach the minimum
// length, which a panel shows.
class TForm_Password : public TForm {
    Q_OBJECT
public:
    explicit TForm_Password(QObject* owner);

    void SetLengths(int minLength, int maxLength);
    // Existing-password mode: one edit, OK always enabled. New-password mode: both edits, OK enabled while
    // both entries are equal and long enough.
    void SetNewPasswordMode(bool newPassword);

    bool IsCancelled() const { return FCancelled; }
    QString Password() const;
    // Enables OK by the mode's rule after each change of either edit.
    void CheckEntries();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitBelow(const QWidget* control);

    QLabel* FLabel1;
    QLineEdit* FEditPassword;
    QLabel* FLabelReEnter;
    QLineEdit* FEditReEnter;
    QWidget* FPanelMinLength;
    QLabel* FLabelMinLen;
    QPushButton* FButtonOK;
    QPushButton* FButtonCancel;
    bool FNewPassword = true;
    int FMinLength = 0;
    int FMaxLength = 0;
    bool FCancelled = true;
};

// Ask for a password in the dialog, which is always freed: 1 (OK) with the password, or 2 (cancelled).
int EnterPassword(QObject* owner, const QString& caption, int minLength, int maxLength, QString& password);
int EnterNewPassword(QObject* owner, const QString& caption, int minLength, int maxLength, QString& password);

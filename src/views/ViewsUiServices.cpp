/*
 * Shows the password and information dialogs over the window that is active at the moment of the
 * call, or without an owner when no window is active.
 */
#include "ViewsUiServices.h"

#include "FormPassword.h"
#include "FormTextInfoOk.h"

#include <QApplication>

int TViewsUiServices::PasswordPrompt(const QString& caption, int minLength, int maxLength, bool newPassword,
                                     QString& password) {
    QWidget* owner = QApplication::activeWindow();
    // newPassword picks the dialog; the other arguments are the same.
    return newPassword ? EnterNewPassword(owner, caption, minLength, maxLength, password)
                       : EnterPassword(owner, caption, minLength, maxLength, password);
}

int TViewsUiServices::TextBox(const QString& caption, const QString& text) {
    return ShowInfoText(QApplication::activeWindow(), caption, text);
}

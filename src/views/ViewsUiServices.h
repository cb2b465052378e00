// The GUI's TUiServices: Qt's dialogs, and the program's own password dialog.
#pragma once

#include "platform/gui/QtUiServices.h"

// TUiServices of the GUI: Qt's message boxes and file dialogs, and the program's password dialog.
class TViewsUiServices : public TQtUiServices {
public:
    int PasswordPrompt(const QString& caption, int minLength, int maxLength, bool newPassword,
                       QString& password) override;
    // The program's information box with a scrolling text.
    int TextBox(const QString& caption, const QString& text) override;
};

// Steps a test takes in the windows that reach a module: the load and program dialogs and the connect dialog.
#pragma once

#include "ModalWindow.h"

#include <QString>

#include <functional>

// Runs the program's events until the condition holds or the time has passed; whether it holds.
bool WaitWithEvents(const std::function<bool()>& condition, int milliseconds);

// In the shown load or program dialog: the module on 127.0.0.1 with that login, OK, the transfer waited for
// (up to the time); the status it ends with. A screenshot of that name before OK when the name is given.
QString TransferWithModule(TModalWindow& window, const QString& user, const QString& password,
                           const QString& screenshot, int milliseconds);

// In the shown connect dialog: Ethernet to 127.0.0.1 with that login, OK.
void ConnectToLocalModule(TModalWindow& window, const QString& user, const QString& password);

// Sending a window message to child controls.
#pragma once

#include <QWidget>

#include <cstdint>

// Sends the window message to each direct child control in order and stops at the first that answers a
// non-zero result, which is returned (0 when none does).
std::intptr_t BroadcastWindowMessage(QWidget* parent, int msg, std::intptr_t wParam = 0,
                                     std::intptr_t lParam = 0);

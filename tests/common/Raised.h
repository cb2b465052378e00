#pragma once

#include "platform/Exception.h"

#include <QString>

#include <functional>

// What the action raises, as "<class>: <message>"; "no exception" when it returns.
inline QString RaisedText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return QStringLiteral("no exception");
}

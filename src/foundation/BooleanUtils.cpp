/*
 * Formats booleans as short words and parses words back through two fixed lists, with an exception
 * for text found in neither.
 */
#include "BooleanUtils.h"

#include "foundation/Exceptions.h"
#include "platform/SysUtils.h"

#include <QStringList>

QString BoolToOnOff(bool value) {
    return value ? QStringLiteral("ON") : QStringLiteral("OFF");
}

QString BoolToYN(bool value) {
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

QString BoolToYesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Not an inverse of BoolToYN: "y" and "n" are in neither list, so both raise.
bool StrToBoolean(const QString& text) {
    static const QStringList falseTexts = {"0", "f", "false", "off", "no", ""};
    static const QStringList trueTexts = {"1", "-1", "t", "true", "on", "yes"};
    const QString normalised = LowerCase(Trim(text));
    if (falseTexts.contains(normalised))
        return false;
    if (trueTexts.contains(normalised))
        return true;
    throw EBooleanValue("'" + normalised + "'  is not valid boolean value");
}

// Boolean texts: parsing and formatting.
#pragma once

#include <QString>

QString BoolToOnOff(bool value);
QString BoolToYN(bool value);
QString BoolToYesNo(bool value);
// Trimmed and lower-cased: "0", "f", "false", "off", "no" and "" are false; "1", "-1", "t", "true", "on",
// "yes" true; anything else raises EBooleanValue.
bool StrToBoolean(const QString& text);

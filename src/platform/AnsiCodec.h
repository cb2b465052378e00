// The Windows-1252 codec for "ANSI" text.
#pragma once

#include <QByteArray>
#include <QString>

// "ANSI" text is Windows-1252. Undefined bytes map to the code point of the same value;
// a character with no byte becomes "?".
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);

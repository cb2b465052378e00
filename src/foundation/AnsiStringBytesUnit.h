// Conversions between 8-bit strings and byte arrays.
#pragma once

#include <QByteArray>
#include <QString>

// Conversions between 8-bit ("ANSI", Windows-1252) strings and byte arrays, one byte per character.

QByteArray AnsiToBytes(const QByteArray& ansi);
// The text is converted to ANSI first; characters without a byte become "?".
QByteArray AnsiToBytes(const QString& text);
QByteArray BytesToAnsi(const QByteArray& bytes);

/*
 * Turns strings into bytes and back; only the QString overload converts anything, through ToAnsi.
 */
#include "AnsiStringBytesUnit.h"

#include "platform/AnsiCodec.h"

QByteArray AnsiToBytes(const QByteArray& ansi) {
    return ansi;
}

QByteArray AnsiToBytes(const QString& text) {
    return ToAnsi(text);
}

QByteArray BytesToAnsi(const QByteArray& bytes) {
    return bytes;
}

#include "comms/gui/ConsoleText.h"

#include "foundation/CommonTypesAndConstants.h"

namespace {

constexpr char16_t Backspace = 8;
constexpr char16_t Tab = 9;
constexpr char16_t LineFeed = 10;
constexpr char16_t CarriageReturn = 13;

QString Shown(char16_t code) {
    if (code < ControlCharNames.size())
        return QString::fromLatin1(ControlCharNames[code]);
    if (code <= 127)
        return QString(QChar(code));
    return QStringLiteral("[$%1]").arg(unsigned(code), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

void AddConsoleText(QString& current, const QString& text,
                    const std::function<void(const QString&)>& lineEnd) {
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == 0 || code == CarriageReturn)
            continue;
        if (code == Backspace) {
            current.chop(2);
        } else if (code == Tab) {
            current += QStringLiteral("    ");
        } else if (code == LineFeed) {
            lineEnd(current);
            current.clear();
        } else {
            current += Shown(code);
        }
    }
}

/*
 * Turns received text into console lines, one UTF-16 unit at a time. The work is done on a
 * TConsoleLine, whose Text fills up to the limit before LeftOut starts to count; the QString
 * overload wraps its line in one with no practical limit. Text after the last line feed stays in
 * the current line for the next call.
 */
#include "comms/gui/ConsoleText.h"

#include "foundation/CommonTypesAndConstants.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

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
    // At least two digits: 0xE9 gives "[$E9]" and 0x20AC gives "[$20AC]".
    return QStringLiteral("[$%1]").arg(unsigned(code), 2, 16, QLatin1Char('0')).toUpper();
}

// The characters Shown gives for the code, without making them.
qsizetype ShownLength(char16_t code) {
    if (code < ControlCharNames.size())
        return qsizetype(std::strlen(ControlCharNames[code]));
    if (code <= 127)
        return 1;
    return code <= 0xFF ? 5 : code <= 0xFFF ? 6 : 7;
}

void AddShown(TConsoleLine& line, const QString& shown, qsizetype maxChars) {
    const qsizetype room = std::max<qsizetype>(maxChars - line.Text.size(), 0);
    if (line.LeftOut == 0 && shown.size() <= room) {
        line.Text += shown;
        return;
    }
    // A name may be cut in the middle: with room for 2, "[$E9]" leaves "[$" in the text and adds 3
    // to LeftOut.
    line.Text += QStringView(shown).first(std::min(room, shown.size()));
    line.LeftOut += shown.size() - std::min(room, shown.size());
}

// LeftOut is above zero only while Text is full, so Text shrinks only once the count is used up.
// With 1 left out, a count of 2 clears it and chops one character.
void TakeBack(TConsoleLine& line, qint64 count) {
    const qint64 counted = std::min(line.LeftOut, count);
    line.LeftOut -= counted;
    line.Text.chop(qsizetype(count - counted));
}

} // namespace

void AddConsoleText(TConsoleLine& current, const QString& text, qsizetype maxChars,
                    const std::function<void(TConsoleLine&)>& lineEnd) {
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == 0 || code == CarriageReturn)
            continue;
        if (code == Backspace) {
            TakeBack(current, 2);
        } else if (code == LineFeed) {
            lineEnd(current);
            current = {};
        } else if (current.LeftOut > 0 || current.Text.size() >= maxChars) {
            current.LeftOut += code == Tab ? 4 : ShownLength(code);
        } else if (code == Tab) {
            AddShown(current, QStringLiteral("    "), maxChars);
        } else if (code >= 32 && code <= 127) {
            current.Text += character;
        } else {
            AddShown(current, Shown(code), maxChars);
        }
    }
}

void AddConsoleText(QString& current, const QString& text,
                    const std::function<void(const QString&)>& lineEnd) {
    // The caller's line is empty while lineEnd runs and gets the unfinished rest afterwards.
    TConsoleLine line{std::exchange(current, {})};
    AddConsoleText(line, text, std::numeric_limits<qsizetype>::max(),
                   [&lineEnd](TConsoleLine& ended) { lineEnd(ended.Text); });
    current = std::move(line.Text);
}

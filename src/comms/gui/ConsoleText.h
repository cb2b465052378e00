// How the unit consoles (terminal and monitor) show received text.
#pragma once

#include <QString>

#include <functional>

// Adds received text to a console's current line: NUL and CR are dropped, a backspace takes back two
// characters, a tab is four blanks, other control characters show by name and characters above 127 as
// "[$hh]". Each line feed hands the line to lineEnd and starts an empty one.
void AddConsoleText(QString& current, const QString& text,
                    const std::function<void(const QString&)>& lineEnd);

// A console line that keeps at most a number of characters and counts those that come after them.
struct TConsoleLine {
    QString Text;
    qint64 LeftOut = 0;
};

// As above, the current line kept to maxChars characters; a backspace takes back counted characters first.
void AddConsoleText(TConsoleLine& current, const QString& text, qsizetype maxChars,
                    const std::function<void(TConsoleLine&)>& lineEnd);

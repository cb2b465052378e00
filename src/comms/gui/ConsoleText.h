// How the unit consoles (terminal and monitor) show received text.
#pragma once

#include <QString>

#include <functional>

// Adds received text to a console's current line: NUL and CR are dropped, a backspace takes back two
// characters, a tab is four blanks, other control characters show by name and characters above 127 as
// "[$hh]". Each line feed hands the line to lineEnd and starts an empty one.
void AddConsoleText(QString& current, const QString& text,
                    const std::function<void(const QString&)>& lineEnd);

// The instrumented copy of a JavaScript text that a stepped run executes: a hook call before each statement.
#pragma once

#include <QList>
#include <QString>

// Where a line of the text begins a statement: its line number (from 1) and the offset of its first token.
struct TStatementStart {
    int Line = 0;
    qsizetype Offset = 0;
};

// The lines that begin a statement of a block or of the top level, found by a small tokenizer that skips
// strings, comments, template literals and regular expressions. A line that continues a statement (an
// operator, "else", "catch", an open bracket), the body of a control statement without braces, a
// labelled statement, "case" and "default", declarations of functions and classes and lines inside
// object literals and class bodies are left out.
QList<TStatementStart> StatementStarts(const QString& text);

// The text with "hookName(line);" inserted before the first token of each statement start, on the same
// line, so that line numbers stay.
QString InstrumentForStepping(const QString& text, const QString& hookName);

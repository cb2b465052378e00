/*
 * Colours JavaScript text in a document, one block (line) at a time as Qt asks for it. The pattern
 * rules built in the constructor run first, and a separate scan then lays block comments over
 * their result. The block state carries an open comment from one line to the next.
 */
#include "ScriptHighlighter.h"

#include <QFont>

namespace {

// Qt reports -1 as the state before the first block, which counts as not in a comment because only
// bsInComment is compared.
enum TBlockState { bsPlain = 0, bsInComment = 1 };

QTextCharFormat Format(const QColor& color, bool bold = false) {
    QTextCharFormat format;
    format.setForeground(color);
    if (bold)
        format.setFontWeight(QFont::Bold);
    return format;
}

} // namespace

TJavaScriptHighlighter::TJavaScriptHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document), FComment(Format(Qt::darkGreen)) {
    FComment.setFontItalic(true);
    // The rules run in this order and a later one overwrites an earlier one: a keyword inside a
    // string gets the string colour, and a string after "//" the comment colour.
    FRules.push_back(
        {QRegularExpression(QStringLiteral(
             R"(\b(break|case|catch|class|const|continue|debugger|default|delete|do|else|extends|false|)"
             R"(finally|for|function|if|in|instanceof|let|new|null|return|super|switch|this|throw|true|)"
             R"(try|typeof|undefined|var|void|while|with|yield)\b)")),
         Format(Qt::darkBlue, true)});
    FRules.push_back(
        {QRegularExpression(QStringLiteral(R"(\b(0[xX][0-9A-Fa-f]+|\d+(\.\d+)?([eE][-+]?\d+)?)\b)")),
         Format(Qt::darkCyan)});
    // A backslash is matched together with the character after it, so an escaped quote does not
    // end the string.
    FRules.push_back(
        {QRegularExpression(QStringLiteral(R"("(\\.|[^"\\])*"|'(\\.|[^'\\])*'|`(\\.|[^`\\])*`)")),
         Format(Qt::darkRed)});
    FRules.push_back({QRegularExpression(QStringLiteral("//[^\n]*")), FComment});
}

void TJavaScriptHighlighter::highlightBlock(const QString& text) {
    for (const TRule& rule : FRules) {
        for (auto it = rule.Pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), rule.Format);
        }
    }
    // Block comments, which may go on over several lines.
    const bool continued = previousBlockState() == bsInComment;
    // The state is plain unless the scan below finds an open comment. Qt goes on to the next block
    // when this value changes, so opening or closing a comment recolours the lines after it.
    setCurrentBlockState(bsPlain);
    qsizetype start = continued ? 0 : text.indexOf(QStringLiteral("/*"));
    qsizetype searchFrom = continued ? 0 : start + 2;
    while (start >= 0) {
        const qsizetype end = text.indexOf(QStringLiteral("*/"), searchFrom);
        if (end < 0) {
            setCurrentBlockState(bsInComment);
            setFormat(static_cast<int>(start), static_cast<int>(text.size() - start), FComment);
            return;
        }
        setFormat(static_cast<int>(start), static_cast<int>(end + 2 - start), FComment);
        start = text.indexOf(QStringLiteral("/*"), end + 2);
        searchFrom = start + 2;
    }
}

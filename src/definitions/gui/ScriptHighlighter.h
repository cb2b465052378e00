// Syntax highlighting of JavaScript in the script window's editor.
#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <vector>

class QTextDocument;

// Keywords, numbers, strings and comments (also over several lines) of JavaScript.
class TJavaScriptHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TJavaScriptHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    struct TRule {
        QRegularExpression Pattern;
        QTextCharFormat Format;
    };
    std::vector<TRule> FRules;
    QTextCharFormat FComment;
};

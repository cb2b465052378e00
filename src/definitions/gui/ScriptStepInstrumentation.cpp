/*
 * Finds the lines of a JavaScript text on which a statement begins and puts a hook call in front
 * of each. Scan walks the text once, token by token: Peek classifies the token at FPos without
 * moving, BeginsStatement judges it if it is the first of its line, and Consume moves past it. The
 * judgement rests on two pieces of state that consuming a token updates: FPrev, what the previous
 * token left behind, and FStack, the open brackets. InstrumentForStepping then inserts the calls
 * at the offsets found.
 */
#include "ScriptStepInstrumentation.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// What the last token leaves behind: whether a new line may begin a statement, whether "{" opens a block
// and whether "/" starts a regular expression.
enum class TPrev {
    None,              // start of the text
    StatementEnd,      // ";", a block's "{", the ":" of a case
    BlockClose,        // a block's "}"
    Value,             // an identifier, literal or closing bracket: the statement may go on or end
    Return,            // "return", "break", "continue": the statement ends at the line's end
    ParenClose,        // ")" of a call, a function's parameters or a group
    ControlParenClose, // ")" of an if, for, while, with, switch or catch head
    ControlHead,       // "if", "for", "while", "with", "switch", "catch"
    Control,           // "else", "do", "try", "finally": a body follows
    Arrow,             // "=>"
    LabelColon,        // the ":" after a label
    Operator,          // anything else: the statement goes on
};

enum class TFrameKind { Block, Object, Paren, ControlParen, Bracket, TemplateExpr };

struct TFrame {
    TFrameKind Kind = TFrameKind::Block;
    // Counts the "?" still waiting for their ":". It is kept per bracket, so in "a ? {b: 1} : c"
    // the inner ":" finds 0 and belongs to a key, while the outer one closes the ternary.
    int OpenTernaries = 0;
    bool CaseOpen = false;
};

enum class TTokenKind { Word, Number, String, Template, Regex, Punct };

struct TToken {
    TTokenKind Kind = TTokenKind::Punct;
    QString Text;
};

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

class TStatementScanner {
public:
    // The bottom frame stands for the top level and is never popped, so FStack.back() is valid
    // throughout. The text is held by reference and must outlive the scanner.
    explicit TStatementScanner(const QString& text) : FText(text) { FStack.push_back({}); }
    QList<TStatementStart> Scan();

private:
    QChar At(qsizetype pos) const { return pos < FText.size() ? FText[pos] : QChar(); }
    TToken Peek() const;
    bool RegexAllowed() const;
    bool BeginsStatement(const TToken& first) const;
    void Consume(const TToken& token);
    void ConsumeWord(const QString& word);
    void ConsumePunct();
    void OpenBrace();
    void CloseBracket(TPrev afterBlock, TPrev afterOther);
    void SkipComment();
    // Skips to the unescaped end character; a line crossed inside belongs to the token.
    void SkipQuoted(QChar end);
    // The rest of a template literal: to its end, or into a "${" expression.
    void ScanTemplate();
    void SkipRegex();
    void NewLine(bool insideToken);

    const QString& FText;
    qsizetype FPos = 0;
    int FLine = 1;
    bool FLineHasToken = false;
    TPrev FPrev = TPrev::None;
    std::vector<TFrame> FStack;
    QList<TStatementStart> FStarts;
};

QList<TStatementStart> TStatementScanner::Scan() {
    while (FPos < FText.size()) {
        const QChar c = FText[FPos];
        if (c == u'\n') {
            ++FPos;
            NewLine(false);
        } else if (c.isSpace()) {
            ++FPos;
        } else if (c == u'/' && (At(FPos + 1) == u'/' || At(FPos + 1) == u'*')) {
            SkipComment();
        } else {
            // Peek and BeginsStatement both read FPrev, so they must run before Consume overwrites
            // it.
            const TToken token = Peek();
            if (!FLineHasToken && BeginsStatement(token))
                FStarts.append({FLine, FPos});
            FLineHasToken = true;
            Consume(token);
        }
    }
    return FStarts;
}

void TStatementScanner::NewLine(bool insideToken) {
    ++FLine;
    // A line that starts inside a string or template counts as having its token already, so code
    // after the closing quote is no start. After a comment's end the next token can still be the
    // first.
    FLineHasToken = insideToken;
}

TToken TStatementScanner::Peek() const {
    const QChar c = FText[FPos];
    if (c.isDigit())
        return {TTokenKind::Number, {}};
    if (IsWordChar(c)) {
        qsizetype end = FPos;
        while (end < FText.size() && IsWordChar(FText[end]))
            ++end;
        return {TTokenKind::Word, FText.mid(FPos, end - FPos)};
    }
    if (c == u'"' || c == u'\'')
        return {TTokenKind::String, {}};
    if (c == u'`')
        return {TTokenKind::Template, {}};
    if (c == u'/' && RegexAllowed())
        return {TTokenKind::Regex, {}};
    return {TTokenKind::Punct, QString(c)};
}

bool TStatementScanner::RegexAllowed() const {
    // After a value or an ordinary ")" a "/" divides; after the ")" of an "if" head it starts a
    // regular expression, as in "if (a) /b/.test(c)".
    return FPrev != TPrev::Value && FPrev != TPrev::ParenClose;
}

bool TStatementScanner::BeginsStatement(const TToken& first) const {
    // A call put before "else", "catch" or "finally" would cut them off from the block they
    // follow, and one before the first "case" of a switch would be a syntax error.
    static const QSet<QString> neverFirst{"else", "catch",      "finally",  "case", "default",
                                          "in",   "instanceof", "function", "class"};
    static const QSet<QString> startingPunct{"(", "[", "{", "!", "~", "+", "-"};
    // Statements stand directly in a block. A callback's body inside a call's parentheses has a
    // Block frame of its own, so its lines still count.
    if (FStack.back().Kind != TFrameKind::Block)
        return false;
    if (first.Kind == TTokenKind::String)
        return false; // a directive such as "use strict" must stay first
    if (first.Kind == TTokenKind::Word && neverFirst.contains(first.Text))
        return false;
    if (first.Kind == TTokenKind::Punct && !startingPunct.contains(first.Text))
        return false;
    switch (FPrev) {
    case TPrev::None:
    case TPrev::StatementEnd:
    case TPrev::BlockClose:
    case TPrev::Return:
        return true;
    case TPrev::Value:
    case TPrev::ParenClose:
        // Without a ";" the line goes on with the previous statement where it can.
        if (first.Kind == TTokenKind::Punct)
            return first.Text == "!" || first.Text == "~";
        return first.Kind == TTokenKind::Word || first.Kind == TTokenKind::Number;
    // After an "if (x)" head, "else", "=>" or a label, the next line is the body or the labelled
    // statement. A call inserted there would take its place: with "go();" on the line after "if
    // (x)", the hook would become the body and go() would run unconditionally.
    default:
        return false;
    }
}

void TStatementScanner::Consume(const TToken& token) {
    switch (token.Kind) {
    case TTokenKind::Word:
        FPos += token.Text.size();
        ConsumeWord(token.Text);
        return;
    case TTokenKind::Number:
        while (FPos < FText.size() && (IsWordChar(FText[FPos]) || FText[FPos] == u'.'))
            ++FPos;
        FPrev = TPrev::Value;
        return;
    case TTokenKind::String:
        SkipQuoted(FText[FPos]);
        FPrev = TPrev::Value;
        return;
    case TTokenKind::Template:
        ++FPos;
        ScanTemplate();
        return;
    case TTokenKind::Regex:
        SkipRegex();
        FPrev = TPrev::Value;
        return;
    case TTokenKind::Punct:
        ConsumePunct();
        return;
    }
}

void TStatementScanner::ConsumeWord(const QString& word) {
    static const QSet<QString> controlHeads{"if", "for", "while", "with", "switch", "catch"};
    static const QSet<QString> controls{"else", "do", "try", "finally"};
    static const QSet<QString> ending{"return", "break", "continue"};
    static const QSet<QString> operators{"var",     "let",      "const",      "new",   "typeof", "void",
                                         "delete",  "in",       "instanceof", "throw", "yield",  "await",
                                         "extends", "function", "class",      "case",  "default"};
    TFrame& top = FStack.back();
    // Only in a block: in an object literal "default" is a key, and its ":" must not be taken for
    // a case's.
    if (top.Kind == TFrameKind::Block && (word == "case" || word == "default"))
        top.CaseOpen = true;
    if (controlHeads.contains(word))
        FPrev = TPrev::ControlHead;
    else if (controls.contains(word))
        FPrev = TPrev::Control;
    else if (ending.contains(word))
        FPrev = TPrev::Return;
    else if (operators.contains(word))
        FPrev = TPrev::Operator;
    else
        FPrev = TPrev::Value;
}

void TStatementScanner::ConsumePunct() {
    const QChar c = FText[FPos++];
    // Pushing or popping a frame makes this reference stale, so the bracket cases return without
    // using it.
    TFrame& top = FStack.back();
    switch (c.unicode()) {
    case u'{':
        OpenBrace();
        return;
    case u'}':
        CloseBracket(TPrev::BlockClose, TPrev::Value);
        return;
    case u'(':
        // Remembers that the parentheses belong to a control head, so that the line after "if (a)"
        // is seen as its body while the line after "f(a)" can begin a statement.
        FStack.push_back({FPrev == TPrev::ControlHead ? TFrameKind::ControlParen : TFrameKind::Paren});
        FPrev = TPrev::Operator;
        return;
    case u')':
        CloseBracket(TPrev::ParenClose, TPrev::ParenClose);
        return;
    case u'[':
        FStack.push_back({TFrameKind::Bracket});
        FPrev = TPrev::Operator;
        return;
    case u']':
        CloseBracket(TPrev::Value, TPrev::Value);
        return;
    case u';':
        FPrev = TPrev::StatementEnd;
        return;
    case u'?':
        if (At(FPos) == u'?' || (At(FPos) == u'.' && !At(FPos + 1).isDigit()))
            ++FPos;
        else
            ++top.OpenTernaries;
        FPrev = TPrev::Operator;
        return;
    case u':':
        // An open ternary has first claim on the colon. In "case a ? 1 : 2:" the first ":" lowers
        // the count to 0 and the second, with CaseOpen set, ends the case head.
        if (top.OpenTernaries > 0) {
            --top.OpenTernaries;
            FPrev = TPrev::Operator;
        } else if (top.Kind == TFrameKind::Block) {
            FPrev = top.CaseOpen ? TPrev::StatementEnd : TPrev::LabelColon;
            top.CaseOpen = false;
        } else {
            FPrev = TPrev::Operator;
        }
        return;
    case u'=':
        if (At(FPos) == u'>') {
            ++FPos;
            FPrev = TPrev::Arrow;
            return;
        }
        break;
    case u'+':
    case u'-':
        if (At(FPos) == c) {
            ++FPos;
            // A postfix "++" or "--" leaves the value in place.
            if (FPrev != TPrev::Value && FPrev != TPrev::ParenClose)
                FPrev = TPrev::Operator;
            return;
        }
        break;
    default:
        break;
    }
    FPrev = TPrev::Operator;
}

// The name in "class A {" leaves Value, so the class body becomes an Object frame and its member
// lines are no starts; a method's ")" makes the "{" after it a Block, whose lines can be.
void TStatementScanner::OpenBrace() {
    // After a value, an operator or "return" a "{" opens an object literal or a class body.
    const bool block = FPrev != TPrev::Value && FPrev != TPrev::Operator && FPrev != TPrev::Return;
    FStack.push_back({block ? TFrameKind::Block : TFrameKind::Object});
    FPrev = block ? TPrev::StatementEnd : TPrev::Operator;
}

void TStatementScanner::CloseBracket(TPrev afterBlock, TPrev afterOther) {
    if (FStack.size() == 1) {
        FPrev = afterOther;
        return;
    }
    const TFrameKind closed = FStack.back().Kind;
    FStack.pop_back();
    switch (closed) {
    case TFrameKind::TemplateExpr:
        ScanTemplate();
        return;
    case TFrameKind::Block:
        FPrev = afterBlock;
        return;
    case TFrameKind::ControlParen:
        FPrev = TPrev::ControlParenClose;
        return;
    default:
        FPrev = afterOther;
        return;
    }
}

void TStatementScanner::SkipComment() {
    if (FText[FPos + 1] == u'/') {
        while (FPos < FText.size() && FText[FPos] != u'\n')
            ++FPos;
        return;
    }
    FPos += 2;
    while (FPos < FText.size() && !(FText[FPos] == u'*' && At(FPos + 1) == u'/')) {
        if (FText[FPos] == u'\n')
            NewLine(false);
        ++FPos;
    }
    FPos = std::min(FPos + 2, FText.size());
}

void TStatementScanner::SkipQuoted(QChar end) {
    ++FPos;
    while (FPos < FText.size()) {
        const QChar c = FText[FPos++];
        if (c == end)
            return;
        if (c == u'\n') {
            NewLine(true);
            if (end != u'`')
                return; // an unterminated string ends at the line's end
        } else if (c == u'\\' && FPos < FText.size()) {
            // A backslash at the line's end carries the string on; the line must still be counted
            // or the later line numbers would be off.
            if (FText[FPos] == u'\n')
                NewLine(true);
            ++FPos;
        }
    }
}

// Runs once after the opening quote and again after each expression. For "a${b}c" the first call
// stops past "${" and pushes a frame, Scan reads b as ordinary code, and the "}" brings the second
// call, which reads to the closing quote and leaves Value.
void TStatementScanner::ScanTemplate() {
    while (FPos < FText.size()) {
        const QChar c = FText[FPos++];
        if (c == u'`') {
            FPrev = TPrev::Value;
            return;
        }
        if (c == u'$' && At(FPos) == u'{') {
            ++FPos;
            FStack.push_back({TFrameKind::TemplateExpr});
            FPrev = TPrev::Operator;
            return;
        }
        if (c == u'\n') {
            NewLine(true);
        } else if (c == u'\\' && FPos < FText.size()) {
            if (FText[FPos] == u'\n')
                NewLine(true);
            ++FPos;
        }
    }
    FPrev = TPrev::Value;
}

void TStatementScanner::SkipRegex() {
    // Inside "[...]" a "/" does not end the expression, as in "/[/]/".
    bool inClass = false;
    ++FPos;
    while (FPos < FText.size() && FText[FPos] != u'\n') {
        const QChar c = FText[FPos++];
        if (c == u'\\') {
            ++FPos;
        } else if (c == u'[') {
            inClass = true;
        } else if (c == u']') {
            inClass = false;
        } else if (c == u'/' && !inClass) {
            break;
        }
    }
    while (FPos < FText.size() && IsWordChar(FText[FPos]))
        ++FPos;
}

} // namespace

QList<TStatementStart> StatementStarts(const QString& text) {
    return TStatementScanner(text).Scan();
}

QString InstrumentForStepping(const QString& text, const QString& hookName) {
    QString copy = text;
    const QList<TStatementStart> starts = StatementStarts(text);
    // Runs from the last start to the first, so an insertion never moves an offset still to be
    // used. With the hook h, "a = 1" and "b = a" on two lines have the offsets 0 and 6; "h(2);"
    // goes in at 6 first, then "h(1);" at 0.
    for (auto it = starts.crbegin(); it != starts.crend(); ++it)
        copy.insert(it->Offset, hookName + "(" + QString::number(it->Line) + ");");
    return copy;
}

/*
 * Provides free helper functions for text, lists, hexadecimal notation and number comparison. The
 * splitters differ in how they treat empty parts: the word splitters merge runs of separators,
 * while the delimiter, line and token functions keep the empty parts between separators. CSV text
 * passes through SplitLines, SplitCSVLine and TrimStrings in turn. Text positions in PosFrom and
 * LastPosBefore count from 1 with 0 for no match, whereas list indexes count from 0 with -1 for
 * none.
 */
#include "Utilities.h"

#include "platform/Exception.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr QChar CR{u'\r'};
constexpr QChar LF{u'\n'};

// Words separated by runs of separator characters; a trailing separator leaves one empty item.
template <class IsSeparator> TStringArray SplitWords(const QString& text, IsSeparator isSeparator) {
    // The result starts with one empty item that collects characters, so an empty text gives one
    // empty item, not an empty list.
    TStringArray result{QString()};
    // Starting as if after a separator makes leading separators add nothing: " a  b" gives "a" and
    // "b".
    bool afterSeparator = true;
    for (const QChar c : text) {
        if (isSeparator(c)) {
            if (!afterSeparator)
                result.append(QString());
            afterSeparator = true;
        } else {
            result.last().append(c);
            afterSeparator = false;
        }
    }
    return result;
}

// A negative index does nothing; past the end the list grows with default items up to it.
template <class T> void InsertGrowing(QList<T>& items, int index, const T& item) {
    if (index < 0)
        return;
    // Inserting at index 5 into 2 items first grows the list to 5, then adds the item, which makes
    // 6.
    if (index > items.size())
        items.resize(index);
    items.insert(index, item);
}

// The value of a hexadecimal digit; raises "Invalid Hexidecimal Value '<c>'" for any other character.
int HexDigitChecked(QChar c) {
    const int d = HexDigitValue(c);
    if (d >= 0)
        return d;
    throw Exception(QStringLiteral("Invalid Hexidecimal Value '") + c + QLatin1Char('\''));
}

} // namespace

TCharSet::TCharSet(std::initializer_list<QChar> chars) {
    for (const QChar c : chars)
        Add(c);
}

TCharSet::TCharSet(const QString& chars) {
    for (const QChar c : chars)
        Add(c);
}

void TCharSet::Add(QChar c) {
    // The set has bits for codes 0 to 255 only; a character above that is ignored and so never
    // becomes a member.
    if (c.unicode() < 256)
        FBits.set(c.unicode());
}

bool StrEndsWith(const QString& text, const QString& suffix) {
    return text.endsWith(suffix, Qt::CaseSensitive);
}

QString NormalizeLineBreaks(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Dropping every CR and putting one before each LF keeps an existing CR LF from being
        // doubled. A CR without an LF disappears: "a\rb\nc" becomes "ab\r\nc".
        if (c == CR)
            continue;
        if (c == LF)
            result.append(CR);
        result.append(c);
    }
    return result;
}

QString CutAtDelimiter(QString& text, const QString& delimiter) {
    // An empty delimiter counts as not found. In that case the whole text is returned and the
    // caller's text becomes empty, so a loop that cuts until the text is empty comes to an end.
    const qsizetype at = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    QString head;
    if (at < 0) {
        head = std::exchange(text, QString());
    } else {
        head = text.left(at);
        text = text.mid(at + delimiter.size());
    }
    return head;
}

bool SplitAtDelimiter(const QString& text, const QString& delimiter, QString& left, QString& right) {
    const qsizetype at = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    // Without a delimiter in the text, left and right keep their former values.
    if (at < 0)
        return false;
    left = text.left(at);
    right = text.mid(at + delimiter.size());
    return true;
}

TStringArray SplitByDelimiter(const QString& text, const QString& delimiter) {
    // Qt would split at every character boundary for an empty delimiter, so the text is returned
    // whole instead.
    if (delimiter.isEmpty())
        return {text};
    return text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

TStringArray SplitAtWhitespace(const QString& text) {
    return SplitWords(text, [](QChar c) { return c == u'\b' || c == LF || c == CR || c == u' '; });
}

TStringArray SplitAtChar(const QString& text, QChar separator) {
    return SplitWords(text, [separator](QChar c) { return c == separator; });
}

TStringArray SplitLines(const QString& text) {
    TStringArray result{QString()};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == LF) {
            result.append(QString());
        } else if (c == CR) {
            result.append(QString());
            // The LF of a CR LF pair is skipped so that the pair counts as one break; a CR or an
            // LF alone also ends a line.
            if (i + 1 < text.size() && text[i + 1] == LF)
                ++i;
        } else {
            result.last().append(c);
        }
    }
    return result;
}

TStringArrayArray ParseCSVText(const QString& text, QChar separator, QChar quote) {
    TStringArrayArray rows;
    // Trimming first keeps line breaks at the end from adding rows. Lines are split before quotes
    // are looked at, so a quoted field cannot span two lines. An empty text still gives one row,
    // without fields.
    for (const QString& line : SplitLines(Trim(text))) {
        TStringArray fields = SplitCSVLine(line, separator, quote);
        // Spaces at the ends of a field are removed even when they stood inside quotes.
        TrimStrings(fields);
        rows.append(fields);
    }
    return rows;
}

TStringArray SplitCommaSeparated(const QString& text) {
    return SplitCSVLine(text, QLatin1Char(','), QLatin1Char('"'));
}

TStringArray SplitCSVLine(const QString& text, QChar separator, QChar quote) {
    TStringArray result;
    qsizetype p = 0;
    while (p < text.size()) {
        QString field;
        // Quotes have a special meaning only when the field begins with one; elsewhere a quote is
        // an ordinary character.
        bool inQuotes = text[p] == quote;
        bool quotePending = false;
        if (inQuotes)
            ++p;
        while (p < text.size()) {
            const QChar c = text[p++];
            if (inQuotes) {
                // A quote inside a quoted field may be the closing one or the first of a doubled
                // pair, and the next character decides. The field "a""b" therefore yields a"b.
                if (!quotePending && c == quote) {
                    quotePending = true;
                    continue;
                }
                if (quotePending && c == quote) {
                    field.append(quote);
                    quotePending = false;
                    continue;
                }
                if (!quotePending) {
                    field.append(c);
                    continue;
                }
                // The quote before this character was the closing one, so the character is handled
                // as unquoted: a separator ends the field, anything else is appended.
                inQuotes = false;
            }
            if (c == separator)
                break;
            field.append(c);
        }
        // A separator at the end of the text adds no empty field: "a," gives one field, while
        // "a,,b" gives three, the middle one empty.
        result.append(field);
    }
    return result;
}

QString JoinStrings(const TStringArray& items, const QString& separator) {
    return items.join(separator);
}

int PosFrom(int start, const QString& substring, const QString& text) {
    if (substring.isEmpty())
        return 0;
    // This is the last position where the substring still fits. Searching "abcab" for "ab" from 2
    // gives a last position of 4, which is also the match. If the substring is longer than the
    // text, the loop does not run.
    const auto last = int(text.size() - substring.size()) + 1;
    for (int pos = std::max(start, 1); pos <= last; ++pos) {
        if (QStringView(text).mid(pos - 1, substring.size()) == substring)
            return pos;
    }
    return 0;
}

int LastPosBefore(int start, const QString& substring, const QString& text) {
    if (substring.isEmpty() || start < 1)
        return 0;
    const auto last = int(text.size() - substring.size()) + 1;
    // The match must begin at or before start but may extend beyond it: "ab" in "abcab" is found
    // at 4 from start 4, and at 1 from start 3.
    for (int pos = std::min(start, last); pos >= 1; --pos) {
        if (QStringView(text).mid(pos - 1, substring.size()) == substring)
            return pos;
    }
    return 0;
}

bool IsDigitChar(QChar c) {
    return c >= u'0' && c <= u'9';
}

char IntToAnsiChar(int value) {
    return static_cast<char>(static_cast<unsigned char>(value & 0xFF));
}

int IndexOfContainedText(const QString& text, const TStringArray& items) {
    for (int i = 0; i < items.size(); ++i) {
        // Every text contains the empty string, so empty items are skipped to keep them from
        // matching.
        if (!items[i].isEmpty() && text.contains(items[i], Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

bool ExtractToken(QString& text, const TCharSet& delimiters, QString& token) {
    token.clear();
    if (text.isEmpty())
        return false;
    qsizetype end = 0;
    while (end < text.size() && !delimiters.Contains(text[end]))
        ++end;
    token = text.left(end);
    // Exactly one delimiter is consumed, so "a,,b" yields "a", an empty token and "b". After the
    // last token the text is empty and the next call returns false, so "a," yields only "a".
    text = end < text.size() ? text.mid(end + 1) : QString();
    return true;
}

bool ExtractNthToken(const QString& text, const TCharSet& delimiters, int n, QString& token) {
    QString rest = text;
    bool found = false;
    token.clear();
    // Tokens count from 0: for n = 1, "a;b" is cut twice and token ends as "b". A negative n gives
    // false and an empty token.
    for (int k = 0; k <= n; ++k) {
        found = ExtractToken(rest, delimiters, token);
        if (!found)
            break;
    }
    return found;
}

void InsertStringAt(TStringArray& items, int index, const QString& item) {
    InsertGrowing(items, index, item);
}

void AppendString(TStringArray& items, const QString& item) {
    items.append(item);
}

int AppendStringIfAbsent(TStringArray& items, const QString& item) {
    if (items.contains(item))
        return -1;
    items.append(item);
    return int(items.size()) - 1;
}

int AppendUniqueStrings(TStringArray& target, const TStringArray& source) {
    // Only the items held before the call are compared, so a string that occurs twice in source
    // and not in target is appended twice.
    const auto held = target.size();
    int appended = 0;
    for (const QString& item : source) {
        if (std::find(target.cbegin(), target.cbegin() + held, item) == target.cbegin() + held) {
            target.append(item);
            ++appended;
        }
    }
    return appended;
}

int IndexOfStringFrom(const TStringArray& items, const QString& item, int start) {
    // Qt counts a negative start from the end of the list, so it is raised to 0 to search
    // everything.
    return int(items.indexOf(item, std::max(start, 0)));
}

int IndexOfStr(const TStringArray& items, const QString& item, int start) {
    return IndexOfStringFrom(items, item, start);
}

TStringArray MakeStringArray(std::initializer_list<QString> items) {
    return TStringArray(items);
}

TIntegerArray StringsToIntegers(TStringArray& items) {
    // This overload also trims the caller's strings in place; the const overload works on a copy.
    TrimStrings(items);
    TIntegerArray result;
    result.reserve(items.size());
    for (const QString& item : items)
        result.append(StrToInt(item));
    return result;
}

TIntegerArray StringsToIntegers(const TStringArray& items) {
    TStringArray copy = items;
    // The copy is not const, so this call selects the other overload and does not call itself.
    return StringsToIntegers(copy);
}

void TrimStrings(TStringArray& items) {
    for (QString& item : items)
        item = Trim(item);
}

void InsertIntegerAt(TIntegerArray& items, int index, std::int32_t value) {
    InsertGrowing(items, index, value);
}

void AppendInteger(TIntegerArray& items, std::int32_t value) {
    items.append(value);
}

void DeleteIntegerAt(TIntegerArray& items, int index) {
    if (index >= 0 && index < items.size())
        items.remove(index);
}

int InsertSortedIntegerUnique(TIntegerArray& items, int start, std::int32_t value) {
    // The items must be ascending and those before start smaller than the value. The returned
    // index can serve as start for the next larger value. Adding 7 to 2, 5, 9 gives index 2 and
    // the list 2, 5, 7, 9.
    int at = std::clamp(start, 0, int(items.size()));
    while (at < items.size() && items[at] < value)
        ++at;
    if (at == items.size())
        items.append(value);
    else if (items[at] != value)
        items.insert(at, value);
    return at;
}

int IndexOfInteger(const TIntegerArray& items, std::int32_t value, int start) {
    return int(items.indexOf(value, std::max(start, 0)));
}

std::int32_t MaxIntegerOfArray(const TIntegerArray& items) {
    // This is also the result for an empty array.
    std::int32_t result = std::numeric_limits<std::int32_t>::min();
    for (const std::int32_t item : items)
        result = std::max(result, item);
    return result;
}

TIntegerArray SortIntegerArray(const TIntegerArray& items, bool ascending, bool unique) {
    TIntegerArray result;
    result.reserve(items.size());
    for (const std::int32_t position : SortIndexOfIntegers(items, ascending)) {
        const std::int32_t item = items[position];
        // Sorting puts equal values next to each other, so comparing with the last value kept is
        // enough to drop duplicates: 3, 1, 3 becomes 1, 3.
        if (!unique || result.isEmpty() || result.last() != item)
            result.append(item);
    }
    return result;
}

void SwapIntegers(std::int32_t& a, std::int32_t& b) {
    std::swap(a, b);
}

void SwapDoubles(double& a, double& b) {
    std::swap(a, b);
}

TObjectArray ConcatObjectArrays(std::initializer_list<TObjectArray> arrays) {
    TObjectArray result;
    for (const TObjectArray& array : arrays)
        result.append(array);
    return result;
}

void AppendObjectToArray(TObjectArray& items, TObject* object) {
    items.append(object);
}

void AddClassToArray(TClassArray& classes, const TClassRef* classRef) {
    classes.append(classRef);
}

TObject* AsClassOrNil(const TClassRef& classRef, TObject* object) {
    return object && object->InheritsFrom(classRef) ? object : nullptr;
}

QString AnsiStrToHex(const QByteArray& text) {
    return QString::fromLatin1(text.toHex().toUpper());
}

QByteArray HexToAnsiStr(const QString& hex) {
    QByteArray result;
    // The size is rounded up because a single digit left at the end makes a byte of its own: "41B"
    // gives the bytes 41 and 0B.
    result.reserve((hex.size() + 1) / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2)
        result.append(IntToAnsiChar(StrToInt(QStringLiteral("0x") + hex.mid(i, 2))));
    return result;
}

QString UnicodeStrToHex4(const QString& text) {
    QString result;
    result.reserve(text.size() * 4);
    // Each UTF-16 unit gives four digits, so a character stored as a surrogate pair gives eight.
    // Hex4ToWideStr reads this form back.
    for (const QChar c : text)
        result.append(IntToHex(c.unicode(), 4));
    return result;
}

QList<std::uint32_t> HexDigitGroups(const QString& hex, qsizetype width) {
    // The width must be above 0. An incomplete last group gets an element too.
    QList<std::uint32_t> values((hex.size() + width - 1) / width, 0);
    const qsizetype whole = hex.size() / width * width;
    for (qsizetype i = 0; i < hex.size(); ++i) {
        const int digit = HexDigitChecked(hex[i]);
        // Digits of an incomplete last group are checked but not stored, so its value stays 0:
        // "0041004" with width 4 gives 0x41 and 0.
        if (i < whole)
            values[i / width] = values[i / width] << 4 | std::uint32_t(digit);
    }
    return values;
}

QString Hex4ToWideStr(const QString& hex) {
    QString result;
    for (const std::uint32_t unit : HexDigitGroups(hex, 4))
        result.append(QChar(char16_t(unit)));
    return result;
}

int CompareCardinal(std::uint32_t a, std::uint32_t b) {
    // Comparing avoids a subtraction, which would wrap around for unsigned values when a is the
    // smaller one.
    return a == b ? 0 : (a > b ? 1 : -1);
}

std::int32_t RoundUpToInt(double value) {
    const std::int64_t rounded = Round(value);
    // One is added only when rounding went below the value: 2.4 rounds to 2 and becomes 3, while
    // 2.6 rounds to 3 and stays. The result must fit in 32 bits.
    return static_cast<std::int32_t>(double(rounded) < value ? rounded + 1 : rounded);
}

bool SameValueRelative(double a, double b, double relativeEpsilon) {
    // The tolerance scales with b alone, so the order of the arguments matters: with 0.1, a = 9
    // and b = 10 match, but a = 10 and b = 9 do not. For b = 0 the epsilon is an absolute limit,
    // since a scaled one would be 0.
    const double tolerance = b == 0.0 ? relativeEpsilon : relativeEpsilon * std::fabs(b);
    return std::fabs(a - b) <= tolerance;
}

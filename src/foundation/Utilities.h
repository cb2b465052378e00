// String, array and number helpers shared by every subsystem.
#pragma once

#include "foundation/CommonTypesAndConstants.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <bitset>
#include <cstdint>
#include <initializer_list>

// Text positions count from 1 (0 = not found); array indices from 0.

// A set of characters with codes 0..255; a character above 255 is never in it.
class TCharSet {
public:
    TCharSet() = default;
    TCharSet(std::initializer_list<QChar> chars);
    explicit TCharSet(const QString& chars);

    bool Contains(QChar c) const { return c.unicode() < 256 && FBits.test(c.unicode()); }

private:
    void Add(QChar c);

    std::bitset<256> FBits;
};

// Text helpers.
bool StrEndsWith(const QString& text, const QString& suffix);
// Drops every CR and writes every LF as CR LF.
QString NormalizeLineBreaks(const QString& text);
// Returns the text before the first delimiter and leaves what follows it in text (all of it when absent).
QString CutAtDelimiter(QString& text, const QString& delimiter);
bool SplitAtDelimiter(const QString& text, const QString& delimiter, QString& left, QString& right);
TStringArray SplitByDelimiter(const QString& text, const QString& delimiter);
// Words separated by codes 8, 10, 13 and 32.
TStringArray SplitAtWhitespace(const QString& text);
TStringArray SplitAtChar(const QString& text, QChar separator);
// Lines separated by LF, CR or CR LF.
TStringArray SplitLines(const QString& text);
TStringArrayArray ParseCSVText(const QString& text, QChar separator, QChar quote);
TStringArray SplitCommaSeparated(const QString& text);
TStringArray SplitCSVLine(const QString& text, QChar separator, QChar quote);
QString JoinStrings(const TStringArray& items, const QString& separator);
int PosFrom(int start, const QString& substring, const QString& text);
int LastPosBefore(int start, const QString& substring, const QString& text);
bool IsDigitChar(QChar c);
char IntToAnsiChar(int value);
// Index of the first item contained in the text, ignoring case; -1 when none.
int IndexOfContainedText(const QString& text, const TStringArray& items);
bool ExtractToken(QString& text, const TCharSet& delimiters, QString& token);
// n = 0 gives the first token.
bool ExtractNthToken(const QString& text, const TCharSet& delimiters, int n, QString& token);

// String arrays.
void InsertStringAt(TStringArray& items, int index, const QString& item);
void AppendString(TStringArray& items, const QString& item);
int AppendStringIfAbsent(TStringArray& items, const QString& item);
int AppendUniqueStrings(TStringArray& target, const TStringArray& source);
int IndexOfStringFrom(const TStringArray& items, const QString& item, int start);
int IndexOfStr(const TStringArray& items, const QString& item, int start = 0);
TStringArray MakeStringArray(std::initializer_list<QString> items);
// Trims the items in place, then converts them (EConvertError for a non-integer item).
TIntegerArray StringsToIntegers(TStringArray& items);
TIntegerArray StringsToIntegers(const TStringArray& items);
void TrimStrings(TStringArray& items);

// Integer arrays.
void InsertIntegerAt(TIntegerArray& items, int index, std::int32_t value);
void AppendInteger(TIntegerArray& items, std::int32_t value);
void DeleteIntegerAt(TIntegerArray& items, int index);
// Inserts the value into the ascending array unless present; returns its index.
int InsertSortedIntegerUnique(TIntegerArray& items, int start, std::int32_t value);
int IndexOfInteger(const TIntegerArray& items, std::int32_t value, int start = 0);
std::int32_t MaxIntegerOfArray(const TIntegerArray& items);
TIntegerArray SortIntegerArray(const TIntegerArray& items, bool ascending, bool unique);
void SwapIntegers(std::int32_t& a, std::int32_t& b);
void SwapDoubles(double& a, double& b);

// Object and class arrays.
TObjectArray ConcatObjectArrays(std::initializer_list<TObjectArray> arrays);
void AppendObjectToArray(TObjectArray& items, TObject* object);
void AddClassToArray(TClassArray& classes, const TClassRef* classRef);
// The object when it is an instance of the class or a descendant, else null.
TObject* AsClassOrNil(const TClassRef& classRef, TObject* object);

// Hexadecimal codecs of stored texts.
QString AnsiStrToHex(const QByteArray& text);
// EConvertError for a pair that is no hexadecimal number.
QByteArray HexToAnsiStr(const QString& hex);
QString UnicodeStrToHex4(const QString& text);
// Groups of `width` hexadecimal digits (either case), one value each; a final partial group gives 0. Any
// other character raises Exception "Invalid Hexidecimal Value '<c>'".
QList<std::uint32_t> HexDigitGroups(const QString& hex, qsizetype width);
// Four digits per UTF-16 unit, as HexDigitGroups.
QString Hex4ToWideStr(const QString& hex);

// Numbers.
int CompareCardinal(std::uint32_t a, std::uint32_t b);
// The ceiling of the value.
std::int32_t RoundUpToInt(double value);
bool SameValueRelative(double a, double b, double relativeEpsilon);

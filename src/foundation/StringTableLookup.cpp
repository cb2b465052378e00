/*
 * Finds rows in string tables by a linear scan with exact, case-sensitive comparison.
 */
#include "StringTableLookup.h"

namespace {

bool ColumnEquals(const TStringArray& row, int column, const QString& text) {
    // The length check lets rows with too few columns simply not match, instead of being read past
    // their end.
    return column < row.size() && row[column] == text;
}

} // namespace

int FindTableRowByCode(const TStringArrayArray& table, const QString& text) {
    for (int i = 0; i < table.size(); ++i)
        if (ColumnEquals(table[i], 0, text))
            return i;
    return -1;
}

int FindTableRowByColumns(const TStringArrayArray& table, const QString& text1, const QString& text2) {
    for (int i = 0; i < table.size(); ++i)
        if (ColumnEquals(table[i], 1, text1) && ColumnEquals(table[i], 0, text2))
            return i;
    return -1;
}

// Row lookups in the definitions' string tables.
#pragma once

#include "CommonTypesAndConstants.h"

#include <QString>

// Row lookups in the string tables read from the definitions ("CountryTable", "UnitTypeTable").

// The first row whose first column equals the text; -1 when none.
int FindTableRowByCode(const TStringArrayArray& table, const QString& text);
// The first row whose second column equals text1 and whose first column equals text2; -1 when none.
int FindTableRowByColumns(const TStringArrayArray& table, const QString& text1, const QString& text2);

#pragma once

#include <QString>

#include <ostream>

// Readable test failures for texts (found by argument-dependent lookup: QString is in the global
// namespace).
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

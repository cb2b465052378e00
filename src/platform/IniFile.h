// The INI file parser.
#pragma once

#include "Exception.h"

#include <QString>
#include <QStringList>

#include <vector>

// A settings file that exists but cannot be read.
T_DECLARE_EXCEPTION(EIniFileError, Exception)

// Read-only INI file: section and key names compare without regard to case, the first section and the
// first key of a name win, lines whose first non-blank character is ";" are comments, names and values are
// trimmed, and a value enclosed in a pair of double or single quotes loses them. Lines without "=" are
// ignored. The file is read once, when the object is made; a missing file reads as empty.
class TIniFile {
public:
    // Raises EIniFileError when the file exists but cannot be read.
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return FFileName; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // The text as an integer ("0x" counts as hexadecimal); the default when absent or not a number.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Every name=value line of the section, in file order, duplicates included.
    QStringList ReadSectionValues(const QString& section) const;
    // The key names of the section, in file order.
    QStringList ReadSection(const QString& section) const;

private:
    struct TEntry {
        QString Name;
        QString Value;
    };
    struct TSection {
        QString Name;
        std::vector<TEntry> Entries;
    };

    void Parse(const QString& text);
    const TSection* FindSection(const QString& section) const;
    const TEntry* FindEntry(const QString& section, const QString& key) const;

    QString FFileName;
    std::vector<TSection> FSections;
};

// A code-to-text table read from an INI section.
#pragma once

#include "platform/ClassRef.h"
#include "platform/IniFile.h"

#include <QString>

#include <vector>

// A code-to-text table read from the name=value lines of an INI section.
class TTranslator : public TObject {
    T_DECLARE_CLASS(TTranslator)
public:
    struct TEntry {
        QString Code;
        QString Text;
    };

    // Replaces the table with the section's lines; false, with nothing read, when the file or the section
    // name is missing.
    bool LoadFromIni(const TIniFile* iniFile, const QString& section);
    // The text of the first entry whose code matches (trimmed, any case), trimmed and upper-cased; the code
    // unchanged with found false when no entry matches or the first match has an empty text.
    QString Translate(const QString& code, bool& found) const;
    QString Translate(const QString& code) const;
    // The upper-cased code of the first entry whose text matches (trimmed, any case); empty when none.
    QString FindCode(const QString& text) const;
    // The texts of all entries, joined by CR LF.
    QString GetAllTexts() const;

    const std::vector<TEntry>& Entries() const { return FEntries; }

private:
    std::vector<TEntry> FEntries;
};

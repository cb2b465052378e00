/*
 * Holds an ordered table of codes and texts loaded from an INI section and looks it up in both
 * directions. Comparisons ignore case and outer spaces, and the first matching entry decides.
 */
#include "TranslatorObject.h"

#include "platform/SysUtils.h"

#include <QStringList>

T_DEFINE_CLASS(TTranslator, TObject)

namespace {

QString Key(const QString& text) {
    return UpperCase(Trim(text));
}

} // namespace

bool TTranslator::LoadFromIni(const TIniFile* iniFile, const QString& section) {
    if (!iniFile || section.isEmpty())
        return false;
    FEntries.clear();
    for (const QString& line : iniFile->ReadSectionValues(section)) {
        // Only the first equals sign separates, so "A=B=C" gives the code "A" and the text "B=C".
        const qsizetype equals = line.indexOf(u'=');
        FEntries.push_back(TEntry{line.left(equals), line.mid(equals + 1)});
    }
    return true;
}

QString TTranslator::Translate(const QString& code, bool& found) const {
    // The stored entries keep their original spelling, so both sides are normalised for each
    // comparison.
    const QString key = Key(code);
    found = false;
    for (const TEntry& entry : FEntries) {
        if (Key(entry.Code) != key)
            continue;
        const QString text = Key(entry.Text);
        // An empty text ends the search: later entries with the same code are not tried, and the
        // caller gets its code back as if there were no match.
        if (text.isEmpty())
            return code;
        found = true;
        return text;
    }
    return code;
}

QString TTranslator::Translate(const QString& code) const {
    bool found = false;
    return Translate(code, found);
}

QString TTranslator::FindCode(const QString& text) const {
    const QString key = Key(text);
    for (const TEntry& entry : FEntries)
        if (Key(entry.Text) == key)
            return Key(entry.Code);
    return QString();
}

QString TTranslator::GetAllTexts() const {
    QStringList texts;
    for (const TEntry& entry : FEntries)
        texts.append(entry.Text);
    return texts.join(QStringLiteral("\r\n"));
}

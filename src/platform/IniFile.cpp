/*
 * Loads a whole INI file into memory and answers lookups from that copy. The constructor decodes
 * the bytes and passes the text to Parse, which fills FSections in file order; no method changes
 * it afterwards, so the pointers from FindSection and FindEntry stay valid. Values are stored with
 * their quotes, which the reading methods strip on the way out.
 */
#include "IniFile.h"

#include "AnsiCodec.h"
#include "SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

T_DEFINE_CLASS(EIniFileError, Exception)

namespace {

// Text of the file: UTF-8 or UTF-16 when it starts with their byte order mark, else ANSI.
QString DecodeIniBytes(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    return FromAnsi(bytes);
}

QString StripQuotes(const QString& value) {
    // The size check keeps a lone quote character from matching itself as both ends. Only the
    // outer pair goes: "'a'" gives 'a'.
    if (value.size() > 1 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {
    // A missing file leaves FSections empty, without even the nameless section that Parse adds.
    if (!QFileInfo::exists(FFileName))
        return;
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EIniFileError(
            QStringLiteral("Cannot read the file \"%1\": %2").arg(FFileName, file.errorString()));
    Parse(DecodeIniBytes(file.readAll()));
}

void TIniFile::Parse(const QString& text) {
    // Takes the entries that precede the first header, and guarantees that back() below has an
    // element. An empty section name finds it.
    FSections.push_back(TSection{});
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = Trim(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // The last bracket ends the name, so "[a]b] x" names the section "a]b". A header
            // without one is skipped, and the entries after it join the section before it.
            const qsizetype close = line.lastIndexOf(u']');
            if (close > 0)
                FSections.push_back(TSection{Trim(line.mid(1, close - 1)), {}});
            continue;
        }
        // Splits at the first "=", so "a=b=c" gives the name "a" and the value "b=c".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        FSections.back().Entries.push_back(TEntry{Trim(line.left(equals)), Trim(line.mid(equals + 1))});
    }
}

const TIniFile::TSection* TIniFile::FindSection(const QString& section) const {
    // A repeated header made a second TSection, which this scan never reaches; its keys are not
    // merged into the first.
    for (const TSection& s : FSections)
        if (SameName(s.Name, section))
            return &s;
    return nullptr;
}

const TIniFile::TEntry* TIniFile::FindEntry(const QString& section, const QString& key) const {
    const TSection* s = FindSection(section);
    if (!s)
        return nullptr;
    for (const TEntry& e : s->Entries)
        if (SameName(e.Name, key))
            return &e;
    return nullptr;
}

bool TIniFile::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return FindEntry(section, key) != nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    // A key present with an empty value gives an empty string, not the default.
    const TEntry* e = FindEntry(section, key);
    return e ? StripQuotes(e->Value) : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    QString text = ReadString(section, key, QString());
    // "0x1F" becomes "$1F" for StrToIntDef; a bare "0x" is passed on unchanged.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text = u'$' + text.mid(2);
    return StrToIntDef(text, defaultValue);
}

QStringList TIniFile::ReadSectionValues(const QString& section) const {
    QStringList lines;
    if (const TSection* s = FindSection(section))
        for (const TEntry& e : s->Entries)
            lines.append(e.Name + u'=' + StripQuotes(e.Value));
    return lines;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    QStringList names;
    if (const TSection* s = FindSection(section))
        for (const TEntry& e : s->Entries)
            names.append(e.Name);
    return names;
}

/*
 * Turns the texts of an INI file into integers, Booleans, lists and trimmed texts. The path is put
 * together from a folder and a file name, and every reader reaches the file through WithIniFile,
 * which uses the file held since OpenIniFile or opens a temporary one. ReadInteger, ReadBoolean
 * and ReadList build on ReadValue and so lose any ";" comment, while ReadTrimmedText and
 * ReadPlainInteger go past it. Set folder and name before opening, as the path is taken at that
 * moment.
 */
#include "INIObj.h"

#include "platform/ProgramFile.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

#include <QFileInfo>

T_DEFINE_CLASS(TINIObj, TObject)

namespace {

// The default that tells an absent key from a present one.
const QString KeySentinel = QStringLiteral("!@#$@#$!@$@#^%$@&%^&*&^*^&");

} // namespace

TINIObj::TINIObj(bool optional) : FOptional(optional) {}

TINIObj::~TINIObj() = default;

void TINIObj::UseProgramFolder() {
    SetFolder(ProgramFolder());
}

void TINIObj::UseProgramName() {
    UseProgramNameWithSuffix(QString());
}

void TINIObj::UseProgramNameWithSuffix(const QString& suffix) {
    SetFileName(ProgramBaseName() + suffix + QStringLiteral(".INI"));
}

void TINIObj::UseProgramFile(const QString& suffix) {
    const QFileInfo file(AppFilePath(suffix + QStringLiteral(".INI")));
    SetFolder(file.path());
    SetFileName(file.fileName());
}

void TINIObj::SetFolder(const QString& directory) {
    // The trailing "/" lets GetPath join folder and name by plain concatenation; an empty folder
    // stays empty, so the name alone is then the path.
    FFolder = directory.isEmpty() || directory.endsWith(u'/') ? directory : directory + u'/';
}

void TINIObj::SetFileName(const QString& name) {
    FFileName = name;
}

bool TINIObj::FileExists() const {
    return QFileInfo(GetPath()).isFile();
}

bool TINIObj::OpenIniFile() {
    if (FOptional) {
        if (!FileExists())
            return false;
        FIniFile = std::make_unique<TIniFile>(GetPath());
        return true;
    }
    try {
        FIniFile = std::make_unique<TIniFile>(GetPath());
        return true;
    } catch (const Exception&) {
        TUiServices::Instance().ShowError(QStringLiteral("Error opening ") + GetPath());
        return false;
    }
}

void TINIObj::CloseIniFile() {
    FIniFile.reset();
}

template <class Read> auto TINIObj::WithIniFile(Read read) {
    if (FIniFile)
        return read(*FIniFile);
    // This file lives only until the read returns, so the callback must hand back a value, not a
    // pointer into the file.
    const TIniFile file(GetPath());
    return read(file);
}

bool TINIObj::ReadValue(const QString& section, const QString& key, const QString& defaultValue,
                        QString& text) {
    const QString raw =
        WithIniFile([&](const TIniFile& file) { return file.ReadString(section, key, KeySentinel); });
    if (raw == KeySentinel) {
        text = defaultValue;
        return false;
    }
    // "5000 ; ms" gives "5000". A key that holds only a comment gives an empty text but still
    // counts as present.
    const qsizetype comment = raw.indexOf(u';');
    text = Trim(comment < 0 ? raw : raw.left(comment));
    return true;
}

TIniReadResult TINIObj::ReadInteger(const QString& section, const QString& key, int& value) {
    QString text;
    if (!ReadValue(section, key, QString(), text))
        return irAbsent;
    std::int32_t number = 0;
    if (!TryStrToInt(text, number))
        return irInvalid;
    value = number;
    return irRead;
}

bool TINIObj::ReadBoolean(const QString& section, const QString& key, bool defaultValue, bool& value) {
    QString text;
    const bool found = ReadValue(section, key, QString(), text);
    text = LowerCase(text);
    if (text == u"yes" || text == u"true" || text == u"on") {
        value = true;
        return found;
    }
    if (text == u"no" || text == u"false" || text == u"off") {
        value = false;
        return found;
    }
    // An absent key ends here too, since its empty text matches none of the words.
    value = defaultValue;
    return false;
}

bool TINIObj::ReadList(const QString& section, const QString& key, QStringList& list) {
    // Cleared first, so an absent key leaves an empty list rather than the caller's old items. A
    // present but empty key also gives no items, but with true.
    list.clear();
    QString text;
    if (!ReadValue(section, key, QString(), text))
        return false;
    for (const QString& item : text.split(u','))
        if (const QString trimmed = Trim(item); !trimmed.isEmpty())
            list.append(trimmed);
    return true;
}

QString TINIObj::ReadTrimmedText(const QString& section, const QString& key, const QString& defaultValue) {
    return Trim(
        WithIniFile([&](const TIniFile& file) { return file.ReadString(section, key, defaultValue); }));
}

int TINIObj::ReadPlainInteger(const QString& section, const QString& key, int defaultValue) {
    return WithIniFile([&](const TIniFile& file) { return file.ReadInteger(section, key, defaultValue); });
}

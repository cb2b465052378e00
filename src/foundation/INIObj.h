// An INI file in a folder with its typed value readers.
#pragma once

#include "platform/ClassRef.h"
#include "platform/IniFile.h"

#include <QString>
#include <QStringList>

#include <memory>

// Outcome of TINIObj::ReadInteger.
enum TIniReadResult : int {
    irAbsent = 0,  // the key is missing; the value is untouched
    irRead = 1,    // the value was read
    irInvalid = 2, // the key is present but not an integer; the value is untouched
};

// An INI file in a folder. Reads use the file opened with OpenIniFile, or open it just for that read.
class TINIObj : public TObject {
    T_DECLARE_CLASS(TINIObj)
public:
    // An optional file is opened only when it exists.
    explicit TINIObj(bool optional = false);
    ~TINIObj() override;

    void UseProgramFolder();
    // Program base name + ".INI".
    void UseProgramName();
    // Program base name + suffix + ".INI".
    void UseProgramNameWithSuffix(const QString& suffix);
    // The file beside the program named base name + suffix + ".INI", in either letter case.
    void UseProgramFile(const QString& suffix);
    // Empty gives no folder; otherwise a "/" is appended unless there is one.
    void SetFolder(const QString& directory);
    void SetFileName(const QString& name);
    const QString& GetFolder() const { return FFolder; }
    const QString& GetFileName() const { return FFileName; }
    QString GetPath() const { return FFolder + FFileName; }
    bool FileExists() const;
    bool IsOptional() const { return FOptional; }

    // Opens the file for a series of reads. An optional file: whether it exists (a failure to read an
    // existing one propagates). Otherwise true, or false after an error box when it cannot be opened.
    bool OpenIniFile();
    void CloseIniFile();
    // The open file, or nullptr.
    const TIniFile* IniFile() const { return FIniFile.get(); }

    // The value without its ";" comment, trimmed; false (text := default) when the key is absent.
    bool ReadValue(const QString& section, const QString& key, const QString& defaultValue, QString& text);
    TIniReadResult ReadInteger(const QString& section, const QString& key, int& value);
    // "yes", "true", "on" and "no", "false", "off" in any case; anything else gives the default and false.
    bool ReadBoolean(const QString& section, const QString& key, bool defaultValue, bool& value);
    // The value split at ",", each item trimmed, empty items dropped; false when the key is absent.
    bool ReadList(const QString& section, const QString& key, QStringList& list);

    // The text as the file holds it, trimmed; a ";" stays part of it.
    QString ReadTrimmedText(const QString& section, const QString& key, const QString& defaultValue);
    // The file's own integer read: no comment removal; the default when absent or not a number.
    int ReadPlainInteger(const QString& section, const QString& key, int defaultValue);

private:
    template <class Read> auto WithIniFile(Read read);

    std::unique_ptr<TIniFile> FIniFile;
    QString FFolder;
    QString FFileName;
    bool FOptional;
};

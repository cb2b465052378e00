// The per-user settings store: string values under key paths, kept between runs.
#pragma once

#include "Exception.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// A per-user value that cannot be written.
T_DECLARE_EXCEPTION(ERegistryException, Exception)

// Named string values of one key.
using TRegistryValues = QList<QPair<QString, QString>>;

// Per-user store of string values under keys.
// Keys are paths such as "\Software\KavroTech\Tessora\Settings"; "\" and "/" both separate their parts.
class TRegistryStore {
public:
    virtual ~TRegistryStore() = default;

    // False when the key or the value does not exist or the value is not a text.
    virtual bool ReadString(const QString& key, const QString& name, QString& value) = 0;
    // Creates the key when needed and sets the values. Raises ERegistryException when it fails.
    virtual void WriteStrings(const QString& key, const TRegistryValues& values) = 0;
    // Deletes the key with everything below it and recreates it with the values, in one step. False when
    // the key cannot be created; raises ERegistryException when writing fails.
    virtual bool ReplaceKey(const QString& key, const TRegistryValues& values) = 0;

    void WriteString(const QString& key, const QString& name, const QString& value) {
        WriteStrings(key, {{name, value}});
    }
};

// Keeps the values in a QSettings file in INI format. Every call reads the file afresh, so that several
// program instances share it, and every change is written to a temporary file that then replaces the file.
class TFileRegistryStore final : public TRegistryStore {
public:
    explicit TFileRegistryStore(QString fileName = DefaultFileName());

    const QString& FileName() const { return FFileName; }
    // $XDG_CONFIG_HOME (or ~/.config) + "/Tessora/registry.ini", looked up at each call.
    static QString DefaultFileName();

    bool ReadString(const QString& key, const QString& name, QString& value) override;
    void WriteStrings(const QString& key, const TRegistryValues& values) override;
    bool ReplaceKey(const QString& key, const TRegistryValues& values) override;

private:
    // Creates the file's folder when needed; false when it cannot.
    bool MakeFolder() const;
    // Sets the values in the file, after deleting the key with everything below it when replacing.
    void Store(const QString& key, const TRegistryValues& values, bool replace);

    QString FFileName;
};

// Keeps the values in memory (tests).
class TMemoryRegistryStore final : public TRegistryStore {
public:
    bool ReadString(const QString& key, const QString& name, QString& value) override;
    void WriteStrings(const QString& key, const TRegistryValues& values) override;
    bool ReplaceKey(const QString& key, const TRegistryValues& values) override;

    // Whether the key itself exists.
    bool KeyExists(const QString& key) const;

private:
    QMap<QString, QMap<QString, QString>> FKeys;
};

// The settings path of a key: parts joined by "/", without empty parts.
QString RegistryKeyPath(const QString& key);

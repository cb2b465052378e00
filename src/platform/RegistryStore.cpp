#include "RegistryStore.h"

#include "LockedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

T_DEFINE_CLASS(ERegistryException, Exception)

QString RegistryKeyPath(const QString& key) {
    QString path = key;
    path.replace(u'\\', u'/');
    return path.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

namespace {

QString ValuePath(const QString& key, const QString& name) {
    return RegistryKeyPath(key) + u'/' + name;
}

void Commit(QSettings& settings, const QString& key) {
    settings.sync();
    if (settings.status() == QSettings::AccessError)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(key));
}

// The private copy is written in place: it replaces nothing until it is renamed.
void WriteCopy(const QString& copy, const QByteArray& bytes) {
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        RaiseFileCreateError(copy, file.errorString());
}

} // namespace

TFileRegistryStore::TFileRegistryStore(QString fileName) : FFileName(std::move(fileName)) {}

QString TFileRegistryStore::DefaultFileName() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Tessora/registry.ini");
}

bool TFileRegistryStore::ReadString(const QString& key, const QString& name, QString& value) {
    const QSettings settings(FFileName, QSettings::IniFormat);
    const QVariant stored = settings.value(ValuePath(key, name));
    if (stored.typeId() != QMetaType::QString)
        return false;
    value = stored.toString();
    return true;
}

bool TFileRegistryStore::MakeFolder() const {
    return QDir().mkpath(QFileInfo(FFileName).absolutePath());
}

// QSettings keeps the changes it failed to write and writes them with the next QSettings of the same file,
// and a writer killed at the wrong moment leaves an empty "<file>.lock" that holds up the next writer for
// 30 s. So the change is made in a copy under a name of its own, which then replaces the file whole; the
// last writer wins. The copy is unlocked while QSettings writes it, so another instance's clean-up may take
// it for a leftover: then the change is made again in a new copy.
void TFileRegistryStore::Store(const QString& key, const TRegistryValues& values, bool replace) {
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        QString copy;
        try {
            copy = CreateFileBeside(FFileName);
            QFile old(FFileName);
            if (old.open(QIODevice::ReadOnly))
                WriteCopy(copy, old.readAll());
            {
                QSettings settings(copy, QSettings::IniFormat);
                settings.setAtomicSyncRequired(true);
                if (replace)
                    settings.remove(RegistryKeyPath(key));
                for (const auto& [name, value] : values)
                    settings.setValue(ValuePath(key, name), value);
                Commit(settings, key);
            }
            RenameFileOver(copy, FFileName);
            return;
        } catch (const Exception&) {
            const bool taken = !copy.isEmpty() && !QFileInfo::exists(copy);
            if (!copy.isEmpty())
                QFile::remove(copy);
            if (!taken || attempt == Attempts)
                throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(key));
        }
    }
}

void TFileRegistryStore::WriteStrings(const QString& key, const TRegistryValues& values) {
    if (!MakeFolder())
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    Store(key, values, false);
}

bool TFileRegistryStore::ReplaceKey(const QString& key, const TRegistryValues& values) {
    if (!MakeFolder())
        return false;
    Store(key, values, true);
    return true;
}

bool TMemoryRegistryStore::ReadString(const QString& key, const QString& name, QString& value) {
    const auto k = FKeys.constFind(RegistryKeyPath(key));
    if (k == FKeys.constEnd())
        return false;
    const auto v = k->constFind(name);
    if (v == k->constEnd())
        return false;
    value = *v;
    return true;
}

void TMemoryRegistryStore::WriteStrings(const QString& key, const TRegistryValues& values) {
    auto& k = FKeys[RegistryKeyPath(key)];
    for (const auto& [name, value] : values)
        k.insert(name, value);
}

bool TMemoryRegistryStore::ReplaceKey(const QString& key, const TRegistryValues& values) {
    const QString path = RegistryKeyPath(key);
    const QString below = path + u'/';
    for (auto it = FKeys.begin(); it != FKeys.end();)
        it = it.key() == path || it.key().startsWith(below) ? FKeys.erase(it) : std::next(it);
    FKeys[path];
    WriteStrings(key, values);
    return true;
}

bool TMemoryRegistryStore::KeyExists(const QString& key) const {
    return FKeys.contains(RegistryKeyPath(key));
}

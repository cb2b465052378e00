#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// The test fixtures, copied once per test process into a private folder: documents opened for
// writing hold an exclusive lock, so tests running side by side must not share the files.
QString FixturesFolder();

// Copies every file below source, sub-folders included, to the same place below target; false when a
// copy fails.
bool CopyFolder(const QString& source, const QString& target);

// Points XDG_CONFIG_HOME at a fresh temporary folder for as long as it lives, so per-user files never
// reach the real configuration folder.
class TTempConfigHome {
public:
    TTempConfigHome();
    ~TTempConfigHome();
    TTempConfigHome(const TTempConfigHome&) = delete;
    TTempConfigHome& operator=(const TTempConfigHome&) = delete;

    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
    QByteArray FOldValue;
};

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

// The test fixtures, copied once per test process into a private folder: documents opened for
// writing hold an exclusive lock, so tests running side by side must not share the files.
QString FixturesFolder();

// Copies every file below source, sub-folders included, to the same place below target; false when a
// copy fails.
bool CopyFolder(const QString& source, const QString& target);

// A file a test writes for itself was not written whole (a full disk, say): the test ends there, with the
// file's path and the reason.
class ETestFileWrite : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Writes the bytes to the open file and flushes them; throws ETestFileWrite when any of it fails.
void WriteAll(QFile& file, const QByteArray& bytes);
// Writes the bytes as the whole file; throws ETestFileWrite when it fails.
void WriteTestFile(const QString& path, const QByteArray& bytes);
// Copies the file to target, where no file is yet; throws ETestFileWrite when it fails.
void CopyTestFile(const QString& source, const QString& target);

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

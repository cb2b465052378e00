// Files locked against other program instances, and files written whole or not at all.
#pragma once

#include "Exception.h"

#include <QByteArray>
#include <QString>

#include <future>
#include <memory>

class QFile;

// A file that cannot be opened (missing, no access, or locked by another program instance).
T_DECLARE_EXCEPTION(EFOpenError, Exception)
// A file that cannot be created or written.
T_DECLARE_EXCEPTION(EFCreateError, Exception)

// Raise EFOpenError "Cannot open file "<name>". <reason>" and EFCreateError "Cannot create file "<name>".
// <reason>".
[[noreturn]] void RaiseFileOpenError(const QString& fileName, const QString& reason);
[[noreturn]] void RaiseFileCreateError(const QString& fileName, const QString& reason);

// A file held open under an advisory lock: exclusive when opened for writing, shared when opened for
// reading, so two program instances never both write one file.
class TLockedFile {
public:
    // ReadOnly and ReadWrite open an existing file; ReadWriteCreate also creates a missing one. None of
    // them truncates.
    enum TMode { ReadOnly, ReadWrite, ReadWriteCreate };

    TLockedFile(const QString& fileName, TMode mode);
    ~TLockedFile();
    // Creates the file whole (see Replace) and holds it locked for reading and writing; the name never
    // shows an empty or partly written file.
    static std::unique_ptr<TLockedFile> CreateWhole(const QString& fileName, const QByteArray& data);
    TLockedFile(const TLockedFile&) = delete;
    TLockedFile& operator=(const TLockedFile&) = delete;

    const QString& FileName() const { return FFileName; }
    TMode Mode() const { return FMode; }
    QByteArray ReadAll();
    // Writes the data to a new file beside this one and renames it over it, so the file is never left
    // half written; the object then holds the new file, still locked. The temporary file stays locked
    // from its creation to the rename, which tells it from the leftover of a killed save. The replaced
    // file, which no name leads to any more, is closed on a worker thread: its last close frees its
    // blocks, which takes longer the larger it was. The next Replace and the destructor wait for it.
    void Replace(const QByteArray& data);

private:
    TLockedFile(QString fileName, std::unique_ptr<QFile> file);
    // Hands the held file's last descriptor to a worker that closes it; closes it here when no thread
    // can be started.
    void ReleaseReplaced();
    void WaitForRelease();

    QString FFileName;
    TMode FMode;
    std::unique_ptr<QFile> FFile;
    std::future<void> FReleasing;
};

// Writes a whole file through a temporary file beside it and a rename. Raises EFCreateError.
void WriteFileAtomically(const QString& fileName, const QByteArray& data);
// Creates a new empty file beside fileName, with its permissions, and returns its name; the leftovers of
// fileName go first. Raises EFCreateError.
QString CreateFileBeside(const QString& fileName);
// Renames the file over another in one step and syncs the folder, so that the new name survives a power
// loss; on failure removes the file and raises EFCreateError.
void RenameFileOver(const QString& from, const QString& to);
// Removes the temporary files of fileName's saves ("<name>.<6 letters>~" beside it, and QSettings' lock
// files of them, "<name>.<6 letters>~.lock") that no running save holds locked: what killed saves left.
// Every write beside a file does this first.
void RemoveLeftoversOf(const QString& fileName);
// Flushes the folder holding the file to disk (its entries: new names, renames, removals). Best effort:
// file systems that cannot sync a folder are left as they are.
void SyncFolderOf(const QString& fileName);

#include "LockedFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

T_DEFINE_CLASS(EFOpenError, Exception)
T_DEFINE_CLASS(EFCreateError, Exception)

void RaiseFileOpenError(const QString& fileName, const QString& reason) {
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
}

void RaiseFileCreateError(const QString& fileName, const QString& reason) {
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
}

namespace {

bool Lock(QFile& file, bool exclusive) {
    return ::flock(file.handle(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
}

QString SystemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

constexpr char TempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int TempLetterCount = 6;

// "<name>.<6 letters>~": a temporary file of fileName's saves; with ".lock" after it, the lock file that
// QSettings keeps while it writes such a file.
bool IsTemporaryNameOf(QString candidate, const QString& fileName) {
    const QLatin1String lockSuffix(".lock");
    if (candidate.endsWith(lockSuffix))
        candidate.chop(lockSuffix.size());
    const qsizetype stem = fileName.size() + 1;
    if (candidate.size() != stem + TempLetterCount + 1 || !candidate.startsWith(fileName) ||
        candidate.at(stem - 1) != u'.' || !candidate.endsWith(u'~'))
        return false;
    for (qsizetype i = stem; i < stem + TempLetterCount; ++i)
        if (candidate.at(i).unicode() > 127 || !std::strchr(TempLetters, char(candidate.at(i).unicode())))
            return false;
    return true;
}

// Removes the file when no running save holds its lock. The lock is taken on the file opened, so a
// save that locks it first keeps it, and one that locks it after finds it unlinked and starts over.
void RemoveUnlockedFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat opened {};
    struct stat named {};
    // The name must still be the file locked: a save may have renamed it meanwhile.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(name.constData(), &named) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev)
        ::unlink(name.constData());
    ::close(fd);
}

// An open, empty new file beside fileName ("<name>.<random>~") with the permissions fileName has (or the
// usual ones), exclusively locked. The letters come from the system's generator, so processes forked from
// one parent never try the same names.
std::unique_ptr<QFile> OpenBeside(const QString& fileName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = fileName + u'.';
        for (int i = 0; i < TempLetterCount; ++i)
            name +=
                QLatin1Char(TempLetters[QRandomGenerator::system()->bounded(int(sizeof TempLetters) - 1)]);
        name += u'~';
        auto file = std::make_unique<QFile>(name);
        if (!file->open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
            const QString reason = SystemReason();
            if (QFileInfo::exists(name))
                continue;
            RaiseFileCreateError(fileName, reason);
        }
        // Another save's clean-up may have removed the file before it was locked: then take another name.
        struct stat status {};
        if (!Lock(*file, true) || ::fstat(file->handle(), &status) != 0 || status.st_nlink == 0)
            continue;
        if (QFileInfo::exists(fileName))
            file->setPermissions(QFile::permissions(fileName));
        else
            file->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return file;
    }
    RaiseFileCreateError(fileName, QStringLiteral("No free name for a temporary file."));
}

// A new file beside fileName holding data, flushed to disk and exclusively locked; not yet renamed.
std::unique_ptr<QFile> WriteBeside(const QString& fileName, const QByteArray& data) {
    RemoveLeftoversOf(fileName);
    std::unique_ptr<QFile> temp = OpenBeside(fileName);
    const auto fail = [&](const QString& reason) {
        temp->remove();
        RaiseFileCreateError(fileName, reason);
    };
    // A write cut short (a full disk) is retried for the rest, which reports the reason.
    for (qint64 done = 0; done < data.size();) {
        const ssize_t written = ::write(temp->handle(), data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(SystemReason());
        done += written;
    }
    if (::fsync(temp->handle()) != 0)
        fail(SystemReason());
    return temp;
}

void RenameOver(QFile& temp, const QString& fileName) {
    RenameFileOver(temp.fileName(), fileName);
}

} // namespace

TLockedFile::TLockedFile(const QString& fileName, TMode mode)
    : FFileName(fileName), FMode(mode), FFile(std::make_unique<QFile>(fileName)) {
    QIODevice::OpenMode openMode = mode == ReadOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (mode != ReadWriteCreate)
        openMode |= QIODevice::ExistingOnly;
    if (!FFile->open(openMode))
        RaiseFileOpenError(fileName, FFile->errorString());
    if (!Lock(*FFile, mode != ReadOnly))
        RaiseFileOpenError(fileName, QStringLiteral("The file is in use by another program."));
}

TLockedFile::TLockedFile(QString fileName, std::unique_ptr<QFile> file)
    : FFileName(std::move(fileName)), FMode(ReadWriteCreate), FFile(std::move(file)) {}

TLockedFile::~TLockedFile() {
    WaitForRelease();
}

std::unique_ptr<TLockedFile> TLockedFile::CreateWhole(const QString& fileName, const QByteArray& data) {
    std::unique_ptr<QFile> temp = WriteBeside(fileName, data);
    RenameOver(*temp, fileName);
    return std::unique_ptr<TLockedFile>(new TLockedFile(fileName, std::move(temp)));
}

QByteArray TLockedFile::ReadAll() {
    if (!FFile->seek(0))
        RaiseFileOpenError(FFileName, FFile->errorString());
    const QByteArray data = FFile->readAll();
    if (FFile->error() != QFileDevice::NoError)
        RaiseFileOpenError(FFileName, FFile->errorString());
    return data;
}

void TLockedFile::Replace(const QByteArray& data) {
    if (FMode == ReadOnly)
        RaiseFileCreateError(FFileName, QStringLiteral("The file is open for reading only."));
    std::unique_ptr<QFile> temp = WriteBeside(FFileName, data);
    RenameOver(*temp, FFileName);
    ReleaseReplaced();
    FFile = std::move(temp);
}

void TLockedFile::ReleaseReplaced() {
    WaitForRelease();
    const int descriptor = FFile->isOpen() ? ::fcntl(FFile->handle(), F_DUPFD_CLOEXEC, 0) : -1;
    FFile.reset();
    if (descriptor < 0)
        return;
    try {
        FReleasing = std::async(std::launch::async, [descriptor] { ::close(descriptor); });
    } catch (const std::system_error&) {
        ::close(descriptor);
    }
}

void TLockedFile::WaitForRelease() {
    if (FReleasing.valid())
        FReleasing.get();
}

void WriteFileAtomically(const QString& fileName, const QByteArray& data) {
    // Renamed while still locked, so no clean-up takes it for a leftover.
    std::unique_ptr<QFile> temp = WriteBeside(fileName, data);
    RenameOver(*temp, fileName);
}

QString CreateFileBeside(const QString& fileName) {
    RemoveLeftoversOf(fileName);
    return OpenBeside(fileName)->fileName();
}

void RenameFileOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(from);
        RaiseFileCreateError(to, reason);
    }
    SyncFolderOf(to);
}

void RemoveLeftoversOf(const QString& fileName) {
    const QFileInfo target(fileName);
    const QString name = target.fileName();
    QDirIterator entries(target.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        if (IsTemporaryNameOf(entries.fileName(), name))
            RemoveUnlockedFile(entries.filePath());
    }
}

void SyncFolderOf(const QString& fileName) {
    const int folder = ::open(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

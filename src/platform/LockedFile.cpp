#include "LockedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

// An open, empty new file beside fileName ("<name>.<random>~") with the permissions fileName has (or the
// usual ones). Named at once, so its name never depends on a later step.
std::unique_ptr<QFile> OpenBeside(const QString& fileName) {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = fileName + u'.';
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
        name += u'~';
        const int fd =
            ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            RaiseFileCreateError(fileName, SystemReason());
        ::close(fd);
        auto file = std::make_unique<QFile>(name);
        if (!file->open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
            const QString reason = file->errorString();
            file->remove();
            RaiseFileCreateError(fileName, reason);
        }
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
    std::unique_ptr<QFile> temp = OpenBeside(fileName);
    const auto fail = [&](const QString& reason) {
        temp->remove();
        RaiseFileCreateError(fileName, reason);
    };
    if (!Lock(*temp, true))
        fail(SystemReason());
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

TLockedFile::~TLockedFile() = default;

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
    FFile = std::move(temp);
}

void WriteFileAtomically(const QString& fileName, const QByteArray& data) {
    std::unique_ptr<QFile> temp = WriteBeside(fileName, data);
    temp->close();
    RenameOver(*temp, fileName);
}

QString CreateFileBeside(const QString& fileName) {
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

void SyncFolderOf(const QString& fileName) {
    const int folder = ::open(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

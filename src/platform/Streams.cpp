/*
 * Implements byte streams over a memory buffer and over a file descriptor wrapped in a QFile. The
 * concrete classes supply Read, Write and Seek, which report short transfers and positions as
 * plain numbers. The TStream helpers build on these: ReadBuffer and WriteBuffer turn a short
 * transfer into an exception, and ReadBytes, WriteBytes and CopyFrom go through them.
 */
#include "Streams.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

T_DEFINE_CLASS(EStreamError, Exception)
T_DEFINE_CLASS(EReadError, EStreamError)
T_DEFINE_CLASS(EWriteError, EStreamError)
T_DEFINE_CLASS(TStream, TObject)
T_DEFINE_CLASS(TMemoryStream, TStream)
T_DEFINE_CLASS(TBytesStream, TMemoryStream)
T_DEFINE_CLASS(TFileStream, TStream)

std::int64_t TStream::Size() {
    // Measuring moves the stream to its end, so the old position is saved and put back.
    const std::int64_t position = Position();
    const std::int64_t size = Seek(0, TSeekOrigin::End);
    SetPosition(position);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // Makes a single Read call without retrying; bytes already moved stay consumed when this
    // raises. A count of zero or less does nothing.
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

QByteArray TStream::ReadBytes(std::int64_t count) {
    // The uninitialized bytes never reach the caller, since ReadBuffer fills the whole array or
    // raises. A negative count gives an empty array.
    QByteArray bytes(qsizetype(std::max<std::int64_t>(count, 0)), Qt::Uninitialized);
    ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

void TStream::WriteBytes(const QByteArray& bytes) {
    WriteBuffer(bytes.constData(), bytes.size());
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr std::int64_t kChunk = 64 * 1024;
    // Large copies go in chunks: 150000 bytes move as 65536, 65536 and 18928. A negative count
    // skips the loop and returns 0.
    QByteArray buffer(qsizetype(std::min(std::max<std::int64_t>(count, 0), kChunk)), Qt::Uninitialized);
    for (std::int64_t left = count; left > 0;) {
        const std::int64_t n = std::min(left, kChunk);
        // Raises if the source ends early; chunks written before that remain in this stream.
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.constData(), n);
        left -= n;
    }
    return std::max<std::int64_t>(count, 0);
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    // The position may lie past the end, making the difference negative, which the clamp turns
    // into 0. With 10 bytes, position 8 and count 5, this reads 2.
    const std::int64_t n =
        std::clamp<std::int64_t>(FData.size() - FPosition, 0, std::max<std::int64_t>(count, 0));
    if (n > 0)
        std::memcpy(buffer, FData.constData() + FPosition, std::size_t(n));
    FPosition += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0)
        return 0;
    const std::int64_t end = FPosition + count;
    // Writing past the end fills any gap with zeros: size 4, position 6 and 3 new bytes give size
    // 9, with bytes 4 and 5 zero.
    if (end > FData.size())
        FData.resize(qsizetype(end), '\0');
    std::memcpy(FData.data() + FPosition, buffer, std::size_t(count));
    FPosition = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const std::int64_t base = origin == TSeekOrigin::Beginning ? 0
                              : origin == TSeekOrigin::Current ? FPosition
                                                               : FData.size();
    // A target before the start leaves the position alone. A target past the end is accepted and
    // does not grow the data until a Write.
    if (base + offset >= 0)
        FPosition = base + offset;
    return FPosition;
}

void TMemoryStream::SetSize(std::int64_t size) {
    FData.resize(qsizetype(std::max<std::int64_t>(size, 0)), '\0');
    FPosition = std::min<std::int64_t>(FPosition, FData.size());
}

TFileStream::TFileStream(const QString& fileName, std::uint16_t mode)
    : FFileName(fileName), FFile(std::make_unique<QFile>()) {
    Open(mode, nullptr);
}

TFileStream::TFileStream(const QString& fileName, std::uint16_t mode, std::uint32_t rights)
    : FFileName(fileName), FFile(std::make_unique<QFile>()) {
    Open(mode, &rights);
}

// Defined here, where QFile is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TFileStream::~TFileStream() = default;

namespace {

[[noreturn]] void RaiseOpenFailure(const QString& fileName, bool create, int error) {
    const QString reason = qt_error_string(error);
    if (create)
        RaiseFileCreateError(fileName, reason);
    RaiseFileOpenError(fileName, reason);
}

} // namespace

void TFileStream::Open(std::uint16_t mode, const std::uint32_t* rights) {
    // Compare the whole value first: the low two bits of fmCreate are 3, which the next check
    // rejects as an access value.
    const bool create = mode == fmCreate;
    const int access = mode & 0x0003;
    if (!create && access == 0x0003)
        RaiseOpenFailure(FFileName, false, EINVAL);
    int flags = O_CLOEXEC;
    QIODevice::OpenMode qtMode = QIODevice::Unbuffered;
    if (create || access == fmOpenReadWrite) {
        flags |= O_RDWR | (create ? O_CREAT | O_TRUNC : 0);
        qtMode |= QIODevice::ReadWrite;
    } else if (access == fmOpenWrite) {
        flags |= O_WRONLY;
        qtMode |= QIODevice::WriteOnly;
    } else {
        flags |= O_RDONLY;
        qtMode |= QIODevice::ReadOnly;
    }
    // The permission bits matter only when O_CREAT makes a new file, and the process umask still
    // reduces them.
    const int fd = ::open(QFile::encodeName(FFileName).constData(), flags, rights ? *rights : 0666);
    if (fd < 0)
        RaiseOpenFailure(FFileName, create, errno);
    // On success the QFile owns the descriptor and closes it; on failure it is closed by hand.
    if (!FFile->open(fd, qtMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        RaiseOpenFailure(FFileName, create, EIO);
    }
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0)
        return 0;
    // QFile reports an error as -1; as 0 it becomes a short count, which ReadBuffer turns into
    // EReadError.
    return std::max<std::int64_t>(FFile->read(static_cast<char*>(buffer), count), 0);
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0)
        return 0;
    return std::max<std::int64_t>(FFile->write(static_cast<const char*>(buffer), count), 0);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const std::int64_t base = origin == TSeekOrigin::Beginning ? 0
                              : origin == TSeekOrigin::Current ? FFile->pos()
                                                               : FFile->size();
    if (base + offset >= 0)
        FFile->seek(base + offset);
    return FFile->pos();
}

std::int64_t TFileStream::Size() {
    return FFile->size();
}

void TFileStream::SetSize(std::int64_t size) {
    if (size < 0 || !FFile->resize(size))
        throw EWriteError(QStringLiteral("Stream write error"));
    // Shrinking the file pulls the position back to the new end, as TMemoryStream does.
    if (FFile->pos() > size)
        FFile->seek(size);
}

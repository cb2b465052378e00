// Byte streams: file and memory streams with position and size.
#pragma once

#include "Exception.h"
#include "LockedFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class QFile;

// Byte streams with the semantics the program's file and cipher code was written for: a position, a size
// that can be set, reads and writes that may come up short, and Buffer forms that raise instead.

T_DECLARE_EXCEPTION(EStreamError, Exception)
// "Stream read error".
T_DECLARE_EXCEPTION(EReadError, EStreamError)
// "Stream write error".
T_DECLARE_EXCEPTION(EWriteError, EStreamError)

enum class TSeekOrigin { Beginning, Current, End };

class TStream : public TObject {
    T_DECLARE_CLASS(TStream)
public:
    // Both return the number of bytes moved, which may be fewer than asked.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::Beginning); }

    // Raise EReadError / EWriteError when fewer bytes than asked are moved.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    QByteArray ReadBytes(std::int64_t count);
    void WriteBytes(const QByteArray& bytes);
    // Copies count bytes from the source's position; a count of 0 copies the whole source from its start.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// A stream in memory; its bytes are exactly Size() long.
class TMemoryStream : public TStream {
    T_DECLARE_CLASS(TMemoryStream)
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray bytes) : FData(std::move(bytes)) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return FData.size(); }
    void SetSize(std::int64_t size) override;
    void Clear() { SetSize(0); }

    const QByteArray& Bytes() const { return FData; }

private:
    QByteArray FData;
    std::int64_t FPosition = 0;
};

// A memory stream built over a byte array.
class TBytesStream : public TMemoryStream {
    T_DECLARE_CLASS(TBytesStream)
public:
    using TMemoryStream::TMemoryStream;
};

// Open modes of a file stream: an access value, optionally with share flags added, or fmCreate alone.
constexpr std::uint16_t fmOpenRead = 0x0000;
constexpr std::uint16_t fmOpenWrite = 0x0001;
constexpr std::uint16_t fmOpenReadWrite = 0x0002;
constexpr std::uint16_t fmShareCompat = 0x0000;
constexpr std::uint16_t fmShareExclusive = 0x0010;
constexpr std::uint16_t fmShareDenyWrite = 0x0020;
constexpr std::uint16_t fmShareDenyRead = 0x0030;
constexpr std::uint16_t fmShareDenyNone = 0x0040;
// Creates the file, or empties an existing one, for reading and writing.
constexpr std::uint16_t fmCreate = 0xFFFF;

// A stream on a file. Share flags are accepted and ignored. Rights are Unix permission bits applied to a
// file the stream creates. Open failures raise EFOpenError / EFCreateError "Cannot open (create) file
// "<name>". <reason>".
class TFileStream : public TStream {
    T_DECLARE_CLASS(TFileStream)
public:
    TFileStream(const QString& fileName, std::uint16_t mode);
    TFileStream(const QString& fileName, std::uint16_t mode, std::uint32_t rights);
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;
    void SetSize(std::int64_t size) override;

    const QString& FileName() const { return FFileName; }

private:
    void Open(std::uint16_t mode, const std::uint32_t* rights);

    QString FFileName;
    std::unique_ptr<QFile> FFile;
};

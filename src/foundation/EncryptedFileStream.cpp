/*
 * Keeps a file's header and body in memory and stores them as the plain header followed by the
 * encrypted body, which is optionally compressed. OpenByMode either loads an existing file or
 * prepares a new one, and Save rewrites the whole file from FHeader and FBody.
 */
#include "EncryptedFileStream.h"

#include "CompressionUnit.h"

T_DEFINE_STREAM_CLASS(TEncryptedFileStream, TFileStreamRedef)

std::unique_ptr<TEncryptedFileStream>
TEncryptedFileStream::CreateOfClass(const TClassRef& cls, const QString& fileName, std::uint16_t mode) {
    // Must come first, because the static_cast below is unchecked.
    if (!cls.InheritsFrom(ClassRef()))
        throw EStreamError(QStringLiteral("%1 is not an encrypted file stream").arg(cls.ClassName()));
    auto stream = TFileStreamRedef::CreateOfClass(cls, fileName, mode);
    return std::unique_ptr<TEncryptedFileStream>(static_cast<TEncryptedFileStream*>(stream.release()));
}

QByteArray TEncryptedFileStream::GetHeaderBytes() {
    return BytesOfStream(FHeader);
}

// Must leave the position at the first body byte, since ReadBody takes everything from there to
// the end.
void TEncryptedFileStream::ReadHeader() {}

void TEncryptedFileStream::ReadBody() {
    FBody.Clear();
    const std::int64_t count = Size() - Position();
    if (!FCompressed) {
        if (count > 0)
            FCipher.DecryptStream(*this, FBody, count);
        return;
    }
    TBytesStreamRedef plain;
    if (count > 0)
        FCipher.DecryptStream(*this, plain, count);
    // DecompressStream rewinds its source itself. With no body bytes it raises "buffer error".
    DecompressStream(plain, FBody);
}

void TEncryptedFileStream::PrepareNew() {}

void TEncryptedFileStream::WriteHeader() {
    FHeader.SetPosition(0);
    WriteBytes(BytesOfStream(FHeader));
}

void TEncryptedFileStream::WriteBody() {
    // CompressStream starts at the current position, so without the rewind earlier bytes would be
    // lost.
    FBody.SetPosition(0);
    if (!FCompressed) {
        FCipher.EncryptStream(FBody, *this, FBody.Size());
        return;
    }
    TBytesStreamRedef compressed;
    // Compression comes before encryption because encrypted data hardly shrinks.
    CompressStream(FBody, compressed);
    compressed.SetPosition(0);
    FCipher.EncryptStream(compressed, *this, compressed.Size());
}

void TEncryptedFileStream::OpenByMode() {
    switch (OpenMode()) {
    case fmOpenRead:
        return Load();
    case fmOpenWrite:
    case fmCreate:
        return PrepareNew();
    case fmOpenReadWrite:
        // An empty file has nothing to load.
        if (FWasEmpty)
            return PrepareNew();
        return Load();
    default:
        return;
    }
}

void TEncryptedFileStream::Load() {
    ReadHeader();
    ReadBody();
}

void TEncryptedFileStream::Save() {
    SetPosition(0);
    // Truncating first keeps the tail of a longer old body from being read back as part of the new
    // one.
    SetSize(0);
    WriteHeader();
    WriteBody();
}

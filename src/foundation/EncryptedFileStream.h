// The encrypted file stream: plain header, AES-CBC body, optional zlib.
#pragma once

#include "BytesStreamRedef.h"
#include "FileStreamRedef.h"
#include "KvAesWrapperUnt.h"

#include <memory>

// A file of a plain header followed by a body encrypted with AES-CBC (zero IV, last block zero-filled) to
// the end of the file, optionally zlib-compressed before encryption. The plain body is held in Body();
// descendants decide what the header holds.
class TEncryptedFileStream : public TFileStreamRedef {
    T_DECLARE_CLASS(TEncryptedFileStream)
public:
    using TFileStreamRedef::TFileStreamRedef;

    // Creates a stream of a descendant class (else EStreamError).
    static std::unique_ptr<TEncryptedFileStream> CreateOfClass(const TClassRef& cls, const QString& fileName,
                                                               std::uint16_t mode);

    bool Compressed() const { return FCompressed; }
    void SetCompressed(bool compressed) { FCompressed = compressed; }
    // Starts with an all-zero 128-bit key.
    TKvAesWrapper& Cipher() { return FCipher; }
    TBytesStreamRedef& Body() { return FBody; }
    TBytesStreamRedef& Header() { return FHeader; }

    virtual QByteArray GetHeaderBytes();
    // Hook: reads the header from the file position, leaving the file at the body; the base reads nothing.
    virtual void ReadHeader();
    // Decrypts (and inflates) the rest of the file into Body. A file without body bytes gives an empty
    // body (a compressed one then fails on the missing zlib stream).
    virtual void ReadBody();
    // The file had size 0 when the stream was opened.
    virtual bool WasEmpty() const { return FWasEmpty; }
    // Hook for a new file; the base does nothing.
    virtual void PrepareNew();
    // The base writes the Header buffer.
    virtual void WriteHeader();
    virtual void WriteBody();
    // By the open mode: read loads, write and create prepare, read-write loads or (empty file) prepares;
    // any other mode, one with share flags too, does nothing.
    virtual void OpenByMode();
    virtual void Load();
    // Rewrites the file from position 0: header, then body.
    virtual void Save();

private:
    bool FCompressed = false;
    TKvAesWrapper FCipher;
    TBytesStreamRedef FBody;
    TBytesStreamRedef FHeader;
    bool FWasEmpty = Size() == 0;
};

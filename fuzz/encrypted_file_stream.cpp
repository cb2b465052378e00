// Reads of the encrypted file stream: a body to the end of the file, decrypted and optionally inflated.
#include "EncryptedBody.h"
#include "FuzzSupport.h"

#include "foundation/EncryptedFileStream.h"

namespace {

const TAESKey256 kKey = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

} // namespace

// The first byte: bit 0 reads the body as compressed, bit 1 takes the rest as the plain body to encrypt
// (else the rest is the file as it stands).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool compressed = data[0] & 1;
    QByteArray file = FuzzBytes(data + 1, size - 1);
    if (data[0] & 2)
        file = EncryptedBody(file, kKey, compressed);
    const QString path = WriteScratchFile(QStringLiteral("stream.bin"), file);
    ReadAllowingProgramErrors([&] {
        TEncryptedFileStream stream(path, fmOpenRead);
        stream.SetCompressed(compressed);
        stream.Cipher().SetKey256(kKey);
        stream.Load();
    });
    return 0;
}

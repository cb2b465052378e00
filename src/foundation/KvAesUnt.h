// The AES cipher and CBC over streams.
#pragma once

#include "platform/Exception.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>

class TStream;

// AES (FIPS-197) with 128, 192 and 256-bit keys, and CBC over streams.

// "Invalid buffer size for decryption".
class EAESError : public Exception {
    T_DECLARE_CLASS(EAESError)
public:
    using Exception::Exception;
    static EAESError CreateBufferSize();
};

using TAESBuffer = std::array<std::uint8_t, 16>;
using TAESKey128 = std::array<std::uint8_t, 16>;
using TAESKey192 = std::array<std::uint8_t, 24>;
using TAESKey256 = std::array<std::uint8_t, 32>;

// The bytes of a key or block.
template <std::size_t N> QByteArray AesBytes(const std::array<std::uint8_t, N>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(N));
}

// A key of the first bytes over zeros.
template <class Key> Key AesKeyFromBytes(const QByteArray& bytes) {
    Key key{};
    std::copy_n(bytes.constData(), std::min(key.size(), std::size_t(bytes.size())), key.begin());
    return key;
}

// A key schedule: the round keys as the words of FIPS-197, first byte in the most significant bits. The
// decryption schedule is the one of the equivalent inverse cipher.
struct TAESExpandedKey128 {
    std::array<std::uint32_t, 44> Words{};
};
struct TAESExpandedKey192 {
    std::array<std::uint32_t, 52> Words{};
};
struct TAESExpandedKey256 {
    std::array<std::uint32_t, 60> Words{};
};

void AesExpandEncryptionKey(const TAESKey128& key, TAESExpandedKey128& expanded);
void AesExpandEncryptionKey(const TAESKey192& key, TAESExpandedKey192& expanded);
void AesExpandEncryptionKey(const TAESKey256& key, TAESExpandedKey256& expanded);
void AesExpandDecryptionKey(const TAESKey128& key, TAESExpandedKey128& expanded);
void AesExpandDecryptionKey(const TAESKey192& key, TAESExpandedKey192& expanded);
void AesExpandDecryptionKey(const TAESKey256& key, TAESExpandedKey256& expanded);

// One block with an encryption (respectively decryption) schedule.
void AesEncryptBlock(const TAESBuffer& in, const TAESExpandedKey128& key, TAESBuffer& out);
void AesEncryptBlock(const TAESBuffer& in, const TAESExpandedKey192& key, TAESBuffer& out);
void AesEncryptBlock(const TAESBuffer& in, const TAESExpandedKey256& key, TAESBuffer& out);
void AesDecryptBlock(const TAESBuffer& in, const TAESExpandedKey128& key, TAESBuffer& out);
void AesDecryptBlock(const TAESBuffer& in, const TAESExpandedKey192& key, TAESBuffer& out);
void AesDecryptBlock(const TAESBuffer& in, const TAESExpandedKey256& key, TAESBuffer& out);

// CBC over count bytes of the source from its position into the destination. A count of 0 means the
// whole source from its start; a larger count is cut to what the source holds. Encryption zero-fills the
// last block, so it writes count rounded up to 16 bytes. Decryption raises EAESError when count is not a
// multiple of 16. Short reads and writes raise EReadError / EWriteError. The expanded forms take an
// encryption (respectively decryption) schedule.
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESKey128& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESKey192& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESKey256& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESExpandedKey128& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESExpandedKey192& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESExpandedKey256& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESKey128& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESKey192& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESKey256& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESExpandedKey128& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESExpandedKey192& key, TStream& dest,
                         const TAESBuffer& iv);
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESExpandedKey256& key, TStream& dest,
                         const TAESBuffer& iv);

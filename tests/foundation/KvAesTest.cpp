/*
 * Checks AES from the single block up to whole streams: key schedules and blocks against published
 * FIPS-197 values, CBC streams against results the oracle computes separately, then the rules for
 * counts, partial blocks and failing streams. Encryption fills a short last block with zeros, and
 * decryption returns that fill too, so results are compared with the zero-filled plain text. A
 * count of 0 stands for the whole source.
 */
#include "CryptoOracle.h"
#include "common/Raised.h"

#include "foundation/KvAesUnt.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

namespace {

// T is a fixed-size byte array, so the digits must spell exactly its size, for example 32 digits
// for a 16-byte key.
template <class T> T FromHex(const char* hex) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    EXPECT_EQ(std::size_t(bytes.size()), T{}.size());
    return AesKeyFromBytes<T>(bytes);
}

// FIPS-197 appendix C (and B for 128 bits): encrypt, then decrypt back with the inverse schedule.
template <class Key, class Expanded>
void CheckVector(const char* keyHex, const char* plainHex, const char* cipherHex) {
    const Key key = FromHex<Key>(keyHex);
    const TAESBuffer plain = FromHex<TAESBuffer>(plainHex);
    Expanded enc;
    Expanded dec;
    AesExpandEncryptionKey(key, enc);
    AesExpandDecryptionKey(key, dec);
    TAESBuffer cipher;
    AesEncryptBlock(plain, enc, cipher);
    // toHex writes lower-case digits, so the expected literals must be lower case too. The key in
    // the message tells which vector failed.
    EXPECT_EQ(AesBytes(cipher).toHex(), QByteArray(cipherHex)) << keyHex;
    TAESBuffer back;
    AesDecryptBlock(cipher, dec, back);
    EXPECT_EQ(AesBytes(back).toHex(), QByteArray(plainHex)) << keyHex;
}

} // namespace

TEST(KvAes, Fips197Vectors) {
    CheckVector<TAESKey128, TAESExpandedKey128>("009e604a6e419cd6a010ed980eea3d8a",
                                                "00112233445566778899aabbccddeeff",
                                                "69c4e0d86a7b0430d8cdb78070b4c55a");
    CheckVector<TAESKey192, TAESExpandedKey192>("00409c63d0243109bd5b24f2db8e7218a2f4230f377e400e",
                                                "00112233445566778899aabbccddeeff",
                                                "dda97ca4864cdfe06eaf70a0ec0d7191");
    CheckVector<TAESKey256, TAESExpandedKey256>(
        "00409c63d0243109bd5b24f2db8e7218a2f4230f377e400e18191a1b1c1d1e1f",
        "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089");
    CheckVector<TAESKey128, TAESExpandedKey128>("2b3f4c92420bce57e3989dce43c2c7c5",
                                                "3243f6a8885a308d313198a2e0370734",
                                                "3925841d02dc09fbdc118597196a0b32");
}

TEST(KvAes, Fips197KeyExpansion) {
    TAESExpandedKey128 k128;
    AesExpandEncryptionKey(FromHex<TAESKey128>("2b3f4c92420bce57e3989dce43c2c7c5"), k128);
    // The first derived word and the last are checked. The first index is the key length in words
    // (4, 6 or 8); the last is 4 * (rounds + 1) - 1, so 43 for 10 rounds, 51 for 12 and 59 for 14.
    EXPECT_EQ(k128.Words[4], 0xa0fafe17u);
    EXPECT_EQ(k128.Words[43], 0xb6630ca6u);
    TAESExpandedKey192 k192;
    AesExpandEncryptionKey(FromHex<TAESKey192>("8efce3ba4155384898a7bdf66435bfbf5e4c0cdc298278fc"), k192);
    EXPECT_EQ(k192.Words[6], 0xfe0c91f7u);
    EXPECT_EQ(k192.Words[51], 0x01002202u);
    TAESExpandedKey256 k256;
    AesExpandEncryptionKey(
        FromHex<TAESKey256>("603e01f07fb708a8cd9928c3910cfcdb4f14896a908d0f7920f142acd9071d5f"), k256);
    EXPECT_EQ(k256.Words[8], 0x9ba35411u);
    EXPECT_EQ(k256.Words[59], 0x706c631eu);
    // The inverse schedule keeps the first and last round keys and changes the middle ones.
    TAESExpandedKey128 inverse;
    AesExpandDecryptionKey(FromHex<TAESKey128>("2b3f4c92420bce57e3989dce43c2c7c5"), inverse);
    // Equal values at the same index show that the inverse schedule is stored in forward order,
    // not reversed.
    EXPECT_EQ(inverse.Words[0], k128.Words[0]);
    EXPECT_EQ(inverse.Words[43], k128.Words[43]);
    EXPECT_NE(inverse.Words[4], k128.Words[4]);
}

namespace {

template <class Key> void CheckCbcAgainstOpenSsl(std::mt19937& random) {
    for (int round = 0; round < 40; ++round) {
        const QByteArray keyBytes = oracle::RandomBytes(random, qsizetype(Key{}.size()));
        const Key key = AesKeyFromBytes<Key>(keyBytes);
        // Lengths can fall anywhere from 0 to 299. At 0 the count passed below also means the
        // whole source, which is then empty.
        const QByteArray plain = oracle::RandomBytes(random, qsizetype(random() % 300));
        const QByteArray expected = oracle::AesCbc(keyBytes, oracle::ZeroFilled(plain), true);

        TMemoryStream source(plain);
        TMemoryStream cipher;
        AesCbcEncryptStream(source, plain.size(), key, cipher, TAESBuffer{});
        ASSERT_EQ(cipher.Bytes(), expected) << "length " << plain.size();

        TMemoryStream back;
        // Writing left the position at the end, and a nonzero count is read from the current
        // position, so rewind first.
        cipher.SetPosition(0);
        AesCbcDecryptStream(cipher, cipher.Size(), key, back, TAESBuffer{});
        ASSERT_EQ(back.Bytes(), oracle::ZeroFilled(plain));
    }
}

} // namespace

TEST(KvAes, CbcMatchesOpenSsl) {
    std::mt19937 random(20261216);
    CheckCbcAgainstOpenSsl<TAESKey128>(random);
    CheckCbcAgainstOpenSsl<TAESKey192>(random);
    CheckCbcAgainstOpenSsl<TAESKey256>(random);
}

TEST(KvAes, CbcOverManyChunks) {
    std::mt19937 random(7);
    const QByteArray keyBytes = oracle::RandomBytes(random, 32);
    const TAESKey256 key = AesKeyFromBytes<TAESKey256>(keyBytes);
    // 200005 bytes are 12500 full blocks and 5 bytes more, so the zero fill must come only at the
    // very end, giving 200016 bytes.
    const QByteArray plain = oracle::RandomBytes(random, 200000 + 5);
    TAESExpandedKey256 expanded;
    AesExpandEncryptionKey(key, expanded);
    TMemoryStream source(plain);
    TMemoryStream cipher;
    AesCbcEncryptStream(source, 0, expanded, cipher, TAESBuffer{});
    EXPECT_EQ(cipher.Bytes(), oracle::AesCbc(keyBytes, oracle::ZeroFilled(plain), true));
    // The same variable now takes the decryption schedule, so the encryption must be finished by
    // here.
    AesExpandDecryptionKey(key, expanded);
    TMemoryStream back;
    AesCbcDecryptStream(cipher, 0, expanded, back, TAESBuffer{});
    EXPECT_EQ(back.Bytes(), oracle::ZeroFilled(plain));
}

TEST(KvAes, IvChainsTheFirstBlock) {
    const TAESKey128 key{};
    const TAESBuffer iv = FromHex<TAESBuffer>("009e604a6e419cd6a010ed980eea3d8a");
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    TMemoryStream source(plain);
    TMemoryStream cipher;
    AesCbcEncryptStream(source, 0, key, cipher, iv);
    QByteArray xored = plain;
    // CBC XORs the IV into the first block before encrypting it. Doing so by hand, for example
    // 0x11 ^ 0x01 = 0x10 for the second byte, must give the same cipher without passing an IV.
    for (int i = 0; i < 16; ++i)
        xored[i] = char(xored[i] ^ iv[std::size_t(i)]);
    EXPECT_EQ(cipher.Bytes(), oracle::AesCbc(QByteArray(16, '\0'), xored, true));
}

TEST(KvAes, CountRules) {
    const TAESKey128 key{};
    const QByteArray data = QByteArray::fromHex("009e604a6e419cd6a010ed980eea3d8a10");

    // Count 0 means the whole source from its start, wherever it stands.
    TMemoryStream source(data);
    source.SetPosition(10);
    TMemoryStream whole;
    AesCbcEncryptStream(source, 0, key, whole, TAESBuffer{});
    // All 17 bytes need two blocks. Counting from position 10 would leave 7 bytes and give only
    // 16.
    EXPECT_EQ(whole.Size(), 32);
    EXPECT_EQ(whole.Bytes(), oracle::AesCbc(QByteArray(16, '\0'), oracle::ZeroFilled(data), true));

    // A count beyond the source is cut to what remains after the position.
    source.SetPosition(15);
    TMemoryStream tail;
    // Two bytes remain after position 15, so 100 is cut to 2 and one block comes out.
    AesCbcEncryptStream(source, 100, key, tail, TAESBuffer{});
    EXPECT_EQ(tail.Bytes(), oracle::AesCbc(QByteArray(16, '\0'), oracle::ZeroFilled(data.mid(15)), true));

    // An explicit count smaller than the source.
    source.SetPosition(0);
    TMemoryStream part;
    AesCbcEncryptStream(source, 3, key, part, TAESBuffer{});
    EXPECT_EQ(part.Bytes(), oracle::AesCbc(QByteArray(16, '\0'), oracle::ZeroFilled(data.left(3)), true));
    EXPECT_EQ(source.Position(), 3);
}

TEST(KvAes, DecryptionRejectsPartialBlocksBeforeReading) {
    const TAESKey128 key{};
    TMemoryStream source(QByteArray(31, 'x'));
    TMemoryStream dest;
    // 31 is not a multiple of 16. A check made after the first block would already have moved the
    // source or written to dest.
    EXPECT_EQ(RaisedText([&] { AesCbcDecryptStream(source, 31, key, dest, TAESBuffer{}); }),
              "EAESError: Invalid buffer size for decryption");
    EXPECT_EQ(source.Position(), 0);
    EXPECT_EQ(dest.Size(), 0);

    TMemoryStream empty;
    AesCbcDecryptStream(empty, 0, key, dest, TAESBuffer{});
    EXPECT_EQ(dest.Size(), 0);
}

namespace {

// Claims more bytes than it delivers, or accepts none.
class TShortStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    // Selects the fault: true makes reads come up one byte short and writes claim success without
    // storing; false leaves reads intact and makes writes accept nothing.
    bool FShortRead = false;
    std::int64_t Read(void* buffer, std::int64_t count) override {
        return TMemoryStream::Read(buffer, FShortRead ? count - 1 : count);
    }
    std::int64_t Write(const void* buffer, std::int64_t count) override { return FShortRead ? count : 0; }
};

} // namespace

TEST(KvAes, ShortReadsAndWritesRaise) {
    const TAESKey128 key{};
    TShortStream shortSource(QByteArray(32, 'a'));
    shortSource.FShortRead = true;
    TMemoryStream dest;
    EXPECT_THROW(AesCbcEncryptStream(shortSource, 0, key, dest, TAESBuffer{}), EReadError);

    TMemoryStream source(QByteArray(32, 'a'));
    // FShortRead stays false here, so a write returns 0 and must raise instead of losing data.
    TShortStream full;
    EXPECT_EQ(RaisedText([&] { AesCbcEncryptStream(source, 0, key, full, TAESBuffer{}); }),
              "EWriteError: Stream write error");
}

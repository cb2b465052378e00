/*
 * Checks the wrapper that adds key storage and text, hex and compressed forms to AES encryption,
 * and then the zlib helpers on their own. Text passes through an ANSI code page, is compressed in
 * the compressed form, encrypted in zero-filled 16-byte blocks and written as hex; the decrypt
 * calls run that path backwards. Many expected values come from the oracle, so a mistake made
 * alike in both directions still shows.
 */
#include "CryptoOracle.h"
#include "common/Raised.h"

#include "foundation/CompressionUnit.h"
#include "foundation/KvAesWrapperUnt.h"
#include "platform/AnsiCodec.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

namespace {

// The text must hold at least 16 characters, as copy_n does not stop at a terminator.
TAESKey128 Key128Of(const char* text) {
    TAESKey128 key{};
    std::copy_n(text, 16, key.begin());
    return key;
}

} // namespace

TEST(KvAesWrapper, StartsWithZeroKeysAndKeepsTheLastKeySize) {
    TKvAesWrapper wrapper;
    EXPECT_EQ(wrapper.KeySize(), TKvAesWrapper::ks128);
    EXPECT_EQ(wrapper.GetKey(), QString(16, QChar(0)));
    EXPECT_EQ(wrapper.GetKeyAnsi(), QByteArray(16, '\0'));

    TAESKey256 key256;
    key256.fill(7);
    wrapper.SetKey256(key256);
    EXPECT_EQ(wrapper.KeySize(), TKvAesWrapper::ks256);
    wrapper.SetKey128(Key128Of("0123456789abcdef"));
    EXPECT_EQ(wrapper.KeySize(), TKvAesWrapper::ks128);
    // The 256-bit key has its own storage: setting the 128-bit key switches the size but does not
    // erase it.
    EXPECT_EQ(wrapper.Key256(), key256);
    // Only the 128-bit key is used now.
    EXPECT_EQ(wrapper.EncryptBytes(QByteArray(16, 'z'), 16),
              oracle::AesCbc("0123456789abcdef", QByteArray(16, 'z'), true));
}

TEST(KvAesWrapper, TextKeysFillThe128BitKey) {
    TKvAesWrapper wrapper;
    TAESKey192 key192{};
    wrapper.SetKey192(key192);
    // Text keys are cut or zero-filled to 16 bytes and, unlike SetKey128, leave the selected size
    // alone, so it stays ks192 here.
    wrapper.SetKeyAnsi("abc");
    EXPECT_EQ(wrapper.GetKeyAnsi(), QByteArray("abc") + QByteArray(13, '\0'));
    EXPECT_EQ(wrapper.KeySize(), TKvAesWrapper::ks192);
    wrapper.SetKeyAnsi("0123456789abcdefXYZ");
    EXPECT_EQ(wrapper.GetKey(), "0123456789abcdef");
    wrapper.SetKey(QString());
    EXPECT_EQ(wrapper.GetKeyAnsi(), QByteArray(16, '\0'));
    // SetKey encodes through the code page, where the euro sign is byte 0x80. GetKey turns that
    // byte into the character with the same number, so the euro sign itself does not come back.
    wrapper.SetKey(QString::fromUtf8("\u00e9\u20ac"));
    EXPECT_EQ(wrapper.GetKey(), QString::fromUtf8("\u00e9") + QChar(0x80) + QString(14, QChar(0)));

    EXPECT_EQ(TKvAesWrapper(QStringLiteral("k")).GetKeyAnsi(), QByteArray("k") + QByteArray(15, '\0'));
    EXPECT_EQ(TKvAesWrapper::CreateAnsi("kk")->GetKeyAnsi(), QByteArray("kk") + QByteArray(14, '\0'));
}

TEST(KvAesWrapper, BytesFollowTheStreamRules) {
    TKvAesWrapper wrapper;
    const QByteArray data(17, 'q');
    const QByteArray cipher = wrapper.EncryptBytes(data, 17);
    EXPECT_EQ(cipher.size(), 32);
    EXPECT_EQ(cipher, oracle::AesCbc(QByteArray(16, '\0'), oracle::ZeroFilled(data), true));
    EXPECT_EQ(wrapper.EncryptBytes(data, 5).size(), 16);
    EXPECT_EQ(wrapper.DecryptBytes(cipher, 32), oracle::ZeroFilled(data));
    EXPECT_EQ(RaisedText([&] { wrapper.DecryptBytes(cipher, 31); }),
              "EAESError: Invalid buffer size for decryption");
    EXPECT_EQ(wrapper.EncryptBytesToHex(QByteArray(16, '\0'), 16), "66E94BD4EF8A2C3B884CFA59CA342B2E");
}

TEST(KvAesWrapper, StringForms) {
    TKvAesWrapper wrapper;
    wrapper.SetKey128(Key128Of("fedcba9876543210"));
    const QString text = QString::fromUtf8("Gr\u00fc\u00dfe \u20ac");

    const QString cipher = wrapper.EncryptString(text);
    // The 7 characters become 7 ANSI bytes, filled to one block, and the cipher string holds one
    // character per byte. At four hex digits per character that makes 64 digits below.
    EXPECT_EQ(cipher.size(), 16);
    EXPECT_EQ(ToAnsi(cipher), oracle::AesCbc("fedcba9876543210", oracle::ZeroFilled(ToAnsi(text)), true));
    // DecryptString gives the text without its zero fill, unlike DecryptAnsiFromHex below.
    EXPECT_EQ(wrapper.DecryptString(cipher), text);

    const QString hex4 = wrapper.EncryptStringToHex(text);
    EXPECT_EQ(hex4.size(), 64);
    EXPECT_EQ(hex4, TKvAesWrapper::TextToHex4(cipher));
    EXPECT_EQ(wrapper.DecryptStringFromHex(hex4), text);
    EXPECT_EQ(wrapper.DecryptStringFromHex(hex4.toLower()), text);

    const QByteArray hex2 = wrapper.EncryptAnsiToHex("plain");
    EXPECT_EQ(hex2, oracle::AesCbc("fedcba9876543210", oracle::ZeroFilled("plain"), true).toHex().toUpper());
    // The zero fill of the last block stays.
    EXPECT_EQ(wrapper.DecryptAnsiFromHex(hex2), oracle::ZeroFilled("plain"));

    // Characters outside the code page come back as its replacement character.
    EXPECT_EQ(wrapper.DecryptString(wrapper.EncryptString(QString::fromUtf8("a\u0416b"))), "a?b");
}

TEST(KvAesWrapper, HexForms) {
    EXPECT_EQ(TKvAesWrapper::BytesToHex(QByteArray::fromHex("00ff7fa0")), "00FF7FA0");
    EXPECT_EQ(TKvAesWrapper::AnsiToHex("\x01\xfe"), "01FE");
    EXPECT_EQ(TKvAesWrapper::HexToBytes("00fFaB"), QByteArray::fromHex("00ffab"));
    // An odd last digit is treated differently by the two functions: HexToBytes turns it into 00,
    // while HexToAnsi below reads it as a value of its own, so the a becomes 0A.
    EXPECT_EQ(TKvAesWrapper::HexToBytes("ABC"), QByteArray::fromHex("ab00"));
    EXPECT_EQ(TKvAesWrapper::HexToAnsi("41a"), QByteArray("\x41\x0a"));
    EXPECT_EQ(TKvAesWrapper::TextToHex4(QString::fromUtf8("A\u20ac")), "004120AC");
    EXPECT_EQ(TKvAesWrapper::Hex4ToText("004120ac"), QString::fromUtf8("A\u20ac"));
    EXPECT_EQ(TKvAesWrapper::Hex4ToText("00410"), QStringLiteral("A") + QChar(0));

    EXPECT_EQ(RaisedText([] { TKvAesWrapper::HexToBytes("0G"); }),
              "Exception: Invalid Hexidecimal Value 'G'");
    EXPECT_EQ(RaisedText([] { TKvAesWrapper::HexToBytes("A 00"); }),
              "Exception: Invalid Hexidecimal Value ' '");
    EXPECT_EQ(RaisedText([] { TKvAesWrapper::Hex4ToText("00x0"); }),
              "Exception: Invalid Hexidecimal Value 'x'");
    // HexToAnsi names the whole pair in its error, whereas HexToBytes names the single bad
    // character.
    EXPECT_EQ(RaisedText([] { TKvAesWrapper::HexToAnsi("4G"); }),
              "EConvertError: '0x4G' is not a valid integer value");
}

TEST(KvAesWrapper, CompressedHexOfTheEmptyText) {
    TKvAesWrapper wrapper;
    const QString hex = wrapper.EncryptCompressedToHex(QString());
    // Even an empty text gives an 8-byte zlib stream (2 header, 2 data, 4 checksum), which is
    // filled to one block and so 32 digits.
    EXPECT_EQ(hex.size(), 32);
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_EQ(wrapper.DecryptCompressedFromHex(hex), QString());
}

TEST(KvAesWrapper, CompressedHexDecryptsIndependently) {
    TKvAesWrapper wrapper;
    wrapper.SetKey128(Key128Of("password-derived"));
    QString text = QString::fromUtf8("<DB a=\"\u00e4\">");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("<Unit Name=\"U%1\"/>").arg(i);
    text += "</DB>";

    const QString hex = wrapper.EncryptCompressedToHex(text);
    EXPECT_EQ(hex.size() % 32, 0);
    EXPECT_EQ(hex, hex.toUpper());
    const QByteArray zlib = oracle::AesCbc("password-derived", QByteArray::fromHex(hex.toLatin1()), false);
    EXPECT_EQ(static_cast<unsigned char>(zlib[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(zlib[1]), 0xDA);
    // Up to 15 zero bytes can follow the zlib stream after decryption, so inflating must stop at
    // its end.
    EXPECT_EQ(oracle::Inflate(zlib), ToAnsi(text));

    EXPECT_EQ(wrapper.DecryptCompressedFromHex(hex), text);
    EXPECT_EQ(wrapper.DecryptCompressedFromHex(hex.toLower()), text);

    TKvAesWrapper other;
    other.SetKey128(Key128Of("password-derived"));
    // No random IV or salt enters, so the same key and text give the same output in another
    // wrapper.
    EXPECT_EQ(other.EncryptCompressedToHex(text), hex);
}

TEST(KvAesWrapper, CompressedHexFailures) {
    TKvAesWrapper wrapper;
    const QString hex = wrapper.EncryptCompressedToHex(QStringLiteral("some text"));
    // 30 digits are 15 bytes, one short of a block.
    EXPECT_EQ(RaisedText([&] { wrapper.DecryptCompressedFromHex(hex.left(30)); }),
              "EAESError: Invalid buffer size for decryption");
    EXPECT_EQ(RaisedText([&] { wrapper.DecryptCompressedFromHex(QStringLiteral("G") + hex.mid(1)); }),
              "Exception: Invalid Hexidecimal Value 'G'");
    // The digits are checked before the block size, so a lone G is reported as a bad digit.
    EXPECT_EQ(RaisedText([&] { wrapper.DecryptCompressedFromHex(QStringLiteral("G")); }),
              "Exception: Invalid Hexidecimal Value 'G'");
    EXPECT_EQ(RaisedText([&] { wrapper.DecryptCompressedFromHex(hex.left(31) + " "); }),
              "Exception: Invalid Hexidecimal Value ' '");

    TKvAesWrapper wrongKey;
    wrongKey.SetKeyAnsi("wrong");
    // CBC decrypts whole blocks with any key, so the mismatch surfaces only when the resulting
    // bytes fail to inflate.
    EXPECT_THROW(wrongKey.DecryptCompressedFromHex(hex), EZDecompressionError);
    // The key survives a failure.
    EXPECT_EQ(wrongKey.GetKeyAnsi(), QByteArray("wrong") + QByteArray(11, '\0'));
}

TEST(Compression, WritesZlibAtBestLevelAndReadsToTheStreamEnd) {
    const QByteArray text = QByteArray("abcabcabc").repeated(100);
    TMemoryStream source(QByteArray("skip") + text);
    source.SetPosition(4);
    TMemoryStream packed;
    // Compression starts at the current position, so the 4 bytes before it stay out of the result.
    CompressStream(source, packed);
    EXPECT_EQ(packed.Bytes().left(2), QByteArray("\x78\xDA"));
    EXPECT_EQ(oracle::Inflate(packed.Bytes()), text);

    // Inflation starts at position 0 and ignores what follows the zlib stream.
    packed.WriteBytes(QByteArray(11, '\0'));
    TMemoryStream unpacked;
    DecompressStream(packed, unpacked);
    EXPECT_EQ(unpacked.Bytes(), text);

    EXPECT_EQ(DecompressBytesToText(CompressTextToBytes(QString::fromUtf8("\u20ac\u00e4"))),
              QString::fromUtf8("\u20ac\u00e4"));
}

TEST(Compression, FailuresCarryZlibTexts) {
    const QByteArray packed = CompressTextToBytes(QStringLiteral("some longer text to compress"));
    // Dropping 3 bytes cuts into the 4-byte checksum at the end, so zlib runs out of input and
    // reports a buffer error, as it does for empty input.
    EXPECT_EQ(RaisedText([&] { DecompressBytesToText(packed.left(packed.size() - 3)); }),
              "EZDecompressionError: buffer error");
    EXPECT_EQ(RaisedText([] { DecompressBytesToText(QByteArray()); }), "EZDecompressionError: buffer error");
    // The low four bits of the first zlib byte name the method and must be 8. In 0x55 they are 5,
    // so the header is rejected as bad data, not as short input.
    EXPECT_EQ(RaisedText([] { DecompressBytesToText(QByteArray(16, '\x55')); }),
              "EZDecompressionError: data error");
}

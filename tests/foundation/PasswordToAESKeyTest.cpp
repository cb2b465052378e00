/*
 * Checks how a password becomes a 16-byte AES key. The password bytes are split in two: the first
 * part is XORed into a key base, the second into a mask, and the first block of the mask encrypted
 * under that key is the result. ReferenceKey repeats these steps with OpenSSL for comparison,
 * while other tests check single steps and fixed results.
 */
#include "CryptoOracle.h"

#include "foundation/PasswordToAESKey.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The derivation written out once more, with OpenSSL as the cipher.
QByteArray ReferenceKey(const QByteArray& passwordBytes) {
    const qsizetype length = passwordBytes.size();
    // An odd byte goes to the first part: 15 bytes split 8/7. From 32 bytes on the first part
    // stays at 16, so the loop never runs past the key.
    const qsizetype split = length < 32 ? (length + 1) / 2 : 16;
    QByteArray key = AesBytes(kPasswordKeyBase);
    for (qsizetype i = 0; i < split; ++i)
        key[i] = char(key[i] ^ passwordBytes[i]);
    const QByteArray second = passwordBytes.mid(split);
    const QByteArray mask = AesBytes(kPasswordKeyMask);
    // Starts from the longer operand, so its tail survives the XOR: of 17 bytes the last stays
    // plain, while a short part keeps the end of the mask.
    QByteArray mixed = second.size() > 16 ? second : mask;
    for (qsizetype i = 0; i < std::min<qsizetype>(second.size(), 16); ++i)
        mixed[i] = char(second[i] ^ mask[i]);
    // In CBC the first cipher block does not depend on later input, so bytes beyond it cannot
    // alter the key.
    return oracle::AesCbc(key, oracle::ZeroFilled(mixed), true).left(16);
}

QString Ascii(int length) {
    QString text;
    // Codes run from 33 to at most 122, one byte each in Latin-1. Each text is also a prefix of
    // the longer ones, which the comparison of 32 and 33 characters relies on.
    for (int i = 0; i < length; ++i)
        text.append(QChar(u'!' + (i * 7) % 90));
    return text;
}

} // namespace

TEST(PasswordToAESKey, KeyBytesTakeTwoBytesAboveFF) {
    // Characters above U+00FF give the high byte first, as in 20 AC. The explicit length 6 is
    // needed because the zero byte would end the literal early.
    EXPECT_EQ(PasswordToKeyBytes(QString::fromUtf8("A\u00ff\u0100\u20ac")),
              QByteArray("A\xff\x01\x00\x20\xac", 6));
    EXPECT_EQ(PasswordToKeyBytes(QString()), QByteArray());
}

TEST(PasswordToAESKey, XorBytesKeepsTheLongerTail) {
    EXPECT_EQ(XorBytes("\x01\x02", "\x10\x20\x30"), QByteArray("\x11\x22\x30"));
    EXPECT_EQ(XorBytes("\x10\x20\x30", "\x01"), QByteArray("\x11\x20\x30"));
    EXPECT_EQ(XorBytes(QByteArray(), "ab"), QByteArray("ab"));
}

TEST(PasswordToAESKey, FoldAndEncrypt) {
    const TAESKey128 base{};
    const TAESKey128 folded = XorFoldInto16(base, "\x01\x02");
    EXPECT_EQ(AesBytes(folded), QByteArray("\x01\x02", 2) + QByteArray(14, '\0'));
    EXPECT_EQ(EncryptPasswordHalves(folded, QByteArray(17, 'm')),
              oracle::AesCbc(AesBytes(folded), oracle::ZeroFilled(QByteArray(17, 'm')), true));
}

TEST(PasswordToAESKey, SplitsAsTheReferenceDoes) {
    for (const int length : {0, 1, 2, 15, 16, 17, 31, 32, 33, 40, 64})
        EXPECT_EQ(AesBytes(DeriveAESKeyFromPassword(Ascii(length))), ReferenceKey(Ascii(length).toLatin1()))
            << length;
    // Two-byte characters count twice towards the split.
    const QString wide = QString(10, QChar(0x0416)) + Ascii(12);
    // 10 * 2 + 12 = 32 bytes from 22 characters, so the split falls at byte 16, not at character
    // 11.
    EXPECT_EQ(PasswordToKeyBytes(wide).size(), 32);
    EXPECT_EQ(AesBytes(DeriveAESKeyFromPassword(wide)), ReferenceKey(PasswordToKeyBytes(wide)));
}

TEST(PasswordToAESKey, SplitBoundaries) {
    // 31 bytes split 16/15: the sixteenth byte still goes into the key base.
    // 33 bytes split 16/17: only the first cipher block becomes the key.
    const QString p31 = Ascii(31);
    QString p31Changed = p31;
    // Ascii never produces '~', so this is a real change.
    p31Changed[15] = QChar(u'~');
    const TAESKey128 first = DeriveAESKeyFromPassword(p31);
    EXPECT_NE(first, DeriveAESKeyFromPassword(p31Changed));
    // The 15 bytes left meet a 16-byte mask, so the result is already one full block.
    const QByteArray m = XorBytes(PasswordToKeyBytes(p31).mid(16), AesBytes(kPasswordKeyMask));
    EXPECT_EQ(
        AesBytes(first),
        oracle::AesCbc(AesBytes(XorFoldInto16(kPasswordKeyBase, PasswordToKeyBytes(p31).left(16))), m, true));

    const QString p33 = Ascii(33);
    const QByteArray c =
        EncryptPasswordHalves(XorFoldInto16(kPasswordKeyBase, PasswordToKeyBytes(p33).left(16)),
                              XorBytes(PasswordToKeyBytes(p33).mid(16), AesBytes(kPasswordKeyMask)));
    EXPECT_EQ(c.size(), 32);
    EXPECT_EQ(AesBytes(DeriveAESKeyFromPassword(p33)), c.left(16));
    // So bytes after the 32nd do not reach the key.
    EXPECT_EQ(DeriveAESKeyFromPassword(p33), DeriveAESKeyFromPassword(Ascii(32)));
}

// Frozen: any change of the constants or the rules makes saved projects unreadable.
TEST(PasswordToAESKey, GoldenKeys) {
    struct Case {
        QString password;
        const char* key;
    };
    const Case cases[] = {
        {QString(), "8D9E607DB6CB4E83A752228E1E8A6368"},
        {QStringLiteral("a"), "C5B8C28E1B44FE276EDCA31C3578223E"},
        {QStringLiteral("password"), "6CF22CCE0B260BA0CC985C32E0CC7020"},
        {QString::fromUtf8("P\u00e4ssw\u00f6rd\u20ac"), "2CDC1D34FD674A56524858E66B0EB198"},
        {Ascii(31), "7FED0632A41402402267B7FCA5C7E788"},
        {Ascii(32), "CA14A5AEFE8D3B65D05280D4989A3C99"},
        {Ascii(33), "CA14A5AEFE8D3B65D05280D4989A3C99"},
    };
    // toHex writes lower case, hence the conversion before comparing.
    for (const Case& c : cases)
        EXPECT_EQ(AesBytes(DeriveAESKeyFromPassword(c.password)).toHex().toUpper(), QByteArray(c.key))
            << c.password.toStdString();
}

TEST(PasswordToAESKey, OtherConstantsGiveOtherKeys) {
    const TAESKey128 zero{};
    EXPECT_NE(DeriveAESKeyFromPassword("pw", zero, zero), DeriveAESKeyFromPassword("pw"));
    EXPECT_EQ(AesBytes(DeriveAESKeyFromPassword(QString(), zero, zero)),
              oracle::AesCbc(QByteArray(16, '\0'), QByteArray(16, '\0'), true));
}

/*
 * Turns a password into a 16-byte AES key. The password's bytes are split in two: the first part
 * is folded into the key base to make an intermediate key, and the second part, combined with the
 * mask, is encrypted under it. The overload without key material takes it from the loaded settings
 * or the built-in constants.
 */
#include "PasswordToAESKey.h"

#include "IniUnit.h"
#include "KvAesWrapperUnt.h"

#include <algorithm>

QByteArray PasswordToKeyBytes(const QString& password) {
    QByteArray bytes;
    for (const QChar c : password) {
        // U+0041 gives the single byte 41, while U+0416 gives the two bytes 04 and 16.
        const char16_t unit = c.unicode();
        if (unit > 0xFF)
            bytes.append(char(unit >> 8));
        bytes.append(char(unit & 0xFF));
    }
    return bytes;
}

QByteArray XorBytes(const QByteArray& a, const QByteArray& b) {
    QByteArray result = a.size() >= b.size() ? a : b;
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i)
        result[i] = char(a[i] ^ b[i]);
    return result;
}

TAESKey128 XorFoldInto16(const TAESKey128& base, const QByteArray& bytes) {
    TAESKey128 key = base;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        key[std::size_t(i % 16)] ^= std::uint8_t(bytes[i]);
    return key;
}

QByteArray EncryptPasswordHalves(const TAESKey128& key, const QByteArray& bytes) {
    TKvAesWrapper cipher;
    cipher.SetKey128(key);
    return cipher.EncryptBytes(bytes, bytes.size());
}

TAESKey128 DeriveAESKeyFromPassword(const QString& password, const TAESKey128& keyBase,
                                    const TAESKey128& mask) {
    const QByteArray p = PasswordToKeyBytes(password);
    // 5 bytes split into 3 and 2, 31 into 16 and 15, and 40 into 16 and 24.
    const qsizetype split = p.size() < 32 ? (p.size() + 1) / 2 : 16;
    const TAESKey128 k = XorFoldInto16(keyBase, p.first(split));
    // The result is at least as long as the 16-byte mask, even for an empty password, so there is
    // a full cipher block to take the key from.
    const QByteArray m = XorBytes(p.sliced(split), AesBytes(mask));
    return AesKeyFromBytes<TAESKey128>(EncryptPasswordHalves(k, m));
}

TAESKey128 DeriveAESKeyFromPassword(const QString& password) {
    if (const TTessoraINI* ini = TessoraINI())
        return DeriveAESKeyFromPassword(password, ini->GetProjectKeyBase(), ini->GetProjectKeyMask());
    return DeriveAESKeyFromPassword(password, kPasswordKeyBase, kPasswordKeyMask);
}

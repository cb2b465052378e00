// AES-CBC with a zero IV over byte arrays and streams.
#pragma once

#include "AesWrapperUnt.h"
#include "KvAesUnt.h"

#include <cstdint>
#include <memory>

class TStream;

// AES in CBC mode with an all-zero IV and the 128, 192 or 256-bit key last set. All keys are zero at
// creation and the 128-bit key is in use. Hexadecimal texts are upper case.
class TKvAesWrapper : public TAesWrapper {
    T_DECLARE_CLASS(TKvAesWrapper)
public:
    enum TKeySize { ks128 = 0, ks192 = 1, ks256 = 2 };

    TKvAesWrapper() = default;
    explicit TKvAesWrapper(const QString& key);
    static std::unique_ptr<TKvAesWrapper> CreateAnsi(const QByteArray& key);

    void SetKey128(const TAESKey128& key);
    void SetKey192(const TAESKey192& key);
    void SetKey256(const TAESKey256& key);
    TKeySize KeySize() const { return FKeySize; }
    const TAESKey128& Key128() const { return FKey128; }
    const TAESKey192& Key192() const { return FKey192; }
    const TAESKey256& Key256() const { return FKey256; }

    // Sixteen characters (bytes), one per byte of the 128-bit key.
    QString GetKey() const override;
    // Stores the text; the 128-bit key becomes the text's first 16 ANSI bytes over zeros. The key size
    // is not changed.
    void SetKey(const QString& key) override;
    QByteArray GetKeyAnsi() const override;
    void SetKeyAnsi(const QByteArray& key) override;

    QString EncryptString(const QString& text) override;
    QString DecryptString(const QString& text) override;
    QString EncryptStringToHex(const QString& text) override;
    QString DecryptStringFromHex(const QString& hex) override;
    QByteArray DecryptAnsiFromHex(const QByteArray& hex) override;
    QByteArray EncryptAnsiToHex(const QByteArray& text) override;

    // CBC over count bytes with the stream count rules of KvAesUnt (0 = the whole source).
    void EncryptStream(TStream& source, TStream& dest, std::int64_t count);
    void DecryptStream(TStream& source, TStream& dest, std::int64_t count);
    // Over the first count bytes of the array.
    QByteArray EncryptBytes(const QByteArray& bytes, std::int64_t count);
    QByteArray DecryptBytes(const QByteArray& bytes, std::int64_t count);
    QByteArray EncryptBytesToHex(const QByteArray& bytes, std::int64_t count);

    // The text in ANSI, zlib-compressed, encrypted, as hexadecimal: a multiple of 32 digits.
    QString EncryptCompressedToHex(const QString& text);
    QString DecryptCompressedFromHex(const QString& hex);

    static QByteArray BytesToHex(const QByteArray& bytes);
    // Pairs of digits, either case; a final single digit gives a zero byte. Any other character raises
    // Exception "Invalid Hexidecimal Value '<character>'".
    static QByteArray HexToBytes(const QByteArray& hex);
    static QByteArray AnsiToHex(const QByteArray& text);
    // Pairs of digits read as integers; a bad pair raises EConvertError.
    static QByteArray HexToAnsi(const QByteArray& hex);
    static QString TextToHex4(const QString& text);
    // Groups of four digits, one UTF-16 unit each; a final partial group gives U+0000.
    static QString Hex4ToText(const QString& hex);

private:
    QByteArray Run(const QByteArray& bytes, bool encrypt);

    TAESKey128 FKey128{};
    TAESKey192 FKey192{};
    TAESKey256 FKey256{};
    TKeySize FKeySize = ks128;
    TAESBuffer FIV{};
};

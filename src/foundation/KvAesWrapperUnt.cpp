/*
 * Turns strings, ANSI texts, byte arrays and streams into AES-CBC ciphertext and back. The array
 * and text methods funnel into Run, which wraps the bytes in memory streams and calls
 * EncryptStream or DecryptStream, and these take one of the three stored keys through
 * WithKeyInUse. The text methods add only conversions around that core: ANSI bytes, hexadecimal
 * digits or zlib compression. Decrypting needs the same key and key size as encrypting, and the
 * method that mirrors the one used to encrypt.
 */
#include "KvAesWrapperUnt.h"

#include "AnsiStringBytesUnit.h"
#include "BytesStreamRedef.h"
#include "CompressionUnit.h"
#include "Utilities.h"
#include "platform/AnsiCodec.h"

#include <algorithm>

T_DEFINE_CLASS(TKvAesWrapper, TAesWrapper)

namespace {

// Only nulls at the end go: "A", null, "B", null, null becomes "A", null, "B". A text made of
// nulls alone becomes empty.
QString RemoveTrailingNulls(QString text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QChar(0))
        --n;
    text.truncate(n);
    return text;
}

// The first count bytes, cut to 0..size.
QByteArray FirstBytes(const QByteArray& bytes, std::int64_t count) {
    // The clamp runs in 64 bits before narrowing, because first() requires a length within the
    // array. For 16 bytes, a count of 20 gives all 16 and -1 gives none. A count of 0 also gives
    // none here, while for the stream methods it means the whole source.
    return bytes.first(qsizetype(std::clamp<std::int64_t>(count, 0, bytes.size())));
}

// Calls action with the key that KeySize selects.
template <class Action> void WithKeyInUse(const TKvAesWrapper& wrapper, Action action) {
    // The three keys have different types, so action must be generic; it is compiled once for each
    // case.
    switch (wrapper.KeySize()) {
    case TKvAesWrapper::ks128:
        return action(wrapper.Key128());
    case TKvAesWrapper::ks192:
        return action(wrapper.Key192());
    case TKvAesWrapper::ks256:
        return action(wrapper.Key256());
    }
}

} // namespace

TKvAesWrapper::TKvAesWrapper(const QString& key) {
    SetKey(key);
}

std::unique_ptr<TKvAesWrapper> TKvAesWrapper::CreateAnsi(const QByteArray& key) {
    auto wrapper = std::make_unique<TKvAesWrapper>();
    wrapper->SetKeyAnsi(key);
    return wrapper;
}

void TKvAesWrapper::SetKey128(const TAESKey128& key) {
    FKey128 = key;
    // Only the selector moves. The other two keys keep their values, and so does the key text held
    // by the base class.
    FKeySize = ks128;
}

void TKvAesWrapper::SetKey192(const TAESKey192& key) {
    FKey192 = key;
    FKeySize = ks192;
}

void TKvAesWrapper::SetKey256(const TAESKey256& key) {
    FKey256 = key;
    FKeySize = ks256;
}

QString TKvAesWrapper::GetKey() const {
    // Reads the 128-bit key even while a longer one is in use. Latin-1 maps each byte to one
    // character, zero bytes included.
    return QString::fromLatin1(AesBytes(FKey128));
}

void TKvAesWrapper::SetKey(const QString& key) {
    TAesWrapper::SetKey(key);
    // After SetKey256, this changes the 128-bit key but encryption goes on with the 256-bit one
    // until SetKey128 is called.
    FKey128 = AesKeyFromBytes<TAESKey128>(ToAnsi(key));
}

QByteArray TKvAesWrapper::GetKeyAnsi() const {
    return AesBytes(FKey128);
}

void TKvAesWrapper::SetKeyAnsi(const QByteArray& key) {
    TAesWrapper::SetKeyAnsi(key);
    FKey128 = AesKeyFromBytes<TAESKey128>(key);
}

void TKvAesWrapper::EncryptStream(TStream& source, TStream& dest, std::int64_t count) {
    WithKeyInUse(*this, [&](const auto& key) { AesCbcEncryptStream(source, count, key, dest, FIV); });
}

void TKvAesWrapper::DecryptStream(TStream& source, TStream& dest, std::int64_t count) {
    WithKeyInUse(*this, [&](const auto& key) { AesCbcDecryptStream(source, count, key, dest, FIV); });
}

// The bytes go through a memory stream, which is then processed whole.
QByteArray TKvAesWrapper::Run(const QByteArray& bytes, bool encrypt) {
    TBytesStreamRedef source(bytes);
    TBytesStreamRedef dest;
    if (encrypt)
        EncryptStream(source, dest, 0);
    else
        DecryptStream(source, dest, 0);
    return BytesOfStream(dest);
}

QByteArray TKvAesWrapper::EncryptBytes(const QByteArray& bytes, std::int64_t count) {
    return Run(FirstBytes(bytes, count), true);
}

QByteArray TKvAesWrapper::DecryptBytes(const QByteArray& bytes, std::int64_t count) {
    return Run(FirstBytes(bytes, count), false);
}

QByteArray TKvAesWrapper::EncryptBytesToHex(const QByteArray& bytes, std::int64_t count) {
    return BytesToHex(EncryptBytes(bytes, count));
}

QString TKvAesWrapper::EncryptString(const QString& text) {
    return FromAnsi(BytesToAnsi(Run(AnsiToBytes(text), true)));
}

QString TKvAesWrapper::DecryptString(const QString& text) {
    // The nulls at the end are cut only here; DecryptAnsiFromHex returns them with the text.
    return RemoveTrailingNulls(FromAnsi(BytesToAnsi(Run(AnsiToBytes(text), false))));
}

QString TKvAesWrapper::EncryptStringToHex(const QString& text) {
    // Uses four digits for each UTF-16 unit, whereas EncryptAnsiToHex uses two for each byte, so
    // the two hexadecimal forms cannot be exchanged.
    return TextToHex4(EncryptString(text));
}

QString TKvAesWrapper::DecryptStringFromHex(const QString& hex) {
    return DecryptString(Hex4ToText(hex));
}

QByteArray TKvAesWrapper::EncryptAnsiToHex(const QByteArray& text) {
    return AnsiToHex(BytesToAnsi(Run(AnsiToBytes(text), true)));
}

QByteArray TKvAesWrapper::DecryptAnsiFromHex(const QByteArray& hex) {
    return BytesToAnsi(Run(AnsiToBytes(HexToAnsi(hex)), false));
}

QString TKvAesWrapper::EncryptCompressedToHex(const QString& text) {
    const QByteArray compressed = CompressTextToBytes(text);
    return FromAnsi(EncryptBytesToHex(compressed, compressed.size()));
}

QString TKvAesWrapper::DecryptCompressedFromHex(const QString& hex) {
    const QByteArray cipher = HexToBytes(ToAnsi(hex));
    return DecompressBytesToText(DecryptBytes(cipher, cipher.size()));
}

QByteArray TKvAesWrapper::BytesToHex(const QByteArray& bytes) {
    // toHex gives lower-case digits, hence toUpper: the bytes 10 and 255 become "0AFF".
    return bytes.toHex().toUpper();
}

QByteArray TKvAesWrapper::HexToBytes(const QByteArray& hex) {
    QByteArray bytes;
    for (const std::uint32_t value : HexDigitGroups(FromAnsi(hex), 2))
        bytes.append(char(value));
    return bytes;
}

QByteArray TKvAesWrapper::AnsiToHex(const QByteArray& text) {
    return BytesToHex(AnsiToBytes(text));
}

QByteArray TKvAesWrapper::HexToAnsi(const QByteArray& hex) {
    return HexToAnsiStr(FromAnsi(hex));
}

QString TKvAesWrapper::TextToHex4(const QString& text) {
    return UnicodeStrToHex4(text);
}

QString TKvAesWrapper::Hex4ToText(const QString& hex) {
    return Hex4ToWideStr(hex);
}

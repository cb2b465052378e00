/*
 * Implements the AES block cipher for 128, 192 and 256-bit keys and runs it in CBC mode over
 * streams. The lookup tables are computed by the compiler from field arithmetic, so the file holds
 * no typed-in S-box. A raw key is first expanded into a schedule for one direction. The stream
 * functions then read up to 64 KiB at a time, pass each 16-byte block through the unrolled rounds
 * and write the result, carrying the chaining block across chunks. The public overloads only
 * choose the key size and forward to the templates.
 */
#include "KvAesUnt.h"

#include "platform/Streams.h"

#include <QByteArray>

#include <algorithm>
#include <utility>

T_DEFINE_CLASS(EAESError, Exception)

EAESError EAESError::CreateBufferSize() {
    return EAESError(QStringLiteral("Invalid buffer size for decryption"));
}

namespace {

using Table = std::array<std::uint32_t, 256>;
using ByteTable = std::array<std::uint8_t, 256>;

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    // Shift-and-add: each set bit of b adds the current multiple of a by XOR, and a doubles at
    // each step. Mul(0x80, 2) skips the first bit, doubles a to 0x1B and returns 0x1B.
    while (b) {
        if (b & 1)
            product ^= a;
        // A doubling that pushes bit 7 out is reduced by XOR with 0x1B, the low byte of the
        // modulus; the cast drops the ninth bit.
        a = std::uint8_t((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return product;
}

// The shift is done in int, so the cast must drop the bits above 7: 0x81 rotated by 1 gives 0x103,
// cut to 0x03.
constexpr std::uint8_t Rotl8(std::uint8_t x, int n) {
    return std::uint8_t((x << n) | (x >> (8 - n)));
}

// x^254, the multiplicative inverse of x (0 for 0).
constexpr std::uint8_t Inverse(std::uint8_t x) {
    std::uint8_t result = 1;
    // Square and multiply from the top bit of the exponent. 254 is 11111110 in binary, so x is
    // multiplied in for bits 7 to 1 and the last step only squares.
    for (int bit = 7; bit >= 0; --bit) {
        result = Mul(result, result);
        if ((254 >> bit) & 1)
            result = Mul(result, x);
    }
    return result;
}

// The S-box: the multiplicative inverse followed by the affine transformation.
constexpr ByteTable MakeSBox() {
    ByteTable box{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t b = Inverse(std::uint8_t(x));
        // For x = 0 the inverse is 0, leaving 0x63. For x = 1 the inverse is 1, the rotations
        // combine to 0x1F, and the entry is 0x7C.
        box[x] = std::uint8_t(b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63);
    }
    return box;
}

// Must stay above the inverse box and the round tables, whose compile-time builders read it.
constexpr ByteTable kSBox = MakeSBox();

// Swaps index and value. The S-box is a permutation, so every slot gets written exactly once.
constexpr ByteTable MakeInvSBox() {
    ByteTable box{};
    for (int x = 0; x < 256; ++x)
        box[kSBox[x]] = std::uint8_t(x);
    return box;
}

constexpr ByteTable kInvSBox = MakeInvSBox();

// Packs four bytes with b0 in the most significant place, whatever the byte order of the machine.
// B0 to B3 take them apart again.
constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return std::uint32_t(b0) << 24 | std::uint32_t(b1) << 16 | std::uint32_t(b2) << 8 | b3;
}

// Rotates right by whole bytes, which moves a column's contribution down by one row for each step.
constexpr std::uint32_t Ror8(std::uint32_t w, int times) {
    for (int i = 0; i < times; ++i)
        w = (w >> 8) | (w << 24);
    return w;
}

// Round tables: SubBytes and MixColumns for one state byte in row 0, rotated for rows 1 to 3.
constexpr Table MakeEncTable(int row) {
    Table t{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = kSBox[x];
        // The S-box output times the MixColumns factors 2, 1, 1, 3. For x = 0, s is 0x63, so row 0
        // holds 0xC66363A5 and row 1 the same word rotated, 0xA5C66363.
        t[x] = Ror8(Word(Mul(s, 2), s, s, Mul(s, 3)), row);
    }
    return t;
}

// InvSubBytes and InvMixColumns likewise.
constexpr Table MakeDecTable(int row) {
    Table t{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = kInvSBox[x];
        // The factors 14, 9, 13, 11 undo those of the encryption tables.
        t[x] = Ror8(Word(Mul(s, 14), Mul(s, 9), Mul(s, 13), Mul(s, 11)), row);
    }
    return t;
}

constexpr Table kTe0 = MakeEncTable(0);
constexpr Table kTe1 = MakeEncTable(1);
constexpr Table kTe2 = MakeEncTable(2);
constexpr Table kTe3 = MakeEncTable(3);
constexpr Table kTd0 = MakeDecTable(0);
constexpr Table kTd1 = MakeDecTable(1);
constexpr Table kTd2 = MakeDecTable(2);
constexpr Table kTd3 = MakeDecTable(3);

// Successive doublings in the field: 0x80 doubled wraps to 0x1B, then 0x36. Ten entries are
// enough, since the 44-word schedule is the one that uses most: its last index is 40 / 4 - 1 = 9.
constexpr std::array<std::uint8_t, 10> kRcon = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

constexpr std::uint8_t B0(std::uint32_t w) {
    return std::uint8_t(w >> 24);
}
constexpr std::uint8_t B1(std::uint32_t w) {
    return std::uint8_t(w >> 16);
}
constexpr std::uint8_t B2(std::uint32_t w) {
    return std::uint8_t(w >> 8);
}
constexpr std::uint8_t B3(std::uint32_t w) {
    return std::uint8_t(w);
}

std::uint32_t Load(const std::uint8_t* p) {
    return Word(p[0], p[1], p[2], p[3]);
}

void Store(std::uint32_t w, std::uint8_t* p) {
    p[0] = B0(w);
    p[1] = B1(w);
    p[2] = B2(w);
    p[3] = B3(w);
}

std::uint32_t SubWord(std::uint32_t w) {
    return Word(kSBox[B0(w)], kSBox[B1(w)], kSBox[B2(w)], kSBox[B3(w)]);
}

// Nk is the key length in words, N the schedule length. The first Nk words are the key itself;
// each later one is the word Nk places back XORed with the word before it, which is transformed at
// certain positions.
template <std::size_t Nk, std::size_t N>
void ExpandEncryption(const std::uint8_t* key, std::array<std::uint32_t, N>& w) {
    for (std::size_t i = 0; i < Nk; ++i)
        w[i] = Load(key + 4 * i);
    for (std::size_t i = Nk; i < N; ++i) {
        std::uint32_t temp = w[i - 1];
        // At the start of each group of Nk words the previous word is rotated left one byte,
        // substituted and XORed with the round constant in its top byte. The extra substitution
        // halfway through a group applies only to 256-bit keys, where Nk is 8.
        if (i % Nk == 0)
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (std::uint32_t(kRcon[i / Nk - 1]) << 24);
        else if (Nk > 6 && i % Nk == 4)
            temp = SubWord(temp);
        w[i] = w[i - Nk] ^ temp;
    }
}

// The decryption tables apply the inverse S-box before mixing. Looking the byte up in the S-box
// first cancels that, leaving the inverse MixColumns alone.
std::uint32_t InvMixColumn(std::uint32_t w) {
    return kTd0[kSBox[B0(w)]] ^ kTd1[kSBox[B1(w)]] ^ kTd2[kSBox[B2(w)]] ^ kTd3[kSBox[B3(w)]];
}

// DecRound adds the round key after the inverse MixColumns, so the keys of the middle rounds must
// be transformed the same way. The first and last four words stay as they are, because no mixing
// happens around them.
template <std::size_t Nk, std::size_t N>
void ExpandDecryption(const std::uint8_t* key, std::array<std::uint32_t, N>& w) {
    ExpandEncryption<Nk>(key, w);
    for (std::size_t i = 4; i < N - 4; ++i)
        w[i] = InvMixColumn(w[i]);
}

// The four columns of the block, with row 0 in the top byte of each word.
struct State {
    std::uint32_t s0, s1, s2, s3;
};

// One full round R. ShiftRows is done by the choice of words: output column j takes row r from
// column j + r, modulo 4. The tables add the substitution and mixing.
template <std::size_t R> State EncRound(const State& s, const std::uint32_t* rk) {
    return {kTe0[B0(s.s0)] ^ kTe1[B1(s.s1)] ^ kTe2[B2(s.s2)] ^ kTe3[B3(s.s3)] ^ rk[4 * R],
            kTe0[B0(s.s1)] ^ kTe1[B1(s.s2)] ^ kTe2[B2(s.s3)] ^ kTe3[B3(s.s0)] ^ rk[4 * R + 1],
            kTe0[B0(s.s2)] ^ kTe1[B1(s.s3)] ^ kTe2[B2(s.s0)] ^ kTe3[B3(s.s1)] ^ rk[4 * R + 2],
            kTe0[B0(s.s3)] ^ kTe1[B1(s.s0)] ^ kTe2[B2(s.s1)] ^ kTe3[B3(s.s2)] ^ rk[4 * R + 3]};
}

// Mirrors EncRound with the shift reversed: output column j takes row r from column j - r, modulo
// 4. It needs a schedule from ExpandDecryption.
template <std::size_t R> State DecRound(const State& s, const std::uint32_t* rk) {
    return {kTd0[B0(s.s0)] ^ kTd1[B1(s.s3)] ^ kTd2[B2(s.s2)] ^ kTd3[B3(s.s1)] ^ rk[4 * R],
            kTd0[B0(s.s1)] ^ kTd1[B1(s.s0)] ^ kTd2[B2(s.s3)] ^ kTd3[B3(s.s2)] ^ rk[4 * R + 1],
            kTd0[B0(s.s2)] ^ kTd1[B1(s.s1)] ^ kTd2[B2(s.s0)] ^ kTd3[B3(s.s3)] ^ rk[4 * R + 2],
            kTd0[B0(s.s3)] ^ kTd1[B1(s.s2)] ^ kTd2[B2(s.s1)] ^ kTd3[B3(s.s0)] ^ rk[4 * R + 3]};
}

// The final round has no MixColumns, so it uses the plain S-box. The caller passes the columns in
// shifted order.
std::uint32_t EncLast(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t k) {
    return Word(kSBox[B0(a)], kSBox[B1(b)], kSBox[B2(c)], kSBox[B3(d)]) ^ k;
}

std::uint32_t DecLast(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t k) {
    return Word(kInvSBox[B0(a)], kInvSBox[B1(b)], kInvSBox[B2(c)], kInvSBox[B3(d)]) ^ k;
}

// Rounds 1 to Nr-1 are unrolled at compile time.
template <std::size_t Nr>
void EncryptBlock(const std::uint8_t* in, const std::uint32_t* rk, std::uint8_t* out) {
    // All 16 input bytes are loaded before anything is stored, so in and out may be the same
    // buffer; CbcEncrypt relies on this.
    State s{Load(in) ^ rk[0], Load(in + 4) ^ rk[1], Load(in + 8) ^ rk[2], Load(in + 12) ^ rk[3]};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((s = EncRound<I + 1>(s, rk)), ...);
    }
    (std::make_index_sequence<Nr - 1>{});
    const std::uint32_t* k = rk + 4 * Nr;
    Store(EncLast(s.s0, s.s1, s.s2, s.s3, k[0]), out);
    Store(EncLast(s.s1, s.s2, s.s3, s.s0, k[1]), out + 4);
    Store(EncLast(s.s2, s.s3, s.s0, s.s1, k[2]), out + 8);
    Store(EncLast(s.s3, s.s0, s.s1, s.s2, k[3]), out + 12);
}

// The equivalent inverse cipher: the schedule is walked from round Nr down to round 0.
template <std::size_t Nr>
void DecryptBlock(const std::uint8_t* in, const std::uint32_t* rk, std::uint8_t* out) {
    const std::uint32_t* last = rk + 4 * Nr;
    State s{Load(in) ^ last[0], Load(in + 4) ^ last[1], Load(in + 8) ^ last[2], Load(in + 12) ^ last[3]};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((s = DecRound<Nr - 1 - I>(s, rk)), ...);
    }
    (std::make_index_sequence<Nr - 1>{});
    Store(DecLast(s.s0, s.s3, s.s2, s.s1, rk[0]), out);
    Store(DecLast(s.s1, s.s0, s.s3, s.s2, rk[1]), out + 4);
    Store(DecLast(s.s2, s.s1, s.s0, s.s3, rk[2]), out + 8);
    Store(DecLast(s.s3, s.s2, s.s1, s.s0, rk[3]), out + 12);
}

// Derives the round count from the schedule length, four words per round key with one key used
// before round 1: 44, 52 and 60 words give 10, 12 and 14.
template <class Expanded> constexpr std::size_t RoundsOf() {
    return std::tuple_size_v<decltype(Expanded::Words)> / 4 - 1;
}

// Applies count rule 1: the number of bytes to process from the source's position.
std::int64_t EffectiveCount(TStream& source, std::int64_t count) {
    // Zero rewinds the source and takes all of it, so a caller with nothing to process must not
    // pass a computed 0.
    if (count == 0) {
        source.SetPosition(0);
        return source.Size();
    }
    // A source of 50 bytes at position 20 cuts a count of 100 to 30. A negative count, or a
    // position at or past the end, gives 0.
    return std::max<std::int64_t>(std::min(count, source.Size() - source.Position()), 0);
}

// Must be a multiple of 16, so that only the last chunk can end in a partial block.
constexpr std::int64_t kCipherChunk = 64 * 1024;

template <class Expanded>
void CbcEncrypt(TStream& source, std::int64_t count, const Expanded& key, TStream& dest,
                const TAESBuffer& iv) {
    constexpr std::size_t Nr = RoundsOf<Expanded>();
    count = EffectiveCount(source, count);
    TAESBuffer chain = iv;
    // Room for the rounded-up count, at most one chunk: a count of 20 gives 35, masked down to 32.
    QByteArray buffer(qsizetype(std::min(count + 15, kCipherChunk)) & ~qsizetype(15), Qt::Uninitialized);
    for (std::int64_t left = count; left > 0;) {
        const std::int64_t n = std::min(left, kCipherChunk);
        // The last chunk is filled with zeros to a whole block: 20 bytes become 32. The length is
        // not recorded and decryption does not strip the zeros, so the caller must know the
        // original size.
        const std::int64_t padded = (n + 15) & ~std::int64_t(15);
        auto* data = reinterpret_cast<std::uint8_t*>(buffer.data());
        source.ReadBuffer(data, n);
        std::fill(data + n, data + padded, std::uint8_t(0));
        for (std::int64_t at = 0; at < padded; at += 16) {
            // Each plain block is mixed with the previous cipher block, or the IV for the first,
            // and encrypted in place; the result is both the output and the next chaining value.
            for (std::size_t i = 0; i < 16; ++i)
                chain[i] ^= data[at + i];
            EncryptBlock<Nr>(chain.data(), key.Words.data(), chain.data());
            std::copy(chain.begin(), chain.end(), data + at);
        }
        dest.WriteBuffer(data, padded);
        left -= n;
    }
}

template <class Expanded>
void CbcDecrypt(TStream& source, std::int64_t count, const Expanded& key, TStream& dest,
                const TAESBuffer& iv) {
    constexpr std::size_t Nr = RoundsOf<Expanded>();
    count = EffectiveCount(source, count);
    // Checked after the count has been cut to the source, and before any data is read or written.
    // Asking for 32 bytes where 20 remain therefore raises the error.
    if (count % 16 != 0)
        throw EAESError::CreateBufferSize();
    TAESBuffer chain = iv;
    TAESBuffer plain;
    QByteArray buffer(qsizetype(std::min(count, kCipherChunk)), Qt::Uninitialized);
    for (std::int64_t left = count; left > 0;) {
        const std::int64_t n = std::min(left, kCipherChunk);
        auto* data = reinterpret_cast<std::uint8_t*>(buffer.data());
        source.ReadBuffer(data, n);
        for (std::int64_t at = 0; at < n; at += 16) {
            // Decrypts into a separate block because the cipher bytes in data are still needed for
            // chaining.
            DecryptBlock<Nr>(data + at, key.Words.data(), plain.data());
            for (std::size_t i = 0; i < 16; ++i) {
                // The cipher byte must be saved before the plain byte overwrites it; it becomes
                // the chaining value for the next block.
                const std::uint8_t cipher = data[at + i];
                data[at + i] = plain[i] ^ chain[i];
                chain[i] = cipher;
            }
        }
        dest.WriteBuffer(data, n);
        left -= n;
    }
}

} // namespace

// The template argument is the key length in 32-bit words: 4, 6 or 8.
void AesExpandEncryptionKey(const TAESKey128& key, TAESExpandedKey128& expanded) {
    ExpandEncryption<4>(key.data(), expanded.Words);
}
void AesExpandEncryptionKey(const TAESKey192& key, TAESExpandedKey192& expanded) {
    ExpandEncryption<6>(key.data(), expanded.Words);
}
void AesExpandEncryptionKey(const TAESKey256& key, TAESExpandedKey256& expanded) {
    ExpandEncryption<8>(key.data(), expanded.Words);
}
// Fills the same type as the encryption expansion, so the compiler cannot tell the two apart; the
// caller must keep each schedule to its own direction.
void AesExpandDecryptionKey(const TAESKey128& key, TAESExpandedKey128& expanded) {
    ExpandDecryption<4>(key.data(), expanded.Words);
}
void AesExpandDecryptionKey(const TAESKey192& key, TAESExpandedKey192& expanded) {
    ExpandDecryption<6>(key.data(), expanded.Words);
}
void AesExpandDecryptionKey(const TAESKey256& key, TAESExpandedKey256& expanded) {
    ExpandDecryption<8>(key.data(), expanded.Words);
}

// The round count given here must match the schedule type, as EncryptBlock reads 4 * (Nr + 1)
// words: 44 for 10 rounds.
void AesEncryptBlock(const TAESBuffer& in, const TAESExpandedKey128& key, TAESBuffer& out) {
    EncryptBlock<10>(in.data(), key.Words.data(), out.data());
}
void AesEncryptBlock(const TAESBuffer& in, const TAESExpandedKey192& key, TAESBuffer& out) {
    EncryptBlock<12>(in.data(), key.Words.data(), out.data());
}
void AesEncryptBlock(const TAESBuffer& in, const TAESExpandedKey256& key, TAESBuffer& out) {
    EncryptBlock<14>(in.data(), key.Words.data(), out.data());
}
void AesDecryptBlock(const TAESBuffer& in, const TAESExpandedKey128& key, TAESBuffer& out) {
    DecryptBlock<10>(in.data(), key.Words.data(), out.data());
}
void AesDecryptBlock(const TAESBuffer& in, const TAESExpandedKey192& key, TAESBuffer& out) {
    DecryptBlock<12>(in.data(), key.Words.data(), out.data());
}
void AesDecryptBlock(const TAESBuffer& in, const TAESExpandedKey256& key, TAESBuffer& out) {
    DecryptBlock<14>(in.data(), key.Words.data(), out.data());
}

// These overloads take a ready schedule, which lets a caller expand a key once and use it for
// several streams.
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESExpandedKey128& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcEncrypt(source, count, key, dest, iv);
}
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESExpandedKey192& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcEncrypt(source, count, key, dest, iv);
}
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESExpandedKey256& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcEncrypt(source, count, key, dest, iv);
}
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESExpandedKey128& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcDecrypt(source, count, key, dest, iv);
}
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESExpandedKey192& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcDecrypt(source, count, key, dest, iv);
}
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESExpandedKey256& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcDecrypt(source, count, key, dest, iv);
}

namespace {

// CBC with a raw key: expanded for the direction first.
template <class Expanded, class Key>
void CbcEncryptWithKey(TStream& source, std::int64_t count, const Key& key, TStream& dest,
                       const TAESBuffer& iv) {
    // The schedule lives only for this call, so each call with a raw key pays for the expansion
    // again.
    Expanded expanded;
    AesExpandEncryptionKey(key, expanded);
    CbcEncrypt(source, count, expanded, dest, iv);
}

template <class Expanded, class Key>
void CbcDecryptWithKey(TStream& source, std::int64_t count, const Key& key, TStream& dest,
                       const TAESBuffer& iv) {
    Expanded expanded;
    // Decryption needs its own expansion; the encryption schedule would give wrong output without
    // raising an error.
    AesExpandDecryptionKey(key, expanded);
    CbcDecrypt(source, count, expanded, dest, iv);
}

} // namespace

// The raw-key overloads differ from the ones above only in the key's type, which picks the
// schedule to build.
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESKey128& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcEncryptWithKey<TAESExpandedKey128>(source, count, key, dest, iv);
}
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESKey192& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcEncryptWithKey<TAESExpandedKey192>(source, count, key, dest, iv);
}
void AesCbcEncryptStream(TStream& source, std::int64_t count, const TAESKey256& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcEncryptWithKey<TAESExpandedKey256>(source, count, key, dest, iv);
}
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESKey128& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcDecryptWithKey<TAESExpandedKey128>(source, count, key, dest, iv);
}
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESKey192& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcDecryptWithKey<TAESExpandedKey192>(source, count, key, dest, iv);
}
void AesCbcDecryptStream(TStream& source, std::int64_t count, const TAESKey256& key, TStream& dest,
                         const TAESBuffer& iv) {
    CbcDecryptWithKey<TAESExpandedKey256>(source, count, key, dest, iv);
}

#pragma once

// Independent references for the cipher tests: OpenSSL's AES-CBC and zlib's own inflate.

#include <QByteArray>

#include <openssl/evp.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <stdexcept>

namespace oracle {

// AES-CBC with an all-zero IV and no padding; the data must be a multiple of 16 bytes.
inline QByteArray AesCbc(const QByteArray& key, const QByteArray& data, bool encrypt) {
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_cbc()
                               : key.size() == 24 ? EVP_aes_192_cbc()
                                                  : EVP_aes_256_cbc();
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              &EVP_CIPHER_CTX_free);
    const unsigned char iv[16] = {};
    QByteArray out(data.size() + 16, '\0');
    int n = 0;
    int tail = 0;
    if (!EVP_CipherInit_ex(ctx.get(), cipher, nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), iv, encrypt ? 1 : 0) ||
        !EVP_CIPHER_CTX_set_padding(ctx.get(), 0) ||
        !EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) ||
        !EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail))
        throw std::runtime_error("OpenSSL AES failed");
    out.truncate(n + tail);
    return out;
}

// The data zero-filled to a multiple of 16 bytes.
inline QByteArray ZeroFilled(QByteArray data) {
    data.append(QByteArray((16 - data.size() % 16) % 16, '\0'));
    return data;
}

// Inflates one zlib stream; bytes after its end are ignored.
inline QByteArray Inflate(const QByteArray& data, uLong maxSize = 1 << 20) {
    QByteArray out(qsizetype(maxSize), '\0');
    uLongf outSize = maxSize;
    uLong inSize = uLong(data.size());
    if (uncompress2(reinterpret_cast<Bytef*>(out.data()), &outSize,
                    reinterpret_cast<const Bytef*>(data.constData()), &inSize) != Z_OK)
        throw std::runtime_error("zlib inflate failed");
    out.truncate(qsizetype(outSize));
    return out;
}

inline QByteArray RandomBytes(std::mt19937& random, qsizetype size) {
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = char(random() & 0xFF);
    return bytes;
}

} // namespace oracle

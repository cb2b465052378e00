/*
 * Compresses the plain bytes when asked and only then encrypts them with the 256-bit key, so a
 * reader has to decrypt before it inflates.
 */
#include "EncryptedBody.h"

#include "foundation/CompressionUnit.h"
#include "foundation/KvAesWrapperUnt.h"
#include "platform/Streams.h"

QByteArray EncryptedBody(const QByteArray& plain, const TAESKey256& key, bool compressed) {
    QByteArray body = plain;
    if (compressed) {
        TMemoryStream source(plain);
        TMemoryStream dest;
        CompressStream(source, dest);
        body = dest.Bytes();
    }
    TKvAesWrapper cipher;
    cipher.SetKey256(key);
    return cipher.EncryptBytes(body, body.size());
}

/*
 * Exposes a memory stream's contents as a byte array.
 */
#include "BytesStreamRedef.h"

T_DEFINE_CLASS(TBytesStreamRedef, TBytesStream)

QByteArray BytesOfStream(const TMemoryStream& stream) {
    return stream.Bytes();
}

// A byte-array memory stream for cipher buffers.
#pragma once

#include "platform/Streams.h"

// A byte-array memory stream used as cipher input and output buffer.
class TBytesStreamRedef : public TBytesStream {
    T_DECLARE_CLASS(TBytesStreamRedef)
public:
    using TBytesStream::TBytesStream;
};

// The stream's bytes, exactly Size() of them.
QByteArray BytesOfStream(const TMemoryStream& stream);

// The inflate step of compressed files and element texts.
#include "FuzzSupport.h"

#include "foundation/CompressionUnit.h"
#include "platform/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = FuzzBytes(data, size);
    ReadAllowingProgramErrors([&] {
        TMemoryStream source(bytes);
        TMemoryStream dest;
        DecompressStream(source, dest);
    });
    // A separate call, so that a program error raised by the stream inflate above does not keep
    // the same bytes from this text path.
    ReadAllowingProgramErrors([&] { DecompressBytesToText(bytes); });
    return 0;
}

/*
 * Moves bytes through zlib between two streams in fixed 64 KB blocks, so memory use does not grow
 * with the data. The stream functions hold the zlib state in a local wrapper object, which ends it
 * on normal return and on an exception alike. The text functions convert between text and ANSI
 * bytes and run the stream functions over memory streams.
 */
#include "CompressionUnit.h"

#include "AnsiStringBytesUnit.h"
#include "platform/AnsiCodec.h"
#include "platform/Streams.h"

#include <zlib.h>

#include <vector>

T_DEFINE_CLASS(EZLibError, Exception)
T_DEFINE_CLASS(EZCompressionError, EZLibError)
T_DEFINE_CLASS(EZDecompressionError, EZLibError)

namespace {

constexpr int kStreamChunk = 64 * 1024;
constexpr int kBestCompression = 9;

QString ZLibText(int code) {
    return QString::fromLatin1(zError(code));
}

// Ends the zlib state however the caller leaves.
class TDeflater {
public:
    // A throw here means the destructor does not run, so deflateEnd only meets a state that
    // deflateInit has set up. The zeroed FStream selects zlib's default allocators.
    TDeflater() {
        if (const int code = deflateInit(&FStream, kBestCompression); code != Z_OK)
            throw EZCompressionError(ZLibText(code));
    }
    ~TDeflater() { deflateEnd(&FStream); }
    // A copy would share zlib's internal state, and both destructors would end it.
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;
    z_stream& Stream() { return FStream; }

private:
    z_stream FStream{};
};

class TInflater {
public:
    TInflater() {
        if (const int code = inflateInit(&FStream); code != Z_OK)
            throw EZDecompressionError(ZLibText(code));
    }
    ~TInflater() { inflateEnd(&FStream); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
    z_stream& Stream() { return FStream; }

private:
    z_stream FStream{};
};

} // namespace

void CompressStream(TStream& source, TStream& dest) {
    TDeflater deflater;
    z_stream& z = deflater.Stream();
    std::vector<Bytef> in(kStreamChunk);
    std::vector<Bytef> out(kStreamChunk);
    int flush = Z_NO_FLUSH;
    int code = Z_OK;
    while (code != Z_STREAM_END) {
        // Input is refilled only once zlib has used it all. A read of 0 bytes switches to
        // Z_FINISH, and no read follows. An empty source finishes in the first round and still
        // yields a valid zlib stream.
        if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
            z.next_in = in.data();
            z.avail_in = uInt(source.Read(in.data(), kStreamChunk));
            if (z.avail_in == 0)
                flush = Z_FINISH;
        }
        z.next_out = out.data();
        z.avail_out = kStreamChunk;
        code = deflate(&z, flush);
        // Z_BUF_ERROR only means that no progress was possible this round, so the loop goes on.
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
            throw EZCompressionError(ZLibText(code));
        // Only the filled part is written: with avail_out at 65000, that is 65536 - 65000 = 536
        // bytes.
        dest.WriteBuffer(out.data(), kStreamChunk - z.avail_out);
    }
}

void DecompressStream(TStream& source, TStream& dest) {
    TInflater inflater;
    z_stream& z = inflater.Stream();
    std::vector<Bytef> in(kStreamChunk);
    std::vector<Bytef> out(kStreamChunk);
    source.SetPosition(0);
    int code = Z_OK;
    while (code != Z_STREAM_END) {
        if (z.avail_in == 0) {
            z.next_in = in.data();
            z.avail_in = uInt(source.Read(in.data(), kStreamChunk));
            // The zlib stream marks its own end, so running out of input before Z_STREAM_END means
            // truncated data. An empty source fails here in the first round.
            if (z.avail_in == 0)
                throw EZDecompressionError(ZLibText(Z_BUF_ERROR));
        }
        z.next_out = out.data();
        z.avail_out = kStreamChunk;
        code = inflate(&z, Z_NO_FLUSH);
        // No preset dictionary is supplied, so a stream asking for one is reported as "data
        // error".
        if (code == Z_NEED_DICT)
            code = Z_DATA_ERROR;
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
            throw EZDecompressionError(ZLibText(code));
        dest.WriteBuffer(out.data(), kStreamChunk - z.avail_out);
    }
}

QByteArray CompressTextToBytes(const QString& text) {
    TMemoryStream source(AnsiToBytes(text));
    TMemoryStream dest;
    CompressStream(source, dest);
    return dest.Bytes();
}

QString DecompressBytesToText(const QByteArray& bytes) {
    TMemoryStream source(bytes);
    TMemoryStream dest;
    DecompressStream(source, dest);
    return FromAnsi(BytesToAnsi(dest.Bytes()));
}

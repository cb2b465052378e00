// zlib compression of streams and texts.
#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>

class TStream;

// zlib format (RFC 1950: header, deflate data, Adler-32), written at level 9.

// A zlib failure; the message is zlib's own text ("data error", "buffer error" ...).
T_DECLARE_EXCEPTION(EZLibError, Exception)
T_DECLARE_EXCEPTION(EZCompressionError, EZLibError)
T_DECLARE_EXCEPTION(EZDecompressionError, EZLibError)

// Deflates the source from its position to its end into the destination at the destination's position.
void CompressStream(TStream& source, TStream& dest);
// Inflates the source from position 0 to the end of the zlib stream; bytes after it are ignored. A source
// that ends before the zlib stream does raises EZDecompressionError "buffer error".
void DecompressStream(TStream& source, TStream& dest);
// The text in ANSI bytes, deflated.
QByteArray CompressTextToBytes(const QString& text);
// Inflated and read as ANSI text.
QString DecompressBytesToText(const QByteArray& bytes);

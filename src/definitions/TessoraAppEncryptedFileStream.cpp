/*
 * Writes the fixed plain text that precedes the definition file's body, and on reading compares it
 * byte for byte, raising EApplicationCfgLoad with the file name on a mismatch.
 */
#include "TessoraAppEncryptedFileStream.h"

#include "foundation/Exceptions.h"

T_DEFINE_STREAM_CLASS(TTessoraAppEncryptedFileStream, TEncryptedFileStream)

namespace {

// Matches the CR LF pairs in HeaderText: after AppConfig, 1.0 and 1, then two empty lines. Change
// both together.
constexpr int HeaderLineCount = 5;
constexpr std::int64_t HeaderReadLimit = 2048;

} // namespace

const QByteArray& TTessoraAppEncryptedFileStream::HeaderText() {
    static const QByteArray text("AppConfig\r\n1.0\r\n1\r\n\r\n\r\n");
    return text;
}

void TTessoraAppEncryptedFileStream::ReadHeader() {
    Header().Clear();
    SetPosition(0);
    QByteArray text;
    int lines = 0;
    char previous = 0;
    while (lines < HeaderLineCount) {
        const std::int64_t position = Position();
        // Ends the loop for a file that lacks five CR LF pairs.
        if (position >= Size() || position >= HeaderReadLimit)
            throw EApplicationCfgLoad::Create(FileName());
        const QByteArray byte = ReadBytes(1);
        Header().WriteBytes(byte);
        text += byte;
        if (previous == '\r' && byte.at(0) == '\n')
            ++lines;
        previous = byte.at(0);
    }
    if (text != HeaderText())
        throw EApplicationCfgLoad::Create(FileName());
}

void TTessoraAppEncryptedFileStream::WriteHeader() {
    WriteBytes(HeaderText());
}

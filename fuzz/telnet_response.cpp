// What a module's telnet shell sends: the option filter and the response buffer, fed in chunks of the
// sizes the input's first bytes give, with the answer, line and prompt readers after every chunk.
#include "FuzzSupport.h"

#include "comms/TelnetClient.h"
#include "comms/TelnetResponseObject.h"

#include <cstdlib>

namespace {

// Line starts ascending, without duplicates, inside the text; the mark inside the text.
void CheckBuffer(const TTelnetResponseObject& buffer) {
    const qsizetype size = buffer.Text().size();
    std::int32_t previous = 0;
    for (const std::int32_t start : buffer.LineStarts()) {
        if (start <= previous || start > size + 1)
            std::abort();
        previous = start;
    }
    if (buffer.ProcessedMark() < 0 || buffer.ProcessedMark() > size)
        std::abort();
}

void ReadEverything(const TTelnetResponseObject& buffer) {
    buffer.GetAnswer();
    buffer.GetTextFromFirstLine();
    buffer.GetUnprocessedText();
    for (int index = -1; index <= int(buffer.LineStarts().size()); ++index)
        buffer.GetLine(index);
    buffer.IndexOfLoginPrompt();
    buffer.IndexOfPasswordPrompt();
    buffer.IndexOfLoginFailure();
    buffer.IndexOfShellPrompt();
}

} // namespace

// Bytes 0-3: chunk sizes (1 to 256, used in turn); byte 4: bit 0 marks the text processed after each
// chunk, bit 1 rescans the line starts, bit 2 drops a leading part; the rest is what the module sends.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Head = 5;
    if (size < Head)
        return 0;
    const std::uint8_t flags = data[4];
    TelnetOptionFilter filter;
    TTelnetResponseObject buffer([] { return std::int64_t(0); });
    std::size_t position = Head;
    for (int chunk = 0; position < size; ++chunk) {
        const std::size_t length = std::min<std::size_t>(data[chunk % 4] + 1u, size - position);
        QByteArray reply;
        const QByteArray text = filter.Feed(FuzzBytes(data + position, length), reply);
        position += length;
        buffer.AddText(QString::fromLatin1(text));
        CheckBuffer(buffer);
        ReadEverything(buffer);
        if (flags & 1)
            buffer.MarkProcessed();
        if (flags & 2)
            buffer.RescanLineStarts();
        if (flags & 4)
            buffer.DropLeading(int(length) - 2);
        CheckBuffer(buffer);
    }
    ReadEverything(buffer);
    return 0;
}

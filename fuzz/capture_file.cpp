// A capture file of the monitor window, the input as it is: split into lines whole and in chunks of a size
// the file's length gives (each line kept within its bound), each line decoded as a monitored radio message,
// shown and coloured as the window does.
#include "FuzzSupport.h"

#include "comms/MonitorCommsObject.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Each line within the bound, as long as the file's line when nothing was left out.
QStringList SplitInChunks(const QByteArray& bytes, qsizetype chunk) {
    TCaptureLineSplitter splitter;
    QList<TCaptureLine> raw;
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        splitter.Feed(QByteArrayView(bytes).sliced(at, std::min(chunk, bytes.size() - at)), raw);
    splitter.Finish(raw);
    QStringList lines;
    qint64 total = 0;
    for (const TCaptureLine& line : raw) {
        if (line.Bytes.size() > MonitorLineMaxChars || line.LeftOut < 0 ||
            (line.LeftOut > 0 && line.Bytes.size() + 3 < MonitorLineMaxChars))
            std::abort();
        total += line.Bytes.size() + line.LeftOut;
        lines.append(WithCutMark(QString::fromUtf8(line.Bytes), line.LeftOut));
    }
    if (total > bytes.size())
        std::abort();
    return lines;
}

void ReadMessage(const TMonitorCommsObject& message) {
    message.FormatLine();
    message.IsForUnit();
    message.SourceMAC();
    message.DestinationMAC();
    message.SourceIP();
    message.DestinationIP();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray file = FuzzBytes(data, size);
    CaptureFileEncoding(file);
    const QStringList lines = CaptureFileLines(file);
    // The same lines whatever the chunks, and none holds a line break.
    if (SplitInChunks(file, 1 + file.size() % 61) != lines)
        std::abort();
    std::vector<std::unique_ptr<TMonitorCommsObject>> messages;
    TMonitorMessages shown;
    TMonitorColours colours;
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            std::abort();
        std::unique_ptr<TMonitorCommsObject> message;
        ReadAllowingProgramErrors([&] {
            message = std::make_unique<TMonitorCommsObject>(nullptr, line);
            message->BindUnit(nullptr, -1);
        });
        if (message) {
            if (message->RawLine() != line)
                std::abort();
            ReadMessage(*message);
        }
        shown.append(message.get());
        messages.push_back(std::move(message));
        ColourMonitorLine(shown, shown.size() - 1, colours);
    }
    return 0;
}

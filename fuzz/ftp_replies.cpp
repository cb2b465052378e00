// What a module's FTP service sends on the control connection: the greeting and the replies, single and
// multi-line, with the passive-mode port and the file size read from them.
#include "FuzzSupport.h"

#include "comms/DeviceConversation.h"
#include "comms/FtpClient.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFtpReplyReader reader;
    const QByteArray bytes = FuzzBytes(data, size);
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        const bool complete = reader.AddLine(QString::fromLatin1(bytes.mid(start, next - start)));
        start = next;
        if (!complete) {
            if (reader.Code() != 0 || !reader.Lines().isEmpty())
                std::abort();
            continue;
        }
        const int code = reader.Code();
        if (code < 0 || code > 999 || reader.Lines().isEmpty())
            std::abort();
        const QString text = reader.Lines().last();
        const int port = FtpPassivePort(text);
        if (port < -1 || port > 65535)
            std::abort();
        FtpReplySize(text);
        DeviceConversation::IsFtpReplyOk(code);
    }
    return 0;
}

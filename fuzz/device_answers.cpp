// A module's answers to the conversation's commands: the login, the identity and version items, the
// probes, the change-over and the reset, each read by the recogniser the conversation uses.
#include "FuzzSupport.h"

#include "comms/DeviceConversation.h"
#include "comms/TelnetResponseObject.h"
#include "project/DeviceInfoRec.h"

using namespace DeviceConversation;

// The input is the answers, split at NUL bytes; each answers the next identity item in the query's order
// and is also read as a login, probe, change-over and reset answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QList<QByteArray> answers = FuzzBytes(data, size).split('\0');
    const std::span<const TDeviceItem> items = DeviceItems();
    TDeviceInfoRec info = DefaultDeviceInfo();
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const QString answer = QString::fromLatin1(answers.at(i));
        const TDeviceItem& item = items[std::size_t(i) % items.size()];
        ReadAllowingProgramErrors([&] { ApplyItemAnswer(info, item, answer); });
        IsItemForProduct(item, info.ProductName);
        ReadLoginAnswer(answer);
        IsCommandNotFound(CommandLine(QString::fromLatin1(item.Path)), answer);
        IsToolMissing(answer);
        const TChangeOverAnswer changeOver = ReadChangeOverAnswer(answer);
        const QString reset = ResetCommandOrDefault(changeOver.ResetCommand);
        TTelnetResponseObject received([] { return std::int64_t(0); });
        received.AddText(answer);
        IsResetUnderWay(received);
        IsResetSentOnClose(received, reset);
        FindDeviceItem(answer);
    }
    for (const std::int32_t fallback : {0, 257}) {
        TDeviceInfoRec copy = info;
        UpdateDeviceInfoConfigVersion(copy, fallback);
        std::int32_t word = 0;
        GetDeviceInfoConfigVersion(copy, word, fallback);
        ConfigVersionFromStrings(copy.VersionMajorText, copy.VersionMinorText, word, fallback);
    }
    return 0;
}

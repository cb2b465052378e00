/*
 * Checks the rules that turn device settings into command lines and device answers into decisions,
 * without any connection. Most tests are tables of literal text and the expected reading, so a new
 * rule usually means a new row. The later tests cover the device item table: its two reading
 * orders, which items apply to which product, and how an answer is written into the info record.
 */
#include "comms/DeviceConversation.h"

#include "common/Raised.h"
#include "comms/TelnetResponseObject.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

using namespace DeviceConversation;

namespace {

// Reduces items to their paths, so that a wrong order shows up as a readable list. The pointers
// must not be null.
QStringList Paths(const QList<const TDeviceItem*>& items) {
    QStringList paths;
    for (const TDeviceItem* item : items)
        paths << item->Path;
    return paths;
}

} // namespace

TEST(DeviceConversation, CommandNotFound) {
    struct Case {
        const char* command;
        const char* answer;
        bool unknown;
    };
    // An answer counts only when the command's first word stands directly before ": command not
    // found", in that exact case. For "cfg read ..." the text "cfg: command not found" matches,
    // while the same words without "cfg:" or in another order do not. A trailing CR on the command
    // is ignored, and an empty command matches nothing.
    const Case cases[] = {
        {"cfg read D8Config.webpage.MODEL_NAME", "-sh: cfg: command not found", true},
        {"cfg read D8Config.webpage.MODEL_NAME", "-sh: cfg: Command Not Found", false},
        {"cfg read D8Config.webpage.MODEL_NAME", "-sh: command not found", false},
        {"cfg read D8Config.webpage.MODEL_NAME", "command not found: cfg", false},
        {"cfg read D8Config.webpage.MODEL_NAME", "638R-2", false},
        {"reset\r", "-sh: reset: command not found", true},
        {"", "-sh: cfg: command not found", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCommandNotFound(c.command, c.answer), c.unknown) << c.command << " / " << c.answer;
}

TEST(DeviceConversation, ChangeOverAnswers) {
    struct Case {
        const char* answer;
        bool done;
        const char* resetCommand;
        const char* errorLine;
    };
    // A reset command is taken only from an answer that starts with "OK," and has a closing colon:
    // "OK,reboot:" gives "reboot", while "OK,reboot" is done but gives none. In the second row the
    // leading "OK:" wins over the later "OK,reboot:". An error line runs from "ERROR:" to the CR
    // or the end of the text, with outer blanks trimmed and inner ones kept.
    const Case cases[] = {
        {"OK:", true, "", ""},
        {"OK: product set, OK,reboot:", true, "", ""},
        {"OK,reboot:", true, "reboot", ""},
        {"OK,reboot", true, "", ""},
        {"ERROR: x\rmore", false, "", "ERROR: x"},
        // The answer arrives trimmed: the last line's error has no CR after it.
        {"ERROR: x", false, "", "ERROR: x"},
        {"failed\r\nERROR:  no flash \r\n", false, "", "ERROR:  no flash"},
        {"garbage", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const TChangeOverAnswer answer = ReadChangeOverAnswer(c.answer);
        EXPECT_EQ(answer.Done, c.done);
        EXPECT_EQ(answer.ResetCommand, c.resetCommand);
        EXPECT_EQ(answer.ErrorLine, c.errorLine);
    }
}

TEST(DeviceConversation, FtpReplyCodes) {
    // The rows probe both edges of the 200 to 299 range, and 201 is refused although it lies
    // inside.
    const std::pair<int, bool> cases[] = {{0, false},  {199, false}, {200, true},  {201, false}, {202, true},
                                          {226, true}, {299, true},  {300, false}, {550, false}};
    for (const auto& [code, ok] : cases)
        EXPECT_EQ(IsFtpReplyOk(code), ok) << code;
}

TEST(DeviceConversation, LoginAnswers) {
    // A refusal needs the "incorrect" text followed by a new login prompt, in either case; the
    // message alone stays pending. In the last row "login:" comes before the message, so it does
    // not count as a new prompt, and the "# " at the end does not make it a login either.
    const std::pair<const char*, TLoginAnswer> cases[] = {
        {"\r\n\r\n# ", TLoginAnswer::LoggedIn},
        {"\r\n\r\n$ ", TLoginAnswer::LoggedIn},
        {"\r\n", TLoginAnswer::Pending},
        {"\r\nLogin incorrect\r\n", TLoginAnswer::Pending},
        {"\r\nLOGIN INCORRECT\r\n\r\nd8 Login: ", TLoginAnswer::Refused},
        {"login: \r\nLogin incorrect\r\n# ", TLoginAnswer::Pending},
    };
    for (const auto& [text, answer] : cases)
        EXPECT_EQ(ReadLoginAnswer(text), answer) << text;
}

TEST(DeviceConversation, LinesSentEndWithOneCR) {
    // The item path gets the "cfg read D8Config." prefix, and the line ends in a single CR with no
    // LF.
    EXPECT_EQ(CommandLine(ConfigReadCommand("webpage.MODEL_NAME")), "cfg read D8Config.webpage.MODEL_NAME\r");
    EXPECT_TRUE(IsToolMissing("ls: /bin/factory_set_product_2: No Such File or Directory"));
    EXPECT_FALSE(IsToolMissing("-rwxr-xr-x 1 root root 1 /bin/factory_set_product_2"));
}

TEST(DeviceConversation, ResetRules) {
    // An empty command, as a plain "OK:" change-over answer yields, falls back to "reset".
    EXPECT_EQ(ResetCommandOrDefault(""), "reset");
    EXPECT_EQ(ResetCommandOrDefault("reboot"), "reboot");

    // One object serves all the checks, so each needs a Clear first; otherwise the earlier text
    // would still be read.
    TTelnetResponseObject received;
    received.AddText("reset\r\nThe system is going DOWN NOW!");
    EXPECT_TRUE(IsResetUnderWay(received));
    received.Clear();
    received.AddText("down\r\n");
    EXPECT_FALSE(IsResetUnderWay(received)) << "the echo does not count";

    // The sent command must appear as a complete line and equal the one asked about. The bare
    // "reset" further down has no line end and is therefore not enough.
    received.Clear();
    received.AddText("\r\nreset\r\n");
    EXPECT_TRUE(IsResetSentOnClose(received, "reset"));
    EXPECT_FALSE(IsResetSentOnClose(received, "reboot"));
    received.Clear();
    received.AddText("reset");
    EXPECT_FALSE(IsResetSentOnClose(received, "reset")) << "without the echoed line";
}

TEST(DeviceConversation, ItemTableOrders) {
    // The two lists share five paths but not their order: here CfgVersion comes before DeviceName,
    // in the blocking list after it. Neither can be derived by filtering the other.
    EXPECT_EQ(Paths(WorkerItems()),
              (QStringList{"webpage.MODEL_NAME", "identification.ProductName", "Configuration.Type",
                           "identification.CfgVersion", "Radio.Transmit.Hopset", "Radio.PreamblePeriod",
                           "identification.Radio", "Radio.Encryption", "Radio.EncryptionKey",
                           "Configuration.Version_major", "Configuration.Version_minor",
                           "identification.DeviceName", "identification.Locale",
                           "networking.er0.SystemAddress", "networking.er0.IP_Address"}));
    EXPECT_EQ(Paths(BlockingItems()),
              (QStringList{"webpage.MODEL_NAME", "identification.DeviceName", "identification.Contact",
                           "identification.Description", "identification.Owner", "identification.Location",
                           "identification.CfgVersion", "networking.er0.SystemAddress",
                           "networking.er0.IP_Address", "networking.er0.IP_Netmask"}));
    // Walks the whole table, so marking a second item as strict fails here.
    QStringList strict;
    for (const TDeviceItem& item : DeviceItems()) {
        if (item.Strict)
            strict << item.Path;
    }
    EXPECT_EQ(strict, QStringList{"identification.DeviceName"});
}

TEST(DeviceConversation, ItemsByProduct) {
    // FindDeviceItem returns null for an unknown path, as the last check shows, so the paths
    // dereferenced here must exist in the table.
    const TDeviceItem& hopset = *FindDeviceItem("Radio.Transmit.Hopset");
    const TDeviceItem& radio = *FindDeviceItem("identification.Radio");
    EXPECT_TRUE(IsItemForProduct(hopset, "D8M"));
    EXPECT_FALSE(IsItemForProduct(hopset, "Z8UZ"));
    EXPECT_TRUE(IsItemForProduct(radio, "Z8UZ"));
    EXPECT_FALSE(IsItemForProduct(radio, "D8"));
    EXPECT_TRUE(IsItemForProduct(*FindDeviceItem("identification.Locale"), "D8"));
    EXPECT_EQ(FindDeviceItem("identification.Nothing"), nullptr);
}

TEST(DeviceConversation, ItemAnswersFillTheRecord) {
    TDeviceInfoRec info;
    ApplyItemAnswer(info, *FindDeviceItem("networking.er0.IP_Address"), "10.1.1.12");
    EXPECT_EQ(info.IPAddress, "10.1.1.12");
    const TDeviceItem& hopset = *FindDeviceItem("Radio.Transmit.Hopset");
    ApplyItemAnswer(info, hopset, "");
    // A new record holds -1 in Hopset, so a value that was never read stays distinct from a real
    // number such as 12.
    EXPECT_EQ(info.Hopset, -1) << "an empty answer leaves the field";
    ApplyItemAnswer(info, hopset, "12");
    EXPECT_EQ(info.Hopset, 12);
    EXPECT_EQ(RaisedText([&] { ApplyItemAnswer(info, hopset, "twelve"); }),
              "EConvertError: 'twelve' is not a valid integer value");
    // The failed conversion raises before the field is written, so the earlier 12 survives.
    EXPECT_EQ(info.Hopset, 12);
}

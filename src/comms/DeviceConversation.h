// What goes over the wire to a module's shell and FTP service, and what is relied on in the answers.
#pragma once

#include "foundation/CommonTypesAndConstants.h"
#include "project/DeviceInfoRec.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <span>

class TTelnetResponseObject;

namespace DeviceConversation {

inline constexpr std::uint16_t DefaultTelnetPort = 23;
inline constexpr std::uint16_t DefaultFtpPort = 21;
inline const QString ConfigFileName = QStringLiteral("/mnt/fat/config.conf");

// Recognised texts, each matched as contained anywhere, letter case ignored unless said otherwise.
inline const QString LoginPrompt = QStringLiteral("login:");
inline const QString PasswordPrompt = QStringLiteral("Password");
inline const QString LoginRefused = QStringLiteral("Login incorrect");
TStringArray ShellPrompts();
// Letter case respected.
inline const QString CommandNotFound = QStringLiteral("command not found");
// Searched in the lower-cased answer.
inline const QString ToolMissing = QStringLiteral("no such file or directory");
inline const QString ResetUnderWay = QStringLiteral("down");

inline const QString DefaultResetCommand = QStringLiteral("reset");
inline const QString ChangeOverProbe2 = QStringLiteral("ls -l /bin/factory_set_product_2");
inline const QString ChangeOverProbe = QStringLiteral("ls -l /bin/factory_set_product");
inline const QString ChangeOverCommand = QStringLiteral("/bin/factory_set_product_2 D8M");

// Every line sent ends with one CR.
QString CommandLine(const QString& command);
// "cfg read D8Config." and the group and item path.
QString ConfigReadCommand(const QString& itemPath);

// A module configuration file holding only the items, by item path ("identification.ProductName"), in
// the groups of the "cfg read" tree.
QByteArray ItemsDocument(const QList<QPair<QString, QString>>& items);

// The answer to the password, as far as it has arrived.
enum class TLoginAnswer { Pending, LoggedIn, Refused };
TLoginAnswer ReadLoginAnswer(const QString& received);

// The command's first word and, somewhere after it, "command not found".
bool IsCommandNotFound(const QString& command, const QString& answer);
// The answer of a probe says the tool is missing.
bool IsToolMissing(const QString& answer);

struct TChangeOverAnswer {
    bool Done = false;
    // The reset command the change-over names; empty when none.
    QString ResetCommand;
    // The "ERROR:" line of a failed change-over; empty when none.
    QString ErrorLine;
};
TChangeOverAnswer ReadChangeOverAnswer(const QString& answer);

// "reset" when the change-over named no command.
QString ResetCommandOrDefault(const QString& command);
// The text from the first line start on contains "down".
bool IsResetUnderWay(const TTelnetResponseObject& received);
// After the connection closed without "down": the first line after the echo is the command sent.
bool IsResetSentOnClose(const TTelnetResponseObject& received, const QString& command);

// 200 and 202 to 299; 201 is a failure.
bool IsFtpReplyOk(int code);

// Which identity query fills an item: the worker asks it for every product, for D8M only, or for D8M
// and Z8UZ.
enum class TItemProducts { Any, D8M, D8MAndZ8UZ };

// One "cfg read" item and the field of the identity record it fills.
struct TDeviceItem {
    const char* Path;
    QString TDeviceInfoRec::*TextField;
    std::int32_t TDeviceInfoRec::*IntegerField;
    // Position in the worker's query and in the blocking connection's query; 0 when it does not ask.
    int WorkerOrder;
    int BlockingOrder;
    TItemProducts Products;
    // Asked with the stricter prompt check.
    bool Strict;
    bool ReadByInfoMachine;
};

// Every item, in the order of the worker's query, then the items only the blocking connection asks.
std::span<const TDeviceItem> DeviceItems();
const TDeviceItem* FindDeviceItem(const QString& path);
// The items one query asks, in its order.
QList<const TDeviceItem*> WorkerItems();
QList<const TDeviceItem*> BlockingItems();

bool IsIntegerItem(const TDeviceItem& item);
bool IsItemForProduct(const TDeviceItem& item, const QString& productName);
// A text item takes the answer; an integer item its decimal value (EConvertError when it is none),
// unless the answer is empty.
void ApplyItemAnswer(TDeviceInfoRec& info, const TDeviceItem& item, const QString& answer);

} // namespace DeviceConversation

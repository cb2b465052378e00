/*
 * Holds the text side of a device conversation: it builds command lines, reads meaning out of
 * replies and stores configuration answers in a device info record. A constant table of
 * configuration items ties each path to a record field, a place in two reading orders and the
 * products it applies to; the lookup, ordering and storing functions all work from it. The
 * functions keep no state between calls, so the caller has to pass in the reply text that belongs
 * to the step being judged. A separate part turns dotted paths and values into a nested XML
 * document.
 */
#include "comms/DeviceConversation.h"

#include "comms/TelnetResponseObject.h"
#include "foundation/Utilities.h"
#include "platform/SysUtils.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace DeviceConversation {

namespace {

// Typed null member pointers for the field a row doesn't use. Each row sets exactly one of the
// two, and IsIntegerItem tells the kinds apart by the integer one.
constexpr QString TDeviceInfoRec::*NoText = nullptr;
constexpr std::int32_t TDeviceInfoRec::*NoInteger = nullptr;

// The two numbers in a row are its places in the two reading orders, and 0 leaves it out of that
// order. The netmask row, with 0 and 10, is missing from one list and tenth in the other. Row
// position doesn't matter to either list.
const std::array Items{
    TDeviceItem{"webpage.MODEL_NAME", &TDeviceInfoRec::ModelName, NoInteger, 1, 1, TItemProducts::Any, false,
                true},
    TDeviceItem{"identification.ProductName", &TDeviceInfoRec::ProductName, NoInteger, 2, 0,
                TItemProducts::Any, false, true},
    TDeviceItem{"Configuration.Type", &TDeviceInfoRec::ConfigTypeText, NoInteger, 3, 0, TItemProducts::Any,
                false, true},
    TDeviceItem{"identification.CfgVersion", &TDeviceInfoRec::CfgVersion, NoInteger, 4, 7, TItemProducts::Any,
                false, true},
    TDeviceItem{"Radio.Transmit.Hopset", NoText, &TDeviceInfoRec::Hopset, 5, 0, TItemProducts::D8M, false,
                false},
    TDeviceItem{"Radio.PreamblePeriod", NoText, &TDeviceInfoRec::PreamblePeriod, 6, 0, TItemProducts::D8M,
                false, false},
    TDeviceItem{"identification.Radio", &TDeviceInfoRec::Radio, NoInteger, 7, 0, TItemProducts::D8MAndZ8UZ,
                false, false},
    TDeviceItem{"Radio.Encryption", NoText, &TDeviceInfoRec::Encryption, 8, 0, TItemProducts::D8M, false,
                false},
    TDeviceItem{"Radio.EncryptionKey", &TDeviceInfoRec::EncryptionKey, NoInteger, 9, 0, TItemProducts::D8M,
                false, false},
    TDeviceItem{"Configuration.Version_major", &TDeviceInfoRec::VersionMajorText, NoInteger, 10, 0,
                TItemProducts::Any, false, true},
    TDeviceItem{"Configuration.Version_minor", &TDeviceInfoRec::VersionMinorText, NoInteger, 11, 0,
                TItemProducts::Any, false, true},
    TDeviceItem{"identification.DeviceName", &TDeviceInfoRec::DeviceName, NoInteger, 12, 2,
                TItemProducts::Any, true, true},
    TDeviceItem{"identification.Locale", &TDeviceInfoRec::Locale, NoInteger, 13, 0, TItemProducts::Any, false,
                false},
    TDeviceItem{"networking.er0.SystemAddress", &TDeviceInfoRec::SystemAddressText, NoInteger, 14, 8,
                TItemProducts::Any, false, true},
    TDeviceItem{"networking.er0.IP_Address", &TDeviceInfoRec::IPAddress, NoInteger, 15, 9, TItemProducts::Any,
                false, true},
    TDeviceItem{"networking.er0.IP_Netmask", &TDeviceInfoRec::IPNetmask, NoInteger, 0, 10, TItemProducts::Any,
                false, false},
    TDeviceItem{"identification.Contact", &TDeviceInfoRec::Contact, NoInteger, 0, 3, TItemProducts::Any,
                false, false},
    TDeviceItem{"identification.Description", &TDeviceInfoRec::Description, NoInteger, 0, 4,
                TItemProducts::Any, false, false},
    TDeviceItem{"identification.Owner", &TDeviceInfoRec::Owner, NoInteger, 0, 5, TItemProducts::Any, false,
                false},
    TDeviceItem{"identification.Location", &TDeviceInfoRec::Location, NoInteger, 0, 6, TItemProducts::Any,
                false, false},
};

// Collects the rows with a positive number in the chosen column and sorts them by it. The results
// point into the constant table, so they stay valid and must not be freed. Numbers should stay
// unique within a column, since std::sort doesn't keep the order of equal ones.
QList<const TDeviceItem*> ItemsInOrder(int TDeviceItem::*order) {
    QList<const TDeviceItem*> result;
    for (const TDeviceItem& item : Items) {
        if (item.*order > 0)
            result.append(&item);
    }
    std::sort(result.begin(), result.end(),
              [order](const TDeviceItem* a, const TDeviceItem* b) { return a->*order < b->*order; });
    return result;
}

// From the marker up to, not including, the next occurrence of the end text; to the end when none
// follows and toEndWithoutEnd is set, else empty.
QString TextAfter(const QString& text, qsizetype from, const QString& end, bool toEndWithoutEnd) {
    const qsizetype stop = text.indexOf(end, from);
    if (stop < 0)
        return toEndWithoutEnd ? text.mid(from) : QString();
    return text.mid(from, stop - from);
}

} // namespace

// The leading newline ties a prompt to the start of a line, so "$ " in the middle of a line isn't
// taken for one.
TStringArray ShellPrompts() {
    return {QStringLiteral("\n$ "), QStringLiteral("\n# ")};
}

QString CommandLine(const QString& command) {
    return command + QLatin1Char('\r');
}

// Returned without the carriage return, which CommandLine adds.
QString ConfigReadCommand(const QString& itemPath) {
    return QStringLiteral("cfg read D8Config.") + itemPath;
}

namespace {

// A group of the configuration tree: its items and its groups, in the order they came.
struct TItemsGroup {
    QString Name;
    std::vector<TItemsGroup> Groups;
    std::vector<std::pair<QString, QString>> Items;

    // Finds a direct subgroup by name or adds it, so paths with a common beginning share one
    // group. The reference is good only until another group is added to the same parent, as the
    // vector may then move its elements.
    TItemsGroup& Group(const QString& name) {
        for (TItemsGroup& group : Groups) {
            if (group.Name == name)
                return group;
        }
        Groups.push_back({name, {}, {}});
        return Groups.back();
    }
    // Writes the group's own items first and its subgroups after them, recursively, even where a
    // subgroup came earlier in the input.
    void Write(QXmlStreamWriter& writer) const {
        writer.writeStartElement(QStringLiteral("group"));
        writer.writeAttribute(QStringLiteral("name"), Name);
        for (const auto& [name, value] : Items) {
            writer.writeStartElement(QStringLiteral("item"));
            writer.writeAttribute(QStringLiteral("name"), name);
            writer.writeTextElement(QStringLiteral("val"), value);
            writer.writeEndElement();
        }
        for (const TItemsGroup& group : Groups)
            group.Write(writer);
        writer.writeEndElement();
    }
};

} // namespace

// The last step of a path names the item and the steps before it name nested groups:
// "networking.er0.IP_Address" puts IP_Address into er0 inside networking. A path without a dot
// goes directly under the root. A repeated path is written twice, not merged.
QByteArray ItemsDocument(const QList<QPair<QString, QString>>& items) {
    TItemsGroup root{QStringLiteral("D8Config"), {}, {}};
    for (const auto& [path, value] : items) {
        const QStringList steps = path.split(QLatin1Char('.'));
        TItemsGroup* group = &root;
        for (qsizetype i = 0; i + 1 < steps.size(); ++i)
            group = &group->Group(steps.at(i));
        group->Items.emplace_back(steps.last(), value);
    }
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    root.Write(writer);
    writer.writeEndDocument();
    return text;
}

// A refusal counts only once a login prompt follows it, that is, when the device is ready for
// another try; until then the answer is Pending. Text that still contains an earlier refusal can't
// read as LoggedIn, so each attempt needs its own text.
TLoginAnswer ReadLoginAnswer(const QString& received) {
    const qsizetype refused = received.indexOf(LoginRefused, 0, Qt::CaseInsensitive);
    if (refused < 0)
        return IndexOfContainedText(received, ShellPrompts()) >= 0 ? TLoginAnswer::LoggedIn
                                                                   : TLoginAnswer::Pending;
    return received.indexOf(LoginPrompt, refused, Qt::CaseInsensitive) >= 0 ? TLoginAnswer::Refused
                                                                            : TLoginAnswer::Pending;
}

// Takes the first word of the command, "ls" from "ls -l /bin", and wants the not-found text
// somewhere after that word in the answer.
bool IsCommandNotFound(const QString& command, const QString& answer) {
    const QString line = Trim(command);
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? line : line.left(space);
    // An empty word would be found at position 0 of any answer, so it is ruled out first.
    if (word.isEmpty())
        return false;
    const qsizetype at = answer.indexOf(word);
    return at >= 0 && answer.indexOf(CommandNotFound, at + word.size()) >= 0;
}

bool IsToolMissing(const QString& answer) {
    // Only the answer is lower-cased, so ToolMissing itself has to be in lower case to match.
    return LowerCase(answer).contains(ToolMissing);
}

// Tries the forms in order: plain "OK:", then "OK," with a reset command up to the next colon,
// then "ERROR:". "OK,reboot:" gives Done with the command "reboot". Without the colon the command
// stays empty, the case ResetCommandOrDefault fills in. An answer of no known form leaves Done
// unset and no error line.
TChangeOverAnswer ReadChangeOverAnswer(const QString& answer) {
    TChangeOverAnswer result;
    if (answer.contains(QStringLiteral("OK:"))) {
        result.Done = true;
    } else if (const qsizetype ok = answer.indexOf(QStringLiteral("OK,")); ok >= 0) {
        result.Done = true;
        result.ResetCommand = TextAfter(answer, ok + 3, QStringLiteral(":"), false);
    } else if (const qsizetype error = answer.indexOf(QStringLiteral("ERROR:")); error >= 0) {
        // The answer arrives trimmed: an error on its last line has no CR after it.
        result.ErrorLine = Trim(TextAfter(answer, error, QStringLiteral("\r"), true));
    }
    return result;
}

QString ResetCommandOrDefault(const QString& command) {
    return command.isEmpty() ? DefaultResetCommand : command;
}

bool IsResetUnderWay(const TTelnetResponseObject& received) {
    const TIntegerArray& starts = received.LineStarts();
    if (starts.isEmpty())
        return false;
    // Line starts count from 1 while mid counts from 0, hence the subtraction: a first start of 1
    // searches the whole text.
    return received.Text().mid(starts.first() - 1).contains(ResetUnderWay, Qt::CaseInsensitive);
}

bool IsResetSentOnClose(const TTelnetResponseObject& received, const QString& command) {
    return received.GetLine(0) == command;
}

// Accepts the 2xx completion codes except 201, so 226 passes while 150 and 201 do not.
bool IsFtpReplyOk(int code) {
    return code == 200 || (code >= 202 && code <= 299);
}

std::span<const TDeviceItem> DeviceItems() {
    return Items;
}

// Matches the whole path, case included, and returns null for one that isn't in the table.
const TDeviceItem* FindDeviceItem(const QString& path) {
    for (const TDeviceItem& item : Items) {
        if (path == QLatin1String(item.Path))
            return &item;
    }
    return nullptr;
}

QList<const TDeviceItem*> WorkerItems() {
    return ItemsInOrder(&TDeviceItem::WorkerOrder);
}

QList<const TDeviceItem*> BlockingItems() {
    return ItemsInOrder(&TDeviceItem::BlockingOrder);
}

bool IsIntegerItem(const TDeviceItem& item) {
    return item.IntegerField != nullptr;
}

// Restricted items need an exact product name, so with an empty or unknown name only the
// unrestricted ones apply.
bool IsItemForProduct(const TDeviceItem& item, const QString& productName) {
    switch (item.Products) {
    case TItemProducts::Any:
        return true;
    case TItemProducts::D8M:
        return productName == QLatin1String("D8M");
    case TItemProducts::D8MAndZ8UZ:
        return productName == QLatin1String("D8M") || productName == QLatin1String("Z8UZ");
    }
    return false;
}

// An empty answer clears a text field but leaves an integer field at its earlier value, as there
// is no number to convert.
void ApplyItemAnswer(TDeviceInfoRec& info, const TDeviceItem& item, const QString& answer) {
    if (!IsIntegerItem(item)) {
        info.*item.TextField = answer;
        return;
    }
    if (!answer.isEmpty())
        info.*item.IntegerField = StrToInt(answer);
}

} // namespace DeviceConversation

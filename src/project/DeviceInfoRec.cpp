/*
 * Reads the identification, network, radio and version data of a configuration document into a
 * TDeviceInfoRec, and words remarks about what such a file holds that will not be read as written.
 * ReadDeviceInfoFromFile loads the document and passes it to ReadDeviceInfo, which clears the
 * record, checks the root, reads the groups and last joins the version texts into one number.
 * Remarks are made only on request, from the document for repeated groups and from the raw bytes
 * for the encoding.
 */
#include "project/DeviceInfoRec.h"

#include "project/XMLConfig.h"

#include "definitions/ConfigTagPaths.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <memory>

namespace {

const QString RadioProduct = QStringLiteral("D8M");
constexpr std::int32_t RadioValueMax = 65535;

IXMLNode FindGroup(const IXMLNode& node, const QString& name) {
    return TXMLBase::FindNamedChild(node, GroupTag, true, true, 0, name);
}

// Trimmed and converted; no integer or a value outside 0..65535 gives the fallback.
std::int32_t RadioInteger(const QString& text, std::int32_t fallback) {
    std::int32_t value = 0;
    // The conversion is tested first, so value is compared only when it holds a number: " 12 "
    // gives 12, while "70000" and "-1" give the fallback.
    if (!TryStrToInt(Trim(text), value) || value < 0 || value > RadioValueMax)
        return fallback;
    return value;
}

std::int32_t RadioIntegerAt(const IXMLNode& root, const TXMLTagDescriptionArray& path,
                            std::int32_t fallback) {
    return TXMLBase::ReadIntegerChecked(TXMLBase::FindPath(root, path, true, true), 0, RadioValueMax,
                                        fallback, fallback);
}

QString ValueAt(const IXMLNode& root, const TXMLTagDescriptionArray& path) {
    return TXMLBase::ReadValChild(TXMLBase::FindPath(root, path, true, true));
}

void ReadIdentification(const IXMLNode& root, TDeviceInfoRec& info) {
    const IXMLNode group = FindGroup(root, QStringLiteral("identification"));
    const auto item = [&](const char* name) {
        return TXMLBase::ReadItemValue(group, QString::fromLatin1(name));
    };
    info.DeviceName = item("DeviceName");
    info.Contact = item("Contact");
    info.Description = item("Description");
    info.Owner = item("Owner");
    info.Location = item("Location");
    info.CfgVersion = item("CfgVersion");
    info.Locale = item("Locale");
    info.ProductName = item("ProductName");
    info.Radio = item("Radio");
}

void ReadNetworking(const IXMLNode& root, TDeviceInfoRec& info) {
    const IXMLNode er0 = FindGroup(FindGroup(root, QStringLiteral("networking")), QStringLiteral("er0"));
    info.SystemAddressText = TXMLBase::ReadItemValue(er0, QStringLiteral("SystemAddress"));
    info.IPAddress = TXMLBase::ReadItemValue(er0, QStringLiteral("IP_Address"));
    info.IPNetmask = TXMLBase::ReadItemValue(er0, QStringLiteral("IP_Netmask"));
}

void ReadRadio(const IXMLNode& root, TDeviceInfoRec& info) {
    // The fallback -1 lies outside 0..65535, so it cannot be mistaken for a value in range.
    // Encryption falls back to 0 instead, which a file may also hold, so there a missing value and
    // a stored 0 look alike.
    info.PreamblePeriod = RadioIntegerAt(root, RadioPreamblePeriodPath(), -1);
    info.Hopset = RadioIntegerAt(root, RadioHopsetPath(), -1);
    info.Encryption = RadioInteger(ValueAt(root, RadioEncryptionPath()), 0);
    info.EncryptionKey = ValueAt(root, RadioEncryptionKeyPath());
}

// Each remark ends with a blank line, so that remarks can be joined without a separator.
const QString RemarkEnd = QStringLiteral("\r\n\r\n");
// Groups shown in a remark, the rest counted.
constexpr qsizetype MaxRemarkedGroups = 10;

// Adds the paths of the groups below the element whose name repeats among its child groups, as
// "networking/er0 (2 times)", and those below the first group of each name, which is the one read.
void RepeatedGroups(const IXMLNode& element, const QString& path, QStringList& repeated) {
    if (!element)
        return;
    // The two lists run in parallel, one entry for each distinct name in order of first
    // appearance.
    QStringList names;
    QList<int> counts;
    for (const TXmlNode& child : element.FindChildren(GroupTag, 0, true)) {
        const QString name = child.AttributeValue(QStringLiteral("name"));
        const qsizetype at = names.indexOf(name);
        if (at < 0) {
            names.append(name);
            counts.append(1);
            // Only the first group of a name is searched further. Its own repeats are added during
            // this loop, so deeper paths come before those of the current level, whose counts are
            // complete only after the loop.
            RepeatedGroups(child, path + name + u'/', repeated);
        } else {
            ++counts[at];
        }
    }
    for (qsizetype i = 0; i < names.size(); ++i)
        if (counts[i] > 1)
            repeated.append(QStringLiteral("%1%2 (%3 times)").arg(path, names[i]).arg(counts[i]));
}

// The encoding the declaration of 8-bit text names; UTF-8 without one.
QString DeclaredEncoding(const QByteArray& bytes) {
    // The match is anchored at the start, so a byte-order mark must be removed beforehand. Only
    // the bytes before "?>" are searched; without that end, indexOf gives -1, left(-1) is empty
    // and the result is UTF-8. Latin-1 turns each byte into one character, so this step works
    // whatever the real encoding is.
    static const QRegularExpression encoding(
        QStringLiteral("^<\\?xml[^>]*\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QString name = encoding.match(QString::fromLatin1(bytes.left(bytes.indexOf("?>")))).captured(1);
    return name.isEmpty() ? QStringLiteral("UTF-8") : name;
}

bool IsSingleByteEncoding(const QString& name) {
    for (const char* single : {"windows-1252", "cp1252", "ISO-8859-1", "ISO8859-1", "latin1", "latin-1"})
        if (name.compare(QLatin1String(single), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool DecodesWithoutError(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end of the bytes an error instead of keeping it
    // for a next call. The decoder runs only when its result is converted to a QString, so
    // hasError() must be asked after that.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString decoded = decoder(bytes);
    // The UTF-16 decoder lets lone surrogates through.
    return !decoder.hasError() && QStringView(decoded).isValidUtf16();
}

} // namespace

// The encoding that the bytes of an XML document are read in (by their byte-order mark, their first
// characters or their declaration) when their text is not valid in it; empty when it is valid.
QString InvalidTextEncoding(const QByteArray& bytes) {
    struct TMark {
        QByteArray Start;
        QStringConverter::Encoding Encoding;
        const char* Name;
    };
    // Byte-order marks, then the first characters "<?" of a declaration, as the reader detects them.
    const TMark marks[] = {
        {QByteArrayLiteral("\xFF\xFE\x00\x00"), QStringConverter::Utf32LE, "UTF-32"},
        {QByteArrayLiteral("\x00\x00\xFE\xFF"), QStringConverter::Utf32BE, "UTF-32"},
        {QByteArrayLiteral("\xFF\xFE"), QStringConverter::Utf16LE, "UTF-16"},
        {QByteArrayLiteral("\xFE\xFF"), QStringConverter::Utf16BE, "UTF-16"},
        {QByteArrayLiteral("<\x00?\x00"), QStringConverter::Utf16LE, "UTF-16"},
        {QByteArrayLiteral("\x00<\x00?"), QStringConverter::Utf16BE, "UTF-16"},
    };
    // The first match wins, so the order of the table matters: FF FE 00 00 also begins with the
    // UTF-16 mark FF FE and has to be tried as UTF-32 first. A match settles the encoding without
    // a look at the declaration.
    for (const TMark& mark : marks)
        if (bytes.startsWith(mark.Start))
            return DecodesWithoutError(mark.Encoding, bytes) ? QString() : QString::fromLatin1(mark.Name);
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    const QString declared = DeclaredEncoding(text);
    // Text in one of the listed single-byte encodings is accepted without decoding. Other text
    // must decode as UTF-8, or the declared name is returned. Empty input passes as UTF-8.
    if (IsSingleByteEncoding(declared) || DecodesWithoutError(QStringConverter::Utf8, text))
        return {};
    return declared;
}

const TDeviceInfoRec& DefaultDeviceInfo() {
    static const TDeviceInfoRec Default;
    return Default;
}

// Assigning the whole record also resets fields added to it later.
void ClearDeviceInfo(TDeviceInfoRec& info) {
    info = DefaultDeviceInfo();
}

void ReadDeviceInfo(const TXMLBase& document, TDeviceInfoRec& info, std::int32_t defaultVersion) {
    ClearDeviceInfo(info);
    const IXMLNode root = document.DocumentElement();
    // A result of 0 means a match. With another root the record stays at its defaults, and the
    // caller gets no error.
    if (TXMLBase::MatchesNamedTag(root, GroupTag, D8ConfigRootName, true, true, true) != 0)
        return;
    ReadDeviceInfoGroups(root, info);
    // This must follow the reading of the groups, which fills the two version texts it converts.
    UpdateDeviceInfoConfigVersion(info, defaultVersion);
}

// Does not clear the record: for a product other than D8M the radio fields keep what they held,
// and ConfigVersion stays unchanged until UpdateDeviceInfoConfigVersion runs. ReadIdentification
// has to come first because it sets the ProductName tested below.
void ReadDeviceInfoGroups(const IXMLNode& root, TDeviceInfoRec& info) {
    info.ModelName.clear();
    ReadIdentification(root, info);
    ReadNetworking(root, info);
    if (info.ProductName == RadioProduct)
        ReadRadio(root, info);
    ReadDeviceInfoConfiguration(root, info);
}

void ReadDeviceInfoConfiguration(const IXMLNode& root, TDeviceInfoRec& info) {
    const IXMLNode group = FindGroup(root, QStringLiteral("Configuration"));
    info.VersionMajorText = TXMLBase::ReadItemValue(group, QStringLiteral("Version_major"));
    info.VersionMinorText = TXMLBase::ReadItemValue(group, QStringLiteral("Version_minor"));
    info.ConfigTypeText = TXMLBase::ReadItemValue(group, QStringLiteral("Type"));
}

void ReadDeviceInfoFromFile(TObject* owner, const QString& fileName, TDeviceInfoRec& info,
                            std::int32_t defaultVersion, QString* remarks) {
    const auto document = std::make_unique<TXMLConfig>(owner);
    // The mode, the closing of the file and the name are set before Load, which works with them.
    document->SetReadOnly(true);
    document->SetKeepFileOpen(false);
    document->SetFileName(fileName);
    document->Load();
    ReadDeviceInfo(*document, info, defaultVersion);
    if (!remarks)
        return;
    // The file is read a second time because the encoding check needs its raw bytes. If it cannot
    // be opened, the empty array gives no encoding remark, while repeated groups are still
    // reported. The old content of remarks is replaced.
    QFile file(fileName);
    *remarks = ConfigFileRemarks(fileName, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
                                 *document);
}

QString ConfigFileRemarks(const QString& fileName, const QByteArray& bytes, const TXMLBase& document) {
    QString remarks;
    QStringList repeated;
    RepeatedGroups(document.DocumentElement(), QString(), repeated);
    if (repeated.size() > MaxRemarkedGroups) {
        // The surplus is counted before the list is cut: 12 paths leave 10, and the tenth gets "
        // and 2 more".
        const qsizetype more = repeated.size() - MaxRemarkedGroups;
        repeated.resize(MaxRemarkedGroups);
        repeated.last() += QStringLiteral(" and %1 more").arg(more);
    }
    if (!repeated.isEmpty())
        remarks += "The configuration file \"" + fileName +
                   "\" holds groups more than once; only the first of each is read: " +
                   repeated.join(QStringLiteral(", ")) + "." + RemarkEnd;
    if (const QString encoding = InvalidTextEncoding(bytes); !encoding.isEmpty())
        remarks += "The text of the configuration file \"" + fileName + "\" is not valid " + encoding +
                   ", the encoding it is read in: the characters that are not are read as replacement "
                   "characters." +
                   RemarkEnd;
    return remarks;
}

// Joins two version texts into one number, or takes the default when both are empty. A default
// below 1 means that there is none. On false, word is left untouched.
bool ConfigVersionFromStrings(const QString& majorText, const QString& minorText, std::int32_t& word,
                              std::int32_t defaultVersion) {
    if (majorText.isEmpty() && minorText.isEmpty()) {
        if (defaultVersion < 1)
            return false;
        word = defaultVersion;
        return true;
    }
    std::int32_t major = 0;
    std::int32_t minor = 0;
    if (!TryStrToInt(majorText, major) || !TryStrToInt(minorText, minor))
        return false;
    // Each part keeps its low 8 bits, major above minor: "2" and "5" give 0x0205, or 517, and a
    // major of 258 counts as 2. The unsigned casts keep the shift well defined for negative
    // numbers.
    word = static_cast<std::int32_t>(((static_cast<std::uint32_t>(major) << 8) & 0xFF00u) |
                                     (static_cast<std::uint32_t>(minor) & 0xFFu));
    return true;
}

// When the texts give no version, ConfigVersion keeps its earlier value, so ConfigVersionValid has
// to be checked before it is used.
void UpdateDeviceInfoConfigVersion(TDeviceInfoRec& info, std::int32_t defaultVersion) {
    info.ConfigVersionValid = ConfigVersionFromStrings(info.VersionMajorText, info.VersionMinorText,
                                                       info.ConfigVersion, defaultVersion);
}

// Converts the texts anew and leaves the record alone, so a caller can apply a default other than
// the one used for ConfigVersion.
bool GetDeviceInfoConfigVersion(const TDeviceInfoRec& info, std::int32_t& word, std::int32_t defaultVersion) {
    return ConfigVersionFromStrings(info.VersionMajorText, info.VersionMinorText, word, defaultVersion);
}

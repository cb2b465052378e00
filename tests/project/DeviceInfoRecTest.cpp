/*
 * Checks how a module configuration file becomes a device info record. The readers reset the
 * record, accept the document only with the expected root, and then fill in what the file holds,
 * ending with a version word built from two texts and a default. Most tests therefore start from a
 * record with leftover values and compare the whole record, turned into text field by field, with
 * the defaults plus the expected changes. The last test covers the remarks a read can return about
 * bad encodings and repeated groups, which leave the file itself untouched.
 */
#include "project/DeviceInfoRec.h"
#include "common/Fixtures.h"

#include "foundation/VersionObj.h"
#include "foundation/XMLBase.h"
#include "objectmodel/BaseObject.h"
#include "platform/LockedFile.h"
#include "platform/XmlDom.h"

#include "ConfigFixtures.h"
#include "common/Raised.h"

#include <QFile>
#include <QStringEncoder>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every field as "name=value", in the record's order, so that a mismatch names the field.
QStringList Fields(const TDeviceInfoRec& r) {
    // The comparisons see only the fields listed here. A field added to the record needs a line
    // below and a new count in DefaultsAndClear, or a wrong value in it goes unnoticed.
    const auto n = [](std::int32_t value) { return QString::number(value); };
    return {"DeviceCode=" + r.DeviceCode,
            "GreetingText1=" + r.GreetingText1,
            "GreetingText2=" + r.GreetingText2,
            "ModelName=" + r.ModelName,
            "DeviceName=" + r.DeviceName,
            "Location=" + r.Location,
            "Description=" + r.Description,
            "Owner=" + r.Owner,
            "Contact=" + r.Contact,
            "SystemAddressText=" + r.SystemAddressText,
            "CfgVersion=" + r.CfgVersion,
            "IPAddress=" + r.IPAddress,
            "IPNetmask=" + r.IPNetmask,
            "ConfigTypeText=" + r.ConfigTypeText,
            "VersionMajorText=" + r.VersionMajorText,
            "VersionMinorText=" + r.VersionMinorText,
            "ConfigVersion=" + n(r.ConfigVersion),
            QStringLiteral("ConfigVersionValid=") + (r.ConfigVersionValid ? "true" : "false"),
            "Locale=" + r.Locale,
            "ProductName=" + r.ProductName,
            "Radio=" + r.Radio,
            "PreamblePeriod=" + n(r.PreamblePeriod),
            "Hopset=" + n(r.Hopset),
            "Encryption=" + n(r.Encryption),
            "EncryptionKey=" + r.EncryptionKey};
}

// Joined with line breaks, a failed comparison shows the two records as readable blocks of lines.
std::string Text(const QStringList& fields) {
    return fields.join('\n').toStdString();
}

// A record with values in the fields no file fills, to see the reader reset them.
TDeviceInfoRec Stale() {
    TDeviceInfoRec info;
    info.DeviceCode = QStringLiteral("0x2255");
    info.GreetingText1 = QStringLiteral("220-greeting");
    info.ModelName = QStringLiteral("D8M-900");
    info.ConfigVersion = 1;
    info.ConfigVersionValid = true;
    info.PreamblePeriod = 5;
    return info;
}

} // namespace

TEST(DeviceInfoRecTest, DefaultsAndClear) {
    const TDeviceInfoRec& defaults = DefaultDeviceInfo();
    // Pins the number of lines Fields produces, not the size of the record.
    EXPECT_EQ(Fields(defaults).size(), 25);
    // Period and hopset start at -1 while encryption starts at 0, so a number that was not read
    // looks different from field to field.
    EXPECT_EQ(defaults.PreamblePeriod, -1);
    EXPECT_EQ(defaults.Hopset, -1);
    EXPECT_EQ(defaults.Encryption, 0);
    EXPECT_EQ(defaults.ConfigVersion, 0);
    EXPECT_FALSE(defaults.ConfigVersionValid);
    TDeviceInfoRec info = Stale();
    ClearDeviceInfo(info);
    EXPECT_EQ(Fields(info), Fields(defaults));
}

TEST(DeviceInfoRecTest, ConfigVersionFromStrings) {
    struct TCase {
        const char* Major;
        const char* Minor;
        // Counts only when both texts are empty, and then only if it is above zero: 256 and 1 are
        // taken, 0 and -1 are refused. A single empty text fails whatever the default is.
        std::int32_t Default;
        bool Valid;
        std::int32_t Word; // expected word; 77 is the unchanged start value
    };
    // The word is the low byte of the major number times 256 plus the low byte of the minor
    // number. 1 and 3 give 256 + 3 = 259; 258 and 1 give 2 * 256 + 1 = 513, as 258 keeps only its
    // low byte 2; -1 and 0 give 0xFF00. Spaces before a number, a plus sign and the hexadecimal
    // prefixes $ and 0x are accepted, while a space after the number or a decimal point is not.
    const TCase cases[] = {
        {"1", "3", 256, true, 259},   {"1", "", 256, false, 77},    {"", "3", 256, false, 77},
        {"", "", 256, true, 256},     {"", "", 1, true, 1},         {"", "", -1, false, 77},
        {"", "", 0, false, 77},       {"258", "1", -1, true, 513},  {"1", "258", -1, true, 258},
        {"1 ", "1", 256, false, 77},  {" 1", "1", -1, true, 257},   {"1", " 1 ", 256, false, 77},
        {"$1", "0x3", -1, true, 259}, {"+1", "3", -1, true, 259},   {"-1", "0", -1, true, 0xFF00},
        {"1.0", "3", 256, false, 77}, {"one", "3", 256, false, 77}, {"0", "0", 256, true, 0},
    };
    for (const TCase& c : cases) {
        std::int32_t word = 77;
        const bool valid = ConfigVersionFromStrings(QString::fromLatin1(c.Major),
                                                    QString::fromLatin1(c.Minor), word, c.Default);
        // The result and the word are checked apart, because a failed call must leave the caller's
        // variable as it was.
        EXPECT_EQ(valid, c.Valid) << '"' << c.Major << "\" \"" << c.Minor << "\" " << c.Default;
        EXPECT_EQ(word, c.Word) << '"' << c.Major << "\" \"" << c.Minor << "\" " << c.Default;
    }
}

TEST(DeviceInfoRecTest, RecordVersionWord) {
    TDeviceInfoRec info;
    info.VersionMajorText = QStringLiteral("1");
    info.VersionMinorText = QStringLiteral("3");
    std::int32_t word = 0;
    EXPECT_TRUE(GetDeviceInfoConfigVersion(info, word, -1));
    // 259 is 0x0103, so the high byte gives the 1 and the low byte the 3.
    EXPECT_EQ(VersionWordToStr(std::uint16_t(word)), QStringLiteral("1.3"));
    EXPECT_EQ(info.ConfigVersion, 0); // the record itself is left alone
    // Unlike the getter above, this one stores the word and its valid flag in the record.
    UpdateDeviceInfoConfigVersion(info, -1);
    EXPECT_EQ(info.ConfigVersion, 259);
    EXPECT_TRUE(info.ConfigVersionValid);

    info.VersionMinorText.clear();
    // Major is still "1" and minor is now empty, so the default of 256 does not step in. The old
    // word 259 stays in the record and only the flag tells that it no longer holds, so the flag
    // has to be looked at before the number.
    UpdateDeviceInfoConfigVersion(info, 256);
    EXPECT_EQ(info.ConfigVersion, 259);
    EXPECT_FALSE(info.ConfigVersionValid);
    info.VersionMajorText.clear();
    // With both texts empty the default is used: 257 is 1 * 256 + 1, shown as 1.1.
    EXPECT_TRUE(GetDeviceInfoConfigVersion(info, word, 257));
    EXPECT_EQ(VersionWordToStr(std::uint16_t(word)), QStringLiteral("1.1"));
}

TEST(DeviceInfoRecTest, ReadDeviceInfoFromFixtures) {
    struct TCase {
        const char* File;
        std::int32_t Default;
        std::function<void(TDeviceInfoRec&)> Expect; // changes from the default record
    };
    // For these files the expected record is the plain default one, although 256 is passed as
    // default version. The version default is applied only after the root has been accepted.
    const auto rootNotRead = [](TDeviceInfoRec&) {};
    const TCase cases[] = {
        {"d8m-full.xml", -1,
         [](TDeviceInfoRec& r) {
             r.DeviceName = "Pump Station 4";
             r.Location = "North Ridge";
             r.Description = "Lift pumps";
             r.Owner = "Water Board";
             r.Contact = "J. Miller";
             r.SystemAddressText = "1234";
             r.CfgVersion = "2024-03-11 09:15:00";
             r.IPAddress = "10.1.2.3";
             r.IPNetmask = "255.255.0.0";
             r.ConfigTypeText = "D8";
             r.VersionMajorText = "1";
             r.VersionMinorText = "3";
             // Built from the two texts above, 1 * 256 + 3. The default of -1 passed for this file
             // plays no part.
             r.ConfigVersion = 259;
             r.ConfigVersionValid = true;
             r.Locale = "en_NZ";
             r.ProductName = "D8M";
             r.Radio = "869MHz";
             r.PreamblePeriod = 300;
             r.Hopset = 7;
             r.Encryption = 2;
             r.EncryptionKey = "00112233445566778899AABBCCDDEEFF";
         }},
        {"d8-with-radio.xml", -1, [](TDeviceInfoRec& r) { r.ProductName = "D8"; }},
        {"radio-bad-numbers.xml", -1, [](TDeviceInfoRec& r) { r.ProductName = "D8M"; }},
        {"radio-trimmed.xml", -1,
         [](TDeviceInfoRec& r) {
             r.ProductName = "D8M";
             r.PreamblePeriod = 12;
             // 65535 has to arrive as a positive number. Cut to a signed 16-bit value it would
             // become -1, which is the value of a hopset that was not read.
             r.Hopset = 65535;
             r.Encryption = 1;
         }},
        {"root-name-case.xml", 256, rootNotRead},
        {"root-tag-case.xml", 256, rootNotRead},
        {"root-element.xml", 256, rootNotRead},
        // CDATA before text, missing "val", second identification group, no version items
        {"values.xml", 256,
         [](TDeviceInfoRec& r) {
             r.DeviceName = "Pump <A> & B";
             // The file has no version items, so the default of 256 becomes a valid version. The
             // last row reads the same file with -1, and there the version stays 0 and invalid.
             r.ConfigVersion = 256;
             r.ConfigVersionValid = true;
         }},
        {"values.xml", -1, [](TDeviceInfoRec& r) { r.DeviceName = "Pump <A> & B"; }},
    };
    for (const TCase& c : cases) {
        TDeviceInfoRec expected = DefaultDeviceInfo();
        c.Expect(expected);
        // A fresh leftover record for each case: a field the reader forgets to reset shows up as a
        // difference from the defaults.
        TDeviceInfoRec info = Stale();
        ReadDeviceInfoFromFile(nullptr, ConfigFixture(c.File), info, c.Default);
        EXPECT_EQ(Text(Fields(info)), Text(Fields(expected))) << c.File << " " << c.Default;
    }
}

TEST(DeviceInfoRecTest, ReadDeviceInfoOfAnEmptyDocument) {
    // This document has nothing loaded. It is treated like a wrong root: the record is cleared,
    // and the default version of 256 is not applied.
    TXMLBase document(nullptr);
    TDeviceInfoRec info = Stale();
    ReadDeviceInfo(document, info, 256);
    EXPECT_EQ(Text(Fields(info)), Text(Fields(DefaultDeviceInfo())));
}

TEST(DeviceInfoRecTest, ReadDeviceInfoFromFileRaisesLoadErrorsAndReleasesTheFile) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.xml"));
    TDeviceInfoRec info = Stale();
    // RaisedText gives the exception's class and message as one text, so the prefix checks both
    // the kind of error and its wording.
    EXPECT_TRUE(RaisedText([&] {
                    ReadDeviceInfoFromFile(nullptr, missing, info, 256);
                }).startsWith(QStringLiteral("EFOpenError: Cannot open file")));
    // The failed open must not have created the file.
    EXPECT_FALSE(QFile::exists(missing));

    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    // The outer group is never closed, so the error comes from the parser, at a point where the
    // file has already been opened.
    WriteFileAtomically(broken, "<group name=\"D8Config\"><group></group>");
    EXPECT_TRUE(RaisedText([&] {
                    ReadDeviceInfoFromFile(nullptr, broken, info, 256);
                }).startsWith(QStringLiteral("EXmlDomError: ")));
    // Opening the file for reading and writing works only if the failed read has let go of it. The
    // same check follows below for a read that succeeds.
    EXPECT_NO_THROW(TLockedFile(broken, TLockedFile::ReadWrite));

    const QString good = dir.filePath(QStringLiteral("good.xml"));
    // A copy is used because the file is opened for writing afterwards, which should not happen to
    // the shared fixture.
    CopyTestFile(ConfigFixture("d8m-full.xml"), good);
    ReadDeviceInfoFromFile(nullptr, good, info, 256);
    EXPECT_EQ(info.ConfigVersion, 259);
    EXPECT_NO_THROW(TLockedFile(good, TLockedFile::ReadWrite));
}

TEST(DeviceInfoRecTest, InitXMLConfigFormatClearsTheProductName) {
    TXMLConfigFormat format;
    // Both fields get a value first, so that the reset is visible.
    format.ProductName = QStringLiteral("D8M");
    format.Version = 259;
    InitXMLConfigFormat(format);
    EXPECT_TRUE(format.ProductName.isEmpty());
    EXPECT_EQ(format.Version, 0);
}

TEST(DeviceInfoRecTest, RemarksNameWhatTheReadersPassOver) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("remarks.xml"));
    // The accented letter is the one character outside ASCII, and it tells the encodings apart:
    // byte E9 in Latin-1 and windows-1252, C3 A9 in UTF-8, E9 00 in little-endian UTF-16.
    const QString body = QStringLiteral("<group name=\"D8Config\"><group name=\"identification\"><item "
                                        "name=\"DeviceName\"><val>Caf\u00e9</val></item></group></group>");
    const auto utf16 = [&](bool bom, const QString& text) {
        QStringEncoder encoder(QStringConverter::Utf16LE,
                               bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + text));
    };
    QByteArray loneSurrogate = utf16(true, body);
    // Swaps the accented letter for the code unit D800, a high surrogate that needs a partner but
    // is followed by a plain "<". The lengths are given because the byte strings contain a zero,
    // at which a plain C string would end.
    loneSurrogate.replace(QByteArray("\xE9\x00", 2), QByteArray("\x00\xD8", 2));
    // Group paths start below the root group, and inner repeats come before outer ones. In the
    // last case b stands twice inside the first a, giving "a/b (2 times)", and a stands three
    // times below the root, giving "a (3 times)"; c occurs once and is not named.
    const QString groups = "The configuration file \"" + path +
                           "\" holds groups more than once; only the first of each is read: ";
    const auto invalid = [&](const char* encoding) {
        return "The text of the configuration file \"" + path + "\" is not valid " + QLatin1String(encoding) +
               ", the encoding it is read in: the characters that are not are read as replacement "
               "characters.\r\n\r\n";
    };
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Remarks;
    };
    // Sound files give no remark, with or without a byte order mark. Latin-1 bytes fail as UTF-8
    // because E9 would have to be followed by continuation bytes and "<" is none. A file without
    // declaration or mark is judged as UTF-8 too.
    const TCase cases[] = {
        {"sound UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body.toUtf8(), QString()},
        {"sound UTF-8 with its mark", "\xEF\xBB\xBF" + body.toUtf8(), QString()},
        {"sound UTF-16", utf16(true, body), QString()},
        {"sound UTF-16 without a mark", utf16(false, body), QString()},
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body.toLatin1(), QString()},
        {"Latin-1 bytes declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body.toLatin1(),
         invalid("UTF-8")},
        {"Latin-1 bytes without a declaration", body.toLatin1(), invalid("UTF-8")},
        {"a lone surrogate in UTF-16", loneSurrogate, invalid("UTF-16")},
        {"repeats at two levels",
         QByteArray(
             "<group name=\"D8Config\"><group name=\"a\"><group name=\"b\"/><group name=\"b\"/></group>"
             "<group name=\"a\"/><group name=\"c\"/><group name=\"a\"/></group>"),
         groups + "a/b (2 times), a (3 times).\r\n\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFileAtomically(path, c.Bytes);
        TDeviceInfoRec info;
        // Declared inside the loop, so that a remark from one case cannot be taken for the result
        // of the next.
        QString remarks;
        ReadDeviceInfoFromFile(nullptr, path, info, 256, &remarks);
        EXPECT_EQ(remarks, c.Remarks);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.Bytes) << "the file is as it was";
    }
}

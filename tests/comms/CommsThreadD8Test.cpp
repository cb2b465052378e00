/*
 * Runs the D8 read and write threads against a simulated module over local telnet and FTP, then
 * checks the module's transcript, the thread's status and title, the message boxes and the stored
 * file. The fixture starts the module, makes a D8M unit and hands out threads that work on one
 * shared stream, so a test sets LoginParams and opens Stream before it runs one. TTestD8Thread
 * replaces the unit's parse and merge with steps that log, and UnitSteps brings the real ones back
 * for the round trips. Transcript and box list grow during a test, so tests with several cases
 * compare counts or clear the list between runs.
 */
#include "comms/CommsThreadD8.h"

#include "ProjectFixtures.h"
#include "ThreadTestSupport.h"
#include "comms/DeviceConversation.h"
#include "comms/support/SimulatedD8Module.h"
#include "project/UnitClassD8.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"

#include <QBuffer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The module's file, as the simulated module names it.
const QString& ConfigFile = DeviceConversation::ConfigFileName;
// The start of a transcript line for one query; with a path appended it is the whole line, such as
// "telnet: cfg read D8Config.Radio.Encryption".
const QString Cfg = QStringLiteral("telnet: cfg read D8Config.");
// The first query of the sequence, without the "telnet: " mark, as the list of held commands takes
// it.
const QString ModelCommand = QStringLiteral("cfg read D8Config.webpage.MODEL_NAME");
// This text and the two below are compared with the thread's boxes character by character.
const QString ReconfigurationError = QStringLiteral("Error encounted executing the product reconfiguration.");
// Expected after "User abort" and a line break when a write is cancelled after the module has
// taken the STOR command.
const QString IncompleteUpload = QStringLiteral(
    "The module's configuration file may now be incomplete. Do not reset the module: run Program "
    "Unit again, which offers to write the unit's whole configuration in its place.");
const QString ReadQuestion =
    QStringLiteral("Error reading the modules configuration file!\r\n\r\nIgnore and continue?");

using TSettingsChange = std::function<void(SimulatedD8Settings&)>;

// The unit's reading and merge of the downloaded file, as the tests need them: the read logs, the merge
// writes the unit's device name into the file (a new document when the file is empty).
class TTestD8Thread : public TCommsThreadD8 {
public:
    // Stops the worker while this class's overrides and FileLog still exist. Left to the base
    // destructor, a running worker could reach members that are already gone.
    ~TTestD8Thread() override { StopAndWait(); }

    // One line per logged step with the format version or the stream size, so a test sees that the
    // step ran and on what.
    QStringList FileLog;
    // The unit's own reading and merge.
    bool UnitSteps = false;

protected:
    bool ParseDownloadedConfiguration(TUnit& unit, const TXMLConfigFormat& format) override {
        if (UnitSteps)
            return TCommsThreadD8::ParseDownloadedConfiguration(unit, format);
        // The simulated module's default settings give "parse 259". Returning true lets the thread
        // go on to its end although the unit has read nothing.
        FileLog.append(QStringLiteral("parse %1").arg(format.Version));
        return true;
    }
    bool MergeIntoDownloadedConfiguration(TUnit& unit, const TXMLConfigFormat& format) override {
        if (UnitSteps)
            return TCommsThreadD8::MergeIntoDownloadedConfiguration(unit, format);
        // The cast relies on the fixture passing a QBuffer as the thread's stream.
        auto* stream = qobject_cast<QBuffer*>(Stream());
        // Logged before the edit, so the number is the size of the downloaded file; "merge 0"
        // means that nothing was downloaded.
        FileLog.append(QStringLiteral("merge %1").arg(stream->size()));
        // A reference to the buffer's own bytes, so the changes below land in the stream that the
        // thread stores next.
        QByteArray& data = stream->buffer();
        // The new document carries the same device name as the module's file, so the replacement
        // below works for both. It has no EncryptionKey item, by which a test can tell it from a
        // merged file.
        if (data.isEmpty())
            data = QByteArrayLiteral("<group name=\"D8Config\">\n  <group name=\"identification\">\n"
                                     "    <item name=\"DeviceName\"><val>Pump Station 4</val></item>\n"
                                     "  </group>\n</group>\n");
        // The mark the tests look for: "Pump Station 4" becomes the unit's name, "Tank Farm 9" in
        // this fixture.
        data.replace("Pump Station 4", unit.Name().toUtf8());
        return true;
    }
};

// What one run left behind. Boxes holds the texts of the requests made during that run, not those
// of earlier ones.
struct TRun {
    int Status = -1;
    QString Title;
    QStringList Boxes;
};

// A D8M unit of a project made from the shipped definitions, and the simulated module.
class CommsThreadD8Test : public ProjectTest {
protected:
    // The unit's name differs from the one in the module's file, so a stored file shows whether
    // the merge took place.
    void SetUp() override {
        ASSERT_TRUE(Module.Start());
        FProject = NewProject(QStringLiteral("D8"));
        Unit = NewUnit(QStringLiteral("D8M"));
        Unit->SetName(QStringLiteral("Tank Farm 9"));
    }

    // The unit is created as a D8M whatever the argument; product changes its product name alone.
    // NewUnit("Z8UZ") is thus a D8M unit that calls itself a Z8UZ.
    std::unique_ptr<TUnitBase> NewUnit(const QString& product) {
        std::unique_ptr<TUnitBase> unit = FProject->Units()->CreateUnit(QStringLiteral("D8M"));
        unit->SetProductNameID(product);
        return unit;
    }

    // The ports come from the running module, so this is of use once SetUp has started it. A test
    // that needs a wrong password changes its copy in LoginParams.
    TLoginParams Params() const {
        TLoginParams params;
        params.TelnetHost = LocalHost;
        params.FTPHost = LocalHost;
        params.TelnetPort = Module.TelnetPort();
        params.FTPPort = Module.FtpPort();
        params.UserName = QStringLiteral("vade");
        params.Password = QStringLiteral("vade");
        return params;
    }

    // Starts from fresh settings at each call, so nothing of an earlier case carries over. An
    // empty change gives the module its defaults.
    void Use(const TSettingsChange& change) {
        SimulatedD8Settings settings;
        if (change)
            change(settings);
        Module.SetSettings(settings);
    }

    // The thread gets plain pointers to the fixture's unit and stream, which must outlive it. A
    // null source unit stands for a unit made from a device, whose product is not compared.
    std::unique_ptr<TTestD8Thread> Reader(TUnitBase* sourceUnit = nullptr) {
        auto thread = std::make_unique<TTestD8Thread>();
        thread->CreateForRead(nullptr, nullptr, Unit.get(), sourceUnit, &Stream, ConfigFile, LoginParams);
        return thread;
    }
    std::unique_ptr<TTestD8Thread> Writer() {
        auto thread = std::make_unique<TTestD8Thread>();
        thread->CreateForWrite(nullptr, nullptr, Unit.get(), &Stream, ConfigFile, LoginParams);
        return thread;
    }

    TRun Run(TTestD8Thread& thread) {
        // Remembers the length of the request list, so that mid() below gives the new boxes alone:
        // with 2 before the run and 3 after it, mid(2) holds the one that was added.
        const qsizetype asked = FUi.Requests().size();
        // ASSERT cannot be used in a function that returns a value, so a thread that does not end
        // marks the test as failed and the run is still reported.
        EXPECT_TRUE(RunToEnd(thread));
        TRun run{thread.Status(), thread.GetStatusTitle(), {}};
        for (const auto& request : FUi.Requests().mid(asked))
            run.Boxes.append(request.Text);
        return run;
    }

    // The module's transcript of the sequence: queries, probes, change-over, resets and FTP commands.
    QStringList Commands() const {
        // Login lines of the telnet session fall through the filter. The "disconnected" lines are
        // dropped by name, because the FTP one would pass the "ftp: " prefix and end up in the
        // compared sequence.
        QStringList lines;
        for (const QString& line : Module.Transcript())
            if ((line.startsWith(Cfg) || line.startsWith(QLatin1String("ftp: ")) ||
                 line.startsWith(QLatin1String("telnet: ls")) ||
                 line.startsWith(QLatin1String("telnet: /")) ||
                 line.startsWith(QLatin1String("telnet: reset")) ||
                 line.startsWith(QLatin1String("telnet: reboot"))) &&
                !line.endsWith(QLatin1String("disconnected")))
                lines.append(line);
        return lines;
    }
    // The unit written into the module by the write sequence with the unit's own merge.
    void ProgramTheUnit() {
        // Sets the login and opens the stream itself, so the calling test need not. The ASSERT
        // below leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        LoginParams = Params();
        Stream.open(QIODevice::ReadWrite);
        auto writer = Writer();
        writer->UnitSteps = true;
        ASSERT_EQ(Run(*writer).Status, tsFinished);
    }
    // The buffer is closed first because setData does nothing on an open QBuffer. Opening it again
    // puts the position back to the start.
    void EmptyStream() {
        Stream.close();
        Stream.setData(QByteArray());
        Stream.open(QIODevice::ReadWrite);
    }
    // A new unit read from the module by the read sequence with the unit's own parse; the identity read.
    TDeviceInfoRec ReadIntoNewUnit() {
        // The assignment frees the previous unit, so no thread may still be working on it. The new
        // one has no name set, which leaves the module as the source of what the read brings.
        Unit = NewUnit(QStringLiteral("D8M"));
        EmptyStream();
        auto reader = Reader();
        reader->UnitSteps = true;
        EXPECT_EQ(Run(*reader).Status, tsFinished);
        return reader->GetDeviceInfo();
    }
    bool InTranscript(const QString& text) const {
        for (const QString& line : Module.Transcript())
            if (line.contains(text))
                return true;
        return false;
    }
    // Counts whole lines that are equal, whereas InTranscript accepts a part of a line.
    int Count(const QString& line) const { return Module.Transcript().count(line); }
    // The module may note a closed connection after the thread has ended, so this waits while
    // events are processed. Telnet must have closed exactly once more than before, FTP once more
    // if it was used: with 3 FTP closes before and usedFtp false the count must still be 3.
    bool BothClosed(int telnetBefore, int ftpBefore, bool usedFtp) {
        return ProcessEventsUntil([&] {
            return Count(QStringLiteral("telnet: disconnected")) == telnetBefore + 1 &&
                   Count(QStringLiteral("ftp: disconnected")) == ftpBefore + (usedFtp ? 1 : 0);
        });
    }

    // Members are destroyed in reverse order, so the unit goes before the project that made it,
    // and the module goes last.
    SimulatedD8Module Module;
    std::unique_ptr<TProject> FProject;
    std::unique_ptr<TUnitBase> Unit;
    QBuffer Stream;
    TLoginParams LoginParams;
};

// Turns item paths into the transcript lines of their queries and keeps their order.
QStringList CfgReads(std::initializer_list<const char*> paths) {
    QStringList lines;
    for (const char* path : paths)
        lines.append(Cfg + QString::fromLatin1(path));
    return lines;
}

// The fifteen queries that open a read and a write alike. Tests compare the list as a whole, so a
// query added, dropped or moved in the thread must be changed here too.
const QStringList D8MQuery =
    CfgReads({"webpage.MODEL_NAME", "identification.ProductName", "Configuration.Type",
              "identification.CfgVersion", "Radio.Transmit.Hopset", "Radio.PreamblePeriod",
              "identification.Radio", "Radio.Encryption", "Radio.EncryptionKey",
              "Configuration.Version_major", "Configuration.Version_minor", "identification.DeviceName",
              "identification.Locale", "networking.er0.SystemAddress", "networking.er0.IP_Address"});

// The transcript masks the password. The list stops at RETR without a QUIT, because a write goes
// on to store over the same connection.
const QStringList FtpRead{QStringLiteral("ftp: USER vade"), QStringLiteral("ftp: PASS ****"),
                          QStringLiteral("ftp: TYPE I"),    QStringLiteral("ftp: SIZE ") + ConfigFile,
                          QStringLiteral("ftp: PASV"),      QStringLiteral("ftp: RETR ") + ConfigFile};

} // namespace

// CheckConfigType gets the type in the module's file, the attached product, the unit's product and
// whether the unit is new; true means that they do not fit. A Z8UZ with type "D8" and no unit
// product shows the weight of the flag: refused for an existing unit, accepted for a new one.
TEST(CommsThreadD8Types, TheConfigurationTypeDecidesWhichProductsFit) {
    struct TCase {
        const char* Type;
        const char* Device;
        const char* UnitProduct;
        bool NewUnit;
        bool Incompatible;
        // The product that the refusal quotes. Null marks the unrecognised type, which has texts
        // of its own; a fitting case leaves it empty and it is not looked at.
        const char* Status;
    };
    // Ends with an open quote; the check adds the product and the closing quote, giving 'Z8UZ' at
    // the end of the text.
    const QString otherDevice = QStringLiteral("Configuration compatibility ... this device is a '");
    for (const TCase& c : {
             TCase{"D8", "D8M", "D8M", false, false, ""},
             TCase{"D8", "Z8UZ", "D8M", false, true, "Z8UZ"},
             TCase{"D8", "D8M", "", false, false, ""},
             TCase{"D8", "Z8UZ", "", false, true, "Z8UZ"},
             TCase{"D8", "Z8UZ", "", true, false, ""},
             TCase{"D8", "V8A", "V8A", false, false, ""},
             TCase{"Z8UZ", "Z8UZ", "Z8UZ", false, false, ""},
             TCase{"Z8UZ", "Z8UZ", "", true, true, "Z8UZ"},
             TCase{"Z8UZ", "D8M", "Z8UZ", false, true, "D8M"},
             TCase{"X1", "D8M", "D8M", true, true, nullptr},
         }) {
        SCOPED_TRACE(std::string(c.Type) + "/" + c.Device + "/" + c.UnitProduct);
        QString status;
        QString box;
        EXPECT_EQ(TCommsThreadD8::CheckConfigType(QString::fromLatin1(c.Type), QString::fromLatin1(c.Device),
                                                  QString::fromLatin1(c.UnitProduct), c.NewUnit, status, box),
                  c.Incompatible);
        // The two texts matter for a refusal alone.
        if (!c.Incompatible)
            continue;
        if (c.Status) {
            EXPECT_EQ(status, otherDevice + QString::fromLatin1(c.Status) + QLatin1Char('\''));
            EXPECT_EQ(box, QStringLiteral("This module has a different configuration Type!"));
        } else {
            EXPECT_EQ(status, QStringLiteral("Unkown Device Attached"));
            EXPECT_EQ(box, QStringLiteral("This is not a recognised configuration file type."));
        }
    }
}

TEST_F(CommsThreadD8Test, AD8MReadQueriesInOrderReadsTheFileAndDoesNotReset) {
    LoginParams = Params();
    QStringList details;
    auto thread = Reader();
    // The callback gathers one detail text per query and an empty one at the end: 15 queries give
    // the 16 entries expected below.
    thread->SetOnDetail([&](TThreadBase* t) { details.append(t->GetDetailText()); });
    Stream.open(QIODevice::ReadWrite);
    const TRun run = Run(*thread);
    EXPECT_EQ(run.Status, tsFinished);
    EXPECT_EQ(run.Title, QStringLiteral("Finished"));
    EXPECT_TRUE(run.Boxes.isEmpty());
    // Equality of the whole list also shows that QUIT follows the download directly and that no
    // reset is sent.
    EXPECT_EQ(Commands(), D8MQuery + FtpRead + QStringList{QStringLiteral("ftp: QUIT")});
    EXPECT_EQ(details, (QStringList{"Model", "Device Type", "Device Type", "Configuration Version",
                                    "Device Type - Mesh Hopset", "Device Type - Mesh Preamble",
                                    "Device Type - Mesh Radio Type", "Device Type - Encryption Mode",
                                    "Device Type - Encryption Key", "Conf Version", "Conf Version",
                                    "Device name", "Locale", "System Address", "Radio IP Address", ""}));
    // The logging parse leaves the stream alone, so it must still hold the module's file byte for
    // byte.
    EXPECT_EQ(Stream.data(), SimulatedD8ConfigFile());
    EXPECT_EQ(thread->FileLog, QStringList{QStringLiteral("parse 259")});
    EXPECT_TRUE(thread->ParseStarted());
    const TDeviceInfoRec info = thread->GetDeviceInfo();
    // The simulated module's default answers. Hopset, preamble and encryption come over telnet as
    // text and are integers here.
    EXPECT_EQ(info.ModelName, QStringLiteral("638R-2"));
    EXPECT_EQ(info.Hopset, 7);
    EXPECT_EQ(info.PreamblePeriod, 40);
    EXPECT_EQ(info.Encryption, 1);
    EXPECT_EQ(info.DeviceName, QStringLiteral("Pump Station 4"));
    EXPECT_EQ(info.IPAddress, QStringLiteral("10.1.1.12"));
    // The same version that the parse step logged above.
    EXPECT_EQ(thread->ConfigFormatVersion(), 259);
    EXPECT_FALSE(thread->ResetSent());
}

// A write begins like a read: it queries the module and downloads its file, then merges the unit
// into that file and uploads the result.
TEST_F(CommsThreadD8Test, AD8MWriteStoresTheMergedFileOnTheSameConnectionAndResets) {
    LoginParams = Params();
    Stream.open(QIODevice::ReadWrite);
    auto thread = Writer();
    const TRun run = Run(*thread);
    EXPECT_EQ(run.Status, tsFinished);
    EXPECT_EQ(run.Title, QStringLiteral("Finished"));
    EXPECT_TRUE(run.Boxes.isEmpty());
    // Built after the run, since the upload line carries the size of the file as stored. There is
    // no second USER or PASS, so the store used the open connection, and the reset comes after the
    // upload and the QUIT.
    const QStringList store{
        QStringLiteral("ftp: PASV"), QStringLiteral("ftp: STOR ") + ConfigFile,
        QStringLiteral("ftp: upload %1 %2").arg(ConfigFile).arg(Module.File(ConfigFile).size()),
        QStringLiteral("ftp: QUIT"), QStringLiteral("telnet: reset")};
    EXPECT_EQ(Commands(), D8MQuery + FtpRead + store);
    const QByteArray stored = Module.File(ConfigFile);
    // The new name proves the merge. The EncryptionKey, which the logging merge does not touch,
    // proves that the module's own items were kept.
    EXPECT_TRUE(stored.contains("Tank Farm 9"));
    EXPECT_TRUE(stored.contains("EncryptionKey"));
    // The merge worked on the complete downloaded file, not on an empty stream.
    EXPECT_EQ(thread->FileLog, QStringList{QStringLiteral("merge %1").arg(SimulatedD8ConfigFile().size())});
    EXPECT_TRUE(thread->ResetResult());
}

// Takes the thread through modules it must turn down and, for contrast, some it must accept. The
// refused ones end before an FTP login, the accepted ones go on to download the file.
TEST_F(CommsThreadD8Test, RefusedModulesEndWithTheirStatusAndBox) {
    struct TCase {
        const char* Name;
        TSettingsChange Change;
        bool VESKADisabled;
        int Status;
        QString Title;
        QStringList Boxes;
        bool UsesFtp;
    };
    // Makes a change that overrides one query answer. The inner lambda copies the two pointers,
    // which stay valid because they point at string literals.
    const auto cfg = [](const char* path, const char* value) {
        return [=](SimulatedD8Settings& s) {
            s.CfgOverrides.insert(QString::fromLatin1(path), QString::fromLatin1(value));
        };
    };
    // The V8A appears twice with the same answers; the VESKADisabled flag alone decides between
    // refusal and a finished read.
    const TCase cases[] = {
        {"command not found",
         [](SimulatedD8Settings& s) { s.CfgAvailable = false; },
         true,
         tsFailed,
         QStringLiteral("Unkown Device Attached"),
         {},
         false},
        {"Z8UZ of an unknown type",
         [&](SimulatedD8Settings& s) {
             // Both overrides are applied to the same settings, as this case needs a known product
             // together with an unknown type.
             cfg("identification.ProductName", "Z8UZ")(s);
             cfg("Configuration.Type", "Q")(s);
         },
         true,
         tsFailed,
         QStringLiteral("Unkown Device Attached"),
         {},
         false},
        {"V8A refused",
         cfg("identification.ProductName", "V8A"),
         true,
         tsFailed,
         QStringLiteral("Device compatibility ... VESKA Not supported"),
         {QStringLiteral("VESKA modules are not supported in this version of configuration software!")},
         false},
        {"V8A loaded",
         cfg("identification.ProductName", "V8A"),
         false,
         tsFinished,
         QStringLiteral("Finished"),
         {},
         true},
        {"Z8UZ",
         [&](SimulatedD8Settings& s) {
             // Product and type agree here, which is what separates this case from the refused
             // Z8UZ above.
             cfg("identification.ProductName", "Z8UZ")(s);
             cfg("Configuration.Type", "Z8UZ")(s);
         },
         true,
         tsFinished,
         QStringLiteral("Finished"),
         {},
         true},
        {"another product",
         cfg("identification.ProductName", "Q9"),
         true,
         tsFailed,
         QStringLiteral("Device compatibility ... this device type is not supported"),
         {QStringLiteral("This module type is not compatible with this configuration software!")},
         false},
        {"version not a number",
         cfg("Configuration.Version_major", "x"),
         true,
         tsFailed,
         QStringLiteral("Module configuration version number error"),
         {},
         false},
        {"versions trimmed",
         cfg("Configuration.Version_major", " 1 "),
         true,
         tsFinished,
         QStringLiteral("Finished"),
         {},
         true},
    };
    LoginParams = Params();
    Stream.open(QIODevice::ReadWrite);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(c.Change);
        // The transcript still holds the logins of earlier cases, so a login of this run shows as
        // a higher count.
        const int ftpBefore = Count(QStringLiteral("ftp: USER vade"));
        auto thread = Reader();
        // Set before Run, which starts the thread.
        thread->SetVESKASupportDisabled(c.VESKADisabled);
        const TRun run = Run(*thread);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Title, c.Title);
        EXPECT_EQ(run.Boxes, c.Boxes);
        EXPECT_EQ(Count(QStringLiteral("ftp: USER vade")) > ftpBefore, c.UsesFtp);
    }
}

TEST_F(CommsThreadD8Test, TheVersionWordDefaultsTo256AndAWrongPasswordIsALoginFailure) {
    LoginParams = Params();
    Stream.open(QIODevice::ReadWrite);
    // Both version items answer with an empty text. That counts as the default version 256, while
    // the "x" in the test above is an error.
    Use([](SimulatedD8Settings& s) {
        s.CfgOverrides.insert(QStringLiteral("Configuration.Version_major"), QString());
        s.CfgOverrides.insert(QStringLiteral("Configuration.Version_minor"), QString());
    });
    auto thread = Reader();
    EXPECT_EQ(Run(*thread).Status, tsFinished);
    EXPECT_EQ(thread->ConfigFormatVersion(), 256);

    // This count must stand still during the refused login, which shows that no query is sent to a
    // module that has not let the user in.
    const qsizetype queries = Module.Transcript().filter(QStringLiteral("cfg read")).size();
    LoginParams.Password = QStringLiteral("wrong");
    auto refused = Reader();
    const TRun run = Run(*refused);
    EXPECT_EQ(run.Status, tsFailed);
    EXPECT_EQ(run.Title, QStringLiteral("Login Failure"));
    EXPECT_EQ(Module.Transcript().filter(QStringLiteral("cfg read")).size(), queries);
}

// The hopset is read as an integer, so the answer "abc" cannot be used. The run ends with the
// status and title of the step it was in, and one box shows the message.
TEST_F(CommsThreadD8Test, ANonNumberForAnIntegerItemEndsTheThreadAsItStood) {
    LoginParams = Params();
    Stream.open(QIODevice::ReadWrite);
    Use([](SimulatedD8Settings& s) {
        s.CfgOverrides.insert(QStringLiteral("Radio.Transmit.Hopset"), "abc");
    });
    auto thread = Reader();
    const TRun run = Run(*thread);
    EXPECT_EQ(run.Status, tsRunning);
    EXPECT_EQ(run.Title, QStringLiteral("Querying device"));
    // ASSERT and not EXPECT, because first() below needs an entry in the list.
    ASSERT_EQ(run.Boxes.size(), 1);
    EXPECT_TRUE(run.Boxes.first().contains(QStringLiteral("abc")));
    // The preamble is the query right after the hopset, so its absence shows that the sequence
    // stopped there.
    EXPECT_FALSE(InTranscript(Cfg + QStringLiteral("Radio.PreamblePeriod")));
    // The connection must be closed even though the sequence was left early.
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: disconnected"), GenerousMs));
}

TEST_F(CommsThreadD8Test, TheTypeCheckComparesTheSourceUnitOfARead) {
    LoginParams = Params();
    Stream.open(QIODevice::ReadWrite);
    // The module presents itself as a D8M, so a source unit with the product Z8UZ does not match
    // it.
    const std::unique_ptr<TUnitBase> source = NewUnit(QStringLiteral("Z8UZ"));
    auto refused = Reader(source.get());
    const TRun run = Run(*refused);
    EXPECT_EQ(run.Status, tsFailed);
    // The status names the attached device by its display name, not the source unit.
    EXPECT_EQ(run.Title, QStringLiteral("Configuration compatibility ... this device is a '") +
                             ModuleTypeDisplayName(QStringLiteral("D8M")) + QLatin1Char('\''));
    EXPECT_EQ(run.Boxes, QStringList{QStringLiteral("This module has a different configuration Type!")});
    // A unit made from a device has no source unit: its own product is not compared.
    Unit->SetProductNameID(QStringLiteral("Z8UZ"));
    auto fromDevice = Reader();
    EXPECT_EQ(Run(*fromDevice).Status, tsFinished);
}

// A module that reports the product "D8" is offered a change-over to D8M. None of the cases
// reaches FTP: a successful change-over ends the run too, and a reset is sent just where the
// module's answer names a command for it.
TEST_F(CommsThreadD8Test, AD8ModuleIsChangedOverWhenTheUserAgrees) {
    struct TCase {
        const char* Name;
        bool Tool2;
        const char* Answer;
        int Choice;
        int Status;
        QString Title;
        // The transcript line of the reset that the case expects; empty when none may be sent.
        QString Sent;
    };
    // The common start of the titles for both cases in which the module answers OK.
    const QString done = QStringLiteral("'Product Reconfiguration' - successfull\r\n");
    const TCase cases[] = {
        {"OK: without a reset command", true, "OK:", mrOk, tsFailed,
         done + QStringLiteral(
                    "There may be an issue with this module. \r\nIf the problem persists consider doing "
                    "a product reconfiguration or factory default reset from the webpages."),
         QString()},
        {"OK, with a reset command", true, "OK,reboot:", mrOk, tsRunning,
         done + QStringLiteral("Reset in progress - Try again later"), QStringLiteral("telnet: reboot")},
        {"ERROR", true, "ERROR: x", mrOk, tsFailed,
         QStringLiteral("'Product Reconfiguration' - failed\r\n(ERROR: x)\r\nConsider using the System Tools "
                        "webpage to do a 'Product Reconfiguration' if the problem persists."),
         QString()},
        {"Cancel in the question", true, "OK:", mrCancel, tsFailed, QStringLiteral("Task aborted"),
         QString()},
        {"no second-generation tool", false, "OK:", mrOk, tsFailed,
         QStringLiteral("Connected Device - Not compatable. Please use the System Tools webpage to do a "
                        "'Product Reconfiguration'"),
         QString()},
    };
    LoginParams = Params();
    Stream.open(QIODevice::ReadWrite);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The settings offer "reboot" in each case, so whether it is sent depends on the module's
        // answer and not on the setup.
        Use([&](SimulatedD8Settings& s) {
            s.CfgOverrides.insert(QStringLiteral("identification.ProductName"), QStringLiteral("D8"));
            s.HasFactoryTool2 = c.Tool2;
            s.ChangeOverAnswer = QString::fromLatin1(c.Answer);
            s.ResetCommand = QStringLiteral("reboot");
        });
        // Both words are counted together, so a reset sent under either name would be noticed.
        const int resets = Count(QStringLiteral("telnet: reset")) + Count(QStringLiteral("telnet: reboot"));
        const int changeOvers = Count(QStringLiteral("telnet: /bin/factory_set_product_2 D8M"));
        // Queued before the run, because the thread asks its question while it is running.
        FUi.QueueResult(c.Choice);
        auto thread = Reader();
        const TRun run = Run(*thread);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Title, c.Title);
        EXPECT_EQ(Count(QStringLiteral("telnet: reset")) + Count(QStringLiteral("telnet: reboot")),
                  resets + (c.Sent.isEmpty() ? 0 : 1));
        if (!c.Sent.isEmpty()) {
            // Counts over the whole test and not just this run: a single case expects the reboot.
            EXPECT_EQ(Count(c.Sent), 1);
        }
        ASSERT_FALSE(run.Boxes.isEmpty());
        const bool asked = c.Tool2;
        const bool changedOver = asked && c.Choice == mrOk;
        // The bool adds 0 or 1, so the command must have gone out once more when the user agreed
        // and not at all otherwise.
        EXPECT_EQ(Count(QStringLiteral("telnet: /bin/factory_set_product_2 D8M")), changeOvers + changedOver);
        EXPECT_EQ(thread->ChangeOverTool2(), c.Tool2);
        // Done takes both the sent command and an answer that starts with OK; "ERROR: x" leaves it
        // false.
        EXPECT_EQ(thread->ChangeOverDone(), changedOver && QString::fromLatin1(c.Answer).startsWith("OK"));
        EXPECT_FALSE(InTranscript(QStringLiteral("ftp: USER")));
        // Holds for "ERROR: x" and also for "OK:", where the module changed over but named no
        // reset command.
        if (changedOver && c.Status == tsFailed) {
            EXPECT_EQ(run.Boxes.last(), ReconfigurationError);
        }
        if (!c.Tool2) {
            EXPECT_EQ(run.Boxes.last(),
                      QStringLiteral("This module is not compatable with configurations in this "
                                     "system!\r\n\r\n  Please use the System Tools webpage to "
                                     "do a 'Product Reconfiguration'"));
        }
        // The first box is the question itself, so the user learns of the reset before agreeing to
        // it.
        if (c.Tool2) {
            EXPECT_TRUE(run.Boxes.first().contains(QStringLiteral("  A module RESET will be enforced!")));
        }
    }
}

// A reset may follow a stored file alone. The one case that finishes must show exactly one reset
// more than before, the failing ones none.
TEST_F(CommsThreadD8Test, AWriteWhoseFileIsMissingOrWhoseUploadFailsDoesNotReset) {
    struct TCase {
        const char* Name;
        TSettingsChange Change;
        // Queued in each case, but the two STOR cases expect no box, so there it has no question
        // to answer.
        int Choice;
        int Status;
        QString Title;
        bool Stored;
        QStringList Boxes;
    };
    const TCase cases[] = {
        {"SIZE 550, Yes",
         [](SimulatedD8Settings& s) { s.ReplyCodes.insert(QStringLiteral("SIZE"), 550); },
         mrYes,
         tsFinished,
         QStringLiteral("Finished"),
         true,
         {ReadQuestion}},
        {"SIZE 550, Cancel",
         [](SimulatedD8Settings& s) { s.ReplyCodes.insert(QStringLiteral("SIZE"), 550); },
         mrCancel,
         tsFailed,
         QStringLiteral("Read configuration file - Failed - (550 "),
         false,
         {ReadQuestion}},
        {"STOR 553",
         [](SimulatedD8Settings& s) { s.ReplyCodes.insert(QStringLiteral("STOR"), 553); },
         mrOk,
         tsFailed,
         QStringLiteral("Upload Failed - (553 "),
         false,
         {}},
        // USER, PASS, TYPE, SIZE, PASV and RETR, then the PASV of the store.
        {"drop before STOR",
         [](SimulatedD8Settings& s) { s.FtpDropAfterCommand = 7; },
         mrOk,
         tsFailed,
         QStringLiteral("Upload Failed - ("),
         false,
         {}},
    };
    LoginParams = Params();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(c.Change);
        // An earlier case may have stored its own file, so the original is put back. Otherwise the
        // check for "Tank Farm 9" could find the name from that upload.
        Module.SetFile(ConfigFile, SimulatedD8ConfigFile());
        // The stream still holds the file of the previous case, and the "merge 0" check needs it
        // empty.
        Stream.close();
        Stream.setData(QByteArray());
        Stream.open(QIODevice::ReadWrite);
        const int resets = Count(QStringLiteral("telnet: reset"));
        const int stores = Count(QStringLiteral("ftp: STOR ") + ConfigFile);
        FUi.QueueResult(c.Choice);
        auto thread = Writer();
        const TRun run = Run(*thread);
        EXPECT_EQ(run.Status, c.Status);
        // Just the start is compared, since the module's reply text follows the code. The dropped
        // connection has no code at all, so its expected title ends at the bracket.
        EXPECT_TRUE(run.Title.startsWith(c.Title)) << run.Title.toStdString();
        EXPECT_EQ(run.Boxes, c.Boxes);
        EXPECT_EQ(Count(QStringLiteral("telnet: reset")), resets + (c.Status == tsFinished ? 1 : 0));
        if (c.Stored) {
            // A new document: the module's file had nothing to keep.
            EXPECT_EQ(thread->FileLog, QStringList{QStringLiteral("merge 0")});
            EXPECT_TRUE(Module.File(ConfigFile).contains("Tank Farm 9"));
            // The logging merge keeps this item when it has the module's file and lacks it in a
            // new document, so its absence shows that the old file was replaced as a whole.
            EXPECT_FALSE(Module.File(ConfigFile).contains("EncryptionKey"));
        } else {
            EXPECT_FALSE(Module.File(ConfigFile).contains("Tank Farm 9"));
        }
        // After Cancel the STOR command must not even be sent. In the 553 case it is sent and the
        // module refuses it.
        if (c.Choice == mrCancel) {
            EXPECT_EQ(Count(QStringLiteral("ftp: STOR ") + ConfigFile), stores);
        }
    }
}

// The file is already stored when the reset goes out, so the write counts as finished however the
// module reacts. A failed reset shows in a box and not in the status.
TEST_F(CommsThreadD8Test, AFailedResetIsBoxedAndTheWriteStillFinishes) {
    struct TCase {
        const char* Name;
        SimulatedD8Settings::TReset Reset;
        bool Cancel;
        bool Boxed;
    };
    LoginParams = Params();
    // The echo decides when the module closes the connection: closing after it counts as a reset,
    // closing without it as a failure.
    for (const TCase& c :
         {TCase{"down", SimulatedD8Settings::TReset::Down, false, false},
          TCase{"close after the echo", SimulatedD8Settings::TReset::CloseAfterEcho, false, false},
          TCase{"close without echo", SimulatedD8Settings::TReset::CloseWithoutEcho, false, true},
          TCase{"no answer, then Cancel", SimulatedD8Settings::TReset::NoAnswer, true, true}}) {
        SCOPED_TRACE(c.Name);
        Use([&](SimulatedD8Settings& s) { s.Reset = c.Reset; });
        Stream.close();
        Stream.setData(QByteArray());
        Stream.open(QIODevice::ReadWrite);
        const int resets = Count(QStringLiteral("telnet: reset"));
        // The boxes below are read from the complete request list, so those of the previous case
        // have to go first.
        FUi.Clear();
        auto thread = Writer();
        // Started directly and not through Run, because one case has to cancel while the thread is
        // still working.
        thread->start();
        if (c.Cancel) {
            // Waits until the module has noted the reset, so the cancel falls into the wait for
            // its answer and not into an earlier step.
            ASSERT_TRUE(ProcessEventsUntil([&] { return Count(QStringLiteral("telnet: reset")) > resets; }));
            thread->Terminate();
        }
        ASSERT_TRUE(WaitForThreadEnd(*thread));
        EXPECT_EQ(thread->Status(), tsFinished);
        QStringList boxes;
        for (const auto& request : FUi.Requests())
            boxes.append(request.Text);
        EXPECT_EQ(boxes, c.Boxed ? QStringList{QStringLiteral("Module Reset - Failed")} : QStringList{});
    }
}

// Each case makes the module hold back one answer, waits until the command has arrived and then
// cancels, so the thread is stopped in a known wait.
TEST_F(CommsThreadD8Test, CancelAtEveryWaitEndsWithUserAbortAndBothConnectionsClosed) {
    struct TCase {
        const char* Name;
        bool Write;
        TSettingsChange Hold;
        // Transcript text which shows that the module has received what it now leaves unanswered.
        QString Received;
    };
    // The command is copied into the lambda, because the parameter is gone by the time Use applies
    // the change.
    const auto held = [](const QString& command) {
        return [command](SimulatedD8Settings& s) { s.HeldCommands = {command}; };
    };
    const TCase cases[] = {
        {"login", false, [](SimulatedD8Settings& s) { s.HoldLoginAnswer = true; },
         QStringLiteral("telnet: ****")},
        {"query", false, held(ModelCommand), QStringLiteral("telnet: ") + ModelCommand},
        {"SIZE", false, held(QStringLiteral("SIZE")), QStringLiteral("ftp: SIZE ")},
        {"RETR", false, held(QStringLiteral("RETR")), QStringLiteral("ftp: RETR ")},
        {"write SIZE", true, held(QStringLiteral("SIZE")), QStringLiteral("ftp: SIZE ")},
        {"STOR", true, held(QStringLiteral("STOR")), QStringLiteral("ftp: STOR ")},
    };
    LoginParams = Params();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(c.Hold);
        Stream.close();
        Stream.setData(QByteArray());
        Stream.open(QIODevice::ReadWrite);
        const int telnetClosed = Count(QStringLiteral("telnet: disconnected"));
        const int ftpClosed = Count(QStringLiteral("ftp: disconnected"));
        // filter() matches parts of lines, so "ftp: SIZE " fits whatever file name follows. The
        // earlier count is needed because SIZE appears in several cases, and one from a previous
        // case would end the wait too soon.
        const int received = Module.Transcript().filter(c.Received).size();
        FUi.Clear();
        auto thread = c.Write ? Writer() : Reader();
        thread->start();
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return Module.Transcript().filter(c.Received).size() > received; }));
        // Sent once the command is in the transcript; a cancel before that would test an earlier
        // wait.
        thread->Terminate();
        ASSERT_TRUE(WaitForThreadEnd(*thread));
        EXPECT_EQ(thread->Status(), tsCancelled);
        // A store the module took may have emptied its file: the cancel says so.
        const bool stored = c.Received.startsWith(QLatin1String("ftp: STOR"));
        // The same text serves as the title, through first(), and as the one expected box.
        const QStringList warning{QStringLiteral("User abort\r\n") + IncompleteUpload};
        EXPECT_EQ(thread->GetStatusTitle(), stored ? warning.first() : QStringLiteral("User abort"));
        QStringList boxes;
        for (const auto& request : FUi.Requests())
            boxes.append(request.Text);
        EXPECT_EQ(boxes, stored ? warning : QStringList{});
        // The login and query cases are cancelled before an FTP connection exists, so a further
        // FTP close is expected just where the held command is an FTP one.
        EXPECT_TRUE(BothClosed(telnetClosed, ftpClosed, c.Received.startsWith(QLatin1String("ftp"))));
    }
}

TEST_F(CommsThreadD8Test, SlowAnswersGiveTheHappyResult) {
    LoginParams = Params();
    // With pieces of 5, a name of 14 characters such as "Pump Station 4" cannot arrive at once.
    // The thread has to gather an answer until it is complete, and the pauses must not be taken
    // for its end.
    Use([](SimulatedD8Settings& s) {
        s.ChunkSize = 5;
        s.ChunkPauseMs = 3;
        s.PromptPauseMs = 150;
    });
    Stream.open(QIODevice::ReadWrite);
    auto thread = Reader();
    EXPECT_EQ(Run(*thread).Status, tsFinished);
    EXPECT_EQ(thread->GetDeviceInfo().DeviceName, QStringLiteral("Pump Station 4"));
    EXPECT_EQ(Stream.data(), SimulatedD8ConfigFile());
}

TEST_F(CommsThreadD8Test, ACutFileFailsTheReadBeforeTheUnitReadsIt) {
    LoginParams = Params();
    // In FTP, 426 reports a broken transfer and 226 a completed one. With 226 the reply looks like
    // success, so the number of received bytes alone can show that 40 are not the whole file.
    for (const int code : {426, 226}) {
        SCOPED_TRACE(code);
        Use([&](SimulatedD8Settings& s) {
            s.PartialFileBytes = 40;
            s.PartialFileCode = code;
        });
        Stream.close();
        Stream.setData(QByteArray());
        Stream.open(QIODevice::ReadWrite);
        auto thread = Reader();
        const TRun run = Run(*thread);
        EXPECT_EQ(run.Status, tsFailed);
        EXPECT_TRUE(
            run.Title.startsWith(QStringLiteral("Read configuration file - Failed - (") +
                                 (code == 426 ? QStringLiteral("426 ") : QStringLiteral("Received 40 of "))))
            << run.Title.toStdString();
        // Neither the log nor the flag may show a parse: a partial file must not reach the unit.
        EXPECT_TRUE(thread->FileLog.isEmpty());
        EXPECT_FALSE(thread->ParseStarted());
    }
}

TEST_F(CommsThreadD8Test, AWriteThenAReadRoundTripTheUnitsConfiguration) {
    // The two written files are compared byte for byte, so both writes have to see the same time.
    TUnitD8Base::ConfigClock = &FixedTime;
    // The clock is static and shared by the tests of this process. The guard resets it also when
    // an ASSERT leaves the test early.
    const auto restore = qScopeGuard([] { TUnitD8Base::ConfigClock = nullptr; });
    ASSERT_NO_FATAL_FAILURE(ProgramTheUnit());
    const QByteArray written = Module.File(ConfigFile);
    // The module's items the unit does not write survive the merge.
    EXPECT_TRUE(written.contains("EncryptionKey"));
    // Shows that the write changed the file at all; without this the comparison at the end could
    // pass on two untouched copies.
    EXPECT_NE(written, SimulatedD8ConfigFile());

    // Read into a fresh unit, which written again gives the same file.
    ASSERT_NO_FATAL_FAILURE(ReadIntoNewUnit());
    // The stream still holds the file just read and must be empty before the next download.
    EmptyStream();
    auto again = Writer();
    again->UnitSteps = true;
    ASSERT_EQ(Run(*again).Status, tsFinished);
    // With the clock fixed, a difference here means that the read lost or changed a value the unit
    // writes.
    EXPECT_EQ(Module.File(ConfigFile), written);
}

// Reads the same stored file twice, with echo and answer sent together and then apart, and expects
// the same unit from both.
TEST_F(CommsThreadD8Test, AModuleWritingEchoAndAnswerApartGivesTheSameUnit) {
    TUnitD8Base::ConfigClock = &FixedTime;
    const auto restore = qScopeGuard([] { TUnitD8Base::ConfigClock = nullptr; });
    ASSERT_NO_FATAL_FAILURE(ProgramTheUnit());

    // Indexed by the bool of the loop: 0 for answers in one segment, 1 for split writes.
    QByteArray files[2];
    TDeviceInfoRec infos[2];
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split writes" : "one segment");
        Use([&](SimulatedD8Settings& s) { s.SplitWrites = split; });
        ASSERT_NO_FATAL_FAILURE(infos[split] = ReadIntoNewUnit());
        // The array starts out empty, so the document is made from the unit and not from the
        // module's file. That makes the two units comparable as bytes.
        ASSERT_TRUE(Unit->MergeIntoDownloadedConfiguration(nullptr, files[split], Unit->GetConfigFormat()));
    }
    EXPECT_EQ(files[1], files[0]);
    // The identity comes from the telnet queries, where the split takes effect, so it is compared
    // apart from the files.
    EXPECT_EQ(infos[1].DeviceName, infos[0].DeviceName);
    EXPECT_EQ(infos[1].EncryptionKey, infos[0].EncryptionKey);
    EXPECT_EQ(infos[1].IPAddress, infos[0].IPAddress);
}

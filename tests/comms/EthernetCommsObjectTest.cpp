/*
 * Runs the telnet and FTP connections against a simulated module on local ports and checks both
 * what the caller gets and what the module saw. The base fixture starts the module, sets up the
 * comms lock and puts scripted answers in place of the user's dialogs; a second fixture adds a
 * unit with a settings file and a password history. A test first changes the module's settings,
 * then makes a connection aimed at it, opens it, and compares the results with the module's
 * transcript and list of tried passwords. Questions to the user are recorded in Ui, so an unwanted
 * question can fail a test too.
 */
#include "comms/EthernetCommsObject.h"
#include "common/Fixtures.h"

#include "ThreadTestSupport.h"
#include "comms/support/SimulatedD8Module.h"
#include "foundation/IniUnit.h"
#include "platform/ProgramFile.h"
#include "platform/ScriptedUiServices.h"
#include "project/ConnectionHistoryObject.h"
#include "project/UnitObject.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Serves as user name and as password: the module accepts this pair unless a test changes its
// settings. It is also the login word that is tried after the history's passwords.
const QString Vade = QStringLiteral("vade");

class BlockingConnection : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Module.Start()); }

    // Sets both ports whatever the connection's type, because each protocol needs the other's: FTP
    // probes the telnet port before it opens, and telnet fetches files over FTP.
    template <class T> void Aim(T& connection) const {
        connection.Host = LocalHost;
        connection.TelnetPort = Module.TelnetPort();
        connection.FtpPort = Module.FtpPort();
    }

    TConnectionPtr<Td8TelnetConnection> Telnet() const {
        auto telnet = MakeConnection<Td8TelnetConnection>(nullptr);
        Aim(*telnet);
        return telnet;
    }

    TConnectionPtr<TD8FTPConnection> Ftp() const {
        auto ftp = MakeConnection<TD8FTPConnection>(nullptr);
        Aim(*ftp);
        return ftp;
    }

    // Changes a copy of the current settings and hands it back whole, so fields that the change
    // does not touch keep what an earlier call in the same test gave them.
    void Use(const std::function<void(SimulatedD8Settings&)>& change) {
        SimulatedD8Settings settings = Module.Settings();
        change(settings);
        Module.SetSettings(settings);
    }

    // Uses EXPECT because ASSERT cannot leave a function that returns a value. After a failed
    // login the failure is recorded and the connection is returned all the same.
    TConnectionPtr<Td8TelnetConnection> LoggedIn() {
        auto telnet = Telnet();
        EXPECT_EQ(telnet->OpenAs(Vade, Vade, false), orConnected);
        return telnet;
    }

    // Counts whole lines that are equal, not lines containing the text, so the argument needs the
    // "telnet: " prefix and the complete command.
    int CountInTranscript(const QString& line) const { return int(Module.Transcript().count(line)); }

    // Members are destroyed from the bottom up: the module stops first, and UiScope ends before
    // the Ui it refers to. Keep UiScope below Ui.
    TCommsLockScope Lock;
    TScriptedUiServices Ui;
    TUiServicesScope UiScope{Ui};
    SimulatedD8Module Module;
};

// A unit of type "D8T", whose settings section gives a short login time-out, and its history.
class ConnectionOfAUnit : public BlockingConnection {
protected:
    // The program path decides where the settings are looked for, so it is set, and the file
    // written and closed, before the settings are initialised. An empty result from
    // InitialiseIniUnit is the good outcome. The unit is built last, when the section for its type
    // can be read.
    void SetUp() override {
        BlockingConnection::SetUp();
        SetProgramFilePath(FDir.filePath(QStringLiteral("Tessora")));
        QFile settings(FDir.filePath(QStringLiteral("Tessora.INI")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        WriteAll(settings, "[D8T]\r\nLoginTimeout=300\r\n");
        settings.close();
        ASSERT_FALSE(InitialiseIniUnit().has_value());
        Unit = TUnitBase::BuildForType<TUnit>(nullptr, QStringLiteral("D8T"));
    }
    // Undoes SetUp backwards: the unit goes while the settings still exist, and the path is
    // emptied so that later tests do not look in this test's temporary directory.
    void TearDown() override {
        Unit.reset();
        FinaliseIniUnit();
        SetProgramFilePath(QString());
    }

    // The reference points into Unit and must not be kept beyond TearDown.
    TConnectionHistory& History() const { return *Unit->ConnectionHistory(); }
    void SetPasswords(const QString& lastSuccessful, const QString& lastProgrammed,
                      const QString& byDefault) {
        History().SetPasswordLastSuccessful(lastSuccessful);
        History().SetPasswordLastProgrammed(lastProgrammed);
        History().SetPasswordDefault(byDefault);
    }
    // Logins is already filled from the unit's history when this returns, so a test that wants
    // certain passwords calls SetPasswords first.
    template <class T> TConnectionPtr<T> OfUnit() const {
        auto connection = MakeConnection<T>(Unit.get());
        Aim(*connection);
        return connection;
    }

    std::unique_ptr<TUnit> Unit;

private:
    QTemporaryDir FDir;
};

// A telnet connection whose login fails with the given exception.
class ThrowingTelnet : public Td8TelnetConnection {
public:
    using Td8TelnetConnection::Td8TelnetConnection;
    // Takes the place of the real login, so OpenAs meets the exception at the point where a login
    // would fail. Throw must be set before opening; the return is reached only if it comes back
    // normally.
    bool Login(const QString&, const QString&) override {
        Throw();
        return true;
    }
    std::function<void()> Throw;
};

} // namespace

TEST_F(BlockingConnection, OnlyAMissingLoginPromptPassesThroughOpen) {
    ThrowingTelnet telnet(nullptr);
    Aim(telnet);
    // This exception type has to reach the caller of OpenAs, while the EConvertError below is
    // turned into orBadLogin. In both cases the connection must be closed afterwards, which also
    // lets the same object be opened a second time.
    telnet.Throw = [] { throw ED8CommsNoLoginPrompt(QStringLiteral("no prompt")); };
    EXPECT_THROW(telnet.OpenAs(Vade, Vade, false), ED8CommsNoLoginPrompt);
    EXPECT_FALSE(telnet.IsConnected());
    telnet.Throw = [] { throw EConvertError(QStringLiteral("other")); };
    EXPECT_EQ(telnet.OpenAs(Vade, Vade, false), orBadLogin);
    EXPECT_FALSE(telnet.IsConnected());
}

TEST_F(BlockingConnection, OpenLogsInAndReadsTheIdentityWhateverTheLoginPromptsCase) {
    Use([](SimulatedD8Settings& s) {
        s.UpperCaseLoginPrompt = true;
        // The name holds a "#", which is also part of the prompt, so a read that stopped at the
        // first "#" would return "Pump" and leave the rest for the next command.
        s.CfgOverrides.insert(QStringLiteral("identification.DeviceName"), QStringLiteral("Pump#2 $x"));
        s.CfgOverrides.insert(QStringLiteral("identification.Contact"), QStringLiteral("Ann"));
        s.CfgOverrides.insert(QStringLiteral("identification.Description"), QStringLiteral("Inlet"));
        s.CfgOverrides.insert(QStringLiteral("identification.Owner"), QStringLiteral("Water Co"));
        s.CfgOverrides.insert(QStringLiteral("identification.Location"), QStringLiteral("Hill 3"));
    });
    auto telnet = Telnet();
    ASSERT_EQ(telnet->OpenAs(Vade, Vade, true), orConnected);
    EXPECT_TRUE(telnet->IsConnected());
    EXPECT_EQ(telnet->LoginPassword, Vade);
    // Asking was allowed, but the model is a known one, so no question may appear.
    EXPECT_TRUE(Ui.Requests().isEmpty());
    const TDeviceInfoRec& info = telnet->Info;
    EXPECT_EQ(info.ModelName, "638R-2");
    EXPECT_EQ(info.DeviceName, "Pump#2 $x");
    EXPECT_EQ(info.Contact, "Ann");
    EXPECT_EQ(info.Description, "Inlet");
    EXPECT_EQ(info.Owner, "Water Co");
    EXPECT_EQ(info.Location, "Hill 3");
    EXPECT_EQ(info.CfgVersion, "2026-12-01 08:30:00");
    EXPECT_EQ(info.SystemAddressText, "12");
    EXPECT_EQ(info.IPAddress, "10.1.1.12");
    EXPECT_EQ(info.IPNetmask, "255.255.255.0");
    // Shows that the identity reads left the connection at a prompt, with no unread answer that a
    // later command could mistake for its own.
    EXPECT_TRUE(telnet->CheckPrompt());
}

TEST_F(BlockingConnection, AValueHoldingPromptCharactersIsReadWholeWhenItArrivesInPieces) {
    Use([](SimulatedD8Settings& s) {
        s.CfgOverrides.insert(QStringLiteral("identification.DeviceName"), QStringLiteral("Pump#2 $x"));
        s.CfgOverrides.insert(QStringLiteral("identification.Contact"), QString());
        // One byte at a time with a pause between: at some moment the client has received just
        // "Pump#", which looks like a finished answer. The empty contact covers the opposite case,
        // an answer with no value before the prompt.
        s.ChunkSize = 1;
        s.ChunkPauseMs = 2;
    });
    auto telnet = LoggedIn();
    EXPECT_EQ(telnet->Info.DeviceName, "Pump#2 $x");
    EXPECT_EQ(telnet->Info.Contact, "");
    EXPECT_EQ(telnet->Info.Description, "");
    // The command after the name got its own answer, not the rest of the name.
    EXPECT_EQ(telnet->Info.CfgVersion, "2026-12-01 08:30:00");
}

TEST_F(BlockingConnection, KnownModelsAreAcceptedInAnyCaseOthersOnlyWhenTheUserAgrees) {
    // The field ask is passed to OpenAs, answer is what the scripted user would reply, and asked
    // tells whether the question may appear. The answers are chosen to expose a wrong question:
    // "638r-2" is paired with mrNo, so asking would refuse it, and the first 999X with mrYes, so
    // asking would connect it.
    struct Case {
        const char* model;
        bool ask;
        int answer;
        int expected;
        bool asked;
    };
    for (const Case& c :
         {Case{"638r-2", true, mrNo, orConnected, false}, Case{"427H-2", false, mrNo, orConnected, false},
          Case{"999X", false, mrYes, orUnknownDevice, false}, Case{"999X", true, mrNo, orUnknownDevice, true},
          Case{"999X", true, mrYes, orConnected, true}}) {
        SCOPED_TRACE(std::string(c.model) + (c.ask ? " asking" : ""));
        Use([&c](SimulatedD8Settings& s) {
            s.CfgOverrides.insert(QStringLiteral("webpage.MODEL_NAME"), QString::fromLatin1(c.model));
        });
        // Forgets the requests of the previous round, so that the count below belongs to this
        // model alone.
        Ui.Clear();
        Ui.QueueResult(c.answer);
        auto telnet = Telnet();
        EXPECT_EQ(telnet->OpenAs(Vade, Vade, c.ask), c.expected);
        EXPECT_EQ(telnet->IsConnected(), c.expected == orConnected);
        // Stops the test on a wrong count, because the first request is indexed next.
        ASSERT_EQ(Ui.Requests().size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(Ui.Requests()[0].Text,
                      QStringLiteral("Connection does not appear to be to a known device type. Continue "
                                     "anyway?\r\n[model: 999X]"));
        }
    }
}

TEST_F(BlockingConnection, WithoutAUnitThereAreNoLoginsToTry) {
    auto telnet = Telnet();
    EXPECT_TRUE(telnet->Logins.isEmpty());
    // Open takes its passwords from Logins. With that list empty and asking switched off it must
    // give up without sending a password, as the module's empty list confirms.
    EXPECT_EQ(telnet->Open(false), orBadLogin);
    EXPECT_FALSE(telnet->IsConnected());
    EXPECT_TRUE(Module.TriedPasswords().isEmpty());
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

TEST_F(BlockingConnection, AskingPromptsForAPasswordUntilOneWorksOrTheUserCancels) {
    // With no logins to try, Open(true) goes straight to the dialog; the queued text is the user's
    // entry, and it is the one password the module sees.
    Ui.QueueInput(true, Vade);
    auto telnet = Telnet();
    EXPECT_EQ(telnet->Open(true), orConnected);
    ASSERT_EQ(Ui.Requests().size(), 1);
    EXPECT_EQ(Ui.Requests()[0].Caption, "Login Error");
    EXPECT_EQ(Ui.Requests()[0].Text, "Enter a valid password to connect to the Unit");
    EXPECT_EQ(Module.TriedPasswords(), QStringList({Vade}));

    Ui.Clear();
    // No input is queued this time, which stands for a user who cancels: one request, then
    // orBadLogin instead of another question.
    auto cancelled = Telnet();
    EXPECT_EQ(cancelled->Open(true), orBadLogin);
    EXPECT_EQ(Ui.Requests().size(), 1);
}

TEST_F(BlockingConnection, PortsAndTheLoginWordComeFromTheSettings) {
    {
        // Made before a settings file exists, so these are the built-in ports.
        const Td8TelnetConnection telnet(nullptr);
        EXPECT_EQ(telnet.TelnetPort, 23);
        EXPECT_EQ(telnet.FtpPort, 21);
    }
    QTemporaryDir dir;
    SetProgramFilePath(dir.filePath(QStringLiteral("Tessora")));
    // Reports success only if the file opened and took the whole text. The file is closed when the
    // lambda returns, so the contents are on disk before the settings are read.
    const auto write = [&dir](const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    ASSERT_TRUE(write(QStringLiteral("Tessora.INI"), "[SECURITY]\r\nDeviceLogin=operator\r\n"));
    // The ports stand in a second file beside the main one. They are written at run time because
    // the module's ports are known only once it has started.
    ASSERT_TRUE(write(QStringLiteral("Tessora.ini._Dev.INI"),
                      QStringLiteral("[Dev]\r\nTelnetPort=%1\r\nFtpPort=%2\r\n")
                          .arg(Module.TelnetPort())
                          .arg(Module.FtpPort())
                          .toLatin1()));
    Use([](SimulatedD8Settings& s) {
        s.UserName = QStringLiteral("operator");
        s.Password = QStringLiteral("secret");
    });
    {
        const TIniUnitScope settings;
        ASSERT_FALSE(InitialiseIniUnit().has_value());
        // Aim is left out on purpose: it would overwrite the ports that are to come from the
        // settings. Only the host is set by hand.
        auto telnet = MakeConnection<Td8TelnetConnection>(nullptr);
        EXPECT_EQ(telnet->TelnetPort, Module.TelnetPort());
        EXPECT_EQ(telnet->FtpPort, Module.FtpPort());
        telnet->Host = LocalHost;
        // Without a unit the password has to come from the dialog, while the user name comes from
        // DeviceLogin, as the transcript line below shows.
        Ui.QueueInput(true, QStringLiteral("secret"));
        EXPECT_EQ(telnet->Open(true), orConnected);
        EXPECT_EQ(CountInTranscript(QStringLiteral("telnet: operator")), 1);
    }
    SetProgramFilePath(QString());
}

TEST_F(BlockingConnection, NoModuleAnswersNoConnection) {
    auto telnet = Telnet();
    telnet->TelnetPort = SimulatedD8Module::RefusingPort();
    EXPECT_EQ(telnet->OpenAs(Vade, Vade, false), orNoConnection);
    auto ftp = Ftp();
    // The FTP port still leads to the running module; only the telnet port refuses. The
    // orNoConnection below therefore comes from the telnet probe that precedes the FTP session.
    ftp->TelnetPort = telnet->TelnetPort;
    EXPECT_EQ(ftp->OpenAs(Vade, Vade, false), orNoConnection);
}

TEST_F(BlockingConnection, AMatchOfTheFirstOtherListEndsTheRetriesWithoutWaiting) {
    auto telnet = LoggedIn();
    const QString line = QStringLiteral("telnet: cfg read D8Config.identification.DeviceName");
    const int before = CountInTranscript(line);
    QElapsedTimer timer;
    timer.start();
    // mid(8) drops the eight characters of "telnet: ", leaving the command as it is typed. "Pump
    // Station" is in the first other list and matches each answer at once, so the first send and
    // two retries end in wrRetriesUsed before even a single 3000 ms wait has passed.
    EXPECT_EQ(telnet->RunCommand(line.mid(8) + QLatin1Char('\r'), {QStringLiteral("never")},
                                 {QStringLiteral("Pump Station")}, {}, 3000, 2, false),
              wrRetriesUsed);
    EXPECT_LT(timer.elapsed(), 3000);
    // Sent once and twice again.
    EXPECT_TRUE(ProcessEventsUntil([&] { return CountInTranscript(line) == before + 3; }, 5000));
}

TEST_F(BlockingConnection, WaitResultsFollowTheListsTheTimeAndTheConnection) {
    auto telnet = LoggedIn();
    const QString command = QStringLiteral("cfg read D8Config.identification.DeviceName\r");
    // The answer holds "Pump Station", so matching "STATION" here and "pump" below shows that
    // letter case is ignored.
    EXPECT_EQ(telnet->RunCommand(command, {QStringLiteral("STATION")}, {}, {}, 3000, 0, true), wrSuccess);
    // The module echoes the command; the echo must be gone from the received text, or a word of
    // the command itself could satisfy a wait.
    EXPECT_FALSE(telnet->GetReceived().contains(QStringLiteral("cfg read")));
    EXPECT_EQ(
        telnet->RunCommand(command, {QStringLiteral("never")}, {}, {QStringLiteral("pump")}, 3000, 0, true),
        wrSecondOther);
    // When nothing matches, running out of retries gives wrTimeout; wrRetriesUsed is kept for a
    // match in the first other list.
    EXPECT_EQ(telnet->RunCommand(command, {QStringLiteral("never")}, {}, {}, 200, 1, false), wrTimeout);
    // With nothing to wait for, the result is success at once, even with no time allowed.
    EXPECT_EQ(telnet->WaitFor({}, {}, {}, 0), wrSuccess);
    Module.Stop();
    // The long limit makes the difference visible: the wait has to end because the connection
    // dropped, not because the time ran out.
    EXPECT_EQ(telnet->WaitFor({QStringLiteral("never")}, {}, {}, 20000), wrConnectionLost);
    EXPECT_FALSE(telnet->IsConnected());
}

TEST_F(BlockingConnection, ACommandStartedDuringAnotherWaitsItsTimeAndSendsNothing) {
    auto telnet = LoggedIn();
    int inner = 0;
    qint64 innerMs = 0;
    // The timer fires while the outer RunCommand handles events in its wait. The inner call then
    // runs on top of it, and the outer one cannot finish until the inner returns, so the inner can
    // do no more than wait and give up.
    QTimer::singleShot(100, [&] {
        QElapsedTimer timer;
        timer.start();
        inner = telnet->RunCommand(QStringLiteral("inner\r"), {QStringLiteral("#")}, {}, {}, 1000, 0, true);
        innerMs = timer.elapsed();
    });
    EXPECT_EQ(telnet->RunCommand(QStringLiteral("outer\r"), {QStringLiteral("never")}, {}, {}, 1000, 0, true),
              wrTimeout);
    EXPECT_EQ(inner, wrConnectionLost);
    // The inner call was given 1000 ms but lasts about five seconds: waiting for a busy connection
    // has its own limit, apart from the command's time.
    EXPECT_GE(innerMs, 4900);
    // The connection is free again.
    EXPECT_TRUE(telnet->CheckPrompt());
    // A command that did not get the connection must leave no trace in the traffic, not even late.
    EXPECT_EQ(CountInTranscript(QStringLiteral("telnet: inner")), 0);
    EXPECT_EQ(CountInTranscript(QStringLiteral("telnet: outer")), 1);
}

TEST_F(BlockingConnection, RegisterReadsGiveAStateAndValuePerRegister) {
    Use([](SimulatedD8Settings& s) {
        // These words cover the per-register states: 12.5 is a number and gives state 0, "#" gives
        // 2 and "~" gives 1. In the second read "x1" is no number and gives 4, and a word that is
        // absent gives 3. Outside state 0 the value is -1.
        s.Registers = {{100, QStringLiteral("12.5")}, {101, QStringLiteral("#")}, {102, QStringLiteral("~")},
                       {200, QStringLiteral("x1")},   {201, QString()},           {202, QString()}};
    });
    auto telnet = LoggedIn();
    TRegReadValueStateArray values;
    ASSERT_EQ(telnet->RegRead(100, 3, values), wrSuccess);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].State, 0);
    EXPECT_EQ(values[0].Value, 12.5);
    EXPECT_EQ(values[1].State, 2);
    EXPECT_EQ(values[1].Value, -1);
    EXPECT_EQ(values[2].State, 1);
    EXPECT_EQ(values[2].Value, -1);

    // Two words are missing; the prompt's "#" stands in for the first of them.
    ASSERT_EQ(telnet->RegRead(200, 3, values), wrSuccess);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].State, 4);
    EXPECT_EQ(values[0].Value, -1);
    EXPECT_EQ(values[1].State, 2);
    EXPECT_EQ(values[2].State, 3);
    EXPECT_EQ(values[2].Value, -1);
}

TEST_F(BlockingConnection, AFailedRegisterReadMarksEveryEntry) {
    Use([](SimulatedD8Settings& s) { s.RegistersFail = true; });
    auto telnet = LoggedIn();
    TRegReadValueStateArray values;
    EXPECT_EQ(telnet->RegRead(100, 3, values), wrConnectionLost);
    // The array is sized to the three registers asked for even though the read failed, so a caller
    // can index it and finds state 5 instead of old values.
    ASSERT_EQ(values.size(), 3);
    for (const TRegReadValueState& value : values) {
        EXPECT_EQ(value.State, 5);
        EXPECT_EQ(value.Value, -1);
    }
    EXPECT_EQ(telnet->IoWrite(QStringLiteral("AO1"), 0, {1.0}), wrConnectionLost);
}

TEST_F(BlockingConnection, AUsageAnswerBeforeThePromptLeavesTheValuesAlone) {
    // Holding the prompt back for 300 ms lets the usage text arrive by itself. RegRead then ends
    // on that text with wrSecondOther and returns before it touches the array, so the 7 put in
    // beforehand survives.
    Use([](SimulatedD8Settings& s) { s.PromptPauseMs = 300; });
    auto telnet = LoggedIn();
    TRegReadValueStateArray values(1, TRegReadValueState{0, 7});
    EXPECT_EQ(telnet->RegRead(100, 0, values), wrSecondOther);
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].Value, 7);
}

TEST_F(BlockingConnection, IoWriteSendsEveryValueInTheFixedFormat) {
    auto telnet = LoggedIn();
    EXPECT_EQ(telnet->IoWrite(QStringLiteral("AO1"), 2, {12.5, -3, 0.25}), wrSuccess);
    EXPECT_EQ(Module.IoValues(QStringLiteral("AO1")),
              QStringList({QStringLiteral("12.5"), QStringLiteral("-3"), QStringLiteral("0.25")}));
    // The 2 is the number passed in, the 3 is the count of values, and whole numbers go out
    // without decimals: -3, not -3.0.
    EXPECT_EQ(CountInTranscript(QStringLiteral("telnet: io-write AO1 2 3 12.5 -3 0.25")), 1);
}

TEST_F(BlockingConnection, AUsageAnswerThatCameWithThePromptIsAFailureNotASuccess) {
    auto telnet = LoggedIn();
    // No prompt pause is set here, so usage text and prompt can arrive together and the prompt
    // alone would look like success. An empty value list, like the zero count below, is what makes
    // the module answer with its usage.
    EXPECT_EQ(telnet->IoWrite(QStringLiteral("AO1"), 0, {}), wrConnectionLost);
    TRegReadValueStateArray values;
    EXPECT_EQ(telnet->RegRead(100, 0, values), wrConnectionLost);
    EXPECT_TRUE(values.isEmpty());
}

TEST_F(BlockingConnection, TheTrafficMonitorIsSwitchedOnAndOff) {
    auto telnet = LoggedIn();
    QString seen;
    telnet->OnReceived = [&seen, &telnet](QObject* sender, const QString& text) {
        EXPECT_EQ(sender, &telnet->Telnet());
        seen += text;
    };
    // The second argument is the level, 1 being "message". With 1 as the first argument just the
    // tx side gets it and rx is set to "none"; the next test passes 3 and finds a level on rx.
    EXPECT_EQ(telnet->StartMonitor(1, 1), 1);
    EXPECT_EQ(telnet->IsMonitoring(), 1);
    // Takes the transcript from the tty-pipe line to its end, so the comparison proves the order
    // of the three commands and that nothing followed them.
    const QStringList started =
        Module.Transcript().mid(Module.Transcript().indexOf("telnet: tty-pipe /dev/ttyS2"));
    EXPECT_EQ(started, QStringList({QStringLiteral("telnet: tty-pipe /dev/ttyS2"),
                                    QStringLiteral("telnet: tx monitor message"),
                                    QStringLiteral("telnet: rx monitor none")}));
    EXPECT_TRUE(seen.contains(QStringLiteral("tx monitor set to message")));
    // While monitoring, the text goes to the window only.
    telnet->Send(QStringLiteral("tx monitor detail\r"));
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return seen.contains(QStringLiteral("tx monitor set to detail")); }));
    EXPECT_EQ(telnet->GetReceivedLength(), 0);

    // Level 0 switches monitoring off and still returns 1 for success. It has to interrupt the
    // running pipe with ^C and must not open a second one, which the count of tty-pipe lines
    // checks.
    EXPECT_EQ(telnet->StartMonitor(3, 0), 1);
    EXPECT_EQ(telnet->IsMonitoring(), 0);
    EXPECT_GE(CountInTranscript(QStringLiteral("telnet: ^C")), 1);
    EXPECT_EQ(CountInTranscript(QStringLiteral("telnet: tty-pipe /dev/ttyS2")), 1);
    EXPECT_TRUE(telnet->CheckPrompt());
}

TEST_F(BlockingConnection, ADisconnectEndsTheMonitoring) {
    auto telnet = LoggedIn();
    EXPECT_EQ(telnet->StartMonitor(3, 2), 1);
    EXPECT_EQ(CountInTranscript(QStringLiteral("telnet: rx monitor detail")), 1);
    EXPECT_EQ(telnet->Monitoring(), 2);
    Module.Stop();
    // The loss of the connection is noticed through events, so the level falls to 0 only once they
    // are processed.
    EXPECT_TRUE(ProcessEventsUntil([&] { return telnet->Monitoring() == 0; }));
}

TEST_F(BlockingConnection, ClosingTheOwnerDuringOpenFreesTheConnectionAfterwards) {
    auto owner = std::make_unique<QObject>();
    auto held = Telnet();
    // Watches the object without owning it. The calls below go through this pointer because held
    // is already empty when OpenAs returns.
    QPointer<Td8TelnetConnection> telnet = held.get();
    QObject::connect(owner.get(), &QObject::destroyed, [&held] { held.reset(); });
    // Fires while OpenAs is still waiting: the owner goes, its destroyed signal releases held, and
    // the connection loses its last holder in the middle of its own method. Deleting it at once
    // would pull the object from under that call.
    QTimer::singleShot(30, [&owner] { owner.reset(); });
    EXPECT_EQ(telnet->OpenAs(Vade, Vade, false), orConnected);
    // Confirms that the owner really went during OpenAs; otherwise the checks that follow would
    // prove nothing.
    ASSERT_FALSE(owner);
    ASSERT_TRUE(telnet);
    // Deferred deletes are not carried out by ordinary event processing outside an event loop, so
    // they are delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(telnet);
}

TEST_F(BlockingConnection, AnIdleConnectionGoesWithTheNextDeferredDeletes) {
    QPointer<Td8TelnetConnection> telnet;
    {
        auto held = LoggedIn();
        telnet = held.get();
    }
    // Releasing the pointer only queues the deletion, even though no call is running on the
    // connection.
    ASSERT_TRUE(telnet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(telnet);
}

TEST(FtpGreeting, FourLinesGiveTheCodeTextsModelAndName) {
    struct Case {
        const char* banner;
        QStringList fields;
    };
    // Values put in beforehand, so that a field that was cleared can be told from one that was
    // left alone.
    const QStringList before{"c", "t1", "t2", "m", "n"};
    // The first row gives code and text from line one, then text, model, and the first word of the
    // last line as name. Three lines instead of four clear all five fields. A first line not
    // starting with 220 changes nothing. In the last row the second and third lines lack "220-",
    // so "t2" and "m" stay while the other fields are filled.
    for (const Case& c :
         {Case{"220- 0x2255-A\r\n220-B\r\n220-C\r\n220 D E", {"0x2255", "A", "B", "C", "D"}},
          Case{"220-0x2255 - A\r\n220-B\r\n220-C\r\n220 D E\r\n", {"0x2255", "A", "B", "C", "D"}},
          Case{"220- 0x2255-A\r\n220-B\r\n220 D", {"", "", "", "", ""}},
          Case{"230- 0x2255-A\r\n220-B\r\n220-C\r\n220 D E", before},
          Case{"220- 0x2255-A\r\nB\r\n220 C\r\n220 D E", {"0x2255", "A", "t2", "m", "D"}}}) {
        SCOPED_TRACE(c.banner);
        TD8FTPConnection ftp(nullptr);
        TDeviceInfoRec& info = ftp.Info;
        info.DeviceCode = "c";
        info.GreetingText1 = "t1";
        info.GreetingText2 = "t2";
        info.ModelName = "m";
        info.DeviceName = "n";
        ftp.ParseGreeting(QString::fromLatin1(c.banner));
        EXPECT_EQ(QStringList({info.DeviceCode, info.GreetingText1, info.GreetingText2, info.ModelName,
                               info.DeviceName}),
                  c.fields);
    }
}

TEST_F(BlockingConnection, FtpOpenChecksTheGreetingLogsInAndFetchesTheFileByteExact) {
    auto ftp = Ftp();
    ASSERT_EQ(ftp->OpenAs(Vade, Vade, false), orConnected);
    EXPECT_EQ(ftp->Info.DeviceCode, "0x2255");
    EXPECT_EQ(ftp->Info.ModelName, "638R-2");
    EXPECT_EQ(ftp->GreetingLines.size(), 4);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ftp->GetFile(SimulatedD8Module::ConfigFile, file));
    EXPECT_EQ(file.data(), Module.File(SimulatedD8Module::ConfigFile));
    QBuffer missing;
    missing.open(QIODevice::WriteOnly);
    // A file the module does not have must be reported as a failure.
    EXPECT_FALSE(ftp->GetFile(QStringLiteral("/mnt/fat/none.conf"), missing));
    // Without a unit the telnet connection has no login for its FTP connection.
    auto telnet = LoggedIn();
    QBuffer viaTelnet;
    viaTelnet.open(QIODevice::WriteOnly);
    EXPECT_FALSE(telnet->GetFile(SimulatedD8Module::ConfigFile, viaTelnet));
    EXPECT_TRUE(viaTelnet.data().isEmpty());
    ftp->Disconnect();
    EXPECT_FALSE(ftp->IsConnected());
    // The telnet port was probed first.
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: disconnected"), 5000));
}

TEST_F(BlockingConnection, FtpRefusesAnUnknownGreetingUnlessTheUserAgrees) {
    Use([](SimulatedD8Settings& s) {
        // Three lines instead of four leave the device code empty, and that makes the device
        // unknown. Without asking, the open is refused; the same object can then be opened again
        // with the user's consent.
        s.GreetingLines = {QStringLiteral("220- 0x2255-A"), QStringLiteral("220-B"), QStringLiteral("220 D")};
    });
    auto ftp = Ftp();
    EXPECT_EQ(ftp->OpenAs(Vade, Vade, false), orUnknownDevice);
    EXPECT_EQ(ftp->Info.DeviceCode, "");
    EXPECT_FALSE(ftp->IsConnected());
    EXPECT_TRUE(Ui.Requests().isEmpty());

    Ui.QueueResult(mrYes);
    EXPECT_EQ(ftp->OpenAs(Vade, Vade, true), orConnected);
    ASSERT_EQ(Ui.Requests().size(), 1);
    EXPECT_EQ(Ui.Requests()[0].Text,
              "Connection does not appear to be to a known device type. Continue anyway?");
}

TEST_F(BlockingConnection, FtpWithAWrongPasswordOrWithoutLoginsAnswersBadLogin) {
    auto ftp = Ftp();
    EXPECT_EQ(ftp->OpenAs(Vade, QStringLiteral("wrong"), false), orBadLogin);
    EXPECT_FALSE(ftp->IsConnected());
    // Without a unit there is nothing to try, so the module's list still holds just the password
    // from the call before.
    EXPECT_EQ(ftp->Open(false), orBadLogin);
    EXPECT_EQ(Module.TriedPasswords(), QStringList({QStringLiteral("wrong")}));
}

TEST_F(BlockingConnection, ConnectionsAreFoundByTheirCasts) {
    auto telnet = Telnet();
    auto ftp = Ftp();
    EXPECT_EQ(Asd8TelnetConnection(telnet.get()), telnet.get());
    // A cast to the wrong type gives null, as does a null argument, while the base cast accepts
    // either protocol.
    EXPECT_EQ(Asd8TelnetConnection(ftp.get()), nullptr);
    EXPECT_EQ(AsD8FTPConnection(ftp.get()), ftp.get());
    EXPECT_EQ(AsEthernetBaseConnection(ftp.get()), ftp.get());
    EXPECT_EQ(AsEthernetBaseConnection(nullptr), nullptr);
    ASSERT_NE(CommsLock(), nullptr);
    // The index is the level given to StartMonitor, where 2 made the module receive "rx monitor
    // detail".
    EXPECT_EQ(MonitorLevelNames.at(2), "detail");
    EXPECT_EQ(KnownDeviceModels, QStringList({"638R-2", "427H-2"}));
}

TEST_F(ConnectionOfAUnit, TheHistoryPasswordsAreTriedInOrderOnceEachThenTheLoginWord) {
    struct Case {
        QStringList passwords; // last successful, last programmed, default
        QStringList logins;
        QStringList tried;
    };
    // Duplicates are dropped ignoring case, and the first spelling stays: "Two" hides "two", and
    // "VADE" hides even the login word, so that row cannot log in. An empty last successful
    // password is listed as "vade=" but not sent, so the module sees "Two" and "vade" only.
    for (const Case& c : {Case{{"one", "Two", "three"},
                               {"vade=one", "vade=Two", "vade=three", "vade=vade"},
                               {"one", "Two", "three", "vade"}},
                          Case{{"", "Two", "two"}, {"vade=", "vade=Two", "vade=vade"}, {"Two", "vade"}},
                          Case{{"VADE", "vade", "vade"}, {"vade=VADE"}, {"VADE"}}}) {
        SCOPED_TRACE(c.passwords.join(QLatin1Char(',')).toStdString());
        SetPasswords(c.passwords.at(0), c.passwords.at(1), c.passwords.at(2));
        // The module's list grows over the rounds, so each round compares just what came after
        // this count.
        const int triedBefore = int(Module.TriedPasswords().size());
        auto telnet = OfUnit<Td8TelnetConnection>();
        EXPECT_EQ(telnet->Logins, c.logins);
        QElapsedTimer timer;
        timer.start();
        const int result = telnet->Open(false);
        // The short time-out of the unit's type ends each refused try.
        EXPECT_LT(timer.elapsed(), 4500);
        EXPECT_EQ(Module.TriedPasswords().mid(triedBefore), c.tried);
        // Only the exact word "vade" is accepted, and trying stops at the first success, so a
        // working round has it last. The history then takes it over; after a failure it keeps what
        // was set.
        const bool works = c.tried.constLast() == Vade;
        EXPECT_EQ(result, works ? orConnected : orBadLogin);
        EXPECT_EQ(History().GetPasswordLastSuccessful(), works ? Vade : c.passwords.at(0));
    }
}

TEST_F(ConnectionOfAUnit, AnUnknownModelTheUserAcceptsStoresNoPassword) {
    SetPasswords(QStringLiteral("old"), QString(), QString());
    Use([](SimulatedD8Settings& s) { s.CfgOverrides.insert(QStringLiteral("webpage.MODEL_NAME"), "999X"); });
    Ui.QueueResult(mrYes);
    auto telnet = OfUnit<Td8TelnetConnection>();
    EXPECT_EQ(telnet->OpenAs(Vade, Vade, true), orConnected);
    // The user's consent is enough to connect, but a password that worked on an unknown device
    // must not replace the one remembered for this unit.
    EXPECT_EQ(History().GetPasswordLastSuccessful(), "old");
}

TEST_F(ConnectionOfAUnit, FtpStoresThePasswordThatWorkedAndTelnetFetchesTheFileThroughIt) {
    SetPasswords(QStringLiteral("old"), QString(), QString());
    auto ftp = OfUnit<TD8FTPConnection>();
    EXPECT_EQ(ftp->Open(false), orConnected);
    // The remembered password is refused, then the login word works and is stored, so the telnet
    // connection made below starts with a password that is accepted.
    EXPECT_EQ(Module.TriedPasswords(), QStringList({"old", Vade}));
    EXPECT_EQ(History().GetPasswordLastSuccessful(), Vade);
    ftp->Disconnect();

    auto telnet = OfUnit<Td8TelnetConnection>();
    ASSERT_EQ(telnet->Open(false), orConnected);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(telnet->GetFile(SimulatedD8Module::ConfigFile, file));
    EXPECT_EQ(file.data(), Module.File(SimulatedD8Module::ConfigFile));
    // The file came over a separate FTP connection, and the telnet session must survive it.
    EXPECT_TRUE(telnet->IsConnected());
}

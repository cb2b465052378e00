/*
 * Runs the telnet client against a simulated module on the local machine, from option bytes up to
 * login, configuration reads, product change over and reset. A test sets the module's behaviour
 * first, then opens a session that connects, logs in and sends one command at a time. Session
 * calls block and give an answer or nothing; two tests near the end use the client's signals with
 * a running event loop instead. The module's transcript shows what arrived on its side.
 */
#include "comms/TelnetClient.h"

#include "comms/support/ShellSession.h"
#include "comms/support/SimulatedD8Module.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace DeviceConversation;

namespace {

constexpr int Generous = 20000;
const QString LocalHost = QStringLiteral("127.0.0.1");

QByteArray Bytes(std::initializer_list<int> codes) {
    QByteArray bytes;
    for (const int code : codes)
        bytes.append(char(code));
    return bytes;
}

// Runs the event loop until the condition holds or the time is up.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = Generous) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks again after the loop, so a condition met in the last round counts even when the time
    // has run out.
    return done();
}

// Each test gets its own module. Sessions are locals of the test body, so they are gone before the
// module is destroyed.
class TelnetAgainstModule : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Module.Start()); }

    void Use(const SimulatedD8Settings& settings) { Module.SetSettings(settings); }

    // A session logged in with the module's pair.
    void LogIn(ShellSession& session) {
        ASSERT_TRUE(session.Connect(Module.TelnetPort()));
        // The name and password come from the module's current settings, so a test that changes
        // them can still use this helper.
        const SimulatedD8Settings settings = Module.Settings();
        ASSERT_EQ(session.Login(settings.UserName, settings.Password), TLoginAnswer::LoggedIn);
    }

    SimulatedD8Module Module;
};

} // namespace

TEST(TelnetOptionFilter, AnswersOptionsOnceAndKeepsTextClean) {
    TelnetOptionFilter filter;
    QByteArray reply;
    // WILL ECHO, WILL SGA, DO TTYPE, WILL 5, a subnegotiation, IAC IAC, then the same requests again.
    const QByteArray text =
        filter.Feed(Bytes({'a', 255, 251, 1,   255, 251, 3,   255, 253, 24,  255, 251, 5,   255, 250,
                           24,  1,   255, 240, 'b', 255, 255, 'c', 255, 251, 1,   255, 253, 24}),
                    reply);
    // Each request is answered once: WILL 1 and WILL 3 get DO (253), DO 24 gets WONT (252) and
    // WILL 5 gets DONT (254). The repeats add nothing, which keeps two sides from answering each
    // other for ever. The subnegotiation vanishes from the text, and the doubled 255 stands for
    // one data byte.
    EXPECT_EQ(text, Bytes({'a', 'b', 255, 'c'}));
    EXPECT_EQ(reply, Bytes({255, 253, 1, 255, 253, 3, 255, 252, 24, 255, 254, 5}));
}

TEST(TelnetOptionFilter, CommandsSplitAcrossChunks) {
    TelnetOptionFilter filter;
    QByteArray reply;
    QByteArray text;
    // The cuts fall inside a command, a doubled 255 and a subnegotiation, so the filter must carry
    // its state from one Feed to the next. The z belongs to the subnegotiation and is dropped. The
    // reply is complete after the third chunk and must survive the later calls.
    for (const QByteArray& chunk : {Bytes({'x', 255}), Bytes({251}), Bytes({1, 'y', 255}),
                                    Bytes({255, 255, 250}), Bytes({'z', 255}), Bytes({240, 'w'})})
        text += filter.Feed(chunk, reply);
    EXPECT_EQ(text, Bytes({'x', 'y', 255, 'w'}));
    EXPECT_EQ(reply, Bytes({255, 253, 1}));
}

TEST_F(TelnetAgainstModule, LoginThroughNegotiationLeavesNoCommandByte) {
    SimulatedD8Settings settings;
    settings.Negotiate = true;
    settings.Password = QStringLiteral("s3cret");
    Use(settings);
    ShellSession session;
    LogIn(session);
    EXPECT_FALSE(session.AllText().contains(QChar(255)));
    EXPECT_TRUE(session.AllText().contains(QStringLiteral("D8SIM login: ")));
    const QStringList transcript = Module.Transcript();
    EXPECT_TRUE(transcript.contains(QStringLiteral("telnet: vade")));
    EXPECT_TRUE(transcript.contains(QStringLiteral("telnet: ****")));
    // A list's contains compares whole entries, so the lines are joined to find the password
    // inside a longer one too.
    EXPECT_FALSE(transcript.join('\n').contains(QStringLiteral("s3cret")));
}

TEST_F(TelnetAgainstModule, WrongPasswordIsRefusedThenClosed) {
    SimulatedD8Settings settings;
    settings.MaxLoginTries = 2;
    Use(settings);
    ShellSession session;
    ASSERT_TRUE(session.Connect(Module.TelnetPort()));
    EXPECT_EQ(session.Login("vade", "wrong"), TLoginAnswer::Refused);
    // The second failure uses up the two tries and the module closes, so no refusal is read and
    // the answer stays Pending.
    EXPECT_EQ(session.Login("vade", "wrong again"), TLoginAnswer::Pending);
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: disconnected"), Generous));
    EXPECT_FALSE(session.Client().IsConnected());
}

TEST_F(TelnetAgainstModule, ModuleTakesEachLineEnd) {
    // The NUL is added as a QChar because text converted from a char pointer ends at its first
    // NUL.
    const std::pair<const char*, QString> endings[] = {
        {"CR", "\r"}, {"CR NUL", QStringLiteral("\r") + QChar(0)}, {"CR LF", "\r\n"}};
    for (const auto& [name, ending] : endings) {
        SCOPED_TRACE(name);
        ShellSession session;
        ASSERT_TRUE(session.Connect(Module.TelnetPort()));
        ASSERT_TRUE(session.WaitFor("login: "));
        session.Client().Send("vade" + ending);
        ASSERT_TRUE(session.WaitFor("Password: "));
        session.Client().Send("vade" + ending);
        ASSERT_TRUE(session.WaitFor("\n# "));
        // Removes the prompt just seen, which would end the next wait at once, and makes the echo
        // the first line, which GetAnswer leaves out.
        session.Buffer().Clear();
        session.Client().Send(ConfigReadCommand("webpage.MODEL_NAME") + ending);
        ASSERT_TRUE(session.WaitFor("\n# "));
        EXPECT_EQ(session.Buffer().GetAnswer(), "638R-2");
    }
    // Matches only an entry that is exactly this prefix, as an empty line would leave; CR LF taken
    // as two line ends would produce one.
    EXPECT_FALSE(Module.Transcript().contains("telnet: ")) << "no empty line from the second character";
}

TEST_F(TelnetAgainstModule, ConfigurationQuery) {
    struct Chunking {
        const char* name;
        int size;
        bool afterCR;
        int pauseMs;
    };
    // The same answers must come out however the bytes are cut: a pause after each CR parts it
    // from its LF, and pieces of three bytes cut through echoes, values and prompts.
    const Chunking chunkings[] = {
        {"whole", 0, false, 0}, {"after every CR", 0, true, 30}, {"three bytes", 3, false, 2}};
    for (const Chunking& chunking : chunkings) {
        SCOPED_TRACE(chunking.name);
        SimulatedD8Settings settings;
        settings.ChunkSize = chunking.size;
        settings.ChunkAfterCR = chunking.afterCR;
        settings.ChunkPauseMs = chunking.pauseMs;
        Use(settings);
        ShellSession session;
        LogIn(session);
        TDeviceInfoRec info;
        for (const TDeviceItem* item : WorkerItems()) {
            const std::optional<QString> answer = session.Command(ConfigReadCommand(item->Path));
            // Fails only when there is no answer at all; an empty one passes, as for the missing
            // item at the end.
            ASSERT_TRUE(answer) << item->Path;
            ApplyItemAnswer(info, *item, *answer);
        }
        EXPECT_EQ(info.ModelName, "638R-2");
        EXPECT_EQ(info.ProductName, "D8M");
        EXPECT_EQ(info.DeviceName, "Pump Station 4");
        EXPECT_EQ(info.CfgVersion, "2026-12-01 08:30:00");
        EXPECT_EQ(info.Hopset, 7);
        EXPECT_EQ(info.PreamblePeriod, 40);
        EXPECT_EQ(info.Encryption, 1);
        EXPECT_EQ(info.EncryptionKey, "00112233");
        EXPECT_EQ(info.VersionMajorText, "1");
        EXPECT_EQ(info.VersionMinorText, "3");
        EXPECT_EQ(info.SystemAddressText, "12");
        EXPECT_EQ(info.IPAddress, "10.1.1.12");
        EXPECT_EQ(session.Command(ConfigReadCommand("identification.Owner")), "") << "a missing item";
    }
}

// A daemon that writes the echo and the answer apart holds the answer until the echo is acknowledged: a
// client that delays its acknowledgements waits about 40 ms for every answer.
TEST_F(TelnetAgainstModule, AnswersWrittenApartFromTheEchoComeWithoutAnAcknowledgementDelay) {
    SimulatedD8Settings settings;
    settings.SplitWrites = true;
    Use(settings);
    ShellSession session;
    LogIn(session);
    std::vector<qint64> times;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(session.Command(ConfigReadCommand("identification.DeviceName")), "Pump Station 4");
        times.push_back(clock.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    // The limit is half of the 40 ms delay. Among 20 sorted times index 10 is the eleventh, so up
    // to nine slow rounds do not fail the test.
    EXPECT_LT(times.at(times.size() / 2), 20 * 1000 * 1000) << "median in ns";
}

TEST_F(TelnetAgainstModule, UnknownCommands) {
    SimulatedD8Settings settings;
    settings.CfgAvailable = false;
    Use(settings);
    ShellSession session;
    LogIn(session);
    const QString model = ConfigReadCommand("webpage.MODEL_NAME");
    // A shell error is still an answer, so Command returns it and the caller has to recognise it,
    // using the command sent as well as the text.
    const std::optional<QString> answer = session.Command(model);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "-sh: cfg: command not found");
    EXPECT_TRUE(IsCommandNotFound(model, *answer));
    EXPECT_EQ(session.Command("frobnicate now"), "-sh: frobnicate: command not found");
}

TEST_F(TelnetAgainstModule, ChangeOverThenResetWithTheNamedCommand) {
    SimulatedD8Settings settings;
    settings.CfgOverrides.insert("identification.ProductName", "D8");
    // The last line names the command to reset with: from "OK,reboot:" the reader takes reboot,
    // which is later passed to Reset.
    settings.ChangeOverAnswer = "Product changed\r\nOK,reboot:";
    settings.ResetCommand = "reboot";
    Use(settings);
    ShellSession session;
    LogIn(session);
    EXPECT_EQ(session.Command(ConfigReadCommand("identification.ProductName")), "D8");
    const std::optional<QString> probe = session.Command(ChangeOverProbe2);
    ASSERT_TRUE(probe);
    EXPECT_FALSE(IsToolMissing(*probe));
    const std::optional<QString> answer = session.Command(ChangeOverCommand);
    ASSERT_TRUE(answer);
    const TChangeOverAnswer changeOver = ReadChangeOverAnswer(*answer);
    EXPECT_TRUE(changeOver.Done);
    EXPECT_EQ(changeOver.ResetCommand, "reboot");
    EXPECT_EQ(session.Command(ConfigReadCommand("identification.ProductName")), "D8M");
    EXPECT_TRUE(session.Reset(changeOver.ResetCommand));
    EXPECT_TRUE(Module.WaitForTranscript("telnet: reboot", Generous));
}

TEST_F(TelnetAgainstModule, MissingChangeOverTool) {
    SimulatedD8Settings settings;
    // Both tools are taken away because each has its own probe.
    settings.HasFactoryTool2 = false;
    settings.HasFactoryTool = false;
    Use(settings);
    ShellSession session;
    LogIn(session);
    const std::optional<QString> probe = session.Command(ChangeOverProbe2);
    ASSERT_TRUE(probe);
    EXPECT_TRUE(IsToolMissing(*probe));
    EXPECT_TRUE(IsToolMissing(session.Command(ChangeOverProbe).value_or("")));
}

TEST_F(TelnetAgainstModule, ResetOutcomes) {
    using TReset = SimulatedD8Settings::TReset;
    // The second value is what Reset must return: true when the module goes down, false when it
    // closes without echoing the command.
    const std::pair<TReset, bool> cases[] = {{TReset::Down, true}, {TReset::CloseWithoutEcho, false}};
    for (const auto& [behaviour, sent] : cases) {
        SCOPED_TRACE(int(behaviour));
        SimulatedD8Settings settings;
        settings.Reset = behaviour;
        Use(settings);
        ShellSession session;
        LogIn(session);
        EXPECT_EQ(session.Reset(""), sent);
    }
}

TEST_F(TelnetAgainstModule, DroppedAfterACommand) {
    SimulatedD8Settings settings;
    // Login lines do not count: the first command is answered, and the second ends with a closed
    // connection and no answer.
    settings.TelnetDropAfterCommand = 2;
    Use(settings);
    ShellSession session;
    LogIn(session);
    EXPECT_TRUE(session.Command(ConfigReadCommand("webpage.MODEL_NAME")));
    EXPECT_FALSE(session.Command(ConfigReadCommand("webpage.MODEL_NAME")));
    EXPECT_FALSE(session.Client().IsConnected());
}

TEST_F(TelnetAgainstModule, SilentModuleEndsTheWaitAtItsTimeOut) {
    SimulatedD8Settings settings;
    settings.TelnetSilent = true;
    Use(settings);
    // A limit of 300 ms keeps the wait short. Pending comes back here with the connection still
    // open, unlike after the last refused login, so it says nothing about the connection.
    ShellSession session(300);
    ASSERT_TRUE(session.Connect(Module.TelnetPort()));
    EXPECT_EQ(session.Login("vade", "vade"), TLoginAnswer::Pending);
    EXPECT_TRUE(session.Client().IsConnected());
}

TEST_F(TelnetAgainstModule, BlockingInAWorkerThread) {
    QString model;
    TLoginAnswer login = TLoginAnswer::Pending;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // The session is created inside the worker, so its client belongs to that thread. The main
        // thread processes no events while it waits, so these calls must finish without its help.
        ShellSession session;
        if (!session.Connect(Module.TelnetPort()))
            return;
        login = session.Login("vade", "vade");
        model = session.Command(ConfigReadCommand("webpage.MODEL_NAME")).value_or("none");
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(QDeadlineTimer(Generous)));
    // Both results are read only after the worker has ended and no longer writes them.
    EXPECT_EQ(login, TLoginAnswer::LoggedIn);
    EXPECT_EQ(model, "638R-2");
}

TEST_F(TelnetAgainstModule, EventDrivenInTheGuiThread) {
    TelnetClient client;
    TTelnetResponseObject buffer;
    bool connected = false;
    QObject::connect(&client, &TelnetClient::Connected, [&] { connected = true; });
    // A prompt may arrive in pieces, so each one is taken from the client and gathered in the
    // buffer, where the waits below look for it.
    QObject::connect(&client, &TelnetClient::TextReceived, [&] { buffer.AddText(client.TakeText()); });
    client.Open(LocalHost, Module.TelnetPort());
    ASSERT_TRUE(ProcessEventsUntil([&] { return buffer.IndexOfLoginPrompt() >= 0; }));
    EXPECT_TRUE(connected);
    client.Send(CommandLine("vade"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return buffer.IndexOfPasswordPrompt() >= 0; }));
    // Drops the earlier prompts, so only what follows the password decides the login.
    buffer.Clear();
    client.Send(CommandLine("vade"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return ReadLoginAnswer(buffer.Text()) != TLoginAnswer::Pending; }));
    EXPECT_EQ(ReadLoginAnswer(buffer.Text()), TLoginAnswer::LoggedIn);

    bool disconnected = false;
    QObject::connect(&client, &TelnetClient::Disconnected, [&] { disconnected = true; });
    buffer.Clear();
    client.Send(CommandLine("reset"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return disconnected; }));
    EXPECT_TRUE(IsResetUnderWay(buffer));
}

TEST(TelnetClient, RefusedConnectIsReportedAtOnce) {
    const std::uint16_t port = SimulatedD8Module::RefusingPort();
    TelnetClient client;
    EXPECT_FALSE(client.ConnectAndWait(LocalHost, port, Generous));
    EXPECT_FALSE(client.ErrorText().isEmpty());

    QString failure;
    // Connected only now, so the failed blocking attempt above cannot set it and the signal must
    // come from Open.
    QObject::connect(&client, &TelnetClient::ConnectFailed, [&](const QString& error) { failure = error; });
    client.Open(LocalHost, port);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !failure.isEmpty(); }));
    EXPECT_FALSE(client.Send("x\r"));
}

/*
 * Drives the FTP client against the simulated module and checks each request's reply code, text
 * and bytes moved. A request is begun with a Start method and then stepped by Finish until it
 * completes or a deadline passes; the next one starts after that. A reply code of -1 means the
 * request is still pending and 0 that it ended without a usable reply, in which case ErrorText
 * holds the reason. The last test feeds the reply parser directly, without a connection.
 */
#include "comms/FtpClient.h"

#include "ThreadTestSupport.h"
#include "comms/DeviceConversation.h"
#include "comms/support/HangingPort.h"
#include "comms/support/SimulatedD8Module.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace DeviceConversation;

namespace {

// A fixed seed gives the same bytes on each run. The values span 0 to 255, so line ends and zero
// bytes occur and a transfer that converted text would show up.
QByteArray RandomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Steps the request to its end; false when it did not complete in time.
bool Finish(FtpClient& client, int timeoutMs = GenerousMs) {
    // Run asks the lambda whether to give up. On expiry the request is left pending, so the caller
    // can still inspect or abort it.
    const QDeadlineTimer deadline(timeoutMs);
    return client.Run([&] { return deadline.hasExpired(); });
}

class FtpAgainstModule : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Module.Start()); }

    void Use(const SimulatedD8Settings& settings) { Module.SetSettings(settings); }

    // The tests call this repeatedly on the same Client, so StartConnect must also cope with a
    // session left over from the round before. Settings that affect greeting or login have to be
    // applied first.
    void ConnectAndLogIn() {
        Client.StartConnect(LocalHost, Module.FtpPort());
        ASSERT_TRUE(Finish(Client));
        ASSERT_EQ(Client.ReplyCode(), 220) << Client.ErrorText().toStdString();
        Client.StartLogin("vade", "vade");
        ASSERT_TRUE(Finish(Client));
        ASSERT_EQ(Client.ReplyCode(), 230);
    }

    // Declared before Client so that the client is destroyed first, while its server still exists.
    SimulatedD8Module Module;
    FtpClient Client;
};

} // namespace

TEST_F(FtpAgainstModule, GreetingLinesAreKept) {
    Client.StartConnect(LocalHost, Module.FtpPort());
    ASSERT_TRUE(Finish(Client));
    EXPECT_EQ(Client.ReplyCode(), 220);
    // The reply text is the final line of the greeting; the lines before it are found only in
    // GreetingLines.
    EXPECT_EQ(Client.ReplyText(), "220 D8SIM FTP ready");
    EXPECT_EQ(Client.GreetingLines(), (QStringList{"220- 0x2255-D8 Series", "220- Industrial I/O",
                                                   "220- 638R-2", "220 D8SIM FTP ready"}));
}

TEST_F(FtpAgainstModule, OtherGreetingIsKeptAsSent) {
    SimulatedD8Settings settings;
    // The client takes a greeting it does not know without complaint; judging the device is left
    // to its user.
    settings.GreetingLines = {"220 Some other FTP server"};
    Use(settings);
    Client.StartConnect(LocalHost, Module.FtpPort());
    ASSERT_TRUE(Finish(Client));
    EXPECT_EQ(Client.GreetingLines(), QStringList{"220 Some other FTP server"});
}

TEST_F(FtpAgainstModule, ConfigFileBothWaysByteExact) {
    const QByteArray original = RandomBytes(1024 * 1024, 36);
    Module.SetFile(ConfigFileName, original);
    ConnectAndLogIn();

    Client.StartSize(ConfigFileName);
    ASSERT_TRUE(Finish(Client));
    EXPECT_EQ(Client.ReplyCode(), 213);
    EXPECT_EQ(Client.RemoteSize(), original.size());

    QBuffer downloaded;
    downloaded.open(QIODevice::ReadWrite);
    Client.StartRetrieve(ConfigFileName, &downloaded);
    ASSERT_TRUE(Finish(Client));
    EXPECT_TRUE(IsFtpReplyOk(Client.ReplyCode())) << Client.ReplyText().toStdString();
    EXPECT_EQ(Client.BytesMoved(), original.size());
    EXPECT_TRUE(downloaded.data() == original);

    QBuffer upload;
    upload.setData(RandomBytes(1024 * 1024, 37));
    upload.open(QIODevice::ReadOnly);
    // Leaves the buffer at its end on purpose: the store has to send the file from the start, and
    // one that read from the current position would send nothing.
    upload.seek(upload.size());
    Client.StartStore(ConfigFileName, &upload);
    ASSERT_TRUE(Finish(Client));
    EXPECT_EQ(Client.ReplyCode(), 226);
    EXPECT_EQ(Client.BytesMoved(), upload.size());
    EXPECT_TRUE(Module.File(ConfigFileName) == upload.data());

    Client.StartQuit();
    ASSERT_TRUE(Finish(Client));
    EXPECT_EQ(Client.ReplyCode(), 221);
    EXPECT_FALSE(Client.IsConnected());

    const QStringList transcript = Module.Transcript();
    const auto type = transcript.indexOf("ftp: TYPE I");
    const auto size = transcript.indexOf("ftp: SIZE " + ConfigFileName);
    EXPECT_GE(type, 0);
    // The binary type has to be set before the size is asked for, since in text mode a server may
    // count other bytes than it later sends.
    EXPECT_LT(type, size);
    EXPECT_TRUE(transcript.contains("ftp: PASS ****"));
    EXPECT_TRUE(
        transcript.contains(QStringLiteral("ftp: upload %1 %2").arg(ConfigFileName).arg(1024 * 1024)));
}

// The final reply of a transfer follows its first one apart: a client that delays acknowledging the first
// waits about 40 ms for the second.
TEST_F(FtpAgainstModule, TransfersFromAServerWritingRepliesApartEndWithoutAnAcknowledgementDelay) {
    SimulatedD8Settings settings;
    settings.SplitWrites = true;
    Use(settings);
    ConnectAndLogIn();
    std::vector<qint64> times;
    for (int i = 0; i < 20; ++i) {
        QBuffer downloaded;
        downloaded.open(QIODevice::ReadWrite);
        QElapsedTimer clock;
        clock.start();
        Client.StartRetrieve(ConfigFileName, &downloaded);
        ASSERT_TRUE(Finish(Client));
        times.push_back(clock.nsecsElapsed());
        ASSERT_EQ(Client.ReplyCode(), 226);
        ASSERT_EQ(downloaded.data(), SimulatedD8ConfigFile());
    }
    std::sort(times.begin(), times.end());
    // The median, not the slowest run, is compared, so a few runs held up by a busy machine do no
    // harm. 20 million ns are 20 ms, half of the delay that must not occur.
    EXPECT_LT(times.at(times.size() / 2), 20 * 1000 * 1000) << "median in ns";
}

TEST_F(FtpAgainstModule, RefusingRepliesGiveTheirCodeAndText) {
    struct Case {
        const char* command;
        int code;
    };
    // 201 is the telling case: it is in the 2xx range, yet IsFtpReplyOk must not accept it as the
    // end of a retrieval.
    const Case cases[] = {{"SIZE", 550}, {"RETR", 201}, {"STOR", 553}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SimulatedD8Settings settings;
        settings.ReplyCodes.insert(c.command, c.code);
        Use(settings);
        ConnectAndLogIn();
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        const QString command = c.command;
        if (command == "SIZE")
            Client.StartSize(ConfigFileName);
        else if (command == "RETR")
            Client.StartRetrieve(ConfigFileName, &stream);
        else
            Client.StartStore(ConfigFileName, &stream);
        ASSERT_TRUE(Finish(Client));
        EXPECT_EQ(Client.ReplyCode(), c.code);
        EXPECT_EQ(Client.ReplyText(), QString::number(c.code) + " Simulated reply to " + command);
        EXPECT_FALSE(IsFtpReplyOk(Client.ReplyCode()));
    }
}

TEST_F(FtpAgainstModule, LoginOutcomes) {
    struct Case {
        const char* name;
        // This is the password the module expects; the client sends "vade" in each row. A drop at
        // the password gives code 0, since no reply came.
        QString password;
        bool dropAtPassword;
        int code;
    };
    const Case cases[] = {{"accepted", "vade", false, 230},
                          {"wrong password", "other", false, 530},
                          {"dropped at the password", "vade", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedD8Settings settings;
        settings.Password = c.password;
        settings.DropAtPassword = c.dropAtPassword;
        Use(settings);
        Client.StartConnect(LocalHost, Module.FtpPort());
        ASSERT_TRUE(Finish(Client));
        Client.StartLogin("vade", "vade");
        ASSERT_TRUE(Finish(Client));
        EXPECT_EQ(Client.ReplyCode(), c.code);
    }
}

TEST_F(FtpAgainstModule, CutDataConnectionCompletesAtOnce) {
    // The module sends 1000 bytes and cuts the data connection. With 226 it even claims success,
    // so BytesMoved is what tells a caller that the file is short.
    for (const int finalCode : {426, 226}) {
        SCOPED_TRACE(finalCode);
        SimulatedD8Settings settings;
        settings.PartialFileBytes = 1000;
        settings.PartialFileCode = finalCode;
        Use(settings);
        ConnectAndLogIn();
        QBuffer downloaded;
        downloaded.open(QIODevice::ReadWrite);
        Client.StartRetrieve(ConfigFileName, &downloaded);
        ASSERT_TRUE(Finish(Client));
        EXPECT_EQ(Client.ReplyCode(), finalCode);
        EXPECT_EQ(Client.BytesMoved(), 1000);
        EXPECT_EQ(downloaded.data(), Module.File(ConfigFileName).left(1000));
    }
}

// A reply beyond any real one, a line too long or too many lines, ends the session with the reason; so does
// a retrieval that brings more than its limit, which keeps no more than the limit. A file of the limit's
// size is taken.
TEST_F(FtpAgainstModule, RepliesAndFilesBeyondTheirBoundsEndTheSession) {
    // Ten continuation lines more than the limit, while the other greeting is a single line that
    // exceeds its limit by the four characters of "220 ".
    QStringList manyLines(FtpClient::MaxReplyLines + 10, QStringLiteral("220-more"));
    manyLines.append(QStringLiteral("220 ready"));
    const QStringList longLine{"220 " + QString(FtpClient::MaxReplyLineBytes, QLatin1Char('x'))};
    for (const QStringList& greeting : {longLine, manyLines}) {
        SimulatedD8Settings settings;
        settings.GreetingLines = greeting;
        Use(settings);
        Client.StartConnect(LocalHost, Module.FtpPort());
        ASSERT_TRUE(Finish(Client));
        EXPECT_EQ(Client.ReplyCode(), 0);
        EXPECT_TRUE(Client.ErrorText().startsWith(QStringLiteral("The server's reply is longer than")))
            << Client.ErrorText().toStdString();
        EXPECT_FALSE(Client.IsConnected());
    }
    // Back to the default greeting, without which the logins below could not succeed.
    Use({});
    const qint64 size = Module.File(ConfigFileName).size();
    // One byte below the file's size must end the session with code 0; exactly the file's size
    // must pass with 226 and stay connected.
    for (const qint64 limit : {size - 1, size}) {
        SCOPED_TRACE(limit);
        ConnectAndLogIn();
        QBuffer downloaded;
        downloaded.open(QIODevice::ReadWrite);
        Client.StartRetrieve(ConfigFileName, &downloaded, limit);
        ASSERT_TRUE(Finish(Client));
        EXPECT_EQ(Client.RetrieveOverLimit(), limit < size);
        EXPECT_EQ(Client.ReplyCode(), limit < size ? 0 : 226);
        EXPECT_EQ(Client.IsConnected(), limit == size);
        EXPECT_LE(downloaded.size(), limit);
    }
}

TEST_F(FtpAgainstModule, RequestsWithoutReplyCompleteWithTheSocketError) {
    SimulatedD8Settings settings;
    // The server completes the retrieval with 226 and then drops the session. The store that
    // follows gets no reply, so it must end by itself with code 0 and leave the module's file as
    // it was.
    settings.DropAfterRetrieve = true;
    Use(settings);
    ConnectAndLogIn();
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    Client.StartRetrieve(ConfigFileName, &stream);
    ASSERT_TRUE(Finish(Client));
    EXPECT_EQ(Client.ReplyCode(), 226);
    Client.StartStore(ConfigFileName, &stream);
    ASSERT_TRUE(Finish(Client));
    EXPECT_EQ(Client.ReplyCode(), 0);
    EXPECT_FALSE(Client.ErrorText().isEmpty());
    EXPECT_TRUE(Module.File(ConfigFileName) == SimulatedD8ConfigFile());
}

TEST_F(FtpAgainstModule, SilentServerCanBeDropped) {
    SimulatedD8Settings settings;
    settings.FtpSilent = true;
    Use(settings);
    Client.StartConnect(LocalHost, Module.FtpPort());
    EXPECT_FALSE(Finish(Client, 300));
    EXPECT_TRUE(Client.IsPending());
    // Running out of time is not a completion: the code stays at -1 and the request stays pending
    // until Abort ends it and closes the connection.
    EXPECT_EQ(Client.ReplyCode(), -1);
    Client.Abort();
    EXPECT_FALSE(Client.IsPending());
    EXPECT_FALSE(Client.IsConnected());
}

TEST_F(FtpAgainstModule, StepsAreShort) {
    SimulatedD8Settings settings;
    settings.FtpSilent = true;
    Use(settings);
    Client.StartConnect(LocalHost, Module.FtpPort());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(Client.Step());
    // A step waits its 30 ms; the bound only catches a step that blocks.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(FtpClient, RefusedConnectCompletesAtOnce) {
    FtpClient client;
    client.StartConnect(LocalHost, SimulatedD8Module::RefusingPort());
    ASSERT_TRUE(Finish(client));
    EXPECT_EQ(client.ReplyCode(), 0);
    EXPECT_FALSE(client.ErrorText().isEmpty());
    EXPECT_FALSE(client.IsConnected());
}

TEST(FtpClient, ASlowConnectGoesOnPastEveryStep) {
    THangingPort hanging;
    ASSERT_NE(hanging.Port(), 0);
    FtpClient client;
    client.StartConnect(LocalHost, hanging.Port());
    QElapsedTimer clock;
    clock.start();
    // Steps for ten times the length of one step. A step that ends before the connection is made
    // must leave the attempt running instead of treating it as failed.
    while (clock.elapsed() < 10 * FtpClient::StepMs)
        ASSERT_FALSE(client.Step());
    EXPECT_TRUE(client.IsPending());
    EXPECT_EQ(client.ReplyCode(), -1);
    client.Abort();
    EXPECT_FALSE(client.IsPending());
}

// What the control connection's lines make: replies whole, the data port of a passive reply only when all
// six numbers are bytes, the size only when it is one.
TEST(FtpReplies, LinesMakeRepliesAndTheNumbersInThemAreChecked) {
    TFtpReplyReader reader;
    // Text before a reply has begun is dropped and does not appear in Lines.
    EXPECT_FALSE(reader.AddLine("noise before a reply\r\n"));
    EXPECT_FALSE(reader.AddLine("220- first\r\n"));
    EXPECT_EQ(reader.Code(), 0);
    // A code followed by a space ends a multi-line reply only if it is the code that opened it.
    // 221 is therefore one more line of the 220 reply, and Code stays 0 until the real end.
    EXPECT_FALSE(reader.AddLine("221 not the end\r\n"));
    EXPECT_FALSE(reader.AddLine("220-still open\r\n"));
    ASSERT_TRUE(reader.AddLine("220 ready\n"));
    EXPECT_EQ(reader.Code(), 220);
    EXPECT_EQ(reader.Lines(), QStringList({"220- first", "221 not the end", "220-still open", "220 ready"}));
    // A finished reply makes way for the next one without a reset, and a bare code with neither
    // text nor line end is a whole reply.
    ASSERT_TRUE(reader.AddLine("331"));
    EXPECT_EQ(reader.Code(), 331);

    // The last two numbers make the port: 156 * 256 + 64 = 40000. A number above 255 spoils the
    // reply even in the address part, where the port 4,1 would be fine. 1234 must not be read as
    // its last three digits, and the eleven-digit number must not overflow into a plausible one.
    const struct {
        const char* Reply;
        int Port;
    } passive[] = {
        {"227 Entering Passive Mode (127,0,0,1,156,64).", 156 * 256 + 64},
        {"227 =10,0,0,5,255,255", 65535},
        {"227 Entering Passive Mode (127,0,0,1,256,64).", -1},
        {"227 Entering Passive Mode (999,0,0,1,4,1).", -1},
        {"227 Entering Passive Mode (1234,0,0,1,4,1).", -1},
        {"227 Entering Passive Mode (127,0,0,1,99999999999,1).", -1},
        {"227 Entering Passive Mode.", -1},
    };
    for (const auto& c : passive)
        EXPECT_EQ(FtpPassivePort(QString::fromLatin1(c.Reply)), c.Port) << c.Reply;
    // A negative size or a word gives -1, so a caller can tell an unknown size from an empty file.
    EXPECT_EQ(FtpReplySize("213 4096"), 4096);
    EXPECT_EQ(FtpReplySize("213 -5"), -1);
    EXPECT_EQ(FtpReplySize("213 lots"), -1);
}

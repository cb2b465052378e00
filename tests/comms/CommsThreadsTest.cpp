/*
 * Runs the comms threads against a simulated module on the local host and checks what they do over
 * telnet and FTP. A fixture helper builds a thread for a login session, an FTP transfer or a
 * script, and the test runs it to its end or terminates it in mid-wait. The outcome is then read
 * from the recorded state lists, the thread's own results and the module's transcript. Scripts run
 * in the worker thread and write to locals of the test, so those locals are read after the thread
 * has ended. Module settings and the transcript carry over between the cases of a loop, so a case
 * resets what an earlier one changed and compares counts with those taken before it.
 */
#include "comms/CommsThreads.h"

#include "ThreadTestSupport.h"
#include "comms/support/HangingPort.h"
#include "comms/support/SimulatedD8Module.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/ProgrammingController.h"
#include "platform/ScriptedUiServices.h"
#include "project/UnitObject.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Kept without the carriage return because the transcript and the held commands are matched on the
// bare text; callers of SendCommand append the return themselves.
const QString DeviceNameCommand = QStringLiteral("cfg read D8Config.identification.DeviceName");
// A wait that ends on terminate ends within one poll; the rest is slack for a loaded machine.
constexpr qint64 OnePollAndSlackMs = 1500;

// A thread whose read or write sequence is the script it is given, and whose unit's reading and merge of
// the downloaded file are logged and answered as told.
class TScriptedCommsThread : public TCommsThread {
public:
    using TScript = std::function<void(TScriptedCommsThread&)>;

    explicit TScriptedCommsThread(TScript script) : FScript(std::move(script)) {}
    // The stop has to happen here and not in the base destructor: the running thread calls this
    // class's overrides and uses FScript and FileLog, which are gone by the time the base part is
    // destroyed.
    ~TScriptedCommsThread() override { StopAndWait(); }

    using TCommsThread::DeviceInfo;

    // Set before the thread starts. False makes the parse or merge step report failure, which the
    // tests expect to terminate the thread.
    bool FileAnswer = true;
    QStringList FileLog;

protected:
    // Both sequences run the same script, so a test can create the thread for reading or for
    // writing without changing the script's form.
    void ReadConfiguration() override { FScript(*this); }
    void WriteConfiguration() override { FScript(*this); }
    bool ParseDownloadedConfiguration(TUnit& unit, const TXMLConfigFormat& format) override {
        return LogFileStep(QStringLiteral("parse"), unit, format);
    }
    bool MergeIntoDownloadedConfiguration(TUnit& unit, const TXMLConfigFormat& format) override {
        return LogFileStep(QStringLiteral("merge"), unit, format);
    }

private:
    // Writes one line per step, such as "parse 1 259 1": the step, whether the unit is the
    // thread's own, the format version, and whether the format names the thread's controller. The
    // flags compare addresses, so an equal but different object would log 0.
    bool LogFileStep(const QString& step, TUnit& unit, const TXMLConfigFormat& format) {
        FileLog.append(QStringLiteral("%1 %2 %3 %4")
                           .arg(step)
                           .arg(&unit == Unit())
                           .arg(format.Version)
                           .arg(format.Controller == Controller()));
        return FileAnswer;
    }

    TScript FScript;
};

// Logs the device checks, answers as told; its status flag is the new-unit answer.
class TRecordingController : public TProgrammingController {
public:
    // The flag is stored in the controller itself, where CreateForRead picks it up as the answer
    // of NewUnit.
    explicit TRecordingController(bool newUnit = false) { SetStatusFlag(newUnit); }

    // Logs for example "read 1 259 1": the window is the expected one, the version is 259 and it
    // is marked valid. The log is compared as a whole, so a second call in the same case would
    // fail the test as well.
    int CheckForRead(QObject* window, const TDeviceInfoRec& info) override {
        Log.append(QStringLiteral("read %1 %2 %3")
                       .arg(window == Window)
                       .arg(info.ConfigVersion)
                       .arg(info.ConfigVersionValid));
        return Answer;
    }
    // Logs for example "write 1 259 1". The last flag checks that the format handed over points
    // back to this very controller.
    int CheckForWrite(QObject* window, const TXMLConfigFormat& format, const TDeviceInfoRec& info) override {
        Log.append(QStringLiteral("write %1 %2 %3")
                       .arg(window == Window)
                       .arg(format.Version)
                       .arg(format.Controller == this));
        return Answer;
    }

    QObject* Window = nullptr;
    // In the tests 1 lets the thread go on and 2 makes the check step terminate it.
    int Answer = 1;
    QStringList Log;
};

class CommsThreadTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test tries to connect to a
    // module that did not start.
    void SetUp() override { ASSERT_TRUE(Module.Start()); }

    // The ports are asked from the module on each call, so it must have been started first. User
    // name and password are both "vade", which the simulated module accepts unless a test changes
    // its settings.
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

    // Changes a copy of the current settings and puts it back as a whole. Settings the change does
    // not mention keep their value, including those left by an earlier case of the same test.
    void Use(const std::function<void(SimulatedD8Settings&)>& change) {
        SimulatedD8Settings settings = Module.Settings();
        change(settings);
        Module.SetSettings(settings);
    }

    // The window, controller and unit are null, which suits scripts that only use the connections.
    // The thread works on the fixture's Stream by pointer; as a local of the test it is destroyed
    // before the fixture is.
    std::unique_ptr<TScriptedCommsThread> Scripted(TScriptedCommsThread::TScript script,
                                                   const TLoginParams& params) {
        auto thread = std::make_unique<TScriptedCommsThread>(std::move(script));
        thread->CreateForRead(nullptr, nullptr, nullptr, nullptr, &Stream, ModuleConfigFileName, params);
        return thread;
    }
    std::unique_ptr<TScriptedCommsThread> Scripted(TScriptedCommsThread::TScript script) {
        return Scripted(std::move(script), Params());
    }

    // A telnet session thread that records its login states.
    std::unique_ptr<TCommsThread> Session(const TLoginParams& params) {
        auto thread = std::make_unique<TCommsThread>();
        thread->CreateTelnetSession(params);
        // Must be set before the thread starts, or the first states would be missing from the
        // list.
        thread->SetOnLoginState([this](TCommsThread* t) { States.append(t->GetLoginState()); });
        return thread;
    }

    std::unique_ptr<TCommsThread> FtpTransfer(TFtpDirection direction) {
        auto thread = std::make_unique<TCommsThread>();
        thread->CreateFtpTransfer(direction, Params(), &Stream);
        thread->SetOnFtpState([this](TCommsThread* t) { FtpStates.append(t->GetFtpState()); });
        return thread;
    }

    bool InTranscript(const QString& line) const { return Module.Transcript().contains(line); }
    int CountInTranscript(const QString& line) const { return Module.Transcript().count(line); }

    SimulatedD8Module Module;
    TScriptedUiServices Ui;
    // Built from the member above it, so the order of the two declarations matters: members are
    // constructed in this order and destroyed in reverse.
    TUiServicesScope UiScope{Ui};
    QBuffer Stream;
    QList<int> States;
    QList<int> FtpStates;
};

} // namespace

TEST(CommsThreadStates, TheStateTablesCarryTheirNames) {
    EXPECT_EQ(LoginStateName(lsWaitUsernamePrompt), QStringLiteral("Wait for username prompt"));
    EXPECT_EQ(LoginStateName(lsTimedOut), QStringLiteral("Timed out"));
    EXPECT_EQ(LoginStateName(lsDone), QStringLiteral("Done"));
    // The start state has no text to show, and a number outside the named states gives an empty
    // string instead of an error.
    EXPECT_EQ(LoginStateName(lsStarted), QString());
    EXPECT_EQ(LoginStateName(12), QString());
    EXPECT_EQ(FtpStateName(fsReadingFile), QStringLiteral("Reading file"));
    EXPECT_EQ(FtpStateName(fsDone), QStringLiteral("Done"));
    EXPECT_EQ(CommandStateName(csWaitingQuiet), QStringLiteral("Waiting.."));
    EXPECT_EQ(CommandStateName(csNoConnection), QStringLiteral("No connection"));
}

TEST_F(CommsThreadTest, ALoginPassesEveryStateAndReportsThePairWhenDone) {
    QString donePair;
    bool doneInOwnerThread = false;
    auto thread = Session(Params());
    // The callback notes the thread it runs in, so that the test proves it is called in the
    // application's thread and not in the worker.
    thread->SetOnLoginDone([&](TCommsThread* t) {
        doneInOwnerThread = QThread::currentThread() == qApp->thread();
        donePair = t->SuccessfulUserName() + QLatin1Char('/') + t->SuccessfulPassword();
    });
    ASSERT_TRUE(RunToEnd(*thread));
    // The numbers are spelled out so that a change to the values of the states shows up here. The
    // login walks through 1 to 7 without a gap and then jumps to 11, the state named "Done".
    EXPECT_EQ(States, (QList<int>{1, 2, 3, 4, 5, 6, 7, 11}));
    EXPECT_EQ(thread->GetLoginStateName(), QStringLiteral("Done"));
    EXPECT_TRUE(thread->LoginSucceeded());
    EXPECT_TRUE(doneInOwnerThread);
    EXPECT_EQ(donePair, QStringLiteral("vade/vade"));
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: disconnected"), GenerousMs));
}

// The same wrong password ends in two ways. With MaxLoginTries at 0 the module prompts again and
// the login is failed; with 1 the module closes the connection and the login is disconnected. Both
// runs share the first seven states, as the refusal comes after the password was sent.
TEST_F(CommsThreadTest, ARefusedLoginEndsFailedOrDisconnected) {
    struct TCase {
        const char* Name;
        int MaxLoginTries;
        int FinalState;
    };
    for (const TCase& c :
         {TCase{"login prompt again", 0, lsFailed}, TCase{"connection closes", 1, lsDisconnected}}) {
        SCOPED_TRACE(c.Name);
        Use([&](SimulatedD8Settings& s) { s.MaxLoginTries = c.MaxLoginTries; });
        // Both cases append to the same list, so the states of the previous login must go first.
        States.clear();
        TLoginParams params = Params();
        params.Password = QStringLiteral("wrong");
        auto thread = Session(params);
        ASSERT_TRUE(RunToEnd(*thread));
        ASSERT_FALSE(States.isEmpty());
        EXPECT_EQ(States.mid(0, 7), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(States.last(), c.FinalState);
        EXPECT_FALSE(thread->LoginSucceeded());
    }
    // One entry per case: each thread sent its wrong password once and did not try it again at the
    // second prompt.
    EXPECT_EQ(Module.TriedPasswords(), (QStringList{QStringLiteral("wrong"), QStringLiteral("wrong")}));
}

TEST_F(CommsThreadTest, ADropDuringTheLoginReopensTheConnectionAndTheLoginFails) {
    struct TCase {
        const char* Name;
        bool AtUser;
        int StateAtDrop;
    };
    for (const TCase& c : {TCase{"awaiting the password prompt", true, lsWaitPasswordPrompt},
                           TCase{"awaiting the shell prompt", false, lsWaitPrompt}}) {
        SCOPED_TRACE(c.Name);
        // Both flags are written in each case, since a flag left set by the first case would make
        // the second one drop too early.
        Use([&](SimulatedD8Settings& s) {
            s.DropAtUser = c.AtUser;
            s.DropAtPassword = !c.AtUser;
        });
        States.clear();
        // The transcript grows over both cases, so the closes are counted relative to this value.
        const int closedBefore = CountInTranscript(QStringLiteral("telnet: disconnected"));
        auto thread = Session(Params());
        ASSERT_TRUE(RunToEnd(*thread));
        // Guards the access to the last but one state below, which would be out of range for a
        // shorter list.
        ASSERT_GE(States.size(), 2);
        // The drop is visible in the last two states: the prompt being waited for, then
        // lsConnecting for the reopened connection. The login does not start over on it, so the
        // list ends there.
        EXPECT_EQ(States.at(States.size() - 2), c.StateAtDrop);
        EXPECT_EQ(States.last(), lsConnecting);
        EXPECT_FALSE(thread->LoginSucceeded());
        // The reopened connection is still held by the thread object. It has to be destroyed
        // before the module can count the second close.
        thread.reset();
        // The first connection dropped, the reopened one closed with the thread.
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return CountInTranscript(QStringLiteral("telnet: disconnected")) == closedBefore + 2; }));
    }
}

TEST_F(CommsThreadTest, ARefusedConnectEndsTheLoginAtOnce) {
    TLoginParams params = Params();
    params.TelnetPort = SimulatedD8Module::RefusingPort();
    auto thread = Session(params);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(RunToEnd(*thread));
    // A refusal is an answer, so the thread must end without sitting out its reply timeout.
    EXPECT_LT(clock.elapsed(), OnePollAndSlackMs);
    EXPECT_EQ(States, (QList<int>{1, 2}));
    EXPECT_EQ(thread->FailureReason(),
              QStringLiteral("No answer from 127.0.0.1:%1 (connection refused)").arg(params.TelnetPort));
}

TEST_F(CommsThreadTest, AShellThatNeverPromptsTimesOutWithItsReason) {
    Use([](SimulatedD8Settings& s) { s.TelnetSilent = true; });
    auto thread = Session(Params());
    // Shortens the wait so that the test is quick; it has to be set before the thread runs. The
    // lower bound of 290 below leaves 10 ms for timer rounding.
    thread->SetReplyTimeoutMs(300);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(RunToEnd(*thread));
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(States.last(), lsTimedOut);
    EXPECT_EQ(thread->FailureReason(), QStringLiteral("The module did not answer (login prompt)"));
}

TEST_F(CommsThreadTest, CommandsAnswerInStrictAndPlainModes) {
    QString strictAnswer;
    QString plainAnswer;
    QString unknownAnswer;
    // A value that is no expected state, so a script that ended early cannot pass as csReady.
    int state = -1;
    auto thread = Scripted([&](TScriptedCommsThread& t) {
        t.TelnetLogin();
        // The last argument chooses the mode: true for strict, false for plain. Both must return
        // the bare value, without the echo of the command and without the prompt.
        t.SendCommand(DeviceNameCommand + QLatin1Char('\r'), strictAnswer, true);
        t.SendCommand(QStringLiteral("cfg read D8Config.networking.er0.IP_Address\r"), plainAnswer, false);
        state = t.GetCommandState();
        t.SendCommand(QStringLiteral("frobnicate now\r"), unknownAnswer, false);
    });
    ASSERT_TRUE(RunToEnd(*thread));
    EXPECT_EQ(strictAnswer, QStringLiteral("Pump Station 4"));
    EXPECT_EQ(plainAnswer, QStringLiteral("10.1.1.12"));
    EXPECT_EQ(state, csReady);
    // An unknown command still gives an answer text; it is recognised by comparing that text with
    // the command, which is passed here without its carriage return.
    EXPECT_TRUE(TCommsThread::IsCommandNotFound(QStringLiteral("frobnicate now"), unknownAnswer));
}

TEST_F(CommsThreadTest, AStrictCommandWhosePromptEndsTheFirstLineCompletesAtTheNextQuietPoll) {
    // The echo, CR LF and the prompt: one line start only.
    Use([](SimulatedD8Settings& s) { s.Prompt = QStringLiteral("# "); });
    // Starts with a text so that the empty result below proves the command cleared it. A command
    // without a connection, by contrast, leaves the variable as it was.
    QString answer = QStringLiteral("kept");
    qint64 elapsed = 0;
    int state = -1;
    auto thread = Scripted([&](TScriptedCommsThread& t) {
        t.TelnetLogin();
        QElapsedTimer clock;
        // Started after the login, so that the time measured covers the command alone.
        clock.start();
        t.SendCommand(QStringLiteral("cfg read D8Config.missing.Item\r"), answer, true);
        elapsed = clock.elapsed();
        state = t.GetCommandState();
    });
    ASSERT_TRUE(RunToEnd(*thread));
    EXPECT_EQ(state, csReady);
    EXPECT_EQ(answer, QString());
    // One 100 ms poll without new text, not the whole quiet time.
    EXPECT_GE(elapsed, 90);
    EXPECT_LT(elapsed, OnePollAndSlackMs);
}

// The module drops the connection after one command. The first command is hit by the drop and the
// second finds no connection, yet both end in the same state and neither touches the answer
// variable.
TEST_F(CommsThreadTest, AfterTheConnectionDroppedEveryCommandHasNoConnection) {
    Use([](SimulatedD8Settings& s) { s.TelnetDropAfterCommand = 1; });
    QList<int> states;
    QString answer = QStringLiteral("kept");
    bool lost = false;
    auto thread = Scripted([&](TScriptedCommsThread& t) {
        t.TelnetLogin();
        t.SendCommand(DeviceNameCommand + QLatin1Char('\r'), answer, true);
        states.append(t.GetCommandState());
        t.SendCommand(DeviceNameCommand + QLatin1Char('\r'), answer, true);
        states.append(t.GetCommandState());
        // The commands themselves only leave a command state behind; this call is what the script
        // uses to learn of the loss, after which the thread's status is failed with its title.
        lost = t.CheckTelnetLost();
    });
    ASSERT_TRUE(RunToEnd(*thread));
    EXPECT_EQ(states, (QList<int>{csNoConnection, csNoConnection}));
    EXPECT_EQ(answer, QStringLiteral("kept"));
    EXPECT_TRUE(lost);
    EXPECT_EQ(thread->Status(), tsFailed);
    EXPECT_EQ(thread->GetStatusTitle(), QStringLiteral("Telnet Connection Lost"));
}

TEST_F(CommsThreadTest, ResetCountsAsSentWhenGoingDownOrClosingAfterTheEcho) {
    struct TCase {
        const char* Name;
        SimulatedD8Settings::TReset Reset;
        bool Sent;
    };
    for (const TCase& c :
         {TCase{"down", SimulatedD8Settings::TReset::Down, true},
          TCase{"close after the echo", SimulatedD8Settings::TReset::CloseAfterEcho, true},
          TCase{"close without echo", SimulatedD8Settings::TReset::CloseWithoutEcho, false}}) {
        SCOPED_TRACE(c.Name);
        Use([&](SimulatedD8Settings& s) { s.Reset = c.Reset; });
        // Starts as the opposite of what is expected, so a reset that never ran fails the case.
        bool result = !c.Sent;
        auto thread = Scripted([&](TScriptedCommsThread& t) {
            t.TelnetLogin();
            result = t.ResetDevice();
        });
        ASSERT_TRUE(RunToEnd(*thread));
        EXPECT_EQ(result, c.Sent);
        EXPECT_EQ(thread->ResetResult(), c.Sent);
        // ResetSent is true in all three cases, even for the close without echo, while the result
        // depends on whether the module went down or echoed the command. The two must not be mixed
        // up.
        EXPECT_TRUE(thread->ResetSent());
    }
    EXPECT_EQ(CountInTranscript(QStringLiteral("telnet: reset")), 3);
}

TEST_F(CommsThreadTest, FtpRepliesDecideTheTransferAndItsState) {
    struct TCase {
        const char* Name;
        TFtpDirection Direction;
        const char* Verb;
        // Zero stands for no override: the module then gives its normal reply, 226 in the two
        // successful cases.
        int Code;
        bool Done;
        int FinalState;
    };
    // A failed transfer keeps the state of the step that failed, such as fsFileSize when SIZE is
    // refused, so the final state tells where it ended. Code 201 shows that a positive reply alone
    // does not make a download succeed.
    for (const TCase& c : {TCase{"SIZE 550 skips the download", fdGet, "SIZE", 550, false, fsFileSize},
                           TCase{"RETR 201 is a failure", fdGet, "RETR", 201, false, fsReadingFile},
                           TCase{"RETR 226 is a success", fdGet, "RETR", 0, true, fsDone},
                           TCase{"STOR 226 is a success", fdPut, "STOR", 0, true, fsDone},
                           TCase{"STOR 553 is a failure", fdPut, "STOR", 553, false, fsWritingFile}}) {
        SCOPED_TRACE(c.Name);
        Use([&](SimulatedD8Settings& s) {
            // Without this the code of the previous case would stay in force, because Use starts
            // from the current settings.
            s.ReplyCodes.clear();
            if (c.Code)
                s.ReplyCodes.insert(QString::fromLatin1(c.Verb), c.Code);
        });
        // QBuffer ignores setData while it is open, so the buffer is closed, filled and opened
        // again. A download starts with an empty buffer and an upload with the content to send.
        Stream.close();
        Stream.setData(c.Direction == fdPut ? QByteArrayLiteral("<group name=\"D8Config\"/>\n")
                                            : QByteArray());
        Stream.open(QIODevice::ReadWrite);
        FtpStates.clear();
        auto thread = FtpTransfer(c.Direction);
        ASSERT_TRUE(RunToEnd(*thread));
        ASSERT_FALSE(FtpStates.isEmpty());
        EXPECT_EQ(FtpStates.last(), c.FinalState);
        EXPECT_EQ(thread->GetFtpState(), c.FinalState);
        // The thread's return value repeats the final FTP state, so a caller may use either.
        EXPECT_EQ(thread->ReturnValue(), c.FinalState);
        EXPECT_EQ(thread->GetFtpState() == fsDone, c.Done);
        if (c.Done && c.Direction == fdGet) {
            EXPECT_EQ(Stream.data(), SimulatedD8ConfigFile());
            EXPECT_EQ(thread->RemoteFileSize(), SimulatedD8ConfigFile().size());
        }
        if (c.Done && c.Direction == fdPut) {
            EXPECT_EQ(Module.File(SimulatedD8Module::ConfigFile), Stream.data());
            EXPECT_EQ(thread->StreamSize(), Stream.size());
        }
    }
    // Refused transfers are reported through the state alone; none of the five cases may raise a
    // message.
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

TEST_F(CommsThreadTest, AnFtpLoginRefusedShowsLoginFailure) {
    // Changes the password on the module's side, so the unchanged Params no longer fit and the FTP
    // login gets reply 530.
    Use([](SimulatedD8Settings& s) { s.Password = QStringLiteral("other"); });
    Stream.open(QIODevice::ReadWrite);
    auto thread = FtpTransfer(fdGet);
    ASSERT_TRUE(RunToEnd(*thread));
    // A refused login does not get beyond the connecting state, and the message quotes the
    // server's reply as it came.
    EXPECT_EQ(thread->GetFtpState(), fsConnecting);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error),
              QStringList{QStringLiteral("Login Failure (FTP: 530 Login incorrect.)")});
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("ftp: disconnected"), GenerousMs));
}

TEST_F(CommsThreadTest, AWorkerLogsInRunsCommandsMovesTheFileBothWaysAndResets) {
    QString deviceName;
    bool got = false;
    bool put = false;
    bool reset = false;
    QByteArray downloaded;
    // The new name is as long as the old one, so the changed file has the size of the original.
    const QByteArray changed = SimulatedD8ConfigFile().replace("Pump Station 4", "Pump Station 5");
    QList<qint64> progress;
    Stream.open(QIODevice::ReadWrite);
    auto thread = Scripted([&](TScriptedCommsThread& t) {
        t.SetStatus(tsRunning, QStringLiteral("Login"));
        t.TelnetLogin();
        t.SendCommand(DeviceNameCommand + QLatin1Char('\r'), deviceName, true);
        // The FTP login takes over the pair that worked on telnet, so this has to follow
        // TelnetLogin.
        t.SetFtpLogin(t.SuccessfulUserName(), t.SuccessfulPassword());
        // The flags of this call and of the FtpPut below are mirrored so that both transfers share
        // one connection; the single "USER vade" in the transcript checks this.
        got = t.FtpGet(true, false);
        // Stream belongs to the test's thread, so the swap is done there while the script waits.
        // The content is replaced through buffer() because the device is open, and seek(0) makes
        // the upload start at the first byte.
        t.CallInMainThread([&] {
            downloaded = Stream.data();
            Stream.buffer() = changed;
            Stream.seek(0);
        });
        put = t.FtpPut(false, true);
        reset = t.ResetDevice();
        t.SetStatus(tsFinished, QStringLiteral("Finished"));
    });
    // With the thread object as context the slot runs in the thread that object lives in, not in
    // the worker, so the list is filled in one thread only.
    QObject::connect(thread.get(), &TCommsThread::FtpProgress, thread.get(),
                     [&](qint64 position) { progress.append(position); });
    ASSERT_TRUE(RunToEnd(*thread));
    // Progress signals from the worker are queued; those still pending after its end are delivered
    // here, before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(deviceName, QStringLiteral("Pump Station 4"));
    EXPECT_TRUE(got);
    EXPECT_EQ(downloaded, SimulatedD8ConfigFile());
    EXPECT_TRUE(put);
    EXPECT_EQ(Module.File(SimulatedD8Module::ConfigFile), changed);
    EXPECT_TRUE(reset);
    EXPECT_EQ(thread->Status(), tsFinished);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(progress.contains(SimulatedD8ConfigFile().size()));
    EXPECT_EQ(progress.last(), changed.size());
    EXPECT_EQ(CountInTranscript(QStringLiteral("ftp: USER vade")), 1);
}

TEST_F(CommsThreadTest, TerminateEndsEveryWaitWithinOnePollAndClosesBothConnections) {
    using TAction = std::function<void(TScriptedCommsThread&)>;
    // Each case makes the module withhold one answer, names the transcript line that proves the
    // thread has reached that wait, and gives the action that leads there. The password appears in
    // the transcript as "****".
    struct TCase {
        const char* Name;
        std::function<void(SimulatedD8Settings&)> Hold;
        // What the module has received once the thread waits.
        QString Received;
        TAction Action;
    };
    // For the cases in which the login itself hangs; the script then has nothing further to do.
    const TAction none = [](TScriptedCommsThread&) {};
    const TAction get = [](TScriptedCommsThread& t) { t.FtpGet(true, true); };
    const TAction put = [](TScriptedCommsThread& t) { t.FtpPut(true, true); };
    const TCase cases[] = {
        {"password prompt", [](SimulatedD8Settings& s) { s.HoldPasswordPrompt = true; },
         QStringLiteral("telnet: vade"), none},
        {"shell prompt", [](SimulatedD8Settings& s) { s.HoldLoginAnswer = true; },
         QStringLiteral("telnet: ****"), none},
        {"command", [](SimulatedD8Settings& s) { s.HeldCommands = {DeviceNameCommand}; },
         QStringLiteral("telnet: ") + DeviceNameCommand,
         [](TScriptedCommsThread& t) {
             QString answer;
             t.SendCommand(DeviceNameCommand + QLatin1Char('\r'), answer, true);
         }},
        {"SIZE", [](SimulatedD8Settings& s) { s.HeldCommands = {QStringLiteral("SIZE")}; },
         QStringLiteral("ftp: SIZE ") + SimulatedD8Module::ConfigFile, get},
        {"slow RETR", [](SimulatedD8Settings& s) { s.HeldCommands = {QStringLiteral("RETR")}; },
         QStringLiteral("ftp: RETR ") + SimulatedD8Module::ConfigFile, get},
        {"slow STOR", [](SimulatedD8Settings& s) { s.HeldCommands = {QStringLiteral("STOR")}; },
         QStringLiteral("ftp: STOR ") + SimulatedD8Module::ConfigFile, put},
        {"unanswered reset", [](SimulatedD8Settings& s) { s.Reset = SimulatedD8Settings::TReset::NoAnswer; },
         QStringLiteral("telnet: reset"), [](TScriptedCommsThread& t) { t.ResetDevice(); }},
    };
    Stream.open(QIODevice::ReadWrite);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts from default settings instead of calling Use, so the hold of the previous case is
        // gone.
        SimulatedD8Settings settings;
        c.Hold(settings);
        Module.SetSettings(settings);
        const int telnetClosed = CountInTranscript(QStringLiteral("telnet: disconnected"));
        const int ftpClosed = CountInTranscript(QStringLiteral("ftp: disconnected"));
        const bool usesFtp = c.Received.startsWith(QLatin1String("ftp"));
        bool aborted = false;
        auto thread = Scripted([&](TScriptedCommsThread& t) {
            t.TelnetLogin();
            c.Action(t);
            // Called after the wait was broken off: the script returns normally, and this check
            // reports the abort, with the status cancelled and the title "User abort".
            aborted = t.CheckAbort();
        });
        thread->start();
        // Terminate may come only once the module has received the command. Called earlier, it
        // would end some other wait than the one the case is about.
        ASSERT_TRUE(ProcessEventsUntil([&] { return InTranscript(c.Received); }));
        QElapsedTimer clock;
        clock.start();
        thread->Terminate();
        ASSERT_TRUE(WaitForThreadEnd(*thread));
        EXPECT_LT(clock.elapsed(), OnePollAndSlackMs);
        EXPECT_TRUE(aborted);
        EXPECT_EQ(thread->Status(), tsCancelled);
        EXPECT_EQ(thread->GetStatusTitle(), QStringLiteral("User abort"));
        // The thread object still exists here, so the connections must close at the end of the run
        // and not through the destructor. Each case logs in by telnet and so adds one close there;
        // an FTP close is added only by the cases that transfer a file.
        EXPECT_TRUE(ProcessEventsUntil([&] {
            return CountInTranscript(QStringLiteral("telnet: disconnected")) == telnetClosed + 1 &&
                   CountInTranscript(QStringLiteral("ftp: disconnected")) == ftpClosed + (usesFtp ? 1 : 0);
        }));
    }
}

TEST_F(CommsThreadTest, TerminateEndsTheWaitForTheLoginPrompt) {
    Use([](SimulatedD8Settings& s) { s.TelnetSilent = true; });
    auto thread = Session(Params());
    thread->start();
    // Nothing is received by the module in this wait, so the thread's own state is used to tell
    // that it has begun.
    ASSERT_TRUE(ProcessEventsUntil([&] { return States.contains(lsWaitUsernamePrompt); }));
    QElapsedTimer clock;
    clock.start();
    thread->Terminate();
    ASSERT_TRUE(WaitForThreadEnd(*thread));
    EXPECT_LT(clock.elapsed(), OnePollAndSlackMs);
    // Terminating adds no state: the list still ends with the wait that was broken off, not with a
    // failure or a timeout.
    EXPECT_EQ(States.last(), lsWaitUsernamePrompt);
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: disconnected"), GenerousMs));
}

TEST_F(CommsThreadTest, TerminateEndsTheWaitForTheConnection) {
    // Declared before the thread, so that the port stays in place until the thread is gone. A
    // connect to it neither succeeds nor is refused, which keeps the thread in lsConnecting.
    THangingPort hanging;
    ASSERT_NE(hanging.Port(), 0);
    TLoginParams params = Params();
    params.TelnetPort = hanging.Port();
    auto thread = Session(params);
    thread->start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return States.contains(lsConnecting); }));
    QElapsedTimer clock;
    clock.start();
    thread->Terminate();
    ASSERT_TRUE(WaitForThreadEnd(*thread));
    EXPECT_LT(clock.elapsed(), OnePollAndSlackMs);
    EXPECT_EQ(States, (QList<int>{lsStarted, lsConnecting}));
    EXPECT_FALSE(thread->LoginSucceeded());
}

TEST_F(CommsThreadTest, TheStepsInTheOwnersThreadPassWithoutAUnitAndMarkTheParse) {
    // Starts as true so that the expectation of false holds only if the script really ran to its
    // last line.
    bool terminated = true;
    auto thread = Scripted([&](TScriptedCommsThread& t) {
        t.RunDeviceCheckStep();
        t.RunFileStep();
        terminated = t.Terminated();
    });
    ASSERT_TRUE(RunToEnd(*thread));
    EXPECT_FALSE(terminated);
    EXPECT_TRUE(thread->ParseStarted());
    // One call into the owner's thread for each of the two steps, made even though controller and
    // unit are null.
    EXPECT_EQ(thread->SynchronisedCalls(), 2);
}

TEST_F(CommsThreadTest, TerminateEndsTheWaitForTheFtpConnection) {
    THangingPort hanging;
    ASSERT_NE(hanging.Port(), 0);
    // Built by hand because FtpTransfer takes its ports from Params, while this thread needs the
    // hanging one.
    auto thread = std::make_unique<TCommsThread>();
    TLoginParams params = Params();
    params.FTPPort = hanging.Port();
    Stream.open(QIODevice::ReadWrite);
    thread->CreateFtpTransfer(fdGet, params, &Stream);
    thread->SetOnFtpState([this](TCommsThread* t) { FtpStates.append(t->GetFtpState()); });
    thread->start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return FtpStates.contains(fsConnecting); }));
    // The connect takes its time: the wait goes on.
    EXPECT_FALSE(WaitForThreadEnd(*thread, 300));
    QElapsedTimer clock;
    clock.start();
    thread->Terminate();
    ASSERT_TRUE(WaitForThreadEnd(*thread));
    EXPECT_LT(clock.elapsed(), OnePollAndSlackMs);
    EXPECT_EQ(FtpStates, (QList<int>{fsStarted, fsConnecting}));
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

// Each case runs the device check and then the file step. A refusal by either terminates the
// thread, and after a refused check the file step is not run, which is why those cases expect an
// empty file log.
TEST_F(CommsThreadTest, TheStepsAskTheControllerAndTheUnitInTheOwnersThreadAndARefusalTerminates) {
    struct TCase {
        const char* Name;
        bool Write;
        int CheckAnswer;
        bool FileAnswer;
        QString CheckLog;
        QStringList FileLog;
        bool Terminated;
    };
    const TCase cases[] = {
        {"read passes",
         false,
         1,
         true,
         QStringLiteral("read 1 259 1"),
         {QStringLiteral("parse 1 259 1")},
         false},
        {"read check refuses", false, 2, true, QStringLiteral("read 1 259 1"), {}, true},
        {"the unit's reading fails",
         false,
         1,
         false,
         QStringLiteral("read 1 259 1"),
         {QStringLiteral("parse 1 259 1")},
         true},
        {"write passes",
         true,
         1,
         true,
         QStringLiteral("write 1 259 1"),
         {QStringLiteral("merge 1 259 1")},
         false},
        {"write check refuses", true, 2, true, QStringLiteral("write 1 259 1"), {}, true},
        {"the unit's merge fails",
         true,
         1,
         false,
         QStringLiteral("write 1 259 1"),
         {QStringLiteral("merge 1 259 1")},
         true},
    };
    QObject window;
    TUnit unit;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh controller for each case, so its log starts empty. It is declared before the
        // thread, which uses it by pointer and must not outlive it.
        TRecordingController controller;
        controller.Window = &window;
        controller.Answer = c.CheckAnswer;
        bool terminated = false;
        auto thread = std::make_unique<TScriptedCommsThread>([&](TScriptedCommsThread& t) {
            t.SetTextLocked(QStringLiteral("1"), t.DeviceInfo().VersionMajorText);
            t.SetTextLocked(QStringLiteral("3"), t.DeviceInfo().VersionMinorText);
            // The value is 1 * 256 + 3 and so agrees with the major text "1" and minor text "3"
            // set above; the expected logs show 259 for the device as well as for the file format.
            t.SetConfigFormatVersion(259);
            t.RunDeviceCheckStep();
            // The step does not look after this itself in the test: the script has to ask for the
            // termination between the steps.
            if (!t.Terminated())
                t.RunFileStep();
            terminated = t.Terminated();
        });
        thread->FileAnswer = c.FileAnswer;
        if (c.Write)
            thread->CreateForWrite(&window, &controller, &unit, &Stream, ModuleConfigFileName, Params());
        else
            thread->CreateForRead(&window, &controller, &unit, nullptr, &Stream, ModuleConfigFileName,
                                  Params());
        ASSERT_TRUE(RunToEnd(*thread));
        EXPECT_EQ(controller.Log, QStringList{c.CheckLog});
        EXPECT_EQ(thread->FileLog, c.FileLog);
        EXPECT_EQ(terminated, c.Terminated);
        // Marked once a read gets past its device check, even if the unit's reading then fails. A
        // write never marks it, because its file step merges.
        EXPECT_EQ(thread->ParseStarted(), !c.Write && c.CheckAnswer == 1);
    }
}

TEST_F(CommsThreadTest, TheControllersStatusFlagIsTheNewUnitFlagOfARead) {
    TRecordingController newUnit(true);
    TRecordingController existing(false);
    TUnit unit;
    // The flag is fixed by the create call, so the threads need not be started. A read without a
    // controller counts as not new.
    for (const auto& [controller, expected] :
         {std::pair<TProgrammingController*, bool>{&newUnit, true}, {&existing, false}, {nullptr, false}}) {
        TCommsThread thread;
        thread.CreateForRead(nullptr, controller, &unit, nullptr, &Stream, ModuleConfigFileName, Params());
        EXPECT_EQ(thread.NewUnit(), expected);
    }
    TCommsThread writer;
    writer.CreateForWrite(nullptr, &newUnit, &unit, &Stream, ModuleConfigFileName, Params());
    // The same controller gives true for a read; for a write its flag is not taken over.
    EXPECT_FALSE(writer.NewUnit());
}

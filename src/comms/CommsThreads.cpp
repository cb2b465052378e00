/*
 * Runs one communication job in a worker thread: an FTP transfer, a telnet session, or the read or
 * write of a module's configuration. One of the Create functions sets the mode and parameters
 * before the start; Execute then makes the clients in the worker and runs the job. Telnet text
 * passes through a queue into the response buffer, where login and commands look for prompts,
 * while FTP requests are started and stepped until they end. Steps on project objects run in the
 * main thread and refuse by terminating the thread, so callers must test for that. States shown to
 * other threads are kept under the status lock.
 */
#include "CommsThreads.h"

#include "comms/DeviceConversation.h"
#include "comms/FtpClient.h"
#include "comms/MessageQueues.h"
#include "comms/TelnetClient.h"
#include "comms/TelnetResponseObject.h"
#include "foundation/Exceptions.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/ProgrammingController.h"
#include "project/ConfigVersionHold.h"
#include "project/UnitObject.h"
#include "project/XMLConfig.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDevice>
#include <QScopeGuard>
#include <QTimer>

#include <array>

T_DEFINE_CLASS(TCommsThread, TThreadBase)

namespace {

constexpr int ConnectionPollMs = 30;
constexpr int FtpPollMs = 30;
constexpr int ResetPollMs = 30;
constexpr int CommandPollMs = 100;
constexpr int DataPollMs = 1;

const QString LoginFailure = QStringLiteral("Login Failure");

// The socket's error text as the inner part of a sentence: "Connection refused" as "connection refused".
QString LowerFirst(QString text) {
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

// A timeout of zero or less means waiting without limit, not an immediate expiry.
QDeadlineTimer ReplyDeadline(int timeoutMs) {
    return timeoutMs > 0 ? QDeadlineTimer(timeoutMs) : QDeadlineTimer(QDeadlineTimer::Forever);
}

QString NotAnsweredText(const QString& awaited) {
    return QStringLiteral("The module did not answer (%1)").arg(awaited);
}

// The state's number is the index into the names, so each table has to keep the order of its enum.
// A number outside the table gives an empty text: FtpStateName(4) is "Reading file",
// FtpStateName(7) is empty.
QString StateName(const auto& names, int state) {
    return state >= 0 && state < int(names.size()) ? QString::fromLatin1(names[std::size_t(state)])
                                                   : QString();
}

} // namespace

QString NoAnswerText(const QString& host, int port, const QString& reason) {
    return QStringLiteral("No answer from %1:%2 (%3)").arg(host).arg(port).arg(reason);
}

QString FtpStateName(int state) {
    static constexpr std::array<const char*, 7> Names{
        "", "", "Connecting", "File size", "Reading file", "Writing file", "Done"};
    return StateName(Names, state);
}

QString LoginStateName(int state) {
    static constexpr std::array<const char*, 12> Names{"",
                                                       "",
                                                       "Connecting",
                                                       "Wait for username prompt",
                                                       "Username",
                                                       "Wait for password prompt",
                                                       "Password",
                                                       "Wait for prompt",
                                                       "Failed",
                                                       "Timed out",
                                                       "Disconnected",
                                                       "Done"};
    return StateName(Names, state);
}

QString CommandStateName(int state) {
    static constexpr std::array<const char*, 6> Names{"",         "",          "Ready",
                                                      "Waiting.", "Waiting..", "No connection"};
    return StateName(Names, state);
}

TCommsThread::TCommsThread(QObject* parent) : TThreadBase(parent) {}

TCommsThread::~TCommsThread() {
    // Covers the jobs that use this class directly. A derived class with its own overrides or
    // fields has to wait in its own destructor already, before those are gone.
    StopAndWait();
}

// ---- constructor steps ----

void TCommsThread::InitTransfer(TCommsMode mode, QObject* owner, TProgrammingController* controller,
                                TUnitBase* unit, QIODevice* stream, const QString& remoteFile,
                                const TLoginParams& params) {
    FMode = mode;
    FOwner = owner;
    FController = controller;
    FUnit = unit;
    FStream = stream;
    // The queue and the buffer exist from here on, so text can be posted before the worker has
    // begun to run.
    CreateReceiver();
    CopyLoginParams(params);
    // Has to follow CopyLoginParams, which replaces the whole parameter record including its
    // remote file.
    FLoginParams.RemoteFile = remoteFile;
}

void TCommsThread::CreateForRead(QObject* owner, TProgrammingController* controller, TUnitBase* unit,
                                 TUnitBase* sourceUnit, QIODevice* stream, const QString& remoteFile,
                                 const TLoginParams& params) {
    InitTransfer(cmReadConfiguration, owner, controller, unit, stream, remoteFile, params);
    FSourceUnit = sourceUnit;
    // The controller's status flag is its new-unit answer.
    FNewUnit = controller && controller->GetStatusFlag();
    // The two step pointers are what makes a read differ from a write in RunDeviceCheckStep and
    // RunFileStep; both steps are called in the main thread.
    FDeviceCheckStep = &TCommsThread::CheckDeviceForRead;
    FFileStep = &TCommsThread::ParseConfigurationInMainThread;
}

void TCommsThread::CreateForWrite(QObject* owner, TProgrammingController* controller, TUnitBase* unit,
                                  QIODevice* stream, const QString& remoteFile, const TLoginParams& params) {
    InitTransfer(cmWriteConfiguration, owner, controller, unit, stream, remoteFile, params);
    FDeviceCheckStep = &TCommsThread::CheckDeviceForWrite;
    FFileStep = &TCommsThread::MergeConfigurationInMainThread;
}

// Makes no queue and no response buffer, since this mode has no telnet client. Without a stream
// the transfer uses the local file named in the parameters.
void TCommsThread::CreateFtpTransfer(TFtpDirection direction, const TLoginParams& params, QIODevice* stream) {
    FMode = cmFtpTransfer;
    FFtpDirection = direction;
    FStream = stream;
    CopyLoginParams(params);
    FFtpState = fsIdle;
}

void TCommsThread::CreateTelnetSession(const TLoginParams& params) {
    FMode = cmTelnetSession;
    CopyLoginParams(params);
    CreateReceiver();
}

void TCommsThread::CopyLoginParams(const TLoginParams& params) {
    FLoginParams = params;
    // The thread keeps its own copy of the login list, and the parameter record is pointed at that
    // copy, so the caller's list may go away while the thread runs.
    FLoginList = params.LoginList ? params.LoginList->Clone() : nullptr;
    FLoginParams.LoginList = FLoginList.get();
    // The FTP login starts from the given name and password. A telnet login later sets the same
    // fields, but a plain FTP transfer has no such login and depends on these.
    FFtpUserName = params.UserName;
    FFtpPassword = params.Password;
}

void TCommsThread::CreateReceiver() {
    FQueue = std::make_unique<TCircularMessageQueueCS>();
    FBuffer = std::make_unique<TTelnetResponseObject>();
}

// ---- handlers and queries ----

void TCommsThread::SetOnLoginState(TCommsEvent handler) {
    // Handlers are exchanged under the handler lock because the worker fires them while another
    // thread may be setting them.
    QWriteLocker lock(&HandlerLock());
    FOnLoginState = std::move(handler);
}

void TCommsThread::SetOnFtpState(TCommsEvent handler) {
    QWriteLocker lock(&HandlerLock());
    FOnFtpState = std::move(handler);
}

void TCommsThread::SetOnLoginDone(TCommsEvent handler) {
    QWriteLocker lock(&HandlerLock());
    FOnLoginDone = std::move(handler);
}

int TCommsThread::GetFtpState() const {
    QReadLocker lock(&StatusLock());
    return FFtpState;
}

int TCommsThread::GetLoginState() const {
    QReadLocker lock(&StatusLock());
    return FLoginState;
}

int TCommsThread::GetCommandState() const {
    QReadLocker lock(&StatusLock());
    return FCommandState;
}

QString TCommsThread::GetLoginStateName() const {
    return LoginStateName(GetLoginState());
}

// Returns a copy made under the lock, so a caller in another thread does not see the record change
// while the worker fills it.
TDeviceInfoRec TCommsThread::GetDeviceInfo() const {
    QReadLocker lock(&StatusLock());
    return FDeviceInfo;
}

QString TCommsThread::SuccessfulUserName() const {
    QReadLocker lock(&StatusLock());
    return FSuccessfulUserName;
}

QString TCommsThread::SuccessfulPassword() const {
    QReadLocker lock(&StatusLock());
    return FSuccessfulPassword;
}

bool TCommsThread::LoginSucceeded() const {
    QReadLocker lock(&StatusLock());
    return FLoginSucceeded;
}

// The lock is released before the handler is fired: a handler will typically ask for
// GetLoginState, which takes the same lock.
void TCommsThread::SetLoginState(TLoginState state) {
    {
        QWriteLocker lock(&StatusLock());
        FLoginState = state;
    }
    FireHandler(FOnLoginState, this);
}

void TCommsThread::SetFtpState(TFtpState state) {
    {
        QWriteLocker lock(&StatusLock());
        FFtpState = state;
    }
    FireHandler(FOnFtpState, this);
}

void TCommsThread::SetCommandState(TCommandState state) {
    QWriteLocker lock(&StatusLock());
    FCommandState = state;
}

// ---- the worker ----

void TCommsThread::Execute() {
    // The clients are made in the worker, not in the constructor, because a QObject belongs to the
    // thread that creates it and the event loops of PollEvents run here.
    CreateClients();
    // The guard frees the clients in this same thread, also when a job leaves by an exception.
    const auto freeClients = qScopeGuard([this] { FreeClients(); });
    switch (FMode) {
    case cmFtpTransfer:
        if (FFtpDirection == fdGet)
            FtpGet(true, true);
        else
            FtpPut(true, true);
        // The thread's return value is the FTP state reached, so anything other than fsDone shows
        // where the transfer stopped.
        SetReturnValue(GetFtpState());
        break;
    case cmTelnetSession:
        TelnetLogin();
        break;
    case cmReadConfiguration:
        ReadConfiguration();
        break;
    case cmWriteConfiguration:
        WriteConfiguration();
        break;
    }
}

void TCommsThread::CreateClients() {
    if (FMode != cmTelnetSession)
        FFtp = std::make_unique<FtpClient>();
    if (FMode == cmFtpTransfer)
        return;
    FTelnet = std::make_unique<TelnetClient>();
    TelnetClient* client = FTelnet.get();
    // Ends the wait in PollEvents early, so that text or a change of connection is handled at once
    // rather than at the end of the poll. The pointer is null while no poll is running.
    const auto wake = [this] {
        if (FPollLoop)
            FPollLoop->quit();
    };
    // The client is also the context object of these connections, so they end with it. The text is
    // taken out of the client here and passed on through the queue.
    QObject::connect(client, &TelnetClient::TextReceived, client, [this, client, wake] {
        TelnetDataReceived(client, client->TakeText());
        wake();
    });
    QObject::connect(client, &TelnetClient::Connected, client, wake);
    QObject::connect(client, &TelnetClient::Disconnected, client, wake);
    // A failed attempt would otherwise look the same as one still under way; the flag ends the
    // waiting loops of OpenTelnet and ReopenTelnet.
    QObject::connect(client, &TelnetClient::ConnectFailed, client, [this, wake] {
        FTelnetFailed = true;
        wake();
    });
}

void TCommsThread::FreeClients() {
    if (FTelnet)
        FTelnet->Close();
    FTelnet.reset();
    if (FFtp)
        FFtp->Abort();
    FFtp.reset();
    // The local file goes last, because the FTP client may have been reading or writing it until
    // it was freed.
    FLocalFile.reset();
}

// Handles events for at most the given time and returns earlier when a client signal wakes it.
// Callers loop around it and test their own condition, as the return says nothing about what
// happened.
void TCommsThread::PollEvents(int ms) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    FPollLoop = &loop;
    loop.exec();
    // The loop lives on this stack frame, so the pointer must not outlast it.
    FPollLoop = nullptr;
}

// ---- receiving telnet text ----

void TCommsThread::TelnetDataReceived(const TelnetClient* client, const QString& text) {
    // Text is taken just from the current client; a null or replaced client is ignored.
    if (client && client == FTelnet.get())
        PostText(text);
}

void TCommsThread::TelnetTextReceived(const QString& text) {
    PostText(text);
}

void TCommsThread::PostText(const QString& text) {
    if (FQueue && !text.isEmpty())
        FQueue->PostText(TelnetTextMessage, text);
}

// Moves the waiting messages into the response buffer and tells whether telnet text was among
// them. Messages with another identifier are taken out and dropped, and a terminated thread leaves
// the rest in the queue.
bool TCommsThread::DrainQueue() {
    bool appended = false;
    while (!Terminated() && FQueue->Count() > 0) {
        TMessageQueueRec rec;
        if (!FQueue->FetchRec(rec))
            break;
        if (rec.MessageID == TelnetTextMessage) {
            FBuffer->AddText(rec.Text);
            appended = true;
        }
    }
    return appended;
}

// Draining first matters: text still in the queue would otherwise reach the buffer after it was
// emptied and be read as an answer to the next command.
void TCommsThread::DrainAndClear() {
    DrainQueue();
    FBuffer->Clear();
}

// False covers three cases: the thread was terminated, the connection is closed, or the time ran
// out. Callers that need to know which one test for it afterwards. A timeout of zero or less waits
// without limit.
bool TCommsThread::WaitForData(int timeoutMs) {
    const QDeadlineTimer deadline =
        timeoutMs > 0 ? QDeadlineTimer(timeoutMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    // The queue is drained once more after the connection closed: its last text came before the close.
    for (;;) {
        if (Terminated())
            return false;
        if (DrainQueue())
            return true;
        if (!TelnetIsConnected() || deadline.hasExpired())
            return false;
        PollEvents(DataPollMs);
    }
}

// The reply timeout applies to each gap between two arrivals, not to the whole wait. The condition
// is tested again after a failed wait because it may depend on the connection: LoginAnswered can
// report a refused login as disconnected just once the module has closed.
bool TCommsThread::WaitForText(const std::function<bool()>& condition) {
    while (!condition()) {
        if (!WaitForData(FReplyTimeoutMs))
            return !Terminated() && condition();
    }
    return true;
}

bool TCommsThread::WaitForLoginText(const std::function<bool()>& condition, const QString& awaited) {
    if (WaitForText(condition))
        return true;
    if (Terminated())
        return false;
    // Silence ends the login as timed out. A closed connection leaves the state as it was, below
    // lsFailed, and that is how TelnetLogin recognises a drop during the login.
    if (TelnetIsConnected()) {
        SetLoginState(lsTimedOut);
        SetFailureReason(NotAnsweredText(awaited));
    } else {
        SetFailureReason(QStringLiteral("The module closed the connection (%1)").arg(awaited));
    }
    return false;
}

QString TCommsThread::FailureReason() const {
    QReadLocker lock(&StatusLock());
    return FFailureReason;
}

void TCommsThread::SetFailureReason(const QString& reason) {
    SetTextLocked(reason, FFailureReason);
}

void TCommsThread::SendText(const QString& text) {
    // Without a connection the text is dropped without notice, so callers find the loss in their
    // next wait.
    if (TelnetIsConnected())
        FTelnet->Send(text);
}

bool TCommsThread::TelnetIsConnected() const {
    return FTelnet && FTelnet->IsConnected();
}

void TCommsThread::TelnetClose() {
    if (FTelnet)
        FTelnet->Close();
}

// ---- login ----

bool TCommsThread::OpenTelnet() {
    SetLoginState(lsConnecting);
    FTelnetFailed = false;
    FTelnet->Open(FLoginParams.TelnetHost, std::uint16_t(FLoginParams.TelnetPort));
    const QDeadlineTimer deadline = ReplyDeadline(FReplyTimeoutMs);
    while (!TelnetIsConnected() && !Terminated() && !FTelnetFailed && !deadline.hasExpired())
        PollEvents(ConnectionPollMs);
    // An abort returns false without a failure reason, since nothing went wrong with the module.
    if (TelnetIsConnected() || Terminated())
        return TelnetIsConnected();
    const QString reason =
        FTelnetFailed ? LowerFirst(FTelnet->ErrorText()) : QStringLiteral("no answer in time");
    TelnetClose();
    SetFailureReason(NoAnswerText(FLoginParams.TelnetHost, FLoginParams.TelnetPort, reason));
    return false;
}

void TCommsThread::ReopenTelnet() {
    // Text of the dropped session has to go first, or an old prompt would be matched in the new
    // one.
    FQueue->Clear();
    FBuffer->Clear();
    FTelnetFailed = false;
    FTelnet->Open(FLoginParams.TelnetHost, std::uint16_t(FLoginParams.TelnetPort));
    SetLoginState(lsConnecting);
    while (!TelnetIsConnected() && !Terminated() && !FTelnetFailed && GetLoginState() != lsDone)
        PollEvents(ConnectionPollMs);
}

// Tells whether the module has decided, not whether it accepted. Without a failure text, a shell
// prompt means success. With one, the module has either closed the connection or asked for the
// name again; until one of these is seen the answer is not complete and the wait goes on.
bool TCommsThread::LoginAnswered() {
    if (FBuffer->IndexOfLoginFailure() < 0) {
        if (ShellPromptIn(FBuffer->Text()) < 0)
            return false;
        SetLoginState(lsDone);
        return true;
    }
    if (!TelnetIsConnected()) {
        SetLoginState(lsDisconnected);
        return true;
    }
    if (FBuffer->IndexOfLoginPrompt() < 0)
        return false;
    SetLoginState(lsFailed);
    return true;
}

void TCommsThread::TelnetLogin() {
    SetLoginState(lsStarted);
    if (Terminated() || !OpenTelnet())
        return;
    LoginConversation();
    // A drop while the login was under way; a refused login stays as it ended.
    if (!Terminated() && !TelnetIsConnected() && GetLoginState() < lsFailed)
        ReopenTelnet();
    // Name and password count as successful just in state lsDone; a timed out or refused login
    // leaves the stored ones alone.
    if (GetLoginState() == lsDone)
        StoreSuccessfulLogin();
}

void TCommsThread::LoginConversation() {
    SetLoginState(lsWaitUsernamePrompt);
    if (!WaitForLoginText([this] { return FBuffer->IndexOfLoginPrompt() >= 0; },
                          QStringLiteral("login prompt")))
        return;
    SetLoginState(lsUsername);
    // The FTP login follows the telnet login, so both use the same name, and the same password
    // further down.
    FFtpUserName = FLoginParams.UserName;
    SendText(FLoginParams.UserName + QLatin1Char('\r'));
    SetLoginState(lsWaitPasswordPrompt);
    if (!WaitForLoginText([this] { return FBuffer->IndexOfPasswordPrompt() >= 0; },
                          QStringLiteral("password prompt")))
        return;
    SetLoginState(lsPassword);
    // The first login prompt must leave the buffer before the password is sent, because
    // LoginAnswered takes a login prompt after a failure text as the sign of a refusal.
    FBuffer->Clear();
    SendText(FLoginParams.Password + QLatin1Char('\r'));
    FFtpPassword = FLoginParams.Password;
    SetLoginState(lsWaitPrompt);
    WaitForLoginText([this] { return LoginAnswered(); }, QStringLiteral("login"));
}

void TCommsThread::StoreSuccessfulLogin() {
    {
        // The three fields change together under one lock. It is released before the handler is
        // fired, so the handler can read them through the getters.
        QWriteLocker lock(&StatusLock());
        FSuccessfulUserName = FLoginParams.UserName;
        FSuccessfulPassword = FLoginParams.Password;
        FLoginSucceeded = true;
    }
    FireHandler(FOnLoginDone, this);
}

// ---- commands ----

int TCommsThread::ShellPromptIn(const QString& text) const {
    // The result is an index into the prompt list, not a position in the text, and -1 when no
    // prompt occurs. With several matches the first in list order is given.
    const TStringArray& prompts = FBuffer->ShellPrompts();
    for (int i = 0; i < prompts.size(); ++i)
        if (text.contains(prompts.at(i), Qt::CaseInsensitive))
            return i;
    return -1;
}

void TCommsThread::CompleteCommand(QString& answer) {
    SetCommandState(csReady);
    // The answer has to be taken before the text is marked as processed.
    answer = FBuffer->GetAnswer();
    FBuffer->MarkProcessed();
}

// Decides whether the answer is complete. If not strict, a prompt anywhere in the new text is
// enough. If strict, the text must end with the prompt and hold at least two line starts; a prompt
// that ends the first line might still be followed by more, so the command then goes into the
// quiet wait.
bool TCommsThread::CommandCompleted(bool received, bool strict) {
    const QString text = FBuffer->GetUnprocessedText();
    const int prompt = ShellPromptIn(text);
    // In the quiet wait, an empty poll completes the command if the quiet timer is still running.
    // New text with a prompt completes it at once, and new text without one restarts the timer.
    if (GetCommandState() == csWaitingQuiet) {
        if (!received)
            return FBuffer->IsQuietTimeRunning();
        if (prompt >= 0)
            return true;
        FBuffer->StartQuietTimer();
        return false;
    }
    FBuffer->StopQuietTimer();
    if (prompt < 0)
        return false;
    if (!strict)
        return true;
    if (!text.endsWith(FBuffer->ShellPrompts().at(prompt)))
        return false;
    if (FBuffer->LineStarts().size() >= 2)
        return true;
    // The prompt ends the first line: complete once a poll brings nothing within the quiet time.
    FBuffer->StartQuietTimer();
    SetCommandState(csWaitingQuiet);
    return false;
}

// The answer is written just when the command completes. On a lost connection, an abort or a
// silent module it keeps the caller's value, and the command state or the thread's termination
// tells what happened.
void TCommsThread::SendCommand(const QString& commandLine, QString& answer, bool strict) {
    if (!TelnetIsConnected()) {
        SetCommandState(csNoConnection);
        return;
    }
    if (Terminated())
        return;
    // What is left of an earlier answer would otherwise supply a prompt and complete this command
    // too early.
    FBuffer->Clear();
    SendText(commandLine);
    SetCommandState(csWaiting);
    // The deadline measures silence and starts again with each arrival, so a long answer is not
    // cut off as long as text keeps coming.
    QDeadlineTimer silence = ReplyDeadline(FReplyTimeoutMs);
    for (;;) {
        // The short poll lets an abort, a lost connection and the silence deadline be noticed
        // while nothing arrives.
        const bool received = WaitForData(CommandPollMs);
        if (Terminated())
            return;
        if (!TelnetIsConnected()) {
            SetCommandState(csNoConnection);
            return;
        }
        if (CommandCompleted(received, strict))
            break;
        if (received) {
            silence = ReplyDeadline(FReplyTimeoutMs);
        } else if (silence.hasExpired()) {
            // A shell that stopped answering is given up like a lost one.
            SetFailureReason(NotAnsweredText(commandLine.trimmed()));
            // Closing makes the later checks agree: CheckTelnetLost then finds no connection and
            // reports the reason stored just before.
            TelnetClose();
            SetCommandState(csNoConnection);
            return;
        }
    }
    CompleteCommand(answer);
}

bool TCommsThread::IsCommandNotFound(const QString& command, const QString& answer) {
    return DeviceConversation::IsCommandNotFound(command, answer);
}

// ---- reset ----

bool TCommsThread::IsResetSentOnClose(const QString& command) const {
    // The buffer was emptied before sending: the echo is the text before the first line start.
    const TIntegerArray& starts = FBuffer->LineStarts();
    const QString& text = FBuffer->Text();
    // The end of the first line is cut off and trimmed away. If the text is "abc", CR, LF and a
    // prompt, and the first line start is 7, left(6) still holds the CR, which trimmed removes.
    const QString echo = (starts.isEmpty() ? text : text.left(starts.first() - 1)).trimmed();
    // An echo equal to the command shows that the module had received it before the connection
    // closed.
    return echo == command || DeviceConversation::IsResetSentOnClose(*FBuffer, command);
}

// Sends the command and waits for a sign that it took effect: a reset message in the text, or the
// connection closing after the command was echoed. An abort or the end of the reply timeout gives
// false, although the command may have gone out.
bool TCommsThread::ResetDevice(const QString& command) {
    DrainAndClear();
    const QString sent = DeviceConversation::ResetCommandOrDefault(command);
    SendText(sent + QLatin1Char('\r'));
    FResetSent = true;
    FResetResult = false;
    const QDeadlineTimer deadline = ReplyDeadline(FReplyTimeoutMs);
    while (!Terminated() && !deadline.hasExpired()) {
        // The connection is looked at before the queue is drained. If it closes in between, the
        // loop runs once more and reads the module's last text before judging the close.
        const bool open = TelnetIsConnected();
        if (DrainQueue() && DeviceConversation::IsResetUnderWay(*FBuffer)) {
            FResetResult = true;
            break;
        }
        if (!open) {
            FResetResult = IsResetSentOnClose(sent);
            break;
        }
        PollEvents(ResetPollMs);
    }
    return FResetResult;
}

// ---- checks ----

bool TCommsThread::CheckAbort() {
    // This is how termination gets into the status. It also covers steps that refuse by
    // terminating the thread, so a refusal by the controller is shown as "User abort" too.
    if (!Terminated())
        return false;
    NextStep(tsCancelled, QStringLiteral("User abort"));
    return true;
}

// While a store is running (state 1) the request is noted as 2 and false is returned; FtpPutSteps
// terminates the thread after the store has ended, so the file is not cut. Otherwise the thread is
// terminated at once and the result is true. A second call during the same store finds 2 instead
// of 1 and therefore terminates at once.
bool TCommsThread::CancelAfterStore() {
    int storing = 1;
    if (FStoreState.compare_exchange_strong(storing, 2))
        return false;
    Terminate();
    return true;
}

bool TCommsThread::CheckTelnetLost() {
    if (TelnetIsConnected())
        return false;
    // A stored reason, such as a command that got no answer, says more than the plain loss and is
    // preferred.
    const QString reason = FailureReason();
    NextStep(tsFailed, reason.isEmpty() ? QStringLiteral("Telnet Connection Lost") : reason);
    return true;
}

// ---- FTP ----

void TCommsThread::SetFtpLogin(const QString& userName, const QString& password) {
    FFtpUserName = userName;
    FFtpPassword = password;
}

bool TCommsThread::FtpIsConnected() const {
    return FFtp && FFtp->IsConnected();
}

bool TCommsThread::IsFtpReplyOk() const {
    return DeviceConversation::IsFtpReplyOk(FFtpReplyCode);
}

void TCommsThread::ClearFtpResult() {
    // The value -1 means that no result has come yet, unlike 0 for a request that ended without a
    // reply. Clearing before each request keeps the previous reply from being taken for the new
    // one.
    FFtpReplyCode = -1;
    FFtpError = -1;
    FLastFtpReplyText.clear();
}

void TCommsThread::FtpRequestDone() {
    FFtpReplyCode = FFtp->ReplyCode();
    // 0: a reply came; 1: the request ended without one.
    FFtpError = FFtpReplyCode > 0 ? 0 : 1;
    FLastFtpReplyText = FFtpReplyCode > 0 ? FFtp->ReplyText() : QStringLiteral("FTP: ") + FFtp->ErrorText();
}

// Reply code 0 marks a failure without a server reply, so FtpConnect throws this text as it is and
// does not wrap it as an answer of the server.
void TCommsThread::SetFtpFailure(const QString& text) {
    FFtpReplyCode = 0;
    FFtpError = 1;
    FLastFtpReplyText = text;
}

// True means that the request ended, with or without a reply, so the reply code still has to be
// tested. False means an abort, silence or, if whileConnected is set, a closed connection.
// Connecting and logging in pass false for it, as the connection may not stand yet.
bool TCommsThread::WaitForFtpReply(bool whileConnected, const QString& awaited) {
    qint64 position = FFtp->BytesMoved();
    QDeadlineTimer silence = ReplyDeadline(FReplyTimeoutMs);
    while (FFtp->IsPending() && !Terminated()) {
        if (whileConnected && !FFtp->IsConnected()) {
            SetFtpFailure(QStringLiteral("The module closed the FTP connection (FTP %1)").arg(awaited));
            return false;
        }
        FFtp->Step(FtpPollMs);
        // Moving bytes restart the silence deadline, so a large file may take longer than the
        // reply timeout as long as it makes progress.
        if (FFtp->BytesMoved() != position) {
            position = FFtp->BytesMoved();
            silence = ReplyDeadline(FReplyTimeoutMs);
            Q_EMIT FtpProgress(position);
        } else if (FFtp->IsPending() && silence.hasExpired()) {
            FFtp->Abort();
            SetFtpFailure(NotAnsweredText(QStringLiteral("FTP ") + awaited));
            return false;
        }
    }
    // The request can still be pending here just because the thread was terminated.
    if (FFtp->IsPending())
        return false;
    FtpRequestDone();
    return true;
}

void TCommsThread::FtpConnect() {
    SetFtpState(fsConnecting);
    ClearFtpResult();
    FFtp->StartConnect(FLoginParams.FTPHost, std::uint16_t(FLoginParams.FTPPort));
    const bool answered = WaitForFtpReply(false, QStringLiteral("greeting"));
    // An abort returns without an exception, so callers must test Terminated before they go on.
    if (Terminated())
        return;
    // The request ended without a reply, so the text is replaced by one that names host and port.
    // A timeout has already set its own text and comes with answered false.
    if (answered && FFtpReplyCode == 0)
        SetFtpFailure(NoAnswerText(FLoginParams.FTPHost, FLoginParams.FTPPort,
                                   QStringLiteral("FTP: ") + LowerFirst(FFtp->ErrorText())));
    if (!IsFtpReplyOk())
        throw Exception(FFtpReplyCode > 0
                            ? QStringLiteral("FTP refused the connection (%1)").arg(FLastFtpReplyText)
                            : FLastFtpReplyText);
    ClearFtpResult();
    FFtp->StartLogin(FFtpUserName, FFtpPassword);
    WaitForFtpReply(false, QStringLiteral("login"));
    if (Terminated())
        return;
    if (!IsFtpReplyOk())
        throw Exception(FFtpReplyCode > 0 ? LoginFailure + QStringLiteral(" (FTP: %1)").arg(FLastFtpReplyText)
                                          : FLastFtpReplyText);
}

void TCommsThread::FtpClose() {
    if (!FFtp)
        return;
    // The server is told to quit when the connection stands and nobody is waiting for an abort.
    // The client is aborted afterwards in either case.
    if (FFtp->IsConnected() && !Terminated()) {
        ClearFtpResult();
        FFtp->StartQuit();
        WaitForFtpReply(true, QStringLiteral("close"));
    }
    FFtp->Abort();
}

// FtpClose writes the reply of its own quit request into the same fields. They are saved around
// it, so the caller still sees how the transfer itself ended.
void TCommsThread::FtpCloseKeepingReply() {
    const int code = FFtpReplyCode;
    const int error = FFtpError;
    const QString text = FLastFtpReplyText;
    FtpClose();
    FFtpReplyCode = code;
    FFtpError = error;
    FLastFtpReplyText = text;
}

void TCommsThread::ReportFtpException(const std::exception& e, bool close) {
    const QString text = ExceptionMessage(e);
    // The failure's reason becomes the last reply text, which the failed step names.
    SetFtpFailure(text);
    AskUser(text, TMsgDlgType::Error, 0, mbOK);
    if (close)
        FtpCloseKeepingReply();
}

// After an exception the FTP state stays where the transfer stopped. DownloadAllowsMerge in the D8
// thread depends on this to tell a failed login from a file that could not be read.
bool TCommsThread::FtpGet(bool connect, bool close) {
    try {
        return FtpGetSteps(connect, close);
    } catch (const std::exception& e) {
        ReportFtpException(e, close);
        return false;
    }
}

bool TCommsThread::FtpGetSteps(bool connect, bool close) {
    SetFtpState(fsStarted);
    if (Terminated())
        return false;
    if (connect)
        FtpConnect();
    if (Terminated()) {
        if (close)
            FtpClose();
        return false;
    }
    // Without a new connection this tests the reply left by the previous request.
    if (!IsFtpReplyOk())
        throw Exception(LoginFailure);
    SetFtpState(fsFileSize);
    ClearFtpResult();
    FFtp->StartSize(FLoginParams.RemoteFile);
    WaitForFtpReply(true, QStringLiteral("file size"));
    if (!FtpIsConnected())
        return false;
    if (Terminated()) {
        if (close)
            FtpClose();
        return false;
    }
    // A negative size means that the module gave none; IsRetrievedFileShort then has nothing to
    // compare with.
    FRemoteFileSize = std::int32_t(FFtp->RemoteSize());
    bool result = false;
    if (IsFtpReplyOk() && !IsRemoteFileOverLimit()) {
        SetFtpState(fsReadingFile);
        QIODevice* target = FStream;
        if (!target) {
            FLocalFile = std::make_unique<QFile>(FLoginParams.LocalFile);
            if (!FLocalFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Exception(FLocalFile->errorString());
            target = FLocalFile.get();
        }
        ClearFtpResult();
        // The limit applies to a stream, whose content is later taken into memory as a whole; a
        // local file is passed -1 instead. It is needed besides the size check above, since a
        // module can send more than it announced.
        FFtp->StartRetrieve(FLoginParams.RemoteFile, target, FStream ? TXMLConfig::MaxFileBytes : -1);
        WaitForFtpReply(true, QStringLiteral("download"));
        // The local file is closed before the result is judged, so its content is written out by
        // the time the state becomes fsDone.
        FLocalFile.reset();
        if (FFtp->RetrieveOverLimit())
            SetFtpFailure(
                QStringLiteral("The module sent more than %1 MB; a module configuration file is read "
                               "up to %1 MB.")
                    .arg(TXMLConfig::MaxFileBytes / (1024 * 1024)));
        if (!FtpIsConnected())
            return false;
        // If this fails the state stays at fsReadingFile, which the caller can tell apart from a
        // refused size request at fsFileSize.
        if (IsFtpReplyOk() && !IsRetrievedFileShort()) {
            result = true;
            SetFtpState(fsDone);
        }
    }
    if (close)
        FtpCloseKeepingReply();
    return result;
}

bool TCommsThread::IsRemoteFileOverLimit() {
    QString reason;
    if (!FStream || !FileOverSizeLimit(FFtp->RemoteSize(), TXMLConfig::MaxFileBytes,
                                       QStringLiteral("module configuration file"), reason))
        return false;
    SetFtpFailure(reason);
    return true;
}

// With an announced size of 5000 and 3000 bytes received, the text becomes "Received 3000 of 5000
// bytes" and the download does not count as done.
bool TCommsThread::IsRetrievedFileShort() {
    const qint64 received = FFtp->BytesMoved();
    if (FRemoteFileSize < 0 || received >= FRemoteFileSize)
        return false;
    // A cut data connection can still be answered 226: the size the module gave decides.
    FLastFtpReplyText = QStringLiteral("Received %1 of %2 bytes").arg(received).arg(FRemoteFileSize);
    return true;
}

bool TCommsThread::FtpPut(bool connect, bool close) {
    try {
        return FtpPutSteps(connect, close);
    } catch (const std::exception& e) {
        ReportFtpException(e, close);
        return false;
    }
}

bool TCommsThread::FtpPutSteps(bool connect, bool close) {
    SetFtpState(fsFileSize);
    // The size is taken in the main thread and before the connection is opened.
    CallInMainThread([this] { TakeStreamSize(); });
    SetFtpState(fsStarted);
    if (Terminated())
        return false;
    if (connect) {
        FtpConnect();
        if (Terminated()) {
            if (close)
                FtpClose();
            return false;
        }
    }
    SetFtpState(fsWritingFile);
    QIODevice* source = FStream;
    if (!source) {
        FLocalFile = std::make_unique<QFile>(FLoginParams.LocalFile);
        if (!FLocalFile->open(QIODevice::ReadOnly))
            throw Exception(FLocalFile->errorString());
        source = FLocalFile.get();
    }
    ClearFtpResult();
    // From here until the exchange below, CancelAfterStore puts a cancel off instead of cutting
    // the transfer.
    FStoreState = 1;
    FFtp->StartStore(FLoginParams.RemoteFile, source);
    const bool answered = WaitForFtpReply(true, QStringLiteral("upload"));
    // Closes that window and reads the note in one step, so a cancel arriving at this moment is
    // either seen here or terminates the thread itself.
    const bool cancelled = FStoreState.exchange(0) == 2;
    FLocalFile.reset();
    // A stored file, or a store refused before it began, leaves a whole file; anything else after the
    // command went out may not.
    const bool whole = answered && (IsFtpReplyOk() || (FFtpReplyCode > 0 && !FFtp->TransferStarted()));
    FUploadMayBeIncomplete = FFtp->TransferCommandSent() && !whole;
    // The postponed cancel is carried out when the function returns. Terminating earlier would
    // make the stored test below fail and skip the orderly close. Afterwards the caller finds
    // state fsDone together with a terminated thread if the store succeeded.
    const auto cancel = qScopeGuard([this, cancelled] {
        if (cancelled)
            Terminate();
    });
    if (!FtpIsConnected())
        return false;
    // The store's reply decides, and stays the last reply after the close.
    const bool stored = !Terminated() && IsFtpReplyOk();
    if (close)
        FtpCloseKeepingReply();
    if (!stored)
        return false;
    SetFtpState(fsDone);
    return true;
}

void TCommsThread::TakeStreamSize() {
    FStreamSize = FStream ? FStream->size() : -1;
}

// ---- steps in the owner's thread ----

void TCommsThread::RunDeviceCheckStep() {
    // Without a check step, as in the FTP and telnet modes, nothing is called.
    if (const TGuiStep step = FDeviceCheckStep)
        CallInMainThread([this, step] { (this->*step)(); });
}

void TCommsThread::RunFileStep() {
    const TGuiStep step = FFileStep;
    if (!step)
        return;
    // Set before the call, so it is already true while the parse runs; a merge leaves it false.
    FParseStarted = FMode == cmReadConfiguration;
    CallInMainThread([this, step] { (this->*step)(); });
}

void TCommsThread::FormatForStep(TXMLConfigFormat& format) const {
    InitXMLConfigFormat(format);
    format.Version = FConfigFormatVersion;
    format.Controller = FController;
}

void TCommsThread::CheckDeviceForRead() {
    TUnit* unit = AsUnit(FUnit);
    if (!unit)
        return;
    TDeviceInfoRec info;
    {
        // The version is filled in and the record copied under one lock. The controller gets the
        // copy after the release, as it may take long or ask the thread for its state.
        QWriteLocker lock(&StatusLock());
        UpdateDeviceInfoConfigVersion(FDeviceInfo, unit->DefaultConfigVersion());
        info = FDeviceInfo;
    }
    // An answer other than 1 is a refusal. It is passed on by terminating the thread, which the
    // sequence notices at its next CheckAbort.
    if (FController && FController->CheckForRead(FOwner, info) != 1)
        Terminate();
}

void TCommsThread::CheckDeviceForWrite() {
    if (!AsUnit(FUnit))
        return;
    TXMLConfigFormat format;
    FormatForStep(format);
    if (FController && FController->CheckForWrite(FOwner, format, GetDeviceInfo()) != 1)
        Terminate();
}

void TCommsThread::ParseConfigurationInMainThread() {
    TUnit* unit = AsUnit(FUnit);
    if (!unit)
        return;
    TXMLConfigFormat format;
    FormatForStep(format);
    // The object has to exist before the parse begins, since the values refused during the parse
    // are read from it afterwards.
    const TRefusedStoredValues refused;
    const bool parsed = ParseDownloadedConfiguration(*unit, format);
    FRefusedValues = refused.Values();
    if (!parsed)
        Terminate();
}

void TCommsThread::MergeConfigurationInMainThread() {
    TUnit* unit = AsUnit(FUnit);
    if (!unit)
        return;
    TXMLConfigFormat format;
    FormatForStep(format);
    // The hold spans the whole merge, and its stamp is taken after it, also when the merge was
    // refused.
    TConfigVersionHold hold(*unit);
    if (!MergeIntoDownloadedConfiguration(*unit, format))
        Terminate();
    FConfigVersionStamp = hold.Stamp;
}

QByteArray TCommsThread::StreamText() const {
    // A QBuffer gives its bytes whatever its position is. Another device has to be rewound first,
    // and one that is missing or cannot be rewound gives an empty text.
    if (auto* buffer = qobject_cast<QBuffer*>(FStream))
        return buffer->data();
    if (!FStream || !FStream->seek(0))
        return {};
    return FStream->readAll();
}

// Works directly on the stream, as the merge step that uses it already runs in the main thread.
// The file is cut to zero first so that a shorter text leaves no old end behind.
void TCommsThread::ReplaceStreamText(const QByteArray& text) {
    if (auto* buffer = qobject_cast<QBuffer*>(FStream)) {
        buffer->buffer() = text;
    } else if (auto* file = qobject_cast<QFileDevice*>(FStream)) {
        file->resize(0);
        file->seek(0);
        file->write(text);
    }
    if (FStream)
        FStream->seek(0);
}

bool TCommsThread::ParseDownloadedConfiguration(TUnit& unit, const TXMLConfigFormat& format) {
    return unit.ParseDownloadedConfiguration(dynamic_cast<TObject*>(FOwner), StreamText(), format);
}

bool TCommsThread::MergeIntoDownloadedConfiguration(TUnit& unit, const TXMLConfigFormat& format) {
    QByteArray text = StreamText();
    // The unit changes the text in place. If it refuses, the changed copy is dropped and the
    // stream keeps the downloaded file.
    if (!unit.MergeIntoDownloadedConfiguration(dynamic_cast<TObject*>(FOwner), text, format))
        return false;
    ReplaceStreamText(text);
    return true;
}

// Also accepts objects of derived classes; gives null for a null object or one of another class.
TCommsThread* AsCommsThread(TObject* object) {
    return dynamic_cast<TCommsThread*>(object);
}

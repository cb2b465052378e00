/*
 * Opens, logs in to and talks to a module over telnet and FTP, blocking the caller while the event
 * loop keeps running. An open runs inside GuardedOpen: the telnet port is probed, the protocol
 * client connects, and the login, either from the known passwords or a given one, is tried. Telnet
 * checks the model after the login, FTP checks the greeting before it. Telnet text arrives by
 * signal in one buffer guarded by CommsLock; RunCommand sends a command and WaitFor polls that
 * buffer for the expected texts. As handlers can run during these waits, owners release a
 * connection through DeleteLater, which holds off until the outermost processing scope has ended.
 */
#include "comms/EthernetCommsObject.h"

#include "comms/CommsThreads.h"
#include "comms/DeviceConversation.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/FixedFormats.h"
#include "foundation/IniUnit.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"
#include "project/ConnectionHistoryObject.h"
#include "project/UnitObject.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QReadLocker>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWriteLocker>

#include <algorithm>
#include <cmath>
#include <utility>

T_DEFINE_CLASS(TEthernetBaseConnection, TObject)
T_DEFINE_CLASS(Td8TelnetConnection, TEthernetBaseConnection)
T_DEFINE_CLASS(TD8FTPConnection, TEthernetBaseConnection)

namespace {

constexpr int DefaultLoginTimeout = 5000;
constexpr int PollMs = 80;
constexpr int NotBusyWaitMs = 5000;
constexpr int ItemTimeoutMs = 1000;
constexpr int MonitorPauseMs = 100;
constexpr char CtrlC = 3;
constexpr int ProbeCancelPollMs = 20;
// Stretches or shortens RunCommand time-outs and the monitor pauses through ScaledMs. The poll
// interval and the probe time-out are not scaled.
double gCommandTimeScale = 1.0;

int ScaledMs(int milliseconds) {
    // Rounded to the nearest millisecond but kept at 1 or more: 1000 ms at a scale of 0.0001 gives
    // 0.1, which rounds to 0 and becomes 1.
    return std::max(1, int(std::lround(milliseconds * gCommandTimeScale)));
}

const QString KnownDeviceCode = QStringLiteral("0x2255");
const QString UnknownDeviceQuestion =
    QStringLiteral("Connection does not appear to be to a known device type. Continue anyway?");

// Not owned here: it points into the living TCommsLockScope and is null outside one. The Qt
// lockers accept null and then lock nothing.
QReadWriteLock* gCommsLock = nullptr;

// An empty list matches nothing, which lets callers of WaitFor pass {} for an outcome they do not
// expect.
bool ContainsAny(const QString& text, const QStringList& texts) {
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&text](const QString& t) { return text.contains(t, Qt::CaseInsensitive); });
}

std::uint16_t DevPort(int (TTessoraDevINI::*getter)(), std::uint16_t defaultPort) {
    return TessoraDevINI() ? std::uint16_t((TessoraDevINI()->*getter)()) : defaultPort;
}

// A socket's error text inside a sentence: "Connection refused" as "connection refused".
QString SocketErrorWords(QString text) {
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

// What the module left unanswered while the connection stayed open, or what it closed the connection at.
QString ModuleSilenceText(bool connected, const QString& awaited) {
    return connected ? QStringLiteral("The module did not answer (%1)").arg(awaited)
                     : QStringLiteral("The module closed the connection (%1)").arg(awaited);
}

// The text after the prefix (letter case ignored), blanks trimmed; false when the line does not start so.
bool FieldAfter(const QString& line, const QString& prefix, QString& field) {
    // On false the field keeps its old content, so a caller must not read it without checking the
    // result.
    if (!line.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    field = line.mid(prefix.size()).trimmed();
    return true;
}

} // namespace

QReadWriteLock* CommsLock() {
    return gCommsLock;
}

// Scopes must not overlap: a second one would replace the pointer, and the first to end would set
// it to null for both.
TCommsLockScope::TCommsLockScope() : FLock(std::make_unique<QReadWriteLock>()) {
    gCommsLock = FLock.get();
}

TCommsLockScope::~TCommsLockScope() {
    // Cleared in the destructor body, before the member FLock is destroyed, so the global never
    // points at a dead lock.
    gCommsLock = nullptr;
}

// ---------------------------------------------------------------------------------------------------------

TEthernetBaseConnection::TEthernetBaseConnection(TUnitBase* unit)
    : TelnetPort(DevPort(&TTessoraDevINI::GetTelnetPort, DeviceConversation::DefaultTelnetPort)),
      FtpPort(DevPort(&TTessoraDevINI::GetFtpPort, DeviceConversation::DefaultFtpPort)), FUnit(unit) {
    const TConnectionHistory* history = History();
    // Without a history the login list stays empty, and LoginWithKnownPasswords goes straight to
    // asking the user.
    if (!history)
        return;
    const QString user = DefaultDeviceLogin() + QLatin1Char('=');
    // The order is the order of the login attempts: the password that worked last comes first, and
    // the login name used as its own password comes last.
    AddLogin(user + history->GetPasswordLastSuccessful());
    AddLogin(user + history->GetPasswordLastProgrammed());
    AddLogin(user + history->GetPasswordDefault());
    AddLogin(user + DefaultDeviceLogin());
}

TEthernetBaseConnection::~TEthernetBaseConnection() = default;

void TEthernetBaseConnection::AddLogin(const QString& login) {
    // The history often holds the same password in several roles; dropping the repeat saves a
    // login attempt, which on telnet can cost a full time-out.
    if (!Logins.contains(login, Qt::CaseInsensitive))
        Logins.append(login);
}

// Deletes through the event loop, but while a processing scope is open only notes the wish,
// because a method of this object is still on the stack and will use its members again.
void TEthernetBaseConnection::DeleteLater() {
    if (FProcessingDepth > 0)
        FDeletePending = true;
    else
        deleteLater();
}

TEthernetBaseConnection::TProcessingScope::TProcessingScope(TEthernetBaseConnection& connection)
    : FConnection(connection) {
    ++FConnection.FProcessingDepth;
}

TEthernetBaseConnection::TProcessingScope::~TProcessingScope() {
    // Only the outermost scope acts, as nested ones leave the depth above zero. The exchange
    // clears the wish so that the deletion is posted once.
    if (--FConnection.FProcessingDepth == 0 && std::exchange(FConnection.FDeletePending, false))
        FConnection.deleteLater();
}

void TEthernetBaseConnection::ProcessMessages() {
    const TProcessingScope scope(*this);
    QCoreApplication::processEvents();
}

TConnectionHistory* TEthernetBaseConnection::History() const {
    return FUnit ? FUnit->ConnectionHistory() : nullptr;
}

int TEthernetBaseConnection::LoginTimeout() const {
    return FUnit && TessoraINI() ? TessoraINI()->GetLoginTimeout(FUnit->TypeName()) : DefaultLoginTimeout;
}

void TEthernetBaseConnection::StorePasswordLastSuccessful(const QString& password) {
    if (TConnectionHistory* history = History())
        history->SetPasswordLastSuccessful(password);
}

void TEthernetBaseConnection::Cancel() {
    // Only sets a flag. The probe, WaitFor, the login loop and RunRequest look at it between
    // steps, and GuardedOpen clears it when the next attempt starts.
    FCancelled = true;
}

void TEthernetBaseConnection::NoteFailure(const QString& reason) {
    // The first reason wins, since later failures in the same attempt usually follow from it.
    if (FFailureReason.isEmpty())
        FFailureReason = reason;
}

// Tests the port with a throw-away socket. A local event loop ends on connection, error, time-out
// or cancel, and afterwards the socket state decides, not the signal that ended the loop.
bool TEthernetBaseConnection::ProbePort(const QString& host, std::uint16_t port) {
    // The nested loop can run a handler that calls DeleteLater; without this scope the object
    // could be destroyed inside loop.exec().
    const TProcessingScope scope(*this);
    QTcpSocket socket;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer cancelCheck;
    QObject::connect(&cancelCheck, &QTimer::timeout, &loop, [this, &loop] {
        if (FCancelled)
            loop.quit();
    });
    socket.connectToHost(host, port);
    // If the outcome is already known, the loop's quit has been called before exec and would have
    // no effect, so waiting would last until the deadline.
    if (socket.state() != QAbstractSocket::ConnectedState &&
        socket.state() != QAbstractSocket::UnconnectedState) {
        deadline.start(ProbeTimeout);
        cancelCheck.start(ProbeCancelPollMs);
        loop.exec();
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        // Unconnected means that the attempt ended with an error, so the socket has an error text.
        // A state in between means that the time ran out. A cancelled probe notes no reason.
        const bool failed = socket.state() == QAbstractSocket::UnconnectedState;
        if (!FCancelled)
            NoteFailure(NoAnswerText(host, port,
                                     failed ? SocketErrorWords(socket.errorString())
                                            : QStringLiteral("no answer in time")));
        // The loop is cut off first, so that nothing abort() emits reaches it.
        socket.disconnect(&loop);
        socket.abort();
        return false;
    }
    // The result is not used: being connected is enough for success, whether or not the module
    // sends anything within 100 ms.
    socket.waitForReadyRead(100);
    socket.abort();
    return true;
}

// Tries the stored logins in order, then, if allowed, passwords typed by the user until one works,
// the user gives up, the attempt is cancelled or the connection cannot be restored.
bool TEthernetBaseConnection::LoginWithKnownPasswords(bool ask) {
    if (!IsConnected())
        return false;
    try {
        for (const QString& entry : std::as_const(Logins)) {
            if (FCancelled)
                return false;
            // The module may have closed the connection after the previous refusal, so it is
            // restored before each try. Success is read from IsConnected, as Connect returns
            // nothing.
            Connect();
            if (!IsConnected())
                return false;
            // Takes everything after the first "=", so a password may contain that sign:
            // "user=a=b" gives "a=b". Entries with an empty password are skipped.
            const QString password = entry.section(QLatin1Char('='), 1);
            if (!password.isEmpty() && Login(entry.section(QLatin1Char('='), 0, 0), password))
                return true;
        }
        QString typed;
        while (ask && !FCancelled &&
               TUiServices::Instance().InputQuery(
                   QStringLiteral("Login Error"),
                   QStringLiteral("Enter a valid password to connect to the Unit"), typed, true)) {
            Connect();
            if (!IsConnected())
                return false;
            if (Login(DefaultDeviceLogin(), typed))
                return true;
        }
        return false;
    } catch (const ED8CommsNoLoginPrompt&) {
        // A missing login prompt is not a wrong password, so it passes on to GuardedOpen, which
        // disconnects and rethrows it. Other exceptions count as a failed login.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

bool TEthernetBaseConnection::LoginAs(const QString& userName, const QString& password) {
    if (!IsConnected())
        return false;
    try {
        Connect();
        return IsConnected() && Login(userName, password);
    } catch (const ED8CommsNoLoginPrompt&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// The common frame of every open. It turns exceptions into orNoConnection, except the missing
// login prompt, and leaves the connection up only when the result is orConnected.
int TEthernetBaseConnection::GuardedOpen(const std::function<int()>& attempt) {
    const TProcessingScope scope(*this);
    // Reason and cancel flag belong to a single attempt; a leftover cancel would end the new one
    // at its first check.
    FFailureReason.clear();
    FCancelled = false;
    int result = orNoConnection;
    try {
        result = attempt();
    } catch (const ED8CommsNoLoginPrompt&) {
        Disconnect();
        throw;
    } catch (const std::exception&) {
        result = orNoConnection;
    }
    // A cancel overrides whatever the attempt returned, even success, and leaves no reason,
    // because the user's own cancel is not a failure to report.
    if (FCancelled) {
        result = orNoConnection;
        FFailureReason.clear();
    }
    if (result != orConnected)
        Disconnect();
    else
        FFailureReason.clear();
    return result;
}

TEthernetBaseConnection* AsEthernetBaseConnection(TObject* object) {
    return dynamic_cast<TEthernetBaseConnection*>(object);
}

void TConnectionDeleter::operator()(TEthernetBaseConnection* connection) const {
    // Lets a smart pointer give up a connection that is still processing messages; a plain delete
    // would destroy it under its own running method.
    connection->DeleteLater();
}

bool TNotBusyEvent::WaitFor(int timeoutMs) const {
    // Sleeps the full time when the event is not set and then looks once more; an event set
    // meanwhile does not end the sleep early.
    if (!FSet)
        QThread::msleep(timeoutMs);
    return FSet;
}

// ---------------------------------------------------------------------------------------------------------

Td8TelnetConnection::Td8TelnetConnection(TUnitBase* unit) : TEthernetBaseConnection(unit) {
    connect(&FTelnet, &TelnetClient::TextReceived, this, Guarded([this] { TelnetDataAvailable(); }));
    connect(&FTelnet, &TelnetClient::Disconnected, this, Guarded([this] { TelnetDisconnected(); }));
}

Td8TelnetConnection::~Td8TelnetConnection() {
    FNotBusy.WaitFor(NotBusyWaitMs);
    // FTelnet is a member and is destroyed after this body. Cutting its signals now keeps its
    // closing from calling handlers on a half-destroyed object.
    FTelnet.disconnect(this);
}

void Td8TelnetConnection::Connect() {
    // Does nothing on an open connection, so callers can use it before every login try without
    // losing the session.
    if (!IsConnected())
        FTelnet.ConnectAndWait(Host, TelnetPort, ProbeTimeout);
}

bool Td8TelnetConnection::IsConnected() const {
    return FTelnet.IsConnected();
}

void Td8TelnetConnection::Disconnect() {
    if (IsConnected())
        FTelnet.Close();
}

int Td8TelnetConnection::Open(bool ask) {
    return OpenWith([this, ask] { return LoginWithKnownPasswords(ask); }, ask);
}

int Td8TelnetConnection::OpenAs(const QString& userName, const QString& password, bool ask) {
    return OpenWith([this, userName, password] { return LoginAs(userName, password); }, ask);
}

int Td8TelnetConnection::OpenWith(const std::function<bool()>& login, bool ask) {
    // A fresh session is needed: Login waits for a login prompt, which a session already logged in
    // would not show.
    if (IsConnected())
        Disconnect();
    return GuardedOpen([this, &login, ask] {
        // The steps go from cheap to costly, and each failure has its own result. Only when login
        // and identity are through does the model decide between orConnected and orUnknownDevice.
        if (!ProbePort(Host, TelnetPort))
            return orNoConnection;
        if (!FTelnet.ConnectAndWait(Host, TelnetPort, ProbeTimeout)) {
            NoteFailure(NoAnswerText(Host, TelnetPort, SocketErrorWords(FTelnet.ErrorText())));
            return orNoConnection;
        }
        if (!login())
            return orBadLogin;
        ReadDeviceInfo();
        // An identity cut short by a lost or cancelled connection is no unknown device.
        if (!IsConnected() || Cancelled()) {
            NoteFailure(ModuleSilenceText(false, QStringLiteral("module identity")));
            return orNoConnection;
        }
        return AcceptModel(ask) ? orConnected : orUnknownDevice;
    });
}

// A known model also saves the password as the last successful one. An unknown model is accepted
// only by the user's answer, and then its password is not saved; with ask false it is refused.
bool Td8TelnetConnection::AcceptModel(bool ask) {
    if (KnownDeviceModels.contains(Info.ModelName, Qt::CaseInsensitive)) {
        StorePasswordLastSuccessful(LoginPassword);
        return true;
    }
    return ask && TUiServices::Instance().AskYesNo(UnknownDeviceQuestion + QStringLiteral("\r\n") +
                                                   QStringLiteral("[model: %1]").arg(Info.ModelName));
}

// Walks through login prompt, user name and password. Each RunCommand clears the buffer before
// sending, so a prompt left from the step before cannot pass for the new answer.
bool Td8TelnetConnection::Login(const QString& userName, const QString& password) {
    const int timeoutMs = LoginTimeout();
    if (!IsConnected())
        return false;
    QThread::msleep(50);
    if (!WaitForLoginPrompt(timeoutMs)) {
        NoteFailure(ModuleSilenceText(IsConnected(), QStringLiteral("login prompt")));
        return false;
    }
    if (RunCommand(userName + QLatin1Char('\r'), {QStringLiteral("Password:")}, {}, {}, timeoutMs, 0, true) !=
        wrSuccess) {
        NoteFailure(ModuleSilenceText(IsConnected(), QStringLiteral("password prompt")));
        return false;
    }
    // A wrong password ends with the time-out: only a closed connection has a cause of its own.
    if (RunCommand(password + QLatin1Char('\r'), {QStringLiteral("#"), QStringLiteral("$")}, {}, {},
                   timeoutMs, 0, true) != wrSuccess) {
        if (!IsConnected())
            NoteFailure(ModuleSilenceText(false, QStringLiteral("shell prompt")));
        return false;
    }
    // Kept for AcceptModel, which saves it once the device is known.
    LoginPassword = password;
    return true;
}

// First listens without sending, then sends a bare CR up to twice to bring the prompt back. With
// the default of 5000 ms and a scale of 1, a silent module costs about 15 s.
bool Td8TelnetConnection::WaitForLoginPrompt(int timeoutMs) {
    const QStringList prompt{DeviceConversation::LoginPrompt};
    if (WaitFor(prompt, {}, {}, timeoutMs) == wrSuccess)
        return true;
    for (int i = 0; i < 2; ++i) {
        Connect();
        if (!IsConnected())
            return false;
        // "Password:" as second outcome ends a try at once when the session stands at the password
        // prompt, so that the next CR does not have to wait for the time-out.
        if (RunCommand(QStringLiteral("\r"), prompt, {}, {QStringLiteral("Password:")}, timeoutMs, 0, true) ==
            wrSuccess)
            return true;
    }
    return false;
}

// Returns the code of the first list with a match, success before the two others. The loop uses 0
// for "still undecided". The time-out is taken as given: scaling is RunCommand's task.
int Td8TelnetConnection::WaitFor(const QStringList& success, const QStringList& firstOther,
                                 const QStringList& secondOther, int timeoutMs) {
    if (success.isEmpty())
        return wrSuccess;
    QElapsedTimer started;
    started.start();
    int code = 0;
    do {
        // The connection is judged before the buffer, and a match below replaces the code. An
        // answer that arrived just before the module closed the connection therefore still counts.
        code = IsConnected() && !Cancelled() ? 0 : wrConnectionLost;
        // The waiting itself blocks the event loop, so pending messages are handled in each round
        // to let received text reach the buffer.
        ProcessMessages();
        if (GetReceivedLength() > 0) {
            const QString received = GetReceived();
            if (ContainsAny(received, success))
                code = wrSuccess;
            else if (ContainsAny(received, firstOther))
                code = wrFirstOther;
            else if (ContainsAny(received, secondOther))
                code = wrSecondOther;
        }
        if (code == 0) {
            QThread::msleep(PollMs);
            // Checked after the sleep, so the wait runs over by up to one poll: 1000 ms ends at
            // about 1040 ms, after 13 polls of 80 ms.
            if (started.elapsed() > timeoutMs)
                code = wrTimeout;
        }
    } while (code == 0);
    return code;
}

// Sends the command and waits for one of the outcomes, sending again on a time-out or first-other
// answer. Both kinds share one count: with retries 1, two time-outs mean two sends and then
// wrTimeout. An empty command sends nothing and only waits on the text already received.
int Td8TelnetConnection::RunCommand(const QString& command, const QStringList& success,
                                    const QStringList& firstOther, const QStringList& secondOther,
                                    int timeoutMs, int retries, bool removeEcho) {
    // One command at a time, as they share the buffer. A handler that calls this during another
    // command's wait blocks for the whole wait and then gets wrConnectionLost.
    if (!FNotBusy.WaitFor(NotBusyWaitMs))
        return wrConnectionLost;
    FNotBusy.Reset();
    // Releases the connection on every way out, exceptions included; otherwise all later commands
    // would fail as busy.
    const auto release = qScopeGuard([this] { FNotBusy.Set(); });
    timeoutMs = ScaledMs(timeoutMs);
    int result = wrFirstOther;
    int count = 0;
    if (!command.isEmpty())
        ClearReceived();
    do {
        Send(command);
        switch (WaitFor(success, firstOther, secondOther, timeoutMs)) {
        case wrSuccess:
            result = wrSuccess;
            break;
        case wrFirstOther:
            // While retries are left, the result stays at a value that keeps the loop going.
            // Callers therefore get wrRetriesUsed for a first-other answer, with retries 0 on the
            // first one.
            if (++count > retries)
                result = wrRetriesUsed;
            break;
        case wrSecondOther:
            result = wrSecondOther;
            break;
        case wrTimeout:
            result = ++count > retries ? wrTimeout : 0;
            break;
        default:
            result = wrConnectionLost;
            break;
        }
    } while (result == 0 || result == wrFirstOther);
    if (removeEcho && !command.isEmpty()) {
        const QWriteLocker lock(CommsLock());
        // The sent text, its CR included, is removed wherever it occurs. Callers that find their
        // answer by the echo, such as RegRead, must pass removeEcho as false.
        FReceived.remove(command, Qt::CaseInsensitive);
        FReceivedLength = int(FReceived.size());
    }
    return result;
}

void Td8TelnetConnection::Send(const QString& text) {
    if (!text.isEmpty())
        FTelnet.Send(text);
}

void Td8TelnetConnection::SendKey(QChar key) {
    // Clears first so that what follows in the buffer came after the key. It does not wait for an
    // answer or take the busy flag.
    ClearReceived();
    Send(QString(key));
}

bool Td8TelnetConnection::CheckPrompt() {
    return RunCommand(QStringLiteral("\r"), {QStringLiteral("#"), QStringLiteral("$")}, {}, {}, ItemTimeoutMs,
                      0, true) == wrSuccess;
}

QString Td8TelnetConnection::GetReceived() const {
    // Returns a copy made under the lock, so callers can search it while new text arrives.
    const QReadLocker lock(CommsLock());
    return FReceived;
}

int Td8TelnetConnection::GetReceivedLength() const {
    const QReadLocker lock(CommsLock());
    return FReceivedLength;
}

void Td8TelnetConnection::SetReceived(const QString& text) {
    const QWriteLocker lock(CommsLock());
    FReceived = text;
    // The length is kept beside the text and must change under the same write lock, because
    // WaitFor looks at it first and reads the text only when it is above zero.
    FReceivedLength = int(FReceived.size());
}

void Td8TelnetConnection::ClearReceived() {
    SetReceived(QString());
}

void Td8TelnetConnection::TelnetDataAvailable() {
    const QString text = FTelnet.TakeText();
    if (text.isEmpty())
        return;
    {
        // The lock ends with this block, before OnReceived is called: it is not recursive, and a
        // handler that read the buffer would deadlock.
        const QWriteLocker lock(CommsLock());
        FReceived += text;
        FReceivedLength = int(FReceived.size());
    }
    if (OnReceived)
        OnReceived(&FTelnet, text);
    // Monitored traffic has no end, so it is handed to OnReceived and not kept. The price is that
    // commands sent meanwhile find no answer in the buffer.
    if (FMonitoring != 0)
        ClearReceived();
}

void Td8TelnetConnection::TelnetDisconnected() {
    FMonitoring = 0;
}

// Leaves the field as it was when no prompt arrives in time.
void Td8TelnetConnection::ReadItem(const QString& command, QString& field) {
    // The prompt counts only at a line start, and the value ends at the line's end: a value may hold "#".
    if (RunCommand(command, {QStringLiteral("\n#"), QStringLiteral("\n$")}, {}, {}, ItemTimeoutMs, 0, true) !=
        wrSuccess)
        return;
    static const QRegularExpression PromptAtLineStart(QStringLiteral("\n[#$]"));
    static const QRegularExpression LineEnd(QStringLiteral("[\r\n]"));
    QString text = GetReceived();
    // With the echo removed, "\nUnit#7\r\n# " is cut before the second line break, as the first
    // "#" does not follow one. Trimmed, this leaves "Unit#7".
    const qsizetype prompt = text.indexOf(PromptAtLineStart);
    if (prompt >= 0)
        text.truncate(prompt);
    text = Trim(text);
    const qsizetype end = text.indexOf(LineEnd);
    field = end < 0 ? text : text.left(end);
}

bool Td8TelnetConnection::ReadDeviceInfo() {
    if (!IsConnected())
        return false;
    // True means only that all items were asked; one without an answer keeps its old value.
    // Answers are written through TextField, so every item of this query must be a text item.
    for (const DeviceConversation::TDeviceItem* item : DeviceConversation::BlockingItems()) {
        ReadItem(
            DeviceConversation::CommandLine(DeviceConversation::ConfigReadCommand(QLatin1String(item->Path))),
            Info.*(item->TextField));
    }
    return true;
}

// Cuts the answer out between the echo of the command and the last received character, where the
// prompt is expected. False when the echo is missing or the module reports a failure.
bool Td8TelnetConnection::CommandAnswer(const QString& command, QString& answer) const {
    const QString received = GetReceived();
    const qsizetype at = received.indexOf(command);
    if (at < 0)
        return false;
    const qsizetype from = at + command.size();
    // When the echo is the last thing received, the length would be -1, which mid() takes as "all
    // the rest"; the lower bound of 0 gives an empty answer instead.
    answer = received.mid(from, std::max<qsizetype>(received.size() - 1 - from, 0));
    // A usage text that came together with the prompt is a failure too.
    return !answer.contains(QStringLiteral("Failed")) && !answer.contains(QStringLiteral("Usage"));
}

// Fills one value for each requested register, all at state 3 until a word is found for them. When
// the command itself fails, the array is left untouched.
int Td8TelnetConnection::RegRead(int address, int count, TRegReadValueStateArray& values) {
    const QString command = QStringLiteral("reg-read %1 %2").arg(address).arg(count);
    // "#" can also be an answer word, so it counts as prompt only right after a line break; a bare
    // "#" would end the wait in the middle of the values.
    const int r = RunCommand(command + QLatin1Char('\r'),
                             {QStringLiteral("$"), QStringLiteral("\r#"), QStringLiteral("\n#")}, {},
                             {QStringLiteral("Usage")}, ItemTimeoutMs, 0, false);
    if (r != wrSuccess)
        return r;
    QString answer;
    const bool answered = CommandAnswer(command, answer);
    // No item yet, or the read failed.
    values =
        TRegReadValueStateArray(std::max(count, 0), TRegReadValueState{std::uint8_t(answered ? 3 : 5), -1});
    if (!answered)
        return wrConnectionLost;
    static const QRegularExpression Separators(QStringLiteral("[\b\n\r ]+"));
    const QStringList words = answer.split(Separators, Qt::SkipEmptyParts);
    // The first word is not a value and is skipped. For a count of 3, the words "5 12 ~ x" give 12
    // with state 0, then state 1 for "~" and state 4 for "x"; both of the latter keep the value
    // -1.
    for (qsizetype i = 0; i < values.size() && i + 1 < words.size(); ++i) {
        const QString& word = words.at(i + 1);
        TRegReadValueState& value = values[i];
        if (word == QLatin1String("#")) {
            value.State = 2;
        } else if (word == QLatin1String("~")) {
            value.State = 1;
        } else {
            try {
                value.Value = FixedStrToFloat(word);
                value.State = 0;
            } catch (const EConvertError&) {
                value.State = 4;
            }
        }
    }
    return wrSuccess;
}

int Td8TelnetConnection::IoWrite(const QString& ioName, int index, const QList<double>& values) {
    // The number of values goes before the values themselves: two values at index 0 give "io-write
    // NAME 0 2" followed by both numbers.
    QString command = QStringLiteral("io-write %1 %2 %3").arg(ioName).arg(index).arg(values.size());
    for (const double value : values)
        command += QLatin1Char(' ') + FloatToStrPrecisionFixed(20, value);
    const int r = RunCommand(command + QLatin1Char('\r'), {QStringLiteral("$"), QStringLiteral("#")}, {},
                             {QStringLiteral("Usage")}, ItemTimeoutMs, 0, false);
    if (r != wrSuccess)
        return r;
    QString answer;
    return CommandAnswer(command, answer) ? wrSuccess : wrConnectionLost;
}

// Bit 1 of directions stands for tx and bit 2 for rx; level 0 switches the monitor off. Returns 1
// when no command was refused, otherwise 0 with the reason in FMonitorRefusal.
int Td8TelnetConnection::StartMonitor(int directions, int level) {
    level = std::clamp(level, 0, int(MonitorLevelNames.size()) - 1);
    FMonitorRefusal.clear();
    const QStringList refused{QStringLiteral("not found")};
    // The pipe is started only when switching on from idle and with a shell that answers. A mere
    // change of level keeps the one that runs.
    if (IsMonitoring() == 0 && level != 0 && CheckPrompt())
        NoteMonitorAnswer(QStringLiteral("tty-pipe /dev/ttyS2"),
                          RunCommand(QStringLiteral("tty-pipe /dev/ttyS2\r"), {QStringLiteral("ttyS2")},
                                     refused, {}, ItemTimeoutMs, 0, false));
    const QStringList set{QStringLiteral(" to ")};
    const auto levelFor = [level, directions](int bit) {
        // A direction that was not chosen is set to the lowest level, not left alone: directions 2
        // gives rx the level and turns tx down.
        return (directions & bit) != 0 ? MonitorLevelNames.at(std::size_t(level)) : MonitorLevelNames.at(0);
    };
    const std::array<std::pair<QString, int>, 2> directionCommands{
        {{QStringLiteral("tx monitor "), 1}, {QStringLiteral("rx monitor "), 2}}};
    for (const auto& [prefix, bit] : directionCommands) {
        // After a refusal the remaining commands are not sent, so the reason given is that of the
        // first failure.
        if (!FMonitorRefusal.isEmpty())
            break;
        QThread::msleep(ScaledMs(MonitorPauseMs));
        const QString command = prefix + levelFor(bit);
        NoteMonitorAnswer(command,
                          RunCommand(command + QLatin1Char('\r'), set, refused, {}, ItemTimeoutMs, 0, true));
    }
    QThread::msleep(ScaledMs(MonitorPauseMs));
    // Ctrl+C comes last, when both directions are already at the lowest level. It is sent a second
    // time if no shell prompt follows within the first time-out.
    if (IsMonitoring() != 0 && level == 0)
        RunCommand(QString(QChar(CtrlC)), {QStringLiteral("#"), QStringLiteral("$")}, {}, {}, 2000, 1, true);
    if (!FMonitorRefusal.isEmpty()) {
        FMonitoring = 0;
        return 0;
    }
    // Set only after all commands: once it is not zero, TelnetDataAvailable drops received text,
    // and the answers above could not be checked.
    FMonitoring = std::uint8_t(level);
    return 1;
}

void Td8TelnetConnection::NoteMonitorAnswer(const QString& command, int result) {
    // While the monitor runs, the answers go to the traffic and every command waits out its time: only a
    // rejection or a lost connection fails.
    if (result == wrSuccess || result == wrTimeout || !FMonitorRefusal.isEmpty())
        return;
    if (result == wrConnectionLost || !IsConnected()) {
        FMonitorRefusal = QStringLiteral("The connection to the module was lost (%1)").arg(command);
        return;
    }
    QString answer;
    // Of several lines with "not found" the last one is quoted in the reason.
    for (const QString& line : GetReceived().split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("not found")))
            answer = line.trimmed();
    FMonitorRefusal = QStringLiteral("The module rejected \"%1\": %2").arg(command, answer);
}

void Td8TelnetConnection::SetCommandTimeScale(double scale) {
    // Zero, negative and NaN scales fall back to 1.0, as none of them compares greater than zero.
    gCommandTimeScale = scale > 0 ? scale : 1.0;
}

int Td8TelnetConnection::IsMonitoring() {
    // Corrects the state while reading it, so a lost connection never reports a running monitor.
    if (!IsConnected())
        FMonitoring = 0;
    return FMonitoring;
}

// Fetches the file over a separate FTP connection, opened without questions to the user, and
// leaves the telnet session as it is.
bool Td8TelnetConnection::GetFile(const QString& remoteName, QIODevice& stream) {
    // The FTP object guards only itself while it processes messages; this scope keeps the telnet
    // connection alive until its method returns.
    const TProcessingScope scope(*this);
    TD8FTPConnection ftp(Unit());
    // Host and ports are taken from this connection, since they may differ from the defaults the
    // constructor set.
    ftp.Host = Host;
    ftp.TelnetPort = TelnetPort;
    ftp.FtpPort = FtpPort;
    const bool done = ftp.Open(false) == orConnected && ftp.GetFile(remoteName, stream);
    ftp.Disconnect();
    return done;
}

Td8TelnetConnection* Asd8TelnetConnection(TObject* object) {
    return dynamic_cast<Td8TelnetConnection*>(object);
}

// ---------------------------------------------------------------------------------------------------------

TD8FTPConnection::TD8FTPConnection(TUnitBase* unit) : TEthernetBaseConnection(unit) {}

bool TD8FTPConnection::IsConnected() const {
    return FFTP.IsConnected();
}

// Says goodbye first if connected, then aborts in any case, so the client is also reset after a
// connect that never finished.
void TD8FTPConnection::Disconnect() {
    if (IsConnected()) {
        FFTP.StartQuit();
        RunRequest();
    }
    FFTP.Abort();
}

// Drives the request started just before until it ends, handling messages meanwhile. True means
// only that it ran to its end; callers still have to check the reply code.
bool TD8FTPConnection::RunRequest() {
    const TProcessingScope scope(*this);
    // Set once for the whole request, a file transfer included, and not renewed when data arrives.
    const QDeadlineTimer deadline(RequestTimeout);
    if (FFTP.Run([this, &deadline] {
            ProcessMessages();
            return deadline.hasExpired() || Cancelled();
        }))
        return true;
    // A request given up halfway would leave its late replies to be taken for those of the next
    // one, so the connection is dropped.
    FFTP.Abort();
    return false;
}

bool TD8FTPConnection::Login(const QString& userName, const QString& password) {
    if (!IsConnected())
        return false;
    FFTP.StartLogin(userName, password);
    if (!RunRequest() || !DeviceConversation::IsFtpReplyOk(FFTP.ReplyCode()))
        return false;
    FLoginPassword = password;
    return true;
}

int TD8FTPConnection::Open(bool ask) {
    return OpenWith([this, ask] { return LoginWithKnownPasswords(ask); }, ask);
}

int TD8FTPConnection::OpenAs(const QString& userName, const QString& password, bool ask) {
    return OpenWith([this, userName, password] { return LoginAs(userName, password); }, ask);
}

int TD8FTPConnection::OpenWith(const std::function<bool()>& login, bool ask) {
    // The greeting identifies the device before any password is sent, so an unknown device the
    // user does not accept never gets one.
    return GuardedOpen([this, &login, ask] {
        // The telnet port tells whether the module is there.
        if (!ProbePort(Host, TelnetPort))
            return orNoConnection;
        FFTP.StartConnect(Host, FtpPort);
        if (!RunRequest() || !DeviceConversation::IsFtpReplyOk(FFTP.ReplyCode()))
            return orNoConnection;
        ParseGreeting(FFTP.GreetingLines().join(QStringLiteral("\r\n")));
        bool accepted = Info.DeviceCode.compare(KnownDeviceCode, Qt::CaseInsensitive) == 0;
        if (!accepted && ask)
            accepted = TUiServices::Instance().AskYesNo(UnknownDeviceQuestion);
        if (!accepted)
            return orUnknownDevice;
        if (!login())
            return orBadLogin;
        // Unlike the telnet open, this also saves the password of an unknown device that the user
        // accepted.
        StorePasswordLastSuccessful(FLoginPassword);
        return orConnected;
    });
}

// Takes the identity from four lines: "220-0x2255 - Text one", "220-Text two", "220-Model" and
// "220 Name ready" give code "0x2255", both texts, the model and the name "Name".
void TD8FTPConnection::ParseGreeting(const QString& banner) {
    static const QRegularExpression LineBreak(QStringLiteral("\r\n|\n|\r"));
    GreetingLines = banner.split(LineBreak);
    // A line break at the end leaves an empty last entry, which would otherwise count towards the
    // four lines.
    if (!GreetingLines.isEmpty() && GreetingLines.constLast().isEmpty())
        GreetingLines.removeLast();
    // Too short a greeting clears all five fields, so that the identity of an earlier connection
    // cannot be accepted for this one.
    if (GreetingLines.size() < 4) {
        for (QString* field :
             {&Info.DeviceCode, &Info.GreetingText1, &Info.GreetingText2, &Info.ModelName, &Info.DeviceName})
            field->clear();
        return;
    }
    const QString more = QStringLiteral("220-");
    QString field;
    if (!FieldAfter(GreetingLines.at(0), more, field))
        return;
    const qsizetype dash = field.indexOf(QLatin1Char('-'));
    Info.DeviceCode = dash < 0 ? field : field.left(dash).trimmed();
    Info.GreetingText1 = dash < 0 ? QString() : field.mid(dash + 1).trimmed();
    if (FieldAfter(GreetingLines.at(1), more, field))
        Info.GreetingText2 = field;
    if (FieldAfter(GreetingLines.at(2), more, field))
        Info.ModelName = field;
    // FTP marks the last line of a multi-line reply with a blank after the code instead of a dash.
    // Only the first word is the name.
    if (FieldAfter(GreetingLines.at(3), QStringLiteral("220 "), field))
        Info.DeviceName = field.section(QLatin1Char(' '), 0, 0);
}

bool TD8FTPConnection::GetFile(const QString& remoteName, QIODevice& stream) {
    if (!IsConnected())
        return false;
    // The client works with the caller's stream directly, so the stream must stay valid until
    // RunRequest returns.
    FFTP.StartRetrieve(remoteName, &stream);
    return RunRequest() && DeviceConversation::IsFtpReplyOk(FFTP.ReplyCode());
}

TD8FTPConnection* AsD8FTPConnection(TObject* object) {
    return dynamic_cast<TD8FTPConnection*>(object);
}

/*
 * Drives one FTP request at a time as a state machine over a control socket and, for transfers, a
 * second data socket. A Start method resets the request state and queues commands; Step or Run
 * then advance it until a reply, an error or a dropped session completes it. SendNext sends one
 * command and records its phase, and HandleReply uses that phase to decide what the next reply
 * means. A started transfer completes only when its final reply and the end of its data are both
 * in, in either order. A result code of 0 means that the request failed without a usable reply.
 */
#include "comms/FtpClient.h"

#include "comms/TcpAcknowledge.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// An upload reads another chunk only while less than StoreBacklog waits in the socket, so a large
// file is never held in memory whole. The most that can wait is 262143 + 65536 = 327679 bytes.
constexpr qint64 StoreChunk = 64 * 1024;
constexpr qint64 StoreBacklog = 256 * 1024;
constexpr int SliceMs = 5;

// The code of a reply line; 0 when the line does not start with three digits.
int CodeOf(const QString& line) {
    if (line.size() < 3)
        return 0;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        if (!line.at(i).isDigit())
            return 0;
        code = code * 10 + line.at(i).digitValue();
    }
    return code;
}

// A multi-line reply ends at its own code followed by a space or by nothing. For 230, "230 Done"
// ends it, while "230-More" and "220 Ready" are still part of it.
bool IsReplyEnd(const QString& line, int code) {
    return CodeOf(line) == code && (line.size() == 3 || line.at(3) == QLatin1Char(' '));
}

bool IsConnecting(const QTcpSocket& socket) {
    return socket.state() == QAbstractSocket::HostLookupState ||
           socket.state() == QAbstractSocket::ConnectingState;
}

bool IsOpen(const QTcpSocket& socket) {
    return socket.state() == QAbstractSocket::ConnectedState;
}

// Waits at most the time for the connection to open or fail. Unlike waitForConnected, which drops the
// attempt when its time runs out, the connect goes on after the time, however slow the link.
void WaitForConnection(QTcpSocket& socket, int ms) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Any change of state ends the wait, even the step from host lookup to connecting, so the
    // caller must look at the socket again afterwards.
    QObject::connect(&socket, &QAbstractSocket::stateChanged, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Returns true when the line completes a reply. "220-Hello", "some text" and "220 Ready" give
// false, false and true, and the reply then has three lines. It stays readable only until the next
// call, which clears it.
bool TFtpReplyReader::AddLine(QString line) {
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    FReply.clear();
    if (FMultiLineCode == 0) {
        const int code = CodeOf(line);
        // Outside a multi-line reply, a line without a code belongs to nothing and is skipped.
        if (code == 0)
            return false;
        FOpen.append(line);
        if (line.size() > 3 && line.at(3) == QLatin1Char('-')) {
            FMultiLineCode = code;
            return false;
        }
    } else {
        FOpen.append(line);
        if (!IsReplyEnd(line, FMultiLineCode))
            return false;
    }
    FMultiLineCode = 0;
    FReply = std::exchange(FOpen, {});
    return true;
}

int TFtpReplyReader::Code() const {
    return FReply.isEmpty() ? 0 : CodeOf(FReply.last());
}

// The last two of the six numbers are the high and low byte of the port: "227 Entering Passive
// Mode (127,0,0,1,4,1)" gives 4 * 256 + 1 = 1025. Anything malformed gives -1.
int FtpPassivePort(const QString& text) {
    static const QRegularExpression Numbers(QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
    const QRegularExpressionMatch match = Numbers.match(text.mid(4));
    if (!match.hasMatch())
        return -1;
    // The length is tested as well as the value because toInt answers 0 for a number too large for
    // an int, which would pass as a valid byte.
    for (int i = 1; i <= 6; ++i)
        if (match.capturedView(i).size() > 3 || match.capturedView(i).toInt() > 255)
            return -1;
    return match.capturedView(5).toInt() * 256 + match.capturedView(6).toInt();
}

// "213 1024" gives 1024. A negative or overflowing number, or text after it, gives -1.
qint64 FtpReplySize(const QString& text) {
    bool ok = false;
    const qint64 size = text.mid(4).trimmed().toLongLong(&ok);
    return ok && size >= 0 ? size : -1;
}

FtpClient::FtpClient() : FControl(std::make_unique<QTcpSocket>()) {
    QTcpSocket* control = FControl.get();
    // The socket object is kept across sessions, so these handlers serve every later StartConnect
    // too.
    QObject::connect(control, &QTcpSocket::connected, control, [control] { SendWithoutDelay(*control); });
    QObject::connect(control, &QTcpSocket::readyRead, control, [control] { AcknowledgeAtOnce(*control); });
}

FtpClient::~FtpClient() {
    Abort();
}

bool FtpClient::IsConnected() const {
    return IsOpen(*FControl);
}

// Clears what belongs to one request. The binary flag, greeting and reply reader belong to the
// session and are reset by StartConnect instead. A reply code of -1 means no result yet, unlike
// the 0 of a failure.
void FtpClient::Start(TRequest request) {
    FRequest = request;
    FQueue.clear();
    FAwaitingReply = false;
    FTransferStarted = false;
    FTransferSent = false;
    FFinalReplyIn = false;
    FDataEnded = false;
    FDataOpened = false;
    FStoreSent = false;
    FReplyCode = -1;
    FReplyText.clear();
    FErrorText.clear();
}

void FtpClient::StartConnect(const QString& host, std::uint16_t port) {
    Abort();
    Start(TRequest::Connect);
    FBinary = false;
    FGreetingLines.clear();
    FReplies = {};
    FPhase = TPhase::Greeting;
    // The server speaks first, so a reply is awaited although no command was sent.
    FAwaitingReply = true;
    FControl->connectToHost(host, port);
}

void FtpClient::StartLogin(const QString& userName, const QString& password) {
    Start(TRequest::Login);
    FPassword = password;
    // PASS is not queued here; HandleReply adds it only if the server asks for a password.
    FQueue.append({TPhase::User, QStringLiteral("USER ") + userName});
    SendNext();
}

void FtpClient::QueueBinary() {
    if (!FBinary)
        FQueue.append({TPhase::Type, QStringLiteral("TYPE I")});
}

void FtpClient::StartSize(const QString& path) {
    Start(TRequest::Size);
    FRemoteSize = -1;
    // A server may count the size by the current transfer type, so binary has to be set before
    // SIZE.
    QueueBinary();
    FQueue.append({TPhase::Size, QStringLiteral("SIZE ") + path});
    SendNext();
}

// The stream is used until the request ends and must live that long. The transfer command stays
// queued after the PASV reply, until AdvanceData sees the data connection open.
void FtpClient::StartTransfer(TRequest request, const QString& command, QIODevice* stream) {
    Start(request);
    FStream = stream;
    FBytesMoved = 0;
    QueueBinary();
    FQueue.append({TPhase::Pasv, QStringLiteral("PASV")});
    FQueue.append({TPhase::Transfer, command});
    SendNext();
}

void FtpClient::StartRetrieve(const QString& path, QIODevice* target, qint64 maxBytes) {
    StartTransfer(TRequest::Retrieve, QStringLiteral("RETR ") + path, target);
    // A negative limit means no limit. Setting it after StartTransfer is early enough, since data
    // moves only in Step.
    FRetrieveLimit = maxBytes;
    FRetrieveOverLimit = false;
}

void FtpClient::StartStore(const QString& path, QIODevice* source) {
    if (!source->isSequential())
        source->seek(0);
    StartTransfer(TRequest::Store, QStringLiteral("STOR ") + path, source);
}

void FtpClient::StartQuit() {
    Start(TRequest::Quit);
    FQueue.append({TPhase::Quit, QStringLiteral("QUIT")});
    SendNext();
}

void FtpClient::SendNext() {
    if (FQueue.isEmpty())
        return;
    const auto [phase, line] = FQueue.takeFirst();
    FPhase = phase;
    FAwaitingReply = true;
    // With the control connection closed nothing is sent, but the request stays pending; the next
    // step finds the loss and completes it with the socket's error.
    if (!IsOpen(*FControl))
        return;
    FControl->write((line + QStringLiteral("\r\n")).toLatin1());
    FControl->flush();
    FTransferSent = FTransferSent || phase == TPhase::Transfer;
}

bool FtpClient::Step(int maxMs) {
    // A negative time becomes 0 because QDeadlineTimer would take it as forever. With 0, a pending
    // request still gets one pass.
    const QDeadlineTimer deadline(std::max(maxMs, 0));
    while (IsPending()) {
        if (!Advance())
            WaitForActivity(int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (deadline.hasExpired())
            break;
    }
    return !IsPending();
}

bool FtpClient::Run(const std::function<bool()>& cancelled) {
    while (!Step()) {
        // Cancelling only stops the stepping: the request is still pending when false is returned.
        if (cancelled && cancelled())
            return false;
    }
    return true;
}

void FtpClient::Abort() {
    CloseData();
    FControl->abort();
    FRequest = TRequest::None;
    FQueue.clear();
    FAwaitingReply = false;
}

// Replies are read before the connection is checked, so a final reply that arrives together with
// the server's close still counts.
bool FtpClient::Advance() {
    bool progressed = ReadReplies();
    if (IsPending() && FData)
        progressed = AdvanceData() || progressed;
    if (IsPending() && !progressed)
        CheckConnectionLost();
    return progressed || !IsPending();
}

bool FtpClient::ReadReplies() {
    bool progressed = false;
    while (FControl->canReadLine()) {
        progressed = true;
        const QByteArray line = FControl->readLine();
        if (line.size() > MaxReplyLineBytes + 2) {
            DropOverlongReply();
            return true;
        }
        // The reader gets every line, even when no reply is awaited, so that it keeps its place in
        // a multi-line reply.
        if (FReplies.AddLine(QString::fromLatin1(line)) && IsPending() && FAwaitingReply)
            HandleReply(FReplies.Code(), FReplies.Lines());
        if (FReplies.OpenLineCount() > MaxReplyLines) {
            DropOverlongReply();
            return true;
        }
    }
    // A line without its end is not seen by canReadLine, so its length has to be limited here.
    if (FControl->bytesAvailable() > MaxReplyLineBytes + 2) {
        DropOverlongReply();
        return true;
    }
    return progressed;
}

void FtpClient::HandleReply(int code, const QStringList& lines) {
    const QString text = lines.last();
    // A 1xx reply is preliminary and the final one is still to come. For a transfer it is the
    // signal that lets an upload send data.
    if (code < 200) {
        if (FPhase == TPhase::Transfer)
            FTransferStarted = true;
        return;
    }
    switch (FPhase) {
    case TPhase::Greeting:
        FGreetingLines = lines;
        Complete(code, text);
        break;
    case TPhase::Type:
        if (code >= 300) {
            Complete(code, text);
            break;
        }
        FBinary = true;
        SendNext();
        break;
    case TPhase::User:
        // 331 asks for the password, 230 means logged in without one, and 530 is a refusal; the
        // last two complete the login.
        if (code < 300 || code >= 400) {
            Complete(code, text);
            break;
        }
        FQueue.prepend({TPhase::Pass, QStringLiteral("PASS ") + FPassword});
        SendNext();
        break;
    case TPhase::Size:
        if (code == 213)
            FRemoteSize = FtpReplySize(text);
        Complete(code, text);
        break;
    case TPhase::Pasv:
        HandlePasv(code, text);
        break;
    case TPhase::Transfer:
        FAwaitingReply = false;
        FFinalReplyIn = true;
        FFinalCode = code;
        FFinalText = text;
        // A refusal such as 550 without a preceding 1xx brings no data, so it completes at once.
        // Otherwise the rest of the data is awaited.
        if (!FTransferStarted || FDataEnded)
            Complete(code, text);
        break;
    case TPhase::Pass:
    case TPhase::Quit:
        Complete(code, text);
        break;
    }
}

void FtpClient::HandlePasv(int code, const QString& text) {
    if (code != 227) {
        Complete(code, text);
        return;
    }
    const int port = FtpPassivePort(text);
    if (port < 0) {
        // A 227 without a port is no success: nothing can be moved.
        FErrorText = QStringLiteral("No data port in the passive mode reply \"%1\"").arg(text);
        Complete(0, text);
        return;
    }
    // The address of the reply is ignored: the data connection goes to the control connection's peer.
    FAwaitingReply = false;
    FData = std::make_unique<QTcpSocket>();
    // Noted by signal because a connection that opens and closes between two steps would look as
    // if it had never opened.
    QObject::connect(FData.get(), &QTcpSocket::connected, [this] { FDataOpened = true; });
    FData->connectToHost(FControl->peerAddress(), quint16(port));
}

bool FtpClient::AdvanceData() {
    bool progressed = false;
    if (IsOpen(*FData))
        FDataOpened = true;
    if (FDataOpened && !FQueue.isEmpty()) {
        SendNext();
        progressed = true;
    }
    if (!FDataOpened) {
        if (!IsConnecting(*FData))
            CompleteWithSocketError(*FData);
        return progressed || !IsPending();
    }
    if (FRequest == TRequest::Retrieve) {
        const QByteArray bytes = FData->readAll();
        // Tested before writing, so the target never gets more than the limit: with 1000 allowed
        // and 900 moved, a block of 200 is dropped whole. DropSession also destroys the data
        // socket, hence the immediate return.
        if (FRetrieveLimit >= 0 && FBytesMoved + bytes.size() > FRetrieveLimit) {
            FRetrieveOverLimit = true;
            DropSession(QStringLiteral("The file is larger than %1 bytes").arg(FRetrieveLimit));
            return true;
        }
        if (!bytes.isEmpty()) {
            FStream->write(bytes);
            FBytesMoved += bytes.size();
            progressed = true;
        }
    } else {
        progressed = AdvanceStore() || progressed;
    }
    // A closed socket may still hold unread bytes, so the data has ended only when those are gone
    // too.
    if (!FDataEnded && FData->state() == QAbstractSocket::UnconnectedState && FData->bytesAvailable() == 0) {
        FDataEnded = true;
        progressed = true;
    }
    if (FDataEnded && FFinalReplyIn)
        Complete(FFinalCode, FFinalText);
    return progressed;
}

bool FtpClient::AdvanceStore() {
    if (!FTransferStarted || FStoreSent || !IsOpen(*FData))
        return false;
    bool progressed = false;
    while (FData->bytesToWrite() < StoreBacklog && !FStream->atEnd()) {
        const QByteArray chunk = FStream->read(StoreChunk);
        if (chunk.isEmpty())
            break;
        FData->write(chunk);
        FBytesMoved += chunk.size();
        progressed = true;
    }
    FData->flush();
    // Closing the data connection tells the server that the file is complete, so it waits until
    // the last byte has left the buffer. An empty source closes at once.
    if (FStream->atEnd() && FData->bytesToWrite() == 0) {
        FStoreSent = true;
        FData->disconnectFromHost();
        progressed = true;
    }
    return progressed;
}

void FtpClient::CheckConnectionLost() {
    // Once the final reply is in, the control connection may close while the remaining data is
    // still read.
    if (FFinalReplyIn || IsOpen(*FControl) || IsConnecting(*FControl) || FControl->bytesAvailable() > 0)
        return;
    CompleteWithSocketError(*FControl);
}

void FtpClient::Complete(int code, const QString& text) {
    FReplyCode = code;
    FReplyText = text;
    FRequest = TRequest::None;
    FQueue.clear();
    FAwaitingReply = false;
    CloseData();
    if (FPhase == TPhase::Quit)
        FControl->abort();
}

void FtpClient::CompleteWithSocketError(const QTcpSocket& socket) {
    // The text is copied first because Complete destroys the data socket, which may be the one
    // referred to.
    FErrorText = socket.errorString();
    Complete(0, QString());
}

void FtpClient::DropSession(const QString& text) {
    FControl->abort();
    // Half a reply from this session must not run into the first reply of the next.
    FReplies = {};
    FErrorText = text;
    if (IsPending())
        Complete(0, QString());
}

void FtpClient::DropOverlongReply() {
    DropSession(QStringLiteral("The server's reply is longer than %1 lines of %2 bytes")
                    .arg(MaxReplyLines)
                    .arg(MaxReplyLineBytes));
}

void FtpClient::CloseData() {
    if (!FData)
        return;
    FData->abort();
    FData.reset();
}

void FtpClient::WaitForActivity(int ms) {
    if (IsConnecting(*FControl)) {
        WaitForConnection(*FControl, ms);
        return;
    }
    if (FData && IsConnecting(*FData)) {
        WaitForConnection(*FData, ms);
        return;
    }
    if (FData && IsOpen(*FData)) {
        // While data moves, the control connection is only polled.
        const int slice = std::min(ms, SliceMs);
        bool waited = true;
        if (FData->bytesToWrite() > 0)
            FData->waitForBytesWritten(slice);
        else if (FRequest == TRequest::Retrieve)
            FData->waitForReadyRead(slice);
        else
            waited = false;
        // After a wait on the data socket, the control socket is only polled. With nothing to wait
        // for there, as when an upload awaits its 1xx reply, the slice is spent here.
        if (IsOpen(*FControl))
            FControl->waitForReadyRead(waited ? 0 : slice);
        return;
    }
    if (IsOpen(*FControl))
        FControl->waitForReadyRead(ms);
    else
        QThread::msleep(1);
}

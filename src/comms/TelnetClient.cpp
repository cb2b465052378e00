/*
 * Carries a Telnet conversation over a TCP socket, by signals or by blocking calls. Both ways meet
 * in ReadAvailable, which passes the received bytes through the option filter, sends the filter's
 * replies and gathers the remaining text in FPending until TakeText or Receive empties it. Open
 * must come first, as it resets the filter and the pending text for the new connection.
 */
#include "comms/TelnetClient.h"

#include "comms/TcpAcknowledge.h"

#include <QDeadlineTimer>

#include <utility>

namespace {

constexpr std::uint8_t Iac = 255;
constexpr std::uint8_t Dont = 254;
constexpr std::uint8_t Do = 253;
constexpr std::uint8_t Wont = 252;
constexpr std::uint8_t Will = 251;
constexpr std::uint8_t Sb = 250;
constexpr std::uint8_t Se = 240;
constexpr std::uint8_t OptionEcho = 1;
constexpr std::uint8_t OptionSuppressGoAhead = 3;

QString BytesToText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// Keeps the low eight bits of each character, the reverse of BytesToText up to U+00FF.
QByteArray TextToBytes(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text.at(i).unicode() & 0xFF);
    return bytes;
}

} // namespace

// FState outlives the call, so a command split between two reads is still recognised. A doubled
// 255 yields one 255 as text; the content of a subnegotiation is dropped.
QByteArray TelnetOptionFilter::Feed(const QByteArray& data, QByteArray& reply) {
    QByteArray text;
    for (const char c : data) {
        const auto byte = std::uint8_t(c);
        switch (FState) {
        case TState::Text:
            if (byte == Iac)
                FState = TState::Command;
            else
                text.append(c);
            break;
        case TState::Command:
            if (byte == Iac) {
                text.append(c);
                FState = TState::Text;
            } else if (byte >= Will && byte <= Dont) {
                FCommand = byte;
                FState = TState::Option;
            } else {
                FState = byte == Sb ? TState::Subnegotiation : TState::Text;
            }
            break;
        case TState::Option:
            Answer(FCommand, byte, reply);
            FState = TState::Text;
            break;
        case TState::Subnegotiation:
            if (byte == Iac)
                FState = TState::SubnegotiationCommand;
            break;
        case TState::SubnegotiationCommand:
            FState = byte == Se ? TState::Text : TState::Subnegotiation;
            break;
        }
    }
    return text;
}

// Accepts just echo and suppress-go-ahead, and those only when the server offers them: 255 251 1
// is answered with 255 253 1, while a request 255 253 1 gets the refusal 255 252 1.
void TelnetOptionFilter::Answer(std::uint8_t command, std::uint8_t option, QByteArray& reply) {
    if (command == Wont || command == Dont)
        return;
    // One answer per request and option, so that a server repeating itself gets no loop.
    const int key = command * 256 + option;
    if (FAnswered.contains(key))
        return;
    FAnswered.insert(key);
    const bool accepted = command == Will && (option == OptionEcho || option == OptionSuppressGoAhead);
    const std::uint8_t answer = command == Will ? (accepted ? Do : Dont) : Wont;
    reply.append(char(Iac));
    reply.append(char(answer));
    reply.append(char(option));
}

TelnetClient::TelnetClient(QObject* parent) : QObject(parent), FSocket(std::make_unique<QTcpSocket>()) {
    connect(FSocket.get(), &QTcpSocket::readyRead, this, &TelnetClient::ReadAvailable);
    connect(FSocket.get(), &QTcpSocket::connected, this, [this] {
        FWasConnected = true;
        SendWithoutDelay(*FSocket);
        Q_EMIT Connected();
    });
    connect(FSocket.get(), &QTcpSocket::disconnected, this, &TelnetClient::Disconnected);
    connect(FSocket.get(), &QTcpSocket::errorOccurred, this, &TelnetClient::SocketError);
}

TelnetClient::~TelnetClient() {
    // Disconnected first, so that abort cannot send signals into an object being destroyed.
    FSocket->disconnect(this);
    FSocket->abort();
}

void TelnetClient::Open(const QString& host, std::uint16_t port) {
    FFilter = {};
    FPending.clear();
    FErrorText.clear();
    FWasConnected = false;
    FSocket->abort();
    FSocket->connectToHost(host, port);
}

bool TelnetClient::ConnectAndWait(const QString& host, std::uint16_t port, int timeoutMs) {
    Open(host, port);
    if (FSocket->waitForConnected(timeoutMs))
        return true;
    // Read before abort resets the socket.
    FErrorText = FSocket->errorString();
    FSocket->abort();
    return false;
}

// With unsent bytes the socket is still closing after the first call; abort then drops them, so
// Close does not wait.
void TelnetClient::Close() {
    FSocket->disconnectFromHost();
    if (FSocket->state() != QAbstractSocket::UnconnectedState)
        FSocket->abort();
}

bool TelnetClient::IsConnected() const {
    return FSocket->state() == QAbstractSocket::ConnectedState;
}

// True means the socket took all the bytes, not that the module received them. Empty text gives
// false.
bool TelnetClient::Send(const QString& text) {
    if (!IsConnected() || text.isEmpty())
        return false;
    const QByteArray bytes = TextToBytes(text);
    if (FSocket->write(bytes) != bytes.size())
        return false;
    FSocket->flush();
    return true;
}

QString TelnetClient::TakeText() {
    return std::exchange(FPending, QString());
}

QString TelnetClient::Receive(int timeoutMs) {
    // Bytes may already lie in the socket, and waitForReadyRead reports just new ones.
    ReadAvailable();
    const QDeadlineTimer deadline(timeoutMs);
    // Loops because a read may hold nothing but option commands, which leave no text. The
    // remaining time shrinks with each round; the result is empty on time-out or a lost
    // connection.
    while (FPending.isEmpty() && IsConnected() && !deadline.hasExpired()) {
        if (FSocket->waitForReadyRead(int(deadline.remainingTime())))
            ReadAvailable();
    }
    return TakeText();
}

void TelnetClient::ReadAvailable() {
    const QByteArray data = FSocket->readAll();
    // Usual within Receive, where the readyRead signal has often emptied the socket already.
    if (data.isEmpty())
        return;
    AcknowledgeAtOnce(*FSocket);
    QByteArray reply;
    const QByteArray text = FFilter.Feed(data, reply);
    if (!reply.isEmpty() && IsConnected())
        FSocket->write(reply);
    if (text.isEmpty())
        return;
    // Appended before the signal, so that a slot can call TakeText at once.
    FPending += BytesToText(text);
    Q_EMIT TextReceived();
}

void TelnetClient::SocketError() {
    FErrorText = FSocket->errorString();
    // Once connected, an error just updates the text; the end of the connection is told by
    // Disconnected.
    if (!FWasConnected)
        Q_EMIT ConnectFailed(FErrorText);
}

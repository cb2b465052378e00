// A telnet client over a TCP socket: option negotiation and the received text, one character a byte.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpSocket>

#include <cstdint>
#include <memory>

// Takes the telnet commands out of the received bytes. The server's WILL ECHO and WILL SGA are answered
// with DO, every other option is refused once, subnegotiations are skipped and IAC IAC is byte 255.
class TelnetOptionFilter {
public:
    // The text bytes of the data; the answers to send are appended to reply.
    QByteArray Feed(const QByteArray& data, QByteArray& reply);

private:
    enum class TState { Text, Command, Option, Subnegotiation, SubnegotiationCommand };

    void Answer(std::uint8_t command, std::uint8_t option, QByteArray& reply);

    TState FState = TState::Text;
    std::uint8_t FCommand = 0;
    QSet<int> FAnswered;
};

// Works blocking in the thread that owns it (ConnectAndWait, Receive), or event-driven through its
// signals in a thread with an event loop (Open, TextReceived). Received bytes become characters of
// the same code; sent characters go out as the low byte of their code.
class TelnetClient : public QObject {
    Q_OBJECT
public:
    explicit TelnetClient(QObject* parent = nullptr);
    ~TelnetClient() override;

    // Starts connecting; Connected or ConnectFailed follows.
    void Open(const QString& host, std::uint16_t port);
    // Blocking connect; false at once when the connection is refused.
    bool ConnectAndWait(const QString& host, std::uint16_t port, int timeoutMs);
    void Close();
    bool IsConnected() const;

    bool Send(const QString& text);
    // The text received and not yet taken.
    QString TakeText();
    // Blocking: waits up to the time for text (none when the connection is gone) and takes it.
    QString Receive(int timeoutMs);

    QString ErrorText() const { return FErrorText; }

Q_SIGNALS:
    void Connected();
    void ConnectFailed(const QString& error);
    void Disconnected();
    // New text can be taken.
    void TextReceived();

private:
    void ReadAvailable();
    void SocketError();

    std::unique_ptr<QTcpSocket> FSocket;
    TelnetOptionFilter FFilter;
    QString FPending;
    QString FErrorText;
    bool FWasConnected = false;
};

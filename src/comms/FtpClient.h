// An FTP client over TCP sockets, worked in short steps by the thread that owns it.
#pragma once

#include <QHostAddress>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <memory>

// Assembles the control connection's lines into replies. A line led by three digits and "-" opens a
// multi-line reply, which ends at a line led by the same code and a blank (or nothing); outside a reply,
// lines not led by a code are skipped.
class TFtpReplyReader {
public:
    // True when the line (its line break included or not) completes a reply.
    bool AddLine(QString line);
    // The code and lines of the reply the last line completed; 0 and none while one is open.
    int Code() const;
    const QStringList& Lines() const { return FReply; }
    // The lines of the reply that is still open.
    qsizetype OpenLineCount() const { return FOpen.size(); }

private:
    QStringList FOpen;
    QStringList FReply;
    int FMultiLineCode = 0;
    bool FComplete = false;
};

// The data port of a 227 reply's "h1,h2,h3,h4,p1,p2" (numbers of 0 to 255); -1 when it holds none.
int FtpPassivePort(const QString& text);
// The size of a 213 reply; -1 when it holds no size.
qint64 FtpReplySize(const QString& text);

// One request at a time: start it, then call Step until it completes. A step takes at most StepMs, so
// the caller can drop a request between steps (Abort). Transfers run in passive mode, binary, with the
// data connection to the control connection's peer. A request completes with the code and last line of
// its final reply; one that ends without a reply completes with code 0 and the socket's error.
class FtpClient {
public:
    static constexpr int StepMs = 30;
    // A reply's bounds: a server that sends a longer one is taken for a damaged one, and the session ends
    // with code 0.
    static constexpr qint64 MaxReplyLineBytes = 16 * 1024;
    static constexpr int MaxReplyLines = 256;

    enum class TRequest { None, Connect, Login, Size, Retrieve, Store, Quit };

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    void StartConnect(const QString& host, std::uint16_t port);
    void StartLogin(const QString& userName, const QString& password);
    void StartSize(const QString& path);
    // Appends the file to the target. With maxBytes, a file that brings more ends the request and the
    // session, with code 0 (RetrieveOverLimit).
    void StartRetrieve(const QString& path, QIODevice* target, qint64 maxBytes = -1);
    // Sends the source from its start.
    void StartStore(const QString& path, QIODevice* source);
    void StartQuit();

    // Works on the request for at most the given time; true once it has completed.
    bool Step(int maxMs = StepMs);
    // Steps until the request completes (true) or cancelled answers true between steps (false).
    bool Run(const std::function<bool()>& cancelled = {});
    // Drops the request and both connections.
    void Abort();

    bool IsPending() const { return FRequest != TRequest::None; }
    bool IsConnected() const;
    // -1 while a request is pending.
    int ReplyCode() const { return FReplyCode; }
    QString ReplyText() const { return FReplyText; }
    QString ErrorText() const { return FErrorText; }
    // The greeting as the server sent it, one entry a line.
    QStringList GreetingLines() const { return FGreetingLines; }
    // The answer of the last size request; -1 when none.
    qint64 RemoteSize() const { return FRemoteSize; }
    // Bytes moved by the current or last transfer.
    qint64 BytesMoved() const { return FBytesMoved; }
    // The current or last transfer's command went out, and the server answered it with a preliminary
    // reply (the transfer began).
    bool TransferCommandSent() const { return FTransferSent; }
    bool TransferStarted() const { return FTransferStarted; }
    // The last retrieval brought more than its maxBytes.
    bool RetrieveOverLimit() const { return FRetrieveOverLimit; }

private:
    enum class TPhase { Greeting, Type, User, Pass, Size, Pasv, Transfer, Quit };

    struct TCommand {
        TPhase Phase;
        QString Line;
    };

    void Start(TRequest request);
    void QueueBinary();
    void StartTransfer(TRequest request, const QString& command, QIODevice* stream);
    void SendNext();
    bool Advance();
    bool ReadReplies();
    void HandleReply(int code, const QStringList& lines);
    void HandlePasv(int code, const QString& text);
    bool AdvanceData();
    bool AdvanceStore();
    void CheckConnectionLost();
    void Complete(int code, const QString& text);
    void CompleteWithSocketError(const QTcpSocket& socket);
    // Ends the session on the server's damage, which the text names.
    void DropSession(const QString& text);
    void DropOverlongReply();
    void CloseData();
    void WaitForActivity(int ms);

    std::unique_ptr<QTcpSocket> FControl;
    std::unique_ptr<QTcpSocket> FData;
    TRequest FRequest = TRequest::None;
    TPhase FPhase = TPhase::Greeting;
    QList<TCommand> FQueue;
    bool FAwaitingReply = false;
    bool FBinary = false;
    QString FPath;
    QString FPassword;
    QIODevice* FStream = nullptr;
    bool FTransferStarted = false;
    bool FTransferSent = false;
    bool FFinalReplyIn = false;
    bool FDataEnded = false;
    bool FDataOpened = false;
    bool FStoreSent = false;
    int FFinalCode = 0;
    QString FFinalText;
    TFtpReplyReader FReplies;
    int FReplyCode = 0;
    QString FReplyText;
    QString FErrorText;
    QStringList FGreetingLines;
    qint64 FRemoteSize = -1;
    qint64 FBytesMoved = 0;
    qint64 FRetrieveLimit = -1;
    bool FRetrieveOverLimit = false;
};

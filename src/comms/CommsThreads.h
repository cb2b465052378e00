// The worker that talks to one module for one job: telnet login, commands, reset, FTP get and put.
#pragma once

#include "comms/ThreadBase.h"
#include "objectmodel/FieldDynamic.h"
#include "project/DeviceInfoRec.h"
#include "project/LoginList.h"

#include <QIODevice>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class FtpClient;
class QEventLoop;
class TCircularMessageQueueCS;
class TProgrammingController;
class TTelnetResponseObject;
class TUnit;
class TUnitBase;
class TelnetClient;
struct TXMLConfigFormat;

enum TCommsMode : std::uint8_t {
    cmFtpTransfer = 0,
    cmTelnetSession = 1,
    cmReadConfiguration = 2,
    cmWriteConfiguration = 3,
};

enum TFtpDirection : std::uint8_t { fdGet = 0, fdPut = 1 };

enum TFtpState : std::uint8_t {
    fsIdle = 0,
    fsStarted = 1,
    fsConnecting = 2,
    fsFileSize = 3,
    fsReadingFile = 4,
    fsWritingFile = 5,
    fsDone = 6,
};

enum TLoginState : std::uint8_t {
    lsIdle = 0,
    lsStarted = 1,
    lsConnecting = 2,
    lsWaitUsernamePrompt = 3,
    lsUsername = 4,
    lsWaitPasswordPrompt = 5,
    lsPassword = 6,
    lsWaitPrompt = 7,
    lsFailed = 8,
    lsTimedOut = 9,
    lsDisconnected = 10,
    lsDone = 11,
};

enum TCommandState : std::uint8_t {
    csIdle = 0,
    csReady = 2,
    csWaiting = 3,
    csWaitingQuiet = 4,
    csNoConnection = 5,
};

// The names the program shows; empty for states without one.
QString FtpStateName(int state);
QString LoginStateName(int state);
QString CommandStateName(int state);

// "No answer from <host>:<port> (<reason>)": a connection that was refused or did not open.
QString NoAnswerText(const QString& host, int port, const QString& reason);

// The message of received telnet text in the receive queue.
inline constexpr std::uint32_t TelnetTextMessage = 5000;

// Created suspended by a constructor step (CreateForRead, CreateForWrite, CreateFtpTransfer,
// CreateTelnetSession), given its handlers, then started. The worker makes its own telnet and FTP
// clients when it starts and frees them when it ends. Every wait ends when the thread is terminated.
// The states, the device record and the login results are written under the status lock and read
// under it; each state change fires its event in the owner's thread.
class TCommsThread : public TThreadBase {
    Q_OBJECT
    T_DECLARE_CLASS(TCommsThread)
public:
    static constexpr int DefaultReplyTimeoutMs = 5000;

    using TCommsEvent = std::function<void(TCommsThread* thread)>;
    // A step run in the owner's thread.
    using TGuiStep = void (TCommsThread::*)();

    explicit TCommsThread(QObject* parent = nullptr);
    ~TCommsThread() override;

    // ---- constructor steps ----
    // Read the module's configuration into the unit (the owner runs the steps in its thread).
    virtual void CreateForRead(QObject* owner, TProgrammingController* controller, TUnitBase* unit,
                               TUnitBase* sourceUnit, QIODevice* stream, const QString& remoteFile,
                               const TLoginParams& params);
    // Write the unit's configuration into the module.
    virtual void CreateForWrite(QObject* owner, TProgrammingController* controller, TUnitBase* unit,
                                QIODevice* stream, const QString& remoteFile, const TLoginParams& params);
    // One FTP transfer of the remote file, from or into the stream (the local file without one).
    void CreateFtpTransfer(TFtpDirection direction, const TLoginParams& params, QIODevice* stream);
    // One telnet login.
    void CreateTelnetSession(const TLoginParams& params);

    // ---- handlers, installed before the thread starts ----
    void SetOnLoginState(TCommsEvent handler);
    void SetOnFtpState(TCommsEvent handler);
    void SetOnLoginDone(TCommsEvent handler);

    // ---- queries ----
    int GetFtpState() const;
    int GetLoginState() const;
    int GetCommandState() const;
    QString GetLoginStateName() const;
    TDeviceInfoRec GetDeviceInfo() const;
    TCommsMode Mode() const { return FMode; }
    bool NewUnit() const { return FNewUnit; }
    QString SuccessfulUserName() const;
    QString SuccessfulPassword() const;
    bool LoginSucceeded() const;
    bool ParseStarted() const { return FParseStarted; }
    // The values of the module's file that the unit's fields refused as it was read.
    const QList<TRefusedStoredValue>& RefusedValues() const { return FRefusedValues; }
    // Every wait for the module (connection, prompt, command answer, FTP reply or data) ends after this
    // time without a sign of it; 0 waits without limit.
    void SetReplyTimeoutMs(int ms) { FReplyTimeoutMs = ms; }
    int ReplyTimeoutMs() const { return FReplyTimeoutMs; }
    // Why the module could not be reached or stopped answering ("No answer from ...", "The module did
    // not answer (...)"); empty while nothing of the kind happened.
    QString FailureReason() const;
    // The Config Version the merged file carries; the unit takes it once the module accepted the file.
    QString ConfigVersionStamp() const { return FConfigVersionStamp; }
    bool ResetResult() const { return FResetResult; }
    bool ResetSent() const { return FResetSent; }
    std::int32_t RemoteFileSize() const { return FRemoteFileSize; }
    std::int64_t StreamSize() const { return FStreamSize; }
    int FtpReplyCode() const { return FFtpReplyCode; }
    int FtpError() const { return FFtpError; }
    QString LastFtpReplyText() const { return FLastFtpReplyText; }
    // The last upload failed after the module had taken its store command without refusing it: the
    // module's file may hold part of the new one.
    bool UploadMayBeIncomplete() const { return FUploadMayBeIncomplete; }
    std::int32_t ConfigFormatVersion() const { return FConfigFormatVersion; }
    void SetConfigFormatVersion(std::int32_t version) { SetIntegerLocked(version, FConfigFormatVersion); }
    QObject* Owner() const { return FOwner; }
    TUnitBase* Unit() const { return FUnit; }
    TUnitBase* SourceUnit() const { return FSourceUnit; }
    TProgrammingController* Controller() const { return FController; }
    const TLoginParams& LoginParams() const { return FLoginParams; }

    // ---- receiving telnet text ----
    // Text of the thread's own telnet client, posted as message 5000; other clients' text is dropped.
    void TelnetDataReceived(const TelnetClient* client, const QString& text);
    // Text a blocking client's owner hands in.
    void TelnetTextReceived(const QString& text);

    // ---- building blocks of the sequences (worker thread) ----
    void TelnetLogin();
    // The caller ends the line with "\r". Completion shows as command state 2; a command that does not
    // complete leaves the answer as it was.
    void SendCommand(const QString& commandLine, QString& answer, bool strict);
    // True when the reset is under way, or counts as sent after the connection closed.
    bool ResetDevice(const QString& command = {});
    bool FtpGet(bool connect, bool close);
    bool FtpPut(bool connect, bool close);
    void FtpClose();
    bool FtpIsConnected() const;
    bool TelnetIsConnected() const;
    void TelnetClose();
    // Sets the pair the FTP login uses (the telnet login's by default).
    void SetFtpLogin(const QString& userName, const QString& password);
    // Transfers then use the stream only.
    void ClearFtpLocalFile() { FLoginParams.LocalFile.clear(); }
    // NextStep (4, "User abort") when terminated; whether it was.
    bool CheckAbort();
    // Terminates the thread, unless the module is taking an upload: the thread then ends once the store
    // has ended, so that the program never cuts the module's file itself. False when it waits for that.
    bool CancelAfterStore();
    // NextStep (5, "Telnet Connection Lost") when the connection is not open; whether it was lost.
    bool CheckTelnetLost();
    static bool IsCommandNotFound(const QString& command, const QString& answer);
    // The two steps of modes 2 and 3, run in the owner's thread; their exceptions come back.
    void RunDeviceCheckStep();
    void RunFileStep();

    // ---- steps run in the owner's thread ----
    void CheckDeviceForRead();
    void CheckDeviceForWrite();
    void ParseConfigurationInMainThread();
    void MergeConfigurationInMainThread();
    void TakeStreamSize();

Q_SIGNALS:
    // Bytes moved by the running FTP transfer; queued to receivers in the owner's thread.
    void FtpProgress(qint64 position);

protected:
    void Execute() override;
    // The sequences of modes 2 and 3; nothing here.
    virtual void ReadConfiguration() {}
    virtual void WriteConfiguration() {}

    // The unit's reading of the downloaded text and its merge into it, which replaces the stream's text;
    // false ends the transfer.
    virtual bool ParseDownloadedConfiguration(TUnit& unit, const TXMLConfigFormat& format);
    virtual bool MergeIntoDownloadedConfiguration(TUnit& unit, const TXMLConfigFormat& format);

    void SetLoginState(TLoginState state);
    void SetFtpState(TFtpState state);
    void SetCommandState(TCommandState state);
    TDeviceInfoRec& DeviceInfo() { return FDeviceInfo; }
    TTelnetResponseObject& Buffer() { return *FBuffer; }
    QIODevice* Stream() const { return FStream; }

private:
    void InitTransfer(TCommsMode mode, QObject* owner, TProgrammingController* controller, TUnitBase* unit,
                      QIODevice* stream, const QString& remoteFile, const TLoginParams& params);
    void CopyLoginParams(const TLoginParams& params);
    void CreateReceiver();
    void CreateClients();
    void FreeClients();

    // Processes the worker's events for at most the time; returns early when a client signals.
    void PollEvents(int ms);
    void PostText(const QString& text);
    bool DrainQueue();
    void DrainAndClear();
    bool WaitForData(int timeoutMs);
    // Waits for text until the condition holds; false when the wait ended without it (the reply time-out
    // after the last text among the reasons).
    bool WaitForText(const std::function<bool()>& condition);
    // WaitForText in the login: a wait that runs out sets "Timed out" and the failure reason.
    bool WaitForLoginText(const std::function<bool()>& condition, const QString& awaited);
    void SetFailureReason(const QString& reason);
    void SendText(const QString& text);
    bool OpenTelnet();
    void ReopenTelnet();
    void LoginConversation();
    bool LoginAnswered();
    void StoreSuccessfulLogin();
    // Index of the shell prompt contained in the text, letter case ignored; -1 when none.
    int ShellPromptIn(const QString& text) const;
    // One poll of a command in state 3 or 4 (see SendCommand).
    bool CommandCompleted(bool received, bool strict);
    void CompleteCommand(QString& answer);
    bool IsResetSentOnClose(const QString& command) const;

    void ClearFtpResult();
    void FtpRequestDone();
    // Closes after a transfer request, keeping its reply as the last one.
    void FtpCloseKeepingReply();
    // Fewer bytes came than the size reply announced; the reply text then says so.
    // A file for memory (a module configuration) whose announced size is over the limit: the failure set.
    bool IsRemoteFileOverLimit();
    bool IsRetrievedFileShort();
    // False when the request did not complete: the thread was terminated, the connection closed or the
    // reply time-out ran out without a reply or data; the last reply text then says which.
    bool WaitForFtpReply(bool whileConnected, const QString& awaited);
    void SetFtpFailure(const QString& text);
    void FtpConnect();
    bool FtpGetSteps(bool connect, bool close);
    bool FtpPutSteps(bool connect, bool close);
    void ReportFtpException(const std::exception& e, bool close);
    bool IsFtpReplyOk() const;
    void FormatForStep(TXMLConfigFormat& format) const;
    // The whole transfer stream, and its replacement (positioned at its start).
    QByteArray StreamText() const;
    void ReplaceStreamText(const QByteArray& text);

    bool FNewUnit = false;
    std::int32_t FConfigFormatVersion = 0;
    TDeviceInfoRec FDeviceInfo;
    QObject* FOwner = nullptr;
    TLoginParams FLoginParams;
    std::unique_ptr<TLoginList> FLoginList;
    TCommsMode FMode = cmFtpTransfer;
    TFtpDirection FFtpDirection = fdGet;
    TCommsEvent FOnLoginDone;
    TCommsEvent FOnFtpState;
    TCommsEvent FOnLoginState;
    TGuiStep FDeviceCheckStep = nullptr;
    TGuiStep FFileStep = nullptr;
    std::unique_ptr<TCircularMessageQueueCS> FQueue;
    std::unique_ptr<TTelnetResponseObject> FBuffer;
    QString FSuccessfulUserName;
    QString FSuccessfulPassword;
    bool FLoginSucceeded = false;
    bool FParseStarted = false;
    QList<TRefusedStoredValue> FRefusedValues;
    QString FConfigVersionStamp;
    int FReplyTimeoutMs = DefaultReplyTimeoutMs;
    QString FFailureReason;
    bool FUploadMayBeIncomplete = false;
    std::unique_ptr<TelnetClient> FTelnet;
    std::unique_ptr<FtpClient> FFtp;
    bool FTelnetFailed = false;
    QString FFtpUserName;
    QString FFtpPassword;
    std::uint8_t FFtpState = fsIdle;
    std::uint8_t FLoginState = lsIdle;
    std::uint8_t FCommandState = csIdle;
    std::int32_t FRemoteFileSize = -1;
    std::int64_t FStreamSize = -1;
    QIODevice* FStream = nullptr;
    std::unique_ptr<QIODevice> FLocalFile;
    TUnitBase* FUnit = nullptr;
    TUnitBase* FSourceUnit = nullptr;
    bool FResetResult = false;
    bool FResetSent = false;
    int FFtpReplyCode = -1;
    int FFtpError = -1;
    QString FLastFtpReplyText;
    TProgrammingController* FController = nullptr;
    // The worker's event loop while it polls; quit when a client signals.
    QEventLoop* FPollLoop = nullptr;
    // 1 while an upload runs, 2 when a cancel waits for its end.
    std::atomic<int> FStoreState{0};
};

TCommsThread* AsCommsThread(TObject* object);

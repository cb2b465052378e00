// The telnet command state machine: logs in to a module's shell and runs one command at a time.
// TTerminalCmdStateObject works over the seam TTerminalConnection, which TTelnetClientConnection
// implements with an event-driven TelnetClient (tests put their own); TTelnetCommandList holds the
// commands by the state that sends them.
#pragma once

#include "comms/StateObjectBase.h"
#include "comms/TelnetResponseObject.h"
#include "foundation/CommonTypesAndConstants.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TLoginList;
class TelnetClient;

// What the machine needs of a telnet connection. Received text reaches the machine through its owner.
class TTerminalConnection {
public:
    virtual ~TTerminalConnection() = default;
    virtual bool IsOpen() const = 0;
    // Starts opening; the connection may come up later.
    virtual void Open() = 0;
    // An open started since the last Close has failed.
    virtual bool OpenFailed() const = 0;
    virtual void Close() = 0;
    virtual void Send(const QString& text) = 0;
};

// A TelnetClient used event-driven in the GUI thread, with the address it opens.
class TTelnetClientConnection : public TTerminalConnection {
public:
    explicit TTelnetClientConnection(TelnetClient& client);
    ~TTelnetClientConnection() override;
    TTelnetClientConnection(const TTelnetClientConnection&) = delete;
    TTelnetClientConnection& operator=(const TTelnetClientConnection&) = delete;
    void SetHost(const QString& host) { FHost = host; }
    void SetPort(std::uint16_t port) { FPort = port; }
    QString Host() const { return FHost; }
    std::uint16_t Port() const { return FPort; }
    bool IsOpen() const override;
    void Open() override;
    bool OpenFailed() const override { return FFailed; }
    void Close() override;
    void Send(const QString& text) override;
    TelnetClient& Client() const { return FClient; }

private:
    TelnetClient& FClient;
    QString FHost;
    std::uint16_t FPort = 23;
    bool FFailed = false;
    QMetaObject::Connection FFailedConnection;
};

struct TTelnetCommandResponseRecord {
    std::int32_t Id = 0;
    QString Command;
    QString Terminator = QStringLiteral("\r");
    TStringArray Answers1;
    TStringArray Answers2;
    std::int32_t TimeoutMs = 0;
    QString Reply;
    bool WaitForTrailingPrompt = false;
    std::int32_t NextState = -1;
    std::int32_t ErrorState = -1;
    std::int32_t AltState = -1;
};

// Commands keyed by the state in which they are sent, sorted by that state.
class TTelnetCommandList {
public:
    void Add(int id, const QString& command, const TStringArray& answers1, const TStringArray& answers2,
             int nextState, int altState, int errorState, int timeoutMs, bool waitForTrailingPrompt);
    void Clear() { FCommands.clear(); }
    bool Find(int id, int& index) const;
    const TTelnetCommandResponseRecord& At(int index) const { return FCommands[index]; }
    int Count() const { return static_cast<int>(FCommands.size()); }
    int GetNextState(int id) const;
    int GetAltState(int id) const;
    int GetErrorState(int id) const;

private:
    const TTelnetCommandResponseRecord* Record(int id) const;
    std::vector<TTelnetCommandResponseRecord> FCommands;
};

class TTerminalCmdStateObject : public TStateObjectBase {
public:
    enum TTerminalState {
        tsInit = 0,
        tsConnecting = 1,
        tsConnected = 2,
        tsWaitLogin = 3,
        tsDisconnectAfterLogin = 4,
        tsWaitPassword = 5,
        tsWaitLoginResponse = 6,
        tsReady = 7,
        tsWaiting = 8,
        tsWaiting2 = 9,
        tsNoMorePasswords = 11,
        tsNoConnection = 12,
        tsCancelled = 13,
        tsError = 14,
        tsTimedOut = 15,
        tsFinished = 16,
    };
    enum TTerminalSignal {
        sgStart = 0,
        sgStep = 1,
        sgResume = 2,
        sgCancel = 3,
        sgBackToConnected = 4,
        sgConnectionLost = 6,
        sgData = 8,
    };
    using TDataEvent =
        std::function<void(TTerminalCmdStateObject& machine, QObject* sender, const QString& text)>;
    using TRequestEvent = std::function<void(QObject* sender, const QString& text)>;

    explicit TTerminalCmdStateObject(QObject* owner = nullptr, TMonotonicClock clock = SteadyClock());
    ~TTerminalCmdStateObject() override;

    void BuildStates() override;
    using TStateObjectBase::Signal;
    // Signal 8 is ignored here: received text comes only through DataReceived.
    void Signal(QObject* sender, int signal) override;
    void Step(QObject* sender) override;
    virtual void DataReceived(QObject* sender, const QString& text);

    void SetTelnetConnection(TTerminalConnection* connection) { FTelnet = connection; }
    TTerminalConnection* TelnetConnection() const { return FTelnet; }
    // Raises "Telnet Not Ready" outside "Ready". Text goes out unchanged.
    void SendCommand(const QString& text, bool waitForTrailingPrompt);
    void Resend();
    void Connect();
    void Cancel();
    void Finish();

    TTelnetResponseObject& Response() { return FResponse; }
    const TTelnetResponseObject& Response() const { return FResponse; }
    TLoginList& Logins() { return *FLogins; }
    QString LastCommand() const { return FLastCommand; }
    void SetLastCommand(const QString& command) { FLastCommand = command; }
    bool WaitForTrailingPrompt() const { return FWaitForTrailingPrompt; }
    void SetWaitForTrailingPrompt(bool wait) { FWaitForTrailingPrompt = wait; }

    TDataEvent OnData;
    TRequestEvent OnConnectRequest;
    TRequestEvent OnCancelRequest;

private:
    void HandleData(const QString& text);
    void HandleLoginResponse();
    void HandleCommandAnswer();
    void HandlePassword();
    // Index of the first shell prompt the text contains, letter case ignored; -1 when none.
    int ShellPromptIn(const QString& text) const;
    void SendUserName();
    void SendLine(const QString& text, int nextState);
    // Asks for a login word; false on cancel, which ends in "No more passwords".
    bool AskLogin(const QString& prompt, QString& value);
    void AddCancel(int state);
    void AddWaitSet(int state);
    void AddDataHandler(int state);
    // Text kept while connecting may hold the login prompt already.
    void EnterWaitLogin();

    TTerminalConnection* FTelnet = nullptr;
    TTelnetResponseObject FResponse;
    std::unique_ptr<TLoginList> FLogins;
    QString FLastCommand;
    bool FWaitForTrailingPrompt = false;
};

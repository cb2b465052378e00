// Blocking connections to a module, run in the GUI thread: TEthernetBaseConnection, Td8TelnetConnection and
// TD8FTPConnection. Their waits process the application's events, so windows stay alive meanwhile.
#pragma once

#include "comms/FtpClient.h"
#include "comms/TelnetClient.h"
#include "foundation/Exceptions.h"
#include "platform/ClassRef.h"
#include "project/DeviceInfoRec.h"
#include "project/IOCommon.h"

#include <QIODevice>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TConnectionHistory;
class TUnitBase;

// Model names of the modules a telnet connection accepts without asking.
inline const QStringList KnownDeviceModels{QStringLiteral("638R-2"), QStringLiteral("427H-2")};
// The traffic monitor's levels, by number.
inline const std::array<QString, 3> MonitorLevelNames{QStringLiteral("none"), QStringLiteral("message"),
                                                      QStringLiteral("detail")};

// The program-wide lock of every telnet connection's received text; nullptr outside a TCommsLockScope.
QReadWriteLock* CommsLock();

// Makes CommsLock for as long as it lives.
class TCommsLockScope {
public:
    TCommsLockScope();
    ~TCommsLockScope();
    TCommsLockScope(const TCommsLockScope&) = delete;
    TCommsLockScope& operator=(const TCommsLockScope&) = delete;

private:
    std::unique_ptr<QReadWriteLock> FLock;
};

// Result codes of Open and OpenAs.
enum TOpenResult : int { orConnected = 0, orNoConnection = 1, orBadLogin = 2, orUnknownDevice = 3 };
// Result codes of WaitFor and RunCommand.
enum TWaitResult : int {
    wrSuccess = 1,
    wrFirstOther = 2,
    wrSecondOther = 3,
    wrRetriesUsed = 4,
    wrTimeout = 5,
    wrConnectionLost = 6
};

// The logins to try and the port probe of a connection to one unit's module. Free a connection with
// DeleteLater (TConnectionPtr does): a window may close while a wait of its connection runs.
class TEthernetBaseConnection : public QObject, public TObject {
    T_DECLARE_CLASS(TEthernetBaseConnection)
public:
    // Without a unit there are no logins to try.
    explicit TEthernetBaseConnection(TUnitBase* unit);
    ~TEthernetBaseConnection() override;

    virtual bool Login(const QString& userName, const QString& password) = 0;
    virtual void Connect() {}
    // True when a TCP connection to the port opens within ProbeTimeout; events are processed meanwhile, so
    // Cancel ends it. A failure notes its cause.
    virtual bool ProbePort(const QString& host, std::uint16_t port);
    virtual int Open(bool ask) = 0;
    virtual int OpenAs(const QString& userName, const QString& password, bool ask) = 0;
    virtual void Disconnect() {}
    virtual bool IsConnected() const { return false; }

    bool LoginWithKnownPasswords(bool ask);
    bool LoginAs(const QString& userName, const QString& password);

    TUnitBase* Unit() const { return FUnit; }
    QString Host;
    // Default from the developer INI ("TelnetPort", "FtpPort"), else 23 and 21.
    std::uint16_t TelnetPort;
    std::uint16_t FtpPort;
    QStringList Logins;
    int ProbeTimeout = 10000;
    TDeviceInfoRec Info;

    // Appends the entry unless the same text, letter case ignored, is there already.
    void AddLogin(const QString& login);
    // Why the last open failed, in the user's words ("No answer from 127.0.0.1:23 (connection refused)",
    // "The module did not answer (login prompt)"); empty after a success, a refused login or a refusal.
    const QString& FailureReason() const { return FFailureReason; }
    // Ends the running open or wait at once (from an event the wait processes): the connection closes and
    // the open answers orNoConnection. The next open starts afresh.
    void Cancel();
    bool Cancelled() const { return FCancelled; }
    // deleteLater() now, or once the event processing of the connection's running operation has ended.
    void DeleteLater();

protected:
    // Marks an operation that processes events; DeleteLater waits for the outermost one to end.
    class TProcessingScope {
    public:
        explicit TProcessingScope(TEthernetBaseConnection& connection);
        ~TProcessingScope();
        TProcessingScope(const TProcessingScope&) = delete;
        TProcessingScope& operator=(const TProcessingScope&) = delete;

    private:
        TEthernetBaseConnection& FConnection;
    };

    // Processes the application's pending events.
    void ProcessMessages();
    // The unit's connection history; nullptr without a unit.
    TConnectionHistory* History() const;
    // "LoginTimeout" of the unit type's settings section, else 5000.
    int LoginTimeout() const;
    // Stores the password as the one that last worked, when there is a unit.
    void StorePasswordLastSuccessful(const QString& password);
    // Runs an open attempt: a missing login prompt disconnects and propagates, another failure gives
    // orNoConnection; anything but orConnected leaves the connection closed. A cancelled attempt answers
    // orNoConnection.
    int GuardedOpen(const std::function<int()>& attempt);
    // The first cause of a failing open is kept.
    void NoteFailure(const QString& reason);

private:
    TUnitBase* FUnit;
    QString FFailureReason;
    bool FCancelled = false;
    int FProcessingDepth = 0;
    bool FDeletePending = false;
};

TEthernetBaseConnection* AsEthernetBaseConnection(TObject* object);

// Frees a connection with DeleteLater.
struct TConnectionDeleter {
    void operator()(TEthernetBaseConnection* connection) const;
};
template <class T> using TConnectionPtr = std::unique_ptr<T, TConnectionDeleter>;
template <class T> TConnectionPtr<T> MakeConnection(TUnitBase* unit) {
    return TConnectionPtr<T>(new T(unit));
}

// Set while no command runs; a wait for it answers at once or after the time, since nothing else in the
// thread can set it meanwhile.
class TNotBusyEvent {
public:
    bool WaitFor(int timeoutMs) const;
    void Set() { FSet = true; }
    void Reset() { FSet = false; }
    bool IsSet() const { return FSet; }

private:
    bool FSet = true;
};

// The module's telnet shell: login, identity, commands, registers and the traffic monitor.
class Td8TelnetConnection : public TEthernetBaseConnection {
    T_DECLARE_CLASS(Td8TelnetConnection)
public:
    // Sender: the telnet client; every piece of text as it arrives.
    using TReceivedEvent = std::function<void(QObject* sender, const QString& text)>;

    explicit Td8TelnetConnection(TUnitBase* unit);
    ~Td8TelnetConnection() override;

    bool Login(const QString& userName, const QString& password) override;
    void Connect() override;
    int Open(bool ask) override;
    int OpenAs(const QString& userName, const QString& password, bool ask) override;
    void Disconnect() override;
    bool IsConnected() const override;

    int RunCommand(const QString& command, const QStringList& success, const QStringList& firstOther,
                   const QStringList& secondOther, int timeoutMs, int retries, bool removeEcho);
    int WaitFor(const QStringList& success, const QStringList& firstOther, const QStringList& secondOther,
                int timeoutMs);
    void Send(const QString& text);
    void SendKey(QChar key);
    bool CheckPrompt();
    QString GetReceived() const;
    int GetReceivedLength() const;
    void SetReceived(const QString& text);
    void ClearReceived();
    bool ReadDeviceInfo();
    int RegRead(int address, int count, TRegReadValueStateArray& values);
    int IoWrite(const QString& ioName, int index, const QList<double>& values);
    // Directions: bit 1 transmit, bit 2 receive; level 0 to 2. 1 unless the module rejected a command or
    // the connection was lost (0), which MonitorRefusal then tells.
    int StartMonitor(int directions, int level);
    const QString& MonitorRefusal() const { return FMonitorRefusal; }
    int IsMonitoring();
    // The factor of every command time-out and of the monitor's pauses: 1 in the program, less in tests.
    static void SetCommandTimeScale(double scale);
    // Through an FTP connection to the same module.
    bool GetFile(const QString& remoteName, QIODevice& stream);

    TReceivedEvent OnReceived;
    QString LoginPassword;

    TelnetClient& Telnet() { return FTelnet; }
    std::uint8_t Monitoring() const { return FMonitoring; }

private:
    int OpenWith(const std::function<bool()>& login, bool ask);
    bool WaitForLoginPrompt(int timeoutMs);
    bool AcceptModel(bool ask);
    void ReadItem(const QString& command, QString& field);
    // The text after the echoed command up to the last character; false when it failed (not found,
    // "Failed" or "Usage" in it).
    bool CommandAnswer(const QString& command, QString& answer) const;
    // Keeps the first monitor command that failed, with the module's answer.
    void NoteMonitorAnswer(const QString& command, int result);
    void TelnetDataAvailable();
    void TelnetDisconnected();

    TelnetClient FTelnet;
    QString FReceived;
    int FReceivedLength = 0;
    std::uint8_t FMonitoring = 0;
    QString FMonitorRefusal;
    TNotBusyEvent FNotBusy;
};

Td8TelnetConnection* Asd8TelnetConnection(TObject* object);

// The module's FTP service: its greeting and a file.
class TD8FTPConnection : public TEthernetBaseConnection {
    T_DECLARE_CLASS(TD8FTPConnection)
public:
    explicit TD8FTPConnection(TUnitBase* unit);

    bool Login(const QString& userName, const QString& password) override;
    int Open(bool ask) override;
    int OpenAs(const QString& userName, const QString& password, bool ask) override;
    void Disconnect() override;
    bool IsConnected() const override;

    bool GetFile(const QString& remoteName, QIODevice& stream);
    void ParseGreeting(const QString& banner);

    QStringList GreetingLines;
    // Every request ends after this time.
    int RequestTimeout = 10000;

private:
    int OpenWith(const std::function<bool()>& login, bool ask);
    // Runs the started request to its end, processing events between steps; false on time-out.
    bool RunRequest();

    FtpClient FFTP;
    QString FLoginPassword;
};

TD8FTPConnection* AsD8FTPConnection(TObject* object);

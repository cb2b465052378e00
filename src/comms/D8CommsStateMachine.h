// The D8 communications machine and its device identity machine, stepped from the GUI thread.
#pragma once

#include "comms/FtpStateObject.h"
#include "comms/StateObjectBase.h"
#include "comms/TerminalCmdStateObject.h"
#include "project/DeviceInfoRec.h"

#include <cstdint>
#include <memory>

// The base of a device family's communications machine: the operation a start runs.
class TUnitCommsStateMachine : public TStateObjectBase {
public:
    using TStateObjectBase::TStateObjectBase;
    // Only notes the request. A run under way keeps its own Operation() until the next start takes
    // the new value over, so this may be called at any point in a run.
    void SetOperation(std::uint8_t operation) { FRequestedOperation = operation; }
    std::uint8_t RequestedOperation() const { return FRequestedOperation; }
    std::uint8_t Operation() const { return FOperation; }

protected:
    void TakeOperation() { FOperation = FRequestedOperation; }

private:
    std::uint8_t FRequestedOperation = 0;
    std::uint8_t FOperation = 0;
};

// Reads the module's identity with a fixed series of "cfg read" queries over the telnet machine.
class TD8TelnetDeviceInfoStateMachine : public TStateObjectBase {
public:
    // The numbers identify states and say nothing of the order in which they are visited; that
    // comes from the command table in BuildStates.
    enum TInfoState {
        isInit = 0,
        isNoComms = 1,
        isProductName = 2,
        isLegacy = 3,
        isUnrecognised = 4,
        isProductType = 5,
        isProductTypeError = 6,
        isMajorVersion = 7,
        isMajorVersionError = 8,
        isMinorVersion = 9,
        isMinorVersionError = 10,
        isModelName = 11,
        isDeviceName = 12,
        isCfgVersion = 17,
        isSystemAddress = 18,
        isIPAddress = 19,
        isIPNetMask = 20,
        isDone = 21,
    };
    // Progress inside one query state. EnterQuery sets it back to qsNotStarted for each new query,
    // and StepQuery moves it on.
    enum TQueryStep : std::uint8_t {
        qsNotStarted = 0,
        qsLoaded = 1,
        qsSent = 2,
        qsAnswered = 3,
        qsNoCommand = 4,
        qsFailed = 5,
    };
    explicit TD8TelnetDeviceInfoStateMachine(QObject* owner = nullptr, TMonotonicClock clock = SteadyClock());
    void BuildStates() override;

    // The terminal is borrowed and must outlive its use here. It has to be set before the first
    // query state is entered, or the machine ends in isNoComms.
    void SetTerminal(TTerminalCmdStateObject* terminal) { FTerminal = terminal; }
    // Takes effect when the table is built.
    void SetQueryTimeoutMs(int ms) { FQueryTimeoutMs = ms; }
    int QueryTimeoutMs() const { return FQueryTimeoutMs; }
    std::uint8_t QueryStep() const { return FQueryStep; }
    // Filled one field at a time as answers arrive, so it is complete only once the state is
    // isDone. After an early end it holds just the answers received up to then.
    const TDeviceInfoRec& Info() const { return FInfo; }
    const TTelnetCommandList& Commands() const { return FCommands; }
    // A query state whose time-out has passed.
    bool QueryTimedOut() const;

private:
    void AddQuery(int state, const QString& name);
    void EnterQuery(int previous);
    void StepQuery();
    void StoreAnswer();
    QString* AnswerField(int state);

    TDeviceInfoRec FInfo;
    std::uint8_t FQueryStep = qsNotStarted;
    TTelnetCommandList FCommands;
    TTerminalCmdStateObject* FTerminal = nullptr;
    // Milliseconds allowed to each query state, not to the series as a whole.
    int FQueryTimeoutMs = 10000;
};

// A whole developer conversation with a D8 module: login, identity, change-over offer, then the FTP half.
class TD8CommsStateMachine : public TUnitCommsStateMachine {
public:
    // Operations 1 and 2 normally pass through dsOpening, dsIdentifying, dsIdentified, dsFtpOpen,
    // dsReadingFile and dsProcessingFile to dsFinished. A module in legacy mode goes from
    // dsIdentifying through dsCheckingChangeOver, dsChangeOverQuestion and dsChangeOver before it
    // joins that path at dsIdentified.
    enum TD8State {
        dsInit = 0,
        dsOpening = 1,
        dsFailedToConnect = 2,
        dsIdentifying = 3,
        dsUnknownDevice = 5,
        dsCheckingChangeOver = 6,
        dsChangeOverQuestion = 7,
        dsLegacyNoTool = 8,
        dsChangeOverFailed = 9,
        dsChangeOver = 10,
        dsInfoError = 11,
        dsIdentified = 12,
        dsFtpOpen = 13,
        dsReadingFile = 14,
        dsProcessingFile = 15,
        dsWritingFile = 16,
        dsFtpClose = 17,
        dsResetting = 18,
        dsAborted = 19,
        dsRestart = 20,
        dsClosing = 21,
        dsFinished = 22,
    };
    // dgNext is the regular push that Step sends. dgConfirm and dgCancel answer the change-over
    // question, dgCancel also stops the opening, and dgAcknowledge leaves an error or aborted
    // state for a restart.
    enum TD8Signal {
        dgStart = 0,
        dgAcknowledge = 1,
        dgNext = 2,
        dgConfirm = 3,
        dgCancel = 4,
        dgRetry = 5,
    };
    explicit TD8CommsStateMachine(QObject* owner = nullptr, TMonotonicClock clock = SteadyClock());
    ~TD8CommsStateMachine() override;

    void BuildStates() override;
    void Reset() override;
    void Step(QObject* sender) override;
    void Start(QObject* sender) override;
    void DataReceived(QObject* sender, const QString& text);

    // The references point to machines owned by this object and are valid only as long as it
    // lives.
    TTerminalCmdStateObject& Terminal() { return *FTerminal; }
    TD8TelnetDeviceInfoStateMachine& DeviceInfo() { return *FDeviceInfo; }
    TFtpStateObject& FtpMachine() { return *FFtpMachine; }
    // Set when the probe did not report the tool missing; whether the change then succeeded is
    // told by ChangeOverDone.
    bool ChangeOverSupported() const { return FChangeOverSupported; }
    bool ChangeOverDone() const { return FChangeOverDone; }
    // True when the module announced its shutdown or, after the time-out, when the reply at least
    // began with the reset command.
    bool ResetConfirmed() const { return FResetConfirmed; }

private:
    using TStep = void (TD8CommsStateMachine::*)();
    void AddStep(int state, TStep step);
    void AddEnter(int state, const QString& name, TStep enter);
    bool TerminalReady() const;
    QString Answer() const;
    void Begin();
    void StepOpen();
    void StepIdentify();
    void ProbeChangeOver();
    void StepProbe();
    void ChangeOver();
    void StepChangeOver();
    void StepIdentified();
    void OpenFtp();
    void StepFtpOpen();
    void ReadFile();
    void StepReadFile();
    void ResetModule();
    void StepReset();
    void Restart();
    void CloseTerminal();

    std::unique_ptr<TFtpStateObject> FFtpMachine;
    // Declared before FDeviceInfo, which holds a plain pointer to it. Members are destroyed in
    // reverse order, so the pointer's user goes first.
    std::unique_ptr<TTerminalCmdStateObject> FTerminal;
    std::unique_ptr<TD8TelnetDeviceInfoStateMachine> FDeviceInfo;
    bool FChangeOverSupported = false;
    bool FChangeOverDone = false;
    bool FResetConfirmed = false;
};

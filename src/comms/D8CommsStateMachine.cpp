/*
 * Runs the conversation with a D8 module as two table-built state machines, the outer one leading
 * a telnet terminal machine, an identity machine and an FTP machine. Each dgNext signal runs the
 * step handler of the current state, which looks at a sub-machine, pushes it on or moves the outer
 * machine to its next state. Received text goes to the terminal first and then causes such a step.
 * The identity machine sends its queries through the same terminal, so the two share its state and
 * its last response. A start fixes the operation for the run, and a restart closes the connection
 * and resets all the machines before it starts again.
 */
#include "comms/D8CommsStateMachine.h"

#include "platform/UiServices.h"

TD8TelnetDeviceInfoStateMachine::TD8TelnetDeviceInfoStateMachine(QObject* owner, TMonotonicClock clock)
    : TStateObjectBase(owner, std::move(clock)) {}

// Gives each query state the same entry and step handlers. What differs between queries is looked
// up by State(): the command and the follow-up states in FCommands, the target field in
// AnswerField. Signal 2 is the one StepIdentify sends to push a query on.
void TD8TelnetDeviceInfoStateMachine::AddQuery(int state, const QString& name) {
    AddState(state, name, FQueryTimeoutMs, [this](TStateObjectBase&, int previous) { EnterQuery(previous); });
    AddTransitionMethod(state, 2, [this](TStateObjectBase&, QObject*, int, const QString&) { StepQuery(); });
}

void TD8TelnetDeviceInfoStateMachine::BuildStates() {
    ClearStates();
    AddState(isInit, QStringLiteral("Init"), 0);
    // Signal 0 comes from StepIdentify when it finds this machine still in Init.
    AddTransition(isInit, 0, isModelName);
    AddState(isNoComms, QStringLiteral("Internal Error: No comms object"), 0);
    AddQuery(isProductName, QStringLiteral("Product Name"));
    AddState(isLegacy, QStringLiteral("Device is in legacy mode."), 0);
    AddState(isUnrecognised, QStringLiteral("Unrecognised product."), 0);
    AddQuery(isProductType, QStringLiteral("Product Type"));
    AddState(isProductTypeError, QStringLiteral("Error - Product Type"), 0);
    AddQuery(isMajorVersion, QStringLiteral("Config Major Ver"));
    AddState(isMajorVersionError, QStringLiteral("Error - configuration major version number"), 0);
    AddQuery(isMinorVersion, QStringLiteral("Config Minor Ver"));
    AddState(isMinorVersionError, QStringLiteral("Error - configuration major version number"), 0);
    AddQuery(isModelName, QStringLiteral("Model name"));
    AddQuery(isDeviceName, QStringLiteral("Device name"));
    AddQuery(isCfgVersion, QStringLiteral("Configuration Version"));
    AddQuery(isSystemAddress, QStringLiteral("System Address"));
    AddQuery(isIPAddress, QStringLiteral("IP Address"));
    AddQuery(isIPNetMask, QStringLiteral("IP Net Mask"));
    // Done is given the query time-out too, but QueryTimedOut leaves it out, so a finished
    // identification can't turn into an error by waiting.
    AddState(isDone, QStringLiteral("Done"), FQueryTimeoutMs);

    // The Next links, not the order of the rows or the state numbers, set the order of the
    // queries: model name, product type, product name, major and minor version, device name,
    // system address, IP address, configuration version, done. A -1 means there is no such
    // follow-up state.
    const struct {
        int Id;
        const char* Command;
        int Next;
        int Alt;
        int Error;
        bool Wait;
    } commands[] = {
        {isModelName, "cfg read D8Config.webpage.MODEL_NAME", isProductType, -1, -1, false},
        {isProductType, "cfg read D8Config.Configuration.Type", isProductName, isProductTypeError,
         isProductTypeError, false},
        {isProductName, "cfg read D8Config.identification.ProductName", isMajorVersion, isLegacy,
         isUnrecognised, false},
        {isMajorVersion, "cfg read D8Config.Configuration.Version_major", isMinorVersion, -1,
         isMajorVersionError, false},
        {isMinorVersion, "cfg read D8Config.Configuration.Version_minor", isDeviceName, -1,
         isMinorVersionError, false},
        {isDeviceName, "cfg read D8Config.identification.DeviceName", isSystemAddress, -1, -1, false},
        {isSystemAddress, "cfg read D8Config.networking.er0.SystemAddress", isIPAddress, -1, -1, false},
        {isIPAddress, "cfg read D8Config.networking.er0.IP_Address", isCfgVersion, -1, -1, false},
        {isCfgVersion, "cfg read D8Config.identification.CfgVersion", isDone, -1, -1, true},
    };
    FCommands.Clear();
    for (const auto& c : commands)
        FCommands.Add(c.Id, QString::fromLatin1(c.Command), {}, {}, c.Next, c.Alt, c.Error, FQueryTimeoutMs,
                      c.Wait);
    SetBuilt();
}

// Only a state with a row in FCommands can time out here, so the error and legacy end states are
// never reported as an unanswered query. Find needs the index argument, but its value isn't used.
bool TD8TelnetDeviceInfoStateMachine::QueryTimedOut() const {
    int index = 0;
    return State() != isDone && FCommands.Find(State(), index) && TimedOut();
}

void TD8TelnetDeviceInfoStateMachine::EnterQuery(int previous) {
    // Without a terminal no query can be sent, so the machine leaves the query state at once.
    if (!FTerminal) {
        GotoState(isNoComms);
        return;
    }
    // Entering the state it is already in must keep the progress made: StoreAnswer goes to the
    // current state when there is no follow-up, and setting the step back would send the same
    // query again.
    if (previous == State())
        return;
    FTerminal->SetTimeout(FQueryTimeoutMs);
    FQueryStep = qsNotStarted;
}

// Takes one query through load, send and answer. Loading and sending happen in the same call,
// while the answer is picked up by a later one. After qsFailed further calls do nothing, so the
// state stays put until QueryTimedOut makes the outer machine give up.
void TD8TelnetDeviceInfoStateMachine::StepQuery() {
    if (!FTerminal)
        return;
    if (FQueryStep == qsNotStarted) {
        int index = 0;
        if (FCommands.Find(State(), index)) {
            const auto& command = FCommands.At(index);
            // Resend takes no text, so the full line with its terminator has to be set on the
            // terminal beforehand.
            FTerminal->SetLastCommand(command.Command + command.Terminator);
            FTerminal->SetWaitForTrailingPrompt(command.WaitForTrailingPrompt);
            FQueryStep = qsLoaded;
        } else {
            FQueryStep = qsNoCommand;
        }
    }
    if (FQueryStep == qsLoaded) {
        // A command goes out only on a terminal that is ready. A busy one fails the query instead
        // of delaying it.
        if (FTerminal->State() == TTerminalCmdStateObject::tsReady) {
            FTerminal->Resend();
            FQueryStep = qsSent;
        } else {
            FQueryStep = qsFailed;
        }
        // State() is unchanged here and only the query step has moved, so listeners have to be
        // told explicitly. The return leaves the reply to a later step; otherwise the switch below
        // would judge the terminal in the same call that sent the command.
        NotifyStateChange();
        return;
    }
    if (FQueryStep != qsSent)
        return;
    switch (FTerminal->State()) {
    // After a send, a ready terminal means that the reply is complete.
    case TTerminalCmdStateObject::tsReady:
        FQueryStep = qsAnswered;
        StoreAnswer();
        break;
    case TTerminalCmdStateObject::tsWaiting:
        NotifyStateChange();
        break;
    // Still waiting, but unlike tsWaiting this is not passed on to listeners.
    case TTerminalCmdStateObject::tsWaiting2:
        break;
    default:
        FQueryStep = qsFailed;
        NotifyStateChange();
        break;
    }
}

// Maps a query state to the field of FInfo that takes its answer. Other states give null, which
// the caller has to test before writing.
QString* TD8TelnetDeviceInfoStateMachine::AnswerField(int state) {
    switch (state) {
    case isModelName:
        return &FInfo.ModelName;
    case isProductType:
        return &FInfo.ConfigTypeText;
    case isProductName:
        return &FInfo.ProductName;
    case isMajorVersion:
        return &FInfo.VersionMajorText;
    case isMinorVersion:
        return &FInfo.VersionMinorText;
    case isDeviceName:
        return &FInfo.DeviceName;
    case isSystemAddress:
        return &FInfo.SystemAddressText;
    case isIPAddress:
        return &FInfo.IPAddress;
    case isCfgVersion:
        return &FInfo.CfgVersion;
    case isIPNetMask:
        return &FInfo.IPNetmask;
    default:
        return nullptr;
    }
}

// Stores the answer before it is judged, so the info keeps the product name even of a module that
// turns out to be in legacy mode. With state isProductName, "D8M" leads to isMajorVersion and any
// other text to the alternative state, isLegacy.
void TD8TelnetDeviceInfoStateMachine::StoreAnswer() {
    const int state = State();
    const QString answer = FTerminal->Response().GetAnswer();
    if (QString* field = AnswerField(state))
        *field = answer;
    int next = FCommands.GetNextState(state);
    // The comparison is exact, case included: "D8" goes on to isProductName, while "d8" takes the
    // error state and ends as an unknown device.
    if (state == isProductType && answer != QLatin1String("D8"))
        next = FCommands.GetErrorState(state);
    else if (state == isProductName && answer != QLatin1String("D8M"))
        next = FCommands.GetAltState(state);
    // A negative number means no follow-up is listed, and -1 must not reach GotoState as a state.
    GotoState(next >= 0 ? next : state);
}

// The clock is copied, not moved, because the base and all three sub-machines need it and so
// measure their time-outs alike. The sub-machines get no QObject owner since the unique pointers
// own them.
TD8CommsStateMachine::TD8CommsStateMachine(QObject* owner, TMonotonicClock clock)
    : TUnitCommsStateMachine(owner, clock), FFtpMachine(std::make_unique<TFtpStateObject>(nullptr, clock)),
      FTerminal(std::make_unique<TTerminalCmdStateObject>(nullptr, clock)),
      FDeviceInfo(std::make_unique<TD8TelnetDeviceInfoStateMachine>(nullptr, clock)) {
    FDeviceInfo->SetTerminal(FTerminal.get());
    // Passes changes in the terminal and identity machines on as changes of this machine, so a
    // listener needs to watch only the outer one.
    const auto subMachineChanged = [this](TStateObjectBase&, int, int) { NotifyStateChange(); };
    FTerminal->OnStateChange = subMachineChanged;
    FDeviceInfo->OnStateChange = subMachineChanged;
}

TD8CommsStateMachine::~TD8CommsStateMachine() = default;

// Binds a handler to dgNext. With a null step the state still accepts the signal but does nothing.
void TD8CommsStateMachine::AddStep(int state, TStep step) {
    AddTransitionMethod(state, dgNext, [this, step](TStateObjectBase&, QObject*, int, const QString&) {
        if (step)
            (this->*step)();
    });
}

// Adds a state without a time-out whose entry handler doesn't need the previous state. A null
// handler means that entry has no action.
void TD8CommsStateMachine::AddEnter(int state, const QString& name, TStep enter) {
    AddState(state, name, 0, [this, enter](TStateObjectBase&, int) {
        if (enter)
            (this->*enter)();
    });
}

void TD8CommsStateMachine::BuildStates() {
    ClearStates();
    AddState(dsInit, QStringLiteral("Init"), 0);
    AddTransitionMethod(dsInit, dgStart,
                        [this](TStateObjectBase&, QObject*, int, const QString&) { Begin(); });
    AddState(dsOpening, QStringLiteral("Opening Communication"), 0);
    AddStep(dsOpening, &TD8CommsStateMachine::StepOpen);
    AddTransition(dsOpening, dgCancel, dsAborted);
    AddState(dsFailedToConnect, QStringLiteral("Failed to connect"), 0);
    AddState(dsIdentifying, QStringLiteral("Identifing connected device"), 0,
             [this](TStateObjectBase&, int previous) {
                 // The flags are cleared only on arrival from another state, so entering
                 // dsIdentifying again from itself keeps them.
                 if (previous != dsIdentifying) {
                     FChangeOverSupported = false;
                     FChangeOverDone = false;
                 }
             });
    AddStep(dsIdentifying, &TD8CommsStateMachine::StepIdentify);
    AddState(dsUnknownDevice, QStringLiteral("Unknown device"), 0);
    AddEnter(dsCheckingChangeOver, QStringLiteral("Checking for change over support."),
             &TD8CommsStateMachine::ProbeChangeOver);
    AddStep(dsCheckingChangeOver, &TD8CommsStateMachine::StepProbe);
    AddState(
        dsChangeOverQuestion,
        QStringLiteral(
            "The connected device is in Legacy mode.\r\n\r\nThis module will be put into Meshing mode ?"),
        0);
    AddTransition(dsChangeOverQuestion, dgConfirm, dsChangeOver);
    AddTransition(dsChangeOverQuestion, dgCancel, dsAborted);
    AddState(
        dsLegacyNoTool,
        QStringLiteral(
            "The connected device is in Legacy mode.\r\nIn order to use this module you will need to use "
            "the web page to convert it to Meshing mode"),
        0);
    AddState(dsChangeOverFailed,
             QStringLiteral(
                 "The attempt to change the connected device to Meshing mode failed.\r\n\r\nIn order to use "
                 "this module you will need to use the web page to convert it to Meshing mode."),
             0);
    AddEnter(dsChangeOver, QStringLiteral("Module changeover"), &TD8CommsStateMachine::ChangeOver);
    AddStep(dsChangeOver, &TD8CommsStateMachine::StepChangeOver);
    AddState(dsInfoError, QStringLiteral("Error reading device info from the connected device."), 0);
    AddState(dsIdentified, QString(), 0);
    AddStep(dsIdentified, &TD8CommsStateMachine::StepIdentified);
    AddEnter(dsFtpOpen, QStringLiteral("Ftp Open"), &TD8CommsStateMachine::OpenFtp);
    AddStep(dsFtpOpen, &TD8CommsStateMachine::StepFtpOpen);
    AddEnter(dsReadingFile, QStringLiteral("Reading configuration file"), &TD8CommsStateMachine::ReadFile);
    AddStep(dsReadingFile, &TD8CommsStateMachine::StepReadFile);
    AddEnter(dsProcessingFile, QStringLiteral("Processing configuration file"), nullptr);
    AddTransition(dsProcessingFile, dgNext, dsFinished);
    AddEnter(dsWritingFile, QStringLiteral("Writing configuration file"), nullptr);
    AddStep(dsWritingFile, nullptr);
    AddEnter(dsFtpClose, QStringLiteral("Ftp Close"), nullptr);
    AddStep(dsFtpClose, nullptr);
    AddEnter(dsResetting, QStringLiteral("Resetting Module"), &TD8CommsStateMachine::ResetModule);
    AddStep(dsResetting, &TD8CommsStateMachine::StepReset);
    AddEnter(dsAborted, QStringLiteral("Opperation Aborted"), nullptr);
    AddEnter(dsRestart, QString(), &TD8CommsStateMachine::Restart);
    AddEnter(dsClosing, QStringLiteral("Closing communications"), &TD8CommsStateMachine::CloseTerminal);
    AddEnter(dsFinished, QStringLiteral("Finished"), nullptr);
    // These states end a run without success. Acknowledging one leads to dsRestart, whose entry
    // handler begins a new run.
    for (const int state :
         {dsFailedToConnect, dsUnknownDevice, dsLegacyNoTool, dsChangeOverFailed, dsInfoError, dsAborted})
        AddTransition(state, dgAcknowledge, dsRestart);
    SetBuilt();
}

// StepOpen, StepIdentify and OpenFtp each start their sub-machine only from its Init state, so all
// three have to be reset along with the outer machine for a new run.
void TD8CommsStateMachine::Reset() {
    TUnitCommsStateMachine::Reset();
    FTerminal->Reset();
    FDeviceInfo->Reset();
    FFtpMachine->Reset();
}

void TD8CommsStateMachine::Step(QObject* sender) {
    Signal(sender, dgNext);
}

void TD8CommsStateMachine::Start(QObject* sender) {
    Signal(sender, dgStart);
}

// The terminal must take in the text first: the step then acts on the state and response that this
// text produced, not on the earlier ones.
void TD8CommsStateMachine::DataReceived(QObject* sender, const QString& text) {
    FTerminal->DataReceived(sender, text);
    Step(sender);
}

bool TD8CommsStateMachine::TerminalReady() const {
    return FTerminal->State() == TTerminalCmdStateObject::tsReady;
}

QString TD8CommsStateMachine::Answer() const {
    return FTerminal->Response().GetAnswer();
}

// The requested operation is taken over before it is tested, so the whole run works with one
// value. Operation 0 finishes without touching the terminal; 1 and 2 open it.
void TD8CommsStateMachine::Begin() {
    FChangeOverSupported = false;
    FChangeOverDone = false;
    FResetConfirmed = false;
    TakeOperation();
    if (Operation() == 0)
        GotoState(dsFinished);
    else if (Operation() <= 2)
        GotoState(dsOpening);
}

void TD8CommsStateMachine::StepOpen() {
    const int terminal = FTerminal->State();
    if (terminal == TTerminalCmdStateObject::tsInit)
        FTerminal->Signal(nullptr, TTerminalCmdStateObject::sgStart);
    else if (terminal == TTerminalCmdStateObject::tsReady)
        GotoState(dsIdentifying);
    else if (terminal == TTerminalCmdStateObject::tsDisconnectAfterLogin ||
             terminal >= TTerminalCmdStateObject::tsNoMorePasswords)
        GotoState(dsFailedToConnect);
    else
        FTerminal->Signal(nullptr, TTerminalCmdStateObject::sgStep);
}

// The time-out is tested before the state, so once the time has passed, a reply not yet picked up
// by StepQuery is dropped.
void TD8CommsStateMachine::StepIdentify() {
    // An unanswered query, or a module gone mid-identification, ends the identification.
    if (FDeviceInfo->QueryTimedOut()) {
        GotoState(dsInfoError);
        return;
    }
    switch (FDeviceInfo->State()) {
    case TD8TelnetDeviceInfoStateMachine::isInit:
        FDeviceInfo->Signal(nullptr, 0);
        break;
    case TD8TelnetDeviceInfoStateMachine::isLegacy:
        GotoState(dsCheckingChangeOver);
        break;
    case TD8TelnetDeviceInfoStateMachine::isUnrecognised:
    case TD8TelnetDeviceInfoStateMachine::isProductTypeError:
        GotoState(dsUnknownDevice);
        break;
    case TD8TelnetDeviceInfoStateMachine::isDone:
        GotoState(dsIdentified);
        break;
    default:
        FDeviceInfo->Signal(nullptr, 2);
        break;
    }
}

// Looks for the change-over tool by listing its file; StepProbe judges the reply once the terminal
// is ready again.
void TD8CommsStateMachine::ProbeChangeOver() {
    FChangeOverSupported = false;
    if (TerminalReady())
        FTerminal->SendCommand(QStringLiteral("ls -l /bin/factory_set_product\r"), false);
}

void TD8CommsStateMachine::StepProbe() {
    if (!TerminalReady())
        return;
    // The test is for the missing-file message and not for a listing, so any other answer counts
    // as the tool being there. Lower-casing makes the match ignore case.
    if (Answer().toLower().contains(QLatin1String("no such file or directory"))) {
        GotoState(dsLegacyNoTool);
        return;
    }
    FChangeOverSupported = true;
    GotoState(dsChangeOverQuestion);
}

void TD8CommsStateMachine::ChangeOver() {
    FChangeOverDone = false;
    if (TerminalReady())
        FTerminal->SendCommand(QStringLiteral("factory_set_product D8M\r"), false);
}

// Success goes straight to dsIdentified without new queries, so DeviceInfo still holds what was
// read before the change.
void TD8CommsStateMachine::StepChangeOver() {
    if (!TerminalReady())
        return;
    if (Answer().contains(QLatin1String("OK:"))) {
        FChangeOverDone = true;
        GotoState(dsIdentified);
    } else {
        GotoState(dsChangeOverFailed);
    }
}

void TD8CommsStateMachine::StepIdentified() {
    if (Operation() == 1 || Operation() == 2)
        GotoState(dsFtpOpen);
}

// Starts the FTP machine only from fsInit; in any other state it is left for StepFtpOpen to push
// on until it is ready.
void TD8CommsStateMachine::OpenFtp() {
    if (FFtpMachine->State() == TFtpStateObject::fsInit)
        FFtpMachine->Start(nullptr);
}

void TD8CommsStateMachine::StepFtpOpen() {
    if (FFtpMachine->State() != TFtpStateObject::fsReady)
        FFtpMachine->Step(nullptr);
    else if (Operation() == 0)
        GotoState(dsFtpClose);
    else if (Operation() <= 2)
        GotoState(dsReadingFile);
}

// StepReadFile takes fsReady as the end of the read, so the read has to be requested on entry,
// before the first step looks.
void TD8CommsStateMachine::ReadFile() {
    if (Operation() == 1 || Operation() == 2)
        FFtpMachine->Signal(nullptr, TFtpStateObject::fgRead);
}

void TD8CommsStateMachine::StepReadFile() {
    if ((Operation() == 1 || Operation() == 2) && FFtpMachine->State() == TFtpStateObject::fsReady)
        GotoState(dsProcessingFile);
}

void TD8CommsStateMachine::ResetModule() {
    if (!TerminalReady())
        return;
    FResetConfirmed = false;
    FTerminal->SendCommand(QStringLiteral("reset\r"), false);
    // The state was added with a time-out of 0, so the 10 seconds StepReset waits for have to be
    // set here.
    SetTimeout(10000);
}

// Decides the reset in two ways. The word "down" in the reply, in any case, confirms it at once,
// as in "going DOWN". Failing that, it waits for the time-out and accepts a first line of exactly
// "reset", the command as sent. Both ways lead to dsClosing.
void TD8CommsStateMachine::StepReset() {
    const auto& response = FTerminal->Response();
    if (response.GetTextFromFirstLine().contains(QLatin1String("down"), Qt::CaseInsensitive)) {
        FResetConfirmed = true;
        GotoState(dsClosing);
        return;
    }
    if (!TimedOut())
        return;
    FResetConfirmed = response.GetLine(0) == QLatin1String("reset");
    // An unconfirmed reset only warns the user; the closing goes ahead regardless.
    if (!FResetConfirmed)
        TUiServices::Instance().ShowWarning(QStringLiteral("The module may not have reset!"));
    GotoState(dsClosing);
}

void TD8CommsStateMachine::Restart() {
    // A new run logs in again on a new connection.
    if (auto* connection = FTerminal->TelnetConnection())
        connection->Close();
    // Reset has to come before Start, because only dsInit has a transition for dgStart.
    Reset();
    Start(nullptr);
}

void TD8CommsStateMachine::CloseTerminal() {
    FTerminal->Finish();
}

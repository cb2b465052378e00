/*
 * Logs in to a module's telnet shell and then runs one command at a time, as a table of states and
 * signals. Step drives the connecting part, in which Connect opens the connection and looks for
 * the login prompt once it is up. From there received text drives the machine: DataReceived raises
 * sgData, and HandleData adds the text to FResponse and acts on the prompt the current state waits
 * for, until tsReady. SendCommand leaves tsReady for tsWaiting, and a shell prompt in the answer
 * leads back.
 */
#include "comms/TerminalCmdStateObject.h"

#include "comms/TelnetClient.h"
#include "foundation/Exceptions.h"
#include "foundation/Utilities.h"
#include "platform/UiServices.h"
#include "project/LoginList.h"

TTelnetClientConnection::TTelnetClientConnection(TelnetClient& client) : FClient(client) {
    // The lambda holds this without a context object, so Qt would go on calling it after this
    // object is gone; the destructor has to disconnect it.
    FFailedConnection = QObject::connect(&client, &TelnetClient::ConnectFailed, [this] { FFailed = true; });
}

TTelnetClientConnection::~TTelnetClientConnection() {
    QObject::disconnect(FFailedConnection);
}

bool TTelnetClientConnection::IsOpen() const {
    return FClient.IsConnected();
}

void TTelnetClientConnection::Open() {
    // Reset before the call, so that a failure signalled while the client is still opening is not
    // wiped out.
    FFailed = false;
    FClient.Open(FHost, FPort);
}

void TTelnetClientConnection::Close() {
    // Connect tests OpenFailed before it opens, so after a failure a new attempt needs this reset
    // first; otherwise it would end in tsNoConnection at once.
    FFailed = false;
    FClient.Close();
}

void TTelnetClientConnection::Send(const QString& text) {
    FClient.Send(text);
}

void TTelnetCommandList::Add(int id, const QString& command, const TStringArray& answers1,
                             const TStringArray& answers2, int nextState, int altState, int errorState,
                             int timeoutMs, bool waitForTrailingPrompt) {
    // When the id is new, Find leaves the index where it belongs: with 3 and 8 in the list, 5 goes
    // in at index 1. A known id has its record overwritten, so ids stay unique and sorted.
    int index = 0;
    if (!Find(id, index))
        FCommands.insert(FCommands.begin() + index, TTelnetCommandResponseRecord());
    auto& record = FCommands[index];
    record.Id = id;
    record.Command = command;
    record.Terminator = QStringLiteral("\r");
    record.Answers1 = answers1;
    record.Answers2 = answers2;
    record.TimeoutMs = timeoutMs;
    record.Reply.clear();
    record.WaitForTrailingPrompt = waitForTrailingPrompt;
    record.NextState = nextState;
    record.ErrorState = errorState;
    record.AltState = altState;
}

// When false is returned, index is the insertion place and may equal Count(), so it must not be
// used to read a record.
bool TTelnetCommandList::Find(int id, int& index) const {
    index = 0;
    while (index < Count() && FCommands[index].Id < id)
        ++index;
    return index < Count() && FCommands[index].Id == id;
}

const TTelnetCommandResponseRecord* TTelnetCommandList::Record(int id) const {
    int index = 0;
    return Find(id, index) ? &FCommands[index] : nullptr;
}

// An unknown id gives -1, the same value as a record whose next state was left at its default.
int TTelnetCommandList::GetNextState(int id) const {
    const auto* record = Record(id);
    return record ? record->NextState : -1;
}

int TTelnetCommandList::GetAltState(int id) const {
    const auto* record = Record(id);
    return record ? record->AltState : -1;
}

int TTelnetCommandList::GetErrorState(int id) const {
    const auto* record = Record(id);
    return record ? record->ErrorState : -1;
}

TTerminalCmdStateObject::TTerminalCmdStateObject(QObject* owner, TMonotonicClock clock)
    : TStateObjectBase(owner, clock), FResponse(clock), FLogins(std::make_unique<TLoginList>()) {
    FResponse.Clear();
}

TTerminalCmdStateObject::~TTerminalCmdStateObject() = default;

void TTerminalCmdStateObject::AddCancel(int state) {
    // A set OnCancelRequest replaces Cancel: the connection then stays open unless the handler
    // closes it.
    AddTransitionMethod(state, sgCancel,
                        [this](TStateObjectBase&, QObject* sender, int, const QString& text) {
                            if (OnCancelRequest)
                                OnCancelRequest(sender, text);
                            else
                                Cancel();
                        });
}

void TTerminalCmdStateObject::AddWaitSet(int state) {
    AddCancel(state);
    AddTransition(state, sgConnectionLost, tsNoConnection);
    AddDataHandler(state);
}

void TTerminalCmdStateObject::AddDataHandler(int state) {
    AddTransitionMethod(state, sgData, [this](TStateObjectBase&, QObject* sender, int, const QString& text) {
        if (OnData)
            OnData(*this, sender, text);
        else
            HandleData(text);
    });
}

void TTerminalCmdStateObject::BuildStates() {
    ClearStates();
    const struct {
        int Id;
        const char* Name;
    } names[] = {{tsInit, "Init"},
                 {tsConnecting, "Connecting"},
                 {tsConnected, "Connected"},
                 {tsWaitLogin, "Waiting for login prompt"},
                 {tsDisconnectAfterLogin, "Disconnect after login attempt"},
                 {tsWaitPassword, "Waiting for password prompt"},
                 {tsWaitLoginResponse, "Waiting for login response"},
                 {tsReady, "Ready"},
                 {tsWaiting, "Waiting"},
                 {tsWaiting2, "Waiting"},
                 {tsNoMorePasswords, "No more passwords"},
                 {tsNoConnection, "No connection"},
                 {tsCancelled, "Cancelled"},
                 {tsError, "Error"},
                 {tsTimedOut, "Timed out"},
                 {tsFinished, "Finished"}};
    for (const auto& entry : names)
        AddState(entry.Id, QString::fromLatin1(entry.Name), 0);
    AddTransition(tsInit, sgStart, tsConnecting);
    AddTransitionMethod(tsConnecting, sgStep,
                        [this](TStateObjectBase&, QObject* sender, int, const QString& text) {
                            if (OnConnectRequest)
                                OnConnectRequest(sender, text);
                            else
                                Connect();
                        });
    AddCancel(tsConnecting);
    // The module may greet before the next step sees the connection up: that text is kept.
    AddDataHandler(tsConnecting);
    // These are the states that wait for the module, so each takes text, a cancel and the loss of
    // the connection.
    for (const int state : {tsWaitLogin, tsWaitPassword, tsWaitLoginResponse, tsWaiting, tsWaiting2})
        AddWaitSet(state);
    AddTransition(tsConnected, sgStep, tsWaitLogin);
    AddCancel(tsConnected);
    AddTransition(tsConnected, sgConnectionLost, tsNoConnection);
    AddTransition(tsReady, sgConnectionLost, tsNoConnection);
    AddTransition(tsTimedOut, sgResume, tsWaiting);
    AddTransition(tsTimedOut, sgCancel, tsCancelled);
    AddTransition(tsTimedOut, sgBackToConnected, tsConnected);
    AddTransition(tsTimedOut, sgConnectionLost, tsNoConnection);
    SetBuilt();
}

void TTerminalCmdStateObject::Signal(QObject* sender, int signal) {
    if (signal == sgData)
        return;
    TStateObjectBase::Signal(sender, signal);
}

void TTerminalCmdStateObject::Step(QObject* /*sender*/) {
    // Compares state numbers 12 to 15, so renumbering the enum changes which states ignore a step.
    // tsNoMorePasswords (11) and tsFinished (16) pass this test, but BuildStates gives them no
    // sgStep.
    if (State() >= tsNoConnection && State() <= tsTimedOut)
        return;
    Signal(nullptr, sgStep);
}

void TTerminalCmdStateObject::DataReceived(QObject* sender, const QString& text) {
    // Names the base class to get past the override above, which drops sgData because it has no
    // text to hand on.
    TStateObjectBase::Signal(sender, sgData, text);
}

void TTerminalCmdStateObject::Connect() {
    if (!FTelnet)
        return;
    if (FTelnet->IsOpen()) {
        EnterWaitLogin();
        return;
    }
    // A refused or failed open ends here instead of being retried on every step.
    if (FTelnet->OpenFailed()) {
        GotoState(tsNoConnection);
        return;
    }
    // A step that comes while an open is still pending gets here too, so the connection's Open has
    // to cope with being called again.
    FResponse.Clear();
    Push(1);
    try {
        FTelnet->Open();
    } catch (...) {
        // Pop is called on both ways out, before the state changes, so that each Push has its Pop.
        Pop();
        GotoState(tsNoConnection);
        throw;
    }
    Pop();
    if (FTelnet->IsOpen())
        EnterWaitLogin();
    else if (FTelnet->OpenFailed())
        GotoState(tsNoConnection);
}

void TTerminalCmdStateObject::EnterWaitLogin() {
    // The state is set first because SendUserName moves on to tsWaitPassword; in the other order
    // that would be overwritten.
    GotoState(tsWaitLogin);
    if (FResponse.IndexOfLoginPrompt() >= 0)
        SendUserName();
}

void TTerminalCmdStateObject::Cancel() {
    if (!FTelnet)
        return;
    FTelnet->Close();
    // The state changes only when the connection is really down, whereas Finish ends in tsFinished
    // whatever the connection does.
    if (!FTelnet->IsOpen())
        GotoState(tsCancelled);
}

void TTerminalCmdStateObject::Finish() {
    if (FTelnet)
        FTelnet->Close();
    GotoState(tsFinished);
}

void TTerminalCmdStateObject::SendCommand(const QString& text, bool waitForTrailingPrompt) {
    FResponse.StopQuietTimer();
    if (State() != tsReady)
        throw ETessoraGeneral(QStringLiteral("Telnet Not Ready"));
    if (!FTelnet)
        return;
    // Removes the previous answer and its prompt, which would otherwise end the new command at
    // once. It also sets the processed mark to 0, so all text from here on counts as unread.
    FResponse.Clear();
    FLastCommand = text;
    FWaitForTrailingPrompt = waitForTrailingPrompt;
    // No CR is added here, unlike in SendLine: the caller's text has to contain it.
    FTelnet->Send(text);
    GotoState(tsWaiting);
}

void TTerminalCmdStateObject::Resend() {
    // The text passed is FLastCommand itself, by reference; SendCommand then assigns it to itself,
    // which leaves a QString unchanged.
    SendCommand(FLastCommand, FWaitForTrailingPrompt);
}

void TTerminalCmdStateObject::HandleData(const QString& text) {
    // The text is stored before the second switch looks for prompts, because a prompt may arrive
    // split over several calls. In the states not listed the buffer is emptied instead.
    switch (State()) {
    case tsConnecting:
    case tsConnected:
    case tsWaitLogin:
    case tsWaitPassword:
    case tsWaitLoginResponse:
    case tsReady:
    case tsWaiting:
    case tsWaiting2:
        FResponse.AddText(text);
        break;
    default:
        FResponse.Clear();
        break;
    }
    switch (State()) {
    case tsWaitLogin:
        if (FResponse.IndexOfLoginPrompt() >= 0)
            SendUserName();
        break;
    case tsWaitPassword:
        if (FResponse.IndexOfPasswordPrompt() >= 0)
            HandlePassword();
        break;
    case tsWaitLoginResponse:
        HandleLoginResponse();
        break;
    case tsWaiting:
        HandleCommandAnswer();
        break;
    case tsWaiting2:
        // Only text after the processed mark counts here, so a prompt that was already dealt with
        // does not end the wait again.
        if (ShellPromptIn(FResponse.GetUnprocessedText()) >= 0) {
            GotoState(tsReady);
            FResponse.MarkProcessed();
        }
        break;
    default:
        break;
    }
}

int TTerminalCmdStateObject::ShellPromptIn(const QString& text) const {
    const auto& prompts = FResponse.ShellPrompts();
    // The order of the set decides, not the place in the text: if entries 0 and 2 both occur, the
    // result is 0 even when 2 comes earlier.
    for (int i = 0; i < prompts.size(); ++i)
        if (text.contains(prompts[i], Qt::CaseInsensitive))
            return i;
    return -1;
}

void TTerminalCmdStateObject::HandlePassword() {
    // Without a current login the password is asked for, also when SendUserName sent the default
    // user. On cancel AskLogin has already set the final state, so nothing more is done.
    if (FLogins->HasCurrent()) {
        SendLine(FLogins->CurrentPassword(), tsWaitLoginResponse);
        return;
    }
    QString password;
    if (AskLogin(QStringLiteral("Enter a valid password to connect to the Unit"), password))
        SendLine(password, tsWaitLoginResponse);
}

void TTerminalCmdStateObject::HandleLoginResponse() {
    // Tested before the shell prompt, so text that contains both counts as a refused login.
    if (FResponse.IndexOfLoginFailure() >= 0) {
        FLogins->Next();
        if (FTelnet && FTelnet->IsOpen()) {
            if (FResponse.IndexOfLoginPrompt() >= 0)
                SendUserName();
        } else {
            GotoState(tsDisconnectAfterLogin);
            FResponse.Clear();
        }
    } else if (FResponse.IndexOfShellPrompt() >= 0) {
        GotoState(tsReady);
        FResponse.Clear();
    }
}

void TTerminalCmdStateObject::HandleCommandAnswer() {
    // New text means the shell is not quiet; the timer is started again below only if this text
    // still ends in a prompt.
    FResponse.StopQuietTimer();
    const QString unread = FResponse.GetUnprocessedText();
    const int prompt = ShellPromptIn(unread);
    if (prompt < 0)
        return;
    if (!FWaitForTrailingPrompt) {
        GotoState(tsReady);
        // Comes after GotoState, so code that runs during the state change still finds the answer
        // unprocessed. The text itself stays for GetAnswer until the next command clears it.
        FResponse.MarkProcessed();
        return;
    }
    if (!StrEndsWith(unread, FResponse.ShellPrompts()[prompt]))
        return;
    // GetAnswer needs two line starts. "ls\r\nfile\r\n" and a prompt has them and is complete;
    // "ls\r\n" and a prompt has one, so the state stays tsWaiting and the quiet timer runs, as
    // more text may follow.
    if (FResponse.LineStarts().size() > 1) {
        GotoState(tsReady);
        FResponse.MarkProcessed();
    } else {
        FResponse.StartQuietTimer();
        NotifyStateChange();
    }
}

void TTerminalCmdStateObject::SendUserName() {
    // Without this the old login prompt or refusal would be found again in the reply to the next
    // attempt.
    FResponse.Clear();
    if (FLogins->HasCurrent()) {
        SendLine(FLogins->CurrentUser(), tsWaitPassword);
    } else if (!FLogins->DefaultUser().isEmpty()) {
        SendLine(FLogins->DefaultUser(), tsWaitPassword);
    } else {
        QString user;
        if (AskLogin(QStringLiteral("Enter a valid user name to connect to the Unit"), user))
            SendLine(user, tsWaitPassword);
    }
}

void TTerminalCmdStateObject::SendLine(const QString& text, int nextState) {
    if (FTelnet)
        FTelnet->Send(text + QStringLiteral("\r"));
    // The state moves on even without a connection, when nothing has been sent.
    GotoState(nextState);
}

bool TTerminalCmdStateObject::AskLogin(const QString& prompt, QString& value) {
    if (TUiServices::Instance().InputQuery(QStringLiteral("Login Error"), prompt, value, false))
        return true;
    GotoState(tsNoMorePasswords);
    return false;
}

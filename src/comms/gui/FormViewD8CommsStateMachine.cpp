/*
 * Gives the user a terminal window to run the communication state machine step by step, use telnet
 * and fetch files by FTP. A state change starts a short single-shot timer, its timeout posts an
 * event, and the event's handler refreshes the display and steps the machine, which may change
 * state again; so the machine advances through the event loop. Two telnet clients feed the same
 * console and machine: IdTelnet serves the Connect button, TnCnx1 the machine's own terminal. FTP
 * runs either in the window's thread through FtpClient1 or in a worker thread that reports back
 * through callbacks.
 */
#include "comms/gui/FormViewD8CommsStateMachine.h"

#include "comms/CommsThreadD8.h"
#include "comms/FtpClient.h"
#include "comms/TelnetClient.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/IniUnit.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitObject.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

T_DEFINE_CLASS(TForm_ViewD8CommsStateMachine, TForm_Base)

namespace {

// QEvent::User is where the event numbers left to applications begin, so the offset keeps this
// event clear of Qt's own.
const QEvent::Type TerminalWindowStepEvent =
    static_cast<QEvent::Type>(QEvent::User + StateMachineStepMessage);

QPushButton* TerminalButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLabel* TerminalLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(260);
    return label;
}

QLineEdit* TerminalEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// The address without a unit.
const QString DefaultServer = QStringLiteral("192.168.1.123");
const QString NoFtpForMachine = QStringLiteral(
    "Ftp Open: the state machine has no FTP connection of its own here, so Next Step cannot go on. "
    "Use the FTP buttons or \"Ftp Thread Get\" for the file.");

} // namespace

TForm_ViewD8CommsStateMachine::TForm_ViewD8CommsStateMachine(QObject* owner)
    : TForm_Base(owner), IdTelnet(std::make_unique<TelnetClient>()), TnCnx1(std::make_unique<TelnetClient>()),
      FTerminalConnection(std::make_unique<TTelnetClientConnection>(*TnCnx1)),
      FtpClient1(std::make_unique<FtpClient>()), FLogins(std::make_unique<TLoginList>()) {
    if (auto* ini = TessoraDevINI())
        FtpPort = static_cast<std::uint16_t>(ini->GetFtpPort());
    // The order of these calls is fixed: the machine's callbacks use the timer and the server
    // fields, and RefreshDisplay needs both the machine and the labels.
    BuildControls();
    WireMachine();
    RefreshDisplay();
    Label_Time->setText(QDateTime::currentDateTime().toString(Qt::TextDate));
    Loaded();
}

// The step timer stops first, then the worker threads, whose callbacks use this window, and last
// the machine loses its links to the window and to the telnet adapter, so that destroying the
// members afterwards sets off no step.
TForm_ViewD8CommsStateMachine::~TForm_ViewD8CommsStateMachine() {
    Timer_DelayNextPost->stop();
    for (auto* thread : {FFtpThread.get(), FTelnetThread.get()})
        if (thread)
            thread->StopAndWait();
    FMachine->OnStateChange = nullptr;
    FMachine->Terminal().SetTelnetConnection(nullptr);
}

void TForm_ViewD8CommsStateMachine::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewD8CommsStateMachine"));
    setWindowTitle(QStringLiteral("Terminal"));
    auto* root = new QVBoxLayout(this);

    auto* connection = new QHBoxLayout;
    edtServer = TerminalEdit(this, "edtServer", DefaultServer);
    spnedtPort = new QSpinBox(this);
    spnedtPort->setObjectName(QStringLiteral("spnedtPort"));
    // Set before the value, because a spin box starts with a maximum of 99 and would cut a larger
    // port to that. The range also makes the later casts to 16 bits lossless.
    spnedtPort->setRange(1, 65535);
    spnedtPort->setValue(TessoraDevINI() ? TessoraDevINI()->GetTelnetPort() : 23);
    btnConnect = TerminalButton(this, "btnConnect", QStringLiteral("&Connect"));
    btnDisconnect = TerminalButton(this, "btnDisconnect", QStringLiteral("&Disconnect"));
    btnDisconnect->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{edtServer, spnedtPort, btnConnect, btnDisconnect})
        connection->addWidget(w);
    root->addLayout(connection);

    auto* send = new QHBoxLayout;
    send->addWidget(new QLabel(QStringLiteral("Send command"), this));
    edtSendCommand = TerminalEdit(this, "edtSendCommand", QString());
    send->addWidget(edtSendCommand);
    root->addLayout(send);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont console(QStringLiteral("Courier New"));
    console.setStyleHint(QFont::Monospace);
    Memo1->setFont(console);
    Memo1->setMinimumSize(560, 180);
    root->addWidget(Memo1);

    auto* machineButtons = new QHBoxLayout;
    BitBtn_Start = TerminalButton(this, "BitBtn_Start", QStringLiteral("Start"));
    BitBtn_Cancel = TerminalButton(this, "BitBtn_Cancel", QStringLiteral("Cancel"));
    BitBtn_NextStep = TerminalButton(this, "BitBtn_NextStep", QStringLiteral("Next Step"));
    BitBtn_Retry = TerminalButton(this, "BitBtn_Retry", QStringLiteral("Retry"));
    BitBtn_Reset = TerminalButton(this, "BitBtn_Reset", QStringLiteral("Reset"));
    // The Tag property carries the signal a button stands for: BitBtn_SendTransitionSignal sends
    // it and RefreshDisplay enables the button by it. BitBtn_Reset has no tag because its handler
    // calls Reset directly and sends no signal.
    const std::pair<QPushButton*, int> tags[] = {{BitBtn_Start, TD8CommsStateMachine::dgStart},
                                                 {BitBtn_Cancel, TD8CommsStateMachine::dgCancel},
                                                 {BitBtn_NextStep, TD8CommsStateMachine::dgNext},
                                                 {BitBtn_Retry, TD8CommsStateMachine::dgRetry}};
    for (const auto& [button, tag] : tags)
        button->setProperty("Tag", tag);
    for (QPushButton* b : {BitBtn_Start, BitBtn_Cancel, BitBtn_NextStep, BitBtn_Retry, BitBtn_Reset})
        machineButtons->addWidget(b);
    root->addLayout(machineButtons);

    auto* states = new QGridLayout;
    Label_State = TerminalLabel(this, "Label_State");
    Label_TelnetState = TerminalLabel(this, "Label_TelnetState");
    Label_DeviceInfo = TerminalLabel(this, "Label_DeviceInfo");
    Label_CmdResult = TerminalLabel(this, "Label_CmdResult");
    const std::pair<const char*, QLabel*> rows[] = {{"Task", Label_State},
                                                    {"Comms", Label_TelnetState},
                                                    {"Device Info Task", Label_DeviceInfo},
                                                    {"Cmd Result", Label_CmdResult}};
    // The counter moves on only after the second cell, so caption and label share a row; after
    // rows 0 to 3 it stands at 4, where the time goes.
    int row = 0;
    for (const auto& [caption, label] : rows) {
        states->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        states->addWidget(label, row++, 1);
    }
    Label_Time = TerminalLabel(this, "Label_Time");
    states->addWidget(Label_Time, row, 1);
    root->addLayout(states);

    RadioGroup_FTPType = new QGroupBox(QStringLiteral("FTP Type"), this);
    RadioGroup_FTPType->setObjectName(QStringLiteral("RadioGroup_FTPType"));
    auto* types = new QHBoxLayout(RadioGroup_FTPType);
    RadioButton_Blocking = new QRadioButton(QStringLiteral("Blocking"), RadioGroup_FTPType);
    RadioButton_EventDriven = new QRadioButton(QStringLiteral("Event-driven"), RadioGroup_FTPType);
    RadioButton_Blocking->setChecked(true);
    types->addWidget(RadioButton_Blocking);
    types->addWidget(RadioButton_EventDriven);
    root->addWidget(RadioGroup_FTPType);

    auto* ftp = new QGridLayout;
    Button_FtpConnect = TerminalButton(this, "Button_FtpConnect", QStringLiteral("&Connect"));
    Button_FtpDisconnect = TerminalButton(this, "Button_FtpDisconnect", QStringLiteral("&Disconnect"));
    BitBtn_FtpGet = TerminalButton(this, "BitBtn_FtpGet", QStringLiteral("Get"));
    BitBtn_FtpPut = TerminalButton(this, "BitBtn_FtpPut", QStringLiteral("Put"));
    Edit_LocalFile =
        TerminalEdit(this, "Edit_LocalFile", QDir::temp().filePath(QStringLiteral("config.conf")));
    Edit_RemoteFile = TerminalEdit(this, "Edit_RemoteFile", ModuleConfigFileName);
    BitBtn_FtpThreadGet = TerminalButton(this, "BitBtn_FtpThreadGet", QStringLiteral("Ftp Thread Get"));
    BitBtn_ThreadedTelnetConnect =
        TerminalButton(this, "BitBtn_ThreadedTelnetConnect", QStringLiteral("Threaded Telnet Login"));
    Label_ThreadTelnetLoginStatus = TerminalLabel(this, "Label_ThreadTelnetLoginStatus");
    ftp->addWidget(Button_FtpConnect, 0, 0);
    ftp->addWidget(Button_FtpDisconnect, 0, 1);
    ftp->addWidget(BitBtn_FtpGet, 0, 2);
    ftp->addWidget(BitBtn_FtpPut, 0, 3);
    ftp->addWidget(Edit_LocalFile, 1, 0, 1, 2);
    ftp->addWidget(Edit_RemoteFile, 1, 2, 1, 2);
    ftp->addWidget(BitBtn_FtpThreadGet, 2, 0, 1, 2);
    ftp->addWidget(BitBtn_ThreadedTelnetConnect, 2, 2, 1, 2);
    ftp->addWidget(Label_ThreadTelnetLoginStatus, 3, 2, 1, 2);
    root->addLayout(ftp);

    Label_StepHint = new QLabel(this);
    Label_StepHint->setObjectName(QStringLiteral("Label_StepHint"));
    Label_StepHint->setWordWrap(true);
    Label_StepHint->hide();
    root->addWidget(Label_StepHint);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    root->addWidget(ProgressBar1);
    sbrStatus = new QStatusBar(this);
    sbrStatus->setObjectName(QStringLiteral("sbrStatus"));
    sbrStatus->setSizeGripEnabled(false);
    root->addWidget(sbrStatus);

    Timer_DelayNextPost = new QTimer(this);
    Timer_DelayNextPost->setObjectName(QStringLiteral("Timer_DelayNextPost"));
    Timer_DelayNextPost->setInterval(10);
    Timer_DelayNextPost->setSingleShot(true);
    Timer_Time = new QTimer(this);
    Timer_Time->setObjectName(QStringLiteral("Timer_Time"));
    Timer_Time->setInterval(1000);
    Timer_Time->start();

    connect(BitBtn_Start, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { BitBtn_StartClick(); }); });
    // The button is captured by value, as b changes with each turn of the loop; the inner lambda
    // may take it by reference because it runs within the outer call.
    for (QPushButton* b : {BitBtn_Cancel, BitBtn_NextStep, BitBtn_Retry})
        connect(b, &QPushButton::clicked, this,
                [this, b] { GuardedCall([&] { BitBtn_SendTransitionSignal(b); }); });
    connect(BitBtn_Reset, &QPushButton::clicked, this, [this] { BitBtn_ResetClick(); });
    connect(btnConnect, &QPushButton::clicked, this, [this] { btnConnectClick(); });
    connect(btnDisconnect, &QPushButton::clicked, this, [this] { btnDisconnectClick(); });
    connect(edtSendCommand, &QLineEdit::returnPressed, this,
            [this] { GuardedCall([this] { edtSendCommandKeyPress(); }); });
    connect(Button_FtpConnect, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { Button_FtpConnectClick(); }); });
    connect(Button_FtpDisconnect, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { Button_FtpDisconnectClick(); }); });
    connect(BitBtn_FtpGet, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { BitBtn_FtpGetClick(); }); });
    connect(BitBtn_FtpThreadGet, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { BitBtn_FtpThreadGetClick(); }); });
    connect(BitBtn_ThreadedTelnetConnect, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { BitBtn_ThreadedTelnetConnectClick(); }); });
    // The step is posted and not called here, so it runs from customEvent after the timer's
    // handler has returned.
    connect(Timer_DelayNextPost, &QTimer::timeout, this,
            [this] { QCoreApplication::postEvent(this, new QEvent(TerminalWindowStepEvent)); });
    connect(Timer_Time, &QTimer::timeout, this,
            [this] { Label_Time->setText(QDateTime::currentDateTime().toString(Qt::TextDate)); });
    connect(IdTelnet.get(), &TelnetClient::TextReceived, this, [this] { DataAvailable(*IdTelnet); });
    connect(IdTelnet.get(), &TelnetClient::Connected, this,
            [this] { sbrStatus->showMessage(QStringLiteral("Connected")); });
    connect(TnCnx1.get(), &TelnetClient::TextReceived, this, [this] { DataAvailable(*TnCnx1); });
}

// Reset runs before OnStateChange is attached, so setting up the machine does not start a step.
// The callback restarts the single-shot timer: two changes 4 ms apart still give one step, 10 ms
// after the second.
void TForm_ViewD8CommsStateMachine::WireMachine() {
    FMachine = std::make_unique<TD8CommsStateMachine>(this);
    FMachine->Reset();
    FMachine->OnStateChange = [this](TStateObjectBase&, int, int) { Timer_DelayNextPost->start(); };
    FMachine->Terminal().OnConnectRequest = [this](QObject*, const QString&) { ConfigureAndConnect(); };
    FMachine->Terminal().SetTelnetConnection(FTerminalConnection.get());
}

// True while a step waits in the timer; once the timer has fired, the posted event no longer
// counts.
bool TForm_ViewD8CommsStateMachine::IsStepping() const {
    return Timer_DelayNextPost->isActive();
}

bool TForm_ViewD8CommsStateMachine::FtpBlocking() const {
    return RadioButton_Blocking->isChecked();
}

// One turn of the machine. The display is refreshed first and so shows the state the step starts
// from; if the step changes the state, OnStateChange starts the timer and the next turn shows the
// new one. A step that changes nothing ends the chain until something else, such as a button's
// signal, moves the machine.
void TForm_ViewD8CommsStateMachine::customEvent(QEvent* event) {
    if (event->type() != TerminalWindowStepEvent) {
        TForm_Base::customEvent(event);
        return;
    }
    RefreshDisplay();
    GuardedCall([this] { FMachine->Step(this); });
}

void TForm_ViewD8CommsStateMachine::RefreshDisplay() {
    for (QPushButton* b : {BitBtn_Cancel, BitBtn_NextStep, BitBtn_Retry, BitBtn_Start})
        FMachine->EnableForSignal(b, b->property("Tag").toInt());
    Label_State->setText(FMachine->GetStateName());
    Label_TelnetState->setText(FMachine->Terminal().GetStateName());
    Label_DeviceInfo->setText(FMachine->DeviceInfo().GetStateName());
    Label_CmdResult->setText(FMachine->Terminal().Response().GetAnswer());
    // The machine's FTP sub-machine has no client: in "Ftp Open" it would wait without a word.
    const bool stuck = FMachine->State() == TD8CommsStateMachine::dsFtpOpen &&
                       FMachine->FtpMachine().State() != TFtpStateObject::fsReady;
    Label_StepHint->setText(stuck ? NoFtpForMachine : QString());
    Label_StepHint->setVisible(stuck);
}

// A missing unit, interface list or Ethernet device each leads to the default address, so the
// field does not keep the address of an earlier unit.
void TForm_ViewD8CommsStateMachine::SetUnit(TUnitBase* unit) {
    const TIPAddressInformation* list = unit ? unit->Interfaces() : nullptr;
    const TNetworkDevice* ethernet = list ? list->FindDeviceByKind(NetworkDeviceEthernet, 0) : nullptr;
    edtServer->setText(ethernet ? ethernet->GetIPAddressStr() : DefaultServer);
}

// The session opened with Connect is closed before the machine starts. Events are processed for at
// least 100 ms so that the close can complete; if the client is still connected after that, the
// method returns without a signal and the machine is not started.
void TForm_ViewD8CommsStateMachine::BitBtn_StartClick() {
    if (IdTelnet->IsConnected()) {
        IdTelnet->Close();
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (IdTelnet->IsConnected())
            return;
    }
    FMachine->SetOperation(1);
    FMachine->Signal(BitBtn_Start, TD8CommsStateMachine::dgStart);
}

void TForm_ViewD8CommsStateMachine::BitBtn_SendTransitionSignal(QPushButton* button) {
    FMachine->Signal(button, button->property("Tag").toInt());
}

void TForm_ViewD8CommsStateMachine::BitBtn_ResetClick() {
    IdTelnet->Close();
    TnCnx1->Close();
    // Drops a step still waiting, which would otherwise run on the machine just reset. That step
    // would also have redrawn the window, so the refresh is called directly below.
    Timer_DelayNextPost->stop();
    FMachine->Reset();
    RefreshDisplay();
}

// Reached through the terminal's OnConnectRequest. Host and port are read from the fields at this
// moment, so an edit made between two attempts takes effect with the next one; both must be set
// before Connect uses the adapter.
void TForm_ViewD8CommsStateMachine::ConfigureAndConnect() {
    FTerminalConnection->SetHost(edtServer->text());
    FTerminalConnection->SetPort(static_cast<std::uint16_t>(spnedtPort->value()));
    FMachine->Terminal().Connect();
}

void TForm_ViewD8CommsStateMachine::btnConnectClick() {
    btnDisconnect->setEnabled(true);
    IdTelnet->Open(edtServer->text(), static_cast<std::uint16_t>(spnedtPort->value()));
}

void TForm_ViewD8CommsStateMachine::btnDisconnectClick() {
    btnConnect->setEnabled(true);
    IdTelnet->Close();
    // If the client still reports a connection, its unread text is taken and dropped before a
    // second close.
    if (IdTelnet->IsConnected()) {
        IdTelnet->TakeText();
        IdTelnet->Close();
    }
}

// The typed text is ended with a carriage return and goes to the machine's terminal, so over
// TnCnx1 and not over IdTelnet.
void TForm_ViewD8CommsStateMachine::edtSendCommandKeyPress() {
    FMachine->Terminal().SendCommand(edtSendCommand->text() + QStringLiteral("\r"), false);
}

// The text is taken from the client once and used twice. The console gets it first, so it is
// visible even when the machine throws on it.
void TForm_ViewD8CommsStateMachine::DataAvailable(TelnetClient& client) {
    const QString text = client.TakeText();
    AppendToConsole(Memo1, text);
    GuardedCall([&] { FMachine->DataReceived(&client, text); });
}

// Line ends become single newlines: CR LF and a lone CR each give one, and a lone LF passes
// through, so "a\r\nb\rc" is shown as three lines. The text is collected first and inserted in one
// edit through a separate cursor at the end, wherever the user has placed the visible one.
void TForm_ViewD8CommsStateMachine::AppendToConsole(QPlainTextEdit* edit, const QString& text) {
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    QString pending;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            pending += QLatin1Char('\n');
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            pending += c;
        }
    }
    cursor.insertText(pending);
    // Moves the visible cursor to the end, which scrolls the newest text into view.
    edit->setTextCursor(cursor);
}

// Runs the operation last started on FtpClient1 to its end, so callers can read the reply right
// after. Blocking mode stays inside Run; the other mode calls Step until it returns true and
// handles window events in between.
void TForm_ViewD8CommsStateMachine::RunFtp() {
    if (FtpBlocking()) {
        FtpClient1->Run();
        return;
    }
    while (!FtpClient1->Step(0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, FtpClient::StepMs);
}

void TForm_ViewD8CommsStateMachine::Button_FtpConnectClick() {
    FtpClient1->StartConnect(edtServer->text(), FtpPort);
    RunFtp();
    // FTP reply codes are grouped by their first digit, and 2 means success: 220 / 100 is 2 and
    // passes, 421 / 100 is 4 and throws. When there is no reply text, the client's own error text
    // is used.
    if (FtpClient1->ReplyCode() / 100 != 2)
        throw ETessoraGeneral(FtpClient1->ReplyText().isEmpty() ? FtpClient1->ErrorText()
                                                                : FtpClient1->ReplyText());
    FtpClient1->StartLogin(DefaultDeviceLogin(), DefaultDeviceLogin());
    RunFtp();
    if (FtpClient1->ReplyCode() / 100 != 2)
        throw ETessoraGeneral(FtpClient1->ReplyText());
}

void TForm_ViewD8CommsStateMachine::Button_FtpDisconnectClick() {
    FtpClient1->StartQuit();
    RunFtp();
}

// The file is opened, and so emptied, before the transfer starts: a path that cannot be written
// stops here without a request to the server, and a failed transfer does not leave the earlier
// content in place.
void TForm_ViewD8CommsStateMachine::BitBtn_FtpGetClick() {
    QFile file(Edit_LocalFile->text());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ETessoraGeneral(QStringLiteral("Cannot write \"%1\".").arg(file.fileName()));
    // The client writes into a local variable, which holds because RunFtp returns only when the
    // operation is over.
    FtpClient1->StartRetrieve(Edit_RemoteFile->text(), &file);
    RunFtp();
    if (FtpClient1->ReplyCode() / 100 != 2)
        throw ETessoraGeneral(FtpClient1->ReplyText().isEmpty() ? FtpClient1->ErrorText()
                                                                : FtpClient1->ReplyText());
}

// Starts from a copy of FLoginParams, so fields not set here keep their values; the others are
// taken from the window at the time of the click.
TLoginParams TForm_ViewD8CommsStateMachine::ThreadParams() const {
    TLoginParams params = FLoginParams;
    params.FTPHost = edtServer->text();
    params.TelnetHost = edtServer->text();
    params.FTPPort = FtpPort;
    params.TelnetPort = spnedtPort->value();
    params.RemoteFile = Edit_RemoteFile->text();
    params.LocalFile = Edit_LocalFile->text();
    params.UserName = DefaultDeviceLogin();
    params.Password = DefaultDeviceLogin();
    return params;
}

// One button with two jobs: while the thread runs, a click asks it to end and returns, and the
// caption goes back when the thread has finished. Otherwise the old thread object is destroyed and
// a new one gets its parameters and callbacks before start, so early reports are not missed.
void TForm_ViewD8CommsStateMachine::BitBtn_FtpThreadGetClick() {
    if (FFtpThread && FFtpThread->isRunning()) {
        FFtpThread->Terminate();
        return;
    }
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    FFtpThread.reset();
    FLoginParams = ThreadParams();
    FFtpThread = std::make_unique<TCommsThreadD8>();
    FFtpThread->CreateFtpTransfer(fdGet, FLoginParams, nullptr);
    FFtpThread->SetOnFtpState([this](TCommsThread* thread) { FtpThreadReport(thread); });
    // finished is emitted from the worker thread; with this window as the receiver, the slot is
    // queued to the window's own thread.
    connect(FFtpThread.get(), &QThread::finished, this, [this] { FtpThreadEnded(); });
    BitBtn_FtpThreadGet->setText(QStringLiteral("Cancel"));
    FFtpThread->start();
}

void TForm_ViewD8CommsStateMachine::FtpThreadReport(TCommsThread* thread) {
    const auto size = thread->RemoteFileSize();
    // A range of 0 to 0 would turn the bar into a busy indicator, so it is left alone until a size
    // is known. The scale is then bytes: 5000 of 20000 shows a quarter.
    if (size > 0) {
        ProgressBar1->setRange(0, size);
        ProgressBar1->setValue(static_cast<int>(thread->StreamSize()));
    }
    if (thread->GetFtpState() == fsDone)
        FtpThreadEnded();
}

// Can be reached twice for one transfer, from the fsDone report and from finished, so it must stay
// harmless to repeat.
void TForm_ViewD8CommsStateMachine::FtpThreadEnded() {
    BitBtn_FtpThreadGet->setText(QStringLiteral("Ftp Thread Get"));
}

// Follows the pattern of BitBtn_FtpThreadGetClick, with a thread of its own: a click cancels a
// running login, else it starts a new one from the current fields. Progress appears as a state
// name in the label.
void TForm_ViewD8CommsStateMachine::BitBtn_ThreadedTelnetConnectClick() {
    if (FTelnetThread && FTelnetThread->isRunning()) {
        FTelnetThread->Terminate();
        return;
    }
    FTelnetThread.reset();
    FLoginParams = ThreadParams();
    FTelnetThread = std::make_unique<TCommsThreadD8>();
    FTelnetThread->CreateTelnetSession(FLoginParams);
    FTelnetThread->SetOnLoginState([this](TCommsThread* thread) {
        Label_ThreadTelnetLoginStatus->setText(thread->GetLoginStateName());
    });
    connect(FTelnetThread.get(), &QThread::finished, this, [this] { TelnetThreadEnded(); });
    BitBtn_ThreadedTelnetConnect->setText(QStringLiteral("Cancel"));
    FTelnetThread->start();
}

void TForm_ViewD8CommsStateMachine::TelnetThreadEnded() {
    BitBtn_ThreadedTelnetConnect->setText(QStringLiteral("Threaded Telnet Login"));
}

// A busy terminal keeps the window open, so closing it does not take the telnet connection away
// from a running command.
void TForm_ViewD8CommsStateMachine::closeEvent(QCloseEvent* event) {
    if (FMachine->Terminal().CheckBusy()) {
        event->ignore();
        return;
    }
    TForm_Base::closeEvent(event);
}

/*
 * Moves a unit's configuration between the project and a module or a file, in both directions,
 * from one modal dialog. LoadFromObject decides the direction and fills the connection frame; the
 * OK handler then picks a transfer by connection method. Ethernet, external USB and radio
 * transfers run in a worker thread and end in TransferFinished, while USB boot and file transfers
 * are complete when the OK handler gets its result. FTransferRunning ties the thread, the override
 * cursor and the locked inputs together, so the code that clears it also restores the cursor. The
 * free functions at the end build the dialog, run it and update the unit or the project after
 * mrOk.
 */
#include "comms/gui/FormViewUnitLoad.h"

#include "comms/gui/BusyCursor.h"
#include "comms/gui/FormViewUnitVersionSelection.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "definitions/XMLReferenceProg.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/IniUnit.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/ProgrammingController.h"
#include "platform/UiServices.h"
#include "project/ConnectionHistoryObject.h"
#include "project/DeviceInfoRec.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "views/DialogControls.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUnitLoad, TForm_View)

namespace {

// A module file whose version word is 0 is written in this format.
constexpr std::int32_t UnversionedFileFormat = 4112;

// Further text is appended directly to this one, so the appended parts bring their own leading
// blank line.
const QString TransferSuccessful = QStringLiteral("Configuration Transfer Successful");
const QString TransferFailed = QStringLiteral("ERROR: Configuration Transfer Failed");

// The paragraphs that name the values of a loaded file its fields refused; empty when there are none.
QString FileRefusalsText(const QString& path, const QList<TRefusedStoredValue>& values) {
    // Callers append the result unconditionally; an empty text leaves the success message as it
    // is.
    if (values.isEmpty())
        return {};
    // With three refused values the sentence reads "held 3 values that are not valid for their
    // fields".
    const QString count = values.size() == 1 ? QStringLiteral("1 value that is")
                                             : QStringLiteral("%1 values that are").arg(values.size());
    QString text = "\r\n\r\nThe configuration file \"" + path + "\" held " + count +
                   " not valid for their fields; each of these fields holds its default:\r\n";
    for (const TRefusedStoredValue& value : values)
        text += "\r\n" + value.Field + ": '" + value.StoredText + "'";
    return text;
}

// Null without a unit or when the unit has no project; LoadUnitIntoNewUnit relies on this to
// return 0 before it creates anything.
TUnits* UnitsOfProject(TUnitBase* unit) {
    TProject* project = unit ? AsProject(unit->GetProject()) : nullptr;
    return project ? project->Units() : nullptr;
}

// The getter is passed as a member pointer so that FTP and Telnet share the fallback: without a
// developer settings object the caller's default port is used.
std::uint16_t DeveloperPort(int (TTessoraDevINI::*getter)(), std::uint16_t defaultPort) {
    return TessoraDevINI() ? std::uint16_t((TessoraDevINI()->*getter)()) : defaultPort;
}

} // namespace

TForm_ViewUnitLoad::TForm_ViewUnitLoad() = default;

// The worker holds plain pointers to this dialog's controller and stream, so it has to be stopped
// before the members are destroyed.
TForm_ViewUnitLoad::~TForm_ViewUnitLoad() {
    StopThread();
}

void TForm_ViewUnitLoad::CreateForObject(QObject* parent, TObject* object) {
    TForm_View::CreateForObject(parent, object);
    // Must be set before BuildControls, which builds the connection frame for this unit.
    FUnit = AsUnit(object);
    BuildControls();
}

void TForm_ViewUnitLoad::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewUnitLoad"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    FrameConnection = TFrame_View::BuildForObject<TFrame_ViewUnitConnection>(this, FUnit);
    FrameConnection->setObjectName(QStringLiteral("FrameConnection"));
    // The handler enables or disables BitBtn_OK, which is made further down; nothing in between
    // should change the frame's input.
    FrameConnection->OnInputChanged = [this](TFrame_ViewUnitConnection*) { UpdateOkButton(); };
    FrameConnection->OnAnyAdapterAllowed = [this] { return AnyAdapterAllowed(); };
    // Room for a failure with its advice: four lines.
    stProgress = MakeControl<QLabel>(this, QStringLiteral("stProgress"), {8, 240, 514, 76});
    stProgress->setWordWrap(true);
    stProgress->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProgressBar = MakeControl<QProgressBar>(this, QStringLiteral("ProgressBar"), {8, 320, 514, 17});
    ProgressBar->setTextVisible(false);
    ProgressBar->setValue(0);
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {356, ButtonTop, 75, 25});
    BitBtn_OK->setText(QStringLiteral("OK"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {442, ButtonTop, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetCancelButton(BitBtn_Cancel);
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
    connect(BitBtn_Cancel, &QPushButton::clicked, this, Guarded([this] { BitBtn_CancelClick(); }));
    connect(FrameConnection->btnUsbRefresh, &QPushButton::clicked, this,
            Guarded([this] { FrameConnectionbtnUsbRefreshClick(); }));
    ArrangeControls();
    SetCaptionForMode();
    Loaded();
}

void TForm_ViewUnitLoad::ArrangeControls() {
    FrameConnection->move(0, 0);
    FrameConnection->resize(ScaleValue(DesignWidth), FrameConnection->height());
    // The height follows the Cancel button, so the buttons must exist first. QRect::bottom() is
    // the last row inside the button: at y 350 with a height of 25 it is 374, which gives a client
    // height of 374 + 1 + 4 = 379 at scale 1.
    SetClientSize(ScaleValue(DesignWidth), BitBtn_Cancel->geometry().bottom() + 1 + ScaleValue(4));
}

void TForm_ViewUnitLoad::BuildFromDefinition() {
    // The dialog keeps its own name whatever the definition's identifiers.
    const QString name = objectName();
    TForm_View::BuildFromDefinition();
    setObjectName(name);
    // Null when the definition is not a programming form; LoadFromObject then chooses a load and
    // CreateController makes no controller.
    FProgForm = AsXMLRefProgForm(Definition());
}

void TForm_ViewUnitLoad::LoadFromObject() {
    TForm_View::LoadFromObject();
    // When one unit is loaded into another, the connection belongs to the source unit, so the
    // frame shows that one while FUnit receives the data.
    TUnitBase* shown = FSourceUnit ? FSourceUnit : FUnit;
    FrameConnection->TransferDialog = true;
    FrameConnection->SetUnit(shown);
    FrameConnection->Units = UnitsOfProject(shown);
    FrameConnection->LoadFromObject();
    // The mode has to be known before InitFromHistory, which picks its history by it. Without a
    // program definition, or with the type READ, the dialog loads; another type makes it program.
    SetProgramMode(FProgForm && FProgForm->ProgType() != u"READ");
    // BuildControls set a caption before the mode was known, so it is set again.
    SetCaptionForMode();
    RestrictMethods();
    InitFromHistory();
    UpdateOkButton();
}

void TForm_ViewUnitLoad::SetProgramMode(bool on) {
    FProgramMode = on;
    FrameConnection->SetProgramMode(on);
    FrameConnection->FileForWrite = on;
}

void TForm_ViewUnitLoad::SetCaptionForMode() {
    setWindowTitle(FProgramMode ? QStringLiteral("Program Unit") : QStringLiteral("Load Unit"));
}

void TForm_ViewUnitLoad::RestrictMethods() {
    TUnitBase* unit = FrameConnection->Unit();
    // A radio unit outside gateway mode keeps the frame's own set of methods. Other units, and a
    // frame without a unit, are limited to RestrictedMethods.
    if (unit && unit->IsRadioUnit() && !unit->GetGatewayMode())
        return;
    FrameConnection->SetAllowedMethods(RestrictedMethods);
}

TConnectionHistory* TForm_ViewUnitLoad::History() const {
    return FUnit ? FUnit->ConnectionHistory() : nullptr;
}

// Where the initially selected method comes from. For a load with a source unit that is the
// source's history, since the receiving unit may be newly created; results are still written to
// History(), the one of FUnit.
TConnectionHistory* TForm_ViewUnitLoad::InitialHistory() const {
    if (FProgramMode || !FSourceUnit)
        return History();
    return FSourceUnit->ConnectionHistory();
}

void TForm_ViewUnitLoad::InitFromHistory() {
    const TConnectionHistory* history = InitialHistory();
    if (!history)
        return;
    FrameConnection->SelectMethodByName(history->GetOpProgLast());
    // Runs the action of the refresh button at once when the remembered method is external USB, so
    // that the user need not press it first.
    if (FrameConnection->Method() == cmUsbExternal)
        FrameConnection->btnUsbRefreshClick();
}

void TForm_ViewUnitLoad::FrameConnectionbtnUsbRefreshClick() {
    FrameConnection->btnUsbRefreshClick();
}

bool TForm_ViewUnitLoad::AnyAdapterAllowed() {
    // ShowUnitLoadForm sets the source unit. CreateD8MUnitFromDevice passes null there, because no
    // known unit exists yet to tie the adapter to.
    return FSourceUnit == nullptr;
}

void TForm_ViewUnitLoad::UpdateOkButton() {
    BitBtn_OK->setEnabled(!FTransferRunning && FrameConnection->IsInputComplete());
}

// Unlike UpdateOkButton this does not look at FTransferRunning, so callers clear that flag before
// they pass true.
void TForm_ViewUnitLoad::EnableInputs(bool on) {
    BitBtn_OK->setEnabled(on && FrameConnection->IsInputComplete());
    FrameConnection->SetInputsEnabled(on);
}

void TForm_ViewUnitLoad::done(int result) {
    // Ignores attempts to close the dialog while a transfer is being started or is running. For
    // the same reason both flags are already false when a successful transfer sets mrOk.
    if (FInOkHandler || FTransferRunning)
        return;
    TForm_View::done(result);
}

void TForm_ViewUnitLoad::BitBtn_CancelClick() {
    // During a module transfer Cancel is a request to the thread and the dialog stays open;
    // TransferFinished unlocks the inputs when the thread has ended. When CancelAfterStore returns
    // false, the user is told that the module must store the file first.
    if (FTransferRunning && FThread) {
        if (!FThread->CancelAfterStore())
            SetProgressText(QStringLiteral("Cancelling - waiting until the module has stored the whole "
                                           "configuration file"));
        return;
    }
    SetModalResult(mrCancel);
}

// ---- OK ----

void TForm_ViewUnitLoad::BitBtn_OKClick() {
    if (FInOkHandler || FTransferRunning)
        return;
    // Frees the thread of an earlier attempt, which stays in FThread after it has ended so that
    // its results can be read.
    StopThread();
    FInOkHandler = true;
    FrameConnection->SetInputsEnabled(false);
    const bool saved = BeginUpdating();
    // Runs on each way out, exceptions included. The inputs stay locked when a module transfer has
    // been started, because TransferFinished unlocks them later.
    const auto restore = qScopeGuard([this, saved] {
        EndUpdating(saved);
        if (!FTransferRunning)
            EnableInputs(true);
        FInOkHandler = false;
    });
    bool done = false;
    {
        // The inner block ends this cursor before a message box opens and before the longer-lived
        // override cursor is set below.
        const TBusyCursor busy;
        // The method is kept for the whole transfer, as the history is written from it after the
        // thread has ended.
        FMethod = FrameConnection->Method();
        done = RunTransfer();
    }
    if (FTransferRunning) {
        EnableInputs(false);
        // Paired with the restoreOverrideCursor in TransferFinished or, when the transfer is
        // broken off, in StopThread.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        return;
    }
    if (!done)
        return;
    TransferDone();
    // Cleared ahead of the scope guard because done() refuses to close the dialog while the flag
    // is set.
    FInOkHandler = false;
    if (FMethod == cmFile)
        SetModalResult(mrOk);
}

// The result has two meanings: for a module transfer true says that the thread was started, for a
// file transfer that the work is complete. BitBtn_OKClick tells them apart by FTransferRunning.
bool TForm_ViewUnitLoad::RunTransfer() {
    switch (FMethod) {
    case cmEthernet:
        return TransferEthernet();
    case cmUsbExternal:
        return TransferUsbExternal();
    case cmUsbBoot:
        return TransferUsbBoot();
    case cmFile:
        return TransferConfigFile();
    case cmRadio:
        return TransferRadio();
    default:
        return false;
    }
}

void TForm_ViewUnitLoad::TransferDone() {
    // The method is stored by name, the form in which InitFromHistory hands it to
    // SelectMethodByName the next time.
    if (TConnectionHistory* history = History())
        history->SetOpProgLast(ConnectionMethodNames[FMethod]);
    SaveHistory();
    // The exchange empties FFileRefusals, so a later transfer from the same dialog does not repeat
    // the refusals of this file.
    TUiServices::Instance().ShowInformation(TransferSuccessful + std::exchange(FFileRefusals, QString()));
}

bool TForm_ViewUnitLoad::TransferEthernet() {
    // The address joins the history once the transfer has finished.
    return StartTransfer(ParseIPAddress(FrameConnection->GetTargetAddress()));
}

bool TForm_ViewUnitLoad::TransferUsbExternal() {
    return StartTransfer(ParseIPAddress(FrameConnection->GetTargetAddress()));
}

bool TForm_ViewUnitLoad::TransferUsbBoot() {
    const QString path = FrameConnection->GetTargetAddress();
    const bool done = TransferFile(path);
    // The path is remembered only after success, so a failed attempt does not replace the last one
    // that worked.
    if (done && History())
        History()->SetUSBMSDPathLastSuccessful(path);
    return done;
}

bool TForm_ViewUnitLoad::TransferConfigFile() {
    const bool done = TransferFile(FrameConnection->GetTargetAddress());
    // What is remembered is the text in the file name box, not the target address used for the
    // transfer.
    if (done && History())
        History()->SetFileSaveLoadLastSuccessful(FrameConnection->edEthernetFileName->text());
    return done;
}

bool TForm_ViewUnitLoad::TransferRadio() {
    // The route has to be set up before the thread connects, since the address handed to it is the
    // remote radio's and not the gateway's.
    if (!FrameConnection->ConfigureRadioRoute())
        return false;
    return StartTransfer(FrameConnection->GetRemoteRadioAddress());
}

// ---- module transfers ----

void TForm_ViewUnitLoad::CreateController(bool moduleTransfer) {
    // The old controller goes first, so FController is null when the definition names no class
    // derived from TProgrammingController. ProgramFile and LoadFile have a path for that case. No
    // thread may still be using the old one here.
    FController.reset();
    TXMLRefProgCntrl* definition = FProgForm ? FProgForm->ProgCntrl() : nullptr;
    const TClassRef* controllerClass = definition ? definition->ControllerClass() : nullptr;
    if (!controllerClass || !controllerClass->InheritsFrom(TProgrammingController::ClassRef()))
        return;
    // The number tells the controller the kind of transfer: 1 for a module, 0 for a file.
    FController = TProgrammingController::BuildOfClass(*controllerClass, this, FSourceUnit,
                                                       moduleTransfer ? 1 : 0, definition, FUnit);
}

TLoginParams TForm_ViewUnitLoad::MakeLoginParams(std::uint32_t address) const {
    TLoginParams params;
    params.UserName = FrameConnection->Edit_UserName->text();
    params.Password = FrameConnection->Edit_Password->text();
    params.FTPHost = IPAddressToStr(address);
    params.TelnetHost = params.FTPHost;
    // 21 and 23 are the standard FTP and Telnet ports; they apply when there are no developer
    // settings.
    params.FTPPort = DeveloperPort(&TTessoraDevINI::GetFtpPort, 21);
    params.TelnetPort = DeveloperPort(&TTessoraDevINI::GetTelnetPort, 23);
    params.RemoteFile = ModuleConfigFileName;
    return params;
}

bool TForm_ViewUnitLoad::StartTransfer(std::uint32_t address) {
    if (FTransferRunning)
        return false;
    // The previous thread was given plain pointers to the controller and the stream, so it must be
    // gone before either is replaced.
    StopThread();
    CreateController(true);
    FTargetAddress = address;
    FLoginParams = MakeLoginParams(address);
    if (!FStream)
        FStream = std::make_unique<QBuffer>();
    // Opening a QBuffer with ReadWrite does not truncate it. Without the clear, a 600-byte file
    // after a 900-byte one would be followed by 300 old bytes. The content is cleared while the
    // buffer is closed, and opening starts again at position 0.
    FStream->close();
    FStream->buffer().clear();
    FStream->open(QIODevice::ReadWrite);
    FThread = std::make_unique<TCommsThreadD8>();
    // Programming takes the configuration from FUnit. Loading fills FUnit and also passes the
    // source unit, which is null when a new unit is read from a device.
    if (FProgramMode)
        FThread->CreateForWrite(this, FController.get(), FUnit, FStream.get(), ModuleConfigFileName,
                                FLoginParams);
    else
        FThread->CreateForRead(this, FController.get(), FUnit, FSourceUnit, FStream.get(),
                               ModuleConfigFileName, FLoginParams);
    TTessoraINI* ini = TessoraINI();
    // Without application settings the support counts as disabled.
    FThread->SetVESKASupportDisabled(ini ? ini->GetVESKADisabled() : true);
    // The module's replies are given the unit type's login time-out.
    if (ini && FUnit)
        FThread->SetReplyTimeoutMs(ini->GetLoginTimeout(FUnit->TypeName()));
    // The handlers and the running flag are in place before start(), so that even a thread that
    // ends at once is reported and finished properly.
    InstallThreadHandlers();
    FTransferRunning = true;
    FThread->start();
    return true;
}

void TForm_ViewUnitLoad::InstallThreadHandlers() {
    TCommsThreadD8* thread = FThread.get();
    thread->SetOnStatus([this](TThreadBase* sender) { ShowStatus(sender); });
    thread->SetOnDetail([this](TThreadBase* sender) { ShowStatus(sender); });
    thread->SetOnLoginState([this](TCommsThread* sender) { ShowLoginState(sender); });
    // A change of state carries no position; -1 stands for that and is shown as 0.
    thread->SetOnFtpState([this](TCommsThread*) { ShowFtpProgress(-1); });
    connect(thread, &TCommsThread::FtpProgress, this,
            Guarded([this](qint64 position) { ShowFtpProgress(position); }));
    // Queued, so that TransferFinished runs from the event loop after BitBtn_OKClick has returned.
    // If it ran earlier, the override cursor would be restored before it had been set.
    connect(
        thread, &QThread::finished, this, [this] { GuardedCall([this] { TransferFinished(); }); },
        Qt::QueuedConnection);
}

void TForm_ViewUnitLoad::StopThread() {
    if (!FThread)
        return;
    // The handlers capture this dialog, so they are detached before the thread is stopped; it can
    // then report nothing to a dialog that is being destroyed.
    FThread->disconnect(this);
    FThread->SetOnStatus({});
    FThread->SetOnDetail({});
    FThread->SetOnLoginState({});
    FThread->SetOnFtpState({});
    StopAndFreeThread(FThread);
    // With the finished signal disconnected TransferFinished will not run, so the cursor is
    // restored here. The flag keeps that from happening twice after a normal end.
    if (FTransferRunning) {
        FTransferRunning = false;
        QApplication::restoreOverrideCursor();
    }
}

// ---- progress ----

void TForm_ViewUnitLoad::SetProgressText(const QString& text) {
    stProgress->setText(text);
    Q_EMIT ProgressShown(text);
}

void TForm_ViewUnitLoad::ShowStatus(TThreadBase* thread) {
    // A new status or detail starts the bar afresh. A title "Login" with the detail "Waiting" is
    // shown as "Login - Waiting", and without a detail the title stands alone.
    ProgressBar->setValue(0);
    const QString title = thread->GetStatusTitle();
    const QString detail = thread->GetDetailText();
    SetProgressText(detail.isEmpty() ? title : title + QStringLiteral(" - ") + detail);
}

void TForm_ViewUnitLoad::ShowLoginState(TCommsThread* thread) {
    const QString title = thread->GetStatusTitle();
    const QString state = thread->GetLoginStateName();
    SetProgressText(state.isEmpty() ? title : title + QStringLiteral(" - ") + state);
}

void TForm_ViewUnitLoad::ShowFtpProgress(qint64 position) {
    if (!FThread)
        return;
    // The bar counts bytes: at position 500 of a remote file of 2000 bytes it shows a quarter.
    // When reading, the total is the size of the remote file; when writing, it is the size of the
    // local stream.
    const int state = FThread->GetFtpState();
    if (state == fsReadingFile || state == fsWritingFile) {
        const qint64 maximum = state == fsReadingFile ? FThread->RemoteFileSize() : FThread->StreamSize();
        // A negative size means that the total is not known; the bar then keeps its previous
        // maximum.
        if (maximum >= 0)
            ProgressBar->setMaximum(int(maximum));
        ProgressBar->setValue(int(qMax<qint64>(position, 0)));
    } else if (state == fsDone) {
        ProgressBar->setValue(ProgressBar->maximum());
    } else {
        ProgressBar->setValue(0);
    }
}

// ---- the end of a module transfer ----

void TForm_ViewUnitLoad::TransferFinished() {
    // A queued finished signal may still arrive after StopThread has ended the transfer; it is
    // then ignored.
    if (!FThread || !FTransferRunning)
        return;
    // QThread emits finished just before the thread ends; waiting makes sure it is really over
    // before its results are read.
    FThread->wait();
    // Cleared before the inputs are unlocked and before a message box opens, because done() and
    // UpdateOkButton go by this flag.
    FTransferRunning = false;
    QApplication::restoreOverrideCursor();
    const TThreadStatus status = FThread->Status();
    if (status == tsCancelled || status == tsFailed) {
        EnableInputs(true);
        // Once parsing has begun, the unit may hold part of the file, so it is put back to its
        // defaults. A load that stopped earlier has not reached that stage and needs no reset.
        if (!FProgramMode && FThread->ParseStarted() && FUnit)
            FUnit->ResetCfgToDefaults(false, nullptr);
    } else if (status == tsFinished) {
        RememberFinishedTransfer();
    } else {
        EnableInputs(true);
    }
    // The module may have been told to restart even though the transfer did not succeed, so this
    // is not limited to tsFinished. After a failed load with a source unit it is the source that
    // waits for the restart; otherwise it is FUnit.
    if (FThread->ResetSent()) {
        TUnitBase* waiting = !FProgramMode && FSourceUnit && status == tsFailed ? FSourceUnit : FUnit;
        if (waiting)
            waiting->StartResetWait();
    }
    // A cancelled transfer gets no error box, and neither does a failure for which the thread
    // reports UserAsked.
    if (status == tsFailed && !FThread->UserAsked())
        TUiServices::Instance().ShowError(FThread->GetStatusTitle());
    if (status != tsFinished)
        return;
    // Set before the messages, so the outcome of the dialog does not depend on how they are
    // closed.
    SetModalResult(mrOk);
    const QString restarting =
        FThread->ResetResult()
            ? QStringLiteral("\r\n\r\nThe module is restarting with its new configuration.")
            : QString();
    TUiServices::Instance().ShowInformation(TransferSuccessful + restarting +
                                            FileRefusalsText(ModuleConfigFileName, FThread->RefusedValues()));
    if (FProgramMode && FrameConnection->rbUSB_External->isChecked())
        TUiServices::Instance().ShowInformation(
            QStringLiteral("Please reset the USB connection by un-pluging it.\r\n\r\nThe USB port may be "
                           "reconnected after the device has rebooted."));
}

void TForm_ViewUnitLoad::RememberFinishedTransfer() {
    // The module took the file: only now does the unit carry the file's Config Version.
    if (FProgramMode && FUnit && !FThread->ConfigVersionStamp().isEmpty())
        FUnit->SetConfigVersionText(nullptr, FThread->ConfigVersionStamp());
    if (TConnectionHistory* history = History()) {
        history->SetOpProgLast(ConnectionMethodNames[FMethod]);
        // FTargetAddress is the address the transfer was started with, so what the frame shows by
        // now does not matter.
        if (FMethod == cmEthernet)
            history->SetEthernetIPAddressLastSuccessful(FTargetAddress);
        if (FMethod == cmRadio) {
            history->SetRadioIPAddrLastProg(FrameConnection->GetRemoteRadioAddress());
            // The gateway is remembered in one of two ways: by its unit ID when the frame supplies
            // one, otherwise by its address.
            const QString gatewayID = FrameConnection->GetGatewayUnitID();
            if (!gatewayID.isEmpty())
                history->SetRadioGatewayIDLastProg(gatewayID);
            else
                history->SetRadioIPGateLastProg(FrameConnection->GetGatewayAddress());
        }
    }
    // A load leaves what the unit remembers of its last programming as it was.
    if (FProgramMode)
        StoreProgrammedAddresses();
    SaveHistory();
}

void TForm_ViewUnitLoad::StoreProgrammedAddresses() {
    // History() returns null without a unit, so a history found here also proves that FUnit is
    // set.
    TConnectionHistory* history = History();
    if (!history)
        return;
    // These are the addresses in the configuration just sent, not the one used to connect; a
    // module reached at one address may have been programmed to take another.
    const TIPAddressInformation* list = FUnit->Interfaces();
    if (const TNetworkDevice* ethernet = list ? list->FindDeviceByKind(NetworkDeviceEthernet, 0) : nullptr)
        history->SetEthernetIPAddressLastProgrammed(ethernet->GetIPAddress());
    // After a radio transfer this replaces the address that RememberFinishedTransfer stored a
    // moment earlier, provided the unit has a radio device.
    if (const TNetworkDevice* radio = list ? list->FindDeviceByKind(NetworkDeviceRadio, 0) : nullptr)
        history->SetRadioIPAddrLastProg(radio->GetIPAddress());
    if (AsUnitD8M(FUnit))
        if (TFieldDynamic* password = FUnit->FindField(QStringLiteral("Password")))
            history->SetPasswordLastProgrammed(password->GetValueStr());
}

void TForm_ViewUnitLoad::SaveHistory() {
    TConnectionHistory* history = History();
    if (!history)
        return;
    // A unit made for a load has no project element until it enters the project.
    if (history->GetXMLDatabase())
        history->SaveToProject(true, false);
    // Done in both cases, so the changes are also committed for a unit that has no project element
    // yet.
    history->CommitChanges(false, false, nullptr);
}

// ---- file transfers ----

bool TForm_ViewUnitLoad::TransferFile(const QString& path) {
    // File transfers run in the calling thread, so the result is final when this returns.
    CreateController(false);
    return FProgramMode ? ProgramFile(path) : LoadFile(path);
}

bool TForm_ViewUnitLoad::ProgramFile(const QString& path) {
    TUiServices& ui = TUiServices::Instance();
    // Starts from the unit's own format. An existing file then imposes its version and product
    // name, while for a new file the user picks the version.
    TXMLConfigFormat format = FUnit->GetConfigFormat();
    format.Controller = FController.get();
    if (QFileInfo::exists(path)) {
        if (FController)
            FController->SetNewFile(false);
        TDeviceInfoRec info;
        ReadDeviceInfoFromFile(this, path, info, FUnit->DefaultConfigVersion());
        if (!info.ConfigVersionValid) {
            ui.ShowError(QStringLiteral("This configuration file has a file version error!"));
            return false;
        }
        QString message;
        // Sees the version word as it stands in the file, so a 0 gets here before it is replaced
        // below.
        if (!FUnit->CheckConfigVersion(info.ConfigVersion, message)) {
            ui.ShowError(message);
            return false;
        }
        // A file with version 0 is written as 4112; one with version 4200 keeps 4200.
        format.Version = info.ConfigVersion == 0 ? UnversionedFileFormat : info.ConfigVersion;
        format.ProductName = info.ProductName;
        // A result other than 1 ends the operation before the file is written, and no message is
        // shown here.
        if (FController && FController->CheckForWrite(this, format, info) != 1)
            return false;
    } else {
        if (FController)
            FController->SetNewFile(true);
        if (!ChooseNewFileVersion(format.Version))
            return false;
    }
    if (FUnit->SaveToConfigurationFile(this, path, false, format))
        return true;
    ui.ShowError(TransferFailed);
    return false;
}

bool TForm_ViewUnitLoad::ChooseNewFileVersion(std::int32_t& version) {
    // The dialog has this form as its parent but is deleted at the end of the function; a QObject
    // leaves its parent when deleted, so it is not freed twice.
    const std::unique_ptr<TForm_ViewUnitVersionSelection> selection(
        TForm_View::BuildForObject<TForm_ViewUnitVersionSelection>(this, FUnit));
    selection->LoadFromObject();
    // On cancel the caller's version is left untouched, and ProgramFile stops without writing.
    if (selection->ShowModal() != mrOk)
        return false;
    version = selection->GetSelectedVersion();
    return true;
}

bool TForm_ViewUnitLoad::LoadFile(const QString& path) {
    TUiServices& ui = TUiServices::Instance();
    if (!QFileInfo::exists(path)) {
        ui.ShowError(QStringLiteral("File \"%1\" not Found").arg(path));
        return false;
    }
    TDeviceInfoRec info;
    QString remarks;
    ReadDeviceInfoFromFile(this, path, info, FUnit->DefaultConfigVersion(), &remarks);
    // With a controller the remarks found in the file are handed to it and its check decides.
    // Without one, the user is asked here, and only when there are remarks.
    if (FController) {
        FController->SetFileRemarks(remarks);
        if (FController->CheckForRead(this, info) != 1)
            return false;
    } else if (!remarks.isEmpty() &&
               ui.MessageBox(TMsgDlgType::Warning,
                             remarks + QStringLiteral("Continue with configuration load?"), mbOK | mbCancel,
                             mrOk) != mrOk) {
        return false;
    }
    // Has to exist before the file is opened: it is not passed to the call, yet it is what holds
    // the refused values afterwards.
    const TRefusedStoredValues refused;
    if (FUnit->OpenConfigurationFile(this, path, FController.get(), false)) {
        // Kept until TransferDone, which appends it to the success message.
        FFileRefusals = FileRefusalsText(path, refused.Values());
        return true;
    }
    ui.ShowError(TransferFailed);
    return false;
}

TForm_ViewUnitLoad* AsFormViewUnitLoad(TObject* object) {
    return dynamic_cast<TForm_ViewUnitLoad*>(object);
}

// ---- launchers ----

namespace {

// The dialog of the definition's class (the unit's default when it names none), which must descend from
// the base; without a definition the unit's own dialog.
std::unique_ptr<TForm_View> MakeTransferDialog(QObject* view, TUnitBase* unit, TXMLRefProgForm* definition,
                                               const TClassRef& base, const TClassRef* defaultClass,
                                               const QString& invalidText,
                                               QObject* (TUnitBase::*unitMaker)(QObject*)) {
    // The result is null when the unit makes no form or one of another class, so both launchers
    // test for it.
    if (!definition)
        return std::unique_ptr<TForm_View>(qobject_cast<TForm_View*>((unit->*unitMaker)(view)));
    const TClassRef* formClass = definition->TypeName().isEmpty() ? defaultClass : definition->TypeClass();
    // A named class that cannot be found ends here too, rather than falling back to the default
    // one.
    if (!formClass || !formClass->InheritsFrom(base))
        throw Exception(invalidText);
    return std::unique_ptr<TForm_View>(
        TForm_View::BuildOfClassForObjectAndDefinition(*formClass, view, unit, definition));
}

} // namespace

int ProgramUnitFromView(QObject* view, TUnitBase* unit, TXMLRefProgForm* definition) {
    if (!unit)
        return 0;
    // Programming accepts a dialog of any class derived from TForm_View, because nothing beyond
    // the base interface is called below.
    const std::unique_ptr<TForm_View> form = MakeTransferDialog(
        view, unit, definition, TForm_View::ClassRef(), unit->ProgramFormClass(),
        QStringLiteral("Invalid configuration program form definition"), &TUnitBase::CreateProgramForm);
    if (!form)
        return 0;
    form->LoadFromObject();
    const int result = form->ShowModal();
    // After mrOk the unit matches what was programmed, so it no longer counts as changed.
    if (result == mrOk)
        unit->MarkUnchanged();
    return result;
}

int ShowUnitLoadForm(QObject* view, TUnitBase* unit, TUnitBase* sourceUnit, TXMLRefProgForm* definition) {
    if (!unit)
        return 0;
    std::unique_ptr<TForm_View> form = MakeTransferDialog(
        view, unit, definition, TForm_ViewUnitLoad::ClassRef(), unit->LoadFormClass(),
        QStringLiteral("Invalid configuration load form definition"), &TUnitBase::CreateLoadForm);
    // A load needs SetSourceUnit, so the dialog has to be a TForm_ViewUnitLoad. The cast also
    // covers a dialog made by the unit itself, which MakeTransferDialog does not check against the
    // base class.
    auto* dialog = qobject_cast<TForm_ViewUnitLoad*>(form.get());
    if (!dialog)
        return 0;
    // Must come before LoadFromObject, which takes the shown unit, the adapter rule and the
    // initial history from it.
    dialog->SetSourceUnit(sourceUnit);
    dialog->LoadFromObject();
    const int result = dialog->ShowModal();
    // The dialog and its thread are gone before the unit announces its new content; the dialog
    // pointer must not be used after this.
    form.reset();
    if (result == mrOk) {
        unit->ClearModTags(true, true);
        unit->CheckMappingDevices(dynamic_cast<TObject*>(view), false);
        unit->NotifyChange(unit, vnObjectChanged, nullptr, true);
    }
    return result;
}

int LoadUnitIntoNewUnit(QObject* view, TUnitBase* unit, TLoadedUnit& newUnit, TXMLRefProgForm* definition,
                        bool add) {
    // Emptied first, so the caller finds no unit left from an earlier call on whichever path this
    // returns.
    newUnit = {};
    TUnits* units = UnitsOfProject(unit);
    if (!unit || !units)
        return 0;
    std::unique_ptr<TUnitBase> created = units->CreateUnit(unit->TypeName());
    if (!AsUnit(created.get()))
        throw Exception(QStringLiteral("'") + unit->TypeName() + QStringLiteral("' is not a unit type"));
    const TConnectionHistory* oldHistory = unit->ConnectionHistory();
    TConnectionHistory* history = created->ConnectionHistory();
    // The load dialog works with the history of the new unit, which therefore gets the passwords
    // known for the old one.
    if (oldHistory && history) {
        history->SetPasswordLastProgrammed(oldHistory->GetPasswordLastProgrammed());
        history->SetPasswordLastSuccessful(oldHistory->GetPasswordLastSuccessful());
    }
    const int result = ShowUnitLoadForm(view, created.get(), unit, definition);
    // The created unit is freed here; neither the project nor the old unit has taken it over.
    if (result != mrOk)
        return result;
    // A plain pointer for the caller. The project owns the unit when add is true; otherwise
    // newUnit.Owned does and must be kept for as long as Unit is used.
    newUnit.Unit = created.get();
    if (add)
        units->AddUnit(std::move(created));
    else
        newUnit.Owned = std::move(created);
    return result;
}

TUnitBase* CreateD8MUnitFromDevice(QObject* view, TUnits* units, TXMLRefProgForm* definition) {
    if (!units)
        return nullptr;
    std::unique_ptr<TUnitBase> created = units->CreateUnit(QStringLiteral("D8M"));
    // A null unit from CreateUnit is covered as well: ShowUnitLoadForm then returns 0, which is
    // not mrOk.
    if (ShowUnitLoadForm(view, created.get(), nullptr, definition) != mrOk)
        return nullptr;
    // Opened after the dialog has closed, so that the batch covers just the adding and the
    // renaming.
    TUnits::TBatch batch(*units);
    TUnitBase* unit = units->AddUnit(std::move(created));
    // The name comes from the loaded configuration and may already be taken in the project, so it
    // is made unique once the unit has been added.
    if (unit)
        unit->SetUnitName(nullptr, unit->GetUniqueName(unit->GetUnitName()));
    batch.Commit();
    return unit;
}

/*
 * Logs a telnet connection in to one unit from a modal dialog, for a live window that goes on
 * using the connection. RunForUnit hands over the connection, gateways and allowed methods and
 * only then loads the dialog, since loading selects the remembered method. Connect runs
 * ConnectToUnit with FConnecting set, and its result becomes the modal result, where mrNone keeps
 * the dialog open. A cancel during the wait is noted in FCancelRequested and takes effect once the
 * attempt has returned. A success goes into the unit's connection history, where InitFromHistory
 * finds it next time.
 */
#include "comms/gui/FormViewUnitConnect.h"

#include "comms/gui/BusyCursor.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "platform/UiServices.h"
#include "project/ConnectionHistoryObject.h"
#include "project/UnitObject.h"
#include "views/DialogControls.h"

#include <QApplication>
#include <QPushButton>

#include <array>
#include <memory>
#include <utility>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUnitConnect, TForm_View)

const QString TForm_ViewUnitConnect::ConnectionLostText =
    QStringLiteral("The connection to the module was lost.");
const QString TForm_ViewUnitConnect::ModuleSilentText = QStringLiteral("The module stopped answering.");

namespace {

const QString FailedPrefix = QStringLiteral("Connection failed - ");
const QString UsbHint = QStringLiteral(" (try unpluging the USB Device and reconnecting it)");
// Indexed by the open result, so the order is fixed: 0 reads "Connection OK" and 3 "Bad Device".
const std::array<QString, 4> ResultTexts{QStringLiteral("Connection OK"), QStringLiteral("Bad Connection"),
                                         QStringLiteral("Bad Login"), QStringLiteral("Bad Device")};

// The window the dialog shows over: its parent window once that is on screen (a live window opens the
// dialog before it shows itself), else the active window or the front-most form.
QWidget* WindowToShowOver(const QWidget& dialog) {
    if (QWidget* parent = dialog.parentWidget(); parent && parent->window()->isVisible())
        return parent->window();
    if (QWidget* active = QApplication::activeWindow(); active && active != &dialog)
        return active;
    for (TForm* form : TForm::ScreenForms())
        if (form != &dialog && form->isVisible())
            return form;
    return nullptr;
}

// Centres the dialog on that window: 530 by 276 over a centre of (800, 600) goes to (535, 462).
// With no window to show over it stays where it is.
void PlaceOverOwner(QWidget& dialog) {
    if (const QWidget* over = WindowToShowOver(dialog))
        dialog.move(over->frameGeometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

} // namespace

TForm_ViewUnitConnect::TForm_ViewUnitConnect() = default;

void TForm_ViewUnitConnect::CreateForObject(QObject* parent, TObject* object) {
    TForm_View::CreateForObject(parent, object);
    // Has to be set before BuildControls, which builds the connection frame for this unit.
    FUnit = AsUnitBase(object);
    BuildControls();
}

void TForm_ViewUnitConnect::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewUnitConnect"));
    setWindowTitle(QStringLiteral("Connect to Unit"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    FrameConnection = TFrame_View::BuildForObject<TFrame_ViewUnitConnection>(this, FUnit);
    FrameConnection->setObjectName(QStringLiteral("FrameConnection"));
    FrameConnection->move(0, 0);
    FrameConnection->OnInputChanged = [this](TFrame_ViewUnitConnection*) { UpdateOkButton(); };
    // The default leaves the radio out; RunForUnit widens it for a radio unit that is no gateway.
    FrameConnection->SetAllowedMethods(amEthernet | amUsbExternal);
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {356, 244, 75, 25});
    BitBtn_OK->setText(QStringLiteral("Connect"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {442, 244, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    SetClientSize(ScaleValue(DesignWidth), ScaleValue(DesignHeight));
    // Connect has no modal result of its own, unlike Cancel: the handler sets one when the attempt
    // is over.
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
    Loaded();
}

void TForm_ViewUnitConnect::SetMethods(std::uint8_t bits) {
    // Bits outside the limit drop out: 255 gives 19, and 4 gives 0.
    FrameConnection->SetAllowedMethods(bits & MethodLimit);
}

void TForm_ViewUnitConnect::SetUnits(TUnits* units) {
    FrameConnection->Units = units;
}

// The dialog is destroyed on return, while a connection passed in stays with the caller.
int TForm_ViewUnitConnect::RunForUnit(QObject* owner, TUnitBase* unit, Td8TelnetConnection* connection) {
    const std::unique_ptr<TForm_ViewUnitConnect> dialog(
        TForm_View::BuildForObject<TForm_ViewUnitConnect>(owner, unit));
    dialog->SetConnection(connection);
    // Units and methods first: the method remembered may be the radio, which the mask allows.
    dialog->SetUnits(unit ? unit->OwnerUnits() : nullptr);
    if (unit && unit->IsRadioUnit() && !unit->GetGatewayMode())
        dialog->SetMethods(MethodLimit);
    dialog->LoadFromObject();
    PlaceOverOwner(*dialog);
    return dialog->ShowModal();
}

// The history comes after the frame has loaded, so the remembered method replaces the frame's own
// choice. The button comes last because it judges the final input.
void TForm_ViewUnitConnect::LoadFromObject() {
    TForm_View::LoadFromObject();
    FrameConnection->SetUnit(FUnit);
    FrameConnection->LoadFromObject();
    FrameConnection->UseConnectInstruction();
    InitFromHistory();
    UpdateOkButton();
}

void TForm_ViewUnitConnect::InitFromHistory() {
    const TConnectionHistory* history = FUnit ? FUnit->ConnectionHistory() : nullptr;
    if (!history)
        return;
    FrameConnection->SelectMethodByName(history->GetOpDiagLast());
    // A remembered USB method refreshes the frame at once, as a press of its refresh button would.
    if (FrameConnection->Method() == cmUsbExternal)
        FrameConnectionbtnUsbRefreshClick();
}

void TForm_ViewUnitConnect::FrameConnectionbtnUsbRefreshClick() {
    FrameConnection->btnUsbRefreshClick();
}

void TForm_ViewUnitConnect::UpdateOkButton() {
    BitBtn_OK->setEnabled(FrameConnection->IsInputComplete());
}

void TForm_ViewUnitConnect::EnableInputs(bool on) {
    // Turning the inputs on again does not enable Connect while the input is incomplete. Cancel is
    // left alone, so that it can end the wait.
    BitBtn_OK->setEnabled(on && FrameConnection->IsInputComplete());
    FrameConnection->SetInputsEnabled(on);
}

QString TForm_ViewUnitConnect::ResultText(int result) {
    // A result outside the table, negative ones included, is shown by number, such as "Result 7".
    if (result >= 0 && result < int(ResultTexts.size()))
        return ResultTexts[std::size_t(result)];
    return QStringLiteral("Result %1").arg(result);
}

void TForm_ViewUnitConnect::done(int result) {
    // While an attempt runs nothing closes here; BitBtn_OKClick sets the final result afterwards.
    // A cancel that comes before there is a connection has no wait to end and is dropped.
    if (!FConnecting) {
        TForm_View::done(result);
        return;
    }
    // Cancel (also Esc or the window's close) while Connect waits ends the wait; the dialog then closes.
    if (result != mrOk && FConnection) {
        // Set before Cancel(), so that ConnectToUnit finds it when OpenAs returns.
        FCancelRequested = true;
        FConnection->Cancel();
    }
}

void TForm_ViewUnitConnect::BitBtn_OKClick() {
    if (FConnecting)
        return;
    FConnecting = true;
    FCancelRequested = false;
    EnableInputs(false);
    const bool saved = BeginUpdating();
    int closeResult = mrNone;
    QString failure;
    {
        // The inner block ends the busy cursor before the error box below opens.
        const TBusyCursor busy;
        try {
            closeResult = ConnectToUnit();
        } catch (const std::exception& e) {
            failure = ExceptionMessage(e);
            closeResult = mrAbort;
        }
    }
    // An attempt that raised is not closed silently: the window the user asked for would just vanish.
    if (!failure.isEmpty())
        TUiServices::Instance().ShowError(failure);
    EndUpdating(saved);
    EnableInputs(true);
    // Must be cleared before the modal result is set, because done() closes nothing while it is
    // true.
    FConnecting = false;
    // A cancel wins over whatever the attempt returned, and the flag is reset for the next run.
    SetModalResult(std::exchange(FCancelRequested, false) ? mrCancel : closeResult);
}

int TForm_ViewUnitConnect::ConnectToUnit() {
    // Made on the first Connect and kept, so a retry after a failed log-in uses the same object.
    if (!FConnection) {
        FOwnConnection = MakeConnection<Td8TelnetConnection>(FUnit);
        FConnection = FOwnConnection.get();
    }
    const std::uint8_t method = FrameConnection->Method();
    const QString target = FrameConnection->GetTargetAddress();
    switch (method) {
    case cmEthernet:
    case cmUsbExternal:
        FConnection->Host = target;
        break;
    case cmRadio:
        if (!FrameConnection->ConfigureRadioRoute())
            return mrAbort;
        // Over the radio the host is the remote radio's address, not the frame's target, and the
        // route must have been configured first.
        FConnection->Host = IPAddressToStr(FrameConnection->GetRemoteRadioAddress());
        break;
    default:
        return mrAbort;
    }
    const int result = FConnection->OpenAs(FrameConnection->UserName(), FrameConnection->Password(), true);
    // Tested before the result: a cancelled attempt shows no error box and is not remembered, even
    // if the log-in went through.
    if (FCancelRequested)
        return mrCancel;
    if (result == orConnected) {
        RememberSuccess(method, target);
        return mrOk;
    }
    const QString& reason = FConnection->FailureReason();
    // The connection's own reason is preferred. Without one, result 2 reads "Connection failed -
    // Bad Login".
    QString text = FailedPrefix + (reason.isEmpty() ? ResultText(result) : reason);
    if (method == cmUsbExternal && result == orNoConnection)
        text += UsbHint;
    TUiServices::Instance().ShowError(text);
    return mrNone;
}

bool TForm_ViewUnitConnect::OfferReconnect(QObject* owner, TUnitBase* unit, Td8TelnetConnection* connection,
                                           const QString& cause) {
    // Without a connection, or on No, it returns before anything is disconnected.
    if (!connection || !TUiServices::Instance().AskYesNo(cause + QStringLiteral("\r\n\r\nReconnect?")))
        return false;
    // A module that stopped answering may still hold the connection open.
    connection->Disconnect();
    if (RunForUnit(owner, unit, connection) != mrOk)
        return false;
    if (!connection->IsConnected()) {
        TUiServices::Instance().ShowError(QStringLiteral("Failed to Connect"));
        return false;
    }
    return true;
}

// Only a method that ConnectToUnit accepts gets here, so it can index the method names. USB leaves
// just its name in the history.
void TForm_ViewUnitConnect::RememberSuccess(std::uint8_t method, const QString& target) {
    TConnectionHistory* history = FUnit ? FUnit->ConnectionHistory() : nullptr;
    if (!history)
        return;
    if (method == cmEthernet)
        history->SetEthernetIPAddressLastSuccessful(ParseIPAddress(target));
    if (method == cmRadio) {
        // The gateway is remembered by its unit ID where it has one, otherwise by its address.
        const QString gatewayID = FrameConnection->GetGatewayUnitID();
        if (!gatewayID.isEmpty())
            history->SetRadioGatewayIDLastConnected(gatewayID);
        else
            history->SetRadioIPGateLastConnected(FrameConnection->GetGatewayAddress());
        history->SetRadioIPAddrLastConnected(FrameConnection->GetRemoteRadioAddress());
    }
    // InitFromHistory passes this name to SelectMethodByName.
    history->SetOpDiagLast(ConnectionMethodNames[method]);
    history->CommitChanges(false, false, nullptr);
}

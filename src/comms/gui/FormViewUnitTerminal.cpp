/*
 * Shows a console on a module: received text fills a list, and typed commands or single keys go
 * back over a telnet connection the window owns. Loading the object makes that connection and runs
 * the connect dialog, whose result becomes this dialog's result. Received text passes through
 * AppendReceived to AppendText, which drops it while FSuppress is set, as it is during connecting
 * and reconnecting. Keys arrive through the event filter, and both key paths ask ConnectionOpen
 * before sending, which offers a reconnect when the connection is lost.
 */
#include "comms/gui/FormViewUnitTerminal.h"

#include "comms/gui/ConsoleText.h"
#include "comms/gui/FormViewUnitConnect.h"
#include "foundation/CommonTypesAndConstants.h"
#include "foundation/ExceptionGuard.h"
#include "platform/UiServices.h"
#include "project/UnitObject.h"
#include "views/DialogControls.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUnitTerminal, TForm_View)

namespace {

const QColor ConsoleBackground(0, 0, 128);
const QString Placeholder = QStringLiteral("Terminal");

// Rows of the console's fixed height.
class TFixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width still follows the text, which the horizontal scroll bar depends on; just the
        // height is fixed.
        return {QStyledItemDelegate::sizeHint(option, index).width(),
                ScaleValue(TForm_ViewUnitTerminal::RowHeight)};
    }
};

void UseConsoleColours(QWidget* control) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, ConsoleBackground);
    palette.setColor(QPalette::Text, Qt::white);
    control->setPalette(palette);
    control->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

// OK, Yes, All and Yes to all.
bool IsPositive(int modalResult) {
    constexpr int All = 12;
    constexpr int YesToAll = 14;
    return modalResult == mrOk || modalResult == mrYes || modalResult == All || modalResult == YesToAll;
}

// Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both are accepted.
bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TForm_ViewUnitTerminal::TForm_ViewUnitTerminal() = default;

TForm_ViewUnitTerminal::~TForm_ViewUnitTerminal() {
    // The handler holds a pointer to this window, so it is cleared before Disconnect; text
    // arriving during the disconnect then can't reach a window that is being destroyed.
    if (FConnection) {
        FConnection->OnReceived = nullptr;
        FConnection->Disconnect();
    }
}

void TForm_ViewUnitTerminal::CreateForObject(QObject* parent, TObject* object) {
    TForm_View::CreateForObject(parent, object);
    FUnit = AsUnitBase(object);
    BuildControls();
}

void TForm_ViewUnitTerminal::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewUnitTerminal"));
    setWindowTitle(QStringLiteral("Terminal Communications"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    BuildTerminal();
    BuildUnitInfo();
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {656, 404, 88, 25});
    BitBtn_Cancel->setText(QStringLiteral("Close"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // Close.
    BitBtn_Cancel->setAutoDefault(false);
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    SetClientSize(ScaleValue(DesignWidth), ScaleValue(DesignHeight));
    Loaded();
}

void TForm_ViewUnitTerminal::BuildTerminal() {
    gbTerminal = MakeControl<QGroupBox>(this, QStringLiteral("gbTerminal"), {8, 8, 520, 424});
    gbTerminal->setTitle(QStringLiteral("Terminal"));
    Label_Command =
        MakeLabel(gbTerminal, QStringLiteral("Label_Command"), QStringLiteral("Command:"), 10, 26);
    Edit_TermCommandLine =
        MakeControl<QLineEdit>(gbTerminal, QStringLiteral("Edit_TermCommandLine"), {84, 22, 426, 22});
    UseConsoleColours(Edit_TermCommandLine);
    lbTermWindow = MakeControl<QListWidget>(gbTerminal, QStringLiteral("lbTermWindow"), {10, 52, 500, 362});
    // The view doesn't take ownership of a delegate, so the list is also made its parent and frees
    // it.
    lbTermWindow->setItemDelegate(new TFixedRowDelegate(lbTermWindow));
    // Rows differ in width, so that long lines bring the horizontal scroll bar.
    lbTermWindow->setUniformItemSizes(false);
    lbTermWindow->setTextElideMode(Qt::ElideNone);
    lbTermWindow->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    UseConsoleColours(lbTermWindow);
    lbTermWindow->addItem(Placeholder);
    Edit_TermCommandLine->installEventFilter(this);
    lbTermWindow->installEventFilter(this);
}

void TForm_ViewUnitTerminal::BuildUnitInfo() {
    gbCommunications = MakeControl<QGroupBox>(this, QStringLiteral("gbCommunications"), {536, 8, 216, 386});
    gbCommunications->setTitle(QStringLiteral("Communications"));
    gbUnitInfo = MakeControl<QGroupBox>(gbCommunications, QStringLiteral("gbUnitInfo"), {8, 20, 200, 356});
    gbUnitInfo->setTitle(QStringLiteral("Unit Information"));
    struct TEntry {
        // A reference to the member pointer, so that the loop below fills in the window's own
        // fields.
        QLineEdit*& Edit;
        const char* Name;
        const char* Caption;
    };
    const std::array<TEntry, 6> entries{{{leModelName, "leModelName", "Model"},
                                         {leDeviceName, "leDeviceName", "Device Name"},
                                         {leLocation, "leLocation", "Location"},
                                         {leDescription, "leDescription", "Description"},
                                         {leowner, "leowner", "Owner"},
                                         {leContact, "leContact", "Contact"}}};
    int top = 22;
    for (const TEntry& entry : entries) {
        const QString name = QString::fromLatin1(entry.Name);
        // The label's name drops the "le" prefix: "leModelName" gives "Label_ModelName".
        MakeLabel(gbUnitInfo, QStringLiteral("Label_") + name.mid(2), QString::fromLatin1(entry.Caption), 10,
                  top);
        entry.Edit = MakeControl<QLineEdit>(gbUnitInfo, name, {10, top + 16, 180, 22});
        entry.Edit->setReadOnly(true);
        // Label, edit and gap take 54 units. The sixth label is thus at 22 + 5 * 54 = 292 and its
        // edit spans 308 to 330, inside the group's height of 356.
        top += 54;
    }
}

void TForm_ViewUnitTerminal::LoadFromObject() {
    TForm_View::LoadFromObject();
    MakeOwnConnection();
    FSuppress = false;
    setResult(Connect());
}

void TForm_ViewUnitTerminal::MakeOwnConnection() {
    FConnection = MakeConnection<Td8TelnetConnection>(FUnit);
    FConnection->OnReceived = [this](QObject* sender, const QString& text) { AppendReceived(sender, text); };
}

int TForm_ViewUnitTerminal::Connect() {
    if (!FConnection)
        MakeOwnConnection();
    // Text received while the connect dialog runs is dropped by AppendText. The guard lifts this
    // on leaving the block, also by an exception, so the console can't stay mute.
    FSuppress = true;
    int result = mrNone;
    {
        const auto suppressEnd = qScopeGuard([this] { FSuppress = false; });
        result = TForm_ViewUnitConnect::RunForUnit(this, FUnit, FConnection.get());
        // A positive answer alone doesn't prove a connection, so the connection itself is asked
        // too; a cancelled dialog brings no error message.
        if (IsPositive(result) && !FConnection->IsConnected())
            TUiServices::Instance().ShowError(QStringLiteral("Failed to Connect"));
    }
    if (FConnection->IsConnected())
        ShowUnitInfo(FConnection->Info);
    return result;
}

// Fills the fields from the info while the connection is open and blanks them otherwise. The
// previous FSuppress is put back at the end because callers differ: Connect calls with it off,
// ConnectionOpen with it on.
void TForm_ViewUnitTerminal::ShowUnitInfo(const TDeviceInfoRec& info) {
    const bool open = FConnection && FConnection->IsConnected();
    const bool saved = FSuppress;
    FSuppress = open;
    leModelName->setText(open ? info.ModelName : QString());
    leDeviceName->setText(open ? info.DeviceName : QString());
    leLocation->setText(open ? info.Location : QString());
    leDescription->setText(open ? info.Description : QString());
    leowner->setText(open ? info.Owner : QString());
    leContact->setText(open ? info.Contact : QString());
    FSuppress = saved;
}

void TForm_ViewUnitTerminal::AppendReceived(QObject*, const QString& text) {
    AppendText(*lbTermWindow, text);
    // Making the last row current scrolls the list to the newest text.
    lbTermWindow->setCurrentRow(lbTermWindow->count() - 1);
}

// The last row is the line still being received, so text split over several calls continues there
// instead of starting a new row. The MaxLines cap is applied before the new text goes in, so one
// call may end above it and the next one trims the oldest rows. takeItem hands the row to the
// caller, hence the delete.
void TForm_ViewUnitTerminal::AppendText(QListWidget& lines, const QString& text) {
    if (FSuppress)
        return;
    lines.setUpdatesEnabled(false);
    while (lines.count() > MaxLines)
        delete lines.takeItem(0);
    // The module's text starts below the placeholder, never on its line.
    if (lines.count() == 0 || (lines.count() == 1 && lines.item(0)->text() == Placeholder))
        lines.addItem(QString());
    QString current = lines.item(lines.count() - 1)->text();
    // Called for a finished line: it goes into the last row and an empty row opens below. Starting
    // from 3 rows, two finished lines fill rows 3 and 4 and leave 5, the fifth taking the
    // unfinished rest after the call.
    AddConsoleText(current, text, [&lines](const QString& line) {
        lines.item(lines.count() - 1)->setText(line);
        lines.addItem(QString());
    });
    lines.item(lines.count() - 1)->setText(current);
    lines.setUpdatesEnabled(true);
}

bool TForm_ViewUnitTerminal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_TermCommandLine && CommandLineKey(event))
        return true;
    if (watched == lbTermWindow && ListKey(event))
        return true;
    return TForm_View::eventFilter(watched, event);
}

// Handles Enter in the command line and leaves other keys to the edit. The command goes out on the
// release, and releases made by auto-repeat are skipped, so holding Enter sends it once.
bool TForm_ViewUnitTerminal::CommandLineKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!IsEnter(key->key()))
        return false;
    // The press is taken too, so that Enter never reaches the dialog's buttons.
    if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() && FConnection && ConnectionOpen()) {
        // The carriage return ends the command for the module. The edit is cleared just after
        // sending, so a refused reconnect keeps the text.
        FConnection->Send(Edit_TermCommandLine->text() + QLatin1Char('\r'));
        Edit_TermCommandLine->clear();
    }
    return true;
}

// Tells whether sending may go on, offering a reconnect first if the connection was lost. It also
// returns true without a connection object, so callers must test FConnection before using it, as
// both do.
bool TForm_ViewUnitTerminal::ConnectionOpen() {
    if (!FConnection || FConnection->IsConnected())
        return true;
    // Nothing typed is lost: the line stays for the reconnected module.
    if (FReconnecting)
        return false;
    // Another key event handled while the offer is open would come back here; the flag makes it
    // return false instead of opening a second offer.
    FReconnecting = true;
    const auto offered = qScopeGuard([this] { FReconnecting = false; });
    // This must come before FSuppress is set, or AppendText would drop the notice. The leading
    // line break keeps it off a half-received line.
    AppendReceived(nullptr, QStringLiteral("\r\n") + TForm_ViewUnitConnect::ConnectionLostText +
                                QStringLiteral("\r\n"));
    FSuppress = true;
    const auto suppressEnd = qScopeGuard([this] { FSuppress = false; });
    const bool reconnected = TForm_ViewUnitConnect::OfferReconnect(this, FUnit, FConnection.get(),
                                                                   TForm_ViewUnitConnect::ConnectionLostText);
    // Runs whether or not the reconnect worked: the fields show the module's details again or go
    // blank.
    ShowUnitInfo(FConnection->Info);
    return reconnected;
}

// Sends a key pressed in the list straight to the module, without adding it to the list here. Keys
// without text, such as the arrows, stay with the list, while Escape and Tab keep their dialog
// meaning.
bool TForm_ViewUnitTerminal::ListKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().isEmpty() || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab ||
        key->key() == Qt::Key_Backtab)
        return false;
    if (FConnection && ConnectionOpen())
        FConnection->SendKey(key->text().at(0));
    // The key is taken even when it wasn't sent; otherwise the list would use it for its own
    // keyboard search and move the current row.
    return true;
}

/*
 * Reads a unit's IO block by block over a logged-in telnet connection, shows it in one grid per
 * tab and writes the values the user changes. The base window supplies the buttons, status line
 * and continuous timer, and the derived one does the reading and writing. Grids ask for work
 * through window messages, and the updating state keeps a second command off the connection while
 * one runs. Writes asked for during a full read are queued and sent between blocks. A closed
 * connection, or a pass without one answer, stops the continuous update and leads to an offer to
 * reconnect.
 */
#include "comms/gui/FormViewUnitIODiagnostics.h"

#include "comms/EthernetCommsObject.h"
#include "comms/gui/BusyCursor.h"
#include "comms/gui/FormViewUnitConnect.h"
#include "comms/gui/GridViewUnitIOBlocks.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/gui/ControlDetails.h"
#include "platform/UiServices.h"
#include "platform/WindowMessage.h"
#include "project/UnitClassD8.h"
#include "project/UnitViewInterfaces.h"
#include "project/VTQDeviceDescriptionObject.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"
#include "views/ScreenScale.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <memory>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUnitIODiagnostics, TForm_View)

// The D8 window's class also carries the diagnostics run that the unit asks for by the class's name.
const TClassRef& TForm_ViewUnitZ8UZDiagnostics::ClassRef() {
    static const TClassRef ref(QStringLiteral("TForm_ViewUnitZ8UZDiagnostics"),
                               &TForm_ViewUnitIODiagnostics::ClassRef());
    // A static local is initialised once, so the two makers are registered on the first call only.
    static const bool hasMakers = [] {
        ref.SetFactory<TFormViewInstanceMaker>(std::function<TFormViewInstanceMaker>(
            []() -> TForm_View* { return new TForm_ViewUnitZ8UZDiagnostics; }));
        ref.SetFactory<TUnitIODiagnosticsRunner>(
            std::function<TUnitIODiagnosticsRunner>(&ShowUnitIODiagnostics));
        return true;
    }();
    (void)hasMakers;
    return ref;
}

namespace {

constexpr int kIODiagButtonPanelHeight = 41;
// How long OfferReconnect waits before it looks again whether the read has ended.
constexpr int ReofferDelayMs = 10;
constexpr int kIODiagStatusHeight = 19;

} // namespace

// ---- TForm_ViewUnitIODiagnostics ----

TForm_ViewUnitIODiagnostics::TForm_ViewUnitIODiagnostics() = default;

void TForm_ViewUnitIODiagnostics::CreateForObject(QObject* parent, TObject* object) {
    TForm_View::CreateForObject(parent, object);
    BuildControls();
    SetupLayout();
}

void TForm_ViewUnitIODiagnostics::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewUnitIODiagnostics"));
    setWindowTitle(QStringLiteral("Read Inputs"));
    Inputs_Status = new QStatusBar(this);
    Inputs_Status->setObjectName(QStringLiteral("Inputs_Status"));
    Inputs_Status->setSizeGripEnabled(false);
    Inputs_Status->setGeometry(0, 0, 400, ScaleValue(kIODiagStatusHeight));
    FStatusPanel = new QLabel(Inputs_Status);
    Inputs_Status->addWidget(FStatusPanel, 1);

    Panel_Buttons =
        MakeControl<QFrame>(this, QStringLiteral("Panel_Buttons"), {0, 0, 400, kIODiagButtonPanelHeight});
    BitBtn_Reset = MakeControl<QPushButton>(Panel_Buttons, QStringLiteral("BitBtn_Reset"), {8, 8, 75, 25});
    BitBtn_Reset->setText(QStringLiteral("&Reset"));
    BitBtn_Update = MakeControl<QPushButton>(Panel_Buttons, QStringLiteral("BitBtn_Update"), {88, 8, 75, 25});
    BitBtn_Update->setText(QStringLiteral("&Update"));
    CheckBox_Continuous = MakeCheckBox(Panel_Buttons, QStringLiteral("CheckBox_Continuous"),
                                       QStringLiteral("Continuous"), {172, 12, 90, 17});
    BitBtn_Done = MakeControl<QPushButton>(Panel_Buttons, QStringLiteral("BitBtn_Done"), {317, 8, 75, 25});
    BitBtn_Done->setText(QStringLiteral("&Done"));
    SetAnchors(BitBtn_Done, TAnchors(akTop | akRight));
    FollowAnchors(Panel_Buttons);
    // In a Qt dialog, Enter could otherwise press one of these buttons as the automatic default.
    for (QPushButton* button : {BitBtn_Reset, BitBtn_Update, BitBtn_Done})
        button->setAutoDefault(false);
    SetCancelButton(BitBtn_Done);

    ScrollBox_Content = new QScrollArea(this);
    ScrollBox_Content->setObjectName(QStringLiteral("ScrollBox_Content"));
    ScrollBox_Content->setFrameShape(QFrame::NoFrame);
    ScrollBox_Content->setWidgetResizable(true);

    Timer_ContinuosUpdateTimer = new QTimer(this);
    Timer_ContinuosUpdateTimer->setObjectName(QStringLiteral("Timer_ContinuosUpdateTimer"));
    // Only the interval is set here; the derived window starts the timer.
    Timer_ContinuosUpdateTimer->setInterval(ContinuousIntervalMs);

    connect(BitBtn_Update, &QPushButton::clicked, this, [this] { GuardedCall([this] { Update(); }); });
    connect(BitBtn_Reset, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            // Reset is ignored while a command runs.
            if (!IsUpdating())
                ResetResults();
        });
    });
    connect(BitBtn_Done, &QPushButton::clicked, this, [this] {
        // Unchecked before closing, so that a tick still to come does not start another read.
        CheckBox_Continuous->setChecked(false);
        close();
    });
    // Also runs when code clears the box, so Update becomes available again once a failure ends
    // the continuous update.
    connect(CheckBox_Continuous, &QCheckBox::toggled, this,
            [this](bool checked) { BitBtn_Update->setEnabled(!checked); });
    connect(Timer_ContinuosUpdateTimer, &QTimer::timeout, this, [this] { ContinuousTick(); });
}

void TForm_ViewUnitIODiagnostics::SetupLayout() {
    Panel_Buttons->setFrameShape(QFrame::NoFrame);
    SetAlign(Inputs_Status, TAlign::alBottom);
    SetAlign(Panel_Buttons, TAlign::alBottom);
    SetAlign(ScrollBox_Content, TAlign::alClient);
}

void TForm_ViewUnitIODiagnostics::ClearStatus() {
    FStatusPanel->clear();
    Inputs_Status->repaint();
}

void TForm_ViewUnitIODiagnostics::ShowReadingStatus() {
    SetStatusText(QStringLiteral(" Reading IO: "));
}

void TForm_ViewUnitIODiagnostics::ShowWritingStatus() {
    SetStatusText(QStringLiteral(" Writing IO: "));
}

QString TForm_ViewUnitIODiagnostics::StatusText() const {
    return FStatusPanel->text();
}

void TForm_ViewUnitIODiagnostics::SetStatusText(const QString& text) {
    FStatusPanel->setText(text);
    // repaint() draws at once. An update left to the event loop might not appear until a blocking
    // read is over.
    Inputs_Status->repaint();
}

void TForm_ViewUnitIODiagnostics::SetContinuousInterval(int milliseconds) {
    Timer_ContinuosUpdateTimer->setInterval(milliseconds);
}

// One pass by hand: ReadIO fills the blocks and its answer selects between showing and resetting.
// A call while a command runs does nothing.
void TForm_ViewUnitIODiagnostics::Update() {
    if (IsUpdating())
        return;
    ShowReadingStatus();
    if (ReadIO())
        ShowResults();
    else
        ResetResults();
    ClearStatus();
}

void TForm_ViewUnitIODiagnostics::ContinuousTick() {
    // The timer also runs while the box is clear; such ticks end here.
    if (IsUpdating() || !CheckBox_Continuous->isChecked())
        return;
    // Stopped during the read so that ticks cannot pile up; the interval counts from the end of a
    // pass. At 1000 ms, a read of 3 seconds gives one pass about every 4 seconds.
    Timer_ContinuosUpdateTimer->stop();
    try {
        ShowReadingStatus();
        if (ReadIO()) {
            ShowResults();
        } else {
            CheckBox_Continuous->setChecked(false);
            ResetResults();
        }
        ClearStatus();
    } catch (...) {
        // A failing tick ends the continuous update quietly.
        CheckBox_Continuous->setChecked(false);
    }
    // Restarted after a failure too, so checking the box again is enough to resume.
    Timer_ContinuosUpdateTimer->start();
}

void TForm_ViewUnitIODiagnostics::closeEvent(QCloseEvent* event) {
    // Closing a Qt window does not by itself delete it, so the timer would otherwise go on
    // ticking.
    Timer_ContinuosUpdateTimer->stop();
    TForm_View::closeEvent(event);
}

// ---- TForm_ViewUnitZ8UZDiagnostics ----

TForm_ViewUnitZ8UZDiagnostics::TForm_ViewUnitZ8UZDiagnostics() = default;

TForm_ViewUnitZ8UZDiagnostics::~TForm_ViewUnitZ8UZDiagnostics() {
    Timer_ContinuosUpdateTimer->stop();
    // Ends the watch on the unit that CreateForObject started.
    RegistrationManager().UnwatchAll();
}

void TForm_ViewUnitZ8UZDiagnostics::CreateForObject(QObject* parent, TObject* object) {
    TForm_ViewUnitIODiagnostics::CreateForObject(parent, object);
    setObjectName(QStringLiteral("Form_ViewUnitZ8UZDiagnostics"));
    setWindowTitle(QStringLiteral("IO Diagnostics"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Label_UpdateReminder = MakeLabel(Panel_Buttons, QStringLiteral("Label_UpdateReminder"),
                                     QStringLiteral("Press Update to refresh data ..."), 280, 13);
    Label_UpdateReminder->hide();
    // Reset has no use here, as ResetResults only repaints the grids.
    BitBtn_Reset->hide();
    PageControl_DiagWindows = new QTabWidget(ScrollBox_Content);
    PageControl_DiagWindows->setObjectName(QStringLiteral("PageControl_DiagWindows"));
    ScrollBox_Content->setWidget(PageControl_DiagWindows);
    Timer_ContinuosUpdateTimer->start();
    // Has to be set before BuildTabs, which takes the expansion modules from it and passes it to
    // each grid.
    FUnit = AsUnitD8M(object);
    BuildTabs();
    if (FUnit)
        RegistrationManager().Watch(FUnit);
    // Connected after the tabs are built: QTabWidget reports a change when its first tab is added,
    // and TabChanged would then show the reminder.
    connect(PageControl_DiagWindows, &QTabWidget::currentChanged, this,
            [this](int index) { GuardedCall([this, index] { TabChanged(index); }); });
    SetClientSize(ScaleValue(DesignWidth), ScaleValue(DesignHeight));
    Loaded();
}

// Tab 0 is the unit's own IO, made without a device description; each expansion module with a
// description follows in list order. Without a unit there is only tab 0.
void TForm_ViewUnitZ8UZDiagnostics::BuildTabs() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    AddTab(TabSheet1, QStringLiteral("General IO"), nullptr);
    const TVTQDeviceDescriptionList* modules = FUnit ? FUnit->ExpansionModules() : nullptr;
    for (int i = 0; modules && i < modules->Count(); ++i) {
        TVTQDeviceDescription* description = modules->DescriptionAt(i);
        if (!description)
            continue;
        auto* sheet = new QWidget;
        // Numbered from the tabs present, so a skipped module leaves no gap: the first module tab
        // is TabSheet2.
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(PageControl_DiagWindows->count() + 1));
        AddTab(sheet, description->GetName(), description);
    }
}

void TForm_ViewUnitZ8UZDiagnostics::AddTab(QWidget* sheet, const QString& caption,
                                           TVTQDeviceDescription* description) {
    PageControl_DiagWindows->addTab(sheet, caption);
    TFrame_ViewUnitIODiagGrid* frame = TFrame_ViewUnitIODiagGrid::Make(sheet, this, FUnit, description);
    SetAlign(frame, TAlign::alClient);
    // Tabs and frames are added in step, because TabChanged uses the tab's index to find its
    // frame.
    FFrames.append(frame);
}

void TForm_ViewUnitZ8UZDiagnostics::LoadFromObject() {
    TForm_ViewUnitIODiagnostics::LoadFromObject();
    for (TFrame_ViewUnitIODiagGrid* frame : FFrames)
        frame->LoadFromObject();
    // Set by hand because the blocked signal below keeps TabChanged from running. That also keeps
    // the reminder hidden on loading.
    FCurrentFrame = FFrames.value(0);
    const QSignalBlocker quiet(PageControl_DiagWindows);
    PageControl_DiagWindows->setCurrentIndex(0);
}

// Changing tabs reads nothing, so the reminder asks for an Update unless the continuous one will
// do it. An index without a frame, such as -1, gives a null frame.
void TForm_ViewUnitZ8UZDiagnostics::TabChanged(int index) {
    FCurrentFrame = FFrames.value(index);
    Label_UpdateReminder->setVisible(!CheckBox_Continuous->isChecked());
}

bool TForm_ViewUnitZ8UZDiagnostics::event(QEvent* event) {
    // The first activation starts the first read. It is posted, so the activation is finished
    // before the blocking read begins.
    if (event->type() == QEvent::WindowActivate && !FActivated) {
        FActivated = true;
        QTimer::singleShot(0, this, [this] { GuardedCall([this] { Update(); }); });
    }
    if (const TWindowMessageEvent* message = AsWindowMessage(event);
        message && HandleGridMessage(message->Msg(), message->WParam(), message->LParam()))
        return true;
    return TForm_ViewUnitIODiagnostics::event(event);
}

bool TForm_ViewUnitZ8UZDiagnostics::HandleGridMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    // False passes a foreign message on to the base class; the grid messages count as handled even
    // when they are ignored.
    if (msg != WM_IODIAG_REFRESH_BLOCK && msg != WM_IODIAG_WRITE_VALUE && msg != WM_IODIAG_READ_ALL)
        return false;
    // Only the frame of the selected tab is heard.
    if (!FCurrentFrame || wParam != reinterpret_cast<std::intptr_t>(FCurrentFrame))
        return true;
    GuardedCall([&] {
        switch (msg) {
        case WM_IODIAG_REFRESH_BLOCK:
            // A refresh while busy would start a second command on the connection: it is dropped.
            if (!IsUpdating())
                RunUpdating([&] { RefreshBlock(FCurrentFrame, int(lParam)); });
            break;
        case WM_IODIAG_WRITE_VALUE:
            RequestWrite(FCurrentFrame);
            break;
        default:
            Update();
            break;
        }
    });
    return true;
}

// ---- reading ----

bool TForm_ViewUnitZ8UZDiagnostics::ReadIO() {
    // A pass refused because a command is running reports false, as a failed one does.
    if (IsUpdating())
        return false;
    Label_UpdateReminder->hide();
    SetUpdating(true);
    // Tells RequestWrite that this pass will pick up queued writes.
    FReading = true;
    // Outlives the end of the updating, which processes events.
    FInReadIO = true;
    const auto left = qScopeGuard([this] { FInReadIO = false; });
    // Guards run in reverse order, so the updating state ends while FInReadIO is still true.
    // Events handled at that point cannot open the reconnect question inside the read.
    const auto finish = qScopeGuard([this] {
        FReading = false;
        ClearUpdating();
    });
    const TBusyCursor cursor;
    SendPendingWrites();
    // Kept for the whole pass: if the user changes tabs meanwhile, the frame it began with is
    // finished.
    TFrame_ViewUnitIODiagGrid* frame = FCurrentFrame;
    int asked = 0;
    int unanswered = 0;
    for (int block = 0; frame && block < frame->Item()->Blocks().size(); ++block) {
        const TBlockRead read = ReadBlock(frame, block);
        // With four blocks, one of them empty, three time-outs make 3 of 3 unanswered and the
        // module counts as silent. One refusal among them makes it 2 of 3, and the pass succeeds.
        asked += read != TBlockRead::NothingAsked ? 1 : 0;
        unanswered += read == TBlockRead::Unanswered ? 1 : 0;
        // One dot per block shows progress, so three blocks end as " Reading IO: ...".
        SetStatusText(StatusText() + QLatin1Char('.'));
        // Sent between blocks so that a changed output need not wait for the whole pass.
        SendPendingWrites();
        frame->RepaintGrid();
    }
    // The blocks after a loss failed at once and show "x"; a whole pass without one answer is a module
    // that stopped answering while its connection stays open.
    if (ConnectionLost())
        return false;
    // A frame with nothing to ask is not a silent module. ModuleLost returns true, so a silent
    // module makes the pass fail.
    return !(asked > 0 && unanswered == asked && ModuleLost(TForm_ViewUnitConnect::ModuleSilentText));
}

bool TForm_ViewUnitZ8UZDiagnostics::ConnectionLost() {
    // Having no connection object at all is not reported as a loss.
    if (!FConnection || FConnection->IsConnected())
        return false;
    return ModuleLost(TForm_ViewUnitConnect::ConnectionLostText);
}

bool TForm_ViewUnitZ8UZDiagnostics::ModuleLost(const QString& cause) {
    // Every cell reads "x" now: the window says why, stops the continuous update and offers to reconnect.
    CheckBox_Continuous->setChecked(false);
    // Several blocks or writes can notice the same loss; the flag keeps it to one question.
    // Posting it lets the current command unwind first.
    if (!FReconnectOffered) {
        FReconnectOffered = true;
        QTimer::singleShot(0, this, [this, cause] { GuardedCall([this, cause] { OfferReconnect(cause); }); });
    }
    return true;
}

void TForm_ViewUnitZ8UZDiagnostics::OfferReconnect(const QString& cause) {
    // The read that lost the module ends first: its handler clears the status.
    if (FInReadIO || IsUpdating()) {
        QTimer::singleShot(ReofferDelayMs, this,
                           [this, cause] { GuardedCall([this, cause] { OfferReconnect(cause); }); });
        return;
    }
    // Cleared on No as well, so a later failed read can ask again.
    const auto offered = qScopeGuard([this] { FReconnectOffered = false; });
    SetStatusText(cause);
    // After a refusal the cause stays in the status line.
    if (!TForm_ViewUnitConnect::OfferReconnect(this, FUnit, FConnection, cause))
        return;
    ClearStatus();
    Update();
}

TForm_ViewUnitZ8UZDiagnostics::TBlockRead
TForm_ViewUnitZ8UZDiagnostics::ReadBlock(TFrame_ViewUnitIODiagGrid* frame, int block) {
    TIOBlockRecords& blocks = frame->Item()->Blocks();
    if (block < 0 || block >= blocks.size())
        return TBlockRead::NothingAsked;
    const std::int32_t address = blocks[block].Address;
    const std::int32_t count = blocks[block].Count;
    TRegReadValueStateArray values;
    TBlockRead read = TBlockRead::NothingAsked;
    // A block without values has nothing to ask the module.
    if (count > 0) {
        // Without a connection the block is treated as lost, so its cells still get failure
        // entries.
        const int result = FConnection ? FConnection->RegRead(address, count, values) : wrConnectionLost;
        // A refusal ("Failed") is an answer; a time-out or a closed connection is none.
        const bool answered = result != wrTimeout && FConnection && FConnection->IsConnected();
        read = answered ? TBlockRead::Answered : TBlockRead::Unanswered;
        // A reply of the wrong length is dropped whole: 6 values for a count of 8 become 8 failure
        // entries, so the block has one entry per channel asked for.
        if (result != wrSuccess || values.size() != count)
            values = TRegReadValueStateArray(count, TRegReadValueState{5, -1});
    }
    // Checked again in case the list, held by reference, became shorter during the read.
    if (block < blocks.size())
        blocks[block].Values = values;
    return read;
}

void TForm_ViewUnitZ8UZDiagnostics::RefreshBlock(TFrame_ViewUnitIODiagGrid* frame, int block) {
    ShowReadingStatus();
    // Runs on every way out, so the grid is repainted and the status cleared even when the read
    // throws.
    const auto finish = qScopeGuard([this, frame] {
        frame->RepaintGrid();
        ClearStatus();
    });
    ReadBlock(frame, block);
    // One time-out is not enough to call the module silent here; only a closed connection leads to
    // the offer.
    ConnectionLost();
}

void TForm_ViewUnitZ8UZDiagnostics::ShowResults() {
    for (TFrame_ViewUnitIODiagGrid* frame : FFrames)
        frame->RepaintGrid();
}

// Keeps the values: after a failed pass the blocks already hold their failure entries.
void TForm_ViewUnitZ8UZDiagnostics::ResetResults() {
    ShowResults();
}

// ---- writing ----

void TForm_ViewUnitZ8UZDiagnostics::RequestWrite(TFrame_ViewUnitIODiagGrid* frame) {
    // An idle window writes at once, and a full read queues the write. During another write or a
    // single block refresh the request is dropped.
    if (!IsUpdating()) {
        const TIODiagWrite write = frame->PendingWrite();
        RunUpdating([&] { WriteValue(frame, write.Block, write.Index, write.Reread, write.Value); });
    } else if (FReading) {
        // Stored as a copy with its frame, so it still reaches the right grid after a tab change.
        FPendingWrites.append({frame, frame->PendingWrite()});
    }
}

void TForm_ViewUnitZ8UZDiagnostics::SendPendingWrites() {
    // WriteValue clears the status line, so the text is put back for the reading dots to go on.
    const QString status = StatusText();
    while (!FPendingWrites.isEmpty()) {
        // Removed before it is sent, in the order asked. A write queued while this one runs is
        // taken by the same loop.
        const TPendingWrite pending = FPendingWrites.takeFirst();
        // Rereads whatever the request said, because the pass may already have read this block.
        WriteValue(pending.Frame, pending.Write.Block, pending.Write.Index, true, pending.Write.Value);
    }
    SetStatusText(status);
}

void TForm_ViewUnitZ8UZDiagnostics::WriteValue(TFrame_ViewUnitIODiagGrid* frame, int block, int index,
                                               bool reread, double value) {
    ShowWritingStatus();
    const TIOBlockRecords& blocks = frame->Item()->Blocks();
    QString kind;
    std::int32_t channel = 0;
    // The register is the block's address plus the index: 100 and 3 give 103. Kind and channel are
    // used only if the unit knows that register as an output; otherwise nothing is sent.
    const bool output = block >= 0 && block < blocks.size() && FUnit &&
                        FUnit->GetOutputChannel(blocks[block].Address + index, kind, channel);
    const bool written = output && FConnection && FConnection->IoWrite(kind, channel, {value}) == wrSuccess;
    frame->RepaintGrid();
    ClearStatus();
    // No reread on a closed connection; the offer to reconnect takes over.
    if (ConnectionLost())
        return;
    if (reread && written)
        RefreshBlock(frame, block);
}

// ---- the unit's diagnostics ----

void ShowUnitIODiagnostics(TUnitBase& unit, QObject* owner) {
    // Declared before the window, so the window goes first, then the guard disconnects, and the
    // connection object goes last.
    const TConnectionPtr<Td8TelnetConnection> connection = MakeConnection<Td8TelnetConnection>(&unit);
    // Disconnected afterwards, also when the window fails.
    const auto disconnect = qScopeGuard([&connection] { connection->Disconnect(); });
    const int result = TForm_ViewUnitConnect::RunForUnit(owner, &unit, connection.get());
    // Leaves without a message; the connect dialog has already shown its own.
    if (result != mrOk || !connection->IsConnected())
        return;
    const std::unique_ptr<TForm_ViewUnitZ8UZDiagnostics> window(
        TForm_View::BuildForObject<TForm_ViewUnitZ8UZDiagnostics>(owner, &unit));
    // Has to come before the window is shown, because its first activation starts a read over this
    // connection.
    window->SetConnection(connection.get());
    window->LoadFromObject();
    window->ShowModal();
}

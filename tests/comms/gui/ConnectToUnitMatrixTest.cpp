// "Connect to Unit" as the terminal, the monitor and the I/O diagnostics open it, crossed with the
// module's faults: nothing listening, accepted but mute, dropped at each wait of the log-in, a damaged
// reply, a refused log-in, and Cancel at each wait. Every cell ends in time (at once on Cancel) with the
// dialog usable, names its cause, leaves the project file as it was and shows no window.

#include "LiveWindowTestSupport.h"
#include "comms/gui/FormViewUnitConnect.h"
#include "comms/support/HangingPort.h"
#include "definitions/XMLRefUnitMonitorCommForm.h"
#include "foundation/IniUnit.h"
#include "project/UnitMonitorWindow.h"
#include "shell/support/ModalWindow.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Cells without Cancel may have to sit a wait out, so theirs is short. Their upper limit is 3 *
// 400 + 3000 = 4200 ms.
constexpr int ShortLoginTimeoutMs = 400;
// The shipped time-out: a Cancel that waited for it would take three times as long.
constexpr int LongLoginTimeoutMs = 5000;
// Room for a loaded machine on top of what the cell waits for.
constexpr int SlackMs = 3000;
constexpr int CancelWithinMs = 1500;

// Where the dialog connects: to the simulated module, to a port that refuses the connection, or to
// one that keeps the port probe waiting.
enum class TPort { Module, Refusing, Hanging };

// One fault and what the user should see of it. The table fills the fields by position, so a field
// added in the middle shifts the values of every cell. An empty Fault leaves the module as it was
// set up.
struct TConnectCell {
    const char* Name;
    std::function<void(SimulatedD8Settings&)> Fault;
    TPort Port = TPort::Module;
    bool WrongPassword = false;
    // Cancel is clicked once the module has recorded this text, or, when it is empty, 200 ms into the wait.
    bool Cancel = false;
    // Looked for as a part of any transcript entry, not as a whole one.
    QString CancelWhen;
    // The boxes the cell shows; "%1" is the port.
    QStringList Boxes;
    // The answer to the unknown-device question.
    int Answer = 0;
};

// Compared as a whole, line break included. The model in brackets is the value that the garbled
// cell makes the module report.
const QString UnknownModelQuestion =
    QStringLiteral("Connection does not appear to be to a known device type. Continue anyway?\r\n[model: "
                   "~~garbled~~]");

// The first nine cells run to their failure and list the boxes expected, the name of the wait in
// parentheses where there is one. The last five are cancelled and expect no box at all.
std::vector<TConnectCell> ConnectCells() {
    const auto failed = [](const char* text) {
        return QStringList{QStringLiteral("Connection failed - ") + text};
    };
    return {
        {"nothing listening",
         {},
         TPort::Refusing,
         false,
         false,
         {},
         failed("No answer from 127.0.0.1:%1 (connection refused)")},
        {"mute: no login prompt",
         [](SimulatedD8Settings& s) { s.TelnetSilent = true; },
         TPort::Module,
         false,
         false,
         {},
         failed("The module did not answer (login prompt)")},
        {"mute: no password prompt",
         [](SimulatedD8Settings& s) { s.HoldPasswordPrompt = true; },
         TPort::Module,
         false,
         false,
         {},
         failed("The module did not answer (password prompt)")},
        {"dropped at the login prompt",
         [](SimulatedD8Settings& s) { s.TelnetCloseAtConnect = true; },
         TPort::Module,
         false,
         false,
         {},
         failed("The module closed the connection (login prompt)")},
        {"dropped at the password prompt",
         [](SimulatedD8Settings& s) { s.DropAtUser = true; },
         TPort::Module,
         false,
         false,
         {},
         failed("The module closed the connection (password prompt)")},
        {"dropped at the shell prompt",
         [](SimulatedD8Settings& s) { s.DropAtPassword = true; },
         TPort::Module,
         false,
         false,
         {},
         failed("The module closed the connection (shell prompt)")},
        {"dropped at the identity",
         [](SimulatedD8Settings& s) { s.TelnetDropAfterCommand = 1; },
         TPort::Module,
         false,
         false,
         {},
         failed("The module closed the connection (module identity)")},
        {"damaged reply: a garbled model",
         [](SimulatedD8Settings& s) {
             // The log-in itself goes through here; it is the model read afterwards that is not
             // recognised. So the question comes first and, answered with No, is followed by Bad
             // Device.
             s.CfgOverrides.insert(QStringLiteral("webpage.MODEL_NAME"), QStringLiteral("~~garbled~~"));
         },
         TPort::Module,
         false,
         false,
         {},
         QStringList{UnknownModelQuestion} + failed("Bad Device"),
         mrNo},
        {"refused log-in", {}, TPort::Module, true, false, {}, failed("Bad Login")},
        {"Cancel at the port probe", {}, TPort::Hanging, false, true, {}, {}},
        {"Cancel at the login prompt",
         [](SimulatedD8Settings& s) { s.TelnetSilent = true; },
         TPort::Module,
         false,
         true,
         {},
         {}},
        {"Cancel at the password prompt",
         [](SimulatedD8Settings& s) { s.HoldPasswordPrompt = true; },
         TPort::Module,
         false,
         true,
         QStringLiteral("telnet: vade"),
         {}},
        {"Cancel at the shell prompt",
         [](SimulatedD8Settings& s) { s.HoldLoginAnswer = true; },
         TPort::Module,
         false,
         true,
         QStringLiteral("telnet: ****"),
         {}},
        {"Cancel at the identity",
         [](SimulatedD8Settings& s) {
             // The same command is the cue for Cancel below, so the click falls into the wait for
             // the module's identity.
             s.HeldCommands = {QStringLiteral("cfg read D8Config.webpage.MODEL_NAME")};
         },
         TPort::Module,
         false,
         true,
         QStringLiteral("telnet: cfg read D8Config.webpage.MODEL_NAME"),
         {}},
    };
}

// A way to open the dialog, with the name of the window that would follow a successful log-in and
// must not appear in any cell.
struct TLiveLauncher {
    const char* Name;
    const char* Window;
    // Runs the unit's operation; its modal result, or mrCancel for one that has none.
    std::function<int()> Run;
};

// What the user saw of the dialog.
struct TDialogOutcome {
    // Tells whether the dialog came up at all; the other fields mean nothing while it is false. A
    // time of -1 was not taken, as AfterCancelMs when Cancel was not clicked.
    bool Shown = false;
    qint64 ConnectMs = -1;
    qint64 AfterCancelMs = -1;
    bool StayedOpen = false;
    bool ConnectEnabled = false;
};

class ConnectToUnitMatrix : public LiveWindowTest {
protected:
    void SetUp() override {
        LiveWindowTest::SetUp();
        // Every cell starts from a copy of these settings, so the fault of one cell does not reach
        // the next.
        Pristine = Module.Settings();
    }
    void TearDown() override {
        // The last cell run is a cancelled one and leaves the long time-out in the settings. This
        // comes before the base class's own clean-up because it still writes through Settings.
        UseLoginTimeout(ShortLoginTimeoutMs);
        LiveWindowTest::TearDown();
    }

    // The unit types' log-in time-out, the settings read again.
    void UseLoginTimeout(int milliseconds) const {
        // Starts from the shipped text and not from the file as it stands. After a first call the
        // file may say 400, and the search for 5000 would find nothing to replace.
        QByteArray text = ShippedSettings();
        text.replace("LoginTimeout=5000", "LoginTimeout=" + QByteArray::number(milliseconds));
        WriteTestFile(Settings->Path(), text);
        // Writing the file is not enough: the unit has to be closed and opened again to read it. A
        // value in the result counts as failure. The assertion leaves only this method, not the
        // cell that called it.
        FinaliseIniUnit();
        ASSERT_FALSE(InitialiseIniUnit().has_value());
    }
    TXMLRefUnitMonitorCommForm* MonitorDefinition() const {
        auto* frame = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceUnitFrameView>(
            QStringLiteral(R"(Views[@ID="D8M"]/TVNView/UnitFrameView[@ID="Default"])"), true);
        return frame ? AsXMLRefUnitMonitorCommForm(frame->MonitorComms()) : nullptr;
    }
    std::vector<TLiveLauncher> Launchers() {
        return {{"terminal", "Form_ViewUnitTerminal", [this] { return Remote->ShowTerminal(nullptr); }},
                {"monitor", "Form_ViewUnitMonitorComms",
                 [this] { return ShowUnitMonitorComms(*Remote, nullptr, MonitorDefinition()); }},
                {"I/O diagnostics", "Form_ViewUnitZ8UZDiagnostics", [this] {
                     // This operation has no modal result. Returning mrCancel lets RunCell use one
                     // check for all launchers, but for this one the check proves nothing; the
                     // flag for a shown window does.
                     Remote->ShowIODiagnostics(nullptr);
                     return int(mrCancel);
                 }}};
    }

    // Logs in, clicks Cancel when the cell asks for it, and closes a dialog that stayed open.
    void ActInDialog(TModalWindow& dialog, const TConnectCell& cell, TDialogOutcome& outcome) const {
        // The cast is not checked. It relies on the caller having armed this handler for the
        // connect dialog's name.
        auto& form = static_cast<TForm_ViewUnitConnect&>(dialog.Widget());
        outcome.Shown = true;
        dialog.Enter(QStringLiteral("Edit_UserName"), QStringLiteral("vade"));
        dialog.Enter(QStringLiteral("Edit_Password"),
                     cell.WrongPassword ? QStringLiteral("wrong") : ModulePassword);
        QElapsedTimer connecting;
        QElapsedTimer cancelled;
        QTimer watch;
        // The click on OK below returns only when the attempt is over, so Cancel has to come from
        // a timer that fires during that wait.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Cancel is clicked once, and only while an attempt runs; a click at another time
            // would merely close an idle dialog.
            if (cancelled.isValid() || !form.IsConnecting())
                return;
            const bool due = cell.CancelWhen.isEmpty()
                                 ? connecting.elapsed() > 200
                                 : !Module.Transcript().filter(cell.CancelWhen).isEmpty();
            if (due) {
                // Started before the click, so the time taken by the click itself is included.
                cancelled.start();
                form.BitBtn_Cancel->click();
            }
        });
        if (cell.Cancel)
            watch.start(10);
        connecting.start();
        dialog.Click(QStringLiteral("BitBtn_OK"));
        watch.stop();
        outcome.ConnectMs = connecting.elapsed();
        // Read after the click on OK has returned, so it measures from Cancel to the end of the
        // whole attempt.
        outcome.AfterCancelMs = cancelled.isValid() ? cancelled.elapsed() : -1;
        outcome.StayedOpen = form.isVisible();
        outcome.ConnectEnabled = form.BitBtn_OK->isEnabled();
        // A dialog left open would keep the launcher from returning. What the user saw is recorded
        // before this closes it.
        if (outcome.StayedOpen)
            dialog.Click(QStringLiteral("BitBtn_Cancel"));
    }

    // Runs one cell from the module's settings to the project file. The order matters: module,
    // port, time-out and queued answer must be in place before the launcher runs, since that call
    // returns only after the dialog has closed.
    void RunCell(const TLiveLauncher& launcher, const TConnectCell& cell) {
        SimulatedD8Settings module = Pristine;
        if (cell.Fault)
            cell.Fault(module);
        Module.SetSettings(module);
        // Built for every cell, used or not, and kept until the end so that its port stays taken
        // while the dialog tries it.
        const THangingPort hanging;
        const std::uint16_t port = cell.Port == TPort::Refusing  ? SimulatedD8Module::RefusingPort()
                                   : cell.Port == TPort::Hanging ? hanging.Port()
                                                                 : Module.TelnetPort();
        ASSERT_NE(port, 0);
        UseTelnetPort(port);
        UseLoginTimeout(cell.Cancel ? LongLoginTimeoutMs : ShortLoginTimeoutMs);
        // Queued only for a cell that expects a question; an answer left over would be taken by a
        // later cell's box.
        if (cell.Answer != 0)
            FUi.QueueResult(cell.Answer);
        // Saving first puts the file into the form that saving gives it, so the comparison at the
        // end shows only what the attempt changed.
        FProject->GetXMLProject()->Save();
        const QByteArray before = FileBytes(ProjectPath());
        // Requests pile up over the cells. The count taken here marks where this cell's boxes
        // begin.
        const qsizetype boxes = FUi.Requests().size();

        TDialogOutcome outcome;
        bool windowShown = false;
        {
            TNextModal connect(QStringLiteral("Form_ViewUnitConnect"),
                               [&](TModalWindow& dialog) { ActInDialog(dialog, cell, outcome); });
            // Should not fire. If the window does open it is closed at once, so the cell reports a
            // failure instead of hanging in a modal loop.
            TNextModal window(QString::fromLatin1(launcher.Window), [&](TModalWindow& shown) {
                windowShown = true;
                shown.Widget().close();
            });
            EXPECT_EQ(launcher.Run(), mrCancel);
        }
        ASSERT_TRUE(outcome.Shown);
        EXPECT_FALSE(windowShown) << "no window over a module that is not logged in";
        QStringList expected;
        // The port is known only now. It is filled in just where the marker occurs, because
        // QString::arg warns about a text without one.
        for (const QString& box : cell.Boxes)
            expected.append(box.contains(QLatin1String("%1")) ? box.arg(port) : box);
        EXPECT_EQ(Boxes(boxes), expected);
        if (cell.Cancel) {
            // Needed beside the upper limit: the -1 of a Cancel that was never clicked would pass
            // that one.
            EXPECT_GE(outcome.AfterCancelMs, 0) << "the wait was cancelled";
            EXPECT_LT(outcome.AfterCancelMs, CancelWithinMs) << "Cancel ends the wait at once";
            EXPECT_FALSE(outcome.StayedOpen) << "Cancel closes the dialog";
        } else {
            EXPECT_LT(outcome.ConnectMs, 3 * ShortLoginTimeoutMs + SlackMs) << "within the unit's time-out";
            EXPECT_TRUE(outcome.StayedOpen) << "the dialog stays for another try";
            EXPECT_TRUE(outcome.ConnectEnabled);
        }
        // Neither a failed nor a cancelled attempt may leave an entry or a password in the
        // history.
        EXPECT_TRUE(History().GetOpDiagLast().isEmpty());
        EXPECT_TRUE(History().GetPasswordLastSuccessful().isEmpty());
        // Saved again so that a change made only in memory would reach the file and show in the
        // comparison.
        FProject->GetXMLProject()->Save();
        EXPECT_EQ(FileBytes(ProjectPath()), before) << "the project file is as it was";
    }

    SimulatedD8Settings Pristine;
};

TEST_F(ConnectToUnitMatrix, EveryFaultOfTheLogInEndsInTimeNamedAndWithoutAWindow) {
    // Three launchers with fourteen cells each make 42 runs. An assertion that fails in RunCell
    // ends only that cell, and the trace names the launcher and the cell it happened in.
    for (const TLiveLauncher& launcher : Launchers()) {
        for (const TConnectCell& cell : ConnectCells()) {
            SCOPED_TRACE(std::string(launcher.Name) + ": " + cell.Name);
            RunCell(launcher, cell);
        }
    }
}

} // namespace

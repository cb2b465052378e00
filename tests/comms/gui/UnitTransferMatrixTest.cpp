// Load Unit and Program Unit over Ethernet, each crossed with every fault of a module: nothing listening,
// accepted but mute, dropped at each wait, a damaged reply, a refused command and Cancel at each wait.
#include "LoadUnitTestSupport.h"

#include <QScopeGuard>
#include <QXmlStreamReader>

namespace {

// The windows: Load Unit (over a unit) and Program Unit; "Load a New Unit" runs the Load cells in the
// same window without a unit to replace.
enum TWindowBits : unsigned { Load = 1, Program = 2, Both = 3, LoadNew = 4 };

// What a cell sees of the transfer while it runs.
struct TCellView {
    QStringList Transcript;
    QString Status;
};

// One fault of the module and what the window must make of it.
struct TFaultCell {
    const char* Fault;
    unsigned Windows;
    std::function<void(SimulatedD8Settings&)> Change;
    // The status line starts with this; %1 is the refusing port.
    QString Status;
    // Cancel once this holds; none: the transfer ends by itself.
    std::function<bool(const TCellView&)> CancelWhen = {};
    bool RefuseTelnet = false;
    bool RefuseFtp = false;
    QString Password = {};
    // The answers to the boxes that ask on the way (the device check's confirmation first).
    QList<int> Answers = {};
    // The module took the new file whole (a Cancel once its store had begun).
    bool Stored = false;
    // A Cancel after the store command waits for the store's end (at most the time-out); the warning
    // that the module's file may be incomplete is then the one box.
    bool CancelWaits = false;
    // The transfer had all but ended: Cancel only ends the wait for the reset's answer.
    bool Succeeds = false;
};

bool IsWholeDocument(const QByteArray& text) {
    QXmlStreamReader reader(text);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError() && !text.isEmpty();
}

std::function<bool(const TCellView&)> TranscriptShows(const QString& line) {
    return [line](const TCellView& view) { return view.Transcript.contains(line); };
}

std::function<bool(const TCellView&)> StatusShows(const QString& start) {
    return [start](const TCellView& view) { return view.Status.startsWith(start); };
}

void Set(SimulatedD8Settings&) {}

class UnitTransferMatrix : public LoadUnitTest {
protected:
    // Every wait of the module gives up after this; short, so that the matrix runs in seconds.
    static constexpr int CellTimeoutMs = 1000;
    // Room for a loaded machine beyond the time-out.
    static constexpr int SlackMs = 4000;

    void AdjustSettings(QByteArray& settings) override {
        settings.replace("LoginTimeout=" + QByteArray::number(ReplyTimeoutMs),
                         "LoginTimeout=" + QByteArray::number(CellTimeoutMs));
    }

    static std::vector<TFaultCell> Cells();
    void RunCell(unsigned window, const TFaultCell& cell);
};

std::vector<TFaultCell> UnitTransferMatrix::Cells() {
    const auto held = [](QStringList commands) {
        return [commands](SimulatedD8Settings& s) { s.HeldCommands = commands; };
    };
    const auto ftpDropAt = [](const QString& command) {
        return [command](SimulatedD8Settings& s) { s.FtpDropAt = {command}; };
    };
    const auto reply = [](const QString& command, int code) {
        return [command, code](SimulatedD8Settings& s) { s.ReplyCodes.insert(command, code); };
    };
    const QString product = QStringLiteral("cfg read D8Config.identification.ProductName");
    const QString readFailed = QStringLiteral("Read configuration file - Failed - (");
    const QString abort = QStringLiteral("User abort");
    // A module configuration file beyond any real one, announced as it is, or as a small one.
    const auto tooLarge = [](SimulatedD8Settings& s) { s.FileTailBytes = 9 * 1024 * 1024; };
    const auto sentMore = [](SimulatedD8Settings& s) {
        s.FileTailBytes = 9 * 1024 * 1024;
        s.SizeWithoutTail = true;
    };
    const QString refusedAsAnnounced =
        readFailed + QStringLiteral("It is 9.0 MB; a module configuration file is read up to 8 MB.)");
    const QString refusedAsSent =
        readFailed +
        QStringLiteral("The module sent more than 8 MB; a module configuration file is read up to 8 MB.)");
    std::vector<TFaultCell> cells{
        {"nothing listening",
         Both,
         Set,
         QStringLiteral("No answer from 127.0.0.1:%1 (connection refused)"),
         {},
         true},
        {"nothing listening for FTP",
         Both,
         Set,
         readFailed + QStringLiteral("No answer from 127.0.0.1:%1 (FTP: connection refused))"),
         {},
         false,
         true},
        {"mute: no login prompt", Both, [](SimulatedD8Settings& s) { s.TelnetSilent = true; },
         QStringLiteral("The module did not answer (login prompt)")},
        {"mute: no FTP greeting", Both, [](SimulatedD8Settings& s) { s.FtpSilent = true; },
         readFailed + QStringLiteral("The module did not answer (FTP greeting))")},
        {"dropped at the user name", Both, [](SimulatedD8Settings& s) { s.DropAtUser = true; },
         QStringLiteral("The module closed the connection")},
        {"dropped at the password", Both, [](SimulatedD8Settings& s) { s.DropAtPassword = true; },
         QStringLiteral("The module closed the connection")},
        {"dropped in the identity query", Both, [](SimulatedD8Settings& s) { s.TelnetDropAfterCommand = 3; },
         QStringLiteral("Telnet Connection Lost")},
        {"dropped at the FTP login", Both, ftpDropAt(QStringLiteral("USER")),
         readFailed + QStringLiteral("FTP: The remote host closed the connection)")},
        {"dropped at the file size", Both, ftpDropAt(QStringLiteral("SIZE")),
         readFailed + QStringLiteral("FTP: The remote host closed the connection)")},
        {"dropped at the download", Both, ftpDropAt(QStringLiteral("RETR")),
         readFailed + QStringLiteral("FTP: The remote host closed the connection)")},
        {"download cut", Load, [](SimulatedD8Settings& s) { s.PartialFileBytes = 100; }, readFailed},
        {"download cut",
         Program,
         [](SimulatedD8Settings& s) { s.PartialFileBytes = 100; },
         readFailed,
         {},
         false,
         false,
         {},
         {mrOk, mrCancel}},
        {"damaged reply: a garbage product", Both,
         [](SimulatedD8Settings& s) {
             s.CfgOverrides.insert(QStringLiteral("identification.ProductName"), QStringLiteral("~#\x7f#~"));
         },
         QStringLiteral("Device compatibility ... this device type is not supported")},
        {"damaged reply: a garbage version", Both,
         [](SimulatedD8Settings& s) {
             s.CfgOverrides.insert(QStringLiteral("Configuration.Version_major"), QStringLiteral("#!x"));
         },
         QStringLiteral("Module configuration version number error")},
        {"damaged reply: a configuration file far too large", Load, tooLarge, refusedAsAnnounced},
        {"damaged reply: a configuration file far too large",
         Program,
         tooLarge,
         refusedAsAnnounced,
         {},
         false,
         false,
         {},
         {mrOk, mrCancel}},
        {"damaged reply: a configuration file far larger than announced", Load, sentMore, refusedAsSent},
        {"damaged reply: a configuration file far larger than announced",
         Program,
         sentMore,
         refusedAsSent,
         {},
         false,
         false,
         {},
         {mrOk, mrCancel}},
        {"damaged reply: a garbage FTP greeting", Both,
         [](SimulatedD8Settings& s) { s.GreetingLines = {QStringLiteral("~~garbage~~")}; }, readFailed},
        {"refused: the password",
         Both,
         Set,
         QStringLiteral("Login Failure"),
         {},
         false,
         false,
         QStringLiteral("wrong")},
        {"refused: cfg", Both, [](SimulatedD8Settings& s) { s.CfgAvailable = false; },
         QStringLiteral("Unkown Device Attached")},
        {"refused: the file size", Load, reply(QStringLiteral("SIZE"), 550),
         readFailed + QStringLiteral("550")},
        {"refused: the file size",
         Program,
         reply(QStringLiteral("SIZE"), 550),
         readFailed + QStringLiteral("550"),
         {},
         false,
         false,
         {},
         {mrOk, mrCancel}},
        {"refused: the download", Load, reply(QStringLiteral("RETR"), 550),
         readFailed + QStringLiteral("550")},
        {"refused: the upload", Program, reply(QStringLiteral("STOR"), 553),
         QStringLiteral("Upload Failed - (553")},
        {"Cancel at the login prompt", Both, [](SimulatedD8Settings& s) { s.TelnetSilent = true; }, abort,
         StatusShows(QStringLiteral("Login"))},
        {"Cancel at the password prompt", Both, [](SimulatedD8Settings& s) { s.HoldPasswordPrompt = true; },
         abort, TranscriptShows(QStringLiteral("telnet: vade"))},
        {"Cancel at the login answer", Both, [](SimulatedD8Settings& s) { s.HoldLoginAnswer = true; }, abort,
         TranscriptShows(QStringLiteral("telnet: ****"))},
        {"Cancel in the identity query", Both, held({product}), abort,
         TranscriptShows(QStringLiteral("telnet: ") + product)},
        {"Cancel at the FTP greeting", Both, [](SimulatedD8Settings& s) { s.FtpSilent = true; }, abort,
         StatusShows(QStringLiteral("Read configuration file"))},
        {"Cancel at the FTP login", Both, held({QStringLiteral("USER")}), abort,
         TranscriptShows(QStringLiteral("ftp: USER vade"))},
        {"Cancel at the file size", Both, held({QStringLiteral("SIZE")}), abort,
         [](const TCellView& view) {
             return !view.Transcript.filter(QStringLiteral("ftp: SIZE")).isEmpty();
         }},
        {"Cancel at the download", Both, held({QStringLiteral("RETR")}), abort,
         [](const TCellView& view) {
             return !view.Transcript.filter(QStringLiteral("ftp: RETR")).isEmpty();
         }},
    };
    const auto storing = [](const TCellView& view) {
        return !view.Transcript.filter(QStringLiteral("ftp: STOR")).isEmpty();
    };
    TFaultCell storeHeld{"Cancel at the upload command", Program, held({QStringLiteral("STOR")}), abort,
                         storing};
    storeHeld.CancelWaits = true;
    TFaultCell slowStore{"Cancel during the upload", Program,
                         [](SimulatedD8Settings& s) { s.StoreBytesPerSecond = 40000; }, abort, storing};
    slowStore.Stored = true;
    TFaultCell reset{"Cancel at the reset", Program,
                     [](SimulatedD8Settings& s) { s.Reset = SimulatedD8Settings::TReset::NoAnswer; },
                     QStringLiteral("Finished"), TranscriptShows(QStringLiteral("telnet: reset"))};
    reset.Stored = true;
    reset.Succeeds = true;
    cells.insert(cells.end(), {storeHeld, slowStore, reset});
    return cells;
}

void UnitTransferMatrix::RunCell(unsigned window, const TFaultCell& cell) {
    const QByteArray moduleFile = Module.File(SimulatedD8Module::ConfigFile);
    const QByteArray projectFile = FileBytes(ProjectPath());
    const SimulatedD8Settings base = Module.Settings();
    SimulatedD8Settings changed = base;
    cell.Change(changed);
    Module.SetSettings(changed);
    const auto restore = qScopeGuard([&] {
        Module.SetSettings(base);
        Module.SetFile(SimulatedD8Module::ConfigFile, moduleFile);
    });
    const std::uint16_t refusing = SimulatedD8Module::RefusingPort();
    WriteDeveloperPorts(cell.RefuseTelnet ? refusing : Module.TelnetPort(),
                        cell.RefuseFtp ? refusing : Module.FtpPort());
    const qsizetype lines = Module.Transcript().size();
    const qsizetype boxes = FUi.Requests().size();
    for (const int answer : cell.Answers)
        FUi.QueueResult(answer);

    const std::unique_ptr<TUnitBase> newUnit = window != Program ? NewUnit() : nullptr;
    std::unique_ptr<TForm_ViewUnitLoad> dialog;
    if (window != Program)
        dialog = MakeDialog(newUnit.get(), window == Load ? Remote : nullptr, Prog()->ReadForm());
    else
        dialog = MakeDialog<TForm_ViewUnitProgram>(Remote, nullptr, Prog()->WriteForm());
    const QString defaultName = newUnit ? newUnit->GetUnitName() : QString();
    dialog->show();
    // Only the simulated module is ever reached.
    dialog->FrameConnection->ComboEthernetAddr->setEditText(LocalHost);
    ASSERT_EQ(dialog->FrameConnection->GetTargetAddress(), LocalHost);
    dialog->FrameConnection->Edit_Password->setText(cell.Password.isEmpty() ? ModulePassword : cell.Password);
    QElapsedTimer elapsed;
    elapsed.start();
    dialog->BitBtn_OK->click();
    const auto view = [&] { return TCellView{Module.Transcript().mid(lines), dialog->stProgress->text()}; };
    if (cell.CancelWhen) {
        ASSERT_TRUE(
            WaitUntil([&] { return cell.CancelWhen(view()) || !dialog->TransferRunning(); }, TransferWaitMs));
        ASSERT_TRUE(dialog->TransferRunning()) << "ended before the Cancel: " << view().Status.toStdString();
        dialog->BitBtn_Cancel->click();
        elapsed.restart();
    }
    ASSERT_TRUE(WaitUntil([&] { return !dialog->TransferRunning(); }, TransferWaitMs));
    const qint64 took = elapsed.elapsed();
    const QString status = dialog->stProgress->text();
    const QString transcript = view().Transcript.join(QLatin1Char('\n'));
    SCOPED_TRACE(transcript.toStdString());

    // The window ends within the unit's time-out, at once on Cancel unless a store had begun.
    if (cell.CancelWhen && !cell.Stored && !cell.CancelWaits) {
        EXPECT_LT(took, CellTimeoutMs / 2 + 300) << "Cancel ends the wait at once";
    } else {
        EXPECT_LT(took, CellTimeoutMs + SlackMs);
    }
    // ... and stays usable; a transfer that had all but ended closes it.
    EXPECT_EQ(dialog->isVisible(), !cell.Succeeds);
    EXPECT_TRUE(dialog->BitBtn_OK->isEnabled() || cell.Succeeds);
    EXPECT_TRUE(dialog->FrameConnection->Edit_Password->isEnabled() || cell.Succeeds);
    // The cause in the user's words: in the status line and, for a failure, in one box.
    const QString expected =
        cell.Status.contains(QStringLiteral("%1")) ? cell.Status.arg(refusing) : cell.Status;
    EXPECT_TRUE(status.startsWith(expected))
        << "status: " << status.toStdString() << "\nboxes: " << Boxes(boxes).join('|').toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("()")));
    QStringList errors;
    for (const auto& request : FUi.Requests().mid(boxes))
        if (request.Type == TMsgDlgType::Error)
            errors.append(request.Text);
    if (cell.Succeeds) {
        // The reset the module did not confirm is boxed as ever.
        EXPECT_EQ(errors, QStringList{QStringLiteral("Module Reset - Failed")});
    } else if (cell.CancelWhen && !cell.CancelWaits) {
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    } else {
        EXPECT_EQ(errors.size(), 1) << Boxes(boxes).join('|').toStdString();
    }
    // The project file is untouched, unless the transfer ended as a success.
    if (!cell.Succeeds) {
        EXPECT_EQ(FileBytes(ProjectPath()), projectFile);
    }
    // Nothing that was not read is shown as read, nothing is written that should not be.
    if (newUnit) {
        EXPECT_EQ(newUnit->GetUnitName(), defaultName) << "the new unit back at its defaults";
    }
    EXPECT_FALSE(transcript.contains(QStringLiteral("telnet: reset")) && !cell.Stored);
    // The module's file is whole.
    const QByteArray after = Module.File(SimulatedD8Module::ConfigFile);
    if (cell.Stored) {
        EXPECT_TRUE(IsWholeDocument(after)) << after.size() << " bytes";
        EXPECT_TRUE(after.contains("<val>Remote</val>"));
    } else {
        EXPECT_EQ(after, moduleFile);
    }
    if (cell.Succeeds) {
        EXPECT_EQ(dialog->result(), mrOk);
        return;
    }
    dialog->BitBtn_Cancel->click();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(UnitTransferMatrix, EveryFaultOfTheModuleInLoadUnitAndProgramUnit) {
    for (const unsigned window : {unsigned(Load), unsigned(LoadNew), unsigned(Program)}) {
        for (const TFaultCell& cell : Cells()) {
            if ((cell.Windows & (window == LoadNew ? unsigned(Load) : window)) == 0)
                continue;
            SCOPED_TRACE(std::string(window == Program ? "Program Unit: "
                                     : window == Load  ? "Load Unit: "
                                                       : "Load a New Unit: ") +
                         cell.Fault);
            RunCell(window, cell);
        }
    }
}

} // namespace

/*
 * Exercises the window that shows a unit's radio traffic, from the connection dialog to the lines
 * in its list, against a simulated module whose transcript records the commands it receives. Data
 * reaches the window in two ways: some tests connect through the dialog and let the module send
 * its monitor lines, others keep the window idle and feed it with AppendReceived or a capture
 * file. Both ways end in the same lines model, which the tests read back as texts, decoded
 * messages and counts of left-out characters. The module's settings have to be in place before the
 * window connects, because the monitor starts as soon as the window is shown. The time scale for
 * telnet commands is shared by the whole process, so a test that shortens it relies on the fixture
 * to restore it.
 */
#include "comms/gui/FormViewUnitMonitorComms.h"

#include "LiveWindowTestSupport.h"
#include "common/HeapUse.h"
#include "comms/PCNetworkTools.h"
#include "comms/gui/FormViewUnitConnect.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "definitions/XMLRefUnitMonitorCommForm.h"
#include "project/UnitMonitorWindow.h"
#include "shell/support/ModalWindow.h"
#include "shell/support/Screenshots.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <utility>

namespace {

// The system address as two header words.
QString SystemWords(std::int32_t address) {
    // The high part comes first and each part is padded to two hex digits, so 0x2E9A gives "2E 9A"
    // and 0x05 gives "00 05". The upper-casing at the end matters because arg writes hex digits in
    // lower case.
    return QStringLiteral("%1 %2")
        .arg(address >> 8, 2, 16, QLatin1Char('0'))
        .arg(address & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Holds the two sample lines, the window under test and the helpers that open it either connected
// or idle. The window is built by each test and not in SetUp, since the tests differ in what they
// set before it is shown.
class MonitorWindowTest : public LiveWindowTest {
protected:
    // Works on a copy of the module's settings and hands it back, so the defaults from the base
    // fixture stay in force for the rest. A test that needs other traffic repeats this pattern
    // before it opens the window.
    void SetUp() override {
        LiveWindowTest::SetUp();
        // The unit "Remote" (node 5) asks node 9 for an Ack; node 9 answers.
        const QString system = SystemWords(Remote->GetSystemAddress());
        // The words after the system address are the destination and then the source, so "00 09 00
        // 05" is node 5 writing to node 9, and the answer below has them swapped. The "[3]" is the
        // sequence number, which other tests replace to tell lines apart.
        TxRequest = QStringLiteral("13:05:09 Tx F12 [3] (4) 00 80 %1 00 09 00 05 00 00").arg(system);
        RxAck = QStringLiteral("13:05:10 Rx 1: F12 -80 (7) 00 40 %1 00 05 00 09 00 00").arg(system);
        SimulatedD8Settings module = Module.Settings();
        module.MonitorLines = {TxRequest, RxAck};
        // The pause keeps the traffic clear of the answers to the start commands. The test that
        // wants the two to run into each other sets it to 0.
        module.MonitorLinePauseMs = 300;
        Module.SetSettings(module);
    }
    // While the monitor runs, its commands' answers are taken for traffic, so each of them waits out its
    // time-out: shortened once the monitor has started.
    static void ShortenCommandTimeouts() { Td8TelnetConnection::SetCommandTimeScale(0.05); }
    // The window goes first, while the time-outs are still short, so that stopping a running
    // monitor does not wait out the full ones. The scale is static and would otherwise carry over
    // into the next test, and the base fixture takes down what the window was using last of all.
    void TearDown() override {
        Window.reset();
        Td8TelnetConnection::SetCommandTimeScale(1);
        LiveWindowTest::TearDown();
    }
    // Looks up the monitor form's definition under the default unit frame view. The result is null
    // when no frame comes back, which the first test checks before the others rely on it.
    TXMLRefUnitMonitorCommForm* Definition() const {
        auto* frame = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceUnitFrameView>(
            QStringLiteral(R"(Views[@ID="D8M"]/TVNView/UnitFrameView[@ID="Default"])"), true);
        return frame ? AsXMLRefUnitMonitorCommForm(frame->MonitorComms()) : nullptr;
    }
    // Static, so that its address can be handed to TNextModal as a plain function. It is run by
    // the dialog's own event loop while the call that opened the dialog is still waiting.
    static void ConnectInDialog(TModalWindow& dialog) {
        dialog.Enter(QStringLiteral("Edit_UserName"), QStringLiteral("vade"));
        dialog.Enter(QStringLiteral("Edit_Password"), ModulePassword);
        dialog.Click(QStringLiteral("BitBtn_OK"));
    }
    // The window for Remote, connected in the dialog and shown, its monitor started at once.
    void OpenWindow() {
        // A failed ASSERT in this helper leaves the helper and not the test. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE or look at HasFatalFailure afterwards, or they
        // would go on with a window that is not connected.
        Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
        Window->SetMonitorDefinition(Definition());
        Window->SetStartDelay(10);
        // Has to exist before PrepareMonitor, which opens the connection dialog and returns once
        // it is closed. Without a waiting action nothing would fill in the dialog.
        TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), &ConnectInDialog);
        Window->PrepareMonitor();
        ASSERT_EQ(Window->ModalResult(), mrOk);
        Window->show();
        // The receive command is the last of the start sequence, so once it is in the transcript
        // the start commands have been sent with their full time-outs. Shortening the time-outs
        // earlier could make the start itself fail.
        ASSERT_TRUE(TranscriptShows(QStringLiteral("telnet: rx monitor message")));
        ShortenCommandTimeouts();
    }
    // Processes the window's events until the module has recorded the text.
    bool TranscriptShows(const QString& text) const {
        // The filter matches a part of an entry, so the text need not be a complete transcript
        // line. The answer is false after five seconds without a match.
        return WaitUntil([&] { return !Module.Transcript().filter(text).isEmpty(); }, 5000);
    }
    // Counts decoded messages and not rows, because the window also writes lines of its own such
    // as "Ready.". On a time-out it records both the window's lines and the module's transcript,
    // which tells whether the traffic was not sent or not shown.
    bool WaitForLines(int count) const {
        const bool shown = WaitUntil([&] { return Messages() >= count; }, 5000);
        if (!shown)
            ADD_FAILURE() << Window->LineTexts().join('|').toStdString() << "\n"
                          << Module.Transcript().join('|').toStdString();
        return shown;
    }
    // A row without a decoded message gives null here, as the window's own notices, unreadable
    // text and cut lines do.
    int Messages() const {
        int count = 0;
        for (int row = 0; row < Window->Lines().Count(); ++row)
            count += Window->Lines().Message(row) ? 1 : 0;
        return count;
    }
    // Runs the event loop for the time instead of sleeping, so painting and timers go on
    // meanwhile.
    static void Pause(int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The window shown without starting the module's monitor and without updating.
    void ShowIdleWindow() {
        Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
        // A day in milliseconds, 86,400,000, which still fits an int. The monitor's delayed start
        // therefore does not come due while a test runs.
        Window->SetStartDelay(24 * 3600 * 1000);
        // The window refuses to close while it counts as updating, so a test that closes it
        // depends on this being off.
        Window->SetUpdating(false);
        Window->show();
    }

    // Waits until the list has laid out its last line, and shows it.
    void ShowListEnd() const {
        // The list lays out its rows in batches, and a row not yet reached has no valid rectangle.
        // Scrolling before that would not reach the end, and the screenshot would show some
        // earlier part.
        QListView& list = *Window->lbTermWindow;
        const QModelIndex last = list.model()->index(list.model()->rowCount() - 1, 0);
        WaitUntil([&] { return list.visualRect(last).isValid(); }, 5000);
        list.scrollTo(last);
        QCoreApplication::processEvents();
    }

    // The traffic the module sends, kept as fields because tests also feed the request directly,
    // put it in capture files and compare it with what was written.
    QString TxRequest;
    QString RxAck;
    // Owned here and replaced with reset, so a test that builds a second window destroys the first
    // one.
    std::unique_ptr<TForm_ViewUnitMonitorComms> Window;
};

TEST_F(MonitorWindowTest, TheDefinitionNamesTheWindowAndTheSystemAddressField) {
    ASSERT_NE(Definition(), nullptr);
    EXPECT_EQ(Definition()->TypeName(), "TForm_ViewUnitMonitorComms");
    Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
    // Without a definition the address is -1, and setting the definition afterwards is enough to
    // make it the unit's own. The window need not be rebuilt.
    EXPECT_EQ(Window->UnitSystemAddress(), -1) << "no definition";
    Window->SetMonitorDefinition(Definition());
    EXPECT_EQ(Window->UnitSystemAddress(), Remote->GetSystemAddress());
    EXPECT_EQ(Window->windowTitle(), "Monitor Communications");
    EXPECT_EQ(Window->cbSendRecFilter->currentText(), "Sent & Received");
    EXPECT_EQ(Window->Panel_Monitoring->text(), "Monitoring ON");
    EXPECT_EQ(Window->Panel_Capture->text(), "Capture OFF");
}

TEST_F(MonitorWindowTest, TheMonitorStartsDecodesAndColoursTheTraffic) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_TRUE(WaitForLines(2));
    const QStringList transcript = Module.Transcript();
    const qsizetype pipe = transcript.indexOf("telnet: tty-pipe /dev/ttyS2");
    ASSERT_GE(pipe, 0);
    // Compares three neighbouring entries and not just their presence: the pipe has to be open
    // before the monitor commands, and nothing may come between them.
    EXPECT_EQ(transcript.mid(pipe, 3),
              (QStringList{"telnet: tty-pipe /dev/ttyS2", "telnet: tx monitor message",
                           "telnet: rx monitor message"}));
    const TMonitorLinesModel& lines = Window->Lines();
    const int last = lines.Count() - 1;
    EXPECT_EQ(lines.Message(last)->Direction(), TMonitorCommsObject::DirRx);
    EXPECT_TRUE(lines.Text(last).contains("Ack")) << lines.Text(last).toStdString();
    // The last two rows are the request and its answer, so matching colours show that the window
    // paired them. The colour itself is not fixed by the test.
    EXPECT_EQ(lines.Message(last)->Colour(), lines.Message(last - 1)->Colour())
        << "the Ack takes its request's colour";
    EXPECT_TRUE(Window->gbRadioPacketInfo->isVisibleTo(Window.get())) << "the last line's details";
    EXPECT_EQ(Window->gbRadioPacketInfo->title(), "Rx Ack Radio Packet Information");
    // The last two bytes, 00:05, are the destination words "00 05" of the Ack, which goes back to
    // node 5.
    EXPECT_EQ(Window->leDestMAC->text(), "00:00:FF:AF:00:05");
    SaveScreenshot(*Window, QStringLiteral("monitor-comms-traffic"));
    // Measures how long hide itself blocks, since the monitor is stopped within it. The commands
    // that stop it wait out their time-outs, so the bound holds with the shortened scale that
    // OpenWindow has set.
    QElapsedTimer stop;
    stop.start();
    Window->hide();
    EXPECT_LT(stop.elapsed(), 1000) << "hiding stops the monitor at once";
    EXPECT_TRUE(Window->LineTexts().contains("Shutting Down... Please Wait"));
    // The module records the end of the pipe on its own time, so this is waited for. The
    // transcript is copied after it, when the two "none" commands can be looked for.
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: ^C"), 5000)) << "the pipe ended";
    const QStringList stopped = Module.Transcript();
    EXPECT_TRUE(stopped.contains("telnet: tx monitor none"));
    EXPECT_TRUE(stopped.contains("telnet: rx monitor none"));
    EXPECT_EQ(Window->Connection()->IsMonitoring(), 0);
}

// Traffic that follows the monitor's last answer at once comes in while the monitor is still starting: it
// is shown after "Ready.", and the start's own answers are not.
TEST_F(MonitorWindowTest, TrafficArrivingWithTheStartsLastAnswerIsShownAfterReady) {
    SimulatedD8Settings module = Module.Settings();
    module.MonitorLinePauseMs = 0;
    Module.SetSettings(module);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_TRUE(WaitForLines(2));
    const QStringList texts = Window->LineTexts();
    const qsizetype ready = texts.indexOf(QStringLiteral("Ready."));
    ASSERT_GE(ready, 0) << texts.join('|').toStdString();
    // The filter is case-sensitive: it finds echoes such as "tx monitor message" but would pass
    // over a notice such as "Monitor Start".
    EXPECT_TRUE(texts.filter(QStringLiteral("monitor")).isEmpty()) << texts.join('|').toStdString();
    // The two rows directly after "Ready." must be the request and the Ack, in that order. This
    // rules out traffic lost during the start as well as traffic shown before it.
    EXPECT_EQ(Window->Lines().Message(int(ready) + 1)->Direction(), TMonitorCommsObject::DirTx);
    EXPECT_EQ(Window->Lines().Message(int(ready) + 2)->Direction(), TMonitorCommsObject::DirRx);
}

TEST_F(MonitorWindowTest, AModuleThatRejectsTheMonitorCommandsIsShownWithItsAnswerAndMonitoringOff) {
    SimulatedD8Settings module = Module.Settings();
    // Set before the window is built, because the module has to refuse the first command of the
    // start.
    module.MonitorRejected = true;
    Module.SetSettings(module);
    Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
    Window->SetMonitorDefinition(Definition());
    Window->SetStartDelay(10);
    {
        // OpenWindow cannot be used here: it waits for the receive command in the transcript, and
        // this start fails at the transmit command before it.
        TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), &ConnectInDialog);
        Window->PrepareMonitor();
    }
    ASSERT_EQ(Window->ModalResult(), mrOk);
    Window->show();
    // The failure is told in the lines from its first to the last, each as wide as the terminal at most.
    const auto failure = [this] {
        // Collects everything from the first failure line to the end of the list, since a long
        // message is wrapped over several rows. The list is empty until the failure appears, which
        // is what the wait below tests for.
        const QStringList texts = Window->LineTexts();
        const qsizetype first = texts.indexOf(QRegularExpression(QStringLiteral("^Monitoring failed: .*")));
        return first < 0 ? QStringList() : texts.mid(first);
    };
    ASSERT_TRUE(WaitUntil([&] { return !failure().isEmpty(); }, 10000))
        << Window->LineTexts().join('|').toStdString();
    // Joining with a blank undoes the wrapping, so the check holds whatever width the font gives
    // the terminal.
    EXPECT_EQ(failure().join(' '),
              "Monitoring failed: The module rejected \"tx monitor message\": -sh: tx: command not found");
    const QFontMetrics terminal(Window->lbTermWindow->font());
    // The width is measured in pixels with the list's own font, against the viewport without frame
    // and scroll bar.
    for (const QString& line : failure())
        EXPECT_LE(terminal.horizontalAdvance(line), Window->lbTermWindow->viewport()->width())
            << line.toStdString();
    EXPECT_EQ(Window->Panel_Monitoring->text(), "Monitoring OFF");
    EXPECT_LE(Window->Panel_Monitoring->fontMetrics().horizontalAdvance(Window->Panel_Monitoring->text()),
              Window->Panel_Monitoring->contentsRect().width());
    EXPECT_FALSE(Window->IsMonitoring());
    EXPECT_EQ(Window->btn_Monitor->text(), "Turn Monitoring ON");
    SaveScreenshot(*Window, QStringLiteral("monitor-comms-rejected"));
    Window->btn_Monitor->click();
    EXPECT_EQ(Window->Panel_Monitoring->text(), "Monitoring OFF") << "turning it on asks the module again";
    // Only the first row of a wrapped message matches the pattern, so the count is of attempts:
    // one from the start and one from the click.
    EXPECT_EQ(Window->LineTexts().filter(QRegularExpression(QStringLiteral("^Monitoring failed: "))).size(),
              2);
}

TEST_F(MonitorWindowTest, TurningMonitoringOnOverALostConnectionSaysSoAndOffersToReconnect) {
    const QString question = QStringLiteral("The connection to the module was lost.\r\n\r\nReconnect?");
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_TRUE(WaitForLines(2));
    // Monitoring is switched off before the connection goes, so that the later click is a request
    // to turn it on and runs into the lost connection.
    Window->btn_Monitor->click();
    ASSERT_FALSE(Window->IsMonitoring());
    // Read while the module still runs. The restarted module has to listen at the same ports, or
    // the reconnect would not find it.
    const std::uint16_t telnetPort = Module.TelnetPort();
    const std::uint16_t ftpPort = Module.FtpPort();
    Module.Stop();
    // The loss shows up on the window's side only once its events are processed. Clicking before
    // that would act on a connection still taken for good.
    ASSERT_TRUE(WaitUntil([&] { return !Window->Connection()->IsConnected(); }, 5000));
    // Marks the end of the list so far, so that the checks below see just the lines added by the
    // failed attempt and not the "Monitor Start" or stop lines of earlier ones.
    const int stopLine = Window->Lines().Count();
    // The answer is queued before the click because the question is asked within it.
    FUi.QueueResult(mrNo);
    Window->btn_Monitor->click();
    EXPECT_EQ(Boxes(), QStringList{question});
    EXPECT_FALSE(Window->IsMonitoring());
    EXPECT_EQ(Window->Panel_Monitoring->text(), "Monitoring OFF");
    EXPECT_EQ(Window->btn_Monitor->text(), "Turn Monitoring ON");
    const QStringList after = Window->LineTexts().mid(stopLine);
    EXPECT_TRUE(after.contains("The connection to the module was lost.")) << after.join('|').toStdString();
    EXPECT_FALSE(after.contains("Monitor Start")) << after.join('|').toStdString();
    SaveScreenshot(*Window, QStringLiteral("monitor-comms-connection-lost"));

    // The module back at its ports: Yes reconnects and the module's monitor runs again.
    SimulatedD8Settings module = Module.Settings();
    // Takes effect with the Start below, which is why the settings are changed while the module is
    // stopped.
    module.FixedTelnetPort = telnetPort;
    module.FixedFtpPort = ftpPort;
    Module.SetSettings(module);
    ASSERT_TRUE(Module.Start());
    // The reconnect sends the start commands again and needs the full time-outs for them. They are
    // shortened once more at the end, so that closing the window in TearDown is quick.
    Td8TelnetConnection::SetCommandTimeScale(1);
    FUi.QueueResult(mrYes);
    {
        TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), &ConnectInDialog);
        Window->btn_Monitor->click();
        EXPECT_TRUE(connect.Acted());
    }
    EXPECT_TRUE(Window->Connection()->IsConnected());
    EXPECT_TRUE(Window->IsMonitoring());
    EXPECT_EQ(Window->Panel_Monitoring->text(), "Monitoring ON");
    // One entry comes from OpenWindow and one from the reconnect, as the transcript is kept across
    // the module's stop and restart.
    EXPECT_EQ(Module.Transcript().filter(QStringLiteral("telnet: rx monitor message")).size(), 2)
        << "the monitor started anew";
    ShortenCommandTimeouts();
}

TEST_F(MonitorWindowTest, SentOnlyAsksForTheTransmittedTrafficAlone) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_TRUE(WaitForLines(2));
    // Changing the filter while the monitor runs sends a command at once: receiving is switched
    // off at the module and not merely hidden in the list.
    Window->cbSendRecFilter->setCurrentIndex(1);
    EXPECT_TRUE(TranscriptShows(QStringLiteral("telnet: rx monitor none")));
}

TEST_F(MonitorWindowTest, ReceivedChunksBecomeLines) {
    Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
    Window->SetMonitorDefinition(Definition());
    Window->SetUpdating(false);
    struct TCase {
        const char* Name;
        QString Chunk;
        QStringList Lines;
    };
    // In the second case the characters 200, 128 and 255 appear as their hex values C8, 80 and FF,
    // while 7 has a name of its own. The third shows that the blanks after the last break do not
    // make a line either.
    const TCase cases[] = {
        {"a chunk without a break completes a line", QStringLiteral("abc"), {"abc"}},
        {"bytes 200, 128, 255 and 7",
         QString(QChar(200)) + QChar(128) + QChar(255) + QChar(7),
         {"[$C8][$80][$FF]<bel>"}},
        {"leading and trailing breaks go", QStringLiteral("\r\n\r\nx\r\ny\r\n  "), {"x", "y"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Empties the list between cases, so that each comparison sees the lines of one chunk
        // alone.
        Window->ClearDisplay();
        Window->AppendReceived(nullptr, c.Chunk);
        EXPECT_EQ(Window->LineTexts(), c.Lines);
    }
}

TEST_F(MonitorWindowTest, MonitoringOffLosesTheTrafficBetween) {
    Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
    Window->SetUpdating(false);
    // The first toggle switches monitoring off and the second one on again. The request fed
    // between them leaves no line, so it is dropped on arrival and not held back until monitoring
    // resumes.
    Window->ToggleMonitoring();
    Window->AppendReceived(nullptr, TxRequest + "\r\n");
    Window->ToggleMonitoring();
    EXPECT_EQ(Window->LineTexts(), (QStringList{"Monitor Stop", "Monitor Start"}));
    EXPECT_EQ(Window->btn_Monitor->text(), "Turn Monitoring OFF");
}

TEST_F(MonitorWindowTest, AnEarlierSelectionStopsFollowing) {
    Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
    Window->SetUpdating(false);
    Window->AppendReceived(nullptr, QStringLiteral("a\r\nb\r\n"));
    // The rows are "a" and "b", and selecting row 0 leaves the end of the list. "c" arrives as row
    // 2 without moving the selection; selecting row 2 resumes the following, so "d" takes the
    // selection along to row 3.
    Window->lbTermWindow->setCurrentIndex(Window->Lines().index(0));
    Window->AppendReceived(nullptr, QStringLiteral("c\r\n"));
    EXPECT_EQ(Window->lbTermWindow->currentIndex().row(), 0);
    Window->lbTermWindow->setCurrentIndex(Window->Lines().index(Window->Lines().Count() - 1));
    Window->AppendReceived(nullptr, QStringLiteral("d\r\n"));
    EXPECT_EQ(Window->lbTermWindow->currentIndex().row(), Window->Lines().Count() - 1);
}

TEST_F(MonitorWindowTest, TheLineAfterTheCapDropsTheOldestWithItsMessage) {
    Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
    Window->SetUpdating(false);
    QString first = TxRequest;
    // Gives the very first line a number of its own, so that its disappearance can be seen in the
    // number at row 0.
    first.replace(QStringLiteral("[3]"), QStringLiteral("[1]"));
    Window->AppendReceived(nullptr, first + QStringLiteral("\r\n"));
    QString chunk;
    for (int i = 0; i < 50; ++i)
        chunk += TxRequest + QStringLiteral("\r\n");
    // Together with the first line this makes MaxLines + 1 rows, provided MaxLines is a multiple
    // of 50. The cap thus lets one row more stand before the oldest goes.
    for (int i = 0; i < TForm_ViewUnitMonitorComms::MaxLines / 50; ++i)
        Window->AppendReceived(nullptr, chunk);
    const TMonitorLinesModel& lines = Window->Lines();
    ASSERT_EQ(lines.Count(), TForm_ViewUnitMonitorComms::MaxLines + 1);
    ASSERT_NE(lines.Message(0), nullptr);
    EXPECT_EQ(lines.Message(0)->SequenceNumber(), 1) << "below the cap nothing goes";
    Window->AppendReceived(nullptr, QStringLiteral("status\r\n"));
    EXPECT_EQ(lines.Count(), TForm_ViewUnitMonitorComms::MaxLines + 1);
    ASSERT_NE(lines.Message(0), nullptr);
    // Row 0 changes from number 1 to 3 while the count stays the same: exactly one row left, and
    // messages and texts still belong to the same rows.
    EXPECT_EQ(lines.Message(0)->SequenceNumber(), 3) << "the oldest line went with its message";
    EXPECT_EQ(lines.Text(lines.Count() - 1), "status");
}

TEST_F(MonitorWindowTest, ACaptureIsLoadedBackLineByLine) {
    Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
    Window->SetMonitorDefinition(Definition());
    Window->SetUpdating(false);
    const QString path = QDir(FDir.path()).filePath(QStringLiteral("capture.txt"));
    // Queues the answer to the file dialog, accepted with this path. Each queued answer serves one
    // dialog, so loading the file further down queues another.
    FUi.QueueFileName(true, path);
    Window->ToggleCapture();
    ASSERT_TRUE(Window->IsCapturing());
    Window->AppendReceived(nullptr, TxRequest + QStringLiteral("\r\nnot a message\r\n"));
    // Ends the capture before the file is opened for reading, so that everything written is in it.
    Window->ToggleCapture();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte-order mark and holds the lines as received, including
    // the one that could not be decoded.
    EXPECT_EQ(file.readAll(), "\xEF\xBB\xBF" + TxRequest.toUtf8() + "\r\nnot a message\r\n");
    const TScriptedUiServices::TRequest& save = FUi.Requests().last();
    EXPECT_EQ(save.FileRequest.Title, "Save Text File");
    EXPECT_EQ(save.FileRequest.Filter, "Log Files (*.txt)|*.txt|All Files (*.*)|*.*") << "no stray bracket";
    Window->ClearDisplay();
    FUi.QueueFileName(true, path);
    Window->LoadCapture();
    const QStringList lines = Window->LineTexts();
    // Two lines of the file between the notices for its start and its end.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), "Load From File. (" + path + ")");
    EXPECT_EQ(lines.at(2), "not a message");
    EXPECT_EQ(lines.at(3), "End (" + path + ")");
}

// A capture of the size in the program's own format: the request with rising sequence numbers.
QByteArray LargeCapture(const QString& request, qsizetype size, int& lines) {
    const QByteArray text = request.toUtf8();
    const qsizetype at = text.indexOf("[3]");
    const QByteArray head = text.left(at + 1);
    const QByteArray tail = text.mid(at + 2) + "\r\n";
    QByteArray file = CaptureFileStart();
    // The loop stops after the line that reaches the size, so the result is longer than asked for
    // by less than one line, and the reserve covers that.
    file.reserve(size + 256);
    for (lines = 0; file.size() < size; ++lines)
        file += head + QByteArray::number(lines % 60000) + tail;
    return file;
}

// The time the calling thread has run its own code, in milliseconds: the kernel's share (page faults,
// which a loaded machine makes dearer) left out.
qint64 ThreadUserMs() {
    // RUSAGE_THREAD is particular to Linux and leaves other threads out, so work moved to a helper
    // thread does not count against the GUI. Seconds and microseconds are joined and cut to
    // milliseconds: 2 s and 345678 µs give 2345.
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return qint64(usage.ru_utime.tv_sec) * 1000 + usage.ru_utime.tv_usec / 1000;
}

TEST_F(MonitorWindowTest, ALargeCaptureIsShownWithinTheCapWhileTheWindowGoesOnWorking) {
    Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
    Window->SetMonitorDefinition(Definition());
    Window->SetStartDelay(24 * 3600 * 1000);
    Window->SetUpdating(false);
    Window->show();
    // The window's first painting is done before the load.
    Pause(200);
    Window->AppendReceived(nullptr, QStringLiteral("before the load\r\n"));
    int count = 0;
    const QByteArray bytes = LargeCapture(TxRequest, 50 * 1024 * 1024, count);
    const QString path = QDir(FDir.path()).filePath(QStringLiteral("large.txt"));
    {
        // The inner scope closes the file, so its buffer is written out before the window reads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A GUI timer goes on ticking while the file loads: the GUI thread runs its code under 100 ms between
    // two ticks (its own time, which a loaded machine does not stretch). Traffic that arrives meanwhile
    // follows the file.
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    qint64 longestWork = 0;
    qint64 lastCpu = ThreadUserMs();
    int ticks = 0;
    int progressShown = 0;
    // Runs inside LoadCaptureFile, which processes events while it loads. The wall-clock gap is
    // kept for the failure message, and the test judges the thread's own time.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        const qint64 cpu = ThreadUserMs();
        // exchange stores the new reading and returns the previous one, so this is the time used
        // since the last tick.
        longestWork = std::max(longestWork, cpu - std::exchange(lastCpu, cpu));
        ++ticks;
        progressShown += Window->ProgressBar_Load->isVisible() ? 1 : 0;
        // Sent at the third tick, when the load is under way, to show that such traffic is held
        // behind the file's end line.
        if (ticks == 3)
            Window->AppendReceived(nullptr, QStringLiteral("during the load\r\n"));
        if (ticks == 5) {
            SaveScreenshot(*Window, QStringLiteral("monitor-comms-loading-capture"));
            // Taking the screenshot costs time on this thread, so the reading is renewed to keep
            // it out of the next interval.
            lastCpu = ThreadUserMs();
        }
    });
    ticker.start(10);
    sinceTick.start();
    lastCpu = ThreadUserMs();
    QElapsedTimer clock;
    clock.start();
    Window->LoadCaptureFile(path);
    const qint64 loadMs = clock.elapsed();
    ticker.stop();
    EXPECT_LT(longestWork, 100) << ticks << " ticks in " << loadMs << " ms, the longest " << longestGap
                                << " ms apart";
    EXPECT_GT(progressShown, 0) << "the progress showed";
    EXPECT_FALSE(Window->ProgressBar_Load->isVisible());
    EXPECT_TRUE(Window->btn_LoadCapture->isEnabled());
    const TMonitorLinesModel& lines = Window->Lines();
    // The cap less the three notices about the file: its start, the lines left out and its end.
    // With the line that arrived during the load, the rows come to MaxLines - 3 + 4, which is
    // MaxLines + 1.
    const int shown = TForm_ViewUnitMonitorComms::MaxLines - 3;
    ASSERT_EQ(lines.Count(), TForm_ViewUnitMonitorComms::MaxLines + 1);
    EXPECT_EQ(lines.Text(0), "Load From File. (" + path + ")") << "the earlier line made room";
    EXPECT_EQ(
        lines.Text(1),
        QStringLiteral("%1 earlier lines of the file were left out: the display keeps its last %2 lines.")
            .arg(count - shown)
            .arg(shown));
    ASSERT_NE(lines.Message(2), nullptr);
    // The file's lines are numbered from 0, so the first one shown is the one whose index equals
    // the number left out.
    EXPECT_EQ(lines.Message(2)->SequenceNumber(), (count - shown) % 60000);
    ASSERT_NE(lines.Message(lines.Count() - 3), nullptr);
    // The last line of the file stands before its end notice and the late traffic, hence the third
    // row from the end.
    EXPECT_EQ(lines.Message(lines.Count() - 3)->SequenceNumber(), (count - 1) % 60000);
    EXPECT_EQ(lines.Text(lines.Count() - 2), "End (" + path + ")");
    EXPECT_EQ(lines.Text(lines.Count() - 1), "during the load");
    EXPECT_EQ(Window->lbTermWindow->currentIndex().row(), lines.Count() - 1) << "the view follows";
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
    SaveScreenshot(*Window, QStringLiteral("monitor-comms-large-capture"));
}

// The request followed by payload words to the length.
QByteArray PaddedLine(const QString& request, qsizetype bytes) {
    QByteArray line = request.toUtf8();
    line.reserve(bytes);
    // Adds whole words of three characters as long as they fit, and fills the remaining none to
    // two with "A". The length asked for must not be below the request's, since leftJustified does
    // not shorten.
    while (line.size() + 3 <= bytes)
        line += " 5A";
    return line.leftJustified(bytes, 'A');
}

// In bytes, 104,857,600. It bounds the peak during a load or an append, so it covers temporary
// copies as well as what the list keeps.
constexpr qint64 kMonitorHeapGoal = 100 * 1024 * 1024;

// Every line within its bound, a cut one ending with the mark that counts what was left out, and the list's
// received text within its bound, give or take the last piece of traffic.
void ExpectWithinTheBounds(const TMonitorLinesModel& lines, qint64 lastPiece = 0) {
    for (int row = 0; row < lines.Count(); ++row) {
        const qint64 leftOut = lines.LeftOut(row);
        // For a line that was not cut the mark is empty, so the same two checks then ask for plain
        // text within the limit.
        const QString mark = leftOut > 0 ? CutLineMark(leftOut) : QString();
        ASSERT_LE(lines.Text(row).size(), TForm_ViewUnitMonitorComms::MaxLineChars + mark.size()) << row;
        ASSERT_TRUE(lines.Text(row).endsWith(mark)) << row;
    }
    // Older lines make room before a new one is added, so after live traffic the total may pass
    // the bound by the last piece. The callers without a last piece get the strict limit.
    EXPECT_LE(lines.TextChars(), TForm_ViewUnitMonitorComms::MaxTextChars + lastPiece);
    EXPECT_LE(lines.Count(), TForm_ViewUnitMonitorComms::MaxLines);
}

TEST_F(MonitorWindowTest, CaptureFilesWithLongLinesAreShownCutWithinTheBounds) {
    if (!THeapUse::Counted())
        GTEST_SKIP() << "the heap is counted under the address sanitizer";
    ShowIdleWindow();
    struct TCase {
        const char* Name;
        int Lines;
        qsizetype LineBytes;
    };
    // The first case strains the length of a single line, the second the total: 8000 lines of 5002
    // bytes with their breaks are about 40 MB in the file.
    const TCase cases[] = {
        {"one line of 10 MiB", 1, 10 * 1024 * 1024},
        {"8000 lines of 5 KB", 8000, 5000},
    };
    const qsizetype kept = TForm_ViewUnitMonitorComms::MaxLineChars;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = QDir(FDir.path()).filePath(QStringLiteral("long.txt"));
        const QByteArray line = PaddedLine(TxRequest, c.LineBytes);
        {
            QFile file(path);
            // Both cases write to the same path, and Truncate removes the longer remains of an
            // earlier one.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(CaptureFileStart());
            for (int n = 0; n < c.Lines; ++n)
                ASSERT_EQ(file.write(line + "\r\n"), line.size() + 2);
        }
        Window->ClearDisplay();
        // Reset after the file is written, so that the peak is taken over the load.
        THeapUse::Reset();
        Window->LoadCaptureFile(path);
        EXPECT_LE(THeapUse::Peak(), kMonitorHeapGoal) << "heap bytes at the peak of the load";
        const TMonitorLinesModel& lines = Window->Lines();
        ExpectWithinTheBounds(lines);
        ASSERT_GE(lines.Count(), 3);
        EXPECT_EQ(lines.Text(0), "Load From File. (" + path + ")");
        EXPECT_EQ(lines.Text(lines.Count() - 1), "End (" + path + ")");
        // The padded line is plain ASCII, so its bytes and characters agree in number and the cut
        // can be worked out from the byte length.
        const QString cut = QString::fromUtf8(line.left(kept)) + CutLineMark(c.LineBytes - kept);
        // With a single line nothing is left out and the text follows the start notice at row 1.
        // With 8000 lines the notice about those left out takes row 1 and the text begins at row
        // 2.
        const int first = c.Lines == 1 ? 1 : 2;
        for (int row = first; row < lines.Count() - 1; ++row) {
            ASSERT_EQ(lines.Text(row), cut) << row;
            // The line begins with a valid request, yet it is not decoded, because what remains
            // after the cut is no longer the whole message.
            EXPECT_EQ(lines.Message(row), nullptr) << "a cut line is shown as received";
        }
        const int shown = lines.Count() - 1 - first;
        if (c.Lines > 1) {
            EXPECT_EQ(
                lines.Text(1),
                QStringLiteral("%1 earlier lines of the file were left out: the display keeps its last %2 "
                               "lines.")
                    .arg(c.Lines - shown)
                    .arg(shown));
            // The upper bound alone would also hold for a nearly empty list. This one makes sure
            // that trimming does not throw away much more than it has to.
            EXPECT_GT(lines.TextChars(), TForm_ViewUnitMonitorComms::MaxTextChars * 9 / 10)
                << "the display keeps as many as fit";
        } else {
            EXPECT_EQ(shown, 1);
        }
        EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
    }
    // The list lays its lines out in batches.
    ShowListEnd();
    SaveScreenshot(*Window, QStringLiteral("monitor-comms-long-lines"));
}

TEST_F(MonitorWindowTest, LongLinesOfTrafficAreKeptCutWithinTheBounds) {
    if (!THeapUse::Counted())
        GTEST_SKIP() << "the heap is counted under the address sanitizer";
    ShowIdleWindow();
    const qsizetype kept = TForm_ViewUnitMonitorComms::MaxLineChars;
    const TMonitorLinesModel& lines = Window->Lines();
    // A line without end in one piece.
    const QString endless = QString::fromLatin1(PaddedLine(TxRequest, 10 * 1024 * 1024));
    THeapUse::Reset();
    // No break ends this text, and it still becomes a line at once. What exceeds the bound is
    // counted in the mark and not stored.
    Window->AppendReceived(nullptr, endless);
    EXPECT_LE(THeapUse::Peak(), kMonitorHeapGoal) << "heap bytes at the peak";
    ASSERT_GE(lines.Count(), 1);
    EXPECT_EQ(lines.Text(lines.Count() - 1), endless.left(kept) + CutLineMark(endless.size() - kept));
    EXPECT_EQ(lines.Message(lines.Count() - 1), nullptr);
    // Lines of 2000 characters, each in a piece of its own: more than the list's text holds.
    const QString line = QString::fromLatin1(PaddedLine(TxRequest, 2000)) + QStringLiteral("\r\n");
    // MaxTextChars / kept is how many lines would fit if they had no marks, so 500 more must push
    // out the oldest.
    const int pieces = int(TForm_ViewUnitMonitorComms::MaxTextChars / kept) + 500;
    THeapUse::Reset();
    for (int n = 0; n < pieces; ++n)
        Window->AppendReceived(nullptr, line);
    EXPECT_LE(THeapUse::Peak(), kMonitorHeapGoal) << "heap bytes at the peak";
    // The allowance is the size of one stored line: the kept characters and the mark that counts
    // the others.
    ExpectWithinTheBounds(lines, kept + CutLineMark(2000 - kept).size());
    EXPECT_LT(lines.Count(), pieces) << "the oldest lines went";
    // The count in the mark is 2000 less the kept characters. The break that ends the piece is not
    // part of it.
    EXPECT_EQ(lines.Text(lines.Count() - 1), line.left(kept) + CutLineMark(2000 - kept));
    EXPECT_EQ(Window->lbTermWindow->currentIndex().row(), lines.Count() - 1) << "the view follows";
    // The list lays its lines out in batches.
    ShowListEnd();
    SaveScreenshot(*Window, QStringLiteral("monitor-comms-long-traffic"));
}

TEST_F(MonitorWindowTest, AModulesMonitorLineWithoutEndIsShownInCutPieces) {
    constexpr qint64 endless = 2 * 1024 * 1024;
    SimulatedD8Settings module = Module.Settings();
    module.MonitorEndlessLineBytes = endless;
    Module.SetSettings(module);
    // Called in builds that do not count the heap too. The test is not skipped there, since the
    // count of received bytes is worth checking without it, and only the last check depends on
    // counting.
    THeapUse::Reset();
    OpenWindow();
    if (HasFatalFailure())
        return;
    // Each piece that arrives is a line of its own; together they hold every byte, kept or counted.
    const TMonitorLinesModel& lines = Window->Lines();
    const auto received = [&] {
        qint64 bytes = 0;
        bool started = false;
        // Adds up the pieces from the first row that starts with 13:05:11, the time on the endless
        // line, so notices and earlier traffic stay out. A piece of 5000 characters cut to K is
        // stored as K and a mark; adding the 5000 - K left out and taking off the mark's length
        // gives 5000 again.
        for (int row = 0; row < lines.Count(); ++row) {
            // A decoded row shows a text of its own making, so its raw line is taken to count what
            // was received.
            const QString raw = lines.Message(row) ? lines.Message(row)->RawLine() : lines.Text(row);
            started = started || raw.startsWith(QLatin1String("13:05:11"));
            const qint64 leftOut = lines.LeftOut(row);
            if (started)
                bytes += raw.size() + leftOut - (leftOut > 0 ? CutLineMark(leftOut).size() : 0);
        }
        return bytes;
    };
    EXPECT_TRUE(WaitUntil([&] { return received() >= endless; }, 30000)) << received();
    // The wait accepts more than the expected number, so this makes sure that no byte was counted
    // twice.
    EXPECT_EQ(received(), endless);
    ExpectWithinTheBounds(lines);
    if (THeapUse::Counted()) {
        EXPECT_LE(THeapUse::Peak(), kMonitorHeapGoal) << "heap bytes at the peak";
    }
}

TEST_F(MonitorWindowTest, ClosingDuringALoadStopsItAndCloses) {
    ShowIdleWindow();
    int count = 0;
    const QByteArray bytes = LargeCapture(TxRequest, 5 * 1024 * 1024, count);
    const QString path = QDir(FDir.path()).filePath(QStringLiteral("closed.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    // Fires as soon as the load first processes events, so done is called from within
    // LoadCaptureFile. With the window as its context the call is dropped if the window is gone.
    QTimer::singleShot(0, Window.get(), [&] { Window->done(mrCancel); });
    QElapsedTimer clock;
    clock.start();
    Window->LoadCaptureFile(path);
    // The loader has to notice the closing and return early, and the window may be hidden only
    // without leaving a load behind.
    EXPECT_LT(clock.elapsed(), 1000) << "the load stopped";
    EXPECT_FALSE(Window->IsLoading());
    EXPECT_FALSE(Window->isVisible()) << "and the window closed";
}

TEST_F(MonitorWindowTest, ACaptureFileThatCannotBeShownGetsAMessage) {
    Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
    Window->SetUpdating(false);
    const QString folder = FDir.path();
    const auto utf16 = [](QStringConverter::Encoding encoding, bool bom) {
        // The encoder writes the byte-order mark when asked to. The case without one shows that
        // the encoding is recognised from the content as well.
        QStringEncoder encoder(encoding,
                               bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(
            encoder(QStringLiteral("13:05:09 Tx F12 [3] (4) 00 80 2E 9A 00 09 00 05 00 00\r\n")));
    };
    // The same zero byte after the first megabyte of lines.
    int count = 0;
    // The zero byte comes after a megabyte of good lines, so a look at the beginning of the file
    // is not enough to find it. It is added as an array of one byte because a literal would end
    // there.
    const QByteArray lateZero =
        LargeCapture(TxRequest, 1024 * 1024, count) + "x" + QByteArray(1, '\0') + "y\r\n";
    struct TCase {
        const char* Name;
        std::optional<QByteArray> Bytes;
        QString Message;
    };
    const TCase cases[] = {
        {"empty", QByteArray(), "is empty: it holds no lines."},
        {"only the byte-order mark", CaptureFileStart(), "is empty: it holds no lines."},
        {"missing", std::nullopt, "cannot be read. No such file or directory."},
        {"UTF-16 with its mark", utf16(QStringConverter::Utf16LE, true),
         "is written in UTF-16. Capture files are UTF-8 text, so it was not loaded."},
        {"UTF-16 big-endian without a mark", utf16(QStringConverter::Utf16BE, false),
         "is written in UTF-16. Capture files are UTF-8 text, so it was not loaded."},
        {"UTF-32", utf16(QStringConverter::Utf32LE, true),
         "is written in UTF-32. Capture files are UTF-8 text, so it was not loaded."},
        {"binary", QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00\x00\x00\x21\x00", 14),
         "is no text file, so it was not loaded."},
        {"a zero byte in the first line",
         CaptureFileStart() + TxRequest.toUtf8() + QByteArray(1, '\0') + "\r\n",
         "is no text file, so it was not loaded."},
        {"a zero byte far into the file", lateZero, "is no text file, so it was not loaded."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case's name serves as the file name, so each case has a file of its own and the
        // missing one was not left by another case.
        const QString path = QDir(folder).filePath(QString::fromLatin1(c.Name) + QStringLiteral(".txt"));
        if (c.Bytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(*c.Bytes), c.Bytes->size());
        }
        Window->ClearDisplay();
        // Remembers how many requests there were, so that only the boxes of this load are
        // compared.
        const qsizetype before = FUi.Requests().size();
        Window->LoadCaptureFile(path);
        EXPECT_EQ(Boxes(before), QStringList{"The capture file \"" + path + "\" " + c.Message});
        // The start and end notices appear even when the load fails, and nothing stands between
        // them. For the late zero byte this means that the good lines before it are not shown
        // either.
        EXPECT_EQ(Window->LineTexts(), (QStringList{"Load From File. (" + path + ")", "End (" + path + ")"}));
        QFile file(path);
        // The missing file must not come into being through the attempt to read it.
        EXPECT_EQ(file.exists(), c.Bytes.has_value());
        if (c.Bytes) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), *c.Bytes) << "the file is as it was";
        }
    }
}

TEST_F(MonitorWindowTest, ClosingEndsTheCaptureAndIsRefusedWhileUpdating) {
    Window.reset(TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, Remote));
    Window->SetStartDelay(24 * 3600 * 1000);
    Window->show();
    // The updating flag is still set from the start, so done returns with the window open. After
    // SetUpdating(false) the same call closes it.
    Window->done(mrCancel);
    EXPECT_TRUE(Window->isVisible()) << "still preparing";
    Window->SetUpdating(false);
    const QString path = QDir(FDir.path()).filePath(QStringLiteral("closing.txt"));
    FUi.QueueFileName(true, path);
    Window->ToggleCapture();
    ASSERT_TRUE(Window->IsCapturing());
    Window->AppendReceived(nullptr, TxRequest + QStringLiteral("\r\n"));
    Window->done(mrCancel);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_FALSE(Window->IsCapturing());
    EXPECT_EQ(Window->LineTexts(), QStringList{"Shutting Down... Please Wait"}) << "the lines were freed";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Closing has written out and ended the capture. The file holds the traffic alone, without the
    // window's own shutdown line.
    EXPECT_EQ(file.readAll(), "\xEF\xBB\xBF" + TxRequest.toUtf8() + "\r\n");
}

TEST_F(MonitorWindowTest, TheUnitsLauncherShowsTheWindowAfterOKAndDisconnects) {
    TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), &ConnectInDialog);
    // Both actions are registered before the launcher is called, as it returns only after the
    // dialog and the window have closed. This one waits until the monitor runs, so the close also
    // has to stop it.
    TNextModal window(QStringLiteral("Form_ViewUnitMonitorComms"), [&](TModalWindow& shown) {
        EXPECT_TRUE(TranscriptShows(QStringLiteral("telnet: rx monitor message")));
        ShortenCommandTimeouts();
        shown.Click(QStringLiteral("BitBtn_Close"));
    });
    EXPECT_EQ(ShowUnitMonitorComms(*Remote, nullptr, Definition()), mrOk);
    EXPECT_TRUE(window.Acted());
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: disconnected"), 5000));
    TNextModal cancel(QStringLiteral("Form_ViewUnitConnect"),
                      [](TModalWindow& dialog) { dialog.Click(QStringLiteral("BitBtn_Cancel")); });
    // Cancelling the dialog is the user's choice and not a failure, so the launcher returns
    // mrCancel and shows no box.
    EXPECT_EQ(ShowUnitMonitorComms(*Remote, nullptr, Definition()), mrCancel);
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(MonitorWindowTest, AnAbortedConnectionIsReportedByTheLauncher) {
    // Over the radio through G1, the route question cancelled: the dialog aborts.
    TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), [](TModalWindow& dialog) {
        auto* frame = dialog.Widget().findChild<TFrame_ViewUnitConnection*>();
        ASSERT_NE(frame, nullptr);
        frame->rbRadio->setChecked(true);
        EXPECT_TRUE(WaitUntil([&] { return frame->Label_RadioRoute->isVisible(); }, 3000));
        frame->ComboBox_RadioGateway->setCurrentIndex(0);
        EXPECT_TRUE(WaitUntil([&] { return frame->RouteMonitor() && frame->RouteMonitor()->Valid(); }, 3000));
        dialog.Click(QStringLiteral("BitBtn_OK"));
    });
    // The route question opens while the connection dialog is still handling its OK, so its action
    // must be waiting beforehand.
    TNextModal routes(QStringLiteral("Form_RouteOption"),
                      [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Cancel")); });
    EXPECT_EQ(ShowUnitMonitorComms(*Remote, nullptr, Definition()), mrAbort) << "the window is not shown";
    EXPECT_TRUE(connect.Acted());
    EXPECT_TRUE(routes.Acted());
    // Exactly one box: unlike a cancelled dialog, an aborted connection is reported to the user.
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("Failed to Connect to the Device")});
}

} // namespace

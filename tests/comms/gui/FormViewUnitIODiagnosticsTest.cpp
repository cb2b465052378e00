/*
 * Tests the IO diagnostics window on a live telnet session with the simulated module. Most tests
 * open the window, act through its buttons, grid or frames, let it settle and compare the exact
 * commands the module received with what the cells show. Reads go block by block with events
 * running in between, so timers are used to place a write or a lost connection inside a read. The
 * later tests cover losing the module and reconnecting, and the whole path from the unit through
 * the connect dialog to the window.
 */
#include "comms/gui/FormViewUnitIODiagnostics.h"

#include "IODiagnosticsTestSupport.h"
#include "comms/gui/FormViewUnitConnect.h"
#include "foundation/FixedFormats.h"
#include "project/VTQDeviceDescriptionObject.h"
#include "shell/support/ModalWindow.h"
#include "shell/support/Screenshots.h"
#include "shell/support/TableCaptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

#include <optional>

namespace {

// One command per block of the General IO tab, with first register and count, in the order the
// window must send them: digital inputs first, analogue outputs last. Tests compare the list as a
// whole and also use its length, so a new block has to be added at its right place.
const QStringList GeneralReads{"reg-read 10001 8", "reg-read 1 8",     "reg-read 46001 4",
                               "reg-read 36001 4", "reg-read 38001 4", "reg-read 10009 4",
                               "reg-read 38017 4", "reg-read 10017 4", "reg-read 38009 4",
                               "reg-read 10013 4", "reg-read 38025 4", "reg-read 48001 2"};

class IODiagnosticsWindowTest : public IODiagnosticsTest {
protected:
    void SetUp() override {
        IODiagnosticsTest::SetUp();
        // Runs after the base SetUp and sets the register contents that the cell checks rely on;
        // tests needing slow or failing answers call SetModule again before opening the window.
        SetModule([](SimulatedD8Settings& module) {
            module.Registers = {{10001, "1"},    {10002, "0"},     {2, "1"},       {3, "~"},
                                {46001, "1200"}, {38001, "12.25"}, {48001, "4.5"}, {48003, "#"}};
        });
    }
};

TEST_F(IODiagnosticsWindowTest, TheWindowHasItsTabsButtonsAndTexts) {
    // Added before the window opens, because the tabs are built from the unit's modules: General
    // IO plus one for this module makes the 2 expected below.
    Remote->ExpansionModules()->AddDescription(QStringLiteral("EXP_IO_1"), 1, 1, nullptr);
    OpenWindow();
    EXPECT_EQ(Window->windowTitle(), "IO Diagnostics");
    // isVisibleTo() asks whether the control would show if the window did, so it works on a window
    // that has not been shown.
    EXPECT_FALSE(Window->BitBtn_Reset->isVisibleTo(Window.get()));
    EXPECT_EQ(Window->BitBtn_Done->text(), "&Done");
    EXPECT_EQ(Window->BitBtn_Update->text(), "&Update");
    EXPECT_EQ(Window->CheckBox_Continuous->text(), "Continuous");
    EXPECT_EQ(Window->Label_UpdateReminder->text(), "Press Update to refresh data ...");
    EXPECT_FALSE(Window->Label_UpdateReminder->isVisibleTo(Window.get()));
    ASSERT_EQ(Window->PageControl_DiagWindows->count(), 2);
    EXPECT_EQ(Window->PageControl_DiagWindows->tabText(0), "General IO");
    EXPECT_EQ(Window->PageControl_DiagWindows->widget(0)->objectName(), "TabSheet1");
    EXPECT_EQ(Window->PageControl_DiagWindows->tabText(1), "EXP_IO_1");
    EXPECT_EQ(Window->PageControl_DiagWindows->widget(1)->objectName(), "TabSheet2");
    EXPECT_EQ(Window->CurrentFrame(), &Frame(0));
    QStringList moduleBlocks;
    // Reduces each block to its description, address and count, so a wrong offset shows up as one
    // readable line.
    for (const TIOBlockRecord& block : Item(1).Blocks())
        moduleBlocks.append(
            QStringLiteral("%1 %2 %3").arg(block.Description).arg(block.Address).arg(block.Count));
    EXPECT_EQ(moduleBlocks,
              (QStringList{"DO 21 16", "DI 10021 16", "Error 10039 1", "Detect 10040 1", "PinRate 30021 4",
                           "PinCount 30025 4", "ErrorCount 30037 1", "ErrorCode 30038 1",
                           "LostLinkCount 30039 1", "ModuleType 30040 1", "PO 40029 8", "Custom 1 0"}))
        << "the description's blocks, then Custom";
    for (int page = 0; page < Window->PageControl_DiagWindows->count(); ++page)
        EXPECT_EQ(CutCaptions(*Frame(page).Frame_Table), QStringList()) << page;
    QStringList menu;
    // The popup may hold hidden entries as well; just those a user would see are compared.
    for (QAction* item : Frame().PopupMenu()->actions())
        if (item->isVisible())
            menu.append(item->text());
    EXPECT_EQ(menu, (QStringList{"Set Value (F2 - Enter to Send)", "Set ON (1)", "Set OFF (0)", "Refresh (R)",
                                 "Refresh All (F5)"}));
}

TEST_F(IODiagnosticsWindowTest, UpdateReadsEveryBlockOfTheCurrentTabInOrder) {
    OpenWindow();
    // The click returns only when the read is complete, so the commands and cells can be checked
    // at once without Settle.
    Window->BitBtn_Update->click();
    EXPECT_EQ(Commands(), GeneralReads) << "Custom has no values to read";
    EXPECT_TRUE(Window->StatusText().isEmpty());
    EXPECT_FALSE(Window->IsUpdating());
    // Values start in column 3, one column per channel. Column 4 of row 1 is therefore register
    // 10002, "0", shown as OFF, and column 5 of row 2 is register 3, whose "~" is shown as a dash.
    const QStringList texts{Item().CellText(3, 1), Item().CellText(4, 1), Item().CellText(4, 2),
                            Item().CellText(5, 2), Item().CellText(3, 3), Item().CellText(3, 5)};
    EXPECT_EQ(texts, (QStringList{"ON", "OFF", "ON", "-", "1200", LocalNumber("12.25")}));
}

TEST_F(IODiagnosticsWindowTest, AWriteAskedForDuringTheReadGoesBetweenTwoBlocksAndItsBlockIsReadAgain) {
    // With 60 ms per prompt the 12 blocks take at least 720 ms, so the write posted after 150 ms
    // falls well inside the read.
    SetModule([](SimulatedD8Settings& module) { module.PromptPauseMs = 60; });
    OpenWindow();
    QTimer::singleShot(150, Window.get(), [this] { Frame().PostWrite(DigitalOutputsBlock, 2, 1, true); });
    Window->BitBtn_Update->click();
    const QStringList commands = Commands();
    const qsizetype write = commands.indexOf("io-write dot 2 1 1");
    // An index of -1 would mean the write was never sent, and 0 that it went out before the first
    // block.
    ASSERT_GT(write, 0) << commands.join('\n').toStdString();
    // Behind the write there must be the repeated read of its block and at least one more command,
    // so the interrupted pass went on.
    EXPECT_LT(write, commands.size() - 2) << "sent between blocks, not after the read";
    EXPECT_EQ(commands.value(write + 1), "reg-read 1 8") << "its block is read again at once";
    EXPECT_EQ(CommandsStartingWith("reg-read").size(), GeneralReads.size() + 1);
    EXPECT_EQ(Window->PendingWriteCount(), 0);
}

TEST_F(IODiagnosticsWindowTest, AWriteAskedForDuringAWriteIsDropped) {
    // The slow prompt keeps the first write busy for 150 ms, so the second, posted after 60 ms,
    // meets it still running.
    SetModule([](SimulatedD8Settings& module) { module.PromptPauseMs = 150; });
    OpenWindow();
    Frame().PostWrite(DigitalOutputsBlock, 0, 1, true);
    QTimer::singleShot(60, Window.get(), [this] { Frame().PostWrite(DigitalOutputsBlock, 5, 1, true); });
    Settle();
    // Gives a write that was wrongly kept for later the time to reach the module before the
    // commands are compared.
    Pause(300);
    EXPECT_EQ(CommandsStartingWith("io-write"), QStringList{"io-write dot 0 1 1"});
    EXPECT_EQ(CommandsStartingWith("reg-read"), QStringList{"reg-read 1 8"});
}

TEST_F(IODiagnosticsWindowTest, MessagesFromAFrameOfAnotherTabAreIgnored) {
    Remote->ExpansionModules()->AddDescription(QStringLiteral("EXP_IO_1"), 1, 1, nullptr);
    OpenWindow();
    // The first tab is selected, so all three kinds of message from the second tab's frame must
    // come to nothing, even after a pause.
    Frame(1).PostRefresh(0);
    Frame(1).PostWrite(0, 0, 1, true);
    Frame(1).PostRefreshAll();
    Pause(300);
    EXPECT_TRUE(Commands().isEmpty());
    Window->PageControl_DiagWindows->setCurrentIndex(1);
    // The same kind of message now counts. Block 1 of the module is its digital inputs, 16
    // registers from 10021.
    Frame(1).PostRefresh(1);
    Settle();
    EXPECT_EQ(Commands(), QStringList{"reg-read 10021 16"}) << "the selected tab's frame is heard";
}

TEST_F(IODiagnosticsWindowTest, ContinuousDisablesUpdateAndReadsOnTheTick) {
    Remote->ExpansionModules()->AddDescription(QStringLiteral("EXP_IO_1"), 1, 1, nullptr);
    OpenWindow();
    Window->PageControl_DiagWindows->setCurrentIndex(1);
    EXPECT_TRUE(Window->Label_UpdateReminder->isVisibleTo(Window.get())) << "a tab change reminds";
    Window->PageControl_DiagWindows->setCurrentIndex(0);
    // Shortened so that several ticks fit into the test.
    Window->SetContinuousInterval(50);
    Window->CheckBox_Continuous->setChecked(true);
    EXPECT_FALSE(Window->BitBtn_Update->isEnabled());
    // The first block read twice means that a second pass has begun, so the tick repeats and did
    // not fire just once.
    EXPECT_TRUE(WaitUntil([this] { return CommandsStartingWith("reg-read 10001").size() >= 2; }, 10000));
    EXPECT_FALSE(Window->Label_UpdateReminder->isVisibleTo(Window.get())) << "a read hides the reminder";
    Window->PageControl_DiagWindows->setCurrentIndex(1);
    // With the continuous update on, changing the tab does not bring the reminder back, as the
    // next tick reads the new tab anyway.
    EXPECT_FALSE(Window->Label_UpdateReminder->isVisibleTo(Window.get()));
    Window->CheckBox_Continuous->setChecked(false);
    EXPECT_TRUE(Window->BitBtn_Update->isEnabled());
    // Unchecking does not have to end a read already under way; it is allowed to finish before the
    // window is destroyed.
    Settle();
}

TEST_F(IODiagnosticsWindowTest, OneOnABitOutputWritesItsChannel) {
    OpenWindow();
    int col = 0;
    int row = 0;
    // Fills in the column and row of channel 2 of the block, which spares the test from knowing
    // the grid's layout.
    ValueCell(DigitalOutputsBlock, 2, col, row);
    ASSERT_TRUE(Grid().FocusCell(col, row));
    PressOnGrid(Qt::Key_1, QStringLiteral("1"));
    Settle();
    // In the command the first number is the channel and the last the value. The block is read
    // afterwards so that the cell shows the module's state and not just the request.
    EXPECT_EQ(Commands(), (QStringList{"io-write dot 2 1 1", "reg-read 1 8"}));
    EXPECT_EQ(Module.IoValues(QStringLiteral("dot")), QStringList{"1"});
    ValueCell(DigitalInputsBlock, 2, col, row);
    ASSERT_TRUE(Grid().FocusCell(col, row));
    PressOnGrid(Qt::Key_0, QStringLiteral("0"));
    PressOnGrid(Qt::Key_R, QStringLiteral("r"));
    Settle();
    // Skips the two commands already checked above; the 0 key must add nothing, leaving only the
    // read caused by R.
    EXPECT_EQ(Commands().mid(2), QStringList{"reg-read 10001 8"})
        << "0 on an input does nothing; R refreshes";
}

TEST_F(IODiagnosticsWindowTest, ARegisterWithoutChannelWritesNothingAndShowsNothing) {
    OpenWindow();
    Frame().PostWrite(DigitalInputsBlock, 0, 1, true);
    Settle();
    // Points the Custom block at a register with no output channel behind it. Not even the read
    // that follows a normal write may be sent.
    Item().SetCustomAddress(CustomBlockIndex, 20001);
    Item().SetCustomCount(CustomBlockIndex, 1);
    Frame().PostWrite(CustomBlockIndex, 0, 1, true);
    Settle();
    EXPECT_TRUE(Commands().isEmpty()) << Commands().join('\n').toStdString();
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(IODiagnosticsWindowTest, TheTextEditorSendsANumberAndNothingElse) {
    OpenWindow();
    Window->show();
    // Showing the window activates it and starts a first read by itself. It has to finish before
    // the editor is used, or its commands would mix with those of the write.
    EXPECT_TRUE(WaitUntil([&] { return Commands().size() >= GeneralReads.size(); }, 10000));
    Settle();
    EXPECT_EQ(Commands(), GeneralReads) << "the first activation reads";
    // Moves the starting point of Commands() to the end of the transcript, so from here on only
    // new commands are counted.
    LoginLines = Module.Transcript().size();
    int col = 0;
    int row = 0;
    ValueCell(AnalogueOutputsBlock, 1, col, row);
    // Opens the cell editor, types the text and sends Return to it. The assertion inside leaves
    // only the lambda, not the test.
    const auto typeAndEnter = [&](const QString& text) {
        Frame().Frame_Table->DrawGridEditCell(col, row);
        auto* editor = Frame().findChild<TEditTempZ8UZDebug*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &enter);
        Settle();
        // The editor is deleted through a deferred event, which plain event processing may leave
        // pending. Flushing it keeps the next findChild from returning the old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    typeAndEnter(QStringLiteral("abc"));
    EXPECT_TRUE(Commands().isEmpty());
    // Typed with the decimal sign of the locale, but the command must carry a point: 2.5.
    typeAndEnter(LocalNumber("2.5"));
    EXPECT_TRUE(WaitUntil([&] { return Commands().size() >= 2; }, 10000));
    Settle();
    EXPECT_EQ(Commands(), (QStringList{"io-write real_aot 1 1 2.5", "reg-read 48001 2"}));
}

TEST_F(IODiagnosticsWindowTest, AModuleThatFailsGivesFailedCellsAndNoBox) {
    // The module still answers but every register read fails. This must show in the cells alone:
    // an "x" in the first block and in the last.
    SetModule([](SimulatedD8Settings& module) { module.RegistersFail = true; });
    OpenWindow();
    Window->BitBtn_Update->click();
    EXPECT_EQ(Item().CellText(3, 1), "x");
    EXPECT_EQ(Item().CellText(4, Item().FirstRowOfBlock(AnalogueOutputsBlock)), "x");
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(IODiagnosticsWindowTest, AModuleThatDropsTheConnectionMidReadLeavesFailedCellsWithoutHanging) {
    SetModule([](SimulatedD8Settings& module) { module.PromptPauseMs = 60; });
    OpenWindow();
    // At 60 ms a prompt no more than about 4 of the 12 blocks are read after 250 ms, so the
    // connection breaks in the middle of the pass.
    QTimer::singleShot(250, [this] { Module.Stop(); });
    QElapsedTimer clock;
    clock.start();
    Window->BitBtn_Update->click();
    // A generous bound: it fails if the remaining blocks wait out long time-outs one after another
    // on the dead connection.
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_FALSE(Connection->IsConnected());
    EXPECT_EQ(Item().CellText(4, Item().FirstRowOfBlock(AnalogueOutputsBlock)), "x");
    EXPECT_TRUE(Boxes().isEmpty()) << "the failed read itself shows no box";
}

TEST_F(IODiagnosticsWindowTest, ALostSessionIsToldStopsTheContinuousUpdateAndOffersToReconnect) {
    const QString question = QStringLiteral("The connection to the module was lost.\r\n\r\nReconnect?");
    // The reconnection first: the module it brings back serves the second run.
    for (const bool reconnect : {true, false}) {
        SCOPED_TRACE(reconnect ? "reconnected" : "left");
        OpenWindow();
        const qsizetype before = FUi.Requests().size();
        Window->SetContinuousInterval(50);
        Window->CheckBox_Continuous->setChecked(true);
        // The session must have been in use before it is lost, so that the loss is met by the
        // continuous update and not by the opening.
        ASSERT_TRUE(WaitUntil([&] { return !CommandsStartingWith("reg-read").isEmpty(); }, 10000));
        // The module goes away; for the reconnection it comes back at the same ports.
        const std::uint16_t telnetPort = Module.TelnetPort();
        // Both ports are noted before Stop, because the restarted module has to listen where the
        // unit's settings still point.
        const std::uint16_t ftpPort = Module.FtpPort();
        Module.Stop();
        if (reconnect) {
            SetModule([&](SimulatedD8Settings& module) {
                module.FixedTelnetPort = telnetPort;
                module.FixedFtpPort = ftpPort;
            });
            ASSERT_TRUE(Module.Start());
        }
        // Queued before the question can appear; the window asks from within its own update, when
        // the test has no chance to answer.
        FUi.QueueResult(reconnect ? mrYes : mrNo);
        // Only the reconnecting run expects a connect dialog, so the helper that waits for one is
        // created just there.
        std::optional<TNextModal> connect;
        if (reconnect)
            connect.emplace(QStringLiteral("Form_ViewUnitConnect"), [](TModalWindow& dialog) {
                dialog.Enter(QStringLiteral("Edit_UserName"), QStringLiteral("vade"));
                dialog.Enter(QStringLiteral("Edit_Password"), ModulePassword);
                dialog.Click(QStringLiteral("BitBtn_OK"));
            });
        ASSERT_TRUE(WaitUntil([&] { return Boxes(before).contains(question); }, 10000))
            << Boxes(before).join('|').toStdString();
        EXPECT_FALSE(Window->CheckBox_Continuous->isChecked()) << "the continuous update stopped";
        Settle();
        if (reconnect) {
            EXPECT_TRUE(connect->Acted());
            EXPECT_TRUE(Connection->IsConnected());
            EXPECT_NE(Item().CellText(3, 1), "x") << "read again";
        } else {
            EXPECT_FALSE(Connection->IsConnected());
            // After declining, the loss stays readable in the status line and Update is enabled,
            // so the user can still try later.
            EXPECT_EQ(Window->StatusText(), "The connection to the module was lost.");
            EXPECT_EQ(Item().CellText(3, 1), "x");
            EXPECT_TRUE(Window->BitBtn_Update->isEnabled());
            SaveScreenshot(*Window, QStringLiteral("io-diagnostics-connection-lost"));
        }
        connect.reset();
        // The window goes before the connection it uses, and both are gone before the next round
        // opens new ones.
        Window.reset();
        Connection.reset();
    }
}

// A shell that stops answering keeps its connection open: a whole pass without one answer is a lost module.
TEST_F(IODiagnosticsWindowTest, AModuleThatStopsAnsweringIsToldStopsTheContinuousUpdateAndOffersToReconnect) {
    const QString question = QStringLiteral("The module stopped answering.\r\n\r\nReconnect?");
    // The time scale is static and would carry over into later tests. The guard puts it back even
    // when a failed ASSERT leaves the test early.
    const auto restore = qScopeGuard([] { Td8TelnetConnection::SetCommandTimeScale(1); });
    for (const bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "reconnected" : "left");
        // The declined round leaves the shell stopped, so the next one has to wake it before it
        // can log in.
        Module.SetShellStopped(false);
        OpenWindow();
        // Each unanswered block waits out a short time-out.
        Td8TelnetConnection::SetCommandTimeScale(0.05);
        const qsizetype before = FUi.Requests().size();
        Window->SetContinuousInterval(50);
        Window->CheckBox_Continuous->setChecked(true);
        ASSERT_TRUE(WaitUntil([&] { return !CommandsStartingWith("reg-read").isEmpty(); }, 10000));
        Module.SetShellStopped(true);
        FUi.QueueResult(reconnect ? mrYes : mrNo);
        std::optional<TNextModal> connect;
        if (reconnect) {
            // The module's shell is back by the time the user reconnects.
            connect.emplace(QStringLiteral("Form_ViewUnitConnect"), [this](TModalWindow& dialog) {
                Module.SetShellStopped(false);
                // The new login gets normal time-outs again; with the shortened ones a slow answer
                // could count as silence.
                Td8TelnetConnection::SetCommandTimeScale(1);
                dialog.Enter(QStringLiteral("Edit_UserName"), QStringLiteral("vade"));
                dialog.Enter(QStringLiteral("Edit_Password"), ModulePassword);
                dialog.Click(QStringLiteral("BitBtn_OK"));
            });
        }
        ASSERT_TRUE(WaitUntil([&] { return Boxes(before).contains(question); }, 10000))
            << Boxes(before).join('|').toStdString();
        // Ticks come every 50 ms and several blocks go unanswered, yet they must lead to a single
        // question.
        EXPECT_EQ(Boxes(before).count(question), 1) << "asked once";
        EXPECT_FALSE(Window->CheckBox_Continuous->isChecked()) << "the continuous update stopped";
        Settle();
        if (reconnect) {
            EXPECT_TRUE(connect->Acted());
            EXPECT_TRUE(Connection->IsConnected());
            EXPECT_NE(Item().CellText(3, 1), "x") << "read again";
            EXPECT_TRUE(Window->StatusText().isEmpty());
        } else {
            EXPECT_EQ(Window->StatusText(), "The module stopped answering.");
            // Cells filled by the earlier good read must not keep their old values once the module
            // is silent.
            EXPECT_EQ(Item().CellText(3, 1), "x") << "nothing unread is shown as read";
            EXPECT_EQ(Item().CellText(4, Item().FirstRowOfBlock(AnalogueOutputsBlock)), "x");
            EXPECT_TRUE(Window->BitBtn_Update->isEnabled());
            SaveScreenshot(*Window, QStringLiteral("io-diagnostics-module-stopped-answering"));
        }
        connect.reset();
        Td8TelnetConnection::SetCommandTimeScale(1);
        Window.reset();
        Connection.reset();
    }
}

// Connects in the dialog with the module's password.
void ConnectInDialog(TModalWindow& dialog) {
    // The same steps as in the reconnection tests, kept as a function so that it can be handed to
    // the helper that waits for the dialog.
    dialog.Enter(QStringLiteral("Edit_UserName"), QStringLiteral("vade"));
    dialog.Enter(QStringLiteral("Edit_Password"), QStringLiteral("k3y-of-79"));
    dialog.Click(QStringLiteral("BitBtn_OK"));
}

TEST_F(IODiagnosticsWindowTest, TheUnitsDiagnosticsConnectReadOnceShowValuesAndDisconnect) {
    QStringList firstReads;
    // Starts at -1, a count that cannot occur, so the check at the end fails if the callback never
    // gets this far.
    qsizetype readsAfterActivation = -1;
    // Both helpers are set up before ShowIODiagnostics, which blocks while its dialogs are open;
    // each waits for the window with its own name.
    TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), &ConnectInDialog);
    TNextModal window(
        QStringLiteral("Form_ViewUnitZ8UZDiagnostics"),
        [&](TModalWindow& shown) {
            auto& form = static_cast<TForm_ViewUnitZ8UZDiagnostics&>(shown.Widget());
            EXPECT_TRUE(WaitUntil(
                [&] { return CommandsStartingWith("reg-read").size() >= GeneralReads.size(); }, 10000));
            // The last command being sent does not mean its answer has been handled, so the end of
            // the update is awaited separately.
            EXPECT_TRUE(WaitUntil([&] { return !form.IsUpdating(); }, 10000));
            firstReads = CommandsStartingWith("reg-read");
            // Imitates the user coming back to the window. Only the first activation may read, so
            // the count taken after the pause must still be 12.
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&form, &activate);
            Pause(200);
            readsAfterActivation = CommandsStartingWith("reg-read").size();
            const TGridViewUnitZ8UZ& item = *form.Frames().at(0)->Item();
            // Opens the editor on the first analogue output, so the picture shows the values and
            // an open editor together.
            form.Frames().at(0)->Frame_Table->DrawGridEditCell(TGridViewUnitIOBlocks::FixedColumnCount,
                                                               item.FirstRowOfBlock(AnalogueOutputsBlock));
            SaveScreenshot(form, QStringLiteral("io-diagnostics-values-and-editor"));
            // Closing the window here is what lets ShowIODiagnostics return to the test.
            shown.Click(QStringLiteral("BitBtn_Done"));
        },
        TNextModal::DefaultTimeoutMs,
        [](QWidget& shown) {
            // Between reads: started inside one, the waits above would hold it up.
            return !static_cast<TForm_ViewUnitZ8UZDiagnostics&>(shown).IsUpdating();
        });
    const qsizetype before = Module.Transcript().size();
    // The window's commands are counted from this point; the ones sent by the login do not
    // disturb, as the checks pick out reg-read lines only.
    LoginLines = before;
    Remote->ShowIODiagnostics(nullptr);
    ASSERT_TRUE(connect.Acted());
    ASSERT_TRUE(window.Acted());
    EXPECT_EQ(firstReads, GeneralReads) << "the first activation reads once";
    EXPECT_EQ(readsAfterActivation, GeneralReads.size()) << "a later activation reads nothing";
    // The module notices the end of the session a little later, so its log is given up to 3
    // seconds.
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: disconnected"), 3000))
        << "closing disconnects";
}

TEST_F(IODiagnosticsWindowTest, CancelInTheConnectDialogShowsNoWindow) {
    TNextModal connect(QStringLiteral("Form_ViewUnitConnect"),
                       [](TModalWindow& dialog) { dialog.Click(QStringLiteral("BitBtn_Cancel")); });
    // Returns as soon as the connect dialog is cancelled; a diagnostics window opened in spite of
    // that would still be found by its name below.
    Remote->ShowIODiagnostics(nullptr);
    EXPECT_TRUE(connect.Acted());
    EXPECT_EQ(ShownModalWindow(QStringLiteral("Form_ViewUnitZ8UZDiagnostics")), nullptr);
    EXPECT_TRUE(Boxes().isEmpty());
}

} // namespace

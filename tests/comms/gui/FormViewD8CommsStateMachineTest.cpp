/*
 * Drives the terminal window against a simulated module with real telnet and FTP ports on the
 * local host. The fixture points the window at those ports; the tests then click its controls and
 * keep the event loop turning until a label, button or thread reaches the expected state. Error
 * boxes go to the scripted UI services, where their texts can be read back. The last test needs
 * none of this and feeds text straight to the console helper.
 */
#include "comms/gui/FormViewD8CommsStateMachine.h"

#include "comms/CommsThreads.h"
#include "comms/support/SimulatedD8Module.h"
#include "platform/ScriptedUiServices.h"
#include "shell/support/Screenshots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class TerminalWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The module has to be running before its port numbers are read below; a failure here
        // keeps the test body from running.
        ASSERT_TRUE(Module.Start());
        Window = std::make_unique<TForm_ViewD8CommsStateMachine>(nullptr);
        Window->edtServer->setText(QStringLiteral("127.0.0.1"));
        Window->spnedtPort->setValue(Module.TelnetPort());
        Window->FtpPort = Module.FtpPort();
        Window->Edit_LocalFile->setText(Dir.filePath(QStringLiteral("config.conf")));
        Window->show();
    }
    // Turns the event loop on the test's own thread so that socket, timer and cross-thread signals
    // arrive. The condition is evaluated once per turn and once more at the end, so it may have
    // side effects but must tolerate repeated calls.
    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 8000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    // Members are destroyed in reverse order: the window goes first, while the UI services, the
    // temporary folder and the module it talks to still exist.
    SimulatedD8Module Module;
    TScriptedUiServices Ui;
    TUiServicesScope Scope{Ui};
    QTemporaryDir Dir;
    std::unique_ptr<TForm_ViewD8CommsStateMachine> Window;
};

} // namespace

TEST_F(TerminalWindowTest, CarriesItsControlsAndDefaults) {
    // A second window is needed because SetUp has already overwritten the server, port and local
    // file of the shared one.
    TForm_ViewD8CommsStateMachine fresh(nullptr);
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Terminal"));
    EXPECT_EQ(fresh.edtServer->text(), QStringLiteral("192.168.1.123"));
    EXPECT_EQ(fresh.spnedtPort->value(), 23);
    EXPECT_EQ(fresh.Edit_RemoteFile->text(), QStringLiteral("/mnt/fat/config.conf"));
    EXPECT_TRUE(fresh.Edit_LocalFile->text().endsWith(QStringLiteral("config.conf")));
    EXPECT_TRUE(fresh.RadioButton_Blocking->isChecked());
    for (const char* name :
         {"BitBtn_Start", "BitBtn_Cancel", "BitBtn_NextStep", "BitBtn_Retry", "BitBtn_Reset", "btnConnect",
          "btnDisconnect", "Button_FtpConnect", "BitBtn_FtpThreadGet", "BitBtn_ThreadedTelnetConnect"})
        EXPECT_NE(fresh.findChild<QPushButton*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(fresh.BitBtn_Start->isEnabled());
    EXPECT_FALSE(fresh.BitBtn_Retry->isEnabled());
    EXPECT_EQ(fresh.Label_State->text(), QStringLiteral("Init"));
}

TEST_F(TerminalWindowTest, StartIdentifiesTheModuleStepByStep) {
    bool retryEverEnabled = false;
    Window->BitBtn_Start->click();
    ASSERT_TRUE(WaitFor([&] {
        // Sampled on each turn of the wait, so a Retry button enabled for a while during the steps
        // is noticed even if it is disabled again at the end.
        retryEverEnabled |= Window->BitBtn_Retry->isEnabled();
        return Window->Label_State->text() == QStringLiteral("Ftp Open");
    })) << Window->Label_State->text().toStdString();
    EXPECT_EQ(Window->Label_TelnetState->text(), QStringLiteral("Ready"));
    EXPECT_EQ(Window->Label_DeviceInfo->text(), QStringLiteral("Done"));
    EXPECT_FALSE(retryEverEnabled);
    EXPECT_FALSE(Window->Memo1->toPlainText().isEmpty()) << "the console shows the conversation";
    // The machine cannot step on from "Ftp Open" here; the window says why.
    ASSERT_TRUE(
        WaitFor([&] { return Window->Label_StepHint->text().startsWith(QStringLiteral("Ftp Open: ")); }));
    EXPECT_TRUE(Window->Label_StepHint->text().contains(QStringLiteral("\"Ftp Thread Get\"")));
    // The whole explanation shows inside the window.
    ASSERT_TRUE(WaitFor([&] { return Window->Label_StepHint->isVisible(); }));
    const QLabel& hint = *Window->Label_StepHint;
    // Measures the text wrapped at the label's inner width. If the wrapped text needs more height
    // than the label has, its last lines would be cut off.
    const QRect needed = hint.fontMetrics().boundingRect(hint.contentsRect(), Qt::TextWordWrap, hint.text());
    EXPECT_LE(needed.width(), hint.contentsRect().width());
    EXPECT_LE(needed.height(), hint.contentsRect().height());
    EXPECT_LE(hint.mapTo(Window.get(), QPoint(hint.width(), 0)).x(), Window->width()) << "inside the window";
    SaveScreenshot(*Window, QStringLiteral("terminal-test-window"));

    Window->BitBtn_Reset->click();
    EXPECT_FALSE(Window->IsStepping());
    EXPECT_EQ(Window->Label_State->text(), QStringLiteral("Init"));
    // A condition that is never true makes WaitFor a 50 ms pause with events running, so a late
    // timer or reply would get its chance to restart the stepping.
    WaitFor([] { return false; }, 50);
    EXPECT_FALSE(Window->IsStepping());
    // A full second run shows that Reset left nothing behind that blocks a new start.
    Window->BitBtn_Start->click();
    EXPECT_TRUE(Window->IsStepping());
    ASSERT_TRUE(WaitFor([&] { return Window->Label_State->text() == QStringLiteral("Ftp Open"); }));
}

TEST_F(TerminalWindowTest, CommandOutsideReadyShowsTelnetNotReady) {
    Window->edtSendCommand->setText(QStringLiteral("ls"));
    // Emitting the signal stands for pressing Enter in the field. The machine must stay in state
    // 0, so the command is refused rather than queued.
    Q_EMIT Window->edtSendCommand->returnPressed();
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList{"Telnet Not Ready"});
    EXPECT_EQ(Window->Machine().State(), 0);
}

TEST_F(TerminalWindowTest, FtpGetInBothUsesWritesTheFile) {
    for (QRadioButton* type : {Window->RadioButton_Blocking, Window->RadioButton_EventDriven}) {
        type->setChecked(true);
        // Removed before each pass, otherwise the second type could pass on the file written by
        // the first.
        QFile::remove(Window->Edit_LocalFile->text());
        Window->Button_FtpConnect->click();
        // There is no wait after the click: in both modes the transfer has to be complete when the
        // click returns.
        Window->BitBtn_FtpGet->click();
        Window->Button_FtpDisconnect->click();
        QFile file(Window->Edit_LocalFile->text());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << type->text().toStdString();
        EXPECT_EQ(file.readAll(), Module.File(SimulatedD8Module::ConfigFile));
    }
    EXPECT_TRUE(Ui.Texts(TMsgDlgType::Error).isEmpty());
}

TEST_F(TerminalWindowTest, FtpThreadGetWritesTheFileByteExact) {
    Window->BitBtn_FtpThreadGet->click();
    // While the thread runs, the same button serves as Cancel.
    EXPECT_EQ(Window->BitBtn_FtpThreadGet->text(), QStringLiteral("Cancel"));
    // Two waits, because the thread ends first and the window restores the caption only once it
    // has handled that in the event loop.
    ASSERT_TRUE(WaitFor([&] { return Window->FtpThread()->isFinished(); }));
    ASSERT_TRUE(
        WaitFor([&] { return Window->BitBtn_FtpThreadGet->text() == QStringLiteral("Ftp Thread Get"); }));
    QFile file(Window->Edit_LocalFile->text());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Module.File(SimulatedD8Module::ConfigFile));
}

TEST_F(TerminalWindowTest, ThreadedTelnetLoginShowsTheLoginStates) {
    QStringList shown;
    Window->BitBtn_ThreadedTelnetConnect->click();
    EXPECT_EQ(Window->BitBtn_ThreadedTelnetConnect->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(WaitFor([&] {
        const QString text = Window->Label_ThreadTelnetLoginStatus->text();
        // Collects each change of the label once. Short states can slip by between two turns, so
        // only the last one is compared exactly.
        if (!text.isEmpty() && (shown.isEmpty() || shown.last() != text))
            shown << text;
        return Window->TelnetThread()->isFinished() &&
               Window->BitBtn_ThreadedTelnetConnect->text() == QStringLiteral("Threaded Telnet Login");
    }));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), Window->TelnetThread()->GetLoginStateName());
}

TEST_F(TerminalWindowTest, ClosingIsRefusedWhileBusy) {
    // Push marks the terminal as busy and Pop takes the mark back; the window may close only when
    // they balance.
    Window->Machine().Terminal().Push(1);
    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList{"This form is busy please wait!"});
    Window->Machine().Terminal().Pop();
    EXPECT_TRUE(Window->close());
}

TEST(TerminalConsole, AppendSplitsAtCarriageReturns) {
    QPlainTextEdit edit;
    TForm_ViewD8CommsStateMachine::AppendToConsole(&edit, QStringLiteral("login: "));
    TForm_ViewD8CommsStateMachine::AppendToConsole(&edit, QStringLiteral("vade\r\nPassword\r"));
    // Each carriage return starts a line, line feeds are dropped and new text continues the last
    // line. The return ending the second piece and the one opening the third therefore give two
    // breaks, which leaves an empty line before "# ".
    TForm_ViewD8CommsStateMachine::AppendToConsole(&edit, QStringLiteral("\r\n# "));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("login: vade\nPassword\n\n# "));
}

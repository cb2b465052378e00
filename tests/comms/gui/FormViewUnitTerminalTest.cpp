/*
 * Checks the terminal window at two levels. The first fixture builds the window without connecting
 * it and feeds text to AppendText on a plain list, so how characters become console lines is
 * tested apart from any network. The second goes through Remote->ShowTerminal against a simulated
 * module: that call blocks while the login dialog and then the terminal are open, so the handlers
 * that act in them are set up beforehand as TNextModal objects. What a handler sees is checked
 * inside it or copied to locals for checking after the call returns, and the module's transcript
 * shows what really reached the other end.
 */
#include "comms/gui/FormViewUnitTerminal.h"

#include "LiveWindowTestSupport.h"
#include "comms/gui/FormViewD8CommsStateMachine.h"
#include "comms/gui/FormViewUnitConnect.h"
#include "shell/support/ModalWindow.h"
#include "shell/support/Screenshots.h"
#include "views/Form.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace {

QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i)->text());
    return items;
}

// sendEvent delivers straight to the control, so whatever the key sets off, even a nested dialog,
// is finished when this returns. The text matters where the receiver works with characters rather
// than key codes, as when typing into the console list.
void PressKey(QWidget& control, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&control, &release);
}

class TerminalConsoleTest : public LiveWindowTest {
protected:
    void SetUp() override {
        LiveWindowTest::SetUp();
        // Built without a parent, so the unique_ptr is the sole owner. The base SetUp has to run
        // first because Remote is used here.
        Window.reset(TForm_View::BuildForObject<TForm_ViewUnitTerminal>(nullptr, Remote));
    }
    // The console after the lines and the text.
    QStringList Appended(const QStringList& lines, const QString& text) {
        // A local list stands in for the console, so each call starts from exactly the given lines
        // and the window's own list keeps its placeholder.
        QListWidget list;
        list.addItems(lines);
        Window->AppendText(list, text);
        return Items(list);
    }

    std::unique_ptr<TForm_ViewUnitTerminal> Window;
};

TEST_F(TerminalConsoleTest, TheWindowStartsWithItsControls) {
    EXPECT_EQ(Window->windowTitle(), "Terminal Communications");
    EXPECT_EQ(Items(*Window->lbTermWindow), QStringList{"Terminal"});
    EXPECT_EQ(Window->BitBtn_Cancel->text(), "Close");
    for (const char* name :
         {"leModelName", "leDeviceName", "leLocation", "leDescription", "leowner", "leContact"})
        EXPECT_TRUE(Window->findChild<QLineEdit*>(QString::fromLatin1(name))->isReadOnly()) << name;
}

TEST_F(TerminalConsoleTest, TextIsShownAsTheConsoleShowsIt) {
    struct TCase {
        const char* Name;
        QStringList Before;
        QString Text;
        QStringList After;
    };
    // Text continues the last line and LF opens a new one, so "ab" plus "c\r\nd" gives "abc" and
    // "d", and a trailing LF leaves an empty line open. Codes from 128 up appear in hex, 200 being
    // C8. One backspace takes "abc" to "a" and leaves an empty line as it is.
    const TCase cases[] = {
        {"CR LF one line", {"ab"}, QStringLiteral("c\r\nd"), {"abc", "d"}},
        {"BS on an empty line", {""}, QStringLiteral("\b"), {""}},
        {"BS on abc", {"abc"}, QStringLiteral("\b"), {"a"}},
        {"byte 200", {""}, QString(QChar(200)), {"[$C8]"}},
        {"byte 128", {""}, QString(QChar(128)), {"[$80]"}},
        {"escape and bell", {""}, QStringLiteral("\x1b[0m\x07"), {"<esc>[0m<bel>"}},
        {"tab", {"a"}, QStringLiteral("\tb"), {"a    b"}},
        {"NUL ignored, 127 as it is", {""}, QString(QChar(0)) + QChar(127), {QString(QChar(127))}},
        {"an empty list", {}, QStringLiteral("x\n"), {"x", ""}},
        {"the placeholder keeps its line",
         {"Terminal"},
         QStringLiteral("cfg read a\r\n1\r\n"),
         {"Terminal", "cfg read a", "1", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Appended(c.Before, c.Text), c.After);
    }
}

TEST_F(TerminalConsoleTest, TheConsoleIsCutToItsLast100LinesBeforeTextIsAdded) {
    QStringList lines;
    for (int i = 1; i <= 101; ++i)
        lines.append(QString::number(i));
    // The cut drops "1" and leaves "2" to "101" at indexes 0 to 99. Then x joins the last of them
    // as "101x", and y and z add two lines, which makes 102. The list may therefore exceed 100
    // lines until the next call.
    const QStringList after = Appended(lines, QStringLiteral("x\ny\nz"));
    ASSERT_EQ(after.size(), 102) << "the new lines come on top of the last 100";
    EXPECT_EQ(after.first(), "2");
    EXPECT_EQ(after.mid(99), (QStringList{"101x", "y", "z"}));
}

// ConnectInDialog is static so that its address can be handed to TNextModal as a handler. Tests
// that need no login cancel the dialog instead.
class TerminalAgainstModuleTest : public LiveWindowTest {
protected:
    // Connects in the dialog with the module's password.
    static void ConnectInDialog(TModalWindow& dialog) {
        dialog.Enter(QStringLiteral("Edit_UserName"), QStringLiteral("vade"));
        dialog.Enter(QStringLiteral("Edit_Password"), ModulePassword);
        dialog.Click(QStringLiteral("BitBtn_OK"));
    }
};

TEST_F(TerminalAgainstModuleTest, TheTerminalTalksToTheModuleTheDialogLoggedIn) {
    QStringList console;
    QString model;
    QString deviceName;
    // Both handlers must exist before ShowTerminal is called, since it returns only after the
    // windows have closed. Each is tied to its window by name, which is also what the cast to the
    // form type below relies on.
    TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), &ConnectInDialog);
    TNextModal terminal(QStringLiteral("Form_ViewUnitTerminal"), [&](TModalWindow& window) {
        auto& form = static_cast<TForm_ViewUnitTerminal&>(window.Widget());
        model = form.leModelName->text();
        deviceName = form.leDeviceName->text();
        // Copied before any command is sent, so a login text that had leaked into the console
        // would show up here.
        console = Items(*form.lbTermWindow);
        form.Edit_TermCommandLine->setText(QStringLiteral("ls /bin/factory_set_product"));
        const QScrollBar* across = form.lbTermWindow->horizontalScrollBar();
        PressKey(*form.Edit_TermCommandLine, Qt::Key_Return);
        EXPECT_TRUE(form.Edit_TermCommandLine->text().isEmpty());
        // The answer comes over the connection after the key press has returned, hence the wait.
        // The rows are joined because the text may land in any of them.
        EXPECT_TRUE(WaitUntil(
            [&] { return Items(*form.lbTermWindow).join('\n').contains("/bin/factory_set_product"); }, 5000));
        EXPECT_TRUE(Items(*form.lbTermWindow).join('\n').contains('#')) << "the prompt follows";
        EXPECT_EQ(form.lbTermWindow->currentRow(), form.lbTermWindow->count() - 1) << "the end is shown";
        // Row 0 is the "Terminal" placeholder, so the command is in row 1. value() gives an empty
        // string for a missing row, which fails the check instead of crashing.
        EXPECT_EQ(Items(*form.lbTermWindow).value(1), "ls /bin/factory_set_product")
            << "below the placeholder";
        EXPECT_TRUE(WaitUntil([&] { return across->maximum() > 0; }, 3000)) << "the long line scrolls across";
        SaveScreenshot(form, QStringLiteral("terminal-with-module-output"));
        // Keys pressed on the list itself go to the module character by character. The Return ends
        // the line, and a doubled key would appear in the transcript as "qq".
        PressKey(*form.lbTermWindow, Qt::Key_Q, QStringLiteral("q"));
        PressKey(*form.lbTermWindow, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: q"), 3000)) << "one key, one character";
        window.Click(QStringLiteral("BitBtn_Cancel"));
    });
    EXPECT_EQ(Remote->ShowTerminal(nullptr), mrCancel);
    EXPECT_TRUE(connect.Acted());
    // If the terminal handler had not run, the locals compared below would still be empty, so the
    // test stops here.
    ASSERT_TRUE(terminal.Acted());
    EXPECT_EQ(model, "638R-2");
    EXPECT_EQ(deviceName, "Pump Station 4");
    EXPECT_EQ(console, QStringList{"Terminal"}) << "no login text in the console";
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("ls /bin/factory_set_product"), 3000));
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: disconnected"), 3000))
        << "closing disconnects";
}

TEST_F(TerminalAgainstModuleTest, ALineTypedAfterTheModuleDiedIsKeptTheLossToldAndAReconnectionOffered) {
    const QString question = QStringLiteral("The connection to the module was lost.\r\n\r\nReconnect?");
    // The ports are noted while the module is running, so that it can later be restarted where the
    // terminal expects to find it.
    const std::uint16_t telnetPort = Module.TelnetPort();
    const std::uint16_t ftpPort = Module.FtpPort();
    bool acted = false;
    TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), &ConnectInDialog);
    TNextModal terminal(QStringLiteral("Form_ViewUnitTerminal"), [&](TModalWindow& window) {
        acted = true;
        auto& form = static_cast<TForm_ViewUnitTerminal&>(window.Widget());
        Module.Stop();
        // The key press below must meet a connection that the window already knows to be lost, so
        // the test waits for that state and not just for Stop to return.
        ASSERT_TRUE(WaitUntil([&] { return !form.Connection()->IsConnected(); }, 5000));
        // Left as it is: the line stays, the console and a box tell why.
        FUi.QueueResult(mrNo);
        form.Edit_TermCommandLine->setText(QStringLiteral("ls /bin/factory_set_product"));
        PressKey(*form.Edit_TermCommandLine, Qt::Key_Return);
        EXPECT_EQ(form.Edit_TermCommandLine->text(), "ls /bin/factory_set_product");
        EXPECT_EQ(Boxes(), QStringList{question});
        EXPECT_TRUE(Items(*form.lbTermWindow).contains("The connection to the module was lost."))
            << Items(*form.lbTermWindow).join('|').toStdString();
        EXPECT_TRUE(form.leModelName->text().isEmpty()) << "no identity of a module that is gone";
        SaveScreenshot(form, QStringLiteral("terminal-connection-lost"));
        // The module back at its ports: Yes reconnects and the line goes out.
        SimulatedD8Settings module = Module.Settings();
        // The fixed ports have to be set before Start for the module to come up at its old
        // address.
        module.FixedTelnetPort = telnetPort;
        module.FixedFtpPort = ftpPort;
        Module.SetSettings(module);
        ASSERT_TRUE(Module.Start());
        FUi.QueueResult(mrYes);
        // The first connect handler was used up by the initial login, so the reconnection needs
        // its own. The command is not typed again: the line kept after No is what this second
        // Return sends.
        TNextModal again(QStringLiteral("Form_ViewUnitConnect"), &ConnectInDialog);
        PressKey(*form.Edit_TermCommandLine, Qt::Key_Return);
        EXPECT_TRUE(again.Acted());
        EXPECT_TRUE(form.Connection()->IsConnected());
        EXPECT_EQ(form.leModelName->text(), "638R-2");
        EXPECT_TRUE(form.Edit_TermCommandLine->text().isEmpty());
        EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: ls /bin/factory_set_product"), 5000));
        window.Click(QStringLiteral("BitBtn_Cancel"));
    });
    EXPECT_EQ(Remote->ShowTerminal(nullptr), mrCancel);
    EXPECT_TRUE(acted);
}

TEST_F(TerminalAgainstModuleTest, TheTerminalTestWindowAimsAtTheUnitsAddress) {
    TForm_ViewD8CommsStateMachine window(nullptr);
    // No connection is made here. Assigning the unit is enough to fill in the server address.
    window.SetUnit(Remote);
    EXPECT_EQ(window.edtServer->text(), "127.0.0.1");
}

TEST_F(TerminalAgainstModuleTest, TheConnectDialogOpensOverTheWindowThatAskedForIt) {
    TForm owner(nullptr);
    owner.setGeometry(300, 200, 800, 600);
    owner.show();
    ASSERT_TRUE(WaitUntil([&] { return owner.isVisible(); }));
    QPoint centre;
    TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), [&](TModalWindow& dialog) {
        // Measured while the dialog is still open, since its position can't be read after
        // ShowTerminal returns.
        centre = dialog.Widget().frameGeometry().center();
        dialog.Click(QStringLiteral("BitBtn_Cancel"));
    });
    EXPECT_EQ(Remote->ShowTerminal(&owner), mrCancel);
    ASSERT_TRUE(connect.Acted());
    // manhattanLength adds the horizontal and vertical distances, so an offset of 30 by 10 just
    // passes. The tolerance leaves room for window frames and rounding.
    EXPECT_LE((centre - owner.frameGeometry().center()).manhattanLength(), 40)
        << centre.x() << "," << centre.y() << " for the owner's " << owner.frameGeometry().center().x() << ","
        << owner.frameGeometry().center().y();
}

TEST_F(TerminalAgainstModuleTest, CancelInTheDialogLeavesTheWindowUnshown) {
    TNextModal connect(QStringLiteral("Form_ViewUnitConnect"),
                       [](TModalWindow& dialog) { dialog.Click(QStringLiteral("BitBtn_Cancel")); });
    EXPECT_EQ(Remote->ShowTerminal(nullptr), mrCancel);
    EXPECT_TRUE(connect.Acted());
    // Cancelling the login ends the whole call: no terminal window is left open and no message box
    // was shown.
    EXPECT_EQ(ShownModalWindow(QStringLiteral("Form_ViewUnitTerminal")), nullptr);
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(TerminalAgainstModuleTest, OnlyARadioUnitOutsideGatewayModeMayBeReachedOverTheRadio) {
    for (TUnitBase* unit : {Remote, Gateway}) {
        SCOPED_TRACE(unit->GetUnitName().toStdString());
        // Both units have a radio, so the gateway mode is what makes the difference in the check
        // below.
        ASSERT_TRUE(unit->IsRadioUnit());
        const std::unique_ptr<TForm_ViewUnitTerminal> window(
            TForm_View::BuildForObject<TForm_ViewUnitTerminal>(nullptr, unit));
        bool radioOffered = false;
        TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), [&](TModalWindow& dialog) {
            radioOffered = dialog.Find<QWidget>(QStringLiteral("rbRadio"))->isEnabled();
            dialog.Click(QStringLiteral("BitBtn_Cancel"));
        });
        // Loading opens the connect dialog, so the handler must be in place by now. Cancelling
        // there becomes the window's own modal result.
        window->LoadFromObject();
        EXPECT_EQ(window->ModalResult(), mrCancel);
        EXPECT_EQ(radioOffered, unit == Remote);
        EXPECT_FALSE(window->Suppress());
    }
}

} // namespace

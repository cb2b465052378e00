/*
 * Checks the Connect to Unit dialog: a login that succeeds, logins that fail, the connection
 * methods on offer and the route change that a radio connection needs first. The tests fill in the
 * embedded connection frame, call the OK handler directly and read the dialog's result, while
 * message boxes are captured for comparison. What a successful login leaves behind is read from
 * the project's history and from the saved file; after a failure or an abort the history must stay
 * empty.
 */
#include "comms/gui/FormViewUnitConnect.h"

#include "LiveWindowTestSupport.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "shell/support/ModalWindow.h"
#include "shell/support/Screenshots.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Answers every open attempt with one result and records the hosts it was aimed at.
class TStandInConnection : public Td8TelnetConnection {
public:
    using Td8TelnetConnection::Td8TelnetConnection;
    // Ignores the credentials and opens nothing. Host is noted at the moment of the attempt, which
    // shows the address the dialog set for the chosen method.
    int OpenAs(const QString&, const QString&, bool) override {
        Hosts.append(Host);
        return Answer;
    }
    // Can be changed between two clicks, so one dialog can meet different failures.
    int Answer = orNoConnection;
    QStringList Hosts;
};

class ConnectDialogTest : public LiveWindowTest {
protected:
    // A mask of 0 means SetMethods is not called and the dialog keeps its default methods. Loading
    // comes last, once the units and the mask are in place.
    std::unique_ptr<TForm_ViewUnitConnect> MakeDialog(std::uint8_t methods = 0) {
        std::unique_ptr<TForm_ViewUnitConnect> dialog(
            TForm_View::BuildForObject<TForm_ViewUnitConnect>(nullptr, Remote));
        dialog->SetUnits(FProject->Units());
        if (methods != 0)
            dialog->SetMethods(methods);
        dialog->LoadFromObject();
        return dialog;
    }
    static void Login(TForm_ViewUnitConnect& dialog, const QString& password) {
        dialog.FrameConnection->Edit_UserName->setText(QStringLiteral("vade"));
        dialog.FrameConnection->Edit_Password->setText(password);
    }
    // Connect clicked in the dialog, not shown modally: its result, 0 while it stays open.
    static int ClickConnect(TForm_ViewUnitConnect& dialog) {
        // Clears the outcome of an earlier click, which matters to the tests that click twice in
        // one dialog.
        dialog.setResult(0);
        dialog.BitBtn_OKClick();
        return dialog.result();
    }
};

TEST_F(ConnectDialogTest, TheModulesPasswordConnectsAndTheProjectRemembersTheMethodAndAddress) {
    // Set beforehand to a different method, so the checks below can tell that connecting changes
    // the diagnostics entry and leaves this one alone.
    History().SetOpProgLast(QStringLiteral("asFile"));
    const auto dialog = MakeDialog();
    EXPECT_EQ(dialog->windowTitle(), "Connect to Unit");
    EXPECT_EQ(dialog->BitBtn_OK->text(), "Connect");
    EXPECT_EQ(dialog->FrameConnection->objectName(), "FrameConnection");
    EXPECT_EQ(dialog->FrameConnection->GetTargetAddress(), "127.0.0.1");
    Login(*dialog, ModulePassword);
    ASSERT_EQ(ClickConnect(*dialog), mrOk) << Boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialog->Connection()->IsConnected());
    EXPECT_EQ(dialog->Connection()->Info.ModelName, "638R-2");
    EXPECT_TRUE(dialog->BitBtn_OK->isEnabled()) << "inputs enabled again";
    EXPECT_EQ(History().GetOpDiagLast(), "asEthernet");
    EXPECT_EQ(History().GetOpProgLast(), "asFile") << "chosen independently";
    EXPECT_EQ(History().GetEthernetIPAddressLastSuccessful(), Ip("127.0.0.1"));
    EXPECT_EQ(History().GetPasswordLastSuccessful(), ModulePassword);
    // The password is still in the history in memory at this point; the saved text shows that it
    // stays there and is not written out.
    FProject->GetXMLProject()->Save();
    const QString file = FileText(ProjectPath());
    EXPECT_TRUE(file.contains("asEthernet"));
    EXPECT_TRUE(file.contains("asFile"));
    EXPECT_FALSE(file.contains(ModulePassword)) << "a plain project file keeps no password";

    // The next dialog of the unit starts with the method remembered for diagnostics.
    History().SetOpDiagLast(QStringLiteral("asRadio"));
    // The full mask is needed because the default one does not offer radio, so the remembered
    // method could not be selected.
    EXPECT_EQ(MakeDialog(TForm_ViewUnitConnect::MethodLimit)->FrameConnection->Method(), cmRadio);
}

TEST_F(ConnectDialogTest, AFailedLogInKeepsTheDialogAndChangesNothing) {
    // Taken before the attempts and compared after a save, so even a change that is merely stored,
    // not shown, would be noticed.
    const QByteArray before = FileBytes(ProjectPath());
    struct TCase {
        const char* Name;
        bool RefusedPort;
        const char* Box;
    };
    for (const TCase& c : {TCase{"wrong password", false, "Connection failed - Bad Login"},
                           TCase{"refused port", true,
                                 "Connection failed - No answer from 127.0.0.1:%1 (connection refused)"}}) {
        SCOPED_TRACE(c.Name);
        // Asked for once and kept, because the expected message has to name the same port that the
        // connection tried.
        const std::uint16_t port = c.RefusedPort ? SimulatedD8Module::RefusingPort() : Module.TelnetPort();
        UseTelnetPort(port);
        const auto dialog = MakeDialog();
        Login(*dialog, QStringLiteral("wrong"));
        // Boxes from the earlier case are still recorded; counting from here compares just the new
        // ones.
        const qsizetype boxes = FUi.Requests().size();
        EXPECT_EQ(ClickConnect(*dialog), mrNone);
        const QString box = QString::fromLatin1(c.Box);
        // Only the refused-port text has a %1 to fill in; the other is compared as it stands.
        EXPECT_EQ(Boxes(boxes), QStringList{c.RefusedPort ? box.arg(port) : box});
        EXPECT_FALSE(dialog->Connection()->IsConnected());
        EXPECT_TRUE(dialog->BitBtn_OK->isEnabled());
        EXPECT_TRUE(History().GetOpDiagLast().isEmpty());
        EXPECT_TRUE(History().GetPasswordLastSuccessful().isEmpty());
    }
    FProject->GetXMLProject()->Save();
    EXPECT_EQ(FileBytes(ProjectPath()), before);
}

TEST_F(ConnectDialogTest, AFailureOverUsbAddsTheReplugHint) {
    Sysfs.AddUsbInterface(QStringLiteral("usb0"), 7, QStringLiteral("1d6b"), QStringLiteral("0104"),
                          QStringLiteral("Module"));
    Backend->Interfaces.push_back({7, "usb0", 1500, {}});
    Backend->Addresses.push_back(NetAddress("1.1.1.2", "255.255.255.0", 7));
    const auto dialog = MakeDialog();
    TStandInConnection standIn(Remote);
    dialog->SetConnection(&standIn);
    dialog->FrameConnection->rbUSB_External->setChecked(true);
    // Looks for USB interfaces again with the method already chosen, before the frame's method is
    // read.
    dialog->FrameConnectionbtnUsbRefreshClick();
    ASSERT_EQ(dialog->FrameConnection->Method(), cmUsbExternal);
    EXPECT_TRUE(dialog->BitBtn_OK->isEnabled());
    const qsizetype boxes = FUi.Requests().size();
    EXPECT_EQ(ClickConnect(*dialog), mrNone);
    EXPECT_EQ(standIn.Hosts, QStringList{"1.1.1.1"});
    EXPECT_EQ(Boxes(boxes),
              QStringList{"Connection failed - Bad Connection (try unpluging the USB Device and "
                          "reconnecting it)"});
    // Same dialog and same method, another failure: the hint must depend on the result and not on
    // USB alone.
    standIn.Answer = orBadLogin;
    EXPECT_EQ(ClickConnect(*dialog), mrNone);
    EXPECT_EQ(Boxes().last(), "Connection failed - Bad Login") << "the hint belongs to a bad connection";
}

TEST_F(ConnectDialogTest, TheMethodsOfferedFollowTheMask) {
    struct TCase {
        std::uint8_t Bits;
        bool Usb;
        bool Radio;
    };
    // 0 keeps the default, which has USB but no radio. 19 is 16+2+1 and 17 is 16+1: dropping the 2
    // disables external USB and leaves radio on.
    for (const TCase& c :
         {TCase{0, true, false}, TCase{19, true, true}, TCase{31, true, true}, TCase{17, false, true}}) {
        SCOPED_TRACE(c.Bits);
        const auto dialog = MakeDialog(c.Bits);
        const TFrame_ViewUnitConnection& frame = *dialog->FrameConnection;
        EXPECT_TRUE(frame.rbEthernet->isEnabled());
        EXPECT_EQ(frame.rbUSB_External->isEnabled(), c.Usb);
        EXPECT_EQ(frame.rbRadio->isEnabled(), c.Radio);
        // A method left out by the mask is disabled but stays visible; these two are hidden
        // whatever the mask.
        EXPECT_TRUE(frame.rbUSB_Boot->isHidden()) << "never offered here";
        EXPECT_TRUE(frame.rbFile->isHidden());
    }
}

class RadioConnectDialogTest : public ConnectDialogTest {
protected:
    // The dialog shown on the radio page with the gateway G1 chosen and its route known.
    std::unique_ptr<TForm_ViewUnitConnect> RadioDialog() {
        // Shown before the waits, since isVisible() is false for a control in a window that is not
        // shown. The full mask is passed because the default one has radio disabled.
        auto dialog = MakeDialog(TForm_ViewUnitConnect::MethodLimit);
        dialog->show();
        TFrame_ViewUnitConnection& frame = *dialog->FrameConnection;
        frame.rbRadio->setChecked(true);
        EXPECT_TRUE(WaitUntil([&] { return frame.Label_RadioRoute->isVisible(); }, 3000));
        frame.ComboBox_RadioGateway->setCurrentIndex(0);
        // The monitor may not exist yet in the first turns, hence the null check. Connecting
        // before its data is valid would test a different path from the one meant here.
        EXPECT_TRUE(WaitUntil([&] { return frame.RouteMonitor() && frame.RouteMonitor()->Valid(); }, 3000));
        return dialog;
    }
    // Counts rows by destination only, so a route added with a different mask or gateway is
    // noticed too.
    std::size_t RoutesToRadioNetwork() const {
        std::size_t count = 0;
        for (const TMibIpForwardRow& row : Backend->Routes)
            count += row.Dest == NetIp("10.20.0.0") ? 1 : 0;
        return count;
    }
};

TEST_F(RadioConnectDialogTest, CancellingTheRouteDialogAbortsWithoutARouteChange) {
    const auto dialog = RadioDialog();
    const qsizetype boxes = FUi.Requests().size();
    // Must be in place before the click, because ClickConnect does not return until the route
    // dialog it opens has been closed.
    TNextModal routes(QStringLiteral("Form_RouteOption"),
                      [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Cancel")); });
    // Unlike a failed login, which gives mrNone and leaves the dialog open, cancelling the routes
    // ends it with mrAbort.
    EXPECT_EQ(ClickConnect(*dialog), mrAbort);
    EXPECT_TRUE(routes.Acted());
    EXPECT_EQ(RoutesToRadioNetwork(), 0u);
    EXPECT_TRUE(Boxes(boxes).isEmpty());
    EXPECT_TRUE(History().GetOpDiagLast().isEmpty());
}

TEST_F(RadioConnectDialogTest, ARefusedRouteChangeIsShownBeforeTheDialogAborts) {
    const auto dialog = RadioDialog();
    const qsizetype boxes = FUi.Requests().size();
    TNextModal routes(QStringLiteral("Form_RouteOption"), [this](TModalWindow& window) {
        // Armed only now, right before the click, so that an earlier backend call cannot use up
        // the failure. Its 1 is the code expected in the message.
        Backend->FailNext(1);
        window.Click(QStringLiteral("BitBtn_ModifyRoutes"));
    });
    EXPECT_EQ(ClickConnect(*dialog), mrAbort);
    EXPECT_TRUE(routes.Acted());
    ASSERT_EQ(Boxes(boxes).size(), 1);
    EXPECT_TRUE(Boxes(boxes).first().contains("Code: 1")) << Boxes(boxes).first().toStdString();
    EXPECT_EQ(RoutesToRadioNetwork(), 0u);
    EXPECT_TRUE(History().GetOpDiagLast().isEmpty());
}

TEST_F(ConnectDialogTest, Screenshot) {
    const auto dialog = MakeDialog();
    dialog->show();
    ASSERT_TRUE(WaitUntil([&] { return dialog->isVisible(); }));
    // A picture in one colour would mean that the window was captured without its contents.
    EXPECT_FALSE(IsOneFlatColour(SaveScreenshot(*dialog, QStringLiteral("connect-to-unit"))));
}

} // namespace

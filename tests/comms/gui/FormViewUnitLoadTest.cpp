/*
 * Drives the load and program dialogs of a unit from the click on OK to the end of the transfer,
 * against a simulated module or files on disk, and checks what the user is told, what the module
 * received and what the unit and project file hold afterwards. Some tests call a function that
 * blocks in a modal dialog, so a TNextModal handler is armed first to work the window; others
 * build the dialog themselves and wait until TransferRunning turns false. Transfers with a file
 * end within the click, so their result is read straight after it. The message boxes add up over a
 * test: the request count is taken before a click and handed to Boxes to see what that click
 * raised. Module settings, ports and queued answers have to be in place before the transfer
 * starts.
 */
#include "LoadUnitTestSupport.h"
#include "common/OnScreen.h"
#include "platform/gui/QtUiServices.h"
#include "project/XMLConfig.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace {

// LoadUnitIntoNewUnit blocks in the dialog it opens, so the handler that enters the password and
// clicks OK is registered before the call. The checks on texts and bar run after it has returned,
// on what the handler's connections collected.
TEST_F(LoadUnitTest, LoadUnitReadsTheModuleIntoANewUnitThatReplacesTheOldOne) {
    // Both variables are declared ahead of the handler that captures them by reference, so they
    // outlive it and the connections made inside it.
    QStringList texts;
    bool barReachedMaximum = false;
    TNextModal load(QStringLiteral("Form_ViewUnitLoad"), [&](TModalWindow& window) {
        TForm_ViewUnitLoad* dialog = DialogOf(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(window.Caption(), "Load Unit");
        // The connections are made before OK is clicked; made later, they would miss the login
        // text that the first check asks for.
        QObject::connect(dialog, &TForm_ViewUnitLoad::ProgressShown, dialog,
                         [&](const QString& text) { texts.append(text); });
        // The worker's state runs ahead of the bar's updates, so only the bar's own values are compared.
        QObject::connect(dialog->ProgressBar, &QProgressBar::valueChanged, dialog, [&, dialog](int value) {
            // The flag stays set once the maximum was seen, so a later reset of the bar does not
            // undo it. The test on a value above 0 keeps a bar whose maximum is still 0 from
            // counting as full.
            barReachedMaximum = barReachedMaximum || (value == dialog->ProgressBar->maximum() && value > 0);
        });
        ClickOkAndWait(window, ModulePassword);
    });
    TLoadedUnit loaded;
    ASSERT_EQ(LoadUnitIntoNewUnit(nullptr, Remote, loaded, Prog()->ReadForm(), false), mrOk)
        << Boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(load.Acted());
    ASSERT_NE(loaded.Owned, nullptr);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.first().startsWith("Login")) << texts.first().toStdString();
    EXPECT_TRUE(texts.contains("Querying device - Model")) << texts.join('|').toStdString();
    // indexOf gives -1 for an absent text. The check above rules that out on the left side, and an
    // absent "Read configuration file" would make the right side -1 and fail the comparison, so
    // this line also proves that the text was shown.
    EXPECT_LT(texts.indexOf("Querying device - Model"), texts.indexOf("Read configuration file"));
    EXPECT_EQ(texts.last(), "Finished");
    EXPECT_TRUE(barReachedMaximum) << "the bar reaches its maximum when the file has come";

    // The two remembered passwords have different values, so a load that swapped the two fields
    // would be noticed.
    TConnectionHistory* history = loaded.Owned->ConnectionHistory();
    EXPECT_EQ(history->GetPasswordLastProgrammed(), "pw-programmed");
    EXPECT_EQ(history->GetPasswordLastSuccessful(), "pw-successful");
    EXPECT_EQ(history->GetOpProgLast(), "asEthernet");
    EXPECT_EQ(history->GetEthernetIPAddressLastSuccessful(), Ip("127.0.0.1"));
    // STOR is the FTP command that uploads a file. Loading only reads, so neither an upload nor a
    // reset may appear among the things the module was asked to do.
    EXPECT_FALSE(TranscriptText().contains("STOR"));
    EXPECT_FALSE(TranscriptText().contains("reset"));

    // Ownership moves from the loaded record to a local variable that ReplaceUnit can take over.
    // The replaced unit comes back as the result, and holding it keeps Remote a valid pointer for
    // the comparison below.
    std::unique_ptr<TUnitBase> replacement = std::move(loaded.Owned);
    const std::unique_ptr<TUnitBase> old = FProject->Units()->ReplaceUnit(Remote, replacement);
    ASSERT_EQ(old.get(), Remote);
    // Save is not called here, so these checks also require that the replacement itself has
    // brought the project file up to date.
    const QString file = FileText(ProjectPath());
    EXPECT_TRUE(file.contains(ModuleName)) << "the module's device name in A's place";
    EXPECT_FALSE(file.contains(QStringLiteral("name=\"Remote\"")));
}

// The module's file is given a group of its own before programming, so the result shows a merge:
// the unit's values have to be in the written file, and what the module alone had has to be there
// still.
TEST_F(LoadUnitTest, ProgramUnitMergesTheUnitIntoTheModulesFileAndResetsIt) {
    QByteArray moduleFile = SimulatedD8ConfigFile();
    // The pattern fits where a closing tag without indentation follows another one, which is the
    // end of the root group. If it did not fit, replace would leave the text as it is and the
    // check for "Keep" below would fail.
    moduleFile.replace("</group>\n</group>\n",
                       "</group>\n  <group name=\"Extra\"><item name=\"Keep\"><val>yes</val></item></group>\n"
                       "</group>\n");
    Module.SetFile(SimulatedD8Module::ConfigFile, ModuleFileOf(*Remote, moduleFile));
    // Clearing the mark first makes IsProgrammed below a result of this transfer and not a
    // leftover of the project's own state.
    Remote->SetProgrammed(nullptr, false);
    TNextModal program(QStringLiteral("Form_ViewUnitProgram"), [&](TModalWindow& window) {
        EXPECT_EQ(window.Caption(), "Program Unit");
        EXPECT_EQ(window.Find<QLabel>(QStringLiteral("Label_RadioGateway"))->text(),
                  "Local Module (Gateway IP Address)");
        ClickOkAndWait(window, ModulePassword);
    });
    ASSERT_EQ(ProgramUnitFromView(nullptr, Remote, Prog()->WriteForm()), mrOk)
        << Boxes().join(QLatin1Char('|')).toStdString();
    const QString transcript = TranscriptText();
    ASSERT_TRUE(transcript.contains("STOR"));
    // The first STOR is compared with the last reset, so an earlier mention of a reset does no
    // harm. Without any reset lastIndexOf gives -1 and the check fails. The order matters because
    // the reset is to follow the upload of the new file.
    EXPECT_LT(transcript.indexOf("STOR"), transcript.lastIndexOf("reset"));
    const QByteArray written = Module.File(SimulatedD8Module::ConfigFile);
    EXPECT_TRUE(written.contains("<val>Remote</val>")) << written.toStdString();
    EXPECT_TRUE(written.contains("<item name=\"Keep\">")) << "the module's own element survives";
    EXPECT_TRUE(Remote->IsProgrammed());
    EXPECT_GT(Remote->ResetTime(), 0.0) << "the reset wait started";
    const TConnectionHistory* history = Remote->ConnectionHistory();
    // The remembered programmed password is compared with the unit's own Password field, the value
    // that was written to the module, and not with the ModulePassword typed in to log on.
    EXPECT_EQ(history->GetPasswordLastProgrammed(),
              Remote->FindField(QStringLiteral("Password"))->GetValueStr());
    EXPECT_EQ(history->GetEthernetIPAddressLastProgrammed(), Ip("127.0.0.1"));
    EXPECT_EQ(history->GetEthernetIPAddressLastSuccessful(), Ip("127.0.0.1"));
    EXPECT_EQ(history->GetOpProgLast(), "asEthernet");
    // The version is read from the unit after the transfer and then looked for in both files, so
    // unit, module and project file have to agree on one value.
    const QString version = Remote->FindField(QStringLiteral("Config Version"))->GetValueStr();
    EXPECT_TRUE(written.contains("<val>" + version.toUtf8() + "</val>"))
        << "the unit carries the file's version";
    EXPECT_TRUE(FileText(ProjectPath()).contains(version)) << "and the project file";
}

TEST_F(LoadUnitTest, ProgrammingOverTheRadioRemembersTheGatewayUnit) {
    // The module answers on 127.0.0.1, here Remote's radio address on 127.0.0.0/16, which the PC's table
    // routes through G1. The PC must not own that address itself: the route check would report an address
    // conflict and OK would ask for route options.
    ASSERT_EQ(Backend->ClearInterfaceAddresses(1), 0);
    Device(Remote, "IPRadio0")->SetIPAddressValue(Ip("127.0.0.1"));
    ASSERT_EQ(Backend->CreateIpForwardEntry(NetRoute("127.0.0.0", "255.255.0.0", "192.168.0.10", 2, 21)), 0);
    // The dialog is built once the monitor has marked its tables as out of date. Built earlier, it
    // could judge the route by the entries read before the address was cleared and the route was
    // added.
    ASSERT_TRUE(WaitUntil([] { return !PCNetworkMonitor()->TablesValid(); }));
    const TModalWatchdog unanswered(3000);
    auto dialog = MakeDialog<TForm_ViewUnitProgram>(Remote, nullptr, Prog()->WriteForm());
    dialog->show();
    TFrame_ViewUnitConnection& frame = *dialog->FrameConnection;
    frame.rbRadio->setChecked(true);
    // The route text does not have to be there at once after the radio method is chosen, so the
    // test waits for the label before it reads the text and the gateway.
    ASSERT_TRUE(WaitUntil([&] { return frame.Label_RadioRoute->isVisible(); }, 3000));
    EXPECT_EQ(frame.Label_RadioRoute->text(), "Route via selected gateway.");
    EXPECT_EQ(frame.ComboBox_RadioGateway->currentText(), "G1");
    // A click on a disabled Qt button does nothing, so the state is asserted before the transfer
    // is started; otherwise a refused route would show up later as a transfer that never began.
    ASSERT_TRUE(dialog->BitBtn_OK->isEnabled());
    ASSERT_EQ(frame.GetRemoteRadioAddress(), Ip("127.0.0.1"));
    RunTransfer(*dialog, ModulePassword);
    EXPECT_EQ(dialog->result(), mrOk)
        << dialog->stProgress->text().toStdString() << Boxes().join('|').toStdString();
    EXPECT_TRUE(TranscriptText().contains("STOR"));
    const TConnectionHistory* history = Remote->ConnectionHistory();
    EXPECT_EQ(history->GetOpProgLast(), "asRadio");
    // A gateway that is a unit of the project is remembered by its caption, and the field for a
    // gateway address stays 0. The two checks together keep the history from naming both kinds at
    // once.
    EXPECT_EQ(history->GetRadioGatewayIDLastProg(), Gateway->GetCaption());
    EXPECT_EQ(history->GetRadioIPGateLastProg(), 0u) << "the gateway unit, not an address";
    EXPECT_EQ(history->GetRadioIPAddrLastProg(), Ip("127.0.0.1"));
}

// Each case starts a load into a fresh unit, lets it fail in its own way and then asks the same of
// the dialog: the cause in the status, the controls enabled again, the new unit back at its
// defaults, and Cancel able to close.
TEST_F(LoadUnitTest, FailedTransfersLeaveTheDialogUsableAndTheOldUnitAsItWas) {
    // The element is taken once before the loop and compared once after it, so the three cases
    // together must leave it untouched.
    const QString before = UnitElementOf(QStringLiteral("Remote"));
    // Held lists the commands the module is to hold back, an empty File stands for the module's
    // unchanged text, and Status is the start of the expected status line, as details may follow
    // it.
    struct TCase {
        const char* Name;
        QStringList Held;
        QByteArray File;
        QString Password;
        bool CancelWhileHeld;
        const char* Status;
    };
    const QByteArray moduleText = Module.File(SimulatedD8Module::ConfigFile);
    QByteArray wrongRoot = moduleText;
    // The opening tag of the root and its closing tag are changed together, so the text stays
    // well-formed XML and the root's element name is what is wrong with it.
    wrongRoot.replace("<group name=\"D8Config\">", "<config name=\"D8Config\">");
    // The last closing tag belongs to the root; 8 is the length of "</group>", so exactly that tag
    // is exchanged.
    wrongRoot.replace(wrongRoot.lastIndexOf("</group>"), 8, "</config>");
    for (const TCase& c :
         {TCase{"wrong password", {}, {}, QStringLiteral("wrong"), false, "Login Failure"},
          TCase{
              "cancel while RETR is held", {QStringLiteral("RETR")}, {}, ModulePassword, true, "User abort"},
          TCase{
              "wrong root", {}, wrongRoot, ModulePassword, false, "Read configuration file - Failed - ("}}) {
        SCOPED_TRACE(c.Name);
        SimulatedD8Settings settings = Module.Settings();
        // The held commands are assigned in each case, also when the list is empty. Without that
        // the RETR held for the cancelled case would still be held in the one after it.
        settings.HeldCommands = c.Held;
        Module.SetSettings(settings);
        Module.SetFile(SimulatedD8Module::ConfigFile, c.File.isEmpty() ? moduleText : c.File);
        // The unit is declared before the dialog that works on it, so at the end of the pass the
        // dialog is destroyed first.
        const std::unique_ptr<TUnitBase> unit = NewUnit();
        const QString defaultName = unit->GetUnitName();
        const auto dialog = MakeDialog(unit.get(), Remote, Prog()->ReadForm());
        dialog->show();
        dialog->FrameConnection->Edit_Password->setText(c.Password);
        dialog->BitBtn_OK->click();
        if (c.CancelWhileHeld) {
            // Cancel has to come while the worker waits for the module. The case before this one
            // fails at the login, so a RETR in the transcript belongs to this transfer.
            ASSERT_TRUE(WaitUntil([&] { return TranscriptText().contains("ftp: RETR"); }, TransferWaitMs));
            // reject is what the Escape key calls on a Qt dialog, and close is what the window's
            // close box calls. While a transfer runs both have to be without effect, which leaves
            // the Cancel button as the way to stop it.
            dialog->reject();
            dialog->close();
            EXPECT_TRUE(dialog->isVisible()) << "no closing while the module transfer runs";
            dialog->BitBtn_Cancel->click();
        }
        // Cancel asks the worker to stop but does not wait for it, so the status and the controls
        // are read when the transfer has really ended.
        ASSERT_TRUE(WaitUntil([&] { return !dialog->TransferRunning(); }, TransferWaitMs));
        EXPECT_TRUE(dialog->stProgress->text().startsWith(QString::fromLatin1(c.Status)))
            << dialog->stProgress->text().toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->BitBtn_OK->isEnabled()) << "usable again " << Boxes().join('|').toStdString();
        EXPECT_TRUE(dialog->FrameConnection->Edit_Password->isEnabled());
        EXPECT_EQ(unit->GetUnitName(), defaultName) << "the new unit back at its defaults";
        // With no transfer running the same button closes the dialog: during the transfer it gave
        // "User abort", and here it gives mrCancel.
        dialog->BitBtn_Cancel->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), mrCancel);
    }
    // The element is read from the project file, where a change made in memory would not show
    // until the project is saved.
    FProject->GetXMLProject()->Save();
    EXPECT_EQ(UnitElementOf(QStringLiteral("Remote")), before) << "A's element unchanged";
}

// What the unit remembers of its programming, and its version.
QStringList RememberedProgramming(TUnitBase& unit) {
    // The seven values go into one list of strings, so a single comparison covers them and a
    // failure prints them side by side.
    const TConnectionHistory* history = unit.ConnectionHistory();
    return {QString::number(history->GetEthernetIPAddressLastProgrammed()),
            QString::number(history->GetEthernetIPAddressLastSuccessful()),
            QString::number(history->GetRadioIPAddrLastProg()),
            history->GetPasswordLastProgrammed(),
            history->GetPasswordLastSuccessful(),
            history->GetOpProgLast(),
            unit.FindField(QStringLiteral("Config Version"))->GetValueStr()};
}

// The cases break the transfer at successively later points: the login, the telnet connection, the
// FTP connection, the FTP greeting and the upload. Whatever the point, the unit must remember the
// same as before, and only a broken upload may bring the warning about an incomplete file.
TEST_F(LoadUnitTest, AFailedProgramUnitLeavesTheUnitAsItWasAndNamesTheCause) {
    const QString incomplete = QStringLiteral(
        "The module's configuration file may now be incomplete. Do not reset the module: run "
        "Program Unit again, which offers to write the unit's whole configuration in its place.");
    // A port that refuses connections serves for both services; its number is put into the
    // expected texts, which name address and port.
    const std::uint16_t refusing = SimulatedD8Module::RefusingPort();
    const QByteArray moduleFile = Module.File(SimulatedD8Module::ConfigFile);
    const QString element = UnitElementOf(QStringLiteral("Remote"));
    const QStringList remembered = RememberedProgramming(*Remote);
    // Change alters the module's settings and is empty where the case needs none. The two Refuse
    // flags send a connection to the refusing port. CutFile marks the case in which the upload had
    // already begun, and so the one where the module's file has suffered.
    struct TCase {
        const char* Name;
        std::function<void(SimulatedD8Settings&)> Change;
        bool RefuseTelnet;
        bool RefuseFtp;
        QString Password;
        QString Status;
        bool CutFile;
    };
    const TCase cases[] = {
        {"wrong password", {}, false, false, QStringLiteral("wrong"), QStringLiteral("Login Failure"), false},
        {"nothing listening",
         {},
         true,
         false,
         ModulePassword,
         QStringLiteral("No answer from 127.0.0.1:%1 (connection refused)").arg(refusing),
         false},
        {"FTP refused after the login",
         {},
         false,
         true,
         ModulePassword,
         QStringLiteral("Read configuration file - Failed - (No answer from 127.0.0.1:%1 (FTP: connection "
                        "refused))")
             .arg(refusing),
         false},
        {"FTP greeting withheld", [](SimulatedD8Settings& s) { s.FtpSilent = true; }, false, false,
         ModulePassword,
         QStringLiteral("Read configuration file - Failed - (The module did not answer (FTP greeting))"),
         false},
        {"FTP closed during the upload", [](SimulatedD8Settings& s) { s.StoreDropAfterBytes = 2048; }, false,
         false, ModulePassword, QStringLiteral("Upload Failed - ("), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // One copy is kept unaltered to be put back at the end of the pass, the other is handed to
        // the case to change.
        SimulatedD8Settings settings = Module.Settings();
        SimulatedD8Settings changed = settings;
        // Calling an empty std::function throws, and several cases leave theirs empty.
        if (c.Change)
            c.Change(changed);
        Module.SetSettings(changed);
        // The module gets its whole file back in each pass, so no case depends on what an earlier
        // one did to it.
        Module.SetFile(SimulatedD8Module::ConfigFile, moduleFile);
        // Both ports are written every time, so a case that does not refuse a service also puts
        // that service's real port back after one that did.
        WriteDeveloperPorts(c.RefuseTelnet ? refusing : Module.TelnetPort(),
                            c.RefuseFtp ? refusing : Module.FtpPort());
        // Boxes and transcript go on growing through the loop, so the counts before the transfer
        // are kept and later compared with, instead of expecting a total of zero.
        const qsizetype boxes = FUi.Requests().size();
        const qsizetype resets = Module.Transcript().filter(QStringLiteral("telnet: reset")).size();
        auto dialog = MakeDialog<TForm_ViewUnitProgram>(Remote, nullptr, Prog()->WriteForm());
        dialog->show();
        RunTransfer(*dialog, c.Password);
        const QString status = dialog->stProgress->text();
        EXPECT_TRUE(status.startsWith(c.Status)) << status.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("()"))) << "never an empty reason";
        // This compares two truths, so it works both ways: the advice not to reset must be there
        // after a cut upload and must be absent where nothing was written.
        EXPECT_EQ(status.contains(incomplete), c.CutFile) << status.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->BitBtn_OK->isEnabled());
        if (c.CutFile) {
            EXPECT_TRUE(status.contains(QStringLiteral("FTP"))) << status.toStdString();
            // The simulated module drops the connection after 2048 bytes and keeps what it had
            // got, so the file's size shows that the failure came in the middle of the upload.
            EXPECT_EQ(Module.File(SimulatedD8Module::ConfigFile).size(), 2048) << "the module kept a part";
            EXPECT_TRUE(Boxes(boxes).join('|').contains(incomplete)) << Boxes(boxes).join('|').toStdString();
        }
        EXPECT_EQ(Module.Transcript().filter(QStringLiteral("telnet: reset")).size(), resets) << "no reset";
        dialog->BitBtn_Cancel->click();
        // The dialog is closed and freed before the unit is compared, so that anything stored on
        // its way out would show as well.
        dialog.reset();
        Module.SetSettings(settings);
        EXPECT_EQ(RememberedProgramming(*Remote), remembered);
        FProject->GetXMLProject()->Save();
        EXPECT_EQ(UnitElementOf(QStringLiteral("Remote")), element) << "the unit's element unchanged";
    }
}

// The module accepts the FTP connection but sends no greeting. The first pass lets the wait run
// out, the second cancels it, and one timer measures both.
TEST_F(LoadUnitTest, AMutedFtpGreetingFailsWithinTheReplyTimeOutAndCancelEndsTheWaitAtOnce) {
    SimulatedD8Settings settings = Module.Settings();
    settings.FtpSilent = true;
    Module.SetSettings(settings);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "timed out");
        auto dialog = MakeDialog<TForm_ViewUnitProgram>(Remote, nullptr, Prog()->WriteForm());
        dialog->show();
        // An elapsed timer is invalid until it is started, so isValid also serves as the sign that
        // the status "Read configuration file" has been shown.
        QElapsedTimer waiting;
        QObject::connect(dialog.get(), &TForm_ViewUnitLoad::ProgressShown, dialog.get(),
                         [&](const QString& text) {
                             if (text == QLatin1String("Read configuration file"))
                                 waiting.start();
                         });
        dialog->FrameConnection->Edit_Password->setText(ModulePassword);
        dialog->BitBtn_OK->click();
        // Waiting for that status keeps the time of the login out of the measurement.
        ASSERT_TRUE(WaitUntil([&] { return waiting.isValid(); }, TransferWaitMs));
        if (cancel) {
            dialog->BitBtn_Cancel->click();
            // Started anew after the click, the timer measures how long the worker takes to obey
            // Cancel and not how long it had already waited.
            waiting.restart();
        }
        ASSERT_TRUE(WaitUntil([&] { return !dialog->TransferRunning(); }, TransferWaitMs));
        const qint64 elapsed = waiting.elapsed();
        if (cancel) {
            // An end within half of the time-out cannot be the time-out itself.
            EXPECT_LT(elapsed, ReplyTimeoutMs / 2) << "Cancel does not wait for the time-out";
            EXPECT_TRUE(dialog->stProgress->text().startsWith("User abort"))
                << dialog->stProgress->text().toStdString();
        } else {
            // The status reaches the dialog after the worker has sent it, so the timer can start a
            // little after the wait did. The 200 ms allow for the shorter time this gives; the
            // 5000 ms below leave room for a slow machine.
            EXPECT_GE(elapsed, ReplyTimeoutMs - 200);
            EXPECT_LT(elapsed, ReplyTimeoutMs + 5000) << "the failure comes with the time-out";
            EXPECT_EQ(dialog->stProgress->text(),
                      "Read configuration file - Failed - (The module did not answer (FTP greeting))");
            EXPECT_TRUE(Boxes().contains("The module did not answer (FTP greeting)"))
                << Boxes().join('|').toStdString();
        }
        dialog->BitBtn_Cancel->click();
    }
}

// The dialog is destroyed while its worker waits for an answer that only the dialog's thread could
// give. A destructor that simply waited for the worker would hang here, as this thread would no
// longer handle the question.
TEST_F(LoadUnitTest, FreeingTheDialogWhileTheWorkerWaitsInAQuestionEndsTheWorker) {
    SimulatedD8Settings settings = Module.Settings();
    // The module reports another product than the unit's, which is what leads the worker to the
    // change-over question.
    settings.CfgOverrides.insert(QStringLiteral("identification.ProductName"), QStringLiteral("D8"));
    Module.SetSettings(settings);
    auto dialog = MakeDialog(Remote, nullptr, Prog()->WriteForm());
    dialog->FrameConnection->Edit_Password->setText(ModulePassword);
    // The worker waits for the dialog's thread (its status, then the change-over question) when it goes.
    dialog->BitBtn_OK->click();
    // The bare name of the tool is enough to show that the worker has come as far as the
    // change-over. The call with the argument D8M, looked for below, would be the change-over
    // itself.
    ASSERT_TRUE(
        WaitUntil([&] { return TranscriptText().contains("factory_set_product_2"); }, TransferWaitMs));
    dialog.reset();
    // A question that ends because its dialog has gone must not count as agreement, so the command
    // with its argument may not have been sent.
    EXPECT_FALSE(TranscriptText().contains("/bin/factory_set_product_2 D8M"));
}

TEST_F(LoadUnitTest, AnAgreedChangeOverRunsForAD8MUnitAndKeepsTheDialogOpen) {
    SimulatedD8Settings settings = Module.Settings();
    settings.CfgOverrides.insert(QStringLiteral("identification.ProductName"), QStringLiteral("D8"));
    Module.SetSettings(settings);
    const std::unique_ptr<TUnitBase> unit = NewUnit();
    const auto dialog = MakeDialog(unit.get(), Remote, Prog()->ReadForm());
    dialog->show();
    // The answer is queued before the transfer starts, because the question comes up while
    // RunTransfer is still waiting.
    FUi.QueueResult(mrOk);
    RunTransfer(*dialog, ModulePassword);
    EXPECT_TRUE(TranscriptText().contains("/bin/factory_set_product_2 D8M"))
        << TranscriptText().toStdString();
    // The agreed change-over takes the place of the load: no file is fetched, and the dialog stays
    // open with the outcome in its status, so a load would have to be started again.
    EXPECT_FALSE(TranscriptText().contains("RETR")) << "nothing is transferred";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->stProgress->text().startsWith("'Product Reconfiguration'"))
        << dialog->stProgress->text().toStdString();
    dialog->BitBtn_Cancel->click();
}

// Extends the fixture by a temporary folder and by helpers that prepare a dialog for a transfer
// with a file instead of the module. The dialogs are not shown; clicking OK is enough to run the
// whole transfer.
class FileTransferTest : public LoadUnitTest {
protected:
    void SetUp() override {
        LoadUnitTest::SetUp();
        // Without a valid folder the paths built from it would not lie where the tests may write.
        ASSERT_TRUE(Files.isValid());
    }
    // This builds a path and creates nothing, which the tests for new and absent files rely on.
    QString PathOf(const char* name) const { return Files.filePath(QString::fromLatin1(name)); }
    // The dialog with the file method and the path chosen.
    std::unique_ptr<TForm_ViewUnitLoad> FileDialog(TUnitBase* unit, TUnitBase* source, TXMLRefProgForm* form,
                                                   const QString& path) {
        // The method is chosen before the path is entered, and the check confirms that the frame
        // now reports the file method. It is an EXPECT because the fatal ASSERT of GoogleTest
        // cannot be used in a function that returns a value.
        auto dialog = MakeDialog(unit, source, form);
        dialog->FrameConnection->rbFile->setChecked(true);
        dialog->FrameConnection->edEthernetFileName->setText(path);
        EXPECT_EQ(dialog->FrameConnection->Method(), cmFile);
        return dialog;
    }
    static void WriteFile(const QString& path, const QByteArray& text) {
        // The QFile is a local, so the text is flushed and the file closed on return, before a
        // dialog opens it. WriteOnly also truncates, so a second call for the same path replaces
        // the content.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteAll(file, text);
    }
    TDeviceInfoRec InfoOf(const QString& path) {
        // The version is read back through ReadDeviceInfoFromFile and not searched for in the
        // text, so Remote has to be valid when this is called.
        TDeviceInfoRec info;
        ReadDeviceInfoFromFile(Remote, path, info, 256);
        return info;
    }

    // QTemporaryDir deletes the folder with its content when it is destroyed, and GoogleTest
    // builds a new fixture for each test, so files do not pass from one test to another.
    QTemporaryDir Files;
};

// The same dialog is used twice: Cancel in the version question has to leave it open and write no
// file, and the second click then carries the transfer through with the version chosen.
TEST_F(FileTransferTest, ProgrammingANewFileAsksForItsVersion) {
    const QString path = PathOf("new.xml");
    const auto dialog = FileDialog(Remote, nullptr, Prog()->WriteForm(), path);
    {
        // The block ends this handler's life before the next one for the same form is registered.
        TNextModal version(QStringLiteral("Form_ViewUnitVersionSelection"), [](TModalWindow& window) {
            EXPECT_EQ(window.Caption(), "Save As Configuration Version");
            auto* combo = window.Find<QComboBox>(QStringLiteral("ComboBox_SelectConfVersion"));
            EXPECT_EQ(combo->currentText(), "(Default) Config file version 1.3");
            window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        dialog->BitBtn_OK->click();
        EXPECT_TRUE(version.Acted());
    }
    EXPECT_FALSE(QFileInfo::exists(path)) << "Cancel writes nothing";
    // A QDialog holds the result 0 until it is finished, so 0 means here that the program dialog
    // is still open.
    EXPECT_EQ(dialog->result(), 0);
    TNextModal version(QStringLiteral("Form_ViewUnitVersionSelection"), [](TModalWindow& window) {
        // Entry 0 is version word 256, which is major 1 and minor 0, as 1 * 256 + 0. The
        // preselected 1.3 would give 1 * 256 + 3 = 259, so reading 256 back from the file proves
        // that the choice was used.
        window.Choose(QStringLiteral("ComboBox_SelectConfVersion"), 0);
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    const qsizetype boxes = FUi.Requests().size();
    dialog->BitBtn_OK->click();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(InfoOf(path).ConfigVersion, 256);
    // The comparison is with the whole list, so any further box after the version question would
    // fail it too.
    EXPECT_EQ(Boxes(boxes), QStringList{"Configuration Transfer Successful"});
    EXPECT_EQ(dialog->result(), mrOk);
    EXPECT_EQ(Remote->ConnectionHistory()->GetOpProgLast(), "asFile");
    EXPECT_EQ(Remote->ConnectionHistory()->GetFileSaveLoadLastSuccessful(), path);
}

// In each case exactly one box with the reason may appear, the dialog stays open and usable, and
// the file is byte for byte what it was.
TEST_F(FileTransferTest, FilesThatCannotBeTransferredAreRefusedWithTheirReason) {
    const QString badVersion = PathOf("bad-version.xml");
    QByteArray text = SimulatedD8ConfigFile();
    // The value 3 is the minor version in the simulated file. As a word it cannot be read as a
    // number, which is a different failure from the number 9 below, which is readable but not
    // supported.
    text.replace("<val>3</val>", "<val>three</val>");
    WriteFile(badVersion, text);
    const QString unsupported = PathOf("unsupported.xml");
    text = SimulatedD8ConfigFile();
    // Major 1 with minor 9 makes the version word 0x109, the number handed to
    // UnsupportedVersionMessage for the expected text.
    text.replace("<val>3</val>", "<val>9</val>");
    WriteFile(unsupported, text);
    struct TCase {
        const char* Name;
        bool Program;
        QString Path;
        QString Box;
    };
    const QString missing = PathOf("missing.xml");
    for (const TCase& c :
         {TCase{"missing file to load", false, missing, QStringLiteral("File \"%1\" not Found").arg(missing)},
          TCase{"bad version", true, badVersion,
                QStringLiteral("This configuration file has a file version error!")},
          TCase{"unsupported version", true, unsupported, TUnitBase::UnsupportedVersionMessage(0x109)}}) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TUnitBase> unit = NewUnit();
        const QByteArray fileBefore = FileBytes(c.Path);
        // Program writes the existing unit to the file, and the other direction reads the file
        // into the fresh unit, with Remote as the source.
        const auto dialog = c.Program ? FileDialog(Remote, nullptr, Prog()->WriteForm(), c.Path)
                                      : FileDialog(unit.get(), Remote, Prog()->ReadForm(), c.Path);
        const qsizetype boxes = FUi.Requests().size();
        dialog->BitBtn_OK->click();
        EXPECT_EQ(Boxes(boxes), QStringList{c.Box});
        EXPECT_EQ(dialog->result(), 0) << "stays open";
        EXPECT_TRUE(dialog->BitBtn_OK->isEnabled());
        EXPECT_EQ(FileBytes(c.Path), fileBefore);
    }
}

// A file far larger than any module's is refused before it is read, naming its size and the limit; a file
// that does not parse is named with the parser's reason. The module files of the tests lie far below it.
TEST_F(FileTransferTest, AFileTooLargeOrUnreadableIsRefusedNamingTheFile) {
    // One byte above MaxFileBytes is the smallest size that is refused. Shown with one decimal it
    // is still 8.0 MB, which is why the expected message names nearly the same figure twice.
    const QString huge = PathOf("huge.xml");
    {
        // The surrounding block closes the file before a dialog tries to open it.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteAll(file, SimulatedD8ConfigFile());
        // Sparse: the size without the writing.
        ASSERT_TRUE(file.resize(TXMLConfig::MaxFileBytes + 1));
    }
    const QString broken = PathOf("broken.xml");
    // The first 200 bytes end before the root element is closed, so the parser must fail.
    WriteFile(broken, SimulatedD8ConfigFile().left(200));
    struct TCase {
        const char* Name;
        QString Path;
        QString Box;
    };
    const TCase cases[] = {
        {"too large", huge,
         "Cannot open file \"" + huge + "\". It is 8.0 MB; a module configuration file is read up to 8 MB."},
        {"not XML", broken, "Cannot open file \"" + broken + "\". "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both directions are tried because programming into an existing file reads it too, so it
        // has to refuse the same files and must not overwrite them.
        for (const bool program : {false, true}) {
            const std::unique_ptr<TUnitBase> unit = NewUnit();
            const QByteArray fileBefore = FileBytes(c.Path);
            const auto dialog = program ? FileDialog(Remote, nullptr, Prog()->WriteForm(), c.Path)
                                        : FileDialog(unit.get(), Remote, Prog()->ReadForm(), c.Path);
            const qsizetype boxes = FUi.Requests().size();
            dialog->BitBtn_OK->click();
            const QStringList shown = Boxes(boxes);
            ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
            EXPECT_TRUE(shown.first().startsWith(c.Box)) << shown.first().toStdString();
            EXPECT_GT(shown.first().size(), c.Box.size() - 1) << "with the reason";
            EXPECT_EQ(dialog->result(), 0) << "stays open";
            EXPECT_EQ(FileBytes(c.Path), fileBefore);
        }
    }
    QFile::remove(huge);
    // Every module file among the test fixtures lies far below the limit.
    for (const QString& folder : {QStringLiteral("config"), QStringLiteral("scenario")}) {
        const QDir fixtures(FixturesFolder() + u'/' + folder);
        const QFileInfoList files = fixtures.entryInfoList({QStringLiteral("*.xml")}, QDir::Files);
        // An empty folder would let the loop below pass without having compared anything.
        ASSERT_FALSE(files.isEmpty());
        // Multiplying the size by 100 demands that a file takes less than a hundredth of the
        // limit, about 80 KB for 8 MB.
        for (const QFileInfo& file : files)
            EXPECT_LT(file.size() * 100, TXMLConfig::MaxFileBytes) << file.fileName().toStdString();
    }
}

// The file is made from Remote's own configuration under the module's name, so the name found in
// the new unit afterwards can only have come from the file.
TEST_F(FileTransferTest, LoadingAFileFillsTheNewUnit) {
    const QString path = PathOf("module.xml");
    WriteFile(path, ModuleFileOf(*Remote));
    const std::unique_ptr<TUnitBase> unit = NewUnit();
    const auto dialog = FileDialog(unit.get(), Remote, Prog()->ReadForm(), path);
    dialog->BitBtn_OK->click();
    EXPECT_EQ(dialog->result(), mrOk) << Boxes().join('|').toStdString();
    EXPECT_EQ(unit->GetUnitName(), ModuleName);
    EXPECT_EQ(unit->ConnectionHistory()->GetOpProgLast(), "asFile");
}

// Damage that the reader can live with is not refused but put to the user ahead of the usual
// question. The cases check the wording and that Cancel changes nothing; after them one damaged
// file and one sound file are loaded for real.
TEST_F(FileTransferTest, WhatTheReadersPassOverIsNamedInTheLoadsConfirmation) {
    const QByteArray good = ModuleFileOf(*Remote);
    // The copy goes in front of the named group. Before "networking" it comes after the file's own
    // identification group, which makes the copy the second one and the one to be passed over.
    const auto repeated = [&](const QByteArray& group, const QByteArray& copy) {
        QByteArray text = good;
        const qsizetype at = text.indexOf("  <group name=\"" + group + "\">");
        return text.insert(at, copy);
    };
    const QByteArray otherIdentification = "  <group name=\"identification\">\n    <item "
                                           "name=\"DeviceName\"><val>Second</val></item>\n  </group>\n";
    QByteArray latin1 = good;
    // The byte E9 is an accented e in Latin-1. In UTF-8 it would open a sequence of three bytes,
    // and the "<" after it cannot continue one, so the text is invalid.
    latin1.replace("<val>" + ModuleName.toUtf8() + "</val>", "<val>Caf\xE9</val>");
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Remarks;
    };
    const QString path = PathOf("damaged.xml");
    const QString groups = "The configuration file \"" + path +
                           "\" holds groups more than once; only the first of each is read: ";
    const QString encoding =
        "The text of the configuration file \"" + path +
        "\" is not valid UTF-8, the encoding it is read in: the characters that are not are "
        "read as replacement characters.\r\n\r\n";
    // The expected counts include the group the file already had: one added identification makes
    // 2, and two added er0 groups make 3. In the last case the byte FF, which never occurs in
    // UTF-8, adds the second remark, and the one about groups comes first.
    const TCase cases[] = {
        {"a repeated group", repeated("networking", otherIdentification),
         groups + "identification (2 times).\r\n\r\n"},
        {"a repeated inner group",
         QByteArray(good).replace("<group name=\"networking\">",
                                  "<group name=\"networking\"><group name=\"er0\"/><group name=\"er0\"/>"),
         groups + "networking/er0 (3 times).\r\n\r\n"},
        {"Latin-1 text declared UTF-8", latin1, encoding},
        {"both", repeated("networking", otherIdentification).replace("Second", "Second\xFF"),
         groups + "identification (2 times).\r\n\r\n" + encoding},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one path, which the expected remarks already contain, so the file is
        // written anew in each pass.
        WriteFile(path, c.Bytes);
        const std::unique_ptr<TUnitBase> unit = NewUnit();
        const QString unitName = unit->GetUnitName();
        const auto dialog = FileDialog(unit.get(), Remote, Prog()->ReadForm(), path);
        const qsizetype boxes = FUi.Requests().size();
        // The queued Cancel answers the question whether to continue; the load must then stop with
        // a single box shown and the unit's name unchanged.
        FUi.QueueResult(mrCancel);
        dialog->BitBtn_OK->click();
        const QStringList shown = Boxes(boxes);
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_TRUE(shown.first().startsWith(c.Remarks)) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().endsWith("Continue with configuration load?"))
            << shown.first().toStdString();
        EXPECT_EQ(dialog->result(), 0) << "Cancel loads nothing";
        EXPECT_EQ(unit->GetUnitName(), unitName);
        EXPECT_EQ(FileBytes(path), c.Bytes) << "the file is as it was";
    }
    // Agreed, the first of the repeated groups is the one read.
    WriteFile(path, repeated("networking", otherIdentification));
    // No answer is queued this time, and the load goes through. The module's name and not "Second"
    // shows which of the two identification groups was read.
    const std::unique_ptr<TUnitBase> unit = NewUnit();
    const auto dialog = FileDialog(unit.get(), Remote, Prog()->ReadForm(), path);
    dialog->BitBtn_OK->click();
    EXPECT_EQ(dialog->result(), mrOk) << Boxes().join('|').toStdString();
    EXPECT_EQ(unit->GetUnitName(), ModuleName);
    // Loading reads the damaged file but does not repair it, so the repeated group is still there.
    EXPECT_EQ(FileBytes(path), repeated("networking", otherIdentification));
    // A sound file asks only about its changes, as before.
    WriteFile(path, good);
    const qsizetype boxes = FUi.Requests().size();
    const std::unique_ptr<TUnitBase> sound = NewUnit();
    const auto soundDialog = FileDialog(sound.get(), Remote, Prog()->ReadForm(), path);
    soundDialog->BitBtn_OK->click();
    // The assertion guards the call of first below, which must not be made on an empty list.
    ASSERT_FALSE(Boxes(boxes).isEmpty());
    EXPECT_TRUE(Boxes(boxes).first().startsWith("The configuration being loaded will change"))
        << Boxes(boxes).first().toStdString();
}

// Real numbers the project file could not hold again are refused as the file is read, and the load's
// confirmation names each of them with the text as it stands in the file.
TEST_F(FileTransferTest, RealNumbersThatAreNotFiniteAreRefusedAndNamedInTheLoadsConfirmation) {
    // The DNP3 group of the fixture, its analogue inputs' engineering points replaced.
    QFile fixture(FixturesFolder() + QStringLiteral("/config/dnp3-outstation.xml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QString dnp3 = QString::fromUtf8(fixture.readAll());
    // The text is cut from the header of the DNP3 group up to the last closing tag, which is the
    // root's. What remains is the whole group, ready to be put into another file.
    dnp3 = dnp3.mid(dnp3.indexOf(QStringLiteral("  <group name=\"DNP3\">")));
    dnp3.truncate(dnp3.lastIndexOf(QStringLiteral("</group>")));
    // The question mark makes the match stop at the first closing table tag instead of the last,
    // and the option lets the dot run across line ends, as a table covers several lines.
    const QRegularExpression inputs(QStringLiteral(R"(<table name="AnalogInput".*?</table>)"),
                                    QRegularExpression::DotMatchesEverythingOption);
    // Without a match the replacement below would change nothing, and the test would go on with
    // the fixture's own finite numbers.
    ASSERT_TRUE(inputs.match(dnp3).hasMatch());
    // The last two columns are the engineering points. Row one holds inf and NaN, row two holds
    // -12.5 and -INF; -12.5 is an ordinary number, so 3 of the 4 values have to be refused.
    dnp3.replace(inputs,
                 QStringLiteral("<table name=\"AnalogInput\" lock=\"replace\" ncols=\"7\" maxrows=\"1000\">"
                                "<tr><val>30001</val><val>3</val><val>1000</val><val>16384</val>"
                                "<val>49152</val><val>inf</val><val>NaN</val></tr>"
                                "<tr><val>30002</val><val>3</val><val>1000</val><val>16384</val>"
                                "<val>49152</val><val>-12.5</val><val>-INF</val></tr></table>"));
    QByteArray text = ModuleFileOf(*Remote);
    // Inserting before the last closing tag makes the DNP3 group a child of the root, next to the
    // groups already there.
    text.insert(text.lastIndexOf("</group>"), dnp3.toUtf8());
    const QString path = PathOf("infinite.xml");
    WriteFile(path, text);
    const std::unique_ptr<TUnitBase> unit = NewUnit();
    const auto dialog = FileDialog(unit.get(), Remote, Prog()->ReadForm(), path);
    const qsizetype boxes = FUi.Requests().size();
    dialog->BitBtn_OK->click();
    EXPECT_EQ(dialog->result(), mrOk) << Boxes().join('|').toStdString();
    const QStringList shown = Boxes(boxes);
    ASSERT_FALSE(shown.isEmpty());
    // The confirmation is the last box; a question about the changes may come before it.
    const QString confirmation = shown.last();
    EXPECT_TRUE(confirmation.startsWith("Configuration Transfer Successful\r\n\r\nThe configuration file \"" +
                                        path + "\" held 3 values that are not valid for their fields"))
        << confirmation.toStdString();
    // The texts are expected in the spelling of the file, with its upper and lower case, not in a
    // form the program would give the numbers.
    for (const char* refused : {"EngPt1: 'inf'", "EngPt2: 'NaN'", "EngPt2: '-INF'"})
        EXPECT_TRUE(confirmation.contains(QLatin1String(refused)))
            << refused << " in " << confirmation.toStdString();
}

// The text of a module file with the value of an item replaced: the "val" of the item named after the
// last group of the path ("Radio/Transmit" then "Hopset").
QByteArray WithItemValue(QByteArray text, const QByteArrayList& groups, const QByteArray& item,
                         const QByteArray& value) {
    // The position moves on from group to group, so each name is searched for behind the one
    // before it: for "modbus" and "Server" the search for Server starts at modbus. That keeps an
    // item of the same name in an earlier group from being taken.
    qsizetype at = 0;
    for (const QByteArray& group : groups)
        at = text.indexOf("<group name=\"" + group + "\">", at);
    at = at < 0 ? -1 : text.indexOf("<item name=\"" + item + "\">", at);
    const qsizetype end = at < 0 ? -1 : text.indexOf("</item>", at);
    // A path that is not found is reported here with its name and the text is returned unchanged,
    // so the test fails at its cause and not just at a confirmation that differs.
    EXPECT_GE(end, 0) << groups.join('/').toStdString() << '/' << item.toStdString();
    if (end < 0)
        return text;
    // The end lies at the start of the closing item tag, which therefore stays in place.
    // PreamblePeriod with 70000 becomes <item name="PreamblePeriod"><val>70000</val></item>,
    // whatever the item held before.
    return text.replace(at, end - at, "<item name=\"" + item + "\"><val>" + value + "</val>");
}

// The module file's DNP3 group, with the tables given.
QByteArray DNP3GroupWithTables(const QString& tables) {
    QFile fixture(FixturesFolder() + QStringLiteral("/config/dnp3-outstation.xml"));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    QString dnp3 = QString::fromUtf8(fixture.readAll());
    dnp3 = dnp3.mid(dnp3.indexOf(QStringLiteral("  <group name=\"DNP3\">")));
    dnp3.truncate(dnp3.lastIndexOf(QStringLiteral("</group>")));
    // Everything from the first table up to the end of the last one gives way to the tables passed
    // in; the 8 is the length of "</table>". The group's items outside that stretch are kept, so
    // the caller can still change them.
    const qsizetype start = dnp3.indexOf(QStringLiteral("<table "));
    const qsizetype end = dnp3.lastIndexOf(QStringLiteral("</table>")) + 8;
    return dnp3.replace(start, end - start, tables).toUtf8();
}

// Every kind of value the module file carries that the project file's reader would refuse is refused as
// the file is read: the field holds its default and the load's confirmation names the value as the file
// holds it. The project file written afterwards opens again without a refused value.
TEST_F(FileTransferTest, ValuesTheProjectFileWouldRefuseAreRefusedAtTheLoadAndNamed) {
    // Groups and Item say where the value goes in the module's file. They are empty for values of
    // table rows, which are already part of the table text. Field can differ from Item: DeviceId
    // is reported as ServerDeviceID.
    struct TCase {
        const char* Kind;
        QByteArrayList Groups;
        QByteArray Item;
        QByteArray Stored;
        // The field's name as the confirmation gives it.
        const char* Field;
    };
    const TCase cases[] = {
        {"integer above its maximum", {"Radio"}, "PreamblePeriod", "70000", "Preamble"},
        {"integer below its minimum", {"DNP3"}, "OutstationPort", "0", "OutstationPort"},
        {"integer beyond 32 bits", {"DNP3"}, "KeepAlive", "99999999999", "KeepAlive"},
        {"integer that is no number", {"DNP3"}, "MasterAddress", "one", "MasterAddress"},
        {"enumeration outside its list", {"DNP3"}, "ConType", "7", "ConType"},
        {"enumeration below its list", {"Radio"}, "Encryption", "-1", "Encryption"},
        {"byte beyond 255", {"modbus", "Server"}, "DeviceId", "300", "ServerDeviceID"},
        {"Boolean that is no Boolean word", {"DNP3"}, "Enabled", "maybe", "Enabled"},
        {"IP address that is no address", {"DNP3"}, "MasterIPAddress", "300.1.1.1", "MasterIPAddress"},
        {"integer of a table row", {}, "", "60000", "Register"},
        {"enumeration of a table row", {}, "", "9", "Polling Class"},
        {"real number that is not finite", {}, "", "inf", "EngPt1"},
    };
    // All twelve bad values go into one file and one load. The number in the confirmation is
    // compared with the size of the case list, so a value wrongly accepted fails the test just as
    // one wrongly refused does.
    QByteArray text = ModuleFileOf(*Remote);
    text.insert(text.lastIndexOf("</group>"),
                DNP3GroupWithTables(QStringLiteral(
                    "<table name=\"BinaryInput\" lock=\"replace\" ncols=\"2\" maxrows=\"1000\">"
                    "<tr><val>10001</val><val>9</val></tr></table>"
                    "<table name=\"AnalogInput\" lock=\"replace\" ncols=\"7\" maxrows=\"1000\">"
                    "<tr><val>60000</val><val>3</val><val>1000</val><val>16384</val>"
                    "<val>49152</val><val>inf</val><val>1000</val></tr></table>")));
    // This runs after the DNP3 group was inserted, since several of the items it changes are in
    // that group.
    for (const TCase& c : cases)
        if (!c.Item.isEmpty())
            text = WithItemValue(text, c.Groups, c.Item, c.Stored);
    const QString path = PathOf("refused.xml");
    WriteFile(path, text);
    // The unit is not const because ReplaceUnit takes it over later. The block below ends the
    // dialog's life before that happens.
    std::unique_ptr<TUnitBase> unit = NewUnit();
    {
        const auto dialog = FileDialog(unit.get(), Remote, Prog()->ReadForm(), path);
        const qsizetype boxes = FUi.Requests().size();
        dialog->BitBtn_OK->click();
        ASSERT_EQ(dialog->result(), mrOk) << Boxes(boxes).join('|').toStdString();
        const QStringList shown = Boxes(boxes);
        ASSERT_FALSE(shown.isEmpty());
        const QString confirmation = shown.last();
        EXPECT_TRUE(confirmation.startsWith(
            QStringLiteral("Configuration Transfer Successful\r\n\r\nThe configuration file \"%1\" held %2 "
                           "values that are not valid for their fields; each of these fields holds its "
                           "default:\r\n")
                .arg(path)
                .arg(std::size(cases))))
            << confirmation.toStdString();
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Kind);
            // The name is followed by the stored text in quotes, for instance "KeepAlive:
            // '99999999999'", so a number that was cut down to 32 bits on the way would not match.
            const QString named =
                QStringLiteral("%1: '%2'").arg(QLatin1String(c.Field), QLatin1String(c.Stored));
            EXPECT_TRUE(confirmation.contains(named))
                << named.toStdString() << " in " << confirmation.toStdString();
        }
    }
    // The loaded unit in the project in place of the old one, saved and opened again: nothing refused.
    const std::unique_ptr<TUnitBase> old = FProject->Units()->ReplaceUnit(Remote, unit);
    ASSERT_EQ(old.get(), Remote);
    // The replaced unit no longer belongs to the project and is destroyed with the local variable
    // at the end of the test, so the fixture's pointer must not keep its address.
    Remote = nullptr;
    FProject->GetXMLProject()->Save();
    // The project is about to be closed and its file read again, so the save has to be complete
    // first.
    FProject->WaitForSave();
    const QString file = ProjectPath();
    // Queries is emptied before the project is destroyed, so that nothing in it outlives the
    // project.
    Queries.clear();
    FProject.reset();
    QStringList refused;
    {
        // The collector is created before the project is opened, because the refusals to be
        // gathered happen during the opening.
        const TRefusedStoredValues values;
        FProject = OpenProject(file);
        for (const TRefusedStoredValue& value : values.Values())
            refused.append(value.Field + ": '" + value.StoredText + u'\'');
    }
    EXPECT_EQ(refused, QStringList()) << "the project file holds no value its reader refuses";
}

// A load that refuses a thousand values confirms it in a box that fits the screen: the success and the
// count above a list that scrolls, the button below it, all of it on the screen.
TEST_F(FileTransferTest, AConfirmationOfManyRefusedValuesFitsTheScreen) {
    // The number is padded to four digits, so the registers run from 60000 to 60999. Each of them
    // is refused, while the class 1 beside it is accepted, which makes exactly 1000 refused values
    // from 1000 rows, the most the table allows.
    QString rows;
    for (int i = 0; i < 1000; ++i)
        rows += QStringLiteral("<tr><val>6%1</val><val>1</val></tr>").arg(i, 4, 10, QLatin1Char('0'));
    QByteArray text = ModuleFileOf(*Remote);
    text.insert(
        text.lastIndexOf("</group>"),
        DNP3GroupWithTables("<table name=\"BinaryInput\" lock=\"replace\" ncols=\"2\" maxrows=\"1000\">" +
                            rows + "</table>"));
    const QString path = PathOf("many.xml");
    WriteFile(path, text);
    const std::unique_ptr<TUnitBase> unit = NewUnit();
    QString confirmation;
    {
        const auto dialog = FileDialog(unit.get(), Remote, Prog()->ReadForm(), path);
        const qsizetype boxes = FUi.Requests().size();
        dialog->BitBtn_OK->click();
        ASSERT_EQ(dialog->result(), mrOk) << Boxes(boxes).join('|').toStdString();
        // The text is kept beyond the dialog's life, because the box is then shown a second time,
        // with real widgets.
        confirmation = Boxes(boxes).last();
    }
    const QString count =
        QStringLiteral("The configuration file \"%1\" held 1000 values that are not valid for "
                       "their fields; each of these fields holds its default:")
            .arg(path);
    ASSERT_TRUE(confirmation.contains(count)) << confirmation.left(400).toStdString();

    // In the load above the boxes were recorded and not displayed. Here the Qt service shows the
    // same text, so its real layout can be measured.
    TQtUiServices qt;
    bool seen = false;
    // ShowInformation blocks until its box is closed, so the checks are scheduled beforehand. A
    // timer of 0 ms fires once the box runs its own event loop, where it is the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        seen = true;
        const QRect screen = ExpectWithinItsScreen(*box);
        auto* list = box->findChild<QPlainTextEdit*>(QStringLiteral("MessageList"));
        ASSERT_NE(list, nullptr);
        // A scroll bar's maximum is above 0 only when the content is taller than the view, so this
        // shows that the long text is scrolled and does not stretch the box.
        EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "the list scrolls";
        auto* lead = box->findChild<QLabel*>(QStringLiteral("MessageLead"));
        ASSERT_NE(lead, nullptr);
        EXPECT_TRUE(lead->text().startsWith(QStringLiteral("Configuration Transfer Successful")));
        EXPECT_TRUE(lead->text().contains(count)) << "the count stays above the list";
        // The label's corner is turned into screen coordinates, as its own geometry is relative to
        // its parent and could not be compared with the screen's rectangle.
        EXPECT_TRUE(lead->isVisible() &&
                    screen.contains(QRect(lead->mapToGlobal(QPoint(0, 0)), lead->size())));
        EXPECT_TRUE(list->toPlainText().startsWith(QStringLiteral("BinaryInputPoint Register: '60000'")))
            << list->toPlainText().left(200).toStdString();
        auto* buttons = box->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isVisible() && screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        EXPECT_LE(list->geometry().bottom(), buttons->geometry().top()) << "the button lies below the list";
        EXPECT_LE(lead->geometry().bottom(), list->geometry().top()) << "the count lies above the list";
        EXPECT_FALSE(IsOneFlatColour(SaveScreenshot(*box, QStringLiteral("load-refused-values"))));
        // The click ends the box's event loop and lets ShowInformation return.
        ok->click();
    });
    qt.ShowInformation(confirmation);
    // If the timer had not found a box, none of the checks inside it would have counted; the flag
    // turns that into a failure.
    EXPECT_TRUE(seen);
}

// A load from the module refuses what the project file's reader would refuse as a load from a file does,
// and its confirmation names the values with the module's file.
TEST_F(LoadUnitTest, ValuesTheModuleHoldsThatTheProjectWouldRefuseAreNamedInTheConfirmation) {
    // The value 70000 lies above the maximum of its field, as in the file test, but now it comes
    // over FTP from the module.
    Module.SetFile(SimulatedD8Module::ConfigFile,
                   WithItemValue(ModuleFileOf(*Remote), {"Radio"}, "PreamblePeriod", "70000"));
    const std::unique_ptr<TUnitBase> unit = NewUnit();
    const auto dialog = MakeDialog(unit.get(), Remote, Prog()->ReadForm());
    dialog->show();
    const qsizetype boxes = FUi.Requests().size();
    RunTransfer(*dialog, ModulePassword);
    EXPECT_EQ(dialog->result(), mrOk) << dialog->stProgress->text().toStdString();
    const QStringList shown = Boxes(boxes);
    ASSERT_FALSE(shown.isEmpty());
    // With a single refused value the whole text can be compared, including the singular of the
    // count. The file is named by ModuleConfigFileName, since a load from the module has no path
    // chosen by the user.
    EXPECT_EQ(shown.last(), "Configuration Transfer Successful\r\n\r\nThe configuration file \"" +
                                ModuleConfigFileName +
                                "\" held 1 value that is not valid for their fields; each of these fields "
                                "holds its default:\r\n\r\nMeshRadio Preamble: '70000'");
}

// The settings let a D8M unit take files of version word 0.
class UnversionedFileTest : public FileTransferTest {
protected:
    // The two lists belong together entry by entry, so each added value needs a title at the same
    // place: 0 is "Unversioned" and 4112 is "16.16", which is 16 * 256 + 16.
    void AdjustSettings(QByteArray& settings) override {
        settings.replace("ConfigVersionValues=256,257,259", "ConfigVersionValues=256,257,259,0,4112");
        // The line end in the pattern ties it to the end of the list, so the new titles are
        // appended after the last one.
        settings.replace("Config file version 1.3\n", "Config file version 1.3,Unversioned,16.16\n");
    }
};

TEST_F(UnversionedFileTest, AFileOfVersionWordZeroIsWrittenInFormat4112) {
    const QString path = PathOf("unversioned.xml");
    QByteArray text = SimulatedD8ConfigFile();
    text.replace("<item name=\"Version_major\"><val>1</val>", "<item name=\"Version_major\"><val>0</val>");
    text.replace("<item name=\"Version_minor\"><val>3</val>", "<item name=\"Version_minor\"><val>0</val>");
    WriteFile(path, text);
    // The changed text has to be recognised as version 0 first; otherwise the version found at the
    // end would say nothing about how that case is treated.
    ASSERT_EQ(InfoOf(path).ConfigVersion, 0);
    const auto dialog = FileDialog(Remote, nullptr, Prog()->WriteForm(), path);
    dialog->BitBtn_OK->click();
    EXPECT_EQ(dialog->result(), mrOk) << Boxes().join('|').toStdString();
    // The word 0 is accepted on reading but is not what gets written: the file then carries 4112,
    // major and minor both 16.
    EXPECT_EQ(InfoOf(path).ConfigVersion, 4112);
}

// The caption and ProgramMode have to agree for each form, and without a form the dialog falls
// back to loading.
TEST_F(LoadUnitTest, CaptionsFollowTheFormsProgTypeAndMethodsTheUnitsRadioRole) {
    struct TCase {
        const char* Name;
        TXMLRefProgForm* Form;
        const char* Caption;
    };
    for (const TCase& c :
         {TCase{"read", Prog()->ReadForm(), "Load Unit"}, TCase{"write", Prog()->WriteForm(), "Program Unit"},
          TCase{"none", nullptr, "Load Unit"}}) {
        SCOPED_TRACE(c.Name);
        const auto dialog = MakeDialog(Remote, nullptr, c.Form);
        EXPECT_EQ(dialog->windowTitle(), c.Caption);
        EXPECT_EQ(dialog->ProgramMode(), QString::fromLatin1(c.Caption) == "Program Unit");
    }
    // The program class keeps its own caption even when it is given the form for reading, so here
    // the class decides and not the form.
    EXPECT_EQ(MakeDialog<TForm_ViewUnitProgram>(Remote, nullptr, Prog()->ReadForm())->windowTitle(),
              "Program Unit");
    EXPECT_EQ(MakeDialog(Remote, nullptr, nullptr)->FrameConnection->AllowedMethods(), 27);
    EXPECT_EQ(MakeDialog(Gateway, nullptr, nullptr)->FrameConnection->AllowedMethods(), 11);
}

TEST_F(LoadUnitTest, FormDefinitionsNamingAnotherClassAreRefused) {
    TXMLApp forms(nullptr);
    forms.LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/TransferForms.xml"));
    forms.CreateReferenceManager();
    // The forms are found by their ID in the fixture's definitions, separate from those of the
    // running program, so a test can name forms that real definitions do not offer.
    const auto form = [&](const char* id) {
        return forms.Definitions()->FindOrCreateByPath<TXMLRefProgForm>(
            QStringLiteral(R"(ProgForm[@ID="%1"])").arg(QString::fromLatin1(id)), true);
    };
    // The message of the exception is returned as text. A call that throws nothing gives an empty
    // string, which cannot equal an expected message, so no separate check for the throw is
    // needed.
    const auto raised = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return ExceptionMessage(e);
        }
        return QString();
    };
    TLoadedUnit loaded;
    EXPECT_EQ(raised([&] { LoadUnitIntoNewUnit(nullptr, Remote, loaded, form("Connect"), false); }),
              "Invalid configuration load form definition");
    // The refusal has to come before any unit is made, so the result record is still empty.
    EXPECT_EQ(loaded.Unit, nullptr);
    EXPECT_EQ(raised([&] { ProgramUnitFromView(nullptr, Remote, form("Unknown")); }),
              "Invalid configuration program form definition");
    // A load form of the program class and a form naming no class open the dialogs with their ProgType.
    TNextModal program(QStringLiteral("Form_ViewUnitProgram"),
                       [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Cancel")); });
    // The function for loading is called, but the window that opens is the one for programming:
    // the class named in the form's definition decides which dialog is built.
    EXPECT_EQ(ShowUnitLoadForm(nullptr, Remote, nullptr, form("Program")), mrCancel);
    EXPECT_EQ(program.Caption(), "Program Unit");
    // The second handler waits for the same form name and is registered once the first has done
    // its work.
    TNextModal plain(QStringLiteral("Form_ViewUnitProgram"),
                     [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Cancel")); });
    EXPECT_EQ(ProgramUnitFromView(nullptr, Remote, form("Plain")), mrCancel);
    EXPECT_EQ(plain.Caption(), "Program Unit");
}

TEST_F(LoadUnitTest, ALoadedNewUnitIsAddedUnderAUniqueName) {
    // A unit already bearing the module's name is put into the project first, so the name that
    // comes with the load is taken.
    FProject->Units()->AddNewUnit(QStringLiteral("D8M"))->SetUnitName(nullptr, ModuleName);
    FProject->GetXMLProject()->Save();
    // The time is read after this save, so a later time stamp can only stem from adding the loaded
    // unit.
    const QDateTime before = QFileInfo(ProjectPath()).lastModified();
    TNextModal load(QStringLiteral("Form_ViewUnitLoad"),
                    [](TModalWindow& window) { ClickOkAndWait(window, ModulePassword); });
    const qsizetype units = FProject->Units()->Count();
    TUnitBase* unit = CreateD8MUnitFromDevice(nullptr, FProject->Units(), Prog()->ReadForm());
    ASSERT_NE(unit, nullptr) << Boxes().join('|').toStdString();
    EXPECT_EQ(FProject->Units()->Count(), units + 1);
    // The clash is settled by a number behind the name of the new unit. The same name is then
    // looked for in the file, because the project must be saved with the final name and not the
    // one first loaded.
    EXPECT_EQ(unit->GetUnitName(), ModuleName + " (1)");
    EXPECT_NE(QFileInfo(ProjectPath()).lastModified(), before);
    EXPECT_TRUE(FileText(ProjectPath()).contains(ModuleName + " (1)"));
}

// Besides leaving pictures of the two dialogs, this checks that something was painted: a window
// grabbed before its content was drawn would be a single colour.
TEST_F(LoadUnitTest, Screenshots) {
    const auto load = MakeDialog(Remote, nullptr, Prog()->ReadForm());
    load->show();
    ASSERT_TRUE(WaitUntil([&] { return load->isVisible(); }));
    EXPECT_FALSE(IsOneFlatColour(SaveScreenshot(*load, QStringLiteral("load-unit"))));
    const auto version = std::unique_ptr<TForm_ViewUnitVersionSelection>(
        TForm_View::BuildForObject<TForm_ViewUnitVersionSelection>(nullptr, Remote));
    // The form is built for the unit first and then filled from it, both before it is shown, so
    // the picture has the versions in it.
    version->LoadFromObject();
    version->show();
    ASSERT_TRUE(WaitUntil([&] { return version->isVisible(); }));
    EXPECT_FALSE(IsOneFlatColour(SaveScreenshot(*version, QStringLiteral("configuration-version"))));
}

} // namespace

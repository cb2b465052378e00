// Program Unit and Load Unit against a module that fails in the middle of a transfer: the module's file is
// never left cut by the program's own Cancel, and a module whose file was cut by a lost connection can be
// programmed again.
#include "LoadUnitTestSupport.h"

#include <QXmlStreamReader>

namespace {

// Whether the text is one whole XML document.
bool IsWholeXml(const QByteArray& text) {
    // atEnd() also turns true on an error, so the loop ends on cut text too; hasError() then tells
    // a document that stops early from a whole one.
    QXmlStreamReader reader(text);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError() && !text.isEmpty();
}

// Runs Program Unit against the simulated module, with helpers to fix its identity answers, read
// single values from its file and count its resets.
class ProgramUnitFaultTest : public LoadUnitTest {
protected:
    // The module's answers to the identity query come from its shell, whatever its file holds.
    void AnswerIdentityByShell() {
        // Takes the values from the file as it is now, so it must be called while that file is
        // still whole; a value missing there would be pinned as an empty answer.
        SimulatedD8Settings settings = Module.Settings();
        for (const char* path :
             {"identification.ProductName", "identification.CfgVersion", "identification.Radio",
              "identification.Locale", "identification.DeviceName", "Configuration.Type",
              "Configuration.Version_major", "Configuration.Version_minor", "Radio.Transmit.Hopset",
              "Radio.PreamblePeriod", "Radio.Encryption", "Radio.EncryptionKey",
              "networking.er0.SystemAddress", "networking.er0.IP_Address"})
            settings.CfgOverrides.insert(QString::fromLatin1(path),
                                         ValueIn(Module.File(SimulatedD8Module::ConfigFile), path));
        Module.SetSettings(settings);
    }
    // The item's value in the module file's text.
    static QString ValueIn(const QByteArray& file, const char* path) {
        // Just the last part of the path is searched for: "identification.Radio" looks for the
        // first item named "Radio", in whatever group it stands.
        const QString name = QString::fromLatin1(path).section(QLatin1Char('.'), -1);
        const QString text = QString::fromUtf8(file);
        const qsizetype at = text.indexOf(QStringLiteral("<item name=\"%1\"><val>").arg(name));
        if (at < 0)
            return {};
        // The 5 is the length of "<val>", so start is the first character of the value, which runs
        // up to the next "</val>".
        const qsizetype start = text.indexOf(QStringLiteral("<val>"), at) + 5;
        return text.mid(start, text.indexOf(QStringLiteral("</val>"), start) - start);
    }
    std::unique_ptr<TForm_ViewUnitProgram> ProgramDialog() {
        auto dialog = MakeDialog<TForm_ViewUnitProgram>(Remote, nullptr, Prog()->WriteForm());
        dialog->show();
        dialog->FrameConnection->Edit_Password->setText(ModulePassword);
        return dialog;
    }
    // Counts over the module's whole transcript, so a test with several transfers must compare
    // with a count taken earlier.
    qsizetype Resets() const { return Module.Transcript().filter(QStringLiteral("telnet: reset")).size(); }
};

TEST_F(ProgramUnitFaultTest, CancelDuringTheUploadWaitsUntilTheModuleHasStoredTheWholeFile) {
    Remote->FindField(QStringLiteral("Owner"))->SetValueStr(QStringLiteral("New Owner"));
    SimulatedD8Settings settings = Module.Settings();
    // Slows the store so that the Cancel lands inside it: at this rate a file of 20000 bytes would
    // take about two seconds.
    settings.StoreBytesPerSecond = 10000;
    Module.SetSettings(settings);
    const auto dialog = ProgramDialog();
    dialog->BitBtn_OK->click();
    // Cancelling before the store command is seen would test an ordinary abort, which has no
    // half-written file to protect.
    ASSERT_TRUE(WaitUntil([&] { return TranscriptText().contains("ftp: STOR"); }, TransferWaitMs));
    dialog->BitBtn_Cancel->click();
    EXPECT_TRUE(dialog->TransferRunning()) << "the store goes on";
    EXPECT_TRUE(dialog->stProgress->text().contains("until the module has stored"))
        << dialog->stProgress->text().toStdString();
    // The Cancel takes effect here, once the store has ended, so the file is read from the module
    // after this wait.
    ASSERT_TRUE(WaitUntil([&] { return !dialog->TransferRunning(); }, TransferWaitMs));
    const QByteArray file = Module.File(SimulatedD8Module::ConfigFile);
    EXPECT_TRUE(IsWholeXml(file)) << file.size() << " bytes";
    EXPECT_TRUE(file.contains("New Owner"));
    EXPECT_FALSE(TranscriptText().contains("upload cut"));
    EXPECT_EQ(Resets(), 0) << "no reset after a Cancel";
    EXPECT_TRUE(dialog->stProgress->text().startsWith("User abort"))
        << dialog->stProgress->text().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->BitBtn_OK->isEnabled());
    // The new file is in the module, yet the run ended as an abort without a reset, so the unit
    // must not count as programmed.
    EXPECT_FALSE(Remote->IsProgrammed());
}

TEST_F(ProgramUnitFaultTest,
       AModuleWhoseFileWasCutIsProgrammedWithTheUnitsWholeConfigurationWhenTheUserAgrees) {
    // Must come before the file is cut: the identity answers are copied from the whole file, and
    // with them the transfer gets past the device check to reading the file.
    AnswerIdentityByShell();
    const QByteArray whole = Module.File(SimulatedD8Module::ConfigFile);
    const QByteArray cut = whole.left(whole.size() / 2);
    // Refusing comes first and must leave the cut file as it was; agreeing then replaces it. The
    // file is set again in each pass, so neither depends on the other.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "agreed" : "refused");
        Module.SetFile(SimulatedD8Module::ConfigFile, cut);
        // Both passes share the message boxes and the transcript, so each counts from where it
        // began.
        const qsizetype boxes = FUi.Requests().size();
        const qsizetype resets = Resets();
        // Queued before the transfer starts, since the question is asked while RunTransfer is
        // still running.
        FUi.QueueResult(agree ? mrYes : mrCancel);
        const auto dialog = ProgramDialog();
        RunTransfer(*dialog, ModulePassword);
        const QStringList shown = Boxes(boxes);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(
            shown.first().startsWith("The module's configuration file cannot be read (XML parse error"))
            << shown.join('|').toStdString();
        EXPECT_TRUE(
            shown.first().endsWith("Write the unit's whole configuration from the project in its place?"));
        const QByteArray file = Module.File(SimulatedD8Module::ConfigFile);
        if (!agree) {
            EXPECT_EQ(file, cut) << "nothing written";
            EXPECT_EQ(Resets(), resets);
            EXPECT_TRUE(
                dialog->stProgress->text().startsWith("Read configuration file - Failed - (XML parse error"))
                << dialog->stProgress->text().toStdString();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->BitBtn_OK->isEnabled());
            dialog->BitBtn_Cancel->click();
            continue;
        }
        EXPECT_EQ(dialog->result(), mrOk)
            << dialog->stProgress->text().toStdString() << shown.join('|').toStdString();
        EXPECT_TRUE(IsWholeXml(file)) << file.toStdString();
        EXPECT_TRUE(file.contains("<val>Remote</val>")) << "the unit's configuration";
        // The shell's answers were copied from the whole file, so equal values show that the
        // identity survived although the file itself could not be read.
        for (const char* path : {"identification.ProductName", "Configuration.Type", "identification.Radio"})
            EXPECT_EQ(ValueIn(file, path), ValueIn(whole, path)) << path << " from the module's shell";
        EXPECT_EQ(Resets(), resets + 1);
    }
}

TEST_F(ProgramUnitFaultTest, TheWarningOfACutUploadIsShownWholeAboveTheProgressBar) {
    SimulatedD8Settings settings = Module.Settings();
    // The connection drops after 2048 bytes of the store, which brings up the long warning whose
    // layout is checked here.
    settings.StoreDropAfterBytes = 2048;
    Module.SetSettings(settings);
    const auto dialog = ProgramDialog();
    RunTransfer(*dialog, ModulePassword);
    const QLabel& status = *dialog->stProgress;
    ASSERT_TRUE(status.text().contains("Do not reset the module")) << status.text().toStdString();
    // heightForWidth gives the height the wrapped text needs at the label's present width; more
    // than the label's own height would mean that lines are clipped.
    EXPECT_LE(status.heightForWidth(status.width()), status.height()) << "every line of the text shows";
    EXPECT_LT(status.geometry().bottom(), dialog->ProgressBar->geometry().top());
    EXPECT_LT(dialog->ProgressBar->geometry().bottom(), dialog->BitBtn_OK->geometry().top());
    EXPECT_FALSE(IsOneFlatColour(SaveScreenshot(*dialog, QStringLiteral("program-unit-cut-upload"))));
    dialog->BitBtn_Cancel->click();
}

class LoadUnitFaultTest : public LoadUnitTest {};

// Two loads that fail after the download, one on the file's content and one on the user's answer.
// Neither may add a general message about the XML database to the actual cause.
TEST_F(LoadUnitFaultTest, ALoadThatFailsOnceTheFileWasReadNamesOnlyItsCause) {
    const QByteArray moduleText = Module.File(SimulatedD8Module::ConfigFile);
    QByteArray wrongRoot = moduleText;
    // Both tags are changed, so the file stays well-formed and fails on its root rather than on
    // parsing.
    wrongRoot.replace("<group name=\"D8Config\">", "<config name=\"D8Config\">");
    // The position is looked up after the first replacement, which made the text one character
    // longer. The 8 is the length of "</group>", and the last one closes the root.
    wrongRoot.replace(wrongRoot.lastIndexOf("</group>"), 8, "</config>");
    struct TCase {
        const char* Name;
        QByteArray File;
        bool CancelFirstQuestion;
    };
    for (const TCase& c : {TCase{"a file of another root", wrongRoot, false},
                           TCase{"the network question cancelled", moduleText, true}}) {
        SCOPED_TRACE(c.Name);
        Module.SetFile(SimulatedD8Module::ConfigFile, c.File);
        const std::unique_ptr<TUnitBase> unit = NewUnit();
        const auto dialog = MakeDialog(unit.get(), Remote, Prog()->ReadForm());
        dialog->show();
        const qsizetype boxes = FUi.Requests().size();
        // Queued for the cancelled case alone; in the other case it would be left over as the
        // answer to a later box.
        if (c.CancelFirstQuestion)
            FUi.QueueResult(mrCancel);
        RunTransfer(*dialog, ModulePassword);
        const QStringList shown = Boxes(boxes);
        EXPECT_FALSE(shown.join('|').contains("XML Database")) << shown.join('|').toStdString();
        qsizetype errors = 0;
        // Questions also appear among the requests, so boxes are counted by type: the wrong root
        // gives one error, the user's own Cancel none.
        for (const auto& request : FUi.Requests().mid(boxes))
            errors += request.Type == TMsgDlgType::Error ? 1 : 0;
        EXPECT_EQ(errors, c.CancelFirstQuestion ? 0 : 1) << shown.join('|').toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->BitBtn_OK->isEnabled());
        dialog->BitBtn_Cancel->click();
    }
}

// Unlike the test with pinned shell answers, the identity here comes from the cut file itself, so
// the device check meets a module without a product name and must not reject it as incompatible.
TEST_F(ProgramUnitFaultTest,
       AModuleThatAnswersItsIdentityFromACutFileIsProgrammedWholeAfterAnInterruptedUpload) {
    // The connection is lost in the middle of the store: the module keeps a part as its file.
    SimulatedD8Settings settings = Module.Settings();
    settings.StoreDropAfterBytes = 2048;
    Module.SetSettings(settings);
    const QByteArray whole = Module.File(SimulatedD8Module::ConfigFile);
    {
        // The block destroys the first dialog before the module's settings change and the second
        // dialog is made.
        const auto dialog = ProgramDialog();
        RunTransfer(*dialog, ModulePassword);
        dialog->BitBtn_Cancel->click();
    }
    // An exact size proves that the drop happened in mid-store; without a cut file the rest of the
    // test would show nothing.
    ASSERT_EQ(Module.File(SimulatedD8Module::ConfigFile).size(), 2048);
    // Turns the drop off, so that the second upload can be stored to its end.
    settings.StoreDropAfterBytes = -1;
    Module.SetSettings(settings);
    // Program Unit again, as the warning advises: the module names no product now.
    const qsizetype boxes = FUi.Requests().size();
    // Agrees to writing the whole configuration in place of the unreadable file.
    FUi.QueueResult(mrYes);
    const auto dialog = ProgramDialog();
    RunTransfer(*dialog, ModulePassword);
    const QStringList shown = Boxes(boxes);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith("The module's configuration file cannot be read (XML parse error"))
        << shown.join('|').toStdString();
    EXPECT_FALSE(shown.join('|').contains("not compatible")) << shown.join('|').toStdString();
    EXPECT_EQ(dialog->result(), mrOk) << dialog->stProgress->text().toStdString();
    const QByteArray file = Module.File(SimulatedD8Module::ConfigFile);
    EXPECT_TRUE(IsWholeXml(file)) << file.toStdString();
    EXPECT_TRUE(file.contains("<val>Remote</val>"));
    // Compared with the file saved before the cut: the rewritten file must carry the product name
    // again, or the next identity query would find none.
    EXPECT_EQ(ValueIn(file, "identification.ProductName"), ValueIn(whole, "identification.ProductName"))
        << "the module names its product again";
}

} // namespace

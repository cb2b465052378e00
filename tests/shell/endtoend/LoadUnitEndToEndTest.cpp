// "Load a New Unit" from the units page against the simulated module: the load dialog, its transfer and
// the new unit in the navigator and the project file.
#include "shell/support/ShellTestSupport.h"

#include "comms/gui/FormViewUnitLoad.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "comms/support/SimulatedD8Module.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewUnits.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int LoadUnitEndToEndWaitMs = 20000;

// Runs the program's events until the condition holds or the wait has passed; whether it holds.
bool LoadUnitEndToEndWait(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(LoadUnitEndToEndWaitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class LoadUnitEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        // The module's radio and locale as the project's first country has them.
        QByteArray file = SimulatedD8ConfigFile();
        file.replace("<val>900</val>", "<val>AU915</val>");
        file.replace("<val>en_AU</val>", "<val>AU</val>");
        Module.SetFile(SimulatedD8Module::ConfigFile, file);
        ASSERT_TRUE(Module.Start());
        ASSERT_TRUE(
            Sandbox.SetDeveloperValue(QStringLiteral("TelnetPort"), QString::number(Module.TelnetPort())));
        ASSERT_TRUE(Sandbox.SetDeveloperValue(QStringLiteral("FtpPort"), QString::number(Module.FtpPort())));
    }
    TForm_Main& Main() const { return *Sandbox.Main(); }
    QTreeWidgetItem* UnitsNode() const {
        return ChildNamed(Main().Navigator()->TreeView->topLevelItem(0), QStringLiteral("Units"));
    }

    SimulatedD8Module Module;
    TProgramSandbox Sandbox;
};

} // namespace

TEST_F(LoadUnitEndToEnd, LoadANewUnitReadsTheModuleIntoTheProject) {
    const QString path = Sandbox.WorkPath(QStringLiteral("plant.cdb"));
    ASSERT_NE(StartWithNewProject(Sandbox, path), nullptr);
    auto* page = ShowNodeFrame<TFrame_ViewUnits>(Main(), UnitsNode());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->BitBtn_UnitsLoadUnit->isEnabled());
    const TModalWatchdog unanswered(LoadUnitEndToEndWaitMs + 5000);
    QString status;
    TNextModal load(QStringLiteral("Form_ViewUnitLoad"), [&](TModalWindow& window) {
        auto* dialog = qobject_cast<TForm_ViewUnitLoad*>(&window.Widget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(window.Caption(), "Load Unit");
        // Only the simulated module is ever reached.
        dialog->FrameConnection->ComboEthernetAddr->setEditText(LocalHost);
        window.Enter(QStringLiteral("Edit_UserName"), QStringLiteral("vade"));
        window.Enter(QStringLiteral("Edit_Password"), QStringLiteral("vade"));
        SaveScreenshot(*dialog, QStringLiteral("load-new-unit"));
        window.Click(QStringLiteral("BitBtn_OK"));
        EXPECT_TRUE(LoadUnitEndToEndWait([&] { return !dialog->TransferRunning(); }));
        status = dialog->stProgress->text();
        if (dialog->isVisible())
            dialog->BitBtn_Cancel->click();
    });
    page->BitBtn_UnitsLoadUnit->click();
    RunMainWindowEvents();
    EXPECT_TRUE(load.Acted());
    EXPECT_EQ(status, "Finished") << Sandbox.Ui.Texts(TMsgDlgType::Error).join('|').toStdString();
    const QString transcript = Module.Transcript().join('\n');
    EXPECT_TRUE(transcript.contains("RETR")) << transcript.toStdString();
    EXPECT_FALSE(transcript.contains("STOR"));
    EXPECT_NE(ChildNamed(UnitsNode(), QStringLiteral("Pump Station 4")), nullptr)
        << ChildTexts(UnitsNode()).join('|').toStdString();
    EXPECT_TRUE(Utf16FileText(path).contains(QStringLiteral("name=\"Pump Station 4\"")));
    SaveScreenshot(Main(), QStringLiteral("main-loaded-unit"));
}

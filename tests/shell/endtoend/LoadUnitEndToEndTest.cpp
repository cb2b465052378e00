// "Load a New Unit" from the units page against the simulated module: the load dialog, its transfer and
// the new unit in the navigator and the project file.
#include "EndToEndSupport.h"
#include "shell/support/ShellTestSupport.h"

#include "comms/gui/FormViewUnitLoad.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "comms/support/SimulatedD8Module.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewUnits.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the program's events until the condition holds or 20 s have passed; whether it holds.
bool WaitUntilIdle(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class LoadUnitEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        QByteArray file = SimulatedD8ConfigFile();
        file.replace("<val>900</val>", "<val>AU915</val>");
        file.replace("<val>en_AU</val>", "<val>AU</val>");
        Module.SetFile(SimulatedD8Module::ConfigFile, file);
        ASSERT_TRUE(Module.Start());
        // The developer settings of the sandbox aim the module ports at the simulated module.
        QFile dev(Sandbox.ProgramPath(QStringLiteral("Tessora.ini._Dev.INI")));
        ASSERT_TRUE(dev.open(QIODevice::ReadOnly));
        QByteArray text = dev.readAll();
        dev.close();
        const QByteArray ports = QStringLiteral("[Dev]\nTelnetPort=%1\nFtpPort=%2\n")
                                     .arg(Module.TelnetPort())
                                     .arg(Module.FtpPort())
                                     .toLatin1();
        if (text.contains("[Dev]"))
            text.replace("[Dev]\n", ports);
        else
            text.append("\n" + ports);
        ASSERT_TRUE(dev.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dev.write(text);
    }
    TForm_Main& Main() const { return *Sandbox.Main(); }
    TFrame_ViewConfigNavigator& Navigator() const { return *Main().Navigator(); }
    QTreeWidgetItem* ProjectNode() const { return Navigator().TreeView->topLevelItem(0); }
    QTreeWidgetItem* UnitsNode() const { return ChildNamed(ProjectNode(), QStringLiteral("Units")); }
    TFrame_ViewUnits* ShowUnitsPage() {
        Navigator().TreeView->setCurrentItem(UnitsNode());
        RunEvents();
        for (auto* frame : Main().ScrollBox_View->findChildren<TFrame_ViewUnits*>())
            if (frame->isVisible())
                return frame;
        return nullptr;
    }

    SimulatedD8Module Module;
    TProgramSandbox Sandbox;
};

TEST_F(LoadUnitEndToEnd, LoadANewUnitReadsTheModuleIntoTheProject) {
    const QString path = Sandbox.WorkPath(QStringLiteral("plant.cdb"));
    ASSERT_NE(StartWithNewProject(Sandbox, path), nullptr);
    TFrame_ViewUnits* page = ShowUnitsPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->BitBtn_UnitsLoadUnit->isEnabled());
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
        EXPECT_TRUE(WaitUntilIdle([&] { return !dialog->TransferRunning(); }));
        status = dialog->stProgress->text();
        if (dialog->isVisible())
            dialog->BitBtn_Cancel->click();
    });
    page->BitBtn_UnitsLoadUnit->click();
    RunEvents();
    EXPECT_TRUE(load.Acted());
    EXPECT_EQ(status, "Finished") << Sandbox.Ui.Texts(TMsgDlgType::Error).join('|').toStdString();
    EXPECT_NE(ChildNamed(UnitsNode(), QStringLiteral("Pump Station 4")), nullptr)
        << ChildTexts(UnitsNode()).join('|').toStdString();
    EXPECT_TRUE(Utf16FileText(path).contains(QStringLiteral("name=\"Pump Station 4\"")));
    EXPECT_TRUE(Module.Transcript().join('\n').contains("RETR"));
    SaveScreenshot(Main(), QStringLiteral("main-loaded-unit"));
}

} // namespace

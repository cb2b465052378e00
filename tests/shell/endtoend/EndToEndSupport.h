// The fixture of end-to-end tests against the simulated D8 module.
#pragma once

#include "shell/support/ModuleSteps.h"
#include "shell/support/ShellTestSupport.h"

#include "comms/support/SimulatedD8Module.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

// The program in its sandbox, its developer settings pointing at the started module's telnet and FTP ports.
class SimulatedModuleEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        // The module's radio and locale as the project's first country has them.
        Module.SetFile(SimulatedD8Module::ConfigFile, SimulatedD8ConfigFileAU());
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

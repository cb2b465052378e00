// A project of the shipped definitions whose unit "Remote" (Ethernet 127.0.0.1) is reached at a simulated
// module, over the program's PC network monitor on the in-memory tables. The settings give a short login
// time-out; the developer settings point the module ports at the simulated module.
#pragma once

#include "UnitProjectSandbox.h"
#include "common/Fixtures.h"
#include "comms/support/FakeSysfs.h"
#include "comms/support/SimulatedD8Module.h"
#include "project/ConnectionHistoryObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

class LiveWindowTest : public UnitProjectSandbox {
protected:
    static inline const QString ModulePassword = QStringLiteral("k3y-of-79");

    void SetUp() override {
        QByteArray settings = ShippedSettings();
        settings.replace("LoginTimeout=5000", "LoginTimeout=400");
        MakeSandbox(settings, QStringLiteral("Live"));
        SimulatedD8Settings module = Module.Settings();
        module.Password = ModulePassword;
        Module.SetSettings(module);
        ASSERT_TRUE(Module.Start());
        UseTelnetPort(Module.TelnetPort());
        Gateway = AddUnit(QStringLiteral("G1"), "192.168.0.10", true);
        Remote = AddUnit(QStringLiteral("Remote"), "127.0.0.1", false);
        SetRadioAddress(Remote, "10.20.0.5");
        FProject->GetXMLProject()->Save();
    }

    // The developer settings beside the program give the connections' telnet port.
    void UseTelnetPort(std::uint16_t port) const {
        QFile dev(QFileInfo(Settings->Path()).dir().filePath(QStringLiteral("Tessora.ini._Dev.INI")));
        ASSERT_TRUE(dev.open(QIODevice::WriteOnly | QIODevice::Truncate));
        WriteAll(dev, QStringLiteral("[Dev]\nTelnetPort=%1\n").arg(port).toLatin1());
    }
    TConnectionHistory& History() const { return *Remote->ConnectionHistory(); }
    QString ProjectPath() const { return FProject->GetXMLProject()->FileName(); }
    QStringList Boxes(qsizetype from = 0) const {
        QStringList texts;
        for (const auto& request : FUi.Requests().mid(from))
            texts.append(request.Text);
        return texts;
    }

    SimulatedD8Module Module;
    TFakeSysfs Sysfs;
    TUnitBase* Gateway = nullptr;
    TUnitBase* Remote = nullptr;
};

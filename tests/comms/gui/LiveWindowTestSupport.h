// A project of the shipped definitions whose unit "Remote" (Ethernet 127.0.0.1) is reached at a simulated
// module, over the program's PC network monitor on the in-memory tables. The settings give a short login
// time-out; the developer settings point the module ports at the simulated module.
#pragma once

#include "ProjectFixtures.h"
#include "UnitTestSupport.h"
#include "comms/PCNetworkTools.h"
#include "comms/PcNetTestSupport.h"
#include "comms/support/FakeSysfs.h"
#include "comms/support/SimulatedD8Module.h"
#include "definitions/QueryView.h"
#include "definitions/XMLReferenceQuery.h"
#include "platform/MemoryPcNetBackend.h"
#include "project/ConnectionHistoryObject.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

class LiveWindowTest : public ProjectTest {
protected:
    static inline const QString ModulePassword = QStringLiteral("k3y-of-79");

    void SetUp() override {
        QByteArray settings = FileBytes(QStringLiteral(TESSORA_DATA "/Tessora.INI"));
        settings.replace("LoginTimeout=5000", "LoginTimeout=400");
        Settings.emplace(settings);
        ASSERT_TRUE(Settings->Loaded);
        SimulatedD8Settings module = Module.Settings();
        module.Password = ModulePassword;
        Module.SetSettings(module);
        ASSERT_TRUE(Module.Start());
        UseTelnetPort(Module.TelnetPort());
        FProject = NewProject(QStringLiteral("Live"));
        auto* persistent = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
            QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
        Queries = AttachDefinitionQueries(FProject.get(), persistent);
        auto backend = std::make_unique<TMemoryPcNetBackend>();
        Backend = backend.get();
        Backend->Interfaces = {{1, "lo", 65536, {}}, {2, "eth0", 1500, {}}};
        Backend->Addresses = {NetAddress("127.0.0.1", "255.0.0.0", 1),
                              NetAddress("192.168.0.5", "255.255.255.0", 2)};
        Backend->Routes = {NetRoute("0.0.0.0", "0.0.0.0", "192.168.0.1", 2, 100),
                           NetRoute("192.168.0.0", "255.255.255.0", "192.168.0.5", 2, 100, 3)};
        Monitor = std::make_unique<TPCNetworkMonitorScope>(std::move(backend));
        Gateway = AddUnit(QStringLiteral("G1"), "192.168.0.10", true);
        Remote = AddUnit(QStringLiteral("Remote"), "127.0.0.1", false);
        Remote->Interfaces()->FindDeviceByID(QStringLiteral("IPRadio0"))->SetIPAddressValue(Ip("10.20.0.5"));
        Remote->Interfaces()
            ->FindDeviceByID(QStringLiteral("IPRadio0"))
            ->SetIPNetworkMaskValue(Ip("255.255.0.0"));
        FProject->GetXMLProject()->Save();
    }

    TUnitBase* AddUnit(const QString& name, const char* address, bool gateway) {
        TUnitBase* unit = FProject->Units()->AddNewUnit(QStringLiteral("D8M"));
        unit->SetUnitName(nullptr, name);
        unit->SetGatewayMode(gateway);
        unit->Interfaces()->FindDeviceByKind(NetworkDeviceEthernet, 0)->SetIPAddressValue(Ip(address));
        return unit;
    }
    // The developer settings beside the program give the connections' telnet port.
    void UseTelnetPort(std::uint16_t port) const {
        QFile dev(QFileInfo(Settings->Path()).dir().filePath(QStringLiteral("Tessora.ini._Dev.INI")));
        ASSERT_TRUE(dev.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dev.write(QStringLiteral("[Dev]\nTelnetPort=%1\n").arg(port).toLatin1());
    }
    TConnectionHistory& History() const { return *Remote->ConnectionHistory(); }
    QString ProjectPath() const { return FProject->GetXMLProject()->FileName(); }
    QStringList Boxes(qsizetype from = 0) const {
        QStringList texts;
        for (const auto& request : FUi.Requests().mid(from))
            texts.append(request.Text);
        return texts;
    }

    std::optional<TSettingsFile> Settings;
    SimulatedD8Module Module;
    TFakeSysfs Sysfs;
    std::unique_ptr<TProject> FProject;
    std::vector<std::unique_ptr<TQueryViewBase>> Queries;
    TMemoryPcNetBackend* Backend = nullptr;
    std::unique_ptr<TPCNetworkMonitorScope> Monitor;
    TUnitBase* Gateway = nullptr;
    TUnitBase* Remote = nullptr;
};

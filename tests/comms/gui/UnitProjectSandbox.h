// A project of the shipped definitions and settings with D8M units, over the program's PC network monitor
// on the in-memory tables: eth0 (index 2) 192.168.0.5/24 with a default route via 192.168.0.1. The run's
// last login is restored afterwards.
#pragma once

#include "ProjectFixtures.h"
#include "UnitTestSupport.h"
#include "comms/PCNetworkTools.h"
#include "comms/PcNetTestSupport.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "definitions/QueryView.h"
#include "definitions/XMLReferenceQuery.h"
#include "platform/MemoryPcNetBackend.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"

#include <gtest/gtest.h>

#include <optional>

// Sets up a project with its persistent queries and an in-memory PC network for tests that derive
// from it. A test calls MakeSandbox first, because AddUnit reads the project made there, and may
// then change the tables through Backend. AddUnit puts a D8M unit into the project, and Device and
// SetRadioAddress work on the interfaces of such a unit. TearDown puts back the login that
// MakeSandbox saved.
class UnitProjectSandbox : public ProjectTest {
protected:
    void TearDown() override {
        LastUserName() = SavedUser;
        LastPassword() = SavedPassword;
    }

    // The settings, the project with its persistent queries and the PC's tables.
    void MakeSandbox(const QByteArray& settingsText, const QString& projectName) {
        // Saved before the first assertion, so TearDown has the real values to put back even when
        // loading the settings fails.
        SavedUser = LastUserName();
        SavedPassword = LastPassword();
        Settings.emplace(settingsText);
        // A failure returns from MakeSandbox alone; the calling test runs on, with FProject still
        // null.
        ASSERT_TRUE(Settings->Loaded);
        FProject = NewProject(projectName);
        auto* persistent = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
            QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
        Queries = AttachDefinitionQueries(FProject.get(), persistent);
        auto backend = std::make_unique<TMemoryPcNetBackend>();
        // Taken before the move below empties the unique_ptr. Backend owns nothing and is valid
        // just as long as the monitor keeps the object.
        Backend = backend.get();
        // Index 2 ties eth0 to its address and to both routes below, so the three tables must
        // change together.
        Backend->Interfaces = {{1, "lo", 65536, {}}, {2, "eth0", 1500, {}}};
        Backend->Addresses = {NetAddress("127.0.0.1", "255.0.0.0", 1),
                              NetAddress("192.168.0.5", "255.255.255.0", 2)};
        Backend->Routes = {NetRoute("0.0.0.0", "0.0.0.0", "192.168.0.1", 2, 100),
                           NetRoute("192.168.0.0", "255.255.255.0", "192.168.0.5", 2, 100, 3)};
        Monitor = std::make_unique<TPCNetworkMonitorScope>(std::move(backend));
    }
    static QByteArray ShippedSettings() { return FileBytes(QStringLiteral(TESSORA_DATA "/Tessora.INI")); }

    TUnitBase* AddUnit(const QString& name, const char* address, bool gateway) {
        TUnitBase* unit = FProject->Units()->AddNewUnit(QStringLiteral("D8M"));
        unit->SetUnitName(nullptr, name);
        unit->SetGatewayMode(gateway);
        unit->Interfaces()->FindDeviceByKind(NetworkDeviceEthernet, 0)->SetIPAddressValue(Ip(address));
        return unit;
    }
    static TNetworkDevice* Device(TUnitBase* unit, const char* id) {
        return unit->Interfaces()->FindDeviceByID(QString::fromLatin1(id));
    }
    // The unit's radio interface on 10.20.0.0/16.
    static void SetRadioAddress(TUnitBase* unit, const char* address) {
        Device(unit, "IPRadio0")->SetIPAddressValue(Ip(address));
        Device(unit, "IPRadio0")->SetIPNetworkMaskValue(Ip("255.255.0.0"));
    }

    std::optional<TSettingsFile> Settings;
    // Members are destroyed in reverse order: the monitor first, then the queries, and after them
    // the project they were attached to.
    std::unique_ptr<TProject> FProject;
    std::vector<std::unique_ptr<TQueryViewBase>> Queries;
    TMemoryPcNetBackend* Backend = nullptr;
    std::unique_ptr<TPCNetworkMonitorScope> Monitor;

private:
    QString SavedUser;
    QString SavedPassword;
};

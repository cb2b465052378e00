// D8M units of a project made from the shipped definitions, with helpers that add their mappings.
#pragma once

#include "mappings/Mappings2Object.h"
#include "objectmodel/BaseObject.h"
#include "project/ConfigFixtures.h"
#include "project/IOsObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectFixtures.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "project/XMLConfig.h"

#include "foundation/ObjectListObject.h"

#include "common/Printers.h"

// Each test starts with its own project and reaches the mesh lists of its units through helpers
// that fix most arguments of AddMapping, so a test names only the destination, registers and name
// it cares about.
class MappingTest : public ProjectTest {
protected:
    // The clock is a static of the unit class, set before the project exists so that configuration
    // times come from FixedTime and written files can be compared byte for byte.
    MappingTest() {
        TUnitD8Base::ConfigClock = &FixedTime;
        FProject = NewProject(QStringLiteral("Mappings"));
    }
    // The project goes while the fixed clock is still in place; the static pointer is then cleared
    // so that later tests in the same process do not inherit it.
    ~MappingTest() override {
        FProject.reset();
        TUnitD8Base::ConfigClock = nullptr;
    }

    // A D8M unit of the project named so, saved into the project file.
    TUnitD8M* AddUnit(const QString& name) {
        auto* unit =
            AsUnitD8M(FProject->Units()->AddUnit(FProject->Units()->CreateUnit(QStringLiteral("D8M"))));
        unit->StoreUnitName(name);
        unit->Radio()->SetIPAddressValue(0xC0A83200 + FProject->Units()->Count()); // 192.168.50.n
        unit->SaveToProject(true, false);
        return unit;
    }
    static TMappings2& Mappings(TUnitBase& unit) { return *unit.Mappings(); }
    // The destination of a unit's radio interface, or of its Ethernet interface.
    static TIPDeviceDestination Radio(TUnitD8Base& unit) {
        return {unit.GetCaption(), unit.Radio()->GetIPAddress(), unit.Radio()->GetCaption()};
    }
    // Empty caption and device leave only the address, which makes a destination that still has to
    // be resolved.
    static TIPDeviceDestination Address(std::uint32_t address) { return {QString(), address, QString()}; }

    // The local side starts at 40001 in each write; count applies to both sides, so regRemote
    // 40201 with count 2 covers 40201 and 40202.
    static TMappingBlockWriteMesh* AddWrite(TUnitBase& unit, const TIPDeviceDestination& destination,
                                            std::int32_t regRemote, std::int32_t count,
                                            const QString& name = QStringLiteral("W"), bool ack = false) {
        return Mappings(unit).BlockWriteMeshList()->AddMapping(nullptr, false, true, destination, 0, 0, count,
                                                               regRemote, 40001, name, 1, false, false, 0,
                                                               600, ack);
    }
    // Here the remote side is fixed at register 1 and the local side varies.
    static TMappingBlockReadMesh* AddRead(TUnitBase& unit, const TIPDeviceDestination& destination,
                                          std::int32_t regLocal, std::int32_t count,
                                          const QString& name = QStringLiteral("R")) {
        return Mappings(unit).BlockReadMeshList()->AddMapping(nullptr, false, true, destination, 0, 0, count,
                                                              1, regLocal, name, 15, 0, 600);
    }
    // Each pair is local register first, remote register second, with both descriptions left
    // empty.
    static TMappingGatherScatterMesh* AddScatter(TUnitBase& unit, const TIPDeviceDestination& destination,
                                                 const QList<std::pair<int, int>>& pairs,
                                                 const QString& name = QStringLiteral("G")) {
        TIORegs regs;
        for (const auto& [local, remote] : pairs)
            regs.append(TIntegerIDFieldPair{{local, {}}, {remote, {}}});
        return Mappings(unit).GatherScatterMeshList()->AddMapping(nullptr, false, true, destination, 0, 0,
                                                                  regs, name, 1, false, false, 0, 600, false);
    }

    // The uses counted on the unit's register.
    static int Uses(TUnitBase& unit, std::int32_t registerNumber) {
        const TAddressIntegerList& uses = unit.IOs()->RegisterUses();
        // A register without uses has no entry in the list, which gives a negative index and
        // counts as 0.
        const int index = uses.IndexOfAddress(registerNumber);
        return index < 0 ? 0 : uses.TotalAt(index);
    }
    // The unit written into a new module configuration document, as the file's bytes.
    static QByteArray Write(TUnitBase& unit, std::int32_t version) {
        TXMLConfig document(nullptr);
        unit.WriteCfgContent(&document, {}, true, Format(version));
        return document.SaveToBytes();
    }

    std::unique_ptr<TProject> FProject;
};

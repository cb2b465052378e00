// The project library's program-wide registrations, held for the lifetime of one scope object.
#pragma once

#include <memory>

class TBuiltInRestrictionLists;
class TExportListRegistryTessora;
class TModuleExport;

// Registers the radio network classes, the interface route table with its routes, the neighbour RSSI
// table and the DNP3 outstation, point and list classes for the definitions, makes TProject the class
// objects find as their project, lets the broadcast group (kind 2), TUnitD8 (kind 1) and TUnitD8M (kinds 3
// and 4) serve their device kinds, registers the D8 parts (TMappingsD8, TMappingsD8M, TModbusTCPD8,
// TRS232D8, TRS485D8, TIOsD8) for the definitions, installs the unit's lookup registration class and the
// units' register access of the calculated I/O fields, fills the project model's entries of the
// definition engine's function table (the free-address search among them) and adds the classes of
// "ConfigObjs", "UnitObject", "UnitClassD8" and "ProjectObject" to the script exports; registers the
// register range list, the programming controllers and the object reference classes for the
// definitions, then builds the shared built-in range lists, the D8 register map and the expansion
// modules' register tables. The destructor frees the tables and lists and takes the hooks back; the
// export registry and the class registries go with the model's scope.
class TProjectRegistrations {
public:
    explicit TProjectRegistrations(TExportListRegistryTessora& exports);
    ~TProjectRegistrations();
    TProjectRegistrations(const TProjectRegistrations&) = delete;
    TProjectRegistrations& operator=(const TProjectRegistrations&) = delete;

private:
    std::unique_ptr<TBuiltInRestrictionLists> FRestrictionLists;
};

// TNetwork, TNetworkGroup and TNetworkList.
void AddNetworkClassExports(TModuleExport& configObjs);
// TUnit with its parent properties and published members.
void AddUnitObjectExports(TModuleExport& unitObject);
// TUnitD8Base, TUnitD8 and TUnitD8M.
void AddUnitClassD8Exports(TModuleExport& unitClassD8);
// TUnits and TProject.
void AddProjectObjectExports(TModuleExport& projectObject);

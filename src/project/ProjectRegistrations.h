// The project library's program-wide registrations, held for the lifetime of one scope object.
#pragma once

#include <memory>

class TBuiltInRestrictionLists;
class TExportListRegistryTessora;
class TModuleExport;

// Registers the radio network classes, the interface route table with its routes and the neighbour RSSI
// table for the definitions, makes TProject the class objects find as their project, lets the broadcast
// group and the D8 module classes serve their device kinds, registers the D8 parts for the definitions,
// builds the D8 register map, installs the unit's lookup registration class and the units' register access,
// fills the project model's entries of the definition engine's function table (the free-address search
// among them) and adds the classes of "ConfigObjs", "UnitObject", "UnitClassD8" and "ProjectObject" to the
// script exports; registers the register range list for the definitions and builds the shared built-in
// range lists. The destructor frees the lists and takes the hooks back; the export registry and the class
// registries go with the model's scope.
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

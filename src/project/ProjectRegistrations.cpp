#include "ProjectRegistrations.h"

#include "IOAddressingRestrictions.h"
#include "NeighbourRSSITable.h"
#include "NetworkObject.h"
#include "ProjectObject.h"
#include "UnitsObject.h"
#include "VTQDeviceDescriptionObject.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/ClassListRegistererCommon.h"
#include "definitions/ProjectModelFunctions.h"
#include "definitions/XMLReferenceClassRegistry.h"

namespace {

constexpr std::uint8_t ClassFlags = 0xF0;

void FillProjectModelFunctions(TProjectModelFunctionTable& table) {
    table.AsNetwork = [](TObject* object) -> TObjectBase* { return AsNetwork(object); };
    table.DefaultCountryCode = [](TObject* object) {
        const TProject* project = AsProject(object);
        return project ? project->GetCountryCodeDefault() : QString();
    };
    table.SetAsDefaultAction = [](TObjectBase* object) {
        if (TNetwork* network = AsNetwork(object))
            network->SetAsDefault();
    };
}

void ClearProjectModelFunctions(TProjectModelFunctionTable& table) {
    table.AsNetwork = {};
    table.DefaultCountryCode = {};
    table.SetAsDefaultAction = {};
}

} // namespace

void AddNetworkClassExports(TModuleExport& configObjs) {
    configObjs.AddClassExport(ClassFlags, TNetwork::ClassRef(), "TObjectBase");
    configObjs.AddClassExport(ClassFlags, TNetworkGroup::ClassRef(), "TObjectListBase");
    configObjs.AddClassExport(ClassFlags, TNetworkList::ClassRef(), "TObjectListBase");
}

void AddProjectObjectExports(TModuleExport& projectObject) {
    projectObject.AddClassExport(ClassFlags, TUnits::ClassRef(), "TObjectListBase");
    projectObject.AddClassExport(ClassFlags, TProject::ClassRef(), "TObjectBase");
}

TProjectRegistrations::TProjectRegistrations(TExportListRegistryTessora& exports) {
    RegisterObjectClass(TNetwork::ClassRef());
    RegisterObjectClass(TNetworkList::ClassRef());
    RegisterObjectClass(TNetworkGroup::ClassRef());
    RegisterObjectClass(TNeighbourRSSITable::ClassRef());
    TObjectBasic::SetProjectClass(&TProject::ClassRef());
    FillProjectModelFunctions(ProjectModel().Table());
    AddNetworkClassExports(exports.ConfigObjs());
    AddProjectObjectExports(exports.ProjectObject());
    RegisterReferenceClass(TIOAddressRestrictionRangeList::ClassRef());
    FRestrictionLists = std::make_unique<TBuiltInRestrictionLists>();
    BuildVTQRegisterTables();
}

TProjectRegistrations::~TProjectRegistrations() {
    ReleaseVTQRegisterTables();
    FRestrictionLists.reset();
    ClearProjectModelFunctions(ProjectModel().Table());
    TObjectBasic::SetProjectClass(nullptr);
}

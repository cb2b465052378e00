/*
 * Connects the project library's classes to program-wide registries, hooks and script export
 * lists, for as long as one TProjectRegistrations object lives. The constructor registers classes
 * and hooks, fills the script exports and then builds the shared tables; the destructor releases
 * the tables in reverse order before it clears the hooks. Helper functions turn unit getters,
 * setters and methods into script members that first check whether the instance is a unit. The
 * export registry is only filled during construction and no reference to it is kept.
 */
#include "ProjectRegistrations.h"

#include "IOAddressingRestrictions.h"
#include "InterfaceRouteObject.h"
#include "NeighbourRSSITable.h"
#include "NetworkObject.h"
#include "ProgCntrlNetOverride.h"
#include "ProgCntrlObjectRef.h"
#include "ProjectObject.h"
#include "QueryIPAddressFunctions.h"
#include "UnitClassD8.h"
#include "UnitClassD8IOs.h"
#include "UnitClassD8Parts.h"
#include "UnitObject.h"
#include "UnitsObject.h"
#include "VTQDeviceDescriptionObject.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/ClassListRegistererCommon.h"
#include "definitions/ProjectModelFunctions.h"
#include "definitions/XMLReferenceClassRegistry.h"
#include "definitions/XMLReferenceProg.h"
#include "mappings/DNP3Objects.h"
#include "mappings/ModbusTCPD8Object.h"
#include "objectmodel/CalculatedFields.h"

namespace {

// The same flags go with each class, property and method exported here.
constexpr std::uint8_t ClassFlags = 0xF0;
// The four device kinds appear twice below: the constructor gives each a class and the destructor
// takes it back. A new kind has to be added in both places.
constexpr int OlderModuleKind = 1;
constexpr int BroadcastGroupKind = 2;
constexpr int ModuleKind = 3;
constexpr int Z8UZKind = 4;

// Lets the definition engine reach project code through a table of functions. The entries capture
// nothing and check the type of the object they are given, so they hold no project alive. An entry
// added here also needs a line in ClearProjectModelFunctions.
void FillProjectModelFunctions(TProjectModelFunctionTable& table) {
    table.AsNetwork = [](TObject* object) -> TObjectBase* { return AsNetwork(object); };
    table.AsUnitD8M = [](TObject* object) -> TObjectBase* { return AsUnitD8M(object); };
    // Only a project has an answer here; a unit or another object gives empty text.
    table.DefaultCountryCode = [](TObject* object) {
        const TProject* project = AsProject(object);
        return project ? project->GetCountryCodeDefault() : QString();
    };
    table.SetAsDefaultAction = [](TObjectBase* object) {
        if (TNetwork* network = AsNetwork(object))
            network->SetAsDefault();
    };
    table.IsRadioUnit = [](TObject* object) {
        TUnitBase* unit = AsUnitBase(object);
        return unit && unit->IsRadioUnit();
    };
    table.UnitType = [](TObject* object) {
        const TUnitBase* unit = AsUnitBase(object);
        return unit ? unit->TypeName() : QString();
    };
    // The two overloads of FindFreeIPAddress get separate entries: this one works on address and
    // mask fields, the next one on plain 32-bit numbers.
    table.FindFreeIPAddress = [](TQueryViewBase* query, TFieldIPAddress* address, TFieldIPAddress* mask) {
        return FindFreeIPAddress(query, address, mask);
    };
    table.FindFreeIPAddressInNetwork = [](TQueryViewBase* query, std::uint32_t network, std::uint32_t mask) {
        return FindFreeIPAddress(query, network, mask);
    };
}

// Empties the same eight entries that FillProjectModelFunctions sets, so the table no longer leads
// into project code once the scope object is gone.
void ClearProjectModelFunctions(TProjectModelFunctionTable& table) {
    table.AsNetwork = {};
    table.AsUnitD8M = {};
    table.DefaultCountryCode = {};
    table.SetAsDefaultAction = {};
    table.IsRadioUnit = {};
    table.UnitType = {};
    table.FindFreeIPAddress = {};
    table.FindFreeIPAddressInNetwork = {};
}

// Takes the getter as a member pointer, so one function serves all the text properties. An object
// that is no unit gives a default script value, not empty text.
TScriptValue UnitText(TObject* instance, QString (TUnitBase::*read)() const) {
    const TUnitBase* unit = AsUnit(instance);
    return unit ? TScriptValue((unit->*read)()) : TScriptValue();
}

// The member pointer is captured by value because the setter is used long after this call returns.
// Writing to an object that is no unit has no effect.
TScriptSetter UnitTextSetter(void (TUnitBase::*write)(const QString&)) {
    return [write](TObject* instance, const TScriptValue& value) {
        if (TUnitBase* unit = AsUnit(instance))
            (unit->*write)(value.AsVariant().ToString());
    };
}

// A null write pointer results in an empty setter, which is how ConfigurationType is exported for
// reading only.
void AddUnitTextProperty(TClassExport& unit, const QString& name, QString (TUnitBase::*read)() const,
                         void (TUnitBase::*write)(const QString&)) {
    unit.AddPropertyExport(
        ClassFlags, name, QStringLiteral("String"),
        [read](TObject* instance) { return UnitText(instance, read); },
        write ? UnitTextSetter(write) : TScriptSetter());
}

// A member handler on a unit; Null on any other object.
TScriptHandler OnUnit(std::function<TScriptValue(TUnitBase& unit, TScriptCall& call)> run) {
    // The function is moved into the handler, which outlives this call. The instance is looked up
    // at each script call, so one handler serves all units.
    return [run = std::move(run)](TScriptCall& call) {
        TUnitBase* unit = AsUnit(call.Instance);
        return unit ? run(*unit, call) : TScriptValue();
    };
}

} // namespace

void AddNetworkClassExports(TModuleExport& configObjs) {
    // The last argument names the parent class as text: a network derives from the plain object,
    // the group and the list from the list class.
    configObjs.AddClassExport(ClassFlags, TNetwork::ClassRef(), "TObjectBase");
    configObjs.AddClassExport(ClassFlags, TNetworkGroup::ClassRef(), "TObjectListBase");
    configObjs.AddClassExport(ClassFlags, TNetworkList::ClassRef(), "TObjectListBase");
}

// Called for TUnit and again for each of the three D8 classes, so these two properties are added
// to all four exports.
void AddUnitParentProperties(TClassExport& unitClass) {
    unitClass.AddPropertyExport(ClassFlags, "ParentProject", "TUnit", [](TObject* instance) {
        const TUnitBase* unit = AsUnit(instance);
        return TScriptValue::Object(unit ? unit->GetProject() : nullptr);
    });
    // Accepts a project as well as a unit. A project answers with its own units, a unit with the
    // collection that owns it, and another object gives a null object.
    unitClass.AddPropertyExport(ClassFlags, "ParentUnits", "TUnits", [](TObject* instance) {
        if (const TProject* project = AsProject(instance))
            return TScriptValue::Object(project->Units());
        const TUnitBase* unit = AsUnit(instance);
        return TScriptValue::Object(unit ? unit->OwnerUnits() : nullptr);
    });
}

void AddUnitObjectExports(TModuleExport& unitObject) {
    TClassExport* unit = unitObject.AddClassExport(ClassFlags, TUnit::ClassRef(), "TObjectBase");
    AddUnitParentProperties(*unit);
    AddUnitTextProperty(*unit, "ConfigurationType", &TUnitBase::ConfigurationType, nullptr);
    AddUnitTextProperty(*unit, "ProductNameID", &TUnitBase::ProductNameID, &TUnitBase::SetProductNameID);
    AddUnitTextProperty(*unit, "RadioType", &TUnitBase::RadioType, &TUnitBase::SetRadioType);
    AddUnitTextProperty(*unit, "Locale", &TUnitBase::Locale, &TUnitBase::SetLocale);
    AddUnitTextProperty(*unit, "RadioNetworkID", &TUnitBase::RadioNetworkID, &TUnitBase::SetRadioNetworkID);
    // The text declares the method for scripts, and the handler has to match it in argument order
    // and result type.
    unit->AddMethodExport(
        ClassFlags, "Function RadioNetworkType :Integer;",
        OnUnit([](TUnitBase& self, TScriptCall&) { return TScriptValue(self.RadioNetworkType()); }));
    unit->AddMethodExport(
        ClassFlags, "Function RadioNetworkTypeCalculate(ProductName :String; RadioType :String) :Integer;",
        OnUnit([](TUnitBase& self, TScriptCall& call) {
            // Arguments are taken by position in the declared order: 0 is ProductName, 1 is
            // RadioType. value() gives a default for a position that is not there, so a short
            // argument list does not read past its end.
            return TScriptValue(self.RadioNetworkTypeCalculate(call.Args.value(0).AsVariant().ToString(),
                                                               call.Args.value(1).AsVariant().ToString()));
        }));
    unit->AddMethodExport(
        ClassFlags, "Function IsRadioUnit :Boolean;",
        OnUnit([](TUnitBase& self, TScriptCall&) { return TScriptValue(self.IsRadioUnit()); }));
}

void AddUnitClassD8Exports(TModuleExport& unitClassD8) {
    // TUnitD8Base names TUnit as its parent, and the other two name TUnitD8Base. The constructor
    // exports TUnit before it calls this function.
    AddUnitParentProperties(*unitClassD8.AddClassExport(ClassFlags, TUnitD8Base::ClassRef(), "TUnit"));
    AddUnitParentProperties(*unitClassD8.AddClassExport(ClassFlags, TUnitD8::ClassRef(), "TUnitD8Base"));
    AddUnitParentProperties(*unitClassD8.AddClassExport(ClassFlags, TUnitD8M::ClassRef(), "TUnitD8Base"));
}

void AddProjectObjectExports(TModuleExport& projectObject) {
    projectObject.AddClassExport(ClassFlags, TUnits::ClassRef(), "TObjectListBase");
    projectObject.AddClassExport(ClassFlags, TProject::ClassRef(), "TObjectBase");
}

namespace {

// The programming controllers with their definition classes and the object reference classes, by name.
void RegisterControllerClasses() {
    RegisterViewClass(TProgCntrlNetOverride::ClassRef(), &TXMLRefProgCntrlNetOverride::ClassRef());
    RegisterViewClass(TProgCntrlD8M::ClassRef(), &TXMLRefProgCntrlNetOverrideD8M::ClassRef());
    // The list holds addresses because an initializer list cannot hold references; each is
    // dereferenced again for the registration.
    for (const TClassRef* reference :
         {&ObjectRefs::TObjectRef::ClassRef(), &ObjectRefs::TObjectBaseRef::ClassRef(),
          &ObjectRefs::TObjectListBaseRef::ClassRef(), &ObjectRefs::TFieldDynamicRef::ClassRef(),
          &ObjectRefs::TFieldIPAddressRef::ClassRef(), &ObjectRefs::TFieldSubnetMaskRef::ClassRef()})
        RegisterBaseClass(*reference);
}

} // namespace

// Hooks and classes come first and the shared tables last. The destructor relies on this order and
// undoes the tables before the hooks.
TProjectRegistrations::TProjectRegistrations(TExportListRegistryTessora& exports) {
    RegisterObjectClass(TNetwork::ClassRef());
    RegisterObjectClass(TNetworkList::ClassRef());
    RegisterObjectClass(TNetworkGroup::ClassRef());
    RegisterObjectClass(TInterfaceRouteTable::ClassRef());
    RegisterObjectClass(TInterfaceRouteEntry::ClassRef());
    RegisterObjectClass(TNeighbourRSSITable::ClassRef());
    RegisterDNP3Classes();
    TObjectBasic::SetProjectClass(&TProject::ClassRef());
    RegisterUnitKindClass(BroadcastGroupKind, &TUnitD8BroadcastGroup::ClassRef());
    RegisterUnitKindClass(OlderModuleKind, &TUnitD8::ClassRef());
    RegisterUnitKindClass(ModuleKind, &TUnitD8M::ClassRef());
    // Two kinds share TUnitD8M, so the class of a unit alone does not tell kind 3 from kind 4.
    RegisterUnitKindClass(Z8UZKind, &TUnitD8M::ClassRef());
    for (const TClassRef* part :
         {&TMappingsD8::ClassRef(), &TMappingsD8M::ClassRef(), &TModbusTCPD8::ClassRef(),
          &TRS232D8::ClassRef(), &TRS485D8::ClassRef(), &TIOsD8::ClassRef()})
        RegisterObjectClass(*part);
    TFieldLookupRegistration::SetRegistrationClass(&TUnitFieldLookupRegistration::ClassRef());
    // The two functions take and return basic objects, so the code that calls them needs no
    // knowledge of the unit classes. An object that is no unit gives null for the I/Os and empty
    // text for the register name.
    SetUnitRegisterAccess({&TUnit::ClassRef(),
                           [](TObjectBasic* unit) -> TObjectBasic* {
                               const TUnitBase* base = AsUnitBase(unit);
                               return base ? base->IOs() : nullptr;
                           },
                           [](TObjectBasic* unit, std::int32_t registerNumber) {
                               TUnitBase* base = AsUnitBase(unit);
                               return base ? base->GetRegisterName(registerNumber) : QString();
                           }});
    FillProjectModelFunctions(ProjectModel().Table());
    // Each function fills its own module of the export registry; the registry belongs to the
    // caller.
    AddNetworkClassExports(exports.ConfigObjs());
    AddUnitObjectExports(exports.UnitObject());
    AddUnitClassD8Exports(exports.UnitClassD8());
    AddProjectObjectExports(exports.ProjectObject());
    RegisterReferenceClass(TIOAddressRestrictionRangeList::ClassRef());
    RegisterControllerClasses();
    // Held by the scope object so that the destructor can free the lists at a chosen point. The D8
    // map and then the VTQ tables are built after them.
    FRestrictionLists = std::make_unique<TBuiltInRestrictionLists>();
    BuildD8RegisterMap();
    BuildVTQRegisterTables();
}

// Releases in the opposite order to the building: VTQ tables, D8 map, range lists. Only then are
// the function table and the hooks emptied. Classes registered by RegisterObjectClass are not
// taken back here.
TProjectRegistrations::~TProjectRegistrations() {
    ReleaseVTQRegisterTables();
    ReleaseD8RegisterMap();
    // Reset by hand because the member would otherwise be freed only after the whole body, when
    // the hooks are already cleared.
    FRestrictionLists.reset();
    ClearProjectModelFunctions(ProjectModel().Table());
    // An empty value clears the unit class and both functions together.
    SetUnitRegisterAccess({});
    TFieldLookupRegistration::SetRegistrationClass(nullptr);
    // Null takes the class away from each kind set in the constructor, including both kinds served
    // by TUnitD8M.
    for (int kind : {OlderModuleKind, BroadcastGroupKind, ModuleKind, Z8UZKind})
        RegisterUnitKindClass(kind, nullptr);
    TObjectBasic::SetProjectClass(nullptr);
}

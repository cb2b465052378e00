/*
 * Builds the script-visible modules of the program and keeps the last exception for scripts to
 * inspect or raise again. HandleException stores an error in the record of the exception feature,
 * and the script functions in FeatureFunctions read, clear or raise from that same record. The
 * registry's constructor creates the modules, registers the object model's classes, fills modules
 * and finally publishes itself as the program-wide instance.
 */
#include "ClassListRegistererCommon.h"

#include "ClassListRegisterer.h"
#include "ClassListRegistererConfigQuery.h"
#include "ScriptModuleExports.h"
#include "XMLReferenceObjectManagerObject.h"
#include "foundation/Exceptions.h"
#include "objectmodel/ObjectModelClasses.h"

#include <QRandomGenerator>

T_DEFINE_CLASS(TExceptionFeatureExport, TItemExport)
T_DEFINE_CLASS(TExportListRegistryTessora, TExportListRegistry)

// ---- the exception record -----------------------------------------------------------------------------

void TScriptExceptionRecord::Record(const Exception& error) {
    FClass = &error.ClassType();
    FMessage = error.Message();
    // current_exception gives the exception only while it is being handled, so Record belongs
    // inside a catch block. Called elsewhere it stores null, and ReRaise has just the class and
    // message to work with.
    FException = std::current_exception();
}

void TScriptExceptionRecord::Clear() {
    FClass = nullptr;
    FMessage.clear();
    FException = nullptr;
}

void TScriptExceptionRecord::ReRaise() const {
    if (!FClass)
        return;
    // Rethrowing the stored exception keeps its full type and any data beyond the message. Without
    // it a new exception is built from the class and message.
    if (FException)
        std::rethrow_exception(FException);
    RaiseExceptionOfClass(*FClass, FMessage);
}

// ---- the exception feature ----------------------------------------------------------------------------

namespace {

struct TFeatureFunction {
    const char* Declaration;
    std::function<TScriptValue(TScriptExceptionRecord& record, const TScriptArgs& args)> Run;
};

// One table drives the whole feature: the constructor below makes a function export from each
// entry, so a new script function needs only a new row here.
const std::vector<TFeatureFunction>& FeatureFunctions() {
    static const std::vector<TFeatureFunction> functions{
        {"Procedure ExceptionClear;",
         [](TScriptExceptionRecord& r, const TScriptArgs&) {
             r.Clear();
             return TScriptValue();
         }},
        {"Function  ExceptionClass :TClass",
         [](TScriptExceptionRecord& r, const TScriptArgs&) {
             return TScriptValue::Class(r.ExceptionClass());
         }},
        {"Function  ExceptionMsg :String",
         [](TScriptExceptionRecord& r, const TScriptArgs&) { return TScriptValue(r.Message()); }},
        {"Procedure ExceptionReRaise",
         [](TScriptExceptionRecord& r, const TScriptArgs&) {
             // Throws when an exception is recorded, so the return below is reached only with an
             // empty record.
             r.ReRaise();
             return TScriptValue();
         }},
        {"Procedure ExceptionReRaiseMsg(msg :String)",
         [](TScriptExceptionRecord& r, const TScriptArgs& args) {
             // Raises a new exception of the recorded class, since rethrowing the stored one would
             // bring back its old message. With nothing recorded the call does nothing.
             if (r.HasException())
                 RaiseExceptionOfClass(*r.ExceptionClass(), args.value(0).AsVariant().ToString());
             return TScriptValue();
         }},
        {"Procedure ExceptionRaise(ExceptionClass :TClass; msg :String)",
         [](TScriptExceptionRecord& r, const TScriptArgs& args) {
             const TClassRef* raised = args.value(0).AsClass();
             // Needs a recorded exception even though the class comes from the script; without
             // one, or with a null class, nothing is raised.
             if (r.HasException() && raised)
                 RaiseExceptionOfClass(*raised, args.value(1).AsVariant().ToString());
             return TScriptValue();
         }},
        {"Function  ExceptionInheritsFromENoFreeIPAddress :Boolean",
         [](TScriptExceptionRecord& r, const TScriptArgs&) {
             // HasException must come first: the class pointer is null while nothing is recorded.
             return TScriptValue(r.HasException() &&
                                 r.ExceptionClass()->InheritsFrom(ENoFreeIPAddress::ClassRef()));
         }},
    };
    return functions;
}

} // namespace

TExceptionFeatureExport::TExceptionFeatureExport(TExportNode* owner, std::uint8_t flags)
    : TItemExport(owner, flags), FRecord(std::make_shared<TScriptExceptionRecord>()) {
    for (const TFeatureFunction& f : FeatureFunctions()) {
        // The handler shares ownership of the record, so every function and Record() see the same
        // state, and the record lives as long as any handler does. Run is copied, so the handler
        // does not refer to the loop variable.
        auto handler = [record = FRecord, run = f.Run](TScriptCall& call) { return run(*record, call.Args); };
        auto e = std::make_unique<TFunctionExport>(this, flags, QString::fromLatin1(f.Declaration), handler);
        Add(e.release());
    }
}

// ---- the Common module --------------------------------------------------------------------------------

namespace {

// Objects and classes count as assigned when not null, variants when their integer value is not 0:
// 5 gives true, 0 gives false. Values of any other kind give false.
bool IsAssigned(const TScriptValue& value) {
    if (value.IsObject() || value.IsClass())
        return !value.IsNull();
    if (!value.IsVariant())
        return false;
    const Variant v = value.AsVariant();
    if (v.IsEmptyOrNull())
        return false;
    // A variant that cannot be read as an integer counts as not assigned, so the script sees false
    // and not a conversion error.
    try {
        return v.ToInt64() != 0;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

TExceptionFeatureExport* AddCommonExports(TModuleExport& common) {
    constexpr std::uint8_t flags = 0xF0;
    common.AddFunctionExport(flags, "Function Assigned(p :Pointer) :Boolean;",
                             [](TScriptCall& call) { return TScriptValue(IsAssigned(call.Args.value(0))); });
    common.AddFunctionExport(flags, "Function RandomInt(range :Integer) :Integer", [](TScriptCall& call) {
        const int range = call.Args.value(0).AsVariant().ToInteger();
        // The upper bound is excluded: a range of 10 gives 0 to 9. Zero and negative ranges give 0
        // without asking the generator, which needs a positive bound.
        return TScriptValue(range > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(range)) : 0);
    });
    // AddItem takes over the feature; the returned pointer only refers to it and is valid while
    // the module keeps the item. The cast holds because the item was created with that class on
    // the next line.
    auto* feature = static_cast<TExceptionFeatureExport*>(
        common.AddItem(std::make_unique<TExceptionFeatureExport>(&common, flags)));
    const std::pair<const char*, const char*> strings[] = {
        {"CRLF", "\r\n"}, {"CRLF2", "\r\n\r\n"}, {"CRLF3", "\r\n\r\n\r\n"}};
    common.AddItem(std::make_unique<TConstantExport>(&common, flags, "CR", "Char", QStringLiteral("\r")));
    common.AddItem(std::make_unique<TConstantExport>(&common, flags, "LF", "Char", QStringLiteral("\n")));
    for (const auto& [name, text] : strings)
        common.AddItem(
            std::make_unique<TConstantExport>(&common, flags, name, "String", QString::fromLatin1(text)));
    return feature;
}

// ---- the program's registry ---------------------------------------------------------------------------

TExportListRegistryTessora::TExportListRegistryTessora()
    : FCommon(AddModule("Common", 0xFF)), FFields(AddModule("Fields", 0xF4)),
      FFieldViews(AddModule("FieldViews", 0xF1)), FConfigObjs(AddModule("ConfigObjs", 0xF8)),
      FConfigViews(AddModule("ConfigViews", 0xF2)), FConfigQuery(AddModule("ConfigQuery", 0xF8)),
      FScript(AddModule("Script", 0xF0)) {
    RegisterObjectModelClasses();
    FExceptionFeature = AddCommonExports(*FCommon);
    AddCommonClassExports(*FCommon);
    AddFieldsExports(*FFields);
    // The field editor frames of "FieldViews" and the frames and forms of "ConfigViews" come with the
    // view framework.
    AddConfigObjsExports(*FConfigObjs);
    AddConfigViewsExports(*FConfigViews);
    // Hands over functions, not the roots themselves, because the registry may be built before any
    // definition document is loaded. Each call then gets the current root, or nullptr while there
    // is none.
    AddConfigQueryExports(
        *FConfigQuery, [] { return static_cast<TXMLReferenceBase*>(GetViewDefinitions()); },
        [] { return static_cast<TXMLReferenceBase*>(GetObjectDefinitions()); });
    // The project library's registration scope adds TUnits, TProject, TNetwork, TNetworkGroup and
    // TNetworkList; TUnit, TUnitD8Base, TUnitD8 and TUnitD8M come with the unit classes.
    FUnitObject = AddModule("UnitObject", 0xFF);
    FUnitClassD8 = AddModule("UnitClassD8", 0xFF);
    FProjectObject = AddModule("ProjectObject", 0xFF);
    FNetworkObject = AddModule("NetworkObject", 0xFF);
    AddNetworkObjectExports(*FNetworkObject);
    // Comes last so that Instance() does not show a half-filled registry. If an earlier step
    // throws, the destructor does not run, and no pointer to the failed object stays behind.
    SetInstance(this);
}

TExportListRegistryTessora::~TExportListRegistryTessora() {
    // Clears the instance only if it is still this one, so a registry published later stays in
    // place.
    if (Instance() == this)
        SetInstance(nullptr);
}

// Each call replaces the previous record, so scripts see only the latest error. Calling it from
// the catch block lets the record keep the original exception for ReRaise.
void TExportListRegistryTessora::HandleException(const Exception& error) {
    FExceptionFeature->Record().Record(error);
}

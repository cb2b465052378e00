/*
 * Wires the model library together for as long as one scope object lives. The constructor enters
 * the definition classes in the reference class registry, creates the two owned registries and
 * installs the hook that gives an XML document its object manager. The destructor first takes away
 * the hooks and the project function table, then clears the script engine's global unit, and drops
 * the registries last. Much of this is program-wide state, so two such objects must not overlap:
 * the end of one would clear what the other uses.
 */
#include "ModelRegistrations.h"

#include "ProjectModelFunctions.h"
#include "ScriptEngine.h"
#include "XMLRefUnitMonitorCommForm.h"
#include "XMLReferenceClassRegistry.h"
#include "XMLReferenceField.h"
#include "XMLReferenceFrameView.h"
#include "XMLReferenceObjectManagerObject.h"
#include "XMLReferenceScriptInterface.h"
#include "XMLReferenceValueObject.h"
#include "foundation/XMLBase.h"
#include "objectmodel/ObjectModelClasses.h"

namespace {

// The definition tree's own definition classes named by "RefClass".
void RegisterDefinitionTreeClasses() {
    RegisterReferenceClass(TXMLReferenceBase::ClassRef());
    RegisterReferenceClass(TXMLReferenceConstantString::ClassRef());
    RegisterReferenceClass(TXMLReferenceConstantInteger::ClassRef());
    RegisterReferenceClass(TXMLReferenceConstantCSV::ClassRef());
    RegisterReferenceClass(TXMLReferenceConstantCSVData::ClassRef());
}

// The object and field definitions' classes named by "RefClass".
void RegisterObjectDefinitionClasses() {
    RegisterReferenceClass(TXMLReferenceTFieldID::ClassRef());
}

// The view definitions' classes named by "RefClass". Still to come: TXMLRefControlBitBtn (its button frame,
// view framework).
void RegisterViewDefinitionClasses() {
    RegisterReferenceClass(TXMLReferenceFrameViewTableManager::ClassRef());
    RegisterReferenceClass(TXMLRefUnitMonitorCommForm::ClassRef());
}

} // namespace

TModelRegistrations::TModelRegistrations() {
    RegisterDefinitionTreeClasses();
    RegisterObjectDefinitionClasses();
    RegisterViewDefinitionClasses();
    FClassRegistries = std::make_unique<TClassRegistries>();
    FScriptExports = std::make_unique<TExportListRegistryTessora>();
    TXMLBase::SetReferenceManagerFactory([](TXMLBase& document) -> std::unique_ptr<TObject> {
        return TXMLReferenceObjectManager::Create(&document, &document);
    });
}

TModelRegistrations::~TModelRegistrations() {
    TXMLBase::SetReferenceManagerFactory({});
    TScriptInterface::ResetHooks();
    ResetObjectModelHooks();
    ProjectModel().Reset();
    TScriptEngine::GlobalUnit().Clear();
    // Reset by hand, because members are otherwise destroyed after this body, which would be after
    // FreeReferenceClassRegistry.
    FScriptExports.reset();
    FClassRegistries.reset();
    FreeReferenceClassRegistry();
}

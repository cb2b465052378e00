#include "ModelRegistrations.h"

#include "ScriptEngine.h"
#include "XMLReferenceClassRegistry.h"
#include "XMLReferenceField.h"
#include "XMLReferenceObjectManagerObject.h"
#include "XMLReferenceScriptInterface.h"
#include "XMLReferenceValueObject.h"
#include "foundation/XMLBase.h"

// Still to come in this scope, with the issue that brings each: the query lists that the GUI view
// definitions and "IDRefType" build from their "ObjQueries" (object queries); TFieldID registered with
// TXMLReferenceTFieldID as its definition class (text fields).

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

} // namespace

TModelRegistrations::TModelRegistrations() {
    RegisterDefinitionTreeClasses();
    RegisterObjectDefinitionClasses();
    FClassRegistries = std::make_unique<TClassRegistries>();
    FScriptExports = std::make_unique<TExportListRegistryTessora>();
    TXMLBase::SetReferenceManagerFactory([](TXMLBase& document) -> std::unique_ptr<TObject> {
        return TXMLReferenceObjectManager::Create(&document, &document);
    });
}

TModelRegistrations::~TModelRegistrations() {
    TXMLBase::SetReferenceManagerFactory({});
    TScriptInterface::ResetHooks();
    TScriptEngine::GlobalUnit().Clear();
    FScriptExports.reset();
    FClassRegistries.reset();
    FreeReferenceClassRegistry();
}

#include "ModelRegistrations.h"

#include "ScriptEngine.h"
#include "XMLReferenceClassRegistry.h"
#include "XMLReferenceObjectManagerObject.h"
#include "XMLReferenceScriptInterface.h"
#include "XMLReferenceValueObject.h"
#include "foundation/XMLBase.h"

namespace {

// The definition tree's own definition classes named by "RefClass".
void RegisterDefinitionTreeClasses() {
    RegisterReferenceClass(TXMLReferenceBase::ClassRef());
    RegisterReferenceClass(TXMLReferenceConstantString::ClassRef());
    RegisterReferenceClass(TXMLReferenceConstantInteger::ClassRef());
    RegisterReferenceClass(TXMLReferenceConstantCSV::ClassRef());
    RegisterReferenceClass(TXMLReferenceConstantCSVData::ClassRef());
}

} // namespace

TModelRegistrations::TModelRegistrations() {
    RegisterDefinitionTreeClasses();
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

#include "ApplicationContext.h"

#include "TessoraAppEncryptedFileStream.h"
#include "XMLReferenceClassRegistry.h"
#include "XMLReferenceField.h"
#include "XMLReferenceObjectManagerObject.h"
#include "XMLReferenceValueObject.h"
#include "foundation/EncryptedFileStream.h"
#include "foundation/XMLBase.h"
#include "platform/Exception.h"

// Start-up sections still to come, with the layer that brings each:
// - object queries: the "ObjQueries" query lists of the GUI view definitions and of "IDRefType";
// - text fields: TFieldID registered with TXMLReferenceTFieldID as its definition class;
// - view definitions: RegisterReferenceClass(TXMLReferenceFrameViewTableManager, TXMLRefControlBitBtn);
// - view framework: RegisterReferenceClass(TXMLRefProjectTreeView), its field-view and view class pairs
//   (scaling input/output frames, radio network edit form, first DNP3 frame, DNP3 scaling forms);
// - script exports: the built-in object, view, field, field-view and base classes that the script export
//   registry registers into the class registries, and the modules other than "Common";
// - project model: the register range lists, one instance of each.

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

bool& ContextExists() {
    static bool exists = false;
    return exists;
}

} // namespace

TApplicationContext::TApplicationContext() {
    if (ContextExists())
        throw Exception("The application context exists already");
    RegisterEncryptedFileStreamClasses();
    RegisterAppEncryptedFileStreamClass();
    RegisterDefinitionTreeClasses();
    RegisterObjectDefinitionClasses();
    FClassRegistries = std::make_unique<TClassRegistries>();
    FScriptExports = std::make_unique<TExportListRegistryTessora>();
    TXMLBase::SetReferenceManagerFactory([](TXMLBase& document) -> std::unique_ptr<TObject> {
        return TXMLReferenceObjectManager::Create(&document, &document);
    });
    ContextExists() = true;
}

TApplicationContext::~TApplicationContext() {
    TXMLBase::SetReferenceManagerFactory({});
    FScriptExports.reset();
    FClassRegistries.reset();
    FreeReferenceClassRegistry();
    ContextExists() = false;
}

bool TApplicationContext::Exists() {
    return ContextExists();
}

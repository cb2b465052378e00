/*
 * Keeps five program-wide class registries and weakly held links to the definition documents.
 * Registrations pass through RegisterInto and lookups through FindIn or FindInfoIn, each picking
 * its registry by kind. A TClassRegistries scope must exist before base, field, object or view
 * classes are registered, while lookups work at any time and simply find nothing.
 * GetObjectDefinitions and GetViewDefinitions resolve their document afresh on each call.
 */
#include "ClassListRegisterer.h"

#include "XMLReferenceBaseObject.h"
#include "XMLReferenceObjectManagerObject.h"
#include "foundation/XMLBase.h"
#include "platform/Exception.h"

#include <array>

namespace {

// The values index the registry array, and rkCount must stay last because it gives the size.
// Reordering them changes which class wins when one name is in several registries.
enum TRegistryKind { rkField, rkFieldView, rkObject, rkView, rkBase, rkCount };

// Search order of FindRegisteredClass.
std::array<std::unique_ptr<TClassListRegistry>, rkCount>& Registries() {
    // Created on the first call, so registrations do not depend on the order in which other static
    // objects are set up.
    static std::array<std::unique_ptr<TClassListRegistry>, rkCount> registries;
    return registries;
}

void RegisterInto(TRegistryKind kind, const TClassRef& classRef, const TClassRef* dataClass) {
    // Checked before the registry is touched, so a refused data class leaves no entry and creates
    // no field-view registry.
    if (dataClass)
        CheckDefinitionClassCreatable(*dataClass);
    auto& registry = Registries()[kind];
    // Only field views create their registry on demand; for the other kinds a missing registry is
    // an error, raised below.
    if (!registry && kind == rkFieldView)
        registry = std::make_unique<TClassListRegistry>();
    if (!registry)
        throw Exception("Class registry not created: cannot register '" + classRef.ClassName() + "'");
    registry->Register(&classRef, dataClass);
}

const TClassRefInfo* FindInfoIn(TRegistryKind kind, const QString& name) {
    auto& registry = Registries()[kind];
    // A registry that does not exist counts as one without the name: the result is nullptr, not an
    // exception.
    return registry ? registry->FindInfo(name) : nullptr;
}

const TClassRef* FindIn(TRegistryKind kind, const QString& name) {
    auto& registry = Registries()[kind];
    return registry ? registry->FindClass(name) : nullptr;
}

// A document of the application definitions, checked for life before each use.
struct TDefinitionDocument {
    TObjectRef Document;

    TXMLReferenceObjectManager* Root() const {
        // The cast relies on SetApplicationDefinitionDocuments being the one place that fills the
        // reference, and with a TXMLBase. A reference manager of another class gives nullptr, as a
        // missing document does.
        const auto* document = static_cast<const TXMLBase*>(Document.Get());
        return document ? dynamic_cast<TXMLReferenceObjectManager*>(document->ReferenceManager()) : nullptr;
    }
};

TDefinitionDocument& ObjectDefinitionDocument() {
    static TDefinitionDocument document;
    return document;
}

TDefinitionDocument& ViewDefinitionDocument() {
    static TDefinitionDocument document;
    return document;
}

} // namespace

TClassRegistries::TClassRegistries() {
    // rkFieldView is left out, so field-view classes registered before this scope began are kept.
    for (const TRegistryKind kind : {rkBase, rkField, rkObject, rkView})
        Registries()[kind] = std::make_unique<TClassListRegistry>();
}

TClassRegistries::~TClassRegistries() {
    for (auto& registry : Registries())
        registry.reset();
    // The document holders are static and outlast this scope, so their references are cleared
    // here.
    SetApplicationDefinitionDocuments(nullptr, nullptr);
}

void RegisterBaseClass(const TClassRef& c, const TClassRef* d) {
    RegisterInto(rkBase, c, d);
}
void RegisterFieldClass(const TClassRef& c, const TClassRef* d) {
    RegisterInto(rkField, c, d);
}
void RegisterObjectClass(const TClassRef& c, const TClassRef* d) {
    RegisterInto(rkObject, c, d);
}
void RegisterFieldViewClass(const TClassRef& c, const TClassRef* d) {
    RegisterInto(rkFieldView, c, d);
}
void RegisterViewClass(const TClassRef& c, const TClassRef* d) {
    RegisterInto(rkView, c, d);
}

const TClassRef* FindBaseClass(const QString& name) {
    return FindIn(rkBase, name);
}
const TClassRef* FindFieldClass(const QString& name) {
    return FindIn(rkField, name);
}
const TClassRef* FindObjectClass(const QString& name) {
    return FindIn(rkObject, name);
}
const TClassRef* FindFieldViewClass(const QString& name) {
    return FindIn(rkFieldView, name);
}
const TClassRef* FindViewClass(const QString& name) {
    return FindIn(rkView, name);
}

const TClassRefInfo* FindBaseClassInfo(const QString& name) {
    return FindInfoIn(rkBase, name);
}
const TClassRefInfo* FindFieldClassInfo(const QString& name) {
    return FindInfoIn(rkField, name);
}
const TClassRefInfo* FindObjectClassInfo(const QString& name) {
    return FindInfoIn(rkObject, name);
}
const TClassRefInfo* FindFieldViewClassInfo(const QString& name) {
    return FindInfoIn(rkFieldView, name);
}
const TClassRefInfo* FindViewClassInfo(const QString& name) {
    return FindInfoIn(rkView, name);
}

const TClassRef* FindRegisteredClass(const QString& name) {
    const TClassRefInfo* info = FindRegisteredClassInfo(name);
    return info ? info->ClassRef : nullptr;
}

const TClassRefInfo* FindRegisteredClassInfo(const QString& name) {
    // The first hit ends the search: a name registered as both a field and a view yields the field
    // entry, because rkField is 0.
    for (int kind = 0; kind < rkCount; ++kind)
        if (const TClassRefInfo* info = FindInfoIn(TRegistryKind(kind), name))
            return info;
    return nullptr;
}

// Both references are replaced in each call, so passing nullptr for one drops that document even
// if it is still loaded.
void SetApplicationDefinitionDocuments(TXMLBase* objects, TXMLBase* views) {
    ObjectDefinitionDocument().Document = TObjectRef(objects);
    ViewDefinitionDocument().Document = TObjectRef(views);
}

TXMLReferenceObjectManager* GetObjectDefinitions() {
    return ObjectDefinitionDocument().Root();
}

TXMLReferenceObjectManager* GetViewDefinitions() {
    return ViewDefinitionDocument().Root();
}

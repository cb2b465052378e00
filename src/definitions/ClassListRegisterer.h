// The class registries behind "Type", their register and find routines, and the definition documents.
#pragma once

#include "ClassListRegistry.h"

class TXMLBase;
class TXMLReferenceObjectManager;

// The program-wide class registries. A TClassRegistries scope creates the base, field, object and view
// class registries and frees all five when it ends; the field-view class registry is created by its first
// registration. Registering into a registry that does not exist raises, and so does a data class that is a
// definition class the factory cannot create.
class TClassRegistries {
public:
    TClassRegistries();
    ~TClassRegistries();
    TClassRegistries(const TClassRegistries&) = delete;
    TClassRegistries& operator=(const TClassRegistries&) = delete;
};

void RegisterBaseClass(const TClassRef& classRef, const TClassRef* dataClass = nullptr);
void RegisterFieldClass(const TClassRef& classRef, const TClassRef* dataClass = nullptr);
void RegisterObjectClass(const TClassRef& classRef, const TClassRef* dataClass = nullptr);
void RegisterFieldViewClass(const TClassRef& classRef, const TClassRef* dataClass = nullptr);
void RegisterViewClass(const TClassRef& classRef, const TClassRef* dataClass = nullptr);

const TClassRef* FindBaseClass(const QString& name);
const TClassRef* FindFieldClass(const QString& name);
const TClassRef* FindObjectClass(const QString& name);
const TClassRef* FindFieldViewClass(const QString& name);
const TClassRef* FindViewClass(const QString& name);

const TClassRefInfo* FindBaseClassInfo(const QString& name);
const TClassRefInfo* FindFieldClassInfo(const QString& name);
const TClassRefInfo* FindObjectClassInfo(const QString& name);
const TClassRefInfo* FindFieldViewClassInfo(const QString& name);
const TClassRefInfo* FindViewClassInfo(const QString& name);

// Searches the field, field-view, object, view and base class registries in this order.
const TClassRef* FindRegisteredClass(const QString& name);
const TClassRefInfo* FindRegisteredClassInfo(const QString& name);

// The documents that hold the running program's object and view definitions (one document in the normal
// mode); their holder names them after loading and passes nullptr when it lets them go.
void SetApplicationDefinitionDocuments(TXMLBase* objects, TXMLBase* views);
// The definition tree roots of those documents; nullptr while a document is not loaded or no longer
// exists.
TXMLReferenceObjectManager* GetObjectDefinitions();
TXMLReferenceObjectManager* GetViewDefinitions();

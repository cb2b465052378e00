/*
 * Enters the object model's classes in the registries for views, fields, base classes and object
 * classes, and sets the model's replaceable hooks back to empty. Neither function keeps state of
 * its own; both work on registries and hooks held elsewhere. Code that looks a class up in a
 * registry depends on the registration having run first.
 */
#include "ObjectModelClasses.h"

#include "AddressFields.h"
#include "BooleanField.h"
#include "CalculatedFields.h"
#include "DateField.h"
#include "EnumFields.h"
#include "FieldListDynamic.h"
#include "FieldLookupManager.h"
#include "FloatFields.h"
#include "IntegerFields.h"
#include "MACAddressField.h"
#include "ProgrammingController.h"
#include "TextFields.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/QueryConfigObjList.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceProg.h"

void RegisterObjectModelClasses() {
    RegisterViewClass(TConfigObjListQuery::ClassRef());
    // The second argument pairs the class with the definition class that describes it.
    RegisterViewClass(TProgrammingController::ClassRef(), &TXMLRefProgCntrl::ClassRef());
    RegisterFieldClass(TFieldDate::ClassRef());
    RegisterFieldClass(TFieldIPAddress::ClassRef());
    RegisterFieldClass(TFieldIPAddressMask::ClassRef());
    RegisterFieldClass(TFieldIPAddressID::ClassRef());
    RegisterFieldClass(TFieldInteger::ClassRef());
    RegisterFieldClass(TFieldIntegerID::ClassRef());
    RegisterFieldClass(TFieldIntegerHashID::ClassRef());
    RegisterFieldClass(TFieldEnum::ClassRef());
    RegisterFieldClass(TFieldEnumVariant::ClassRef());
    RegisterFieldClass(TFieldByte::ClassRef());
    RegisterFieldClass(TFieldDouble::ClassRef());
    RegisterFieldClass(TFieldSingle::ClassRef());
    RegisterFieldClass(TFieldExtended::ClassRef());
    RegisterFieldClass(TFieldBoolean::ClassRef());
    RegisterFieldClass(TFieldString::ClassRef());
    RegisterFieldClass(TFieldAnsiString::ClassRef());
    // The paired definition class matters to TObjectListBase::UniqueIDs, which casts the field's
    // definition to it without a check.
    RegisterFieldClass(TFieldID::ClassRef(), &TXMLReferenceTFieldID::ClassRef());
    RegisterFieldClass(TFieldIDReference::ClassRef());
    RegisterFieldClass(TFieldMACAddress::ClassRef());
    RegisterFieldClass(TFieldIOName::ClassRef());
    RegisterFieldClass(TFieldIODNP3Index::ClassRef());
    RegisterBaseClass(TObjectBasic::ClassRef());
    RegisterObjectClass(TObjectBase::ClassRef());
    RegisterObjectClass(TObjectListBase::ClassRef());
    RegisterBaseClass(TFieldDynamic::ClassRef());
    RegisterBaseClass(TFieldListDynamic::ClassRef());
}

void ResetObjectModelHooks() {
    // Null takes back whatever class was set before, so nothing set here still refers to it
    // afterwards.
    TObjectBasic::SetProjectClass(nullptr);
    for (const TDefaultFrameKind kind :
         {TDefaultFrameKind::String, TDefaultFrameKind::CheckBox, TDefaultFrameKind::SpinEdit})
        SetDefaultFrameViewClass(kind, nullptr);
    // The empty braces pass a default-constructed value, which replaces the access set earlier.
    SetUnitRegisterAccess({});
    SetTreeViewDefinitionsAdder({});
    SetLookupQueryContext(nullptr);
    TFieldLookupRegistration::SetRegistrationClass(nullptr);
}

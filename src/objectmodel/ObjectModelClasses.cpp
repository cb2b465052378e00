#include "ObjectModelClasses.h"

#include "BooleanField.h"
#include "FieldListDynamic.h"
#include "IntegerFields.h"
#include "ProgrammingController.h"
#include "TextFields.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceProg.h"

// Still to come, each with the issue that builds it: the field classes TFieldDate, TFieldIPAddress,
// TFieldIPAddressMask and TFieldIPAddressID before TFieldInteger; TFieldEnum and TFieldEnumVariant before
// TFieldByte; TFieldDouble, TFieldSingle and TFieldExtended before TFieldBoolean; TFieldMACAddress,
// TFieldIOName and TFieldIODNP3Index after the text kinds; the object class TObjectListBase after
// TObjectBase.
void RegisterObjectModelClasses() {
    RegisterViewClass(TProgrammingController::ClassRef(), &TXMLRefProgCntrl::ClassRef());
    RegisterFieldClass(TFieldInteger::ClassRef());
    RegisterFieldClass(TFieldIntegerID::ClassRef());
    RegisterFieldClass(TFieldIntegerHashID::ClassRef());
    RegisterFieldClass(TFieldByte::ClassRef());
    RegisterFieldClass(TFieldBoolean::ClassRef());
    RegisterFieldClass(TFieldString::ClassRef());
    RegisterFieldClass(TFieldAnsiString::ClassRef());
    RegisterFieldClass(TFieldID::ClassRef(), &TXMLReferenceTFieldID::ClassRef());
    RegisterFieldClass(TFieldIDReference::ClassRef());
    RegisterBaseClass(TObjectBasic::ClassRef());
    RegisterObjectClass(TObjectBase::ClassRef());
    RegisterBaseClass(TFieldDynamic::ClassRef());
    RegisterBaseClass(TFieldListDynamic::ClassRef());
}

void ResetObjectModelHooks() {
    TObjectBasic::SetProjectClass(nullptr);
    for (const TDefaultFrameKind kind :
         {TDefaultFrameKind::String, TDefaultFrameKind::CheckBox, TDefaultFrameKind::SpinEdit})
        SetDefaultFrameViewClass(kind, nullptr);
}

#include "ObjectModelClasses.h"

#include "TextFields.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLReferenceField.h"

// Still to come, each with the issue that builds it: the field classes TFieldDate, TFieldIPAddress,
// TFieldIPAddressMask, TFieldIPAddressID, TFieldInteger, TFieldIntegerID, TFieldIntegerHashID, TFieldEnum,
// TFieldEnumVariant, TFieldByte, TFieldDouble, TFieldSingle, TFieldExtended and TFieldBoolean before the
// text kinds, TFieldMACAddress, TFieldIOName and TFieldIODNP3Index after them; the object class
// TObjectListBase after TObjectBase; the base class TFieldListDynamic after TFieldDynamic.
void RegisterObjectModelClasses() {
    RegisterFieldClass(TFieldString::ClassRef());
    RegisterFieldClass(TFieldAnsiString::ClassRef());
    RegisterFieldClass(TFieldID::ClassRef(), &TXMLReferenceTFieldID::ClassRef());
    RegisterFieldClass(TFieldIDReference::ClassRef());
    RegisterBaseClass(TObjectBasic::ClassRef());
    RegisterObjectClass(TObjectBase::ClassRef());
    RegisterBaseClass(TFieldDynamic::ClassRef());
}

void ResetObjectModelHooks() {
    TObjectBasic::SetProjectClass(nullptr);
    for (const TDefaultFrameKind kind :
         {TDefaultFrameKind::String, TDefaultFrameKind::CheckBox, TDefaultFrameKind::SpinEdit})
        SetDefaultFrameViewClass(kind, nullptr);
}

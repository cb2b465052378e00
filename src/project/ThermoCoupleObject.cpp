/*
 * Holds the type, polarity and error value of a thermocouple input as three integer fields that
 * know their places in the project file and in the module file. CreateWithParent sets the object's
 * own place first and then creates the fields through one helper. Changes come in two ways: SetAll
 * sets all three and commits the object once, while the single setters commit just their field.
 */
#include "ThermoCoupleObject.h"

#include "UnitObject.h"
#include "definitions/ClassListRegisterer.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"

T_DEFINE_OBJECT_CLASS(TThermoCoupleDevice, TObjectBase)

namespace {

constexpr std::int32_t ErrorValueFormat = 257;

// A field written as the module item of the same name as its project element.
TFieldInteger* AddItemField(TFieldListDynamic& fields, const char* name, const char* tag,
                            std::int32_t maximum, std::int32_t defaultValue, TFieldInteger*& reference) {
    auto field = TFieldDynamic::BuildNamed<TFieldInteger>(&fields, QString::fromLatin1(name));
    field->SetXMLDBTag(QString::fromLatin1(tag));
    field->SetCfgItem(QStringLiteral("item"), QStringLiteral("name"), QString::fromLatin1(tag));
    field->SetRange(0, maximum, defaultValue);
    // SetRange has to come first, because it supplies the default that is applied here.
    field->ResetToDefault();
    fields.AddField(field, reference);
    return reference;
}

} // namespace

void TThermoCoupleDevice::CreateWithParent(TObject* parent) {
    TObjectBase::CreateWithParent(parent);
    SetName(QStringLiteral("Thermocouple"));
    SetXMLDBTag(QStringLiteral("Thermocouple"));
    SetDBParentPath({{QStringLiteral("IOs"), {}, {}}});
    SetCfgItem(QStringLiteral("group"), QStringLiteral("name"), QStringLiteral("IO"));
    SetFieldsAsItems(true);
    SetFrameViewClass(FindRegisteredClass(QStringLiteral("TFrame_ViewUnitThermocouple")));
    SetFormViewClass(FindRegisteredClass(QStringLiteral("TForm_ViewUnitThermocoupleEdit")));
    CreateFields();
}

void TThermoCoupleDevice::CreateFields() {
    TFieldListDynamic& fields = *FieldList();
    AddItemField(fields, "TC_Type", "T_C_Type", 3, 0, FType);
    // Polarity starts at 1, which the header lists as Reverse; the other two fields start at 0.
    AddItemField(fields, "TC_Polarity", "T_C_Polarity", 1, 1, FPolarity);
    AddItemField(fields, "TC_ErrorValue", "T_C_Error_Value", 65535, 0, FErrorValue);
    // Only the error value gets version limits, one for the module file and one for the project
    // file; type and polarity are left without.
    FErrorValue->SetCfgVersions(ErrorValueFormat, -1);
    FErrorValue->SetDBVersions(QStringLiteral("1.7.0.170"), {});
}

std::int32_t TThermoCoupleDevice::GetType() const {
    // An instance that fails the test, or one whose field is not created yet, answers 0. For
    // polarity that differs from the field's default of 1.
    return IsValidInstance(this) && FType ? FType->GetAsInteger() : 0;
}

std::int32_t TThermoCoupleDevice::GetPolarity() const {
    return IsValidInstance(this) && FPolarity ? FPolarity->GetAsInteger() : 0;
}

std::int32_t TThermoCoupleDevice::GetErrorValue() const {
    return FErrorValue->GetAsInteger();
}

TUnitBase* TThermoCoupleDevice::GetUnit() const {
    return AsUnitBase(Parent());
}

void TThermoCoupleDevice::SetAll(TObject* dialog, std::int32_t type, std::int32_t errorValue,
                                 std::int32_t polarity) {
    // When a test fails nothing is set or committed, and the caller is not told.
    if (!IsValidInstance(this) || !FType || !FPolarity)
        return;
    FType->SetAsInteger(type);
    FPolarity->SetAsInteger(polarity);
    FErrorValue->SetAsInteger(errorValue);
    // One commit after all three values keeps views from being told about a half-changed set.
    CommitChangesEx(true, true, dialog, true);
}

void TThermoCoupleDevice::SetField(TFieldInteger* field, TObject* control, std::int32_t value) {
    // The value must be in the field before the commit, which passes on the control that made the
    // change.
    field->SetAsInteger(value);
    field->CommitChange(control);
}

void TThermoCoupleDevice::SetType(TObject* control, std::int32_t value) {
    SetField(FType, control, value);
}

void TThermoCoupleDevice::SetPolarity(TObject* control, std::int32_t value) {
    SetField(FPolarity, control, value);
}

void TThermoCoupleDevice::SetErrorValue(TObject* control, std::int32_t value) {
    SetField(FErrorValue, control, value);
}

TThermoCoupleDevice* AsThermoCoupleDevice(TObject* object) {
    return AsClassOrNull<TThermoCoupleDevice>(object);
}

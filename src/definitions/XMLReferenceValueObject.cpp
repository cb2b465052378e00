/*
 * Turns the XML elements of named values into typed C++ values. Creating a value runs the base
 * creation and then the virtual ReadValue, which the string and integer constants override; the
 * two comma-separated kinds build on the string version and parse its result further. The list
 * classes set the item element name and default item class, and creating a list fills its items
 * with LoadNamedItems.
 */
#include "XMLReferenceValueObject.h"

#include "foundation/Utilities.h"
#include "platform/SysUtils.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceValue, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceConstant, TXMLReferenceValue)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceConstantString, TXMLReferenceConstant)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceConstantInteger, TXMLReferenceConstant)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceConstantCSV, TXMLReferenceConstantString)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceConstantCSVData, TXMLReferenceConstantString)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceVariable, TXMLReferenceValue)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceValueList, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceConstantList, TXMLReferenceValueList)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceVariableList, TXMLReferenceValueList)

void TXMLReferenceValue::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    // The virtual call picks the reader of the object's own class, so a new kind of value needs to
    // override only ReadValue and not Create.
    ReadValue();
}

// Classes without a reader of their own, such as TXMLReferenceVariable, end up here and take
// nothing from the element.
void TXMLReferenceValue::ReadValue() {}

void TXMLReferenceConstantString::ReadValue() {
    FValue = NodeValueText(FNode);
}

void TXMLReferenceConstantInteger::ReadValue() {
    if (!FNode) {
        // FValue stays 0 here, so only IsValid tells a missing element from an element that holds
        // 0.
        FErrorText = QStringLiteral("No XML Node");
        return;
    }
    FValue = StrToInt(NodeValueText(FNode));
}

void TXMLReferenceConstantCSV::ReadValue() {
    // This must come first because the split works on FValue; Value() goes on returning the whole,
    // unsplit text.
    TXMLReferenceConstantString::ReadValue();
    FValues = SplitCommaSeparated(FValue);
    TrimStrings(FValues);
}

void TXMLReferenceConstantCSVData::ReadValue() {
    TXMLReferenceConstantString::ReadValue();
    FRows = ParseCSVText(FValue, QLatin1Char(','), QLatin1Char('"'));
}

void TXMLReferenceValueList::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLReferenceConstantList::SetItemElementName() {
    FItemElementName = QStringLiteral("Const");
    FItemClass = &TXMLReferenceConstant::ClassRef();
}

void TXMLReferenceVariableList::SetItemElementName() {
    FItemElementName = QStringLiteral("Var");
    FItemClass = &TXMLReferenceVariable::ClassRef();
}

TXMLReferenceConstantString* AsConstantString(TObject* object) {
    return dynamic_cast<TXMLReferenceConstantString*>(object);
}

TXMLReferenceConstantInteger* AsConstantInteger(TObject* object) {
    return dynamic_cast<TXMLReferenceConstantInteger*>(object);
}

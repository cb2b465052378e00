// The named constants and variables of a definition and their lists.
#pragma once

#include "XMLReferenceBaseObject.h"

// A named value of a definition (its "ID"); ReadValue runs at the end of the constructor.
class TXMLReferenceValue : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLReferenceValue)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    virtual void ReadValue();
};

class TXMLReferenceConstant : public TXMLReferenceValue {
    T_DECLARE_CLASS(TXMLReferenceConstant)
public:
    using TXMLReferenceValue::TXMLReferenceValue;
    const QString& ErrorText() const { return FErrorText; }
    bool IsValid() const { return FErrorText.isEmpty(); }

protected:
    QString FErrorText;
};

// The element's value; empty without element.
class TXMLReferenceConstantString : public TXMLReferenceConstant {
    T_DECLARE_CLASS(TXMLReferenceConstantString)
public:
    using TXMLReferenceConstant::TXMLReferenceConstant;
    void ReadValue() override;
    const QString& Value() const { return FValue; }

protected:
    QString FValue;
};

// The element's value as an integer: a text that does not convert raises; without element the error text
// is "No XML Node".
class TXMLReferenceConstantInteger : public TXMLReferenceConstant {
    T_DECLARE_CLASS(TXMLReferenceConstantInteger)
public:
    using TXMLReferenceConstant::TXMLReferenceConstant;
    void ReadValue() override;
    std::int32_t Value() const { return FValue; }

private:
    std::int32_t FValue = 0;
};

// The string value split at "," ('"' quotes), each part trimmed.
class TXMLReferenceConstantCSV : public TXMLReferenceConstantString {
    T_DECLARE_CLASS(TXMLReferenceConstantCSV)
public:
    using TXMLReferenceConstantString::TXMLReferenceConstantString;
    void ReadValue() override;
    const TStringArray& Values() const { return FValues; }

private:
    TStringArray FValues;
};

// The string value as lines of trimmed comma-separated fields.
class TXMLReferenceConstantCSVData : public TXMLReferenceConstantString {
    T_DECLARE_CLASS(TXMLReferenceConstantCSVData)
public:
    using TXMLReferenceConstantString::TXMLReferenceConstantString;
    void ReadValue() override;
    const TStringArrayArray& Rows() const { return FRows; }

private:
    TStringArrayArray FRows;
};

class TXMLReferenceVariable : public TXMLReferenceValue {
    T_DECLARE_CLASS(TXMLReferenceVariable)
public:
    using TXMLReferenceValue::TXMLReferenceValue;
};

// A list of named values: its item elements, loaded with the list.
class TXMLReferenceValueList : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceValueList)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    const TXMLReferenceObjectArray& Items() const { return FItems; }

private:
    TXMLReferenceObjectArray FItems;
};

// "Const" items, each of the class its "RefClass" names (default TXMLReferenceConstant).
class TXMLReferenceConstantList : public TXMLReferenceValueList {
    T_DECLARE_CLASS(TXMLReferenceConstantList)
public:
    using TXMLReferenceValueList::TXMLReferenceValueList;
    void SetItemElementName() override;
};

// "Var" items (default TXMLReferenceVariable).
class TXMLReferenceVariableList : public TXMLReferenceValueList {
    T_DECLARE_CLASS(TXMLReferenceVariableList)
public:
    using TXMLReferenceValueList::TXMLReferenceValueList;
    void SetItemElementName() override;
};

TXMLReferenceConstantString* AsConstantString(TObject* object);
TXMLReferenceConstantInteger* AsConstantInteger(TObject* object);

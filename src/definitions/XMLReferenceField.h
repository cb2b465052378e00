// Definitions of fields with their ranges, enumerations, calculations, lookups and overrides.
#pragma once

#include "XMLReferenceConfigObject.h"
#include "foundation/Variant.h"

class TXMLReferenceFieldRange;
class TXMLReferenceFieldRangeList;
class TXMLRefCalcFieldParamList;
class TXMLReferenceObjectOverride;
class TXMLRefIDRefLookup;
class TXMLReferenceQueryList;

// An "Item" of a "Fields" element.
class TXMLReferenceObjectField : public TXMLReferenceBaseObjectBase {
    T_DECLARE_CLASS(TXMLReferenceObjectField)
public:
    using TXMLReferenceBaseObjectBase::TXMLReferenceBaseObjectBase;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    QString DefaultElementName() const override;

    // The range in force: the first of "FieldRangeList", else "FieldRange"; nullptr when neither.
    TXMLReferenceFieldRange* Range() const { return FRange; }
    TXMLReferenceFieldRangeList* RangeList() const { return FRangeList; }
    TXMLRefCalcFieldParamList* Calc() const { return FCalc; }
    bool IsCalculated() const { return FCalc != nullptr; }
    TXMLReferenceObjectOverride* ObjOverride() const { return FObjOverride; }
    const QString& XMLDBAttrib() const { return FXMLDBAttrib; }
    const QString& XMLDBAttribD() const { return FXMLDBAttribD; }
    bool Nullable() const { return FNullable; }
    bool VariantSelector() const { return FVariantSelector; }
    bool CfgChngDirt() const { return FCfgChngDirt; }
    TXMLRefIDRefLookup* IDRefLookup() const { return FIDRefLookup; }

protected:
    void ReadType() override;

private:
    void ReadRanges();

    TXMLReferenceFieldRange* FRange = nullptr;
    TXMLReferenceFieldRangeList* FRangeList = nullptr;
    TXMLRefCalcFieldParamList* FCalc = nullptr;
    TXMLReferenceObjectOverride* FObjOverride = nullptr;
    QString FXMLDBAttrib;
    QString FXMLDBAttribD;
    bool FNullable = false;
    bool FVariantSelector = false;
    bool FCfgChngDirt = false;
    TXMLRefIDRefLookup* FIDRefLookup = nullptr;
};

// The ID field: how a new list item gets a generated ID.
class TXMLReferenceTFieldID : public TXMLReferenceObjectField {
    T_DECLARE_CLASS(TXMLReferenceTFieldID)
public:
    using TXMLReferenceObjectField::TXMLReferenceObjectField;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    bool AutoSequentialID() const { return FAutoSequentialID; }
    const QString& CounterFieldID() const { return FCounterFieldID; }
    const QString& PrefixFieldID() const { return FPrefixFieldID; }
    const QString& BaseString() const { return FBaseString; }

private:
    bool FAutoSequentialID = false;
    QString FCounterFieldID;
    QString FPrefixFieldID;
    QString FBaseString;
};

// "Enum": one entry of an enumeration.
class TXMLReferenceFieldEnumeration : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceFieldEnumeration)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // The place among the "Enum" entries, from 0.
    int Ordinal() const { return FOrdinal; }
    void SetOrdinal(int ordinal) { FOrdinal = ordinal; }
    bool HasID() const { return FHasID; }
    bool HasValue() const { return FHasValue; }
    bool HasCaption() const { return FHasCaption; }
    // "C", else "ID", else the ordinal.
    QString Caption() const;
    // "ID", else the ordinal.
    QString IDText() const;
    // "V", else the ordinal.
    std::int32_t Value() const;

private:
    int FOrdinal = 0;
    QString FIDText;
    std::int32_t FValue = 0;
    QString FCaption;
    bool FHasID = false;
    bool FHasValue = false;
    bool FHasCaption = false;
};

// "EnumT": the "Enum" entries in document order.
class TXMLReferenceFieldEnumerationList : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceFieldEnumerationList)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    int EntryCount() const { return int(FEntries.size()); }
    // nullptr outside the list.
    TXMLReferenceFieldEnumeration* Entry(int index) const;
    // Empty text outside the list.
    QString GetEnumCaption(int index) const;
    QString GetEnumID(int index) const;
    // The value of the first entry whose ID text equals the text (case-sensitive); -1 when none.
    std::int32_t FindEnumValue(const QString& idText) const;

private:
    QList<TXMLReferenceFieldEnumeration*> FEntries;
};

// Minimum, maximum and default, each Null when absent.
struct TFieldRangeValues {
    Variant Min;
    Variant Max;
    Variant Dflt;
};

// "FieldRange": limits, default, units, width, uniqueness and enumeration of a field.
class TXMLReferenceFieldRange : public TXMLReferenceObjectBase {
    T_DECLARE_CLASS(TXMLReferenceFieldRange)
public:
    using TXMLReferenceObjectBase::TXMLReferenceObjectBase;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // Read from the nodes on each call.
    TFieldRangeValues GetRangeValues() const;
    const QString& Units() const { return FUnits; }
    bool HasUnits() const { return FHasUnits; }
    std::int32_t Width() const { return FWidth; }
    bool HasWidth() const { return FHasWidth; }
    bool AutoUnique() const { return FAutoUnique; }
    TXMLReferenceFieldEnumerationList* Enumeration() const { return FEnumeration; }

    // Empty text and -1 without an enumeration.
    QString GetEnumCaption(int index) const;
    QString GetEnumID(int index) const;
    std::int32_t FindEnumValue(const QString& idText) const;

private:
    TXmlNode FMinNode;
    TXmlNode FMaxNode;
    TXmlNode FDfltNode;
    QString FUnits;
    bool FHasUnits = false;
    std::int32_t FWidth = 0;
    bool FHasWidth = false;
    bool FAutoUnique = false;
    TXMLReferenceFieldEnumerationList* FEnumeration = nullptr;
};

// "FieldRangeList": alternative ranges, the first matching one applies.
class TXMLReferenceFieldRangeList : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceFieldRangeList)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;
    const TXMLReferenceObjectArray& Ranges() const { return FItems; }
    TXMLReferenceFieldRange* FirstRange() const;

private:
    TXMLReferenceObjectArray FItems;
};

// The base of named field parameters: "FieldName".
class TXMLRefFieldParam : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLRefFieldParam)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    const QString& FieldName() const { return FFieldName; }

private:
    QString FFieldName;
};

// "Param" of a "Calc": a field whose value is passed to the calculation.
class TXMLRefCalcFieldParam : public TXMLRefFieldParam {
    T_DECLARE_CLASS(TXMLRefCalcFieldParam)
public:
    using TXMLRefFieldParam::TXMLRefFieldParam;
};

// "Calc": the script function that computes the field, with its parameters.
class TXMLRefCalcFieldParamList : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLRefCalcFieldParamList)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;
    const QString& OnCalculate() const { return FOnCalculate; }
    const TXMLReferenceObjectArray& Params() const { return FItems; }

private:
    QString FOnCalculate;
    TXMLReferenceObjectArray FItems;
};

// "LookupField" of an "IDRefType": a value taken from the referenced record by a companion field.
class TXMLRefLookupField : public TXMLRefFieldParam {
    T_DECLARE_CLASS(TXMLRefLookupField)
public:
    using TXMLRefFieldParam::TXMLRefFieldParam;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    const QString& Companion() const { return FCompanion; }
    const QString& Caption() const { return FCaption; }

private:
    QString FCompanion;
    QString FCaption;
};

// "IDRefType": one kind of referenced record with the queries that list its candidates.
class TXMLRefIDRefType : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLRefIDRefType)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    const TXMLReferenceObjectArray& LookupFields() const { return FItems; }
    const QString& Caption() const { return FCaption; }
    const QString& LookupIDField() const { return FLookupIDField; }
    const QString& DisplayField() const { return FDisplayField; }
    // The text of the first "LookupField" when it holds plain text.
    const QString& LookupField() const { return FLookupField; }
    const QString& LocalLookupField() const { return FLocalLookupField; }
    const QString& LocalIDField() const { return FLocalIDField; }
    // The "ObjQueries" list; nullptr without one.
    TXMLReferenceQueryList* ObjQueries() const { return FObjQueries; }

private:
    TXMLReferenceObjectArray FItems;
    TXMLReferenceQueryList* FObjQueries = nullptr;
    QString FCaption;
    QString FLookupIDField;
    QString FDisplayField;
    QString FLookupField;
    QString FLocalLookupField;
    QString FLocalIDField;
};

// "IDRefTypes": the kinds of record a field may refer to.
class TXMLRefIDRefTypes : public TXMLReferenceObjectBase {
    T_DECLARE_CLASS(TXMLRefIDRefTypes)
public:
    using TXMLReferenceObjectBase::TXMLReferenceObjectBase;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    const TXMLReferenceObjectArray& Types() const { return FTypes; }
    const QString& IDRefTypeField() const { return FIDRefTypeField; }
    const QString& CompanionManager() const { return FCompanionManager; }
    // The only type whatever the ID, else the first with that ID; nullptr when none.
    TXMLRefIDRefType* FindType(const QString& id) const;
    TXMLRefIDRefType* GetFirstType() const;

private:
    TXMLReferenceObjectArray FTypes;
    QString FIDRefTypeField;
    QString FCompanionManager;
};

// "IDRefLookup": its "IDRefTypes".
class TXMLRefIDRefLookup : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLRefIDRefLookup)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;
    const TXMLReferenceObjectArray& TypeLists() const { return FItems; }

private:
    TXMLReferenceObjectArray FItems;
};

// "ObjOverride": how a field follows the corresponding field of another record.
class TXMLReferenceObjectOverride : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLReferenceObjectOverride)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    const QString& TableRef() const { return FTableRef; }
    const QString& RecordIDField() const { return FRecordIDField; }
    const QString& SelectorIDField() const { return FSelectorIDField; }
    const QString& SelectionID() const { return FSelectionID; }
    const QString& OverrideOnFieldID() const { return FOverrideOnFieldID; }
    bool OverrideInvert() const { return FOverrideInvert; }

private:
    QString FTableRef;
    QString FRecordIDField;
    QString FSelectorIDField;
    QString FSelectionID;
    QString FOverrideOnFieldID;
    bool FOverrideInvert = false;
};

TXMLReferenceObjectField* AsXMLReferenceObjectField(TObject* object);
TXMLReferenceTFieldID* AsXMLReferenceTFieldID(TObject* object);

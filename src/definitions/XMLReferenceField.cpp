/*
 * Reads field definitions: their value ranges, enumerations, calculation parameters, ID lookups
 * and overrides. A field builds its children while its own Create runs, and each child reads its
 * element in the same way, so the whole subtree is ready when the field is. Lists name their item
 * element and class in SetItemElementName, and LoadNamedItems creates the items from that; several
 * casts here depend on this pairing. Names of other fields and tables are stored as text and not
 * resolved here. Optional enumeration parts fall back to the entry's position when asked for, not
 * when read.
 */
#include "XMLReferenceField.h"

#include "XMLReferenceQuery.h"
#include "foundation/MSXMLFunctions.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectField, TXMLReferenceBaseObjectBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceTFieldID, TXMLReferenceObjectField)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldEnumeration, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldEnumerationList, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldRange, TXMLReferenceObjectBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldRangeList, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLRefFieldParam, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLRefCalcFieldParam, TXMLRefFieldParam)
T_DEFINE_REFERENCE_CLASS(TXMLRefCalcFieldParamList, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLRefLookupField, TXMLRefFieldParam)
T_DEFINE_REFERENCE_CLASS(TXMLRefIDRefType, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLRefIDRefTypes, TXMLReferenceObjectBase)
T_DEFINE_REFERENCE_CLASS(TXMLRefIDRefLookup, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectOverride, TXMLReferenceObject)

namespace {

// The node's text as a value; Null without node.
Variant NodeVariant(const TXmlNode& node) {
    // Whether the node exists decides, not its text, so a limit that was left out differs from one
    // that is present but empty.
    return node ? Variant(node.NodeValue()) : Variant::Null();
}

} // namespace

void TXMLReferenceObjectField::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceBaseObjectBase::Create(document, node, xpath);
    // Runs after the inherited Create, so the type and any items of the field are already read
    // when its ranges are built.
    ReadRanges();
    FCalc = CreateChildByPath<TXMLRefCalcFieldParamList>(QStringLiteral("Calc"));
    FObjOverride = CreateChildByPath<TXMLReferenceObjectOverride>(QStringLiteral("ObjOverride"));
    ReadAttribute(FNode, QStringLiteral("XMLDBAttrib"), FXMLDBAttrib);
    ReadAttribute(FNode, QStringLiteral("XMLDBAttribD"), FXMLDBAttribD);
    FNullable = ReadChildBool(FNode, QStringLiteral("Nullable"), false);
    FVariantSelector = ReadChildBool(FNode, QStringLiteral("VariantSelector"), false);
    FCfgChngDirt = ReadChildBool(FNode, QStringLiteral("CfgChngDirt"), false);
    // The mere presence of this child makes the field a lookup field: GetLookupFields of the
    // enclosing Fields tests only this pointer.
    FIDRefLookup = CreateChildByPath<TXMLRefIDRefLookup>(QStringLiteral("IDRefLookup"));
}

QString TXMLReferenceObjectField::DefaultElementName() const {
    // Combined with CfgName in the inherited tag mapping: a field with CfgName "Port" is described
    // as (item, name, Port).
    return QStringLiteral("item");
}

// Called from the inherited Create before any of the field's own children are read, so it cannot
// depend on ranges, Calc or the lookup.
void TXMLReferenceObjectField::ReadType() {
    ReadFieldType();
}

// A FieldRangeList takes precedence over a direct FieldRange child. With a list, FRange is its
// first entry, or null if the list is empty, and a direct FieldRange is then not read at all.
void TXMLReferenceObjectField::ReadRanges() {
    FRangeList = CreateChildByPath<TXMLReferenceFieldRangeList>(QStringLiteral("FieldRangeList"));
    if (FRangeList)
        FRange = FRangeList->FirstRange();
    else
        FRange = CreateChildByPath<TXMLReferenceFieldRange>(QStringLiteral("FieldRange"));
}

void TXMLReferenceTFieldID::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectField::Create(document, node, xpath);
    FAutoSequentialID = ReadChildBool(FNode, QStringLiteral("AutoSequentialID"), false);
    FCounterFieldID = ChildText(QStringLiteral("CounterFieldID"));
    FPrefixFieldID = ChildText(QStringLiteral("PrefixFieldID"));
    FBaseString = ChildText(QStringLiteral("BaseString"));
}

// Records for each part whether it was found, because an empty text or a zero is a valid content
// and cannot stand for a missing part. The accessors choose their fallbacks from these flags.
void TXMLReferenceFieldEnumeration::Create(TXmlDocument* document, const TXmlNode& node,
                                           const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FHasID = ReadTextPathFound(FNode, QStringLiteral("ID"), FIDText);
    FHasValue = ReadIntegerPathFound(FNode, QStringLiteral("V"), FValue);
    FHasCaption = ReadTextPathFound(FNode, QStringLiteral("C"), FCaption);
}

QString TXMLReferenceFieldEnumeration::Caption() const {
    // Falls back in two steps, first to the ID and then to the position. The third entry with
    // nothing but the ID "Auto" shows "Auto"; with no children at all it shows "2".
    return FHasCaption ? FCaption : IDText();
}

QString TXMLReferenceFieldEnumeration::IDText() const {
    // An ID that was found is returned even when it is empty; only a missing one is replaced by
    // the ordinal.
    return FHasID ? FIDText : QString::number(FOrdinal);
}

std::int32_t TXMLReferenceFieldEnumeration::Value() const {
    // The ordinal stands in only for a missing V. In a list whose first entry has V 10 and whose
    // second has none, the second has the value 1, not 11.
    return FHasValue ? FValue : FOrdinal;
}

void TXMLReferenceFieldEnumerationList::Create(TXmlDocument* document, const TXmlNode& node,
                                               const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    for (TXMLReferenceObject* item : LoadNamedItems()) {
        // The unchecked cast relies on SetItemElementName naming an enumeration class; changing
        // FItemClass there to an unrelated class would make this undefined behaviour.
        auto* entry = static_cast<TXMLReferenceFieldEnumeration*>(item);
        // The size before the append is the zero-based position, so the order has to stay:
        // appending first would number the entries from 1 and shift each fallback ID and value.
        entry->SetOrdinal(int(FEntries.size()));
        FEntries.append(entry);
    }
}

void TXMLReferenceFieldEnumerationList::SetItemElementName() {
    FItemElementName = QStringLiteral("Enum");
    FItemClass = &TXMLReferenceFieldEnumeration::ClassRef();
}

// The index is the position in the list, not the V value. A negative index or one equal to the
// size gives nullptr, which the caption and ID getters turn into an empty string.
TXMLReferenceFieldEnumeration* TXMLReferenceFieldEnumerationList::Entry(int index) const {
    return index >= 0 && index < FEntries.size() ? FEntries[index] : nullptr;
}

QString TXMLReferenceFieldEnumerationList::GetEnumCaption(int index) const {
    const TXMLReferenceFieldEnumeration* entry = Entry(index);
    return entry ? entry->Caption() : QString();
}

QString TXMLReferenceFieldEnumerationList::GetEnumID(int index) const {
    const TXMLReferenceFieldEnumeration* entry = Entry(index);
    return entry ? entry->IDText() : QString();
}

// Compares the effective ID, case-sensitively, and the first match wins if IDs repeat. For entries
// "Off" and "On" without V, "On" gives 1; an entry without an ID is found by its position as text,
// such as "1". No match gives -1.
std::int32_t TXMLReferenceFieldEnumerationList::FindEnumValue(const QString& idText) const {
    for (const TXMLReferenceFieldEnumeration* entry : FEntries)
        if (entry->IDText() == idText)
            return entry->Value();
    return -1;
}

// Inherits from the object base, so a range can have its own selector and configuration versions,
// which lets the entries of a range list apply under different conditions.
void TXMLReferenceFieldRange::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectBase::Create(document, node, xpath);
    // The limits are kept as nodes and turned into values only in GetRangeValues.
    FMinNode = FindChildNodeFrom(FNode, QStringLiteral("min"), 0, true);
    FMaxNode = FindChildNodeFrom(FNode, QStringLiteral("max"), 0, true);
    FDfltNode = FindChildNodeFrom(FNode, QStringLiteral("dflt"), 0, true);
    FHasUnits = ReadTextPathFound(FNode, QStringLiteral("units"), FUnits);
    FHasWidth = ReadIntegerPathFound(FNode, QStringLiteral("width"), FWidth);
    FAutoUnique = ReadChildBool(FNode, QStringLiteral("AutoUnique"), false);
    FEnumeration = CreateChildByPath<TXMLReferenceFieldEnumerationList>(QStringLiteral("EnumT"));
}

TFieldRangeValues TXMLReferenceFieldRange::GetRangeValues() const {
    // The order is positional: minimum, maximum, default. The values are built from the nodes
    // again on each call.
    return {NodeVariant(FMinNode), NodeVariant(FMaxNode), NodeVariant(FDfltNode)};
}

// Without an EnumT child, this and the next two methods answer as for an unknown entry: empty text
// or -1. Callers need not check for an enumeration first.
QString TXMLReferenceFieldRange::GetEnumCaption(int index) const {
    return FEnumeration ? FEnumeration->GetEnumCaption(index) : QString();
}

QString TXMLReferenceFieldRange::GetEnumID(int index) const {
    return FEnumeration ? FEnumeration->GetEnumID(index) : QString();
}

std::int32_t TXMLReferenceFieldRange::FindEnumValue(const QString& idText) const {
    return FEnumeration ? FEnumeration->FindEnumValue(idText) : -1;
}

void TXMLReferenceFieldRangeList::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLReferenceFieldRangeList::SetItemElementName() {
    FItemElementName = QStringLiteral("FieldRange");
    FItemClass = &TXMLReferenceFieldRange::ClassRef();
}

// Depends on Create having filled FItems, and on the item class set in SetItemElementName for its
// unchecked cast.
TXMLReferenceFieldRange* TXMLReferenceFieldRangeList::FirstRange() const {
    return FItems.isEmpty() ? nullptr : static_cast<TXMLReferenceFieldRange*>(FItems.first());
}

void TXMLRefFieldParam::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    FFieldName = ChildText(QStringLiteral("FieldName"));
}

void TXMLRefCalcFieldParamList::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FOnCalculate = ChildText(QStringLiteral("OnCalculate"));
    // The Param items name the fields involved through the inherited FieldName, while the
    // OnCalculate text is kept beside them and not run here.
    FItems = LoadNamedItems();
}

void TXMLRefCalcFieldParamList::SetItemElementName() {
    FItemElementName = QStringLiteral("Param");
    FItemClass = &TXMLRefCalcFieldParam::ClassRef();
}

void TXMLRefLookupField::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    // The base version reads FieldName; a lookup field only adds its companion and caption.
    TXMLRefFieldParam::Create(document, node, xpath);
    FCompanion = ChildText(QStringLiteral("Companion"));
    FCaption = ChildText(QStringLiteral("Caption"));
}

void TXMLRefIDRefType::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    // The LookupField children become the items, and the queries are loaded separately with this
    // definition passed as their parent.
    FItems = LoadNamedItems();
    FObjQueries = LoadQueryList(this, QStringLiteral("ObjQueries"));
    FCaption = ChildText(QStringLiteral("Caption"));
    FLookupIDField = ChildText(QStringLiteral("LookupIDField"));
    FDisplayField = ChildText(QStringLiteral("DisplayField"));
    FLookupField = ChildText(QStringLiteral("LookupField"));
    FLocalLookupField = ChildText(QStringLiteral("LocalLookupField"));
    FLocalIDField = ChildText(QStringLiteral("LocalIDField"));
}

void TXMLRefIDRefType::SetItemElementName() {
    FItemElementName = QStringLiteral("LookupField");
    FItemClass = &TXMLRefLookupField::ClassRef();
}

void TXMLRefIDRefTypes::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectBase::Create(document, node, xpath);
    // Fills FTypes directly rather than going through the named items, so this class sets no item
    // element name.
    CreateChildren(QStringLiteral("IDRefType"), TXMLRefIDRefType::ClassRef(), FTypes);
    FIDRefTypeField = ChildText(QStringLiteral("IDRefTypeField"));
    FCompanionManager = ChildText(QStringLiteral("CompanionManager"));
}

TXMLRefIDRefType* TXMLRefIDRefTypes::FindType(const QString& id) const {
    // A single type is returned whatever ID is asked for, even an empty or different one, so a
    // field with one possible target needs no matching ID. From two types on, the ID decides.
    if (FTypes.size() == 1)
        return GetFirstType();
    return static_cast<TXMLRefIDRefType*>(FindByID(FTypes, id, 0));
}

TXMLRefIDRefType* TXMLRefIDRefTypes::GetFirstType() const {
    return FTypes.isEmpty() ? nullptr : static_cast<TXMLRefIDRefType*>(FTypes.first());
}

void TXMLRefIDRefLookup::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    // Each item is an IDRefTypes group, which can carry its own selector; the groups hold the
    // IDRefType entries, and those hold the LookupField entries.
    FItems = LoadNamedItems();
}

void TXMLRefIDRefLookup::SetItemElementName() {
    FItemElementName = QStringLiteral("IDRefTypes");
    FItemClass = &TXMLRefIDRefTypes::ClassRef();
}

// Stores the table, field and selection names as plain text. Whoever applies the override must
// look them up and take FOverrideInvert into account.
void TXMLReferenceObjectOverride::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    FTableRef = ChildText(QStringLiteral("TableRef"));
    FRecordIDField = ChildText(QStringLiteral("RecordIDField"));
    FSelectorIDField = ChildText(QStringLiteral("SelectorIDField"));
    FSelectionID = ChildText(QStringLiteral("SelectionID"));
    FOverrideOnFieldID = ChildText(QStringLiteral("OverrideOnFieldID"));
    FOverrideInvert = ReadChildBool(FNode, QStringLiteral("OverrideInvert"), false);
}

// Gives nullptr for null or for another class; GetLookupFields uses this to pass over items that
// are not fields.
TXMLReferenceObjectField* AsXMLReferenceObjectField(TObject* object) {
    return dynamic_cast<TXMLReferenceObjectField*>(object);
}

TXMLReferenceTFieldID* AsXMLReferenceTFieldID(TObject* object) {
    return dynamic_cast<TXMLReferenceTFieldID*>(object);
}

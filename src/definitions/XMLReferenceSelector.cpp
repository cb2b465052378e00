/*
 * Loads selector definitions from XML as a three-level tree: definitions hold selectors, selectors
 * hold conditions, and conditions may nest further conditions. At each level Create runs the base
 * Create and then fills FItems through LoadNamedItems, while SetItemElementName supplies the
 * element name and item class. The view and object forms reuse this loading and replace just the
 * item class, so a tree keeps its form from the root down. Nothing here evaluates a condition;
 * callers read the parsed words and ask Compare which one applies.
 */
#include "XMLReferenceSelector.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceSelect, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceSelector, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceSelectorDefs, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceViewSelect, TXMLReferenceSelect)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceViewSelector, TXMLReferenceSelector)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceViewSelectorDefs, TXMLReferenceSelectorDefs)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectSelect, TXMLReferenceSelect)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectSelector, TXMLReferenceSelector)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceObjectSelectorDefs, TXMLReferenceSelectorDefs)

void TXMLReferenceSelect::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    // Virtual, so a descendant adds attributes of its own without overriding Create.
    ReadAttributes();
    FItems = LoadNamedItems();
}

void TXMLReferenceSelect::SetItemElementName() {
    FItemElementName = QStringLiteral("Sel");
    // Takes the class of the object itself rather than a fixed one, so conditions nested in a view
    // condition are view conditions too, and the descendants need no override.
    FItemClass = &ClassType();
}

void TXMLReferenceSelect::ReadAttributes() {
    ReadAttribute(FNode, QStringLiteral("FieldRef"), FFieldRef);
    ReadAttribute(FNode, QStringLiteral("FieldRefOverride"), FFieldRefOverride);
    // The presence results are kept beside the values because Compare decides by them.
    FHasFieldVal = ReadAttribute(FNode, QStringLiteral("FieldVal"), FFieldVal);
    FHasEnumID = ReadAttribute(FNode, QStringLiteral("EnumID"), FEnumID);
    FHasEnumVal = ReadIntegerAttribute(FNode, QStringLiteral("EnumVal"), FEnumVal);
    FNot = ReadBoolAttribute(FNode, QStringLiteral("Not"), true, false);
}

// Precedence is FieldVal, EnumID, EnumVal: with both FieldVal "5" and EnumVal "2" present the
// result is FieldVal. Flags decide, not values, so an EnumVal of 0 still counts.
TSelectCompare TXMLReferenceSelect::Compare() const {
    if (FHasFieldVal)
        return TSelectCompare::FieldVal;
    if (FHasEnumID)
        return TSelectCompare::EnumID;
    return FHasEnumVal ? TSelectCompare::EnumVal : TSelectCompare::None;
}

void TXMLReferenceSelector::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLReferenceSelector::SetItemElementName() {
    FItemElementName = QStringLiteral("Sel");
    FItemClass = &TXMLReferenceSelect::ClassRef();
}

void TXMLReferenceSelectorDefs::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLReferenceSelectorDefs::SetItemElementName() {
    FItemElementName = QStringLiteral("Selector");
    FItemClass = &TXMLReferenceSelector::ClassRef();
}

// Linear search in list order, so the first of several selectors sharing an ID wins.
TXMLReferenceSelector* TXMLReferenceSelectorDefs::FindSelector(const QString& id) const {
    for (TXMLReferenceObject* item : FItems)
        if (auto* selector = dynamic_cast<TXMLReferenceSelector*>(item); selector && selector->ID() == id)
            return selector;
    return nullptr;
}

void TXMLReferenceViewSelect::ReadAttributes() {
    TXMLReferenceSelect::ReadAttributes();
    ReadAttribute(FNode, QStringLiteral("CntrlRef"), FCntrlRef);
}

void TXMLReferenceViewSelector::SetItemElementName() {
    TXMLReferenceSelector::SetItemElementName();
    // Must follow the inherited call, which sets the plain condition class and would otherwise
    // overwrite this one.
    FItemClass = &TXMLReferenceViewSelect::ClassRef();
}

void TXMLReferenceViewSelectorDefs::SetItemElementName() {
    TXMLReferenceSelectorDefs::SetItemElementName();
    FItemClass = &TXMLReferenceViewSelector::ClassRef();
}

void TXMLReferenceObjectSelector::SetItemElementName() {
    TXMLReferenceSelector::SetItemElementName();
    FItemClass = &TXMLReferenceObjectSelect::ClassRef();
}

void TXMLReferenceObjectSelectorDefs::SetItemElementName() {
    TXMLReferenceSelectorDefs::SetItemElementName();
    FItemClass = &TXMLReferenceObjectSelector::ClassRef();
}

TXMLReferenceViewSelector* AsXMLReferenceViewSelector(TObject* object) {
    return dynamic_cast<TXMLReferenceViewSelector*>(object);
}

TXMLReferenceObjectSelector* AsXMLReferenceObjectSelector(TObject* object) {
    return dynamic_cast<TXMLReferenceObjectSelector*>(object);
}

TXMLReferenceObjectSelect* AsXMLReferenceObjectSelect(TObject* object) {
    return dynamic_cast<TXMLReferenceObjectSelect*>(object);
}

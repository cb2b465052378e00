/*
 * Decides whether a selector applies to what a view currently shows. Matches fills a cache of the
 * view's objects through Refresh, then walks the conditions: those side by side are alternatives,
 * and nested ones must hold in addition to their parent. Each comparison reads a field of the
 * object found, or a preset value from the owner's handler when there is no object. The cache
 * stays as it is until Refresh(true), which is needed after the view's objects change.
 */
#include "ViewSelectionObject.h"

#include "ChildViewHandler.h"
#include "definitions/XMLReferenceQuery.h"
#include "definitions/XMLReferenceSelector.h"
#include "foundation/ViewInterface.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/FieldDynamic.h"

#include <QObject>

T_DEFINE_CLASS(TViewSelectionObject, TObject)

namespace {

// The text a preset value is compared with: the first present of FieldVal, EnumID and EnumVal.
bool ComparisonText(const TXMLReferenceSelect& node, QString& text) {
    switch (node.Compare()) {
    case TSelectCompare::FieldVal:
        text = node.FieldVal();
        return true;
    case TSelectCompare::EnumID:
        text = node.EnumID();
        return true;
    case TSelectCompare::EnumVal:
        text = QString::number(node.EnumVal());
        return true;
    case TSelectCompare::None:
        break;
    }
    return false;
}

} // namespace

// A view that does not implement IConfigObjViewSelection leaves FSelection null, and Refresh then
// fills the cache with nulls.
TViewSelectionObject::TViewSelectionObject(TObject* view)
    : FView(view), FSelection(dynamic_cast<IConfigObjViewSelection*>(view)) {}

void TViewSelectionObject::Refresh(bool force) {
    if (FFilled && !force)
        return;
    FViewedObject = TObjectRef(FSelection ? FSelection->GetViewedObject() : nullptr);
    FTableQueryFirstObject = TObjectRef(FSelection ? FSelection->GetTableQueryFirstObject() : nullptr);
    FOwner = FSelection ? FSelection->GetOwner() : nullptr;
    FSelectorExtraObject = TObjectRef(FSelection ? FSelection->GetSelectorExtraObject() : nullptr);
    // Set last, so that a getter that raises leaves the cache marked unfilled and the next call
    // reads everything again.
    FFilled = true;
}

IChildViewHandler* TViewSelectionObject::OwnerHandler() const {
    return GetInterfaceVia<IChildViewHandler>(dynamic_cast<TObject*>(FOwner.data()));
}

bool TViewSelectionObject::Matches(const TXMLReferenceSelector* selector) {
    Refresh(false);
    if (!selector || selector->Conditions().isEmpty())
        return true;
    for (TXMLReferenceObject* item : selector->Conditions())
        if (const auto* node = dynamic_cast<const TXMLReferenceSelect*>(item);
            node && EvaluateSelector(*node))
            return true;
    return false;
}

// A node with a CntrlRef, or with no field path at all, fails before Not is looked at, so Not
// cannot make it match.
bool TViewSelectionObject::EvaluateSelector(const TXMLReferenceSelect& node) {
    if (const auto* viewNode = dynamic_cast<const TXMLReferenceViewSelect*>(&node);
        viewNode && !viewNode->CntrlRef().isEmpty())
        return false;
    if (node.FieldRef().isEmpty() && node.FieldRefOverride().isEmpty())
        return false;
    // Not reverses this node's own comparison and leaves the nested ones alone. A missing field
    // counts as unequal, so under Not it matches. A node A with nested B and C gives A and (B or
    // C).
    const bool result = EvaluateCondition(node) != node.Not();
    if (!result || node.Conditions().isEmpty())
        return result;
    for (TXMLReferenceObject* item : node.Conditions())
        if (const auto* child = dynamic_cast<const TXMLReferenceSelect*>(item);
            child && EvaluateSelector(*child))
            return true;
    return false;
}

bool TViewSelectionObject::EvaluateCondition(const TXMLReferenceSelect& node) {
    const bool overridden = !node.FieldRefOverride().isEmpty();
    const QString& path = overridden ? node.FieldRefOverride() : node.FieldRef();
    // An override path is looked up in the table query's first object and has no fallback to the
    // extra object.
    TObject* object = overridden ? TableQueryFirstObject() : ViewedObject();
    if (!object && !overridden && IsAbsoluteOrAncestorPath(path))
        object = SelectorExtraObject();
    // Once an object is found it alone decides; the preset value is not tried when that object
    // lacks the field.
    return object ? MatchesField(object, path, node) : MatchesPresetValue(path, node);
}

bool TViewSelectionObject::MatchesField(TObject* object, const QString& path,
                                        const TXMLReferenceSelect& node) const {
    TObjectBasic* basic = AsObjectBasic(object);
    TFieldDynamic* field = basic ? basic->FindField(path) : nullptr;
    if (!field)
        return false;
    switch (node.Compare()) {
    case TSelectCompare::FieldVal:
        return field->MatchesValueText(node.FieldVal());
    case TSelectCompare::EnumID:
        return field->MatchesEnumID(node.EnumID());
    case TSelectCompare::EnumVal:
        return field->MatchesEnumValue(node.EnumVal());
    case TSelectCompare::None:
        break;
    }
    return false;
}

// Compares exact text, so an EnumVal of 3 matches the preset "3" but not "03". Without a handler,
// a preset or a comparison kind the result is false.
bool TViewSelectionObject::MatchesPresetValue(const QString& path, const TXMLReferenceSelect& node) const {
    IChildViewHandler* handler = OwnerHandler();
    QString preset;
    QString expected;
    return handler && handler->GetPresetValue(path, preset) && ComparisonText(node, expected) &&
           preset == expected;
}

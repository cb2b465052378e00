#include "XMLReferenceGUIViewBase.h"

#include "XMLReferenceScriptInterface.h"
#include "objectmodel/ErrorListObject.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceGUIViewBase, TXMLReferenceControlObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceGUIViewBaseOverride, TXMLReferenceGUIViewBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceGUIViewBaseWithOverride, TXMLReferenceGUIViewBase)

namespace {

// The nearest owner that is a view of this family.
TXMLReferenceGUIViewBase* OwnerView(const TXMLReferenceBase* definition) {
    for (TXMLReferenceBase* owner = definition->OwnerDefinition(); owner; owner = owner->OwnerDefinition())
        if (auto* view = AsXMLReferenceGUIViewBase(owner))
            return view;
    return nullptr;
}

} // namespace

void TXMLReferenceGUIViewBase::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceControlObject::Create(document, node, xpath);
    ReadViewWords();
    ReadScript();
    // "ObjQueries" waits for the query definitions.
    ReadSelectors();
}

void TXMLReferenceGUIViewBase::ReadViewWords() {
    FRescaleDisable = ReadBoolAttribute(FNode, QStringLiteral("RescaleDisable"), true, false);
    ReadAttribute(FNode, QStringLiteral("QueryXPath"), FQueryXPath);
    ReadAttribute(FNode, QStringLiteral("QueryRefID"), FQueryRefID);
    ReadAttribute(FNode, QStringLiteral("ProjectQueryRefID"), FProjectQueryRefID);
    ReadAttribute(FNode, QStringLiteral("OnChangeAllow"), FOnChangeAllow);
    ReadAttribute(FNode, QStringLiteral("OnChanged"), FOnChanged);
    ReadAttribute(FNode, QStringLiteral("OnRefreshPost"), FOnRefreshPost);
    ReadAttribute(FNode, QStringLiteral("OnCreatePost"), FOnCreatePost);
    ReadAttribute(FNode, QStringLiteral("Hint"), FHint);
    ReadCSVAttribute(FNode, QStringLiteral("NotifyOnObj"), FNotifyOnObj);
}

void TXMLReferenceGUIViewBase::ReadScript() {
    FScript = CreateChildByPath<TXMLRefScriptObjectView>(QStringLiteral("Script"));
    if (FScript)
        return;
    for (TXMLReferenceGUIViewBase* owner = OwnerView(this); owner && !FScript; owner = OwnerView(owner))
        FScript = owner->Script();
}

void TXMLReferenceGUIViewBase::ReadSelectors() {
    FSelectorDefs = CreateChildByPath<TXMLReferenceViewSelectorDefs>(QStringLiteral("SelectorDefs"));
    if (ReadAttribute(FNode, QStringLiteral("SelectorID"), FSelectorID))
        FSelector = FindSelector(FSelectorID);
    else
        FSelector = CreateChildByPath<TXMLReferenceViewSelector>(QStringLiteral("Selector"));
}

TXMLReferenceSelector* TXMLReferenceGUIViewBase::FindSelector(const QString& id) const {
    for (const TXMLReferenceGUIViewBase* view = this; view; view = OwnerView(view))
        if (TXMLReferenceSelector* found =
                view->FSelectorDefs ? view->FSelectorDefs->FindSelector(id) : nullptr)
            return found;
    return nullptr;
}

bool TXMLReferenceGUIViewBase::CheckFieldPresent(const TObject* fieldView, const QString& fieldName) {
    if (fieldView)
        return true;
    EnsureErrorList();
    FErrorList->AddMessage(
        TErrorMessageObject::CreateError(FErrorList.get(),
                                         "'" + ClassName() + "' field view defintion for '" + fieldName + "'",
                                         "FieldMissing:" + fieldName, this),
        true);
    return false;
}

void TXMLReferenceGUIViewBaseOverride::Create(TXmlDocument* document, const TXmlNode& node,
                                              const QString& xpath) {
    TXMLReferenceGUIViewBase::Create(document, node, xpath);
    ReadAttribute(FNode, QStringLiteral("SelectionFieldID"), FSelectionFieldID);
    ReadAttribute(FNode, QStringLiteral("SelectorFieldID"), FSelectorFieldID);
    ReadAttribute(FNode, QStringLiteral("OverrideOnFieldID"), FOverrideOnFieldID);
    FDisplayField = ReadBoolAttribute(FNode, QStringLiteral("DisplayField"), true, false);
    FOverrideInvert = ReadBoolAttribute(FNode, QStringLiteral("OverrideInvert"), true, false);
}

void TXMLReferenceGUIViewBaseWithOverride::Create(TXmlDocument* document, const TXmlNode& node,
                                                  const QString& xpath) {
    TXMLReferenceGUIViewBase::Create(document, node, xpath);
    ReadAttribute(FNode, QStringLiteral("LockFieldRef"), FLockFieldRef);
    FViewOverride = CreateChildByPath<TXMLReferenceGUIViewBaseOverride>(QStringLiteral("ViewOverride"));
}

TXMLReferenceGUIViewBase* AsXMLReferenceGUIViewBase(TObject* object) {
    return dynamic_cast<TXMLReferenceGUIViewBase*>(object);
}

TXMLReferenceGUIViewBaseWithOverride* AsXMLReferenceGUIViewBaseWithOverride(TObject* object) {
    return dynamic_cast<TXMLReferenceGUIViewBaseWithOverride*>(object);
}

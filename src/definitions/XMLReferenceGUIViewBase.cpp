/*
 * Reads what view definitions have in common: attributes, script, queries and selectors, plus the
 * optional override. Create works in a fixed order, and derived classes call it before creating
 * their own children. That order matters because a view without its own script, or with a selector
 * given by ID, searches its chain of owning views, whose members must be set by then. Found
 * scripts and selectors are shared by pointer, not copied.
 */
#include "XMLReferenceGUIViewBase.h"

#include "XMLReferenceQuery.h"
#include "XMLReferenceScriptInterface.h"
#include "objectmodel/ErrorListObject.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceGUIViewBase, TXMLReferenceControlObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceGUIViewBaseOverride, TXMLReferenceGUIViewBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceGUIViewBaseWithOverride, TXMLReferenceGUIViewBase)

void TXMLReferenceGUIViewBase::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceControlObject::Create(document, node, xpath);
    ReadViewWords();
    ReadScript();
    FObjQueries = LoadQueryList(this, QStringLiteral("ObjQueries"));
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
    TXMLReferenceObject* own = nullptr;
    CreateChildByPath(QStringLiteral("Script"), ScriptClass(), own);
    // The cast is valid only while ScriptClass returns TXMLRefScriptObjectView or a descendant, so
    // an override must keep to that.
    FScript = static_cast<TXMLRefScriptObjectView*>(own);
    if (FScript)
        return;
    // Stops at the nearest owner with a script. An owner's Script() may itself be inherited, so a
    // view inside a scriptless group box gets the script of the form around it.
    for (TXMLReferenceGUIViewBase* owner = OwnerDefinitionOf<TXMLReferenceGUIViewBase>(); owner && !FScript;
         owner = owner->OwnerDefinitionOf<TXMLReferenceGUIViewBase>())
        FScript = owner->Script();
}

const TClassRef& TXMLReferenceGUIViewBase::ScriptClass() const {
    return TXMLRefScriptObjectView::ClassRef();
}

void TXMLReferenceGUIViewBase::ReadSelectors() {
    // Must come before FindSelector, which starts its search in this view's own FSelectorDefs.
    FSelectorDefs = CreateChildByPath<TXMLReferenceViewSelectorDefs>(QStringLiteral("SelectorDefs"));
    // "SelectorID" wins over an inline "Selector": if the ID matches nothing, FSelector is null
    // and the inline element is not tried.
    if (ReadAttribute(FNode, QStringLiteral("SelectorID"), FSelectorID))
        FSelector = FindSelector(FSelectorID);
    else
        FSelector = CreateChildByPath<TXMLReferenceViewSelector>(QStringLiteral("Selector"));
}

TXMLReferenceSelector* TXMLReferenceGUIViewBase::FindSelector(const QString& id) const {
    // Starting at this view lets an inner definition hide an outer one with the same ID; views
    // without "SelectorDefs" are skipped.
    for (const TXMLReferenceGUIViewBase* view = this; view;
         view = view->OwnerDefinitionOf<TXMLReferenceGUIViewBase>())
        if (TXMLReferenceSelector* found =
                view->FSelectorDefs ? view->FSelectorDefs->FindSelector(id) : nullptr)
            return found;
    return nullptr;
}

bool TXMLReferenceGUIViewBase::CheckFieldPresent(const TObject* fieldView, const QString& fieldName) {
    if (fieldView)
        return true;
    // Has to run before FErrorList is used below, as the list is set up on demand. For a field
    // "Total" the message carries the key "FieldMissing:Total".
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
    // An override is a full view definition, so it reads the common attributes too and inherits a
    // script from its owning view.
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
    // The override's class derives from TXMLReferenceGUIViewBase, not from this class, so an
    // override does not read a further "ViewOverride".
    FViewOverride = CreateChildByPath<TXMLReferenceGUIViewBaseOverride>(QStringLiteral("ViewOverride"));
}

TXMLReferenceGUIViewBase* AsXMLReferenceGUIViewBase(TObject* object) {
    return dynamic_cast<TXMLReferenceGUIViewBase*>(object);
}

TXMLReferenceGUIViewBaseWithOverride* AsXMLReferenceGUIViewBaseWithOverride(TObject* object) {
    return dynamic_cast<TXMLReferenceGUIViewBaseWithOverride*>(object);
}

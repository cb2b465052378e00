// The definition bases of everything shown, with their override forms.
#pragma once

#include "XMLReferenceSelector.h"
#include "XMLReferenceViewBase.h"

class TXMLRefScriptObjectView;
class TXMLReferenceQueryList;

class TXMLReferenceGUIViewBase : public TXMLReferenceControlObject {
    T_DECLARE_CLASS(TXMLReferenceGUIViewBase)
public:
    using TXMLReferenceControlObject::TXMLReferenceControlObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    bool RescaleDisable() const { return FRescaleDisable; }
    const QString& QueryXPath() const { return FQueryXPath; }
    const QString& QueryRefID() const { return FQueryRefID; }
    const QString& ProjectQueryRefID() const { return FProjectQueryRefID; }
    const QString& OnChangeAllow() const { return FOnChangeAllow; }
    const QString& OnChanged() const { return FOnChanged; }
    const QString& OnRefreshPost() const { return FOnRefreshPost; }
    const QString& OnCreatePost() const { return FOnCreatePost; }
    const QString& Hint() const { return FHint; }
    const TStringArray& NotifyOnObj() const { return FNotifyOnObj; }
    // The own script, else the nearest owning view's (resolved at construction); nullptr when none.
    TXMLRefScriptObjectView* Script() const { return FScript; }
    // The "ObjQueries" list; nullptr without one.
    TXMLReferenceQueryList* ObjQueries() const { return FObjQueries; }
    TXMLReferenceViewSelectorDefs* SelectorDefs() const { return FSelectorDefs; }
    const QString& SelectorID() const { return FSelectorID; }
    TXMLReferenceSelector* Selector() const { return FSelector; }

    // The selector of that ID in the own "SelectorDefs", else in the enclosing views', nearest first.
    TXMLReferenceSelector* FindSelector(const QString& id) const;
    // True for a field view; without one, records "FieldMissing:" + the field name in the error list.
    bool CheckFieldPresent(const TObject* fieldView, const QString& fieldName);

protected:
    // The class of the view's own "Script" (the factory's expected class): TXMLRefScriptObjectView or a
    // descendant.
    virtual const TClassRef& ScriptClass() const;

private:
    void ReadViewWords();
    void ReadScript();
    void ReadSelectors();

    bool FRescaleDisable = false;
    QString FQueryXPath;
    QString FQueryRefID;
    QString FProjectQueryRefID;
    QString FOnChangeAllow;
    QString FOnChanged;
    QString FOnRefreshPost;
    QString FOnCreatePost;
    QString FHint;
    TStringArray FNotifyOnObj;
    TXMLRefScriptObjectView* FScript = nullptr;
    TXMLReferenceQueryList* FObjQueries = nullptr;
    TXMLReferenceViewSelectorDefs* FSelectorDefs = nullptr;
    QString FSelectorID;
    TXMLReferenceSelector* FSelector = nullptr;
};

// "ViewOverride": the fields that select and switch the override of a view.
class TXMLReferenceGUIViewBaseOverride : public TXMLReferenceGUIViewBase {
    T_DECLARE_CLASS(TXMLReferenceGUIViewBaseOverride)
public:
    using TXMLReferenceGUIViewBase::TXMLReferenceGUIViewBase;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    const QString& SelectionFieldID() const { return FSelectionFieldID; }
    const QString& SelectorFieldID() const { return FSelectorFieldID; }
    const QString& OverrideOnFieldID() const { return FOverrideOnFieldID; }
    bool DisplayField() const { return FDisplayField; }
    bool OverrideInvert() const { return FOverrideInvert; }

private:
    QString FSelectionFieldID;
    QString FSelectorFieldID;
    QString FOverrideOnFieldID;
    bool FDisplayField = false;
    bool FOverrideInvert = false;
};

// A view with a lock field and an override.
class TXMLReferenceGUIViewBaseWithOverride : public TXMLReferenceGUIViewBase {
    T_DECLARE_CLASS(TXMLReferenceGUIViewBaseWithOverride)
public:
    using TXMLReferenceGUIViewBase::TXMLReferenceGUIViewBase;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    const QString& LockFieldRef() const { return FLockFieldRef; }
    TXMLReferenceGUIViewBaseOverride* ViewOverride() const { return FViewOverride; }

private:
    QString FLockFieldRef;
    TXMLReferenceGUIViewBaseOverride* FViewOverride = nullptr;
};

TXMLReferenceGUIViewBase* AsXMLReferenceGUIViewBase(TObject* object);
TXMLReferenceGUIViewBaseWithOverride* AsXMLReferenceGUIViewBaseWithOverride(TObject* object);

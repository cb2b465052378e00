// Selector definitions ("Sel", "Selector", "SelectorDefs") in their view and object forms.
#pragma once

#include "XMLReferenceBaseObject.h"

#include <cstdint>

// Which word of a condition is compared with the field.
enum class TSelectCompare : std::uint8_t { None, FieldVal, EnumID, EnumVal };

// "Sel": one condition on a field; nested "Sel" elements are its items, of the same class.
class TXMLReferenceSelect : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceSelect)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    const QString& FieldRef() const { return FFieldRef; }
    const QString& FieldRefOverride() const { return FFieldRefOverride; }
    const QString& FieldVal() const { return FFieldVal; }
    const QString& EnumID() const { return FEnumID; }
    std::int32_t EnumVal() const { return FEnumVal; }
    bool HasFieldVal() const { return FHasFieldVal; }
    bool HasEnumID() const { return FHasEnumID; }
    // "EnumVal" was present and parsed.
    bool HasEnumVal() const { return FHasEnumVal; }
    bool Not() const { return FNot; }
    // The first present of "FieldVal", "EnumID", "EnumVal".
    TSelectCompare Compare() const;
    const TXMLReferenceObjectArray& Conditions() const { return FItems; }

protected:
    virtual void ReadAttributes();

private:
    QString FFieldRef;
    QString FFieldRefOverride;
    QString FFieldVal;
    QString FEnumID;
    std::int32_t FEnumVal = 0;
    bool FHasFieldVal = false;
    bool FHasEnumID = false;
    bool FHasEnumVal = false;
    bool FNot = false;
    TXMLReferenceObjectArray FItems;
};

// "Selector": its "Sel" conditions; it matches when one of them matches.
class TXMLReferenceSelector : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceSelector)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;
    const TXMLReferenceObjectArray& Conditions() const { return FItems; }

private:
    TXMLReferenceObjectArray FItems;
};

// "SelectorDefs": named selectors.
class TXMLReferenceSelectorDefs : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceSelectorDefs)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;
    const TXMLReferenceObjectArray& Selectors() const { return FItems; }
    // The first selector with that ID (case-sensitive), or nullptr.
    TXMLReferenceSelector* FindSelector(const QString& id) const;

private:
    TXMLReferenceObjectArray FItems;
};

// A condition of a view: also "CntrlRef".
class TXMLReferenceViewSelect : public TXMLReferenceSelect {
    T_DECLARE_CLASS(TXMLReferenceViewSelect)
public:
    using TXMLReferenceSelect::TXMLReferenceSelect;
    const QString& CntrlRef() const { return FCntrlRef; }

protected:
    void ReadAttributes() override;

private:
    QString FCntrlRef;
};

class TXMLReferenceViewSelector : public TXMLReferenceSelector {
    T_DECLARE_CLASS(TXMLReferenceViewSelector)
public:
    using TXMLReferenceSelector::TXMLReferenceSelector;
    void SetItemElementName() override;
};

class TXMLReferenceViewSelectorDefs : public TXMLReferenceSelectorDefs {
    T_DECLARE_CLASS(TXMLReferenceViewSelectorDefs)
public:
    using TXMLReferenceSelectorDefs::TXMLReferenceSelectorDefs;
    void SetItemElementName() override;
};

// The forms read for object definitions.
class TXMLReferenceObjectSelect : public TXMLReferenceSelect {
    T_DECLARE_CLASS(TXMLReferenceObjectSelect)
public:
    using TXMLReferenceSelect::TXMLReferenceSelect;
};

class TXMLReferenceObjectSelector : public TXMLReferenceSelector {
    T_DECLARE_CLASS(TXMLReferenceObjectSelector)
public:
    using TXMLReferenceSelector::TXMLReferenceSelector;
    void SetItemElementName() override;
};

class TXMLReferenceObjectSelectorDefs : public TXMLReferenceSelectorDefs {
    T_DECLARE_CLASS(TXMLReferenceObjectSelectorDefs)
public:
    using TXMLReferenceSelectorDefs::TXMLReferenceSelectorDefs;
    void SetItemElementName() override;
};

TXMLReferenceViewSelector* AsXMLReferenceViewSelector(TObject* object);
TXMLReferenceObjectSelector* AsXMLReferenceObjectSelector(TObject* object);
TXMLReferenceObjectSelect* AsXMLReferenceObjectSelect(TObject* object);

// Translation definitions: lists of "tr" items mapping internal codes to shown texts.
#pragma once

#include "XMLReferenceBaseObject.h"

// "tr": "I" (the internal code) and "E" (the text shown for it).
class TXMLReferenceTranslation : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLReferenceTranslation)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    const QString& Internal() const { return FInternal; }
    const QString& External() const { return FExternal; }

private:
    QString FInternal;
    QString FExternal;
};

// A translation list such as "SubClassTrans": its "tr" items.
class TXMLReferenceTranslationList : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceTranslationList)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    const TXMLReferenceObjectArray& Translations() const { return FItems; }
    // The text becomes the "E" of the first item whose "I" is the code (case-sensitive); without one it
    // stays as it is.
    void Translate(const QString& code, QString& text) const;

private:
    TXMLReferenceObjectArray FItems;
};

TXMLReferenceTranslation* AsXMLReferenceTranslation(TObject* object);

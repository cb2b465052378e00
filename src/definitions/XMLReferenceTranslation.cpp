/*
 * Loads a list of "tr" entries, each pairing an internal code with an external text, and
 * translates codes by searching that list in order.
 */
#include "XMLReferenceTranslation.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceTranslation, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceTranslationList, TXMLReferenceObjectMulti)

void TXMLReferenceTranslation::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    // A missing "I" or "E" falls back to an empty string.
    FInternal = ReadTextOrDefault(FNode, QStringLiteral("I"), QString());
    FExternal = ReadTextOrDefault(FNode, QStringLiteral("E"), QString());
}

void TXMLReferenceTranslationList::Create(TXmlDocument* document, const TXmlNode& node,
                                          const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLReferenceTranslationList::SetItemElementName() {
    FItemElementName = QStringLiteral("tr");
    FItemClass = &TXMLReferenceTranslation::ClassRef();
}

// The comparison is exact and case-sensitive, and the first match wins. Without a match text stays
// as passed in, so the caller can preset a fallback; a match whose external text is empty does
// clear it.
void TXMLReferenceTranslationList::Translate(const QString& code, QString& text) const {
    for (TXMLReferenceObject* item : FItems)
        if (const auto* translation = AsXMLReferenceTranslation(item);
            translation && translation->Internal() == code) {
            text = translation->External();
            return;
        }
}

TXMLReferenceTranslation* AsXMLReferenceTranslation(TObject* object) {
    return dynamic_cast<TXMLReferenceTranslation*>(object);
}

/*
 * Builds, joins and compares tag paths. The append functions change the list they are given, while
 * ConcatTagDescriptions returns a new one.
 */
#include "XMLCommon.h"

const TXMLTagDescription EmptyTagDescription;

void AddTagDescription(TXMLTagDescriptionArray& descriptions, const QString& tag,
                       const QString& attributeName, const QString& attributeValue) {
    descriptions.append(TXMLTagDescription{tag, attributeName, attributeValue});
}

void AppendTagDescription(TXMLTagDescriptionArray& descriptions, const TXMLTagDescription& description) {
    descriptions.append(description);
}

void AppendTagDescriptions(TXMLTagDescriptionArray& descriptions, const TXMLTagDescriptionArray& more) {
    descriptions.append(more);
}

TXMLTagDescriptionArray ConcatTagDescriptions(const TXMLTagDescriptionArray& first,
                                              const TXMLTagDescriptionArray& second) {
    // QList shares its data until one copy is written to, so the append below leaves first
    // unchanged.
    TXMLTagDescriptionArray result = first;
    result.append(second);
    return result;
}

bool SameTagDescription(const TXMLTagDescription& a, const TXMLTagDescription& b) {
    // QString treats null and empty texts as equal, so a step without an attribute matches however
    // it was built.
    return a.Tag == b.Tag && a.AttributeName == b.AttributeName && a.AttributeValue == b.AttributeValue;
}

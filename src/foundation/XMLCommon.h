// XML tag descriptions and the program's node names.
#pragma once

#include "platform/XmlDom.h"

#include <QList>
#include <QString>

// The program's name for a node reference.
using IXMLNode = TXmlNode;
using IXMLNodeArray = QList<TXmlNode>;

// One step of a path: the first child element named Tag, or, with an attribute name, the first one whose
// attribute AttributeName has the text AttributeValue.
struct TXMLTagDescription {
    QString Tag;
    QString AttributeName;
    QString AttributeValue;
};
// A path from a start element downwards, one step per element, read from index 0.
using TXMLTagDescriptionArray = QList<TXMLTagDescription>;

extern const TXMLTagDescription EmptyTagDescription;

// Element and attribute names the configuration documents share.
inline const QString GroupTag = QStringLiteral("group");
inline const QString ItemTag = QStringLiteral("item");
inline const QString NameAttribute = QStringLiteral("name");

void AddTagDescription(TXMLTagDescriptionArray& descriptions, const QString& tag,
                       const QString& attributeName, const QString& attributeValue);
void AppendTagDescription(TXMLTagDescriptionArray& descriptions, const TXMLTagDescription& description);
void AppendTagDescriptions(TXMLTagDescriptionArray& descriptions, const TXMLTagDescriptionArray& more);
TXMLTagDescriptionArray ConcatTagDescriptions(const TXMLTagDescriptionArray& first,
                                              const TXMLTagDescriptionArray& second);
// All three texts equal, with regard to case.
bool SameTagDescription(const TXMLTagDescription& a, const TXMLTagDescription& b);

// Stateless DOM routines: identity, XPath selection and search by name.
#pragma once

#include "XMLCommon.h"

#include <cstdint>

// Stateless routines over the DOM: identity, XPath selection, path texts and search by name.

// False for nil or a value that is not an integer (value left untouched); else true with the value.
bool TryGetNodeIntValue(const IXMLNode& node, std::int32_t& value);
// Both references denote the same node; two nil references are the same.
bool SameXMLNode(const IXMLNode& a, const IXMLNode& b);
// The first node the XPath selects relative to the context node, or nil.
IXMLNode SelectSingleXMLNode(const IXMLNode& context, const QString& xpath);
IXMLNode SelectSingleDOMNode(const IXMLNode& context, const QString& xpath);
// Path text for messages, "//Root/Child[2]/@attr"; the DOM form names text, CDATA, processing
// instruction, comment and document type steps by kind, the XML form always by node name.
QString GetDOMNodePath(const IXMLNode& node, bool alwaysIndex);
QString GetXMLNodePath(const IXMLNode& node, bool alwaysIndex);
// The first child at startIndex or later whose node name equals name, or nil.
IXMLNode FindChildNodeFrom(const IXMLNode& node, const QString& name, int startIndex, bool caseSensitive);
// All such children in document order (a negative start counts as 0).
IXMLNodeArray FindChildNodes(const IXMLNode& node, const QString& name, int startIndex, bool caseSensitive);
IXMLNode FindAttributeNode(const IXMLNode& node, const QString& name, bool caseSensitive);
// Name comparison: exact, or ignoring letter case.
bool SameNodeName(const QString& a, const QString& b, bool caseSensitive);

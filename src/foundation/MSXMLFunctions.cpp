/*
 * Writes the place of an XML node as path text and looks up nodes by XPath or name. NodePath
 * climbs recursively to the topmost node and adds one step for each level on the way back. One
 * flag separates the DOM and XML forms, which differ in step names and in how the parent of an
 * attribute is found. The selection and search routines forward to the node's own methods.
 */
#include "MSXMLFunctions.h"

#include "platform/SysUtils.h"

namespace {

QString DomStepName(const IXMLNode& node) {
    switch (node.NodeType()) {
    case ntText:
        return QStringLiteral("text()");
    case ntCData:
        return QStringLiteral("CDATASection()");
    case ntProcessingInstruction:
        return QStringLiteral("processing-instruction(\"%1\")").arg(node.NodeName());
    case ntComment:
        return QStringLiteral("comment()");
    case ntDocumentType:
        return QStringLiteral("DocumentType()");
    default:
        return node.NodeName();
    }
}

QString StepName(const IXMLNode& node, bool domForm) {
    return domForm ? DomStepName(node) : node.NodeName();
}

int Position(const IXMLNode& node, const QString& step, bool domForm) {
    // Positions start at 1, as in XPath, and count only earlier siblings of the same type and step
    // name. After the siblings Item, Note, a further Item has position 2.
    int position = 1;
    for (IXMLNode s = node.PreviousSibling(); s; s = s.PreviousSibling())
        if (s.NodeType() == node.NodeType() && StepName(s, domForm) == step)
            ++position;
    return position;
}

QString NodePath(const IXMLNode& node, bool alwaysIndex, bool domForm) {
    // Ends the recursion above the topmost node, and gives an empty path for a null node.
    if (node.IsNull())
        return {};
    // In the DOM an attribute is not a child of its element, so the XML form reaches the element
    // through OwnerElement.
    const IXMLNode parent =
        node.NodeType() == ntAttribute && !domForm ? node.OwnerElement() : node.ParentNode();
    const QString path = NodePath(parent, alwaysIndex, domForm);
    const QString step = StepName(node, domForm);
    const int position = Position(node, step, domForm);
    switch (node.NodeType()) {
    case ntElement:
        // Without alwaysIndex the first element of a name gets no index, even when others of that
        // name follow it; "Child" then stands for "Child[1]".
        if (alwaysIndex || position > 1)
            return QStringLiteral("%1/%2[%3]").arg(path, step).arg(position);
        return QStringLiteral("%1/%2").arg(path, step);
    case ntAttribute:
        return QStringLiteral("%1/@%2").arg(path, step);
    case ntText:
    case ntCData:
    case ntProcessingInstruction:
    case ntComment:
    case ntDocumentType:
        return QStringLiteral("%1/%2[%3]").arg(path, step).arg(position);
    case ntDocument:
        // The root element appends "/Root" to this slash, which is why full paths begin with "//".
        return QStringLiteral("/");
    default:
        // Other node types add no step, so the path of the parent stands for them.
        return path;
    }
}

} // namespace

bool SameNodeName(const QString& a, const QString& b, bool caseSensitive) {
    return caseSensitive ? a == b : SameText(a, b);
}

bool TryGetNodeIntValue(const IXMLNode& node, std::int32_t& value) {
    if (node.IsNull())
        return false;
    // Converts into a local, so a failed conversion cannot touch the caller's value.
    std::int32_t converted = 0;
    if (!TryStrToInt(node.NodeValue(), converted))
        return false;
    value = converted;
    return true;
}

bool SameXMLNode(const IXMLNode& a, const IXMLNode& b) {
    return a == b;
}

IXMLNode SelectSingleXMLNode(const IXMLNode& context, const QString& xpath) {
    // A null context yields a null node without the XPath being evaluated.
    return context.IsNull() ? IXMLNode() : context.SelectSingleNode(xpath);
}

IXMLNode SelectSingleDOMNode(const IXMLNode& context, const QString& xpath) {
    return SelectSingleXMLNode(context, xpath);
}

QString GetDOMNodePath(const IXMLNode& node, bool alwaysIndex) {
    return NodePath(node, alwaysIndex, true);
}

QString GetXMLNodePath(const IXMLNode& node, bool alwaysIndex) {
    return NodePath(node, alwaysIndex, false);
}

IXMLNode FindChildNodeFrom(const IXMLNode& node, const QString& name, int startIndex, bool caseSensitive) {
    return node.FindChild(name, startIndex, caseSensitive);
}

IXMLNodeArray FindChildNodes(const IXMLNode& node, const QString& name, int startIndex, bool caseSensitive) {
    IXMLNodeArray found;
    for (IXMLNode& child : node.FindChildren(name, startIndex, caseSensitive))
        found.append(std::move(child));
    return found;
}

IXMLNode FindAttributeNode(const IXMLNode& node, const QString& name, bool caseSensitive) {
    return node.FindAttribute(name, caseSensitive);
}

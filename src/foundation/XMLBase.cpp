#include "XMLBase.h"

#include "Exceptions.h"

#include "platform/SysUtils.h"

#include <charconv>
#include <cmath>

T_DEFINE_CLASS(TXMLBase, TXmlDocument)

namespace {

const QString ValTag = QStringLiteral("val");
const QString ItemTag = QStringLiteral("item");
const QString NameAttribute = QStringLiteral("name");

// The general float format of a long double with the given significant digits (at most 18).
QString LongDoubleToStrGeneral(long double value, int precision) {
    if (value == 0.0L || !std::isfinite(value))
        return FloatToStrGeneral(double(value), precision);
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
    const QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = text.left(e).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    const int exponent = text.mid(e + 1).toInt() + 1; // decimal point position after the first digits
    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent > precision || exponent < -3) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        return out + QLatin1Char('E') + QString::number(exponent - 1);
    }
    if (exponent <= 0)
        return out + QStringLiteral("0.") + QString(-exponent, QLatin1Char('0')) + digits;
    if (digits.size() <= exponent)
        return out + digits + QString(exponent - digits.size(), QLatin1Char('0'));
    return out + digits.left(exponent) + QLatin1Char('.') + digits.mid(exponent);
}

int CompareNames(const QString& a, const QString& b, bool caseSensitive) {
    return caseSensitive ? a.compare(b) : UpperCase(a).compare(UpperCase(b));
}

} // namespace

TXMLBase::TXMLBase(TObject* owner) : FOwner(owner) {
    EnableAutoIndent();
}

TXMLBase::~TXMLBase() = default;

void TXMLBase::EnableAutoIndent() {
    SetIndent(QStringLiteral("  "));
}

void TXMLBase::DisableAutoIndent() {
    SetIndent(QString());
}

// Values

QString TXMLBase::ReadText(const IXMLNode& node) {
    if (node.NodeType() == ntAttribute)
        return node.NodeValue();
    return FirstTextChild(node).NodeValue();
}

IXMLNode TXMLBase::WriteText(const IXMLNode& node, const QString& text) {
    if (node.IsNull())
        return {};
    if (node.NodeType() == ntAttribute) {
        node.SetNodeValue(text);
        return node;
    }
    IXMLNode textNode = FirstTextChild(node);
    if (textNode.IsNull())
        textNode = node.AppendChild(CreateTextNode(text));
    else
        textNode.SetNodeValue(text);
    return textNode;
}

QString TXMLBase::ReadCDataText(const IXMLNode& node) {
    if (node.NodeType() == ntAttribute)
        return node.NodeValue();
    const IXMLNode cdata = FirstCDataChild(node);
    return cdata.IsNull() ? FirstTextChild(node).NodeValue() : cdata.NodeValue();
}

bool TXMLBase::WriteCDataText(const IXMLNode& node, const QString& text) {
    if (node.IsNull())
        return false;
    const IXMLNode cdata = FirstCDataChild(node);
    if (cdata.IsNull())
        node.AppendChild(CreateCDataSection(text));
    else
        cdata.SetNodeValue(text);
    return true;
}

IXMLNode TXMLBase::FindChildOfType(const IXMLNode& node, int startIndex, int nodeType) {
    for (IXMLNode child = node.ChildAt(startIndex); child; child = child.NextSibling())
        if (child.NodeType() == nodeType)
            return child;
    return {};
}

IXMLNode TXMLBase::FindCDataChild(const IXMLNode& node, int startIndex) {
    return FindChildOfType(node, startIndex, ntCData);
}

IXMLNode TXMLBase::FirstCDataChild(const IXMLNode& node) {
    return FindCDataChild(node, 0);
}

IXMLNode TXMLBase::FindTextChild(const IXMLNode& node, int startIndex) {
    return FindChildOfType(node, startIndex, ntText);
}

IXMLNode TXMLBase::FirstTextChild(const IXMLNode& node) {
    return FindTextChild(node, 0);
}

namespace {

template <class Pred> void RemoveChildrenWhere(const IXMLNode& node, Pred pred) {
    for (const IXMLNode& child : node.ChildNodes())
        if (pred(child.NodeType()))
            child.Remove();
}

} // namespace

void TXMLBase::RemoveCDataChildren(const IXMLNode& node) {
    RemoveChildrenWhere(node, [](int type) { return type == ntCData; });
}

void TXMLBase::RemoveTextChildren(const IXMLNode& node) {
    RemoveChildrenWhere(node, [](int type) { return type == ntText; });
}

void TXMLBase::RemoveNonElementChildren(const IXMLNode& node) {
    RemoveChildrenWhere(node, [](int type) { return type != ntElement; });
}

QString TXMLBase::ReadValChild(const IXMLNode& node) {
    const IXMLNode val = FindChildByName(node, ValTag, true, 0);
    return val.IsNull() ? QString() : ReadCDataText(val);
}

QString TXMLBase::ReadTagValue(const IXMLNode& node, const TXMLTagDescription& description) {
    return ReadValChild(FindChildByTagDescription(node, description, true, true, 0));
}

QString TXMLBase::ReadItemValue(const IXMLNode& node, const QString& name) {
    return ReadValChild(FindNamedChild(node, ItemTag, true, true, 0, name));
}

std::int32_t TXMLBase::ReadInteger(const IXMLNode& node, std::int32_t minimum, std::int32_t maximum,
                                   std::int32_t defaultValue) {
    std::int32_t value = 0;
    if (!TryStrToInt(Trim(ReadText(node)), value) || value < minimum || value > maximum)
        return defaultValue;
    return value;
}

std::int32_t TXMLBase::ReadIntegerInRange(const IXMLNode& node, const TIntRange& limits) {
    return ReadInteger(node, limits.Min, limits.Max, limits.Default);
}

std::int32_t TXMLBase::ReadIntegerChecked(const IXMLNode& node, std::int32_t minimum, std::int32_t maximum,
                                          std::int32_t outOfRangeValue, std::int32_t defaultValue) {
    std::int32_t value = 0;
    if (!TryStrToInt(Trim(ReadText(node)), value) || value == defaultValue)
        return defaultValue;
    if (value < minimum || value > maximum)
        return outOfRangeValue;
    return value;
}

namespace {

bool BooleanWord(const QString& text, bool defaultValue) {
    static const QStringList trueWords = {QStringLiteral("TRUE"), QStringLiteral("T"), QStringLiteral("1"),
                                          QStringLiteral("-1")};
    static const QStringList falseWords = {QStringLiteral("FALSE"), QStringLiteral("F"), QStringLiteral("0")};
    if (trueWords.contains(text))
        return true;
    if (falseWords.contains(text))
        return false;
    return defaultValue;
}

} // namespace

bool TXMLBase::ReadBoolean(const IXMLNode& node, bool defaultValue) {
    return BooleanWord(UpperCase(Trim(ReadText(node))), defaultValue);
}

bool TXMLBase::ReadBooleanCData(const IXMLNode& node, bool defaultValue) {
    return BooleanWord(Trim(ReadCDataText(node)), defaultValue);
}

void TXMLBase::WriteInteger(const IXMLNode& node, std::int64_t value) {
    WriteText(node, IntToStr(value));
}

void TXMLBase::WriteBoolean(const IXMLNode& node, bool value) {
    WriteText(node, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TXMLBase::WriteSingle(const IXMLNode& node, float value) {
    WriteText(node, FloatToStrGeneral(double(value), 8));
}

void TXMLBase::WriteDouble(const IXMLNode& node, double value) {
    WriteText(node, FloatToStrGeneral(value, 16));
}

void TXMLBase::WriteExtended(const IXMLNode& node, long double value) {
    WriteText(node, LongDoubleToStrGeneral(value, 18));
}

// Creation

IXMLNode TXMLBase::AddChild(const IXMLNode& parent, const QString& tag, int childIndex) {
    if (parent.IsNull())
        throw EXMLBase(QStringLiteral("Cannot add the element '%1' without a parent node").arg(tag));
    return parent.InsertChild(childIndex, CreateElement(tag));
}

IXMLNode TXMLBase::AddNamedChild(const IXMLNode& parent, const QString& tag, int childIndex,
                                 const QString& nameValue) {
    return AddChildWithAttribute(parent, tag, childIndex, NameAttribute, nameValue);
}

IXMLNode TXMLBase::CreateNamedElement(const QString& tag, const QString& nameValue) {
    const IXMLNode element = CreateElement(tag);
    element.SetAttributeValue(NameAttribute, nameValue);
    return element;
}

IXMLNode TXMLBase::AddChildWithAttribute(const IXMLNode& parent, const QString& tag, int childIndex,
                                         const QString& attributeName, const QString& value) {
    const IXMLNode child = AddChild(parent, tag, childIndex);
    child.SetAttributeValue(attributeName, value);
    return child;
}

IXMLNode TXMLBase::AddAttribute(const IXMLNode& element, const QString& name) {
    return element.AddAttribute(name);
}

IXMLNode TXMLBase::FindOrAddAttribute(const IXMLNode& element, const QString& name, bool caseSensitive) {
    const IXMLNode found = FindAttribute(element, name, caseSensitive);
    return found.IsNull() ? AddAttribute(element, name) : found;
}

IXMLNode TXMLBase::SetAttribute(const IXMLNode& element, const QString& name, bool caseSensitive,
                                const QString& value) {
    const IXMLNode attribute = FindOrAddAttribute(element, name, caseSensitive);
    attribute.SetNodeValue(value);
    return attribute;
}

void TXMLBase::WriteTableAttributes(const IXMLNode& element, std::int32_t columnCount,
                                    std::int32_t rowLimit) {
    SetAttribute(element, QStringLiteral("lock"), true, QStringLiteral("replace"));
    SetAttribute(element, QStringLiteral("ncols"), true, IntToStr(columnCount));
    SetAttribute(element, QStringLiteral("maxrows"), true, IntToStr(rowLimit));
}

// Search

IXMLNode TXMLBase::FindChildByName(const IXMLNode& node, const QString& name, bool caseSensitive,
                                   int startIndex) {
    return FindChildNodeFrom(node, name, startIndex, caseSensitive);
}

IXMLNodeArray TXMLBase::GetChildElementsByName(const IXMLNode& node, const QString& name, bool caseSensitive,
                                               int startIndex) {
    return FindChildNodes(node, name, startIndex, caseSensitive);
}

IXMLNode TXMLBase::FindAttribute(const IXMLNode& element, const QString& name, bool caseSensitive) {
    return FindAttributeNode(element, name, caseSensitive);
}

IXMLNode TXMLBase::FindNamedChild(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                  bool attributeNameCaseSensitive, int startIndex, const QString& nameValue) {
    return FindChildWithAttribute(node, tag, tagCaseSensitive, attributeNameCaseSensitive, startIndex,
                                  NameAttribute, nameValue);
}

IXMLNode TXMLBase::FindChildWithAttribute(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                          bool attributeNameCaseSensitive, int startIndex,
                                          const QString& attributeName, const QString& value) {
    for (IXMLNode child = FindChildByName(node, tag, tagCaseSensitive, startIndex); child;
         child = child.NextSibling()) {
        if (!SameNodeName(child.NodeName(), tag, tagCaseSensitive))
            continue;
        const IXMLNode attribute = FindAttribute(child, attributeName, attributeNameCaseSensitive);
        if (!attribute.IsNull() && attribute.NodeValue() == value)
            return child;
    }
    return {};
}

IXMLNode TXMLBase::FindChildByTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                             bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                             int startIndex) {
    if (description.AttributeName.isEmpty())
        return FindChildByName(node, description.Tag, tagCaseSensitive, startIndex);
    return FindChildWithAttribute(node, description.Tag, tagCaseSensitive, attributeNameCaseSensitive,
                                  startIndex, description.AttributeName, description.AttributeValue);
}

IXMLNode TXMLBase::FindPath(const IXMLNode& node, const TXMLTagDescriptionArray& path, bool tagCaseSensitive,
                            bool attributeNameCaseSensitive) {
    IXMLNode current = node;
    for (const TXMLTagDescription& step : path) {
        if (current.IsNull())
            break;
        current = FindChildByTagDescription(current, step, tagCaseSensitive, attributeNameCaseSensitive, 0);
    }
    return current;
}

int TXMLBase::CompareTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                    bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                    bool valueCaseSensitive) {
    if (node.IsNull())
        return 1;
    const int byName = CompareNames(node.NodeName(), description.Tag, tagCaseSensitive);
    if (byName != 0 || description.AttributeName.isEmpty())
        return byName;
    const IXMLNode attribute = FindAttribute(node, description.AttributeName, attributeNameCaseSensitive);
    if (attribute.IsNull())
        return 1;
    return CompareNames(attribute.NodeValue(), description.AttributeValue, valueCaseSensitive);
}

int TXMLBase::MatchesTag(const IXMLNode& node, const QString& tag, const QString& attributeName,
                         const QString& attributeValue, bool tagCaseSensitive,
                         bool attributeNameCaseSensitive, bool valueCaseSensitive) {
    return CompareTagDescription(node, TXMLTagDescription{tag, attributeName, attributeValue},
                                 tagCaseSensitive, attributeNameCaseSensitive, valueCaseSensitive);
}

int TXMLBase::MatchesNamedTag(const IXMLNode& node, const QString& tag, const QString& nameValue,
                              bool tagCaseSensitive, bool attributeNameCaseSensitive,
                              bool valueCaseSensitive) {
    return MatchesTag(node, tag, NameAttribute, nameValue, tagCaseSensitive, attributeNameCaseSensitive,
                      valueCaseSensitive);
}

// Find-or-add

IXMLNode TXMLBase::FindOrAddChild(const IXMLNode& node, const QString& tag, bool caseSensitive,
                                  int startIndex) {
    const IXMLNode found = FindChildByName(node, tag, caseSensitive, startIndex);
    return found.IsNull() ? AddChild(node, tag, -1) : found;
}

IXMLNode TXMLBase::FindOrAddNamedChild(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                       bool attributeNameCaseSensitive, int startIndex,
                                       const QString& nameValue) {
    const IXMLNode found =
        FindNamedChild(node, tag, tagCaseSensitive, attributeNameCaseSensitive, startIndex, nameValue);
    return found.IsNull() ? AddNamedChild(node, tag, -1, nameValue) : found;
}

IXMLNode TXMLBase::FindOrAddChildWithAttribute(const IXMLNode& node, const QString& tag,
                                               bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                               int startIndex, const QString& attributeName,
                                               const QString& value) {
    const IXMLNode found = FindChildWithAttribute(node, tag, tagCaseSensitive, attributeNameCaseSensitive,
                                                  startIndex, attributeName, value);
    return found.IsNull() ? AddChildWithAttribute(node, tag, -1, attributeName, value) : found;
}

IXMLNode TXMLBase::FindOrAddChildByTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                                  bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                                  int startIndex) {
    if (description.AttributeName.isEmpty())
        return FindOrAddChild(node, description.Tag, tagCaseSensitive, startIndex);
    return FindOrAddChildWithAttribute(node, description.Tag, tagCaseSensitive, attributeNameCaseSensitive,
                                       startIndex, description.AttributeName, description.AttributeValue);
}

IXMLNode TXMLBase::FindOrAddPath(const IXMLNode& node, const TXMLTagDescriptionArray& path,
                                 bool tagCaseSensitive, bool attributeNameCaseSensitive) {
    if (node.IsNull())
        throw EXMLBase(QStringLiteral("Cannot find or add a path without a start node"));
    IXMLNode current = node;
    for (const TXMLTagDescription& step : path)
        current =
            FindOrAddChildByTagDescription(current, step, tagCaseSensitive, attributeNameCaseSensitive, 0);
    return current;
}

// Removal

int TXMLBase::IndexOfNodeInParent(const IXMLNode& node) {
    int index = 0;
    for (IXMLNode child = node.ParentNode().FirstChild(); child; child = child.NextSibling(), ++index)
        if (child == node)
            return index;
    return -1;
}

void TXMLBase::RemoveNode(IXMLNode& node) {
    if (IndexOfNodeInParent(node) >= 0)
        node.Remove();
    node = IXMLNode();
}

void TXMLBase::DeleteAttributeNode(const IXMLNode& element, const IXMLNode& attribute) {
    for (const IXMLNode& candidate : element.Attributes())
        if (candidate == attribute) {
            element.RemoveAttribute(candidate);
            return;
        }
}

void TXMLBase::RemoveAttributeNode(const IXMLNode& attribute) {
    DeleteAttributeNode(attribute.OwnerElement(), attribute);
}

void TXMLBase::DeleteAttribute(const IXMLNode& element, const QString& name) {
    element.RemoveAttribute(element.AttributeNode(name));
}

#pragma once

#include "Globals.h"
#include "MSXMLFunctions.h"
#include "XMLCommon.h"

#include "platform/XmlDom.h"

#include <QString>

#include <cstdint>

// The document class of every XML file of the program.
class TXMLBase : public TXmlDocument {
    T_DECLARE_CLASS(TXMLBase)
public:
    explicit TXMLBase(TObject* owner);
    ~TXMLBase() override;

    TObject* Owner() const { return FOwner; }

    // Node auto-indent with two spaces per level, or none.
    void EnableAutoIndent();
    void DisableAutoIndent();

    // Values. None of these marks the document modified.

    // An attribute's text; for other nodes the text of the first text child (CDATA not considered).
    static QString ReadText(const IXMLNode& node);
    // Writes into an attribute or the first text child (appended when missing); returns the node written.
    IXMLNode WriteText(const IXMLNode& node, const QString& text);
    // The first CDATA child's text, else the first text child's, else empty.
    static QString ReadCDataText(const IXMLNode& node);
    bool WriteCDataText(const IXMLNode& node, const QString& text);
    static IXMLNode FindChildOfType(const IXMLNode& node, int startIndex, int nodeType);
    static IXMLNode FindCDataChild(const IXMLNode& node, int startIndex);
    static IXMLNode FirstCDataChild(const IXMLNode& node);
    static IXMLNode FindTextChild(const IXMLNode& node, int startIndex);
    static IXMLNode FirstTextChild(const IXMLNode& node);
    static void RemoveCDataChildren(const IXMLNode& node);
    static void RemoveTextChildren(const IXMLNode& node);
    static void RemoveNonElementChildren(const IXMLNode& node);
    // ReadCDataText of the child element "val".
    static QString ReadValChild(const IXMLNode& node);
    static QString ReadTagValue(const IXMLNode& node, const TXMLTagDescription& description);
    // The "val" of the child "item" whose "name" is the name.
    static QString ReadItemValue(const IXMLNode& node, const QString& name);
    static std::int32_t ReadInteger(const IXMLNode& node, std::int32_t minimum, std::int32_t maximum,
                                    std::int32_t defaultValue);
    static std::int32_t ReadIntegerInRange(const IXMLNode& node, const TIntRange& limits);
    static std::int32_t ReadIntegerChecked(const IXMLNode& node, std::int32_t minimum, std::int32_t maximum,
                                           std::int32_t outOfRangeValue, std::int32_t defaultValue);
    // "TRUE", "T", "1", "-1" / "FALSE", "F", "0" in any case; anything else gives the default.
    static bool ReadBoolean(const IXMLNode& node, bool defaultValue);
    // The same words with regard to case, from the CDATA (or text) child.
    static bool ReadBooleanCData(const IXMLNode& node, bool defaultValue);
    void WriteInteger(const IXMLNode& node, std::int64_t value);
    void WriteBoolean(const IXMLNode& node, bool value);
    // General format with 8, 16 and 18 significant digits, decimal separator ".".
    void WriteSingle(const IXMLNode& node, float value);
    void WriteDouble(const IXMLNode& node, double value);
    void WriteExtended(const IXMLNode& node, long double value);

    // Creation. A negative child index appends.

    IXMLNode AddChild(const IXMLNode& parent, const QString& tag, int childIndex);
    IXMLNode AddNamedChild(const IXMLNode& parent, const QString& tag, int childIndex,
                           const QString& nameValue);
    IXMLNode CreateNamedElement(const QString& tag, const QString& nameValue);
    IXMLNode AddChildWithAttribute(const IXMLNode& parent, const QString& tag, int childIndex,
                                   const QString& attributeName, const QString& value);
    static IXMLNode AddAttribute(const IXMLNode& element, const QString& name);
    static IXMLNode FindOrAddAttribute(const IXMLNode& element, const QString& name, bool caseSensitive);
    static IXMLNode SetAttribute(const IXMLNode& element, const QString& name, bool caseSensitive,
                                 const QString& value);
    // "lock" = "replace", "ncols" and "maxrows".
    static void WriteTableAttributes(const IXMLNode& element, std::int32_t columnCount,
                                     std::int32_t rowLimit);

    // Search. Names are compared exactly when a flag is true, else ignoring letter case; values of
    // selecting attributes always exactly.

    static IXMLNode FindChildByName(const IXMLNode& node, const QString& name, bool caseSensitive,
                                    int startIndex);
    static IXMLNodeArray GetChildElementsByName(const IXMLNode& node, const QString& name, bool caseSensitive,
                                                int startIndex);
    static IXMLNode FindAttribute(const IXMLNode& element, const QString& name, bool caseSensitive);
    static IXMLNode FindNamedChild(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                   bool attributeNameCaseSensitive, int startIndex, const QString& nameValue);
    static IXMLNode FindChildWithAttribute(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                           bool attributeNameCaseSensitive, int startIndex,
                                           const QString& attributeName, const QString& value);
    static IXMLNode FindChildByTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                              bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                              int startIndex);
    static IXMLNode FindPath(const IXMLNode& node, const TXMLTagDescriptionArray& path, bool tagCaseSensitive,
                             bool attributeNameCaseSensitive);
    // 0 when the node matches the description, else non-zero.
    static int CompareTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                     bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                     bool valueCaseSensitive);
    static int MatchesTag(const IXMLNode& node, const QString& tag, const QString& attributeName,
                          const QString& attributeValue, bool tagCaseSensitive,
                          bool attributeNameCaseSensitive, bool valueCaseSensitive);
    static int MatchesNamedTag(const IXMLNode& node, const QString& tag, const QString& nameValue,
                               bool tagCaseSensitive, bool attributeNameCaseSensitive,
                               bool valueCaseSensitive);

    // Find-or-add: found, else appended.

    IXMLNode FindOrAddChild(const IXMLNode& node, const QString& tag, bool caseSensitive, int startIndex);
    IXMLNode FindOrAddNamedChild(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                 bool attributeNameCaseSensitive, int startIndex, const QString& nameValue);
    IXMLNode FindOrAddChildWithAttribute(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                         bool attributeNameCaseSensitive, int startIndex,
                                         const QString& attributeName, const QString& value);
    IXMLNode FindOrAddChildByTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                            bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                            int startIndex);
    // Each step found or created from the node; the last node (the node itself for an empty path).
    // Raises EXMLBase without a start node.
    IXMLNode FindOrAddPath(const IXMLNode& node, const TXMLTagDescriptionArray& path, bool tagCaseSensitive,
                           bool attributeNameCaseSensitive);

    // Removal.

    static int IndexOfNodeInParent(const IXMLNode& node);
    // Takes the node out of its parent when it has one; the reference is cleared in every case.
    static void RemoveNode(IXMLNode& node);
    static void DeleteAttributeNode(const IXMLNode& element, const IXMLNode& attribute);
    static void RemoveAttributeNode(const IXMLNode& attribute);
    static void DeleteAttribute(const IXMLNode& element, const QString& name);

private:
    TObject* FOwner;
};

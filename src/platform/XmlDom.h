// The DOM adapter over pugixml: documents, nodes, attributes and XPath.
#pragma once

#include "ClassRef.h"
#include "Exception.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

namespace pugi {
class xml_writer;
struct xml_node_struct;
struct xml_attribute_struct;
} // namespace pugi

// A document that cannot be parsed, an invalid XPath or a tree edit the DOM does not allow.
T_DECLARE_EXCEPTION(EXmlDomError, Exception)
// A document whose elements nest deeper than any file of the program does (MaxElementDepth).
T_DECLARE_EXCEPTION(EXmlTooDeep, EXmlDomError)

inline constexpr int MaxElementDepth = 256;

// A document or node printed as UTF-8 in pieces of bounded size: the print made while the tree is held
// takes memory the process reuses, where one buffer of a big project's size would be fresh pages each
// time. Turned into text or a document's output form after the hold ends, on any thread.
class TXmlPrint {
public:
    void Append(const char* data, qsizetype size);
    qsizetype Size() const { return FSize; }
    const std::vector<QByteArray>& Pieces() const { return FPieces; }
    // The pieces decoded as QString::fromUtf8 decodes them joined.
    QString Text() const;

private:
    std::vector<QByteArray> FPieces;
    qsizetype FSize = 0;
};

// W3C DOM node type numbers.
enum TXmlNodeType : int {
    ntNone = 0,
    ntElement = 1,
    ntAttribute = 2,
    ntText = 3,
    ntCData = 4,
    ntEntityReference = 5,
    ntEntity = 6,
    ntProcessingInstruction = 7,
    ntComment = 8,
    ntDocument = 9,
    ntDocumentType = 10,
    ntDocumentFragment = 11,
    ntNotation = 12,
};

enum class TXmlEncoding { Utf8, Utf16 };

class TXmlDocument;
struct TXmlTree;

// A handle to one node of a document; a default handle is nil. Handles compare by node identity. A handle
// keeps its tree alive, so it stays safe after its node was removed, after the document was reloaded and
// after the document object was destroyed. An attribute handle knows its owner element; once the attribute
// is deleted the handle behaves as nil.
class TXmlNode {
public:
    TXmlNode() = default;

    bool IsNull() const;
    explicit operator bool() const { return !IsNull(); }
    friend bool operator==(const TXmlNode& a, const TXmlNode& b);
    friend bool operator!=(const TXmlNode& a, const TXmlNode& b) { return !(a == b); }

    int NodeType() const;
    // The DOM name: the tag or attribute name, a processing instruction's target, "#text",
    // "#cdata-section", "#comment", "#document".
    QString NodeName() const;
    // The DOM value: an attribute's text; the content of a text, CDATA, comment or processing instruction
    // node; for an element whose only child is a text or CDATA node, that child's text; else empty.
    QString NodeValue() const;
    // Sets an attribute's text or the content of a text, CDATA, comment or processing instruction node.
    void SetNodeValue(const QString& value) const;

    // The parent node; nil for attributes, for the document node and for nodes not in the tree.
    TXmlNode ParentNode() const;
    // The element that carries this attribute; nil for other nodes.
    TXmlNode OwnerElement() const;
    // The document object the node belongs to; nullptr once it is gone.
    TXmlDocument* OwnerDocument() const;
    bool SameDocument(const TXmlNode& other) const;
    // True while the node (or its top ancestor) is in the document's tree.
    bool InTree() const;

    int ChildCount() const;
    TXmlNode ChildAt(int index) const;
    std::vector<TXmlNode> ChildNodes() const;
    TXmlNode FirstChild() const;
    TXmlNode LastChild() const;
    TXmlNode NextSibling() const;
    TXmlNode PreviousSibling() const;
    bool HasChildNodes() const;
    // Whether NodeName equals the name, ASCII letters in either case unless caseSensitive (SameText).
    bool NameIs(const QString& name, bool caseSensitive) const;
    // Whether NodeValue equals the text exactly; an attribute's value is compared without a copy.
    bool ValueIs(const QString& text) const;
    // The first child from the child index on whose NodeName equals the name (as NameIs); nil when none.
    TXmlNode FindChild(const QString& name, int startIndex, bool caseSensitive) const;
    // Every such child, in document order.
    std::vector<TXmlNode> FindChildren(const QString& name, int startIndex, bool caseSensitive) const;
    // The first child from the child index on whose NodeType is the type; nil when none.
    TXmlNode FindChildOfType(int nodeType, int startIndex) const;
    // The value of the first text child; empty when there is none.
    QString TextChildValue() const;
    // Sets the value of the first text child; false when there is none.
    bool SetTextChildValue(const QString& text) const;

    int AttributeCount() const;
    TXmlNode AttributeAt(int index) const;
    std::vector<TXmlNode> Attributes() const;
    // The first attribute whose name equals the name (as NameIs), or nil.
    TXmlNode FindAttribute(const QString& name, bool caseSensitive) const;
    // The first attribute with exactly this name, or nil.
    TXmlNode AttributeNode(const QString& name) const;
    // The text of the first attribute with exactly this name; empty when there is none.
    QString AttributeValue(const QString& name) const;
    // Sets the first attribute of that name, adding it when missing.
    void SetAttributeValue(const QString& name, const QString& value) const;
    // Adds a new attribute node, even when one of that name exists.
    TXmlNode AddAttribute(const QString& name) const;
    // Deletes this attribute node from its owner element.
    void RemoveAttribute(const TXmlNode& attribute) const;

    // Appends or inserts a child (a negative or too large index appends). A node of the same document is
    // moved; a node of another document is copied, and the copy is returned.
    TXmlNode AppendChild(const TXmlNode& child) const;
    TXmlNode InsertChild(int index, const TXmlNode& child) const;
    TXmlNode InsertBefore(const TXmlNode& child, const TXmlNode& reference) const;
    // Takes the node out of the tree; it stays usable, detached, until it is placed again.
    void Remove() const;
    // A copy of the node (with its subtree when deep), detached in the same document.
    TXmlNode CloneNode(bool deep) const;

    // The node's XML text, unindented.
    QString Xml() const;
    // The same as a print, for another thread while the tree is held.
    TXmlPrint Print() const;

    // XPath relative to this node; nil or empty when nothing matches. Raises EXmlDomError for a bad query.
    TXmlNode SelectSingleNode(const QString& xpath) const;
    std::vector<TXmlNode> SelectNodes(const QString& xpath) const;

private:
    friend class TXmlDocument;
    TXmlNode(std::shared_ptr<TXmlTree> tree, pugi::xml_node_struct* node, pugi::xml_attribute_struct* attr);

    bool IsAttribute() const { return FAttr != nullptr; }
    bool IsHolder(pugi::xml_node_struct* node) const;
    // Whether the element keeps the text of its only child in its own value (as parsed).
    bool HoldsEmbeddedText() const;
    // Gives such an element its text node, before anything hands out or changes its children.
    void UnembedText() const;
    // False when the element's only child, text kept in its own value, cannot be a child of that name
    // from the index on; when it can, the text gets its node.
    bool TextChildMayMatch(const QString& name, int startIndex, bool caseSensitive) const;
    // A handle to the node, or to its next (forward) or previous neighbour when it is the hidden holder.
    TXmlNode SkipHolder(pugi::xml_node_struct* node, bool forward) const;
    // The child at the index, the hidden holder not counted; null when there is none.
    pugi::xml_node_struct* ChildNodeAt(int index) const;

    std::shared_ptr<TXmlTree> FTree;
    pugi::xml_node_struct* FNode = nullptr; // for an attribute: its owner element
    pugi::xml_attribute_struct* FAttr = nullptr;
    std::uint32_t FAttrSerial = 0;
};

// Keeps a document's tree unchanged while another thread prints it (SaveToBytes): every change to the
// tree, its creation of nodes and a load or clear of the document wait until the hold ends. Reads go on
// meanwhile. Made by TXmlDocument::HoldForPrint on the document's thread; released on any thread.
class TXmlPrintHold {
public:
    TXmlPrintHold() = default;
    TXmlPrintHold(TXmlPrintHold&& other) noexcept : FTree(std::move(other.FTree)) {}
    TXmlPrintHold& operator=(TXmlPrintHold&& other) noexcept;
    TXmlPrintHold(const TXmlPrintHold&) = delete;
    TXmlPrintHold& operator=(const TXmlPrintHold&) = delete;
    ~TXmlPrintHold() { Release(); }
    void Release() noexcept;

private:
    friend class TXmlDocument;
    explicit TXmlPrintHold(std::shared_ptr<TXmlTree> tree);

    std::shared_ptr<TXmlTree> FTree;
};

// Raises the error again naming the file: "Cannot open file "<name>". <message>".
[[noreturn]] void RaiseTooDeep(const QString& fileName, const EXmlTooDeep& error);

// An XML document: load and save from file, device, bytes and text, node creation, and the output form
// (encoding, declaration and indentation) of its kind.
class TXmlDocument : public TObject {
    T_DECLARE_CLASS(TXmlDocument)
public:
    TXmlDocument();
    ~TXmlDocument() override;
    TXmlDocument(const TXmlDocument&) = delete;
    TXmlDocument& operator=(const TXmlDocument&) = delete;

    TXmlNode DocumentNode() const;
    // The root element; nil for an empty document.
    TXmlNode DocumentElement() const;
    // Replaces the root element (or adds it); returns the node placed.
    TXmlNode SetDocumentElement(const TXmlNode& element);
    bool IsEmpty() const { return DocumentElement().IsNull(); }
    // Starts a new empty tree; handles into the old tree stay valid but belong to no document.
    void Clear();

    TXmlNode CreateElement(const QString& name);
    TXmlNode CreateTextNode(const QString& text);
    TXmlNode CreateCDataSection(const QString& text);
    TXmlNode CreateComment(const QString& text);
    TXmlNode CreateProcessingInstruction(const QString& target, const QString& data);
    // A detached copy in this document of a node of any document.
    TXmlNode ImportNode(const TXmlNode& node, bool deep);

    // Loading replaces the tree; parse failures raise EXmlDomError and leave the document as it was.
    void LoadFromText(const QString& text);
    void LoadFromBytes(const QByteArray& bytes);
    void LoadFromDevice(QIODevice& device);
    void LoadFromFile(const QString& fileName);

    // The whole document in its output form. Safe on another thread while the tree is held for it.
    QByteArray SaveToBytes() const;
    // SaveToBytes in two steps: the print, made while the tree is held, and its output form, made after.
    TXmlPrint PrintForOutput() const;
    QByteArray OutputForm(const TXmlPrint& print) const;
    TXmlPrintHold HoldForPrint() const;
    void SaveToDevice(QIODevice& device) const;
    // Writes beside the file and renames over it, so a failed save leaves the old file whole.
    void SaveToFile(const QString& fileName) const;
    // The document's text with its declaration, without byte order mark.
    QString XmlText() const;

    TXmlEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TXmlEncoding encoding);
    // The indent text per level; empty writes the document without line breaks.
    const QString& Indent() const { return FIndent; }
    void SetIndent(const QString& indent);

private:
    // A node of the given pugixml type in the holder, with the name and value that are not null.
    TXmlNode CreateDetached(int type, const QString& name, const QString& value);
    // Parses bytes in the given pugixml encoding into a new tree that replaces the current one.
    void LoadBuffer(const QByteArray& bytes, int encoding);
    void ReplaceTree(std::shared_ptr<TXmlTree> tree);
    QByteArray Declaration() const;
    // Prints the tree but the holder in the output form, as UTF-8.
    void PrintTree(pugi::xml_writer& writer) const;

    std::shared_ptr<TXmlTree> FTree;
    TXmlEncoding FEncoding = TXmlEncoding::Utf8;
    QString FIndent = QStringLiteral("  ");
};

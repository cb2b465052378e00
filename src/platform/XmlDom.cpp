/*
 * Wraps a pugixml tree in handles that share its ownership, so the tree lives as long as a
 * document, a handle or a print hold refers to it. Nodes are moved under a hidden holder instead
 * of being freed, and a load builds a fresh tree that replaces the old one after it has parsed and
 * passed the depth check. Element text may stay in the element's own value until a caller needs a
 * real text node. Code that changes the tree first waits for prints held by other threads. Saving
 * prints UTF-8 in pieces and then converts them to the chosen encoding.
 */
#include "XmlDom.h"

#include "AnsiCodec.h"
#include "LockedFile.h"
#include "SysUtils.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

T_DEFINE_CLASS(EXmlDomError, Exception)
T_DEFINE_CLASS(EXmlTooDeep, EXmlDomError)
T_DEFINE_CLASS(TXmlDocument, TObject)

// One parsed tree. Removed and newly created nodes live under a hidden holder element at the top of the
// tree, which is never counted, searched or saved, so no node is freed while a handle may point at it.
struct TXmlTree {
    pugi::xml_document Doc;
    pugi::xml_node Holder;
    // Set by TXmlDocument::ReplaceTree and cleared when the document dies or takes another tree,
    // while handles may still keep this tree alive.
    TXmlDocument* Owner = nullptr;
    // How often the memory of each deleted attribute was freed, so a handle to a deleted attribute never
    // takes a later attribute placed at the same address for its own.
    std::unordered_map<const pugi::xml_attribute_struct*, std::uint32_t> DeletedAttributes;

    // Whether an element may keep its text in its own value: a load stores the text of an element whose
    // only child is text there instead of in a node of its own, which saves a node per value.
    bool MayHoldEmbeddedText = false;

    TXmlTree() { AddHolder(); }
    // Called by the constructor and again after a load, because load_buffer empties the document
    // and the first holder goes with it.
    void AddHolder() { Holder = Doc.append_child(pugi::node_element); }
    // Zero for an address that has had no deletion. Example: a handle made at serial 0 turns null
    // once its attribute is deleted, as the count is then 1; an attribute placed later at the same
    // address gets handles with serial 1.
    std::uint32_t AttributeSerial(const pugi::xml_attribute_struct* attr) const {
        const auto it = DeletedAttributes.find(attr);
        return it == DeletedAttributes.end() ? 0 : it->second;
    }
    // Every removal of an attribute must come through here: without the count an old handle could
    // pass for a newer attribute at the same address.
    void DeleteAttribute(pugi::xml_node owner, pugi::xml_attribute attr) {
        ++DeletedAttributes[attr.internal_object()];
        owner.remove_attribute(attr);
    }
    // Gives an element that keeps its text in its own value the text node that stands for it, in place,
    // so everything that needs the node itself sees the tree as parsed. Changes the tree: the one place
    // where a read path does.
    void UnembedText(pugi::xml_node element);
    // The same for every element of the tree, detached ones included.
    void UnembedAllText();
    // Replaces the text an element keeps in its own value by a text that is not empty.
    void SetEmbeddedText(pugi::xml_node element, const QByteArray& text);

    // Prints on other threads in progress (TXmlPrintHold); every change waits until none is.
    std::atomic<int> Prints = 0;
    std::mutex PrintMutex;
    std::condition_variable PrintsDone;
    // Blocks a change until the count of held prints is zero; with no print running it costs one
    // atomic read. The thread that makes the change must not itself keep a hold on the same tree,
    // or it would wait for itself.
    void WaitForPrints() {
        if (Prints.load(std::memory_order_acquire) == 0)
            return;
        std::unique_lock lock(PrintMutex);
        PrintsDone.wait(lock, [this] { return Prints.load(std::memory_order_acquire) == 0; });
    }
    void EndPrint() {
        {
            // The count drops under the mutex so that a waiter cannot test it, find it above zero
            // and then miss the notification before it sleeps.
            const std::lock_guard lock(PrintMutex);
            Prints.fetch_sub(1, std::memory_order_acq_rel);
        }
        PrintsDone.notify_all();
    }
};

namespace {

// Whitespace between elements is layout and is dropped; a whitespace-only value of an element is kept. The
// first text of an element is kept in the element's own value (see TXmlTree::UnembedText).
constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                  pugi::parse_doctype | pugi::parse_ws_pcdata_single |
                                  pugi::parse_embed_pcdata;

// Whether the element keeps its text in its own value; such an element has no child nodes.
bool KeepsTextInValue(const pugi::xml_node& n) {
    // value() gives an empty string and not null for a node without a value, so its first
    // character can be read directly.
    return n.type() == pugi::node_element && *n.value() != 0;
}

// The node after n in document order below top, or null.
pugi::xml_node NextInTree(pugi::xml_node n, const pugi::xml_node& top, int& depth) {
    // Goes down first, then sideways, then up until an ancestor has a next sibling. In a(b(c), d)
    // with a at depth 0, c has depth 2; the step after c climbs to b, lowers the depth to 1 and
    // returns d.
    if (n.first_child()) {
        ++depth;
        return n.first_child();
    }
    for (; n != top; n = n.parent(), --depth)
        if (n.next_sibling())
            return n.next_sibling();
    return {};
}

// Checks that no element is deeper than MaxElementDepth (the root element is at depth 1) and leaves
// embedded text only in elements without children (text that comes before the first child of an element
// gets its node back). Walks without recursion; false when too deep.
bool SettleParsedTree(TXmlTree& tree) {
    // Depth counts from 0 for the root element here, so level 1 is depth 0 and an element at level
    // MaxElementDepth + 1 is the first to fail. The holder is absent at this point, since it is
    // added back after the check.
    int depth = 0;
    for (pugi::xml_node n = tree.Doc.first_child(); n; n = NextInTree(n, tree.Doc, depth)) {
        if (n.type() != pugi::node_element)
            continue;
        if (depth >= MaxElementDepth)
            return false;
        // The text goes in front of the present children, which is its place in the source. The
        // walk visits the new text node next and skips it, as it is not an element.
        if (n.first_child())
            tree.UnembedText(n);
    }
    return true;
}

QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

QString FromUtf8(const pugi::char_t* text) {
    return QString::fromUtf8(text);
}

pugi::xml_node Node(pugi::xml_node_struct* node) {
    return pugi::xml_node(node);
}

// Appends the printed UTF-8 to a print in pieces.
class TPrintWriter final : public pugi::xml_writer {
public:
    explicit TPrintWriter(TXmlPrint& out) : FOut(out) {}
    void write(const void* data, size_t size) override {
        FOut.Append(static_cast<const char*>(data), qsizetype(size));
    }

private:
    TXmlPrint& FOut;
};

// Decodes the printed UTF-8 as QString::fromUtf8 does, appending the UTF-16 code units to a text or, on
// little-endian hosts, to bytes.
template <class TOut> class TUtf16Writer final : public pugi::xml_writer {
public:
    explicit TUtf16Writer(TOut& out) : FOut(out) {}
    void write(const void* data, size_t size) override {
        // Elements of the output per UTF-16 code unit: 1 for a QString, 2 for a QByteArray, whose
        // sizes count bytes.
        constexpr qsizetype unit = qsizetype(sizeof(QChar) / sizeof(*FOut.data()));
        const qsizetype start = FOut.size();
        // Grows to the upper bound the decoder asks for, then the last resize cuts back to what
        // was written. A two-byte "é" ends as one code unit, so it takes one place in a text and
        // two in bytes.
        FOut.resize(start + FDecoder.requiredSpace(qsizetype(size)) * unit);
        auto* begin = reinterpret_cast<QChar*>(FOut.data() + start);
        const QChar* end =
            FDecoder.appendToBuffer(begin, QByteArrayView(static_cast<const char*>(data), qsizetype(size)));
        FOut.resize(start + (end - begin) * unit);
    }

private:
    TOut& FOut;
    // Keeps its state between writes, so a UTF-8 sequence split over two pieces is still decoded
    // as one character.
    QStringDecoder FDecoder{QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom};
};

// A piece of a print stays below the size for which the allocator maps fresh pages.
constexpr qsizetype PrintPieceSize = 64 * 1024;

// Room for what decoding may add beyond one UTF-16 code unit per UTF-8 byte.
constexpr qsizetype DecodeSlack = 16;

} // namespace

void TXmlPrint::Append(const char* data, qsizetype size) {
    // A chunk is not split: 60 KB in the last piece plus 10 KB more would exceed 64 KB and starts
    // a new piece, and a chunk above the limit gets a piece to itself.
    if (FPieces.empty() || FPieces.back().size() + size > PrintPieceSize)
        FPieces.emplace_back();
    FPieces.back().append(data, size);
    FSize += size;
}

QString TXmlPrint::Text() const {
    QString text;
    // UTF-8 has at least as many bytes as UTF-16 has code units, so one reservation covers the
    // whole print.
    text.reserve(FSize + DecodeSlack);
    TUtf16Writer<QString> decoder(text);
    for (const QByteArray& piece : FPieces)
        decoder.write(piece.constData(), size_t(piece.size()));
    return text;
}

namespace {

// A copy of the node (with its subtree when deep, else with its attributes only) in the holder.
pugi::xml_node CopyIntoHolder(TXmlTree& tree, const pugi::xml_node& source, bool deep) {
    if (deep) {
        // The source may come from another tree and bring embedded text along, which SelectNodes
        // has to know about.
        tree.MayHoldEmbeddedText = true;
        return tree.Holder.append_copy(source);
    }
    // pugixml ignores a name or value set on a node kind that has none. An element's embedded text
    // is therefore left out of a shallow copy, just as a text child would be.
    pugi::xml_node copy = tree.Holder.append_child(source.type());
    copy.set_name(source.name());
    copy.set_value(source.value());
    for (const pugi::xml_attribute a : source.attributes())
        copy.append_copy(a);
    return copy;
}

[[noreturn]] void RaiseDom(const QString& text) {
    throw EXmlDomError(text);
}

// pugixml detects UTF-8, UTF-16, UTF-32 and Latin-1 itself; a document whose declaration names the
// ANSI code page (Windows-1252) is decoded by us.
bool DeclaresAnsiCodePage(const QByteArray& bytes) {
    // Compares plain bytes, so input in UTF-16 or with a byte order mark fails here and goes to
    // pugixml's own detection.
    if (!bytes.startsWith("<?xml"))
        return false;
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return false;
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    // Latin-1 maps each byte to one character, so the declaration can be read before the encoding
    // is known. Without a match captured(1) is empty and neither name below fits.
    const QString name = encoding.match(QString::fromLatin1(bytes.left(end))).captured(1);
    return name.compare(QStringLiteral("windows-1252"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("cp1252"), Qt::CaseInsensitive) == 0;
}

} // namespace

void TXmlTree::UnembedText(pugi::xml_node element) {
    if (!KeepsTextInValue(element))
        return;
    WaitForPrints();
    // The text is copied into the new node before the element's own value is cleared, since that
    // value is the source of the copy.
    pugi::xml_node text = element.prepend_child(pugi::node_pcdata);
    if (!text || !text.set_value(element.value()))
        throw std::bad_alloc();
    // An element's text accessor clears the element's own value while it holds one.
    element.text().set("");
}

// Expects an element that already keeps text in its value. On another element the text accessor
// would go to a text child, or create one.
void TXmlTree::SetEmbeddedText(pugi::xml_node element, const QByteArray& text) {
    WaitForPrints();
    if (!element.text().set(text.constData()))
        throw std::bad_alloc();
}

void TXmlTree::UnembedAllText() {
    int depth = 0;
    // Starts at the document, so the holder and the detached nodes below it are visited too.
    for (pugi::xml_node n = Doc.first_child(); n; n = NextInTree(n, Doc, depth))
        UnembedText(n);
    // Lets later queries skip this walk until a load or a deep copy may bring embedded text in
    // again.
    MayHoldEmbeddedText = false;
}

namespace {

bool IsTextLike(pugi::xml_node_type type) {
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

// Meant for a value between double quotes, so "'" and ">" stay as they are. The text a<"b" becomes
// a&lt;&quot;b&quot;. Going character by character keeps the "&" of an added entity from being
// escaped again.
QString EscapeAttribute(const QString& value) {
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

// The serial is looked up through FTree because the parameter has been moved from by then; FTree
// must stay declared before FAttrSerial in the class.
TXmlNode::TXmlNode(std::shared_ptr<TXmlTree> tree, pugi::xml_node_struct* node,
                   pugi::xml_attribute_struct* attr)
    : FTree(std::move(tree)), FNode(node), FAttr(attr), FAttrSerial(attr ? FTree->AttributeSerial(attr) : 0) {
}

namespace {

// Looks for the address among the owner's present attributes and does not read through attr, which
// may point at freed memory.
pugi::xml_attribute LiveAttribute(pugi::xml_node_struct* owner, pugi::xml_attribute_struct* attr) {
    for (pugi::xml_attribute a = Node(owner).first_attribute(); a; a = a.next_attribute())
        if (a.internal_object() == attr)
            return a;
    return {};
}

// The top of the part of the tree a node is in: the document for nodes in the tree, else the detached
// node directly under the holder.
pugi::xml_node_struct* GroupOf(const TXmlTree& tree, pugi::xml_node n) {
    // Climbs to the top, so the cost grows with depth. For a text inside b of a detached a(b) the
    // result is a; for a node in the document it is the document node.
    for (pugi::xml_node parent = n.parent(); parent; n = parent, parent = n.parent()) {
        if (parent == tree.Holder)
            return n.internal_object();
    }
    return tree.Doc.internal_object();
}

pugi::xml_node RootElement(const TXmlTree& tree) {
    // The holder is an element at the top level as well and must not pass for the root.
    for (const pugi::xml_node c : tree.Doc.children())
        if (c.type() == pugi::node_element && c != tree.Holder)
            return c;
    return {};
}

} // namespace

bool TXmlNode::IsHolder(pugi::xml_node_struct* node) const {
    return FTree && node == FTree->Holder.internal_object();
}

bool TXmlNode::IsNull() const {
    if (!FTree || !FNode)
        return true;
    // Nodes need no such test because removal keeps them in memory. For an attribute the count is
    // compared first, then its presence on the owner.
    return FAttr && (FTree->AttributeSerial(FAttr) != FAttrSerial || !LiveAttribute(FNode, FAttr));
}

// Two null handles are equal whatever tree or node they were made from; a null handle differs from
// a live one.
bool operator==(const TXmlNode& a, const TXmlNode& b) {
    const bool aNull = a.IsNull();
    if (aNull || b.IsNull())
        return aNull == b.IsNull();
    return a.FTree == b.FTree && a.FNode == b.FNode && a.FAttr == b.FAttr;
}

int TXmlNode::NodeType() const {
    if (IsNull())
        return ntNone;
    if (IsAttribute())
        return ntAttribute;
    switch (Node(FNode).type()) {
    case pugi::node_document:
        return ntDocument;
    case pugi::node_element:
        return ntElement;
    case pugi::node_pcdata:
        return ntText;
    case pugi::node_cdata:
        return ntCData;
    case pugi::node_comment:
        return ntComment;
    case pugi::node_pi:
    case pugi::node_declaration:
        return ntProcessingInstruction;
    case pugi::node_doctype:
        return ntDocumentType;
    default:
        return ntNone;
    }
}

QString TXmlNode::NodeName() const {
    if (IsNull())
        return {};
    if (IsAttribute())
        return FromUtf8(pugi::xml_attribute(FAttr).name());
    const pugi::xml_node n = Node(FNode);
    switch (n.type()) {
    case pugi::node_document:
        return QStringLiteral("#document");
    case pugi::node_pcdata:
        return QStringLiteral("#text");
    case pugi::node_cdata:
        return QStringLiteral("#cdata-section");
    case pugi::node_comment:
        return QStringLiteral("#comment");
    case pugi::node_declaration:
        return QStringLiteral("xml");
    case pugi::node_doctype:
        // The value of a doctype holds everything after the keyword, so its first word is the
        // name: note SYSTEM "a.dtd" gives note.
        return FromUtf8(n.value()).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    default:
        return FromUtf8(n.name());
    }
}

QString TXmlNode::NodeValue() const {
    if (IsNull())
        return {};
    if (IsAttribute())
        return FromUtf8(pugi::xml_attribute(FAttr).value());
    const pugi::xml_node n = Node(FNode);
    switch (n.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
        return FromUtf8(n.value());
    // An element has a value when text or CDATA is its sole child: <a>5</a> gives "5", while
    // <a>5<b/></a> and an empty element give a null text.
    case pugi::node_element: {
        if (KeepsTextInValue(n))
            return FromUtf8(n.value());
        const pugi::xml_node child = n.first_child();
        if (child && !child.next_sibling() && IsTextLike(child.type()))
            return FromUtf8(child.value());
        return {};
    }
    default:
        return {};
    }
}

// Does nothing for an element, a document, a declaration or a doctype; the text of an element is
// set with SetTextChildValue. Setting the value keeps the node or attribute in place, so handles
// to it remain good.
void TXmlNode::SetNodeValue(const QString& value) const {
    if (IsNull())
        return;
    FTree->WaitForPrints();
    if (IsAttribute()) {
        pugi::xml_attribute(FAttr).set_value(Utf8(value).constData());
        return;
    }
    pugi::xml_node n = Node(FNode);
    switch (n.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
        n.set_value(Utf8(value).constData());
        break;
    default:
        break;
    }
}

// A node directly under the holder reports no parent, which is how callers recognise the top of a
// detached part.
TXmlNode TXmlNode::ParentNode() const {
    if (IsNull() || IsAttribute())
        return {};
    const pugi::xml_node parent = Node(FNode).parent();
    if (!parent || IsHolder(parent.internal_object()))
        return {};
    return TXmlNode(FTree, parent.internal_object(), nullptr);
}

TXmlNode TXmlNode::OwnerElement() const {
    if (IsNull() || !IsAttribute())
        return {};
    return TXmlNode(FTree, FNode, nullptr);
}

TXmlDocument* TXmlNode::OwnerDocument() const {
    return FTree ? FTree->Owner : nullptr;
}

bool TXmlNode::SameDocument(const TXmlNode& other) const {
    return FTree && FTree == other.FTree;
}

bool TXmlNode::InTree() const {
    return !IsNull() && GroupOf(*FTree, Node(FNode)) == FTree->Doc.internal_object();
}

int TXmlNode::ChildCount() const {
    if (IsNull() || IsAttribute())
        return 0;
    const pugi::xml_node n = Node(FNode);
    // Counts the embedded text as the one child it stands for without creating the node, so
    // counting does not change the tree.
    if (KeepsTextInValue(n))
        return 1;
    int count = 0;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        count += IsHolder(c.internal_object()) ? 0 : 1;
    return count;
}

bool TXmlNode::HasChildNodes() const {
    if (IsNull() || IsAttribute())
        return false;
    const pugi::xml_node n = Node(FNode);
    if (KeepsTextInValue(n))
        return true;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (!IsHolder(c.internal_object()))
            return true;
    return false;
}

bool TXmlNode::HoldsEmbeddedText() const {
    return !IsNull() && !IsAttribute() && KeepsTextInValue(Node(FNode));
}

void TXmlNode::UnembedText() const {
    if (HoldsEmbeddedText())
        FTree->UnembedText(Node(FNode));
}

// Tells a search by name whether to go on, and creates the text node when it could be the answer.
// Embedded text is a sole child called "#text" at index 0, so looking for "b" in <a>5</a> ends
// here with the tree unchanged. True for other nodes means that the normal search has to decide.
bool TXmlNode::TextChildMayMatch(const QString& name, int startIndex, bool caseSensitive) const {
    if (!HoldsEmbeddedText())
        return true;
    const QString textName = QStringLiteral("#text");
    if (startIndex > 0 || !(caseSensitive ? name == textName : SameText(name, textName)))
        return false;
    UnembedText();
    return true;
}

TXmlNode TXmlNode::ChildAt(int index) const {
    if (index < 0)
        return {};
    // Walks with handles from the first child and ends with a null handle when the index is past
    // the last child.
    TXmlNode c = FirstChild();
    for (; c && index > 0; --index)
        c = c.NextSibling();
    return c;
}

namespace {

// The name test of NameIs on the raw name: 1 equal, -1 different, 0 undecided (non-ASCII on both sides).
int CompareAsciiName(const char* raw, const QString& name, bool caseSensitive) {
    const auto upper = [](char16_t c) { return c >= 'a' && c <= 'z' ? char16_t(c - 32) : c; };
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Reading raw[i] stays inside the text, because a zero byte ends the loop before the next
        // position is looked at.
        const auto b = static_cast<unsigned char>(raw[i]);
        const char16_t c = name.at(i).unicode();
        if (b == 0)
            return -1;
        // One UTF-8 byte cannot be compared with one UTF-16 code unit above the ASCII range. If
        // just one side is ASCII the characters differ for certain, and the next test settles it.
        if (b >= 0x80 && c >= 0x80)
            return 0;
        if (b != c && (caseSensitive || upper(b) != upper(c)))
            return -1;
    }
    // All of name has matched, so raw must end here too: "items" against "item" agrees on four
    // characters and fails on the "s".
    return raw[size] == 0 ? 1 : -1;
}

bool RawNameIs(const char* raw, const QString& name, bool caseSensitive) {
    const int result = CompareAsciiName(raw, name, caseSensitive);
    if (result != 0)
        return result > 0;
    // Decodes just for the undecided case, which saves an allocation for the usual ASCII names.
    const QString text = FromUtf8(raw);
    return caseSensitive ? text == name : SameText(text, name);
}

} // namespace

// Compares attribute values and embedded texts in place; other nodes go through NodeValue. The
// comparison is case-sensitive.
bool TXmlNode::ValueIs(const QString& text) const {
    if (IsNull() || (!IsAttribute() && !HoldsEmbeddedText()))
        return NodeValue() == text;
    const char* raw = IsAttribute() ? pugi::xml_attribute(FAttr).value() : Node(FNode).value();
    const int result = CompareAsciiName(raw, text, true);
    return result != 0 ? result > 0 : FromUtf8(raw) == text;
}

bool TXmlNode::NameIs(const QString& name, bool caseSensitive) const {
    // A null handle has an empty name, in line with NodeName.
    if (IsNull())
        return name.isEmpty();
    if (IsAttribute())
        return RawNameIs(pugi::xml_attribute(FAttr).name(), name, caseSensitive);
    const pugi::xml_node n = Node(FNode);
    // Elements and processing instructions carry their own names; the remaining kinds have fixed
    // or derived ones that NodeName supplies.
    if (n.type() == pugi::node_element || n.type() == pugi::node_pi)
        return RawNameIs(n.name(), name, caseSensitive);
    return caseSensitive ? NodeName() == name : SameText(NodeName(), name);
}

pugi::xml_node_struct* TXmlNode::ChildNodeAt(int index) const {
    if (index < 0 || IsNull() || IsAttribute())
        return nullptr;
    UnembedText();
    for (pugi::xml_node c = Node(FNode).first_child(); c; c = c.next_sibling())
        if (!IsHolder(c.internal_object()) && index-- == 0)
            return c.internal_object();
    return nullptr;
}

TXmlNode TXmlNode::FindChild(const QString& name, int startIndex, bool caseSensitive) const {
    if (!TextChildMayMatch(name, startIndex, caseSensitive))
        return {};
    // A negative start index counts as 0 here and in FindChildren, whereas FindChildOfType returns
    // a null handle for it.
    for (pugi::xml_node c(ChildNodeAt(std::max(startIndex, 0))); c; c = c.next_sibling()) {
        if (IsHolder(c.internal_object()))
            continue;
        // An element's name is told on the raw name, without a handle (NameIs).
        if (c.type() == pugi::node_element && !RawNameIs(c.name(), name, caseSensitive))
            continue;
        TXmlNode child(FTree, c.internal_object(), nullptr);
        if (child.NameIs(name, caseSensitive))
            return child;
    }
    return {};
}

std::vector<TXmlNode> TXmlNode::FindChildren(const QString& name, int startIndex, bool caseSensitive) const {
    std::vector<TXmlNode> found;
    if (!TextChildMayMatch(name, startIndex, caseSensitive))
        return found;
    for (pugi::xml_node c(ChildNodeAt(std::max(startIndex, 0))); c; c = c.next_sibling()) {
        if (IsHolder(c.internal_object()))
            continue;
        TXmlNode child(FTree, c.internal_object(), nullptr);
        if (child.NameIs(name, caseSensitive))
            found.push_back(std::move(child));
    }
    return found;
}

TXmlNode TXmlNode::FindChildOfType(int nodeType, int startIndex) const {
    // Embedded text can answer just for a text node at index 0; leaving early otherwise spares
    // creating the node.
    if (startIndex < 0 || (HoldsEmbeddedText() && (nodeType != ntText || startIndex > 0)))
        return {};
    for (TXmlNode c = ChildAt(startIndex); c; c = c.NextSibling())
        if (c.NodeType() == nodeType)
            return c;
    return {};
}

// Returns the first text child even among other children: <a><b/>x</a> gives "x" here but a null
// text from NodeValue. CDATA is a different node type and is not found.
QString TXmlNode::TextChildValue() const {
    if (HoldsEmbeddedText())
        return FromUtf8(Node(FNode).value());
    return FindChildOfType(ntText, 0).NodeValue();
}

// Returns false when the element has no text child; the caller then has to add one. An embedded
// text that is replaced by an empty one gets its node first, through the search below.
bool TXmlNode::SetTextChildValue(const QString& text) const {
    // An empty text keeps its node: an element without one prints as an empty-element tag.
    if (HoldsEmbeddedText() && !text.isEmpty()) {
        // An unchanged text neither waits for prints nor touches the tree.
        if (!ValueIs(text))
            FTree->SetEmbeddedText(Node(FNode), Utf8(text));
        return true;
    }
    const TXmlNode child = FindChildOfType(ntText, 0);
    if (child.IsNull())
        return false;
    child.SetNodeValue(text);
    return true;
}

std::vector<TXmlNode> TXmlNode::ChildNodes() const {
    // The list is a snapshot, so a caller may remove or move nodes while going through it.
    std::vector<TXmlNode> children;
    for (TXmlNode c = FirstChild(); c; c = c.NextSibling())
        children.push_back(c);
    return children;
}

TXmlNode TXmlNode::SkipHolder(pugi::xml_node_struct* node, bool forward) const {
    // There is a single holder, so one step past it is enough.
    pugi::xml_node n(node);
    if (n && IsHolder(n.internal_object()))
        n = forward ? n.next_sibling() : n.previous_sibling();
    return n ? TXmlNode(FTree, n.internal_object(), nullptr) : TXmlNode();
}

TXmlNode TXmlNode::FirstChild() const {
    if (IsNull() || IsAttribute())
        return {};
    UnembedText();
    return SkipHolder(Node(FNode).first_child().internal_object(), true);
}

TXmlNode TXmlNode::LastChild() const {
    if (IsNull() || IsAttribute())
        return {};
    UnembedText();
    return SkipHolder(Node(FNode).last_child().internal_object(), false);
}

TXmlNode TXmlNode::NextSibling() const {
    // Covers null handles, attributes, the document and the top of a detached part. Without this
    // test the unrelated nodes kept under the holder would appear as siblings of one another.
    if (ParentNode().IsNull())
        return {};
    return SkipHolder(Node(FNode).next_sibling().internal_object(), true);
}

TXmlNode TXmlNode::PreviousSibling() const {
    if (ParentNode().IsNull())
        return {};
    return SkipHolder(Node(FNode).previous_sibling().internal_object(), false);
}

int TXmlNode::AttributeCount() const {
    return int(Attributes().size());
}

TXmlNode TXmlNode::AttributeAt(int index) const {
    // Builds the full list for one entry, so a loop over the attributes should take Attributes()
    // once.
    const std::vector<TXmlNode> all = Attributes();
    return index >= 0 && index < int(all.size()) ? all[size_t(index)] : TXmlNode();
}

std::vector<TXmlNode> TXmlNode::Attributes() const {
    std::vector<TXmlNode> result;
    if (NodeType() != ntElement)
        return result;
    for (pugi::xml_attribute a = Node(FNode).first_attribute(); a; a = a.next_attribute())
        result.push_back(TXmlNode(FTree, FNode, a.internal_object()));
    return result;
}

TXmlNode TXmlNode::FindAttribute(const QString& name, bool caseSensitive) const {
    if (NodeType() != ntElement)
        return {};
    // Returns the first match in attribute order and can ignore case, unlike AttributeNode, which
    // needs the exact name.
    for (pugi::xml_attribute a = Node(FNode).first_attribute(); a; a = a.next_attribute())
        if (RawNameIs(a.name(), name, caseSensitive))
            return TXmlNode(FTree, FNode, a.internal_object());
    return {};
}

TXmlNode TXmlNode::AttributeNode(const QString& name) const {
    if (NodeType() != ntElement)
        return {};
    const pugi::xml_attribute a = Node(FNode).attribute(Utf8(name).constData());
    return a ? TXmlNode(FTree, FNode, a.internal_object()) : TXmlNode();
}

QString TXmlNode::AttributeValue(const QString& name) const {
    return AttributeNode(name).NodeValue();
}

void TXmlNode::SetAttributeValue(const QString& name, const QString& value) const {
    TXmlNode attr = AttributeNode(name);
    // On a node that is not an element both lookups give a null handle, and setting its value does
    // nothing.
    if (attr.IsNull())
        attr = AddAttribute(name);
    attr.SetNodeValue(value);
}

TXmlNode TXmlNode::AddAttribute(const QString& name) const {
    if (NodeType() != ntElement)
        return {};
    FTree->WaitForPrints();
    // Appends without looking for an attribute of the same name; SetAttributeValue does that
    // search first.
    const pugi::xml_attribute a = Node(FNode).append_attribute(Utf8(name).constData());
    return TXmlNode(FTree, FNode, a.internal_object());
}

void TXmlNode::RemoveAttribute(const TXmlNode& attribute) const {
    // Ignores an attribute that belongs to another element. After a removal the handles to the
    // attribute report null, because its count has changed.
    if (NodeType() != ntElement || attribute.IsNull() || attribute.OwnerElement() != *this)
        return;
    FTree->WaitForPrints();
    FTree->DeleteAttribute(Node(FNode), pugi::xml_attribute(attribute.FAttr));
}

TXmlNode TXmlNode::AppendChild(const TXmlNode& child) const {
    return InsertBefore(child, TXmlNode());
}

TXmlNode TXmlNode::InsertChild(int index, const TXmlNode& child) const {
    // An index that is negative or past the end appends. With two children, index 1 inserts before
    // the second and index 2 adds a third.
    return InsertBefore(child, index < 0 ? TXmlNode() : ChildAt(index));
}

// Runs its checks before the tree is changed, so these errors leave it as it was. A node of the
// same tree is moved; one of another tree is copied, and the caller must go on with the returned
// handle, as child still refers to the original.
TXmlNode TXmlNode::InsertBefore(const TXmlNode& child, const TXmlNode& reference) const {
    const int type = NodeType();
    if (type != ntElement && type != ntDocument)
        RaiseDom(QStringLiteral("This node cannot have children"));
    if (child.IsNull() || child.IsAttribute() || child.NodeType() == ntDocument)
        RaiseDom(QStringLiteral("This node cannot be inserted"));
    if (!reference.IsNull() && reference.ParentNode() != *this)
        RaiseDom(QStringLiteral("The reference node is not a child of this node"));
    // Moving the present root to another place in the document is allowed; a second root is not.
    if (type == ntDocument && child.NodeType() == ntElement && RootElement(*FTree) &&
        RootElement(*FTree).internal_object() != child.FNode)
        RaiseDom(QStringLiteral("Only one top level element is allowed in an XML document"));
    // The node is already in its place, and pugixml would refuse to move it before itself.
    if (child == reference)
        return child;
    FTree->WaitForPrints();
    // Text kept in the parent's value must become a node first, so that the new child is placed
    // after it or before it like any other sibling.
    UnembedText();
    pugi::xml_node parent = Node(FNode);
    const pugi::xml_node source = Node(child.FNode);
    pugi::xml_node placed;
    if (child.FTree != FTree) {
        FTree->MayHoldEmbeddedText = true;
        placed = reference.IsNull() ? parent.append_copy(source)
                                    : parent.insert_copy_before(source, Node(reference.FNode));
    } else {
        // A move keeps the node's address, so existing handles to it and its descendants stay
        // good.
        placed = reference.IsNull() ? parent.append_move(source)
                                    : parent.insert_move_before(source, Node(reference.FNode));
        // pugixml returns a null node when the target lies inside the subtree being moved.
        if (!placed)
            RaiseDom(QStringLiteral("A node cannot be inserted below itself"));
    }
    return TXmlNode(FTree, placed.internal_object(), nullptr);
}

void TXmlNode::Remove() const {
    if (IsNull())
        return;
    FTree->WaitForPrints();
    if (IsAttribute()) {
        FTree->DeleteAttribute(Node(FNode), pugi::xml_attribute(FAttr));
        return;
    }
    // Moves the node with its subtree under the holder, from where it can be inserted again
    // through the same handle. A node that is already detached stays where it is.
    if (!ParentNode().IsNull())
        FTree->Holder.append_move(Node(FNode));
}

TXmlNode TXmlNode::CloneNode(bool deep) const {
    if (IsNull())
        return {};
    if (IsAttribute() || NodeType() == ntDocument)
        RaiseDom(QStringLiteral("This node cannot be cloned"));
    // A clone is made in the same tree, under the holder, and shows up in the document after it
    // has been inserted.
    FTree->WaitForPrints();
    const pugi::xml_node source = Node(FNode);
    return TXmlNode(FTree, CopyIntoHolder(*FTree, source, deep).internal_object(), nullptr);
}

QString TXmlNode::Xml() const {
    if (IsAttribute())
        return NodeName() + QStringLiteral("=\"") + EscapeAttribute(NodeValue()) + QLatin1Char('"');
    return Print().Text();
}

TXmlPrint TXmlNode::Print() const {
    TXmlPrint print;
    if (IsNull())
        return print;
    if (IsAttribute()) {
        // Xml() builds the text of an attribute without calling Print, so the two do not call each
        // other in a circle.
        const QByteArray text = Utf8(Xml());
        print.Append(text.constData(), text.size());
        return print;
    }
    TPrintWriter writer(print);
    const unsigned flags = pugi::format_raw | pugi::format_no_declaration;
    if (NodeType() == ntDocument) {
        // The children are printed one by one because printing the document node itself would
        // include the holder.
        for (TXmlNode c = FirstChild(); c; c = c.NextSibling())
            Node(c.FNode).print(writer, "", flags, pugi::encoding_utf8);
    } else {
        Node(FNode).print(writer, "", flags, pugi::encoding_utf8);
    }
    return print;
}

namespace {

// Whether the query is a path of element and attribute steps with only position and attribute tests, which
// selects the same whether an element keeps its text in its own value or in a text node: no text() or
// node() test, no string value of an element, no "." or ".." right after "//".
bool IsPathOfElementsAndAttributes(const QString& xpath) {
    if (xpath.contains(QStringLiteral("//.")))
        return false;
    // Most queries name a child or an attribute: told without the expression below.
    const auto isPlainNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u'/' || c == u'@' ||
               c == u'*';
    };
    if (!xpath.isEmpty() && xpath.at(0).unicode() < 0x80 &&
        std::all_of(xpath.begin(), xpath.end(),
                    [&](QChar c) { return c.unicode() < 0x80 && isPlainNameChar(c); }))
        return true;
    // Accepts a/b[2]/@id and a[@id='x'], which depend on elements and attributes. Rejects
    // a[b='x'], which reads the string value of an element, and a/text(); SelectNodes then creates
    // the text nodes first. The static expression is built once.
    static const QRegularExpression path([] {
        const QString name = QStringLiteral("[A-Za-z_][\\w.\\-]*(?::[A-Za-z_][\\w.\\-]*)?");
        const QString literal = QStringLiteral("(?:'[^']*'|\"[^\"]*\")");
        const QString test = QStringLiteral("\\[(?:\\d+|%1|@%1(?:=%2)?)\\]").arg(name, literal);
        const QString step = QStringLiteral("(?:\\.\\.?|\\*|@\\*|@?%1)(?:%2)*").arg(name, test);
        return QRegularExpression(QStringLiteral("^(?:/|/?/?%1(?://?%1)*)$").arg(step),
                                  QRegularExpression::UseUnicodePropertiesOption);
    }());
    return path.match(xpath).hasMatch();
}

// The nodes the query selects from the context, in document order.
pugi::xpath_node_set EvaluateXPath(const QString& xpath, const pugi::xpath_node& context) {
    try {
        // An expression that gives a number, a text or a truth value is an error here as well,
        // since a node set is asked for.
        pugi::xpath_node_set found = pugi::xpath_query(Utf8(xpath).constData()).evaluate_node_set(context);
        // pugixml may return a set in another order, and SelectSingleNode relies on the first
        // entry being the first in the document.
        found.sort();
        return found;
    } catch (const pugi::xpath_exception& e) {
        RaiseDom(QStringLiteral("Invalid XPath expression '%1': %2").arg(xpath, QString::fromUtf8(e.what())));
    }
}

} // namespace

std::vector<TXmlNode> TXmlNode::SelectNodes(const QString& xpath) const {
    std::vector<TXmlNode> result;
    if (IsNull())
        return result;
    // A query can reach any part of the tree, not just the nodes below the context, so the whole
    // tree is converted.
    if (FTree->MayHoldEmbeddedText && !IsPathOfElementsAndAttributes(xpath))
        FTree->UnembedAllText();
    const pugi::xpath_node context = IsAttribute() ? pugi::xpath_node(pugi::xml_attribute(FAttr), Node(FNode))
                                                   : pugi::xpath_node(Node(FNode));
    const pugi::xpath_node_set found = EvaluateXPath(xpath, context);
    // XPath knows nothing of the holder. Run from the document, //item would also find an item
    // that was removed; its group is the detached top and not the document, so it is skipped. A
    // query from a detached node likewise stays within its own part.
    const pugi::xml_node_struct* group = GroupOf(*FTree, Node(FNode));
    for (const pugi::xpath_node& n : found) {
        const pugi::xml_node element = n.attribute() ? n.parent() : n.node();
        // The holder needs a test of its own: it sits directly in the document, so its group is
        // the document's, and a query such as * would return it.
        if (IsHolder(element.internal_object()) || GroupOf(*FTree, element) != group)
            continue;
        result.push_back(TXmlNode(FTree, element.internal_object(),
                                  n.attribute() ? n.attribute().internal_object() : nullptr));
    }
    return result;
}

TXmlNode TXmlNode::SelectSingleNode(const QString& xpath) const {
    // Evaluates the whole query and keeps the first result, so it costs as much as SelectNodes.
    const std::vector<TXmlNode> found = SelectNodes(xpath);
    return found.empty() ? TXmlNode() : found.front();
}

TXmlDocument::TXmlDocument() {
    ReplaceTree(std::make_shared<TXmlTree>());
}

TXmlDocument::~TXmlDocument() {
    // Handles may outlive the document; OwnerDocument then returns null instead of a dangling
    // pointer.
    FTree->Owner = nullptr;
}

// Handles to the old tree go on working on it, but they no longer belong to this document. The
// wait comes first, while the prints still count on the old tree.
void TXmlDocument::ReplaceTree(std::shared_ptr<TXmlTree> tree) {
    if (FTree) {
        FTree->WaitForPrints();
        FTree->Owner = nullptr;
    }
    FTree = std::move(tree);
    FTree->Owner = this;
}

TXmlNode TXmlDocument::DocumentNode() const {
    return TXmlNode(FTree, FTree->Doc.internal_object(), nullptr);
}

TXmlNode TXmlDocument::DocumentElement() const {
    const pugi::xml_node root = RootElement(*FTree);
    return root ? TXmlNode(FTree, root.internal_object(), nullptr) : TXmlNode();
}

TXmlNode TXmlDocument::SetDocumentElement(const TXmlNode& element) {
    if (element.NodeType() != ntElement)
        RaiseDom(QStringLiteral("The document element must be an element"));
    const TXmlNode old = DocumentElement();
    if (old == element)
        return element;
    FTree->WaitForPrints();
    // An element of another document is copied with its subtree; one of this tree is moved.
    const TXmlNode detached = element.SameDocument(DocumentNode()) ? element : ImportNode(element, true);
    // The new root goes in before the old one is removed, so it takes the same place among
    // comments and processing instructions, and an element from inside the old root is lifted out
    // first. InsertBefore would refuse the second root that exists for a moment.
    pugi::xml_node placed = old.IsNull() ? FTree->Doc.append_move(pugi::xml_node(detached.FNode))
                                         : FTree->Doc.insert_move_before(pugi::xml_node(detached.FNode),
                                                                         pugi::xml_node(old.FNode));
    old.Remove();
    return TXmlNode(FTree, placed.internal_object(), nullptr);
}

void TXmlDocument::Clear() {
    ReplaceTree(std::make_shared<TXmlTree>());
}

// The type is a pugixml node type, not one of the nt values that NodeType returns. A null name or
// value is left unset.
TXmlNode TXmlDocument::CreateDetached(int type, const QString& name, const QString& value) {
    FTree->WaitForPrints();
    pugi::xml_node n = FTree->Holder.append_child(pugi::xml_node_type(type));
    if (!name.isNull())
        n.set_name(Utf8(name).constData());
    if (!value.isNull())
        n.set_value(Utf8(value).constData());
    return TXmlNode(FTree, n.internal_object(), nullptr);
}

TXmlNode TXmlDocument::CreateElement(const QString& name) {
    return CreateDetached(pugi::node_element, name, {});
}

TXmlNode TXmlDocument::CreateTextNode(const QString& text) {
    return CreateDetached(pugi::node_pcdata, {}, text);
}

TXmlNode TXmlDocument::CreateCDataSection(const QString& text) {
    return CreateDetached(pugi::node_cdata, {}, text);
}

TXmlNode TXmlDocument::CreateComment(const QString& text) {
    return CreateDetached(pugi::node_comment, {}, text);
}

TXmlNode TXmlDocument::CreateProcessingInstruction(const QString& target, const QString& data) {
    return CreateDetached(pugi::node_pi, target, data);
}

TXmlNode TXmlDocument::ImportNode(const TXmlNode& node, bool deep) {
    if (node.IsNull())
        return {};
    if (node.IsAttribute() || node.NodeType() == ntDocument)
        RaiseDom(QStringLiteral("This node cannot be imported"));
    // Just this tree is changed; the source is read and stays where it was.
    FTree->WaitForPrints();
    const pugi::xml_node source(node.FNode);
    return TXmlNode(FTree, CopyIntoHolder(*FTree, source, deep).internal_object(), nullptr);
}

void TXmlDocument::LoadBuffer(const QByteArray& bytes, int encoding) {
    // Parsing into a separate tree keeps the present document intact when the text is malformed or
    // too deep.
    auto tree = std::make_shared<TXmlTree>();
    const pugi::xml_parse_result result = tree->Doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                                                ParseOptions, pugi::xml_encoding(encoding));
    // Input without an element, such as empty bytes, is an error too.
    if (!result)
        RaiseDom(QStringLiteral("XML parse error: %1 at offset %2")
                     .arg(QString::fromUtf8(result.description()))
                     .arg(result.offset));
    if (!SettleParsedTree(*tree))
        throw EXmlTooDeep(QStringLiteral("Elements are nested deeper than %1 levels.").arg(MaxElementDepth));
    // load_buffer has discarded the holder made by the constructor, and Holder refers to nothing
    // usable until this call.
    tree->AddHolder();
    tree->MayHoldEmbeddedText = true;
    ReplaceTree(std::move(tree));
}

void TXmlDocument::LoadFromText(const QString& text) {
    // Naming the encoding makes pugixml disregard the one in the declaration, which no longer
    // describes text that has already been decoded.
    LoadBuffer(Utf8(text), pugi::encoding_utf8);
}

void TXmlDocument::LoadFromBytes(const QByteArray& bytes) {
    if (DeclaresAnsiCodePage(bytes))
        LoadFromText(FromAnsi(bytes));
    else
        LoadBuffer(bytes, pugi::encoding_auto);
}

void TXmlDocument::LoadFromDevice(QIODevice& device) {
    LoadFromBytes(device.readAll());
}

void TXmlDocument::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileOpenError(fileName, file.errorString());
    try {
        LoadFromDevice(file);
    } catch (const EXmlTooDeep& e) {
        // Adds the file name to the depth error; parse errors pass through unchanged.
        RaiseTooDeep(fileName, e);
    }
}

void RaiseTooDeep(const QString& fileName, const EXmlTooDeep& error) {
    throw EXmlTooDeep(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, error.Message()));
}

void TXmlDocument::SetEncoding(TXmlEncoding encoding) {
    // Setting the same value again returns at once instead of waiting for a print.
    if (encoding == FEncoding)
        return;
    FTree->WaitForPrints();
    FEncoding = encoding;
}

void TXmlDocument::SetIndent(const QString& indent) {
    if (indent == FIndent)
        return;
    FTree->WaitForPrints();
    FIndent = indent;
}

// Take the hold before another thread starts to print: a change waits for prints that are already
// counted, not for one about to begin.
TXmlPrintHold TXmlDocument::HoldForPrint() const {
    return TXmlPrintHold(FTree);
}

TXmlPrintHold::TXmlPrintHold(std::shared_ptr<TXmlTree> tree) : FTree(std::move(tree)) {
    FTree->Prints.fetch_add(1, std::memory_order_acq_rel);
}

TXmlPrintHold& TXmlPrintHold::operator=(TXmlPrintHold&& other) noexcept {
    if (this != &other) {
        // Ends the hold this object had, so its old tree does not stay blocked.
        Release();
        FTree = std::move(other.FTree);
    }
    return *this;
}

void TXmlPrintHold::Release() noexcept {
    // The exchange makes a second release harmless. The local pointer keeps the tree, and with it
    // the mutex, alive until EndPrint has returned.
    if (const std::shared_ptr<TXmlTree> tree = std::exchange(FTree, nullptr))
        tree->EndPrint();
}

// The parse options do not keep the declaration of a loaded document, so this one does not appear
// twice in the output.
QByteArray TXmlDocument::Declaration() const {
    return FEncoding == TXmlEncoding::Utf16
               ? QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n")
               : QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

void TXmlDocument::PrintTree(pugi::xml_writer& writer) const {
    const QByteArray indent = Utf8(FIndent);
    // An empty indent prints without added line breaks; otherwise the text of FIndent is repeated
    // for each level.
    const unsigned flags = FIndent.isEmpty() ? pugi::format_raw : pugi::format_indent;
    for (const pugi::xml_node c : FTree->Doc.children())
        if (c != FTree->Holder)
            c.print(writer, indent.constData(), flags, pugi::encoding_utf8);
}

// The pieces are UTF-8 even when the declaration names UTF-16; OutputForm converts them
// afterwards.
TXmlPrint TXmlDocument::PrintForOutput() const {
    TXmlPrint print;
    const QByteArray declaration = Declaration();
    print.Append(declaration.constData(), declaration.size());
    TPrintWriter writer(print);
    PrintTree(writer);
    return print;
}

QByteArray TXmlDocument::OutputForm(const TXmlPrint& print) const {
    QByteArray out;
    if (FEncoding == TXmlEncoding::Utf8) {
        out.reserve(print.Size());
        for (const QByteArray& piece : print.Pieces())
            out.append(piece);
        return out;
    }
    // On a big-endian host the code units in memory have the wrong byte order, so the encoder
    // writes them along with the mark.
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return utf16.encode(print.Text());
    }
    // Two bytes for each code unit plus the mark: a print of 1000 bytes reserves (1000 + 16) * 2 +
    // 2 = 2034.
    out.reserve((print.Size() + DecodeSlack) * qsizetype(sizeof(QChar)) + 2);
    // The byte order mark of little-endian UTF-16. The decoder appends behind it.
    out.append("\xFF\xFE", 2);
    TUtf16Writer<QByteArray> decoder(out);
    for (const QByteArray& piece : print.Pieces())
        decoder.write(piece.constData(), size_t(piece.size()));
    return out;
}

QByteArray TXmlDocument::SaveToBytes() const {
    return OutputForm(PrintForOutput());
}

void TXmlDocument::SaveToDevice(QIODevice& device) const {
    const QByteArray bytes = SaveToBytes();
    // A short write counts as a failure, not just an error result.
    if (device.write(bytes) != bytes.size())
        throw EFCreateError(QStringLiteral("Stream write error: %1").arg(device.errorString()));
}

void TXmlDocument::SaveToFile(const QString& fileName) const {
    // The bytes are complete before the file is touched, so an error while printing leaves the
    // file as it was.
    WriteFileAtomically(fileName, SaveToBytes());
}

QString TXmlDocument::XmlText() const {
    return PrintForOutput().Text();
}

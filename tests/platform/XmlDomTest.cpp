/*
 * Tests the XML document model and the locked file. A TXmlDocument is loaded from text, bytes, a
 * file or a device, and is then read and edited through TXmlNode handles, which compare by the
 * node they denote. Later tests concern text that gets a node of its own only when it is looked
 * at: output, queries and edits must not reveal the difference. Others check printing in pieces
 * and the hold that makes changes wait for a print. TLockedFile tests cover exclusive opening and
 * replacing a file without giving up its lock.
 */
#include "platform/XmlDom.h"
#include "common/Fixtures.h"
#include "common/HeapUse.h"
#include "common/Printers.h"
#include "platform/LockedFile.h"
#include "platform/SysUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

// The element children of Root are, by index, the processing instruction 0, A 1, B 2 and the
// comment 3. The XML declaration and the leading comment stand outside Root.
const char* const Sample = "<?xml version=\"1.0\"?>\n"
                           "<!-- head -->\n"
                           "<Root a=\"1\" b=\"2\"><?app run?><A>text<![CDATA[<raw>]]></A><B/><!--c--></Root>";

// Returns the document it was given so that a test can load and take the root in one expression.
// The caller keeps the document alive.
TXmlDocument& Loaded(TXmlDocument& doc, const char* text = Sample) {
    doc.LoadFromText(QString::fromUtf8(text));
    return doc;
}

} // namespace

TEST(XmlDom, NodeTypesNamesAndValues) {
    TXmlDocument doc;
    const TXmlNode root = Loaded(doc).DocumentElement();
    ASSERT_FALSE(root.IsNull());
    EXPECT_EQ(doc.DocumentNode().NodeType(), ntDocument);
    EXPECT_EQ(doc.DocumentNode().NodeName(), QStringLiteral("#document"));
    EXPECT_EQ(root.NodeType(), ntElement);
    const TXmlNode pi = root.ChildAt(0);
    EXPECT_EQ(pi.NodeType(), ntProcessingInstruction);
    EXPECT_EQ(pi.NodeName(), QStringLiteral("app"));
    EXPECT_EQ(pi.NodeValue(), QStringLiteral("run"));
    const TXmlNode a = root.ChildAt(1);
    EXPECT_EQ(a.ChildAt(0).NodeType(), ntText);
    EXPECT_EQ(a.ChildAt(0).NodeName(), QStringLiteral("#text"));
    EXPECT_EQ(a.ChildAt(1).NodeType(), ntCData);
    EXPECT_EQ(a.ChildAt(1).NodeValue(), QStringLiteral("<raw>"));
    EXPECT_EQ(root.ChildAt(3).NodeType(), ntComment);
    EXPECT_EQ(root.ChildCount(), 4);
    EXPECT_EQ(doc.DocumentNode().ChildCount(), 2); // comment and root; nothing hidden shows
}

TEST(XmlDom, HandlesCompareByIdentityAndAttributesKnowTheirOwner) {
    TXmlDocument doc;
    const TXmlNode root = Loaded(doc).DocumentElement();
    EXPECT_EQ(root, doc.DocumentElement());
    EXPECT_EQ(root.ChildAt(1), root.SelectSingleNode(QStringLiteral("A")));
    EXPECT_NE(root.ChildAt(1), root.ChildAt(2));
    // As in the DOM, an attribute is not a child: it has no parent node and is reached back
    // through its owner element.
    const TXmlNode b = root.AttributeNode(QStringLiteral("b"));
    EXPECT_EQ(b.NodeType(), ntAttribute);
    EXPECT_EQ(b.OwnerElement(), root);
    EXPECT_TRUE(b.ParentNode().IsNull());
    EXPECT_EQ(b, root.AttributeAt(1));
    EXPECT_EQ(TXmlNode(), TXmlNode());
}

TEST(XmlDom, XPathRelativeToANodeIncludingAttributes) {
    TXmlDocument doc;
    const TXmlNode root =
        Loaded(doc, "<R><V ID=\"X\"><T><U ID=\"1\"/><U ID=\"2\"/></T></V></R>").DocumentElement();
    // The path starts at the root element, so it names V and not R. An attribute found by a query
    // is the same kind of handle as any other and knows its element.
    const TXmlNode u = root.SelectSingleNode(QStringLiteral("V[@ID=\"X\"]/T/U[@ID=\"2\"]"));
    EXPECT_EQ(u, root.ChildAt(0).ChildAt(0).ChildAt(1));
    EXPECT_EQ(u.SelectSingleNode(QStringLiteral("@ID")).OwnerElement(), u);
    EXPECT_EQ(root.SelectNodes(QStringLiteral(".//U")).size(), 2u);
    EXPECT_TRUE(root.SelectSingleNode(QStringLiteral("Nothing")).IsNull());
    // An expression that cannot be parsed raises, unlike one that merely finds nothing, which
    // gives a null node.
    EXPECT_THROW(root.SelectSingleNode(QStringLiteral("[[")), EXmlDomError);
}

TEST(XmlDom, RemovedNodesStayUsableAndAreNeverSaved) {
    TXmlDocument doc;
    const TXmlNode root = Loaded(doc, "<R><A><X/></A><B/></R>").DocumentElement();
    TXmlNode a = root.ChildAt(0);
    // Removing detaches the subtree but does not destroy it: A keeps its child X, can still be
    // changed, and comes back with the new attribute when it is inserted again. Meanwhile neither
    // queries nor the saved text may show it.
    a.Remove();
    EXPECT_TRUE(a.ParentNode().IsNull());
    EXPECT_FALSE(a.InTree());
    EXPECT_EQ(a.ChildAt(0).NodeName(), QStringLiteral("X"));
    a.SetAttributeValue(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(root.ChildCount(), 1);
    EXPECT_TRUE(root.SelectNodes(QStringLiteral("//X")).empty());
    EXPECT_FALSE(doc.XmlText().contains(QStringLiteral("X")));
    root.InsertChild(0, a);
    EXPECT_EQ(root.ChildAt(0), a);
    EXPECT_TRUE(a.InTree());
    EXPECT_EQ(root.Xml(), "<R><A k=\"v\"><X/></A><B/></R>");
}

TEST(XmlDom, HandlesSurviveReloadAndDocumentDestruction) {
    TXmlNode old;
    {
        auto doc = std::make_unique<TXmlDocument>();
        old = Loaded(*doc, "<R><A/></R>").DocumentElement().ChildAt(0);
        doc->LoadFromText(QStringLiteral("<Other/>"));
        EXPECT_EQ(old.NodeName(), QStringLiteral("A"));
        // The document object still exists here, but its tree has been replaced, so the old node
        // no longer belongs to it.
        EXPECT_EQ(old.OwnerDocument(), nullptr);
    }
    // The document is gone by now, so the handle itself must keep the old tree alive, including
    // the parent above the node.
    EXPECT_EQ(old.ParentNode().NodeName(), QStringLiteral("R"));
}

TEST(XmlDom, DeletedAttributeHandleBecomesNil) {
    TXmlDocument doc;
    const TXmlNode root = Loaded(doc, "<R a=\"1\" b=\"2\"/>").DocumentElement();
    const TXmlNode a = root.AttributeNode(QStringLiteral("a"));
    a.Remove();
    // Attributes differ from nodes here: a removed element stays usable, while a removed attribute
    // turns its handle null. Reading it then gives an empty value, and writing to it does nothing.
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(a.NodeValue(), QString());
    a.SetNodeValue(QStringLiteral("x"));
    EXPECT_EQ(root.AttributeCount(), 1);
    // New attributes may reuse the freed memory; the old handle still never denotes them.
    for (int i = 0; i < 8; ++i)
        root.AddAttribute(QStringLiteral("n%1").arg(i));
    EXPECT_TRUE(a.IsNull());
    // The one attribute left, b, plus the eight new ones.
    EXPECT_EQ(root.AttributeCount(), 9);
}

TEST(XmlDom, CloneAndImport) {
    TXmlDocument doc;
    const TXmlNode root = Loaded(doc, "<R><A k=\"1\"><B/></A></R>").DocumentElement();
    const TXmlNode deep = root.ChildAt(0).CloneNode(true);
    // A shallow copy leaves out the child nodes but keeps the attributes.
    const TXmlNode shallow = root.ChildAt(0).CloneNode(false);
    EXPECT_EQ(deep.Xml(), "<A k=\"1\"><B/></A>");
    EXPECT_EQ(shallow.Xml(), "<A k=\"1\"/>");
    EXPECT_TRUE(deep.ParentNode().IsNull());
    TXmlDocument other;
    other.LoadFromText(QStringLiteral("<O/>"));
    // The node comes from another document, so the result of AppendChild is what must be used
    // afterwards: it is the node that lies in the receiving tree.
    const TXmlNode placed = other.DocumentElement().AppendChild(deep);
    EXPECT_TRUE(placed.SameDocument(other.DocumentNode()));
    EXPECT_EQ(other.DocumentElement().Xml(), "<O><A k=\"1\"><B/></A></O>");
}

TEST(XmlDom, TreeEditsThatTheDomForbids) {
    TXmlDocument doc;
    const TXmlNode root = Loaded(doc, "<R><A/></R>").DocumentElement();
    // Would make the root a child of its own child, and so a cycle.
    EXPECT_THROW(root.ChildAt(0).AppendChild(root), EXmlDomError);
    // A document may have just one top element, and R is already there.
    EXPECT_THROW(doc.DocumentNode().AppendChild(doc.CreateElement(QStringLiteral("Second"))), EXmlDomError);
    EXPECT_THROW(doc.LoadFromText(QStringLiteral("<R><A></R>")), EXmlDomError);
    EXPECT_EQ(doc.DocumentElement(), root); // a failed load keeps the document
}

TEST(XmlDom, OutputFormsPerDocumentKind) {
    TXmlDocument doc;
    Loaded(doc, "<R><A>t</A><B><![CDATA[c]]></B></R>");
    // Indentation goes only between elements. A and B hold text or CDATA and stay on one line,
    // since added blanks would become part of their values.
    EXPECT_EQ(doc.XmlText(), ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<R>\n  <A>t</A>\n  <B><![CDATA[c]]></B>\n</R>\n"));
    doc.SetIndent(QString());
    EXPECT_EQ(doc.XmlText(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R><A>t</A><B><![CDATA[c]]></B></R>");
    doc.SetEncoding(TXmlEncoding::Utf16);
    const QByteArray utf16 = doc.SaveToBytes();
    // The byte order mark FF FE and then "<?x" in little-endian order. The length 8 is given
    // because the literal contains zero bytes.
    ASSERT_TRUE(utf16.startsWith(QByteArray("\xFF\xFE<\0?\0x\0", 8)));
    TXmlDocument back;
    back.LoadFromBytes(utf16);
    EXPECT_EQ(back.DocumentElement().ChildAt(1).ChildAt(0).NodeValue(), QStringLiteral("c"));
    // Loading UTF-16 bytes does not switch the document to UTF-16: the output encoding is its own
    // setting and is still UTF-8 here.
    EXPECT_TRUE(back.XmlText().contains(QStringLiteral("encoding=\"UTF-8\"")));
}

TEST(XmlDom, LayoutWhitespaceIsDroppedAWhitespaceValueIsKept) {
    TXmlDocument doc;
    // The single blank in A is its whole content and counts as a value. The line breaks and
    // indentation between elements are dropped on loading and made anew on output, so they do not
    // become child nodes.
    const TXmlNode root = Loaded(doc, "<R>\n  <A> </A>\n  <B>\n    <C/>\n  </B>\n</R>").DocumentElement();
    EXPECT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.ChildAt(0).NodeValue(), QStringLiteral(" "));
    EXPECT_EQ(root.ChildAt(1).ChildCount(), 1);
    EXPECT_EQ(
        doc.XmlText(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>\n  <A> </A>\n  <B>\n    <C />\n  </B>\n</R>\n");
}

TEST(XmlDom, DeclaredEncodingsAreRead) {
    // The same two characters in different bytes: the euro sign is 0x80 and the A with dots is
    // 0xC4 in Windows-1252, and they take three and two bytes in UTF-8. The second row also varies
    // the quotes and the spacing of the declaration.
    const struct {
        QByteArray bytes;
        const char* encoding;
    } cases[] = {
        {QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1252\"?><R a=\"\x80\">\xC4</R>"), "cp1252"},
        {QByteArray("<?xml version='1.0' encoding='cp1252' ?><R a=\"\x80\">\xC4</R>"), "cp1252 short"},
        {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><R a=\"\xE2\x82\xAC\">\xC3\x84</R>"), "utf8"},
    };
    for (const auto& c : cases) {
        TXmlDocument doc;
        doc.LoadFromBytes(c.bytes);
        EXPECT_EQ(doc.DocumentElement().NodeValue(), QStringLiteral("\u00C4")) << c.encoding;
        EXPECT_EQ(doc.DocumentElement().AttributeValue(QStringLiteral("a")), QStringLiteral("\u20AC"))
            << c.encoding;
    }
}

TEST(XmlDom, StableRoundTripThroughFiles) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("doc.xml"));
    TXmlDocument doc;
    doc.SetEncoding(TXmlEncoding::Utf16);
    Loaded(doc, "<R x=\"&amp;&lt;\xC3\xA4\"><!--c--><A>1 &lt; 2</A><?pi d?><B/></R>");
    doc.SaveToFile(name);
    TXmlDocument again;
    again.SetEncoding(TXmlEncoding::Utf16);
    again.LoadFromFile(name);
    // Compares whole outputs, so any drift in escaping, order or layout between saving and loading
    // would show.
    EXPECT_EQ(again.SaveToBytes(), doc.SaveToBytes());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    again.SaveToDevice(buffer);
    // Writing left the position at the end of the buffer, where a load would find nothing to read.
    buffer.seek(0);
    TXmlDocument third;
    third.LoadFromDevice(buffer);
    EXPECT_EQ(third.DocumentElement().AttributeValue(QStringLiteral("x")), QStringLiteral("&<\u00E4"));
    // Saving must leave no helper file beside the document.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.xml")});
}

TEST(LockedFile, ASecondWriterIsRefusedAndReplaceKeepsTheLock) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("p.cdb"));
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        WriteAll(f, "old");
    }
    TLockedFile first(name, TLockedFile::ReadWrite);
    EXPECT_EQ(first.ReadAll(), QByteArray("old"));
    // The lock also holds against a second open in the same process, and it keeps out readers as
    // well as writers.
    EXPECT_THROW(TLockedFile(name, TLockedFile::ReadWrite), EFOpenError);
    EXPECT_THROW(TLockedFile(name, TLockedFile::ReadOnly), EFOpenError);
    first.Replace("new data");
    EXPECT_EQ(first.ReadAll(), QByteArray("new data"));
    // The name now leads to new contents, so this shows that the new file is locked just as the
    // old one was.
    EXPECT_THROW(TLockedFile(name, TLockedFile::ReadWrite), EFOpenError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.cdb")});
}

namespace {

// The descriptors of this process that lead to a removed file of the folder.
int LockedFileOpenRemovedFilesIn(const QString& folder) {
    int count = 0;
    for (const QFileInfo& entry :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (const QString target = entry.symLinkTarget();
            target.startsWith(folder) && target.endsWith(QStringLiteral(" (deleted)")))
            ++count;
    return count;
}

} // namespace

TEST(LockedFile, ReplacedFilesAreClosedOneAtATimeAndAllByTheDestructor) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("p.cdb"));
    WriteFileAtomically(name, "0");
    {
        TLockedFile file(name, TLockedFile::ReadWrite);
        // Each round uses a different digit, so the contents tell which replacement won: after the
        // fifth, all 64 KB are '5'.
        for (int i = 1; i <= 5; ++i) {
            file.Replace(QByteArray(64 * 1024, char('0' + i)));
            // One removed file may stay open at a time. A count that grew with i would mean that
            // each replacement leaks a descriptor.
            EXPECT_LE(LockedFileOpenRemovedFilesIn(dir.path()), 1) << "after replace " << i;
        }
        EXPECT_EQ(file.ReadAll(), QByteArray(64 * 1024, '5'));
        EXPECT_THROW(TLockedFile(name, TLockedFile::ReadOnly), EFOpenError);
    }
    EXPECT_EQ(LockedFileOpenRemovedFilesIn(dir.path()), 0);
    // Opening for writing succeeds only because the destructor gave up the lock along with the
    // descriptors.
    TLockedFile again(name, TLockedFile::ReadWrite);
    EXPECT_EQ(again.ReadAll(), QByteArray(64 * 1024, '5'));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.cdb")});
}

TEST(LockedFile, OpeningForWritingNeverTruncates) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("keep.xml"));
    WriteFileAtomically(name, "keep me");
    { TLockedFile f(name, TLockedFile::ReadWriteCreate); }
    // Plain ReadWrite demands an existing file, and the failed attempt must not leave an empty one
    // behind.
    EXPECT_THROW(TLockedFile(dir.filePath(QStringLiteral("missing")), TLockedFile::ReadWrite), EFOpenError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
    TLockedFile reader(name, TLockedFile::ReadOnly);
    EXPECT_EQ(reader.ReadAll(), QByteArray("keep me"));
    // Two readers can hold the file together, but a reader may not replace it.
    TLockedFile secondReader(name, TLockedFile::ReadOnly);
    EXPECT_THROW(reader.Replace("x"), EFCreateError);
}

TEST(XmlDom, NamesMatchIgnoringTheCaseOfAsciiLettersOnly) {
    TXmlDocument doc;
    // The children by index are UnitID 0, Unit 1, the element with non-ASCII letters 2, the text
    // 3, the comment 4, the processing instruction 5 and a second Unit 6. The literal is split
    // before "e" because a hexadecimal escape would otherwise swallow that letter as another
    // digit.
    const TXmlNode root = Loaded(doc, "<R Attr=\"1\" \xC3\xA4ttr=\"2\"><UnitID/><Unit/><Gr\xC3\xB6\xC3\x9F"
                                      "e/>t<!--c--><?Pi d?><Unit/></R>")
                              .DocumentElement();
    // Ignoring case covers A to Z only, so "GR" matches "Gr" but a capital O with dots does not
    // match the small one. "UnitI" and "UnitIDs" are there to catch a comparison that stops at the
    // shorter name. The search from index 2 passes over the Unit at 1 and finds the one at 6.
    const struct {
        const char* name;
        bool caseSensitive;
        int startIndex;
        int found; // child index, -1 for none
    } cases[] = {
        {"Unit", true, 0, 1},
        {"unit", true, 0, -1},
        {"UNIT", false, 0, 1},
        {"unit", false, 2, 6},
        {"UnitI", false, 0, -1},
        {"UnitIDs", false, 0, -1},
        {"GR\xC3\xB6\xC3\x9F"
         "E",
         false, 0, 2},
        {"GR\xC3\x96\xC3\x9F"
         "E",
         false, 0, -1},
        {"Gr\xC3\xB6"
         "sse",
         false, 0, -1},
        {"#TEXT", false, 0, 3},
        {"#text", true, 0, 3},
        {"#comment", true, 0, 4},
        {"pi", false, 0, 5},
        {"Pi", true, 0, 5},
        {"", true, 0, -1},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const TXmlNode found = root.FindChild(name, c.startIndex, c.caseSensitive);
        EXPECT_EQ(found, c.found < 0 ? TXmlNode() : root.ChildAt(c.found))
            << c.name << ' ' << c.caseSensitive;
        // The same answer as comparing the names the DOM gives.
        for (int i = 0; i < root.ChildCount(); ++i) {
            const QString actual = root.ChildAt(i).NodeName();
            // The expected answer comes from comparing whole strings, so NameIs may take any
            // faster way as long as it agrees with SameText.
            const bool same = c.caseSensitive ? actual == name : SameText(actual, name);
            EXPECT_EQ(root.ChildAt(i).NameIs(name, c.caseSensitive), same) << c.name << " at " << i;
        }
    }
    EXPECT_EQ(root.FindChildren(QStringLiteral("unit"), 0, false).size(), 2u);
    EXPECT_EQ(root.FindChildren(QStringLiteral("unit"), 2, false).size(), 1u);
    EXPECT_EQ(root.FindAttribute(QStringLiteral("ATTR"), false), root.AttributeAt(0));
    EXPECT_TRUE(root.FindAttribute(QStringLiteral("ATTR"), true).IsNull());
    EXPECT_EQ(root.FindAttribute(QString::fromUtf8("\xC3\xA4TTR"), false), root.AttributeAt(1));
    EXPECT_TRUE(root.FindAttribute(QString::fromUtf8("\xC3\x84TTR"), false).IsNull());
    // A text node has no attributes; asking for one gives a null node and does not raise.
    EXPECT_TRUE(root.ChildAt(3).FindAttribute(QStringLiteral("Attr"), true).IsNull());
    // The hidden holder of removed nodes is no child.
    root.ChildAt(0).Remove();
    EXPECT_TRUE(doc.DocumentNode().FindChild(QString(), 0, true).IsNull());
    // The search ignores case, so "r" finds R, and it finds nothing else at the top level.
    EXPECT_EQ(doc.DocumentNode().FindChildren(QStringLiteral("r"), 0, false), std::vector<TXmlNode>{root});
}

TEST(XmlDom, ValuesMatchExactlyAsTheirText) {
    TXmlDocument doc;
    const TXmlNode root = Loaded(doc, "<R a=\"Unit 1\" b=\"\" c=\"Gr\xC3\xB6\xC3\x9F"
                                      "e\" d=\"\xF0\x9F\x98\x80x\">text</R>")
                              .DocumentElement();
    // Beside exact matches there are near misses: another case, a shorter and a longer text, and a
    // part of a text with multi-byte characters. The empty text must match the empty attribute b.
    const char* texts[] = {"Unit 1",
                           "unit 1",
                           "Unit",
                           "Unit 12",
                           "",
                           "Gr\xC3\xB6\xC3\x9F"
                           "e",
                           "GR\xC3\xB6\xC3\x9F"
                           "E",
                           "Gr\xC3\xB6",
                           "\xF0\x9F\x98\x80x",
                           "\xF0\x9F\x98\x80",
                           "text"};
    // The null node is included on purpose: ValueIs must agree with NodeValue there too, without
    // raising.
    std::vector<TXmlNode> nodes{root, TXmlNode()};
    for (int i = 0; i < root.AttributeCount(); ++i)
        nodes.push_back(root.AttributeAt(i));
    for (const char* text : texts)
        for (const TXmlNode& node : nodes) {
            const QString value = QString::fromUtf8(text);
            EXPECT_EQ(node.ValueIs(value), node.NodeValue() == value)
                << text << ' ' << node.NodeName().toStdString();
        }
}

// The UTF-16 output is the UTF-8 output decoded as a whole: characters of one to four bytes and invalid
// bytes fall on every offset of the printer's pieces.
namespace {

// Elements of texts and attributes beyond ASCII, of every length, some with damaged UTF-8 sequences.
QByteArray MixedTextDocument(int elements) {
    QByteArray body("<R>");
    // The runs of x repeat every 7 elements and the runs of y every 5, so the multi-byte
    // characters keep shifting by single bytes. Every 11th element, starting with the first, also
    // gets broken sequences: 0xFF, which never occurs in UTF-8, a lead byte followed by a blank,
    // and a three-byte character cut short by the closing tag.
    for (int i = 0; i < elements; ++i)
        body += "<A n=\"" + QByteArray(i % 7, 'x') + "\xC3\xA4\">" + QByteArray(i % 5, 'y') +
                "\xE2\x82\xAC\xF0\x9F\x98\x80" +
                (i % 11 == 0 ? QByteArray("\xFF\xC3 \xE2\x82") : QByteArray()) + "</A>";
    return body + "</R>";
}

} // namespace

TEST(XmlDom, TheUtf16OutputIsTheUtf8OutputDecoded) {
    TXmlDocument doc;
    doc.LoadFromBytes(MixedTextDocument(3000));
    const QByteArray utf8 = doc.SaveToBytes();
    doc.SetEncoding(TXmlEncoding::Utf16);
    QByteArray declared = utf8;
    // The declaration names the encoding and is the one place where the two outputs may differ as
    // text, so it is adjusted before comparing.
    declared.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    const QString text = QString::fromUtf8(declared);
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    EXPECT_EQ(doc.XmlText(), text);
    EXPECT_EQ(doc.SaveToBytes(), QByteArray(utf16.encode(text)));
    // Guards the test itself: a small output might fit in one piece and never cross a seam.
    EXPECT_GT(doc.SaveToBytes().size(), 100000);
}

// A save's print, made while the tree is held, takes only pieces of bounded size, whatever the document's;
// its output form, made after, is the save's bytes in either encoding, with characters and damaged sequences
// across the pieces' seams.
TEST(XmlDom, APrintIsMadeInPiecesOfBoundedSizeAndItsOutputFormIsTheSave) {
    TXmlDocument doc;
    // Each element takes at least 21 bytes, so the document is well over a megabyte and a single
    // block holding all of it would break the limit below.
    doc.LoadFromBytes(MixedTextDocument(60000));
    for (const TXmlEncoding encoding : {TXmlEncoding::Utf8, TXmlEncoding::Utf16}) {
        SCOPED_TRACE(int(encoding));
        doc.SetEncoding(encoding);
        // The count starts right before the print, so the allocations of loading do not count
        // against it.
        THeapUse::Reset();
        const TXmlPrint print = doc.PrintForOutput();
        // The largest allocation is checked only where the heap counter is active; the comparisons
        // below run either way.
        if (THeapUse::Counted()) {
            EXPECT_LE(THeapUse::Largest(), 128 * 1024);
        }
        EXPECT_GT(print.Pieces().size(), 20u);
        // The output is built from the pieces already taken and must equal a save made directly
        // afterwards.
        const QByteArray bytes = doc.OutputForm(print);
        EXPECT_EQ(bytes, doc.SaveToBytes());
        EXPECT_EQ(doc.XmlText(), print.Text());
        const TXmlPrint element = doc.DocumentElement().Print();
        EXPECT_GT(element.Pieces().size(), 20u);
    }
    // The loop ended with UTF-16, so the save starts with its byte order mark.
    EXPECT_EQ(doc.SaveToBytes().left(2), QByteArray("\xFF\xFE"));
}

namespace {

// Element values of every shape: single text, whitespace, entities, mixed content, CDATA, comments,
// processing instructions, empty elements, attributes and text beyond ASCII.
const char* const ValueSample =
    "<?xml version=\"1.0\"?>\n<!-- head -->\n"
    "<R v=\"1\"><A>x</A><B> </B><C/><D></D><E>x<F>y</F>z</E><G><H>1</H><H>2</H></G>"
    "<I>a&amp;b&lt;c&gt;&quot;</I><J><![CDATA[c]]></J><K>t<!--c--></K><L>t<?p q?></L><M>t<![CDATA[c]]></M>"
    "<N>\n  <O>v</O>\n</N><P>  <Q/></P><Item ID=\"1\"><Name>alpha</Name><V>1</V></Item>"
    "<Item ID=\"2\"><Name>beta</Name><V>2</V></Item><Item><Name> gamma  x </Name></Item>"
    "<U>\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80</U></R>";

// Every node below the node, visited through the handles, so each text has its own node afterwards.
void VisitXmlDomChildren(const TXmlNode& node) {
    // Asking for the child nodes is what has the effect: the handles are not used for anything but
    // going further down.
    for (const TXmlNode& child : node.ChildNodes())
        VisitXmlDomChildren(child);
}

// The node as its path of names from the top, its type and its value.
std::string DescribeXmlDomNode(const TXmlNode& node) {
    QString path;
    // An attribute has no parent, so its path starts from the owner element. The walk includes the
    // document node, which gives texts such as "/#document/O/P/#text:3=p".
    for (TXmlNode n = node.IsNull() || node.NodeType() != ntAttribute ? node : node.OwnerElement(); n;
         n = n.ParentNode())
        path = u'/' + n.NodeName() + path;
    if (node.NodeType() == ntAttribute)
        path += QStringLiteral("/@") + node.NodeName();
    return (path + u':' + QString::number(node.NodeType()) + u'=' + node.NodeValue()).toStdString();
}

std::string DescribeXmlDomNodes(const std::vector<TXmlNode>& nodes) {
    std::string text;
    for (const TXmlNode& n : nodes)
        text += DescribeXmlDomNode(n) + ";";
    return text;
}

// The same for a tree pugixml parses with every text in a node of its own.
std::string DescribePugiNode(const pugi::xpath_node& found) {
    // For an attribute, pugixml gives the owning element as the parent. The path is then built
    // backwards, each name and its slash put in front of what is there, and the document's name is
    // added last because the loop stops before it.
    const pugi::xml_node node = found.attribute() ? found.parent() : found.node();
    std::string path;
    for (pugi::xml_node n = node; n && n.type() != pugi::node_document; n = n.parent()) {
        const char* name = n.type() == pugi::node_pcdata    ? "#text"
                           : n.type() == pugi::node_cdata   ? "#cdata-section"
                           : n.type() == pugi::node_comment ? "#comment"
                                                            : n.name();
        path.insert(0, name).insert(0, 1, '/');
    }
    path.insert(0, "/#document");
    if (found.attribute())
        return path + "/@" + found.attribute().name() + ":2=" + found.attribute().value();
    TXmlNodeType type = ntElement;
    std::string value = node.value();
    if (node.type() == pugi::node_pcdata)
        type = ntText;
    else if (node.type() == pugi::node_cdata)
        type = ntCData;
    else if (node.type() == pugi::node_comment)
        type = ntComment;
    else if (node.type() == pugi::node_pi)
        type = ntProcessingInstruction;
    else if (node.type() == pugi::node_document)
        type = ntDocument;
    else if (node.type() == pugi::node_element) {
        // Mirrors the rule for an element's value: it is that of a lone text or CDATA child, and
        // otherwise empty. So the element K, which holds a text and a comment, has no value of its
        // own.
        const pugi::xml_node only = node.first_child();
        value = only && !only.next_sibling() &&
                        (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata)
                    ? only.value()
                    : "";
    }
    return path + ":" + std::to_string(type) + "=" + value;
}

// One document printed in each form the tests compare. The defaulted comparison covers all the
// fields, so a new field joins the checks without further code.
struct TXmlDomOutputs {
    QByteArray Indented, Unindented, Tabbed, Utf16;
    QString Text, ElementXml;
    bool operator==(const TXmlDomOutputs&) const = default;
};

// Sets the encoding and indent before each save, so the result does not depend on what the
// document had. It leaves the document at UTF-16 with two blanks, and callers that go on using it
// must expect that.
TXmlDomOutputs XmlDomOutputsOf(TXmlDocument& doc) {
    TXmlDomOutputs out;
    doc.SetEncoding(TXmlEncoding::Utf8);
    doc.SetIndent(QStringLiteral("  "));
    out.Indented = doc.SaveToBytes();
    doc.SetIndent(QStringLiteral("\t"));
    out.Tabbed = doc.SaveToBytes();
    doc.SetIndent(QString());
    out.Unindented = doc.SaveToBytes();
    doc.SetEncoding(TXmlEncoding::Utf16);
    doc.SetIndent(QStringLiteral("  "));
    out.Utf16 = doc.SaveToBytes();
    out.Text = doc.XmlText();
    out.ElementXml = doc.DocumentElement().Xml() + doc.DocumentNode().Xml();
    return out;
}

} // namespace

// An element's text is shown as the text node it is in the file, whether or not it was looked at yet.
TEST(XmlDomElementText, EveryOutputFormIsTheSameBeforeAndAfterTheTextsAreVisited) {
    TXmlDocument doc;
    Loaded(doc, ValueSample);
    // Has to be taken before the visit below, because visiting gives the texts nodes of their own
    // and cannot be undone.
    const TXmlDomOutputs before = XmlDomOutputsOf(doc);
    VisitXmlDomChildren(doc.DocumentNode());
    EXPECT_EQ(XmlDomOutputsOf(doc), before);
    EXPECT_TRUE(
        before.Indented.contains("\n  <A>x</A>\n  <B> </B>\n  <C />\n  <D />\n  <E>x<F>y</F>z</E>\n"));
    // A quotation mark needs no escape inside text, so the &quot; of the source is printed as a
    // plain character.
    EXPECT_TRUE(before.Indented.contains("<I>a&amp;b&lt;c&gt;\"</I>"));

    TXmlDocument reloaded;
    reloaded.LoadFromBytes(before.Utf16);
    // The reloaded document was read from the indented form, so this also shows that the added
    // layout is dropped again on loading.
    EXPECT_EQ(XmlDomOutputsOf(reloaded), before);
}

TEST(XmlDomElementText, XPathSelectsAsInATreeWithATextNodePerText) {
    // The queries fall into two groups: those that a tree without separate text nodes could
    // answer, by names, attributes, positions and values, and those that ask for the text nodes,
    // with text(), node() or a bare dot. Both must select the same nodes.
    const char* const queries[] = {"A",
                                   "@v",
                                   "Item",
                                   "Item/@ID",
                                   "Item[2]",
                                   "Item[@ID='2']",
                                   "Item[@ID]/Name",
                                   "Item[Name]",
                                   "*",
                                   "//Name",
                                   "//@ID",
                                   ".",
                                   "A/..",
                                   "Item/Name/..",
                                   "G/H[2]",
                                   "Item[Name='beta']",
                                   "Item[Name='beta']/V",
                                   "Item[V=2]",
                                   "Item[normalize-space(Name)='gamma x']",
                                   "Item[string(Name)='alpha']",
                                   "Item[string-length(Name)=4]",
                                   "Item[sum(V)=2]",
                                   "Item[contains(.,'alph')]",
                                   "Item[.='beta2']",
                                   "E[.='xyz']",
                                   "G[H='2']",
                                   "*[.='x']",
                                   "*[text()='x']",
                                   "Item/Name/text()",
                                   "Item[Name/text()='alpha']",
                                   "Item/Name/node()",
                                   "Item[count(node())=2]",
                                   "E/node()",
                                   "E/text()",
                                   "//text()",
                                   "descendant::node()",
                                   "//.",
                                   "//..",
                                   ".//.",
                                   "child::A",
                                   "Item[last()]",
                                   "*[starts-with(., 'a&')]",
                                   "B[.=' ']",
                                   "U",
                                   "/R/A",
                                   "/",
                                   "//A/text()",
                                   "Item[V][last()]",
                                   "Item[not(V)]",
                                   "*[1]",
                                   "I"};
    pugi::xml_document plain;
    // The reference tree is parsed so that it matches the document's own rules: comments and
    // processing instructions are kept, and a blank text is kept only where it is the sole
    // content, as in B.
    ASSERT_TRUE(plain.load_string(ValueSample, pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                                   pugi::parse_ws_pcdata_single));
    for (const char* query : queries) {
        // A fresh document for each query. A query may give texts their own nodes, and the next
        // one would then no longer run on an untouched tree.
        TXmlDocument doc;
        const TXmlNode root = Loaded(doc, ValueSample).DocumentElement();
        // A text looked at before keeps its handle.
        const TXmlNode aText = root.FirstChild().FirstChild();
        std::string expected;
        pugi::xpath_node_set found = plain.document_element().select_nodes(query);
        // The comparison is of joined texts and so depends on the order; sorting puts the
        // reference nodes in document order.
        found.sort();
        for (const pugi::xpath_node& n : found)
            expected += DescribePugiNode(n) + ";";
        EXPECT_EQ(DescribeXmlDomNodes(root.SelectNodes(QString::fromUtf8(query))), expected) << query;
        EXPECT_EQ(root.FirstChild().FirstChild(), aText) << query;
        // A query is a read, so the output must equal that of a document that was never queried.
        // The lambda builds that document on the spot.
        EXPECT_EQ(XmlDomOutputsOf(doc).Indented, [] {
            TXmlDocument fresh;
            return XmlDomOutputsOf(Loaded(fresh, ValueSample)).Indented;
        }()) << query;
    }
}

TEST(XmlDomElementText, NavigationShowsTheTextNodeAndKeepsItsHandle) {
    TXmlDocument doc;
    const TXmlNode root = Loaded(doc, ValueSample).DocumentElement();
    const TXmlNode a = root.FindChild(QStringLiteral("A"), 0, true);
    EXPECT_EQ(a.NodeValue(), QStringLiteral("x"));
    EXPECT_TRUE(a.ValueIs(QStringLiteral("x")));
    EXPECT_FALSE(a.ValueIs(QStringLiteral("y")));
    EXPECT_EQ(a.TextChildValue(), QStringLiteral("x"));
    EXPECT_EQ(a.ChildCount(), 1);
    EXPECT_TRUE(a.HasChildNodes());
    // The search is by name, and "x" is the text's value; the node's name is "#text".
    EXPECT_TRUE(a.FindChild(QStringLiteral("x"), 0, false).IsNull());
    EXPECT_TRUE(a.FindChildren(QStringLiteral("A"), 0, false).empty());
    EXPECT_TRUE(a.FindChildOfType(ntCData, 0).IsNull());
    // A has one text, so index 1 finds nothing, and a negative index is answered the same way.
    EXPECT_TRUE(a.FindChildOfType(ntText, 1).IsNull());
    EXPECT_TRUE(a.FindChildOfType(ntText, -1).IsNull());

    const TXmlNode text = a.FindChild(QStringLiteral("#TEXT"), 0, false);
    ASSERT_EQ(text.NodeType(), ntText);
    EXPECT_EQ(text.NodeValue(), QStringLiteral("x"));
    EXPECT_EQ(text.ParentNode(), a);
    EXPECT_TRUE(text.NextSibling().IsNull());
    EXPECT_TRUE(text.PreviousSibling().IsNull());
    // Seven ways to the same text must give one node, not a new one for each call, or comparing
    // handles and editing through them would fail.
    for (const TXmlNode& same : {a.FirstChild(), a.LastChild(), a.ChildAt(0), a.ChildNodes().at(0),
                                 a.FindChildren(QStringLiteral("#text"), 0, true).at(0),
                                 a.FindChildOfType(ntText, 0), a.SelectSingleNode(QStringLiteral("text()"))})
        EXPECT_EQ(same, text);
    EXPECT_EQ(a.ChildCount(), 1);
    EXPECT_EQ(a.Xml(), QStringLiteral("<A>x</A>"));

    const TXmlNode u = root.FindChild(QStringLiteral("U"), 0, true);
    EXPECT_TRUE(u.ValueIs(QString::fromUtf8("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80")));
    EXPECT_EQ(u.FirstChild().NodeValue(), u.NodeValue());
    EXPECT_TRUE(root.FindChild(QStringLiteral("C"), 0, true).TextChildValue().isEmpty());
    EXPECT_EQ(root.FindChild(QStringLiteral("C"), 0, true).ChildCount(), 0);

    // Text before an element's first child is a node from the start.
    const TXmlNode e = root.FindChild(QStringLiteral("E"), 0, true);
    EXPECT_EQ(e.ChildCount(), 3);
    EXPECT_EQ(e.ChildAt(0).NodeValue(), QStringLiteral("x"));
    EXPECT_EQ(e.ChildAt(1).NodeValue(), QStringLiteral("y"));
    // E holds text, an element and more text, so it has no single value, although its child F has
    // one.
    EXPECT_EQ(e.NodeValue(), QString());
}

TEST(XmlDomElementText, EditsKeepTheTextWhereItWas) {
    TXmlDocument doc;
    doc.SetIndent(QString());
    const TXmlNode root =
        Loaded(doc, "<R><A>x</A><B>y</B><C>z</C><D>w</D><E>v</E><F>u</F></R>").DocumentElement();
    const TXmlNode a = root.ChildAt(0);
    // A's text has no node of its own yet. The new element must still land after it, and in B the
    // comment put at index 0 must land before the text.
    a.AppendChild(doc.CreateElement(QStringLiteral("After")));
    const TXmlNode b = root.ChildAt(1);
    b.InsertChild(0, doc.CreateComment(QStringLiteral("before")));
    const TXmlNode c = root.ChildAt(2);
    EXPECT_TRUE(c.SetTextChildValue(QStringLiteral("changed")));
    EXPECT_EQ(c.NodeValue(), QStringLiteral("changed"));
    const TXmlNode cText = c.FirstChild();
    // The handle to the text was taken after the first change; the second one must reach the same
    // node and not put another in its place.
    EXPECT_TRUE(c.SetTextChildValue(QStringLiteral("again")));
    EXPECT_EQ(cText.NodeValue(), QStringLiteral("again"));
    const TXmlNode d = root.ChildAt(3);
    // Setting an empty text is not the same as removing it: D prints as an open and a closing tag,
    // while E, whose text node is removed, prints as "<E/>".
    EXPECT_TRUE(d.SetTextChildValue(QString()));
    root.ChildAt(4).FirstChild().Remove();
    const TXmlNode f = root.ChildAt(5);
    // A null reference node means append at the end. F then has two text nodes, "u" and "t", so it
    // prints as "ut" but has no single value.
    f.InsertBefore(doc.CreateTextNode(QStringLiteral("t")), TXmlNode());
    // After is a child of A, not of the root, so the search gives a null node, and setting a text
    // on that returns false.
    EXPECT_FALSE(root.FindChild(QStringLiteral("After"), 0, true).SetTextChildValue(QStringLiteral("n")));
    EXPECT_EQ(doc.DocumentElement().Xml(), "<R><A>x<After/></A><B><!--before-->y</B><C>again</C><D></D><E/>"
                                           "<F>ut</F></R>");
    EXPECT_EQ(f.ChildCount(), 2);
    EXPECT_EQ(f.NodeValue(), QString());
}

TEST(XmlDomElementText, CopiesCarryTheirTextToAnyDocument) {
    TXmlDocument doc;
    const TXmlNode root = Loaded(doc, "<R><A k=\"1\"><B>b</B><C>c</C></A></R>").DocumentElement();
    const TXmlNode a = root.FirstChild();
    const TXmlNode deep = a.CloneNode(true);
    EXPECT_EQ(deep.Xml(), "<A k=\"1\"><B>b</B><C>c</C></A>");
    EXPECT_EQ(root.FirstChild().FirstChild().CloneNode(false).Xml(), "<B/>");
    EXPECT_EQ(deep.FirstChild().FirstChild().NodeValue(), QStringLiteral("b"));

    TXmlDocument other;
    other.LoadFromText(QStringLiteral("<O><P>p</P></O>"));
    // An imported copy belongs to the other document but hangs nowhere in its tree. It is
    // therefore absent from the output and the query that follow, yet can itself be searched.
    const TXmlNode imported = other.ImportNode(a, true);
    const TXmlNode placed = other.DocumentElement().AppendChild(a);
    EXPECT_EQ(other.DocumentElement().Xml(), "<O><P>p</P><A k=\"1\"><B>b</B><C>c</C></A></O>");
    // The full paths show that each text sits below the right element of the receiving document,
    // after the P that was already there.
    EXPECT_EQ(DescribeXmlDomNodes(other.DocumentElement().SelectNodes(QStringLiteral("//text()"))),
              "/#document/O/P/#text:3=p;/#document/O/A/B/#text:3=b;/#document/O/A/C/#text:3=c;");
    EXPECT_EQ(placed.SelectSingleNode(QStringLiteral("C/text()")).ParentNode(), placed.ChildAt(1));
    EXPECT_EQ(imported.SelectNodes(QStringLiteral(".//text()")).size(), 2U);
    EXPECT_EQ(imported.ChildAt(1).ChildAt(0).NodeValue(), QStringLiteral("c"));
}

// While a print holds the tree, every kind of change waits for it (here on another thread, as the program's
// own thread waits for the printing worker), and reads and prints go on.
TEST(XmlDom, AChangeWaitsWhileThePrintHoldsTheTree) {
    struct TCase {
        const char* Name;
        // Runs on a second thread, which is why it is handed the document and root and must not
        // touch the test's other variables.
        std::function<void(TXmlDocument&, const TXmlNode& root)> Change;
    };
    // Some rows look like reads. Taking the first child of d, or asking for text(), counts as a
    // change because the value "v" has no node of its own until then and the tree must be altered
    // to give it one.
    const TCase cases[] = {
        {"attribute value", [](TXmlDocument&, const TXmlNode& root) { root.SetAttributeValue("b", "2"); }},
        {"node value",
         [](TXmlDocument&, const TXmlNode& root) { root.FirstChild().SetNodeValue("changed"); }},
        {"new attribute", [](TXmlDocument&, const TXmlNode& root) { root.AddAttribute("c"); }},
        {"attribute removed",
         [](TXmlDocument&, const TXmlNode& root) { root.RemoveAttribute(root.AttributeNode("b")); }},
        {"node created", [](TXmlDocument& doc, const TXmlNode&) { doc.CreateElement("New"); }},
        {"child moved", [](TXmlDocument&, const TXmlNode& root) { root.AppendChild(root.FirstChild()); }},
        {"node removed", [](TXmlDocument&, const TXmlNode& root) { root.FirstChild().Remove(); }},
        {"clone", [](TXmlDocument&, const TXmlNode& root) { root.CloneNode(true); }},
        {"document element",
         [](TXmlDocument& doc, const TXmlNode&) {
             // A shallow copy of the top element, so the document is left with an element without
             // children in place of the old one.
             doc.SetDocumentElement(doc.ImportNode(doc.DocumentElement(), false));
         }},
        {"load", [](TXmlDocument& doc, const TXmlNode&) { doc.LoadFromText("<other/>"); }},
        {"clear", [](TXmlDocument& doc, const TXmlNode&) { doc.Clear(); }},
        {"indent", [](TXmlDocument& doc, const TXmlNode&) { doc.SetIndent(" "); }},
        {"text node of a value", [](TXmlDocument&, const TXmlNode& root) { root.LastChild().FirstChild(); }},
        {"value written in place",
         [](TXmlDocument&, const TXmlNode& root) { root.LastChild().SetTextChildValue("w"); }},
        {"query that sees text nodes",
         [](TXmlDocument&, const TXmlNode& root) { root.SelectNodes("//text()"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TXmlDocument doc;
        doc.LoadFromText("<a b=\"1\">text<c/><d>v</d></a>");
        const TXmlNode root = doc.DocumentElement();
        const QByteArray printed = doc.SaveToBytes();
        TXmlPrintHold hold = doc.HoldForPrint();
        // The launch policy is needed: a deferred call would run on this thread inside get(), and
        // the wait below would report "deferred" instead of a timeout.
        auto change = std::async(std::launch::async, [&] { c.Change(doc, root); });
        // Still unfinished after 50 ms means that the change is waiting. A change that ignored the
        // hold would be done by then and would make this "ready".
        EXPECT_EQ(change.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        // Reading and saving on the holding thread go on and still see the old state; in the first
        // row, b would be "2" if the change had slipped through.
        EXPECT_EQ(root.AttributeValue("b"), "1");
        EXPECT_EQ(doc.SaveToBytes(), printed);
        // Must come before get(), which waits for a change that cannot proceed while the hold
        // lasts; the other way round, both threads would wait for ever.
        hold.Release();
        change.get();
    }
}

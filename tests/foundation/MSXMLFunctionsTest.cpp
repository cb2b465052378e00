/*
 * Checks the XML helpers on small documents parsed from literals and on one fixture file. Nodes
 * are picked by child index, by name or by XPath, and the helpers turn them into path texts,
 * compare them or read numbers from them. Null nodes are passed in as well, and the helpers answer
 * with a null node, an empty result or false instead of failing.
 */
#include "XmlTestSupport.h"

#include "foundation/MSXMLFunctions.h"

#include "common/Fixtures.h"

#include <gtest/gtest.h>

namespace {

struct TDoc {
    explicit TDoc(const char* text) { Doc.LoadFromText(QString::fromUtf8(text)); }
    // Each test keeps its TDoc as a local, so the document lives as long as the nodes taken from
    // it.
    IXMLNode Root() const { return Doc.DocumentElement(); }
    TXmlDocument Doc;
};

} // namespace

TEST(XMLCommon, TagDescriptionArrays) {
    TXMLTagDescriptionArray first;
    AddTagDescription(first, QStringLiteral("group"), QStringLiteral("name"), QStringLiteral("networking"));
    TXMLTagDescriptionArray second;
    AppendTagDescription(second, TXMLTagDescription{QStringLiteral("item"), {}, {}});
    AppendTagDescription(second, EmptyTagDescription);
    // Builds a new array of 1 + 2 entries and leaves first as it was; AppendTagDescriptions below
    // extends first itself, from 1 entry to 3.
    const TXMLTagDescriptionArray both = ConcatTagDescriptions(first, second);
    ASSERT_EQ(both.size(), 3);
    EXPECT_TRUE(SameTagDescription(both[0], first[0]));
    EXPECT_TRUE(SameTagDescription(both[2], EmptyTagDescription));
    // Tags are compared with case, so "Group" differs from "group".
    EXPECT_FALSE(
        SameTagDescription(both[0], TXMLTagDescription{QStringLiteral("Group"), QStringLiteral("name"),
                                                       QStringLiteral("networking")}));
    EXPECT_EQ(ConcatTagDescriptions({}, second).size(), 2);
    AppendTagDescriptions(first, second);
    EXPECT_EQ(first.size(), 3);
    EXPECT_EQ(first[1].Tag, QStringLiteral("item"));
}

TEST(MSXMLFunctions, PathTextsAndThePositionRule) {
    // Positions count siblings of the same kind, not child indexes: the B at child index 3 is
    // B[2]. With false, an element that comes first among its namesakes drops its [1], while text,
    // comment, instruction and CDATA steps keep theirs. With true, elements show [1] too.
    const TDoc d("<R><A/><B/><C/><B/><B x=\"1\">t<!--c--><?p d?><![CDATA[x]]>u</B></R>");
    const IXMLNode third = d.Root().ChildAt(4);
    EXPECT_EQ(S(GetDOMNodePath(d.Root(), false)), "//R");
    EXPECT_EQ(S(GetDOMNodePath(d.Root(), true)), "//R[1]");
    EXPECT_EQ(S(GetDOMNodePath(d.Root().ChildAt(1), false)), "//R/B");
    EXPECT_EQ(S(GetDOMNodePath(d.Root().ChildAt(1), true)), "//R[1]/B[1]");
    EXPECT_EQ(S(GetDOMNodePath(d.Root().ChildAt(3), false)), "//R/B[2]");
    EXPECT_EQ(S(GetDOMNodePath(third, false)), "//R/B[3]");
    EXPECT_EQ(S(GetDOMNodePath(third.ChildAt(0), false)), "//R/B[3]/text()[1]");
    EXPECT_EQ(S(GetDOMNodePath(third.ChildAt(1), false)), "//R/B[3]/comment()[1]");
    EXPECT_EQ(S(GetDOMNodePath(third.ChildAt(2), false)), "//R/B[3]/processing-instruction(\"p\")[1]");
    EXPECT_EQ(S(GetDOMNodePath(third.ChildAt(3), false)), "//R/B[3]/CDATASection()[1]");
    // 'u' is the fifth child but the second text node, as the CDATA section is counted apart.
    EXPECT_EQ(S(GetDOMNodePath(third.ChildAt(4), false)), "//R/B[3]/text()[2]");
    EXPECT_EQ(S(GetXMLNodePath(third.ChildAt(4), false)), "//R/B[3]/#text[2]");
    // The DOM form of an attribute path leaves out the owning element; the XML form below includes
    // it.
    EXPECT_EQ(S(GetDOMNodePath(third.AttributeNode(QStringLiteral("x")), false)), "/@x");
    EXPECT_EQ(S(GetXMLNodePath(third.AttributeNode(QStringLiteral("x")), false)), "//R/B[3]/@x");
    EXPECT_EQ(S(GetDOMNodePath(d.Doc.DocumentNode(), false)), "/");
    EXPECT_EQ(S(GetDOMNodePath(IXMLNode(), false)), "");
}

TEST(MSXMLFunctions, SameXMLNode) {
    const TDoc d("<R><A/><A/></R>");
    EXPECT_TRUE(SameXMLNode(IXMLNode(), IXMLNode()));
    EXPECT_FALSE(SameXMLNode(IXMLNode(), d.Root()));
    EXPECT_FALSE(SameXMLNode(d.Root(), IXMLNode()));
    // Two handles to one node are the same, whereas the two equal-looking A elements are not.
    EXPECT_TRUE(SameXMLNode(d.Root().ChildAt(1), d.Root().LastChild()));
    EXPECT_FALSE(SameXMLNode(d.Root().ChildAt(0), d.Root().ChildAt(1)));
}

TEST(MSXMLFunctions, XPathRelativeToTheRoot) {
    TXmlDocument doc;
    doc.LoadFromFile(FixturesFolder() + QStringLiteral("/xml/views.xml"));
    // The path starts below the document element, so it does not name TessoraDef. The ID
    // predicates come back from GetDOMNodePath as positions.
    const IXMLNode view = SelectSingleXMLNode(
        doc.DocumentElement(), QStringLiteral("Views[@ID=\"D8M\"]/TVNView/UnitFrameView[@ID=\"Default\"]"));
    ASSERT_FALSE(view.IsNull());
    EXPECT_EQ(view.AttributeValue(QStringLiteral("Caption")), QStringLiteral("Unit"));
    EXPECT_EQ(S(GetDOMNodePath(view, false)), "//TessoraDef/Views[2]/TVNView/UnitFrameView[2]");
    EXPECT_TRUE(SelectSingleDOMNode(doc.DocumentElement(), QStringLiteral("Views[@ID=\"None\"]")).IsNull());
    EXPECT_TRUE(SelectSingleXMLNode(IXMLNode(), QStringLiteral("Views")).IsNull());
}

TEST(MSXMLFunctions, TryGetNodeIntValue) {
    const TDoc d("<R a=\"12\"><N>42</N><X>42a</X></R>");
    std::int32_t value = -3;
    EXPECT_TRUE(TryGetNodeIntValue(d.Root().ChildAt(0), value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(TryGetNodeIntValue(d.Root().AttributeNode(QStringLiteral("a")), value));
    EXPECT_EQ(value, 12);
    // Resets the marker after the successful reads, so a failed call that wrote to value would
    // show.
    value = -3;
    EXPECT_FALSE(TryGetNodeIntValue(d.Root().ChildAt(1), value));
    EXPECT_FALSE(TryGetNodeIntValue(IXMLNode(), value));
    EXPECT_FALSE(TryGetNodeIntValue(d.Root(), value));
    EXPECT_EQ(value, -3);
}

TEST(MSXMLFunctions, ChildAndAttributeSearch) {
    const TDoc d("<R Name=\"n\" name=\"m\"><a/><A/><b/><a/></R>");
    // Starting at 1 leaves out the first a. With case the match is child 3; without case, A at
    // child 1 already matches.
    EXPECT_EQ(FindChildNodeFrom(d.Root(), QStringLiteral("a"), 1, true), d.Root().ChildAt(3));
    EXPECT_EQ(FindChildNodeFrom(d.Root(), QStringLiteral("a"), 1, false), d.Root().ChildAt(1));
    EXPECT_TRUE(FindChildNodeFrom(d.Root(), QStringLiteral("a"), 9, false).IsNull());
    EXPECT_EQ(FindChildNodes(d.Root(), QStringLiteral("A"), -5, false).size(), 3);
    EXPECT_EQ(FindChildNodes(d.Root(), QStringLiteral("a"), 1, true).size(), 1);
    EXPECT_TRUE(FindChildNodes(IXMLNode(), QStringLiteral("a"), 0, true).isEmpty());
    EXPECT_EQ(FindAttributeNode(d.Root(), QStringLiteral("name"), true).NodeValue(), QStringLiteral("m"));
    // Without case both attributes match, and Name, the first one written, wins.
    EXPECT_EQ(FindAttributeNode(d.Root(), QStringLiteral("name"), false).NodeValue(), QStringLiteral("n"));
    EXPECT_TRUE(FindAttributeNode(IXMLNode(), QStringLiteral("name"), false).IsNull());
}

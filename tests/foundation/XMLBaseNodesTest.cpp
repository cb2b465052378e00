/*
 * Pins down the node helpers of TXMLBase: reading and writing text, CDATA, numbers and Booleans,
 * and creating, finding and removing nodes. A test parses a short literal into the fixture's
 * document, calls helpers on the node handles, then checks the returned values or the serialized
 * XML. Static helpers need only a node, while those that may create nodes are called on the
 * document. Several cases pass a null node, which the readers and searches here answer with an
 * empty result, whereas adding a child or a path below it throws EXMLBase.
 */
#include "XmlTestSupport.h"

#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class XMLBaseNodes : public testing::Test {
protected:
    IXMLNode Load(const char* text) { return LoadXml(Doc, text); }
    IXMLNode Value(const QString& text) {
        // The text goes into the markup unescaped, so it must be well formed as element content.
        // Each call loads the shared document anew.
        Doc.LoadFromText(QStringLiteral("<v>%1</v>").arg(text));
        return Doc.DocumentElement();
    }
    TXMLBase Doc{nullptr};
};

} // namespace

TEST_F(XMLBaseNodes, TextAndCData) {
    const IXMLNode root =
        Load("<R a=\"x\"><C><![CDATA[only cdata]]></C><T>plain</T><M>t1<![CDATA[c1]]></M></R>");
    const IXMLNode c = root.ChildAt(0);
    // ReadText ignores CDATA sections. ReadCDataText prefers a section but falls back to ordinary
    // text, so it gives "plain" for T and "c1", not "t1", for M.
    EXPECT_EQ(S(TXMLBase::ReadText(c)), "");
    EXPECT_EQ(S(TXMLBase::ReadCDataText(c)), "only cdata");
    EXPECT_EQ(S(TXMLBase::ReadCDataText(root.ChildAt(1))), "plain");
    EXPECT_EQ(S(TXMLBase::ReadCDataText(root.ChildAt(2))), "c1");
    EXPECT_EQ(S(TXMLBase::ReadText(root.AttributeNode(QStringLiteral("a")))), "x");
    EXPECT_EQ(S(TXMLBase::ReadText(IXMLNode())), "");

    IXMLNode written;
    // C has no text node yet, so one is added after the CDATA section, which stays as it is.
    Doc.WriteText(c, QStringLiteral("added"), written);
    EXPECT_EQ(written.NodeType(), ntText);
    EXPECT_EQ(S(c.Xml()), "<C><![CDATA[only cdata]]>added</C>");
    // The second write reuses that text node: the child count stays 2 and the handle from the
    // first write shows the new value.
    Doc.WriteText(c, QStringLiteral("again"));
    EXPECT_EQ(c.ChildCount(), 2);
    EXPECT_EQ(written.NodeValue(), QStringLiteral("again"));
    // A null target does not throw; it clears the output node, which still held the earlier text
    // node.
    Doc.WriteText(IXMLNode(), QStringLiteral("x"), written);
    EXPECT_TRUE(written.IsNull());
    Doc.WriteText(root.AttributeNode(QStringLiteral("a")), QStringLiteral("y"), written);
    EXPECT_EQ(written.NodeValue(), QStringLiteral("y"));

    EXPECT_TRUE(Doc.WriteCDataText(root.ChildAt(1), QStringLiteral("<c&>")));
    EXPECT_EQ(S(root.ChildAt(1).Xml()), "<T>plain<![CDATA[<c&>]]></T>");
    EXPECT_TRUE(Doc.WriteCDataText(root.ChildAt(1), QStringLiteral("second")));
    EXPECT_EQ(S(TXMLBase::ReadCDataText(root.ChildAt(1))), "second");
    EXPECT_FALSE(Doc.WriteCDataText(IXMLNode(), QStringLiteral("x")));
}

// A parsed value is written in place; the node handed out is the one written, afterwards too.
TEST_F(XMLBaseNodes, WrittenTextNodeIsTheOneShownAfterwards) {
    const IXMLNode t = Load("<R><T>plain</T></R>").ChildAt(0);
    Doc.WriteText(t, QStringLiteral("new"));
    EXPECT_EQ(S(TXMLBase::ReadText(t)), "new");
    IXMLNode written;
    Doc.WriteText(t, QStringLiteral("newer"), written);
    EXPECT_EQ(written, t.FirstChild());
    // An empty string empties the text node but keeps it, so the old handle stays usable and the
    // element is written as a start and end tag instead of "<T/>".
    Doc.WriteText(t, QString());
    EXPECT_EQ(written.NodeValue(), QString());
    EXPECT_EQ(S(t.Xml()), "<T></T>");
}

TEST_F(XMLBaseNodes, ChildrenOfTypeAndTheirRemoval) {
    const IXMLNode root = Load("<R>a<E/><![CDATA[b]]><!--c-->d<![CDATA[e]]></R>");
    // The start index counts children of every type, not just matching ones. The children are a,
    // E, b, the comment, d and e, so the first text at or after index 1 is d at index 4.
    EXPECT_EQ(TXMLBase::FindTextChild(root, 1).NodeValue(), QStringLiteral("d"));
    EXPECT_EQ(TXMLBase::FindCDataChild(root, 3).NodeValue(), QStringLiteral("e"));
    // Index 6 is one past the last child and gives a null node, not an error.
    EXPECT_TRUE(TXMLBase::FindChildOfType(root, 6, ntText).IsNull());
    EXPECT_EQ(TXMLBase::FirstCDataChild(root).NodeValue(), QStringLiteral("b"));
    TXMLBase::RemoveCDataChildren(root);
    EXPECT_EQ(S(root.Xml()), "<R>a<E/><!--c-->d</R>");
    TXMLBase::RemoveTextChildren(root);
    EXPECT_EQ(S(root.Xml()), "<R><E/><!--c--></R>");
    TXMLBase::RemoveNonElementChildren(root);
    EXPECT_EQ(S(root.Xml()), "<R><E/></R>");
}

TEST_F(XMLBaseNodes, ValItemAndTagValues) {
    const IXMLNode root = Load("<group name=\"identification\">"
                               "<item name=\"Serial\"><val><![CDATA[1234]]></val></item>"
                               "<item name=\"Name\"><val>Pump 1</val></item>"
                               "<group name=\"sub\"><val>s</val></group></group>");
    // The item is chosen by its name attribute, and its val child may hold either CDATA or plain
    // text. Case matters, so "name" does not find the item "Name".
    EXPECT_EQ(S(TXMLBase::ReadItemValue(root, QStringLiteral("Serial"))), "1234");
    EXPECT_EQ(S(TXMLBase::ReadItemValue(root, QStringLiteral("Name"))), "Pump 1");
    EXPECT_EQ(S(TXMLBase::ReadItemValue(root, QStringLiteral("name"))), "");
    // The three parts are element name, attribute name and attribute value. They select the sub
    // group, whose val child is then read.
    EXPECT_EQ(S(TXMLBase::ReadTagValue(
                  root, {QStringLiteral("group"), QStringLiteral("name"), QStringLiteral("sub")})),
              "s");
    EXPECT_EQ(S(TXMLBase::ReadTagValue(root, {QStringLiteral("Group"), {}, {}})), "");
    EXPECT_EQ(S(TXMLBase::ReadValChild(root.ChildAt(1))), "Pump 1");
}

TEST_F(XMLBaseNodes, ReadIntegerKeepsTheDefaultForBadOrOutOfRangeText) {
    // With the range 0 to 100 and the default 7, "101" gives 7 and is not clamped to 100.
    // Surrounding blanks are accepted, and a leading $ marks hexadecimal, so "$10" is 16.
    const struct {
        const char* text;
        int expected;
    } cases[] = {{" 42 ", 42}, {"101", 7}, {"x", 7}, {"", 7}, {"0", 0}, {"100", 100}, {"-1", 7}, {"$10", 16}};
    for (const auto& c : cases)
        EXPECT_EQ(TXMLBase::ReadInteger(Value(QString::fromUtf8(c.text)), 0, 100, 7), c.expected) << c.text;
    // The range holds minimum, maximum and default: 5 is below 6, so the result is 8.
    EXPECT_EQ(TXMLBase::ReadIntegerInRange(Value(QStringLiteral("5")), TIntRange{6, 9, 8}), 8);
}

TEST_F(XMLBaseNodes, ReadIntegerChecked) {
    // Here the range is 1 to 10, with -1 for a number outside it and 0 for text that is no number.
    // The text "0" gives 0 and not -1, although it lies below the minimum.
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"0", 0}, {"11", -1}, {"5", 5}, {"", 0}, {"x", 0}, {"-4", -1}, {" 10 ", 10}};
    for (const auto& c : cases)
        EXPECT_EQ(TXMLBase::ReadIntegerChecked(Value(QString::fromUtf8(c.text)), 1, 10, -1, 0), c.expected)
            << c.text;
}

TEST_F(XMLBaseNodes, BooleanWordsOfTheDataFiles) {
    // The two readers differ in the first row: " true " with blanks is true for the plain reader
    // only. The default is false here, so a false result may mean either a false word or an
    // unknown one.
    const struct {
        const char* text;
        bool plain;
        bool cdata;
    } cases[] = {
        {" true ", true, false}, {"TRUE", true, true},  {"T", true, true},       {"1", true, true},
        {"-1", true, true},      {"f", false, false},   {"FALSE", false, false}, {"F", false, false},
        {"0", false, false},     {"yes", false, false}, {"", false, false},      {"2", false, false},
    };
    for (const auto& c : cases) {
        const IXMLNode node = Value(QString::fromUtf8(c.text));
        EXPECT_EQ(TXMLBase::ReadBoolean(node, false), c.plain) << c.text;
        EXPECT_EQ(TXMLBase::ReadBooleanCData(node, false), c.cdata) << c.text;
    }
    // A default of true separates the cases the table cannot: the unknown word "on" returns the
    // default, while "0" overrides it.
    EXPECT_TRUE(TXMLBase::ReadBoolean(Value(QStringLiteral("on")), true));
    EXPECT_TRUE(TXMLBase::ReadBooleanCData(Value(QStringLiteral("true")), true));
    EXPECT_FALSE(TXMLBase::ReadBooleanCData(Value(QStringLiteral("0")), true));
}

TEST_F(XMLBaseNodes, WrittenNumbersUseTheFixedFormat) {
    const IXMLNode node = Load("<v/>");
    // Reads the node again at each call, so it shows the result of the latest write.
    const auto written = [&] { return S(TXMLBase::ReadText(node)); };
    Doc.WriteDouble(node, 0.1);
    EXPECT_EQ(written(), "0.1");
    Doc.WriteDouble(node, 1e20);
    EXPECT_EQ(written(), "1E20");
    Doc.WriteDouble(node, -2.5e-7);
    EXPECT_EQ(written(), "-2.5E-7");
    // The digits must be chosen for a float. Widened to double, the same value would print as
    // 0.10000000149011612.
    Doc.WriteSingle(node, 0.1f);
    EXPECT_EQ(written(), "0.1");
    Doc.WriteSingle(node, 1234.5f);
    EXPECT_EQ(written(), "1234.5");
    Doc.WriteExtended(node, 0.1L);
    EXPECT_EQ(written(), "0.1");
    // These 18 digits need more precision than a double has; passing through one would give
    // 123456789012345680.
    Doc.WriteExtended(node, 123456789012345678.0L);
    EXPECT_EQ(written(), "123456789012345678");
    Doc.WriteExtended(node, 1.23456789012345678L);
    EXPECT_EQ(written(), "1.23456789012345678");
    Doc.WriteExtended(node, 1.5e-20L);
    EXPECT_EQ(written(), "1.5E-20");
    Doc.WriteExtended(node, 0.0L);
    EXPECT_EQ(written(), "0");
    // Fixed notation reaches down to 0.00001 for every width.
    Doc.WriteExtended(node, 0.0000152587890625L);
    // The value is 2 to the power -16, which has an exact binary form, so no rounding digits
    // follow.
    EXPECT_EQ(written(), "0.0000152587890625");
    // Twenty digits show the nearest extended value of a decimal fraction.
    Doc.WriteExtended(node, 0.00001L);
    EXPECT_EQ(written(), "9.9999999999999999999E-6");
    Doc.WriteExtended(node, 0.0000015L);
    EXPECT_EQ(written(), "1.5E-6");
    // A double is written with the shortest digits that identify it, so the same fraction that
    // shows its error as an extended value stays short here.
    Doc.WriteDouble(node, 0.00001);
    EXPECT_EQ(written(), "0.00001");
    Doc.WriteDouble(node, std::numeric_limits<double>::max());
    EXPECT_EQ(written(), "1.7976931348623157E308");
    // Sixteen digits are enough for this value, while the maximum above needs seventeen.
    Doc.WriteDouble(node, 1.797693134862315e308);
    EXPECT_EQ(written(), "1.797693134862315E308");
    // The smallest 64-bit integer has no positive counterpart in its type, so a writer that
    // negates first would overflow.
    Doc.WriteInteger(node, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(written(), "-9223372036854775808");
    Doc.WriteBoolean(node, true);
    EXPECT_EQ(written(), "1");
    Doc.WriteBoolean(node, false);
    EXPECT_EQ(written(), "0");
    // All the writes above reused one text node.
    EXPECT_EQ(node.ChildCount(), 1);
}

TEST_F(XMLBaseNodes, CreationAndAttributes) {
    const IXMLNode root = Load("<R><A/><B/></R>");
    // Indexes refer to the children at the time of each call; -1 and values past the end append.
    // First goes before A, Last goes to the end, the group takes index 2 between A and B, and T
    // with index 99 lands last.
    Doc.AddChild(root, QStringLiteral("First"), 0);
    Doc.AddChild(root, QStringLiteral("Last"), -1);
    Doc.AddNamedChild(root, QStringLiteral("group"), 2, QStringLiteral("g"));
    Doc.AddChildWithAttribute(root, QStringLiteral("T"), 99, QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(S(root.Xml()), "<R><First/><A/><group name=\"g\"/><B/><Last/><T k=\"v\"/></R>");
    EXPECT_THROW(Doc.AddChild(IXMLNode(), QStringLiteral("X"), -1), EXMLBase);

    // The element is created for the document but not attached, so the caller still has to insert
    // it.
    const IXMLNode loose = Doc.CreateNamedElement(QStringLiteral("item"), QStringLiteral("i"));
    EXPECT_TRUE(loose.ParentNode().IsNull());
    EXPECT_EQ(S(loose.Xml()), "<item name=\"i\"/>");

    const IXMLNode a = root.ChildAt(1);
    // AddAttribute does not look for an attribute of the same name, so two calls give two.
    TXMLBase::AddAttribute(a, QStringLiteral("x"));
    TXMLBase::AddAttribute(a, QStringLiteral("x"));
    EXPECT_EQ(a.AttributeCount(), 2);
    EXPECT_TRUE(TXMLBase::AddAttribute(IXMLNode(), QStringLiteral("x")).IsNull());
    // Ignoring case, "X" matches the first x and sets it, so the count stays 2. With case
    // respected below, nothing matches and a third attribute is added.
    TXMLBase::SetAttribute(a, QStringLiteral("X"), false, QStringLiteral("1"));
    EXPECT_EQ(a.AttributeCount(), 2);
    TXMLBase::SetAttribute(a, QStringLiteral("X"), true, QStringLiteral("2"));
    EXPECT_EQ(S(a.Xml()), "<A x=\"1\" x=\"\" X=\"2\"/>");
    TXMLBase::WriteTableAttributes(root.ChildAt(3), 4, 100);
    EXPECT_EQ(S(root.ChildAt(3).Xml()), "<B lock=\"replace\" ncols=\"4\" maxrows=\"100\"/>");
}

TEST_F(XMLBaseNodes, SearchByNameAttributeAndDescription) {
    const IXMLNode root =
        Load("<R><group name=\"networking\"/><Group name=\"identification\"/>"
             "<group Name=\"identification\"/><group name=\"identification\" id=\"3\"/></R>");
    // The first flag makes the element name case-sensitive, the second the attribute name. With
    // both set only child 3 fits; dropping the first lets in child 1, and dropping the second lets
    // in child 2.
    EXPECT_EQ(TXMLBase::FindNamedChild(root, QStringLiteral("group"), true, true, 0,
                                       QStringLiteral("identification")),
              root.ChildAt(3));
    EXPECT_EQ(TXMLBase::FindNamedChild(root, QStringLiteral("group"), false, true, 0,
                                       QStringLiteral("identification")),
              root.ChildAt(1));
    EXPECT_EQ(TXMLBase::FindNamedChild(root, QStringLiteral("group"), true, false, 0,
                                       QStringLiteral("identification")),
              root.ChildAt(2));
    // Neither flag affects the attribute value, which is compared with case.
    EXPECT_TRUE(TXMLBase::FindNamedChild(root, QStringLiteral("group"), true, true, 0,
                                         QStringLiteral("Identification"))
                    .IsNull());
    // The only networking group is child 0, so a search from 1 misses it.
    EXPECT_TRUE(
        TXMLBase::FindNamedChild(root, QStringLiteral("group"), true, true, 1, QStringLiteral("networking"))
            .IsNull());
    EXPECT_EQ(TXMLBase::FindChildByTagDescription(
                  root, {QStringLiteral("group"), QStringLiteral("id"), QStringLiteral("3")}, true, true, 0),
              root.ChildAt(3));
    // An empty attribute name leaves only the element name to compare.
    EXPECT_EQ(TXMLBase::FindChildByTagDescription(root, {QStringLiteral("Group"), {}, {}}, true, true, 0),
              root.ChildAt(1));
    EXPECT_EQ(TXMLBase::GetChildElementsByName(root, QStringLiteral("GROUP"), false, 1).size(), 3);
}

TEST_F(XMLBaseNodes, CompareTagDescription) {
    const IXMLNode node = Load("<group name=\"Net\"/>");
    const TXMLTagDescription named{QStringLiteral("group"), QStringLiteral("name"), QStringLiteral("Net")};
    // Zero means a match, as in a string comparison, so the result must not be used as a Boolean.
    // The three flags set case sensitivity for the element name, the attribute name and the value.
    EXPECT_EQ(TXMLBase::CompareTagDescription(node, named, true, true, true), 0);
    EXPECT_NE(TXMLBase::CompareTagDescription(IXMLNode(), named, true, true, true), 0);
    EXPECT_NE(TXMLBase::MatchesTag(node, QStringLiteral("GROUP"), {}, {}, true, true, true), 0);
    EXPECT_EQ(TXMLBase::MatchesTag(node, QStringLiteral("GROUP"), {}, {}, false, true, true), 0);
    // Naming an attribute that the node lacks is a mismatch, even with an empty value.
    EXPECT_NE(TXMLBase::MatchesTag(node, QStringLiteral("group"), QStringLiteral("id"), {}, true, true, true),
              0);
    EXPECT_NE(
        TXMLBase::MatchesNamedTag(node, QStringLiteral("group"), QStringLiteral("NET"), true, true, true), 0);
    EXPECT_EQ(
        TXMLBase::MatchesNamedTag(node, QStringLiteral("group"), QStringLiteral("NET"), true, true, false),
        0);
    EXPECT_EQ(TXMLBase::MatchesTag(node, QStringLiteral("group"), QStringLiteral("NAME"),
                                   QStringLiteral("Net"), true, false, true),
              0);
}

TEST_F(XMLBaseNodes, FindOrAdd) {
    const IXMLNode root = Load("<D8Config><group name=\"networking\"/><A><B/></A></D8Config>");
    const IXMLNode added = Doc.FindOrAddNamedChild(root, QStringLiteral("group"), true, true, 0,
                                                   QStringLiteral("identification"));
    EXPECT_EQ(added, root.LastChild());
    EXPECT_EQ(added.AttributeValue(QStringLiteral("name")), QStringLiteral("identification"));
    EXPECT_EQ(
        Doc.FindOrAddNamedChild(root, QStringLiteral("group"), true, true, 0, QStringLiteral("networking")),
        root.ChildAt(0));
    // With case ignored, "a" finds the existing A, so nothing is added.
    EXPECT_EQ(Doc.FindOrAddChild(root, QStringLiteral("a"), false, 0), root.ChildAt(1));

    TXMLTagDescriptionArray path;
    AddTagDescription(path, QStringLiteral("A"), {}, {});
    AddTagDescription(path, QStringLiteral("group"), QStringLiteral("name"), QStringLiteral("serial"));
    AddTagDescription(path, QStringLiteral("item"), QStringLiteral("name"), QStringLiteral("Baud"));
    // The path breaks at its second step: A exists but has no serial group. A search returns null
    // for a partly matched path and adds nothing.
    EXPECT_TRUE(TXMLBase::FindPath(root, path, true, true).IsNull());
    // Existing steps are reused and only the missing ones are created, so A keeps its B child and
    // gains the group and item. The last node is returned, and a repeated call finds the same one.
    const IXMLNode last = Doc.FindOrAddPath(root, path, true, true);
    EXPECT_EQ(S(root.ChildAt(1).Xml()), "<A><B/><group name=\"serial\"><item name=\"Baud\"/></group></A>");
    EXPECT_EQ(TXMLBase::FindPath(root, path, true, true), last);
    EXPECT_EQ(Doc.FindOrAddPath(root, path, true, true), last);
    // An empty path returns the start node itself.
    EXPECT_EQ(Doc.FindOrAddPath(root, {}, true, true), root);
    EXPECT_TRUE(TXMLBase::FindPath(IXMLNode(), path, true, true).IsNull());
    EXPECT_THROW(Doc.FindOrAddPath(IXMLNode(), path, true, true), EXMLBase);
}

TEST_F(XMLBaseNodes, RemovalAndOldHandles) {
    const IXMLNode root = Load("<R a=\"1\" b=\"2\" c=\"3\"><X><Y>deep</Y></X><Z/></R>");
    IXMLNode x = root.ChildAt(0);
    const IXMLNode y = x.ChildAt(0);
    EXPECT_EQ(TXMLBase::IndexOfNodeInParent(root.ChildAt(1)), 1);
    EXPECT_EQ(TXMLBase::IndexOfNodeInParent(root), 0); // below the document node
    EXPECT_EQ(TXMLBase::IndexOfNodeInParent(IXMLNode()), -1);
    // RemoveNode sets the handle passed to it to null, so this copy is needed to reach the removed
    // subtree afterwards.
    const IXMLNode kept = x;
    TXMLBase::RemoveNode(x);
    EXPECT_TRUE(x.IsNull());
    EXPECT_EQ(root.ChildCount(), 1);
    // The old handles still work on the removed subtree.
    EXPECT_EQ(S(TXMLBase::ReadText(y)), "deep");
    Doc.WriteText(y, QStringLiteral("changed"));
    EXPECT_EQ(y.ParentNode(), kept);
    // The removed node has no parent any more, so its index is -1, the same as for a null node.
    EXPECT_EQ(TXMLBase::IndexOfNodeInParent(kept), -1);
    IXMLNode again = kept;
    // Removing a node that is already detached is accepted and still clears the handle.
    TXMLBase::RemoveNode(again);
    EXPECT_TRUE(again.IsNull());
    EXPECT_FALSE(Doc.XmlText().contains(QStringLiteral("changed")));

    const IXMLNode b = root.AttributeNode(QStringLiteral("b"));
    TXMLBase::RemoveAttributeNode(b);
    // The handle is const and yet null now: removing an attribute empties the handle itself,
    // unlike an element, whose other handles keep working.
    EXPECT_TRUE(b.IsNull());
    // Case matters here: "A" does not match a, so a and c both remain.
    TXMLBase::DeleteAttribute(root, QStringLiteral("A"));
    EXPECT_EQ(root.AttributeCount(), 2);
    TXMLBase::DeleteAttribute(root, QStringLiteral("a"));
    EXPECT_EQ(S(root.Xml()), "<R c=\"3\"><Z/></R>");
    // The attribute belongs to the root and not to Z, so the call removes nothing and the root
    // keeps c.
    TXMLBase::DeleteAttributeNode(root.ChildAt(0), root.AttributeAt(0));
    EXPECT_EQ(root.AttributeCount(), 1);
}

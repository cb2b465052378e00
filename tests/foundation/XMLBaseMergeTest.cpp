/*
 * Checks two areas of the XML base class: overlaying one document on another, and saving a project
 * document whose data element is encrypted under a password. The merge tests build documents from
 * literals or from fixture files, merge them, and compare the serialized result. The encryption
 * tests share a fixture that copies a project file into a temporary folder, so they can save over
 * it freely. Data goes from a plain node through a password and a save to the file, then back
 * through a fresh object that loads, takes the password and decrypts.
 */
#include "XmlTestSupport.h"

#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"

#include "foundation/PasswordToAESKey.h"

#include "platform/LockedFile.h"
#include "platform/ScriptedUiServices.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/Fixtures.h"

#include <gtest/gtest.h>

TEST(XMLBaseMerge, NodesEqualComparesTypeNameAttributesAndText) {
    TXMLBase doc(nullptr);
    const IXMLNode r =
        LoadXml(doc, "<R><E a=\"1\" b=\"2\"><x/></E><E b=\"2\" a=\"1\"/><E a=\"1\"/><E a=\"1\" b=\"3\"/>"
                     "<F a=\"1\" b=\"2\"/>t<![CDATA[t]]><!--t--><?p t?><?p t?></R>");
    const IXMLNode e = r.ChildAt(0);
    // Neither attribute order nor child nodes count: the first element holds an x child and the
    // second is empty, yet they are equal.
    EXPECT_TRUE(TXMLBase::NodesEqual(e, r.ChildAt(1)));
    // The shorter attribute list is tried on both sides, since a check that walks only one node's
    // attributes would accept a subset.
    EXPECT_FALSE(TXMLBase::NodesEqual(e, r.ChildAt(2)));
    EXPECT_FALSE(TXMLBase::NodesEqual(r.ChildAt(2), e));
    EXPECT_FALSE(TXMLBase::NodesEqual(e, r.ChildAt(3)));
    EXPECT_FALSE(TXMLBase::NodesEqual(e, r.ChildAt(4)));
    EXPECT_FALSE(TXMLBase::NodesEqual(r.ChildAt(5), r.ChildAt(6))); // text and CDATA differ in type
    EXPECT_TRUE(TXMLBase::NodesEqual(r.ChildAt(5), r.ChildAt(5).CloneNode(true)));
    EXPECT_TRUE(TXMLBase::NodesEqual(r.ChildAt(7), r.ChildAt(7).CloneNode(true)));
    // Two processing instructions with the same content are unequal, while the next line shows
    // that one equals itself. A merge therefore appends them every time.
    EXPECT_FALSE(TXMLBase::NodesEqual(r.ChildAt(8), r.ChildAt(9)));
    EXPECT_TRUE(TXMLBase::NodesEqual(r.ChildAt(8), r.ChildAt(8)));
    EXPECT_TRUE(TXMLBase::NodesEqual(e.AttributeAt(0), r.ChildAt(1).AttributeAt(1)));
    EXPECT_FALSE(TXMLBase::NodesEqual(e, IXMLNode()));

    IXMLNode found;
    // A negative start index works like 0. The search for the equal of child 1 stops at child 0,
    // which has the same name and attributes.
    EXPECT_EQ(TXMLBase::FindEqualChild(r, r.ChildAt(1), -3, found), 0);
    EXPECT_EQ(found, e);
    EXPECT_EQ(TXMLBase::FindEqualChild(r, r.ChildAt(1), 1, found), 1);
    // Only child 3 has b="3", so a search from 4 returns -1 and also clears the node left in found
    // by the previous call.
    EXPECT_EQ(TXMLBase::FindEqualChild(r, r.ChildAt(3), 4, found), -1);
    EXPECT_TRUE(found.IsNull());
    EXPECT_EQ(TXMLBase::FindEqualChild(IXMLNode(), e, 0, found), -1);
}

TEST(XMLBaseMerge, MergeFileOverlaysEqualElementsAndAppendsTheRest) {
    TXMLBase doc(nullptr);
    doc.LoadFromFile(FixturesFolder() + QStringLiteral("/xml/views.xml"));
    doc.MergeFile(FixturesFolder() + QStringLiteral("/xml/merge-extra.xml"));
    const IXMLNode root = doc.DocumentElement();
    EXPECT_EQ(S(root.ChildAt(0).Xml()), "<Views ID=\"Global\"><TVNView/><Extra Name=\"added\"/></Views>");
    EXPECT_EQ(root.ChildAt(1).AttributeValue(QStringLiteral("ID")), QStringLiteral("D8M"));
    EXPECT_EQ(S(root.ChildAt(2).Xml()), "<Views ID=\"Other\"><TVNView/></Views>");
    EXPECT_EQ(root.ChildAt(3).NodeType(), ntProcessingInstruction);
    EXPECT_EQ(root.ChildCount(), 4);

    // A second merge adds only what is never equal: the processing instruction.
    const QString before = root.ChildAt(0).Xml() + root.ChildAt(2).Xml();
    doc.MergeFiles({FixturesFolder() + QStringLiteral("/xml/merge-extra.xml")});
    EXPECT_EQ(root.ChildAt(0).Xml() + root.ChildAt(2).Xml(), before);
    // The count goes from 4 to 5: elements that already have an equal are merged into it, so
    // repeating a merge does not duplicate them.
    EXPECT_EQ(root.ChildCount(), 5);
    EXPECT_EQ(root.ChildAt(4).NodeType(), ntProcessingInstruction);

    EXPECT_THROW(doc.MergeFile(FixturesFolder() + QStringLiteral("/xml/none.xml")), EFOpenError);
    // The merged file is not left open or locked.
    EXPECT_NO_THROW(
        TLockedFile(FixturesFolder() + QStringLiteral("/xml/merge-extra.xml"), TLockedFile::ReadOnly));
}

TEST(XMLBaseMerge, ReadOnlyDocumentReadsItsOverlaysReadOnly) {
    const QString extra = FixturesFolder() + QStringLiteral("/xml/merge-extra.xml");
    // This handle stays open for the whole test. It makes the writable document's merge fail
    // below, while the read-only document can share the file.
    const TLockedFile reader(extra, TLockedFile::ReadOnly);
    TXMLBase writable(nullptr);
    writable.LoadFromFile(FixturesFolder() + QStringLiteral("/xml/views.xml"));
    EXPECT_THROW(writable.MergeFile(extra), EFOpenError);

    TXMLBase readOnly(nullptr);
    // The mode is set before loading and merging, because it decides how the files are opened.
    readOnly.SetReadOnly(true);
    readOnly.LoadFromFile(FixturesFolder() + QStringLiteral("/xml/views.xml"));
    readOnly.MergeFile(extra);
    EXPECT_EQ(readOnly.DocumentElement().ChildCount(), 4);
}

TEST(XMLBaseMerge, DifferentTextIsAddedEqualTextIsNot) {
    TXMLBase doc(nullptr);
    LoadXml(doc, "<R><A k=\"1\">one</A></R>");
    TXMLBase other(nullptr);
    LoadXml(other, "<X><A k=\"1\">two</A><A k=\"1\">one</A></X>");
    // Elements match by name and attributes, not by their text, so both A elements merge into the
    // one A. The text "two" has no equal there and is appended; "one" already exists and is
    // skipped, which gives "onetwo".
    doc.MergeDocument(other);
    EXPECT_EQ(S(doc.DocumentElement().Xml()), "<R><A k=\"1\">onetwo</A></R>");
    EXPECT_EQ(doc.DocumentElement().ChildAt(0).ChildCount(), 2);
}

TEST(XMLBaseMerge, AppendRootChildrenClonesWithoutMerging) {
    TXMLBase doc(nullptr);
    LoadXml(doc, "<R><A/></R>");
    TXMLBase other(nullptr);
    LoadXml(other, "<X><A/><B>b</B></X>");
    // The second A is appended although an equal one exists, and the source keeps its children
    // because clones are added.
    doc.AppendRootChildren(&other);
    doc.AppendRootChildren(nullptr);
    EXPECT_EQ(S(doc.DocumentElement().Xml()), "<R><A/><A/><B>b</B></R>");
    EXPECT_EQ(S(other.DocumentElement().Xml()), "<X><A/><B>b</B></X>");
    TXMLBase empty(nullptr);
    // Without a root element there is nothing to append to, so the call leaves the document empty.
    empty.AppendRootChildren(&other);
    EXPECT_TRUE(empty.IsEmpty());
}

// Gives each test its own copy of the project file, in a folder that QTemporaryDir deletes when
// the fixture is destroyed.
class XMLBaseEncryptedElement : public testing::Test {
protected:
    void SetUp() override { File = CopyProjectFixture(Dir, QStringLiteral("p.cdb")); }
    // Loads the file and decrypts its data element with the password.
    static bool OpenDecrypted(TTestProjectXML& doc, const QString& file, const QString& password) {
        doc.SetFileName(file);
        doc.Load();
        doc.SetPassword(password);
        return doc.DecryptSubDocument();
    }
    // The project's "Details/Name" element.
    static IXMLNode NameNode(const TTestProjectXML& doc) {
        // The search starts at PlainDataNode and not at the root, because a password takes that
        // node out of the document tree.
        return TXMLBase::FindPath(doc.PlainDataNode,
                                  {{QStringLiteral("Details"), {}, {}}, {QStringLiteral("Name"), {}, {}}},
                                  true, true);
    }
    QTemporaryDir Dir;
    QString File;
};

TEST_F(XMLBaseEncryptedElement, SaveWithAPasswordThenDecrypt) {
    QString plainXml;
    {
        TTestProjectXML doc;
        doc.SetFileName(File);
        doc.Load();
        plainXml = doc.PlainDataNode.Xml();
        doc.SetPassword(QStringLiteral("secret"));
        EXPECT_EQ(doc.GetEncryptionMode(), 1);
        EXPECT_EQ(doc.GetPassword(), QStringLiteral("secret"));
        // Setting the password detaches the plain node at once, before anything is saved.
        EXPECT_TRUE(doc.PlainDataNode.ParentNode().IsNull());
        doc.Save();
        doc.Close();
    }
    TXmlDocument raw;
    raw.LoadFromFile(File);
    const IXMLNode root = raw.DocumentElement();
    EXPECT_TRUE(TXMLBase::FindChildByName(root, QStringLiteral("DB"), true, 0).IsNull());
    const IXMLNode dbe = root.ChildAt(0);
    ASSERT_EQ(dbe.NodeName(), QStringLiteral("DBE"));
    const QString hex = TXMLBase::ReadText(dbe);
    // AES works on blocks of 16 bytes, which are 32 hex digits, so the text length must be a
    // multiple of 32.
    EXPECT_EQ(hex.size() % 32, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(hex).hasMatch());
    EXPECT_FALSE(raw.XmlText().contains(QStringLiteral("Pump")));

    TTestProjectXML wrong;
    EXPECT_FALSE(OpenDecrypted(wrong, File, QStringLiteral("guess")));
    // A failed decryption leaves no plain node behind and keeps the encrypted element in its place
    // under the root.
    EXPECT_TRUE(wrong.PlainDataNode.IsNull());
    EXPECT_EQ(wrong.DocumentElement().ChildAt(0), wrong.EncryptedDataNode);
    wrong.Close();

    TTestProjectXML right;
    ASSERT_TRUE(OpenDecrypted(right, File, QStringLiteral("secret")));
    EXPECT_EQ(right.PlainDataNode.Xml(), plainXml);
    // Decrypted data belongs to the same document but has no parent, just as after SetPassword.
    EXPECT_TRUE(right.PlainDataNode.ParentNode().IsNull());
    EXPECT_TRUE(right.PlainDataNode.SameDocument(right.DocumentNode()));

    // Saving an unchanged decrypted document twice gives the same file.
    right.Save();
    const QByteArray first = ReadFile(File);
    right.Save();
    EXPECT_EQ(ReadFile(File), first);

    // Clearing the password saves the data in plain text again.
    right.ClearPassword();
    EXPECT_EQ(right.GetEncryptionMode(), 0);
    EXPECT_TRUE(right.EncryptedDataNode.IsNull());
    right.Save();
    right.Close();
    TXmlDocument plain;
    plain.LoadFromFile(File);
    EXPECT_EQ(plain.DocumentElement().ChildAt(0).NodeName(), QStringLiteral("DB"));
    // One child means that the plain element replaced the encrypted one and was not added beside
    // it.
    EXPECT_EQ(plain.DocumentElement().ChildCount(), 1);
    EXPECT_TRUE(plain.XmlText().contains(QStringLiteral("Pump station &amp; tank")));
}

TEST_F(XMLBaseEncryptedElement, SaveAsWithDialogWritesTheCurrentData) {
    TTestProjectXML doc;
    doc.SetFileName(File);
    doc.Load();
    doc.SetPassword(QStringLiteral("pw"));
    doc.Save();
    // The change comes after the save, so the encrypted text made by that save is out of date. The
    // copy is right only if saving encrypts the data again.
    doc.WriteText(NameNode(doc), QStringLiteral("After the save"));
    const QString copy = Dir.filePath(QStringLiteral("copy.cdb"));
    TScriptedUiServices ui;
    TUiServices::Install(&ui);
    ui.QueueFileName(true, copy);
    QString name;
    const bool saved = doc.SaveAsWithDialog({}, true, name);
    // The services are uninstalled before ASSERT_TRUE, which returns from the test on failure and
    // would leave a pointer to the destroyed local object installed.
    TUiServices::Install(nullptr);
    ASSERT_TRUE(saved);
    doc.Close();

    TTestProjectXML reader;
    ASSERT_TRUE(OpenDecrypted(reader, copy, QStringLiteral("pw")));
    EXPECT_TRUE(reader.PlainDataNode.Xml().contains(QStringLiteral("After the save")));
    EXPECT_FALSE(ReadFile(copy).contains("After"));
}

TEST_F(XMLBaseEncryptedElement, CharactersOutsideTheAnsiCodePageSurviveEncryption) {
    // The emoji lies above U+FFFF and takes two UTF-16 units. The final "&lt;" is four literal
    // characters, so its ampersand must be escaped when written and must not turn into "<" when
    // read.
    const QString name = QStringLiteral("\u03A9mega \u4E2D \U0001F600 \u00C4 &lt;");
    {
        TTestProjectXML doc;
        doc.SetFileName(File);
        doc.Load();
        doc.WriteText(NameNode(doc), name);
        TXMLBase::SetAttribute(doc.PlainDataNode, QStringLiteral("note"), true, name);
        doc.SetPassword(QStringLiteral("pw"));
        doc.Save();
        doc.Close();
    }
    TTestProjectXML reader;
    ASSERT_TRUE(OpenDecrypted(reader, File, QStringLiteral("pw")));
    EXPECT_EQ(TXMLBase::ReadText(NameNode(reader)), name);
    EXPECT_EQ(reader.PlainDataNode.AttributeValue(QStringLiteral("note")), name);
    // The CDATA section is carried unchanged.
    EXPECT_TRUE(
        reader.PlainDataNode.Xml().contains(QStringLiteral("<![CDATA[Line 1\nLine 2 <with> markup]]>")));
}

TEST_F(XMLBaseEncryptedElement, ModesAndDocumentsWithoutRoot) {
    TTestProjectXML doc;
    EXPECT_TRUE(doc.EncryptSubDocument()); // mode 0 leaves the document untouched
    EXPECT_TRUE(doc.DecryptSubDocument());
    // A password can be set before any document is loaded: the key is derived and the document
    // stays empty.
    doc.SetPassword(QStringLiteral("x"));
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.EncryptionDetails().Key128, DeriveAESKeyFromPassword(QStringLiteral("x")));
    // Indentation is switched off while a password is set and returns to two spaces once it is
    // cleared.
    EXPECT_TRUE(doc.Indent().isEmpty());
    doc.ClearPassword();
    EXPECT_EQ(doc.Indent(), QStringLiteral("  "));
}

/*
 * Checks that configuration documents are told apart from other XML documents and that writing
 * them gives exact bytes. One test builds a document through the same node calls that AddItem and
 * BuildConfiguration wrap and compares the saved file with a golden fixture; another loads a
 * module file and saves it unchanged. Files are written inside temporary directories, so the
 * fixtures stay as they are. The last test reads from text in memory and covers how item values
 * are picked out.
 */
#include "project/XMLConfig.h"

#include "ConfigFixtures.h"

#include "foundation/XmlTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

IXMLNode AddItem(TXMLConfig& doc, const IXMLNode& group, const QString& name, const QString& value) {
    const IXMLNode item = doc.AddNamedChild(group, QStringLiteral("item"), -1, name);
    doc.WriteText(doc.AddChild(item, QStringLiteral("val"), -1), value);
    return item;
}

// A configuration as the unit code builds one: nested groups, items, CDATA and a table.
void BuildConfiguration(TXMLConfig& doc) {
    const IXMLNode root = doc.SetDocumentElement(doc.CreateNamedElement(QStringLiteral("group"), "D8Config"));
    const IXMLNode identification = doc.AddNamedChild(root, QStringLiteral("group"), -1, "identification");
    // The name holds a non-ASCII letter, so it is decoded from UTF-8 explicitly and the byte
    // comparison also covers the encoding on save.
    AddItem(doc, identification, "DeviceName", QString::fromUtf8("Pumpe Süd"));
    const IXMLNode description = AddItem(doc, identification, "Description", {});
    // AddItem has already created the val element with empty text, so the CDATA goes into that
    // element and no second val is added.
    doc.WriteCDataText(doc.FindChildByName(description, "val", true, 0), "<a & b>");
    const IXMLNode networking = doc.AddNamedChild(root, QStringLiteral("group"), -1, "networking");
    const IXMLNode er0 = doc.AddNamedChild(networking, QStringLiteral("group"), -1, "er0");
    AddItem(doc, er0, "SystemAddress", "12");
    AddItem(doc, er0, "IP_Address", "10.0.0.1");
    const IXMLNode io = doc.AddNamedChild(root, QStringLiteral("group"), -1, "IO");
    const IXMLNode table = doc.AddNamedChild(io, QStringLiteral("table"), -1, "Points");
    // The 2 agrees with the two val cells that each row below receives.
    TXMLBase::WriteTableAttributes(table, 2, 64);
    for (const char* name : {"DI1", "AI1"}) {
        const IXMLNode row = doc.AddChild(table, QStringLiteral("tr"), -1);
        doc.WriteText(doc.AddChild(row, QStringLiteral("val"), -1), QString::fromLatin1(name));
        doc.AddChild(row, QStringLiteral("val"), -1);
    }
}

} // namespace

TEST(XMLConfigTest, AsXMLConfigAcceptsOnlyConfigurationDocuments) {
    TXMLConfig config(nullptr);
    TXMLBase other(nullptr);
    EXPECT_EQ(AsXMLConfig(&config), &config);
    EXPECT_EQ(AsXMLConfig(&other), nullptr);
    EXPECT_EQ(AsXMLConfig(nullptr), nullptr);
    EXPECT_EQ(config.ClassName(), QStringLiteral("TXMLConfig"));
    EXPECT_TRUE(config.IsModuleConfigDocument());
    EXPECT_FALSE(other.IsModuleConfigDocument());
}

TEST(XMLConfigTest, ABuiltConfigurationSavesToTheGoldenBytes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config.xml"));
    {
        TXMLConfig doc(nullptr);
        BuildConfiguration(doc);
        doc.SetFileName(file);
        doc.Save();
    }
    // The inner scope has ended, so the document is destroyed before its file is read back.
    EXPECT_EQ(ReadFile(file).toStdString(), ReadFile(ConfigFixture("golden.xml")).toStdString());
}

TEST(XMLConfigTest, AModuleFileLoadsAndSavesByteIdentical) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config.conf"));
    ASSERT_TRUE(QFile::copy(ConfigFixture("module.xml"), file));
    // Save writes over this same file, so the bytes must be read before the document touches it.
    const QByteArray original = ReadFile(file);
    {
        TXMLConfig doc(nullptr);
        doc.SetFileName(file);
        doc.Load();
        EXPECT_EQ(TXMLBase::ReadItemValue(
                      doc.FindNamedChild(doc.DocumentElement(), "group", true, true, 0, "identification"),
                      "DeviceName"),
                  QStringLiteral("Pump <A> & B"));
        doc.Save();
    }
    EXPECT_EQ(ReadFile(file).toStdString(), original.toStdString());
}

TEST(XMLConfigTest, WhitespaceBetweenElementsIsNoValue) {
    TXMLConfig doc(nullptr);
    // Item A has line breaks around its CDATA and must still read as x alone; item B has only line
    // breaks and a child element, which must read as empty.
    doc.LoadFromText(QStringLiteral("<group name=\"D8Config\">\n  <item name=\"A\">\n    <val>\n      "
                                    "<![CDATA[x]]>\n    </val>\n  </item>\n  <item name=\"B\">\n    <val>\n"
                                    "      <sub/>\n    </val>\n  </item>\n</group>"));
    const IXMLNode root = doc.DocumentElement();
    EXPECT_EQ(TXMLBase::ReadItemValue(root, "A"), QStringLiteral("x"));
    EXPECT_EQ(TXMLBase::ReadItemValue(root, "B"), QString());
    // Item names are matched by case: A exists, a does not, and a missing item reads as an empty
    // string.
    EXPECT_EQ(TXMLBase::ReadItemValue(root, "a"), QString());
}

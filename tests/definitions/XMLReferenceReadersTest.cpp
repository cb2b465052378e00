/*
 * Checks the helpers with which definition objects read typed values from XML nodes, and what each
 * gives back when a value is missing, empty or malformed. The fixture loads Readers.xml, builds a
 * definition tree over it and keeps the definition of its Item element, on which the reader tests
 * call their methods. Other tests cover error texts, type lookup in the registries, inheritance of
 * the edit mode and the resolving of file paths. The XPath "[[" is used throughout as one that
 * cannot be parsed.
 */
#include "shell/ApplicationContext.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "definitions/XMLReferenceValueObject.h"
#include "definitions/XMLReferenceViewBase.h"
#include "foundation/Exceptions.h"
#include "platform/SysUtils.h"

#include "common/Fixtures.h"
#include "common/Raised.h"

#include <gtest/gtest.h>

namespace {

class DefinitionReaders : public testing::Test {
protected:
    void SetUp() override {
        FDocument.LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/Readers.xml"));
        // The tree is built over the nodes of FDocument, so the document has to be loaded first.
        FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
        FItem = FRoot->FindOrCreateByPath(TXMLReferenceObject::ClassRef(), "Item", true);
        ASSERT_NE(FItem, nullptr);
    }
    TXMLReferenceViewObject* View(TXMLReferenceBase* from, const QString& id) {
        // Matches a direct child of any element name by its ID. A deeper element is not reached
        // and gives null, so nested views are looked up one level at a time.
        return from->FindOrCreateByPath<TXMLReferenceViewObject>(QStringLiteral("*[@ID=\"%1\"]").arg(id),
                                                                 true);
    }
    TXMLReferenceControlObject* Control(TXMLReferenceBase* from, const QString& id) {
        return from->FindOrCreateByPath<TXMLReferenceControlObject>(
            QStringLiteral("Control[@ID=\"%1\"]").arg(id), true);
    }
    const TXmlNode& Node() const { return FItem->Node(); }

    TApplicationContext FContext;
    TXmlDocument FDocument;
    // Declared after the context and the document, so the tree is destroyed while both still
    // exist.
    std::unique_ptr<TXMLReferenceObjectManager> FRoot;
    // Belongs to the tree in FRoot. A test that replaces FRoot must not use this pointer
    // afterwards.
    TXMLReferenceObject* FItem = nullptr;
};

} // namespace

TEST(DefinitionWords, BooleanWordsInAnyCaseElseTheDefault) {
    for (const char* yes : {"yes", "YES", "True", "on", "1"}) {
        EXPECT_TRUE(DefinitionBoolWord(yes, false)) << yes;
    }
    for (const char* no : {"no", "FALSE", "Off", "0"}) {
        EXPECT_FALSE(DefinitionBoolWord(no, true)) << no;
    }
    // Words are not trimmed, so " yes" is unknown, and so is "-1" although "1" means true. Trying
    // both defaults proves that the default is returned and not a fixed answer.
    for (const char* other : {"", "y", "-1", " yes", "t"}) {
        EXPECT_TRUE(DefinitionBoolWord(other, true)) << other;
        EXPECT_FALSE(DefinitionBoolWord(other, false)) << other;
    }
}

TEST_F(DefinitionReaders, BooleanReaders) {
    struct Case {
        const char* attribute;
        bool defaultValue;
        bool expected;
    };
    // Where an attribute holds a clear word, the default is set to the opposite, so returning the
    // default by mistake would fail. Maybe appears with both defaults because an unknown word must
    // follow the default.
    const Case cases[] = {{"Yes", false, true},   {"On", false, true},     {"Zero", true, false},
                          {"Maybe", true, true},  {"Maybe", false, false}, {"Empty", true, true},
                          {"Missing", true, true}};
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.attribute);
        EXPECT_EQ(FItem->ReadBoolAttribute(Node(), name, true, c.defaultValue), c.expected) << c.attribute;
        // The same attribute is read through an XPath, with errors not swallowed. An unknown word
        // or a missing attribute is therefore not an error here, just a reason to use the default.
        EXPECT_EQ(FItem->ReadBoolPath(Node(), "@" + name, false, c.defaultValue), c.expected) << c.attribute;
    }
    EXPECT_TRUE(FItem->ReadChildBool(Node(), "Flag", false));
    // The caption is ordinary text and no boolean word, so the default applies.
    EXPECT_FALSE(FItem->ReadChildBool(Node(), "Caption", false));
    // The third argument decides what a bad XPath does: true swallows the error and returns the
    // default, false lets it through.
    EXPECT_TRUE(FItem->ReadBoolPath(Node(), "[[", true, true));
    EXPECT_ANY_THROW(FItem->ReadBoolPath(Node(), "[[", false, true));
    EXPECT_TRUE(FItem->ReadBoolAttribute(TXmlNode(), "Yes", true, true));
}

TEST_F(DefinitionReaders, IntegerReaders) {
    // The value 77 is a marker: the readers that return false must leave the variable as it was,
    // so callers can preset it with their own default.
    std::int32_t value = 77;
    EXPECT_FALSE(FItem->ReadIntegerPathFound(Node(), "@NotNum", value));
    EXPECT_EQ(value, 77);
    EXPECT_FALSE(FItem->ReadIntegerPathFound(Node(), "@Missing", value));
    EXPECT_FALSE(FItem->ReadIntegerPathFound(Node(), "[[", value));
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(FItem->ReadIntegerPathFound(Node(), "Limit", value));
    EXPECT_EQ(value, 250);

    EXPECT_EQ(FItem->ReadIntegerPath(Node(), "@Num", false, 5), 12);
    // A missing attribute gives the default even when errors are not swallowed. Text that is no
    // number gives the default just when they are, and raises otherwise.
    EXPECT_EQ(FItem->ReadIntegerPath(Node(), "@Missing", false, 5), 5);
    EXPECT_EQ(FItem->ReadIntegerPath(Node(), "@NotNum", true, 5), 5);
    EXPECT_THROW(FItem->ReadIntegerPath(Node(), "@NotNum", false, 5), EConvertError);

    value = 77;
    // An empty attribute counts as not found for integers, whereas ReadAttribute() below reports
    // an empty one as found.
    EXPECT_FALSE(FItem->ReadIntegerAttribute(Node(), "Empty", value));
    EXPECT_FALSE(FItem->ReadIntegerAttribute(Node(), "NotNum", value));
    EXPECT_TRUE(FItem->ReadIntegerAttribute(Node(), "Num", value));
    EXPECT_EQ(value, 12);

    EXPECT_EQ(FItem->ReadChildInteger(Node(), "Limit", 1), 250);
    EXPECT_EQ(FItem->ReadChildInteger(Node(), "NoLimit", 1), 1);
    // This reader has no argument for swallowing errors: a missing child gives the default, but a
    // child with bad text raises.
    EXPECT_THROW(FItem->ReadChildInteger(Node(), "BadLimit", 1), EConvertError);
}

TEST_F(DefinitionReaders, TextAndCsvReaders) {
    EXPECT_EQ(FItem->ReadTextPath(Node(), "Caption", false, "d"), "Plain caption");
    EXPECT_EQ(FItem->ReadTextPath(Node(), "NoCaption", false, "d"), "d");
    EXPECT_EQ(FItem->ReadTextPath(Node(), "[[", true, "d"), "d");
    QString text = "untouched";
    EXPECT_FALSE(FItem->ReadTextPathFound(Node(), "NoCaption", text));
    EXPECT_FALSE(FItem->ReadAttribute(Node(), "Missing", text));
    EXPECT_EQ(text, "untouched");
    // Present but empty is still a hit, so the text is overwritten with an empty string. A missing
    // attribute left it untouched.
    EXPECT_TRUE(FItem->ReadAttribute(Node(), "Empty", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(FItem->ReadTextOrDefault(Node(), "Caption", "d"), "Plain caption");
    EXPECT_EQ(FItem->ReadTextOrDefault(Node(), "Missing", "d"), "d");

    EXPECT_EQ(FItem->ReadChildTextOrConst(Node(), "FromConst", "d", "Const"), "Hello");
    // A constant that is not a string, or one that cannot be found, ends in the default and raises
    // nothing. A child without a constant returns its own text.
    EXPECT_EQ(FItem->ReadChildTextOrConst(Node(), "FromIntConst", "d", "Const"), "d");
    EXPECT_EQ(FItem->ReadChildTextOrConst(Node(), "FromMissingConst", "d", "Const"), "d");
    EXPECT_EQ(FItem->ReadChildTextOrConst(Node(), "Caption", "d", "Const"), "Plain caption");
    EXPECT_EQ(FItem->ReadChildTextOrConst(Node(), "Missing", "d", "Const"), "d");

    // Starts with an entry so that the checks can see the list being cleared when nothing is read.
    TStringArray values{"x"};
    EXPECT_TRUE(FItem->ReadCSVAttribute(Node(), "List", values));
    // Blanks inside an entry are kept, as " b " shows.
    EXPECT_EQ(values, TStringArray({"a", " b ", "c"}));
    // On an existing node a missing attribute counts as an empty list and returns true, while a
    // null node returns false. ReadCSVPath() below differs: it returns false for the missing
    // attribute. The list is emptied in all three cases.
    EXPECT_TRUE(FItem->ReadCSVAttribute(Node(), "Missing", values));
    EXPECT_TRUE(values.isEmpty());
    values = {"x"};
    EXPECT_FALSE(FItem->ReadCSVAttribute(TXmlNode(), "List", values));
    EXPECT_TRUE(values.isEmpty());
    EXPECT_TRUE(FItem->ReadCSVPath(Node(), "@List", values));
    EXPECT_EQ(values.size(), 3);
    EXPECT_FALSE(FItem->ReadCSVPath(Node(), "@Missing", values));
    EXPECT_TRUE(values.isEmpty());
}

TEST_F(DefinitionReaders, AnUnparsableXPathGivesTheDefaultOnlyWhenSwallowed) {
    EXPECT_EQ(FItem->ReadIntegerPath(Node(), "[[", true, 5), 5);
    EXPECT_ANY_THROW(FItem->ReadIntegerPath(Node(), "[[", false, 5));
    EXPECT_ANY_THROW(FItem->ReadTextPath(Node(), "[[", false, "d"));
    TStringArray values{"x"};
    // ReadCSVPath() takes no argument for swallowing: a bad XPath returns false with an empty
    // list.
    EXPECT_FALSE(FItem->ReadCSVPath(Node(), "[[", values));
    EXPECT_TRUE(values.isEmpty());
}

TEST_F(DefinitionReaders, VersionAttribute) {
    EXPECT_EQ(FItem->ReadVersionAttribute("Version"), 258);
    // Both a missing and an empty attribute give -1. Text that is present but malformed, such as
    // 1.2.3, raises with the element and attribute named.
    EXPECT_EQ(FItem->ReadVersionAttribute("Missing"), -1);
    EXPECT_EQ(FItem->ReadVersionAttribute("Empty"), -1);
    EXPECT_EQ(RaisedText([this] { FItem->ReadVersionAttribute("BadVersion"); }),
              "EXMLReference: Invalid version number '1.2.3' for attribute 'Item@BadVersion'");
}

TEST_F(DefinitionReaders, TagDescriptionTableDropsRowsWithoutTag) {
    const TXMLTagDescriptionArray table = FItem->ReadTagDescriptionTable(Node().SelectSingleNode("Paths"));
    ASSERT_EQ(table.size(), 2);
    EXPECT_TRUE(SameTagDescription(table[0], {"group", "name", "Radio"}));
    // Just the tag is required: a row without attribute name and value stays in the table with
    // empty strings.
    EXPECT_TRUE(SameTagDescription(table[1], {"val", "", ""}));
    EXPECT_TRUE(FItem->ReadTagDescriptionTable(TXmlNode()).isEmpty());
}

TEST_F(DefinitionReaders, FormatErrorLayoutAndPathText) {
    TXMLReferenceObject* inner = FRoot->FindOrCreateByPath(TXMLReferenceObject::ClassRef(),
                                                           "View[@ID=\"Editing\"]/View[@ID=\"Fixed\"]", true);
    ASSERT_NE(inner, nullptr);
    // An index counts siblings of the same name from 1 and is left out for an element that has
    // none, as with Item at the end of this test.
    EXPECT_EQ(inner->GetNodePath(), "//TessoraDef/View[2]/View[2]");
    EXPECT_EQ(inner->FormatError(EXMLReference("Broken")),
              "Error at //TessoraDef/View[2]/View[2] Broken\r\n\r\nNode contents: \r\n\r\n"
              "<View ID=\"Fixed\" EditMode=\"ReadOnly\"/>");
    EXPECT_EQ(FItem->GetNodeValueChecked(), "");
    EXPECT_EQ(FItem->GetNodePath(), "//TessoraDef/Item");
}

TEST_F(DefinitionReaders, TypeReadersLookInTheirRegistry) {
    RegisterViewClass(TXMLReferenceViewObject::ClassRef());
    FDocument.LoadFromText(
        "<TessoraDef><V Type=\"TXMLReferenceViewObject\"/><W Type=\"TNothing\"/></TessoraDef>");
    // From here on FItem points into the tree that was just destroyed, so the test fetches its
    // definitions from the new root.
    FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
    TXMLReferenceObject* v = FRoot->FindOrCreateByPath(TXMLReferenceObject::ClassRef(), "V", true);
    v->ReadViewType();
    EXPECT_EQ(v->TypeName(), "TXMLReferenceViewObject");
    EXPECT_EQ(v->TypeClass(), &TXMLReferenceViewObject::ClassRef());
    // The class is registered as a view class and not as a field class, so this second read has to
    // reset TypeClass() to null and not keep the earlier result.
    v->ReadFieldType();
    EXPECT_EQ(v->TypeClass(), nullptr);
    TXMLReferenceObject* w = FRoot->FindOrCreateByPath(TXMLReferenceObject::ClassRef(), "W", true);
    w->ReadObjectType();
    // The name is kept even when no class is found for it, which leaves it available for messages.
    EXPECT_EQ(w->TypeName(), "TNothing");
    EXPECT_EQ(w->TypeClass(), nullptr);
}

TEST_F(DefinitionReaders, ViewDefinitionsInheritTheEditMode) {
    TXMLReferenceViewObject* top = View(FRoot.get(), "Top");
    EXPECT_EQ(top->EditMode(), emInherit);
    EXPECT_EQ(top->GetCaption(), "Top view");
    EXPECT_EQ(top->TabCaption(), "Top tab");
    EXPECT_EQ(top->InfoText(), "");
    EXPECT_EQ(View(top, "Inner")->EditMode(), emInherit);

    TXMLReferenceViewObject* editing = View(FRoot.get(), "Editing");
    EXPECT_EQ(editing->EditMode(), emWorkingCopy);
    // Inner has no mode of its own in effect and takes over the one of the view around it. Under
    // Top, which has none either, the same lookup ends in emInherit.
    EXPECT_EQ(View(editing, "Inner")->EditMode(), emWorkingCopy);
    EXPECT_EQ(View(editing, "Fixed")->EditMode(), emReadOnly);
    EXPECT_EQ(View(editing, "Immediate")->EditMode(), emImmediateEdit);
    EXPECT_EQ(View(editing, "Odd")->EditMode(), emWorkingCopy);
    // Odd exists below Editing, as the line above shows, but is no direct child of the root.
    EXPECT_EQ(View(FRoot.get(), "Odd"), nullptr);

    TXMLReferenceControlObject* named = Control(editing, "Name");
    EXPECT_EQ(named->ControlName(), "edName");
    EXPECT_EQ(named->CtrlNameExt(), "_1");
    EXPECT_TRUE(named->ControlNameAsIs());
    EXPECT_EQ(named->EditMode(), emWorkingCopy);
    TXMLReferenceControlObject* plain = Control(editing, "Plain");
    EXPECT_EQ(plain->ControlName(), "");
    EXPECT_FALSE(plain->ControlNameAsIs());
}

TEST_F(DefinitionReaders, ViewDefinitionsLoadTheirStructRefs) {
    TXMLReferenceViewObject* linked = View(FRoot.get(), "Linked");
    ASSERT_EQ(linked->StructRefItems().size(), 2);
    ASSERT_NE(linked->StructRefs(), nullptr);
    EXPECT_EQ(linked->StructRefs()->ElementName(), "StructRefs");
    const TXMLReferenceObject* first = linked->StructRefItems()[0];
    EXPECT_EQ(first->ClassName(), "TXMLReferenceViewObject");
    EXPECT_EQ(first->StructRefID(), "Units/Unit");
    EXPECT_EQ(first->StructRefName(), "Unit");
    EXPECT_EQ(linked->StructRefItems()[1]->StructRefName2(), "Networks");
    // The two names are separate: the second item fills StructRefName2() and leaves
    // StructRefName() empty.
    EXPECT_EQ(linked->StructRefItems()[1]->StructRefName(), "");
}

TEST(DefinitionFiles, ResolveFilePath) {
    const QString document = QStringLiteral("/opt/tessora/TessoraO.XML");
    const struct {
        const char* name;
        const char* resolved;
    } cases[] = {
        {"C:\\Scripts\\Obj.pas", "C:\\Scripts\\Obj.pas"},
        {"\\\\server\\share\\Obj.pas", "\\\\server\\share\\Obj.pas"},
        {"Obj.pas", "/opt/tessora/Obj.pas"},
        {"Scripts\\Obj.pas", "/opt/tessora/Scripts/Obj.pas"},
        {"/srv/Obj.pas", "/srv/Obj.pas"},
        {"\\srv\\Obj.pas", "/srv/Obj.pas"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveDefinitionFilePath(c.name, document), QString::fromLatin1(c.resolved)) << c.name;
    }
    // A document name without a folder adds nothing in front of the file name.
    EXPECT_EQ(ResolveDefinitionFilePath("Obj.pas", "TessoraO.XML"), "Obj.pas");
}

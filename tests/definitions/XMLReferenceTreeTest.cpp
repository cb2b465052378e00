/*
 * Checks the tree of definition objects that is built over an XML document: which class is created
 * for an element, when an existing definition is found again, who owns it, and how constants are
 * looked up through the owners. Class names are resolved in registries that live as long as a
 * TApplicationContext, so each test that builds a tree holds a context first. The tree tests then
 * load a document, create the root manager over it and reach other definitions by XPath from
 * there. The last tests cover the document class that builds its own tree, the program-wide roots
 * and the tag paths for radio settings.
 */
#include "definitions/ConfigTagPaths.h"
#include "definitions/XMLReferenceClassRegistry.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "definitions/XMLReferenceValueObject.h"
#include "foundation/XMLBase.h"
#include "platform/Exception.h"
#include "shell/ApplicationContext.h"

#include "common/Fixtures.h"
#include "common/Raised.h"

#include <gtest/gtest.h>

namespace {

class TTestExpected : public TXMLReferenceObject {
    T_DECLARE_CLASS(TTestExpected)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
};
// Derives from TTestExpected so that it fits where that class is requested. The factory test needs
// this to let a registered type replace the expected class.
class TTestFrameDef : public TTestExpected {
    T_DECLARE_CLASS(TTestFrameDef)
public:
    using TTestExpected::TTestExpected;
};
// Registered together with TTestFrameDef in the factory test, whereas TTestPlainFrame is
// registered without a definition class.
class TTestFrame : public TObject {
    T_DECLARE_CLASS(TTestFrame)
};
class TTestPlainFrame : public TObject {
    T_DECLARE_CLASS(TTestPlainFrame)
};
// The reference variant of the macro also supplies the maker that the factory calls. Plain TObject
// classes and the class without a maker below use T_DEFINE_CLASS.
T_DEFINE_REFERENCE_CLASS(TTestExpected, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TTestFrameDef, TTestExpected)
T_DEFINE_CLASS(TTestFrame, TObject)
T_DEFINE_CLASS(TTestPlainFrame, TObject)

// A definition class without its maker: the factory could never create it.
class TTestDefWithoutMaker : public TXMLReferenceObject {
    T_DECLARE_CLASS(TTestDefWithoutMaker)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
};
T_DEFINE_CLASS(TTestDefWithoutMaker, TXMLReferenceObject)

const TClassRef& ObjectClass() {
    return TXMLReferenceObject::ClassRef();
}

class DefinitionTree : public testing::Test {
protected:
    void Load(const char* fixture) {
        FDocument.LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/") + fixture);
        // Replaces any earlier tree, so definitions taken from it must not be used after a second
        // Load().
        FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
    }
    TXMLReferenceObject* ByPath(TXMLReferenceBase* from, const QString& path) {
        return from->FindOrCreateByPath(ObjectClass(), path, true);
    }
    QString StringConstant(TXMLReferenceObject* from, const QString& name) {
        const auto* constant = AsConstantString(from->FindConstant(name));
        // A missing constant and one of another kind both give this text, which makes a failed
        // comparison readable and keeps null out of it.
        return constant ? constant->Value() : QStringLiteral("<none>");
    }

    // The order of these members matters: the context is created first and destroyed last, and the
    // tree goes before the document whose nodes it uses.
    TApplicationContext FContext;
    TXmlDocument FDocument;
    std::unique_ptr<TXMLReferenceObjectManager> FRoot;
};

} // namespace

TEST(ApplicationContext, RegistersTheDefinitionTreeClassesForItsLifetime) {
    {
        TApplicationContext context;
        // A second context is refused while one is alive, which is why the first sits in a block
        // of its own here.
        EXPECT_THROW(TApplicationContext(), Exception);
        for (const char* name :
             {"TXMLReferenceBase", "TXMLReferenceConstantString", "TXMLReferenceConstantInteger",
              "TXMLReferenceConstantCSV", "TXMLReferenceConstantCSVData", "TXMLReferenceTFieldID"}) {
            const TClassRef* found = FindReferenceClass(QString::fromLatin1(name));
            ASSERT_NE(found, nullptr) << name;
            EXPECT_EQ(found->ClassName(), QString::fromLatin1(name));
            // Registry lookups are case-sensitive, so the lower-case name finds nothing.
            EXPECT_EQ(FindReferenceClass(QString::fromLatin1(name).toLower()), nullptr);
        }
        // Registering a class again is accepted and leaves it findable.
        RegisterReferenceClass(TXMLReferenceBase::ClassRef());
        EXPECT_NE(FindReferenceClass("TXMLReferenceBase"), nullptr);
        RegisterViewClass(TTestFrame::ClassRef());
    }
    // The end of the context empties the registries, both of the built-in classes and of those a
    // test added. The new context below registers the built-in ones again.
    EXPECT_EQ(FindReferenceClass("TXMLReferenceConstantString"), nullptr);
    EXPECT_EQ(FindViewClass("TTestFrame"), nullptr);
    TApplicationContext again;
    EXPECT_NE(FindReferenceClass("TXMLReferenceConstantString"), nullptr);
}

TEST(ApplicationContext, RefusesADefinitionClassThatCannotBeCreatedWhenItIsRegistered) {
    const TApplicationContext context;
    const QString refused = "EXMLReference: Definition class 'TTestDefWithoutMaker' cannot be created";
    EXPECT_EQ(RaisedText([] { RegisterReferenceClass(TTestDefWithoutMaker::ClassRef()); }), refused);
    EXPECT_EQ(FindReferenceClass("TTestDefWithoutMaker"), nullptr);
    // The five functions share one signature, class and optional definition class, so a single
    // loop can show that all of them make the same check.
    const std::function<void(const TClassRef&, const TClassRef*)> registers[] = {
        RegisterBaseClass, RegisterFieldClass, RegisterObjectClass, RegisterFieldViewClass,
        RegisterViewClass};
    for (const auto& registerClass : registers) {
        EXPECT_EQ(
            RaisedText([&] { registerClass(TTestFrame::ClassRef(), &TTestDefWithoutMaker::ClassRef()); }),
            refused);
        // The refusal has to come before the class is entered anywhere. A half-finished
        // registration would leave TTestFrame behind.
        EXPECT_EQ(FindRegisteredClass("TTestFrame"), nullptr);
    }
    // The same view class is accepted with a definition class that can be created, so it was the
    // definition class that was refused.
    EXPECT_EQ(RaisedText([] { RegisterViewClass(TTestFrame::ClassRef(), &TTestFrameDef::ClassRef()); }),
              "no exception");
}

TEST_F(DefinitionTree, FactoryChoosesRefClassThenTypeThenTheExpectedClass) {
    RegisterViewClass(TTestFrame::ClassRef(), &TTestFrameDef::ClassRef());
    RegisterViewClass(TTestPlainFrame::ClassRef());
    Load("Factory.xml");
    struct Case {
        const char* id;
        // A reference to the static class object of the class, so it stays valid for the whole
        // table.
        const TClassRef& expected;
        const char* created;
    };
    // The factory tries RefClass, then the definition class registered for Type, and takes each
    // one just if it fits the expected class; otherwise it creates the expected class itself. In
    // the first row RefClass does not fit TTestExpected but TTestFrameDef does, so that is
    // created. A name in the wrong case counts as unknown.
    const Case cases[] = {
        {"RefClassUnfitTypeFits", TTestExpected::ClassRef(), "TTestFrameDef"},
        {"RefClassFits", ObjectClass(), "TXMLReferenceConstantString"},
        {"RefClassBase", ObjectClass(), "TXMLReferenceObject"},
        {"RefClassOtherCase", ObjectClass(), "TXMLReferenceObject"},
        {"Unknown", TTestExpected::ClassRef(), "TTestExpected"},
        {"TypeUnfit", TXMLReferenceValue::ClassRef(), "TXMLReferenceValue"},
        {"TypeWithoutDefinition", ObjectClass(), "TXMLReferenceObject"},
    };
    for (const Case& c : cases) {
        const QString xpath = QStringLiteral("Case[@ID=\"%1\"]").arg(QLatin1String(c.id));
        // CreateReference() hands the new object to the caller. It knows its owner and manager but
        // is not entered among the owner's children, which is why the count at the end of the test
        // is still 0.
        auto made = FRoot->CreateReference(c.expected, &FDocument, FRoot->Node(), xpath);
        ASSERT_NE(made, nullptr) << c.id;
        EXPECT_EQ(made->ClassName(), QString::fromLatin1(c.created)) << c.id;
        EXPECT_EQ(made->ID(), QString::fromLatin1(c.id));
        EXPECT_EQ(made->Owner(), FRoot.get());
        EXPECT_EQ(made->Manager(), FRoot.get());
    }
    EXPECT_EQ(FRoot->CreateReference(ObjectClass(), &FDocument, FRoot->Node(), "Case[@ID=\"None\"]"),
              nullptr);
    // A null node gives null just like an XPath without a match, and neither raises.
    EXPECT_EQ(FRoot->CreateReference(ObjectClass(), &FDocument, TXmlNode(), {}), nullptr);
    EXPECT_EQ(FRoot->Count(), 0);
}

TEST_F(DefinitionTree, AnXPathFindsTheSameDefinitionFromTheSameBaseNode) {
    Load("Tree.xml");
    // Building the tree can already create children, such as the constant lists, so the checks
    // compare against this starting count.
    const int before = FRoot->Count();
    const QString obj = QStringLiteral("GlobalScript[@ID=\"Obj\"]");
    TXMLReferenceObject* first = FRoot->FindOrCreateChild(ObjectClass(), FRoot->Node(), obj, true);
    ASSERT_NE(first, nullptr);
    // The second and third lookups return the existing object, so three calls add one child.
    EXPECT_EQ(FRoot->FindOrCreateChild(ObjectClass(), FRoot->Node(), obj, true), first);
    EXPECT_EQ(FRoot->FindOrCreateByPath(ObjectClass(), obj, true), first);
    EXPECT_EQ(first->ElementName(), "GlobalScript");
    EXPECT_EQ(first->XPath(), obj);
    EXPECT_EQ(FRoot->Count(), before + 1);

    // The same relative XPath from another base node is another definition; an absolute one is not.
    const TXmlNode views = FRoot->Node().SelectSingleNode("Views");
    const QString relative = QStringLiteral("ancestor-or-self::TessoraDef/GlobalScript[@ID=\"Obj\"]");
    TXMLReferenceObject* fromRoot = FRoot->FindOrCreateChild(ObjectClass(), FRoot->Node(), relative, true);
    TXMLReferenceObject* fromViews = FRoot->FindOrCreateChild(ObjectClass(), views, relative, true);
    EXPECT_NE(fromRoot, fromViews);
    // Two definitions may stand for one XML element: what identifies them is the XPath together
    // with its base node, not the element it reaches.
    EXPECT_TRUE(fromRoot->Node() == fromViews->Node());
    const QString absolute = QStringLiteral("/TessoraDef/GlobalScript[@ID=\"Obj\"]");
    TXMLReferenceObject* absoluteFromRoot =
        FRoot->FindOrCreateChild(ObjectClass(), FRoot->Node(), absolute, true);
    EXPECT_EQ(FRoot->FindOrCreateChild(ObjectClass(), views, absolute, true), absoluteFromRoot);
    // The four additions are the plain path, the relative path from the root, the same path from
    // Views, and the absolute path, which counts once for both base nodes.
    EXPECT_EQ(FRoot->Count(), before + 4);

    // A definition of another class is not found by a narrower class.
    EXPECT_EQ(FRoot->FindOrCreateChild(TXMLReferenceValue::ClassRef(), FRoot->Node(), obj, false), nullptr);
}

TEST_F(DefinitionTree, FindOrCreateWithCreateOffCreatesNothing) {
    Load("Tree.xml");
    const int before = FRoot->Count();
    EXPECT_EQ(FRoot->FindOrCreateChild(ObjectClass(), FRoot->Node(), "GlobalScript[@ID=\"View\"]", false),
              nullptr);
    EXPECT_EQ(FRoot->FindOrCreateByPath(ObjectClass(), "GlobalScript[@ID=\"View\"]", false), nullptr);
    // Creation is on here, but there is no element to create a definition for, so the result is
    // null and nothing is added.
    EXPECT_EQ(FRoot->FindOrCreateChild(ObjectClass(), FRoot->Node(), "NoSuchElement", true), nullptr);
    EXPECT_EQ(FRoot->Count(), before);
}

TEST_F(DefinitionTree, LeadingParentStepsClimbToTheOwners) {
    Load("Tree.xml");
    TXMLReferenceObject* views = ByPath(FRoot.get(), "Views[@ID=\"Global\"]");
    // Each definition is looked up from the one before it, which makes that one its owner. The
    // parent steps tested below follow this chain.
    TXMLReferenceObject* tree = ByPath(views, "TVNView[@ID=\"Tree\"]");
    TXMLReferenceObject* frame = ByPath(tree, "UnitFrameView");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->OwnerObject(), tree);
    EXPECT_EQ(frame->Manager(), FRoot.get());
    // The owner of views is the manager, which is no TXMLReferenceObject, so OwnerObject() gives
    // null while Owner() would not.
    EXPECT_EQ(views->OwnerObject(), nullptr);

    // Two parent steps lead from frame over tree to views, and the rest of the path is looked up
    // there. That is the lookup that created tree, so the same object comes back.
    EXPECT_EQ(ByPath(frame, "../../TVNView[@ID=\"Tree\"]"), tree);
    TXMLReferenceObject* onGrandparent = ByPath(frame, "../../ConstList");
    ASSERT_NE(onGrandparent, nullptr);
    // The new definition belongs to the object the climb ended at, not to the one the call was
    // made on.
    EXPECT_EQ(onGrandparent->Owner(), views);
    EXPECT_EQ(ByPath(frame, "../../../GlobalScript[@ID=\"View\"]")->Owner(), FRoot.get());
}

TEST_F(DefinitionTree, ConstantScopesAndKinds) {
    Load("Tree.xml");
    TXMLReferenceObject* views = ByPath(FRoot.get(), "Views[@ID=\"Global\"]");
    TXMLReferenceObject* frame = ByPath(ByPath(views, "TVNView"), "UnitFrameView");
    TXMLReferenceObject* script = ByPath(FRoot.get(), "GlobalScript[@ID=\"Obj\"]");

    EXPECT_EQ(StringConstant(frame, "Greeting"), "Hello");
    EXPECT_EQ(StringConstant(script, "Greeting"), "Hello");
    // The search starts at the definition itself and goes up through its owners, and the nearest
    // hit wins. From frame that is the value in Views; script hangs directly under the root and
    // gets the root's value.
    EXPECT_EQ(StringConstant(frame, "Shadowed"), "views");
    EXPECT_EQ(StringConstant(views, "Shadowed"), "views");
    EXPECT_EQ(StringConstant(script, "Shadowed"), "root");
    EXPECT_EQ(FRoot->ConstLists().size(), 2);
    // FindConstant() does not look in the second list of a scope. A constant there is reached by
    // naming its list, as FindValueInList() does below.
    EXPECT_EQ(frame->FindConstant("Second"), nullptr);
    EXPECT_EQ(FRoot->FindConstant("Second"), nullptr);
    EXPECT_NE(FRoot->FindValueInList(FRoot->ConstLists().at(1), "Second"), nullptr);

    const auto* integer = AsConstantInteger(frame->FindConstant("ResetBootTime"));
    ASSERT_NE(integer, nullptr);
    EXPECT_EQ(integer->Value(), 45);
    const auto* csv = dynamic_cast<TXMLReferenceConstantCSV*>(frame->FindConstant("Modes"));
    ASSERT_NE(csv, nullptr);
    // An entry may contain a comma when the XML text quotes it, so "b,c" is one value.
    EXPECT_EQ(csv->Values(), TStringArray({"a", "b,c", "d"}));
    const auto* data = dynamic_cast<TXMLReferenceConstantCSVData*>(frame->FindConstant("CountryTable"));
    ASSERT_NE(data, nullptr);
    // Rows keep their own length: NZ has one column, so code that reads a fixed column must check
    // the size first.
    EXPECT_EQ(data->Rows(), TStringArrayArray({{"AU", "Australia"}, {"NZ"}}));
    TXMLReferenceObject* plain = frame->FindConstant("Plain");
    ASSERT_NE(plain, nullptr);
    // Without a RefClass a constant gets the general class, and the cast to a string constant then
    // answers null.
    EXPECT_EQ(plain->ClassName(), "TXMLReferenceConstant");
    EXPECT_EQ(AsConstantString(plain), nullptr);

    TXMLReferenceObject* counter = frame->FindVariable("Counter");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->ClassName(), "TXMLReferenceVariable");
    // Constants and variables are searched separately, so the name of a constant is not found as a
    // variable.
    EXPECT_EQ(frame->FindVariable("Greeting"), nullptr);
}

TEST_F(DefinitionTree, ChildLookupsAndListsByID) {
    FDocument.LoadFromText("<TessoraDef><VarList ID=\"V\"/><ConstList ID=\"A\"/><ConstList ID=\"B\"/>"
                           "<Unit ID=\"U1\"/><Unit ID=\"U2\"/><Script ID=\"U1\"/>"
                           "<Units><Unit ID=\"a\"/><Unit ID=\"b\"/></Units></TessoraDef>");
    FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
    // Without an ID the first list in the document is returned; with an ID that does not exist the
    // result is null and not the first list.
    EXPECT_EQ(FRoot->GetConstList()->ID(), "A");
    EXPECT_EQ(FRoot->GetConstList("B")->ID(), "B");
    EXPECT_EQ(FRoot->GetConstList("C"), nullptr);
    EXPECT_EQ(FRoot->GetVarList("V"), FRoot->GetVarList());
    EXPECT_EQ(FRoot->GetVarList("A"), nullptr);

    const auto unit = FRoot->CreateChildElement(ObjectClass(), "Unit");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->ID(), "U1");
    EXPECT_EQ(FRoot->CreateChildElement(ObjectClass(), "None"), nullptr);
    // The three are the VarList and the two ConstLists. The Unit made above belongs to the caller
    // and is not counted.
    EXPECT_EQ(FRoot->Count(), 3);

    TXMLReferenceObject* script = nullptr;
    EXPECT_FALSE(FRoot->CreateChildByPath("None", ObjectClass(), script));
    EXPECT_EQ(script, nullptr);
    // Unlike CreateChildElement(), this adds the definition to the children. Together with unit2
    // the count goes from 3 to 5.
    ASSERT_TRUE(FRoot->CreateChildByPath("Script", ObjectClass(), script));
    EXPECT_EQ(script->XPath(), "Script");
    TXMLReferenceObject* unit2 = ByPath(FRoot.get(), "Unit[@ID=\"U2\"]");
    EXPECT_EQ(FRoot->Count(), 5);

    EXPECT_EQ(FRoot->FindChildByNameAndID("Script", "U1", 0), script);
    // Unit U1 exists in the XML and was created above, but it is not among the children, and this
    // search looks at existing children without creating any.
    EXPECT_EQ(FRoot->FindChildByNameAndID("Unit", "U1", 0), nullptr);
    EXPECT_EQ(FRoot->FindChildByNameAndID("Unit", "U2", 0), unit2);
    // The last argument is the index to start from. With five children the valid ones are 0 to 4,
    // so 5 finds nothing and is not an error.
    EXPECT_EQ(FRoot->FindChildByNameAndID("Unit", "U2", 5), nullptr);
    const TXMLReferenceObjectArray items = FRoot->GetItems();
    EXPECT_EQ(items.size(), 5);
    // This search compares the ID alone, whatever the element name, so U1 gives the Script.
    EXPECT_EQ(TXMLReferenceBase::FindByID(items, "U1", 0), script);
    EXPECT_EQ(TXMLReferenceBase::FindByID(items, "A", 2), nullptr);
    EXPECT_EQ(TXMLReferenceBase::FindByID(items, "U2", 5), nullptr);
    EXPECT_EQ(FRoot->GetChildrenOfClass(TXMLReferenceConstantList::ClassRef()).size(), 2);
    // Derived classes count too: the two constant lists are also value lists, and the VarList
    // makes three.
    EXPECT_EQ(FRoot->GetChildrenOfClass(TXMLReferenceValueList::ClassRef()).size(), 3);
    EXPECT_EQ(FRoot->FirstChildOfClass(TXMLReferenceConstantList::ClassRef()), FRoot->GetConstList());
    EXPECT_EQ(FRoot->FirstChildOfClass(TXMLReferenceValue::ClassRef()), nullptr);

    TXMLReferenceObject* units = ByPath(FRoot.get(), "Units");
    // An empty element name or a missing class gives an empty list and loads nothing.
    EXPECT_TRUE(units->LoadItemsOfClass("", &ObjectClass()).isEmpty());
    EXPECT_TRUE(units->LoadItemsOfClass("Unit", nullptr).isEmpty());
    const TXMLReferenceObjectArray loaded = units->LoadItemsOfClass("Unit", &ObjectClass());
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[1]->ID(), "b");
    // The loaded items also become children, in document order.
    EXPECT_EQ(units->GetItems(), loaded);
}

TEST_F(DefinitionTree, TypeCastsAnswerOnlyTheirClass) {
    Load("Tree.xml");
    EXPECT_EQ(AsReferenceBase(FRoot.get()), FRoot.get());
    EXPECT_EQ(AsReferenceObject(FRoot.get()), nullptr);
    TXMLReferenceObject* script = ByPath(FRoot.get(), "GlobalScript[@ID=\"Obj\"]");
    EXPECT_EQ(AsReferenceObject(script), script);
    // This cast works on class references and not on objects. The base class is no
    // TXMLReferenceObject and gives null, as does a null argument.
    EXPECT_EQ(AsReferenceObjectClass(&TXMLReferenceBase::ClassRef()), nullptr);
    EXPECT_EQ(AsReferenceObjectClass(&TXMLReferenceConstantCSV::ClassRef()),
              &TXMLReferenceConstantCSV::ClassRef());
    EXPECT_EQ(AsReferenceObjectClass(nullptr), nullptr);
    EXPECT_EQ(AsConstantInteger(script), nullptr);
    EXPECT_NE(AsConstantInteger(script->FindConstant("ResetBootTime")), nullptr);
}

TEST_F(DefinitionTree, IntegerConstantWithoutNumberRaisesAndWithoutNodeRecordsIt) {
    FDocument.LoadFromText(
        "<TessoraDef><ConstList><Const ID=\"N\" RefClass=\"TXMLReferenceConstantInteger\">4x</Const>"
        "</ConstList></TessoraDef>");
    // Create() loads the constant lists at once, so the bad number 4x is raised while the tree is
    // being built.
    EXPECT_THROW(TXMLReferenceObjectManager::Create(&FDocument, &FDocument), EConvertError);
    // Constructed directly because Create() would raise on this document again.
    TXMLReferenceObjectManager root(&FDocument);
    auto missing = TXMLReferenceObject::NewInstance(TXMLReferenceConstantInteger::ClassRef(), &root,
                                                    &FDocument, TXmlNode(), {});
    const auto* constant = AsConstantInteger(missing.get());
    // Without a node there is nothing to convert, so the constant records the error and reports
    // itself as invalid instead of raising.
    EXPECT_EQ(constant->ErrorText(), "No XML Node");
    EXPECT_FALSE(constant->IsValid());
}

TEST(DefinitionDocument, TheDocumentBaseBuildsItsDefinitionTreeThroughTheContext) {
    TApplicationContext context;
    RegisterViewClass(TTestFrame::ClassRef(), &TTestFrameDef::ClassRef());
    TXMLBase document(nullptr);
    document.SetReadOnly(true);
    // The order is fixed: file name, then Load(), then the reference manager, which needs the
    // document element as its node.
    document.SetFileName(FixturesFolder() + QStringLiteral("/definitions/Tree.xml"));
    document.Load();
    document.CreateReferenceManager();
    auto* root = dynamic_cast<TXMLReferenceObjectManager*>(document.ReferenceManager());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Owner(), &document);
    EXPECT_TRUE(root->Node() == document.DocumentElement());
    for (const TXMLReferenceConstantList* list : root->ConstLists())
        for (const TXMLReferenceObject* constant : list->Items()) {
            // Each constant must have the class its own RefClass names, or the general one if it
            // has none. This compares the tree with the XML and needs no list of expected classes.
            const QString refClass = constant->Node().AttributeValue("RefClass");
            EXPECT_EQ(constant->ClassName(), refClass.isEmpty() ? "TXMLReferenceConstant" : refClass);
        }
    EXPECT_EQ(root->GetConstList()->Items().size(), 6);
    TXMLReferenceObject* typed = root->FindOrCreateByPath<TTestExpected>("Frame[@ID=\"Typed\"]", true);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->ClassName(), "TTestFrameDef");
    TXMLReferenceObject* script = root->FindOrCreateByPath(ObjectClass(), "GlobalScript[@ID=\"Obj\"]", true);
    // Relative names are resolved against the folder of the loaded document, and absolute ones are
    // returned as they are.
    EXPECT_EQ(script->ResolveFilePath("Scripts\\Obj.pas"), FixturesFolder() + "/definitions/Scripts/Obj.pas");
    EXPECT_EQ(script->ResolveFilePath("/srv/Obj.pas"), "/srv/Obj.pas");

    // Returns true when the call had to create the list and false when one was already there, as
    // the second call shows.
    EXPECT_TRUE(script->EnsureErrorList());
    EXPECT_NE(script->ErrorList(), nullptr);
    EXPECT_FALSE(script->EnsureErrorList());
    document.Close();
}

TEST(DefinitionDocument, TheProgramWideDefinitionRootsFollowTheirDocuments) {
    TApplicationContext context;
    // Held by pointer so that the test can destroy this document while the views document and the
    // context live on.
    auto objects = std::make_unique<TXMLBase>(nullptr);
    TXMLBase views(nullptr);
    SetApplicationDefinitionDocuments(objects.get(), &views);
    // Setting the documents is not enough: the root stays null until the document has created its
    // reference manager.
    EXPECT_EQ(GetObjectDefinitions(), nullptr);
    objects->SetReadOnly(true);
    objects->SetFileName(FixturesFolder() + QStringLiteral("/definitions/Tree.xml"));
    objects->Load();
    objects->CreateReferenceManager();
    ASSERT_NE(GetObjectDefinitions(), nullptr);
    EXPECT_EQ(GetObjectDefinitions(), objects->ReferenceManager());
    EXPECT_EQ(GetViewDefinitions(), nullptr);
    objects.reset();
    // The program-wide entry must not outlive its document, or this call would return a pointer
    // into a destroyed tree.
    EXPECT_EQ(GetObjectDefinitions(), nullptr);
}

TEST(ConfigTagPaths, RadioPathsReachTheirElements) {
    TXmlDocument document;
    document.LoadFromText("<group name=\"D8Config\"><group name=\"Radio\">"
                          "<item name=\"Encryption\"><val>1</val></item>"
                          "<group name=\"Transmit\"><item name=\"Hopset\"><val>5</val></item></group>"
                          "</group></group>");
    const TXmlNode root = document.DocumentElement();
    const TXmlNode hopset = TXMLBase::FindPath(root, RadioHopsetPath(), true, true);
    ASSERT_FALSE(hopset.IsNull());
    // The hopset path goes down to the val element, so its value can be read directly. The
    // encryption path stops at the item, whose val child is one level further down.
    EXPECT_EQ(hopset.NodeName(), "val");
    EXPECT_EQ(hopset.NodeValue(), "5");
    const TXmlNode encryption = TXMLBase::FindPath(root, RadioEncryptionPath(), true, true);
    ASSERT_FALSE(encryption.IsNull());
    EXPECT_EQ(encryption.NodeName(), "item");
    EXPECT_EQ(encryption.AttributeValue("name"), "Encryption");
    // The document has no element for this path, and the search answers with a null node.
    EXPECT_TRUE(TXMLBase::FindPath(root, RadioEncryptionKeyPath(), true, true).IsNull());
    EXPECT_EQ(RadioPreamblePeriodPath().size(), 3);
}

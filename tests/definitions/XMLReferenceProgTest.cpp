/*
 * Checks how programming definitions are read from XML: forms and their controllers, field and
 * object references, translation lists, and the frame view in the shipped data. The first fixture
 * registers its test classes in the view, field view and object registries and then loads
 * Programming.xml, because definitions resolve type names against those registries. The second
 * fixture copies the data folder into a temporary program folder and loads the documents there,
 * first with the binary flag off and then with it on after a build. Expected values follow the XML
 * by ID, position and order, so reordering elements there changes results here.
 */
#include "definitions/XMLReferenceProg.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "definitions/XMLReferenceTranslation.h"
#include "definitions/XMLReferenceValueObject.h"
#include "foundation/IniUnit.h"
#include "platform/ProgramFile.h"
#include "shell/ApplicationContext.h"

#include "DefinitionDocumentTest.h"
#include "common/Fixtures.h"
#include "common/Printers.h"
#include "common/Raised.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TTestController : public TObject {
    T_DECLARE_CLASS(TTestController)
};
T_DEFINE_CLASS(TTestController, TObject)

class TTestNetOverrideController : public TTestController {
    T_DECLARE_CLASS(TTestNetOverrideController)
};
T_DEFINE_CLASS(TTestNetOverrideController, TTestController)

class TTestFieldViewOnly : public TObject {
    T_DECLARE_CLASS(TTestFieldViewOnly)
};
T_DEFINE_CLASS(TTestFieldViewOnly, TObject)

class TTestReference : public TObject {
    T_DECLARE_CLASS(TTestReference)
};
T_DEFINE_CLASS(TTestReference, TObject)

class ProgDefinitions : public DefinitionDocumentTest {
protected:
    void SetUp() override {
        RegisterViewClass(TTestController::ClassRef());
        // The second argument pairs the view class with the definition class to create for it.
        // Thanks to this pair, a request for the base TXMLRefProgCntrl can come back as a
        // TXMLRefProgCntrlNetOverride.
        RegisterViewClass(TTestNetOverrideController::ClassRef(), &TXMLRefProgCntrlNetOverride::ClassRef());
        // Goes into the field view registry alone, so a controller lookup that searched the wrong
        // registry would show up as a non-null class.
        RegisterFieldViewClass(TTestFieldViewOnly::ClassRef());
        RegisterObjectClass(TTestReference::ClassRef());
        Load("definitions/Programming.xml");
    }
};

} // namespace

TEST_F(ProgDefinitions, FirstReadAndWriteFormsAndTheInheritedController) {
    TXMLRefProg* prog = Definition<TXMLRefProg>("Prog", "Prog");
    ASSERT_NE(prog, nullptr);
    // The size is asserted first because at(2) and at(3) below would be out of range on a shorter
    // list.
    ASSERT_EQ(prog->Forms().size(), 4);
    TXMLRefProgForm* read = prog->ReadForm();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ID(), "Read");
    EXPECT_EQ(read->ProgType(), "READ");
    ASSERT_NE(prog->WriteForm(), nullptr);
    EXPECT_EQ(prog->WriteForm()->ID(), "Write");
    EXPECT_EQ(AsXMLRefProgForm(prog->Forms().at(2))->ProgType(), "WRITE");
    EXPECT_EQ(AsXMLRefProgForm(prog->Forms().at(3))->ProgType(), "VERIFY");

    ASSERT_NE(prog->ProgCntrl(), nullptr);
    EXPECT_EQ(prog->ProgCntrl()->ID(), "Shared");
    EXPECT_EQ(prog->ProgCntrl()->ControllerClass(), &TTestController::ClassRef());
    // A form without a controller of its own hands out the one of its prog. Comparing pointers
    // shows that it is the same object and not a second definition of the same element.
    EXPECT_EQ(read->ProgCntrl(), prog->ProgCntrl());
    ASSERT_NE(prog->WriteForm()->ProgCntrl(), nullptr);
    EXPECT_EQ(prog->WriteForm()->ProgCntrl()->ID(), "Own");
    // The form's own controller wins even though it has no controller class, and the missing class
    // is not filled in from the shared controller.
    EXPECT_EQ(prog->WriteForm()->ProgCntrl()->ControllerClass(), nullptr);
    EXPECT_EQ(read->Views().size(), 1);
    EXPECT_EQ(AsXMLRefProgForm(prog), nullptr);

    // A prog without forms or controller answers null from these getters, so callers have to test
    // the result before using it.
    TXMLRefProg* empty = Definition<TXMLRefProg>("Prog", "NoForms");
    EXPECT_EQ(empty->ReadForm(), nullptr);
    EXPECT_EQ(empty->WriteForm(), nullptr);
    EXPECT_EQ(empty->ProgCntrl(), nullptr);
}

TEST_F(ProgDefinitions, ControllerTypeIsLookedUpInTheViewClassRegistry) {
    TXMLRefProgCntrl* unregistered = Definition<TXMLRefProgCntrl>("ProgCntrl", "Unregistered");
    // A type that is not in the registry does not stop the definition from being created: it keeps
    // the requested class, and ControllerClass() stays null.
    EXPECT_EQ(unregistered->ClassName(), "TXMLRefProgCntrl");
    EXPECT_EQ(unregistered->ControllerClass(), nullptr);
    EXPECT_EQ(Definition<TXMLRefProgCntrl>("ProgCntrl", "FieldViewType")->ControllerClass(), nullptr);

    TXMLRefProgCntrl* controller = Definition<TXMLRefProgCntrl>("ProgCntrl", "NetOverride");
    EXPECT_EQ(controller->ControllerClass(), &TTestNetOverrideController::ClassRef());
    TXMLRefProgCntrlNetOverride* netOverride = AsXMLRefProgCntrlNetOverride(controller);
    ASSERT_NE(netOverride, nullptr);
    EXPECT_EQ(AsXMLRefProgCntrlNetOverride(unregistered), nullptr);
    ASSERT_NE(netOverride->ViewOverride(), nullptr);
    EXPECT_EQ(netOverride->ViewOverride()->ProjectQueryRefID(), "Networks");

    struct Expected {
        const char* path;
        TProgWhen when;
        bool preserve;
        bool preserveFlag;
    };
    // Rows stand in document order, because the loop pairs them with FieldProgs() by index.
    const Expected expected[] = {
        {"IDRadioType", TProgWhen::New, true, false},
        {"ID_Locale", TProgWhen::Never, false, true},
        {"RadioNetworkType", TProgWhen::Always, false, false},
        {"RadioTxAckCount", TProgWhen::Always, false, false},
    };
    // Both sides must be 4 before the loop starts, since it runs to the size of FieldProgs() and
    // indexes expected with the same counter.
    ASSERT_EQ(netOverride->FieldProgs().size(), std::size(expected));
    for (qsizetype i = 0; i < netOverride->FieldProgs().size(); ++i) {
        // static_cast does no check at run time, so this relies on FieldProgs() holding
        // TXMLRefFieldProg objects.
        const auto* field = static_cast<const TXMLRefFieldProg*>(netOverride->FieldProgs().at(i));
        EXPECT_EQ(field->StructRefID(), expected[i].path);
        EXPECT_EQ(field->ProgWhen(), expected[i].when) << expected[i].path;
        EXPECT_EQ(field->Preserve(), expected[i].preserve) << expected[i].path;
        EXPECT_EQ(field->PreserveOverrideFlag(), expected[i].preserveFlag) << expected[i].path;
    }
    // Index 1 is the ID_Locale row of the table above, the field whose nested view override is
    // examined here.
    const auto* locale = static_cast<const TXMLRefFieldProg*>(netOverride->FieldProgs().at(1));
    ASSERT_NE(locale->ViewOverride(), nullptr);
    EXPECT_EQ(locale->ViewOverride()->SelectionFieldID(), "Locale");
    EXPECT_EQ(locale->ViewOverride()->OverrideOnFieldID(), "OwnLocale");
}

TEST_F(ProgDefinitions, ObjectReferences) {
    auto* controller = Definition<TXMLRefProgCntrl>("ProgCntrl", "NetOverride");
    const TXMLRefObject* product = controller->ProductSpecific();
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(AsXMLRefObject(controller->ProductSpecific()), product);
    EXPECT_FALSE(product->IsRecordRef());
    // The class comes from the object registry, where SetUp() put TTestReference.
    EXPECT_EQ(product->ReferenceClass(), &TTestReference::ClassRef());
    EXPECT_EQ(product->StructRefID(), "Radio");
    ASSERT_EQ(product->CfgTagsDesc().size(), 2);
    EXPECT_EQ(product->CfgTagsDesc().at(1).AttributeValue, "Hopset");
    EXPECT_TRUE(product->UnitialisedClear());
    EXPECT_EQ(product->ProgUninitWarning(), "Radio not set");

    const TXMLRefObject* list = controller->ProgObjRefList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->UnitialisedClear());
    // The list is itself a TXMLRefObject, with its entries in ObjProgs(). The first entry carries
    // a nested record reference, which reports IsRecordRef() as true; the last has none and
    // answers null.
    ASSERT_EQ(list->ObjProgs().size(), 2);
    const TXMLRefObject* first = AsXMLRefObject(list->ObjProgs().first());
    EXPECT_EQ(first->StructRefID(), "A");
    ASSERT_NE(first->RecordRef(), nullptr);
    EXPECT_TRUE(first->RecordRef()->IsRecordRef());
    EXPECT_EQ(first->RecordRef()->StructRefID(), "A/Rows");
    EXPECT_EQ(AsXMLRefObject(list->ObjProgs().last())->RecordRef(), nullptr);
}

TEST_F(ProgDefinitions, ProgWhenAcceptsThreeWordsInAnyCaseAndRaisesOnOthers) {
    // Blanks around a word and its case do not matter, and empty text is accepted. On failure the
    // message quotes the text untrimmed, as ' never!' with its leading blank shows.
    const struct {
        const char* text;
        const char* outcome;
    } cases[] = {
        {"", "no exception"},
        {" New ", "no exception"},
        {"NEVER", "no exception"},
        {"later", "EXMLReference: Error in parameter \" //TessoraDef/FieldProg ProgWhen='later'\" "},
        {" never!", "EXMLReference: Error in parameter \" //TessoraDef/FieldProg ProgWhen=' never!'\" "},
    };
    for (const auto& c : cases) {
        TXmlDocument document;
        document.LoadFromText(
            QStringLiteral("<TessoraDef><FieldProg><ProgWhen>%1</ProgWhen></FieldProg></TessoraDef>")
                .arg(QString::fromUtf8(c.text)));
        // Document and root are new in each pass, so no definition from an earlier case can be
        // found again. The root is declared after the document and is therefore destroyed before
        // it.
        auto root = TXMLReferenceObjectManager::Create(&document, &document);
        EXPECT_EQ(
            RaisedText([&] { root->FindOrCreateByPath<TXMLRefFieldProg>("FieldProg", true); }).toStdString(),
            c.outcome)
            << c.text;
    }
    // Looking up the controller is enough to raise, so its field progs are read while it is
    // created. The path counts siblings of the same name from 1, and a ProgCntrl inserted ahead of
    // this one in the XML would change the [4].
    EXPECT_EQ(
        RaisedText([this] { Definition<TXMLRefProgCntrl>("ProgCntrl", "BadWhen"); }).toStdString(),
        std::string(
            "EXMLReference: Error in parameter \" //TessoraDef/ProgCntrl[4]/FieldProg ProgWhen=' later'\" "));
}

TEST_F(ProgDefinitions, TranslateTakesTheFirstMatchCaseSensitively) {
    auto* list = Definition<TXMLReferenceTranslationList>("SubClassTrans", "Trans");
    ASSERT_EQ(list->Translations().size(), 3);
    EXPECT_EQ(AsXMLReferenceTranslation(list->Translations().first())->External(), "Alpha");
    EXPECT_EQ(AsXMLReferenceTranslation(list), nullptr);
    const struct {
        const char* code;
        const char* text;
    } cases[] = {{"A", "Alpha"}, {"a", "lower"}, {"B", "as it was"}, {"", "as it was"}};
    for (const auto& c : cases) {
        // Set again in each pass because Translate() leaves the text alone when no code matches.
        // Without the reset, "B" would still show "lower" from the case before it.
        QString text = QStringLiteral("as it was");
        list->Translate(c.code, text);
        EXPECT_EQ(text, c.text) << c.code;
    }
}

// The shipped documents in a program folder of their own.
class ShippedViewDefinitions : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyFolder(QStringLiteral(TESSORA_DATA), FDir.path()));
        // The program path names a file inside the copy, which makes the temporary folder the
        // program folder for settings and documents.
        SetProgramFilePath(FDir.filePath("Tessora"));
    }
    // The path is program-wide state. Left set, it would point later tests at a folder that is
    // removed with FDir.
    void TearDown() override { SetProgramFilePath(QString()); }

    TApplicationContext FContext;
    QTemporaryDir FDir;
};

TEST_F(ShippedViewDefinitions, UnitFrameViewLoadsFromTheSettingsPath) {
    TTessoraINI settings;
    settings.UseProgramFolder();
    settings.UseProgramName();
    ASSERT_TRUE(settings.Load());
    for (const bool binary : {false, true}) {
        // The build runs in the second pass, so the first pass loads the documents before anything
        // has been built.
        if (binary) {
            ASSERT_EQ(BuildApplicationConfig(false, {}, {}), acBuilt);
        }
        TApplicationDefinitions definitions;
        definitions.Load(binary, {}, {});
        TXMLReferenceBase* root = definitions.ViewDefinitions()->Definitions();
        auto* unit =
            root->FindOrCreateByPath<TXMLReferenceUnitFrameView>(settings.GetUnitListFrameViewPath(), true);
        ASSERT_NE(unit, nullptr) << settings.GetUnitListFrameViewPath().toStdString();
        EXPECT_TRUE(unit->HasSubClassFieldRef());
        EXPECT_EQ(unit->SubClassFieldRef(), "ID_ProductName");

        ASSERT_NE(unit->SubClassTrans(), nullptr);
        TXMLReferenceBase* objects = definitions.ObjectDefinitions()->Definitions();
        const auto* unitTypes =
            dynamic_cast<const TXMLReferenceConstantCSVData*>(objects->FindConstant("UnitTypeTable"));
        ASSERT_NE(unitTypes, nullptr);
        // The object document supplies the codes, in the third column, and the view document
        // supplies their texts. Since text starts empty and Translate() does not touch it without
        // a match, an empty result means that a unit type has no translation.
        for (const TStringArray& row : unitTypes->Rows()) {
            QString text;
            unit->SubClassTrans()->Translate(row.at(2), text);
            EXPECT_FALSE(text.isEmpty()) << row.at(2).toStdString();
        }

        TXMLRefProg* prog = unit->Prog();
        ASSERT_NE(prog, nullptr);
        ASSERT_NE(prog->ReadForm(), nullptr);
        ASSERT_NE(prog->WriteForm(), nullptr);
        EXPECT_EQ(prog->Forms().size(), 2);
        EXPECT_EQ(prog->ReadForm()->ProgType(), "READ");
        EXPECT_EQ(prog->WriteForm()->ProgType(), "WRITE");
    }
}

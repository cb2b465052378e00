/*
 * Runs the scripts of a fixture document through their definitions and checks what they see,
 * return and report. The fixture exports a probe class and a constant, loads the document and
 * sends script errors to a list. A test then finds a definition by path and calls functions
 * through its script interface. The global unit, the error owner and the error reporter are static
 * state, so the fixture sets them up and clears them again around each test.
 */
#include "shell/ApplicationContext.h"
#include "definitions/ClassListRegistererCommon.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/XMLBase.h"

#include "common/Fixtures.h"
#include "common/Printers.h"

#include <gtest/gtest.h>

namespace {

// Has no members of its own; the method that scripts can call is added by the export in the
// fixture.
class TScriptedProbe : public TObject {
    T_DECLARE_CLASS(TScriptedProbe)
};
T_DEFINE_CLASS(TScriptedProbe, TObject)

// The script definitions of one document, with the program's export registry holding a "Probe" module
// (the probe class with a method) and a "Globals" module (a constant).
class ScriptDefinitions : public testing::Test {
protected:
    ScriptDefinitions() : FDocument(nullptr) {
        // The global unit outlives a single test, so includes left by an earlier one would change
        // what the scripts see.
        TScriptEngine::GlobalUnit().Clear();
        FDocument.SetReadOnly(true);
        // Load takes no file name, so the name has to be set before it.
        FDocument.SetFileName(FixturesFolder() + QStringLiteral("/scripts/Scripts.xml"));
        FDocument.Load();
        FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
        auto* probe = FContext.ScriptExports()
                          .AddModule("Probe", 0xF0)
                          ->AddClassExport(0xF0, TScriptedProbe::ClassRef(), "TObject");
        // The argument arrives as a script value and is converted to an integer before doubling,
        // so 2 gives 4.
        probe->AddMethodExport(0xF0, "Function Twice(n :Integer) :Integer;", [](TScriptCall& call) {
            return TScriptValue(call.Args[0].AsVariant().ToInteger() * 2);
        });
        FContext.ScriptExports()
            .AddModule("Globals", 0xF0)
            ->AddItem(std::make_unique<TConstantExport>(nullptr, 0xF0, "Answer", "Integer", 42));
        RegisterObjectClass(TScriptedProbe::ClassRef());
        TScriptInterface::SetErrorListOwner(&FSystem);
        // The reporter captures this fixture, so it must not stay installed after the fixture is
        // gone.
        TScriptInterface::SetErrorReporter(
            [this](TObject*, const Exception& e, const QString&) { FReported.append(e.Message()); });
    }
    // Takes out the pointer to FSystem and the captured fixture before the members are destroyed.
    ~ScriptDefinitions() override {
        TScriptInterface::SetErrorListOwner(nullptr);
        TScriptInterface::SetErrorReporter({});
        TScriptEngine::GlobalUnit().Clear();
    }

    template <class T> T* Script(const QString& path) {
        auto* found = FRoot->FindOrCreateByPath<T>(path, true);
        // EXPECT does not stop the test: a path that is not found is reported with its text and
        // null is still returned.
        EXPECT_NE(found, nullptr) << path.toStdString();
        return found;
    }
    // Passes no arguments and FSystem as the first parameter, then converts the result to a
    // variant so it can be compared directly.
    Variant Call(TXMLRefScriptInterface* script, const QString& name) {
        return script->ScriptInterface()->RunFunction(&FSystem, name, {}).AsVariant();
    }

    TApplicationContext FContext;
    TXMLBase FDocument;
    std::unique_ptr<TXMLReferenceObjectManager> FRoot;
    TObject FSystem;
    QStringList FReported;
};

} // namespace

TEST_F(ScriptDefinitions, EachKindReadsItsAttributesAndMakesItsWrapper) {
    auto* view = Script<TXMLRefScriptObjectView>("Views/View[@ID=\"Main\"]/Script");
    EXPECT_EQ(view->DebugMode(), 2);
    EXPECT_EQ(view->SourceForm(), "None");
    ASSERT_NE(view->Includes(), nullptr);
    EXPECT_EQ(view->Includes()->Count(), 6);
    EXPECT_EQ(view->WrapperClass(), &TScriptObjectViewInterface::ClassRef());
    EXPECT_NE(view->AsScriptObjectViewInterface(), nullptr);
    // The wrapper keeps a reference to the definition it was made from, so the two can be followed
    // in both directions.
    EXPECT_EQ(&view->ScriptInterface()->Definition(), view);

    auto* grid = Script<TXMLRefScriptGridView>("Views/Grid/Script");
    ASSERT_NE(grid->ScriptObjectGridViewInterface(), nullptr);
    TObject item, row;
    EXPECT_FALSE(grid->ScriptObjectGridViewInterface()->GridViewShowRow(&FSystem, &item, &row));

    auto* config = Script<TXMLRefScriptConfigObject>("Script[@ID=\"Text\"]");
    EXPECT_NE(config->AsScriptObjectInterface(), nullptr);
    EXPECT_EQ(config->ScriptInterface()->ClassType().ClassName(), "TScriptObjectInterface");
    // Without the attributes the debug mode is 0 and the includes are null, not an empty list.
    EXPECT_EQ(config->DebugMode(), 0);
    EXPECT_EQ(config->Includes(), nullptr);
    // Reading an attribute does not compile the script, so even the broken one answers.
    EXPECT_EQ(Script<TXMLRefScriptInterface>("Script[@ID=\"Broken\"]")->DebugMode(), 0);
}

TEST_F(ScriptDefinitions, IncludesDecideWhatTheScriptSees) {
    auto* obj = Script<TXMLRefScriptGlobalObject>("GlobalScript[@ID=\"Obj\"]");
    // Done before Main is first called, so that the global includes are in place when its names
    // are looked up.
    RegisterGlobalIncludes(*obj);
    auto* main = Script<TXMLRefScriptObjectView>("Views/View[@ID=\"Main\"]/Script");
    EXPECT_EQ(Call(main, "Seen"), Variant(QString("function,function,object,number")));
    TScriptedProbe probe;
    // The argument is the probe object and not a number, so this Twice is a function of the
    // script, separate from the exported method of the same name.
    EXPECT_EQ(
        main->ScriptInterface()->RunFunction(&FSystem, "Twice", {TScriptValue::Object(&probe)}).AsVariant(),
        Variant(4));
    // Starts as true, so the false afterwards can only have been written by the call through the
    // reference.
    bool allow = true;
    main->ScriptInterface()->CallAllowChange(&FSystem, "OnChangeAllow", &probe, allow);
    EXPECT_FALSE(allow);

    // The global script itself sees only its own includes; its global includes went to the global unit.
    EXPECT_EQ(Call(obj, "Seen"), Variant(QString("undefined,undefined")));
    EXPECT_EQ(Call(Script<TXMLRefScriptInterface>("Script[@ID=\"Text\"]"), "Seen"),
              Variant(QString("undefined")));
}

TEST_F(ScriptDefinitions, SourceFileReplacesCodeAndAMissingFileCompilesEmpty) {
    EXPECT_EQ(Call(Script<TXMLRefScriptInterface>("Script[@ID=\"FromFile\"]"), "Where"),
              Variant(QString("file")));
    EXPECT_EQ(Call(Script<TXMLRefScriptInterface>("Script[@ID=\"Text\"]"), "Where"),
              Variant(QString("text")));
    auto* missing = Script<TXMLRefScriptInterface>("Script[@ID=\"MissingFile\"]");
    // A missing source file leaves an empty script: calling a function it lacks gives null and
    // raises nothing, and the script still counts as compiled.
    EXPECT_TRUE(Call(missing, "Where").IsNull());
    EXPECT_TRUE(missing->ScriptInterface()->IsCompiled());
    auto* empty = Script<TXMLRefScriptInterface>("Script[@ID=\"Empty\"]");
    EXPECT_TRUE(Call(empty, "Where").IsNull());
    // Neither the missing file nor the empty script counts as an error for the reporter.
    EXPECT_TRUE(FReported.isEmpty());
}

TEST_F(ScriptDefinitions, CompileErrorNamesTheNodePathAndIsReported) {
    auto* broken = Script<TXMLRefScriptInterface>("Script[@ID=\"Broken\"]");
    // The message puts the path of the script's node first, then a blank line, then the compiler's
    // text with its position.
    const QString expected = broken->GetNodePath() + "\r\n\r\nUnexpected token `=' (2:9)";
    EXPECT_FALSE(broken->GetNodePath().isEmpty());
    try {
        broken->ScriptInterface()->CallProcedure(&FSystem, "OnChanged", &FSystem);
        // Reached only if the call returns normally; without it the test would pass when no error
        // is raised.
        FAIL() << "no compile error";
    } catch (const EScriptCompileError& e) {
        EXPECT_EQ(e.Message(), expected);
    }
    // The error is both raised to the caller and reported, once and with the same text.
    EXPECT_EQ(FReported, QStringList{expected});
}

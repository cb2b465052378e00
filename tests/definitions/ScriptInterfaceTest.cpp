/*
 * Tests the layer that runs a definition's script for forms and grids, where each kind of call has
 * its own arguments and its own default result. A fake definition supplies the source from a
 * fixture, the debug mode and the includes; the interface compiles it on first use, runs the main
 * block and calls the named function. The test fixture builds the registries and sets the
 * interface's static hooks for error reporting and the script window, which must be taken back
 * afterwards because they outlive a test. Runtime errors are swallowed or raised depending on the
 * debug mode, while compile errors are raised on every call.
 */
#include "definitions/ClassListRegisterer.h"
#include "definitions/ClassListRegistererCommon.h"
#include "definitions/XMLReferenceScriptInterface.h"

#include "foundation/Exceptions.h"
#include "objectmodel/ErrorListObject.h"

#include "common/Fixtures.h"
#include "common/Printers.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

// Its own probe classes, apart from the script engine tests' of the same names.
namespace ScriptInterfaceTests {
namespace {

class TProbe : public TObject {
    T_DECLARE_CLASS(TProbe)
public:
    // Starts at 7 and not 0, so a value read through a live handle differs from a default.
    int Value = 7;
};
T_DEFINE_CLASS(TProbe, TObject)

class TProbeChild : public TProbe {
    T_DECLARE_CLASS(TProbeChild)
};
T_DEFINE_CLASS(TProbeChild, TProbe)

QString Fixture(const QString& name) {
    QFile file(FixturesFolder() + "/scripts/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// A script definition without a definition document: its text, its modes and what it includes.
class TFakeDefinition : public IScriptDefinition {
public:
    // Reads the fixture once, in the constructor. Debug, Form, Modules and Classes are filled in
    // by the test before it makes the first call.
    explicit TFakeDefinition(const QString& fixture) : Source(Fixture(fixture)) {}

    QString ScriptNodePath() const override { return "Views/Frame/Script"; }
    QString LoadScriptSource() const override { return Source; }
    int DebugMode() const override { return Debug; }
    QString SourceForm() const override { return Form; }
    void RegisterIncludes(TScriptEngine& engine) const override {
        // The handler captures this, so the definition must outlive the engine it is registered
        // in; the tests declare it before the interface for that reason. Notes is mutable because
        // the method is const.
        engine.AddFunction("Procedure Note(text :String)", [this](TScriptCall& call) {
            Notes.append(call.Args[0].AsVariant().ToString());
            return TScriptValue();
        });
        engine.AddFunction("Procedure Fail", [](TScriptCall&) {
            // Throws through the recording wrapper, so that scripts can later inspect or raise
            // again the recorded exception.
            return RunRecordingExceptions([]() -> TScriptValue { throw ENoFreeIPAddress::Create(); });
        });
        for (const QString& module : Modules)
            RegisterModuleInclude(engine, module);
        for (const auto& [module, name] : Classes)
            RegisterClassInclude(engine, module, name, "TObject");
    }

    QString Source;
    int Debug = 0;
    QString Form;
    QStringList Modules;
    std::vector<std::pair<QString, QString>> Classes;
    mutable QStringList Notes;
};

// The program's registries as start-up leaves them, plus a module exporting the probe class.
class ScriptInterfaceTest : public testing::Test {
protected:
    // Sets the static hooks before a test makes its first call. The module for the probe class is
    // added to the program's own registry, so scripts find it by module name like a built-in one.
    ScriptInterfaceTest() {
        TScriptInterface::SetErrorListOwner(&System);
        // Keeps each report twice: as plain text for easy comparison, and as an entry in a real
        // error list, to check that class and text survive there.
        TScriptInterface::SetErrorReporter([this](TObject* owner, const Exception& e, const QString& text) {
            EXPECT_EQ(owner, &System);
            Reported.append(e.ClassName() + ": " + e.Message());
            ErrorList.AddMessage(TErrorMessageObject::CreateException(&ErrorList, false, text, e), false);
        });
        auto* probe = Registry.AddModule("Probe", 0xF0)->AddClassExport(0xF0, TProbe::ClassRef(), "TObject");
        probe->AddMethodExport(0xF0, "Function Twice(n :Integer) :Integer;", [](TScriptCall& call) {
            return TScriptValue(call.Args[0].AsVariant().ToInteger() * 2);
        });
        probe->AddPropertyExport(0xF0, "Value", "Integer",
                                 [](TObject* o) { return TScriptValue(static_cast<TProbe*>(o)->Value); });
        RegisterObjectClass(TProbe::ClassRef());
    }
    // The hooks are static and the reporter captures this, so leaving them set would let a later
    // test call into a destroyed fixture. The main form is not reset here; a test that sets it has
    // to clear it itself.
    ~ScriptInterfaceTest() override {
        TScriptInterface::SetErrorListOwner(nullptr);
        TScriptInterface::SetErrorReporter({});
        TScriptInterface::SetDebuggerFactory({});
    }

    // The order of the members matters: the class registries are built before the export registry
    // and destroyed after it, and System has to exist before the error list that takes its
    // address.
    TClassRegistries Registries;
    TExportListRegistryTessora Registry;
    TObject System;
    TErrorListObject ErrorList{&System};
    QStringList Reported;
    TProbe Form;
    TProbe Probe;
    TProbeChild Child;
};

QStringList& DebugOutput() {
    // Static storage is needed because Qt's message handler is a plain function pointer, so the
    // lambda installed below cannot capture anything.
    static QStringList output;
    return output;
}

// Collects the program's debug output while it lives.
class TDebugOutputCapture {
public:
    TDebugOutputCapture() {
        // Old output is cleared first, so indexes into the list count from the start of this
        // capture.
        DebugOutput().clear();
        FPrevious = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { DebugOutput().append(text); });
    }
    ~TDebugOutputCapture() { qInstallMessageHandler(FPrevious); }
    // A copy would put the previous handler back a second time, at the wrong moment.
    TDebugOutputCapture(const TDebugOutputCapture&) = delete;
    TDebugOutputCapture& operator=(const TDebugOutputCapture&) = delete;

private:
    QtMessageHandler FPrevious;
};

// Stands in for the script window and records the notifications in order, so a test can compare
// the whole sequence with one list.
class TRecordingDebugger : public TScriptDebugger {
public:
    void AttachScript(TScriptInterface&) override { Calls.append("Attach"); }
    void ShowCompileResult(bool compiled) override { Calls.append(compiled ? "Compiled" : "Failed"); }
    void MarkRunning() override { Calls.append("Running"); }
    void MarkRunEnded() override { Calls.append("Ended"); }
    void MarkException() override { Calls.append("Exception"); }
    QStringList Calls;
};

} // namespace

TEST_F(ScriptInterfaceTest, EveryCallShapeKeepsItsDefaultWithoutTheFunction) {
    TFakeDefinition definition("empty.js");
    TScriptObjectGridViewInterface script(definition);
    // Both defaults are tried, since a call that always gave the same answer would pass with one
    // of them. confirm starts as the opposite of deleteItem, so a mix-up of the two would show.
    for (const bool d : {false, true}) {
        EXPECT_EQ(script.CallBoolFunction(&Form, "OnInitNew", &Probe, d), d);
        EXPECT_EQ(script.CallBoolFunction2(&Form, "OnFilterItem", &Probe, &Child, d), d);
        bool allow = d;
        script.CallAllowChange(&Form, "OnChangeAllow", &Probe, allow);
        EXPECT_EQ(allow, d);
        bool deleteItem = d, confirm = !d;
        script.CallAllowDelete(&Form, "OnAllowDeleteItem", &Probe, &Child, deleteItem, confirm);
        EXPECT_EQ(deleteItem, d);
        EXPECT_EQ(confirm, !d);
    }
    EXPECT_EQ(script.CallCompareFunction(&Form, "OnCompare", &Probe, &Probe, &Child, 1, 2), 0);
    // Neither a form nor a main form is given here, and the call still has to pass quietly.
    EXPECT_NO_THROW(script.CallProcedure(nullptr, "OnChanged", &Probe));
    // Unlike the calls above, a calculation without its function does not keep the incoming value:
    // the 5 is replaced by null.
    TScriptValue result = 5;
    script.CallCalculate(&Form, "OnCalculate", result, {1, 2});
    EXPECT_TRUE(result.IsNull());
    EXPECT_TRUE(script.GridViewShowRow(&Form, &Probe, &Child));
    EXPECT_TRUE(script.IsCompiled());
}

TEST_F(ScriptInterfaceTest, EveryCallShapePassesItsArgumentsAndTakesItsResult) {
    TFakeDefinition definition("call_shapes.js");
    TScriptObjectGridViewInterface script(definition);
    // Creating the interface compiles nothing; the first call does, which the check after it
    // confirms.
    EXPECT_FALSE(script.IsCompiled());
    EXPECT_TRUE(script.CallBoolFunction(&Form, "OnInitNew", &Probe, false));
    EXPECT_TRUE(script.IsCompiled());
    EXPECT_FALSE(script.CallBoolFunction(&Form, "OnInitNew", &Child, true));
    EXPECT_TRUE(script.CallBoolFunction2(&Form, "OnFilterItem", &Probe, &Child, false));
    EXPECT_FALSE(script.CallBoolFunction2(&Form, "OnFilterItem", &Probe, &Probe, true));
    // The script's number is handed on as it is, 7 here, and not cut down to -1, 0 or 1.
    EXPECT_EQ(script.CallCompareFunction(&Form, "OnCompare", &Probe, &Probe, &Child, 3, 10), 7);

    // The main form stands in when a call passes no form, so the first note names TProbeChild. The
    // second call brings its own form and ignores it.
    TScriptInterface::SetMainForm(&Child);
    script.CallProcedure(nullptr, "OnChanged", &Probe);
    script.CallProcedure(&Probe, "OnChanged", &Child);
    // Cleared at once, because the pointer is static and Child goes away with the fixture.
    TScriptInterface::SetMainForm(nullptr);
    EXPECT_EQ(definition.Notes, QStringList({"TProbeChild>TProbe", "TProbe>TProbeChild"}));

    bool allow = true;
    script.CallAllowChange(&Form, "OnChangeAllow", &Probe, allow);
    EXPECT_FALSE(allow);
    EXPECT_EQ(definition.Notes.last(), "allow was true");

    bool deleteItem = true, confirm = false;
    // Both flags go in and come back through one call; each is expected to flip, so neither can
    // pass by being left alone.
    script.CallAllowDelete(&Form, "OnAllowDeleteItem", &Probe, &Child, deleteItem, confirm);
    EXPECT_FALSE(deleteItem);
    EXPECT_TRUE(confirm);

    TScriptValue result;
    script.CallCalculate(&Form, "OnCalculate", result, {40, 2});
    EXPECT_EQ(result.AsVariant(), Variant(42));

    EXPECT_TRUE(script.GridViewShowRow(&Form, &Probe, &Probe));
    EXPECT_FALSE(script.GridViewShowRow(&Form, &Probe, &Child));
}

TEST_F(ScriptInterfaceTest, MainBlockRunsBeforeEveryCall) {
    TFakeDefinition definition("main_block_counter.js");
    TScriptInterface script(definition);
    // The same interface is used for all three calls, so the counter in the script's globals goes
    // on from 1 to 3; a new engine for each call would give 1 every time.
    for (int run = 1; run <= 3; ++run)
        EXPECT_EQ(script.RunFunction(&Form, "Runs", {}).AsVariant(), Variant(run));
}

TEST_F(ScriptInterfaceTest, SyntaxErrorRaisesOnEveryCallAndIsReportedEachTime) {
    TFakeDefinition definition("syntax_error.js");
    TScriptInterface script(definition);
    // The message holds the script's node path, an empty line, the engine's own message and then
    // line and column in parentheses.
    const QString expected = "Views/Frame/Script\r\n\r\nUnexpected token `='" + QString(" (3:9)");
    // A failed compile is not remembered as done: the second call compiles, raises and reports
    // again, so the count of reports equals the number of calls.
    for (int call = 1; call <= 2; ++call) {
        try {
            script.CallBoolFunction(&Form, "OnInitNew", &Probe, false);
            FAIL() << "no compile error";
        } catch (const EScriptCompileError& e) {
            EXPECT_EQ(e.Message(), expected);
        }
        EXPECT_FALSE(script.IsCompiled());
        ASSERT_EQ(Reported.size(), call);
        EXPECT_EQ(Reported.last(), "EScriptCompileError: " + expected);
        ASSERT_EQ(ErrorList.CountExceptions(), call);
        // Entries count from 0, so call 1 reads index 0.
        const TErrorMessageObject* entry = ErrorList.GetErrorMessage(call - 1);
        EXPECT_EQ(entry->ExceptionClass(), &EScriptCompileError::ClassRef());
        EXPECT_EQ(entry->Text(), expected);
    }
    // Reported only while an error-list owner lives.
    TScriptInterface::SetErrorListOwner(nullptr);
    EXPECT_FALSE(TScriptInterface::HasErrorListOwner());
    EXPECT_THROW(script.CallBoolFunction(&Form, "OnInitNew", &Probe, false), EScriptCompileError);
    // The exception still reaches the caller, but without an owner nothing new is reported, so the
    // count stays at the 2 from the loop.
    EXPECT_EQ(Reported.size(), 2);
}

TEST_F(ScriptInterfaceTest, RuntimeErrorsReachTheCallerOnlyAboveDebugModeOne) {
    // Modes 0 and 1 swallow the error, write it to the debug output and return the default; mode 2
    // lets it out.
    for (const int mode : {0, 1, 2}) {
        TFakeDefinition definition("runtime_error.js");
        definition.Debug = mode;
        TScriptInterface script(definition);
        if (mode > 1) {
            EXPECT_THROW(script.CallProcedure(&Form, "OnChanged", &Probe), EScriptRuntimeError);
            EXPECT_THROW(script.CallBoolFunction(&Form, "OnInitNew", &Probe, true), EScriptRuntimeError);
        } else {
            const TDebugOutputCapture capture;
            EXPECT_NO_THROW(script.CallProcedure(&Form, "OnChanged", &Probe));
            EXPECT_TRUE(script.CallBoolFunction(&Form, "OnInitNew", &Probe, true));
            // One message for each of the two failing calls; index 1 therefore belongs to
            // OnInitNew, whose name it has to contain.
            ASSERT_EQ(DebugOutput().size(), 2);
            EXPECT_TRUE(DebugOutput()[1].contains("ReferenceError: missing is not defined"))
                << DebugOutput()[1].toStdString();
            EXPECT_TRUE(DebugOutput()[1].contains("OnInitNew"));
        }
        // The note is there in every mode, so what a script did before it failed is not undone.
        EXPECT_EQ(definition.Notes, QStringList{"before"});
        // Runtime errors do not go to the error list in any of these modes; only the compile
        // errors in the test above are reported.
        EXPECT_TRUE(Reported.isEmpty());
    }
}

TEST_F(ScriptInterfaceTest, PlusPrefixCallsTheRestInDebugModeThroughTheScriptWindow) {
    TRecordingDebugger* window = nullptr;
    std::unique_ptr<TRecordingDebugger> owned;
    TObject* openedFor = nullptr;
    // The test owns the window and the interface only uses the returned pointer, so the test can
    // destroy the window at any time to act as a user closing it.
    TScriptInterface::SetDebuggerFactory([&](TObject* component) -> TScriptDebugger* {
        openedFor = component;
        owned = std::make_unique<TRecordingDebugger>();
        window = owned.get();
        return window;
    });
    TFakeDefinition definition("call_shapes.js");
    TScriptInterface script(definition);
    bool allow = true;
    script.CallAllowChange(&Form, "OnChangeAllow", &Probe, allow);
    // Without the prefix the factory is not asked at all.
    EXPECT_EQ(window, nullptr);
    allow = true;
    // The plus sign is stripped before the lookup, so the same script function runs and clears
    // allow as before.
    script.CallAllowChange(&Form, "+OnChangeAllow", &Probe, allow);
    EXPECT_FALSE(allow);
    EXPECT_EQ(openedFor, &Form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Calls, QStringList({"Attach", "Compiled", "Running", "Running", "Ended"}));

    // A closed window is not used again; the next debug call opens a new one.
    owned.reset();
    window = nullptr;
    EXPECT_TRUE(script.CallBoolFunction(&Form, "OnInitNew", &Probe, false));
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(script.CallBoolFunction(&Form, "+OnInitNew", &Probe, false));
    ASSERT_NE(window, nullptr);
}

TEST_F(ScriptInterfaceTest, SourceFormOnExecuteOpensTheScriptWindowOnEveryCall) {
    std::unique_ptr<TRecordingDebugger> window;
    int opened = 0;
    TScriptInterface::SetDebuggerFactory([&](TObject*) -> TScriptDebugger* {
        ++opened;
        window = std::make_unique<TRecordingDebugger>();
        return window.get();
    });
    TFakeDefinition definition("runtime_error.js");
    // With this setting a plain function name is enough to bring up the window; no plus prefix is
    // needed.
    definition.Form = "OnExecute";
    TScriptInterface script(definition);
    script.CallProcedure(&Form, "OnChanged", &Probe);
    script.CallProcedure(&Form, "OnChanged", &Probe);
    // The open window is used again for the second call, but attached and compiled into again,
    // which gives the repeated sequence below.
    EXPECT_EQ(opened, 1);
    // A failing run ends with Exception in place of Ended. Debug is still 0, so neither call
    // throws although the window is told.
    EXPECT_EQ(window->Calls, QStringList({"Attach", "Compiled", "Running", "Running", "Exception", "Attach",
                                          "Compiled", "Running", "Running", "Exception"}));
}

TEST_F(ScriptInterfaceTest, CommonIsSeenOnlyWhenIncluded) {
    TFakeDefinition without("common.js");
    TScriptInterface plain(without);
    EXPECT_EQ(plain.RunFunction(&Form, "HasRandomInt", {}).AsVariant(), Variant(false));
    EXPECT_TRUE(plain.RunFunction(&Form, "RandomOfOne", {}).IsNull());

    TFakeDefinition with("common.js");
    with.Modules = {"Common"};
    TScriptInterface script(with);
    EXPECT_EQ(script.RunFunction(&Form, "HasRandomInt", {}).AsVariant(), Variant(true));
    EXPECT_EQ(script.RunFunction(&Form, "RandomOfOne", {}).AsVariant(), Variant(0));
    EXPECT_EQ(script.RunFunction(&Form, "RandomRange", {}).AsVariant(), Variant(3));
    EXPECT_EQ(script.RunFunction(&Form, "Texts", {}).AsVariant(),
              Variant(QString("\r|\n|\r\n|\r\n\r\n|\r\n\r\n\r\n")));
    // An object counts as assigned; a null object pointer and a null variant both count as
    // unassigned.
    for (const auto& [value, assigned] :
         std::vector<std::pair<TScriptValue, bool>>{{TScriptValue::Object(&Probe), true},
                                                    {TScriptValue::Object(nullptr), false},
                                                    {Variant::Null(), false}})
        EXPECT_EQ(script.RunFunction(&Form, "IsAssigned", {value}).AsVariant(), Variant(assigned));

    TFakeDefinition unknown("common.js");
    // Module names are matched exactly, so "common" does not bring in Common, and an unknown name
    // is passed over without an error.
    unknown.Modules = {"common", "NoSuchModule"};
    TScriptInterface other(unknown);
    EXPECT_EQ(other.RunFunction(&Form, "HasRandomInt", {}).AsVariant(), Variant(false));
}

TEST_F(ScriptInterfaceTest, ExceptionFeatureRecordsAndReRaisesByClass) {
    TFakeDefinition definition("exceptions.js");
    definition.Modules = {"Common"};
    // Needed so that exceptions raised by the script get out to the checks below; modes 0 and 1
    // would swallow them.
    definition.Debug = 2;
    TScriptInterface script(definition);
    // Runs before anything has been recorded, and again near the end when earlier calls have left
    // a record, so that clearing is tested in both states.
    EXPECT_EQ(script.RunFunction(&Form, "ClearThenReRaise", {}).AsVariant(), Variant(true));
    EXPECT_EQ(script.RunFunction(&Form, "Inspect", {}).AsVariant(),
              Variant(QString("ENoFreeIPAddress|No more available Radio IP Addresses|true")));
    EXPECT_THROW(script.RunFunction(&Form, "ReRaise", {}), ENoFreeIPAddress);
    // Both functions change the text but have to keep the class, so a caller can still catch by
    // type. The catch takes the base class in order to check class and message separately.
    for (const auto& [function, message] : std::vector<std::pair<QString, QString>>{
             {"ReRaiseMsg", "Changed text"}, {"RaiseAs", "Raised text"}}) {
        try {
            script.RunFunction(&Form, function, {});
            FAIL() << function.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.InheritsFrom(ENoFreeIPAddress::ClassRef()));
            EXPECT_EQ(e.ClassName(), "ENoFreeIPAddress");
            EXPECT_EQ(e.Message(), message);
        }
    }
    EXPECT_EQ(script.RunFunction(&Form, "ClearThenReRaise", {}).AsVariant(), Variant(true));
    EXPECT_EQ(script.RunFunction(&Form, "RaisesNothingWithoutARecordOrAClass", {}).AsVariant(),
              Variant(true));
}

TEST_F(ScriptInterfaceTest, HandleOfADeletedObjectIsSafe) {
    TFakeDefinition definition("handles.js");
    definition.Modules = {"Common"};
    definition.Classes = {{"Probe", "TProbe"}};
    // Using a dead handle is a runtime error, and only a mode above 1 lets the test see it as an
    // exception.
    definition.Debug = 2;
    TScriptInterface script(definition);
    auto object = std::make_unique<TProbe>();
    script.CallProcedure(&Form, "Keep", object.get());
    // 7 is the initial Value of the probe, read through the handle that the earlier call stored.
    EXPECT_EQ(script.RunFunction(&Form, "UseKept", {}).AsVariant(), Variant(7));
    EXPECT_EQ(script.RunFunction(&Form, "KeptIsAssigned", {}).AsVariant(), Variant(true));
    object.reset();
    // Kept alive to the end, because it may get the address of the deleted probe; the old handle
    // must not come to life again through it.
    const auto reused = std::make_unique<TProbe>();
    EXPECT_EQ(script.RunFunction(&Form, "KeptIsAssigned", {}).AsVariant(), Variant(false));
    EXPECT_THROW(script.RunFunction(&Form, "UseKept", {}), EScriptRuntimeError);
}

TEST_F(ScriptInterfaceTest, ClassIncludeRegistersTheExportWithMembersAndCast) {
    TFakeDefinition definition("classes.js");
    definition.Classes = {{"Probe", "TProbe"}};
    TScriptInterface script(definition);
    // The cast accepts a descendant and gives back the very same object, not a copy.
    EXPECT_EQ(script.RunFunction(&Form, "Cast", {TScriptValue::Object(&Child)}).AsObject(), &Child);
    // System is a plain TObject, so the cast to TProbe yields null instead of an exception, the
    // same as for a null argument.
    EXPECT_TRUE(script.RunFunction(&Form, "Cast", {TScriptValue::Object(&System)}).IsNull());
    EXPECT_TRUE(script.RunFunction(&Form, "Cast", {Variant::Null()}).IsNull());
    EXPECT_EQ(script.RunFunction(&Form, "Doubled", {TScriptValue::Object(&Probe)}).AsVariant(), Variant(42));

    // Without the module's export the class comes bare: no members, no cast function.
    TFakeDefinition bare("classes.js");
    // The Common module has no export for TProbe, so the lookup by module and class finds nothing
    // to take members from.
    bare.Classes = {{"Common", "TProbe"}};
    TScriptInterface other(bare);
    // Debug is left at 0 here, so a script that fails on the missing member gives null and does
    // not throw.
    EXPECT_TRUE(other.RunFunction(&Form, "Doubled", {TScriptValue::Object(&Probe)}).IsNull());
    EXPECT_TRUE(other.RunFunction(&Form, "Cast", {TScriptValue::Object(&Probe)}).IsNull());
}

} // namespace ScriptInterfaceTests

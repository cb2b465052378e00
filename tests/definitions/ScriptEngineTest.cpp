/*
 * Drives the script engine through small JavaScript sources and checks what comes back to C++. A
 * script goes through SetLines, Compile, Execute and then CallFunction; the helpers wrap these
 * steps, so a test mostly names a function and its expected value. The engine keeps script globals
 * from one run to the next, and several tests rely on this to hold a counter or an object handle.
 * The rest covers parsing of Pascal-style declarations, object handles and their lifetime,
 * exceptions crossing the script, names seen through a parent engine, the thread rule and stepped
 * runs.
 */
#include "definitions/ScriptEngine.h"

#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// The native side of the object tests. Value is a plain public field, so a test can check directly
// what a script wrote, or that it wrote nothing.
class TProbe : public TObject {
    T_DECLARE_CLASS(TProbe)
public:
    int Value = 0;
};
T_DEFINE_CLASS(TProbe, TObject)

class TProbeChild : public TProbe {
    T_DECLARE_CLASS(TProbeChild)
};
T_DEFINE_CLASS(TProbeChild, TProbe)

TScriptValue CallJs(TScriptEngine& engine, const QString& name, TScriptArgs args = {}) {
    // Execute comes before the call, so the script's main block runs again for each CallJs. A
    // script that must keep a value between calls therefore declares it with a bare "var x;",
    // which does not reset an existing global.
    engine.Execute();
    return engine.CallFunction(name, args);
}

// Compiles the text and returns the same engine. A failed compile is only recorded with
// EXPECT_TRUE, because the ASSERT macros need a function returning void; the test then goes on
// with an engine that has no compiled script.
TScriptEngine& Compiled(TScriptEngine& engine, const QString& text) {
    engine.SetLines(text);
    EXPECT_TRUE(engine.Compile()) << engine.ErrorMsg().toStdString();
    return engine;
}

// Must run before the script uses the members. The ASSERT_NE leaves only this helper when the
// class is already known, not the calling test.
void AddProbeClass(TScriptEngine& engine) {
    auto* c = engine.AddClass(TProbe::ClassRef(), "TObject");
    ASSERT_NE(c, nullptr);
    // The result mixes the argument with the instance's state, so one number proves that both
    // arrived: with n = 10 and Value = 5 it is 10 * 2 + 5 = 25.
    c->AddMethod("Function Twice(n :Integer) :Integer;", [](TScriptCall& call) {
        return TScriptValue(call.Args[0].AsVariant().ToInteger() * 2 +
                            static_cast<TProbe*>(call.Instance)->Value);
    });
    // The casts in both accessors check nothing, so they depend on the engine calling them only
    // for TProbe instances or descendants. The test with borrowed members below holds the engine
    // to that.
    c->AddProperty(
        "Value", "Integer", [](TObject* o) { return TScriptValue(static_cast<TProbe*>(o)->Value); },
        [](TObject* o, const TScriptValue& v) {
            static_cast<TProbe*>(o)->Value = v.AsVariant().ToInteger();
        });
}

} // namespace

TEST(ScriptDeclaration, ParsesNameParametersDefaultsAndResult) {
    // Spacing around the colons varies on purpose, and both defaults are Pascal literals: False
    // becomes a boolean and nil an object value.
    const auto d =
        TScriptDeclaration::Parse("function SelectByFieldNameAndValue(FieldName: String; Value :String; "
                                  "Invert :Boolean = False; sourceObj :TObject = nil): TShortListItems;");
    EXPECT_TRUE(d.IsFunction);
    EXPECT_EQ(d.Name, "SelectByFieldNameAndValue");
    ASSERT_EQ(d.Params.size(), 4u);
    EXPECT_EQ(d.Params[1].TypeName, "String");
    EXPECT_TRUE(d.Params[2].HasDefault);
    EXPECT_EQ(d.Params[2].Default.AsVariant(), Variant(false));
    EXPECT_TRUE(d.Params[3].Default.IsObject());
    EXPECT_EQ(d.ResultType, "TShortListItems");

    const auto p = TScriptDeclaration::Parse("Procedure ExceptionRaise(ExceptionClass :TClass; msg :String)");
    EXPECT_FALSE(p.IsFunction);
    EXPECT_EQ(p.Params.size(), 2u);
    const auto c = TScriptDeclaration::Parse("function FindComponent(Const AName: String): TComponent;");
    EXPECT_EQ(c.Params[0].Name, "AName");
    // Names separated by commas share the type that follows, so this one group counts as three
    // parameters.
    const auto g =
        TScriptDeclaration::Parse("Function IPAddressInSameSubnet(IPAddress, Subnet, TestIPAddress "
                                  ":String):Boolean");
    EXPECT_EQ(g.Params.size(), 3u);
    // The semicolon before the closing parenthesis ends the third parameter and must not add an
    // empty fourth.
    const auto trailing = TScriptDeclaration::Parse(
        "Procedure ExecuteQueryP(AOwner :TComponent; Sender :TObject; queryParams :TQueryParams;)");
    EXPECT_EQ(trailing.Params.size(), 3u);
    EXPECT_EQ(trailing.Params[2].TypeName, "TQueryParams");
    // A function needs a result type; a declaration without one is refused with an exception, not
    // read as a procedure.
    EXPECT_THROW(TScriptDeclaration::Parse("Function NoResult(a :Integer);"), EScriptError);
}

TEST(ScriptEngine, SyntaxErrorGivesMessageAndLineColumnWithoutRunning) {
    TScriptEngine engine;
    bool ran = false;
    // The flag is captured by reference and set only if the main block runs, so it shows that
    // Compile alone executes nothing.
    engine.AddFunction("Procedure Mark;", [&](TScriptCall&) {
        ran = true;
        return TScriptValue();
    });
    // The position is line:column, both counted from 1. In the third line, after two spaces, x is
    // in column 3, the first = in 5 and the offending second = in 7, hence "3:7".
    engine.SetLines("Mark();\nvar x = 1;\n  x = = 2;\n");
    EXPECT_FALSE(engine.Compile());
    EXPECT_FALSE(engine.IsCompiled());
    EXPECT_EQ(engine.ErrorMsg(), "Unexpected token `='");
    EXPECT_EQ(engine.ErrorPos(), "3:7");
    EXPECT_FALSE(ran);

    engine.SetLines("Mark();\nfunction f() { return 1; }");
    EXPECT_TRUE(engine.Compile());
    EXPECT_FALSE(ran);
}

TEST(ScriptEngine, MainBlockRunsBeforeEveryCall) {
    TScriptEngine engine;
    // The bare var keeps the value of the previous run. In the first run runs is undefined, so
    // (undefined || 0) + 1 gives 1; the second run finds 1 and gives 2.
    Compiled(engine, "var runs;\nruns = (runs || 0) + 1;\nfunction Runs() { return runs; }");
    EXPECT_EQ(CallJs(engine, "Runs").AsVariant(), Variant(1));
    EXPECT_EQ(CallJs(engine, "Runs").AsVariant(), Variant(2));
}

TEST(ScriptEngine, MissingFunctionOrNoResultGivesNull) {
    TScriptEngine engine;
    Compiled(engine, "function Nothing() { }");
    // A function without a result and a name that does not exist both give null without an
    // exception, so a caller cannot tell the two cases apart.
    EXPECT_TRUE(CallJs(engine, "Nothing").IsNull());
    EXPECT_TRUE(CallJs(engine, "Absent").IsNull());
    EXPECT_TRUE(CallJs(engine, "nothing").IsNull());
}

TEST(ScriptEngine, ValuesConvertBothWays) {
    TScriptEngine engine;
    Compiled(engine, "function Echo(v) { return v; }\nfunction Big() { return 3000000000; }\n"
                     "function Half() { return 0.5; }");
    for (const Variant& v : {Variant(true), Variant(-7), Variant(QString("x")), Variant(2.5)})
        EXPECT_EQ(CallJs(engine, "Echo", {v}).AsVariant(), v);
    // 3000000000 is above 2147483647, the largest signed 32-bit value, so it has to come back as a
    // 64-bit integer and not be cut.
    EXPECT_EQ(CallJs(engine, "Big").AsVariant(), Variant(3000000000LL));
    EXPECT_EQ(CallJs(engine, "Half").AsVariant(), Variant(0.5));
    const TScriptValue a = CallJs(engine, "Echo", {TScriptValue::Array({1, "a"})});
    ASSERT_TRUE(a.IsArray());
    EXPECT_EQ(a.AsArray().size(), 2);
}

TEST(ScriptEngine, NamedArgumentsAreWrittenBack) {
    TScriptEngine engine;
    Compiled(engine,
             "function F(a, Var) { Var.Allow = (a === 1) ? false : Var.Allow; Var.Count = Var.Count + a; }");
    engine.Execute();
    TScriptArgs args{1, true, 10};
    // The names match the arguments by index. An argument with an empty name stays positional and
    // becomes a; the named ones become properties of the single object Var. After the call their
    // values are copied back into args: with a = 1, Allow turns false and Count becomes 10 + 1 =
    // 11.
    engine.CallFunction("F", args, {QString(), "Allow", "Count"});
    EXPECT_EQ(args[1].AsVariant(), Variant(false));
    EXPECT_EQ(args[2].AsVariant(), Variant(11));
}

TEST(ScriptEngine, ObjectsAreHandlesWithTheirClassMembers) {
    TScriptEngine engine;
    AddProbeClass(engine);
    Compiled(engine,
             "function F(o) { o.Value = 5; return o.Twice(10) + ':' + o.ClassName(); }\n"
             "function Same(a, b) { return a === b; }\nfunction Keys(o) { return Object.keys(o).length; }");
    TProbeChild probe;
    // Only TProbe is registered, yet the child can be passed: it gets the members of its
    // registered ancestor, while ClassName still names the real class.
    EXPECT_EQ(CallJs(engine, "F", {TScriptValue::Object(&probe)}).AsVariant(),
              Variant(QString("25:TProbeChild")));
    EXPECT_EQ(probe.Value, 5);
    // Passing one object twice has to give the same JavaScript value, otherwise === in scripts
    // would fail for equal objects.
    EXPECT_EQ(
        CallJs(engine, "Same", {TScriptValue::Object(&probe), TScriptValue::Object(&probe)}).AsVariant(),
        Variant(true));
    // The members sit on the prototype and not on the handle itself, so the handle has no keys of
    // its own.
    EXPECT_EQ(CallJs(engine, "Keys", {TScriptValue::Object(&probe)}).AsVariant(), Variant(0));
    const TScriptValue back =
        CallJs(engine, "Same", {TScriptValue::Object(&probe), TScriptValue::Object(nullptr)});
    EXPECT_EQ(back.AsVariant(), Variant(false));
}

TEST(ScriptEngine, MemberCalledOnAnObjectOfAnotherClassGivesNullAndDoesNothing) {
    TScriptEngine engine;
    AddProbeClass(engine);
    // Takes the method and the accessors from the probe's prototype and applies them to an object
    // that is not a TProbe. Without a class check the native casts would read and write memory
    // that other does not have.
    Compiled(engine, "function Borrowed(p, o) {\n"
                     "    const proto = Object.getPrototypeOf(p);\n"
                     "    const value = Object.getOwnPropertyDescriptor(proto, 'Value');\n"
                     "    value.set.call(o, 9);\n"
                     "    return [proto.Twice.call(o, 1), value.get.call(o)];\n"
                     "}");
    TProbe probe;
    TObject other;
    const TScriptValue result =
        CallJs(engine, "Borrowed", {TScriptValue::Object(&probe), TScriptValue::Object(&other)});
    ASSERT_EQ(result.AsArray().size(), 2);
    EXPECT_TRUE(result.AsArray()[0].IsNull());
    EXPECT_TRUE(result.AsArray()[1].IsNull());
    // The setter must not fall back to the object the member was taken from either; a 9 here would
    // mean that it did.
    EXPECT_EQ(probe.Value, 0);
}

TEST(ScriptEngine, HandleOfAFreedObjectIsNullOrAScriptException) {
    TScriptEngine engine;
    AddProbeClass(engine);
    // Sees a handle whose object is gone as a null argument, which is how a script can test a kept
    // handle before using it.
    engine.AddFunction("Function Assigned(p :Pointer) :Boolean;",
                       [](TScriptCall& call) { return TScriptValue(!call.Args[0].IsNull()); });
    // kept has no initial value, so the handle survives the main block that each later CallJs runs
    // again.
    Compiled(engine,
             "var kept;\nfunction Keep(o) { kept = o; }\nfunction IsSet() { return Assigned(kept); }\n"
             "function Use() { return kept.Twice(1); }\nfunction Back() { return kept; }\n"
             "function Guarded() { try { kept.Value = 3; return 'no'; } catch (e) { return e.message; } }");
    auto probe = std::make_unique<TProbe>();
    CallJs(engine, "Keep", {TScriptValue::Object(probe.get())});
    EXPECT_EQ(CallJs(engine, "IsSet").AsVariant(), Variant(true));
    probe.reset();
    auto other = std::make_unique<TProbe>(); // may reuse the freed address
    EXPECT_EQ(CallJs(engine, "IsSet").AsVariant(), Variant(false));
    EXPECT_TRUE(CallJs(engine, "Back").IsNull());
    EXPECT_EQ(CallJs(engine, "Guarded").AsVariant(), Variant(QString("Object has been freed")));
    EXPECT_THROW(CallJs(engine, "Use"), EScriptRuntimeError);
    // Guarded tried to write 3 through the old handle. If the engine knew objects only by address,
    // that write could have landed in this new probe.
    EXPECT_EQ(other->Value, 0);
}

TEST(ScriptEngine, ProgramExceptionsKeepTheirClassThroughTheScript) {
    TScriptEngine engine;
    // The native exception passes through JavaScript. Script code can catch it and read its class
    // as e.name; uncaught, it leaves CallFunction with its own C++ class and is not turned into
    // EScriptRuntimeError.
    engine.AddFunction("Procedure Fail;",
                       [](TScriptCall&) -> TScriptValue { throw ENoFreeIPAddress::Create(); });
    Compiled(engine, "function Caught() { try { Fail(); } catch (e) { return e.name + '|' + e.message; } }\n"
                     "function Uncaught() { Fail(); }\nfunction Broken() { return undefinedThing; }");
    EXPECT_EQ(CallJs(engine, "Caught").AsVariant(),
              Variant(QString("ENoFreeIPAddress|No more available Radio IP Addresses")));
    EXPECT_THROW(CallJs(engine, "Uncaught"), ENoFreeIPAddress);
    try {
        // An error raised by the script itself has no native class, so it arrives as
        // EScriptRuntimeError, with the JavaScript error name at the start of the message.
        CallJs(engine, "Broken");
        FAIL();
    } catch (const EScriptRuntimeError& e) {
        EXPECT_TRUE(e.Message().startsWith("ReferenceError: undefinedThing is not defined")) << e.what();
    }
}

TEST(ScriptEngine, ParentUnitAndClearDecideWhatAScriptSees) {
    TScriptEngine global;
    global.AddConstant("Answer", "Integer", 42);
    TScriptEngine engine;
    Compiled(engine, "function F() { return typeof Answer === 'undefined' ? -1 : Answer; }");
    EXPECT_EQ(CallJs(engine, "F").AsVariant(), Variant(-1));
    engine.SetParent(&global);
    // Compiles the same text again with the parent in place. The typeof test keeps a missing name
    // from raising an error, so the result moves from -1 to 42.
    Compiled(engine, engine.Lines());
    EXPECT_EQ(CallJs(engine, "F").AsVariant(), Variant(42));
    // The parent still holds Answer, so "undefined" afterwards shows that Clear also detaches the
    // engine from its parent.
    engine.Clear();
    Compiled(engine, "function F() { return typeof Answer; }");
    EXPECT_EQ(CallJs(engine, "F").AsVariant(), Variant(QString("undefined")));
}

TEST(ScriptEngine, ClassesAreValuesAndKnownOnce) {
    TScriptEngine engine;
    EXPECT_NE(engine.AddClass(TProbe::ClassRef(), "TObject"), nullptr);
    // A null result means that the class was already registered; callers have to check it before
    // adding members.
    EXPECT_EQ(engine.AddClass(TProbe::ClassRef(), "TObject"), nullptr);
    engine.AddRTTI();
    Compiled(
        engine,
        "function C() { return TProbe; }\nfunction N() { return TProbe.ClassName + TObject.ClassName; }");
    EXPECT_EQ(CallJs(engine, "C").AsClass(), &TProbe::ClassRef());
    EXPECT_EQ(CallJs(engine, "N").AsVariant(), Variant(QString("TProbeTObject")));
}

TEST(ScriptEngine, RunsOnlyInTheGuiThread) {
    TScriptEngine engine;
    Compiled(engine, "function F() { return 1; }");
    bool refused = false;
    // The exception is caught inside the thread, because one leaving a thread function would end
    // the process. The flag is read only after join, so it needs no lock.
    std::thread worker([&] {
        try {
            engine.Execute();
        } catch (const EScriptError&) {
            refused = true;
        }
    });
    worker.join();
    EXPECT_TRUE(refused);
    // The refused run leaves the engine usable in its own thread.
    EXPECT_EQ(CallJs(engine, "F").AsVariant(), Variant(1));
}

TEST(ScriptEngine, SteppedRunCallsTheHookInTheScriptsScopeAndOnlyWhileItRuns) {
    TScriptEngine engine;
    Compiled(engine, "var a = 1;\nfunction Get() { return a; }");
    const QString hook = TScriptEngine::RunLineHookName();
    QList<int> lines;
    const auto record = [&](int line) { lines.append(line); };
    // The stepped text takes the place of the compiled main block for this run: a becomes 5 and
    // then 6, and each hook call reports its line number to record.
    EXPECT_TRUE(engine.ExecuteStepped(hook + "(1);var a = 5;\n" + hook + "(2);a = a + 1;", record));
    EXPECT_EQ(lines, QList<int>({1, 2}));
    TScriptArgs none;
    // Called without Execute on purpose, since the original main block would set a back to 1. The
    // 6 shows that the stepped text and the compiled function share one global scope.
    EXPECT_EQ(engine.CallFunction("Get", none).AsVariant(), Variant(6));
    // Outside a stepped run the hook does nothing.
    engine.Evaluate(hook + "(9)");
    EXPECT_EQ(lines, QList<int>({1, 2}));
    // A copy that does not parse runs nothing and keeps the script's own error state.
    EXPECT_FALSE(engine.ExecuteStepped("a = 100; var = ;", record));
    // A partly run copy would have left 100 here; 6 shows that the text is parsed as a whole
    // before its first statement runs.
    EXPECT_EQ(engine.Evaluate("a").AsVariant(), Variant(6));
    EXPECT_TRUE(engine.ErrorMsg().isEmpty());
    EXPECT_TRUE(engine.IsCompiled());
    // A failing stepped run propagates like Execute and drops the hook.
    EXPECT_THROW(engine.ExecuteStepped(hook + "(1);throw new Error('x');", record), EScriptRuntimeError);
    engine.Evaluate(hook + "(3)");
    // The last 1 comes from the failing run, which reported its line before it threw. The 3 is
    // missing because the hook was already dropped.
    EXPECT_EQ(lines, QList<int>({1, 2, 1}));
}

/*
 * Checks how a script is prepared for stepping: which lines begin a statement, and whether the
 * copy with hook calls still has the lines and the results of its source. A table of small scripts
 * covers the first part. For the second, one script is compared line by line and then run in the
 * engine, with the reported lines recorded.
 */
#include "definitions/gui/ScriptStepInstrumentation.h"

#include "definitions/ScriptEngine.h"

#include "common/Printers.h"

#include <gtest/gtest.h>

namespace {

QList<int> StartLines(const QString& text) {
    QList<int> lines;
    for (const TStatementStart& start : StatementStarts(text))
        lines.append(start.Line);
    return lines;
}

struct TCase {
    const char* Name;
    const char* Text;
    QList<int> Lines;
};

} // namespace

TEST(ScriptStepInstrumentation, FindsTheLinesThatBeginAStatement) {
    // Lines count from one. A body without braces is left out, as in {1, 5, 7}: a call put before
    // it would become the body itself and push the real statement out of the condition. A
    // directive is skipped because it only works as the first statement.
    const TCase cases[] = {
        {"plain statements", "var a = 1;\nvar b = 2;\n\nb++;", {1, 2, 4}},
        {"statements without semicolons", "a = 1\nb = a\nf()", {1, 2, 3}},
        {"operators and brackets continue", "var s = a\n  + b\n  .c\n  (d)\n  [0];\nx", {1, 6}},
        {"open brackets continue", "f(1,\n  2);\nvar o = [\n  1,\n  2];", {1, 3}},
        {"object literal lines", "var o = {\n  a: 1,\n  b: f(2)\n};\nreturnIt(o);", {1, 5}},
        {"return of an object", "function f() {\n  return {\n    a: 1\n  };\n}", {2}},
        {"block lines", "if (a) {\n  b();\n} else {\n  c();\n}\nd();", {1, 2, 4, 6}},
        {"bodies without braces", "if (a)\n  b();\nelse\n  c();\nwhile (x)\n  y();\nz();", {1, 5, 7}},
        {"else and catch lines",
         "if (a) {\n  b();\n}\nelse {\n  c();\n}\ntry {\n  d();\n}\ncatch (e) {\n  f();\n}",
         {1, 2, 5, 7, 8, 11}},
        {"strings, comments and regular expressions",
         "var s = \"{ x\";\n// y = 1;\n/* {\nz = 2; */ w = 3;\nvar r = /[/{]/g;\nq();",
         {1, 4, 5, 6}},
        {"template literals", "var t = `a\nb = ${ {c: 1}.c }\n${d}`;\ne();", {1, 4}},
        {"switch cases", "switch (x) {\ncase 1:\n  a();\n  break;\ndefault:\n  b();\n}", {1, 3, 4, 6}},
        {"labels and ternaries",
         "outer:\nfor (;;) { break outer; }\nvar v = c ?\n  1 :\n  2;\nw();",
         {1, 3, 6}},
        {"functions and classes",
         "function f(a) {\n  return a;\n}\nclass K {\n  m() {\n    n();\n  }\n}\nvar g = x => {\n  h();\n};",
         {2, 6, 9, 10}},
        {"a directive stays first", "\"use strict\";\nvar a;", {2}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StartLines(QString::fromUtf8(c.Text)), c.Lines) << c.Name;
}

TEST(ScriptStepInstrumentation, TheCopyKeepsLinesAndBehaviour) {
    const QString text = QStringLiteral("var total = 0;\n"
                                        "for (var i = 1; i <= 3; i++) {\n"
                                        "  total += i;\n"
                                        "}\n"
                                        "var o = {\n"
                                        "  t: `${total}`\n"
                                        "};\n"
                                        "if (total > 5)\n"
                                        "  total = total * 10;\n");
    const QString copy = InstrumentForStepping(text, "Hook");
    // Equal line counts keep each statement on its line, so the reported numbers fit the text on
    // screen.
    EXPECT_EQ(copy.count('\n'), text.count('\n'));
    EXPECT_EQ(copy.section('\n', 2, 2), "  Hook(3);total += i;");
    EXPECT_EQ(copy.section('\n', 8, 8), "  total = total * 10;");

    TScriptEngine engine;
    engine.SetLines(text);
    ASSERT_TRUE(engine.Compile());
    QList<int> lines;
    // The engine has compiled the plain text; the copy is used only for this run.
    ASSERT_TRUE(engine.ExecuteStepped(InstrumentForStepping(text, TScriptEngine::RunLineHookName()),
                                      [&](int line) { lines.append(line); }));
    EXPECT_EQ(lines, QList<int>({1, 2, 3, 3, 3, 5, 8}));
    // The template took the value 6 before the last line turned total into 60.
    EXPECT_EQ(engine.Evaluate("o.t + '/' + total").AsVariant(), Variant(QStringLiteral("6/60")));
}

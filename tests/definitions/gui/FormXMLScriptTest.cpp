/*
 * Drives the script debugger window through its buttons and editors and checks what a user would
 * see: status text, compile image, marked line and enabled buttons. The fixture tests put a script
 * in the memo, press buttons by object name and read script variables back through Evaluate.
 * Message boxes and file dialogs go to a scripted service that records the requests, so no test
 * waits for a person. A paused run and the evaluation window keep the click from returning, so
 * timers act on them meanwhile. The last test reaches the window from a script interface instead,
 * through a "+" event name.
 */
#include "definitions/gui/FormXMLScript.h"
#include "definitions/gui/FormScriptEval.h"

#include "definitions/XMLReferenceObjectManagerObject.h"
#include "foundation/XMLBase.h"
#include "platform/ScriptedUiServices.h"
#include "shell/ApplicationContext.h"

#include "common/Fixtures.h"
#include "common/Printers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A script window of its own, with scripted dialogs.
class ScriptWindow : public testing::Test {
protected:
    ScriptWindow() { Window.show(); }

    // Looks a child up by type and object name. A miss is only recorded as a failure, since ASSERT
    // cannot be used in a function that returns a value; the caller then gets null.
    template <class T = QToolButton> T* Control(const char* name) {
        T* control = Window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QPlainTextEdit* Memo() { return Control<QPlainTextEdit>("Memo"); }
    QString Status() { return Control<QPlainTextEdit>("Status")->toPlainText(); }
    void Press(const char* name) { QTest::mouseClick(Control(name), Qt::LeftButton); }
    // Block numbers start at zero and script lines at one, hence the added 1.
    int CursorLine() { return Memo()->textCursor().blockNumber() + 1; }

    // Presses the button; at every stop of the run, while it lives, onStop gets the marked line.
    void PressStopping(const char* name, const std::function<void(int line)>& onStop) {
        // The timer ticks in the event loop that runs while the script is paused. Press returns
        // only when the run is over, and the timer then goes out of scope, so the captured
        // references stay valid. onStop has to resume or end the run, or the next tick reports the
        // same line again.
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (Window.Paused())
                onStop(CursorLine());
        });
        timer.start();
        Press(name);
    }

    // The order of these members matters: the window is built last and destroyed first, so the
    // scripted dialogs are in place for its whole life.
    TScriptedUiServices Dialogs;
    TUiServicesScope DialogsScope{Dialogs};
    TForm_XMLScript Window;
};

// The duration varies from run to run, so only its form is checked. The anchors reject a status
// with a second line of text after the time.
const QRegularExpression ExecutedText(QStringLiteral("^Executed in \\d+ ms$"));

} // namespace

TEST_F(ScriptWindow, ControlsLanguageAndLoad) {
    EXPECT_EQ(Window.windowTitle(), "Script Debugger Form");
    // Control itself records a failure for a missing button, so the loop needs no check.
    for (const char* name : {"ToolButton_Compile", "RunBtn", "ToolButton1", "EvaluateB", "ToolButton_Load"})
        Control(name);
    EXPECT_EQ(Control("ToolButton1")->text(), "Step");
    EXPECT_EQ(Control("ToolButton_Load")->text(), "Load (File)");
    auto* lang = Control<QComboBox>("LangCB");
    ASSERT_EQ(lang->count(), 1);
    EXPECT_EQ(lang->currentText(), "JScript");

    QTemporaryDir dir;
    const QString path = dir.filePath("loaded.js");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    WriteAll(file, "var loaded = 1;\n");
    // Closing flushes the text to disk before the window reads the file.
    file.close();
    // One answer is queued for two presses of the load button: the first takes it, and the second
    // finds none left and acts as a cancelled dialog.
    Dialogs.QueueFileName(true, path);
    Press("ToolButton_Load");
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    const TFileDialogRequest& request = Dialogs.Requests()[0].FileRequest;
    // Counted from one, the third filter entry is the JScript one, matching the only language in
    // the combo box.
    EXPECT_EQ(request.FilterIndex, 3);
    EXPECT_EQ(request.Filter, "PascalScript files (*.pas)|*.pas|C++Script files (*.cpp)|*.cpp|JScript files "
                              "(*.js)|*.js|BasicScript files (*.vb)|*.vb");
    EXPECT_TRUE(request.InitialDir.endsWith("/Samples"));
    EXPECT_EQ(Memo()->toPlainText(), "var loaded = 1;\n");
    // A cancelled dialog keeps the text.
    Press("ToolButton_Load");
    EXPECT_EQ(Memo()->toPlainText(), "var loaded = 1;\n");
}

TEST_F(ScriptWindow, AnEditAfterACompileShowsNotCompiledAndRunCompilesFirst) {
    Memo()->setPlainText("var a = 1;");
    // Index 6 shows a script that is not compiled and 5 a compiled one. The test sees 6, then 5
    // after the compile, 6 after the edit and 5 again after the run.
    EXPECT_EQ(Window.CompileImageIndex(), 6);
    Press("ToolButton_Compile");
    EXPECT_EQ(Status(), "Compiled OK, Running...");
    EXPECT_EQ(Window.CompileImageIndex(), 5);
    Memo()->appendPlainText("var edited = 2;");
    EXPECT_EQ(Window.CompileImageIndex(), 6);
    Press("RunBtn");
    EXPECT_EQ(Window.CompileImageIndex(), 5);
    EXPECT_TRUE(ExecutedText.match(Status()).hasMatch()) << Status().toStdString();
    // The sum 1 + 2 = 3 needs the appended line, so it proves that the run did not use the earlier
    // compile.
    EXPECT_EQ(Window.Script().Evaluate("a + edited").AsVariant(), Variant(3));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

// The two kinds of error are reported differently: a compile error goes to the status and moves
// the cursor without a dialog, while an exception at run time also brings up an error message.
TEST_F(ScriptWindow, CompileAndRunTimeErrors) {
    Memo()->setPlainText("var a = 1;\nvar b = = 2;");
    Press("RunBtn");
    EXPECT_EQ(Window.CompileImageIndex(), 6);
    EXPECT_FALSE(Window.Script().ErrorMsg().isEmpty());
    EXPECT_EQ(Status(), Window.Script().ErrorMsg());
    EXPECT_EQ(Window.Script().ErrorPos().section(':', 0, 0), "2");
    EXPECT_EQ(CursorLine(), 2);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());

    Memo()->setPlainText("var a = 1;\nthrow new Error('boom');");
    Press("RunBtn");
    EXPECT_EQ(Status(), "Exception in the program");
    ASSERT_EQ(Dialogs.Texts(TMsgDlgType::Error).size(), 1);
    EXPECT_TRUE(Dialogs.Texts(TMsgDlgType::Error)[0].contains("boom"));
    // After an exception the window must be out of its running state, with compiling possible
    // again.
    EXPECT_FALSE(Window.Running());
    EXPECT_TRUE(Control("ToolButton_Compile")->isEnabled());
}

TEST_F(ScriptWindow, StepStopsAtEachLineAndRunDropsTheRemainingStops) {
    Memo()->setPlainText("var a = 1;\nvar b = a + 1;\nvar c = b + 1;");
    QList<int> stops;
    // Stays true only if both buttons were disabled at every stop. It would also stay true without
    // a stop, which the check of the list rules out.
    bool refused = true;
    PressStopping("ToolButton1", [&](int line) {
        stops.append(line);
        refused = refused && !Control("ToolButton_Compile")->isEnabled() &&
                  !Control("ToolButton_Load")->isEnabled();
        Press("ToolButton1");
    });
    EXPECT_EQ(stops, QList<int>({1, 2, 3}));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(ExecutedText.match(Status()).hasMatch()) << Status().toStdString();
    // With a = 1 and b = 2, c becomes 3 only when the last line has run as well.
    EXPECT_EQ(Window.Script().Evaluate("c").AsVariant(), Variant(3));

    stops.clear();
    PressStopping("ToolButton1", [&](int line) {
        stops.append(line);
        Press("RunBtn");
    });
    EXPECT_EQ(stops, QList<int>({1}));
    EXPECT_TRUE(ExecutedText.match(Status()).hasMatch()) << Status().toStdString();
    EXPECT_TRUE(Control("ToolButton_Compile")->isEnabled());

    // Closing the window ends the pause and the remaining stops.
    stops.clear();
    PressStopping("ToolButton1", [&](int line) {
        stops.append(line);
        Window.close();
    });
    EXPECT_EQ(stops, QList<int>({1}));
    EXPECT_EQ(Window.Script().Evaluate("c").AsVariant(), Variant(3));
}

// The "while" that closes the do loop stands on a line of its own. A call put in front of it would
// tear the statement apart, so the script has to run unstepped and the status has to say so.
TEST_F(ScriptWindow, AScriptThatCannotBeInstrumentedRunsWithoutStops) {
    Memo()->setPlainText("var n = 0;\ndo {\n  n++;\n}\nwhile (n < 3);");
    QList<int> stops;
    PressStopping("ToolButton1", [&](int line) {
        stops.append(line);
        Press("ToolButton1");
    });
    EXPECT_TRUE(stops.isEmpty());
    EXPECT_EQ(Window.Script().Evaluate("n").AsVariant(), Variant(3));
    // The time is on the first status line and the note on the second, so the two are matched
    // separately.
    EXPECT_TRUE(ExecutedText.match(Status().section('\n', 0, 0)).hasMatch()) << Status().toStdString();
    EXPECT_EQ(Status().section('\n', 1), "The script cannot be stepped: it ran without stops");
}

TEST_F(ScriptWindow, ExpressionWindowEvaluatesWithTheScriptAndEscapeCloses) {
    Memo()->setPlainText("var answer = 42;");
    Press("RunBtn");
    QStringList results;
    // Evaluates a constant and a variable left by the run, then sends Escape from the given field.
    // The lambda must return void because it uses ASSERT.
    const auto evaluate = [&](QObject* escapeFrom) {
        TForm_ScriptEval* eval = Window.ScriptEval();
        ASSERT_NE(eval, nullptr);
        EXPECT_EQ(eval->windowTitle(), "Evaluate");
        for (const char* expression : {"1+2", "answer"}) {
            eval->ExpressionE()->setText(expression);
            QTest::keyClick(eval->ExpressionE(), Qt::Key_Return);
            results.append(eval->ResultM()->toPlainText());
        }
        QTest::keyClick(qobject_cast<QWidget*>(escapeFrom), Qt::Key_Escape);
    };
    for (const char* field : {"ResultM", "ExpressionE"}) {
        // Queued before the click, because the click does not return while the evaluation window
        // is open. Escape is tried from both fields, as each receives the key itself.
        QTimer::singleShot(0, [&, field] {
            evaluate(Window.ScriptEval()->findChild<QWidget*>(QString::fromLatin1(field)));
            // The window closes on Escape; a window still open fails the test instead of hanging it.
            if (Window.ScriptEval()->isVisible()) {
                results.append("still open");
                Window.ScriptEval()->close();
            }
        });
        Press("EvaluateB");
    }
    EXPECT_EQ(results, QStringList({"3", "42", "3", "42"}));
}

// "+" before an event name opens the registered script window on the view's script.
TEST(ScriptWindowRegistration, PlusPrefixOpensTheWindowAttachedToTheScript) {
    TApplicationContext context;
    TXMLBase document(nullptr);
    document.SetReadOnly(true);
    document.SetFileName(FixturesFolder() + "/scripts/ScriptWindow.xml");
    document.Load();
    const auto root = TXMLReferenceObjectManager::Create(&document, &document);
    auto* definition =
        root->FindOrCreateByPath<TXMLRefScriptObjectView>("Views/View[@ID=\"Changes\"]/Script", true);
    ASSERT_NE(definition, nullptr);
    TScriptInterface& script = *definition->ScriptInterface();
    TObject component;
    TObject control;

    // The plain event name runs the procedure without a window. The counter "changed" has to rise
    // by one with each of the three calls, with or without the prefix.
    script.CallProcedure(&component, "OnChanged", &control);
    EXPECT_EQ(script.Engine().Evaluate("changed").AsVariant(), Variant(1));
    TForm_XMLScript* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        window = window ? window : qobject_cast<TForm_XMLScript*>(w);
    EXPECT_EQ(window, nullptr);

    script.CallProcedure(&component, "+OnChanged", &control);
    EXPECT_EQ(script.Engine().Evaluate("changed").AsVariant(), Variant(2));
    // The pointer is still null from the first search, and the expression keeps the first match it
    // finds.
    for (QWidget* w : QApplication::topLevelWidgets())
        window = window ? window : qobject_cast<TForm_XMLScript*>(w);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Comparing addresses shows that the window works on the script's own engine and not on a
    // copy, so a compile in the window takes effect in the script.
    EXPECT_EQ(&window->Script(), &script.Engine());
    auto* memo = window->findChild<QPlainTextEdit*>("Memo");
    auto* status = window->findChild<QPlainTextEdit*>("Status");
    EXPECT_EQ(memo->toPlainText(), script.Engine().Lines());
    EXPECT_EQ(window->CompileImageIndex(), 5);

    // Collects each status text as it is set, so the first text of the call can be checked even if
    // later ones replace it.
    QStringList statuses;
    QObject::connect(status, &QPlainTextEdit::textChanged, [&] { statuses.append(status->toPlainText()); });
    script.CallProcedure(&component, "+OnChanged", &control);
    EXPECT_EQ(script.Engine().Evaluate("changed").AsVariant(), Variant(3));
    EXPECT_EQ(statuses.value(0), "Compiled");
    // A call that ended without an exception leaves the compile state, not an exception text.
    EXPECT_EQ(status->toPlainText(), "Compiled");

    // An edit in the window shows not compiled; "Run" compiles the edited text into the script.
    memo->appendPlainText("var edited = 1;");
    EXPECT_EQ(window->CompileImageIndex(), 6);
    QTest::mouseClick(window->findChild<QToolButton*>("RunBtn"), Qt::LeftButton);
    EXPECT_EQ(window->CompileImageIndex(), 5);
    EXPECT_TRUE(script.IsCompiled());
    EXPECT_EQ(script.Engine().Lines(), memo->toPlainText());
    EXPECT_EQ(script.Engine().Evaluate("edited").AsVariant(), Variant(1));
}

// The script window: edits, compiles, runs and steps through a definition script.
#pragma once

#include "definitions/XMLReferenceScriptInterface.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QEventLoop;
class QPlainTextEdit;
class QSyntaxHighlighter;
class QToolButton;
class TForm_ScriptEval;

// "Script Debugger Form": the script interface attaches a definition script to it and tells it about
// compiles and runs; without one it works on a script of its own. "Step" runs an instrumented copy of
// the text that calls the window before each statement; the window then marks the line and waits, with
// the event loop running, until "Run", "Step" or closing the window goes on.
class TForm_XMLScript : public QWidget, public TScriptDebugger {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_XMLScript)
public:
    // The name the language list gives JavaScript, the one language the engine runs.
    static const QString JScript;
    // The compile button's images: compiled and not compiled.
    static constexpr int CompiledImage = 5;
    static constexpr int NotCompiledImage = 6;

    explicit TForm_XMLScript(QWidget* parent = nullptr);
    ~TForm_XMLScript() override;

    void AttachScript(TScriptInterface& script) override;
    void ShowCompileResult(bool compiled) override;
    void MarkRunning() override;
    void MarkRunEnded() override;
    void MarkException() override;

    // Compiles the editor's text (through the attached script when there is one); the compiled state.
    bool Compile();
    // The attached script's compiled state and the window's own flag, else the flag.
    bool IsCompiled() const;
    void DisplayCompiledState();
    int CompileImageIndex() const { return FImageIndex; }
    bool Running() const { return FRunning || FOwnRun; }
    bool Paused() const { return FPaused; }
    // The engine the window works on: the attached script's, else its own.
    TScriptEngine& Script() const;
    // Created on the first "Evaluate".
    TForm_ScriptEval* ScriptEval() const { return FScriptEval; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    QToolButton* AddButton(const QString& name, const QString& caption);
    TScriptInterface* Attached() const;
    void ToolButton_CompileClick();
    void RunBtnClick(bool step);
    // Runs the instrumented copy; false when the copy does not compile and the script ran without stops.
    bool RunStepped();
    void EvaluateBClick();
    void ToolButton_LoadClick();
    void LangCBClick();
    void MemoChange();
    void fsScript1RunLine(int line);
    void ShowCompileError();
    void MarkPosition(int line, int column, bool wholeLine);
    void SetLines(const QString& text);
    void SetOwnRun(bool running);
    void EndPause();

    QComboBox* LangCB = nullptr;
    QToolButton* ToolButton_Compile = nullptr;
    QToolButton* RunBtn = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* EvaluateB = nullptr;
    QToolButton* ToolButton_Load = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QPlainTextEdit* Status = nullptr;
    QSyntaxHighlighter* FHighlighter = nullptr;

    std::unique_ptr<TScriptEngine> fsScript1;
    TObjectRef FAttached;
    bool FCompiled = false;
    bool FRunning = false;
    bool FOwnRun = false;
    bool FPaused = false;
    bool FStepping = false;
    bool FSettingLines = false;
    int FImageIndex = NotCompiledImage;
    QPointer<QEventLoop> FPauseLoop;
    TForm_ScriptEval* FScriptEval = nullptr;
};

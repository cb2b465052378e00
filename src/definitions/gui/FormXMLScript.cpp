/*
 * Lets a user edit, compile, run and step through a script, either an attached one or the window's
 * own. Script() chooses the engine for running and evaluating, while FCompiled tells whether the
 * editor's text still matches the last compile. A run started here goes through RunBtnClick; when
 * stepping, the engine calls fsScript1RunLine, which holds the script in a nested event loop until
 * EndPause quits it. Since events are handled during a pause, the window can be deleted in the
 * middle of a run, so the code after such points checks a QPointer to it first.
 */
#include "FormXMLScript.h"

#include "FormScriptEval.h"
#include "ScriptHighlighter.h"
#include "ScriptStepInstrumentation.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/gui/ControlDetails.h"
#include "platform/ProgramFile.h"
#include "platform/UiServices.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

T_DEFINE_CLASS(TForm_XMLScript, TScriptDebugger)

const QString TForm_XMLScript::JScript = QStringLiteral("JScript");

namespace {

// The order of these entries must match the language list in FilterIndexOf.
const QString OpenDialogFilter = QStringLiteral(
    "PascalScript files (*.pas)|*.pas|C++Script files (*.cpp)|*.cpp|JScript files (*.js)|*.js|BasicScript "
    "files (*.vb)|*.vb");

const QString SampleScript = QStringLiteral("// A sample script\n"
                                            "var total = 0;\n"
                                            "for (var i = 1; i <= 10; i++)\n"
                                            "    total += i;\n");

const QString ExceptionText = QStringLiteral("Exception in the program");
const QString NotSteppedText = QStringLiteral("The script cannot be stepped: it ran without stops");

// The open dialog's filter entry of each language.
int FilterIndexOf(const QString& language, int current) {
    const QStringList languages{"PascalScript", "C++Script", TForm_XMLScript::JScript, "BasicScript"};
    const int index = static_cast<int>(languages.indexOf(language));
    // Filter entries count from 1 and the list from 0: "JScript" is at index 2 and gives entry 3.
    // An unknown language keeps the current entry.
    return index < 0 ? current : index + 1;
}

QIcon CompileImage(const QStyle* style, int index) {
    return style->standardIcon(index == TForm_XMLScript::CompiledImage ? QStyle::SP_DialogApplyButton
                                                                       : QStyle::SP_BrowserReload);
}

} // namespace

TForm_XMLScript::TForm_XMLScript(QWidget* parent)
    : QWidget(parent, Qt::Window), fsScript1(std::make_unique<TScriptEngine>()) {
    setObjectName(QStringLiteral("Form_XMLScript"));
    setWindowTitle(QStringLiteral("Script Debugger Form"));
    resize(640, 480);
    CreateControls();
    SetLines(SampleScript);
}

TForm_XMLScript::~TForm_XMLScript() {
    // Stepping is switched off before the loop is told to quit, so that no further line starts a
    // new pause.
    FStepping = false;
    EndPause();
}

QToolButton* TForm_XMLScript::AddButton(const QString& name, const QString& caption) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

void TForm_XMLScript::CreateControls() {
    auto* toolBar = new QToolBar(this);
    toolBar->setGeometry(0, 0, 640, 30);
    toolBar->addWidget(new QLabel(QStringLiteral("Language:"), toolBar));
    LangCB = new QComboBox(toolBar);
    LangCB->setObjectName(QStringLiteral("LangCB"));
    LangCB->addItem(JScript);
    LangCB->setCurrentIndex(0);
    toolBar->addWidget(LangCB);
    ToolButton_Compile = AddButton(QStringLiteral("ToolButton_Compile"), QStringLiteral("Compile"));
    RunBtn = AddButton(QStringLiteral("RunBtn"), QStringLiteral("Run"));
    ToolButton1 = AddButton(QStringLiteral("ToolButton1"), QStringLiteral("Step"));
    EvaluateB = AddButton(QStringLiteral("EvaluateB"), QStringLiteral("Evaluate"));
    ToolButton_Load = AddButton(QStringLiteral("ToolButton_Load"), QStringLiteral("Load (File)"));
    for (QToolButton* button : {ToolButton_Compile, RunBtn, ToolButton1, EvaluateB, ToolButton_Load})
        toolBar->addWidget(button);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setGeometry(0, 30, 640, 350);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setFont(QFont(QStringLiteral("Monospace")));
    Status = new QPlainTextEdit(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setGeometry(0, 384, 640, 96);
    Status->setReadOnly(true);
    SetAnchors(toolBar, akLeft | akTop | akRight);
    SetAnchors(Memo, akLeft | akTop | akRight | akBottom);
    SetAnchors(Status, akLeft | akRight | akBottom);
    FollowAnchors(this);

    connect(ToolButton_Compile, &QToolButton::clicked, this, Guarded([this] { ToolButton_CompileClick(); }));
    connect(RunBtn, &QToolButton::clicked, this, Guarded([this] { RunBtnClick(false); }));
    connect(ToolButton1, &QToolButton::clicked, this, Guarded([this] { RunBtnClick(true); }));
    connect(EvaluateB, &QToolButton::clicked, this, Guarded([this] { EvaluateBClick(); }));
    connect(ToolButton_Load, &QToolButton::clicked, this, Guarded([this] { ToolButton_LoadClick(); }));
    connect(LangCB, &QComboBox::activated, this, Guarded([this] { LangCBClick(); }));
    connect(Memo, &QPlainTextEdit::textChanged, this, Guarded([this] { MemoChange(); }));
    // Setting the index in code does not emit activated, so the first highlighter is made by this
    // call. It needs LangCB and Memo to exist already.
    LangCBClick();
}

TScriptInterface* TForm_XMLScript::Attached() const {
    // The static cast relies on AttachScript being the one place that sets FAttached, from a
    // TScriptInterface.
    return static_cast<TScriptInterface*>(FAttached.Get());
}

TScriptEngine& TForm_XMLScript::Script() const {
    const TScriptInterface* attached = Attached();
    return attached ? attached->Engine() : *fsScript1;
}

void TForm_XMLScript::AttachScript(TScriptInterface& script) {
    FAttached = TObjectRef(&script);
    // SetLines keeps MemoChange from treating the new text as an edit. The flag set next says only
    // that the editor matches the script; IsCompiled also asks the script itself.
    SetLines(script.Engine().Lines());
    FCompiled = true;
    show();
}

void TForm_XMLScript::ShowCompileResult(bool compiled) {
    if (compiled)
        Status->setPlainText(QStringLiteral("Compiled"));
    else
        ShowCompileError();
    DisplayCompiledState();
}

void TForm_XMLScript::MarkRunning() {
    FRunning = true;
}

void TForm_XMLScript::MarkRunEnded() {
    FRunning = false;
}

void TForm_XMLScript::MarkException() {
    FRunning = false;
    Status->setPlainText(ExceptionText);
}

bool TForm_XMLScript::Compile() {
    if (TScriptInterface* attached = Attached()) {
        // An attached script compiles through its interface and not directly on its engine, so the
        // interface's own compiled state, which IsCompiled reads, is involved too.
        FCompiled = attached->CompileText(Memo->toPlainText());
    } else {
        fsScript1->Clear();
        fsScript1->SetLines(Memo->toPlainText());
        FCompiled = fsScript1->Compile();
    }
    if (IsCompiled()) {
        Status->setPlainText(QStringLiteral("Compiled OK, Running..."));
    } else {
        Memo->setFocus();
        ShowCompileError();
    }
    DisplayCompiledState();
    return IsCompiled();
}

bool TForm_XMLScript::IsCompiled() const {
    const TScriptInterface* attached = Attached();
    // With a script attached both must hold. After an edit the script may still be compiled from
    // the old text, but FCompiled is false, so the next run compiles again.
    return attached ? attached->IsCompiled() && FCompiled : FCompiled;
}

void TForm_XMLScript::DisplayCompiledState() {
    FImageIndex = IsCompiled() ? CompiledImage : NotCompiledImage;
    ToolButton_Compile->setIcon(CompileImage(style(), FImageIndex));
    ToolButton_Compile->setProperty("ImageIndex", FImageIndex);
}

void TForm_XMLScript::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    DisplayCompiledState();
}

void TForm_XMLScript::closeEvent(QCloseEvent* event) {
    // A closed window does not stop the run again.
    FStepping = false;
    EndPause();
    QWidget::closeEvent(event);
}

void TForm_XMLScript::ToolButton_CompileClick() {
    if (!Running())
        Compile();
}

void TForm_XMLScript::RunBtnClick(bool step) {
    // During a run the two buttons only resume it. "Run" clears FStepping, so the remaining lines
    // pass without a stop; "Step" leaves it set, so the next line reported stops again.
    if (Running()) {
        if (!step)
            FStepping = false;
        EndPause();
        return;
    }
    if (!IsCompiled() && !Compile())
        return;
    QElapsedTimer timer;
    timer.start();
    // Lets the window paint the new status before the script keeps this thread busy.
    QCoreApplication::processEvents();
    const QPointer<TForm_XMLScript> self(this);
    FStepping = step;
    SetOwnRun(true);
    bool withoutStops = false;
    {
        // Whatever happens, the run is over and the status tells of an exception until the end is known.
        const auto over = qScopeGuard([&] {
            // The window may have been deleted during the run, and its members must not be touched
            // then.
            if (!self)
                return;
            SetOwnRun(false);
            Status->setPlainText(ExceptionText);
        });
        if (step)
            withoutStops = !RunStepped();
        else
            Script().Execute();
    }
    if (!self)
        return;
    // Reached only when no exception left the block above; it replaces the exception text the
    // scope guard has just set. The time of a stepped run includes its pauses.
    Status->setPlainText("Executed in " + QString::number(timer.elapsed()) + " ms");
    if (withoutStops)
        Status->appendPlainText(NotSteppedText);
}

bool TForm_XMLScript::RunStepped() {
    const QPointer<TForm_XMLScript> self(this);
    // Only the copy carries the calls to the line hook; the script's own lines stay as they are.
    const QString copy = InstrumentForStepping(Script().Lines(), TScriptEngine::RunLineHookName());
    // The hook holds a QPointer and not a plain this, so a line reported after the window is gone
    // does nothing.
    if (Script().ExecuteStepped(copy, [self](int line) {
            if (self)
                self->fsScript1RunLine(line);
        }))
        return true;
    Script().Execute();
    return false;
}

void TForm_XMLScript::SetOwnRun(bool running) {
    // FOwnRun covers runs started by this window's buttons and FRunning those reported through
    // MarkRunning; Running() is true for either.
    FOwnRun = running;
    if (!running) {
        FStepping = false;
        FPaused = false;
    }
    // Compile and Load would replace the script or its text during the run. Run and Step stay
    // enabled because they end a pause.
    ToolButton_Compile->setEnabled(!running);
    ToolButton_Load->setEnabled(!running);
}

void TForm_XMLScript::fsScript1RunLine(int line) {
    // Once "Run" or closing the window has cleared the flag, the instrumented copy still reports
    // its lines, and they return here at once.
    if (!FStepping)
        return;
    // The window must be visible and take clicks during the pause, as its buttons are the way to
    // go on.
    setEnabled(true);
    show();
    activateWindow();
    MarkPosition(line, 1, true);
    FPaused = true;
    QEventLoop loop;
    // The loop lives on the stack. FPauseLoop is a QPointer and becomes null when this method
    // returns, so EndPause outside a pause finds nothing to quit.
    FPauseLoop = &loop;
    const QPointer<TForm_XMLScript> self(this);
    // The script waits inside this call, while clicks and repaints are still handled.
    loop.exec();
    if (!self)
        return;
    // A loop ended from outside (the program quits) drops the remaining stops.
    if (FPaused)
        FStepping = false;
    FPaused = false;
}

void TForm_XMLScript::EndPause() {
    // This must come before quit: fsScript1RunLine takes a flag that is still set after the loop
    // as a sign that the loop was ended from outside.
    FPaused = false;
    if (FPauseLoop)
        FPauseLoop->quit();
}

void TForm_XMLScript::EvaluateBClick() {
    // The dialog is made once and kept, so its last expression is still there the next time. As a
    // child of this window it is deleted with it.
    if (!FScriptEval)
        FScriptEval = new TForm_ScriptEval(this);
    FScriptEval->exec();
}

void TForm_XMLScript::ToolButton_LoadClick() {
    if (Running())
        return;
    TFileDialogRequest request;
    request.Filter = OpenDialogFilter;
    request.FilterIndex = FilterIndexOf(LangCB->currentText(), request.FilterIndex);
    request.InitialDir = QDir(ProgramFolder()).filePath(QStringLiteral("Samples"));
    QString fileName;
    if (!TUiServices::Instance().OpenFileDialog(request, fileName))
        return;
    QFile file(fileName);
    // The text is read as UTF-8 and set without SetLines, so MemoChange sees an edit and the
    // script counts as not compiled. A file that does not open leaves the editor unchanged.
    if (file.open(QIODevice::ReadOnly))
        Memo->setPlainText(QString::fromUtf8(file.readAll()));
}

void TForm_XMLScript::LangCBClick() {
    // The old highlighter goes first, so that two never format the same document. The pointer is
    // cleared because a language other than JScript gets none.
    delete FHighlighter;
    FHighlighter = nullptr;
    if (LangCB->currentText() == JScript)
        FHighlighter = new TJavaScriptHighlighter(Memo->document());
    Memo->setFocus();
}

void TForm_XMLScript::MemoChange() {
    // Text set through SetLines is no edit by the user and must not clear the compiled flag.
    if (FSettingLines || Running())
        return;
    FCompiled = false;
    DisplayCompiledState();
}

void TForm_XMLScript::SetLines(const QString& text) {
    FSettingLines = true;
    // The scope guard resets the flag even when setting the text throws; a flag left set would
    // make MemoChange ignore later edits.
    const auto done = qScopeGuard([this] { FSettingLines = false; });
    Memo->setPlainText(text);
}

void TForm_XMLScript::ShowCompileError() {
    const TScriptEngine& script = Script();
    Status->setPlainText(script.ErrorMsg());
    const QString position = script.ErrorPos();
    MarkPosition(position.section(':', 0, 0).toInt(), position.section(':', 1, 1).toInt(), false);
}

void TForm_XMLScript::MarkPosition(int line, int column, bool wholeLine) {
    const QTextBlock block = Memo->document()->findBlockByNumber(std::max(line, 1) - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    if (wholeLine)
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                            std::clamp(column - 1, 0, static_cast<int>(block.length()) - 1));
    Memo->setTextCursor(cursor);
    Memo->ensureCursorVisible();
}

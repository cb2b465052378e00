/*
 * Shows a small dialog that evaluates an expression in the engine of the script window owning it.
 * An event filter on both fields catches the keys: Enter in the expression field leads to
 * ExpressionEKeyPress, which asks the owner for its current engine and writes the result as text.
 * The dialog keeps no script of its own, so it depends on its owner being a TForm_XMLScript.
 */
#include "FormScriptEval.h"

#include "FormXMLScript.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/gui/ControlDetails.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The result as text: an object by its class, anything else as its variant text.
QString ResultText(const TScriptValue& value) {
    // Objects are handled before the variant conversion; a null object has no class to ask and
    // shows as "nil".
    if (value.IsObject())
        return value.AsObject() ? value.AsObject()->ClassName() : QStringLiteral("nil");
    return VarToStr(value.AsVariant());
}

} // namespace

TForm_ScriptEval::TForm_ScriptEval(QWidget* owner)
    : QDialog(owner), FOwner(owner), FExpressionE(new QLineEdit(this)), FResultM(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("Form_ScriptEval"));
    setWindowTitle(QStringLiteral("Evaluate"));
    resize(360, 240);
    auto* expressionLabel = new QLabel(QStringLiteral("Expression"), this);
    expressionLabel->setGeometry(8, 4, 200, 16);
    FExpressionE->setObjectName(QStringLiteral("ExpressionE"));
    FExpressionE->setGeometry(8, 22, 344, 22);
    auto* resultLabel = new QLabel(QStringLiteral("Result"), this);
    resultLabel->setGeometry(8, 50, 200, 16);
    FResultM->setObjectName(QStringLiteral("ResultM"));
    // The sizes leave a margin of 8 in the 360 by 240 window: 8 + 344 + 8 = 360 and 68 + 164 + 8 =
    // 240. Change them together.
    FResultM->setGeometry(8, 68, 344, 164);
    FResultM->setReadOnly(true);
    SetAnchors(FExpressionE, akLeft | akTop | akRight);
    SetAnchors(FResultM, akLeft | akTop | akRight | akBottom);
    FollowAnchors(this);
    FExpressionE->installEventFilter(this);
    FResultM->installEventFilter(this);
}

void TForm_ScriptEval::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog may be shown again with its old expression, which is selected so that typing
    // replaces it.
    FExpressionE->selectAll();
    FExpressionE->setFocus();
    FResultM->clear();
}

bool TForm_ScriptEval::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // The cast relies on the KeyPress check above.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (watched == FExpressionE && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        GuardedCall([this] { ExpressionEKeyPress(); });
        // Returning true ends the key's way here, so Enter does not reach the dialog's own key
        // handling.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_ScriptEval::ExpressionEKeyPress() {
    const auto* scriptWindow = qobject_cast<TForm_XMLScript*>(FOwner);
    if (!scriptWindow)
        return;
    // The engine is fetched anew for each evaluation, because another script may have been
    // attached since the last one.
    FResultM->setPlainText(ResultText(scriptWindow->Script().Evaluate(FExpressionE->text())));
    FExpressionE->selectAll();
}

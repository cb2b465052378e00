#include "Form.h"

#include "platform/UiServices.h"
#include "platform/gui/QtUiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QWindow>

namespace {

// The application's window, over which parentless dialogs show.
QPointer<QWidget>& ApplicationWindow() {
    static QPointer<QWidget> window;
    return window;
}

QList<TForm*>& Forms() {
    static QList<TForm*> forms;
    return forms;
}

QWidget* OwnerWidget(QObject* owner) {
    auto* widget = qobject_cast<QWidget*>(owner);
    return widget ? widget->window() : nullptr;
}

bool IsReturnKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Controls that use Return themselves: push buttons click, multi-line editors break the line. A read-only
// text only shows it, and a check box or radio button is toggled by Space, not Return.
bool TakesReturn(const QObject* control) {
    if (const auto* text = qobject_cast<const QTextEdit*>(control))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(control))
        return !text->isReadOnly();
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control))
        return false;
    return qobject_cast<const QAbstractButton*>(control);
}

// A form's name as its designer gives it: the class name without its leading "T".
QString DesignName(const QString& className) {
    return className.startsWith(u'T') ? className.mid(1) : className;
}

} // namespace

TForm::TForm(QObject* owner) : QDialog(OwnerWidget(owner)), FOwner(owner) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Forms().append(this);
}

void TForm::SetOwner(QObject* owner) {
    FOwner = owner;
    setParent(OwnerWidget(owner), windowFlags());
}

TForm::~TForm() {
    Forms().removeAll(this);
}

int TForm::ShowModal() {
    if (!isVisible())
        OfferNoMinMaxButtons(*this);
    return exec();
}

void TForm::SetModalResult(int modalResult) {
    if (modalResult != 0)
        done(modalResult);
}

void TForm::SetButtonModalResult(QPushButton* button, int modalResult) {
    connect(button, &QPushButton::clicked, this, [this, modalResult] { SetModalResult(modalResult); });
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    FBorderStyle = style;
    setWindowFlag(Qt::FramelessWindowHint, style == TFormBorderStyle::bsNone);
}

void TForm::MakeApplicationWindow() {
    FApplicationWindow = true;
    ApplicationWindow() = this;
    setParent(nullptr);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
}

void TForm::reject() {
    done(mrCancel);
}

QList<TForm*> TForm::ScreenForms() {
    return Forms();
}

bool TForm::event(QEvent* event) {
    if (event->type() == QEvent::Show && objectName().isEmpty())
        setObjectName(DesignName(ClassType().ClassName()));
    if (event->type() == QEvent::Show && !FApplicationWindow) {
        qApp->installEventFilter(this);
        ShowOverApplicationWindow();
    }
    if (event->type() == QEvent::Hide && !FApplicationWindow)
        qApp->removeEventFilter(this);
    if (event->type() == QEvent::WindowActivate) {
        Forms().removeAll(this);
        Forms().prepend(this);
    }
    return QDialog::event(event);
}

// A dialog without a parent window still belongs to the application's window (transient for it), so the
// window manager keeps it above that window and out of the task bar. No ownership is implied.
void TForm::ShowOverApplicationWindow() {
    QWidget* application = ApplicationWindow();
    if (parentWidget() || !application || application == this || !windowHandle() ||
        !application->windowHandle())
        return;
    windowHandle()->setTransientParent(application->windowHandle());
}

QPushButton* TForm::DefaultButton() const {
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisible() && button->window() == this)
            return button;
    return nullptr;
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != this && !FApplicationWindow) {
        // Only the first receiver: a key event travels on to the parents of the focused control.
        auto* control = qobject_cast<QWidget*>(watched);
        if (control && control == focusWidget() && control->window() == this &&
            DialogKey(watched, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Escape cancels before the control sees it. Return first goes to the control, which commits what was
// typed, then clicks the default button.
bool TForm::DialogKey(QObject* watched, const QKeyEvent* event) {
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (event->key() == Qt::Key_Escape) {
        if (!FCancelButton)
            return false;
        if (FCancelButton->isEnabled())
            FCancelButton->click();
        return true;
    }
    if (!IsReturnKey(event->key()) || TakesReturn(watched))
        return false;
    QPointer<QPushButton> button = DefaultButton();
    if (!button)
        return false;
    QMetaObject::invokeMethod(
        this,
        [button] {
            if (button && button->isEnabled() && button->isVisible())
                button->click();
        },
        Qt::QueuedConnection);
    return false;
}

void TForm::keyPressEvent(QKeyEvent* event) {
    if (FApplicationWindow) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The event filter has queued the default button's click.
    if (IsReturnKey(event->key()))
        return;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (FCancelButton && FCancelButton->isEnabled())
            FCancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

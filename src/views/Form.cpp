#include "Form.h"

#include "platform/UiServices.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

QList<TForm*>& Forms() {
    static QList<TForm*> forms;
    return forms;
}

QWidget* OwnerWidget(QObject* owner) {
    auto* widget = qobject_cast<QWidget*>(owner);
    return widget ? widget->window() : nullptr;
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

void TForm::reject() {
    done(mrCancel);
}

QList<TForm*> TForm::ScreenForms() {
    return Forms();
}

bool TForm::event(QEvent* event) {
    if (event->type() == QEvent::Show && objectName().isEmpty())
        setObjectName(DesignName(ClassType().ClassName()));
    if (event->type() == QEvent::WindowActivate) {
        Forms().removeAll(this);
        Forms().prepend(this);
    }
    return QDialog::event(event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (FCancelButton && FCancelButton->isEnabled())
            FCancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

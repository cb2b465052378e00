/*
 * Colours controls through their palettes and turns a control's focus and key events into optional
 * callbacks. TControlEvents watches the control as an event filter; only a key press can be
 * withheld from it, while the other events go on after their callback.
 */
#include "FieldFrameControls.h"

#include "foundation/ExceptionGuard.h"

#include <QKeyEvent>
#include <QWidget>

const QColor& ErrorTextColour() {
    static const QColor colour(Qt::red);
    return colour;
}

const QColor& NoteTextColour() {
    static const QColor colour(Qt::blue);
    return colour;
}

const QColor& WarningTextColour() {
    static const QColor colour(255, 128, 0);
    return colour;
}

const QColor& WindowTextColour() {
    static const QColor colour(Qt::black);
    return colour;
}

const QColor& GrayTextColour() {
    static const QColor colour(109, 109, 109);
    return colour;
}

void SetTextColour(QWidget* control, const QColor& colour) {
    QPalette palette = control->palette();
    // Labels draw with WindowText and entry fields with Text, so both are set; TextColour reads
    // back the first.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    control->setPalette(palette);
}

QColor TextColour(const QWidget* control) {
    return control->palette().color(QPalette::WindowText);
}

void SetReadOnlyColour(QWidget* control, bool readOnly) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, readOnly ? palette.color(QPalette::Button) : QColor(Qt::white));
    control->setPalette(palette);
    // The state is kept as a property because the colour alone may not reveal it; a control never
    // marked reads as false.
    control->setProperty("readOnlyColour", readOnly);
}

bool HasReadOnlyColour(const QWidget* control) {
    return control->property("readOnlyColour").toBool();
}

TControlEvents::TControlEvents(QWidget* control) {
    control->installEventFilter(this);
}

bool TControlEvents::KeyPressed(QKeyEvent* event) {
    // Set only after a handler has returned, so one that throws leaves the key unconsumed.
    bool consumed = false;
    GuardedCall([&] {
        if (OnKeyDown && OnKeyDown(event)) {
            consumed = true;
            return;
        }
        // Reached only when OnKeyDown did not consume the key. Keys without text, such as the
        // arrows, never get to OnKeyPress.
        consumed = !event->text().isEmpty() && OnKeyPress && OnKeyPress(event);
    });
    return consumed;
}

bool TControlEvents::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (OnEnter)
            GuardedCall([this] { OnEnter(); });
        break;
    case QEvent::FocusOut:
        if (OnExit)
            GuardedCall([this] { OnExit(); });
        break;
    case QEvent::KeyPress:
        // Returning true stops the key before the control handles it.
        if (KeyPressed(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::KeyRelease:
        if (OnKeyUp)
            GuardedCall([&] { OnKeyUp(static_cast<QKeyEvent*>(event)); });
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

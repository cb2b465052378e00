// What the field editor frames share about their controls: text colours, the read-only look and the
// enter, exit and key events of a control.
#pragma once

#include <QColor>
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// The colours the frames show their state in.
const QColor& ErrorTextColour();
const QColor& WindowTextColour();
const QColor& GrayTextColour();
// Notes and hints: blue; warnings: orange (255, 128, 0).
const QColor& NoteTextColour();
const QColor& WarningTextColour();

// The control's text colour (labels and edits alike).
void SetTextColour(QWidget* control, const QColor& colour);
// The text colour of the control: the one set, else the palette's.
QColor TextColour(const QWidget* control);
// The button-face background of a read-only edit, else the window background.
void SetReadOnlyColour(QWidget* control, bool readOnly);
bool HasReadOnlyColour(const QWidget* control);

// Calls its handlers when its control gains or loses the focus or a key goes down, is typed or goes up.
// A key handler that answers true consumes the key. Every handler runs guarded. The frame owns it as a
// member, so that it is gone before the frame's controls are destroyed (which takes their focus).
class TControlEvents : public QObject {
public:
    explicit TControlEvents(QWidget* control);

    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<bool(QKeyEvent* event)> OnKeyDown;
    std::function<bool(QKeyEvent* event)> OnKeyPress;
    std::function<void(QKeyEvent* event)> OnKeyUp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeyPressed(QKeyEvent* event);
};

// Making the named, absolutely placed controls of the program's dialogs.
#pragma once

#include "ScreenScale.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

// A control with its name, at the design bounds scaled to the screen.
template <class W> W* MakeControl(QWidget* parent, const QString& name, const QRect& designBounds) {
    auto* control = new W(parent);
    control->setObjectName(name);
    control->setGeometry(ScaleValue(designBounds.x()), ScaleValue(designBounds.y()),
                         ScaleValue(designBounds.width()), ScaleValue(designBounds.height()));
    return control;
}

// A check box with its name and caption, at the design bounds scaled to the screen.
QCheckBox* MakeCheckBox(QWidget* parent, const QString& name, const QString& caption, const QRect& bounds);
// A push button with its name and caption, at the design bounds scaled to the screen.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& bounds);

// A label with its name and text, sized to the text, at the design position scaled to the screen.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top);
// The label's new text, the label sized to it.
void SetLabelText(QLabel* label, const QString& text);

// A one-line label that shows a text too long for its width elided in the middle, with the whole text as
// its tooltip. Its text stays whole (text() and copies give all of it); it asks for no width of its own.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    // Sets the text; use it rather than setText, which leaves the tooltip as it was.
    void SetText(const QString& text);
    // The text as painted at the current width.
    QString ShownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateToolTip();
};

/*
 * Builds dialog controls from design coordinates and provides a label that shortens its text to
 * fit. The label leaves the full text in QLabel and works out the short form anew for each paint,
 * while the tooltip is refreshed when the text, size or font changes.
 */
#include "DialogControls.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

QCheckBox* MakeCheckBox(QWidget* parent, const QString& name, const QString& caption, const QRect& bounds) {
    auto* box = MakeControl<QCheckBox>(parent, name, bounds);
    box->setText(caption);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& bounds) {
    auto* button = MakeControl<QPushButton>(parent, name, bounds);
    button->setText(caption);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(ScaleValue(left), ScaleValue(top));
    label->adjustSize();
    return label;
}

void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(false);
}

QString TElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize TElidedLabel::minimumSizeHint() const {
    // Zero width lets a layout shrink the label below its text, which QLabel's own hint would
    // prevent.
    return {0, QLabel::minimumSizeHint().height()};
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // QLabel's painting is replaced entirely, so the disabled colour has to be picked here.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, ShownText());
}

void TElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void TElidedLabel::SetText(const QString& text) {
    setText(text);
    UpdateToolTip();
}

void TElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font changes the text's width without any resize event.
    if (event->type() == QEvent::FontChange)
        UpdateToolTip();
}

void TElidedLabel::UpdateToolTip() {
    // An empty string removes the tooltip when nothing is cut.
    setToolTip(ShownText() == text() ? QString() : text());
}

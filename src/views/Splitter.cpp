/*
 * Resizes the control before a splitter bar while the user drags the bar. A press records the
 * mouse position and the control's size; each move derives the new size from these two and places
 * the parent's aligned controls again. The bar's own alignment decides between width and height.
 */
#include "Splitter.h"

#include "AlignControls.h"
#include "ScreenScale.h"
#include "foundation/gui/ControlDetails.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr int kSplitterHeight = 3;
// The smallest height (width) a drag leaves the control before the splitter.
constexpr int kMinControlHeight = 30;
constexpr int kMinControlWidth = 10;

} // namespace

TSplitter::TSplitter(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setCursor(Qt::SplitVCursor);
    resize(width(), ScaleValue(kSplitterHeight));
}

TSplitter* TSplitter::CreateVertical(QWidget* parent) {
    auto* splitter = new TSplitter(parent);
    splitter->setCursor(Qt::SplitHCursor);
    splitter->resize(ScaleValue(kSplitterHeight), splitter->height());
    SetAlign(splitter, TAlign::alLeft);
    return splitter;
}

bool TSplitter::IsVertical() const {
    return GetAlign(this) == TAlign::alLeft;
}

QWidget* TSplitter::ControlBefore() const {
    const TAlign align = IsVertical() ? TAlign::alLeft : TAlign::alTop;
    QWidget* before = nullptr;
    // Keeps the last visible match met before the splitter, so the nearest one wins.
    for (QWidget* control : ChildControls(parentWidget())) {
        if (control == this)
            return before;
        if (GetAlign(control) == align && !control->isHidden())
            before = control;
    }
    return nullptr;
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    const QWidget* before = ControlBefore();
    // Screen coordinates, because the bar itself moves as the control before it is resized.
    const QPoint global = event->globalPosition().toPoint();
    FPressPosition = IsVertical() ? global.x() : global.y();
    FStartSize = before ? (IsVertical() ? before->width() : before->height()) : 0;
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    QWidget* before = ControlBefore();
    if (!before || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint global = event->globalPosition().toPoint();
    // Pressed at y 200 with a height of 100, a move to 230 gives 130; a move to 120 gives 20,
    // which the minimum raises to 30 at factor 1.
    const int size = FStartSize + (IsVertical() ? global.x() : global.y()) - FPressPosition;
    if (IsVertical())
        before->resize(std::max(ScaleValue(kMinControlWidth), size), before->height());
    else
        before->resize(before->width(), std::max(ScaleValue(kMinControlHeight), size));
    AlignChildControls(parentWidget());
}

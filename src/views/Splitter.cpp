#include "Splitter.h"

#include "AlignControls.h"
#include "ScreenScale.h"
#include "foundation/gui/ControlDetails.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr int kSplitterHeight = 3;
// The smallest height a drag leaves the control above.
constexpr int kMinControlHeight = 30;

} // namespace

TSplitter::TSplitter(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setCursor(Qt::SplitVCursor);
    resize(width(), ScaleValue(kSplitterHeight));
}

QWidget* TSplitter::ControlAbove() const {
    QWidget* above = nullptr;
    for (QWidget* control : ChildControls(parentWidget())) {
        if (control == this)
            return above;
        if (GetAlign(control) == TAlign::alTop && !control->isHidden())
            above = control;
    }
    return nullptr;
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    const QWidget* above = ControlAbove();
    FPressY = event->globalPosition().toPoint().y();
    FStartHeight = above ? above->height() : 0;
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    QWidget* above = ControlAbove();
    if (!above || !(event->buttons() & Qt::LeftButton))
        return;
    const int height = FStartHeight + event->globalPosition().toPoint().y() - FPressY;
    above->resize(above->width(), std::max(ScaleValue(kMinControlHeight), height));
    AlignChildControls(parentWidget());
}

#include "AlignControls.h"

#include "foundation/gui/ControlDetails.h"

#include <QEvent>
#include <QRect>
#include <QWidget>

namespace {

const char* const kAlignProperty = "align";
const char* const kAlignerProperty = "alignFollowed";

// Places the aligned children again after each resize of the watched parent.
class TAligner : public QObject {
public:
    explicit TAligner(QWidget* parent) : QObject(parent) { parent->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == parent())
            AlignChildControls(static_cast<QWidget*>(watched));
        return false;
    }
};

void Place(QWidget* child, TAlign align, QRect& area) {
    switch (align) {
    case TAlign::alTop:
        child->setGeometry(area.x(), area.y(), area.width(), child->height());
        area.setTop(area.y() + child->height());
        break;
    case TAlign::alBottom:
        child->setGeometry(area.x(), area.y() + area.height() - child->height(), area.width(),
                           child->height());
        area.setHeight(area.height() - child->height());
        break;
    case TAlign::alLeft:
        child->setGeometry(area.x(), area.y(), child->width(), area.height());
        area.setLeft(area.x() + child->width());
        break;
    case TAlign::alRight:
        child->setGeometry(area.x() + area.width() - child->width(), area.y(), child->width(), area.height());
        area.setWidth(area.width() - child->width());
        break;
    case TAlign::alClient:
        child->setGeometry(area);
        break;
    case TAlign::alNone:
        break;
    }
}

} // namespace

TAlign GetAlign(const QWidget* control) {
    const QVariant value = control->property(kAlignProperty);
    return value.isValid() ? TAlign(value.toInt()) : TAlign::alNone;
}

void SetAlign(QWidget* control, TAlign align) {
    control->setProperty(kAlignProperty, int(align));
    QWidget* parent = control->parentWidget();
    if (!parent || control->isWindow())
        return;
    if (!parent->property(kAlignerProperty).toBool()) {
        parent->setProperty(kAlignerProperty, true);
        new TAligner(parent);
    }
    AlignChildControls(parent);
}

void AlignChildControls(QWidget* parent) {
    QRect area = parent->contentsRect();
    const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight,
                            TAlign::alClient};
    const QList<QWidget*> children = ChildControls(parent);
    for (const TAlign align : order)
        for (QWidget* child : children)
            if (GetAlign(child) == align && !child->isHidden())
                Place(child, align, area);
}

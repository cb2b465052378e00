#include "AlignControls.h"

#include "ScreenScale.h"
#include "foundation/gui/ControlDetails.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace {

const char* const kAlignProperty = "align";
const char* const kAlignerProperty = "alignFollowed";

// Places the aligned children of its parent again whenever the parent is resized, an aligned child is
// shown, hidden or resized, or an aligned child moves to another parent (which then follows it).
class TAligner : public QObject {
public:
    explicit TAligner(QWidget* parent) : QObject(parent) { parent->installEventFilter(this); }

    void Follow(QWidget* child) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* parent = static_cast<QWidget*>(this->parent());
        if (watched == parent) {
            if (event->type() == QEvent::Resize)
                Realign(parent);
            return false;
        }
        auto* child = qobject_cast<QWidget*>(watched);
        if (!child)
            return false;
        switch (event->type()) {
        case QEvent::ParentChange:
            child->removeEventFilter(this);
            if (GetAlign(child) != TAlign::alNone && child->parentWidget() != parent)
                SetAlign(child, GetAlign(child));
            Realign(parent);
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Resize:
            if (child->parentWidget() == parent && GetAlign(child) != TAlign::alNone)
                Realign(parent);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Realign(QWidget* parent) {
        if (FPlacing)
            return;
        FPlacing = true;
        AlignChildControls(parent);
        FPlacing = false;
    }

    bool FPlacing = false;
};

TAligner* AlignerOf(QWidget* parent) {
    if (auto* aligner = dynamic_cast<TAligner*>(parent->property(kAlignerProperty).value<QObject*>()))
        return aligner;
    auto* aligner = new TAligner(parent);
    parent->setProperty(kAlignerProperty, QVariant::fromValue<QObject*>(aligner));
    return aligner;
}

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

// Room a push button's frame and padding take beside its caption.
constexpr int kPushButtonPadding = 12;

// The width the button's caption needs at its font, frame and indicator included. A push button's size
// hint has a style minimum that a short caption does not need.
int TextWidth(const QAbstractButton* button) {
    const int hint = button->sizeHint().width();
    if (!qobject_cast<const QPushButton*>(button) || !button->icon().isNull())
        return hint;
    const QString caption = QString(button->text()).remove(u'&');
    return std::min(hint, button->fontMetrics().horizontalAdvance(caption) + ScaleValue(kPushButtonPadding));
}

bool SharesRow(const QWidget* a, const QWidget* b) {
    return a->y() < b->y() + b->height() && b->y() < a->y() + a->height();
}

bool GrowsLeft(const QWidget* control) {
    const TAnchors anchors = GetAnchors(control);
    return anchors.testFlag(akRight) && !anchors.testFlag(akLeft);
}

// Moves the siblings of the control in its row that lie beyond its old edge by the growth.
void MoveRowBeyond(const QWidget* control, int oldEdge, int delta, bool rightwards) {
    for (QWidget* sibling : ChildControls(control->parentWidget())) {
        // The controls of the other end of the row stay with their edge.
        if (sibling == control || !SharesRow(sibling, control) || GetAlign(sibling) != TAlign::alNone ||
            GrowsLeft(sibling) == rightwards)
            continue;
        if (rightwards && sibling->x() >= oldEdge)
            sibling->move(sibling->x() + delta, sibling->y());
        else if (!rightwards && sibling->x() + sibling->width() <= oldEdge)
            sibling->move(sibling->x() - delta, sibling->y());
    }
}

// A hidden button takes no room in its row: it grows, and the controls beside it stay where they are.
void Widen(QAbstractButton* button) {
    const int delta = TextWidth(button) - button->width();
    if (delta <= 0 || GetAlign(button) != TAlign::alNone)
        return;
    const bool pushesRow = !button->isHidden();
    if (GrowsLeft(button)) {
        const int oldLeft = button->x();
        button->setGeometry(button->x() - delta, button->y(), button->width() + delta, button->height());
        if (pushesRow)
            MoveRowBeyond(button, oldLeft, delta, false);
    } else {
        const int oldRight = button->x() + button->width();
        button->resize(button->width() + delta, button->height());
        if (pushesRow)
            MoveRowBeyond(button, oldRight, delta, true);
    }
}

bool IsCaptionButton(const QObject* object) {
    return qobject_cast<const QPushButton*>(object) || qobject_cast<const QCheckBox*>(object) ||
           qobject_cast<const QRadioButton*>(object);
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
    if (TAligner* aligner = AlignerOf(parent))
        aligner->Follow(control);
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

void FitButtonsToText(QWidget* parent) {
    QHash<QWidget*, QList<QAbstractButton*>> rows;
    for (QAbstractButton* button : parent->findChildren<QAbstractButton*>())
        if (IsCaptionButton(button) && !button->text().isEmpty() && button->parentWidget())
            rows[button->parentWidget()].append(button);
    for (QList<QAbstractButton*>& buttons : rows) {
        // Left to right, so that a widened button moves the ones after it before they are measured.
        std::stable_sort(buttons.begin(), buttons.end(),
                         [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
        for (QAbstractButton* button : buttons)
            if (!GrowsLeft(button))
                Widen(button);
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
            if (GrowsLeft(*it))
                Widen(*it);
    }
}

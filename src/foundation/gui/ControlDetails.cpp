/*
 * Keeps child controls placed by their anchors and rescales whole control trees by a density
 * factor. Anchors and the scaled flag live as dynamic properties on the widgets, so their
 * accessors hold no state of their own. A rescale runs in a fixed order: CollectControlDetails
 * builds the nodes, StoreControlBounds fills in their geometry, ScaleControlDetails sets the
 * controls from those numbers, and FreeControlDetails deletes the nodes. The bounds must be stored
 * before the form is resized, since a resize can make TAnchorFollower move the children.
 */
#include "ControlDetails.h"

#include "foundation/DFM_Object.h"
#include "foundation/Utilities.h"
#include "platform/SysUtils.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <memory>

namespace {

const char* const kAnchorsProperty = "anchors";
const char* const kScaledProperty = "scaled";
// Marks a parent that already has a follower; see FollowAnchors.
const char* const kFollowerProperty = "anchorsFollowed";

std::int32_t Scaled(double factor, std::int32_t value) {
    return std::int32_t(Round(factor * value));
}

// Qt controls whose child widgets are their own parts, not controls placed on them.
bool HoldsNoControls(const QWidget* control) {
    // QScrollArea is also a QAbstractScrollArea but carries a content widget, so the last test
    // lets it through while item views and text edits are stopped.
    return qobject_cast<const QAbstractSpinBox*>(control) || qobject_cast<const QComboBox*>(control) ||
           qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractButton*>(control) ||
           qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractSlider*>(control) ||
           qobject_cast<const QProgressBar*>(control) ||
           (qobject_cast<const QAbstractScrollArea*>(control) && !qobject_cast<const QScrollArea*>(control));
}

void SetLeft(QWidget* c, int v) {
    c->move(v, c->y());
}
void SetTop(QWidget* c, int v) {
    c->move(c->x(), v);
}
void SetWidth(QWidget* c, int v) {
    c->resize(v, c->height());
}
void SetHeight(QWidget* c, int v) {
    c->resize(c->width(), v);
}

// Works from the stored node, not from the control's present geometry, so a move made by the
// anchors in between is not scaled a second time. With factor 1.25, a stored left of 40 and width
// of 80 become 50 and 100.
void ScaleHorizontally(TControlDetails& node, double factor) {
    QWidget* control = node.Control;
    SetLeft(control, Scaled(factor, node.Left));
    const TAnchors anchors = GetAnchors(control);
    // A control anchored on both sides gets its width from the parent's change of size, so setting
    // it here as well would count the growth twice.
    if (!(anchors.testFlag(akLeft) && anchors.testFlag(akRight)))
        SetWidth(control, Scaled(factor, node.Width));
    // Reads the current constraints first so that the height limits pass through unchanged;
    // ScaleVertically does the same for the width limits.
    TSizeConstraints constraints = GetSizeConstraints(control);
    constraints.MinWidth = Scaled(factor, node.MinWidth);
    constraints.MaxWidth = Scaled(factor, node.MaxWidth);
    SetSizeConstraints(control, constraints);
}

void ScaleVertically(TControlDetails& node, double factor) {
    QWidget* control = node.Control;
    const TAnchors anchors = GetAnchors(control);
    if (!(anchors.testFlag(akTop) && anchors.testFlag(akBottom)))
        SetHeight(control, Scaled(factor, node.Height));
    SetTop(control, Scaled(factor, node.Top));
    TSizeConstraints constraints = GetSizeConstraints(control);
    constraints.MinHeight = Scaled(factor, node.MinHeight);
    constraints.MaxHeight = Scaled(factor, node.MaxHeight);
    SetSizeConstraints(control, constraints);
}

std::int32_t DesignClientHeight(const QWidget* form) {
    const auto* object = dynamic_cast<const TObject*>(form);
    // A form outside the TFormClass hierarchy has no design height of its own, so the one of the
    // base class is used.
    if (!object || !object->InheritsFrom(TFormClass::ClassRef()))
        return GetDesignClientHeight(TFormClass::ClassRef());
    return GetDesignClientHeight(object->ClassType());
}

// In TSizeConstraints a maximum of 0 means no limit, while Qt expresses that as QWIDGETSIZE_MAX.
// ConstraintOf is the inverse, and the pair must stay matched or an unlimited control would be
// fixed at size 0.
int SizeLimit(int value) {
    return value == 0 ? QWIDGETSIZE_MAX : value;
}

int ConstraintOf(int limit) {
    return limit >= QWIDGETSIZE_MAX ? 0 : limit;
}

// Moves or stretches the anchored children of the watched parent by its change of size.
class TAnchorFollower : public QObject {
public:
    // The size at this moment is the baseline for the first change. Anchors are read anew on each
    // resize, so they may be set after the follower is installed.
    explicit TAnchorFollower(QWidget* parent) : QObject(parent), FSize(parent->size()) {
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == parent())
            Follow(static_cast<QWidget*>(watched));
        // The event is only observed; returning true would keep the parent from handling its own
        // resize.
        return false;
    }

private:
    void Follow(QWidget* parent) {
        const QSize size = parent->size();
        const int dx = size.width() - FSize.width();
        const int dy = size.height() - FSize.height();
        // Updated before the children move, so that each resize is measured from the one before it
        // and differences do not add up.
        FSize = size;
        if (dx == 0 && dy == 0)
            return;
        for (QWidget* child : ChildControls(parent)) {
            const TAnchors anchors = GetAnchors(child);
            QRect bounds = child->geometry();
            Shift(bounds, dx, anchors.testFlag(akLeft), anchors.testFlag(akRight), true);
            Shift(bounds, dy, anchors.testFlag(akTop), anchors.testFlag(akBottom), false);
            child->setGeometry(bounds);
        }
    }
    // Applies one axis of the change. With delta 30, a control at 60 of width 50 moves to 90 when
    // only the far side is anchored, and stays at 60 with width 80 when both are. Without a far
    // anchor nothing changes, even if the near side is not anchored either.
    static void Shift(QRect& bounds, int delta, bool nearSide, bool farSide, bool horizontal) {
        if (!farSide)
            return;
        if (nearSide)
            horizontal ? bounds.setWidth(bounds.width() + delta) : bounds.setHeight(bounds.height() + delta);
        else
            horizontal ? bounds.moveLeft(bounds.x() + delta) : bounds.moveTop(bounds.y() + delta);
    }

    QSize FSize;
};

} // namespace

void FollowAnchors(QWidget* parent) {
    // A second follower on the same parent would apply each change of size twice.
    if (parent->property(kFollowerProperty).toBool())
        return;
    parent->setProperty(kFollowerProperty, true);
    new TAnchorFollower(parent);
}

// The initialiser relies on the field order of TControlBoundsRec, which puts Top before Left and
// Height before Width. The client size is filled with the widget's full height and width.
TControlBoundsRec GetControlBounds(const QWidget* control) {
    const TSizeConstraints c = GetSizeConstraints(control);
    return {control->y(),     control->x(), control->height(), control->width(), control->height(),
            control->width(), c.MinHeight,  c.MinWidth,        c.MaxHeight,      c.MaxWidth};
}

TAnchors GetAnchors(const QWidget* control) {
    const QVariant value = control->property(kAnchorsProperty);
    // The flags are stored as a plain int, so akLeft with akRight is held as 5. Testing isValid
    // keeps a stored 0, meaning no anchors, apart from a property that was never set.
    return value.isValid() ? TAnchors::fromInt(value.toInt()) : TAnchors(akLeft | akTop);
}

void SetAnchors(QWidget* control, TAnchors anchors) {
    control->setProperty(kAnchorsProperty, anchors.toInt());
}

TSizeConstraints GetSizeConstraints(const QWidget* control) {
    return {ConstraintOf(control->maximumHeight()), ConstraintOf(control->maximumWidth()),
            control->minimumHeight(), control->minimumWidth()};
}

void SetSizeConstraints(QWidget* control, const TSizeConstraints& c) {
    control->setMinimumSize(c.MinWidth, c.MinHeight);
    control->setMaximumSize(SizeLimit(c.MaxWidth), SizeLimit(c.MaxHeight));
}

bool GetFormScaled(const QWidget* form) {
    const QVariant value = form->property(kScaledProperty);
    return !value.isValid() || value.toBool();
}

void SetFormScaled(QWidget* form, bool scaled) {
    form->setProperty(kScaledProperty, scaled);
}

double RescaleFactor(const QWidget* control) {
    const QScreen* screen = control ? control->screen() : QGuiApplication::primaryScreen();
    // 120 logical dots per inch give 1.25. With no screen to ask, sizes stay as designed.
    return screen ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
}

// Looks through Qt's container widgets, so that callers see the controls placed on them and not
// Qt's helper widgets. A tab widget answers with its pages, and a scroll area with its content
// widget or nothing.
QList<QWidget*> ChildControls(const QWidget* control) {
    if (const auto* tabs = qobject_cast<const QTabWidget*>(control)) {
        QList<QWidget*> pages;
        for (int i = 0; i < tabs->count(); ++i)
            pages.append(tabs->widget(i));
        return pages;
    }
    if (const auto* scroll = qobject_cast<const QScrollArea*>(control))
        return scroll->widget() ? QList<QWidget*>{scroll->widget()} : QList<QWidget*>{};
    if (HoldsNoControls(control))
        return {};
    QList<QWidget*> children;
    // Child windows such as dialogs have a placement of their own, and names starting with "qt_"
    // are those Qt gives its internal widgets.
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !child->objectName().startsWith(QStringLiteral("qt_")))
            children.append(child);
    return children;
}

bool IsInstanceOfAny(const QWidget* control, const TWidgetClassArray& classes) {
    for (const QMetaObject* c : classes)
        if (control->metaObject()->inherits(c))
            return true;
    return false;
}

// The class filters test the control whose children are about to be listed, not the children. An
// excluded child therefore still gets a node and is scaled itself, but its own subtree stays
// empty. An empty include list admits every class, and exclusion wins over inclusion. The caller
// owns the nodes and must pass them to FreeControlDetails.
TControlDetailsArray CollectControlDetails(const QWidget* control, const TWidgetClassArray& includeClasses,
                                           const TWidgetClassArray& excludeClasses, bool includeAll) {
    TControlDetailsArray result;
    if (!control)
        return result;
    if (!includeAll && ((!includeClasses.isEmpty() && !IsInstanceOfAny(control, includeClasses)) ||
                        IsInstanceOfAny(control, excludeClasses)))
        return result;
    for (QWidget* child : ChildControls(control)) {
        auto node = std::make_unique<TControlDetails>();
        node->Control = child;
        try {
            // includeAll lifts the filters for the starting control alone; the levels below are
            // filtered.
            node->Children = CollectControlDetails(child, includeClasses, excludeClasses, false);
        } catch (...) {
            // A subtree that cannot be collected stays empty.
        }
        // The node belongs to the unique_ptr until here, after which the raw pointer in the list
        // owns it.
        result.append(node.release());
    }
    return result;
}

// Positions are relative to each control's parent, so every level can be scaled independently of
// the others.
void StoreControlBounds(const TControlDetailsArray& details) {
    for (TControlDetails* node : details) {
        const QWidget* c = node->Control;
        node->Top = c->y();
        node->Left = c->x();
        node->Width = c->width();
        node->Height = c->height();
        const TSizeConstraints constraints = GetSizeConstraints(c);
        node->MinHeight = constraints.MinHeight;
        node->MinWidth = constraints.MinWidth;
        node->MaxHeight = constraints.MaxHeight;
        node->MaxWidth = constraints.MaxWidth;
        StoreControlBounds(node->Children);
    }
}

// Deletes the nodes but not the widgets they point to. The cleared list makes a repeated call do
// nothing.
void FreeControlDetails(TControlDetailsArray& details) {
    for (TControlDetails* node : details) {
        FreeControlDetails(node->Children);
        delete node;
    }
    details.clear();
}

// A kept height leaves the vertical size and its limits alone, and moveVertically then decides
// whether the top is still scaled. When the height is not kept, the top is scaled regardless of
// moveVertically.
void ScaleControlDetails(const TControlDetailsArray& details, bool keepHeight, bool moveVertically,
                         double factor) {
    for (TControlDetails* node : details) {
        node->ChildrenScaled = false;
        if (auto* rescale = dynamic_cast<IRescaleControl*>(node->Control)) {
            // Such a control handles its own inside, so only its position is set here. The
            // continue skips its children and leaves ChildrenScaled false.
            rescale->Rescale(node);
            SetLeft(node->Control, Scaled(factor, node->Left));
            if (moveVertically || !keepHeight)
                SetTop(node->Control, Scaled(factor, node->Top));
            continue;
        }
        ScaleHorizontally(*node, factor);
        if (!keepHeight)
            ScaleVertically(*node, factor);
        else if (moveVertically)
            SetTop(node->Control, Scaled(factor, node->Top));
        node->ChildrenScaled = true;
        ScaleControlDetails(node->Children, keepHeight, moveVertically, factor);
    }
}

// Unlike the tree scaling, this changes the given limits in place, so each call multiplies again.
// With 1.25, limits of 80 and 400 become 100 and 500, and a 0 stays 0, which keeps "no maximum"
// intact.
void ScaleWidthConstraints(TSizeConstraints& constraints, double factor) {
    constraints.MinWidth = Scaled(factor, constraints.MinWidth);
    constraints.MaxWidth = RoundUpToInt(factor * constraints.MaxWidth);
}

void ScaleHeightConstraints(TSizeConstraints& constraints, double factor) {
    constraints.MinHeight = Scaled(factor, constraints.MinHeight);
    constraints.MaxHeight = RoundUpToInt(factor * constraints.MaxHeight);
}

void RescaleFormClientArea(QWidget* form, double factor) {
    if (factor == 1.0)
        return;
    TSizeConstraints constraints = GetSizeConstraints(form);
    // Height grows only while the form is no taller than its design. With a design height of 600
    // and factor 1.25, a form of 600 becomes 750, while one of 650 keeps its height; the width is
    // scaled in both cases.
    if (DesignClientHeight(form) >= form->height()) {
        SetHeight(form, RoundUpToInt(factor * form->height()));
        ScaleHeightConstraints(constraints, factor);
        SetSizeConstraints(form, constraints);
    }
    SetWidth(form, RoundUpToInt(factor * form->width()));
    ScaleWidthConstraints(constraints, factor);
    SetSizeConstraints(form, constraints);
}

void RescaleFormControls(QWidget* form, const TWidgetClassArray& includeClasses,
                         const TWidgetClassArray& excludeClasses, double factor) {
    TControlDetailsArray tree = CollectControlDetails(form, includeClasses, excludeClasses, false);
    // Frees the nodes on every way out, including an exception thrown by a control's Rescale.
    const auto guard = qScopeGuard([&tree] { FreeControlDetails(tree); });
    StoreControlBounds(tree);
    RescaleFormClientArea(form, factor);
    auto* rescale = dynamic_cast<IRescaleControl*>(form);
    const bool moveVertically = !rescale || !rescale->SizeControlTopChanged();
    const bool scaled = GetFormScaled(form);
    // A form with the scaled flag cleared has its controls scaled with heights kept. A form with
    // the flag set is processed only if it implements IRescaleControl and asks for it, and then
    // heights are scaled too.
    if (!scaled || (rescale && rescale->NeedsRescale()))
        ScaleControlDetails(tree, !scaled, moveVertically, factor);
}

// Given storedDetails, the frame and its children are scaled from those earlier bounds, and the
// caller keeps ownership of them. Otherwise a temporary tree is collected from the present state.
void RescaleFrameControls(QWidget* frame, const TWidgetClassArray& includeClasses,
                          const TWidgetClassArray& excludeClasses, bool forceVerticalMove, bool keepHeight,
                          bool includeAll, const TControlDetails* storedDetails, double factor) {
    auto* rescale = dynamic_cast<IRescaleControl*>(frame);
    if (rescale && !rescale->NeedsRescale())
        return;
    TControlDetailsArray collected;
    // Holds nothing when storedDetails is used, so the caller's nodes are never freed here.
    const auto guard = qScopeGuard([&collected] { FreeControlDetails(collected); });
    if (!storedDetails) {
        collected = CollectControlDetails(frame, includeClasses, excludeClasses, includeAll);
        StoreControlBounds(collected);
    }
    const bool moveVertically = forceVerticalMove || !rescale || !rescale->SizeControlTopChanged();
    ScaleControlDetails(storedDetails ? storedDetails->Children : collected, keepHeight, moveVertically,
                        factor);
    const QRect bounds = storedDetails ? QRect(storedDetails->Left, storedDetails->Top, storedDetails->Width,
                                               storedDetails->Height)
                                       : QRect(frame->pos(), frame->size());
    SetLeft(frame, RoundUpToInt(factor * bounds.x()));
    SetWidth(frame, RoundUpToInt(factor * bounds.width()));
    SetTop(frame, RoundUpToInt(factor * bounds.y()));
    SetHeight(frame, RoundUpToInt(factor * bounds.height()));
}

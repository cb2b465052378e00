// Control geometry with Align/Anchors and density rescaling.
#pragma once

#include "foundation/CommonTypesAndConstants.h"

#include <QFlags>
#include <QList>

#include <cstdint>

class QMetaObject;
class QObject;
class QWidget;

// Control geometry: absolute placement kept by Align and Anchors, and its rescale for screen density.

// Sides of its parent that a control keeps its distance to; held by the widget's "anchors" property.
enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnchors)

// Left and top when the widget carries no anchors property.
TAnchors GetAnchors(const QWidget* control);
void SetAnchors(QWidget* control, TAnchors anchors);

// Makes the child controls of the parent follow its size changes by their anchors: anchored right only,
// a control keeps its distance to the right edge; anchored left and right, it grows with the parent
// (likewise bottom and top). The parent owns the follower.
void FollowAnchors(QWidget* parent);

// Size constraints are kept as the widget's minimum and maximum size.
TSizeConstraints GetSizeConstraints(const QWidget* control);
void SetSizeConstraints(QWidget* control, const TSizeConstraints& constraints);

// The form's "Scaled" flag (set unless cleared).
bool GetFormScaled(const QWidget* form);
void SetFormScaled(QWidget* form, bool scaled);

// Widget classes by their Qt meta-objects.
using TWidgetClassArray = QList<const QMetaObject*>;

// One node of a rescaled control tree: the control's bounds and constraints before scaling.
struct TControlDetails {
    QWidget* Control = nullptr;
    bool ChildrenScaled = false;
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t MinHeight = 0;
    std::int32_t MinWidth = 0;
    std::int32_t MaxHeight = 0;
    std::int32_t MaxWidth = 0;
    TControlDetailsArray Children;
};

// The remembered bounds of a control, in this order.
struct TControlBoundsRec {
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t ClientHeight = 0;
    std::int32_t ClientWidth = 0;
    std::int32_t MinHeight = 0;
    std::int32_t MinWidth = 0;
    std::int32_t MaxHeight = 0;
    std::int32_t MaxWidth = 0;
};

// The control's current bounds and size constraints.
TControlBoundsRec GetControlBounds(const QWidget* control);

// Implemented by the form and frame bases, which rescale themselves.
class IRescaleControl {
public:
    virtual bool NeedsRescale() = 0;
    virtual void Rescale(TControlDetails* details) = 0;
    virtual bool SizeControlTopChanged() = 0;
    virtual bool IsCreatedForView() { return false; }
    virtual bool SizeControlWidthChanged() { return false; }
    virtual bool SizeControlHeightChanged() { return false; }
    virtual bool IsLoaded() { return false; }
    virtual TControlBoundsRec GetInitialBounds() { return {}; }
    // Whether a child created with this control as its owner may rescale itself.
    virtual bool AllowChildRescale(QObject* /*child*/) { return true; }

protected:
    ~IRescaleControl() = default;
};

// The factor by which designed pixel sizes are scaled: logical DPI / 96. Qt scales for density itself,
// so this is 1.0 unless the platform reports a logical DPI other than 96.
double RescaleFactor(const QWidget* control = nullptr);

// The child controls of a control in child order (none for controls that hold no children).
QList<QWidget*> ChildControls(const QWidget* control);
bool IsInstanceOfAny(const QWidget* control, const TWidgetClassArray& classes);

TControlDetailsArray CollectControlDetails(const QWidget* control, const TWidgetClassArray& includeClasses,
                                           const TWidgetClassArray& excludeClasses, bool includeAll);
void StoreControlBounds(const TControlDetailsArray& details);
void FreeControlDetails(TControlDetailsArray& details);
void ScaleControlDetails(const TControlDetailsArray& details, bool keepHeight, bool moveVertically,
                         double factor);

void ScaleWidthConstraints(TSizeConstraints& constraints, double factor);
void ScaleHeightConstraints(TSizeConstraints& constraints, double factor);

void RescaleFormClientArea(QWidget* form, double factor);
void RescaleFormControls(QWidget* form, const TWidgetClassArray& includeClasses,
                         const TWidgetClassArray& excludeClasses, double factor);
void RescaleFrameControls(QWidget* frame, const TWidgetClassArray& includeClasses,
                          const TWidgetClassArray& excludeClasses, bool forceVerticalMove, bool keepHeight,
                          bool includeAll, const TControlDetails* storedDetails, double factor);

/*
 * Places controls in two ways: stacking moves them to computed positions, while aligning leaves
 * the placing to SetAlign. Both skip null entries, which a QPointer becomes once its widget is
 * deleted.
 */
#include "ViewCommon.h"

#include "AlignControls.h"
#include "ObjectViewGroupBox.h"
#include "Splitter.h"

#include <QTabWidget>

void StackControls(const TWinControlArray& controls, int left, int gap) {
    StackControlsBelow(controls, left, gap, nullptr);
}

void StackControlsBelow(const TWinControlArray& controls, int left, int gap, const QWidget* anchor) {
    const int firstTop = anchor ? anchor->y() + anchor->height() + gap : gap;
    const QWidget* lastVisible = nullptr;
    for (const QPointer<QWidget>& control : controls) {
        if (!control)
            continue;
        // Has to come before the box's height is read to place the next control.
        if (auto* box = qobject_cast<TObjectViewGroupBox*>(control))
            box->StackChildren();
        // With a gap of 4 and no anchor, a first control 20 high sits at 4 and the next at 4 + 20
        // + 4 = 28.
        const int top = lastVisible ? lastVisible->y() + lastVisible->height() + gap : firstTop;
        control->move(left, top);
        // isHidden is used because isVisible is false for every control while the parent is not
        // yet shown.
        if (!control->isHidden())
            lastVisible = control;
    }
}

void AlignControlsWithSplitters(const TWinControlArray& controls, QObject* owner, QWidget* parent,
                                bool withSplitters) {
    for (int i = 0; i < controls.size(); ++i) {
        QWidget* control = controls[i];
        if (!control)
            continue;
        if (withSplitters && i > 0) {
            // The splitter is also the connection's context, so if the parent deletes it first,
            // the connection ends and it is not deleted twice.
            auto* splitter = new TSplitter(parent);
            // The owner frees the splitter; the parent places it.
            if (owner && owner != parent)
                QObject::connect(owner, &QObject::destroyed, splitter, [splitter] { delete splitter; });
            splitter->raise();
            SetAlign(splitter, TAlign::alTop);
        }
        control->raise();
        SetAlign(control, i + 1 < controls.size() ? TAlign::alTop : TAlign::alClient);
    }
}

QWidget* WidestControl(const TWinControlArray& controls) {
    QWidget* widest = nullptr;
    // Hidden controls count here, unlike in stacking.
    for (const QPointer<QWidget>& control : controls)
        if (control && (!widest || control->x() + control->width() > widest->x() + widest->width()))
            widest = control;
    return widest;
}

int FirstVisibleTab(const QTabWidget* pageControl) {
    for (int i = 0; i < pageControl->count(); ++i)
        if (pageControl->isTabVisible(i))
            return i;
    return -1;
}

int LastVisibleTab(const QTabWidget* pageControl) {
    for (int i = pageControl->count() - 1; i >= 0; --i)
        if (pageControl->isTabVisible(i))
            return i;
    return -1;
}

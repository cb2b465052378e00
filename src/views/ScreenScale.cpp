/*
 * Keeps one scaling state for the whole program and scales design distances by it. The accessors
 * read and change the record behind State(), which is built with its defaults on first use, and
 * ScaleValue applies the factor unless form rescaling is off.
 */
#include "ScreenScale.h"

#include "FormBase.h"
#include "FrameBase.h"
#include "platform/SysUtils.h"

#include <QFrame>
#include <QGroupBox>
#include <QScrollArea>
#include <QTabWidget>

namespace {

TWidgetClassArray DefaultFrameClasses() {
    return {&TFrame_Base::staticMetaObject, &QFrame::staticMetaObject, &QScrollArea::staticMetaObject,
            &QTabWidget::staticMetaObject, &QGroupBox::staticMetaObject};
}

TWidgetClassArray DefaultFormClasses() {
    TWidgetClassArray classes = DefaultFrameClasses();
    // Forms go in front of the frame classes, so a class added to the frame defaults counts for
    // forms too.
    classes.prepend(&TForm::staticMetaObject);
    return classes;
}

struct TScaleState {
    double Factor = 1.0;
    bool Set = false;
    bool FormRescaling = true;
    bool FrameRescaling = true;
    TWidgetClassArray FormClasses = DefaultFormClasses();
    TWidgetClassArray FrameClasses = DefaultFrameClasses();
    TWidgetClassArray Excluded;
};

TScaleState& State() {
    static TScaleState state;
    return state;
}

// Kept outside TScaleState, so Reset does not restart the count and generated names do not repeat.
int gFrameNumber = 0;

} // namespace

namespace ScreenScale {

double Factor() {
    return State().Factor;
}

void SetFactor(double factor) {
    State().Factor = factor;
    State().Set = true;
}

bool IsSet() {
    return State().Set;
}

void Reset() {
    State() = TScaleState();
}

bool FormRescaling() {
    return State().FormRescaling;
}

void SetFormRescaling(bool on) {
    State().FormRescaling = on;
}

bool FrameRescaling() {
    return State().FrameRescaling;
}

void SetFrameRescaling(bool on) {
    State().FrameRescaling = on;
}

TWidgetClassArray& FormContainerClasses() {
    return State().FormClasses;
}

TWidgetClassArray& FrameContainerClasses() {
    return State().FrameClasses;
}

TWidgetClassArray& ExcludedClasses() {
    return State().Excluded;
}

int NextFrameNumber() {
    return gFrameNumber++;
}

} // namespace ScreenScale

std::int32_t ScaleValue(std::int32_t pixels) {
    if (!ScreenScale::FormRescaling())
        return pixels;
    // At factor 1.5, 5 pixels give 7.5 and so 8, while 3 pixels give 4.5 and so 4.
    return std::int32_t(Round(pixels * ScreenScale::Factor()));
}

#include "ScreenScale.h"

#include "FormBase.h"
#include "FrameBase.h"
#include "platform/SysUtils.h"

#include <QFrame>
#include <QGroupBox>
#include <QScrollArea>
#include <QTabWidget>

namespace {

struct TScaleState {
    double Factor = 1.0;
    bool Set = false;
    bool FormRescaling = true;
    bool FrameRescaling = true;
    TWidgetClassArray FormClasses;
    TWidgetClassArray FrameClasses;
    TWidgetClassArray Excluded;
};

TWidgetClassArray DefaultFrameClasses() {
    return {&TFrame_Base::staticMetaObject, &QFrame::staticMetaObject, &QScrollArea::staticMetaObject,
            &QTabWidget::staticMetaObject, &QGroupBox::staticMetaObject};
}

TWidgetClassArray DefaultFormClasses() {
    TWidgetClassArray classes = DefaultFrameClasses();
    classes.prepend(&TForm::staticMetaObject);
    return classes;
}

TScaleState& State() {
    static TScaleState state{1.0, false, true, true, DefaultFormClasses(), DefaultFrameClasses(), {}};
    return state;
}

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
    State() = TScaleState{1.0, false, true, true, DefaultFormClasses(), DefaultFrameClasses(), {}};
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
    return std::int32_t(Round(pixels * ScreenScale::Factor()));
}

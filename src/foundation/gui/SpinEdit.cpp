/*
 * Lets any integer be typed and brings it into MinValue..MaxValue on a step or when the focus
 * leaves.
 */
#include "SpinEdit.h"

#include <algorithm>
#include <limits>

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

std::int32_t TSpinEdit::CheckValue(std::int64_t value) const {
    if (FMinValue != FMaxValue) {
        if (value < FMinValue)
            return FMinValue;
        if (value > FMaxValue)
            return FMaxValue;
    }
    return std::int32_t(std::clamp<std::int64_t>(value, minimum(), maximum()));
}

void TSpinEdit::stepBy(int steps) {
    // Summed in 64 bits, so a step near the int limits cannot wrap; with 0..100, stepping 250 up
    // by 1 gives 251, then 100.
    setValue(CheckValue(std::int64_t(value()) + std::int64_t(steps) * singleStep()));
    selectAll();
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    interpretText();
    setValue(CheckValue(value()));
    QSpinBox::focusOutEvent(event);
}

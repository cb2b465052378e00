// A spin edit that accepts any integer until it loses the focus.
#pragma once

#include <QSpinBox>

#include <cstdint>

// A spin edit whose text may hold any integer, also outside MinValue..MaxValue, until it loses the focus
// or is stepped; then the value is brought into the range. MinValue = MaxValue means no range.
class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    std::int32_t MinValue() const { return FMinValue; }
    std::int32_t MaxValue() const { return FMaxValue; }
    void SetMinValue(std::int32_t value) { FMinValue = value; }
    void SetMaxValue(std::int32_t value) { FMaxValue = value; }
    std::int32_t Value() const { return value(); }
    void SetValue(std::int32_t value) { setValue(value); }

    void stepBy(int steps) override;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::int32_t CheckValue(std::int64_t value) const;

    std::int32_t FMinValue = 0;
    std::int32_t FMaxValue = 100;
};

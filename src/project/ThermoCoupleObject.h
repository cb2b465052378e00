// The thermocouple option of a D8 unit.
#pragma once

#include "objectmodel/BaseObject.h"

#include <cstdint>

class TFieldInteger;
class TUnitBase;

// The three thermocouple settings, kept below the I/O list's element of the project file and written as
// items of the module group "IO".
class TThermoCoupleDevice : public TObjectBase {
    T_DECLARE_CLASS(TThermoCoupleDevice)
public:
    // 0 "None", 1 "Type T", 2 "Type K", 3 "Type J".
    std::int32_t GetType() const;
    // 0 "Normal", 1 "Reverse".
    std::int32_t GetPolarity() const;
    // The value the module reports when the reading fails.
    std::int32_t GetErrorValue() const;
    // The parent when it is a unit.
    TUnitBase* GetUnit() const;

    // Sets the three values and commits the object once: saved, 1101 to its views but the dialog, 1503
    // to the parent list, the project marked modified.
    void SetAll(TObject* dialog, std::int32_t type, std::int32_t errorValue, std::int32_t polarity);
    // One value, committed with the editing control.
    void SetType(TObject* control, std::int32_t value);
    void SetPolarity(TObject* control, std::int32_t value);
    void SetErrorValue(TObject* control, std::int32_t value);

    TFieldInteger* TypeField() const { return FType; }
    TFieldInteger* PolarityField() const { return FPolarity; }
    TFieldInteger* ErrorValueField() const { return FErrorValue; }

protected:
    void CreateWithParent(TObject* parent) override;
    void CreateFields() override;

private:
    static void SetField(TFieldInteger* field, TObject* control, std::int32_t value);

    TFieldInteger* FType = nullptr;
    TFieldInteger* FPolarity = nullptr;
    TFieldInteger* FErrorValue = nullptr;
};

TThermoCoupleDevice* AsThermoCoupleDevice(TObject* object);

// Calculated fields: their parameter lists and the I/O name and DNP3 index fields of a unit's registers.
#pragma once

#include "IntegerFields.h"
#include "TextFields.h"

#include <functional>
#include <memory>
#include <vector>

class TCalcFieldParamList;
class TXMLRefCalcFieldParam;
class TXMLRefCalcFieldParamList;

// One field a calculated field depends on, with the text it had at the last capture.
class TCalcFieldParam {
public:
    TCalcFieldParam(TCalcFieldParamList* list, const TXMLRefCalcFieldParam* definition, TFieldDynamic* field);

    // True before the first capture and while the field's ValueStr differs (case-sensitive) from it.
    bool HasChanged() const;
    void Capture();
    // The field's current ValueStr as a string Variant.
    Variant ParamValue() const;

    TCalcFieldParamList* List() const { return FList; }
    const TXMLRefCalcFieldParam* Definition() const { return FDefinition; }
    TFieldDynamic* Field() const { return FField; }
    bool HasCapture() const { return FHasCapture; }
    const QString& CapturedText() const { return FCaptured; }

private:
    TCalcFieldParamList* FList;
    const TXMLRefCalcFieldParam* FDefinition;
    TFieldDynamic* FField;
    bool FHasCapture = false;
    QString FCaptured;
};

// The parameters of one calculated field, in definition order; decides when its calculation runs.
class TCalcFieldParamList {
public:
    using THandler = std::function<void(TCalcFieldParamList& list)>;

    // One parameter per "Param" of the definition, found from the field by FindField; raises
    // "Calculated Field ('<field>') -->  Error: field not found '<param>'" for a missing one.
    TCalcFieldParamList(TFieldDynamic* field, const TXMLRefCalcFieldParamList* definition);
    // Frees the parameters from the last to the first.
    ~TCalcFieldParamList();
    TCalcFieldParamList(const TCalcFieldParamList&) = delete;
    TCalcFieldParamList& operator=(const TCalcFieldParamList&) = delete;

    // Captures the changed parameters (all when forced); any capture makes the result stale. A stale
    // result runs the handler once; whether it ran.
    bool Refresh(bool force);
    // The next Refresh runs the handler even when no parameter changed.
    void Invalidate() { FCalculated = false; }
    // The parameters' values, element i for parameter i.
    Variant BuildParamArray() const;

    int Count() const { return int(FParams.size()); }
    TCalcFieldParam* Param(int index) const { return FParams.at(std::size_t(index)).get(); }
    TFieldDynamic* Field() const { return FField; }
    const TXMLRefCalcFieldParamList* Definition() const { return FDefinition; }
    void SetHandler(THandler handler) { FHandler = std::move(handler); }
    const Variant& Result() const { return FResult; }
    void SetResult(const Variant& result) { FResult = result; }
    bool Calculated() const { return FCalculated; }
    bool EverCalculated() const { return FEverCalculated; }

private:
    std::vector<std::unique_ptr<TCalcFieldParam>> FParams;
    TFieldDynamic* FField;
    const TXMLRefCalcFieldParamList* FDefinition;
    THandler FHandler;
    Variant FResult = Variant::Null();
    bool FCalculated = false;
    bool FEverCalculated = false;
};

// What the I/O fields use of the project model's units. The project model fills it at start-up; until
// then no field finds a unit.
struct TUnitRegisterAccess {
    const TClassRef* UnitClass = nullptr;
    // The unit's I/O list; nil when it has none.
    std::function<TObjectBasic*(TObjectBasic* unit)> IOList;
    // The user's name of the register, else its default name; empty without an I/O list.
    std::function<QString(TObjectBasic* unit, std::int32_t registerNumber)> RegisterName;
};
void SetUnitRegisterAccess(TUnitRegisterAccess access);
const TUnitRegisterAccess& UnitRegisterAccess();

// The name of a unit's I/O register (parameter 0 the register number), its number while it has none.
class TFieldIOName : public TFieldString {
    T_DECLARE_CLASS(TFieldIOName)
public:
    void CalculateValue(TCalcFieldParamList& list) override;
    // A name change of the register (1109 from the watched I/O list) or of the I/O description (1550)
    // makes the name stale and tells the views.
    void HandleNotification(const TViewNotification& record, TObject* sender) override;

    bool Watching() const { return FWatching; }
    TObjectBasic* Unit() const { return FUnit; }
    std::int32_t RegisterNumber() const { return FRegister; }

private:
    TObjectBasic* FindUnit();

    bool FWatching = false;
    TObjectBasic* FIOList = nullptr;
    TObjectBasic* FUnit = nullptr;
    std::int32_t FRegister = 0;
};

// The DNP3 point index of a register (parameter 0 the register number).
class TFieldIODNP3Index : public TFieldInteger {
    T_DECLARE_CLASS(TFieldIODNP3Index)
public:
    // (register mod 10000) - 1; registers 36000 to 36040 pair up: ((register mod 10000) - 6001) div 2.
    static std::int32_t PointIndex(std::int32_t registerNumber);

    void CalculateValue(TCalcFieldParamList& list) override;
    void HandleNotification(const TViewNotification& record, TObject* sender) override;

    std::int32_t RegisterNumber() const { return FRegister; }

private:
    std::int32_t FRegister = 0;
};

// Makes the field's calculation stale, tells its views 1101 and its ancestors' views (1101, field, -1).
void InvalidateCalculatedField(TFieldDynamic& field);

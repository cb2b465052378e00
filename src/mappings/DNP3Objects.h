// A unit's DNP3 outstation with its five point lists, and the points they hold.
#pragma once

#include "objectmodel/BaseObject.h"
#include "project/IOCommon.h"

#include <cstdint>
#include <functional>

class TFieldEnum;
class TFieldInteger;
class TFieldSingle;

// Fills the values of a new point for a register description.
using TDNP3PointValueBuilder =
    std::function<void(const TIORegisterDescription& description, TFieldValueArray& values)>;

// One point: the unit register reported over DNP3 and its polling class. The fields come from the
// definition and are bound by name after initialisation; a missing field, or one of another kind, leaves
// its reference empty. The field list owns the fields.
class TDNP3PointCfg : public TObjectBase {
    T_DECLARE_CLASS(TDNP3PointCfg)
public:
    void AfterInitialise() override;

    // The value of "Register"; -1 without the field.
    std::int32_t GetRegister() const;
    bool HasRegister() const { return FRegister != nullptr; }
    TFieldInteger* RegisterField() const { return FRegister; }
    TFieldEnum* PollingClassField() const { return FPollingClass; }

private:
    TFieldInteger* FRegister = nullptr;
    TFieldEnum* FPollingClass = nullptr;
};

class TDNP3BinaryCfg : public TDNP3PointCfg {
    T_DECLARE_CLASS(TDNP3BinaryCfg)
};

class TDNP3BinaryInputCfg : public TDNP3BinaryCfg {
    T_DECLARE_CLASS(TDNP3BinaryInputCfg)
};

class TDNP3BinaryOutputCfg : public TDNP3BinaryCfg {
    T_DECLARE_CLASS(TDNP3BinaryOutputCfg)
};

class TDNP3AnalogCfg : public TDNP3PointCfg {
    T_DECLARE_CLASS(TDNP3AnalogCfg)
};

// The two-point scaling of an analogue point: (RegisterPt1, EngPt1) and (RegisterPt2, EngPt2).
struct TDNP3ScalingFields {
    TFieldInteger* RegisterPt1 = nullptr;
    TFieldInteger* RegisterPt2 = nullptr;
    TFieldSingle* EngPt1 = nullptr;
    TFieldSingle* EngPt2 = nullptr;

    void Bind(TObjectBase& point);
};

// An analogue point with a dead band, counted in register counts.
class TDNP3AnalogInCfgBase : public TDNP3AnalogCfg {
    T_DECLARE_CLASS(TDNP3AnalogInCfgBase)
public:
    void AfterInitialise() override;

    TFieldEnum* DeadBandField() const { return FDeadBand; }

private:
    TFieldEnum* FDeadBand = nullptr;
};

class TDNP3CounterCfg : public TDNP3AnalogInCfgBase {
    T_DECLARE_CLASS(TDNP3CounterCfg)
};

class TDNP3AnalogInputCfg : public TDNP3AnalogInCfgBase {
    T_DECLARE_CLASS(TDNP3AnalogInputCfg)
public:
    void AfterInitialise() override;

    const TDNP3ScalingFields& Scaling() const { return FScaling; }

private:
    TDNP3ScalingFields FScaling;
};

class TDNP3AnalogOutputCfg : public TDNP3AnalogCfg {
    T_DECLARE_CLASS(TDNP3AnalogOutputCfg)
public:
    void AfterInitialise() override;

    const TDNP3ScalingFields& Scaling() const { return FScaling; }

private:
    TDNP3ScalingFields FScaling;
};

// A list of points that adds and removes points for register descriptions. Within one list no register
// is added twice; lookups take the first matching point.
class TDNP3PointCfgList : public TObjectListBase {
    T_DECLARE_CLASS(TDNP3PointCfgList)
public:
    // ---- virtual operations added here, in slot order ----
    // "Register" = the description's register, "PollingClass" = 1.
    virtual TFieldValueArray MakeNewPointValues(const TIORegisterDescription& description);
    // Appends a point with MakeNewPointValues (the position is not used); Count - 1.
    virtual int AddPointForRegister(TObject* view, const TIORegisterDescription& description, int position,
                                    bool markModified);
    // A point for each description whose register has none yet, appended in array order: with the
    // builder's values when there is a builder, else through AddPointForRegister without marking; then the
    // document is marked modified once when asked. A full list raises and keeps the points added so far.
    virtual void AddPointsForRegisters(TObject* view, const TIORegisterDescriptionArray& descriptions,
                                       int position, bool markModified,
                                       const TDNP3PointValueBuilder& builder = {});
    virtual void AddPointForRegisterDescription(TObject* view, const TIORegisterDescription& description,
                                                int position, bool markModified,
                                                const TDNP3PointValueBuilder& builder = {});
    // Deletes the first point of the register; its index, -1 when there is none.
    virtual int DeletePointOfRegister(const TIORegisterDescription& description, bool markModified);
    // Deletes the points of the registers, the highest index first; registers without a point are skipped.
    virtual void DeletePointsForRegisters(const TIORegisterDescriptionArray& descriptions, bool markModified);
    virtual void DeletePointForRegisterDescription(const TIORegisterDescription& description,
                                                   bool markModified);

    // The first point at or after start whose "Register" is the register; -1 when none.
    int IndexOfRegister(std::int32_t registerNumber, int start) const;
};

class TDNP3BinaryCfgList : public TDNP3PointCfgList {
    T_DECLARE_CLASS(TDNP3BinaryCfgList)
};

class TDNP3BinaryInputCfgList : public TDNP3BinaryCfgList {
    T_DECLARE_CLASS(TDNP3BinaryInputCfgList)
};

class TDNP3BinaryOutputCfgList : public TDNP3BinaryCfgList {
    T_DECLARE_CLASS(TDNP3BinaryOutputCfgList)
};

class TDNP3AnalogCfgList : public TDNP3PointCfgList {
    T_DECLARE_CLASS(TDNP3AnalogCfgList)
};

class TDNP3AnalogInCfgListBase : public TDNP3AnalogCfgList {
    T_DECLARE_CLASS(TDNP3AnalogInCfgListBase)
};

class TDNP3CounterCfgList : public TDNP3AnalogInCfgListBase {
    T_DECLARE_CLASS(TDNP3CounterCfgList)
};

class TDNP3AnalogInputCfgList : public TDNP3AnalogInCfgListBase {
    T_DECLARE_CLASS(TDNP3AnalogInputCfgList)
};

class TDNP3AnalogOutputCfgList : public TDNP3AnalogCfgList {
    T_DECLARE_CLASS(TDNP3AnalogOutputCfgList)
};

// The unit's outstation, at "DNP3_1/Outstation" below the unit. Its five lists are bound by child name
// after initialisation; a missing child, or one of another class, leaves its reference empty.
class TDNP3Outstation : public TObjectBase {
    T_DECLARE_CLASS(TDNP3Outstation)
public:
    void AfterInitialise() override;

    TDNP3BinaryInputCfgList* BinaryInputs() const { return FBinaryInputs; }
    TDNP3BinaryOutputCfgList* BinaryOutputs() const { return FBinaryOutputs; }
    TDNP3CounterCfgList* Counters() const { return FCounters; }
    TDNP3AnalogInputCfgList* AnalogInputs() const { return FAnalogInputs; }
    TDNP3AnalogOutputCfgList* AnalogOutputs() const { return FAnalogOutputs; }

private:
    TDNP3BinaryInputCfgList* FBinaryInputs = nullptr;
    TDNP3BinaryOutputCfgList* FBinaryOutputs = nullptr;
    TDNP3CounterCfgList* FCounters = nullptr;
    TDNP3AnalogInputCfgList* FAnalogInputs = nullptr;
    TDNP3AnalogOutputCfgList* FAnalogOutputs = nullptr;
};

TDNP3PointCfg* AsDNP3PointCfg(TObject* object);
TDNP3PointCfgList* AsDNP3PointCfgList(TObject* object);
TDNP3Outstation* AsDNP3Outstation(TObject* object);

// The object class registry's entries for the outstation, its five point classes and five list classes,
// so that a definition's "@Type" builds them.
void RegisterDNP3Classes();

// The analogue I/O points: TIOAnalogue with its zero/span scaling between register and engineering
// values, the current, voltage and pulse-rate inputs and the analogue output.
#pragma once

#include "IOObject.h"

#include <array>

class TFieldSingle;

// The default high register of every analogue kind.
constexpr std::int32_t AnalogueHighRegister = 49152;
// The register ranges 0 .. top of the scaling editor's fixed choices (8-bit, 12-bit, 16-bit signed, 16-bit
// unsigned), in the order of their scale types.
inline constexpr std::array<std::int32_t, 4> StandardRangeTops{255, 4095, 32767, 65535};

// An analogue point. The module keeps Zero and Span; the project file also keeps a register range and
// the engineering range it stands for (RegLow, RegHigh, EngLow, EngHigh), the custom scaling.
class TIOAnalogue : public TIO {
    T_DECLARE_CLASS(TIOAnalogue)
public:
    bool IsDigital() const override { return false; }
    bool IsAnalogue() const override { return true; }

    // ---- virtual operations added here, in slot order ----
    // The larger of EngMax and the default engineering high.
    virtual double GetEngMax();
    virtual double EngAtDefaultHighRegister();
    virtual double EngAtDefaultLowRegister();
    // Zero and Span from the engineering range (engineering at the default low register, value).
    virtual void SetEngAtHighEnd(double value);
    // Zero and Span from the engineering range (value, engineering at the default high register).
    virtual void SetEngAtLowEnd(double value);
    // The engineering values of the default low and high registers under the default Zero and Span.
    virtual void ComputeDefaultEngRange();
    virtual void SetEngMax(double value);
    // The scaling that maps the engineering range to the default low and high registers.
    virtual void ScalingFromEngRange(std::int32_t& zero, float& span, double engA, double engB);
    // The scaling that maps the engineering range to the register range.
    virtual void ScalingFromRegisterRange(double regA, double regB, double engA, double engB,
                                          std::int32_t& zero, float& span);
    virtual double RegToEng(double registerValue);
    virtual double RegToEngWith(std::int32_t zero, double registerValue, float span);
    virtual double EngToReg(double value);
    virtual double EngToRegWith(std::int32_t zero, double value, float span);
    // 8192; 16384 for the pulse-rate input.
    virtual std::int32_t DefaultLowRegister() const;
    virtual TIntRange GetZeroLimits() const;
    virtual TDoubleRange GetSpanLimits() const;

    // ---- overrides ----
    void CreateFields() override;
    void InitLimits() override;
    void InitEditFlags() override;
    void ResetFieldDefaults() override;
    // The row, then NormaliseAfterRead (also for a row that was not taken).
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    // ResetCustomScaling and ReconstructCustomScaling; a change is saved without marking the document.
    bool NeedsUpgrade() override;

    // ---- values ----
    std::int32_t GetZero();
    float GetSpan();
    std::int32_t GetRegLow();
    std::int32_t GetRegHigh();
    void SetZero(std::int32_t value);
    void SetSpan(float value);
    void SetRegLow(std::int32_t value);
    void SetRegHigh(std::int32_t value);
    void SetEngLow(double value);
    void SetEngHigh(double value);
    // (EngLow or EngHigh not 0) and (RegLow or RegHigh not 0).
    bool HasCustomScaling();
    // The stored engineering values with a custom scaling, else those of RegLow and RegHigh.
    double GetEngLow();
    double GetEngHigh();
    double EngAtRegLow();
    double EngAtRegHigh();
    double GetDefaultEngLow() const { return FDefaultEngLow; }
    double GetDefaultEngHigh() const { return FDefaultEngHigh; }
    // "0mA" with the default low register 8192, else "4mA"; "20mA".
    QString GetLowLabel() const;
    QString GetHighLabel() const;
    const QString& Units() const { return FUnits; }
    const QString& ScalingUnits() const { return FScalingUnits; }
    bool DivideMode() const { return FDivideMode; }

    // ---- scaling ----
    // New defaults of Zero and Span (the values stay), and the default engineering range again.
    void SetDefaultZeroSpan(std::int32_t zero, float span);
    void ResetZeroSpan();
    // False when the four range fields hold their defaults; otherwise resets them and answers true.
    bool ResetCustomScaling();
    // A register range derived from Zero and Span; false (nothing changed) when none applies or the
    // arithmetic fails.
    bool ReconstructCustomScaling();
    // Within the default engineering low and the engineering maximum, with at most one decimal place.
    bool IsPlausibleEngValue(double value);
    void NormaliseAfterRead();
    // 0 default, 1 default Zero and Span with another range, 2..9 for the 8-bit, 12-bit, 16-bit signed
    // and unsigned ranges (even: the default engineering range), 10 otherwise.
    int GetScaleType();

protected:
    void SetUnits(const QString& units) { FUnits = units; }
    void SetScalingUnits(const QString& units) { FScalingUnits = units; }
    void SetDivideMode(bool value) { FDivideMode = value; }
    TFieldInteger* ZeroField() const { return FZero; }
    TFieldSingle* SpanField() const { return FSpan; }

private:
    TFieldInteger* FZero = nullptr;
    TFieldSingle* FSpan = nullptr;
    TFieldInteger* FRegLow = nullptr;
    TFieldInteger* FRegHigh = nullptr;
    TFieldDouble* FEngLow = nullptr;
    TFieldDouble* FEngHigh = nullptr;
    QString FUnits;
    QString FScalingUnits;
    bool FDivideMode = false;
    double FEngMax = 0;
    double FDefaultEngLow = 0;
    double FDefaultEngHigh = 0;
};

// An analogue current input with its filter time and set points.
class TIOAin : public TIOAnalogue {
    T_DECLARE_CLASS(TIOAin)
public:
    QObject* CreateIOListItem(QObject* owner, int index) override;
    bool IsInput() const override { return true; }
    bool IsOutput() const override { return false; }
    void CreateFields() override;
    void InitLimits() override;
    void InitEditFlags() override;
    void InitIcons() override;
    void ResetFieldDefaults() override;

    double GetFilterTime();
    void SetFilterTime(double value);
    TDoubleRange GetFilterTimeLimits() const;
    double GetSetPointLow();
    void SetSetPointLow(double value);
    double GetSetPointHigh();
    void SetSetPointHigh(double value);
    TDoubleRange GetSetPointLimits() const;
    bool GetSetPointInvert();
    void SetSetPointInvert(bool value);
    bool GetSetpointWindow();
    void SetSetpointWindow(bool value);
    // New defaults of the two set points; the values stay.
    void SetSetPointDefaults(double lowDefault, double highDefault);
    void ResetSetPoints();

protected:
    TFieldDouble* FilterTimeField() const { return FFilterTime; }

private:
    TFieldDouble* FFilterTime = nullptr;
    TFieldDouble* FSetPointLow = nullptr;
    TFieldDouble* FSetPointHigh = nullptr;
    TFieldBoolean* FSetPointInvert = nullptr;
    TFieldBoolean* FSetpointWindow = nullptr;
};

// An analogue voltage input.
class TIOAinV : public TIOAin {
    T_DECLARE_CLASS(TIOAinV)
public:
    void InitLimits() override;
    void InitIcons() override;
};

// A pulse-rate input.
class TIOPin : public TIOAin {
    T_DECLARE_CLASS(TIOPin)
public:
    void InitLimits() override;
    void InitIcons() override;
    std::int32_t DefaultLowRegister() const override;
};

// An analogue output: the divide form of the scaling, with its fail-safe time and value.
class TIOAot : public TIOAnalogue {
    T_DECLARE_CLASS(TIOAot)
public:
    QObject* CreateIOListItem(QObject* owner, int index) override;
    bool IsInput() const override { return false; }
    bool IsOutput() const override { return true; }
    // Without the scaling bits unless the settings' DisplayAOTScaling is on, read at each call.
    std::uint32_t GetEditFlags() override;
    void CreateFields() override;
    void InitLimits() override;
    void InitEditFlags() override;
    void InitIcons() override;
    void ResetFieldDefaults() override;

    std::int32_t GetFailSafeTime();
    void SetFailSafeTime(std::int32_t value);
    TIntRange GetFailSafeTimeLimits() const;
    QString GetFailSafeTimeUnits() const;
    double GetFailSafeValue();
    void SetFailSafeValue(double value);
    TDoubleRange GetFailSafeValueLimits() const;
    // The fail-safe values the output can drive: the field's limits within the point's plausible engineering
    // values (from the value at the default low register up to the largest plausible value).
    TDoubleRange GetFailSafeValueRange();

protected:
    void CreatePoint(TObject* owner, const QString& defaultName, const QString& caption,
                     std::int32_t registerNumber) override;

private:
    TFieldInteger* FFailSafeTime = nullptr;
    TFieldDouble* FFailSafeValue = nullptr;
};

TIOAnalogue* AsIOAnalogue(TObject* object);
TIOAin* AsIOAin(TObject* object);
TIOAinV* AsIOAinV(TObject* object);
TIOPin* AsIOPin(TObject* object);
TIOAot* AsIOAot(TObject* object);

/*
 * Converts between raw register counts and engineering values for analogue points, and keeps the
 * Zero and Span behind that conversion in fields that the subclasses retune by giving them new
 * defaults. RegToEng and EngToReg pass the current values to the With forms, where the divide mode
 * decides which direction Zero and Span describe. A register range with its engineering ends is
 * held beside them and rebuilt from them after a configuration read or an upgrade check.
 * CreateFields must run before the accessors, which use the field pointers untested. The cached
 * default engineering range must be recomputed after a default of Zero or Span changes.
 */
#include "IOAnalogueObject.h"

#include "ScalingFunctions.h"
#include "foundation/FixedFormats.h"
#include "foundation/IniUnit.h"
#include "foundation/Utilities.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"
#include "platform/Exception.h"

#include <cmath>
#include <limits>
#include <utility>

T_DEFINE_CLASS(TIOAnalogue, TIO)
T_DEFINE_OBJECT_CLASS(TIOAin, TIOAnalogue)
T_DEFINE_OBJECT_CLASS(TIOAinV, TIOAin)
T_DEFINE_OBJECT_CLASS(TIOPin, TIOAin)
T_DEFINE_OBJECT_CLASS(TIOAot, TIOAnalogue)

namespace {

// SetRange takes bounds and default together, so the present bounds are handed back with the new
// default; otherwise they would be replaced too.
void SetIntegerDefault(TFieldInteger& field, std::int32_t value) {
    field.SetRange(field.Minimum(), field.Maximum(), value);
}

template <class Float> void SetFloatDefault(TFieldFloatKind<Float>& field, Float value) {
    field.SetRange(field.Minimum(), field.Maximum(), value);
}

// Widens to double so that the single-precision Span and the double fields answer in the same
// range type.
template <class Float> TDoubleRange RangeOf(const TFieldFloatKind<Float>& field) {
    return {double(field.Minimum()), double(field.Maximum()), double(field.Default())};
}

// A field of the project file only.
void KeepOutOfConfiguration(TFieldDynamic& field) {
    // Call this after SetRange, because the reset takes the value from the default set there.
    field.ResetToDefault();
    field.SetInCfg(false);
}

// {a, b} is {0, top} in either order.
bool IsPairWithZero(std::int64_t a, std::int64_t b, std::int64_t top) {
    // With top at 0 the pair {0, 0} matches as well; ReconstructCustomScaling still turns it away
    // later, since its two registers are equal.
    return (a == 0 && b == top) || (a == top && b == 0);
}

} // namespace

// ---- TIOAnalogue: construction ----

void TIOAnalogue::CreateFields() {
    TIO::CreateFields();
    FZero = AddPointField<TFieldInteger>(QStringLiteral("Zero"), QStringLiteral("Zero"));
    FZero->SetRange(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 8192);
    FSpan = AddPointField<TFieldSingle>(QStringLiteral("Span"), QStringLiteral("Span"));
    // Together with the Zero default this spans the current loop: 20 mA at 2048 counts per mA is
    // 40960, plus 8192 gives 49152, the AnalogueHighRegister.
    FSpan->SetRange(-10000, 10000, 2048);
    // The register range takes values up to 65535, so that a 16-bit unsigned range reads back.
    FRegLow = AddPointField<TFieldInteger>(QStringLiteral("RegLow"), QStringLiteral("RegLow"));
    // DefaultLowRegister is virtual, so a pulse-rate input gets 16384 as its default here and the
    // other kinds get 8192.
    FRegLow->SetRange(-32768, 65535, DefaultLowRegister());
    KeepOutOfConfiguration(*FRegLow);
    FRegHigh = AddPointField<TFieldInteger>(QStringLiteral("RegHigh"), QStringLiteral("RegHigh"));
    FRegHigh->SetRange(-32768, 65535, AnalogueHighRegister);
    KeepOutOfConfiguration(*FRegHigh);
    FEngLow = AddPointField<TFieldDouble>(QStringLiteral("EngLow"), QStringLiteral("EngLow"));
    // Both engineering ends default to 0, which HasCustomScaling reads as no stored range.
    FEngLow->SetRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 0);
    KeepOutOfConfiguration(*FEngLow);
    FEngHigh = AddPointField<TFieldDouble>(QStringLiteral("EngHigh"), QStringLiteral("EngHigh"));
    FEngHigh->SetRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 0);
    KeepOutOfConfiguration(*FEngHigh);
}

void TIOAnalogue::InitLimits() {
    TIO::InitLimits();
    FUnits = QStringLiteral("mA");
}

void TIOAnalogue::InitEditFlags() {
    TIO::InitEditFlags();
    // The call is qualified on purpose of effect: the virtual GetEditFlags of TIOAot masks the
    // Scaling bit out, and storing its answer would lose bits that the display setting should only
    // hide for the moment.
    SetEditFlags(TIO::GetEditFlags() | IOEditFlags::Scaling);
}

void TIOAnalogue::ResetFieldDefaults() {
    // Works from the field defaults and not from the values, so its place before the two resets
    // does not matter. The register and engineering range fields are left alone;
    // ResetCustomScaling handles those.
    ComputeDefaultEngRange();
    FSpan->ResetToDefault();
    FZero->ResetToDefault();
}

// ---- TIOAnalogue: scaling ----

std::int32_t TIOAnalogue::DefaultLowRegister() const {
    return 8192;
}

// Outside divide mode Zero and Span describe the way from engineering value to register (counts
// per unit), so reading a register needs the inverse. In divide mode they describe register to
// engineering (units per count) and are applied directly.
double TIOAnalogue::RegToEngWith(std::int32_t zero, double registerValue, float span) {
    return FDivideMode ? ApplyZeroSpan(zero, true, span, registerValue)
                       : InvertZeroSpan(zero, false, span, registerValue);
}

// The mirror of RegToEngWith: the two must keep opposite choices of apply and invert in each mode,
// or a value would not survive the round trip.
double TIOAnalogue::EngToRegWith(std::int32_t zero, double value, float span) {
    return FDivideMode ? InvertZeroSpan(zero, true, span, value) : ApplyZeroSpan(zero, false, span, value);
}

double TIOAnalogue::RegToEng(double registerValue) {
    return RegToEngWith(GetZero(), registerValue, GetSpan());
}

double TIOAnalogue::EngToReg(double value) {
    return EngToRegWith(GetZero(), value, GetSpan());
}

// The first pair handed to ScalingFromTwoPoints is the input side of the scaling and the second
// its output side, so the pairs trade places in divide mode, where the register is the input. The
// result goes only to the reference arguments; the point's own fields stay as they are until the
// caller stores it.
void TIOAnalogue::ScalingFromEngRange(std::int32_t& zero, float& span, double engA, double engB) {
    const auto low = float(DefaultLowRegister());
    const auto high = float(AnalogueHighRegister);
    if (FDivideMode)
        ScalingFromTwoPoints(zero, span, true, low, high, float(engA), float(engB));
    else
        ScalingFromTwoPoints(zero, span, false, float(engA), float(engB), low, high);
}

// Orders the pairs as ScalingFromEngRange does, with register ends chosen by the caller. Narrowing
// to float keeps whole register numbers up to 65535 exact, while engineering values are rounded to
// single precision.
void TIOAnalogue::ScalingFromRegisterRange(double regA, double regB, double engA, double engB,
                                           std::int32_t& zero, float& span) {
    if (FDivideMode)
        ScalingFromTwoPoints(zero, span, true, float(regA), float(regB), float(engA), float(engB));
    else
        ScalingFromTwoPoints(zero, span, false, float(engA), float(engB), float(regA), float(regB));
}

double TIOAnalogue::EngAtDefaultLowRegister() {
    return RegToEng(DefaultLowRegister());
}

double TIOAnalogue::EngAtDefaultHighRegister() {
    return RegToEng(AnalogueHighRegister);
}

// Holds the low end still while the high end moves. On an input at 0 to 20 mA, a value of 10 gives
// Span 40960 / 10 = 4096 and leaves Zero at 8192.
void TIOAnalogue::SetEngAtHighEnd(double value) {
    std::int32_t zero = 0;
    float span = 0;
    ScalingFromEngRange(zero, span, EngAtDefaultLowRegister(), value);
    // Stored only once both results exist, because the opposite end was worked out from the
    // current Zero and Span.
    SetZero(zero);
    SetSpan(span);
}

// Holds the high end still, which usually moves both numbers. On an input at 0 to 20 mA, a value
// of 4 gives Span 40960 / 16 = 2560 and Zero 8192 - 4 * 2560 = -2048.
void TIOAnalogue::SetEngAtLowEnd(double value) {
    std::int32_t zero = 0;
    float span = 0;
    ScalingFromEngRange(zero, span, value, EngAtDefaultHighRegister());
    SetZero(zero);
    SetSpan(span);
}

// Caches the range that the plausibility test, the reconstruction and GetScaleType compare
// against. It uses field defaults, so edits to the values leave it alone, but a default changed
// directly on a field, as the InitLimits overrides do, shows here only after the next run. The
// plain current input yields 0 and 20.
void TIOAnalogue::ComputeDefaultEngRange() {
    FDefaultEngLow = RegToEngWith(FZero->Default(), DefaultLowRegister(), FSpan->Default());
    FDefaultEngHigh = RegToEngWith(FZero->Default(), AnalogueHighRegister, FSpan->Default());
}

void TIOAnalogue::SetEngMax(double value) {
    FEngMax = value;
}

// FEngMax starts at 0, so the default high end rules until a larger maximum is set; a smaller one
// has no effect.
double TIOAnalogue::GetEngMax() {
    return std::max(FEngMax, FDefaultEngHigh);
}

TIntRange TIOAnalogue::GetZeroLimits() const {
    return FZero->Limits();
}

TDoubleRange TIOAnalogue::GetSpanLimits() const {
    return RangeOf(*FSpan);
}

// Both defaults change before the recomputation, which reads the two of them.
void TIOAnalogue::SetDefaultZeroSpan(std::int32_t zero, float span) {
    SetIntegerDefault(*FZero, zero);
    SetFloatDefault(*FSpan, span);
    ComputeDefaultEngRange();
}

void TIOAnalogue::ResetZeroSpan() {
    FZero->ResetToDefault();
    FSpan->ResetToDefault();
}

// ---- TIOAnalogue: values ----

std::int32_t TIOAnalogue::GetZero() {
    return FZero->GetAsInteger();
}

float TIOAnalogue::GetSpan() {
    return FSpan->GetAsFloat();
}

std::int32_t TIOAnalogue::GetRegLow() {
    return FRegLow->GetAsInteger();
}

std::int32_t TIOAnalogue::GetRegHigh() {
    return FRegHigh->GetAsInteger();
}

void TIOAnalogue::SetZero(std::int32_t value) {
    FZero->SetAsInteger(value);
}

void TIOAnalogue::SetSpan(float value) {
    FSpan->SetAsFloat(value);
}

void TIOAnalogue::SetRegLow(std::int32_t value) {
    FRegLow->SetAsInteger(value);
}

void TIOAnalogue::SetRegHigh(std::int32_t value) {
    FRegHigh->SetAsInteger(value);
}

void TIOAnalogue::SetEngLow(double value) {
    FEngLow->SetAsFloat(value);
}

void TIOAnalogue::SetEngHigh(double value) {
    FEngHigh->SetAsFloat(value);
}

// Both halves are needed. The register defaults are not 0, so after ResetCustomScaling it is the
// engineering ends, both 0, that make this false.
bool TIOAnalogue::HasCustomScaling() {
    return (FEngLow->GetAsFloat() != 0 || FEngHigh->GetAsFloat() != 0) &&
           (GetRegLow() != 0 || GetRegHigh() != 0);
}

// Without a stored range the answer is computed from the current Zero and Span and follows their
// edits; a stored value stays put until it is rewritten.
double TIOAnalogue::GetEngLow() {
    return HasCustomScaling() ? FEngLow->GetAsFloat() : EngAtRegLow();
}

double TIOAnalogue::GetEngHigh() {
    return HasCustomScaling() ? FEngHigh->GetAsFloat() : EngAtRegHigh();
}

double TIOAnalogue::EngAtRegLow() {
    return RegToEng(GetRegLow());
}

double TIOAnalogue::EngAtRegHigh() {
    return RegToEng(GetRegHigh());
}

QString TIOAnalogue::GetLowLabel() const {
    return DefaultLowRegister() == 8192 ? QStringLiteral("0mA") : QStringLiteral("4mA");
}

QString TIOAnalogue::GetHighLabel() const {
    return QStringLiteral("20mA");
}

// ---- TIOAnalogue: custom scaling ----

bool TIOAnalogue::ResetCustomScaling() {
    // The answer tells NeedsUpgrade whether anything really changed, so fields already at their
    // defaults are left untouched.
    if (GetRegLow() == FRegLow->Default() && GetRegHigh() == FRegHigh->Default() &&
        FEngLow->GetAsFloat() == FEngLow->Default() && FEngHigh->GetAsFloat() == FEngHigh->Default())
        return false;
    FRegLow->ResetToDefault();
    FRegHigh->ResetToDefault();
    FEngLow->ResetToDefault();
    FEngHigh->ResetToDefault();
    return true;
}

bool TIOAnalogue::ReconstructCustomScaling() {
    try {
        // Tests the ends of the present register range. Both callers reset the range first, so
        // there these are the default registers.
        const bool plausible =
            IsPlausibleEngValue(RegToEng(GetRegLow())) && IsPlausibleEngValue(RegToEng(GetRegHigh()));
        // Finds where the default engineering ends land under the current scaling. With Zero 0 and
        // Span 204.75 on a current input, 0 and 20 mA land on 0 and 4095.
        std::int64_t regA = RoundExtended(EngToReg(FDefaultEngLow));
        std::int64_t regB = RoundExtended(EngToReg(FDefaultEngHigh));
        const bool standard = IsPairWithZero(regA, regB, 255) || IsPairWithZero(regA, regB, 4095) ||
                              IsPairWithZero(regA, regB, 32767) || IsPairWithZero(regA, regB, GetRegHigh());
        // Round engineering values at the present registers mean that no other range is needed,
        // except where the scaling hits a standard range exactly.
        if (plausible && !standard)
            return false;
        // Registers past 16 bits are cut to the representable range. With Zero 0 and Span 5000, 20
        // mA would need 100000 and becomes 65535.
        regA = std::clamp<std::int64_t>(regA, 0, 65535);
        regB = std::clamp<std::int64_t>(regB, 0, 65535);
        // Clamping can press both ends onto the same bound, which leaves no range to store.
        if (regA == regB)
            return false;
        // Recomputed from the clamped registers so that each stored pair still lies on the current
        // scaling: 65535 at Span 5000 gives 13.107, not 20.
        double engA = RegToEng(double(regA));
        double engB = RegToEng(double(regB));
        // A falling scaling would put the larger value first. Registers and values swap together,
        // so EngLow stays the smaller one while RegLow may exceed RegHigh.
        if (engA > engB) {
            std::swap(regA, regB);
            std::swap(engA, engB);
        }
        SetRegLow(std::int32_t(regA));
        SetRegHigh(std::int32_t(regB));
        SetEngLow(engA);
        SetEngHigh(engB);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Takes 12.5 but refuses 8.192: times ten that is 81.92, which is not whole.
bool TIOAnalogue::IsPlausibleEngValue(double value) {
    if (value < FDefaultEngLow || value > GetEngMax())
        return false;
    long double readBack = 0;
    // Passing through text with three decimals drops small float noise, so 12.5004 counts as 12.5.
    const QString text = FloatToStrF(value, TFloatFormat::Fixed, 6, 3, FixedFormatSettings());
    if (!TryStrToFloat(text, readBack, FixedFormatSettings()))
        return false;
    const long double tenfold = readBack * 10;
    // The tolerance is needed because most decimal fractions, such as 0.1, have no exact binary
    // form.
    return std::isfinite(tenfold) && std::fabs(tenfold - std::nearbyint(tenfold)) < 1e-9L;
}

// The range fields are not part of the configuration, so after a read they may belong to an
// earlier Zero and Span. The reset must come first, as the reconstruction judges the registers it
// finds in the fields.
void TIOAnalogue::NormaliseAfterRead() {
    ResetCustomScaling();
    ReconstructCustomScaling();
}

void TIOAnalogue::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                 const TXMLConfigFormat& format) {
    TIO::ReadCfgContent(document, node, recursive, format);
    NormaliseAfterRead();
}

bool TIOAnalogue::NeedsUpgrade() {
    // The reconstruction runs in either case; its own answer counts only when the reset changed
    // nothing.
    bool changed = ResetCustomScaling();
    if (changed)
        ReconstructCustomScaling();
    else
        changed = ReconstructCustomScaling();
    if (changed)
        SaveToProject(true, false);
    return changed;
}

int TIOAnalogue::GetScaleType() {
    // Default Zero and Span are decided first, so a range of 0 to 4095 under them gives 1 and not
    // one of the standard types.
    if (GetSpan() == FSpan->Default() && GetZero() == FZero->Default())
        return GetRegLow() == DefaultLowRegister() && GetRegHigh() == AnalogueHighRegister ? 0 : 1;
    for (std::size_t i = 0; i < StandardRangeTops.size(); ++i) {
        if (GetRegLow() != 0 || GetRegHigh() != StandardRangeTops[i])
            continue;
        // Compared with a relative tolerance, since Span is single precision and the computed ends
        // can miss the defaults slightly.
        const bool defaultEngineering =
            SameValueRelative(RegToEng(0), FDefaultEngLow, 1e-7) &&
            SameValueRelative(RegToEng(StandardRangeTops[i]), FDefaultEngHigh, 1e-7);
        // Each range top owns two numbers: 4095 has index 1 and gives 4 with the default
        // engineering range, otherwise 5.
        return 2 + 2 * int(i) + (defaultEngineering ? 0 : 1);
    }
    return 10;
}

// ---- TIOAin ----

QObject* TIOAin::CreateIOListItem(QObject* owner, int index) {
    return CreateListItemNamed(owner, index, QStringLiteral("TListViewAnalogueInputData"));
}

void TIOAin::CreateFields() {
    TIOAnalogue::CreateFields();
    FFilterTime = AddPointField<TFieldDouble>(QStringLiteral("FilterTime"), QStringLiteral("UpdateTime"));
    FFilterTime->SetRange(0, 1000, 5);
    FSetPointLow = AddPointField<TFieldDouble>(QStringLiteral("SetPointLow "), QStringLiteral("SPLow"));
    FSetPointLow->SetRange(0, 1000, 0);
    FSetPointHigh = AddPointField<TFieldDouble>(QStringLiteral("SetPointHigh"), QStringLiteral("SPHigh"));
    FSetPointHigh->SetRange(0, 1000, 0);
    FSetPointInvert =
        AddPointField<TFieldBoolean>(QStringLiteral("SetPointInvert"), QStringLiteral("SPInvert"));
    FSetpointWindow =
        AddPointField<TFieldBoolean>(QStringLiteral("SetpointWindow"), QStringLiteral("SPWindow"));
}

void TIOAin::InitLimits() {
    TIOAnalogue::InitLimits();
    SetScalingUnits(QStringLiteral("Count/mA"));
}

void TIOAin::InitEditFlags() {
    TIOAnalogue::InitEditFlags();
    SetEditFlags(TIO::GetEditFlags() | IOEditFlags::FilterTime | IOEditFlags::SetPoints);
}

void TIOAin::InitIcons() {
    // The same pair that RegTypeTable holds for register types 4 and 5.
    SetIcons(10, 10);
}

void TIOAin::ResetFieldDefaults() {
    TIOAnalogue::ResetFieldDefaults();
    FFilterTime->ResetToDefault();
    FSetPointLow->ResetToDefault();
    FSetPointHigh->ResetToDefault();
    FSetpointWindow->ResetToDefault();
    FSetPointInvert->ResetToDefault();
}

double TIOAin::GetFilterTime() {
    return FFilterTime->GetAsFloat();
}

void TIOAin::SetFilterTime(double value) {
    FFilterTime->SetAsFloat(value);
}

TDoubleRange TIOAin::GetFilterTimeLimits() const {
    return RangeOf(*FFilterTime);
}

double TIOAin::GetSetPointLow() {
    return FSetPointLow->GetAsFloat();
}

void TIOAin::SetSetPointLow(double value) {
    FSetPointLow->SetAsFloat(value);
}

double TIOAin::GetSetPointHigh() {
    return FSetPointHigh->GetAsFloat();
}

void TIOAin::SetSetPointHigh(double value) {
    FSetPointHigh->SetAsFloat(value);
}

// Taken from the low set point for both. The bounds are equal, but the Default in the answer is
// the low one's, which SetSetPointDefaults can make differ from the high one's.
TDoubleRange TIOAin::GetSetPointLimits() const {
    return RangeOf(*FSetPointLow);
}

bool TIOAin::GetSetPointInvert() {
    return FSetPointInvert->GetAsBoolean();
}

void TIOAin::SetSetPointInvert(bool value) {
    FSetPointInvert->SetAsBoolean(value);
}

bool TIOAin::GetSetpointWindow() {
    return FSetpointWindow->GetAsBoolean();
}

void TIOAin::SetSetpointWindow(bool value) {
    FSetpointWindow->SetAsBoolean(value);
}

void TIOAin::SetSetPointDefaults(double lowDefault, double highDefault) {
    SetFloatDefault(*FSetPointLow, lowDefault);
    SetFloatDefault(*FSetPointHigh, highDefault);
}

void TIOAin::ResetSetPoints() {
    FSetPointLow->ResetToDefault();
    FSetPointHigh->ResetToDefault();
}

// ---- TIOAinV and TIOPin ----

void TIOAinV::InitLimits() {
    // The inherited call goes first because it writes the current-loop units, which the lines
    // below replace.
    TIOAin::InitLimits();
    SetUnits(QStringLiteral("V"));
    SetScalingUnits(QStringLiteral("Count/V"));
    // By default 40960 counts between the low and high registers at 1024 per volt make 40 V.
    SetFloatDefault(*SpanField(), 1024.0f);
}

void TIOAinV::InitIcons() {
    SetIcons(6, 6);
}

void TIOPin::InitLimits() {
    TIOAin::InitLimits();
    SetUnits(QStringLiteral("Hz"));
    SetScalingUnits(QStringLiteral("Count/Hz"));
    // Equal to this class's DefaultLowRegister, so the low register stands for 0 Hz. The 32768
    // counts above it at 327.68 per Hz make about 100 Hz at the high register.
    SetIntegerDefault(*ZeroField(), 16384);
    SetFloatDefault(*SpanField(), 327.68f);
    SetFloatDefault(*FilterTimeField(), 0.0);
}

void TIOPin::InitIcons() {
    SetIcons(13, 13);
}

// Moves the low end for all the base class's work: the RegLow default, the default engineering
// range, the two-point scalings, the low label and the scale type. Keep it in step with the Zero
// default in InitLimits.
std::int32_t TIOPin::DefaultLowRegister() const {
    return 16384;
}

// ---- TIOAot ----

QObject* TIOAot::CreateIOListItem(QObject* owner, int index) {
    return CreateListItemNamed(owner, index, QStringLiteral("TListViewAnalogueOutputData"));
}

void TIOAot::CreatePoint(TObject* owner, const QString& defaultName, const QString& caption,
                         std::int32_t registerNumber) {
    // Set ahead of the inherited creation, so that a conversion made during it already uses the
    // divide form.
    SetDivideMode(true);
    TIOAnalogue::CreatePoint(owner, defaultName, caption, registerNumber);
    SetScalingUnits(QStringLiteral("mA/Count"));
}

void TIOAot::CreateFields() {
    TIOAnalogue::CreateFields();
    FFailSafeTime =
        AddPointField<TFieldInteger>(QStringLiteral("FailSafeTime"), QStringLiteral("FailSafeTime"));
    FFailSafeTime->SetRange(0, 65535, 0);
    FFailSafeTime->SetUnits(QStringLiteral("Sec"));
    FFailSafeValue =
        AddPointField<TFieldDouble>(QStringLiteral("FailSafeValue"), QStringLiteral("FailSafeValue"));
    FFailSafeValue->SetRange(0, 25, 1);
}

void TIOAot::InitLimits() {
    TIOAnalogue::InitLimits();
    // In divide form Zero is taken off the register and Span is 1/2048 mA per count: (49152 -
    // 8192) / 2048 = 20 mA.
    SetIntegerDefault(*ZeroField(), -8192);
    SetFloatDefault(*SpanField(), 0.00048828125f);
}

void TIOAot::InitEditFlags() {
    TIOAnalogue::InitEditFlags();
    // Qualified for the same reason as in TIOAnalogue::InitEditFlags: this class's own
    // GetEditFlags may hide the Scaling bit.
    SetEditFlags(TIO::GetEditFlags() | IOEditFlags::FailSafeTime | IOEditFlags::FailSafeValue);
}

void TIOAot::InitIcons() {
    SetIcons(11, 21);
}

// Masks only the answer and leaves the stored flags whole, so switching the setting takes effect
// at the next call. Without a settings object the scaling stays hidden.
std::uint32_t TIOAot::GetEditFlags() {
    const std::uint32_t flags = TIOAnalogue::GetEditFlags();
    TTessoraINI* settings = TessoraINI();
    return settings && settings->GetDisplayAOTScaling() ? flags : flags & ~IOEditFlags::Scaling;
}

void TIOAot::ResetFieldDefaults() {
    TIOAnalogue::ResetFieldDefaults();
    FFailSafeTime->ResetToDefault();
    FFailSafeValue->ResetToDefault();
}

std::int32_t TIOAot::GetFailSafeTime() {
    return FFailSafeTime->GetAsInteger();
}

void TIOAot::SetFailSafeTime(std::int32_t value) {
    FFailSafeTime->SetAsInteger(value);
}

TIntRange TIOAot::GetFailSafeTimeLimits() const {
    return FFailSafeTime->Limits();
}

QString TIOAot::GetFailSafeTimeUnits() const {
    return FFailSafeTime->GetUnits();
}

double TIOAot::GetFailSafeValue() {
    return FFailSafeValue->GetAsFloat();
}

void TIOAot::SetFailSafeValue(double value) {
    FFailSafeValue->SetAsFloat(value);
}

TDoubleRange TIOAot::GetFailSafeValueLimits() const {
    return RangeOf(*FFailSafeValue);
}

// With a default range of 0 to 20 and no larger EngMax, the field's 0 to 25 becomes 0 to 20; an
// EngMax of 30 leaves 25 as the top. Only the bounds are narrowed, and the Default is passed on
// unchanged. It relies on ComputeDefaultEngRange having run, as both ends are 0 before that.
TDoubleRange TIOAot::GetFailSafeValueRange() {
    TDoubleRange range = GetFailSafeValueLimits();
    range.Min = std::max(range.Min, GetDefaultEngLow());
    range.Max = std::min(range.Max, GetEngMax());
    return range;
}

// Null when the object is null or of another class, so callers have to test the result.
TIOAnalogue* AsIOAnalogue(TObject* object) {
    return dynamic_cast<TIOAnalogue*>(object);
}

// Also accepts voltage and pulse-rate inputs, which derive from TIOAin; test for those first where
// the kinds must be told apart.
TIOAin* AsIOAin(TObject* object) {
    return dynamic_cast<TIOAin*>(object);
}

TIOAinV* AsIOAinV(TObject* object) {
    return dynamic_cast<TIOAinV*>(object);
}

TIOPin* AsIOPin(TObject* object) {
    return dynamic_cast<TIOPin*>(object);
}

TIOAot* AsIOAot(TObject* object) {
    return dynamic_cast<TIOAot*>(object);
}

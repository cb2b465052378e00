/*
 * Decides when a calculated field is computed again and supplies the calculations for two register
 * fields. A TCalcFieldParamList looks up its source fields once, at construction; Refresh then
 * captures their texts and runs the handler when the result is stale. The register fields work
 * from the captured text of parameter 0, so a capture has to come before CalculateValue.
 * Notifications lead to InvalidateCalculatedField, which marks the result stale for the next
 * Refresh. Access to the units is one shared record, replaced as a whole by SetUnitRegisterAccess.
 */
#include "CalculatedFields.h"

#include "definitions/XMLReferenceField.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"

namespace {

TUnitRegisterAccess& Access() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static TUnitRegisterAccess access;
    return access;
}

// Parameter 0's captured text, the register number of the I/O fields.
QString RegisterText(const TCalcFieldParamList& list) {
    return list.Count() > 0 ? list.Param(0)->CapturedText() : QString();
}

} // namespace

// ---- TCalcFieldParam ----

TCalcFieldParam::TCalcFieldParam(TCalcFieldParamList* list, const TXMLRefCalcFieldParam* definition,
                                 TFieldDynamic* field)
    : FList(list), FDefinition(definition), FField(field) {}

bool TCalcFieldParam::HasChanged() const {
    return !FHasCapture || FField->GetValueStr() != FCaptured;
}

void TCalcFieldParam::Capture() {
    FCaptured = FField->GetValueStr();
    FHasCapture = true;
}

Variant TCalcFieldParam::ParamValue() const {
    return Variant(FField->GetValueStr());
}

// ---- TCalcFieldParamList ----

TCalcFieldParamList::TCalcFieldParamList(TFieldDynamic* field, const TXMLRefCalcFieldParamList* definition)
    : FField(field), FDefinition(definition) {
    if (!definition)
        return;
    for (TXMLReferenceObject* item : definition->Params()) {
        // Items of another class are skipped, so parameter indexes count the accepted definitions,
        // not the raw items.
        const auto* param = dynamic_cast<const TXMLRefCalcFieldParam*>(item);
        if (!param)
            continue;
        TFieldDynamic* found = field->FindField(param->FieldName());
        if (!found)
            throw Exception("Calculated Field ('" + field->FieldName() + "') -->  Error: field not found '" +
                            param->FieldName() + "'");
        FParams.push_back(std::make_unique<TCalcFieldParam>(this, param, found));
    }
}

TCalcFieldParamList::~TCalcFieldParamList() {
    // A vector leaves the destruction order of its elements open; popping from the back fixes it.
    while (!FParams.empty())
        FParams.pop_back();
}

bool TCalcFieldParamList::Refresh(bool force) {
    // The loop does not stop at the first change: the captures are all up to date before the
    // handler reads them.
    for (const auto& param : FParams)
        if (force || param->HasChanged()) {
            param->Capture();
            FCalculated = false;
        }
    // Without a handler the captures are kept but the result stays stale, so a handler set later
    // runs at the next Refresh.
    if (FCalculated || !FHandler)
        return false;
    FHandler(*this);
    // Set after the handler returns: if it throws, the result stays stale and the next Refresh
    // tries again.
    FCalculated = true;
    FEverCalculated = true;
    return true;
}

Variant TCalcFieldParamList::BuildParamArray() const {
    QList<Variant> values;
    for (const auto& param : FParams)
        values.append(param->ParamValue());
    return Variant::Array(values);
}

// ---- the units' registers ----

void SetUnitRegisterAccess(TUnitRegisterAccess access) {
    Access() = std::move(access);
}

const TUnitRegisterAccess& UnitRegisterAccess() {
    return Access();
}

void InvalidateCalculatedField(TFieldDynamic& field) {
    // The result goes stale before anyone is told, so a listener that refreshes the field during
    // the notification does not get the old one.
    if (TCalcFieldParamList* params = field.CalcParams())
        params->Invalidate();
    field.Notify(&field, vnValueChanged, nullptr);
    field.NotifyAncestorsRecord(MakeViewNotification(vnValueChanged, &field, -1));
}

// ---- TFieldIOName ----

T_DEFINE_OBJECT_CLASS(TFieldIOName, TFieldString)

TObjectBasic* TFieldIOName::FindUnit() {
    // A unit is remembered once found; a failed search is repeated at the next calculation.
    if (!FUnit && Access().UnitClass)
        FUnit = FindParentOfClass(*Access().UnitClass);
    return FUnit;
}

void TFieldIOName::CalculateValue(TCalcFieldParamList& list) {
    const QString text = RegisterText(list);
    TObjectBasic* unit = FindUnit();
    if (!unit) {
        list.SetResult(Variant(text));
        FRegister = StrToInt(text);
        return;
    }
    // FWatching stays false while the unit has no I/O list, so later calculations ask again; once
    // set, it prevents a second registration.
    if (!FWatching && Access().IOList)
        if (TObjectBasic* ioList = Access().IOList(unit)) {
            FIOList = ioList;
            WatchObject(ioList);
            FWatching = true;
        }
    FRegister = StrToInt(text);
    const QString name = Access().RegisterName ? Access().RegisterName(unit, FRegister) : QString();
    list.SetResult(Variant(name.isEmpty() ? text : name));
}

void TFieldIOName::HandleNotification(const TViewNotification& record, TObject* sender) {
    // A rename must come from the watched list and carry this field's register number. A
    // description change counts whatever its sender or register.
    const bool renamed = record.Kind == vnIORegisterNameChanged && FIOList && record.Obj == FIOList &&
                         record.Value == FRegister;
    if (renamed || record.Kind == vnIODescriptionChanged)
        InvalidateCalculatedField(*this);
    TFieldString::HandleNotification(record, sender);
}

// ---- TFieldIODNP3Index ----

T_DEFINE_OBJECT_CLASS(TFieldIODNP3Index, TFieldInteger)

std::int32_t TFieldIODNP3Index::PointIndex(std::int32_t registerNumber) {
    // Two registers share one index: 36001 and 36002 give 0, 36003 gives 1, 36040 gives 19. For
    // 36000 the division -1 / 2 truncates towards zero and also gives 0.
    if (registerNumber >= 36000 && registerNumber <= 36040)
        return (registerNumber % 10000 - 6001) / 2;
    // Register 30001 gives 0 and 30010 gives 9; a multiple of 10000 gives -1.
    return registerNumber % 10000 - 1;
}

void TFieldIODNP3Index::CalculateValue(TCalcFieldParamList& list) {
    FRegister = StrToInt(RegisterText(list));
    list.SetResult(Variant(PointIndex(FRegister)));
}

void TFieldIODNP3Index::HandleNotification(const TViewNotification& record, TObject* sender) {
    if (record.Kind == vnIODescriptionChanged)
        InvalidateCalculatedField(*this);
    TFieldInteger::HandleNotification(record, sender);
}

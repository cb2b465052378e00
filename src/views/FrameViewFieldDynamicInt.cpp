/*
 * Gives integer field frames their range, their checks and the first value of a new object, while
 * a derived kind supplies the editor through SetIntValue and GetIntValue. ObjectAssigned finds the
 * byte or integer field, LoadRange copies its limits, and ApplyParamsRange has to follow because
 * it works on what LoadRange stored. The uniqueness check and the search for a free value both run
 * a new sorted query over the object list and pass over the frame's own object.
 */
#include "FrameViewFieldDynamicInt.h"

#include "FrameViewGeneric.h"
#include "definitions/QueryConfigObjList.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/IntegerFields.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"

#include <QRandomGenerator>

#include <set>

T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldViewInt, TXMLReferenceFieldView)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldDynamicInt, TFrame_ViewFieldDynamic)

namespace {

// Random draws before the lowest free value is looked for.
constexpr int kDraws = 64;

} // namespace

void TXMLReferenceFieldViewInt::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFieldView::Create(document, node, xpath);
    FShowHex = ReadBoolAttribute(FNode, QStringLiteral("ShowHex"), true, false);
}

QString ParamsNodeText(const TXmlNode& node) {
    return node ? TXMLReferenceBase::NodeValueText(node) : QString();
}

std::optional<std::int32_t> ParamsNodeInteger(const TXmlNode& node) {
    std::int32_t value = 0;
    if (node && TryStrToInt(ParamsNodeText(node), value))
        return value;
    return std::nullopt;
}

std::optional<std::int32_t> ByteOrIntegerValue(TFieldDynamic* field) {
    if (TFieldByte* byte = AsFieldByte(field))
        return std::int32_t(byte->GetAsByte());
    if (TFieldInteger* integer = AsFieldInteger(field))
        return integer->GetAsInteger();
    return std::nullopt;
}

// ValidateValue calls this without a condition, so a kind that does not override it raises on its
// first validation.
std::int32_t TFrame_ViewFieldDynamicInt::GetIntValue() {
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

// Both pointers are null when the frame has no field, as for a new object; LoadRange and
// WriteIntValue test them for that reason.
void TFrame_ViewFieldDynamicInt::ObjectAssigned() {
    TFrame_ViewFieldDynamic::ObjectAssigned();
    FFieldInteger = AsFieldInteger(Obj());
    FFieldByte = AsFieldByte(Obj());
}

// ---- range ----

void TFrame_ViewFieldDynamicInt::LoadRange() {
    if (FFieldByte) {
        FMinimum = FFieldByte->Minimum();
        FMaximum = FFieldByte->Maximum();
        FDefault = FFieldByte->Default();
    } else if (FFieldInteger) {
        FMinimum = FFieldInteger->Minimum();
        FMaximum = FFieldInteger->Maximum();
        FDefault = FFieldInteger->Default();
    } else {
        FMinimum = FMaximum = FDefault = 0;
    }
}

void TFrame_ViewFieldDynamicInt::ApplyParamsRange() {
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    if (!params)
        return;
    const std::optional<std::int32_t> minimum = ParamsNodeInteger(params->MinNode());
    const std::optional<std::int32_t> maximum = ParamsNodeInteger(params->MaxNode());
    const std::optional<std::int32_t> preset = ParamsNodeInteger(params->DefaultNode());
    if (!FieldDynamic()) {
        FMinimum = minimum.value_or(FMinimum);
        FMaximum = maximum.value_or(FMaximum);
        FDefault = preset.value_or(FDefault);
        return;
    }
    // The limits are narrowed before the default is tested against them. A field range of 0 to 255
    // with parameters min 10, max 300 and dflt 5 becomes 10 to 255, and the dflt is ignored
    // because 5 is below 10.
    if (minimum && *minimum > FMinimum)
        FMinimum = *minimum;
    if (maximum && *maximum < FMaximum)
        FMaximum = *maximum;
    if (preset && *preset >= FMinimum && *preset <= FMaximum)
        FDefault = *preset;
}

std::int32_t TFrame_ViewFieldDynamicInt::RandomValueInRange() const {
    QRandomGenerator* generator = QRandomGenerator::global();
    // The difference is taken in 64 bits because the full 32-bit range spans 4294967295, which
    // would overflow an int. The upper bound is exclusive: 1 to 5 yields 1, 2, 3 or 4.
    if (FMinimum < FMaximum)
        return std::int32_t(FMinimum + generator->bounded(qint64(FMaximum) - qint64(FMinimum)));
    // With no usable range the draw runs from 0 to 2147483646.
    return std::int32_t(generator->bounded(qint64(2147483647)));
}

// A byte field keeps the low eight bits, so 300 would be stored as 44; the range has to be checked
// before the call. Without a field nothing is stored, yet the change is still reported.
bool TFrame_ViewFieldDynamicInt::WriteIntValue(std::int32_t value) {
    if (FFieldByte) {
        FFieldByte->SetAsByte(std::uint8_t(value));
        FFieldByte->CommitChange(this);
    } else if (FFieldInteger) {
        FFieldInteger->SetAsInteger(value);
        FFieldInteger->CommitChange(this);
    }
    FireChanged();
    return true;
}

// ---- uniqueness ----

TObjectListBase* TFrame_ViewFieldDynamicInt::ContainerList() const {
    return AsObjectListBase(Container());
}

TObject* TFrame_ViewFieldDynamicInt::OwnObject() const {
    return FieldDynamic() ? FieldDynamic()->GetParentConfigObject() : nullptr;
}

std::unique_ptr<TConfigObjListQuery> TFrame_ViewFieldDynamicInt::OrderedQuery(TObjectListBase* list) {
    auto query = CreateOrderedListQuery(this, list, GetFieldName());
    query->Execute(this, list, nullptr);
    return query;
}

bool TFrame_ViewFieldDynamicInt::IsValueTaken(TObjectListBase* list, std::int32_t value) {
    const auto query = OrderedQuery(list);
    int row = FindRowByInteger(query.get(), value, 0);
    // The frame's own object may hold the value too, so its row is skipped and the search resumes
    // one row later. If rows 3 and 4 both hold 7 and row 3 is the own object, row 4 makes the
    // value taken.
    while (row >= 0 && query->Item(row) == OwnObject())
        row = FindRowByInteger(query.get(), value, row + 1);
    return row >= 0;
}

std::optional<std::int32_t> TFrame_ViewFieldDynamicInt::FreeValueInList(TObjectListBase* list) {
    const auto query = OrderedQuery(list);
    std::set<std::int32_t> taken;
    for (int row = 0; row < query->GetCount(); ++row) {
        TFieldDynamic* field = query->ItemFieldByIndex(row, 0);
        // The own object's value does not count as taken, so it may be drawn again.
        if (field && query->Item(row) != OwnObject())
            taken.insert(field->GetAsVariant().ToInteger());
    }
    // Random draws come first and usually end the search quickly in a sparse list; the ordered
    // scan below guarantees a result when the range is nearly full.
    for (int draw = 0; draw < kDraws; ++draw) {
        const std::int32_t value = RandomValueInRange();
        if (!taken.count(value))
            return value;
    }
    // An empty range gives the scan no bounds, so only the draws above can supply a value.
    if (FMinimum >= FMaximum)
        return std::nullopt;
    // The lowest free value lies at most one past the taken values above the minimum.
    for (std::int64_t value = FMinimum; value < FMaximum; ++value)
        if (!taken.count(std::int32_t(value)))
            return std::int32_t(value);
    return std::nullopt;
}

// A range error returns before the list is queried, so at most one message is set. Both limits are
// valid here, although the maximum is never handed out as a new value. A minimum equal to or above
// the maximum switches the range check off.
bool TFrame_ViewFieldDynamicInt::ValidateValue() {
    ErrorText.clear();
    WarningText.clear();
    bool result = true;
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    TObjectListBase* list = ContainerList();
    const std::int32_t value = GetIntValue();
    // A value shown from the file (its default after a refused stored text) is held to the range as a
    // typed one would be.
    if (FMinimum < FMaximum && (value < FMinimum || value > FMaximum)) {
        ErrorText =
            "Out side valid range (" + QString::number(FMinimum) + " .. " + QString::number(FMaximum) + ")";
        ShowValidity(true);
        return false;
    }
    if (params && (params->Unique() || params->UniqueWarn()) && list && IsValueTaken(list, value)) {
        // UniqueWarn wins when both flags are set: the duplicate is reported as a warning and the
        // value still passes.
        if (params->UniqueWarn()) {
            WarningText = QStringLiteral("WARNING: Value must be unique");
        } else {
            ErrorText = QStringLiteral("Value must be unique");
            result = false;
        }
    }
    ShowValidity(!result);
    return result;
}

// ---- a new object ----

void TFrame_ViewFieldDynamicInt::SetContainer(TObject* list, std::uint8_t mode) {
    TFrame_ViewFieldDynamic::SetContainer(list, mode);
    if (mode == bmNewObject)
        SetNewObjectValue(AsObjectListBase(list));
}

// The sources are tried in order: a unique value, the preset, the parameter node, then the record
// definition's default. The first that applies ends the search.
void TFrame_ViewFieldDynamicInt::SetNewObjectValue(TObjectListBase* list) {
    if (const TXMLReferenceFieldViewParams* params = GetFieldParams()) {
        if (params->InitNew() && (params->Unique() || params->UniqueWarn())) {
            if (!list) {
                SetIntValue(RandomValueInRange());
            } else if (const std::optional<std::int32_t> value = FreeValueInList(list)) {
                SetIntValue(*value);
            }
            // This returns even when the list has no free value left; the editor then keeps what
            // it shows and no later source is tried.
            return;
        }
        if (ApplyPresetValue())
            return;
        // A text that is no integer raises the conversion error.
        const TXmlNode& node = params->InitNew() ? params->InitNode() : params->DefaultNode();
        if (node) {
            SetIntValue(StrToInt(ParamsNodeText(node)));
            return;
        }
    }
    // Without a first value from the view: the definition's default.
    bool isNumber = false;
    // A missing default becomes an empty text, which fails to convert. The flag tells that case
    // from a real default of 0.
    const std::int32_t preset = DefinitionDefault().value_or(QString()).toInt(&isNumber);
    if (isNumber)
        SetIntValue(preset);
}

/*
 * Lets fields of a unit follow fields of its radio network and decides which of the two values is
 * written. Each item resolves its fields once in the constructor. Binding then selects the network
 * field to compare with, ApplyOverrideFlag turns that comparison into the unit's override flag,
 * and Write reads both the flag and the compare field. Binding therefore has to come before the
 * flags are applied, and the flags before writing. The list keeps separate indexes for the last
 * read and write lookups, so one does not disturb the other.
 */
#include "ProgCntrlOverrideList.h"

#include "definitions/XMLReferenceGUIViewBase.h"
#include "foundation/Exceptions.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/FieldDynamic.h"

namespace {

// A nil object raises the same exception as a missing field, so callers get a usable pointer or
// none at all.
TFieldDynamic* RequiredField(TObjectBasic* object, const QString& path) {
    TFieldDynamic* field = object ? object->FindField(path) : nullptr;
    if (!field)
        throw EProgrammingController("Field not found: '" + path + "'");
    return field;
}

TFieldDynamic* OptionalField(TObjectBasic* object, const QString& path) {
    return object && !path.isEmpty() ? object->FindField(path) : nullptr;
}

bool FlagIsSet(TFieldDynamic* field) {
    // A nil field or one that is not boolean counts as not set.
    auto* flag = dynamic_cast<TFieldBoolean*>(field);
    return flag && flag->GetAsBoolean();
}

} // namespace

// ---- TOverrideItem ----

TOverrideItem::TOverrideItem(TXMLRefFieldProg* definition, TObjectBasic* unit, TObjectBasic* existingUnit,
                             TObjectBasic* network)
    : FWhen(definition->ProgWhen()), FPreserve(definition->Preserve()),
      FPreserveOverrideFlag(definition->PreserveOverrideFlag()), FNetwork(network), FDefinition(definition) {
    const QString& path = definition->StructRefID();
    FField = RequiredField(unit, path);
    FExistingField = OptionalField(existingUnit, path);
    const TXMLReferenceGUIViewBaseOverride* override = definition->ViewOverride();
    // Without a view override the item has no flag and no compare field, so Write puts out the
    // unit's own value.
    if (!override)
        return;
    FExistingFlagField = OptionalField(existingUnit, override->OverrideOnFieldID());
    if (!override->OverrideOnFieldID().isEmpty())
        FFlagField = RequiredField(unit, override->OverrideOnFieldID());
    if (network) {
        FNetworkField = RequiredField(network, override->SelectionFieldID());
        FCompareField = FNetworkField;
    }
}

void TOverrideItem::Bind(TObjectBasic* network, bool reset) {
    BindField(network, reset, false);
}

void TOverrideItem::BindAndCopy(TObjectBasic* network, bool reset) {
    BindField(network, reset, true);
}

void TOverrideItem::BindField(TObjectBasic* network, bool reset, bool copy) {
    // Kept even when binding stops early, because ApplyOverrideFlag reads it later.
    FReset = reset;
    FOtherNetworkField = nullptr;
    // With no network, or when copying from an unselected field, the previous compare field stays
    // in force.
    if (!network || (copy && !FField->IsSelected()))
        return;
    // Starts from the constructor's network field, so a field from an earlier binding does not
    // linger when the new network lacks the selection field.
    FCompareField = FNetworkField;
    if (network == FNetwork) {
        if (copy && FNetworkField)
            FNetworkField->SetValueStr(FField->GetValueStr());
        return;
    }
    const TXMLReferenceGUIViewBaseOverride* override = FDefinition->ViewOverride();
    if (!override || override->SelectionFieldID().isEmpty())
        return;
    if (TFieldDynamic* other = network->FindField(override->SelectionFieldID())) {
        FOtherNetworkField = other;
        FCompareField = other;
        if (copy)
            other->SetValueStr(FField->GetValueStr());
    }
}

void TOverrideItem::ApplyOverrideFlag() {
    auto* flag = dynamic_cast<TFieldBoolean*>(FFlagField);
    if (!flag)
        return;
    // With nothing to follow, the unit's value has to count as its own.
    if (!FCompareField) {
        flag->SetAsBoolean(true);
        return;
    }
    // The order matters: a preserved flag of the existing unit beats a reset, and a reset beats
    // the comparison. With neither, a unit value of "5" against a network value of "3" sets the
    // flag, while equal texts clear it.
    if (FlagIsSet(FExistingFlagField) && FPreserveOverrideFlag)
        flag->SetAsBoolean(true);
    else if (FReset)
        flag->SetAsBoolean(false);
    else
        flag->SetAsBoolean(FField->GetValueStr() != FCompareField->GetValueStr());
}

void TOverrideItem::PreserveValue() {
    if (FPreserve && FExistingField)
        FField->SetValueStr(FExistingField->GetValueStr());
}

bool TOverrideItem::WrittenInto(bool newFile) const {
    // Always matches both cases and New only a new file; an item with another setting is written
    // into neither.
    return FWhen == TProgWhen::Always || (FWhen == TProgWhen::New && newFile);
}

TXmlNode TOverrideItem::Write(TXMLBase* document, const TXmlNode& node, bool recursive,
                              const TXMLConfigFormat& format) {
    if (FlagIsSet(FFlagField) || !FCompareField)
        return FField->WriteCfgContent(document, node, recursive, format);
    // Written as the unit's item but with the network's value, so the unit's field itself stays
    // unchanged.
    return FField->WriteCfgItemFrom(document, node, FCompareField);
}

// ---- TOverrideList ----

TOverrideList::~TOverrideList() {
    // Removes items from the back, so they are destroyed in reverse order of adding.
    while (!FItems.empty())
        FItems.pop_back();
}

void TOverrideList::Add(std::unique_ptr<TOverrideItem> item) {
    FItems.push_back(std::move(item));
}

TOverrideItem* TOverrideList::ItemAt(int index) const {
    // An index of -1 from a failed lookup gives nil, so ReadItem and WriteItem need no check of
    // their own.
    return index >= 0 && index < Count() ? FItems.at(static_cast<std::size_t>(index)).get() : nullptr;
}

// Compares by identity, not by value; if two items share a field, the first one added is found.
int TOverrideList::IndexOf(const TObject* object) const {
    for (int i = 0; object && i < Count(); ++i)
        if (FItems.at(static_cast<std::size_t>(i))->Field() == object)
            return i;
    return -1;
}

bool TOverrideList::HandlesRead(const TObject* object) {
    // A failed lookup also overwrites the index, so ReadItem cannot return the item of an earlier
    // call.
    FReadIndex = IndexOf(object);
    return FReadIndex >= 0;
}

bool TOverrideList::HandlesWrite(const TObject* object) {
    FWriteIndex = IndexOf(object);
    return FWriteIndex >= 0;
}

void TOverrideList::BindAll(TObjectBasic* network, bool reset, bool copy) {
    for (const auto& item : FItems)
        if (copy)
            item->BindAndCopy(network, reset);
        else
            item->Bind(network, reset);
}

void TOverrideList::ApplyOverrideFlags() {
    for (const auto& item : FItems)
        if (item->Field()->IsSelected())
            item->ApplyOverrideFlag();
}

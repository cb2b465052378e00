// The network override items of the programming controller: one per "FieldProg" of its definition, each a
// field of the unit that follows a field of its radio network unless the unit overrides it.
#pragma once

#include "definitions/XMLReferenceProg.h"
#include "foundation/XMLCommon.h"

#include <memory>
#include <vector>

class TFieldDynamic;
class TObjectBase;
class TObjectBasic;
class TXMLBase;
struct TXMLConfigFormat;

class TOverrideItem {
public:
    // The unit's field at the definition's path must exist, as must the override flag field and, with a
    // network, the network field it follows; else EProgrammingController "Field not found: '...'".
    TOverrideItem(TXMLRefFieldProg* definition, TObjectBasic* unit, TObjectBasic* existingUnit,
                  TObjectBasic* network);

    // The compare field follows the network; the copying form writes the unit's text into it first.
    void Bind(TObjectBasic* network, bool reset);
    void BindAndCopy(TObjectBasic* network, bool reset);
    // Sets the override flag from the binding: preserved, reset or whether the values differ.
    void ApplyOverrideFlag();
    // A field outside the device configuration takes the existing unit's text when it preserves.
    void PreserveValue();
    // Whether the item is written into a new file (true) or an existing one (false).
    bool WrittenInto(bool newFile) const;
    // The unit's own value (flag set or no network field) or the network's.
    TXmlNode Write(TXMLBase* document, const TXmlNode& node, bool recursive, const TXMLConfigFormat& format);

    TFieldDynamic* Field() const { return FField; }
    TFieldDynamic* FlagField() const { return FFlagField; }
    TFieldDynamic* NetworkField() const { return FNetworkField; }
    TFieldDynamic* CompareField() const { return FCompareField; }
    TXMLRefFieldProg* Definition() const { return FDefinition; }

private:
    void BindField(TObjectBasic* network, bool reset, bool copy);

    TProgWhen FWhen = TProgWhen::Always;
    bool FPreserve = false;
    bool FPreserveOverrideFlag = false;
    TFieldDynamic* FExistingField = nullptr;
    TFieldDynamic* FExistingFlagField = nullptr;
    TFieldDynamic* FField = nullptr;
    TFieldDynamic* FFlagField = nullptr;
    TFieldDynamic* FNetworkField = nullptr;
    TFieldDynamic* FOtherNetworkField = nullptr;
    TFieldDynamic* FCompareField = nullptr;
    TObjectBasic* FNetwork = nullptr;
    bool FReset = false;
    TXMLRefFieldProg* FDefinition = nullptr;
};

// The items in definition order, with the item found by the last read and by the last write lookup.
class TOverrideList {
public:
    TOverrideList() = default;
    ~TOverrideList();
    TOverrideList(const TOverrideList&) = delete;
    TOverrideList& operator=(const TOverrideList&) = delete;

    void Add(std::unique_ptr<TOverrideItem> item);
    // The item whose unit field is the object, remembered for the read or the write; false when none.
    bool HandlesRead(const TObject* object);
    bool HandlesWrite(const TObject* object);
    TOverrideItem* ReadItem() const { return ItemAt(FReadIndex); }
    TOverrideItem* WriteItem() const { return ItemAt(FWriteIndex); }
    void BindAll(TObjectBasic* network, bool reset, bool copy);
    // ApplyOverrideFlag of every item whose unit field is selected.
    void ApplyOverrideFlags();

    int Count() const { return static_cast<int>(FItems.size()); }
    TOverrideItem* Item(int index) const { return ItemAt(index); }

private:
    TOverrideItem* ItemAt(int index) const;
    int IndexOf(const TObject* object) const;

    std::vector<std::unique_ptr<TOverrideItem>> FItems;
    int FReadIndex = -1;
    int FWriteIndex = -1;
};

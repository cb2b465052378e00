// Register address restriction ranges: the ranges a register may be chosen from, the lists that hold
// them (from a definition or built in), and the search, filter and sort operations over range arrays.
#pragma once

#include "definitions/IOTypeTables.h"
#include "definitions/XMLReferenceBaseObject.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Directions of a range; inout matches every direction.
constexpr std::uint8_t IODirInOut = 0;
constexpr std::uint8_t IODirIn = 1;
constexpr std::uint8_t IODirOut = 2;

// One allowed range of register numbers with its data type, direction and alignment rules. The rules
// are carried here and enforced by the register selector.
class TIOAddressRestrictionRange : public TXMLReferenceObject {
    T_DECLARE_CLASS(TIOAddressRestrictionRange)
public:
    using TXMLReferenceObject::TXMLReferenceObject;

    // Reads "First", "Last", "Type", "Direction", "EvenReq", "OddReq", "EvenCountReq", "Description" and
    // "Hint" from the element. A "Direction" other than "inout", "in" or "out" (also a missing one)
    // raises EXMLReference "Invalid Direction"; a "First" or "Last" that is no integer raises
    // EConvertError.
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    // Sets every field of a range made without a definition node.
    void Assign(std::int32_t first, std::int32_t last, TDataType type, std::uint8_t direction, bool oddReq,
                bool evenReq, bool evenCountReq, const QString& description, const QString& hint);

    std::int32_t First() const { return FFirst; }
    std::int32_t Last() const { return FLast; }
    TDataType Type() const { return FType; }
    std::uint8_t Direction() const { return FDirection; }
    bool EvenReq() const { return FEvenReq; }
    bool OddReq() const { return FOddReq; }
    bool EvenCountReq() const { return FEvenCountReq; }
    const QString& Description() const { return FDescription; }
    const QString& Hint() const { return FHint; }

private:
    std::int32_t FFirst = -1;
    std::int32_t FLast = -1;
    TDataType FType = DT_NotDefined;
    std::uint8_t FDirection = IODirInOut;
    bool FEvenReq = false;
    bool FOddReq = false;
    bool FEvenCountReq = false;
    QString FDescription;
    QString FHint;
};

// Copies of the references; the ranges belong to their list and never change.
using TIOAddressRestrictionRangeArray = QList<const TIOAddressRestrictionRange*>;

// The ranges of one purpose, in order: read from a definition's "tr" children, or built in by a
// descendant's CreateBuiltIn.
class TIOAddressRestrictionRangeList : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TIOAddressRestrictionRangeList)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;

    // Makes a built-in list of class T without a definition node.
    template <class T> static std::unique_ptr<T> BuildBuiltIn() {
        auto list = std::make_unique<T>(nullptr);
        list->CreateBuiltIn();
        return list;
    }

    // The inherited constructor, then one range per "tr" child in document order.
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    // Item element "tr", item class TIOAddressRestrictionRange.
    void SetItemElementName() override;
    // Empties the list and appends the built-in rows; raises EAbstractError for a class without rows.
    virtual void CreateBuiltIn();

    // A range without a definition node, appended.
    void AddRange(std::int32_t first, std::int32_t last, TDataType type, std::uint8_t direction, bool oddReq,
                  bool evenReq, bool evenCountReq, const QString& description, const QString& hint);
    TIOAddressRestrictionRangeArray GetRanges() const { return FRanges; }
    int RangeCount() const { return int(FRanges.size()); }

protected:
    void ClearRanges();

private:
    TIOAddressRestrictionRangeArray FRanges;
};

// The built-in lists: the generic ones with rows, the family classes without, and the D8 lists.
#define T_DECLARE_RANGE_LIST(Class, Parent)                                                                  \
    class Class : public Parent {                                                                            \
        T_DECLARE_CLASS(Class)                                                                               \
    public:                                                                                                  \
        using Parent::Parent;                                                                                \
        void CreateBuiltIn() override;                                                                       \
    };
#define T_DECLARE_RANGE_FAMILY(Class)                                                                        \
    class Class : public TIOAddressRestrictionRangeList {                                                    \
        T_DECLARE_CLASS(Class)                                                                               \
    public:                                                                                                  \
        using TIOAddressRestrictionRangeList::TIOAddressRestrictionRangeList;                                \
    };

T_DECLARE_RANGE_LIST(TBlockRestrictions0List, TIOAddressRestrictionRangeList)
T_DECLARE_RANGE_LIST(TBlockRestrictionsModbusList, TIOAddressRestrictionRangeList)
T_DECLARE_RANGE_LIST(TBlockRestrictionsModbusReadList, TIOAddressRestrictionRangeList)
T_DECLARE_RANGE_FAMILY(TBlockRestrictionsModbusTCPWriteList)
T_DECLARE_RANGE_FAMILY(TBlockRestrictionsModbusTCPReadList)
T_DECLARE_RANGE_FAMILY(TBlockRestrictions1List)
T_DECLARE_RANGE_FAMILY(TBlockRestrictions2List)
T_DECLARE_RANGE_FAMILY(TBlockRestrictions2FailSafeList)
T_DECLARE_RANGE_FAMILY(TBlockRestrictions3List)
T_DECLARE_RANGE_FAMILY(TBlockRestrictionsForceMappingMeshList)
T_DECLARE_RANGE_LIST(TD8BlockRestrictionsModbusTCPWriteList, TBlockRestrictionsModbusTCPWriteList)
T_DECLARE_RANGE_LIST(TD8BlockRestrictionsModbusTCPReadList, TBlockRestrictionsModbusTCPReadList)
T_DECLARE_RANGE_LIST(TD8BlockRestrictions1List, TBlockRestrictions1List)
T_DECLARE_RANGE_LIST(TD8BlockRestrictions1Type1List, TIOAddressRestrictionRangeList)
T_DECLARE_RANGE_LIST(TD8BlockRestrictions2List, TBlockRestrictions2List)
T_DECLARE_RANGE_LIST(TD8BlockRestrictions2FailSafeList, TBlockRestrictions2FailSafeList)
T_DECLARE_RANGE_LIST(TD8BlockRestrictions3List, TBlockRestrictions3List)
T_DECLARE_RANGE_LIST(TD8BlockRestrictionsForceMappingMeshList, TBlockRestrictionsForceMappingMeshList)
T_DECLARE_RANGE_LIST(TD8BlockRestrictionsModbusTCPFailRegisterList, TIOAddressRestrictionRangeList)

#undef T_DECLARE_RANGE_LIST
#undef T_DECLARE_RANGE_FAMILY

// The twelve shared built-in lists, one instance of each class, built in the start-up order and freed
// in reverse. One set exists at a time; the range getters below read it.
class TBuiltInRestrictionLists {
public:
    TBuiltInRestrictionLists();
    ~TBuiltInRestrictionLists();
    TBuiltInRestrictionLists(const TBuiltInRestrictionLists&) = delete;
    TBuiltInRestrictionLists& operator=(const TBuiltInRestrictionLists&) = delete;

    // The lists in building order.
    const std::vector<std::unique_ptr<TIOAddressRestrictionRangeList>>& Lists() const { return FLists; }
    // The shared list of exactly that class; raises Exception when the lists are not built or the class
    // has no shared list.
    static const TIOAddressRestrictionRangeList& Find(const TClassRef& classRef);
    static bool Exist();

private:
    std::vector<std::unique_ptr<TIOAddressRestrictionRangeList>> FLists;
};

// Copies of the shared lists' arrays.
TIOAddressRestrictionRangeArray GetBlockRestrictions0Ranges();
TIOAddressRestrictionRangeArray GetBlockRestrictionsModbusRanges();
TIOAddressRestrictionRangeArray GetD8ModbusTCPWriteRanges();
TIOAddressRestrictionRangeArray GetD8ModbusTCPReadRanges();
TIOAddressRestrictionRangeArray GetD8BlockRestrictions1Ranges();
TIOAddressRestrictionRangeArray GetD8FailSafeRanges();
TIOAddressRestrictionRangeArray GetD8BlockRestrictions3Ranges();
TIOAddressRestrictionRangeArray GetD8ForceMappingMeshRanges();
TIOAddressRestrictionRangeArray GetD8ModbusTCPFailRegisterRanges();

// First <= address <= Last.
bool RestrictionRangeContains(const TIOAddressRestrictionRange& range, std::int32_t address);
// Searches from start (0 when negative) for the first range holding the address; the index is that
// range's, or the array length when none holds it.
bool FindRestrictionRange(const TIOAddressRestrictionRangeArray& ranges, std::int32_t address, int& index,
                          int start);
bool FindRestrictionRangeInVar(const TIOAddressRestrictionRangeArray& ranges, std::int32_t address,
                               int& index, int start);
// The index of the first range from start that holds the address, or -1.
int IndexOfRestrictionRange(const TIOAddressRestrictionRangeArray& ranges, std::int32_t address, int start);
bool DataTypeInSet(TDataType type, const TDataTypeArray& types);
// Equal, or either is inout.
bool DirectionsMatch(std::uint8_t a, std::uint8_t b);
// The ranges whose type is in the set and whose direction matches, in their order.
TIOAddressRestrictionRangeArray FilterRestrictionRanges(const TIOAddressRestrictionRangeArray& ranges,
                                                        const TDataTypeArray& types, std::uint8_t direction);
// Inout and in ranges, then out ranges (the other way round without inputsFirst), each in their order.
TIOAddressRestrictionRangeArray
SortRestrictionRangesByDirection(const TIOAddressRestrictionRangeArray& ranges, bool inputsFirst);

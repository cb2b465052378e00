/*
 * Turns fixed tables of register ranges into list objects, shares one set of those lists, and
 * answers searches over their ranges. Constructing TBuiltInRestrictionLists builds the lists
 * through CreateBuiltIn, which copies descriptions and hints out of the application's string
 * tables at that moment, and then publishes the set through CurrentLists. The range getters find a
 * list by its exact class and return a copied array of pointers, so the set must be built before
 * they are called and must outlive the arrays they return. Lists read from a definition fill the
 * same kind of array through Create. The free functions at the end work on such arrays whatever
 * their source.
 */
#include "IOAddressingRestrictions.h"

#include "foundation/AppStrings.h"
#include "foundation/Exceptions.h"
#include "platform/SysUtils.h"

#include <array>
#include <span>

// The second argument repeats the C++ base class given in the header; change the two together.
T_DEFINE_REFERENCE_CLASS(TIOAddressRestrictionRange, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TIOAddressRestrictionRangeList, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TBlockRestrictions0List, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TBlockRestrictionsModbusList, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TBlockRestrictionsModbusReadList, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TBlockRestrictionsModbusTCPWriteList, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TBlockRestrictionsModbusTCPReadList, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TBlockRestrictions1List, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TBlockRestrictions2List, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TBlockRestrictions2FailSafeList, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TBlockRestrictions3List, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TBlockRestrictionsForceMappingMeshList, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TD8BlockRestrictionsModbusTCPWriteList, TBlockRestrictionsModbusTCPWriteList)
T_DEFINE_REFERENCE_CLASS(TD8BlockRestrictionsModbusTCPReadList, TBlockRestrictionsModbusTCPReadList)
T_DEFINE_REFERENCE_CLASS(TD8BlockRestrictions1List, TBlockRestrictions1List)
T_DEFINE_REFERENCE_CLASS(TD8BlockRestrictions1Type1List, TIOAddressRestrictionRangeList)
T_DEFINE_REFERENCE_CLASS(TD8BlockRestrictions2List, TBlockRestrictions2List)
T_DEFINE_REFERENCE_CLASS(TD8BlockRestrictions2FailSafeList, TBlockRestrictions2FailSafeList)
T_DEFINE_REFERENCE_CLASS(TD8BlockRestrictions3List, TBlockRestrictions3List)
T_DEFINE_REFERENCE_CLASS(TD8BlockRestrictionsForceMappingMeshList, TBlockRestrictionsForceMappingMeshList)
T_DEFINE_REFERENCE_CLASS(TD8BlockRestrictionsModbusTCPFailRegisterList, TIOAddressRestrictionRangeList)

namespace {

// Case and surrounding blanks do not matter: " DWord " becomes "dword" and gives DT_DWord. An
// unknown or empty word gives DT_NotDefined and no error, unlike DirectionOfWord, which raises.
TDataType DataTypeOfWord(const QString& text) {
    const QString word = LowerCase(Trim(text));
    if (word == u"bit")
        return DT_Bit;
    if (word == u"word")
        return DT_Word;
    if (word == u"dword")
        return DT_DWord;
    if (word == u"dfloat")
        return DT_DFloat;
    return DT_NotDefined;
}

// Accepts the same loose spelling as DataTypeOfWord, but has no fallback value: an empty or
// unknown word raises, so a wrong direction cannot turn into IODirInOut, which would match every
// filter.
std::uint8_t DirectionOfWord(const QString& text) {
    const QString word = LowerCase(Trim(text));
    if (word == u"inout")
        return IODirInOut;
    if (word == u"in")
        return IODirIn;
    if (word == u"out")
        return IODirOut;
    throw EXMLReference(QStringLiteral("Invalid Direction"));
}

// The texts of the D8 family's ranges.
enum class TRangeKey { DO, GDO, DI, GDI, AI, GAI, AI32, GAI32, AIF, GAIF, AO, GAO, AO32, AOF };

// Holds its own strings, so a range built from it does not follow later changes of the
// application's string tables.
struct TRangeTexts {
    QString Description;
    QString Hint;
};

// A key with a leading G takes its name from the general table but shares the hint of its plain
// counterpart: DI and GDI differ in description and have the same hint. The tables are read on
// each call, so they must hold their final texts before the built-in lists are built.
TRangeTexts TextsOf(TRangeKey key) {
    const TIOAddressGroupsTexts& names = AppStrings().RegisterGroupNames;
    const TIOAddressGroupsTexts& general = AppStrings().GenRegisterGroupNames;
    const TIOAddressGroupsTexts& hints = AppStrings().RegisterGroupDescriptions;
    switch (key) {
    case TRangeKey::DO:
        return {names.DigitalOutputs, hints.DigitalOutputs};
    case TRangeKey::GDO:
        return {general.DigitalOutputs, hints.DigitalOutputs};
    case TRangeKey::DI:
        return {names.DigitalInputs, hints.DigitalInputs};
    case TRangeKey::GDI:
        return {general.DigitalInputs, hints.DigitalInputs};
    case TRangeKey::AI:
        return {names.AnalogueInputs, hints.AnalogueInputs};
    case TRangeKey::GAI:
        return {general.AnalogueInputs, hints.AnalogueInputs};
    case TRangeKey::AI32:
        return {names.AnalogueInputs32Bit, hints.AnalogueInputs32Bit};
    case TRangeKey::GAI32:
        return {general.AnalogueInputs32Bit, hints.AnalogueInputs32Bit};
    case TRangeKey::AIF:
        return {names.AnalogueInputsFloat, hints.AnalogueInputsFloat};
    case TRangeKey::GAIF:
        return {general.AnalogueInputsFloat, hints.AnalogueInputsFloat};
    case TRangeKey::AO:
        return {names.AnalogueOutputs, hints.AnalogueOutputs};
    case TRangeKey::GAO:
        return {general.AnalogueOutputs, hints.AnalogueOutputs};
    case TRangeKey::AO32:
        return {names.AnalogueOutputs32Bit, hints.AnalogueOutputs32Bit};
    case TRangeKey::AOF:
        return {names.AnalogueOutputsFloat, hints.AnalogueOutputsFloat};
    }
    // Every enumerator returns inside the switch; only a value outside the enum gets here, and it
    // yields empty texts.
    return {};
}

// One row of a D8 list: "Odd" sets OddReq, "EvenCount" EvenCountReq; EvenReq is never set.
struct TD8Row {
    // The tables fill these fields by position, so their order must not change without changing
    // every row.
    std::int32_t First;
    // Inclusive: 46001 to 46040 is 40 register numbers.
    std::int32_t Last;
    TDataType Type;
    std::uint8_t Direction;
    TRangeKey Key;
    // A row that leaves out the trailing flags gets false for both.
    bool Odd = false;
    bool EvenCount = false;
};

// Appends in table order and does not clear the list first; the CreateBuiltIn methods do that. The
// literal false is the evenReq argument, which stands between the odd and even-count flags.
// AO32Row thus arrives as AddRange(46001, 46040, DT_DWord, IODirOut, true, false, true, ...).
void AddD8Rows(TIOAddressRestrictionRangeList& list, std::span<const TD8Row> rows) {
    for (const TD8Row& row : rows) {
        const TRangeTexts texts = TextsOf(row.Key);
        list.AddRange(row.First, row.Last, row.Type, row.Direction, row.Odd, false, row.EvenCount,
                      texts.Description, texts.Hint);
    }
}

// The generic Modbus register space; the read list starts its input groups at 501.
void AddModbusRows(TIOAddressRestrictionRangeList& list, std::int32_t inputOffset) {
    // The first four names are taken by position, in the order of the rows below: output bits,
    // input bits, input words, output words.
    const TStringArray names = GetModbusAddressGroupNames();
    list.AddRange(1, 9999, DT_Bit, IODirOut, false, false, false, names.at(0), {});
    // Only the start moves with the offset, the end stays: 0 gives 10001 to 19999, 500 gives 10501
    // to 19999. The output rows ignore the offset.
    list.AddRange(10001 + inputOffset, 19999, DT_Bit, IODirIn, false, false, false, names.at(1), {});
    list.AddRange(30001 + inputOffset, 39999, DT_Word, IODirIn, false, false, false, names.at(2), {});
    list.AddRange(40001, 49999, DT_Word, IODirOut, false, false, false, names.at(3), {});
}

using enum TRangeKey;

// This row and the next five are shared by several tables, so an edit here changes every list
// whose table names the row.
constexpr TD8Row DORow{1, 3000, DT_Bit, IODirOut, DO};
constexpr TD8Row AORow{40001, 42500, DT_Word, IODirOut, AO};
// Starts on an odd number and spans 40 registers, which makes 20 pairs, the first at 46001 and the
// last at 46039.
constexpr TD8Row AO32Row{46001, 46040, DT_DWord, IODirOut, AO32, true, true};
constexpr TD8Row AOFRow{48001, 48040, DT_DFloat, IODirOut, AOF, true, true};
constexpr TD8Row AIFRow{38001, 38040, DT_DFloat, IODirIn, AIF, true, true};
// The last eight registers of AIFRow's range, or four pairs. A table that uses this row in place
// of AIFRow leaves 38001 to 38032 out.
constexpr TD8Row GAIFRow{38033, 38040, DT_DFloat, IODirIn, GAIF, true, true};

// Rows overlap on purpose of lookup by order: 501 to 3000 lies inside DORow. A search for 700 from
// index 0 stops at DORow; only a search from index 1 finds the GDO row. Reordering rows therefore
// changes which one a search returns.
constexpr std::array ModbusTCPWriteRows{
    DORow,
    TD8Row{501, 3000, DT_Bit, IODirOut, GDO},
    TD8Row{10001, 12500, DT_Bit, IODirIn, DI},
    TD8Row{10501, 12500, DT_Bit, IODirIn, GDI},
    TD8Row{30001, 32500, DT_Word, IODirIn, AI},
    TD8Row{30501, 32500, DT_Word, IODirIn, GAI},
    TD8Row{36001, 36040, DT_DWord, IODirIn, AI32, true, true},
    AIFRow,
    AORow,
    TD8Row{40501, 42500, DT_Word, IODirOut, GAO},
    AO32Row,
    AOFRow,
};

// The output rows equal those of ModbusTCPWriteRows, but the inputs appear only in their narrower
// G form. Addresses such as 10100, 30100, 36005 and 38010 are in the write table and in no row
// here.
constexpr std::array ModbusTCPReadRows{
    DORow,
    TD8Row{501, 3000, DT_Bit, IODirOut, GDO},
    TD8Row{10501, 12500, DT_Bit, IODirIn, GDI},
    TD8Row{30501, 32500, DT_Word, IODirIn, GAI},
    TD8Row{36009, 36040, DT_DWord, IODirIn, GAI32, true, true},
    GAIFRow,
    AORow,
    TD8Row{40501, 42500, DT_Word, IODirOut, GAO},
    AO32Row,
    AOFRow,
};

// The rows of the first D8 list, with its two floating-point rows marked.
struct TD8Row1 {
    TD8Row Row;
    // Read by AddRestrictions1Rows alone; it does not reach the range objects.
    bool Float;
};
// The two dword rows are written out here with the odd flag alone, so their even-count flag is
// false; replacing the second by AO32Row would add that rule. The GDI and GAI rows are inout here,
// while the Modbus TCP tables have them as in.
constexpr std::array Restrictions1Rows{
    TD8Row1{DORow, false},
    TD8Row1{{10001, 12500, DT_Bit, IODirIn, DI}, false},
    TD8Row1{{10501, 12500, DT_Bit, IODirInOut, GDI}, false},
    TD8Row1{{30001, 32500, DT_Word, IODirIn, AI}, false},
    TD8Row1{{30501, 32500, DT_Word, IODirInOut, GAI}, false},
    TD8Row1{{36001, 36040, DT_DWord, IODirIn, AI32, true}, false},
    TD8Row1{AIFRow, true},
    TD8Row1{AORow, false},
    TD8Row1{{46001, 46040, DT_DWord, IODirOut, AO32, true}, false},
    TD8Row1{AOFRow, true},
};

// One table serves two lists, so a change to a common row reaches both. Without floats, eight of
// the ten rows remain, in the same order.
void AddRestrictions1Rows(TIOAddressRestrictionRangeList& list, bool withFloats) {
    for (const TD8Row1& row : Restrictions1Rows)
        if (withFloats || !row.Float)
            AddD8Rows(list, std::span(&row.Row, 1));
}

// Has no GAI row, unlike Restrictions1Rows. Filtering for DT_Word and IODirOut gives just AORow
// here, whereas the first list also gives its inout GAI row.
constexpr std::array Restrictions2Rows{
    DORow,
    TD8Row{10001, 12500, DT_Bit, IODirIn, DI},
    TD8Row{10501, 12500, DT_Bit, IODirInOut, GDI},
    TD8Row{30001, 32500, DT_Word, IODirIn, AI},
    TD8Row{36001, 36040, DT_DWord, IODirIn, AI32, true, true},
    AIFRow,
    AORow,
    AO32Row,
    AOFRow,
};

// 36017-36040 twice: first as a word range, then as a dword range.
constexpr std::array Restrictions2FailSafeRows{
    DORow,
    TD8Row{10021, 12500, DT_Bit, IODirInOut, GDI},
    TD8Row{30017, 32500, DT_Word, IODirInOut, GAI},
    TD8Row{36017, 36040, DT_Word, IODirInOut, GAI},
    TD8Row{36017, 36040, DT_DWord, IODirIn, GAI32, true, true},
    GAIFRow,
    AORow,
    AO32Row,
    AOFRow,
};

// Has no bit rows, so filtering this list for DT_Bit alone gives an empty array.
constexpr std::array Restrictions3Rows{
    TD8Row{30001, 32500, DT_Word, IODirIn, AI},
    TD8Row{30501, 32500, DT_Word, IODirInOut, GAI},
    TD8Row{36001, 36040, DT_DWord, IODirIn, AI32, true, true},
    AIFRow,
    AORow,
    AO32Row,
    AOFRow,
};

// Bit registers only; a word or dword address such as 40001 is in no row.
constexpr std::array ForceMappingMeshRows{
    DORow,
    TD8Row{10501, 12500, DT_Bit, IODirIn, GDI},
};

// Holds bit and word rows only. The inout GDI and GAI rows pass a filter for either direction.
constexpr std::array FailRegisterRows{
    DORow,
    TD8Row{10501, 12500, DT_Bit, IODirInOut, GDI},
    TD8Row{30501, 32500, DT_Word, IODirInOut, GAI},
    AORow,
};

// The single slot that names the published set, null until one is built. It returns a reference to
// the pointer so that the constructor and destructor can write it; it does not own the set.
TBuiltInRestrictionLists*& CurrentLists() {
    static TBuiltInRestrictionLists* current = nullptr;
    return current;
}

// Raises through Find when no set is published. The array is a copy, but its pointers still refer
// to ranges owned by the shared list.
TIOAddressRestrictionRangeArray SharedRanges(const TClassRef& classRef) {
    return TBuiltInRestrictionLists::Find(classRef).GetRanges();
}

} // namespace

// ---- TIOAddressRestrictionRange ----

void TIOAddressRestrictionRange::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    // Missing limits become -1. With both missing the range holds only address -1; with First 100
    // and no Last it holds nothing, since no address is both at least 100 and at most -1.
    FFirst = ReadChildInteger(FNode, QStringLiteral("First"), -1);
    FLast = ReadChildInteger(FNode, QStringLiteral("Last"), -1);
    FType = DataTypeOfWord(ReadTextOrDefault(FNode, QStringLiteral("Type"), {}));
    // The element is fetched as a node, not with a default text, so that its absence is checked
    // here before its value is read.
    const TXmlNode direction = FirstChildElementNamed(QStringLiteral("Direction"));
    if (!direction)
        throw EXMLReference(QStringLiteral("Invalid Direction"));
    FDirection = DirectionOfWord(NodeValueText(direction));
    // The three rules are optional and off when absent. A definition can switch EvenReq on, which
    // the built-in D8 rows cannot.
    FEvenReq = ReadChildBool(FNode, QStringLiteral("EvenReq"), false);
    FOddReq = ReadChildBool(FNode, QStringLiteral("OddReq"), false);
    FEvenCountReq = ReadChildBool(FNode, QStringLiteral("EvenCountReq"), false);
    FDescription = ReadTextOrDefault(FNode, QStringLiteral("Description"), {});
    FHint = ReadTextOrDefault(FNode, QStringLiteral("Hint"), {});
}

// Note the order odd, even, even count: the compiler does not notice swapped bool arguments. The
// limits are stored unchecked, and a range whose first exceeds its last contains no address.
void TIOAddressRestrictionRange::Assign(std::int32_t first, std::int32_t last, TDataType type,
                                        std::uint8_t direction, bool oddReq, bool evenReq, bool evenCountReq,
                                        const QString& description, const QString& hint) {
    FFirst = first;
    FLast = last;
    FType = type;
    FDirection = direction;
    FOddReq = oddReq;
    FEvenReq = evenReq;
    FEvenCountReq = evenCountReq;
    FDescription = description;
    FHint = hint;
}

// ---- TIOAddressRestrictionRangeList ----

void TIOAddressRestrictionRangeList::Create(TXmlDocument* document, const TXmlNode& node,
                                            const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    // FRanges holds plain pointers to the loaded items. An item that is not a range makes the cast
    // null and is passed over.
    for (TXMLReferenceObject* item : LoadNamedItems())
        if (const auto* range = dynamic_cast<const TIOAddressRestrictionRange*>(item))
            FRanges.append(range);
}

void TIOAddressRestrictionRangeList::SetItemElementName() {
    FItemElementName = QStringLiteral("tr");
    FItemClass = &TIOAddressRestrictionRange::ClassRef();
}

// Reached by the family classes that declare no override, for example through
// BuildBuiltIn<TBlockRestrictions2List>(). A pure virtual method would make those classes and this
// one abstract, so they could not be instantiated for lists read from a definition.
void TIOAddressRestrictionRangeList::CreateBuiltIn() {
    throw EAbstractError(ClassName() + " has no built-in ranges");
}

void TIOAddressRestrictionRangeList::AddRange(std::int32_t first, std::int32_t last, TDataType type,
                                              std::uint8_t direction, bool oddReq, bool evenReq,
                                              bool evenCountReq, const QString& description,
                                              const QString& hint) {
    // The range must be filled before the move, because the local pointer is empty afterwards.
    // AddChild takes over ownership, and FRanges keeps the plain pointer it returns.
    auto range = std::make_unique<TIOAddressRestrictionRange>(this);
    range->Assign(first, last, type, direction, oddReq, evenReq, evenCountReq, description, hint);
    FRanges.append(static_cast<const TIOAddressRestrictionRange*>(AddChild(std::move(range))));
}

// Drops the pointers only; it does not destroy the range objects, which were handed to AddChild.
void TIOAddressRestrictionRangeList::ClearRanges() {
    FRanges.clear();
}

// One row covers 0 to 65535 in both directions. Its type is DT_NotDefined, so a filter for DT_Word
// alone removes it although its direction matches everything.
void TBlockRestrictions0List::CreateBuiltIn() {
    ClearRanges();
    AddRange(0, 65535, DT_NotDefined, IODirInOut, false, false, false, QStringLiteral("General IO"), {});
}

void TBlockRestrictionsModbusList::CreateBuiltIn() {
    ClearRanges();
    AddModbusRows(*this, 0);
}

// With the offset of 500, addresses 10001 to 10500 and 30001 to 30500 belong to no row of this
// list.
void TBlockRestrictionsModbusReadList::CreateBuiltIn() {
    ClearRanges();
    AddModbusRows(*this, 500);
}

void TD8BlockRestrictionsModbusTCPWriteList::CreateBuiltIn() {
    ClearRanges();
    AddD8Rows(*this, ModbusTCPWriteRows);
}

void TD8BlockRestrictionsModbusTCPReadList::CreateBuiltIn() {
    ClearRanges();
    AddD8Rows(*this, ModbusTCPReadRows);
}

void TD8BlockRestrictions1List::CreateBuiltIn() {
    ClearRanges();
    AddRestrictions1Rows(*this, true);
}

// Leaves out the rows marked Float, so 38001 and 48001 are found in TD8BlockRestrictions1List but
// not here.
void TD8BlockRestrictions1Type1List::CreateBuiltIn() {
    ClearRanges();
    AddRestrictions1Rows(*this, false);
}

void TD8BlockRestrictions2List::CreateBuiltIn() {
    ClearRanges();
    AddD8Rows(*this, Restrictions2Rows);
}

// Address 36017 is found first at index 3 as a word and, searching on from index 4, as a dword. To
// get one meaning only, filter by type before searching.
void TD8BlockRestrictions2FailSafeList::CreateBuiltIn() {
    ClearRanges();
    AddD8Rows(*this, Restrictions2FailSafeRows);
}

void TD8BlockRestrictions3List::CreateBuiltIn() {
    ClearRanges();
    AddD8Rows(*this, Restrictions3Rows);
}

void TD8BlockRestrictionsForceMappingMeshList::CreateBuiltIn() {
    ClearRanges();
    AddD8Rows(*this, ForceMappingMeshRows);
}

void TD8BlockRestrictionsModbusTCPFailRegisterList::CreateBuiltIn() {
    ClearRanges();
    AddD8Rows(*this, FailRegisterRows);
}

// ---- TBuiltInRestrictionLists ----

TBuiltInRestrictionLists::TBuiltInRestrictionLists() {
    // Checked before anything is built. Throwing from the constructor means this object's
    // destructor does not run, so the slot keeps pointing to the existing set.
    if (CurrentLists())
        throw Exception(QStringLiteral("The built-in register ranges exist already"));
    // Find returns the first list of a class, so each class is added once. A new shared list needs
    // its own line here, or Find raises for it.
    FLists.push_back(TIOAddressRestrictionRangeList::BuildBuiltIn<TBlockRestrictions0List>());
    FLists.push_back(TIOAddressRestrictionRangeList::BuildBuiltIn<TBlockRestrictionsModbusList>());
    FLists.push_back(TIOAddressRestrictionRangeList::BuildBuiltIn<TBlockRestrictionsModbusReadList>());
    FLists.push_back(TIOAddressRestrictionRangeList::BuildBuiltIn<TD8BlockRestrictionsModbusTCPWriteList>());
    FLists.push_back(TIOAddressRestrictionRangeList::BuildBuiltIn<TD8BlockRestrictionsModbusTCPReadList>());
    FLists.push_back(TIOAddressRestrictionRangeList::BuildBuiltIn<TD8BlockRestrictions1List>());
    FLists.push_back(TIOAddressRestrictionRangeList::BuildBuiltIn<TD8BlockRestrictions1Type1List>());
    FLists.push_back(TIOAddressRestrictionRangeList::BuildBuiltIn<TD8BlockRestrictions2List>());
    FLists.push_back(TIOAddressRestrictionRangeList::BuildBuiltIn<TD8BlockRestrictions2FailSafeList>());
    FLists.push_back(TIOAddressRestrictionRangeList::BuildBuiltIn<TD8BlockRestrictions3List>());
    FLists.push_back(
        TIOAddressRestrictionRangeList::BuildBuiltIn<TD8BlockRestrictionsForceMappingMeshList>());
    FLists.push_back(
        TIOAddressRestrictionRangeList::BuildBuiltIn<TD8BlockRestrictionsModbusTCPFailRegisterList>());
    // Published last: if building a list raises, the slot is still null and the lists made so far
    // are freed with the vector.
    CurrentLists() = this;
}

TBuiltInRestrictionLists::~TBuiltInRestrictionLists() {
    // Cleared first, so that Exist gives false and Find raises while the lists are being freed.
    CurrentLists() = nullptr;
    // Removing from the back gives the reverse order explicitly, since std::vector does not
    // promise an order of destruction. Arrays copied from the getters hold dangling pointers from
    // here on.
    while (!FLists.empty())
        FLists.pop_back();
}

bool TBuiltInRestrictionLists::Exist() {
    return CurrentLists() != nullptr;
}

const TIOAddressRestrictionRangeList& TBuiltInRestrictionLists::Find(const TClassRef& classRef) {
    const TBuiltInRestrictionLists* lists = CurrentLists();
    if (!lists)
        throw Exception(QStringLiteral("The built-in register ranges do not exist"));
    // Compares the address of the class reference, not ancestry: asking for
    // TBlockRestrictions1List does not find its descendant TD8BlockRestrictions1List.
    for (const auto& list : lists->FLists)
        if (&list->ClassType() == &classRef)
            return *list;
    throw Exception("No built-in register ranges of class " + classRef.ClassName());
}

// This getter and the eight after it cover nine of the twelve lists.
// TBlockRestrictionsModbusReadList, TD8BlockRestrictions1Type1List and TD8BlockRestrictions2List
// are reached through Find or Lists().
TIOAddressRestrictionRangeArray GetBlockRestrictions0Ranges() {
    return SharedRanges(TBlockRestrictions0List::ClassRef());
}

TIOAddressRestrictionRangeArray GetBlockRestrictionsModbusRanges() {
    return SharedRanges(TBlockRestrictionsModbusList::ClassRef());
}

TIOAddressRestrictionRangeArray GetD8ModbusTCPWriteRanges() {
    return SharedRanges(TD8BlockRestrictionsModbusTCPWriteList::ClassRef());
}

TIOAddressRestrictionRangeArray GetD8ModbusTCPReadRanges() {
    return SharedRanges(TD8BlockRestrictionsModbusTCPReadList::ClassRef());
}

TIOAddressRestrictionRangeArray GetD8BlockRestrictions1Ranges() {
    return SharedRanges(TD8BlockRestrictions1List::ClassRef());
}

TIOAddressRestrictionRangeArray GetD8FailSafeRanges() {
    return SharedRanges(TD8BlockRestrictions2FailSafeList::ClassRef());
}

TIOAddressRestrictionRangeArray GetD8BlockRestrictions3Ranges() {
    return SharedRanges(TD8BlockRestrictions3List::ClassRef());
}

TIOAddressRestrictionRangeArray GetD8ForceMappingMeshRanges() {
    return SharedRanges(TD8BlockRestrictionsForceMappingMeshList::ClassRef());
}

TIOAddressRestrictionRangeArray GetD8ModbusTCPFailRegisterRanges() {
    return SharedRanges(TD8BlockRestrictionsModbusTCPFailRegisterList::ClassRef());
}

// ---- searching, filtering and sorting ----

bool RestrictionRangeContains(const TIOAddressRestrictionRange& range, std::int32_t address) {
    return range.First() <= address && address <= range.Last();
}

// To visit overlapping ranges, call again with index + 1 as the start; start is passed by value,
// so the same variable can serve both. In the twelve Modbus TCP write ranges, address 700 gives
// index 0, then 1, then false with index 12.
bool FindRestrictionRange(const TIOAddressRestrictionRangeArray& ranges, std::int32_t address, int& index,
                          int start) {
    for (index = std::max(start, 0); index < ranges.size(); ++index)
        if (RestrictionRangeContains(*ranges.at(index), address))
            return true;
    // Needed when start lies beyond the end: with 12 ranges and start 20 the loop does not run,
    // and index would otherwise stay 20.
    index = int(ranges.size());
    return false;
}

bool FindRestrictionRangeInVar(const TIOAddressRestrictionRangeArray& ranges, std::int32_t address,
                               int& index, int start) {
    return FindRestrictionRange(ranges, address, index, start);
}

// Turns the "array length" answer of FindRestrictionRange into -1, so test for a negative result
// here and not against the size.
int IndexOfRestrictionRange(const TIOAddressRestrictionRangeArray& ranges, std::int32_t address, int start) {
    int index = 0;
    return FindRestrictionRange(ranges, address, index, start) ? index : -1;
}

// An empty set contains no type, so FilterRestrictionRanges returns nothing for it; empty does not
// mean every type.
bool DataTypeInSet(TDataType type, const TDataTypeArray& types) {
    return types.contains(type);
}

// Among the three directions, the only pair that fails is in with out, in either order.
bool DirectionsMatch(std::uint8_t a, std::uint8_t b) {
    return a == b || a == IODirInOut || b == IODirInOut;
}

// The result holds the same pointers as the input and removes no overlaps: the fail-safe list's
// two 36017 rows both stay if DT_Word and DT_DWord are in the set and the direction is in.
TIOAddressRestrictionRangeArray FilterRestrictionRanges(const TIOAddressRestrictionRangeArray& ranges,
                                                        const TDataTypeArray& types, std::uint8_t direction) {
    TIOAddressRestrictionRangeArray result;
    for (const TIOAddressRestrictionRange* range : ranges)
        if (DataTypeInSet(range->Type(), types) && DirectionsMatch(range->Direction(), direction))
            result.append(range);
    return result;
}

TIOAddressRestrictionRangeArray
SortRestrictionRangesByDirection(const TIOAddressRestrictionRangeArray& ranges, bool inputsFirst) {
    TIOAddressRestrictionRangeArray inputs;
    TIOAddressRestrictionRangeArray outputs;
    // Only IODirOut is tested, so inout ranges go with the inputs in both modes. Directions out,
    // in, inout, out become in, inout, out, out with inputsFirst, and out, out, in, inout without
    // it.
    for (const TIOAddressRestrictionRange* range : ranges)
        (range->Direction() == IODirOut ? outputs : inputs).append(range);
    return inputsFirst ? inputs + outputs : outputs + inputs;
}

/*
 * Supplies the IO tests with a small catalogue, a list of points that matches it and a fixture
 * that ties them together. The catalogue constructor fills blocks and ranges and then builds the
 * register lists from them. The fixture creates a unit, gives it a list, binds the catalogue, adds
 * the points and attaches an XML node and a view. Lists made elsewhere in the tests can go through
 * the same BindCatalogue and AddTestPoints steps.
 */
#include "IOListTestSupport.h"

#include "project/IOAnalogueObject.h"

T_DEFINE_OBJECT_CLASS(TIOTestParent, TObjectBase)
T_DEFINE_OBJECT_CLASS(TIOTestUnit, TIOTestParent)

const TIOAddressRestrictionRange* TTestRanges::Add(std::int32_t first, std::int32_t last, TDataType type,
                                                   std::uint8_t direction) {
    // Each range is a separate heap object, so the returned pointer stays valid when FRanges
    // grows.
    auto range = std::make_unique<TIOAddressRestrictionRange>(nullptr);
    range->Assign(first, last, type, direction, false, false, false, {}, {});
    FRanges.push_back(std::move(range));
    return FRanges.back().get();
}

// The array borrows its pointers, so it must not be used after this object is gone.
TIOAddressRestrictionRangeArray TTestRanges::Array() const {
    TIOAddressRestrictionRangeArray ranges;
    for (const auto& range : FRanges)
        ranges.append(range.get());
    return ranges;
}

TTestCatalogue::TTestCatalogue() {
    AddRegBlockDescription(Record.DigitalOutBlocks, 1, 2, "DO", 3, 1, "", 1, "", "");
    AddRegBlockDescription(Record.DigitalInBlocks, 10001, 2, "DI", 0, 1, "", 1, "", "");
    AddRegBlockDescription(Record.AnalogueInBlocks, 30001, 2, "AI", 4, 1, "", 1, "", "");
    AddRegBlockDescription(Record.AnalogueInBlocks, 30003, 1, "VIn", 4, 1, "", 1, "", "");
    AddRegBlockDescription(Record.AnalogueInBlocks, 30004, 1, "Rate", 10, 1, "", 1, "", "");
    // One value in two registers: expands to 30011 "Count" and 30012 "Count LO". These two and
    // 30021 get no point in AddTestPoints.
    AddRegBlockDescription(Record.AnalogueInBlocks, 30011, 1, "Count", 4, 2, "", 1, "", " LO");
    AddRegBlockDescription(Record.AnalogueInBlocks, 30021, 1, "Temp", 4, 1, "", 1, "", "");
    AddRegBlockDescription(Record.AnalogueOutBlocks, 40001, 2, "AO", 6, 1, "", 1, "", "");
    // A block with a count of 1 gets no number, so the 1 has to be part of the prefix.
    AddRegBlockDescription(Record.AnalogueOutBlocks, 40009, 1, "PO1", 12, 1, "", 1, "", "");
    RangeObjects.Add(1, 100, DT_Bit, IODirInOut);
    RangeObjects.Add(10001, 10100, DT_Bit, IODirIn);
    RangeObjects.Add(30001, 30050, DT_Word, IODirIn);
    RangeObjects.Add(30051, 30100, DT_DWord, IODirIn);
    RangeObjects.Add(40001, 40100, DT_Word, IODirInOut);
    Record.Ranges = RangeObjects.Array();
    // Must come after the blocks are added, since the register lists are expanded from them.
    BuildIODescLists(Record);
    Record.Version = 1;
}

namespace {

template <class T>
void AddPoint(TIOs& list, TIODescListsRecord& catalogue, const char* name, std::int32_t registerNumber) {
    auto point =
        TIO::BuildPoint<T>(&list, QString::fromLatin1(name), QString::fromLatin1(name), registerNumber);
    // Set before the move below, which hands the point to the list and leaves this pointer empty.
    point->SetCatalogue(&catalogue);
    list.AddItem(std::move(point));
}

} // namespace

// The names equal those that expansion gives in the catalogue, such as DO1 and DO2 for the block
// "DO" numbered from 1.
void AddTestPoints(TIOs& list, TIODescListsRecord& catalogue) {
    AddPoint<TIODot>(list, catalogue, "DO1", 1);
    AddPoint<TIODot>(list, catalogue, "DO2", 2);
    AddPoint<TIODin>(list, catalogue, "DI1", 10001);
    AddPoint<TIODin>(list, catalogue, "DI2", 10002);
    AddPoint<TIOAin>(list, catalogue, "AI1", 30001);
    AddPoint<TIOAin>(list, catalogue, "AI2", 30002);
    AddPoint<TIOAinV>(list, catalogue, "VIn", 30003);
    AddPoint<TIOPin>(list, catalogue, "Rate", 30004);
    AddPoint<TIOAot>(list, catalogue, "AO1", 40001);
    AddPoint<TIOAot>(list, catalogue, "AO2", 40002);
    AddPoint<TIOPot>(list, catalogue, "PO1", 40009);
}

void BindCatalogue(TIOs& list, TIODescListsRecord& catalogue) {
    list.Catalogue()->SetCatalogue(&catalogue);
    list.Catalogue()->SetRanges(&catalogue.Ranges);
}

IOListFixture::IOListFixture() : FUnit(TObjectBasic::Build<TIOTestUnit>()) {
    BuildVTQRegisterTables();
    FUnit->Modules = TObjectBasic::BuildWithParent<TVTQDeviceDescriptionList>(FUnit.get());
    FList = TObjectBasic::BuildWithParent<TIOs>(FUnit.get());
    BindCatalogue(*FList, FCatalogue.Record);
    AddTestPoints(*FList, FCatalogue.Record);
    FList->AttachXML(&FDocument, FDocument.AddChild(FDocument.Unit(), QStringLiteral("IOs"), -1));
    // Registered last, so the view hears nothing of the points added during setup.
    FList->RegisterView(&FView);
}

// The view is unregistered while the list still exists. The list is then reset by hand, because as
// a member it would otherwise be destroyed after this body, when the register tables are already
// released.
IOListFixture::~IOListFixture() {
    FList->UnregisterView(&FView);
    FList.reset();
    ReleaseVTQRegisterTables();
}

QStringList IOListFixture::Registers(const TIORegisterDescriptionArray& descriptions) {
    QStringList registers;
    for (const TIORegisterDescription& description : descriptions)
        registers.append(QString::number(description.Register) + ":" + description.Name);
    return registers;
}

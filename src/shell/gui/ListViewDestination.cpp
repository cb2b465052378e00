/*
 * Supplies the rows of a destination list: a typed address, a typed IP address, this unit, a unit,
 * or one of a unit's network devices. Each row class answers CellText() for a column code, and
 * combined cells are put together by asking the same row for its parts. DestinationKind() selects
 * which address a unit or device row shows, so it has to be set before such cells are read.
 * DestinationUnit() is the common way from a row to its unit, and network device rows can also be
 * compared column by column.
 */
#include "ListViewDestination.h"

#include "foundation/AppStrings.h"
#include "foundation/IPAddressUtils.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitObject.h"

T_DEFINE_LIST_ITEM_CLASS(TListViewDestination, TListViewItem)
T_DEFINE_LIST_ITEM_CLASS(TListViewAddressEnter, TListViewDestination)
T_DEFINE_LIST_ITEM_CLASS(TListViewIPAddressEnter, TListViewDestination)
T_DEFINE_LIST_ITEM_CLASS(TListViewLocalHost, TListViewDestination)
T_DEFINE_LIST_ITEM_CLASS(TListViewUnit, TListViewDestination)
T_DEFINE_LIST_ITEM_CLASS(TListViewNetworkDevice, TListViewDestination)

namespace {

// The first octet is in the highest byte: 0xC0 is 192 and 0x7B is 123. AddressValue() returns this
// for a row without a device.
constexpr std::uint32_t DefaultIPAddress = 0xC0A8017B; // 192.168.1.123
// Only these codes get a field in BuildFieldIDs(). Others, such as dcNameType and dcRadioIP, can
// still be asked for through CellText().
constexpr std::int32_t HeadingCells[] = {dcName,           dcDeviceType, dcIPAddress,
                                         dcNetworkAddress, dcSubnetMask, dcNameTypeAddress};

QString NameTypeAddress(const TListViewDestination& row) {
    // For name A, type B and address C the text is "A  (B - C)". CellText() is virtual, so the
    // parts come from the row's own class. A row must not build those three cells from
    // dcNameTypeAddress, or the calls would never end.
    return row.CellText(dcName) + "  (" + row.CellText(dcDeviceType) + " - " + row.CellText(dcIPAddress) +
           ")";
}

QString NameType(const TListViewDestination& row) {
    return row.CellText(dcName) + " - " + row.CellText(dcDeviceType);
}

// Address, mask and network of the unit's first interface of the kind; empty without one.
QString FirstDeviceText(const TUnitBase& unit, std::uint8_t kind, int part) {
    const TNetworkDevice* device = unit.Interfaces() ? unit.Interfaces()->FindDeviceByKind(kind, 0) : nullptr;
    if (!device)
        return {};
    // The callers pass the distance of the cell code from dcRadioIP or dcEth0 as the part.
    switch (part) {
    case 0:
        return IPAddressToStr(device->GetIPAddress());
    case 1:
        return IPAddressToStr(device->GetIPNetworkMask());
    default:
        return IPAddressToStr(device->GetIPNetworkAddress());
    }
}

// The cells that show a row's name: 1, 2 and 3.
bool IsNameCell(int code) {
    return code == dcName || code == dcNameTypeAddress || code == dcNameType;
}

int Sign(std::int64_t difference) {
    // Reduces a 64-bit difference to -1, 0 or 1, since a plain conversion to int could flip the
    // order: 3000000000 would become -1294967296.
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

} // namespace

// ---- TListViewDestination ----

QString TListViewDestination::DeviceTypeText(int kind) {
    switch (kind) {
    case dkUnit:
        return AppStrings().Interfaces.Address;
    case dkRadio:
        return AppStrings().Interfaces.Radio;
    case dkEthernet:
        return AppStrings().Interfaces.Ethernet;
    default:
        return {};
    }
}

TObject* TListViewDestination::DestinationUnit() const {
    // Here the viewed object itself is the unit; TListViewNetworkDevice overrides this to go
    // through its device. Callers such as DestinationUnitID() therefore work for both.
    return AsUnitBase(ViewedObject());
}

QString TListViewDestination::DestinationUnitID() const {
    const TUnitBase* unit = AsUnitBase(DestinationUnit());
    return unit ? unit->GetCaption() : QString();
}

QString TListViewDestination::DestinationText() const {
    // Rows for typed addresses answer this code with their plain caption, so they need no
    // override.
    return CellText(dcNameTypeAddress);
}

void TListViewDestination::BuildFieldIDs() {
    TListViewItem::BuildFieldIDs();
    for (const std::int32_t code : HeadingCells)
        AddFieldID(0, code, {});
}

QString TListViewDestination::GetColumnTitle(int fieldId, int) {
    const auto& columns = AppStrings().NetworkColumns;
    switch (fieldId) {
    case dcName:
        return columns.Name;
    case dcDeviceType:
        return columns.DeviceType;
    case dcAddress:
        return columns.Address;
    case dcIPAddress:
        return columns.IPAddress;
    case dcSubnetMask:
        return columns.SubnetMask;
    case dcNetworkAddress:
        return columns.NetworkAddress;
    case dcRadioIP:
        return columns.RadioIP;
    case dcEth0:
        return columns.Eth0;
    default:
        // Codes without a case, dcNameTypeAddress among them, get an empty title.
        return {};
    }
}

// ---- the typed-address rows and this unit ----

void TListViewDestination::InitDataRow(int kind) {
    SetHeading(false);
    SetDestinationKind(kind);
}

void TListViewAddressEnter::InitItem() {
    InitDataRow(dkAddressEnter);
}

QString TListViewAddressEnter::CellText(int code) const {
    // The address is still to be typed, so there is nothing to show in the other cells.
    return IsNameCell(code) ? AppStrings().Common.Address : QString();
}

void TListViewIPAddressEnter::InitItem() {
    InitDataRow(dkIPAddressEnter);
}

QString TListViewIPAddressEnter::CellText(int code) const {
    return IsNameCell(code) ? AppStrings().Common.IPAddress : QString();
}

void TListViewLocalHost::InitItem() {
    InitDataRow(dkLocalHost);
}

QString TListViewLocalHost::CellText(int code) const {
    if (!IsNameCell(code))
        return {};
    const TUnitBase* unit = AsUnitBase(DestinationUnit());
    const QString text = AppStrings().General.ThisUnit;
    // The unit's name is added only when the row has a unit: "text (name)", otherwise the text
    // alone.
    return unit ? text + " (" + unit->GetUnitName() + ")" : text;
}

// ---- TListViewUnit ----

void TListViewUnit::InitItem() {
    // The kind is not fixed here, because a unit can be listed by its own address, by radio or by
    // Ethernet. CellText() relies on it for the type and address cells.
    SetHeading(false);
}

QString TListViewUnit::CellText(int code) const {
    const TUnitBase* unit = AsUnitBase(DestinationUnit());
    if (!unit)
        return {};
    switch (code) {
    case dcNameTypeAddress:
        return NameTypeAddress(*this);
    case dcNameType:
        return NameType(*this);
    case dcName:
        return unit->GetUnitName();
    case dcIPAddress:
    case dcSubnetMask:
    case dcNetworkAddress:
        // For a radio or Ethernet destination the row asks itself again with the interface's own
        // code, which ends in FirstDeviceText() with part 0.
        switch (DestinationKind()) {
        case dkUnit:
            return QString::number(unit->GetSystemAddress());
        case dkRadio:
            return CellText(dcRadioIP);
        case dkEthernet:
            return CellText(dcEth0);
        default:
            return {};
        }
    case dcDeviceType:
        return DeviceTypeText(DestinationKind());
    case dcAddress:
        return QString::number(unit->GetSystemAddress());
    case dcRadioIP:
    case dcRadioMask:
    case dcRadioNetwork:
        // The difference gives 0 for the address, 1 for the mask and 2 for the network, so these
        // three codes must stay consecutive and in this order. The same holds for the dcEth0
        // codes.
        return FirstDeviceText(*unit, NetworkDeviceRadio, code - dcRadioIP);
    case dcEth0:
    case dcEth0Mask:
    case dcEth0Network:
        return FirstDeviceText(*unit, NetworkDeviceEthernet, code - dcEth0);
    default:
        return {};
    }
}

// ---- TListViewNetworkDevice ----

void TListViewNetworkDevice::InitItem() {
    const TNetworkDevice* device = Device();
    // 0xFF stands for a missing device, so that it is taken for neither Ethernet nor radio and the
    // kind becomes 0.
    const std::uint8_t kind = device ? device->GetKind() : 0xFF;
    InitDataRow(kind == NetworkDeviceEthernet ? dkEthernet : (kind == NetworkDeviceRadio ? dkRadio : 0));
}

TNetworkDevice* TListViewNetworkDevice::Device() const {
    return AsNetworkDevice(ViewedObject());
}

TUnitBase* TListViewNetworkDevice::Unit() const {
    const TNetworkDevice* device = Device();
    return device ? AsUnitBase(device->GetUnit()) : nullptr;
}

TObject* TListViewNetworkDevice::DestinationUnit() const {
    return Unit();
}

QString TListViewNetworkDevice::DestinationDeviceID() const {
    const TNetworkDevice* device = Device();
    return device ? device->Name() : QString();
}

std::uint32_t TListViewNetworkDevice::AddressValue() const {
    const TNetworkDevice* device = Device();
    return device ? device->GetIPAddress() : DefaultIPAddress;
}

QString TListViewNetworkDevice::Name() const {
    const TNetworkDevice* device = Device();
    return device ? device->GetCaption() : QString();
}

QString TListViewNetworkDevice::GroupName() const {
    const TUnitBase* unit = Unit();
    return unit ? unit->GetCaption() : QString();
}

int TListViewNetworkDevice::SelectedDeviceCount() const {
    const TUnitBase* unit = Unit();
    const TIPAddressInformation* devices = unit ? unit->Interfaces() : nullptr;
    int count = 0;
    // The test of devices inside the loop condition makes a row without a unit or interfaces count
    // 0.
    for (int i = 0; devices && i < devices->GetDeviceCount(); ++i)
        if (TNetworkDevice* device = devices->GetDevice(i); device && device->IsSelected())
            ++count;
    return count;
}

QString TListViewNetworkDevice::CellText(int code) const {
    const TNetworkDevice* device = Device();
    const TUnitBase* unit = Unit();
    // A device that belongs to no unit shows empty cells, even for values the device itself could
    // give.
    if (!device || !unit)
        return {};
    switch (code) {
    case dcNameTypeAddress:
        return NameTypeAddress(*this);
    case dcNameType:
        // The type is added only when the unit has more than one selected device and the name
        // alone would not tell the rows apart. With one selected device the cell is "Name", with
        // two it is "Name - Type".
        return SelectedDeviceCount() > 1 ? NameType(*this) : CellText(dcName);
    case dcName:
        return unit->GetUnitName();
    case dcIPAddress:
        switch (DestinationKind()) {
        case dkUnit:
            return CellText(dcAddress);
        case dkRadio:
            return CellText(dcRadioIP);
        case dkEthernet:
            return CellText(dcEth0);
        default:
            return {};
        }
    case dcSubnetMask:
        return IPAddressToStr(device->GetIPNetworkMask());
    case dcNetworkAddress:
        return IPAddressToStr(device->GetIPNetworkAddress());
    case dcDeviceType:
        return DeviceTypeText(DestinationKind());
    case dcAddress:
        return QString::number(unit->GetSystemAddress());
    case dcRadioIP:
    case dcEth0:
        // The row stands for a single device, so both codes give that device's address, whatever
        // its kind. TListViewUnit instead searches the unit's interfaces by kind.
        return IPAddressToStr(device->GetIPAddress());
    default:
        return {};
    }
}

int TListViewNetworkDevice::CompareColumn(TListViewItem* other, int fieldId) {
    auto* row = qobject_cast<TListViewNetworkDevice*>(other);
    const TNetworkDevice* a = Device();
    const TNetworkDevice* b = row ? row->Device() : nullptr;
    const TUnitBase* unitA = Unit();
    const TUnitBase* unitB = row ? row->Unit() : nullptr;
    // A row of another class, or one lacking its device or unit, counts as equal and does not
    // affect the order.
    if (!a || !b || !unitA || !unitB)
        return 0;
    switch (fieldId) {
    case dcName:
        return QString::compare(unitA->GetUnitName(), unitB->GetUnitName(), Qt::CaseSensitive);
    case dcIPAddress:
        // Addresses are compared as numbers; as text, 10 would sort before 9.
        return Sign(IPAddressDiff(a->GetIPAddress(), b->GetIPAddress()));
    case dcSubnetMask:
        return Sign(IPAddressDiff(a->GetIPNetworkMask(), b->GetIPNetworkMask()));
    case dcNetworkAddress:
        return Sign(IPAddressDiff(a->GetIPNetworkAddress(), b->GetIPNetworkAddress()));
    case dcDeviceType:
        // Orders by the numeric value of the kind, not by the text shown in the column.
        return DestinationKind() - row->DestinationKind();
    case dcAddress:
        // Widened to 64 bits before subtracting, so the difference of two addresses can neither
        // overflow nor wrap.
        return Sign(std::int64_t(unitA->GetSystemAddress()) - unitB->GetSystemAddress());
    default:
        return 0;
    }
}

/*
 * Builds a table from each distinct address to the interfaces that carry it. Addresses have to be
 * added before interfaces, because AddDevice only files an interface under a row that already
 * exists. One candidate per row can then be selected by its position, and DeviceForAddress and
 * DescribeAddress resolve an address through that selection. Rows are known by position too, so
 * deleting one moves the later rows down and changes their numbers.
 */
#include "IPAddressTranslation.h"

#include "platform/PointerList.h"
#include "platform/SysUtils.h"

T_DEFINE_OBJECT_CLASS(TIPAddressToNetworkDeviceTranslation, TObjectBase)

// ---- TIPAddressList ----

void TIPAddressList::Add(std::uint32_t address) {
    if (!FAddresses.contains(address))
        FAddresses.append(address);
}

// ---- TIPAddressToNetworkDeviceTranslation ----

void TIPAddressToNetworkDeviceTranslation::AddAddress(std::uint32_t address) {
    // An address that already has a row keeps its candidates and selection.
    if (FindRow(address) < 0)
        FRows.append({address, {}, -1});
}

void TIPAddressToNetworkDeviceTranslation::AddAddressList(const TIPAddressList& addresses) {
    AddAddresses(addresses.Addresses());
}

void TIPAddressToNetworkDeviceTranslation::AddAddresses(const QList<std::uint32_t>& addresses) {
    for (const std::uint32_t address : addresses)
        AddAddress(address);
}

void TIPAddressToNetworkDeviceTranslation::AddDevice(TNetworkDevice* device) {
    // The address is read once, here; a later change of it does not move the interface to another
    // row. When no row matches, FindRow gives -1, which AddDeviceToRow ignores.
    if (device)
        AddDeviceToRow(device, FindRow(device->GetIPAddress()));
}

void TIPAddressToNetworkDeviceTranslation::AddDeviceToRow(TNetworkDevice* device, int row) {
    // The interface's own address is not compared with the row's, so the caller decides where it
    // belongs.
    if (device && IsRow(row))
        FRows[row].Devices.append(device);
}

void TIPAddressToNetworkDeviceTranslation::AddDevices(const TNetworkDeviceArray& devices) {
    for (TNetworkDevice* device : devices)
        AddDevice(device);
}

int TIPAddressToNetworkDeviceTranslation::GetDeviceCount(int row) const {
    return IsRow(row) ? int(FRows[row].Devices.size()) : 0;
}

std::uint32_t TIPAddressToNetworkDeviceTranslation::GetAddress(int row) const {
    if (!IsRow(row))
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {row}));
    return FRows[row].Address;
}

TNetworkDevice* TIPAddressToNetworkDeviceTranslation::GetDevice(int row, int position) const {
    return position >= 0 && position < GetDeviceCount(row) ? FRows[row].Devices[position] : nullptr;
}

int TIPAddressToNetworkDeviceTranslation::FindRow(std::uint32_t address) const {
    for (int row = 0; row < FRows.size(); ++row)
        if (FRows[row].Address == address)
            return row;
    return -1;
}

std::int32_t TIPAddressToNetworkDeviceTranslation::GetSelectedIndex(int row) const {
    if (!IsRow(row))
        return -2;
    const std::int32_t index = FRows[row].SelectedIndex;
    // With two candidates, stored values -1, 0 and 1 come back unchanged, while 2 gives -2. So -1
    // means a usable row with nothing chosen.
    return index >= -1 && index < GetDeviceCount(row) ? index : -2;
}

void TIPAddressToNetworkDeviceTranslation::SetSelectedIndex(int row, std::int32_t index) {
    if (GetSelectedIndex(row) >= -1)
        FRows[row].SelectedIndex = index;
}

TNetworkDevice* TIPAddressToNetworkDeviceTranslation::GetSelectedDevice(int row) const {
    // A stored -1 needs no test of its own, since GetDevice answers nil for negative positions.
    return IsRow(row) ? GetDevice(row, FRows[row].SelectedIndex) : nullptr;
}

TNetworkDevice* TIPAddressToNetworkDeviceTranslation::DeviceForAddress(std::uint32_t address) const {
    return GetSelectedDevice(FindRow(address));
}

bool TIPAddressToNetworkDeviceTranslation::DescribeAddress(std::uint32_t address, QString& unitID,
                                                           QString& deviceID) const {
    const TNetworkDevice* device = DeviceForAddress(address);
    const TObjectBase* unit = device ? device->GetUnit() : nullptr;
    // Both output texts keep their old values when this returns false.
    if (!unit)
        return false;
    unitID = unit->GetCaption();
    deviceID = device->GetCaption();
    return true;
}

void TIPAddressToNetworkDeviceTranslation::DeleteRow(int row) {
    if (IsRow(row))
        FRows.removeAt(row);
}

void TIPAddressToNetworkDeviceTranslation::RemoveRowsWithoutDevices() {
    FRows.removeIf([](const TIPAddressTranslationOptionRecord& row) { return row.Devices.isEmpty(); });
}

void TIPAddressToNetworkDeviceTranslation::RemoveRowsWithoutSelection() {
    // Runs from the last row because a deletion shifts the rows after it: removing row 1 of 0..2
    // turns row 2 into row 1, which has already been checked.
    for (int row = GetCount() - 1; row >= 0; --row)
        if (GetSelectedIndex(row) < 0)
            DeleteRow(row);
}

TIPAddressToNetworkDeviceTranslation* AsIPAddressToNetworkDeviceTranslation(TObject* object) {
    return dynamic_cast<TIPAddressToNetworkDeviceTranslation*>(object);
}

// Matching IP addresses to interfaces: TIPAddressList and TIPAddressToNetworkDeviceTranslation.
#pragma once

#include "NetworkDeviceObject.h"

#include <QList>

#include <cstdint>

// Distinct IPv4 addresses in the order they were added.
class TIPAddressList {
public:
    // Appends the address unless it is there already.
    void Add(std::uint32_t address);
    int Count() const { return int(FAddresses.size()); }
    const QList<std::uint32_t>& Addresses() const { return FAddresses; }

private:
    QList<std::uint32_t> FAddresses;
};

// One row of the translation: an address, the interfaces that carry it and the one selected (-1: none).
struct TIPAddressTranslationOptionRecord {
    std::uint32_t Address = 0;
    TNetworkDeviceArray Devices;
    std::int32_t SelectedIndex = -1;
};

// For each address it is given, the interfaces that may stand for it and the user's choice among them.
// Rows out of range are ignored by the changing operations and answered with nothing by the readers,
// GetAddress aside.
class TIPAddressToNetworkDeviceTranslation : public TObjectBase {
    T_DECLARE_CLASS(TIPAddressToNetworkDeviceTranslation)
public:
    // A row with no candidates and nothing selected, unless the address has one.
    void AddAddress(std::uint32_t address);
    void AddAddressList(const TIPAddressList& addresses);
    void AddAddresses(const QList<std::uint32_t>& addresses);
    // The interface becomes a candidate of the row of its address; nothing without such a row.
    void AddDevice(TNetworkDevice* device);
    void AddDeviceToRow(TNetworkDevice* device, int row);
    void AddDevices(const TNetworkDeviceArray& devices);

    int GetCount() const { return int(FRows.size()); }
    int GetDeviceCount(int row) const;
    // Raises EListError for a row out of range.
    std::uint32_t GetAddress(int row) const;
    TNetworkDevice* GetDevice(int row, int position) const;
    int FindRow(std::uint32_t address) const;

    // -2 for a missing row or a stored index outside -1 .. candidates-1.
    std::int32_t GetSelectedIndex(int row) const;
    // Stored only when the row exists and its current index lies in -1 .. candidates-1.
    void SetSelectedIndex(int row, std::int32_t index);
    // Nil for a missing row or an index outside 0 .. candidates-1.
    TNetworkDevice* GetSelectedDevice(int row) const;
    TNetworkDevice* DeviceForAddress(std::uint32_t address) const;
    // The selected candidate's unit ID and interface ID; false without a candidate or its unit.
    bool DescribeAddress(std::uint32_t address, QString& unitID, QString& deviceID) const;

    void DeleteRow(int row);
    void RemoveRowsWithoutDevices();
    // Removes every row whose selected index is below 0.
    void RemoveRowsWithoutSelection();

private:
    bool IsRow(int row) const { return row >= 0 && row < FRows.size(); }

    QList<TIPAddressTranslationOptionRecord> FRows;
};

TIPAddressToNetworkDeviceTranslation* AsIPAddressToNetworkDeviceTranslation(TObject* object);

// IP address searches over the rows of an executed object query: the next free address of a network,
// the position of an address among interfaces, and the first listed network that overlaps a network.
#pragma once

#include <QString>

#include <cstdint>

class TFieldIPAddress;
class TNetworkDevice;
class TQueryViewBase;

// Addresses compare as unsigned 32-bit numbers, first octet most significant.

// The interface in column 0 of the row; nil when the row holds none.
TNetworkDevice* QueryRowDevice(const TQueryViewBase& query, int row);

// The first address after the base address, up to the network's last host (LastHostAddress, so never the
// broadcast address), that no row's interface uses. The rows carry interfaces sorted by ascending address;
// a row without one, or the end of the rows, makes the candidate free. A nil query has no rows. Raises
// ENoFreeIPAddress when the network is full.
QString FindFreeIPAddress(const TQueryViewBase* query, std::uint32_t base, std::uint32_t mask);
// The same for the values of the two fields; raises when a field is not given.
QString FindFreeIPAddress(const TQueryViewBase* query, TFieldIPAddress* base, TFieldIPAddress* mask);

// From the start row over interfaces sorted by address: the row of a row without interface or of an
// interface with the address; with insert also the row of the first interface above it; else -1.
int FindAddressPosition(const TQueryViewBase& query, std::uint32_t address, int startRow, bool insert);

// The first row from the start row whose address field (column 0) and mask field (column 1) give a range
// that overlaps the network (IPNetworksOverlap, on the addresses as given); rows where either field is
// missing or of another kind are skipped; -1 when none overlaps.
int FindOverlappingNetwork(const TQueryViewBase& query, std::uint32_t address, std::uint32_t mask,
                           int startRow);

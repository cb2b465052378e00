// Wrappers over the PC's network tables that raise on failure, the address swaps and the USB range test.
#pragma once

#include "platform/Exception.h"
#include "platform/PcNetBackend.h"

#include <QString>

#include <cstdint>
#include <vector>

// A failure of the PC's network tables.
T_DECLARE_EXCEPTION(EIpHlpError, Exception)

// Never returns: 50, 87 and 232 raise EIpHlpError with the function's name, any other code EOSError.
[[noreturn]] void RaiseIpHlpError(const QString& functionName, int code);

// Each reads one table; a failure raises as RaiseIpHlpError does.
TMibIpForwardRowArray IpHlpGetIpForwardTable(IPcNetBackend& backend);
std::vector<TMibIfRow> IpHlpGetIfTable(IPcNetBackend& backend);
std::vector<TIpAdapterInfo> IpHlpGetAdaptersInfo(IPcNetBackend& backend);
std::vector<TMibIpAddrRow> IpHlpGetIpAddrTable(IPcNetBackend& backend);
std::vector<TMibIpNetRow> IpHlpGetIpNetTable(IPcNetBackend& backend);
// The row in network order.
void IpHlpCreateIpForwardEntry(IPcNetBackend& backend, const TMibIpForwardRow& row);
void IpHlpDeleteIpForwardEntry(IPcNetBackend& backend, TMibIpForwardRow row);

// SwapIPv4 in place.
void SwapIPv4InPlace(std::uint32_t& value);
// Destination, mask, policy and next hop.
void SwapRouteRowAddresses(TMibIpForwardRow& row);

// Whether the interface carries an address from lowest to highest (host order, inclusive).
bool AdapterHasAddressInRange(IPcNetBackend& backend, std::uint32_t interfaceIndex, std::uint32_t lowest,
                              std::uint32_t highest);

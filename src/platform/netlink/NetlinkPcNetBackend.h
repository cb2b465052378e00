// The PC network backend on the kernel's routing netlink (libnl-route-3).
#pragma once

#include "platform/PcNetBackend.h"

// Reads the main IPv4 table, links, IPv4 addresses and neighbours; route changes need the
// network-administration capability. Change notices come from a routing socket joined to the IPv4
// address and route groups.
class TNetlinkPcNetBackend : public IPcNetBackend {
public:
    int GetIpForwardTable(TMibIpForwardRowArray& rows) override;
    int GetIfTable(std::vector<TMibIfRow>& rows) override;
    int GetAdaptersInfo(std::vector<TIpAdapterInfo>& adapters) override;
    int GetIpAddrTable(std::vector<TMibIpAddrRow>& rows) override;
    int GetIpNetTable(std::vector<TMibIpNetRow>& rows) override;
    int CreateIpForwardEntry(const TMibIpForwardRow& row) override;
    int DeleteIpForwardEntry(const TMibIpForwardRow& row) override;
    // Both need the network-administration capability.
    int SetInterfaceAddress(std::uint32_t ifIndex, std::uint32_t address, std::uint32_t mask) override;
    int ClearInterfaceAddresses(std::uint32_t ifIndex) override;
    std::unique_ptr<IPcNetChangeSource> OpenChangeSource() override;
};

// The result code of an errno value: 50 for an unsupported operation, 87 for an invalid argument, else
// the value itself.
int PcNetResultFromErrno(int error);

// A PC network backend held in memory, with change notices through a pipe: the stand-in for tests.
#pragma once

#include "PcNetBackend.h"

#include <vector>

class TMemoryChangeSource;

class TMemoryPcNetBackend : public IPcNetBackend {
public:
    TMemoryPcNetBackend() = default;
    ~TMemoryPcNetBackend() override;
    TMemoryPcNetBackend(const TMemoryPcNetBackend&) = delete;
    TMemoryPcNetBackend& operator=(const TMemoryPcNetBackend&) = delete;

    TMibIpForwardRowArray Routes;
    std::vector<TMibIfRow> Interfaces;
    std::vector<TIpAdapterInfo> Adapters;
    std::vector<TMibIpAddrRow> Addresses;
    std::vector<TMibIpNetRow> Neighbours;

    // The next operation answers this code and changes nothing.
    void FailNext(int code) { FFailNext = code; }
    // Whether OpenChangeSource gives a source.
    void SetChangeSourceAvailable(bool available) { FSourceAvailable = available; }
    // Sends the notice to every open source.
    void PostChange(TPcNetChange change);
    int OpenSources() const { return int(FSources.size()); }

    int GetIpForwardTable(TMibIpForwardRowArray& rows) override;
    int GetIfTable(std::vector<TMibIfRow>& rows) override;
    int GetAdaptersInfo(std::vector<TIpAdapterInfo>& adapters) override;
    int GetIpAddrTable(std::vector<TMibIpAddrRow>& rows) override;
    int GetIpNetTable(std::vector<TMibIpNetRow>& rows) override;
    // Both post a route notice when they change the table.
    int CreateIpForwardEntry(const TMibIpForwardRow& row) override;
    int DeleteIpForwardEntry(const TMibIpForwardRow& row) override;
    // Answered by the two address changes below when not 0, which then change nothing.
    int AddressChangeResult = 0;
    // Both post an address notice when they change the table; a link is an entry of Interfaces.
    int SetInterfaceAddress(std::uint32_t ifIndex, std::uint32_t address, std::uint32_t mask) override;
    int ClearInterfaceAddresses(std::uint32_t ifIndex) override;
    std::unique_ptr<IPcNetChangeSource> OpenChangeSource() override;

private:
    friend class TMemoryChangeSource;
    int TakeFailure();
    bool HasInterface(std::uint32_t ifIndex) const;
    // The failure an address change answers, -1 for a link that is not listed; 0 to go on.
    int TakeAddressChangeFailure(std::uint32_t ifIndex);
    void RemoveAddresses(std::uint32_t ifIndex);
    template <class Row> int Read(const std::vector<Row>& table, std::vector<Row>& rows);

    int FFailNext = 0;
    bool FSourceAvailable = true;
    std::vector<TMemoryChangeSource*> FSources;
};

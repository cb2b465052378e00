// The PC's IPv4 tables as the platform gives them: row layouts, result codes, backend and notices.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

// Address words in these rows are in network order: the first octet of the dotted text in the lowest
// byte, whatever the CPU.

// One route: one next hop of a route of the main IPv4 table.
struct TMibIpForwardRow {
    std::uint32_t Dest = 0;
    std::uint32_t Mask = 0;
    std::uint32_t Policy = 0;
    std::uint32_t NextHop = 0;
    std::uint32_t IfIndex = 0;
    std::uint32_t Type = 0;  // 3 direct, 4 via a gateway
    std::uint32_t Proto = 0; // 2 local (kernel), 3 network management
    std::uint32_t Age = 0;
    std::uint32_t NextHopAS = 0;
    std::uint32_t Metric1 = 0;
    std::uint32_t Metric2 = 0;
    std::uint32_t Metric3 = 0;
    std::uint32_t Metric4 = 0;
    std::uint32_t Metric5 = 0;
    bool operator==(const TMibIpForwardRow&) const = default;
};
static_assert(sizeof(TMibIpForwardRow) == 56, "a route row has fourteen 32-bit words");

using TMibIpForwardRowArray = std::vector<TMibIpForwardRow>;

// One interface; Descr is its alias, else its name (8-bit text).
struct TMibIfRow {
    std::uint32_t Index = 0;
    QByteArray Descr;
    std::uint32_t Mtu = 0;
    QByteArray PhysAddr;
    bool operator==(const TMibIfRow&) const = default;
};

// One adapter (link).
struct TIpAdapterInfo {
    std::uint32_t Index = 0;
    QByteArray AdapterName;
    QByteArray Description;
    QByteArray Address;
    std::uint32_t Type = 0; // the link's hardware type
    bool operator==(const TIpAdapterInfo&) const = default;
};

// One IPv4 address of an interface.
struct TMibIpAddrRow {
    std::uint32_t Addr = 0;
    std::uint32_t Index = 0;
    std::uint32_t Mask = 0;
    std::uint32_t BCastAddr = 0;
    bool operator==(const TMibIpAddrRow&) const = default;
};

// One IP-to-physical (neighbour) entry.
struct TMibIpNetRow {
    std::uint32_t Index = 0;
    QByteArray PhysAddr;
    std::uint32_t Addr = 0;
    std::uint32_t Type = 0; // 2 invalid, 3 dynamic, 4 static
    bool operator==(const TMibIpNetRow&) const = default;
};

// Result codes of the backend; any other non-zero code is an errno value.
enum TPcNetResult : int {
    pnrOk = 0,
    pnrNotSupported = 50,
    pnrInvalidParameter = 87,
    pnrNoData = 232,
};

// The address word of four octets, the first in the lowest byte.
constexpr std::uint32_t NetworkWord(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return std::uint32_t(a) | std::uint32_t(b) << 8 | std::uint32_t(c) << 16 | std::uint32_t(d) << 24;
}
// The four bytes in reverse order: network order to host order and back.
constexpr std::uint32_t SwapIPv4(std::uint32_t value) {
    return (value & 0xFFu) << 24 | (value & 0xFF00u) << 8 | (value >> 8 & 0xFF00u) | value >> 24;
}
std::uint32_t NetworkWordFromBytes(const void* octets);
void NetworkWordToBytes(std::uint32_t word, void* octets);

// What a change notice reports.
enum class TPcNetChange { Address, Route };

// A source of change notices: its handle becomes readable when notices wait.
class IPcNetChangeSource {
public:
    virtual ~IPcNetChangeSource() = default;
    virtual int Handle() const = 0;
    // Reads what waits without blocking: one change per message, in order; an overrun gives both.
    virtual std::vector<TPcNetChange> ReadChanges() = 0;
};

// The PC's network tables. Every operation answers a result code.
class IPcNetBackend {
public:
    virtual ~IPcNetBackend() = default;

    // pnrNoData for an empty route table.
    virtual int GetIpForwardTable(TMibIpForwardRowArray& rows) = 0;
    virtual int GetIfTable(std::vector<TMibIfRow>& rows) = 0;
    virtual int GetAdaptersInfo(std::vector<TIpAdapterInfo>& adapters) = 0;
    virtual int GetIpAddrTable(std::vector<TMibIpAddrRow>& rows) = 0;
    virtual int GetIpNetTable(std::vector<TMibIpNetRow>& rows) = 0;
    // A route in the main table, static, its priority from metric 1.
    virtual int CreateIpForwardEntry(const TMibIpForwardRow& row) = 0;
    // Exactly the route with the row's destination, prefix, gateway (none for a direct row), interface
    // and priority.
    virtual int DeleteIpForwardEntry(const TMibIpForwardRow& row) = 0;
    // Gives the link this IPv4 address (network order) alone, its other IPv4 addresses removed, and sets
    // it up; -1 for a link that does not exist.
    virtual int SetInterfaceAddress(std::uint32_t ifIndex, std::uint32_t address, std::uint32_t mask) = 0;
    // Removes the link's static IPv4 addresses, leaving it to the system's DHCP client; -1 for a link that
    // does not exist.
    virtual int ClearInterfaceAddresses(std::uint32_t ifIndex) = 0;
    // Null when no source can be opened.
    virtual std::unique_ptr<IPcNetChangeSource> OpenChangeSource() = 0;
};

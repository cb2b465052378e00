/*
 * Puts exceptions in place of the backend's result codes and offers the address swaps. Table reads
 * go through ReadTable, which returns the rows on code 0 and otherwise hands the code and the
 * function's name to RaiseIpHlpError; route changes test their code the same way. The wrappers
 * pass rows on in the byte order they get them.
 */
#include "IpHlpApiU.h"

#include "platform/OSError.h"

T_DEFINE_CLASS(EIpHlpError, Exception)

namespace {

// Read is a pointer to the IPcNetBackend member that fills the vector and returns a code. The
// raise leaves the function, so rows from a failed read do not reach the caller.
template <class Row, class Read>
std::vector<Row> ReadTable(IPcNetBackend& backend, const QString& functionName, Read read) {
    std::vector<Row> rows;
    if (const int code = (backend.*read)(rows))
        RaiseIpHlpError(functionName, code);
    return rows;
}

} // namespace

void RaiseIpHlpError(const QString& functionName, int code) {
    switch (code) {
    case pnrNotSupported:
        throw EIpHlpError(
            QStringLiteral("Function %1 is not supported by the operating system.").arg(functionName));
    case pnrInvalidParameter:
        throw EIpHlpError(QStringLiteral("Function %1. Invalid parameter").arg(functionName));
    case pnrNoData:
        throw EIpHlpError(QStringLiteral("Function %1. No adapter information exists for the local computer.")
                              .arg(functionName));
    // Only the code goes into this error; the function's name is dropped.
    default:
        throw EOSError(code);
    }
}

TMibIpForwardRowArray IpHlpGetIpForwardTable(IPcNetBackend& backend) {
    return ReadTable<TMibIpForwardRow>(backend, QStringLiteral("GetIpForwardTable"),
                                       &IPcNetBackend::GetIpForwardTable);
}

std::vector<TMibIfRow> IpHlpGetIfTable(IPcNetBackend& backend) {
    return ReadTable<TMibIfRow>(backend, QStringLiteral("GetIfTable"), &IPcNetBackend::GetIfTable);
}

std::vector<TIpAdapterInfo> IpHlpGetAdaptersInfo(IPcNetBackend& backend) {
    return ReadTable<TIpAdapterInfo>(backend, QStringLiteral("GetAdaptersInfo"),
                                     &IPcNetBackend::GetAdaptersInfo);
}

std::vector<TMibIpAddrRow> IpHlpGetIpAddrTable(IPcNetBackend& backend) {
    return ReadTable<TMibIpAddrRow>(backend, QStringLiteral("GetIpAddrTable"),
                                    &IPcNetBackend::GetIpAddrTable);
}

std::vector<TMibIpNetRow> IpHlpGetIpNetTable(IPcNetBackend& backend) {
    return ReadTable<TMibIpNetRow>(backend, QStringLiteral("GetIpNetTable"), &IPcNetBackend::GetIpNetTable);
}

void IpHlpCreateIpForwardEntry(IPcNetBackend& backend, const TMibIpForwardRow& row) {
    if (const int code = backend.CreateIpForwardEntry(row))
        RaiseIpHlpError(QStringLiteral("CreateIpForwardEntry"), code);
}

void IpHlpDeleteIpForwardEntry(IPcNetBackend& backend, TMibIpForwardRow row) {
    if (const int code = backend.DeleteIpForwardEntry(row))
        RaiseIpHlpError(QStringLiteral("DeleteIpForwardEntry"), code);
}

void SwapIPv4InPlace(std::uint32_t& value) {
    value = SwapIPv4(value);
}

// TRouteMgr uses this on rows it reads and on rows it sends back, so it relies on the swap undoing
// itself.
void SwapRouteRowAddresses(TMibIpForwardRow& row) {
    SwapIPv4InPlace(row.Dest);
    SwapIPv4InPlace(row.Mask);
    SwapIPv4InPlace(row.Policy);
    SwapIPv4InPlace(row.NextHop);
}

bool AdapterHasAddressInRange(IPcNetBackend& backend, std::uint32_t interfaceIndex, std::uint32_t lowest,
                              std::uint32_t highest) {
    // Reads the table anew on each call; a failed read raises instead of answering false.
    for (const TMibIpAddrRow& row : IpHlpGetIpAddrTable(backend)) {
        const std::uint32_t address = SwapIPv4(row.Addr);
        if (row.Index == interfaceIndex && address >= lowest && address <= highest)
            return true;
    }
    return false;
}

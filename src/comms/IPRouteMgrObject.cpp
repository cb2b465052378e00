/*
 * Holds snapshots of the PC's network tables as lists of row copies. Refresh empties the list and
 * fills it from the matching IpHlp read, and Fill passes each new row to ConvertRow when HostOrder
 * is set. Route changes go straight to the backend and show in the rows only after the next
 * Refresh.
 */
#include "IPRouteMgrObject.h"

#include "IpHlpApiU.h"
#include "platform/AnsiCodec.h"

T_DEFINE_CLASS(TMgrTable, TListBase)
T_DEFINE_CLASS(TRouteMgr, TMgrTable)
T_DEFINE_CLASS(TInterfaceMgr, TMgrTable)
T_DEFINE_CLASS(TAdapterMgr, TMgrTable)
T_DEFINE_CLASS(TIPAddrMgr, TMgrTable)
T_DEFINE_CLASS(TIPNetMgr, TMgrTable)

TMgrTable::TMgrTable(IPcNetBackend& backend) : FBackend(backend) {
    SetOwnsObjects(true);
}

void TMgrTable::SetHostOrder(bool value) {
    FHostOrder = value;
    // Before the first Refresh there are no rows to convert here; Fill then converts each one as
    // it is appended.
    ConvertAll();
}

// Does nothing by default, because Fill calls it for the interface and adapter tables too, which
// do not override it.
void TMgrTable::ConvertRow(int) {}

void TMgrTable::ConvertAll() {
    for (int i = 0; i < Count(); ++i)
        ConvertRow(i);
}

void TRouteMgr::Refresh() {
    // Fill only appends, so the old rows must go first; if the read raises, the table stays empty.
    Clear();
    Fill(IpHlpGetIpForwardTable(Backend()));
}

void TRouteMgr::ConvertRow(int index) {
    SwapRouteRowAddresses(RowOf<TMibIpForwardRow>(*this, index));
}

TMibIpForwardRow TRouteMgr::ToNetworkOrder(TMibIpForwardRow row) const {
    // The swap that brought rows into host order also takes them back; it works on the parameter's
    // copy, so the caller's row is unchanged.
    if (HostOrder())
        SwapRouteRowAddresses(row);
    return row;
}

void TRouteMgr::AddRoute(const TMibIpForwardRow& row) {
    IpHlpCreateIpForwardEntry(Backend(), ToNetworkOrder(row));
}

void TRouteMgr::DeleteRoute(const TMibIpForwardRow& row) {
    IpHlpDeleteIpForwardEntry(Backend(), ToNetworkOrder(row));
}

bool TRouteMgr::RouteExists(std::uint32_t destination, std::uint32_t mask, std::uint32_t nextHop) const {
    for (int i = 0; i < Count(); ++i) {
        // Values are compared as held, so the arguments must be in the table's own byte order.
        const TMibIpForwardRow& row = GetRow(i);
        if (row.Dest == destination && row.Mask == mask && row.NextHop == nextHop)
            return true;
    }
    return false;
}

void TInterfaceMgr::Refresh() {
    Clear();
    Fill(IpHlpGetIfTable(Backend()));
}

int TInterfaceMgr::IndexOfInterface(std::uint32_t interfaceIndex) const {
    for (int i = 0; i < Count(); ++i)
        if (GetRow(i).Index == interfaceIndex)
            return i;
    return -1;
}

QString TInterfaceMgr::GetInterfaceDescription(std::uint32_t interfaceIndex) const {
    const int index = IndexOfInterface(interfaceIndex);
    if (index < 0)
        throw Exception(
            QStringLiteral("TInterfaceMgr - Interface Index '%1' does not exist ").arg(interfaceIndex));
    const QByteArray& description = GetRow(index).Descr;
    // The text ends at the first NUL byte; a description without one is used whole.
    const qsizetype end = description.indexOf('\0');
    return FromAnsi(end < 0 ? description : description.left(end));
}

void TAdapterMgr::Refresh() {
    Clear();
    Fill(IpHlpGetAdaptersInfo(Backend()));
}

void TIPAddrMgr::Refresh() {
    Clear();
    Fill(IpHlpGetIpAddrTable(Backend()));
}

void TIPAddrMgr::ConvertRow(int index) {
    TMibIpAddrRow& row = RowOf<TMibIpAddrRow>(*this, index);
    SwapIPv4InPlace(row.Addr);
    SwapIPv4InPlace(row.Mask);
    SwapIPv4InPlace(row.BCastAddr);
}

void TIPNetMgr::Refresh() {
    Clear();
    Fill(IpHlpGetIpNetTable(Backend()));
}

void TIPNetMgr::ConvertRow(int index) {
    SwapIPv4InPlace(RowOf<TMibIpNetRow>(*this, index).Addr);
}

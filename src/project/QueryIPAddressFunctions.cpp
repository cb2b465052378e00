/*
 * Walks the rows of a query and compares the address in each row with a wanted one. The
 * free-address and position searches rely on ascending addresses, so they can stop at the first
 * larger one; the overlap search reads two fields per row and needs no order. The field version of
 * FindFreeIPAddress only unpacks its arguments for the numeric one.
 */
#include "QueryIPAddressFunctions.h"

#include "NetworkDeviceObject.h"
#include "definitions/QueryView.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"

TNetworkDevice* QueryRowDevice(const TQueryViewBase& query, int row) {
    return AsNetworkDevice(query.ItemResultObjectByIndex(row, 0));
}

QString FindFreeIPAddress(const TQueryViewBase* query, std::uint32_t base, std::uint32_t mask) {
    const int rows = query ? query->Count() : 0;
    const std::uint64_t last = LastHostAddress(base, mask);
    int row = 0;
    // Counted in 64 bits: after 255.255.255.255 the walk ends instead of wrapping to 0.0.0.0.
    std::uint64_t candidate = std::uint64_t(base) + 1;
    while (candidate <= last) {
        const TNetworkDevice* device = row < rows ? QueryRowDevice(*query, row) : nullptr;
        if (!device || device->GetIPAddress() > candidate)
            return IPAddressToStr(std::uint32_t(candidate));
        if (device->GetIPAddress() == candidate)
            ++candidate;
        ++row;
    }
    throw ENoFreeIPAddress::Create();
}

QString FindFreeIPAddress(const TQueryViewBase* query, TFieldIPAddress* base, TFieldIPAddress* mask) {
    if (!base || !mask)
        throw Exception(QStringLiteral("FindFreeIPAddress: no network address or mask field"));
    return FindFreeIPAddress(query, base->GetAsAddress(), mask->GetAsAddress());
}

int FindAddressPosition(const TQueryViewBase& query, std::uint32_t address, int startRow, bool insert) {
    for (int row = startRow; row < query.Count(); ++row) {
        const TNetworkDevice* device = QueryRowDevice(query, row);
        if (!device || device->GetIPAddress() == address)
            return row;
        // In sorted rows the address cannot follow a larger one. For rows .2 and .5 and address
        // .4, insert gives row 1 and a plain search -1.
        if (device->GetIPAddress() > address)
            return insert ? row : -1;
    }
    return -1;
}

int FindOverlappingNetwork(const TQueryViewBase& query, std::uint32_t address, std::uint32_t mask,
                           int startRow) {
    for (int row = startRow; row < query.Count(); ++row) {
        TFieldIPAddress* network = AsFieldIPAddress(query.ItemFieldByIndex(row, 0));
        TFieldIPAddressMask* networkMask = AsFieldIPAddressMask(query.ItemFieldByIndex(row, 1));
        if (network && networkMask &&
            IPNetworksOverlap(address, mask, network->GetAsAddress(), networkMask->GetAsAddress()))
            return row;
    }
    return -1;
}

// The module's USB network adapter on the PC: finding it by its vendor and product IDs, and addressing it.
#pragma once

#include "foundation/CommonTypesAndConstants.h"

#include <QString>

#include <vector>

class IPcNetBackend;

// One adapter found. Both indexes are the interface index of the PC's tables.
struct TIPInterfaceRecord {
    int AdapterIndex = 0;
    int InterfaceIndex = 0;
    QString VendorID;
    QString ProductID;
    QString Description;
};

using TIPInterfaceRecordArray = std::vector<TIPInterfaceRecord>;

// The sysfs root under which the adapters are looked for: "/sys" unless tests set another.
QString UsbSysfsRoot();
void SetUsbSysfsRoot(const QString& root);

// The network interfaces below a USB device whose device ID ("USB\VID_xxxx&PID_xxxx", upper-case hex)
// contains "VID_" + the vendor ID and "PID_" + one of the product IDs, with the first product ID that
// matches, in the order of the interface names. An interface that cannot be read is skipped; a root
// that cannot be read raises EOSError. Nothing is read for an empty product ID list.
TIPInterfaceRecordArray FindUsbNetworkAdapters(const QString& vendorID, const TStringArray& productIDs);

// The records of exactly this vendor ID and one of the product IDs, in their order.
TIPInterfaceRecordArray FilterAdapters(const TIPInterfaceRecordArray& records, const QString& vendorID,
                                       const TStringArray& productIDs);

// Gives the adapter the static address and mask ("255.255.255.0" when none) and removes its other IPv4
// addresses; with a gateway also a default route through it. An empty address or "DHCP" (any case)
// removes its static addresses instead, leaving it to the system's DHCP client. 0 on success, else the
// system's error number (1: not permitted), or -1 for an adapter that does not exist or bad texts.
int SetAdapterAddress(IPcNetBackend& backend, int adapterIndex, const QString& address,
                      const QString& mask = {}, const QString& gateway = {});

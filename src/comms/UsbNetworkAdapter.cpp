/*
 * Finds USB network interfaces by walking sysfs, and sets IPv4 addresses through a backend the
 * caller supplies. The search resolves the root, lists class/net, follows each entry to its real
 * directory and climbs from there to the USB device whose IDs are compared. The records it returns
 * carry the interface index that SetAdapterAddress takes as its adapter index. The root is shared
 * by the whole process, and a change to it counts from the next search on.
 */
#include "comms/UsbNetworkAdapter.h"

#include "foundation/IPAddressUtils.h"
#include "platform/OSError.h"
#include "platform/PcNetBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

QString& SysfsRoot() {
    static QString root = QStringLiteral("/sys");
    return root;
}

// The first line of a sysfs attribute file; empty when it cannot be read.
QString Attribute(const QString& directory, const char* name) {
    QFile file(directory + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

// The USB device directory above the interface's directory; empty when it lies below no USB device.
QString UsbDeviceDirectory(const QString& interfaceDirectory, const QString& root) {
    // The climb starts at the parent, and the first directory with both ID files ends it. From
    // .../1-2/1-2:1.0/net/eth1 it passes net and 1-2:1.0 and stops at 1-2. Reaching the root means
    // that no USB device lies above the interface.
    QDir directory(interfaceDirectory);
    while (directory.cdUp() && directory.absolutePath().startsWith(root) &&
           directory.absolutePath() != root) {
        if (directory.exists(QStringLiteral("idVendor")) && directory.exists(QStringLiteral("idProduct")))
            return directory.absolutePath();
    }
    return {};
}

struct TUsbInterface {
    QString DeviceID;
    QString Product;
    int Index = 0;
};

// The interface of the class/net entry when it lies below a USB device and can be read.
bool ReadUsbInterface(const QString& entry, const QString& root, TUsbInterface& result) {
    // Entries of class/net are normally symbolic links, so the climb needs the resolved path: the
    // link's own parents hold no device.
    const QString directory = QFileInfo(entry).canonicalFilePath();
    if (directory.isEmpty())
        return false;
    bool ok = false;
    result.Index = Attribute(directory, "ifindex").toInt(&ok);
    if (!ok)
        return false;
    const QString device = UsbDeviceDirectory(directory, root);
    if (device.isEmpty())
        return false;
    const QString vendor = Attribute(device, "idVendor").toUpper();
    const QString product = Attribute(device, "idProduct").toUpper();
    if (vendor.isEmpty() || product.isEmpty())
        return false;
    // The IDs were raised to upper case above: "1a2b" and "3c4d" give "USB\VID_1A2B&PID_3C4D".
    result.DeviceID = QStringLiteral("USB\\VID_") + vendor + QStringLiteral("&PID_") + product;
    result.Product = Attribute(device, "product");
    return true;
}

} // namespace

QString UsbSysfsRoot() {
    return SysfsRoot();
}

void SetUsbSysfsRoot(const QString& root) {
    SysfsRoot() = root;
}

TIPInterfaceRecordArray FindUsbNetworkAdapters(const QString& vendorID, const TStringArray& productIDs) {
    TIPInterfaceRecordArray records;
    if (productIDs.isEmpty())
        return records;
    // Resolved like the interface directories, because UsbDeviceDirectory compares the two as path
    // prefixes.
    const QString root = QFileInfo(SysfsRoot()).canonicalFilePath();
    const QDir net(root + QStringLiteral("/class/net"));
    // An empty root would turn the path into "/class/net", so it is refused as well.
    if (root.isEmpty() || !net.exists() || !net.isReadable())
        throw EOSError(ENOENT);
    const QStringList names = net.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        TUsbInterface usb;
        // The comparison is case-sensitive, so the IDs asked for must be in upper case.
        if (!ReadUsbInterface(net.filePath(name), root, usb) ||
            !usb.DeviceID.contains(QStringLiteral("VID_") + vendorID))
            continue;
        for (const QString& productID : productIDs) {
            if (!usb.DeviceID.contains(QStringLiteral("PID_") + productID))
                continue;
            // The record keeps the product ID as it was asked for, which lets FilterAdapters
            // compare it exactly; the break leaves one record per interface.
            records.push_back({usb.Index, usb.Index, vendorID, productID,
                               usb.Product + QStringLiteral(" (") + name + QLatin1Char(')')});
            break;
        }
    }
    return records;
}

TIPInterfaceRecordArray FilterAdapters(const TIPInterfaceRecordArray& records, const QString& vendorID,
                                       const TStringArray& productIDs) {
    TIPInterfaceRecordArray result;
    for (const TIPInterfaceRecord& record : records) {
        if (record.VendorID == vendorID && productIDs.contains(record.ProductID))
            result.push_back(record);
    }
    return result;
}

int SetAdapterAddress(IPcNetBackend& backend, int adapterIndex, const QString& address, const QString& mask,
                      const QString& gateway) {
    // Keeps a negative index from turning into a large unsigned one in the cast below.
    if (adapterIndex <= 0)
        return -1;
    const auto index = std::uint32_t(adapterIndex);
    if (address.isEmpty() || address.compare(QLatin1String("DHCP"), Qt::CaseInsensitive) == 0)
        return backend.ClearInterfaceAddresses(index);
    std::uint32_t hostAddress = 0;
    std::uint32_t hostMask = 0;
    const QString maskText = mask.isEmpty() ? QStringLiteral("255.255.255.0") : mask;
    // Both texts are parsed before the backend is called, so a bad one leaves the adapter
    // unchanged.
    if (TryParseIPAddress(address, hostAddress) != 0 || TryParseIPAddress(maskText, hostMask) != 0)
        return -1;
    // The address goes in before the route, since a next hop must be reachable through the
    // interface.
    if (const int result = backend.SetInterfaceAddress(index, SwapIPv4(hostAddress), SwapIPv4(hostMask)))
        return result;
    if (gateway.isEmpty())
        return 0;
    std::uint32_t hostGateway = 0;
    if (TryParseIPAddress(gateway, hostGateway) != 0)
        return -1;
    TMibIpForwardRow route;
    route.NextHop = SwapIPv4(hostGateway);
    route.IfIndex = index;
    route.Type = 4;
    route.Proto = 3;
    return backend.CreateIpForwardEntry(route);
}

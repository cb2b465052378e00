/*
 * Builds a small sysfs tree in a directory of its own and points the USB adapter code at it for as
 * long as the object lives. Adding an interface creates its device directory, writes the attribute
 * files and then links it under class/net, as the kernel lays it out. The root is a setting shared
 * by the process, so nested fakes must be destroyed in reverse order.
 */
#include "FakeSysfs.h"

#include "comms/UsbNetworkAdapter.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

// A fake that cannot be written ends the test that made it.
void WriteAttribute(const QString& directory, const QString& name, const QString& value) {
    QFile file(directory + QLatin1Char('/') + name);
    const QByteArray bytes = (value + QLatin1Char('\n')).toUtf8();
    // The flush brings out errors that buffered writing would otherwise hide until the file
    // closes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("The fake sysfs could not write " + file.fileName().toStdString() + ": " +
                                 file.errorString().toStdString());
}

} // namespace

// The previous root is read before the new one is set, so the destructor can restore it.
TFakeSysfs::TFakeSysfs() : FPrevious(UsbSysfsRoot()) {
    QDir(FDir.path()).mkpath(QStringLiteral("class/net"));
    SetUsbSysfsRoot(FDir.path());
}

TFakeSysfs::~TFakeSysfs() {
    SetUsbSysfsRoot(FPrevious);
}

void TFakeSysfs::LinkClassEntry(const QString& name, const QString& devicePath) {
    // The target is relative to class/net, two levels below the root, so "../../" leads back to
    // it.
    QFile::link(QStringLiteral("../../") + devicePath, FDir.filePath(QStringLiteral("class/net/") + name));
}

void TFakeSysfs::AddUsbInterface(const QString& name, int ifIndex, const QString& vendorID,
                                 const QString& productID, const QString& product) {
    // The counter is raised first and reused in the next line: the first device is 1-1 with
    // interface 1-1:1.0.
    const QString device = QStringLiteral("devices/pci0000:00/usb1/1-%1").arg(++FUsbDevices);
    const QString net = device + QStringLiteral("/1-%1:1.0/net/").arg(FUsbDevices) + name;
    QDir(FDir.path()).mkpath(net);
    WriteAttribute(FDir.filePath(device), QStringLiteral("idVendor"), vendorID);
    WriteAttribute(FDir.filePath(device), QStringLiteral("idProduct"), productID);
    WriteAttribute(FDir.filePath(device), QStringLiteral("product"), product);
    WriteAttribute(FDir.filePath(net), QStringLiteral("ifindex"), QString::number(ifIndex));
    LinkClassEntry(name, net);
}

void TFakeSysfs::AddVirtualInterface(const QString& name, int ifIndex) {
    const QString net = QStringLiteral("devices/virtual/net/") + name;
    QDir(FDir.path()).mkpath(net);
    WriteAttribute(FDir.filePath(net), QStringLiteral("ifindex"), QString::number(ifIndex));
    LinkClassEntry(name, net);
}

void TFakeSysfs::AddBrokenInterface(const QString& name) {
    // No such directory is created, so the link dangles.
    LinkClassEntry(name, QStringLiteral("devices/gone/net/") + name);
}

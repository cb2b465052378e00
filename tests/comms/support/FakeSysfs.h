// A sysfs tree in a temporary folder with network interfaces, some below USB devices.
#pragma once

#include <QString>
#include <QTemporaryDir>

class TFakeSysfs {
public:
    TFakeSysfs();
    // Makes the tree the one the USB adapter search reads, for as long as it lives.
    ~TFakeSysfs();
    TFakeSysfs(const TFakeSysfs&) = delete;
    TFakeSysfs& operator=(const TFakeSysfs&) = delete;

    QString Root() const { return FDir.path(); }
    // An interface of a USB device with the IDs as sysfs writes them (lower-case hex).
    void AddUsbInterface(const QString& name, int ifIndex, const QString& vendorID, const QString& productID,
                         const QString& product);
    // An interface below no USB device.
    void AddVirtualInterface(const QString& name, int ifIndex);
    // An interface entry whose files cannot be read.
    void AddBrokenInterface(const QString& name);

private:
    void LinkClassEntry(const QString& name, const QString& devicePath);

    QTemporaryDir FDir;
    QString FPrevious;
    int FUsbDevices = 0;
};

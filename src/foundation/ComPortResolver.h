// The mapping of the program's "COMn" port numbers to Linux serial devices.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// "COM" + the port number.
QString ComPortName(int port);

// Resolves the program's "COMn" port numbers to Linux serial devices: the settings map first, then the
// present /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* devices in that order (numerically within each
// family), numbered from 1 and skipping the numbers the map takes.
class TComPortResolver {
public:
    // Device paths of the present serial devices.
    using TDeviceLister = std::function<QStringList()>;

    TComPortResolver();

    static TComPortResolver& Instance();

    void SetMappedPorts(QMap<int, QString> ports) { FMappedPorts = std::move(ports); }
    // nullptr restores the system's listing.
    void SetDeviceLister(TDeviceLister lister);

    // Port number -> device path.
    QMap<int, QString> Ports() const;
    // Empty when the port is unknown.
    QString DevicePath(int port) const;
    // "COM" + number for every port.
    QStringList DosDeviceNames() const;

private:
    QMap<int, QString> FMappedPorts;
    TDeviceLister FLister;
};

/*
 * Gives serial devices stable-looking COM numbers by merging a configured map with the devices
 * found at the time of the call. Ports does the merging; the other lookups build on it, and
 * nothing is cached, so a newly plugged device can change the numbers of unmapped ones.
 */
#include "ComPortResolver.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <tuple>

namespace {

// The position here is the family's sort key, so reordering renumbers ports. The pattern in
// KnownDevices must accept the same prefixes, or indexOf gives -1.
const QStringList kDeviceFamilies = {QStringLiteral("/dev/ttyS"), QStringLiteral("/dev/ttyUSB"),
                                     QStringLiteral("/dev/ttyACM")};

QStringList SystemSerialDevices() {
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths.append(info.systemLocation());
    return paths;
}

struct TDevice {
    int Family;
    int Number;
    QString Path;
};

// The devices of the known families in numbering order.
QList<TDevice> KnownDevices(const QStringList& paths) {
    static const QRegularExpression pattern(QStringLiteral("^(/dev/tty(?:S|USB|ACM))(\\d+)$"));
    QList<TDevice> devices;
    for (const QString& path : paths) {
        const QRegularExpressionMatch match = pattern.match(path);
        if (match.hasMatch())
            devices.append(
                {int(kDeviceFamilies.indexOf(match.captured(1))), match.captured(2).toInt(), path});
    }
    // Comparing numbers puts ttyS2 before ttyS10, which a text sort would reverse.
    std::sort(devices.begin(), devices.end(), [](const TDevice& a, const TDevice& b) {
        return std::tie(a.Family, a.Number) < std::tie(b.Family, b.Number);
    });
    return devices;
}

} // namespace

QString ComPortName(int port) {
    return QStringLiteral("COM") + QString::number(port);
}

TComPortResolver::TComPortResolver() : FLister(SystemSerialDevices) {}

TComPortResolver& TComPortResolver::Instance() {
    static TComPortResolver resolver;
    return resolver;
}

void TComPortResolver::SetDeviceLister(TDeviceLister lister) {
    // An empty function is replaced here because calling it in Ports would throw.
    FLister = lister ? std::move(lister) : TDeviceLister(SystemSerialDevices);
}

QMap<int, QString> TComPortResolver::Ports() const {
    QMap<int, QString> ports = FMappedPorts;
    const QStringList mappedPaths = FMappedPorts.values();
    int next = 1;
    for (const TDevice& device : KnownDevices(FLister())) {
        // Keeps a mapped device from getting a second number.
        if (mappedPaths.contains(device.Path))
            continue;
        // With 1 and 3 mapped, two free devices get 2 and 4.
        while (ports.contains(next))
            ++next;
        ports.insert(next, device.Path);
    }
    return ports;
}

QString TComPortResolver::DevicePath(int port) const {
    // A mapped number needs no device listing.
    const auto mapped = FMappedPorts.constFind(port);
    // A mapped path is returned even when its device is absent.
    return mapped != FMappedPorts.constEnd() ? *mapped : Ports().value(port);
}

QStringList TComPortResolver::DosDeviceNames() const {
    QStringList names;
    for (const int port : Ports().keys())
        names.append(ComPortName(port));
    return names;
}

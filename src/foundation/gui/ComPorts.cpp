#include "ComPorts.h"

#include "GuiUtilities.h"
#include "foundation/Utilities.h"
#include "platform/SysUtils.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <tuple>

namespace {

const QString kComPrefix = QStringLiteral("COM");

// "COM" + the port number.
QString ComPortName(int port) {
    return kComPrefix + QString::number(port);
}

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
    std::sort(devices.begin(), devices.end(), [](const TDevice& a, const TDevice& b) {
        return std::tie(a.Family, a.Number) < std::tie(b.Family, b.Number);
    });
    return devices;
}

} // namespace

TComPortResolver::TComPortResolver() : FLister(SystemSerialDevices) {}

TComPortResolver& TComPortResolver::Instance() {
    static TComPortResolver resolver;
    return resolver;
}

void TComPortResolver::SetDeviceLister(TDeviceLister lister) {
    FLister = lister ? std::move(lister) : TDeviceLister(SystemSerialDevices);
}

QMap<int, QString> TComPortResolver::Ports() const {
    QMap<int, QString> ports = FMappedPorts;
    const QStringList mappedPaths = FMappedPorts.values();
    int next = 1;
    for (const TDevice& device : KnownDevices(FLister())) {
        if (mappedPaths.contains(device.Path))
            continue;
        while (ports.contains(next))
            ++next;
        ports.insert(next, device.Path);
    }
    return ports;
}

QString TComPortResolver::DevicePath(int port) const {
    return Ports().value(port);
}

QStringList TComPortResolver::DosDeviceNames() const {
    QStringList names;
    for (const int port : Ports().keys())
        names.append(ComPortName(port));
    return names;
}

TIntegerArray ListCOMPorts(const QStringList& dosDeviceNames) {
    TIntegerArray ports;
    for (const QString& name : dosDeviceNames) {
        std::int32_t number = 0;
        if (name.startsWith(kComPrefix) && TryStrToInt(name.mid(kComPrefix.size()), number) && number >= 0)
            InsertSortedIntegerUnique(ports, 0, number);
    }
    return ports;
}

TIntegerArray ListCOMPorts() {
    return ListCOMPorts(TComPortResolver::Instance().DosDeviceNames());
}

void FillCOMPortCombo(const TIntegerArray& portNumbers, QComboBox* combo) {
    const QString selected = combo->currentIndex() >= 0 ? combo->currentText() : QString();
    combo->clear();
    for (const std::int32_t port : portNumbers)
        combo->addItem(ComPortName(port), port);
    combo->setCurrentIndex(selected.isEmpty() ? -1 : combo->findText(selected, Qt::MatchExactly));
}

void RefreshCOMPortCombo(QComboBox* combo) {
    FillCOMPortCombo(ListCOMPorts(), combo);
}

int SelectCOMPort(QComboBox* combo, int port) {
    return SelectComboItem(combo, ComPortName(port));
}

int GetSelectedCOMPort(const QComboBox* combo) {
    if (combo->currentIndex() < 0)
        return 0;
    return StrToIntDef(combo->itemText(combo->currentIndex()).mid(kComPrefix.size()), 0);
}

// COM port numbers resolved to Linux serial devices.
#pragma once

#include "foundation/CommonTypesAndConstants.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;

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

// The ascending port numbers, without duplicates, of the names of the form "COM" + number.
TIntegerArray ListCOMPorts(const QStringList& dosDeviceNames);
TIntegerArray ListCOMPorts();
// Refills the combo with "COM<n>" items (data: n), keeping the selected text when it is still there.
void FillCOMPortCombo(const TIntegerArray& portNumbers, QComboBox* combo);
void RefreshCOMPortCombo(QComboBox* combo);
// Selects "COM" + port; -1 (selection unchanged) when absent.
int SelectCOMPort(QComboBox* combo, int port);
// The number of the selected "COM<n>" item; 0 when nothing is selected or it is no number.
int GetSelectedCOMPort(const QComboBox* combo);

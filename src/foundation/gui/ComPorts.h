// COM port numbers resolved to Linux serial devices.
#pragma once

#include "foundation/ComPortResolver.h"
#include "foundation/CommonTypesAndConstants.h"

#include <QString>
#include <QStringList>

class QComboBox;

// The ascending port numbers, without duplicates, of the names of the form "COM" + number.
TIntegerArray ListCOMPorts(const QStringList& dosDeviceNames);
TIntegerArray ListCOMPorts();
// "COM<n>", with the device it stands for beside it ("COM3 (/dev/ttyUSB0)") when the resolver knows one.
QString COMPortItemText(int port);
// Refills the combo with "COM<n>" items (data: n), with their devices when told, keeping the selected port
// when it is still there.
void FillCOMPortCombo(const TIntegerArray& portNumbers, QComboBox* combo, bool withDevices = false);
void RefreshCOMPortCombo(QComboBox* combo, bool withDevices = false);
// Selects the item of the port; -1 (selection unchanged) when absent.
int SelectCOMPort(QComboBox* combo, int port);
// The port number of the selected item (its data, else the number after "COM"); 0 when nothing is selected
// or it is no number.
int GetSelectedCOMPort(const QComboBox* combo);

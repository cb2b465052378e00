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
// Refills the combo with "COM<n>" items (data: n), keeping the selected text when it is still there.
void FillCOMPortCombo(const TIntegerArray& portNumbers, QComboBox* combo);
void RefreshCOMPortCombo(QComboBox* combo);
// Selects "COM" + port; -1 (selection unchanged) when absent.
int SelectCOMPort(QComboBox* combo, int port);
// The number of the selected "COM<n>" item; 0 when nothing is selected or it is no number.
int GetSelectedCOMPort(const QComboBox* combo);

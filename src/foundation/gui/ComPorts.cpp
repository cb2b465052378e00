/*
 * Turns "COMn" device names into sorted port numbers and keeps combo boxes of those ports filled
 * and selected. The numbers come from TComPortResolver and travel as item data, which is how a
 * selection is found again after a refill.
 */
#include "ComPorts.h"

#include "GuiUtilities.h"
#include "foundation/Utilities.h"
#include "platform/SysUtils.h"

#include <QComboBox>
#include <QVariant>

namespace {

const QString kComPrefix = QStringLiteral("COM");

} // namespace

TIntegerArray ListCOMPorts(const QStringList& dosDeviceNames) {
    TIntegerArray ports;
    for (const QString& name : dosDeviceNames) {
        std::int32_t number = 0;
        // "COM10" gives 10; a name with no number after the prefix, or a negative one, is skipped.
        if (name.startsWith(kComPrefix) && TryStrToInt(name.mid(kComPrefix.size()), number) && number >= 0)
            InsertSortedIntegerUnique(ports, 0, number);
    }
    return ports;
}

TIntegerArray ListCOMPorts() {
    return ListCOMPorts(TComPortResolver::Instance().DosDeviceNames());
}

QString COMPortItemText(int port) {
    const QString device = TComPortResolver::Instance().DevicePath(port);
    return device.isEmpty() ? ComPortName(port) : ComPortName(port) + QStringLiteral(" (") + device + u')';
}

void FillCOMPortCombo(const TIntegerArray& portNumbers, QComboBox* combo, bool withDevices) {
    // Read before clear(), which drops the items and their data.
    const QVariant selected = combo->currentIndex() >= 0 ? combo->currentData() : QVariant();
    combo->clear();
    for (const std::int32_t port : portNumbers)
        combo->addItem(withDevices ? COMPortItemText(port) : ComPortName(port), port);
    // Qt selects the first item added to an empty combo, so -1 must be set explicitly.
    combo->setCurrentIndex(selected.isValid() ? combo->findData(selected) : -1);
}

void RefreshCOMPortCombo(QComboBox* combo, bool withDevices) {
    FillCOMPortCombo(ListCOMPorts(), combo, withDevices);
}

int SelectCOMPort(QComboBox* combo, int port) {
    const int index = combo->findData(port);
    // Items without port data can still match by their text.
    if (index < 0)
        return SelectComboItem(combo, ComPortName(port));
    combo->setCurrentIndex(index);
    return index;
}

int GetSelectedCOMPort(const QComboBox* combo) {
    if (combo->currentIndex() < 0)
        return 0;
    bool isNumber = false;
    const int port = combo->currentData().toInt(&isNumber);
    if (isNumber)
        return port;
    return StrToIntDef(combo->itemText(combo->currentIndex()).mid(kComPrefix.size()), 0);
}

#include "ComPorts.h"

#include "GuiUtilities.h"
#include "foundation/Utilities.h"
#include "platform/SysUtils.h"

#include <QComboBox>

namespace {

const QString kComPrefix = QStringLiteral("COM");

} // namespace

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

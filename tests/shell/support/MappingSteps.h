// Steps a test takes in the "Mapping" and "Modbus TCP Mapping" dialogs, shared by the mapping editors' tests
// and the end-to-end tests.
#pragma once

#include "ModalWindow.h"

#include "mappings/gui/FormViewMapping.h"
#include "mappings/gui/FormViewModbusTCPMapping.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The mapping dialog's controls.
struct TModbusMappingForm {
    explicit TModbusMappingForm(TModalWindow& window);
    // Types the register into the selector and presses Enter.
    static void TypeRegister(TComboBox_IOSelector* selector, const QString& text);
    // Chooses the direction as the combo box's user does.
    void ChooseDirection(int index) const;
    void ClickType(const QString& name) const;

    TModalWindow& Window;
    TForm_ViewModbusTCPMapping* Dialog;
};

// The first register offered by the selector that passes its checks with the count; -1 when none.
std::int32_t FirstValidRegister(TComboBox_IOSelector& selector, int count);

// The "Mapping" dialog's destination entry of the unit's radio interface; -1 (and a test failure) when none.
int MappingDialogRadioEntry(TForm_ViewMapping& form, const QString& unitName);

// Picks the register in the drop-down of the association grid's cell (data rows from 1), as a user does.
void MappingDialogPickRegister(TForm_ViewMapping& form, int row, int column, std::int32_t registerNumber);

// Opens the address cell of the association grid (data rows from 1; grid column 1 local, 4 remote) as F2
// does, finds the register in the "I/O Selector" and applies it, as a user does; with a name, the selector's
// screenshot first. The captions of the selector's pages, in order (empty, and a test failure, when no
// selector showed).
QStringList MappingDialogSelectRegister(TForm_ViewMapping& form, int row, int column,
                                        std::int32_t registerNumber, const QString& screenshot = QString());

// What the unit collection reads of the views that show its units: destination rows, combo box items
// and the unit type selection dialog. The view framework implements them.
#pragma once

#include "platform/ClassRef.h"

#include <QString>

// A destination row of the mapping editors (a list view item of the view framework).
class IDestinationRow {
public:
    // Row kinds: 1 typed unit address, 2 typed IP address, 3 this unit, 4 a unit, 5 a radio interface,
    // 6 an Ethernet interface.
    enum : int {
        dkAddressEnter = 1,
        dkIPAddressEnter = 2,
        dkLocalHost = 3,
        dkUnit = 4,
        dkRadio = 5,
        dkEthernet = 6
    };

    virtual ~IDestinationRow() = default;
    virtual int DestinationKind() const = 0;
    virtual void SetDestinationKind(int kind) = 0;
    // The row's unit; nil for the typed-address rows.
    virtual TObject* DestinationUnit() const = 0;
    virtual QString DestinationUnitID() const = 0;
    // The interface's ID ("eth0", "IPRadio0"); empty for rows without an interface.
    virtual QString DestinationDeviceID() const = 0;
    // The row's text in a combo box.
    virtual QString DestinationText() const = 0;
};

// The items of a combo box: each a text with an object.
class IComboItems {
public:
    virtual ~IComboItems() = default;
    virtual void ClearItems() = 0;
    virtual void AddItem(const QString& text, TObject* object) = 0;
    virtual int ItemCount() const = 0;
    virtual TObject* ItemObject(int index) const = 0;
    // -1 when nothing is selected.
    virtual int SelectedIndex() const = 0;
};

// The unit type selection dialog ("TForm_UnitTypeSelection").
class IUnitTypeSelection {
public:
    virtual ~IUnitTypeSelection() = default;
    // The type code of the chosen entry; empty when it has none.
    virtual QString GetSelectedTypeCode() const = 0;
};

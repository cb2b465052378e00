// What the unit collection reads of the views that show its units: destination rows, combo box items
// and the unit type selection dialog. The view framework implements them.
#pragma once

#include "IOAddressingRestrictions.h"
#include "platform/ClassRef.h"

#include <QString>

#include <cstdint>

class QObject;
class TUnitBase;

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

// The unit address dialog ("TForm_UnitAddressChange"): one instance for the whole program.
class IUnitAddressDialog {
public:
    virtual ~IUnitAddressDialog() = default;
    // Shows the unit name and offers the addresses (one per line) with the first selected; true on OK
    // with the chosen address.
    virtual bool ChooseUnitAddress(const QString& unitName, const QString& addresses,
                                   std::int32_t& address) = 0;
};

// The program's unit address dialog; nil until the program hands one over.
IUnitAddressDialog* UnitAddressDialog();
void SetUnitAddressDialog(IUnitAddressDialog* dialog);

// The register selection dialog ("TForm_ViewUnitIOSelector") made for a unit, with its pages.
class IIOSelectorDialog {
public:
    virtual ~IIOSelectorDialog() = default;
    // Registers already in use may be chosen.
    virtual void SetAllowUsedRegisters(bool allow) = 0;
    // Used registers play no part in judging a selection.
    virtual void SetIgnoreUsedRegisters(bool ignore) = 0;
    virtual void SetSelectionCount(int count) = 0;
    // The register the edited item already has on every page: its own use does not count against it.
    virtual void SetCurrentRegister(std::int32_t registerNumber) = 0;
    // One page per range of the unit's I/O list whose data type is in the set and whose direction
    // matches; rangeChoice picks which of the list's ranges are offered.
    virtual void AddTypePages(const TDataTypeArray& types, std::uint8_t direction, bool inputsFirst,
                              bool sort, bool rangeChoice) = 0;
    // One page per range.
    virtual void AddRangePages(const TIOAddressRestrictionRangeArray& ranges) = 0;
    // Shows the page holding the start register with the count of registers from it selected.
    virtual void SelectRange(int count, std::int32_t start) = 0;
    virtual int ShowModal() = 0;
    // -1 when none.
    virtual std::int32_t GetSelectedRegister() const = 0;
};

// The unit terminal window ("TForm_ViewUnitTerminal") made for a unit.
class IUnitTerminalWindow {
public:
    virtual ~IUnitTerminalWindow() = default;
    // Connects; the modal result it leaves says whether the window is shown.
    virtual void PrepareTerminal() = 0;
    virtual int ModalResult() const = 0;
    virtual int ShowModal() = 0;
};

// The live I/O diagnostics of a unit, on the metaclass of the window class "TForm_ViewUnitZ8UZDiagnostics":
// connects through "Connect to Unit", shows the window on OK and disconnects.
using TUnitIODiagnosticsRunner = void(TUnitBase& unit, QObject* owner);

// The dialog that changes a unit's address to one of the offered addresses.
#pragma once

#include "FormBase.h"
#include "project/UnitViewInterfaces.h"

#include <cstdint>

class QLabel;
class QPushButton;
class TFrame_ListItemSelector;

// "Change Unit Address": the caller fills the selector's items with the offered addresses; OK is enabled
// only while the typed address is one of them.
class TForm_UnitAddressChange : public TForm_Base, public IUnitAddressDialog {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_UnitAddressChange)
public:
    explicit TForm_UnitAddressChange(QObject* owner);

    TFrame_ListItemSelector* Selector() const { return FSelector; }
    QLabel* UnitName() const { return FUnitName; }
    QPushButton* OKButton() const { return FButtonOK; }
    // The typed address; raises the conversion error when it is no number.
    std::int32_t GetAddress() const;

    void Frame_ListItemSelectorAddressEditChange();
    // The unit's name in "Label_Unit", the addresses as the items with the first selected, modally.
    bool ChooseUnitAddress(const QString& unitName, const QString& addresses, std::int32_t& address) override;

private:
    QLabel* FUnitName;
    TFrame_ListItemSelector* FSelector;
    QPushButton* FButtonOK;
    QPushButton* FButtonCancel;
};

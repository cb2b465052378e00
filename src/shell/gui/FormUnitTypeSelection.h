// "Select the Unit Type": the unit type dialog of the units page.
#pragma once

#include "project/UnitViewInterfaces.h"
#include "views/FormBase.h"

class QComboBox;
class QLabel;
class QPushButton;

// One combo box of the [MODULE_TYPES] texts, refilled on every show. The model makes it by its class name
// for each use and shows it modally.
class TForm_UnitTypeSelection : public TForm_Base, public IUnitTypeSelection {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_UnitTypeSelection)
public:
    explicit TForm_UnitTypeSelection(QObject* owner);

    // The [MODULE_TYPES] texts in the section's order.
    void FormShow();
    // The code whose text is the combo's text (trimmed, any case); empty when none.
    QString GetSelectedTypeCode() const override;

    QLabel* Label_UnitType;
    QComboBox* ComboBox_UnitType;
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Cancel;

protected:
    void showEvent(QShowEvent* event) override;
};

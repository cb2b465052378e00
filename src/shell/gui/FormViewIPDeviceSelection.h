// "Destination IP Device Selection": which interface each IP address of the mappings means.
#pragma once

#include "views/CellEditors.h"
#include "views/FormView.h"
#include "views/FrameViewTableBase.h"
#include "views/GridViewItemObject.h"

class QLabel;
class QPushButton;
class TIPAddressToNetworkDeviceTranslation;
class TNetworkDevice;

// The grid item of the translation: row 0 the heading, row r the address r - 1 with its chosen interface.
// Column 1 of an address row opens a combo of the candidates that pass their selection test; each item
// carries its candidate's index among all candidates, which closing the combo stores.
class TListViewIPDeviceSelection : public TGridViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewIPDeviceSelection)
public:
    static constexpr int ComboDroppedLines = 20;

    TIPAddressToNetworkDeviceTranslation* Translation() const;
    // Unit name + " - " + "Ethernet" or "Radio", "xxx - " without a unit.
    static QString DeviceText(const TNetworkDevice* device);

    int GetRowCount() const override;
    void BuildFieldIDs() override;
    QString GetColumnTitle(int fieldId, int column) override;
    QString GetCellText(int gridRow, int fieldId) override;
    void EditCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column,
                  int fieldId) override;

    // The combo of the last edit while it is open.
    TComboBoxTemp* Combo() const { return FCombo; }

protected:
    void CreateForObject(QObject* owner, TObject* description, TObject* object) override;

private:
    void ComboClosed(int row);

    QPointer<TComboBoxTemp> FCombo;
};

// The draw grid of the translation (two columns).
class TFrame_ViewIPDeviceSelection : public TFrame_ViewTableBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewIPDeviceSelection)
public:
    TFrame_ViewIPDeviceSelection();
    ~TFrame_ViewIPDeviceSelection() override;

    // A new grid item over the translation.
    void LoadRowItem();
    TFrame_DrawGrid* FrameTable() const { return DrawGridFrame(); }
    TListViewIPDeviceSelection* RowItem() const { return FRowItem.get(); }

private:
    std::unique_ptr<TListViewIPDeviceSelection> FRowItem;
};

// The dialog over an IP-address-to-device translation; Apply keeps the choices in it.
class TForm_ViewIPDeviceSelection : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewIPDeviceSelection)
public:
    TForm_ViewIPDeviceSelection();

    QLabel* Label_Instruction = nullptr;
    TFrame_ViewIPDeviceSelection* Frame_ViewIPDeviceSelection = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
};

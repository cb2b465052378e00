// "Save As Configuration Version": the format of a module configuration file that does not exist yet.
#pragma once

#include "views/FormViewUnitBase.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

// Lists the unit's configuration versions, its default one marked "(Default) " and selected; OK needs a
// selection.
class TForm_ViewUnitVersionSelection : public TForm_ViewUnitBase {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitVersionSelection)
public:
    static constexpr int DesignWidth = 400;
    static constexpr int DesignHeight = 140;

    TForm_ViewUnitVersionSelection();

    void LoadFromObject() override;
    // The unit's version word of the selected entry; 0 without one.
    std::int32_t GetSelectedVersion() const;
    void UpdateOkButton();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox_SelectConfVersion = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QPushButton* BitBtn_OK = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void BuildControls();
};

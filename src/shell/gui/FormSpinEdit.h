// The small dialog that asks for one whole number, and the program's TUiServices that uses it.
#pragma once

#include "views/Form.h"
#include "views/ViewsUiServices.h"

#include <cstdint>

class QLabel;
class QPushButton;
class TSpinEdit;

// A label and a spin edit with OK and Cancel, centred on its owner.
class TForm_SpinEdit : public TForm {
    Q_OBJECT
public:
    explicit TForm_SpinEdit(QObject* owner);

    QLabel* Label_Field;
    TSpinEdit* SpinEdit;
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Cancel;

protected:
    void showEvent(QShowEvent* event) override;
};

// Asks in a TForm_SpinEdit for a value from minimum to maximum, starting at current; value gets the spin
// edit's value (also after Cancel). True when OK was pressed.
bool AskSpinEditValue(QObject* owner, const QString& caption, const QString& labelText, std::int32_t current,
                      std::int32_t minimum, std::int32_t maximum, std::int32_t& value);

// The program's TUiServices: the views' dialogs, and whole numbers asked with TForm_SpinEdit.
class TShellUiServices : public TViewsUiServices {
public:
    bool InputNumber(const QString& caption, const QString& label, std::int32_t& value, std::int32_t minimum,
                     std::int32_t maximum) override;
};

// The edit dialog of a radio network: the generic edit dialog with the project's country as preset.
#pragma once

#include "views/FormViewGenericEdit.h"

class TProject;

// A new or edited radio network is offered the project's default country as "Locale" and that country's
// network type as "NetworkType".
class TForm_ViewRadioNetworkEdit : public TForm_ViewGenericEdit {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewRadioNetworkEdit)
public:
    TForm_ViewRadioNetworkEdit();

    // "Locale": the project's default country code; "NetworkType": the network type of that country's row
    // (false without one); other names false.
    bool GetPresetValue(const QString& name, QString& text) override;

private:
    TProject* Project() const;
};

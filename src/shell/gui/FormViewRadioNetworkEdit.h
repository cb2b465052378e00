// The edit dialog of a radio network: the generic edit dialog with the project's country as preset.
#pragma once

#include "views/FormViewGenericEdit.h"

class TFrame_ViewFieldComboBox;
class TProject;

// A new or edited radio network is offered the project's default country as "Locale", that country's
// network type as "NetworkType" and its band as "ZEPMRFBand". "Locale" and "NetworkType" are chosen from
// the country table; choosing a country chooses its network type (and its band while the band is on), and a
// network type that is not the country's is refused as it is chosen.
class TForm_ViewRadioNetworkEdit : public TForm_ViewGenericEdit {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewRadioNetworkEdit)
public:
    TForm_ViewRadioNetworkEdit();

    void BuildFromDefinition() override;
    // "Locale": the project's default country code; "NetworkType": the network type of that country's row
    // and "ZEPMRFBand" its radio type (false without one); other names false.
    bool GetPresetValue(const QString& name, QString& text) override;

private:
    TProject* Project() const;
    TFrame_ViewFieldComboBox* FieldComboBox(const QString& fieldName) const;
    // The country table's row of the chosen locale; -1 without one.
    int ChosenCountryRow() const;
    // The reason the chosen network type does not fit the chosen country; empty when it does.
    QString NetworkTypeMismatch() const;
    void LocaleChosen();

    TFrame_ViewFieldComboBox* FLocale = nullptr;
    TFrame_ViewFieldComboBox* FNetworkType = nullptr;
};

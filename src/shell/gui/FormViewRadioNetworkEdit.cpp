/*
 * Extends the generic edit dialog with the links between a radio network's country, network type
 * and band. Once the base has built the dialog, the locale and network type frames are found by
 * name and get their choices from the country table. Choosing a country moves the other fields to
 * its values, and a network type that does not fit the country yields a message. Preset values
 * come from the same table, by the project's default country.
 */
#include "FormViewRadioNetworkEdit.h"

#include "definitions/QueryNetworkFunctions.h"
#include "foundation/StringTableLookup.h"
#include "project/ProjectObject.h"
#include "views/FrameViewFieldComboBox.h"

#include <QComboBox>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewRadioNetworkEdit, TForm_ViewGenericEdit)

namespace {

// The country table's columns: code, network type, radio type, band, name.
constexpr int kCountryCodeColumn = 0;
constexpr int kNetworkTypeColumn = 1;
constexpr int kRadioTypeColumn = 2;
constexpr int kBandColumn = 3;
constexpr int kCountryNameColumn = 4;

// A row or column outside the table reads as an empty string.
QString CountryCell(int row, int column) {
    return CountryTable().value(row).value(column).trimmed();
}

QString NetworkTypeCaption(int row) {
    return CountryCell(row, kNetworkTypeColumn) + " (" + CountryCell(row, kBandColumn) + ")";
}

QList<TComboBoxChoice> LocaleChoices() {
    QList<TComboBoxChoice> choices;
    for (int row = 0; row < CountryTable().size(); ++row)
        choices.append(
            {CountryCell(row, kCountryNameColumn) + " (" + CountryCell(row, kCountryCodeColumn) + ")",
             Variant(CountryCell(row, kCountryCodeColumn))});
    return choices;
}

// Each network type of the table once, in table order, with its band.
QList<TComboBoxChoice> NetworkTypeChoices() {
    QList<TComboBoxChoice> choices;
    QStringList seen;
    for (int row = 0; row < CountryTable().size(); ++row) {
        const QString type = CountryCell(row, kNetworkTypeColumn);
        bool isNumber = false;
        const int value = type.toInt(&isNumber);
        // A type shared by several rows is listed once, so its caption shows the band of the first
        // of them.
        if (!isNumber || seen.contains(type))
            continue;
        seen.append(type);
        choices.append({NetworkTypeCaption(row), Variant(value)});
    }
    return choices;
}

} // namespace

TForm_ViewRadioNetworkEdit::TForm_ViewRadioNetworkEdit() = default;

TProject* TForm_ViewRadioNetworkEdit::Project() const {
    // The container is asked before the edited object, and the first that leads to a project wins.
    for (TObject* object : {Container(), Obj()})
        if (const TObjectBasic* basic = AsObjectBasic(object))
            if (TProject* project = AsProject(basic->GetProject()))
                return project;
    return nullptr;
}

TFrame_ViewFieldComboBox* TForm_ViewRadioNetworkEdit::FieldComboBox(const QString& fieldName) const {
    // Null when the dialog has no such field, so callers test the result.
    return findChild<TFrame_ViewFieldComboBox*>("Frame_ViewFieldComboBox" + fieldName);
}

void TForm_ViewRadioNetworkEdit::BuildFromDefinition() {
    TForm_ViewGenericEdit::BuildFromDefinition();
    FLocale = FieldComboBox(QStringLiteral("Locale"));
    FNetworkType = FieldComboBox(QStringLiteral("NetworkType"));
    if (FLocale) {
        FLocale->SetChoices(LocaleChoices());
        FLocale->SetOnChange([this](QObject*) {
            // The network type moves before the fields are checked; in the other order the check
            // would still compare the old type with the new country.
            LocaleChosen();
            AllFieldsValid();
        });
    }
    if (FNetworkType) {
        FNetworkType->SetChoices(NetworkTypeChoices());
        FNetworkType->OnCheckChoice = [this] { return NetworkTypeMismatch(); };
    }
}

int TForm_ViewRadioNetworkEdit::ChosenCountryRow() const {
    return FLocale ? FindTableRowByCode(CountryTable(), FLocale->ChosenValue().ToString()) : -1;
}

QString TForm_ViewRadioNetworkEdit::NetworkTypeMismatch() const {
    const int row = ChosenCountryRow();
    // The values are compared as text, so a chosen 3 matches a cell holding "3". No known country
    // or no network type field counts as no mismatch.
    if (row < 0 || !FNetworkType ||
        FNetworkType->ChosenValue().ToString() == CountryCell(row, kNetworkTypeColumn))
        return {};
    return CountryCell(row, kCountryNameColumn) + " uses network type " + NetworkTypeCaption(row);
}

void TForm_ViewRadioNetworkEdit::LocaleChosen() {
    const int row = ChosenCountryRow();
    if (row < 0 || !FNetworkType)
        return;
    for (int i = 0; i < FNetworkType->ComboBox->count(); ++i)
        if (FNetworkType->ComboBox->itemText(i) == NetworkTypeCaption(row))
            FNetworkType->ComboBox->setCurrentIndex(i);
    // A band that is on moves to the country's band.
    TFrame_ViewFieldComboBox* band = FieldComboBox(QStringLiteral("ZEPMRFBand"));
    if (band && band->ComboBox->currentIndex() > 0) {
        const int index = band->ComboBox->findText(CountryCell(row, kBandColumn));
        // findText gives -1 for a band that is not listed, and index 0 is the entry treated as off
        // above, so neither is selected.
        if (index > 0)
            band->ComboBox->setCurrentIndex(index);
    }
}

// Locale is reported as preset even when the country is empty. The other two names return false
// when the country has no row or its cell is blank, and text is then left empty; an unknown name
// leaves text untouched.
bool TForm_ViewRadioNetworkEdit::GetPresetValue(const QString& name, QString& text) {
    const TProject* project = Project();
    const QString country = project ? project->GetCountryCodeDefault() : QString();
    if (name == u"Locale") {
        text = country;
        return true;
    }
    const int column = name == u"NetworkType"  ? kNetworkTypeColumn
                       : name == u"ZEPMRFBand" ? kRadioTypeColumn
                                               : -1;
    if (column < 0)
        return false;
    const int row = FindTableRowByCode(CountryTable(), country);
    text = row < 0 ? QString() : CountryCell(row, column);
    return !text.isEmpty();
}

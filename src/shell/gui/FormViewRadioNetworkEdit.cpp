#include "FormViewRadioNetworkEdit.h"

#include "definitions/QueryNetworkFunctions.h"
#include "foundation/StringTableLookup.h"
#include "project/ProjectObject.h"

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewRadioNetworkEdit, TForm_ViewGenericEdit)

namespace {

constexpr int kNetworkTypeColumn = 1;

} // namespace

TForm_ViewRadioNetworkEdit::TForm_ViewRadioNetworkEdit() = default;

TProject* TForm_ViewRadioNetworkEdit::Project() const {
    for (TObject* object : {Container(), Obj()})
        if (const TObjectBasic* basic = AsObjectBasic(object))
            if (TProject* project = AsProject(basic->GetProject()))
                return project;
    return nullptr;
}

bool TForm_ViewRadioNetworkEdit::GetPresetValue(const QString& name, QString& text) {
    const TProject* project = Project();
    const QString country = project ? project->GetCountryCodeDefault() : QString();
    if (name == u"Locale") {
        text = country;
        return true;
    }
    if (name == u"NetworkType") {
        const int row = FindTableRowByCode(CountryTable(), country);
        if (row < 0 || CountryTable().at(row).size() <= kNetworkTypeColumn) {
            text.clear();
            return false;
        }
        text = CountryTable().at(row).at(kNetworkTypeColumn);
        return true;
    }
    return false;
}

/*
 * Fills a combo box with the configuration formats a unit offers and reports the version number
 * behind the chosen one. CreateForObject lays out the controls, LoadFromObject refills the list,
 * and from then on the selected index alone drives both the OK button and GetSelectedVersion. The
 * entries keep the order of the unit's options, so an index in the list also serves as an index
 * into ConfigVersionValues; sorting or filtering the list would break that link.
 */
#include "comms/gui/FormViewUnitVersionSelection.h"

#include "foundation/ExceptionGuard.h"
#include "platform/UiServices.h"
#include "project/UnitObject.h"
#include "views/DialogControls.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUnitVersionSelection, TForm_ViewUnitBase)

TForm_ViewUnitVersionSelection::TForm_ViewUnitVersionSelection() = default;

void TForm_ViewUnitVersionSelection::CreateForObject(QObject* parent, TObject* object) {
    TForm_ViewUnitBase::CreateForObject(parent, object);
    BuildControls();
}

void TForm_ViewUnitVersionSelection::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewUnitVersionSelection"));
    setWindowTitle(QStringLiteral("Save As Configuration Version"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Label1 = MakeControl<QLabel>(this, QStringLiteral("Label1"), {16, 12, 368, 16});
    Label1->setText(QStringLiteral("Select Config Version. "));
    Label2 = MakeControl<QLabel>(this, QStringLiteral("Label2"), {16, 32, 368, 32});
    Label2->setWordWrap(true);
    Label2->setText(
        QStringLiteral("The file does not exist please select a configuration format to save in. "));
    ComboBox_SelectConfVersion =
        MakeControl<QComboBox>(this, QStringLiteral("ComboBox_SelectConfVersion"), {16, 70, 368, 23});
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {228, 106, 75, 25});
    BitBtn_OK->setText(QStringLiteral("OK"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {309, 106, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(BitBtn_OK, mrOk);
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    connect(ComboBox_SelectConfVersion, &QComboBox::currentIndexChanged, this,
            Guarded([this] { UpdateOkButton(); }));
    SetClientSize(ScaleValue(DesignWidth), ScaleValue(DesignHeight));
    Loaded();
}

void TForm_ViewUnitVersionSelection::LoadFromObject() {
    TForm_ViewUnitBase::LoadFromObject();
    ComboBox_SelectConfVersion->clear();
    const TUnitBase* unit = Unit();
    if (unit) {
        const int defaultIndex = unit->ConfigVersionDefaultIndex();
        const TStringArray& options = unit->ConfigVersionOptions();
        for (int i = 0; i < int(options.size()); ++i)
            ComboBox_SelectConfVersion->addItem(
                i == defaultIndex ? QStringLiteral("(Default) ") + options.at(i) : options.at(i));
        // A default outside the list, such as -1, must leave nothing selected. The explicit -1 is
        // needed because a QComboBox selects its first entry by itself when items are added to an
        // empty list.
        if (defaultIndex >= 0 && defaultIndex < ComboBox_SelectConfVersion->count())
            ComboBox_SelectConfVersion->setCurrentIndex(defaultIndex);
        else
            ComboBox_SelectConfVersion->setCurrentIndex(-1);
    }
    // Called directly because the index signal comes only on a change; without a unit the list can
    // stay at -1 throughout.
    UpdateOkButton();
}

std::int32_t TForm_ViewUnitVersionSelection::GetSelectedVersion() const {
    const int index = ComboBox_SelectConfVersion->currentIndex();
    const TUnitBase* unit = Unit();
    // The list was filled from ConfigVersionOptions, so the index is checked against the values
    // too. With three values, index 2 is read and index 3 gives 0.
    if (!unit || index < 0 || index >= int(unit->ConfigVersionValues().size()))
        return 0;
    return unit->ConfigVersionValues().at(index);
}

void TForm_ViewUnitVersionSelection::UpdateOkButton() {
    BitBtn_OK->setEnabled(ComboBox_SelectConfVersion->currentIndex() >= 0);
}

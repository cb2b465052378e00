/*
 * Asks for a country and keeps the answer both in the project, if there is one, and as the
 * registry's default. The combo's rows run parallel to the country table, with one extra last row
 * for no country, so an index serves directly as a table row. The constructor builds the controls,
 * CreateForObject fills the combo and selects a starting row, and the explanation is set after
 * that. The layout waits until the window is shown, because it depends on the explanation's
 * height. Changes to the combo or the skip box update the OK button, and clicking OK stores the
 * code.
 */
#include "FormViewProjectLocationSelection.h"

#include "ProjectFiles.h"
#include "definitions/QueryNetworkFunctions.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/StringTableLookup.h"
#include "foundation/TessoraRegistryUnit.h"
#include "project/ProjectObject.h"
#include "views/ScreenScale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewProjectLocationSelection, TForm_ViewProjectBase)

namespace {

// The design of the window.
constexpr int kLocationClientWidth = 344;
constexpr int kLocationClientHeight = 204;
constexpr int kMinWidth = 350;
constexpr int kMinHeight = 230;
constexpr int kLocationMargin = 8;
constexpr int kExplanationWidth = 328;
constexpr int kLocationButtonWidth = 75;
constexpr int kLocationButtonHeight = 25;
// The column of the country table shown in the combo; the code itself is in column 0, which
// SelectedCode reads.
constexpr int kCountryColumn = 4;

QString RegistryCountryCode() {
    TTessoraRegEntries* registry = TessoraRegistry();
    return registry ? registry->GetCountryCodeDefault() : QString();
}

int Bottom(const QWidget* control) {
    return control->y() + control->height();
}

} // namespace

TForm_ViewProjectLocationSelection::TForm_ViewProjectLocationSelection() {
    BuildControls();
}

void TForm_ViewProjectLocationSelection::BuildControls() {
    setWindowTitle(QStringLiteral("Default Project Location Selection"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    setMinimumSize(ScaleValue(kMinWidth), ScaleValue(kMinHeight));
    SetClientSize(ScaleValue(kLocationClientWidth), ScaleValue(kLocationClientHeight));
    Label_Explanation = new QLabel(this);
    Label_Explanation->setObjectName(QStringLiteral("Label_Explanation"));
    Label_Explanation->setWordWrap(true);
    Label_Explanation->setGeometry(ScaleValue(kLocationMargin), ScaleValue(kLocationMargin),
                                   ScaleValue(kExplanationWidth), ScaleValue(13));
    CheckBox_Skip = new QCheckBox(QStringLiteral("Skip"), this);
    CheckBox_Skip->setObjectName(QStringLiteral("CheckBox_Skip"));
    CheckBox_Skip->setToolTip(QStringLiteral("Don't bother me now."));
    CheckBox_Skip->adjustSize();
    Label_CountryLocation = new QLabel(QStringLiteral("Project Country/Location"), this);
    Label_CountryLocation->setObjectName(QStringLiteral("Label_CountryLocation"));
    Label_CountryLocation->adjustSize();
    ComboBox_CountryLocation = new QComboBox(this);
    ComboBox_CountryLocation->setObjectName(QStringLiteral("ComboBox_CountryLocation"));
    ComboBox_CountryLocation->setEditable(false);
    BitBtn_OK = new QPushButton(QStringLiteral("OK"), this);
    BitBtn_OK->setObjectName(QStringLiteral("BitBtn_OK"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn_Cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    for (QPushButton* button : {BitBtn_OK, BitBtn_Cancel})
        button->resize(ScaleValue(kLocationButtonWidth), ScaleValue(kLocationButtonHeight));
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    // OK has no modal result of its own. The dialog closes with mrOk when GuardedCall reports that
    // BitBtn_OKClick went through, so a failed store leaves it open.
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] {
        if (GuardedCall([this] { BitBtn_OKClick(); }))
            SetModalResult(mrOk);
    });
    connect(CheckBox_Skip, &QCheckBox::toggled, this, Guarded([this] { CheckBox_SkipClick(); }));
    connect(ComboBox_CountryLocation, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ComboBox_CountryLocationChange(); }));
}

TForm_ViewProjectLocationSelection*
TForm_ViewProjectLocationSelection::BuildFor(QObject* owner, TProject* project,
                                             const QString& explanationTextId) {
    auto* dialog = BuildForObject<TForm_ViewProjectLocationSelection>(owner, project);
    dialog->SetExplanationTextId(explanationTextId);
    return dialog;
}

void TForm_ViewProjectLocationSelection::CreateForObject(QObject* parent, TObject* object) {
    TForm_ViewProjectBase::CreateForObject(parent, object);
    // One item per table row, in table order and with none left out, because the combo index is
    // used as the table row. Uninitialised has to stay last for the same reason: with 50 table
    // rows it gets index 50, just past the table.
    for (const TStringArray& row : CountryTable())
        ComboBox_CountryLocation->addItem(row.value(kCountryColumn).trimmed());
    ComboBox_CountryLocation->addItem(Uninitialised);
    RunUpdating([this] { InitialSelection(); });
    // ArrangeControls takes its spacing from the label's position, which BuildControls has already
    // scaled, so both margins must be read before the window is shown.
    FMarginX = Label_Explanation->x();
    FMarginY = Label_Explanation->y();
    // Called directly because a combo sends no change signal when the selected index is already
    // the current one.
    UpdateOkButton();
}

// A code without a row gives a negative index, which clears the selection and so leaves OK
// disabled.
void TForm_ViewProjectLocationSelection::SelectRowOfCode(const QString& code) {
    ComboBox_CountryLocation->setCurrentIndex(FindTableRowByCode(CountryTable(), code));
}

void TForm_ViewProjectLocationSelection::InitialSelection() {
    const int projectRow =
        Project() ? FindTableRowByCode(CountryTable(), Project()->GetCountryCodeDefault()) : -1;
    if (projectRow >= 0)
        ComboBox_CountryLocation->setCurrentIndex(projectRow);
    else
        SelectRowOfCode(RegistryCountryCode());
}

// Drops leading white space from the definition text, then fits the label's height to the wrapped
// text at its present width. A text of nothing but white space leaves the label empty.
void TForm_ViewProjectLocationSelection::SetExplanationTextId(const QString& textId) {
    FExplanationTextId = textId;
    QString text = GetDefinitionConstText(textId);
    const qsizetype start =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); }) - text.cbegin();
    Label_Explanation->setText(text.mid(start));
    // heightForWidth can return -1, which the lower bound of 0 keeps out of the resize.
    Label_Explanation->resize(Label_Explanation->width(),
                              std::max(Label_Explanation->heightForWidth(Label_Explanation->width()), 0));
}

// Works downwards, placing each row from the bottom of the one above, so the order of steps
// matters. The width is settled before the combo and the right-aligned buttons use it, and the
// client height comes last, from the bottom of the buttons. In unscaled units the label ends at 8
// + 328 = 336, so the window needs a width of at least 336 + 8 = 344.
void TForm_ViewProjectLocationSelection::ArrangeControls() {
    const int skipTop = Bottom(Label_Explanation) + FMarginY;
    CheckBox_Skip->move(FMarginX, skipTop);
    const int explanationRight = Label_Explanation->x() + Label_Explanation->width();
    if (width() < explanationRight + FMarginX)
        SetClientWidth(explanationRight + FMarginX);
    Label_CountryLocation->move(FMarginX, skipTop + CheckBox_Skip->height() + FMarginY);
    ComboBox_CountryLocation->setGeometry(FMarginX, Bottom(Label_CountryLocation) + FMarginY / 2,
                                          width() - 2 * FMarginX,
                                          ComboBox_CountryLocation->sizeHint().height());
    const int buttonTop = Bottom(ComboBox_CountryLocation) + FMarginY;
    BitBtn_Cancel->move(width() - FMarginX - BitBtn_Cancel->width(), buttonTop);
    BitBtn_OK->move(BitBtn_Cancel->x() - FMarginX - BitBtn_OK->width(), buttonTop);
    SetClientHeight(Bottom(BitBtn_Cancel) + FMarginY);
}

void TForm_ViewProjectLocationSelection::showEvent(QShowEvent* event) {
    ArrangeControls();
    TForm_ViewProjectBase::showEvent(event);
}

QString TForm_ViewProjectLocationSelection::SelectedCode() const {
    const int row = ComboBox_CountryLocation->currentIndex();
    return row >= 0 && row < CountryTable().size() ? CountryTable()[row].value(0).trimmed() : QString();
}

void TForm_ViewProjectLocationSelection::CheckBox_SkipClick() {
    if (IsUpdating())
        return;
    const bool skip = CheckBox_Skip->isChecked();
    ComboBox_CountryLocation->setEnabled(!skip);
    Label_Explanation->setEnabled(!skip);
    // Skipping selects the last item, Uninitialised, so OK is available and stores an empty code.
    // Clearing the box brings back the starting selection, not the row chosen before it was
    // ticked.
    if (skip)
        ComboBox_CountryLocation->setCurrentIndex(ComboBox_CountryLocation->count() - 1);
    else
        RunUpdating([this] { InitialSelection(); });
    UpdateOkButton();
}

void TForm_ViewProjectLocationSelection::ComboBox_CountryLocationChange() {
    UpdateOkButton();
}

void TForm_ViewProjectLocationSelection::UpdateOkButton() {
    // Uninitialised counts as a choice, since its index is not negative; OK is off while nothing
    // is selected.
    BitBtn_OK->setEnabled(ComboBox_CountryLocation->currentIndex() >= 0);
}

// The registry default is written with or without a project. The empty code of Uninitialised is
// passed to both like a real one, replacing what was set before.
void TForm_ViewProjectLocationSelection::BitBtn_OKClick() {
    const QString code = SelectedCode();
    if (Project()) {
        Project()->SetCountryCodeDefault(code);
        Project()->CommitChanges(false, false, nullptr);
    }
    if (TTessoraRegEntries* registry = TessoraRegistry())
        registry->SetCountryCodeDefault(code);
}

int ShowProjectLocationDialog(QObject* owner, TProject* project, const QString& explanationTextId,
                              bool hideSkip) {
    // The pointer deletes the dialog on return even if it has an owner: a QObject leaves its
    // parent when destroyed, so the owner does not delete it a second time.
    std::unique_ptr<TForm_ViewProjectLocationSelection> dialog(
        TForm_ViewProjectLocationSelection::BuildFor(owner, project, explanationTextId));
    // Hiding the box leaves its gap in the window, because ArrangeControls uses its height whether
    // it is visible or not.
    dialog->CheckBox_Skip->setVisible(!hideSkip);
    return dialog->ShowModal();
}

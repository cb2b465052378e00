/*
 * Hosts the paged register picker of a unit beside a right-hand panel with Apply, Cancel and a
 * find box. The constructor builds only the panel; the page frame is made in CreateForObject, so
 * an object must be assigned before the setters and page builders, which forward to that frame,
 * can be called. Selection changes come back through PagesChanged, which refreshes Apply and the
 * find text, while typed text goes the other way through Edit_AddressChange into the frame. The
 * updating state and the focus check keep the two directions from feeding each other.
 */
#include "FormViewUnitIOSelector.h"

#include "FrameViewUnitIOSelector.h"
#include "FrameViewUnitIOSelectors.h"
#include "foundation/ExceptionGuard.h"
#include "platform/UiServices.h"
#include "project/IOsObject.h"
#include "project/UnitObject.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUnitIOSelector, TForm_View)

namespace {

constexpr int kSelectorPanelWidth = 121;

} // namespace

TForm_ViewUnitIOSelector::TForm_ViewUnitIOSelector() {
    BuildControls();
}

void TForm_ViewUnitIOSelector::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewUnitIOSelector"));
    setWindowTitle(QStringLiteral("I/O Selector"));
    SetClientSize(ScaleValue(470), ScaleValue(430));
    // In unscaled design units 349 + 121 = 470, the client width set above, so the panel ends at
    // the form's right edge.
    Panel_Right =
        MakeControl<QFrame>(this, QStringLiteral("Panel_Right"), {349, 0, kSelectorPanelWidth, 430});
    Panel_Right->setFrameShape(QFrame::NoFrame);
    SetAlign(Panel_Right, TAlign::alRight);
    BitBtn_OK = MakeControl<QPushButton>(Panel_Right, QStringLiteral("BitBtn_OK"), {16, 16, 89, 25});
    BitBtn_OK->setText(QStringLiteral("Apply"));
    BitBtn_OK->setDefault(true);
    SetButtonModalResult(BitBtn_OK, mrOk);
    BitBtn_Cancel = MakeControl<QPushButton>(Panel_Right, QStringLiteral("BitBtn_Cancel"), {16, 48, 89, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    GroupBox_Find = MakeControl<QGroupBox>(Panel_Right, QStringLiteral("GroupBox_Find"), {8, 88, 105, 53});
    GroupBox_Find->setTitle(QStringLiteral("Find"));
    Edit_Address = MakeControl<QLineEdit>(GroupBox_Find, QStringLiteral("Edit_Address"), {8, 22, 89, 21});
    // textChanged stays silent when the text is the same; the filter lets Enter look up an
    // unchanged text once more.
    Edit_Address->installEventFilter(this);
    connect(Edit_Address, &QLineEdit::textChanged, this, Guarded([this] { Edit_AddressChange(); }));
    Loaded();
}

void TForm_ViewUnitIOSelector::CreateForObject(QObject* parent, TObject* object) {
    TForm_View::CreateForObject(parent, object);
    FUnit = AsUnitBase(object);
    Frame_ViewUnitIOSelectors = TFrame_View::BuildForObject<TFrame_ViewUnitIOSelectors>(this, FUnit);
    Frame_ViewUnitIOSelectors->setObjectName(QStringLiteral("Frame_ViewUnitIOSelectors"));
    Frame_ViewUnitIOSelectors->setGeometry(0, 0, width() - Panel_Right->width(), height());
    SetAlign(Frame_ViewUnitIOSelectors, TAlign::alClient);
    // The frame is created after the buttons and would come last in the tab chain, so it is put
    // directly before Apply.
    setTabOrder(Frame_ViewUnitIOSelectors, BitBtn_OK);
    // Anything the frame reported while it was being built came before this callback existed, so
    // Apply's first state is set by hand below.
    Frame_ViewUnitIOSelectors->OnPagesChanged = [this] { PagesChanged(); };
    BitBtn_OK->setEnabled(Frame_ViewUnitIOSelectors->IsSelectionValid());
}

void TForm_ViewUnitIOSelector::SetAllowUsedRegisters(bool allow) {
    Frame_ViewUnitIOSelectors->SetAllowUsed(allow);
}

void TForm_ViewUnitIOSelector::SetIgnoreUsedRegisters(bool ignore) {
    Frame_ViewUnitIOSelectors->SetIgnoreUsed(ignore);
}

void TForm_ViewUnitIOSelector::SetSelectionCount(int count) {
    Frame_ViewUnitIOSelectors->SetCount(count);
}

void TForm_ViewUnitIOSelector::SetCurrentRegister(std::int32_t registerNumber) {
    Frame_ViewUnitIOSelectors->SetCurrentRegister(registerNumber);
}

void TForm_ViewUnitIOSelector::AddTypePages(const TDataTypeArray& types, std::uint8_t direction,
                                            bool inputsFirst, bool sort, bool rangeChoice) {
    Frame_ViewUnitIOSelectors->AddPagesForRegisterTypes(types, direction, inputsFirst, sort,
                                                        rangeChoice ? 1 : 0);
    // New pages can change whether the selection is valid, so the buttons are brought up to date
    // here instead of relying on a report from the frame.
    PagesChanged();
}

void TForm_ViewUnitIOSelector::AddRangePages(const TIOAddressRestrictionRangeArray& ranges) {
    Frame_ViewUnitIOSelectors->AddRangePages(ranges);
    PagesChanged();
}

void TForm_ViewUnitIOSelector::SelectRange(int count, std::int32_t start) {
    // SelectRange(4, 100) on the dialog reaches the frame as start 100, count 4.
    Frame_ViewUnitIOSelectors->SelectRange(start, count);
    PagesChanged();
}

int TForm_ViewUnitIOSelector::ShowModal() {
    return TForm_View::ShowModal();
}

std::int32_t TForm_ViewUnitIOSelector::GetSelectedRegister() const {
    return Frame_ViewUnitIOSelectors->GetSelectedRegister();
}

void TForm_ViewUnitIOSelector::PagesChanged() {
    BitBtn_OK->setEnabled(Frame_ViewUnitIOSelectors->IsSelectionValid());
    // Rewriting the field while the user types would replace a half-typed number or name. Apply is
    // already up to date at this point.
    if (Edit_Address->hasFocus())
        return;
    // setText emits textChanged at once; in the updating state Edit_AddressChange returns early,
    // so the number shown is not looked up again. A negative register shows as an empty field, and
    // the colour is reset in case an unknown name had changed it.
    RunUpdating([this] {
        const std::int32_t selected = Frame_ViewUnitIOSelectors->GetSelectedRegister();
        Edit_Address->setText(selected < 0 ? QString() : QString::number(selected));
        SetTextColour(Edit_Address, WindowTextColour());
    });
}

void TForm_ViewUnitIOSelector::Edit_AddressChange() {
    if (IsUpdating())
        return;
    bool number = false;
    std::int32_t registerNumber = Edit_Address->text().trimmed().toInt(&number);
    // Text that is no number, or a negative one, is tried as a name: " 12 " gives register 12,
    // while "-5" and "Pump" both go to the name lookup. Without a unit or an I/O list the lookup
    // yields -1, the same as an unknown name.
    if (!number || registerNumber < 0) {
        TIOs* ios = FUnit ? FUnit->IOs() : nullptr;
        registerNumber = ios ? ios->RegisterOfName(Edit_Address->text()) : -1;
        if (registerNumber < 0) {
            SetTextColour(Edit_Address, WarningTextColour());
            // The pages keep their present selection when nothing is found.
            return;
        }
    }
    SetTextColour(Edit_Address, WindowTextColour());
    Frame_ViewUnitIOSelectors->ShowRegister(registerNumber);
}

bool TForm_ViewUnitIOSelector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_Address && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, which is masked out, so both Enter keys work,
        // while Ctrl+Enter or Shift+Enter do nothing here. The event is not consumed and still
        // goes to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            GuardedCall([this] { Edit_AddressChange(); });
    }
    return TForm_View::eventFilter(watched, event);
}

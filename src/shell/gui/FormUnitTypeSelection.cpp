/*
 * Lets the user pick a unit type by its text and gives back the code. ClassRef attaches two
 * factories to the class reference, one that makes the dialog and one that runs it modally, so a
 * caller needs the reference and not this class. The combo box is refilled from the module types
 * on each show, and GetSelectedTypeCode looks the chosen text up in the same types. Without an INI
 * object the list and the code are empty.
 */
#include "FormUnitTypeSelection.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/IniUnit.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/ObjectTreeNodes.h"
#include "platform/UiServices.h"
#include "views/DialogControls.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

const TClassRef& TForm_UnitTypeSelection::ClassRef() {
    static const TClassRef ref(QStringLiteral("TForm_UnitTypeSelection"), &TForm_Base::ClassRef());
    // The initialiser of a static runs once, so the factories are set on the first call and not
    // again.
    static const bool hasMakers = [] {
        ref.SetFactory<TFormViewMaker>(
            std::function<TFormViewMaker>([](const TFormViewRequest& request) -> QObject* {
                return new TForm_UnitTypeSelection(request.Owner);
            }));
        ref.SetFactory<TFormModalRunner>(std::function<TFormModalRunner>([](QObject* form) {
            auto* dialog = qobject_cast<TForm_UnitTypeSelection*>(form);
            // A form of another class is not shown and gives 0.
            return dialog ? dialog->ShowModal() : 0;
        }));
        return true;
    }();
    (void)hasMakers;
    return ref;
}

TForm_UnitTypeSelection::TForm_UnitTypeSelection(QObject* owner) : TForm_Base(owner) {
    setObjectName(QStringLiteral("Form_UnitTypeSelection"));
    setWindowTitle(QStringLiteral("Select the Unit Type"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Label_UnitType = MakeLabel(this, QStringLiteral("Label_UnitType"), QStringLiteral("Unit Type"), 16, 16);
    ComboBox_UnitType = MakeControl<QComboBox>(this, QStringLiteral("ComboBox_UnitType"), {16, 36, 229, 21});
    ComboBox_UnitType->setMaxVisibleItems(30);
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {48, 80, 75, 25});
    BitBtn_OK->setText(QStringLiteral("OK"));
    BitBtn_OK->setDefault(true);
    SetButtonModalResult(BitBtn_OK, mrOk);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {140, 80, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    SetClientSize(ScaleValue(263), ScaleValue(127));
    Loaded();
}

void TForm_UnitTypeSelection::showEvent(QShowEvent* event) {
    // The list is filled before the base class handles the show, and inside a guard because this
    // is an event handler.
    GuardedCall([this] { FormShow(); });
    TForm_Base::showEvent(event);
}

void TForm_UnitTypeSelection::FormShow() {
    // Kept over the refill, so that a dialog shown again still has its earlier choice.
    const QString shown = ComboBox_UnitType->currentText();
    ComboBox_UnitType->clear();
    if (const TTessoraINI* ini = TessoraINI())
        for (const TTranslator::TEntry& entry : ini->ModuleTypes().Entries())
            ComboBox_UnitType->addItem(entry.Text.trimmed());
    // findText gives -1 for a text that is no longer listed, which becomes 0, the first entry.
    ComboBox_UnitType->setCurrentIndex(std::max(0, ComboBox_UnitType->findText(shown)));
}

QString TForm_UnitTypeSelection::GetSelectedTypeCode() const {
    const TTessoraINI* ini = TessoraINI();
    // The combo box holds texts without codes, so entries with equal texts cannot be told apart
    // here.
    return ini ? ini->ModuleTypes().FindCode(ComboBox_UnitType->currentText().trimmed()) : QString();
}

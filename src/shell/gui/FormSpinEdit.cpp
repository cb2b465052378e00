/*
 * Asks for one whole number in a small modal dialog that is made for the call and destroyed when
 * the call returns. InputNumber passes one variable as both the starting value and the result, so
 * a caller has to look at the returned bool to know whether the number was confirmed.
 */
#include "FormSpinEdit.h"

#include "foundation/gui/SpinEdit.h"
#include "platform/UiServices.h"
#include "views/DialogControls.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>

TForm_SpinEdit::TForm_SpinEdit(QObject* owner) : TForm(owner) {
    setObjectName(QStringLiteral("Form_SpinEdit"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Label_Field = MakeLabel(this, QStringLiteral("Label_Field"), QString(), 16, 16);
    SpinEdit = MakeControl<TSpinEdit>(this, QStringLiteral("SpinEdit"), {16, 36, 223, 22});
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {48, 74, 75, 25});
    BitBtn_OK->setText(QStringLiteral("OK"));
    BitBtn_OK->setDefault(true);
    SetButtonModalResult(BitBtn_OK, mrOk);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {132, 74, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
    SetClientSize(ScaleValue(255), ScaleValue(112));
}

void TForm_SpinEdit::showEvent(QShowEvent* event) {
    // An owner that is null or not a widget leaves the form where it is; InputNumber passes the
    // active window, which is null when the program has none.
    if (const auto* owner = qobject_cast<QWidget*>(Owner()))
        move(owner->window()->geometry().center() - rect().center());
    TForm::showEvent(event);
}

bool AskSpinEditValue(QObject* owner, const QString& caption, const QString& labelText, std::int32_t current,
                      std::int32_t minimum, std::int32_t maximum, std::int32_t& value) {
    const auto form = std::make_unique<TForm_SpinEdit>(owner);
    // The limits go in before the starting value, so that the value meets this call's range and
    // not the one the spin edit was made with.
    form->SpinEdit->setRange(minimum, maximum);
    form->SpinEdit->SetMinValue(minimum);
    form->SpinEdit->SetMaxValue(maximum);
    form->SpinEdit->SetValue(current);
    form->setWindowTitle(caption);
    form->Label_Field->setText(labelText);
    // The label was made with an empty text and has to grow to the new one.
    form->Label_Field->adjustSize();
    const bool ok = form->ShowModal() == mrOk;
    value = form->SpinEdit->Value();
    return ok;
}

bool TShellUiServices::InputNumber(const QString& caption, const QString& label, std::int32_t& value,
                                   std::int32_t minimum, std::int32_t maximum) {
    return AskSpinEditValue(QApplication::activeWindow(), caption, label, value, minimum, maximum, value);
}

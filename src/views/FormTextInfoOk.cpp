/*
 * Lays out a sizeable box with a read-only text above OK and Cancel, and runs it modally for one
 * text. The constructor sets the client size first, places the controls from it in scaled units,
 * and then anchors them so that they follow later resizing.
 */
#include "FormTextInfoOk.h"

#include "ScreenScale.h"
#include "foundation/gui/ControlDetails.h"
#include "platform/UiServices.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

TForm_InfoOK::TForm_InfoOK(QObject* owner)
    : TForm(owner), FMemo(new QPlainTextEdit(this)), FButtonOK(new QPushButton(QStringLiteral("OK"), this)),
      FButtonCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("Form_InfoOK"));
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    setMinimumSize(ScaleValue(299), ScaleValue(314));
    SetClientSize(ScaleValue(299), ScaleValue(314));
    FMemo->setObjectName(QStringLiteral("Memo"));
    FMemo->setReadOnly(true);
    FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Measured from the client size set above. Before scaling, a height of 314 puts the memo at 8
    // to 272 and the buttons at 280, a gap of 8.
    FMemo->setGeometry(ScaleValue(8), ScaleValue(8), width() - ScaleValue(16), height() - ScaleValue(50));
    FButtonOK->setObjectName(QStringLiteral("BitBtn_OK"));
    FButtonOK->setDefault(true);
    FButtonCancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    const int buttonTop = height() - ScaleValue(34);
    FButtonOK->setGeometry(ScaleValue(8), buttonTop, ScaleValue(75), ScaleValue(25));
    FButtonCancel->setGeometry(ScaleValue(90), buttonTop, ScaleValue(75), ScaleValue(25));
    SetButtonModalResult(FButtonOK, mrOk);
    SetButtonModalResult(FButtonCancel, mrCancel);
    SetCancelButton(FButtonCancel);
    SetAnchors(FMemo, akLeft | akTop | akRight | akBottom);
    SetAnchors(FButtonOK, akLeft | akBottom);
    SetAnchors(FButtonCancel, akLeft | akBottom);
    FollowAnchors(this);
}

// The form lives only for this call: the unique_ptr frees it on return and also when a step
// raises.
int ShowInfoText(QObject* owner, const QString& caption, const QString& text) {
    const auto form = std::make_unique<TForm_InfoOK>(owner);
    form->setWindowTitle(caption);
    form->Memo()->setPlainText(text);
    return form->ShowModal();
}

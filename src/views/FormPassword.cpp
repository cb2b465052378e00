/*
 * Asks for a password in a modal window, either as one entry or as a new password typed twice.
 * Both entry points run RunPasswordDialog, which sets the lengths before the mode, because
 * choosing the mode lays out the window and checks the entries against the minimum. Showing the
 * window marks it as cancelled and the OK click clears that mark, so closing it by its frame
 * counts as a cancel. For a new password, each change of either entry decides again whether OK is
 * enabled.
 */
#include "FormPassword.h"

#include "DialogControls.h"
#include "ScreenScale.h"
#include "platform/UiServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {

// Takes the top in design units and scales it here; left edge, width and height are the same for
// both entries.
QLineEdit* PasswordEdit(QWidget* parent, const QString& name, int top) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    // The password character is "#".
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 35"));
    edit->setGeometry(ScaleValue(16), ScaleValue(top), ScaleValue(265), ScaleValue(21));
    return edit;
}

// Writes the caller's password only on OK; after a cancel it keeps its old value. The form is
// destroyed on return, so the text is copied out first.
int RunPasswordDialog(QObject* owner, const QString& caption, int minLength, int maxLength, bool newPassword,
                      QString& password) {
    const auto form = std::make_unique<TForm_Password>(owner);
    form->SetLengths(minLength, maxLength);
    form->setWindowTitle(caption);
    form->SetNewPasswordMode(newPassword);
    form->ShowModal();
    if (form->IsCancelled())
        return mrCancel;
    password = form->Password();
    return mrOk;
}

} // namespace

TForm_Password::TForm_Password(QObject* owner)
    : TForm(owner), FLabel1(MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Password"), 16, 8)),
      FEditPassword(PasswordEdit(this, QStringLiteral("Edit_Password"), 24)),
      FLabelReEnter(MakeLabel(this, QStringLiteral("Label_reEnterPassword"),
                              QStringLiteral("Re Enter Password"), 16, 52)),
      FEditReEnter(PasswordEdit(this, QStringLiteral("Edit_reEnterPassword"), 68)),
      FPanelMinLength(new QWidget(this)), FLabelMinLen(nullptr),
      FButtonOK(new QPushButton(QStringLiteral("&OK"), this)),
      FButtonCancel(new QPushButton(QStringLiteral("&Cancel"), this)) {
    setObjectName(QStringLiteral("Form_Password"));
    setWindowTitle(QStringLiteral("Advanced Access"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    FPanelMinLength->setObjectName(QStringLiteral("Panel_MinLength"));
    FPanelMinLength->setGeometry(ScaleValue(16), ScaleValue(96), ScaleValue(265), ScaleValue(20));
    const QLabel* caption = MakeLabel(FPanelMinLength, QStringLiteral("Label_MinLenCaption"),
                                      QStringLiteral("Minimum password length:"), 0, 2);
    FLabelMinLen = MakeLabel(FPanelMinLength, QStringLiteral("Label_MinLen"), QString(), 140, 2);
    // The number follows the caption, however wide the font makes it.
    FLabelMinLen->move(std::max(FLabelMinLen->x(), caption->x() + caption->width() + ScaleValue(4)),
                       FLabelMinLen->y());
    FPanelMinLength->hide();
    FButtonOK->setObjectName(QStringLiteral("Button_OK"));
    FButtonOK->setDefault(true);
    FButtonCancel->setObjectName(QStringLiteral("Button_Cancel"));
    SetCancelButton(FButtonCancel);
    // These positions are provisional: SetNewPasswordMode moves the buttons and sets the height
    // again for the chosen mode.
    const int buttonTop = ScaleValue(100);
    FButtonOK->setGeometry(ScaleValue(120), buttonTop, ScaleValue(75), ScaleValue(25));
    FButtonCancel->setGeometry(ScaleValue(206), buttonTop, ScaleValue(75), ScaleValue(25));
    SetClientSize(ScaleValue(297), ScaleValue(140));
    connect(FButtonOK, &QPushButton::clicked, this, [this] {
        // OK needs its own handler, where Cancel gets by with a modal result, because it must also
        // clear the cancelled mark that RunPasswordDialog reads.
        FCancelled = false;
        SetModalResult(mrOk);
    });
    SetButtonModalResult(FButtonCancel, mrCancel);
    connect(FEditPassword, &QLineEdit::textChanged, this, [this] { CheckEntries(); });
    connect(FEditReEnter, &QLineEdit::textChanged, this, [this] { CheckEntries(); });
}

// Has to be called before SetNewPasswordMode, which reads the minimum for its panel and for the
// first check.
void TForm_Password::SetLengths(int minLength, int maxLength) {
    FMinLength = minLength;
    FMaxLength = maxLength;
    FEditPassword->setMaxLength(maxLength);
    FEditReEnter->setMaxLength(maxLength);
}

// Can be called again: FitBelow first resets the button positions and the height, so the growth
// for the minimum panel doesn't add up.
void TForm_Password::SetNewPasswordMode(bool newPassword) {
    FNewPassword = newPassword;
    FLabelReEnter->setVisible(newPassword);
    FEditReEnter->setVisible(newPassword);
    FPanelMinLength->hide();
    if (!newPassword) {
        FitBelow(FEditPassword);
        FButtonOK->setEnabled(true);
        return;
    }
    FitBelow(FEditReEnter);
    // The minimum holds from the start: untouched empty entries do not pass as a new password.
    CheckEntries();
    // With a minimum of 0 no panel appears, and two empty entries are accepted as a match.
    if (FMinLength > 0) {
        FLabelMinLen->setText(QString::number(FMinLength));
        FLabelMinLen->adjustSize();
        FPanelMinLength->move(FPanelMinLength->x(),
                              FEditReEnter->y() + FEditReEnter->height() + ScaleValue(5));
        FPanelMinLength->show();
        const int grow = FPanelMinLength->height() + ScaleValue(5);
        for (QPushButton* button : {FButtonOK, FButtonCancel})
            button->move(button->x(), button->y() + grow);
        // In Qt, height() leaves out the window frame, so it can be used as the client height.
        SetClientHeight(height() + grow);
    }
}

// At scale 1 the second entry ends at 68 + 21 = 89, so the buttons go to 99 and the height becomes
// 20 + 89 + 25 = 134, which leaves 10 below them. The minimum panel then adds 25 to both, giving
// 124 and 159.
void TForm_Password::FitBelow(const QWidget* control) {
    const int buttonTop = control->y() + control->height() + ScaleValue(10);
    for (QPushButton* button : {FButtonOK, FButtonCancel})
        button->move(button->x(), buttonTop);
    SetClientHeight(ScaleValue(20) + control->y() + control->height() + FButtonOK->height());
}

QString TForm_Password::Password() const {
    return FEditPassword->text();
}

void TForm_Password::CheckEntries() {
    // For an existing password OK stays enabled, as SetNewPasswordMode left it.
    if (!FNewPassword)
        return;
    const QString text = FEditPassword->text();
    // With a minimum of 6, "abc" typed twice matches but keeps OK disabled, since 3 is less than
    // 6.
    FButtonOK->setEnabled(text == FEditReEnter->text() && text.size() >= FMinLength);
}

void TForm_Password::showEvent(QShowEvent* event) {
    // Set on each showing, so an earlier OK doesn't carry over.
    FCancelled = true;
    if (auto* parent = parentWidget())
        move(parent->geometry().center() - rect().center());
    TForm::showEvent(event);
}

// The minimum isn't enforced in this mode; an existing password shorter than it can still be
// entered.
int EnterPassword(QObject* owner, const QString& caption, int minLength, int maxLength, QString& password) {
    return RunPasswordDialog(owner, caption, minLength, maxLength, false, password);
}

// An mrOk answer means that both entries matched and had at least minLength characters, as OK is
// disabled otherwise.
int EnterNewPassword(QObject* owner, const QString& caption, int minLength, int maxLength,
                     QString& password) {
    return RunPasswordDialog(owner, caption, minLength, maxLength, true, password);
}

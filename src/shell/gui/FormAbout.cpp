/*
 * Builds and fills the about box. The constructor makes the controls without setting their
 * variable texts, and each show fills them again from the settings and the version, then centres
 * the box. The link is a plain label whose clicks arrive through the event filter and go to a
 * replaceable opener or to the desktop.
 */
#include "FormAbout.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/IniUnit.h"
#include "foundation/VersionObj.h"
#include "platform/UiServices.h"
#include "views/ScreenScale.h"

#include <QDate>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// The design of the box.
constexpr int kAboutClientWidth = 340;
constexpr int kAboutClientHeight = 230;
// These are design units; ScaleValue turns them into pixels where they are used. The panel is 340
// - 2 * 8 = 324 wide, and its labels end at 16 + 292 = 308.
constexpr int kAboutMargin = 8;
constexpr int kLabelLeft = 16;
constexpr int kLabelWidth = 292;

// One opener for the whole program, empty until SetLinkOpener is called. A static inside the
// function exists from its first use, whatever the order in which other statics are made.
TForm_About::TLinkOpener& LinkOpener() {
    static TForm_About::TLinkOpener opener;
    return opener;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, int top, int height) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(ScaleValue(kLabelLeft), ScaleValue(top), ScaleValue(kLabelWidth), ScaleValue(height));
    return label;
}

QString RightsNotice() {
    // Taken from the clock on each call, so the notice shows the current year.
    const QString year = QString::number(QDate::currentDate().year());
    TTessoraINI* ini = TessoraINI();
    if (ini && ini->GetShowBrand())
        return QStringLiteral("Copyright \u00A9 ") + year + u' ' + ini->GetBrand() +
               QStringLiteral(". All rights reserved.");
    return QStringLiteral("Copyright \u00A9 ") + year;
}

} // namespace

TForm_About::TForm_About(QObject* owner) : TForm(owner) {
    BuildControls();
}

void TForm_About::BuildControls() {
    setObjectName(QStringLiteral("Form_About"));
    setWindowTitle(QStringLiteral("About"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetClientSize(ScaleValue(kAboutClientWidth), ScaleValue(kAboutClientHeight));
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setGeometry(ScaleValue(kAboutMargin), ScaleValue(kAboutMargin),
                       ScaleValue(kAboutClientWidth - 2 * kAboutMargin), ScaleValue(170));
    Label_ProductName = MakeLabel(Panel, QStringLiteral("Label_ProductName"), 12, 20);
    QFont font = Label_ProductName->font();
    font.setBold(true);
    Label_ProductName->setFont(font);
    Label_Version = MakeLabel(Panel, QStringLiteral("Label_Version"), 40, 16);
    Label_Copyright = MakeLabel(Panel, QStringLiteral("Label_Copyright"), 64, 16);
    Label_Link = MakeLabel(Panel, QStringLiteral("Label_Link"), 88, 32);
    Label_Link->setCursor(Qt::PointingHandCursor);
    Label_Link->setStyleSheet(QStringLiteral("color: blue;"));
    Label_Link->setWordWrap(true);
    // A QLabel has no clicked signal, so its mouse events are watched by the form.
    Label_Link->installEventFilter(this);
    Label_Comments = MakeLabel(Panel, QStringLiteral("Label_Comments"), 128, 32);
    Label_Comments->setWordWrap(true);
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);
    // Centres the 75 wide button: (340 - 75) / 2 = 132.
    Button_OK->setGeometry(ScaleValue((kAboutClientWidth - 75) / 2), ScaleValue(190), ScaleValue(75),
                           ScaleValue(25));
    SetButtonModalResult(Button_OK, mrOk);
}

void TForm_About::FormShow() {
    TTessoraINI* ini = TessoraINI();
    Label_ProductName->setText(ini ? ini->GetTitle() : QString());
    Label_Version->setText(QStringLiteral("Version ") + GetAppVersionText() + u' ');
    Label_Copyright->setText(RightsNotice());
    Label_Link->setText(ini ? ini->GetHelpLink() : QString());
    Label_Comments->clear();
}

void TForm_About::Label_LinkClick() {
    const QString link = Label_Link->text();
    if (link.isEmpty())
        return;
    // Completes an address written without a scheme, which QUrl's constructor would take as a
    // relative path.
    const QUrl url = QUrl::fromUserInput(link);
    if (LinkOpener())
        LinkOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void TForm_About::SetLinkOpener(TLinkOpener opener) {
    LinkOpener() = std::move(opener);
}

void TForm_About::showEvent(QShowEvent* event) {
    // Filled on each show because the same box may be shown many times while the settings change.
    FormShow();
    // The available geometry leaves out task bars and docks, so the box is centred in the usable
    // area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    TForm::showEvent(event);
}

bool TForm_About::eventFilter(QObject* watched, QEvent* event) {
    // The click counts when the left button is released, and the event ends here.
    if (watched == Label_Link && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        GuardedCall([this] { Label_LinkClick(); });
        return true;
    }
    return TForm::eventFilter(watched, event);
}

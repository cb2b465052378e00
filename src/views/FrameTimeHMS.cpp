/*
 * Edits a duration as separate hour, minute and second parts and adds them up to seconds.
 * SetSeconds clamps a value and fills the edits, while typing goes through Edit_TimeNChange, which
 * reads the changed part, checks the running total and notifies the owner. Fills run under
 * RunUpdating so that they are not taken for typing. The optional box chooses between the off
 * value and the last value set, and FEdits, FParts, FInError and kWeights share one index, from
 * seconds up to hours.
 */
#include "FrameTimeHMS.h"

#include "FieldFrameControls.h"
#include "foundation/ExceptionGuard.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

T_DEFINE_CLASS(TFrame_TimeHMS, TFrame_Base)

namespace {

constexpr std::array<int, 3> kWeights{1, 60, 3600};
constexpr int kHmsEditTop = 4;
constexpr int kHmsEditWidth = 24;
constexpr int kHmsEditHeight = 21;

} // namespace

QString PadTwoDigits(const QString& text) {
    return text.size() >= 2 ? text : "0" + text;
}

// 3725 seconds give 1 hour, 2 minutes and 5 seconds.
void SplitSeconds(int totalSeconds, int& hours, int& minutes, int& seconds) {
    hours = totalSeconds / 3600;
    minutes = (totalSeconds % 3600) / 60;
    seconds = totalSeconds % 60;
}

// 3725 gives "01:02:05" and 360000 gives "100:00:00", since padding never shortens a part.
QString SecondsToHMSText(int totalSeconds) {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    SplitSeconds(totalSeconds, hours, minutes, seconds);
    return PadTwoDigits(QString::number(hours)) + ":" + PadTwoDigits(QString::number(minutes)) + ":" +
           PadTwoDigits(QString::number(seconds));
}

TFrame_TimeHMS::TFrame_TimeHMS(QObject* owner, QWidget* parent)
    : TFrame_Base(owner, parent), Panel(new QFrame(this)), Edit_Hours(MakePartEdit("Edit_Hours", 3)),
      Edit_Minutes(MakePartEdit("Edit_Minutes", 35)), Edit_Seconds(MakePartEdit("Edit_Seconds", 66)),
      CheckBox_Enable(new QCheckBox(QStringLiteral("Enable"), this)) {
    // The initializer list can't fill this from the finished edits through MakePartEdit, so it is
    // set here, in the order of kWeights: seconds, minutes, hours.
    FEdits = {Edit_Seconds, Edit_Minutes, Edit_Hours};
    resize(165, 32);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setGeometry(0, 0, 97, 30);
    Panel->lower();
    for (const int left : {3 + kHmsEditWidth + 2, 35 + kHmsEditWidth + 2}) {
        auto* colon = new QLabel(QStringLiteral(":"), Panel);
        colon->setGeometry(left, kHmsEditTop + 4, 4, 13);
    }
    CheckBox_Enable->setObjectName(QStringLiteral("CheckBox_Enable"));
    CheckBox_Enable->move(105, 3);
    CheckBox_Enable->adjustSize();
    CheckBox_Enable->setVisible(false);
    // Uses clicked and not toggled because SetSeconds calls setChecked, which emits toggled but
    // not clicked; the handler thus runs once in each case.
    connect(CheckBox_Enable, &QCheckBox::clicked, this,
            Guarded([this] { RunUpdating([this] { CheckBox_EnableClick(); }); }));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    LayoutPanel();
}

QLineEdit* TFrame_TimeHMS::MakePartEdit(const char* name, int left) {
    auto* edit = new QLineEdit(Panel);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, kHmsEditTop, kHmsEditWidth, kHmsEditHeight);
    edit->setMaxLength(2);
    edit->setFrame(false);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), edit));
    edit->setText(QStringLiteral("00"));
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, Guarded([this, edit] { Edit_TimeNChange(edit); }));
    return edit;
}

// 70000 is clamped to 65535 and shown as 18:12:15. The value is also remembered in FLastValue,
// which the box brings back when the time is switched on again.
void TFrame_TimeHMS::SetSeconds(int value) {
    value = std::clamp(value, FMinimum, FMaximum);
    FLastValue = value;
    FValue = value;
    RunUpdating([this, value] { ShowValue(value); });
    if (CheckBox_Enable->isHidden())
        return;
    const bool off = value == FOffValue;
    RunUpdating([this, off] {
        // With the "Disable" box FInverted is true, so the off value 0 ticks the box and 90 clears
        // it.
        CheckBox_Enable->setChecked(off == FInverted);
        CheckBox_EnableClick();
    });
}

void TFrame_TimeHMS::ShowValue(int value) {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    SplitSeconds(value, hours, minutes, seconds);
    Edit_Hours->setText(PadTwoDigits(QString::number(hours)));
    Edit_Minutes->setText(PadTwoDigits(QString::number(minutes)));
    Edit_Seconds->setText(PadTwoDigits(QString::number(seconds)));
    for (int part = 0; part < 3; ++part)
        ReadPart(part);
    CheckParts();
}

// An unreadable part is stored as -1 and enters the sum as such, so the result is meaningful only
// while IsValid() is true.
int TFrame_TimeHMS::GetSeconds() const {
    if (IsSwitchedOff())
        return FOffValue;
    return FParts[2] * kWeights[2] + FParts[1] * kWeights[1] + FParts[0];
}

bool TFrame_TimeHMS::IsValid() const {
    return std::find(FInError.begin(), FInError.end(), true) == FInError.end();
}

// The tick is left as it is. SetSeconds sets it only while the box is shown, so show the box first
// and set the value after.
void TFrame_TimeHMS::ShowDisableBox(bool visible) {
    CheckBox_Enable->setVisible(visible);
    FInverted = true;
    CheckBox_Enable->setText(QStringLiteral("Disable"));
    CheckBox_Enable->adjustSize();
    LayoutPanel();
}

// isHidden() tells whether the box itself was hidden, so the answer is also right before the frame
// appears on screen, when isVisible() would be false.
bool TFrame_TimeHMS::IsSwitchedOff() const {
    return !CheckBox_Enable->isHidden() && CheckBox_Enable->isChecked() == FInverted;
}

void TFrame_TimeHMS::LayoutPanel() {
    Panel->move(0, 0);
    const int width =
        CheckBox_Enable->isHidden() ? Panel->width() : CheckBox_Enable->x() + CheckBox_Enable->width();
    resize(width, Panel->height());
}

// An empty edit counts as 0, so clearing a part is no error; text that is not a number gives -1.
void TFrame_TimeHMS::ReadPart(int part) {
    const QString text = PartEdit(part)->text().trimmed();
    bool ok = true;
    const int value = text.isEmpty() ? 0 : text.toInt(&ok, 10);
    FParts[std::size_t(part)] = ok ? value : -1;
}

// Adds from hours down to seconds, so the part that crosses the maximum turns red along with the
// readable ones after it. 18:12:16 makes 64800, 65520, then 65536, and only the seconds are red;
// 19:00:00 makes all three red. Minutes or seconds above 59 are accepted, so 00:75:00 counts as
// 4500.
void TFrame_TimeHMS::CheckParts() {
    int sum = 0;
    for (int part = 2; part >= 0; --part) {
        const int value = FParts[std::size_t(part)];
        bool error = value < 0;
        if (!error) {
            sum += value * kWeights[std::size_t(part)];
            error = sum > FMaximum;
        }
        FInError[std::size_t(part)] = error;
        SetTextColour(PartEdit(part), error ? ErrorTextColour() : WindowTextColour());
    }
}

// Switching back on shows the value of the last SetSeconds, not text typed since then.
void TFrame_TimeHMS::CheckBox_EnableClick() {
    const bool off = IsSwitchedOff();
    for (QLineEdit* edit : FEdits)
        edit->setEnabled(!off);
    ShowValue(off ? FOffValue : FLastValue);
}

void TFrame_TimeHMS::Edit_TimeNChange(QLineEdit* edit) {
    if (IsUpdating())
        return;
    for (int part = 0; part < 3; ++part)
        if (PartEdit(part) == edit)
            ReadPart(part);
    // All parts are checked again, because a change in one can push a lower one over the maximum
    // or bring it back under.
    CheckParts();
    if (FOnChange)
        FOnChange(this);
}

// Fires when the focus moves between two of the edits too, not just when it leaves the frame. The
// event is always passed on to the base class.
bool TFrame_TimeHMS::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && FOnExit &&
        std::find(FEdits.begin(), FEdits.end(), watched) != FEdits.end())
        GuardedCall([this] { FOnExit(this); });
    return TFrame_Base::eventFilter(watched, event);
}

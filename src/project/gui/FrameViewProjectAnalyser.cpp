/*
 * Shows a project's radio traffic level as an icon and a short text, and flashes them while the
 * level is too heavy. The frame owns its analyser; notifications about it or the project only
 * start a short timer, whose tick calls Refresh. Refresh analyses if needed, picks the icon and
 * text and starts the flasher, whose ticks toggle FFlashOn and call Refresh again until the level
 * drops. FFlashing carries the heavy state from one refresh to the next.
 */
#include "FrameViewProjectAnalyser.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/ViewRegisterObject.h"
#include "platform/UiServices.h"
#include "project/ProjectAnalyser.h"
#include "project/ProjectObject.h"
#include "views/ProgramResources.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewAnalyser, TFrame_View)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewProjectAnalyserBasic, TFrame_ViewAnalyser)

namespace {

constexpr int kImageSize = 32;
constexpr int kDesignFontPixels = 15;
constexpr int kHeavyFontReduction = 4;

QIcon RadioMessageImage(const QColor& colour, bool exclamation) {
    QPixmap pixmap(kImageSize, kImageSize);
    // A new pixmap has undefined content, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(colour);
    painter.drawEllipse(3, 3, 26, 26);
    painter.setPen(QPen(Qt::white, 3));
    if (exclamation) {
        painter.drawLine(16, 8, 16, 19);
        painter.drawPoint(16, 24);
    } else {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // this arc runs from 30 to 150 degrees, a curve above the dot.
        painter.drawArc(9, 9, 14, 14, 30 * 16, 120 * 16);
        painter.drawPoint(16, 20);
    }
    return QIcon(pixmap);
}

void SetTextColour(QLabel& label, const QColor& colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

} // namespace

QList<QIcon> AnalyserImages() {
    return {RadioMessageImage(QColor(255, 0, 0), true), RadioMessageImage(QColor(0, 160, 60), false),
            RadioMessageImage(QColor(240, 160, 0), false), RadioMessageImage(QColor(150, 0, 0), true)};
}

TFrame_ViewProjectAnalyserBasic::TFrame_ViewProjectAnalyserBasic() = default;

TFrame_ViewProjectAnalyserBasic::~TFrame_ViewProjectAnalyserBasic() {
    // The analyser is unregistered before it is freed, so the manager keeps no pointer to a dead
    // object.
    if (FAnalyser)
        RegistrationManager().Unwatch(FAnalyser.get());
    FAnalyser.reset();
}

void TFrame_ViewProjectAnalyserBasic::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewAnalyser::CreateForObject(parent, object);
    // The controls must exist before the first Refresh, which writes to both labels and may start
    // the flasher.
    BuildControls();
    FProject = AsProject(object);
    FAnalyser = TBaseView::Build<TProjectAnalyser>(this, FProject);
    RegistrationManager().Watch(FAnalyser.get());
    const QList<QIcon>& published = ProgramResources().ImageList_RadioMessages;
    ImageList = published.isEmpty() ? AnalyserImages() : published;
    // Idle refreshes repeat the analysis only when the analyser no longer counts as analysed.
    SetOnIdleMessage([this](QObject*) { Refresh(); });
    Refresh();
    FDesignFontHeight = kDesignFontPixels;
}

void TFrame_ViewProjectAnalyserBasic::BuildControls() {
    setObjectName(QStringLiteral("Frame_ViewProjectAnalyserBasic"));
    resize(DesignWidth, DesignHeight);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(4, 4, kImageSize, kImageSize);
    Label_AbrevMsg = new QLabel(this);
    Label_AbrevMsg->setObjectName(QStringLiteral("Label_AbrevMsg"));
    Label_AbrevMsg->setGeometry(42, 9, DesignWidth - 46, 22);
    QFont font = Label_AbrevMsg->font();
    font.setPixelSize(kDesignFontPixels);
    Label_AbrevMsg->setFont(font);
    for (QLabel* control : {Image, Label_AbrevMsg}) {
        control->setCursor(Qt::PointingHandCursor);
        // Without tracking, a label gets mouse moves only while a button is held, and the hint
        // would not be renewed on hovering.
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }
    Timer_Flasher = new QTimer(this);
    Timer_Flasher->setObjectName(QStringLiteral("Timer_Flasher"));
    Timer_Flasher->setInterval(FlasherInterval);
    connect(Timer_Flasher, &QTimer::timeout, this, [this] { GuardedCall([this] { Timer_FlasherTimer(); }); });
    Timer_DelayedRefresh = new QTimer(this);
    Timer_DelayedRefresh->setObjectName(QStringLiteral("Timer_DelayedRefresh"));
    Timer_DelayedRefresh->setInterval(DelayedRefreshInterval);
    connect(Timer_DelayedRefresh, &QTimer::timeout, this,
            [this] { GuardedCall([this] { Timer_DelayedRefreshTimer(); }); });
}

void TFrame_ViewProjectAnalyserBasic::ViewNotify(const TViewNotification& record) {
    const bool ours = (FProject && record.Obj == FProject) || (FAnalyser && record.Obj == FAnalyser.get());
    // Starting a running timer restarts it, so a burst of notifications less than 10 ms apart ends
    // in one refresh. A discard notice is left out so that it schedules no refresh.
    if (ours && record.Kind != vnObjectDiscarding)
        Timer_DelayedRefresh->start();
}

void TFrame_ViewProjectAnalyserBasic::Timer_DelayedRefreshTimer() {
    // The timer repeats by default; stopping it here makes each start give a single refresh.
    Timer_DelayedRefresh->stop();
    Refresh();
}

// The timer is not stopped by Refresh when the level drops, but by the next tick, which finds
// FFlashing cleared.
void TFrame_ViewProjectAnalyserBasic::Timer_FlasherTimer() {
    FFlashOn = !FFlashOn;
    if (FFlashing)
        Refresh();
    else
        Timer_Flasher->stop();
}

void TFrame_ViewProjectAnalyserBasic::Refresh() {
    if (!FAnalyser)
        return;
    ++FRefreshCount;
    if (!FAnalyser->IsAnalysed())
        FAnalyser->Analyse();
    const int level = FAnalyser->Level();
    const bool heavy = level == TProjectAnalyser::TooHeavy;
    // FFlashing still holds the previous refresh's state, so the first heavy refresh shows the
    // level's own icon. Later ones alternate it with icon 0, provided HeavyFlag is set.
    FShownImage = heavy && FAnalyser->HeavyFlag() && FFlashing && FFlashOn ? 0 : level;
    // An index outside the list leaves the previous icon standing.
    if (FShownImage >= 0 && FShownImage < ImageList.size())
        Image->setPixmap(ImageList[FShownImage].pixmap(kImageSize, kImageSize));
    FFlashing = heavy;
    if (heavy && !Timer_Flasher->isActive())
        Timer_Flasher->start();
    ShowLabel(heavy);
    Label_AbrevMsg->setText(FAnalyser->ShortText());
}

void TFrame_ViewProjectAnalyserBasic::ShowLabel(bool heavy) {
    // FDesignFontHeight is still 0 during the first Refresh, which CreateForObject calls before
    // setting it.
    const int designHeight = FDesignFontHeight > 0 ? FDesignFontHeight : kDesignFontPixels;
    QFont font = Label_AbrevMsg->font();
    font.setBold(heavy);
    // Heavy text shrinks from 15 to 11 pixels while bold. The size is computed from the design
    // height, not the label's current font, so repeated refreshes do not shrink it further.
    font.setPixelSize(heavy ? designHeight - kHeavyFontReduction : designHeight);
    Label_AbrevMsg->setFont(font);
    // Taken from the frame, because the label's own palette may still be red from an earlier
    // flash. The text flashes by FFlashOn alone, even when HeavyFlag keeps the icon steady.
    const QColor windowText = palette().color(QPalette::WindowText);
    SetTextColour(*Label_AbrevMsg, heavy && FFlashOn ? QColor(Qt::red) : windowText);
}

void TFrame_ViewProjectAnalyserBasic::ImageClick() {
    if (FAnalyser)
        TUiServices::Instance().ShowInformation(FAnalyser->ReportText());
}

bool TFrame_ViewProjectAnalyserBasic::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image || watched == Label_AbrevMsg) {
        auto* control = static_cast<QLabel*>(watched);
        // The release of any mouse button opens the report and is consumed here. Moves and enters
        // only renew the hint and go on to the base class.
        if (event->type() == QEvent::MouseButtonRelease) {
            GuardedCall([this] { ImageClick(); });
            return true;
        }
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            control->setToolTip(FAnalyser ? FAnalyser->ReportText() : QString());
    }
    return TFrame_ViewAnalyser::eventFilter(watched, event);
}

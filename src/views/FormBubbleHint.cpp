/*
 * Shows a short text in a floating bubble that holds, fades out and closes by itself. One timer
 * drives both phases: showEvent starts it with the hold time, and the first tick outside a hover
 * switches it to the short fade step. Mouse events of the child widgets arrive through
 * eventFilter, which sets the hover flag the tick reads and the drag state that later moves use.
 * SetHint has to run before PlaceNear, because placement depends on the heights it sets.
 */
#include "FormBubbleHint.h"

#include "foundation/ExceptionGuard.h"

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
constexpr int kCloseSize = 16;

// A QPointer turns null when the bubble is destroyed, so Shared makes a new one after the old one
// has freed itself.
QPointer<TForm_BubbleHint>& SharedBubble() {
    static QPointer<TForm_BubbleHint> bubble;
    return bubble;
}

// The rounded bubble behind the text.
class TBubbleShape : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(kSkyBlue);
        painter.setBrush(kSkyBlue);
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 16, 16);
    }
};

} // namespace

// The steps shrink as alpha rises: from 255 it takes 56 steps to 199, 50 to 99, 25 to 24 and 4 to
// 8, and the next call answers -1. A continuing result is at least 6 (10 - 4), so -1 can't be
// mistaken for an alpha.
int NextFadeAlpha(int alpha) {
    if (alpha >= 200)
        return alpha - 1;
    if (alpha >= 100)
        return alpha - 2;
    if (alpha >= 25)
        return alpha - 3;
    if (alpha >= 10)
        return alpha - 4;
    return -1;
}

TForm_BubbleHint::TForm_BubbleHint(QObject* owner)
    : TForm(owner), FShape(new TBubbleShape(this)), FLabel(new QLabel(FShape)),
      FCloseImage(new QLabel(FShape)), FTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("Form_BubbleHint"));
    SetBorderStyle(TFormBorderStyle::bsNone);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Keeps the keyboard focus in the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    FShape->setObjectName(QStringLiteral("Shape_Bubble"));
    FLabel->setObjectName(QStringLiteral("Label_Hint"));
    FLabel->setWordWrap(true);
    FLabel->setAttribute(Qt::WA_TranslucentBackground);
    FCloseImage->setObjectName(QStringLiteral("Image_Close"));
    FCloseImage->setText(QStringLiteral("\u00D7"));
    FCloseImage->setAlignment(Qt::AlignCenter);
    FCloseImage->resize(kCloseSize, kCloseSize);
    FTimer->setObjectName(QStringLiteral("Timer_Fader"));
    // The children cover the window and receive the mouse events first, so hover, drag and close
    // are caught on them.
    for (QWidget* w : {FShape, static_cast<QWidget*>(FLabel), static_cast<QWidget*>(FCloseImage)})
        w->installEventFilter(this);
    connect(FTimer, &QTimer::timeout, this, Guarded([this] { Timer_FaderTimer(); }));
    SetAlpha(150);
}

TForm_BubbleHint* TForm_BubbleHint::Shared() {
    if (!SharedBubble()) {
        auto* bubble = new TForm_BubbleHint(nullptr);
        bubble->SetFreeOnClose(true);
        SharedBubble() = bubble;
    }
    return SharedBubble();
}

// Takes no ownership and leaves the previous bubble alive; after null, the next Shared call
// creates one.
void TForm_BubbleHint::SetShared(TForm_BubbleHint* bubble) {
    SharedBubble() = bubble;
}

// A 200 x 40 text gives a 255 x 75 shape. The label ends at x 220 and the close image starts at
// 255 - 16 - 8 = 231, so they don't overlap.
void TForm_BubbleHint::SetHint(const QString& text, int width, int height) {
    FLabel->setText(text);
    FLabel->setGeometry(20, 20, width, height);
    FShape->setGeometry(0, 0, width + 55, height + 35);
    FCloseImage->move(FShape->width() - kCloseSize - 8, 6);
    SetClientSize(FShape->width(), FShape->height());
}

void TForm_BubbleHint::PlaceNear(const QWidget* control, bool above) {
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    const int x = origin.x();
    const int y = origin.y();
    int top;
    if (above) {
        top = y - height();
        if (top < 1)
            top = y + control->height();
    } else {
        top = y + control->height();
        const QScreen* s = control->screen();
        const int screenHeight = s ? s->geometry().height() : 0;
        // With a screen height of 1080, a control at y 1000 that is 25 high leaves 55 pixels; a 75
        // pixel bubble then goes above, at 925.
        if (screenHeight - y - control->height() < FShape->height())
            top = y - FShape->height();
    }
    move(x, top);
}

void TForm_BubbleHint::showEvent(QShowEvent* event) {
    FTimer->stop();
    SetAlpha(255);
    // The last showing may have left the short fade interval on the timer.
    FTimer->setInterval(FHoldTime);
    update();
    FTimer->start();
    FDragging = false;
    FHover = false;
    TForm::showEvent(event);
}

void TForm_BubbleHint::Timer_FaderTimer() {
    // Hovering is only looked at on a tick. After the mouse leaves, the bubble stays opaque until
    // the running hold interval ends.
    if (FHover) {
        SetAlpha(255);
        FTimer->setInterval(FHoldTime);
        return;
    }
    FTimer->setInterval(FFadeStep);
    const int next = NextFadeAlpha(FAlpha);
    if (next < 0) {
        FTimer->stop();
        CloseBubble();
        return;
    }
    SetAlpha(next);
}

void TForm_BubbleHint::Image_CloseClick() {
    CloseBubble();
}

void TForm_BubbleHint::SetAlpha(int alpha) {
    FAlpha = alpha;
    setWindowOpacity(alpha / 255.0);
}

void TForm_BubbleHint::CloseBubble() {
    close();
    // Deletion is deferred because this runs inside the bubble's own timer tick or event filter.
    if (FFreeOnClose)
        deleteLater();
}

bool TForm_BubbleHint::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        if (watched == FLabel)
            Label_HintMouseEnter();
        break;
    case QEvent::Leave:
        if (watched == FLabel)
            Label_HintMouseLeave();
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == FCloseImage) {
            Image_CloseClick();
            // Ends here so that the press on the close image doesn't also start a drag.
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            FDragging = true;
            FLastCursor = mouse->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (FDragging && mouse->buttons() == Qt::LeftButton) {
            const QPoint cursor = mouse->globalPosition().toPoint();
            // Moves by the distance since the last event: a cursor going from (500, 300) to (504,
            // 298) shifts the window by (4, -2).
            move(pos() + cursor - FLastCursor);
            FLastCursor = cursor;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        FDragging = false;
        break;
    default:
        break;
    }
    return TForm::eventFilter(watched, event);
}

// The bubble hint: a stay-on-top window that explains an input and fades away.
#pragma once

#include "Form.h"

#include <QPoint>

class QLabel;
class QTimer;

// The alpha value after one fade step from the given one: -1 from 200 on, -2 from 100, -3 from 25, -4 from
// 10; below 10 the bubble closes and the answer is -1.
int NextFadeAlpha(int alpha);

// A borderless, stay-on-top, translucent bubble with a text. Shown, it holds full opacity for the hold time,
// then fades in steps; while the mouse is over the text it stays opaque and the hold starts again. The
// bubble can be dragged with the left button and closed with its close image.
class TForm_BubbleHint : public TForm {
    Q_OBJECT
public:
    explicit TForm_BubbleHint(QObject* owner);

    // The program's bubble: the one set with SetShared, else one made on first use that frees itself when
    // it closes.
    static TForm_BubbleHint* Shared();
    static void SetShared(TForm_BubbleHint* bubble);

    // The text at the size given; the bubble is 55 pixels wider and 35 higher, and so is the window.
    void SetHint(const QString& text, int width, int height);
    // Places the bubble at the control's left edge, above or below it, on the other side when the screen
    // has no room.
    void PlaceNear(const QWidget* control, bool above);

    // The fade timer's tick.
    void Timer_FaderTimer();
    void Image_CloseClick();
    void Label_HintMouseEnter() { FHover = true; }
    void Label_HintMouseLeave() { FHover = false; }

    int Alpha() const { return FAlpha; }
    int HoldTime() const { return FHoldTime; }
    int FadeStep() const { return FFadeStep; }
    QTimer* FaderTimer() const { return FTimer; }
    void SetFreeOnClose(bool value) { FFreeOnClose = value; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetAlpha(int alpha);
    void CloseBubble();

    QWidget* FShape;
    QLabel* FLabel;
    QLabel* FCloseImage;
    QTimer* FTimer;
    int FHoldTime = 3000;
    int FFadeStep = 10;
    int FAlpha = 150;
    bool FFreeOnClose = false;
    bool FDragging = false;
    bool FHover = false;
    QPoint FLastCursor;
};

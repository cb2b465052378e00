// The splitter between controls aligned to the top of their parent: TSplitter.
#pragma once

#include <QFrame>

// A beveled bar, aligned to the top, that the user drags to change the height of the top-aligned control
// above it; the parent's aligned controls are placed again after each move.
class TSplitter : public QFrame {
    Q_OBJECT
public:
    explicit TSplitter(QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The top-aligned control just before the splitter in its parent's order; nil when none.
    QWidget* ControlAbove() const;

    int FPressY = 0;
    int FStartHeight = 0;
};

// The splitter between controls aligned to the top or the left of their parent: TSplitter.
#pragma once

#include <QFrame>

// A beveled bar that the user drags to change the size of the aligned control before it: aligned to the
// top (the default), the height of the top-aligned control above it; aligned to the left, the width of the
// left-aligned control beside it. The parent's aligned controls are placed again after each move.
class TSplitter : public QFrame {
    Q_OBJECT
public:
    explicit TSplitter(QWidget* parent);
    // A splitter aligned to the left of its parent, between a left-aligned control and the rest.
    static TSplitter* CreateVertical(QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool IsVertical() const;
    // The control aligned like the splitter just before it in its parent's order; nil when none.
    QWidget* ControlBefore() const;

    int FPressPosition = 0;
    int FStartSize = 0;
};

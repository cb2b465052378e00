// A panel whose painting can be extended or replaced by events.
#pragma once

#include <QFrame>

#include <functional>

class QPainter;

// Painting runs OnBeforePaint, then OnPaint instead of the panel's own painting (or the panel's own
// painting without one), then OnAfterPaint; each event that is assigned gets a painter of its own.
class TPanel : public QFrame {
    Q_OBJECT
public:
    using TPanelPaintEvent = std::function<void(TPanel* sender, QPainter& painter)>;

    explicit TPanel(QWidget* parent = nullptr);

    TPanelPaintEvent OnBeforePaint;
    TPanelPaintEvent OnPaint;
    TPanelPaintEvent OnAfterPaint;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Run(const TPanelPaintEvent& handler);
};

/*
 * Draws two-point lines on a pair of shared axes and keeps the axes fitted to the visible ones.
 * Series are added first and then addressed by the index AddSeries returned. Changing points or
 * visibility runs FitAxes, which gathers the extent of the visible series, widens a flat one and
 * has the axis rounded to even steps.
 */
#include "ScalingChart.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kScalingChartTicks = 5.0;

// The axis over the range, widened to whole steps of 1, 2 or 5 times a power of ten with about five of
// them, ticks at the steps from zero.
void ScalingChartFitAxis(QValueAxis* axis, double low, double high) {
    // Needs high above low, which FitAxes ensures: a zero range would make the logarithm infinite.
    // For 4 to 20, raw is 3.2 and power 1, so the step is 5 and the axis runs from 0 to 20.
    const double raw = (high - low) / kScalingChartTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Stays in force when raw is above five times the power: 0 to 35 gives raw 7, step 10 and an
    // axis to 40.
    double step = power * 10.0;
    for (const double factor : {1.0, 2.0, 5.0})
        if (raw <= factor * power) {
            step = factor * power;
            break;
        }
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    axis->setTickInterval(step);
    axis->setRange(std::floor(low / step) * step, std::ceil(high / step) * step);
}

} // namespace

TScalingChart::TScalingChart(QWidget* parent)
    : QChartView(new QChart, parent), FBottomAxis(new QValueAxis), FLeftAxis(new QValueAxis) {
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    // The axes must belong to the chart before AddSeries can attach a series to them; the chart
    // then owns them.
    chart->addAxis(FBottomAxis, Qt::AlignBottom);
    chart->addAxis(FLeftAxis, Qt::AlignLeft);
    for (QValueAxis* axis : {FBottomAxis, FLeftAxis}) {
        axis->setLabelFormat(QStringLiteral("%.7g"));
        QFont font = axis->titleFont();
        font.setPointSize(8);
        font.setBold(false);
        axis->setTitleFont(font);
        QFont labels = axis->labelsFont();
        labels.setPointSize(7);
        axis->setLabelsFont(labels);
    }
    setRenderHint(QPainter::Antialiasing);
}

void TScalingChart::SetAxisTitles(const QString& bottom, const QString& left) {
    FBottomAxis->setTitleText(bottom);
    FLeftAxis->setTitleText(left);
}

QString TScalingChart::BottomAxisTitle() const {
    return FBottomAxis->titleText();
}

QString TScalingChart::LeftAxisTitle() const {
    return FLeftAxis->titleText();
}

int TScalingChart::AddSeries(const QString& title, const QColor& colour, int width, Qt::PenStyle style) {
    auto* series = new QLineSeries;
    series->setName(title);
    QPen pen(colour);
    pen.setWidth(width);
    pen.setStyle(style);
    series->setPen(pen);
    // Two placeholder points, so the series has its pair from the start. Until SetSeriesPoints
    // replaces them, a visible series counts as a point at the origin when the axes are fitted.
    series->append(0, 0);
    series->append(0, 0);
    // The series has to be in the chart before axes can be attached to it.
    chart()->addSeries(series);
    series->attachAxis(FBottomAxis);
    series->attachAxis(FLeftAxis);
    FSeries.append(series);
    return int(FSeries.size()) - 1;
}

void TScalingChart::SetSeriesPoints(int index, const TScalingPoint& first, const TScalingPoint& second) {
    // An index out of range gives null from the list, and the call then does nothing.
    QLineSeries* series = Series(index);
    if (!series)
        return;
    series->replace(QList<QPointF>{{first.X, first.Y}, {second.X, second.Y}});
    FitAxes();
}

void TScalingChart::SetSeriesActive(int index, bool active) {
    // The axes are refitted only on a real change, as a series leaving or joining alters the
    // extent.
    if (QLineSeries* series = Series(index); series && series->isVisible() != active) {
        series->setVisible(active);
        FitAxes();
    }
}

bool TScalingChart::IsSeriesActive(int index) const {
    const QLineSeries* series = Series(index);
    return series && series->isVisible();
}

QList<TScalingPoint> TScalingChart::SeriesPoints(int index) const {
    const QLineSeries* series = Series(index);
    if (!series || series->count() != 2)
        return {};
    return {{float(series->at(0).x()), float(series->at(0).y())},
            {float(series->at(1).x()), float(series->at(1).y())}};
}

void TScalingChart::FitAxes() {
    // Low starts above high, so the first visible point sets both; if they are still reversed
    // after the loop, no series is visible and the axes keep their range.
    double minX = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest();
    double minY = minX;
    double maxY = maxX;
    for (const QLineSeries* series : FSeries) {
        if (!series->isVisible())
            continue;
        for (const QPointF& point : series->points()) {
            minX = std::min(minX, point.x());
            maxX = std::max(maxX, point.x());
            minY = std::min(minY, point.y());
            maxY = std::max(maxY, point.y());
        }
    }
    if (minX > maxX)
        return;
    // A flat line has no extent to divide into steps, so it gets one unit on either side: 5 to 5
    // becomes 4 to 6, with step 0.5.
    const auto widen = [](double& low, double& high) {
        if (high - low < 1e-6) {
            low -= 1.0;
            high += 1.0;
        }
    };
    widen(minX, maxX);
    widen(minY, maxY);
    ScalingChartFitAxis(FBottomAxis, minX, maxX);
    ScalingChartFitAxis(FLeftAxis, minY, maxY);
}

// The line chart of the scaling dialogs and frames: TScalingChart.
#pragma once

#include "ScalingCommon.h"

#include <QChartView>
#include <QList>

class QLineSeries;
class QValueAxis;

// A chart with titled bottom and left axes and line series addressed by index, each drawn between two
// points and switched on or off. The axes span the points of the active series.
class TScalingChart : public QChartView {
    Q_OBJECT
public:
    explicit TScalingChart(QWidget* parent = nullptr);

    void SetAxisTitles(const QString& bottom, const QString& left);
    QString BottomAxisTitle() const;
    QString LeftAxisTitle() const;
    // Appends a line series; answers its index.
    int AddSeries(const QString& title, const QColor& colour, int width = 2,
                  Qt::PenStyle style = Qt::SolidLine);
    // Sets the two points of the series and fits the axes.
    void SetSeriesPoints(int index, const TScalingPoint& first, const TScalingPoint& second);
    void SetSeriesActive(int index, bool active);

    int SeriesCount() const { return int(FSeries.size()); }
    QLineSeries* Series(int index) const { return FSeries.value(index); }
    bool IsSeriesActive(int index) const;
    // The two points of the series; none when it has other than two.
    QList<TScalingPoint> SeriesPoints(int index) const;

private:
    void FitAxes();

    QValueAxis* FBottomAxis;
    QValueAxis* FLeftAxis;
    QList<QLineSeries*> FSeries;
};

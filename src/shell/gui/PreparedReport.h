// A report's pages as prepared from a template and a dataset: the lines of every page, painted alike on
// the preview, the printer and a PDF file, and the data rows written as CSV.
#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;
class QRectF;
class TReportUserDataSet;

// One line of a page: a data row's cells, or the heading of a group.
struct TReportLine {
    enum class TKind { Data, Group };
    TKind Kind = TKind::Data;
    QStringList Cells;
    QString Text;
};

struct TReportPage {
    QList<TReportLine> Lines;
    // The row count footer closes the last page.
    bool Footer = false;
};

// Page geometry in millimetres on A4.
namespace ReportPageLayout {
constexpr double ShortSide = 210.0;
constexpr double LongSide = 297.0;
constexpr double Margin = 12.0;
constexpr double TitleHeight = 12.0;
constexpr double HeaderHeight = 7.0;
constexpr double RowHeight = 5.5;
constexpr double GroupHeight = 7.0;
constexpr double FooterHeight = 7.0;
constexpr double PageNumberHeight = 6.0;
} // namespace ReportPageLayout

class TPreparedReport {
public:
    TPreparedReport() = default;
    // Reads the dataset from its first row to its end through the dataset's own operations only.
    TPreparedReport(const TReportTemplate& reportTemplate, TReportUserDataSet* dataSet);

    const TReportTemplate& Template() const { return FTemplate; }
    const QList<TReportPage>& Pages() const { return FPages; }
    int PageCount() const { return int(FPages.size()); }
    // The data rows, one cell per column.
    const QList<QStringList>& Rows() const { return FRows; }
    int RowCount() const { return int(FRows.size()); }
    // The page size in millimetres for the template's orientation.
    QSizeF PageSize() const;
    // The columns' widths in millimetres, narrowed alike when together they are wider than the page.
    QList<double> ColumnWidths() const;

    // Paints the page (from 0) into the target rectangle, which has the page's proportions.
    void PaintPage(QPainter& painter, int page, const QRectF& target) const;
    // Every page onto the device, one device page each.
    void Print(QPagedPaintDevice& device) const;
    QByteArray ToPdf() const;
    // The column captions, then one line per data row; fields separated by ",", quoted when they hold a
    // separator, a quote or a line break; lines end in CR LF.
    QString ToCsv() const;

    static QString PageNumberText(int page, int pageCount);
    static QString RowCountText(int rows);

private:
    void Paginate(const QList<TReportLine>& lines);

    TReportTemplate FTemplate;
    QList<TReportPage> FPages;
    QList<QStringList> FRows;
};

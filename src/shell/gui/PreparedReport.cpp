/*
 * Turns a dataset into a paged report that can be painted, printed, written as PDF or exported as
 * CSV. The constructor reads the dataset once, keeping plain rows for the CSV and the row count,
 * and lines with group bands that Paginate deals out to pages. PaintPage draws one page, Print
 * calls it for the whole report, and ToPdf runs Print on a PDF writer. Paginate and PaintPage must
 * use the same ReportPageLayout heights, or lines would run past the space reckoned for them.
 */
#include "PreparedReport.h"

#include "ReportComponent.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>

#include <algorithm>

namespace {

// Pages are painted in tenths of a millimetre.
constexpr double kReportUnitsPerMm = 10.0;
// In millimetres, on both the left and the right of a cell; a cell no wider than 2.4 mm therefore
// draws no text.
constexpr double kReportCellPadding = 1.2;
// Font sizes are in the painter's units of a tenth of a millimetre, so 55 is 5.5 mm on paper.
constexpr int kReportTitlePixels = 55;
constexpr int kReportHeaderPixels = 31;
constexpr int kReportTextPixels = 32;
const QColor kReportHeaderShade(0xE4, 0xE8, 0xEE);
const QColor kReportGroupShade(0xF2, 0xF4, 0xF7);
const QColor kReportRuleColour(0x9A, 0xA4, 0xB0);

QFont ReportFont(int pixels, bool bold) {
    QFont font;
    // A pixel size follows the painter's scale alone; a point size would bring in the device's
    // resolution as well.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QString CsvField(const QString& text) {
    // Only a comma, a quote or a line break makes quotes necessary; other texts go out unchanged.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, so that the outer pair stays
    // single: 5" pipe, long becomes "5"" pipe, long".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvLine(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields)
        quoted.append(CsvField(field));
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

Qt::Alignment ReportCellAlignment(TReportAlignment alignment) {
    switch (alignment) {
    case TReportAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TReportAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TReportAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Text in the cell, one line, elided to its width; coordinates in millimetres.
void DrawReportCell(QPainter& painter, const QRectF& cellMm, const QString& text, Qt::Alignment alignment) {
    const QRectF cell(cellMm.x() * kReportUnitsPerMm, cellMm.y() * kReportUnitsPerMm,
                      cellMm.width() * kReportUnitsPerMm, cellMm.height() * kReportUnitsPerMm);
    const QRectF inner =
        cell.adjusted(kReportCellPadding * kReportUnitsPerMm, 0, -kReportCellPadding * kReportUnitsPerMm, 0);
    if (inner.width() <= 0)
        return;
    // Measured with the painter's current font, so callers must set the font before drawing a
    // cell.
    const QString shown = QFontMetricsF(painter.font()).elidedText(text, Qt::ElideRight, inner.width());
    painter.drawText(inner, int(alignment | Qt::TextSingleLine), shown);
}

void FillReportBand(QPainter& painter, const QRectF& bandMm, const QColor& colour) {
    painter.fillRect(QRectF(bandMm.x() * kReportUnitsPerMm, bandMm.y() * kReportUnitsPerMm,
                            bandMm.width() * kReportUnitsPerMm, bandMm.height() * kReportUnitsPerMm),
                     colour);
}

void DrawReportRule(QPainter& painter, double left, double right, double y) {
    // The pen is 0.2 mm wide. Black is put back afterwards because texts are drawn with the same
    // pen.
    painter.setPen(QPen(kReportRuleColour, 2));
    painter.drawLine(QPointF(left * kReportUnitsPerMm, y * kReportUnitsPerMm),
                     QPointF(right * kReportUnitsPerMm, y * kReportUnitsPerMm));
    painter.setPen(Qt::black);
}

} // namespace

TPreparedReport::TPreparedReport(const TReportTemplate& reportTemplate, TReportUserDataSet* dataSet)
    : FTemplate(reportTemplate) {
    QList<TReportLine> lines;
    // Without a dataset there are no rows, but Paginate still makes one page with the title and
    // headings.
    if (dataSet) {
        bool first = true;
        QString group;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            TReportLine line;
            for (const TReportColumn& column : FTemplate.Columns)
                line.Cells.append(dataSet->Value(column.Field));
            if (!FTemplate.GroupField.isEmpty()) {
                const QString value = dataSet->Value(FTemplate.GroupField);
                // The flag is needed because the group starts out empty: a first row with an empty
                // group value would otherwise get no band. Bands follow changes of value, so rows
                // in the order A, B, A give three bands.
                if (first || value != group)
                    lines.append({TReportLine::TKind::Group, {}, value});
                group = value;
            }
            first = false;
            // Kept apart from the lines so that group bands enter neither the CSV nor the row
            // count.
            FRows.append(line.Cells);
            lines.append(line);
        }
    }
    Paginate(lines);
}

QSizeF TPreparedReport::PageSize() const {
    return FTemplate.Orientation == TReportOrientation::Landscape
               ? QSizeF(ReportPageLayout::LongSide, ReportPageLayout::ShortSide)
               : QSizeF(ReportPageLayout::ShortSide, ReportPageLayout::LongSide);
}

QList<double> TPreparedReport::ColumnWidths() const {
    QList<double> widths;
    double total = 0;
    for (const TReportColumn& column : FTemplate.Columns) {
        widths.append(column.Width);
        total += column.Width;
    }
    const double available = PageSize().width() - 2 * ReportPageLayout::Margin;
    // Columns are only ever shrunk, all by one factor, and narrower tables keep their widths. With
    // 180 mm available, columns of 200 and 160 mm total 360 and are halved to 100 and 80.
    if (total > available)
        for (double& width : widths)
            width *= available / total;
    return widths;
}

void TPreparedReport::Paginate(const QList<TReportLine>& lines) {
    // What remains for lines once the margins, title, headings and page number have their space,
    // which is set aside on all pages.
    const double body = PageSize().height() - 2 * ReportPageLayout::Margin - ReportPageLayout::TitleHeight -
                        ReportPageLayout::HeaderHeight - ReportPageLayout::PageNumberHeight;
    TReportPage page;
    double used = 0;
    for (const TReportLine& line : lines) {
        const double height = line.Kind == TReportLine::TKind::Group ? ReportPageLayout::GroupHeight
                                                                     : ReportPageLayout::RowHeight;
        // A page that is still empty takes the line whatever its height, so a line too tall for
        // the body causes no blank page before it.
        if (used + height > body && !page.Lines.isEmpty()) {
            FPages.append(page);
            page = {};
            used = 0;
        }
        page.Lines.append(line);
        used += height;
    }
    if (FTemplate.RowCountFooter) {
        // A footer that no longer fits moves to a further page, where it stands alone under the
        // headings.
        if (used + ReportPageLayout::FooterHeight > body && !page.Lines.isEmpty()) {
            FPages.append(page);
            page = {};
        }
        page.Footer = true;
    }
    // The last page is added even when it is empty, so a report has at least one page.
    FPages.append(page);
}

QString TPreparedReport::PageNumberText(int page, int pageCount) {
    return QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount);
}

QString TPreparedReport::RowCountText(int rows) {
    return QStringLiteral("Rows: %1").arg(rows);
}

void TPreparedReport::PaintPage(QPainter& painter, int page, const QRectF& target) const {
    // A page number outside the report leaves the target untouched, without even the white ground.
    if (page < 0 || page >= PageCount())
        return;
    const QSizeF size = PageSize();
    painter.save();
    painter.fillRect(target, Qt::white);
    // Moved before scaling, so the offset counts in the target's own units.
    painter.translate(target.topLeft());
    // Taken from the width alone, so the target should have the page's proportions. A page 210 mm
    // wide is 2100 units; in a target 1050 wide the scale is 0.5.
    const double scale = target.width() / (size.width() * kReportUnitsPerMm);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);

    const double left = ReportPageLayout::Margin;
    const double right = size.width() - ReportPageLayout::Margin;
    double y = ReportPageLayout::Margin;
    painter.setFont(ReportFont(kReportTitlePixels, true));
    // Shifted left by the cell padding, so that the title's text starts exactly at the margin.
    DrawReportCell(painter,
                   QRectF(left - kReportCellPadding, y, right - left, ReportPageLayout::TitleHeight - 3),
                   FTemplate.Title, Qt::AlignLeft | Qt::AlignVCenter);
    y += ReportPageLayout::TitleHeight;

    const QList<double> widths = ColumnWidths();
    FillReportBand(painter, QRectF(left, y, right - left, ReportPageLayout::HeaderHeight),
                   kReportHeaderShade);
    painter.setFont(ReportFont(kReportHeaderPixels, true));
    double x = left;
    for (int c = 0; c < FTemplate.Columns.size(); ++c) {
        const TReportColumn& column = FTemplate.Columns[c];
        DrawReportCell(painter, QRectF(x, y, widths[c], ReportPageLayout::HeaderHeight), column.Caption,
                       ReportCellAlignment(column.Alignment));
        x += widths[c];
    }
    y += ReportPageLayout::HeaderHeight;
    DrawReportRule(painter, left, right, y);

    const TReportPage& content = FPages[page];
    for (const TReportLine& line : content.Lines) {
        if (line.Kind == TReportLine::TKind::Group) {
            // The band starts 1 mm below the line's top and ends 0.5 mm above its bottom, while y
            // still advances by the full height that Paginate counted.
            FillReportBand(painter, QRectF(left, y + 1, right - left, ReportPageLayout::GroupHeight - 1.5),
                           kReportGroupShade);
            painter.setFont(ReportFont(kReportHeaderPixels, true));
            DrawReportCell(painter, QRectF(left, y + 1, right - left, ReportPageLayout::GroupHeight - 1.5),
                           line.Text, Qt::AlignLeft | Qt::AlignVCenter);
            y += ReportPageLayout::GroupHeight;
            continue;
        }
        // Set again for each row, because a group band before it leaves the bold font behind.
        painter.setFont(ReportFont(kReportTextPixels, false));
        x = left;
        for (int c = 0; c < FTemplate.Columns.size() && c < line.Cells.size(); ++c) {
            DrawReportCell(painter, QRectF(x, y, widths[c], ReportPageLayout::RowHeight), line.Cells[c],
                           ReportCellAlignment(FTemplate.Columns[c].Alignment));
            x += widths[c];
        }
        y += ReportPageLayout::RowHeight;
    }
    if (content.Footer) {
        DrawReportRule(painter, left, right, y + 1);
        painter.setFont(ReportFont(kReportHeaderPixels, true));
        // The count covers the whole report, not just this page.
        DrawReportCell(painter, QRectF(left, y + 1, right - left, ReportPageLayout::FooterHeight - 1),
                       RowCountText(RowCount()), Qt::AlignLeft | Qt::AlignVCenter);
    }
    painter.setFont(ReportFont(kReportTextPixels, false));
    // Placed from the bottom of the sheet, so it does not depend on how many lines the page holds.
    DrawReportCell(painter,
                   QRectF(left, size.height() - ReportPageLayout::Margin - ReportPageLayout::PageNumberHeight,
                          right - left, ReportPageLayout::PageNumberHeight),
                   PageNumberText(page, PageCount()), Qt::AlignRight | Qt::AlignVCenter);
    // Undoes the shift and the scale; Print paints its pages with one painter, and they would
    // otherwise add up.
    painter.restore();
}

void TPreparedReport::Print(QPagedPaintDevice& device) const {
    QPainter painter(&device);
    const QSizeF size = PageSize();
    // The smaller ratio lets the whole page fit the device with its proportions kept, starting at
    // the top left corner.
    const double scale = std::min(device.width() / size.width(), device.height() / size.height());
    const QRectF target(0, 0, size.width() * scale, size.height() * scale);
    for (int page = 0; page < PageCount(); ++page) {
        // Starting the painter has already opened the first page, so a new one is asked for only
        // between pages.
        if (page > 0)
            device.newPage();
        PaintPage(painter, page, target);
    }
}

QByteArray TPreparedReport::ToPdf() const {
    QByteArray bytes;
    {
        // The inner block ends the writer and then the buffer it writes to before the bytes are
        // returned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tessora"));
        writer.setTitle(FTemplate.Title);
        writer.setResolution(300);
        // Without margins the device spans the whole sheet, as PaintPage leaves the margins
        // itself. Layout and resolution must be set before Print, which takes its scale from the
        // device's size.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         FTemplate.Orientation == TReportOrientation::Landscape
                                             ? QPageLayout::Landscape
                                             : QPageLayout::Portrait,
                                         QMarginsF()));
        Print(writer);
    }
    return bytes;
}

QString TPreparedReport::ToCsv() const {
    QStringList captions;
    for (const TReportColumn& column : FTemplate.Columns)
        captions.append(column.Caption);
    // The heading line is written even without rows. Values appear in full here, since eliding
    // happens only in painting.
    QString text = CsvLine(captions);
    for (const QStringList& row : FRows)
        text += CsvLine(row);
    return text;
}

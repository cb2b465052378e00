// The report templates: a title, the page's orientation, columns bound to the fields of a dataset, an
// optional group field and a row count footer, kept as a small XML file.
#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A template file that cannot be read or written; the message names the file.
T_DECLARE_EXCEPTION(EReportTemplate, Exception)

enum class TReportAlignment { Left, Center, Right };
enum class TReportOrientation { Portrait, Landscape };

// One column of the report: the dataset field it shows, its heading, its width in millimetres and how its
// text is aligned.
struct TReportColumn {
    static constexpr int MinWidth = 5;
    static constexpr int MaxWidth = 400;
    static constexpr int DefaultWidth = 30;

    QString Field;
    QString Caption;
    int Width = DefaultWidth;
    TReportAlignment Alignment = TReportAlignment::Left;

    bool operator==(const TReportColumn&) const = default;
};

// The layout of one report. The file's root element is "Report" with the version attribute "1":
//   <Report Version="1" Orientation="Landscape">
//     <Title>Units</Title>
//     <Column Field="UnitName" Caption="Name" Width="40" Align="Left"/>
//     <Group Field="UnitName"/>
//     <Footer RowCount="yes"/>
//   </Report>
class TReportTemplate {
public:
    // Far above any template: a larger file is refused before it is read.
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    QString Title;
    TReportOrientation Orientation = TReportOrientation::Portrait;
    QList<TReportColumn> Columns;
    // Rows are headed by this field's value whenever it changes; empty for none.
    QString GroupField;
    bool RowCountFooter = true;

    bool operator==(const TReportTemplate&) const = default;
    bool IsEmpty() const { return Title.isEmpty() && Columns.isEmpty(); }

    // Raises EReportTemplate naming the file when it cannot be read, is larger than MaxFileBytes or is no
    // report template. The file's version attribute goes to the version given (empty when it has none).
    static TReportTemplate LoadFromFile(const QString& fileName, QString* version = nullptr);
    // Writes the whole file at once; raises EReportTemplate naming the file.
    void SaveToFile(const QString& fileName) const;
    // Raises EReportTemplate when the text is no report template.
    static TReportTemplate FromXml(const QByteArray& xml, QString* version = nullptr);
    QByteArray ToXml() const;

    // The index of the first column bound to the field; -1 when none is.
    int IndexOfField(const QString& field) const;
};

// The version of the templates this program writes and knows whole.
inline const QString ReportTemplateVersion = QStringLiteral("1");
// The question before a template of a newer version (or one whose version cannot be read) is used: what this
// program does not know of it is left out. Empty for a template of this version, an older one or one without.
QString ReportTemplateVersionQuestion(const QString& fileName, const QString& version);

QString ReportAlignmentName(TReportAlignment alignment);
QString ReportOrientationName(TReportOrientation orientation);

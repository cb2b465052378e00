/*
 * Reads report templates from XML, writes them back and decides whether a template's version calls
 * for a question to the user. Reading is lenient about details and strict about the whole: odd
 * widths or alignments fall back to usable values, while text that does not parse or has another
 * root element raises EReportTemplate. The file functions wrap the XML ones and put the file name
 * into the message. The version is only handed out by the reading functions; asking about it is
 * left to the caller.
 */
#include "ReportTemplate.h"

#include "definitions/XMLReferenceBaseObject.h"
#include "foundation/Exceptions.h"
#include "foundation/VersionObj.h"
#include "platform/LockedFile.h"
#include "platform/XmlDom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

T_DEFINE_CLASS(EReportTemplate, Exception)

namespace {

const QString kReportTemplateRoot = QStringLiteral("Report");

// Letter case is ignored, and an empty or unknown word means Left.
TReportAlignment ReportTemplateAlignmentOf(const QString& text) {
    if (text.compare(QStringLiteral("Center"), Qt::CaseInsensitive) == 0)
        return TReportAlignment::Center;
    if (text.compare(QStringLiteral("Right"), Qt::CaseInsensitive) == 0)
        return TReportAlignment::Right;
    return TReportAlignment::Left;
}

int ReportTemplateWidthOf(const QString& text) {
    bool ok = false;
    const int width = text.trimmed().toInt(&ok);
    // Keeps widths within 5 to 400: "3" becomes 5 and "900" becomes 400. Text that is no whole
    // number, such as "" or "40.5", gives the default 30.
    return ok ? std::clamp(width, TReportColumn::MinWidth, TReportColumn::MaxWidth)
              : TReportColumn::DefaultWidth;
}

// Part by part, missing parts counting 0: "1.0" is no newer than "1".
bool IsNewerVersion(const TIntegerArray& stored, const TIntegerArray& known) {
    for (qsizetype i = 0; i < std::max(stored.size(), known.size()); ++i) {
        const auto part = [i](const TIntegerArray& parts) { return i < parts.size() ? parts[i] : 0; };
        // The first differing part decides. "1.2" against "1" compares 2 with 0 and is newer;
        // "0.9" against "1" is settled by 0 and 1 and is not.
        if (part(stored) != part(known))
            return part(stored) > part(known);
    }
    return false;
}

QString ReportTemplateChildText(const TXmlNode& element, const QString& name) {
    const TXmlNode child = element.FindChild(name, 0, false);
    return child ? child.NodeValue() : QString();
}

} // namespace

QString ReportAlignmentName(TReportAlignment alignment) {
    // These words are what ReportTemplateAlignmentOf reads back, so the two must change together.
    switch (alignment) {
    case TReportAlignment::Center:
        return QStringLiteral("Center");
    case TReportAlignment::Right:
        return QStringLiteral("Right");
    case TReportAlignment::Left:
        break;
    }
    return QStringLiteral("Left");
}

QString ReportOrientationName(TReportOrientation orientation) {
    return orientation == TReportOrientation::Landscape ? QStringLiteral("Landscape")
                                                        : QStringLiteral("Portrait");
}

QString ReportTemplateVersionQuestion(const QString& fileName, const QString& version) {
    if (version.trimmed().isEmpty())
        return {};
    TIntegerDotObj stored;
    TIntegerDotObj known;
    known.Parse(ReportTemplateVersion);
    QString text;
    // A version that cannot be parsed cannot be compared either, so the user is asked as for a
    // newer one.
    if (!stored.Parse(version.trimmed()))
        text = "The report template \"" + fileName + "\" has a version this program cannot read (\"" +
               version + "\").";
    else if (IsNewerVersion(stored.Parts(), known.Parts()))
        text = "The report template \"" + fileName +
               "\" was written by a newer version of the program (template version " + version +
               "; this version knows version " + ReportTemplateVersion + ").";
    else
        return {};
    return text +
           QStringLiteral(" What this version does not know of it is left out, and left out of the file "
                          "too when the designer saves it.\r\n\r\nUse the report template?");
}

TReportTemplate TReportTemplate::FromXml(const QByteArray& xml, QString* version) {
    TXmlDocument document;
    try {
        document.LoadFromBytes(xml);
    } catch (const std::exception& e) {
        // Parser errors take the template's own exception type, which is the one LoadFromFile
        // catches to add the file name.
        throw EReportTemplate(ExceptionMessage(e));
    }
    const TXmlNode root = document.DocumentElement();
    if (!root || !root.NameIs(kReportTemplateRoot, true))
        throw EReportTemplate(QStringLiteral("The file is no report template"));
    // Set only once the root element is accepted; when an exception comes earlier, the caller's
    // string is left untouched.
    if (version)
        *version = root.AttributeValue(QStringLiteral("Version"));
    // Parts the file lacks keep the defaults from here: portrait, no group field and the row count
    // footer on.
    TReportTemplate result;
    result.Title = ReportTemplateChildText(root, QStringLiteral("Title"));
    if (root.AttributeValue(QStringLiteral("Orientation"))
            .compare(QStringLiteral("Landscape"), Qt::CaseInsensitive) == 0)
        result.Orientation = TReportOrientation::Landscape;
    for (const TXmlNode& node : root.FindChildren(QStringLiteral("Column"), 0, false)) {
        TReportColumn column;
        // Field names are trimmed because IndexOfField compares them exactly; the caption keeps
        // its spaces.
        column.Field = node.AttributeValue(QStringLiteral("Field")).trimmed();
        column.Caption = node.AttributeValue(QStringLiteral("Caption"));
        column.Width = ReportTemplateWidthOf(node.AttributeValue(QStringLiteral("Width")));
        column.Alignment = ReportTemplateAlignmentOf(node.AttributeValue(QStringLiteral("Align")));
        result.Columns.append(column);
    }
    if (const TXmlNode group = root.FindChild(QStringLiteral("Group"), 0, false))
        result.GroupField = group.AttributeValue(QStringLiteral("Field")).trimmed();
    if (const TXmlNode footer = root.FindChild(QStringLiteral("Footer"), 0, false))
        result.RowCountFooter =
            DefinitionBoolWord(footer.AttributeValue(QStringLiteral("RowCount")).trimmed(), true);
    return result;
}

QByteArray TReportTemplate::ToXml() const {
    TXmlDocument document;
    document.SetEncoding(TXmlEncoding::Utf8);
    document.SetIndent(QStringLiteral("  "));
    const TXmlNode root = document.SetDocumentElement(document.CreateElement(kReportTemplateRoot));
    // Always the version this program knows, whatever version the template was loaded with.
    root.SetAttributeValue(QStringLiteral("Version"), ReportTemplateVersion);
    root.SetAttributeValue(QStringLiteral("Orientation"), ReportOrientationName(Orientation));
    const TXmlNode title = root.AppendChild(document.CreateElement(QStringLiteral("Title")));
    title.AppendChild(document.CreateTextNode(Title));
    for (const TReportColumn& column : Columns) {
        const TXmlNode node = root.AppendChild(document.CreateElement(QStringLiteral("Column")));
        node.SetAttributeValue(QStringLiteral("Field"), column.Field);
        node.SetAttributeValue(QStringLiteral("Caption"), column.Caption);
        node.SetAttributeValue(QStringLiteral("Width"), QString::number(column.Width));
        node.SetAttributeValue(QStringLiteral("Align"), ReportAlignmentName(column.Alignment));
    }
    // Left out when there is no group, which reads back as an empty group field.
    if (!GroupField.isEmpty())
        root.AppendChild(document.CreateElement(QStringLiteral("Group")))
            .SetAttributeValue(QStringLiteral("Field"), GroupField);
    // Written for "no" as well: a template without this element reads back with the footer on.
    root.AppendChild(document.CreateElement(QStringLiteral("Footer")))
        .SetAttributeValue(QStringLiteral("RowCount"),
                           RowCountFooter ? QStringLiteral("yes") : QStringLiteral("no"));
    return document.SaveToBytes();
}

TReportTemplate TReportTemplate::LoadFromFile(const QString& fileName, QString* version) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReportTemplate("Cannot read the report template \"" + fileName + "\". " + file.errorString());
    // The size is checked on the open file before readAll would take it into memory.
    if (QString reason;
        FileOverSizeLimit(file.size(), MaxFileBytes, QStringLiteral("report template"), reason))
        throw EReportTemplate("Cannot read the report template \"" + fileName + "\". " + reason);
    try {
        return FromXml(file.readAll(), version);
    } catch (const EReportTemplate& e) {
        // FromXml knows no file, so its message is repeated here behind the file's name.
        throw EReportTemplate("Cannot read the report template \"" + fileName + "\". " + e.Message());
    }
}

void TReportTemplate::SaveToFile(const QString& fileName) const {
    try {
        // A template folder that is missing (templates not installed) is made.
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        // The XML is complete before the writing starts, so a failure in building it leaves an
        // existing file as it was.
        WriteFileAtomically(fileName, ToXml());
    } catch (const std::exception& e) {
        throw EReportTemplate("Cannot write the report template \"" + fileName + "\". " +
                              ExceptionMessage(e));
    }
}

int TReportTemplate::IndexOfField(const QString& field) const {
    // The comparison is case-sensitive, and the search stops at the first match when several
    // columns show the same field.
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].Field == field)
            return i;
    return -1;
}

/*
 * Compares the width of table columns with the width their captions need and lists those that are
 * too narrow. Draw grids are measured by text width and margins, Qt headers by their own size
 * hint, and both give entries of the same form. CutCaptionsBelow collects them for the visible
 * tables under a widget and puts the table's name in front.
 */
#include "TableCaptions.h"

#include "definitions/XMLReferenceFieldView.h"
#include "views/FrameDrawGrid.h"
#include "views/GridViewItemObject.h"
#include "views/GridsOverride.h"
#include "views/ListViewItemObject.h"

#include <QHeaderView>

namespace {

QString CutEntry(int column, const QString& caption, int width, int needed) {
    return QStringLiteral("%1 '%2' %3 < %4").arg(column).arg(caption).arg(width).arg(needed);
}

// The caption the heading item draws over the column on the line.
QString HeadingCaption(TListViewItem& heading, int line, int column) {
    // With field sets the caption depends on the line as well as the column. A column without a
    // definition gives an empty caption, which CutCaptions passes over.
    if (heading.FieldSets()) {
        const TXMLReferenceFieldDef* definition = heading.ShownColumnDef(line, column);
        return definition ? definition->ColumnCaption() : QString();
    }
    return heading.GetColumnTitle(heading.GetFieldID(line, column), column);
}

// The grid item, else every heading row item.
QList<TListViewItem*> HeadingItems(const TFrame_DrawGrid& table) {
    // A grid item takes precedence; the rows are searched for headings only when there is none.
    if (TGridViewItem* item = table.GridItem())
        return {item};
    QList<TListViewItem*> headings;
    for (int i = 0; i < table.Rows().Count(); ++i)
        if (TListViewItem* item = table.Rows().Item(i); item && item->IsHeading())
            headings.append(item);
    return headings;
}

QString TableName(const QWidget& table) {
    const QWidget* parent = table.parentWidget();
    return (parent ? parent->objectName() + u'/' : QString()) + table.objectName() + QStringLiteral(": ");
}

} // namespace

QStringList CutCaptions(const TFrame_DrawGrid& table) {
    QStringList cut;
    const TDrawGrid* grid = table.DrawGrid();
    for (TListViewItem* heading : HeadingItems(table))
        for (int column = 0; column < grid->ColCount(); ++column) {
            const QString caption = HeadingCaption(*heading, table.FieldSetIndex(), column);
            // The margin counts on both sides: a text of 50 with a margin of 3 needs 56, so a
            // column of 56 passes and one of 55 is listed. With several heading rows a column can
            // be listed once for each.
            const int needed = grid->TextWidth(caption) + 2 * heading->TextMargin();
            if (!caption.isEmpty() && grid->ColWidth(column) < needed)
                cut.append(CutEntry(column, caption, grid->ColWidth(column), needed));
        }
    return cut;
}

QStringList CutCaptions(const QHeaderView& header) {
    QStringList cut;
    const QAbstractItemModel* model = header.model();
    // A header without a model has no captions to ask for and gives an empty list.
    for (int section = 0; model && section < header.count(); ++section) {
        // A hidden section has size 0 and would otherwise be reported as cut.
        if (header.isSectionHidden(section))
            continue;
        const QString caption = model->headerData(section, header.orientation()).toString();
        const int needed = header.sectionSizeHint(section);
        if (!caption.isEmpty() && header.sectionSize(section) < needed)
            cut.append(CutEntry(section, caption, header.sectionSize(section), needed));
    }
    return cut;
}

QStringList CutCaptionsBelow(const QWidget& widget) {
    QStringList cut;
    for (const TFrame_DrawGrid* table : widget.findChildren<TFrame_DrawGrid*>())
        if (table->isVisible())
            for (const QString& entry : CutCaptions(*table))
                cut.append(TableName(*table) + entry);
    // A header inside a view is named after that view, its parent, since that is the table a
    // reader looks for.
    for (const QHeaderView* header : widget.findChildren<QHeaderView*>())
        if (header->isVisible() && header->orientation() == Qt::Horizontal)
            for (const QString& entry : CutCaptions(*header))
                cut.append(TableName(header->parentWidget() ? *header->parentWidget()
                                                            : static_cast<const QWidget&>(*header)) +
                           entry);
    return cut;
}

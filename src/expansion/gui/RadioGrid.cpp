/*
 * Builds a grid of radio buttons under one parent widget and keeps each row to a single choice
 * itself instead of leaving that to Qt. A click checks a button, whose toggled signal reaches
 * Toggled; that clears the rest of the row through Select and reports the row with RowChosen.
 * Select blocks the buttons' signals, so a choice made by code is not reported. Rows count from 0
 * and columns from 1, which leaves column 0 free to mean no choice.
 */
#include "RadioGrid.h"

#include "views/ScreenScale.h"

#include <QLabel>
#include <QSignalBlocker>

// Without auto-exclusion a second click would uncheck the button; here it leaves the choice as it
// is.
void TGridRadioButton::nextCheckState() {
    if (!isChecked())
        setChecked(true);
}

TRadioGrid::TRadioGrid(QWidget* parent, const QString& prefix, const QStringList& rowTitles,
                       const QStringList& columns, const TLayout& layout)
    : QObject(parent) {
    // Positions stay unscaled until setGeometry. With the default layout columnLeft is 90, so
    // column 2 has its heading at 170 and its button at 190.
    const int columnLeft = layout.Left + layout.TitleWidth;
    for (int c = 0; c < columns.size(); ++c) {
        auto* heading = new QLabel(columns[c], parent);
        heading->setObjectName(prefix + QStringLiteral("_Heading") + QString::number(c + 1));
        heading->setGeometry(ScaleValue(columnLeft + c * layout.ColumnWidth), ScaleValue(layout.Top),
                             ScaleValue(layout.ColumnWidth), ScaleValue(17));
        FHeadings.append(heading);
    }
    QStringList titles = rowTitles;
    titles.append(QStringLiteral("ALL"));
    for (int r = 0; r < titles.size(); ++r) {
        const int top = layout.Top + 20 + r * layout.RowHeight;
        auto* title = new QLabel(titles[r], parent);
        title->setObjectName(prefix + QStringLiteral("_Title") + QString::number(r + 1));
        title->setGeometry(ScaleValue(layout.Left), ScaleValue(top), ScaleValue(layout.TitleWidth),
                           ScaleValue(17));
        FTitles.append(title);
        const QString rowName = r + 1 == titles.size() ? QStringLiteral("ALL") : QString::number(r + 1);
        QList<QRadioButton*> row;
        for (int c = 0; c < columns.size(); ++c) {
            auto* button = new TGridRadioButton(parent);
            // All rows share one parent, so Qt's own exclusion would allow one checked button in
            // the whole grid.
            button->setAutoExclusive(false);
            button->setObjectName(prefix + u'_' + rowName + u'_' + QString::number(c + 1));
            button->setGeometry(ScaleValue(columnLeft + c * layout.ColumnWidth + 20), ScaleValue(top),
                                ScaleValue(20), ScaleValue(17));
            connect(button, &QRadioButton::toggled, this,
                    [this, r, c](bool checked) { Toggled(r, c + 1, checked); });
            row.append(button);
        }
        FButtons.append(row);
        FBottom = top + layout.RowHeight;
    }
}

int TRadioGrid::Selected(int row) const {
    for (int c = 0; c < FButtons[row].size(); ++c)
        if (FButtons[row][c]->isChecked())
            return c + 1;
    return 0;
}

void TRadioGrid::Select(int row, int column) {
    for (int c = 0; c < FButtons[row].size(); ++c) {
        // Otherwise setChecked would re-enter Toggled and report a row that code had set.
        const QSignalBlocker blocker(FButtons[row][c]);
        FButtons[row][c]->setChecked(c + 1 == column);
    }
}

void TRadioGrid::Toggled(int row, int column, bool checked) {
    if (!checked)
        return;
    Select(row, column);
    if (row < RowCount()) {
        Q_EMIT RowChosen(row);
        return;
    }
    // RowChosen(r) goes out before the rows below r have changed, so a handler should look only at
    // its own row.
    for (int r = 0; r < RowCount(); ++r) {
        Select(r, column);
        Q_EMIT RowChosen(r);
    }
}

void TRadioGrid::SetColumnVisible(int column, bool visible) {
    FHeadings[column - 1]->setVisible(visible);
    for (const QList<QRadioButton*>& row : FButtons)
        row[column - 1]->setVisible(visible);
}

void TRadioGrid::SetEnabled(bool enabled) {
    for (const QList<QRadioButton*>& row : FButtons)
        for (QRadioButton* button : row)
            button->setEnabled(enabled);
}

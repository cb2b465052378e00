// Rows of radio buttons in columns, each row choosing at most one column and able to choose none.
#pragma once

#include <QList>
#include <QObject>
#include <QRadioButton>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

// A radio button that a click only checks; the grid unchecks it.
class TGridRadioButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override;
};

// Rows (each with its title) and columns (each with its heading) of radio buttons, the last row "ALL":
// choosing a column there chooses it in every other row and leaves the "ALL" row itself chosen. Buttons
// are named prefix + "_" + row (1.., "ALL") + "_" + column (1..).
class TRadioGrid : public QObject {
    Q_OBJECT
public:
    struct TLayout {
        int Left = 0;
        int Top = 0;
        int TitleWidth = 90;
        int ColumnWidth = 80;
        int RowHeight = 24;
    };

    TRadioGrid(QWidget* parent, const QString& prefix, const QStringList& rowTitles,
               const QStringList& columns, const TLayout& layout);

    // Rows without the "ALL" row.
    int RowCount() const { return int(FButtons.size()) - 1; }
    // The chosen column of a row (1..), 0 when none; the "ALL" row is RowCount().
    int Selected(int row) const;
    // Chooses the column of a row; 0 clears the row.
    void Select(int row, int column);
    void ClearAllRow() { Select(RowCount(), 0); }
    void SetColumnVisible(int column, bool visible);
    void SetEnabled(bool enabled);
    QRadioButton* Button(int row, int column) const { return FButtons[row][column - 1]; }
    QLabel* Title(int row) const { return FTitles[row]; }
    // The bottom edge of the last row.
    int Bottom() const { return FBottom; }

Q_SIGNALS:
    // The user chose a column in the row (the "ALL" row chooses in every row).
    void RowChosen(int row);

private:
    void Toggled(int row, int column, bool checked);

    QList<QList<QRadioButton*>> FButtons;
    QList<QLabel*> FHeadings;
    QList<QLabel*> FTitles;
    int FBottom = 0;
};

// The report designer: the dataset's fields, the template's title, page and columns edited, a preview
// of the report as designed, and the template saved to its file.
#pragma once

#include "ReportTemplate.h"
#include "views/Form.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TElidedLabel;
class TReport;

class TForm_ReportDesigner : public TForm {
    Q_OBJECT
public:
    static inline const QString UnknownFieldSuffix = QStringLiteral(" (unknown)");

    // Edits a copy of the report's template over the fields of the report's dataset (none without one).
    TForm_ReportDesigner(QObject* owner, TReport& report);

    const TReportTemplate& Template() const { return FTemplate; }
    bool Modified() const { return FModified; }
    // Whether the column names a field the dataset does not have.
    bool IsUnknownField(const QString& field) const;

    // Adds a column for the field chosen in the list.
    void AddColumn();
    void RemoveColumn();
    void MoveColumn(int delta);
    // The report over the dataset as designed, in the preview.
    void PreviewReport();
    // Writes the template file; without a file name asks for one. False when nothing was written.
    bool SaveTemplate();

    // Asks to save pending changes: false keeps the designer open.
    void reject() override;

    QListWidget* ListBox_Fields;
    QPushButton* BitBtn_AddColumn;
    QLineEdit* Edit_Title;
    QComboBox* ComboBox_Orientation;
    QComboBox* ComboBox_GroupField;
    QCheckBox* CheckBox_RowCount;
    QTableWidget* Grid_Columns;
    QPushButton* BitBtn_RemoveColumn;
    QPushButton* BitBtn_MoveUp;
    QPushButton* BitBtn_MoveDown;
    QGroupBox* GroupBox_Column;
    QLineEdit* Edit_Caption;
    QSpinBox* SpinEdit_Width;
    QComboBox* ComboBox_Alignment;
    TElidedLabel* Label_File;
    QPushButton* BitBtn_Preview;
    QPushButton* BitBtn_Save;
    QPushButton* BitBtn_Close;

private:
    void BuildControls();
    void ConnectControls();
    void RefreshAll();
    void RefreshColumns(int selected);
    void RefreshColumnEditors();
    void RefreshTitle();
    int SelectedColumn() const;
    void SetModified();
    // Applies an edit of the selected column.
    void EditColumn(const std::function<void(TReportColumn&)>& edit);

    TReport& FReport;
    TReportTemplate FTemplate;
    QStringList FFields;
    bool FHasDataSet = false;
    bool FModified = false;
    bool FUpdating = false;
};

/*
 * Lets the user edit a report's template in a dialog and see the result in a preview. The work is
 * done on FTemplate, which starts from the report's template and goes back to the report only in
 * SaveTemplate. Each edit changes FTemplate first, then marks it modified, then brings the grid
 * and title into line with it. Filling the controls raises the same change signals as the user
 * does, so the refresh methods set FUpdating and the edit handlers ignore signals while it is set.
 */
#include "FormReportDesigner.h"

#include "FRXReports.h"
#include "FormReportPreview.h"
#include "ReportComponent.h"
#include "foundation/ExceptionGuard.h"
#include "platform/UiServices.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"
#include "views/ScreenScale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <memory>

namespace {

// Always entry 0 of the group list. Choosing it stores an empty GroupField, so this text does not
// get into the template.
const QString kDesignerNoGroup = QStringLiteral("(none)");
const QColor kDesignerUnknownColour(0xC0, 0x00, 0x00);

// The heading a new column of the field gets: the field path's last part.
QString DesignerCaptionOf(const QString& field) {
    // A path "Unit/Input/Name" gives "Name"; a field without a slash is returned whole.
    return field.section(QLatin1Char('/'), -1);
}

// The flags leave out ItemIsEditable, so a cell can be selected but not typed into.
QTableWidgetItem* DesignerCell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

// The order matters: the controls must exist before they are connected, and RefreshAll fills them
// last, when the handlers are already live and FUpdating has to hold them back.
TForm_ReportDesigner::TForm_ReportDesigner(QObject* owner, TReport& report)
    : TForm(owner), FReport(report), FTemplate(report.Template()) {
    setObjectName(QStringLiteral("Form_ReportDesigner"));
    // The flag keeps a report without data apart from one whose data has no fields. Only with a
    // data set can a column's field be called unknown.
    if (TReportUserDataSet* dataSet = report.DataSet()) {
        FHasDataSet = true;
        FFields = dataSet->Fields();
    }
    BuildControls();
    ConnectControls();
    SetClientSize(ScaleValue(880), ScaleValue(548));
    RefreshAll();
}

void TForm_ReportDesigner::BuildControls() {
    MakeLabel(this, QStringLiteral("Label_Fields"), QStringLiteral("Fields"), 8, 10);
    ListBox_Fields = MakeControl<QListWidget>(this, QStringLiteral("ListBox_Fields"), {8, 28, 200, 440});
    BitBtn_AddColumn = MakeReportButton(this, QStringLiteral("BitBtn_AddColumn"),
                                        QStringLiteral("Add Column"), {8, 474, 200, 25});

    MakeLabel(this, QStringLiteral("Label_Title"), QStringLiteral("Title"), 220, 12);
    Edit_Title = MakeControl<QLineEdit>(this, QStringLiteral("Edit_Title"), {300, 8, 570, 22});
    MakeLabel(this, QStringLiteral("Label_Orientation"), QStringLiteral("Orientation"), 220, 42);
    ComboBox_Orientation =
        MakeControl<QComboBox>(this, QStringLiteral("ComboBox_Orientation"), {300, 38, 130, 22});
    // The handler reads index 1 as landscape and any other index as portrait, so the order of
    // these two entries counts.
    ComboBox_Orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    MakeLabel(this, QStringLiteral("Label_GroupField"), QStringLiteral("Group by"), 446, 42);
    ComboBox_GroupField =
        MakeControl<QComboBox>(this, QStringLiteral("ComboBox_GroupField"), {506, 38, 200, 22});
    CheckBox_RowCount = MakeCheckBox(this, QStringLiteral("CheckBox_RowCount"),
                                     QStringLiteral("Row count footer"), {722, 40, 148, 20});

    MakeLabel(this, QStringLiteral("Label_Columns"), QStringLiteral("Columns"), 220, 72);
    Grid_Columns = MakeControl<QTableWidget>(this, QStringLiteral("Grid_Columns"), {220, 90, 650, 250});
    Grid_Columns->setColumnCount(4);
    Grid_Columns->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Caption"),
                                             QStringLiteral("Width (mm)"), QStringLiteral("Alignment")});
    Grid_Columns->setSelectionBehavior(QAbstractItemView::SelectRows);
    // SelectedColumn takes the row of the first selected cell, which is enough only because one
    // row at most can be selected.
    Grid_Columns->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid only displays. Changes go through the editors in the group box below, so EditColumn
    // is the one place that alters an existing column's values.
    Grid_Columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Columns->verticalHeader()->setVisible(false);
    Grid_Columns->horizontalHeader()->setStretchLastSection(true);
    Grid_Columns->setColumnWidth(0, ScaleValue(220));
    Grid_Columns->setColumnWidth(1, ScaleValue(200));
    Grid_Columns->setColumnWidth(2, ScaleValue(90));
    BitBtn_RemoveColumn = MakeReportButton(this, QStringLiteral("BitBtn_RemoveColumn"),
                                           QStringLiteral("Remove"), {220, 346, 80, 25});
    BitBtn_MoveUp = MakeReportButton(this, QStringLiteral("BitBtn_MoveUp"), QStringLiteral("Move Up"),
                                     {305, 346, 80, 25});
    BitBtn_MoveDown = MakeReportButton(this, QStringLiteral("BitBtn_MoveDown"), QStringLiteral("Move Down"),
                                       {390, 346, 85, 25});

    GroupBox_Column = MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_Column"), {220, 384, 650, 64});
    GroupBox_Column->setTitle(QStringLiteral("Selected Column"));
    MakeLabel(GroupBox_Column, QStringLiteral("Label_Caption"), QStringLiteral("Caption"), 12, 28);
    Edit_Caption = MakeControl<QLineEdit>(GroupBox_Column, QStringLiteral("Edit_Caption"), {70, 24, 220, 22});
    MakeLabel(GroupBox_Column, QStringLiteral("Label_Width"), QStringLiteral("Width (mm)"), 306, 28);
    SpinEdit_Width =
        MakeControl<QSpinBox>(GroupBox_Column, QStringLiteral("SpinEdit_Width"), {380, 24, 70, 22});
    // The spin box clamps to this range, so a width entered here reaches the template within
    // MinWidth and MaxWidth.
    SpinEdit_Width->setRange(TReportColumn::MinWidth, TReportColumn::MaxWidth);
    MakeLabel(GroupBox_Column, QStringLiteral("Label_Alignment"), QStringLiteral("Alignment"), 466, 28);
    ComboBox_Alignment =
        MakeControl<QComboBox>(GroupBox_Column, QStringLiteral("ComboBox_Alignment"), {530, 24, 105, 22});
    // The index is cast to TReportAlignment and back, so these entries must stay in the order of
    // the enum's values.
    ComboBox_Alignment->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});

    Label_File = MakeControl<TElidedLabel>(this, QStringLiteral("Label_File"), {8, 514, 520, 20});
    BitBtn_Preview = MakeReportButton(this, QStringLiteral("BitBtn_Preview"), QStringLiteral("Preview"),
                                      {620, 510, 80, 25});
    BitBtn_Save =
        MakeReportButton(this, QStringLiteral("BitBtn_Save"), QStringLiteral("Save"), {705, 510, 80, 25});
    BitBtn_Close =
        MakeReportButton(this, QStringLiteral("BitBtn_Close"), QStringLiteral("Close"), {790, 510, 80, 25});
    BitBtn_Close->setDefault(true);
    SetCancelButton(BitBtn_Close);
}

void TForm_ReportDesigner::ConnectControls() {
    connect(BitBtn_AddColumn, &QPushButton::clicked, this, Guarded([this] { AddColumn(); }));
    connect(ListBox_Fields, &QListWidget::itemDoubleClicked, this, Guarded([this] { AddColumn(); }));
    connect(BitBtn_RemoveColumn, &QPushButton::clicked, this, Guarded([this] { RemoveColumn(); }));
    connect(BitBtn_MoveUp, &QPushButton::clicked, this, Guarded([this] { MoveColumn(-1); }));
    connect(BitBtn_MoveDown, &QPushButton::clicked, this, Guarded([this] { MoveColumn(1); }));
    connect(BitBtn_Preview, &QPushButton::clicked, this, Guarded([this] { PreviewReport(); }));
    connect(BitBtn_Save, &QPushButton::clicked, this, Guarded([this] { SaveTemplate(); }));
    // Not wrapped like the other buttons: reject() puts its own save through GuardedCall.
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { reject(); });
    connect(Grid_Columns, &QTableWidget::itemSelectionChanged, this, [this] { RefreshColumnEditors(); });
    // textChanged also fires for setText, unlike textEdited, so without the FUpdating test filling
    // the form would mark the template as modified.
    connect(Edit_Title, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (FUpdating)
            return;
        FTemplate.Title = text;
        SetModified();
    });
    connect(ComboBox_Orientation, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (FUpdating)
            return;
        FTemplate.Orientation = index == 1 ? TReportOrientation::Landscape : TReportOrientation::Portrait;
        SetModified();
    });
    connect(ComboBox_GroupField, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (FUpdating)
            return;
        // Index 0 is the "(none)" entry and -1 means no current entry; both are stored as an empty
        // field, meaning no grouping.
        FTemplate.GroupField = index <= 0 ? QString() : ComboBox_GroupField->itemText(index);
        SetModified();
    });
    connect(CheckBox_RowCount, &QCheckBox::toggled, this, [this](bool checked) {
        if (FUpdating)
            return;
        FTemplate.RowCountFooter = checked;
        SetModified();
    });
    connect(Edit_Caption, &QLineEdit::textChanged, this, [this](const QString& text) {
        EditColumn([&](TReportColumn& column) { column.Caption = text; });
    });
    connect(SpinEdit_Width, &QSpinBox::valueChanged, this,
            [this](int width) { EditColumn([&](TReportColumn& column) { column.Width = width; }); });
    connect(ComboBox_Alignment, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Without a current entry the index is -1; it is raised to 0 so that the cast yields the
        // enum value of the first entry.
        EditColumn([&](TReportColumn& column) { column.Alignment = TReportAlignment(std::max(0, index)); });
    });
}

// The comparison is exact and case-sensitive. Without a data set there is nothing to check
// against, so no field is reported as unknown.
bool TForm_ReportDesigner::IsUnknownField(const QString& field) const {
    return FHasDataSet && !FFields.contains(field);
}

void TForm_ReportDesigner::RefreshAll() {
    FUpdating = true;
    ListBox_Fields->clear();
    ListBox_Fields->addItems(FFields);
    Edit_Title->setText(FTemplate.Title);
    ComboBox_Orientation->setCurrentIndex(FTemplate.Orientation == TReportOrientation::Landscape ? 1 : 0);
    ComboBox_GroupField->clear();
    ComboBox_GroupField->addItem(kDesignerNoGroup);
    ComboBox_GroupField->addItems(FFields);
    // A group field the data does not have gets its own entry, so that findText below finds it and
    // the list shows what the template really holds.
    if (!FTemplate.GroupField.isEmpty() && !FFields.contains(FTemplate.GroupField))
        ComboBox_GroupField->addItem(FTemplate.GroupField);
    ComboBox_GroupField->setCurrentIndex(
        FTemplate.GroupField.isEmpty() ? 0 : ComboBox_GroupField->findText(FTemplate.GroupField));
    CheckBox_RowCount->setChecked(FTemplate.RowCountFooter);
    FUpdating = false;
    // Called after the flag is cleared because RefreshColumns sets and clears FUpdating itself.
    // The first column is selected, or -1 passes for none.
    RefreshColumns(FTemplate.Columns.isEmpty() ? -1 : 0);
    RefreshTitle();
}

// Rebuilds the grid from the template, one row per column in the same order, so a row number is
// also an index into FTemplate.Columns. A selected value outside the rows, such as -1, clears the
// selection.
void TForm_ReportDesigner::RefreshColumns(int selected) {
    FUpdating = true;
    Grid_Columns->setRowCount(int(FTemplate.Columns.size()));
    for (int row = 0; row < FTemplate.Columns.size(); ++row) {
        const TReportColumn& column = FTemplate.Columns[row];
        QTableWidgetItem* field = DesignerCell(column.Field);
        if (IsUnknownField(column.Field)) {
            // The suffix is added to the cell only; column.Field keeps the plain name, so it is
            // not saved with the template.
            field->setText(column.Field + UnknownFieldSuffix);
            field->setForeground(kDesignerUnknownColour);
            field->setToolTip("The data has no field \"" + column.Field + "\"");
        }
        // The table takes ownership of the new item and deletes the one it replaces, so no pointer
        // to a cell may be kept across a refresh.
        Grid_Columns->setItem(row, 0, field);
        Grid_Columns->setItem(row, 1, DesignerCell(column.Caption));
        Grid_Columns->setItem(row, 2, DesignerCell(QString::number(column.Width)));
        Grid_Columns->setItem(row, 3, DesignerCell(ReportAlignmentName(column.Alignment)));
    }
    FUpdating = false;
    if (selected >= 0 && selected < Grid_Columns->rowCount())
        Grid_Columns->selectRow(selected);
    else
        Grid_Columns->clearSelection();
    // Selecting a row that is already selected raises no signal. After row 1 of four is removed,
    // row 1 is selected again but shows another column, so the editors are refreshed directly.
    RefreshColumnEditors();
}

int TForm_ReportDesigner::SelectedColumn() const {
    const QList<QTableWidgetItem*> items = Grid_Columns->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

void TForm_ReportDesigner::RefreshColumnEditors() {
    const int index = SelectedColumn();
    // The grid lags behind the template between a change and its refresh, so the row is checked
    // against the template before it is used as an index.
    const bool selected = index >= 0 && index < FTemplate.Columns.size();
    FUpdating = true;
    GroupBox_Column->setEnabled(selected);
    BitBtn_RemoveColumn->setEnabled(selected);
    // With three columns, index 0 disables Move Up and index 2 disables Move Down, since 2 + 1 is
    // not below 3.
    BitBtn_MoveUp->setEnabled(selected && index > 0);
    BitBtn_MoveDown->setEnabled(selected && index + 1 < FTemplate.Columns.size());
    // Without a selection a default column fills the disabled editors, so they do not go on
    // showing the values of the former one.
    const TReportColumn column = selected ? FTemplate.Columns[index] : TReportColumn{};
    Edit_Caption->setText(column.Caption);
    SpinEdit_Width->setValue(column.Width);
    ComboBox_Alignment->setCurrentIndex(int(column.Alignment));
    FUpdating = false;
}

void TForm_ReportDesigner::RefreshTitle() {
    const QString file = FReport.FileName();
    // A modified template in file list.fr3 gives "Report Designer - list.fr3 *"; the label below
    // shows the file name as the report holds it.
    setWindowTitle(QStringLiteral("Report Designer") +
                   (file.isEmpty() ? QString() : QStringLiteral(" - ") + QFileInfo(file).fileName()) +
                   (FModified ? QStringLiteral(" *") : QString()));
    Label_File->SetText(file.isEmpty() ? QStringLiteral("Template: not saved yet")
                                       : QStringLiteral("Template: ") + file);
}

void TForm_ReportDesigner::SetModified() {
    if (FUpdating)
        return;
    FModified = true;
    RefreshTitle();
}

// Applies one editor's change to the selected column. It does nothing during a refresh or without
// a selection, so callers need no checks of their own.
void TForm_ReportDesigner::EditColumn(const std::function<void(TReportColumn&)>& edit) {
    const int index = SelectedColumn();
    if (FUpdating || index < 0 || index >= FTemplate.Columns.size())
        return;
    edit(FTemplate.Columns[index]);
    SetModified();
    const TReportColumn& column = FTemplate.Columns[index];
    // Only the three editable cells are updated. RefreshColumns would also set the text of the
    // caption editor while the user is typing in it.
    Grid_Columns->item(index, 1)->setText(column.Caption);
    Grid_Columns->item(index, 2)->setText(QString::number(column.Width));
    Grid_Columns->item(index, 3)->setText(ReportAlignmentName(column.Alignment));
}

void TForm_ReportDesigner::AddColumn() {
    const QListWidgetItem* item = ListBox_Fields->currentItem();
    if (!item)
        return;
    // The same field may be added more than once; no check is made for duplicates.
    FTemplate.Columns.append(
        {item->text(), DesignerCaptionOf(item->text()), TReportColumn::DefaultWidth, TReportAlignment::Left});
    SetModified();
    RefreshColumns(int(FTemplate.Columns.size()) - 1);
}

void TForm_ReportDesigner::RemoveColumn() {
    const int index = SelectedColumn();
    if (index < 0 || index >= FTemplate.Columns.size())
        return;
    FTemplate.Columns.removeAt(index);
    SetModified();
    // The selection stays at the same place, or moves to the new last row. Removing index 2 of
    // three gives min(2, 1) = 1; removing the only column gives -1, which clears the selection.
    RefreshColumns(std::min(index, int(FTemplate.Columns.size()) - 1));
}

void TForm_ReportDesigner::MoveColumn(int delta) {
    const int index = SelectedColumn();
    const int target = index + delta;
    // The index needs its own test: without a selection it is -1, and moving down would give
    // target 0, which passes the other two.
    if (index < 0 || target < 0 || target >= FTemplate.Columns.size())
        return;
    FTemplate.Columns.swapItemsAt(index, target);
    SetModified();
    // Selects the target row, so the selection follows the moved column and repeated clicks carry
    // it further.
    RefreshColumns(target);
}

void TForm_ReportDesigner::PreviewReport() {
    // Prepared from FTemplate and not from the report's template, so the preview includes edits
    // that are not saved yet.
    const auto preview =
        std::make_unique<TForm_ReportPreview>(this, TPreparedReport(FTemplate, FReport.DataSet()));
    preview->ShowModal();
}

// Returns false when the user cancels the file dialog, which is shown only while the report has no
// file name.
bool TForm_ReportDesigner::SaveTemplate() {
    QString fileName = FReport.FileName();
    if (fileName.isEmpty()) {
        const TFileDialogRequest request{QStringLiteral("Save Report Template"),
                                         QStringLiteral("Report Templates|*.fr3|All Files|*.*"),
                                         1,
                                         QString(),
                                         QString(),
                                         QStringLiteral(".fr3"),
                                         false,
                                         true};
        if (!TUiServices::Instance().SaveFileDialog(request, fileName))
            return false;
    }
    fileName = ReportTemplates::SavePath(fileName);
    // The target folder may not exist yet; mkpath creates it along with its missing parents before
    // the file is written.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    FTemplate.SaveToFile(fileName);
    // The report takes the name and the template only after SaveToFile has returned. If that
    // throws, the report keeps its old state and the modified mark stays.
    FReport.SetFileName(fileName);
    FReport.SetTemplate(FTemplate);
    FModified = false;
    RefreshTitle();
    return true;
}

// Closing with unsaved changes asks first: Yes saves and closes, No closes without passing the
// edits to the report, Cancel keeps the designer open.
void TForm_ReportDesigner::reject() {
    if (FModified) {
        const int answer = TUiServices::Instance().MessageBox(
            TMsgDlgType::Confirmation, QStringLiteral("Save the changes to the report template?"),
            mbYes | mbNo | mbCancel, mrYes);
        if (answer == mrCancel)
            return;
        // Two results count here: that of GuardedCall, and saved, which stays false when the file
        // dialog is cancelled. Either one being false keeps the designer and its edits open.
        bool saved = false;
        if (answer == mrYes && !GuardedCall([&] { saved = SaveTemplate(); }))
            return;
        if (answer == mrYes && !saved)
            return;
    }
    TForm::reject();
}

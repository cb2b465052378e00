/*
 * Lays out a draw grid with an Edit button and a popup menu, and lets the user open the edit form
 * of the current row. Create builds the controls once and hands the grid frame to the base class,
 * which routes the grid's double click, key and mouse events back to the handlers here. BuildRows
 * then fills the grid from the object array, below a heading row. The button, the menu item, F2
 * and a double click on a data cell lead to the same Edit.
 */
#include "FrameViewParameterListEdit.h"

#include "AlignControls.h"
#include "FrameDrawGrid.h"
#include "GridsOverride.h"
#include "foundation/ExceptionGuard.h"
#include "platform/UiServices.h"
#include "project/UnitObject.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewParamterListEdit, TFrame_ViewTableBase)

TFrame_ViewParamterListEdit::TFrame_ViewParamterListEdit() = default;

void TFrame_ViewParamterListEdit::Create(QObject* owner) {
    TFrame_ViewTableBase::Create(owner);
    // The grid frame doubles as the built flag, so a second Create adds no second set of controls.
    if (!FFrameTable)
        BuildControls();
}

void TFrame_ViewParamterListEdit::BuildControls() {
    resize(480, 320);
    FPanelHeading = new QFrame(this);
    FPanelHeading->setObjectName(QStringLiteral("Panel_Heading"));
    FPanelHeading->setGeometry(0, 0, 480, 30);
    FPanelHeading->hide();
    FLabelCaption = new QLabel(FPanelHeading);
    FLabelCaption->setObjectName(QStringLiteral("Label_Caption"));
    FLabelCaption->setGeometry(8, 4, 460, 22);

    FPanelControl = new QFrame(this);
    FPanelControl->setObjectName(QStringLiteral("Panel_Control"));
    FPanelControl->setGeometry(0, 0, 480, 33);
    auto* edit = new QPushButton(QStringLiteral("&Edit"), FPanelControl);
    edit->setObjectName(QStringLiteral("BitBtn_Edit"));
    edit->setGeometry(8, 4, 75, 25);
    connect(edit, &QPushButton::clicked, this, [this] { GuardedCall([this] { Edit(); }); });
    SetAlign(FPanelControl, TAlign::alTop);

    FPanelTable = new QFrame(this);
    FPanelTable->setObjectName(QStringLiteral("Panel_Table"));
    auto* groupBox = new QGroupBox(FPanelTable);
    groupBox->setObjectName(QStringLiteral("GroupBox_Table"));
    auto* groupTop = new QFrame(groupBox);
    groupTop->setObjectName(QStringLiteral("Panel_GroupBoxTableTop"));
    groupTop->setGeometry(2, 15, 476, 4);
    SetAlign(groupTop, TAlign::alTop);
    FFrameTable = TFrame_Base::MakeFrame<TFrame_DrawGrid>(this, groupBox);
    FFrameTable->setObjectName(QStringLiteral("Frame_Table"));
    SetAlign(FFrameTable, TAlign::alClient);
    SetAlign(groupBox, TAlign::alClient);
    SetAlign(FPanelTable, TAlign::alClient);
    // Besides routing the events this stores the frame in the base class. Without it
    // AutoSizeColumnsIfRows, PopupAtSelection and PopupAtMouse would return without doing
    // anything.
    AttachDrawGridEvents(FFrameTable);

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("PopupMenu_DrawGrid"));
    QAction* pumEdit = FPopupMenu->addAction(QStringLiteral("&Edit"));
    pumEdit->setObjectName(QStringLiteral("pum_Edit"));
    connect(pumEdit, &QAction::triggered, this, [this] { GuardedCall([this] { Edit(); }); });
}

void TFrame_ViewParamterListEdit::SetDefaultAlign() {
    SetAlign(this, TAlign::alClient);
}

void TFrame_ViewParamterListEdit::BuildRows() {
    // The heading goes in first because the data rows are appended after it; the columns are
    // fitted last, once the rows are there to measure.
    BuildHeading();
    AddObjectArrayRows(FFrameTable);
    AutoSizeColumnsIfRows();
}

void TFrame_ViewParamterListEdit::BuildHeading() {
    BuildHeadingRow(FFrameTable);
}

void TFrame_ViewParamterListEdit::ShowHeading(bool show) {
    if (!show) {
        FPanelHeading->hide();
        return;
    }
    FPanelHeading->setFrameShape(QFrame::NoFrame);
    // The label is emptied, so a shown heading is a blank strip above the table.
    FLabelCaption->clear();
    FPanelHeading->show();
    SetAlign(FPanelHeading, TAlign::alTop);
    FPanelHeading->lower();
    AlignChildControls(this);
}

TObject* TFrame_ViewParamterListEdit::GetUnit() const {
    return AsUnit(Obj());
}

void TFrame_ViewParamterListEdit::Edit() {
    TListViewItem* row = FFrameTable->CurrentRowItem();
    // With no current row the test stops before a form is opened. The grid is redrawn only when
    // the form returns mrOk.
    if (row && row->ShowEditForm(this, {}) == mrOk)
        FFrameTable->Invalidate();
}

void TFrame_ViewParamterListEdit::Frame_TableDrawGridDblClick() {
    if (FFrameTable->IsDataCellUnderMouse())
        Edit();
    else if (FFrameTable->IsHeadingRowUnderMouse())
        FFrameTable->AutoSizeColumnUnderMouse();
}

void TFrame_ViewParamterListEdit::Frame_TableDrawGridKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Space || key == Qt::Key_Menu)
        PopupAtSelection(FPopupMenu);
    else if (key == Qt::Key_F2)
        Edit();
}

void TFrame_ViewParamterListEdit::Frame_TableDrawGridMouseDown(Qt::MouseButton button,
                                                               Qt::KeyboardModifiers shift, int x, int y) {
    FFrameTable->DrawGridMouseDown(button, shift, x, y);
    // The menu opens only if the row under the mouse is also the grid's current row, because Edit
    // works on the current row and not on the clicked one.
    if (button == Qt::RightButton && FFrameTable->IsDataCellUnderMouse() &&
        FFrameTable->MouseRow() == FFrameTable->DrawGrid()->Row())
        PopupAtMouse(FPopupMenu);
}

/*
 * Fills a table with a heading and a row per I/O point, with one frame class for each kind of
 * point. CreateForObjects sets the captions, builds the table, sizes the columns and then starts
 * watching the objects. BuildTable calls the virtual SetupColumns, where a kind supplies its
 * column count and heading, before it adds the points. A later notification only repaints and
 * marks the frame out of date; DeferredUpdate does the sizing and clears that mark. The analogue
 * frames add a combo box that picks which line of text the rows show.
 */
#include "FrameViewIOsBase.h"

#include "ListViewIO.h"
#include "definitions/ClassListRegisterer.h"
#include "foundation/AppStrings.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/IniUnit.h"
#include "foundation/ViewRegisterObject.h"
#include "project/IOsObject.h"
#include "views/AlignControls.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewIOsBase, TFrame_ViewParamterListEdit)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewDigitalInputs, TFrame_ViewIOsBase)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewDigitalOutputs, TFrame_ViewIOsBase)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewPulsedOutputs, TFrame_ViewIOsBase)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewAnalogue, TFrame_ViewIOsBase)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewAnalogueInputs, TFrame_ViewAnalogue)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewAnalogueOutputs, TFrame_ViewAnalogue)

namespace {

// T selects the row class of the kind. The caller owns the heading until InsertKindHeading
// releases it to the grid.
template <class T> std::unique_ptr<TListViewItem> IOsBaseHeading(QObject* owner, TObject* list) {
    return TListViewItem::BuildWithIndex<T>(owner, nullptr, 0, list);
}

} // namespace

// ---- TFrame_ViewIOsBase ----

void TFrame_ViewIOsBase::CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object) {
    TFrame_ViewParamterListEdit::CreateForObjects(parent, objects, object);
    // Set before RegisterViewedObject, since the notifications that start there rely on this
    // handler to bring the frame up to date.
    SetOnDeferredUpdate([this](QObject*) { DeferredUpdate(); });
    SetCaptions();
    BuildTable();
    AutoSizeColumnsIfRows();
    RegisterViewedObject();
}

TIOs* TFrame_ViewIOsBase::IOs() const {
    // Null when the viewed object is not an I/O list.
    return dynamic_cast<TIOs*>(Obj());
}

// Found by object name, so renaming the box breaks the lookup. The callers test for null and then
// leave out the caption or alignment.
QGroupBox* TFrame_ViewIOsBase::GroupBoxTable() const {
    return findChild<QGroupBox*>(QStringLiteral("GroupBox_Table"));
}

void TFrame_ViewIOsBase::SetCaptions() {
    TFrame_ViewParamterListEdit::SetCaptions();
    if (QGroupBox* groupBox = GroupBoxTable())
        groupBox->setTitle(TableCaption());
}

void TFrame_ViewIOsBase::SetupColumns(TFrame_DrawGrid*) {}

void TFrame_ViewIOsBase::InsertKindHeading(TFrame_DrawGrid* grid, int columns,
                                           std::unique_ptr<TListViewItem> heading) {
    // The counts come before the fixed row and column, so the grid already has an ordinary row
    // below the heading when that one is fixed. BuildTable corrects the row count at its end.
    grid->SetColCount(columns);
    grid->SetRowCount(2);
    grid->InsertRowItem(heading.release(), 0);
    grid->DrawGrid()->SetFixedRows(1);
    grid->DrawGrid()->SetFixedCols(1);
}

void TFrame_ViewIOsBase::BuildTable() {
    TFrame_DrawGrid* grid = FrameTable();
    SetupColumns(grid);
    const TObjectArray& points = Objects();
    // Objects that are not I/O points get no row, but i still counts them: with a point, another
    // object and a point, the items get indexes 0 and 2.
    for (int i = 0; i < points.size(); ++i)
        if (TIO* point = AsIO(points[i]))
            grid->InsertRowItem(AsListViewItem(point->CreateIOListItem(this, i)), -1);
    // Runs after all rows are in and starts at the heading, so headings and points show the same
    // line. An analogue SetupColumns has set that index by now.
    for (int i = 0; i < grid->Rows().Count(); ++i)
        grid->Rows().Item(i)->SetLine(grid->FieldSetIndex());
    grid->UpdateRowCount();
}

void TFrame_ViewIOsBase::RegisterViewedObject() {
    TFrame_ViewParamterListEdit::RegisterViewedObject();
    // The base call does not replace this loop: each point is watched as well, so a change to a
    // single point repaints its table.
    for (TObject* point : Objects())
        if (TObjectBasic* object = AsObjectBasic(point))
            RegistrationManager().Watch(object);
}

// No row is added or removed here. Sizing is left to DeferredUpdate, so several changes before the
// next idle tick cost one sizing.
void TFrame_ViewIOsBase::ViewNotify(const TViewNotification&) {
    FrameTable()->Invalidate();
    SetUpToDate(false);
}

void TFrame_ViewIOsBase::DeferredUpdate() {
    if (AutoSizeOnChange())
        AutoSizeColumns();
    // Set even when no sizing was wanted; otherwise the frame would stay out of date.
    SetUpToDate(true);
}

void TFrame_ViewIOsBase::Frame_TableDrawGridKeyDown(int& key, Qt::KeyboardModifiers shift) {
    // Qt reports the main key as Key_Return and the keypad key as Key_Enter, so both are tested.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Edit();
    else
        TFrame_ViewParamterListEdit::Frame_TableDrawGridKeyDown(key, shift);
}

// ---- the digital and pulsed kinds ----

void TFrame_ViewDigitalInputs::SetupColumns(TFrame_DrawGrid* grid) {
    InsertKindHeading(grid, 4, IOsBaseHeading<TListViewDigitalInput>(this, Obj()));
}

QString TFrame_ViewDigitalInputs::TableCaption() const {
    return AppStrings().IOGroups.DigitalInputs;
}

void TFrame_ViewDigitalOutputs::SetupColumns(TFrame_DrawGrid* grid) {
    InsertKindHeading(grid, 5, IOsBaseHeading<TListViewDigitalOutput>(this, Obj()));
}

QString TFrame_ViewDigitalOutputs::TableCaption() const {
    return AppStrings().IOGroups.DigitalOutputs;
}

void TFrame_ViewPulsedOutputs::SetupColumns(TFrame_DrawGrid* grid) {
    InsertKindHeading(grid, 4, IOsBaseHeading<TListViewPulsedOutput>(this, Obj()));
}

QString TFrame_ViewPulsedOutputs::TableCaption() const {
    return AppStrings().IOGroups.PulsedOutputs;
}

// ---- the analogue kinds ----

void TFrame_ViewAnalogue::Create(QObject* owner) {
    TFrame_ViewIOsBase::Create(owner);
    // The combo box doubles as the mark that the controls exist; a second call must not add
    // another pair or connect the handler twice.
    if (ComboBox_DisplayFormat)
        return;
    auto* top = findChild<QFrame*>(QStringLiteral("Panel_GroupBoxTableTop"));
    top->resize(top->width(), 30);
    Label_Scaling = new QLabel(QStringLiteral("Scaling"), top);
    Label_Scaling->setObjectName(QStringLiteral("Label_Scaling"));
    Label_Scaling->setGeometry(8, 7, 50, 16);
    ComboBox_DisplayFormat = new QComboBox(top);
    ComboBox_DisplayFormat->setObjectName(QStringLiteral("ComboBox_DisplayFormat"));
    ComboBox_DisplayFormat->setGeometry(62, 3, 170, 23);
    ComboBox_DisplayFormat->addItems({QStringLiteral("Low and High Values"),
                                      QStringLiteral("Offset and Multiplier"),
                                      QStringLiteral("Register Values")});
    // Selected before the connect, so the change handler does not run while the table is still
    // unbuilt.
    ComboBox_DisplayFormat->setCurrentIndex(RegisterValuesLine);
    connect(ComboBox_DisplayFormat, &QComboBox::currentIndexChanged, this,
            [this] { GuardedCall([this] { ComboBox_DisplayFormatChange(); }); });
    // The top panel's height has just been set to 30, so the controls in the group box are aligned
    // again.
    if (QGroupBox* groupBox = GroupBoxTable())
        AlignChildControls(groupBox);
}

void TFrame_ViewAnalogue::SetupColumns(TFrame_DrawGrid* grid) {
    // Matches the combo box's starting item. Overrides call this first, or BuildTable would give
    // the rows a line other than the one selected.
    grid->SetFieldSetIndex(RegisterValuesLine);
}

void TFrame_ViewAnalogue::ComboBox_DisplayFormatChange() {
    const int line = ComboBox_DisplayFormat->currentIndex();
    // Qt gives -1 when nothing is selected; the rows then keep their line.
    if (line < 0)
        return;
    TFrame_DrawGrid* grid = FrameTable();
    for (int i = 0; i < grid->Rows().Count(); ++i)
        grid->Rows().Item(i)->SetLine(line);
    // Stored in the grid as well as in the rows, since BuildTable takes the line for new rows from
    // there.
    grid->SetFieldSetIndex(line);
    AutoSizeColumns();
}

void TFrame_ViewAnalogueInputs::SetupColumns(TFrame_DrawGrid* grid) {
    TFrame_ViewAnalogue::SetupColumns(grid);
    InsertKindHeading(grid, 12, IOsBaseHeading<TListViewAnalogueInput>(this, Obj()));
}

QString TFrame_ViewAnalogueInputs::TableCaption() const {
    return AppStrings().IOGroups.AnalogueInputs;
}

void TFrame_ViewAnalogueOutputs::SetupColumns(TFrame_DrawGrid* grid) {
    TFrame_ViewAnalogue::SetupColumns(grid);
    TTessoraINI* settings = TessoraINI();
    // Read once per setup and kept, so ShowsScaling() describes the columns as built even if the
    // setting changes later. Without settings the table has 5 columns, with scaling on it has 9.
    FShowsScaling = settings && settings->GetDisplayAOTScaling();
    InsertKindHeading(grid, FShowsScaling ? 9 : 5, IOsBaseHeading<TListViewAnalogueOutput>(this, Obj()));
}

QString TFrame_ViewAnalogueOutputs::TableCaption() const {
    return AppStrings().IOGroups.AnalogueOutputs;
}

// ---- registration ----

void RegisterIOListViewClasses() {
    // Each kind needs two entries, its frame and its row data class. The shared bases
    // TFrame_ViewIOsBase and TFrame_ViewAnalogue are not registered.
    for (const TClassRef* classRef :
         {&TFrame_ViewDigitalInputs::ClassRef(), &TFrame_ViewDigitalOutputs::ClassRef(),
          &TFrame_ViewPulsedOutputs::ClassRef(), &TFrame_ViewAnalogueInputs::ClassRef(),
          &TFrame_ViewAnalogueOutputs::ClassRef(), &TListViewDigitalInputData::ClassRef(),
          &TListViewDigitalOutputData::ClassRef(), &TListViewPulsedOutputData::ClassRef(),
          &TListViewAnalogueInputData::ClassRef(), &TListViewAnalogueOutputData::ClassRef()})
        RegisterViewClass(*classRef);
}

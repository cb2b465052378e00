/*
 * Runs a table with Add, Edit, Delete, Move and Set as Default commands, offered as buttons, menu
 * items and partly as keys. Create builds the controls, and BuildFromDefinition then shapes them
 * and, if the definition has a grid view, creates the grid item that supplies the rows. Many
 * commands branch on that: with a grid view they use the definition's edit form and the grid
 * item's selection, without one they use the viewed list and the current row. ViewNotify brings
 * model changes back into the grid, and the command states are refreshed after repaints, mouse
 * presses, notifications and idle messages.
 */
#include "FrameViewTableManager.h"

#include "AlignControls.h"
#include "FormView.h"
#include "FrameDrawGrid.h"
#include "GridViewItemObject.h"
#include "GridsOverride.h"
#include "ScreenScale.h"
#include "definitions/ConfigObjectTableView.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/ExceptionGuard.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/BooleanField.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewTableManager, TFrame_ViewTableBase)

namespace {

// How long, in milliseconds, one double click on the control panel keeps the copy command ready
// for the next.
constexpr qint64 kCopyWindowMs = 4000;
constexpr int kTableButtonWidth = 75;
constexpr int kButtonGap = 5;

} // namespace

// PanelControlDblClick reads the time through this function, which gives milliseconds since the
// epoch.
TFrame_ViewTableManager::TFrame_ViewTableManager()
    : FClock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

// The grid frame holds only a raw pointer to the item that FGridItem owns. It has to let go here,
// before the members are destroyed and the pointer goes stale.
TFrame_ViewTableManager::~TFrame_ViewTableManager() {
    if (FFrameTable)
        FFrameTable->ClearGridItem();
}

// ---- construction and layout ----

void TFrame_ViewTableManager::Create(QObject* owner) {
    TFrame_ViewTableBase::Create(owner);
    // An existing grid frame means the controls are built, so a repeated Create neither doubles
    // them nor sets the idle handler again.
    if (FFrameTable)
        return;
    BuildControls();
    SetupLayout();
    SetOnIdleMessage([this](QObject*) {
        UpdateCommandButtons();
        if (FSortedOnIdle)
            return;
        // The flag is set before the sort, so later idle messages only refresh the commands, even
        // when the definition has no sort and ApplyDefinitionSort returns false.
        FSortedOnIdle = true;
        ApplyDefinitionSort();
    });
}

QPushButton* TFrame_ViewTableManager::MakeButton(const QString& name, const QString& caption, int left,
                                                 bool visible, const std::function<void()>& action) {
    auto* button = new QPushButton(caption, FPanelControl);
    // The object name is a key: SetCommandEnabled finds the button by it among the direct children
    // of the control panel.
    button->setObjectName(name);
    button->setGeometry(left, 4, kTableButtonWidth, 25);
    button->setVisible(visible);
    // The lambda holds its own copy of the action, which therefore outlives the reference passed
    // to this method.
    connect(button, &QPushButton::clicked, this, [action] { GuardedCall(action); });
    return button;
}

QAction* TFrame_ViewTableManager::MakeMenuItem(const QString& name, const QString& caption,
                                               const std::function<void()>& action) {
    // An action added this way is a child of the menu, which is where SetCommandEnabled looks for
    // it by name.
    QAction* item = FPopupMenu->addAction(caption);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, [action] { GuardedCall(action); });
    return item;
}

void TFrame_ViewTableManager::BuildControls() {
    resize(480, 320);
    setMinimumSize(480, 320);
    FPanelHeading = new QFrame(this);
    FPanelHeading->setObjectName(QStringLiteral("Panel_Heading"));
    FPanelHeading->setGeometry(0, 0, 480, 30);
    FPanelHeading->hide();
    FLabelCaption = new QLabel(FPanelHeading);
    FLabelCaption->setObjectName(QStringLiteral("Label_Caption"));
    FLabelCaption->setGeometry(8, 4, 460, 22);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    font.setBold(true);
    FLabelCaption->setFont(font);
    FLabelCaption->setStyleSheet(QStringLiteral("color: blue;"));

    FPanelControl = new QFrame(this);
    FPanelControl->setObjectName(QStringLiteral("Panel_Control"));
    FPanelControl->setGeometry(0, 0, 480, 33);
    // Lets eventFilter see the double clicks on the bare panel that drive the table copy.
    FPanelControl->installEventFilter(this);
    // One step is 75 + 5 = 80 pixels, so the six buttons start at 8, 88, 168, 248, 328 and 408.
    const int step = kTableButtonWidth + kButtonGap;
    MakeButton(QStringLiteral("BitBtn_Add"), QStringLiteral("&Add"), 8, true, [this] { Add(); });
    MakeButton(QStringLiteral("BitBtn_Edit"), QStringLiteral("&Edit"), 8 + step, true, [this] { Edit(); });
    MakeButton(QStringLiteral("BitBtn_Delete"), QStringLiteral("&Delete"), 8 + 2 * step, true,
               [this] { Delete(); });
    // The two move buttons and the default button start hidden; BuildFromDefinition shows them if
    // the definition allows row moves or displays a default.
    FButtonMoveUp = MakeButton(QStringLiteral("BitBtn_MoveUp"), QStringLiteral("Move U&p"), 8 + 3 * step,
                               false, [this] { MoveUp(); });
    FButtonMoveDown = MakeButton(QStringLiteral("BitBtn_MoveDown"), QStringLiteral("Move Do&wn"),
                                 8 + 4 * step, false, [this] { MoveDown(); });
    FButtonDefault = MakeButton(QStringLiteral("BitBtn_Default"), QStringLiteral("Set as Default"),
                                8 + 5 * step, false, [this] { SetAsDefault(); });

    FPanelForceScrollBars = new QFrame(this);
    FPanelForceScrollBars->setObjectName(QStringLiteral("Panel_ForceScrollBars"));
    FPanelTable = new QFrame(this);
    FPanelTable->setObjectName(QStringLiteral("Panel_Table"));
    FPanelTable->setGeometry(0, 33, 480, 287);
    FFrameTable = TFrame_Base::MakeFrame<TFrame_DrawGrid>(this, FPanelTable);
    FFrameTable->setObjectName(QStringLiteral("Frame_Table"));
    TDrawGrid* grid = FFrameTable->DrawGrid();
    grid->SetRowSelect(true);
    grid->SetRowSizing(false);
    AttachDrawGridEvents(FFrameTable);

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("PopupMenu_DrawGrid"));
    FPumDefault = MakeMenuItem(QStringLiteral("pum_Default"), QStringLiteral("Set as De&fault"),
                               [this] { SetAsDefault(); });
    MakeMenuItem(QStringLiteral("pum_Add"), QStringLiteral("&Add"), [this] { Add(); });
    MakeMenuItem(QStringLiteral("pum_Edit"), QStringLiteral("&Edit"), [this] { Edit(); });
    MakeMenuItem(QStringLiteral("pum_Delete"), QStringLiteral("&Delete"), [this] { Delete(); });
    FPumMoveUp = MakeMenuItem(QStringLiteral("pum_MoveUp"), QStringLiteral("Move U&p"), [this] { MoveUp(); });
    FPumMoveDown =
        MakeMenuItem(QStringLiteral("pum_MoveDown"), QStringLiteral("Move Do&wn"), [this] { MoveDown(); });
    // ShowMoveButtons reveals the two move items along with their buttons, while the default item
    // is decided anew each time ShowPopup runs.
    FPumDefault->setVisible(false);
    FPumMoveUp->setVisible(false);
    FPumMoveDown->setVisible(false);
}

void TFrame_ViewTableManager::SetupLayout() {
    SetAlign(FPanelHeading, TAlign::alTop);
    FPanelHeading->hide();
    FPanelControl->setFrameShape(QFrame::NoFrame);
    SetAlign(FPanelControl, TAlign::alTop);
    FPanelTable->setFrameShape(QFrame::NoFrame);
    SetAlign(FPanelTable, TAlign::alClient);
    SetAlign(FFrameTable, TAlign::alClient);
    PlaceForceScrollBars(true);
    // Keeps this panel behind its siblings, so that it does not cover the table panel it is placed
    // at.
    FPanelForceScrollBars->lower();
}

// Runs at setup and again on each resize, because the panel is placed by code and has to follow
// the table panel. A call before both panels exist does nothing.
void TFrame_ViewTableManager::PlaceForceScrollBars(bool makePlain) {
    if (FPanelForceScrollBars && FPanelTable)
        PlacePanelAtControl(FPanelForceScrollBars, FPanelTable, makePlain);
}

void TFrame_ViewTableManager::resizeEvent(QResizeEvent* event) {
    TFrame_ViewTableBase::resizeEvent(event);
    PlaceForceScrollBars(false);
}

void TFrame_ViewTableManager::SetDefaultAlign() {
    SetAlign(this, TAlign::alClient);
}

// ---- definition ----

TXMLReferenceFrameViewTableManager* TFrame_ViewTableManager::TableDefinition() const {
    return AsXMLReferenceTableManagerView(EffectiveDefinition());
}

// Null means that the rows come from the viewed list or the object array. Add, Edit and Delete
// test this to choose their way of working.
TXMLRefGridViewDesc* TFrame_ViewTableManager::GridViewDesc() const {
    const TXMLReferenceFrameViewTableManager* definition = TableDefinition();
    return definition ? definition->GridViewDesc() : nullptr;
}

// Without a table manager definition the view stays as Create left it. With one, the heading and
// buttons are set first, then the grid item if a grid view is described, and the command states
// last, since they depend on the selection.
void TFrame_ViewTableManager::BuildFromDefinition() {
    const TXMLReferenceFrameViewTableManager* definition = TableDefinition();
    if (!definition)
        return;
    ShowHeading(definition->Caption());
    FButtonDefault->setVisible(definition->DisplayDefault());
    ShowMoveButtons(definition->AllowRowMove());
    if (TXMLRefGridViewDesc* description = definition->GridViewDesc()) {
        FGridItem = TListViewItem::BuildForObject<TGridViewItem>(this, description, Obj());
        // The rows are loaded before the item is handed to the grid, so the column fitting that
        // follows has contents to measure.
        FGridItem->ReloadRows();
        FGridItem->SetFixedRowCount(1);
        FFrameTable->SetGridItem(FGridItem.get());
        FFrameTable->AutoSizeColumns();
        FFrameTable->SetSortOnHeadingClick(true);
        // In a numbered grid a move changes the order shown, so ViewNotify must sort again after
        // it.
        FMoveResorts = FGridItem->IsNumbered();
    }
    RegisterViewedObject();
    UpdateCommandButtons();
}

// Returns true only if the definition names a sort field and the sort was applied. Without one the
// current row order is left alone.
bool TFrame_ViewTableManager::ApplyDefinitionSort() {
    const TXMLReferenceFrameViewTableManager* definition = TableDefinition();
    const TXMLReferenceSort* sort = definition ? definition->Sort() : nullptr;
    if (!sort || sort->SortField().isEmpty())
        return false;
    FFrameTable->SortByFieldName(sort->SortField(), true);
    Repaint();
    return true;
}

// ---- rows ----

void TFrame_ViewTableManager::AdoptGridItem(std::unique_ptr<TGridViewItem> item) {
    // The frame must drop the old item first, because the assignment below destroys it while the
    // frame would still point to it. A null item leaves the grid without one.
    FFrameTable->ClearGridItem();
    FGridItem = std::move(item);
    if (!FGridItem)
        return;
    FFrameTable->SetGridItem(FGridItem.get());
    FFrameTable->SetSortOnHeadingClick(true);
    FMoveResorts = FGridItem->IsNumbered();
}

void TFrame_ViewTableManager::ShowHeading(const QString& caption) {
    FLabelCaption->setText(caption);
    FPanelHeading->setFrameShape(QFrame::NoFrame);
    // An empty caption hides the whole heading, and the realignment below then lets the other
    // controls take up the freed space.
    FPanelHeading->setVisible(!caption.isEmpty());
    AlignChildControls(this);
}

void TFrame_ViewTableManager::ShowMoveButtons(bool show) {
    for (QPushButton* button : {FButtonMoveUp, FButtonMoveDown})
        button->setVisible(show);
    for (QAction* item : {FPumMoveUp, FPumMoveDown})
        item->setVisible(show);
}

void TFrame_ViewTableManager::BuildRows() {
    BuildHeading();
    AddObjectArrayRows(FFrameTable);
    AutoSizeColumnsIfRows();
    // Sorting comes last because it needs the rows in place.
    ApplyDefinitionSort();
}

void TFrame_ViewTableManager::BuildHeading() {
    BuildHeadingRow(FFrameTable);
}

// Unlike the base method that takes a grid, this one also refreshes the command states, so
// commands that may change the selection end with it.
void TFrame_ViewTableManager::Repaint() {
    FFrameTable->Invalidate();
    UpdateCommandButtons();
}

void TFrame_ViewTableManager::UpdateCommandButtons() {
    const bool record = !SelectedObjects().isEmpty();
    // Without a grid view Edit adds when no row is current.
    const bool edit = record || !GridViewDesc();
    // The add commands are in neither list and so are not switched here. With nothing selected, a
    // grid view disables Edit and the rest, while a plain list leaves Edit on.
    for (const char* name : {"BitBtn_Edit", "pum_Edit"})
        SetCommandEnabled(QString::fromLatin1(name), edit);
    for (const char* name : {"BitBtn_Delete", "BitBtn_MoveUp", "BitBtn_MoveDown", "BitBtn_Default",
                             "pum_Delete", "pum_MoveUp", "pum_MoveDown", "pum_Default"})
        SetCommandEnabled(QString::fromLatin1(name), record);
}

void TFrame_ViewTableManager::SetCommandEnabled(const QString& name, bool enabled) {
    // A name belongs to either a button or a menu item, so one of the two lookups finds nothing
    // and is passed over.
    if (auto* button = FPanelControl->findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly))
        button->setEnabled(enabled);
    if (auto* item = FPopupMenu->findChild<QAction*>(name, Qt::FindDirectChildrenOnly))
        item->setEnabled(enabled);
}

TObjectArray TFrame_ViewTableManager::SelectedObjects() const {
    // A grid item can report several selected objects. Without one the result is the current row's
    // object or an empty array, so callers handle both cases alike.
    if (FGridItem)
        return FGridItem->GetSelectedObjects();
    const TListViewItem* row = FFrameTable->CurrentRowItem();
    TObject* object = row ? AsObjectBase(row->ViewedObject()) : nullptr;
    return object ? TObjectArray{object} : TObjectArray();
}

// ---- commands ----

int TFrame_ViewTableManager::RunEditForm(QObject* owner, const TObjectArray& objects) {
    const TXMLReferenceFrameViewTableManager* definition = TableDefinition();
    auto* formDefinition = AsXMLReferenceFormView(
        definition ? definition->FindChildByNameAndID(QStringLiteral("FormView"), QStringLiteral("Edit"), 0)
                   : nullptr);
    const TClassRef* formClass = formDefinition ? formDefinition->TypeClass() : nullptr;
    if (!formClass)
        return mrNone;
    std::unique_ptr<TForm_View> form(
        TForm_View::BuildOfClassForObjectsAndDefinition(*formClass, owner, objects, Obj(), formDefinition));
    return form->ShowModal();
}

void TFrame_ViewTableManager::Add() {
    if (!GridViewDesc()) {
        TObjectArray added;
        if (TObjectListBase* list = ViewedList())
            list->AddViaForm(this, added);
        return;
    }
    if (RunEditForm(this, {}) != mrOk)
        return;
    const TConfigObjTableView* table = FGridItem ? FGridItem->ResultTable() : nullptr;
    // A table that holds exactly one record after the add has just received its first, which
    // becomes the default. MakeDefault leaves it unchanged if the definition names no default
    // field.
    if (table && table->Count() == 1)
        MakeDefault(table->GetRowObject(0));
    Repaint();
}

void TFrame_ViewTableManager::Edit() {
    if (GridViewDesc()) {
        const TObjectArray selected = SelectedObjects();
        // Anything but mrOk, including mrNone for a missing form definition, leaves the table as
        // it is.
        if (!selected.isEmpty() && RunEditForm(GetParentForm(), selected) == mrOk)
            Repaint();
        return;
    }
    if (!ViewedList())
        return;
    TListViewItem* row = FFrameTable->CurrentRowItem();
    // With a viewed list but no current row, Edit turns into Add, which is why
    // UpdateCommandButtons keeps it enabled in this mode.
    if (!row) {
        Add();
        return;
    }
    if (row->ShowEditForm(this, {}) == mrOk)
        Repaint();
}

// The name of the lock field comes from the field set the grid currently shows, so it can differ
// between field sets. No grid item, no field set or an empty name means not locked. A name that
// leads to no boolean field shows an error and also returns false.
bool TFrame_ViewTableManager::IsLocked(TObject* object) const {
    const TXMLReferenceFieldSets* sets = FGridItem ? FGridItem->FieldSets() : nullptr;
    const TXMLReferenceFieldSetData* set = sets ? sets->GetFieldSet(FFrameTable->FieldSetIndex()) : nullptr;
    const QString lockField = set ? set->LockFieldRef() : QString();
    TObjectBasic* basic = AsObjectBasic(object);
    if (lockField.isEmpty() || !basic)
        return false;
    TFieldBoolean* lock = AsFieldBoolean(basic->FindField(lockField));
    if (!lock) {
        TUiServices::Instance().ShowError("Error: Lock field not found '" + lockField + "'");
        return false;
    }
    return lock->GetAsBoolean();
}

void TFrame_ViewTableManager::DeleteObject(TObjectListBase* list, TObject* object) {
    const TXMLReferenceFrameViewTableManager* definition = TableDefinition();
    const QString function = definition ? definition->OnAllowDeleteItem() : QString();
    TXMLRefScriptObjectView* script = definition ? definition->Script() : nullptr;
    TScriptInterface* scriptInterface = script ? script->ScriptInterface() : nullptr;
    // Without both a function name and a script interface there is nobody to ask, so the list's
    // own confirmation decides.
    if (function.isEmpty() || !scriptInterface) {
        if (list->DeleteWithConfirmation(this, object))
            Repaint();
        return;
    }
    // These values stand if the script changes neither: the object is deleted with no question
    // asked.
    bool allow = true;
    bool confirm = false;
    scriptInterface->CallAllowDelete(this, function, Obj(), object, allow, confirm);
    // The confirm flag is tested first, so when the script sets it the user decides, whatever
    // allow holds. With confirm off, allow alone decides, and false for both leaves the object in
    // place.
    if (confirm) {
        if (list->DeleteWithConfirmation(this, object))
            Repaint();
    } else if (allow) {
        list->DeleteItem(nullptr, object, true);
        Repaint();
    }
}

void TFrame_ViewTableManager::Delete() {
    if (!GridViewDesc()) {
        const TListViewItem* row = FFrameTable->CurrentRowItem();
        TObject* object = row ? row->ViewedObject() : nullptr;
        if (TObjectListBase* list = ListOfObject(object); list && list->DeleteWithConfirmation(this, object))
            Repaint();
        return;
    }
    // The loop runs over its own array, so changes to the grid's selection during the deletes do
    // not disturb it.
    const TObjectArray selected = SelectedObjects();
    int locked = 0;
    for (TObject* object : selected) {
        TObjectListBase* list = ListOfObject(object);
        if (!list)
            continue;
        // The lock is tested before the default flag, so a locked default record is counted as
        // locked and brings up no message of its own.
        if (IsLocked(object)) {
            ++locked;
            continue;
        }
        if (IsDefault(object)) {
            TUiServices::Instance().ShowInformation(QStringLiteral("Default record may not be deleted"));
            continue;
        }
        DeleteObject(list, object);
    }
    if (locked == 0)
        return;
    // The locked records are reported once after the loop. With three selected, three locked gives
    // the message for the whole selection, one gives the singular text and two gives a text
    // starting with 2. A single selected record that is locked gets the first message, since 1
    // equals the selection size.
    if (locked == selected.size())
        TUiServices::Instance().ShowInformation(
            QStringLiteral("Selected records are locked and may not be deleted."));
    else if (locked == 1)
        TUiServices::Instance().ShowInformation(
            QStringLiteral("1 selected record is locked and may not be deleted."));
    else
        TUiServices::Instance().ShowInformation(
            QString::number(locked) + QStringLiteral(" selected records are locked and can not be deleted."));
}

// A record counts as default only while the definition displays defaults and names the field.
// Otherwise Delete does not hold it back.
bool TFrame_ViewTableManager::IsDefault(TObject* object) const {
    const TXMLReferenceFrameViewTableManager* definition = TableDefinition();
    TObjectBasic* basic = AsObjectBasic(object);
    if (!definition || !basic || !definition->DisplayDefault() || definition->DefaultFieldName().isEmpty())
        return false;
    TFieldBoolean* field = AsFieldBoolean(basic->FindField(definition->DefaultFieldName()));
    return field && field->GetAsBoolean();
}

void TFrame_ViewTableManager::MakeDefault(TObject* object) {
    const TXMLReferenceFrameViewTableManager* definition = TableDefinition();
    TObjectBasic* basic = AsObjectBasic(object);
    const QString name = definition ? definition->DefaultFieldName() : QString();
    // The object's own flag is looked up before anything is changed. If it has none, the method
    // ends with the other records' flags untouched.
    TFieldBoolean* own = basic && !name.isEmpty() ? AsFieldBoolean(basic->FindField(name)) : nullptr;
    if (!own)
        return;
    // Clears the flag on the other records of the table, so that among those rows the object ends
    // up as the one default.
    if (const TConfigObjTableView* table = FGridItem ? FGridItem->ResultTable() : nullptr)
        for (int row = 0; row < table->Count(); ++row)
            if (TObjectBasic* other = AsObjectBasic(table->GetRowObject(row)); other && other != basic)
                if (TFieldBoolean* field = AsFieldBoolean(other->FindField(name)))
                    field->SetAsBoolean(false);
    own->SetAsBoolean(true);
    // The list is told to commit once, after the flags have their new values.
    if (TObjectListBase* list = ListOfObject(object))
        list->CommitChangesEx(true, false, nullptr, true);
    Repaint();
}

void TFrame_ViewTableManager::SetAsDefault() {
    const TXMLReferenceFrameViewTableManager* definition = TableDefinition();
    if (!definition || !definition->DisplayDefault() || definition->DefaultFieldName().isEmpty())
        return;
    const TObjectArray selected = SelectedObjects();
    // Only one record can be the default, so the first selected object is taken and the others are
    // ignored.
    if (!selected.isEmpty())
        MakeDefault(selected.first());
}

void TFrame_ViewTableManager::MoveUp() {
    const TObjectArray selected = SelectedObjects();
    // Only the first selected object moves. The move is asked of the object itself, and the rows
    // follow when ViewNotify receives vnListItemMoved.
    if (TObjectBasic* object = selected.isEmpty() ? nullptr : AsObjectBasic(selected.first()))
        object->MoveUp();
    Repaint();
}

void TFrame_ViewTableManager::MoveDown() {
    const TObjectArray selected = SelectedObjects();
    if (TObjectBasic* object = selected.isEmpty() ? nullptr : AsObjectBasic(selected.first()))
        object->MoveDown();
    Repaint();
}

// ---- notifications ----

void TFrame_ViewTableManager::ViewNotify(const TViewNotification& record) {
    if (record.Kind == vnListItemMoved) {
        // Sorting by the first column puts the rows in their new order. The moved object is then
        // looked up again, because its row has changed, and the grid item's selection is set to
        // that row unless the lookup gave a negative number.
        if (FMoveResorts) {
            FFrameTable->SortByColumn(0, true);
            const int row = FFrameTable->SelectObjectRow(record.Data);
            if (FGridItem && row >= 0)
                FGridItem->SelectRow(row);
        }
        Repaint();
        return;
    }
    const TObjectBasic* sender = AsObjectBasic(record.Obj);
    // A change in something below the viewed object may alter what a cell shows, so it triggers a
    // redraw even if the sender is not the list.
    if (sender && Obj() && sender->IsChildOf(Obj()))
        Repaint();
    HandleListNotification(record, FFrameTable);
    // The base class appends a new row at the end, so the defined sort has to be applied again.
    if (record.Kind == vnListItemAdded)
        ApplyDefinitionSort();
    // The base handler redraws only the grid, so the command states need their own refresh here.
    UpdateCommandButtons();
}

// ---- input ----

void TFrame_ViewTableManager::ShowPopup(bool atMouse) {
    const TXMLReferenceFrameViewTableManager* definition = TableDefinition();
    // Set just before the menu opens, so it matches the definition in force at that moment.
    FPumDefault->setVisible(definition && definition->DisplayDefault());
    atMouse ? PopupAtMouse(FPopupMenu) : PopupAtSelection(FPopupMenu);
}

void TFrame_ViewTableManager::Frame_TableDrawGridKeyDown(int& key, Qt::KeyboardModifiers) {
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Menu:
        // A menu opened by key is placed at the selection, as the mouse may be elsewhere.
        ShowPopup(false);
        break;
    case Qt::Key_Delete:
        Delete();
        break;
    case Qt::Key_F2:
        Edit();
        break;
    case Qt::Key_F5:
        RefreshAllUpdating();
        break;
    default:
        break;
    }
}

void TFrame_ViewTableManager::Frame_TableDrawGridMouseDown(Qt::MouseButton button,
                                                           Qt::KeyboardModifiers shift, int x, int y) {
    FFrameTable->DrawGridMouseDown(button, shift, x, y);
    // The grid frame has handled the press by now, so the commands reflect the selection it left.
    UpdateCommandButtons();
    if (button != Qt::RightButton || !FFrameTable->IsDataCellUnderMouse())
        return;
    const int row = FFrameTable->MouseRow();
    // A selectable grid item keeps its own set of rows, so a right click on any of them opens the
    // menu for the whole selection. Otherwise only the current row counts. On an unselected row no
    // menu opens, since its commands would act on other records.
    const bool selected = FGridItem && FGridItem->IsSelectable() ? FGridItem->IsRowSelected(row)
                                                                 : row == FFrameTable->DrawGrid()->Row();
    if (selected)
        ShowPopup(true);
}

void TFrame_ViewTableManager::Frame_TableDrawGridDblClick() {
    if (FFrameTable->IsDataCellUnderMouse())
        Edit();
    else
        FFrameTable->AutoSizeColumnUnderMouse();
}

// Copies the table text to the clipboard on a second double click that comes soon enough after the
// first. With the first at 10000 ms the deadline is 14000: another at 13000 copies, while one at
// 14001 only starts a new window that ends at 18001.
void TFrame_ViewTableManager::PanelControlDblClick() {
    const qint64 now = FClock();
    if (now <= FNextCopyDeadline) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(FFrameTable->GetTableText());
    }
    // The window is renewed whether or not a copy was made, so a further double click in time
    // copies again.
    FNextCopyDeadline = now + kCopyWindowMs;
}

bool TFrame_ViewTableManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FPanelControl && event->type() == QEvent::MouseButtonDblClick) {
        GuardedCall([this] { PanelControlDblClick(); });
        // The double click is consumed here; other events on the panel go on to the base filter.
        return true;
    }
    return TFrame_ViewTableBase::eventFilter(watched, event);
}

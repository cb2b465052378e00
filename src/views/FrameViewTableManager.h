// The table manager: a table view with the Add, Edit, Delete, Set as Default and Move commands that its
// table-manager definition drives.
#pragma once

#include "FrameViewTableBase.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TGridViewItem;
class TXMLRefGridViewDesc;
class TXMLReferenceFrameViewTableManager;

// Rows come from a grid item over the definition's grid view description (with one heading row) or from
// the row items of the list. Deletion skips locked records and the default record and reports them; the
// definition's sort runs on the first idle tick and after every added item. Two double clicks on the
// button panel within 4 seconds copy the table as comma-separated text.
class TFrame_ViewTableManager : public TFrame_ViewTableBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewTableManager)
public:
    // Milliseconds since the epoch; tests inject their own.
    using TClock = std::function<qint64()>;

    TFrame_ViewTableManager();
    ~TFrame_ViewTableManager() override;

    // ---- virtual operations added, in slot order ----
    virtual void SetupLayout();
    virtual void BuildRows();
    virtual void BuildHeading();
    virtual void Add();
    virtual void Edit();
    virtual void Delete();

    // ---- overrides ----
    void SetDefaultAlign() override;
    void BuildFromDefinition() override;
    void ViewNotify(const TViewNotification& record) override;

    void SetAsDefault();
    void MoveUp();
    void MoveDown();
    // The object's default-record field; false without the field or the definition's default words.
    bool IsDefault(TObject* object) const;
    // Sorts by the definition's "SortField"; whether it sorted.
    bool ApplyDefinitionSort();
    // The button panel's double click.
    void PanelControlDblClick();

    // The grid's handlers that replace the draw-grid frame's.
    void Frame_TableDrawGridDblClick() override;
    void Frame_TableDrawGridKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void Frame_TableDrawGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                      int y) override;

    TXMLReferenceFrameViewTableManager* TableDefinition() const;
    TXMLRefGridViewDesc* GridViewDesc() const;
    TGridViewItem* GridItem() const { return FGridItem.get(); }
    TFrame_DrawGrid* FrameTable() const { return FFrameTable; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    bool MoveResorts() const { return FMoveResorts; }
    void SetClock(TClock clock) { FClock = std::move(clock); }

protected:
    void Create(QObject* owner) override;
    void resizeEvent(QResizeEvent* event) override;
    // For tables without a grid view definition: the grid item made in code becomes the table's (rows,
    // selection, sorting by a heading click).
    void AdoptGridItem(std::unique_ptr<TGridViewItem> item);
    // The heading panel with the caption, without bevel.
    void ShowHeading(const QString& caption);
    void ShowMoveButtons(bool show);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The commands that need a record (Delete, the moves, Set as Default; Edit with a grid view) are
    // enabled only while one is selected.
    void UpdateCommandButtons();

private:
    void BuildControls();
    QPushButton* MakeButton(const QString& name, const QString& caption, int left, bool visible,
                            const std::function<void()>& action);
    QAction* MakeMenuItem(const QString& name, const QString& caption, const std::function<void()>& action);
    void PlaceForceScrollBars(bool makePlain);
    // The objects the commands act on: the grid item's selection, else the current row's object.
    TObjectArray SelectedObjects() const;
    // The definition's "FormView" with ID "Edit" built by its registered class over the objects with the list
    // as container, shown modally; its result.
    int RunEditForm(QObject* owner, const TObjectArray& objects);
    void MakeDefault(TObject* object);
    // Whether the object is locked; a missing lock field is reported and counts as unlocked.
    bool IsLocked(TObject* object) const;
    // Deletes one object by the delete script or with confirmation.
    void DeleteObject(TObjectListBase* list, TObject* object);
    // Repaints the grid and the command buttons' state.
    void Repaint();
    void SetCommandEnabled(const QString& name, bool enabled);
    void ShowPopup(bool atMouse);

    QFrame* FPanelControl = nullptr;
    QFrame* FPanelHeading = nullptr;
    QLabel* FLabelCaption = nullptr;
    QFrame* FPanelTable = nullptr;
    QFrame* FPanelForceScrollBars = nullptr;
    TFrame_DrawGrid* FFrameTable = nullptr;
    QMenu* FPopupMenu = nullptr;
    QAction* FPumDefault = nullptr;
    QAction* FPumMoveUp = nullptr;
    QAction* FPumMoveDown = nullptr;
    QPushButton* FButtonDefault = nullptr;
    QPushButton* FButtonMoveUp = nullptr;
    QPushButton* FButtonMoveDown = nullptr;
    std::unique_ptr<TGridViewItem> FGridItem;
    bool FMoveResorts = false;
    bool FSortedOnIdle = false;
    qint64 FNextCopyDeadline = 0;
    TClock FClock;
};

// Row items: one row of a draw grid (a heading or a data row), and the list of the rows of one grid.
#pragma once

#include "definitions/QueryView.h"
#include "foundation/CanvasFunctions.h"
#include "foundation/ListBaseObject.h"
#include "foundation/ViewInterface.h"
#include "objectmodel/ObjectTreeNodes.h"

#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QWidget;
class TListViewItem;
class TObjectBasic;
class TViewSelectionObject;
class TViewerRegistrationManager;
class TXMLReferenceFieldDef;
class TXMLReferenceFieldSets;

// One cell of a line: the field it shows and a free text (the grid item's column field name).
struct TFieldIDRecord {
    std::int32_t FieldID = 0;
    QString Text;
};
using TFieldIDRecordArray = QList<TFieldIDRecord>;
using TFieldIDRecordArrayArray = QList<TFieldIDRecordArray>;

// The stored width of a field's column; the reserved numbers carry nothing.
struct TFieldPropertyRecord {
    std::int32_t FieldID = 0;
    std::int32_t Reserved1 = 0;
    std::int32_t Reserved2 = 0;
    std::int32_t ColumnWidth = 0;
};
using TFieldPropertyRecordArray = QList<TFieldPropertyRecord>;

// Input that reaches a cell: a key down (0) or up (1), or the cell selected or clicked (4).
enum TCellInputKind : std::int32_t { ciKeyDown = 0, ciKeyUp = 1, ciCellSelected = 4 };
struct TCellInputRecord {
    std::int32_t Kind = ciKeyDown;
    int Key = 0; // a Qt::Key code
    Qt::KeyboardModifiers Shift;
};

using TGridDrawState = unsigned;
using TRowItemEvent = std::function<void(TListViewItem* sender)>;

// The bare instance of a row item class, before its constructor step ran (T_DEFINE_LIST_ITEM_CLASS).
using TListViewItemInstanceMaker = TListViewItem*();

// One row of a draw grid: it knows its cells, their texts, widths and heights, draws its heading and data
// cells, compares itself with another row and opens in-place editors. The C++ constructor leaves a bare
// item; the constructor shapes are virtual steps that the builders run. Not a control: it lives as long
// as the list or grid frame that holds it. Interfaces it cannot answer are asked of its owner.
class TListViewItem : public QObject,
                      public TObject,
                      public IConfigObjViewSelection,
                      public IConfigObjView,
                      public IOwnerComponent,
                      public IQueryViewProvider {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewItem)
public:
    TListViewItem();
    // Unregisters, then frees the registration manager and the selection object; a failing step ends it.
    ~TListViewItem() override;

    // ---- builders of the constructor shapes; the caller owns the item ----
    template <class T>
    static std::unique_ptr<T> BuildWithData(QObject* owner, TObject* description, int data, TObject* object) {
        auto item = std::make_unique<T>();
        static_cast<TListViewItem&>(*item).CreateWithData(owner, description, data, object);
        return item;
    }
    template <class T>
    static std::unique_ptr<T> BuildWithIndex(QObject* owner, TObject* description, int index,
                                             TObject* object) {
        auto item = std::make_unique<T>();
        static_cast<TListViewItem&>(*item).CreateWithIndex(owner, description, index, object);
        return item;
    }
    template <class T>
    static std::unique_ptr<T> BuildForObject(QObject* owner, TObject* description, TObject* object) {
        auto item = std::make_unique<T>();
        static_cast<TListViewItem&>(*item).CreateForObject(owner, description, object);
        return item;
    }
    // The class's own bare instance, then CreateWithIndex; nil for a class without an instance maker.
    static std::unique_ptr<TListViewItem> BuildOfClassWithIndex(const TClassRef& classRef, QObject* owner,
                                                                TObject* description, int index,
                                                                TObject* object);

    // ---- virtual operations, in slot order ----
    virtual QRect GetTextRect(const QRect& cellRect) const;
    virtual int GetColumnCount();
    virtual void ClearFieldProperties();
    // To the notification routine of the notify grid view; failures are swallowed.
    virtual void NotifyGrid(const TViewNotification& record);
    TViewEditMode GetEditMode() const override { return emReadOnly; }
    virtual void InitColours();
    virtual int GetLineColumnCount(int line);
    virtual int MeasureCellHeight(QWidget* grid, int gridRow, int column, int line);
    virtual int MeasureCellWidth(QWidget* grid, int gridRow, int column, int line);
    virtual int MeasureFieldCellWidth(QWidget* grid, int gridRow, TXMLReferenceFieldDef* column, int line);
    virtual void BuildFieldIDs();
    virtual int CompareCell(TListViewItem* other, int line, int column);
    // 0 when either is a heading; else the ordinal, case-sensitive compare of the cell texts.
    virtual int CompareColumn(TListViewItem* other, int fieldId);
    virtual int ShowEditForm(QObject* owner, const TObjectArray& objects);
    bool CommitFieldEdit() override { return true; }
    void ViewNotify(const TViewNotification& /*record*/) override {}
    void ParentNotify(TObject* /*sender*/, const TViewNotification& /*record*/) override {}
    virtual void RegisterViewedObject() {}
    void UnregisterViewedObjects() override;
    virtual void RefreshAllUpdating() {}
    void LoadFromObject() override {}
    virtual void EditorNotify(const QString& value, int gridRow, const TViewNotification& record, int kind,
                              int column);
    // An in-place editor's live change.
    virtual void CellEdited(QObject* editor, int gridRow, int column, int line);
    virtual void EditorHook(TObject* first, TObject* second);
    virtual void CellInput(QWidget* grid, int gridRow, const TCellInputRecord& input,
                           const TDisplayProperties& properties, int column, int line);
    virtual void CellInputOnCurrentLine(QWidget* grid, int gridRow, const TCellInputRecord& input,
                                        const TDisplayProperties& properties, int column);
    virtual void HandleCellInput(QWidget* grid, int gridRow, const TCellInputRecord& input,
                                 const TDisplayProperties& properties, int fieldId);
    virtual QString GetColumnTitle(int fieldId, int column);
    virtual QString GetFieldDefTitle(TXMLReferenceFieldDef* column);
    virtual QString GetCellText(int gridRow, int fieldId);
    virtual QString GetLineCellText(int gridRow, int line, int column);
    virtual QString GetFieldDefCellText(int gridRow, int line, TXMLReferenceFieldDef* definition, int column);
    virtual QString GetCellPrompt(int gridRow, int line, int column);
    virtual QString GetFieldPrompt(int gridRow, int fieldId);
    virtual void DrawHeadingCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                 TGridDrawState state, const QRect& rect, int column, int line);
    virtual void DrawDataCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                              TGridDrawState state, const QRect& rect, int column, int line);
    virtual void DrawHeadingCellOnCurrentLine(QWidget* grid, int gridRow,
                                              const TDisplayProperties& properties, TGridDrawState state,
                                              const QRect& rect, int column);
    virtual void DrawDataCellOnCurrentLine(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                           TGridDrawState state, const QRect& rect, int column);
    virtual void DrawHeadingTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                     TGridDrawState state, const QRect& rect, int column, int fieldId);
    virtual void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                              TGridDrawState state, const QRect& rect, int column, int fieldId);
    virtual void DrawSelectionBackground(QWidget* grid, const QRect& rect,
                                         const TDisplayProperties& properties, TGridDrawState state);
    // Fills the rectangle in the selected or normal background, then a clear brush and the text colour.
    virtual void PrepareCanvas(QPainter& canvas, bool selected, const TDisplayProperties& properties,
                               const QRect& rect);
    virtual void EditCellAt(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column,
                            int line);
    virtual void EditCellOnCurrentLine(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                       int column);
    // Row classes open their in-place editor here.
    virtual void EditCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column,
                          int fieldId);
    virtual void DrawFieldDefCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                  TGridDrawState state, const QRect& rect, TXMLReferenceFieldDef* definition);
    virtual void PaintCellBackground(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                     TGridDrawState state, const QRect& rect, int column, int line);
    virtual void PaintFieldBackground(QWidget* grid, const TDisplayProperties& properties,
                                      TGridDrawState state, const QRect& rect, int fieldId);
    virtual void PaintFieldDefBackground(QWidget* grid, const TDisplayProperties& properties,
                                         TGridDrawState state, const QRect& rect,
                                         TXMLReferenceFieldDef* definition);
    // Sets the heading flag; data-row classes clear it.
    virtual void InitItem();

    // ---- the faces ----
    TViewNotifyRoutine GetNotifyRoutine() override;
    void RegisterViewedObjects() override { RegisterViewedObject(); }
    void RefreshUpdating() override { RefreshAllUpdating(); }
    QString GetViewName() const override { return {}; }
    // The first view on the owner or up its parent chain.
    IConfigObjView* GetParentView() const override;
    TObject* GetViewedObject() const override { return FViewedObject; }
    TObject* GetTableQueryFirstObject() const override { return nullptr; }
    TObject* GetSelectorExtraObject() const override { return nullptr; }
    QObject* GetOwner() const override { return FOwner; }
    // The owner when it is a component, else the component the owner belongs to.
    QObject* GetOwnerComponent() const override;
    TQueryViewBase* FindQueryByID(const QString&) override { return nullptr; }
    TQueryViewBase* FindTableQueryByID(const QString&) override { return nullptr; }
    TObject* GetInterfaceProvider(const std::type_info& type) override;

    // ---- other operations ----
    // Appends a cell to the line, making the missing lines.
    void AddFieldID(int line, std::int32_t fieldId, const QString& text);
    // An empty table gives the column; a missing line the current line (else the column); a missing
    // column -1.
    std::int32_t GetFieldID(int line, int column) const;
    QString GetFieldIDText(int line, int column) const;
    void SetLine(int line) { FCurrentLine = line; }
    int CurrentLine() const { return FCurrentLine; }
    TFieldIDRecordArray GetCurrentLineCells() const;
    // -1 for a field without a property record.
    int GetFieldColumnWidth(std::int32_t fieldId) const;
    // Inserts the record at its sorted place when the field has none.
    void SetFieldColumnWidth(std::int32_t fieldId, int width);
    void SetViewedObject(TObject* object) { FViewedObject = object; }
    void SetNotifyGridView(QObject* view) { FNotifyGridView = view; }
    void SetNotifyControl(QObject* control) { FNotifyControl = control; }
    // Clears the notify control only when it is that control.
    void ClearNotifyControl(QObject* control);
    // As NotifyGrid, to the notify control.
    void ForwardNotification(const TViewNotification& record);
    TViewerRegistrationManager& EnsureViewerManager();
    // Builds the column map from the field sets, without the columns whose selector fails.
    void ResolveColumns(bool force);
    // The column definition shown at the column of the field set; nil when none.
    TXMLReferenceFieldDef* ShownColumnDef(int line, int column);
    // The viewed object's position in its list, counted from 1; empty outside a list.
    QString ListPositionText() const;
    // Forgets the active editor and fires the end-change event.
    void EditorClosed();
    void DoBeginChange();
    void DoEndChange();
    // Saves brush and font colour, fills the rectangle in the selected or the grid's colour, restores.
    void FillCellBackground(QWidget* grid, const QRect& rect, bool selected);

    QObject* Owner() const { return FOwner; }
    TObject* ViewedObject() const { return FViewedObject; }
    int DataValue() const { return FDataValue; }
    int Index() const { return FIndex; }
    bool IsHeading() const { return FHeading; }
    void SetHeading(bool value) { FHeading = value; }
    bool IsSelectable() const { return FSelectable; }
    void SetSelectable(bool value) { FSelectable = value; }
    bool IsSelected() const { return FSelected; }
    void SetSelected(bool value) { FSelected = value; }
    int TextMargin() const { return FTextMargin; }
    // The four colours, as roles of the application palette.
    QColor SelectedBackground() const;
    QColor NormalBackground() const;
    QColor SelectedText() const;
    QColor NormalText() const;
    TXMLReferenceFieldSets* FieldSets() const { return FFieldSets; }
    const TFieldIDRecordArrayArray& FieldIDs() const { return FFieldIDs; }
    const TFieldPropertyRecordArray& FieldProperties() const { return FFieldProperties; }
    const TIntegerArrayArray& ColumnMap() const { return FColumnMap; }
    TViewSelectionObject& SelectionObject();
    QObject* ActiveEditor() const { return FActiveEditor; }
    void SetActiveEditor(QObject* editor) { FActiveEditor = editor; }
    TRowItemEvent OnBeginChange;
    TRowItemEvent OnEndChange;

protected:
    // ---- the constructor steps: margin 5, the values, then InitItem, InitColours, BuildFieldIDs and
    // RegisterViewedObject ----
    virtual void CreateWithData(QObject* owner, TObject* description, int data, TObject* object);
    virtual void CreateWithIndex(QObject* owner, TObject* description, int index, TObject* object);
    virtual void CreateForObject(QObject* owner, TObject* description, TObject* object);

    void SetFieldSets(TXMLReferenceFieldSets* fieldSets) { FFieldSets = fieldSets; }
    void ClearFieldIDs() { FFieldIDs.clear(); }
    // The text width (height) on the grid plus twice the margin; -1 unless the grid is a TDrawGrid.
    int MeasureText(QWidget* grid, const QString& text, bool height) const;

private:
    void Construct(QObject* owner, TObject* object);
    void Notify(QObject* target, const TViewNotification& record);

    QPointer<QObject> FOwner;
    TObject* FViewedObject = nullptr;
    int FDataValue = 0;
    int FIndex = -1;
    bool FHeading = false;
    bool FSelectable = false;
    bool FSelected = false;
    QPalette::ColorRole FSelectedBackground = QPalette::Highlight;
    QPalette::ColorRole FNormalBackground = QPalette::Base;
    QPalette::ColorRole FSelectedText = QPalette::Base;
    QPalette::ColorRole FNormalText = QPalette::Text;
    int FTextMargin = 5;
    TFieldIDRecordArrayArray FFieldIDs;
    int FCurrentLine = 0;
    TFieldPropertyRecordArray FFieldProperties;
    TXMLReferenceFieldSets* FFieldSets = nullptr;
    TIntegerArrayArray FColumnMap;
    bool FColumnsResolved = false;
    std::unique_ptr<TViewSelectionObject> FSelection;
    std::unique_ptr<TViewerRegistrationManager> FViewerManager;
    QPointer<QObject> FNotifyGridView;
    QPointer<QObject> FNotifyControl;
    QPointer<QObject> FActiveEditor;
};

// Defines the metaclass of a row item class with its instance maker (pair with T_DECLARE_CLASS); the
// model's TListItemMaker on TListViewItem's metaclass builds the class through it.
#define T_DEFINE_LIST_ITEM_CLASS(Class, Parent)                                                              \
    T_DEFINE_CLASS_WITH_MAKER(Class, Parent, TListViewItemInstanceMaker,                                     \
                              []() -> TListViewItem* { return new Class; })

TListViewItem* AsListViewItem(TObject* object);
TListViewItem* AsListViewItem(QObject* object);

// The row items of one draw grid, index = grid row; the first ones are headings. Owns its items.
class TListOfViews : public TListBase {
    T_DECLARE_CLASS(TListOfViews)
public:
    TListOfViews();

    TListViewItem* Item(int index) const;
    // The first item that shows the object; -1 when none.
    int IndexOfObject(const TObject* object) const;
    // Each returns true when the index named a selectable data item; else it changes nothing.
    bool SelectOnly(int index);
    bool SelectRange(int index);
    bool ToggleSelected(int index);
    int MaxHeadingWidth(QWidget* grid, int startWidth, int column, int line) const;
    int MaxCellWidth(QWidget* grid, int startWidth, bool includeHeadings, int column, int line) const;
    int DataItemCount() const;
    // Sorts the items from start on by compare (negative: first before second), ascending or descending;
    // equal items keep their order both ways.
    void StableSort(int start, bool ascending,
                    const std::function<int(TListViewItem&, TListViewItem&)>& compare);

    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value) { FMultiSelect = value; }

private:
    bool IsSelectableDataItem(int index) const;

    bool FMultiSelect = false;
};

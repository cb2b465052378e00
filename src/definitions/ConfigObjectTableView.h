// The result rows over configuration objects: the table, its rows and cell items, and the field sort.
#pragma once

#include "BaseViews.h"
#include "QueryView.h"

class TConfigObjRowView;
class TConfigObjTableView;
class TFieldDynamic;
class TObjectBase;
class TObjectBasic;
class TQueryModule;
class TXMLReferenceFieldDef;
class TXMLReferenceFieldSetData;
class TXMLReferenceFieldSets;

// The table of a query or a grid. Its owner is the query or grid item that made it; the watcher registers
// that owner with the rows' objects.
class TConfigObjTableView : public TTableRowData, public IOwnerComponent, public IInterfaceBase {
    T_DECLARE_CLASS(TConfigObjTableView)
public:
    TConfigObjTableView(TObject* owner, TXMLReferenceFieldSets* fieldSets);
    // Stops watching the rows' objects, then frees the rows.
    ~TConfigObjTableView() override;

    void AddRowForObject(TObject* object, int index) override;

    // The values of the row object's fields at the paths, concatenated; empty when any is missing.
    QString GetKeyText(const TStringArray& fieldPaths, int row) const;
    // From the start index, the first row whose key text equals the text; -1 when none.
    int IndexOfKey(const TStringArray& fieldPaths, const QString& text, int start) const;
    // The largest length of the field's cell text over all rows.
    int GetColumnWidth(const QString& fieldPath) const;
    TIntegerArray GetColumnWidths(const TStringArray& fieldPaths) const;
    // The value texts padded to the column widths, columns and rows joined by the separators.
    void GetListText(const TStringArray& fieldPaths, const QString& columnSeparator,
                     const QString& rowSeparator, QString& text) const;
    // Nil for a bad index or a row that is no configuration row.
    TConfigObjRowView* GetRow(int index) const;
    // The row's item for the column, made on first use; nil for a bad index or a row of another kind.
    TRowItemViewObject* GetItemView(int row, TXMLReferenceFieldDef* column);
    void SortRows(const QString& fieldPath, bool ascending);
    // By the positions of the rows' objects in their parent lists.
    void SortRowsByIndex(bool ascending);
    void WatchRowObjects();
    void UnwatchRowObjects();

    QObject* GetOwnerComponent() const override { return ResolveComponent(Owner()); }
    TObject* GetInterfaceProvider(const std::type_info& type) override;

    TXMLReferenceFieldSets* FieldSets() const { return FFieldSets; }
    int FieldSetIndex() const { return FFieldSetIndex; }
    void SetFieldSetIndex(int index) { FFieldSetIndex = index; }
    TViewerRegistrationManager* Watcher() const { return FWatcher.get(); }

protected:
    std::unique_ptr<TRowViewObject> NewRow() override;

private:
    TXMLReferenceFieldSets* FFieldSets;
    std::unique_ptr<TViewerRegistrationManager> FWatcher;
    int FFieldSetIndex = 0;
};

// A configuration row: binds the queries its view definition names for its object.
class TConfigObjRowView : public TRowViewObject, public IQueryProvider {
    T_DECLARE_CLASS(TConfigObjRowView)
public:
    TConfigObjRowView(TConfigObjTableView* table, TXMLReferenceFieldSetData* viewDefinition);
    // Frees the binder first.
    ~TConfigObjRowView() override;

    // Ready when the flag is set and the binder's table query, if there is one, has been executed.
    bool IsReady() const override;
    void BindQueries() override;

    TQueryViewBase* FindQueryByID(const QString& id) override;
    TQueryViewBase* FindTableQueryByID(const QString& id) override;
    TObject* GetInterfaceProvider(const std::type_info& type) override;

    TQueryModule* Binder() const { return FBinder.get(); }
    TConfigObjTableView* ConfigTable() const { return FTable; }
    TXMLReferenceFieldSetData* ViewDefinition() const { return FViewDefinition; }
    TObjectBasic* Project() const { return FProject; }

private:
    std::unique_ptr<TQueryModule> FBinder;
    TConfigObjTableView* FTable;
    TXMLReferenceFieldSetData* FViewDefinition;
    TObjectBasic* FProject = nullptr;
};

// A grid cell item: the field of the row's object that the column definition names.
class TConfigObjTableItemView : public TRowItemViewObject, public IQueryProvider {
    T_DECLARE_CLASS(TConfigObjTableItemView)
public:
    TConfigObjTableItemView(TConfigObjRowView* row, TXMLReferenceFieldDef* column);

    void PaintCell(QPainter& painter, const QRect& rect, const TDisplayProperties& state,
                   bool option) override;
    int GetCellTextWidth(QPainter& painter) override;
    virtual void FireChange();
    // The field kind's compare of the two fields; 0 when either is missing.
    virtual int CompareTo(TConfigObjTableItemView* other);

    // The field's user text; empty without a field.
    QString GetDisplayText() const;
    TQueryViewBase* FindQueryByID(const QString&) override { return nullptr; }
    TQueryViewBase* FindTableQueryByID(const QString&) override { return nullptr; }
    TObject* GetInterfaceProvider(const std::type_info& type) override;

    TXMLReferenceFieldDef* Column() const { return FColumn; }
    TFieldDynamic* Field() const { return FField; }
    TConfigObjRowView* ConfigRow() const { return FRow; }
    TObjectBase* RowObject() const { return FRowObject; }

private:
    TXMLReferenceFieldDef* FColumn;
    TFieldDynamic* FField = nullptr;
    TConfigObjRowView* FRow;
    TObjectBase* FRowObject;
};

// Item classes that columns name ("Type"), built with (row, column definition).
using TTableItemViewMaker = std::unique_ptr<TConfigObjTableItemView>(TConfigObjRowView* row,
                                                                     TXMLReferenceFieldDef* column);

// Defines the metaclass of a cell item class together with its maker (pair with T_DECLARE_CLASS).
#define T_DEFINE_TABLE_ITEM_CLASS(Class, Parent)                                                             \
    T_DEFINE_CLASS_WITH_MAKER(                                                                               \
        Class, Parent, TTableItemViewMaker, [](TConfigObjRowView* row, TXMLReferenceFieldDef* column) {      \
            return std::unique_ptr<TConfigObjTableItemView>(std::make_unique<Class>(row, column));           \
        })

// Compares two rows by the fields at the path of their objects; rows without the field are equal.
class TConfigObjCompareObj : public TCallBackCompareObject {
    T_DECLARE_CLASS(TConfigObjCompareObj)
public:
    explicit TConfigObjCompareObj(QString fieldPath) : FFieldPath(std::move(fieldPath)) {}
    int Compare(void* a, void* b) override;

private:
    QString FFieldPath;
};

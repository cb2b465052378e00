// The generic result rows: tables of rows, rows with their source and related objects, row items.
#pragma once

#include "foundation/ListBaseObject.h"
#include "platform/PointerList.h"

#include <functional>
#include <memory>

class QPainter;
class QRect;
class TRowViewObject;
class TTableRowData;
struct TDisplayProperties;

// A plain list of object references; it owns nothing.
class TSourceObjectList : public TList {
    T_DECLARE_CLASS(TSourceObjectList)
public:
    using TList::TList;
};

// One item of a row: for query rows a field.
class TRowItemViewObject : public TObject {
    T_DECLARE_CLASS(TRowItemViewObject)
public:
    using TItemChangeEvent = std::function<void(TRowItemViewObject* item)>;

    TRowItemViewObject(TRowViewObject* row, TObject* object);

    // ---- virtual operations, in slot order ----
    virtual bool GetFlag() const;
    virtual void ClearFlag();
    virtual void SetFlag();
    virtual void PaintCell(QPainter& painter, const QRect& rect, const TDisplayProperties& state,
                           bool option);
    virtual int GetCellTextWidth(QPainter& painter);
    // A further number an item may answer; 0 at base and in every class so far.
    virtual int GetItemValue() const;

    TRowViewObject* Row() const { return FRow; }
    TObject* Object() const { return FObject; }

    TItemChangeEvent OnChange;

private:
    bool FFlag = false;
    TRowViewObject* FRow;
    TObject* FObject;
};

// One row: its items (owned), the source objects (the first is the row's object) and related objects.
class TRowViewObject : public TList {
    T_DECLARE_CLASS(TRowViewObject)
public:
    explicit TRowViewObject(TTableRowData* table);
    // Frees the two object lists, then every item.
    ~TRowViewObject() override;
    TRowViewObject(const TRowViewObject&) = delete;
    TRowViewObject& operator=(const TRowViewObject&) = delete;

    // ---- virtual operations added, in slot order ----
    virtual bool IsReady() const;
    virtual void BindQueries();
    virtual void SetReady();

    // One item per object, owned by the row.
    void AddFieldItems(const TObjectArray& fields);
    // The first source object; nil when none.
    TObject* GetObject() const;
    TRowItemViewObject* ItemView(int index) const;

    bool ReadyFlag() const { return FReady; }
    TTableRowData* Table() const { return FTable; }
    TSourceObjectList& RelatedObjects() const { return *FRelatedObjects; }
    TSourceObjectList& SourceObjects() const { return *FSourceObjects; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool value) { FSelected = value; }

private:
    bool FReady = false;
    TTableRowData* FTable;
    std::unique_ptr<TSourceObjectList> FRelatedObjects;
    std::unique_ptr<TSourceObjectList> FSourceObjects;
    bool FSelected = false;
};

// The table: its rows, owned, with their selection.
class TTableRowData : public TListBase {
    T_DECLARE_CLASS(TTableRowData)
public:
    explicit TTableRowData(TObject* owner);
    // Frees the rows.
    ~TTableRowData() override;

    // Inserts a row of the row class with the object as source at the index (appended when out of range).
    virtual void AddRowForObject(TObject* object, int index);

    // The row's object; nil for a bad index or an empty slot.
    TObject* GetRowObject(int index) const;
    // From the start index; -1 when none.
    int IndexOfObject(const TObject* object, int start) const;
    void RemoveRowsOfObject(const TObject* object);
    void RemoveRowsOfObjectAt(int index);
    // A new row of the row class with the sources, the related objects and one item per field; its index.
    int AddRow(const TObjectArray& sources, const TObjectArray& related, const TObjectArray& fields);
    // Nil for a bad index.
    TRowViewObject* GetRow(int index) const;
    bool SelectOnly(int index);
    bool IsSelected(int index) const;
    TObject* GetSelectedObject() const;
    TObjectArray GetSelectedObjects() const;
    void SelectRange(int from, int to);
    bool ExtendSelection(int index);
    bool ToggleSelected(int index);

    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value) { FMultiSelect = value; }

protected:
    // A bare row of the row class.
    virtual std::unique_ptr<TRowViewObject> NewRow();
    bool ValidIndex(int index) const { return index >= 0 && index < Count(); }

private:
    bool FMultiSelect = false;
};

// Raw data tables: detached copies of query results as named columns and rows of typed cells.
#pragma once

#include "foundation/CommonTypesAndConstants.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/ListBaseObject.h"
#include "foundation/Variant.h"

#include <cstdint>
#include <memory>

class TRawDataTable;

// The root of the raw data classes: an object that knows its owner.
class TRDOBase : public TObject {
    T_DECLARE_CLASS(TRDOBase)
public:
    explicit TRDOBase(TObject* owner) : FOwner(owner) {}
    TObject* Owner() const { return FOwner; }

private:
    TObject* FOwner;
};

// A named thing with a caption.
class TRawDataInfo : public TRDOBase {
    T_DECLARE_CLASS(TRawDataInfo)
public:
    using TRDOBase::TRDOBase;
    virtual QString GetName() const { return FName; }
    virtual QString GetCaption() const { return FCaption; }
    void SetName(const QString& name) { FName = name; }
    void SetCaption(const QString& caption) { FCaption = caption; }

private:
    QString FName;
    QString FCaption;
};

// One column of a table.
class TRawDataFieldInfo : public TRawDataInfo {
    T_DECLARE_CLASS(TRawDataFieldInfo)
public:
    using TRawDataInfo::TRawDataInfo;
};

class TRawData : public TRDOBase {
    T_DECLARE_CLASS(TRawData)
public:
    using TRDOBase::TRDOBase;
};

// A list that owns its items; the item list is made on the first add.
class TRDOBaseList : public TRDOBase {
    T_DECLARE_CLASS(TRDOBaseList)
public:
    using TRDOBase::TRDOBase;
    template <class T> T* Add(std::unique_ptr<T> item) {
        EnsureList();
        T* added = item.release();
        FItems->Add(added);
        ItemAdded();
        return added;
    }
    // 0 without a list.
    int Count() const { return FItems ? FItems->Count() : 0; }
    // Nil without a list or out of range.
    TObject* GetItem(int index) const;
    // Raises the list's index error out of range.
    TObject* ItemAt(int index);
    int IndexOf(const TObject* item) const { return FItems ? FItems->IndexOf(item) : -1; }

protected:
    virtual void EnsureList();
    virtual void ItemAdded() {}
    TListBase* Items() const { return FItems.get(); }

private:
    std::unique_ptr<TListBase> FItems;
};

class TRawDataList : public TRDOBaseList {
    T_DECLARE_CLASS(TRawDataList)
public:
    using TRDOBaseList::TRDOBaseList;
};

class TRawDataObject : public TRawData {
    T_DECLARE_CLASS(TRawDataObject)
public:
    using TRawData::TRawData;
};

// One cell: a typed value with the field's name and display name.
class TRawDataField : public TRawData {
    T_DECLARE_CLASS(TRawDataField)
public:
    TRawDataField(TObject* row, const QString& name, const QString& caption, bool isNull);

    virtual void SetCaption(const QString& caption) { FCaption = caption; }
    virtual void SetNull(bool value) { FNull = value; }
    virtual void SetName(const QString& name) { FName = name; }
    virtual void SetColumnCaption(const QString& caption) { FColumnCaption = caption; }
    QString GetName();
    // The caption of the cell's column when its table has columns, else the display name.
    QString GetCaption();
    QString RefreshColumnCaption();
    virtual QString GetText() const = 0;
    virtual Variant GetVariant() const = 0;
    bool IsNull() const { return FNull; }
    const QString& ColumnCaption() const { return FColumnCaption; }

private:
    // The cell's place in its row, looked up once; -1 when the owner is not a row.
    int ColumnIndex();
    // The caption of the column at the cell's place; false when the table has no columns.
    bool ColumnCaptionAt(QString& caption);

    QString FName;
    QString FCaption;
    QString FColumnCaption;
    bool FColumnIndexResolved = false;
    std::int32_t FColumnIndex = -1;
    bool FNull = false;
};

// Integer-valued cells.
class TRawDataFieldInt : public TRawDataField {
    T_DECLARE_CLASS(TRawDataFieldInt)
public:
    using TRawDataField::TRawDataField;
    virtual std::int64_t GetAsNumber() const = 0;
    virtual std::int32_t GetAsInteger() const { return std::int32_t(GetAsNumber()); }
};

class TRawDataFieldInteger : public TRawDataFieldInt {
    T_DECLARE_CLASS(TRawDataFieldInteger)
public:
    TRawDataFieldInteger(TObject* row, const QString& name, const QString& caption, std::int32_t value);
    QString GetText() const override;
    Variant GetVariant() const override;
    std::int64_t GetAsNumber() const override { return FValue; }

private:
    std::int32_t FValue;
};

class TRawDataFieldByte : public TRawDataFieldInt {
    T_DECLARE_CLASS(TRawDataFieldByte)
public:
    TRawDataFieldByte(TObject* row, const QString& name, const QString& caption, std::uint8_t value);
    QString GetText() const override;
    Variant GetVariant() const override;
    std::int64_t GetAsNumber() const override { return FValue; }

private:
    std::int32_t FValue;
};

// An IPv4 address; a null cell has no address and an empty text.
class TRawDataFieldIPAddress : public TRawDataFieldInt {
    T_DECLARE_CLASS(TRawDataFieldIPAddress)
public:
    TRawDataFieldIPAddress(TObject* row, const QString& name, const QString& caption, std::uint32_t value);
    // The null cell.
    TRawDataFieldIPAddress(TObject* row, const QString& name, const QString& caption);
    QString GetText() const override;
    Variant GetVariant() const override;
    std::int64_t GetAsNumber() const override { return FValue; }

private:
    std::uint32_t FValue = 0;
};

// A MAC address: its text; as a number or Variant it is the integer cell's 0.
class TRawDataFieldMACAddress : public TRawDataFieldInteger {
    T_DECLARE_CLASS(TRawDataFieldMACAddress)
public:
    TRawDataFieldMACAddress(TObject* row, const QString& name, const QString& caption,
                            const TMACAddress& address);
    QString GetText() const override;
    const TMACAddress& Address() const { return FAddress; }

private:
    TMACAddress FAddress;
};

// An enumeration value with its ID text and caption; its text is the decimal value.
class TRawDataFieldEnum : public TRawDataFieldInteger {
    T_DECLARE_CLASS(TRawDataFieldEnum)
public:
    TRawDataFieldEnum(TObject* row, const QString& name, const QString& caption, std::int32_t value,
                      const QString& idText, const QString& valueCaption);
    const QString& IDText() const { return FIDText; }
    const QString& ValueCaption() const { return FValueCaption; }

private:
    QString FIDText;
    QString FValueCaption;
};

class TRawDataFieldString : public TRawDataField {
    T_DECLARE_CLASS(TRawDataFieldString)
public:
    TRawDataFieldString(TObject* row, const QString& name, const QString& caption, const QString& value);
    QString GetText() const override { return FValue; }
    Variant GetVariant() const override { return Variant(FValue); }

private:
    QString FValue;
};

// Floating cells: the value widened to 80 bits in the general format with 15 significant digits.
class TRawDataFieldFloat : public TRawDataField {
    T_DECLARE_CLASS(TRawDataFieldFloat)
public:
    using TRawDataField::TRawDataField;
    virtual long double GetAsNumber() const = 0;
    QString GetText() const override;
    Variant GetVariant() const override { return Variant(double(GetAsNumber())); }
};

class TRawDataFieldExtended : public TRawDataFieldFloat {
    T_DECLARE_CLASS(TRawDataFieldExtended)
public:
    TRawDataFieldExtended(TObject* row, const QString& name, const QString& caption, long double value);
    long double GetAsNumber() const override { return FValue; }

private:
    long double FValue;
};

class TRawDataFieldDouble : public TRawDataFieldFloat {
    T_DECLARE_CLASS(TRawDataFieldDouble)
public:
    TRawDataFieldDouble(TObject* row, const QString& name, const QString& caption, double value);
    long double GetAsNumber() const override { return FValue; }

private:
    double FValue;
};

class TRawDataFieldSingle : public TRawDataFieldFloat {
    T_DECLARE_CLASS(TRawDataFieldSingle)
public:
    TRawDataFieldSingle(TObject* row, const QString& name, const QString& caption, float value);
    long double GetAsNumber() const override { return FValue; }

private:
    float FValue;
};

// A date and time shown in the PC's short date, with the long time when the time of day is not 0.
class TRawDataFieldDateTime : public TRawDataField {
    T_DECLARE_CLASS(TRawDataFieldDateTime)
public:
    TRawDataFieldDateTime(TObject* row, const QString& name, const QString& caption, TDateTime value);
    QString GetText() const override;
    Variant GetVariant() const override { return Variant::FromDate(FValue); }

private:
    TDateTime FValue;
};

// A flag shown as its display text when set, else "True" or "False".
class TRawDataFieldBoolean : public TRawDataField {
    T_DECLARE_CLASS(TRawDataFieldBoolean)
public:
    TRawDataFieldBoolean(TObject* row, const QString& name, const QString& caption, bool value);
    QString GetText() const override;
    Variant GetVariant() const override { return Variant(FValue); }
    void SetDisplayText(const QString& text) { FDisplayText = text; }

private:
    bool FValue;
    QString FDisplayText;
};

class TRawDataFieldList : public TRawDataList {
    T_DECLARE_CLASS(TRawDataFieldList)
public:
    using TRawDataList::TRawDataList;
};

// One row of a table: its cells in column order.
class TRawDataTableRow : public TRawDataFieldList {
    T_DECLARE_CLASS(TRawDataTableRow)
public:
    explicit TRawDataTableRow(TObject* owner);
    // The owner when that is a table.
    TRawDataTable* Table() const { return FTable; }
    // Raises the list's index error beyond the row's cells.
    TRawDataField* Cell(int index) { return static_cast<TRawDataField*>(ItemAt(index)); }

private:
    TRawDataTable* FTable;
};

class TRawDataTableRows : public TRawDataList {
    T_DECLARE_CLASS(TRawDataTableRows)
public:
    using TRawDataList::TRawDataList;
};

// An index order over a list, sorted once on first use, with a binary search.
class TSortedIndex : public TSortCallBackObject {
    T_DECLARE_CLASS(TSortedIndex)
public:
    using TFindCompare = int (*)(TObject* item, const void* context);

    void SetList(TListBase* list);
    void* GetItem(int index) override;
    bool Ascending() override { return !FDescending; }
    // -1 without a list.
    int Count() override;
    void EnsureSorted();
    // Forgets the order, so that the next use sorts again.
    void Invalidate() { FBuilt = false; }
    // The list index of an item that compares equal to the context; -1 when none.
    int Find(TFindCompare compare, const void* context);

private:
    bool FDescending = false;
    TLongIntArray FIndexOrder;
    TListBase* FList = nullptr;
    bool FBuilt = false;
};

// Orders columns by name with a case-sensitive ordinal comparison.
class TRDInfoListNameIndex : public TSortedIndex {
    T_DECLARE_CLASS(TRDInfoListNameIndex)
public:
    int Compare(void* a, void* b) override;
    int IndexOfName(const QString& name);
};

// A list of named infos with an index by name.
class TRawDataInfoList : public TRDOBaseList {
    T_DECLARE_CLASS(TRawDataInfoList)
public:
    explicit TRawDataInfoList(TObject* owner);
    ~TRawDataInfoList() override;
    // Case-sensitive; -1 when no item has the name.
    int IndexOfName(const QString& name);
    // All names joined by CR LF.
    QString GetText() const;
    TRawDataInfo* Info(int index) const { return static_cast<TRawDataInfo*>(GetItem(index)); }

protected:
    void EnsureList() override;
    void ItemAdded() override { FNameIndex->Invalidate(); }

private:
    std::unique_ptr<TRDInfoListNameIndex> FNameIndex;
};

class TRawDataTableColumnsInfo : public TRawDataInfoList {
    T_DECLARE_CLASS(TRawDataTableColumnsInfo)
public:
    using TRawDataInfoList::TRawDataInfoList;
};

// Named columns and rows of cells, read row by row through a cursor.
class TRawDataTable : public TRawDataObject {
    T_DECLARE_CLASS(TRawDataTable)
public:
    explicit TRawDataTable(TObject* owner = nullptr);
    ~TRawDataTable() override;

    TRawDataFieldInfo* AddColumn();
    TRawDataTableRow* AddRow();
    // Nil until a column is added.
    TRawDataTableColumnsInfo* Columns() const { return FColumns.get(); }
    // -1 without columns.
    int GetColumnIndex(const QString& name);
    // -1 when no row was ever added.
    int GetRowCount() const;
    // Nil outside 0 .. row count - 1.
    TRawDataTableRow* GetRow(int index) const;
    // Nil when the row or the column does not exist.
    TRawDataField* GetCell(int rowIndex, const QString& columnName);
    static TRawDataTable* AsRawDataTable(TObject* object);

    // The sequential reader: the cursor starts at 0.
    void First() { FCursor = 0; }
    bool Eof() const { return FCursor >= GetRowCount(); }
    void Next();
    // Back one row while the cursor is above the first.
    void Prior();
    // The text of the current row's cell of the column, empty without one.
    QString FieldText(const QString& columnName);
    // The column names joined by CR LF.
    QString FieldNames() const;
    std::int32_t Cursor() const { return FCursor; }

private:
    std::unique_ptr<TRawDataTableColumnsInfo> FColumns;
    std::unique_ptr<TRawDataTableRows> FRows;
    std::int32_t FCursor = 0;
};

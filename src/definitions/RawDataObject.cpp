/*
 * Holds query results in memory as a table of typed cells that can be read as text or as variants.
 * TRawDataTable creates its column and row lists on the first add; a cell finds its column by its
 * position in the row and takes its caption from there. Lookups by column name go through
 * TSortedIndex, which sorts positions on first use and leaves the list itself in order. Missing
 * rows, columns or cells show up as null, -1 or an empty text instead of an exception.
 */
#include "RawDataObject.h"

#include "foundation/FixedFormats.h"
#include "platform/SysUtils.h"

T_DEFINE_CLASS(TRDOBase, TObject)
T_DEFINE_CLASS(TRawDataInfo, TRDOBase)
T_DEFINE_CLASS(TRawDataFieldInfo, TRawDataInfo)
T_DEFINE_CLASS(TRawData, TRDOBase)
T_DEFINE_CLASS(TRDOBaseList, TRDOBase)
T_DEFINE_CLASS(TRawDataList, TRDOBaseList)
T_DEFINE_CLASS(TRawDataObject, TRawData)
T_DEFINE_CLASS(TRawDataTable, TRawDataObject)
T_DEFINE_CLASS(TRawDataField, TRawData)
T_DEFINE_CLASS(TRawDataFieldInt, TRawDataField)
T_DEFINE_CLASS(TRawDataFieldInteger, TRawDataFieldInt)
T_DEFINE_CLASS(TRawDataFieldByte, TRawDataFieldInt)
T_DEFINE_CLASS(TRawDataFieldIPAddress, TRawDataFieldInt)
T_DEFINE_CLASS(TRawDataFieldMACAddress, TRawDataFieldInteger)
T_DEFINE_CLASS(TRawDataFieldEnum, TRawDataFieldInteger)
T_DEFINE_CLASS(TRawDataFieldString, TRawDataField)
T_DEFINE_CLASS(TRawDataFieldFloat, TRawDataField)
T_DEFINE_CLASS(TRawDataFieldExtended, TRawDataFieldFloat)
T_DEFINE_CLASS(TRawDataFieldDouble, TRawDataFieldFloat)
T_DEFINE_CLASS(TRawDataFieldSingle, TRawDataFieldFloat)
T_DEFINE_CLASS(TRawDataFieldDateTime, TRawDataField)
T_DEFINE_CLASS(TRawDataFieldBoolean, TRawDataField)
T_DEFINE_CLASS(TRawDataFieldList, TRawDataList)
T_DEFINE_CLASS(TRawDataTableRow, TRawDataFieldList)
T_DEFINE_CLASS(TRawDataTableRows, TRawDataList)
T_DEFINE_CLASS(TRawDataInfoList, TRDOBaseList)
T_DEFINE_CLASS(TRawDataTableColumnsInfo, TRawDataInfoList)
T_DEFINE_CLASS(TSortedIndex, TSortCallBackObject)
T_DEFINE_CLASS(TRDInfoListNameIndex, TSortedIndex)

// ---- lists ----

TObject* TRDOBaseList::GetItem(int index) const {
    // Gives null for a bad index and does not create the list, unlike ItemAt, which creates it and
    // passes the index on unchecked.
    return FItems && index >= 0 && index < FItems->Count() ? FItems->Items(index) : nullptr;
}

TObject* TRDOBaseList::ItemAt(int index) {
    EnsureList();
    return FItems->Items(index);
}

void TRDOBaseList::EnsureList() {
    if (FItems)
        return;
    FItems = TListBase::CreateOwned(this);
    // The list owns its items from here on, so pointers handed out by GetItem or ItemAt are
    // borrowed.
    FItems->SetOwnsObjects(true);
}

// ---- cells ----

TRawDataField::TRawDataField(TObject* row, const QString& name, const QString& caption, bool isNull)
    : TRawData(row), FName(name), FCaption(caption), FNull(isNull) {}

// The position is looked up once and then kept, -1 included. A cell therefore has to stand in its
// final place in the row before the first call, and must not be moved afterwards.
int TRawDataField::ColumnIndex() {
    if (!FColumnIndexResolved) {
        const auto* row = dynamic_cast<TRawDataTableRow*>(Owner());
        FColumnIndex = row ? row->IndexOf(this) : -1;
        FColumnIndexResolved = true;
    }
    return FColumnIndex;
}

// Returns false and leaves the caption untouched when the cell has no row, the row has no table or
// the table has no columns. The callers pass their own field, so in that case they keep the text
// they had.
bool TRawDataField::ColumnCaptionAt(QString& caption) {
    const int index = ColumnIndex();
    const auto* row = dynamic_cast<TRawDataTableRow*>(Owner());
    const TRawDataTable* table = row ? row->Table() : nullptr;
    if (index < 0 || !table || !table->Columns())
        return false;
    const TRawDataInfo* column = table->Columns()->Info(index);
    // A cell beyond the last column has no column info; its caption is emptied, and the call still
    // counts as answered.
    caption = column ? column->GetCaption() : QString();
    return true;
}

QString TRawDataField::GetName() {
    // Called for its side effect: reading the name also settles the cached column index.
    ColumnIndex();
    return FName;
}

QString TRawDataField::GetCaption() {
    // Overwrites the caption from the constructor with the column's one, so the constructor's text
    // lasts only while no column can be found.
    ColumnCaptionAt(FCaption);
    return FCaption;
}

QString TRawDataField::RefreshColumnCaption() {
    // Fills a separate field, so the cell's own caption is not changed as it is by GetCaption.
    ColumnCaptionAt(FColumnCaption);
    return FColumnCaption;
}

TRawDataFieldInteger::TRawDataFieldInteger(TObject* row, const QString& name, const QString& caption,
                                           std::int32_t value)
    : TRawDataFieldInt(row, name, caption, false), FValue(value) {}

QString TRawDataFieldInteger::GetText() const {
    return IntToStr(FValue);
}

Variant TRawDataFieldInteger::GetVariant() const {
    return Variant(FValue);
}

TRawDataFieldByte::TRawDataFieldByte(TObject* row, const QString& name, const QString& caption,
                                     std::uint8_t value)
    : TRawDataFieldInt(row, name, caption, false), FValue(value) {}

QString TRawDataFieldByte::GetText() const {
    return IntToStr(FValue);
}

Variant TRawDataFieldByte::GetVariant() const {
    // Widened to 16 bits with sign, which holds the full range 0 to 255; a value of 200 stays 200.
    return Variant(std::int16_t(FValue));
}

TRawDataFieldIPAddress::TRawDataFieldIPAddress(TObject* row, const QString& name, const QString& caption,
                                               std::uint32_t value)
    : TRawDataFieldInt(row, name, caption, false), FValue(value) {}

// Makes a null cell. GetText tests IsNull before it reads FValue, so no number is shown for it.
TRawDataFieldIPAddress::TRawDataFieldIPAddress(TObject* row, const QString& name, const QString& caption)
    : TRawDataFieldInt(row, name, caption, true) {}

QString TRawDataFieldIPAddress::GetText() const {
    return IsNull() ? QString() : IPAddressToStr(FValue);
}

Variant TRawDataFieldIPAddress::GetVariant() const {
    // Goes through GetText, so the variant holds the address as text, and for a null cell an empty
    // string.
    return Variant(GetText());
}

// The integer base just gets 0; the address itself is kept in FAddress, from which GetText is
// made.
TRawDataFieldMACAddress::TRawDataFieldMACAddress(TObject* row, const QString& name, const QString& caption,
                                                 const TMACAddress& address)
    : TRawDataFieldInteger(row, name, caption, 0), FAddress(address) {}

QString TRawDataFieldMACAddress::GetText() const {
    return MACAddressToStr(FAddress);
}

TRawDataFieldEnum::TRawDataFieldEnum(TObject* row, const QString& name, const QString& caption,
                                     std::int32_t value, const QString& idText, const QString& valueCaption)
    : TRawDataFieldInteger(row, name, caption, value), FIDText(idText), FValueCaption(valueCaption) {}

TRawDataFieldString::TRawDataFieldString(TObject* row, const QString& name, const QString& caption,
                                         const QString& value)
    : TRawDataField(row, name, caption, false), FValue(value) {}

QString TRawDataFieldFloat::GetText() const {
    // Shared by the float cells through GetAsNumber. It asks for 15 digits, the number of decimal
    // digits that a double is sure to keep.
    return FloatToStrGeneral(GetAsNumber(), 15);
}

TRawDataFieldExtended::TRawDataFieldExtended(TObject* row, const QString& name, const QString& caption,
                                             long double value)
    : TRawDataFieldFloat(row, name, caption, false), FValue(value) {}

TRawDataFieldDouble::TRawDataFieldDouble(TObject* row, const QString& name, const QString& caption,
                                         double value)
    : TRawDataFieldFloat(row, name, caption, false), FValue(value) {}

TRawDataFieldSingle::TRawDataFieldSingle(TObject* row, const QString& name, const QString& caption,
                                         float value)
    : TRawDataFieldFloat(row, name, caption, false), FValue(value) {}

TRawDataFieldDateTime::TRawDataFieldDateTime(TObject* row, const QString& name, const QString& caption,
                                             TDateTime value)
    : TRawDataField(row, name, caption, false), FValue(value) {}

QString TRawDataFieldDateTime::GetText() const {
    // Follows the local format settings, so the same value can read differently on another system;
    // compare values, not these texts.
    return DateTimeToStr(FValue, LocalFormatSettings());
}

TRawDataFieldBoolean::TRawDataFieldBoolean(TObject* row, const QString& name, const QString& caption,
                                           bool value)
    : TRawDataField(row, name, caption, false), FValue(value) {}

QString TRawDataFieldBoolean::GetText() const {
    // A display text that is set wins for both true and false; the fixed English words are the
    // fallback.
    if (!FDisplayText.isEmpty())
        return FDisplayText;
    return FValue ? QStringLiteral("True") : QStringLiteral("False");
}

// ---- rows ----

TRawDataTableRow::TRawDataTableRow(TObject* owner)
    : TRawDataFieldList(owner), FTable(dynamic_cast<TRawDataTable*>(owner)) {}

// ---- name index ----

void TSortedIndex::SetList(TListBase* list) {
    FList = list;
    // Marks the order as outdated, so the next Find sorts again, even when the same list is
    // passed.
    FBuilt = false;
}

void* TSortedIndex::GetItem(int index) {
    return FList->Items(index);
}

int TSortedIndex::Count() {
    // No list gives -1, which keeps it apart from an empty list with 0.
    return FList ? FList->Count() : -1;
}

void TSortedIndex::EnsureSorted() {
    if (FBuilt || !FList)
        return;
    // Stores positions, not items. For the names C, A, B the order is 1, 2, 0. It is kept until
    // SetList is called again, so names must not change in between.
    FIndexOrder = SortIndexBySortObject(*this);
    FBuilt = true;
}

// Binary search for a position in the list. The compare function must order items as Compare does
// and return a negative number when the item comes before the wanted one. With equal names the
// result is whichever the search meets first, not necessarily the first in the list.
int TSortedIndex::Find(TFindCompare compare, const void* context) {
    if (!compare || !FList)
        return -1;
    EnsureSorted();
    if (FIndexOrder.isEmpty())
        return -1;
    int low = 0;
    int high = int(FIndexOrder.size()) - 1;
    for (;;) {
        // Rounds down, so middle is below high while two or more candidates remain, and either
        // branch below shrinks the range. For C in the order 1, 2, 0 of C, A, B: middle 1 is B,
        // too small, so low becomes 2, which is C, and the result is list position 0.
        const int middle = (low + high) / 2;
        const int r = compare(FList->Items(FIndexOrder[middle]), context);
        if (r == 0)
            return FIndexOrder[middle];
        // Tested after the comparison, so the last candidate is still compared before the search
        // gives up.
        if (low == high)
            return -1;
        if (r < 0)
            low = middle + 1;
        else
            high = middle;
    }
}

namespace {

int CompareNames(const QString& a, const QString& b) {
    // Sorting and searching both come through here, which keeps them consistent. Case counts: a
    // capital B sorts before a small a, and two names differing in case are different columns.
    return QString::compare(a, b, Qt::CaseSensitive);
}

int CompareInfoWithName(TObject* item, const void* context) {
    // The context has to point to a QString, as IndexOfName passes it.
    return CompareNames(static_cast<TRawDataInfo*>(item)->GetName(), *static_cast<const QString*>(context));
}

} // namespace

int TRDInfoListNameIndex::Compare(void* a, void* b) {
    // Cast back to TObject first, the type the pointers had before they became void; going
    // straight to the derived class could give a wrong address.
    return CompareNames(static_cast<TRawDataInfo*>(static_cast<TObject*>(a))->GetName(),
                        static_cast<TRawDataInfo*>(static_cast<TObject*>(b))->GetName());
}

int TRDInfoListNameIndex::IndexOfName(const QString& name) {
    return Find(CompareInfoWithName, &name);
}

// ---- info lists ----

TRawDataInfoList::TRawDataInfoList(TObject* owner)
    : TRDOBaseList(owner), FNameIndex(std::make_unique<TRDInfoListNameIndex>()) {}

TRawDataInfoList::~TRawDataInfoList() = default;

void TRawDataInfoList::EnsureList() {
    TRDOBaseList::EnsureList();
    // Each call hands the list to the index again and so discards the sorted order.
    FNameIndex->SetList(Items());
}

int TRawDataInfoList::IndexOfName(const QString& name) {
    return FNameIndex->IndexOfName(name);
}

QString TRawDataInfoList::GetText() const {
    QStringList names;
    for (int i = 0; i < Count(); ++i)
        names.append(Info(i)->GetName());
    return names.join(QStringLiteral("\r\n"));
}

// ---- table ----

TRawDataTable::TRawDataTable(TObject* owner) : TRawDataObject(owner) {}

TRawDataTable::~TRawDataTable() = default;

TRawDataFieldInfo* TRawDataTable::AddColumn() {
    if (!FColumns)
        FColumns = std::make_unique<TRawDataTableColumnsInfo>(this);
    // The list takes ownership; the returned pointer is for filling in the new column.
    return FColumns->Add(std::make_unique<TRawDataFieldInfo>(FColumns.get()));
}

TRawDataTableRow* TRawDataTable::AddRow() {
    if (!FRows)
        FRows = std::make_unique<TRawDataTableRows>(this);
    // The row's owner is the table, not the row list, because the row's constructor derives its
    // table from the owner and the cells need that table for their captions.
    return FRows->Add(std::make_unique<TRawDataTableRow>(this));
}

int TRawDataTable::GetColumnIndex(const QString& name) {
    return FColumns ? FColumns->IndexOfName(name) : -1;
}

int TRawDataTable::GetRowCount() const {
    // Gives -1 until the first AddRow, so a caller's loop or test must not take the count as never
    // negative.
    return FRows ? FRows->Count() : -1;
}

TRawDataTableRow* TRawDataTable::GetRow(int index) const {
    if (index < 0 || index >= GetRowCount())
        return nullptr;
    return static_cast<TRawDataTableRow*>(FRows->GetItem(index));
}

TRawDataField* TRawDataTable::GetCell(int rowIndex, const QString& columnName) {
    TRawDataTableRow* row = GetRow(rowIndex);
    // A missing row gives column -1 as well, so the one test below also protects the use of row.
    const int column = row ? GetColumnIndex(columnName) : -1;
    return column < 0 ? nullptr : row->Cell(column);
}

TRawDataTable* TRawDataTable::AsRawDataTable(TObject* object) {
    return dynamic_cast<TRawDataTable*>(object);
}

void TRawDataTable::Next() {
    // The cursor may reach the row count, one past the last row: with 3 rows it stops at 3. GetRow
    // gives null there and FieldText an empty text, which marks the end.
    if (FCursor < GetRowCount())
        ++FCursor;
}

void TRawDataTable::Prior() {
    if (FCursor > 0)
        --FCursor;
}

QString TRawDataTable::FieldText(const QString& columnName) {
    const TRawDataField* cell = GetCell(FCursor, columnName);
    // An empty text can mean no current row, an unknown column or an empty cell; use GetCell to
    // tell these apart.
    return cell ? cell->GetText() : QString();
}

QString TRawDataTable::FieldNames() const {
    return FColumns ? FColumns->GetText() : QString();
}

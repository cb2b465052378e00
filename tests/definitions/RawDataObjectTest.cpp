/*
 * Checks a raw data table that is filled by hand with columns, rows and typed cells. Cells are
 * reached by column name, which is turned into an index into the row, and First, Next and Eof move
 * one cursor through the rows. The last tests compare the text and the variant that each cell type
 * gives for a value.
 */
#include "definitions/RawDataObject.h"

#include "common/Raised.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// A table with the columns and one row of string cells holding "<column><row>".
std::unique_ptr<TRawDataTable> MakeTable(const QStringList& columns, int rows) {
    // The columns come first and each row then gets its cells in the same order, because a
    // column's index is used to pick the cell.
    auto table = std::make_unique<TRawDataTable>();
    for (const QString& name : columns) {
        TRawDataFieldInfo* column = table->AddColumn();
        column->SetName(name);
        column->SetCaption(name + " caption");
    }
    for (int r = 0; r < rows; ++r) {
        TRawDataTableRow* row = table->AddRow();
        for (const QString& name : columns)
            row->Add(
                std::make_unique<TRawDataFieldString>(row, name, name + " field", name + QString::number(r)));
    }
    return table;
}

} // namespace

TEST(RawDataTable, WithoutRowsNothingIsRead) {
    TRawDataTable table;
    // No rows is reported as -1 and not as 0; columns alone do not change that.
    EXPECT_EQ(table.GetRowCount(), -1);
    EXPECT_EQ(table.GetColumnIndex("Name"), -1);
    EXPECT_EQ(table.GetRow(0), nullptr);
    EXPECT_EQ(table.GetCell(0, "Name"), nullptr);
    EXPECT_EQ(table.FieldNames(), "");
    table.First();
    EXPECT_TRUE(table.Eof());

    const auto columnsOnly = MakeTable({"Name"}, 0);
    EXPECT_EQ(columnsOnly->GetRowCount(), -1);
    EXPECT_TRUE(columnsOnly->Eof());
}

TEST(RawDataTable, SequentialReadByColumnName) {
    const auto table = MakeTable({"Name", "Address"}, 2);
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_EQ(table->FieldNames(), "Name\r\nAddress");
    QStringList read;
    // An unknown column reads as an empty text, which is why each expected entry ends in a slash.
    for (table->First(); !table->Eof(); table->Next())
        read.append(table->FieldText("Address") + "/" + table->FieldText("Name") + "/" +
                    table->FieldText("None"));
    EXPECT_EQ(read, QStringList({"Address0/Name0/", "Address1/Name1/"}));
    // At the end Next does nothing more: the cursor stays at 2, the row count.
    table->Next();
    EXPECT_EQ(table->Cursor(), 2);

    EXPECT_EQ(table->GetRow(-1), nullptr);
    EXPECT_EQ(table->GetRow(2), nullptr);
    EXPECT_EQ(table->GetCell(1, "Nothing"), nullptr);
    EXPECT_EQ(table->GetCell(5, "Name"), nullptr);
    EXPECT_EQ(TRawDataTable::AsRawDataTable(table.get()), table.get());
    EXPECT_EQ(TRawDataTable::AsRawDataTable(table->GetRow(0)), nullptr);
    EXPECT_EQ(table->GetRow(0)->Table(), table.get());
}

TEST(RawDataTable, ColumnNamesAreCaseSensitiveAndLateColumnsAreFound) {
    const auto table = MakeTable({"name", "b", "a"}, 1);
    EXPECT_EQ(table->Columns()->IndexOfName("Name"), -1);
    EXPECT_EQ(table->Columns()->IndexOfName("name"), 0);
    EXPECT_EQ(table->GetColumnIndex("a"), 2);
    EXPECT_EQ(table->GetColumnIndex("b"), 1);
    // Lookups have already run at this point, so a column added later must still be found, and the
    // earlier indexes must not move.
    table->AddColumn()->SetName("late");
    EXPECT_EQ(table->GetColumnIndex("late"), 3);
    EXPECT_EQ(table->GetColumnIndex("a"), 2);
    // A column beyond the row's cells raises the list's index error.
    EXPECT_EQ(RaisedText([&] { table->GetCell(0, "late"); }).section(':', 0, 0), "EListError");
}

TEST(RawDataTable, CellsTakeTheirCaptionFromTheirColumn) {
    const auto table = MakeTable({"Name"}, 1);
    TRawDataField* cell = table->GetCell(0, "Name");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetName(), "Name");
    // The cell was made with "Name field", but the column's caption takes precedence.
    EXPECT_EQ(cell->GetCaption(), "Name caption");
    EXPECT_EQ(cell->RefreshColumnCaption(), "Name caption");
    // Without a row there is no column to ask, so the cell's own caption is used.
    TRawDataFieldString detached(nullptr, "N", "Display", "text");
    EXPECT_EQ(detached.GetCaption(), "Display");
    EXPECT_EQ(detached.GetVariant(), Variant("text"));
}

TEST(RawDataTable, CellTexts) {
    TRawDataTable table;
    TRawDataTableRow* row = table.AddRow();
    TMACAddress mac;
    // The bytes are stored last to first: Bytes[0], 0x5E, is printed at the end of
    // "00:1A:2B:3C:4D:5E".
    mac.Bytes = {0x5E, 0x4D, 0x3C, 0x2B, 0x1A, 0x00};
    TDateTime date = 0;
    TDateTime time = 0;
    ASSERT_TRUE(TryEncodeDate(2024, 2, 3, date));
    ASSERT_TRUE(TryEncodeTime(6, 7, 8, 0, time));
    TRawDataFieldBoolean shown(row, "B", "B", false);
    // Replaces the text only; the variant remains false.
    shown.SetDisplayText("off");
    // Made without an address, which is null with an empty text and not 0.0.0.0.
    const TRawDataFieldIPAddress nullAddress(row, "IP", "IP");
    // Holds the cells by reference, so each must be a named object that outlives the array.
    struct TCase {
        const TRawDataField& Cell;
        QString Text;
        Variant Value;
    };
    const TRawDataFieldInteger integer(row, "I", "I", -5);
    const TRawDataFieldByte byte(row, "Y", "Y", 255);
    // The highest byte is printed first: 0xC8 is 200, giving 200.0.0.1. As a number it must stay
    // positive, 3355443201, although the top bit is set.
    const TRawDataFieldIPAddress address(row, "IP", "IP", 0xC8000001);
    const TRawDataFieldMACAddress macCell(row, "M", "M", mac);
    // The text is the number 2; neither of the two names is shown.
    const TRawDataFieldEnum enumCell(row, "E", "E", 2, "HIGH", "High");
    // Widening 0.1f to double gives about 0.10000000149011612, which is shown with 15 significant
    // digits.
    const TRawDataFieldSingle single(row, "S", "S", 0.1f);
    const TRawDataFieldDouble real(row, "D", "D", 1e20);
    const TRawDataFieldExtended extended(row, "X", "X", 2.5L);
    const TRawDataFieldDateTime midnight(row, "T", "T", date);
    const TRawDataFieldBoolean flag(row, "B", "B", true);
    // Taken from the system locale, so the expected text follows the machine the test runs on.
    const QString shortDate = QLocale::system().toString(QDate(2024, 2, 3), QLocale::ShortFormat);
    const TCase cases[] = {
        {integer, "-5", Variant(-5)},
        {byte, "255", Variant(std::int16_t(255))},
        {address, "200.0.0.1", Variant("200.0.0.1")},
        {nullAddress, "", Variant("")},
        {macCell, "00:1A:2B:3C:4D:5E", Variant(0)},
        {enumCell, "2", Variant(2)},
        {single, "0.100000001490116", Variant(double(0.1f))},
        {real, "1E20", Variant(1e20)},
        {extended, "2.5", Variant(2.5)},
        {midnight, shortDate, Variant::FromDate(date)},
        {flag, "True", Variant(true)},
        {shown, "off", Variant(false)},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.Cell.GetText(), c.Text) << c.Cell.ClassName().toStdString();
        EXPECT_EQ(c.Cell.GetVariant(), c.Value) << c.Cell.ClassName().toStdString();
    }
    EXPECT_EQ(address.GetAsNumber(), 0xC8000001LL);
    EXPECT_TRUE(nullAddress.IsNull());
    // A time other than midnight is appended after a space. Its format depends on the locale, so
    // only the start is compared.
    const TRawDataFieldDateTime withTime(row, "T", "T", CombineDateTime(date, time));
    EXPECT_TRUE(withTime.GetText().startsWith(shortDate + " ")) << withTime.GetText().toStdString();
}

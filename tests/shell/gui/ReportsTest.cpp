// The report parts: the dataset over a query table and its cursor, the report classes and their data
// modules, the template file, the prepared pages with their CSV, and the designer's unknown columns.
#include "common/Fixtures.h"
#include "shell/support/ShellTestSupport.h"

#include "definitions/RawDataObject.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FRXReports.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FormReportDesigner.h"
#include "shell/gui/PreparedReport.h"
#include "shell/gui/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A table of string cells "<column><row>" over the columns.
std::unique_ptr<TRawDataTable> ReportsTestTable(const QStringList& columns, int rows) {
    // The table owns its rows and takes each cell through a unique_ptr, while the raw row pointer
    // only serves to fill it. Cells are added in the order of the columns, so for {"A", "B"} the
    // second row holds "A1" and "B1". With zero rows the columns are still there, which keeps an
    // empty table distinct from no table.
    auto table = std::make_unique<TRawDataTable>();
    for (const QString& name : columns)
        table->AddColumn()->SetName(name);
    for (int r = 0; r < rows; ++r) {
        TRawDataTableRow* row = table->AddRow();
        for (const QString& name : columns)
            row->Add(std::make_unique<TRawDataFieldString>(row, name, name, name + QString::number(r)));
    }
    return table;
}

// The rows a report reads, one text per row: the cells of the fields joined by "|".
QStringList ReportsReadAll(TReportUserDataSet& dataSet, const QStringList& fields) {
    QStringList rows;
    // First puts the cursor back at the start, so the data set may stand anywhere before the call;
    // afterwards it is at the end. A field the data set lacks still adds an empty cell, so the
    // separators keep the positions of the others.
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        QStringList cells;
        for (const QString& field : fields)
            cells.append(dataSet.Value(field));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// Each column gets a caption that differs from its field name, so a test can tell which of the two
// was printed: "Unit" becomes "Unit caption". What is not set here keeps the template's own
// defaults.
TReportTemplate ReportsTestTemplate(const QStringList& fields) {
    TReportTemplate result;
    result.Title = QStringLiteral("Test");
    for (const QString& field : fields)
        result.Columns.append({field, field + QStringLiteral(" caption"), 30, TReportAlignment::Left});
    return result;
}

} // namespace

// Walks the cursor forward and back past both ends and checks that it stops there. The end is the
// position one past the last row: with 3 rows, five steps forward give 3 with Eof, and five steps
// back give 0.
TEST(ReportDataSource, TheCursorFollowsTheTableAndAMissingColumnAnswersEmpty) {
    struct TCase {
        int Rows;
        int StepsForward;
        int AfterForward;
        bool EofAfterForward;
        int StepsBack;
        int AfterBack;
    };
    for (const TCase& c :
         {TCase{0, 0, 0, true, 0, 0}, TCase{0, 2, 0, true, 2, 0}, TCase{3, 2, 2, false, 1, 1},
          TCase{3, 5, 3, true, 5, 0}, TCase{1, 1, 1, true, 3, 0}}) {
        // The module is declared before the source and so is destroyed after it. A QObject child
        // on the stack must go before its parent, or the parent would delete it as well.
        TReportDataModule module(nullptr);
        TFRX_UserDataSource source(&module, ReportsTestTable({"A", "B"}, c.Rows));
        source.First();
        // Only an empty table is at its end straight after First.
        EXPECT_EQ(source.Eof(), c.Rows == 0) << c.Rows;
        for (int i = 0; i < c.StepsForward; ++i)
            source.Next();
        EXPECT_EQ(source.RowIndex(), c.AfterForward) << c.Rows << " rows, " << c.StepsForward << " forward";
        EXPECT_EQ(source.Eof(), c.EofAfterForward) << c.Rows << " rows, " << c.StepsForward << " forward";
        // Stepping back starts from wherever the forward steps stopped, not from the number asked
        // for. With 1 row and one step forward the cursor is at 1, and three steps back take it to
        // 0.
        for (int i = 0; i < c.StepsBack; ++i)
            source.Prior();
        EXPECT_EQ(source.RowIndex(), c.AfterBack) << c.Rows << " rows, " << c.StepsBack << " back";
    }

    TReportDataModule module(nullptr);
    TFRX_UserDataSource source(&module, ReportsTestTable({"A", "B"}, 3));
    EXPECT_EQ(source.Fields(), QStringList({"A", "B"}));
    // The missing field is asked for between two real ones and the real ones out of table order,
    // so cells are shown to be found by name and not by position.
    EXPECT_EQ(ReportsReadAll(source, {"B", "Missing", "A"}), QStringList({"B0||A0", "B1||A1", "B2||A2"}));

    // Without a table the cursor has no position at all: the index is -1, where an empty table
    // gives 0. Eof holds in both cases, so a reading loop ends at once.
    TFRX_UserDataSource none(&module, nullptr);
    none.First();
    EXPECT_TRUE(none.Eof());
    EXPECT_EQ(none.Value(QStringLiteral("A")), "");
    EXPECT_EQ(none.RowIndex(), -1);
}

// Covers the round trip through a file, the repair of bad attribute values and the error for a
// file that is no template. Bad values are tolerated one by one, whereas broken XML or a wrong
// root element throws EReportTemplate.
TEST(ReportTemplate, AFileKeepsEveryPartAndABadOneNamesItself) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TReportTemplate written = ReportsTestTemplate({"UnitName", "EthDevs/eth0/IPAddress"});
    // The ampersand and the quotes must be escaped in XML, so the title comes back equal only if
    // writing and reading agree on that. The values set below differ from those a template without
    // them gets, so a part lost on the way would show in the comparison.
    written.Title = QStringLiteral("Units & \"friends\"");
    written.Orientation = TReportOrientation::Landscape;
    written.Columns[1].Width = 44;
    written.Columns[1].Alignment = TReportAlignment::Right;
    written.GroupField = QStringLiteral("UnitName");
    written.RowCountFooter = false;
    // A missing folder is made.
    const QString path = dir.filePath(QStringLiteral("_Reports/units.fr3"));
    written.SaveToFile(path);
    EXPECT_EQ(TReportTemplate::LoadFromFile(path), written);

    // Widths outside the limits are brought within them; unknown words take the defaults.
    const TReportTemplate read = TReportTemplate::FromXml(
        R"(<Report Orientation="sideways"><Column Field="A" Width="1000" Align="middle"/><Column Field="B" Width="x"/></Report>)");
    ASSERT_EQ(read.Columns.size(), 2);
    // The width 1000 is a number and is cut to the maximum, while "x" is no number and gives the
    // default width. The row count footer is not mentioned in the text and so stays on.
    EXPECT_EQ(read.Columns[0].Width, TReportColumn::MaxWidth);
    EXPECT_EQ(read.Columns[0].Alignment, TReportAlignment::Left);
    EXPECT_EQ(read.Columns[1].Width, TReportColumn::DefaultWidth);
    EXPECT_EQ(read.Orientation, TReportOrientation::Portrait);
    EXPECT_TRUE(read.RowCountFooter);

    // The first text is not well-formed XML; the second is well-formed but has another root
    // element. Both go into the folder that SaveToFile made above, since QFile makes no folders
    // itself.
    for (const QByteArray& bad : {QByteArray("<Report><Title>"), QByteArray("<Layout/>")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteAll(file, bad);
        // Closing writes out what QFile still buffers, so that the load below sees the whole text.
        file.close();
        try {
            TReportTemplate::LoadFromFile(path);
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const EReportTemplate& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
        }
    }
}

// A file far larger than any template is refused before it is read, naming its size and the limit.
TEST(ReportTemplate, AFileFarAboveAnyTemplateIsRefusedWithItsSizeAndTheLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("huge.fr3"));
    {
        // The inner block closes the file before it is loaded by its path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteAll(file, QByteArray("<Report>"));
        // Sparse: the size without the writing.
        ASSERT_TRUE(file.resize(TReportTemplate::MaxFileBytes + 1));
    }
    try {
        TReportTemplate::LoadFromFile(path);
        ADD_FAILURE() << "no error";
    } catch (const EReportTemplate& e) {
        // The size is shown with one decimal, so a single byte over the limit still reads as 8.0
        // MB.
        EXPECT_EQ(e.Message(), "Cannot read the report template \"" + path +
                                   "\". It is 8.0 MB; a report template is read up to 8 MB.");
    }
    // One byte less is read as a template (and refused for what it holds, not for its size).
    {
        QFile file(path);
        // Shrinking by one byte puts the file exactly at the limit, which is still allowed. Its
        // content is an opening tag followed by filler, so parsing fails and the message has no
        // size in it.
        ASSERT_TRUE(file.resize(TReportTemplate::MaxFileBytes));
    }
    try {
        TReportTemplate::LoadFromFile(path);
        ADD_FAILURE() << "no error";
    } catch (const EReportTemplate& e) {
        EXPECT_FALSE(e.Message().contains(" MB")) << e.Message().toStdString();
    }
    QFile::remove(path);
}

// Checks the split into pages by adding up line heights and counting lines, not by fixed page
// numbers, so the layout's measures can change as long as 130 rows need at least three pages. The
// same report then serves for the CSV and PDF output.
TEST(PreparedReport, RowsFillPagesWithGroupsAndTheCsvQuotesWhatItMust) {
    auto table = std::make_unique<TRawDataTable>();
    for (const char* name : {"Unit", "Note"})
        table->AddColumn()->SetName(QLatin1String(name));
    const int rows = 130;
    for (int r = 0; r < rows; ++r) {
        TRawDataTableRow* row = table->AddRow();
        // Integer division forms the groups: rows 0 to 49 are U0, rows 50 to 99 are U1 and rows
        // 100 to 129 are U2.
        row->Add(
            std::make_unique<TRawDataFieldString>(row, "Unit", "Unit", QStringLiteral("U%1").arg(r / 50)));
        // Only the first row has a note, and it holds a comma, quotes and a line break, each of
        // which forces quoting in CSV. The other notes are empty.
        row->Add(std::make_unique<TRawDataFieldString>(row, "Note", "Note",
                                                       r == 0 ? QStringLiteral("a, \"b\"\nc") : QString()));
    }
    TReportDataModule module(nullptr);
    TFRX_UserDataSource source(&module, std::move(table));
    TReportTemplate layout = ReportsTestTemplate({"Unit", "Note"});
    layout.GroupField = QStringLiteral("Unit");
    const TPreparedReport report(layout, &source);

    EXPECT_EQ(report.RowCount(), rows);
    ASSERT_GE(report.PageCount(), 3);
    int dataLines = 0;
    QStringList groups;
    for (const TReportPage& page : report.Pages()) {
        double height = 0;
        for (const TReportLine& line : page.Lines) {
            // Group headings and data rows have different heights, so the sum must tell them
            // apart. It may not exceed the page's long side less the margins at both ends.
            height += line.Kind == TReportLine::TKind::Group ? ReportPageLayout::GroupHeight
                                                             : ReportPageLayout::RowHeight;
            if (line.Kind == TReportLine::TKind::Group)
                groups.append(line.Text);
            else
                ++dataLines;
        }
        EXPECT_LE(height, ReportPageLayout::LongSide - 2 * ReportPageLayout::Margin);
    }
    EXPECT_EQ(dataLines, rows);
    // Each group is headed once, although the rows run over several pages: a page that goes on
    // with a group does not repeat its heading.
    EXPECT_EQ(groups, QStringList({"U0", "U1", "U2"}));
    EXPECT_TRUE(report.Pages().last().Footer);
    EXPECT_FALSE(report.Pages().first().Footer);

    // Records end in CR LF, while the line break inside the first note is a bare LF. The split
    // therefore leaves that record in one piece.
    const QStringList lines = report.ToCsv().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], "Unit caption,Note caption");
    // The whole cell is put in quotes and each quote inside it is doubled.
    EXPECT_EQ(lines[1], "U0,\"a, \"\"b\"\"\nc\"");
    EXPECT_EQ(lines[2], "U0,");
    // One heading, 130 rows and the empty piece after the last line end make 132.
    EXPECT_EQ(lines.size(), rows + 2); // the last line ends too
    EXPECT_TRUE(report.ToPdf().startsWith("%PDF"));

    // No rows: one page, the footer on it.
    TFRX_UserDataSource empty(&module, ReportsTestTable({"Unit"}, 0));
    // The layout still has the Note column, which this table lacks. The CSV headings come from the
    // template, so both captions are written even so.
    const TPreparedReport nothing(layout, &empty);
    EXPECT_EQ(nothing.PageCount(), 1);
    EXPECT_TRUE(nothing.Pages().first().Lines.isEmpty());
    EXPECT_EQ(nothing.ToCsv(), "Unit caption,Note caption\r\n");
}

// The designer compares the template's fields with those of the report's data set, so the report
// gets both before the designer is built on it.
TEST(ReportDesigner, AColumnOfAFieldTheDataLacksIsMarkedUnknown) {
    TReportDataModule module(nullptr);
    TFRX_UserDataSource source(&module, ReportsTestTable({"UnitName", "Note"}, 2));
    TReport report(nullptr);
    report.AddDataSet(&source);
    report.SetTemplate(ReportsTestTemplate({"UnitName", "Bogus"}));
    TForm_ReportDesigner designer(nullptr, report);
    ASSERT_EQ(designer.Grid_Columns->rowCount(), 2);
    EXPECT_EQ(designer.Grid_Columns->item(0, 0)->text(), "UnitName");
    // The suffix belongs to the text in the grid only; IsUnknownField takes the bare field name.
    EXPECT_EQ(designer.Grid_Columns->item(1, 0)->text(), "Bogus" + TForm_ReportDesigner::UnknownFieldSuffix);
    EXPECT_TRUE(designer.IsUnknownField(QStringLiteral("Bogus")));
    // The report reads the unknown column as empty, never as a made-up value.
    report.PrepareReport();
    EXPECT_EQ(report.Prepared().Rows().first(), QStringList({"UnitName0", ""}));
    EXPECT_EQ(CutCaptions(*designer.Grid_Columns->horizontalHeader()), QStringList());
}

class ReportClasses : public testing::Test {
protected:
    // Data modules are numbered by a counter that outlives a single test. Without the reset the
    // names expected below, which start at 0, would depend on the tests run before.
    void SetUp() override { ResetReportDataModuleCounter(); }
    TProgramSandbox Sandbox;
};

// Works out the width each caption needs and compares it with the column widths of the prepared
// pages. All captions that are too narrow are collected first, so one failing run lists every one
// of them with its file and widths.
TEST_F(ReportClasses, EveryShippedTemplateShowsItsColumnCaptionsWholeOnItsPages) {
    ASSERT_TRUE(Sandbox.Ready());
    // The pages' heading font (3.1 mm, bold) and the cells' padding (1.2 mm each side); pages are painted
    // in tenths of a millimetre.
    QFont heading;
    // At ten units to the millimetre, 31 pixels stand for 3.1 mm.
    heading.setPixelSize(31);
    heading.setBold(true);
    const QFontMetricsF metrics(heading);
    QStringList cut;
    const QDir folder(Sandbox.ProgramPath(QStringLiteral("_Reports")));
    const QStringList files = folder.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    // An empty or misplaced folder would let the loop pass without checking anything. A template
    // added to or removed from the shipped ones needs this number changed.
    ASSERT_EQ(files.size(), 4);
    for (const QString& file : files) {
        // No data set is needed, as only the headings and the column widths matter here.
        const TPreparedReport pages(TReportTemplate::LoadFromFile(folder.filePath(file)), nullptr);
        const QList<double> widths = pages.ColumnWidths();
        for (int c = 0; c < widths.size(); ++c) {
            const QString caption = pages.Template().Columns[c].Caption;
            // Dividing by 10 turns the measured units into millimetres. A caption 200 units wide
            // needs 20 + 2.4 = 22.4 mm.
            const double needed = metrics.horizontalAdvance(caption) / 10 + 2 * 1.2;
            if (widths[c] < needed)
                cut.append(
                    QStringLiteral("%1 '%2' %3 < %4 mm").arg(file, caption).arg(widths[c]).arg(needed));
        }
        QImage page((pages.PageSize() * 4).toSize(), QImage::Format_RGB32);
        QPainter painter(&page);
        pages.PaintPage(painter, 0, QRectF(QPointF(0, 0), QSizeF(page.size())));
        // The painter must let go of the image before it is saved.
        painter.end();
        page.save(TestArtifactsFolder() + u'/' + QFileInfo(file).baseName() + QStringLiteral("-page.png"));
    }
    EXPECT_EQ(cut, QStringList());
}

// The data module is a child of the main window, which would keep it until the window closes. The
// test shows that it goes with its report instead, and that the counter still moves on to a new
// name.
TEST_F(ReportClasses, EachRunMakesANewlyNamedDataModuleThatItsReportFrees) {
    ASSERT_TRUE(Sandbox.Ready());
    TForm_Main* main = Sandbox.Start();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(NewProjectWithFirstCountry(*main, Sandbox.Ui, Sandbox.WorkPath(QStringLiteral("a.cdb"))));
    TProject* project = main->Navigator()->GetSelectedProject();
    ASSERT_NE(project, nullptr);
    // Three units, so that the report's data set has three rows to read below.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(project->Units()->AddUnit(project->Units()->CreateUnit(QStringLiteral("D8M"))), nullptr);

    QPointer<TReportDataModule> first;
    for (const QString& expected : {QStringLiteral("TempDataModule0"), QStringLiteral("TempDataModule1")}) {
        std::unique_ptr<TFRX_Report> report =
            CreateReportOfClass(QStringLiteral("TProjectUnitsReport"), main, project->Units());
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->ClassName(), "TProjectUnitsReport");
        report->PrepareDataSources();
        TReportDataModule* module = report->DataModule();
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->objectName(), expected);
        EXPECT_EQ(module->parent(), main);
        TReportUserDataSet* source = report->DataSet();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->objectName(), "SingleDataSource");
        EXPECT_EQ(source->UserName(), "SingleDataSource");
        EXPECT_EQ(source->parent(), module);
        EXPECT_EQ(ReportsReadAll(*source, {"UnitName"}).size(), 3);
        // A QPointer becomes null when its object is destroyed. If the first module is gone, the
        // second run stores its own module here; if not, the first stays. After the loop a
        // non-null pointer therefore means that one of the two outlived its report.
        if (!first)
            first = module;
    }
    EXPECT_TRUE(first.isNull()) << "the first report's data module outlived it";
    // A class that exists but is no report gives null, just like a name nobody knows.
    EXPECT_EQ(CreateReportOfClass(QStringLiteral("TForm_Main"), main, project), nullptr);
    EXPECT_EQ(CreateReportOfClass(QStringLiteral("TNoSuchReport"), main, project), nullptr);
}

// Writes templates of several versions over the program's copy in the sandbox and opens the report
// from the menu. The user's answer decides whether the preview appears, and the file must be
// unchanged after each round.
TEST_F(ReportClasses, ATemplateOfANewerVersionIsUsedOnlyAfterTheUserAgrees) {
    ASSERT_TRUE(Sandbox.Ready());
    TForm_Main* main = StartWithNewProject(Sandbox, Sandbox.WorkPath(QStringLiteral("a.cdb")));
    ASSERT_NE(main, nullptr);
    const QString path = Sandbox.ProgramPath(QStringLiteral("_Reports/fastReportUnitsModify.fr3"));
    const QString tail = QStringLiteral(" What this version does not know of it is left out, and left out of "
                                        "the file too when the designer saves it.\r\n\r\nUse the report "
                                        "template?");
    struct TCase {
        const char* Version;
        QString Question;
    };
    // The program knows version 1. Both 2 and 1.1 are above it and lead to the question, as does
    // "two", which is no number and has its own wording. The equal 1.0, the older 0.9 and an empty
    // version raise none.
    const TCase cases[] = {
        {"2", "The report template \"" + path +
                  "\" was written by a newer version of the program (template version 2; this version knows "
                  "version 1)." +
                  tail},
        {"1.1",
         "The report template \"" + path +
             "\" was written by a newer version of the program (template version 1.1; this version knows "
             "version 1)." +
             tail},
        {"two",
         "The report template \"" + path + "\" has a version this program cannot read (\"two\")." + tail},
        {"1.0", QString()},
        {"0.9", QString()},
        {"", QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Version);
        // The Chart element stands for content this version does not know. It is there in every
        // case, so with a known version it must not raise a question by itself.
        const QByteArray bytes = QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)") +
                                 "\n<Report Version=\"" + c.Version +
                                 R"("><Title>Units</Title><Column Field="UnitName" Caption="Name"/>)" +
                                 "<Chart Kind=\"pie\"/></Report>\n";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        // Cancel leaves the report unshown; a known version is shown without a question.
        Sandbox.Ui.Clear();
        Sandbox.Ui.QueueResult(mrCancel);
        // The handler has to be in place before the menu item is triggered, because a modal
        // preview waits until something closes it. Acted then tells whether a preview came up at
        // all.
        const TNextModal preview(QStringLiteral("Form_ReportPreview"),
                                 [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Close")); });
        main->MenuItem_ReportUnits->trigger();
        RunMainWindowEvents();
        if (c.Question.isEmpty()) {
            EXPECT_TRUE(Sandbox.Ui.Requests().isEmpty()) << Sandbox.Ui.Requests().first().Text.toStdString();
            EXPECT_TRUE(preview.Acted());
        } else {
            // Comparing the whole list also shows that the question was asked once and not
            // repeated.
            EXPECT_EQ(Sandbox.Ui.Texts(TMsgDlgType::Warning), QStringList{c.Question});
            EXPECT_FALSE(preview.Acted());
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes) << "the file is as it was";
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"(<Report Version="2"><Title>Units</Title></Report>)");
    file.close();
    Sandbox.Ui.Clear();
    // The same newer version as in the first case, now answered with Yes.
    Sandbox.Ui.QueueResult(mrYes);
    const TNextModal preview(QStringLiteral("Form_ReportPreview"),
                             [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Close")); });
    main->MenuItem_ReportUnits->trigger();
    RunMainWindowEvents();
    EXPECT_TRUE(preview.Acted()) << "Yes uses the template";
}

// Edits the title in the designer, then opens the preview to see which of the two files is read.
// The title serves as the mark, since it shows up both in the saved file and in the preview's
// caption.
TEST_F(ReportClasses, AChangedTemplateGoesToTheSettingsFolderAndIsReadFromThereFirst) {
    ASSERT_TRUE(Sandbox.Ready());
    TForm_Main* main = StartWithNewProject(Sandbox, Sandbox.WorkPath(QStringLiteral("a.cdb")));
    ASSERT_NE(main, nullptr);
    const QString shipped = Sandbox.ProgramPath(QStringLiteral("_Reports/fastReportUnitsModify.fr3"));
    const QString users =
        Sandbox.ConfigPath() + QStringLiteral("/Tessora/_Reports/fastReportUnitsModify.fr3");
    const QByteArray shippedBytes = FileBytesOf(shipped);
    ASSERT_FALSE(shippedBytes.isEmpty());
    // The user's copy must not exist beforehand, or finding it later would not prove that the
    // designer made it.
    ASSERT_FALSE(QFile::exists(users));

    // The designer saves the change as the user's own template; the program's stays as shipped.
    const TNextModal designer(QStringLiteral("Form_ReportDesigner"), [](TModalWindow& window) {
        window.Find<QLineEdit>(QStringLiteral("Edit_Title"))->setText(QStringLiteral("Our Units"));
        window.Click(QStringLiteral("BitBtn_Save"));
        window.Click(QStringLiteral("BitBtn_Close"));
    });
    main->MenuItem_ReportEditUnits->trigger();
    RunMainWindowEvents();
    ASSERT_TRUE(designer.Acted());
    // A failed save would be reported here with its message, before the file checks below fail
    // less clearly.
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
    EXPECT_EQ(FileBytesOf(shipped), shippedBytes);
    EXPECT_TRUE(FileBytesOf(users).contains("Our Units"));

    // The preview reads the user's template.
    QString caption;
    // The caption is copied out before the click, while the window is still open. The handler
    // keeps a reference to the local string, which is declared first and so outlives it.
    const TNextModal preview(QStringLiteral("Form_ReportPreview"), [&caption](TModalWindow& window) {
        caption = window.Caption();
        window.Click(QStringLiteral("BitBtn_Close"));
    });
    main->MenuItem_ReportUnits->trigger();
    RunMainWindowEvents();
    ASSERT_TRUE(preview.Acted());
    EXPECT_EQ(caption, "Preview - Our Units");
}

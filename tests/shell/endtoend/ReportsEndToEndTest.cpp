// The report commands of the main window's "Experimental Reports" menu over a project made through the
// model: the preview with its CSV and PDF files, the designer that changes a template, and the errors.
#include "shell/support/ShellTestSupport.h"

#include "mappings/Mappings2Object.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "shell/gui/FRXReports.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FormReportDesigner.h"
#include "shell/gui/FormReportPreview.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewUnit.h"
#include "shell/gui/FrameViewUnitD8M.h"
#include "views/FrameViewFieldComboBox.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

// The bytes are decoded as UTF-8 and nothing else is changed, so the line ends stay as the file
// holds them. The tests rely on that when they split a CSV on "\r\n" or count its line ends.
QString ReportsFileText(const QString& path) {
    return QString::fromUtf8(FileBytesOf(path));
}

// The text of a PDF file as pdftotext reads it; empty (and a test failure) when it cannot.
QString ReportsPdfText(const QString& path) {
    QProcess process;
    // The last argument "-" sends the text to standard output, where it is read below, so no
    // second file is needed. With -layout the text keeps the arrangement of the page. The
    // arguments go as a list, so a path with spaces needs no quoting.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // The wait comes first because the exit code means something only once the process has ended.
    // The wait also returns false when the program could not be started, so a machine without
    // pdftotext ends here as well as a run of more than 30 seconds.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << path.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The texts come in row order, so a comparison with a whole list checks the order of the entries
// as well as their presence.
QStringList ReportsListTexts(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

// The row of the designer's column grid whose field cell starts with the text; -1 when none.
int ReportsGridRowOf(const QTableWidget& grid, const QString& field) {
    // A table cell that was never given an item returns null, so the item is tested before its
    // text is read. The first row that matches wins, and a longer name with the same beginning
    // matches too.
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.item(row, 0) && grid.item(row, 0)->text().startsWith(field))
            return row;
    return -1;
}

// SetUp starts no program: a test calls StartWithProject, and usually AddUnitsAndMappings next,
// before it triggers a command. The test of the commands without a project depends on this, since
// it starts the program alone.
class ReportsEndToEnd : public testing::Test {
protected:
    void SetUp() override { ResetReportDataModuleCounter(); }

    // The pointer is dereferenced without a check, so this may be called only after the program
    // has started. The tests assert the result of StartWithProject or of Sandbox.Start first.
    TForm_Main& Main() const { return *Sandbox.Main(); }

    // The program shown with a new project of the first country.
    TProject* StartWithProject() {
        // The result is null when the main window did not start, which lets a test stop at its own
        // assertion instead of reaching Main().
        TForm_Main* main = StartWithNewProject(Sandbox, Sandbox.WorkPath(QStringLiteral("plant.cdb")));
        return main ? main->Navigator()->GetSelectedProject() : nullptr;
    }

    // D8M units Alpha, Bravo and Charlie with notes; Bravo and Charlie each write one block to Alpha.
    static void AddUnitsAndMappings(TProject& project) {
        TUnits* units = project.Units();
        // The notes are chosen for the CSV: Bravo's holds a comma and has to be quoted, and
        // Charlie's is empty and has to leave an empty last field. The order of the list is the
        // order in which the tests expect the rows.
        for (const auto& [name, note] : {std::pair{"Alpha", "Pump station"},
                                         std::pair{"Bravo", "Tank, north"}, std::pair{"Charlie", ""}}) {
            auto* unit = AsUnitD8M(units->AddNewUnit(QStringLiteral("D8M")));
            // A fatal assertion returns from the function it stands in without a value, which is
            // why this helper returns void and takes the project from its caller.
            ASSERT_NE(unit, nullptr);
            unit->SetUnitName(nullptr, QLatin1String(name));
            unit->SetNote(QLatin1String(note));
            unit->SaveToProject(true, true);
        }
        // Alpha is looked up after the loop because the destination is built from the caption and
        // radio address of a unit that already exists.
        TUnitD8M* alpha = AsUnitD8M(units->FindUnitByName(QStringLiteral("Alpha")));
        const TIPDeviceDestination toAlpha{alpha->GetCaption(), alpha->Radio()->GetIPAddress(),
                                           alpha->Radio()->GetCaption()};
        // Both mappings take 4 registers from local register 40101. Bravo's go to 40001 to 40004
        // on Alpha and Charlie's to 40011 to 40014, so the two blocks do not overlap. The summary
        // report's test expects these numbers again, with the period of 600.
        for (const auto& [name, remote] : {std::pair{"Bravo", 40001}, std::pair{"Charlie", 40011}})
            units->FindUnitByName(QLatin1String(name))
                ->Mappings()
                ->BlockWriteMeshList()
                ->AddMapping(nullptr, false, true, toAlpha, 0, 0, 4, remote, 40101,
                             QLatin1String(name) + QStringLiteral(" to Alpha"), 1, false, false, 0, 600,
                             false);
        RunMainWindowEvents();
    }

    // Runs the command and saves the preview's CSV (and PDF when a path is given); whether it showed.
    bool SaveFromPreview(QAction* command, const QString& csvPath, const QString& pdfPath = QString(),
                         const QString& screenshot = QString()) {
        // The handler has to be in place before the command is triggered, because it acts on the
        // preview while the command is still running. Capturing by reference works since the
        // handler's object and the arguments live until this function returns.
        const TNextModal preview(QStringLiteral("Form_ReportPreview"), [&](TModalWindow& window) {
            if (!screenshot.isEmpty())
                SaveScreenshot(window.Widget(), screenshot);
            // The file name is queued before the click, so that the answer is waiting when the
            // button asks for one. The PDF below follows the same order, and each name is queued
            // just before the click that uses it.
            Sandbox.Ui.QueueFileName(true, csvPath);
            window.Click(QStringLiteral("BitBtn_SaveCSV"));
            if (!pdfPath.isEmpty()) {
                Sandbox.Ui.QueueFileName(true, pdfPath);
                window.Click(QStringLiteral("BitBtn_SavePDF"));
            }
            window.Click(QStringLiteral("BitBtn_Close"));
        });
        command->trigger();
        RunMainWindowEvents();
        // False means that no preview was handled, for example because the command ended in an
        // error. The callers assert on it before they read the saved files.
        return preview.Acted();
    }

    // Builds the CSV line expected for a unit from the fields of the model. The name and note go
    // in as given and nothing is quoted here, so the caller passes a note with a comma already in
    // its quotes, as for Bravo. An empty note makes the line end in a comma before "\r\n".
    QString UnitsLine(TProject& project, const QString& name, const QString& note) const {
        TUnitBase* unit = project.Units()->FindUnitByName(name);
        const auto text = [unit](const char* field) {
            // A field the unit does not have becomes an empty text, so its place between the
            // commas stays and the later columns do not shift.
            TFieldDynamic* found = unit->FindField(QLatin1String(field));
            return found ? found->GetValueStr() : QString();
        };
        return QStringList{name,
                           text("UnitTypeText"),
                           text("SystemAddress"),
                           text("EthernetAddressText"),
                           text("RadioAddressText"),
                           text("RadioNetworkName"),
                           note}
                   .join(QLatin1Char(',')) +
               QStringLiteral("\r\n");
    }

    // The test framework builds a new fixture object for each test, so each one gets its own
    // sandbox, with its own main window and its own record of requests and messages.
    TProgramSandbox Sandbox;
};

TEST_F(ReportsEndToEnd, TheUnitsReportPreviewSavesItsRowsAsCsvAndPdf) {
    TProject* project = StartWithProject();
    ASSERT_NE(project, nullptr);
    AddUnitsAndMappings(*project);

    const QString csv = Sandbox.WorkPath(QStringLiteral("units.csv"));
    const QString pdf = Sandbox.WorkPath(QStringLiteral("units.pdf"));
    Sandbox.Ui.Clear();
    ASSERT_TRUE(SaveFromPreview(Main().MenuItem_ReportUnits, csv, pdf, QStringLiteral("report-preview")));

    // The whole file is compared, which also fixes the header, the order of the rows and the line
    // end after the last one.
    EXPECT_EQ(
        ReportsFileText(csv),
        QStringLiteral("Name,Type,System Address,Ethernet Address,Radio Address,Radio Network,Note\r\n") +
            UnitsLine(*project, QStringLiteral("Alpha"), QStringLiteral("Pump station")) +
            UnitsLine(*project, QStringLiteral("Bravo"), QStringLiteral("\"Tank, north\"")) +
            UnitsLine(*project, QStringLiteral("Charlie"), QString()));
    QStringList savedKinds;
    // Only the requests for a file to save are kept. Extension and suggested name are joined into
    // one text each, so a single comparison covers both requests and their order, CSV before PDF.
    for (const TScriptedUiServices::TRequest& request : Sandbox.Ui.Requests())
        if (request.Kind == TScriptedUiServices::TRequestKind::SaveFile)
            savedKinds.append(request.FileRequest.DefaultExt + " " + request.FileRequest.FileName);
    EXPECT_EQ(savedKinds, QStringList({".csv Units Report.csv", ".pdf Units Report.pdf"}));
    // The run's data module went with it.
    EXPECT_TRUE(
        Main().findChildren<QObject*>(QRegularExpression(QStringLiteral("^TempDataModule"))).isEmpty());
    const QString text = ReportsPdfText(pdf);
    // Only single words and the row total are looked for, because the spacing in the extracted
    // text depends on the page layout.
    for (const char* expected : {"Units Report", "Alpha", "Bravo", "Charlie", "Pump station", "Rows: 3"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " not in:\n" << text.toStdString();
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
}

namespace {

// The report line of the unit as its page shows it: name, type, system address, Ethernet address, radio
// address and network where the page shows a radio, note.
QString PageLine(TForm_Main& main, TUnitBase& unit) {
    // The unit is found by its name under the "Units" node of the first project in the tree, so
    // the unit's name has to be unique there.
    QTreeWidgetItem* units = ChildNamed(main.Navigator()->TreeView->topLevelItem(0), QStringLiteral("Units"));
    QTreeWidgetItem* node = ChildNamed(units, unit.GetUnitName());
    auto* page = ShowNodeFrame<TFrame_ViewUnitBase>(main, node);
    if (!page) {
        ADD_FAILURE() << "no page of " << unit.GetUnitName().toStdString();
        return {};
    }
    // These three stay empty for a page that is not a D8M page. The line then has empty columns in
    // their places, which is what the report has to show for such a unit.
    QString ethernet;
    QString radio;
    QString network;
    if (auto* d8m = qobject_cast<TFrame_ViewUnitD8M*>(page)) {
        ethernet =
            d8m->Label_EthernetAddress->text().remove(QStringLiteral("Ethernet IP Address:")).trimmed();
        // A widget counts as visible only when its parents are shown too, so this test works only
        // after the page has been brought up above. With the group hidden, both the radio address
        // and the network stay empty.
        if (d8m->GroupBox_RadioNetwork->isVisible()) {
            radio = d8m->Edit_IPAddress->text();
            // The editor may be of another kind than a combo box. The cast then gives null and the
            // network stays empty.
            auto* selection = dynamic_cast<TFrame_ViewFieldComboBox*>(d8m->NetworkSelectionEditor());
            network = selection ? selection->ComboBox->currentText() : QString();
        }
    }
    // The parts follow the order of the report's columns and are joined without quoting, so a unit
    // compared this way must have no comma in its texts. The system address and the note are read
    // from the model, the other parts from the page.
    return QStringList{page->Label_Unit->text(),
                       page->Label_UnitType->text(),
                       unit.FindField(QStringLiteral("SystemAddress"))->GetValueStr(),
                       ethernet,
                       radio,
                       network,
                       unit.GetNote()}
        .join(QLatin1Char(','));
}

} // namespace

TEST_F(ReportsEndToEnd, TheUnitsReportShowsEveryUnitAsItsPageShowsIt) {
    TProject* project = StartWithProject();
    ASSERT_NE(project, nullptr);
    TUnits* units = project->Units();
    // One unit of each type, so that the report is checked against a page with a radio and against
    // pages of other kinds. The notes, such as "A D8M", hold no comma because PageLine does not
    // quote.
    for (const char* type : {"D8M", "Z8UZ", "D8B"}) {
        TUnitBase* unit = units->AddNewUnit(QLatin1String(type));
        ASSERT_NE(unit, nullptr) << type;
        unit->SetNote(QStringLiteral("A ") + QLatin1String(type));
        unit->SaveToProject(true, true);
    }
    RunMainWindowEvents();
    const QString csv = Sandbox.WorkPath(QStringLiteral("units.csv"));
    ASSERT_TRUE(
        SaveFromPreview(Main().MenuItem_ReportUnits, csv, QString(), QStringLiteral("report-units-pages")));
    const QStringList lines = ReportsFileText(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header and three units make four lines. The check is fatal because the lines are indexed
    // below.
    ASSERT_EQ(lines.size(), 4) << "a line for each unit, the broadcast group too";
    for (int i = 0; i < units->Count(); ++i) {
        TUnitBase* unit = units->GetUnit(i);
        SCOPED_TRACE(unit->GetTypeDisplayName().toStdString());
        EXPECT_EQ(lines[i + 1], PageLine(Main(), *unit));
    }
    // The cases of the report's faults: the type, the network's name, no radio where the page has none.
    const TUnitBase* mesh = units->GetUnit(0);
    // These checks use fixed expectations besides the comparison with the page, since a fault
    // shared by page and report would pass that comparison.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("D8 Mesh Unit (D8 Mesh)"), Qt::CaseInsensitive))
        << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(mesh->RadioNetworkID())) << lines[1].toStdString();
    // The second unit holds a radio address in its model although its page shows no radio, so the
    // address must not reach the report.
    EXPECT_FALSE(lines[2].contains(
        units->GetUnit(1)->FindField(QStringLiteral("EthDevs/IPRadio0/IPAddress"))->GetValueStr()))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral("D8 Broadcast Group"), Qt::CaseInsensitive))
        << lines[3].toStdString();
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
}

TEST_F(ReportsEndToEnd, TheDesignerRemovesTheNoteColumnAndTheNextReportLacksIt) {
    TProject* project = StartWithProject();
    ASSERT_NE(project, nullptr);
    AddUnitsAndMappings(*project);

    QStringList fields;
    QString previewTitle;
    int previewRows = 0;
    const TNextModal designer(QStringLiteral("Form_ReportDesigner"), [&](TModalWindow& window) {
        // The offered fields are read before anything is changed and compared after the designer
        // has closed.
        fields = ReportsListTexts(*window.Find<QListWidget>(QStringLiteral("ListBox_Fields")));
        auto* grid = window.Find<QTableWidget>(QStringLiteral("Grid_Columns"));
        const int note = ReportsGridRowOf(*grid, QStringLiteral("Unit Note"));
        // The row is -1 when the column is absent, and there would be nothing to select or remove.
        ASSERT_GE(note, 0);
        grid->selectRow(note);
        window.Click(QStringLiteral("BitBtn_RemoveColumn"));
        EXPECT_EQ(ReportsGridRowOf(*grid, QStringLiteral("Unit Note")), -1);
        window.Enter(QStringLiteral("Edit_Title"), QStringLiteral("Units of the plant"));
        SaveScreenshot(window.Widget(), QStringLiteral("report-designer"));
        // The preview shows the report as designed, before it is saved.
        const TNextModal preview(QStringLiteral("Form_ReportPreview"), [&](TModalWindow& shown) {
            previewTitle = shown.Caption();
            // If the window is not the expected form, the count stays 0 and the comparison with 3
            // rows below fails.
            if (const auto* form = qobject_cast<TForm_ReportPreview*>(&shown.Widget()))
                previewRows = form->Report().RowCount();
            shown.Click(QStringLiteral("BitBtn_Close"));
        });
        // The inner handler is created while the designer is open and before this click, so it
        // acts on the preview that the click opens. Saving comes only afterwards, which proves
        // that the preview works from the unsaved design.
        window.Click(QStringLiteral("BitBtn_Preview"));
        EXPECT_TRUE(preview.Acted());
        window.Click(QStringLiteral("BitBtn_Save"));
        window.Click(QStringLiteral("BitBtn_Close"));
    });
    Main().MenuItem_ReportEditUnits->trigger();
    RunMainWindowEvents();
    ASSERT_TRUE(designer.Acted());
    EXPECT_EQ(fields, QStringList({"UnitName", "UnitTypeText", "SystemAddress", "EthernetAddressText",
                                   "RadioAddressText", "RadioNetworkName", "Unit Note"}));

    EXPECT_EQ(previewTitle, "Preview - Units of the plant");
    EXPECT_EQ(previewRows, 3);
    // The changed template is the user's own copy, which the reports read from then on.
    const QString templateText = ReportsFileText(ReportTemplates::Path(ReportTemplates::Units));
    EXPECT_TRUE(templateText.contains(QStringLiteral("<Title>Units of the plant</Title>")))
        << templateText.toStdString();
    EXPECT_FALSE(templateText.contains(QStringLiteral("Unit Note")));
    EXPECT_TRUE(templateText.contains(QStringLiteral("UnitName")));
    const QString csv = Sandbox.WorkPath(QStringLiteral("units.csv"));
    // The report is run again after the designer has closed, so the missing column shows that the
    // command reads the saved template and not only that the designer changed its grid.
    ASSERT_TRUE(SaveFromPreview(Main().MenuItem_ReportUnits, csv));
    const QStringList lines = ReportsFileText(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Name,Type,System Address,Ethernet Address,Radio Address,Radio Network");
    // "Pump station" is Alpha's note, so its absence shows that the values went with the heading.
    EXPECT_FALSE(lines[1].contains(QStringLiteral("Pump station")));
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
}

TEST_F(ReportsEndToEnd, TheBlockMappingSummaryListsBothMappingsAndTheDesignTestOpensEmpty) {
    TProject* project = StartWithProject();
    ASSERT_NE(project, nullptr);
    AddUnitsAndMappings(*project);

    const QString csv = Sandbox.WorkPath(QStringLiteral("mappings.csv"));
    ASSERT_TRUE(SaveFromPreview(Main().MenuItem_ReportProjectMappingSummary1, csv));
    const QStringList lines = ReportsFileText(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Unit,Mapping,Destination,Local Register,Remote Register,Count,Update Period");
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Bravo,Bravo to Alpha,"))) << lines[1].toStdString();
    // The end of the line repeats the mapping as it was added: local register 40101, remote
    // register 40001, 4 registers, period 600. The destination in between is not compared.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",40101,40001,4,600"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Charlie,Charlie to Alpha,"))) << lines[2].toStdString();

    // The second summary groups the same rows by unit.
    const QString grouped = Sandbox.WorkPath(QStringLiteral("grouped.csv"));
    ASSERT_TRUE(SaveFromPreview(Main().MenuItem_ReportProjectMappingSummary2, grouped, QString(),
                                QStringLiteral("report-preview-grouped")));
    // The header and the two mappings give three line ends, so the grouping adds no lines of its
    // own to the CSV.
    EXPECT_EQ(ReportsFileText(grouped).count(QStringLiteral("\r\n")), 3);

    // Both counts start at -1 because 0 is the expected result, and a value that was never set
    // must not pass for it.
    int columns = -1;
    int fieldCount = -1;
    const TNextModal designer(QStringLiteral("Form_ReportDesigner"), [&](TModalWindow& window) {
        columns = window.Find<QTableWidget>(QStringLiteral("Grid_Columns"))->rowCount();
        fieldCount = window.Find<QListWidget>(QStringLiteral("ListBox_Fields"))->count();
        window.Click(QStringLiteral("BitBtn_Close"));
    });
    Main().MenuItem_ReportDesignTest->trigger();
    RunMainWindowEvents();
    ASSERT_TRUE(designer.Acted());
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(fieldCount, 0);

    QStringList summaryFields;
    const TNextModal summary(QStringLiteral("Form_ReportDesigner"), [&](TModalWindow& window) {
        summaryFields = ReportsListTexts(*window.Find<QListWidget>(QStringLiteral("ListBox_Fields")));
        window.Click(QStringLiteral("BitBtn_Close"));
    });
    Main().MenuItem_ReportProjectMappingSummary->trigger();
    RunMainWindowEvents();
    ASSERT_TRUE(summary.Acted());
    EXPECT_TRUE(summaryFields.contains(QStringLiteral("DestinationMesh")))
        << summaryFields.join(',').toStdString();
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
}

TEST_F(ReportsEndToEnd, EveryCommandSitsInTheUtilitiesMenuAndNeedsAProject) {
    ASSERT_TRUE(Sandbox.Ready());
    // The program is started without a project, which is the state each command has to refuse.
    ASSERT_NE(Sandbox.Start(), nullptr);
    ASSERT_TRUE(Main().MenuItem_ExperimentalReports->isVisible());
    EXPECT_TRUE(Main().M_Utilities->actions().contains(Main().MenuItem_ExperimentalReports));
    const QList<QAction*> commands{Main().MenuItem_ReportUnits,
                                   Main().MenuItem_ReportEditUnits,
                                   Main().MenuItem_ReportProjectMappingSummary1,
                                   Main().MenuItem_ReportProjectMappingSummary1Edit,
                                   Main().MenuItem_ReportProjectMappingSummary2,
                                   Main().MenuItem_ReportProjectMappingSummary2Edit,
                                   Main().MenuItem_ReportProjectMappingSummary,
                                   Main().MenuItem_ReportDesignTest};
    QStringList visible;
    // Hidden actions are skipped, so the comparison covers the entries a user sees, in their
    // order.
    for (QAction* action : Main().M_ExperimentalReports->actions())
        if (action->isVisible())
            visible.append(action->text());
    EXPECT_EQ(
        visible,
        QStringList({"Units Report", "Units Report Edit", "Project Block Mapping Summary Report 1",
                     "Project Block Mapping Summary Report 1 Edit", "Project Block Mapping Summary Report 2",
                     "Project Block Mapping Summary Report 2 Edit",
                     "Project Mapping Summary Report - Work In Progress", "Design Report Test"}));
    for (QAction* command : commands) {
        EXPECT_TRUE(command->isEnabled()) << command->text().toStdString();
        // The record is cleared before each command. The comparison with a list of one text then
        // shows that this command reported the error exactly once.
        Sandbox.Ui.Clear();
        command->trigger();
        RunMainWindowEvents();
        EXPECT_EQ(Sandbox.Ui.Texts(TMsgDlgType::Error), QStringList{"No Project Selected"})
            << command->text().toStdString();
    }
}

TEST_F(ReportsEndToEnd, AMissingTemplateIsNamedByThePreviewAndStartedAfreshByTheDesigner) {
    TProject* project = StartWithProject();
    ASSERT_NE(project, nullptr);
    AddUnitsAndMappings(*project);
    const QString templateFile =
        Sandbox.ProgramPath(QStringLiteral("_Reports/fastReportBlockWriteMappings2.fr3"));
    // The template is removed only after the program has started, so the command itself has to
    // find it missing.
    ASSERT_TRUE(QFile::remove(templateFile));

    Sandbox.Ui.Clear();
    Main().MenuItem_ReportProjectMappingSummary2->trigger();
    RunMainWindowEvents();
    const QStringList errors = Sandbox.Ui.Texts(TMsgDlgType::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("fastReportBlockWriteMappings2.fr3")))
        << errors.first().toStdString();
    // After the error no preview may be left open, neither an empty one nor one behind the
    // message.
    EXPECT_EQ(ShownModalWindow(QStringLiteral("Form_ReportPreview")), nullptr);

    const TNextModal designer(QStringLiteral("Form_ReportDesigner"), [&](TModalWindow& window) {
        EXPECT_EQ(window.Find<QTableWidget>(QStringLiteral("Grid_Columns"))->rowCount(), 0);
        auto* list = window.Find<QListWidget>(QStringLiteral("ListBox_Fields"));
        // Rows count from 0, so this selects the second field offered. It is the one expected as
        // "Name" in the saved template.
        list->setCurrentRow(1);
        window.Click(QStringLiteral("BitBtn_AddColumn"));
        window.Click(QStringLiteral("BitBtn_Save"));
        window.Click(QStringLiteral("BitBtn_Close"));
    });
    Main().MenuItem_ReportProjectMappingSummary2Edit->trigger();
    RunMainWindowEvents();
    ASSERT_TRUE(designer.Acted());
    // The template is loaded back from its path, so the check covers what was written to disk and
    // not what the designer still held.
    const TReportTemplate saved =
        TReportTemplate::LoadFromFile(ReportTemplates::Path(ReportTemplates::BlockWriteMappings2));
    ASSERT_EQ(saved.Columns.size(), 1);
    EXPECT_EQ(saved.Columns.first().Field, "Name");
}

TEST_F(ReportsEndToEnd, PrintOpensThePrintDialogOverTheReportsPages) {
    TProject* project = StartWithProject();
    ASSERT_NE(project, nullptr);
    AddUnitsAndMappings(*project);
    bool printDialogShown = false;
    const TNextModal preview(QStringLiteral("Form_ReportPreview"), [&](TModalWindow& window) {
        // The print dialog opens from inside the preview, so its handler is nested and created
        // before the click on Print. The flag lives outside because the nested handler is gone
        // once the preview has closed.
        const TNextModal print(QStringLiteral("PrintDialog"), [&](TModalWindow& dialog) {
            printDialogShown = true;
            // Rejecting the dialog cancels the printing, so the test needs no printer. The check
            // at the end also requires that cancelling is not reported as an error.
            qobject_cast<QDialog*>(&dialog.Widget())->reject();
        });
        window.Click(QStringLiteral("BitBtn_Print"));
        window.Click(QStringLiteral("BitBtn_Close"));
    });
    Main().MenuItem_ReportProjectMappingSummary1->trigger();
    RunMainWindowEvents();
    ASSERT_TRUE(preview.Acted());
    EXPECT_TRUE(printDialogShown);
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
}

} // namespace

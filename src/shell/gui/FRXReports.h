// The program's reports: a user dataset over an object query of the definitions, the report classes
// (registered by class name) and the report commands of the main window.
#pragma once

#include "ReportComponent.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TConfigObjListQuery;
class TProject;
class TRawDataTable;

// The query paths of the report queries in the view definitions.
namespace ReportQueries {
QString Path(const QString& id);
inline const QString ProjectUnits = QStringLiteral("ProjectUnits");
inline const QString ProjectBlockWriteMappings = QStringLiteral("ProjectBlockWriteMappings");
inline const QString MappingSummaryComplete = QStringLiteral("...");
} // namespace ReportQueries

// The report templates, beside the program.
namespace ReportTemplates {
// The user's own copy of the template in the settings folder when there is one, else the program's.
QString Path(const QString& fileName);
// Where a changed template is saved: a template beside the program goes to the same place in the settings
// folder (an installation need not be writable); any other file stays where it is.
QString SavePath(const QString& path);
inline const QString Units = QStringLiteral("_Reports/fastReportUnitsModify.fr3");
inline const QString BlockWriteMappings = QStringLiteral("_Reports/fastReportBlockWriteMappings.fr3");
inline const QString BlockWriteMappings2 = QStringLiteral("_Reports/fastReportBlockWriteMappings2.fr3");
inline const QString MappingSummaryComplete =
    QStringLiteral("_Reports/fastReportMappiingSummaryComplete.fr3");
} // namespace ReportTemplates

// A dataset over the executed object query at the path, made for the model object: its cursor is the
// query table's current row, its fields the table's columns. It owns the query and the table.
class TFRX_UserDataSource : public TReportUserDataSet {
    T_DECLARE_CLASS(TFRX_UserDataSource)
public:
    // Raises when the query cannot be made or executed.
    TFRX_UserDataSource(TReportDataModule* dataModule, const QString& queryPath, TObject* modelObject);
    // Over a table made elsewhere, without a query (tests).
    TFRX_UserDataSource(TReportDataModule* dataModule, std::unique_ptr<TRawDataTable> table);
    ~TFRX_UserDataSource() override;

    TObject* ModelObject() const { return FModelObject.Get(); }
    TConfigObjListQuery* Query() const { return FQuery.get(); }
    TRawDataTable* Table() const { return FTable.get(); }
    // The current row; -1 without a table.
    int RowIndex() const;

private:
    void WireEvents();
    void DataSetFirst();
    void DataSetNext();
    void DataSetPrior();
    bool DataSetCheckEOF() const;
    // The cell's text of the current row; empty when the column does not exist or there is no table.
    QString DataSetGetValue(const QString& fieldName) const;

    TObjectRef FModelObject;
    std::unique_ptr<TConfigObjListQuery> FQuery;
    std::unique_ptr<TRawDataTable> FTable;
};

// A report over a model object (a project or a unit list) with its two hooks, both empty here.
class TFRX_Report : public TReport {
    T_DECLARE_CLASS(TFRX_Report)
public:
    using TMaker = std::unique_ptr<TFRX_Report>(QObject* owner, TObject* modelObject);

    TFRX_Report(QObject* owner, TObject* modelObject);

    virtual void PrepareDataSources() {}
    virtual void PrepareReportHook() {}

    TObject* ModelObject() const { return FModelObject.Get(); }
    TReportDataModule* DataModule() const { return FDataModule; }

    // A new data module of the report's owner, "TempDataModule" and the next number, holding a data
    // source "SingleDataSource" over the query, added to the report's datasets. The caller frees the module,
    // and the data source with it.
    std::unique_ptr<TReportDataModule> CreateDataSource(const QString& queryPath,
                                                        TFRX_UserDataSource*& source);

protected:
    TObjectRef FModelObject;
    QPointer<TReportDataModule> FDataModule;
};

// Owns one data source and its data module and frees both when destroyed.
class TFRX_ReportSingleDataSource : public TFRX_Report {
    T_DECLARE_CLASS(TFRX_ReportSingleDataSource)
public:
    using TFRX_Report::TFRX_Report;
    ~TFRX_ReportSingleDataSource() override;

    TFRX_UserDataSource* DataSource() const { return FDataSource; }

protected:
    void CreateOwnDataSource(const QString& queryPath);

private:
    std::unique_ptr<TReportDataModule> FOwnModule;
    QPointer<TFRX_UserDataSource> FDataSource;
};

// Fed by ShowQueryReport and DesignQueryReport with any query and template.
class TFRX_ReportGenericSingleDataSource : public TFRX_Report {
    T_DECLARE_CLASS(TFRX_ReportGenericSingleDataSource)
public:
    using TFRX_Report::TFRX_Report;
};

class TProjectUnitsReport : public TFRX_ReportSingleDataSource {
    T_DECLARE_CLASS(TProjectUnitsReport)
public:
    using TFRX_ReportSingleDataSource::TFRX_ReportSingleDataSource;
    void PrepareDataSources() override;
};

class TProjectBlockMappingSummaryReport : public TFRX_ReportSingleDataSource {
    T_DECLARE_CLASS(TProjectBlockMappingSummaryReport)
public:
    using TFRX_ReportSingleDataSource::TFRX_ReportSingleDataSource;
    void PrepareDataSources() override;
};

class TProjectMappingSummaryReportComplete : public TFRX_ReportSingleDataSource {
    T_DECLARE_CLASS(TProjectMappingSummaryReportComplete)
public:
    using TFRX_ReportSingleDataSource::TFRX_ReportSingleDataSource;
    void PrepareDataSources() override;
};

// The report of the registered class with that name; nil when no such report class is registered.
std::unique_ptr<TFRX_Report> CreateReportOfClass(const QString& className, QObject* owner,
                                                 TObject* modelObject);
// The report classes, in the base class registry.
void RegisterReportClasses();
// The next data module is "TempDataModule0" again (tests).
void ResetReportDataModuleCounter();

// Make the data source, run the prepare-report hook, load the template, prepare, then show the preview
// (a missing template raises EReportTemplate naming it) or open the designer (a missing template starts an
// empty one that Save writes to that file). The data source and its module are freed afterwards.
void ShowQueryReport(TFRX_Report& report, const QString& templateFile, const QString& queryPath);
void DesignQueryReport(TFRX_Report& report, const QString& templateFile, const QString& queryPath);
// The complete mapping summary of the project in the designer.
void DesignMappingSummaryComplete(QObject* owner, TProject& project);
// An empty report without data in the designer.
void DesignReportTest(QObject* owner);

// The main window's report commands over the selected project.
namespace ReportCommands {
void UnitsReport(QObject* owner, TProject& project, bool design);
void BlockMappingSummary(QObject* owner, TProject& project, const QString& templateFile, bool design);
} // namespace ReportCommands

/*
 * Feeds reports from object queries of the view definitions and runs them in the preview or the
 * designer. A command picks a template and a query path, CreateDataSource makes a data module
 * holding a TFRX_UserDataSource, and the report engine walks the query's table through the
 * dataset's events. The data must exist before the template is prepared and must outlive the
 * preview or designer. The generic report gets its data from TQueryReportRun for one run, while
 * the fixed-query reports own theirs.
 */
#include "FRXReports.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/QueryConfigObjList.h"
#include "definitions/RawDataObject.h"
#include "definitions/XMLReferenceBaseObject.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "platform/ProgramFile.h"
#include "platform/RegistryStore.h"
#include "project/ProjectObject.h"
#include "project/UnitsObject.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Shared by the reports of the whole program, so that two data modules alive together get
// different names.
int gReportDataModuleCounter = 0;

const QString kReportDataSourceName = QStringLiteral("SingleDataSource");

// Gives the constructors of different report classes one function type, TFRX_Report::TMaker, which
// the class reference can carry and CreateReportOfClass can call.
template <class T> std::unique_ptr<TFRX_Report> MakeFRXReport(QObject* owner, TObject* modelObject) {
    return std::make_unique<T>(owner, modelObject);
}

} // namespace

T_DEFINE_CLASS(TFRX_UserDataSource, TReportUserDataSet)
T_DEFINE_CLASS(TFRX_Report, TReport)
T_DEFINE_CLASS(TFRX_ReportSingleDataSource, TFRX_Report)
T_DEFINE_CLASS_WITH_MAKER(TFRX_ReportGenericSingleDataSource, TFRX_Report, TFRX_Report::TMaker,
                          MakeFRXReport<TFRX_ReportGenericSingleDataSource>)
T_DEFINE_CLASS_WITH_MAKER(TProjectUnitsReport, TFRX_ReportSingleDataSource, TFRX_Report::TMaker,
                          MakeFRXReport<TProjectUnitsReport>)
T_DEFINE_CLASS_WITH_MAKER(TProjectBlockMappingSummaryReport, TFRX_ReportSingleDataSource, TFRX_Report::TMaker,
                          MakeFRXReport<TProjectBlockMappingSummaryReport>)
T_DEFINE_CLASS_WITH_MAKER(TProjectMappingSummaryReportComplete, TFRX_ReportSingleDataSource,
                          TFRX_Report::TMaker, MakeFRXReport<TProjectMappingSummaryReportComplete>)

QString ReportQueries::Path(const QString& id) {
    // The id fills the last step only: "ProjectUnits" ends the path with
    // ObjQuery[@ID="ProjectUnits"]. A query has to stand in the "temporary" group of the global
    // project views to be found.
    return "/TessoraDef/Views[@ID=\"Global\"]/ProjectViews/ObjQueries[@ID=\"temporary\"]/ObjQuery[@ID=\"" +
           id + "\"]";
}

namespace {

// The user's templates: the folder of the per-user settings.
QString UserTemplatesFolder() {
    // The trailing slash is part of the result, because callers append a relative file name
    // directly.
    return QFileInfo(TFileRegistryStore::DefaultFileName()).absolutePath() + QLatin1Char('/');
}

} // namespace

QString ReportTemplates::Path(const QString& fileName) {
    const QString own = MatchFileNameCase(UserTemplatesFolder() + fileName);
    return QFileInfo::exists(own) ? own : MatchFileNameCase(ProgramFolder() + fileName);
}

QString ReportTemplates::SavePath(const QString& path) {
    // With the program in /opt/app, /opt/app/_Reports/a.fr3 becomes _Reports/a.fr3 and is
    // redirected, while /home/a.fr3 becomes ../../home/a.fr3 and stays. A file on another Windows
    // drive has no relative path and comes back absolute, hence the second test.
    const QString relative = QDir(ProgramFolder()).relativeFilePath(QFileInfo(path).absoluteFilePath());
    if (relative.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(relative))
        return path;
    return UserTemplatesFolder() + relative;
}

// ---- TFRX_UserDataSource ----

TFRX_UserDataSource::TFRX_UserDataSource(TReportDataModule* dataModule, const QString& queryPath,
                                         TObject* modelObject)
    : TReportUserDataSet(dataModule), FModelObject(modelObject) {
    TXMLReferenceBase* views = GetViewDefinitions();
    if (!views)
        throw Exception("Query '" + queryPath + "' not found");
    // The steps depend on each other: the query is built from the definitions, executed for the
    // model object, and only then asked for its table. WireEvents comes last because it reads the
    // table's field names.
    FQuery = TQueryViewBase::BuildFromPath<TConfigObjListQuery>(modelObject, views, views->Node(), queryPath);
    FQuery->Execute(dataModule, modelObject, nullptr);
    FTable = FQuery->AsRawDataTable();
    WireEvents();
}

TFRX_UserDataSource::TFRX_UserDataSource(TReportDataModule* dataModule, std::unique_ptr<TRawDataTable> table)
    : TReportUserDataSet(dataModule), FTable(std::move(table)) {
    WireEvents();
}

// Connects the dataset's events to the table cursor. The handlers capture this and are kept in the
// same object, so they do not outlast it.
void TFRX_UserDataSource::WireEvents() {
    OnFirst = [this] { DataSetFirst(); };
    OnNext = [this] { DataSetNext(); };
    OnPrior = [this] { DataSetPrior(); };
    OnCheckEOF = [this] { return DataSetCheckEOF(); };
    OnGetValue = [this](const QString& fieldName) { return DataSetGetValue(fieldName); };
    SetFieldsText(FTable ? FTable->FieldNames() : QString());
}

TFRX_UserDataSource::~TFRX_UserDataSource() = default;

int TFRX_UserDataSource::RowIndex() const {
    return FTable ? FTable->Cursor() : -1;
}

void TFRX_UserDataSource::DataSetFirst() {
    if (FTable)
        FTable->First();
}

void TFRX_UserDataSource::DataSetNext() {
    if (FTable)
        FTable->Next();
}

void TFRX_UserDataSource::DataSetPrior() {
    if (FTable)
        FTable->Prior();
}

// Without a table the dataset is at its end at once, so a loop over the rows stops before reading
// a value.
bool TFRX_UserDataSource::DataSetCheckEOF() const {
    return !FTable || FTable->Eof();
}

QString TFRX_UserDataSource::DataSetGetValue(const QString& fieldName) const {
    return FTable ? FTable->FieldText(fieldName) : QString();
}

// ---- TFRX_Report ----

TFRX_Report::TFRX_Report(QObject* owner, TObject* modelObject) : TReport(owner), FModelObject(modelObject) {}

// Makes the module, the query's dataset inside it and the link to the report. The returned pointer
// owns the module and through it the dataset; source is only borrowed and is valid as long as the
// module lives.
std::unique_ptr<TReportDataModule> TFRX_Report::CreateDataSource(const QString& queryPath,
                                                                 TFRX_UserDataSource*& source) {
    auto module = std::make_unique<TReportDataModule>(Owner());
    module->setObjectName(QStringLiteral("TempDataModule") + QString::number(gReportDataModuleCounter++));
    auto dataSource = std::make_unique<TFRX_UserDataSource>(module.get(), queryPath, ModelObject());
    dataSource->SetUserName(kReportDataSourceName);
    dataSource->setObjectName(kReportDataSourceName);
    source = dataSource.release(); // the module owns it now
    AddDataSet(source);
    // A QPointer, which turns null by itself when the caller frees the module.
    FDataModule = module.get();
    return module;
}

// ---- TFRX_ReportSingleDataSource and the fixed-query reports ----

TFRX_ReportSingleDataSource::~TFRX_ReportSingleDataSource() {
    // The body runs before the members are destroyed, so the report lets go of the dataset while
    // FOwnModule still keeps it alive.
    RemoveDataSet(FDataSource);
}

void TFRX_ReportSingleDataSource::CreateOwnDataSource(const QString& queryPath) {
    // A plain pointer receives the result because a QPointer cannot bind to the reference
    // parameter.
    TFRX_UserDataSource* source = nullptr;
    FOwnModule = CreateDataSource(queryPath, source);
    FDataSource = source;
}

void TProjectUnitsReport::PrepareDataSources() {
    CreateOwnDataSource(ReportQueries::Path(ReportQueries::ProjectUnits));
}

void TProjectBlockMappingSummaryReport::PrepareDataSources() {
    CreateOwnDataSource(ReportQueries::Path(ReportQueries::ProjectBlockWriteMappings));
}

void TProjectMappingSummaryReportComplete::PrepareDataSources() {
    CreateOwnDataSource(ReportQueries::Path(ReportQueries::MappingSummaryComplete));
}

// ---- registration ----

std::unique_ptr<TFRX_Report> CreateReportOfClass(const QString& className, QObject* owner,
                                                 TObject* modelObject) {
    // The base class is checked before the factory is used, since the factory is read as a
    // TFRX_Report maker and the registry may also hold classes that are no reports.
    const TClassRef* classRef = FindBaseClass(className);
    if (!classRef || !classRef->InheritsFrom(TFRX_Report::ClassRef()))
        return nullptr;
    const auto* maker = classRef->InheritedFactory<TFRX_Report::TMaker>();
    return maker && *maker ? (*maker)(owner, modelObject) : nullptr;
}

// Lists just the classes defined with a maker; the base classes in between have none of their own
// and are not meant to be made by name.
void RegisterReportClasses() {
    for (const TClassRef* classRef :
         {&TFRX_ReportGenericSingleDataSource::ClassRef(), &TProjectUnitsReport::ClassRef(),
          &TProjectBlockMappingSummaryReport::ClassRef(), &TProjectMappingSummaryReportComplete::ClassRef()})
        RegisterBaseClass(*classRef);
}

void ResetReportDataModuleCounter() {
    gReportDataModuleCounter = 0;
}

// ---- the report runs ----

namespace {

// The generic report's data source for one run, freed with its module when the run ends.
class TQueryReportRun {
public:
    // If CreateDataSource throws, the destructor does not run, so no dataset is removed that was
    // never handed over.
    TQueryReportRun(TFRX_Report& report, const QString& queryPath) : FReport(report) {
        FModule = report.CreateDataSource(queryPath, FSource);
    }
    // Removes the dataset from the report first; FModule, a member, frees it after this body.
    ~TQueryReportRun() { FReport.RemoveDataSet(FSource); }
    TQueryReportRun(const TQueryReportRun&) = delete;
    TQueryReportRun& operator=(const TQueryReportRun&) = delete;

private:
    TFRX_Report& FReport;
    TFRX_UserDataSource* FSource = nullptr;
    std::unique_ptr<TReportDataModule> FModule;
};

void RaiseMissingReportTemplate(const QString& fileName) {
    throw EReportTemplate("The report template \"" + QFileInfo(fileName).absoluteFilePath() +
                          "\" does not exist");
}

} // namespace

void ShowQueryReport(TFRX_Report& report, const QString& templateFile, const QString& queryPath) {
    // Held to the end of the function, so the rows stay available during preparing and the
    // preview, and are released also when the missing template raises.
    const TQueryReportRun run(report, queryPath);
    report.PrepareReportHook();
    if (!report.LoadFromFile(templateFile))
        RaiseMissingReportTemplate(templateFile);
    report.PrepareReport();
    report.ShowPreparedReport();
}

void DesignQueryReport(TFRX_Report& report, const QString& templateFile, const QString& queryPath) {
    const TQueryReportRun run(report, queryPath);
    report.PrepareReportHook();
    report.LoadFromFile(templateFile);
    report.PrepareReport();
    report.DesignReport();
}

void DesignMappingSummaryComplete(QObject* owner, TProject& project) {
    // This class makes and owns its data source, so PrepareDataSources takes the place of a
    // TQueryReportRun and the data goes with the report.
    const std::unique_ptr<TFRX_Report> report =
        std::make_unique<TProjectMappingSummaryReportComplete>(owner, &project);
    report->PrepareDataSources();
    report->PrepareReportHook();
    report->LoadFromFile(ReportTemplates::Path(ReportTemplates::MappingSummaryComplete));
    report->PrepareReport();
    report->DesignReport();
}

void DesignReportTest(QObject* owner) {
    const auto report = std::make_unique<TReport>(owner);
    report->DesignReport();
}

void ReportCommands::UnitsReport(QObject* owner, TProject& project, bool design) {
    // The model object is the project's unit list, not the project: the query is executed against
    // it. The block mapping report passes the project itself.
    const auto report = std::make_unique<TFRX_ReportGenericSingleDataSource>(owner, project.Units());
    const QString templateFile = ReportTemplates::Path(ReportTemplates::Units);
    const QString queryPath = ReportQueries::Path(ReportQueries::ProjectUnits);
    if (design)
        DesignQueryReport(*report, templateFile, queryPath);
    else
        ShowQueryReport(*report, templateFile, queryPath);
}

void ReportCommands::BlockMappingSummary(QObject* owner, TProject& project, const QString& templateFile,
                                         bool design) {
    const auto report = std::make_unique<TFRX_ReportGenericSingleDataSource>(owner, &project);
    const QString path = ReportTemplates::Path(templateFile);
    const QString queryPath = ReportQueries::Path(ReportQueries::ProjectBlockWriteMappings);
    if (design)
        DesignQueryReport(*report, path, queryPath);
    else
        ShowQueryReport(*report, path, queryPath);
}

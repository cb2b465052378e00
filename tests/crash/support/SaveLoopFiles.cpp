/*
 * Moves a project, a configuration file and a recent-files list through numbered states, and reads
 * back which state each file holds. The SaveLoopStates functions compute the expected content from
 * the step number alone, the save methods bring the live objects to that content, and the read
 * methods parse the step out of a file and compare the rest with it. The project stays open in
 * FProject between saves, and each project step builds on the one before, so steps must be saved
 * in order without gaps. Content that fits no state is thrown as TSaveLoopFault.
 */
#include "SaveLoopFiles.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/Exceptions.h"
#include "foundation/TessoraRegistryUnit.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/FieldInfo.h"
#include "platform/DateTime.h"
#include "platform/ScriptedUiServices.h"
#include "project/DeviceInfoRec.h"
#include "project/NetworkObject.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/XMLConfig.h"
#include "project/XMLProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString ProjectFile = QStringLiteral("Plant.cdb");
const QString ConfigFile = QStringLiteral("config.xml");
const QString RegistryFile = QStringLiteral("registry.ini");
const QString StepPrefix = QStringLiteral("Step ");
constexpr std::int32_t ConfigFormatVersion = 257;

enum class TNetworkChange { Add, Rename, Remove };

// What the step does to a list of count networks: a bounded mix of additions, renames and removals.
TNetworkChange NetworkChange(int step, qsizetype count) {
    // From an empty list, steps 1 to 3 add a network each, step 4 renames the last, step 5 removes
    // the first and step 6 adds again, so the list then stays at two or three entries. Rename is
    // chosen only for a list that is not empty, and Remove only with at least three entries, so
    // callers can take the last or first item unchecked.
    switch (step % 3) {
    case 0:
        return count >= 4 ? TNetworkChange::Remove : TNetworkChange::Add;
    case 1:
        return count == 0 ? TNetworkChange::Add : TNetworkChange::Rename;
    default:
        return count > 2 ? TNetworkChange::Remove : TNetworkChange::Add;
    }
}

QString NetworkID(int step) {
    return QStringLiteral("N%1").arg(step);
}

QString NetworkName(int step) {
    return QStringLiteral("Net %1").arg(step);
}

[[noreturn]] void Fail(const QString& text) {
    throw TSaveLoopFault{text};
}

// "Step 12" gives 12. Text without the prefix leaves ok false and so fails, as do a rest that is
// no number and a negative number.
int ParseStep(const QString& text, const QString& what) {
    bool ok = false;
    const int step = text.startsWith(StepPrefix) ? text.mid(StepPrefix.size()).toInt(&ok) : -1;
    if (!ok || step < 0)
        Fail(what + " holds no step: \"" + text + "\"");
    return step;
}

TDateTime FixedTime() {
    TDateTime date = 0;
    TryEncodeDate(2024, 3, 5, date);
    return date;
}

void PrepareDocument(TXMLProject& document, const QString& path) {
    document.Clock = &FixedTime;
    document.ProgramVersion = QStringLiteral("1.7.0.170");
    document.Brand = QStringLiteral("KavroTech");
    document.UpdateBrandOnSave = true;
    document.SetFileName(path);
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TObjectBase* Network(TProject& project, int index) {
    return AsObjectBase(project.GetNetworkList()->GetItem(index));
}

QString FieldText(TObjectBase* object, const char* name) {
    TFieldDynamic* field = object->FindField(QLatin1String(name));
    return field ? field->GetValueStr() : QString();
}

} // namespace

bool SaveLoopStates::Encrypted(int step) {
    return (step / 7) % 2 == 1;
}

// Replays every change from step 1, since each one depends on the count the previous step left.
// ChangeProjectToStep asks the same NetworkChange, which keeps the replay and the real list alike.
// Step 5 gives "N2=Net 2" and "N3=Net 4".
QStringList SaveLoopStates::Networks(int step) {
    QList<std::pair<QString, QString>> networks;
    for (int s = 1; s <= step; ++s) {
        switch (NetworkChange(s, networks.size())) {
        case TNetworkChange::Add:
            networks.append({NetworkID(s), NetworkName(s)});
            break;
        case TNetworkChange::Rename:
            networks.last().second = NetworkName(s);
            break;
        case TNetworkChange::Remove:
            networks.removeFirst();
            break;
        }
    }
    QStringList texts;
    for (const auto& [id, name] : networks)
        texts.append(id + u'=' + name);
    return texts;
}

// Step 9 gives two copies, "9;9;", and step 15 gives eight of "15;". With at most eight copies the
// text stays within 50 letters up to step 99999.
QString SaveLoopStates::ConfigPayload(int step) {
    return QStringLiteral("%1;").arg(step).repeated(step % 8 + 1);
}

// Step 6 gives Plant 6, 5, 4 and 3, step 2 gives Plant 2 and 1, and step 0 an empty list.
QStringList SaveLoopStates::RecentFiles(int step) {
    QStringList files;
    for (int s = step; s >= 1 && files.size() < 4; --s)
        files.append(QStringLiteral("/projects/Plant %1.cdb").arg(s));
    return files;
}

TSaveLoopFiles::TSaveLoopFiles(QString folder) : FFolder(std::move(folder)) {
    FObjects.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
    FObjects.CreateReferenceManager();
    FViews.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraV.XML"));
    FViews.CreateReferenceManager();
    // Both documents are loaded and have their reference managers before they are published
    // program-wide; the destructor withdraws them before they are destroyed.
    SetApplicationDefinitionDocuments(&FObjects, &FViews);
    FRegistry = std::make_unique<TTessoraRegEntries>(std::make_unique<TFileRegistryStore>(RegistryPath()));
}

TSaveLoopFiles::~TSaveLoopFiles() {
    // The unit was created from the project's units, so it goes first, and both go while the
    // definition documents are still set.
    FConfigUnit.reset();
    FProject.reset();
    SetApplicationDefinitionDocuments(nullptr, nullptr);
}

QString TSaveLoopFiles::ProjectPath() const {
    return QDir(FFolder).filePath(ProjectFile);
}

QString TSaveLoopFiles::ConfigPath() const {
    return QDir(FFolder).filePath(ConfigFile);
}

QString TSaveLoopFiles::RegistryPath() const {
    return QDir(FFolder).filePath(RegistryFile);
}

std::unique_ptr<TProject> TSaveLoopFiles::LoadProject(const QString& password) {
    TScriptedUiServices ui;
    TUiServicesScope scope(ui);
    // The answer is queued before the load, so that a password prompt for an encrypted file needs
    // no user. The scope ends when this method returns.
    ui.QueuePassword(true, password);
    auto project = TProject::Build(&FObjects, QString(), &FViews);
    project->CreateDocument(nullptr);
    TXMLProject& document = *project->GetXMLProject();
    PrepareDocument(document, ProjectPath());
    document.Load();
    project->AttachOpenedDocument();
    project->LoadFromXML(true);
    return project;
}

void TSaveLoopFiles::CheckProject(TProject& project, int step) {
    QStringList networks;
    for (int i = 0; i < project.GetNetworkList()->Count(); ++i)
        networks.append(FieldText(Network(project, i), "NetworkID") + u'=' +
                        FieldText(Network(project, i), "NetworkName"));
    if (networks != SaveLoopStates::Networks(step))
        Fail(QStringLiteral("The project of step %1 holds the networks %2")
                 .arg(step)
                 .arg(networks.join(u',')));
    // The encryption is judged from the raw file, not from what the loader accepted: read as
    // UTF-16, an encrypted save has a DBE tag and no DB tag.
    const QByteArray bytes = FileBytes(ProjectPath());
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    const bool encrypted = text.contains(QStringLiteral("<DBE>")) && !text.contains(QStringLiteral("<DB>"));
    if (encrypted != SaveLoopStates::Encrypted(step))
        Fail(QStringLiteral("The project of step %1 is %2encrypted").arg(step).arg(encrypted ? "" : "not "));
}

int TSaveLoopFiles::ReadProjectStep() {
    if (!QFileInfo::exists(ProjectPath()))
        return -1;
    // TSaveLoopFault does not derive from Exception, so a fault from ParseStep or CheckProject
    // passes the handler below with its own text.
    try {
        std::unique_ptr<TProject> project = LoadProject(QString::fromLatin1(SaveLoopStates::Password));
        const int step = ParseStep(project->GetNote(), QStringLiteral("The project"));
        CheckProject(*project, step);
        return step;
    } catch (const Exception& e) {
        Fail("The project does not load: " + e.Message());
    }
}

int TSaveLoopFiles::ReadConfigStep() {
    if (!QFileInfo::exists(ConfigPath()))
        return -1;
    TDeviceInfoRec info = DefaultDeviceInfo();
    try {
        ReadDeviceInfoFromFile(nullptr, ConfigPath(), info, ConfigFormatVersion);
    } catch (const Exception& e) {
        Fail("The configuration file does not load: " + e.Message());
    }
    const int step = ParseStep(info.Description, QStringLiteral("The configuration file"));
    // The description names the step and the location must agree with it, so a file that mixes two
    // saves is caught.
    if (info.Location != SaveLoopStates::ConfigPayload(step))
        Fail(QStringLiteral("The configuration file of step %1 holds another payload").arg(step));
    return step;
}

int TSaveLoopFiles::ReadRecentStep() {
    if (!QFileInfo::exists(RegistryPath()))
        return -1;
    FRegistry->LoadRecentFiles();
    const QStringList files = FRegistry->RecentFiles();
    // The newest entry carries the step: "Plant 12.cdb" has the base name "Plant 12", which
    // becomes "Step 12" and parses as 12. An empty list counts as step 0.
    const int step =
        files.isEmpty()
            ? 0
            : ParseStep(
                  QFileInfo(files.first()).completeBaseName().replace(QStringLiteral("Plant "), StepPrefix),
                  QStringLiteral("The recent-files list"));
    if (files != SaveLoopStates::RecentFiles(step))
        Fail(QStringLiteral("The recent-files list of step %1 is %2").arg(step).arg(files.join(u',')));
    return step;
}

int TSaveLoopFiles::OpenProject() {
    if (QFileInfo::exists(ProjectPath())) {
        FProject = LoadProject(QString::fromLatin1(SaveLoopStates::Password));
        return ParseStep(FProject->GetNote(), QStringLiteral("The project"));
    }
    FProject = TProject::Build(&FObjects, QStringLiteral("Plant"), &FViews);
    FProject->CreateDocument(nullptr);
    TXMLProject& document = *FProject->GetXMLProject();
    FProject->InitNewDocument();
    PrepareDocument(document, ProjectPath());
    document.StampVersions();
    FProject->SaveToXML(true, false);
    // ParseStep looks for the step in this note, so it has to be set before the file is first
    // saved.
    FProject->SetNote(StepPrefix + u'0', nullptr);
    document.Save();
    return 0;
}

void TSaveLoopFiles::CloseProject() {
    FConfigUnit.reset();
    FProject.reset();
}

// Needs an open project that holds the state of step - 1: the password change, the kind of network
// change and the entry it touches all depend on it.
void TSaveLoopFiles::ChangeProjectToStep(int step) {
    TProject& project = *FProject;
    TXMLProject& document = *project.GetXMLProject();
    // The password changes only at the border of a group of seven: step 7 sets it and step 14
    // clears it.
    if (SaveLoopStates::Encrypted(step) != SaveLoopStates::Encrypted(step - 1)) {
        if (SaveLoopStates::Encrypted(step))
            document.SetPassword(QString::fromLatin1(SaveLoopStates::Password));
        else
            document.ClearPassword();
    }
    TNetworkList& list = *project.GetNetworkList();
    switch (NetworkChange(step, list.Count())) {
    case TNetworkChange::Add: {
        TFieldValueList values;
        values.AddValue(QStringLiteral("NetworkID"), Variant(NetworkID(step)));
        values.AddValue(QStringLiteral("NetworkName"), Variant(NetworkName(step)));
        values.AddValue(QStringLiteral("default"), Variant(0));
        list.AddItemWithValueList(nullptr, values, true);
        break;
    }
    case TNetworkChange::Rename: {
        TFieldDynamic* name = Network(project, list.Count() - 1)->FindField(QStringLiteral("NetworkName"));
        name->SetValueStr(NetworkName(step));
        name->CommitChange(nullptr);
        break;
    }
    case TNetworkChange::Remove:
        list.DeleteAt(nullptr, 0, true);
        break;
    }
    project.SetNote(StepPrefix + QString::number(step), nullptr);
    // Both callers save through a call that depends on a pending save, so without this check a
    // step could go unwritten and still count as saved.
    if (!project.SavePending())
        Fail(QStringLiteral("Step %1 left the project without a pending save").arg(step));
}

void TSaveLoopFiles::SaveProjectStep(int step) {
    ChangeProjectToStep(step);
    FProject->SaveIfPending();
}

void TSaveLoopFiles::SaveProjectStepInBackground(int step) {
    ChangeProjectToStep(step);
    // Every other step asks again while the save is in flight, which queues a second save behind it.
    QString failure;
    // The callback writes to a local variable by reference, so WaitForSave must come before the
    // variable is read and before this method returns. If both saves fail, the later message is
    // the one reported.
    const auto onFailure = [&failure](const std::exception& error) { failure = ExceptionMessage(error); };
    FProject->SaveIfPendingInBackground(onFailure);
    if (step % 2)
        FProject->GetXMLProject()->SaveInBackground(onFailure);
    FProject->WaitForSave();
    if (!failure.isEmpty())
        Fail(QStringLiteral("The project of step %1 was not written: %2").arg(step).arg(failure));
}

void TSaveLoopFiles::SaveConfigStep(int step) {
    if (!FProject)
        OpenProject();
    if (!FConfigUnit) {
        FConfigUnit = FProject->Units()->CreateUnit(QStringLiteral("D8M"));
        FConfigUnit->SetProductNameID(QStringLiteral("D8M"));
    }
    FConfigUnit->FindField(QStringLiteral("Description"))->SetValueStr(StepPrefix + QString::number(step));
    FConfigUnit->FindField(QStringLiteral("Location"))->SetValueStr(SaveLoopStates::ConfigPayload(step));
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    format.Valid = true;
    format.Version = ConfigFormatVersion;
    if (!FConfigUnit->SaveToConfigurationFile(nullptr, ConfigPath(), false, format))
        Fail(QStringLiteral("The configuration file of step %1 was not written").arg(step));
}

// Adds only the newest name; the older ones must come from earlier steps. The step must be at
// least 1, because the list of step 0 has no first item.
void TSaveLoopFiles::SaveRecentStep(int step) {
    FRegistry->AddRecentFile(SaveLoopStates::RecentFiles(step).first());
}

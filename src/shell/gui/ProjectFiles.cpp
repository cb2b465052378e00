/*
 * Creates, opens and saves project files for the main window. Creating and opening both build a
 * TProject, give it a document, set that document up through one shared helper and attach the
 * persistent queries after the document is in place. Creating asks its questions before it builds
 * anything, so a cancelled dialog leaves no project behind. Opening loads, upgrades, and then
 * tells the user in a single box what the file held that could not be taken as it is. Both hand
 * the finished project to the caller, who owns it.
 */
#include "ProjectFiles.h"

#include "FormViewProjectLocationSelection.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/QueryView.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "definitions/XMLReferenceQuery.h"
#include "definitions/XMLReferenceValueObject.h"
#include "foundation/Exceptions.h"
#include "foundation/IniUnit.h"
#include "objectmodel/FieldDynamic.h"
#include "platform/XmlDom.h"
#include "project/DeviceInfoRec.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/UpgradeController.h"
#include "project/XMLProject.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace {

// A relative path without a leading slash: AttachPersistentQueries uses it alone or joins it to
// the views path with a slash of its own.
const QString PersistentQueriesPath = QStringLiteral(R"(ObjQueries[@ID="Persistent"])");

// The settings every project document takes from the settings INI.
void PrepareDocument(TXMLProject& document, const QString& fileName) {
    // Has to be set before the document is loaded or saved: Load and Save take no name, and
    // LoadProjectDocument reads it back for its message.
    document.SetFileName(fileName);
    // The settings may be absent; the brand is then empty and the blank bypass below is off.
    document.Brand = TessoraINI() ? TessoraINI()->GetBrandStr() : QString();
    document.UpdateBrandOnSave = true;
    document.BrandBlankBypass = TessoraINI() && TessoraINI()->GetVersionBrandBlankBypass();
}

// The path below the definition root: an absolute path loses its root element.
QString BelowRoot(const QString& path) {
    if (!path.startsWith(u'/'))
        return path;
    // The search starts at 1 to pass over the leading slash. For "/Root/Views/Main" it finds the
    // slash at 5 and returns "Views/Main"; "/Root" has no second slash and gives an empty path.
    const qsizetype second = path.indexOf(u'/', 1);
    return second < 0 ? QString() : path.mid(second + 1);
}

// The chosen country's code; nothing when the dialog was not confirmed.
std::optional<QString> AskNewProjectCountry(QWidget* mainForm) {
    std::unique_ptr<TForm_ViewProjectLocationSelection> dialog(TForm_ViewProjectLocationSelection::BuildFor(
        mainForm, nullptr, QStringLiteral("CountryNewProjectText")));
    // An optional keeps a cancelled dialog apart from a confirmed one whose code is empty;
    // CreateNewProject stops only for the first.
    if (dialog->ShowModal() != mrOk)
        return std::nullopt;
    return dialog->SelectedCode();
}

// The file chosen for the new project; empty when cancelled or an existing file is not to be replaced.
QString AskNewProjectFile(TFileDialogRequest dialog, const QString& fileName) {
    // The request is a copy, so the name and the flag set here do not reach the caller's request.
    dialog.FileName = fileName.isEmpty() ? NewProjectName() : fileName;
    // The dialog's own overwrite question is turned off because this function asks one below; with
    // both, the user would be asked twice.
    dialog.ConfirmOverwrite = false;
    QString chosen;
    if (!TUiServices::Instance().SaveFileDialog(dialog, chosen))
        return {};
    if (!QFileInfo::exists(chosen))
        return chosen;
    const QString question = "The file '" + chosen + "' already exist" + "\r\n\r\n" + "Replace this file?";
    if (TUiServices::Instance().MessageBox(TMsgDlgType::Warning, question, mbYes | mbCancel, mrCancel) !=
        mrYes)
        return {};
    return chosen;
}

// A file that does not parse names itself before the parser's detail.
void LoadProjectDocument(TXMLProject& document) {
    try {
        document.Load();
    } catch (const EXmlDomError& e) {
        // Only parser errors are reworded. Other exceptions, a user abort among them, pass through
        // unchanged, and OpenProject tells them apart.
        throw EProjectLoadXML("The file '" + document.FileName() + "' is not a readable project file." +
                              "\r\n\r\n" + ExceptionMessage(e));
    }
}

// The paragraph of a file whose text is not valid in the encoding it is read in; empty when it is.
QString EncodingRemark(const QString& fileName) {
    QFile file(fileName);
    // The bytes are read from the disk again, apart from the loaded document. A file that cannot
    // be opened here yields no remark rather than an error.
    const QString encoding = file.open(QIODevice::ReadOnly) ? InvalidTextEncoding(file.readAll()) : QString();
    if (encoding.isEmpty())
        return {};
    return "The text of the project file '" + fileName + "' is not valid " + encoding +
           ", the encoding it is read in. The characters that are not cannot be read as they stand: they are "
           "left out or replaced, and the file loses them at its next save.";
}

// The paragraph naming the units whose stored ID an earlier unit has and the new ID each took; empty
// when every stored ID is the unit's own.
QString SharedUnitIDsRemark(TProject& project) {
    // Works by comparing the ID attribute still in each unit's node with the caption the unit now
    // has, so it must run after loading and before a save writes the new IDs. A unit stored as "3"
    // that now has the caption "7" is listed as '3' becomes '7'.
    TUnits* units = project.Units();
    if (!units)
        return {};
    QString lines;
    for (int i = 0; i < units->Count(); ++i) {
        const TUnitBase* unit = units->GetUnit(i);
        // Without a node there is no stored ID to compare.
        if (!unit || !unit->XMLNode())
            continue;
        const QString stored = unit->XMLNode().AttributeValue(QStringLiteral("ID"));
        if (!stored.isEmpty() && stored != unit->GetCaption())
            lines +=
                "\r\n'" + unit->GetUnitName() + "': '" + stored + "' becomes '" + unit->GetCaption() + "'";
    }
    if (lines.isEmpty())
        return {};
    return "More than one unit of the project file '" + project.GetXMLProject()->FileName() +
           "' has the same ID; the units after the first take new IDs, which the file holds from its next "
           "save:" +
           lines;
}

// One box naming what the file holds that the program cannot take as it is: the remarks, then every
// stored value the fields could not take.
void ReportOpenRemarks(const QString& fileName, const QStringList& remarks,
                       const QList<TRefusedStoredValue>& values) {
    QStringList paragraphs = remarks;
    // The remark functions return an empty string for nothing to say; left in, it would add blank
    // paragraphs and bring up a box without content.
    paragraphs.removeAll(QString());
    if (!values.isEmpty()) {
        const QString count = values.size() == 1 ? QStringLiteral("1 value that is")
                                                 : QStringLiteral("%1 values that are").arg(values.size());
        QString text = "The project file '" + fileName + "' holds " + count +
                       " not valid for their fields. Each field shows its default until it is changed; the "
                       "file keeps the stored text until then:" +
                       "\r\n";
        for (const TRefusedStoredValue& value : values)
            text += "\r\n" + value.Field + ": '" + value.StoredText + "'";
        paragraphs.append(text);
    }
    if (!paragraphs.isEmpty())
        TUiServices::Instance().MessageBox(TMsgDlgType::Warning, paragraphs.join(QStringLiteral("\r\n\r\n")),
                                           mbOK, mrOk);
}

} // namespace

QString GetDefinitionConstText(const QString& name) {
    // Without object definitions nothing is looked up and the text is empty.
    TXMLReferenceObjectManager* root = GetObjectDefinitions();
    const TXMLReferenceConstantString* constant = root ? AsConstantString(root->FindConstant(name)) : nullptr;
    return constant ? constant->Value() : QString();
}

std::unique_ptr<TProject> CreateNewProject(TXMLApp* objectDefinitions, TXMLApp* viewDefinitions,
                                           const TFileDialogRequest& saveDialog, QWidget* mainForm,
                                           const QString& fileName) {
    // Both questions come before the project is built, so returning here has nothing to undo.
    const std::optional<QString> countryCode = AskNewProjectCountry(mainForm);
    if (!countryCode)
        return nullptr;
    const QString chosen = AskNewProjectFile(saveDialog, fileName);
    if (chosen.isEmpty())
        return nullptr;
    // The project is named after the file without its last suffix: "Plant.v2.xml" gives
    // "Plant.v2".
    auto project = TProject::Build(objectDefinitions, QFileInfo(chosen).completeBaseName(), viewDefinitions);
    project->CreateDocument(dynamic_cast<TObject*>(mainForm));
    TXMLProject& document = *project->GetXMLProject();
    project->InitNewDocument();
    // Gives the document its file name, which the Save below depends on.
    PrepareDocument(document, chosen);
    document.StampVersions();
    project->SaveToXML(true, false);
    project->SetCountryCodeDefault(*countryCode);
    // The file is written after the project's content and the country code are set; an exception
    // from any of these steps goes to the caller, and the unique_ptr frees the project.
    document.Save();
    AttachPersistentQueries(project.get(), viewDefinitions);
    return project;
}

std::unique_ptr<TProject> OpenProject(TXMLApp* objectDefinitions, TXMLApp* viewDefinitions,
                                      const QString& fileName, QWidget* mainForm) {
    auto project = TProject::Build(objectDefinitions, QString(), viewDefinitions);
    // A widget is not a TObject by its type, hence the dynamic cast; it gives null for a null form
    // or one that is no TObject.
    project->CreateDocument(dynamic_cast<TObject*>(mainForm));
    TXMLProject& document = *project->GetXMLProject();
    PrepareDocument(document, fileName);
    // Constructed ahead of the loading calls and read after them. It is handed to none of them, so
    // it has to stay in scope around the whole load.
    TRefusedStoredValues refused;
    try {
        // The order matters: the document is parsed, then attached to the project, then read into
        // its objects, and the upgrade works on the project so loaded.
        LoadProjectDocument(document);
        project->AttachOpenedDocument();
        project->LoadFromXML(true);
        const auto upgrade = TUpgradeController::Build<TUpgradeProjectCntrlr>(mainForm, project.get());
        if (!upgrade->Execute()) {
            document.Close();
            return nullptr;
        }
    } catch (const std::exception& e) {
        document.Close();
        // An abort by the user or an exception without a message ends quietly with null. Anything
        // else is raised again with a bare throw, which keeps its original type for the caller.
        if (dynamic_cast<const EUserAbort*>(&e) || ExceptionMessage(e).isEmpty())
            return nullptr;
        throw;
    }
    AttachPersistentQueries(project.get(), viewDefinitions);
    // Reached only when the project is open; a declined upgrade or a failed load shows no remarks.
    ReportOpenRemarks(fileName, {EncodingRemark(fileName), SharedUnitIDsRemark(*project)}, refused.Values());
    return project;
}

bool SaveProjectAs(QWidget* mainForm, const TFileDialogRequest& saveDialog, TProject* project) {
    if (!mainForm || !project || !project->GetXMLProject())
        return false;
    TFileDialogRequest dialog = saveDialog;
    // Changes only the local copy; the caller's request keeps its own setting.
    dialog.ConfirmOverwrite = false;
    return project->GetXMLProject()->SaveAsFromDialog(dialog);
}

void AttachPersistentQueries(TProject* project, TXMLApp* viewDefinitions) {
    // Without view definitions the project simply stays without persistent queries.
    if (!project || !viewDefinitions || !viewDefinitions->Definitions())
        return;
    // The search starts at the definitions object, so the root element's name must not be part of
    // the path. A views path of the root alone becomes empty, and the query list is then looked
    // for directly below the root.
    QString path = BelowRoot(project->ViewsPath());
    path = path.isEmpty() ? PersistentQueriesPath : path + u'/' + PersistentQueriesPath;
    auto* list = viewDefinitions->Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(path, true);
    project->SetPersistentQueries(AttachDefinitionQueries(project, list));
}

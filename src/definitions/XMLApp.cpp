/*
 * Opens the application definition documents, holds them for the running program and builds the
 * ".bin" file from the XML sources. OpenDefinitionDocument is the shared way in: it sets name,
 * encryption and merge list first, because Load then reads, merges and builds the definition tree
 * in one go. TApplicationDefinitions owns the loaded documents and keeps plain pointers to script
 * definitions inside their trees. BuildApplicationConfig checks dates, opens both sources, joins
 * them into a new encrypted document and turns each failure into an exit code.
 */
#include "XMLApp.h"

#include "ClassListRegisterer.h"
#include "TessoraAppEncryptedFileStream.h"
#include "XMLReferenceBaseObject.h"
#include "XMLReferenceScriptInterface.h"

#include "foundation/Exceptions.h"
#include "foundation/IniUnit.h"
#include "platform/ProgramFile.h"
#include "platform/UiServices.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

T_DEFINE_CLASS(TXMLApp, TXMLBase)

namespace {

constexpr std::uint8_t DefinitionFileEncryptionMode = 6;
const QString BinEnding = QStringLiteral(".bin");
const QString ScriptTag = QStringLiteral("Script");
const QString SourceFileAttribute = QStringLiteral("SourceFile");
const QString ObjScriptPath = QStringLiteral("GlobalScript[@ID=\"Obj\"]");
const QString ViewScriptPath = QStringLiteral("GlobalScript[@ID=\"View\"]");

// The global script of the XPath below the document element, its global includes registered.
TXMLRefScriptGlobalObject* PrepareGlobalScript(const TXMLApp& document, const QString& xpath) {
    TXMLReferenceBase* definitions = document.Definitions();
    if (!definitions)
        return nullptr;
    // Asks for the script to be created if the tree has not made it yet. The tree owns the result,
    // so the pointer is valid just as long as the document.
    auto* script = definitions->FindOrCreateByPath<TXMLRefScriptGlobalObject>(xpath, true);
    if (script)
        RegisterGlobalIncludes(*script);
    return script;
}

} // namespace

TAESKey256 DefinitionFileKey() {
    return TessoraINI() ? TessoraINI()->GetDefinitionFileKey() : BuiltInSecrets::DefinitionFileKey;
}

// Sets key, mode and stream class for every document, but they matter once SetBinaryEncrypted is
// called. The default ".XML" name gives FileExists and Load a path even before SetFileExtension is
// used.
TXMLApp::TXMLApp(TObject* owner) : TXMLBase(owner) {
    BinaryEncryptionDetails.Details.Mode = DefinitionFileEncryptionMode;
    BinaryEncryptionDetails.Details.Key256 = DefinitionFileKey();
    EncryptedStreamClass = &TTessoraAppEncryptedFileStream::ClassRef();
    SetDefaultExtension();
    SetKeepFileOpen(false);
}

void TXMLApp::SetFileExtension(const QString& ending) {
    // Both names must stay equal: FileExists and the error texts use FAppFileName, while the base
    // class gets its name through SetFileName.
    FAppFileName = AppFilePath(ending);
    SetFileName(FAppFileName);
}

void TXMLApp::SetFileSuffix(const QString& suffix) {
    SetFileExtension(suffix + QStringLiteral(".XML"));
}

void TXMLApp::SetDefaultExtension() {
    SetFileExtension(QStringLiteral(".XML"));
}

bool TXMLApp::FileExists() const {
    return QFileInfo(FAppFileName).isFile();
}

void TXMLApp::Load() {
    if (!FileExists())
        throw EApplicationXMLLoad::CreateMissing(FAppFileName);
    try {
        TXMLBase::Load();
        // Merging has to come before CreateReferenceManager, since the tree reads constants and
        // lists while it is being built.
        MergeFiles(FMergeFiles);
        CreateReferenceManager();
    } catch (const std::exception& failure) {
        // Wraps a failure of any of the three steps, so callers have a single exception type to
        // handle, with the file name in it.
        throw EApplicationXMLLoad::CreateError(FAppFileName, failure);
    }
}

TXMLReferenceBase* TXMLApp::Definitions() const {
    return AsReferenceBase(ReferenceManager());
}

void TXMLApp::InlineScriptSources(const IXMLNode& node) {
    if (node.NodeType() != ntElement)
        return;
    // A "Script" element ends the descent whether or not it has a "SourceFile"; other elements are
    // searched to any depth.
    if (node.NodeName() == ScriptTag) {
        InlineScriptSource(node);
        return;
    }
    for (const IXMLNode& child : node.ChildNodes())
        InlineScriptSources(child);
}

void TXMLApp::InlineScriptSource(const IXMLNode& script) {
    try {
        const IXMLNode source = script.AttributeNode(SourceFileAttribute);
        if (source.IsNull())
            return;
        QString text;
        // The file is read before the element is touched, so an unreadable one returns with the
        // XML unchanged.
        if (!ReadDefinitionTextFile(ResolveDefinitionFilePath(source.NodeValue(), FileName()), text))
            return;
        const IXMLNode code = FindOrAddChild(script, QStringLiteral("Code"), true, 0);
        for (const IXMLNode& child : code.ChildNodes())
            child.Remove();
        code.AppendChild(CreateTextNode(text));
        // The value is copied to "SourceFileX" before the old attribute goes. Without
        // "SourceFile", a second pass returns early and keeps the inlined text.
        script.AddAttribute(QStringLiteral("SourceFileX")).SetNodeValue(source.NodeValue());
        script.RemoveAttribute(source);
    } catch (const std::exception&) {
        return;
    }
}

std::unique_ptr<TXMLApp> OpenDefinitionDocument(const QString& ending, const QStringList& mergeFiles) {
    auto document = std::make_unique<TXMLApp>(nullptr);
    document->SetFileExtension(ending);
    // Must be set before Load, which reads the file.
    if (ending == BinEnding)
        document->SetBinaryEncrypted(true);
    document->SetMergeFiles(mergeFiles);
    document->SetReadOnly(true);
    document->Load();
    return document;
}

TApplicationDefinitions::TApplicationDefinitions() = default;

TApplicationDefinitions::~TApplicationDefinitions() {
    Unload();
}

// The global includes go with the definitions that registered them.
void TApplicationDefinitions::Unload() {
    // Withdraws the published documents first, then clears the global unit and the script
    // pointers, and frees the documents last. Freeing them earlier would leave those pointers
    // aimed at deleted trees.
    SetApplicationDefinitionDocuments(nullptr, nullptr);
    TScriptEngine::GlobalUnit().Clear();
    FObjScript = nullptr;
    FViewScript = nullptr;
    FViewDefinitions.reset();
    FObjectDefinitions.reset();
}

TXMLApp* TApplicationDefinitions::ViewDefinitions() const {
    // In binary mode there is no separate view document, so the object document serves as both.
    return FViewDefinitions ? FViewDefinitions.get() : FObjectDefinitions.get();
}

void TApplicationDefinitions::Load(bool binary, const QStringList& objectFiles,
                                   const QStringList& viewFiles) {
    Unload();
    // The ".bin" holds object and view definitions together and therefore takes both lists, object
    // files first.
    FObjectDefinitions = binary ? OpenDefinitionDocument(BinEnding, objectFiles + viewFiles)
                                : OpenDefinitionDocument(QStringLiteral("O.XML"), objectFiles);
    FObjScript = PrepareGlobalScript(*FObjectDefinitions, ObjScriptPath);
    if (!binary)
        FViewDefinitions = OpenDefinitionDocument(QStringLiteral("V.XML"), viewFiles);
    // Goes through ViewDefinitions, so it must follow the opening of the "V" document; in binary
    // mode it searches the ".bin" for the "View" script.
    FViewScript = PrepareGlobalScript(*ViewDefinitions(), ViewScriptPath);
    SetApplicationDefinitionDocuments(FObjectDefinitions.get(), ViewDefinitions());
}

namespace {

const QString BuildErrorPrefix = QStringLiteral("Application Configuration File Generation : Error ");

int BuildError(const QString& cause, int exitCode) {
    TUiServices::Instance().ShowError(BuildErrorPrefix + cause);
    return exitCode;
}

QDateTime FileDate(const QString& path) {
    const QFileInfo info(path);
    // A missing file yields an invalid date, which CheckDates tests with isValid.
    return info.isFile() ? info.lastModified() : QDateTime();
}

// The exit code when the date check ends the build, else 0.
int CheckDates() {
    const QDateTime binDate = FileDate(AppFilePath(BinEnding));
    if (!binDate.isValid())
        return 0;
    const QDateTime objectDate = FileDate(AppFilePath(QStringLiteral("O.XML")));
    if (!objectDate.isValid())
        return BuildError(QStringLiteral(" object defintions date"), acObjectDefinitions);
    // Equal dates count as changed. With the ".bin" at 12:00, an "O" file at 12:00 starts a build
    // without a look at "V"; "O" at 11:00 and "V" at 11:30 give acUpToDate.
    if (objectDate >= binDate)
        return 0;
    const QDateTime viewDate = FileDate(AppFilePath(QStringLiteral("V.XML")));
    if (!viewDate.isValid())
        return BuildError(QStringLiteral(" view defintions date"), acViewDefinitions);
    return viewDate >= binDate ? 0 : int(acUpToDate);
}

void WriteBinFile(const TXMLApp& objects, const TXMLApp& views, const QStringList& objectFiles,
                  const QStringList& viewFiles) {
    TXMLApp bin(nullptr);
    bin.SetFileExtension(BinEnding);
    bin.SetBinaryEncrypted(true);
    bin.Clear();
    bin.SetDocumentElement(bin.CreateElement(QStringLiteral("TessoraDef")));
    // The order is object definitions, view definitions, then the extra files, as in the binary
    // Load. Root children are appended because the two sources' own root elements are replaced by
    // "TessoraDef".
    bin.AppendRootChildren(&objects);
    bin.AppendRootChildren(&views);
    bin.MergeFiles(objectFiles);
    bin.MergeFiles(viewFiles);
    // Runs after all merging so that scripts from the extra files are inlined too. Relative names
    // count from the folder of the ".bin".
    bin.InlineScriptSources(bin.DocumentElement());
    bin.Save();
    bin.Close();
}

} // namespace

int BuildApplicationConfig(bool dateCheck, const QStringList& objectFiles, const QStringList& viewFiles) {
    if (dateCheck) {
        // Zero means go on and build; any other value is the final exit code.
        if (const int exitCode = CheckDates())
            return exitCode;
    }
    std::unique_ptr<TXMLApp> objects;
    try {
        // Opened without the extra files, since WriteBinFile merges those into the new document.
        // Load also builds the tree, so a source whose definitions cannot be built ends here with
        // its own exit code.
        objects = OpenDefinitionDocument(QStringLiteral("O.XML"), {});
    } catch (const std::exception&) {
        return BuildError(QStringLiteral(" opening object defintions"), acObjectDefinitions);
    }
    std::unique_ptr<TXMLApp> views;
    try {
        views = OpenDefinitionDocument(QStringLiteral("V.XML"), {});
    } catch (const std::exception&) {
        return BuildError(QStringLiteral(" opening view defintions"), acViewDefinitions);
    }
    try {
        WriteBinFile(*objects, *views, objectFiles, viewFiles);
    } catch (const std::exception&) {
        return BuildError(QStringLiteral(" opening bin file"), acBinFile);
    }
    return acBuilt;
}

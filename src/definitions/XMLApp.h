// The application definition documents: naming, opening, loading and the definition build mode.
#pragma once

#include "foundation/XMLBase.h"
#include "platform/ProgramFile.h"

#include <QString>
#include <QStringList>

#include <memory>

class TXMLReferenceBase;
class TXMLRefScriptGlobalObject;

// The AES-256 key of the definition file: the settings' [SECURITY] "DefinitionFileKey", or its built-in
// default while no settings are loaded. The build mode and the loader both take it from here.
TAESKey256 DefinitionFileKey();

// An application definition document, named after the program: base name + ".bin" (whole-file encrypted
// through TTessoraAppEncryptedFileStream) or base name + suffix + ".XML".
class TXMLApp : public TXMLBase {
    T_DECLARE_CLASS(TXMLApp)
public:
    explicit TXMLApp(TObject* owner);

    const QString& AppFileName() const { return FAppFileName; }
    // Program base name + ending; the document's file name follows.
    void SetFileExtension(const QString& ending);
    // SetFileExtension(suffix + ".XML").
    void SetFileSuffix(const QString& suffix);
    void SetDefaultExtension();
    QString GetFileName() const { return FAppFileName; }
    bool FileExists() const;

    // Plain definition files laid over the document by Load, after it is read and before its definition
    // tree is built, so that the tree sees their constants too.
    void SetMergeFiles(const QStringList& fileNames) { FMergeFiles = fileNames; }

    // Reads the document, merges the extra files and builds the definition tree. Raises
    // EApplicationXMLLoad when the file is missing or any step fails.
    void Load() override;

    // The definition tree's root after Load.
    TXMLReferenceBase* Definitions() const;

    // Puts the text of each "Script" element's "SourceFile" into its child "Code" (the attribute becomes
    // "SourceFileX"); a relative name counts from the document's folder. Nested scripts are not visited;
    // a missing or unreadable file leaves the element as it is.
    void InlineScriptSources(const IXMLNode& node);

private:
    void InlineScriptSource(const IXMLNode& script);

    QString FAppFileName;
    QStringList FMergeFiles;
};

// Opens a definition document for every loader (normal, developer and build mode): the file named
// after the program with the ending (".bin" is read whole-file encrypted), read-only, with the plain
// files laid over it. Raises EApplicationXMLLoad.
std::unique_ptr<TXMLApp> OpenDefinitionDocument(const QString& ending, const QStringList& mergeFiles);

// The application definitions of the running program: the object and the view definitions (one document
// in the normal mode) with their global script definitions "Obj" and "View", whose global includes are
// registered into the script engine's global unit (emptied by each Load and when the definitions are
// freed). No script is compiled here.
class TApplicationDefinitions {
public:
    TApplicationDefinitions();
    ~TApplicationDefinitions();
    TApplicationDefinitions(const TApplicationDefinitions&) = delete;
    TApplicationDefinitions& operator=(const TApplicationDefinitions&) = delete;

    // binary: the ".bin" file, both lists merged into it; else "O" and "V" files, each with its own list.
    // Raises EApplicationXMLLoad.
    void Load(bool binary, const QStringList& objectFiles, const QStringList& viewFiles);

    TXMLApp* ObjectDefinitions() const { return FObjectDefinitions.get(); }
    TXMLApp* ViewDefinitions() const;
    // The global script definitions; nullptr before Load and when the document has none.
    TXMLRefScriptGlobalObject* ObjScript() const { return FObjScript; }
    TXMLRefScriptGlobalObject* ViewScript() const { return FViewScript; }

private:
    void Unload();

    std::unique_ptr<TXMLApp> FObjectDefinitions;
    std::unique_ptr<TXMLApp> FViewDefinitions;
    TXMLRefScriptGlobalObject* FObjScript = nullptr;
    TXMLRefScriptGlobalObject* FViewScript = nullptr;
};

// Exit codes of the definition build mode.
enum TAppConfigExitCode : int {
    acBuilt = 5000,
    acUpToDate = 5001,
    acNoEncryptDump = 5002,
    acObjectDefinitions = 5003,
    acViewDefinitions = 5004,
    acBinFile = 5005,
};

// Builds the ".bin" file from the "O" and "V" files and the extra files; with dateCheck nothing is built
// when the ".bin" is newer than both. Failures are shown as "Application Configuration File Generation :
// Error " + cause. Returns the exit code.
int BuildApplicationConfig(bool dateCheck, const QStringList& objectFiles, const QStringList& viewFiles);

// A project file opened whole: its units are built from the "Unit" elements and saved again.
#include "FuzzSupport.h"

#include "definitions/ModelRegistrations.h"
#include "definitions/XMLApp.h"
#include "platform/ScriptedUiServices.h"
#include "project/ProjectObject.h"
#include "project/ProjectRegistrations.h"
#include "project/XMLProject.h"

namespace {

// The registrations of the model and project libraries and empty definition documents, for the whole run.
struct TProjectSetUp {
    TProjectSetUp() {
        for (TXMLApp* document : {&Objects, &Views}) {
            document->LoadFromText(QStringLiteral("<TessoraDef/>"));
            document->CreateReferenceManager();
        }
    }
    TModelRegistrations Model;
    TProjectRegistrations Project{Model.ScriptExports()};
    TXMLApp Objects{nullptr};
    TXMLApp Views{nullptr};
};

} // namespace

// The user answers Yes to the version warning and gives the password "password".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TProjectSetUp setUp;
    const QString path = WriteScratchFile(QStringLiteral("Units.cdb"), FuzzBytes(data, size));
    TScriptedUiServices ui;
    TUiServicesScope scope(ui);
    ui.QueueResult(mrYes);
    ui.QueuePassword(true, QStringLiteral("password"));
    ReadAllowingProgramErrors([&] {
        auto project = TProject::Build(&setUp.Objects, QString(), &setUp.Views);
        project->CreateDocument(nullptr);
        TXMLProject& document = *project->GetXMLProject();
        document.SetFileName(path);
        document.Load();
        project->AttachOpenedDocument();
        project->LoadFromXML(true);
        project->SaveToXML(true, true);
    });
    return 0;
}

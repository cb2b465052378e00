// A configuration text downloaded from a module: parsed into a new unit of a built type, and a unit of
// that type merged into it, as the load and program dialogs do.
#include "FuzzSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/ModelRegistrations.h"
#include "definitions/XMLApp.h"
#include "objectmodel/ProgrammingController.h"
#include "platform/ScriptedUiServices.h"
#include "project/ProjectObject.h"
#include "project/ProjectRegistrations.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/XMLProject.h"

#include <map>

namespace {

// The shipped definitions and a project of them, for the whole run.
struct TUnitSetUp {
    TUnitSetUp() {
        for (auto [document, name] :
             {std::pair{&Objects, "TessoraO.XML"}, std::pair{&Views, "TessoraV.XML"}}) {
            document->LoadFromFile(QStringLiteral(TESSORA_DATA "/") + QLatin1String(name));
            document->CreateReferenceManager();
        }
        SetApplicationDefinitionDocuments(&Objects, &Views);
        Project = TProject::Build(&Objects, QStringLiteral("Fuzz"), &Views);
        Project->CreateDocument(nullptr);
        Project->InitNewDocument();
        Project->SaveToXML(true, false);
    }
    TModelRegistrations Model;
    TProjectRegistrations Registrations{Model.ScriptExports()};
    TXMLApp Objects{nullptr};
    TXMLApp Views{nullptr};
    std::unique_ptr<TProject> Project;
};

const char* const UnitTypes[] = {"D8M", "Z8UZ", "D8B"};
constexpr std::int32_t Versions[] = {256, 257, 258, 259};

} // namespace

// Byte 0 picks the format version (bits 0-1) and the unit type (the rest); the rest is the text. The text
// is parsed into a new unit, and a unit of the type kept for the run is merged into it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TUnitSetUp setUp;
    if (size < 1)
        return 0;
    const QString type = QLatin1String(UnitTypes[(data[0] >> 2) % std::size(UnitTypes)]);
    static std::map<QString, std::unique_ptr<TUnitBase>> merged;
    std::unique_ptr<TUnitBase>& kept = merged[type];
    if (!kept)
        kept = setUp.Project->Units()->CreateUnit(type);
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    format.Valid = true;
    format.Version = Versions[data[0] % std::size(Versions)];
    const QByteArray text = FuzzBytes(data + 1, size - 1);
    TScriptedUiServices ui;
    TUiServicesScope scope(ui);
    ReadAllowingProgramErrors([&] {
        std::unique_ptr<TUnitBase> unit = setUp.Project->Units()->CreateUnit(type);
        unit->ParseDownloadedConfiguration(nullptr, text, format);
    });
    ReadAllowingProgramErrors([&] {
        QByteArray into = text;
        kept->MergeIntoDownloadedConfiguration(nullptr, into, format);
    });
    return 0;
}

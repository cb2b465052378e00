// A D8M unit of a new project of the shipped definitions, for the benchmarks that talk to a module.
#pragma once

#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLApp.h"
#include "platform/ScriptedUiServices.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/XMLProject.h"
#include "shell/ApplicationContext.h"

#include <memory>

// The registrations, the definitions, scripted dialogs, the project and its unit, freed in reverse.
class TBenchUnit {
public:
    TBenchUnit() {
        FObjects.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
        FObjects.CreateReferenceManager();
        FViews.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraV.XML"));
        FViews.CreateReferenceManager();
        SetApplicationDefinitionDocuments(&FObjects, &FViews);
        FProject = TProject::Build<TProject>(&FObjects, QStringLiteral("Bench"), &FViews);
        FProject->CreateDocument(nullptr);
        FProject->InitNewDocument();
        FUnit = FProject->Units()->CreateUnit(QStringLiteral("D8M"));
    }
    ~TBenchUnit() {
        FUnit.reset();
        FProject.reset();
        SetApplicationDefinitionDocuments(nullptr, nullptr);
    }
    TBenchUnit(const TBenchUnit&) = delete;
    TBenchUnit& operator=(const TBenchUnit&) = delete;

    TUnitBase& Unit() const { return *FUnit; }
    TProject& Project() const { return *FProject; }
    TXMLApp& ViewDefinitions() { return FViews; }

private:
    TApplicationContext FContext;
    TXMLApp FObjects{nullptr};
    TXMLApp FViews{nullptr};
    TScriptedUiServices FUi;
    TUiServicesScope FUiScope{FUi};
    std::unique_ptr<TProject> FProject;
    std::unique_ptr<TUnitBase> FUnit;
};

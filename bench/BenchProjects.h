// The D8M projects the benchmarks generate through the model, as File/New and the unit type dialog make
// them.
#pragma once

#include "shell/support/ShellTestSupport.h"

#include "definitions/XMLApp.h"
#include "foundation/Variant.h"
#include "mappings/Mappings2Object.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldDynamic.h"
#include "platform/Exception.h"
#include "project/NetworkDeviceObject.h"
#include "project/NetworkObject.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/ProjectFiles.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

#include <memory>

inline QString BenchFieldText(TObjectBasic* object, const QString& name) {
    TFieldDynamic* field = object ? object->FindField(name) : nullptr;
    return field ? field->GetValueStr() : QString();
}

// A further radio network of the project's country, made the default one, so the next units get their
// radio addresses there: one network holds about 254 units.
inline void AddBenchRadioNetwork(TProject& project, int number) {
    TNetworkList* list = project.GetNetworkList();
    if (!list || list->Count() == 0)
        throw Exception(QStringLiteral("the project has no radio network"));
    auto* first = AsObjectBasic(list->GetItem(0));
    for (int i = 0; i < list->Count(); ++i)
        if (TFieldDynamic* flag = AsObjectBasic(list->GetItem(i))->FindField(QStringLiteral("default")))
            flag->SetValueStr(QStringLiteral("0"));
    TFieldValueList values;
    values.AddValue(QStringLiteral("NetworkName"), Variant(QStringLiteral("RadioNetwork%1").arg(number)));
    values.AddValue(QStringLiteral("NetworkID"), Variant(QStringLiteral("RadioNet%1").arg(number)));
    values.AddValue(QStringLiteral("NetworkType"),
                    Variant(BenchFieldText(first, QStringLiteral("NetworkType"))));
    values.AddValue(QStringLiteral("Locale"), Variant(BenchFieldText(first, QStringLiteral("Locale"))));
    values.AddValue(QStringLiteral("NetworkAddress"), Variant(QStringLiteral("10.%1.0.0").arg(number)));
    values.AddValue(QStringLiteral("NetworkAddressMask"), Variant(QStringLiteral("255.255.255.0")));
    values.AddValue(QStringLiteral("SystemAddress"), Variant(project.SystemAddress()));
    values.AddValue(QStringLiteral("default"), Variant(1));
    list->AddItemWithValueList(nullptr, values, true);
}

// Writes the project through the model, as File/New and the unit type dialog make it, all units in one
// batch; false with the reason when the model refuses.
inline bool GenerateBenchProject(TProgramSandbox& sandbox, const QString& path, int units,
                                 int unitsPerNetwork, QString& error) {
    TForm_Main& main = *sandbox.Main();
    try {
        const TNextModal location(QStringLiteral("Form_ViewProjectLocationSelection"),
                                  [](TModalWindow& window) {
                                      window.Choose(QStringLiteral("ComboBox_CountryLocation"), 0);
                                      window.Click(QStringLiteral("BitBtn_OK"));
                                  });
        sandbox.Ui.QueueFileName(true, path);
        std::unique_ptr<TProject> project =
            CreateNewProject(main.Definitions()->ObjectDefinitions(), main.Definitions()->ViewDefinitions(),
                             main.SaveDialog_Project, &main, QString());
        if (!project) {
            error = QStringLiteral("no project was created");
            return false;
        }
        TUnits::TBatch batch(*project->Units());
        for (int i = 0; i < units; ++i) {
            if (i > 0 && i % unitsPerNetwork == 0)
                AddBenchRadioNetwork(*project, i / unitsPerNetwork);
            if (!project->Units()->AddNewUnit(QStringLiteral("D8M"))) {
                error = QStringLiteral("unit %1 was not added").arg(i + 1);
                return false;
            }
        }
        batch.Commit();
        project->SaveIfPending();
        return project->Units()->Count() == units;
    } catch (const std::exception& e) {
        error = ExceptionMessage(e);
        return false;
    }
}

// Starts the program, shows its window at 1280 x 800, generates the project of that many units in the work
// folder and opens it (not yet in the navigator); nil, with the reason printed, when a step fails.
inline std::unique_ptr<TProject> OpenGeneratedBenchProject(TProgramSandbox& sandbox, const QString& fileName,
                                                           int units, int unitsPerNetwork) {
    TForm_Main* window = sandbox.Ready() ? sandbox.Start() : nullptr;
    if (!window) {
        std::printf("the program did not start\n");
        return nullptr;
    }
    window->resize(1280, 800);
    window->show();
    QCoreApplication::processEvents();
    const QString path = sandbox.WorkPath(fileName);
    QString error;
    if (!GenerateBenchProject(sandbox, path, units, unitsPerNetwork, error)) {
        std::printf("the project was not generated: %s\n", qPrintable(error));
        return nullptr;
    }
    std::unique_ptr<TProject> opened = OpenProject(window->Definitions()->ObjectDefinitions(),
                                                   window->Definitions()->ViewDefinitions(), path, window);
    if (!opened)
        std::printf("the project did not open\n");
    return opened;
}

// Hands the opened project to the main window's navigator and selects its node; the node.
inline TTreeNode* SelectBenchProject(TForm_Main& main, std::unique_ptr<TProject> project) {
    TFrame_ViewConfigNavigator& navigator = *main.Navigator();
    TTreeNode* root = navigator.AddProject(project.release());
    navigator.TreeView->setCurrentItem(root);
    QCoreApplication::processEvents();
    return root;
}

// Adds mappings to every D8M unit in one batch and writes the file once: add(unit, index, destination)
// with the destination of the next unit's radio, the last unit's being the first's.
template <class AddToUnit> void AddBenchMappings(TProject& project, AddToUnit&& add) {
    TUnits* units = project.Units();
    TUnits::TBatch batch(*units);
    for (int i = 0; i < units->Count(); ++i) {
        auto* unit = AsUnitD8M(AsObjectBasic(units->GetItem(i)));
        auto* next = AsUnitD8M(AsObjectBasic(units->GetItem((i + 1) % units->Count())));
        if (unit && next)
            add(*unit, i,
                TIPDeviceDestination{next->GetCaption(), next->Radio()->GetIPAddress(),
                                     next->Radio()->GetCaption()});
    }
    batch.Commit();
    project.SaveIfPending();
}

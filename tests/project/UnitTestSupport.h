// A test unit class with a fixture definition, interfaces and a recording mapping container; projects
// that hold such units; a settings INI written for a test.
#pragma once

#include "IOListTestSupport.h"
#include "ProjectFixtures.h"
#include "ProjectTestSupport.h"

#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/IniUnit.h"
#include "mappings/Mappings2Object.h"
#include "objectmodel/ConfigObjects.h"
#include "platform/ProgramFile.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/VTQDeviceDescriptionObject.h"

#include "common/Fixtures.h"

#include <QDir>
#include <QFile>

// A mapping container that logs what the unit asks of it and answers as told.
class TRecordingMappings : public TMappings2 {
    T_DECLARE_CLASS(TRecordingMappings)
public:
    bool ResolveFromUnitDevices(bool notify) override {
        Log.append(QStringLiteral("unit devices:%1").arg(notify));
        return UnitDevicesChange;
    }
    bool ResolveFromProjectDevices(bool notify) override {
        Log.append(QStringLiteral("project devices:%1").arg(notify));
        return ProjectDevicesChange;
    }
    void TranslateAfterResolve() override { Log.append(QStringLiteral("translate")); }
    int CheckDestinations(TObject*) override {
        Log.append(QStringLiteral("check"));
        return 7;
    }
    void HandleNotification(const TViewNotification& record, TObject* except) override {
        Log.append(QString::number(record.Kind));
        TMappings2::HandleNotification(record, except);
    }

    void RemoveRegisterUses() override {
        if (FailRelease)
            throw Exception(QStringLiteral("release failed"));
        TMappings2::RemoveRegisterUses();
    }

    QStringList Log;
    bool FailRelease = false;
    bool UnitDevicesChange = false;
    bool ProjectDevicesChange = false;
};

// A unit made from the fixture's "ConfigType[@ID="TST"]" whatever its type text, with the radio interface
// first and "eth0", a recording mapping container, an expansion-module list and an I/O list with the points
// of the test catalogue.
class TTestUnit : public TUnit {
    T_DECLARE_CLASS(TTestUnit)
public:
    // The fixture document the class takes its definition from.
    static inline TXMLApp* Definitions = nullptr;
    // The version choices the class sets before the base step runs.
    static inline QString VersionOptions;
    static inline QString VersionValues;
    // The catalogue the I/O list is bound to.
    static inline TTestCatalogue* Catalogue = nullptr;

    TNetworkRadio* Radio() const { return FRadio.get(); }
    TNetworkDevice* Ethernet() const { return FEthernet.get(); }
    TRecordingMappings* Probe() const { return static_cast<TRecordingMappings*>(Mappings()); }
    QString GetCommonINISection() const override { return TypeName() + QStringLiteral("Common"); }

protected:
    void CreateForType(TObject* owner, const QString& typeText) override {
        SetDefaultConfigVersions(VersionOptions, VersionValues, 256);
        TUnit::CreateForType(owner, typeText);
        Initialise();
        AfterInitialise();
        AfterInitialiseLate();
    }
    void CreateChildObjects() override {
        FRadio = TNetworkDevice::BuildForList<TNetworkRadio>(Interfaces(), QStringLiteral("IPRadio0"));
        FEthernet = TNetworkDevice::BuildForList(Interfaces(), QStringLiteral("eth0"));
        Interfaces()->AddDevice(FRadio.get());
        Interfaces()->AddDevice(FEthernet.get());
        auto mappings = TMappings2::Build<TRecordingMappings>(this);
        EnsureChildObjects().Add(mappings.get());
        SetMappings(std::move(mappings));
        SetExpansionModules(BuildWithParent<TVTQDeviceDescriptionList>(this));
        auto ios = BuildWithParent<TIOs>(this);
        EnsureChildObjects().Add(ios.get());
        BindCatalogue(*ios, Catalogue->Record);
        AddTestPoints(*ios, Catalogue->Record);
        SetIOs(std::move(ios));
    }
    void Initialise() override {
        SetDefinitionDocuments(Definitions, ViewDefinitions());
        auto* definition = Definitions->Definitions()->FindOrCreateByPath<TXMLReferenceUnitObject>(
            QStringLiteral(R"(ConfigTypes/ConfigType[@ID="TST"])"), true);
        AssignDefinition(definition);
        SetUnitDefinition(definition);
        TUnit::Initialise();
    }

private:
    std::unique_ptr<TNetworkRadio> FRadio;
    std::unique_ptr<TNetworkDevice> FEthernet;
};

// A settings INI beside the program for as long as it lives, loaded as the program loads it.
class TSettingsFile {
public:
    explicit TSettingsFile(const QByteArray& text) {
        WriteTestFile(Path(), text);
        SetProgramFilePath(FDir.filePath(QStringLiteral("Tessora")));
        Loaded = !InitialiseIniUnit().has_value();
    }
    ~TSettingsFile() {
        FinaliseIniUnit();
        SetProgramFilePath(QString());
    }
    TSettingsFile(const TSettingsFile&) = delete;
    TSettingsFile& operator=(const TSettingsFile&) = delete;

    QString Path() const { return FDir.filePath(QStringLiteral("Tessora.INI")); }
    bool Loaded = false;

private:
    QTemporaryDir FDir;
};

// Projects of the shipped definitions whose "D8M" units are test units.
class UnitTest : public ProjectTest {
protected:
    static constexpr int TestUnitKind = 3;

    UnitTest() {
        FUnitTypes.LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/UnitTypes.xml"));
        FUnitTypes.CreateReferenceManager();
        TTestUnit::Definitions = &FUnitTypes;
        TTestUnit::VersionOptions = QStringLiteral("Old,New");
        TTestUnit::VersionValues = QStringLiteral("256,257");
        TTestUnit::Catalogue = &FCatalogue;
        RegisterUnitKindClass(TestUnitKind, &TTestUnit::ClassRef());
        TScriptInterface::SetMainForm(&FMainForm);
    }
    ~UnitTest() override {
        TScriptInterface::SetMainForm(nullptr);
        RegisterUnitKindClass(TestUnitKind, nullptr);
        TTestUnit::Definitions = nullptr;
        TTestUnit::Catalogue = nullptr;
    }

    static TTestUnit* TestUnit(TObject* unit) { return dynamic_cast<TTestUnit*>(unit); }
    // A unit of the type added to the project, renamed.
    static TUnitBase* AddUnit(TProject& project, const QString& type, const QString& name) {
        TUnitBase* unit = project.Units()->AddNewUnit(type);
        if (unit && !name.isEmpty())
            unit->SetUnitName(nullptr, name);
        return unit;
    }
    static QStringList UnitNames(const TUnits& units) {
        QStringList names;
        for (int i = 0; i < units.Count(); ++i)
            names.append(units.GetUnit(i)->GetUnitName());
        return names;
    }
    static QStringList UnitIDs(const TUnits& units) {
        QStringList ids;
        for (int i = 0; i < units.Count(); ++i)
            ids.append(units.GetUnit(i)->GetCaption());
        return ids;
    }

    TXMLApp FUnitTypes{nullptr};
    TTestCatalogue FCatalogue;
    class TMainForm : public TObject {
    } FMainForm;
};

// A project document that counts its saves and can be told to fail them.
class TSeamDocument : public TXMLProject {
public:
    using TXMLProject::TXMLProject;
    void Save() override {
        ++Saves;
        if (FailSaves)
            throw Exception(QStringLiteral("disk full"));
        TXMLProject::Save();
    }
    int Saves = 0;
    bool FailSaves = false;
};

class TSeamProject : public TProject {
public:
    TSeamDocument* Document() const { return static_cast<TSeamDocument*>(GetXMLProject()); }

protected:
    std::unique_ptr<TXMLProject> CreateXMLProject(TObject* owner) override {
        return std::make_unique<TSeamDocument>(owner);
    }
};

// A view that keeps every record it gets and logs "<name>:<code>" into a shared log.
class TRecordsView : public TObject, public IConfigObjView {
public:
    TRecordsView(QString name, QStringList& log) : FName(std::move(name)), FLog(log) {}
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) {
            Records.append(record);
            FLog.append(FName + ":" + QString::number(record.Kind));
        };
    }
    QString GetViewName() const override { return FName; }
    QList<int> Kinds() const {
        QList<int> kinds;
        for (const TViewNotification& record : Records)
            kinds.append(record.Kind);
        return kinds;
    }

    QList<TViewNotification> Records;

private:
    QString FName;
    QStringList& FLog;
};

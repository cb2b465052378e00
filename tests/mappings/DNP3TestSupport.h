// An outstation built from definitions below a root that stands for the project, with small documents.
#pragma once

#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "foundation/ViewInterface.h"
#include "foundation/XMLBase.h"
#include "mappings/DNP3Objects.h"
#include "objectmodel/FieldDynamic.h"
#include "platform/ScriptedUiServices.h"
#include "project/ProjectObject.h"
#include "project/XMLConfig.h"
#include "shell/ApplicationContext.h"

#include "common/Fixtures.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// The project class of these tests: counts the documents marks it gets.
class TDNP3TestRoot : public TObjectBase {
    T_DECLARE_CLASS(TDNP3TestRoot)
public:
    void HandleNotification(const TViewNotification& record, TObject* except) override {
        if (record.Kind == vnDocumentModified)
            ++Modified;
        TObjectBase::HandleNotification(record, except);
    }
    int Modified = 0;
};

// A view that logs "<code>:<index>" for every record it gets.
class TIndexLogView : public TObject, public IConfigObjView {
public:
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) {
            Log.append(QString::number(record.Kind) + ":" + QString::number(record.Index));
        };
    }
    QString GetViewName() const override { return QStringLiteral("log"); }
    QStringList Log;
};

// A project file in memory, saved without indent.
class TProjectText : public TXMLBase {
public:
    TProjectText() : TXMLBase(nullptr) {
        LoadFromText(QStringLiteral("<DB/>"));
        SetIndent({});
        CreateAppVersion();
        SetAppVersion(QStringLiteral("1.7.0.170"));
    }
    QString Element(const QString& path) const {
        TXmlNode node = DocumentElement();
        for (const QString& name : path.split(QLatin1Char('/')))
            node = FindChildByName(node, name, true, 0);
        return node.Xml();
    }
};

// A module configuration file with its root group "D8Config".
class TConfigText : public TXMLConfig {
public:
    TConfigText() : TXMLConfig(nullptr) {
        SetDocumentElement(CreateNamedElement(QStringLiteral("group"), QStringLiteral("D8Config")));
    }
    explicit TConfigText(const QByteArray& bytes) : TXMLConfig(nullptr) { LoadFromBytes(bytes); }
    TXmlNode Root() const { return DocumentElement(); }
};

inline TXMLConfigFormat ConfigFormat(std::int32_t version) {
    TXMLConfigFormat format;
    format.Valid = true;
    format.Version = version;
    return format;
}

inline TIORegisterDescription RegisterDescription(std::int32_t registerNumber) {
    TIORegisterDescription description;
    description.Register = registerNumber;
    return description;
}

inline TIORegisterDescriptionArray RegisterDescriptions(std::initializer_list<std::int32_t> registers) {
    TIORegisterDescriptionArray descriptions;
    for (std::int32_t registerNumber : registers)
        descriptions.append(RegisterDescription(registerNumber));
    return descriptions;
}

// The registers of the list's points in list order.
inline QList<std::int32_t> Registers(const TDNP3PointCfgList& list) {
    QList<std::int32_t> registers;
    for (int i = 0; i < list.Count(); ++i) {
        const TDNP3PointCfg* point = AsDNP3PointCfg(list.GetItem(i));
        registers.append(point ? point->GetRegister() : -2);
    }
    return registers;
}

// The value text of the field of each point of the list.
inline QStringList FieldTexts(const TDNP3PointCfgList& list, const char* field) {
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i) {
        TFieldDynamic* found = AsObjectBase(list.GetItem(i))->FindField(QString::fromLatin1(field));
        texts.append(found ? found->GetValueStr() : QStringLiteral("?"));
    }
    return texts;
}

// The program's registrations, an object definitions document and the root built from one of its
// definitions, with the root as project class.
class DNP3Test : public testing::Test {
protected:
    DNP3Test() { TObjectBasic::SetProjectClass(&TDNP3TestRoot::ClassRef()); }
    ~DNP3Test() override {
        FRoot.reset();
        TObjectBasic::SetProjectClass(&TProject::ClassRef());
    }

    void LoadDefinitions(const QString& path) {
        FObjects.LoadFromFile(path);
        FObjects.CreateReferenceManager();
    }
    void LoadFixture() { LoadDefinitions(FixturesFolder() + QStringLiteral("/definitions/DNP3Points.xml")); }
    void LoadShipped() { LoadDefinitions(QStringLiteral(TESSORA_DATA "/TessoraO.XML")); }

    std::unique_ptr<TDNP3TestRoot> BuildRoot(const QString& path) {
        auto* definition = FObjects.Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(path, true);
        return TObjectBasic::BuildFromDefinition<TDNP3TestRoot>(nullptr, definition, nullptr, &FObjects);
    }
    // The fixture's "Unit" or the shipped "D8M" type as the root.
    void BuildFixtureRoot() { FRoot = BuildRoot(QStringLiteral(R"(Object[@ID="Unit"])")); }
    void BuildShippedRoot() { FRoot = BuildRoot(QStringLiteral(R"(ConfigTypes/ConfigType[@ID="D8M"])")); }

    static TDNP3Outstation* OutstationOf(TDNP3TestRoot& root) {
        return AsDNP3Outstation(root.FindObjectBase(QStringLiteral("DNP3_1/Outstation")));
    }
    TDNP3Outstation* Outstation() const { return OutstationOf(*FRoot); }

    TApplicationContext FContext;
    TScriptedUiServices FUi;
    TUiServicesScope FUiScope{FUi};
    TXMLApp FObjects{nullptr};
    std::unique_ptr<TDNP3TestRoot> FRoot;
};

// Recording views and objects, and the object definitions fixture, for the object model tests.
#pragma once

#include "definitions/ClassListRegisterer.h"
#include "definitions/ModelRegistrations.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/XMLBase.h"
#include "objectmodel/ProgrammingController.h"
#include "objectmodel/TextFields.h"

#include "common/Fixtures.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A view that writes "<name>:<code>" into a shared log for every record it gets.
class TRecordingView : public TObject, public IConfigObjView {
public:
    TRecordingView(QString name, QStringList& log) : FName(std::move(name)), FLog(log) {}
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) {
            FLog.append(FName + ":" + QString::number(record.Kind));
            Records.push_back(record);
        };
    }
    QString GetViewName() const override { return FName; }

    std::vector<TViewNotification> Records;

private:
    QString FName;
    QStringList& FLog;
};

// A module configuration document built in memory.
class TModuleDocument : public TXMLBase {
public:
    explicit TModuleDocument(const char* text = "<config/>") : TXMLBase(nullptr) {
        LoadFromText(QString::fromUtf8(text));
        SetIndent({});
    }
    TXmlNode Root() const { return DocumentElement(); }
    // The saved bytes without the declaration.
    std::string Saved() const {
        const QByteArray bytes = SaveToBytes();
        const qsizetype start = bytes.indexOf("<config");
        return (start < 0 ? bytes : bytes.mid(start).trimmed()).toStdString();
    }
};

// An object that logs what it handles; fields that a test makes itself go into Fields.
class TTestObject : public TObjectBase {
    T_DECLARE_CLASS(TTestObject)
public:
    void HandleNotification(const TViewNotification& record, TObject*) override {
        if (Log)
            Log->append(Name() + ".Handle:" + QString::number(record.Kind));
        Handled.push_back(record);
    }
    // The fields added in Fields first, then the object's own paths.
    TFieldDynamic* FindField(const QString& path) override {
        for (const auto& field : Fields)
            if (field->FieldName() == path)
                return field.get();
        return TObjectBase::FindField(path);
    }
    template <class T = TFieldString> T* Field(const QString& name) {
        return dynamic_cast<T*>(FindField(name));
    }

    QStringList* Log = nullptr;
    std::vector<TViewNotification> Handled;
    std::vector<std::unique_ptr<TFieldDynamic>> Fields;
};

// The project class of the tests.
class TTestProject : public TTestObject {
    T_DECLARE_CLASS(TTestProject)
};

// A controller that claims the objects in Claimed for reading and writing and logs what it is asked to do.
class TTestController : public TProgrammingController {
    T_DECLARE_CLASS(TTestController)
public:
    void SetMismatch(bool value) { SetProductMismatch(value); }
    bool HandlesReadItem(TObjectBasic* object) override { return Claimed.contains(object); }
    bool HandlesItem(TObjectBasic* object) override { return Claimed.contains(object); }
    void ReadItem(TObjectBasic* object, TXMLBase*, bool, const TXMLConfigFormat&, const TXmlNode&) override {
        Log.append("read " + object->Name());
    }
    TXmlNode WriteItem(TObjectBasic* object, TXMLBase*, bool, const TXMLConfigFormat&,
                       const TXmlNode& node) override {
        Log.append("write " + object->Name());
        return node;
    }
    TXmlNode WriteCell(TFieldDynamic* field, TXMLBase*, const TXmlNode&, bool,
                       const TXMLConfigFormat&) override;

    QList<TObjectBasic*> Claimed;
    QStringList Log;
};

// A format of version 1 that carries the controller.
inline TXMLConfigFormat FormatWith(TProgrammingController* controller) {
    TXMLConfigFormat format;
    format.Valid = true;
    format.Version = 1;
    format.Controller = controller;
    return format;
}

// The model registrations and the object definitions of tests/fixtures/definitions/BaseObjects.xml.
class ObjectModelTest : public testing::Test {
protected:
    ObjectModelTest() {
        TObjectBasic::SetProjectClass(&TTestProject::ClassRef());
        Load(FixturesFolder() + QStringLiteral("/definitions/BaseObjects.xml"));
    }
    ~ObjectModelTest() override { TObjectBasic::SetProjectClass(nullptr); }

    void Load(const QString& path) {
        FRoot.reset();
        FDefinitions.LoadFromFile(path);
        FRoot = TXMLReferenceObjectManager::Create(&FDefinitions, &FDefinitions);
    }
    TXMLReferenceBaseObject* Definition(const QString& path) {
        auto* found = FRoot->FindOrCreateByPath<TXMLReferenceBaseObject>(path, true);
        EXPECT_NE(found, nullptr) << path.toStdString();
        return found;
    }
    TXMLReferenceBaseObject* ObjectDefinition(const QString& id) {
        return Definition(QStringLiteral("Object[@ID=\"%1\"]").arg(id));
    }
    // An object built from the object definition with its fields.
    std::unique_ptr<TTestObject> BuildObject(const QString& id, TObject* parent = nullptr) {
        return TObjectBasic::BuildFromDefinition<TTestObject>(parent, ObjectDefinition(id));
    }

    TModelRegistrations FRegistrations;
    TXmlDocument FDefinitions;
    std::unique_ptr<TXMLReferenceObjectManager> FRoot;
};

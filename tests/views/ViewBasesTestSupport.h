// Objects, a project and inline view definitions for the tests of the view bases.
#pragma once

#include "definitions/ModelRegistrations.h"
#include "definitions/QueryConfigObjList.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "definitions/XMLReferenceFrameView.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "views/ChildViewHandler.h"
#include "views/FormView.h"
#include "views/FrameView.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// An object whose integer fields and children the test adds; it finds them by name ("a/b/field").
class TVTObject : public TObjectBase {
    T_DECLARE_CLASS(TVTObject)
public:
    TFieldDynamic* FindField(const QString& path) override;
    TObjectBasic* FindObject(const QString& path) override;

    TFieldInteger* AddField(const QString& name, int value);
    template <class T> T* AddChild(const QString& name, std::unique_ptr<T> child) {
        T* added = child.get();
        Children.emplace_back(name, added);
        Owned.push_back(std::move(child));
        return added;
    }

    std::vector<std::pair<QString, TObjectBasic*>> Children;
    std::vector<std::unique_ptr<TObjectBasic>> Owned;
};

// The project class of these tests.
class TVTProject : public TVTObject {
    T_DECLARE_CLASS(TVTProject)
};

// A list of TVTObjects with the integer field A.
class TVTList : public TObjectListBase {
    T_DECLARE_CLASS(TVTList)
public:
    using TObjectListBase::AddItem;
    TVTObject* AddItem(const QString& name, int a);
    TVTObject* Item(int index) const { return static_cast<TVTObject*>(GetItem(index)); }
};

// A frame that records the notifications it gets and answers a selector extra object.
class TFrame_ViewProbe : public TFrame_View {
    T_DECLARE_CLASS(TFrame_ViewProbe)
public:
    void ViewNotify(const TViewNotification& record) override { Heard.append(record); }
    TObject* GetSelectorExtraObject() const override { return ExtraObject; }
    void DefinitionQueryChanged() override { ++DefinitionQueryChanges; }

    QList<TViewNotification> Heard;
    TObject* ExtraObject = nullptr;
    int DefinitionQueryChanges = 0;
};

// A form that records the notifications it gets.
class TForm_ViewProbe : public TForm_View {
    T_DECLARE_CLASS(TForm_ViewProbe)
public:
    void ViewNotify(const TViewNotification& record) override { Heard.append(record); }
    QList<TViewNotification> Heard;
};

// A control that offers preset values to the views made in it.
class TPresetHost : public QWidget, public TObject, public IChildViewHandler {
public:
    bool GetPresetValue(const QString& name, QString& text) override {
        if (!Presets.contains(name))
            return false;
        text = Presets.value(name);
        return true;
    }
    QMap<QString, QString> Presets;
};

// The model registrations, the inline definitions and a project with the list "Units" (U0 A=3, U1 A=2,
// U2 A=1) and a plain child "Site".
class ViewBasesTest : public testing::Test {
protected:
    ViewBasesTest();
    ~ViewBasesTest() override;

    // The top-level definition of that element and ID.
    template <class T = TXMLReferenceFrameView> T* View(const QString& element, const QString& id) {
        auto* found = FApp->Definitions()->FindOrCreateByPath<T>(
            QStringLiteral("%1[@ID=\"%2\"]").arg(element, id), true);
        EXPECT_NE(found, nullptr) << id.toStdString();
        return found;
    }
    TXMLReferenceFrameView* Frame(const QString& id) { return View<TXMLReferenceFrameView>("FrameView", id); }
    TXMLReferenceFormView* Form(const QString& id) { return View<TXMLReferenceFormView>("FormView", id); }
    // An object built from the object definition of that ID.
    std::unique_ptr<TObjectBase> BuildObject(const QString& id, TObject* parent = nullptr);
    // A query over the root with that ID, registered with the project as one of its views.
    TConfigObjListQuery* ProjectQuery(const QString& id);

    TModelRegistrations FRegistrations;
    std::unique_ptr<TXMLApp> FApp;
    std::unique_ptr<TVTProject> FRoot;
    TVTList* FUnits = nullptr;
    TVTObject* FSite = nullptr;
    std::vector<std::unique_ptr<TConfigObjListQuery>> FProjectQueries;
};

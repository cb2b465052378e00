// A site with IP address fields and a list of networks, built from inline definitions under a project,
// for the tests of the IP address field frames.
#pragma once

#include "ViewBasesTestSupport.h"

#include "platform/ScriptedUiServices.h"
#include "views/FrameViewFieldDynamic.h"
#include "views/ViewsRegistrations.h"

// The model registrations with the IP field frames registered, the inline definitions and the site
// "Site" under the project root, whose list "Networks" holds RadioNetwork1 192.168.50.0/24 and
// RadioNetwork2 192.168.51.0/24.
class IPFieldFrameTest : public testing::Test {
protected:
    IPFieldFrameTest();
    ~IPFieldFrameTest() override;

    TXMLReferenceFieldView* FieldDefinition(const QString& id);
    // A frame of the definition's class over the field of the object, placed as the view builder
    // places it: the list as container with the build mode.
    template <class T>
    T* Build(const QString& id, TObjectBase* object, const QString& fieldName, TObject* list,
             std::uint8_t mode) {
        TXMLReferenceFieldView* definition = FieldDefinition(id);
        TFieldDynamic* field = object ? object->FindField(fieldName) : nullptr;
        auto* frame = qobject_cast<T*>(TFrame_ViewFieldDynamic::BuildOfClassForField(
            *definition->FieldViewClass(), &FHost, field ? static_cast<TObject*>(object) : list, field,
            definition, &FHost));
        EXPECT_NE(frame, nullptr) << id.toStdString();
        frame->SetContainer(list, mode);
        frame->LoadFromObject();
        return frame;
    }
    TObjectBase* Network(int index) const;
    TObjectBase* AddNetwork(const QString& name, const QString& address, const QString& mask);
    QString Value(TObjectBase* object, const QString& field) const;
    // The 1901 records the project's views heard since the last call.
    int TakeDocumentModified();

    TScriptedUiServices FUi;
    TUiServicesScope FUiScope{FUi};
    TModelRegistrations FRegistrations;
    TViewsRegistrations FViewRegistrations{FRegistrations.ScriptExports()};
    std::unique_ptr<TXMLApp> FApp;
    std::unique_ptr<TVTProject> FRoot;
    TObjectBase* FSite = nullptr;
    TObjectListBase* FNetworks = nullptr;
    QWidget FHost;
    TFrame_ViewProbe* FListener = nullptr;
};

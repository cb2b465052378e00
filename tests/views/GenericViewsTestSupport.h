// A plant with a list of pumps built from inline definitions, and the generic views over them.
#pragma once

#include "FieldFrameTestSupport.h"

#include "views/FormViewCustom.h"
#include "views/FrameViewCustom.h"
#include "views/ViewsRegistrations.h"

// The test kind that is valid only while it shows digits.
class TFrame_ViewFieldTestNumber : public TFrame_ViewFieldTestEdit {
    T_DECLARE_CLASS(TFrame_ViewFieldTestNumber)
public:
    bool ValidateValue() override;
};

// A custom frame that places the frame of its first "FieldView" itself.
class TFrame_ViewCustomProbe : public TFrame_ViewCustom {
    T_DECLARE_CLASS(TFrame_ViewCustomProbe)
public:
    TFrame_ViewCustomProbe();
    void BindDesignFrames() override;

    TFrame_ViewFieldTestEdit* Frame_Placed;
    int BoundMode = -1;
};

// A custom form that places the frame of its first "FieldView" itself and presets "Speed".
class TForm_ViewCustomProbe : public TForm_ViewCustom {
    T_DECLARE_CLASS(TForm_ViewCustomProbe)
public:
    TForm_ViewCustomProbe();
    void BindDesignFrames() override;
    bool GetPresetValue(const QString& name, QString& text) override;
    void GetFieldValues(TFieldValueArray& values) override;

    TFrame_ViewFieldTestEdit* Frame_Placed;
};

// The model and view registrations with the test kinds registered, the inline definitions and a plant
// (Mode "full", Title "North") with the list "Pumps" (P1 speed 10, P2 speed 20).
class GenericViewTest : public testing::Test {
protected:
    GenericViewTest();
    ~GenericViewTest() override;

    template <class T> T* View(const QString& element, const QString& id) {
        auto* found = FApp->Definitions()->FindOrCreateByPath<T>(
            QStringLiteral("%1[@ID=\"%2\"]").arg(element, id), true);
        EXPECT_NE(found, nullptr) << id.toStdString();
        return found;
    }
    TXMLReferenceFormView* FormDefinition(const QString& id) {
        return View<TXMLReferenceFormView>("FormView", id);
    }
    TXMLReferenceFrameView* FrameDefinition(const QString& id) {
        return View<TXMLReferenceFrameView>("FrameView", id);
    }
    TObjectBase* Pump(int index) const { return AsObjectBase(FPumps->GetItem(index)); }
    static QString Value(TObjectBase* object, const QString& field) {
        return object->FindField(field)->GetValueStr();
    }
    // The field frame of that name in the parent.
    static TFrame_ViewFieldTestEdit* EditFrame(QWidget* parent, const QString& name);

    TScriptedUiServices FUi;
    TUiServicesScope FUiScope{FUi};
    TModelRegistrations FRegistrations;
    TViewsRegistrations FViewRegistrations{FRegistrations.ScriptExports()};
    std::unique_ptr<TXMLApp> FApp;
    std::unique_ptr<TObjectBase> FPlant;
    TObjectListBase* FPumps = nullptr;
};

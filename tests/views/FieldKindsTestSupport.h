// A site with a list of units built from inline definitions, and the field frames of the view layer over
// their fields, built as the view builder builds them.
#pragma once

#include "definitions/ModelRegistrations.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceFrameView.h"
#include "objectmodel/BaseObject.h"
#include "platform/ScriptedUiServices.h"
#include "views/FrameViewFieldDynamic.h"
#include "views/ViewsRegistrations.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The text colour a frame shows a control's state in.
QColor TextColourOf(const QWidget* control);

// The project class of these tests.
class TFKSite : public TObjectBase {
    T_DECLARE_CLASS(TFKSite)
};

// The model and view registrations, the inline definitions and a site whose list "Units" holds Unit1
// (Address 5), Unit2 (Address 7) and Other (Address 9).
class FieldKindsTest : public testing::Test {
protected:
    FieldKindsTest();
    ~FieldKindsTest() override;

    // The field view of that ID in the frame view "Kinds".
    TXMLReferenceFieldView* FieldView(const QString& id);
    // A frame of the field view's class: in build mode 0 over the unit's field with the unit as container,
    // in mode 2 over the list without a field; then the list and mode are set, the frame loads and, as in
    // a generic view, watches its field.
    TFrame_ViewFieldDynamic* Frame(const QString& id, TObjectBase* unit, std::uint8_t mode = 0);
    template <class T> T* FrameOf(const QString& id, TObjectBase* unit, std::uint8_t mode = 0) {
        auto* frame = dynamic_cast<T*>(Frame(id, unit, mode));
        EXPECT_NE(frame, nullptr) << id.toStdString();
        return frame;
    }
    TObjectBase* Unit(int index) const;
    TFieldDynamic* Field(int unit, const QString& name) const;
    QString Value(int unit, const QString& name) const;
    void SetValue(int unit, const QString& name, const QString& text) const;
    // The text the "Kinds" script recorded last.
    QString Seen();

    TScriptedUiServices FUi;
    TUiServicesScope FUiScope{FUi};
    TModelRegistrations FRegistrations;
    TViewsRegistrations FViewRegistrations{FRegistrations.ScriptExports()};
    std::unique_ptr<TXMLApp> FApp;
    std::unique_ptr<TObjectBase> FSite;
    TObjectListBase* FUnits = nullptr;
    std::unique_ptr<QWidget> FHost;
};

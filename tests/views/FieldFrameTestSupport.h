// A field frame kind with a line edit, a control bound to a field, and inline object and view definitions
// for the tests of field frames and of the view builder.
#pragma once

#include "ViewBasesTestSupport.h"

#include "definitions/FieldViewInterface.h"
#include "platform/ScriptedUiServices.h"
#include "views/FrameViewFieldDynamic.h"

#include <QLineEdit>

// The test kind: a line edit that shows the field's text and writes it back.
class TFrame_ViewFieldTestEdit : public TFrame_ViewFieldDynamic {
    T_DECLARE_CLASS(TFrame_ViewFieldTestEdit)
public:
    TFrame_ViewFieldTestEdit();

    void RefreshAll() override;
    void LoadFromObject() override { RefreshAllUpdating(); }
    bool WriteValue() override;
    QString GetValueText() override { return Edit_Value->text(); }
    Variant GetValue() override { return Variant(Edit_Value->text()); }
    // Types the text as the user would.
    void Type(const QString& text);

    QLineEdit* Edit_Value;
};

// A plain control that a field view binds to a field.
class TFieldControlProbe : public QWidget, public TObject, public IFieldControl {
    T_DECLARE_CLASS(TFieldControlProbe)
public:
    using QWidget::QWidget;
    void BindField(QObject* ownerView, TObject* field, TObject* definition) override;
    void SetListAndMode(TObject* list, std::uint8_t mode) override;
    bool UpdateVisibility() override { return ++Refreshes > 0; }

    QObject* OwnerView = nullptr;
    TObject* Field = nullptr;
    TObject* Definition = nullptr;
    TObject* List = nullptr;
    int Mode = -1;
    int Refreshes = 0;
};

// The model registrations with the test classes registered, the inline definitions, a project with the
// list "Units" (U0 A=3, U1 A=2, U2 A=1) and a "Station" built from its definition (Value 5), whose groups
// "First" and "Third" are selected and "Second" is not.
class FieldFrameTest : public testing::Test {
protected:
    FieldFrameTest();
    ~FieldFrameTest() override;

    // A top-level definition of that element and ID.
    template <class T> T* View(const QString& element, const QString& id) {
        auto* found = FApp->Definitions()->FindOrCreateByPath<T>(
            QStringLiteral("%1[@ID=\"%2\"]").arg(element, id), true);
        EXPECT_NE(found, nullptr) << id.toStdString();
        return found;
    }
    TXMLReferenceFrameView* FrameDefinition(const QString& id) {
        return View<TXMLReferenceFrameView>("FrameView", id);
    }
    // The field view of that ID among the pieces of the frame view "Edits" or at the top level.
    TXMLReferenceFieldView* FieldDefinition(const QString& id);
    // A test kind over the field of the station (nil: none) with the station as container.
    TFrame_ViewFieldTestEdit* Frame(const QString& id, TFieldDynamic* field, QWidget* parent);
    TFieldDynamic* Field(const QString& name) const;

    TScriptedUiServices FUi;
    TUiServicesScope FUiScope{FUi};
    TModelRegistrations FRegistrations;
    std::unique_ptr<TXMLApp> FApp;
    std::unique_ptr<TVTProject> FRoot;
    TVTList* FUnits = nullptr;
    TObjectBase* FStation = nullptr;
};

// The base of the forms whose field frames are bound to a definition: TForm_ViewCustom, with the
// definition class of such forms, TXMLReferenceFormCustomView.
#pragma once

#include "ChildViewHandler.h"
#include "FormView.h"
#include "FrameView.h"
#include "definitions/FieldViewInterface.h"
#include "definitions/XMLReferenceFrameView.h"

#include <QList>
#include <QPointer>

#include <cstdint>
#include <memory>

class QTabWidget;
class TFrame_View;
class TObjectBase;
class TObjectListBase;
class TRecordInfo;
class TXMLReferenceFieldView;

// A form view definition that lists its "FieldView" children for the frames a custom form places itself.
class TXMLReferenceFormCustomView : public TXMLReferenceFormView {
    T_DECLARE_CLASS(TXMLReferenceFormCustomView)
public:
    using TXMLReferenceFormView::TXMLReferenceFormView;
    // The child views that are field views, in document order.
    QList<TXMLReferenceFieldView*> FieldViews() const;
};

// A form over one object, several objects or a new item of a list whose field frames take their
// bindings from the definition. It offers its field frames the record info (made once, on demand) and
// the preset values of its own choosing, and applies the values its field frames collected: into the
// object, or as a new item of the list.
class TForm_ViewCustom : public TForm_View, public IChildViewHandler, public IRecordInfoProvider {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewCustom)
public:
    TForm_ViewCustom();
    ~TForm_ViewCustom() override;

    // ---- virtual operations added here, in slot order ----
    // Binds the frames the form placed itself; nothing at base.
    virtual void BindDesignFrames() {}
    virtual void CustomHook() {}
    virtual bool AllFieldsValid() { return true; }
    virtual void GetFieldValues(TFieldValueArray& values);
    // The preset value text of the field for a frame that views no object; false at base.
    bool GetPresetValue(const QString& name, QString& text) override;

    // ---- overrides ----
    // The inherited build, then with a definition BindDesignFrames.
    void BuildFromDefinition() override;
    // The build mode from the objects (0 with one object, 2 without any, 1 for several), then
    // LoadFromObject.
    void AfterConstruction() override;
    // The custom object (the first of Objs, else Obj) and the list (the container).
    void ObjectAssigned() override;
    bool AllowChildRescale(QObject* child) override;

    // ---- IRecordInfoProvider ----
    TRecordInfo* GetRecordInfo() override;

    // ---- other operations ----
    // Binds a frame the form placed itself to its field view definition: the field that @StructRefID
    // names in Obj (nil unless Obj is a structured object), the form as owner component, the Container
    // and the edit mode. Answers the build mode.
    std::uint8_t BindFieldFrame(TFrame_View* frame, TXMLReferenceFieldView* definition,
                                TViewEditMode editMode);
    // Once per form: the custom object's record info, else the list's row info.
    void CreateRecordInfo();
    // With one object, writes the collected values into it; for a new object, adds an item with them to
    // the list. False (nothing written) for several objects, or without the object or list.
    bool ApplyValues();

    std::uint8_t BuildMode() const { return FBuildMode; }
    TObjectBase* CustomObject() const { return FCustomObject; }
    TObjectListBase* List() const { return FList; }
    const TWinControlArray& FieldControls() const { return FFieldControls; }
    const TWinControlArray& TopLevelControls() const { return FTopLevelControls; }
    const TWinControlArray& SubFrames() const { return FSubFrames; }

protected:
    void SetBuildMode(std::uint8_t mode) { FBuildMode = mode; }

    TWinControlArray FFieldControls;
    TWinControlArray FTopLevelControls;
    TWinControlArray FSubFrames;
    QPointer<QTabWidget> FPageControl;

private:
    std::uint8_t FBuildMode = bmOneObject;
    std::unique_ptr<TRecordInfo> FRecordInfo;
    TObjectBase* FCustomObject = nullptr;
    TObjectListBase* FList = nullptr;
};

TForm_ViewCustom* AsFormViewCustom(QObject* object);

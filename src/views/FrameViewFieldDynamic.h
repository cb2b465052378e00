// The base of every frame that edits one field: TFrame_ViewFieldDynamic.
#pragma once

#include "FrameView.h"
#include "definitions/FieldViewInterface.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class TFieldBoolean;
class TFieldDynamic;
class TFieldInfo;
class TObjectBase;
class TObjectListBase;
class TRecordInfo;
class TXMLReferenceFieldView;
class TXMLReferenceFieldViewParams;

// Called before an edit is taken; clearing allow refuses it.
using TFieldValidateEvent = std::function<void(QObject* sender, bool& allow)>;

// A frame over one field of a configuration object, described by a field view definition. It holds the
// name and units labels and the Override box; the kinds add the editor. After a user edit the kind calls
// ValueChanged, which offers the edit to OnValidate and the definition's OnChangeAllow and then writes it
// at once, only reports it, or shows the field's value again, as the edit mode says. Construct field
// frames with BuildForField (or BuildOfClassForField), which runs CreateForField.
class TFrame_ViewFieldDynamic : public TFrame_View, public IFieldValueControl {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFieldDynamic)
public:
    TFrame_ViewFieldDynamic();

    template <class T>
    static T* BuildForField(QObject* ownerComponent, TObject* container, TObject* field,
                            TXMLReferenceGUIViewBaseWithOverride* definition, QObject* parent) {
        return static_cast<T*>(Construct(new T, [&](TFrame_View& f) {
            static_cast<TFrame_ViewFieldDynamic&>(f).CreateForField(ownerComponent, container, field,
                                                                    definition, parent);
        }));
    }
    // The same through a class reference; a class that is no field frame or has no instance maker raises.
    static TFrame_ViewFieldDynamic* BuildOfClassForField(const TClassRef& classRef, QObject* ownerComponent,
                                                         TObject* container, TObject* field,
                                                         TXMLReferenceGUIViewBaseWithOverride* definition,
                                                         QObject* parent);

    // ---- virtual operations introduced, in slot order ----
    // Called by the kinds after the user changed the editor.
    virtual void ValueChanged();
    // Writes the shown value into the field and commits it.
    virtual bool WriteValue() { return true; }
    virtual void LoadEditorValue() {}
    // The field's display name and units, or no units without a field.
    virtual void ShowFieldCaption();
    virtual void OverrideClicked();
    // The first result object of the table query.
    virtual TObjectBase* GetConfigObject() const;
    virtual void ShowValidity(bool /*invalid*/) {}
    virtual void ShowStatusHint(bool isError);
    virtual void SetOverrideVisible(bool visible);
    virtual void SetEditorEnabled(bool /*enabled*/) {}
    virtual void AdjustLayout() {}
    virtual bool ValidateValue() { return true; }
    // The hint of the frame, the units label, the Override box, the name panel and the name label.
    virtual void SetHintText(const QString& text);
    virtual void ClearHint();
    virtual void AfterBindDefinition() {}
    virtual bool ApplyPresetValue() { return false; }
    virtual bool IsShown() { return !isHidden(); }
    virtual bool IsValid() { return ValidateValue(); }
    TFieldValueArray GetFieldValues() override;
    QString GetValueText() override { return {}; }
    Variant GetValue() override { return Variant::Null(); }
    // Stores the container and the build mode; NoChange disables the frame unless a new object is made.
    void SetContainer(TObject* list, std::uint8_t mode) override;

    // ---- overrides ----
    void AfterConstruction() override;
    void FocusEditor() override;
    bool CanFocusEditor() override;
    void BindQueryViews() override;
    void DefinitionQueryChanged() override { RefreshAll(); }
    void RunOnRefreshPost() override;
    void ObjectAssigned() override;
    void ResolveDefinition() override;
    bool HasTableQuery() const override;
    TObject* GetSelectorExtraObject() const override;
    void BeforeBuild() override;
    void BuildFromDefinition() override;
    bool IsSelected() override;
    void ViewNotify(const TViewNotification& record) override;

    // ---- IFieldValueControl ----
    void SetOnChange(TFieldChangeEvent handler) override { FOnChange = std::move(handler); }
    const TFieldChangeEvent& GetOnChange() const override { return FOnChange; }
    QString GetFieldName() const override;
    void RefreshValue() override { RefreshAllUpdating(); }
    bool UpdateVisibility() override;

    // ---- other operations ----
    QString GetFieldCaption() const;
    // The selection field of the override source's first object, or nil.
    TFieldDynamic* GetSelectionField() const;
    // FieldParams, or the first FieldParamsL entry without a selector or with one that matches.
    TXMLReferenceFieldViewParams* GetFieldParams();
    // ReadOnly of the parameters in force, else IsLocked.
    bool IsReadOnly();
    // The Boolean field that LockFieldRef names in the configuration object.
    bool IsLocked();
    // The stored override flag XOR OverrideInvert.
    bool IsOverrideActive() const;
    QString GetOverrideHint() const;
    QString GetOverrideSourceName() const;
    void UpdateOverrideHint();
    // "Not used in " + the version option of a deprecated field's final version in its unit.
    void ShowNotUsedHint();
    // The parent view's preset value of the field, when the frame views no object.
    bool GetCustomValue(QString& text);
    void FitToEditor(const QWidget* editor);
    int GetRequiredLabelWidth() const;
    // OnValidate, then the definition's OnChangeAllow; false refuses the edit.
    bool AllowChange();
    // OnChange, then the definition's OnChanged.
    void FireChanged();

    TFieldDynamic* FieldDynamic() const { return FFieldDynamic; }
    TXMLReferenceFieldView* FieldViewDefinition() const { return FFieldViewDefinition; }
    const QList<TXMLReferenceFieldView*>& ChildDefinitions() const { return FChildDefinitions; }
    TObjectBase* ConfigurationObject() const { return FConfigObject; }
    TObjectListBase* ObjectList() const { return FObjectList; }
    TFieldBoolean* OverrideFlagField() const { return FOverrideFlagField; }
    // The query kinds read item lists from: the last of definition, named and project query bound.
    TQueryViewBase* LookupQuery() const;
    TRecordInfo* RecordInfo() const { return FRecordInfo; }
    TFieldInfo* RecordFieldInfo() const { return FRecordFieldInfo; }
    // The default ("dflt") the record's definition gives the named field, the frame's own when no name is
    // given; nothing when it gives none. A new object's frame shows it unless its view sets a first value.
    std::optional<QString> DefinitionDefault(const QString& fieldName = {}) const;
    const QList<TFieldInfo*>& ChildRecordFieldInfos() const { return FChildRecordFieldInfos; }
    QWidget* EditorControl() const { return FEditorControl; }
    void SetEditorControl(QWidget* control) { FEditorControl = control; }
    void SetOnValidate(TFieldValidateEvent handler) { FOnValidate = std::move(handler); }

    QString ErrorText;
    QString WarningText;

    QLabel* Label_Units;
    QFrame* Panel_FieldName;
    QLabel* Label_FieldName;
    QCheckBox* CheckBox_Override;

protected:
    // The owner component, then CreateForDefinition with the rest.
    virtual void CreateForField(QObject* ownerComponent, TObject* container, TObject* field,
                                TXMLReferenceGUIViewBaseWithOverride* definition, QObject* parent);
    // Sets the flag field from the box and commits it; a failure shows the stored state again and is
    // raised again.
    void WriteOverrideFlag();

private:
    void BindRecordInfo();
    void CheckBox_OverrideClick();
    // A label's text, the label sized to it.
    static void SetLabelText(QLabel* label, const QString& text);
    QList<QWidget*> HintControls();

    TFieldDynamic* FFieldDynamic = nullptr;
    TXMLReferenceFieldView* FFieldViewDefinition = nullptr;
    QList<TXMLReferenceFieldView*> FChildDefinitions;
    TObjectBase* FConfigObject = nullptr;
    TObjectListBase* FObjectList = nullptr;
    TFieldBoolean* FOverrideFlagField = nullptr;
    TRecordInfo* FRecordInfo = nullptr;
    TFieldInfo* FRecordFieldInfo = nullptr;
    QList<TFieldInfo*> FChildRecordFieldInfos;
    QPointer<QWidget> FEditorControl;
    TFieldChangeEvent FOnChange;
    TFieldValidateEvent FOnValidate;
};

TFrame_ViewFieldDynamic* AsFieldFrame(QObject* object);

// Gives the field frames among the controls one label column: the widest required label width, at least
// 10 pixels.
void AlignFieldFrameLabels(const TWinControlArray& controls);
// The largest Width of the controls, at least 10.
int MaxControlWidth(const TWinControlArray& controls);

// The field views that are no editor frames: the check box bound to a Boolean field
// (TCheckBoxConfigField), the non-visual views that find a field's override source (TViewFieldDynamic and
// its kinds) and the grid cells that show, measure and sort by that source (TTableOverrideView and kinds).
#pragma once

#include "definitions/ConfigObjectTableView.h"
#include "definitions/FieldViewInterface.h"
#include "definitions/ObjectBaseViews.h"
#include "foundation/ViewInterface.h"

#include <QCheckBox>
#include <QPointer>

#include <memory>

class TFieldBoolean;
class TFieldDynamic;
class TFieldIPAddress;
class TFieldInteger;
class TViewSelectionObject;
class TXMLReferenceFieldView;

// A plain check box bound to a Boolean field. A click reverts for a read-only field or in ReadOnly mode,
// writes the field in ImmediateEdit and only reports in WorkingCopy. FieldParams dflt 1 checks it while
// no field is bound.
class TCheckBoxConfigField : public QCheckBox,
                             public TObject,
                             public IConfigObjViewSelection,
                             public IFieldValueControl,
                             public IFieldControl {
    T_DECLARE_CLASS(TCheckBoxConfigField)
public:
    explicit TCheckBoxConfigField(QWidget* owner);
    ~TCheckBoxConfigField() override;

    // ---- virtual operations introduced, in slot order ----
    QString GetValueText() override { return {}; }
    Variant GetValue() override { return Variant(isChecked()); }

    // ---- IConfigObjViewSelection ----
    TObject* GetViewedObject() const override { return FObject; }
    TObject* GetTableQueryFirstObject() const override { return nullptr; }
    TObject* GetSelectorExtraObject() const override { return nullptr; }
    QObject* GetOwner() const override { return parent(); }

    // ---- IFieldValueControl ----
    void SetOnChange(TFieldChangeEvent handler) override { FOnChange = std::move(handler); }
    const TFieldChangeEvent& GetOnChange() const override { return FOnChange; }
    TFieldValueArray GetFieldValues() override;
    QString GetFieldName() const override;
    void RefreshValue() override { LoadFromField(); }
    bool IsSelected() override;
    bool UpdateVisibility() override;
    void SetContainer(TObject* /*list*/, std::uint8_t /*mode*/) override {}

    // ---- IFieldControl ----
    void BindField(QObject* ownerView, TObject* field, TObject* definition) override;
    void SetListAndMode(TObject* /*list*/, std::uint8_t /*mode*/) override {}

    void LoadFromField();
    void WriteToField();
    void FitWidthToCaption();
    TViewEditMode EditMode() const { return FEditMode; }
    TFieldBoolean* FieldBoolean() const { return FFieldBoolean; }

private:
    void HandleClick();

    QPointer<QObject> FOwnerView;
    TObject* FObject = nullptr;
    TFieldBoolean* FFieldBoolean = nullptr;
    TXMLReferenceFieldView* FDefinition = nullptr;
    TViewEditMode FEditMode = emImmediateEdit;
    std::unique_ptr<TViewSelectionObject> FSelection;
    TFieldChangeEvent FOnChange;
    bool FUpdating = false;
    int FDesignWidth = 0;
};

// A non-visual view of one field that finds its override source: the field of the first object of the
// ViewOverride's query named by its SelectionFieldID. Without a ViewOverride there is no source.
class TViewFieldDynamic : public TViewObjectBasic,
                          public IFieldValueControl,
                          public IFieldControl,
                          public IFieldSourceView {
    T_DECLARE_CLASS(TViewFieldDynamic)
public:
    // ---- virtual operations introduced, in slot order ----
    virtual TObjectBase* GetSourceObject() const;
    QString GetValueText() override { return {}; }
    // The field's value; 1 without a field.
    Variant GetValue() override;

    // ---- overrides ----
    void Initialize() override;
    void ResolveObject() override;
    // The query once, then with an override the query again and the source field.
    void Refresh() override;

    bool HasOverride() const;
    TFieldDynamic* FindSelectionField() const;
    TFieldDynamic* Field() const { return FField; }
    TFieldDynamic* SourceField() const { return FSourceField; }
    TXMLReferenceFieldView* FieldViewDefinition() const { return FFieldViewDefinition; }

    // ---- IFieldValueControl ----
    void SetOnChange(TFieldChangeEvent handler) override { FOnChange = std::move(handler); }
    const TFieldChangeEvent& GetOnChange() const override { return FOnChange; }
    TFieldValueArray GetFieldValues() override { return {}; }
    QString GetFieldName() const override { return {}; }
    void RefreshValue() override { Refresh(); }
    bool IsSelected() override { return false; }
    bool UpdateVisibility() override { return false; }
    void SetContainer(TObject* /*list*/, std::uint8_t /*mode*/) override {}

    // ---- IFieldControl ----
    // Builds the view again over the owner, field and definition.
    void BindField(QObject* ownerView, TObject* field, TObject* definition) override;
    void SetListAndMode(TObject* /*list*/, std::uint8_t /*mode*/) override {}

    // ---- IFieldSourceView ----
    TFieldDynamic* GetViewField() override { return FField; }
    TFieldDynamic* GetSourceField() override { return FSourceField; }

protected:
    // After the source field was found; the kinds take it in their type.
    virtual void SourceFieldFound() {}

private:
    TFieldDynamic* FField = nullptr;
    TFieldDynamic* FSourceField = nullptr;
    TXMLReferenceFieldView* FFieldViewDefinition = nullptr;
    TFieldChangeEvent FOnChange;
};

// The view of an integer field.
class TViewFieldInteger : public TViewFieldDynamic {
    T_DECLARE_CLASS(TViewFieldInteger)
public:
    void ResolveObject() override;
    TFieldInteger* FieldInteger() const { return FFieldInteger; }
    TFieldInteger* SourceInteger() const { return FSourceInteger; }

protected:
    void SourceFieldFound() override;

private:
    TFieldInteger* FFieldInteger = nullptr;
    TFieldInteger* FSourceInteger = nullptr;
};

// The view of an IP address field, which the project model's address references ask for by name.
class TViewFieldIPAddress : public TViewFieldDynamic {
    T_DECLARE_CLASS(TViewFieldIPAddress)
public:
    void ResolveObject() override;
    TFieldIPAddress* FieldIPAddress() const { return FFieldIPAddress; }
    TFieldIPAddress* SourceIPAddress() const { return FSourceIPAddress; }

protected:
    void SourceFieldFound() override;

private:
    TFieldIPAddress* FFieldIPAddress = nullptr;
    TFieldIPAddress* FSourceIPAddress = nullptr;
};

// The view of a subnet mask field; it behaves as the address view.
class TViewFieldSubnetMask : public TViewFieldIPAddress {
    T_DECLARE_CLASS(TViewFieldSubnetMask)
};

// A grid cell whose field may be shown by its override source. The kinds make a view field of their class
// for the cell; the cell is valid while both it and its view field are.
class TTableOverrideView : public TConfigObjTableItemView {
    T_DECLARE_CLASS(TTableOverrideView)
public:
    TTableOverrideView(TConfigObjRowView* row, TXMLReferenceFieldDef* column);
    ~TTableOverrideView() override;

    bool GetFlag() const override;
    void ClearFlag() override;
    // Refreshes the view field, then marks the cell valid.
    void Validate();
    TViewFieldDynamic* ViewField() const { return FViewField.get(); }

protected:
    // The kinds name the class of their view field here.
    TTableOverrideView(TConfigObjRowView* row, TXMLReferenceFieldDef* column,
                       const TClassRef& viewFieldClass);

private:
    std::unique_ptr<TViewFieldDynamic> FViewField;
};

// A cell of an IP address field: painted, measured and compared by the source address when there is one,
// else by its own; it compares only with cells of its own class.
class TTableIPAddressOverrideView : public TTableOverrideView {
    T_DECLARE_CLASS(TTableIPAddressOverrideView)
public:
    TTableIPAddressOverrideView(TConfigObjRowView* row, TXMLReferenceFieldDef* column);

    // Validates first when needed.
    TFieldDynamic* GetEffectiveField();
    void PaintCell(QPainter& painter, const QRect& rect, const TDisplayProperties& state,
                   bool option) override;
    int GetCellTextWidth(QPainter& painter) override;
    int CompareTo(TConfigObjTableItemView* other) override;

protected:
    TTableIPAddressOverrideView(TConfigObjRowView* row, TXMLReferenceFieldDef* column,
                                const TClassRef& viewFieldClass);
};

// A cell of a subnet mask field; it behaves as the address cell.
class TTableSubnetMaskOverrideView : public TTableIPAddressOverrideView {
    T_DECLARE_CLASS(TTableSubnetMaskOverrideView)
public:
    TTableSubnetMaskOverrideView(TConfigObjRowView* row, TXMLReferenceFieldDef* column);
};

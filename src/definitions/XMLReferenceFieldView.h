// Field view definitions: field views and their parameters, enumeration views and grid column sets.
#pragma once

#include "XMLReferenceGUIViewBase.h"
#include "foundation/Exceptions.h"
#include "foundation/Variant.h"

class TXMLRefScriptGridView;
class TXMLReferenceFieldViewParams;
class TXMLReferenceFieldViewParamsList;

// A grid description that failed to load.
T_DECLARE_EXCEPTION(EXMLRefGridView, EXMLRefView)

// "EnumV": one entry of an enumeration view.
class TXMLReferenceEnumView : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLReferenceEnumView)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // The child texts "C" and "ID" with their presence flags, and "V".
    const QString& CText() const { return FCText; }
    bool HasC() const { return FHasC; }
    const QString& IDText() const { return FIDText; }
    bool HasID() const { return FHasID; }
    std::int32_t Value() const { return FValue; }
    // "C" when present, else "ID" when present, else empty.
    QString DisplayText() const;

private:
    QString FCText;
    bool FHasC = false;
    QString FIDText;
    bool FHasID = false;
    std::int32_t FValue = 0;
};

// "EnumTV": its "EnumV" entries; an entry's index is its position.
class TXMLReferenceEnumTypeView : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLReferenceEnumTypeView)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    int GetCount() const { return static_cast<int>(FItems.size()); }
    // The entry; nullptr for a bad index.
    TXMLReferenceEnumView* GetEntry(int index) const;
    // "V" of the entry; -1 for a bad index.
    std::int32_t GetValue(int index) const;
    // The first entry with that "V" or "ID" (case-sensitive); -1 when none.
    int IndexOfValue(std::int32_t value) const;
    int IndexOfID(const QString& id) const;
    // The display text of the first entry with that "ID"; empty when none.
    QString GetCaptionByID(const QString& id) const;
    // The display texts of all entries joined with "\r\n".
    QString GetCaptions() const;

private:
    TXMLReferenceObjectArray FItems;
};

// "FieldParams": an editor's overrides of a field's constraints.
class TXMLReferenceFieldViewParams : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLReferenceFieldViewParams)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    const TXmlNode& MinNode() const { return FMinNode; }
    const TXmlNode& MaxNode() const { return FMaxNode; }
    const TXmlNode& DefaultNode() const { return FDefaultNode; }
    const TXmlNode& InitNode() const { return FInitNode; }
    const TXmlNode& Init2Node() const { return FInit2Node; }
    // The texts of "min", "max" and "dflt"; Null for each one that is absent.
    void GetLimits(Variant& minValue, Variant& maxValue, Variant& defaultValue) const;

    bool NoChange() const { return FNoChange; }
    bool Unique() const { return FUnique; }
    bool UniqueWarn() const { return FUniqueWarn; }
    bool InitNew() const { return FInitNew; }
    bool ReadOnly() const { return FReadOnly; }
    bool NoBlanks() const { return FNoBlanks; }
    TXMLReferenceEnumTypeView* EnumTypeView() const { return FEnumTypeView; }

private:
    TXmlNode FMinNode;
    TXmlNode FMaxNode;
    TXmlNode FDefaultNode;
    TXmlNode FInitNode;
    TXmlNode FInit2Node;
    bool FNoChange = false;
    bool FUnique = false;
    bool FUniqueWarn = false;
    bool FInitNew = false;
    bool FReadOnly = false;
    bool FNoBlanks = false;
    TXMLReferenceEnumTypeView* FEnumTypeView = nullptr;
};

// "FieldParamsL": parameter sets; the first is the current one.
class TXMLReferenceFieldViewParamsList : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLReferenceFieldViewParamsList)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    const TXMLReferenceObjectArray& ParamsItems() const { return FItems; }
    // The first parameter set; nullptr when there is none.
    TXMLReferenceFieldViewParams* Current() const;

private:
    TXMLReferenceObjectArray FItems;
};

// "FieldView": the editor of one field.
class TXMLReferenceFieldView : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLReferenceFieldView)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    // A field view (factory) for every child "FieldView", kept in order as the nested field views.
    virtual void LoadFieldViews();

    // "Type" in the field-view class registry; nullptr when absent or not registered.
    const TClassRef* FieldViewClass() const { return TypeClass(); }
    // -1 when absent.
    std::int32_t FieldWidth() const { return FFieldWidth; }
    const QString& GetUnits() const { return FUnits; }
    // From "FieldParams", or the current set of "FieldParamsL"; nullptr with neither.
    TXMLReferenceFieldViewParams* Params() const { return FParams; }
    TXMLReferenceFieldViewParamsList* ParamsList() const { return FParamsList; }
    const TXMLReferenceObjectArray& FieldViews() const { return FFieldViews; }

private:
    void ReadParams();

    std::int32_t FFieldWidth = -1;
    QString FUnits;
    TXMLReferenceFieldViewParams* FParams = nullptr;
    TXMLReferenceFieldViewParamsList* FParamsList = nullptr;
    TXMLReferenceObjectArray FFieldViews;
};

// A field view that edits several fields: its nested "FieldView" children.
class TXMLReferenceFieldsView : public TXMLReferenceFieldView {
    T_DECLARE_CLASS(TXMLReferenceFieldsView)
public:
    using TXMLReferenceFieldView::TXMLReferenceFieldView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
};

// "FDef": one column of a grid field set.
class TXMLReferenceFieldDef : public TXMLReferenceFieldView {
    T_DECLARE_CLASS(TXMLReferenceFieldDef)
public:
    using TXMLReferenceFieldView::TXMLReferenceFieldView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // "FN": the field shown in the column; "FC": its caption.
    const QString& FieldName() const { return FFieldName; }
    const QString& ColumnCaption() const { return FColumnCaption; }
    TXMLReferenceEnumTypeView* EnumTypeView() const { return FEnumTypeView; }
    int ColumnIndex() const { return FColumnIndex; }
    void SetColumnIndex(int index) { FColumnIndex = index; }

private:
    QString FFieldName;
    QString FColumnCaption;
    TXMLReferenceEnumTypeView* FEnumTypeView = nullptr;
    int FColumnIndex = -1;
};

// "FieldSet": the columns of one view of a grid.
class TXMLReferenceFieldSetData : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLReferenceFieldSetData)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    int GetColumnCount() const { return static_cast<int>(FItems.size()); }
    // nullptr, or empty texts, for a bad column.
    TXMLReferenceFieldDef* GetFieldDef(int column) const;
    QString GetColumnFieldName(int column) const;
    QString GetColumnCaption(int column) const;
    // "FC" of the first column whose "FN" is the name (case-sensitive); empty when none.
    QString GetFieldCaption(const QString& fieldName) const;

private:
    TXMLReferenceObjectArray FItems;
};

// "FieldSets": the field sets of a grid, one shown at a time.
class TXMLReferenceFieldSets : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLReferenceFieldSets)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    int GetFieldSetCount() const { return static_cast<int>(FItems.size()); }
    // Bad set or column indexes give nullptr, 0 or empty texts.
    TXMLReferenceFieldSetData* GetFieldSet(int set) const;
    int GetColumnCount(int set) const;
    TXMLReferenceFieldDef* GetFieldDef(int set, int column) const;
    QString GetColumnFieldName(int set, int column) const;
    QString GetColumnCaption(int set, int column) const;
    QString GetFieldCaption(int set, const QString& fieldName) const;

    // For every field set its column numbers 0 .. count-1.
    void BuildColumnIndexes(TIntegerArrayArray& indexes) const;
    // Marks the position of the set hidden (-1); bad indexes change nothing.
    static void HideColumn(TIntegerArrayArray& indexes, int set, int position);
    // Removes the hidden positions, keeping the order of the rest.
    static void CompactColumnIndexes(TIntegerArrayArray& indexes);

private:
    TXMLReferenceObjectArray FItems;
};

// "GridView": the columns and the row script of a grid of objects.
class TXMLRefGridViewDesc : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLRefGridViewDesc)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    // A failure while the field sets load is raised as EXMLRefGridView.
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    TXMLReferenceFieldSets* FieldSets() const { return FFieldSets; }
    // The grid's own "Script"; nullptr without one.
    TXMLRefScriptGridView* GridScript() const;

protected:
    const TClassRef& ScriptClass() const override;

private:
    TXMLReferenceFieldSets* FFieldSets = nullptr;
};

TXMLReferenceFieldView* AsXMLReferenceFieldView(TObject* object);
TXMLReferenceFieldDef* AsXMLReferenceFieldDef(TObject* object);
TXMLRefGridViewDesc* AsXMLRefGridViewDesc(TObject* object);

// The field list TFieldListDynamic: an object's fields in order, in and out of both documents.
#pragma once

#include "BaseObject.h"
#include "FieldLookupManager.h"

#include <QHash>

#include <functional>
#include <vector>

class TCentralFieldListLookupRegistration;

// Every configuration object keeps its fields here: built from the "Item" children of its definition's
// "Fields" element in document order, followed by the fields declared in code. The list carries them
// into and out of the project file and the module configuration file, one table row when they form a
// record. The fields are the list's items and are freed with it.
class TFieldListDynamic : public TObjectListBase {
    T_DECLARE_CLASS(TFieldListDynamic)
public:
    // ---- overrides ----
    // The own configuration description's tag, else "tr".
    QString GetCfgTag() const override;
    void DoResetToDefaults(bool markModified, TObject* view) override;
    void DoResetCfgToDefaults(bool markModified, TObject* view) override;
    // Builds a field for each "Item" whose "Type" names a field class; skips the rest silently.
    void CreateChildren() override;
    // Rebuilds the central lookup registration on the project, then each field's RefreshLookups.
    void RefreshLookups() override;
    bool LookupsResolved() override;
    bool ResolvePendingLookups() override;
    // Each field takes the row's child named by its XMLDBTag (any case), or in the attribute form the
    // row's attribute; a field without one keeps its value.
    void InitFromDBData(TXMLBase* definitions, const TXmlNode& node) override;
    // The row's cells named GetItemTag go to the configuration fields in order until they run out.
    void InitFromCfgData(TXMLBase* definitions, const TXmlNode& node,
                         const TXMLConfigFormat& format) override;
    void ReadFromProjectNode(TXMLBase* document, const TXmlNode& node, bool recursive) override;
    void LoadFromProject(bool recursive) override;
    void WriteToProjectNode(TXMLBase* document, const TXmlNode& node, bool markModified,
                            bool recursive) override;
    void SaveToProject(bool recursive, bool markModified) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                             const TXMLConfigFormat& format) override;
    // The fields' tags; the list keeps none of its own (it shares its object's element).
    TStringArray CollectModTags() override;
    void ClearModTags(bool recursive, bool markModified) override;
    void AddModTagRecursive(const QString& tag, bool recursive, bool markModified) override;
    // The field of that name; no path is walked.
    TFieldDynamic* FindField(const QString& path) override;
    void ApplySelectors(bool markModified) override;
    // A field list has no field list of its own.
    std::unique_ptr<TFieldListDynamic> CreateFieldList() override;
    // The table description's tag, else "tr".
    QString GetCfgTableTag() const override;
    // The item tag, else "val".
    QString GetItemTag() const override;

    // ---- operations introduced here ----
    // Appends the field and takes it over; its index. A field whose FieldName is in the list already is
    // refused with -1 and stays with the caller.
    template <class T> int AddField(std::unique_ptr<T>& field) {
        const int index = AppendField(field.get());
        if (index >= 0)
            (void)field.release();
        return index;
    }
    // The same for a field that its declaring object refers to: the reference is set on success and
    // cleared by FreeFields before the field goes.
    template <class T> int AddField(std::unique_ptr<T>& field, T*& reference) {
        T* added = field.get();
        const int index = AddField(field);
        if (index >= 0) {
            reference = added;
            if (!FReferenceClearers)
                FReferenceClearers = std::make_unique<std::vector<TReferenceClearer>>();
            FReferenceClearers->push_back(
                {added, &reference, [](void* cleared) { *static_cast<T**>(cleared) = nullptr; }});
        }
        return index;
    }
    // Builds a field of class T named name with the project element tag and adds it with its reference;
    // the added field, nullptr when the name is taken.
    template <class T> T* AddTaggedField(const QString& name, const QString& tag, T*& reference) {
        auto field = T::template BuildNamed<T>(this, name);
        field->SetXMLDBTag(tag);
        AddField(field, reference);
        return reference;
    }
    // Reads one row: only when its cells named GetItemTag (case-sensitive) are exactly CountCfgFields,
    // each field of the format takes the next cell; otherwise the fields keep their values.
    virtual void ReadRowValues(TXMLBase* document, const TXmlNode& rowNode, const TXMLConfigFormat& format);
    // Appends a row named GetCfgTag to the table and writes the fields of the format into it; the row.
    virtual TXmlNode WriteRowValues(TXMLBase* document, const TXmlNode& tableNode, bool recursive,
                                    const TXMLConfigFormat& format);

    // ---- non-virtual operations ----
    // Nil outside 0..Count-1.
    TFieldDynamic* GetField(int index) const;
    TFieldDynamic* GetFieldIndexed(int index, int& found) const;
    // The first field whose FieldName is the name (case-sensitive); nil when none.
    TFieldDynamic* FieldByName(const QString& name) const;
    TFieldDynamic* FieldByNameIndex(const QString& name, int& index) const;
    // Tries the field at the hint first, then searches from 0; the hint becomes the found index.
    TFieldDynamic* FieldByNameHint(const QString& name, int& hint) const;
    int IndexOfFieldName(const QString& name) const;
    // Each field's ResetToDefault; a field that is not selected then loses its project node. Whether any
    // value changed.
    bool ResetFieldsToDefaults();
    // The same, resetting only the fields in the configuration file.
    bool ResetCfgFieldsToDefaults();
    // Frees every field, each after its declaring object's reference is cleared, and empties the list.
    void FreeFields();
    // The identifier fields whose definition numbers them automatically from a counter.
    TFieldDynamicArray AutoSequentialIDFields() const;
    // The fields whose definition has an "ObjOverride".
    TFieldDynamicArray FieldsWithOverrides() const;
    // The number of fields in the format.
    int CountCfgFields(const TXMLConfigFormat& format) const;
    // Every lookup manager resolves again (forced when asked), those referring to the record only when
    // one is given; true when any field's value changed.
    bool ResolveLookupRecords(TObject* record, bool force);
    TCentralFieldListLookupRegistration* CentralLookupRegistration() const {
        return FCentralRegistration.get();
    }

private:
    int AppendField(TFieldDynamic* field);
    bool ResetFields(bool configurationOnly);
    // The fields in order; an item that is no field shows the error text followed by its index.
    void ForEachField(const QString& errorText,
                      const std::function<void(TFieldDynamic& field)>& action) const;

    // Where a declaring object refers to a field of the list, in the order the fields were added; made
    // with the first such field, as most lists have none.
    struct TReferenceClearer {
        const TFieldDynamic* Field;
        void* Reference;
        void (*Clear)(void* reference);
    };
    std::unique_ptr<std::vector<TReferenceClearer>> FReferenceClearers;
    std::unique_ptr<TCentralFieldListLookupRegistration> FCentralRegistration;
};

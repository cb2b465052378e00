// The object containers: child objects, list items, selection results and their base lists.
#pragma once

#include "BaseObject.h"
#include "foundation/ListBaseObject.h"

#include <functional>
#include <memory>

class TShortListItems;

// An ordered list of configuration objects. Inserting an object that is present yields its index and
// inserts nothing; Add does not check. The operations visit the entries in order and skip the entries
// that are no TObjectBasic (no TObjectBase where they say so).
class TConfigObjects : public TListBase {
    T_DECLARE_CLASS(TConfigObjects)
public:
    using TListBase::TListBase;

    int InsertItem(int index, TObject* item) override;

    void ClearModTags(bool recursive);
    // Each entry alone gets the tag.
    void AddModTagToAll(const QString& tag, bool recursive);
    // The union of the entries' tags in order of first occurrence.
    TStringArray CollectModTags() const;
    void SaveAllModTags() const;
    // The first TObjectBase entry from start whose Name is the name (case-sensitive), with its index;
    // nil and -1 when none.
    TObjectBase* FindByName(int start, const QString& name, int& index) const;
    // The entry named by the path's first component (from index 0), resolved further with FindObjectBase;
    // nil when the entry is missing.
    TObjectBase* FindByPath(const QString& path) const;
    void NotifyDestroyingSelected() const;
    void ApplySelectorsSelected() const;
    // The override fields of each TObjectBase entry, concatenated.
    TFieldDynamicArray AllOverrideFields() const;

    // The entries of the source (a list, or an object list's items; else this list) whose field of that
    // name has the value (case-sensitive), or another value with invert. Entries without the field are
    // never included. The result refers to the entries; this list is its owner field, the caller frees it.
    std::unique_ptr<TShortListItems> SelectByFieldNameAndValue(const QString& fieldName, const QString& value,
                                                               bool invert, TObject* source);

protected:
    // The entries that are configuration objects, in order.
    QList<TObjectBasic*> ConfigEntries() const;
    QList<TObjectBasic*> SelectedEntries() const;
};

// A configuration object list whose disposal routine, chosen when the list is made, runs when it is
// destroyed. Here it frees every entry, first to last.
class TConfigObjectsAutoFree : public TConfigObjects {
    T_DECLARE_CLASS(TConfigObjectsAutoFree)
public:
    explicit TConfigObjectsAutoFree(TObject* owner = nullptr);
    ~TConfigObjectsAutoFree() override;

    // Over the selected entries: true when any resolved something (every entry is asked).
    bool ResolvePendingLookups() const;
    void RefreshLookups() const;
    bool LookupsResolved() const;

protected:
    using TDisposal = void (*)(TConfigObjectsAutoFree& list);
    void SetDisposal(TDisposal disposal) { FDisposal = disposal; }
    // Frees each entry of the list for which free holds and removes every entry, first to last. Static, so
    // that a disposal running in this class's destructor needs no cast to the list's former class.
    static void DisposeEntries(TConfigObjectsAutoFree& list, const std::function<bool(TObject* entry)>& free);
    static void FreeEveryEntry(TConfigObjectsAutoFree& list);

private:
    TDisposal FDisposal = &FreeEveryEntry;
};

// The children of a structured object, in creation order. Its disposal frees the entries made from a
// definition and those that are no configuration object; children that code added belong to the code that
// made them and are only removed, unless FreeAllOnDestroy is set.
class TChildObjects : public TConfigObjectsAutoFree {
    T_DECLARE_CLASS(TChildObjects)
public:
    explicit TChildObjects(TObject* owner = nullptr);

    // Switches the disposal to the routine that frees every entry.
    void FreeAllOnDestroy();

    int CountSelected() const;
    bool LoadInitialData() const;
    // Each selected TObjectBase child's NotifyVariantSelectors.
    void NotifyVariantSelectors(bool recursive) const;
    // Over the children made from a definition.
    void AttachXML(TXMLBase* document, const TXmlNode& element) const;
    void LoadFromProject(bool recursive) const;
    void SaveCreatedToProject(bool recursive) const;
    // Over every child.
    void LoadAllFromProject(bool recursive) const;
    // Selected children save themselves; the others apply their selectors.
    void SaveAllToProject(bool recursive) const;

    // For an owner made from a definition: every child, through the format's controller when it claims
    // the child, else selected children in the format's version window read themselves (a child without
    // own element reads from the owner's).
    void ReadDefinedChildren(TXMLBase* document, const TXmlNode& element,
                             const TXMLConfigFormat& format) const;
    // For an owner made in code: the children made from a definition, through the controller or by
    // themselves without the selection and version tests.
    void ReadCreatedChildren(TXMLBase* document, const TXmlNode& element,
                             const TXMLConfigFormat& format) const;
    // Every child, through the controller when it claims the child, else selected children themselves.
    void WriteDefinedChildren(TXMLBase* document, const TXmlNode& element,
                              const TXMLConfigFormat& format) const;
    // The children made from a definition, through the controller or by themselves.
    void WriteCreatedChildren(TXMLBase* document, const TXmlNode& element,
                              const TXMLConfigFormat& format) const;
    // One child below the element: through the format's controller when it claims the child, else by
    // itself (tested: only in the format's version window when reading, only when selected when writing).
    static void ReadChild(TObjectBasic* child, TXMLBase* document, const TXmlNode& element,
                          const TXMLConfigFormat& format, bool tested);
    static void WriteChild(TObjectBasic* child, TXMLBase* document, const TXmlNode& element,
                           const TXMLConfigFormat& format, bool tested);

private:
    static void FreeCreatedEntries(TConfigObjectsAutoFree& list);
    QList<TObjectBasic*> CreatedEntries() const;
};

// The items of an object list; at most MaxCount of them (kept here, enforced by the list).
class TListItems : public TConfigObjectsAutoFree {
    T_DECLARE_CLASS(TListItems)
public:
    using TConfigObjectsAutoFree::TConfigObjectsAutoFree;

    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int maxCount) { FMaxCount = maxCount; }

private:
    int FMaxCount = 0;
};

// A selection result: refers to objects without owning them.
class TShortListItems : public TConfigObjects {
    T_DECLARE_CLASS(TShortListItems)
public:
    using TConfigObjects::TConfigObjects;
};

// The selection of TConfigObjects::SelectByFieldNameAndValue called on any object: the source when it is a
// list or an object list, else the target when it is one; nothing to select from gives an empty result.
// The target is the result's owner field.
std::unique_ptr<TShortListItems> SelectByFieldNameAndValue(TObject* target, const QString& fieldName,
                                                           const QString& value, bool invert,
                                                           TObject* source);

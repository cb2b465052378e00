// Field lookups: the manager of a field that refers to a record of another list, its candidate lists,
// the registrations that watch lists for it, and the older lookup declared by table and key.
#pragma once

#include "foundation/ViewRegisterObject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TFieldDynamic;
class TFieldInfo;
class TFieldListDynamic;
class TObjectBase;
class TObjectBasic;
class TObjectListBase;
class TQueryViewBase;
class TXMLRefIDRefLookup;
class TXMLRefIDRefType;
class TXMLRefIDRefTypes;
class TXMLRefLookupField;
class TXMLReferenceObjectField;

// The component handed to kind queries (the main window); program-wide, nil until set.
void SetLookupQueryContext(TObject* context);
TObject* LookupQueryContext();

// Sets the lookup query context for its lifetime and restores the previous one.
class TLookupQueryContextScope {
public:
    explicit TLookupQueryContextScope(TObject* context) : FPrevious(LookupQueryContext()) {
        SetLookupQueryContext(context);
    }
    ~TLookupQueryContextScope() { SetLookupQueryContext(FPrevious); }
    TLookupQueryContextScope(const TLookupQueryContextScope&) = delete;
    TLookupQueryContextScope& operator=(const TLookupQueryContextScope&) = delete;

private:
    TObject* FPrevious;
};

// One "LookupField" item of a kind: binds the watching field to a record's field named "FieldName".
class TFieldLookup {
public:
    TFieldLookup(TXMLRefLookupField* definition, TFieldDynamic* watcher, TObjectBasic* object);
    TFieldLookup(const TFieldLookup&) = delete;
    TFieldLookup& operator=(const TFieldLookup&) = delete;

    TXMLRefLookupField* Definition() const { return FDefinition; }
    QString Companion() const;
    // The record's field named "FieldName"; the companion field when "FieldName" is empty.
    TFieldDynamic* ValueField() const;
    TFieldDynamic* Bound() const;
    TFieldDynamic* Previous() const;
    TFieldDynamic* CompanionField() const;
    void Bind(TObjectBasic* record);
    void Unbind();
    // Marks the companion field's own lookup unresolved, with 1101 to it when asked.
    void ResetCompanion(bool notify);

private:
    void SetBound(TFieldDynamic* field);

    TXMLRefLookupField* FDefinition;
    TFieldDynamic* FWatcher;
    TObjectRef FBound;
    TObjectRef FPrevious;
    TObjectRef FCompanion;
    TViewRegistration FRegistration;
};

// The candidates of one kind: the rows of the kind's first query, or the single direct candidate.
class TFieldLookupList {
public:
    TFieldLookupList(TXMLRefIDRefType* kind, TFieldDynamic* field, TObjectBasic* object);
    ~TFieldLookupList();
    TFieldLookupList(const TFieldLookupList&) = delete;
    TFieldLookupList& operator=(const TFieldLookupList&) = delete;

    TXMLRefIDRefType* Kind() const { return FKind; }
    QString KindID() const;
    bool IsDirect() const { return !FQuery; }
    TQueryViewBase* Query() const { return FQuery.get(); }
    int Count() const { return int(FTexts.size()); }
    bool Loaded() const { return FLoaded; }
    void SetLoaded(bool value) { FLoaded = value; }
    TObject* ListObject() const { return FListObject; }
    const QStringList& Texts() const { return FTexts; }
    QString Text() const { return FTexts.join(QStringLiteral("\r\n")); }
    TObjectBasic* Record(int index) const;
    TFieldDynamic* IDField(int index) const;
    TFieldDynamic* ValueField(int index) const;
    TFieldDynamic* DisplayField(int index) const;
    const std::vector<std::unique_ptr<TFieldLookup>>& Lookups() const { return FLookups; }
    TFieldLookup* FindLookupByCompanion(const QString& name) const;

    void Load(bool force, TObject* context);
    void UnbindItems();
    void ResetCompanions(bool notify);

private:
    void Clear();
    void AddCandidate(TObjectBasic* record, const QString& text, TFieldDynamic* id, TFieldDynamic* value,
                      TFieldDynamic* display);
    void AddRow(TObject* rowObject);

    TXMLRefIDRefType* FKind;
    TFieldDynamic* FField;
    TObjectBasic* FObject;
    std::unique_ptr<TQueryViewBase> FQuery;
    std::vector<std::unique_ptr<TFieldLookup>> FLookups;
    std::vector<TObjectRef> FRecords, FIDFields, FValueFields, FDisplayFields;
    QStringList FTexts;
    bool FLoaded = false;
    TObject* FListObject = nullptr;
};

// The kind lists of the chosen kinds, in definition order, with the current one.
class TFieldLookupListList {
public:
    TFieldLookupListList(TXMLRefIDRefTypes* kinds, TFieldDynamic* field, TObjectBasic* object);

    TXMLRefIDRefTypes* Kinds() const { return FKinds; }
    int Count() const { return int(FLists.size()); }
    TFieldLookupList* List(int index) const { return FLists.at(std::size_t(index)).get(); }
    TFieldLookupList* Current() const { return FCurrent; }
    bool Loaded() const { return FLoaded; }
    void SetLoaded(bool value) { FLoaded = value; }
    void SetKind(const QString& kindText);
    int TotalCount() const;
    // The start index of the list in global numbering.
    int StartOf(const TFieldLookupList* list) const;
    // Maps a global index to its list and position; nil for a bad index.
    TFieldLookupList* Locate(int index, int& position) const;

private:
    TXMLRefIDRefTypes* FKinds;
    std::vector<std::unique_ptr<TFieldLookupList>> FLists;
    TFieldLookupList* FCurrent = nullptr;
    QString FKindText;
    bool FKindTextSet = false;
    bool FLoaded = false;
};

class TFieldLookupRegistration;

// The lookup of a field whose definition carries an "IDRefLookup": resolves the reference held in the
// local kind and ID fields, copies the referenced value into the field, watches what it read and offers
// the candidates of every kind.
class TFieldLookupManager : public TObject, public INotificationReceiver {
    T_DECLARE_CLASS(TFieldLookupManager)
public:
    static std::unique_ptr<TFieldLookupManager> Create(TObject* context, bool watch, TFieldDynamic* field);
    static std::unique_ptr<TFieldLookupManager>
    CreateForColumn(TObject* context, bool watch, TXMLReferenceObjectField* definition, TObjectBasic* object);
    ~TFieldLookupManager() override;
    TFieldLookupManager(const TFieldLookupManager&) = delete;
    TFieldLookupManager& operator=(const TFieldLookupManager&) = delete;

    bool Resolve(bool force);
    bool LoadCandidates(bool force);
    int GetCandidateCount();
    QString GetCandidateTexts();
    QString GetCandidateID(int index);
    QString GetCandidateKindID(int index);
    TXMLRefIDRefType* GetCandidateKind(int index);
    QString GetCandidateIDFieldName(int index);
    QString GetCandidateValueFieldName(int index);
    bool IsDirectCandidate(int index);
    TFieldDynamic* GetCandidate(int index);
    QString GetKindFieldName() const;
    QString GetReferencedID() const;
    int FindCandidateOfKind(const QString& kindID);
    QString GetLookupItemFieldName(int index, const QString& name);
    void SelectCandidate(int index);
    bool SelectByValue(TObject* list, bool force);
    bool DiffersFromReference(const QString& fieldName, const QString& id) const;
    void Detach();
    void SeedLocalCopy();

    TNotificationHandler GetNotificationHandler() override;
    void HandleNotification(const TViewNotification& record, TObject* except) override;

    TObject* Context() const { return FContext; }
    bool Watch() const { return FWatch; }
    bool ColumnMode() const { return FColumnMode; }
    bool Busy() const { return FBusy; }
    void SetBusy(bool value) { FBusy = value; }
    bool Resolved() const { return FResolved; }
    void SetUnresolved() { SetResolved(false); }
    bool CandidatesLoaded() const { return FCandidatesLoaded; }
    bool Copied() const { return FCopied; }
    bool CompanionMode() const { return FCompanionMode; }
    bool RecordLookup() const { return !FRecordLookupFlag; }
    int CurrentIndex() const { return FCurrentIndex; }
    const QString& ErrorText() const { return FErrorText; }
    TFieldDynamic* Field() const { return FField; }
    TXMLReferenceObjectField* FieldDefinition() const { return FFieldDefinition; }
    TXMLRefIDRefLookup* LookupDefinition() const { return FLookupDefinition; }
    TObjectBasic* ParentObject() const { return FParentObject; }
    TObject* ParentList() const { return FParentList; }
    TXMLRefIDRefTypes* ChosenKinds() const { return FKinds; }
    TXMLRefIDRefType* Kind() const { return FKind; }
    TFieldDynamic* KindField() const { return FKindField; }
    TFieldDynamic* LocalIDField() const { return FLocalIDField; }
    TObjectListBase* ReferencedList() const { return FReferencedList; }
    TObjectBasic* ReferencedRecord() const;
    TFieldDynamic* SourceField() const;
    TFieldLookupManager* CompanionManager() const { return FCompanionManager; }
    TFieldLookup* CompanionItem() const { return FCompanionItem; }
    TFieldLookupListList* CandidateLists() const { return FLists.get(); }
    TFieldLookupRegistration* ListWatcher() const { return FListWatcher.get(); }
    TFieldInfo* Column() const { return FColumn; }
    void SetColumn(TFieldInfo* column) { FColumn = column; }
    // The lookup item of this manager whose "Companion" is the name, in the current kind list.
    TFieldLookup* FindLookupItem(const QString& companion) const;

    // The lookups of fields that are not resolved, program-wide: each enters when it becomes
    // unresolved and leaves when it is resolved or freed, so nothing has to walk a project to find them.
    static int PendingCount();
    // Resolves the pending lookups of the fields at or below root; true when any field resolved.
    static bool ResolvePendingWithin(const TObject* root);
    // How many pending lookups ResolvePendingWithin has resolved in this run.
    static std::uint64_t PendingResolutions();

private:
    TFieldLookupManager(TObject* context, bool watch);

    void SetResolved(bool value);
    void LeavePending();

    bool ChooseKinds();
    void PrepareLists();
    void ClearResolution();
    void SelfSourced();
    void ResolveColumn();
    void ResolveCompanion();
    void ResolveKinds();
    void ResolveRecord();
    void Copy();
    void UnregisterAll();
    void ForgetSender(TObject* sender);
    void MarkChanged(TObject* sender);
    TFieldDynamic* FindLocalField(const QString& path) const;
    TFieldLookupManager* CompanionAccessor() const;
    TFieldLookupList* LocateCandidate(int index, int& position);
    TFieldDynamic* RevertTarget(TXMLRefIDRefType* kind) const;
    QString FieldName() const;
    [[noreturn]] void RaiseMissing(const QString& what, const QString& path) const;
    void SetCurrentIndexAfterLoad();
    void HandleCompanionNotification(const TViewNotification& record);
    bool IsBoundSource(const TObject* sender) const;

    TObject* FContext;
    bool FWatch;
    bool FColumnMode = false;
    bool FBusy = false;
    TFieldDynamic* FField = nullptr;
    TXMLReferenceObjectField* FFieldDefinition = nullptr;
    TXMLRefIDRefLookup* FLookupDefinition = nullptr;
    TObjectBasic* FParentObject = nullptr;
    TObject* FParentList = nullptr;
    TXMLRefIDRefTypes* FKinds = nullptr;
    bool FPrepared = false;
    bool FCompanionMode = false;
    TFieldDynamic* FCompanionField = nullptr;
    TFieldLookupManager* FCompanionManager = nullptr;
    TFieldLookup* FCompanionItem = nullptr;
    TFieldDynamic* FKindField = nullptr;
    TFieldDynamic* FLocalIDField = nullptr;
    TXMLRefIDRefType* FKind = nullptr;
    TObjectListBase* FReferencedList = nullptr;
    TObjectRef FRecord;
    TObjectRef FSource;
    bool FRecordLookupFlag = true;
    bool FResolved = false;
    int FPendingSlot = -1;
    bool FCandidatesLoaded = false;
    bool FCopied = false;
    int FCurrentIndex = -1;
    QString FErrorText;
    std::unique_ptr<TFieldLookupListList> FLists;
    std::unique_ptr<TFieldLookupRegistration> FListWatcher;
    TFieldInfo* FColumn = nullptr;
    TViewRegistration FKindFieldRegistration;
    TViewRegistration FLocalIDRegistration;
    TViewRegistration FRecordRegistration;
    TViewRegistration FSourceRegistration;
    TViewRegistration FCompanionRegistration;
};

// A watcher registered as a view on a list for a field that refers to one of its records.
class TFieldLookupRegistration : public TObjectViewNotificationManager {
    T_DECLARE_CLASS(TFieldLookupRegistration)
public:
    using TMaker = std::unique_ptr<TFieldLookupRegistration>(TFieldLookupManager* manager, const QString& key,
                                                             TObjectListBase* list, TFieldDynamic* field);

    TFieldLookupRegistration(TFieldLookupManager* manager, const QString& key, TObjectListBase* list,
                             TFieldDynamic* field);
    ~TFieldLookupRegistration() override;

    // A registration of the class installed with SetRegistrationClass.
    static std::unique_ptr<TFieldLookupRegistration> Make(TFieldLookupManager* manager, const QString& key,
                                                          TObjectListBase* list, TFieldDynamic* field);
    // The class must carry a TMaker factory; nil restores this class.
    static void SetRegistrationClass(const TClassRef* classRef);
    static const TClassRef& RegistrationClass();

    void Register();
    void Unregister();
    void Notify(const TViewNotification& record, TObject* except) override;
    virtual QString GetDebugText() const;
    // The field's reaction to a change of the record it refers to; false without a field.
    bool HandleRecord(const TViewNotification& record);
    // Whether the field refers to the record with the text in its key field of that name.
    bool RefersTo(const QString& keyFieldName, const QString& value) const;
    // The field resolves its reference again; the document is marked modified when asked. This
    // registration may be freed by it.
    void Refresh(bool markModified);

    const QString& Key() const { return FKey; }
    TObjectListBase* List() const { return FList; }
    TFieldDynamic* Field() const { return FField; }
    TObjectBase* FieldObject() const { return FFieldObject; }
    TObjectListBase* FieldObjectList() const { return FFieldObjectList; }
    // Whether list records go to the field's lookup-change handler.
    bool CallsField() const { return FCallsField; }
    void SetCallsField(bool value) { FCallsField = value; }

private:
    QString FKey;
    TObjectListBase* FList;
    TFieldDynamic* FField;
    TObjectBase* FFieldObject = nullptr;
    TObjectListBase* FFieldObjectList = nullptr;
    bool FCallsField = false;
    TViewRegistration FRegistration;
};

// A marker registered on the project root by a field list whose fields have lookups.
class TCentralFieldListLookupRegistration : public TObjectViewNotificationManager {
    T_DECLARE_CLASS(TCentralFieldListLookupRegistration)
public:
    TCentralFieldListLookupRegistration(TObjectBase* object, TObjectBasic* root, TFieldListDynamic* list);

    TFieldListDynamic* FieldList() const { return FFieldList; }
    TObjectBasic* Root() const { return FRoot; }
    // SelectByValue on every field of the list that has a lookup manager; true when any selected.
    bool SelectAllByValue(TObject* list, bool force);

private:
    TFieldListDynamic* FFieldList;
    TObjectBasic* FRoot;
    TViewRegistration FRegistration;
};

// The re-selection the project runs on 1130, 1131 and 1501: every central registration on the root
// re-selects its fields (forced only for 1501 from the units list); true when any registration was found.
bool ReselectFieldLookups(TObjectBasic* root, const TViewNotification& record, TObject* unitsList);

// A lookup declared by table and key.
class TFieldLookupManagerLegacy {
public:
    TFieldLookupManagerLegacy(TFieldDynamic* field, const QString& listPath, const QString& keyFieldPath,
                              const QString& overridePath, const QString& selectorPath,
                              const QString& selectionID, bool invert, bool callsChangeHandler);

    void Refresh();

    TFieldDynamic* Field() const { return FField; }
    const QString& ListPath() const { return FListPath; }
    const QString& KeyFieldPath() const { return FKeyFieldPath; }
    const QString& OverridePath() const { return FOverridePath; }
    const QString& SelectorPath() const { return FSelectorPath; }
    const QString& SelectionID() const { return FSelectionID; }
    bool Invert() const { return FInvert; }
    bool CallsChangeHandler() const { return FCallsChangeHandler; }
    TObjectListBase* List() const { return FList; }
    TFieldDynamic* OverrideField() const { return FOverrideField; }
    TFieldDynamic* SelectorField() const { return FSelectorField; }
    TFieldLookupRegistration* Registration() const { return FRegistration.get(); }
    QString KeyText() const;

private:
    TFieldDynamic* FField;
    QString FListPath;
    QString FKeyFieldPath;
    QString FOverridePath;
    QString FSelectorPath;
    QString FSelectionID;
    bool FInvert;
    bool FCallsChangeHandler;
    bool FListResolved = false;
    TObjectListBase* FList = nullptr;
    TFieldDynamic* FOverrideField = nullptr;
    TFieldDynamic* FSelectorField = nullptr;
    std::unique_ptr<TFieldLookupRegistration> FRegistration;
};

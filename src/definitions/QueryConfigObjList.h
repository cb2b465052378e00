// The object-list query TConfigObjListQuery with its evaluation object and the script compare wrapper.
#pragma once

#include "QueryView.h"

#include <QList>

class TConfigObjListQuery;
class TConfigObjTableView;
class TObjectBase;
class TObjectBasic;
class TObjectListBase;
class TQueryParams;
class TScriptInterface;
class TXMLRefCond;
class TXMLReferenceQuery;

// The candidates of one execution and the evaluation of the conditions over them.
class TConfigObjListQueryModule : public TObject {
    T_DECLARE_CLASS(TConfigObjListQueryModule)
public:
    explicit TConfigObjListQueryModule(TConfigObjListQuery* query) : FQuery(query) {}

    // What an execution works with; the parameters may be nil.
    void Prepare(TXMLReferenceQuery* definition, TConfigObjTableView* table, TObjectBasic* base,
                 TQueryParams* params);
    void SetCandidatesFromList(const TObjectListBase* list);
    void SetCandidatesFromSubLists(const QList<TObjectListBase*>& lists);
    int CandidateCount() const { return int(FCandidates.size()); }
    // Raises EQueryConfigObjListIndexOutOfBounds outside 0 .. count - 1.
    TObjectBase* GetCandidate(int index) const;
    // True when any top-level condition holds; false without conditions.
    bool PassesWhere(int index);
    // A row with the candidate's select and list fields and its related objects.
    void AddResultRow(int index);
    void AddAllResultRows();
    void SortRowsByField(const QString& fieldPath, bool ascending);

private:
    bool EvaluateCond(const TXMLRefCond& condition, TObjectBase* candidate);
    bool EvaluateNested(const TXMLRefCond& condition, TObjectBase* candidate);
    bool EvaluateFunction(const TXMLRefCond& condition, TObjectBase* candidate);
    bool EvaluateComparison(const TXMLRefCond& condition, TObjectBase* candidate);
    // Whether any candidate has a field at the path.
    bool AnyCandidateHasField(const QString& path) const;
    std::uint32_t FunctionTestAddress(const TXMLRefCond& condition) const;
    // Raises "Query condition requires missing parameters." without parameters.
    void RequireParameters() const;

    TConfigObjListQuery* FQuery;
    QList<TObjectBase*> FCandidates;
    TXMLReferenceQuery* FDefinition = nullptr;
    TConfigObjTableView* FTable = nullptr;
    TObjectBasic* FBase = nullptr;
    TQueryParams* FParams = nullptr;
};

// Hands a script compare function to the sorts: (sender, row A, row B, value 1, value 2) -> integer.
class TMethodWrapperObject : public TObject {
    T_DECLARE_CLASS(TMethodWrapperObject)
public:
    TMethodWrapperObject(TObject* owner, TObject* sender, QString functionName, TScriptInterface* script)
        : FOwner(owner), FSender(sender), FFunctionName(std::move(functionName)), FScript(script) {}
    // No result counts as 0.
    virtual int Compare(void* rowA, void* rowB, TSortUserValue value1, TSortUserValue value2);

private:
    TObject* FOwner;
    TObject* FSender;
    QString FFunctionName;
    TScriptInterface* FScript;
};

// The executable object query: the list at the definition's StructRefID, filtered by Where and
// OnFilterItem, one row per object, ordered by OrderBy. With ViewRegister it watches what it read and
// clears its result when any of it changes, telling its viewers 1101 so that they execute it again.
class TConfigObjListQuery : public TQueryViewBase {
    T_DECLARE_CLASS(TConfigObjListQuery)
public:
    TConfigObjListQuery();
    // With ViewRegister stops watching first.
    ~TConfigObjListQuery() override;

    int GetCount() const override;
    void ResolveSource() override;
    void CreateInternals() override;
    void StartWatching() override;
    void StopWatching() override;
    void Notify(const TViewNotification& record) override;
    QString GetID() const override { return ID(); }
    int IndexOfKey(const QString& text) const override;
    QString GetKeyText(int row) const override;
    QString GetListText() const override;
    TObject* Item(int row) const override;
    TRowViewObject* ItemView(int row) const override;
    TFieldDynamic* ItemFieldByIndex(int row, int fieldIndex) const override;
    TRowItemViewObject* ItemFieldViewByIndex(int row, int fieldIndex) const override;
    TObject* ItemResultObjectByIndex(int row, int index) const override;
    TQueryViewBase* FindQueryByID(const QString&) override { return nullptr; }
    TQueryViewBase* FindTableQueryByID(const QString&) override { return nullptr; }
    std::unique_ptr<TRawDataTable> AsRawDataTable() override;
    // A failure clears the rows and leaves the query not executed.
    void Execute(TObject* owner, TObject* sender, TObject* parameters) override;
    void Reset() override;

    TObjectListBase* ObjectList() const { return FObjectList; }
    const QList<TObjectListBase*>& SubLists() const { return FSubLists; }
    const TStringArray& PathLevels() const { return FPathLevels; }
    TConfigObjTableView& ResultTable() const { return *FResultTable; }
    TObjectBasic* Base() const { return FBase; }
    TViewerRegistrationManager* SubListWatcher() const { return FSubListWatcher.get(); }

private:
    void CollectSubLists();
    void FillRows(TObject* owner, TObject* sender);
    bool PassesFilter(TObject* owner, TObject* sender, TObjectBase* candidate) const;
    void SortRows(TObject* owner, TObject* sender);
    void WatchResult();
    void UnwatchResult();

    QList<TObjectListBase*> FSubLists;
    TObjectListBase* FObjectList = nullptr;
    TStringArray FPathLevels;
    std::unique_ptr<TConfigObjTableView> FResultTable;
    TObjectBasic* FBase = nullptr;
    std::unique_ptr<TConfigObjListQueryModule> FModule;
    std::unique_ptr<TViewerRegistrationManager> FSubListWatcher;
};

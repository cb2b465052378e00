/*
 * Runs a query definition over the items of a configuration object list and keeps the matches as
 * rows of a result table. ResolveSource finds the base object and the list; Execute then collects
 * candidates, tests them against the where conditions and the script filter, adds rows, sorts them
 * and starts watching the result. The query owns the table and the module works on it through a
 * pointer set by Prepare, so Prepare comes first. A relevant change notification leads to Reset,
 * which drops the rows and marks the query as not executed.
 */
#include "QueryConfigObjList.h"

#include "ConfigObjectTableView.h"
#include "QueryParameters.h"
#include "RawDataObject.h"
#include "XMLReferenceQuery.h"
#include "XMLReferenceScriptInterface.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/ConfigObjects.h"

T_DEFINE_CLASS(TConfigObjListQueryModule, TObject)
T_DEFINE_CLASS(TMethodWrapperObject, TObject)
T_DEFINE_QUERY_CLASS(TConfigObjListQuery, TQueryViewBase)

namespace {

const QString FunctionIPAddressInSubNet = QStringLiteral("IPAddressInSubNet");

[[noreturn]] void RaiseCond(const QString& message) {
    throw EXMLRefCond(message);
}

QString NodePathLine(const TXMLRefCond& condition) {
    return QStringLiteral("\r\n") + condition.GetNodePath();
}

QString MissingFieldsText(const TStringArray& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted.append("'" + name + "'");
    return (names.size() == 1 ? QStringLiteral("Query could not find field ")
                              : QStringLiteral("Query could not find fields ")) +
           quoted.join(QStringLiteral(", "));
}

void AppendObjectListItems(const TObjectListBase* list, QList<TObjectBase*>& candidates) {
    if (!list)
        return;
    // Items that are no TObjectBase are left out, so candidates are never null and their indexes
    // can differ from the list's: if the second of three items is skipped, the third becomes
    // candidate 1.
    for (int i = 0; i < list->Count(); ++i)
        if (TObjectBase* item = AsObjectBase(list->GetItem(i)))
            candidates.append(item);
}

} // namespace

// ---- TConfigObjListQueryModule ----

void TConfigObjListQueryModule::Prepare(TXMLReferenceQuery* definition, TConfigObjTableView* table,
                                        TObjectBasic* base, TQueryParams* params) {
    FDefinition = definition;
    FTable = table;
    FBase = base;
    FParams = params;
}

void TConfigObjListQueryModule::SetCandidatesFromList(const TObjectListBase* list) {
    FCandidates.clear();
    AppendObjectListItems(list, FCandidates);
}

void TConfigObjListQueryModule::SetCandidatesFromSubLists(const QList<TObjectListBase*>& lists) {
    FCandidates.clear();
    for (const TObjectListBase* list : lists)
        AppendObjectListItems(list, FCandidates);
}

TObjectBase* TConfigObjListQueryModule::GetCandidate(int index) const {
    if (index < 0 || index >= CandidateCount())
        throw EQueryConfigObjListIndexOutOfBounds(QStringLiteral("Query List Index out of bounds"));
    return FCandidates[index];
}

// The top-level conditions are alternatives: the first one that holds accepts the candidate.
// Without a where clause the answer is false, so FillRows has to ask for the clause before it
// calls this.
bool TConfigObjListQueryModule::PassesWhere(int index) {
    TObjectBase* candidate = GetCandidate(index);
    if (!FDefinition || !FDefinition->Where())
        return false;
    for (TXMLReferenceObject* item : FDefinition->Where()->Conditions())
        if (const auto* condition = dynamic_cast<const TXMLRefCond*>(item);
            condition && EvaluateCond(*condition, candidate))
            return true;
    return false;
}

// Nested conditions are alternatives among themselves, but the callers join them to their parent
// with "and". A with children B and C, followed by a sibling D, thus reads as (A and (B or C)) or
// D. A condition without children gives true here, which leaves the decision to its own test.
bool TConfigObjListQueryModule::EvaluateNested(const TXMLRefCond& condition, TObjectBase* candidate) {
    if (condition.Conditions().isEmpty())
        return true;
    for (TXMLReferenceObject* item : condition.Conditions())
        if (const auto* nested = dynamic_cast<const TXMLRefCond*>(item);
            nested && EvaluateCond(*nested, candidate))
            return true;
    return false;
}

bool TConfigObjListQueryModule::EvaluateCond(const TXMLRefCond& condition, TObjectBase* candidate) {
    if (!condition.Func().isEmpty())
        return EvaluateFunction(condition, candidate);
    // A condition without fields is a pure group, and here Not inverts the result of the whole
    // group. In the function and comparison cases Not inverts just the condition's own test.
    if (condition.Field1().isEmpty() && condition.Field2().isEmpty())
        return EvaluateNested(condition, candidate) != condition.Not();
    return EvaluateComparison(condition, candidate);
}

// The address to test comes from the first source present: Field3 of the base object, then the
// literal Value, then the first query parameter. ParamName and ParamIndex play no part here.
std::uint32_t TConfigObjListQueryModule::FunctionTestAddress(const TXMLRefCond& condition) const {
    if (!condition.Field3().isEmpty()) {
        // A field that exists but is no TFieldIPAddress ends in the same error as a missing one.
        auto* field = dynamic_cast<TFieldIPAddress*>(FBase ? FBase->FindField(condition.Field3()) : nullptr);
        if (!field)
            RaiseCond("Field '" + condition.Field3() + "' not found!" + NodePathLine(condition));
        return field->GetAsAddress();
    }
    if (!condition.Value().isEmpty())
        return ParseIPAddress(condition.Value());
    if (!FParams || FParams->Count() == 0)
        RaiseCond("Query condition: function '" + condition.Func() + "' requires parameter.");
    return ParseIPAddress(FParams->GetItem(0)->Value);
}

bool TConfigObjListQueryModule::EvaluateFunction(const TXMLRefCond& condition, TObjectBase* candidate) {
    if (condition.Func().compare(FunctionIPAddressInSubNet, Qt::CaseInsensitive) != 0)
        RaiseCond("Query condition: unrecognized function '" + condition.Func() + "'");
    const std::uint32_t address = FunctionTestAddress(condition);
    auto* network =
        dynamic_cast<TFieldIPAddress*>(candidate ? candidate->FindField(condition.Field1()) : nullptr);
    auto* mask =
        dynamic_cast<TFieldIPAddressMask*>(candidate ? candidate->FindField(condition.Field2()) : nullptr);
    // A candidate without a usable network or mask field counts as outside and raises no error, so
    // with Not set it passes this test. A mask field named in the network's place is turned down
    // as well.
    const bool inside = network && mask && !dynamic_cast<TFieldIPAddressMask*>(network) &&
                        IsHostInNetwork(address, network->GetAsAddress(), mask->GetAsAddress());
    return inside != condition.Not() && EvaluateNested(condition, candidate);
}

void TConfigObjListQueryModule::RequireParameters() const {
    if (!FParams || FParams->Count() == 0)
        RaiseCond(QStringLiteral("Query condition requires missing parameters."));
}

// Compares one field with one other value. The left side is Field1 of the candidate or, without a
// Field1, Field2 of the base object. The right side is, in this order of preference, Field2 when
// both fields are given, the parameter called ParamName, the literal Value when ParamIndex is
// negative, or the parameter at ParamIndex.
bool TConfigObjListQueryModule::EvaluateComparison(const TXMLRefCond& condition, TObjectBase* candidate) {
    TFieldDynamic* first = nullptr;
    TFieldDynamic* second = nullptr;
    if (!condition.Field1().isEmpty()) {
        first = candidate->FindField(condition.Field1());
        // A candidate without the field (a broadcast group among modules) is no match; a field that no
        // candidate has is a fault of the definition.
        if (!first) {
            // This returns before Not is looked at, so a negated condition does not match such a
            // candidate either.
            if (AnyCandidateHasField(condition.Field1()))
                return false;
            RaiseCond("Field not found '" + condition.Field1() + "'" + NodePathLine(condition));
        }
    }
    if (!condition.Field2().isEmpty()) {
        second = FBase ? FBase->FindField(condition.Field2()) : nullptr;
        if (!second)
            RaiseCond("Field '" + condition.Field2() + "' not found!" + NodePathLine(condition));
    }
    // Never null: EvaluateCond sends a condition here only when it names at least one field, and a
    // named field that is not found has already raised or returned.
    TFieldDynamic* field = first ? first : second;
    int c = 0;
    if (first && second) {
        // The second field takes part through its text value. The sign of the result is what the
        // switch below reads as smaller, equal or greater.
        c = first->ValueDiffers(Variant(second->GetValueStr()));
    } else if (!condition.ParamName().isEmpty()) {
        // Must come before the lookup, because FParams is null when the query was run without
        // parameters.
        RequireParameters();
        const int index = FParams->IndexOf(condition.ParamName());
        if (index < 0)
            RaiseCond("Parameter Name '" + condition.ParamName() + "' not found!" + NodePathLine(condition));
        c = field->ValueDiffers(Variant(FParams->GetItem(index)->Value));
    } else if (condition.ParamIndex() < 0) {
        c = field->ValueDiffers(Variant(condition.Value()));
    } else {
        RequireParameters();
        // The index counts from zero: with two parameters, 0 and 1 are valid and 2 raises.
        if (condition.ParamIndex() >= FParams->Count())
            RaiseCond("Parameter Index '" + QString::number(condition.ParamIndex()) + "' outside bounds!" +
                      NodePathLine(condition));
        c = field->ValueDiffers(Variant(FParams->GetItem(condition.ParamIndex())->Value));
    }
    bool test = false;
    switch (condition.Compare()) {
    case TQueryCompare::Smaller:
        test = c < 0;
        break;
    case TQueryCompare::Equal:
        test = c == 0;
        break;
    case TQueryCompare::Greater:
        test = c > 0;
        break;
    case TQueryCompare::Invalid:
        RaiseCond("Invalid query condition!" + NodePathLine(condition));
    }
    // With Compare set to Equal and c = 0, test is true; Not then turns the condition down, and
    // the nested conditions are not evaluated at all.
    return test != condition.Not() && EvaluateNested(condition, candidate);
}

// Tells a candidate that merely lacks the field from a path that is wrong for the whole list. It
// searches until the first hit and runs only after a candidate has missed the field.
bool TConfigObjListQueryModule::AnyCandidateHasField(const QString& path) const {
    for (TObjectBase* candidate : FCandidates)
        if (candidate && candidate->FindField(path))
            return true;
    return false;
}

void TConfigObjListQueryModule::AddResultRow(int index) {
    TObjectBase* candidate = GetCandidate(index);
    // The select fields come first in a row and the list fields after them. AsRawDataTable and the
    // field indexes of the Item... methods depend on this order.
    const TStringArray paths = FDefinition->SelectFields() + FDefinition->ListFields();
    TObjectArray fields;
    TStringArray missing;
    for (const QString& path : paths) {
        TFieldDynamic* field = candidate->FindField(path);
        if (!field)
            missing.append(path);
        fields.append(field);
    }
    // Raised after the loop, so that the message names all the missing fields, and before AddRow,
    // so that no incomplete row gets into the table.
    if (!missing.isEmpty())
        throw Exception(MissingFieldsText(missing));
    TObjectArray related;
    // The result of FindObject is appended unchecked, which keeps the positions in line with
    // ListObjects.
    for (const QString& path : FDefinition->ListObjects())
        related.append(candidate->FindObject(path));
    FTable->AddRow({candidate}, related, fields);
}

void TConfigObjListQueryModule::AddAllResultRows() {
    for (int i = 0; i < CandidateCount(); ++i)
        AddResultRow(i);
}

void TConfigObjListQueryModule::SortRowsByField(const QString& fieldPath, bool ascending) {
    FTable->SortRows(fieldPath, ascending);
}

// ---- TMethodWrapperObject ----

int TMethodWrapperObject::Compare(void* rowA, void* rowB, TSortUserValue value1, TSortUserValue value2) {
    // Without a script the rows of a pair count as equal.
    return FScript ? FScript->CallCompareFunction(FOwner, FFunctionName, FSender, static_cast<TObject*>(rowA),
                                                  static_cast<TObject*>(rowB), int(value1), int(value2))
                   : 0;
}

// ---- TConfigObjListQuery ----

TConfigObjListQuery::TConfigObjListQuery() = default;

TConfigObjListQuery::~TConfigObjListQuery() {
    // StopWatching works on the result table, so it has to run before the resets below. An
    // exception must not leave a destructor, as that would end the program.
    if (ViewRegisterFlag()) {
        try {
            StopWatching();
        } catch (...) {
            // a failure while stopping does not stop the destruction
        }
    }
    FSubListWatcher.reset();
    FResultTable.reset();
}

int TConfigObjListQuery::GetCount() const {
    return FResultTable ? FResultTable->Count() : 0;
}

void TConfigObjListQuery::CreateInternals() {
    TQueryViewBase::CreateInternals();
    FResultTable = std::make_unique<TConfigObjTableView>(this, nullptr);
    FModule = std::make_unique<TConfigObjListQueryModule>(this);
}

void TConfigObjListQuery::ResolveSource() {
    TQueryViewBase::ResolveSource();
    FPathLevels.clear();
    FBase = AsObjectBasic(BaseObject());
    if (FBase) {
        // The first level of the path names a list on the base object. A second level, if there is
        // one, names a list on each item of that first list; CollectSubLists follows it.
        FPathLevels = SplitStructRefLevels(Definition()->StructRefID());
        FObjectList = AsObjectListBase(FBase->FindObject(FPathLevels.first()));
    }
    if (!FObjectList)
        throw EQueryConfigObjListNil(QStringLiteral("Can not Query Nil Object List"));
    // Watches the condition fields of the base object, so that a change to one of them makes
    // Notify reset the query.
    if (ViewRegisterFlag())
        for (TFieldDynamic* field : FBase->FindFields(GetQueryConditionFieldNames(Definition())))
            Watcher().Watch(field);
}

void TConfigObjListQuery::StartWatching() {
    if (FObjectList)
        FObjectList->RegisterView(this);
}

void TConfigObjListQuery::StopWatching() {
    if (FObjectList)
        FObjectList->UnregisterView(this);
    // Comes before Clear, while the table still holds the rows whose objects are being watched.
    UnwatchResult();
    Watcher().UnwatchAll();
    FResultTable->Clear();
}

void TConfigObjListQuery::WatchResult() {
    FResultTable->WatchRowObjects();
    // The sub-lists have a watcher of their own, so UnwatchResult can let go of them without
    // losing the condition fields held by Watcher().
    if (!FSubListWatcher)
        FSubListWatcher = std::make_unique<TViewerRegistrationManager>(this);
    for (TObjectListBase* list : FSubLists)
        FSubListWatcher->Watch(list);
}

void TConfigObjListQuery::UnwatchResult() {
    FResultTable->UnwatchRowObjects();
    // FSubListWatcher is still null before the first WatchResult, hence the static call that takes
    // the pointer.
    TViewerRegistrationManager::UnwatchAll(FSubListWatcher.get());
}

void TConfigObjListQuery::Notify(const TViewNotification& record) {
    // The copy keeps the record intact for the hook, whatever Reset does to the sender's data.
    const TViewNotification copy = record;
    // Drops the result when the source list or a watched condition field reports, or when the
    // change is more than a new value. A plain value change in a result row's object keeps the
    // rows, so they are neither filtered nor sorted again.
    if (copy.Obj == FObjectList || Watcher().IsWatching(copy.Obj) || copy.Kind != vnValueChanged)
        Reset();
    if (NotificationHook)
        NotificationHook(this, copy);
    if (OnChange)
        OnChange(this);
    // Asked after the hook and OnChange: if one of them has already executed the query again, the
    // views are not notified here.
    if (!Executed())
        NotifyViewsChanged();
}

void TConfigObjListQuery::Reset() {
    if (ViewRegisterFlag()) {
        // The query stays registered with the source list, so later changes still reach Notify
        // after the result is gone.
        StartWatching();
        UnwatchResult();
    }
    FResultTable->Clear();
    SetExecuted(false);
}

void TConfigObjListQuery::CollectSubLists() {
    FSubLists.clear();
    // With a path that is not two levels deep the sub-lists stay empty, and WatchResult then has
    // none to watch.
    if (FPathLevels.size() != 2)
        return;
    for (int i = 0; i < FObjectList->Count(); ++i)
        if (TObjectBase* item = AsObjectBase(FObjectList->GetItem(i)))
            if (TObjectListBase* list = AsObjectListBase(item->FindObject(FPathLevels[1])))
                FSubLists.append(list);
}

bool TConfigObjListQuery::PassesFilter(TObject* owner, TObject* sender, TObjectBase* candidate) const {
    TXMLRefScriptInterface* script = Definition()->Script();
    if (!script || !script->ScriptInterface() || Definition()->OnFilterItem().isEmpty())
        return true;
    return script->ScriptInterface()->CallBoolFunction2(owner, Definition()->OnFilterItem(), sender,
                                                        candidate, true);
}

void TConfigObjListQuery::FillRows(TObject* owner, TObject* sender) {
    const bool withWhere = Definition()->Where() != nullptr;
    // The where test runs first, so the script filter is called only for candidates that meet it.
    // Without a where clause, candidates go straight to the filter.
    for (int i = 0; i < FModule->CandidateCount(); ++i)
        if ((!withWhere || FModule->PassesWhere(i)) && PassesFilter(owner, sender, FModule->GetCandidate(i)))
            FModule->AddResultRow(i);
}

void TConfigObjListQuery::SortRows(TObject* owner, TObject* sender) {
    const TXMLRefOrderBy* orderBy = Definition()->OrderBy();
    if (!orderBy)
        return;
    TXMLRefScriptInterface* script = Definition()->Script();
    const TXMLReferenceObjectArray& fields = orderBy->Fields();
    // Sorts by the last field first, so the first field has the final say; this relies on a sort
    // keeping the order of equal rows. Ordering (B,1), (A,2), (A,1) by letter and then number
    // gives (B,1), (A,1), (A,2) after the number pass and (A,1), (A,2), (B,1) after the letter
    // pass.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        const auto* field = dynamic_cast<const TXMLRefOrderByField*>(*it);
        if (!field)
            continue;
        // OnCompare takes precedence over Name. If the definition has no script, the field falls
        // back to sorting by Name.
        if (script && !field->OnCompare().isEmpty()) {
            TMethodWrapperObject wrapper(owner, sender, field->OnCompare(), script->ScriptInterface());
            // The comparison refers to the local wrapper, so it must not be used once SortByMethod
            // has returned.
            FResultTable->SortByMethod(
                0, field->Asscending(),
                [&wrapper](void* a, void* b, TSortUserValue u1, TSortUserValue u2) {
                    return wrapper.Compare(a, b, u1, u2);
                },
                0, 0);
        } else if (!field->Name().isEmpty()) {
            FModule->SortRowsByField(field->Name(), field->Asscending());
        }
    }
}

void TConfigObjListQuery::Execute(TObject* owner, TObject* sender, TObject* parameters) {
    FModule->Prepare(Definition(), FResultTable.get(), FBase, AsQueryParams(parameters));
    Reset();
    try {
        CollectSubLists();
        if (FPathLevels.size() == 2)
            FModule->SetCandidatesFromSubLists(FSubLists);
        else
            FModule->SetCandidatesFromList(FObjectList);
        // Without candidates no condition is evaluated, so a faulty condition or a missing
        // parameter raises no error on an empty list.
        if (FModule->CandidateCount() > 0) {
            FillRows(owner, sender);
            SortRows(owner, sender);
        }
        if (ViewRegisterFlag())
            WatchResult();
    } catch (...) {
        // Leaves no partial result behind. Reset has already marked the query as not executed, and
        // that stands when the exception goes on to the caller.
        FResultTable->Clear();
        throw;
    }
    SetExecuted(true);
}

int TConfigObjListQuery::IndexOfKey(const QString& text) const {
    return FResultTable->IndexOfKey(Definition()->SelectFields(), text, 0);
}

QString TConfigObjListQuery::GetKeyText(int row) const {
    return FResultTable->GetKeyText(Definition()->SelectFields(), row);
}

QString TConfigObjListQuery::GetListText() const {
    QString text;
    FResultTable->GetListText(Definition()->ListFields(), QStringLiteral(" "), QStringLiteral("\r\n"), text);
    return text;
}

TObject* TConfigObjListQuery::Item(int row) const {
    return FResultTable->GetRowObject(row);
}

TRowViewObject* TConfigObjListQuery::ItemView(int row) const {
    // The qualified call picks the base table's GetRow, which gives the row as a TRowViewObject.
    return FResultTable->TTableRowData::GetRow(row);
}

// The index counts the select fields before the list fields: with one select field, the first list
// field has index 1.
TRowItemViewObject* TConfigObjListQuery::ItemFieldViewByIndex(int row, int fieldIndex) const {
    const TRowViewObject* view = ItemView(row);
    return view ? view->ItemView(fieldIndex) : nullptr;
}

TFieldDynamic* TConfigObjListQuery::ItemFieldByIndex(int row, int fieldIndex) const {
    const TRowItemViewObject* item = ItemFieldViewByIndex(row, fieldIndex);
    return item ? AsFieldDynamic(item->Object()) : nullptr;
}

TObject* TConfigObjListQuery::ItemResultObjectByIndex(int row, int index) const {
    const TRowViewObject* view = ItemView(row);
    // The index follows the order of the definition's ListObjects; a missing row or an index
    // outside the range gives null.
    if (!view || index < 0 || index >= view->RelatedObjects().Count())
        return nullptr;
    return view->RelatedObjects().Items(index);
}

std::unique_ptr<TRawDataTable> TConfigObjListQuery::AsRawDataTable() {
    auto table = std::make_unique<TRawDataTable>();
    // A query that has not been executed gives a table without columns, whereas an executed one
    // without rows still gets its columns.
    if (!Executed())
        return table;
    for (const QString& name : Definition()->ListFields()) {
        TRawDataFieldInfo* column = table->AddColumn();
        column->SetName(name);
        column->SetCaption(name);
    }
    // Skips the select fields, which have no column here. With two select and three list fields,
    // row items 2, 3 and 4 fill columns 0, 1 and 2.
    const int first = int(Definition()->SelectFields().size());
    for (int r = 0; r < FResultTable->Count(); ++r) {
        const TConfigObjRowView* row = FResultTable->GetRow(r);
        if (!row)
            continue;
        TRawDataTableRow* tableRow = table->AddRow();
        for (int i = first; i < row->Count(); ++i)
            if (TFieldDynamic* field =
                    AsFieldDynamic(row->ItemView(i) ? row->ItemView(i)->Object() : nullptr))
                tableRow->Add(field->CreateRawDataField(tableRow));
    }
    return table;
}

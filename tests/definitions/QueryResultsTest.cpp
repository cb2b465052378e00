/*
 * Checks query results from the rows of a table up to the views that show them. The tests fill
 * tables with borrowed objects and check selection, sorting and cells, then bind modules and view
 * objects to queries and look at what each lookup returns. Most tests share a fixture that loads
 * one definitions document and lists three units, so definitions are found by path and rows point
 * at items of FUnits. Binding only connects the queries; first objects appear after the table
 * query has been executed.
 */
#include "QueryTestObjects.h"

#include "definitions/BaseView.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/ConfigObjectTableView.h"
#include "definitions/ObjectBaseViews.h"
#include "definitions/QueryModuleUnit.h"
#include "definitions/XMLReferenceFieldView.h"
#include "definitions/XMLReferenceObjectManagerObject.h"

#include "common/Fixtures.h"

namespace {

// A cell item class that a column names.
class TTestItemView : public TConfigObjTableItemView {
    T_DECLARE_CLASS(TTestItemView)
public:
    using TConfigObjTableItemView::TConfigObjTableItemView;
};

// Offers nothing itself and names the next provider.
class TTestProvider : public TObject, public IQueryProvider {
public:
    // An id that is not in the map gives null, because QMap::value returns a default-constructed
    // pointer.
    TQueryViewBase* FindQueryByID(const QString& id) override { return Queries.value(id); }
    // Table queries share the map with the plain ones under the prefix "table:", so a lookup with
    // an empty id reads the key "table:".
    TQueryViewBase* FindTableQueryByID(const QString& id) override { return Queries.value("table:" + id); }
    // The requested type is ignored: a caller gets Next for any interface, and null when there is
    // no further provider.
    TObject* GetInterfaceProvider(const std::type_info&) override { return Next; }

    QMap<QString, TQueryViewBase*> Queries;
    TObject* Next = nullptr;
};

// A base view that logs what reaches its Notify.
class TLoggingBaseView : public TBaseView {
public:
    // The base Notify is not called, so a record leaves no trace but its kind.
    void Notify(const TViewNotification& record) override { Kinds.append(record.Kind); }
    QList<int> Kinds;
};

// The query objects with the view definitions of tests/fixtures/definitions/Queries.xml.
class QueryBinding : public QueryTest {
protected:
    QueryBinding() {
        // Registered before the document is loaded, so that the class is known by the time a
        // column asks for it.
        RegisterFieldViewClass(TTestItemView::ClassRef());
        FDocument.LoadFromFile(FixturesFolder() + "/definitions/Queries.xml");
        FDefinitions = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
        // The A values run against the list order: U0 has 3, U1 has 2 and U2 has 1. Sorting by
        // field and sorting by index therefore give different results.
        for (int i = 0; i < 3; ++i)
            FUnits->AddItem("U" + QString::number(i), 3 - i);
    }
    // The id goes into the path unescaped, for example View[@ID="Bound"], so it must not contain a
    // double quote.
    TXMLReferenceGUIViewBaseWithOverride* View(const QString& id) {
        return FDefinitions->FindOrCreateByPath<TXMLReferenceGUIViewBaseWithOverride>(
            QStringLiteral("View[@ID=\"%1\"]").arg(id), true);
    }
    // The row count is capped by the list: with three units, Table(5) has three rows. The position
    // -1 appends, so row i shows item i until the table is sorted.
    std::unique_ptr<TConfigObjTableView> Table(int rows) {
        auto table = std::make_unique<TConfigObjTableView>(nullptr, nullptr);
        for (int i = 0; i < rows && i < FUnits->Count(); ++i)
            table->AddRowForObject(FUnits->Item(i), -1);
        return table;
    }

    // Declared before FDefinitions, which is created from it, so that the definitions are
    // destroyed first.
    TXmlDocument FDocument;
    std::unique_ptr<TXMLReferenceObjectManager> FDefinitions;
};

} // namespace

T_DEFINE_TABLE_ITEM_CLASS(TTestItemView, TConfigObjTableItemView)

TEST(TableRows, SelectionAnswersFalseOrNilForBadIndexes) {
    TTableRowData table(nullptr);
    std::vector<std::unique_ptr<TObject>> objects;
    for (int i = 0; i < 7; ++i) {
        objects.push_back(std::make_unique<TObject>());
        // A position past the end appends, so row i holds objects[i].
        table.AddRowForObject(objects.back().get(), 99);
    }
    EXPECT_TRUE(table.GetSelectedObjects().isEmpty());
    EXPECT_EQ(table.GetSelectedObject(), nullptr);
    // Valid rows are 0 to 6; 7 is the first index beyond them, and a refused call selects nothing.
    EXPECT_FALSE(table.SelectOnly(7));
    EXPECT_FALSE(table.IsSelected(-1));
    EXPECT_EQ(table.GetRowObject(7), nullptr);
    EXPECT_EQ(table.GetRow(-1), nullptr);
    auto selected = [&] {
        QList<int> rows;
        for (int i = 0; i < table.Count(); ++i)
            if (table.IsSelected(i))
                rows.append(i);
        return rows;
    };
    // Without multi-select every operation selects one row.
    EXPECT_TRUE(table.SelectOnly(2));
    EXPECT_TRUE(table.ToggleSelected(4));
    EXPECT_EQ(selected(), QList<int>({4}));
    EXPECT_TRUE(table.ExtendSelection(5));
    EXPECT_EQ(selected(), QList<int>({5}));
    // The selection made in single mode stays: row 5 is still the start from which the next call
    // extends to 6.
    table.SetMultiSelect(true);
    EXPECT_TRUE(table.ExtendSelection(6));
    EXPECT_EQ(selected(), QList<int>({5, 6}));
    // SelectOnly also moves the start of later extensions, here from 5 to 2, so extending to 5
    // gives rows 2 to 5.
    table.SelectOnly(2);
    EXPECT_TRUE(table.ExtendSelection(5));
    EXPECT_EQ(selected(), QList<int>({2, 3, 4, 5}));
    EXPECT_FALSE(table.ExtendSelection(7));
    table.SelectOnly(6);
    // Toggling the only selected row leaves nothing selected. The extension that follows has no
    // start and selects just its own row, 3.
    table.ToggleSelected(6);
    EXPECT_TRUE(table.ExtendSelection(3));
    EXPECT_EQ(selected(), QList<int>({3}));
    EXPECT_TRUE(table.ToggleSelected(0));
    // The objects come in row order and not in the order of selection: row 3 was selected before
    // row 0.
    EXPECT_EQ(table.GetSelectedObjects(), TObjectArray({objects[0].get(), objects[3].get()}));
    // A range whose first row lies after its last is empty and leaves the selection as it was.
    table.SelectRange(5, 4);
    EXPECT_EQ(selected(), QList<int>({0, 3}));

    // The third list supplies the item views, so ItemView(0) shows objects[2]. The search starts
    // at row 4 to pass over row 3, which holds the same object.
    const int added = table.AddRow({objects[3].get()}, {objects[1].get()}, {objects[2].get()});
    EXPECT_EQ(table.IndexOfObject(objects[3].get(), 4), added);
    EXPECT_EQ(table.GetRow(added)->ItemView(0)->Object(), objects[2].get());
    // Takes out every row of the object found at row 3, the added one included: 8 rows become 6.
    table.RemoveRowsOfObjectAt(3);
    EXPECT_EQ(table.Count(), 6);
    EXPECT_EQ(table.IndexOfObject(objects[3].get(), 0), -1);
}

TEST_F(QueryBinding, FieldSortKeepsRowsWithoutTheFieldAndIndexSortFollowsTheList) {
    // The list is only the parent here; the object is not added to its items and has no field A to
    // sort by.
    auto bare = TObjectBasic::BuildWithParent<TQTObject>(FUnits);
    bare->SetName("bare");
    auto table = Table(3);
    table->AddRowForObject(bare.get(), 1);
    table->SortRows("A", true);
    auto names = [&] {
        QStringList result;
        for (int i = 0; i < table->Count(); ++i)
            result.append(AsObjectBasic(table->GetRowObject(i))->Name());
        return result;
    };
    // Drops "bare", which has no capital U, so the checks do not depend on where a row without the
    // field ends up.
    const auto units = [&] { return names().filter(QStringLiteral("U")); };
    EXPECT_EQ(units(), QStringList({"U2", "U1", "U0"}));
    EXPECT_EQ(table->Count(), 4);
    table->SortRowsByIndex(true);
    EXPECT_EQ(units(), QStringList({"U0", "U1", "U2"}));
    table->SortRowsByIndex(false);
    EXPECT_EQ(units(), QStringList({"U2", "U1", "U0"}));
    table->RemoveRowsOfObject(bare.get());
    auto other = std::make_unique<TObject>();
    // Inserted at row 1, between U2 and U1. The object has no fields, so its row adds an empty
    // text: "1|0", "", "2|0", "3|0".
    table->AddRowForObject(other.get(), 1);
    QString text;
    table->GetListText({"A", "B"}, "|", ";", text);
    EXPECT_EQ(text, "1|0;;2|0;3|0");
}

TEST_F(QueryBinding, CellItemsAreMadeOnceOfTheColumnsClass) {
    auto* sets = FDefinitions->FindOrCreateByPath<TXMLReferenceFieldSets>("FieldSets", true);
    auto table = Table(2);
    TXMLReferenceFieldDef* a = sets->GetFieldDef(0, 0);
    // This column names a field that the units lack. A cell is still made for it, with no field
    // and an empty text.
    TXMLReferenceFieldDef* nope = sets->GetFieldDef(0, 1);
    TRowItemViewObject* item = table->GetItemView(1, a);
    ASSERT_NE(dynamic_cast<TTestItemView*>(item), nullptr);
    // The second request must return the same pointer, since callers may hold on to a cell.
    EXPECT_EQ(table->GetItemView(1, a), item);
    // Row 1 shows U1, whose A is 3 - 1 = 2.
    EXPECT_EQ(static_cast<TConfigObjTableItemView*>(item)->GetDisplayText(), "2");
    auto* missing = dynamic_cast<TConfigObjTableItemView*>(table->GetItemView(1, nope));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Field(), nullptr);
    EXPECT_EQ(missing->GetDisplayText(), "");
    // With no field on one side there is nothing to compare, so the cells count as equal.
    EXPECT_EQ(static_cast<TConfigObjTableItemView*>(item)->CompareTo(missing), 0);
    EXPECT_EQ(table->GetItemView(2, a), nullptr);
}

TEST_F(QueryBinding, ADestroyedTableUnregistersItsOwnerFromEveryRowObject) {
    // Lives outside the block so that its registrations can still be looked up once the table is
    // gone.
    TCountingView owner;
    {
        TConfigObjTableView table(&owner, nullptr);
        for (int i = 0; i < FUnits->Count(); ++i)
            table.AddRowForObject(FUnits->Item(i), -1);
        // Registers the owner, not the table, with each row object; the destructor has to undo
        // this for the same owner.
        table.WatchRowObjects();
        EXPECT_EQ(WatchedBy(&owner), QStringList({"U0", "U1", "U2"}));
    }
    EXPECT_EQ(WatchedBy(&owner), QStringList());
}

TEST_F(QueryBinding, ModuleBindsOwnProviderProjectAndTableQueries) {
    auto persistent = Query(R"(<ObjQuery ID="Persistent" StructRefID="Units"/>)");
    auto other = Query(R"(<ObjQuery ID="Other" StructRefID="Units"/>)");
    auto named = Query(R"(<ObjQuery ID="Named" StructRefID="Units"/>)");
    // Registration with the root is how the module finds these two: it gets FRoot as its project
    // and no pointer to either query.
    FRoot->RegisterView(persistent.get());
    FRoot->RegisterView(other.get());
    TTestProvider far;
    far.Queries.insert("Named", named.get());
    TTestProvider near;
    // "Named" is only in far, so finding it proves that the search goes on from one provider to
    // the next.
    near.Next = &far;
    int changes = 0;
    // Declared after the queries and providers it refers to, so it is destroyed before them.
    TQueryModule module(nullptr, FUnits, &near, FRoot.get(), nullptr, View("Bound"));
    module.OnChange = [&](TQueryViewBase*) { ++changes; };
    module.Bind();
    ASSERT_NE(module.DefinitionQuery(), nullptr);
    EXPECT_EQ(module.DefinitionQuery()->GetID(), "Own");
    EXPECT_EQ(module.NamedQuery(), named.get());
    EXPECT_EQ(module.ProjectQuery(), persistent.get());
    EXPECT_EQ(module.OverrideProjectQuery(), other.get());
    ASSERT_NE(module.TableQuery(), nullptr);
    EXPECT_EQ(module.FindTableQueryByID("Table"), module.TableQuery());
    // An empty id stands for the module's own table query, while the id of a definition query is
    // not answered by the table lookup.
    EXPECT_EQ(module.FindTableQueryByID(""), module.TableQuery());
    EXPECT_EQ(module.FindTableQueryByID("Own"), nullptr);
    EXPECT_EQ(module.FindDefinitionQueryByID("Own"), module.DefinitionQuery());
    EXPECT_TRUE(module.Watcher().IsWatching(named.get()));
    EXPECT_TRUE(module.Watcher().IsWatching(persistent.get()));
    // The override project query is bound but not watched, unlike the named and the project query.
    EXPECT_FALSE(module.Watcher().IsWatching(other.get()));
    // Bind does not execute the table query, so there is no first object yet.
    EXPECT_EQ(module.GetFirstObject(), nullptr);
    module.EnsureTableQueryExecuted();
    EXPECT_EQ(module.GetFirstObject(), FUnits->Item(0));
    // A change record sent to the definition query comes back through OnChange exactly once.
    module.DefinitionQuery()->Notify(MakeViewNotification(vnValueChanged, FUnits, 0));
    EXPECT_EQ(changes, 1);

    // Without anything to bind, and with a reference no provider offers.
    TQueryModule bare(nullptr, FUnits, nullptr, nullptr, nullptr, View("NoQueries"));
    bare.Bind();
    EXPECT_EQ(bare.GetFirstObject(), nullptr);
    EXPECT_EQ(bare.TableQuery(), nullptr);
    TQueryModule borrowing(nullptr, FUnits, &near, nullptr, nullptr, View("Borrowing"));
    borrowing.Bind();
    EXPECT_EQ(borrowing.NamedQuery(), nullptr);
    EXPECT_EQ(borrowing.TableQuery(), nullptr);
    // This is the key that TTestProvider reads for an empty id. Binding a second time picks up the
    // query that was missing the first time.
    far.Queries.insert("table:", named.get());
    borrowing.Bind();
    EXPECT_EQ(borrowing.TableQuery(), named.get());
}

TEST_F(QueryBinding, ViewObjectsBindThroughTheirModule) {
    auto view = TViewObjectBasic::Build<TViewObjectBasic>(nullptr, FUnits, View("Bound"));
    EXPECT_EQ(view->ShownObject(), FUnits);
    EXPECT_EQ(view->GetFirstObject(), nullptr);
    // Refresh executes the table query as well as marking the view updated; before it there is no
    // first object.
    view->Refresh();
    EXPECT_TRUE(view->Updated());
    EXPECT_EQ(view->GetFirstObject(), FUnits->Item(0));
    EXPECT_EQ(view->FindTableQueryByID("Table"), view->Module()->TableQuery());
    EXPECT_EQ(view->FindQueryByID("Own"), view->Module()->DefinitionQuery());
    // Built without a definition. Its next query provider is the parent view, so lookups can climb
    // from child to parent.
    auto child = TViewObjectBasic::Build<TViewObjectBasic>(view.get(), FUnits->Item(1), nullptr);
    EXPECT_EQ(child->GetParentView(), view.get());
    EXPECT_EQ(child->GetInterfaceProvider(typeid(IQueryProvider)), view.get());
    child->RegisterWithObject();
    EXPECT_EQ(FUnits->Item(1)->ViewRegister().Count(), 1);
    child->UnregisterFromObject();
    EXPECT_EQ(FUnits->Item(1)->ViewRegister().Count(), 0);

    // The faces of a view object answer as its operations do.
    IConfigObjView& face = *child;
    // Going through the interface must have the same effect on the register as RegisterWithObject
    // above: one entry added, then removed.
    face.RegisterViewedObjects();
    EXPECT_EQ(FUnits->Item(1)->ViewRegister().Count(), 1);
    face.UnregisterViewedObjects();
    EXPECT_EQ(FUnits->Item(1)->ViewRegister().Count(), 0);
    EXPECT_EQ(static_cast<IConfigObjView&>(*view).FindDefinitionQuery("Own"),
              view->Module()->DefinitionQuery());
    EXPECT_EQ(static_cast<IConfigObjView&>(*view).FindTableQuery(""), view->Module()->TableQuery());
    EXPECT_EQ(face.GetEditMode(), emReadOnly);

    // The views of the script references also hold their object as an object and as a list.
    auto listView = TViewObjectBasic::Build<TViewObjectListBase>(nullptr, FUnits, nullptr);
    // FUnits is both an object and a list, so both accessors return it. For a single item the list
    // accessor gives null.
    EXPECT_EQ(listView->ObjectBase(), FUnits);
    EXPECT_EQ(listView->ObjectList(), FUnits);
    auto itemView = TViewObjectBasic::Build<TViewObjectListBase>(nullptr, FUnits->Item(0), nullptr);
    EXPECT_EQ(itemView->ObjectBase(), FUnits->Item(0));
    EXPECT_EQ(itemView->ObjectList(), nullptr);
    auto plainView = TViewObjectBasic::Build<TViewObjectBase>(nullptr, nullptr, nullptr);
    EXPECT_EQ(plainView->ObjectBase(), nullptr);

    auto table = Table(1);
    TConfigObjRowView* row = table->GetRow(0);
    EXPECT_FALSE(row->IsReady());
    row->SetReady();
    EXPECT_TRUE(row->IsReady()); // no table query: the flag alone
}

TEST(BaseViews, NotifyTheirViewersAndPassRecordsToNotify) {
    TObject object;
    auto view = TBaseView::Build<TLoggingBaseView>(nullptr, &object);
    EXPECT_EQ(view->GetName(), "BaseView");
    EXPECT_EQ(view->Object(), &object);
    TCountingView viewer;
    view->AddViewer(&viewer);
    view->NotifyChanged();
    // NotifyDeleted reaches viewers as vnObjectDiscarding.
    view->NotifyDeleted();
    EXPECT_EQ(viewer.Kinds, QList<int>({vnValueChanged, vnObjectDiscarding}));
    view->RemoveViewer(&viewer);
    view->NotifyChanged();
    EXPECT_EQ(viewer.Kinds.size(), 2);
    // The handler takes its receiver as the first argument. The view's own log holds only this
    // record, so NotifyChanged and NotifyDeleted go to viewers and not to the view's Notify.
    view->GetNotificationHandler()(view.get(), MakeViewNotification(vnNameChanged, &object, 0));
    EXPECT_EQ(view->Kinds, QList<int>({vnNameChanged}));
}

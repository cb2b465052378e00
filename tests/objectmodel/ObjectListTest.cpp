/*
 * Exercises TObjectListBase through lists defined in an XML fixture: limits, numbering, deletion,
 * moving, the project XML, the module configuration table, resets, notifications and the add form.
 * The fixture builds one Owner object from the definitions. Many tests fetch a list from it by
 * name, fill it through Put, act on it, and compare field values, view records or XML text. Others
 * build a bare list without a definition and give it an item class of their own. Dialogs are
 * answered by scripted UI services, so an answer has to be queued before the call that asks. Views
 * log what they receive as "name:kind", which makes the order of notifications comparable across
 * several views.
 */
#include "ObjectModelSupport.h"

#include "definitions/XMLApp.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "platform/ScriptedUiServices.h"

#include "common/Raised.h"

#include <QFile>

namespace {

// An item that lists itself under "IO" and whose caption may fail.
class TListedItem : public TObjectBase {
    T_DECLARE_CLASS(TListedItem)
public:
    // WriteIDList uses this as the element name when it has to create an entry, so a new item
    // appears as an IO element.
    QString GetItemID() override { return QStringLiteral("IO"); }
    QString GetCaption() const override {
        if (FailCaption)
            throw Exception("no caption");
        return Name();
    }
    void HandleNotification(const TViewNotification& record, TObject*) override {
        // The throw comes before the append, so a refusing item leaves Handled as it was.
        if (FailNotification)
            throw Exception("refused " + QString::number(record.Kind));
        Handled.append(record.Kind);
    }
    bool FailCaption = false;
    bool FailNotification = false;
    QList<std::int32_t> Handled;
};
T_DEFINE_OBJECT_CLASS(TListedItem, TObjectBase)

// The add form the view layer would build.
class TAddFormProbe : public TObject {
    // Needs no members: the test uses only its class reference, as the list's add form class and
    // as the holder of the form factories.
    T_DECLARE_CLASS(TAddFormProbe)
};
T_DEFINE_CLASS(TAddFormProbe, TObject)

class ObjectListTest : public ObjectModelTest {
protected:
    // The order matters: the definitions must be loaded before the Owner definition can be found
    // by its path, and the application must exist before Owner is built with pointers to it. The
    // members' initialisers run first, so the scripted UI is already in place here.
    ObjectListTest() {
        FApp = std::make_unique<TXMLApp>(nullptr);
        FApp->LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/ObjectLists.xml"));
        FApp->CreateReferenceManager();
        Owner = TObjectBasic::BuildFromDefinition<TObjectBase>(
            nullptr,
            FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>("Object[@ID=\"Owner\"]", true),
            FApp.get(), FApp.get());
    }
    TObjectListBase* List(const char* name) {
        return AsObjectListBase(Owner->FindObjectBase(QString::fromUtf8(name)));
    }
    // An item of the list with the field values, added without numbering.
    TObjectBase* Put(TObjectListBase* list, const QStringList& namesAndValues) {
        // The values are set while the item is still outside the list, so the list's views are not
        // yet involved. A trailing name without a value is ignored, because the loop needs a full
        // pair. Each name must be a field of the item, as the result of FindField is used
        // directly.
        std::unique_ptr<TObjectBase> item = list->CreateItem();
        for (int i = 0; i + 1 < namesAndValues.size(); i += 2)
            item->FindField(namesAndValues[i])->SetValueStr(namesAndValues[i + 1]);
        // AddObject takes over the item and returns it. It neither numbers the item nor checks the
        // maximum, so tests can set up duplicates and overfull lists.
        return AsObjectBase(list->AddObject(std::move(item), false));
    }
    static QStringList Values(const TObjectListBase* list, const char* field) {
        QStringList values;
        for (TObject* item : list->Items())
            values.append(AsObjectBase(item)->FindField(QString::fromUtf8(field))->GetValueStr());
        return values;
    }
    static TFieldValueArray ValuesOf(const char* field, const char* value) {
        TFieldValueArray values;
        AddFieldValue(values, QString::fromUtf8(field), Variant(QString::fromUtf8(value)), {});
        return values;
    }

    TScriptedUiServices Ui;
    // Declared after Ui because it refers to it; members are destroyed in reverse order, so the
    // scope ends while Ui still exists.
    TUiServicesScope UiScope{Ui};
    std::unique_ptr<TXMLApp> FApp;
    // Declared after FApp so that it is destroyed first, as Owner was built with pointers to the
    // application.
    std::unique_ptr<TObjectBase> Owner;
};

} // namespace

// ---- the maximum ----

TEST_F(ObjectListTest, AListWithoutMaximumRefusesAddsButAddObject) {
    TObjectListBase* list = List("Unlimited");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->MaxCount(), 0);
    // A maximum of 0 means no room rather than no limit, and the three adding calls below fail
    // with the same text.
    const QString refused = "Exception: Maximum of (0) items reached.";
    TObjectArray objects;
    EXPECT_EQ(RaisedText([&] { list->AddViaForm(nullptr, objects); }), refused);
    EXPECT_EQ(RaisedText([&] { list->AddItemWithValues(nullptr, ValuesOf("Name", "a"), false); }), refused);
    TFieldValueList byPath;
    byPath.AddValue("Name", Variant("a"));
    EXPECT_EQ(RaisedText([&] { list->AddItemWithValueList(nullptr, byPath, false); }), refused);
    EXPECT_EQ(list->Count(), 0);
    // Put goes through AddObject, which skips the check, so the count becomes 1 although the
    // maximum is 0.
    Put(list, {"Name", "kept"});
    EXPECT_EQ(list->Count(), 1);
}

TEST_F(ObjectListTest, TheMaximumIsReachedAtItsCount) {
    TObjectListBase* list = List("Maps");
    EXPECT_EQ(list->MaxCount(), 4);
    EXPECT_EQ(list->DefinitionColumns(), 9);
    // Three of four places are taken, so the check still passes; the fourth item makes the count
    // equal to the maximum and the list full.
    for (int i = 0; i < 3; ++i)
        Put(list, {});
    EXPECT_NO_THROW(list->CheckNotFull());
    EXPECT_FALSE(list->IsFull());
    Put(list, {});
    EXPECT_TRUE(list->IsFull());
    EXPECT_EQ(RaisedText([&] { list->CheckNotFull(); }), "Exception: Maximum of (4) items reached.");
}

// ---- unique values ----

TEST_F(ObjectListTest, NewItemsAreNumberedFromTheListsCounter) {
    TObjectListBase* list = List("Maps");
    auto* counter = dynamic_cast<TFieldInteger*>(list->FindField("Counter"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetAsInteger(), 3);
    // Takes the ID that the counter at 3 would produce. The add below therefore passes over Map3,
    // uses Map4 and leaves the counter at 5, one past the number used.
    Put(list, {"MapID", "Map3"});
    QStringList log;
    TRecordingView view("list", log);
    list->RegisterView(&view);
    TObjectBase* added = list->AddItemWithValues(nullptr, ValuesOf("Name", "n"), false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->FindField("MapID")->GetValueStr(), "Map4");
    EXPECT_EQ(counter->GetAsInteger(), 5);
    ASSERT_FALSE(log.isEmpty());
    // The record for the new item comes last, after the counter's change, so a view that hears of
    // the item already finds the counter updated.
    EXPECT_EQ(log.last(), "list:1501");
    // The item put in beforehand holds index 0.
    EXPECT_EQ(view.Records.back().Index, 1);
    EXPECT_EQ(view.Records.back().Data, added);
    // The counter goes from 3 to 5 but is reported once, not once per number tried.
    EXPECT_EQ(log.count("list:1101"), 1) << "the counter's change";
    // The view is a local while the list lives on in the fixture, so it is taken off before it
    // goes out of scope.
    list->UnregisterView(&view);

    TObjectListBase* prefixed = List("Prefixed");
    TObjectBase* second = prefixed->AddItemWithValues(nullptr, ValuesOf("Group", "2"), false);
    // The Group value passed to the call is part of the ID, so it has to be known by the time the
    // ID is formed: group 2 and number 3 give Map2_3.
    EXPECT_EQ(second->FindField("MapID")->GetValueStr(), "Map2_3");

    TObjectListBase* uncounted = List("Uncounted");
    EXPECT_EQ(RaisedText([&] { uncounted->AddItemWithValues(nullptr, {}, false); }),
              "Exception: Failed to Create Unique ID");
    // The failure to make an ID leaves no half-made item in the list.
    EXPECT_EQ(uncounted->Count(), 0);
}

TEST_F(ObjectListTest, ACounterThatDoesNotCountStartsFromTheSmallestInteger) {
    TObjectListBase* list = List("Maps");
    auto* counter = dynamic_cast<TFieldInteger*>(list->FindField("Counter"));
    // The largest value is still handed out as an ID. Advancing past it does not raise an error
    // but continues at the smallest integer, -2147483648.
    counter->SetAsInteger(std::numeric_limits<std::int32_t>::max());
    TObjectBase* added = list->AddItemWithValues(nullptr, {}, false);
    EXPECT_EQ(added->FindField("MapID")->GetValueStr(), "Map2147483647");
    EXPECT_EQ(counter->GetAsInteger(), std::numeric_limits<std::int32_t>::min());
}

TEST_F(ObjectListTest, UniqueNamesGetTheNextFreeNumber) {
    TObjectListBase* list = List("Points");
    // With "Pump" and "Pump (1)" taken, a further "Pump" has to try the suffixes in turn and ends
    // at "Pump (2)". "Valve" is free and stays without a suffix.
    Put(list, {"Name", "Pump"});
    Put(list, {"Name", "Pump (1)"});
    TObjectBase* added = list->AddItemWithValues(nullptr, ValuesOf("Name", "Pump"), false);
    EXPECT_EQ(added->FindField("Name")->GetValueStr(), "Pump (2)");
    TObjectBase* other = list->AddItemWithValues(nullptr, ValuesOf("Name", "Valve"), false);
    EXPECT_EQ(other->FindField("Name")->GetValueStr(), "Valve");

    EXPECT_FALSE(list->IsValueUnique("Name", "Pump", nullptr));
    // The comparison is case-sensitive, so "pump" does not clash with "Pump".
    EXPECT_TRUE(list->IsValueUnique("Name", "pump", nullptr));
    // The last argument is left out of the comparison: the only item named "Valve" is the one
    // passed, so its own name counts as unique.
    EXPECT_TRUE(list->IsValueUnique("Name", "Valve", other));
    int index = 0;
    EXPECT_EQ(list->FindItemByFieldValue("Name", Variant("Pump (2)"), 0, index), added);
    EXPECT_EQ(index, 2);
    // The search starts at index 1 and so misses "Pump" at 0. "Pump (1)" and "Pump (2)" do not
    // match because whole values are compared. With no match the index is set to -1.
    EXPECT_EQ(list->FindItemByFieldValue("Name", Variant("Pump"), 1, index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(ObjectListTest, ARefusedValueFreesTheNewItemAndAddsNothing) {
    TObjectListBase* list = List("Points");
    // The item has already been asked for when the unknown field is found; the error must reach
    // the caller and the list must stay empty.
    EXPECT_EQ(RaisedText([&] { list->AddItemWithValues(nullptr, ValuesOf("Nothing", "x"), false); }),
              "EDataBase: 'Nothing' Error: Field not found");
    EXPECT_EQ(list->Count(), 0);
}

// ---- deleting ----

TEST_F(ObjectListTest, DeleteIndexesGoesFromTheHighestIndexDown) {
    TObjectListBase* list = List("Maps");
    for (const char* name : {"a", "b", "c", "d"})
        Put(list, {"Name", name});
    // The addresses are kept only to compare them with the records' Data. The objects are gone
    // after the deletion and must not be used.
    TObject* b = list->GetItem(1);
    TObject* d = list->GetItem(3);
    QStringList log;
    TRecordingView view("list", log);
    TRecordingView ownerView("owner", log);
    list->RegisterView(&view);
    Owner->RegisterView(&ownerView);
    // Setting up the list may leave tags of its own, so they are cleared to let the later checks
    // see only what the deletions add.
    list->ClearModTags(true, false);
    // The repeated 3 and the indexes 7 and -1, which lie outside the list, are dropped, leaving 3
    // and 1. Removing 3 first keeps index 1 valid; the other way round, d would have slid to index
    // 2 and 3 would point past the end.
    list->DeleteIndexes(nullptr, {1, 3, 3, 7, -1}, false);
    EXPECT_EQ(Values(list, "Name"), QStringList({"a", "c"}));
    // One record for each deleted item goes to the list's view, but the owner's view hears only
    // once, after both.
    EXPECT_EQ(log, QStringList({"list:1504", "list:1504", "owner:1100"}));
    EXPECT_EQ(view.Records[0].Index, 3);
    EXPECT_EQ(view.Records[0].Data, d);
    EXPECT_EQ(view.Records[1].Index, 1);
    EXPECT_EQ(view.Records[1].Data, b);
    EXPECT_TRUE(list->ModTags().isEmpty());
    Owner->UnregisterView(&ownerView);

    list->DeleteAt(nullptr, 0, false);
    EXPECT_EQ(Values(list, "Name"), QStringList({"c"}));
    // DeleteAt leaves the tag D on the list, whereas DeleteIndexes above left none.
    EXPECT_EQ(list->ModTags(), TStringArray({"D"}));
    // An index past the end is ignored without an error.
    list->DeleteAt(nullptr, 5, false);
    EXPECT_EQ(list->Count(), 1);
    list->UnregisterView(&view);
}

TEST_F(ObjectListTest, DeletingWithConfirmationAsksOkOrCancel) {
    TObjectListBase* list = List("Points");
    TObject* item = Put(list, {"Name", "a"});
    QStringList log;
    TRecordingView view("list", log);
    list->RegisterView(&view);
    Ui.QueueResult(mrCancel);
    EXPECT_FALSE(list->DeleteWithConfirmation(nullptr, item));
    EXPECT_EQ(list->Count(), 1);
    ASSERT_EQ(Ui.Requests().size(), 1);
    EXPECT_EQ(Ui.Requests()[0].Text, "Delete the selected item?");
    EXPECT_EQ(Ui.Requests()[0].Type, TMsgDlgType::Confirmation);
    EXPECT_EQ(Ui.Requests()[0].Buttons, unsigned(mbOK | mbCancel));
    EXPECT_TRUE(log.isEmpty());

    // Owner is not an item of the list, so the call returns false before asking; the number of
    // requests stays at 1 and no queued answer is needed.
    EXPECT_FALSE(list->DeleteWithConfirmation(nullptr, Owner.get()));
    EXPECT_EQ(Ui.Requests().size(), 1) << "not in the list: no question";
    Ui.QueueResult(mrOk);
    EXPECT_TRUE(list->DeleteWithConfirmation(nullptr, item));
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(log, QStringList({"list:1504"}));
    list->UnregisterView(&view);
}

TEST_F(ObjectListTest, ClearingFreesEveryItemAndTellsTheViewsWhenAsked) {
    TObjectListBase* list = List("Points");
    for (const char* name : {"a", "b", "c"})
        Put(list, {"Name", name});
    QStringList log;
    TRecordingView view("list", log);
    list->RegisterView(&view);
    // Frees b without a record, unlike the deletions through DeleteAt and DeleteIndexes.
    list->FreeItemAt(1, false, nullptr, false);
    EXPECT_EQ(Values(list, "Name"), QStringList({"a", "c"}));
    EXPECT_TRUE(log.isEmpty());
    // The last argument names a view to leave out. As it is the only one registered, nothing is
    // logged although notification is switched on.
    list->ClearItems(false, true, &view);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_TRUE(log.isEmpty()) << "the view itself is left out";
    Put(list, {"Name", "d"});
    // Drops whatever adding d logged, so that the next check sees only the clearing.
    log.clear();
    list->ClearItems(false, true, nullptr);
    EXPECT_EQ(log, QStringList({"list:1504"}));
    list->UnregisterView(&view);
}

// ---- the project file ----

namespace {

// A project document in memory at program version 1.5, written without indent.
class TListProject : public TXMLBase {
public:
    explicit TListProject(const char* text = "<Owner/>") : TXMLBase(nullptr) {
        LoadFromText(QString::fromUtf8(text));
        // Without indentation the XML has no extra white space, so elements can be compared with
        // plain one-line strings.
        SetIndent({});
        CreateAppVersion();
        SetAppVersion(QStringLiteral("1.5.0.0"));
    }
    QString Element(const char* name) const {
        return FindChildByName(DocumentElement(), QString::fromUtf8(name), true, 0).Xml();
    }
};

} // namespace

TEST_F(ObjectListTest, ItemsAreTrElementsKeptInListOrder) {
    TListProject document;
    // The document is attached before any item exists; each item then gets its element as it is
    // added, with no separate save.
    Owner->AttachXML(&document, document.DocumentElement());
    TObjectListBase* list = List("Points");
    Put(list, {"Name", "a"});
    Put(list, {"Name", "b"});
    EXPECT_EQ(document.Element("Points"), "<Points><tr><Name>a</Name></tr><tr><Name>b</Name></tr></Points>");

    // The arguments are the first index, the number of items and the target index. With two items,
    // the first call starts past the end, the second would change nothing, and in the third a
    // block of two placed at index 1 would run past the end.
    EXPECT_FALSE(list->MoveItems(2, 1, 2));
    EXPECT_FALSE(list->MoveItems(0, 1, 0));
    EXPECT_FALSE(list->MoveItems(0, 2, 1));
    EXPECT_TRUE(list->MoveItems(0, 1, 1));
    EXPECT_EQ(Values(list, "Name"), QStringList({"b", "a"}));
    EXPECT_EQ(document.Element("Points"), "<Points><tr><Name>b</Name></tr><tr><Name>a</Name></tr></Points>");

    QStringList log;
    TRecordingView view("list", log);
    list->RegisterView(&view);
    auto* first = AsObjectBase(list->GetItem(0));
    // The first item cannot go higher, so the call changes nothing and sends nothing. MoveDown
    // below really swaps the two and sends one record.
    first->MoveUp();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(Values(list, "Name"), QStringList({"b", "a"}));
    first->MoveDown();
    EXPECT_EQ(log, QStringList({"list:1506"}));
    EXPECT_EQ(Values(list, "Name"), QStringList({"a", "b"}));
    EXPECT_EQ(document.Element("Points"), "<Points><tr><Name>a</Name></tr><tr><Name>b</Name></tr></Points>");
    list->UnregisterView(&view);
}

TEST_F(ObjectListTest, MovingKeepsTheListsOtherElementsInPlace) {
    TListProject document;
    Owner->AttachXML(&document, document.DocumentElement());
    TObjectListBase* list = List("Maps");
    // Saving first writes the Counter element and gives the list a node, which AddChild needs
    // below. That is why Counter stands ahead of the rows.
    list->SaveToProject(false, false);
    QStringList rows;
    for (const char* name : {"a", "b", "c"}) {
        // Added just before c, so the foreign element ends up between the rows of b and c.
        if (QString::fromUtf8(name) == "c")
            document.AddChild(list->XMLNode(), "Other", -1);
        // The row's own XML is recorded rather than spelled out, so the check concerns the order
        // of the rows and not their contents.
        rows.append(Put(list, {"Name", name})->XMLNode().Xml());
    }
    EXPECT_EQ(document.Element("Maps"),
              "<Maps><Counter>3</Counter>" + rows[0] + rows[1] + "<Other/>" + rows[2] + "</Maps>");
    // The rows are dealt out again over the places that rows held before. The order c, a, b fills
    // the two places before Other and the one after it, so Other and Counter do not move.
    EXPECT_TRUE(list->MoveItems(2, 1, 0));
    EXPECT_EQ(Values(list, "Name"), QStringList({"c", "a", "b"}));
    EXPECT_EQ(document.Element("Maps"),
              "<Maps><Counter>3</Counter>" + rows[2] + rows[0] + "<Other/>" + rows[1] + "</Maps>");
}

TEST_F(ObjectListTest, LoadingRebuildsTheItemsFromTheirElements) {
    // Only elements named exactly tr become items: other and the upper-case TR are passed over,
    // which leaves x and y.
    TListProject document("<Owner><Points><tr><Name>x</Name></tr><other/><tr><Name>y</Name></tr>"
                          "<TR><Name>no</Name></TR></Points></Owner>");
    Owner->AttachXML(&document, document.DocumentElement());
    TObjectListBase* list = List("Points");
    QStringList log;
    TRecordingView view("list", log);
    list->RegisterView(&view);
    list->LoadFromProject(true);
    EXPECT_EQ(Values(list, "Name"), QStringList({"x", "y"}));
    EXPECT_EQ(log, QStringList({"list:1501", "list:1501"}));
    EXPECT_EQ(view.Records[1].Index, 1);
    EXPECT_EQ(view.Records[1].Data, list->GetItem(1));

    AsObjectBase(list->GetItem(0))->FindField("Name")->SetValueStr("z");
    // Here the rows are written anew behind the elements the list does not own. The place of other
    // between the two rows is therefore lost, while other and TR themselves survive.
    list->SaveToProject(true, false);
    EXPECT_EQ(
        document.Element("Points"),
        "<Points><other/><TR><Name>no</Name></TR><tr><Name>z</Name></tr><tr><Name>y</Name></tr></Points>");
    list->UnregisterView(&view);
}

TEST_F(ObjectListTest, RewritingTheItemsKeepsTheirModificationTags) {
    // The d attribute carries modification tags, on a row for the item and on Name for the field.
    // Saving builds the rows again, so both must be carried over or they would vanish.
    TListProject document(
        R"(<Owner><Points><tr d="N,C"><Name>x</Name></tr><tr><Name d="C">y</Name></tr></Points></Owner>)");
    Owner->AttachXML(&document, document.DocumentElement());
    TObjectListBase* list = List("Points");
    list->LoadFromProject(true);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(AsObjectBase(list->GetItem(0))->ModTags(), TStringArray({"N", "C"}));
    list->SaveToProject(true, false);
    EXPECT_EQ(document.Element("Points"),
              R"(<Points><tr d="N,C"><Name>x</Name></tr><tr><Name d="C">y</Name></tr></Points>)");
}

TEST_F(ObjectListTest, ItemsWithAnItemIDAreListedByCaption) {
    TListProject document("<Owner><IDs><io ID=\"second\"/></IDs></Owner>");
    auto list = TObjectBasic::BuildWithParent<TObjectListBase>(nullptr);
    list->SetItemClass(&TListedItem::ClassRef());
    for (const char* name : {"first", "second"}) {
        std::unique_ptr<TObjectBase> item = list->CreateItem();
        ASSERT_NE(item, nullptr);
        item->SetName(QString::fromUtf8(name));
        list->AddObject(std::move(item), false);
    }
    // Not a TObjectBase, so it has no item ID or caption to list and must be passed over when the
    // entries are written.
    list->AddItem(std::make_unique<TAddFormProbe>());
    const TXmlNode ids = document.DocumentElement().FirstChild();
    // The existing io element matches the item "second" although its case differs from "IO", so it
    // is reused as it stands. "first" has no entry and gets a new one at the end, which is why the
    // entries do not follow the list order.
    list->WriteIDList(&document, ids);
    EXPECT_EQ(ids.Xml(), "<IDs><io ID=\"second\"/><IO ID=\"first\"/></IDs>");
    EXPECT_EQ(AsObjectBase(list->GetItem(1))->XMLNode(), ids.FirstChild());
}

// ---- the module configuration file ----

namespace {

// The module configuration document as the lists see it.
class TModuleConfig : public TModuleDocument {
public:
    using TModuleDocument::TModuleDocument;
    // Without this the list writes no table; a plain TModuleDocument gets only the group element.
    bool IsModuleConfigDocument() const override { return true; }
};

} // namespace

TEST_F(ObjectListTest, TheTableHoldsOneRowPerItem) {
    TObjectListBase* list = List("Maps");
    // Gives the table's element name, the attribute that identifies it and that attribute's value,
    // so the list finds or writes the table element whose name is Maps.
    list->SetCfgTableDescription("table", "name", "Maps");
    Put(list, {"MapID", "M1", "Name", "a", "Register", "30001"});
    Put(list, {"MapID", "M2", "Name", "b", "Register", "40002"});
    TModuleConfig document(
        "<config><group name=\"maps\"><table name=\"Maps\"><old/></table></group></config>");
    const TXMLConfigFormat format = FormatWith(nullptr);
    TModuleDocument plain;
    list->WriteCfgContent(&plain, plain.Root(), true, format);
    EXPECT_EQ(plain.Saved(), "<config><group name=\"maps\"/></config>") << "a table only in a module file";

    // The table's earlier content, here the element old, is replaced. The three columns are MapID,
    // Name and Register, and maxrows is the list's maximum of 4, not its present two items.
    list->WriteCfgContent(&document, document.Root(), true, format);
    EXPECT_EQ(document.Saved(),
              "<config><group name=\"maps\"><table name=\"Maps\" lock=\"replace\" ncols=\"3\" maxrows=\"4\">"
              "<tr><val>M1</val><val>a</val><val>30001</val></tr>"
              "<tr><val>M2</val><val>b</val><val>40002</val></tr></table></group></config>");

    // A second owner from the same definition starts with empty lists, so the values read back can
    // only come from the document.
    auto other =
        TObjectBasic::BuildFromDefinition<TObjectBase>(nullptr, Owner->Definition(), FApp.get(), FApp.get());
    TObjectListBase* read = AsObjectListBase(other->FindObjectBase("Maps"));
    read->SetCfgTableDescription("table", "name", "Maps");
    read->ReadFromCfg(&document, document.Root(), true, format);
    EXPECT_EQ(Values(read, "MapID"), QStringList({"M1", "M2"}));
    EXPECT_EQ(Values(read, "Register"), QStringList({"30001", "40002"}));
}

TEST_F(ObjectListTest, RowsOfAnotherTagOrCellCountMakeNoValues) {
    TObjectListBase* list = List("Maps");
    list->SetCfgTableDescription("table", "name", "Maps");
    TModuleConfig document("<config><group name=\"maps\"><table name=\"Maps\">"
                           "<tr><val>M1</val><val>a</val><val>1</val><val>more</val></tr>"
                           "<row><val>M2</val><val>b</val><val>2</val></row>"
                           "<tr><val>M3</val><val>c</val><val>3</val></tr></table></group></config>");
    list->ReadFromCfg(&document, document.Root(), true, FormatWith(nullptr));
    // Three rows leave two items. The four-cell row and the one tagged row supply none of their
    // cells, so one item keeps an empty MapID and the Register value 30001, which appears in no
    // row. Only M3 has the expected three cells under tr.
    EXPECT_EQ(Values(list, "MapID"), QStringList({"", "M3"}));
    EXPECT_EQ(Values(list, "Register"), QStringList({"30001", "3"}));
}

TEST_F(ObjectListTest, TheControllersDecisionAppliesToTheTable) {
    TObjectListBase* list = List("Gated");
    list->SetCfgTableDescription("table", "name", "Gated");
    Put(list, {"Name", "new"});
    const char* original = "<config><group name=\"gated\"><table "
                           "name=\"Gated\"><tr><val>old</val></tr></table></group></config>";
    auto controller = TProgrammingController::Build<TTestController>(nullptr, nullptr, 0, nullptr, nullptr);
    const TXMLConfigFormat format = FormatWith(controller.get());

    // On a mismatch the list must leave the existing table alone, so the document is compared byte
    // for byte.
    controller->SetMismatch(true);
    TModuleConfig untouched(original);
    const QByteArray before = untouched.SaveToBytes();
    list->WriteCfgContent(&untouched, untouched.Root(), true, format);
    EXPECT_EQ(untouched.SaveToBytes(), before);

    controller->SetMismatch(false);
    // Each case starts from a fresh copy of the same text, so no result depends on the write
    // before it.
    TModuleConfig written(original);
    list->WriteCfgContent(&written, written.Root(), true, format);
    EXPECT_EQ(written.Saved(),
              "<config><group name=\"gated\"><table name=\"Gated\" lock=\"replace\" ncols=\"1\" "
              "maxrows=\"2\"><tr><val>new</val></tr></table></group></config>");

    // The controller takes over the writing of a claimed item. The list still writes the table
    // element with its attributes and clears the old row, but adds no row of its own.
    controller->Claimed = {AsObjectBasic(list->GetItem(0))};
    TModuleConfig claimed(original);
    list->WriteCfgContent(&claimed, claimed.Root(), true, format);
    EXPECT_EQ(controller->Log, QStringList({"write Row"}));
    EXPECT_EQ(claimed.Saved(),
              "<config><group name=\"gated\"><table name=\"Gated\" lock=\"replace\" ncols=\"1\" "
              "maxrows=\"2\"/></group></config>");
    controller->Claimed.clear();

    // Closing the gate deselects the list. Its table is then removed rather than left as it was,
    // and the group goes too once it is empty.
    Owner->FindField("Gate")->SetValueStr("closed");
    ASSERT_FALSE(list->IsSelected());
    TModuleConfig removed(original);
    list->WriteCfgContent(&removed, removed.Root(), true, format);
    EXPECT_EQ(removed.Saved(), "<config/>");
}

TEST_F(ObjectListTest, ColumnsCountTheSelectedCellFields) {
    TObjectListBase* list = List("Maps");
    const TXMLConfigFormat format = FormatWith(nullptr);
    EXPECT_EQ(list->GetColumnCount(format), 3);
    // The counter's value decides which cell fields are selected, so raising it to 9 brings in one
    // more. The column count has to be worked out for each call, whereas DefinitionColumns keeps
    // returning 9.
    list->FindField("Counter")->SetValueStr("9");
    EXPECT_EQ(list->GetColumnCount(format), 4);
    EXPECT_EQ(List("Points")->GetColumnCount(format), 0) << "no record definition: @NCols";
    EXPECT_EQ(List("Maps")->DefinitionColumns(), 9);
}

// ---- initial items and resets ----

namespace {

// An item that counts how often it loaded its initial data.
class TInitialItem : public TObjectBase {
    T_DECLARE_CLASS(TInitialItem)
public:
    bool LoadOwnInitialData() override {
        ++Loads;
        return true;
    }
    int Loads = 0;
};
T_DEFINE_OBJECT_CLASS(TInitialItem, TObjectBase)

} // namespace

TEST_F(ObjectListTest, ATableStartsWithTheRowsOfItsInitialData) {
    TObjectListBase* list = List("Initial");
    EXPECT_EQ(list->Count(), 0);
    // Building the object alone leaves the list empty; the rows arrive with InitNew.
    Owner->InitNew();
    EXPECT_EQ(Values(list, "Name"), QStringList({"first", "second"}));
    Put(list, {"Name", "third"});
    // Loading replaces the content: third is dropped and the initial rows are not doubled.
    EXPECT_TRUE(list->LoadInitialItems());
    EXPECT_EQ(Values(list, "Name"), QStringList({"first", "second"}));
    // The result tells whether there was initial data to load, so a table without any returns
    // false.
    EXPECT_FALSE(List("Maps")->LoadInitialItems());
    EXPECT_FALSE(List("Points")->LoadInitialItems()) << "an object list has none";
}

TEST_F(ObjectListTest, AResetKeepsFixedItemsAndEmptiesOtherLists) {
    for (const bool fixed : {true, false}) {
        auto list = TObjectBasic::BuildWithParent<TObjectListBase>(nullptr);
        list->SetItemClass(&TInitialItem::ClassRef());
        list->SetFixedItems(fixed);
        list->AddObject(list->CreateItem(), false);
        list->AddObject(list->CreateItem(), false);
        list->ResetToDefaults(false, nullptr);
        // Fixed items stay in the list and each loads its initial data exactly once, so creating
        // and adding them does not count as a load. Otherwise the reset removes the items.
        if (fixed) {
            ASSERT_EQ(list->Count(), 2);
            EXPECT_EQ(static_cast<TInitialItem*>(list->GetItem(0))->Loads, 1);
            EXPECT_EQ(static_cast<TInitialItem*>(list->GetItem(1))->Loads, 1);
        } else
            EXPECT_EQ(list->Count(), 0);
    }
}

// ---- notifications ----

TEST_F(ObjectListTest, ForwardedNotificationsSkipTheSenderAndShowFailures) {
    auto list = TObjectBasic::BuildWithParent<TObjectListBase>(nullptr);
    list->SetItemClass(&TListedItem::ClassRef());
    QList<TListedItem*> items;
    for (int i = 0; i < 3; ++i)
        items.append(static_cast<TListedItem*>(list->AddObject(list->CreateItem(), false)));
    items[1]->FailNotification = true;
    // The item passed last is the sender and is skipped. The exception from the middle item does
    // not escape the call but is shown as an error message.
    list->PassNotificationToChildren(MakeViewNotification(vnIODescriptionChanged, nullptr, -1), items[2]);
    EXPECT_EQ(items[0]->Handled, QList<std::int32_t>({vnIODescriptionChanged}));
    EXPECT_TRUE(items[2]->Handled.isEmpty());
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList({"refused 1550"}));
}

TEST_F(ObjectListTest, ChangeRecordsNameTheItemsFields) {
    TObjectListBase* list = List("Points");
    TObjectBase* item = Put(list, {"Name", "a"});
    QStringList log;
    TRecordingView view("list", log);
    list->RegisterView(&view);
    list->SendChangeRecords(item, {item->FindField("Name")}, nullptr);
    ASSERT_EQ(view.Records.size(), 1u);
    EXPECT_EQ(view.Records[0].Kind, vnListItemOverrideChanged);
    EXPECT_EQ(view.Records[0].Data, item);
    EXPECT_EQ(view.Records[0].Index, 0);
    // Only the presence of the attached record is checked here; its contents are checked on one
    // made directly with MakeChangeRecord.
    EXPECT_NE(view.Records[0].Extra, nullptr);
    const auto record = TObjectListBase::MakeChangeRecord(item, {item->FindField("Name")});
    EXPECT_EQ(record->Kind(), vnValueChanged);
    EXPECT_EQ(record->Values(), TStringArray({"Name"}));
    list->UnregisterView(&view);

    auto listed = TObjectBasic::BuildWithParent<TObjectListBase>(nullptr);
    listed->SetItemClass(&TListedItem::ClassRef());
    auto* failing = static_cast<TListedItem*>(listed->AddObject(listed->CreateItem(), false));
    // Sending needs the item's caption, so the failure arises inside SendChangeRecords, which
    // shows it under a fixed heading instead of passing it on.
    failing->FailCaption = true;
    listed->SendChangeRecords(failing, {}, nullptr);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error),
              QStringList({"Override list change notification error! \r\n\r\nno caption"}));
}

// ---- the add form ----

TEST_F(ObjectListTest, TheAddFormHandsOutWhatItCreatedAfterOk) {
    TObjectListBase* list = List("Points");
    QObject owner;
    // Starts with an object in it to show that the call empties the array even when no form is
    // shown.
    TObjectArray objects{Owner.get()};
    EXPECT_EQ(list->AddViaForm(&owner, objects), 0);
    EXPECT_TRUE(objects.isEmpty());
    list->SetAddFormClass(&TAddFormProbe::ClassRef());
    EXPECT_EQ(list->AddViaForm(&owner, objects), 0) << "no form without the view layer";

    int answer = mrCancel;
    // The form is named after the list in the request, and the runner below returns mrAbort for a
    // different name, so the expected results also show that the right list was passed on.
    TAddFormProbe::ClassRef().SetFactory<TAddFormMaker>([](const TAddFormRequest& request) -> QObject* {
        auto* form = new QObject(request.Owner);
        form->setObjectName(request.List->Name());
        return form;
    });
    TAddFormProbe::ClassRef().SetFactory<TFormModalRunner>(
        [&answer](QObject* form) { return form->objectName() == "Points" ? answer : mrAbort; });
    TAddFormProbe::ClassRef().SetFactory<TAddFormObjects>(
        [this](QObject*) { return TObjectArray{Owner.get()}; });
    // The objects factory would return Owner, but after a cancel it must not affect the result, so
    // the array stays empty.
    EXPECT_EQ(list->AddViaForm(&owner, objects), mrCancel);
    EXPECT_TRUE(objects.isEmpty());
    answer = mrOk;
    EXPECT_EQ(list->AddViaForm(&owner, objects), mrOk);
    EXPECT_EQ(objects, TObjectArray({Owner.get()}));
    // The form was created as a child of owner, so an empty child list means it has been
    // destroyed.
    EXPECT_TRUE(owner.children().isEmpty()) << "the form is freed";
    // The factories belong to the class reference, which outlives the test, while the lambdas
    // refer to the local answer and to this fixture. They must be removed before those go away.
    TAddFormProbe::ClassRef().SetFactory<TAddFormMaker>({});
    TAddFormProbe::ClassRef().SetFactory<TFormModalRunner>({});
    TAddFormProbe::ClassRef().SetFactory<TAddFormObjects>({});
}

// ---- the shipped definitions ----

TEST(ShippedObjectLists, EveryListAndTableAcceptsItems) {
    for (const char* name : {"TessoraO.XML", "TessoraV.XML"}) {
        TXmlDocument document;
        document.LoadFromFile(QStringLiteral(TESSORA_DATA "/") + QString::fromUtf8(name));
        int lists = 0;
        // A std::function because the lambda calls itself for the children.
        const std::function<void(const TXmlNode&)> visit = [&](const TXmlNode& node) {
            for (const TXmlNode& child : node.ChildNodes()) {
                if (child.NodeType() != ntElement)
                    continue;
                const QString tag = child.NodeName();
                // Chooses the attribute that holds the limit by tag: MaxRows for Table, MaxItems
                // for ObjectList. Other tags get an empty name and are only searched further.
                const QString limit = tag == "Table"        ? "MaxRows"
                                      : tag == "ObjectList" ? "MaxItems"
                                                            : QString();
                if (!limit.isEmpty()) {
                    ++lists;
                    // Text that is not a number converts to 0 and so fails as well. A limit of 0
                    // would make the list refuse new items, as the first test shows.
                    EXPECT_GT(child.AttributeValue(limit).toInt(), 0)
                        << name << ": " << tag.toStdString() << " "
                        << child.AttributeValue("ID").toStdString();
                }
                // Descends into lists and tables too, so nested ones are checked.
                visit(child);
            }
        };
        visit(document.DocumentElement());
        if (QString::fromUtf8(name) == "TessoraO.XML") {
            // Makes sure the walk found something in this file; without it the test would pass on
            // a file with no lists. The other file is allowed to have none.
            EXPECT_GT(lists, 0);
        }
    }
}

/*
 * Checks how the object lists insert, search, tag, free and pass on their entries. Two helper
 * classes report their destruction to one shared counter, so a test destroys the container and
 * reads off how many entries went with it. A third helper logs its configuration reads and writes,
 * which shows the children a pass reached and their order. Ownership follows the pointer handling:
 * an entry added with release() is left to the container, one added with get() stays with its
 * unique_ptr.
 */
#include "ObjectModelSupport.h"

#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/SystemObject.h"

namespace {

// Counts the instances freed.
int& FreedCount() {
    // One static serves both counting classes and lasts for the whole run, so counts carry over
    // from test to test unless SetUp resets them.
    static int freed = 0;
    return freed;
}

class TCountedObject : public TObjectBase {
    T_DECLARE_CLASS(TCountedObject)
public:
    ~TCountedObject() override { ++FreedCount(); }
};
T_DEFINE_OBJECT_CLASS(TCountedObject, TObjectBase)

class TCountedPlain : public TObject {
public:
    // Derives from TObject directly, so it gives the lists an entry that is not a TObjectBase.
    ~TCountedPlain() override { ++FreedCount(); }
};

// A child that logs its module configuration reads and writes.
class TRecordingChild : public TObjectBase {
public:
    TXmlNode ReadFromCfg(TXMLBase*, const TXmlNode& node, bool, const TXMLConfigFormat&) override {
        Log->append("read " + Name());
        return node;
    }
    TXmlNode WriteCfgContent(TXMLBase*, const TXmlNode& node, bool, const TXMLConfigFormat&) override {
        Log->append("write " + Name());
        return node;
    }
    // Not owned and not checked before use: it must be set before a pass reaches this child.
    QStringList* Log = nullptr;
};

class ContainersTest : public ObjectModelTest {
protected:
    void SetUp() override { FreedCount() = 0; }
};

} // namespace

TEST_F(ContainersTest, InsertingAPresentObjectYieldsItsIndex) {
    auto a = TObjectBasic::Build<TTestObject>();
    auto b = TObjectBasic::Build<TTestObject>();
    TShortListItems list(nullptr);
    EXPECT_EQ(list.InsertItem(0, a.get()), 0);
    EXPECT_EQ(list.InsertItem(0, b.get()), 0);
    // The list is now b, a. Because a is already present, the position -1 is not used and its
    // existing index 1 comes back.
    EXPECT_EQ(list.InsertItem(-1, a.get()), 1);
    EXPECT_EQ(list.Count(), 2);
    // Add makes no check for presence, so the same pointer now stands in the list twice.
    list.Add(a.get());
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(ContainersTest, AStructuredObjectFreesOnlyItsDefinitionMadeChildren) {
    auto parent = TObjectBasic::Build<TTestObject>();
    auto made = TObjectBasic::BuildFromDefinition<TCountedObject>(parent.get(), ObjectDefinition("Texts"));
    auto added = TObjectBasic::BuildWithParent<TCountedObject>(parent.get());
    ASSERT_TRUE(made->CreatedFromDefinition());
    // The parent takes over the definition-made child, while the code-made one below stays with
    // its unique_ptr. Releasing that one too would leave it without an owner.
    parent->EnsureChildObjects().Add(made.release());
    parent->Children()->Add(added.get());
    parent->Children()->Add(new TCountedPlain);
    EXPECT_EQ(&parent->EnsureChildObjects(), parent->Children());
    // The two freed here are the definition-made child and the plain entry. The third count comes
    // from resetting added, which proves the parent left it alone.
    parent.reset();
    EXPECT_EQ(FreedCount(), 2);
    added.reset();
    EXPECT_EQ(FreedCount(), 3);

    FreedCount() = 0;
    auto owner = TObjectBasic::Build<TTestObject>();
    // With this switch the list frees code-made children as well, so both entries can be released
    // to it.
    owner->EnsureChildObjects().FreeAllOnDestroy();
    owner->Children()->Add(
        TObjectBasic::BuildFromDefinition<TCountedObject>(owner.get(), ObjectDefinition("Texts")).release());
    owner->Children()->Add(TObjectBasic::BuildWithParent<TCountedObject>(owner.get()).release());
    owner.reset();
    EXPECT_EQ(FreedCount(), 2);
}

TEST_F(ContainersTest, SelectionByFieldValue) {
    TListItems items(nullptr);
    const char* kinds[] = {"a", nullptr, "b", nullptr, "a"};
    for (int i = 0; i < 5; ++i) {
        auto item = TObjectBasic::Build<TTestObject>();
        item->SetName(QString::number(i));
        // Entries 1 and 3 get no Kind field at all, which is a different case from a field with
        // another value.
        if (kinds[i]) {
            item->Fields.push_back(TFieldDynamic::BuildNamed<TFieldString>(item.get(), "Kind"));
            item->Field("Kind")->SetValueStr(kinds[i]);
        }
        items.Add(item.release());
    }
    auto names = [](const TShortListItems& list) {
        QStringList result;
        for (TObject* entry : list)
            result.append(AsObjectBase(entry)->Name());
        return result;
    };
    // Inverting picks entries whose Kind differs from "a", but an entry without the field matches
    // neither way. Of 0 to 4 that leaves 2, and not 1 or 3.
    auto inverted = items.SelectByFieldNameAndValue("Kind", "a", true, nullptr);
    EXPECT_EQ(names(*inverted), QStringList{"2"});
    EXPECT_EQ(inverted->Owner(), &items);
    EXPECT_EQ(names(*items.SelectByFieldNameAndValue("Kind", "a", false, nullptr)), QStringList({"0", "4"}));
    EXPECT_EQ(names(*items.SelectByFieldNameAndValue("Kind", "A", false, nullptr)), QStringList());

    auto list = TObjectBasic::Build<TObjectListBase>();
    list->Items().Add(TObjectBasic::Build<TTestObject>().release());
    auto other = TObjectBasic::Build<TTestObject>();
    EXPECT_EQ(names(*inverted->SelectByFieldNameAndValue("Kind", "b", false, &items)), QStringList{"2"});
    // A list object as last argument is searched in place of items: its single entry has no Kind,
    // so nothing is found although items holds a "b". An object that is not a list, as in the next
    // check, is ignored and items itself is searched.
    EXPECT_EQ(items.SelectByFieldNameAndValue("Kind", "b", false, list.get())->Count(), 0);
    EXPECT_EQ(names(*items.SelectByFieldNameAndValue("Kind", "b", false, other.get())), QStringList{"2"});
    EXPECT_EQ(SelectByFieldNameAndValue(list.get(), "Kind", "b", false, &items)->Owner(), list.get());
    EXPECT_EQ(SelectByFieldNameAndValue(other.get(), "Kind", "b", false, nullptr)->Count(), 0);
}

TEST_F(ContainersTest, DefinedChildrenGoToTheControllerOrBySelection) {
    // The code-made children outlive their parent, which only removes them.
    std::vector<std::unique_ptr<TRecordingChild>> owned;
    // Declared after the vector of children, so it is destroyed before them.
    auto parent = BuildObject("Selecting");
    parent->Field("Kind")->SetValueStr("b");
    parent->Field("Name")->SetValueStr("n");
    QStringList log;
    TChildObjects& children = parent->EnsureChildObjects();
    for (const char* name : {"Claimed", "Selected", "Unselected", "Later"}) {
        owned.push_back(TObjectBasic::BuildWithParent<TRecordingChild>(parent.get()));
        owned.back()->SetName(name);
        owned.back()->Log = &log;
        children.Add(owned.back().get());
    }
    owned[2]->SetSelectorName("FieldBeatsEnum");
    // This version range keeps the child out of the read passes below, yet it is still written.
    owned[3]->SetCfgVersions(2, -1);
    auto controller = TProgrammingController::Build<TTestController>(nullptr, nullptr, 0, nullptr, nullptr);
    controller->Claimed = {owned[0].get()};
    TXMLBase document(nullptr);
    document.LoadFromText("<group/>");
    const TXmlNode element = document.DocumentElement();

    // The claimed child is handled by the controller and its own methods are not called. Of the
    // other three, one fails the selection and one the version range, so a single child logs a
    // read.
    children.ReadDefinedChildren(&document, element, FormatWith(controller.get()));
    EXPECT_EQ(controller->Log, QStringList{"read Claimed"});
    EXPECT_EQ(log, QStringList{"read Selected"});
    children.WriteDefinedChildren(&document, element, FormatWith(controller.get()));
    EXPECT_EQ(controller->Log, QStringList({"read Claimed", "write Claimed"}));
    EXPECT_EQ(log, QStringList({"read Selected", "write Selected", "write Later"}));

    log.clear();
    // With no controller to claim it, the first child reads itself like the others.
    children.ReadDefinedChildren(&document, element, FormatWith(nullptr));
    EXPECT_EQ(log, QStringList({"read Claimed", "read Selected"}));
    log.clear();
    children.ReadCreatedChildren(&document, element, FormatWith(nullptr));
    children.WriteCreatedChildren(&document, element, FormatWith(nullptr));
    EXPECT_TRUE(log.isEmpty());
    // Selection does not look at versions: "Later" counts although it was not read, and just
    // "Unselected" drops out.
    EXPECT_EQ(children.CountSelected(), 3);
}

TEST_F(ContainersTest, ModificationTagsAndNamesOverTheEntries) {
    auto first = TObjectBasic::Build<TTestObject>();
    auto second = TObjectBasic::Build<TTestObject>();
    first->SetName("A");
    second->SetName("B");
    first->AddModTag("C", false, false);
    second->AddModTag("N", false, false);
    second->AddModTag("C", false, false);
    TConfigObjects list(nullptr);
    list.Add(first.get());
    // Sits between the two tagged objects to show that the tag and name passes step over an entry
    // that has neither, while it still takes up index 1.
    list.Add(new TCountedPlain);
    list.Add(second.get());
    // Tags are merged in the order first met: C from the first object, then N from the second,
    // whose own C adds nothing.
    EXPECT_EQ(list.CollectModTags(), TStringArray({"C", "N"}));
    list.AddModTagToAll("D", false);
    EXPECT_EQ(second->ModTags(), TStringArray({"N", "C", "D"}));
    list.ClearModTags(false);
    EXPECT_TRUE(list.CollectModTags().isEmpty());
    int index = 0;
    EXPECT_EQ(list.FindByName(0, "B", index), second.get());
    EXPECT_EQ(index, 2);
    // Starting past the last entry finds nothing and sets the index to -1, so the 2 from the
    // previous search does not linger.
    EXPECT_EQ(list.FindByName(3, "B", index), nullptr);
    EXPECT_EQ(index, -1);
    // No smart pointer holds this entry, so the test deletes it; the other two are freed by
    // theirs.
    delete list.Items(1);
}

TEST_F(ContainersTest, TheSystemObjectIsAListWithoutDefinitionOrParent) {
    auto systemObject = TObjectBasic::BuildWithParent<TSystemObject>(nullptr);
    EXPECT_EQ(AsSystemObject(systemObject.get()), systemObject.get());
    EXPECT_EQ(AsSystemObject(TObjectBasic::Build<TTestObject>().get()), nullptr);
    EXPECT_EQ(systemObject->Count(), 0);
    EXPECT_FALSE(systemObject->FieldsFormRecord());
    EXPECT_NE(systemObject->ErrorList(), nullptr);
}

TEST_F(ContainersTest, ACommitSavesAndTellsTheObjectsAndTheParentListsViews) {
    auto project = TObjectBasic::Build<TTestProject>();
    auto list = TObjectBasic::BuildWithParent<TObjectListBase>(project.get());
    // Built first but added second, so that the index reported to the list's view is 1 and cannot
    // be mistaken for a default 0.
    auto* item = TObjectBasic::BuildWithParent<TTestObject>(list.get()).release();
    list->Items().Add(TObjectBasic::BuildWithParent<TTestObject>(list.get()).release());
    list->Items().Add(item);
    QStringList log;
    TRecordingView itemView("item", log);
    TRecordingView listView("list", log);
    item->RegisterView(&itemView);
    list->RegisterView(&listView);
    item->CommitChanges(false, true, nullptr);
    // The object's own view hears 1101 first, then the view of the list that holds it gets 1503
    // with the entry's index and pointer.
    EXPECT_EQ(log, QStringList({"item:1101", "list:1503"}));
    EXPECT_EQ(listView.Records.back().Index, 1);
    EXPECT_EQ(listView.Records.back().Data, item);
    EXPECT_EQ(project->Handled.size(), 1u);
    log.clear();
    // Passing the list's view as the source of the change keeps 1503 from being sent back to it.
    // The project handles nothing further either, so its count stays at 1.
    item->CommitChangesEx(true, true, &listView, false);
    EXPECT_EQ(log, QStringList{"item:1101"});
    EXPECT_EQ(project->Handled.size(), 1u);
}

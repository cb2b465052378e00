/*
 * Checks how a list of fields is built from a definition, keeps its names unique and moves values
 * between its fields and project or configuration documents. Lists come either from the definition
 * fixture or from fields added in code, and in-memory documents stand in for files. A scripted UI
 * records messages, so a test can ask for silence as well as for a certain error. Some tests add a
 * controller that claims fields or blocks writing, and the last one compares the lists built from
 * the shipped definitions with their XML.
 */
#include "ObjectModelSupport.h"

#include "objectmodel/BooleanField.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "platform/ScriptedUiServices.h"

#include "common/Raised.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A text field whose project value never reads.
class TUnreadableField : public TFieldString {
public:
    // Only reading fails; writing is inherited from the string field. The loading loop thus meets
    // an error while saving still works normally.
    void ReadXMLDBValue(TXMLBase*, const TXmlNode&) override { throw Exception("unreadable"); }
};

// An object that declares a field in code and keeps a reference to it.
class TDeclaringObject : public TObjectBase {
public:
    // Null until AddField fills it through a reference. The list sets it back to null when it
    // frees the field, so the pointer does not outlive its target.
    TFieldString* Declared = nullptr;
};

// The fields fixture, a scripted UI and in-memory documents.
class FieldListTest : public ObjectModelTest {
protected:
    // The scripted UI members are initialised before this body runs, so messages from loading the
    // definitions would be recorded too.
    FieldListTest() { Load(FixturesFolder() + QStringLiteral("/definitions/FieldLists.xml")); }

    // The field list of the object definition's "Fields", its fields reset.
    std::unique_ptr<TFieldListDynamic> ListOf(const QString& id, TObject* parent = nullptr) {
        auto list =
            TObjectBasic::BuildFromDefinition<TFieldListDynamic>(parent, ObjectDefinition(id)->Fields());
        // Brings the fields to their defined defaults, so that tests can compare whole value lists
        // without setting them first.
        list->ResetFieldsToDefaults();
        return list;
    }
    // A code field added to the list.
    template <class T = TFieldString> T* Add(TFieldListDynamic& list, const QString& name) {
        auto field = TFieldDynamic::BuildNamed<T>(&list, name);
        // The plain pointer has to be taken before AddField, which empties the unique_ptr when it
        // accepts the field. A refused field would be destroyed on return, so names given here
        // must be new to the list.
        T* added = field.get();
        EXPECT_GE(list.AddField(field), 0) << name.toStdString();
        return added;
    }
    // Goes by index, so comparing the result checks the order of the fields together with their
    // number.
    static QStringList Names(const TFieldListDynamic& list) {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names.append(list.GetField(i)->FieldName());
        return names;
    }
    static QStringList Values(const TFieldListDynamic& list) {
        QStringList values;
        for (int i = 0; i < list.Count(); ++i)
            values.append(list.GetField(i)->GetValueStr());
        return values;
    }

    TScriptedUiServices Ui;
    // Declared after Ui, because it is constructed with Ui and has to be destroyed before it.
    TUiServicesScope UiScope{Ui};
};

// A project document in memory at program version 1.5.
class TMemoryProject : public TXMLBase {
public:
    explicit TMemoryProject(const QString& text) : TXMLBase(nullptr) {
        LoadFromText(text);
        CreateAppVersion();
        // Version limits of fields are measured against this number; 1.5 lies between the limits
        // that the version test uses.
        SetAppVersion(QStringLiteral("1.5.0.0"));
    }
    TXmlNode Element(const QString& name) const { return FindChildByName(DocumentElement(), name, true, 0); }
};

} // namespace

TEST_F(FieldListTest, FieldsComeInDocumentOrderAndEverythingElseIsSkippedSilently) {
    auto list = ListOf("Ordered");
    // The names follow the document and are not sorted. Entries that make no field are left out
    // without a message, as the check of the UI requests shows.
    EXPECT_EQ(Names(*list), QStringList({"Third", "First", "Second"}));
    EXPECT_EQ(list->GetField(0)->ClassName(), "TFieldString");
    EXPECT_EQ(list->GetField(0)->Parent(), list.get());
    EXPECT_FALSE(list->FixedItems());
    EXPECT_TRUE(Ui.Requests().isEmpty());
    EXPECT_EQ(list->FieldByName("Second"), list->GetField(2));
    EXPECT_EQ(list->FindField("First"), list->GetField(1));
    // The search respects case, and an unknown name gives null without raising.
    EXPECT_EQ(list->FieldByName("second"), nullptr);
    // The hint goes in as 0 and comes back as 2, the index where the name was found.
    int hint = 0;
    EXPECT_EQ(list->FieldByNameHint("Second", hint), list->GetField(2));
    EXPECT_EQ(hint, 2);
    // Starts at 7 so that the -1 is seen to be written. Index 3 is the first one past the three
    // fields.
    int found = 7;
    EXPECT_EQ(list->GetFieldIndexed(3, found), nullptr);
    EXPECT_EQ(found, -1);
    EXPECT_EQ(list->IndexOfFieldName("Unknown"), -1);
}

TEST_F(FieldListTest, AnObjectsOwnListHasFixedItemsAndGoesBeforeTheObject) {
    auto object = TObjectBasic::Build<TTestObject>();
    ASSERT_NE(object->FieldList(), nullptr);
    EXPECT_TRUE(object->FieldList()->FixedItems());
    EXPECT_EQ(object->FieldList()->Parent(), object.get());
    // The list is an object too but has no field list of its own, so walking down from an object
    // ends here.
    EXPECT_EQ(object->FieldList()->FieldList(), nullptr);
    EXPECT_TRUE(object->FieldsFormRecord());
    EXPECT_EQ(object->FieldList()->GetCfgTag(), "tr");
    EXPECT_EQ(object->FieldList()->GetItemTag(), "val");
    EXPECT_EQ(object->FieldList()->GetCfgTableTag(), "tr");
}

TEST_F(FieldListTest, ADuplicateNameIsRefusedAndStaysWithTheCaller) {
    auto list = ListOf("Ordered");
    // The name alone decides: this is a string field, while the existing First is an integer
    // field.
    auto duplicate = TFieldDynamic::BuildNamed<TFieldString>(list.get(), "First");
    // On refusal the result is -1 and the unique_ptr keeps its field, so the caller may still use
    // or drop it. On success the list takes the field, the pointer becomes null and the result is
    // the new index.
    EXPECT_EQ(list->AddField(duplicate), -1);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(Names(*list), QStringList({"Third", "First", "Second"}));
    EXPECT_EQ(list->GetField(1)->ClassName(), "TFieldInteger");
    auto added = TFieldDynamic::BuildNamed<TFieldString>(list.get(), "Fourth");
    EXPECT_EQ(list->AddField(added), 3);
    EXPECT_EQ(added, nullptr);
}

TEST_F(FieldListTest, FreeFieldsClearsTheDeclaringReferenceFirst) {
    auto object = TObjectBasic::Build<TDeclaringObject>();
    TFieldListDynamic& list = *object->FieldList();
    auto field = TFieldDynamic::BuildNamed<TFieldString>(&list, "Declared");
    // This overload also receives the member that refers to the field, which lets FreeFields reset
    // it later.
    ASSERT_EQ(list.AddField(field, object->Declared), 0);
    ASSERT_NE(object->Declared, nullptr);
    EXPECT_EQ(object->Declared->FieldName(), "Declared");
    Add(list, "Other");
    list.FreeFields();
    EXPECT_EQ(object->Declared, nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(FieldListTest, ThreeConfigurationFieldsAreOneRowOfThreeCells) {
    auto list = TObjectBasic::Build<TFieldListDynamic>();
    for (const char* name : {"A", "B", "C"})
        Add(*list, name)->SetValueStr(QString::fromLatin1(name).toLower());
    TMemoryProject document("<group><table/></group>");
    const TXMLConfigFormat format = FormatWith(nullptr);
    // The node returned is the new row itself, not the table, so it can be read back directly.
    const TXmlNode row = list->WriteRowValues(&document, document.Element("table"), false, format);
    EXPECT_EQ(row.Xml(), "<tr><val>a</val><val>b</val><val>c</val></tr>");

    for (int i = 0; i < 3; ++i)
        list->GetField(i)->SetValueStr("");
    list->ReadRowValues(&document, row, format);
    EXPECT_EQ(Values(*list), QStringList({"a", "b", "c"}));

    // A row is taken only as a whole. Four cells for three fields change nothing, and neither do
    // three cells named v, because only val cells count. This keeps values from landing in the
    // wrong field.
    TMemoryProject four("<tr><val>1</val><val>2</val><val>3</val><val>4</val></tr>");
    list->ReadRowValues(&four, four.DocumentElement(), format);
    EXPECT_EQ(Values(*list), QStringList({"a", "b", "c"}));
    TMemoryProject renamed("<tr><v>1</v><v>2</v><v>3</v></tr>");
    list->ReadRowValues(&renamed, renamed.DocumentElement(), format);
    EXPECT_EQ(Values(*list), QStringList({"a", "b", "c"}));
}

TEST_F(FieldListTest, AClaimedFieldsCellIsTheControllers) {
    auto list = TObjectBasic::Build<TFieldListDynamic>();
    for (const char* name : {"A", "B", "C"})
        Add(*list, name)->SetValueStr("v");
    auto controller = TProgrammingController::Build<TTestController>(nullptr, nullptr, 0, nullptr, nullptr);
    // B belongs to the controller, so the list asks it for that cell. The test controller only
    // logs the request, which leaves two cells in the row, those of A and C.
    controller->Claimed = {list->GetField(1)};
    TMemoryProject document("<table/>");
    const TXmlNode row =
        list->WriteRowValues(&document, document.DocumentElement(), false, FormatWith(controller.get()));
    EXPECT_EQ(row.Xml(), "<tr><val>v</val><val>v</val></tr>");
    EXPECT_EQ(controller->Log, QStringList{"cell B"});
}

TEST_F(FieldListTest, ProjectLoopsResetAFailingFieldAloneAndDropFieldsOutsideTheVersion) {
    TMemoryProject document("<Obj><Good>g</Good><Bad>b</Bad><Old>o</Old><Late>l</Late></Obj>");
    auto list = TObjectBasic::Build<TFieldListDynamic>();
    // LoadFromProject and SaveToProject take no node, so the list has to be attached to one before
    // they are called.
    list->AttachXML(&document, document.DocumentElement());
    TFieldString* good = Add(*list, "Good");
    auto bad = TFieldDynamic::BuildNamed<TUnreadableField>(list.get(), "Bad");
    TUnreadableField* unreadable = bad.get();
    ASSERT_EQ(list->AddField(bad), 1);
    TFieldString* old = Add(*list, "Old");
    TFieldString* late = Add(*list, "Late");
    for (TFieldDynamic* field : {static_cast<TFieldDynamic*>(good), static_cast<TFieldDynamic*>(unreadable),
                                 static_cast<TFieldDynamic*>(old), static_cast<TFieldDynamic*>(late)}) {
        field->SetXMLDBTag(field->FieldName());
        field->SetInCfg(false);
        // A marker value: after loading it shows which fields the loop did not touch.
        field->SetValueStr("before");
    }
    // At version 1.5 Old has run out, since its limit is 1.4, and Late begins only at 2.0. Its
    // empty upper limit leaves the end open.
    old->SetDBVersions("1.0", "1.4");
    late->SetDBVersions("2.0", "");

    // Has to exist before loading, because it collects the texts that fields refuse during the
    // load.
    TRefusedStoredValues refused;
    list->LoadFromProject(false);
    // The failing field falls back to its empty default and the others go on. Old and Late keep
    // "before", so their elements were not read.
    EXPECT_EQ(Values(*list), QStringList({"g", "", "before", "before"}));
    ASSERT_EQ(refused.Values().size(), 1);
    EXPECT_EQ(refused.Values().first().Field, "Bad");
    EXPECT_EQ(refused.Values().first().StoredText, "b");

    // The refused text stays in the file until the field's value changes.
    list->SaveToProject(false, false);
    // Saving removes the elements of fields outside the version. Bad keeps its "b" although the
    // field is empty now, so a text that could not be read is not lost by a plain save.
    EXPECT_EQ(document.DocumentElement().Xml(), "<Obj><Good>g</Good><Bad>b</Bad></Obj>");
    unreadable->SetValueStr("new");
    list->SaveToProject(false, false);
    EXPECT_EQ(document.DocumentElement().Xml(), "<Obj><Good>g</Good><Bad>new</Bad></Obj>");
    EXPECT_TRUE(Ui.Requests().isEmpty());

    // Marking modified saves the document.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("project.xml"));
    // The document gets a file name only now; until here, saving changed nothing but the tree in
    // memory. Without the modified flag there is still no file afterwards.
    document.SetFileName(file);
    list->SaveToProject(false, false);
    EXPECT_FALSE(QFile::exists(file));
    good->SetValueStr("saved");
    list->SaveToProject(false, true);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("<Good>saved</Good>"));
}

TEST_F(FieldListTest, AnItemThatIsNoFieldShowsItsIndex) {
    struct TCase {
        const char* Text;
        std::function<void(TFieldListDynamic&, TXMLBase&, const TXmlNode&)> Act;
    };
    const TXMLConfigFormat format = FormatWith(nullptr);
    // Each entry drives one loop of the list together with the message that loop shows. Writing
    // the content and writing a row share the same text.
    const TCase cases[] = {
        {"Error loading database field 1",
         [](TFieldListDynamic& l, TXMLBase& d, const TXmlNode& n) { l.ReadFromProjectNode(&d, n, false); }},
        {"Error saving database field 1",
         [](TFieldListDynamic& l, TXMLBase& d, const TXmlNode& n) {
             l.WriteToProjectNode(&d, n, false, false);
         }},
        {"Error loading configuration field 1",
         [&](TFieldListDynamic& l, TXMLBase& d, const TXmlNode& n) {
             l.ReadCfgContent(&d, n, false, format);
         }},
        {"Error saving configuration field 1",
         [&](TFieldListDynamic& l, TXMLBase& d, const TXmlNode& n) {
             l.WriteCfgContent(&d, n, false, format);
         }},
        {"Error saving configuration field 1",
         [&](TFieldListDynamic& l, TXMLBase& d, const TXmlNode& n) {
             l.WriteRowValues(&d, n, false, format);
         }},
        {"Error loading Default field 1",
         [](TFieldListDynamic& l, TXMLBase& d, const TXmlNode& n) { l.InitFromDBData(&d, n); }},
        {"Error loading configuration defaults 1",
         [&](TFieldListDynamic& l, TXMLBase& d, const TXmlNode& n) { l.InitFromCfgData(&d, n, format); }},
    };
    for (const TCase& c : cases) {
        // A new document for each case, since the saving loops change it.
        TMemoryProject document("<Obj/>");
        auto list = TObjectBasic::Build<TFieldListDynamic>();
        Add(*list, "A");
        // Put straight into the items, because AddField takes only fields; release hands the
        // object over to the list. It stands between A and B, so its index is 1.
        list->Items().Add(TObjectBasic::BuildWithParent<TTestObject>(list.get()).release());
        Add(*list, "B");
        Ui.Clear();
        c.Act(*list, document, document.DocumentElement());
        // Exactly one message is expected, which shows that the loop passes A and B without
        // complaint and does not stop the program at the foreign item.
        EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList{c.Text}) << c.Text;
    }
}

TEST_F(FieldListTest, ConfigurationLoopsFollowTheControllersDecisions) {
    auto parent = BuildObject("Selecting");
    parent->Field("Kind")->SetValueStr("b");
    parent->Field("Name")->SetValueStr("n");
    const QString original = "<group name=\"D8Config\"><item name=\"Kept\"><val>old</val></item>"
                             "<item name=\"Dropped\"><val>old</val></item></group>";
    TMemoryProject document(original);
    auto list = TObjectBasic::BuildWithParent<TFieldListDynamic>(parent.get());
    for (const char* name : {"Kept", "Dropped", "Claimed"}) {
        TFieldString* field = Add(*list, name);
        // Each field looks for an item element whose name attribute equals its own name, so
        // several fields can share one parent node.
        field->SetCfgItem("item", "name", name);
        field->SetValueStr("new");
    }
    list->FieldByName("Dropped")->SetSelectorName("KindA");
    // The parent's Kind is b, which does not fit the selector. The expectations below make sense
    // only if the field is really not selected.
    ASSERT_FALSE(list->FieldByName("Dropped")->IsSelected());
    auto controller = TProgrammingController::Build<TTestController>(nullptr, nullptr, 0, nullptr, nullptr);
    controller->Claimed = {list->FieldByName("Claimed")};
    const TXMLConfigFormat format = FormatWith(controller.get());

    // With a mismatch the list writes nothing at all: the saved bytes stay equal and the
    // controller is not asked about its claimed field either.
    controller->SetMismatch(true);
    const QByteArray before = document.SaveToBytes();
    list->WriteCfgContent(&document, document.DocumentElement(), false, format);
    EXPECT_EQ(document.SaveToBytes(), before);
    EXPECT_TRUE(controller->Log.isEmpty());

    controller->SetMismatch(false);
    list->WriteCfgContent(&document, document.DocumentElement(), false, format);
    // All three outcomes in one pass: Kept gets its new value, the item of the unselected Dropped
    // is removed, and Claimed is handed to the controller, which adds nothing here.
    EXPECT_EQ(document.DocumentElement().Xml(),
              "<group name=\"D8Config\"><item name=\"Kept\"><val>new</val></item></group>");
    EXPECT_EQ(controller->Log, QStringList{"write Claimed"});

    controller->Log.clear();
    // Emptied so that the "new" checked below has to come from the document.
    list->FieldByName("Kept")->SetValueStr("");
    list->ReadCfgContent(&document, document.DocumentElement(), false, format);
    EXPECT_EQ(list->FieldByName("Kept")->GetValueStr(), "new");
    EXPECT_EQ(controller->Log, QStringList{"read Claimed"});
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

TEST_F(FieldListTest, WithoutControllerAnUnselectedFieldLosesItsItem) {
    auto parent = BuildObject("Selecting");
    parent->Field("Kind")->SetValueStr("b");
    parent->Field("Name")->SetValueStr("n");
    TMemoryProject document(
        "<group><item name=\"A\"><val>old</val></item><item name=\"B\"><val>old</val></item></group>");
    auto list = TObjectBasic::BuildWithParent<TFieldListDynamic>(parent.get());
    for (const char* name : {"A", "B"}) {
        TFieldString* field = Add(*list, name);
        field->SetCfgItem("item", "name", name);
        field->SetValueStr("new");
    }
    list->FieldByName("A")->SetSelectorName("KindA");
    // The item of an unselected field goes away without a controller too; that decision rests on
    // the field's selector.
    list->WriteCfgContent(&document, document.DocumentElement(), false, FormatWith(nullptr));
    EXPECT_EQ(document.DocumentElement().Xml(), "<group><item name=\"B\"><val>new</val></item></group>");
}

TEST_F(FieldListTest, InitialProjectDataTakesTheChildNamedByTheFieldsTag) {
    auto list = ListOf("Initial");
    // Values are found by tag wherever they stand: name and Count are elements, while flag is an
    // attribute. The loose text is passed over, and Untagged keeps its value because the field has
    // no tag, even though an element with its name exists.
    TMemoryProject row("<tr flag=\"1\">top<name>N1</name><Count>3</Count><Untagged>no</Untagged></tr>");
    list->InitFromDBData(&row, row.DocumentElement());
    EXPECT_EQ(Values(*list), QStringList({"N1", "3", "1", "kept"}));

    auto partial = ListOf("Initial");
    TMemoryProject other("<tr><Count>x</Count></tr>");
    // The 9 shows what a bad text does: "x" is no integer, so Count returns to its default 5 and
    // does not keep the earlier value.
    partial->FieldByName("Count")->SetValueStr("9");
    partial->InitFromDBData(&other, other.DocumentElement());
    EXPECT_EQ(Values(*partial), QStringList({"", "5", "0", "kept"}));
}

TEST_F(FieldListTest, InitialConfigurationCellsRunOutBeforeTheFields) {
    auto list = ListOf("Initial");
    // Cells are matched by position among the val elements, so the other element is skipped and 8
    // goes to the second field. No cell is left for Flag, which stays at 0.
    TMemoryProject row("<tr><val>N2</val><other>7</other><val>8</val></tr>");
    list->InitFromCfgData(&row, row.DocumentElement(), FormatWith(nullptr));
    EXPECT_EQ(Values(*list), QStringList({"N2", "8", "0", "kept"}));
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

TEST_F(FieldListTest, ResetsAndCountsFollowTheFormat) {
    auto list = ListOf("Initial");
    list->FieldByName("Count")->SetValueStr("9");
    list->FieldByName("Untagged")->SetValueStr("changed");
    // Resets only the fields that take part in the configuration: Count returns to 5, but Untagged
    // keeps "changed" until the full reset.
    EXPECT_TRUE(list->ResetCfgFieldsToDefaults());
    EXPECT_EQ(Values(*list), QStringList({"", "5", "0", "changed"}));
    EXPECT_TRUE(list->ResetFieldsToDefaults());
    // Nothing is left to change after the first full reset, so the second returns false.
    EXPECT_FALSE(list->ResetFieldsToDefaults());
    EXPECT_EQ(list->CountCfgFields(FormatWith(nullptr)), 3);
    // The limits take Flag out of the format used here, so the count drops from 3 to 2 although
    // the list still has the field.
    list->FieldByName("Flag")->SetCfgVersions(2, -1);
    EXPECT_EQ(list->CountCfgFields(FormatWith(nullptr)), 2);
}

TEST_F(ObjectModelTest, EveryShippedFieldsDefinitionBuildsItsRegisteredKindsInOrder) {
    Load(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
    int lists = 0;
    const std::vector<TXmlNode> nodes =
        FDefinitions.DocumentElement().SelectNodes(QStringLiteral("//Fields"));
    for (const TXmlNode& fields : nodes) {
        QStringList steps;
        // Builds the path from the inside out by putting each ancestor in front. The document
        // element is left out, since paths start below it, and an ID predicate tells siblings of
        // the same name apart.
        for (TXmlNode node = fields.ParentNode(); node && node != FDefinitions.DocumentElement();
             node = node.ParentNode()) {
            const QString id = node.AttributeValue(QStringLiteral("ID"));
            steps.prepend(id.isEmpty() ? node.NodeName() : node.NodeName() + "[@ID=\"" + id + "\"]");
        }
        const TXMLReferenceBaseObject* definition = Definition(steps.join(QLatin1Char('/')));
        ASSERT_NE(definition, nullptr) << steps.join('/').toStdString();
        if (!definition->Fields())
            continue;
        QStringList expected;
        // The expectation is worked out from the definition alone: Item elements whose type name
        // has a registered field class, in document order.
        for (TXMLReferenceObject* item : definition->Fields()->GetItems())
            if (item->ElementName() == "Item" && FindFieldClass(item->TypeName()))
                expected.append(item->ID());
        // The list refuses a second field of the same name, so only the first occurrence of an ID
        // is expected.
        expected.removeDuplicates();
        auto list = TObjectBasic::BuildFromDefinition<TFieldListDynamic>(nullptr, definition->Fields());
        QStringList built;
        for (int i = 0; i < list->Count(); ++i)
            built.append(list->GetField(i)->FieldName());
        EXPECT_EQ(built, expected) << steps.join('/').toStdString();
        ++lists;
    }
    // A definition without fields is skipped above but not counted, so this comparison would still
    // reveal it. The check for an empty node list keeps the test from passing without having
    // looked at anything.
    EXPECT_EQ(lists, int(nodes.size()));
    EXPECT_FALSE(nodes.empty());
}

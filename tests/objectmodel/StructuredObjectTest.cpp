/*
 * Tests object trees that are built from definitions: their children and fields, path lookup,
 * value changes with their notifications, and storage in the project file and in the module
 * configuration file. The fixture loads an application document, and its Build turns one
 * definition into a tree of objects. The tests then change that tree through its fields, attach it
 * to an in-memory document or write it there, and compare the saved text or the logged
 * notifications. Project documents are bound to the objects, so later edits reach them without
 * another save, while module documents are written and read by explicit calls. A last test does
 * the same with the shipped definitions.
 */
#include "ObjectModelSupport.h"

#include "definitions/XMLApp.h"
#include "foundation/Exceptions.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "platform/ScriptedUiServices.h"

#include "common/Printers.h"
#include "common/Raised.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <map>
#include <string>

namespace {

// A group class that the definitions name by "Type".
class TCustomGroup : public TObjectBase {
    T_DECLARE_CLASS(TCustomGroup)
};
T_DEFINE_OBJECT_CLASS(TCustomGroup, TObjectBase)

// A text field that remembers the type of the last Variant it was given.
class TRecordingField : public TFieldString {
    T_DECLARE_CLASS(TRecordingField)
public:
    void SetAsVariant(const Variant& value) override {
        // The type is noted before the base class sees the value, so Received shows what the
        // caller passed and not what the text field made of it.
        Received.append(value.VarType());
        TFieldString::SetAsVariant(value);
    }
    QList<TVarType> Received;
};
T_DEFINE_OBJECT_CLASS(TRecordingField, TFieldString)

// A project document in memory, saved as UTF-16 at program version 1.5.
class TProjectDocument : public TXMLBase {
public:
    explicit TProjectDocument(const char* text = "<Tessora><DB><E/></DB></Tessora>") : TXMLBase(nullptr) {
        LoadFromText(QString::fromUtf8(text));
        SetEncoding(TXmlEncoding::Utf16);
        CreateAppVersion();
        SetAppVersion(QStringLiteral("1.5.0.0"));
    }
    // Takes the first child twice, so the text needs two levels below the root: in the default
    // text this goes from Tessora over DB to E.
    TXmlNode E() const { return DocumentElement().FirstChild().FirstChild(); }
    // The whole file as saved.
    QByteArray Bytes() const { return SaveToBytes(); }
};

// The saved UTF-16 bytes of a text: byte order mark, then each code unit little-endian.
QByteArray Utf16Bytes(const QString& text) {
    // For the text A (U+0041) the result is FF FE 41 00. A character outside the basic plane is
    // two QChars and so takes four bytes.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The saved text of a UTF-16 file.
QString Utf16Text(const QByteArray& bytes) {
    // Skips the two bytes of the byte order mark and halves the rest to get code units, so the
    // input must hold at least the mark: 6 bytes give 2 units.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

// A module configuration document in memory: UTF-8, two-space indent.
class TConfigDocument : public TXMLBase {
public:
    explicit TConfigDocument(const char* text = "<config/>") : TXMLBase(nullptr) {
        // The indent stays at its default, unlike in TModuleDocument, and Saved keeps the
        // declaration, so expected texts must contain both.
        LoadFromText(QString::fromUtf8(text));
    }
    TXmlNode Root() const { return DocumentElement(); }
    std::string Saved() const { return SaveToBytes().toStdString(); }
};

class StructuredObjectTest : public ObjectModelTest {
protected:
    // The classes are registered before any object is built, so that a definition can name them;
    // Station's child Custom then comes out as a TCustomGroup.
    StructuredObjectTest() {
        RegisterObjectClass(TCustomGroup::ClassRef());
        RegisterObjectClass(TFieldString::ClassRef());
        LoadApp(FixturesFolder() + QStringLiteral("/definitions/StructuredObjects.xml"));
    }
    void LoadApp(const QString& path) {
        // Assigning the new app destroys the previous one together with its definitions, so call
        // this before building objects and not while objects built from the old app are in use.
        FApp = std::make_unique<TXMLApp>(nullptr);
        FApp->LoadFromFile(path);
        // Comes after loading, since the reference manager is what Definitions() in Build gives
        // access to.
        FApp->CreateReferenceManager();
    }
    std::unique_ptr<TObjectBase> Build(const QString& path, TObject* parent = nullptr) {
        auto* definition = FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(path, true);
        EXPECT_NE(definition, nullptr) << path.toStdString();
        // The app is passed as well as the definition because child objects are built only with
        // it; the definition alone gives just the fields.
        return TObjectBasic::BuildFromDefinition<TObjectBase>(parent, definition, FApp.get(), FApp.get());
    }
    std::unique_ptr<TObjectBase> Station() { return Build(QStringLiteral("Object[@ID=\"Station\"]")); }
    // The result belongs to the tree. It is null when the path leads nowhere and also when it ends
    // at a field.
    static TObjectBase* Child(TObjectBase* object, const char* path) {
        return object->FindObjectBase(QString::fromUtf8(path));
    }
    static TFieldDynamic* Field(TObjectBase* object, const char* path) {
        return object->FindField(QString::fromUtf8(path));
    }

    // Built objects point back to their definitions, so the app must outlive them. Objects held by
    // a test body or by a derived fixture are destroyed before this member.
    std::unique_ptr<TXMLApp> FApp;
};

QStringList ChildNames(const TObjectBase& object) {
    QStringList names;
    // Children() is null for an object that was built without children, so call this only for
    // objects that have some. The cast relies on each child being a TObjectBase.
    for (TObject* child : *object.Children())
        names.append(static_cast<TObjectBase*>(child)->Name() + ":" + child->ClassName());
    return names;
}

// ---- building ----

TEST_F(StructuredObjectTest, DefinitionsGiveFieldsAndChildObjects) {
    auto station = Station();
    EXPECT_EQ(ChildNames(*station),
              QStringList({"Radio:TObjectBase", "Extra:TObjectBase", "Optional:TObjectBase",
                           "Points:TObjectListBase", "Rows:TObjectListBase", "Custom:TCustomGroup",
                           "Foreign:TObjectBase"}));
    EXPECT_EQ(GetFieldNames(station->FieldList()->AutoSequentialIDFields()), QStringList());
    EXPECT_EQ(station->FieldList()->Count(), 5);
    // Fields keep a fixed order: Mode is at index 0 and Speed, with its default of 10, at index 1.
    EXPECT_EQ(station->FieldList()->GetField(1)->GetValueStr(), "10");
    EXPECT_FALSE(station->FieldsFormRecord());
    TObjectBase* radio = Child(station.get(), "Radio");
    EXPECT_EQ(radio->BaseObjectDefinition()->ID(), "Radio");
    EXPECT_EQ(ChildNames(*radio), QStringList({"Speed:TObjectBase"}));
    // The two lists get their maximum from their own definitions, 8 for Points and 4 for Rows.
    EXPECT_EQ(AsObjectListBase(Child(station.get(), "Points"))->MaxCount(), 8);
    EXPECT_EQ(AsObjectListBase(Child(station.get(), "Rows"))->MaxCount(), 4);
    EXPECT_TRUE(radio->CreatedFromDefinition());
    EXPECT_EQ(radio->GetRoot(), station.get());
    const QString debugText = radio->GetDebugText();
    // A pattern is used because the eight hex digits at the front aren't a fixed value; the class,
    // the name and the empty last part are.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}, TObjectBase, Radio, $").match(debugText).hasMatch())
        << debugText.toStdString();

    // Without object definitions nothing but the fields is built.
    auto bare = TObjectBasic::BuildFromDefinition<TObjectBase>(
        nullptr,
        FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>("Object[@ID=\"Station\"]", true));
    // The child list is absent here, not merely empty.
    EXPECT_EQ(bare->Children(), nullptr);
    EXPECT_EQ(bare->FieldList()->Count(), 5);
}

// ---- paths ----

TEST_F(StructuredObjectTest, PathTable) {
    auto station = Station();
    // Only this tree gets a type key; the second station stays without one, so a path that starts
    // with !Unit has nothing to find there.
    station->SetTypeKey("Unit");
    auto outside = Station();
    TObjectBase* radio = Child(station.get(), "Radio");
    // Speed names two things: a field of the station and a child group of Radio. The rows use this
    // to show which of them wins at each level.
    TObjectBase* speedGroup = Child(radio, "Speed");
    TObjectBasic* speedField = station->FieldList()->FieldByName("Speed");
    TObjectBasic* x = speedGroup->FieldList()->FieldByName("X");
    struct Row {
        const char* name;
        TObjectBase* start;
        const char* path;
        TObjectBasic* object;
        TObjectBasic* field;
        TObjectBase* objectBase;
    };
    // Each row gives the start, the path and what FindObject, FindField and FindObjectBase must
    // return. Children are tried before fields, and a field may stand only at the end: from Radio
    // the path Speed/X passes through the group to X, but from the station Speed is a field, so
    // the same path finds nothing. The search for a type key begins above the start object, which
    // is why !Unit/Radio fails when asked of the unit itself.
    const Row rows[] = {
        {"empty", station.get(), "", station.get(), nullptr, station.get()},
        {"root", speedGroup, "/", station.get(), nullptr, station.get()},
        {"root's field", speedGroup, "/Speed", speedField, speedField, nullptr},
        {"parent", radio, "..", station.get(), nullptr, station.get()},
        {"parent of the root", station.get(), "..", nullptr, nullptr, nullptr},
        {"a field when no child has the name", station.get(), "Speed", speedField, speedField, nullptr},
        {"the child before the field", radio, "Speed", speedGroup, nullptr, speedGroup},
        {"never a field in the middle", station.get(), "Speed/X", nullptr, nullptr, nullptr},
        {"through the child", radio, "Speed/X", x, x, nullptr},
        {"trailing slash", radio, "Speed/X/", x, x, nullptr},
        {"trailing slash of an object", station.get(), "Radio/", radio, nullptr, radio},
        {"last component names a field", station.get(), "Radio/Speed", speedGroup, nullptr, speedGroup},
        {"up and over", speedGroup, "../../Mode", station->FieldList()->FieldByName("Mode"),
         station->FieldList()->FieldByName("Mode"), nullptr},
        {"type key inside the unit", speedGroup, "!Unit/Radio", radio, nullptr, radio},
        {"type key from the unit itself", station.get(), "!Unit/Radio", nullptr, nullptr, nullptr},
        {"type key outside any unit", Child(outside.get(), "Radio"), "!Unit/Radio", nullptr, nullptr,
         nullptr},
        {"names are case-sensitive", station.get(), "radio", nullptr, nullptr, nullptr},
        {"missing first component", station.get(), "Nothing/Speed", nullptr, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.start->FindObject(row.path), row.object);
        // The cast up to TObjectBasic lets the result be compared with the expected pointer; null
        // stays null.
        EXPECT_EQ(static_cast<TObjectBasic*>(row.start->FindField(row.path)), row.field);
        EXPECT_EQ(row.start->FindObjectBase(row.path), row.objectBase);
    }
    // An empty path means the start object itself, and that isn't a field.
    EXPECT_EQ(station->FindField(""), nullptr);
    EXPECT_EQ(TObjectBase::FindObjectBaseOf(station.get(), "Radio/Speed"), speedGroup);
    // A field as the starting point gives null, since only a TObjectBase has children to search.
    EXPECT_EQ(TObjectBase::FindObjectBaseOf(x, "Radio"), nullptr);
    // The child list matches the first component against its own members, so the path reads the
    // same as from the station.
    EXPECT_EQ(station->Children()->FindByPath("Radio/Speed"), speedGroup);
    EXPECT_EQ(station->Children()->FindByPath("Nothing/Speed"), nullptr);
}

// ---- values ----

class ValuesTest : public StructuredObjectTest {
protected:
    ValuesTest() {
        // The list stands above the station so that the tests can see which notifications travel
        // up from an object to its list.
        List = TObjectBasic::BuildWithParent<TObjectListBase>(nullptr);
        auto station = Build(QStringLiteral("Object[@ID=\"Station\"]"), List.get());
        // The plain pointer is kept before release() gives the object away, because the unique
        // pointer is null from then on.
        Object = station.get();
        List->Items().Add(station.release());
        // The list's view must stay the first one registered here, because
        // ChangedValuesTellEachField reads it as Views[0].
        Watch(List.get(), "list");
        Watch(Object, "station");
        Watch(Field(Object, "Mode"), "Mode");
        Watch(Field(Object, "Speed"), "Speed");
    }
    void Watch(TObjectBasic* object, const char* name) {
        // RegisterView gets only a plain pointer, so Views keeps the view alive for as long as the
        // object may call it.
        Views.push_back(std::make_unique<TRecordingView>(QString::fromUtf8(name), Log));
        object->RegisterView(Views.back().get());
    }

    // Members are destroyed in reverse order: List with the station goes first, then the views
    // registered with them, then this log, to which the views hold a reference. Keep the
    // declarations in this order.
    QStringList Log;
    std::vector<std::unique_ptr<TRecordingView>> Views;
    std::unique_ptr<TObjectListBase> List;
    TObjectBase* Object = nullptr;
};

TEST_F(ValuesTest, RefusedEntriesRaiseOneErrorAndChangeNothing) {
    TFieldValueArray values;
    AddFieldValue(values, "Unknown", "x", {});
    // This entry is valid on its own and is there to show that it isn't applied when its
    // neighbours are refused.
    AddFieldValue(values, "Mode", "half", {});
    AddFieldValue(values, "Label", "toolong", {});
    // Both refusals arrive in one exception, joined by a line break. Mode is still full and
    // nothing was logged, so the check of all entries comes before the first change.
    EXPECT_EQ(RaisedText([&] { Object->SetFieldValues(nullptr, values); }),
              "EDataBase: 'Unknown' Error: Field not found\r\n'Label' Error: Label: Maximum length is 4");
    EXPECT_EQ(Field(Object, "Mode")->GetValueStr(), "full");
    EXPECT_EQ(Log, QStringList());

    TFieldValueList byPath;
    byPath.AddValue("Radio/Nothing", 1);
    byPath.AddValue("Radio/Channel", 17);
    // Again a valid entry between refused ones: Channel allows 1 to 16 and refuses 17, and X has
    // to stay at 0 although 4 would be accepted.
    byPath.AddValue("Radio/Speed/X", 4);
    EXPECT_EQ(RaisedText([&] { Object->SetFieldValuesByPath(nullptr, byPath); }),
              "EDataBase:  Error: 'Radio/Nothing' Field not found\r\n Error: 'Radio/Channel' "
              "Out side valid range (1 .. 16)");
    EXPECT_EQ(Field(Object, "Radio/Speed/X")->GetValueStr(), "0");
    EXPECT_EQ(Log, QStringList());
}

TEST_F(ValuesTest, EqualValuesTellOnlyTheObjectAndItsList) {
    TFieldValueArray values;
    // Both values equal the current ones, full and 10, so no 1100 record is sent and the watched
    // fields hear nothing.
    AddFieldValue(values, "Mode", "full", {});
    AddFieldValue(values, "Speed", 10, {});
    Object->SetFieldValues(nullptr, values);
    EXPECT_EQ(Log, QStringList({"station:1101", "list:1503"}));
}

TEST_F(ValuesTest, ChangedValuesTellEachField) {
    TFieldValueArray values;
    AddFieldValue(values, "Mode", "half", {});
    AddFieldValue(values, "Speed", 20, {});
    Object->SetFieldValues(nullptr, values);
    // Each of the two changed fields first sends 1100 to the station and on to the list. Then the
    // whole change is told once, with 1101 to the station and 1503 to the list, and last each
    // field tells its own views.
    EXPECT_EQ(Log, QStringList({"station:1100", "list:1100", "station:1100", "list:1100", "station:1101",
                                "list:1503", "Mode:1101", "Speed:1101"}));
    EXPECT_EQ(Field(Object, "Speed")->GetValueStr(), "20");
    // The list's last record names the list as sender and carries the station as data, with its
    // position in the list, 0, as index.
    const TViewNotification& listRecord = Views[0]->Records.back();
    EXPECT_EQ(listRecord.Obj, List.get());
    EXPECT_EQ(listRecord.Data, Object);
    EXPECT_EQ(listRecord.Index, 0);
}

TEST_F(ValuesTest, VariantSelectorsAreToldAfterTheCommit) {
    // Switch isn't watched by the fixture, and without its own view the place of its records in
    // the sequence would not show.
    Watch(Field(Object, "Switch"), "Switch");
    TFieldValueArray values;
    AddFieldValue(values, "Switch", "b", {});
    Object->SetFieldValues(nullptr, values);
    // The 1108 records follow the 1101 and 1503 of the finished change, so a view that reacts to
    // them already finds the new value. They go from the field up to the station and the list,
    // ahead of the field's own 1101.
    EXPECT_EQ(Log, QStringList({"station:1100", "list:1100", "station:1101", "list:1503", "Switch:1108",
                                "station:1108", "list:1108", "Switch:1101"}));
}

// Fails every change notification it sends.
class TFailingObject : public TObjectBase {
    T_DECLARE_CLASS(TFailingObject)
public:
    void NotifyChange(TObject*, std::int32_t code, TObject*, bool) override {
        // The code is stored before the exception is thrown, so the list also counts the calls
        // that fail.
        Codes.append(code);
        throw Exception("view failed");
    }
    QList<std::int32_t> Codes;
};
T_DEFINE_OBJECT_CLASS(TFailingObject, TObjectBase)

TEST_F(StructuredObjectTest, VariantSelectorFailuresAreShownAndTheLoopGoesOn) {
    auto object = TObjectBasic::BuildFromDefinition<TFailingObject>(
        nullptr,
        FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>("Object[@ID=\"Station\"]", true),
        FApp.get(), FApp.get());
    TScriptedUiServices ui;
    // While the scope lives, messages go to the scripted services, where they can be read back by
    // type.
    TUiServicesScope scope(ui);
    object->NotifyVariantSelectors(true);
    // Two codes and two messages show that the first exception was caught and shown inside the
    // loop, and that the second selector still had its turn.
    EXPECT_EQ(object->Codes, QList<std::int32_t>({1108, 1108}));
    EXPECT_EQ(ui.Texts(TMsgDlgType::Error), QStringList({"view failed", "view failed"}));
}

TEST_F(ValuesTest, IDReferencesReachTheFieldUnassigned) {
    auto own = TFieldDynamic::BuildNamed<TRecordingField>(Object->FieldList(), "Ref");
    // Taken before the field is handed to the list, so the test can still reach it whatever
    // becomes of own.
    TRecordingField* field = own.get();
    ASSERT_GE(Object->FieldList()->AddField(own), 0);
    TFieldValueList values;
    // The two entries use the same field name on purpose: both are delivered, in order. A
    // reference arrives as an unassigned value (varEmpty), which the field can tell from an
    // explicit null (varNull).
    values.AddIDReference("Ref", "ID7");
    values.AddValue("Ref", Variant::Null());
    Object->SetFieldValuesByPath(nullptr, values);
    EXPECT_EQ(field->Received, QList<TVarType>({varEmpty, varNull}));
}

TEST(FieldValueRecords, ListsAndArrays) {
    TFieldValueArray first;
    TFieldValueArray second;
    AddFieldValue(second, "A", 1, "one");
    // Appending an empty array changes nothing.
    AppendFieldValueArray(first, {});
    EXPECT_TRUE(first.isEmpty());
    AppendFieldValueArray(first, second);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].IDReference, "one");
    // The entries were copied, so changing the source afterwards leaves the first array at 1.
    second[0].Value = 2;
    EXPECT_EQ(first[0].Value, Variant(1));

    TFieldValueList list;
    list.AddValue("one", 1);
    auto other = std::make_unique<TFieldValueList>();
    for (const char* name : {"two", "three", "four"})
        other->AddValue(name, name);
    // The entries go to the end in their order, and the emptied source is destroyed: the caller's
    // pointer is null afterwards.
    list.TakeOver(other);
    EXPECT_EQ(other, nullptr);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names.append(list.GetItem(i)->FieldID);
    EXPECT_EQ(names, QStringList({"one", "two", "three", "four"}));
    // The pointer is null by now, and taking over from null adds nothing.
    list.TakeOver(other);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.AddIDReference("five", "5")->Value.VarType(), varEmpty);
    // After the fifth entry the valid indices are 0 to 4, so 5 is the first one refused.
    EXPECT_THROW(list.GetItem(5), EListError);
}

TEST_F(StructuredObjectTest, OverrideResetsMakeRefusedValuesFollowTheOtherObject) {
    auto station = Station();
    auto follower = Build(QStringLiteral("Object[@ID=\"Follower\"]"));
    EXPECT_EQ(GetFieldNames(follower->AllOverrideFields()), QStringList({"Band", "Loose"}));
    // With 5 the follower's Band needs no reset against this station, so the returned list is
    // empty but not null.
    Field(follower.get(), "Band")->SetValueStr("5");
    EXPECT_EQ(follower->CollectOverrideResets(station.get())->Count(), 0);

    Field(follower.get(), "Band")->SetValueStr("20");
    auto resets = follower->CollectOverrideResets(station.get());
    // Both entries belong to Band, which can't keep 20. Loose is an override field as well but
    // adds no entry.
    ASSERT_EQ(resets->Count(), 2);
    // The order matters to the caller: the override switch is turned off first, then Band itself
    // gets its value, and applying the list as it stands leaves Band at 1.
    EXPECT_EQ(resets->GetItem(0)->FieldID, "OverrideBand");
    EXPECT_EQ(resets->GetItem(0)->Value, Variant("0"));
    EXPECT_EQ(resets->GetItem(1)->FieldID, "Band");
    follower->SetFieldValuesByPath(nullptr, *resets);
    EXPECT_EQ(Field(follower.get(), "Band")->GetValueStr(), "1");
    EXPECT_EQ(Field(follower.get(), "OverrideBand")->GetValueStr(), "0");
}

// ---- project file ----

TEST_F(StructuredObjectTest, AttachingFindsOrCreatesEachElement) {
    auto station = Station();
    TObjectBase* radio = Child(station.get(), "Radio");
    TProjectDocument document;
    // AttachChildXML looks below the given element and creates what is missing, here both the
    // Config level and Radio in it. AttachXML further down binds the object to the given element
    // itself.
    radio->AttachChildXML(&document, document.E());
    EXPECT_EQ(radio->XMLNode().ParentNode().NodeName(), "Config");
    EXPECT_EQ(radio->XMLNode().ParentNode().ParentNode(), document.E());
    EXPECT_EQ(radio->XMLNode().NodeName(), "Radio");

    // The element name is in lower case here. It is still taken as Radio's element and keeps its
    // spelling, so no second element appears beside it.
    TProjectDocument existing("<Tessora><DB><E><Config><radio keep=\"1\"/></Config></E></DB></Tessora>");
    station->AttachXML(&existing, existing.E());
    EXPECT_EQ(radio->XMLNode().NodeName(), "radio");
    // The field list has no element of its own and shares the one of its object.
    EXPECT_EQ(radio->FieldList()->XMLNode(), radio->XMLNode());
    EXPECT_EQ(Child(radio, "Speed")->XMLNode().ParentNode(), radio->XMLNode());
    EXPECT_EQ(radio->FindProjectNode(&existing, existing.E()), radio->XMLNode());
    EXPECT_EQ(existing.E().SelectNodes("Config/*").size(), 1);
    // Each object wrote nothing yet: attaching does not serialise.
    EXPECT_EQ(existing.E().SelectNodes("Mode").size(), 0);
}

TEST_F(StructuredObjectTest, TagsGoIntoAttributeD) {
    auto station = Station();
    TProjectDocument document;
    station->AttachXML(&document, document.E());
    station->AddModTag("C", false, false);
    station->AddModTagRecursive("N", false, false);
    // The tags are joined by commas in the order in which they were added.
    EXPECT_EQ(document.E().AttributeValue("d"), "C,N");
    station->ClearModTags(true, false);
    // Clearing the last tag removes the attribute instead of leaving it empty.
    EXPECT_TRUE(document.E().AttributeNode("d").IsNull());

    // Recursively a tag goes to the object, each child alone and every field.
    station->AddModTagRecursive("N", true, false);
    EXPECT_EQ(station->CollectModTags(), QStringList({"N"}));
    EXPECT_EQ(Child(station.get(), "Radio")->ModTags(), QStringList({"N"}));
    EXPECT_EQ(Field(station.get(), "Mode")->ModTags(), QStringList({"N"}));
    // Radio was tagged by itself, so its fields carry no tag, while the station's own fields do.
    EXPECT_EQ(Field(station.get(), "Radio/Channel")->ModTags(), QStringList());
    // The first argument makes the call reach the child objects and fields too, as the next two
    // checks show.
    station->ClearModTags(true, false);
    EXPECT_EQ(Child(station.get(), "Radio")->ModTags(), QStringList());
    EXPECT_EQ(Field(station.get(), "Mode")->ModTags(), QStringList());
}

// The project file of a saved station.
const char* const SavedStation =
    R"(<?xml version="1.0" encoding="UTF-16"?>
<Tessora>
  <DB>
    <E>
      <Config>
        <Radio>
          <Speed>
            <X>0</X>
          </Speed>
          <Channel>1</Channel>
        </Radio>
      </Config>
      <Extra>
        <Note></Note>
      </Extra>
      <Optional>
        <Level>3</Level>
      </Optional>
      <Points />
      <Rows />
      <Custom />
      <Foreign />
      <Mode>full</Mode>
      <Speed>10</Speed>
      <Label></Label>
      <Switch></Switch>
      <Shape></Shape>
    </E>
  </DB>
</Tessora>
)";

TEST_F(StructuredObjectTest, EditsWriteThroughToTheirOwnElement) {
    auto station = Station();
    TProjectDocument document;
    station->AttachXML(&document, document.E());
    station->SaveToProject(true, false);
    const QByteArray before = document.Bytes();
    // Comparing bytes also covers the encoding mark and the layout. Children come before fields,
    // an empty field is written as a pair of tags and an object without content as a single one,
    // such as Points.
    EXPECT_EQ(before, Utf16Bytes(QString::fromUtf8(SavedStation))) << Utf16Text(before).toStdString();

    TFieldValueArray values;
    AddFieldValue(values, "Speed", 20, {});
    // SaveToProject isn't called again: the object is attached, so the edit goes straight into its
    // element.
    station->SetFieldValues(nullptr, values);
    const QByteArray after = document.Bytes();
    // One element differs from the earlier file. It holds the new value and the tag C, which marks
    // the edited field alone.
    EXPECT_EQ(Utf16Text(after), Utf16Text(before).replace("<Speed>10</Speed>", "<Speed d=\"C\">20</Speed>"));

    // Loading into a new tree gives the same values.
    auto loaded = Station();
    loaded->AttachXML(&document, document.E());
    loaded->LoadFromProject(true);
    EXPECT_EQ(Field(loaded.get(), "Speed")->GetValueStr(), "20");
    // The tag is read back from attribute d together with the value.
    EXPECT_EQ(Field(loaded.get(), "Speed")->ModTags(), QStringList({"C"}));
}

TEST_F(StructuredObjectTest, AnOlderFileIsInitialisedAnewAndWritten) {
    TProjectDocument document("<Tessora><DB><Versioned><Speed>55</Speed></Versioned></DB></Tessora>");
    auto object = Build(QStringLiteral("Object[@ID=\"Versioned\"]"));
    object->AttachChildXML(&document, document.DocumentElement().FirstChild());
    object->LoadFromProject(true);
    EXPECT_EQ(Field(object.get(), "Speed")->GetValueStr(), "10");
    // The path goes from the object's element to Speed and on to its text: the default has been
    // written back into the document too.
    EXPECT_EQ(object->XMLNode().FirstChild().FirstChild().NodeValue(), "10");

    document.SetAppVersion(QStringLiteral("2.0.0.0"));
    object->XMLNode().FirstChild().FirstChild().SetNodeValue("55");
    object->LoadFromProject(true);
    EXPECT_EQ(Field(object.get(), "Speed")->GetValueStr(), "55");
}

// ---- module configuration file ----

// The module file of a station written without a controller.
const char* const WrittenStation = R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
  <group name="station">
    <item name="Mode">
      <val>full</val>
    </item>
    <item name="Speed">
      <val>10</val>
    </item>
    <group name="radio">
      <item name="Channel">
        <val>1</val>
      </item>
      <group name="speed">
        <item name="X">
          <val>0</val>
        </item>
      </group>
    </group>
    <item name="Note">
      <val></val>
    </item>
    <group name="optional">
      <item name="Level">
        <val>3</val>
      </item>
    </group>
  </group>
</config>
)";

TEST_F(StructuredObjectTest, ModuleFileRoundTripIncludingAChildWithoutOwnElement) {
    auto station = Station();
    TFieldValueList values;
    values.AddValue("Speed", 42);
    values.AddValue("Radio/Channel", 5);
    values.AddValue("Extra/Note", "kept");
    station->SetFieldValuesByPath(nullptr, values);
    TConfigDocument document;
    // A format without a controller lets the objects decide for themselves what they write.
    const TXMLConfigFormat format = FormatWith(nullptr);
    // Returns the station's own element and not the root it was given, so the reading half can be
    // checked against it.
    const TXmlNode element = station->WriteCfgContent(&document, document.Root(), true, format);
    EXPECT_EQ(element.AttributeValue("name"), "station");
    // Each replaced text occurs once in the template: the closing tag keeps the search for 1 from
    // matching 10. A template with a second equal value would need another way to build the
    // expected text.
    QString expected = QString::fromUtf8(WrittenStation);
    expected.replace("<val>10</val>", "<val>42</val>")
        .replace("<val>1</val>", "<val>5</val>")
        .replace("<val></val>", "<val>kept</val>");
    EXPECT_EQ(document.Saved(), expected.toStdString());

    auto read = Station();
    EXPECT_EQ(read->ReadFromCfg(&document, document.Root(), true, format), element);
    EXPECT_EQ(Field(read.get(), "Speed")->GetValueStr(), "42");
    EXPECT_EQ(Field(read.get(), "Radio/Channel")->GetValueStr(), "5");
    // The description-less child reads from the element its write used.
    EXPECT_EQ(Field(read.get(), "Extra/Note")->GetValueStr(), "kept");
    // Extra has no group in the file, so its item Note sits directly in the station's element, and
    // reading Extra returns the very element that was passed in.
    EXPECT_EQ(Child(read.get(), "Extra")->ReadFromCfg(&document, element, true, format), element);
}

TEST_F(StructuredObjectTest, ControllerDecisionsTable) {
    // The station's element holds an optional group with a stale value and an element of its own.
    const char* const start = "<config><group name=\"station\"><group name=\"optional\">"
                              "<item name=\"Level\"><val>9</val></item>"
                              "<group name=\"old\"/></group></group></config>";
    struct Row {
        const char* name;
        const char* mode; // "full" selects the optional group
        bool mismatch;
        int decision;
        bool elementKept;
        const char* level;
    };
    // Mode selects or deselects the group and mismatch blocks changes. In the first row the stale
    // 9 becomes the default 3, in the second the whole element goes, including the foreign group
    // in it, and in the last two the 9 survives.
    const Row rows[] = {
        {"0: written", "full", false, 0, true, "3"},
        {"1: deleted", "half", false, 1, false, nullptr},
        {"2: untouched (selected)", "full", true, 2, true, "9"},
        {"2: untouched (not selected)", "half", true, 2, true, "9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto station = Station();
        Field(station.get(), "Mode")->SetValueStr(row.mode);
        TObjectBase* optional = Child(station.get(), "Optional");
        // Nothing is put into Claimed, so the object isn't handed over: it writes itself and the
        // controller only supplies the decision.
        auto controller =
            TProgrammingController::Build<TTestController>(nullptr, nullptr, 0, nullptr, nullptr);
        controller->SetMismatch(row.mismatch);
        TConfigDocument document(start);
        const TXmlNode stationElement = document.Root().FirstChild();
        // Taken from the document and not from the start text, because saving adds a declaration
        // and indentation.
        const std::string before = document.Saved();
        EXPECT_EQ(int(controller->DecideItem(optional, &document, stationElement)), row.decision);
        const TXmlNode written =
            optional->WriteCfgContent(&document, stationElement, true, FormatWith(controller.get()));
        // The returned node is empty both for a deleted and for an untouched object, so the
        // element has to be looked up again to tell the two apart.
        EXPECT_EQ(bool(written), row.decision == 0);
        const TXmlNode element = optional->FindCfgNode(&document, stationElement);
        EXPECT_EQ(bool(element), row.elementKept);
        // Level is null in the row where the element is gone and there is nothing to look at.
        if (row.level) {
            EXPECT_EQ(element.SelectSingleNode("item[@name='Level']/val").FirstChild().NodeValue(),
                      row.level);
        }
        if (row.decision == 2) {
            EXPECT_EQ(document.Saved(), before);
        }
    }
}

TEST_F(StructuredObjectTest, WithoutControllerAnUnselectedObjectLosesItsElement) {
    auto station = Station();
    Field(station.get(), "Mode")->SetValueStr("half");
    TConfigDocument document("<config><group name=\"station\"><group name=\"optional\"/></group></config>");
    const TXmlNode stationElement = document.Root().FirstChild();
    TObjectBase* optional = Child(station.get(), "Optional");
    // Writing the object directly returns an empty node and removes the element that was there.
    EXPECT_FALSE(optional->WriteCfgContent(&document, stationElement, true, FormatWith(nullptr)));
    EXPECT_FALSE(optional->FindCfgNode(&document, stationElement));
    // Through its parent an unselected child is left alone.
    TConfigDocument kept("<config><group name=\"station\"><group name=\"optional\"/></group></config>");
    // Here the parent does the writing and passes over its unselected child, so an element from an
    // earlier selection stays in the file.
    station->WriteCfgContent(&kept, kept.Root(), true, FormatWith(nullptr));
    EXPECT_TRUE(optional->FindCfgNode(&kept, kept.Root().FirstChild()));
}

TEST_F(StructuredObjectTest, AnObjectOutsideItsFormatWindowIsNotWrittenAndItsElementStays) {
    auto station = Station();
    TObjectBase* optional = Child(station.get(), "Optional");
    // The first argument is the lowest format version in which the object is written.
    optional->SetCfgVersions(259, -1);
    TXMLConfigFormat format = FormatWith(nullptr);
    const char* const withOld = "<config><group name=\"station\"><group name=\"optional\">"
                                "<item name=\"Level\"><val>9</val></item></group></group></config>";
    // The last version outside the window and the first one inside, so an error of one in the
    // comparison would show.
    for (const std::int32_t version : {258, 259}) {
        SCOPED_TRACE(version);
        format.Version = version;
        // An empty document shows whether the element is created: not at 258, but at 259.
        TConfigDocument fresh;
        station->WriteCfgContent(&fresh, fresh.Root(), true, format);
        EXPECT_EQ(bool(optional->FindCfgNode(&fresh, fresh.Root().FirstChild())), version == 259);
        // An existing element shows the other half of the rule: at 258 it keeps its 9, and at 259
        // it is overwritten with 3.
        TConfigDocument old(withOld);
        station->WriteCfgContent(&old, old.Root(), true, format);
        EXPECT_EQ(old.Root().SelectSingleNode("group/group/item[@name='Level']/val").FirstChild().NodeValue(),
                  version == 259 ? "3" : "9");
    }
}

TEST_F(StructuredObjectTest, ConfigurationParentPaths) {
    auto object = TObjectBasic::Build<TObjectBase>();
    object->SetCfgItem("group", "name", "A");
    auto field = TFieldDynamic::BuildNamed<TFieldInteger>(object.get(), "F");
    field->AddCfgParentItem("group", "name", "eth0");
    // Turns each step into one text such as group,name,A, so that a failing comparison prints
    // something readable.
    const auto steps = [](const TXMLTagDescriptionArray& path) {
        QStringList texts;
        for (const TXMLTagDescription& step : path)
            texts.append(step.Tag + "," + step.AttributeName + "," + step.AttributeValue);
        return texts;
    };
    // The path runs from the outside in: first the owner's item, then the parent item added to the
    // field.
    EXPECT_EQ(steps(field->GetCfgParentPath()), QStringList({"group,name,A", "group,name,eth0"}));
    // Added after the first query and still found by the second, ahead of the owner's own item:
    // the path follows the current state of the owner.
    object->AddCfgParentItem("group", "name", "P");
    EXPECT_EQ(steps(field->GetCfgParentPath()),
              QStringList({"group,name,P", "group,name,A", "group,name,eth0"}));

    // LocateCfgNode without a parent and without an override answers nil.
    TConfigDocument document("<config><group name=\"A\"/></config>");
    // The document does contain a matching group, but without a parent there is no place to search
    // from.
    EXPECT_FALSE(object->LocateCfgNode(&document, FormatWith(nullptr)));
}

TEST_F(StructuredObjectTest, WriteToCfgHandsTheObjectToTheController) {
    auto station = Station();
    auto controller = TProgrammingController::Build<TTestController>(nullptr, nullptr, 0, nullptr, nullptr);
    TConfigDocument document;
    // The extra path names a group that the empty document lacks, so it is created first. The
    // controller gets it as its node and returns it unchanged, which is why the result carries the
    // name unit.
    const TXmlNode node = station->WriteToCfg(&document, document.Root(), true, FormatWith(controller.get()),
                                              {{"group", "name", "unit"}});
    EXPECT_EQ(node.AttributeValue("name"), "unit");
    // One entry only: the station goes to the controller as a whole, without being claimed and
    // without separate calls for its children.
    EXPECT_EQ(controller->Log, QStringList({"write Station"}));
}

// ---- forms, tree items and list items ----

class TFormProbe : public TObject {
    // Has no content, because only its class reference matters: the test below hangs the factories
    // for forms, tree items and list items on it.
    T_DECLARE_CLASS(TFormProbe)
};
T_DEFINE_CLASS(TFormProbe, TObject)

// A tree in memory: nodes are indices, items are remembered per node.
class TTestTree : public TObjectTree {
public:
    TTreeNode* AddChildNode(TTreeNode* parent) override {
        Parents.push_back(parent);
        // The handle is the count after adding, so the first node is 1 and no handle is null,
        // which leaves null free to mean failure. It is a number in pointer form and must not be
        // dereferenced.
        return reinterpret_cast<TTreeNode*>(Parents.size());
    }
    void AttachItem(TTreeNode* node, QObject* item) override { Items[node] = item; }
    QObject* NodeItem(TTreeNode* node) const override {
        const auto it = Items.find(node);
        // A node without an attached item gives null, and the lookup adds no entry to the map.
        return it == Items.end() ? nullptr : it->second;
    }
    std::vector<TTreeNode*> Parents;
    std::map<TTreeNode*, QObject*> Items;
};

class TTreeObject : public TObjectBase {
    // The using declaration below makes SetTreeItemClass callable from the test.
    T_DECLARE_CLASS(TTreeObject)
public:
    using TObjectBase::SetTreeItemClass;
};
T_DEFINE_OBJECT_CLASS(TTreeObject, TObjectBase)

TEST_F(StructuredObjectTest, ViewsComeOnlyFromTheViewLayersFactories) {
    auto object = TObjectBasic::Build<TTreeObject>();
    QObject owner;
    // With no form class set there is nothing to create, and the modal call answers 0.
    EXPECT_EQ(object->CreateFormView(&owner), nullptr);
    EXPECT_EQ(object->ShowFormViewModal(&owner), 0);
    object->SetFormViewClass(&TFormProbe::ClassRef());
    // Naming a class isn't enough: as long as it has no factory, the answer stays 0.
    EXPECT_EQ(object->ShowFormViewModal(&owner), 0);

    TFormProbe::ClassRef().SetFactory<TFormViewMaker>(
        [](const TFormViewRequest& request) -> QObject* { return new QObject(request.Owner); });
    int shown = 0;
    TFormProbe::ClassRef().SetFactory<TFormModalRunner>([&shown](QObject* form) {
        ++shown;
        // Returns 1 only if the form has a parent, so the result also proves that the owner
        // reached the maker.
        return form->parent() ? 1 : 2;
    });
    EXPECT_EQ(object->ExecuteFormView(&owner), 1);
    EXPECT_EQ(shown, 1);
    // The form was a child of the owner, so an empty list means that it was destroyed after
    // running.
    EXPECT_TRUE(owner.children().isEmpty());

    TTestTree tree;
    TTreeNodeArray nodes;
    // The factories for forms don't serve tree and list items, which have classes of their own
    // that aren't set yet.
    EXPECT_EQ(object->AddTreeNode(&owner, tree, nullptr), nullptr);
    EXPECT_EQ(object->CreateListViewItem(&owner, 0), nullptr);
    object->SetTreeItemClass(&TFormProbe::ClassRef());
    object->SetListViewItemClass(&TFormProbe::ClassRef());
    TFormProbe::ClassRef().SetFactory<TTreeItemMaker>(
        [](const TTreeItemRequest& request) -> QObject* { return new QObject(request.Owner); });
    TFormProbe::ClassRef().SetFactory<TListItemMaker>([](const TListItemRequest& request) -> QObject* {
        // Answers null without an object, so a request that carries none yields no item.
        return request.Object ? new QObject(request.Owner) : nullptr;
    });
    TTreeNode* node = object->AddTreeNode(&owner, tree, nullptr);
    ASSERT_NE(node, nullptr);
    // The item made by the factory was attached to the new node, where the tree finds it again.
    EXPECT_NE(tree.NodeItem(node), nullptr);
    EXPECT_NE(object->CreateListViewItem(&owner, 0), nullptr);
    EXPECT_EQ(object->CreateListViewDataItem(&owner, -1), nullptr);
    // No record is passed, so no nodes are added below the given one.
    object->BuildTreeFromRecord(&owner, tree, nodes, nullptr, node);
    EXPECT_TRUE(nodes.isEmpty());
    // The factories stay on the class reference after the test, and the modal runner refers to the
    // local variable shown. Setting empty functions keeps later calls from reaching a variable
    // that no longer exists.
    TFormProbe::ClassRef().SetFactory<TFormViewMaker>({});
    TFormProbe::ClassRef().SetFactory<TFormModalRunner>({});
    TFormProbe::ClassRef().SetFactory<TTreeItemMaker>({});
    TFormProbe::ClassRef().SetFactory<TListItemMaker>({});
}

// ---- the shipped definitions ----

TEST_F(StructuredObjectTest, TheShippedGlobalConfigBuildsAndWritesThrough) {
    // Replaces the app loaded by the fixture, so it has to come before the first Build.
    LoadApp(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
    auto global = Build(QStringLiteral("GlobalConfig"));
    TObjectBase* list = Child(global.get(), "SystemNetworks/NetworkList");
    ASSERT_NE(list, nullptr);
    // Compares the exact class, so a derived list class would fail here.
    EXPECT_EQ(&list->ClassType(), &TObjectListBase::ClassRef());
    EXPECT_EQ(AsObjectListBase(list)->MaxCount(), 64);

    TProjectDocument document("<Tessora><DB/></Tessora>");
    // DB itself serves as the element of the global object, which is why the expected text has no
    // level for it.
    global->AttachXML(&document, document.DocumentElement().FirstChild());
    global->SaveToProject(true, false);
    const char* const saved = R"(<?xml version="1.0" encoding="UTF-16"?>
<Tessora>
  <DB>
    <SystemNetworks>
      <NetworkList>
        <NetworkIDNumb>1</NetworkIDNumb>
      </NetworkList>
    </SystemNetworks>
    <CountryCodeDefault></CountryCodeDefault>
  </DB>
</Tessora>
)";
    // The list holds no entries but writes its own field, NetworkIDNumb, and the child comes
    // before the object's field as in the station file.
    EXPECT_EQ(document.Bytes(), Utf16Bytes(QString::fromUtf8(saved)))
        << Utf16Text(document.Bytes()).toStdString();

    TFieldValueArray values;
    AddFieldValue(values, "CountryCodeDefault", "AU", {});
    // Again there is no second save; the value that the newly built tree loads below comes from
    // this edit.
    global->SetFieldValues(nullptr, values);
    auto loaded = Build(QStringLiteral("GlobalConfig"));
    loaded->AttachXML(&document, document.DocumentElement().FirstChild());
    loaded->LoadFromProject(true);
    EXPECT_EQ(Field(loaded.get(), "CountryCodeDefault")->GetValueStr(), "AU");
}

} // namespace

/*
 * Checks how model objects are built, tied to XML, filtered by version and selector and moved in
 * lists, and how their changes travel to parents, views and watchers. Helper classes make this
 * visible: one logs the virtual build steps it passes through, a list accepts single moves, and an
 * in-memory document supplies a fixed tree to attach to. In the notification tests objects and
 * views write to one shared string log, so its order shows who was told first. The main form, the
 * default frame class and the frame maker outlive a test, so a test that sets one puts it back.
 */
#include "ObjectModelSupport.h"

#include "definitions/VersionInfo.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/VersionObj.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/ErrorListObject.h"

#include "common/Printers.h"
#include "common/Raised.h"

#include <QObject>

namespace {

// Logs the build steps in the order they run.
class TRecordingObject : public TObjectBase {
    T_DECLARE_CLASS(TRecordingObject)
public:
    // Overrides that call the base keep the chain going: the base Initialise reaches
    // ApplyDefinition, and field and child creation follow inside it. Without these base calls the
    // later steps would be missing from Steps. The other overrides just record, so no real fields
    // or children are made.
    void ResolveDefinition() override {
        Steps.append("ResolveDefinition");
        TObjectBase::ResolveDefinition();
    }
    void InitViewClasses() override { Steps.append("InitViewClasses"); }
    void Initialise() override {
        Steps.append("Initialise");
        TObjectBase::Initialise();
        // Samples the flags once the base has returned, so the entry shows that the object counts
        // as initialised before AfterInitialise runs.
        Steps.append(Initialised() && !Initialising() ? "Initialised" : "still initialising");
    }
    void ApplyDefinition() override {
        // The definition has to be applied while the Initialising flag is up; a call at another
        // time leaves a different text in the log.
        Steps.append(Initialising() ? "ApplyDefinition" : "ApplyDefinition outside Initialise");
        TObjectBase::ApplyDefinition();
    }
    void CreateFieldsFromDefinition() override { Steps.append("CreateFieldsFromDefinition"); }
    void CreateChildren() override { Steps.append("CreateChildren"); }
    void AfterInitialise() override { Steps.append("AfterInitialise"); }
    void AfterInitialiseLate() override { Steps.append("AfterInitialiseLate"); }
    // Reached from InitNew and not from the build sequence, so this entry is absent after a plain
    // build.
    bool LoadOwnInitialData() override {
        Steps.append("LoadOwnInitialData");
        return true;
    }

    QStringList Steps;
};
T_DEFINE_OBJECT_CLASS(TRecordingObject, TObjectBase)

// A list that moves single items.
class TTestList : public TObjectListBase {
    T_DECLARE_CLASS(TTestList)
public:
    bool MoveItems(int from, int count, int to) override {
        // Accepts one item at a time with a target from 0 to Count() - 1. In a list of two,
        // targets -1 and 2 return false and leave the order alone.
        if (count != 1 || to < 0 || to >= Count())
            return false;
        Items().Move(from, to);
        return true;
    }
};
T_DEFINE_OBJECT_CLASS(TTestList, TObjectListBase)

class TFrameProbe : public TObject {
    T_DECLARE_CLASS(TFrameProbe)
};
T_DEFINE_CLASS(TFrameProbe, TObject)

class TFrameProbeChild : public TFrameProbe {
    T_DECLARE_CLASS(TFrameProbeChild)
};
T_DEFINE_CLASS(TFrameProbeChild, TFrameProbe)

// A project document in memory: <Tessora><DB><Item/></DB></Tessora>.
class TTestDocument : public TXMLBase {
public:
    // Loads the tree and then makes the version object that tests reach through AppVersion(). The
    // text has no white space between tags, so FirstChild() yields elements and not text nodes.
    TTestDocument() : TXMLBase(nullptr) {
        LoadFromText("<Tessora><DB><Item/></DB></Tessora>");
        CreateAppVersion();
    }
    // Looked up from the root at each call, so it depends on DB staying the first child of the
    // document element, as Item() depends on the first child of DB.
    TXmlNode DB() const { return DocumentElement().FirstChild(); }
    TXmlNode Item() const { return DB().FirstChild(); }
};

} // namespace

TEST_F(ObjectModelTest, BuildFromDefinitionRunsTheStepsInOrder) {
    auto object = TObjectBasic::BuildFromDefinition<TRecordingObject>(nullptr, ObjectDefinition("Built"));
    // Steps three to seven are nested: Initialise contains ApplyDefinition, field creation and
    // child creation, and the entry Initialised marks its return. The two After steps lie outside
    // it.
    EXPECT_EQ(object->Steps, QStringList({"ResolveDefinition", "InitViewClasses", "Initialise",
                                          "ApplyDefinition", "CreateFieldsFromDefinition", "CreateChildren",
                                          "Initialised", "AfterInitialise", "AfterInitialiseLate"}));
    EXPECT_TRUE(object->CreatedFromDefinition());
    EXPECT_EQ(object->Name(), "Built");
    EXPECT_EQ(object->XMLDBTag(), "Built");
    EXPECT_TRUE(object->InXMLDB());
    EXPECT_TRUE(object->InCfg());
    // 0x101 is 257, the lower bound also used in ConfigurationVersionWindows; -1 leaves the upper
    // end open.
    EXPECT_EQ(object->CfgVerInit(), 0x101);
    EXPECT_EQ(object->CfgVerFinal(), -1);
    EXPECT_EQ(object->CfgParentCount(), 1);
    EXPECT_EQ(object->GetCfgDescription().AttributeValue, "A");
    EXPECT_EQ(object->DBParentCount(), 1);
    ASSERT_NE(object->VersionInfo(), nullptr);
    ASSERT_NE(object->VersionInfo()->MinVersion(), nullptr);
    EXPECT_EQ(object->VersionInfo()->MinVersion()->GetText(), "1.5.0.120");
    ASSERT_NE(object->ErrorList(), nullptr);

    // Through the class reference the same steps run.
    auto built = TObjectBasic::BuildOfClassFromDefinition(TRecordingObject::ClassRef(), nullptr,
                                                          ObjectDefinition("Built"), nullptr, nullptr);
    // The cast is valid because the class reference passed in chose the type. Comparing with
    // object->Steps keeps one expected list for both ways of building.
    EXPECT_EQ(static_cast<TRecordingObject*>(built.get())->Steps, object->Steps);
    // TObjectBasic itself cannot be made through its class reference; the refusal is an exception
    // naming the class, not a null result.
    EXPECT_EQ(RaisedText([] { TObjectBasic::BuildOfClass(TObjectBasic::ClassRef()); }),
              "Exception: Class 'TObjectBasic' cannot be created");

    // Objects made in code: no definition, both documents, open windows.
    auto plain = TObjectBasic::Build<TRecordingObject>();
    // The sequence stops after the view classes: neither Initialise nor the After steps run, and
    // no error list is made.
    EXPECT_EQ(plain->Steps, QStringList({"InitViewClasses"}));
    EXPECT_EQ(plain->ErrorList(), nullptr);
    EXPECT_TRUE(plain->InCfg());
    EXPECT_TRUE(plain->InXMLDB());
    EXPECT_EQ(plain->CfgVerInit(), -1);
    EXPECT_EQ(plain->GetCfgTag(), "val");
}

TEST_F(ObjectModelTest, InitNewRunsOnInitNewThenTheInitialDataThenOnInitDefaults) {
    TObject mainForm;
    // The main form is a local object, so the pointer is set back to nullptr at the end of the
    // test; otherwise it would dangle.
    TScriptInterface::SetMainForm(&mainForm);
    TXMLReferenceBaseObject* definition = ObjectDefinition("Scripted");
    auto object = TObjectBasic::BuildFromDefinition<TRecordingObject>(nullptr, definition);
    // Drops the entries from the build, so that what follows belongs to InitNew alone.
    object->Steps.clear();
    object->InitNew();
    EXPECT_EQ(object->Steps, QStringList({"LoadOwnInitialData"}));
    TScriptInterface* script = definition->GetScript()->ScriptInterface();
    // The script keeps its own record of the handlers called, and Seen returns it joined with
    // commas, so their order is checked apart from Steps.
    EXPECT_EQ(script->RunFunction(&mainForm, "Seen", {}).AsVariant(), Variant("OnInitNew,OnInitDefaults"));

    // Without a definition only the initial data is loaded.
    auto plain = TObjectBasic::Build<TRecordingObject>();
    plain->InitNew();
    EXPECT_EQ(plain->Steps.last(), "LoadOwnInitialData");
    TScriptInterface::SetMainForm(nullptr);
}

TEST_F(ObjectModelTest, ModificationTagsAreWrittenIntoAttributeD) {
    TTestDocument document;
    auto project = TObjectBasic::Build<TTestProject>();
    auto object = TObjectBasic::BuildWithParent<TTestObject>(project.get());
    QStringList log;
    TRecordingView projectView("project", log);
    // The view sits on the project and not on the object, so its records show that a tag change
    // climbs to the parent.
    project->RegisterView(&projectView);

    // Tags added before the document wait and are written with the next tag change.
    object->AddModTag("C", false, true);
    object->AddModTag("N", false, true);
    EXPECT_TRUE(object->ModTagsPending());
    EXPECT_TRUE(project->Handled.empty());
    object->AttachXML(&document, document.Item());
    // C is already in the list, yet this call writes because tags are pending. Both waiting tags
    // go out together as "C,N" with a single notification.
    object->AddModTag("C", false, true);
    EXPECT_FALSE(object->ModTagsPending());
    EXPECT_EQ(document.Item().AttributeValue("d"), "C,N");
    ASSERT_EQ(project->Handled.size(), 1u);
    EXPECT_EQ(project->Handled[0].Kind, vnDocumentModified);
    EXPECT_EQ(project->Handled[0].Obj, object.get());
    EXPECT_EQ(project->Handled[0].Value, -1);
    ASSERT_EQ(projectView.Records.size(), 1u);
    // The view's record names the project as Obj and the changed object as Data, whereas the
    // project's handler received the object itself as Obj.
    EXPECT_EQ(projectView.Records[0].Obj, project.get());
    EXPECT_EQ(projectView.Records[0].Data, object.get());
    EXPECT_EQ(projectView.Records[0].Index, -1);

    // A present tag with nothing pending writes nothing and sends nothing.
    document.Item().SetAttributeValue("d", "untouched");
    // The attribute holds a marker text set by hand, so even a rewrite of the unchanged list would
    // show up as "C,N".
    object->AddModTag("N", false, true);
    EXPECT_EQ(document.Item().AttributeValue("d"), "untouched");
    EXPECT_EQ(project->Handled.size(), 1u);

    // Locked tags stay as they are.
    object->SetModTagsLocked(true);
    object->AddModTag("D", false, true);
    EXPECT_EQ(object->ModTags(), QStringList({"C", "N"}));
    object->SetModTagsLocked(false);

    // Clearing removes the attribute itself instead of leaving it empty, and counts as one
    // modification. The second clear finds no tags, so the count stays at 2.
    object->ClearModTags(false, true);
    EXPECT_TRUE(document.Item().AttributeNode("d").IsNull());
    EXPECT_EQ(project->Handled.size(), 2u);
    object->ClearModTags(false, true);
    EXPECT_EQ(project->Handled.size(), 2u);
}

TEST_F(ObjectModelTest, ModificationTagsReadFromAttributeD) {
    TTestDocument document;
    auto object = TObjectBasic::Build<TTestObject>();
    object->AttachXML(&document, document.Item());
    // Empty pieces between commas are dropped: ",C,,D," splits into five parts, of which C and D
    // remain, and ",," yields no tags.
    const std::pair<const char*, QStringList> cases[] = {
        {"C,N", {"C", "N"}}, {",,", {}}, {"", {}}, {",C,,D,", {"C", "D"}}};
    for (const auto& [text, tags] : cases) {
        document.Item().SetAttributeValue("d", text);
        object->LoadModTags();
        EXPECT_EQ(object->ModTags(), tags) << text;
    }
    TXMLBase::DeleteAttribute(document.Item(), "d");
    // A missing attribute empties the list; the C and D left from the last case must not survive.
    object->LoadModTags();
    EXPECT_TRUE(object->ModTags().isEmpty());
    document.Item().SetAttributeValue("own", "X,Y");
    // Reads from the attribute node passed in, here "own" instead of "d", and replaces the list.
    object->ReadModTags(document.Item().AttributeNode("own"));
    EXPECT_EQ(object->ModTags(), QStringList({"X", "Y"}));
}

TEST_F(ObjectModelTest, CollectedTagsOccurOnceInOrderOfFirstOccurrence) {
    auto object = TObjectBasic::Build<TTestObject>();
    auto first = TFieldDynamic::BuildNamed<TFieldString>(object.get(), "First");
    auto second = TFieldDynamic::BuildNamed<TFieldString>(object.get(), "Second");
    object->AddModTag("C", false, false);
    first->AddModTag("N", false, false);
    second->AddModTag("D", false, false);
    second->AddModTag("C", false, false);
    // The object's own C comes first, without the tags of its fields, which the next lines append.
    // The first field adds N; the second adds D, and its C is skipped. The return value says
    // whether something was added, hence false for N and an empty string.
    TStringArray tags = object->CollectModTags();
    EXPECT_TRUE(AppendStringsUnique(tags, first->GetModTags()));
    EXPECT_TRUE(AppendStringsUnique(tags, second->GetModTags()));
    EXPECT_FALSE(AppendStringsUnique(tags, {"N", ""}));
    EXPECT_EQ(tags, QStringList({"C", "N", "D"}));
}

TEST_F(ObjectModelTest, ConfigurationVersionWindows) {
    struct TCase {
        int Init, Final, Version;
        bool In;
    };
    // The lower bound is inclusive and the upper one exclusive, with -1 for an open end. In the
    // window 257 to 300, version 257 is in and 300 is out.
    const TCase cases[] = {{-1, -1, 0, true},    {257, -1, 256, false}, {257, -1, 257, true},
                           {-1, 300, 299, true}, {-1, 300, 300, false}, {257, 300, 300, false},
                           {257, 300, 257, true}};
    auto object = TObjectBasic::Build<TTestObject>();
    TXMLConfigFormat format;
    for (const TCase& c : cases) {
        object->SetCfgVersions(c.Init, c.Final);
        format.Version = c.Version;
        EXPECT_EQ(object->InCfgFormat(format), c.In) << c.Init << " " << c.Final << " " << c.Version;
    }
    // The loop left version 257 in the format; the reset brings it back to 0 and marks the format
    // as not valid.
    InitXMLConfigFormat(format);
    EXPECT_EQ(format.Version, 0);
    EXPECT_FALSE(format.Valid);
}

TEST_F(ObjectModelTest, ProjectFileVersionWindows) {
    TTestDocument document;
    document.AppVersion()->Parse("1.7.0.170");
    auto object = TObjectBasic::Build<TTestObject>();
    // With no bounds the answer is true even without a document. Once a bound is set, the check
    // needs the document's version and raises when none is attached.
    EXPECT_TRUE(object->InDatabaseVersion());
    object->SetDBVersions("1.7.0.170", "");
    EXPECT_EQ(RaisedText([&] { object->InDatabaseVersion(); }),
              "Exception: Version check failed because XML Database object is not defined");
    object->AttachXML(&document, document.Item());
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"1.7.0.170", "", true}, {"1.7.0.171", "", false}, {"", "1.7.0.170", false}, {"", "1.8", true},
        {"1.6", "1.8", true},    {"x.1", "", false},       {"", "x.1", true}};
    for (const auto& [from, before, in] : cases) {
        object->SetDBVersions(from, before);
        EXPECT_EQ(object->InDatabaseVersion(), in) << from << " " << before;
    }
}

TEST_F(ObjectModelTest, DatabaseVersionSupportFollowsDBVer) {
    TTestDocument document;
    auto object = TObjectBasic::BuildFromDefinition<TTestObject>(nullptr, ObjectDefinition("Built"));
    // Without an attached document there is no version to object to, so the object counts as
    // supported.
    EXPECT_TRUE(object->IsDatabaseVersionSupported());
    object->AttachXML(&document, document.Item());
    // The definition asks for at least 1.5.0.120. One build below fails, the limit itself passes,
    // and the short 1.5 ranks below the limit.
    const std::pair<const char*, bool> cases[] = {
        {"1.5.0.119", false}, {"1.5", false}, {"1.5.0.120", true}, {"1.6", true}};
    for (const auto& [version, supported] : cases) {
        document.AppVersion()->Parse(version);
        EXPECT_EQ(object->IsDatabaseVersionSupported(), supported) << version;
    }
}

TEST_F(ObjectModelTest, ChangesClimbEachAncestorHandlingBeforeItsViews) {
    QStringList log;
    auto a = TObjectBasic::Build<TTestObject>();
    auto b = TObjectBasic::BuildWithParent<TTestObject>(a.get());
    auto c = TObjectBasic::BuildWithParent<TTestObject>(b.get());
    std::vector<std::unique_ptr<TRecordingView>> views;
    for (TTestObject* object : {a.get(), b.get(), c.get()}) {
        // Two views are added per object, so size() / 2 is 0, 1 and 2 here and gives the names a,
        // b and c.
        object->SetName(QString(QChar('a' + int(views.size() / 2))));
        object->Log = &log;
        for (int i = 1; i <= 2; ++i) {
            views.push_back(std::make_unique<TRecordingView>(object->Name() + QString::number(i), log));
            object->RegisterView(views.back().get());
        }
    }
    // views[4] is c1, which is passed in and left out, so c is heard through c2 alone. Views are
    // served last registered first, and at b and a the object's own handler comes before its
    // views. The final true lets the change climb.
    c->NotifyChange(c.get(), vnValueChanged, views[4].get(), true);
    EXPECT_EQ(log, QStringList({"c2:1101", "b.Handle:1101", "b2:1101", "b1:1101", "a.Handle:1101", "a2:1101",
                                "a1:1101"}));
    EXPECT_EQ(b->Handled.back().Value, -1);
    EXPECT_EQ(b->Handled.back().Obj, c.get());

    log.clear();
    // Starts above c, so c's views stay silent, and goes to the views without HandleNotification,
    // which is why no Handle entries appear. The records carry Value 0, where NotifyChange sent
    // -1.
    c->NotifyParents(c.get(), vnObjectChanged);
    EXPECT_EQ(log, QStringList({"b2:1100", "b1:1100", "a2:1100", "a1:1100"}));
    EXPECT_EQ(views[0]->Records.back().Value, 0);

    log.clear();
    // With false the change stays at c, and with nullptr no view is left out, so c1 is told as
    // well.
    c->NotifyChange(c.get(), vnValueChanged, nullptr, false);
    EXPECT_EQ(log, QStringList({"c2:1101", "c1:1101"}));

    log.clear();
    // The second call is silent because the object remembers that it has announced its end, so
    // views hear of it once.
    c->NotifyDestroying(nullptr);
    c->NotifyDestroying(nullptr);
    EXPECT_EQ(log, QStringList({"c2:1105", "c1:1105"}));
    EXPECT_TRUE(c->NotifiedDestroying());
    // A name filters the views, while an empty name returns both.
    EXPECT_EQ(a->GetViews("a1"), TObjectArray({views[0].get()}));
    EXPECT_EQ(a->GetViews("").size(), 2);
}

TEST_F(ObjectModelTest, DeliveredNotificationsSwallowTheHandlersFailures) {
    class TFailing : public TTestObject {
    public:
        // Throws for whatever arrives, so a failure that escaped the delivery would show up as
        // raised text or end the test.
        void HandleNotification(const TViewNotification&, TObject*) override { throw Exception("refused"); }
    };
    auto parent = TObjectBasic::Build<TFailing>();
    auto child = TObjectBasic::BuildWithParent<TTestObject>(parent.get());
    EXPECT_EQ(RaisedText([&] {
                  child->PassNotificationToParent(MakeViewNotification(vnObjectChanged, child.get(), 0),
                                                  nullptr);
              }),
              "no exception");
    auto watcher = TObjectBasic::Build<TTestObject>();
    watcher->WatchObject(child.get());
    // Watching itself is accepted without raising; the one record that follows comes from the
    // child.
    watcher->WatchObject(watcher.get());
    child->Notify(child.get(), vnObjectChanged, nullptr);
    ASSERT_EQ(watcher->Handled.size(), 1u);
    EXPECT_EQ(watcher->Handled[0].Obj, child.get());
    watcher->UnwatchObject(child.get());
    child->Notify(child.get(), vnObjectChanged, nullptr);
    EXPECT_EQ(watcher->Handled.size(), 1u);
    watcher->WatchObject(child.get());
    // The watcher is destroyed while still registered, so its registration has to end with it.
    // Otherwise the last Notify would reach a dead object.
    watcher.reset();
    child->Notify(child.get(), vnObjectChanged, nullptr);
}

TEST_F(ObjectModelTest, SelectorsOverTextFields) {
    struct TCase {
        const char* Selector;
        const char* Kind;
        const char* Name;
        bool Selected;
    };
    // The results show the logic of the selectors: NestedAnd needs Kind a together with Name n,
    // SiblingsOr is met by either, and Not holds for b. A name with no selector behind it selects,
    // so a missing rule does not hide the object.
    const TCase cases[] = {
        {"FieldBeatsEnum", "a", "", true},
        {"FieldBeatsEnum", "b", "", false},
        {"Not", "a", "", false},
        {"Not", "b", "", true},
        {"NotWithoutComparison", "a", "", false},
        {"NotWithoutComparison", "", "", false},
        {"NestedAnd", "a", "n", true},
        {"NestedAnd", "a", "m", false},
        {"NestedAnd", "b", "n", false},
        {"SiblingsOr", "b", "n", true},
        {"SiblingsOr", "a", "m", true},
        {"SiblingsOr", "b", "m", false},
        {"NoSuchSelector", "", "", true},
    };
    auto object = BuildObject("Selecting");
    for (const TCase& c : cases) {
        object->Field("Kind")->SetValueStr(c.Kind);
        object->Field("Name")->SetValueStr(c.Name);
        EXPECT_EQ(object->EvaluateNamedSelector(c.Selector), c.Selected)
            << c.Selector << " " << c.Kind << " " << c.Name;
    }
    // Unlike an unknown selector name, a selector that points to an absent field raises and names
    // that field.
    EXPECT_EQ(RaisedText([&] { object->EvaluateNamedSelector("MissingField"); }),
              "Exception: Selection field not found! 'Nothing'");

    // The definition's own selector decides IsSelected; fields and children without one ask upwards.
    object->Field("Name")->SetValueStr("n");
    EXPECT_TRUE(object->IsSelected());
    object->Field("Name")->SetValueStr("m");
    EXPECT_FALSE(object->IsSelected());
    auto child = TObjectBasic::BuildWithParent<TTestObject>(object.get());
    // The child has no selector and follows its parent, which Name m deselects. Named selectors
    // are looked up through the parent too: Kind is still empty from the last case and Name is m,
    // so SiblingsOr fails.
    EXPECT_FALSE(child->IsSelected());
    EXPECT_FALSE(child->EvaluateNamedSelector("SiblingsOr"));
    EXPECT_TRUE(TObjectBasic::Build<TTestObject>()->IsSelected());
    // A selector name of its own replaces the parent's verdict: this unknown name gives true
    // although the parent stays deselected.
    child->SetSelectorName("NoSuchSelector");
    EXPECT_TRUE(child->IsSelected());
    child->SetSelectorName("NestedAnd");
    EXPECT_FALSE(child->IsSelected());
    // Being deselected is enough to keep the child out of a configuration; its version window is
    // open at both ends.
    EXPECT_FALSE(child->InCfgFormat(TXMLConfigFormat{}));
}

TEST_F(ObjectModelTest, AncestryAndRelativePaths) {
    auto root = TObjectBasic::Build<TTestObject>();
    auto a = TObjectBasic::BuildWithParent<TTestObject>(root.get());
    auto b = TObjectBasic::BuildWithParent<TTestObject>(a.get());
    auto field = TFieldDynamic::BuildNamed<TFieldString>(b.get(), "F");
    root->SetName("R");
    a->SetName("A");
    b->SetName("B");
    a->SetTypeKey("Unit");
    // The start object is left out of the path: from R to B it is "A/B", and from an object to
    // itself it is empty.
    EXPECT_EQ(root->RelativeChildPath(b.get()), "A/B");
    EXPECT_EQ(root->RelativeChildPath(field.get()), "A/B/F");
    EXPECT_EQ(b->RelativeChildPath(b.get()), "");
    // An object that is not below the start raises, and the text gives its full path from the
    // root.
    EXPECT_EQ(RaisedText([&] { b->RelativeChildPath(a.get()); }),
              "Exception: RelativeChildPath failed for object 'B'. Object path 'R/A'");
    // Counts the objects in between: none between F and B, two between F and the root. An
    // unrelated object gives -1, and so does the object itself.
    EXPECT_EQ(field->GetLevelBelow(b.get()), 0);
    EXPECT_EQ(field->GetLevelBelow(root.get()), 2);
    EXPECT_EQ(field->GetLevelBelow(TObjectBasic::Build<TTestObject>().get()), -1);
    EXPECT_EQ(root->GetLevelBelow(root.get()), -1);
    EXPECT_EQ(field->GetRoot(), root.get());
    EXPECT_EQ(root->GetRoot(), root.get());
    // A field without a parent has no root, while a TTestObject without a parent is its own root.
    EXPECT_EQ(TFieldDynamic::BuildNamed<TFieldString>(nullptr, "Loose")->GetRoot(), nullptr);
    EXPECT_EQ(field->FindAncestorByTypeKey("Unit"), a.get());
    // The search begins at the parent, so an object does not find itself by its own key.
    EXPECT_EQ(a->FindAncestorByTypeKey("Unit"), nullptr);
    EXPECT_EQ(field->FindParentOfClass(TTestObject::ClassRef()), b.get());
    EXPECT_TRUE(field->IsChildOf(root.get()));
    EXPECT_FALSE(a->IsChildOf(b.get()));
    EXPECT_EQ(field->GetParentName(), "B");
    EXPECT_EQ(b->GetProject(), nullptr);
    auto project = TObjectBasic::Build<TTestProject>();
    auto inProject = TObjectBasic::BuildWithParent<TTestObject>(project.get());
    EXPECT_EQ(inProject->GetProject(), project.get());
}

TEST_F(ObjectModelTest, IsValidInstanceOfADeletedObjectIsFalse) {
    auto object = TObjectBasic::Build<TTestObject>();
    const TObject* address = object.get();
    EXPECT_TRUE(TObjectBasic::IsValidInstance(address));
    object.reset();
    // The address now belongs to a destroyed object, so the check has to answer without reading
    // what it points at.
    EXPECT_FALSE(TObjectBasic::IsValidInstance(address));
    EXPECT_FALSE(TObjectBasic::IsValidInstance(nullptr));
}

TEST_F(ObjectModelTest, ConfigurationParentStepsOutOfRangeRaise) {
    auto object = TObjectBasic::Build<TTestObject>();
    object->AddCfgParentItem("group", "name", "P");
    EXPECT_EQ(object->GetXMLConfigParentNodeDescAtIndex(0).AttributeValue, "P");
    // One step was added, so 0 is the sole valid index; -1 and 1 lie on either side of it.
    for (int index : {-1, 1})
        EXPECT_EQ(RaisedText([&] { object->GetXMLConfigParentNodeDescAtIndex(index); }),
                  "Exception: TTestObject: GetXMLConfigParentNodeDescAtIndex index out of range");
}

TEST_F(ObjectModelTest, ProjectElementsFollowTheParentPath) {
    TTestDocument document;
    auto object = TObjectBasic::Build<TTestObject>();
    object->SetXMLDBTag("Radio");
    object->AddXMLDBParentItem("Config", "", "");
    // Creates what is missing on the way: Config below Item, then Radio below Config.
    object->AttachChildXML(&document, document.Item());
    ASSERT_TRUE(object->HasProjectNode());
    EXPECT_EQ(object->XMLNode().NodeName(), "Radio");
    EXPECT_EQ(object->XMLNode().ParentNode().NodeName(), "Config");
    EXPECT_EQ(object->XMLNode().ParentNode().ParentNode(), document.Item());
    EXPECT_EQ(object->FindProjectNode(&document, document.Item()), object->XMLNode());

    // Found again ignoring letter case; a ".." step climbs.
    auto again = TObjectBasic::Build<TTestObject>();
    again->SetXMLDBTag("RADIO");
    again->AddXMLDBParentItem("Config", "", "");
    again->AttachChildXML(&document, document.Item());
    EXPECT_EQ(again->XMLNode(), object->XMLNode());
    auto up = TObjectBasic::Build<TTestObject>();
    up->AddXMLDBParentItem("..", "", "");
    EXPECT_EQ(up->FollowDBParentPath(&document, document.Item()), document.DB());
    // With a null document the start node comes back unchanged, even though a ".." step is set.
    EXPECT_EQ(up->FollowDBParentPath(nullptr, document.Item()), document.Item());

    // Without a tag there is no element.
    auto untagged = TObjectBasic::Build<TTestObject>();
    untagged->AttachChildXML(&document, document.Item());
    EXPECT_FALSE(untagged->HasProjectNode());

    // Deleting removes the element from the tree, drops the object's hold on it and marks the
    // document modified.
    object->DeleteXMLNode();
    EXPECT_FALSE(object->HasProjectNode());
    EXPECT_TRUE(document.Modified());
    EXPECT_TRUE(TXMLBase::FindChildByName(document.Item().FirstChild(), "Radio", true, 0).IsNull());
}

TEST_F(ObjectModelTest, ConfigurationElementsAreFoundProvidedAndDeleted) {
    TTestDocument document;
    auto object = TObjectBasic::Build<TTestObject>();
    object->SetCfgItem("group", "name", "A");
    object->AddCfgParentItem("group", "name", "P");
    const TXmlNode start = document.DocumentElement();
    // FindCfgNode expects the parent path to be followed already, whereas ProvideCfgNode and
    // DeleteCfgNode take the start node and walk the path themselves.
    EXPECT_TRUE(object->FindCfgNode(&document, object->FollowCfgParentPath(&document, start)).IsNull());
    const TXmlNode made = object->ProvideCfgNode(&document, start);
    // The new element sits inside one named P, so missing parents are created as well. A second
    // call returns the same element instead of adding a duplicate.
    EXPECT_EQ(made.ParentNode().AttributeValue("name"), "P");
    EXPECT_EQ(object->FindCfgNode(&document, object->FollowCfgParentPath(&document, start)), made);
    EXPECT_EQ(object->ProvideCfgNode(&document, start), made);
    EXPECT_TRUE(object->FindCfgNode(nullptr, start).IsNull());
    object->DeleteCfgNode(&document, start);
    EXPECT_TRUE(object->FindCfgNode(&document, object->FollowCfgParentPath(&document, start)).IsNull());
}

TEST_F(ObjectModelTest, FramesAreMadeOnlyForClassesTheViewLayerBuilds) {
    auto field = TFieldDynamic::BuildNamed<TFieldString>(nullptr, "F");
    QObject owner;
    // No default frame class is set yet, so the field has no view class, and asking for a view
    // gives null instead of an exception.
    EXPECT_EQ(field->FrameViewClass(), nullptr);
    EXPECT_EQ(field->CreateFrameView(&owner), nullptr);

    QStringList made;
    // The maker is stored on the base probe class and also serves TFrameProbeChild, while the
    // request still names the derived class. It captures a local list by reference, so it must be
    // removed before the test returns.
    TFrameProbe::ClassRef().SetFactory<TFrameViewMaker>(
        std::function<TFrameViewMaker>([&](const TFrameViewRequest& request) -> QObject* {
            made.append(request.ViewClass.ClassName() + " for " + request.Object->Name());
            return new QObject(request.Owner);
        }));
    SetDefaultFrameViewClass(TDefaultFrameKind::String, &TFrameProbeChild::ClassRef());
    auto shown = TFieldDynamic::BuildNamed<TFieldString>(nullptr, "Shown");
    EXPECT_EQ(shown->FrameViewClass(), &TFrameProbeChild::ClassRef());
    QObject* frame = shown->CreateFrameView(&owner);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parent(), &owner);
    EXPECT_EQ(made, QStringList({"TFrameProbeChild for Shown"}));
    // No maker for form views is registered, and TObject stands above the class that holds the
    // frame maker, so both requests give null.
    EXPECT_EQ(shown->CreateFormViewOfClass(&owner, &TFrameProbeChild::ClassRef()), nullptr);
    EXPECT_EQ(shown->CreateFrameViewOfClass(&owner, &TObject::ClassRef()), nullptr);
    SetDefaultFrameViewClass(TDefaultFrameKind::String, nullptr);
    TFrameProbe::ClassRef().SetFactory<TFrameViewMaker>({});
}

TEST_F(ObjectModelTest, MovingWithinAListMarksModifiedAndTellsTheList) {
    auto project = TObjectBasic::Build<TTestProject>();
    auto list = TObjectBasic::BuildWithParent<TTestList>(project.get());
    // release() stops the unique_ptr from deleting an object that the list still holds.
    auto* first = TObjectBasic::BuildWithParent<TTestObject>(list.get()).release();
    auto* second = TObjectBasic::BuildWithParent<TTestObject>(list.get()).release();
    list->Items().Add(first);
    list->Items().Add(second);
    QStringList log;
    TRecordingView view("list", log);
    list->RegisterView(&view);

    // The first item is at the top and the second at the end, so neither can go further. A refused
    // move neither notifies the list's view nor marks the project modified.
    first->MoveUp();
    second->MoveDown();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(project->Handled.empty());
    // Moves from index 1 to 0. The list's view gets the moved item in Data and its new position in
    // Index, and the project receives one modification.
    second->MoveUp();
    EXPECT_EQ(list->GetItem(0), second);
    EXPECT_EQ(list->GetItem(1), first);
    ASSERT_EQ(view.Records.size(), 1u);
    EXPECT_EQ(view.Records[0].Kind, vnListItemMoved);
    EXPECT_EQ(view.Records[0].Obj, list.get());
    EXPECT_EQ(view.Records[0].Data, second);
    EXPECT_EQ(view.Records[0].Index, 0);
    EXPECT_EQ(project->Handled.size(), 1u);
    // An object outside a list has nothing to move in, so the call must simply return.
    TObjectBasic::Build<TTestObject>()->MoveDown();
}

TEST_F(ObjectModelTest, ErrorsAreListedAndAnnounced) {
    auto parent = TObjectBasic::Build<TTestObject>();
    auto object = TObjectBasic::BuildWithParent<TTestObject>(parent.get());
    QStringList log;
    TRecordingView view("v", log);
    object->RegisterView(&view);
    // Adding and deleting send the same notification, 1751, so a view that shows errors can follow
    // both.
    object->AddError(Exception("broken"), "");
    ASSERT_EQ(object->ErrorList()->Count(), 1);
    EXPECT_EQ(object->ErrorList()->GetErrorMessage(0)->Text(), "broken");
    object->DeleteError(0);
    EXPECT_EQ(object->ErrorList()->Count(), 0);
    EXPECT_EQ(log, QStringList({"v:1751", "v:1751"}));
}

TEST(BaseObjectRoutines, StringsAndPaths) {
    // The comparison is case-sensitive, so "a" joins "A", and an empty string is refused. The
    // return value tells whether the array grew.
    TStringArray array{"A"};
    EXPECT_FALSE(AppendStringUnique(array, ""));
    EXPECT_FALSE(AppendStringUnique(array, "A"));
    EXPECT_TRUE(AppendStringUnique(array, "a"));
    EXPECT_EQ(array, QStringList({"A", "a"}));

    // The path is cut at the first slash, which belongs to neither part. A leading "/" or "!" is a
    // step of its own: "!Unit/IOs" gives "!" and "Unit/IOs". A trailing slash leaves the rest
    // empty, just as no slash does.
    const std::tuple<const char*, const char*, const char*> paths[] = {{"", "", ""},
                                                                       {"Speed", "Speed", ""},
                                                                       {"A/B/C", "A", "B/C"},
                                                                       {"/Units", "/", "Units"},
                                                                       {"!Unit/IOs", "!", "Unit/IOs"},
                                                                       {"../X", "..", "X"},
                                                                       {"A/", "A", ""}};
    for (const auto& [path, first, rest] : paths) {
        QString f, r;
        SplitObjectPath(path, f, r);
        EXPECT_EQ(f, first) << path;
        EXPECT_EQ(r, rest) << path;
    }
}

/*
 * Checks string fields on an object that sits below a project: their setup, value changes, user
 * input, path lookup and handlers. The fixture gives project, object and views one shared log, so
 * a test compares a whole chain of notices in the order it ran. An entry reads as a name with a
 * notice number, with "Handle" where the object itself processed the notice and not one of its
 * views. Changes travel upwards, from the field's own views to the object and then to the project.
 */
#include "ObjectModelSupport.h"

#include "foundation/Exceptions.h"
#include "objectmodel/FieldListDynamic.h"

#include "common/Printers.h"
#include "common/Raised.h"

#include <QRegularExpression>

namespace {

// A project holding the "Texts" object, with a view on each and a log of what they handle.
class FieldTest : public ObjectModelTest {
protected:
    // The object is built with the project as its parent, which is what makes its notices reach
    // the project too.
    FieldTest() {
        Project = TObjectBasic::Build<TTestProject>();
        Project->SetName("P");
        Object = BuildObject("Texts", Project.get());
        // The braces need one common pointer type, hence the cast of the project to its base.
        for (TTestObject* object : {static_cast<TTestObject*>(Project.get()), Object.get()}) {
            object->Log = &Log;
            Views.push_back(std::make_unique<TRecordingView>(object->Name() + "View", Log));
            object->RegisterView(Views.back().get());
        }
    }

    // Declared first so that it is destroyed last: the objects and views below hold a pointer or
    // reference to it.
    QStringList Log;
    std::unique_ptr<TTestProject> Project;
    std::unique_ptr<TTestObject> Object;
    std::vector<std::unique_ptr<TRecordingView>> Views;
};

// A project document in memory with an element for a field.
class TFieldDocument : public TXMLBase {
public:
    TFieldDocument() : TXMLBase(nullptr) { LoadFromText("<DB><Switch/></DB>"); }
    // Gives the Switch element below the DB root, where an attached field keeps its attributes.
    TXmlNode Node() const { return DocumentElement().FirstChild(); }
};

} // namespace

TEST_F(FieldTest, DefinitionSetsTheFieldUp) {
    // The fields differ in where they are kept: Switch in both the configuration and the project
    // document, Stored in the project document alone, as attribute "s", and Plain in neither.
    TFieldString* field = Object->Field("Switch");
    EXPECT_EQ(field->FieldName(), "Switch");
    EXPECT_EQ(field->Name(), "Switch");
    EXPECT_EQ(field->XMLDBTag(), "Switch");
    EXPECT_EQ(field->GetCfgDescription().Tag, "item");
    EXPECT_EQ(field->GetCfgDescription().AttributeValue, "Switch");
    EXPECT_EQ(field->CfgValueDescription().Tag, "val");
    EXPECT_TRUE(field->HasValueElement());
    EXPECT_TRUE(field->VariantSelector());
    EXPECT_TRUE(field->IsInCfg());
    EXPECT_TRUE(field->IsInXMLDB());
    EXPECT_TRUE(field->TracksProjectCopy());

    TFieldString* stored = Object->Field("Stored");
    EXPECT_EQ(stored->XMLDBAttrib(), "s");
    EXPECT_TRUE(stored->IsInXMLDB());
    EXPECT_FALSE(stored->IsInCfg());
    EXPECT_TRUE(stored->MarkChanges());
    EXPECT_TRUE(stored->ReadOnly());

    TFieldString* plain = Object->Field("Plain");
    EXPECT_FALSE(plain->IsInXMLDB());
    EXPECT_FALSE(plain->IsInCfg());
    EXPECT_FALSE(plain->HasValueElement());

    TFieldString* defaulted = Object->Field("Defaulted");
    EXPECT_EQ(defaulted->RangeUnits(), "chars");
    EXPECT_EQ(defaulted->DisplayWidth(), 12);
    EXPECT_EQ(defaulted->GetDisplayName(), "Defaulted");
    defaulted->SetDeprecated(true);
    EXPECT_EQ(defaulted->GetDisplayName(), "Defaulted (Deprecated)");
    // The display name is split into words at the inner capital.
    EXPECT_EQ(Object->Field("UnitName")->GetDisplayName(), "Unit Name");
    // The first eight digits are matched by pattern because they are not a fixed value.
    EXPECT_TRUE(
        QRegularExpression("^[0-9A-F]{8}, TFieldString, Plain$").match(plain->GetDebugText()).hasMatch())
        << plain->GetDebugText().toStdString();
    EXPECT_EQ(plain->GetParentConfigObject(), Object.get());
    EXPECT_EQ(plain->IndexInFieldList(), 0);
    // The text area is 5 smaller on each side: 10+5, 20+5, 100-10 and 30-10.
    EXPECT_EQ(TFieldDynamic::CellTextRect(QRect(10, 20, 100, 30)), QRect(15, 25, 90, 20));
}

TEST_F(FieldTest, FieldsMadeInCodeAreInBothDocuments) {
    // Without a definition to read settings from, the field falls back to being in both documents,
    // and SetInCfg can still take it out of one.
    auto field = TFieldDynamic::BuildNamed<TFieldString>(Object.get(), "Made");
    EXPECT_EQ(field->FieldName(), "Made");
    EXPECT_TRUE(field->HasValueElement());
    EXPECT_EQ(field->CfgValueDescription().Tag, "val");
    EXPECT_TRUE(field->IsInCfg());
    EXPECT_TRUE(field->IsInXMLDB());
    EXPECT_EQ(field->FieldDefinition(), nullptr);
    field->SetInCfg(false);
    EXPECT_FALSE(field->InCfg());
}

TEST_F(FieldTest, AnEqualValueSendsAndTagsNothing) {
    TFieldDocument document;
    TFieldString* field = Object->Field("Switch");
    field->AttachXML(&document, document.Node());
    field->SetValueStr("x");
    // A changed value is announced to the object's view first and then to the project's.
    EXPECT_EQ(Log, QStringList({"TextsView:1100", "PView:1100"}));
    EXPECT_EQ(field->ModTags(), QStringList({"C"}));
    EXPECT_EQ(document.Node().AttributeValue("d"), "C");
    EXPECT_TRUE(field->Modified());
    EXPECT_FALSE(field->ProjectCopyUpToDate());
    EXPECT_TRUE(document.Modified());

    Log.clear();
    // A marker value: writing the tag again would overwrite it with "C", so its survival proves
    // that nothing was written.
    document.Node().SetAttributeValue("d", "untouched");
    field->SetValueStr("x");
    // The three setters all compare with the present value before they act, whichever form the
    // value arrives in.
    field->SetAsVariant(Variant("x"));
    field->SetValueUsrStr("x");
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_EQ(document.Node().AttributeValue("d"), "untouched");

    // Not in the configuration file and not marking changes: no tag.
    TFieldString* plain = Object->Field("Plain");
    plain->SetValueStr("y");
    EXPECT_TRUE(plain->ModTags().isEmpty());
    TFieldString* stored = Object->Field("Stored");
    stored->SetValueStr("y");
    // Stored is not in the configuration file but marks changes, and that alone is enough for the
    // tag.
    EXPECT_EQ(stored->ModTags(), QStringList({"C"}));
}

TEST_F(FieldTest, ARefusedUserTextChangesNothing) {
    TFieldDocument document;
    TFieldString* field = Object->Field("Switch");
    field->AttachXML(&document, document.Node());
    field->SetValueStr("kept");
    Log.clear();
    Project->Handled.clear();
    // The first document was already modified and tagged by storing "kept". A fresh one is
    // attached so that any trace of the refused text would show.
    TFieldDocument fresh;
    field->AttachXML(&fresh, fresh.Node());
    field->Handlers().OnCheckText = [](TFieldDynamic* f, const QString& text) {
        throw EField(f->FieldName() + " refuses '" + text + "'");
    };
    TRecordingView control("control", Log);
    field->RegisterView(&control);
    // The check throws before the value is touched, so value, log, project and document all stay
    // as they were.
    EXPECT_EQ(RaisedText([&] { field->SetValueUsrStrChecked(&control, "new"); }),
              "EField: Switch refuses 'new'");
    EXPECT_EQ(field->GetValueStr(), "kept");
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_TRUE(Project->Handled.empty());
    EXPECT_FALSE(fresh.Modified());
    EXPECT_FALSE(fresh.Node().AttributeNode("d"));

    QString message;
    // Validate runs the same check but turns the exception into a false result and hands its text
    // over in message.
    EXPECT_FALSE(field->Validate(Variant("other"), "", message));
    EXPECT_EQ(message, "Switch refuses 'other'");
}

TEST_F(FieldTest, CommittedChangeSavesThenTellsTheViewsThenTheVariantSelectorChange) {
    TFieldString* field = Object->Field("Switch");
    TRecordingView control("control", Log);
    TRecordingView other("other", Log);
    field->RegisterView(&control);
    field->RegisterView(&other);
    field->SetValueUsrStrChecked(&control, "v");
    // The value change sends 1100 upwards, then the project handles 1901. Next 1101 goes to the
    // field's views, leaving out control, where the text came from, and climbs through object and
    // project. Because Switch is a variant selector, 1108 follows on the same path, and this time
    // control gets it too. The two views hear it in reverse order of registration.
    EXPECT_EQ(Log, QStringList({"TextsView:1100", "PView:1100", "P.Handle:1901", "PView:1901", "other:1101",
                                "Texts.Handle:1101", "TextsView:1101", "P.Handle:1101", "PView:1101",
                                "other:1108", "control:1108", "Texts.Handle:1108", "TextsView:1108",
                                "P.Handle:1108", "PView:1108"}));
    EXPECT_EQ(field->GetValueStr(), "v");

    // A project copy that is up to date is not saved again and the project is not told.
    Log.clear();
    field->SetProjectCopyUpToDate(true);
    field->CommitChange(&control);
    EXPECT_FALSE(Log.contains("P.Handle:1901"));

    // OnSetText takes the text over: no value, no commit.
    Log.clear();
    QString taken;
    field->Handlers().OnSetText = [&](TFieldDynamic*, const QString& text) { taken = text; };
    field->SetValueUsrStrChecked(&control, "w");
    EXPECT_EQ(taken, "w");
    EXPECT_EQ(field->GetValueStr(), "v");
    EXPECT_TRUE(Log.isEmpty());
}

TEST_F(FieldTest, ConfigurationParentStepOutOfRangeNamesTheField) {
    TFieldString* field = Object->Field("Switch");
    EXPECT_EQ(field->CfgParentCount(), 0);
    // With no parent steps the count is 0, so even index 0 is out of range. The message adds the
    // field name on a second line.
    EXPECT_EQ(RaisedText([&] { field->GetXMLConfigParentNodeDescAtIndex(field->CfgParentCount()); }),
              "Exception: TFieldString: GetXMLConfigParentNodeDescAtIndex index out of range\r\n"
              "Field Name = 'Switch'");
}

TEST_F(FieldTest, PathsFromAField) {
    TFieldString* field = Object->Field("Plain");
    // This key is what "!Top" in a path looks for. An unknown key gives null and does not raise.
    Project->SetTypeKey("Top");
    auto projectField = TFieldDynamic::BuildNamed<TFieldString>(Project.get(), "Note");
    Project->Fields.emplace_back(projectField.release());
    EXPECT_EQ(field->FindField("Switch"), Object->Field("Switch"));
    // A path starts at the field list, so one step up leads to the object, and the name is then
    // found among the same fields.
    EXPECT_EQ(field->FindField("../Switch"), Object->Field("Switch"));
    // A leading slash starts at the topmost object, here the project, whatever the depth of the
    // field.
    EXPECT_EQ(field->FindField("/Note"), Project->Field("Note"));
    EXPECT_EQ(field->FindField("!Top/Note"), Project->Field("Note"));
    EXPECT_EQ(field->FindField("!None/Note"), nullptr);
    EXPECT_EQ(field->FindField("Child/Switch"), nullptr);
    EXPECT_EQ(field->FindField("Missing"), nullptr);
    EXPECT_EQ(field->FindObject(""), static_cast<TObjectBasic*>(Object->FieldList()));
    EXPECT_EQ(field->FindObject(".."), Object.get());
    // The result keeps one place per requested name, with null for a missing one, so positions
    // match the request.
    EXPECT_EQ(field->FindFields({"Switch", "Missing"}),
              TFieldDynamicArray({Object->Field("Switch"), nullptr}));
}

TEST_F(FieldTest, NullAndComputedValues) {
    TFieldString* field = Object->Field("Plain");
    EXPECT_FALSE(field->IsNull());
    // A field that is not nullable ignores the request without raising, so SetNullable has to come
    // first.
    field->SetIsNull(true);
    EXPECT_FALSE(field->IsNull());
    field->SetNullable(true);
    Log.clear();
    field->SetIsNull(true);
    EXPECT_TRUE(field->IsNull());
    EXPECT_EQ(Log, QStringList({"TextsView:1100", "PView:1100"}));
    // Setting the same state again announces nothing, and the log stays at two entries.
    field->SetIsNull(true);
    EXPECT_EQ(Log.size(), 2);

    int reads = 0;
    field->Handlers().OnGetValue = [&](TFieldDynamic*) { ++reads; };
    field->GetValueStr();
    field->GetModTags();
    // Reading the value and reading the tags each run the handler once, so a handler can refresh
    // both.
    EXPECT_EQ(reads, 2);
    field->Handlers().OnGetValue = nullptr;
    EXPECT_FALSE(field->Calculated());
    // The calculation stores its result in the field itself, so reading the value gives "calc"
    // without any earlier assignment.
    field->SetCalculation([](TFieldDynamic* f) { static_cast<TFieldString*>(f)->SetAsString("calc"); });
    EXPECT_TRUE(field->Calculated());
    EXPECT_EQ(field->GetValueStr(), "calc");
    field->SetCalculation(nullptr);
    EXPECT_FALSE(field->Calculated());
}

TEST_F(FieldTest, HandlersStayWithTheFieldTheyWereGivenTo) {
    TFieldString* given = Object->Field("Plain");
    TFieldString* other = Object->Field("Stored");
    int reads = 0;
    // Handlers set on one field must not show up on another, as they would if fields shared a
    // single set. The second field is exercised first and has to stay unaffected.
    given->Handlers().OnGetValue = [&](TFieldDynamic*) { ++reads; };
    given->Handlers().OnCheckText = [](TFieldDynamic*, const QString& text) {
        if (text == "no")
            throw EField(QStringLiteral("refused"));
    };
    other->GetValueStr();
    EXPECT_NO_THROW(other->CheckValueText("no"));
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(other->GivenHandlers().OnGetValue);
    EXPECT_FALSE(other->GivenHandlers().OnCheckText);
    given->GetValueStr();
    EXPECT_EQ(reads, 1);
    EXPECT_THROW(given->CheckValueText("no"), EField);
    // Clearing a calculation that was never set is allowed and leaves no handler behind.
    other->SetCalculation(nullptr);
    EXPECT_FALSE(other->Calculated());
    EXPECT_FALSE(other->GivenHandlers().OnCalcValue);
}

TEST_F(FieldTest, DestroyingAFieldTellsItsViewsOnce) {
    auto field = TFieldDynamic::BuildNamed<TFieldString>(Object.get(), "Gone");
    TRecordingView view("view", Log);
    field->RegisterView(&view);
    // Announces the end ahead of the destructor. The reset that follows must not repeat it, so the
    // view hears 1105 once, and the views of object and project do not hear it at all.
    field->NotifyDestroying(nullptr);
    field.reset();
    EXPECT_EQ(Log, QStringList({"view:1105"}));
    // An instance whose constructor steps never ran has nobody to tell.
    std::make_unique<TFieldString>().reset();
}

/*
 * Checks a table whose added items switch on an option field of the radio object that contains it.
 * A definitions file supplies the objects, which are built below a logging project and attached to
 * a small text document. An addition can thus be followed in three places: the field with its
 * view, the project's log, and the document text. Items arrive ready made or are created from
 * values, and the table must also work where the option field does not exist.
 */
#include "project/NeighbourRSSITable.h"

#include "ProjectTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldDynamic.h"
#include "shell/ApplicationContext.h"

#include "common/Fixtures.h"

#include <gtest/gtest.h>

namespace {

// The project class of these tests; it logs what reaches it.
class TRadioProject : public TObjectBase {
    T_DECLARE_CLASS(TRadioProject)
public:
    void HandleNotification(const TViewNotification& record, TObject*) override {
        Log.append("project:" + QString::number(record.Kind));
    }
    QStringList Log;
};
T_DEFINE_OBJECT_CLASS(TRadioProject, TObjectBase)

// A radio object of tests/fixtures/definitions/NeighbourRSSI.xml below a project, in a project document,
// with the program's registrations.
class NeighbourRSSITableTest : public testing::Test {
protected:
    NeighbourRSSITableTest() {
        // The project class is a static setting. It is set before a test builds its objects, and
        // the destructor clears it for later tests.
        TObjectBasic::SetProjectClass(&TRadioProject::ClassRef());
        App.LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/NeighbourRSSI.xml"));
        App.CreateReferenceManager();
    }
    ~NeighbourRSSITableTest() override { TObjectBasic::SetProjectClass(nullptr); }

    std::unique_ptr<TObjectBase> Build(const char* id) {
        // The definition is looked up by its ID and the object is built below Project, so
        // notifications passed upwards end in the project's log. Attaching the document root makes
        // field changes visible in the text.
        auto* definition = App.Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(
            QStringLiteral("Object[@ID=\"%1\"]").arg(QLatin1String(id)), true);
        auto object = TObjectBasic::BuildFromDefinition<TObjectBase>(Project.get(), definition, &App, &App);
        object->AttachXML(&Document, Document.Root());
        return object;
    }
    static TNeighbourRSSITable* Table(TObjectBase& radio) {
        return AsNeighbourRSSITable(radio.FindObjectBase(QStringLiteral("Neighbours")));
    }

    TApplicationContext Context;
    TXMLApp App{nullptr};
    std::unique_ptr<TRadioProject> Project = TObjectBasic::Build<TRadioProject>();
    TTextDocument Document{"<Radio/>"};
    // Log is declared before View because the view is constructed with it. It is separate from the
    // project's own Log.
    QStringList Log;
    TLoggingView View{"view", Log};
};

} // namespace

TEST_F(NeighbourRSSITableTest, TheDefinitionsBuildTheTable) {
    EXPECT_EQ(FindObjectClass("TNeighbourRSSITable"), &TNeighbourRSSITable::ClassRef());
    auto radio = Build("Radio");
    TNeighbourRSSITable* table = Table(*radio);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->MaxCount(), 4);
    EXPECT_EQ(radio->FindField("NeighbourRSSIEnable")->GetValueStr(), "0");
}

TEST_F(NeighbourRSSITableTest, AddObjectSwitchesTheOptionOnAndMarksOnlyWhenAsked) {
    auto radio = Build("Radio");
    TNeighbourRSSITable* table = Table(*radio);
    TFieldDynamic* option = radio->FindField("NeighbourRSSIEnable");
    option->RegisterView(&View);

    // With false the option still changes and its view is told, but the project hears nothing.
    // With true, further down, the project receives a 1901 record.
    table->AddObject(table->CreateItem(), false);
    EXPECT_EQ(option->GetValueStr(), "1");
    EXPECT_EQ(Log, QStringList({"view:1101:Neighbours"}));
    EXPECT_EQ(Project->Log, QStringList());
    EXPECT_TRUE(Document.Text().contains("<NeighbourRSSIEnable>1</NeighbourRSSIEnable>"))
        << Document.Text().toStdString();

    table->AddObject(table->CreateItem(), true);
    EXPECT_EQ(table->Count(), 2);
    EXPECT_EQ(Project->Log, QStringList({"project:1901"}));
}

TEST_F(NeighbourRSSITableTest, AnItemCreatedWithValuesSwitchesTheOptionOn) {
    auto radio = Build("Radio");
    TNeighbourRSSITable* table = Table(*radio);
    TFieldDynamic* option = radio->FindField("NeighbourRSSIEnable");
    option->RegisterView(&View);
    TFieldValueArray values;
    AddFieldValue(values, QStringLiteral("Name"), Variant(QStringLiteral("north")), {});
    // Both items ask for the name "north", so the second becomes "north (1)". The view gets a
    // record for each addition, even though the option is already 1 at the second.
    table->AddItemWithValues(nullptr, values, false);
    table->AddItemWithValues(nullptr, values, false);
    EXPECT_EQ(option->GetValueStr(), "1");
    EXPECT_EQ(Log.count("view:1101:Neighbours"), 2);
    EXPECT_EQ(AsObjectBase(table->GetItem(1))->FindField("Name")->GetValueStr(), "north (1)");
    EXPECT_TRUE(Document.Text().contains("<NeighbourRSSIEnable>1</NeighbourRSSIEnable>"));
}

TEST_F(NeighbourRSSITableTest, WithoutTheOptionFieldItemsAreStillAdded) {
    // This object has the table but no option field, so there is nothing to switch on and the item
    // must still be added.
    auto orphan = Build("Orphan");
    TNeighbourRSSITable* table = Table(*orphan);
    ASSERT_NE(table, nullptr);
    table->AddObject(table->CreateItem(), false);
    EXPECT_EQ(table->Count(), 1);
}

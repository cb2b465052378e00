/*
 * Builds a whole project from the shipped definition files and checks where a frame gets the
 * queries that its definition names by project reference. The fixture loads the object and view
 * documents, makes the project and attaches its persistent queries; the frame definition comes
 * from a small document of its own. The frame views the project's network list, and through that
 * object it reaches the project and its queries.
 */
#include "definitions/ClassListRegisterer.h"
#include "definitions/ModelRegistrations.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/DataBaseCommon.h"
#include "project/NetworkObject.h"
#include "project/ProjectObject.h"
#include "project/ProjectRegistrations.h"
#include "project/XMLProject.h"
#include "views/FrameView.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A frame over the project's network list that borrows the project's persistent queries.
const char* const kNetworksView = R"(<TessoraDef>
  <FrameView ID="Networks" ProjectQueryRefID="GlobalRadioNetworkQuery">
    <ViewOverride ProjectQueryRefID="DefaultRadioNetworkQuery"/>
  </FrameView>
</TessoraDef>)";

// Keeps only the sender of each notification, which is enough to tell which query reached the
// frame.
class TFrame_NetworksProbe : public TFrame_View {
public:
    void ViewNotify(const TViewNotification& record) override { Senders.append(record.Obj); }
    QList<TObject*> Senders;
};

// A project made from the shipped definitions with its persistent queries, as the shell opens one.
class FrameViewOverProject : public testing::Test {
protected:
    FrameViewOverProject()
        : FProjectScope(FModel.ScriptExports()), FObjects(nullptr), FViews(nullptr), FFrames(nullptr) {
        FObjects.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
        FObjects.CreateReferenceManager();
        FViews.LoadFromFile(QStringLiteral(TESSORA_DATA "/TessoraV.XML"));
        FViews.CreateReferenceManager();
        // The project is built after both documents are loaded and published as the application's
        // definitions. They are members of this fixture, so the published pointers have to be
        // withdrawn before the fixture ends.
        SetApplicationDefinitionDocuments(&FObjects, &FViews);
        FFrames.LoadFromText(QString::fromUtf8(kNetworksView));
        FFrames.CreateReferenceManager();
        FProject = TProject::Build<TProject>(&FObjects, QStringLiteral("Site"), &FViews);
        FProject->CreateDocument(nullptr);
        FProject->InitNewDocument();
        auto* persistent = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
            QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
        FQueries = AttachDefinitionQueries(FProject.get(), persistent);
    }
    ~FrameViewOverProject() override {
        // The queries go before the project they are attached to, and the published pointers are
        // cleared last, while the documents they refer to are still alive.
        FQueries.clear();
        FProject.reset();
        SetApplicationDefinitionDocuments(nullptr, nullptr);
    }
    TQueryViewBase* Query(const QString& id) const {
        // Returns the first query with the ID, or null if there is none. FQueries keeps the
        // ownership.
        for (const auto& query : FQueries)
            if (query->GetID() == id)
                return query.get();
        return nullptr;
    }

    // The order of these members matters: FProjectScope is constructed from the script exports of
    // FModel, and the documents outlive the project and the queries made from them.
    TModelRegistrations FModel;
    TProjectRegistrations FProjectScope;
    TXMLApp FObjects;
    TXMLApp FViews;
    TXMLApp FFrames;
    std::unique_ptr<TProject> FProject;
    std::vector<std::unique_ptr<TQueryViewBase>> FQueries;
};

} // namespace

TEST_F(FrameViewOverProject, ProjectQueriesComeFromTheProjectOfTheViewedObject) {
    TQueryViewBase* global = Query("GlobalRadioNetworkQuery");
    TQueryViewBase* byDefault = Query("DefaultRadioNetworkQuery");
    ASSERT_NE(global, nullptr);
    ASSERT_NE(byDefault, nullptr);
    TNetworkList* networks = FProject->GetNetworkList();
    ASSERT_NE(networks, nullptr);
    ASSERT_EQ(networks->GetProject(), FProject.get());

    QWidget host;
    auto* definition = FFrames.Definitions()->FindOrCreateByPath<TXMLReferenceFrameView>(
        QStringLiteral(R"(FrameView[@ID="Networks"])"), true);
    auto* frame = TFrame_View::BuildForDefinition<TFrame_NetworksProbe>(&host, nullptr, networks, definition);
    EXPECT_EQ(frame->ProjectQuery(), global);
    EXPECT_EQ(frame->OverrideProjectQuery(), byDefault);
    EXPECT_TRUE(frame->RegistrationManager().IsWatching(global));
    // The override query is resolved but not watched, so its changes do not reach the frame.
    EXPECT_FALSE(frame->RegistrationManager().IsWatching(byDefault));

    // A network added to the project reaches the frame through the query it watches.
    global->Execute(frame, nullptr, nullptr);
    // Both queries are run, so the override's absence among the senders comes from not being
    // watched and not from never having been executed.
    byDefault->Execute(frame, nullptr, nullptr);
    TFieldValueList values;
    values.AddValue(QStringLiteral("NetworkID"), Variant(QStringLiteral("N1")));
    values.AddValue(QStringLiteral("NetworkName"), Variant(QStringLiteral("Net N1")));
    networks->AddItemWithValueList(nullptr, values, true);
    EXPECT_TRUE(frame->Senders.contains(global));
    EXPECT_FALSE(frame->Senders.contains(byDefault));

    // Deleting the frame first takes it out of the host's children, so the host does not delete it
    // again. Its entry in the query's register must go with it.
    delete frame;
    EXPECT_EQ(global->ViewRegister().Count(), 0);
}

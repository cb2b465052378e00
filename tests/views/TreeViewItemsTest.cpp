/*
 * Checks how the navigator tree's nodes and the items behind them are built, placed, renamed and
 * removed. The fixture has a project fill a root node in a QTreeWidget and loads separate view
 * definitions, from which tests add further nodes by hand. Tests then change the project, its
 * units or its document and look at the texts, item classes, images and objects of the nodes.
 * Items and windows may go by deferred deletion, so the posted deletions are run before anything
 * is counted.
 */
#include "project/ProjectFixtures.h"

#include "definitions/QueryView.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceQuery.h"
#include "objectmodel/FieldDynamic.h"
#include "project/NetworkObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "views/FormViewProjectObject.h"
#include "views/TreeViewItemObject.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimeZone>
#include <QTreeWidget>

#include <memory>

namespace {

// The Unit entry asks for image 5, which a unit item is expected to ignore. Lost names a parent
// that does not exist, while Deep can be placed only once Ext and its nested Inner are in the
// tree. Before names Ext as its sibling and should land ahead of it.
const char* const kTreeViews = R"(<TessoraDef>
  <TVNView ID="Unit" Type="TTreeViewUnitNode"><Caption>Unit</Caption><ImgIndex>5</ImgIndex><SelIndex>5</SelIndex></TVNView>
  <TVNView ID="Ext" Type="TTreeViewUnitItemExt"><Caption>Ext</Caption><ImgIndex>11</ImgIndex>
    <TVNView ID="Inner" Type="TTreeViewUnitItemExt"><Caption>Inner</Caption></TVNView>
  </TVNView>
  <TVNView ID="Lost" Type="TTreeViewUnitItemExt" ParentNode="Ext/Nowhere"><Caption>Lost</Caption></TVNView>
  <TVNView ID="Deep" Type="TTreeViewUnitItemExt" ParentNode="Ext/Inner"><Caption>Deep</Caption></TVNView>
  <TVNView ID="Before" Type="TTreeViewUnitItemExt" SiblingNode="Ext"><Caption>Before</Caption></TVNView>
  <TVNView ID="Radio" Type="TTreeViewUnitItemExt" StructRefID="MeshRadio"><Caption>Radio</Caption></TVNView>
</TessoraDef>)";

// A project "P" in a tree widget, built as the navigator builds it, and tree-view definitions.
class TreeItems : public ProjectTest {
protected:
    TreeItems() : FProject(NewProject("P")), FTree(FWidget, nullptr) {
        FDefinitions.LoadFromText(QString::fromUtf8(kTreeViews));
        FDefinitions.CreateReferenceManager();
        // The root has to exist first, because the project fills the node it is given. The same
        // root can therefore be passed again for a rebuild.
        FRoot = FTree.AddChildNode(nullptr);
        FProject->BuildProjectNavigatorTree(nullptr, FTree, FRoot);
    }
    // The tree is emptied while the project is still alive, and the deletions this posts are run
    // here because no event loop will do it. The clock is static, so a function set by one test,
    // which may refer to that test's locals, must not stay for the next.
    ~TreeItems() override {
        FWidget.clear();
        DeleteLaterNow();
        TTreeViewProjectNode::SetClock({});
    }
    TXMLReferenceTreeView* Definition(const QString& id) {
        auto* manager = FDefinitions.Definitions();
        auto* found = manager->FindOrCreateByPath<TXMLReferenceTreeView>(
            QStringLiteral("TVNView[@ID=\"%1\"]").arg(id), true);
        // A failed expectation is recorded without stopping, so a null result still goes back to
        // the caller.
        EXPECT_NE(found, nullptr) << id.toStdString();
        return found;
    }
    // Looks at direct children only and compares texts exactly. The first match wins, and null
    // means there is none.
    TTreeNode* Child(TTreeNode* node, const QString& text) const {
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0) == text)
                return AsTreeNode(node->child(i));
        return nullptr;
    }
    QStringList Texts(TTreeNode* node) const {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i)
            texts.append(node->child(i)->text(0));
        return texts;
    }
    // Runs just the deleteLater requests and leaves other posted events waiting.
    static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<TProject> FProject;
    QTreeWidget FWidget;
    TNavigatorTree FTree;
    TXMLApp FDefinitions{nullptr};
    TTreeNode* FRoot = nullptr;
};

} // namespace

TEST_F(TreeItems, TheProjectBuildsItsRootWithAddressListAndUnits) {
    EXPECT_EQ(FRoot->text(0), "P");
    ASSERT_NE(qobject_cast<TTreeViewProjectNode*>(FRoot->Item()), nullptr);
    EXPECT_TRUE(FRoot->Item()->KeepView());
    EXPECT_EQ(FRoot->Item()->ImageIndex(), 0);
    EXPECT_EQ(Texts(FRoot), QStringList({"IP Address List", "System Radio Networks", "Units"}));
    TTreeViewItem* networks = Child(FRoot, "System Radio Networks")->Item();
    ASSERT_NE(networks, nullptr);
    // The cast brings the network list to the pointer type that Object() is compared as.
    EXPECT_EQ(networks->Object(), static_cast<TObject*>(FProject->GetNetworkList()))
        << "the object the definition's path names";
    EXPECT_EQ(networks->ImageIndex(), 10);
    TTreeNode* units = Child(FRoot, "Units");
    ASSERT_NE(qobject_cast<TTreeViewUnitsNode*>(units->Item()), nullptr);
    EXPECT_EQ(units->Item()->ImageIndex(), 1);
    EXPECT_TRUE(units->Item()->KeepView());
    EXPECT_NE(qobject_cast<TTreeViewUnitsIPAddressListNode*>(Child(FRoot, "IP Address List")->Item()),
              nullptr);
}

TEST_F(TreeItems, ANewUnitGetsANodeThatFollowsItsName) {
    TTreeNode* units = Child(FRoot, "Units");
    EXPECT_FALSE(units->isExpanded());
    TUnitBase* unit = FProject->Units()->AddNewUnit("D8B");
    ASSERT_EQ(units->childCount(), 1);
    // The node started collapsed; gaining its first unit opens it.
    EXPECT_TRUE(units->isExpanded());
    auto* node = AsTreeNode(units->child(0));
    auto* item = qobject_cast<TTreeViewUnitNode*>(node->Item());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ImageIndex(), 2);
    EXPECT_EQ(node->text(0), unit->GetUnitName());
    // Only the unit is touched here, so the node can get its new text only by following the unit's
    // change.
    unit->SetUnitName(nullptr, "Renamed");
    EXPECT_EQ(node->text(0), "Renamed");
}

TEST_F(TreeItems, DefinitionsPlaceNodesByParentAndSiblingPaths) {
    TUnitBase* unit = FProject->Units()->AddNewUnit("D8B");
    TTreeNode* unitNode = AsTreeNode(Child(FRoot, "Units")->child(0));
    TTreeNode* node = AddTreeViewNodeFromDefinition(nullptr, FTree, unitNode, Definition("Unit"), unit);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Item()->ImageIndex(), 2) << "a unit item keeps its own image";

    // Adding Ext brings its nested definition along, so Inner appears without a call of its own.
    // Unlike the unit item, this one takes the image from its definition.
    TTreeNode* ext = AddTreeViewNodeFromDefinition(nullptr, FTree, node, Definition("Ext"), unit);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->Item()->ImageIndex(), 11);
    EXPECT_EQ(Texts(ext), QStringList({"Inner"}));
    auto* inner = AsXMLReferenceTreeView(Definition("Ext")->Nodes().value(0));
    EXPECT_EQ(ext->Item()->FindNodeOfDefinition(inner), Child(ext, "Inner"));

    EXPECT_EQ(AddTreeViewNodeFromDefinition(nullptr, FTree, node, Definition("Lost"), unit), nullptr);
    // The unit node is passed as the parent, yet Deep ends up two levels lower: its path is
    // followed from that node through Ext to Inner. Lost fails on the same route because its last
    // step matches nothing.
    EXPECT_EQ(AddTreeViewNodeFromDefinition(nullptr, FTree, node, Definition("Deep"), unit)->parent(),
              Child(ext, "Inner"));
    // Added after Ext but listed before it, so the position comes from the sibling path and not
    // from the order of the calls.
    AddTreeViewNodeFromDefinition(nullptr, FTree, node, Definition("Before"), unit);
    EXPECT_EQ(Texts(node), QStringList({"Before", "Ext"}));
    EXPECT_EQ(FindChildNodeByPath(node, "ext"), nullptr) << "texts compare exactly";
    EXPECT_EQ(FindChildNodeByPath(node, "Ext/Inner/Deep")->text(0), "Deep");
}

TEST_F(TreeItems, AnUnselectedObjectGetsNoNode) {
    auto* persistent = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
        QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
    const auto queries = AttachDefinitionQueries(FProject.get(), persistent);
    TUnitBase* unit = FProject->Units()->AddNewUnit("D8M");
    ASSERT_NE(unit->FindField("IDRadioType"), nullptr);
    // This value is meant to leave the mesh radio unselected. The assertion below confirms it, as
    // the refusals that follow would prove nothing for a selected object.
    unit->FindField("IDRadioType")->SetValueStr("NR");
    TObjectBase* radio = unit->FindObjectBase("MeshRadio");
    ASSERT_NE(radio, nullptr);
    ASSERT_FALSE(radio->IsSelected());
    TTreeNode* unitNode = AsTreeNode(Child(FRoot, "Units")->child(0));
    const int before = unitNode->childCount();
    // Each way of adding is tried with the unselected radio: by item class, by one definition, by
    // a definition's children and by the whole definition list. None may return a node, fill the
    // array or change the child count.
    EXPECT_EQ(AddTreeItemNode(nullptr, FTree, unitNode, radio, "Radio", TTreeViewUnitItemExt::ClassRef()),
              nullptr);
    EXPECT_EQ(AddTreeViewNodeFromDefinition(nullptr, FTree, unitNode, Definition("Ext"), radio), nullptr);
    TTreeNodeArray nodes;
    AddTreeViewChildDefinitions(nullptr, FTree, unitNode, nodes, Definition("Ext"), radio);
    auto* manager = FDefinitions.Definitions();
    const TXMLReferenceObjectArray all = manager->GetItems();
    AddTreeViewDefinitions(nullptr, FTree, unitNode, nodes, &all, radio);
    EXPECT_TRUE(nodes.isEmpty());
    EXPECT_EQ(unitNode->childCount(), before);
    // The counterpart: the same call with the unit does add a node, so the refusals were due to
    // the object and not to the other arguments.
    EXPECT_NE(AddTreeItemNode(nullptr, FTree, unitNode, unit, "Unit", TTreeViewUnitItemExt::ClassRef()),
              nullptr);
}

TEST_F(TreeItems, TheProjectNodeShowsTheSaveIndicationForItsInterval) {
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1000000, QTimeZone::utc());
    // The clock returns a fixed time, which makes the end of the save indication exact.
    TTreeViewProjectNode::SetClock([&] { return now; });
    TTreeViewItem* item = FRoot->Item();
    TXMLProject* document = FProject->GetXMLProject();
    // One record serves all three notifications, so the different results must come from the
    // document's state when the item is notified.
    const TViewNotification record =
        MakeViewNotificationEx(vnValueChanged, document, 0, nullptr, -1, FProject.get());
    document->SetModified();
    item->ViewNotify(record);
    EXPECT_TRUE(item->Unsaved());
    EXPECT_FALSE(item->SaveIconEnd().isValid());
    document->Save();
    item->ViewNotify(record);
    EXPECT_FALSE(item->Unsaved());
    // With the clock at 1,000,000 ms the indication ends at 1,001,000 ms. The next modification
    // cancels it at once, without waiting for that time.
    EXPECT_EQ(item->SaveIconEnd(), now.addMSecs(1000));
    document->SetModified();
    item->ViewNotify(record);
    EXPECT_FALSE(item->SaveIconEnd().isValid());

    FProject->Rename(nullptr, "Q");
    EXPECT_EQ(FRoot->text(0), "Q");
}

TEST_F(TreeItems, AFailingFrameGivesNoWindowAndNoBox) {
    TUnitBase* unit = FProject->Units()->AddNewUnit("D8B");
    TTreeNode* unitNode = AsTreeNode(Child(FRoot, "Units")->child(0));
    TTreeNode* ext = AddTreeViewNodeFromDefinition(nullptr, FTree, unitNode, Definition("Ext"), unit);
    const int windows = QApplication::topLevelWidgets().size();
    EXPECT_EQ(ext->Item()->CreateProjectObjectWindow(nullptr), nullptr);
    // A window handed to deleteLater would still be counted as a top-level widget, so pending
    // deletions run before the comparison.
    DeleteLaterNow();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_TRUE(FUi.Requests().isEmpty());
}

TEST_F(TreeItems, ItemsGoWithTheirNodes) {
    FProject->Units()->AddNewUnit("D8B");
    // Project, address list, networks, units and the unit.
    EXPECT_EQ(TTreeViewItem::LiveCount(), 5);
    FWidget.clear();
    DeleteLaterNow();
    EXPECT_EQ(TTreeViewItem::LiveCount(), 0);
}

TEST_F(TreeItems, EveryUnitGetsItsNodeInListOrderWhenTheTreeIsBuilt) {
    for (const char* name : {"X", "Y", "Z"})
        FProject->Units()->AddNewUnit("D8B")->SetUnitName(nullptr, name);
    // The units already got their nodes when they were added. Building again over the same root
    // must not list them twice, so exactly three texts are expected.
    FProject->BuildProjectNavigatorTree(nullptr, FTree, FRoot);
    // Looked up only after the rebuild, since a node fetched earlier might not have survived it.
    TTreeNode* units = Child(FRoot, "Units");
    EXPECT_EQ(Texts(units), QStringList({"X", "Y", "Z"}));
    for (int i = 0; i < units->childCount(); ++i) {
        auto* item = qobject_cast<TTreeViewUnitNode*>(AsTreeNode(units->child(i))->Item());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ImageIndex(), 2);
        EXPECT_EQ(item->Object(), FProject->Units()->GetUnit(i));
    }
}

TEST_F(TreeItems, AUnitNodeHoldsItsPartsThenItsDefinitionNodes) {
    TXmlDocument extra;
    extra.LoadFromText(QStringLiteral(R"(<TessoraDef><Views ID="D8M"><TVNView>
      <TVNView ID="Extra" Type="TTreeViewUnitItemExt"><Caption>Extra</Caption></TVNView>
      </TVNView></Views></TessoraDef>)"));
    // Merged before the unit is added, because the unit's node takes in its definitions when it is
    // created.
    FViews.MergeDocument(extra);
    auto* persistent = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
        QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
    const auto queries = AttachDefinitionQueries(FProject.get(), persistent);
    TUnitBase* unit = FProject->Units()->AddNewUnit("D8M");
    TTreeNode* unitNode = AsTreeNode(Child(FRoot, "Units")->child(0));
    auto* item = unitNode->Item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Object(), unit);
    ASSERT_NE(item->Definition(), nullptr);
    EXPECT_EQ(item->Definition()->Node().NodeName(), "TVNView");
    EXPECT_EQ(item->ImageIndex(), 2);
    const QStringList texts = Texts(unitNode);
    // Only the first and last texts are fixed, so the parts in between may vary. The count below
    // catches a definition that was added twice.
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.first(), "Mappings");
    EXPECT_EQ(texts.last(), "Extra");
    EXPECT_EQ(texts.count("Extra"), 1);
}

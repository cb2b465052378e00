/*
 * Links the nodes of a tree widget to item objects that show project objects, and builds those
 * nodes from XML definitions or single requests. A node is inserted first, then an item of the
 * wanted class is made for it, attached and loaded. The node holds its item and retires it when it
 * is deleted or given another one, while the item points back to the node. Notices from viewed
 * objects reach an item's ViewNotify, which updates the node or passes them to the navigator.
 * RegisterTreeViewItemClasses installs the item classes and the routine that serves definition
 * requests.
 */
#include "TreeViewItemObject.h"

#include "FormViewProjectObject.h"
#include "FrameView.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceClassRegistry.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/AppStrings.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "objectmodel/BaseObject.h"
#include "project/IOsObject.h"
#include "project/ProjectAnalyser.h"
#include "project/ProjectAutoRouter.h"
#include "project/ProjectObject.h"
#include "project/SensitivityBlockObject.h"
#include "project/UnitObject.h"
#include "project/UpdateFailureObject.h"
#include "project/XMLProject.h"

#include <QDir>
#include <QScrollArea>
#include <QTreeWidget>

namespace {

// The images of the nodes that the program makes without a definition.
constexpr int kIPAddressListImage = 9;
constexpr int kIOGroupImage = 12;

// The constructor of TTreeViewItem raises this count and its destructor lowers it; items waiting
// for deleteLater still count.
int& LiveItems() {
    static int count = 0;
    return count;
}

// Empty until SetClock gives a function; Now falls back to the system time while it is empty.
TTreeViewProjectNode::TClock& Clock() {
    static TTreeViewProjectNode::TClock clock;
    return clock;
}

// Runs the step; an exception is swallowed. False when it raised.
template <class F> bool Swallowing(F&& step) {
    try {
        step();
        return true;
    } catch (...) {
        // The destructors and DetachNode rely on this: an exception that leaves a destructor would
        // end the program.
        return false;
    }
}

// The caption text is the value of the Caption element's first child. An element without children
// falls back to its own value, and a definition without the element gives an empty string.
QString DefinitionCaption(const TXMLReferenceTreeView& definition) {
    const TXmlNode caption = definition.Node().SelectSingleNode(QStringLiteral("Caption"));
    if (!caption)
        return {};
    const TXmlNode text = caption.FirstChild();
    return text ? text.NodeValue() : caption.NodeValue();
}

// False for an object that is not a TObjectBasic, so such an object does get a node.
bool IsUnselectedBasic(TObject* object) {
    auto* basic = AsObjectBasic(object);
    return basic && !basic->IsSelected();
}

TTreeNode* ChildNode(QTreeWidgetItem* parent, int index) {
    return AsTreeNode(parent->child(index));
}

} // namespace

// ---- nodes and tree ----

TTreeNode::~TTreeNode() {
    // The item is freed later, in the event loop, so it must drop its pointer to this node now.
    // DetachNode also ends its registration, so no notice reaches it in between.
    if (TTreeViewItem* item = FItem) {
        item->DetachNode();
        item->deleteLater();
    }
}

void TTreeNode::SetItem(TTreeViewItem* item) {
    // Setting the same item again must not retire it, hence the comparison. A replaced item is
    // detached first, as in the destructor.
    if (TTreeViewItem* old = FItem; old && old != item) {
        old->DetachNode();
        old->deleteLater();
    }
    FItem = item;
}

// The project node's tooltip is the path of its project file, worked out when the view asks for
// it, so it follows a change of the file name. Other roles, columns and nodes use the stored data.
QVariant TTreeNode::data(int column, int role) const {
    if (role == Qt::ToolTipRole && column == 0)
        if (const auto* item = qobject_cast<const TTreeViewProjectNode*>(FItem.data()))
            if (TProject* project = AsProject(item->Object()); project && project->GetXMLProject())
                return QDir::toNativeSeparators(project->GetXMLProject()->FileName());
    return QTreeWidgetItem::data(column, role);
}

TTreeNode* AsTreeNode(QTreeWidgetItem* item) {
    return dynamic_cast<TTreeNode*>(item);
}

TNavigatorTree::TNavigatorTree(QTreeWidget& widget, QObject* navigator)
    : FWidget(widget), FNavigator(navigator) {}

// Inserts in front of the given node, or at the end when that node is null or not a child of the
// parent. Without a parent the node goes to the top level. With three children and the second as
// "before" the index is 1; with null it is -1, which becomes 3.
TTreeNode* TNavigatorTree::InsertNode(TTreeNode* parent, TTreeNode* before, const QString& text) {
    auto node = std::make_unique<TTreeNode>();
    node->setText(0, text);
    // Taken before release() hands the node to its parent or to the widget, which own it from then
    // on.
    TTreeNode* raw = node.get();
    if (parent) {
        const int index = before ? parent->indexOfChild(before) : -1;
        parent->insertChild(index < 0 ? parent->childCount() : index, node.release());
    } else {
        const int index = before ? FWidget.indexOfTopLevelItem(before) : -1;
        FWidget.insertTopLevelItem(index < 0 ? FWidget.topLevelItemCount() : index, node.release());
    }
    return raw;
}

void TNavigatorTree::DeleteNode(TTreeNode* node) {
    // The base class destructor takes the node out of its tree and deletes its children, and each
    // TTreeNode among them retires its own item.
    delete node;
}

TTreeNode* TNavigatorTree::AddChildNode(TTreeNode* parent) {
    return InsertNode(parent, nullptr, QString());
}

// Leaves the node as it is when the object is null or not a tree item. Otherwise the old item is
// retired first, then the new one learns its node and gets its images drawn there, and last it
// loads, since loading may write to the node.
void TNavigatorTree::AttachItem(TTreeNode* node, QObject* item) {
    auto* treeItem = AsTreeViewItem(item);
    if (!node || !treeItem)
        return;
    node->SetItem(treeItem);
    treeItem->AttachToNode(node);
    treeItem->LoadFromObject();
}

QObject* TNavigatorTree::NodeItem(TTreeNode* node) const {
    return node ? node->Item() : nullptr;
}

void TNavigatorTree::ClearNode(TTreeNode* node) {
    if (!node)
        return;
    // A deleted child removes itself from the parent, so the next one moves to index 0 until none
    // is left.
    while (node->childCount() > 0)
        delete node->child(0);
}

void TNavigatorTree::SetNodeText(TTreeNode* node, const QString& text) {
    if (node)
        node->setText(0, text);
}

// Returns null when the node is null, the class name is unknown or the class cannot be built as a
// tree item; the node then keeps the item it had.
QObject* TNavigatorTree::SetNodeItem(TTreeNode* node, TObjectBase* object, const QString& itemClassName) {
    const TClassRef* itemClass = FindRegisteredClass(itemClassName);
    if (!node || !itemClass)
        return nullptr;
    TTreeViewItem* item = TTreeViewItem::BuildOfClass(*itemClass, FNavigator, object, node);
    AttachItem(node, item);
    return item;
}

// An index from 0 to childCount - 1 inserts in front of that child, and other values append: with
// three children, 1 goes before the second, while 3 and -1 go to the end. The class and the
// object's selection are checked before the node is made, so a refused request leaves the tree
// unchanged.
TTreeNode* TNavigatorTree::InsertChildItem(TTreeNode* parent, int index, const QString& caption,
                                           TObjectBase* object, const QString& itemClassName) {
    const TClassRef* itemClass = FindRegisteredClass(itemClassName);
    if (!itemClass || IsUnselectedBasic(object))
        return nullptr;
    TTreeNode* before =
        parent && index >= 0 && index < parent->childCount() ? ChildNode(parent, index) : nullptr;
    TTreeNode* node = InsertNode(parent, before, caption);
    AttachItem(node, TTreeViewItem::BuildOfClass(*itemClass, FNavigator, object, node));
    return node;
}

// Gives -1 for a null child or one that is not directly below the parent; a null parent means the
// top level.
int TNavigatorTree::ChildIndex(TTreeNode* parent, TTreeNode* child) const {
    if (!child)
        return -1;
    return parent ? parent->indexOfChild(child) : FWidget.indexOfTopLevelItem(child);
}

void TNavigatorTree::SetNodeDefinition(TTreeNode* node, TXMLReferenceTreeView* definition) {
    if (TTreeViewItem* item = node ? node->Item() : nullptr)
        item->SetDefinition(definition);
}

// ---- TTreeViewItem ----

const TClassRef& TTreeViewItem::ClassRef() {
    static const TClassRef ref(QStringLiteral("TTreeViewItem"), &TObject::ClassRef());
    // Runs once, on the first call. It must stay below ref, which has to exist before the makers
    // are set on it.
    static const bool hasMakers = [] {
        ref.SetFactory<TTreeViewItemInstanceMaker>(
            std::function<TTreeViewItemInstanceMaker>([]() -> TTreeViewItem* { return new TTreeViewItem; }));
        // Items of the model's own nodes belong to a navigator; the node is attached by the navigator's tree.
        ref.SetFactory<TTreeItemMaker>(std::function<TTreeItemMaker>([](const TTreeItemRequest& request) {
            return request.Owner ? static_cast<QObject*>(BuildOfClass(request.ItemClass, request.Owner,
                                                                      request.Object, nullptr))
                                 : nullptr;
        }));
        return true;
    }();
    (void)hasMakers;
    return ref;
}

TTreeViewItem::TTreeViewItem() {
    ++LiveItems();
}

TTreeViewItem::~TTreeViewItem() {
    // Virtual calls in a destructor do not reach derived classes, so this runs the version of
    // TTreeViewItem itself.
    Swallowing([this] { UnregisterViewedObjects(); });
    // A save icon timer that is still stored goes with the item; deleting null does nothing.
    delete FSaveIconTimer.data();
    --LiveItems();
}

int TTreeViewItem::LiveCount() {
    return LiveItems();
}

// Builds an item in two steps: the maker of the class constructs it bare, then Create gives it its
// navigator, object and node. Null when the class does not derive from TTreeViewItem or has no
// maker. The caller receives the pointer, normally to hand it to a node.
TTreeViewItem* TTreeViewItem::BuildOfClass(const TClassRef& classRef, QObject* navigator, TObject* object,
                                           TTreeNode* node) {
    const auto* maker = classRef.Factory<TTreeViewItemInstanceMaker>();
    if (!classRef.InheritsFrom(TTreeViewItem::ClassRef()) || !maker)
        return nullptr;
    // Frees the item when Create raises.
    std::unique_ptr<TTreeViewItem> item((*maker)());
    item->Create(navigator, object, node);
    return item.release();
}

void TTreeViewItem::Create(QObject* navigator, TObject* object, TTreeNode* node) {
    // Milliseconds the save icon stays after a save; the project node adds them to Now().
    FInterval = 1000;
    FNavigator = navigator;
    FObject = TObjectRef(object);
    // May be null, as for items made through the TTreeItemMaker; AttachToNode supplies the node
    // later.
    FNode = node;
}

void TTreeViewItem::SetIndexes(int index) {
    FImageIndex = index;
    FSelectedIndex = index;
    FStateIndex = index;
    UpdateImages();
}

// Writes the indexes under roles of their own, which the standard item painting does not read, so
// the code that draws the tree has to fetch them with the same offsets 1, 2 and 3. Without a node
// nothing is written; AttachToNode calls this again, so indexes set earlier are not lost.
void TTreeViewItem::UpdateImages() {
    if (!FNode)
        return;
    FNode->setData(0, Qt::UserRole + 1, FImageIndex);
    FNode->setData(0, Qt::UserRole + 2, FSelectedIndex);
    FNode->setData(0, Qt::UserRole + 3, FStateIndex);
}

// Takes over the images and the caption of the definition. Null is stored too, but then the images
// and the text stay as they were. The expanded index is kept in the item and not written to the
// node.
void TTreeViewItem::SetDefinition(TXMLReferenceTreeView* definition) {
    FDefinition = definition;
    if (!definition)
        return;
    FImageIndex = definition->ImgIndex();
    FSelectedIndex = definition->SelIndex();
    FStateIndex = definition->StateIndex();
    FExpandedIndex = definition->ExpandedIndex();
    if (FNode)
        FNode->setText(0, DefinitionCaption(*definition));
    UpdateImages();
}

// Without a root or its definitions the item keeps its present definition. Otherwise the
// definition found or created under the name is set, or null when it is not a tree view
// definition.
void TTreeViewItem::SetDefinitionFromNode(TXMLApp* root, const TXmlNode& node, const QString& name) {
    TXMLReferenceBase* manager = root ? root->Definitions() : nullptr;
    if (!manager)
        return;
    SetDefinition(AsXMLReferenceTreeView(
        manager->FindOrCreateChild(TXMLReferenceTreeView::ClassRef(), node, name, true)));
}

void TTreeViewItem::RefreshText() {
    if (FNode)
        FNode->setText(0, GetText());
}

TFrame_View* TTreeViewItem::View() const {
    return qobject_cast<TFrame_View*>(FView.data());
}

void TTreeViewItem::SetView(TFrame_View* frame) {
    FView = frame;
}

TObjectBase* TTreeViewItem::ObjectBase() const {
    return AsObjectBase(Object());
}

// An object that was not created from a definition makes its own frame. For the others the
// "FrameView" definition below this item's definition names the frame class, which must derive
// from TFrame_View. Null when a part of that chain is absent.
QObject* TTreeViewItem::CreateDefinitionFrame(QWidget* parent) {
    TObjectBase* object = ObjectBase();
    if (!object)
        return nullptr;
    if (!object->CreatedFromDefinition())
        return object->CreateFrameView(parent);
    if (!FDefinition)
        return nullptr;
    auto* definition = dynamic_cast<TXMLReferenceFrameView*>(FDefinition->FindOrCreateByPath(
        TXMLReferenceFrameView::ClassRef(), QStringLiteral("FrameView"), true));
    const TClassRef* frameClass = definition ? definition->TypeClass() : nullptr;
    if (!frameClass || !frameClass->InheritsFrom(TFrame_View::ClassRef()))
        return nullptr;
    return TFrame_View::BuildOfClassForDefinition(*frameClass, parent, nullptr, object, definition);
}

QObject* TTreeViewItem::CreateFrameView(QWidget* parent) {
    return CreateDefinitionFrame(parent);
}

QObject* TTreeViewItem::CreateListFrameView(QWidget* parent) {
    TObjectListBase* list = AsObjectListBase(Object());
    return list ? list->CreateListFrameView(parent) : nullptr;
}

// Opens the object in a window of its own, in two guarded steps: building the window, then filling
// it. An exception in either step ends in null, so callers must test the result.
TForm_ViewProjectObject* TTreeViewItem::CreateProjectObjectWindow(QObject* navigator) {
    TForm_ViewProjectObject* window = nullptr;
    if (!Swallowing(
            [&] { window = TForm_View::BuildForObject<TForm_ViewProjectObject>(navigator, Object()); }) ||
        !window)
        return nullptr;
    const bool built = Swallowing([&] {
        window->SetItemText(FNode ? FNode->text(0) : QString());
        window->LoadFromObject();
        // The frame belongs to this pointer until its type is checked, so an object of another
        // type is deleted when the exception below leaves the block.
        std::unique_ptr<QObject> made(CreateFrameView(window->Panel_Item));
        auto* frame = qobject_cast<TFrame_View*>(made.get());
        // Raising sends a missing frame down the same path as a failed load: the window is deleted
        // and the result is null.
        if (!frame)
            throw Exception(QStringLiteral("No frame"));
        made.release();
        window->SetHostedFrame(frame);
        frame->RegisterViewedObject();
        // The panel takes the frame's size and the window is fitted to the panel: a frame of 600 x
        // 400 in a panel at y 40 gives a window of 600 x 440.
        window->Panel_Item->resize(frame->size());
        window->resize(window->Panel_Item->width(), window->Panel_Item->y() + window->Panel_Item->height());
        frame->RescaleNow();
        // Read after RescaleNow, so the minimum is the panel's size once the frame has been
        // rescaled.
        window->Panel_Item->setMinimumSize(window->Panel_Item->size());
    });
    if (built)
        return window;
    // The window exists but could not be filled, so it is removed instead of being shown half
    // built.
    delete window;
    return nullptr;
}

// Searches the whole subtree below this item's node, but not that node itself, and returns the
// first match from top to bottom. The pending list works as a stack: children are pushed in
// reverse order, so takeLast yields the first child and goes through its descendants before its
// next sibling.
TTreeNode* TTreeViewItem::FindNodeOfDefinition(const TXMLReferenceTreeView* definition) const {
    if (!FNode)
        return nullptr;
    QList<QTreeWidgetItem*> pending;
    for (int i = FNode->childCount() - 1; i >= 0; --i)
        pending.append(FNode->child(i));
    while (!pending.isEmpty()) {
        TTreeNode* node = AsTreeNode(pending.takeLast());
        // A widget item that is not a TTreeNode is passed over together with its children.
        if (!node)
            continue;
        if (node->Item() && node->Item()->Definition() == definition)
            return node;
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append(node->child(i));
    }
    return nullptr;
}

// Adds nodes for the direct child definitions that have none yet and appends the new nodes to the
// list. With three child definitions and nodes for two of them, at most one is added; a second
// call finds that one and adds nothing.
void TTreeViewItem::AddMissingChildNodes(TTreeNodeArray& nodes) {
    auto* tree = FNode && FNode->treeWidget() ? FNode->treeWidget() : nullptr;
    if (!FDefinition || !tree)
        return;
    TNavigatorTree navigatorTree(*tree, FNavigator);
    for (TXMLReferenceObject* child : FDefinition->Nodes()) {
        auto* definition = AsXMLReferenceTreeView(child);
        // The search covers deeper levels because a definition's ParentNode can place its node
        // further down.
        if (!definition || FindNodeOfDefinition(definition))
            continue;
        // An object that is absent or not selected gets no node now; a later call can add it once
        // that has changed.
        TObjectBase* object = TObjectBase::FindObjectBaseOf(Object(), definition->StructRefID());
        if (object && object->IsSelected())
            if (TTreeNode* node =
                    AddTreeViewNodeFromDefinition(FNavigator, navigatorTree, FNode, definition, object))
                nodes.append(node);
    }
}

// An object without a selection state, or no object at all, counts as selected.
bool TTreeViewItem::IsObjectSelected() const {
    auto* basic = AsObjectBasic(Object());
    return !basic || basic->IsSelected();
}

// The routine captures nothing and finds the item from the view argument, so one routine serves
// every item.
TViewNotifyRoutine TTreeViewItem::GetNotifyRoutine() {
    return [](TObject* view, const TViewNotification& record) {
        auto* item = dynamic_cast<TTreeViewItem*>(view);
        if (!item)
            return;
        item->ViewNotify(record);
        // ViewNotify goes first, while the item still knows the object. Forgetting it afterwards
        // keeps later code from using an object that is going away; classes that register also
        // clear their flag there.
        if (record.Kind == vnObjectDestroying && record.Obj && record.Obj == item->Object())
            item->ForgetObject();
    };
}

void TTreeViewItem::AttachToNode(TTreeNode* node) {
    FNode = node;
    UpdateImages();
}

// Called from the node's destructor as well. The pointer is cleared first, so code run while
// unregistering finds no node to write to.
void TTreeViewItem::DetachNode() {
    FNode = nullptr;
    Swallowing([this] { UnregisterViewedObjects(); });
}

IConfigObjView* TTreeViewItem::GetParentView() const {
    return dynamic_cast<IConfigObjView*>(FNavigator.data());
}

// Hands the notice on with this item as the sender. It is dropped when the navigator is not an
// IConfigObjView.
void TTreeViewItem::ForwardToNavigator(const TViewNotification& record) {
    if (auto* navigator = dynamic_cast<IConfigObjView*>(FNavigator.data()))
        navigator->ParentNotify(this, record);
}

void TTreeViewItem::ClearSaveIcon() {
    // An invalid end time means that no save icon is shown.
    FSaveIconEnd = {};
    SetSaveIconTimer(nullptr);
}

// Just forgets the timer that has fired, without deleting it, unlike SetSaveIconTimer, which
// deletes a stored timer when another one or null takes its place.
void TTreeViewItem::SaveIconTimerFired() {
    FSaveIconTimer = nullptr;
    FSaveIconEnd = {};
}

void TTreeViewItem::SetSaveIconTimer(QObject* timer) {
    // Passing the stored timer again must not delete it. Deletion is deferred, so this can be
    // called while that timer is being handled.
    if (FSaveIconTimer && FSaveIconTimer != timer)
        FSaveIconTimer->deleteLater();
    FSaveIconTimer = timer;
}

// ---- project root ----

T_DEFINE_TREE_ITEM_CLASS(TTreeViewProjectNode, TTreeViewItem)

void TTreeViewProjectNode::SetClock(TClock clock) {
    Clock() = std::move(clock);
}

// UTC is the fallback, so the end time of the save icon does not jump when local clocks change.
QDateTime TTreeViewProjectNode::Now() {
    return Clock() ? Clock()() : QDateTime::currentDateTimeUtc();
}

TTreeViewProjectNode::TTreeViewProjectNode() = default;

TTreeViewProjectNode::~TTreeViewProjectNode() {
    // The item leaves the analyser's viewers before it gives the analyser up, so the analyser
    // keeps no pointer to a destroyed viewer.
    if (FAnalyser)
        FAnalyser->RemoveViewer(this);
    FAnalyser.reset();
    FAutoRouter.reset();
}

void TTreeViewProjectNode::Create(QObject* navigator, TObject* object, TTreeNode* node) {
    // Comes first, because the steps below read the object and the node it stores.
    TTreeViewItem::Create(navigator, object, node);
    FKeepView = true;
    SetIndexes(0);
    // The analyser and the auto router need a navigator that is a TObject; without one the
    // analyser stays empty. SetDefinition tries to make the router again.
    if (auto* owner = dynamic_cast<TObject*>(navigator)) {
        FAnalyser = TBaseView::Build<TProjectAnalyser>(owner, AsProject(object));
        FAnalyser->AddViewer(this);
        FAutoRouter = TProjectAutoRouter::Create(owner, AsProject(object));
    }
    RegisterViewedObjects();
}

// Does not call the base version, so the node keeps the project's name and image 0 instead of the
// caption and images of the definition.
void TTreeViewProjectNode::SetDefinition(TXMLReferenceTreeView* definition) {
    FDefinition = definition;
    FProjectTreeView = definition;
    if (!FAutoRouter)
        FAutoRouter = TProjectAutoRouter::Create(dynamic_cast<TObject*>(Navigator()), AsProject(Object()));
}

QObject* TTreeViewProjectNode::CreateFrameView(QWidget* parent) {
    TProject* project = AsProject(Object());
    return project ? project->CreateViewFrame(parent) : nullptr;
}

// Handles two kinds of notice. One comes from the project's XML document and carries the project
// in Extra; it drives the save icon. The other comes from the project itself and renames the node.
void TTreeViewProjectNode::ViewNotify(const TViewNotification& record) {
    TProject* project = AsProject(Object());
    if (!project)
        return;
    if (record.Extra == project && record.Obj && record.Obj == project->GetXMLProject()) {
        const bool modified = project->GetXMLProject()->Modified();
        // True just for the change from modified to saved, so it must be read before FUnsaved is
        // updated. With an interval of 1000, a save at 12:00:00.000 sets the end to 12:00:01.000;
        // a second unmodified notice at 12:00:00.400 finds FUnsaved false and leaves that end
        // alone.
        const bool justSaved = FUnsaved && !modified;
        // Noted before the end time changes, because a new edit that removes the icon needs a
        // repaint as well.
        const bool shown = FSaveIconEnd.isValid();
        FUnsaved = modified;
        // A repeated notice after the save keeps the icon for the rest of its interval.
        if (justSaved)
            FSaveIconEnd = Now().addMSecs(FInterval);
        else if (modified)
            FSaveIconEnd = QDateTime();
        // The navigator draws the icon when it paints the node.
        if ((shown || justSaved) && FNode && FNode->treeWidget())
            FNode->treeWidget()->viewport()->update();
    }
    if (record.Obj != project)
        return;
    if (record.Kind == vnValueChanged || record.Kind == vnNameChanged)
        if (FNode)
            FNode->setText(0, project->Name());
}

// The flag keeps registration and removal in pairs: a second call does not register the item
// twice, and a null object leaves the flag unset, so a later call can still succeed.
void TTreeViewProjectNode::RegisterViewedObjects() {
    if (TProject* project = AsProject(Object()); project && !FRegistered) {
        project->RegisterView(this);
        FRegistered = true;
    }
}

void TTreeViewProjectNode::UnregisterViewedObjects() {
    if (!FRegistered)
        return;
    // Cleared before the call, so a nested call made while unregistering returns at once.
    FRegistered = false;
    if (TProject* project = AsProject(Object())) {
        project->UnregisterView(this);
    }
}

void TTreeViewProjectNode::ForgetObject() {
    // The object is going away and must not be called again; with the flag cleared,
    // UnregisterViewedObjects returns early.
    FRegistered = false;
    TTreeViewItem::ForgetObject();
}

// ---- units ----

T_DEFINE_TREE_ITEM_CLASS(TTreeViewUnitsNode, TTreeViewItem)

void TTreeViewUnitsNode::Create(QObject* navigator, TObject* object, TTreeNode* node) {
    TTreeViewItem::Create(navigator, object, node);
    FKeepView = true;
    // The default image; SetDefinition replaces it when a definition is set later.
    SetIndexes(1);
    RegisterViewedObjects();
}

QObject* TTreeViewUnitsNode::CreateFrameView(QWidget* parent) {
    TObjectBase* units = ObjectBase();
    return units ? units->CreateFrameView(parent) : nullptr;
}

void TTreeViewUnitsNode::RegisterViewedObjects() {
    if (TObjectBase* units = ObjectBase(); units && !FRegistered) {
        units->RegisterView(this);
        FRegistered = true;
    }
}

void TTreeViewUnitsNode::UnregisterViewedObjects() {
    if (!FRegistered)
        return;
    FRegistered = false;
    if (TObjectBase* units = ObjectBase()) {
        units->UnregisterView(this);
    }
}

// The unit adds its own node below this one, so unit types can differ in what they insert.
// TNavigatorTree holds just a reference to the widget and the navigator, so a temporary one is
// enough.
void TTreeViewUnitsNode::AddUnitNode(TObject* unit) {
    auto* tree = FNode ? FNode->treeWidget() : nullptr;
    auto* unitBase = dynamic_cast<TUnitBase*>(unit);
    if (!tree || !unitBase)
        return;
    TNavigatorTree navigatorTree(*tree, FNavigator);
    unitBase->AddNavigatorNode(FNavigator, navigatorTree, nullptr, FNode);
}

void TTreeViewUnitsNode::ViewNotify(const TViewNotification& record) {
    // Notices from other objects are ignored, also those from single units.
    if (record.Obj != Object())
        return;
    // An added unit gets its node at once and the branch is opened to show it. Opening can run
    // code connected to the tree, and an exception from there must not stop the notice. A replaced
    // unit is left to the navigator.
    if (record.Kind == vnListItemAdded && dynamic_cast<TUnitBase*>(record.Data)) {
        AddUnitNode(record.Data);
        if (FNode && !FNode->isExpanded())
            Swallowing([this] { FNode->setExpanded(true); });
    } else if (record.Kind == vnListItemReplaced) {
        ForwardToNavigator(record);
    }
}

void TTreeViewUnitsNode::ForgetObject() {
    FRegistered = false;
    TTreeViewItem::ForgetObject();
}

T_DEFINE_TREE_ITEM_CLASS(TTreeViewUnitsIPAddressListNode, TTreeViewItem)

void TTreeViewUnitsIPAddressListNode::Create(QObject* navigator, TObject* object, TTreeNode* node) {
    TTreeViewItem::Create(navigator, object, node);
    // Made without a definition: an image of its own, which a definition may replace.
    SetIndexes(kIPAddressListImage);
    RegisterViewedObjects();
}

// ---- unit parts ----

T_DEFINE_TREE_ITEM_CLASS(TTreeViewUnit, TTreeViewItem)

TTreeViewUnit::~TTreeViewUnit() {
    // The base destructor would no longer reach this override, so the registration is ended here.
    // The qualified name states which version runs, since the parts of derived classes are already
    // gone.
    Swallowing([this] { TTreeViewUnit::UnregisterViewedObjects(); });
}

void TTreeViewUnit::Create(QObject* navigator, TObject* object, TTreeNode* node) {
    TTreeViewItem::Create(navigator, object, node);
    // Registers before the Create of a derived class continues, so a notice can arrive while the
    // default image is not yet set.
    RegisterViewedObjects();
}

void TTreeViewUnit::RegisterViewedObjects() {
    if (TObjectBasic* object = AsObjectBasic(Object()); object && !FRegistered) {
        object->RegisterView(this);
        FRegistered = true;
    }
}

void TTreeViewUnit::UnregisterViewedObjects() {
    if (!FRegistered)
        return;
    FRegistered = false;
    if (TObjectBasic* object = AsObjectBasic(Object())) {
        object->UnregisterView(this);
    }
}

void TTreeViewUnit::ForgetObject() {
    FRegistered = false;
    TTreeViewItem::ForgetObject();
}

// The default for the unit parts: a change in the child structure goes to the navigator, and other
// kinds are ignored.
void TTreeViewUnit::ViewNotify(const TViewNotification& record) {
    if (record.Kind == vnChildStructureChanged)
        ForwardToNavigator(record);
}

T_DEFINE_TREE_ITEM_CLASS(TTreeViewUnitNode, TTreeViewUnit)

void TTreeViewUnitNode::Create(QObject* navigator, TObject* object, TTreeNode* node) {
    TTreeViewUnit::Create(navigator, object, node);
    // Overwrites nothing from a definition, because this runs during building and the definition
    // is set afterwards.
    SetIndexes(2);
}

// Null is ignored, so a definition once set stays. Text and image are left alone too, as the text
// follows the unit's name and the image was set in Create.
void TTreeViewUnitNode::SetDefinition(TXMLReferenceTreeView* definition) {
    if (definition)
        FDefinition = definition;
}

QObject* TTreeViewUnitNode::CreateFrameView(QWidget* parent) {
    auto* unit = dynamic_cast<TUnitBase*>(Object());
    return unit ? unit->CreateUnitFrame(parent, parent, FDefinition) : nullptr;
}

// Asks the unit to leave its project and does not touch the node here.
void TTreeViewUnitNode::DeleteUnit() {
    if (auto* unit = dynamic_cast<TUnitBase*>(Object()))
        unit->DeleteFromProject();
}

void TTreeViewUnitNode::ViewNotify(const TViewNotification& record) {
    auto* unit = dynamic_cast<TUnitBase*>(Object());
    // Without a unit, or for a notice about another object, the general handling for unit parts
    // applies.
    if (!unit || record.Obj != Object()) {
        TTreeViewUnit::ViewNotify(record);
        return;
    }
    switch (record.Kind) {
    case vnValueChanged:
    case vnNameChanged:
        if (FNode)
            FNode->setText(0, unit->GetUnitName());
        break;
    // Both concern the unit as a whole, so the navigator gets them instead of this node acting on
    // itself.
    case vnObjectDiscarding:
    case vnUnitReplaced:
        ForwardToNavigator(record);
        break;
    default:
        TTreeViewUnit::ViewNotify(record);
    }
}

// The groups and parts below descend from TTreeViewUnit and take their registration and notice
// handling from it. TTreeViewUnitPartItem and TTreeViewUnitIOKind serve as bases: their subclasses
// supply ExpectedClassName or CreateKindFrame, and the two are not in the registration list at the
// end.
T_DEFINE_TREE_ITEM_CLASS(TTreeViewUnitItemGroup, TTreeViewUnit)
T_DEFINE_TREE_ITEM_CLASS(TTreeViewUnitItemExt, TTreeViewUnitItemGroup)
T_DEFINE_CLASS(TTreeViewUnitPartItem, TTreeViewUnitItemGroup)
T_DEFINE_TREE_ITEM_CLASS(TTreeViewUnitIOs, TTreeViewUnitItemGroup)
T_DEFINE_CLASS(TTreeViewUnitIOKind, TTreeViewUnitIOs)

void TTreeViewUnitIOs::Create(QObject* navigator, TObject* object, TTreeNode* node) {
    TTreeViewUnitItemGroup::Create(navigator, object, node);
    // The image of the group itself; the single kinds replace it with their own in the Create that
    // the macro below writes.
    SetIndexes(kIOGroupImage);
}

QObject* TTreeViewUnitPartItem::CreateFrameView(QWidget* parent) {
    TObjectBase* object = ObjectBase();
    // When the expected name is not registered the lookup gives null and the class check is
    // skipped, so the object's own frame is still made. A registered name refuses objects of other
    // classes: the Ethernet item accepts a TNetworkDevice or a class derived from it.
    const TClassRef* expected = FindRegisteredClass(ExpectedClassName());
    if (!object || (expected && !object->ClassType().InheritsFrom(*expected)))
        return nullptr;
    return object->CreateFrameView(parent);
}

// Checks the object once for the five kinds; the subclass then picks the operation of TIOs.
QObject* TTreeViewUnitIOKind::CreateFrameView(QWidget* parent) {
    TIOs* ios = dynamic_cast<TIOs*>(ObjectBase());
    return ios ? CreateKindFrame(*ios, parent) : nullptr;
}

// The parent's Create runs first, so the index given here wins. A negative index keeps what the
// parent set: TTreeViewUnitSerial passes -1 and sets no image, and TTreeViewUnitRS232, built on
// it, then sets 6.
#define T_DEFINE_INDEXED_ITEM(Class, Parent, Index)                                                          \
    T_DEFINE_TREE_ITEM_CLASS(Class, Parent)                                                                  \
    void Class::Create(QObject* navigator, TObject* object, TTreeNode* node) {                               \
        Parent::Create(navigator, object, node);                                                             \
        if ((Index) >= 0)                                                                                    \
            SetIndexes(Index);                                                                               \
    }

// Expected must be a string literal, as QStringLiteral builds its data at compile time.
#define T_DEFINE_PART_ITEM(Class, Parent, Index, Expected)                                                   \
    T_DEFINE_INDEXED_ITEM(Class, Parent, Index)                                                              \
    QString Class::ExpectedClassName() const {                                                               \
        return QStringLiteral(Expected);                                                                     \
    }

// FrameOperation is the bare name of a member function of TIOs and is called on the object, so a
// wrong name fails to compile.
#define T_DEFINE_IO_KIND_ITEM(Class, Index, FrameOperation)                                                  \
    T_DEFINE_INDEXED_ITEM(Class, TTreeViewUnitIOKind, Index)                                                 \
    QObject* Class::CreateKindFrame(TIOs& ios, QWidget* parent) {                                            \
        return ios.FrameOperation(this, parent);                                                             \
    }

// Each line writes out a Create and one more function. For TTreeViewUnitDigitalInputs that is
// image 6 and a call to ios.CreateDigitalInputsFrame(this, parent). A parent must stand above its
// subclass in the hierarchy, as TTreeViewUnitSerial does for the RS232 and RS485 items.
T_DEFINE_IO_KIND_ITEM(TTreeViewUnitPulsedOutputs, 7, CreatePulsedOutputsFrame)
T_DEFINE_IO_KIND_ITEM(TTreeViewUnitDigitalOutputs, 7, CreateDigitalOutputsFrame)
T_DEFINE_IO_KIND_ITEM(TTreeViewUnitDigitalInputs, 6, CreateDigitalInputsFrame)
T_DEFINE_IO_KIND_ITEM(TTreeViewUnitAnalogueInputs, 13, CreateAnalogueInputsFrame)
T_DEFINE_IO_KIND_ITEM(TTreeViewUnitAnalogueOutputs, 13, CreateAnalogueOutputsFrame)
T_DEFINE_PART_ITEM(TTreeViewUnitMappings, TTreeViewUnitPartItem, 8, "TMappings2")
T_DEFINE_PART_ITEM(TTreeViewUnitSerial, TTreeViewUnitPartItem, -1, "TSerial")
T_DEFINE_PART_ITEM(TTreeViewUnitRS232, TTreeViewUnitSerial, 6, "TSerial")
T_DEFINE_PART_ITEM(TTreeViewUnitRS485, TTreeViewUnitSerial, 6, "TSerial")
T_DEFINE_PART_ITEM(TTreeViewUnitEthernet, TTreeViewUnitPartItem, 9, "TNetworkDevice")
T_DEFINE_PART_ITEM(TTreeViewUnitModbusTCP, TTreeViewUnitPartItem, 8, "TModbusTCP")
T_DEFINE_PART_ITEM(TTreeViewUnitSensitivityBlocks, TTreeViewUnitPartItem, 4, "TSensitivityBlocks")
T_DEFINE_PART_ITEM(TTreeViewUnitUpdateFailures, TTreeViewUnitPartItem, 3, "TUpdateFailures")

QObject* TTreeViewUnitSensitivityBlocks::CreateFrameView(QWidget* parent) {
    // Replaces the frame routine of the part items, so the check by class name is not used here;
    // the cast does that work.
    TSensitivityBlocks* blocks = AsSensitivityBlocks(Object());
    return blocks ? blocks->CreateTableFrame(parent) : nullptr;
}

QObject* TTreeViewUnitUpdateFailures::CreateFrameView(QWidget* parent) {
    // The object is a list, so its frame comes from CreateListFrameView instead of the object's
    // own CreateFrameView.
    return AsUpdateFailures(Object()) ? CreateListFrameView(parent) : nullptr;
}

T_DEFINE_TREE_ITEM_CLASS(TTreeViewUnitVTQDescriptions, TTreeViewUnitItemGroup)

void TTreeViewUnitVTQDescriptions::Create(QObject* navigator, TObject* object, TTreeNode* node) {
    TTreeViewUnitItemGroup::Create(navigator, object, node);
    SetIndexes(1);
}

// The text comes from the program's strings and not from the object, so LoadFromObject can set it
// even when the object is null.
QString TTreeViewUnitVTQDescriptions::GetText() const {
    return AppStrings().ExpansionModules.Expansion;
}

void TTreeViewUnitVTQDescriptions::LoadFromObject() {
    UpdateImages();
    RefreshText();
}

// ---- tree-building routines ----

TTreeNode* AddTreeItemNode(QObject* navigator, TNavigatorTree& tree, TTreeNode* parent, TObject* object,
                           const QString& text, const TClassRef& itemClass) {
    // Refused before a node is made, so an unselected object leaves no empty node behind.
    if (IsUnselectedBasic(object))
        return nullptr;
    TTreeNode* node = tree.InsertNode(parent, nullptr, text);
    tree.AttachItem(node, TTreeViewItem::BuildOfClass(itemClass, navigator, object, node));
    return node;
}

// Makes the node of one definition and, through its child definitions, the whole branch below it.
// Null means that nothing was inserted: no usable item class, an unselected object, or a parent
// path that leads nowhere.
TTreeNode* AddTreeViewNodeFromDefinition(QObject* navigator, TNavigatorTree& tree, TTreeNode* parent,
                                         TXMLReferenceTreeView* definition, TObject* object) {
    const TClassRef* itemClass = definition ? definition->TreeItemClass() : nullptr;
    if (!itemClass || !itemClass->InheritsFrom(TTreeViewItem::ClassRef()) || IsUnselectedBasic(object))
        return nullptr;
    // The path starts at the parent passed in, so a definition can place its node deeper in the
    // branch. The target must exist already, which makes the order of definitions matter.
    if (!definition->ParentNode().isEmpty()) {
        parent = FindChildNodeByPath(parent, definition->ParentNode());
        if (!parent)
            return nullptr;
    }
    // The new node goes in front of the named sibling. When the path finds nothing, the sibling is
    // null and the node is appended.
    TTreeNode* sibling = definition->SiblingNode().isEmpty()
                             ? nullptr
                             : FindChildNodeByPath(parent, definition->SiblingNode());
    TTreeNode* node = tree.InsertNode(parent, sibling, DefinitionCaption(*definition));
    TTreeViewItem* item = TTreeViewItem::BuildOfClass(*itemClass, navigator, object, node);
    // A class that cannot be built leaves a node with just its caption, without an item or
    // children.
    if (!item)
        return node;
    node->SetItem(item);
    // Set before loading, so what LoadFromObject writes to the node replaces the caption and
    // images of the definition.
    item->SetDefinition(definition);
    item->LoadFromObject();
    // Collects the descendants and is then dropped; the caller gets the top node of the branch and
    // reaches the others through it.
    TTreeNodeArray nodes;
    AddTreeViewChildDefinitions(navigator, tree, node, nodes, definition, object);
    return node;
}

void AddTreeViewChildDefinitions(QObject* navigator, TNavigatorTree& tree, TTreeNode* node,
                                 TTreeNodeArray& nodes, TXMLReferenceTreeView* definition, TObject* object) {
    if (!definition || IsUnselectedBasic(object))
        return;
    // Closes the recursion: a definition's node adds its child definitions, which add their nodes
    // in the same way, down to definitions without children.
    AddTreeViewDefinitions(navigator, tree, node, nodes, &definition->Nodes(), object);
}

void AddTreeViewDefinitions(QObject* navigator, TNavigatorTree& tree, TTreeNode* node, TTreeNodeArray& nodes,
                            const TXMLReferenceObjectArray* definitions, TObject* object) {
    // The object is required here because the paths of the definitions start from it.
    if (!object || !definitions || IsUnselectedBasic(object))
        return;
    for (TXMLReferenceObject* child : *definitions) {
        auto* definition = AsXMLReferenceTreeView(child);
        if (!definition)
            continue;
        // The node shows the object its path names from the given one; no node when there is none.
        TObject* shown = definition->StructRefID().isEmpty()
                             ? object
                             : TObjectBase::FindObjectBaseOf(object, definition->StructRefID());
        // The result can still be null, for example for an unselected object; such definitions
        // leave no entry in the list.
        if (shown)
            if (TTreeNode* added = AddTreeViewNodeFromDefinition(navigator, tree, node, definition, shown))
                nodes.append(added);
    }
}

// Follows a path of captions downwards: the first part must equal the text of a child, and the
// rest is looked up below that child. The match is exact and uses the text shown in column 0, so a
// node that has been renamed is no longer found by its old caption.
TTreeNode* FindChildNodeByPath(TTreeNode* node, const QString& path) {
    if (!node)
        return nullptr;
    QString head;
    QString rest;
    SplitPathHead(path, head, rest);
    for (int i = 0; i < node->childCount(); ++i) {
        TTreeNode* child = ChildNode(node, i);
        // The first child with the right text decides. When the rest of the path is not found
        // below it, later children with the same text are not tried.
        if (child && child->text(0) == head)
            return rest.isEmpty() ? child : FindChildNodeByPath(child, rest);
    }
    return nullptr;
}

TTreeViewItem* GetNodeTreeItem(TTreeNode* node) {
    return node ? node->Item() : nullptr;
}

// Gives null for null and for objects of other classes, which AttachItem relies on to reject
// foreign objects.
TTreeViewItem* AsTreeViewItem(QObject* object) {
    return qobject_cast<TTreeViewItem*>(object);
}

TTreeViewUnitNode* AsTreeViewUnitNode(QObject* object) {
    return qobject_cast<TTreeViewUnitNode*>(object);
}

T_DEFINE_REFERENCE_CLASS(TXMLRefProjectTreeView, TXMLReferenceTreeView)

// ---- registration ----

namespace {

// Serves requests that come through the general tree interface. A request can carry a single
// definition, a parent of several, or both; the single one is added first and the result lists the
// added top nodes in that order.
TTreeNodeArray AddDefinitionsFromRequest(const TTreeViewDefinitionsRequest& request) {
    TTreeNodeArray nodes;
    // The nodes are built with TNavigatorTree, so a request with another kind of tree gets an
    // empty list.
    auto* tree = dynamic_cast<TNavigatorTree*>(&request.Tree);
    if (!tree)
        return nodes;
    if (request.Record)
        if (TTreeNode* node = AddTreeViewNodeFromDefinition(request.Owner, *tree, request.ParentNode,
                                                            request.Record, &request.Object))
            nodes.append(node);
    if (request.Definitions)
        AddTreeViewDefinitions(request.Owner, *tree, request.ParentNode, nodes, &request.Definitions->Nodes(),
                               &request.Object);
    return nodes;
}

} // namespace

// Call this at start, before nodes are requested by class name or from definitions. A new item
// class that is to be found by name needs an entry in this list.
void RegisterTreeViewItemClasses() {
    for (const TClassRef* itemClass : {&TTreeViewItem::ClassRef(),
                                       &TTreeViewProjectNode::ClassRef(),
                                       &TTreeViewUnitsNode::ClassRef(),
                                       &TTreeViewUnitsIPAddressListNode::ClassRef(),
                                       &TTreeViewUnit::ClassRef(),
                                       &TTreeViewUnitNode::ClassRef(),
                                       &TTreeViewUnitItemGroup::ClassRef(),
                                       &TTreeViewUnitItemExt::ClassRef(),
                                       &TTreeViewUnitIOs::ClassRef(),
                                       &TTreeViewUnitMappings::ClassRef(),
                                       &TTreeViewUnitSerial::ClassRef(),
                                       &TTreeViewUnitRS232::ClassRef(),
                                       &TTreeViewUnitRS485::ClassRef(),
                                       &TTreeViewUnitPulsedOutputs::ClassRef(),
                                       &TTreeViewUnitDigitalOutputs::ClassRef(),
                                       &TTreeViewUnitDigitalInputs::ClassRef(),
                                       &TTreeViewUnitAnalogueInputs::ClassRef(),
                                       &TTreeViewUnitAnalogueOutputs::ClassRef(),
                                       &TTreeViewUnitEthernet::ClassRef(),
                                       &TTreeViewUnitSensitivityBlocks::ClassRef(),
                                       &TTreeViewUnitUpdateFailures::ClassRef(),
                                       &TTreeViewUnitModbusTCP::ClassRef(),
                                       &TTreeViewUnitVTQDescriptions::ClassRef()})
        RegisterViewClass(*itemClass);
    RegisterReferenceClass(TXMLRefProjectTreeView::ClassRef());
    // From here on, requests to add nodes from definitions are answered by
    // AddDefinitionsFromRequest.
    SetTreeViewDefinitionsAdder(&AddDefinitionsFromRequest);
}

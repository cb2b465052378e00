// Navigator tree items: the node of each model object in the project navigator, the tree they live in,
// and the routines that add nodes for objects and for tree-view definitions.
#pragma once

#include "definitions/XMLReferenceFrameView.h"
#include "foundation/ViewInterface.h"
#include "objectmodel/ObjectTreeNodes.h"
#include "platform/ClassRef.h"
#include "project/ProjectNavigator.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>

class QTreeWidget;
class QWidget;
class TForm_ViewProjectObject;
class TFrame_View;
class TIOs;
class TObjectBase;
class TObjectBasic;
class TProjectAnalyser;
class TProjectAutoRouter;
class TTreeViewItem;
class TXMLApp;

// A node of the navigator tree. It owns its item: deleting the node lets the item go (deferred, since
// the item may be inside one of its own handlers).
struct TTreeNode : public QTreeWidgetItem {
    TTreeNode() = default;
    ~TTreeNode() override;
    TTreeViewItem* Item() const { return FItem; }
    // A different item replaces the one held, which goes as with the node.
    void SetItem(TTreeViewItem* item);
    // A project's node tells its file as its tooltip, so that projects of one name are told apart.
    QVariant data(int column, int role) const override;

private:
    QPointer<TTreeViewItem> FItem;
};

// The navigator's tree as the project model sees it, over a tree widget; items are made by class name.
class TNavigatorTree : public TProjectNavigator {
public:
    TNavigatorTree(QTreeWidget& widget, QObject* navigator);

    TTreeNode* AddChildNode(TTreeNode* parent) override;
    void AttachItem(TTreeNode* node, QObject* item) override;
    QObject* NodeItem(TTreeNode* node) const override;
    void ClearNode(TTreeNode* node) override;
    void SetNodeText(TTreeNode* node, const QString& text) override;
    QObject* SetNodeItem(TTreeNode* node, TObjectBase* object, const QString& itemClassName) override;
    TTreeNode* InsertChildItem(TTreeNode* parent, int index, const QString& caption, TObjectBase* object,
                               const QString& itemClassName) override;
    int ChildIndex(TTreeNode* parent, TTreeNode* child) const override;
    void SetNodeDefinition(TTreeNode* node, TXMLReferenceTreeView* definition) override;

    // A node inserted under the parent (nil: top level) before the sibling, else appended.
    TTreeNode* InsertNode(TTreeNode* parent, TTreeNode* before, const QString& text);
    // Deletes the node with its subtree; the items go with the nodes.
    static void DeleteNode(TTreeNode* node);
    QTreeWidget& Widget() const { return FWidget; }
    QObject* Navigator() const { return FNavigator; }

private:
    QTreeWidget& FWidget;
    QObject* FNavigator;
};

TTreeNode* AsTreeNode(QTreeWidgetItem* item);

// The bare instance of a tree item class.
using TTreeViewItemInstanceMaker = TTreeViewItem*();

// The item of one navigator node: it ties the node to its model object, knows the node's images and
// text, makes the frame the navigator shows and forwards tree-changing notifications to the navigator.
// Not a widget; it lives as long as its node.
class TTreeViewItem : public QObject, public TObject, public IConfigObjView {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewItem)
public:
    TTreeViewItem();
    // Unregisters (failures swallowed), frees the save-icon timer, uncounts the item.
    ~TTreeViewItem() override;

    // A new item of the class for the object on the node; nil for a class that is no item class.
    static TTreeViewItem* BuildOfClass(const TClassRef& classRef, QObject* navigator, TObject* object,
                                       TTreeNode* node);
    // The number of living items.
    static int LiveCount();

    // ---- virtual operations, in slot order ----
    TViewEditMode GetEditMode() const override { return emReadOnly; }
    virtual QObject* CreateFrameView(QWidget* parent);
    bool CommitFieldEdit() override { return true; }
    virtual QString GetText() const { return {}; }
    void ViewNotify(const TViewNotification& /*record*/) override {}
    void ParentNotify(TObject* /*sender*/, const TViewNotification& /*record*/) override {}
    void RegisterViewedObjects() override {}
    void UnregisterViewedObjects() override {}
    void LoadFromObject() override {}
    void RefreshUpdating() override {}
    virtual void UpdateImages();
    virtual void Create(QObject* navigator, TObject* object, TTreeNode* node);
    virtual void SetDefinition(TXMLReferenceTreeView* definition);
    void SetDefinitionFromNode(TXMLApp* root, const TXmlNode& node, const QString& name);

    // ---- the faces ----
    TViewNotifyRoutine GetNotifyRoutine() override;
    QString GetViewName() const override { return {}; }
    IConfigObjView* GetParentView() const override;

    // ---- other operations ----
    void RefreshText();
    QObject* CreateListFrameView(QWidget* parent);
    // A window holding a second frame of the item; nil on any failure, without an error box.
    TForm_ViewProjectObject* CreateProjectObjectWindow(QObject* navigator);
    TTreeNode* FindNodeOfDefinition(const TXMLReferenceTreeView* definition) const;
    void AddMissingChildNodes(TTreeNodeArray& nodes);
    bool IsObjectSelected() const;

    TTreeNode* Node() const { return FNode; }
    void AttachToNode(TTreeNode* node);
    // The node is going: the item stops watching and forgets it.
    void DetachNode();
    // The model object while it lives.
    TObject* Object() const { return FObject.Get(); }
    QObject* Navigator() const { return FNavigator; }
    TFrame_View* View() const;
    void SetView(TFrame_View* frame);
    TXMLReferenceTreeView* Definition() const { return FDefinition; }
    int ImageIndex() const { return FImageIndex; }
    int SelectedIndex() const { return FSelectedIndex; }
    int StateIndex() const { return FStateIndex; }
    int ExpandedIndex() const { return FExpandedIndex; }
    int Interval() const { return FInterval; }
    bool KeepView() const { return FKeepView; }
    bool ExpandWhenSelected() const { return FExpandWhenSelected; }
    bool Unsaved() const { return FUnsaved; }
    const QDateTime& SaveIconEnd() const { return FSaveIconEnd; }
    void ClearSaveIcon();
    // The save-icon timer has fired and frees itself: forget it and the end time.
    void SaveIconTimerFired();
    QObject* SaveIconTimer() const { return FSaveIconTimer; }
    void SetSaveIconTimer(QObject* timer);

protected:
    void SetIndexes(int index);
    // The object is being destroyed; registrations with it are void.
    virtual void ForgetObject() { FObject = TObjectRef(); }
    // The navigator's ParentNotify with this item as sender; nothing when it has none.
    void ForwardToNavigator(const TViewNotification& record);
    // The frame of an object made from no definition, or the "FrameView" of the item's definition.
    QObject* CreateDefinitionFrame(QWidget* parent);
    TObjectBase* ObjectBase() const;

    TTreeNode* FNode = nullptr;
    TObjectRef FObject;
    QPointer<QObject> FNavigator;
    QPointer<QObject> FView;
    TXMLReferenceTreeView* FDefinition = nullptr;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
    int FStateIndex = -1;
    int FExpandedIndex = -1;
    int FInterval = 1000;
    bool FKeepView = false;
    bool FExpandWhenSelected = false;
    bool FUnsaved = false;
    QDateTime FSaveIconEnd;
    QPointer<QObject> FSaveIconTimer;
};

// Defines the metaclass of a tree item class with its instance maker (pair with T_DECLARE_CLASS).
#define T_DEFINE_TREE_ITEM_CLASS(Class, Parent)                                                              \
    T_DEFINE_CLASS_WITH_MAKER(Class, Parent, TTreeViewItemInstanceMaker,                                     \
                              []() -> TTreeViewItem* { return new Class; })

// The project's root node: keeps its frame, shows the save indication and the project's name.
class TTreeViewProjectNode : public TTreeViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewProjectNode)
public:
    using TClock = std::function<QDateTime()>;
    // The clock of the save indication; the system clock when empty.
    static void SetClock(TClock clock);
    static QDateTime Now();

    TTreeViewProjectNode();
    // Leaves the analyser's viewers, then frees the analyser and the router.
    ~TTreeViewProjectNode() override;

    // With a navigator that is a component: the project's traffic analyser, the node its viewer, and its
    // automatic router (the project's tree build gives the node no definition).
    void Create(QObject* navigator, TObject* object, TTreeNode* node) override;
    // Also makes the project's automatic router when there is none yet.
    void SetDefinition(TXMLReferenceTreeView* definition) override;
    QObject* CreateFrameView(QWidget* parent) override;
    void ViewNotify(const TViewNotification& record) override;
    void RegisterViewedObjects() override;
    void UnregisterViewedObjects() override;
    TXMLReferenceTreeView* ProjectTreeView() const { return FProjectTreeView; }
    TProjectAnalyser* Analyser() const { return FAnalyser.get(); }
    TProjectAutoRouter* AutoRouter() const { return FAutoRouter.get(); }

protected:
    void ForgetObject() override;

private:
    TXMLReferenceTreeView* FProjectTreeView = nullptr;
    std::unique_ptr<TProjectAnalyser> FAnalyser;
    std::unique_ptr<TProjectAutoRouter> FAutoRouter;
    bool FRegistered = false;
};

// The "Units" node: keeps its frame, adds a node for each unit added.
class TTreeViewUnitsNode : public TTreeViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewUnitsNode)
public:
    void Create(QObject* navigator, TObject* object, TTreeNode* node) override;
    QObject* CreateFrameView(QWidget* parent) override;
    void ViewNotify(const TViewNotification& record) override;
    void RegisterViewedObjects() override;
    void UnregisterViewedObjects() override;

protected:
    // The new unit's node under this node; the unit's own navigator node is added by the unit model.
    virtual void AddUnitNode(TObject* unit);
    void ForgetObject() override;

private:
    bool FRegistered = false;
};

class TTreeViewUnitsIPAddressListNode : public TTreeViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewUnitsIPAddressListNode)
public:
    void Create(QObject* navigator, TObject* object, TTreeNode* node) override;
    QObject* CreateFrameView(QWidget* parent) override { return CreateListFrameView(parent); }
};

// The items of a unit's parts: they pass 1108 on to the navigator.
class TTreeViewUnit : public TTreeViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewUnit)
public:
    ~TTreeViewUnit() override;
    void Create(QObject* navigator, TObject* object, TTreeNode* node) override;
    QObject* CreateFrameView(QWidget* parent) override { return CreateDefinitionFrame(parent); }
    void ViewNotify(const TViewNotification& record) override;
    void RegisterViewedObjects() override;
    void UnregisterViewedObjects() override;

protected:
    void ForgetObject() override;

private:
    bool FRegistered = false;
};

// A unit's own node: follows the unit's name, passes removal and replacement to the navigator.
class TTreeViewUnitNode : public TTreeViewUnit {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewUnitNode)
public:
    void Create(QObject* navigator, TObject* object, TTreeNode* node) override;
    void SetDefinition(TXMLReferenceTreeView* definition) override;
    void ViewNotify(const TViewNotification& record) override;
    QObject* CreateFrameView(QWidget* parent) override;
    void DeleteUnit();
};

class TTreeViewUnitItemGroup : public TTreeViewUnit {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewUnitItemGroup)
};

class TTreeViewUnitItemExt : public TTreeViewUnitItemGroup {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewUnitItemExt)
};

// An item whose frame is the object's own frame when the object is of the expected class.
class TTreeViewUnitPartItem : public TTreeViewUnitItemGroup {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewUnitPartItem)
public:
    QObject* CreateFrameView(QWidget* parent) override;

protected:
    virtual QString ExpectedClassName() const = 0;
};

// The I/O group: an image of its own, which a definition may replace.
class TTreeViewUnitIOs : public TTreeViewUnitItemGroup {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewUnitIOs)
public:
    void Create(QObject* navigator, TObject* object, TTreeNode* node) override;
};

// The items of the I/O list's point kinds: the I/O list's table of the kind when the object is an I/O
// list.
class TTreeViewUnitIOKind : public TTreeViewUnitIOs {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewUnitIOKind)
public:
    QObject* CreateFrameView(QWidget* parent) override;

protected:
    virtual QObject* CreateKindFrame(TIOs& ios, QWidget* parent) = 0;
};

#define T_DECLARE_TREE_ITEM(Class, Parent)                                                                   \
    class Class : public Parent {                                                                            \
        Q_OBJECT                                                                                             \
        T_DECLARE_CLASS(Class)                                                                               \
    public:                                                                                                  \
        void Create(QObject* navigator, TObject* object, TTreeNode* node) override;                          \
    };

#define T_DECLARE_IO_KIND_ITEM(Class)                                                                        \
    class Class : public TTreeViewUnitIOKind {                                                               \
        Q_OBJECT                                                                                             \
        T_DECLARE_CLASS(Class)                                                                               \
    public:                                                                                                  \
        void Create(QObject* navigator, TObject* object, TTreeNode* node) override;                          \
                                                                                                             \
    protected:                                                                                               \
        QObject* CreateKindFrame(TIOs& ios, QWidget* parent) override;                                       \
    };

T_DECLARE_IO_KIND_ITEM(TTreeViewUnitPulsedOutputs)
T_DECLARE_IO_KIND_ITEM(TTreeViewUnitDigitalOutputs)
T_DECLARE_IO_KIND_ITEM(TTreeViewUnitDigitalInputs)
T_DECLARE_IO_KIND_ITEM(TTreeViewUnitAnalogueInputs)
T_DECLARE_IO_KIND_ITEM(TTreeViewUnitAnalogueOutputs)

#define T_DECLARE_PART_ITEM(Class, Parent)                                                                   \
    class Class : public Parent {                                                                            \
        Q_OBJECT                                                                                             \
        T_DECLARE_CLASS(Class)                                                                               \
    public:                                                                                                  \
        void Create(QObject* navigator, TObject* object, TTreeNode* node) override;                          \
                                                                                                             \
    protected:                                                                                               \
        QString ExpectedClassName() const override;                                                          \
    };

T_DECLARE_PART_ITEM(TTreeViewUnitMappings, TTreeViewUnitPartItem)
T_DECLARE_PART_ITEM(TTreeViewUnitSerial, TTreeViewUnitPartItem)
T_DECLARE_PART_ITEM(TTreeViewUnitRS232, TTreeViewUnitSerial)
T_DECLARE_PART_ITEM(TTreeViewUnitRS485, TTreeViewUnitSerial)
T_DECLARE_PART_ITEM(TTreeViewUnitEthernet, TTreeViewUnitPartItem)
T_DECLARE_PART_ITEM(TTreeViewUnitModbusTCP, TTreeViewUnitPartItem)

// The items of a unit's register tables: the table's list frame when the object is of the expected class.
#define T_DECLARE_TABLE_ITEM(Class, Parent)                                                                  \
    class Class : public Parent {                                                                            \
        Q_OBJECT                                                                                             \
        T_DECLARE_CLASS(Class)                                                                               \
    public:                                                                                                  \
        void Create(QObject* navigator, TObject* object, TTreeNode* node) override;                          \
        QObject* CreateFrameView(QWidget* parent) override;                                                  \
                                                                                                             \
    protected:                                                                                               \
        QString ExpectedClassName() const override;                                                          \
    };

T_DECLARE_TABLE_ITEM(TTreeViewUnitSensitivityBlocks, TTreeViewUnitPartItem)
T_DECLARE_TABLE_ITEM(TTreeViewUnitUpdateFailures, TTreeViewUnitPartItem)

// The expansion-module descriptions: the text "Expansion" and the list frame.
class TTreeViewUnitVTQDescriptions : public TTreeViewUnitItemGroup {
    Q_OBJECT
    T_DECLARE_CLASS(TTreeViewUnitVTQDescriptions)
public:
    void Create(QObject* navigator, TObject* object, TTreeNode* node) override;
    QString GetText() const override;
    void LoadFromObject() override;
    QObject* CreateFrameView(QWidget* parent) override { return CreateListFrameView(parent); }
};

// ---- tree-building routines ----
TTreeNode* AddTreeItemNode(QObject* navigator, TNavigatorTree& tree, TTreeNode* parent, TObject* object,
                           const QString& text, const TClassRef& itemClass);
TTreeNode* AddTreeViewNodeFromDefinition(QObject* navigator, TNavigatorTree& tree, TTreeNode* parent,
                                         TXMLReferenceTreeView* definition, TObject* object);
// Both add one node per "TVNView" (of the definition's children, or of the list) over the object its
// StructRefID names from the given object (that object itself without a path); none when nothing is found.
void AddTreeViewChildDefinitions(QObject* navigator, TNavigatorTree& tree, TTreeNode* node,
                                 TTreeNodeArray& nodes, TXMLReferenceTreeView* definition, TObject* object);
void AddTreeViewDefinitions(QObject* navigator, TNavigatorTree& tree, TTreeNode* node, TTreeNodeArray& nodes,
                            const TXMLReferenceObjectArray* definitions, TObject* object);
TTreeNode* FindChildNodeByPath(TTreeNode* node, const QString& path);

TTreeViewItem* GetNodeTreeItem(TTreeNode* node);
TTreeViewItem* AsTreeViewItem(QObject* object);
TTreeViewUnitNode* AsTreeViewUnitNode(QObject* object);

// The project's tree-view definition; it will also carry the automatic router's settings.
class TXMLRefProjectTreeView : public TXMLReferenceTreeView {
    T_DECLARE_CLASS(TXMLRefProjectTreeView)
public:
    using TXMLReferenceTreeView::TXMLReferenceTreeView;
};

// The item classes in the view class registry, the project tree-view definition in the reference class
// registry, and the tree-view definitions adder (the model's scope takes it back).
void RegisterTreeViewItemClasses();

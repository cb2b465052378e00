// What the model needs of the navigator tree and of list views: node handles, the tree interface and
// the factory shapes that the view framework sets on its tree item, list item and form classes.
#pragma once

#include "platform/ClassRef.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;
class TObjectBase;
class TXMLReferenceTreeView;
class TXMLReferenceTreeViews;

// A node of a navigator tree; only the tree knows what it is.
struct TTreeNode;
using TTreeNodeArray = QList<TTreeNode*>;

// A navigator tree as the model sees it; the view framework implements it over its tree control.
class TObjectTree {
public:
    virtual ~TObjectTree() = default;
    // A new child node under the parent (nil: at the top level).
    virtual TTreeNode* AddChildNode(TTreeNode* parent) = 0;
    // Runs the item's own initialisation and makes it the node's data.
    virtual void AttachItem(TTreeNode* node, QObject* item) = 0;
    // The item that is the node's data; nil when none.
    virtual QObject* NodeItem(TTreeNode* node) const = 0;
};

// Requests handed to the makers of tree items and list items.
struct TTreeItemRequest {
    const TClassRef& ItemClass;
    QObject* Owner;
    TObjectBase* Object;
    TTreeNode* Node;
};
struct TListItemRequest {
    const TClassRef& ItemClass;
    QObject* Owner;
    TObjectBase* Object;
    int Index = -1; // the row of an item made for a row
};
// Set on the view framework's TTreeViewItem and TListViewItem metaclasses; descendants inherit them.
using TTreeItemMaker = QObject*(const TTreeItemRequest& request);
using TListItemMaker = QObject*(const TListItemRequest& request);
// Set on the TForm_View metaclass: shows a form modally and returns its modal result.
using TFormModalRunner = int(QObject* form);

// Turns tree-view definitions (the whole list, or one record) into nodes for the object below the
// parent node; the view framework installs it at start-up. Without one nothing is built.
struct TTreeViewDefinitionsRequest {
    QObject* Owner;
    TObjectTree& Tree;
    TObjectBase& Object;
    TXMLReferenceTreeViews* Definitions; // or nil when a record is given
    TXMLReferenceTreeView* Record;       // or nil
    TTreeNode* ParentNode;
};
using TTreeViewDefinitionsAdder = std::function<TTreeNodeArray(const TTreeViewDefinitionsRequest& request)>;
void SetTreeViewDefinitionsAdder(TTreeViewDefinitionsAdder adder);
const TTreeViewDefinitionsAdder& TreeViewDefinitionsAdder();

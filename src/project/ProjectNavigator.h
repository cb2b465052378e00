// The navigator tree as the project model builds it.
#pragma once

#include "objectmodel/ObjectTreeNodes.h"

#include <QString>

class QObject;
class TObjectBase;
class TXMLReferenceTreeView;

// What the project model asks of the navigator's tree; the view framework implements it over its tree
// control and makes the items of the classes the model names. An item class it does not build leaves the
// node without an item.
class TProjectNavigator : public TObjectTree {
public:
    // Deletes the node's children.
    virtual void ClearNode(TTreeNode* node) = 0;
    virtual void SetNodeText(TTreeNode* node, const QString& text) = 0;
    // Makes the node carry an item of the named class for the object; the item, nil when none is built.
    virtual QObject* SetNodeItem(TTreeNode* node, TObjectBase* object, const QString& itemClassName) = 0;
    // A new child at the index (-1 appends) with the caption and an item of the named class for the object.
    virtual TTreeNode* InsertChildItem(TTreeNode* parent, int index, const QString& caption,
                                       TObjectBase* object, const QString& itemClassName) = 0;

    // The child's index under the parent; -1 when it is no child of it.
    virtual int ChildIndex(TTreeNode* parent, TTreeNode* child) const = 0;
    // Gives the node's item the tree-view definition; nothing without an item.
    virtual void SetNodeDefinition(TTreeNode* node, TXMLReferenceTreeView* definition) = 0;

    TTreeNode* AddChildItem(TTreeNode* parent, const QString& caption, TObjectBase* object,
                            const QString& itemClassName) {
        return InsertChildItem(parent, -1, caption, object, itemClassName);
    }
};

// Frame, form, group box, control and navigator node definitions with their child dispatch.
#pragma once

#include "XMLReferenceFieldView.h"

#include <memory>

class TXMLRefProg;
class TXMLReferenceFormView;
class TXMLReferenceTranslationList;

class TXMLReferenceFrameViewBase : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLReferenceFrameViewBase)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
};

// "FrameView": "PageControls", the grid description and the child views in document order.
class TXMLReferenceFrameView : public TXMLReferenceFrameViewBase {
    T_DECLARE_CLASS(TXMLReferenceFrameView)
public:
    explicit TXMLReferenceFrameView(TObject* owner);
    ~TXMLReferenceFrameView() override;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    // The child views; the first "GridView" becomes the grid description instead.
    TXMLReferenceObjectArray LoadItems() override;

    const QString& PageControls() const { return FPageControls; }
    // "PageControls" is exactly "On": the sub-frames go on the pages of a page control.
    bool UsesPageControls() const { return FPageControls == u"On"; }
    // Owned by the frame, not one of its child views; nullptr without "GridView".
    TXMLRefGridViewDesc* GridViewDesc() const { return FGridViewDesc.get(); }
    const TXMLReferenceObjectArray& Views() const { return FViews; }

private:
    QString FPageControls;
    std::unique_ptr<TXMLRefGridViewDesc> FGridViewDesc;
    TXMLReferenceObjectArray FViews;
};

// "Sort": the column a table is sorted by at first.
class TXMLReferenceSort : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLReferenceSort)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    const QString& SortField() const { return FSortField; }

private:
    QString FSortField;
};

// A frame that manages a table of objects.
class TXMLReferenceFrameViewTableManager : public TXMLReferenceFrameView {
    T_DECLARE_CLASS(TXMLReferenceFrameViewTableManager)
public:
    using TXMLReferenceFrameView::TXMLReferenceFrameView;
    // The frame's child views, then the table words and "Sort".
    TXMLReferenceObjectArray LoadItems() override;

    bool DisplayDefault() const { return FDisplayDefault; }
    bool AllowRowMove() const { return FAllowRowMove; }
    const QString& DefaultFieldName() const { return FDefaultFieldName; }
    const QString& OnAllowDeleteItem() const { return FOnAllowDeleteItem; }
    TXMLReferenceSort* Sort() const { return FSort; }

private:
    bool FDisplayDefault = false;
    bool FAllowRowMove = false;
    QString FDefaultFieldName;
    QString FOnAllowDeleteItem;
    TXMLReferenceSort* FSort = nullptr;
};

// The frame of a unit: its sub-class text, programming and monitor definitions.
class TXMLReferenceUnitFrameView : public TXMLReferenceFrameView {
    T_DECLARE_CLASS(TXMLReferenceUnitFrameView)
public:
    using TXMLReferenceFrameView::TXMLReferenceFrameView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    const QString& SubClassFieldRef() const { return FSubClassFieldRef; }
    bool HasSubClassFieldRef() const { return FHasSubClassFieldRef; }
    TXMLReferenceTranslationList* SubClassTrans() const { return FSubClassTrans; }
    TXMLRefProg* Prog() const { return FProg; }
    // The monitor window's definition (a TXMLRefUnitMonitorCommForm); nil without one.
    TXMLReferenceFormView* MonitorComms() const { return FMonitorComms; }

private:
    QString FSubClassFieldRef;
    bool FHasSubClassFieldRef = false;
    TXMLReferenceTranslationList* FSubClassTrans = nullptr;
    TXMLRefProg* FProg = nullptr;
    TXMLReferenceFormView* FMonitorComms = nullptr;
};

class TXMLReferenceFormViewBase : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLReferenceFormViewBase)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
};

// "FormView": its child views in document order.
class TXMLReferenceFormView : public TXMLReferenceFormViewBase {
    T_DECLARE_CLASS(TXMLReferenceFormView)
public:
    using TXMLReferenceFormViewBase::TXMLReferenceFormViewBase;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    TXMLReferenceObjectArray LoadItems() override;
    const TXMLReferenceObjectArray& Views() const { return FViews; }

private:
    TXMLReferenceObjectArray FViews;
};

class TXMLReferenceViewGroup : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLReferenceViewGroup)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
};

// "FieldViewGroupBox": the gaps around its field views and its child views in document order.
class TXMLReferenceFieldViewGroupBox : public TXMLReferenceViewGroup {
    T_DECLARE_CLASS(TXMLReferenceFieldViewGroupBox)
public:
    using TXMLReferenceViewGroup::TXMLReferenceViewGroup;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    TXMLReferenceObjectArray LoadItems() override;

    std::int32_t TopGap() const { return FTopGap; }
    std::int32_t BottomGap() const { return FBottomGap; }
    std::int32_t VerticalGap() const { return FVerticalGap; }
    std::int32_t LeftGap() const { return FLeftGap; }
    std::int32_t RightGap() const { return FRightGap; }
    const TXMLReferenceObjectArray& Views() const { return FViews; }

private:
    std::int32_t FTopGap = 0;
    std::int32_t FBottomGap = 0;
    std::int32_t FVerticalGap = 0;
    std::int32_t FLeftGap = 0;
    std::int32_t FRightGap = 0;
    TXMLReferenceObjectArray FViews;
};

// A control definition that holds views, such as a button's.
class TXMLReferenceControlObjectGUI : public TXMLReferenceControlObject {
    T_DECLARE_CLASS(TXMLReferenceControlObjectGUI)
public:
    using TXMLReferenceControlObject::TXMLReferenceControlObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    TXMLReferenceObjectArray LoadItems() override;
    const TXMLReferenceObjectArray& Views() const { return FViews; }

private:
    TXMLReferenceObjectArray FViews;
};

// "TVNView": a node of the navigator tree and its nested nodes.
class TXMLReferenceTreeView : public TXMLReferenceGUIViewBase {
    T_DECLARE_CLASS(TXMLReferenceTreeView)
public:
    using TXMLReferenceGUIViewBase::TXMLReferenceGUIViewBase;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    // Image indexes; -1 when absent.
    std::int32_t ImgIndex() const { return FImgIndex; }
    std::int32_t SelIndex() const { return FSelIndex; }
    std::int32_t StateIndex() const { return FStateIndex; }
    std::int32_t ExpandedIndex() const { return FExpandedIndex; }
    const QString& ParentNode() const { return FParentNode; }
    const QString& SiblingNode() const { return FSiblingNode; }
    // "Type" in the view class registry: the tree item class.
    const TClassRef* TreeItemClass() const { return TypeClass(); }
    const TXMLReferenceObjectArray& Nodes() const { return FNodes; }

private:
    std::int32_t FImgIndex = -1;
    std::int32_t FSelIndex = -1;
    std::int32_t FStateIndex = -1;
    std::int32_t FExpandedIndex = -1;
    QString FParentNode;
    QString FSiblingNode;
    TXMLReferenceObjectArray FNodes;
};

// A list of "TVNView" node definitions.
class TXMLReferenceTreeViews : public TXMLReferenceGUIViewBase {
    T_DECLARE_CLASS(TXMLReferenceTreeViews)
public:
    using TXMLReferenceGUIViewBase::TXMLReferenceGUIViewBase;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;
    const TXMLReferenceObjectArray& Nodes() const { return FNodes; }

private:
    TXMLReferenceObjectArray FNodes;
};

TXMLReferenceFrameView* AsXMLReferenceFrameView(TObject* object);
TXMLReferenceFormView* AsXMLReferenceFormView(TObject* object);
TXMLReferenceFrameViewTableManager* AsXMLReferenceTableManagerView(TObject* object);
TXMLReferenceTreeView* AsXMLReferenceTreeView(TObject* object);
TXMLReferenceUnitFrameView* AsXMLReferenceUnitFrameView(TObject* object);

/*
 * Turns the XML elements for frames, forms, group boxes, controls and navigator nodes into
 * definition objects. A Create here calls its base's Create first, then reads its own attributes
 * and child elements from FNode. The view containers fill FViews through the virtual LoadItems,
 * which matches child elements against one shared table or a tail of it. Tree nodes fill FNodes
 * through LoadNamedItems instead, using the element name and class set in SetItemElementName.
 * Nested elements thus become nested definitions, and the casts at the end recover a concrete type
 * from a TObject.
 */
#include "XMLReferenceFrameView.h"

#include "XMLRefUnitMonitorCommForm.h"

#include "XMLReferenceProg.h"
#include "XMLReferenceTranslation.h"

#include <span>

// The second argument names the direct base class and has to agree with the class declaration, so
// a changed parent means an edit in both places.
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFrameViewBase, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFrameView, TXMLReferenceFrameViewBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceSort, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFrameViewTableManager, TXMLReferenceFrameView)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceUnitFrameView, TXMLReferenceFrameView)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFormViewBase, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFormView, TXMLReferenceFormViewBase)
T_DEFINE_REFERENCE_CLASS(TXMLRefUnitMonitorCommForm, TXMLReferenceFormView)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceViewGroup, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldViewGroupBox, TXMLReferenceViewGroup)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceControlObjectGUI, TXMLReferenceControlObject)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceTreeView, TXMLReferenceGUIViewBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceTreeViews, TXMLReferenceGUIViewBase)

namespace {

using TChildClassEntry = TXMLReferenceBase::TChildClassEntry;
using enum TXMLReferenceBase::TChildMaking;

// The child views of a control definition. The form's table leaves out the first row, the group box's
// the first two; a frame adds "GridView" in front.
constexpr TChildClassEntry ControlChildViews[] = {
    {"FormView", &TXMLReferenceFormView::ClassRef},
    {"FrameView", &TXMLReferenceFrameView::ClassRef},
    {"FieldView", &TXMLReferenceFieldView::ClassRef, Factory, "Error loading Field View definition!"},
    {"Control", &TXMLReferenceControlObject::ClassRef},
    {"FieldViewGroupBox", &TXMLReferenceFieldViewGroupBox::ClassRef, Direct},
};
// The tails are cut by position: this one starts at "FrameView", so a form does not take a nested
// "FormView". Inserting or reordering rows in ControlChildViews silently changes what forms and
// group boxes accept.
constexpr std::span<const TChildClassEntry> FormChildViews = std::span(ControlChildViews).subspan(1);
// Starts at "FieldView" and still holds "FieldViewGroupBox", so group boxes can nest in each other
// but cannot hold forms or frames.
constexpr std::span<const TChildClassEntry> GroupBoxChildViews = std::span(ControlChildViews).subspan(2);

} // namespace

TXMLReferenceFrameView::TXMLReferenceFrameView(TObject* owner) : TXMLReferenceFrameViewBase(owner) {}

// Defined here because the unique_ptr in FGridViewDesc needs the complete TXMLRefGridViewDesc
// wherever its deletion is compiled.
TXMLReferenceFrameView::~TXMLReferenceFrameView() = default;

void TXMLReferenceFrameView::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFrameViewBase::Create(document, node, xpath);
    ReadAttribute(FNode, QStringLiteral("PageControls"), FPageControls);
    // The call is virtual: for a table manager it runs that class's LoadItems, which is how its
    // extra attributes get read without a Create of its own.
    FViews = LoadItems();
}

TXMLReferenceObjectArray TXMLReferenceFrameView::LoadItems() {
    return CreateChildrenByTable(ControlChildViews, [this](const TXmlNode& element) {
        // False leaves the element to the table; true marks it as dealt with, which keeps a
        // "GridView" out of the returned views.
        if (element.NodeName() != u"GridView")
            return false;
        // Only the first description is kept. With two "GridView" elements, the second finds
        // FGridViewDesc set, creates nothing and still returns true. The release hands ownership
        // from the created object's smart pointer to FGridViewDesc, and the static_cast relies on
        // the class requested from CreateOfClass.
        if (!FGridViewDesc)
            FGridViewDesc.reset(static_cast<TXMLRefGridViewDesc*>(
                CreateOfClass(TXMLRefGridViewDesc::ClassRef(), element).release()));
        return true;
    });
}

void TXMLReferenceSort::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    FSortField = ReadTextOrDefault(FNode, QStringLiteral("SortField"), QString());
}

TXMLReferenceObjectArray TXMLReferenceFrameViewTableManager::LoadItems() {
    // The base call also sets FGridViewDesc, so it has to stay even if the returned views were
    // built differently. The fields below are a side effect of loading and are filled by the time
    // TXMLReferenceFrameView::Create returns.
    TXMLReferenceObjectArray views = TXMLReferenceFrameView::LoadItems();
    FDisplayDefault = ReadBoolAttribute(FNode, QStringLiteral("pum_DisplayDefault"), true, false);
    FAllowRowMove = ReadBoolAttribute(FNode, QStringLiteral("AllowRowMove"), true, false);
    ReadAttribute(FNode, QStringLiteral("pum_DefaultFieldName"), FDefaultFieldName);
    ReadAttribute(FNode, QStringLiteral("OnAllowDeleteItem"), FOnAllowDeleteItem);
    FSort = CreateChildByPath<TXMLReferenceSort>(QStringLiteral("Sort"));
    return views;
}

void TXMLReferenceUnitFrameView::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    // The child views are already loaded when this returns, so they are created before the
    // sub-class, program and monitor members below are set.
    TXMLReferenceFrameView::Create(document, node, xpath);
    // The flag records whether the path was found, which lets callers tell a missing
    // "SubClassFieldRef" from an empty one.
    FHasSubClassFieldRef = ReadTextPathFound(FNode, QStringLiteral("SubClassFieldRef"), FSubClassFieldRef);
    FSubClassTrans = CreateDirectChild<TXMLReferenceTranslationList>(QStringLiteral("SubClassTrans"));
    FProg = CreateChildByPath<TXMLRefProg>(QStringLiteral("Prog"));
    // Created as a TXMLRefUnitMonitorCommForm but stored as its base TXMLReferenceFormView;
    // AsXMLRefUnitMonitorCommForm gets the concrete type back.
    FMonitorComms = CreateChildByPath<TXMLRefUnitMonitorCommForm>(QStringLiteral("MonitorComms"));
}

void TXMLReferenceFormView::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFormViewBase::Create(document, node, xpath);
    FViews = LoadItems();
}

TXMLReferenceObjectArray TXMLReferenceFormView::LoadItems() {
    return CreateChildrenByTable(FormChildViews);
}

void TXMLReferenceFieldViewGroupBox::Create(TXmlDocument* document, const TXmlNode& node,
                                            const QString& xpath) {
    TXMLReferenceViewGroup::Create(document, node, xpath);
    ReadIntegerAttribute(FNode, QStringLiteral("TopGap"), FTopGap);
    ReadIntegerAttribute(FNode, QStringLiteral("BottomGap"), FBottomGap);
    ReadIntegerAttribute(FNode, QStringLiteral("VerticalGap"), FVerticalGap);
    ReadIntegerAttribute(FNode, QStringLiteral("LeftGap"), FLeftGap);
    ReadIntegerAttribute(FNode, QStringLiteral("RightGap"), FRightGap);
    // Loaded after the base Create, which has resolved the group box's script and selectors,
    // because nested views look these up through their owners.
    FViews = LoadItems();
}

TXMLReferenceObjectArray TXMLReferenceFieldViewGroupBox::LoadItems() {
    return CreateChildrenByTable(GroupBoxChildViews);
}

void TXMLReferenceControlObjectGUI::Create(TXmlDocument* document, const TXmlNode& node,
                                           const QString& xpath) {
    TXMLReferenceControlObject::Create(document, node, xpath);
    FViews = LoadItems();
}

TXMLReferenceObjectArray TXMLReferenceControlObjectGUI::LoadItems() {
    // Takes the whole table, forms included, but has no callback for "GridView" as a frame does.
    return CreateChildrenByTable(ControlChildViews);
}

void TXMLReferenceTreeView::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBase::Create(document, node, xpath);
    // The -1 fallback keeps a missing index distinct from index 0; the same holds for the three
    // below.
    FImgIndex = ReadIntegerPath(FNode, QStringLiteral("ImgIndex"), true, -1);
    FSelIndex = ReadIntegerPath(FNode, QStringLiteral("SelIndex"), true, -1);
    FStateIndex = ReadIntegerPath(FNode, QStringLiteral("StateIndex"), true, -1);
    FExpandedIndex = ReadIntegerPath(FNode, QStringLiteral("ExpandedIndex"), true, -1);
    ReadAttribute(FNode, QStringLiteral("ParentNode"), FParentNode);
    ReadAttribute(FNode, QStringLiteral("SiblingNode"), FSiblingNode);
    // The item class is TXMLReferenceTreeView itself, so each nested "TVNView" runs this Create
    // again and the recursion ends at nodes without such children.
    FNodes = LoadNamedItems();
}

void TXMLReferenceTreeView::SetItemElementName() {
    FItemElementName = QStringLiteral("TVNView");
    // Takes the address of the class reference that ClassRef() returns, whereas the child table
    // stores the address of the ClassRef function.
    FItemClass = &TXMLReferenceTreeView::ClassRef();
}

void TXMLReferenceTreeViews::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBase::Create(document, node, xpath);
    FNodes = LoadNamedItems();
}

void TXMLReferenceTreeViews::SetItemElementName() {
    FItemElementName = QStringLiteral("TVNView");
    // The list and its nodes share the element name and item class, so a change to either belongs
    // in TXMLReferenceTreeView::SetItemElementName as well.
    FItemClass = &TXMLReferenceTreeView::ClassRef();
}

TXMLReferenceFrameView* AsXMLReferenceFrameView(TObject* object) {
    // As with the casts below, null or an object of another class gives nullptr, while descendants
    // pass: a table manager or unit frame is also a frame view.
    return dynamic_cast<TXMLReferenceFrameView*>(object);
}

TXMLReferenceFormView* AsXMLReferenceFormView(TObject* object) {
    return dynamic_cast<TXMLReferenceFormView*>(object);
}

TXMLReferenceFrameViewTableManager* AsXMLReferenceTableManagerView(TObject* object) {
    return dynamic_cast<TXMLReferenceFrameViewTableManager*>(object);
}

TXMLReferenceTreeView* AsXMLReferenceTreeView(TObject* object) {
    // A TXMLReferenceTreeViews gives nullptr here, since the list class does not derive from the
    // node class.
    return dynamic_cast<TXMLReferenceTreeView*>(object);
}

TXMLReferenceUnitFrameView* AsXMLReferenceUnitFrameView(TObject* object) {
    return dynamic_cast<TXMLReferenceUnitFrameView*>(object);
}

TXMLRefUnitMonitorCommForm* AsXMLRefUnitMonitorCommForm(TObject* object) {
    return dynamic_cast<TXMLRefUnitMonitorCommForm*>(object);
}

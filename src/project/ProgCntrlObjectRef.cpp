/*
 * Builds a tree of references from a definition and writes or reads the unit objects they point
 * to. BuildOfClass makes an instance through its class's maker, then runs Create, which stores the
 * pointers, makes the view and builds the children recursively. Writing goes through WriteRef or
 * WriteCellRef, where field references take the value from the source field of their view if there
 * is one. Marked writes record the current reference in itself and its ancestors, so a caller
 * holding the root can ask which one is active. The tree owns its views and children, but not the
 * objects, definitions or owners.
 */
#include "ProgCntrlObjectRef.h"

#include "definitions/ObjectBaseViews.h"
#include "definitions/XMLReferenceProg.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/FieldDynamic.h"

namespace ObjectRefs {

// Each metaclass gets a maker, so BuildOfClass can create the right kind from a class reference
// alone.
T_DEFINE_OBJECT_REF_CLASS(TObjectRef, TObject)
T_DEFINE_OBJECT_REF_CLASS(TObjectBaseRef, TObjectRef)
T_DEFINE_OBJECT_REF_CLASS(TObjectListBaseRef, TObjectRef)
T_DEFINE_OBJECT_REF_CLASS(TFieldDynamicRef, TObjectRef)
T_DEFINE_OBJECT_REF_CLASS(TFieldIPAddressRef, TFieldDynamicRef)
T_DEFINE_OBJECT_REF_CLASS(TFieldSubnetMaskRef, TFieldIPAddressRef)

namespace {

// Ends a reference's active mark when the scope ends, also by an exception.
class TWriteMark {
public:
    // Pairs the two calls by scope. Copying is disabled because a second instance would end the
    // same mark twice.
    explicit TWriteMark(TObjectRef& reference) : FReference(reference) { FReference.BeginWrite(); }
    ~TWriteMark() { FReference.EndWrite(); }
    TWriteMark(const TWriteMark&) = delete;
    TWriteMark& operator=(const TWriteMark&) = delete;

private:
    TObjectRef& FReference;
};

// The class a child reference is built of.
const TClassRef& ChildClassFor(const TXMLRefObject& definition) {
    // A class named by the definition wins only if it descends from TObjectRef. Otherwise a record
    // definition gives a TObjectBaseRef, which has a view, and the rest give a plain TObjectRef,
    // which has none.
    const TClassRef* named = definition.ReferenceClass();
    if (named && named->InheritsFrom(TObjectRef::ClassRef()))
        return *named;
    return definition.IsRecordRef() ? TObjectBaseRef::ClassRef() : TObjectRef::ClassRef();
}

[[noreturn]] void RaiseNotFound(const QString& path) {
    throw EProgrammingController("Object reference not found: '" + path + "'");
}

} // namespace

// ---- TObjectRef ----

TObjectRef::TObjectRef() = default;

// Children go before the view, because their views were built with this reference as owner and
// reach this view through it.
TObjectRef::~TObjectRef() {
    FChildren.clear();
    FView.reset();
}

std::unique_ptr<TObjectRef> TObjectRef::BuildOfClass(const TClassRef& classRef, TObject* owner,
                                                     TXMLRefObject* definition, TObject* existingObject,
                                                     TObject* object) {
    // A class outside the TObjectRef family, or one without a maker, falls back to a plain
    // TObjectRef instead of failing.
    const auto* maker = classRef.InheritsFrom(ClassRef()) ? classRef.Factory<TObjectRefMaker>() : nullptr;
    std::unique_ptr<TObjectRef> reference = maker && *maker ? (*maker)() : std::make_unique<TObjectRef>();
    // Create runs after construction because it calls the virtual CreateView, which inside a
    // constructor would not reach the derived class.
    reference->Create(owner, definition, existingObject, object);
    return reference;
}

void TObjectRef::Create(TObject* owner, TXMLRefObject* definition, TObject* existingObject, TObject* object) {
    FOwner = owner;
    // Nil for a root, whose owner is not a reference; this ends the upward walks of BeginWrite and
    // EndWrite.
    FParentRef = dynamic_cast<TObjectRef*>(owner);
    FDefinition = definition;
    FObject = object;
    FExistingObject = existingObject;
    // The typed pointers are the same object seen as each kind, and are nil where the object is
    // not of that kind.
    FObjectBase = AsObjectBase(object);
    FExistingObjectBase = AsObjectBase(existingObject);
    FObjectList = AsObjectListBase(object);
    FField = AsFieldDynamic(object);
    // The view must exist before the children are built, since their views are given this
    // reference as owner. FListMode must also be set first, as BuildChildRefs branches on it.
    CreateView();
    FListMode = definition && definition->RecordRef();
    BuildChildRefs();
}

TObjectBasic* TObjectRef::ObjectBasic() const {
    return AsObjectBasic(FObject);
}

void TObjectRef::SetView(std::unique_ptr<TViewObjectBasic> view) {
    FView = std::move(view);
}

void TObjectRef::CreateView() {}

void TObjectRef::BuildChildRefs() {
    if (!FObject || !FDefinition)
        return;
    if (FListMode)
        BuildListChildRefs();
    else
        BuildDefinedChildRefs();
}

// Gives one child per list item, all sharing the record definition and none with an existing
// object. A list of three items yields three children; items added later get none, as the list is
// walked only here.
void TObjectRef::BuildListChildRefs() {
    if (!FObjectList)
        return;
    for (int i = 0; i < FObjectList->Count(); ++i)
        AddChild(FDefinition->RecordRef(), nullptr, FObjectList->GetItem(i));
}

void TObjectRef::BuildDefinedChildRefs() {
    TObjectBasic* object = ObjectBasic();
    TObjectBasic* existing = AsObjectBasic(FExistingObject);
    for (TXMLReferenceObject* item : FDefinition->ObjProgs()) {
        auto* definition = AsXMLRefObject(item);
        // Record definitions describe list items and are used by the list branch, so they get no
        // child here.
        if (!definition || definition->IsRecordRef())
            continue;
        const QString& path = definition->StructRefID();
        TObjectBasic* child = object ? object->FindObject(path) : nullptr;
        if (!child)
            RaiseNotFound(path);
        TObjectBasic* existingChild = nullptr;
        // With an existing unit object the path must resolve there too; without one the child
        // simply has no existing object.
        if (existing) {
            existingChild = existing->FindObject(path);
            if (!existingChild)
                RaiseNotFound(path);
        }
        AddChild(definition, existingChild, child);
    }
}

void TObjectRef::AddChild(TXMLRefObject* definition, TObject* existingObject, TObject* object) {
    if (!definition)
        return;
    FChildren.push_back(BuildOfClass(ChildClassFor(*definition), this, definition, existingObject, object));
}

TXmlNode TObjectRef::WriteObjectMarked(TXMLBase* document, const TXmlNode& node, bool recursive,
                                       const TXMLConfigFormat& format) {
    TObjectBasic* object = ObjectBasic();
    if (!object)
        return {};
    // The mark is held until the content is written, so code called by the object's writer can see
    // which reference is active.
    const TWriteMark mark(*this);
    return object->WriteCfgContent(document, node, recursive, format);
}

TXmlNode TObjectRef::WriteRef(TXMLBase* document, const TXmlNode& node, bool recursive,
                              const TXMLConfigFormat& format) {
    return WriteObjectMarked(document, node, recursive, format);
}

TXmlNode TObjectRef::WriteCellRef(TXMLBase* document, const TXmlNode& rowNode, bool,
                                  const TXMLConfigFormat& format) {
    return FField ? FField->WriteCfgCell(document, rowNode, format) : TXmlNode();
}

// Parents are resolved and refreshed before their children, so a child's view finds its owner's
// view ready.
void TObjectRef::PrepareRef() {
    if (FView) {
        FView->ResolveObject();
        FView->Refresh();
    }
    for (const auto& child : FChildren)
        child->PrepareRef();
}

// For a chain root, A, B, starting B sets the mark of all three to B. Ending B clears B's own mark
// and sets those of A and root to A.
void TObjectRef::BeginWrite() {
    for (TObjectRef* reference = this; reference; reference = reference->FParentRef)
        reference->FActive = this;
}

void TObjectRef::EndWrite() {
    FActive = nullptr;
    for (TObjectRef* reference = FParentRef; reference; reference = reference->FParentRef)
        reference->FActive = FParentRef;
}

TObjectRef* TObjectRef::FindChildFor(const TObject* object) {
    // Reset first, so a failed lookup or a nil object leaves no earlier result for FoundChild to
    // return.
    FFoundIndex = -1;
    for (int i = 0; object && i < Count(); ++i)
        if (Child(i)->Object() == object) {
            FFoundIndex = i;
            break;
        }
    return FoundChild();
}

TObjectRef* TObjectRef::FoundChild() const {
    // The range check covers both the -1 of a failed lookup and an index past the end.
    return FFoundIndex >= 0 && FFoundIndex < Count() ? Child(FFoundIndex) : nullptr;
}

void TObjectRef::ReadOrClearRefs(TXMLBase* document, const TXMLConfigFormat& format) {
    const TXmlNode root = document ? document->DocumentElement() : TXmlNode();
    if (!root)
        return;
    // Presence is decided for all children before the first one is handled, because writing a
    // child changes the document and could make a later path appear present.
    std::vector<std::pair<TObjectRef*, bool>> present;
    for (const auto& child : FChildren) {
        const TXMLRefObject* definition = child->Definition();
        if (definition && TXMLBase::FindPath(root, definition->CfgTagsDesc(), true, true))
            present.emplace_back(child.get(), definition->UnitialisedClear());
    }
    for (const auto& [child, clear] : present) {
        TObjectBasic* object = child->ObjectBasic();
        // An object with a parent config object is handled below that parent's node, and one
        // without it below the root. If the parent's node cannot be located, the child is skipped.
        TObjectBase* parent = object ? object->GetParentConfigObject() : nullptr;
        const TXmlNode parentNode = parent ? parent->LocateCfgNode(document, format) : root;
        if (!object || !parentNode)
            continue;
        if (clear)
            object->WriteCfgContent(document, parentNode, true, format);
        else
            object->ReadFromCfg(document, parentNode, true, format);
    }
}

// Answers with the view whatever type is asked for; nil when this kind makes no view.
TObject* TObjectRef::GetInterfaceProvider(const std::type_info&) {
    return FView.get();
}

// ---- kinds ----

void TObjectBaseRef::CreateView() {
    SetView(BuildViewObjectOfClass(&TViewObjectBase::ClassRef(), Owner(), Object(), Definition()));
}

void TObjectListBaseRef::CreateView() {
    SetView(BuildViewObjectOfClass(&TViewObjectListBase::ClassRef(), Owner(), Object(), Definition()));
}

TFieldDynamic* TFieldDynamicRef::ViewField() const {
    auto* view = dynamic_cast<IFieldSourceView*>(View());
    TFieldDynamic* field = view ? view->GetViewField() : nullptr;
    // Falls back to the reference's own field when the view supplies none, so a source value can
    // still be written.
    return field ? field : Field();
}

TFieldDynamic* TFieldDynamicRef::SourceField() const {
    auto* view = dynamic_cast<IFieldSourceView*>(View());
    return view ? view->GetSourceField() : nullptr;
}

TXmlNode TFieldDynamicRef::WriteRef(TXMLBase* document, const TXmlNode& node, bool recursive,
                                    const TXMLConfigFormat& format) {
    // No view means nothing is written, unlike the base class. Without a source field the base
    // writer puts out the unit's own value.
    if (!View())
        return {};
    TFieldDynamic* source = SourceField();
    if (!source)
        return TObjectRef::WriteRef(document, node, recursive, format);
    const TWriteMark mark(*this);
    TFieldDynamic* field = ViewField();
    return field ? field->WriteCfgItemFrom(document, node, source) : TXmlNode();
}

TXmlNode TFieldDynamicRef::WriteCellRef(TXMLBase* document, const TXmlNode& rowNode, bool recursive,
                                        const TXMLConfigFormat& format) {
    if (!View())
        return {};
    TFieldDynamic* source = SourceField();
    if (!source)
        return TObjectRef::WriteCellRef(document, rowNode, recursive, format);
    // The source path sets its own mark, because it bypasses WriteObjectMarked.
    const TWriteMark mark(*this);
    TFieldDynamic* field = ViewField();
    return field ? field->WriteCfgCellFrom(document, rowNode, source, format) : TXmlNode();
}

void TFieldIPAddressRef::CreateView() {
    // The view class is given by name, so this code needs no header that declares it.
    SetView(BuildViewObjectOfClass(QStringLiteral("TViewFieldIPAddress"), Owner(), Object(), Definition()));
}

void TFieldSubnetMaskRef::CreateView() {
    SetView(BuildViewObjectOfClass(QStringLiteral("TViewFieldSubnetMask"), Owner(), Object(), Definition()));
}

TObjectRef* AsObjectRef(TObject* object) {
    return dynamic_cast<TObjectRef*>(object);
}

} // namespace ObjectRefs

/*
 * Implements the object tree behind a project: objects are built from definitions, attached to XML
 * nodes, read, written, selected by conditions and watched by viewers. TObjectBasic supplies
 * ancestry, notifications, tags and node lookup; TObjectBase adds a field list and child objects
 * and forwards most operations to them. Construction has two phases: a class maker creates the
 * instance, then a virtual Create method sets it up, and for defined objects Initialise builds
 * fields before children. Changes travel upwards through the parent pointers to viewers and the
 * project, while loading, saving and resolving travel downwards. Each object needs a document and
 * node attached before project storage works.
 */
#include "BaseObject.h"

#include "BooleanField.h"
#include "ConfigObjects.h"
#include "EnumFields.h"
#include "ErrorListObject.h"
#include "FieldDynamic.h"
#include "FieldInfo.h"
#include "FieldListDynamic.h"
#include "ProgrammingController.h"
#include "definitions/VersionInfo.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "definitions/XMLReferenceSelector.h"
#include "foundation/Exceptions.h"
#include "foundation/Utilities.h"
#include "foundation/VersionObj.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/XMLBase.h"
#include "platform/UiServices.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>

T_DEFINE_CLASS(TObjectBasic, TObject)
T_DEFINE_OBJECT_CLASS(TObjectBase, TObjectBasic)
T_DEFINE_OBJECT_CLASS(TObjectListBase, TObjectBase)

namespace {

// A reference to a function-local static exists from the first call on, so a class may be
// registered during static initialisation of another unit without depending on the order of units.
const TClassRef*& ProjectClassRef() {
    static const TClassRef* projectClass = nullptr;
    return projectClass;
}

std::array<const TClassRef*, 3>& DefaultFrameClasses() {
    static std::array<const TClassRef*, 3> classes{};
    return classes;
}

const QString ModTagsAttribute = QStringLiteral("d");

// Applies the step rule from the start node: ".." climbs, any other step finds (or, with create, finds
// or adds) the matching child; nil at the first step that yields nothing.
TXmlNode WalkTagPath(TXMLBase* document, const TXmlNode& start, const TXMLTagDescriptionArray& path,
                     bool create) {
    // Without a document the start node itself comes back, not an empty node, so callers that need
    // a document test for it beforehand.
    if (!document || !start)
        return start;
    TXmlNode node = start;
    for (const TXMLTagDescription& step : path) {
        if (step.Tag == QLatin1String(".."))
            node = node.ParentNode();
        else if (create)
            node = document->FindOrAddChildByTagDescription(node, step, true, true, 0);
        else
            node = TXMLBase::FindChildByTagDescription(node, step, true, true, 0);
        if (!node)
            return {};
    }
    return node;
}

// Runs the constructor alone. Virtual calls do not reach derived classes from within a
// constructor, so the BuildOfClass functions call the matching Create method on the finished
// instance.
std::unique_ptr<TObjectBasic> MakeInstance(const TClassRef& classRef) {
    const auto* maker = classRef.Factory<TObjectBasicMaker>();
    if (!maker)
        throw Exception("Class '" + classRef.ClassName() + "' cannot be created");
    return (*maker)();
}

} // namespace

// ---- descriptions ----

namespace {

std::size_t BaseObjectHashTags(std::size_t seed, const TXMLTagDescription& description) {
    return qHashMulti(seed, description.Tag, description.AttributeName, description.AttributeValue);
}

std::size_t BaseObjectHashPath(std::size_t seed, const TXMLTagDescriptionArray& path) {
    for (const TXMLTagDescription& step : path)
        seed = BaseObjectHashTags(seed, step);
    return seed;
}

// The same texts, null and empty told apart, so that a shared description reads exactly as the own one.
bool BaseObjectSameText(const QString& a, const QString& b) {
    if (a.isNull() != b.isNull() || a.size() != b.size())
        return false;
    // Sizes are known to be equal here; texts sharing one buffer are settled by the pointers
    // without comparing characters.
    return a.constData() == b.constData() || a == b;
}

bool BaseObjectSameTags(const TXMLTagDescription& a, const TXMLTagDescription& b) {
    return BaseObjectSameText(a.Tag, b.Tag) && BaseObjectSameText(a.AttributeName, b.AttributeName) &&
           BaseObjectSameText(a.AttributeValue, b.AttributeValue);
}

bool BaseObjectSamePath(const TXMLTagDescriptionArray& a, const TXMLTagDescriptionArray& b) {
    // The form with four iterators also compares the lengths, so a path that is merely the
    // beginning of the other does not count as equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), BaseObjectSameTags);
}

} // namespace

// Covers the same members as SameAs. Equal descriptions must give equal hashes, so a member added
// here has to be compared there too; one left out of SameAs would let differing descriptions pass
// as the same.
std::size_t TObjectDescription::Hash() const {
    std::size_t seed = qHashMulti(0, Name, TypeKey, Caption, CfgVerInit, CfgVerFinal, DBVersionFrom,
                                  DBVersionBefore, Deprecated, XMLDBTag, ViewsPath, SelectorName);
    seed = qHashMulti(seed, quintptr(FrameViewClass), quintptr(Definition), quintptr(ObjectDefinition),
                      quintptr(ObjectDefinitions), quintptr(ViewDefinitions));
    // The steps of both paths run into one seed without their lengths, so moving a step from one
    // path to the other can give the same hash. That costs a comparison and no more, because
    // SameAs compares the paths separately.
    seed = BaseObjectHashPath(seed, DBParentPath);
    seed = BaseObjectHashPath(seed, CfgParentPath);
    seed = qHashMulti(seed, quintptr(BaseObjectDefinition), quintptr(FormViewClass),
                      quintptr(ListViewItemClass), quintptr(ListViewDataItemClass), quintptr(TreeItemClass),
                      quintptr(AddFormClass), quintptr(ListFrameViewClass), quintptr(ItemClass), ItemTag);
    seed = BaseObjectHashTags(seed, CfgTableDescription);
    seed = BaseObjectHashTags(seed, CfgDescription);
    return BaseObjectHashTags(seed, CfgValueDescription);
}

bool TObjectDescription::SameAs(const TObjectDescription& other) const {
    // The pointers come first, so objects built from different definitions are told apart before a
    // text is compared.
    return Definition == other.Definition && ObjectDefinition == other.ObjectDefinition &&
           ObjectDefinitions == other.ObjectDefinitions && ViewDefinitions == other.ViewDefinitions &&
           BaseObjectSameText(Name, other.Name) && BaseObjectSameText(TypeKey, other.TypeKey) &&
           BaseObjectSameText(Caption, other.Caption) && CfgVerInit == other.CfgVerInit &&
           CfgVerFinal == other.CfgVerFinal && BaseObjectSameText(DBVersionFrom, other.DBVersionFrom) &&
           BaseObjectSameText(DBVersionBefore, other.DBVersionBefore) && Deprecated == other.Deprecated &&
           BaseObjectSameText(XMLDBTag, other.XMLDBTag) &&
           BaseObjectSamePath(DBParentPath, other.DBParentPath) &&
           BaseObjectSameTags(CfgDescription, other.CfgDescription) &&
           BaseObjectSameTags(CfgValueDescription, other.CfgValueDescription) &&
           BaseObjectSamePath(CfgParentPath, other.CfgParentPath) && FrameViewClass == other.FrameViewClass &&
           BaseObjectSameText(ViewsPath, other.ViewsPath) &&
           BaseObjectSameText(SelectorName, other.SelectorName) &&
           BaseObjectDefinition == other.BaseObjectDefinition && FormViewClass == other.FormViewClass &&
           ListViewItemClass == other.ListViewItemClass &&
           ListViewDataItemClass == other.ListViewDataItemClass && TreeItemClass == other.TreeItemClass &&
           AddFormClass == other.AddFormClass && ListFrameViewClass == other.ListFrameViewClass &&
           ItemClass == other.ItemClass && BaseObjectSameText(ItemTag, other.ItemTag) &&
           BaseObjectSameTags(CfgTableDescription, other.CfgTableDescription);
}

// ---- shared types ----

void InitXMLConfigFormat(TXMLConfigFormat& format) {
    format = TXMLConfigFormat{};
}

void SetDefaultFrameViewClass(TDefaultFrameKind kind, const TClassRef* frameClass) {
    DefaultFrameClasses()[std::size_t(kind)] = frameClass;
}

const TClassRef* DefaultFrameViewClass(TDefaultFrameKind kind) {
    return DefaultFrameClasses()[std::size_t(kind)];
}

// ---- construction ----

struct TObjectBasic::TRareParts {
    // Set by Initialise when the definition carries version data and dropped again when a later
    // Initialise finds none.
    std::unique_ptr<TVersionInfo> VersionInfo;
    TStringArray ModTags;
    std::unique_ptr<TViewRegisterObject> ViewRegister;
    std::unique_ptr<TViewerRegistrationManager> ViewerManager;
    std::unique_ptr<TErrorListObject> ErrorList;
};

TObjectBasic::TObjectBasic() = default;

// The watching manager is told to unwatch and freed before the other parts, so this object stops
// listening before anything a notification could touch is gone. The view register goes last of the
// four.
TObjectBasic::~TObjectBasic() {
    if (FRareParts) {
        if (FRareParts->ViewerManager) {
            FRareParts->ViewerManager->UnwatchAll();
            FreeQuietly(FRareParts->ViewerManager);
        }
        FreeQuietly(FRareParts->VersionInfo);
        FreeQuietly(FRareParts->ErrorList);
        FreeQuietly(FRareParts->ViewRegister);
    }
    FXMLNode = {};
}

// Allocates the seldom needed members on first use, even from const methods. Readers such as
// VersionInfo, ModTags and GivenViewRegister test the pointer instead of calling this, so merely
// asking does not allocate.
TObjectBasic::TRareParts& TObjectBasic::RareParts() const {
    if (!FRareParts)
        FRareParts = std::make_unique<TRareParts>();
    return *FRareParts;
}

TVersionInfo* TObjectBasic::VersionInfo() const {
    return FRareParts ? FRareParts->VersionInfo.get() : nullptr;
}

const TStringArray& TObjectBasic::ModTags() const {
    static const TStringArray none;
    return FRareParts ? FRareParts->ModTags : none;
}

std::unique_ptr<TObjectBasic> TObjectBasic::BuildOfClass(const TClassRef& classRef) {
    auto object = MakeInstance(classRef);
    object->Create();
    return object;
}

std::unique_ptr<TObjectBasic> TObjectBasic::BuildOfClassWithParent(const TClassRef& classRef,
                                                                   TObject* parent) {
    auto object = MakeInstance(classRef);
    object->CreateWithParent(parent);
    return object;
}

// CreateFromDefinition includes the initialisation steps, so the returned object already has its
// fields and children; the other two builders return one that has not been initialised by them.
std::unique_ptr<TObjectBasic> TObjectBasic::BuildOfClassFromDefinition(const TClassRef& classRef,
                                                                       TObject* parent,
                                                                       TXMLReferenceObject* definition,
                                                                       TXMLApp* viewDefinitions,
                                                                       TXMLApp* objectDefinitions) {
    auto object = MakeInstance(classRef);
    object->CreateFromDefinition(parent, definition, viewDefinitions, objectDefinitions);
    return object;
}

void TObjectBasic::Create() {
    // The description is opened for editing when one of these values differs from the starting
    // state, and otherwise left alone. SetDefinitionDocuments and ResolveDefinition keep the same
    // habit of comparing before they call Edit.
    if (CfgVerInit() != -1 || CfgVerFinal() != -1 || !DBParentPath().isEmpty() ||
        !CfgParentPath().isEmpty()) {
        TObjectDescription& description = FDescription.Edit();
        description.CfgVerInit = -1;
        description.CfgVerFinal = -1;
        description.DBParentPath.clear();
        description.CfgParentPath.clear();
    }
    FInCfg = true;
    FInXMLDB = true;
    InitViewClasses();
}

// Create runs first, then the parent is stored and its definition documents are taken over. The
// error list is enabled here too: an object set up by Create alone gets a null pointer from
// ErrorList, and AddError then drops its message.
void TObjectBasic::CreateWithParent(TObject* parent) {
    Create();
    FParent = parent;
    FParentObject = AsObjectBasic(parent);
    if (const TObjectBasic* basic = FParentObject)
        SetDefinitionDocuments(basic->ObjectDefinitions(), basic->ViewDefinitions());
    FHasErrorList = true;
}

TViewRegisterObject& TObjectBasic::ViewRegister() const {
    TRareParts& parts = RareParts();
    // Made when a view registers. Notify and NotifyRecord go through GivenViewRegister, which does
    // not create it, so an object without views costs nothing when it reports a change.
    if (!parts.ViewRegister)
        parts.ViewRegister = std::make_unique<TViewRegisterObject>(const_cast<TObjectBasic*>(this));
    return *parts.ViewRegister;
}

TErrorListObject* TObjectBasic::ErrorList() const {
    if (!FHasErrorList)
        return nullptr;
    TRareParts& parts = RareParts();
    if (!parts.ErrorList)
        parts.ErrorList = std::make_unique<TErrorListObject>(FParent);
    return parts.ErrorList.get();
}

// The definition is stored and resolved before CreateWithParent, so overrides of Create can
// already use it. Note the order of the documents: views before objects here, objects before views
// in SetDefinitionDocuments.
void TObjectBasic::CreateFromDefinition(TObject* parent, TXMLReferenceObject* definition,
                                        TXMLApp* viewDefinitions, TXMLApp* objectDefinitions) {
    FCreatedFromDefinition = true;
    if (definition != Definition())
        FDescription.Edit().Definition = definition;
    ResolveDefinition();
    CreateWithParent(parent);
    // Given documents replace the pair taken from the parent. Both pointers are set together, so
    // passing just one of them sets the other to null.
    if (objectDefinitions || viewDefinitions)
        SetDefinitionDocuments(objectDefinitions, viewDefinitions);
    // The three steps run in this order for the whole object: children built inside Initialise
    // have been through their own late step before this object reaches AfterInitialise.
    Initialise();
    AfterInitialise();
    AfterInitialiseLate();
}

void TObjectBasic::SetDefinitionDocuments(TXMLApp* objectDefinitions, TXMLApp* viewDefinitions) {
    if (objectDefinitions == ObjectDefinitions() && viewDefinitions == ViewDefinitions())
        return;
    TObjectDescription& description = FDescription.Edit();
    description.ObjectDefinitions = objectDefinitions;
    description.ViewDefinitions = viewDefinitions;
}

void TObjectBasic::Initialise() {
    FInitialising = true;
    // The local object resets the flags in its destructor, so they change on an exception as well
    // as on a normal return. An object whose initialisation failed halfway therefore also counts
    // as initialised.
    struct TDone {
        TObjectBasic& Object;
        ~TDone() {
            Object.FInitialising = false;
            Object.FInitialised = true;
        }
    } done{*this};
    const auto* definition = AsXMLReferenceBaseObjectBase(ObjectDefinition());
    if (definition && definition->DBVer())
        RareParts().VersionInfo = std::make_unique<TVersionInfo>(definition->DBVer());
    else if (FRareParts)
        FRareParts->VersionInfo.reset();
    // Order matters: applying the definition sets name, tags and versions, the fields follow, and
    // the children come last, when the fields that their selectors may look up in this object
    // exist.
    ApplyDefinition();
    CreateFieldsFromDefinition();
    CreateChildren();
}

void TObjectBasic::ApplyDefinition() {
    if (!Definition())
        return;
    try {
        // The name is set before the cast is tested, so a definition of another kind still names
        // the object though it supplies no tags or versions.
        SetName(Definition()->ID());
        const auto* definition = AsXMLReferenceBaseObjectBase(ObjectDefinition());
        if (!definition)
            return;
        TObjectDescription& description = FDescription.Edit();
        description.CfgValueDescription = definition->ValueDescription();
        description.CfgDescription = definition->CfgDescription();
        description.CfgParentPath = definition->CfgParentPath();
        description.DBParentPath = definition->DBParentPath();
        description.XMLDBTag = definition->XMLDBTag();
        description.CfgVerInit = definition->CfgVerInit();
        description.CfgVerFinal = definition->CfgVerFinal();
        // Membership in the two files follows from the tags. A definition without a project tag
        // clears FInXMLDB, and Changed then no longer flags the document.
        FInXMLDB = !description.XMLDBTag.isEmpty();
        FInCfg = !description.CfgDescription.Tag.isEmpty();
    } catch (...) {
        // A definition that cannot be applied leaves what was set so far.
    }
}

void TObjectBasic::AssignDefinition(TXMLReferenceObject* definition) {
    FDescription.Edit().Definition = definition;
    ResolveDefinition();
}

// Keeps the typed pointer in step with the plain definition pointer. AssignDefinition and
// CreateFromDefinition call it right after storing a definition; code that reads ObjectDefinition
// depends on that.
void TObjectBasic::ResolveDefinition() {
    TXMLReferenceObjectBase* objectDefinition = AsXMLReferenceObjectBase(Definition());
    if (objectDefinition != ObjectDefinition())
        FDescription.Edit().ObjectDefinition = objectDefinition;
}

void TObjectBasic::CreateChildren() {}
void TObjectBasic::CreateFieldsFromDefinition() {}
void TObjectBasic::AfterInitialise() {}
void TObjectBasic::AfterInitialiseLate() {}
void TObjectBasic::InitViewClasses() {}
void TObjectBasic::RefreshLookups() {}

bool TObjectBasic::LookupsResolved() {
    return true;
}

bool TObjectBasic::ResolvePendingLookups() {
    return false;
}

bool TObjectBasic::LoadInitialData() {
    return LoadOwnInitialData();
}

bool TObjectBasic::LoadOwnInitialData() {
    return false;
}

void TObjectBasic::InitFromDBData(TXMLBase*, const TXmlNode&) {}
void TObjectBasic::InitFromCfgData(TXMLBase*, const TXmlNode&, const TXMLConfigFormat&) {}

bool TObjectBasic::NeedsUpgrade() {
    return false;
}

void TObjectBasic::InitNew() {
    const auto* definition = AsXMLReferenceBaseObjectBase(ObjectDefinition());
    // The first script event runs before initial data is loaded and the second after it, so the
    // defaults script sees the loaded data.
    if (definition)
        RunScriptEvent(definition->OnInitNew());
    LoadInitialData();
    if (definition)
        RunScriptEvent(definition->OnInitDefaults());
}

void TObjectBasic::RunScriptEvent(const QString& eventName) {
    // An event without a name, a definition or a script engine is passed over silently. The result
    // of the script function is not used.
    if (eventName.isEmpty() || !ObjectDefinition())
        return;
    const TXMLRefScriptConfigObject* script = ObjectDefinition()->GetScript();
    if (TScriptInterface* engine = script ? script->ScriptInterface() : nullptr)
        engine->CallBoolFunction(GetMainForm(), eventName, this, false);
}

// ---- identity and ancestry ----

TObjectBase* TObjectBasic::GetParentConfigObject() const {
    return AsObjectBase(FParent);
}

QString TObjectBasic::GetParentName() const {
    const TObjectBase* parent = GetParentConfigObject();
    return parent ? parent->Name() : QString();
}

// Starts at the parent, so the object itself is not a candidate. The climb ends at the first
// ancestor that is not a TObjectBase, even if others lie above it.
TObjectBasic* TObjectBasic::FindParentOfClass(const TClassRef& classRef) const {
    for (TObjectBase* p = AsObjectBase(FParent); p; p = AsObjectBase(p->Parent()))
        if (p->InheritsFrom(classRef))
            return p;
    return nullptr;
}

bool TObjectBasic::IsChildOf(const TObject* object) const {
    if (!object)
        return false;
    // Compares plain pointers, so a parent that is not a TObjectBase can still match, but the
    // climb cannot go past it.
    for (TObject* p = FParent; p; p = AsObjectBase(p) ? AsObjectBase(p)->Parent() : nullptr)
        if (p == object)
            return true;
    return false;
}

void TObjectBasic::SetProjectClass(const TClassRef* classRef) {
    ProjectClassRef() = classRef;
}

const TClassRef* TObjectBasic::ProjectClass() {
    return ProjectClassRef();
}

// The search begins above this object, so a project asked for its project does not find itself;
// MarkModified tests that case separately.
TObjectBasic* TObjectBasic::GetProject() const {
    return ProjectClass() ? FindParentOfClass(*ProjectClass()) : nullptr;
}

// An object of this class without a parent has no root and gets null. TObjectBase overrides this
// so that the topmost object returns itself, which is where the recursion ends.
TObjectBase* TObjectBasic::GetRoot() {
    TObjectBase* parent = AsObjectBase(FParent);
    return parent ? parent->GetRoot() : nullptr;
}

// Counts the steps between: 0 for the parent, 1 for the grandparent. An object that is no
// ancestor, including this one itself, gives -1.
int TObjectBasic::GetLevelBelow(const TObjectBase* ancestor) const {
    int level = 0;
    for (const TObjectBase* p = GetParentConfigObject(); p; p = p->GetParentConfigObject(), ++level)
        if (p == ancestor)
            return level;
    return -1;
}

TObjectBase* TObjectBasic::FindAncestorByTypeKey(const QString& key) const {
    for (TObjectBase* p = GetParentConfigObject(); p; p = p->GetParentConfigObject())
        if (p->TypeKey() == key)
            return p;
    return nullptr;
}

// Gathers names from the descendant upwards and puts each in front, stopping below this object.
// For a descendant M1 under Modules under this object the result is Modules/M1, the form
// FindObject splits. If the climb ends without meeting this object, the exception carries the path
// gathered so far.
QString TObjectBasic::RelativeChildPath(const TObjectBasic* descendant) const {
    if (descendant == this)
        return {};
    QString path = descendant->Name();
    for (const TObjectBase* p = descendant->GetParentConfigObject(); p; p = p->GetParentConfigObject()) {
        if (p == this)
            return path;
        path = p->Name() + QLatin1Char('/') + path;
    }
    throw Exception("RelativeChildPath failed for object '" + Name() + "'. Object path '" + path + "'");
}

bool TObjectBasic::IsValidInstance(const TObject* object) {
    return LiveInstances::IsAlive(object);
}

// ---- captions, descriptions and tags ----

TStringArray TObjectBasic::GetModTags() {
    return ModTags();
}

TXMLBase* TObjectBasic::GetXMLDatabase() const {
    return FXMLDatabase;
}

void TObjectBasic::SetXMLDatabase(TXMLBase* document) {
    FXMLDatabase = document;
}

QString TObjectBasic::GetCaption() const {
    return FDescription->Caption;
}

void TObjectBasic::SetCaption(const QString&) {}

TXMLTagDescription TObjectBasic::GetXMLConfigParentNodeDescAtIndex(int index) const {
    if (index < 0 || index >= CfgParentPath().size())
        throw Exception(ClassName() + ": GetXMLConfigParentNodeDescAtIndex index out of range");
    return CfgParentPath().at(index);
}

QString TObjectBasic::GetCfgTag() const {
    // An object whose definition gives no tag is written under the tag val.
    const QString& tag = GetCfgDescription().Tag;
    return tag.isEmpty() ? QStringLiteral("val") : tag;
}

void TObjectBasic::SetCfgVersions(std::int32_t init, std::int32_t final) {
    TObjectDescription& description = FDescription.Edit();
    description.CfgVerInit = init;
    description.CfgVerFinal = final;
}

void TObjectBasic::SetDBVersions(const QString& from, const QString& before) {
    TObjectDescription& description = FDescription.Edit();
    description.DBVersionFrom = from;
    description.DBVersionBefore = before;
}

// Appending makes the order of calls the order of steps: WalkTagPath goes from front to back, so
// the outermost container has to be added first. The same holds for the configuration path.
void TObjectBasic::AddXMLDBParent(const TXMLTagDescription& description) {
    FDescription.Edit().DBParentPath.append(description);
}

void TObjectBasic::AddXMLDBParentItem(const QString& tag, const QString& attributeName,
                                      const QString& attributeValue) {
    AddTagDescription(FDescription.Edit().DBParentPath, tag, attributeName, attributeValue);
}

void TObjectBasic::SetCfgItem(const QString& tag, const QString& attributeName,
                              const QString& attributeValue) {
    FDescription.Edit().CfgDescription = {tag, attributeName, attributeValue};
}

void TObjectBasic::AddCfgParent(const TXMLTagDescription& description) {
    FDescription.Edit().CfgParentPath.append(description);
}

void TObjectBasic::AddCfgParentItem(const QString& tag, const QString& attributeName,
                                    const QString& attributeValue) {
    AddTagDescription(FDescription.Edit().CfgParentPath, tag, attributeName, attributeValue);
}

TStringArray TObjectBasic::CollectModTags() {
    return GetModTags();
}

// A locked object ignores the call. Otherwise StoreModTags runs even if the tag was empty or
// already there, because tags collected before a document was attached may still wait to be
// written.
void TObjectBasic::AddModTag(const QString& tag, bool, bool markModified) {
    if (!FModTagsLocked)
        StoreModTags(!tag.isEmpty() && AppendStringUnique(RareParts().ModTags, tag), markModified);
}

void TObjectBasic::ClearModTags(bool, bool markModified) {
    const bool hadTags = !ModTags().isEmpty();
    // Having tags implies that the rare parts exist, so the pointer needs no test of its own
    // inside this branch.
    if (hadTags)
        FRareParts->ModTags.clear();
    StoreModTags(hadTags, markModified);
}

void TObjectBasic::StoreModTags(bool changed, bool markModified) {
    // Without a document the tags stay in memory and are noted as pending. The next call made with
    // a document then writes them, even if that call itself changes nothing.
    if (!GetXMLDatabase()) {
        FModTagsPending = true;
        return;
    }
    if (!changed && !FModTagsPending)
        return;
    SaveModTags();
    if (markModified)
        MarkModified();
}

void TObjectBasic::SaveModTags() {
    WriteModTags(FXMLNode);
}

void TObjectBasic::SaveAllModTags() {
    SaveModTags();
}

void TObjectBasic::WriteModTags(const TXmlNode& node) {
    if (!node || !GetXMLDatabase())
        return;
    // Cleared after the guard above, so a missing node or document leaves the tags pending for a
    // later attempt.
    FModTagsPending = false;
    // The tags C and X become the attribute value C,X. An empty list removes the attribute rather
    // than leaving an empty one, and ReadModTags takes a missing attribute as no tags.
    if (ModTags().isEmpty())
        TXMLBase::DeleteAttribute(node, ModTagsAttribute);
    else
        TXMLBase::SetAttribute(node, ModTagsAttribute, true, JoinStrings(ModTags(), QStringLiteral(",")));
}

void TObjectBasic::ReadModTags(const TXmlNode& node) {
    if (!node || !GetXMLDatabase())
        return;
    // The caller may hand over the attribute itself instead of its element; it is then used
    // directly.
    const TXmlNode attribute =
        node.NodeType() == ntAttribute ? node : TXMLBase::FindAttribute(node, ModTagsAttribute, true);
    // The old tags go before the attribute is tested, so a node without one leaves the object with
    // no tags instead of those of an earlier load.
    if (FRareParts)
        FRareParts->ModTags.clear();
    if (!attribute)
        return;
    for (const QString& tag : SplitAtChar(attribute.NodeValue(), QLatin1Char(',')))
        if (!tag.isEmpty())
            RareParts().ModTags.append(tag);
}

void TObjectBasic::LoadModTagList(const TStringArray& tags) {
    // An empty list on an object without rare parts is already the present state, so nothing is
    // allocated for it.
    if (!tags.isEmpty() || FRareParts)
        RareParts().ModTags = tags;
    FModTagsPending = false;
}

void TObjectBasic::LoadModTags() {
    ReadModTags(FXMLNode);
}

// ---- notifications ----

void TObjectBasic::PassNotificationToParent(const TViewNotification& record, TObject* sender) {
    if (FParent)
        DeliverNotification(FParent, record, sender);
}

void TObjectBasic::PassNotificationToChildren(const TViewNotification&, TObject*) {}

void TObjectBasic::NotifyDiscarding(TObject* except) {
    Notify(this, vnObjectDiscarding, except);
}

void TObjectBasic::NotifyDestroying(TObject* except) {
    // The flag lets viewers hear of the destruction once, whichever callers ask for it and however
    // often.
    if (!FNotifiedDestroying)
        Notify(this, vnObjectDestroying, except);
    FNotifiedDestroying = true;
}

// Tells the viewers of this object and then, if wanted, climbs: the parent handles the code
// itself, then tells its own viewers and goes on to its parent. The sender stays the original
// object all the way, so an ancestor's viewer can tell where the change began.
void TObjectBasic::NotifyChange(TObject* sender, std::int32_t code, TObject* except, bool toParents) {
    Notify(sender, code, except);
    TObjectBase* parent = AsObjectBase(FParent);
    if (!toParents || !parent)
        return;
    parent->HandleNotification(MakeViewNotification(code, sender, -1), nullptr);
    parent->NotifyChange(sender, code, except, true);
}

TNotificationHandler TObjectBasic::GetNotificationHandler() {
    // The receiver arrives as a parameter and nothing is captured, so the handler does not hold on
    // to the object that returned it. What DeliverNotification calls the sender arrives here as
    // the excepted viewer.
    return [](TObject* receiver, const TViewNotification& record, TObject* except) {
        if (auto* object = AsObjectBasic(receiver))
            object->HandleNotification(record, except);
    };
}

void TObjectBasic::HandleNotification(const TViewNotification&, TObject*) {}

void TObjectBasic::MarkModified() {
    const TClassRef* projectClass = ProjectClass();
    // A project marks itself, and another object looks for the project above it. With no project
    // class registered or no project among the ancestors, the call does nothing.
    TObjectBasic* target = projectClass && InheritsFrom(*projectClass) ? this : GetProject();
    if (!target)
        return;
    // The project reacts first and its viewers are told second. In the first record the modified
    // object is the sender; in the second the project is, and the modified object travels as the
    // data.
    target->HandleNotification(MakeViewNotification(vnDocumentModified, this, -1), nullptr);
    target->NotifyRecord(MakeViewNotificationEx(vnDocumentModified, target, -1, this, -1, nullptr), nullptr);
}

void TObjectBasic::Changed(bool tagFlag) {
    // Records a change of content without marking the project modified, which is left to the
    // caller. The tag C is added for objects that go into the configuration file or are set to
    // mark changes; a silent load passes false to avoid it.
    FModified = true;
    if (tagFlag && (FInCfg || FMarkChanges))
        AddModTag(QStringLiteral("C"), false, false);
    if (FInXMLDB)
        FlagDocumentChanged();
    // The viewers of the ancestors are told, not those of this object; they need a separate
    // Notify.
    NotifyParents(this, vnObjectChanged);
}

void TObjectBasic::FlagDocumentChanged() {
    TXMLBase* document = GetXMLDatabase();
    // Does nothing unless the object tracks its project copy and has a document. The flag is
    // cleared before the document is touched, so it holds even if SetModified raises.
    if (!FTracksProjectCopy || !document)
        return;
    FProjectCopyUpToDate = false;
    try {
        document->SetModified();
    } catch (...) {
        // The document's own viewers must not stop a change.
    }
}

void TObjectBasic::RegisterView(TObject* view) {
    ViewRegister().ViewRegister(view);
}

TViewRegisterObject* TObjectBasic::GivenViewRegister() const {
    return FRareParts ? FRareParts->ViewRegister.get() : nullptr;
}

void TObjectBasic::UnregisterView(TObject* view) {
    if (TViewRegisterObject* views = GivenViewRegister())
        views->ViewUnRegister(view);
}

TObjectArray TObjectBasic::GetViews(const QString& name) const {
    const TViewRegisterObject* views = GivenViewRegister();
    return views ? views->GetViewersByName(name) : TObjectArray();
}

TObjectArray TObjectBasic::GetViewsOfClass(const TClassRef& classRef) const {
    TObjectArray found;
    const TViewRegisterObject* views = GivenViewRegister();
    for (int i = 0; views && i < views->Count(); ++i)
        if (TObject* view = views->Items(i); view && view->InheritsFrom(classRef))
            found.append(view);
    return found;
}

void TObjectBasic::Notify(TObject* sender, std::int32_t code, TObject* except) {
    if (TViewRegisterObject* views = GivenViewRegister())
        views->Notify(sender, code, except);
}

void TObjectBasic::NotifyRecord(const TViewNotification& record, TObject* except) {
    if (TViewRegisterObject* views = GivenViewRegister())
        views->NotifyRecord(record, except);
}

void TObjectBasic::NotifyParents(TObject* sender, std::int32_t code) {
    NotifyAncestorsRecord(MakeViewNotification(code, sender, 0));
}

void TObjectBasic::NotifyAncestorsRecord(const TViewNotification& record) {
    // Reaches the viewers of each ancestor through NotifyRecord. Unlike NotifyChange, it does not
    // call HandleNotification, so the ancestors themselves do not react.
    for (TObjectBase* p = GetParentConfigObject(); p; p = p->GetParentConfigObject())
        p->NotifyRecord(record, nullptr);
}

void TObjectBasic::NotifyFieldsChanged(const TFieldDynamicArray& fields, TObject* except) {
    for (TFieldDynamic* field : fields)
        if (field)
            field->Notify(field, vnValueChanged, except);
}

void TObjectBasic::DeliverNotification(TObject* target, const TViewNotification& record, TObject* sender) {
    // A target that does not implement the receiver interface, or returns an empty handler, is
    // passed over.
    auto* receiver = dynamic_cast<INotificationReceiver*>(target);
    if (!receiver)
        return;
    try {
        if (const TNotificationHandler handler = receiver->GetNotificationHandler())
            handler(target, record, sender);
    } catch (...) {
        // A receiver's failure does not reach the sender.
    }
}

void TObjectBasic::WatchObject(TObject* object) {
    // Watching itself would send the object its own notifications; that case and objects that are
    // no TObjectBasic are refused before the manager is made.
    if (!object || object == this || !AsObjectBasic(object))
        return;
    TRareParts& parts = RareParts();
    if (!parts.ViewerManager)
        parts.ViewerManager = std::make_unique<TViewerRegistrationManager>(this);
    parts.ViewerManager->Watch(object);
}

void TObjectBasic::UnwatchObject(TObject* object) {
    TViewerRegistrationManager::Unwatch(FRareParts ? FRareParts->ViewerManager.get() : nullptr, object);
}

// ---- errors ----

void TObjectBasic::AddError(const std::exception& error, const QString& text) {
    TErrorListObject* errors = ErrorList();
    if (!errors)
        return;
    // The message is created with the list as its owner, and viewers are told after it has been
    // added, so a viewer reading the list finds it there.
    errors->AddMessage(TErrorMessageObject::CreateException(errors, false, text, error), false);
    Notify(this, vnErrorListChanged, nullptr);
}

void TObjectBasic::DeleteError(int index) {
    if (!FRareParts || !FRareParts->ErrorList)
        return;
    FRareParts->ErrorList->Delete(index);
    Notify(this, vnErrorListChanged, nullptr);
}

// ---- moving within a list ----

void TObjectBasic::MoveUp() {
    MoveBy(-1);
}

void TObjectBasic::MoveDown() {
    MoveBy(1);
}

void TObjectBasic::MoveBy(int step) {
    TObjectListBase* list = AsObjectListBase(FParent);
    // An object outside a list gets index -1 and stays where it is, as does one whose list refuses
    // the move. Moving up from index 2 asks for index 1, and the record sent to the list's viewers
    // carries that new index.
    const int index = list ? list->IndexOf(this) : -1;
    if (index < 0 || !list->MoveItems(index, 1, index + step))
        return;
    MarkModified();
    list->NotifyRecord(MakeViewNotificationEx(vnListItemMoved, list, -1, this, index + step, nullptr),
                       nullptr);
}

// ---- resets ----

void TObjectBasic::DoResetToDefaults(bool, TObject*) {}
void TObjectBasic::DoResetCfgToDefaults(bool, TObject*) {}

void TObjectBasic::ResetToDefaults(bool markModified, TObject* view) {
    DoResetToDefaults(markModified, view);
}

void TObjectBasic::ResetCfgToDefaults(bool markModified, TObject* view) {
    DoResetCfgToDefaults(markModified, view);
}

// ---- selection and versions ----

bool TObjectBasic::IsSelected() {
    // Three sources are asked in turn: the selector in the object's own definition, a selector
    // named in the description, and the parent. The first one present decides, so an object with
    // its own selector does not ask whether its parent is selected.
    if (ObjectDefinition() && ObjectDefinition()->Selector())
        return EvaluateSelectors(ObjectDefinition()->Selector());
    if (!SelectorName().isEmpty())
        return EvaluateNamedSelector(SelectorName());
    auto* parent = FParentObject;
    return !parent || parent->IsSelected();
}

bool TObjectBasic::EvaluateNamedSelector(const QString& name) {
    // The nearest object upwards that has a definition supplies the selector and also evaluates
    // it, so field paths in the conditions start from that object, not from the one that was
    // asked. If none has a definition, the answer is selected.
    if (ObjectDefinition())
        return EvaluateSelectors(ObjectDefinition()->FindSelectorByID(name));
    auto* parent = FParentObject;
    return !parent || parent->EvaluateNamedSelector(name);
}

bool TObjectBasic::EvaluateSelectors(const TXMLReferenceSelector* selector) {
    // No selector means selected, but a selector without a matching condition means not selected.
    // Conditions side by side are alternatives, while those nested in one must hold together: A
    // with B inside, next to C, reads as (A and B) or C.
    if (!selector)
        return true;
    for (TXMLReferenceObject* item : selector->Conditions())
        if (const auto* condition = dynamic_cast<const TXMLReferenceSelect*>(item))
            if (EvaluateSelect(*condition))
                return true;
    return false;
}

bool TObjectBasic::EvaluateSelect(const TXMLReferenceSelect& condition) {
    TFieldDynamic* field = FindField(condition.FieldRef());
    // A reference to an absent field raises rather than counting as unselected, so a mistake in a
    // definition does not quietly hide an object.
    if (!field)
        throw Exception("Selection field not found! '" + condition.FieldRef() + "'");
    bool result = false;
    switch (condition.Compare()) {
    case TSelectCompare::FieldVal:
        result = field->MatchesValueText(condition.FieldVal());
        break;
    case TSelectCompare::EnumID:
        result = field->MatchesEnumID(condition.EnumID());
        break;
    case TSelectCompare::EnumVal:
        result = field->MatchesEnumValue(condition.EnumVal());
        break;
    // Returns before the negation below, so a condition without a comparison fails even when it is
    // negated.
    case TSelectCompare::None:
        return false;
    }
    // The negation applies to this comparison alone; nested conditions are evaluated afterwards
    // with their own.
    if (condition.Not())
        result = !result;
    if (!result)
        return false;
    for (TXMLReferenceObject* item : condition.Conditions())
        if (const auto* nested = dynamic_cast<const TXMLReferenceSelect*>(item);
            nested && !EvaluateSelect(*nested))
            return false;
    return true;
}

void TObjectBasic::ApplySelectors(bool markModified) {
    if (markModified)
        MarkModified();
}

bool TObjectBasic::InCfgFormat(const TXMLConfigFormat& format) {
    return FInCfg && IsSelected() && InCfgVersionWindow(format);
}

bool TObjectBasic::InCfgVersionWindow(const TXMLConfigFormat& format) const {
    const std::int32_t v = format.Version;
    const std::int32_t init = CfgVerInit();
    const std::int32_t final = CfgVerFinal();
    // The first version is included and the final one is not: with 3 and 7, versions 3 to 6 pass.
    // A negative bound, such as the -1 set by Create, leaves that side open.
    return (init < 0 || v >= init) && (final < 0 || v < final);
}

bool TObjectBasic::InDatabaseVersion() {
    if (!FInXMLDB || !IsSelected())
        return false;
    const QString& from = DBVersionFrom();
    const QString& before = DBVersionBefore();
    // An object without bounds needs no document; the exception below concerns objects that state
    // one.
    if (from.isEmpty() && before.isEmpty())
        return true;
    const TXMLBase* document = GetXMLDatabase();
    if (!document)
        throw Exception(QStringLiteral("Version check failed because XML Database object is not defined"));
    const TIntegerDotObj empty;
    // A document without a version is compared as a default-built one. The lower bound is included
    // and the upper excluded: from 2.0 before 3.0 accepts 2.0 and rejects 3.0.
    const TIntegerDotObj& version = document->AppVersion() ? *document->AppVersion() : empty;
    if (!from.isEmpty() && version.CompareWithText(from) < 0)
        return false;
    return before.isEmpty() || version.CompareWithText(before) < 0;
}

bool TObjectBasic::IsDatabaseVersionSupported() const {
    const TXMLBase* document = GetXMLDatabase();
    const TIntegerDotObj* minimum = VersionInfo() ? VersionInfo()->MinVersion() : nullptr;
    // Lacking a document or a minimum counts as supported here, whereas InDatabaseVersion raises
    // without a document. LoadFromProject depends on this to choose between reading the node and
    // starting afresh.
    if (!document || !minimum)
        return true;
    const TIntegerDotObj empty;
    return (document->AppVersion() ? *document->AppVersion() : empty).Compare(*minimum) >= 0;
}

// ---- views created for the object ----

QObject* TObjectBasic::CreateFrameView(QObject* owner) {
    return CreateFrameViewOfClass(owner, FrameViewClass());
}

QObject* TObjectBasic::CreateFrameViewOfClass(QObject* owner, const TClassRef* viewClass) {
    // Views are made through a factory attached to the class reference, which keeps this code free
    // of the view classes. A missing class, a missing maker and an empty maker all give null, so
    // callers must expect no view.
    const auto* maker = viewClass ? viewClass->InheritedFactory<TFrameViewMaker>() : nullptr;
    return maker && *maker ? (*maker)(TFrameViewRequest{{*viewClass, owner, this}}) : nullptr;
}

QObject* TObjectBasic::CreateFormViewOfClass(QObject* owner, const TClassRef* viewClass) {
    const auto* maker = viewClass ? viewClass->InheritedFactory<TFormViewMaker>() : nullptr;
    return maker && *maker ? (*maker)(TFormViewRequest{{*viewClass, owner, this}}) : nullptr;
}

TObject* TObjectBasic::GetMainForm() {
    return TScriptInterface::MainForm();
}

// ---- project file ----

void TObjectBasic::AttachXML(TXMLBase* document, const TXmlNode& node) {
    // The description is offered for sharing before the document and node are stored. The loading
    // and saving methods of TObjectBase do the same at their start.
    ShareDescription();
    SetXMLDatabase(document);
    SetXMLNode(node);
}

void TObjectBasic::AttachChildXML(TXMLBase* document, const TXmlNode& parentNode) {
    if (const TXmlNode node = ProvideProjectNode(document, parentNode))
        AttachXML(document, node);
}

TXmlNode TObjectBasic::FindProjectNode(TXMLBase* document, const TXmlNode& parentNode) const {
    if (!document || !parentNode || XMLDBTag().isEmpty())
        return {};
    // The Find methods leave the document as it is and return an empty node at a missing step,
    // while the Provide methods add what is missing. An object with no project tag has no node of
    // its own in either case.
    const TXmlNode container = FollowDBParentPath(document, parentNode);
    return container ? TXMLBase::FindChildByName(container, XMLDBTag(), false, 0) : TXmlNode();
}

TXmlNode TObjectBasic::ProvideProjectNode(TXMLBase* document, const TXmlNode& parentNode) const {
    if (!document || !parentNode || XMLDBTag().isEmpty())
        return {};
    const TXmlNode container = ProvideDBParentPath(document, parentNode);
    return container ? document->FindOrAddChild(container, XMLDBTag(), false, 0) : TXmlNode();
}

bool TObjectBasic::HasProjectNode() const {
    return GetXMLDatabase() && FXMLNode;
}

void TObjectBasic::DetachXMLNode() {
    FXMLNode = {};
}

void TObjectBasic::DeleteXMLNode() {
    DeleteNode(FXMLNode);
}

void TObjectBasic::DeleteNode(TXmlNode& node) {
    TXMLBase* document = GetXMLDatabase();
    if (!node || !document)
        return;
    // Both a node and a document are needed; the document is flagged after the removal, because
    // removing through the static call names no document to flag.
    TXMLBase::RemoveNode(node);
    document->SetModified();
}

void TObjectBasic::ReadFromProjectNode(TXMLBase*, const TXmlNode&, bool) {}

void TObjectBasic::LoadFromProject(bool recursive) {
    ReadFromProjectNode(GetXMLDatabase(), FXMLNode, recursive);
}

void TObjectBasic::WriteToProjectNode(TXMLBase*, const TXmlNode&, bool, bool) {}

void TObjectBasic::SaveToProject(bool recursive, bool markModified) {
    // The two flags change places: recursion comes first in SaveToProject and second in
    // WriteToProjectNode. Both are bool, so the compiler does not notice a mix-up.
    WriteToProjectNode(GetXMLDatabase(), FXMLNode, markModified, recursive);
}

TXmlNode TObjectBasic::FollowDBParentPath(TXMLBase* document, const TXmlNode& node) const {
    return WalkTagPath(document, node, DBParentPath(), false);
}

TXmlNode TObjectBasic::ProvideDBParentPath(TXMLBase* document, const TXmlNode& node) const {
    return WalkTagPath(document, node, DBParentPath(), true);
}

// ---- module configuration file ----

TXmlNode TObjectBasic::FollowCfgParentPath(TXMLBase* document, const TXmlNode& node) const {
    return WalkTagPath(document, node, CfgParentPath(), false);
}

TXmlNode TObjectBasic::ProvideCfgParentPath(TXMLBase* document, const TXmlNode& node) const {
    return WalkTagPath(document, node, CfgParentPath(), true);
}

TXmlNode TObjectBasic::FindCfgNode(TXMLBase* document, const TXmlNode& node) const {
    if (!document || !node)
        return {};
    // Looks directly below the given node and does not walk the parent path, so callers go through
    // FollowCfgParentPath first. ProvideCfgNode differs: it walks the path itself from the start
    // node.
    return TXMLBase::FindChildByTagDescription(node, GetCfgDescription(), true, true, 0);
}

TXmlNode TObjectBasic::ProvideCfgNode(TXMLBase* document, const TXmlNode& startNode) const {
    if (!document || !startNode)
        return {};
    const TXmlNode container = ProvideCfgParentPath(document, startNode);
    return container ? document->FindOrAddChildByTagDescription(container, GetCfgDescription(), true, true, 0)
                     : TXmlNode();
}

void TObjectBasic::DeleteCfgNode(TXMLBase* document, const TXmlNode& startNode) const {
    TXmlNode node = FindCfgNode(document, FollowCfgParentPath(document, startNode));
    if (node)
        TXMLBase::RemoveNode(node);
}

void TObjectBasic::ReadCfgNode(TXMLBase*, const TXmlNode&) {}

TXmlNode TObjectBasic::ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                   const TXMLConfigFormat& format) {
    const TXmlNode node = FindCfgNode(document, FollowCfgParentPath(document, parentNode));
    if (!node) {
        // An object absent from the configuration file is set up as new, so values from an earlier
        // read do not survive. The empty result tells the caller that nothing was read.
        InitNew();
        return {};
    }
    ReadCfgNode(document, node);
    ReadCfgContent(document, node, recursive, format);
    return node;
}

void TObjectBasic::ReadCfgContent(TXMLBase*, const TXmlNode&, bool, const TXMLConfigFormat&) {}

TXmlNode TObjectBasic::WriteCfgContent(TXMLBase*, const TXmlNode&, bool, const TXMLConfigFormat&) {
    return {};
}

TXmlNode TObjectBasic::WriteToCfg(TXMLBase* document, const TXmlNode& startNode, bool recursive,
                                  const TXMLConfigFormat& format, const TXMLTagDescriptionArray& path) {
    // The returned node is the end of the given path, not the one the content goes into. With a
    // controller in the format, the controller takes over the writing of this item.
    const TXmlNode node = document ? document->FindOrAddPath(startNode, path, true, true) : startNode;
    if (format.Controller)
        format.Controller->WriteItem(this, document, recursive, format, node);
    else
        WriteCfgContent(document, node, recursive, format);
    return node;
}

TXmlNode TObjectBasic::LocateCfgNode(TXMLBase* document, const TXMLConfigFormat& format) {
    TObjectBase* parent = GetParentConfigObject();
    // The recursion reaches the top of the tree with an empty node, and from an empty node nothing
    // is found. A result therefore depends on an ancestor whose override supplies a real starting
    // node.
    const TXmlNode parentNode = parent ? parent->LocateCfgNode(document, format) : TXmlNode();
    return FindCfgNode(document, FollowCfgParentPath(document, parentNode));
}

TXMLTagDescriptionArray TObjectBasic::GetCfgParentPath() const {
    const TObjectBase* parent = GetParentConfigObject();
    // A parent outside the configuration file ends the climb. Otherwise the parent's full path,
    // its own tag and this object's path are joined: path A, tag B and own path C give A, B, C.
    if (!parent || !parent->InCfg())
        return CfgParentPath();
    TXMLTagDescriptionArray path = parent->GetCfgParentPath();
    if (parent->HasCfgDescription())
        path.append(parent->GetCfgDescription());
    path.append(CfgParentPath());
    return path;
}

// ---- paths ----

TObjectBasic* TObjectBasic::FindObject(const QString& path) {
    return path.isEmpty() ? this : nullptr;
}

bool TObjectBasic::FollowPathStep(const QString& first, const QString& rest, TObjectBasic* parent,
                                  TObjectBasic*& target, QString& remainder) {
    // The result says whether the step was a special one, not whether it led anywhere: an object
    // without a parent returns true for the step upwards with a null target, and the caller then
    // reports nothing found instead of trying a child of that name.
    remainder = rest;
    if (first == QLatin1String(".."))
        target = parent;
    else if (first == QLatin1String("/"))
        target = GetRoot();
    else if (first == QLatin1String("!")) {
        QString key;
        // The text after the exclamation mark still holds the type key and the remaining path. For
        // !Module/Name the key is Module and the remainder Name.
        SplitObjectPath(rest, key, remainder);
        target = FindAncestorByTypeKey(key);
    } else
        return false;
    return true;
}

TObjectBasicArray TObjectBasic::FindObjects(const TStringArray& paths) {
    TObjectBasicArray objects;
    // A path that leads nowhere still adds a null entry, so results keep the positions of their
    // paths. FindFields does the same, and AllFieldsAssigned is the test for such gaps.
    for (const QString& path : paths)
        objects.append(FindObject(path));
    return objects;
}

TFieldDynamic* TObjectBasic::FindField(const QString&) {
    return nullptr;
}

TFieldDynamicArray TObjectBasic::FindFields(const TStringArray& paths) {
    TFieldDynamicArray fields;
    for (const QString& path : paths)
        fields.append(FindField(path));
    return fields;
}

// ---- TObjectBase: structure ----

TObjectBase::TObjectBase() = default;

TObjectBase::~TObjectBase() {
    // Children go before the field list, so the fields they may look up in this object outlast
    // them.
    FreeQuietly(FChildren);
    FreeQuietly(FFieldList);
}

void TObjectBase::Create() {
    TObjectBasic::Create();
    // The list exists from here on, even without a definition, and is filled in
    // CreateFieldsFromDefinition. Until a definition says otherwise, the fields count as one
    // record.
    FFieldList = CreateFieldList();
    FFieldsFormRecord = true;
}

std::unique_ptr<TFieldListDynamic> TObjectBase::CreateFieldList() {
    auto list = BuildWithParent<TFieldListDynamic>(this);
    list->SetFixedItems(true);
    return list;
}

TChildObjects& TObjectBase::EnsureChildObjects() {
    if (!FChildren)
        FChildren = std::make_unique<TChildObjects>(this);
    return *FChildren;
}

void TObjectBase::ResolveDefinition() {
    TObjectBasic::ResolveDefinition();
    // Repeats the cast for the narrower definition type, so this pointer too follows a change of
    // definition.
    SetDescriptionPointer(&TObjectDescription::BaseObjectDefinition, AsXMLReferenceBaseObject(Definition()));
}

void TObjectBase::CreateFieldsFromDefinition() {
    if (!FFieldList || !Definition())
        return;
    if (TXMLReferenceObject* fields =
            Definition()->FirstChildOfClass(TXMLReferenceObjectFields::ClassRef())) {
        // The list gets its definition, builds the fields from it and is then reset: defaults can
        // be applied once the fields exist.
        FFieldList->AssignDefinition(fields);
        FFieldList->Initialise();
        FFieldList->ResetFieldsToDefaults();
    }
    if (const auto* definition = AsXMLReferenceBaseObjectBase(ObjectDefinition()))
        FFieldsFormRecord = definition->IsRecord();
}

void TObjectBase::CreateChildren() {
    if (!ObjectDefinitions() || !Definition())
        return;
    // Group elements become plain objects, and ObjectList and Table elements become lists; other
    // elements are skipped. The class chosen is a default, which a class registered for the
    // definition replaces.
    for (TXMLReferenceObject* childDefinition : Definition()->GetItems()) {
        const QString element = childDefinition->ElementName();
        const TClassRef* defaultClass = nullptr;
        if (element == QLatin1String("Group"))
            defaultClass = &TObjectBase::ClassRef();
        else if (element == QLatin1String("ObjectList") || element == QLatin1String("Table"))
            defaultClass = &TObjectListBase::ClassRef();
        else
            continue;
        std::unique_ptr<TObjectBasic> child =
            BuildOfClassFromDefinition(DefinedObjectClass(childDefinition, *defaultClass), this,
                                       childDefinition, ViewDefinitions(), ObjectDefinitions());
        // The unique pointer lets go after Add has returned, so a child is still freed if Add
        // raises. From then on the collection holds it.
        EnsureChildObjects().Add(child.get());
        TObjectBasic* added = child.release();
        // CreateFromDefinition has normally run these steps already; they are for a class whose
        // override left them out, and the test keeps them from running twice.
        if (!added->Initialised()) {
            added->Initialise();
            added->AfterInitialise();
            added->AfterInitialiseLate();
        }
    }
}

void TObjectBase::AfterInitialise() {}

QString TObjectBase::GetItemID() {
    return {};
}

void TObjectBase::CreateFields() {}
void TObjectBase::DeclareCfgFields() {}
void TObjectBase::InitNewDocument() {}
void TObjectBase::AttachOpenedDocument() {}

QString TObjectBase::GetDebugText() const {
    // Shows the low 32 bits of the object's address as eight hexadecimal digits. Upper case is
    // applied before the names are inserted, so class name, name and caption keep their own
    // spelling.
    return QStringLiteral("%1, %2, %3, %4")
        .arg(quintptr(this) & 0xFFFFFFFFu, 8, 16, QLatin1Char('0'))
        .toUpper()
        .arg(ClassName(), Name(), GetCaption());
}

TObjectBase* TObjectBase::GetRoot() {
    TObjectBase* parent = AsObjectBase(Parent());
    return parent ? parent->GetRoot() : this;
}

std::unique_ptr<TRecordInfo> TObjectBase::CreateRecordInfo(TObject* context) {
    if (!FieldsFormRecord())
        return nullptr;
    return std::make_unique<TRecordInfo>(GetIndexInList(), this, AsObjectListBase(Parent()), context);
}

void TObjectBase::BuildRecordFieldInfos(TObject* context, TRecordFieldInfoList& owner) {
    // An unselected object contributes nothing, and neither does a selected object's unselected
    // field; a field may also answer with no info.
    if (!IsSelected() || !FFieldList)
        return;
    for (int i = 0; i < FFieldList->Count(); ++i)
        if (TFieldDynamic* field = FFieldList->GetField(i); field && field->IsSelected())
            if (std::unique_ptr<TRecordFieldInfo> info = field->CreateRecordFieldInfo(&owner, context))
                owner.Add(std::move(info));
}

int TObjectBase::GetIndexInList() const {
    const TObjectListBase* list = AsObjectListBase(Parent());
    return list ? list->IndexOf(this) : -1;
}

// Wraps the child collection as a list of typed pointers, empty when there are no children. With
// the flag set, each child's selectors are evaluated at the time of the call, so the answer can
// change once a field does.
TObjectBaseArray TObjectBase::ChildObjectBases(bool selectedOnly) const {
    TObjectBaseArray children;
    for (int i = 0; FChildren && i < FChildren->Count(); ++i)
        if (TObjectBase* child = AsObjectBase(FChildren->Items(i));
            child && (!selectedOnly || child->IsSelected()))
            children.append(child);
    return children;
}

// ---- TObjectBase: paths ----

TObjectBasic* TObjectBase::FindObject(const QString& path) {
    QString first;
    QString rest;
    // Resolved one step at a time: an empty path is this object, special steps come next, then a
    // child of that name. A field is tried when no child matches and the path ends here, so a
    // child hides a field with the same name.
    SplitObjectPath(path, first, rest);
    if (first.isEmpty() && rest.isEmpty())
        return this;
    TObjectBasic* target = nullptr;
    QString remainder;
    if (FollowPathStep(first, rest, ParentObject(), target, remainder))
        return target ? target->FindObject(remainder) : nullptr;
    int index = -1;
    TObjectBase* child = FChildren ? FChildren->FindByName(0, first, index) : nullptr;
    if (!child)
        return rest.isEmpty() && FFieldList ? FFieldList->FieldByName(first) : nullptr;
    return child->FindObject(rest);
}

TFieldDynamic* TObjectBase::FindField(const QString& path) {
    QString first;
    QString rest;
    SplitObjectPath(path, first, rest);
    if (first.isEmpty())
        return nullptr;
    TObjectBasic* target = nullptr;
    QString remainder;
    if (FollowPathStep(first, rest, AsObjectBase(Parent()), target, remainder))
        return target ? target->FindField(remainder) : nullptr;
    // The last step is looked up among the fields alone and the steps before it among the
    // children, so a child and a field of the same name do not get in each other's way here.
    if (rest.isEmpty())
        return FFieldList ? FFieldList->FieldByName(first) : nullptr;
    int index = -1;
    TObjectBase* child = FChildren ? FChildren->FindByName(0, first, index) : nullptr;
    return child ? child->FindField(rest) : nullptr;
}

TObjectBase* TObjectBase::FindObjectBase(const QString& path) {
    QString first;
    QString rest;
    SplitObjectPath(path, first, rest);
    if (first.isEmpty() && rest.isEmpty())
        return this;
    TObjectBasic* target = nullptr;
    QString remainder;
    if (FollowPathStep(first, rest, AsObjectBase(Parent()), target, remainder)) {
        TObjectBase* targetBase = AsObjectBase(target);
        return targetBase ? targetBase->FindObjectBase(remainder) : nullptr;
    }
    // The collection gets the whole path, not the first step, and fields are not considered.
    // FindObject is the variant that can also return a field.
    return FChildren ? FChildren->FindByPath(path) : nullptr;
}

TObjectBase* TObjectBase::FindObjectBaseOf(TObject* object, const QString& path) {
    TObjectBase* base = AsObjectBase(object);
    return base ? base->FindObjectBase(path) : nullptr;
}

// ---- TObjectBase: values ----

void TObjectBase::SetFieldValues(TObject*, const TFieldValueArray& values) {
    QStringList lines;
    QList<TAssignment> assignments;
    // Runs through the values without assigning: accepted ones are collected with their fields,
    // and refusals become lines of text. Nothing has been changed when AssignFieldValues looks at
    // the lines.
    for (const TFieldValueRec& entry : values) {
        TFieldDynamic* field = FFieldList ? FFieldList->FieldByName(entry.FieldID) : nullptr;
        if (const auto refusal = AddAssignment(field, entry.Value, entry.IDReference, assignments))
            lines.append("'" + entry.FieldID + "'" + " Error: " + *refusal);
    }
    AssignFieldValues(lines, assignments);
}

void TObjectBase::SetFieldValuesByPath(TObject*, const TFieldValueList& values) {
    QStringList lines;
    QList<TAssignment> assignments;
    for (int i = 0; i < values.Count(); ++i) {
        const TFieldValueObj& entry = *values.GetItem(i);
        // Same as SetFieldValues, except that the entries carry paths, so fields of child objects
        // can be set in one go.
        if (const auto refusal =
                AddAssignment(FindField(entry.FieldID), entry.Value, entry.IDReference, assignments))
            lines.append(QStringLiteral(" Error: ") + "'" + entry.FieldID + "' " + *refusal);
    }
    AssignFieldValues(lines, assignments);
}

std::optional<QString> TObjectBase::AddAssignment(TFieldDynamic* field, const Variant& value,
                                                  const QString& idReference,
                                                  QList<TAssignment>& assignments) {
    // The result is the reason for a refusal, and no value means accepted. A missing field is a
    // refusal too, so a null pointer does not reach the assignments.
    if (!field)
        return QStringLiteral("Field not found");
    QString message;
    if (!field->Validate(value, idReference, message))
        return message;
    assignments.append({field, value, idReference});
    return std::nullopt;
}

void TObjectBase::AssignFieldValues(const QStringList& refusals, const QList<TAssignment>& assignments) {
    // One refusal stops the whole set before the first assignment, with the reasons joined into a
    // single message.
    if (!refusals.isEmpty())
        throw EDataBase(refusals.join(QStringLiteral("\r\n")));
    TFieldDynamicArray changed;
    TFieldDynamicArray selectors;
    for (const TAssignment& entry : assignments) {
        // The comparison has to come before the assignment, because afterwards the field would
        // equal the value. Fields that already hold it are still assigned but not reported as
        // changed.
        if (entry.Field->ValueDiffers(entry.Value) != 0)
            changed.append(entry.Field);
        entry.Field->SetAsVariant(entry.Value);
        entry.Field->SetDisplayText(entry.IDReference);
        if (entry.Field->VariantSelector())
            selectors.append(entry.Field);
    }
    // Values are saved before listeners hear of them. Variant selectors are announced ahead of the
    // plain value changes, so a viewer can rebuild its structure before it refreshes single
    // fields.
    CommitChangesEx(true, true, nullptr, true);
    NotifyVariantSelectorChanges(selectors);
    NotifyFieldsChanged(changed, nullptr);
    SendChangeRecordsToList(changed);
    // Lookups are resolved last, when the new values are in place. A true result means records
    // changed further, and the project is marked again.
    if (FFieldList && FFieldList->ResolveLookupRecords(nullptr, true))
        MarkModified();
}

TFieldDynamicArray TObjectBase::AllOverrideFields() {
    TFieldDynamicArray fields = FFieldList ? FFieldList->FieldsWithOverrides() : TFieldDynamicArray();
    if (FChildren)
        fields.append(FChildren->AllOverrideFields());
    return fields;
}

std::unique_ptr<TFieldValueList> TObjectBase::CollectOverrideResets(TObjectBase* other) {
    auto resets = std::make_unique<TFieldValueList>();
    for (TFieldDynamic* field : AllOverrideFields()) {
        // Relies on AllOverrideFields returning fields that have both a definition and an
        // override; neither pointer is tested.
        const TXMLReferenceObjectOverride* objOverride = field->FieldDefinition()->ObjOverride();
        if (!other || objOverride->SelectionID().isEmpty() || objOverride->OverrideOnFieldID().isEmpty())
            continue;
        TFieldDynamic* corresponding = other->FindField(objOverride->SelectionID());
        auto* flag = dynamic_cast<TFieldBoolean*>(FindField(objOverride->OverrideOnFieldID()));
        if (!corresponding || !flag || !corresponding->IsSelected())
            continue;
        auto* enumeration = dynamic_cast<TFieldEnum*>(field);
        QString message;
        // The counterpart in the other object judges the overridden value. If it accepts the
        // value, the override may stay and nothing is added.
        if (corresponding->Validate(field->GetAsVariant(), enumeration ? enumeration->GetIDText() : QString(),
                                    message))
            continue;
        // A refused override yields two entries: its flag switched to 0, then the counterpart's
        // value for the field. The paths are relative to this object, which is what
        // SetFieldValuesByPath resolves.
        resets->AddValue(RelativeChildPath(flag), Variant("0"));
        resets->AddValue(RelativeChildPath(field), corresponding->GetAsVariant());
    }
    return resets;
}

void TObjectBase::NotifyVariantSelectors(bool recursive) {
    for (int i = 0; FFieldList && i < FFieldList->Count(); ++i) {
        TFieldDynamic* field = FFieldList->GetField(i);
        if (!field || !field->VariantSelector())
            continue;
        try {
            // Sent once for each field that is a variant selector. A listener's failure is shown
            // to the user, and the loop goes on to the next field.
            NotifyChange(this, vnChildStructureChanged, nullptr, true);
        } catch (const std::exception& error) {
            TUiServices::Instance().ShowError(QString::fromUtf8(error.what()));
        }
    }
    if (recursive && FChildren)
        FChildren->NotifyVariantSelectors(recursive);
}

void TObjectBase::NotifyVariantSelectorChanges(const TFieldDynamicArray& fields) {
    // The notification starts at the field, so its own viewers are told first and the ancestors
    // after them, with this object named as the sender.
    for (TFieldDynamic* field : fields)
        field->NotifyChange(this, vnChildStructureChanged, nullptr, true);
}

void TObjectBase::SendChangeRecordsToList(const TFieldDynamicArray& fields) {
    if (TObjectListBase* list = AsObjectListBase(Parent()); list && list->WantsChangeRecords())
        list->SendChangeRecords(this, fields, nullptr);
}

void TObjectBase::RegisterViewWith(TObject* object, TObject* view) {
    if (auto* registration = dynamic_cast<IObjectViewRegistration*>(object))
        registration->RegisterView(view);
}

void TObjectBase::UnregisterViewWith(TObject* object, TObject* view) {
    if (auto* registration = dynamic_cast<IObjectViewRegistration*>(object))
        registration->UnregisterView(view);
}

void TObjectBase::NotifyRecordTo(TObjectBasic* target, TObject* obj, TObject* data, TObject* except,
                                 int index, std::int32_t code) {
    if (!target)
        return;
    TViewNotification record;
    InitViewNotification(record);
    record.Kind = code;
    record.Obj = obj;
    record.Data = data;
    record.Index = index;
    target->NotifyRecord(record, except);
}

void TObjectBase::CommitChanges(bool recursive, bool toParentList, TObject* exceptView) {
    // The project is marked when the commit is not recursive: CommitChanges(true, ...) saves
    // everything below without marking, while CommitChanges(false, ...) saves this object and
    // marks.
    CommitChangesEx(recursive, toParentList, exceptView, !recursive);
}

void TObjectBase::CommitChangesEx(bool recursive, bool toParentList, TObject* exceptView, bool markModified) {
    // The save is told not to mark, so marking is decided once, on the next line. Viewers of this
    // object and then of the parent follow, when the stored data is up to date.
    SaveToProject(recursive, false);
    if (markModified)
        MarkModified();
    Notify(this, vnValueChanged, exceptView);
    TObjectBase* parent = AsObjectBase(Parent());
    if (toParentList && parent)
        parent->NotifyRecord(
            MakeViewNotificationEx(vnListItemChanged, parent, -1, this, GetIndexInList(), nullptr),
            exceptView);
}

// ---- TObjectBase: forwarding to the parts ----

void TObjectBase::DoResetToDefaults(bool markModified, TObject* view) {
    if (FFieldList)
        FFieldList->ResetToDefaults(markModified, view);
}

void TObjectBase::DoResetCfgToDefaults(bool markModified, TObject* view) {
    if (FFieldList)
        FFieldList->ResetCfgToDefaults(markModified, view);
}

void TObjectBase::ApplySelectors(bool markModified) {
    // The field list goes first, because the selected children are determined afterwards and their
    // selectors may depend on its fields. An unselected object goes back to defaults instead. The
    // inner calls pass false so that the project is marked once, at the end.
    if (IsSelected()) {
        if (FFieldList)
            FFieldList->ApplySelectors(false);
        for (TObjectBase* child : ChildObjectBases(true))
            child->ApplySelectors(false);
    } else {
        DoResetToDefaults(false, nullptr);
    }
    if (markModified)
        MarkModified();
}

bool TObjectBase::ResolvePendingLookups() {
    bool resolved = FFieldList && FFieldList->ResolvePendingLookups();
    for (TObjectBase* child : ChildObjectBases(true))
        resolved = child->ResolvePendingLookups() || resolved;
    return resolved;
}

void TObjectBase::RefreshLookups() {
    if (FFieldList)
        FFieldList->RefreshLookups();
    for (TObjectBase* child : ChildObjectBases(true))
        child->RefreshLookups();
}

bool TObjectBase::LookupsResolved() {
    // Stops at the first unresolved part. Unselected children are left out, so a dangling lookup
    // in a hidden part does not count.
    if (FFieldList && !FFieldList->LookupsResolved())
        return false;
    for (TObjectBase* child : ChildObjectBases(true))
        if (!child->LookupsResolved())
            return false;
    return true;
}

bool TObjectBase::LoadInitialData() {
    // Own data is loaded before the children's. The children's call comes first in the expression,
    // so it runs whatever the own result was.
    const bool loaded = LoadOwnInitialData();
    return (FChildren && FChildren->LoadInitialData()) || loaded;
}

void TObjectBase::InitFromDBData(TXMLBase* definitions, const TXmlNode& node) {
    if (FFieldList)
        FFieldList->InitFromDBData(definitions, node);
}

void TObjectBase::InitFromCfgData(TXMLBase* definitions, const TXmlNode& node,
                                  const TXMLConfigFormat& format) {
    if (FFieldList)
        FFieldList->InitFromCfgData(definitions, node, format);
}

// ---- TObjectBase: modification tags ----

void TObjectBase::ClearModTags(bool recursive, bool markModified) {
    if (!recursive) {
        TObjectBasic::ClearModTags(false, markModified);
        return;
    }
    // In the recursive case each part clears without marking, and the project is marked once after
    // all of them.
    TObjectBasic::ClearModTags(recursive, false);
    if (FChildren)
        FChildren->ClearModTags(recursive);
    if (FFieldList)
        FFieldList->ClearModTags(recursive, false);
    if (markModified)
        MarkModified();
}

void TObjectBase::AddModTagRecursive(const QString& tag, bool recursive, bool markModified) {
    AddModTag(tag, false, false);
    if (recursive) {
        if (FChildren)
            FChildren->AddModTagToAll(tag, false);
        if (FFieldList)
            FFieldList->AddModTagRecursive(tag, recursive, true);
    }
    if (markModified)
        MarkModified();
}

TStringArray TObjectBase::CollectModTags() {
    // Tags are merged without duplicates: the own tags first, then those of the fields, then those
    // of the children.
    TStringArray tags = TObjectBasic::CollectModTags();
    if (FFieldList)
        AppendStringsUnique(tags, FFieldList->CollectModTags());
    if (FChildren)
        AppendStringsUnique(tags, FChildren->CollectModTags());
    return tags;
}

void TObjectBase::SaveAllModTags() {
    SaveModTags();
    if (FChildren)
        FChildren->SaveAllModTags();
}

// ---- TObjectBase: views, forms and tree items ----

void TObjectBase::RegisterViewOnParts(TObject*, bool) {}
void TObjectBase::UnregisterViewOnParts(TObject*, bool) {}

void TObjectBase::RegisterViewOnPart(TObjectBase* object, TObject* view, bool flag) {
    if (object)
        object->RegisterViewOnParts(view, flag);
}

void TObjectBase::UnregisterViewOnPart(TObjectBase* object, TObject* view, bool flag) {
    if (object)
        object->UnregisterViewOnParts(view, flag);
}

QObject* TObjectBase::CreateFormView(QObject* owner) {
    return CreateFormViewOfClass(owner, FormViewClass());
}

int TObjectBase::ShowFormViewModal(QObject* owner) {
    // The form is deleted on return although it may also have an owner; destroying a QObject
    // removes it from its parent, so the owner does not delete it again. Without a form or a
    // runner the result is 0.
    std::unique_ptr<QObject> form(CreateFormView(owner));
    const auto* runner = form ? FormViewClass()->InheritedFactory<TFormModalRunner>() : nullptr;
    return runner && *runner ? (*runner)(form.get()) : 0;
}

int TObjectBase::ExecuteFormView(QObject* owner) {
    return ShowFormViewModal(owner);
}

QObject* TObjectBase::CreateTreeItem(QObject* owner, TTreeNode* node) {
    const TClassRef* itemClass = TreeItemClass();
    const auto* maker = itemClass ? itemClass->InheritedFactory<TTreeItemMaker>() : nullptr;
    return maker && *maker ? (*maker)(TTreeItemRequest{*itemClass, owner, this, node}) : nullptr;
}

QObject* TObjectBase::CreateListItemOfClass(QObject* owner, const TClassRef* itemClass, int index) {
    const auto* maker = itemClass ? itemClass->InheritedFactory<TListItemMaker>() : nullptr;
    return maker && *maker ? (*maker)(TListItemRequest{*itemClass, owner, this, index}) : nullptr;
}

QObject* TObjectBase::CreateListViewDataItem(QObject* owner, int index) {
    return CreateListItemOfClass(owner, ListViewDataItemClass(), index);
}

QObject* TObjectBase::CreateListViewItem(QObject* owner, int index) {
    return CreateListItemOfClass(owner, ListViewItemClass(), index);
}

TTreeNode* TObjectBase::AddTreeNode(QObject* owner, TObjectTree& tree, TTreeNode* parentNode) {
    // The node is created ahead of its item because the item's maker is given the node. Null is
    // returned when the class provides no item.
    TTreeNode* node = tree.AddChildNode(parentNode);
    QObject* item = CreateTreeItem(owner, node);
    if (!item)
        return nullptr;
    tree.AttachItem(node, item);
    return node;
}

void TObjectBase::AddChildTreeNodes(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                    TTreeNode* parentNode) {
    for (TObjectBase* child : ChildObjectBases(false))
        if (TTreeNode* node = child->AddTreeNode(owner, tree, parentNode))
            nodes.append(node);
}

void TObjectBase::BuildChildTreeNodes(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                      TXMLReferenceTreeView* record, TTreeNode* parentNode) {
    BuildTreeFromRecord(owner, tree, nodes, record, parentNode);
}

void TObjectBase::AddChildTreeNodesIfAny(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                         TXMLReferenceTreeView* record, TTreeNode* parentNode) {
    nodes.clear();
    if (FChildren && FChildren->Count() > 0)
        BuildChildTreeNodes(owner, tree, nodes, record, parentNode);
}

void TObjectBase::AddOwnTreeNodes(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                  TTreeNode* parentNode) {
    nodes.clear();
    // Limited to objects built from a definition. The children's nodes hang below the new node and
    // are collected separately, so the caller's list holds the top node alone.
    if (!CreatedFromDefinition())
        return;
    TTreeNode* node = AddTreeNode(owner, tree, parentNode);
    if (!node)
        return;
    nodes.append(node);
    if (tree.NodeItem(node) && FChildren && FChildren->Count() > 0) {
        TTreeNodeArray childNodes;
        AddChildTreeNodes(owner, tree, childNodes, node);
    }
}

void TObjectBase::BuildTreeFromDefinition(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                          const QString& path, TXMLReferenceObject* definitionNode,
                                          TTreeNode* parentNode) {
    // Clearing first means that an early return leaves an empty list rather than nodes from a
    // previous call.
    nodes.clear();
    TXMLReferenceBase* root =
        ViewDefinitions() ? AsReferenceBase(ViewDefinitions()->ReferenceManager()) : nullptr;
    const TTreeViewDefinitionsAdder& adder = TreeViewDefinitionsAdder();
    // Needs the view definitions, a registered adder and a starting point. When both a definition
    // node and a path are given, the node is used.
    if (!root || !adder || (!definitionNode && path.isEmpty()))
        return;
    auto* definitions = definitionNode
                            ? static_cast<TXMLReferenceTreeViews*>(root->FindOrCreateChild(
                                  TXMLReferenceTreeViews::ClassRef(), definitionNode->Node(), {}, true))
                            : root->FindOrCreateByPath<TXMLReferenceTreeViews>(path, true);
    if (definitions)
        nodes = adder({owner, tree, *this, definitions, nullptr, parentNode});
}

void TObjectBase::BuildTreeFromRecord(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                      TXMLReferenceTreeView* record, TTreeNode* parentNode) {
    nodes.clear();
    const TTreeViewDefinitionsAdder& adder = TreeViewDefinitionsAdder();
    if (record && adder)
        nodes = adder({owner, tree, *this, nullptr, record, parentNode});
}

// ---- TObjectBase: project file ----

void TObjectBase::AttachXML(TXMLBase* document, const TXmlNode& node) {
    TObjectBasic::AttachXML(document, node);
    // The field list is attached to this object's own node, so fields are stored directly beneath
    // it; the child collection starts from the same node.
    if (FFieldList)
        FFieldList->AttachXML(document, node);
    if (FChildren)
        FChildren->AttachXML(document, node);
}

void TObjectBase::LoadFromProject(bool recursive) {
    ShareDescription();
    // A project older than the minimum version is not read: the object is set up as new and
    // written back at once, children included, which replaces the old content.
    if (!IsDatabaseVersionSupported()) {
        InitNew();
        SaveToProject(true, false);
        return;
    }
    LoadModTags();
    // Fields are loaded whatever the flag says, as they belong to this object; the flag governs
    // the children. The tags come from the node before either.
    if (FFieldList)
        FFieldList->LoadFromProject(true);
    if (recursive && FChildren)
        FChildren->LoadAllFromProject(true);
}

void TObjectBase::SaveToProject(bool recursive, bool markModified) {
    ShareDescription();
    // Without a document and a node there is nothing to write, and the project is not marked
    // either.
    if (!HasProjectNode())
        return;
    if (FFieldList)
        FFieldList->WriteToProjectNode(GetXMLDatabase(), XMLNode(), false, recursive);
    if (recursive && FChildren)
        FChildren->SaveAllToProject(true);
    if (markModified)
        MarkModified();
}

// ---- TObjectBase: module configuration file ----

TXmlNode TObjectBase::ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                  const TXMLConfigFormat& format) {
    // An object without a tag of its own has its content directly in the parent's node, so that
    // node is read as if it were its own. Other objects take the inherited route, which looks for
    // a node and sets the object up as new if there is none.
    if (HasCfgDescription() || !document || !parentNode || !IsSelected())
        return TObjectBasic::ReadFromCfg(document, parentNode, recursive, format);
    ReadCfgNode(document, parentNode);
    ReadCfgContent(document, parentNode, recursive, format);
    return parentNode;
}

void TObjectBase::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                 const TXMLConfigFormat& format) {
    if (!document || !node)
        return;
    if (FFieldList) {
        if (FFieldsFormRecord)
            FFieldList->ReadRowValues(document, node, format);
        else
            FFieldList->ReadCfgContent(document, node, recursive, format);
    }
    if (!recursive || !FChildren)
        return;
    // Children built from a definition and children created by code are handled by separate
    // methods, both here and in WriteCfgContent; the two sides have to agree for a file to be read
    // back.
    if (CreatedFromDefinition())
        FChildren->ReadDefinedChildren(document, node, format);
    else
        FChildren->ReadCreatedChildren(document, node, format);
}

TXmlNode TObjectBase::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                      const TXMLConfigFormat& format) {
    if (!document || !parentNode)
        return {};
    TXmlNode node = parentNode;
    // The decision whether to write concerns objects with a tag. One without a tag writes straight
    // into the parent's node and is not checked here, as it has no node that could be left out or
    // removed.
    if (HasCfgDescription()) {
        if (!DecideCfgWrite(document, parentNode, format))
            return {};
        node = ProvideCfgNode(document, parentNode);
    }
    if (FFieldList) {
        if (FFieldsFormRecord)
            FFieldList->WriteRowValues(document, node, recursive, format);
        else
            FFieldList->WriteCfgContent(document, node, recursive, format);
    }
    if (recursive && FChildren) {
        if (CreatedFromDefinition())
            FChildren->WriteDefinedChildren(document, node, format);
        else
            FChildren->WriteCreatedChildren(document, node, format);
    }
    return node;
}

bool TObjectBase::DecideCfgWrite(TXMLBase* document, const TXmlNode& parentNode,
                                 const TXMLConfigFormat& format) {
    // Outside its version window an object is not written, and a node already present is left as
    // it is, since this returns before the deletion below.
    if (!InCfgVersionWindow(format))
        return false;
    TProgrammingController* controller = format.Controller;
    // A controller has the last word when there is one. Without it, a selected object is written
    // and an unselected one has its node removed, so an updated file does not keep settings that
    // no longer apply.
    const TItemDecision decision = controller     ? controller->DecideItem(this, document, parentNode)
                                   : IsSelected() ? idWrite
                                                  : idDelete;
    if (decision == idDelete)
        DeleteCfgNode(document, parentNode);
    // A decision other than writing gives false, and the node is removed just for the delete
    // decision.
    return decision == idWrite;
}

// ---- routines ----

TXmlNode AddXMLTextElement(TXMLBase* document, const TXmlNode& parent, const QString& text,
                           const QString& name) {
    if (!document || !parent)
        return {};
    const TXmlNode node = document->AddChild(parent, name, -1);
    document->WriteText(node, text);
    return node;
}

bool AppendStringUnique(TStringArray& array, const QString& text) {
    // Empty texts are refused along with duplicates, so the result tells whether the array really
    // grew. AddModTag uses it to see whether there is something to store.
    if (text.isEmpty() || array.contains(text))
        return false;
    array.append(text);
    return true;
}

bool AppendStringsUnique(TStringArray& array, const TStringArray& other) {
    bool appended = false;
    // The call stands first, so later texts are still appended once one has been.
    for (const QString& text : other)
        appended = AppendStringUnique(array, text) || appended;
    return appended;
}

bool AllFieldsAssigned(const TFieldDynamicArray& fields) {
    return !fields.contains(nullptr);
}

TStringArray GetFieldNames(const TFieldDynamicArray& fields) {
    TStringArray names;
    // The entries must not be null; AllFieldsAssigned tells whether a list from FindFields
    // qualifies. JoinFieldValues has the same need.
    for (const TFieldDynamic* field : fields)
        names.append(field->FieldName());
    return names;
}

QString JoinFieldValues(const TFieldDynamicArray& fields) {
    QString text;
    // The values are joined without a separator, so 1 and 23 give the same text as 12 and 3.
    for (TFieldDynamic* field : fields)
        text += field->GetValueStr();
    return text;
}

void AppendField(TFieldDynamicArray& fields, TFieldDynamic* field) {
    fields.append(field);
}

void AppendFieldArray(TFieldDynamicArray& fields, const TFieldDynamicArray& more) {
    fields.append(more);
}

void AppendObject(TObjectBasicArray& objects, TObjectBasic* object) {
    objects.append(object);
}

void AppendObjects(TObjectBasicArray& objects, const TObjectBasicArray& more) {
    objects.append(more);
}

void SplitObjectPath(const QString& path, QString& first, QString& rest) {
    // A leading slash or exclamation mark is a step of its own: /A/B splits into / and A/B.
    // Otherwise the first slash divides: A/B gives A and B, and a single name leaves the rest
    // empty. FollowPathStep recognises the marks by comparing with these exact texts.
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('!'))) {
        first = path.left(1);
        rest = path.mid(1);
        return;
    }
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    first = slash < 0 ? path : path.left(slash);
    rest = slash < 0 ? QString() : path.mid(slash + 1);
}

TObjectBasic* AsObjectBasic(TObject* object) {
    // A dynamic_cast of a null pointer gives null, so the climbing loops can pass a missing parent
    // through these helpers without testing it first.
    return dynamic_cast<TObjectBasic*>(object);
}

TObjectBase* AsObjectBase(TObject* object) {
    return dynamic_cast<TObjectBase*>(object);
}

TObjectListBase* AsObjectListBase(TObject* object) {
    return dynamic_cast<TObjectListBase*>(object);
}

TFieldDynamic* AsFieldDynamic(TObject* object) {
    return dynamic_cast<TFieldDynamic*>(object);
}

const TClassRef* AsObjectBaseClass(const TClassRef* classRef) {
    return classRef && classRef->InheritsFrom(TObjectBase::ClassRef()) ? classRef : nullptr;
}

const TClassRef& DefinedObjectClass(const TXMLReferenceObject* definition, const TClassRef& fallback) {
    // The class registered for the definition is used when it descends from TObjectBase and a
    // maker can be found for it; otherwise the fallback keeps the child from being lost.
    const TClassRef* registered = definition ? AsObjectBaseClass(definition->TypeClass()) : nullptr;
    return registered && registered->InheritedFactory<TObjectBasicMaker>() ? *registered : fallback;
}

const TClassRef* AsFieldDynamicClass(const TClassRef* classRef) {
    return classRef && classRef->InheritsFrom(TFieldDynamic::ClassRef()) ? classRef : nullptr;
}

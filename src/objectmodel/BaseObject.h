// The configuration object chain: TObjectBasic, TObjectBase, TObjectListBase and TFieldListDynamic.
#pragma once

#include "DataBaseCommon.h"
#include "ObjectTreeNodes.h"
#include "SharedDescription.h"
#include "foundation/CommonTypesAndConstants.h"
#include "foundation/MessageObject.h"
#include "foundation/ViewInterface.h"
#include "foundation/XMLCommon.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class TChildObjects;
class TErrorListObject;
class TFieldDynamic;
class TFieldListDynamic;
class TListItems;
class TObjectBase;
class TObjectBasic;
class TObjectListBase;
class TProgrammingController;
class TRecordFieldInfoList;
class TRecordInfo;
class TVersionInfo;
class TViewRegisterObject;
class TViewerRegistrationManager;
class TXMLApp;
class TXMLBase;
class TXMLReferenceObject;
class TXMLReferenceObjectBase;
class TXMLReferenceBaseObject;
class TXMLReferenceObjectObjectList;
class TXMLReferenceObjectTable;
class TXMLReferenceSelect;
class TXMLReferenceSelector;

using TObjectBasicArray = QList<TObjectBasic*>;
using TObjectBaseArray = QList<TObjectBase*>;
using TFieldDynamicArray = QList<TFieldDynamic*>;

// Accompanies every read and write of a module configuration document.
struct TXMLConfigFormat {
    bool Valid = false;
    std::int32_t Version = 0;
    QString ProductName; // the module's product, when a programming controller has set it
    QString VersionText;
    TProgrammingController* Controller = nullptr; // or nil
};
void InitXMLConfigFormat(TXMLConfigFormat& format);

// What the view layer gets when it builds a frame or a form of a class for an object. A class that the
// view layer does not build (no TFrame_View or TForm_View descendant) has no maker and yields nil.
struct TObjectViewRequest {
    const TClassRef& ViewClass;
    QObject* Owner;
    TObjectBasic* Object;
};
struct TFrameViewRequest : TObjectViewRequest {};
struct TFormViewRequest : TObjectViewRequest {};
// Set on the view classes' metaclasses by the view layer; descendants inherit them.
using TFrameViewMaker = QObject*(const TFrameViewRequest& request);
using TFormViewMaker = QObject*(const TFormViewRequest& request);
// The second shape: several viewed objects (a group box's, say), the viewed object and, optionally, the
// view definition (a TXMLReferenceGUIViewBaseWithOverride) to build from.
struct TObjectsViewRequest {
    const TClassRef& ViewClass;
    QObject* Owner;
    TObjectArray Objects;
    TObject* Object;
    TObject* Definition;
};
struct TFrameViewObjectsRequest : TObjectsViewRequest {};
struct TFormViewObjectsRequest : TObjectsViewRequest {};
using TFrameViewObjectsMaker = QObject*(const TFrameViewObjectsRequest& request);
using TFormViewObjectsMaker = QObject*(const TFormViewObjectsRequest& request);
// What the view layer gets when it builds a list's add form. Set on the add form classes' metaclasses:
// the maker, and what hands out the objects the form created after OK.
struct TAddFormRequest {
    const TClassRef& FormClass;
    QObject* Owner;
    TObjectListBase* List;
};
using TAddFormMaker = QObject*(const TAddFormRequest& request);
using TAddFormObjects = TObjectArray(QObject* form);
// The editor frames the view layer installs at start-up for the field kinds that have one.
enum class TDefaultFrameKind { String, CheckBox, SpinEdit };
void SetDefaultFrameViewClass(TDefaultFrameKind kind, const TClassRef* frameClass);
const TClassRef* DefaultFrameViewClass(TDefaultFrameKind kind);

// What objects of one definition or one declaration hold alike: names, versions and where they live in
// both documents. Objects share equal descriptions (TSharedDescription).
struct TObjectDescription : TSharedDescriptionState {
    TXMLReferenceObject* Definition = nullptr;
    TXMLReferenceObjectBase* ObjectDefinition = nullptr;
    TXMLApp* ObjectDefinitions = nullptr;
    TXMLApp* ViewDefinitions = nullptr;
    QString Name;
    QString TypeKey;
    QString Caption;
    std::int32_t CfgVerInit = -1;
    std::int32_t CfgVerFinal = -1;
    QString DBVersionFrom;
    QString DBVersionBefore;
    bool Deprecated = false;
    QString XMLDBTag;
    TXMLTagDescriptionArray DBParentPath;
    TXMLTagDescription CfgDescription;
    TXMLTagDescription CfgValueDescription;
    TXMLTagDescriptionArray CfgParentPath;
    const TClassRef* FrameViewClass = nullptr;
    QString ViewsPath;
    QString SelectorName;
    // Structured objects and lists.
    TXMLReferenceBaseObject* BaseObjectDefinition = nullptr;
    const TClassRef* FormViewClass = nullptr;
    const TClassRef* ListViewItemClass = nullptr;
    const TClassRef* ListViewDataItemClass = nullptr;
    const TClassRef* TreeItemClass = nullptr;
    const TClassRef* AddFormClass = nullptr;
    const TClassRef* ListFrameViewClass = nullptr;
    const TClassRef* ItemClass = nullptr;
    QString ItemTag;
    TXMLTagDescription CfgTableDescription;

    std::size_t Hash() const;
    bool SameAs(const TObjectDescription& other) const;
};

// The bare instance of a configuration object class, before its constructor steps ran.
using TObjectBasicMaker = std::unique_ptr<TObjectBasic>();

// The root of every configuration object and field. The C++ constructor only clears the state; the
// three constructor shapes are virtual steps run by the builders (Build...), so that a class taken from a
// class registry is built through its class reference and each class adds to the inherited step.
class TObjectBasic : public TObject,
                     public IObjectViewRegistration,
                     public IObjectViewList,
                     public INotificationReceiver {
    T_DECLARE_CLASS(TObjectBasic)
public:
    TObjectBasic();
    ~TObjectBasic() override;
    TObjectBasic(const TObjectBasic&) = delete;
    TObjectBasic& operator=(const TObjectBasic&) = delete;

    // The builders of the three constructor shapes.
    template <class T> static std::unique_ptr<T> Build() {
        auto object = std::make_unique<T>();
        static_cast<TObjectBasic*>(object.get())->Create();
        return object;
    }
    template <class T> static std::unique_ptr<T> BuildWithParent(TObject* parent) {
        auto object = std::make_unique<T>();
        static_cast<TObjectBasic*>(object.get())->CreateWithParent(parent);
        return object;
    }
    template <class T>
    static std::unique_ptr<T> BuildFromDefinition(TObject* parent, TXMLReferenceObject* definition,
                                                  TXMLApp* viewDefinitions = nullptr,
                                                  TXMLApp* objectDefinitions = nullptr) {
        auto object = std::make_unique<T>();
        static_cast<TObjectBasic*>(object.get())
            ->CreateFromDefinition(parent, definition, viewDefinitions, objectDefinitions);
        return object;
    }
    // The same through a class reference; the class needs a maker (T_DEFINE_OBJECT_CLASS), else raises.
    static std::unique_ptr<TObjectBasic> BuildOfClass(const TClassRef& classRef);
    static std::unique_ptr<TObjectBasic> BuildOfClassWithParent(const TClassRef& classRef, TObject* parent);
    static std::unique_ptr<TObjectBasic>
    BuildOfClassFromDefinition(const TClassRef& classRef, TObject* parent, TXMLReferenceObject* definition,
                               TXMLApp* viewDefinitions, TXMLApp* objectDefinitions);

    // ---- virtual operations, in slot order ----
    virtual TStringArray GetModTags();
    virtual TObjectBase* GetParentConfigObject() const;
    virtual TXMLBase* GetXMLDatabase() const;
    virtual void SetXMLDatabase(TXMLBase* document);
    virtual QString GetCaption() const;
    virtual void SetCaption(const QString& caption);
    virtual TXMLTagDescription GetXMLConfigParentNodeDescAtIndex(int index) const;
    virtual QString GetCfgTag() const;
    virtual void PassNotificationToParent(const TViewNotification& record, TObject* sender);
    virtual void PassNotificationToChildren(const TViewNotification& record, TObject* sender);
    virtual void DoResetToDefaults(bool markModified, TObject* view);
    virtual void DoResetCfgToDefaults(bool markModified, TObject* view);
    virtual void Initialise();
    virtual void ApplyDefinition();
    virtual void CreateChildren();
    virtual void CreateFieldsFromDefinition();
    virtual void SaveModTags();
    // The tags of the object and its child objects and items into their elements (made anew by a rewrite).
    virtual void SaveAllModTags();
    virtual void WriteModTags(const TXmlNode& node);
    virtual void DetachXMLNode();
    virtual void AfterInitialise();
    virtual void AfterInitialiseLate();
    virtual void ResolveDefinition();
    virtual void RefreshLookups();
    virtual bool LookupsResolved();
    virtual bool ResolvePendingLookups();
    virtual bool IsDatabaseVersionSupported() const;
    virtual QString GetDebugText() const = 0;
    virtual void InitViewClasses();
    virtual bool LoadInitialData();
    virtual bool LoadOwnInitialData();
    virtual void InitFromDBData(TXMLBase* definitions, const TXmlNode& node);
    virtual void InitFromCfgData(TXMLBase* definitions, const TXmlNode& node, const TXMLConfigFormat& format);
    virtual bool NeedsUpgrade();
    virtual bool InCfgFormat(const TXMLConfigFormat& format);
    virtual bool InDatabaseVersion();
    virtual void ResetToDefaults(bool markModified, TObject* view);
    virtual void ResetCfgToDefaults(bool markModified, TObject* view);
    virtual void InitNew();
    virtual TObjectBasic* GetProject() const;
    virtual TObjectBase* GetRoot();
    virtual TStringArray CollectModTags();
    virtual void ClearModTags(bool recursive, bool markModified);
    virtual void AddModTag(const QString& tag, bool recursive, bool markModified);
    virtual void NotifyDiscarding(TObject* except);
    virtual void NotifyDestroying(TObject* except);
    virtual void NotifyChange(TObject* sender, std::int32_t code, TObject* except, bool toParents);
    virtual QObject* CreateFrameView(QObject* owner);
    virtual QObject* CreateFrameViewOfClass(QObject* owner, const TClassRef* viewClass);
    TNotificationHandler GetNotificationHandler() override;
    void HandleNotification(const TViewNotification& record, TObject* except) override;
    virtual void MarkModified();
    virtual void AttachXML(TXMLBase* document, const TXmlNode& node);
    virtual void AttachChildXML(TXMLBase* document, const TXmlNode& parentNode);
    virtual bool HasProjectNode() const;
    virtual void DeleteXMLNode();
    virtual void DeleteNode(TXmlNode& node);
    virtual void ReadFromProjectNode(TXMLBase* document, const TXmlNode& node, bool recursive);
    virtual void LoadFromProject(bool recursive);
    virtual void WriteToProjectNode(TXMLBase* document, const TXmlNode& node, bool markModified,
                                    bool recursive);
    virtual void SaveToProject(bool recursive, bool markModified);
    virtual void ReadCfgNode(TXMLBase* document, const TXmlNode& node);
    virtual TXmlNode FindCfgNode(TXMLBase* document, const TXmlNode& node) const;
    virtual TXmlNode ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                 const TXMLConfigFormat& format);
    virtual void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                const TXMLConfigFormat& format);
    virtual TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                     const TXMLConfigFormat& format);
    virtual TXmlNode WriteToCfg(TXMLBase* document, const TXmlNode& startNode, bool recursive,
                                const TXMLConfigFormat& format, const TXMLTagDescriptionArray& path);
    virtual TXmlNode LocateCfgNode(TXMLBase* document, const TXMLConfigFormat& format);
    virtual TXMLTagDescriptionArray GetCfgParentPath() const;
    virtual TObjectBasic* FindObject(const QString& path);
    virtual TObjectBasicArray FindObjects(const TStringArray& paths);
    virtual TFieldDynamic* FindField(const QString& path);
    virtual TFieldDynamicArray FindFields(const TStringArray& paths);
    virtual bool EvaluateSelectors(const TXMLReferenceSelector* selector);
    virtual void ApplySelectors(bool markModified);

    // ---- identity and ancestry ----
    TObject* Parent() const { return FParent; }
    // The parent when it is a configuration object, else nil (AsObjectBasic of Parent, kept).
    TObjectBasic* ParentObject() const { return FParentObject; }
    const QString& Name() const { return FDescription->Name; }
    void SetName(const QString& name) { FDescription.Edit().Name = name; }
    const QString& TypeKey() const { return FDescription->TypeKey; }
    void SetTypeKey(const QString& key) { FDescription.Edit().TypeKey = key; }
    QString GetParentName() const;
    TObjectBasic* FindParentOfClass(const TClassRef& classRef) const;
    bool IsChildOf(const TObject* object) const;
    static void SetProjectClass(const TClassRef* classRef);
    static const TClassRef* ProjectClass();
    // 0 when the ancestor is the parent config object, one more per level above; -1 when not above.
    int GetLevelBelow(const TObjectBase* ancestor) const;
    TObjectBase* FindAncestorByTypeKey(const QString& key) const;
    // The names from below this object down to the descendant, joined with "/".
    QString RelativeChildPath(const TObjectBasic* descendant) const;
    // True while the object has not been destroyed; never reads the object's memory.
    static bool IsValidInstance(const TObject* object);
    // The object holds the same description object as the other (shared, not a copy).
    bool SharesDescriptionWith(const TObjectBasic& other) const {
        return FDescription.SharesWith(other.FDescription);
    }

    // ---- definitions ----
    TXMLReferenceObject* Definition() const { return FDescription->Definition; }
    TXMLReferenceObjectBase* ObjectDefinition() const { return FDescription->ObjectDefinition; }
    TXMLApp* ObjectDefinitions() const { return FDescription->ObjectDefinitions; }
    TXMLApp* ViewDefinitions() const { return FDescription->ViewDefinitions; }
    void SetDefinitionDocuments(TXMLApp* objectDefinitions, TXMLApp* viewDefinitions);
    // Nil unless the definition names a database version.
    TVersionInfo* VersionInfo() const;
    bool Initialising() const { return FInitialising; }
    bool Initialised() const { return FInitialised; }
    bool CreatedFromDefinition() const { return FCreatedFromDefinition; }

    // ---- state ----
    // The format's version lies in the object's configuration version window.
    bool InCfgVersionWindow(const TXMLConfigFormat& format) const;
    std::int32_t CfgVerInit() const { return FDescription->CfgVerInit; }
    std::int32_t CfgVerFinal() const { return FDescription->CfgVerFinal; }
    void SetCfgVersions(std::int32_t init, std::int32_t final);
    const QString& DBVersionFrom() const { return FDescription->DBVersionFrom; }
    const QString& DBVersionBefore() const { return FDescription->DBVersionBefore; }
    void SetDBVersions(const QString& from, const QString& before);
    bool Deprecated() const { return FDescription->Deprecated; }
    void SetDeprecated(bool value) { FDescription.Edit().Deprecated = value; }
    bool InCfg() const { return FInCfg; }
    bool InXMLDB() const { return FInXMLDB; }
    bool MarkChanges() const { return FMarkChanges; }
    void SetMarkChanges(bool value) { FMarkChanges = value; }
    bool Modified() const { return FModified; }
    bool ProjectCopyUpToDate() const { return FProjectCopyUpToDate; }
    void SetProjectCopyUpToDate(bool value) { FProjectCopyUpToDate = value; }
    bool TracksProjectCopy() const { return FTracksProjectCopy; }
    const TStringArray& ModTags() const;
    bool ModTagsPending() const { return FModTagsPending; }
    bool ModTagsLocked() const { return FModTagsLocked; }
    void SetModTagsLocked(bool value) { FModTagsLocked = value; }
    bool NotifiedDestroying() const { return FNotifiedDestroying; }
    // Made on first use: most objects never have a view.
    TViewRegisterObject& ViewRegister() const;
    // The view register when one was made, else nil.
    TViewRegisterObject* GivenViewRegister() const;
    // Made on first use for objects made with a parent; nil for the others.
    TErrorListObject* ErrorList() const;
    const TClassRef* FrameViewClass() const { return FDescription->FrameViewClass; }
    void SetFrameViewClass(const TClassRef* viewClass) {
        SetDescriptionPointer(&TObjectDescription::FrameViewClass, viewClass);
    }
    const QString& ViewsPath() const { return FDescription->ViewsPath; }
    void SetViewsPath(const QString& path) { FDescription.Edit().ViewsPath = path; }
    const QString& SelectorName() const { return FDescription->SelectorName; }
    void SetSelectorName(const QString& name) { FDescription.Edit().SelectorName = name; }

    // ---- views and watching ----
    void RegisterView(TObject* view) override;
    void UnregisterView(TObject* view) override;
    TObjectArray GetViews(const QString& name) const override;
    TObjectArray GetViewsOfClass(const TClassRef& classRef) const;
    void Notify(TObject* sender, std::int32_t code, TObject* except);
    void NotifyRecord(const TViewNotification& record, TObject* except);
    // The record (Kind code, Obj sender, Value 0) to the views of every ancestor config object, nearest
    // first; the own views are not served.
    void NotifyParents(TObject* sender, std::int32_t code);
    void NotifyAncestorsRecord(const TViewNotification& record);
    static void NotifyFieldsChanged(const TFieldDynamicArray& fields, TObject* except);
    // Calls the target's notification handler; an exception raised there is swallowed.
    static void DeliverNotification(TObject* target, const TViewNotification& record, TObject* sender);
    void WatchObject(TObject* object);
    void UnwatchObject(TObject* object);

    // ---- errors ----
    void AddError(const std::exception& error, const QString& text);
    void DeleteError(int index);

    // ---- changes ----
    void Changed(bool tagFlag);
    void MoveUp();
    void MoveDown();

    // ---- selection ----
    bool IsSelected();
    bool EvaluateNamedSelector(const QString& name);
    // One condition; raises "Selection field not found! '<FieldRef>'".
    bool EvaluateSelect(const TXMLReferenceSelect& condition);

    // ---- views created for the object ----
    QObject* CreateFormViewOfClass(QObject* owner, const TClassRef* viewClass);
    // The main window, the host of definition scripts.
    static TObject* GetMainForm();

    // ---- project file and module configuration descriptions ----
    const QString& XMLDBTag() const { return FDescription->XMLDBTag; }
    void SetXMLDBTag(const QString& tag) { FDescription.Edit().XMLDBTag = tag; }
    const TXMLTagDescriptionArray& DBParentPath() const { return FDescription->DBParentPath; }
    void AddXMLDBParent(const TXMLTagDescription& description);
    void AddXMLDBParentItem(const QString& tag, const QString& attributeName, const QString& attributeValue);
    int DBParentCount() const { return int(FDescription->DBParentPath.size()); }
    void SetCfgItem(const QString& tag, const QString& attributeName, const QString& attributeValue);
    void SetCfgDescription(const TXMLTagDescription& description) {
        FDescription.Edit().CfgDescription = description;
    }
    const TXMLTagDescription& GetCfgDescription() const { return FDescription->CfgDescription; }
    bool HasCfgDescription() const { return !FDescription->CfgDescription.Tag.isEmpty(); }
    const TXMLTagDescription& CfgValueDescription() const { return FDescription->CfgValueDescription; }
    void SetCfgValueDescription(const TXMLTagDescription& description) {
        FDescription.Edit().CfgValueDescription = description;
    }
    void AddCfgParent(const TXMLTagDescription& description);
    void AddCfgParentItem(const QString& tag, const QString& attributeName, const QString& attributeValue);
    void ClearCfgParents() { FDescription.Edit().CfgParentPath.clear(); }
    int CfgParentCount() const { return int(FDescription->CfgParentPath.size()); }
    const TXMLTagDescriptionArray& CfgParentPath() const { return FDescription->CfgParentPath; }
    const TXmlNode& XMLNode() const { return FXMLNode; }
    void SetXMLNode(const TXmlNode& node) { FXMLNode = node; }

    // Path walks from a node: the reading forms stop with nil at the first step that finds nothing, the
    // writing forms create what is missing; a nil document or node, or an empty path, gives the node.
    TXmlNode FollowDBParentPath(TXMLBase* document, const TXmlNode& node) const;
    TXmlNode ProvideDBParentPath(TXMLBase* document, const TXmlNode& node) const;
    TXmlNode FollowCfgParentPath(TXMLBase* document, const TXmlNode& node) const;
    TXmlNode ProvideCfgParentPath(TXMLBase* document, const TXmlNode& node) const;
    TXmlNode FindProjectNode(TXMLBase* document, const TXmlNode& parentNode) const;
    TXmlNode ProvideProjectNode(TXMLBase* document, const TXmlNode& parentNode) const;
    TXmlNode ProvideCfgNode(TXMLBase* document, const TXmlNode& startNode) const;
    void DeleteCfgNode(TXMLBase* document, const TXmlNode& startNode) const;
    void ReadModTags(const TXmlNode& node);
    void LoadModTags();

    // Frees the object and clears the reference (destructors never throw).
    template <class T> static void FreeQuietly(std::unique_ptr<T>& reference) noexcept { reference.reset(); }

protected:
    // The constructor steps; the builders call exactly one of them once.
    virtual void Create();
    virtual void CreateWithParent(TObject* parent);
    virtual void CreateFromDefinition(TObject* parent, TXMLReferenceObject* definition,
                                      TXMLApp* viewDefinitions, TXMLApp* objectDefinitions);

    // Marks the project document changed for objects that track their project copy.
    void FlagDocumentChanged();
    void SetInCfgFlag(bool value) { FInCfg = value; }
    void SetInXMLDBFlag(bool value) { FInXMLDB = value; }
    void SetTracksProjectCopy(bool value) { FTracksProjectCopy = value; }
    void SetDBParentPath(const TXMLTagDescriptionArray& path) { FDescription.Edit().DBParentPath = path; }
    void SetCfgParentPath(const TXMLTagDescriptionArray& path) { FDescription.Edit().CfgParentPath = path; }
    // Trades the description for an equal one other objects hold (once the object is made).
    void ShareDescription() { FDescription.Share(); }
    const TObjectDescription& Description() const { return *FDescription; }
    TObjectDescription& EditDescription() { return FDescription.Edit(); }
    // Sets a member of the description, copying the description only when the value differs.
    template <class T> void SetDescriptionPointer(T* TObjectDescription::*member, T* value) {
        if (Description().*member != value)
            EditDescription().*member = value;
    }
    // Replaces the tags as read from a file; nothing is written.
    void LoadModTagList(const TStringArray& tags);
    // A path's navigation component ("..", "/", or "!" with the type key that starts the rest): the object
    // that resolves what follows (nil when there is none) and what follows; false for a name.
    bool FollowPathStep(const QString& first, const QString& rest, TObjectBasic* parent,
                        TObjectBasic*& target, QString& remainder);
    // Sets the definition of a part built without one (a field list takes its object's "Fields").
    void AssignDefinition(TXMLReferenceObject* definition);

private:
    // Writes the tags after a change, or keeps them pending without a project document.
    void StoreModTags(bool changed, bool markModified);
    void RunScriptEvent(const QString& eventName);
    void MoveBy(int step);

    TObject* FParent = nullptr;
    TObjectBasic* FParentObject = nullptr;
    // What few objects ever have (tags, views, watched objects, errors, a version window), apart from the
    // object and made on the first need.
    struct TRareParts;
    TRareParts& RareParts() const;

    TSharedDescription<TObjectDescription> FDescription;
    TXMLBase* FXMLDatabase = nullptr;
    TXmlNode FXMLNode;
    mutable std::unique_ptr<TRareParts> FRareParts;
    // The flags last, one bit each: a derived class's first small members fill the rest of the last word.
    bool FInCfg : 1 = true;
    bool FInXMLDB : 1 = true;
    bool FMarkChanges : 1 = false;
    bool FModified : 1 = false;
    bool FProjectCopyUpToDate : 1 = false;
    bool FTracksProjectCopy : 1 = false;
    bool FModTagsPending : 1 = false;
    bool FModTagsLocked : 1 = false;
    bool FNotifiedDestroying : 1 = false;
    bool FInitialising : 1 = false;
    bool FInitialised : 1 = false;
    bool FCreatedFromDefinition : 1 = false;
    bool FHasErrorList : 1 = false;
};

// The configuration object with fields and child objects, built from its definition's "Fields" and its
// "Group", "ObjectList" and "Table" elements. It resolves object paths, assigns validated sets of values,
// forwards resets, selectors and tags to its parts and keeps its own elements in both documents.
class TObjectBase : public TObjectBasic {
    T_DECLARE_CLASS(TObjectBase)
public:
    TObjectBase();
    // Frees the children, then the field list.
    ~TObjectBase() override;

    // ---- virtual operations added here, in slot order ----
    // The element name under which an object list lists the object; empty here.
    virtual QString GetItemID();
    // Hook: fields declared in code.
    virtual void CreateFields();
    // Hook: adds fields to the ordered configuration field list.
    virtual void DeclareCfgFields();
    // A tree node for each TObjectBase child.
    virtual void AddChildTreeNodes(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                   TTreeNode* parentNode);
    virtual void BuildChildTreeNodes(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                     TXMLReferenceTreeView* record, TTreeNode* parentNode);
    virtual void AddModTagRecursive(const QString& tag, bool recursive, bool markModified);
    // Hooks for views that watch parts of the object.
    void RegisterViewOnParts(TObject* view, bool flag) override;
    virtual void UnregisterViewOnParts(TObject* view, bool flag);
    virtual void RegisterViewOnPart(TObjectBase* object, TObject* view, bool flag);
    virtual void UnregisterViewOnPart(TObjectBase* object, TObject* view, bool flag);
    // A form of FormViewClass when the view layer builds that class, else nil.
    virtual QObject* CreateFormView(QObject* owner);
    // Shows the form modally and frees it; 0 without a form.
    virtual int ShowFormViewModal(QObject* owner);
    virtual int ExecuteFormView(QObject* owner);
    // A tree item of TreeItemClass when the view layer builds that class, else nil.
    virtual QObject* CreateTreeItem(QObject* owner, TTreeNode* node);
    // A new node under the parent carrying a new tree item; nil (the node stays empty) without an item.
    virtual TTreeNode* AddTreeNode(QObject* owner, TObjectTree& tree, TTreeNode* parentNode);
    // The tree-view definitions found by the definition node or the path, turned into nodes.
    virtual void BuildTreeFromDefinition(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                         const QString& path, TXMLReferenceObject* definitionNode,
                                         TTreeNode* parentNode);
    virtual void BuildTreeFromRecord(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                     TXMLReferenceTreeView* record, TTreeNode* parentNode);
    // For an object made from a definition: its node, and below it a node for each child.
    virtual void AddOwnTreeNodes(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                 TTreeNode* parentNode);
    virtual void AddChildTreeNodesIfAny(QObject* owner, TObjectTree& tree, TTreeNodeArray& nodes,
                                        TXMLReferenceTreeView* record, TTreeNode* parentNode);
    // The data row item (index: the row's index) and the heading row item of a list view; nil when the
    // view layer builds none.
    virtual QObject* CreateListViewDataItem(QObject* owner, int index);
    virtual QObject* CreateListViewItem(QObject* owner, int index);
    // Hooks after a project document is made or opened.
    virtual void InitNewDocument();
    virtual void AttachOpenedDocument();
    // A new field list with the object as parent, marked as having fixed items.
    virtual std::unique_ptr<TFieldListDynamic> CreateFieldList();

    // ---- overrides ----
    void DoResetToDefaults(bool markModified, TObject* view) override;
    void DoResetCfgToDefaults(bool markModified, TObject* view) override;
    // Children of each "Group", "ObjectList" and "Table" definition in document order.
    void CreateChildren() override;
    // The "Fields" definition becomes the field list's; the record flag follows the definition.
    void CreateFieldsFromDefinition() override;
    void AfterInitialise() override;
    void ResolveDefinition() override;
    void RefreshLookups() override;
    bool LookupsResolved() override;
    bool ResolvePendingLookups() override;
    QString GetDebugText() const override;
    bool LoadInitialData() override;
    void InitFromDBData(TXMLBase* definitions, const TXmlNode& node) override;
    void InitFromCfgData(TXMLBase* definitions, const TXmlNode& node,
                         const TXMLConfigFormat& format) override;
    // The parent's root when the parent is a TObjectBase, else the object itself.
    TObjectBase* GetRoot() override;
    TStringArray CollectModTags() override;
    void SaveAllModTags() override;
    void ClearModTags(bool recursive, bool markModified) override;
    void AttachXML(TXMLBase* document, const TXmlNode& node) override;
    // A file older than the object's "DBVer" is not read: the object is initialised anew and written.
    void LoadFromProject(bool recursive) override;
    void SaveToProject(bool recursive, bool markModified) override;
    // An object without own element reads its content from the element it is given.
    TXmlNode ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                         const TXMLConfigFormat& format) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;
    TObjectBasic* FindObject(const QString& path) override;
    TFieldDynamic* FindField(const QString& path) override;
    void ApplySelectors(bool markModified) override;

    // ---- paths ----
    // Never a field: "..", "/" and "!" as FindObject, a name through the children.
    TObjectBase* FindObjectBase(const QString& path);
    static TObjectBase* FindObjectBaseOf(TObject* object, const QString& path);

    // ---- values ----
    // Validates every entry first and raises EDataBase with one line per refused entry, changing nothing;
    // then assigns, commits and notifies. The view is not used.
    void SetFieldValues(TObject* view, const TFieldValueArray& values);
    void SetFieldValuesByPath(TObject* view, const TFieldValueList& values);
    // The fields with an "ObjOverride", then those of every child, recursively.
    TFieldDynamicArray AllOverrideFields();
    // The flag and value resets that make this object's overriding fields follow the other object where
    // its corresponding fields refuse their values; the caller owns the list.
    std::unique_ptr<TFieldValueList> CollectOverrideResets(TObjectBase* other);
    // 1108 once per variant-selector field; a failure is shown and the loop goes on.
    void NotifyVariantSelectors(bool recursive);
    void NotifyVariantSelectorChanges(const TFieldDynamicArray& fields);
    void SendChangeRecordsToList(const TFieldDynamicArray& fields);
    static void RegisterViewWith(TObject* object, TObject* view);
    static void UnregisterViewWith(TObject* object, TObject* view);
    void NotifyRecordTo(TObjectBasic* target, TObject* obj, TObject* data, TObject* except, int index,
                        std::int32_t code);

    // ---- definitions and views ----
    TXMLReferenceBaseObject* BaseObjectDefinition() const { return Description().BaseObjectDefinition; }
    const TClassRef* FormViewClass() const { return Description().FormViewClass; }
    void SetFormViewClass(const TClassRef* viewClass) {
        SetDescriptionPointer(&TObjectDescription::FormViewClass, viewClass);
    }
    const TClassRef* ListViewItemClass() const { return Description().ListViewItemClass; }
    void SetListViewItemClass(const TClassRef* itemClass) {
        SetDescriptionPointer(&TObjectDescription::ListViewItemClass, itemClass);
    }
    const TClassRef* ListViewDataItemClass() const { return Description().ListViewDataItemClass; }
    void SetListViewDataItemClass(const TClassRef* itemClass) {
        SetDescriptionPointer(&TObjectDescription::ListViewDataItemClass, itemClass);
    }
    const TClassRef* TreeItemClass() const { return Description().TreeItemClass; }

    TFieldListDynamic* FieldList() const { return FFieldList.get(); }
    // The child objects in creation order; nil until EnsureChildObjects.
    TChildObjects* Children() const { return FChildren.get(); }
    TChildObjects& EnsureChildObjects();
    // The fields form one record (one table row in the module configuration file).
    bool FieldsFormRecord() const { return FFieldsFormRecord; }
    void SetFieldsFormRecord(bool value) { FFieldsFormRecord = value; }
    void SetFieldsAsItems(bool value) { FFieldsFormRecord = !value; }
    // The object's index in its parent list, -1 when the parent is no list.
    int GetIndexInList() const;
    // The row descriptor of the object when its fields form a record; nil otherwise.
    std::unique_ptr<TRecordInfo> CreateRecordInfo(TObject* context);
    // Appends a descriptor for each selected field with a lookup, in field order; none unless selected.
    void BuildRecordFieldInfos(TObject* context, TRecordFieldInfoList& owner);
    // Saves the object, marks the project modified when not recursive, tells the views 1101 and, with
    // toParentList, the parent's views 1503; the except view is left out.
    void CommitChanges(bool recursive, bool toParentList, TObject* exceptView);
    // The same, marking the project modified when asked.
    void CommitChangesEx(bool recursive, bool toParentList, TObject* exceptView, bool markModified);

protected:
    void Create() override;
    void SetTreeItemClass(const TClassRef* itemClass) {
        SetDescriptionPointer(&TObjectDescription::TreeItemClass, itemClass);
    }
    // The controller's decision for the object, else its selection: whether its element is written; an
    // element to be deleted is removed. An object outside its format window is not written and its element
    // stays as it is.
    bool DecideCfgWrite(TXMLBase* document, const TXmlNode& parentNode, const TXMLConfigFormat& format);

private:
    // A list item of the class when the view layer builds it, else nil.
    QObject* CreateListItemOfClass(QObject* owner, const TClassRef* itemClass, int index);
    // A validated entry: field, value and reference.
    struct TAssignment {
        TFieldDynamic* Field;
        const Variant& Value;
        const QString& IDReference;
    };
    // Appends the entry when the field takes the value; else the reason it is refused.
    static std::optional<QString> AddAssignment(TFieldDynamic* field, const Variant& value,
                                                const QString& idReference, QList<TAssignment>& assignments);
    // Raises EDataBase with the refusal lines when there are any, else assigns the entries and notifies.
    void AssignFieldValues(const QStringList& refusals, const QList<TAssignment>& assignments);
    // Each selected child made from a definition, or every child, in order.
    TObjectBaseArray ChildObjectBases(bool selectedOnly) const;

    // First, so that it fills the word the base's flags end in.
    bool FFieldsFormRecord = true;
    std::unique_ptr<TFieldListDynamic> FFieldList;
    std::unique_ptr<TChildObjects> FChildren;
};

// The configuration object whose content is an ordered list of items, owned by the item list. The items
// live in the project file as "tr" elements of the list's element and in the module configuration file
// as the rows of the list's table; new items get unique identifiers and names.
class TObjectListBase : public TObjectBase {
    T_DECLARE_CLASS(TObjectListBase)
public:
    TObjectListBase();
    // Frees the items, then the structured object.
    ~TObjectListBase() override;

    // ---- virtual operations added here, in slot order ----
    virtual int Count() const;
    virtual int MaxCount() const;
    // The tag of the table description.
    virtual QString GetCfgTableTag() const;
    // The item tag, "tr" when empty.
    virtual QString GetItemTag() const;
    // Every item but the sender gets the record; an application exception of one item is shown in an
    // error box and the next item is served.
    virtual void ForwardNotificationToItems(const TViewNotification& record, TObject* sender);
    // A table definition's first initial-data entry (project rows, else module rows) as the items; false
    // for any other list and without entries.
    virtual bool LoadInitialItems();
    // Numbers each field of the item that requires a unique value: "<value> (<n>)" until no other item has
    // it.
    virtual void MakeValuesUnique(TObjectBase* item);
    virtual void ItemAdded(TObject* item);
    virtual void ItemsReordered();
    // Appends the item (the list takes it over), then ItemAdded.
    virtual TObject* AddItem(std::unique_ptr<TObject> item);
    // A structured object as a new "tr" item (AddNewItem), anything else through AddItem.
    virtual TObject* AddObject(std::unique_ptr<TObject> object, bool markModified);
    // The table's columns: the record definition's fields without their own value element whose selector
    // holds; the definition's "@NCols" when there are none.
    virtual int GetColumnCount(const TXMLConfigFormat& format);
    virtual bool WantsChangeRecords() const;
    virtual void NotifyDiscardingItems(TObject* except);
    virtual QObject* CreateListFrameView(QObject* owner);
    // 1504 first; a structured item loses its project element and is freed; the entry goes; then "D" (in
    // the module file), the list saved, marked modified when asked, 1100 to the ancestors (in the module
    // file). Nothing for an index out of range or a nil entry.
    virtual void DeleteAt(TObject* view, int index, bool markModified);
    // Each valid index once, the highest first, with 1504 each; no tag.
    virtual void DeleteIndexes(TObject* view, const TIntegerArray& indexes, bool markModified);
    virtual void DeleteItem(TObject* view, TObject* item, bool markModified);
    // Raises "Maximum of (<MaxCount>) items reached." when the list is full.
    virtual void CheckNotFull();
    // Shows the add form modally; after OK the objects it created. 0 without a form.
    virtual int AddViaForm(QObject* owner, TObjectArray& objects);
    // The add form of AddFormClass for this list; nil when the view layer builds none.
    virtual std::unique_ptr<QObject> CreateAddForm(QObject* owner);
    // Asks "Delete the selected item?" (OK, Cancel); OK deletes it. Whether it was deleted.
    virtual bool DeleteWithConfirmation(TObject* view, TObject* item);
    virtual void LoadItemsFromProject(bool recursive);
    // Frees the items and builds them again from the child elements named tag.
    virtual void ReloadItems(bool recursive, const QString& tag);
    virtual void LoadItemFromNode(TXMLBase* document, const TXmlNode& element, bool recursive);
    virtual void SaveItemsToProject(bool recursive, bool markModified);
    // Replaces the child elements named tag by one new element per item, in list order.
    virtual void RewriteItems(bool flag, bool markModified, const QString& tag);
    // Attaches each item with an item ID to the child of the parent element named by it whose "ID" is the
    // item's caption, found (any case) or created.
    virtual void WriteIDList(TXMLBase* document, const TXmlNode& parentElement);
    // The element's child that matches CfgTableDescription (exactly); the element itself without a tag.
    virtual TXmlNode FindCfgTableNode(TXMLBase* document, const TXmlNode& element);
    // A new item, appended, reads the row.
    virtual void ReadCfgRow(TXMLBase* document, const TXmlNode& row, bool recursive,
                            const TXMLConfigFormat& format);

    // ---- overrides ----
    void PassNotificationToChildren(const TViewNotification& record, TObject* sender) override;
    void DoResetToDefaults(bool markModified, TObject* view) override;
    void DoResetCfgToDefaults(bool markModified, TObject* view) override;
    bool LoadOwnInitialData() override;
    void RefreshLookups() override;
    bool LookupsResolved() override;
    bool ResolvePendingLookups() override;
    TStringArray CollectModTags() override;
    void SaveAllModTags() override;
    void ClearModTags(bool recursive, bool markModified) override;
    void AddModTagRecursive(const QString& tag, bool recursive, bool markModified) override;
    void LoadFromProject(bool recursive) override;
    void SaveToProject(bool recursive, bool markModified) override;
    TXmlNode ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                         const TXMLConfigFormat& format) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;

    // ---- access ----
    TListItems& Items() const { return *FItems; }
    TObject* GetItem(int index) const;
    // The item's index, -1 when it is not in the list.
    int IndexOf(const TObject* item) const;
    TObjectArray GetItemsOfClass(const TClassRef& classRef) const;
    bool IsFull() const { return Count() >= MaxCount(); }
    void SetMaxCount(int maxCount);
    // Takes the entry out without freeing it; the caller owns the item.
    std::unique_ptr<TObject> DetachAt(int index);
    // Replaces the entry without notification; the list takes the new item over and hands back the old.
    std::unique_ptr<TObject> PutItem(int index, std::unique_ptr<TObject> object);
    // The row descriptor of the list: one column per field definition of its rows.
    std::unique_ptr<TRecordInfo> CreateRowInfo(TObject* context);
    // Appends a column descriptor, with a column lookup manager over the list, for each field definition
    // of the "RecordDef", else the "ClassDef", in definition order; none without them.
    void BuildRowFieldInfos(TObject* context, TRecordFieldInfoList& owner);
    // A new item of the "RecordDef", else the "ClassDef", else of ItemClass; nil when none applies.
    std::unique_ptr<TObjectBase> CreateItem(const TXmlNode& node = {});

    // ---- adding ----
    // Attaches the item to a new element named tag (with a project document), appends it, tags it "N" (in
    // the module file), 1501 to the views but the view, 1100 to the ancestors (in the module file).
    TObjectBase* AddNewItem(std::unique_ptr<TObjectBase> item, const QString& tag, bool markModified,
                            TObject* view, bool recursiveSave);
    TObjectBase* AddItemWithValues(TObject* view, const TFieldValueArray& values, bool markModified);
    TObjectBase* AddItemWithValueList(TObject* view, const TFieldValueList& values, bool markModified);

    // ---- deleting ----
    // The entry goes; a structured item loses its project element and is freed; the list is saved.
    void FreeItemAt(int index, bool markModified, TObject* view, bool notify);
    void ClearItems(bool markModified, bool notify, TObject* view);

    // Moves count items from one index to another and their elements in the project file; whether it
    // moved them.
    virtual bool MoveItems(int from, int count, int to);

    // ---- unique values ----
    // Numbers the item's automatic identifiers from the list's counter fields, keeping one the caller gave
    // that no other item has; raises "Failed to Create Unique ID" for a counter that is missing or no
    // integer field.
    void UniqueIDs(TObjectBase* item);
    // The first other item whose field of that name equals the value; the column is tried first.
    TObjectBase* FindOtherItemWithValue(const TObjectBase* item, const QString& fieldName, int& column,
                                        const Variant& value) const;
    // No item but the excepted one has the ValueStr (case-sensitive) in the field of that name.
    bool IsValueUnique(const QString& fieldName, const QString& valueText, const TObject* except) const;
    // The first item from start whose field of that name does not differ from the value, with its index.
    TObjectBase* FindItemByFieldValue(const QString& fieldName, const Variant& value, int start,
                                      int& index) const;

    // ---- notifications to the list's views ----
    void NotifyItem(TObject* item, TObject* view, int index, std::int32_t code);
    void NotifyItemChanged(TObject* item, TObject* view, int index, std::int32_t code, TObject* change);
    void NotifyCode(TObject* object, std::int32_t code, TObject* view);
    // 1025 with the change record of the item's fields to the views but the view; failures are shown.
    void SendChangeRecords(TObjectBase* item, const TFieldDynamicArray& fields, TObject* view);
    static std::unique_ptr<TMessageRecordChanged> MakeChangeRecord(TObjectBase* item,
                                                                   const TFieldDynamicArray& fields);

    // Each structured item loads its initial data; marks modified when any did and it is asked.
    void ReloadItemsInitialData(bool markModified, TObject* view);

    // ---- state ----
    std::int32_t DefinitionColumns() const { return FDefinitionColumns; }
    void SetDefinitionColumns(std::int32_t columns) { FDefinitionColumns = columns; }
    // The items stay when the list is reset or loaded; each reloads itself.
    bool FixedItems() const { return FFixedItems; }
    void SetFixedItems(bool value) { FFixedItems = value; }
    bool SkipCfgTable() const { return FSkipCfgTable; }
    void SetSkipCfgTable(bool value) { FSkipCfgTable = value; }
    bool RewriteItemsOnSave() const { return FRewriteItemsOnSave; }
    void SetRewriteItemsOnSave(bool value) { FRewriteItemsOnSave = value; }
    const TClassRef* AddFormClass() const { return Description().AddFormClass; }
    void SetAddFormClass(const TClassRef* formClass) {
        SetDescriptionPointer(&TObjectDescription::AddFormClass, formClass);
    }
    const TClassRef* ListFrameViewClass() const { return Description().ListFrameViewClass; }
    void SetListFrameViewClass(const TClassRef* frameClass) {
        SetDescriptionPointer(&TObjectDescription::ListFrameViewClass, frameClass);
    }
    const TClassRef* ItemClass() const { return Description().ItemClass; }
    void SetItemClass(const TClassRef* itemClass) {
        SetDescriptionPointer(&TObjectDescription::ItemClass, itemClass);
    }
    const QString& ItemTag() const { return Description().ItemTag; }
    void SetItemTag(const QString& tag) { EditDescription().ItemTag = tag; }
    const TXMLTagDescription& CfgTableDescription() const { return Description().CfgTableDescription; }
    void SetCfgTableDescription(const QString& tag, const QString& attributeName,
                                const QString& attributeValue);
    TXMLReferenceObjectTable* TableDefinition() const;
    TXMLReferenceObjectObjectList* ObjectListDefinition() const;

protected:
    // The item list; from a table's "@MaxRows" or an object list's "@MaxItems" and their "@NCols"; a
    // list without definition holds no record.
    void Create() override;

private:
    // Removes the entry; a structured item loses its project element and is freed.
    void DiscardEntry(int index);
    void ResetItems(bool markModified, TObject* view);
    // The table element written by WriteCfgContent; nil when the list is not written.
    TXmlNode ProvideCfgTable(TXMLBase* document, const TXmlNode& parentNode, const TXmlNode& listElement,
                             const TXMLConfigFormat& format);
    void ReorderItemElements();
    TObjectBase* AddCheckedItem(const std::function<void(TObjectBase& item)>& setValues, bool markModified);

    std::unique_ptr<TListItems> FItems;
    std::int32_t FDefinitionColumns = 0;
    bool FFixedItems = false;
    bool FSkipCfgTable = false;
    bool FRewriteItemsOnSave = false;
};

// Defines the metaclass of a configuration object class together with its maker (pair with
// T_DECLARE_CLASS).
#define T_DEFINE_OBJECT_CLASS(Class, Parent)                                                                 \
    T_DEFINE_CLASS_WITH_MAKER(Class, Parent, TObjectBasicMaker,                                              \
                              [] { return std::unique_ptr<TObjectBasic>(std::make_unique<Class>()); })

// ---- routines for shared types ----
// Nothing without document or parent; else a new child element with the name and the text.
TXmlNode AddXMLTextElement(TXMLBase* document, const TXmlNode& parent, const QString& text,
                           const QString& name);
// False for an empty text or one already present (case-sensitive); else appends it.
bool AppendStringUnique(TStringArray& array, const QString& text);
// Appends each text of the other array not yet present, in its order; whether any was appended.
bool AppendStringsUnique(TStringArray& array, const TStringArray& other);
bool AllFieldsAssigned(const TFieldDynamicArray& fields);
TStringArray GetFieldNames(const TFieldDynamicArray& fields);
// The ValueStr texts concatenated without separator.
QString JoinFieldValues(const TFieldDynamicArray& fields);
void AppendField(TFieldDynamicArray& fields, TFieldDynamic* field);
void AppendFieldArray(TFieldDynamicArray& fields, const TFieldDynamicArray& more);
void AppendObject(TObjectBasicArray& objects, TObjectBasic* object);
void AppendObjects(TObjectBasicArray& objects, const TObjectBasicArray& more);
// An object path's first component and the rest: "/" and "!" are components of their own; otherwise
// the text before the first "/" and the text after it.
void SplitObjectPath(const QString& path, QString& first, QString& rest);

TObjectBasic* AsObjectBasic(TObject* object);
TObjectBase* AsObjectBase(TObject* object);
TObjectListBase* AsObjectListBase(TObject* object);
TFieldDynamic* AsFieldDynamic(TObject* object);
const TClassRef* AsObjectBaseClass(const TClassRef* classRef);
// The definition's registered object class when it can be built, else the fallback.
const TClassRef& DefinedObjectClass(const TXMLReferenceObject* definition, const TClassRef& fallback);
const TClassRef* AsFieldDynamicClass(const TClassRef* classRef);

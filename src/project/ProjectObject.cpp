/*
 * Implements the root object of an open project: it builds the child objects and fields, binds
 * them to an XML document, moves values between the two, and reacts to notifications from its
 * objects. After CreateProject and CreateDocument, the project is bound by InitNewDocument or
 * AttachOpenedDocument, and then LoadFromXML and SaveToXML work on the bound nodes. FSavePending
 * ties changes to saving: HandleNotification raises it, and the two SaveIfPending methods clear it
 * with the help of DocumentToSave. FUnits, the field pointers and the network pointers are not
 * owning; they point into the child and field lists.
 */
#include "ProjectObject.h"

#include "NetworkObject.h"
#include "ProjectNavigator.h"
#include "UnitObject.h"
#include "UnitsObject.h"
#include "XMLProject.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/QueryConfigObjList.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "foundation/AppStrings.h"
#include "foundation/Exceptions.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/FieldLookupManager.h"
#include "objectmodel/TextFields.h"

#include <vector>

T_DEFINE_OBJECT_CLASS(TProject, TObjectListBase)

namespace {

const QString GlobalConfigPath = QStringLiteral("GlobalConfig");

// A null object, or one without a child list, gives null. Lookups can therefore be chained without
// checks in between, as GetNetworkList does with the result of GetSystemNetworks. The index that
// FindByName reports is not used.
TObjectBase* ChildByName(TObjectBase* object, const QString& name) {
    int index = -1;
    return object && object->Children() ? object->Children()->FindByName(0, name, index) : nullptr;
}

// A field that does not exist reads as empty text, so the getters work even when the definition
// gives the project no such field.
QString FieldText(TFieldString* field) {
    return field ? field->GetAsString() : QString();
}

} // namespace

// ---- creation ----

void TProject::CreateProject(TXMLApp* objectDefinitions, const QString& name, TXMLApp* viewDefinitions) {
    TObjectListBase::Create();
    // Needed before Initialise, which reads ObjectDefinitions() to find the project's own
    // definition.
    SetDefinitionDocuments(objectDefinitions, viewDefinitions);
    SetViewsPath(ViewsPathText);
    std::unique_ptr<TUnits> units = TUnits::Create(this, QStringLiteral("Units"));
    EnsureChildObjects().FreeAllOnDestroy();
    // The pointer is taken before release() empties the unique_ptr. From then on the child list
    // holds the units and FUnits only refers to them.
    FUnits = units.get();
    Children()->Add(units.release());
    FNote = AddTextField(QStringLiteral("Project Note"), QStringLiteral("Note"));
    FUpgradeHistory =
        AddTextField(QStringLiteral("ProjectUpgradeHist"), QStringLiteral("ProjectUpgradeHist"));
    // Set before the initialising steps, because ApplyDefinition keeps whatever name the project
    // has when it runs.
    SetName(name);
    Initialise();
    AfterInitialise();
    AfterInitialiseLate();
}

// Sets the field up completely before adding it, then returns the pointer that AddField reports
// rather than the one built here. If AddField reports nothing the result is null, which FieldText
// and SetNote both accept.
TFieldString* TProject::AddTextField(const QString& name, const QString& tag) {
    auto field = TFieldDynamic::BuildNamed<TFieldString>(FieldList(), name);
    field->SetXMLDBTag(tag);
    field->SetInCfg(false);
    field->SetMultiLine(true);
    TFieldString* added = nullptr;
    FieldList()->AddField(field, added);
    return added;
}

// Assigns the definition before the base class initialises, so that the base step finds it in
// place. Without object definitions, or without a root in them, that step is skipped and only the
// base initialisation runs.
void TProject::Initialise() {
    TXMLReferenceBase* root = ObjectDefinitions() ? ObjectDefinitions()->Definitions() : nullptr;
    if (root)
        AssignDefinition(root->FindOrCreateByPath<TXMLReferenceBaseObject>(GlobalConfigPath, true));
    TObjectListBase::Initialise();
}

// Whatever the base call does to the name is undone: a project called "Project0" is still
// "Project0" afterwards.
void TProject::ApplyDefinition() {
    const QString name = Name();
    TObjectListBase::ApplyDefinition();
    SetName(name);
}

void TProject::AfterInitialise() {
    TObjectListBase::AfterInitialise();
    // Looked up only after the base step, since this field is not added in code as the note and
    // the upgrade history are. The pointer may be null, and both its getter and its setter check
    // for that.
    FCountryCodeDefault = AsFieldString(FieldList()->FieldByName(QStringLiteral("CountryCodeDefault")));
}

TProject::~TProject() {
    try {
        // The failure handler of a background save holds a pointer to this project, so no save may
        // still be running when the members go. An exception that left the destructor would end
        // the program, hence the catch.
        WaitForSave();
    } catch (...) {
        // A view's failure to hear of a failed save does not stop the project going.
    }
    // Freed while the children, the fields and the document still exist, and before the views are
    // told.
    FPersistentQueries.clear();
    try {
        NotifyDestroying(nullptr);
    } catch (...) {
        // A view's failure does not stop the project going.
    }
    // The project leaves the viewer list first, so the document is not freed with a dying project
    // still registered on it.
    if (FDocument)
        FDocument->RemoveViewer(this);
    FDocument.reset();
}

// Null for a null pointer and for an object of another class, so callers can use it as a type
// test.
TProject* AsProject(TObject* object) {
    return dynamic_cast<TProject*>(object);
}

namespace {

// Kept inside a function so that it is set up on first use; NewProjectName and the reset share
// this one variable.
int& NewProjectNameCounter() {
    static int counter = 0;
    return counter;
}

} // namespace

// Each call uses up a number, whether or not the name is then used: the first call takes 0 and
// leaves 1 for the next.
QString NewProjectName() {
    return AppStrings().Sections.Project + QString::number(NewProjectNameCounter()++);
}

void ResetNewProjectNameCounter() {
    NewProjectNameCounter() = 0;
}

// Takes ownership of the queries; a set given earlier is freed by the assignment.
void TProject::SetPersistentQueries(std::vector<std::unique_ptr<TQueryViewBase>> queries) {
    FPersistentQueries = std::move(queries);
}

// ---- document ----

std::unique_ptr<TXMLProject> TProject::CreateXMLProject(TObject* owner) {
    return std::make_unique<TXMLProject>(owner);
}

void TProject::CreateDocument(TObject* owner) {
    std::unique_ptr<TXMLProject> document = CreateXMLProject(owner);
    // Must come before FDocument is replaced: SetXMLDatabase still has to remove the project from
    // the previous document's viewers, and the move below frees that document if the project owned
    // it.
    SetXMLDatabase(document.get());
    FDocument = std::move(document);
    // The qualified call bypasses overrides. The fields and children are bound later, by
    // BindProjectNodes and AttachChildren.
    TObjectBasic::AttachXML(FDocument.get(), FDocument->DataSection());
}

// Keeps the project registered as a viewer of exactly the document it uses. Setting the same
// document again returns early, so the viewer is not added twice; null detaches the project from
// its present document.
void TProject::SetXMLDatabase(TXMLBase* document) {
    TXMLBase* previous = GetXMLDatabase();
    if (previous == document)
        return;
    if (previous)
        previous->RemoveViewer(this);
    TObjectListBase::SetXMLDatabase(document);
    if (document)
        document->AddViewer(this);
}

TXMLProject* TProject::GetXMLProject() const {
    return AsXMLProject(GetXMLDatabase());
}

QString TProject::GetFileName() const {
    const TXMLBase* document = GetXMLDatabase();
    return document ? document->FileName() : QString();
}

// The caller must have checked that there is a document and attached the project to its data
// section, because XMLNode() is passed on from here.
void TProject::BindProjectNodes() {
    TXMLProject* document = GetXMLProject();
    document->BindProjectNodes(XMLNode());
    FieldList()->AttachXML(document, XMLNode());
}

void TProject::AttachChildren() {
    TXMLProject* document = GetXMLProject();
    FUnits->AttachToDocument(document);
    Children()->AttachXML(document, XMLNode());
}

// The order matters: the data section is fetched only after Clear and CreateNewDocument, so the
// project is attached to the new content and not to a node of the old one. Fields and children
// then bind below that node.
void TProject::InitNewDocument() {
    TXMLProject* document = GetXMLProject();
    if (!document)
        return;
    document->Clear();
    document->CreateNewDocument();
    TObjectBasic::AttachXML(document, document->DataSection());
    document->SetEncoding(TXmlEncoding::Utf16);
    BindProjectNodes();
    AttachChildren();
}

// The same binding as for a new document, but the loaded content is kept.
void TProject::AttachOpenedDocument() {
    TXMLProject* document = GetXMLProject();
    if (!document)
        return;
    TObjectBasic::AttachXML(document, document->DataSection());
    document->SetEncoding(TXmlEncoding::Utf16);
    BindProjectNodes();
    AttachChildren();
}

void TProject::LoadFromXML(bool withChildren) {
    TXMLProject* document = GetXMLProject();
    if (!document)
        return;
    SetName(TXMLBase::ReadText(document->Nodes().Name));
    // Read checks the text against 0..65535, so "70000" is refused. FStoredSystemAddress takes
    // part again on saving, where it decides whether the node is written.
    FSystemAddress = FStoredSystemAddress.Read(TXMLBase::ReadText(document->Nodes().SystemAddress),
                                               SystemAddressLimits, QStringLiteral("Project SystemAddress"));
    FieldList()->LoadFromProject(true);
    FUnits->AttachToDocument(document);
    // Only the units take the caller's choice; the fields and the child list are loaded with true
    // in either case.
    FUnits->LoadFromXML(withChildren);
    Children()->LoadFromProject(true);
}

// Writes into the document's nodes first and touches the file only with writeFile. Without a
// document it does nothing.
void TProject::SaveToXML(bool recursive, bool writeFile) {
    TXMLProject* document = GetXMLProject();
    if (!document)
        return;
    document->WriteText(document->Nodes().Name, Name());
    document->SetModified();
    // The node stays as it is unless Writes agrees to the current value. SetSystemAddress calls
    // Forget on the same object when a new address is set.
    if (FStoredSystemAddress.Writes(FSystemAddress))
        document->WriteText(document->Nodes().SystemAddress, QString::number(FSystemAddress));
    FieldList()->SaveToProject(recursive, false);
    if (recursive)
        FUnits->SaveToXML(true, false);
    if (writeFile)
        document->Save();
}

void TProject::SaveToProject(bool recursive, bool markModified) {
    SaveToXML(recursive, false);
    if (markModified)
        MarkModified();
}

bool TProject::ResolvePendingLookups() {
    return TFieldLookupManager::ResolvePendingWithin(this);
}

// Lookups are resolved before the document is handed out, so that the write includes their
// results. While a document is returned the flag stays set, and the caller clears it.
TXMLBase* TProject::DocumentToSave() {
    if (!FSavePending)
        return nullptr;
    ResolvePendingLookups();
    TXMLBase* document = GetXMLDatabase();
    if (!document)
        FSavePending = false;
    return document;
}

void TProject::SaveIfPending() {
    TXMLBase* document = DocumentToSave();
    if (!document) {
        WaitForSave();
        return;
    }
    document->Save();
    // Cleared only after Save returns; if Save throws, the project stays save-pending and the next
    // call tries again.
    FSavePending = false;
}

void TProject::SaveIfPendingInBackground(const std::function<void(const std::exception& error)>& onFailure) {
    TXMLBase* document = DocumentToSave();
    if (!document)
        return;
    // The handler is copied into the callback, but the project is held by plain pointer. The
    // destructor's WaitForSave keeps that pointer valid.
    document->SaveInBackground([this, onFailure](const std::exception& error) {
        FSavePending = true;
        if (onFailure)
            onFailure(error);
    });
    // Cleared once the write is under way, so a change that arrives while it runs can mark the
    // project save-pending again.
    FSavePending = false;
}

void TProject::WaitForSave() {
    if (TXMLBase* document = GetXMLDatabase())
        document->WaitForSave();
}

// ---- name, note, country ----

void TProject::Rename(TObject* control, const QString& text) {
    // An unchanged name neither writes the file nor notifies the views. The empty text is refused
    // before anything is changed.
    if (text == Name())
        return;
    if (text.isEmpty())
        throw EProject_Name(QStringLiteral("The project name is not long enough"));
    SetName(text);
    SaveToXML(false, true);
    Notify(this, vnNameChanged, control);
}

QString TProject::GetNote() const {
    return FieldText(FNote);
}

// Stores the note in the document's node, then tells the views and marks the project modified. The
// file itself is left to a later save.
void TProject::SetNote(const QString& text, TObject* control) {
    if (!FNote)
        return;
    FNote->SetAsString(text);
    FNote->SaveToProject(false, false);
    Notify(this, vnProjectNoteChanged, control);
    MarkModified();
}

QString TProject::GetUpgradeHistory() const {
    return FieldText(FUpgradeHistory);
}

QString TProject::GetCountryCodeDefault() const {
    return FieldText(FCountryCodeDefault);
}

void TProject::SetCountryCodeDefault(const QString& text) {
    if (!FCountryCodeDefault)
        return;
    FCountryCodeDefault->SetAsString(text);
    FCountryCodeDefault->SaveToProject(false, false);
}

// ---- parts ----

TNetworkGroup* TProject::GetSystemNetworks() {
    if (!FSystemNetworks)
        FSystemNetworks = AsNetworkGroup(ChildByName(this, QStringLiteral("SystemNetworks")));
    return FSystemNetworks;
}

TNetworkList* TProject::GetNetworkList() {
    if (!FNetworkList)
        FNetworkList = AsNetworkList(ChildByName(GetSystemNetworks(), QStringLiteral("NetworkList")));
    return FNetworkList;
}

TConfigObjListQuery* TProject::GetDefaultRadioNetworkQuery() {
    auto* query = dynamic_cast<TConfigObjListQuery*>(FDefaultRadioNetworkQuery.Get());
    // value(0) gives null for an empty list and the cast gives null for another kind of view, so
    // both cases end in the exception below.
    if (!query)
        query = dynamic_cast<TConfigObjListQuery*>(GetViews(DefaultRadioNetworkQueryName).value(0));
    if (!query)
        throw Exception(QStringLiteral("Internal Error - Could not find Default Radio Network Query"));
    // Held as a reference object, not a plain pointer: when it no longer leads to such a query,
    // the next call searches the views again.
    FDefaultRadioNetworkQuery = TObjectRef(query);
    return query;
}

TObjectBase* TProject::GetDefaultRadioNetwork() {
    TConfigObjListQuery* query = GetDefaultRadioNetworkQuery();
    if (query->Count() > 1)
        throw Exception(
            QStringLiteral("No Default System Radio Network selected !\r\n\r\nSelect or create a new "
                           "default Radio Network on the System Radio Networks page"));
    query->Execute(GetMainForm(), this, nullptr);
    // An empty result is a normal answer and gives null, unlike a missing query, which raises.
    return query->Count() > 0 ? AsObjectBase(query->Item(0)) : nullptr;
}

// ---- notifications ----

void TProject::HandleNotification(const TViewNotification& record, TObject* except) {
    if (!record.Obj)
        return;
    if (record.Obj == GetXMLDatabase()) {
        // The project's views learn whose document it is from the record's extra value.
        TViewNotification forwarded = record;
        if (!forwarded.Extra)
            forwarded.Extra = this;
        NotifyRecord(forwarded, except);
        return;
    }
    switch (record.Kind) {
    case vnDocumentModified:
        FSavePending = true;
        break;
    case vnUnitAddressChanged:
        // Lookups in other units that refer to this unit receive the record first; the project's
        // lookups are reselected after that, and the change is then marked.
        NotifyReferringLookups(record, record.Obj);
        ReselectFieldLookups(this, record, FUnits);
        MarkModified();
        break;
    case vnUnitsUpgraded:
    case vnListItemAdded:
        ReselectFieldLookups(this, record, FUnits);
        MarkModified();
        break;
    default:
        break;
    }
}

void TProject::NotifyReferringLookups(const TViewNotification& record, TObject* unit) {
    TUnitBase* referred = AsUnit(unit);
    if (!referred)
        return;
    const std::unique_ptr<TUnitFieldLookupRegistrationList> list = FUnits->FindReferringUnits(referred);
    // References to all registrations are collected before the first one is handled. If handling
    // the first of three frees the third, the third reference gives null and the loop passes over
    // it.
    std::vector<TObjectRef> registrations;
    for (int i = 0; i < list->Count(); ++i)
        registrations.emplace_back(list->GetItem(i));
    // A registration's field may refresh other lookups, which frees their registrations.
    for (const TObjectRef& ref : registrations)
        if (auto* registration = dynamic_cast<TFieldLookupRegistration*>(ref.Get()))
            registration->HandleRecord(record);
}

// ---- views ----

QObject* TProject::CreateViewFrame(QObject* owner) {
    return CreateFrameViewOfClass(owner, FindRegisteredClass(QStringLiteral("TFrame_ViewProject")));
}

void TProject::BuildProjectNavigatorTree(QObject* navigator, TProjectNavigator& tree, TTreeNode* node) {
    // Clearing first lets the same node be rebuilt without doubling its children.
    tree.ClearNode(node);
    tree.SetNodeText(node, Name());
    if (auto* item =
            dynamic_cast<TObject*>(tree.SetNodeItem(node, this, QStringLiteral("TTreeViewProjectNode"))))
        RegisterView(item);
    if (Children() && Children()->Count() > 0) {
        TTreeNodeArray nodes;
        BuildTreeFromDefinition(navigator, tree, nodes, ViewsPath(), nullptr, node);
    }
    FUnits->AddUnitsNavigatorNodes(navigator, tree, node);
    // Inserted last but at position 0, so the address list stands above the nodes added before it.
    tree.InsertChildItem(node, 0, AppStrings().Common.IPAddressList, FUnits,
                         QStringLiteral("TTreeViewUnitsIPAddressListNode"));
}

// The project: the root configuration object of one open project.
#pragma once

#include "definitions/QueryView.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/RefusedStoredValues.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TConfigObjListQuery;
class TFieldString;
class TNetworkGroup;
class TNetworkList;
class TProjectNavigator;
class TUnits;
class TXMLApp;
class TXMLProject;

// The root of one project. It owns its document, its unit collection (the first child object) and the
// objects that the object definitions' "GlobalConfig" gives it, keeps the project name and system address
// in the document's "Details", and becomes save-pending on every 1901 from its objects.
class TProject : public TObjectListBase {
    T_DECLARE_CLASS(TProject)
public:
    static inline const QString ViewsPathText =
        QStringLiteral("/TessoraDef/Views[@ID='Global']/ProjectViews");
    static inline const QString DefaultRadioNetworkQueryName = QStringLiteral("DefaultRadioNetworkQuery");

    // Builds a project named name over both definition documents.
    template <class T = TProject>
    static std::unique_ptr<T> Build(TXMLApp* objectDefinitions, const QString& name,
                                    TXMLApp* viewDefinitions) {
        auto project = std::make_unique<T>();
        static_cast<TProject*>(project.get())->CreateProject(objectDefinitions, name, viewDefinitions);
        return project;
    }
    // Tells its views 1105, then lets its document go; failures of either are swallowed.
    ~TProject() override;

    // ---- document ----
    void CreateDocument(TObject* owner);
    TXMLProject* GetXMLProject() const;
    QString GetFileName() const;
    // Empties the document, builds the new file's skeleton and binds the project and its objects to it.
    void InitNewDocument() override;
    // Binds the project and its objects to the loaded document's data section.
    void AttachOpenedDocument() override;
    // Name and system address from "Details", the fields, then the units and every other child.
    void LoadFromXML(bool withChildren);
    // Name and system address into "Details", the fields, with recursive the units; the file when asked.
    void SaveToXML(bool recursive, bool writeFile);
    void LoadFromProject(bool recursive) override { LoadFromXML(recursive); }
    void SaveToProject(bool recursive, bool markModified) override;
    void SetXMLDatabase(TXMLBase* document) override;
    // When save-pending: resolves pending lookups, saves the document, clears the flag; else waits for a
    // background save in flight. Either way the file holds the project when it returns.
    void SaveIfPending();
    // The same with the document's background save: a failure of the write makes the project save-pending
    // again and goes to the handler.
    void SaveIfPendingInBackground(const std::function<void(const std::exception& error)>& onFailure);
    // Waits until the document's save in flight is on disk or has failed.
    void WaitForSave();
    // Resolves only the lookups of the project that are pending, without walking the project.
    bool ResolvePendingLookups() override;
    bool SavePending() const { return FSavePending; }
    // Forgets the pending save after the caller wrote the file itself.
    void ClearSavePending() { FSavePending = false; }

    // ---- name, note, country, system address ----
    QString GetCaption() const override { return Name(); }
    // A text that differs: refused when empty, else set, saved without the units, the file written and
    // 1103 sent with the control.
    void Rename(TObject* control, const QString& text);
    QString GetNote() const;
    void SetNote(const QString& text, TObject* control);
    QString GetUpgradeHistory() const;
    QString GetCountryCodeDefault() const;
    // Sets and saves the field without marking the project modified.
    void SetCountryCodeDefault(const QString& text);
    // The radio system address of "Details/SystemAddress", 0..65535: a stored text outside is refused.
    static constexpr TIntRange SystemAddressLimits{0, 65535, 0};
    std::int32_t SystemAddress() const { return FSystemAddress; }
    void SetSystemAddress(std::int32_t value) {
        FSystemAddress = value;
        FStoredSystemAddress.Forget();
    }

    // ---- parts ----
    TUnits* Units() const { return FUnits; }
    TNetworkGroup* GetSystemNetworks();
    TNetworkList* GetNetworkList();
    // The project's first view named "DefaultRadioNetworkQuery"; raises when there is none or it is no
    // object-list query.
    TConfigObjListQuery* GetDefaultRadioNetworkQuery();
    // The only default network, nil when there is none; raises when the query's current result holds
    // more than one.
    TObjectBase* GetDefaultRadioNetwork();

    // ---- notifications ----
    void HandleNotification(const TViewNotification& record, TObject* except) override;
    // The record to every lookup registration whose field in another unit refers to the unit.
    void NotifyReferringLookups(const TViewNotification& record, TObject* unit);

    // ---- views ----
    // The persistent queries of the project's definition, kept until the project goes (freed first).
    void SetPersistentQueries(std::vector<std::unique_ptr<TQueryViewBase>> queries);
    const std::vector<std::unique_ptr<TQueryViewBase>>& PersistentQueries() const {
        return FPersistentQueries;
    }
    // The view layer's "TFrame_ViewProject" for the project; nil when it builds none.
    QObject* CreateViewFrame(QObject* owner);
    // The project's node: "IP Address List", the nodes of the tree-view definitions, "Units".
    void BuildProjectNavigatorTree(QObject* navigator, TProjectNavigator& tree, TTreeNode* node);

protected:
    void CreateProject(TXMLApp* objectDefinitions, const QString& name, TXMLApp* viewDefinitions);
    void Initialise() override;
    void ApplyDefinition() override;
    void AfterInitialise() override;
    // The document the project creates; a test seam.
    virtual std::unique_ptr<TXMLProject> CreateXMLProject(TObject* owner);

private:
    void BindProjectNodes();
    void AttachChildren();
    TFieldString* AddTextField(const QString& name, const QString& tag);
    // The document to write when a save is pending, its pending lookups resolved; nil, with the flag
    // cleared, when there is none.
    TXMLBase* DocumentToSave();

    std::unique_ptr<TXMLProject> FDocument;
    TUnits* FUnits = nullptr;
    TFieldString* FNote = nullptr;
    TFieldString* FUpgradeHistory = nullptr;
    TFieldString* FCountryCodeDefault = nullptr;
    std::int32_t FSystemAddress = 0;
    TRefusedStoredInteger FStoredSystemAddress;
    bool FSavePending = false;
    TNetworkGroup* FSystemNetworks = nullptr;
    TNetworkList* FNetworkList = nullptr;
    TObjectRef FDefaultRadioNetworkQuery;
    std::vector<std::unique_ptr<TQueryViewBase>> FPersistentQueries;
};

TProject* AsProject(TObject* object);
// "Project" followed by a counter that starts at 0 in each run.
QString NewProjectName();
// Test seam: the next name is "Project0" again.
void ResetNewProjectNameCounter();

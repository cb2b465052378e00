// The project's unit collection, the device types and the unit lists that views and editors use.
#pragma once

#include "definitions/XMLReferenceConfigObject.h"
#include "foundation/ListBaseObject.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/RefusedStoredValues.h"

#include <cstdint>
#include <memory>

class IComboItems;
class TFieldIPAddress;
class TNetworkDevice;
class TNetworkDeviceList;
class TProject;
class TProjectNavigator;
class TUnitBase;
class TUnitFieldLookupRegistration;
class TXMLProject;

// ---- device types ----

// The kind of a type text, compared upper-cased: "D8" and "D8M" 3, "Z8UZ" 4, "D8B" 2, anything else 0.
int UnitKindFromTypeName(const QString& typeText);
// The unit class registered for the kind; raises EUnrecognisedUnitType "Unrecognised Module Type".
const TClassRef& UnitClassFromKind(int kind);
// Raises EUnrecognisedUnitType "Unrecognised Module Type '<text>'" for a text not in the table.
const TClassRef& UnitClassFromTypeName(const QString& typeText);
// Makes the class serve the kind; nil takes the kind back. The class carries a TUnitMaker.
void RegisterUnitKindClass(int kind, const TClassRef* unitClass);
// The [MODULE_TYPES] and [EXPANSION_TYPES] names, trimmed and upper-cased; the id when it has none.
QString ModuleTypeDisplayName(const QString& typeID);
QString ExpansionTypeDisplayName(const QString& typeID);
QString WrongDeviceTypeMessage(const QString& typeID);

// The definition node of a unit's configuration type.
class TXMLReferenceUnitObject : public TXMLReferenceBaseObject {
    T_DECLARE_CLASS(TXMLReferenceUnitObject)
public:
    using TXMLReferenceBaseObject::TXMLReferenceBaseObject;
};

TXMLReferenceUnitObject* AsXMLReferenceUnitObject(TObject* object);

// ---- lists ----

// Units that the list does not own.
class TUnitList : public TList {
    T_DECLARE_CLASS(TUnitList)
public:
    // One item per unit: its name with the unit.
    void InitComboBox(IComboItems& combo) const;
    // Ascending unit address; equal addresses keep their order.
    void SortByUnitAddress();
    // Names as case-sensitive ordinal strings; equal names keep their order.
    void SortByUnitName();
    TUnitBase* UnitIndex(int index) const;
    // Empty when the entry is no unit.
    QString UnitNameString(int index) const;
    // 'A', 'B', 'C'; empty for an empty list.
    QString UnitNamesString() const;
};

// Destination rows for one unit's mapping editors, made by the view framework; the list frees them.
class TUnitViewList : public TListBase {
    T_DECLARE_CLASS(TUnitViewList)
public:
    explicit TUnitViewList(TUnitBase* unit);
    ~TUnitViewList() override;

    TUnitBase* Unit() const { return FUnit; }
    IComboItems* ComboBox() const { return FComboBox; }
    void SetComboBox(IComboItems* combo) { FComboBox = combo; }
    const QString& FilterText() const { return FFilterText; }
    void SetFilterText(const QString& text) { FFilterText = text; }

    // The rows of other units, and the own unit's rows whose interface ID is the filter text.
    void ComboBoxInit();
    // Frees every row (failures swallowed) and empties the list.
    void FreeViews();
    // Local host, others' radio then Ethernet interfaces by name, other rows, the own interfaces.
    void SortRadioFirst();

private:
    TUnitBase* FUnit;
    IComboItems* FComboBox = nullptr;
    QString FFilterText;
};

// The radio-first order of destination rows for the list's unit.
class TUnitViewCompareObj : public IItemCompare {
public:
    explicit TUnitViewCompareObj(TUnitBase* unit) : FUnit(unit) {}
    int Compare(void* a, void* b) override;

private:
    TUnitBase* FUnit;
};

// The lookup registrations that refer to one unit, with the units owning their fields (each once).
class TUnitFieldLookupRegistrationList : public TListBase {
    T_DECLARE_CLASS(TUnitFieldLookupRegistrationList)
public:
    void Add(TUnitFieldLookupRegistration* registration);
    TUnitFieldLookupRegistration* GetItem(int index) const;
    const TUnitList& Owners() const { return FOwners; }
    // Each registration resolves its reference again, the last one marking modified when asked; every
    // slot is cleared, since a refresh may free its registration.
    void RefreshAll(bool markModified);

private:
    TUnitList FOwners;
};

// Combo box helpers over destination rows: the first row of the unit whose interface ID is the one given
// (with unitRow: which is a unit row); -1 when none.
int FindDestinationIndex(const IComboItems& combo, const QString& unitID, bool unitRow,
                         const QString& deviceID);
// The typed-IP-address row; -1 when none.
int FindIPAddressEnterIndex(const IComboItems& combo);
// The unit of the selected row; nil when nothing is selected.
TUnitBase* GetSelectedDestinationUnit(const IComboItems& combo);

// ---- the collection ----

// The units of a project, kept in step with the project file's "Units" element: the unit counter in
// "IDNumb" and the project's default radio IP network. Every unit that enters writes the file (in the
// background, as the save after a commit).
class TUnits : public TObjectListBase {
    T_DECLARE_CLASS(TUnits)
public:
    // The collection of the project under the name, with its two default-network fields.
    static std::unique_ptr<TUnits> Create(TProject* project, const QString& name);

    TObjectBasic* GetProject() const override;
    // 1130 goes to the project and is relayed; so is 1501 from a unit. A relayed record is 1181 for the
    // unit's slot, to the units and then to the collection's views.
    void HandleNotification(const TViewNotification& record, TObject* except) override;
    // Binds the collection to the document's "Units" element.
    void AttachToDocument(TXMLProject* document);
    // The counter from "IDNumb" (text that is no integer gives 0), the own fields, with children the
    // units of the "Unit" elements (any case, all three attributes); then every unit's lookups.
    void LoadFromXML(bool withChildren);
    // The counter into "IDNumb" (the document marked modified), the own fields, the units when asked;
    // the file written when asked.
    void SaveToXML(bool allUnits, bool writeFile);
    void LoadFromProject(bool recursive) override { LoadFromXML(recursive); }
    void SaveToProject(bool recursive, bool markModified) override;

    // ---- access and search (exact, in list order; nil when nothing matches) ----
    TUnitBase* GetUnit(int index) const;
    TUnitBase* FindUnitByID(const QString& id) const;
    TUnitBase* FindUnitByName(const QString& name) const;
    // A unit other than the excepted one has exactly this name.
    bool IsNameTaken(const QString& name, const TObject* except) const;
    // "UID" and the next counter value that no unit has.
    QString NewUnitID();
    // The base, else the base with " (1)", " (2)" ... until no other unit has the name.
    QString MakeUniqueUnitName(const QString& base, const TObject* except) const;

    // ---- entering and leaving ----
    // Units entered while a batch lives are written to the file once, by Commit, since one user action
    // adds them all. A batch left without Commit (a failure) leaves the project save-pending, so nothing
    // entered is lost. Batches nest; the outermost one writes.
    class TBatch {
    public:
        explicit TBatch(TUnits& units);
        ~TBatch();
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;
        // Writes the file when a unit was entered and this is the outermost batch.
        void Commit();

    private:
        TUnits& FUnits;
        bool FDone = false;
    };

    // A new unit of the type with a new ID and a unique name, not part of the project.
    std::unique_ptr<TUnitBase> CreateUnit(const QString& typeText);
    // Creates, initialises and adds a unit; nil without a project document.
    TUnitBase* AddNewUnit(const QString& typeText);
    // The type selection dialog; on OK with a type a new unit of it, else nil.
    TUnitBase* NewUnitFromTypeSelection(QObject* owner);
    // Adds an existing unit (ENotAUnit for another object); nil without a project document. A failure
    // takes the unit out of the list and the document again and frees it.
    TUnitBase* AddUnit(std::unique_ptr<TObject> object);
    // Puts the new unit in the old one's slot and element, with the old ID and both notes; tells 1505 and
    // 1104. The old unit comes back; nil (and the new unit stays with the caller) without a project
    // document or when the old unit is not listed.
    std::unique_ptr<TUnitBase> ReplaceUnit(TUnitBase* oldUnit, std::unique_ptr<TUnitBase>& newUnit);
    // Takes every entry of the unit out of the list without freeing it; the unit, nil when not listed.
    std::unique_ptr<TUnitBase> RemoveUnit(TUnitBase* unit);
    // 1501 to the views, the units and the project.
    void NotifyUnitAdded(TUnitBase* unit);
    // 1504 to the views, with a project document.
    void NotifyUnitDeleted(TUnitBase* unit);

    // ---- lists ----
    // The registrations on the collection whose field refers to the unit's ID and belongs to another unit.
    std::unique_ptr<TUnitFieldLookupRegistrationList> FindReferringUnits(TUnitBase* unit);
    std::unique_ptr<TUnitList> SortedByAddress() const;
    // Every interface of every unit: units in list order, interfaces in their unit's order.
    std::unique_ptr<TNetworkDeviceList> NetworkDeviceList() const;
    QList<TNetworkDevice*> NetworkDevices() const;
    // The interfaces whose IP address is the address, leaving out the excluded unit, the unit of the
    // excluded interface list, or the excluded interface.
    std::unique_ptr<TNetworkDeviceList> DevicesWithAddress(std::uint32_t address,
                                                           const TObject* excluded) const;
    // Every address 1 to 65535 that no unit uses, ascending, one per line (CR LF between).
    QString FreeUnitAddresses() const;
    // Rows for the unit's mapping editors (interfaceBits: 2 radio, 1 Ethernet), units in name order.
    std::unique_ptr<TUnitViewList> BuildDestinationList(TUnitBase* unit, bool localHost, bool typedAddress,
                                                        bool typedIPAddress, bool unitRows,
                                                        int interfaceBits);
    void RefreshAllLookups();

    std::int32_t UnitCounter() const { return FUnitCounter; }
    void SetUnitCounter(std::int32_t value) {
        FUnitCounter = value;
        FStoredCounter.Forget();
    }
    TFieldIPAddress* DefaultRadioNetworkAddress() const { return FDefRadIPNetAddr; }
    TFieldIPAddress* DefaultRadioNetworkMask() const { return FDefRadIPNetMask; }
    // The folder the project's units offer for module configuration files; not stored.
    const QString& LastConfigFolder() const { return FLastConfigFolder; }
    void SetLastConfigFolder(const QString& folder) { FLastConfigFolder = folder; }

    // ---- views ----
    // The frame of the view layer's "TFrame_ViewUnits"; nil when it builds none.
    QObject* CreateViewFrame(QObject* owner);
    // The units page is the collection's frame.
    QObject* CreateFrameView(QObject* owner) override { return CreateViewFrame(owner); }
    // Appends the node "Units" with a units tree item and below it every unit's nodes; the node.
    TTreeNode* AddUnitsNavigatorNodes(QObject* navigator, TProjectNavigator& tree, TTreeNode* node);

private:
    void CreateDefaultNetworkFields();
    TXMLProject* ProjectDocument() const;
    void LoadUnits(TXMLProject* document);
    void GiveOwnIDIfTaken(TUnitBase& unit);
    // Steps 1-7 of adding; a failure undoes the list entry and the element and frees the unit. Outside a
    // batch the file is written in the background.
    TUnitBase* EnterUnit(std::unique_ptr<TUnitBase> unit);
    // The project's save after a commit: printed and written on a worker, a failure shown when it is known
    // and the project left save-pending.
    void WriteInBackground();
    void RelayUnitChange(const TViewNotification& record);
    void AddUnitRows(TUnitViewList& list, TUnitBase* unit, bool unitRows, int interfaceBits) const;

    TProject* FProject = nullptr;
    std::int32_t FUnitCounter = 0;
    TRefusedStoredInteger FStoredCounter;
    TFieldIPAddress* FDefRadIPNetAddr = nullptr;
    TFieldIPAddress* FDefRadIPNetMask = nullptr;
    QString FLastConfigFolder;
    int FBatchDepth = 0;
    bool FBatchWritePending = false;
};

TUnits* AsUnits(TObject* object);
// The units in list order.
std::unique_ptr<TUnitList> AsUnitList(const TObjectListBase& list);

// A unit's I/O list: its points, the register catalogue holder, the register use counts and the user I/O
// names, with every register question the rest of the program asks.
#pragma once

#include "IOCommon.h"
#include "IOObject.h"
#include "foundation/CommonTypesAndConstants.h"
#include "objectmodel/BaseObject.h"

#include <QString>

#include <cstdint>
#include <memory>

class IUserIONames;
class TAddressIntegerList;
class TIOs;
class TProjectNavigator;
class TUserIOsInfo;
class TVTQDeviceDescriptionList;

// What the I/O list asks of the unit that owns it; the unit implements it.
class IIOListUnit {
public:
    // The unit's expansion-module list; nil when it has none.
    virtual TVTQDeviceDescriptionList* GetExpansionModuleList() = 0;
    // The ranges of the unit's Modbus TCP write and read range getters.
    virtual TIOAddressRestrictionRangeArray GetModbusTCPWriteRanges() = 0;
    virtual TIOAddressRestrictionRangeArray GetModbusTCPReadRanges() = 0;

protected:
    ~IIOListUnit() = default;
};

// The I/O list's access to the unit type's register catalogue and ranges, which it does not own.
class TIOsInfo : public TObject {
    T_DECLARE_CLASS(TIOsInfo)
public:
    explicit TIOsInfo(TIOs* owner) : FOwner(owner) {}

    // ---- virtual operations, in slot order ----
    // 10001..19999.
    virtual bool IsDigitalInputAddress(std::int32_t registerNumber) const;
    // 1..9999.
    virtual bool IsCoilAddress(std::int32_t registerNumber) const;
    // The catalogue entry, else the register described from the referenced ranges.
    virtual TIORegisterDescription GetRegisterDescription(std::int32_t registerNumber) const;
    virtual TIORegisterDescriptionArray GetAllRegisterDescriptions() const;
    // Not defined: none.
    virtual TIORegisterDescriptionArray GetRegisterDescriptionsOfType(TIOTypeBroad kind) const;
    virtual TIORegisterDescriptionArray
    GetRegisterDescriptionsOfTypeInRanges(TIOTypeBroad kind,
                                          const TIOAddressRestrictionRangeArray& ranges) const;
    // One kind after the other in the given order.
    virtual TIORegisterDescriptionArray GetRegisterDescriptionsOfTypes(const TIOTypeBroadArray& kinds) const;
    virtual TIORegisterDescriptionArray
    GetRegisterDescriptionsOfTypesInRanges(const TIOTypeBroadArray& kinds,
                                           const TIOAddressRestrictionRangeArray& ranges) const;
    // The same over the catalogue list entry; none for an entry out of range or nil.
    virtual TIORegisterDescriptionArray GetAllRegisterDescriptionsOfList(int list) const;
    virtual TIORegisterDescriptionArray GetRegisterDescriptionsOfTypeInList(int list,
                                                                            TIOTypeBroad kind) const;
    virtual TIORegisterDescriptionArray
    GetRegisterDescriptionsOfTypesInList(int list, const TIOTypeBroadArray& kinds) const;

    // ---- lookups ----
    // The entry's ranges; none for an entry out of range.
    TIOAddressRestrictionRangeArray GetRangesOfList(int list) const;
    // AllRegisters[index].Register; -1 out of range.
    std::int32_t RegisterAt(int index) const;
    // Indexes into AllRegisters; -1 when none. The name is compared ignoring case.
    int IndexOfRegister(std::int32_t registerNumber) const;
    int IndexOfName(const QString& name) const;
    // The entry's Name; empty when none.
    QString GetDefaultName(std::int32_t registerNumber) const;
    // The icon of the entry's type (unselected); -1 when none.
    int GetRegisterIcon(std::int32_t registerNumber) const;
    // Over the referenced ranges: the first range holding the register.
    int IndexOfRange(std::int32_t registerNumber) const;
    bool FindRange(std::int32_t registerNumber, const TIOAddressRestrictionRange*& range) const;

    // ---- binding ----
    // The unit type's ranges array, kept by reference.
    void SetRanges(const TIOAddressRestrictionRangeArray* ranges) { FRanges = ranges; }
    // Catalogue list entry 0, created when the lists are empty.
    void SetCatalogue(TIODescListsRecord* catalogue);

    TIOs* Owner() const { return FOwner; }
    const TIODescListsRecord* Catalogue() const { return FCatalogue; }
    const TIODescListsRecordPArray& CatalogueLists() const { return FCatalogueLists; }
    const TIOAddressRestrictionRangeArray* Ranges() const { return FRanges; }

private:
    const TIODescListsRecord* ListAt(int list) const;
    const TIOAddressRestrictionRangeArray& RangesOrNone() const;

    TIOs* FOwner;
    const TIOAddressRestrictionRangeArray* FRanges = nullptr;
    TIODescListsRecord* FCatalogue = nullptr;
    TIODescListsRecordPArray FCatalogueLists;
};

// Orders register descriptions for the I/O list: different broad kinds by the first of the two met in the
// kind order up to, not including, its last entry; otherwise (also for an empty order) by register.
class TIOsCompareTIORegisterDescription : public TCallBackCompareObject {
    T_DECLARE_CLASS(TIOsCompareTIORegisterDescription)
public:
    explicit TIOsCompareTIORegisterDescription(TIOTypeBroadArray order) : FOrder(std::move(order)) {}
    // Both items are TIORegisterDescription.
    int Compare(void* A, void* B) override;
    int CompareDescriptions(const TIORegisterDescription& a, const TIORegisterDescription& b) const;

private:
    TIOTypeBroadArray FOrder;
};

// A unit's I/O list. The unit type creates its points in code once; the list only updates them. Module
// registers of the unit's expansion modules join the catalogue's in the description answers.
class TIOs : public TObjectListBase, public IIOList {
    T_DECLARE_CLASS(TIOs)
public:
    TIOs();
    // Frees the catalogue holder and the use counts, then the points and the names table.
    ~TIOs() override;

    // ---- virtual operations added here, in slot order ----
    virtual std::unique_ptr<TIOsInfo> CreateCatalogueHolder();
    // Owned by a unit: the first of its Modbus TCP write (read) ranges holding the register is a bit range
    // of direction in-out or in (out). Otherwise: the register's point is a digital input (output).
    virtual bool IsDigitalInputRegister(std::int32_t registerNumber);
    virtual bool IsDigitalOutputRegister(std::int32_t registerNumber);
    virtual TIORegisterDescription GetRegisterDescription(std::int32_t registerNumber);
    // The navigator nodes and frames of the point kinds; none here.
    virtual TTreeNode* AddIOTreeNodes(TProjectNavigator& tree, TTreeNode* parentNode);
    virtual TTreeNode* AddCounterInputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode);
    virtual QObject* CreateCounterInputsFrame(QObject* owner, QObject* groupBox);
    virtual TTreeNode* AddPulsedOutputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode);
    virtual QObject* CreatePulsedOutputsFrame(QObject* owner, QObject* groupBox);
    virtual TTreeNode* AddPulsedInputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode);
    virtual QObject* CreatePulsedInputsFrame(QObject* owner, QObject* groupBox);
    virtual TTreeNode* AddAnalogueInputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode);
    virtual QObject* CreateAnalogueInputsFrame(QObject* owner, QObject* groupBox);
    virtual TTreeNode* AddAnalogueOutputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode);
    virtual QObject* CreateAnalogueOutputsFrame(QObject* owner, QObject* groupBox);
    virtual TTreeNode* AddDigitalInputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode);
    virtual QObject* CreateDigitalInputsFrame(QObject* owner, QObject* groupBox);
    virtual TTreeNode* AddDigitalOutputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode);
    virtual QObject* CreateDigitalOutputsFrame(QObject* owner, QObject* groupBox);
    virtual TTreeNode* AddInternalRegistersTreeNode(TProjectNavigator& tree, TTreeNode* parentNode);
    virtual QObject* CreateInternalRegistersFrame(QObject* owner, QObject* groupBox);
    // Not empty, every element a point of this list, all of one class.
    virtual bool AreAllSameKind(const TIOArray& points) const;

    // ---- overrides ----
    // A project file older than "1.6.0.160": every analogue point upgrades itself, and true.
    bool NeedsUpgrade() override;
    // 1501, 1503, 1504 or 1550 of the expansion-module list: 1550 to the list's views.
    void HandleNotification(const TViewNotification& record, TObject* except) override;
    // The points to their "IO" elements by caption, the names table to "UserIOsInfo".
    void AttachXML(TXMLBase* document, const TXmlNode& node) override;
    // The points, then (recursive) the names table, then the first synchronisation of the names.
    void LoadFromProject(bool recursive) override;
    void SaveToProject(bool recursive, bool markModified) override;
    // The object model's list reading, then the first synchronisation of the names.
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    // No other point has the name (default or current, any case), no module and no other register's
    // user name takes it.
    bool IsNameUnique(const QString& name, const TIO* point) override;

    // ---- register descriptions ----
    TIORegisterDescriptionArray GetAllRegisterDescriptions(bool includeModules, bool addUserRegisters);
    TIORegisterDescriptionArray GetRegisterDescriptionsOfType(TIOTypeBroad kind, bool includeModules,
                                                              bool addUserRegisters);
    TIORegisterDescriptionArray
    GetRegisterDescriptionsOfTypeInRanges(TIOTypeBroad kind, const TIOAddressRestrictionRangeArray& ranges,
                                          bool addUserRegisters, bool includeModules);
    TIORegisterDescriptionArray GetRegisterDescriptionsOfTypesInList(int list, const TIOTypeBroadArray& kinds,
                                                                     bool addUserRegisters,
                                                                     bool includeModules);
    // The kinds in order; an empty order gives every register with the user registers, sorted.
    TIORegisterDescriptionArray GetRegisterDescriptions(const TIOTypeBroadArray& kinds, bool includeModules,
                                                        bool addUserRegisters);
    // The same limited to the ranges; an empty order gives every kind.
    TIORegisterDescriptionArray GetRegisterDescriptionsInRanges(const TIOTypeBroadArray& kinds,
                                                                const TIOAddressRestrictionRangeArray& ranges,
                                                                bool includeModules, bool addUserRegisters);
    // Selector 0: the ranges of catalogue list 1, else of list 0; none when the list does not exist.
    TIOAddressRestrictionRangeArray GetUnitRanges(int selector) const;

    // ---- names ----
    TIO* FindIOByRegister(std::int32_t registerNumber) const;
    // The first point whose current name is the text exactly.
    TIO* FindIOByName(const QString& name) const;
    // The point's default name, else the catalogue's, else the owning module's full name; else empty.
    QString GetDefaultRegisterName(std::int32_t registerNumber);
    // The point's name, else the user name, else the catalogue's, else the module's full name; else empty.
    QString GetRegisterName(std::int32_t registerNumber);
    // Stores a unique trimmed name on the point and in the names table (1109); an empty text or the default
    // name exactly clears the name; a name that is not unique changes nothing.
    void SetRegisterName(std::int32_t registerNumber, const QString& text);
    // Clears the point's name and the table's entries of the register and its pair partner (1109).
    void ClearRegisterName(std::int32_t registerNumber);
    void ClearIOUserName(std::int32_t registerNumber);
    // A given point's register replaces the register.
    bool IsNameUnique(const QString& name, const TIO* point, std::int32_t registerNumber);
    // The register of the point (exact), the user name, the catalogue name (any case), else the modules'
    // answer; -1 without an expansion-module list.
    std::int32_t RegisterOfName(const QString& name);
    // Synchronises the names table the first time; its number of entries.
    int GetUserNameCount();
    // True without a names table, else the table's answer.
    bool CheckModuleNamePrefix(const QString& moduleName, std::int32_t moduleType);
    // Once in the list's life unless forced: the names table follows the points' names; whether it changed.
    bool SyncUserNames(bool force);

    // ---- other ----
    // The catalogue type's icon, else the owning module's, else 0.
    int GetRegisterIcon(std::int32_t registerNumber);
    bool IsInUnitRanges(std::int32_t registerNumber) const;
    bool FindUnitRange(std::int32_t registerNumber, const TIOAddressRestrictionRange*& range) const;
    // One use of each register of the block (kind 1).
    void AddRegisterUse(std::int32_t first, std::int32_t count);
    void RemoveRegisterUse(std::int32_t first, std::int32_t count);
    IUserIONames* GetUserNamesInterface() const;
    // The owning unit's expansion-module list, found once and watched; nil without a unit.
    TVTQDeviceDescriptionList* GetExpansionModules();
    // 1109 with the register as value.
    void NotifyRegisterNameChanged(std::int32_t registerNumber);
    void NotifyModulesChanged();

    // ---- the "IO" group of the module configuration file ----
    // Below the node: the names table and the five point tables AOt, AIn, DOt, DIn, POt, emptied and with
    // their attributes; with items each point class's rows in list order.
    TXmlNode WriteIOGroup(TXMLBase* document, const TXmlNode& node, bool writeItems,
                          const TXMLConfigFormat& format);
    // Every analogue output's fail-safe time becomes 120; then from the group below the node, when there is
    // one, the names table and, with items, each point class whose table has exactly one row per point;
    // then the first synchronisation of the names.
    void ReadIOGroup(TXMLBase* document, const TXmlNode& node, bool readItems,
                     const TXMLConfigFormat& format);

    // ---- state ----
    TIOsInfo* Catalogue() const { return FCatalogue.get(); }
    TAddressIntegerList& RegisterUses() const { return *FRegisterUses; }
    TUserIOsInfo* UserNames() const { return FUserNames; }
    bool UserNamesSynchronised() const { return FUserNamesSynchronised; }
    TIOArray Points() const;

protected:
    void CreateWithParent(TObject* parent) override;

private:
    void ApplyUserName(TIORegisterDescription& description) const;
    void ApplyUseCount(TIORegisterDescription& description) const;
    void ApplyNamesAndCounts(TIORegisterDescriptionArray& descriptions) const;
    // The registers of the names table not yet in the list, of the kinds and in the ranges, added; then all
    // sorted with the kind order.
    void AddUserRegistersAndSort(TIORegisterDescriptionArray& descriptions, const TIOTypeBroadArray& kinds,
                                 const TIOAddressRestrictionRangeArray* ranges);
    TIORegisterDescriptionArray CatalogueRegisters(const TIOTypeBroadArray& kinds,
                                                   const TIOAddressRestrictionRangeArray* ranges) const;

    std::unique_ptr<TIOsInfo> FCatalogue;
    std::unique_ptr<TAddressIntegerList> FRegisterUses;
    TUserIOsInfo* FUserNames = nullptr;
    TVTQDeviceDescriptionList* FExpansionModules = nullptr;
    bool FUserNamesSynchronised = false;
};

TIOs* AsIOs(TObject* object);

// The mapping lists of a unit and the container that holds them.
#pragma once

#include "Mapping2Object.h"

#include <array>
#include <memory>

class TIPAddressList;
class TProjectNavigator;
class TUnits;

// The numbers the unit's checks ask of its mappings.
struct TMappingCounts {
    int RS232 = 0;     // RTU mappings of the RS232 port
    int RS485 = 0;     // RTU mappings of the RS485 port
    int ModbusTCP = 0; // Modbus TCP client mappings
    int Disabled = 0;  // disabled mappings of the six mapping lists
    int LongNames = 0; // mappings whose name is longer than its limit
};

// A list of mappings of one class: the element named by its table name in the project file ("tr" per
// mapping) and, for the mesh lists, the table of that name in the module configuration file.
class TMappingList : public TObjectListBase {
    T_DECLARE_CLASS(TMappingList)
public:
    // ---- virtual operations added here, in slot order ----
    // Releases the register uses of the mapping at the index.
    virtual void BeforeDeleteAt(int index);
    virtual double GetMessagesPerMinute();
    virtual void AddRegisterUses();
    virtual void RemoveRegisterUses();

    // ---- overrides ----
    // Releases the uses first; the delete runs even when that raises.
    void DeleteAt(TObject* view, int index, bool markModified) override;
    // The row's cells of the item class in the format.
    int GetColumnCount(const TXMLConfigFormat& format) override;
    // The check of the list's callers (AddMapping does not check): EMappingsLimit with the maximum.
    void CheckNotFull() override;

    const QString& TableName() const { return FTableName; }
    // Nil outside 0..Count-1 or for an entry that is no mapping.
    TMapping2* Mapping(int index) const;
    int CountDisabled() const;
    // Names longer than 31 characters.
    int CountNamesTooLong() const;
    // A mapping without a destination reference.
    bool HasUnresolvedDestinations() const;
    // The destination addresses of the mesh mappings without a reference, each once.
    void CollectUnresolvedAddresses(TIPAddressList& addresses) const;
    // Each mapping against the devices, without notification; true once gone through.
    bool ResolveFromDeviceList(const TNetworkDeviceList& devices);
    void ResolveFromTranslation(const TIPAddressToNetworkDeviceTranslation& translation);

protected:
    // Name, table, item class; plain lists stay out of the module configuration file.
    void InitList(TObject* container, const QString& name, const QString& tableName,
                  const TClassRef& itemClass, bool inCfg);
    // A new item of the class, assigned, its uses counted and added with 1501 from the view; nil (the item
    // freed) when the list makes another class. A failed assignment leaves the list as it was.
    template <class T, class Assign> T* AddMappingWith(TObject* view, Assign&& assign);

private:
    // Adds the item; a failure releases the uses and takes the item and its element out again.
    void AddCounted(std::unique_ptr<TObjectBase> item, TMapping2* mapping, const TMappingRegisterUses& uses,
                    TObject* view);
    void WithdrawFailedAdd(TMapping2* mapping, const TMappingRegisterUses& uses, int elementsBefore);
    int ItemElementCount() const;

    QString FTableName;
};

// Block write, plain: "BlockWriteMappingsL", table "WriteMapping".
class TMappingsBlockWrite : public TMappingList {
    T_DECLARE_CLASS(TMappingsBlockWrite)
public:
    virtual TMappingBlockWrite* AddMapping(TObject* view, bool invert, bool enabled,
                                           TFieldIntegerID* destination, std::int32_t failReg,
                                           std::int32_t forceReg, std::int32_t count, std::int32_t regRemote,
                                           std::int32_t regLocal, const QString& name, std::int32_t cosDelay,
                                           bool cosResetsUpdateTimer, bool cosEnabled,
                                           std::int32_t updateOffset, std::int32_t updatePeriod, bool ack);

protected:
    void CreateWithParent(TObject* parent) override;
};

// Block read, plain: "BlockReadMappings", table "ReadMapping".
class TMappingsBlockRead : public TMappingList {
    T_DECLARE_CLASS(TMappingsBlockRead)
public:
    virtual TMappingBlockRead* AddMapping(TObject* view, bool invert, bool enabled,
                                          TFieldIntegerID* destination, std::int32_t failReg,
                                          std::int32_t forceReg, std::int32_t count, std::int32_t regRemote,
                                          std::int32_t regLocal, const QString& name,
                                          std::int32_t responseTimeout, std::int32_t updateOffset,
                                          std::int32_t updatePeriod);

protected:
    void CreateWithParent(TObject* parent) override;
};

// Gather/scatter, plain: "GatherScatterMappingsL", table "ScatterMapping".
class TMappingsGatherScatter : public TMappingList {
    T_DECLARE_CLASS(TMappingsGatherScatter)
public:
    virtual TMappingGatherScatter* AddMapping(TObject* view, bool invert, bool enabled,
                                              TFieldIntegerID* destination, std::int32_t failReg,
                                              std::int32_t forceReg, const TIORegs& pairs,
                                              const QString& name, std::int32_t cosDelay,
                                              bool cosResetsUpdateTimer, bool cosEnabled,
                                              std::int32_t updateOffset, std::int32_t updatePeriod, bool ack);

protected:
    void CreateWithParent(TObject* parent) override;
};

// Block write, mesh: "BlockWriteMappings", table "WriteMapping".
class TMappingsBlockWriteMesh : public TMappingList {
    T_DECLARE_CLASS(TMappingsBlockWriteMesh)
public:
    TMappingBlockWriteMesh* AddMapping(TObject* view, bool invert, bool enabled,
                                       const TIPDeviceDestination& destination, std::int32_t failReg,
                                       std::int32_t forceReg, std::int32_t count, std::int32_t regRemote,
                                       std::int32_t regLocal, const QString& name, std::int32_t cosDelay,
                                       bool cosResetsUpdateTimer, bool cosEnabled, std::int32_t updateOffset,
                                       std::int32_t updatePeriod, bool ack);

protected:
    void CreateWithParent(TObject* parent) override;
};

// Block read, mesh: "BlockReadMappings", table "ReadMapping".
class TMappingsBlockReadMesh : public TMappingList {
    T_DECLARE_CLASS(TMappingsBlockReadMesh)
public:
    virtual TMappingBlockReadMesh* AddMapping(TObject* view, bool invert, bool enabled,
                                              const TIPDeviceDestination& destination, std::int32_t failReg,
                                              std::int32_t forceReg, std::int32_t count,
                                              std::int32_t regRemote, std::int32_t regLocal,
                                              const QString& name, std::int32_t responseTimeout,
                                              std::int32_t updateOffset, std::int32_t updatePeriod);

protected:
    void CreateWithParent(TObject* parent) override;
};

// Gather/scatter, mesh: "GatherScatterMappings", table "ScatterMapping".
class TMappingsGatherScatterMesh : public TMappingList {
    T_DECLARE_CLASS(TMappingsGatherScatterMesh)
public:
    virtual TMappingGatherScatterMesh*
    AddMapping(TObject* view, bool invert, bool enabled, const TIPDeviceDestination& destination,
               std::int32_t failReg, std::int32_t forceReg, const TIORegs& pairs, const QString& name,
               std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled, std::int32_t updateOffset,
               std::int32_t updatePeriod, bool ack);

protected:
    void CreateWithParent(TObject* parent) override;
};

// The mapping lists of one unit, named "Mappings2": six references in a fixed order, of which the family's
// container creates three; every operation skips a list that does not exist. It sums their counts, keeps
// the unit's register uses in step, and resolves mesh destinations known only by an address.
class TMappings2 : public TObjectListBase {
    T_DECLARE_CLASS(TMappings2)
public:
    enum TListIndex {
        BlockWrite,
        BlockRead,
        GatherScatter,
        BlockWriteMesh,
        BlockReadMesh,
        GatherScatterMesh,
        ListCount
    };

    // The container of the unit.
    template <class T = TMappings2> static std::unique_ptr<T> Build(TObject* unit) {
        auto mappings = std::make_unique<T>();
        static_cast<TMappings2*>(mappings.get())->CreateForUnit(unit);
        return mappings;
    }
    TMappings2();
    // The lists leave the child list before they are freed.
    ~TMappings2() override;

    // ---- virtual operations added here, in slot order ----
    // The child "group" named "KAVROProtocol" or "KAVROMesh" of the parent; the find forms answer nil.
    virtual TXmlNode FindOrAddProtocolGroup(TXMLBase* document, const TXmlNode& parent);
    virtual TXmlNode FindOrAddMeshGroup(TXMLBase* document, const TXmlNode& parent);
    virtual TXmlNode FindProtocolGroup(TXMLBase* document, const TXmlNode& parent);
    virtual TXmlNode FindMeshGroup(TXMLBase* document, const TXmlNode& parent);
    // Resolve unreferenced mesh destinations against the unit's own interfaces or those of every unit of
    // the project; whether a mesh list was processed. With notify the document is marked modified.
    virtual bool ResolveFromUnitDevices(bool notify);
    virtual bool ResolveFromProjectDevices(bool notify);
    // After the unit's resolution: the unresolved destinations counted again.
    virtual void TranslateAfterResolve();
    // The destination check of the unit: the selection dialog over the unresolved addresses.
    virtual int CheckDestinations(TObject* view);
    // The mesh lists' register uses.
    virtual void AddRegisterUses();
    virtual void RemoveRegisterUses();
    virtual void AddNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode);
    // The unit's RTU and Modbus TCP mapping counts, the disabled and too-long ones of the six lists.
    virtual TMappingCounts GetCounts();

    // ---- overrides ----
    // Sums over the lists that exist.
    int Count() const override;
    int MaxCount() const override;
    void DoResetToDefaults(bool markModified, TObject* view) override;
    void DoResetCfgToDefaults(bool markModified, TObject* view) override;
    // The mesh lists when asked to recurse.
    void ClearModTags(bool recursive, bool markModified) override;
    void AddModTagRecursive(const QString& tag, bool recursive, bool markModified) override;
    void RegisterViewOnParts(TObject* view, bool flag) override;
    void UnregisterViewOnParts(TObject* view, bool flag) override;
    void PassNotificationToChildren(const TViewNotification& record, TObject* sender) override;
    // The lists below the container's element, each under its table name.
    void AttachXML(TXMLBase* document, const TXmlNode& node) override;
    void LoadFromProject(bool recursive) override;
    void SaveToProject(bool recursive, bool markModified) override;
    // The mesh lists, from the "KAVROMesh" group (not added); plain lists are never read.
    TXmlNode ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                         const TXMLConfigFormat& format) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    // The mesh lists' tables in the "KAVROMesh" group; nothing without mesh lists.
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;
    // 1181 and 1501 of the owning units list resolve and recount; 1550 goes to the views.
    void HandleNotification(const TViewNotification& record, TObject* except) override;
    // "Mappings" as the parent's first child with a TTreeViewUnitMappings item; only in a navigator.
    TTreeNode* AddTreeNode(QObject* owner, TObjectTree& tree, TTreeNode* parentNode) override;

    // ---- lists ----
    TMappingList* List(int index) const;
    TMappingsBlockWriteMesh* BlockWriteMeshList() const;
    TMappingsBlockReadMesh* BlockReadMeshList() const;
    TMappingsGatherScatterMesh* GatherScatterMeshList() const;
    int CountDisabled() const;
    int CountNamesTooLong() const;
    bool HasUnresolvedMeshDestinations() const;
    void AddMeshRegisterUses();
    void RemoveMeshRegisterUses();

    // ---- navigation ----
    TUnitBase* GetUnit() const;
    TUnits* GetOwnerUnits() const;

    // ---- unresolved destinations ----
    // The unresolved addresses that some unit's interface carries, counted; 1301 to the views. Nothing
    // without the unit or its units list.
    void CountUnresolvedDestinations();
    // The "Destination IP Device Selection" dialog over the unresolved addresses; its result, 1 when there
    // was nothing to choose, 2 without the unit or its units list.
    int ResolveDestinationsByDialog(TObject* view);
    bool HasUnresolvedCount() const { return FUnresolvedCount > 0; }
    int UnresolvedCount() const { return FUnresolvedCount; }

protected:
    virtual void CreateForUnit(TObject* unit);
    // Makes the list a child of the container in the slot.
    void SetList(int index, std::unique_ptr<TMappingList> list);

private:
    // The unresolved addresses with their candidate interfaces of every unit; false without the unit or
    // its units list.
    bool BuildDeviceTranslation(TIPAddressToNetworkDeviceTranslation& translation) const;
    bool ResolveFromDevices(const TNetworkDeviceList& devices, bool notify);
    void SetUnresolvedCount(int count);
    QList<TMappingList*> MeshLists() const;
    QList<TMappingList*> ExistingLists() const;

    std::array<std::unique_ptr<TMappingList>, ListCount> FLists;
    int FUnresolvedCount = 0;
};

TMappings2* AsMappings2(TObject* object);
TMappingList* AsMappingList(TObject* object);

// The mapping objects: a block write, block read or gather/scatter mapping, plain or mesh.
#pragma once

#include "Mapping2Common.h"
#include "objectmodel/BaseObject.h"

#include <array>
#include <cstdint>

class TFieldBoolean;
class TFieldIPAddressID;
class TFieldInteger;
class TFieldIntegerID;
class TFieldString;
class TIPAddressToNetworkDeviceTranslation;
class TMappings2;
class TNetworkDeviceList;
class TUnitBase;
class TUnits;

// A block of registers that a mapping marks as used in a unit.
struct TMappingRegisterUse {
    TUnitBase* Unit = nullptr;
    std::int32_t Register = 0;
    std::int32_t Count = 0;
};
using TMappingRegisterUses = QList<TMappingRegisterUse>;

// Counts (or releases) each block in its unit.
void AddMappingRegisterUses(const TMappingRegisterUses& uses);
void RemoveMappingRegisterUses(const TMappingRegisterUses& uses);

// The three fields of a contiguous block.
struct TMappingBlockFields {
    TFieldInteger* RegRemote = nullptr;
    TFieldInteger* RegLocal = nullptr;
    TFieldInteger* Count = nullptr;
};

// The block write and read mappings' contiguous block: its fields and their values.
class TMappingBlock {
public:
    std::int32_t GetRegRemote() const;
    void SetRegRemote(std::int32_t value);
    std::int32_t GetRegLocal() const;
    void SetRegLocal(std::int32_t value);
    std::int32_t GetCount() const;
    void SetCount(std::int32_t value);

protected:
    TMappingBlockFields FBlock;
};

// A kind writes unless it is a read kind (3, 6).
bool IsWritingMappingKind(int kind);
// "Write Block", "Read Block", "Gather/Scatter", "Write", "Read" ...; empty for an unknown kind.
QString MappingKindText(int kind);

// The unit element's attributes "Type", "name", "ID" and its child element "Note", found or created;
// false (nothing filled) without a unit element.
bool FindUnitElementNodes(TXMLBase* document, const TXmlNode& unitElement, TXmlNode& type, TXmlNode& name,
                          TXmlNode& id, TXmlNode& note);

// The base of every mapping: one row of its list's table in the module configuration file, one "tr" of
// its list's element in the project file. A mesh mapping names its destination by an IP address and,
// once resolved, by the destination unit's ID and interface; a plain one by a unit address.
class TMapping2 : public TObjectBase {
    T_DECLARE_CLASS(TMapping2)
public:
    static constexpr int MaxNameLength = 31;
    static constexpr std::uint32_t LocalHost = 0x7F000001;

    // ---- virtual operations added here, in slot order ----
    virtual bool IsMesh() const;
    virtual int GetKind() const;
    // Messages per minute; 0 here.
    virtual double GetMessagesPerMinute();
    // The registers this mapping writes, counted in their unit (mesh kinds only).
    virtual void AddRegisterUses();
    virtual void RemoveRegisterUses();
    // The first register for index 0, else -1; -1 here.
    virtual std::int32_t GetLocalRegister(int index);
    virtual std::int32_t GetRemoteRegister(int index);
    // 1024 for the block kinds, 32 for gather/scatter, -1 here.
    virtual int GetMaxRegisterCount() const;
    virtual int GetRegisterCount();
    // The blocks AddRegisterUses counts; none here and in the plain kinds, none without the unit.
    virtual TMappingRegisterUses CollectRegisterUses();

    // ---- accessors ----
    bool GetEnabled() const;
    void SetEnabled(bool value);
    QString GetName() const;
    void SetName(const QString& value);
    bool GetInvert() const;
    void SetInvert(bool value);
    std::int32_t GetUpdatePeriod() const;
    void SetUpdatePeriod(std::int32_t value);
    std::int32_t GetUpdateOffset() const;
    void SetUpdateOffset(std::int32_t value);
    std::int32_t GetFailReg() const;
    void SetFailReg(std::int32_t value);
    std::int32_t GetForceReg() const;
    void SetForceReg(std::int32_t value);
    // Of DestinationMesh for the mesh kinds, of Destination otherwise.
    QString GetDestinationReference() const;
    void SetDestinationReference(const QString& unitID);
    std::uint32_t GetDestinationIPAddress() const;
    void SetDestinationIPAddress(std::uint32_t address);
    QString GetDestinationIPDeviceID() const;
    void SetDestinationIPDeviceID(const QString& deviceID);
    std::int32_t GetDestinationAddress() const;
    void SetDestinationAddress(std::int32_t address);
    TFieldIPAddressID* DestinationMeshField() const { return FDestinationMesh; }
    TFieldIntegerID* DestinationField() const { return FDestination; }

    // ---- navigation ----
    // The container that owns the mapping's list; nil outside one.
    TMappings2* GetMappings() const;
    TUnitBase* GetUnit() const;
    TUnits* GetUnits() const;

    // ---- destination ----
    bool HasDestinationReference() const;
    // No reference and 127.0.0.1: the mapping addresses its own unit.
    bool IsLocalDestination() const;
    // The own unit for a local destination, else the unit whose ID is the reference; nil when none.
    TUnitBase* GetDestinationUnit() const;
    // The address of the referenced unit's interface DestinationIPDeviceID; raises the lookup failure.
    std::uint32_t LookupDestinationIPAddress(const QString& unitID) const;
    // Whether a change record concerns the destination: the referenced unit and its interface.
    bool IsDestinationDeviceChange(TFieldDynamic* field, const TViewNotification& record) const;
    // An unreferenced mesh destination whose address exactly one interface of the list carries takes
    // that interface and its unit; saved, committed without marking, marked with notify, uses counted.
    bool ResolveFromDeviceList(const TNetworkDeviceList& devices, bool notify);
    // The same with the interface chosen in the table for the address.
    bool ResolveFromTranslation(const TIPAddressToNetworkDeviceTranslation& translation, bool notify);

protected:
    void CreateWithParent(TObject* parent) override;
    // The columns in device order, then the fields that are no columns.
    void CreateFields() override;
    // Hooks of CreateFields, at their column places.
    // The editor form and the row classes of the kind, by name.
    void NameViewClasses();
    virtual void CreateAckField();
    virtual void CreateTimingFields();
    virtual void CreateRegisterFields();

    TFieldBoolean* AddBooleanField(const QString& name, bool defaultValue);
    TFieldInteger* AddIntegerField(const QString& name, const QString& tag, std::int32_t minimum,
                                   std::int32_t maximum, std::int32_t defaultValue);
    // RegLocal, RegRemote and Count, columns in that order.
    TMappingBlockFields AddBlockFields();
    // Rate of the base and mesh steps: 0 without a period above 0, else 60 / period, doubled for mesh.
    double BaseMessagesPerMinute() const;
    // The fields every kind assigns, the destinations, then Enabled and the commit.
    void AssignCommon(bool invert, std::int32_t failReg, std::int32_t forceReg, const QString& name,
                      std::int32_t updateOffset, std::int32_t updatePeriod);
    void AssignMeshDestination(const TIPDeviceDestination& destination);
    // The shown text becomes the reference, the value the address; nothing without a field.
    void AssignPlainDestination(TFieldIntegerID* destination);
    void FinishAssign(TObject* view, bool enabled);
    // Raise when the values are for the other variant.
    void RequireMesh() const;
    void RequirePlain() const;
    // Raises EMappingName for a name above the Name field's maximum length.
    void CheckName(const QString& name) const;

private:
    // Reference, interface and the commit of a resolved destination.
    void ApplyResolvedDestination(TObjectBase* unit, const QString& deviceID, bool notify);

    TFieldBoolean* FEnabled = nullptr;
    TFieldString* FName = nullptr;
    TFieldIPAddressID* FDestinationMesh = nullptr;
    TFieldString* FDestinationIPDeviceID = nullptr;
    TFieldIntegerID* FDestination = nullptr;
    TFieldBoolean* FInvert = nullptr;
    TFieldInteger* FUpdatePeriod = nullptr;
    TFieldInteger* FUpdateOffset = nullptr;
    TFieldInteger* FFailReg = nullptr;
    TFieldInteger* FForceReg = nullptr;
};

// The writing mappings: change-of-state settings and the acknowledgement.
class TMappingOut : public TMapping2 {
    T_DECLARE_CLASS(TMappingOut)
public:
    // The base rate, doubled once more for a mesh mapping with Ack.
    double GetMessagesPerMinute() override;

    std::int32_t GetCOSDelay() const;
    void SetCOSDelay(std::int32_t value);
    bool GetCOSEnabled() const;
    void SetCOSEnabled(bool value);
    bool GetCOSResetsUpdateTimer() const;
    void SetCOSResetsUpdateTimer(bool value);
    bool GetAck() const;
    void SetAck(bool value);

protected:
    void CreateAckField() override;
    void CreateTimingFields() override;
    void AssignOut(std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled, bool ack);

private:
    TFieldInteger* FCOSDelay = nullptr;
    TFieldBoolean* FCOSEnabled = nullptr;
    TFieldBoolean* FCOSResetsUpdateTimer = nullptr;
    TFieldBoolean* FAck = nullptr;
};

// The reading mappings: the response time-out.
class TMappingRequest : public TMapping2 {
    T_DECLARE_CLASS(TMappingRequest)
public:
    double GetMessagesPerMinute() override;

    std::int32_t GetResponseTimeout() const;
    void SetResponseTimeout(std::int32_t value);

protected:
    void CreateTimingFields() override;

private:
    TFieldInteger* FResponseTimeout = nullptr;
};

// A contiguous block of local registers written to the destination.
class TMappingBlockWrite : public TMappingOut, public TMappingBlock {
    T_DECLARE_CLASS(TMappingBlockWrite)
public:
    int GetKind() const override;
    std::int32_t GetLocalRegister(int index) override;
    std::int32_t GetRemoteRegister(int index) override;
    int GetMaxRegisterCount() const override;
    int GetRegisterCount() override;

    // ---- virtual operations added here, in slot order ----
    // The destination as a unit-address field (shown text and value).
    virtual void SetValues(TObject* view, bool invert, bool enabled, TFieldIntegerID* destination,
                           std::int32_t failReg, std::int32_t forceReg, std::int32_t count,
                           std::int32_t regRemote, std::int32_t regLocal, const QString& name,
                           std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
                           std::int32_t updateOffset, std::int32_t updatePeriod, bool ack);
    virtual void SetValuesMesh(TObject* view, bool invert, bool enabled,
                               const TIPDeviceDestination& destination, std::int32_t failReg,
                               std::int32_t forceReg, std::int32_t count, std::int32_t regRemote,
                               std::int32_t regLocal, const QString& name, std::int32_t cosDelay,
                               bool cosResetsUpdateTimer, bool cosEnabled, std::int32_t updateOffset,
                               std::int32_t updatePeriod, bool ack);
    virtual void CheckValues(TObject* view, bool invert, bool enabled, TFieldIntegerID* destination,
                             std::int32_t failReg, std::int32_t forceReg, std::int32_t count,
                             std::int32_t regRemote, std::int32_t regLocal, const QString& name,
                             std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
                             std::int32_t updateOffset, std::int32_t updatePeriod, bool ack);
    virtual void CheckValuesMesh(TObject* view, bool invert, bool enabled,
                                 const TIPDeviceDestination& destination, std::int32_t failReg,
                                 std::int32_t forceReg, std::int32_t count, std::int32_t regRemote,
                                 std::int32_t regLocal, const QString& name, std::int32_t cosDelay,
                                 bool cosResetsUpdateTimer, bool cosEnabled, std::int32_t updateOffset,
                                 std::int32_t updatePeriod, bool ack);

protected:
    void CreateRegisterFields() override;

private:
    void AssignValues(bool invert, std::int32_t failReg, std::int32_t forceReg, std::int32_t count,
                      std::int32_t regRemote, std::int32_t regLocal, const QString& name,
                      std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
                      std::int32_t updateOffset, std::int32_t updatePeriod, bool ack);
};

// A contiguous block read from the destination into local registers.
class TMappingBlockRead : public TMappingRequest, public TMappingBlock {
    T_DECLARE_CLASS(TMappingBlockRead)
public:
    int GetKind() const override;
    std::int32_t GetLocalRegister(int index) override;
    std::int32_t GetRemoteRegister(int index) override;
    int GetMaxRegisterCount() const override;
    int GetRegisterCount() override;

    // ---- virtual operations added here, in slot order ----
    virtual void SetValues(TObject* view, bool invert, bool enabled, TFieldIntegerID* destination,
                           std::int32_t failReg, std::int32_t forceReg, std::int32_t count,
                           std::int32_t regRemote, std::int32_t regLocal, const QString& name,
                           std::int32_t responseTimeout, std::int32_t updateOffset,
                           std::int32_t updatePeriod);
    virtual void SetValuesMesh(TObject* view, bool invert, bool enabled,
                               const TIPDeviceDestination& destination, std::int32_t failReg,
                               std::int32_t forceReg, std::int32_t count, std::int32_t regRemote,
                               std::int32_t regLocal, const QString& name, std::int32_t responseTimeout,
                               std::int32_t updateOffset, std::int32_t updatePeriod);
    virtual void CheckValues(TObject* view, bool invert, bool enabled, TFieldIntegerID* destination,
                             std::int32_t failReg, std::int32_t forceReg, std::int32_t count,
                             std::int32_t regRemote, std::int32_t regLocal, const QString& name,
                             std::int32_t responseTimeout, std::int32_t updateOffset,
                             std::int32_t updatePeriod);
    virtual void CheckValuesMesh(TObject* view, bool invert, bool enabled,
                                 const TIPDeviceDestination& destination, std::int32_t failReg,
                                 std::int32_t forceReg, std::int32_t count, std::int32_t regRemote,
                                 std::int32_t regLocal, const QString& name, std::int32_t responseTimeout,
                                 std::int32_t updateOffset, std::int32_t updatePeriod);

protected:
    void CreateRegisterFields() override;

private:
    void AssignValues(bool invert, std::int32_t failReg, std::int32_t forceReg, std::int32_t count,
                      std::int32_t regRemote, std::int32_t regLocal, const QString& name,
                      std::int32_t responseTimeout, std::int32_t updateOffset, std::int32_t updatePeriod);
};

// Up to 32 local registers written to 32 remote registers; the pairs in use come first, without gaps.
class TMappingGatherScatter : public TMappingOut {
    T_DECLARE_CLASS(TMappingGatherScatter)
public:
    static constexpr int PairCount = 32;

    int GetKind() const override;
    // The pair's register for index 0..31, else -1.
    std::int32_t GetLocalRegister(int index) override;
    std::int32_t GetRemoteRegister(int index) override;
    int GetMaxRegisterCount() const override;
    // The pairs before the first whose local register is below 1.
    int GetRegisterCount() override;
    // After the row: the first pair whose local register is not above 0 and every later pair empty.
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;

    // ---- virtual operations added here, in slot order ----
    virtual void SetValues(TObject* view, bool invert, bool enabled, TFieldIntegerID* destination,
                           std::int32_t failReg, std::int32_t forceReg, const TIORegs& pairs,
                           const QString& name, std::int32_t cosDelay, bool cosResetsUpdateTimer,
                           bool cosEnabled, std::int32_t updateOffset, std::int32_t updatePeriod, bool ack);
    virtual void SetValuesMesh(TObject* view, bool invert, bool enabled,
                               const TIPDeviceDestination& destination, std::int32_t failReg,
                               std::int32_t forceReg, const TIORegs& pairs, const QString& name,
                               std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
                               std::int32_t updateOffset, std::int32_t updatePeriod, bool ack);
    virtual void CheckValues(TObject* view, bool invert, bool enabled, TFieldIntegerID* destination,
                             std::int32_t failReg, std::int32_t forceReg, const TIORegs& pairs,
                             const QString& name, std::int32_t cosDelay, bool cosResetsUpdateTimer,
                             bool cosEnabled, std::int32_t updateOffset, std::int32_t updatePeriod, bool ack);
    virtual void CheckValuesMesh(TObject* view, bool invert, bool enabled,
                                 const TIPDeviceDestination& destination, std::int32_t failReg,
                                 std::int32_t forceReg, const TIORegs& pairs, const QString& name,
                                 std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
                                 std::int32_t updateOffset, std::int32_t updatePeriod, bool ack);

    // Pair i is 1..32; -1 for another number.
    std::int32_t GetLocalReg(int pair) const;
    void SetLocalReg(int pair, std::int32_t value);
    std::int32_t GetRemoteReg(int pair) const;
    void SetRemoteReg(int pair, std::int32_t value);
    // The pairs in use.
    TIORegs GetPairs() const;
    // Into pairs 1..n (at most 32); every later pair empty (local 0, remote -1).
    void SetPairs(const TIORegs& pairs);

protected:
    void CreateRegisterFields() override;

private:
    void AssignValues(bool invert, std::int32_t failReg, std::int32_t forceReg, const TIORegs& pairs,
                      const QString& name, std::int32_t cosDelay, bool cosResetsUpdateTimer, bool cosEnabled,
                      std::int32_t updateOffset, std::int32_t updatePeriod, bool ack);
    void ClearPairsFrom(int pair);

    std::array<TFieldInteger*, PairCount> FLocal{};
    std::array<TFieldInteger*, PairCount> FRemote{};
};

// The mesh variants.
class TMappingBlockWriteMesh : public TMappingBlockWrite {
    T_DECLARE_CLASS(TMappingBlockWriteMesh)
public:
    bool IsMesh() const override;
    int GetKind() const override;
    // The block RegRemote/Count on the destination unit.
    TMappingRegisterUses CollectRegisterUses() override;
};

class TMappingBlockReadMesh : public TMappingBlockRead {
    T_DECLARE_CLASS(TMappingBlockReadMesh)
public:
    bool IsMesh() const override;
    int GetKind() const override;
    // The block RegLocal/Count on the own unit.
    TMappingRegisterUses CollectRegisterUses() override;
};

class TMappingGatherScatterMesh : public TMappingGatherScatter {
    T_DECLARE_CLASS(TMappingGatherScatterMesh)
public:
    bool IsMesh() const override;
    int GetKind() const override;
    // Each remote register of the pairs in use (none below 0) on the destination unit.
    TMappingRegisterUses CollectRegisterUses() override;
};

TMapping2* AsMapping2(TObject* object);

// The VTQ serial expansion modules of a unit: one description per module and the unit's list of them.
#pragma once

#include "IOCommon.h"
#include "foundation/CommonTypesAndConstants.h"
#include "objectmodel/BaseObject.h"

#include <QString>

#include <cstdint>

class IUserIONames;
class TFieldInteger;
class TFieldString;
class TVTQDeviceDescriptionList;

// The module types 0 (none chosen) to 3.
constexpr std::int32_t VTQTypeCount = 4;
// The module type's text ("427T-11" for type 1); empty for type 0 and outside 0..3.
QString VTQDeviceTypeText(std::int32_t deviceType);
// The module type's expansion type code ("VTQ11" for type 1); empty for type 0 and outside 0..3.
QString VTQExpansionTypeCode(std::int32_t deviceType);

// Builds the register block tables of the module types 1 to 3 and their expanded forms, in module numbering;
// the start-up runs it once. Release frees them.
void BuildVTQRegisterTables();
void ReleaseVTQRegisterTables();

// The device ID of the module that owns a unit register: (register mod 10000 - 1) div 20 for the coil, input
// bit, input register and holding register groups when that lies in 1..255; 0 otherwise.
std::int32_t VTQDeviceIDOfRegister(std::int32_t unitRegister);

// One expansion module: its name, device ID and module type, kept in the project file only.
class TVTQDeviceDescription : public TObjectBase {
    T_DECLARE_CLASS(TVTQDeviceDescription)
public:
    QString GetName() const;
    std::int32_t GetDeviceID() const;
    std::int32_t GetDeviceType() const;
    QString GetDeviceTypeText() const;
    // Sets the three values, saves the description, marks the document modified and sends 1101 with the
    // description's index to its views but the sender and to the list.
    void SetValues(const QString& name, std::int32_t deviceID, std::int32_t deviceType, TObject* sender);
    // The list's answer without this description; true without a list.
    bool IsNameFree(const QString& name);
    bool IsDeviceIDFree(std::int32_t deviceID);

    // Unit register = module register + 20 x device ID.
    std::int32_t ToUnitRegister(std::int32_t moduleRegister) const;
    std::int32_t ToModuleRegister(std::int32_t unitRegister) const;

    // The blocks of the module's type; one I/O block per block, at its first unit register.
    TRegBlockDescriptionArray GetBlockDescriptions() const;
    TIOBlockRecords GetIOBlockRecords() const;

    // The module's registers in unit numbering: DefaultName the short name, Name the module name, "." and
    // the short name, unless the name source (nil: none) has a name for the unit register. The broad-type
    // forms keep the registers of the kinds (an empty set: all), the range forms those in a range.
    TIORegisterDescriptionArray GetRegisterDescriptions(IUserIONames* names) const;
    TIORegisterDescriptionArray GetRegisterDescriptionsOfBroadType(TIOTypeBroad kind,
                                                                   IUserIONames* names) const;
    TIORegisterDescriptionArray GetRegisterDescriptionsInRanges(const TIOAddressRestrictionRangeArray& ranges,
                                                                IUserIONames* names) const;
    TIORegisterDescriptionArray GetRegisterDescriptionsOfBroadTypeInRanges(
        TIOTypeBroad kind, const TIOAddressRestrictionRangeArray& ranges, IUserIONames* names) const;
    TIORegisterDescriptionArray GetRegisterDescriptionsOfBroadTypes(const TIOTypeBroadArray& kinds,
                                                                    IUserIONames* names) const;
    TIORegisterDescriptionArray
    GetRegisterDescriptionsOfBroadTypesInRanges(const TIOTypeBroadArray& kinds,
                                                const TIOAddressRestrictionRangeArray& ranges,
                                                IUserIONames* names) const;
    // The entry of the type's expanded table; a cleared description when none.
    TIORegisterDescription GetModuleRegisterDescription(std::int32_t moduleRegister) const;
    // 29 (not defined) when no block holds the register.
    std::uint8_t GetModuleRegisterType(std::int32_t moduleRegister) const;
    // The module register's entry with both names full and the unit register as Register.
    TIORegisterDescription GetRegisterDescription(std::int32_t unitRegister) const;
    // The module name, "." and the short name; empty for a register that is not the module's.
    QString GetRegisterFullName(std::int32_t unitRegister) const;
    // The unit register whose full name is the text (any case); -1 when none.
    std::int32_t UnitRegisterOfName(const QString& name) const;
    // A name with the module's prefix (any case) must name no register of the module but the unit
    // register itself, and that one only once; any other name is free.
    bool IsRegisterNameFree(const QString& name, std::int32_t unitRegister) const;
    std::int32_t RegisterImageIndex(std::int32_t unitRegister) const;

    // A new description of the same class in that list with the same name, ID and type.
    TVTQDeviceDescription* CloneInto(TVTQDeviceDescriptionList& list) const;

    TFieldString* NameField() const { return FName; }
    TFieldInteger* DeviceIDField() const { return FDeviceID; }
    TFieldInteger* DeviceTypeField() const { return FDeviceType; }

protected:
    void CreateWithParent(TObject* parent) override;
    void CreateFields() override;

private:
    // The module's registers of the kinds (all for an empty set), in range when ranges are given.
    TIORegisterDescriptionArray DeriveRegisters(const TIOTypeBroadArray& kinds,
                                                const TIOAddressRestrictionRangeArray* ranges,
                                                IUserIONames* names) const;
    QString FullName(const QString& shortName) const;

    TFieldString* FName = nullptr;
    TFieldInteger* FDeviceID = nullptr;
    TFieldInteger* FDeviceType = nullptr;
};

// A unit's expansion modules, at most 24, in the project element "VTQs" with one "tr" per module.
class TVTQDeviceDescriptionList : public TObjectListBase {
    T_DECLARE_CLASS(TVTQDeviceDescriptionList)
public:
    static constexpr int MaxModules = 24;

    // "EXP_IO_": the default name of a new module is the prefix and its device ID.
    static QString DefaultNamePrefix();

    // A new description with the values, attached as a new "tr" element, saved and appended (1501, 1100).
    TVTQDeviceDescription* AddDescription(const QString& name, std::int32_t deviceID, std::int32_t deviceType,
                                          TObject* sender);
    TVTQDeviceDescription* DescriptionAt(int index) const;
    // The first description with the ID; nil when none.
    TVTQDeviceDescription* DescriptionByID(std::int32_t deviceID) const;
    TIntegerArray DeviceIDs() const;
    // 1 for an empty list, else the smallest of 1..24 that no description uses; -1 when all are used.
    std::int32_t FreeDeviceID() const;
    // The ID that the unit register belongs to (VTQDeviceIDOfRegister), whether or not a module has it.
    static std::int32_t DeviceIDOfRegister(std::int32_t unitRegister);
    // The description whose module owns the unit register; nil when none.
    TVTQDeviceDescription* DescriptionOfRegister(std::int32_t unitRegister) const;
    // No description but the excepted one has the name (case-sensitive) or the ID.
    bool IsNameFree(const QString& name, const TObject* except) const;
    bool IsDeviceIDFree(std::int32_t deviceID, const TObject* except) const;

    // The owning module's description of the unit register; a cleared description when none.
    TIORegisterDescription GetRegisterDescription(std::int32_t unitRegister) const;
    // The first module's answer that is not -1.
    std::int32_t UnitRegisterOfName(const QString& name) const;
    // Every module agrees.
    bool IsRegisterNameFree(const QString& name, std::int32_t unitRegister) const;
    // The module register of that name (any case) in the type's expanded table; -1 when none.
    static std::int32_t ModuleRegisterOfTypeName(const QString& name, std::int32_t deviceType);
    // The modules' answers appended in list order.
    TIORegisterDescriptionArray GetRegisterDescriptions(IUserIONames* names) const;
    TIORegisterDescriptionArray GetRegisterDescriptionsOfBroadType(TIOTypeBroad kind,
                                                                   IUserIONames* names) const;
    TIORegisterDescriptionArray GetRegisterDescriptionsOfBroadTypeInRanges(
        TIOTypeBroad kind, const TIOAddressRestrictionRangeArray& ranges, IUserIONames* names) const;
    TIORegisterDescriptionArray GetRegisterDescriptionsOfBroadTypes(const TIOTypeBroadArray& kinds,
                                                                    IUserIONames* names) const;
    TIORegisterDescriptionArray
    GetRegisterDescriptionsOfBroadTypesInRanges(const TIOTypeBroadArray& kinds,
                                                const TIOAddressRestrictionRangeArray& ranges,
                                                IUserIONames* names) const;
    // The shared tables of a type; nil for type 0, another value, or before they are built.
    static const TRegBlockDescriptionArray* GetTypeBlockTable(std::int32_t deviceType);
    static const TIORegisterDescriptionArray* GetTypeRegisterTable(std::int32_t deviceType);
    // The type's blocks that lie wholly within module registers first..last, expanded for the device ID:
    // unit registers with the short names.
    static TIORegisterDescriptionArray GetTypeRegistersInSpan(std::int32_t deviceID, std::int32_t deviceType,
                                                              std::int32_t first, std::int32_t last);

    // Frees the other list's items with their elements, then appends a clone of each description to it,
    // each attached under a new "tr" element of the other list.
    void CopyTo(TVTQDeviceDescriptionList& other) const;

    // 1101 of an item: 1503 to the list's views, then 1550 to the parent.
    void HandleNotification(const TViewNotification& record, TObject* except) override;
    // Rewrites every "tr" element in list order, then the list itself.
    void SaveToProject(bool recursive, bool markModified) override;

protected:
    void CreateWithParent(TObject* parent) override;

private:
    // The query's answers of every description, appended in list order.
    template <class Query> TIORegisterDescriptionArray Collect(const Query& query) const;
};

TVTQDeviceDescription* AsVTQDeviceDescription(TObject* object);
TVTQDeviceDescriptionList* AsVTQDeviceDescriptionList(TObject* object);

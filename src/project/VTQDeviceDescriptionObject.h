// The VTQ serial expansion modules of a unit: one description per module and the unit's list of them.
#pragma once

#include "foundation/CommonTypesAndConstants.h"
#include "objectmodel/BaseObject.h"

#include <QString>

#include <cstdint>

class TFieldInteger;
class TFieldString;
class TVTQDeviceDescriptionList;

// The module types 0 (none chosen) to 3.
constexpr std::int32_t VTQTypeCount = 4;
// The module type's text ("427T-11" for type 1); empty for type 0 and outside 0..3.
QString VTQDeviceTypeText(std::int32_t deviceType);
// The module type's expansion type code ("VTQ11" for type 1); empty for type 0 and outside 0..3.
QString VTQExpansionTypeCode(std::int32_t deviceType);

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

    // A new description of the same class in that list with the same name, ID and type.
    TVTQDeviceDescription* CloneInto(TVTQDeviceDescriptionList& list) const;

    TFieldString* NameField() const { return FName; }
    TFieldInteger* DeviceIDField() const { return FDeviceID; }
    TFieldInteger* DeviceTypeField() const { return FDeviceType; }

protected:
    void CreateWithParent(TObject* parent) override;
    void CreateFields() override;

private:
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

    // Frees the other list's items with their elements, then appends a clone of each description to it,
    // each attached under a new "tr" element of the other list.
    void CopyTo(TVTQDeviceDescriptionList& other) const;

    // 1101 of an item: 1503 to the list's views, then 1550 to the parent.
    void HandleNotification(const TViewNotification& record, TObject* except) override;
    // Rewrites every "tr" element in list order, then the list itself.
    void SaveToProject(bool recursive, bool markModified) override;

protected:
    void CreateWithParent(TObject* parent) override;
};

TVTQDeviceDescription* AsVTQDeviceDescription(TObject* object);
TVTQDeviceDescriptionList* AsVTQDeviceDescriptionList(TObject* object);

// A unit's Modbus TCP object.
#pragma once

#include "objectmodel/BaseObject.h"

#include <cstdint>
#include <memory>

class TFieldBoolean;
class TFieldByte;
class TFieldInteger;
class TProjectNavigator;

// The unit's Modbus server and client settings, stored under "modbus" in the project file.
class TModbusTCP : public TObjectBase {
    T_DECLARE_CLASS(TModbusTCP)
public:
    template <class T> static std::unique_ptr<T> BuildForUnit(TObject* unit) {
        auto modbus = std::make_unique<T>();
        static_cast<TModbusTCP*>(modbus.get())->CreateForUnit(unit);
        return modbus;
    }

    // The node "Modbus".
    virtual TTreeNode* AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode);

    bool GetServerEnabled() const;
    std::uint8_t GetServerDeviceID() const;
    bool GetClientEnabled() const;
    std::int32_t GetScanRate() const;
    // Store, save the fields, mark the project modified and tell the views 1101 with the control.
    void SetServerEnabled(TObject* sender, bool value);
    void SetServerDeviceID(TObject* sender, std::uint8_t value);
    void SetClientEnabled(TObject* sender, bool value);
    void SetScanRate(TObject* sender, std::int32_t value);

protected:
    virtual void CreateForUnit(TObject* unit);
    // Server "Enabled" and "DeviceId", Client "Enabled" and "ScanRate", each in its group.
    void CreateFields() override;

private:
    void Commit(TObject* sender);

    TFieldBoolean* FServer = nullptr;
    TFieldByte* FServerDeviceID = nullptr;
    TFieldBoolean* FClient = nullptr;
    TFieldInteger* FScanRate = nullptr;
};

TModbusTCP* AsModbusTCP(TObject* object);

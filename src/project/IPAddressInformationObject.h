// A unit's list of network interfaces, TIPAddressInformation.
#pragma once

#include "objectmodel/BaseObject.h"

#include <cstdint>

class TNetworkDevice;

// The interfaces of a unit ("EthDevs"), held in its child list; it does not own them. It finds them by
// ID or by kind and number and turns an interface's address change (1120) into the unit's 1130.
class TIPAddressInformation : public TObjectBase {
    T_DECLARE_CLASS(TIPAddressInformation)
public:
    void AddDevice(TNetworkDevice* device);
    int GetDeviceCount() const;
    // Nil for a child that is no interface; raises EListError outside 0..count-1 (no range check here).
    TNetworkDevice* GetDevice(int index) const;
    // Nil outside 0..count-1.
    TNetworkDevice* GetDeviceChecked(int index) const;
    // The first interface whose caption is the ID (case-sensitive); nil when none.
    TNetworkDevice* FindDeviceByID(const QString& id) const;
    TNetworkDevice* FindDeviceByKind(std::uint8_t kind, std::int32_t number) const;
    // The address of the interface with the ID; raises ENetworkDestinationIPAddressNotFound without one.
    std::uint32_t GetDeviceAddress(const QString& id) const;
    int GetSelectedDeviceCount() const;
    // The parent when it is a unit, else nil.
    TObjectBase* GetOwnerUnit() const;

    // 1120 of an interface goes to the owning unit as 1130, with the list as sender and the interface as
    // the record's data; every other record is ignored.
    void HandleNotification(const TViewNotification& record, TObject* except) override;

protected:
    // Named "EthDevs", with an empty child list.
    void CreateWithParent(TObject* parent) override;
};

TIPAddressInformation* AsIPAddressInformation(TObject* object);

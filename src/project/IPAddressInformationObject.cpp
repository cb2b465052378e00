/*
 * Keeps a unit's network interfaces in the inherited child list and answers lookups on it by
 * caption or by kind and number. Searches walk the list in order through GetDevice, so the first
 * match wins and children of another class are passed over. An address change reported by an
 * interface is rewritten and handed up to the parent unit. The counts treat a missing child list
 * as empty.
 */
#include "IPAddressInformationObject.h"

#include "NetworkDeviceObject.h"
#include "UnitObject.h"

#include "foundation/Exceptions.h"
#include "objectmodel/ConfigObjects.h"

T_DEFINE_OBJECT_CLASS(TIPAddressInformation, TObjectBase)

void TIPAddressInformation::CreateWithParent(TObject* parent) {
    TObjectBase::CreateWithParent(parent);
    SetName(QStringLiteral("EthDevs"));
    EnsureChildObjects();
}

void TIPAddressInformation::AddDevice(TNetworkDevice* device) {
    EnsureChildObjects().Add(device);
}

int TIPAddressInformation::GetDeviceCount() const {
    return Children() ? Children()->Count() : 0;
}

TNetworkDevice* TIPAddressInformation::GetDevice(int index) const {
    // Without a child list the answer is nil for any index; the index only matters once the list
    // exists.
    return Children() ? AsNetworkDevice(Children()->Items(index)) : nullptr;
}

TNetworkDevice* TIPAddressInformation::GetDeviceChecked(int index) const {
    return index >= 0 && index < GetDeviceCount() ? GetDevice(index) : nullptr;
}

TNetworkDevice* TIPAddressInformation::FindDeviceByID(const QString& id) const {
    for (int i = 0; i < GetDeviceCount(); ++i)
        if (TNetworkDevice* device = GetDevice(i); device && device->GetCaption() == id)
            return device;
    return nullptr;
}

TNetworkDevice* TIPAddressInformation::FindDeviceByKind(std::uint8_t kind, std::int32_t number) const {
    for (int i = 0; i < GetDeviceCount(); ++i)
        if (TNetworkDevice* device = GetDevice(i);
            device && device->GetKind() == kind && device->GetIndex() == number)
            return device;
    return nullptr;
}

std::uint32_t TIPAddressInformation::GetDeviceAddress(const QString& id) const {
    const TNetworkDevice* device = FindDeviceByID(id);
    // An unknown ID raises instead of returning 0, so a returned 0 is the interface's own address.
    if (!device)
        throw ENetworkDestinationIPAddressNotFound::Create();
    return device->GetIPAddress();
}

int TIPAddressInformation::GetSelectedDeviceCount() const {
    return Children() ? Children()->CountSelected() : 0;
}

TObjectBase* TIPAddressInformation::GetOwnerUnit() const {
    return AsUnit(Parent());
}

void TIPAddressInformation::HandleNotification(const TViewNotification& record, TObject* except) {
    TObjectBase* unit = GetOwnerUnit();
    if (record.Kind != vnDeviceAddressChanged || !unit)
        return;
    // The incoming record is const, so a copy is changed; fields not set below reach the unit as
    // they came.
    TViewNotification changed = record;
    changed.Kind = vnUnitAddressChanged;
    changed.Data = record.Obj;
    changed.Obj = this;
    unit->HandleNotification(changed, except);
}

TIPAddressInformation* AsIPAddressInformation(TObject* object) {
    return dynamic_cast<TIPAddressInformation*>(object);
}

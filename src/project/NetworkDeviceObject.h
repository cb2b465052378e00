// A unit's network interfaces: the Ethernet interface TNetworkDevice and the radio interface
// TNetworkRadio, and the list of interfaces TNetworkDeviceList.
#pragma once

#include "foundation/ListBaseObject.h"
#include "objectmodel/BaseObject.h"

#include <cstdint>
#include <memory>

class TFieldBoolean;
class TFieldIPAddress;
class TFieldIPAddressMask;
class TFieldString;
class TIPAddressInformation;

// The interface kinds.
inline constexpr std::uint8_t NetworkDeviceEthernet = 0;
inline constexpr std::uint8_t NetworkDeviceRadio = 1;

// The Ethernet interface of a unit ("eth0"). Its fields are declared in code with their places in the
// group "networking" of the module configuration file and in the element the interface is attached to
// in the project file. Setters named Set...Value change a value without saving; the other setters are
// the editing setters: they save the interface, marking the project modified, and notify the views, but
// not the control that made the change.
class TNetworkDevice : public TObjectBase {
    T_DECLARE_CLASS(TNetworkDevice)
public:
    // The interface with the list as parent, named and captioned by its ID.
    template <class T = TNetworkDevice>
    static std::unique_ptr<T> BuildForList(TIPAddressInformation* list, const QString& id) {
        auto device = std::make_unique<T>();
        static_cast<TNetworkDevice*>(device.get())->CreateForList(list, id);
        return device;
    }
    TNetworkDevice();
    // Leaves the interface list it is still in.
    ~TNetworkDevice() override;

    std::uint8_t GetKind() const { return FKind; }
    void SetKind(std::uint8_t kind) { FKind = kind; }
    std::int32_t GetIndex() const { return FIndex; }
    void SetIndex(std::int32_t index) { FIndex = index; }
    TIPAddressInformation* GetInterfaceList() const;
    // The unit that owns the interface list, or nil.
    TObjectBase* GetUnit() const;

    // Getters; a field the interface does not have gives false, 0 or an empty text.
    std::uint32_t GetIPAddress() const;
    QString GetIPAddressStr() const;
    std::uint32_t GetIPNetworkMask() const;
    // The address and the mask, bitwise.
    std::uint32_t GetIPNetworkAddress() const;
    bool GetIPEnabled() const;
    bool GetDHCPServiceUse() const;
    // Raises ExceptionFieldIsNull while the gateway is empty.
    std::uint32_t GetGateWayIP() const;
    bool IsGatewayNull() const;
    QString GetHostName() const;
    void SetIPAddressValue(std::uint32_t address);
    void SetIPNetworkMaskValue(std::uint32_t mask);

    // Editing setters: 1101 to the interface's views.
    void SetDHCPServiceUse(TObject* control, bool value);
    void SetIPEnabled(TObject* control, bool value);
    void SetGateWayIP(TObject* control, std::uint32_t address);
    void ClearGateWayIP(TObject* control);
    void SetIPNetworkMask(TObject* control, std::uint32_t mask);
    // 1103 instead of 1101.
    void SetHostName(TObject* control, const QString& name);
    // 1101, then 1120 (address changed) to the parent.
    void SetIPAddress(TObject* control, std::uint32_t address);
    // 1101 to the interface's views and to those of both fields, then 1120 to the parent.
    void SetIPAddressAndMask(TObject* dialog, std::uint32_t address, std::uint32_t mask);

    // Whether the interface may take the address; an Ethernet interface takes any.
    virtual bool IsAddressAcceptable(std::uint32_t address);
    // The settings frame TFrame_ViewNetworkSettings; nil while the view layer builds none.
    QObject* CreateSettingsFrame(QObject* owner);
    // The settings frame is the interface's frame.
    QObject* CreateFrameView(QObject* owner) override { return CreateSettingsFrame(owner); }
    // A navigator node "Ethernet" with a TTreeViewUnitEthernet item; nothing in a tree that is no project
    // navigator.
    TTreeNode* AddTreeNode(QObject* navigator, TObjectTree& tree, TTreeNode* node) override;
    // Finds or creates the group "networking" below the node and writes the fields there.
    TXmlNode WriteCfgItems(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                           const TXMLConfigFormat& format);

    // Fields in creation order; "HostName" stays out of the field list.
    void CreateFields() override;
    // Places, defaults and the order of the field list.
    void DeclareCfgFields() override;
    // The field list alone; the interface's element may be shared with other interfaces.
    void LoadFromProject(bool recursive) override;
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;
    QString GetCaption() const override { return Name(); }

protected:
    // The constructor step: parent, name, fields, their places and the list-view data item class.
    virtual void CreateForList(TIPAddressInformation* list, const QString& id);

    TFieldBoolean* FIPEnabled = nullptr;
    TFieldBoolean* FDHCPServiceUse = nullptr;
    TFieldIPAddress* FGateWayIP = nullptr;
    TFieldIPAddress* FIPAddress = nullptr;
    TFieldIPAddressMask* FIPNetworkMask = nullptr;
    TFieldIPAddress* FIPNetworkAddress = nullptr;
    // Not in the field list: neither file holds it.
    std::unique_ptr<TFieldString> FHostName;

private:
    // Saves the interface, marking the project modified, and tells the views but the control.
    void CommitEdit(TObject* control, std::int32_t code);

    TObjectRef FInterfaceList;
    std::uint8_t FKind = NetworkDeviceEthernet;
    std::int32_t FIndex = 0;
};

// The radio interface of a unit ("IPRadio0"): three fields in the group "er0".
class TNetworkRadio : public TNetworkDevice {
    T_DECLARE_CLASS(TNetworkRadio)
public:
    // Any address outside a unit collection; else one that no interface of another unit has.
    bool IsAddressAcceptable(std::uint32_t address) override;
    void CreateFields() override;
    void DeclareCfgFields() override;

protected:
    void CreateForList(TIPAddressInformation* list, const QString& id) override;
};

// Interfaces collected from elsewhere; the list does not own them.
class TNetworkDeviceList : public TListFilterBase {
    T_DECLARE_CLASS(TNetworkDeviceList)
public:
    using TListFilterBase::TListFilterBase;
    // Nil for an entry that is no interface.
    TNetworkDevice* GetDevice(int index) const;
};

using TNetworkDeviceArray = QList<TNetworkDevice*>;

// The index of the first interface from start whose address is the address; -1 when none.
int FindDeviceByAddress(const TNetworkDeviceList& devices, int start, std::uint32_t address);

// Shows TForm_ViewNetworkUnitRadio ("Radio IP Configuration") over the interface modally; its modal
// result, 0 while the view layer builds no such dialog.
int ShowRadioIPDialog(TNetworkDevice* device, QObject* owner);

TNetworkDevice* AsNetworkDevice(TObject* object);
TNetworkRadio* AsNetworkRadio(TObject* object);
TNetworkDeviceList* AsNetworkDeviceList(TObject* object);

// The D8 unit classes.
#pragma once

#include "UnitObject.h"
#include "platform/DateTime.h"

#include <functional>

class TFieldBoolean;
class TFieldInteger;
class TFieldString;
class TInterfaceRouteTable;
class TModbusTCP;
class TNetworkDevice;
class TNetworkRadio;
class TSensitivityBlocks;
class TSerial;
class TThermoCoupleDevice;
class TUpdateFailures;

// The base of the D8 family.
class TUnitD8Class : public TUnit {
    T_DECLARE_CLASS(TUnitD8Class)
};

// Device type "D8B": a unit without parts and without a module configuration file.
class TUnitD8BroadcastGroup : public TUnitD8Class {
    T_DECLARE_CLASS(TUnitD8BroadcastGroup)
public:
    // A "TFrame_ViewUnit" for the group.
    QObject* CreateUnitFrame(QObject* parent, QObject* owner, TXMLReferenceObject* definition) override;

protected:
    void CreateForType(TObject* owner, const QString& typeText) override;
};

// What the modules of the family share: identification and configuration fields, serial ports, Modbus TCP
// object, interfaces, I/O list, expansion modules and the module configuration file around them.
class TUnitD8Base : public TUnitD8Class {
    T_DECLARE_CLASS(TUnitD8Base)
public:
    // The time written as the configuration version; the local time unless a test sets it.
    static inline std::function<TDateTime()> ConfigClock;

    TUnitD8Base();
    // The parts leave the child and interface lists before they are freed.
    ~TUnitD8Base() override;

    // ---- virtual operations added here ----
    // "ConfigType", "ConfigVerMajor" and "ConfigVerMinor" for the format; nothing here.
    virtual void SetConfigTypeForFormat(const TXMLConfigFormat& format);

    // ---- overrides ----
    void DoResetToDefaults(bool markModified, TObject* view) override;
    void DoResetCfgToDefaults(bool markModified, TObject* view) override;
    // The inherited binding, then the route table at "Networking/Routing".
    void AfterInitialise() override;
    void LoadFromProject(bool recursive) override;
    void SaveToProject(bool recursive, bool saveFile) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    TIOAddressRestrictionRangeArray GetModbusTCPFailRegisterRanges() override;
    TIOAddressRestrictionRangeArray GetForceMappingRanges() override;
    // The "Terminal Communications" window, made by its class name, connected, and shown only when that
    // left its result at OK; the window's modal result, 0 when no such window class is registered.
    int ShowTerminal(QObject* owner) override;
    // The "IO Diagnostics" run of the window class registered by that name; nothing without one.
    void ShowIODiagnostics(QObject* ownerView) override;
    void AttachProjectNode(TXMLBase* document, const TXmlNode& element) override;
    // A "group" named "D8Config"; a document with another root raises the wrong-file error.
    bool GetConfigRootNode(TXMLBase* document, TXmlNode& root) override;
    void WriteUnitConfigBody(TXMLBase* document, const TXmlNode& root, bool recursive,
                             const TXMLConfigFormat& format) override;

    // The kind text ("dot", "aot", "pot", "real_aot") and channel of an output register of the local
    // ranges; false for any other register.
    bool GetOutputChannel(std::int32_t registerNumber, QString& kind, std::int32_t& channel) const;

    // ---- parts ----
    TSerial* RS232() const { return FRS232.get(); }
    TSerial* RS485() const { return FRS485.get(); }
    TModbusTCP* ModbusTCP() const { return FModbusTCP.get(); }
    TNetworkDevice* Ethernet() const { return FEthernet.get(); }
    TNetworkRadio* Radio() const { return FRadio.get(); }
    TSensitivityBlocks* SensitivityBlocks() const { return FSensitivityBlocks.get(); }
    TUpdateFailures* UpdateFailures() const { return FUpdateFailures.get(); }
    TThermoCoupleDevice* ThermoCouple() const { return FThermoCouple.get(); }
    // The definitions' route table at "Networking/Routing"; nil when they give none.
    TInterfaceRouteTable* RouteTable() const { return FRouteTable; }
    QString ConfigType() const;
    std::int32_t ConfigVerMajor() const;
    std::int32_t ConfigVerMinor() const;

protected:
    // The base unit, then the family's fields, the expansion-module list and the thermocouple option.
    void CreateForType(TObject* owner, const QString& typeText) override;
    // The fields a class adds after "Unit Note", before the family's own; none here.
    virtual void CreateLeadingFields();
    void SetConfigTypeFields(const QString& type, std::int32_t major, std::int32_t minor);

    // Builds the family's parts below the unit around its mapping container and sets them.
    void CreateParts(std::unique_ptr<TMappings2> mappings);
    // The parts, set by CreateParts.
    void SetSerialPorts(std::unique_ptr<TSerial> rs232, std::unique_ptr<TSerial> rs485);
    void SetModbusTCP(std::unique_ptr<TModbusTCP> modbus);
    void SetTables(std::unique_ptr<TSensitivityBlocks> sensitivity,
                   std::unique_ptr<TUpdateFailures> failures);
    // The radio interface first, then "eth0".
    void SetInterfaces(std::unique_ptr<TNetworkRadio> radio, std::unique_ptr<TNetworkDevice> ethernet);
    // The project elements of the parts below the unit element: "networking", "serial"/"ttyS0" and
    // "ttyS1", "modbus", "IOs" with the thermocouple option below it, "UpdateFailures", the mapping
    // container's and the sensitivity blocks'.
    void AttachPartsToProject(TXMLBase* document, const TXmlNode& element);
    // The parts' project storage in the family's order.
    void LoadPartsFromProject();
    void SavePartsToProject();
    void AddPartNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode);

private:
    // A text of the group "identification", of class T.
    template <class T = TFieldString>
    TFieldString* AddIdentificationField(const QString& name, std::int32_t minimum,
                                         const QString& defaultText);
    TFieldInteger* AddConfigurationField(const QString& name, const QString& item);
    void PlaceInheritedFields();
    // The "val" of identification / DeviceName, found or created.
    TXmlNode ProvideDeviceNameValue(TXMLBase* document, const TXmlNode& root);
    void ReadDeviceName(const TXmlNode& root, const TXMLConfigFormat& format);
    // The parts in project load and save order; absent parts are left out.
    QList<TObjectBasic*> ProjectParts() const;
    // The parts in reset order; absent parts are left out.
    QList<TObjectBasic*> ResetParts() const;

    TFieldString* FUsername = nullptr;
    TFieldString* FPassword = nullptr;
    TFieldString* FConfigTypeField = nullptr;
    TFieldInteger* FConfigVerMajor = nullptr;
    TFieldInteger* FConfigVerMinor = nullptr;
    std::unique_ptr<TSerial> FRS232;
    std::unique_ptr<TSerial> FRS485;
    std::unique_ptr<TModbusTCP> FModbusTCP;
    std::unique_ptr<TNetworkDevice> FEthernet;
    std::unique_ptr<TNetworkRadio> FRadio;
    std::unique_ptr<TSensitivityBlocks> FSensitivityBlocks;
    std::unique_ptr<TUpdateFailures> FUpdateFailures;
    std::unique_ptr<TThermoCoupleDevice> FThermoCouple;
    TInterfaceRouteTable* FRouteTable = nullptr;
};

// The module class of the types "D8", "D8M" and "Z8UZ".
class TUnitD8M : public TUnitD8Base {
    T_DECLARE_CLASS(TUnitD8M)
public:
    // The definition "ConfigTypes/ConfigType[@ID="D8M"]" for every type; type key and name "Unit".
    void Initialise() override;
    // Joins the default radio network, then loads the definition's initial data.
    void InitNew() override;
    QString GetCommonINISection() const override;
    bool GetGatewayMode() override;
    void SetGatewayMode(bool value) override;
    TRangeGetter LocalRangeGetter() const override;
    TRangeGetter ModbusTCPWriteRangeGetter() const override;
    TRangeGetter ModbusTCPReadRangeGetter() const override;
    TRangeGetter SensitivityRangeGetter() const override;
    TRangeGetter FailSafeRangeGetter() const override;
    TRangeGetter WordRangeGetter() const override;
    // The unit name while "DeviceNameProg" holds, else empty.
    QString GetDeviceName() override;
    // A blank text keeps the name and stops programming it; another unit's name is refused before anything
    // changes.
    void SetUnitName(TObject* control, const QString& text) override;
    void AddMappingNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode) override;
    // A "TFrame_ViewUnitD8M" over the definition's unit frame view named by [D8] UnitFrameViewRef.
    QObject* CreateUnitFrame(QObject* parent, QObject* owner, TXMLReferenceObject* definition) override;
    void CreateChildObjects() override;
    // The interface "IPRadio0" is a radio whose selectors hold.
    bool IsRadioUnit() override;
    // "D8" up to format 258 or for another product than "Z8UZ", else "Z8UZ"; the version word's bytes.
    void SetConfigTypeForFormat(const TXMLConfigFormat& format) override;

    // The unit frame's gateway check box: a different value is set and committed with the control.
    void SetGatewayModeFromView(TObject* control, bool value);

protected:
    void CreateForType(TObject* owner, const QString& typeText) override;
    void CreateLeadingFields() override;

private:
    TFieldBoolean* FGatewayMode = nullptr;
};

// The older module class with the protocol group "KAVROProtocol"; reachable only by name.
class TUnitD8 : public TUnitD8Base {
    T_DECLARE_CLASS(TUnitD8)
public:
    void AddMappingNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode) override;
    // A "TFrame_ViewUnitD8" for the unit.
    QObject* CreateUnitFrame(QObject* parent, QObject* owner, TXMLReferenceObject* definition) override;
    void CreateChildObjects() override;

protected:
    void CreateForType(TObject* owner, const QString& typeText) override;
};

TUnitD8Class* AsUnitD8Class(TObject* object);
TUnitD8BroadcastGroup* AsUnitD8BroadcastGroup(TObject* object);
TUnitD8Base* AsUnitD8Base(TObject* object);
TUnitD8M* AsUnitD8M(TObject* object);
TUnitD8* AsUnitD8(TObject* object);

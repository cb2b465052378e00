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
class TModbusTCPMappings;

class TModbusTCP : public TObjectBase {
    T_DECLARE_CLASS(TModbusTCP)
public:
    TModbusTCP();
    // The lists leave the child list before they are freed.
    ~TModbusTCP() override;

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
    TModbusTCPMappings* ClientMappings() const { return FClientMappings.get(); }

protected:
    virtual void CreateForUnit(TObject* unit);
    // Server "Enabled" and "DeviceId", Client "Enabled" and "ScanRate", each in its group.
    void CreateFields() override;
    // The fields, and the lists below the object's element.
    void AttachXML(TXMLBase* document, const TXmlNode& node) override;
    // The fields, the client list; the unit-level "RTUMappings" table goes (the ports write those rows).
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;

private:
    void Commit(TObject* sender);

    TFieldBoolean* FServer = nullptr;
    TFieldByte* FServerDeviceID = nullptr;
    TFieldBoolean* FClient = nullptr;
    TFieldInteger* FScanRate = nullptr;
    std::unique_ptr<TModbusTCPMappings> FClientMappings;
};

TModbusTCP* AsModbusTCP(TObject* object);

// The values an edit or an add offers a Modbus mapping; Group is the register group the caller selected.
struct TModbusMappingValues {
    std::int32_t RegLocal = 10001;
    std::int32_t RegCommFail = 0;
    std::int32_t ResponseTimeout = 1000;
    std::int32_t ServerPort = 502;
    std::uint32_t ServerIP = 0;
    std::int32_t DeviceID = 1;
    std::int32_t RegRemote = 10001;
    std::int32_t Group = 1;
    bool IsRead = true;
    std::int32_t Count = 1;
};

// The fields every Modbus mapping has; one table row in the module configuration file.
class TModbusTCPMappingBase : public TObjectBase {
    T_DECLARE_CLASS(TModbusTCPMappingBase)
public:
    // ---- virtual operations added here, in slot order ----
    virtual std::int32_t GetResponseTimeout() const;
    virtual void SetResponseTimeout(std::int32_t value);
    // The classes of the edit dialog and the grid row; the D8 classes set their own.
    virtual void InitClassRefs();
    // Columns in device order: RegLocal, Count, FunctionCode, RegRemote, DeviceID, the address columns,
    // the response time-out, RegCommFail.
    void CreateFields() override;
    virtual void CreateResponseTimeoutField();

    // ---- overrides ----
    // A RegRemote below 10000 gets the group of its function code back.
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;

    // Checks the values; the function index for them, or raises with nothing assigned.
    static std::int32_t CheckValues(const TModbusMappingValues& values);
    // Checks, assigns, and in a list commits (save, mark, 1101, 1503 to the list).
    void SetValuesChecked(TObject* sender, const TModbusMappingValues& values);

    std::int32_t GetRegLocal() const;
    std::int32_t GetCount() const;
    std::int32_t GetFunctionCode() const;
    std::int32_t GetRegRemote() const;
    std::int32_t GetDeviceID() const;
    std::int32_t GetRegCommFail() const;
    TFieldInteger* FunctionCodeField() const { return FFunctionCode; }
    TFieldInteger* RegRemoteField() const { return FRegRemote; }
    TFieldInteger* DeviceIDField() const { return FDeviceID; }

protected:
    void CreateWithParent(TObject* parent) override;
    // The address columns between DeviceID and the response time-out; none here.
    virtual void CreateAddressFields();
    // Assigns the address values; nothing here.
    virtual void AssignAddress(const TModbusMappingValues& values);
    TFieldInteger* AddIntegerColumn(const QString& name, const QString& tag, std::int32_t minimum,
                                    std::int32_t maximum, std::int32_t defaultValue);
    TFieldInteger* ResponseTimeoutField() const { return FResponseTimeout; }
    void SetResponseTimeoutField(TFieldInteger* field) { FResponseTimeout = field; }

private:
    TFieldInteger* FRegLocal = nullptr;
    TFieldInteger* FCount = nullptr;
    TFieldInteger* FFunctionCode = nullptr;
    TFieldInteger* FRegRemote = nullptr;
    TFieldInteger* FDeviceID = nullptr;
    TFieldInteger* FResponseTimeout = nullptr;
    TFieldInteger* FRegCommFail = nullptr;
};

class TFieldIPAddress;

// A Modbus TCP client mapping: a remote server by IPv4 address and port.
class TModbusTCPMapping : public TModbusTCPMappingBase {
    T_DECLARE_CLASS(TModbusTCPMapping)
public:
    std::uint32_t GetServerIP() const;
    std::int32_t GetServerPort() const;
    // The address is 127.0.0.1 and the port 503 / 504: a legacy RTU master mapping of that port.
    bool IsLocalRS232Mapping() const;
    bool IsLocalRS485Mapping() const;

protected:
    void CreateAddressFields() override;
    void AssignAddress(const TModbusMappingValues& values) override;

private:
    TFieldIPAddress* FServerIP = nullptr;
    TFieldInteger* FServerPort = nullptr;
};

// A unit-level RTU master mapping with its serial port (0 RS232, 1 RS485).
class TModbusRTUMapping : public TModbusTCPMappingBase {
    T_DECLARE_CLASS(TModbusRTUMapping)
public:
    std::int32_t GetSerialPort() const;
    void SetSerialPort(std::int32_t port);

protected:
    void CreateAddressFields() override;

private:
    TFieldInteger* FSerialPort = nullptr;
};

// A per-port RTU master mapping: its port and time-out are the port's.
class TModbusRTUMapping2 : public TModbusTCPMappingBase {
    T_DECLARE_CLASS(TModbusRTUMapping2)
public:
    // 0: the port's time-out applies.
    std::int32_t GetResponseTimeout() const override;
    void SetResponseTimeout(std::int32_t value) override;
    void CreateResponseTimeoutField() override;
};

// The Modbus TCP client mappings of a unit: at most 100, rows of the table "Mappings" in group "Client".
class TModbusTCPMappings : public TObjectListBase {
    T_DECLARE_CLASS(TModbusTCPMappings)
public:
    // ---- virtual operations added here, in slot order ----
    // The item class; the D8 lists set theirs.
    virtual void InitClassRefs();
    // Project tag and device table with their parents.
    virtual void InitCfgPath();
    virtual int GetCfgColumnCount() const;

    // ---- overrides ----
    int GetColumnCount(const TXMLConfigFormat& format) override;
    // "Maximum of 100 mappings reached".
    void CheckNotFull() override;

    // A new mapping of the item class with the values checked and added; a refused one is freed and the
    // error passes on. Nil when the item class is no Modbus mapping.
    TModbusTCPMappingBase* AddMapping(TObject* sender, const TModbusMappingValues& values);

protected:
    void CreateWithParent(TObject* parent) override;
};

TModbusTCPMappings* AsModbusTCPMappings(TObject* object);

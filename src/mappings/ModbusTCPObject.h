// A unit's Modbus TCP object.
#pragma once

#include "objectmodel/BaseObject.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TFieldBoolean;
class TFieldByte;
class TFieldInteger;
class TProjectNavigator;

class TModbusTCPMappings;
class TModbusRTUMappings;

// The first module file format with the serial ports' own mapping tables.
constexpr std::int32_t FirstFormatWithPortTables = 259;

// The unit's Modbus server and client settings, stored under "modbus" in the project file.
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

    // ---- virtual operations added here, in slot order ----
    // The client list and the unit-level RTU list of the class references.
    virtual void CreateLists();
    // A scaling list; none here.
    virtual void CreateScalingList();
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
    TModbusRTUMappings* RTUMappings() const { return FRTUMappings.get(); }

protected:
    virtual void CreateForUnit(TObject* unit);
    // The list classes; a subclass sets its own before the object is built.
    void SetListClasses(const TClassRef* clientClass, const TClassRef* rtuClass);
    // Both lists first, then the fields.
    void DoResetToDefaults(bool markModified, TObject* view) override;
    void DoResetCfgToDefaults(bool markModified, TObject* view) override;
    // The fields, and each list by its own project version rule.
    void LoadFromProject(bool recursive) override;
    // The fields and the client list; the unit-level RTU list's element goes.
    void SaveToProject(bool recursive, bool markModified) override;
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

    const TClassRef* FClientMappingsClass = nullptr;
    const TClassRef* FRTUMappingsClass = nullptr;
    TFieldBoolean* FServer = nullptr;
    TFieldByte* FServerDeviceID = nullptr;
    TFieldBoolean* FClient = nullptr;
    TFieldInteger* FScanRate = nullptr;
    std::unique_ptr<TModbusTCPMappings> FClientMappings;
    std::unique_ptr<TModbusRTUMappings> FRTUMappings;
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
    // RegLocal, Count, FunctionCode, RegRemote, DeviceID, the response time-out and RegCommFail.
    void CopyValuesFrom(const TModbusTCPMappingBase& source);
    // A row of an older format: the first five columns, the given cells, RegCommFail.
    void WriteLegacyRow(TXMLBase* document, const TXmlNode& table, const QStringList& cells,
                        const TXMLConfigFormat& format);
    // The grid row class.
    const TClassRef* RowClass() const { return FRowClass; }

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
    // The grid's heading class by its name and its data row class, named so with "Data" appended.
    void SetRowClasses(const QString& headingClassName);

private:
    const TClassRef* FRowClass = nullptr;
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
    // The unit-level RTU class a legacy local mapping becomes.
    const TClassRef& RTUClass() const { return *FRTUClass; }
    void InitClassRefs() override;

protected:
    void SetRTUClass(const TClassRef& rtuClass) { FRTUClass = &rtuClass; }
    void CreateAddressFields() override;
    void AssignAddress(const TModbusMappingValues& values) override;

private:
    const TClassRef* FRTUClass = nullptr;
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
    void InitClassRefs() override;
    void CreateResponseTimeoutField() override;
};

// The Modbus TCP client mappings of a unit: at most 100, rows of the table "Mappings" in group "Client".
class TModbusTCPMappings : public TObjectListBase {
    T_DECLARE_CLASS(TModbusTCPMappings)
public:
    // ---- virtual operations added here, in slot order ----
    // The item class and the class of the items the grid shows; the D8 lists set theirs.
    virtual void InitClassRefs();
    // Project tag and device table with their parents.
    virtual void InitCfgPath();
    // The mapping grid in the group box, over the items of the grid's class; nil when no view builds it.
    virtual QObject* CreateMappingsFrame(QObject* groupBox);
    virtual int GetCfgColumnCount() const;
    // A new mapping of the item class with the values checked and added; a refused one is freed and the
    // error passes on. Nil when the item class is no TCP mapping.
    virtual TModbusTCPMapping* AddMapping(TObject* sender, const TModbusMappingValues& values);

    // ---- overrides ----
    int GetColumnCount(const TXMLConfigFormat& format) override;
    // "Maximum of 100 mappings reached".
    void CheckNotFull() override;
    // The table below the list's parent groups.
    TXmlNode FindCfgTableNode(TXMLBase* document, const TXmlNode& element) override;
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;

    // AddMapping with the values in their order of TModbusMappingValues.
    TModbusTCPMapping* AddMapping(TObject* sender, std::int32_t regLocal, std::int32_t regCommFail,
                                  std::int32_t responseTimeout, std::int32_t serverPort,
                                  std::uint32_t serverIP, std::int32_t deviceID, std::int32_t regRemote,
                                  std::int32_t group, bool isRead, std::int32_t count);
    using TObjectListBase::AddViaForm;
    // The add dialog, when the list is not full; the mapping it made after OK, else nil.
    TModbusTCPMappingBase* AddViaForm(QObject* owner);
    // Each local RS232 / RS485 mapping (127.0.0.1, port 503 / 504) moves, in order, to the unit-level
    // RTU list as a mapping of serial port 0 / 1; the others stay.
    void ConvertLegacySerialMappings(TModbusRTUMappings& target);
    TModbusTCPMappingBase* MappingAt(int index) const;

protected:
    void CreateWithParent(TObject* parent) override;
    // Checks that the list has room, makes an item of the item class, checks the values and adds it.
    TModbusTCPMappingBase* AddChecked(TObject* sender, const TModbusMappingValues& values);
    // Takes the item out without notification and drops its project element.
    void DiscardQuietly(int index);
    void SetFrameItemClass(const TClassRef& itemClass) { FFrameItemClass = &itemClass; }

private:
    const TClassRef* FFrameItemClass = nullptr;
};

class TModbusRTUMappings2;

// The unit-level RTU master mappings: the table "RTUMappings" in group "Client" of formats 257 and 258,
// and the project element of projects older than "1.7.0.170", which every save deletes.
class TModbusRTUMappings : public TModbusTCPMappings {
    T_DECLARE_CLASS(TModbusRTUMappings)
public:
    void InitClassRefs() override;
    void InitCfgPath() override;
    int GetCfgColumnCount() const override;
    // Finds the element; never makes one.
    void AttachChildXML(TXMLBase* document, const TXmlNode& parentNode) override;
    void LoadFromProject(bool recursive) override;
    TXmlNode ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                         const TXMLConfigFormat& format) override;

    // The largest response time-out of the mappings of serial port 0 / 1; 0 without any.
    std::int32_t GetMaxResponseTimeoutRS232() const;
    std::int32_t GetMaxResponseTimeoutRS485() const;
    // Moves the mappings of port 0 (RS232) or 1, in order, into the port's own list.
    void MoveToPortList(TModbusRTUMappings2& target, bool isRS232);
    // Deletes the project element; the list and its items keep no reference to it.
    void DeleteProjectElement();

private:
    std::int32_t MaxResponseTimeout(std::int32_t port) const;
};

// The RTU master mappings of one serial port: the port's table "RTUMappings" from format 259; in older
// formats the rows go to the unit-level tables. The port supplies its index and its response time-out.
class TModbusRTUMappings2 : public TModbusTCPMappings {
    T_DECLARE_CLASS(TModbusRTUMappings2)
public:
    using TIntegerCallback = std::function<std::int32_t()>;

    void InitClassRefs() override;
    void InitCfgPath() override;
    int GetCfgColumnCount() const override;
    void LoadFromProject(bool recursive) override;
    TXmlNode ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                         const TXMLConfigFormat& format) override;
    // Up to 256 the rows join the client table as 127.0.0.1 rows; 257 and 258 the unit-level RTU table.
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;

    // As AddMapping, without address and time-out.
    TModbusRTUMapping2* AddRTUMapping(TObject* sender, const TModbusMappingValues& values);
    TModbusRTUMapping2* AddRTUMapping(TObject* sender, std::int32_t regLocal, std::int32_t regCommFail,
                                      std::int32_t deviceID, std::int32_t regRemote, std::int32_t group,
                                      bool isRead, std::int32_t count);
    // 1 without a callback.
    std::int32_t GetPortIndex() const;
    // 1000 without a callback.
    std::int32_t GetPortResponseTimeout() const;
    void SetCallbacks(TIntegerCallback portIndex, TIntegerCallback responseTimeout);

private:
    void AppendLegacyRows(TXMLBase* document, const TXMLConfigFormat& format);

    TIntegerCallback FGetPortIndex;
    TIntegerCallback FGetResponseTimeout;
};

TModbusTCPMappings* AsModbusTCPMappings(TObject* object);
TModbusRTUMappings* AsModbusRTUMappings(TObject* object);
TModbusRTUMappings2* AsModbusRTUMappings2(TObject* object);

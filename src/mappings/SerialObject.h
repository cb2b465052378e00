// A unit's serial ports and the protocol settings of their operating modes.
#pragma once

#include "ModbusTCPObject.h"

#include <QString>

#include <cstdint>
#include <memory>

class TFieldInteger;
class TProjectNavigator;
class TSerialModbus;
class TSerialModbusProprietary;

// The operating modes of a port, in mode order.
const TStringArray& SerialOperatingModeNames();
// The data rates, index 0..12.
const TStringArray& SerialBaudRateNames();
// The data formats (data bits, parity, stop bits), index 0..17.
const TStringArray& SerialDataFormatNames();

// The Modbus timing settings a port's protocol uses; written as items of the port's "modbus" group.
class TSerialModbus : public TObjectBase {
    T_DECLARE_CLASS(TSerialModbus)
public:
    struct TRange {
        std::int32_t Minimum;
        std::int32_t Maximum;
        std::int32_t Default;
    };

    // ---- virtual operations added here, in slot order ----
    // Sets the value, saves, marks the project modified and tells the views 1101; nothing here.
    virtual void SetPortNumberNotify(TObject* sender, std::int32_t value);
    virtual void SetConnectionTimeoutNotify(TObject* sender, std::int32_t value);
    virtual TRange GetConnectionTimeoutRange() const;
    virtual TRange GetRequestPauseRange() const;
    virtual TRange GetResponseTimeoutRange() const;
    virtual TRange GetMaximumTriesRange() const;
    virtual TRange GetScanRateRange() const;
    // The settings frame of the protocol; none here.
    virtual QObject* CreateSettingsFrame(QObject* owner);

    std::int32_t GetConnectionTimeout() const;
    std::int32_t GetRequestPause() const;
    std::int32_t GetResponseTimeout() const;
    std::int32_t GetMaximumTries() const;
    std::int32_t GetScanRate() const;
    void SetScanRate(std::int32_t value);
    // The upgrade's raise: stores and saves the field, without notification.
    void SetResponseTimeout(std::int32_t value);
    // Raises the response time-out to the value, at most to the field's maximum, so that what is written
    // reads back as written.
    void RaiseResponseTimeout(std::int32_t value);
    void SetRequestPauseNotify(TObject* sender, std::int32_t value);
    void SetResponseTimeoutNotify(TObject* sender, std::int32_t value);
    void SetMaximumTriesNotify(TObject* sender, std::int32_t value);
    void SetScanRateNotify(TObject* sender, std::int32_t value);
    TFieldInteger* ScanRateField() const { return FScanRate; }
    TFieldInteger* ConnectionTimeoutField() const { return FConnectionTimeout; }

protected:
    // The object of the port, then its fields in device order.
    void CreateWithParent(TObject* port) override;
    // RqstPause, RespWait, ScanRate, MaxTry; the subclasses add theirs.
    void CreateFields() override;
    // A named integer item of the settings, stored under the same project tag.
    TFieldInteger* AddIntegerItem(const QString& name, const QString& item, const TRange& range);
    // The "ConnTimeout" item.
    void AddConnectionTimeout();
    // Stores, saves the fields, marks the project modified and tells the views 1101.
    void SetNotify(TFieldInteger* field, TObject* sender, std::int32_t value);

private:
    TFieldInteger* FConnectionTimeout = nullptr;
    TFieldInteger* FRequestPause = nullptr;
    TFieldInteger* FResponseTimeout = nullptr;
    TFieldInteger* FMaximumTries = nullptr;
    TFieldInteger* FScanRate = nullptr;
};

// Adds the port-number range of a protocol that listens on a TCP port.
class TSerialModbusTCPBase : public TSerialModbus {
    T_DECLARE_CLASS(TSerialModbusTCPBase)
public:
    using TPortRange = TRange;
    virtual TPortRange GetPortNumberRange() const;
    // Whether the port frame shows the port number; no here.
    virtual bool ShowsPortNumber();
};

// The Modbus RTU master settings of a port, with the TCP port of the unit's gateway to it.
class TSerialModbusTCP : public TSerialModbusTCPBase {
    T_DECLARE_CLASS(TSerialModbusTCP)
public:
    TPortRange GetPortNumberRange() const override;
    void SetPortNumberNotify(TObject* sender, std::int32_t value) override;
    void SetConnectionTimeoutNotify(TObject* sender, std::int32_t value) override;
    QObject* CreateSettingsFrame(QObject* owner) override;
    std::int32_t GetPortNumber() const;
    void SetPortNumber(std::int32_t value);
    TFieldInteger* PortNumberField() const { return FPortNumber; }

protected:
    void CreateFields() override;

private:
    TFieldInteger* FPortNumber = nullptr;
};

// The settings of the expansion I/O protocol of a port: how many modules it polls.
class TSerialModbusProprietary : public TSerialModbusTCPBase {
    T_DECLARE_CLASS(TSerialModbusProprietary)
public:
    // Fixed at 60 seconds.
    TRange GetConnectionTimeoutRange() const override;
    QObject* CreateSettingsFrame(QObject* owner) override;
    std::int32_t GetConnectionsPollMax() const;
    void SetConnectionsPollMaxNotify(TObject* sender, std::int32_t value);
    TFieldInteger* ConnectionsPollMaxField() const { return FConnectionsPollMax; }

protected:
    void CreateWithParent(TObject* port) override;
    // MaxUnitsToPoll, then "ConnTimeout", which the project file does not hold.
    void CreateFields() override;

private:
    TFieldInteger* FConnectionsPollMax = nullptr;
};

// A serial port of a unit: its four settings, the settings objects of its two protocol modes and its own
// RTU master mapping list.
class TSerial : public TObjectBase {
    T_DECLARE_CLASS(TSerial)
public:
    enum : std::int32_t { ModeNone = 0, ModeRTUMaster = 1, ModeExpansionIO = 2, ModeRTUSlave = 3 };

    TSerial();
    // The sub-objects leave the child list before they are freed.
    ~TSerial() override;

    template <class T> static std::unique_ptr<T> BuildForUnit(TObject* unit) {
        auto port = std::make_unique<T>();
        static_cast<TSerial*>(port.get())->CreateForUnit(unit);
        return port;
    }

    // ---- virtual operations added here, in slot order ----
    virtual const TStringArray& GetFlowControlTexts() const;
    // The settings class of the RTU master mode and the RTU list class; set by the family's ports.
    virtual void InitClassRefs();
    // The ranges and defaults of the four fields.
    virtual void SetFieldRanges();
    // The port's own RTU master mappings; none without a list class.
    virtual void CreateRTUMappings();
    // 0 RS232, 1 RS485.
    virtual int GetPortIndex() const;
    // The port's navigator node; nil in the base.
    virtual TTreeNode* AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode);
    // The settings objects and the RTU list.
    virtual void CreateSubObjects();
    virtual void FreeSubObjects();
    // The operating mode's default for the port kind.
    virtual std::int32_t DefaultOperatingMode() const;

    // ---- overrides ----
    // The fields; then, by the mode, that protocol's settings into the port's "modbus" group; then the list.
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    // The current mode's settings and the list lose their tags with the port's.
    void ClearModTags(bool recursive, bool markModified) override;
    // Without a tag on the mode, the current mode's settings' tags.
    TStringArray CollectModTags() override;
    // The fields to the port's element, the sub-objects below it.
    void AttachXML(TXMLBase* document, const TXmlNode& node) override;

    // 0 None, 1 Modbus RTU Master, 2 the expansion I/O protocol, 3 Modbus RTU Slave.
    std::int32_t GetOperatingMode() const;
    void SetOperatingMode(std::int32_t mode);
    std::int32_t GetBaudRate() const;
    std::int32_t GetDataFormat() const;
    std::int32_t GetFlowControl() const;
    // Store, save the port, mark the project modified and tell the views 1201, 1204, 1205 or 1203.
    void SetBaudRateNotify(TObject* sender, std::int32_t index);
    void SetDataFormatNotify(TObject* sender, std::int32_t index);
    void SetFlowControlNotify(TObject* sender, std::int32_t index);
    void SetOperatingModeNotify(TObject* sender, std::int32_t index);
    TFieldInteger* OperatingModeField() const { return FOperatingMode; }
    TFieldInteger* BaudRateField() const { return FBaudRate; }
    TFieldInteger* DataFormatField() const { return FDataFormat; }
    TFieldInteger* FlowControlField() const { return FFlowControl; }
    TSerialModbusTCPBase* RTUMasterSettings() const { return FRTUMaster.get(); }
    TSerialModbusProprietary* ExpansionIOSettings() const { return FExpansionIO.get(); }
    // The settings object of the current mode; nil in modes 0 and 3.
    TSerialModbus* CurrentModeSettings() const;
    TModbusRTUMappings2* RTUMappings() const { return FRTUMappings.get(); }
    TObject* OwnerUnit() const { return FOwnerUnit; }
    // The unit's Modbus TCP object, the port's gateway partner.
    TObjectBase* ModbusTCP() const { return FModbusTCP; }
    void SetModbusTCP(TObjectBase* modbus) { FModbusTCP = modbus; }

protected:
    virtual void CreateForUnit(TObject* unit);
    void CreateFields() override;
    void SetRTUMasterClass(const TClassRef* settingsClass) { FRTUMasterClass = settingsClass; }
    void SetRTUMappingsClass(const TClassRef* listClass) { FRTUMappingsClass = listClass; }
    // The list the port owns, told the port's index and RTU master time-out.
    void SetRTUMappings(std::unique_ptr<TModbusRTUMappings2> list);

private:
    TFieldInteger* AddIndexField(const QString& name, const QString& item);
    void SetIndexNotify(TFieldInteger* field, TObject* sender, std::int32_t index, std::int32_t code);

    const TClassRef* FRTUMasterClass = nullptr;
    const TClassRef* FRTUMappingsClass = nullptr;
    TObject* FOwnerUnit = nullptr;
    TObjectBase* FModbusTCP = nullptr;
    TFieldInteger* FOperatingMode = nullptr;
    TFieldInteger* FBaudRate = nullptr;
    TFieldInteger* FDataFormat = nullptr;
    TFieldInteger* FFlowControl = nullptr;
    std::unique_ptr<TSerialModbusTCPBase> FRTUMaster;
    std::unique_ptr<TModbusRTUMappings2> FRTUMappings;
    std::unique_ptr<TSerialModbusProprietary> FExpansionIO;
};

// Port index 0.
class TRS232 : public TSerial {
    T_DECLARE_CLASS(TRS232)
public:
    std::int32_t DefaultOperatingMode() const override { return ModeNone; }
    int GetPortIndex() const override { return 0; }
    // "None", "CTS/RTS".
    const TStringArray& GetFlowControlTexts() const override;
    QObject* CreateFrameView(QObject* owner) override;
    // The expansion I/O protocol polls one module by default.
    void CreateSubObjects() override;
    // "RS232".
    TTreeNode* AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode) override;
};

// Port index 1.
class TRS485 : public TSerial {
    T_DECLARE_CLASS(TRS485)
public:
    std::int32_t DefaultOperatingMode() const override { return ModeExpansionIO; }
    int GetPortIndex() const override { return 1; }
    // "None", "CTS/RTS", "XON/XOFF".
    const TStringArray& GetFlowControlTexts() const override;
    QObject* CreateFrameView(QObject* owner) override;
    // "RS485".
    TTreeNode* AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode) override;
};

TSerial* AsSerial(TObject* object);
TSerialModbus* AsSerialModbus(TObject* object);
TSerialModbusTCP* AsSerialModbusTCP(TObject* object);
TSerialModbusProprietary* AsSerialModbusProprietary(TObject* object);

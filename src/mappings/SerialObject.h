// A unit's serial ports and the protocol settings of their operating modes.
#pragma once

#include "objectmodel/BaseObject.h"

#include <QString>

#include <cstdint>
#include <memory>

class TFieldInteger;
class TProjectNavigator;
class TSerialModbus;

// The operating modes of a port, in mode order.
const TStringArray& SerialOperatingModeNames();

// The Modbus timing settings a port's protocol uses; written as items of the port's "modbus" group.
class TSerialModbus : public TObjectBase {
    T_DECLARE_CLASS(TSerialModbus)
public:
    std::int32_t GetScanRate() const;
    void SetScanRate(std::int32_t value);
    TFieldInteger* ScanRateField() const { return FScanRate; }

protected:
    // The object of the port, then its fields in device order.
    void CreateWithParent(TObject* port) override;
    void CreateFields() override;
    // A named integer item of the settings, stored under the same project tag.
    TFieldInteger* AddIntegerItem(const QString& name, const QString& item, std::int32_t minimum,
                                  std::int32_t maximum, std::int32_t defaultValue);

private:
    TFieldInteger* FScanRate = nullptr;
};

// Adds the port-number range of a protocol that listens on a TCP port.
class TSerialModbusTCPBase : public TSerialModbus {
    T_DECLARE_CLASS(TSerialModbusTCPBase)
public:
    struct TPortRange {
        std::int32_t Minimum;
        std::int32_t Maximum;
        std::int32_t Default;
    };
    virtual TPortRange GetPortNumberRange() const;
    // Whether the port frame shows the port number; no here.
    virtual bool ShowsPortNumber();
};

// The Modbus RTU master settings of a port, with the TCP port of the unit's gateway to it.
class TSerialModbusTCP : public TSerialModbusTCPBase {
    T_DECLARE_CLASS(TSerialModbusTCP)
public:
    TPortRange GetPortNumberRange() const override;
    std::int32_t GetPortNumber() const;
    void SetPortNumber(std::int32_t value);
    TFieldInteger* PortNumberField() const { return FPortNumber; }

protected:
    void CreateFields() override;

private:
    TFieldInteger* FPortNumber = nullptr;
};

// A serial port of a unit: its operating mode and the settings object of the RTU master mode.
class TSerial : public TObjectBase {
    T_DECLARE_CLASS(TSerial)
public:
    enum : std::int32_t { ModeNone = 0, ModeRTUMaster = 1, ModeExpansionIO = 2, ModeRTUSlave = 3 };

    TSerial();
    // The settings object leaves the child list before it is freed.
    ~TSerial() override;

    template <class T> static std::unique_ptr<T> BuildForUnit(TObject* unit) {
        auto port = std::make_unique<T>();
        static_cast<TSerial*>(port.get())->CreateForUnit(unit);
        return port;
    }

    // ---- virtual operations added here, in slot order ----
    // The settings class of the RTU master mode; set by the family's ports.
    virtual void InitClassRefs();
    // The operating mode's default for the port kind.
    virtual std::int32_t DefaultOperatingMode() const;
    // 0 RS232, 1 RS485.
    virtual int GetPortIndex() const;
    // The port's navigator node; nil in the base.
    virtual TTreeNode* AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode);

    // ---- overrides ----
    // The fields; then, by the mode, the RTU master settings into the port's "modbus" group.
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    // The fields to the port's element, the settings to its "modbus" element.
    void AttachXML(TXMLBase* document, const TXmlNode& node) override;

    // 0 None, 1 Modbus RTU Master, 2 the expansion I/O protocol, 3 Modbus RTU Slave.
    std::int32_t GetOperatingMode() const;
    void SetOperatingMode(std::int32_t mode);
    TFieldInteger* OperatingModeField() const { return FOperatingMode; }
    TSerialModbusTCPBase* RTUMasterSettings() const { return FRTUMaster.get(); }
    TObject* OwnerUnit() const { return FOwnerUnit; }
    // The unit's Modbus TCP object, the port's gateway partner.
    TObjectBase* ModbusTCP() const { return FModbusTCP; }
    void SetModbusTCP(TObjectBase* modbus) { FModbusTCP = modbus; }

protected:
    virtual void CreateForUnit(TObject* unit);
    void CreateFields() override;
    void SetRTUMasterClass(const TClassRef* settingsClass) { FRTUMasterClass = settingsClass; }

private:
    const TClassRef* FRTUMasterClass = nullptr;
    TObject* FOwnerUnit = nullptr;
    TObjectBase* FModbusTCP = nullptr;
    TFieldInteger* FOperatingMode = nullptr;
    std::unique_ptr<TSerialModbusTCPBase> FRTUMaster;
};

// Port index 0.
class TRS232 : public TSerial {
    T_DECLARE_CLASS(TRS232)
public:
    std::int32_t DefaultOperatingMode() const override { return ModeNone; }
    int GetPortIndex() const override { return 0; }
    // "RS232".
    TTreeNode* AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode) override;
};

// Port index 1.
class TRS485 : public TSerial {
    T_DECLARE_CLASS(TRS485)
public:
    std::int32_t DefaultOperatingMode() const override { return ModeExpansionIO; }
    int GetPortIndex() const override { return 1; }
    // "RS485".
    TTreeNode* AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode) override;
};

TSerial* AsSerial(TObject* object);
TSerialModbus* AsSerialModbus(TObject* object);
TSerialModbusTCP* AsSerialModbusTCP(TObject* object);

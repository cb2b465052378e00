// The Modbus TCP object of the D8 family and its mapping classes.
#pragma once

#include "ModbusTCPObject.h"

// Its module configuration element is the group "modbus" below the root; its lists are the D8 lists.
class TModbusTCPD8 : public TModbusTCP {
    T_DECLARE_CLASS(TModbusTCPD8)
public:
    // The Modbus settings frame through the view hooks.
    QObject* CreateFrameView(QObject* owner) override;

protected:
    void CreateForUnit(TObject* unit) override;
    // Up to format 256 the local 127.0.0.1 client mappings become unit-level RTU mappings.
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    // Likewise for a project older than "1.2.0.49".
    void LoadFromProject(bool recursive) override;
};

// A client mapping edited with the D8 dialog.
class TModbusTCPMappingD8 : public TModbusTCPMapping {
    T_DECLARE_CLASS(TModbusTCPMappingD8)
public:
    void InitClassRefs() override;
};

// A unit-level RTU mapping whose time-out column belongs to formats below 259 only.
class TModbusRTUMappingD8 : public TModbusRTUMapping {
    T_DECLARE_CLASS(TModbusRTUMappingD8)
public:
    void InitClassRefs() override;
    void CreateResponseTimeoutField() override;
};

class TModbusRTUMapping2D8 : public TModbusRTUMapping2 {
    T_DECLARE_CLASS(TModbusRTUMapping2D8)
public:
    void InitClassRefs() override;
};

// The D8 lists: D8 items, added through the D8 dialog.
class TModbusTCPMappingsD8 : public TModbusTCPMappings {
    T_DECLARE_CLASS(TModbusTCPMappingsD8)
public:
    void InitClassRefs() override;
};

class TModbusRTUMappingsD8 : public TModbusRTUMappings {
    T_DECLARE_CLASS(TModbusRTUMappingsD8)
public:
    void InitClassRefs() override;
};

class TModbusRTUMappings2D8 : public TModbusRTUMappings2 {
    T_DECLARE_CLASS(TModbusRTUMappings2D8)
public:
    void InitClassRefs() override;
};

TModbusTCPD8* AsModbusTCPD8(TObject* object);

// The D8 family's variants of the mapping container, the serial ports and their RTU master settings.
#pragma once

#include "mappings/Mappings2Object.h"
#include "mappings/SerialObject.h"

// The mapping container of the older class: the three plain lists, without a maximum set here; it has no
// element of its own in the module configuration file.
class TMappingsD8 : public TMappings2 {
    T_DECLARE_CLASS(TMappingsD8)
protected:
    void CreateForUnit(TObject* unit) override;
};

// The mapping container of the mesh class: the three mesh lists of 200 each, the group "KAVROMesh" below the
// root.
class TMappingsD8M : public TMappings2 {
    T_DECLARE_CLASS(TMappingsD8M)
protected:
    void CreateForUnit(TObject* unit) override;
};

// Writes the operating mode for the format: up to 256 the slave mode 3, which those modules lack, as 0.
void FilterSerialModeForFormat(TFieldDynamic* field, const QString& valueText, QString& out,
                               const TXMLConfigFormat& format);

// The RTU master settings of a D8 port: "port" in formats 257 and 258 (project files from "1.2.0.49"),
// "ScanRate" from format 259 (project files from "1.7.0.170").
class TSerialModbusTCPD8RSXXX : public TSerialModbusTCP {
    T_DECLARE_CLASS(TSerialModbusTCPD8RSXXX)
public:
    bool ShowsPortNumber() override;
    // False without a D8 unit above; true for the products "D8", "D8M" and none.
    bool IsD8FamilyProduct() const;

protected:
    void CreateFields() override;
};

// Port number 1..65535, default 503.
class TSerialModbusTCPD8RS232 : public TSerialModbusTCPD8RSXXX {
    T_DECLARE_CLASS(TSerialModbusTCPD8RS232)
public:
    TPortRange GetPortNumberRange() const override;
};

// Port number 1..65535, default 504.
class TSerialModbusTCPD8RS485 : public TSerialModbusTCPD8RSXXX {
    T_DECLARE_CLASS(TSerialModbusTCPD8RS485)
public:
    TPortRange GetPortNumberRange() const override;
};

// The RS232 port of a D8 unit: group "ttyS0" in "serial".
class TRS232D8 : public TRS232 {
    T_DECLARE_CLASS(TRS232D8)
public:
    void InitClassRefs() override;

protected:
    void CreateForUnit(TObject* unit) override;
    void CreateFields() override;
};

// The RS485 port of a D8 unit: group "ttyS1" in "serial".
class TRS485D8 : public TRS485 {
    T_DECLARE_CLASS(TRS485D8)
public:
    void InitClassRefs() override;

protected:
    void CreateForUnit(TObject* unit) override;
    void CreateFields() override;
};

TMappingsD8M* AsMappingsD8M(TObject* object);
TSerialModbusTCPD8RSXXX* AsSerialModbusTCPD8RSXXX(TObject* object);

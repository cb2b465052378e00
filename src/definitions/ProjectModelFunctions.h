// The project model's services that the definition engine calls, as a table the project layer fills.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class TFieldIPAddress;
class TObject;
class TObjectBase;
class TQueryViewBase;

// Each entry is filled at start-up by the layer that owns it (layers point down); calling an entry that
// is not filled raises "Internal Error - <entry> not available".
struct TProjectModelFunctionTable {
    // The object when it is a system radio network, else nil.
    std::function<TObjectBase*(TObject* object)> AsNetwork;
    // The object when it is a D8M unit, else nil.
    std::function<TObjectBase*(TObject* object)> AsUnitD8M;
    // A D8M unit whose radio interface exists and is enabled.
    std::function<bool(TObject* unit)> IsRadioUnit;
    // The unit's type text (the second column of the unit type table).
    std::function<QString(TObject* unit)> UnitType;
    // The first free address of the network of the two fields that no row of the executed query uses;
    // raises ENoFreeIPAddress when none is left.
    std::function<QString(TQueryViewBase* query, TFieldIPAddress* address, TFieldIPAddress* mask)>
        FindFreeIPAddress;
    // The same for a network given by value: the address text.
    std::function<QString(TQueryViewBase* query, std::uint32_t network, std::uint32_t mask)>
        FindFreeIPAddressInNetwork;
    // The project's default country code; empty when none.
    std::function<QString(TObject* project)> DefaultCountryCode;
    // The object's set-as-default action; not filled: nothing happens.
    std::function<void(TObjectBase* object)> SetAsDefaultAction;
};

// The program-wide table's checked calls.
class TProjectModelFunctions {
public:
    TProjectModelFunctionTable& Table() { return FTable; }
    void Reset() { FTable = {}; }

    TObjectBase* AsNetwork(TObject* object) const;
    TObjectBase* AsUnitD8M(TObject* unit) const;
    bool IsRadioUnit(TObject* unit) const;
    QString UnitType(TObject* unit) const;
    QString FindFreeIPAddress(TQueryViewBase* query, TFieldIPAddress* address, TFieldIPAddress* mask) const;
    QString FindFreeIPAddressInNetwork(TQueryViewBase* query, std::uint32_t network,
                                       std::uint32_t mask) const;
    QString DefaultCountryCode(TObject* project) const;
    void SetAsDefaultAction(TObjectBase* object) const;

private:
    TProjectModelFunctionTable FTable;
};

TProjectModelFunctions& ProjectModel();

// Automatic routing: the radio routes each unit of a project needs to reach the Ethernet networks behind
// the gateway units of its radio network.
#pragma once

#include "foundation/CommonTypesAndConstants.h"
#include "objectmodel/DataBaseCommon.h"
#include "platform/ClassRef.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TInterfaceRouteEntry;
class TInterfaceRouteTable;
class TObjectListBase;
class TProject;
class TUnitBase;
class TUnits;

// A list that frees each item when it leaves the list (and so on clearing).
class TListFreeBase : public TObject {
    T_DECLARE_CLASS(TListFreeBase)
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TObject* Item(int index) const { return FItems.at(index).get(); }
    void Add(std::unique_ptr<TObject> item) { FItems.push_back(std::move(item)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TObject>> FItems;
};

class TChangeListBase : public TListFreeBase {
    T_DECLARE_CLASS(TChangeListBase)
};

// One change, executed at most once.
class TBaseChangeData : public TObject {
    T_DECLARE_CLASS(TBaseChangeData)
public:
    bool Executed() const { return FExecuted; }

protected:
    void SetExecuted() { FExecuted = true; }

private:
    bool FExecuted = false;
};

// A change of one unit's route table; executes nothing and describes itself with an empty text.
class TRouteBaseData : public TBaseChangeData {
    T_DECLARE_CLASS(TRouteBaseData)
public:
    explicit TRouteBaseData(TInterfaceRouteTable* table = nullptr) : FRouteTable(table) {}
    virtual void Execute(TObject* ownerComponent);
    virtual void Describe(QString& text) const;
    TInterfaceRouteTable* RouteTable() const { return FRouteTable; }

private:
    TInterfaceRouteTable* FRouteTable;
};

// Adds a radio route to the network, with the route's eight values.
class TRouteAddData : public TRouteBaseData {
    T_DECLARE_CLASS(TRouteAddData)
public:
    TRouteAddData(TInterfaceRouteTable* table, std::uint32_t address, std::uint32_t mask);
    void Execute(TObject* ownerComponent) override;
    void Describe(QString& text) const override;
    std::uint32_t Mask() const { return FMask; }
    std::uint32_t Address() const { return FAddress; }
    const TFieldValueArray& Values() const { return FValues; }

private:
    std::uint32_t FMask;
    std::uint32_t FAddress;
    TFieldValueArray FValues;
};

// An action on an existing route entry.
class TRouteExisting : public TRouteBaseData {
    T_DECLARE_CLASS(TRouteExisting)
public:
    TRouteExisting(TInterfaceRouteTable* table, TInterfaceRouteEntry* entry)
        : TRouteBaseData(table), FEntry(entry) {}
    TInterfaceRouteEntry* Entry() const { return FEntry; }

private:
    TInterfaceRouteEntry* FEntry;
};

class TRouteDeleteData : public TRouteExisting {
    T_DECLARE_CLASS(TRouteDeleteData)
public:
    using TRouteExisting::TRouteExisting;
    void Execute(TObject* ownerComponent) override;
    void Describe(QString& text) const override;
};

// The route actions on one route table.
class TRouteList : public TChangeListBase {
    T_DECLARE_CLASS(TRouteList)
public:
    TInterfaceRouteTable* RouteTable() const { return FRouteTable; }
    void SetRouteTable(TInterfaceRouteTable* table) { FRouteTable = table; }
    TRouteBaseData* Action(int index) const;
    void AddRoute(std::uint32_t address, std::uint32_t mask);
    void DeleteRoute(TInterfaceRouteEntry* entry);

private:
    TInterfaceRouteTable* FRouteTable = nullptr;
};

class TRouteActionList : public TRouteList {
    T_DECLARE_CLASS(TRouteActionList)
};

// The route actions of one unit.
class TUnitRouteActionList : public TRouteActionList {
    T_DECLARE_CLASS(TUnitRouteActionList)
public:
    TUnitRouteActionList(TUnits* units, TUnitBase* unit, TObject* ownerComponent)
        : FUnits(units), FUnit(unit), FOwnerComponent(ownerComponent) {}
    TUnits* Units() const { return FUnits; }
    TUnitBase* Unit() const { return FUnit; }
    TObject* OwnerComponent() const { return FOwnerComponent; }
    // Clears the list, then the deletes and adds that give the unit its radio routes to the gateways.
    void Compute(const TNetworkAddressAndIDArray& gatewayNetworks);
    // "Unit :'name'" and one indented line per action; empty without actions.
    QString Describe() const;
    // Each action not yet executed, in order.
    void Apply();

private:
    TUnits* FUnits;
    TUnitBase* FUnit;
    TObject* FOwnerComponent;
};

// The route actions of every radio unit of a project, applied at most once.
class TUnitsRoutesActionList : public TListFreeBase {
    T_DECLARE_CLASS(TUnitsRoutesActionList)
public:
    TUnitsRoutesActionList(TObject* ownerComponent, TUnits* units)
        : FOwnerComponent(ownerComponent), FUnits(units) {}
    TUnitRouteActionList* UnitList(int index) const;
    void Compute(const TNetworkAddressAndIDArray& gatewayNetworks);
    // True when no unit list holds an action.
    bool IsEmpty() const;
    // The unit blocks joined with "\r\n".
    QString Describe() const;
    void Apply();
    bool Applied() const { return FApplied; }

private:
    TObject* FOwnerComponent;
    TUnits* FUnits;
    bool FApplied = false;
};

class TModuleAutoRoute : public TObject {
    T_DECLARE_CLASS(TModuleAutoRoute)
public:
    TModuleAutoRoute(TObject* ownerComponent, TObject* projectObject)
        : FProjectObject(projectObject), FOwnerComponent(ownerComponent) {}
    ~TModuleAutoRoute() override;

    virtual void Initialize() {}
    virtual void Release() { FActions.reset(); }
    virtual void Execute() {}

    TObject* ProjectObject() const { return FProjectObject; }
    TObject* OwnerComponent() const { return FOwnerComponent; }
    TUnitsRoutesActionList* Actions() const { return FActions.get(); }

protected:
    void SetActions(std::unique_ptr<TUnitsRoutesActionList> actions) { FActions = std::move(actions); }

private:
    TObject* FProjectObject;
    TObject* FOwnerComponent;
    std::unique_ptr<TUnitsRoutesActionList> FActions;
};

// The router of one project: warns without gateways, lists the changes and applies them once confirmed.
class TProjectAutoRouter : public TModuleAutoRoute {
    T_DECLARE_CLASS(TProjectAutoRouter)
public:
    static std::unique_ptr<TProjectAutoRouter> Create(TObject* ownerComponent, TObject* project);

    void Initialize() override;
    void Execute() override;

    TProject* Project() const { return FProject; }
    TObjectListBase* NetworkList() const { return FNetworkList; }
    const TNetworkAddressAndIDArray& GatewayNetworks() const { return FGatewayNetworks; }

    TProjectAutoRouter(TObject* ownerComponent, TObject* project);

private:
    // False when the user cancels the warning that no unit is a gateway.
    bool ConfirmWithoutGateways() const;

    TProject* FProject = nullptr;
    TObjectListBase* FNetworkList = nullptr;
    TNetworkAddressAndIDArray FGatewayNetworks;
};

TProjectAutoRouter* AsProjectAutoRouter(TObject* object);

// Snapshots of the PC's network tables: the table base and its five managers.
#pragma once

#include "foundation/ListBaseObject.h"
#include "platform/PcNetBackend.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// One row copy held by a table or filter list.
template <class Row> class TTableRow : public TObject {
public:
    explicit TTableRow(const Row& row) : Data(row) {}
    Row Data;
};

using TRouteRowItem = TTableRow<TMibIpForwardRow>;
using TIpAddrRowItem = TTableRow<TMibIpAddrRow>;

// Appends an owned copy of the row to the list.
template <class Row> void AppendRowCopy(TList& list, const Row& row) {
    auto item = std::make_unique<TTableRow<Row>>(row);
    list.Add(item.get());
    item.release();
}

// The row at the index of a list of row copies.
template <class Row> Row& RowOf(const TList& list, int index) {
    return static_cast<TTableRow<Row>*>(list.Items(index))->Data;
}

// A list of owned row copies in the order the platform gave them; with HostOrder set the address words
// are held in host order.
class TMgrTable : public TListBase {
    T_DECLARE_CLASS(TMgrTable)
public:
    explicit TMgrTable(IPcNetBackend& backend);

    bool HostOrder() const { return FHostOrder; }
    // Meant for the moment of creation: converts the rows held.
    void SetHostOrder(bool value);
    // Clears, then reads a fresh snapshot.
    virtual void Refresh() = 0;

protected:
    virtual void ConvertRow(int index);
    virtual void ConvertAll();
    IPcNetBackend& Backend() const { return FBackend; }
    // Replaces the rows by copies of these, converted when HostOrder is set.
    template <class Row> void Fill(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            AppendRowCopy(*this, row);
            if (FHostOrder)
                ConvertRow(Count() - 1);
        }
    }

private:
    IPcNetBackend& FBackend;
    bool FHostOrder = false;
};

class TRouteMgr : public TMgrTable {
    T_DECLARE_CLASS(TRouteMgr)
public:
    using TMgrTable::TMgrTable;
    void Refresh() override;
    const TMibIpForwardRow& GetRow(int index) const { return RowOf<TMibIpForwardRow>(*this, index); }
    // The row in the table's order; the snapshot is not changed.
    void AddRoute(const TMibIpForwardRow& row);
    void DeleteRoute(const TMibIpForwardRow& row);
    bool RouteExists(std::uint32_t destination, std::uint32_t mask, std::uint32_t nextHop) const;

protected:
    void ConvertRow(int index) override;

private:
    TMibIpForwardRow ToNetworkOrder(TMibIpForwardRow row) const;
};

class TInterfaceMgr : public TMgrTable {
    T_DECLARE_CLASS(TInterfaceMgr)
public:
    using TMgrTable::TMgrTable;
    void Refresh() override;
    const TMibIfRow& GetRow(int index) const { return RowOf<TMibIfRow>(*this, index); }
    int IndexOfInterface(std::uint32_t interfaceIndex) const;
    // Raises Exception when the interface is not in the snapshot.
    QString GetInterfaceDescription(std::uint32_t interfaceIndex) const;

protected:
    void ConvertAll() override {}
};

class TAdapterMgr : public TMgrTable {
    T_DECLARE_CLASS(TAdapterMgr)
public:
    using TMgrTable::TMgrTable;
    void Refresh() override;
    const TIpAdapterInfo& GetRow(int index) const { return RowOf<TIpAdapterInfo>(*this, index); }

protected:
    void ConvertAll() override {}
};

class TIPAddrMgr : public TMgrTable {
    T_DECLARE_CLASS(TIPAddrMgr)
public:
    using TMgrTable::TMgrTable;
    void Refresh() override;
    const TMibIpAddrRow& GetRow(int index) const { return RowOf<TMibIpAddrRow>(*this, index); }

protected:
    void ConvertRow(int index) override;
};

class TIPNetMgr : public TMgrTable {
    T_DECLARE_CLASS(TIPNetMgr)
public:
    using TMgrTable::TMgrTable;
    void Refresh() override;
    const TMibIpNetRow& GetRow(int index) const { return RowOf<TMibIpNetRow>(*this, index); }

protected:
    void ConvertRow(int index) override;
};

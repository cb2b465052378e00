// Destination rows: the units, interfaces, "This Unit", "Address" and "IP Address" entries that mapping
// editors and the destination table list.
#pragma once

#include "project/UnitViewInterfaces.h"
#include "views/ListViewItemObject.h"

#include <cstdint>

class TNetworkDevice;
class TUnitBase;

// The cell codes of destination rows.
enum TDestinationCell : std::int32_t {
    dcNameTypeAddress = 1, // name  (type - address)
    dcNameType = 2,        // name - type
    dcName = 3,
    dcIPAddress = 4,
    dcSubnetMask = 5,
    dcNetworkAddress = 6,
    dcDeviceType = 7,
    dcAddress = 8,
    dcRadioIP = 9,
    dcRadioMask = 10,
    dcRadioNetwork = 11,
    dcEth0 = 12,
    dcEth0Mask = 13,
    dcEth0Network = 14
};

// The base of every destination row, and as it stands the heading row of the destination table (cells
// 3, 7, 4, 6, 5 and 1). Its kind is set by its creator.
class TListViewDestination : public TListViewItem, public IDestinationRow {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewDestination)
public:
    // "Address", "Radio", "Ethernet" for the kinds 4, 5 and 6; empty for the others.
    static QString DeviceTypeText(int kind);

    int DestinationKind() const override { return FKind; }
    void SetDestinationKind(int kind) override { FKind = kind; }
    TObject* DestinationUnit() const override;
    QString DestinationUnitID() const override;
    QString DestinationDeviceID() const override { return {}; }
    // The text of cell 1.
    QString DestinationText() const override;

    void BuildFieldIDs() override;
    QString GetColumnTitle(int fieldId, int column) override;

    // The cell's text; every row class answers its own.
    virtual QString CellText(int code) const { return {}; }
    QString GetCellText(int gridRow, int fieldId) override { return CellText(fieldId); }

protected:
    // A data row of the kind.
    void InitDataRow(int kind);

private:
    int FKind = 0;
};

// Enter a unit address: kind 1, "Address".
class TListViewAddressEnter : public TListViewDestination {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewAddressEnter)
public:
    void InitItem() override;
    QString CellText(int code) const override;
};

// Enter an IP address: kind 2, "IP Address".
class TListViewIPAddressEnter : public TListViewDestination {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewIPAddressEnter)
public:
    void InitItem() override;
    QString CellText(int code) const override;
};

// The unit itself: kind 3, "This Unit (" + name + ")".
class TListViewLocalHost : public TListViewDestination {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewLocalHost)
public:
    void InitItem() override;
    QString CellText(int code) const override;
};

// A unit; its kind comes from its creator.
class TListViewUnit : public TListViewDestination {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewUnit)
public:
    void InitItem() override;
    QString CellText(int code) const override;
};

// A unit's network interface: kind 6 Ethernet, 5 radio, else 0.
class TListViewNetworkDevice : public TListViewDestination {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewNetworkDevice)
public:
    void InitItem() override;
    TObject* DestinationUnit() const override;
    QString DestinationDeviceID() const override;
    QString CellText(int code) const override;
    // By cell code: 3 names, 4 addresses, 5 masks, 6 networks, 7 kinds, 8 system addresses; 0 when either
    // row lacks its unit or interface.
    int CompareColumn(TListViewItem* other, int fieldId) override;

    TNetworkDevice* Device() const;
    TUnitBase* Unit() const;
    // The interface's address; the program's default address without one.
    std::uint32_t AddressValue() const;
    // The interface's caption, and its unit's.
    QString Name() const;
    QString GroupName() const;

private:
    int SelectedDeviceCount() const;
};

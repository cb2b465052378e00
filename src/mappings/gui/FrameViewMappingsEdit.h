// A unit's mappings table: its frame and the mapping row items.
#pragma once

#include "views/FrameViewTableManager.h"
#include "views/ListViewItemObject.h"

#include <QPointer>

class QPushButton;
class TMapping2;
class TMappings2;
class TUnitBase;
class TUnits;

// The heading row of the mappings table, with all the cell logic. Columns by field id: 0 "#", 1 "Type",
// 2 "Enabled", 3 "Name", 4 "Destination", 15 "First Local Reg", 16 "First Remote Reg", 17 "Reg Count",
// 6 "Inv", 7 "Update Time", 8 "Update Offset", 13 "Force Reg", 14 "Fail Reg".
class TListViewMapping : public TListViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewMapping)
public:
    void BuildFieldIDs() override;
    QString GetColumnTitle(int fieldId, int column) override;
    QString GetCellText(int gridRow, int fieldId) override;
    void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, TGridDrawState state,
                      const QRect& rect, int column, int fieldId) override;
    // 0 with a heading; column 0 by list position; else the texts.
    int CompareColumn(TListViewItem* other, int fieldId) override;

    TMapping2* Mapping() const;
    // The mapping's unit, cached on first use.
    TUnitBase* Unit();

private:
    TUnitBase* FUnit = nullptr;
    bool FUnitLooked = false;
};

class TListViewMappingBlockWrite : public TListViewMapping {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewMappingBlockWrite)
};

class TListViewMappingBlockRead : public TListViewMapping {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewMappingBlockRead)
};

class TListViewMappingGatherScatter : public TListViewMapping {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewMappingGatherScatter)
};

class TListViewMappingBlockWriteData : public TListViewMappingBlockWrite {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewMappingBlockWriteData)
public:
    void InitItem() override { SetHeading(false); }
};

class TListViewMappingBlockReadData : public TListViewMappingBlockRead {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewMappingBlockReadData)
public:
    void InitItem() override { SetHeading(false); }
};

class TListViewMappingGatherScatterData : public TListViewMappingGatherScatter {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewMappingGatherScatterData)
public:
    void InitItem() override { SetHeading(false); }
};

// The destination text of a mapping's row.
QString MappingDestinationText(TMapping2* mapping);
// Seconds above 0 as "hh:mm:ss", else "Disabled".
QString MappingTimeText(int seconds);

// The table of a unit's mappings (the six lists in order); Add and Edit open the "Mapping" dialog. Beside
// the buttons: "Resolve Destination IP Addresses" while destinations are unresolved, and the editors of the
// unit's radio transmission settings.
class TFrame_ViewMappingsEdit : public TFrame_ViewTableManager {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewMappingsEdit)
public:
    TFrame_ViewMappingsEdit();

    TMappings2* Container() const { return FContainer; }
    QPushButton* BitBtn_GuessDestinationUnits = nullptr;

    void ObjectAssigned() override;
    void AfterConstruction() override;
    void RegisterViewedObject() override;
    void UnregisterViewedObjects() override;
    void BuildRows() override;
    void Add() override;
    void Edit() override;
    void HandleListNotification(const TViewNotification& record, TFrame_DrawGrid* grid) override;
    void ViewNotify(const TViewNotification& record) override;

    void BitBtn_GuessDestinationUnitsClick();
    // The radio settings' editor frames, freed and made again.
    void BuildRadioEditors();
    const QList<QPointer<QWidget>>& RadioEditors() const { return FRadioEditors; }

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void PlaceResolveButton();
    void Recount();
    void ShowResolveButton();
    void FreeRadioEditors();
    bool IsContainerList(TObject* object) const;
    bool IsInsideUnits(TObject* object) const;

    TMappings2* FContainer = nullptr;
    TUnits* FUnits = nullptr;
    TUnitBase* FUnit = nullptr;
    QList<QPointer<QWidget>> FRadioEditors;
};

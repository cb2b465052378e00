// The table of a unit's user register names: its frame, grid item and result rows.
#pragma once

#include "definitions/ConfigObjectTableView.h"
#include "project/IOCommon.h"
#include "views/FrameViewTableManager.h"
#include "views/GridViewItemObject.h"

class TUnitBase;
class TUserIOInfo;
class TUserIOsInfo;

// A result row that finds its unit and entry and copies the register's description once.
class TIOUserRowView : public TConfigObjRowView {
    T_DECLARE_CLASS(TIOUserRowView)
public:
    using TConfigObjRowView::TConfigObjRowView;

    // Once: the entry's unit and the description of its address from the unit's I/O list.
    void Prepare();
    TUnitBase* Unit();
    TUserIOInfo* Entry();
    const TIORegisterDescription& Description();
    bool Prepared() const { return FPrepared; }

private:
    TUnitBase* FUnit = nullptr;
    TUserIOInfo* FEntry = nullptr;
    TIORegisterDescription FDescription;
    bool FPrepared = false;
};

// The rows of the names table, each a TIOUserRowView.
class TIORowsData : public TConfigObjTableView {
    T_DECLARE_CLASS(TIORowsData)
public:
    explicit TIORowsData(TObject* owner) : TConfigObjTableView(owner, nullptr) {}

    void AddRowForObject(TObject* object, int index) override;
    TIOUserRowView* UserRow(int index) const;
};

// The grid over the names table: "#", the register's icon, "Name", "Default Name", "Address"; one fixed
// row. The icon column's heading sorts by the address.
class TGridViewUnitIOUserConfig : public TGridViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TGridViewUnitIOUserConfig)
public:
    // Column kinds of the shared column captions.
    enum : int { colNumber = 0, colIcon = 19, colDefaultName = 20, colName = 21, colAddress = 22 };
    static constexpr int IconSize = 16;

    void BuildFieldIDs() override;
    QString GetColumnTitle(int fieldId, int column) override;
    QString GetCellText(int gridRow, int fieldId) override;
    void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, TGridDrawState state,
                      const QRect& rect, int column, int fieldId) override;
    int MeasureCellWidth(QWidget* grid, int gridRow, int column, int line) override;

    // Nil for a fixed row or a row out of range.
    TIOUserRowView* RowView(int gridRow) const;

protected:
    void CreateForObject(QObject* owner, TObject* description, TObject* object) override;
};

// The names table with Add, Edit, Delete and the moves; Add and Edit open "Edit IO Register configuration".
class TFrame_ViewUserIOsConfig : public TFrame_ViewTableManager {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUserIOsConfig)
public:
    static QString HeadingCaption() { return QStringLiteral("I/O Register  Name Configuration"); }

    TUserIOsInfo* Names() const;
    TGridViewUnitIOUserConfig* RowItem() const;

    void Add() override;
    // The selected entry's dialog; without a selection, Add.
    void Edit() override;
    // The selected entries, each after confirmation.
    void Delete() override;
    void ViewNotify(const TViewNotification& record) override;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    int RunDialog(TObject* object);
};

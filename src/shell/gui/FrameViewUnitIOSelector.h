// One page of the "I/O Selector": the registers of one range in a grid, with the selection's state.
#pragma once

#include "FrameViewUnitGeneric.h"
#include "project/IOCommon.h"
#include "views/GridViewItemObject.h"

#include <QPointer>

#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class TFrame_DrawGrid;
class TFrame_ViewUnitIOSelectors;
class TUnitBase;

// The registers of a range and the run of Count registers selected from one of them. Entries take their
// register's description on first use. The state is a set of flags; a cleared selection is {NothingSelected}.
class TGridViewUnitIOSelection : public TGridViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TGridViewUnitIOSelection)
public:
    enum : int { NotEnough = 1, NothingSelected = 2, InUse = 4 };
    enum : int { colIcon = 0, colName = 1, colAddress = 2 };

    struct TEntry {
        TIORegisterDescription Description;
        bool Loaded = false;
        bool Selected = false;
    };

    // Entries (not loaded, not selected) when the unit has an I/O list and last >= first; else empty.
    void SetRange(std::int32_t first, std::int32_t last);
    std::int32_t First() const { return FFirst; }
    std::int32_t Last() const { return FLast; }
    bool RangeHolds(std::int32_t registerNumber) const;
    int EntryCount() const { return int(FEntries.size()); }
    // Loads the entry first.
    const TEntry& Entry(int index);
    // Every entry's description is taken again on next use (use counts and names may have changed).
    void Reload();

    // In the range: selects from its index; else clears the selection. Then OnSelectionChanged.
    void SelectRegister(std::int32_t registerNumber);
    // Clears, then marks Count entries from the index; the state says whether they fit and are free.
    void SelectFromIndex(int index);
    void ClearSelection();
    int State() const { return FState; }
    // The first selected entry's register; -1 when none.
    std::int32_t GetSelectedRegister() const;
    // -1 when none.
    int FirstSelectedIndex() const;
    int Count() const { return FCount; }
    void SetCount(int count) { FCount = count < 1 ? 1 : count; }
    bool IgnoreUsed() const { return FIgnoreUsed; }
    void SetIgnoreUsed(bool ignore) { FIgnoreUsed = ignore; }
    TUnitBase* Unit() const;

    int GetRowCount() const override;
    void BuildFieldIDs() override;
    QString GetColumnTitle(int fieldId, int column) override;
    QString GetCellText(int gridRow, int fieldId) override;
    void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, TGridDrawState state,
                      const QRect& rect, int column, int fieldId) override;
    // A click on a data row, or Enter or Space released there, selects from its register.
    void HandleCellInput(QWidget* grid, int gridRow, const TCellInputRecord& input,
                         const TDisplayProperties& properties, int fieldId) override;

    std::function<void()> OnSelectionChanged;

protected:
    void CreateForObject(QObject* owner, TObject* description, TObject* object) override;

private:
    void Load(TEntry& entry, int index);
    void SelectionChanged();

    std::int32_t FFirst = 0;
    std::int32_t FLast = -1;
    QList<TEntry> FEntries;
    int FCount = 1;
    bool FIgnoreUsed = false;
    int FState = NothingSelected;
};

// A page: the grid of one range and the message about its selection.
class TFrame_ViewUnitIOSelector : public TFrame_ViewUnitGeneric {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnitIOSelector)
public:
    static constexpr int IconColumnWidth = 22;
    static constexpr int NameColumnWidth = 210;
    static constexpr int AddressColumnWidth = 64;

    TFrame_ViewUnitIOSelector();
    ~TFrame_ViewUnitIOSelector() override;

    void SetRange(std::int32_t first, std::int32_t last);
    // Selects the register (or clears) and scrolls to it.
    void ShowRegister(std::int32_t registerNumber);
    void SetCount(int count);
    // The state without "in use" when used registers are ignored or the start is the current register;
    // with allow-used also "in use" alone is valid.
    bool IsSelectionValid() const;
    std::int32_t GetSelectedRegister() const;
    // The message of the state; hidden while the selection is valid.
    void ShowMessage();
    // The first selected row (else the register's row) at the top, the current cell on the first selected
    // row's name.
    void ScrollToSelection(std::int32_t registerNumber);

    void ViewNotify(const TViewNotification& record) override;
    void Rescale(TControlDetails* details) override;

    std::int32_t CurrentRegister() const { return FCurrentRegister; }
    void SetCurrentRegister(std::int32_t registerNumber) { FCurrentRegister = registerNumber; }
    bool AllowUsed() const { return FAllowUsed; }
    void SetAllowUsed(bool allow) { FAllowUsed = allow; }
    void SetIgnoreUsed(bool ignore);
    void SetPages(TFrame_ViewUnitIOSelectors* pages);
    TGridViewUnitIOSelection* GridItem() const { return FGridItem.get(); }

    TFrame_DrawGrid* Frame_DrawGrid = nullptr;
    QFrame* Panel_Info = nullptr;
    QLabel* Label_ErrorMsg = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void BuildControls();
    void SelectionChanged();

    std::unique_ptr<TGridViewUnitIOSelection> FGridItem;
    std::int32_t FCurrentRegister = -1;
    bool FAllowUsed = false;
    bool FScrolling = false;
    QPointer<TFrame_ViewUnitIOSelectors> FPages;
};

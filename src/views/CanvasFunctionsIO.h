// Picking a register of a unit and showing registers in grid cells: the register selectors (a combo box
// for dialogs and field frames, an edit for the mapping dialog, a drop-down for grid cells) and the texts
// and icons of register cells.
#pragma once

#include "CellEditors.h"
#include "ListViewItemObject.h"
#include "project/IOAddressingRestrictions.h"
#include "project/IOCommon.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QTimer;
class TObject;
class TSpinEdit;
class TUnitBase;

using TSelectorEvent = std::function<void(QObject* sender)>;

// What the register selectors share: the offered registers, the chosen start register and count, the
// allowed ranges with the state of the block they describe, and the checks of a selection. The widget
// holds the selected item; the register stored here counts when none is selected.
class TIORegisterSelection {
public:
    virtual ~TIORegisterSelection() = default;

    // The selected item's register, else the stored one (a typed number, -1 after an invalid entry).
    std::int32_t GetRegister() const;
    // Stores the register and selects its item.
    void SetRegister(std::int32_t registerNumber);
    // The items become the descriptions' names; the register is kept.
    void SetRegisterList(const TIORegisterDescriptionArray& descriptions);
    const TIORegisterDescriptionArray& RegisterList() const { return FDescriptions; }
    void SetRestrictionRanges(const TIOAddressRestrictionRangeArray& ranges);
    const TIOAddressRestrictionRangeArray& RestrictionRanges() const { return FRanges; }
    // Keeps only the descriptions whose register lies in a range.
    void RebuildRegisterList();
    // At least 1.
    int GetCount() const { return FCount < 1 ? 1 : FCount; }
    // An odd count in a range that wants an even one steps the linked count editor (down from above,
    // else up) unless the user is typing there; otherwise the count becomes n (1 below 1).
    void SetCount(int n);
    // The rules in order: the start in a range, the last register in the same range, an even or odd start,
    // an even count; false with the failed rules in Message, lines joined with "\r\n". Never raises.
    bool Validate();
    const QString& Message() const { return FMessage; }
    // No register chosen.
    virtual bool IsUnset() const { return GetRegister() < 1; }
    // The description offset registers after the start: the next items' when one is selected, else one
    // built from the ranges.
    TIORegisterDescription GetRegisterDescription(int offset) const;
    // The start lies in a bit range.
    bool StartsInBitRange(bool refresh);

    // The spin edit that holds the count; the selector steps it to even counts where a range wants them.
    void SetCountEditor(TSpinEdit* editor);
    TSpinEdit* CountEditor() const { return FCountEditor; }
    // Set while the user types into the count editor: the count is then not stepped.
    void SetCountTyping(bool typing) { FCountTyping = typing; }
    bool CountTyping() const { return FCountTyping; }

    // The block state, refreshed before every check.
    void RefreshRangeState();
    bool StartInRange() const { return FStartInRange; }
    bool EndInRange() const { return FEndInRange; }
    int StartRangeIndex() const { return FStartRangeIndex; }
    int EndRangeIndex() const { return FEndRangeIndex; }
    // The range holding the start; nil when none.
    const TIOAddressRestrictionRange* StartRange() const;

protected:
    // The widget's selected item; -1 when none.
    virtual int SelectedIndex() const = 0;
    // Selects the item (-1: none) without telling anyone.
    virtual void SelectIndex(int index) = 0;
    virtual void ReplaceItems(const QStringList& names) = 0;
    virtual void ShowText(const QString& text) = 0;

    // After the register or the list changed: its item selected, the range state refreshed, the number
    // shown when no item is selected and the start lies in a range, the count fitted, a register below 1
    // shown as no text.
    void RefreshSelection();
    // A positive odd count in an even-count range is lowered by 1 in the count editor.
    void FitCountToBlock();
    void StoreRegister(std::int32_t registerNumber) { FRegister = registerNumber; }
    std::int32_t StoredRegister() const { return FRegister; }
    int IndexOfRegister(std::int32_t registerNumber) const;

private:
    TIORegisterDescriptionArray FDescriptions;
    std::int32_t FRegister = 0;
    int FCount = 1;
    TIOAddressRestrictionRangeArray FRanges;
    int FStartRangeIndex = 0;
    int FEndRangeIndex = 0;
    bool FStartInRange = false;
    bool FEndInRange = false;
    QString FMessage;
    QPointer<TSpinEdit> FCountEditor;
    bool FCountTyping = false;
};

// The register selector of dialogs and field frames: the items are the offered registers' names; a typed
// register number is committed on Enter, on leaving the control with changed text, or 200 ms after the last
// key (Tab excepted). Picking an item fires OnSelect; a commit fires OnRegisterCommitted (and
// OnTimerCommitted when the timer committed); the user's edits of the text fire OnChange.
class TComboBox_IOSelector : public QComboBox, public TIORegisterSelection {
    Q_OBJECT
public:
    static constexpr int CommitDelayMs = 200;

    explicit TComboBox_IOSelector(QWidget* owner);

    // Top at the label's, left the gap (scaled) right of the label.
    void AlignToLabel(const QLabel* label, int gap);
    // Reads the typed text: an item's name selects it, a number of 0 or more becomes the register (its item
    // selected when listed), any other text -1; then OnRegisterCommitted.
    void CommitText();
    // The user picked an item.
    void SelectionChanged();
    QTimer* CommitTimer() const { return FCommitTimer; }
    const QString& LastCommittedText() const { return FLastCommitted; }

    TSelectorEvent OnSelect;
    TSelectorEvent OnChange;
    TSelectorEvent OnRegisterCommitted;
    TSelectorEvent OnTimerCommitted;

protected:
    int SelectedIndex() const override { return currentIndex(); }
    void SelectIndex(int index) override;
    void ReplaceItems(const QStringList& names) override;
    void ShowText(const QString& text) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void TimerCommit();
    static void Fire(const TSelectorEvent& event, QObject* sender);

    QTimer* FCommitTimer = nullptr;
    QString FLastCommitted;
    bool FSetting = false;
};

// The same rules in an edit, as the mapping dialog uses it: the text shows the selected description's
// name, or the number when none is selected and the start lies in a range; 0 means no register.
class TEdit_IOSelector : public QLineEdit, public TIORegisterSelection {
    Q_OBJECT
public:
    explicit TEdit_IOSelector(QWidget* owner);

    bool IsUnset() const override { return GetRegister() == 0; }
    // Selects the description of that index (-1: none) and shows it.
    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return FSelected; }

protected:
    int SelectedIndex() const override { return FSelected; }
    void SelectIndex(int index) override;
    void ReplaceItems(const QStringList&) override {}
    void ShowText(const QString& text) override { setText(text); }

private:
    int FSelected = -1;
};

// The in-place register drop-down of grid cells.
class TComboBoxIODropDown : public TComboBoxTemp {
    Q_OBJECT
public:
    explicit TComboBoxIODropDown(QWidget* owner);

    // The selected item's register, else the kept one.
    std::int32_t GetRegister() const;
    // Selects the register's item; none matching, an editable drop-down shows the number.
    void SetRegister(std::int32_t registerNumber);
    // The items become the descriptions' names; the register is kept.
    void SetRegisterList(const TIORegisterDescriptionArray& descriptions);
    const TIORegisterDescriptionArray& RegisterList() const { return FDescriptions; }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);

private:
    TIORegisterDescriptionArray FDescriptions;
    std::int32_t FRegister = -1;
    int FItemHeight = 0;
};

// A register drop-down over the cell (the properties' rectangle, else the grid's current cell), bound to
// the row item and cell, not yet shown: the caller fills it and shows it with ShowComboEditor.
TComboBoxIODropDown* CreateIODropDownEditor(TDrawGrid* grid, TListViewItem* rowItem, int row,
                                            const TDisplayProperties& properties, int column);
TComboBoxIODropDown* AsComboBoxIODropDown(QObject* object);

// The register's cell text: "Disabled" for 0 or less with the flag; for an object of a unit the unit's
// name of the register, with " - Low" or " - High" for the halves of a two-register value; else (or for a
// register the unit does not describe or name) the number.
QString IORegisterCellText(TObject* object, std::int32_t registerNumber, bool showDisabled);
// Draws that text; an undescribed register in red, the halves of two-register values by the plain name.
void DrawIORegisterCellText(TObject* object, std::int32_t registerNumber, QWidget* grid, bool showDisabled,
                            const TDisplayProperties& properties, TGridDrawState state, const QRect& rect);
// The same for a row's cell: the register of the row's object, in the row's text rectangle.
void DrawRowRegisterCell(TListViewItem& row, std::int32_t registerNumber, QWidget* grid,
                         const TDisplayProperties& properties, TGridDrawState state, const QRect& rect);
// The program's I/O image the unit's I/O list gives the register (above 0), at the rectangle's top-left.
void DrawIORegisterIcon(TUnitBase* unit, std::int32_t registerNumber, QWidget* grid,
                        const TDisplayProperties& properties, TGridDrawState state, const QRect& rect);
// The program's I/O image of the register type.
void DrawIORegisterTypeIcon(std::uint8_t regType, bool selected, QWidget* grid,
                            const TDisplayProperties& properties, TGridDrawState state, const QRect& rect);
// The object's unit's description of the register; an empty one (register -1, no type) without a unit.
TIORegisterDescription GetOwnerUnitRegisterDescription(TObject* object, std::int32_t registerNumber);

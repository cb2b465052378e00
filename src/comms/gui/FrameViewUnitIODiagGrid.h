// One tab of the I/O diagnostics window: the block grid of the unit's general I/O or of one expansion
// module, with its keys and pop-up menu.
#pragma once

#include "views/FrameViewTableBase.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class TGridViewUnitZ8UZ;
class TUnitD8M;
class TVTQDeviceDescription;

// The window messages a grid frame posts to its window (first parameter: the frame).
enum : int {
    WM_IODIAG_REFRESH_BLOCK = 7025, // second parameter: the block index
    WM_IODIAG_WRITE_VALUE = 7026,   // the frame's pending write
    WM_IODIAG_READ_ALL = 7027,
};

// A write the frame asks its window for.
struct TIODiagWrite {
    int Block = -1;
    int Index = -1;
    double Value = 0;
    bool Reread = true;
};

// The blocks of the unit's general I/O (the twelve built-in blocks) or of an expansion module's
// description, then "Custom". Keys 0 and 1 write a bit output, R and F3 refresh the current block, the
// context-menu key and the right mouse button show the menu; nothing happens while the frame is busy.
class TFrame_ViewUnitIODiagGrid : public TFrame_ViewTableBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnitIODiagGrid)
public:
    static constexpr int ColumnCount = 11;
    static constexpr int FirstColumnWidth = 167;
    static constexpr int ValueColumnWidth = 64;

    TFrame_ViewUnitIODiagGrid();
    ~TFrame_ViewUnitIODiagGrid() override;

    // The frame on the parent for the unit, posting its messages to the form; the module's blocks with a
    // description, else the general blocks.
    static TFrame_ViewUnitIODiagGrid* Make(QWidget* parent, QObject* form, TUnitD8M* unit,
                                           TVTQDeviceDescription* description);

    void ShowMenuAtSelection();
    void ShowMenuAtMouse();
    void PostRefresh(int block);
    void PostWrite(int block, int index, double value, bool reread);
    void PostRefreshAll();
    void RepaintGrid();

    void ViewNotify(const TViewNotification& record) override;

    TGridViewUnitZ8UZ* Item() const { return FItem.get(); }
    TUnitD8M* Unit() const { return FUnit; }
    TVTQDeviceDescription* Description() const { return FDescription; }
    const TIODiagWrite& PendingWrite() const { return FPendingWrite; }
    QMenu* PopupMenu() const { return PopupMenu_DrawGrid; }

    QFrame* Panel_Table = nullptr;
    QFrame* Panel_Control = nullptr;
    TFrame_DrawGrid* Frame_Table = nullptr;
    QMenu* PopupMenu_DrawGrid = nullptr;
    QAction* pum_SetValue = nullptr;
    QAction* pum_SetOn = nullptr;
    QAction* pum_SetOFF = nullptr;
    QAction* pum_Refresh = nullptr;
    QAction* pum_RefreshAll = nullptr;

protected:
    void Create(QObject* owner) override;

private:
    void BuildControls();
    void BuildMenu();
    void ChainGridEvents();
    void Setup(QObject* form, TVTQDeviceDescription* description);
    QAction* MakeMenuItem(const QString& name, const QString& caption, bool visible,
                          const std::function<void()>& action);
    // Acts on the key; true when it did.
    bool GridKeyDown(int key);
    // A Custom block's address or count cell under the mouse opens its editor.
    bool EditFixedCellUnderMouse();
    // The menu for the cell; false when its block's address has no range.
    bool PrepareMenu(int column, int row);
    // The block of the grid's current cell; -1 when none.
    int SelectedBlock() const;
    // Whether the cell is a value of an output bit range, and its block and index.
    bool IsBitOutputCell(int column, int row, int& block, int& index) const;
    void CommitEditorValue(TObject* editor);
    void SetMenuCellValue(double value);

    std::unique_ptr<TGridViewUnitZ8UZ> FItem;
    TUnitD8M* FUnit = nullptr;
    TVTQDeviceDescription* FDescription = nullptr;
    QPointer<QObject> FFormHandle;
    int FMenuCol = -1;
    int FMenuRow = -1;
    TIODiagWrite FPendingWrite;
};

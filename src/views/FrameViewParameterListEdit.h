// The parameter list table: a table view whose rows are only edited.
#pragma once

#include "FrameViewTableBase.h"

class QLabel;
class QMenu;

// The simpler table whose rows are only edited: Edit opens the current row's form.
class TFrame_ViewParamterListEdit : public TFrame_ViewTableBase {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewParamterListEdit)
public:
    TFrame_ViewParamterListEdit();

    // ---- virtual operations added, in slot order ----
    virtual void BuildRows();
    virtual void BuildHeading();
    virtual void ShowHeading(bool show);
    // The viewed object when it is a unit.
    virtual TObject* GetUnit() const;

    void SetDefaultAlign() override;
    void Edit();

    void Frame_TableDrawGridDblClick() override;
    void Frame_TableDrawGridKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void Frame_TableDrawGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                      int y) override;

    TFrame_DrawGrid* FrameTable() const { return FFrameTable; }
    QMenu* PopupMenu() const { return FPopupMenu; }

protected:
    void Create(QObject* owner) override;

private:
    void BuildControls();

    QFrame* FPanelControl = nullptr;
    QFrame* FPanelTable = nullptr;
    QFrame* FPanelHeading = nullptr;
    QLabel* FLabelCaption = nullptr;
    TFrame_DrawGrid* FFrameTable = nullptr;
    QMenu* FPopupMenu = nullptr;
};

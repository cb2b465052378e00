// The table of an object's hints, warnings, errors, debug messages and exceptions, and its window.
#pragma once

#include "FormView.h"
#include "FrameView.h"

#include <QIcon>
#include <QPointer>

class QAbstractTableModel;
class QAction;
class QMenu;
class QTreeView;
class TErrorListObject;
class TErrorListModel;
class TObjectBasic;

// Shows one error list, one row per message, its row count kept in step with the list. Debug messages
// and exceptions can be deleted (popup menu or Delete key). Window message 1024 hands it a message object
// to add, which it then owns.
class TFrame_ViewVSTErrors : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewVSTErrors)
public:
    enum { ColumnCount = 6, ImageColumn = 4 };
    // The six images of the error list by index; 0, 2, 3, 4 and 5 are used.
    static QIcon MessageImage(int index);

    ~TFrame_ViewVSTErrors() override;

    // ---- what the tree asks ----
    QString VirtualStringTreeGetText(int row, int column) const;
    // -1 for no image.
    int VirtualStringTreeGetImageIndex(int row, int column) const;
    // The menu for the row, nil when the row offers none; the row is remembered.
    QMenu* VirtualStringTreeGetPopupMenu(int row);
    void VirtualStringTreeKeyDown(int key);
    void MenuItem_DeleteClick();
    // The message 1024 payload: an error message joins the list, any other message object is freed when
    // it is marked to be freed by its receiver.
    void AcceptMessage(TObject* message);

    void ObjectAssigned() override;
    void ViewNotify(const TViewNotification& record) override;

    int DebugCount() const;
    int ErrorCount() const;
    int ExceptionCount() const;
    int HintCount() const;
    int WarningCount() const;
    int RowCount() const;
    TErrorListObject* ErrorList() const { return FErrorList; }
    static QString ColumnTitle(int column);
    static QString TypeText(int type);

    QTreeView* VirtualStringTree = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* MenuItem_Delete = nullptr;

protected:
    void Create(QObject* owner) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetRowCount();
    void DeleteRow(int row);
    int CountOf(std::uint8_t kind) const;

    TObjectBasic* FObjectBasic = nullptr;
    TErrorListObject* FErrorList = nullptr;
    TErrorListModel* FModel = nullptr;
    int FPopupRow = -1;
};

// "Hints, Warnings and Errors summary": the window that holds the frame over the form's object.
class TForm_ViewVSTErrors : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewVSTErrors)
public:
    void FormCreate();
    int DebugCount() const;
    int ErrorCount() const;
    int ExceptionCount() const;
    int HintCount() const;
    int WarningCount() const;
    TFrame_ViewVSTErrors* Frame() const { return FFrame; }

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    QPointer<TFrame_ViewVSTErrors> FFrame;
};

// The project navigator: the tree of open projects and the frame of the selected node.
#pragma once

#include "views/FrameView.h"
#include "views/TreeViewItemObject.h"

#include <QIcon>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class TProject;

// One root node per open project, its subtree built from the definitions. The selected node's frame is
// shown in the host scroll box; at most ten node frames stay alive (items that keep their view aside).
// Each committed change posts 1901 to the navigator, which saves the project once the message runs.
class TFrame_ViewConfigNavigator : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewConfigNavigator)
public:
    static constexpr int MaxRecentViews = 10;
    static constexpr int SaveIconOffset = 24;

    using TCloseQueryEvent = std::function<void(TTreeViewItem* item, bool& allow)>;
    using TNotifyEvent = std::function<void()>;

    // The navigator in the panel, showing node frames in the scroll box.
    static TFrame_ViewConfigNavigator* Build(QWidget* panel, QScrollArea* scrollBox);
    // Frees the recently used list first (failures swallowed), then the tree with its items.
    ~TFrame_ViewConfigNavigator() override;

    // ---- projects ----
    TTreeNode* AddProject(TProject* project);
    void ExpandProjectNode(TTreeNode* root);
    TTreeViewItem* GetSelectedItem() const;
    TProject* GetSelectedProject() const;
    int GetProjectCount() const;
    // The root item of the open project whose file is that file (canonical absolute paths, exact).
    TTreeViewItem* FindOpenProjectFile(const QString& fileName) const;
    TProject* CloseSelectedProject();
    // Closes the project of any of its nodes; false when refused or there is none.
    bool CloseProject(TTreeNode* node);
    // Saves every open project with a save pending; a failing save shows its error box.
    void SavePendingProjects();
    // Waits until the save in flight of every open project is on disk or has failed.
    void WaitForSaves();

    // ---- views ----
    void BroadcastToViews(int msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
    void ShowItemView(TTreeViewItem* item);
    void FreeSurplusViews();
    TFrame_View* ShownFrame() const { return FShownFrame; }
    int RecentCount() const { return FRecent.size(); }
    // Whether the scroll box scrolls: its client area is smaller than the shown frame's design size.
    bool AutoScroll() const;

    // ---- notifications ----
    void ViewNotify(const TViewNotification& record) override;
    // Records forwarded by the tree items.
    void ParentNotify(TObject* sender, const TViewNotification& record) override;
    void ItemNotify(TTreeViewItem* item, const TViewNotification& record);
    void WMSaveProject();
    TProject* PendingSave() const { return FPendingSave; }

    // ---- popup ----
    void ShowPopupFor(TTreeNode* node, const QPoint& globalPoint);
    // The point the keyboard popup opens at, in the navigator's coordinates.
    QPoint KeyboardPopupPoint(TTreeNode* node) const;
    void pum_CloseProjectClick();
    void Pum_DeleteUnitClick();
    void Pum_OpenFormClick();
    TTreeNode* PopupNode() const { return FPopupNode; }

    // ---- save icon ----
    // Draws the save icon of the node's project item when due; answers whether it drew.
    bool DrawSaveIcon(QPainter& painter, TTreeNode* node, const QRect& textRect);

    void SetOnCloseQuery(TCloseQueryEvent handler) { FOnCloseQuery = std::move(handler); }
    void SetOnProjectClosed(TNotifyEvent handler) { FOnProjectClosed = std::move(handler); }
    void SetOnSelectionChanged(TNotifyEvent handler) { FOnSelectionChanged = std::move(handler); }

    // The node's image from ImageList_TreeView: its selected index when selected; null when it has none.
    QIcon NodeIcon(const TTreeNode* node, bool selected) const;

    QTreeWidget* TreeView = nullptr;
    // The node images, our own, by index.
    QList<QIcon> ImageList_TreeView;
    QLabel* Image_Save16x16 = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* pum_CloseProject = nullptr;
    QAction* Pum_DeleteUnit = nullptr;
    QAction* Pum_OpenForm = nullptr;

protected:
    void Create(QObject* owner) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // The selection change, vetoed by the updating flag or by the shown frame's CommitFieldEdit.
    void TreeViewCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    bool TreeViewChanging();
    void TreeViewChange(TTreeNode* node);
    void HideShownFrame();
    void FreeNodeViews(TTreeNode* node);
    void FreeItemView(TTreeViewItem* item);
    void DeleteNodeWithItems(TTreeNode* node);
    // The project root after this one, else the one before it; nil when it is the only one.
    TTreeNode* NeighbourRoot(TTreeNode* root) const;
    // Runs the change with selection changes ignored; its exceptions are swallowed.
    void WithoutSelectionChange(const std::function<void()>& change);
    void RemoveUnitNode(TTreeViewItem* item);
    void ReplaceUnitNode(TTreeViewItem* item, const TViewNotification& record);
    void RefreshChildNodes(TTreeNode* node);
    void SelectNode(TTreeNode* node);
    static TTreeNode* ProjectRootOf(TTreeNode* node);
    // The project of the index-th top-level node; nil when that node holds none.
    TProject* ProjectAt(int index) const;
    void SaveBeforeClose(TProject* project);

    std::unique_ptr<TNavigatorTree> FTree;
    QPointer<QScrollArea> FScrollBox;
    QList<QPointer<TTreeViewItem>> FRecent;
    QPointer<TFrame_View> FShownFrame;
    TTreeNode* FPreviousNode = nullptr;
    TTreeNode* FPopupNode = nullptr;
    TProject* FPendingSave = nullptr;
    bool FRestoringSelection = false;
    TCloseQueryEvent FOnCloseQuery;
    TNotifyEvent FOnProjectClosed;
    TNotifyEvent FOnSelectionChanged;
};

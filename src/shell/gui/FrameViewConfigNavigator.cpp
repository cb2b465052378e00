/*
 * Shows the open projects as top-level tree nodes and, for the selected node, its frame in the
 * scroll box. A selection change first commits the old frame's edit, or is undone if that fails;
 * then the new item's frame is created or reused, and the least recently used frames are freed.
 * Notifications from the project objects take another path: they repaint the tree, queue a save,
 * or remove, replace and prune unit nodes. Frames are reached through the items of their nodes, so
 * they are freed before the nodes are deleted.
 */
#include "FrameViewConfigNavigator.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/XMLBase.h"
#include "platform/WindowMessage.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/XMLProject.h"
#include "views/AlignControls.h"
#include "views/FormViewProjectObject.h"
#include "views/ScreenScale.h"
#include "views/TimerObjects.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// The save message shares its number with the document-modified notification that causes it;
// ViewNotify posts it and event() picks it out.
constexpr int WM_SAVE_PROJECT = vnDocumentModified;

// Runs one step and drops whatever it throws, so the steps after it still run. The destructor
// depends on this, as an exception leaving a destructor ends the program.
template <class F> void Swallowing(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

// Paints the node, then the save icon of a project node after a save.
class TNavigatorItemDelegate : public QStyledItemDelegate {
public:
    explicit TNavigatorItemDelegate(TFrame_ViewConfigNavigator& navigator)
        : QStyledItemDelegate(navigator.TreeView), FNavigator(navigator) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QIcon icon = FNavigator.NodeIcon(AsTreeNode(FNavigator.TreeView->itemFromIndex(index)),
                                               option->state.testFlag(QStyle::State_Selected));
        if (!icon.isNull()) {
            // The node's own icon replaces the one from the model. Without HasDecoration the style
            // would neither reserve room for it nor draw it.
            option->icon = icon;
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }

public:
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (TTreeNode* node = AsTreeNode(FNavigator.TreeView->itemFromIndex(index))) {
            // The icon goes left of the text, over the node's image.
            QStyleOptionViewItem item = option;
            // Filling the copy with icon and text makes the style compute the same layout as the
            // painting above, so the text rectangle matches what is on screen.
            initStyleOption(&item, index);
            const QWidget* widget = item.widget;
            const QStyle* style = widget ? widget->style() : QApplication::style();
            // Clipping is off so that the icon can reach outside the area set for this item; save
            // and restore keep that from affecting the items painted next.
            painter->save();
            painter->setClipping(false);
            FNavigator.DrawSaveIcon(*painter, node,
                                    style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget));
            painter->restore();
        }
    }

private:
    TFrame_ViewConfigNavigator& FNavigator;
};

QPixmap SaveIconPixmap() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(1, 1, 14, 14, QColor(0, 64, 160));
    painter.fillRect(4, 1, 8, 5, Qt::white);
    painter.fillRect(3, 9, 10, 6, QColor(220, 220, 220));
    return pixmap;
}

// The node images: a small shape per index, told apart by colour and form.
QList<QIcon> NodeImages() {
    constexpr int Count = 14;
    QList<QIcon> images;
    for (int i = 0; i < Count; ++i) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(40, 40, 40));
        // The hues are spread evenly over the circle: with 14 images, index 3 gets 3 * 360 / 14 =
        // 77 degrees. Even indexes are rounded squares, odd ones circles.
        painter.setBrush(QColor::fromHsv((i * 360 / Count) % 360, 160, 220));
        if (i % 2 == 0)
            painter.drawRoundedRect(2, 2, 12, 12, 3, 3);
        else
            painter.drawEllipse(2, 2, 12, 12);
        images.append(QIcon(pixmap));
    }
    return images;
}

// Walks up through the parents, starting with the node itself, so a root lies in its own subtree.
// A null node lies in none.
bool IsInSubtree(const QTreeWidgetItem* node, const QTreeWidgetItem* root) {
    for (; node; node = node->parent())
        if (node == root)
            return true;
    return false;
}

// Visits the children before their parent. The loop indexes the live child list, so the visitor
// must not add or remove nodes.
template <class F> void ForSubtree(TTreeNode* node, F&& visit) {
    if (!node)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        ForSubtree(AsTreeNode(node->child(i)), visit);
    visit(node);
}

QString CanonicalPath(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath resolves links and ".." but is empty for a file that does not exist; the
    // absolute path is compared in that case.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewConfigNavigator, TFrame_View)

TFrame_ViewConfigNavigator* TFrame_ViewConfigNavigator::Build(QWidget* panel, QScrollArea* scrollBox) {
    auto* navigator = TFrame_View::Build<TFrame_ViewConfigNavigator>(panel);
    navigator->setParent(panel);
    // Without a scroll box ShowItemView has no host and creates no frames.
    navigator->FScrollBox = scrollBox;
    return navigator;
}

void TFrame_ViewConfigNavigator::Create(QObject* owner) {
    TFrame_View::Create(owner);
    BuildControls();
}

TFrame_ViewConfigNavigator::~TFrame_ViewConfigNavigator() {
    Swallowing([this] { FRecent.clear(); });
    SetUpdating(true);
    // Roots are removed from the last to the first, so the indexes still to come stay right. The
    // project is read before its node is deleted, since it is reached through the node's item, and
    // is deleted after its frames and nodes.
    for (int i = TreeView->topLevelItemCount() - 1; i >= 0; --i) {
        TTreeNode* root = AsTreeNode(TreeView->topLevelItem(i));
        TProject* project = root && root->Item() ? AsProject(root->Item()->Object()) : nullptr;
        FreeNodeViews(root);
        DeleteNodeWithItems(root);
        Swallowing([&] { delete project; });
    }
}

void TFrame_ViewConfigNavigator::BuildControls() {
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setIndentation(19);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setContextMenuPolicy(Qt::DefaultContextMenu);
    // setItemDelegate takes no ownership; the delegate has the tree as its parent and is deleted
    // with it.
    TreeView->setItemDelegate(new TNavigatorItemDelegate(*this));
    TreeView->clear();
    // A context menu event can arrive at the tree or at its viewport, so eventFilter watches both.
    TreeView->installEventFilter(this);
    TreeView->viewport()->installEventFilter(this);
    SetAlign(TreeView, TAlign::alClient);
    ImageList_TreeView = NodeImages();
    // The label stays hidden and merely holds the pixmap that DrawSaveIcon paints.
    Image_Save16x16 = new QLabel(this);
    Image_Save16x16->setObjectName(QStringLiteral("Image_Save16x16"));
    Image_Save16x16->setPixmap(SaveIconPixmap());
    Image_Save16x16->hide();
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    pum_CloseProject = PopupMenu->addAction(QStringLiteral("Close Project"));
    pum_CloseProject->setObjectName(QStringLiteral("pum_CloseProject"));
    // Close Project and Delete Unit start invisible; ShowPopupFor shows them to suit the node
    // clicked.
    pum_CloseProject->setVisible(false);
    Pum_DeleteUnit = PopupMenu->addAction(QStringLiteral("Delete Unit"));
    Pum_DeleteUnit->setObjectName(QStringLiteral("Pum_DeleteUnit"));
    Pum_DeleteUnit->setVisible(false);
    Pum_OpenForm = PopupMenu->addAction(QStringLiteral("Open View"));
    Pum_OpenForm->setObjectName(QStringLiteral("Pum_OpenForm"));
    connect(pum_CloseProject, &QAction::triggered, this,
            [this] { GuardedCall([this] { pum_CloseProjectClick(); }); });
    connect(Pum_DeleteUnit, &QAction::triggered, this,
            [this] { GuardedCall([this] { Pum_DeleteUnitClick(); }); });
    connect(Pum_OpenForm, &QAction::triggered, this,
            [this] { GuardedCall([this] { Pum_OpenFormClick(); }); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                GuardedCall([&] { TreeViewCurrentChanged(current, previous); });
            });
    // An idle tick goes to every frame an item holds, hidden ones included.
    SetOnIdleMessage([this](QObject*) { BroadcastToViews(WM_IDLE_TICK); });
    FTree = std::make_unique<TNavigatorTree>(*TreeView, this);
}

// ---- projects ----

TTreeNode* TFrame_ViewConfigNavigator::AddProject(TProject* project) {
    if (!project)
        return nullptr;
    TTreeNode* root = FTree->AddChildNode(nullptr);
    project->BuildProjectNavigatorTree(this, *FTree, root);
    // Undone by the Unwatch in CloseProject, or by the one in ViewNotify when the object announces
    // its destruction.
    RegistrationManager().Watch(project);
    ExpandProjectNode(root);
    return root;
}

void TFrame_ViewConfigNavigator::ExpandProjectNode(TTreeNode* root) {
    // Opens the root and the first units node below it, leaving other children as they are.
    // Expansion affects appearance only, so a failure here does not stop a project from being
    // added.
    Swallowing([&] {
        root->setExpanded(true);
        for (int i = 0; i < root->childCount(); ++i) {
            TTreeNode* child = AsTreeNode(root->child(i));
            if (child && qobject_cast<TTreeViewUnitsNode*>(child->Item())) {
                child->setExpanded(true);
                break;
            }
        }
    });
}

// The search starts at the node itself, so a project node is its own root. Null, or a node outside
// any project, gives null.
TTreeNode* TFrame_ViewConfigNavigator::ProjectRootOf(TTreeNode* node) {
    for (; node; node = AsTreeNode(node->parent()))
        if (qobject_cast<TTreeViewProjectNode*>(node->Item()))
            return node;
    return nullptr;
}

// Returns the item of the project, not that of the selected node: with a unit selected, the result
// is the project node above it.
TTreeViewItem* TFrame_ViewConfigNavigator::GetSelectedItem() const {
    TTreeNode* root = ProjectRootOf(AsTreeNode(TreeView->currentItem()));
    return root ? root->Item() : nullptr;
}

TProject* TFrame_ViewConfigNavigator::GetSelectedProject() const {
    TTreeViewItem* item = GetSelectedItem();
    return item ? AsProject(item->Object()) : nullptr;
}

int TFrame_ViewConfigNavigator::GetProjectCount() const {
    return TreeView->topLevelItemCount();
}

TTreeViewItem* TFrame_ViewConfigNavigator::FindOpenProjectFile(const QString& fileName) const {
    // Comparing canonical paths lets a relative path or a link find the file that is already open.
    // A project without a file name cannot match.
    const QString wanted = CanonicalPath(fileName);
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        TProject* project = ProjectAt(i);
        if (project && !project->GetFileName().isEmpty() && CanonicalPath(project->GetFileName()) == wanted)
            return AsTreeNode(TreeView->topLevelItem(i))->Item();
    }
    return nullptr;
}

TProject* TFrame_ViewConfigNavigator::CloseSelectedProject() {
    TTreeNode* root = ProjectRootOf(AsTreeNode(TreeView->currentItem()));
    if (!root)
        return nullptr;
    TProject* project = AsProject(root->Item()->Object());
    CloseProject(root);
    return project;
}

void TFrame_ViewConfigNavigator::SaveBeforeClose(TProject* project) {
    // The posted save message may still be on its way. With the field cleared, WMSaveProject finds
    // nothing to do and does not touch a project that is about to be deleted.
    if (FPendingSave == project)
        FPendingSave = nullptr;
    // A save in flight that fails makes the project save-pending again, so it is written here once more.
    project->WaitForSave();
    if (!project->SavePending())
        return;
    // A failed write is shown but not passed on, so the caller carries on with the close or with
    // the next project.
    try {
        project->SaveIfPending();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

TProject* TFrame_ViewConfigNavigator::ProjectAt(int index) const {
    TTreeNode* root = AsTreeNode(TreeView->topLevelItem(index));
    return root && root->Item() ? AsProject(root->Item()->Object()) : nullptr;
}

void TFrame_ViewConfigNavigator::SavePendingProjects() {
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
        if (TProject* project = ProjectAt(i))
            SaveBeforeClose(project);
}

void TFrame_ViewConfigNavigator::WaitForSaves() {
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
        if (TProject* project = ProjectAt(i))
            project->WaitForSave();
}

// Takes any node of a project and climbs to its root. False means that there was no project or
// that the close query refused; the project is untouched in both cases.
bool TFrame_ViewConfigNavigator::CloseProject(TTreeNode* node) {
    TTreeNode* root = ProjectRootOf(node);
    if (!root)
        return false;
    const bool wasUpdating = IsUpdating();
    // While updating is set, TreeViewChanging refuses selection changes, so the tree cannot switch
    // frames in the middle of the close.
    SetUpdating(true);
    bool allow = true;
    if (FOnCloseQuery)
        FOnCloseQuery(root->Item(), allow);
    if (!allow) {
        SetUpdating(wasUpdating);
        return false;
    }
    TTreeNode* selected = AsTreeNode(TreeView->currentItem());
    // Having no selection counts as closing the selected project. The neighbour must be found now,
    // while the root still has an index.
    const bool closingSelected = !selected || IsInSubtree(selected, root);
    TTreeNode* next = closingSelected ? NeighbourRoot(root) : nullptr;
    TProject* project = AsProject(root->Item()->Object());
    if (project)
        SaveBeforeClose(project);
    // The frames go first, while the objects they show still exist.
    FreeNodeViews(root);
    Swallowing([&] {
        if (project) {
            RegistrationManager().Unwatch(project);
            project->GetXMLProject()->CloseFile();
        }
    });
    // Deletion is a step of its own, so it happens even if closing the file above has thrown.
    Swallowing([&] { delete project; });
    DeleteNodeWithItems(root);
    // Qt picks another current item when the current one is removed. Clearing it makes the
    // SelectNode below a real change, without which no signal would come and no frame would be
    // shown.
    if (closingSelected)
        WithoutSelectionChange([this] { TreeView->setCurrentItem(nullptr); });
    if (FOnProjectClosed)
        FOnProjectClosed();
    // This has to come before SelectNode, because a change made while updating would be refused
    // and put back.
    SetUpdating(wasUpdating);
    // The next project (else the one before) takes over the view, the caption and the status bar.
    if (next)
        SelectNode(next);
    return true;
}

TTreeNode* TFrame_ViewConfigNavigator::NeighbourRoot(TTreeNode* root) const {
    // topLevelItem gives null past the end. With roots A, B and C, closing B leads to C and
    // closing C leads to B; a single root has no neighbour.
    const int index = TreeView->indexOfTopLevelItem(root);
    if (TTreeNode* after = AsTreeNode(TreeView->topLevelItem(index + 1)))
        return after;
    return index > 0 ? AsTreeNode(TreeView->topLevelItem(index - 1)) : nullptr;
}

void TFrame_ViewConfigNavigator::WithoutSelectionChange(const std::function<void()>& change) {
    // TreeViewCurrentChanged returns at once while the flag is set, so no frame is switched.
    // Exceptions are dropped so that the flag is reset in any case.
    FRestoringSelection = true;
    Swallowing(change);
    FRestoringSelection = false;
}

// ---- views ----

void TFrame_ViewConfigNavigator::BroadcastToViews(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    // The frames are collected before anything is sent, because a handler may delete nodes and so
    // invalidate the iterator. A QPointer turns null when its frame is deleted, and that frame is
    // then skipped.
    QList<QPointer<TFrame_View>> frames;
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (TTreeNode* node = AsTreeNode(*it); node && node->Item() && node->Item()->View())
            frames.append(node->Item()->View());
    for (const QPointer<TFrame_View>& frame : frames)
        if (frame)
            SendWindowMessage(frame, msg, wParam, lParam);
}

void TFrame_ViewConfigNavigator::TreeViewCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (FRestoringSelection)
        return;
    // TreeViewChanging and TreeViewChange both read the old node from this field, so it must be
    // set before they run.
    FPreviousNode = AsTreeNode(previous);
    if (!TreeViewChanging()) {
        // Putting the old node back emits the same signal again; the flag stops that second call
        // at the top.
        FRestoringSelection = true;
        TreeView->setCurrentItem(previous);
        FRestoringSelection = false;
        return;
    }
    TreeViewChange(AsTreeNode(current));
}

bool TFrame_ViewConfigNavigator::TreeViewChanging() {
    if (IsUpdating())
        return false;
    TTreeViewItem* item = FPreviousNode ? FPreviousNode->Item() : nullptr;
    if (TFrame_View* frame = item ? item->View() : nullptr) {
        // An edit that cannot be committed holds the selection on its node. Otherwise the old
        // frame is disabled and lowered here, and hidden later by HideShownFrame.
        if (!frame->CommitFieldEdit())
            return false;
        frame->setEnabled(false);
        frame->lower();
    }
    return true;
}

void TFrame_ViewConfigNavigator::HideShownFrame() {
    if (FShownFrame) {
        Swallowing([this] {
            FShownFrame->lower();
            FShownFrame->hide();
            FShownFrame->setEnabled(false);
        });
    }
    FShownFrame = nullptr;
    // The host's minimum size came from the old frame. Left in place, it would keep the scroll
    // range for a node that has no frame.
    if (FScrollBox && FScrollBox->widget())
        FScrollBox->widget()->setMinimumSize(0, 0);
}

bool TFrame_ViewConfigNavigator::AutoScroll() const {
    if (!FScrollBox || !FScrollBox->widget())
        return false;
    // Compares the room in the scroll box with the minimum that ShowItemView gave the host. With a
    // minimum of 600 x 400 and 640 x 380 available, the height falls short and the result is true.
    const QSize minimum = FScrollBox->widget()->minimumSize();
    const QSize client = FScrollBox->contentsRect().size();
    return client.width() < minimum.width() || client.height() < minimum.height();
}

void TFrame_ViewConfigNavigator::TreeViewChange(TTreeNode* node) {
    TTreeNode* previousParent = FPreviousNode ? AsTreeNode(FPreviousNode->parent()) : nullptr;
    TTreeViewItem* item = node ? node->Item() : nullptr;
    if (!item)
        return;
    HideShownFrame();
    ShowItemView(item);
    // Moving from a child up to its parent does not open the parent, so one that is collapsed
    // stays collapsed.
    if (item->ExpandWhenSelected() && !node->isExpanded() && node != previousParent)
        node->setExpanded(true);
    if (FOnSelectionChanged)
        FOnSelectionChanged();
}

void TFrame_ViewConfigNavigator::ShowItemView(TTreeViewItem* item) {
    // Items that keep their view stay out of the recent list and so are not counted or freed by
    // FreeSurplusViews. Others move to the front, newest first and without duplicates.
    if (!item->KeepView()) {
        FRecent.removeAll(item);
        FRecent.prepend(item);
    }
    // Frames go into the scroll box's inner widget if it has one, else into the box itself.
    // Without a scroll box the host is null and no frame is made.
    QWidget* host = FScrollBox && FScrollBox->widget() ? FScrollBox->widget() : FScrollBox.data();
    if (!item->View() && host) {
        // The unique_ptr owns the new object until it proves to be a frame, and deletes it if it
        // is not. After the release the item refers to the frame, and FreeItemView disposes of it.
        std::unique_ptr<QObject> made(item->CreateFrameView(host));
        if (auto* frame = qobject_cast<TFrame_View*>(made.get())) {
            made.release();
            item->SetView(frame);
            // The size is stored before alignment can stretch the frame, so each later showing
            // still finds the original size to use as the minimum.
            frame->setProperty("DesignSize", frame->size());
            frame->RegisterViewedObject();
        }
    }
    TFrame_View* frame = item->View();
    if (frame && host) {
        // The host never gets smaller than the frame's design: the scroll box scrolls below that size
        // and stretches the frame above it.
        if (FScrollBox->widget())
            FScrollBox->widget()->setMinimumSize(frame->property("DesignSize").toSize());
        frame->setEnabled(true);
        frame->show();
        frame->SetDefaultAlign();
        frame->raise();
        FShownFrame = frame;
    }
    // An item that was just shown stands at the front of the list, while surplus ones are taken
    // from the end.
    FreeSurplusViews();
}

void TFrame_ViewConfigNavigator::FreeItemView(TTreeViewItem* item) {
    TFrame_View* frame = item ? item->View() : nullptr;
    if (!frame)
        return;
    // Unregistering comes first, so the frame is no longer a registered view while it waits for
    // deletion. The guard makes sure that the frame is let go even if this step throws.
    Swallowing([&] { frame->UnregisterViewedObjects(); });
    if (FShownFrame == frame)
        FShownFrame = nullptr;
    frame->hide();
    // deleteLater waits for the event loop, so frame code still on the call stack can finish.
    // Clearing the item's view makes ShowItemView build a new frame at the next selection.
    frame->deleteLater();
    item->SetView(nullptr);
}

void TFrame_ViewConfigNavigator::FreeSurplusViews() {
    // Null entries are removed first, so they do not count towards the limit.
    FRecent.removeAll(nullptr);
    while (FRecent.size() > MaxRecentViews)
        FreeItemView(FRecent.takeLast());
}

void TFrame_ViewConfigNavigator::FreeNodeViews(TTreeNode* node) {
    // Frees the frames of the node and of everything below it; the nodes and their items remain.
    ForSubtree(node, [this](TTreeNode* each) {
        if (TTreeViewItem* item = each->Item()) {
            FRecent.removeAll(item);
            FreeItemView(item);
        }
    });
}

void TFrame_ViewConfigNavigator::DeleteNodeWithItems(TTreeNode* node) {
    if (!node)
        return;
    // References into the subtree are cleared before it goes, or the next selection change or menu
    // click would use a deleted node.
    if (IsInSubtree(FPreviousNode, node))
        FPreviousNode = nullptr;
    if (IsInSubtree(FPopupNode, node))
        FPopupNode = nullptr;
    ForSubtree(node, [this](TTreeNode* each) { FRecent.removeAll(each->Item()); });
    // Deleting the current node makes Qt choose another; that change is kept from showing a frame.
    WithoutSelectionChange([&] { TNavigatorTree::DeleteNode(node); });
}

void TFrame_ViewConfigNavigator::SelectNode(TTreeNode* node) {
    TreeView->setCurrentItem(node);
}

// ---- notifications ----

void TFrame_ViewConfigNavigator::ViewNotify(const TViewNotification& record) {
    ViewRegister().NotifyRecord(record, nullptr);
    // A destroyed object must leave the watch list before its address becomes invalid.
    if (record.Kind == vnObjectDestroying)
        RegistrationManager().Unwatch(record.Obj);
    if (AsProject(record.Extra))
        TreeView->viewport()->update();
    if (record.Kind == vnDocumentModified)
        if (TProject* project = AsProject(record.Obj)) {
            // The save is not started inside the notification but by a posted message. If one
            // project changes several times before the message is handled, the first message saves
            // and the later ones find the field empty.
            FPendingSave = project;
            PostWindowMessage(this, WM_SAVE_PROJECT);
        }
}

void TFrame_ViewConfigNavigator::WMSaveProject() {
    TProject* project = FPendingSave;
    // Emptied before the save starts, so a change made meanwhile can queue the next one.
    FPendingSave = nullptr;
    if (!project || !project->SavePending())
        return;
    try {
        // Failures can come two ways: from the background work through the callback, or thrown by
        // this call itself into the catch below.
        project->SaveIfPendingInBackground([](const std::exception& e) { ShowException(e); });
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

bool TFrame_ViewConfigNavigator::event(QEvent* event) {
    if (TWindowMessageEvent* message = AsWindowMessage(event); message && message->Msg() == WM_SAVE_PROJECT) {
        GuardedCall([this] { WMSaveProject(); });
        return true;
    }
    return TFrame_View::event(event);
}

void TFrame_ViewConfigNavigator::ParentNotify(TObject* sender, const TViewNotification& record) {
    if (auto* item = dynamic_cast<TTreeViewItem*>(sender))
        ItemNotify(item, record);
}

void TFrame_ViewConfigNavigator::ItemNotify(TTreeViewItem* item, const TViewNotification& record) {
    // Only unit items that have a node in the tree are handled; notices to other items are
    // ignored.
    if (!AsTreeViewUnitNode(item) || !item->Node())
        return;
    switch (record.Kind) {
    case vnObjectDiscarding:
        RemoveUnitNode(item);
        break;
    case vnUnitReplaced:
        // A notice about a different unit than the item's own is not meant for this node.
        if (item->Object() == record.Obj)
            ReplaceUnitNode(item, record);
        break;
    case vnChildStructureChanged:
        RefreshChildNodes(item->Node());
        break;
    default:
        break;
    }
}

void TFrame_ViewConfigNavigator::RemoveUnitNode(TTreeViewItem* item) {
    TTreeNode* node = item->Node();
    QTreeWidgetItem* selected = TreeView->currentItem();
    // The selection moves while the node still exists, so the ordinary selection change can deal
    // with the old frame and show the next one.
    if (!selected || IsInSubtree(selected, node)) {
        QTreeWidgetItem* parent = node->parent();
        const int index = parent ? parent->indexOfChild(node) : TreeView->indexOfTopLevelItem(node);
        const int count = parent ? parent->childCount() : TreeView->topLevelItemCount();
        auto at = [&](int i) { return parent ? parent->child(i) : TreeView->topLevelItem(i); };
        // The next sibling is preferred, then the one before, then the parent: of the children 0,
        // 1 and 2, removing 1 selects 2, removing 2 selects 1, and an only child gives way to its
        // parent.
        QTreeWidgetItem* next = index + 1 < count ? at(index + 1) : index > 0 ? at(index - 1) : parent;
        SelectNode(AsTreeNode(next));
    }
    FreeNodeViews(node);
    DeleteNodeWithItems(node);
}

void TFrame_ViewConfigNavigator::ReplaceUnitNode(TTreeViewItem* item, const TViewNotification& record) {
    TTreeNode* node = item->Node();
    auto* parent = AsTreeNode(node->parent());
    auto* newUnit = dynamic_cast<TUnitBase*>(record.Extra);
    if (!parent || !newUnit)
        return;
    // The new node is added while the old one still exists, as the old one is passed along with
    // the parent. The selection can then go straight to the new node before the old one is
    // deleted.
    auto* added = AsTreeViewItem(newUnit->AddNavigatorNode(this, *FTree, node, parent));
    if (added)
        SelectNode(added->Node());
    FreeNodeViews(node);
    DeleteNodeWithItems(node);
}

void TFrame_ViewConfigNavigator::RefreshChildNodes(TTreeNode* node) {
    // The children are copied first, because the loop below deletes some of them and would shift
    // the indexes.
    QList<TTreeNode*> children;
    for (int i = 0; i < node->childCount(); ++i)
        children.append(AsTreeNode(node->child(i)));
    for (TTreeNode* child : children) {
        TTreeViewItem* item = child ? child->Item() : nullptr;
        if (!item)
            continue;
        // A child whose object is no longer selected goes, together with its frames and everything
        // below it.
        if (!item->IsObjectSelected()) {
            FreeNodeViews(child);
            DeleteNodeWithItems(child);
            continue;
        }
        // The existing children are refreshed before missing ones are added, so nodes just added
        // are not gone through again.
        RefreshChildNodes(child);
        TTreeNodeArray added;
        item->AddMissingChildNodes(added);
    }
}

// ---- popup ----

void TFrame_ViewConfigNavigator::ShowPopupFor(TTreeNode* node, const QPoint& globalPoint) {
    if (!node)
        return;
    // popup() returns at once, so the node is kept for the menu handlers. DeleteNodeWithItems
    // clears it if the node goes while the menu is open.
    FPopupNode = node;
    // Offered on every node, since CloseProject climbs from any node to its project.
    pum_CloseProject->setVisible(true);
    Pum_DeleteUnit->setVisible(AsTreeViewUnitNode(node->Item()) != nullptr);
    PopupMenu->popup(globalPoint);
}

QPoint TFrame_ViewConfigNavigator::KeyboardPopupPoint(TTreeNode* node) const {
    const QRect rect = TreeView->visualItemRect(node);
    const QPoint point(rect.left() + ScaleValue(10), rect.top() + ScaleValue(rect.height() / 2));
    // visualItemRect is given in viewport coordinates; the result is relative to this frame, which
    // is what the caller's mapToGlobal expects.
    return TreeView->viewport()->mapTo(this, point);
}

bool TFrame_ViewConfigNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu && (watched == TreeView || watched == TreeView->viewport())) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        GuardedCall([&] {
            // The keyboard opens the menu at the current node, the mouse at the node under the
            // pointer, which need not be the selected one.
            if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
                if (TTreeNode* node = AsTreeNode(TreeView->currentItem()))
                    ShowPopupFor(node, mapToGlobal(KeyboardPopupPoint(node)));
            } else if (TTreeNode* node = AsTreeNode(
                           TreeView->itemAt(TreeView->viewport()->mapFromGlobal(menuEvent->globalPos())))) {
                ShowPopupFor(node, menuEvent->globalPos());
            }
        });
        // The event is consumed even when no node was hit, so no other context menu handling
        // follows.
        return true;
    }
    return TFrame_View::eventFilter(watched, event);
}

void TFrame_ViewConfigNavigator::pum_CloseProjectClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor of this local restores the cursor on every way out, an exception included.
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    CloseProject(FPopupNode);
}

void TFrame_ViewConfigNavigator::Pum_DeleteUnitClick() {
    if (TTreeViewUnitNode* item = FPopupNode ? AsTreeViewUnitNode(FPopupNode->Item()) : nullptr)
        item->DeleteUnit();
}

void TFrame_ViewConfigNavigator::Pum_OpenFormClick() {
    TTreeViewItem* item = FPopupNode ? FPopupNode->Item() : nullptr;
    TForm_ViewProjectObject* window = item ? item->CreateProjectObjectWindow(this) : nullptr;
    if (!window)
        return;
    // If showing fails, the window is deleted here and the exception goes on to the guarded
    // caller.
    try {
        window->show();
    } catch (...) {
        delete window;
        throw;
    }
}

QIcon TFrame_ViewConfigNavigator::NodeIcon(const TTreeNode* node, bool selected) const {
    if (!node)
        return {};
    bool valid = false;
    // Each node carries two image indexes, one for the normal and one for the selected state. A
    // missing or out-of-range index gives an empty icon, and the delegate then leaves the model's
    // icon alone.
    const int index = node->data(0, Qt::UserRole + (selected ? 2 : 1)).toInt(&valid);
    return valid && index >= 0 && index < ImageList_TreeView.size() ? ImageList_TreeView[index] : QIcon();
}

// ---- save icon ----

bool TFrame_ViewConfigNavigator::DrawSaveIcon(QPainter& painter, TTreeNode* node, const QRect& textRect) {
    TTreeViewItem* item = node->Item();
    if (!item || !item->SaveIconEnd().isValid() || item->Unsaved())
        return false;
    // Each painting drops the previous timer and starts one for the time that is left: painted
    // 1800 ms before the end, the icon gets a timer of 1800 ms.
    item->SetSaveIconTimer(nullptr);
    const qint64 remaining = TTreeViewProjectNode::Now().msecsTo(item->SaveIconEnd());
    if (remaining <= 0) {
        item->ClearSaveIcon();
        return false;
    }
    painter.drawPixmap(textRect.left() - SaveIconOffset, textRect.top(), Image_Save16x16->pixmap());
    // The item or the tree may be gone when the timer fires, so both are held by guarded pointers.
    // The repaint it asks for comes back here with the time used up, and the icon is no longer
    // drawn.
    QPointer<TTreeViewItem> guarded(item);
    QPointer<QTreeWidget> tree(TreeView);
    item->SetSaveIconTimer(TSelfDestructTimer::Create(
        this, true, item,
        [guarded, tree](void*) {
            if (guarded)
                guarded->SaveIconTimerFired();
            if (tree)
                tree->viewport()->update();
        },
        int(remaining)));
    return true;
}

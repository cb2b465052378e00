/*
 * Presents an object's error list as a flat tree and counts its messages by kind. The model stores
 * just a row count and asks the frame for texts and images, which the frame reads from the list at
 * that moment. A change to the list must therefore be followed by SetRowCount, as happens on
 * assignment, notification, deletion and receipt of a message. The Delete key and the popup menu
 * both end in DeleteRow. The window at the end builds one frame over its own object and passes the
 * counts through.
 */
#include "FrameViewVSTErrors.h"

#include "AlignControls.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/gui/GuiUtilities.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/ErrorListObject.h"
#include "platform/WindowMessage.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTreeView>

namespace {

// The wParam carries a TObject pointer, which event hands to AcceptMessage.
constexpr int WM_ERROR_MESSAGE = WM_USER;

// Asked both when the popup menu is requested and in DeleteRow, so the two agree on which kinds
// may go. Hints, warnings, errors and application data errors stay in the list.
bool IsDeletable(std::uint8_t kind) {
    return kind == emkDebug || kind == emkException;
}

} // namespace

// The rows of the tree: as many as the frame says, each answered by the frame.
class TErrorListModel : public QAbstractTableModel {
public:
    // The frame is Qt parent as well as data source, so Qt deletes the model along with the frame
    // it refers to.
    explicit TErrorListModel(TFrame_ViewVSTErrors& frame) : QAbstractTableModel(&frame), FFrame(frame) {}
    // Qt requires the count to change between the begin and end calls. A reset makes the view drop
    // its selection and current row, so neither survives a change of the list.
    void SetRows(int count) {
        beginResetModel();
        FRows = count;
        endResetModel();
    }
    // Answers with the stored count rather than the list's live one, so the view sees a steady
    // number until the next reset. A valid parent has no children, which keeps the tree flat.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : TFrame_ViewVSTErrors::ColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole)
            return FFrame.VirtualStringTreeGetText(index.row(), index.column());
        // A negative image index must be caught here, because MessageImage uses its argument
        // directly as an array index and needs 0 to 5.
        if (role == Qt::DecorationRole) {
            const int image = FFrame.VirtualStringTreeGetImageIndex(index.row(), index.column());
            return image < 0 ? QVariant() : QVariant(TFrame_ViewVSTErrors::MessageImage(image));
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return TFrame_ViewVSTErrors::ColumnTitle(section);
        return {};
    }

private:
    TFrame_ViewVSTErrors& FFrame;
    int FRows = 0;
};

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewVSTErrors, TFrame_View)

QIcon TFrame_ViewVSTErrors::MessageImage(int index) {
    // Ordered by image index, not by message kind; VirtualStringTreeGetImageIndex translates
    // between the two.
    static const QColor colours[] = {QColor(160, 0, 160), Qt::gray, QColor(0, 128, 0), Qt::red,
                                     QColor(230, 160, 0), Qt::blue};
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before the circle is drawn; the corners
    // would show garbage otherwise.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(colours[index]);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 12, 12);
    return QIcon(pixmap);
}

TFrame_ViewVSTErrors::~TFrame_ViewVSTErrors() = default;

QString TFrame_ViewVSTErrors::ColumnTitle(int column) {
    static const QString titles[] = {QString(),
                                     QStringLiteral("GSN - Global Sequence Number"),
                                     QStringLiteral("SN - Sequence Number"),
                                     QStringLiteral("Date/Time"),
                                     QStringLiteral("Error Type"),
                                     QStringLiteral("Error Message")};
    return column >= 0 && column < ColumnCount ? titles[column] : QString();
}

QString TFrame_ViewVSTErrors::TypeText(int type) {
    // The position is the numeric message kind, since Kind() is passed in as the index: kind 4
    // reads "Application Data Error". The images table below relies on the same order.
    static const QString texts[] = {QStringLiteral("Hint"),
                                    QStringLiteral("Warning"),
                                    QStringLiteral("Error"),
                                    QStringLiteral("Debug"),
                                    QStringLiteral("Application Data Error"),
                                    QStringLiteral("Exception")};
    return type >= 0 && type < 6 ? texts[type] : QString();
}

void TFrame_ViewVSTErrors::Create(QObject* owner) {
    TFrame_View::Create(owner);
    BuildControls();
}

void TFrame_ViewVSTErrors::BuildControls() {
    VirtualStringTree = new QTreeView(this);
    VirtualStringTree->setObjectName(QStringLiteral("VirtualStringTree"));
    VirtualStringTree->setRootIsDecorated(false);
    VirtualStringTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    VirtualStringTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VirtualStringTree->setContextMenuPolicy(Qt::CustomContextMenu);
    FModel = new TErrorListModel(*this);
    // The model has to be set before the column settings below: the header has no sections until a
    // model supplies the six columns.
    VirtualStringTree->setModel(FModel);
    VirtualStringTree->setColumnWidth(0, 22);
    VirtualStringTree->setColumnWidth(4, 100);
    VirtualStringTree->setColumnWidth(5, 400);
    VirtualStringTree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    VirtualStringTree->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    WidenHeaderSectionsToCaptions(*VirtualStringTree->header());
    // Key presses go to the focused tree and not to the frame, so the frame watches the tree to
    // catch Delete.
    VirtualStringTree->installEventFilter(this);
    SetAlign(VirtualStringTree, TAlign::alClient);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    MenuItem_Delete = PopupMenu->addAction(QStringLiteral("Delete"));
    MenuItem_Delete->setObjectName(QStringLiteral("MenuItem_Delete"));
    connect(MenuItem_Delete, &QAction::triggered, this,
            [this] { GuardedCall([this] { MenuItem_DeleteClick(); }); });
    connect(VirtualStringTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        GuardedCall([&] {
            // For a scroll area the requested point is in viewport coordinates, which is why the
            // viewport maps it to the screen. A click below the last row yields an invalid index,
            // whose row is -1.
            if (QMenu* menu = VirtualStringTreeGetPopupMenu(VirtualStringTree->indexAt(point).row()))
                menu->popup(VirtualStringTree->viewport()->mapToGlobal(point));
        });
    });
}

// ---- the rows ----

QString TFrame_ViewVSTErrors::VirtualStringTreeGetText(int row, int column) const {
    TErrorMessageObject* message = FErrorList ? FErrorList->GetErrorMessage(row) : nullptr;
    if (!message)
        return {};
    // The message's ID fills the "GSN" column and its Sequence the "SN" column. Column 0 falls to
    // the default and stays blank.
    switch (column) {
    case 1:
        return QString::number(message->ID());
    case 2:
        return QString::number(message->Sequence());
    case 3:
        return QLocale().toString(message->Time(), QLocale::ShortFormat);
    case 4:
        return TypeText(message->Kind());
    case 5:
        return message->Text();
    default:
        return {};
    }
}

int TFrame_ViewVSTErrors::VirtualStringTreeGetImageIndex(int row, int column) const {
    TErrorMessageObject* message = FErrorList ? FErrorList->GetErrorMessage(row) : nullptr;
    if (!message || column != ImageColumn)
        return -1;
    // Maps a message kind to an image index: a hint (0) takes image 5, blue; an error (2) takes
    // image 3, red; kinds 4 and 5 share image 0, purple.
    static const int images[] = {5, 4, 3, 2, 0, 0};
    return message->Kind() < 6 ? images[message->Kind()] : -1;
}

QMenu* TFrame_ViewVSTErrors::VirtualStringTreeGetPopupMenu(int row) {
    // QMenu::popup returns at once, so the click arrives later and without a row.
    // MenuItem_DeleteClick depends on the row stored here.
    FPopupRow = row;
    TErrorMessageObject* message = FErrorList ? FErrorList->GetErrorMessage(row) : nullptr;
    return message && IsDeletable(message->Kind()) ? PopupMenu : nullptr;
}

void TFrame_ViewVSTErrors::VirtualStringTreeKeyDown(int key) {
    if (key != Qt::Key_Delete)
        return;
    const QModelIndexList selected = VirtualStringTree->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        DeleteRow(selected.first().row());
}

void TFrame_ViewVSTErrors::MenuItem_DeleteClick() {
    DeleteRow(FPopupRow);
}

void TFrame_ViewVSTErrors::DeleteRow(int row) {
    TErrorMessageObject* message = FErrorList ? FErrorList->GetErrorMessage(row) : nullptr;
    // The kind is tested again because the Delete key bypasses the popup menu's test, and because
    // the list may have changed while the menu was open.
    if (!message || !IsDeletable(message->Kind()) || !FObjectBasic)
        return;
    // Deletion goes through the object by position. Until SetRowCount follows, the model still
    // reports the old number of rows.
    FObjectBasic->DeleteError(row);
    SetRowCount();
}

void TFrame_ViewVSTErrors::SetRowCount() {
    FModel->SetRows(FErrorList ? FErrorList->Count() : 0);
}

int TFrame_ViewVSTErrors::RowCount() const {
    return FModel->rowCount(QModelIndex());
}

// ---- the object and its notifications ----

void TFrame_ViewVSTErrors::ObjectAssigned() {
    TFrame_View::ObjectAssigned();
    // A frame without an object of its own takes that of the form that owns it. This precedes the
    // lines below so that they work on the form's object too.
    if (!Obj())
        if (auto* form = dynamic_cast<TForm_View*>(Owner()))
            SetObj(form->Obj());
    FObjectBasic = AsObjectBasic(Obj());
    if (!FErrorList && FObjectBasic)
        FErrorList = FObjectBasic->ErrorList();
    SetRowCount();
}

void TFrame_ViewVSTErrors::ViewNotify(const TViewNotification& record) {
    TFrame_View::ViewNotify(record);
    // The test for a null record object matters: a frame without an object would otherwise match a
    // record without one, as two null pointers compare equal.
    if (record.Kind == vnErrorListChanged && record.Obj && record.Obj == Obj()) {
        SetRowCount();
        VirtualStringTree->viewport()->update();
    }
}

void TFrame_ViewVSTErrors::AcceptMessage(TObject* message) {
    // An error message that arrives while there is no list is not added; it falls through and is
    // treated like any other message.
    if (auto* error = AsErrorMessageObject(message); error && FErrorList) {
        // Ownership passes on here, so the sender must neither delete the message nor use it as
        // its own afterwards.
        FErrorList->AddMessage(std::unique_ptr<TErrorMessageObject>(error), false);
        SetRowCount();
        ViewRegister().Notify(this, vnErrorListChanged, nullptr);
        return;
    }
    auto* owned = dynamic_cast<TMessageObject*>(message);
    if (owned && owned->OwnedByList())
        delete owned;
}

bool TFrame_ViewVSTErrors::event(QEvent* event) {
    if (TWindowMessageEvent* message = AsWindowMessage(event);
        message && message->Msg() == WM_ERROR_MESSAGE) {
        // The sender must convert to TObject* before making the integer. With several base
        // classes, a derived pointer can hold a different address, and this cast would not adjust
        // it.
        GuardedCall([&] { AcceptMessage(reinterpret_cast<TObject*>(message->WParam())); });
        return true;
    }
    return TFrame_View::event(event);
}

bool TFrame_ViewVSTErrors::eventFilter(QObject* watched, QEvent* event) {
    // The key press is not consumed here; the base filter's result decides whether the tree
    // handles it as well.
    if (watched == VirtualStringTree && event->type() == QEvent::KeyPress)
        GuardedCall([&] { VirtualStringTreeKeyDown(static_cast<QKeyEvent*>(event)->key()); });
    return TFrame_View::eventFilter(watched, event);
}

int TFrame_ViewVSTErrors::CountOf(std::uint8_t kind) const {
    return FErrorList ? FErrorList->CountKind(kind) : 0;
}

int TFrame_ViewVSTErrors::DebugCount() const {
    return CountOf(emkDebug);
}
int TFrame_ViewVSTErrors::ErrorCount() const {
    return CountOf(emkError);
}
int TFrame_ViewVSTErrors::ExceptionCount() const {
    return CountOf(emkException);
}
int TFrame_ViewVSTErrors::HintCount() const {
    return CountOf(emkHint);
}
int TFrame_ViewVSTErrors::WarningCount() const {
    return CountOf(emkWarning);
}

// ---- the window ----

T_DEFINE_CLASS(TForm_ViewVSTErrors, TForm_View)

void TForm_ViewVSTErrors::CreateForObject(QObject* parent, TObject* object) {
    // The base call comes first because FormCreate reads Obj() for the title's frame.
    TForm_View::CreateForObject(parent, object);
    FormCreate();
}

void TForm_ViewVSTErrors::FormCreate() {
    setWindowTitle(QStringLiteral("Hints, Warnings and Errors summary"));
    FFrame = TFrame_View::Build<TFrame_ViewVSTErrors>(this);
    FFrame->setParent(this);
    SetAlign(FFrame, TAlign::alClient);
    // ObjectAssigned refreshes the model that BuildControls makes, so the frame must be fully
    // built before it is given an object.
    FFrame->SetObject(Obj());
    FFrame->RegisterViewedObject();
}

// FFrame is a QPointer: it is null before FormCreate and again once the frame is destroyed, and
// the counts then read 0.
int TForm_ViewVSTErrors::DebugCount() const {
    return FFrame ? FFrame->DebugCount() : 0;
}
int TForm_ViewVSTErrors::ErrorCount() const {
    return FFrame ? FFrame->ErrorCount() : 0;
}
int TForm_ViewVSTErrors::ExceptionCount() const {
    return FFrame ? FFrame->ExceptionCount() : 0;
}
int TForm_ViewVSTErrors::HintCount() const {
    return FFrame ? FFrame->HintCount() : 0;
}
int TForm_ViewVSTErrors::WarningCount() const {
    return FFrame ? FFrame->WarningCount() : 0;
}

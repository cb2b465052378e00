/*
 * Checks the window that lists an object's error messages: the text and image of each row, the
 * counts per kind, deleting, and messages that arrive while it is open. Rows come from the
 * object's error list when the form is built, and later through WM_USER messages sent to the frame
 * or a vnErrorListChanged notification. The fixture adds one message of each kind before it builds
 * the form.
 */
#include "definitions/ModelRegistrations.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/ErrorListObject.h"
#include "platform/WindowMessage.h"
#include "views/FrameViewVSTErrors.h"

#include <QAbstractItemModel>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A function-local static, so one count serves the whole run; a test that left a message alive
// would upset the next one to count.
int& MessagesAlive() {
    static int count = 0;
    return count;
}

// A message object that is no error message and counts the living instances.
class TCountedMessage : public TMessageObject {
public:
    // ownedByList tells the base whether the receiver has to free the message, which the count
    // then proves.
    explicit TCountedMessage(bool ownedByList) : TMessageObject(nullptr, ownedByList) { ++MessagesAlive(); }
    ~TCountedMessage() override { --MessagesAlive(); }
};

// An object with an error list of the six kinds in order, in the summary window.
class ErrorListViews : public testing::Test {
protected:
    ErrorListViews() : FObject(TObjectBasic::BuildWithParent<TObjectBase>(nullptr)) {
        // Kinds run from 0 to 5 and the rows follow the same order, so "text 3" is the debug
        // message in row 3.
        for (std::uint8_t kind = emkHint; kind <= emkException; ++kind)
            FObject->ErrorList()->AddMessage(
                TErrorMessageObject::CreateMessage(FObject->ErrorList(), kind,
                                                   QStringLiteral("text %1").arg(kind), QString(), nullptr),
                false);
        FForm.reset(TForm_View::BuildForObject<TForm_ViewVSTErrors>(nullptr, FObject.get()));
    }
    TFrame_ViewVSTErrors& Frame() const { return *FForm->Frame(); }

    // Members die in reverse order: the form goes before the object it shows, and both go before
    // the registrations.
    TModelRegistrations FModel;
    std::unique_ptr<TObjectBase> FObject;
    std::unique_ptr<TForm_ViewVSTErrors> FForm;
};

} // namespace

TEST_F(ErrorListViews, RowsShowEachMessage) {
    EXPECT_EQ(FForm->windowTitle(), "Hints, Warnings and Errors summary");
    EXPECT_EQ(Frame().RowCount(), 6);
    auto* model = Frame().VirtualStringTree->model();
    const QStringList titles = {"",
                                "GSN - Global Sequence Number",
                                "SN - Sequence Number",
                                "Date/Time",
                                "Error Type",
                                "Error Message"};
    for (int column = 0; column < titles.size(); ++column)
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), titles[column]);
    const QStringList types = {"Hint", "Warning", "Error", "Debug", "Application Data Error", "Exception"};
    const int images[] = {5, 4, 3, 2, 0, 0};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(Frame().VirtualStringTreeGetText(row, 4), types[row]);
        EXPECT_EQ(Frame().VirtualStringTreeGetText(row, 5), QStringLiteral("text %1").arg(row));
        EXPECT_EQ(Frame().VirtualStringTreeGetText(row, 1),
                  QString::number(FObject->ErrorList()->GetErrorMessage(row)->ID()));
        EXPECT_EQ(Frame().VirtualStringTreeGetImageIndex(row, 4), images[row]);
        EXPECT_EQ(Frame().VirtualStringTreeGetImageIndex(row, 3), -1);
        EXPECT_TRUE(Frame().VirtualStringTreeGetText(row, 0).isEmpty());
    }
    EXPECT_TRUE(Frame().VirtualStringTreeGetText(6, 5).isEmpty());
    EXPECT_EQ(FForm->HintCount(), 1);
    EXPECT_EQ(FForm->ExceptionCount(), 1);
}

TEST_F(ErrorListViews, OnlyDebugAndExceptionRowsAreDeleted) {
    EXPECT_EQ(Frame().VirtualStringTreeGetPopupMenu(0), nullptr);
    Frame().VirtualStringTree->setCurrentIndex(Frame().VirtualStringTree->model()->index(0, 0));
    QTest::keyClick(Frame().VirtualStringTree, Qt::Key_Delete);
    EXPECT_EQ(Frame().RowCount(), 6) << "a hint stays";
    EXPECT_EQ(Frame().VirtualStringTreeGetPopupMenu(5), Frame().PopupMenu);
    // Row 0 was the last one made current, yet the exception in row 5 goes: the command acts on
    // the row whose menu was asked for.
    Frame().MenuItem_Delete->trigger();
    EXPECT_EQ(Frame().RowCount(), 5);
    EXPECT_EQ(FForm->ExceptionCount(), 0);
    // Row 3, the debug message, kept its number because only a row below it was removed.
    Frame().VirtualStringTree->setCurrentIndex(Frame().VirtualStringTree->model()->index(3, 0));
    QTest::keyClick(Frame().VirtualStringTree, Qt::Key_Delete);
    EXPECT_EQ(Frame().RowCount(), 4);
    EXPECT_EQ(FForm->DebugCount(), 0);
}

TEST_F(ErrorListViews, Message1024OwnsItsPayload) {
    // release() hands the message to the frame as a bare integer, so from here on only the
    // receiver can free it.
    SendWindowMessage(
        &Frame(), WM_USER,
        reinterpret_cast<std::intptr_t>(
            TErrorMessageObject::CreateError(nullptr, QStringLiteral("late"), QString(), nullptr).release()));
    EXPECT_EQ(Frame().RowCount(), 7);
    EXPECT_EQ(Frame().VirtualStringTreeGetText(6, 5), "late");
    auto* freed = new TCountedMessage(true);
    SendWindowMessage(&Frame(), WM_USER, reinterpret_cast<std::intptr_t>(freed));
    EXPECT_EQ(MessagesAlive(), 0);
    EXPECT_EQ(Frame().RowCount(), 7) << "not shown";
    // Not owned by the list, so the unique_ptr frees it; a delete by the frame as well would free
    // it twice.
    auto kept = std::make_unique<TCountedMessage>(false);
    SendWindowMessage(&Frame(), WM_USER, reinterpret_cast<std::intptr_t>(kept.get()));
    EXPECT_EQ(MessagesAlive(), 1);
}

TEST_F(ErrorListViews, TheListChangingResetsTheRows) {
    FObject->ErrorList()->Clear();
    FObject->Notify(FObject.get(), vnErrorListChanged, nullptr);
    EXPECT_EQ(Frame().RowCount(), 0);
    for (int count : {Frame().DebugCount(), Frame().ErrorCount(), Frame().ExceptionCount(),
                      Frame().HintCount(), Frame().WarningCount()})
        EXPECT_EQ(count, 0);
}

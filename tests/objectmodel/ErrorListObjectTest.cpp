/*
 * Checks error messages and the list that holds them. Messages come from the Create functions, go
 * in through AddMessage, whose flag asks for replacement by key, and are read back by index, key
 * or kind. Where a test must know whether a message was freed, it takes a TObjectRef beforehand
 * and asks that, since the raw pointer may no longer be used. The last part joins a list to a view
 * register, where the owner changes the list first and then announces it.
 */
#include "objectmodel/ErrorListObject.h"
#include "foundation/Exceptions.h"
#include "foundation/ViewRegisterObject.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ErrorMessageObjectTest, KindTexts) {
    // Kinds 0 to 5 have names. The last entry is for 6, one past them, which must still return a
    // text. The loop bound has to match the length of this array.
    const char* expected[] = {"Hint", "Warning", "Error", "Debug", "Application Data Error", "Exception", ""};
    for (std::uint8_t kind = 0; kind < 7; ++kind)
        EXPECT_EQ(TErrorMessageObject(nullptr, false, kind, "t", "", nullptr).KindText(),
                  QString::fromLatin1(expected[kind]));
}

TEST(ErrorMessageObjectTest, ExceptionMessageKeepsClassAndText) {
    const EUserAbort abort = EUserAbort::Create();
    // Given no text of its own, the message takes the exception's. A text that is passed in wins,
    // as "given" does below.
    auto m = TErrorMessageObject::CreateException(nullptr, true, QString(), abort);
    EXPECT_EQ(m->Kind(), emkException);
    EXPECT_EQ(m->Text(), abort.Message());
    EXPECT_EQ(m->ExceptionClass(), &EUserAbort::ClassRef());
    EXPECT_TRUE(m->OwnedByList());
    auto other = TErrorMessageObject::CreateException(nullptr, false, "given", std::runtime_error("x"));
    EXPECT_EQ(other->Text(), "given");
    // A standard exception has no class reference of the kind EUserAbort offers, so this stays
    // null and callers must expect that.
    EXPECT_EQ(other->ExceptionClass(), nullptr);
    EXPECT_GT(other->ID(), m->ID());
    EXPECT_EQ(AsErrorMessageObject(m.get()), m.get());
    TObject plain;
    EXPECT_EQ(AsErrorMessageObject(&plain), nullptr);
}

TEST(ErrorListObjectTest, AddingTheSameMessageTwiceKeepsOneEntry) {
    TErrorListObject list(nullptr);
    // Released to a raw pointer so that the same message can be passed to AddMessage twice.
    TErrorMessageObject* m = TErrorMessageObject::CreateError(&list, "e", "", nullptr).release();
    EXPECT_EQ(list.AddMessage(m, false), 0);
    // Even with the replace flag a message already in the list is just found again at index 0.
    // Replacing it with itself would free the entry being kept.
    EXPECT_EQ(list.AddMessage(m, true), 0);
    EXPECT_EQ(list.Count(), 1);
}

TEST(ErrorListObjectTest, ReplacingByKeyTakesThePlaceAndFreesTheOld) {
    TErrorListObject list(nullptr);
    list.AddMessage(TErrorMessageObject::CreateError(&list, "first", "", nullptr), false);
    TErrorMessageObject* first = TErrorMessageObject::CreateError(&list, "k1", "K", nullptr).release();
    list.AddMessage(first, true);
    list.AddMessage(TErrorMessageObject::CreateError(&list, "last", "", nullptr), false);
    // Must be taken while the message is alive, because the replacement below leaves the pointer
    // first dangling.
    const TObjectRef probe = TObjectRef(first);
    TErrorMessageObject* second = TErrorMessageObject::CreateError(&list, "k2", "K", nullptr).release();
    // The new message takes over index 1 from the one with the same key, so "last" stays at 2 and
    // the count at 3.
    EXPECT_EQ(list.AddMessage(second, true), 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetErrorMessage(1), second);
    EXPECT_FALSE(probe.IsAlive());
    // Sequence follows the order of adding and not the place in the list: three messages went in
    // before this one, which sits at index 1.
    EXPECT_EQ(second->Sequence(), 3);
    // Without the replace flag the keyed message is appended.
    list.AddMessage(TErrorMessageObject::CreateError(&list, "k3", "K", nullptr), false);
    EXPECT_EQ(list.Count(), 4);
    TErrorMessageObject* found = nullptr;
    int index = -1;
    // Two entries now carry the key, at 1 and 3. Starting at 2 skips the first and finds the later
    // one.
    ASSERT_TRUE(list.FindByKey("K", 2, found, index));
    EXPECT_EQ(index, 3);
    // Keys are compared with case, so "k" does not match "K".
    EXPECT_FALSE(list.FindByKey("k", 0, found, index));
}

// Both calls ask for replacement and both messages stay, so the flag alone does not push out an
// entry.
TEST(ErrorListObjectTest, EmptyKeyWithReplaceAppends) {
    TErrorListObject list(nullptr);
    list.AddMessage(TErrorMessageObject::CreateError(&list, "a", "", nullptr), true);
    list.AddMessage(TErrorMessageObject::CreateError(&list, "b", "", nullptr), true);
    EXPECT_EQ(list.Count(), 2);
}

TEST(ErrorListObjectTest, CountsByKind) {
    TErrorListObject list(nullptr);
    list.AddMessage(TErrorMessageObject::CreateError(&list, "e1", "", nullptr), false);
    list.AddMessage(TErrorMessageObject::CreateMessage(&list, emkWarning, "w", "", nullptr), false);
    list.AddMessage(TErrorMessageObject::CreateError(&list, "e2", "", nullptr), false);
    list.AddMessage(TErrorMessageObject::CreateException(&list, false, "", std::runtime_error("x")), false);
    // The exception is counted under its own kind and does not raise the number of errors.
    EXPECT_EQ(list.CountErrors(), 2);
    EXPECT_EQ(list.CountWarnings(), 1);
    EXPECT_EQ(list.CountExceptions(), 1);
    EXPECT_EQ(list.CountHints(), 0);
    EXPECT_EQ(list.CountDebug(), 0);
    EXPECT_EQ(list.CountKind(emkApplicationDataError), 0);
    // Four entries end at index 3. An index outside the range, on either side, gives null instead
    // of raising.
    EXPECT_EQ(list.GetErrorMessage(4), nullptr);
    EXPECT_EQ(list.GetErrorMessage(-1), nullptr);
}

TEST(ErrorListObjectTest, ClearLeavesForeignUnownedMessagesAlive) {
    TErrorListObject other(nullptr);
    // Made for the other list and kept by this unique_ptr, so it must survive being cleared out of
    // a list that merely refers to it.
    auto foreign = TErrorMessageObject::CreateError(&other, "foreign", "", nullptr);
    TErrorListObject list(nullptr);
    list.AddMessage(foreign.get(), false);
    TErrorMessageObject* own = TErrorMessageObject::CreateError(&list, "own", "", nullptr).release();
    list.AddMessage(own, false);
    const TObjectRef ownProbe = TObjectRef(own);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(ownProbe.IsAlive());
    // Reading the text shows the message is still alive after the list let go of it.
    EXPECT_EQ(foreign->Text(), "foreign");
}

TEST(ErrorListObjectTest, DeleteFreesOwnedMessages) {
    TErrorListObject list(nullptr);
    // The list is named as the owner here, which is why removing the entry also frees the message.
    TErrorMessageObject* m = TErrorMessageObject::CreateError(&list, "x", "", nullptr).release();
    list.AddMessage(m, false);
    const TObjectRef probe = TObjectRef(m);
    list.Delete(0);
    EXPECT_FALSE(probe.IsAlive());
}

// An object with an error list that announces each change to its views.
class TCheckedObject : public TObject {
public:
    TErrorListObject Errors{this};
    TViewRegisterObject Views{this};

    void AddError(const std::exception& e) {
        Errors.AddMessage(TErrorMessageObject::CreateException(&Errors, false, QString(), e).release(),
                          false);
        // Sent after the change, so a view that reads the list in response already sees the new
        // entry.
        NotifyErrorListChanged(Views, this);
    }
    void DeleteError(int index) {
        Errors.Delete(index);
        NotifyErrorListChanged(Views, this);
    }
};

class TCountingView : public TObject, public IConfigObjView {
public:
    TViewNotifyRoutine GetNotifyRoutine() override {
        // The routine captures this view by pointer and so must not be called after the view is
        // gone.
        return [this](TObject*, const TViewNotification& r) {
            Kinds.append(r.Kind);
            Senders.append(r.Obj);
        };
    }
    QString GetViewName() const override { return QStringLiteral("Errors"); }
    QList<int> Kinds;
    TObjectArray Senders;
};

TEST(ErrorListObjectTest, ChangesAreAnnouncedWith1751) {
    TCheckedObject object;
    TCountingView view;
    // Declared after the object and the view, so it is destroyed before both.
    TViewRegistration registration(object.Views, &view);
    object.AddError(EApplication(QStringLiteral("failed")));
    object.AddError(std::runtime_error("other"));
    EXPECT_EQ(object.Errors.CountExceptions(), 2);
    object.DeleteError(0);
    EXPECT_EQ(object.Errors.Count(), 1);
    // Two additions and one deletion give three notices. The sender is the object that holds the
    // list, not the list itself.
    EXPECT_EQ(view.Kinds, QList<int>({1751, 1751, 1751}));
    EXPECT_EQ(view.Senders, TObjectArray({&object, &object, &object}));
}

} // namespace

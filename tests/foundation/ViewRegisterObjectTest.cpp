/*
 * Exercises the register that passes notifications on to views and model objects, and the manager
 * classes that work with it. Views write to a shared log as they are served, so the tests read the
 * order of delivery from it, newest registration first. Their optional actions unregister, free,
 * throw or notify again in the middle of a delivery, which shows what becomes of the receivers
 * still waiting. Error boxes are collected by a scripted user interface and counted there. Later
 * tests cover a manager that forwards to a target and one that keeps a viewer registered with
 * several models.
 */
#include "foundation/ViewRegisterObject.h"
#include "foundation/Exceptions.h"
#include "platform/ScriptedUiServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A view that logs "name:kind" and then runs an optional action.
class TTestView : public TObject, public IConfigObjView {
public:
    TTestView(QString name, QStringList& log) : FName(std::move(name)), FLog(log) {}

    TViewNotifyRoutine GetNotifyRoutine() override {
        // The routine captures this, so it must not be called once the view is gone. The register
        // has to pass the receiver itself as the first argument.
        return [this](TObject* view, const TViewNotification& record) {
            EXPECT_EQ(view, this);
            // The entry is written before the action runs, because the action may throw or delete
            // this view.
            FLog.append(FName + QLatin1Char(':') + QString::number(record.Kind));
            if (OnNotify)
                OnNotify(record);
        };
    }
    QString GetViewName() const override { return FName; }

    std::function<void(const TViewNotification&)> OnNotify;

private:
    QString FName;
    QStringList& FLog;
};

// A model object that takes notifications through its handler.
class TTestReceiver : public TObject, public INotificationReceiver {
public:
    TNotificationHandler GetNotificationHandler() override {
        // Unlike a view's routine, this handler is also given the excluded object, so the receiver
        // can see whom the sender left out.
        return [this](TObject*, const TViewNotification& record, TObject* except) {
            HandleNotification(record, except);
        };
    }
    void HandleNotification(const TViewNotification& record, TObject* except) override {
        Records.append(record);
        Excepts.append(except);
    }
    QList<TViewNotification> Records;
    QList<TObject*> Excepts;
};

class ViewRegisterTest : public testing::Test {
protected:
    // The order of the members matters: each is declared after what it refers to. The views are
    // destroyed before the register while they may still be registered with it.
    TScriptedUiServices Ui;
    TUiServicesScope UiScope{Ui};
    TObject Owner;
    TViewRegisterObject Register{&Owner};
    QStringList Log;
    TTestView A{"A", Log}, B{"B", Log}, C{"C", Log};

    void RegisterABC() {
        Register.ViewRegister(&A);
        Register.ViewRegister(&B);
        Register.ViewRegister(&C);
    }
};

TEST_F(ViewRegisterTest, ServesNewestFirstAndMovesReRegisteredToFront) {
    RegisterABC();
    Register.Notify(&Owner, 1101, nullptr);
    EXPECT_EQ(Log, QStringList({"C:1101", "B:1101", "A:1101"}));
    Log.clear();
    // Registering A again adds no second entry, so the count stays 3 and only its place changes.
    Register.ViewRegister(&A);
    EXPECT_EQ(Register.Count(), 3);
    Register.Notify(&Owner, 1100, nullptr);
    EXPECT_EQ(Log, QStringList({"A:1100", "C:1100", "B:1100"}));
}

TEST_F(ViewRegisterTest, SkipsExceptAndHandsTheSameRecordToAll) {
    RegisterABC();
    QList<const TViewNotification*> seen;
    QList<TObject*> data;
    A.OnNotify = C.OnNotify = [&](const TViewNotification& r) {
        seen.append(&r);
        data.append(r.Data);
    };
    // B is both the record's data and the excluded object. It still reaches the others as data;
    // only the last argument keeps B itself from being served.
    Register.NotifyRecord(MakeViewNotificationEx(1501, &Owner, 0, &B, 3, nullptr), &B);
    EXPECT_EQ(Log, QStringList({"C:1501", "A:1501"}));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(data, TObjectArray({&B, &B}));
}

TEST_F(ViewRegisterTest, ReceiverUnregisteredDuringDeliveryIsNotServed) {
    RegisterABC();
    // C is served first, so A is still waiting in this delivery when it is removed.
    C.OnNotify = [&](const TViewNotification&) { Register.ViewUnRegister(&A); };
    Register.Notify(&Owner, 1101, nullptr);
    EXPECT_EQ(Log, QStringList({"C:1101", "B:1101"}));
    EXPECT_EQ(Register.Count(), 2);
}

TEST_F(ViewRegisterTest, ReceiverRegisteredDuringDeliveryWaitsForTheNextOne) {
    RegisterABC();
    TTestView d("D", Log);
    B.OnNotify = [&](const TViewNotification&) { Register.ViewRegister(&d); };
    Register.Notify(&Owner, 1, nullptr);
    EXPECT_EQ(Log, QStringList({"C:1", "B:1", "A:1"}));
    Log.clear();
    // Otherwise B would register d again during the second delivery.
    B.OnNotify = nullptr;
    Register.Notify(&Owner, 2, nullptr);
    EXPECT_EQ(Log, QStringList({"D:2", "C:2", "B:2", "A:2"}));
}

TEST_F(ViewRegisterTest, NestedDeliveryHasItsOwnSnapshot) {
    RegisterABC();
    B.OnNotify = [&](const TViewNotification& r) {
        // Reacting to kind 1 alone keeps the inner delivery, which serves B as well, from starting
        // another one without end.
        if (r.Kind == 1)
            Register.Notify(&Owner, 2, nullptr);
    };
    C.OnNotify = [&](const TViewNotification& r) {
        if (r.Kind == 2)
            Register.ViewUnRegister(&A);
    };
    // The inner delivery begins at the front again, so C is served a second time although the
    // outer one has already passed it.
    Register.Notify(&Owner, 1, nullptr);
    // The inner delivery removes A from the outer one too.
    EXPECT_EQ(Log, QStringList({"C:1", "B:1", "C:2", "B:2"}));
}

TEST_F(ViewRegisterTest, RaisingReceiverGivesOneErrorBoxAfterDeliveryAndOthersAreServed) {
    RegisterABC();
    B.OnNotify = [](const TViewNotification&) { throw EApplication(QStringLiteral("boom")); };
    // The start value of -1 tells "A was never served" apart from "no box yet", which is 0.
    int boxesDuringDelivery = -1;
    A.OnNotify = [&](const TViewNotification&) { boxesDuringDelivery = int(Ui.Requests().size()); };
    Register.Notify(&Owner, 1101, nullptr);
    EXPECT_EQ(Log, QStringList({"C:1101", "B:1101", "A:1101"}));
    EXPECT_EQ(boxesDuringDelivery, 0);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList{"boom"});
    EXPECT_EQ(Ui.Requests().size(), 1);
}

TEST_F(ViewRegisterTest, ErrorBoxOfNestedDeliveryWaitsForTheOutermost) {
    // The inner delivery runs on a second register, so the wait for the outermost delivery has to
    // hold across registers, not just within one.
    TObject otherOwner;
    TViewRegisterObject other(&otherOwner);
    TTestView inner("I", Log);
    inner.OnNotify = [](const TViewNotification&) { throw EApplication(QStringLiteral("inner")); };
    other.ViewRegister(&inner);
    int boxesAfterInner = -1;
    A.OnNotify = [&](const TViewNotification&) {
        other.Notify(&otherOwner, 1, nullptr);
        boxesAfterInner = int(Ui.Requests().size());
    };
    Register.ViewRegister(&A);
    Register.Notify(&Owner, 1, nullptr);
    EXPECT_EQ(boxesAfterInner, 0);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList{"inner"});
}

TEST_F(ViewRegisterTest, UserAbortIsSilent) {
    RegisterABC();
    // An abort by the user ends only B's own turn: A is still served, which makes three entries,
    // and no box appears.
    B.OnNotify = [](const TViewNotification&) { throw EUserAbort::Create(); };
    Register.Notify(&Owner, 1, nullptr);
    EXPECT_EQ(Log.size(), 3);
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

TEST_F(ViewRegisterTest, ForeignExceptionEndsDeliveryAndLeavesRegisterUsable) {
    RegisterABC();
    B.OnNotify = [](const TViewNotification&) { throw std::runtime_error("foreign"); };
    // An exception that is not one of the application's own leaves Notify at once, so A, which is
    // next in line, gets nothing.
    EXPECT_THROW(Register.Notify(&Owner, 1, nullptr), std::runtime_error);
    EXPECT_EQ(Log, QStringList({"C:1", "B:1"}));
    B.OnNotify = nullptr;
    Log.clear();
    // No stale snapshot: unregistering and delivering work as before.
    Register.ViewUnRegister(&C);
    Register.Notify(&Owner, 2, nullptr);
    EXPECT_EQ(Log, QStringList({"B:2", "A:2"}));
}

TEST_F(ViewRegisterTest, ReceiverDeletingItselfDuringDelivery) {
    auto self = std::make_unique<TTestView>("S", Log);
    TViewRegistration registration(Register, self.get());
    Register.ViewRegister(&A);
    // The registration object has already registered this view. Registering it again after A moves
    // it ahead of A, and C then goes in front, which gives the order C, S, A.
    Register.ViewRegister(self.get());
    Register.ViewRegister(&C);
    self->OnNotify = [&](const TViewNotification&) {
        registration.Reset();
        // This destroys the view together with the function that is running, so it has to be the
        // last statement.
        self.reset();
    };
    Register.Notify(&Owner, 1, nullptr);
    EXPECT_EQ(Log, QStringList({"C:1", "S:1", "A:1"}));
    EXPECT_EQ(Register.Count(), 2);
}

TEST_F(ViewRegisterTest, ReceiverFreedWithoutUnregisteringIsNeverCalled) {
    auto doomed = std::make_unique<TTestView>("D", Log);
    Register.ViewRegister(doomed.get());
    Register.ViewRegister(&C);
    // The freed view is next in line and has not been unregistered. The register must notice by
    // itself that it is gone, both in this delivery and in later ones.
    C.OnNotify = [&](const TViewNotification&) { doomed.reset(); };
    Register.Notify(&Owner, 1, nullptr);
    EXPECT_EQ(Log, QStringList({"C:1"}));
    C.OnNotify = nullptr;
    Register.Notify(&Owner, 2, nullptr);
    EXPECT_EQ(Register.GetViewersByName(QString()), TObjectArray({&C}));
}

TEST_F(ViewRegisterTest, RegisterFreedDuringItsOwnDelivery) {
    auto reg = std::make_unique<TViewRegisterObject>(&Owner);
    reg->ViewRegister(&A);
    reg->ViewRegister(&B);
    // The register disappears while its own Notify is still running. Notify must not touch it
    // after B returns, so A is not served.
    B.OnNotify = [&](const TViewNotification&) { reg.reset(); };
    reg->Notify(&Owner, 1, nullptr);
    EXPECT_EQ(Log, QStringList({"B:1"}));
}

TEST_F(ViewRegisterTest, RegistrationObjectUnregistersAndSurvivesItsRegister) {
    {
        TViewRegistration registration(Register, &A);
        EXPECT_EQ(Register.Count(), 1);
    }
    EXPECT_EQ(Register.Count(), 0);
    auto reg = std::make_unique<TViewRegisterObject>(&Owner);
    TViewRegistration registration(*reg, &B);
    reg.reset();
    // The register is already gone, so this must do nothing. The test has no check here; it passes
    // if the call, and the destructor after it, return normally.
    registration.Reset();
}

TEST_F(ViewRegisterTest, ServesNotificationReceiversWithExcept) {
    TTestReceiver receiver;
    Register.ViewRegister(&receiver);
    Register.ViewRegister(&A);
    // B is not registered here, yet it still arrives as the excluded object. The index is not
    // given and becomes -1.
    Register.NotifyRecord(MakeViewNotification(1130, &Owner, 0), &B);
    ASSERT_EQ(receiver.Records.size(), 1);
    EXPECT_EQ(receiver.Records[0].Kind, 1130);
    EXPECT_EQ(receiver.Records[0].Value, 0);
    EXPECT_EQ(receiver.Records[0].Index, -1);
    EXPECT_EQ(receiver.Excepts[0], &B);
}

TEST_F(ViewRegisterTest, GetViewersByNameMatchesExactly) {
    TTestReceiver receiver;
    TTestView a2("A", Log), lower("a", Log);
    Register.ViewRegister(&A);
    Register.ViewRegister(&receiver);
    Register.ViewRegister(&lower);
    Register.ViewRegister(&a2);
    EXPECT_EQ(Register.GetViewersByName("A"), TObjectArray({&a2, &A}));
    // An empty name matches every view, newest first. The receiver has no view name and is left
    // out even then.
    EXPECT_EQ(Register.GetViewersByName(QString()), TObjectArray({&a2, &lower, &A}));
    EXPECT_TRUE(Register.GetViewersByName("B").isEmpty());
}

TEST(ViewNotificationTest, FillRoutines) {
    TObject o, d, e;
    // Every field gets a different value, so two arguments stored in the wrong place would show.
    TViewNotification r = MakeViewNotificationEx(1505, &o, 7, &d, 9, &e);
    EXPECT_EQ(r.Kind, 1505);
    EXPECT_EQ(r.Obj, &o);
    EXPECT_EQ(r.Value, 7);
    EXPECT_EQ(r.Data, &d);
    EXPECT_EQ(r.Index, 9);
    EXPECT_EQ(r.Extra, &e);
    InitViewNotification(r);
    EXPECT_EQ(r.Kind, 0);
    EXPECT_EQ(r.Obj, nullptr);
    EXPECT_EQ(r.Value, -1);
    EXPECT_EQ(r.Data, nullptr);
    EXPECT_EQ(r.Index, -1);
    EXPECT_EQ(r.Extra, nullptr);
    r = MakeViewNotification(1109, &o, 40001);
    EXPECT_EQ(r.Obj, &o);
    EXPECT_EQ(r.Value, 40001);
    EXPECT_EQ(r.Data, nullptr);
    EXPECT_EQ(r.Index, -1);
    EXPECT_EQ(r.Extra, nullptr);
}

TEST_F(ViewRegisterTest, ManagerServesOnlyWhileActiveAndForwardsToTarget) {
    auto manager = TObjectViewNotificationManager::CreateForTarget(&A);
    Register.ViewRegister(manager.get());
    Register.Notify(&Owner, 1, nullptr);
    EXPECT_TRUE(Log.isEmpty());
    manager->Active = true;
    Register.Notify(&Owner, 2, nullptr);
    EXPECT_EQ(Log, QStringList{"A:2"});
    // The register holds the manager, not A, so its own comparison with the excluded object does
    // not match. The manager has to leave A out itself.
    Register.Notify(&Owner, 3, &A);
    EXPECT_EQ(Log, QStringList{"A:2"});
    EXPECT_EQ(manager->GetViewName("x"), "A");
    manager->Target = nullptr;
    EXPECT_EQ(manager->GetViewName("x"), "x");
}

TEST_F(ViewRegisterTest, ManagerRunsAfterCreateAndReplaceableHandler) {
    struct TCounting : TObjectViewNotificationManager {
        using TObjectViewNotificationManager::TObjectViewNotificationManager;
        // This is called by Create and not by the base constructor, where a virtual call would not
        // reach this override.
        void AfterCreate() override { Created = true; }
        bool Created = false;
    };
    TTestReceiver target;
    auto manager = TObjectViewNotificationManager::Create<TCounting>(nullptr, &target);
    EXPECT_TRUE(manager->Created);
    manager->Active = true;
    Register.ViewRegister(manager.get());
    Register.Notify(&Owner, 1103, nullptr);
    ASSERT_EQ(target.Records.size(), 1);
    int calls = 0;
    // Once set, this handler takes the place of forwarding, so the target's count of records stays
    // at 1.
    manager->OnViewNotify = [&](TObjectViewNotificationManager* m, const TViewNotification&, TObject*) {
        EXPECT_EQ(m, manager.get());
        ++calls;
    };
    Register.Notify(&Owner, 1103, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(target.Records.size(), 1);
}

// A model that viewers register with.
class TTestModel : public TObject, public IObjectViewRegistration {
public:
    TViewRegisterObject Views{this};
    QList<std::pair<TObject*, bool>> Parts;
    void RegisterView(TObject* view) override { Views.ViewRegister(view); }
    void UnregisterView(TObject* view) override { Views.ViewUnRegister(view); }
    // Only the call is recorded, so that the test can check which viewer and flag were passed on.
    void RegisterViewOnParts(TObject* view, bool flag) override { Parts.append({view, flag}); }
};

TEST_F(ViewRegisterTest, ViewerManagerWatchesAndUnwatches) {
    TTestModel m1, m2;
    TObject plain;
    {
        TViewerRegistrationManager manager(&A);
        // The list holds a null and names m1 twice; its five entries leave a count of three.
        manager.WatchAll({&m1, nullptr, &m2, &plain, &m1});
        EXPECT_EQ(manager.ViewedObjList().Count(), 3);
        EXPECT_TRUE(manager.IsWatching(&m2));
        EXPECT_EQ(m1.Views.Count(), 1);
        manager.WatchDeep(&m2, true);
        EXPECT_EQ(m2.Parts, (QList<std::pair<TObject*, bool>>{{&A, true}}));
        // One call is enough to drop m1, although it was named twice.
        manager.Unwatch(&m1);
        EXPECT_EQ(m1.Views.Count(), 0);
        EXPECT_FALSE(manager.IsWatching(&m1));
        manager.UnwatchAll();
        EXPECT_EQ(m2.Views.Count(), 0);
        EXPECT_EQ(manager.ViewedObjList().Count(), 0);
        // Something has to be watched when the manager goes out of scope, or the check after the
        // block would prove nothing.
        manager.Watch(&m1);
    }
    // Freeing the manager unregisters its viewer.
    EXPECT_EQ(m1.Views.Count(), 0);
}

TEST_F(ViewRegisterTest, ViewerManagerOutlivesItsModels) {
    TViewerRegistrationManager manager(&A);
    auto model = std::make_unique<TTestModel>();
    manager.Watch(model.get());
    model.reset();
    // The freed model keeps its slot in the list, which now reads as null, and UnwatchAll has to
    // pass over it.
    EXPECT_EQ(manager.ViewedObjList().Items(0), nullptr);
    manager.UnwatchAll();
}

TEST(ViewerRegistrationManagerTest, NilManagerDoesNothing) {
    TObject o;
    // These static forms take the manager as an argument, so a caller without one needs no check
    // of its own.
    EXPECT_FALSE(TViewerRegistrationManager::IsWatching(nullptr, &o));
    TViewerRegistrationManager::Unwatch(nullptr, &o);
    TViewerRegistrationManager::UnwatchAll(nullptr);
}

} // namespace

/*
 * Checks how TMessageManagerObject numbers, looks up and frees messages, and how message IDs and
 * class checks work. A message names its manager when constructed but enters the list only through
 * Add, which is also where it gets its sequence number. The ID comes earlier, from a counter
 * shared by all messages, so tests that move this counter have to put it back.
 */
#include "foundation/MessageObject.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Smallest = std::numeric_limits<std::int64_t>::min();

} // namespace

TEST(MessageObject, MessagesBelongingToTheManagerAreNumberedInOrderOfAdding) {
    TMessageManagerObject manager;
    TMessageManagerObject other;
    auto* first = new TMessageObject(&manager);
    auto* second = new TMessageObject(&manager);
    const auto foreign = std::make_unique<TMessageObject>(&other);

    EXPECT_EQ(first->Manager(), &manager);
    // Add returns the list index, which differs from the sequence: foreign takes index 1 but no
    // number, so first, at index 2, gets sequence 1.
    EXPECT_EQ(manager.Add(second), 0);
    EXPECT_EQ(manager.Add(foreign.get()), 1);
    EXPECT_EQ(manager.Add(first), 2);
    EXPECT_EQ(second->Sequence(), 0);
    EXPECT_EQ(first->Sequence(), 1);
    EXPECT_EQ(foreign->Sequence(), 0);

    // Adding a message again returns its old index and uses up no number, which is why the next
    // one is 2.
    EXPECT_EQ(manager.Add(second), 0);
    EXPECT_EQ(second->Sequence(), 0);
    EXPECT_EQ(manager.NextSequence(), 2);
    EXPECT_LT(first->ID(), second->ID());
    manager.Delete(2);
    manager.Delete(1);
    manager.Delete(0);
}

TEST(MessageObject, DeleteFreesOwnedAndBelongingMessagesOnly) {
    TMessageManagerObject other;
    const auto foreign = std::make_unique<TMessageObject>(&other);
    const auto basic = std::make_unique<TMessageBasicObject>(nullptr);
    auto manager = std::make_unique<TMessageManagerObject>();
    auto* belonging = new TMessageObject(manager.get());
    auto* owned = new TMessageObject(&other, true);
    auto* kept = new TMessageObject(manager.get());
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (TMessageBasicObject* m :
         {static_cast<TMessageBasicObject*>(belonging), static_cast<TMessageBasicObject*>(foreign.get()),
          static_cast<TMessageBasicObject*>(owned), basic.get(), static_cast<TMessageBasicObject*>(kept)})
        manager->Add(m);

    // Entry 3 is a basic object, not a TMessageObject, so the lookup gives null just as it does
    // for an index outside the list.
    EXPECT_EQ(manager->GetMessage(3), nullptr);
    EXPECT_EQ(manager->GetMessage(5), nullptr);
    EXPECT_EQ(manager->GetMessage(-1), nullptr);
    EXPECT_EQ(manager->GetMessage(2), owned);
    // Deleting from the back keeps the lower indexes valid. The message marked as owned is freed
    // although it belongs to another manager; foreign and basic only leave the list.
    manager->Delete(3);
    manager->Delete(2);
    manager->Delete(1);
    manager->Delete(0);
    EXPECT_FALSE(LiveInstances::IsAlive(belonging));
    EXPECT_FALSE(LiveInstances::IsAlive(owned));
    EXPECT_TRUE(LiveInstances::IsAlive(foreign.get()));
    EXPECT_TRUE(LiveInstances::IsAlive(basic.get()));
    EXPECT_EQ(manager->Count(), 1);
    EXPECT_THROW(manager->Delete(1), EListError);
    manager->Delete(0);
    EXPECT_FALSE(LiveInstances::IsAlive(kept));
}

TEST(MessageObject, CountersWrapFromTheLargestToTheSmallest) {
    TMessageManagerObject manager;
    // A plain increment past the largest signed value is undefined in C++, so the step to the
    // smallest has to be made explicitly.
    manager.SetNextSequence(Largest);
    EXPECT_EQ(manager.NextSequence(), Largest);
    EXPECT_EQ(manager.NextSequence(), Smallest);
    EXPECT_EQ(manager.NextSequence(), Smallest + 1);

    SetNextGlobalMessageID(Largest);
    const TMessageObject last(nullptr);
    const TMessageObject wrapped(nullptr);
    EXPECT_EQ(last.ID(), Largest);
    EXPECT_EQ(wrapped.ID(), Smallest);
    EXPECT_EQ(NextGlobalMessageID(), Smallest + 1);
    // Later messages in this process draw from the same counter, so it is not left near the
    // smallest value.
    SetNextGlobalMessageID(0);
    EXPECT_EQ(NextGlobalMessageID(), 0);
}

TEST(MessageObject, ClassChecksAndChangeRecord) {
    TMessageManagerObject manager;
    TMessageObject message(&manager);
    TMessageRecordChanged record(1101, QStringLiteral("Unit 1"),
                                 {QStringLiteral("Name"), QStringLiteral("ID")});
    EXPECT_EQ(AsMessageManagerObject(&manager), &manager);
    EXPECT_EQ(AsMessageManagerObject(&message), nullptr);
    EXPECT_EQ(AsMessageObject(&message), &message);
    EXPECT_EQ(AsMessageObject(nullptr), nullptr);
    EXPECT_EQ(AsMessageRecordChanged(&record), &record);
    EXPECT_EQ(AsMessageRecordChanged(&message), nullptr);
    EXPECT_EQ(record.Kind(), 1101);
    EXPECT_EQ(record.Text(), QStringLiteral("Unit 1"));
    EXPECT_EQ(record.Values(), TStringArray({QStringLiteral("Name"), QStringLiteral("ID")}));
    EXPECT_EQ(TMessageObject(nullptr).Manager(), nullptr);
    EXPECT_TRUE(TMessageObject(nullptr).Time().isValid());
}

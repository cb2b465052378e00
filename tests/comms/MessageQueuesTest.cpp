/*
 * Checks a ring of message slots that returns its entries in posting order and grows by one slot
 * when a post finds it full. One slot stays unused, so a ring of n slots holds n - 1 entries, and
 * MaxSlots bounds the growth. The queue owns the posted objects until a fetch hands them over;
 * counting the live instances shows when they are freed. The CS variant is the one used by two
 * threads at once.
 */
#include "comms/MessageQueues.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the live instances, so that a test sees which entries were freed.
class TCountedMessage : public TObject {
public:
    explicit TCountedMessage(int number) : Number(number) { ++Alive; }
    ~TCountedMessage() override { --Alive; }

    // A plain int without locking, so counted objects are kept to a single thread; the two-thread
    // case posts texts only.
    static inline int Alive = 0;
    int Number;
};

QString TakeText(TCircularMessageQueue& queue) {
    // The record is local, so an object fetched along with the text is freed when this function
    // returns.
    TMessageQueueRec rec;
    return queue.FetchRec(rec) ? rec.Text : QStringLiteral("<empty>");
}

QString TakeAll(TCircularMessageQueue& queue) {
    QString texts;
    while (!queue.IsEmpty())
        texts += TakeText(queue);
    return texts;
}

// A queue at its limit: MaxSlots slots holding MaxSlots - 1 counted objects numbered from 0.
void FillToTheLimit(TCircularMessageQueue& queue, int maxSlots) {
    queue.MaxSlots = maxSlots;
    // With the default limit of 10000 slots this posts 9999 objects, numbered 0 to 9998. A failed
    // assertion leaves only this helper, not the test that called it.
    for (int i = 0; i < maxSlots - 1; ++i)
        ASSERT_TRUE(queue.PostObject(1, std::make_unique<TCountedMessage>(i)));
    ASSERT_EQ(queue.Capacity(), maxSlots);
    ASSERT_EQ(queue.Count(), maxSlots - 1);
}

} // namespace

TEST(MessageQueue, TwoSlotsHoldOneEntryAndTheSecondPostGrowsTheRingByOne) {
    TCircularMessageQueue queue;
    EXPECT_EQ(queue.Capacity(), 2);
    EXPECT_TRUE(queue.IsEmpty());
    ASSERT_TRUE(queue.PostText(5000, QStringLiteral("A")));
    EXPECT_EQ(queue.Capacity(), 2);
    // Full refers to the present two slots, not to MaxSlots: the next post still succeeds by
    // growing the ring.
    EXPECT_TRUE(queue.IsFull());
    ASSERT_TRUE(queue.PostText(5000, QStringLiteral("B")));
    EXPECT_EQ(queue.Capacity(), 3);
    EXPECT_EQ(queue.Count(), 2);
}

TEST(MessageQueue, GrowingAWrappedRingKeepsThePostingOrder) {
    TCircularMessageQueue queue;
    queue.PostText(1, QStringLiteral("A"));
    queue.PostText(1, QStringLiteral("B"));
    // Taking A frees a slot in the ring of three, so C fits without growth and D is the post that
    // makes it four.
    EXPECT_EQ(TakeText(queue), QStringLiteral("A"));
    // The write index wraps to 0 behind the oldest entry, then the ring grows.
    queue.PostText(1, QStringLiteral("C"));
    queue.PostText(1, QStringLiteral("D"));
    EXPECT_EQ(queue.Capacity(), 4);
    EXPECT_EQ(TakeAll(queue), QStringLiteral("BCD"));
    // Three more entries fill the four slots to their usable limit again, which goes wrong if
    // growing left the read or write index misplaced.
    for (const QString& text : {QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G")})
        queue.PostText(1, text);
    EXPECT_EQ(TakeAll(queue), QStringLiteral("EFG"));
}

TEST(MessageQueue, EntriesCarryTheirFieldsAndEmptySlotsTheDefaults) {
    TCircularMessageQueue queue;
    queue.PostData(7, QByteArrayLiteral("\x01\x02"), 42);
    queue.Post(8, QByteArrayLiteral("x"), QStringLiteral("text"), std::make_unique<TCountedMessage>(3), 9);
    TMessageQueueRec rec;
    // GetRec removes the entry it returns, as FetchRec does, so the next call yields the second
    // message.
    ASSERT_TRUE(queue.GetRec(rec));
    EXPECT_EQ(rec.MessageID, 7u);
    EXPECT_EQ(rec.Data, QByteArrayLiteral("\x01\x02"));
    EXPECT_EQ(rec.Param, 42);
    // PostData passes no object, so that field stays null.
    EXPECT_EQ(rec.DataObject, nullptr);
    TMessageQueueRec second;
    ASSERT_TRUE(queue.FetchRec(second));
    EXPECT_EQ(second.MessageID, 8u);
    EXPECT_EQ(second.Text, QStringLiteral("text"));
    EXPECT_EQ(static_cast<TCountedMessage*>(second.DataObject.get())->Number, 3);
    EXPECT_EQ(second.Param, 9);
}

TEST(MessageQueue, GetOnAnEmptyQueueLeavesItsOutputs) {
    TCircularMessageQueue queue;
    std::uint32_t id = 11;
    QByteArray data("kept");
    QString text = QStringLiteral("kept");
    std::unique_ptr<TObject> object = std::make_unique<TCountedMessage>(1);
    // The raw pointer is kept for comparison, to show that the very same object is still held and
    // not an equal replacement.
    TObject* const before = object.get();
    std::int32_t param = 12;
    EXPECT_FALSE(queue.Get(id, data, text, object, param));
    EXPECT_EQ(id, 11u);
    EXPECT_EQ(data, QByteArray("kept"));
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_EQ(object.get(), before);
    EXPECT_EQ(param, 12);
}

TEST(MessageQueue, AtTheLimitAPostIsRefusedOrReplacesTheOldest) {
    {
        TCircularMessageQueue queue;
        FillToTheLimit(queue, TCircularMessageQueue::DefaultMaxSlots);
        // A refused post has still taken the object over by unique_ptr, so it must be freed: the
        // count stays at 9999.
        EXPECT_FALSE(queue.PostObject(1, std::make_unique<TCountedMessage>(-1)));
        EXPECT_EQ(queue.Count(), 9999);
        EXPECT_EQ(TCountedMessage::Alive, 9999);
        TMessageQueueRec rec;
        ASSERT_TRUE(queue.FetchRec(rec));
        // Number 0 is still first, so the refused post displaced nothing.
        EXPECT_EQ(static_cast<TCountedMessage*>(rec.DataObject.get())->Number, 0);
    }
    // The inner scope ends the first queue, so the counts below start from zero again.
    EXPECT_EQ(TCountedMessage::Alive, 0);

    TCircularMessageQueue queue;
    queue.OverwriteOldest = true;
    FillToTheLimit(queue, TCircularMessageQueue::DefaultMaxSlots);
    EXPECT_TRUE(queue.PostObject(1, std::make_unique<TCountedMessage>(-1)));
    EXPECT_EQ(queue.Capacity(), 10000);
    EXPECT_EQ(queue.Count(), 9999);
    // The oldest object was freed; the newest is last.
    EXPECT_EQ(TCountedMessage::Alive, 9999);
    TMessageQueueRec rec;
    ASSERT_TRUE(queue.FetchRec(rec));
    EXPECT_EQ(static_cast<TCountedMessage*>(rec.DataObject.get())->Number, 1);
}

TEST(MessageQueue, ClearAndDestructionFreeEveryQueuedObject) {
    {
        TCircularMessageQueueCS queue;
        for (int i = 0; i < 5; ++i)
            queue.Post(1, QByteArray(16, 'x'), QString(), std::make_unique<TCountedMessage>(i), -1);
        // The fetched object is freed inside TakeText, which leaves four of the five alive.
        TakeText(queue);
        EXPECT_EQ(TCountedMessage::Alive, 4);
        queue.Clear();
        EXPECT_EQ(TCountedMessage::Alive, 0);
        EXPECT_TRUE(queue.IsEmpty());
        // Posted after Clear, to show that the queue can be used again and that its destructor has
        // an object left to free.
        queue.PostObject(1, std::make_unique<TCountedMessage>(9));
    }
    EXPECT_EQ(TCountedMessage::Alive, 0);
}

TEST(MessageQueue, TwoThreadsPassAHundredThousandTextsInOrder) {
    constexpr int Total = 100000;
    TCircularMessageQueueCS queue;
    std::unique_ptr<QThread> producer(QThread::create([&queue] {
        // A refused post means the ring is at its limit, so the same number is retried until the
        // consumer has made room. Skipping it would leave a gap in the sequence.
        for (int i = 0; i < Total; ++i)
            while (!queue.PostText(5000, QString::number(i)))
                QThread::yieldCurrentThread();
    }));
    producer->start();
    int expected = 0;
    bool inOrder = true;
    while (expected < Total) {
        TMessageQueueRec rec;
        // An empty queue only means that the producer is behind; the loop ends by the number of
        // texts received.
        if (!queue.FetchRec(rec)) {
            QThread::yieldCurrentThread();
            continue;
        }
        inOrder = inOrder && rec.Text == QString::number(expected);
        ++expected;
    }
    // The thread must have finished before its QThread object is destroyed.
    producer->wait();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_LE(queue.Capacity(), TCircularMessageQueue::DefaultMaxSlots);
}

// First-in first-out queues of small message records in a ring of slots that grows on demand.
#pragma once

#include "platform/ClassRef.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// One entry. An empty slot holds id 0, no data, no object, Param -1 and an empty text.
struct TMessageQueueRec {
    std::uint32_t MessageID = 0;
    // An owned byte block; null when not used.
    QByteArray Data;
    // An owned object; nil when not used.
    std::unique_ptr<TObject> DataObject;
    std::int32_t Param = -1;
    QString Text;
};

// A ring of N slots holds at most N - 1 entries; it starts with two slots and grows by one only when
// full, up to MaxSlots. A queued entry owns its data and object until it is taken.
class TCircularMessageQueue {
public:
    static constexpr std::int32_t DefaultMaxSlots = 10000;

    TCircularMessageQueue();
    virtual ~TCircularMessageQueue();
    TCircularMessageQueue(const TCircularMessageQueue&) = delete;
    TCircularMessageQueue& operator=(const TCircularMessageQueue&) = delete;

    // False when empty; the outputs are then left as they were.
    virtual bool Get(std::uint32_t& id, QByteArray& data, QString& text, std::unique_ptr<TObject>& object,
                     std::int32_t& param);
    virtual bool GetRec(TMessageQueueRec& rec);
    virtual std::int32_t Count();
    virtual std::int32_t Capacity();
    // Frees every entry's data and object; failures are swallowed.
    virtual void Clear();
    // False when the queue is at its limit and OverwriteOldest is off; nothing is stored then.
    virtual bool Post(std::uint32_t id, QByteArray data, const QString& text, std::unique_ptr<TObject> object,
                      std::int32_t param);
    virtual bool PostData(std::uint32_t id, QByteArray data, std::int32_t param);
    virtual bool PostObject(std::uint32_t id, std::unique_ptr<TObject> object);
    virtual bool PostText(std::uint32_t id, const QString& text);
    // The taking operation of a consumer; guarded in the locked queue.
    virtual bool Fetch(std::uint32_t& id, QByteArray& data, QString& text, std::unique_ptr<TObject>& object,
                       std::int32_t& param);
    bool FetchRec(TMessageQueueRec& rec);

    bool IsEmpty() { return Count() == 0; }
    // Fewer than two free slots.
    bool IsFull() { return Capacity() < Count() + 2; }

    bool OverwriteOldest = false;
    std::int32_t MaxSlots = DefaultMaxSlots;

protected:
    // Lengthens the ring by one slot; false at the limit.
    bool Grow();

private:
    // Takes the oldest entry out of its slot.
    TMessageQueueRec TakeOldest();

    std::vector<TMessageQueueRec> FSlots;
    std::int32_t FReadIndex = 0;
    std::int32_t FWriteIndex = 0;
};

// The same queue for one posting and one taking thread: the shared operations run under one lock.
// Consumers take with Fetch or FetchRec; Get and GetRec are not guarded.
class TCircularMessageQueueCS : public TCircularMessageQueue {
public:
    TCircularMessageQueueCS() = default;
    ~TCircularMessageQueueCS() override;

    std::int32_t Count() override;
    std::int32_t Capacity() override;
    void Clear() override;
    bool Post(std::uint32_t id, QByteArray data, const QString& text, std::unique_ptr<TObject> object,
              std::int32_t param) override;
    bool Fetch(std::uint32_t& id, QByteArray& data, QString& text, std::unique_ptr<TObject>& object,
               std::int32_t& param) override;

private:
    std::recursive_mutex FLock;
};

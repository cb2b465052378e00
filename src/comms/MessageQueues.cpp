/*
 * Keeps message records in a ring where FReadIndex marks the oldest entry and FWriteIndex the next
 * slot to fill; equal indexes mean empty, so one slot has to stay free. The posting helpers end in
 * Post, which grows a full ring, drops the oldest entry or refuses. The locked subclass overrides
 * the virtual Post and Fetch, so the base helpers that call them are guarded too.
 */
#include "MessageQueues.h"

#include <utility>

TCircularMessageQueue::TCircularMessageQueue() : FSlots(2) {}

TCircularMessageQueue::~TCircularMessageQueue() {
    TCircularMessageQueue::Clear();
}

TMessageQueueRec TCircularMessageQueue::TakeOldest() {
    // Emptying the slot ends its ownership, and the index moves on before the caller frees the
    // record, so Clear advances even when freeing throws.
    TMessageQueueRec rec = std::exchange(FSlots[std::size_t(FReadIndex)], TMessageQueueRec());
    FReadIndex = (FReadIndex + 1) % std::int32_t(FSlots.size());
    return rec;
}

bool TCircularMessageQueue::Get(std::uint32_t& id, QByteArray& data, QString& text,
                                std::unique_ptr<TObject>& object, std::int32_t& param) {
    if (FReadIndex == FWriteIndex)
        return false;
    TMessageQueueRec rec = TakeOldest();
    id = rec.MessageID;
    data = std::move(rec.Data);
    text = std::move(rec.Text);
    object = std::move(rec.DataObject);
    param = rec.Param;
    return true;
}

bool TCircularMessageQueue::GetRec(TMessageQueueRec& rec) {
    return Get(rec.MessageID, rec.Data, rec.Text, rec.DataObject, rec.Param);
}

std::int32_t TCircularMessageQueue::Count() {
    if (FWriteIndex == FReadIndex)
        return 0;
    if (FWriteIndex > FReadIndex)
        return FWriteIndex - FReadIndex;
    // The entries wrap round the end: with 5 slots, read 3 and write 1 they sit in 3, 4 and 0, and
    // 5 + 1 - 3 = 3.
    return std::int32_t(FSlots.size()) + FWriteIndex - FReadIndex;
}

std::int32_t TCircularMessageQueue::Capacity() {
    return std::int32_t(FSlots.size());
}

void TCircularMessageQueue::Clear() {
    while (FReadIndex != FWriteIndex) {
        try {
            TakeOldest();
        } catch (...) {
            // A failing destructor must not keep the other entries.
        }
    }
}

bool TCircularMessageQueue::Grow() {
    const std::int32_t oldCount = std::int32_t(FSlots.size());
    if (oldCount + 1 > MaxSlots)
        return false;
    FSlots.emplace_back();
    // When the entries wrap, the new end slot would fall between them, so those from FReadIndex up
    // move one place, last first to avoid overwriting. With 3 slots, read 2 and write 1, slot 2
    // moves to 3, read becomes 3, and slots 1 and 2 are free.
    if (FWriteIndex < FReadIndex) {
        for (std::int32_t i = oldCount - 1; i >= FReadIndex; --i)
            FSlots[std::size_t(i + 1)] = std::move(FSlots[std::size_t(i)]);
        FSlots[std::size_t(FReadIndex)] = TMessageQueueRec();
        ++FReadIndex;
    }
    return true;
}

bool TCircularMessageQueue::Post(std::uint32_t id, QByteArray data, const QString& text,
                                 std::unique_ptr<TObject> object, std::int32_t param) {
    // With MaxSlots 3 the ring holds 2 entries at most. A third post then either fails, and its
    // object is freed with the parameter, or takes out the oldest entry and leaves 2 again.
    if (IsFull() && !Grow()) {
        if (!OverwriteOldest)
            return false;
        TakeOldest();
    }
    TMessageQueueRec& slot = FSlots[std::size_t(FWriteIndex)];
    slot.MessageID = id;
    slot.Data = std::move(data);
    slot.Param = param;
    slot.DataObject = std::move(object);
    slot.Text = text;
    FWriteIndex = (FWriteIndex + 1) % std::int32_t(FSlots.size());
    return true;
}

bool TCircularMessageQueue::PostData(std::uint32_t id, QByteArray data, std::int32_t param) {
    return Post(id, std::move(data), QString(), nullptr, param);
}

bool TCircularMessageQueue::PostObject(std::uint32_t id, std::unique_ptr<TObject> object) {
    return Post(id, QByteArray(), QString(), std::move(object), -1);
}

bool TCircularMessageQueue::PostText(std::uint32_t id, const QString& text) {
    return Post(id, QByteArray(), text, nullptr, -1);
}

bool TCircularMessageQueue::Fetch(std::uint32_t& id, QByteArray& data, QString& text,
                                  std::unique_ptr<TObject>& object, std::int32_t& param) {
    return Get(id, data, text, object, param);
}

bool TCircularMessageQueue::FetchRec(TMessageQueueRec& rec) {
    return Fetch(rec.MessageID, rec.Data, rec.Text, rec.DataObject, rec.Param);
}

TCircularMessageQueueCS::~TCircularMessageQueueCS() {
    try {
        // Clears while FLock still exists; the base destructor then finds an empty ring.
        const std::lock_guard lock(FLock);
        TCircularMessageQueue::Clear();
    } catch (...) {
        // Nothing is left to report a failure to.
    }
}

std::int32_t TCircularMessageQueueCS::Count() {
    const std::lock_guard lock(FLock);
    return TCircularMessageQueue::Count();
}

std::int32_t TCircularMessageQueueCS::Capacity() {
    const std::lock_guard lock(FLock);
    return TCircularMessageQueue::Capacity();
}

void TCircularMessageQueueCS::Clear() {
    try {
        const std::lock_guard lock(FLock);
        TCircularMessageQueue::Clear();
    } catch (...) {
        // Clearing never fails its caller.
    }
}

bool TCircularMessageQueueCS::Post(std::uint32_t id, QByteArray data, const QString& text,
                                   std::unique_ptr<TObject> object, std::int32_t param) {
    // The lock must be recursive: the base Post calls IsFull, which calls this class's locking
    // Capacity and Count on the same thread.
    const std::lock_guard lock(FLock);
    return TCircularMessageQueue::Post(id, std::move(data), text, std::move(object), param);
}

bool TCircularMessageQueueCS::Fetch(std::uint32_t& id, QByteArray& data, QString& text,
                                    std::unique_ptr<TObject>& object, std::int32_t& param) {
    // The base Fetch takes through Get, which has no lock of its own, so this one covers it.
    const std::lock_guard lock(FLock);
    return TCircularMessageQueue::Fetch(id, data, text, object, param);
}

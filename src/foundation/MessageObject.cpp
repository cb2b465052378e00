/*
 * Creates, numbers and frees messages. A message takes its global ID and time when constructed,
 * but its sequence number only when it is added to the manager that is its owner. Both counters
 * advance through TakeAndAdvance, and Delete asks FreesMessage whether the message goes along with
 * its entry.
 */
#include "MessageObject.h"

T_DEFINE_CLASS(TMessageBasicObject, TObject)
T_DEFINE_CLASS(TMessageObject, TMessageBasicObject)
T_DEFINE_CLASS(TMessageManagerObject, TList)
T_DEFINE_CLASS(TMessageRecordChanged, TObject)

namespace {

std::int64_t GlobalMessageCounter = 0;

// Returns the counter and advances it, wrapping without signed overflow.
std::int64_t TakeAndAdvance(std::int64_t& counter) {
    const std::int64_t value = counter;
    // Unsigned addition may wrap, so 9223372036854775807 is followed by -9223372036854775808.
    counter = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) + 1u);
    return value;
}

} // namespace

std::int64_t NextGlobalMessageID() {
    return TakeAndAdvance(GlobalMessageCounter);
}

void SetNextGlobalMessageID(std::int64_t id) {
    GlobalMessageCounter = id;
}

TMessageManagerObject* AsMessageManagerObject(TObject* object) {
    return dynamic_cast<TMessageManagerObject*>(object);
}

TMessageObject* AsMessageObject(TObject* object) {
    return dynamic_cast<TMessageObject*>(object);
}

TMessageRecordChanged* AsMessageRecordChanged(TObject* object) {
    return dynamic_cast<TMessageRecordChanged*>(object);
}

TMessageObject::TMessageObject(TObject* owner, bool ownedByList)
    : TMessageBasicObject(owner), FManager(AsMessageManagerObject(owner)), FOwnedByList(ownedByList),
      FID(NextGlobalMessageID()), FTime(QDateTime::currentDateTime()) {}

std::int64_t TMessageManagerObject::NextSequence() {
    return TakeAndAdvance(FNextSequence);
}

void TMessageManagerObject::AssignSequence(TMessageBasicObject* message) {
    // A message made for another list keeps the sequence number it has.
    if (message && message->Owner() == this)
        if (auto* numbered = AsMessageObject(message))
            numbered->SetSequence(NextSequence());
}

int TMessageManagerObject::Add(TMessageBasicObject* message) {
    const int index = IndexOf(message);
    // Adding a message again uses up no number and leaves its sequence unchanged.
    if (index >= 0)
        return index;
    AssignSequence(message);
    return TList::Add(message);
}

TMessageObject* TMessageManagerObject::GetMessage(int index) const {
    return index < 0 || index >= Count() ? nullptr : AsMessageObject(Items(index));
}

bool TMessageManagerObject::FreesMessage(const TObject* item) const {
    const auto* message = dynamic_cast<const TMessageObject*>(item);
    // Either condition is enough: the message is flagged as owned by its list, or it was made for
    // this manager. Other items only lose their entry.
    return message && (message->OwnedByList() || message->Owner() == this);
}

void TMessageManagerObject::Delete(int index) {
    TObject* const item = Items(index);
    // Settled while the item is still listed; the item is destroyed only after its entry is gone,
    // so the list does not point to a dead object.
    const bool freeIt = FreesMessage(item);
    TList::Delete(index);
    if (freeIt)
        delete item;
}

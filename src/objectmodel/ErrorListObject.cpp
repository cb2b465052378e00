/*
 * Collects messages about one object in a list that may own them. The static creators build a
 * message of a given kind, and AddMessage then appends it or lets it take the place of an entry
 * with the same key. FindByKey, CountKind and Clear work on the entries through the base manager's
 * index and iteration. Adding, replacing and clearing each follow the message's ownership, which
 * decides whether an entry that leaves the list is deleted.
 */
#include "ErrorListObject.h"

#include "foundation/Exceptions.h"
#include "foundation/ViewRegisterObject.h"

T_DEFINE_CLASS(TErrorMessageObject, TMessageObject)
T_DEFINE_CLASS(TErrorListObject, TMessageManagerObject)

TErrorMessageObject::TErrorMessageObject(TObject* list, bool ownedByList, std::uint8_t kind, QString text,
                                         QString key, TObject* viewDefinition)
    : TMessageObject(list, ownedByList), FText(std::move(text)), FKey(std::move(key)),
      FViewDefinition(viewDefinition) {
    SetKind(kind);
}

std::unique_ptr<TErrorMessageObject> TErrorMessageObject::CreateMessage(TObject* list, std::uint8_t kind,
                                                                        const QString& text,
                                                                        const QString& key,
                                                                        TObject* viewDefinition) {
    return std::make_unique<TErrorMessageObject>(list, false, kind, text, key, viewDefinition);
}

std::unique_ptr<TErrorMessageObject> TErrorMessageObject::CreateError(TObject* list, const QString& text,
                                                                      const QString& key,
                                                                      TObject* viewDefinition) {
    return CreateMessage(list, emkError, text, key, viewDefinition);
}

std::unique_ptr<TErrorMessageObject> TErrorMessageObject::CreateException(TObject* list, bool ownedByList,
                                                                          const QString& text,
                                                                          const std::exception& e) {
    auto message = std::make_unique<TErrorMessageObject>(
        list, ownedByList, emkException, text.isEmpty() ? ExceptionMessage(e) : text, QString(), nullptr);
    // Just the program's own Exception type carries a class reference; for a std::runtime_error,
    // say, the cast gives null and FExceptionClass stays null.
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        message->FExceptionClass = &own->ClassType();
    return message;
}

QString TErrorMessageObject::KindText() const {
    static const char* const texts[] = {"Hint",     "Warning", "Error", "Debug", "Application Data Error",
                                        "Exception"};
    // The texts stand in the order of TErrorMessageKind, so a new kind needs its text at the same
    // position. Kind 5 gives "Exception", kind 6 an empty string.
    return Kind() < std::size(texts) ? QString::fromLatin1(texts[Kind()]) : QString();
}

TErrorMessageObject* AsErrorMessageObject(TObject* object) {
    return dynamic_cast<TErrorMessageObject*>(object);
}

TErrorListObject::TErrorListObject(TObject* owner) : TMessageManagerObject(owner) {}

TErrorListObject::~TErrorListObject() {
    Clear();
}

int TErrorListObject::AddMessage(TMessageBasicObject* message, bool replace) {
    // This check comes before the replacement, so a message added twice under its own key is not
    // deleted as its own predecessor.
    const int present = IndexOf(message);
    if (present >= 0)
        return present;
    const TErrorMessageObject* error = AsErrorMessageObject(message);
    TErrorMessageObject* old = nullptr;
    int index = -1;
    if (replace && error && !error->Key().isEmpty() && FindByKey(error->Key(), 0, old, index)) {
        // Ownership is asked while the old message still holds its slot; the delete waits until
        // the new message has taken that slot, so the list holds no dangling pointer.
        const bool freeOld = FreesMessage(old);
        AssignSequence(message);
        SetItems(index, message);
        if (freeOld)
            delete old;
        return index;
    }
    return Add(message);
}

int TErrorListObject::AddMessage(std::unique_ptr<TErrorMessageObject> message, bool replace) {
    if (message->Owner() != this)
        message->SetOwnedByList(true);
    return AddMessage(message.release(), replace);
}

bool TErrorListObject::FindByKey(const QString& key, int start, TErrorMessageObject*& message,
                                 int& index) const {
    // A negative start searches from 0. Without a match, message and index keep the caller's
    // values.
    for (int i = std::max(start, 0); i < Count(); ++i) {
        if (TErrorMessageObject* m = GetErrorMessage(i); m && m->Key() == key) {
            message = m;
            index = i;
            return true;
        }
    }
    return false;
}

TErrorMessageObject* TErrorListObject::GetErrorMessage(int index) const {
    return AsErrorMessageObject(GetMessage(index));
}

void TErrorListObject::Clear() {
    // Going backwards keeps the indexes still to be visited valid while entries are removed.
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
}

int TErrorListObject::CountKind(std::uint8_t kind) const {
    int count = 0;
    for (TObject* item : *this)
        if (const TMessageObject* m = AsMessageObject(item); m && m->Kind() == kind)
            ++count;
    return count;
}

void NotifyErrorListChanged(TViewRegisterObject& views, TObject* object) {
    views.Notify(object, vnErrorListChanged, nullptr);
}

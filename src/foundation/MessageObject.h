// Message objects and their lists.
#pragma once

#include "CommonTypesAndConstants.h"
#include "platform/PointerList.h"

#include <QDateTime>

#include <cstdint>

class TMessageManagerObject;

// The root of the messages; Owner is the list the message was made for.
class TMessageBasicObject : public TObject {
    T_DECLARE_CLASS(TMessageBasicObject)
public:
    explicit TMessageBasicObject(TObject* owner) : FOwner(owner) {}

    TObject* Owner() const { return FOwner; }

private:
    TObject* FOwner;
};

// A message with its program-wide ID and creation time; its sequence number comes from its manager.
class TMessageObject : public TMessageBasicObject {
    T_DECLARE_CLASS(TMessageObject)
public:
    // Takes the next global message ID and the current time.
    explicit TMessageObject(TObject* owner, bool ownedByList = false);

    // The owner when that is a message manager, else nil.
    TMessageManagerObject* Manager() const { return FManager; }
    // The list frees the message when it deletes it.
    bool OwnedByList() const { return FOwnedByList; }
    void SetOwnedByList(bool owned) { FOwnedByList = owned; }
    std::int64_t Sequence() const { return FSequence; }
    void SetSequence(std::int64_t sequence) { FSequence = sequence; }
    std::int64_t ID() const { return FID; }
    const QDateTime& Time() const { return FTime; }
    std::uint8_t Kind() const { return FKind; }
    void SetKind(std::uint8_t kind) { FKind = kind; }

private:
    TMessageManagerObject* FManager;
    bool FOwnedByList;
    std::int64_t FSequence = 0;
    std::int64_t FID;
    QDateTime FTime;
    std::uint8_t FKind = 0;
};

// A list of messages that numbers the messages belonging to it in the order they are added.
class TMessageManagerObject : public TList {
    T_DECLARE_CLASS(TMessageManagerObject)
public:
    explicit TMessageManagerObject(TObject* owner = nullptr) : FOwner(owner) {}

    TObject* Owner() const { return FOwner; }
    // Returns the next sequence number and advances it; after the largest comes the smallest.
    std::int64_t NextSequence();
    void SetNextSequence(std::int64_t sequence) { FNextSequence = sequence; }
    // Numbers a message that belongs to this manager.
    void AssignSequence(TMessageBasicObject* message);
    // The message's index; a new message is numbered and appended.
    virtual int Add(TMessageBasicObject* message);
    // Nil outside 0..Count-1 or for another class.
    TMessageObject* GetMessage(int index) const;
    // Frees a message that is owned by the list or belongs to it, and removes the entry.
    virtual void Delete(int index);
    // Whether the item is a message that this list frees when it lets go of it.
    bool FreesMessage(const TObject* item) const;

private:
    TObject* FOwner;
    std::int64_t FNextSequence = 0;
};

// The change record sent with list-row notifications.
class TMessageRecordChanged : public TObject {
    T_DECLARE_CLASS(TMessageRecordChanged)
public:
    TMessageRecordChanged(std::int32_t kind, QString text, TStringArray values)
        : FText(std::move(text)), FValues(std::move(values)), FKind(kind) {}

    const QString& Text() const { return FText; }
    const TStringArray& Values() const { return FValues; }
    std::int32_t Kind() const { return FKind; }

private:
    QString FText;
    TStringArray FValues;
    std::int32_t FKind;
};

TMessageManagerObject* AsMessageManagerObject(TObject* object);
TMessageObject* AsMessageObject(TObject* object);
TMessageRecordChanged* AsMessageRecordChanged(TObject* object);

// Returns the program-wide message counter and advances it; after the largest comes the smallest.
std::int64_t NextGlobalMessageID();
// Sets the counter (0 at start).
void SetNextGlobalMessageID(std::int64_t id);

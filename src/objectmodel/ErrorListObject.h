// The error list and its messages.
#pragma once

#include "foundation/MessageObject.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <memory>

class TErrorListObject;
class TViewRegisterObject;

// The kinds of an error message.
enum TErrorMessageKind : std::uint8_t {
    emkHint = 0,
    emkWarning = 1,
    emkError = 2,
    emkDebug = 3,
    emkApplicationDataError = 4,
    emkException = 5,
};

// One collected message about an object or definition.
class TErrorMessageObject : public TMessageObject {
    T_DECLARE_CLASS(TErrorMessageObject)
public:
    TErrorMessageObject(TObject* list, bool ownedByList, std::uint8_t kind, QString text, QString key,
                        TObject* viewDefinition);

    // A message of any kind for the list (which it then belongs to).
    static std::unique_ptr<TErrorMessageObject> CreateMessage(TObject* list, std::uint8_t kind,
                                                              const QString& text, const QString& key,
                                                              TObject* viewDefinition);
    static std::unique_ptr<TErrorMessageObject> CreateError(TObject* list, const QString& text,
                                                            const QString& key, TObject* viewDefinition);
    // Kind Exception with the exception's class; the exception's message when text is empty.
    static std::unique_ptr<TErrorMessageObject> CreateException(TObject* list, bool ownedByList,
                                                                const QString& text, const std::exception& e);

    const QString& Text() const { return FText; }
    const QString& Key() const { return FKey; }
    TObject* ViewDefinition() const { return FViewDefinition; }
    // The class of the caught exception (Exception kind only; nil for exceptions from outside the program).
    const TClassRef* ExceptionClass() const { return FExceptionClass; }
    // "Hint", "Warning", "Error", "Debug", "Application Data Error", "Exception"; empty for other kinds.
    QString KindText() const;

private:
    QString FText;
    QString FKey;
    TObject* FViewDefinition;
    const TClassRef* FExceptionClass = nullptr;
};

TErrorMessageObject* AsErrorMessageObject(TObject* object);

// The messages collected about one object. A message is freed by the list when it is owned by the list
// or belongs to it.
class TErrorListObject : public TMessageManagerObject {
    T_DECLARE_CLASS(TErrorListObject)
public:
    explicit TErrorListObject(TObject* owner);
    ~TErrorListObject() override;

    // Nothing for a message already listed. With replace, a keyed message takes the place of the listed
    // one with the same key (case-sensitive), which is freed; otherwise it is appended. Its index.
    int AddMessage(TMessageBasicObject* message, bool replace);
    // Hands the message to the list, which then frees it.
    int AddMessage(std::unique_ptr<TErrorMessageObject> message, bool replace);
    // The first message at or after start whose key equals the text.
    bool FindByKey(const QString& key, int start, TErrorMessageObject*& message, int& index) const;
    // Nil out of range or for another class.
    TErrorMessageObject* GetErrorMessage(int index) const;
    // From the last entry to the first: frees what the list owns and removes the entry.
    void Clear() override;

    int CountKind(std::uint8_t kind) const;
    int CountHints() const { return CountKind(emkHint); }
    int CountWarnings() const { return CountKind(emkWarning); }
    int CountErrors() const { return CountKind(emkError); }
    int CountDebug() const { return CountKind(emkDebug); }
    int CountExceptions() const { return CountKind(emkException); }
};

// Tells the object's views that its error list changed (notification 1751, Obj the object).
void NotifyErrorListChanged(TViewRegisterObject& views, TObject* object);

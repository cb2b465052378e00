// The root exception class and exception helpers.
#pragma once

#include "ClassRef.h"

#include <QByteArray>
#include <QString>

#include <exception>

// The root of every exception the program raises; carries the user message.
class Exception : public TObject, public std::exception {
    T_DECLARE_CLASS(Exception)
public:
    Exception() = default;
    explicit Exception(QString message);

    const QString& Message() const { return FMessage; }
    void SetMessage(QString message);
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Declares an exception class that adds nothing but its class (pair with T_DEFINE_CLASS).
#define T_DECLARE_EXCEPTION(Class, Parent)                                                                   \
    class Class : public Parent {                                                                            \
        T_DECLARE_CLASS(Class)                                                                               \
    public:                                                                                                  \
        using Parent::Parent;                                                                                \
    };

// A text that is not a valid number or format argument.
T_DECLARE_EXCEPTION(EConvertError, Exception)
// A floating-point value that an operation cannot take (not finite, or out of the integer range).
T_DECLARE_EXCEPTION(EInvalidOp, Exception)
// An operation that a class declares and leaves to its descendants, called on a class that lacks it.
T_DECLARE_EXCEPTION(EAbstractError, Exception)

/*
 * Defines the metaclasses of the base exceptions and keeps each message also as UTF-8 for what().
 */
#include "Exception.h"

T_DEFINE_CLASS(Exception, TObject)
T_DEFINE_CLASS(EConvertError, Exception)
T_DEFINE_CLASS(EInvalidOp, Exception)
T_DEFINE_CLASS(EAbstractError, Exception)

Exception::Exception(QString message) {
    SetMessage(std::move(message));
}

void Exception::SetMessage(QString message) {
    FMessage = std::move(message);
    // what() returns a pointer into this buffer, so both copies change together.
    FUtf8 = FMessage.toUtf8();
}

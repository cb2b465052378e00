// The operating system's error codes as exceptions, with the system's own text.
#pragma once

#include "Exception.h"

// A failure of the operating system: "System Error.  Code: <code>.\n" + the system's text for it.
class EOSError : public Exception {
    T_DECLARE_CLASS(EOSError)
public:
    explicit EOSError(int errorCode);
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode = 0;
};

// The system's text for an error number (errno).
QString SysErrorMessage(int errorCode);

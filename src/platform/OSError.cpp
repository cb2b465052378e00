#include "OSError.h"

#include <cstring>

T_DEFINE_CLASS(EOSError, Exception)

QString SysErrorMessage(int errorCode) {
    char buffer[256] = {};
    // The GNU variant answers a pointer that need not be the buffer.
    return QString::fromLocal8Bit(strerror_r(errorCode, buffer, sizeof buffer));
}

EOSError::EOSError(int errorCode)
    : Exception(
          QStringLiteral("System Error.  Code: %1.\n%2").arg(errorCode).arg(SysErrorMessage(errorCode))),
      FErrorCode(errorCode) {}

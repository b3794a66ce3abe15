#include "serial/comm_errors.h"

namespace qv::serial {

PlatformError commError(int number, const QString& description)
{
    // Message boxes put the number right after the description; the
    // trailing blank keeps the two apart.
    return PlatformError(number, QString::fromUtf16(kErrorSource), description + u' ');
}

}  // namespace qv::serial

/*
 * Builds the exceptions that carry a number, source and description; the two factories return
 * theirs, and the throw is the caller's.
 */
#include "common/error.h"

#include <utility>

namespace qv {

// m_what is made from the member because the parameter has been moved from.
PlatformError::PlatformError(int errorNumber, QString errorSource, QString errorDescription)
    : number(errorNumber), source(std::move(errorSource)), description(std::move(errorDescription)),
      m_what(this->description.toUtf8())
{}

const char* PlatformError::what() const noexcept
{
    return m_what.constData();
}

PlatformError overflowError()
{
    return PlatformError(kErrOverflow, QString::fromUtf16(kErrorSource),
                         QStringLiteral("Overflow"));
}

PlatformError typeMismatchError()
{
    return PlatformError(kErrTypeMismatch, QString::fromUtf16(kErrorSource),
                         QStringLiteral("Type mismatch"));
}

}  // namespace qv

#include "common/error.h"

#include <utility>

namespace qv {

PlatformError::PlatformError(int number, QString source, QString description)
    : number(number), source(std::move(source)), description(std::move(description)),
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

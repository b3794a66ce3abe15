#pragma once

#include "common/error.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace qv::test {

// The error `act` was refused with, if any.
std::optional<PlatformError> refusal(const std::function<void()>& act);

// The 256 byte values in order, NUL first.
QByteArray allByteValues();

}  // namespace qv::test

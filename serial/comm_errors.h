#pragma once

#include "common/error.h"
#include "common/error_numbers.h"

namespace qv::serial {

// An error of the serial component (its numbers are in common/error_numbers.h).
PlatformError commError(int number, const QString& description);

}  // namespace qv::serial

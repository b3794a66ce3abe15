#pragma once

#include "common/error.h"

namespace qv::serial {

// The serial component's error numbers.
inline constexpr int kErrInvalidValue = 380;   // a property value it cannot use
inline constexpr int kErrPortNotFound = 8002;  // no such device
inline constexpr int kErrPortInUse = 8005;     // open already, or busy elsewhere
inline constexpr int kErrOpenFailed = 8015;    // the device refused to open or a setting
inline constexpr int kErrPortNotOpen = 8018;   // the operation needs an open port
inline constexpr int kErrReadFailed = 8020;    // reading from the device failed
inline constexpr int kErrWriteFailed = 8021;   // writing to the device failed

PlatformError commError(int number, const QString& description);

}  // namespace qv::serial

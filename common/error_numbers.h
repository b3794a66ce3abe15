#pragma once

namespace qv {

// The numbers of the errors the program raises, one list for every layer.

// Conversions.
inline constexpr int kErrOverflow = 6;       // a number too large for its type
inline constexpr int kErrTypeMismatch = 13;  // a text that is not a number

// Control and component properties.
inline constexpr int kErrInvalidValue = 380;  // a property value it cannot use
inline constexpr int kErrReadOnly = 383;      // a property that cannot be set that way

// The serial component.
inline constexpr int kErrPortNotFound = 8002;  // no such device
inline constexpr int kErrPortInUse = 8005;     // open already, or busy elsewhere
inline constexpr int kErrOpenFailed = 8015;    // the device refused to open or a setting
inline constexpr int kErrPortNotOpen = 8018;   // the operation needs an open port
inline constexpr int kErrReadFailed = 8020;    // reading from the device failed
inline constexpr int kErrWriteFailed = 8021;   // writing to the device failed

}  // namespace qv

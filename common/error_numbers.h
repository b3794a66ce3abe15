#pragma once

namespace qv {

// The numbers of the errors the program raises, one list for every layer.

// Conversions.
inline constexpr int kErrOverflow = 6;       // a number too large for its type
inline constexpr int kErrTypeMismatch = 13;  // a text that is not a number

// Control and component properties.
inline constexpr int kErrInvalidValue = 380;  // a property value it cannot use
inline constexpr int kErrReadOnly = 383;      // a property that cannot be set that way

// Indexed sets of controls.
inline constexpr int kErrNoSuchElement = 340;  // no element at that index
inline constexpr int kErrAlreadyLoaded = 360;  // an element is loaded there already
inline constexpr int kErrCannotUnload = 362;   // the element that exists with the window

// The serial component.
inline constexpr int kErrPortNotFound = 8002;  // no such device
inline constexpr int kErrPortInUse = 8005;     // open already, or busy elsewhere
inline constexpr int kErrOpenFailed = 8015;    // the device refused to open or a setting
inline constexpr int kErrPortNotOpen = 8018;   // the operation needs an open port
inline constexpr int kErrReadFailed = 8020;    // reading from the device failed
inline constexpr int kErrWriteFailed = 8021;   // writing to the device failed

// The socket component.
inline constexpr int kErrAccessDenied = 10013;         // the system refused the port
inline constexpr int kErrAddressInUse = 10048;         // the local port is taken
inline constexpr int kErrAddressNotAvailable = 10049;  // no such address or port to reach
inline constexpr int kErrNetworkUnreachable = 10051;   // no route to the host
inline constexpr int kErrConnectionReset = 10054;      // the connection broke
inline constexpr int kErrTimedOut = 10060;             // the host did not answer in time
inline constexpr int kErrConnectionRefused = 10061;    // nothing listens on the port
inline constexpr int kErrHostNotFound = 11001;         // the name resolves to no address
inline constexpr int kErrWrongState = 40006;           // no connection for the data call
inline constexpr int kErrInvalidArgument = 40014;      // an argument it cannot use
inline constexpr int kErrInvalidOperation = 40020;     // the call does not fit the state

}  // namespace qv

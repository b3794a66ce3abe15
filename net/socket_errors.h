#pragma once

#include "common/error.h"

#include <QAbstractSocket>
#include <QString>

namespace qv::net {

// The socket control's error numbers.
inline constexpr int kErrInvalidPropertyValue = 380;   // a property value it cannot take
inline constexpr int kErrWrongState = 40006;           // no connection for the data call
inline constexpr int kErrInvalidArgument = 40014;      // an argument it cannot use
inline constexpr int kErrInvalidOperation = 40020;     // the call does not fit the state
inline constexpr int kErrAccessDenied = 10013;         // the system refused the port
inline constexpr int kErrAddressInUse = 10048;         // the local port is taken
inline constexpr int kErrAddressNotAvailable = 10049;  // no such address or port to reach
inline constexpr int kErrNetworkUnreachable = 10051;   // no route to the host
inline constexpr int kErrConnectionReset = 10054;      // the connection broke
inline constexpr int kErrTimedOut = 10060;             // the host did not answer in time
inline constexpr int kErrConnectionRefused = 10061;    // nothing listens on the port
inline constexpr int kErrHostNotFound = 11001;         // the name resolves to no address

PlatformError socketError(int number, const QString& description);

// The number and description of a failure Qt reports on a socket. `where`
// names the host and port it concerns ("10.0.0.5:23", "local port 23"),
// `detail` is Qt's own wording, kept for the failures without a text here.
struct SocketFailure {
    int number;
    QString description;
};
SocketFailure socketFailure(QAbstractSocket::SocketError error, const QString& where,
                            const QString& detail);

}  // namespace qv::net

#pragma once

#include "common/error.h"
#include "common/error_numbers.h"

#include <QAbstractSocket>
#include <QString>

namespace qv::net {

// An error of the socket component (its numbers are in common/error_numbers.h).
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

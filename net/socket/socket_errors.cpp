#include "net/socket/socket_errors.h"

namespace qv::net {

PlatformError socketError(int number, const QString& description)
{
    return PlatformError(number, QString::fromUtf16(kErrorSource), description);
}

SocketFailure socketFailure(QAbstractSocket::SocketError error, const QString& where,
                            const QString& detail)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return {kErrConnectionRefused, QStringLiteral("Connection refused by %1").arg(where)};
    case QAbstractSocket::HostNotFoundError:
        return {kErrHostNotFound, QStringLiteral("Host not found: %1").arg(where)};
    case QAbstractSocket::SocketAccessError:
        return {kErrAccessDenied, QStringLiteral("Permission denied for %1").arg(where)};
    case QAbstractSocket::AddressInUseError:
        return {kErrAddressInUse, QStringLiteral("Address in use: %1").arg(where)};
    case QAbstractSocket::SocketAddressNotAvailableError:
        return {kErrAddressNotAvailable, QStringLiteral("Address not available: %1").arg(where)};
    case QAbstractSocket::NetworkError:
        return {kErrNetworkUnreachable,
                QStringLiteral("Network error with %1: %2").arg(where, detail)};
    case QAbstractSocket::SocketTimeoutError:
        return {kErrTimedOut, QStringLiteral("Connection to %1 timed out").arg(where)};
    default:
        return {kErrConnectionReset,
                QStringLiteral("Connection with %1 failed: %2").arg(where, detail)};
    }
}

}  // namespace qv::net

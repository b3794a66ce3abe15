#include "net/socket/local_host.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace qv::net {

QString localHostName()
{
    return QHostInfo::localHostName();
}

QString localIP()
{
    const auto addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

}  // namespace qv::net

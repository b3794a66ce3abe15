#include "tests/support/loopback_peer.h"

#include <QTest>

namespace qv::test {

LoopbackPeer::LoopbackPeer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            const int i = int(m_connections.size());
            m_connections.append(socket);
            m_received.append(QByteArray());
            connect(socket, &QIODevice::readyRead, this,
                    [this, socket, i] { m_received[i].append(socket->readAll()); });
        }
    });
}

QTcpSocket* LoopbackPeer::connection(int i) const
{
    return m_connections.value(index(i));
}

QByteArray LoopbackPeer::received(int i) const
{
    return m_received.value(index(i));
}

void LoopbackPeer::send(const QByteArray& bytes, int i)
{
    if (QTcpSocket* socket = connection(i))
        socket->write(bytes);
}

void LoopbackPeer::hangUp(int i)
{
    if (QTcpSocket* socket = connection(i))
        socket->disconnectFromHost();
}

bool LoopbackPeer::waitForConnections(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return connectionCount() >= count; }, timeoutMs);
}

bool LoopbackPeer::waitForReceived(qsizetype bytes, int i, int timeoutMs)
{
    return QTest::qWaitFor([&] { return received(i).size() >= bytes; }, timeoutMs);
}

bool LoopbackPeer::waitForHangUp(int i, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            QTcpSocket* socket = connection(i);
            return socket && socket->state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace qv::test

/*
 * Signal handlers record connection state and incoming bytes in members, and the waits poll those
 * members while the event loop delivers the signals. connectedNow bypasses this and blocks on a
 * bare socket.
 */
#include "tests/support/loopback_client.h"

#include <QTest>

namespace qv::test {

LoopbackClient::LoopbackClient(quint16 port, QObject* parent) : QObject(parent)
{
    connect(&m_socket, &QAbstractSocket::connected, this, [this] { m_connected = true; });
    connect(&m_socket, &QIODevice::readyRead, this, [this] { m_received += m_socket.readAll(); });
    // Remaining bytes are collected before the flag is set, so once waitDisconnected succeeds,
    // m_received already holds them.
    connect(&m_socket, &QAbstractSocket::disconnected, this, [this] {
        if (m_socket.isOpen())
            m_received += m_socket.readAll();
        m_disconnected = true;
    });
    m_socket.connectToHost(QHostAddress::LocalHost, port);
}

std::unique_ptr<QTcpSocket> connectedNow(quint16 port)
{
    auto client = std::make_unique<QTcpSocket>();
    client->connectToHost(QHostAddress::LocalHost, port);
    // Waits on this socket alone; nothing else of the thread runs meanwhile.
    if (!client->waitForConnected(5000))
        return nullptr;
    return client;
}

bool LoopbackClient::waitConnected(int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_connected; }, timeoutMs);
}

bool LoopbackClient::waitForReceived(qsizetype bytes, int timeoutMs)
{
    // Counts what m_received holds now, so after takeReceived the count starts again from zero.
    return QTest::qWaitFor([&] { return m_received.size() >= bytes; }, timeoutMs);
}

bool LoopbackClient::waitDisconnected(int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_disconnected; }, timeoutMs);
}

}  // namespace qv::test

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace qv::test {

// The far end of a TCP connection for the program to talk to: listens on
// 127.0.0.1 on a port of the system's choosing, takes every connection that
// comes and keeps what each one sends. The waits run the event loop until the
// condition holds or the time is up.
class LoopbackPeer : public QObject {
    Q_OBJECT
public:
    LoopbackPeer();

    quint16 port() const { return m_server.serverPort(); }
    int connectionCount() const { return int(m_connections.size()); }
    // Connection i (in the order they came); the last one when i is -1.
    QTcpSocket* connection(int i = -1) const;
    QByteArray received(int i = -1) const;
    void send(const QByteArray& bytes, int i = -1);
    // Hangs up connection i once what was sent to it has gone out.
    void hangUp(int i = -1);
    // Stops listening; the connections already made stay.
    void stopListening() { m_server.close(); }

    bool waitForConnections(int count, int timeoutMs = 5000);
    bool waitForReceived(qsizetype bytes, int i = -1, int timeoutMs = 5000);
    bool waitForHangUp(int i = -1, int timeoutMs = 5000);

private:
    int index(int i) const { return i < 0 ? int(m_connections.size()) - 1 : i; }

    QTcpServer m_server;
    QList<QTcpSocket*> m_connections;
    QList<QByteArray> m_received;
};

// A port on 127.0.0.1 on which nothing listens (it was free a moment ago).
quint16 closedPort();

}  // namespace qv::test

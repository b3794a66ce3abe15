#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

#include <memory>
#include <utility>

namespace qv::test {

// A TCP client on 127.0.0.1 for the program's server to serve: connects at
// once and keeps everything that comes back. The waits run the event loop
// until the condition holds or the time is up.
class LoopbackClient : public QObject {
    Q_OBJECT
public:
    explicit LoopbackClient(quint16 port, QObject* parent = nullptr);

    QTcpSocket& socket() { return m_socket; }
    QByteArray received() const { return m_received; }
    // Takes what came so far, so that the next check sees only what follows.
    QByteArray takeReceived() { return std::exchange(m_received, {}); }
    bool disconnected() const { return m_disconnected; }

    void send(const QByteArray& bytes) { m_socket.write(bytes); }
    // Ends the connection once what was written has gone out.
    void hangUp() { m_socket.disconnectFromHost(); }

    // True once the connection was made, even if the server has ended it
    // again by now (a refused surplus connection).
    bool waitConnected(int timeoutMs = 5000);
    bool waitForReceived(qsizetype bytes, int timeoutMs = 5000);
    bool waitDisconnected(int timeoutMs = 5000);

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_connected = false;
    bool m_disconnected = false;
};

// A client connected to 127.0.0.1:`port` by the time this returns, without
// a turn of the event loop: the system completes the connection in the
// listener's queue, and a server of this thread sees it only once the event
// loop runs. Null when the connection failed.
std::unique_ptr<QTcpSocket> connectedNow(quint16 port);

}  // namespace qv::test
